// The workflow verbs on a real database: each verb's page or dialog with its values, a lock
// another user holds told by the document, whose stopping report ends the verb, a record that is gone or in
// another state refused with the request check's message, and the prompt of a profile that
// exists already.
#include <gtest/gtest.h>

#include <functional>

#include "module_fixture.h"

namespace volunteers::testing {
namespace {

// The host's session values as far as a verb puts one: a set keeps the object, a let only its text.
class SessionValues : public com::Object {
 public:
  std::vector<std::string> puts;
  Variant kept;
  void LetValue(const std::string& name, const Variant& value) {
    puts.push_back("let " + name);
    kept = value.Deref().IsObject() ? Variant() : value.Deref();
  }
  void SetValue(const std::string& name, const Variant& value) {
    puts.push_back("set " + name);
    kept = value.Deref();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<SessionValues>("SessionValues")
                              .Put("Value", &SessionValues::LetValue, com::DISPID_VALUE)
                              .PutRef("Value", &SessionValues::SetValue, com::DISPID_VALUE)
                              .Done();
    return t;
  }
};

class Verbs : public AddinDb {
 protected:
  Variant Verbs_(const char* object) { return com::Get(Variant(workflow.get()), object); }
  void Run(const char* object, const char* verb, const Variant& id) { com::Call(Verbs_(object), verb, id); }
};

// The hours verbs and the assignment verbs answer in their interfaces' order.
TEST_F(Verbs, TheVerbsStandInTheirInterfacesOrder) {
  const struct {
    const char* object;
    std::vector<const char*> members;
  } objects[] = {
      {"Hour", {"DeleteHour", "CreateVolunteerHours", "CreateVolunteerHour", "CreateJobHours", "CreateJobHour",
                "ViewVolunteerHours", "ViewJobHours", "EditHour"}},
      {"Assignment", {"CreateAssignment", "AssignmentAction", "CompleteAssignment", "EditAssignment", "DeleteAssignment"}},
  };
  for (const auto& o : objects) {
    SCOPED_TRACE(o.object);
    const Variant verbs = Verbs_(o.object);
    com::DISPID previous = -1;
    for (const char* member : o.members) {
      com::DISPID id = -1;
      ASSERT_EQ(verbs.RawDispatch()->GetIDsOfNames(member, id), com::S_OK) << member;
      EXPECT_GT(id, previous) << member;
      previous = id;
    }
  }
}

TEST_F(Verbs, EachVerbOpensItsPageOrDialogForARecordInTheRightState) {
  const std::int32_t unscreened = Profile("Una", 0), available = Profile("Ava"), plain = InsertDonor("Plain");
  const std::int32_t job = Job("Soup", 2);
  const std::string id = std::to_string(available);
  Run("volunteer", "CreateProfile", Variant(plain));
  Run("volunteer", "EditProfile", Variant(available));
  Run("volunteer", "ViewProfile", Variant(available));
  Run("Job", "ViewJob", Variant(job));
  Run("Job", "EditJob", Variant(job));
  EXPECT_EQ(navigated, (std::vector<std::string>{
                           "quorvane://volunteer/volunteer-edit?id=" + std::to_string(plain) + "&action=new",
                           "quorvane://volunteer/volunteer-edit?id=" + id + "&action=edit",
                           "quorvane://volunteer/volunteer-details?id=" + id,
                           "quorvane://volunteer/job-details?id=" + std::to_string(job),
                           "quorvane://volunteer/job-edit?id=" + std::to_string(job) + "&action=edit"}));
  Run("volunteer", "ScreenProfile", Variant(unscreened));
  Run("volunteer", "AssignJob", Variant(available));
  Run("Job", "AssignVolunteer", Variant(job));
  com::Call(Verbs_("Hour"), "CreateVolunteerHour", Variant(available));
  com::Call(Verbs_("Hour"), "CreateJobHour", Variant(job));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"screenprofile DonorId=" + std::to_string(unscreened),
                                               "assignjob DonorId=" + id + " Title=Assign Volunteer",
                                               "AssignVolunteer JobId=" + std::to_string(job) + " Title=Assign to a Volunteer",
                                               "editvolunteerhour", "editjobhour"}));
  navigated.clear();
  com::Call(Verbs_("Hour"), "ViewJobHours", Variant(job));
  com::Call(Verbs_("Hour"), "ViewVolunteerHours", Variant(available));
  EXPECT_EQ(navigated, (std::vector<std::string>{"quorvane://volunteer/job-hours?id=" + std::to_string(job),
                                                 "quorvane://volunteer/volunteer-hours?id=" + id}));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Another user's lock is told by the document, and its report, when it stops, ends each verb
