// The definition's "Workflow" object (App.Modules.volunteer.Objects("Workflow")): the verbs the
// pages and the handlers call, as four verb objects made on first read and kept — `volunteer`
// (profiles), `Job`, `Assignment` and `Hour` — and `Matchup`. Each verb checks the request
// through its manager's IsValidAction (which tells the user itself when it no longer fits), holds
// the record locks it names in local objects until it returns, and then navigates to a page of
// the add-in or opens one of its dialogs. A lock another user holds stops the verb (the document
// has told the user who). Ids are taken as whole numbers before they join an address.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace volunteers::addin {

// The add-in's page `page` with `query` ("quorvane://volunteer/<page>?<query>").
std::string PageAddress(const std::string& page, const std::string& query = {});

// The record lock ("donor", "job", "assignment" or "hour") of work that writes or deletes under
// it, or opens a dialog that does: the document tells the user of another user's lock first, and
// when its report returns rather than stopping the work ends there all the same, with 1000 and
// "The volunteer (job, assignment, hours entry) is locked by another user.", since going on
// would write over the other user's work.
com::Variant HeldLock(const char* entity, std::int32_t id);

class WorkflowVolunteer : public com::Object {
 public:
  bool HasProfile(const com::Variant& DonorId);
  void CreateProfile(const com::Variant& DonorId);
  void EditProfile(const com::Variant& DonorId);
  void ViewProfile(const com::Variant& DonorId);
  void DeleteProfile(const com::Variant& DonorId);
  void ScreenProfile(const com::Variant& DonorId);
  void ReScreenProfile(const com::Variant& DonorId);
  void ActivateProfile(const com::Variant& DonorId);
  void AssignJob(const com::Variant& DonorId);
  // Opens the volunteer search and nothing after it.
  void FindProfile();
  void FindVolunteer();
  void ManageVolunteers();
  // The report of one volunteer (0 or none: the volunteer is asked for first).
  void ShowSummaryReport(const com::Variant& DonorId);
  void ShowHourReport(const com::Variant& DonorId);
  // A saved donor list of the volunteers holding the skill, opened in the list pages.
  void CreateVolunteersBySkillList(const com::Variant& SkillId, const com::Variant& SkillName);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "WorkflowVolunteer"; }
};

class WorkflowJob : public com::Object {
 public:
  void EditJob(const com::Variant& JobId);
  void CreateJob(const com::Variant& oJob, const com::Variant& InDialog);
  void ViewJob(const com::Variant& JobId);
  // The job wizard with a new job and its one schedule.
  void NewJob();
  void ManageJobs();
  void DeleteJob(const com::Variant& JobId);
  void FindJob();
  void ActivateJob(const com::Variant& JobId);
  void ReOpenJob(const com::Variant& JobId);
  void AssignVolunteer(const com::Variant& JobId);
  void ShowSummaryReport(const com::Variant& JobId);
  void ShowHourReport(const com::Variant& JobId);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "WorkflowJob"; }
};

class WorkflowAssignment : public com::Object {
 public:
  com::Variant CreateAssignment(const com::Variant& DonorId, const com::Variant& JobId, const com::Variant& Order);
  // The action dialog of an active assignment, under the locks of it, its job and its volunteer.
  com::Variant AssignmentAction(const com::Variant& AssignmentId);
  void CompleteAssignment(const com::Variant& AssignmentId, const com::Variant& InDialog);
  void EditAssignment(const com::Variant& AssignmentId, const com::Variant& InDialog);
  void DeleteAssignment(const com::Variant& AssignmentId, const com::Variant& InDialog);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "WorkflowAssignment"; }
};

class WorkflowHour : public com::Object {
 public:
  void DeleteHour(const com::Variant& Hour);
  // The repeated recording: without a volunteer (job) the search comes back after each one
  // recorded until the user clears "save and continue" or cancels.
  void CreateVolunteerHours(const com::Variant& DonorId, const com::Variant& NextPage);
  void CreateJobHours(const com::Variant& JobId, const com::Variant& NextPage);
  void CreateVolunteerHour(const com::Variant& DonorId, const com::Variant& JobId, const com::Variant& InDialog,
                           const com::Variant& NextPage);
  void CreateJobHour(const com::Variant& JobId, const com::Variant& InDialog, const com::Variant& NextPage);
  void ViewVolunteerHours(const com::Variant& DonorId);
  void ViewJobHours(const com::Variant& JobId);
  void EditHour(const com::Variant& Hour, const com::Variant& FromJob, const com::Variant& NextPage);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "WorkflowHour"; }
};

// The definition's "PageVerbs" object (App.Modules.volunteer.Objects("PageVerbs")): what the
// add-in's own pages do beyond the workflow verbs, each a whole change in one call.
class PageVerbs : public com::Object {
 public:
  PageVerbs();
  void OnInitialize(com::Variant& oApp);
  // The batch update: a profile for each donor of the donor SmartList `ListId` who has none
  // (deleted donors passed over), in one statement and one transaction; answers how many were made.
  std::int32_t AddProfilesForList(const com::Variant& ListId);
  // A volunteer's availability or a job's schedule under the record's lock: the schedule
  // `ScheduleId` (0: a new one) changed in its dialog, or removed; true once the schedules were stored.
  bool EditVolunteerSchedule(const com::Variant& DonorId, const com::Variant& ScheduleId);
  bool RemoveVolunteerSchedule(const com::Variant& DonorId, const com::Variant& ScheduleId);
  bool EditJobSchedule(const com::Variant& JobId, const com::Variant& ScheduleId);
  bool RemoveJobSchedule(const com::Variant& JobId, const com::Variant& ScheduleId);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "PageVerbs"; }
};

class Workflow : public com::Object {
 public:
  Workflow();
  void OnInitialize(com::Variant& oApp);
  com::Variant volunteer();
  com::Variant Job();
  com::Variant Assignment();
  com::Variant Hour();
  void Matchup();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Workflow"; }

 private:
  com::Variant volunteer_, job_, assignment_, hour_;
};

}  // namespace volunteers::addin
