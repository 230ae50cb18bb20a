// Jobs on this build's back end: the search (golden SQL run against known rows), the view's
// derived columns, validation, saving with the sub-lists (twice is one row, a hidden skill
// kept, no switch to leave the sub-lists out), deletion, and the workflow checks.
#include <gtest/gtest.h>

#include <functional>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "testing/faulty_document.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/Hour.h"
#include "volunteers/Job.h"
#include "volunteers/Schedule.h"
#include "volunteers_fixture.h"

namespace volunteers {
namespace {

using com::Variant;

// Counted in days, so kToday + 7 is a week later. The view compares with the database's own today
// and not with this value, which is why the one end date that must still lie ahead is given as
// 80000 and not as an offset from here.
constexpr double kToday = 39512;

// Puts typed helpers over the job manager's Variant calls. The manager itself, the SQL helpers and
// the logs of what the user was told (unexpected, userErrors, boxes, dialogs) come from the base
// fixture.
class JobsTest : public testing::VolunteersDb {
 protected:
  // Reads the job afresh through the manager, so what it answers is what was stored and not what
  // an earlier object still holds. The cast gives null when the answer is no cJob.
  com::ComPtr<cJob> Get(std::int32_t id) {
    const Variant v = jobs->GetJob(Variant(id));
    return com::ComPtr<cJob>(dynamic_cast<cJob*>(v.RawDispatch()));
  }
  // Sets the two fields the tests vary and stops there: the job has no row until it goes through
  // Save. The count is a 16-bit value, which is why callers that put it themselves write
  // std::int16_t{2}.
  com::ComPtr<cJob> NewJob(const std::string& title, std::int16_t wanted) {
    const Variant v = jobs->GetNewJob();
    auto job = com::ComPtr<cJob>(dynamic_cast<cJob*>(v.RawDispatch()));
    job->Put("Title", Variant(title));
    job->Put("NumberofAssignments", Variant(wanted));
    return job;
  }
  // Asks for validation too, so false can mean a refusal told in userErrors as well as a failure
  // told in unexpected. The manager works on the caller's own object, which is how a new job comes
  // back with its Id set and IsNew false.
  bool Save(cJob& job) { return jobs->UpdateJob(Variant(&job), Variant(true)); }
  // Writes the assignment's row directly, past the manager. An end of 0 stands for no end date and
  // is stored as NULL.
  void Assign(std::int32_t job, std::int32_t donor, bool completed, double end) {
    Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, Completed, EndDate, Notes) VALUES (" +
        std::to_string(job) + ", " + std::to_string(donor) + ", " + (completed ? True() : "0") + ", " +
        (end ? Date(end) : "NULL") + ", '')");
    // The row was inserted behind the manager's back, so the job's stored count has to be raised
    // here by hand. A completed assignment is not an active one and leaves the count alone.
    if (!completed) Sql("UPDATE volunteer_jobs SET ActiveAssignments = ActiveAssignments + 1 WHERE Id = " + std::to_string(job));
  }
};

TEST_F(JobsTest, SearchStatementsAndTheJobsTheyFind) {
  // One job for each state the view can give: sky stays open, gala gets its single place filled,
  // closed wants nobody, and off is put off by the third argument. They are created in the order
  // the expected id lists use.
  const std::int32_t sky = Job("Blue sky painting", 2), gala = Job("Gala setup", 1), closed = Job("Old fair", 0);
  const std::int32_t off = Job("Blue moon", 3, 1);
  // All jobs start at project 0 and gala alone moves to 5, so a search for project 0 has to leave
  // out exactly one job. Zero is a real filter value there, unlike a job id of 0, which becomes
  // "Id = NULL" and matches no row.
  Sql("UPDATE volunteer_jobs SET FKProjectId = 0");
  Sql("UPDATE volunteer_jobs SET FKProjectId = 5 WHERE Id = " + std::to_string(gala));
  // One active assignment on one wanted place makes gala filled (state 2). The completed one
  // below, ended three days earlier on a job that wants nobody, makes the fair closed (state 8).
  Assign(gala, 40, false, 0);
  Assign(closed, 41, true, kToday - 3);
  struct Case {
    // State is a sum of bits: 3 is 1 + 2 and finds open and filled jobs, 12 is 4 + 8 and finds the
    // off and closed ones. The order of setting does not matter: the last case sets CustomWhere
    // before SearchString, yet the title condition comes first in the statement.
    std::vector<std::pair<const char*, Variant>> set;
    // Compared character for character, so the doubled spaces count. A search text's blanks become
    // wildcards: "blue sky" is looked for as '%blue%sky%'.
    std::string sql;
    // Must be listed in ascending id order, because the loop sorts what it finds before comparing.
    std::vector<std::int32_t> found;
  } cases[] = {
      {{}, "SELECT  * FROM vw_volunteer_jobs ", {sky, gala, closed, off}},
      {{{"State", Variant(3)}}, "SELECT  * FROM vw_volunteer_jobs  WHERE ( state = 1 OR  state = 2)", {sky, gala}},
      {{{"State", Variant(12)}}, "SELECT  * FROM vw_volunteer_jobs  WHERE ( state = 4 OR  state = 8)", {closed, off}},
      {{{"SearchString", Variant("blue sky")}}, "SELECT  * FROM vw_volunteer_jobs  WHERE Title LIKE '%blue%sky%'", {sky}},
      {{{"FKProjectId", Variant(0)}}, "SELECT  * FROM vw_volunteer_jobs  WHERE FKProjectId = 0", {sky, closed, off}},
      {{{"FKJobId", Variant(0)}}, "SELECT  * FROM vw_volunteer_jobs  WHERE Id = NULL", {}},
      {{{"CustomOrderBy", Variant("Title")}}, "SELECT  * FROM vw_volunteer_jobs ORDER BY Title", {sky, gala, closed, off}},
      {{{"MaxRows", Variant(10)}, {"FKJobId", Variant(gala)}, {"CustomOrderBy", Variant("Title")}},
       "SELECT TOP 10 * FROM vw_volunteer_jobs  WHERE Id = " + std::to_string(gala) + " ORDER BY Title", {gala}},
      {{{"CustomWhere", Variant("NumberOfAssignments > 1")}, {"SearchString", Variant("blue")}},
       "SELECT  * FROM vw_volunteer_jobs  WHERE Title LIKE '%blue%' AND NumberOfAssignments > 1", {sky, off}},
  };
  for (const Case& c : cases) {
    // New criteria for every case, so that no field set by an earlier case can slip into a later
    // statement.
    const Variant cv = jobs->GetNewJobCriteria();
    auto* criteria = dynamic_cast<cJobCriteria*>(cv.RawDispatch());
    for (const auto& [field, value] : c.set) criteria->Field(field) = value;
    // The same criteria are checked as text here and then run against the rows below, so a
    // statement that reads as expected but finds the wrong jobs still fails.
    EXPECT_EQ(JobManage::SearchSql(*criteria), c.sql);
    const Variant result = jobs->GetJobsBySearch(cv);
    auto* found = dynamic_cast<cJobs*>(result.RawDispatch());
    // Stops the test before a null list is used, and shows what the manager reported instead of
    // answering.
    ASSERT_TRUE(found) << c.sql << ::testing::PrintToString(unexpected);
    std::vector<std::int32_t> ids;
    for (const Variant& j : found->View()) ids.push_back(com::Get(j, "Id").ToInt32());
    // Only the cases with a CustomOrderBy fix an order, so the ids are put in one before the
    // comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.found) << c.sql;
  }
}

// Checks each row twice, once as the view returns it and once through the loaded record, so that
// the record cannot work out a state of its own that differs from the view's.
TEST_F(JobsTest, TheViewsDerivedColumns) {
  // Each job reaches its state in another way. With nobody wanted, the end date decides: "Done"
  // ended in the past and is 8, while "Ends later" has the same single completed assignment but an
  // end still ahead, and is 2.
  const std::int32_t open = Job("Open", 2), filled = Job("Filled", 1), off = Job("Off", 2, 1), done = Job("Done", 0);
  const std::int32_t later = Job("Ends later", 0), managed = Job("Managed", 1);
  Assign(filled, 40, false, 0);
  Assign(done, 41, true, kToday - 1);
  Assign(later, 42, true, 80000);  // the view compares with the database's today: a date far ahead
  // A manager is a donor, and the job stores only the key. The name read back as "Manager" further
  // down therefore has to come from the donor's row.
  const std::int32_t manager = InsertDonor("Mona Manager");
  Sql("UPDATE volunteer_jobs SET FKManagerId = " + std::to_string(manager) + " WHERE Id = " + std::to_string(managed));
  struct Case {
    std::int32_t id, state;
    const char* end;  // the latest assignment end, NULL when none
  } cases[] = {{open, 1, "NULL"}, {filled, 2, "NULL"}, {off, 4, "NULL"}, {done, 8, "set"}, {later, 2, "set"}, {managed, 1, "NULL"}};
  for (const Case& c : cases) {
    const auto row = Rows("SELECT State, EndDate, openCount FROM vw_volunteer_jobs WHERE Id = " + std::to_string(c.id));
    // The row is indexed next, so a job the view does not list has to stop the test here.
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0], std::to_string(c.state)) << c.id;
    EXPECT_EQ(row[0][1] == "NULL", std::string(c.end) == "NULL") << c.id;
    const auto job = Get(c.id);
    EXPECT_EQ(job->State(), c.state) << "the record answers the view's state";
    // Loading must leave a job neither new nor changed; otherwise a later save would insert it
    // again or rewrite its row for nothing.
    EXPECT_FALSE(job->IsNew());
    EXPECT_FALSE(job->IsDirty());
  }
  EXPECT_EQ(Get(managed)->Text("Manager"), "Mona Manager");
  EXPECT_EQ(Get(open)->Text("Manager"), "");
  // An id that simply has no row answers Nothing without a report, while id 0 also answers Nothing
  // but is reported as not valid. The check for an empty log must stay between the two calls.
  EXPECT_TRUE(jobs->GetJob(Variant(999)).IsNothing());
  EXPECT_TRUE(unexpected.empty());
  EXPECT_TRUE(jobs->GetJob(Variant(0)).IsNothing());
  EXPECT_EQ(unexpected.back(), "Could not retrieve job because job id is not valid (jobid=0)");
}

