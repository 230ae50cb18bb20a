// The dialog controllers' tables (see addin/DialogControllers.h).
#include "addin/DialogControllers.h"

#include <array>

#include "addin/Workflow.h"
#include "com/late.h"
#include "kit/DataAccess.h"
#include "modkit/DialogController.h"
#include "modkit/HostLink.h"
#include "volunteers/Assignment.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/Hour.h"
#include "volunteers/Job.h"
#include "volunteers/Schedule.h"
#include "volunteers/Services.h"

namespace volunteers::addin {

using events::kit::AddinDialog;
using events::kit::ChildPolicy;
using events::kit::DialogDefinition;
using events::kit::DialogInput;
using events::kit::DialogOutput;
using events::kit::FieldType;

namespace {

#define BV_TEXTS {"Title", "title"}, {"Heading", "heading"}, {"Description", "description"}
#define BV_TEXT_NAMES "Title", "Heading", "Description"

// ---- one donor's profile ----
constexpr DialogInput kDonorInputs[] = {BV_TEXTS, {"DonorId", "donorid", false, true}};
constexpr const char* kDonorProperties[] = {BV_TEXT_NAMES, "DonorId"};
// The ids are whole numbers, 0 until set (so a required one is never missing); the
// save-and-continue choice starts False.
constexpr events::kit::DialogTyped kDonorTyped[] = {{"DonorId", FieldType::Int32}};
constexpr events::kit::DialogTyped kJobTyped[] = {{"JobId", FieldType::Int32}};
constexpr events::kit::DialogTyped kDonorAndJobTyped[] = {{"DonorId", FieldType::Int32}, {"JobId", FieldType::Int32}};
constexpr events::kit::DialogTyped kVolunteerHoursTyped[] = {{"DonorId", FieldType::Int32}, {"SaveContinue", FieldType::Bool}};
constexpr events::kit::DialogTyped kJobHoursTyped[] = {{"JobId", FieldType::Int32}, {"SaveContinue", FieldType::Bool}};

// The page edits a working copy: the caller's schedule takes its values only on a True return.
constexpr DialogInput kScheduleInputs[] = {BV_TEXTS, {"WorkingCopy", "schedule", true, true, "Schedule"}};
constexpr const char* kScheduleProperties[] = {BV_TEXT_NAMES, "Schedule"};

constexpr DialogInput kStateInputs[] = {BV_TEXTS, {"DonorId", "donorid", false, true}, {"Unscreened", "unscreened"}};
// The dialogs' answers are read straight from the host dialog's values, as the page left them: a
// value the page never wrote reads as what was handed in under its name, or as Empty (so a state
// dialog confirmed without its answer leaves PreAssignment Empty, which its callers take as
// False), and a text that is no Boolean fails the caller's Create.
constexpr DialogOutput kStateOutputs[] = {{"preassignment", "PreAssignment", std::nullopt, true}};
constexpr const char* kStateProperties[] = {BV_TEXT_NAMES, "DonorId", "PreAssignment", "Unscreened"};

void MakeWorkingCopy(AddinDialog& d) {
  const com::Variant schedule = d.Property("Schedule");
  // Without a schedule the copy cannot be filled: that error reaches the caller.
  auto copy = com::MakeObject<cSchedule>();
  copy->CopyFrom(schedule);
  d.SetProperty("WorkingCopy", com::Variant(copy.get()));
}
void WriteWorkingCopyBack(AddinDialog& d) {
  const com::Variant schedule = d.Property("Schedule"), copy = d.Property("WorkingCopy");
  if (schedule.IsObject() && copy.IsObject()) com::Call(schedule, "CopyFrom", copy);
}

std::string StatePage(const AddinDialog& d) {
  const com::Variant unscreened = d.Property("Unscreened");
  return !unscreened.IsEmpty() && !unscreened.IsNull() && unscreened.ToBool() ? "screenprofileinline"
                                                                               : "handlevolunteerstate";
}

// ---- searches ----
constexpr DialogInput kFindInputs[] = {BV_TEXTS, {"NavigateUrl", "navigateurl"}, {"NextPage", "nextpage", false, false, "nextpage"}};
constexpr DialogInput kFindJobInputs[] = {BV_TEXTS, {"NavigateUrl", "navigateurl"}};
// The chosen id as the page left it; callers only read it.
constexpr DialogOutput kDonorOutput[] = {{"donorid", "DonorId", std::nullopt}};
constexpr DialogOutput kJobOutput[] = {{"jobid", "JobId", std::nullopt}};
constexpr const char* kChosenDonor[] = {"DonorId"};
constexpr const char* kChosenJob[] = {"JobId"};
constexpr const char* kFindVolunteerProperties[] = {BV_TEXT_NAMES, "NavigateUrl", "NextPage", "DonorId"};
constexpr const char* kFindJobProperties[] = {BV_TEXT_NAMES, "NavigateUrl", "NextPage", "JobId"};
constexpr DialogInput kResultsInputs[] = {BV_TEXTS, {"NavigateUrl", "navigateurl"}, {"AssignmentProcess", "assignmentprocess"},
                                          {"SearchCriteria", "searchcriteria", true, true}};
constexpr const char* kVolunteerResultsProperties[] = {BV_TEXT_NAMES, "NavigateUrl", "AssignmentProcess", "SearchCriteria", "DonorId"};
constexpr const char* kJobResultsProperties[] = {BV_TEXT_NAMES, "NavigateUrl", "AssignmentProcess", "SearchCriteria", "JobId"};
void NoCriteriaYet(AddinDialog& d) { d.SetProperty("SearchCriteria", com::Variant::Nothing()); }
constexpr DialogInput kTextInputs[] = {BV_TEXTS};
constexpr const char* kTextProperties[] = {BV_TEXT_NAMES};

// ---- jobs ----
// The page is told it runs as the job wizard ("Wizard", always True).
constexpr DialogInput kAddJobInputs[] = {BV_TEXTS, {"Wizard", "Wizard"}, {"Job", "job", true, true, "job"},
                                         {"Schedule", "schedule", true, true, "schedule"}};
constexpr const char* kAddJobProperties[] = {BV_TEXT_NAMES, "Job", "Schedule"};
void MarkWizard(AddinDialog& d) { d.SetProperty("Wizard", com::Variant(true)); }
void NoScheduleYet(AddinDialog& d) { d.SetProperty("Schedule", com::Variant::Nothing()); }
template <class T>
bool IsA(const com::Variant& v) {
  return dynamic_cast<T*>(v.RawDispatch()) != nullptr;
}
constexpr events::kit::DialogObject kAddJobObjects[] = {{"Job", IsA<cJob>}, {"Schedule", IsA<cSchedule>}};
constexpr events::kit::DialogObject kScheduleObjects[] = {{"Schedule", IsA<cSchedule>}};
constexpr DialogInput kJobInputs[] = {BV_TEXTS, {"JobId", "jobid", false, true}};
constexpr const char* kJobProperties[] = {BV_TEXT_NAMES, "JobId"};
constexpr DialogInput kJobStateInputs[] = {BV_TEXTS, {"JobId", "jobid", false, true}};
constexpr const char* kJobStateProperties[] = {BV_TEXT_NAMES, "JobId", "PreAssignment"};
// A lookup entry's dialogs: their Description is the entry's, not a text of the page.
constexpr DialogInput kListEntryInputs[] = {{"Title", "title"}, {"Heading", "heading"}, {"Name", "name"},
                                            {"Description", "description"}, {"Visible", "visible"}, {"Action", "action"}};
constexpr DialogOutput kListEntryOutputs[] = {{"name", "Name", FieldType::Text, true},
                                              {"description", "Description", FieldType::Text, true},
                                              {"visible", "Visible", FieldType::Bool, true}};
constexpr const char* kProjectProperties[] = {"Title", "Heading", "Action", "Name", "Description", "Visible"};
constexpr events::kit::DialogTyped kListEntryTyped[] = {
    {"Name", FieldType::Text}, {"Description", FieldType::Text}, {"Visible", FieldType::Bool}};
constexpr DialogInput kCategoryInputs[] = {{"Title", "title"}, {"Heading", "heading"}, {"Name", "name"},
                                           {"Description", "description"}, {"Visible", "visible"}, {"Action", "action"},
                                           {"DialogType", "dialogtype"}};
constexpr const char* kCategoryProperties[] = {"Title", "Heading", "Action", "DialogType", "Name", "Description", "Visible"};

// ---- assignments ----
constexpr DialogInput kCreateAssignmentInputs[] = {BV_TEXTS, {"DonorId", "donorid", false, true}, {"JobId", "jobid", false, true}};
constexpr const char* kCreateAssignmentProperties[] = {BV_TEXT_NAMES, "DonorId", "JobId"};
constexpr DialogInput kActionInputs[] = {BV_TEXTS, {"Assignment", "assignment", true}};
constexpr const char* kActionProperties[] = {BV_TEXT_NAMES, "Assignment"};
constexpr DialogInput kCompleteInputs[] = {BV_TEXTS, {"AssignmentId", "assignmentId"}, {"InDialog", "indialog"}};
constexpr const char* kCompleteProperties[] = {BV_TEXT_NAMES, "AssignmentId", "InDialog"};
constexpr DialogInput kEditAssignmentInputs[] = {BV_TEXTS, {"Assignment", "assignment", true}, {"InDialog", "indialog"}};
constexpr DialogInput kDeleteAssignmentInputs[] = {BV_TEXTS, {"Assignment", "assignment", true, true}, {"InDialog", "indialog"}};
constexpr const char* kAssignmentProperties[] = {BV_TEXT_NAMES, "Assignment", "InDialog"};
// The action, edit and delete dialogs hand their page the assignment record itself: another
// object is refused when a caller sets it.
constexpr events::kit::DialogObject kAssignmentObjects[] = {{"Assignment", IsA<cAssignment>}};

std::string CreateAssignmentPage(const AddinDialog& d) {
  const com::Variant profile =
      com::Call(Service("VolunteerManage"), "GetVolunteerProfile", d.Property("DonorId"));
  return com::Get(profile, "State").ToInt32() == stateUnscreenedVolunteer ? "screenprofileinline" : "createassignment";
}

// ---- hours ----
constexpr DialogInput kVolunteerHoursInputs[] = {BV_TEXTS, {"DonorId", "donorid", false, true},
                                                 {"HoursEntries", "hoursentries", true}, {"HoursEntry", "hoursentry", true},
                                                 {"SaveContinue", "savecontinue"}};
constexpr DialogOutput kHoursOutputs[] = {{"hoursentries", "HoursEntries", std::nullopt, true},
                                          {"hoursentry", "HoursEntry", std::nullopt, true},
                                          {"savecontinue", "SaveContinue", FieldType::Bool, true}};
constexpr const char* kVolunteerHoursProperties[] = {BV_TEXT_NAMES, "DonorId", "HoursEntries", "HoursEntry", "SaveContinue"};
constexpr DialogInput kJobHoursInputs[] = {BV_TEXTS, {"JobId", "jobid", false, true},
                                           {"HoursEntries", "hoursentries", true}, {"HoursEntry", "hoursentry", true},
                                           {"SaveContinue", "savecontinue"}};
constexpr const char* kJobHoursProperties[] = {BV_TEXT_NAMES, "JobId", "HoursEntries", "HoursEntry", "SaveContinue"};
constexpr DialogInput kHourInputs[] = {BV_TEXTS, {"Action", "action"}, {"HoursEntry", "hoursentry", true, true}};
constexpr const char* kHourProperties[] = {BV_TEXT_NAMES, "Action", "HoursEntry"};
constexpr DialogOutput kHourOutput[] = {{"hoursentry", "HoursEntry", std::nullopt, true}};
// The hours dialogs, a volunteer's and a job's alike, keep their entry as an hour record and their
// list as an hours list: another object is refused, on a caller's write and on the page's value
// read back alike.
constexpr events::kit::DialogObject kHourObjects[] = {{"HoursEntry", IsA<cHour>}};
constexpr events::kit::DialogObject kHoursObjects[] = {{"HoursEntries", IsA<cHours>}, {"HoursEntry", IsA<cHour>}};

#undef BV_TEXTS
#undef BV_TEXT_NAMES

// ---- the wizards' child pages ----
// What a child page loaded into one of these dialogs leaves when it completes (a child without
// a cookie is none of theirs).
bool ChildConfirmed() { return modkit::IsTrueReturn(com::Get(AddinDialog::HostDialog(), "ReturnValue")); }
bool WithCookie(const com::Variant& cookie) { return !modkit::Text(cookie).empty(); }
std::int32_t WholeNumber(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  return d.IsEmpty() || d.IsNull() || (d.IsString() && d.RawString().empty()) ? 0 : d.ToInt32();
}
void GoNext(com::Variant& allowClose, const char* page = nullptr) {
  allowClose.Deref() = com::Variant(false);
  if (page) com::Call(AddinDialog::HostDialog(), "GoNext", page);
  else com::Call(AddinDialog::HostDialog(), "GoNext");
}

// The action dialog goes on only to a next page its step set; without one it closes.
void ActionChild(AddinDialog&, const com::Variant& cookie, com::Variant& allowClose) {
  if (!WithCookie(cookie) || !ChildConfirmed()) return;
  if (modkit::Text(com::Get(AddinDialog::HostDialog(), "NextPage")).empty()) return;
  GoNext(allowClose);
}

// A chosen job or volunteer is locked for as long as the controller lives (the assigning verb
// releases it when it ends); a later choice gives the earlier lock up. Another user's lock is
// told by the document, whose report, made with its stop flag, ends the step there with the
// window open; when the report returns the step ends there all the same (1000), since the
// assignment would be written under the other user's lock.
void HoldChosen(AddinDialog& d, const com::Variant& cookie, com::Variant& allowClose, const char* entity, const char* value) {
  if (!WithCookie(cookie) || !ChildConfirmed()) return;
  allowClose.Deref() = com::Variant(false);
  // The new lock first: the one held before goes only when it is replaced, so a choice that
  // another user holds leaves the earlier one locked. The same record chosen again keeps the lock
  // held (a second grant owns no row: dropping the first would unlock it).
  const std::int32_t id = WholeNumber(d.DialogValue(value));
  const com::Variant held = d.Property("ChosenLock");
  if (held.IsEmpty() || d.Property("ChosenLockId").ToInt32() != id) {
    const com::Variant lock = HeldLock(entity, id);
    d.SetProperty("ChosenLock", lock);
    d.SetProperty("ChosenLockId", com::Variant(id));
  }
  GoNext(allowClose);
}
void AssignJobChild(AddinDialog& d, const com::Variant& cookie, com::Variant& allowClose) {
  HoldChosen(d, cookie, allowClose, "job", "jobid");
}
void AssignVolunteerChild(AddinDialog& d, const com::Variant& cookie, com::Variant& allowClose) {
  HoldChosen(d, cookie, allowClose, "donor", "donorid");
}

// The volunteer chosen on a child page goes on the hours entry with the name of its profile; a
// donor without a profile is not kept (the entry's donor back to 0).
void TakeChosenVolunteer(const com::Variant& entry, std::int32_t donorId) {
  com::Put(entry, "FKDonorId", donorId);
  if (donorId == 0) return;
  const com::Variant profile = com::Call(Service("VolunteerManage"), "GetVolunteerProfile", donorId);
  if (profile.IsObject() && !profile.IsNothing() && !com::Get(profile, "IsNew").ToBool())
    com::Put(entry, "Display", com::Get(profile, "Display"));
  else com::Put(entry, "FKDonorId", std::int32_t{0});
}
// Whatever the child answered, the dialog goes on to its hours page.
void EditJobHourChild(AddinDialog& d, const com::Variant& cookie, com::Variant& allowClose) {
  if (!WithCookie(cookie)) return;
  if (ChildConfirmed()) TakeChosenVolunteer(d.Property("HoursEntry"), WholeNumber(d.DialogValue("DonorId")));
  GoNext(allowClose, "dialog-edit-jobhour.htm");
}
// The job chosen on a child page goes on the hours entry with its title; a job that is gone is
// not kept (the entry's job back to 0).
void TakeChosenJob(const com::Variant& entry, std::int32_t jobId) {
  com::Put(entry, "FKJobId", jobId);
  if (jobId == 0) return;
  const com::Variant job = com::Call(Service("JobManage"), "GetJob", jobId);
  if (job.IsObject() && !job.IsNothing()) com::Put(entry, "JobTitle", com::Get(job, "Title"));
  else com::Put(entry, "FKJobId", std::int32_t{0});
}
void CreateVolunteerHoursChild(AddinDialog& d, const com::Variant& cookie, com::Variant& allowClose) {
  if (!WithCookie(cookie)) return;
  if (ChildConfirmed())
    if (const std::int32_t id = WholeNumber(d.DialogValue("jobid")); id != 0) TakeChosenJob(d.DialogValue("hoursentry"), id);
  GoNext(allowClose, "dialog-new-volunteerhours.htm");
}
void EditVolunteerHourChild(AddinDialog& d, const com::Variant& cookie, com::Variant& allowClose) {
  if (!WithCookie(cookie)) return;
  if (ChildConfirmed()) TakeChosenJob(d.Property("HoursEntry"), WholeNumber(d.DialogValue("jobid")));
  GoNext(allowClose, "dialog-edit-volunteerhour.htm");
}
// The hours dialogs start with a new entry (and the recording ones a new list) of their own.
void NewHourEntry(AddinDialog& d) { d.SetProperty("HoursEntry", com::Call(Service("HourManage"), "GetNewHour")); }
void NewHourEntries(AddinDialog& d) {
  NewHourEntry(d);
  d.SetProperty("HoursEntries", com::Call(Service("HourManage"), "GetNewHours"));
}
void CreateJobHoursChild(AddinDialog& d, const com::Variant& cookie, com::Variant& allowClose) {
  if (!WithCookie(cookie)) return;
  if (ChildConfirmed())
    if (const std::int32_t id = WholeNumber(d.DialogValue("DonorId")); id != 0) TakeChosenVolunteer(d.DialogValue("hoursentry"), id);
  GoNext(allowClose, "dialog-new-jobhours.htm");
}

constexpr std::int16_t kH = 468, kW = 550;  // the template's default size

// Every dialog lists Create and Load after its public fields (methodsAfter): after every property,
// but before the entry's own properties in the list entry dialogs and before the chosen id in the
// searches.
const DialogDefinition kDefinitions[] = {
    // The new job and its schedule on one page.
    {.className = "AddJobDialog", .key = "addjob", .height = kH, .width = kW, .inputs = kAddJobInputs, .outputs = {},
     .properties = kAddJobProperties, .created = &MarkWizard, .objects = kAddJobObjects, .methodsAfter = events::kit::kMethodsLast},
    {.className = "DeleteJobDialog", .key = "deletejob", .height = kH, .width = kW, .inputs = kJobInputs, .outputs = {},
     .properties = kJobProperties, .typed = kJobTyped, .methodsAfter = events::kit::kMethodsLast},
    {.className = "ProjectsDialog", .key = "projects", .height = kH, .width = kW, .inputs = kListEntryInputs,
     .outputs = kListEntryOutputs, .properties = kProjectProperties, .typed = kListEntryTyped, .methodsAfter = 3},
    {.className = "ScreenProfileDialog", .key = "screenprofile", .height = kH, .width = kW, .inputs = kDonorInputs,
     .outputs = {}, .properties = kDonorProperties, .typed = kDonorTyped, .methodsAfter = events::kit::kMethodsLast},
    // The engine takes dialog ids only, never paths: the rescreen page is the definition's dialog
    // "dialog-rescreen-profile".
    {"RescreenProfileDialog", "rescreenprofile", kH, kW, kDonorInputs, {}, kDonorProperties, ChildPolicy::Close,
     kDonorTyped, nullptr, nullptr, nullptr, nullptr, [](const AddinDialog&) { return std::string("dialog-rescreen-profile"); },
     nullptr, false, {}, nullptr, {}, events::kit::kMethodsLast},
    {.className = "DeleteProfileDialog", .key = "deleteprofile", .height = kH, .width = kW, .inputs = kDonorInputs,
     .outputs = {}, .properties = kDonorProperties, .typed = kDonorTyped, .methodsAfter = events::kit::kMethodsLast},
    {.className = "EditProfileScheduleDialog", .key = "editprofileschedule", .height = kH, .width = kW,
     .inputs = kScheduleInputs, .outputs = {}, .properties = kScheduleProperties, .created = &NoScheduleYet,
     .returned = &WriteWorkingCopyBack, .beforeInputs = &MakeWorkingCopy, .objects = kScheduleObjects,
     .methodsAfter = events::kit::kMethodsLast},
    {.className = "EditJobScheduleDialog", .key = "editjobschedule", .height = kH, .width = kW, .inputs = kScheduleInputs,
     .outputs = {}, .properties = kScheduleProperties, .created = &NoScheduleYet, .returned = &WriteWorkingCopyBack,
     .beforeInputs = &MakeWorkingCopy, .objects = kScheduleObjects, .methodsAfter = events::kit::kMethodsLast},
    {.className = "SkillsCategoriesDialog", .key = "skillscategories", .height = kH, .width = kW,
     .inputs = kCategoryInputs, .outputs = kListEntryOutputs, .properties = kCategoryProperties, .typed = kListEntryTyped,
     .methodsAfter = 4},
    {"AssignJobDialog", "assignjob", kH, kW, kDonorInputs, {}, kDonorProperties, ChildPolicy::Close, kDonorTyped, nullptr,
     nullptr,
     nullptr, nullptr, nullptr, nullptr, false, {}, &AssignJobChild, {}, events::kit::kMethodsLast},
    {"AssignVolunteerDialog", "assignvolunteer", kH, kW, kJobInputs, {}, kJobProperties, ChildPolicy::Close, kJobTyped,
     nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, false, {}, &AssignVolunteerChild, {}, events::kit::kMethodsLast},
    {.className = "MatchupDialog", .key = "matchup", .height = kH, .width = kW, .inputs = kTextInputs, .outputs = {},
     .properties = kTextProperties, .methodsAfter = events::kit::kMethodsLast},
    {.className = "EditAssignmentDialog", .key = "editassignment", .height = kH, .width = kW, .inputs = kEditAssignmentInputs, .outputs = {},
     .properties = kAssignmentProperties, .objects = kAssignmentObjects, .methodsAfter = events::kit::kMethodsLast},
    {.className = "DeleteAssignmentDialog", .key = "deleteassignment", .height = kH, .width = kW, .inputs = kDeleteAssignmentInputs, .outputs = {},
     .properties = kAssignmentProperties, .objects = kAssignmentObjects, .methodsAfter = events::kit::kMethodsLast},
    {.className = "CompleteAssignmentDialog", .key = "completeassignment", .height = kH, .width = kW, .inputs = kCompleteInputs, .outputs = {},
     .properties = kCompleteProperties, .methodsAfter = events::kit::kMethodsLast},
    {.className = "FindVolunteerDialog", .key = "findvolunteer", .height = kH, .width = kW, .inputs = kFindInputs,
     .outputs = kDonorOutput, .properties = kFindVolunteerProperties, .child = ChildPolicy::FindThenGoOn,
     .readOnly = kChosenDonor, .methodsAfter = 5, .readsOnReturn = false},
    {.className = "FindMatchupVolunteerDialog", .key = "findmatchupvolunteer", .height = kH, .width = kW,
     .inputs = kFindInputs, .outputs = kDonorOutput, .properties = kFindVolunteerProperties,
     .child = ChildPolicy::FindThenGoOn, .readOnly = kChosenDonor, .methodsAfter = 5, .readsOnReturn = false},
    {.className = "VolunteerResultsDialog", .key = "volunteerfindresults", .height = kH, .width = kW,
     .inputs = kResultsInputs, .outputs = kDonorOutput, .properties = kVolunteerResultsProperties,
     .created = &NoCriteriaYet, .readOnly = kChosenDonor, .methodsAfter = 6},
    {.className = "JobResultsDialog", .key = "jobfindresults", .height = kH, .width = kW, .inputs = kResultsInputs,
     .outputs = kJobOutput, .properties = kJobResultsProperties, .created = &NoCriteriaYet, .readOnly = kChosenJob, .methodsAfter = 6},
    {"CreateVolunteerHoursDialog", "createvolunteerhours", kH, kW, kVolunteerHoursInputs, kHoursOutputs,
     kVolunteerHoursProperties, ChildPolicy::Close, kVolunteerHoursTyped, nullptr, nullptr, &NewHourEntries, nullptr, nullptr, nullptr, false,
     kHoursObjects, &CreateVolunteerHoursChild, {}, events::kit::kMethodsLast},
    {"CreateJobHoursDialog", "createjobhours", kH, kW, kJobHoursInputs, kHoursOutputs, kJobHoursProperties,
     ChildPolicy::Close, kJobHoursTyped, nullptr, nullptr, &NewHourEntries, nullptr, nullptr, nullptr, false, kHoursObjects,
     &CreateJobHoursChild,
     {}, events::kit::kMethodsLast},
    {"CreateAssignmentDialog", "createassignment", kH, kW, kCreateAssignmentInputs, {}, kCreateAssignmentProperties,
     ChildPolicy::Close, kDonorAndJobTyped, nullptr, nullptr, nullptr, nullptr, &CreateAssignmentPage, nullptr, false, {},
     nullptr, {}, events::kit::kMethodsLast},
    {.className = "FindJobDialog", .key = "findjob", .height = kH, .width = kW, .inputs = kFindJobInputs,
     .outputs = kJobOutput, .properties = kFindJobProperties, .child = ChildPolicy::FindThenGoOn, .readOnly = kChosenJob,
     .methodsAfter = 5, .readsOnReturn = false},
    {.className = "FindMatchupJobDialog", .key = "findmatchupjob", .height = kH, .width = kW, .inputs = kFindJobInputs,
     .outputs = kJobOutput, .properties = kFindJobProperties, .child = ChildPolicy::FindThenGoOn, .readOnly = kChosenJob,
     .methodsAfter = 5, .readsOnReturn = false},
    {"EditVolunteerHourDialog", "editvolunteerhour", kH, kW, kHourInputs, kHourOutput, kHourProperties, ChildPolicy::Close,
     {}, nullptr, nullptr, &NewHourEntry, nullptr, nullptr, nullptr, false, kHourObjects, &EditVolunteerHourChild, {},
     events::kit::kMethodsLast},
    {"EditJobHourDialog", "editjobhour", kH, kW, kHourInputs, kHourOutput, kHourProperties, ChildPolicy::Close, {}, nullptr,
     nullptr, &NewHourEntry, nullptr, nullptr, nullptr, false, kHourObjects, &EditJobHourChild, {},
     events::kit::kMethodsLast},
    {"AssignmentActionDialog", "assignmentaction", kH, kW, kActionInputs, {}, kActionProperties, ChildPolicy::Close, {},
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, kAssignmentObjects, &ActionChild, {},
     events::kit::kMethodsLast},
    {"HandleVolunteerStateDialog", "handlevolunteerstate", kH, kW, kStateInputs, kStateOutputs, kStateProperties,
     ChildPolicy::StateGoNext, kDonorTyped, nullptr, nullptr, nullptr, nullptr, &StatePage, nullptr, false, {}, nullptr, {},
     events::kit::kMethodsLast},
    {.className = "HandleJobStateDialog", .key = "handlejobstate", .height = kH, .width = kW, .inputs = kJobStateInputs,
     .outputs = kStateOutputs, .properties = kJobStateProperties, .child = ChildPolicy::StateGoNext, .typed = kJobTyped,
     .methodsAfter = events::kit::kMethodsLast},
};

const DialogDefinition* const* Pointers() {
  static const auto pointers = [] {
    std::array<const DialogDefinition*, std::size(kDefinitions)> p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = &kDefinitions[i];
    return p;
  }();
  return pointers.data();
}

}  // namespace

std::span<const DialogDefinition* const> VolunteerDialogDefinitions() { return {Pointers(), std::size(kDefinitions)}; }

com::Variant NewVolunteerDialog(const std::string& key) {
  for (const DialogDefinition& d : kDefinitions)
    if (key == d.key) return com::Variant(com::MakeObject<AddinDialog>(d).get());
  // Of the kit's dialogs the module offers the progress bar only.
  return key == "progressbar" ? events::kit::NewKitDialog(key) : com::Variant::Nothing();
}

}  // namespace volunteers::addin
