// The volunteer columns, builder file and batch update of the smart lists (see
// addin/SmartListHandler.h).
#include "addin/SmartListHandler.h"

#include <string>

#include "bvsdk/Sievra.h"
#include "com/late.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"

namespace volunteers::addin {

namespace {

using namespace std::string_view_literals;
// Short names that keep the rows below readable; columns that are neither a date nor a number
// carry 0 in that place.
constexpr std::int32_t D = bvsdk::typeDateTime, L = bvsdk::typeLong;

// The table serves both VolunteerListColumns and the event that adds the columns to a donor list,
// so a new column is entered once, here. Each row pairs a column key with the field it is read
// from, and the two are spelled differently: volunteer_recent_recorded_date reads LastDate.
constexpr events::kit::ListColumn kColumns[] = {
    {"volunteer_screendate", "Screen Date", 120, "ScreenDate", D, {}},
    {"volunteer_screenresult_string", "Screen Result", 120, "ScreenResult", 0, {}},
    {"volunteer_screenuser_display", "Screened By", 200, "ScreenUserId", 0, {}},
    {"volunteer_state_display", "Volunteer Status", 140, "volStateDisplay", 0, {}},
    {"volunteer_manager_display", "Volunteer Manager", 200, "Manager", 0, {}},
    {"volunteer_recent_recorded_date", "Date of Last Service", 170, "LastDate", D, {}},
    {"volunteer_first_recorded_date", "Date of First Service", 170, "FirstDate", D, {}},
    {"volunteer_total_hours", "Hours Worked", 0, "TotalHours", L, {}},
    {"volunteer_total_hours_current_year", "Hours Worked Current Year", 180, "TotalHoursCurrentYear", L, {}},
    {"volunteer_total_hours_current_fiscalyear", "Hours Worked Current Fiscal Year", 180, "TotalHoursCurrentFiscalYear", L, {}},
    {"volunteer_total_hours_last_year", "Hours Worked Previous Year", 180, "TotalHoursLastYear", L, {}},
    {"volunteer_total_hours_last_fiscalyear", "Hours Worked Previous Fiscal Year", 180, "TotalHoursLastFiscalYear", L, {}},
    {"volunteer_total_hours_period1", "Hours Worked Period 1", 180, "TotalHoursPeriod1", L, {}},
    {"volunteer_total_hours_period2", "Hours Worked Period 2", 180, "TotalHoursPeriod2", L, {}},
    {"volunteer_total_hours_period3", "Hours Worked Period 3", 180, "TotalHoursPeriod3", L, {}},
    {"volunteer_total_hours_period4", "Hours Worked Period 4", 180, "TotalHoursPeriod4", L, {}},
    {"volunteer_number_assignments", "Number of Assignments", 110, "NumberAssignments", L, {}},
    {"volunteer_recent_assignment_date", "Date of Last Assignment", 170, "AssignmentLastDate", D, {}},
    {"volunteer_recent_assignment_jobname", "Job Name of Last Assignment", 200, "AssignmentLastJobName", 0, {}},
    {"volunteer_first_assignment_date", "Date of First Assignment", 170, "AssignmentFirstDate", D, {}},
    {"volunteer_first_assignment_jobname", "Job Name of First Assignment", 200, "AssignmentFirstJobName", 0, {}},
};

}  // namespace

std::span<const events::kit::ListColumn> VolunteerListColumns() { return kColumns; }

// The path is relative and has no leading separator. The caller puts the module's Path directly in
// front of it, so that Path has to end in a separator.
std::string_view VolunteerBuilderFile(bool sqlServer) {
  return sqlServer ? "cache/lists/builder-donors-sql.xml"sv : "cache/lists/builder-donors.xml"sv;
}

// Three events arrive here: one extends the donor type's builder, one adds columns to a list and
// one registers the batch update. Other keys do nothing.
void SmartListHandler::EventHandler(com::Variant& Ev) {
  const com::Variant ev = Ev.Deref();
  const std::string key = com::Get(ev, "Key").ToString();
  if (key == "smartlist-modifytypes") {
    // Walks from the SDK down to the registered donor type, since the builder file is appended to
    // that type and not to a single list.
    const com::Variant donors = com::Get(com::Get(com::Get(modkit::Sdk(), "Sievra"), "Types"), "Item", "donors");
    // The database behind the open document decides which of the two builder files is used.
    const std::string file = com::Get(events::kit::AddinModule(), "Path").ToString() +
                             std::string(VolunteerBuilderFile(benivo::modCommon::IsSqlServerDocument()));
    events::kit::AppendBuilderFile(donors, file, "volunteer", "Volunteers");
  } else if (key == "smartlist-columns") {
    const com::Variant data = com::Get(ev, "Data");
    // Lists of another type keep their columns unchanged.
    if (modkit::Text(com::Get(data, "ListType")) != "donors") return;
    events::kit::AddListColumns(com::Get(data, "Columns"), "volunteer", kColumns);
  } else if (key == "smartlist-updates") {
    AddProfilesUpdate();
  }
}

// Can be called any number of times: the key is looked up first and the option is added only when
// it is not there. The option is complete before it is added, so a failure while filling it leaves
// nothing half registered.
void SmartListHandler::AddProfilesUpdate() {
  const com::Variant update = com::Get(modkit::Sdk(), "SmartListUpdate");
  const com::Variant options = com::Call(update, "Options");
  // Registered already at an earlier opening of the batch-update page: a second Add of the key
  // would fail, and the page would show that failure instead of its choices.
  if (!com::Call(options, "ItemByKey", kProfilesUpdateKey).IsEmpty()) return;
  // The update object itself makes the blank option; it counts as registered only after the Add at
  // the end.
  const com::Variant option = com::Call(update, "GetNewSmartListUpdateOption");
  com::Put(option, "Key", kProfilesUpdateKey);
  com::Put(option, "Name", "Add Volunteer Profiles for SmartList members");
  com::Put(option, "DescriptionSelectSmartList",
           "Choose a SmartList, then add Volunteer Profiles for all the donors in the SmartList.");
  com::Put(option, "DescriptionWithSmartList", "Add Volunteer Profiles for all the donors in this SmartList.");
  com::Put(option, "SmartListType", "");
  // The option only names the page to open; no profile is created by registering it.
  com::Put(option, "Path", "quorvane://volunteer/manage-batchupdates-add-volunteer-profile");
  com::Put(option, "Operation", "");
  // Stored under the same key that the check above looks for, which is what lets the next call
  // return early.
  com::Call(options, "Add", option, kProfilesUpdateKey);
}

}  // namespace volunteers::addin
