// The jobs' search, loading, validation, saving and deletion (see volunteers/JobManage.h); the
// sub-lists and the workflow checks are in JobParts.cpp.
#include "volunteers/JobManage.h"

#include "Access.h"
#include "com/convert.h"
#include "SubLists.h"
#include "volunteers/Assignment.h"
#include "volunteers/AssignmentManage.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/HourManage.h"
#include "volunteers/Hour.h"
#include "volunteers/Job.h"
#include "volunteers/ListManage.h"
#include "volunteers/Schedule.h"

namespace volunteers {

using com::Variant;
using namespace detail;

namespace {

constexpr events::kit::ColumnField kJobColumns[] = {
    {"Id", "Id"},
    {"Title", "Title"},
    {"Description", "Description"},
    {"Notes", "Notes"},
    {"FKManagerId", "FKManagerId"},
    {"FKProjectId", "FKProjectId"},
    {"StartDate", "StartDate"},
    {"EndDate", "EndDate"},
    {"Status", "Status"},
    {"State", "State"},
    {"NumberOfAssignments", "NumberofAssignments"},
    {"ActiveAssignments", "ActiveAssignments"},
    {"Manager", "Manager"},
    {"CreateUser", "CreateUser"},
    {"CreateDate", "CreateDate"},
    {"LastUpdateUser", "LastUpdateUser"},
    {"LastUpdateDate", "LastUpdateDate"}};

com::ComPtr<cJobs> Search(const std::string& sql) {
  auto list = com::MakeObject<cJobs>();
  for (const auto& j : events::kit::LoadRecords(sql, kJobColumns, [] {
         return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cJob>().get());
       }))
    list->AddKeyed(Variant(j.get()), j->Int("Id"));
  return list;
}
com::ComPtr<cJobs> Search(const cJobCriteria& c) { return Search(JobManage::SearchSql(c)); }

void Stamp(cJob& job, bool created) {
  if (created) {
    job.Put("CreateUser", Variant(CurrentUserId()));
    job.Put("CreateDate", Variant(Now()));
  }
  job.Put("LastUpdateUser", Variant(CurrentUserId()));
  job.Put("LastUpdateDate", Variant(Now()));
}

}  // namespace

std::string JobManage::SearchSql(const cJobCriteria& c) {
  const std::int32_t maxRows = c.Given("MaxRows") ? c.Field("MaxRows").ToInt32() : 0;
  std::string sql = "SELECT " + (maxRows > 0 ? "TOP " + Num(maxRows) : std::string()) + " * FROM vw_volunteer_jobs ";
  Where where(sql);
  // Empty asks nothing; 0 is a value like any other (0 as a job id is NULL, which matches none).
  if (c.Given("FKJobId")) where.Add("Id = " + Sql(c.Field("FKJobId"), kKey));
  if (c.Given("FKProjectId")) where.Add("FKProjectId = " + Sql(c.Field("FKProjectId"), kNumber));
  if (c.Given("FKManagerId")) where.Add("FKManagerId = " + Sql(c.Field("FKManagerId"), kNumber));
  const std::string words = Text(c.Field("SearchString"));
  if (!words.empty()) where.Add("Title LIKE " + Sql(Variant(events::kit::LikeWords(words)), kText));
  where.States(c.Given("State") ? c.Field("State").ToInt32() : 0, {1, 2, 4, 8});
  // CustomWhere and CustomOrderBy are the module's own SQL, never page or user input.
  const std::string custom = Text(c.Field("CustomWhere"));
  if (!custom.empty()) where.Add(custom);
  const std::string order = Text(c.Field("CustomOrderBy"));
  // The statement without a condition ends in a blank already; after a condition one is put in.
  if (!order.empty()) sql += (sql.ends_with(' ') ? "ORDER BY " : " ORDER BY ") + order;
  return sql;
}

Variant JobManage::GetNewJobCriteria() {
  auto c = com::MakeObject<cJobCriteria>();
  c->Field("State") = Variant(std::int32_t{0});
  c->Field("SearchString") = Variant(std::string());
  c->Field("MaxRows") = Variant(std::int32_t{0});
  return Variant(c.get());
}

Variant JobManage::GetNewJob() {
  auto job = com::MakeObject<cJob>();
  job->SetIsNew(Variant(true));
  return Variant(job.get());
}

com::ComPtr<cJob> JobManage::Find(std::int32_t id) {
  auto c = com::MakeObject<cJobCriteria>();
  c->Field("FKJobId") = Variant(id);
  auto found = Search(*c);
  if (found->Count() == 0) return nullptr;
  return com::ComPtr<cJob>(&As<cJob>(found->View().front(), "JobManage"));
}