// A search that cannot be read is reported by the search; the getters built on it then report
// their own failure on its empty answer (GetJob), or hand that answer on (GetJobs), and the
// deletion reports its own after GetJob's.
TEST_F(JobsTest, AFailedSearchIsReportedByTheSearchAndThenByGetJob) {
  const std::int32_t id = Job("Soup", 2);
  // With the view gone every read of a job fails in the database, which lets the three calls below
  // show how the reports pile up: two from GetJobs, three from GetJob, four from DeleteJob.
  Sql("DROP VIEW vw_volunteer_jobs");
  // The document tells its own failure first.
  unexpected.clear();
  // A failed read answers Empty, which is not the Nothing that a missing job gives. Callers can
  // tell the two apart, and the deletion's error text depends on it.
  EXPECT_TRUE(jobs->GetJobs().IsEmpty());
  ASSERT_EQ(unexpected.size(), 2u) << ::testing::PrintToString(unexpected);
  // A search with rfind from position 0 can match only at the start, so this compares the
  // beginning and leaves open the engine's own wording after "err=".
  EXPECT_EQ(unexpected[1].rfind("GetJobBySearch could not be executed err=", 0), 0u) << unexpected[1];
  unexpected.clear();
  EXPECT_TRUE(jobs->GetJob(Variant(id)).IsEmpty());
  ASSERT_EQ(unexpected.size(), 3u) << ::testing::PrintToString(unexpected);
  EXPECT_EQ(unexpected[1].rfind("GetJobBySearch could not be executed err=", 0), 0u) << unexpected[1];
  EXPECT_EQ(unexpected[2].rfind("GetJob could not be executed (jobid=" + std::to_string(id) + ", err=", 0), 0u)
      << unexpected[2];
  // The deletion loads the job through GetJob, and its empty answer is no object to empty.
  unexpected.clear();
  EXPECT_FALSE(jobs->DeleteJob(Variant(id)));
  ASSERT_EQ(unexpected.size(), 4u) << ::testing::PrintToString(unexpected);
  EXPECT_EQ(unexpected[2].rfind("GetJob could not be executed (jobid=", 0), 0u) << unexpected[2];
  // "Object required" is what using Empty as an object gives. Deleting a job that is merely
  // missing works on Nothing and ends in "Object variable or With block variable not set" instead.
  EXPECT_EQ(unexpected[3], "Job could not be deleted (jod=" + std::to_string(id) + ", err=Object required)");
}

