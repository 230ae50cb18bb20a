// The workflow object (see integration/Workflow.h).
#include "integration/Workflow.h"

#include "kit/Common.h"
#include "workflow/WorkflowEvents.h"

namespace events::integration {

void Workflow::OnInitialize(com::Variant& oApp) { kit::OnInitialize(oApp, true); }

// The object is made on the first read and kept in events_, so later reads answer the same one.
// The temporary pointer ends with the statement, and from then on the Variant keeps the object
// alive.
com::Variant Workflow::Events() {
  if (events_.IsEmpty()) events_ = com::Variant(com::MakeObject<workflow::WorkflowEvents>().get());
  return events_;
}

const com::DispatchTable& Workflow::Table() const {
  // Events is registered as a property read, OnInitialize as a method.
  static const auto table = com::DispatchTable::Build<Workflow>("Workflow")
                                .Method("OnInitialize", &Workflow::OnInitialize)
                                .Get("Events", &Workflow::Events)
                                .Done();
  return table;
}

}  // namespace events::integration
