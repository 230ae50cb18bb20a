// The add-in definition's "Workflow" object, which pages and handlers reach as
// App.Modules.Events.Objects("Workflow"): its `Events` answers the event verbs. Only ViewEvent
// is here so far, opening the event's page; the other verbs, their dialogs and the event's own
// pages come with the events workflow.
#pragma once

#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace events::integration {

class WorkflowEvents : public com::Object {
 public:
  // Opens the event's page, on the tab named and for the donor given when they are.
  void ViewEvent(const com::Variant& EventId, const com::Variant& TabName, const com::Variant& DonorId);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "WorkflowEvents"; }
};

// The address ViewEvent opens.
std::string EventPageAddress(std::int32_t eventId, const std::string& tab, std::int32_t donorId);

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