// Nothing as the search class is told first and then fails as the read of its fields; a value
// that is no object fails at once.
TEST_F(JobsTest, ASearchWithoutASearchClassFails) {
  // Gives the table a row, so an empty answer below cannot be put down to there being no jobs.
  Job("Soup", 2);
  struct Case {
    const char* what;
    Variant searchClass;
    // The whole log in order, so a message too many fails the case just as a missing one does.
    // That is why the log is cleared before each call.
    std::vector<std::string> told;
  } cases[] = {
      {"nothing", Variant::Nothing(),
       {"The GetJobsBySearch method requires a valid search class",
        "GetJobBySearch could not be executed err=Object variable or With block variable not set)"}},
      {"a number", Variant(3), {"GetJobBySearch could not be executed err=Type mismatch)"}},
  };
  for (const Case& c : cases) {
    unexpected.clear();
    EXPECT_TRUE(jobs->GetJobsBySearch(c.searchClass).IsEmpty()) << c.what;
    EXPECT_EQ(unexpected, c.told) << c.what;
  }
}

// Each case but the last breaks the rule it names and the ones after it too, so the message told
// shows which check comes first.
TEST_F(JobsTest, ValidationInOrder) {
  const std::int32_t manager = InsertDonor("Jo");
  // The manager is listed but not visible: being hidden does not make a manager one who "no longer
  // exists".
  Sql("INSERT INTO volunteer_list_jobmanagers (FKDonorId, Visible, [Order]) VALUES (" + std::to_string(manager) + ", 0, 0)");
  struct Case {
    const char* title;
    // Wanted may equal active but not fall below it: 1 wanted with 2 active is refused, 2 with 2
    // passes on to the project check.
    std::int16_t wanted, active;
    // No project is ever inserted, so 99 is a missing one, while 0 means no project and passes.
    // The valid case names the manager listed above.
    std::int32_t project, manager;
    const char* starts;  // "" when valid
  } cases[] = {
      {"   ", 0, 5, 99, 99, "The job name is required."},
      {"Job", 1, 2, 99, 99, "You cannot set the number of assignments"},
      {"Job", 2, 2, 99, 99, "The selected project no longer exists."},
      {"Job", 2, 2, 0, 99, "The selected job manager no longer exists."},
      {"Job", 2, 2, 0, manager, ""},
  };
  for (const Case& c : cases) {
    auto job = NewJob(c.title, c.wanted);
    // Set on the record alone, with no assignment rows behind it: the check compares the record's
    // own two numbers.
    job->Put("ActiveAssignments", Variant(c.active));
    job->Put("FKProjectId", Variant(c.project));
    job->Put("FKManagerId", Variant(c.manager));
    userErrors.clear();
    EXPECT_EQ(jobs->ValidateJob(Variant(job.get())), std::string(c.starts).empty()) << c.starts;
    // Cut to the length of the expected text, so only the beginning of the first message is
    // compared.
    EXPECT_EQ(userErrors.empty() ? std::string() : userErrors[0].substr(0, std::string(c.starts).size()), c.starts);
  }
}