// before anything opens. When it returns, a verb that only opens a page goes on to it, while one
// that writes, deletes or opens a dialog that does ends there all the same with 1000 and the
// record's text: nothing opens, nothing is written.
TEST_F(Verbs, AHeldLockIsToldByTheDocumentWhoseReportDecides) {
  const std::int32_t unscreened = Profile("Una", 0), available = Profile("Ava");
  const std::int32_t job = Job("Soup", 2), idle = Job("Idle", 1, 1);
  Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, StartDate, Completed, Notes) VALUES (" + std::to_string(job) +
      ", " + std::to_string(available) + ", " + Date(45000) + ", 0, '')");
  const std::int32_t assignment = std::stoi(Text("SELECT MAX(Id) FROM volunteer_job_assignments"));
  Sql("INSERT INTO volunteer_volunteer_hours (FKDonorId, FKJobId, StartDate, Hours) VALUES (" + std::to_string(available) +
      ", " + std::to_string(job) + ", " + Date(39508) + ", 2.5)");
  const Variant entry =
      com::Call(Variant(hours.get()), "GetHour", std::stoi(Text("SELECT MAX(Id) FROM volunteer_volunteer_hours")));
  for (const auto& [key, id] : std::vector<std::pair<const char*, std::int32_t>>{
           {"donor", unscreened}, {"donor", available}, {"job", job}, {"job", idle}, {"assignment", assignment},
           {"hour", com::Get(entry, "Id").ToInt32()}})
    HoldElsewhere(key, id);
  const char* const volunteerText = "The volunteer is locked by another user.";
  const char* const jobText = "The job is locked by another user.";
  const struct {
    const char *object, *verb;
    Variant id;
    const char* endsWith;  // nullptr: the verb only opens a page
  } cases[] = {
      {"volunteer", "EditProfile", Variant(available), nullptr},
      {"Job", "EditJob", Variant(job), nullptr},
      {"volunteer", "ScreenProfile", Variant(unscreened), volunteerText},
      {"volunteer", "DeleteProfile", Variant(available), volunteerText},
      {"volunteer", "ActivateProfile", Variant(available), volunteerText},
      {"volunteer", "AssignJob", Variant(available), volunteerText},
      {"Job", "DeleteJob", Variant(job), jobText},
      {"Job", "ActivateJob", Variant(idle), jobText},
      {"Job", "ReOpenJob", Variant(job), jobText},
      {"Job", "AssignVolunteer", Variant(job), jobText},
      {"Assignment", "AssignmentAction", Variant(assignment), "The assignment is locked by another user."},
      {"Assignment", "DeleteAssignment", Variant(assignment), "The assignment is locked by another user."},
      {"Hour", "CreateVolunteerHour", Variant(available), volunteerText},
      {"Hour", "CreateJobHour", Variant(job), jobText},
      {"Hour", "DeleteHour", entry, "The hours entry is locked by another user."},
      {"Hour", "EditHour", entry, "The hours entry is locked by another user."},
  };
  const std::string held = "This record is currently locked by user";
  promptAnswer = 6;  // a delete's question, were it asked, answered yes
  for (const bool stops : {true, false}) {
    UserReportsStop(stops);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.verb) + (stops ? ": the report stops" : ": the report returns"));
      userErrors.clear(), dialogs.clear(), navigated.clear(), prompts.clear();
      try {
        Run(c.object, c.verb, c.id);
        EXPECT_TRUE(!stops && !c.endsWith) << "the verb went on";
      } catch (const com::ComError& e) {
        EXPECT_TRUE(stops || c.endsWith) << e.description();
        if (!stops) EXPECT_EQ(e.description(), c.endsWith);
      }
      ASSERT_EQ(userErrors.size(), 1u) << "the holder told once, before anything else";
      EXPECT_EQ(userErrors[0].rfind(held, 0), 0u) << userErrors[0];
      EXPECT_TRUE(dialogs.empty()) << dialogs.front();
      EXPECT_TRUE(prompts.empty()) << prompts.front();
      EXPECT_EQ(navigated.size(), !stops && !c.endsWith ? 1u : 0u);
    }
  }
  EXPECT_EQ(Count("volunteer_volunteer_info", "ScreenDate IS NOT NULL"), "0");
  EXPECT_EQ(Count("volunteer_volunteer_hours"), "1");
  EXPECT_EQ(Count("volunteer_job_assignments"), "1");
  EXPECT_EQ(Count("volunteer_jobs", "Status = 1"), "1") << "the idle job stays inactive";
  EXPECT_EQ(Count("volunteer_jobs", "NumberOfAssignments = 2 AND Title = 'Soup'"), "1") << "no position added";
}

