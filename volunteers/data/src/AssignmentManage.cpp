// The job assignments' data access, the job counters and the assignment notes (see
// volunteers/AssignmentManage.h).
#include "volunteers/AssignmentManage.h"

#include <cmath>
#include <map>

#include "Access.h"
#include "ado/row_reader.h"
#include "com/strings.h"
#include "kit/Interactions.h"
#include "volunteers/Assignment.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/Job.h"
#include "volunteers/JobManage.h"
#include "volunteers/Volunteer.h"
#include "volunteers/VolunteerManage.h"

namespace volunteers {

using com::Variant;
using namespace detail;

namespace {

constexpr const char* kColumns[] = {"FKDonorId",  "FKJobId",    "StartDate",      "EndDate",
                                    "Completed",  "Grade",      "Notes",          "CreateUser",
                                    "CreateDate", "LastUpdateUser", "LastUpdateDate"};

// The first row of `sql` into a new assignment through its setters: IsNew stays true when there
// is none; a found one reads changed, as its setters left it.
com::ComPtr<cAssignment> ReadOne(const std::string& sql, com::ComPtr<cAssignment> a) {
  ado::RowReader rows(DataSet(sql));
  if (rows.AtEnd()) return a;
  a->SetIsNew(Variant(false));
  a->Put("Id", rows.Value("Id"));
  for (const char* column : kColumns) {
    const Variant v = rows.Value(column);
    if (!v.IsNull()) a->Put(column, v);
  }
  return a;
}

// The statements that keep ActiveAssignments counting the assignments not completed: before a
// stored row changes, its job gives back the active place the row held (and, without a refill,
// the place itself); after, the job of the row as it now stands takes one when it is active.
std::string ReleasePlace(std::int32_t id, bool removePlace) {
  return std::string("UPDATE volunteer_jobs SET ") + (removePlace ? "NumberOfAssignments = (NumberOfAssignments - 1), " : "") +
         "ActiveAssignments = (ActiveAssignments - 1) WHERE Id = (SELECT FKJobId FROM volunteer_job_assignments WHERE "
         "Id = " +
         Num(id) + " AND Completed = 0)";
}
std::string TakePlace(std::int32_t id) {
  return "UPDATE volunteer_jobs SET ActiveAssignments = (ActiveAssignments + 1) WHERE Id = (SELECT FKJobId FROM "
         "volunteer_job_assignments WHERE Id = " +
         Num(id) + " AND Completed = 0)";
}

const char* Rating(std::int32_t grade) {
  switch (grade) {
    case 0: return "<br>Rating: Not Rated";
    case 1: return "<br>Rating: Recommended";
    case 2: return "<br>Rating: Not Recommended";
    default: return "";
  }
}

std::string Escaped(const Variant& v) { return com::EscapeMarkup(v.Deref().ToDisplayString()); }

// A date as the user's locale writes it: the short date, with the time when it has one.
std::string DateText(const Variant& v) { return Variant(v.Deref().ToDate()).ToString(); }

void CreationNoteOf(const cAssignment& a, const Variant& job, const Variant& created = com::Missing()) {
  // The title is text (the pages escape it where they show it); the body is a fragment of HTML.
  events::kit::AddNote(Variant("Job"), Variant("Assigned To Job: " + com::Get(job, "Title").ToDisplayString()),
                       Variant(AssignmentManage::CreationNote(job, a)), Variant(a.Int("Id")), Variant(a.Int("FKDonorId")),
                       created);
}

void CompletionNoteOf(const cAssignment& a, const Variant& title, const Variant& created = com::Missing()) {
  events::kit::AddNote(Variant("Job"), Variant("Assignment Was Completed: " + title.Deref().ToDisplayString()),
                       Variant(AssignmentManage::CompletionNote(a)), Variant(a.Int("Id")), Variant(a.Int("FKDonorId")),
                       created);
}

void Stamp(cAssignment& a) {
  a.Put("LastUpdateUser", Variant(CurrentUserId()));
  a.Put("LastUpdateDate", Variant(Now()));
}

}  // namespace

std::string AssignmentManage::CreationNote(const Variant& job, const cAssignment& a) {
  return "Job Description: " + Escaped(com::Get(job, "Description")) +
         "<br>Start Date: " + Variant(com::Date{std::floor(a.When("StartDate").days)}).ToString();
}

std::string AssignmentManage::CompletionNote(const cAssignment& a) {
  return "Comments: " + Escaped(a.Field("Notes")) + Rating(a.Int("Grade")) + "<br>End Date: " + DateText(a.Field("EndDate"));
}

Variant AssignmentManage::LoadList(const std::string& sql) {
  constexpr const char* kAll[] = {"Id",         "FKDonorId",  "FKJobId",        "StartDate",
                                  "EndDate",    "Completed",  "Grade",          "Notes",
                                  "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate"};
  auto list = com::MakeObject<cAssignments>();
  for (const auto& a : events::kit::LoadRecords(
           sql, kAll, [] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cAssignment>().get()); }))
    list->AddKeyed(Variant(a.get()), a->Int("Id"));
  return Variant(list.get());
}