Variant JobManage::GetJob(const Variant& JobId) {
  try {
    const std::int32_t id = JobId.Deref().ToInt32();
    if (id < 1)
      ReportUnexpected("Could not retrieve job because job id is not valid (jobid=" + JobId.Deref().ToDisplayString() + ")");
    // Through the search, which reports its own failure; its empty answer then fails here too.
    const Variant criteria = GetNewJobCriteria();
    com::Put(criteria, "FKJobId", id);
    const Variant found = GetJobsBySearch(criteria);
    auto* jobs = Maybe<cJobs>(found);
    if (!jobs) com::Raise(424, "JobManage", "Object required");
    return jobs->Count() > 0 ? jobs->View().front() : Variant::Nothing();
  } catch (const com::ComError& e) {
    ReportUnexpected("GetJob could not be executed (jobid=" + JobId.Deref().ToDisplayString() + ", err=" + e.description() + ")",
                     1717);
    return {};
  }
}

Variant JobManage::GetJobs() {
  try {
    return GetJobsBySearch(GetNewJobCriteria());
  } catch (const com::ComError& e) {
    ReportUnexpected("GetJobs could not be executed err=" + e.description() + ")", 1717);
    return {};
  }
}

Variant JobManage::GetJobsBySearch(const Variant& SearchClass) {
  try {
    auto* criteria = Maybe<cJobCriteria>(SearchClass);
    if (!criteria) {
      // Nothing is told, and then fails as the first read of its fields; anything else is no
      // search class at all.
      if (SearchClass.Deref().IsNothing()) {
        ReportUnexpected("The GetJobsBySearch method requires a valid search class");
        com::Raise(91, "JobManage", "Object variable or With block variable not set");
      }
      com::RaiseTypeMismatch("JobManage");
    }
    return Variant(Search(*criteria).get());
  } catch (const com::ComError& e) {
    ReportUnexpected("GetJobBySearch could not be executed err=" + e.description() + ")", 1717);
    return {};
  }
}

bool JobManage::ValidateJob(const Variant& Job) {
  try {
    // Nothing is told as a missing job; anything else that is no job fails as a wrong argument.
    if (Job.Deref().IsNothing()) {
      ReportUnexpected("The Validate method requires a valid job object");
      return false;
    }
    auto* job = &As<cJob>(Job, "JobManage");
    if (benivo::TrimBlanks(job->Text("Title")).empty()) {
      ReportUser("The job name is required.\r\n\r\nClick OK to continue and change the job name.", 1503);
      return false;
    }
    if (job->IsDirty() && job->Int("NumberofAssignments") < job->Int("ActiveAssignments")) {
      ReportUser(
          "You cannot set the number of assignments to a value less \r\nthan the number of active assignments.\r\n\r\n"
          "Click OK to continue and change the number of assignments.",
          1502, false);
      return false;
    }
    const auto lists = com::MakeObject<ListManage>();
    if (job->Int("FKProjectId") != 0 && !IsObject(lists->GetProject(job->Field("FKProjectId")))) {
      ReportUser(
          "The selected project no longer exists.\r\nIt may have been deleted by another user.\r\n\r\nClick OK to "
          "continue and select another project.",
          1500, false);
      return false;
    }
    if (job->Int("FKManagerId") != 0 && !IsObject(lists->GetJobManager(job->Field("FKManagerId")))) {
      ReportUser(
          "The selected job manager no longer exists.\r\nIt may have been deleted by another user.\r\n\r\nClick OK to "
          "continue and select another job manager.",
          1501, false);
      return false;
    }
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected("JobManage:ValidateJob:" + e.description(), 1717);
    return false;
  }
}

