// The report handler object: the category "Volunteer Reports" in the report centre, its nine
// reports (seven run from their definitions in the add-in's Cache\Reports, the two summaries by
// a workflow call that picks the volunteer or the job first), and the reports the chooser offers
// when it opens from a donor or a donor list. Other keys are ignored.
#pragma once

#include <span>

#include "addin/Handler.h"
#include "kit/Registrations.h"

namespace volunteers::addin {

// The category's reports, in order.
std::span<const events::kit::AddinReport> VolunteerReports();

class ReportHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;
};

}  // namespace volunteers::addin