// ---- readers ----

Variant AssignmentManage::GetAssignment(const Variant& AssignmentId) {
  auto a = com::MakeObject<cAssignment>();
  a->SetIsNew(Variant(true));
  const std::int32_t id = AssignmentId.Deref().IsMissing() ? 0 : AssignmentId.Deref().ToInt32();
  a->Put("Id", Variant(id));
  return Variant(ReadOne("SELECT * FROM volunteer_job_assignments WHERE Id = " + Num(id), a).get());
}

Variant AssignmentManage::GetActiveAssignment(const Variant& FKDonorId, const Variant& FKJobId) {
  auto a = com::MakeObject<cAssignment>();
  a->SetIsNew(Variant(true));
  return Variant(ReadOne("SELECT * FROM volunteer_job_assignments WHERE FKDonorId = " + Num(FKDonorId.Deref().ToInt32()) +
                             " And FKJobId = " + Num(FKJobId.Deref().ToInt32()) + " And Completed = 0",
                         a)
                     .get());
}

// ---- saving ----

void AssignmentManage::Save(cAssignment& a, Unit& unit) {
  com::ComPtr<cAssignment> held(&a);
  if (!a.IsNew()) {
    if (!a.IsDirty()) return;
    Stamp(a);
    const std::int32_t id = a.Int("Id");
    // An edit may flip Completed or move the assignment to another job: the counters follow.
    Execute(ReleasePlace(id, false));
    Execute("UPDATE volunteer_job_assignments SET FKDonorId = " + Sql(a.Field("FKDonorId"), kNumber) +
            ", FKJobId = " + Sql(a.Field("FKJobId"), kNumber) + ", StartDate = " + Sql(a.Field("StartDate"), kDate) +
            ", EndDate = " + Sql(a.Field("EndDate"), kDate) + ", Completed = " + Sql(a.Field("Completed"), kBool) +
            ", Grade = " + Sql(a.Field("Grade"), kNumber) + ", Notes = " + Sql(a.Field("Notes"), kText) +
            ", LastUpdateUser = " + Sql(a.Field("LastUpdateUser"), kNumber) +
            ", LastUpdateDate = " + Sql(a.Field("LastUpdateDate"), kDate) + " WHERE Id = " + Num(id));
    Execute(TakePlace(id));
    // A saved assignment stays changed: every later save writes its row again.
    return;
  }
  a.Put("CreateUser", Variant(CurrentUserId()));
  a.Put("CreateDate", Variant(Now()));
  const std::int32_t jobId = a.Int("FKJobId"), donorId = a.Int("FKDonorId");
  // Both locks from before the checks until the unit ends: two users cannot assign the same
  // volunteer to the same job at once. Another user's lock is told by the document; when its
  // report returns rather than stopping, the creation ends here all the same, since the check
  // for an active assignment would otherwise race the other user's into a second one.
  const Variant jobLock = events::kit::GetLock("job", jobId);
  if (!events::kit::Locked(jobLock)) StopReported(1000, "The job is locked by another user.");
  const Variant donorLock = events::kit::GetLock("donor", donorId);
  if (!events::kit::Locked(donorLock)) StopReported(1000, "The volunteer is locked by another user.");
  unit.Keep(jobLock);
  unit.Keep(donorLock);
  const auto refuse = [](const std::string& message) {
    ReportUser(message, 1717);
    StopReported(1717, message);
  };
  const auto job = JobManage::Find(jobId);
  if (!job) refuse("Cannot create assignment because the specified job no longer exists (jobId=" + Num(jobId) + ").");
  if (job->State() != stateOpenJob) refuse("Cannot create assignment because the specified job is not open (jobId=" + Num(jobId) + ").");
  if (VolunteerManage::Profile(Variant(donorId))->State() != stateAvailableVolunteer)
    refuse("Cannot create assignment because the specified volunteer is not in the correct state (donorId=" + Num(donorId) + ").");
  const Variant found = com::MakeObject<AssignmentManage>()->GetActiveAssignment(Variant(donorId), Variant(jobId));
  auto* active = Maybe<cAssignment>(found);
  if (active && !active->IsNew())
    refuse("Cannot create assignment because an active assignment already exists (donorId=" + Num(donorId) +
           " jobId=" + Num(jobId) + ").");
  try {
    Unit inner;
    Execute(
        "INSERT INTO volunteer_job_assignments (FKDonorId, FKJobId, StartDate, EndDate, Completed, Grade, Notes, "
        "CreateUser, CreateDate) VALUES (" +
        Sql(a.Field("FKDonorId"), kNumber) + ", " + Sql(a.Field("FKJobId"), kNumber) + ", " +
        Sql(a.Field("StartDate"), kDate) + ", " + Sql(a.Field("EndDate"), kDate) + ", " +
        Sql(a.Field("Completed"), kBool) + ", " + Sql(a.Field("Grade"), kNumber) + ", " + Sql(a.Field("Notes"), kText) +
        ", " + Sql(a.Field("CreateUser"), kNumber) + ", " + Sql(a.Field("CreateDate"), kDate) + ")");
    TakeNewKey(a, unit);
    Execute(TakePlace(a.Int("Id")));
    // Another user may have filled the job since the check.
    ado::RowReader counts(DataSet("SELECT ActiveAssignments, NumberOfAssignments FROM volunteer_jobs WHERE Id = " + Num(jobId)));
    if (!counts.AtEnd() && counts.Value(std::size_t{0}).ToInt32() > counts.Value(std::size_t{1}).ToInt32())
      StopReported(1717, "filled");
    counts.Close();
    CreationNoteOf(a, Variant(job.get()));
    inner.Commit();
  } catch (const com::ComError&) {
    // Whatever failed once the rows were being written, the creation is told as a job filled
    // meanwhile.
    const std::string message =
        "Cannot create assignment because the specified job has already been filled (jobId=" + Num(jobId) + ").";
    ReportUnexpected(message, 1717);
    StopReported(1717, message);
  }
  // Once inserted it is no longer new, or its next save would create it a second time; it stays
  // changed.
  unit.AfterCommit([held] { held->SetIsNew(Variant(false)); });
}

