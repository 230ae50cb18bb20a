// The add-in definition's "Workflow" object, which pages and handlers reach as
// App.Modules.Events.Objects("Workflow"): its `Events` answers the event verbs
// (events/workflow's WorkflowEvents), made on the first read and kept.
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace events::integration {

class Workflow : public com::Object {
 public:
  void OnInitialize(com::Variant& oApp);
  com::Variant Events();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Workflow"; }

 private:
  com::Variant events_;
};

}  // namespace events::integration
