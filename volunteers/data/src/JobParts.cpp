// A job's sub-lists (schedules, skills, assignments, hours) and the workflow's checks on jobs
// (see volunteers/JobManage.h).
#include <map>

#include "Access.h"
#include "SubLists.h"
#include "com/strings.h"
#include "volunteers/AssignmentManage.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/Hour.h"
#include "volunteers/Job.h"
#include "volunteers/JobManage.h"
#include "volunteers/Services.h"

namespace volunteers {

using com::Variant;
using namespace detail;

// Loads and saves the lists that belong to a job, and checks a job's existence and state before
// other work goes on. The two saves turn the job id into a number with SaverIdOf, then hand
// SaveSubList a callback that does the writing. The loads for assignments, skills and schedules
// convert the id inside a try, so a com::ComError ends in a report and an empty Variant.
// IsValidAction and PreAssignment fetch the job afresh through the JobManage service and keep
// nothing between calls.
Variant JobManage::UpdateSchedule(const Variant&) { return {}; }  // schedules are saved with UpdateSchedules

void JobManage::UpdateSkills(const Variant& CategoryCollection, const Variant& JobId) {
  // The text is built before the id is converted, so it shows the argument as the caller gave it,
  // even one that is no number.
  const std::string failure = "Job Skills could not be updated (jobid=" + JobId.Deref().ToDisplayString() + ", err=";
  std::int32_t id = 0;
  if (!SaverIdOf(JobId, failure, id)) return;
  // As runs inside the callback, so a wrong collection type is raised within SaveSubList, not
  // ahead of it.
  SaveSubList(id, "Could not update desired skills because job id is not valid (jobid=" + Num(id) + ")", failure,
              [&] { SaveSkillTree(kJobOwner, id, As<cSkillCategories>(CategoryCollection, "JobManage")); });
}

void JobManage::UpdateSchedules(const Variant& ScheduleCollection, const Variant& JobId) {
  const std::string failure = "Job schedules could not be updated (jobid=" + JobId.Deref().ToDisplayString() + ", err=";
  std::int32_t id = 0;
  // When SaverIdOf answers false, id must not be used and no schedule is written.
  if (!SaverIdOf(JobId, failure, id)) return;
  SaveSubList(id, "Could not update schedules because job id is not valid (jobid=" + Num(id) + ")", failure,
              [&] { SaveSchedules(kJobOwner, id, As<cSchedules>(ScheduleCollection, "JobManage")); });
}

Variant JobManage::GetAssignments(const Variant& JobId) {
  // Declared outside the try so that the handler can name it. If IdOf itself throws, it is still 0
  // and the report reads jobid=0.
  std::int32_t id = 0;
  try {
    id = IdOf(JobId);
    if (id < 1) ReportUnexpected("Could not get assignments because job id is not valid (jobid=" + Num(id) + ")");
    // The condition is built from the caller's JobId, not from id, which serves the check and the
    // messages.
    return AssignmentManage::LoadList("SELECT * FROM volunteer_job_assignments WHERE FKJobId = " + Sql(JobId, kKey));
  } catch (const com::ComError& e) {
    ReportUnexpected("Could not get job assignments (jobid=" + Num(id) + ", err=" + e.description() + ")", 1717);
    return {};
  }
}

Variant JobManage::GetSkills(const Variant& JobId, const Variant& IncludeHidden) {
  std::int32_t id = 0;
  try {
    id = IdOf(JobId);
    if (id < 1) ReportUnexpected("Could not get skills because job id is not valid (jobid=" + Num(id) + ")");
    // Given comes first, so an omitted IncludeHidden is never converted and counts as false:
    // hidden skills are left out unless asked for.
    return LoadSkillTree(kJobOwner, id, Given(IncludeHidden) && IncludeHidden.Deref().ToBool());
  } catch (const com::ComError& e) {
    ReportUnexpected("Could not get job skills (jobid=" + Num(id) + ", err=" + e.description() + ")", 1717);
    return {};
  }
}

Variant JobManage::GetSchedules(const Variant& JobId) {
  std::int32_t id = 0;
  try {
    id = IdOf(JobId);
    if (id < 1) ReportUnexpected("Could not get schedules because job id is not valid (jobid=" + Num(id) + ")");
    return LoadSchedules(kJobOwner, id);
  } catch (const com::ComError& e) {
    ReportUnexpected("Could not get job schedules (jobid=" + Num(id) + ", err=" + e.description() + ")", 1717);
    return {};
  }
}

Variant JobManage::GetHours(const Variant& JobId) {
  auto criteria = com::MakeObject<cHourCriteria>();
  // The job id is the one criterion set here. It is not checked first, and an error from the
  // search reaches the caller, unlike in the getters above.
  criteria->Field("FKJobId") = JobId.Deref();
  return com::Call(Service("HourManage"), "GetHoursBySearch", Variant(criteria.get()));
}

bool JobManage::IsValidAction(const Variant& JobId, const Variant& Action, Variant& Job, const Variant& State,
                              const Variant& DisplayPopup) {
  static const std::map<std::int32_t, const char*> kVerbs = {{JobActions::Create, "Create"},
                                                             {JobActions::Edit, "Edit"},
                                                             {JobActions::View, "View"},
                                                             {JobActions::Delete, "Delete"},
                                                             {JobActions::AssignVolunteer, "Assign a Volunteer to"}};
  const std::int32_t action = Action.Deref().ToInt32();
  const auto verb = kVerbs.find(action);
  // An action outside the list is told, and the job is still checked (with no verb to name).
  if (verb == kVerbs.end()) ReportUnexpected("A valid job action must be provided.");
  // The verb completes the sentence: AssignVolunteer gives "The request to Assign a Volunteer to
  // the job is no longer valid."
  const std::string tail = std::string("The request to ") + (verb == kVerbs.end() ? "" : verb->second) +
                           " the job is no longer valid.\r\nClick OK to continue.";
  const Variant found = com::Call(Service("JobManage"), "GetJob", JobId.Deref());
  auto* job = Maybe<cJob>(found);
  // Job is filled before the state is tested, so a caller whose action is refused for its state
  // still receives the current job. When none is found, the caller's variable keeps its value.
  if (job && !Job.IsMissing()) Job.Deref() = found;
  std::string message;
  // Creating turns the test round: here finding the job is the objection, and State is not looked
  // at.
  if (action == JobActions::Create) {
    if (job) message = "The job already exists.\r\n" + tail;
  } else if (!job) {
    message = "The job no longer exists.\r\n\r\n" + tail;
  } else if (Given(State) && (State.Deref().ToInt32() & job->State()) == 0) {
    // State is a bit mask of the states the caller accepts, and one shared bit is enough. With a
    // mask of 6, a job in state 4 passes (6 & 4 = 4) and one in state 1 is refused (6 & 1 = 0).
    // Without a State this test is skipped.
    message = "The job has been updated by another user.\r\n" + tail;
  }
  // An empty message means that no objection was found.
  return Answer(message, DisplayPopup);
}

bool JobManage::PreAssignment(const Variant& JobId) {
  // The dialog opens as long as the job is not open and the user goes on in it; a state that is
  // none of the four cannot take a volunteer.
  for (;;) {
    // Read again on each round, because the state may have changed while the dialog was open.
    auto* job = Maybe<cJob>(com::Call(Service("JobManage"), "GetJob", JobId.Deref()));
    if (!job) return true;
    const std::int32_t state = job->State();
    if (state == stateOpenJob) break;
    if (state != stateFilledjob && state != stateInactiveJob && state != stateClosedJob) return false;
    const Variant dialog = com::Call(Service("Dialogs"), "NewDialog", "handlejobstate");
    com::Put(dialog, "JobId", JobId.Deref());
    // The dialog's PreAssignment is read only after Create has answered true. A false from either
    // ends the check; two trues lead back to a fresh read of the job, not straight to success.
    if (!com::Call(dialog, "Create").ToBool() || !com::Get(dialog, "PreAssignment").ToBool()) return false;
  }
  // The job is read once more: open now, a volunteer may be assigned.
  auto* job = Maybe<cJob>(com::Call(Service("JobManage"), "GetJob", JobId.Deref()));
  // The null test must stay first, as the job may have gone since the loop read it.
  return job && job->State() == stateOpenJob;
}

const com::DispatchTable& JobManage::Table() const {
  using J = JobManage;
  // Built on the first call and then shared by all JobManage objects. The strings are the names
  // callers use, as in the "GetJob" calls above, so renaming one breaks them without a compile
  // error.
  static const auto t = com::DispatchTable::Build<J>("JobManage")
                            .Method("GetNewJobCriteria", &J::GetNewJobCriteria)
                            .Method("GetNewJob", &J::GetNewJob)
                            .Method("GetJob", &J::GetJob)
                            .Method("GetJobs", &J::GetJobs)
                            .Method("GetJobsBySearch", &J::GetJobsBySearch)
                            .Method("UpdateJob", &J::UpdateJob)
                            .Method("ValidateJob", &J::ValidateJob)
                            .Method("UpdateSchedule", &J::UpdateSchedule)
                            .Method("UpdateSkills", &J::UpdateSkills)
                            .Method("UpdateSchedules", &J::UpdateSchedules)
                            .Method("DeleteJob", &J::DeleteJob)
                            .Method("GetAssignments", &J::GetAssignments)
                            .Method("GetSkills", &J::GetSkills)
                            .Method("GetSchedules", &J::GetSchedules)
                            .Method("GetHours", &J::GetHours)
                            .Method("IsValidAction", &J::IsValidAction)
                            .Method("PreAssignment", &J::PreAssignment)
                            .Done();
  return t;
}

}  // namespace volunteers