void AssignmentManage::Complete(cAssignment& a, bool refill, Unit& unit) {
  const std::int32_t id = a.Int("Id");
  // The place goes back (and, without a refill, goes) only when the stored row is still active
  // and the record completes it.
  if (a.Flag("Completed")) Execute(ReleasePlace(id, !refill));
  else Execute(ReleasePlace(id, false));
  if (a.IsDirty()) {
    Stamp(a);
    Execute("UPDATE volunteer_job_assignments SET EndDate = " + Sql(a.Field("EndDate"), kDate) +
            ", Completed = " + Sql(a.Field("Completed"), kBool) + ", Grade = " + Sql(a.Field("Grade"), kNumber) +
            ", Notes = " + Sql(a.Field("Notes"), kText) + ", LastUpdateUser = " +
            Sql(a.Field("LastUpdateUser"), kNumber) + ", LastUpdateDate = " + Sql(a.Field("LastUpdateDate"), kDate) +
            " WHERE Id = " + Num(id));
  }
  Execute(TakePlace(id));
  const auto job = JobManage::Find(a.Int("FKJobId"));
  CompletionNoteOf(a, job ? job->Field("Title") : Variant(std::string()));
}

void AssignmentManage::Remove(cAssignment& a, bool refill, Unit&) {
  const std::int32_t id = a.Int("Id");
  Execute(ReleasePlace(id, !refill));
  Execute("DELETE FROM volunteer_job_assignments  WHERE Id = " + Num(id));
  events::kit::DeleteAssignments(Variant("Job"), Variant(id), Variant(a.Int("FKDonorId")));
}

void AssignmentManage::SaveAll(cAssignments& list, bool refillDeleted, Unit& unit) {
  for (const Variant& v : list.View()) Save(As<cAssignment>(v, "AssignmentManage"), unit);
  for (const Variant& v : list.DeletedItems()->Items()) {
    auto& a = As<cAssignment>(v, "AssignmentManage");
    if (!a.IsNew()) Remove(a, refillDeleted, unit);
  }
}

void AssignmentManage::UpdateAssignment(const Variant& AssignmentClass) {
  auto& a = As<cAssignment>(AssignmentClass, "AssignmentManage");
  try {
    Unit unit;
    Save(a, unit);
    unit.Commit();
  } catch (const Reported&) {
    return;  // told to the user; nothing was written
  }
  RefreshPages();
}

void AssignmentManage::UpdateAssignments(const Variant& AssignmentsClass, const Variant& RefillDeleted) {
  auto& list = As<cAssignments>(AssignmentsClass, "AssignmentManage");
  const bool refill = RefillDeleted.Deref().IsMissing() || RefillDeleted.Deref().ToBool();
  Unit unit;
  SaveAll(list, refill, unit);
  unit.Commit();
  RefreshPages();
}

namespace {
// A completion or deletion of one assignment in its own unit; a failure is rolled back and
// reported as "Cannot <what> assignment (assignid=…) Error:….".
template <class F>
void OneChange(const cAssignment& a, const char* what, F&& change) {
  try {
    Unit unit;
    change(unit);
    unit.Commit();
  } catch (const com::ComError& e) {
    ReportUnexpected(std::string("Cannot ") + what + " assignment (assignid=" + Num(a.Int("Id")) + ") Error:" +
                         e.description() + ".",
                     1717);
    return;
  }
  RefreshPages();
}
}  // namespace

