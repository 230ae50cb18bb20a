// The verbs that ask for a volunteer or a job first, on a real database: the summary and hours
// reports (opened at once for a record given, after the find dialog otherwise, not at all when
// it is cancelled), finding a job, the job wizard's new job, the repeated hours recording (the
// find dialog back after each volunteer while "save and continue" stays chosen, a held lock
// ending it), the assignment's action dialog under its locks, and the donor
// list of a skill's volunteers.
#include <gtest/gtest.h>

#include <deque>

#include "bvsdk/Reports.h"
#include "module_fixture.h"

namespace volunteers::testing {
namespace {

class FindingVerbs : public AddinDb {
 protected:
  void SetUp() override {
    AddinDb::SetUp();
    app->Child("Modules")->Child("volunteer")->Set("Path", Variant("/addin/"));
    app->Child("Modules")->Child("Benivo")->Set("Reports", Variant(reports.get()));
    // The dialogs: each shown is recorded with its inputs; a find dialog answers the next id
    // of `found` (0: cancelled, -1: confirmed without a choice), an hours dialog the next "save
    // and continue" of `continues`.
    services->Child("Dialogs")->On("NewDialog", [this](std::span<Variant> a) {
      auto dialog = com::MakeObject<Fake>("Dialog");
      const std::string key = a[0].Deref().ToString();
      dialog->On("Create", [this, key, d = dialog.get()](std::span<Variant>) {
        std::string shown = key;
        for (const char* input : {"DonorId", "JobId", "Title", "Heading", "SaveContinue"})
          if (!d->Stored(input).IsEmpty()) shown += " " + std::string(input) + "=" + d->Stored(input).ToDisplayString();
        shown_.push_back(shown);
        if (key == "findvolunteer" || key == "findjob") {
          const std::int32_t next = found.empty() ? 0 : found.front();
          if (!found.empty()) found.pop_front();
          d->Set(key == "findjob" ? "JobId" : "DonorId", Variant(std::max(next, std::int32_t{0})));
          return Variant(next != 0);
        }
        if (key == "createvolunteerhours" || key == "createjobhours") {
          const bool more = !continues.empty() && continues.front();
          if (!continues.empty()) continues.pop_front();
          d->Set("SaveContinue", Variant(more));
        }
        dialogsMade[key] = d;
        return Variant(true);
      });
      held_.push_back(dialog);
      return Variant(dialog.get());
    });
  }
  Variant Of(const char* object) { return com::Get(Variant(workflow.get()), object); }