// Nothing as the job is told as a missing job; anything else that is no job is a failure of the
// member, told as one; neither writes anything.
TEST_F(JobsTest, SavingOrValidatingWithoutAJob) {
  struct Case {
    const char* what;
    // The last case is a genuine object of the wrong class. It has to end in the same type
    // mismatch as a plain number, so being an object is not enough.
    Variant job;
    std::string update, validate;
  } cases[] = {
      {"nothing", Variant::Nothing(), "The Update method requires a valid job object",
       "The Validate method requires a valid job object"},
      {"a number", Variant(3), "JobManage:UpdateJob:Type mismatch", "JobManage:ValidateJob:Type mismatch"},
      {"another record", jobs->GetNewJobCriteria(), "JobManage:UpdateJob:Type mismatch",
       "JobManage:ValidateJob:Type mismatch"},
  };
  for (const Case& c : cases) {
    unexpected.clear();
    EXPECT_FALSE(jobs->UpdateJob(c.job, Variant(true))) << c.what;
    EXPECT_FALSE(jobs->ValidateJob(c.job)) << c.what;
    // Exactly one message from each call, in the order of the calls.
    EXPECT_EQ(unexpected, (std::vector<std::string>{c.update, c.validate})) << c.what;
  }
  EXPECT_EQ(Count("volunteer_jobs"), "0");
}

TEST_F(JobsTest, ANewJobWithItsSubListsIsSavedOnceAndReadBack) {
  const std::int32_t trades = Category("Trades"), secret = Category("Secret", false);
  const std::int32_t saw = Skill(trades, "Saw"), code = Skill(secret, "Codes");
  auto job = NewJob("Build a shed", 2);
  // Deliberately later than both schedules, so that reading kToday + 7 back after the save proves
  // the first schedule's date replaced it.
  job->Put("StartDate", Variant(com::Date{kToday + 40}));
  auto* schedules = dynamic_cast<cSchedules*>(job->Schedules().RawDispatch());
  // The schedules join the list held by the job itself. Nothing is written for them until the job
  // is saved.
  for (double start : {kToday + 7, kToday + 14}) {
    const Variant s = job->GetNewSchedule();
    com::Put(s, "StartDate", Variant(com::Date{start}));
    Variant key(0);
    schedules->Add(s, key);
  }
  const Variant tree = job->Skills(Variant(false));
  // Walks from the category to its skills to the one skill, by key at each step. These are the
  // tree's own objects, so the two marks set below are seen by the job's save.
  const Variant sawSkill = com::Get(com::Get(com::Get(tree, "ItemByKey", trades), "Skills"), "ItemByKey", saw);
  com::Put(sawSkill, "Flag", true);
  com::Put(sawSkill, "Required", true);
  // The save can fail by report or by validation, so both logs are printed.
  ASSERT_TRUE(Save(*job)) << ::testing::PrintToString(unexpected) << ::testing::PrintToString(userErrors);
  EXPECT_FALSE(job->IsNew());
  // The key the insert was given has come back into the same object; without it the second save
  // could not find its row.
  const std::int32_t id = job->Int("Id");
  ASSERT_GT(id, 0);
  // Same object, second save: this one has to update the row.
  job->Put("Notes", Variant("second save"));
  ASSERT_TRUE(Save(*job));
  EXPECT_EQ(Count("volunteer_jobs"), "1") << "a job saved twice is one row";
  EXPECT_EQ(Rows("SELECT Title, Notes, EndDate FROM volunteer_jobs"),
            (std::vector<std::vector<std::string>>{{"Build a shed", "second save", "NULL"}}));
  EXPECT_EQ(Get(id)->When("StartDate").days, kToday + 7) << "a new job starts with its first schedule";
  // Still two after two saves: the second replaces the schedules and does not add them again.
  EXPECT_EQ(Count("volunteer_job_schedules", "FKJobId = " + std::to_string(id)), "2");
  EXPECT_EQ(Rows("SELECT FKSkillId, Required FROM volunteer_job_skills"),
            (std::vector<std::vector<std::string>>{{std::to_string(saw), "1"}}));
  // A hidden category's skill the job holds stays through a save of the visible tree.
  Sql("INSERT INTO volunteer_job_skills (FKJobId, FKSkillId, Required) VALUES (" + std::to_string(id) + ", " +
      std::to_string(code) + ", 0)");
  // A fresh load, because the first object still holds the tree it was saved with and knows
  // nothing of the row just inserted.
  const auto loaded = Get(id);
  const Variant visible = loaded->Skills(Variant(false));
  const Variant loadedSaw = com::Get(com::Get(com::Get(visible, "ItemByKey", trades), "Skills"), "ItemByKey", saw);
  EXPECT_TRUE(com::Get(loadedSaw, "Flag").ToBool());
  EXPECT_TRUE(com::Get(loadedSaw, "Required").ToBool());
  // Only the skill is changed and no field of the job itself, so this also shows that the
  // sub-lists are written for a job whose own row needs no update.
  com::Put(loadedSaw, "Required", false);
  ASSERT_TRUE(Save(*loaded));
  EXPECT_EQ(Rows("SELECT FKSkillId, Required FROM volunteer_job_skills ORDER BY FKSkillId"),
            (std::vector<std::vector<std::string>>{{std::to_string(saw), "0"}, {std::to_string(code), "0"}}));
}