TEST_F(Verbs, AVanishedOrChangedRecordIsRefusedWithTheChecksMessage) {
  const std::int32_t available = Profile("Ava"), plain = InsertDonor("Plain");
  Run("volunteer", "ViewProfile", Variant(plain));
  Run("volunteer", "ScreenProfile", Variant(available));  // screened already
  Run("Job", "ViewJob", Variant(4242));
  EXPECT_TRUE(navigated.empty() && dialogs.empty());
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[1].find("updated by another user"), std::string::npos) << boxes[1];
  // A profile that exists already is offered, and opened only on yes.
  Run("volunteer", "CreateProfile", Variant(available));
  EXPECT_EQ(prompts, std::vector<std::string>{"Volunteer Profile Already Exists: A Volunteer profile already exists for Ava. "
                                              "\r\n\r\nWould you like to view that profile?"});
  EXPECT_TRUE(navigated.empty());
  promptAnswer = 6;
  Run("volunteer", "CreateProfile", Variant(available));
  EXPECT_EQ(navigated, std::vector<std::string>{"quorvane://volunteer/volunteer-details?id=" + std::to_string(available)});
}

// Activation and rescreening by the profile's state: a donor without a profile is refused and
// nothing is saved; an inactive volunteer is activated; an unscreened one cannot be rescreened;
// an inactive one is first asked to be activated, and cancelling that ends the rescreen.
TEST_F(Verbs, ActivationAndRescreeningFollowTheProfilesState) {
  const std::int32_t inactive = Profile("Ina", 7, true, 1), resting = Profile("Rest", 7, true, 1);
  const std::int32_t unscreened = Profile("Una", 0), plain = InsertDonor("Plain");
  Run("volunteer", "ActivateProfile", Variant(plain));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("The volunteer profile no longer exists."), std::string::npos) << boxes[0];
  EXPECT_EQ(Count("volunteer_volunteer_info"), "3");
  Run("volunteer", "ActivateProfile", Variant(inactive));
  EXPECT_EQ(Count("volunteer_volunteer_info", "Status = 0 AND FKDonorId = " + std::to_string(inactive)), "1");
  EXPECT_TRUE(navigated.empty() && dialogs.empty());

  Run("volunteer", "ReScreenProfile", Variant(unscreened));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("updated by another user"), std::string::npos) << boxes[1];
  EXPECT_TRUE(dialogs.empty()) << dialogs.front();

  dialogCompletes = false;
  Run("volunteer", "ReScreenProfile", Variant(resting));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].rfind("handlevolunteerstate DonorId=" + std::to_string(resting), 0), 0u) << dialogs[0];
  dialogCompletes = true;
  Run("volunteer", "ReScreenProfile", Variant(inactive));
  EXPECT_EQ(dialogs.back(), "rescreenprofile DonorId=" + std::to_string(inactive));
}