void JobManage::Save(cJob& job, Unit& unit) {
  com::ComPtr<cJob> held(&job);
  const auto values = [&] {
    return Sql(job.Field("Title"), kText) + ", " + Sql(job.Field("Description"), kText) + ", " +
           Sql(job.Field("Notes"), kText) + ", " + Sql(job.Field("FKProjectId"), kNumber) + ", " +
           Sql(job.Field("FKManagerId"), kNumber) + ", " + Sql(job.Field("StartDate"), kDate) + ", " +
           Sql(Variant(job.EndDate()), kDate) + ", " + Sql(job.Field("Status"), kNumber) + ", " +
           Sql(job.Field("NumberofAssignments"), kNumber) + ", " + Sql(job.Field("ActiveAssignments"), kNumber);
  };
  if (job.IsNew()) {
    Stamp(job, true);
    // A new job starts when its first schedule does.
    auto& schedules = As<cSchedules>(job.Schedules(), "JobManage");
    if (schedules.Count() > 0) {
      const Variant start = com::Get(schedules.View().front(), "StartDate");
      if (com::IsDate(start)) job.Put("StartDate", start);
    }
    Execute(
        "INSERT INTO volunteer_jobs (Title, Description, Notes, FKProjectId, FKManagerId, StartDate, EndDate, Status, "
        "NumberOfAssignments, ActiveAssignments, CreateUser, CreateDate) VALUES (" +
        values() + ", " + Sql(job.Field("CreateUser"), kNumber) + ", " + Sql(job.Field("CreateDate"), kDate) + ")");
    TakeNewKey(job, unit);
    // Once inserted the job is no longer new, or its next save would insert it a second time.
    // It stays changed: every later save writes its row again.
    unit.AfterCommit([held] { held->SetIsNew(Variant(false)); });
  } else if (job.IsDirty()) {
    Stamp(job, false);
    Execute("UPDATE volunteer_jobs SET title= " + Sql(job.Field("Title"), kText) +
            ", description= " + Sql(job.Field("Description"), kText) + ", Notes= " + Sql(job.Field("Notes"), kText) +
            ", FKProjectId= " + Sql(job.Field("FKProjectId"), kNumber) +
            ", FKManagerId= " + Sql(job.Field("FKManagerId"), kNumber) +
            ", StartDate= " + Sql(job.Field("StartDate"), kDate) + ", EndDate= " + Sql(Variant(job.EndDate()), kDate) +
            ", Status= " + Sql(job.Field("Status"), kNumber) +
            ", NumberOfAssignments= " + Sql(job.Field("NumberofAssignments"), kNumber) +
            ", ActiveAssignments= " + Sql(job.Field("ActiveAssignments"), kNumber) +
            ", LastUpdateUser= " + Sql(job.Field("LastUpdateUser"), kNumber) +
            ", LastUpdateDate= " + Sql(job.Field("LastUpdateDate"), kDate) + " WHERE id = " + Sql(job.Field("Id"), kKey));
  }
  // The sub-lists the job holds (a new job's start empty); one it never loaded is as stored.
  const std::int32_t id = job.Int("Id");
  if (job.Holds("Skills")) SaveSkillTree(kJobOwner, id, As<cSkillCategories>(job.Skills(Variant(false)), "JobManage"));
  if (job.Holds("Schedules")) SaveSchedules(kJobOwner, id, As<cSchedules>(job.Schedules(), "JobManage"));
  if (job.Holds("Hours")) HourManage::SaveAll(As<cHours>(job.Hours(), "JobManage"));
  if (job.Holds("Assignments")) {
    auto& list = As<cAssignments>(job.Assignments(), "JobManage");
    // A new job's assignments are made for it: they take its new id.
    for (const Variant& a : list.View())
      if (com::Get(a, "FKJobId").ToInt32() == 0) com::Put(a, "FKJobId", id);
    AssignmentManage::SaveAll(list, true, unit);
  }
}

bool JobManage::UpdateJob(const Variant& Job, const Variant& Validate) {
  cJob* job = nullptr;
  try {
    if (Job.Deref().IsNothing()) {
      ReportUnexpected("The Update method requires a valid job object");
      return false;
    }
    job = &As<cJob>(Job, "JobManage");
  } catch (const com::ComError& e) {
    ReportUnexpected("JobManage:UpdateJob:" + e.description(), 1717);
    return false;
  }
  if ((Validate.Deref().IsMissing() || Validate.Deref().ToBool()) && !ValidateJob(Job)) return false;
  // Not trapped from here: a failure reaches the caller, with nothing of the save kept.
  Unit unit;
  Save(*job, unit);
  unit.Commit();
  return true;
}

bool JobManage::DeleteJob(const Variant& JobId) {
  try {
    const std::int32_t id = JobId.Deref().ToInt32();
    if (id < 1) {
      ReportUnexpected("Could not delete job because job id is not valid (jobid=" + Num(id) + ")");
      return false;
    }
    // No job (Nothing), or the empty answer of a load that failed: emptying its sub-lists is the
    // first use of it, and that fails.
    const Variant found = GetJob(Variant(id));
    auto* job = Maybe<cJob>(found);
    if (!job) {
      if (found.IsNothing()) com::Raise(91, "JobManage", "Object variable or With block variable not set");
      com::RaiseObjectRequired("JobManage");
    }
    const std::string key = Num(id);
    Unit unit;
    // Everything that hangs on the job, as sets, then the job: its skills and schedules go, its
    // hours stay without a job (each one changed by the user, as a save of the entry marks it),
    // its assignments and their notes go.
    Execute("DELETE FROM volunteer_job_skills WHERE FKJobId = " + key);
    Execute("DELETE FROM volunteer_job_schedules WHERE FKJobId = " + key);
    Execute("UPDATE volunteer_volunteer_hours SET FKJobId = NULL, LastUpdateUser = " +
            Sql(Variant(CurrentUserId()), kNumber) + ", LastUpdateDate = " + Sql(Variant(Now()), kDate) +
            " WHERE FKJobId = " + key);
    for (const Variant& a : As<cAssignments>(job->Assignments(), "JobManage").View())
      AssignmentManage::Remove(As<cAssignment>(a, "JobManage"), true, unit);
    Execute("DELETE FROM volunteer_jobs WHERE Id = " + key);
    unit.Commit();
  } catch (const com::ComError& e) {
    ReportUnexpected("Job could not be deleted (jod=" + JobId.Deref().ToDisplayString() + ", err=" + e.description() + ")",
                     1717);
    return false;
  }
  RefreshPages();
  return true;
}

}  // namespace volunteers