  com::ComPtr<bvsdk::Reports> reports = com::MakeObject<bvsdk::Reports>();
  std::deque<std::int32_t> found;
  std::deque<bool> continues;
  std::vector<std::string> shown_;
  std::map<std::string, Fake*> dialogsMade;
  std::vector<com::ComPtr<Fake>> held_;
};

TEST_F(FindingVerbs, TheReportsOpenForTheRecordGivenOrChosenAndNotWhenTheSearchIsCancelled) {
  const std::int32_t ava = Profile("Ava"), job = Job("Soup", 2);
  const std::string report = "quorvane://reports/report-show?report-name=";
  struct Case {
    const char *object, *verb;
    std::int32_t given, chosen;
    std::vector<std::string> dialogs, pages;
  };
  const std::string a = std::to_string(ava), j = std::to_string(job);
  const Case cases[] = {
      {"volunteer", "ShowSummaryReport", ava, 0, {}, {report + "volunteer-summary"}},
      {"volunteer", "ShowSummaryReport", 0, ava, {"findvolunteer Title=Show Volunteer Summary"}, {report + "volunteer-summary"}},
      {"volunteer", "ShowSummaryReport", 0, 0, {"findvolunteer Title=Show Volunteer Summary"}, {}},
      {"volunteer", "ShowHourReport", 0, ava, {"findvolunteer Title=Show Volunteer Hours Report"},
       {report + "volunteer-volunteer-hour-history"}},
      {"Job", "ShowSummaryReport", job, 0, {}, {report + "volunteer-job-summary"}},
      {"Job", "ShowHourReport", 0, job, {"findjob Title=Show Job Hours Report"}, {report + "volunteer-volunteer-hours-by-job"}},
      {"Job", "FindJob", 0, job, {"findjob Title=Find a Job"}, {"quorvane://volunteer/job-details?id=" + j}},
      {"Job", "FindJob", 0, 0, {"findjob Title=Find a Job"}, {}},
      // Confirmed without a choice, the verb goes on with 0: the report opens for none, and the
      // job's check refuses it.
      {"volunteer", "ShowHourReport", 0, -1, {"findvolunteer Title=Show Volunteer Hours Report"},
       {report + "volunteer-volunteer-hour-history"}},
      {"Job", "ShowSummaryReport", 0, -1, {"findjob Title=Show Job Summary"}, {report + "volunteer-job-summary"}},
      {"Job", "FindJob", 0, -1, {"findjob Title=Find a Job"}, {}},
  };
  for (const Case& c : cases) {
    shown_.clear();
    navigated.clear();
    found = {c.chosen};
    if (std::string(c.verb) == "FindJob") com::Call(Of(c.object), c.verb);
    else com::Call(Of(c.object), c.verb, Variant(c.given));
    EXPECT_EQ(shown_, c.dialogs) << c.object << "." << c.verb << " " << c.given;
    ASSERT_EQ(navigated.size(), c.pages.size()) << c.object << "." << c.verb;
    if (c.pages.empty()) continue;
    // The report's address names the report, the add-in's definitions and the record.
    const std::string& url = navigated.front();
    EXPECT_EQ(url.rfind(c.pages.front(), 0), 0u) << url;
    if (url.rfind(report, 0) == 0) {
      EXPECT_NE(url.find("addin"), std::string::npos) << url;
      const std::string id = c.chosen < 0 ? "0" : std::string(c.object) == "Job" ? j : a;
      EXPECT_NE(url.find("=" + id), std::string::npos) << url;
      // The definitions folder as the add-in's report lists name it; a volunteer's report then
      // takes the volunteer as its source.
      EXPECT_NE(url.find("Cache\\Reports&"), std::string::npos) << url;
      if (std::string(c.object) == "volunteer") EXPECT_NE(url.find("Cache\\Reports&sourcevalue=" + id), std::string::npos) << url;
      if (std::string(c.object) == "volunteer" && std::string(c.verb) == "ShowHourReport")
        EXPECT_NE(url.find("&sourcevalue=" + id + "&sourcetype=donor&sourcepage=smartlist"), std::string::npos) << url;
    }
  }
  // Opened from the report centre with no argument at all, the summary asks first.
  shown_.clear();
  found = {ava};
  com::Call(Of("volunteer"), "ShowSummaryReport");
  EXPECT_EQ(shown_, std::vector<std::string>{"findvolunteer Title=Show Volunteer Summary"});
}

// One entry for a volunteer starts with the volunteer's name as the donors module has the donor
// and the job's title; a donor the donors module cannot read fails the verb before any dialog.
TEST_F(FindingVerbs, OneVolunteersEntryTakesTheNameFromTheDonorsModule) {
  const std::int32_t ava = Profile("Ava"), job = Job("Soup", 2);
  const auto donors = app->Child("Modules")->Child("donor")->Child("DonorManage");
  donors->On("GetDonor", [](std::span<Variant>) {
    auto d = com::MakeObject<Fake>("Donor");
    d->Set("Display", Variant("Ava Adams"));
    return Variant(static_cast<com::IDispatch*>(d.get()));
  });
  com::Call(Of("Hour"), "CreateVolunteerHour", ava, job);
  ASSERT_EQ(shown_, std::vector<std::string>{"editvolunteerhour"});
  const Variant entry = dialogsMade.at("editvolunteerhour")->Stored("HoursEntry");
  EXPECT_EQ(com::Get(entry, "Display").ToString(), "Ava Adams");
  EXPECT_EQ(com::Get(entry, "FKDonorId").ToInt32(), ava);
  EXPECT_EQ(com::Get(entry, "JobTitle").ToString(), "Soup");
  EXPECT_EQ(dialogsMade.at("editvolunteerhour")->Stored("Action").ToString(), "add");
  // A job given as 0 names no job: its title cannot be read, and no dialog opens.
  shown_.clear();
  EXPECT_THROW(com::Call(Of("Hour"), "CreateVolunteerHour", ava, Variant(0)), com::ComError);
  EXPECT_TRUE(shown_.empty());
  donors->On("GetDonor", [](std::span<Variant>) { return Variant::Nothing(); });
  EXPECT_THROW(com::Call(Of("Hour"), "CreateVolunteerHour", ava), com::ComError);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(FindingVerbs, TheJobWizardGetsANewJobWithItsOneSchedule) {
  com::Call(Of("Job"), "NewJob");
  ASSERT_EQ(shown_, std::vector<std::string>{"addjob Title=Add a Job Heading=Add a Job"});
  Fake* dialog = dialogsMade.at("addjob");
  const Variant job = dialog->Stored("Job"), schedule = dialog->Stored("Schedule");
  EXPECT_EQ(com::Get(job, "Id").ToInt32(), 0) << "a job not saved yet";
  EXPECT_EQ(com::Get(com::Get(job, "Schedules"), "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(schedule, "Id").ToInt32(), -1);
  EXPECT_EQ(dialog->Stored("Description").ToString(), "Add a job by providing some information.");
}

TEST_F(FindingVerbs, RepeatedRecordingAsksAgainUntilSaveAndContinueIsCleared) {
  const std::int32_t ava = Profile("Ava"), bo = Profile("Bo"), held = Profile("Held");
  HoldElsewhere("donor", held);
  const std::string a = std::to_string(ava), b = std::to_string(bo);
  // No volunteer given: Ava (continue), Bo (stop).
  found = {ava, bo};
  continues = {true, false};
  com::Call(Of("Hour"), "CreateVolunteerHours", Variant::Missing(), Variant(" quorvane://volunteer/volunteer-details?id= "));
  const std::string find = "findvolunteer Heading=Select a Volunteer With Hours to Record";
  EXPECT_EQ(shown_, (std::vector<std::string>{find, "createvolunteerhours DonorId=" + a + " SaveContinue=True", find,
                                              "createvolunteerhours DonorId=" + b + " SaveContinue=True"}));
  EXPECT_EQ(navigated, std::vector<std::string>{"quorvane://volunteer/volunteer-details?id=" + b});
  // A volunteer another user holds is told by the document, whose stopping report ends the
  // recording.
  shown_.clear();
  navigated.clear();
  found = {held, bo};
  UserReportsStop(true);
  EXPECT_THROW(com::Call(Of("Hour"), "CreateVolunteerHours"), com::ComError);
  UserReportsStop(false);
  EXPECT_EQ(shown_, std::vector<std::string>{find});
  EXPECT_TRUE(navigated.empty());
  ASSERT_EQ(userErrors.size(), 1u);
  EXPECT_EQ(userErrors[0].rfind("This record is currently locked by user", 0), 0u) << userErrors[0];
  // A search confirmed without a choice is refused by the check and offered again.
  shown_.clear();
  navigated.clear();
  found = {-1, bo};
  continues = {false};
  com::Call(Of("Hour"), "CreateVolunteerHours");
  EXPECT_EQ(shown_, (std::vector<std::string>{find, find, "createvolunteerhours DonorId=" + b + " SaveContinue=True"}));
  // A volunteer given: the hours dialog once, "save and continue" off; a cancelled search ends at once.
  shown_.clear();
  com::Call(Of("Hour"), "CreateVolunteerHours", Variant(ava));
  EXPECT_EQ(shown_, std::vector<std::string>{"createvolunteerhours DonorId=" + a + " SaveContinue=False"});
  shown_.clear();
  found = {0};
  const std::int32_t job = Job("Soup", 2);
  com::Call(Of("Hour"), "CreateJobHours");
  EXPECT_EQ(shown_, std::vector<std::string>{"findjob Heading=Select a Job to Record Hours"});
  shown_.clear();
  continues = {false};
  com::Call(Of("Hour"), "CreateJobHours", Variant(job));
  EXPECT_EQ(shown_, std::vector<std::string>{"createjobhours JobId=" + std::to_string(job) + " SaveContinue=False"});
  // A volunteer given as 0 is no volunteer: the check refuses it and no search is offered.
  shown_.clear();
  found = {ava};
  com::Call(Of("Hour"), "CreateVolunteerHours", Variant(0));
  EXPECT_TRUE(shown_.empty()) << shown_.front();
}

// Deleting an entry asks first and does nothing on No; editing opens the volunteer's or the
// job's dialog on the entry as stored, under that record's lock; an entry that is gone is
// refused with the check's message and opens nothing.
TEST_F(FindingVerbs, AnEntryIsDeletedOnlyOnYesAndEditedAsStoredUnderItsOwnersLock) {
  const std::int32_t ava = Profile("Ava"), job = Job("Soup", 2);
  Sql("INSERT INTO volunteer_volunteer_hours (FKDonorId, FKJobId, StartDate, Hours) VALUES (" + std::to_string(ava) +
      ", " + std::to_string(job) + ", " + Date(39508) + ", 2.5)");
  const std::int32_t id = std::stoi(Text("SELECT MAX(Id) FROM volunteer_volunteer_hours"));
  const Variant entry = com::Call(Variant(hours.get()), "GetHour", id);
  const Variant mine = com::Call(Variant(hours.get()), "GetHour", id);
  com::Put(mine, "Hours", Variant(9.0));  // the caller's copy: the dialog gets the stored entry
  com::Call(Of("Hour"), "DeleteHour", entry);
  EXPECT_EQ(prompts, std::vector<std::string>{"Delete Hours: This will delete the 2.5 volunteer hours recorded for 3/1/2008."
                                              "\r\n\r\nAre you sure you want to delete the hours?"});
  EXPECT_EQ(Count("volunteer_volunteer_hours"), "1");

  struct Case {
    bool fromJob;
    const char* dialog;
  };
  for (const Case c : {Case{false, "editvolunteerhour"}, Case{true, "editjobhour"}}) {
    shown_.clear();
    com::Call(Of("Hour"), "EditHour", mine, Variant(c.fromJob));
    ASSERT_EQ(shown_, std::vector<std::string>{c.dialog}) << c.fromJob;
    Fake* d = dialogsMade.at(c.dialog);
    EXPECT_EQ(d->Stored("Action").ToString(), "edit");
    EXPECT_EQ(com::Get(d->Stored("HoursEntry"), "Hours").ToDouble(), 2.5) << c.fromJob;
  }
  // The job-side edit takes the job's lock, the volunteer-side one the volunteer's: a held job
  // whose report stops ends only the job-side edit.
  HoldElsewhere("job", job);
  shown_.clear();
  UserReportsStop(true);
  EXPECT_THROW(com::Call(Of("Hour"), "EditHour", mine, Variant(true)), com::ComError);
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  com::Call(Of("Hour"), "EditHour", mine, Variant(false));
  UserReportsStop(false);
  EXPECT_EQ(shown_, std::vector<std::string>{"editvolunteerhour"});

  promptAnswer = 6;
  com::Call(Of("Hour"), "DeleteHour", entry);
  EXPECT_EQ(Count("volunteer_volunteer_hours"), "0");
  shown_.clear();
  boxes.clear();
  com::Call(Of("Hour"), "EditHour", mine);
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Edit the recorded hours"), std::string::npos) << boxes[0];
}

TEST_F(FindingVerbs, TheAssignmentsActionDialogOpensUnderItsLocksForAnAssignmentThatExists) {
  const std::int32_t ava = Profile("Ava"), job = Job("Soup", 2);
  Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, StartDate, Completed, Notes) VALUES (" + std::to_string(job) +
      ", " + std::to_string(ava) + ", " + Date(45000) + ", 0, '')");
  const std::int32_t id = std::stoi(Text("SELECT MAX(Id) FROM volunteer_job_assignments"));
  com::Call(Of("Assignment"), "AssignmentAction", Variant(4242));
  EXPECT_TRUE(shown_.empty()) << "an assignment that is gone";
  HoldElsewhere("job", job);
  UserReportsStop(true);
  EXPECT_THROW(com::Call(Of("Assignment"), "AssignmentAction", Variant(id)), com::ComError);
  UserReportsStop(false);
  EXPECT_TRUE(shown_.empty()) << "its job held by another user, the report stopping";
  Sql("DELETE FROM INTERNAL_locks");
  com::Call(Of("Assignment"), "AssignmentAction", Variant(id));
  ASSERT_EQ(shown_, std::vector<std::string>{"assignmentaction"});
  EXPECT_EQ(com::Get(dialogsMade.at("assignmentaction")->Stored("Assignment"), "Id").ToInt32(), id);
}

// Completing and deleting take an active assignment only; editing takes a completed one too. In
// the open action dialog each loads its page at once: no lock is taken and nothing is checked.
TEST_F(FindingVerbs, AnAssignmentsVerbsCheckItsStateExceptInTheActionDialog) {
  const std::int32_t ava = Profile("Ava"), job = Job("Soup", 2);
  Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, StartDate, Completed, Notes) VALUES (" + std::to_string(job) +
      ", " + std::to_string(ava) + ", " + Date(45000) + ", 1, '')");
  const std::int32_t id = std::stoi(Text("SELECT MAX(Id) FROM volunteer_job_assignments"));
  for (const char* verb : {"CompleteAssignment", "DeleteAssignment"}) {
    SCOPED_TRACE(verb);
    boxes.clear();
    com::Call(Of("Assignment"), verb, Variant(id));
    EXPECT_TRUE(shown_.empty()) << shown_.front();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The job assignment has been updated by another user."), std::string::npos) << boxes[0];
  }
  boxes.clear();
  com::Call(Of("Assignment"), "EditAssignment", Variant(id));
  ASSERT_EQ(shown_, std::vector<std::string>{"editassignment"});
  EXPECT_EQ(com::Get(dialogsMade.at("editassignment")->Stored("Assignment"), "Id").ToInt32(), id);
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  // Inside the action dialog, whose verb holds the locks: another user's lock stops nothing.
  HoldElsewhere("assignment", id);
  const struct {
    const char* verb;
    const char* key;
    const char* value;  // the input that names the assignment
  } loads[] = {{"CompleteAssignment", "completeassignment", "AssignmentId"},
               {"EditAssignment", "editassignment", "Assignment"},
               {"DeleteAssignment", "deleteassignment", "Assignment"}};
  std::vector<std::string> loaded;
  services->Child("Dialogs")->On("NewDialog", [&](std::span<Variant> a) {
    auto dialog = com::MakeObject<Fake>("Dialog");
    const std::string key = a[0].Deref().ToString();
    dialog->On("Create", [&, key](std::span<Variant>) {
      shown_.push_back(key);
      return Variant(true);
    });
    dialog->On("Load", [&, key, d = dialog.get()](std::span<Variant> args) {
      const Variant named = d->Stored(key == "completeassignment" ? "AssignmentId" : "Assignment");
      loaded.push_back(key + " " + args[0].Deref().ToDisplayString() + " " + d->Stored("InDialog").ToDisplayString() + " " +
                       (named.IsObject() ? com::Get(named, "Id").ToDisplayString() : named.ToDisplayString()));
      return Variant(true);
    });
    held_.push_back(dialog);
    return Variant(dialog.get());
  });
  shown_.clear();
  std::vector<std::string> expected;
  for (const auto& l : loads) {
    com::Call(Of("Assignment"), l.verb, Variant(id), Variant(true));
    expected.push_back(std::string(l.key) + " indialog True " + std::to_string(id));
  }
  EXPECT_EQ(loaded, expected);
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// An assignment verb takes InDialog as a Boolean and the id as a whole number: left out, Empty or
// a False text it opens its dialog under the locks; True or -1 load its page into the open action
// dialog; a Null flag or id is neither (94) and opens nothing.
TEST_F(FindingVerbs, AnAssignmentVerbTakesInDialogAsABooleanAndTheIdAsAWholeNumber) {
  const std::int32_t ava = Profile("Ava"), job = Job("Soup", 2);
  Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, StartDate, Completed, Notes) VALUES (" + std::to_string(job) +
      ", " + std::to_string(ava) + ", " + Date(45000) + ", 0, '')");
  const std::int32_t id = std::stoi(Text("SELECT MAX(Id) FROM volunteer_job_assignments"));
  std::vector<std::string> opened;
  services->Child("Dialogs")->On("NewDialog", [&](std::span<Variant> a) {
    auto dialog = com::MakeObject<Fake>("Dialog");
    const std::string key = a[0].Deref().ToString();
    for (const char* how : {"Create", "Load"})
      dialog->On(how, [&, key, how](std::span<Variant>) {
        opened.push_back(std::string(how) + " " + key);
        return Variant(true);
      });
    held_.push_back(dialog);
    return Variant(dialog.get());
  });
  const struct {
    Variant inDialog;
    const char* how;  // nullptr: refused with 94
  } cases[] = {{Variant::Missing(), "Create"}, {Variant(), "Create"},     {Variant("False"), "Create"},
               {Variant(true), "Load"},       {Variant(std::int32_t{-1}), "Load"}, {Variant::Null(), nullptr}};
  for (const char* verb : {"CompleteAssignment", "EditAssignment", "DeleteAssignment"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(verb) + " " + (c.inDialog.IsMissing() ? "(left out)" : c.inDialog.ToDisplayString()));
      opened.clear();
      if (c.how) {
        com::Call(Of("Assignment"), verb, Variant(id), c.inDialog);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].rfind(c.how, 0), 0u) << opened[0];
      } else {
        try {
          com::Call(Of("Assignment"), verb, Variant(id), c.inDialog);
          ADD_FAILURE() << "Null taken as a Boolean";
        } catch (const com::ComError& e) {
          EXPECT_EQ(e.number(), 94);
        }
        EXPECT_TRUE(opened.empty()) << opened.front();
      }
    }
  }
  // A Null id is no whole number either.
  for (const char* verb : {"AssignmentAction", "CompleteAssignment", "EditAssignment", "DeleteAssignment"}) {
    SCOPED_TRACE(verb);
    opened.clear();
    try {
      com::Call(Of("Assignment"), verb, Variant::Null());
      ADD_FAILURE() << "a Null id taken";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 94);
    }
    EXPECT_TRUE(opened.empty()) << opened.front();
  }
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(FindingVerbs, ASkillsVolunteersBecomeASavedDonorListOpenedInTheListPages) {
  auto catalogue = app->Child("Modules")->Child("Sievra")->Child("ListManager");
  auto list = com::MakeObject<Fake>("List");
  auto set = com::MakeObject<Fake>("Set");
  list->Child("FilterSets")->On("Add", [set](std::span<Variant>) { return Variant(set.get()); });
  list->Set("id", Variant(std::int32_t{77}));
  catalogue->On("CreateList", [list](std::span<Variant>) { return Variant(list.get()); });
  com::Call(Of("volunteer"), "CreateVolunteersBySkillList", Variant(std::int32_t{5}), Variant("Cooking & <Baking> "));
  EXPECT_EQ(set->Child("filters")->CallsOf("Add"),
            (std::vector<std::string>{"Add(volunteer-skills, 5, volunteer skill is Cooking & <Baking> )",
                                      "Add(details-entitytype, all, Donors/Affiliate Donors designation is *ALL*)"}));
  EXPECT_EQ(list->Stored("ContentType").ToString(), "donors");
  EXPECT_EQ(list->Stored("Name").ToString(), "Volunteers with skill: Cooking & <Baking> ") << "the name as it is given";
  EXPECT_FALSE(list->Stored("Published").ToBool());
  EXPECT_EQ(list->Stored("SelectXML").ToString().rfind("<select><field key=\"donor_queryid\" />", 0), 0u);
  EXPECT_EQ(list->CallsOf("Update").size(), 1u);
  auto context = catalogue->Child("Builder")->Child("Context");
  EXPECT_EQ(context->Stored("ReturnTask").ToString(), "quorvane://sievra/list-browse-list");
  EXPECT_EQ(context->Stored("ReturnTaskArgs").ToString(), "id=77");
  EXPECT_EQ(context->CallsOf("Done").size(), 1u);
}