TEST_F(JobsTest, ASavedJobsRowAndSubListsFollowTheRecordWithNoSwitchToLeaveThemOut) {
  const std::int32_t id = Job("Reopen me", 1);
  Sql("INSERT INTO volunteer_job_schedules (FKJobId, Hours) VALUES (" + std::to_string(id) + ", 3)");
  const auto job = Get(id);
  // Empties the list in memory. The stored schedule goes only when the job is saved.
  dynamic_cast<cSchedules*>(job->Schedules().RawDispatch())->RemoveAll();
  job->Put("NumberofAssignments", Variant(std::int16_t{2}));
  // Called by name through late binding, since a third argument on the typed method would not
  // compile. The count read next is still 1, so the refused call wrote nothing.
  EXPECT_THROW(com::Call(Variant(jobs.get()), "UpdateJob", Variant(job.get()), true, true), com::ComError)
      << "UpdateJob takes the job and whether to validate it, nothing more";
  EXPECT_EQ(Text("SELECT NumberOfAssignments FROM volunteer_jobs"), "1");
  ASSERT_TRUE(Save(*job));
  EXPECT_EQ(Text("SELECT NumberOfAssignments FROM volunteer_jobs"), "2");
  EXPECT_EQ(Count("volunteer_job_schedules"), "0");
}

// Saving leaves a changed job changed: each later save writes its row again over what another
// user wrote meanwhile; a job nobody changed gets no row statement.
TEST_F(JobsTest, ASaveLeavesTheJobChangedAndOnlyAChangedJobsRowIsWritten) {
  struct Case {
    const char* what;
    // The first picks between a job that never had a row and one loaded from it; the second is
    // also what IsDirty must answer after the save.
    bool fresh, changed;
    const char* titleAfter;  // after another user renamed the row to "Theirs"
  } cases[] = {
      {"new", true, true, "Mine"},
      {"loaded and changed", false, true, "Mine"},
      {"loaded, unchanged", false, false, "Theirs"},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty table, so that the count of 1 and the single title below
    // belong to its own job.
    Sql("DELETE FROM volunteer_jobs");
    com::ComPtr<cJob> job = c.fresh ? NewJob("Mine", 1) : Get(Job("Mine", 1));
    // The title put is the one already there. Putting a field marks the job changed even when the
    // value is the same.
    if (c.changed && !c.fresh) job->Put("Title", Variant("Mine"));
    ASSERT_TRUE(Save(*job)) << c.what;
    EXPECT_FALSE(job->IsNew()) << c.what;
    EXPECT_EQ(job->IsDirty(), c.changed) << c.what;
    // Renamed behind the object's back. The next save shows whether a row statement was sent:
    // "Mine" returns if it was, and "Theirs" stays if not.
    Sql("UPDATE volunteer_jobs SET Title = 'Theirs'");
    ASSERT_TRUE(Save(*job)) << c.what;
    EXPECT_EQ(Count("volunteer_jobs"), "1") << c.what;
    EXPECT_EQ(Text("SELECT Title FROM volunteer_jobs"), c.titleAfter) << c.what;
  }
}