void AssignmentManage::CompleteAssignment(const Variant& AssignmentClass, const Variant& RefillPosition) {
  auto& a = As<cAssignment>(AssignmentClass, "AssignmentManage");
  const bool refill = RefillPosition.Deref().ToBool();
  OneChange(a, "complete", [&](Unit& unit) { Complete(a, refill, unit); });
}

void AssignmentManage::DeleteAssignment(const Variant& AssignmentClass, const Variant& RefillPosition) {
  auto& a = As<cAssignment>(AssignmentClass, "AssignmentManage");
  const bool refill = RefillPosition.Deref().ToBool();
  OneChange(a, "delete", [&](Unit& unit) { Remove(a, refill, unit); });
}

// ---- the notes of every stored assignment ----

namespace {
// Every stored assignment with its job's title and description, in job order: one statement.
template <class F>
void EachAssignment(F&& f) {
  ado::RowReader rows(DataSet(
      "SELECT a.*, j.Title AS JobTitle, j.Description AS JobDescription FROM volunteer_job_assignments a INNER JOIN "
      "volunteer_jobs j ON a.FKJobId = j.Id ORDER BY a.FKJobId, a.Id"));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    auto a = com::MakeObject<cAssignment>();
    a->Store("Id", rows.Value("Id"));
    for (const char* column : kColumns) {
      const Variant v = rows.Value(column);
      if (!v.IsNull()) a->Store(column, v);
    }
    auto job = com::MakeObject<cJob>();
    for (const auto& [column, field] : {std::pair{"JobTitle", "Title"}, std::pair{"JobDescription", "Description"}}) {
      const Variant v = rows.Value(column);
      if (!v.IsNull()) job->Store(field, v);
    }
    f(*a, *job);
  }
}
}  // namespace

void AssignmentManage::CreateAssignmentInteractions() {
  EachAssignment([](const cAssignment& a, cJob& job) {
    CreationNoteOf(a, Variant(&job), a.Field("CreateDate"));
    if (a.Flag("Completed")) CompletionNoteOf(a, job.Field("Title"), a.Field("LastUpdateDate"));
  });
}

void AssignmentManage::DeleteAssignmentInteractions() {
  EachAssignment([](const cAssignment& a, cJob&) {
    events::kit::DeleteAssignments(Variant("Job"), Variant(a.Int("Id")), Variant(a.Int("FKDonorId")));
  });
}

// ---- the workflow's check ----

bool AssignmentManage::IsValidAction(const Variant& AssignmentId, const Variant& Action, Variant& Assignment,
                                     const Variant& State, const Variant& DisplayPopup) {
  static const std::map<std::int32_t, const char*> kVerbs = {
      {AssignmentActions::Manage, "Manage"}, {AssignmentActions::Complete, "Close"}, {AssignmentActions::Edit, "Edit"}, {AssignmentActions::Delete, "Delete"}};
  const auto verb = kVerbs.find(Action.Deref().ToInt32());
  if (verb == kVerbs.end()) RefuseAction("A valid job assignment action must be provided.");
  const std::string tail =
      std::string("The request to ") + verb->second + " the job assigment is no longer valid.\r\nClick OK to continue.";
  const Variant found = GetAssignment(AssignmentId);
  if (!Assignment.IsMissing()) Assignment.Deref() = found;
  auto& a = As<cAssignment>(found, "AssignmentManage");
  std::string message;
  if (a.IsNew()) message = "The job assignment no longer exists.\r\n\r\n" + tail;
  else if (Given(State) && (State.Deref().ToInt32() & a.State()) == 0)
    message = "The job assignment has been updated by another user.\r\n" + tail;
  return Answer(message, DisplayPopup);
}

const com::DispatchTable& AssignmentManage::Table() const {
  using A = AssignmentManage;
  static const auto t = com::DispatchTable::Build<A>("AssignmentManage")
                            .Method("GetAssignment", &A::GetAssignment)
                            .Method("GetActiveAssignment", &A::GetActiveAssignment)
                            .Method("UpdateAssignment", &A::UpdateAssignment)
                            .Method("UpdateAssignments", &A::UpdateAssignments)
                            .Method("CompleteAssignment", &A::CompleteAssignment)
                            .Method("DeleteAssignment", &A::DeleteAssignment)
                            .Method("CreateAssignmentInteractions", &A::CreateAssignmentInteractions)
                            .Method("DeleteAssignmentInteractions", &A::DeleteAssignmentInteractions)
                            .Method("IsValidAction", &A::IsValidAction)
                            .Done();
  return t;
}

}  // namespace volunteers