// Creating an assignment checks the job first by default (or with order 1) and the volunteer
// first for any other order; a refusal in the first step opens nothing of the second and answers
// Empty. With both in order the creation dialog opens for the pair and its answer is returned.
TEST_F(Verbs, CreateAssignmentChecksTheJobOrTheVolunteerFirstByItsOrder) {
  const std::int32_t unscreened = Profile("Una", 0), available = Profile("Ava");
  const std::int32_t idle = Job("Idle", 2, 1), open = Job("Open", 2);
  const std::string jobFirst = "handlejobstate JobId=" + std::to_string(idle);
  const std::string volunteerFirst = "handlevolunteerstate DonorId=" + std::to_string(unscreened);
  const struct {
    Variant order;
    const std::string& first;
  } cases[] = {{Variant::Missing(), jobFirst},
               {Variant(std::int32_t{1}), jobFirst},
               {Variant(std::int32_t{2}), volunteerFirst},
               {Variant(std::int32_t{0}), volunteerFirst}};
  dialogAllows = false, dialogCompletes = false;  // the user gives up in the state dialog
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order.IsMissing() ? std::string("no order") : c.order.ToDisplayString());
    dialogs.clear();
    const Variant result =
        com::Call(Verbs_("Assignment"), "CreateAssignment", Variant(unscreened), Variant(idle), c.order);
    EXPECT_TRUE(result.IsEmpty()) << result.ToDisplayString();
    ASSERT_EQ(dialogs.size(), 1u) << ::testing::PrintToString(dialogs);
    EXPECT_EQ(dialogs[0].rfind(c.first, 0), 0u) << dialogs[0];
  }
  dialogs.clear();
  dialogCompletes = true;
  const Variant made = com::Call(Verbs_("Assignment"), "CreateAssignment", Variant(available), Variant(open));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"createassignment DonorId=" + std::to_string(available) +
                                               " JobId=" + std::to_string(open)}));
  EXPECT_TRUE(made.ToBool()) << "the dialog's answer";
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The job's own verbs: a new job's page with or without a job waiting in the session; the state
// changes saved under the lock; the state dialog before an assignment of a job that is not open;
// a job deleted meanwhile refused by each verb that checks it.
TEST_F(Verbs, JobVerbsTheirStatesAndAJobThatIsGone) {
  const auto session = com::MakeObject<SessionValues>();
  app->Set("Session", Variant(session.get()));
  Variant draft = jobs->GetNewJob();
  Run("Job", "CreateJob", Variant::Missing());
  Variant ref = Variant::ByRef(draft);
  com::Call(Verbs_("Job"), "CreateJob", ref);
  EXPECT_EQ(navigated, (std::vector<std::string>{"quorvane://volunteer/job-edit?action=new",
                                                 "quorvane://volunteer/job-edit?action=new&persist=job"}));
  EXPECT_EQ(session->puts, std::vector<std::string>{"set job"});
  EXPECT_EQ(session->kept.RawDispatch(), draft.RawDispatch()) << "the job object itself waits for the page";

  const std::int32_t closed = Job("Closed", 0), idle = Job("Idle", 2, 1), open = Job("Open", 2);
  Run("Job", "ReOpenJob", Variant(closed));
  Run("Job", "ActivateJob", Variant(idle));
  Run("Job", "ActivateJob", Variant(open));
  EXPECT_EQ(Rows("SELECT Status, NumberOfAssignments FROM volunteer_jobs ORDER BY Id"),
            (std::vector<std::vector<std::string>>{{"0", "1"}, {"0", "2"}, {"0", "2"}}));

  // Inactive and closed again: each asks about its state first and stops when the user gives up.
  Sql("UPDATE volunteer_jobs SET Status = 1 WHERE Id = " + std::to_string(idle));
  Sql("UPDATE volunteer_jobs SET NumberOfAssignments = 0 WHERE Id = " + std::to_string(closed));
  dialogAllows = false, dialogCompletes = false;
  for (const std::int32_t job : {idle, closed, open}) Run("Job", "AssignVolunteer", Variant(job));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"handlejobstate JobId=" + std::to_string(idle),
                                               "handlejobstate JobId=" + std::to_string(closed),
                                               "AssignVolunteer JobId=" + std::to_string(open) +
                                                   " Title=Assign to a Volunteer"}));

  dialogs.clear(), navigated.clear(), boxes.clear();
  Sql("DELETE FROM volunteer_jobs WHERE Id = " + std::to_string(open));
  for (const char* verb : {"EditJob", "ViewJob", "DeleteJob", "ActivateJob", "ReOpenJob", "AssignVolunteer"}) {
    boxes.clear();
    Run("Job", verb, Variant(open));
    ASSERT_FALSE(boxes.empty()) << verb;
    EXPECT_NE(boxes.back().find("The job no longer exists."), std::string::npos) << verb << ": " << boxes.back();
  }
  EXPECT_TRUE(dialogs.empty()) << dialogs.front();
  EXPECT_TRUE(navigated.empty()) << navigated.front();
}