TEST_F(JobsTest, DeletingAJobKeepsItsHoursWithoutAJob) {
  // The second job and its assignment are there to show that the deletion touches nothing but its
  // own job's rows.
  const std::int32_t id = Job("Goes", 2), other = Job("Stays", 1), donor = Profile("Worker");
  Sql("INSERT INTO volunteer_job_schedules (FKJobId) VALUES (" + std::to_string(id) + ")");
  Sql("INSERT INTO volunteer_job_skills (FKJobId, FKSkillId, Required) VALUES (" + std::to_string(id) + ", 1, 0)");
  Sql("INSERT INTO volunteer_volunteer_hours (FKDonorId, FKJobId, Hours) VALUES (" + std::to_string(donor) + ", " +
      std::to_string(id) + ", 4)");
  Assign(id, donor, false, 0);
  Assign(other, donor, false, 0);
  EXPECT_TRUE(jobs->DeleteJob(Variant(id)));
  EXPECT_EQ(Count("volunteer_jobs"), "1");
  // Count answers text, so the sum joins two strings: "00" means that both tables are empty.
  EXPECT_EQ(Count("volunteer_job_schedules") + Count("volunteer_job_skills"), "00");
  // The hour is saved without its job, by the user who deleted it.
  EXPECT_EQ(Rows("SELECT FKJobId, Hours, LastUpdateUser FROM volunteer_volunteer_hours"),
            (std::vector<std::vector<std::string>>{{"NULL", "4", "7"}}));
  // The hour was inserted without an update date, so finding one now shows that the deletion
  // stamped the row as an ordinary save would.
  EXPECT_EQ(Count("volunteer_volunteer_hours", "LastUpdateDate IS NULL"), "0");
  EXPECT_EQ(Count("volunteer_job_assignments"), "1");
  // Assign raised a count along with each row, so after the deletion the stored counts must still
  // agree with the rows that are left.
  ExpectCountersMatchRows();
  // The job no longer exists: the load answers Nothing, and the deletion fails on using it. Id 0,
  // tried next, is turned away as not valid.
  EXPECT_FALSE(jobs->DeleteJob(Variant(id)));
  EXPECT_EQ(unexpected.back(),
            "Job could not be deleted (jod=" + std::to_string(id) + ", err=Object variable or With block variable not set)");
  EXPECT_FALSE(jobs->DeleteJob(Variant(0)));
  EXPECT_EQ(unexpected.back(), "Could not delete job because job id is not valid (jobid=0)");
}

TEST_F(JobsTest, RequestValidityAndTheStateDialog) {
  const std::int32_t open = Job("Open", 2), filled = Job("Filled", 1);
  Assign(filled, 40, false, 0);
  struct Case {
    std::int32_t id, action;
    // The state the user last saw. Left out, it is not compared; given as 1 for the filled job,
    // whose state is 2, it means somebody changed the job in between.
    Variant state;
    bool valid;
    std::string message;
  } cases[] = {
      {open, JobActions::Create, com::Missing(), false,
       "The job already exists.\r\nThe request to Create the job is no longer valid.\r\nClick OK to continue."},
      {999, JobActions::Edit, com::Missing(), false,
       "The job no longer exists.\r\n\r\nThe request to Edit the job is no longer valid.\r\nClick OK to continue."},
      {filled, JobActions::Delete, Variant(1), false,
       "The job has been updated by another user.\r\nThe request to Delete the job is no longer valid.\r\nClick OK to continue."},
      {open, JobActions::AssignVolunteer, Variant(1), true, ""},
      {filled, JobActions::View, com::Missing(), true, ""},
  };
  for (const Case& c : cases) {
    boxes.clear();
    Variant job;
    EXPECT_EQ(jobs->IsValidAction(Variant(c.id), Variant(c.action), job, c.state, com::Missing()), c.valid) << c.action;
    // An expected empty text means that no box was shown at all.
    EXPECT_EQ(boxes.empty() ? std::string() : boxes[0], c.message);
  }
  Variant none = com::Missing();
  boxes.clear();
  EXPECT_TRUE(jobs->IsValidAction(Variant(open), Variant(5), none, com::Missing(), com::Missing()))
      << "an unknown action is told, and an existing job is still valid for it";
  EXPECT_EQ(unexpected.back(), "A valid job action must be provided.");
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(jobs->IsValidAction(Variant(999), Variant(5), none, com::Missing(), com::Missing()));
  // The unknown action has no name to put in the sentence, which leaves the two spaces after "to".
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "The job no longer exists.\r\n\r\nThe request to  the job is no longer valid.\r\nClick OK to continue."}));
  // PreAssignment: an open job needs no dialog; a filled one is reopened in it.
  EXPECT_TRUE(jobs->PreAssignment(Variant(open)));
  EXPECT_TRUE(dialogs.empty());
  // Plays the user who raises the wanted places from 1 to 2 while the dialog is up. PreAssignment
  // looks at the job again afterwards, finds it open and goes on after a single dialog.
  onDialog = [&] { Sql("UPDATE volunteer_jobs SET NumberOfAssignments = 2 WHERE Id = " + std::to_string(filled)); };
  EXPECT_TRUE(jobs->PreAssignment(Variant(filled)));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"handlejobstate JobId=" + std::to_string(filled)}));
  // Fills the job again, so that the next call needs the dialog once more.
  Sql("UPDATE volunteer_jobs SET NumberOfAssignments = 1 WHERE Id = " + std::to_string(filled));
  // A dialog the user goes on in without reopening the job is shown again, until the user stops.
  int shown = 0;
  // Goes on at the first and second showing and stops at the third, without ever reopening the
  // job.
  onDialog = [&] { dialogAllows = ++shown < 3; };
  EXPECT_FALSE(jobs->PreAssignment(Variant(filled)));
  EXPECT_EQ(shown, 3);
  // One dialog from the call before and three from this one; the log is not cleared in between.
  EXPECT_EQ(dialogs.size(), 4u);
  // The handler refers to local variables of this test, so it must not stay in the fixture once
  // they are gone.
  onDialog = nullptr;
  dialogAllows = true;
}

