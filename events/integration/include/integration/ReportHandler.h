// The report handler object. On "reports-categories" it adds the report centre's category
// "Events Reports"; on "reports-categories-reports" it fills every category keyed
// "events-reports" (in any case) with the fourteen event reports, eight run from their
// definitions in the add-in's report folder and six through the events workflow, which lets the
// user pick the event first; on "reports-chooser-dialog" it offers the reports that fit the donor,
// donor list or event being looked at. The SDK's collections drop the reports whose right the
// user lacks. Every other key is ignored; errors reach the caller.
#pragma once

#include <span>
#include <string_view>

#include "integration/Handler.h"
#include "kit/Registrations.h"

namespace events::integration {

using EventsReport = kit::AddinReport;

// The category's fourteen reports, in order.
std::span<const EventsReport> EventsReports();

class ReportHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;

 private:
  void AddReportCategory();
  void AddCategoryReports();
  void AddChooserReports(const com::Variant& Ev);
};

}  // namespace events::integration
