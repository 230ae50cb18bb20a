// The volunteers reports in the report centre and the report chooser (see addin/ReportHandler.h).
#include "addin/ReportHandler.h"

#include <string>

#include "com/late.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"

namespace volunteers::addin {

namespace {

// Both category events use this constant: the first creates the category under the key and the
// second fills it by the same key, so the two must not drift apart.
constexpr std::string_view kCategory = "volunteer-reports";
constexpr std::string_view kReportIcon = "Cache/1033/Volunteers/gif/report.gif";
constexpr std::string_view kChartIcon = "Cache/1033/Volunteers/gif/chart.gif";

// The order of the rows matters, because the chooser arrays below pick by position; a row added
// anywhere but at the end shifts their choices. The two summary rows carry a script that calls the
// workflow's ShowSummaryReport without an id, and that verb then asks for the record.
constexpr events::kit::AddinReport kReports[] = {
    {"volunteer-volunteer-list", "Volunteers By Volunteer Status",
     "View all volunteers and filter the list by volunteer status.", {}, {}, kReportIcon},
    {"volunteer-job-list", "Jobs By Job Status", "View all jobs and filter the list by job status.", {}, {}, kReportIcon},
    {"volunteer-volunteer-growth", "Volunteer Growth",
     "View how the number of your volunteers in Benivo Volunteers has increased over time.", {}, {}, kChartIcon},
    {"volunteer-volunteer-hour-history", "Volunteer Hours History", "View how your volunteers' hours have grown over time.",
     {}, {}, kChartIcon},
    {"volunteer-top-volunteers", "Top Volunteers by Number of Hours",
     "View your top volunteers by the number of hours they have contributed during a selected time period.", {}, {},
     kReportIcon},
    {"volunteer-volunteer-hours-by-project", "Project Hours Report", "View volunteer hours recorded for each project.", {},
     {}, kChartIcon},
    {"volunteer-volunteer-hours-by-job", "Job Hours Report", "View volunteer hours recorded for each job.", {}, {},
     kChartIcon},
    {"volunteer-summary", "Volunteer Summary", "View a summary of information for a single volunteer.",
     "App.Modules.Volunteer.Objects('Workflow').Volunteer.ShowSummaryReport()", {}, kReportIcon},
    {"volunteer-job-summary", "Job Summary", "View a summary of information for a single job.",
     "App.Modules.Volunteer.Objects('Workflow').Job.ShowSummaryReport()", {}, kReportIcon},
};

// The chooser's reports (indexes into kReports) for a donor list and for one donor.
constexpr std::size_t kListChooser[] = {0, 3, 2, 4};
// Counted from 0, 3 is the hours history and 7 the volunteer summary. The list chooser above takes
// the status list, the hours history, the growth chart and the top volunteers.
constexpr std::size_t kDonorChooser[] = {3, 7};

// Read again for each event that needs it, so no copy of the path is kept here.
std::string AddinPath() { return com::Get(events::kit::AddinModule(), "Path").ToString(); }

}  // namespace

// The span points into a constant array that lives as long as the module, so callers may keep it.
std::span<const events::kit::AddinReport> VolunteerReports() { return kReports; }

// One entry point for three events, told apart by their key; an event with another key passes
// without effect.
void ReportHandler::EventHandler(com::Variant& Ev) {
  const com::Variant ev = Ev.Deref();
  const std::string key = com::Get(ev, "Key").ToString();
  if (key == "reports-categories") {
    events::kit::AddReportCategory(kCategory, "Volunteer Reports", "Create reports to better understand your volunteers.");
  } else if (key == "reports-categories-reports") {
    // Only the first category of the key is filled.
    events::kit::AddCategoryReports(kCategory, kReports, AddinPath(), kReportIcon, true);
  } else if (key == "reports-chooser-dialog") {
    const com::Variant data = com::Get(ev, "Data");
    const bool smartList = modkit::IsTrue(com::Get(data, "IsEntitySmartList"));
    // A chooser opened for something other than donors gets none of these reports.
    if (modkit::Text(com::Get(data, "EntityType")) != "donors") return;
    // The arrays have different lengths, 4 and 2, and so different types; making one a span gives
    // both arms of the choice a common type.
    events::kit::AddChooserReports(data, kReports, smartList ? std::span<const std::size_t>(kListChooser) : kDonorChooser,
                                   AddinPath());
  }
}

}  // namespace volunteers::addin
