// The workflow object's event verbs (see integration/Workflow.h).
#include "integration/Workflow.h"

#include "com/late.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "net/url.h"

namespace events::integration {

namespace {
bool Given(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty() && !d.IsNull();
}
}  // namespace

std::string EventPageAddress(std::int32_t eventId, const std::string& tab, std::int32_t donorId) {
  std::string address = "quorvane://events/details-event?id=" + std::to_string(eventId);
  if (!tab.empty()) address += "&tab=" + net::PercentEncode(tab);
  if (donorId != 0) address += "&donorid=" + std::to_string(donorId);
  return address;
}

void WorkflowEvents::ViewEvent(const com::Variant& EventId, const com::Variant& TabName, const com::Variant& DonorId) {
  const std::string address = EventPageAddress(EventId.Deref().ToInt32(), Given(TabName) ? modkit::Text(TabName) : "",
                                               Given(DonorId) ? DonorId.Deref().ToInt32() : 0);
  com::Call(modkit::Shell(), "Navigate", address);
}

const com::DispatchTable& WorkflowEvents::Table() const {
  static const auto table =
      com::DispatchTable::Build<WorkflowEvents>("WorkflowEvents").Method("ViewEvent", &WorkflowEvents::ViewEvent).Done();
  return table;
}

void Workflow::OnInitialize(com::Variant& oApp) { kit::OnInitialize(oApp, true); }

com::Variant Workflow::Events() {
  if (events_.IsEmpty()) events_ = com::Variant(com::MakeObject<WorkflowEvents>().get());
  return events_;
}

const com::DispatchTable& Workflow::Table() const {
  static const auto table = com::DispatchTable::Build<Workflow>("Workflow")
                                .Method("OnInitialize", &Workflow::OnInitialize)
                                .Get("Events", &Workflow::Events)
                                .Done();
  return table;
}

}  // namespace events::integration