// The job's skills flagged in the whole tree (a hidden category's only when hidden ones are
// asked for); a save writes the flagged skills that still exist and nothing else, without a
// message; an empty schedule list leaves the job none.
TEST_F(JobsTest, TheSkillTreeFlagsTheJobsSkillsAndItsSaveWritesTheFlaggedOnes) {
  const std::int32_t id = Job("Skills", 1);
  const std::int32_t trades = Category("Trades"), hidden = Category("Hidden trades", false);
  const std::int32_t saw = Skill(trades, "Saw"), paint = Skill(trades, "Paint"), weld = Skill(hidden, "Weld");
  const auto n = [](std::int32_t v) { return std::to_string(v); };
  for (std::int32_t skill : {saw, weld})
    Sql("INSERT INTO volunteer_job_skills (FKJobId, FKSkillId, Required) VALUES (" + n(id) + ", " + n(skill) + ", " +
        True() + ")");
  // A category the tree does not list answers Empty, and that is passed on at once instead of
  // being asked for its skills.
  const auto skillOf = [](const Variant& tree, std::int32_t category, std::int32_t skill) {
    const Variant c = com::Get(tree, "ItemByKey", category);
    return c.IsEmpty() ? Variant() : com::Get(com::Get(c, "Skills"), "ItemByKey", skill);
  };
  const struct {
    bool includeHidden;
    std::int32_t category, skill;
    // Flagged may be true only where listed is, because a skill that is not in the tree has no
    // flag to read.
    bool listed, flagged;
  } cases[] = {{false, trades, saw, true, true},   {false, trades, paint, true, false},
               {false, hidden, weld, false, false}, {true, hidden, weld, true, true},
               {true, trades, paint, true, false}};
  for (const auto& c : cases) {
    const Variant s = skillOf(jobs->GetSkills(Variant(id), Variant(c.includeHidden)), c.category, c.skill);
    ASSERT_EQ(!s.IsEmpty(), c.listed) << c.skill << (c.includeHidden ? " with hidden" : "");
    if (c.listed) {
      EXPECT_EQ(com::Get(s, "Flag").ToBool(), c.flagged) << c.skill;
    }
    if (c.flagged) {
      EXPECT_TRUE(com::Get(s, "Required").ToBool()) << c.skill;
    }
  }
  // Nothing flagged: the job keeps no skill.
  Variant tree = jobs->GetSkills(Variant(id), Variant(true));
  for (std::int32_t skill : {saw, weld}) com::Put(skillOf(tree, skill == saw ? trades : hidden, skill), "Flag", false);
  jobs->UpdateSkills(tree, Variant(id));
  EXPECT_EQ(Count("volunteer_job_skills"), "0");
  // Paint flagged, then deleted from the list before the save: not written, nothing told.
  tree = jobs->GetSkills(Variant(id), Variant(true));
  com::Put(skillOf(tree, trades, paint), "Flag", true);
  com::Put(skillOf(tree, trades, saw), "Flag", true);
  Sql("DELETE FROM volunteer_list_skills WHERE Id = " + n(paint));
  // The count before the save, so that silence is measured for this one call whatever was told
  // earlier.
  const std::size_t told = unexpected.size();
  jobs->UpdateSkills(tree, Variant(id));
  EXPECT_EQ(unexpected.size(), told);
  EXPECT_EQ(Rows("SELECT FKSkillId FROM volunteer_job_skills"), (std::vector<std::vector<std::string>>{{n(saw)}}));
  // An empty schedule list deletes the job's schedules and writes none.
  for (int k = 0; k < 2; ++k) Sql("INSERT INTO volunteer_job_schedules (FKJobId) VALUES (" + n(id) + ")");
  jobs->UpdateSchedules(Variant(com::MakeObject<cSchedules>().get()), Variant(id));
  EXPECT_EQ(Count("volunteer_job_schedules", "FKJobId = " + n(id)), "0");
}