// A volunteer's availability and a job's schedule change under the record's lock, as its
// other edits: a new schedule added and one changed through the owner's dialog, one removed;
// a cancelled dialog, a schedule removed meanwhile or a lock another user holds changes nothing.
TEST_F(Verbs, SchedulesChangeOnlyUnderTheRecordsLock) {
  const std::int32_t ava = Profile("Ava"), job = Job("Soup", 2);
  const struct {
    const char *object, *lockKey, *table, *column, *dialog;
    std::int32_t id;
  } owners[] = {{"Volunteer", "donor", "volunteer_volunteer_availability", "FKDonorId", "editprofileschedule", ava},
                {"Job", "job", "volunteer_job_schedules", "FKJobId", "editjobschedule", job}};
  const Variant pageVerbs(com::MakeObject<addin::PageVerbs>().get());
  for (const auto& o : owners) {
    SCOPED_TRACE(o.object);
    const std::string where = std::string(o.column) + " = " + std::to_string(o.id);
    auto stored = [&] { return Text("SELECT COUNT(*) FROM " + std::string(o.table) + " WHERE " + where) + " rows, " +
                               Text("SELECT SUM(Hours) FROM " + std::string(o.table) + " WHERE " + where) + " hours"; };
    auto latest = [&] { return std::stoi(Text("SELECT MAX(Id) FROM " + std::string(o.table) + " WHERE " + where)); };
    auto run = [&](const char* verb, std::int32_t schedule) {
      return com::Call(pageVerbs, verb + std::string(o.object) + "Schedule", Variant(o.id), Variant(schedule)).ToBool();
    };
    double give = 3;
    onDialog = [&] { com::Put(shownDialog->Stored("Schedule"), "Hours", give); };
    dialogs.clear();
    EXPECT_TRUE(run("Edit", 0));
    EXPECT_EQ(stored(), "1 rows, 3 hours");
    give = 5;
    EXPECT_TRUE(run("Edit", latest()));
    EXPECT_TRUE(run("Edit", 0));
    EXPECT_EQ(stored(), "2 rows, 10 hours");
    dialogCompletes = false;
    EXPECT_FALSE(run("Edit", latest()));
    EXPECT_FALSE(run("Edit", 0));
    dialogCompletes = true;
    EXPECT_FALSE(run("Edit", 999999));  // removed meanwhile: no dialog
    EXPECT_FALSE(run("Remove", 999999));
    EXPECT_EQ(stored(), "2 rows, 10 hours");
    EXPECT_TRUE(run("Remove", latest()));
    EXPECT_EQ(stored(), "1 rows, 5 hours");
    EXPECT_EQ(dialogs, std::vector<std::string>(5, o.dialog));
    HoldElsewhere(o.lockKey, o.id);
    EXPECT_FALSE(run("Edit", 0));
    EXPECT_FALSE(run("Edit", latest()));
    EXPECT_FALSE(run("Remove", latest()));
    EXPECT_EQ(stored(), "1 rows, 5 hours");
    EXPECT_EQ(dialogs.size(), 5u) << "no dialog opens under another user's lock";
  }
  onDialog = nullptr;
}

}  // namespace
}  // namespace volunteers::testing
