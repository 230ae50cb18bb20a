// Sign-in and interactions (see addin/GeneralHandler.h).
#include "addin/GeneralHandler.h"

#include <optional>
#include <utility>
#include <vector>

#include "ado/row_reader.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/AddinAnswers.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "kit/Dialogs.h"
#include "kit/ManagerAccess.h"
#include "modkit/HostLink.h"
#include "volunteers/Services.h"
#include "volunteers/VolunteerManage.h"

namespace volunteers::addin {

using com::Variant;

namespace {

// AddInteractionMenuItems gives kViewProfile and kViewJob to the menu as command ids, and
// RunInteractionCommand compares the chosen command with them, so both sides must use the same
// values. kDefaultAction belongs to no menu item added here and is treated like kViewProfile.
constexpr std::int32_t kEmphasised = 8192, kViewProfile = 10001, kViewJob = 10002, kDefaultAction = -1;
// With 999 donors the clean-up runs without a window unless one was asked for; with 1000 the
// window appears.
constexpr std::size_t kProgressFrom = 1000;
constexpr const char* kProgressText = "Performing Volunteers Update...";

// The answer selects the SQL dialect of DeletedDonorsQuery: document type 1 gets CASE, every other
// type gets IIf.
bool IsSqlServer() {
  return com::Call(com::Get(modkit::App(), "Provider"), "GetDocumentType").ToInt32() == 1;
}

// Upper-cased so that the comparisons with JOB and SCREENING ignore the case of the stored group.
std::string Group(const Variant& data) {
  return com::ToUpper(modkit::Text(com::Get(com::Get(data, "Interaction"), "group")));
}

}  // namespace

// Collects volunteer managers, job managers and volunteers whose donor is gone or marked deleted.
// A missing donor row leaves dd.deleted Null and gives type 1; a row marked deleted gives type 0.
// In the third part a marked donor counts only while an uncompleted assignment exists. UNION
// removes duplicates, so a donor who is in several parts comes out once, as the type depends on
// the donor row alone.
std::string DeletedDonorsQuery(bool sqlServer) {
  const std::string t = sqlServer ? "CASE WHEN dd.deleted Is Null THEN 1 ELSE 0 END" : "IIf(dd.deleted Is Null,1,0)";
  return "(SELECT vlvm.FKDonorId As DonorId, " + t +
         " As DeleteType FROM volunteer_list_volunteermanagers vlvm LEFT JOIN donor_donors dd ON vlvm.FKDonorId = dd.id "
         "WHERE dd.id IS NULL OR (NOT dd.deleted = 0)) UNION "
         "(SELECT vljm.FKDonorId As DonorId, " + t +
         " As DeleteType FROM volunteer_list_jobmanagers vljm LEFT JOIN donor_donors dd ON vljm.FKDonorId = dd.id "
         "WHERE dd.id IS NULL OR (NOT dd.deleted = 0)) UNION "
         "(SELECT vvi.FKDonorId As DonorId, " + t +
         " As DeleteType FROM ((volunteer_volunteer_info vvi LEFT JOIN donor_donors dd ON vvi.FKDonorId = dd.id) LEFT JOIN "
         "(SELECT FKDonorId FROM volunteer_job_assignments WHERE Completed = 0 GROUP BY FKDonorId) As ActiveAss "
         " ON ActiveAss.FKDonorId = dd.id) WHERE dd.id IS NULL OR ((NOT dd.deleted = 0) AND (NOT ActiveAss.FKDonorId IS NULL)))";
}

void GeneralHandler::EventHandler(Variant& Ev) {
  const Variant& ev = Ev.Deref();
  const std::string key = com::Get(ev, "Key").ToString();
  if (key == "application-signin") InitializeAddin();
  else if (key == "interaction-menu") AddInteractionMenuItems(ev);
  else if (key == "interaction-command") RunInteractionCommand(ev);
  // application-signout, homepage-init, homepage-content and application-modules-initialized ask
  // nothing of the add-in.
}

// Passes the clean-up to the shared start routine as a callback, so that routine decides whether
// and when it runs. The false means that no progress window is asked for, though a large number of
// donors still brings one up.
void GeneralHandler::InitializeAddin() {
  const events::kit::SchemaPolicy policy{.settingKey = "volunteer-addin-init",
                                         .lists = {"tables", "views", "scripts"},
                                         .newerMessage = kNewerSchemaMessage,
                                         .newerStops = true,
                                         .listsRequired = true,
                                         .leadingNumber = true};
  events::kit::InitializeAddin(policy, [this] { UpdateDeletedDonors(false); });
}

// Works in two passes: it first collects the donors and their delete types, then removes them one
// by one through the service.
void GeneralHandler::UpdateDeletedDonors(bool showProgress) {
  const Variant document = events::kit::Document();
  // The donors the clean-up touches, read whole before any of them is changed: each removal
  // changes the tables the query reads.
  std::vector<std::pair<Variant, Variant>> donors;
  {
    ado::RowReader r(com::Call(document, "GetDataSet", DeletedDonorsQuery(IsSqlServer()), std::int32_t{1}, std::int32_t{3}));
    for (; !r.AtEnd(); r.MoveNext()) donors.emplace_back(r.Value("DonorId"), r.Value("DeleteType"));
  }
  // Asked for, the progress window shows even when there is nothing to do; many donors show it too.
  std::optional<events::kit::ProgressWindow> progress;
  if (showProgress || donors.size() >= kProgressFrom) {
    progress.emplace(Variant("Volunteers Update"), Variant("Volunteers Update"),
                     Variant("Please be patient while Benivo updates Volunteers for deleted donors. The process should "
                             "probably only take a few minutes."));
    // Lets the host handle its waiting window messages, so the new window can be drawn before the
    // long loop begins.
    com::Call(modkit::Shell(), "DoEvents");
    progress->Report(-1, 0, kProgressText);
  }
  // Each donor through the services object, all of them in the one transaction of the clean-up.
  const Variant volunteers = Service("VolunteerManage");
  const auto count = static_cast<std::int32_t>(donors.size());
  std::int32_t done = 0;
  // Opened only after the reading is finished. An error in any removal leaves the method before
  // Commit, so the donors handled earlier in the loop are not committed either.
  events::kit::access::Unit unit;
  for (const auto& [donor, deleteType] : donors) {
    com::Call(volunteers, "DeleteDonorFromVolunteers", donor, deleteType);
    if (progress) progress->Report(++done, count, kProgressText);
  }
  unit.Commit();
  if (progress) progress->Report(100, 100, kProgressText);
}

// Both groups offer the profile, but only JOB interactions refer to an assignment and so can offer
// a job as well. Other groups get no items.
void GeneralHandler::AddInteractionMenuItems(const Variant& Ev) {
  const Variant data = com::Get(Ev, "Data");
  const std::string group = Group(data);
  const Variant menu = com::Get(data, "ContextMenu");
  if (group == "JOB") {
    com::Call(menu, "AppendItem", kEmphasised, "View Volunteer Profile", kViewProfile);
    com::Call(menu, "AppendItem", std::int32_t{0}, "View Job", kViewJob);
  } else if (group == "SCREENING") {
    com::Call(menu, "AppendItem", kEmphasised, "View Volunteer Profile", kViewProfile);
  }
}

// Handles the commands of the menu above. What the interaction's reference means depends on the
// group, so the two groups are handled separately.
void GeneralHandler::RunInteractionCommand(const Variant& Ev) {
  const Variant data = com::Get(Ev, "Data");
  const std::string group = Group(data);
  if (group != "JOB" && group != "SCREENING") return;
  const std::int32_t command = com::Get(data, "Command").ToInt32();
  const Variant reference = com::Get(com::Get(data, "Interaction"), "Reference");
  const Variant workflow = com::Call(events::kit::AddinModule(), "Objects", "Workflow");
  if (group == "SCREENING") {
    // For SCREENING the reference is passed to ViewProfile directly, with no lookup in between.
    if (command == kDefaultAction || command == kViewProfile) com::Call(com::Get(workflow, "volunteer"), "ViewProfile", reference);
    return;
  }
  // For JOB the reference identifies an assignment, which must be loaded first to learn its donor
  // and its job.
  const Variant assignment = com::Call(Service("AssignmentManage"), "GetAssignment", reference);
  if (command == kDefaultAction || command == kViewProfile)
    com::Call(com::Get(workflow, "volunteer"), "ViewProfile", com::Get(assignment, "FKDonorId"));
  else if (command == kViewJob)
    com::Call(com::Get(workflow, "Job"), "ViewJob", com::Get(assignment, "FKJobId"));
}

}  // namespace volunteers::addin
