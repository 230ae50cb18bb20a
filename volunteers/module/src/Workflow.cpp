// The workflow verbs (see addin/Workflow.h).
#include "addin/Workflow.h"

#include "com/late.h"
#include "com/strings.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "kit/HostEvents.h"
#include "kit/ManagerAccess.h"
#include "modkit/DialogController.h"
#include "modkit/HostLink.h"
#include "procedures/text.h"
#include "volunteers/Enums.h"
#include "volunteers/Services.h"

namespace volunteers::addin {

using com::Variant;

namespace {

// The first and third are styles for the prompt and the second is the answer it is compared with.
// 36 is the yes/no style 4 plus 32, the question icon of the Windows message box.
constexpr std::int32_t kMsgYesNo = 4, kRetYes = 6, kYesNoQuestion = 36;

// Missing, Empty and Null all become 0, which the verbs read as "no record given". A DonorId left
// out therefore makes CreateProfile open its search.
std::int32_t Id(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsMissing() || d.IsEmpty() || d.IsNull() ? 0 : d.ToInt32();
}
// An argument left out, Empty or Null counts as false, so optional switches need no test of their
// own.
bool Flag(const Variant& v) {
  const Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty() && !d.IsNull() && d.ToBool();
}
// Gives an empty string for a missing, Empty or Null value and for one of blanks only, so callers
// need just one empty() test.
std::string Trimmed(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsMissing() || d.IsEmpty() || d.IsNull() ? std::string() : benivo::TrimBlanks(d.ToString());
}

// Looks the manager up at each use, so no reference to it is kept between calls.
Variant Manage(const char* name) { return Service(name); }
// Callers use the result without testing it: for an unknown key the Dialogs object raises an error
// instead of answering with nothing.
Variant NewDialog(const char* key) {
  Variant k(key);
  return com::Call(Service("Dialogs"), "NewDialog", k);
}
bool IsTrue(const Variant& v) { return modkit::IsTrueReturn(v); }

// The extra argument is left out, not passed as false, when it is not wanted. The view and list
// pages set it; the edit, hours and report pages do not.
void Navigate(const std::string& url, bool ignoreEvent = false) {
  if (ignoreEvent) com::Call(modkit::Shell(), "Navigate", url, true);
  else com::Call(modkit::Shell(), "Navigate", url);
}
void ForceUpdate() { events::kit::RefreshPages(); }

// The request check of `manage`; `record` receives the stored record.
bool Valid(const char* manage, std::int32_t id, std::int32_t action, Variant& record, const Variant& state = Variant::Missing(),
           const Variant& popup = Variant::Missing()) {
  // The record travels by reference, so the manager writes the stored record straight into the
  // caller's variable. CreateProfile also reads it after a refusal, to name the profile that
  // exists.
  Variant key(id), act(action), st(state), pop(popup);
  Variant ref = Variant::ByRef(record);
  return com::Call(Manage(manage), "IsValidAction", key, act, ref, st, pop).ToBool();
}
// For verbs that need only the yes or no; the record fetched on the way is dropped.
bool Valid(const char* manage, std::int32_t id, std::int32_t action) {
  Variant record;
  return Valid(manage, id, action, record);
}
// The hours' request check, which takes no state set.
bool ValidHour(std::int32_t id, std::int32_t action, Variant& record) {
  // Four arguments here and not five: passing a state as the other check does would shift the
  // popup argument out of its place.
  Variant key(id), act(action), pop = Variant::Missing();
  Variant ref = Variant::ByRef(record);
  return com::Call(Manage("HourManage"), "IsValidAction", key, act, ref, pop).ToBool();
}
bool ValidHour(std::int32_t id, std::int32_t action) {
  Variant record;
  return ValidHour(id, action, record);
}

// A record lock, held while the answer lives, for a verb that only opens a page: when another
// user holds the record the document tells the user who, and its report, made with its stop
// flag, ends the verb at that request; when the report returns, the page opens all the same.
Variant Lock(const char* entity, std::int32_t id) { return events::kit::GetLock(entity, id); }

// Whether the find dialog `key` was confirmed; `id` is then the one it chose (0 when none was).
bool Chosen(const char* key, const char* output, const char* title, const char* heading, const char* description,
            std::int32_t& id) {
  // A null title, heading or description leaves the dialog's own text in place.
  const Variant dialog = NewDialog(key);
  if (title) com::Put(dialog, "Title", title);
  if (heading) com::Put(dialog, "Heading", heading);
  if (description) com::Put(dialog, "Description", description);
  // On a cancelled search the caller's id stays as it was.
  if (!IsTrue(com::Call(dialog, "Create"))) return false;
  id = Id(com::Get(dialog, output));
  return true;
}
// The record a verb works on: the one given, or, for none (0), the one the find dialog `key`
// was confirmed with, whatever it holds; false when the user cancelled the search.
bool GivenOrChosen(std::int32_t& id, const char* key, const char* output, const char* title) {
  // The "or" stops at an id other than 0, so a given record never opens the search. A search
  // confirmed without a choice answers true with id 0.
  return id != 0 || Chosen(key, output, title, nullptr, nullptr, id);
}

// A volunteer's availability or a job's schedule changed under the record's lock, as every
// other edit of the record: the schedule `scheduleId` (0: a new one) edited in the owner's
// dialog, or removed, and the owner's schedules then stored. A lock another user holds, a
// refused check or a schedule that is no longer there stops it; answers whether they were stored.
struct ScheduleOwner {
  // The lock key need not match the manager's name: a volunteer's availability is locked as
  // "donor", since a profile belongs to a donor and is found by the donor's id.
  const char *manage, *lockKey;
  std::int32_t editAction;
  const char* dialogKey;
};
constexpr ScheduleOwner kAvailability{"VolunteerManage", "donor", VolunteerActions::Edit, "editprofileschedule"};
constexpr ScheduleOwner kJobSchedule{"JobManage", "job", JobActions::Edit, "editjobschedule"};
bool ChangeSchedule(const ScheduleOwner& owner, std::int32_t id, std::int32_t scheduleId, bool remove) {
  // A page's own verb: a schedule is changed only under a lock it got.
  const Variant lock = Lock(owner.lockKey, id);
  // GetLock can answer without having got the lock, so the answer is tested before anything is
  // read or changed.
  if (!events::kit::Locked(lock)) return false;
  Variant record;
  if (!Valid(owner.manage, id, owner.editAction, record)) return false;
  // Read only once the lock is held, because the whole list is written back at the end; a list
  // read earlier could overwrite what another user had stored in between.
  const Variant list = com::Call(Manage(owner.manage), "GetSchedules", id);
  std::int32_t position = 0;
  // The collection counts from 1, which leaves 0 free to mean "not found". With ids 11, 14 and 20,
  // schedule 14 gives position 2. For a new schedule the condition is false at once and position
  // stays 0.
  for (std::int32_t i = 1, n = com::Get(list, "Count").ToInt32(); scheduleId != 0 && i <= n; ++i)
    if (Id(com::Get(com::Call(list, "Item", i), "Id")) == scheduleId) position = i;
  if (scheduleId != 0 && position == 0) return false;  // removed meanwhile: the page shows what is stored
  if (remove) {
    // Reached with position 0 only when no schedule id was given: there is nothing to remove, and
    // the list is not stored.
    if (position == 0) return false;
    com::Call(list, "Remove", position);
  } else {
    // An existing schedule is the list's own item, so the dialog's changes need no putting back. A
    // new one is made by the record and stays outside the list until the dialog is confirmed.
    const Variant schedule = position ? com::Call(list, "Item", position) : com::Call(record, "GetNewSchedule");
    const Variant dialog = NewDialog(owner.dialogKey);
    com::Put(dialog, "Schedule", schedule);
    if (!IsTrue(com::Call(dialog, "Create"))) return false;
    if (position == 0) {
      // Add takes its key by reference. NewJob reads the variable afterwards as the schedule's id;
      // here it is not needed, as the list is stored next.
      Variant key(std::int32_t{0});
      Variant keyRef = Variant::ByRef(key);
      com::Call(list, "Add", schedule, keyRef);
    }
  }
  // Adding, editing and removing all end in this one call, made while the lock is still held. A
  // cancelled dialog has returned before it.
  com::Call(Manage(owner.manage), "UpdateSchedules", list, id);
  return true;
}

// Opens the report `key` of the add-in's definitions for the record `id` (`selectKey`: the id
// goes as the report's selection rather than its source).
void ShowReport(const char* key, std::int32_t id, bool selectKey = false, const char* sourceType = nullptr,
                const char* sourcePage = nullptr) {
  // The add-in's report folder as its definitions name it; the report page reads either separator.
  const std::string folder = modkit::Text(com::Get(events::kit::AddinModule(), "Path")) + "Cache\\Reports";
  const Variant reports = com::Get(modkit::Sdk(), "Reports");
  const Variant missing = Variant::Missing();
  // The position of the id decides its role: third, it is the report's source, followed by the
  // optional source type and page; sixth, it is the selection. With selectKey set, sourceType and
  // sourcePage are ignored. Unused places are passed as Missing so that they count as left out.
  const Variant url =
      selectKey ? com::Call(reports, "GetReportTaskString", std::string(key), folder, missing, missing, missing, id)
                : com::Call(reports, "GetReportTaskString", std::string(key), folder, id,
                            sourceType ? Variant(sourceType) : missing, sourcePage ? Variant(sourcePage) : missing);
  Navigate(modkit::Text(url));
}

}  // namespace

// Builds the message shown when another user has the record: "donor" gives "The volunteer is
// locked by another user.", "hour" gives "The hours entry is locked by another user.", and "job"
// and "assignment" keep their own names. The lock lasts as long as the returned value, so callers
// keep it in a named local until the verb is done.
Variant HeldLock(const char* entity, std::int32_t id) {
  const std::string key = entity, what = key == "donor" ? "volunteer" : key == "hour" ? "hours entry" : key;
  return events::kit::HeldLock(key, id, "Volunteers", "The " + what + " is locked by another user.");
}

std::string PageAddress(const std::string& page, const std::string& query) {
  return "quorvane://volunteer/" + page + (query.empty() ? "" : "?" + query);
}

// ---- profiles ----

bool WorkflowVolunteer::HasProfile(const Variant& DonorId) {
  // The manager answers with a profile object even for a donor who has none, marked as new, so the
  // flag is read and not whether something came back.
  const Variant profile = com::Call(Manage("VolunteerManage"), "GetVolunteerProfile", Id(DonorId));
  return !com::Get(profile, "IsNew").ToBool();
}

// Settles the donor first, by argument or search, then checks whether a profile may be created,
// and ends on the edit page. Nothing is stored here.
void WorkflowVolunteer::CreateProfile(const Variant& DonorId) {
  std::int32_t donor = Id(DonorId);
  if (donor == 0) {
    // The search belongs to the donor module and not to this add-in, because the person wanted
    // usually has no volunteer profile yet.
    const Variant dialog = com::Call(com::Get(modkit::Modules(), "Donor"), "Dialogs");
    const Variant find = com::Call(dialog, "NewDialog", "getdonor");
    com::Put(find, "Title", "Add a Volunteer");
    com::Put(find, "Heading", "Add a Volunteer");
    com::Put(find, "Description",
             "A volunteer profile is always associated with a donor. To create a volunteer profile for an existing donor, "
             "find the donor by typing in part or all of the name.<br><br>");
    com::Put(find, "AllowNew", true);
    com::Put(find, "AllowAdvanced", false);
    if (!IsTrue(com::Call(find, "Create"))) return;
    donor = Id(com::Get(find, "DonorId"));
  }
  Variant profile;
  // The popup argument is false because a refusal is answered here, with an offer to open the
  // existing profile.
  if (!Valid("VolunteerManage", donor, VolunteerActions::Create, profile, Variant::Missing(), Variant(false))) {
    const std::string text = "A Volunteer profile already exists for " + modkit::Text(com::Get(profile, "Display")) +
                             ". \r\n\r\nWould you like to view that profile?";
    // The prompt's answer is compared with Yes alone, so any other answer ends the verb without
    // opening a page.
    if (com::Call(modkit::Shell(), "MsgPrompt", text, kMsgYesNo, "Volunteer Profile Already Exists").ToInt32() == kRetYes)
      ViewProfile(Variant(donor));
    return;
  }
  // Asked and let go at once, only so that the document tells the user when another user holds
  // the donor.
  Lock("donor", donor);
  Navigate(PageAddress("volunteer-edit", "id=" + std::to_string(donor) + "&action=new"));
}

void WorkflowVolunteer::EditProfile(const Variant& DonorId) {
  const std::int32_t donor = Id(DonorId);
  {
    // The inner block exists for the lock: it ends before the edit page is opened, so this verb no
    // longer holds the donor by then.
    const Variant lock = Lock("donor", donor);
    if (!Valid("VolunteerManage", donor, VolunteerActions::Edit)) return;
  }
  Navigate(PageAddress("volunteer-edit", "id=" + std::to_string(donor) + "&action=edit"));
}

void WorkflowVolunteer::ViewProfile(const Variant& DonorId) {
  const std::int32_t donor = Id(DonorId);
  // Viewing changes nothing, so it is checked but takes no lock.
  if (!Valid("VolunteerManage", donor, VolunteerActions::View)) return;
  Navigate(PageAddress("volunteer-details", "id=" + std::to_string(donor)), true);
}

namespace {
// A profile verb that opens `key` with the donor under its lock.
void ProfileDialog(std::int32_t donor, std::int32_t action, const Variant& mask, const char* key, const char* title = nullptr) {
  // Taken before the check and kept until the function returns, so the profile that was checked
  // stays the same through the dialog and whatever the dialog stores.
  const Variant lock = HeldLock("donor", donor);
  Variant profile;
  if (!Valid("VolunteerManage", donor, action, profile, mask)) return;
  const Variant dialog = NewDialog(key);
  if (title) com::Put(dialog, "Title", title);
  com::Put(dialog, "DonorId", donor);
  com::Call(dialog, "Create");
}
}  // namespace

void WorkflowVolunteer::DeleteProfile(const Variant& DonorId) {
  ProfileDialog(Id(DonorId), VolunteerActions::Delete, Variant::Missing(), "deleteprofile");
}

void WorkflowVolunteer::ScreenProfile(const Variant& DonorId) {
  // The state argument narrows the check to volunteers who have not been screened yet.
  ProfileDialog(Id(DonorId), VolunteerActions::Screen, Variant(std::int32_t{stateUnscreenedVolunteer}), "screenprofile");
}

// Does not use ProfileDialog, because PreScreening has to run between taking the lock and the
// check.
void WorkflowVolunteer::ReScreenProfile(const Variant& DonorId) {
  const std::int32_t donor = Id(DonorId);
  const Variant lock = HeldLock("donor", donor);
  // A false answer ends the verb without a further message from here.
  if (!com::Call(Manage("VolunteerManage"), "PreScreening", donor).ToBool()) return;
  Variant profile;
  // The sum is a set of two states: an available and a rejected volunteer may both be screened
  // again.
  if (!Valid("VolunteerManage", donor, VolunteerActions::Rescreen, profile,
             Variant(std::int32_t{stateAvailableVolunteer + stateRejectedVolunteer})))
    return;
  const Variant dialog = NewDialog("rescreenprofile");
  com::Put(dialog, "DonorId", donor);
  com::Call(dialog, "Create");
}

// Changes the record that the check delivered and saves it whole, with only the status set. The
// lock comes first, so the record cannot go stale between check and save.
void WorkflowVolunteer::ActivateProfile(const Variant& DonorId) {
  const std::int32_t donor = Id(DonorId);
  const Variant lock = HeldLock("donor", donor);
  Variant profile;
  if (!Valid("VolunteerManage", donor, VolunteerActions::Edit, profile)) return;
  com::Put(profile, "Status", std::int32_t{statusVolunteerActive});
  com::Call(Manage("VolunteerManage"), "UpdateVolunteerProfile", profile);
}

// PreAssignment comes before the check, so the check judges the profile as that step leaves it.
// CreateAssignment follows the same order.
void WorkflowVolunteer::AssignJob(const Variant& DonorId) {
  const std::int32_t donor = Id(DonorId);
  const Variant lock = HeldLock("donor", donor);
  if (!com::Call(Manage("VolunteerManage"), "PreAssignment", donor).ToBool()) return;
  Variant profile;
  if (!Valid("VolunteerManage", donor, VolunteerActions::AssignJob, profile)) return;
  const Variant dialog = NewDialog("assignjob");
  com::Put(dialog, "Title", "Assign Volunteer");
  com::Put(dialog, "DonorId", donor);
  com::Call(dialog, "Create");
}

void WorkflowVolunteer::FindVolunteer() {
  const Variant dialog = NewDialog("findvolunteer");
  com::Put(dialog, "Title", "Find a Volunteer");
  // The chosen donor goes through ViewProfile and so through its check; a cancelled search opens
  // nothing.
  if (IsTrue(com::Call(dialog, "Create"))) ViewProfile(com::Get(dialog, "DonorId"));
}

void WorkflowVolunteer::ManageVolunteers() { Navigate(PageAddress("volunteer-view"), true); }

// Differs from FindVolunteer in that the choice is not followed by a page and the dialog keeps its
// own title.
void WorkflowVolunteer::FindProfile() { com::Call(NewDialog("findvolunteer"), "Create"); }

// Works with and without a donor: the report table's script calls it with no argument, and the
// search then supplies the donor.
void WorkflowVolunteer::ShowSummaryReport(const Variant& DonorId) {
  std::int32_t donor = Id(DonorId);
  if (!GivenOrChosen(donor, "findvolunteer", "DonorId", "Show Volunteer Summary")) return;
  ShowReport("volunteer-summary", donor);
}

void WorkflowVolunteer::ShowHourReport(const Variant& DonorId) {
  std::int32_t donor = Id(DonorId);
  if (!GivenOrChosen(donor, "findvolunteer", "DonorId", "Show Volunteer Hours Report")) return;
  // The donor is the report's source here, with its type and page named; the job's hour report
  // below passes its id as a selection instead.
  ShowReport("volunteer-volunteer-hour-history", donor, false, "donor", "smartlist");
}

// Creates a donor SmartList filtered by one skill, saves it and opens it through the list
// builder's context. The order counts: the list must be in the context before Done, and saved
// before its id can go into the return address.
void WorkflowVolunteer::CreateVolunteersBySkillList(const Variant& SkillId, const Variant& SkillName) {
  const Variant lists = com::Get(com::Get(modkit::Modules(), "Sievra"), "ListManager");
  const Variant list = com::Call(lists, "CreateList", Variant::Missing());
  const Variant context = com::Get(com::Get(lists, "Builder"), "Context");
  // From here on the builder's context and this code work on the same list object.
  com::Call(context, "SetEditList", list);
  com::Put(list, "ContentType", "donors");
  com::Put(list, "ActionType", std::int32_t{1});
  // The name goes into the list's name and description as it is given.
  const std::string skill = modkit::Text(SkillName);
  // Two filters are added to a single set: the skill, and the donor designation set to "all".
  const Variant filters = com::Get(com::Call(com::Get(list, "FilterSets"), "Add", true), "filters");
  com::Call(filters, "Add", "volunteer-skills", SkillId.Deref(), "volunteer skill is " + skill);
  com::Call(filters, "Add", "details-entitytype", "all", "Donors/Affiliate Donors designation is *ALL*");
  // The loop writes one field element per column key, eight in all, between the opening and
  // closing select elements.
  std::string select = "<select>";
  for (const char* field : {"donor_queryid", "donor_display", "donor_address1", "donor_citystate", "donor_donorid",
                            "donor_status", "donor_deleted", "donor_type"})
    select += "<field key=\"" + std::string(field) + "\" />";
  com::Put(list, "SelectXML", select + "</select>");
  com::Put(list, "Name", "Volunteers with skill: " + skill);
  // The list is created unpublished.
  com::Put(list, "Published", false);
  // Saving comes before the id is read below, so the return arguments carry the stored list's id,
  // such as "id=42".
  com::Call(list, "Update");
  com::Put(context, "ReturnTask", "quorvane://sievra/list-browse-list");
  com::Put(context, "ReturnTaskArgs", "id=" + std::to_string(Id(com::Get(list, "id"))));
  // Must stay last, because it finishes the builder's work with the return task set just above.
  com::Call(context, "Done");
}

// Scripts reach the verbs by these names, so a method missing here cannot be called from outside
// even though it compiles. The table is built once, on first use.
const com::DispatchTable& WorkflowVolunteer::Table() const {
  using W = WorkflowVolunteer;
  static const auto table = com::DispatchTable::Build<W>("WorkflowVolunteer")
                                .Method("HasProfile", &W::HasProfile)
                                .Method("CreateProfile", &W::CreateProfile)
                                .Method("EditProfile", &W::EditProfile)
                                .Method("ViewProfile", &W::ViewProfile)
                                .Method("DeleteProfile", &W::DeleteProfile)
                                .Method("ScreenProfile", &W::ScreenProfile)
                                .Method("ReScreenProfile", &W::ReScreenProfile)
                                .Method("ActivateProfile", &W::ActivateProfile)
                                .Method("AssignJob", &W::AssignJob)
                                .Method("FindProfile", &W::FindProfile)
                                .Method("FindVolunteer", &W::FindVolunteer)
                                .Method("ManageVolunteers", &W::ManageVolunteers)
                                .Method("ShowSummaryReport", &W::ShowSummaryReport)
                                .Method("ShowHourReport", &W::ShowHourReport)
                                .Method("CreateVolunteersBySkillList", &W::CreateVolunteersBySkillList)
                                .Done();
  return table;
}

// ---- jobs ----

void WorkflowJob::EditJob(const Variant& JobId) {
  const std::int32_t job = Id(JobId);
  {
    // As in EditProfile, the lock ends with the block and before the page opens.
    const Variant lock = Lock("job", job);
    if (!Valid("JobManage", job, JobActions::Edit)) return;
  }
  Navigate(PageAddress("job-edit", "id=" + std::to_string(job) + "&action=edit"));
}

// Starts the edit page for a new job, either blank or filled from a job object the caller has
// already prepared.
void WorkflowJob::CreateJob(const Variant& oJob, const Variant& InDialog) {
  std::string url = PageAddress("job-edit", "action=new");
  if (!oJob.Deref().IsMissing() && oJob.Deref().IsObject()) {
    // Set, not let: the edit page takes this very job object from the session.
    com::PutRef(com::Get(modkit::App(), "Session"), "Value", "job", oJob.Deref());
    // Names the session entry the page is to read, so it must match the key "job" used above.
    url += "&persist=job";
  }
  // From inside a dialog the address is handed to Close, so the dialog goes away and the page
  // follows; otherwise the shell navigates directly.
  if (Flag(InDialog)) com::Call(com::Get(modkit::Shell(), "Dialog"), "Close", url);
  else Navigate(url);
}

void WorkflowJob::ViewJob(const Variant& JobId) {
  const std::int32_t job = Id(JobId);
  if (!Valid("JobManage", job, JobActions::View)) return;
  Navigate(PageAddress("job-details", "id=" + std::to_string(job)), true);
}

void WorkflowJob::ManageJobs() { Navigate(PageAddress("job-view"), true); }

void WorkflowJob::DeleteJob(const Variant& JobId) {
  const std::int32_t job = Id(JobId);
  // The lock lives through the whole delete dialog, not just through the check.
  const Variant lock = HeldLock("job", job);
  if (!Valid("JobManage", job, JobActions::Delete)) return;
  const Variant dialog = NewDialog("deletejob");
  com::Put(dialog, "JobId", job);
  com::Call(dialog, "Create");
}

namespace {
// Activate and reopen: the job, changed by `change`, saved under its lock.
template <class Change>
void SaveJob(std::int32_t job, Change change) {
  // Lock, check, change, save, in that order: `change` runs on the record read under the lock and
  // only after the check has allowed the edit. A refusal leaves the stored job as it was.
  const Variant lock = HeldLock("job", job);
  Variant record;
  if (!Valid("JobManage", job, JobActions::Edit, record)) return;
  change(record);
  com::Call(Manage("JobManage"), "UpdateJob", record);
}
}  // namespace

void WorkflowJob::ActivateJob(const Variant& JobId) {
  SaveJob(Id(JobId), [](const Variant& j) { com::Put(j, "Status", std::int16_t{statusJobActive}); });
}

void WorkflowJob::ReOpenJob(const Variant& JobId) {
  SaveJob(Id(JobId), [](const Variant& j) {
    // Reopening means room for one more assignment: a job stored with 3 is saved with 4. The
    // status is not touched here.
    com::Put(j, "NumberofAssignments", static_cast<std::int16_t>(com::Get(j, "NumberofAssignments").ToInt32() + 1));
  });
}

void WorkflowJob::AssignVolunteer(const Variant& JobId) {
  const std::int32_t job = Id(JobId);
  const Variant lock = HeldLock("job", job);
  // As for a volunteer, the preparing step runs first and the check then judges the job as that
  // step leaves it.
  if (!com::Call(Manage("JobManage"), "PreAssignment", job).ToBool()) return;
  if (!Valid("JobManage", job, JobActions::AssignVolunteer)) return;
  // The capitals do no harm, as the Dialogs object lowers the key before its lookup.
  const Variant dialog = NewDialog("AssignVolunteer");
  com::Put(dialog, "Title", "Assign to a Volunteer");
  com::Put(dialog, "JobId", job);
  com::Call(dialog, "Create");
}

// Prepares an unsaved job with one schedule already in it and gives both to the dialog. Nothing is
// stored by this method itself.
void WorkflowJob::NewJob() {
  const Variant dialog = NewDialog("addjob");
  com::Put(dialog, "Title", "Add a Job");
  com::Put(dialog, "Heading", "Add a Job");
  com::Put(dialog, "Description", "Add a job by providing some information.");
  const Variant job = com::Call(Manage("JobManage"), "GetNewJob");
  com::Put(dialog, "Job", job);
  const Variant schedule = com::Call(job, "GetNewSchedule");
  // Add receives the key by reference, and the value found in it afterwards becomes the schedule's
  // id. The id is therefore set after Add, so that the schedule and its place in the collection
  // agree.
  Variant key(std::int32_t{0});
  Variant keyRef = Variant::ByRef(key);
  com::Call(com::Get(job, "Schedules"), "Add", schedule, keyRef);
  com::Put(schedule, "Id", key);
  // The same schedule object that is in the job, so what the dialog changes on it is changed in
  // the job as well.
  com::Put(dialog, "Schedule", schedule);
  com::Call(dialog, "Create");
}

void WorkflowJob::FindJob() {
  std::int32_t job = 0;
  // Always searches, as there is no id to be given. Confirming without a choice passes 0 on to
  // ViewJob, whose check decides.
  if (Chosen("findjob", "JobId", "Find a Job", nullptr, nullptr, job)) ViewJob(Variant(job));
}

void WorkflowJob::ShowSummaryReport(const Variant& JobId) {
  std::int32_t job = Id(JobId);
  if (!GivenOrChosen(job, "findjob", "JobId", "Show Job Summary")) return;
  ShowReport("volunteer-job-summary", job);
}

void WorkflowJob::ShowHourReport(const Variant& JobId) {
  std::int32_t job = Id(JobId);
  if (!GivenOrChosen(job, "findjob", "JobId", "Show Job Hours Report")) return;
  // The true makes the id the report's selection, which is the sixth argument in ShowReport, in
  // place of its source.
  ShowReport("volunteer-volunteer-hours-by-job", job, true);
}

const com::DispatchTable& WorkflowJob::Table() const {
  using W = WorkflowJob;
  static const auto table = com::DispatchTable::Build<W>("WorkflowJob")
                                .Method("EditJob", &W::EditJob)
                                .Method("CreateJob", &W::CreateJob)
                                .Method("ViewJob", &W::ViewJob)
                                .Method("NewJob", &W::NewJob)
                                .Method("ManageJobs", &W::ManageJobs)
                                .Method("DeleteJob", &W::DeleteJob)
                                .Method("FindJob", &W::FindJob)
                                .Method("ActivateJob", &W::ActivateJob)
                                .Method("ReOpenJob", &W::ReOpenJob)
                                .Method("AssignVolunteer", &W::AssignVolunteer)
                                .Method("ShowSummaryReport", &W::ShowSummaryReport)
                                .Method("ShowHourReport", &W::ShowHourReport)
                                .Done();
  return table;
}

// ---- assignments ----

Variant WorkflowAssignment::CreateAssignment(const Variant& DonorId, const Variant& JobId, const Variant& Order) {
  // Takes both locks, prepares and checks both sides in the order asked for, and only then opens
  // the dialog, whose answer is returned to the caller.
  const std::int32_t donor = Id(DonorId), job = Id(JobId);
  com::Call(modkit::Shell(), "DoEvents");
  // The locks go job first and then donor whatever Order says. AssignmentDialog and
  // AssignmentAction keep the same sequence, so two verbs do not each hold the record the other
  // one needs.
  const Variant jobLock = HeldLock("job", job);
  const Variant donorLock = HeldLock("donor", donor);
  // Both steps are lambdas so that they run only when called below, and in either order.
  const auto jobStep = [&] {
    return com::Call(Manage("JobManage"), "PreAssignment", job).ToBool() && Valid("JobManage", job, JobActions::AssignVolunteer);
  };
  const auto volunteerStep = [&] {
    return com::Call(Manage("VolunteerManage"), "PreAssignment", donor).ToBool() &&
           Valid("VolunteerManage", donor, VolunteerActions::AssignJob);
  };
  // A missing Order or 1 puts the job first. Any other value puts the volunteer first, and so does
  // Null or Empty, since Id turns them into 0.
  const bool jobFirst = Order.Deref().IsMissing() || Id(Order) == 1;
  // The second step does not run once the first has refused, so the user is not led through the
  // other side for nothing. A refusal returns an empty value.
  if (jobFirst ? !(jobStep() && volunteerStep()) : !(volunteerStep() && jobStep())) return {};
  const Variant dialog = NewDialog("createassignment");
  com::Put(dialog, "DonorId", donor);
  com::Put(dialog, "JobId", job);
  return com::Call(dialog, "Create");
}

namespace {
// Complete, edit and delete: the assignment's dialog, loaded into the open action dialog
// (`inDialog`, no lock, no check) or opened under the locks of the assignment, its job and volunteer.
// `inDialog` left out is False; anything else is taken as a Boolean, and the id as a whole
// number (Null is neither: 94).
void AssignmentDialog(const Variant& assignmentId, const Variant& inDialog, const char* key, std::int32_t action,
                      const Variant& state, bool setsRecord) {
  const bool loaded = !inDialog.Deref().IsMissing() && inDialog.Deref().ToBool();
  const std::int32_t id = assignmentId.Deref().ToInt32();
  // Made before the branch, because both ways need it.
  const Variant dialog = NewDialog(key);
  // A dialog that takes the record gets it later, from whichever branch fetches it; the others
  // need just the id.
  if (!setsRecord) com::Put(dialog, "AssignmentId", id);
  if (loaded) {
    // No check runs on this way, so nothing has supplied the record and it is fetched here.
    if (setsRecord) com::Put(dialog, "Assignment", com::Call(Manage("AssignmentManage"), "GetAssignment", id));
    com::Put(dialog, "InDialog", true);
    // Load shows the content in the dialog that is already open, whereas Create further down opens
    // a new one. AssignmentAction opens its dialog while holding the three locks.
    com::Call(dialog, "Load", "indialog");
    return;
  }
  const Variant lock = HeldLock("assignment", id);
  Variant record;
  if (!Valid("AssignmentManage", id, action, record, state)) return;
  // The job and donor ids come from the record that the check filled in, so these two locks can
  // only follow it.
  const Variant jobLock = HeldLock("job", Id(com::Get(record, "FKJobId")));
  const Variant donorLock = HeldLock("donor", Id(com::Get(record, "FKDonorId")));
  if (setsRecord) com::Put(dialog, "Assignment", record);
  com::Call(dialog, "Create");
}
}  // namespace

Variant WorkflowAssignment::AssignmentAction(const Variant& AssignmentId) {
  const std::int32_t id = AssignmentId.Deref().ToInt32();  // a whole number: Null is none (94)
  const Variant lock = HeldLock("assignment", id);
  Variant record;
  if (!Valid("AssignmentManage", id, AssignmentActions::Manage, record)) return {};
  const Variant jobLock = HeldLock("job", Id(com::Get(record, "FKJobId")));
  const Variant donorLock = HeldLock("donor", Id(com::Get(record, "FKDonorId")));
  // The assignment, its job and its donor stay locked while this dialog is open, which covers the
  // complete, edit and delete steps loaded into it.
  const Variant dialog = NewDialog("assignmentaction");
  com::Put(dialog, "Assignment", record);
  com::Call(dialog, "Create");
  // The result is empty whether the dialog was confirmed, cancelled or never opened, so callers
  // cannot tell from it what happened.
  return {};
}

// Its dialog is given the assignment's id, while the edit and delete dialogs below are given the
// record itself.
void WorkflowAssignment::CompleteAssignment(const Variant& AssignmentId, const Variant& InDialog) {
  AssignmentDialog(AssignmentId, InDialog, "completeassignment", AssignmentActions::Complete, Variant(std::int32_t{1}), false);
}
void WorkflowAssignment::EditAssignment(const Variant& AssignmentId, const Variant& InDialog) {
  AssignmentDialog(AssignmentId, InDialog, "editassignment", AssignmentActions::Edit, Variant::Missing(), true);
}
void WorkflowAssignment::DeleteAssignment(const Variant& AssignmentId, const Variant& InDialog) {
  AssignmentDialog(AssignmentId, InDialog, "deleteassignment", AssignmentActions::Delete, Variant(std::int32_t{1}), true);
}

const com::DispatchTable& WorkflowAssignment::Table() const {
  using W = WorkflowAssignment;
  static const auto table = com::DispatchTable::Build<W>("WorkflowAssignment")
                                .Method("CreateAssignment", &W::CreateAssignment)
                                .Method("AssignmentAction", &W::AssignmentAction)
                                .Method("CompleteAssignment", &W::CompleteAssignment)
                                .Method("EditAssignment", &W::EditAssignment)
                                .Method("DeleteAssignment", &W::DeleteAssignment)
                                .Done();
  return table;
}

// ---- hours ----

namespace {
// An hours entry's dialog: loaded into the open dialog (`inDialog`, which then goes on by
// itself), or opened and, once confirmed, followed by the next page or the pages' refresh.
void OpenHourDialog(const char* key, const char* action, const Variant& entry, bool inDialog, const Variant& nextPage) {
  // Callers prepare the entry and hold the locks; this function only shows it and decides what
  // follows. The next page plays no part when the dialog is loaded into an open one.
  const Variant dialog = NewDialog(key);
  com::Put(dialog, "Action", action);
  com::Put(dialog, "HoursEntry", entry);
  if (inDialog) {
    com::Call(dialog, "Load", "indialog");
    return;
  }
  // A cancelled dialog leaves the current page alone: no refresh and no move to the next page.
  if (!IsTrue(com::Call(dialog, "Create"))) return;
  const std::string next = Trimmed(nextPage);
  // A next page of blanks counts as none. Otherwise the address is used exactly as given, unlike
  // in RecordHours, which appends an id.
  if (next.empty()) ForceUpdate();
  else Navigate(next);
}
}  // namespace

void WorkflowHour::DeleteHour(const Variant& Hour) {
  const std::int32_t id = Id(com::Get(Hour.Deref(), "Id"));
  // Taken before the question is asked, so nobody else can change the entry while the user
  // decides.
  const Variant lock = HeldLock("hour", id);
  if (!ValidHour(id, HourActions::Delete)) return;
  // The hours and the date in the question come from the object passed in; the check has only
  // looked at the stored entry by id.
  const std::string text = "This will delete the " + modkit::Text(com::Get(Hour.Deref(), "Hours")) +
                           " volunteer hours recorded for " + modkit::Text(com::Get(Hour.Deref(), "StartDate")) +
                           ".\r\n\r\nAre you sure you want to delete the hours?";
  if (com::Call(modkit::Shell(), "MsgPrompt", text, kYesNoQuestion, "Delete Hours").ToInt32() != kRetYes) return;
  com::Call(Manage("HourManage"), "DeleteHour", Hour.Deref());
  // The page still shows the deleted entry until it is refreshed.
  ForceUpdate();
}

namespace {
// The repeated recording of `kind`'s hours: the record given, once; none given, the find dialog
// after each one recorded while the hours dialog's "save and continue" stays chosen.
struct HoursLoop {
  // `output` is the property of the find dialog that holds the choice, and `idName` the property
  // of the hours dialog that receives it. Rows are filled by position, so a new member changes
  // both callers below.
  const char *find, *output, *heading, *description, *lockKey, *dialogKey, *idName;
  std::int32_t action;
};
void RecordHours(const HoursLoop& loop, const Variant& givenId, const Variant& nextPage) {
  // A record given, even 0, is the one recorded for; only a missing one asks.
  const bool given = !givenId.Deref().IsMissing();
  const std::string next = Trimmed(nextPage);
  // With a record given, repeat starts false and one pass is made, even if the check refuses.
  // Otherwise it stays true until the hours dialog is confirmed without "save and continue", so a
  // refused choice or a continued save brings the search back.
  for (bool repeat = !given; ; ) {
    // Only a cancelled find ends it: one confirmed without a choice goes on to the check, which
    // refuses the empty id and brings the find back.
    std::int32_t id = Id(givenId);
    // A given id skips the search because of the "and"; Id(givenId) is then already the value to
    // use.
    if (!given && !Chosen(loop.find, loop.output, nullptr, loop.heading, loop.description, id)) return;
    {
      // Held through this pass's dialog and let go before the next find.
      const Variant lock = HeldLock(loop.lockKey, id);
      if (ValidHour(id, loop.action)) {
        const Variant dialog = NewDialog(loop.dialogKey);
        com::Put(dialog, loop.idName, id);
        // Offered as chosen only when the record came from the search, since there is no next
        // record to go on to otherwise. The dialog's final value is read back below.
        com::Put(dialog, "SaveContinue", !given);
        // Cancelling the hours dialog ends the whole series and not just this pass; the lock goes
        // with the return.
        if (!IsTrue(com::Call(dialog, "Create"))) return;
        if (!Flag(com::Get(dialog, "SaveContinue"))) {
          repeat = false;
          if (!next.empty()) {
            // The id is put straight after the address, so the caller's text must end where the id
            // belongs: an address ending in "id=" and donor 12 give "id=12".
            Navigate(next + std::to_string(id));
            return;
          }
          ForceUpdate();
        }
      }
    }
    if (!repeat) return;
  }
}
}  // namespace

// Recording for a volunteer and for a job share RecordHours and differ only in the texts, names
// and action given here.
void WorkflowHour::CreateVolunteerHours(const Variant& DonorId, const Variant& NextPage) {
  RecordHours({"findvolunteer", "DonorId", "Select a Volunteer With Hours to Record",
               "Enter all or part of the volunteer name with hours to record. Leave blank to show all volunteers.", "donor",
               "createvolunteerhours", "DonorId", HourActions::RecordVolunteerHours},
              DonorId, NextPage);
}

void WorkflowHour::CreateJobHours(const Variant& JobId, const Variant& NextPage) {
  RecordHours({"findjob", "JobId", "Select a Job to Record Hours",
               "Enter all or part of the job name to record hours. Leave blank to show all jobs.", "job", "createjobhours",
               "JobId", HourActions::RecordJobHours},
              JobId, NextPage);
}

// Prepares a new hours entry for one donor, with or without a job, and leaves storing it to the
// dialog. The donor's lock is held until that dialog returns.
void WorkflowHour::CreateVolunteerHour(const Variant& DonorId, const Variant& JobId, const Variant& InDialog,
                                       const Variant& NextPage) {
  const std::int32_t donor = Id(DonorId);
  const Variant lock = HeldLock("donor", donor);
  if (!ValidHour(donor, HourActions::RecordVolunteerHours)) return;
  const Variant entry = com::Call(Manage("HourManage"), "GetNewHour");
  com::Put(entry, "FKDonorId", donor);
  // A job given, even 0, goes on the entry with its title: one that names no job fails here.
  if (!JobId.Deref().IsMissing()) {
    const std::int32_t job = Id(JobId);
    // The entry carries the job's title as well as its id, so the job has to be read here.
    com::Put(entry, "FKJobId", job);
    com::Put(entry, "JobTitle", com::Get(com::Call(Manage("JobManage"), "GetJob", job), "Title"));
  }
  // The name as the donors module has the donor; a donor it cannot read fails the verb.
  const Variant donorRecord = com::Call(com::Get(com::Get(modkit::Modules(), "donor"), "DonorManage"), "GetDonor", donor);
  com::Put(entry, "Display", com::Get(donorRecord, "Display"));
  OpenHourDialog("editvolunteerhour", "add", entry, Flag(InDialog), NextPage);
}

// The entry names the job but no volunteer; that part is left to the dialog.
void WorkflowHour::CreateJobHour(const Variant& JobId, const Variant& InDialog, const Variant& NextPage) {
  const std::int32_t job = Id(JobId);
  const Variant lock = HeldLock("job", job);
  if (!ValidHour(job, HourActions::RecordJobHours)) return;
  const Variant entry = com::Call(Manage("HourManage"), "GetNewHour");
  com::Put(entry, "FKJobId", job);
  com::Put(entry, "JobTitle", com::Get(com::Call(Manage("JobManage"), "GetJob", job), "Title"));
  OpenHourDialog("editjobhour", "add", entry, Flag(InDialog), NextPage);
}

void WorkflowHour::ViewJobHours(const Variant& JobId) {
  const std::int32_t job = Id(JobId);
  // Reading the hours needs the check but no lock; the volunteer's view below works alike.
  if (!ValidHour(job, HourActions::ViewJobHours)) return;
  Navigate(PageAddress("job-hours", "id=" + std::to_string(job)));
}

void WorkflowHour::ViewVolunteerHours(const Variant& DonorId) {
  const std::int32_t donor = Id(DonorId);
  if (!ValidHour(donor, HourActions::ViewVolunteerHours)) return;
  Navigate(PageAddress("volunteer-hours", "id=" + std::to_string(donor)));
}

// Edits the entry as it is stored now and not the object handed in, which supplies only the id.
void WorkflowHour::EditHour(const Variant& Hour, const Variant& FromJob, const Variant& NextPage) {
  const std::int32_t id = Id(com::Get(Hour.Deref(), "Id"));
  const Variant lock = HeldLock("hour", id);
  Variant stored;
  if (!ValidHour(id, HourActions::Edit, stored)) return;
  const bool fromJob = Flag(FromJob);
  // The owner is known only after the check has filled `stored`, so its lock comes second. FromJob
  // picks both this lock and the dialog below, which keeps the two on the same side.
  const Variant ownerLock =
      fromJob ? HeldLock("job", Id(com::Get(stored, "FKJobId"))) : HeldLock("donor", Id(com::Get(stored, "FKDonorId")));
  OpenHourDialog(fromJob ? "editjobhour" : "editvolunteerhour", "edit", stored, false, NextPage);
}

const com::DispatchTable& WorkflowHour::Table() const {
  using W = WorkflowHour;
  static const auto table = com::DispatchTable::Build<W>("WorkflowHour")
                                .Method("DeleteHour", &W::DeleteHour)
                                .Method("CreateVolunteerHours", &W::CreateVolunteerHours)
                                .Method("CreateVolunteerHour", &W::CreateVolunteerHour)
                                .Method("CreateJobHours", &W::CreateJobHours)
                                .Method("CreateJobHour", &W::CreateJobHour)
                                .Method("ViewVolunteerHours", &W::ViewVolunteerHours)
                                .Method("ViewJobHours", &W::ViewJobHours)
                                .Method("EditHour", &W::EditHour)
                                .Done();
  return table;
}

// ---- the pages' own changes ----

PageVerbs::PageVerbs() { UseVolunteersAddin(); }

// True as in Workflow; the services object passes false.
void PageVerbs::OnInitialize(Variant& oApp) { events::kit::OnInitialize(oApp, true); }

// Gives every donor of a SmartList who lacks a volunteer profile an empty one and returns how many
// were added. The work is a single INSERT from a SELECT, so donors are not checked or locked one
// by one.
std::int32_t PageVerbs::AddProfilesForList(const Variant& ListId) {
  namespace access = events::kit::access;
  const Variant list = com::Call(com::Get(com::Get(modkit::Modules(), "Sievra"), "ListManager"), "GetList", Id(ListId));
  // The ids are matched against the donor table below, so a list of any other content has to stop
  // here, before a statement is built.
  if (modkit::Text(com::Get(list, "ContentType")) != "donors")
    throw com::ComError(com::DISP_E_EXCEPTION, "PageVerbs",
                        "Volunteer profiles are added for the donors of a donor SmartList.");
  // The list's records as its engine selects them; the statement is the engine's, never typed.
  const Variant items = com::Get(list, "ItemList");
  const std::string idField =
      modkit::Text(com::Get(com::Get(com::Get(com::Get(modkit::Sdk(), "Sievra"), "Types"), "Item", "donors"), "RecordIdField"));
  // The engine's own statement becomes a subquery, so the list's filters apply unchanged and only
  // the id column is taken from it.
  const std::string listed =
      "SELECT listRecords." + idField + " FROM (" + modkit::Text(com::Get(items, "sqltext")) + ") listRecords";
  // The time is read once, so all rows of a run share it and each row's creation and update dates
  // are equal.
  const std::string user = access::Num(access::CurrentUserId()), now = access::Sql(Variant(access::Now()), access::kDate);
  // The count and the insert use this same text, so they select the same donors. Donors marked
  // deleted are left out, and NOT EXISTS passes over those who have a profile, so a second run on
  // an unchanged list adds 0.
  const std::string without = "FROM donor_donors d WHERE d.id IN (" + listed +
                              ") AND d.deleted = 0 AND NOT EXISTS (SELECT 1 FROM volunteer_volunteer_info v WHERE "
                              "v.FKDonorId = d.id)";
  std::int32_t added = 0;
  {
    // Count and insert belong to one unit; an error in either leaves the block before Commit.
    access::Unit unit;
    // Has to come before the insert: afterwards the new profiles would exist and the same
    // condition would count 0.
    added = access::Scalar("SELECT COUNT(*) " + without).ToInt32();
    // The ten columns and ten values match by position; a column added to one list needs its value
    // at the same place in the other.
    access::Execute("INSERT INTO volunteer_volunteer_info (FKDonorId, FKManagerId, Status, ScreenResult, ScreenUserId, Notes, "
                    "CreateUser, CreateDate, LastUpdateUser, LastUpdateDate) SELECT d.id, 0, 0, 0, 0, '', " + user + ", " +
                    now + ", " + user + ", " + now + " " + without);
    unit.Commit();
  }
  // Comes after the unit has closed, so the refreshed pages read the committed profiles.
  ForceUpdate();
  return added;
}

// A ScheduleId left out becomes 0 and opens the dialog for a new availability. False means that
// nothing was stored.
bool PageVerbs::EditVolunteerSchedule(const Variant& DonorId, const Variant& ScheduleId) {
  return ChangeSchedule(kAvailability, Id(DonorId), Id(ScheduleId), false);
}
// Needs an existing schedule: with 0, or an id no longer in the list, it answers false and stores
// nothing.
bool PageVerbs::RemoveVolunteerSchedule(const Variant& DonorId, const Variant& ScheduleId) {
  return ChangeSchedule(kAvailability, Id(DonorId), Id(ScheduleId), true);
}
// Same path as the volunteer's version, but with the job's manager, lock, action and dialog taken
// from kJobSchedule.
bool PageVerbs::EditJobSchedule(const Variant& JobId, const Variant& ScheduleId) {
  return ChangeSchedule(kJobSchedule, Id(JobId), Id(ScheduleId), false);
}
// Removes by schedule id and not by position, so a page showing an older order still removes the
// right one.
bool PageVerbs::RemoveJobSchedule(const Variant& JobId, const Variant& ScheduleId) {
  return ChangeSchedule(kJobSchedule, Id(JobId), Id(ScheduleId), true);
}

const com::DispatchTable& PageVerbs::Table() const {
  using P = PageVerbs;
  static const auto table = com::DispatchTable::Build<P>("PageVerbs")
                                .Method("OnInitialize", &P::OnInitialize)
                                .Method("AddProfilesForList", &P::AddProfilesForList)
                                .Method("EditVolunteerSchedule", &P::EditVolunteerSchedule)
                                .Method("RemoveVolunteerSchedule", &P::RemoveVolunteerSchedule)
                                .Method("EditJobSchedule", &P::EditJobSchedule)
                                .Method("RemoveJobSchedule", &P::RemoveJobSchedule)
                                .Done();
  return table;
}

// ---- the entry object ----

Workflow::Workflow() { UseVolunteersAddin(); }

void Workflow::OnInitialize(Variant& oApp) { events::kit::OnInitialize(oApp, true); }

// Each getter keeps its verb object in its own member of Workflow. The member names are what
// scripts use, as in the report table's ".Job.ShowSummaryReport()".
Variant Workflow::volunteer() { return events::kit::Held<WorkflowVolunteer>(volunteer_); }
Variant Workflow::Job() { return events::kit::Held<WorkflowJob>(job_); }
Variant Workflow::Assignment() { return events::kit::Held<WorkflowAssignment>(assignment_); }
Variant Workflow::Hour() { return events::kit::Held<WorkflowHour>(hour_); }

// Takes no lock and makes no check of its own, as no volunteer or job is chosen yet when the
// dialog opens.
void Workflow::Matchup() {
  const Variant dialog = NewDialog("matchup");
  com::Put(dialog, "Title", "Match Volunteers and Jobs");
  com::Call(dialog, "Create");
}

// The four verb groups are published as properties and Matchup as a method, so scripts go through
// a group to reach its verbs.
const com::DispatchTable& Workflow::Table() const {
  static const auto table = com::DispatchTable::Build<Workflow>("Workflow")
                                .Method("OnInitialize", &Workflow::OnInitialize)
                                .Get("volunteer", &Workflow::volunteer)
                                .Get("Job", &Workflow::Job)
                                .Get("Assignment", &Workflow::Assignment)
                                .Get("Hour", &Workflow::Hour)
                                .Method("Matchup", &Workflow::Matchup)
                                .Done();
  return table;
}

}  // namespace volunteers::addin
