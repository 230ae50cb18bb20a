// The events reports in the report centre and the report chooser (see integration/ReportHandler.h).
#include "integration/ReportHandler.h"

#include <string>

#include "com/enum.h"
#include "com/late.h"
#include "com/strings.h"
#include "modkit/HostLink.h"

namespace events::integration {

namespace {

// Given as the last value of two reports: the campaign history and the donor summary.
constexpr std::string_view kView = "donations/view";

// The order is part of the contract: kDonorChooser and kEventChooser refer to rows by position,
// counted from 0. Add new reports at the end, or adjust both index lists. The fourth value is a
// script expression that the single-event reports carry, calling the Show... method on the
// add-in's Workflow object; the others leave it empty.
constexpr EventsReport kReports[] = {
    {"events-list", "Events List", "View all events and filter the list by event date.", {}, {}},
    {"events-by-eventstatus", "Events By Event Status", "View all events and filter the list by events status.", {}, {}},
    {"events-expected-vs-actual", "Events Income - Expected vs Actual",
     "View an analysis of events expected income versus actual income received.", {}, {}},
    {"events-revenue-vs-expenses", "Events Analysis - Income vs Expenses",
     "View an analysis of events actual income received versus actual expenses incurred.", {}, {}},
    {"events-top-events", "Top Events", "View your top events (by income, expenses or net income).", {}, {}},
    {"events-eventreservations-donation-history-by-campaign", "Event Reservations and Donation History By Campaign",
     "View event reservations and donations according to the campaign that prompted the donor to support the event or "
     "make the donation.",
     {}, kView},
    {"events-sponsorships-by-donor", "Event Sponsorships By Donor", "View a list of event sponsorship activities by donor.",
     {}, {}},
    {"events-donor-summary", "Donor Events Summary", "View events summary information for your donors.", {}, kView},
    {"events-event-participant-list", "Event Participant List", "View the participant list for a single event.",
     "App.Modules.Events.Objects('Workflow').Events.ShowParticipantReport()", {}},
    {"events-event-reservation-list-by-activity", "Event Reservation List By Activity",
     "View the reservation list by activity for a single event.",
     "App.Modules.Events.Objects('Workflow').Events.ShowReservationByActivityReport()", {}},
    {"events-event-reservation-list", "Event Reservation List",
     "View the reservation list for a single event, showing the total amount due.",
     "App.Modules.Events.Objects('Workflow').Events.ShowReservationReport()", {}},
    {"events-event-activity-reservation-list", "Event Reservations For Activity List",
     "View the reservations list, including reservation fields, for a single event activity.",
     "App.Modules.Events.Objects('Workflow').Events.ShowActivityReservationReport()", {}},
    {"events-event-activity-summary", "Event Activity Summary", "View a summary of the activity information for a single event.",
     "App.Modules.Events.Objects('Workflow').Events.ShowActivitySummaryReport()", {}},
    {"events-event-summary", "Event Summary", "View a summary of information for a single event.",
     "App.Modules.Events.Objects('Workflow').Events.ShowSummaryReport()", {}},
};

// The chooser's reports: the donor ones (indexes into kReports) and the single-event ones.
constexpr std::size_t kDonorChooser[] = {6, 7};
// Rows 8 to 13 are exactly those with a script expression, from the participant list to the event
// summary.
constexpr std::size_t kEventChooser[] = {8, 9, 10, 11, 12, 13};

// Read from the host on each call instead of being stored, so it follows the module's current
// Path.
std::string AddinPath() { return com::Get(com::Get(modkit::Modules(), "Events"), "Path").ToString(); }

}  // namespace

// The span views the static table, so callers may keep it without copying.
std::span<const EventsReport> EventsReports() { return kReports; }

// Only the chooser needs the event itself, because its data says which kind of list is asking; the
// other two add the same content each time.
void ReportHandler::EventHandler(com::Variant& Ev) {
  const std::string key = com::Get(Ev.Deref(), "Key").ToString();
  if (key == "reports-categories") AddReportCategory();
  else if (key == "reports-categories-reports") AddCategoryReports();
  else if (key == "reports-chooser-dialog") AddChooserReports(Ev.Deref());
}

void ReportHandler::AddReportCategory() {
  // The id "events-reports" is repeated in AddCategoryReports and must match there, or the reports
  // would be added under a different category.
  kit::AddReportCategory("events-reports", "Events Reports", "Create reports to better understand your events.");
}

void ReportHandler::AddCategoryReports() {
  // The whole table goes into the category, the single-event reports included.
  kit::AddCategoryReports("events-reports", kReports, AddinPath(), "Cache/1033/Events/gif/report.gif");
}

void ReportHandler::AddChooserReports(const com::Variant& Ev) {
  const com::Variant data = com::Get(Ev, "Data");
  // Read before the choice below because it matters for events only: donors get their reports
  // whether or not the list is a smart list.
  const bool smartList = modkit::IsTrue(com::Get(data, "IsEntitySmartList"));
  const std::string type = modkit::Text(com::Get(data, "EntityType"));
  // Holds a view of one of the two static index lists, so nothing is copied.
  std::span<const std::size_t> chosen;
  // Donors get rows 6 and 7, the sponsorships by donor and the donor summary.
  if (type == "donors") chosen = kDonorChooser;
  else if (type == "events" && !smartList) chosen = kEventChooser;
  else return;
  // Reached only with a list chosen. For an events smart list, or another entity type, the method
  // has already returned and the chooser stays as it was.
  kit::AddChooserReports(data, kReports, chosen, AddinPath());
}

}  // namespace events::integration