TEST_F(FindingVerbs, TheBatchUpdateAddsAProfileForEachListedDonorWithoutOneInOneStatement) {
  const std::int32_t ann = InsertDonor("Ann"), bo = Profile("Bo");
  const std::int32_t gone = InsertDonor("Gone");
  Sql("UPDATE donor_donors SET deleted = " + True() + " WHERE id = " + std::to_string(gone));
  InsertDonor("Zed");  // not on the list
  auto list = com::MakeObject<Fake>("List");
  list->Set("ContentType", Variant("donors"));
  list->Child("ItemList")->Set("sqltext", Variant("SELECT id AS donorid FROM donor_donors WHERE display <> 'Zed'"));
  app->Child("Modules")->Child("Sievra")->Child("ListManager")->On("GetList", [list](std::span<Variant>) {
    return Variant(list.get());
  });
  auto donorType = com::MakeObject<Fake>("DonorType");
  donorType->Set("RecordIdField", Variant("donorid"));
  app->Child("Modules")->Child("Benivo")->Child("Sievra")->Child("Types")->On("Item", [donorType](std::span<Variant>) {
    return Variant(donorType.get());
  });
  const Variant pageVerbs(com::MakeObject<addin::PageVerbs>().get());
  EXPECT_EQ(com::Call(pageVerbs, "AddProfilesForList", Variant(std::int32_t{9})).ToInt32(), 1);
  EXPECT_EQ(Rows("SELECT FKDonorId, ScreenUserId FROM volunteer_volunteer_info ORDER BY FKDonorId"),
            (std::vector<std::vector<std::string>>{{std::to_string(ann), "0"}, {std::to_string(bo), "7"}}));
  EXPECT_EQ(com::Call(pageVerbs, "AddProfilesForList", Variant(std::int32_t{9})).ToInt32(), 0) << "a second run adds none";
  list->Set("ContentType", Variant("donations"));
  EXPECT_THROW(com::Call(pageVerbs, "AddProfilesForList", Variant(std::int32_t{9})), com::ComError);
}

}  // namespace
}  // namespace volunteers::testing