// A loaded job asks for each of its lists once: a load that fails is reported once by its manager
// and the empty answer is held, so a second read asks and reports nothing, even with the database
// back; the state stays the view's, and a save of the job leaves the rows it could not read.
TEST_F(JobsTest, AListWhoseLoadFailedIsHeldAndNotAskedAgain) {
  const std::int32_t id = Job("Unread", 2);
  Assign(id, Profile("Una Read"), false, kToday + 5);
  Sql("INSERT INTO volunteer_job_schedules (FKJobId) VALUES (" + std::to_string(id) + ")");
  auto job = Get(id);
  ASSERT_TRUE(job);
  // Taken while the document still works, to be compared once the failed reads are over.
  const std::int32_t viewState = job->State();
  const struct {
    const char* list;
    std::function<Variant()> read;
  } subLists[] = {{"Assignments", [&] { return job->Assignments(); }},
               {"Schedules", [&] { return job->Schedules(); }},
               {"Hours", [&] { return job->Hours(); }},
               {"Skills", [&] { return job->Skills(Variant(false)); }}};
  // Stands in front of the real document, which it wraps, so that reads can be made to fail and
  // work again without touching the tables.
  auto faulty = com::MakeObject<testing_support::FaultyDocument>();
  faulty->inner = com::ComPtr<com::IDispatch>(doc.get());
  int reads = 0;
  bool failing = true;
  faulty->intercept = [&](const std::string& member, Variant&) {
    if (!com::EqualsNoCase(member, "GetDataSet")) return false;
    // Counted before the failure is raised, so a failed attempt counts as well. The handler never
    // supplies a result itself: it raises or answers false.
    ++reads;
    if (failing) com::Raise(1717, "FaultyDocument", "Injected failure of a read.");
    return false;
  };
  // The managers reach the document through the application, so replacing it there is enough for
  // the job's lists too.
  app->Set("Document", Variant(faulty.get()));
  for (const auto& l : subLists) {
    SCOPED_TRACE(l.list);
    unexpected.clear();
    reads = 0;
    failing = true;
    EXPECT_TRUE(l.read().IsEmpty());
    // One report where a dropped view gives two: the failure is raised in front of the real
    // document, so that document's own message is absent.
    EXPECT_EQ(unexpected.size(), 1u) << ::testing::PrintToString(unexpected);
    failing = false;
    EXPECT_TRUE(l.read().IsEmpty()) << "held as the manager answered";
    EXPECT_EQ(unexpected.size(), 1u) << ::testing::PrintToString(unexpected);
    // Reads work again by now, yet the count stands at 1: the second request was answered from
    // what the job holds.
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(job->Holds(l.list)) << "no collection of it held";
  }
  // The real document has to be back before the job is saved.
  app->Set("Document", Variant(doc.get()));
  EXPECT_EQ(job->State(), viewState);
  job->Put("Title", Variant("Read again"));
  ASSERT_TRUE(Save(*job)) << ::testing::PrintToString(unexpected);
  // A list that could not be read is not the same as an emptied one. An emptied list deletes the
  // job's rows on saving; this one must leave them alone.
  EXPECT_EQ(Count("volunteer_job_assignments", "FKJobId = " + std::to_string(id)), "1");
  EXPECT_EQ(Count("volunteer_job_schedules", "FKJobId = " + std::to_string(id)), "1");
}

TEST_F(JobsTest, TheSubListLoadersAndSavers) {
  const std::int32_t id = Job("Lists", 1);
  // A job without rows gets an empty collection and not Nothing, so callers can count it straight
  // away.
  EXPECT_EQ(dynamic_cast<cSchedules*>(jobs->GetSchedules(Variant(id)).RawDispatch())->Count(), 0);
  EXPECT_EQ(dynamic_cast<cAssignments*>(jobs->GetAssignments(Variant(id)).RawDispatch())->Count(), 0);
  jobs->UpdateSchedules(Variant(com::MakeObject<cSchedules>().get()), Variant(0));
  EXPECT_EQ(unexpected.back(), "Could not update schedules because job id is not valid (jobid=0)");
  jobs->UpdateSkills(Variant(com::MakeObject<cSkillCategories>().get()), Variant(0));
  EXPECT_EQ(unexpected.back(), "Could not update desired skills because job id is not valid (jobid=0)");
  // A job id that is no number fails the saver itself: told with the saver's own text, not
  // raised, and the job's rows stay.
  Sql("INSERT INTO volunteer_job_schedules (FKJobId) VALUES (" + std::to_string(id) + ")");
  const struct {
    // The start of the message. What follows "err=" is left open except for the closing bracket,
    // which is checked on its own.
    const char* told;
    std::function<void()> save;
  } wrongIds[] = {
      {"Job schedules could not be updated (jobid=x1, err=",
       [&] { jobs->UpdateSchedules(Variant(com::MakeObject<cSchedules>().get()), Variant("x1")); }},
      {"Job Skills could not be updated (jobid=x1, err=",
       [&] { jobs->UpdateSkills(Variant(com::MakeObject<cSkillCategories>().get()), Variant("x1")); }},
  };
  for (const auto& w : wrongIds) {
    const std::size_t told = unexpected.size();
    EXPECT_NO_THROW(w.save());
    ASSERT_EQ(unexpected.size(), told + 1) << w.told;
    EXPECT_EQ(unexpected.back().rfind(w.told, 0), 0u) << unexpected.back();
    EXPECT_EQ(unexpected.back().back(), ')') << unexpected.back();
  }
  // The list passed was empty and would have cleared the schedules under a valid id, so the row
  // left here shows that the failed save deleted nothing.
  EXPECT_EQ(Count("volunteer_job_schedules", "FKJobId = " + std::to_string(id)), "1");
  EXPECT_TRUE(jobs->UpdateSchedule(Variant()).IsEmpty());
  const auto fresh = NewJob("Fresh", 0);
  EXPECT_EQ(dynamic_cast<cAssignments*>(fresh->Assignments().RawDispatch())->Count(), 0);
  // This job has no row for the view to judge, so the state is worked out on the record itself.
  EXPECT_EQ(fresh->State(), stateClosedJob) << "no places and no assignments";
  // The job has no key yet, so its schedules start out pointing at 0 until a save gives it one.
  EXPECT_EQ(com::Get(fresh->GetNewSchedule(), "FKEntityId").ToInt32(), 0);
}

}  // namespace
}  // namespace volunteers
