// Every dialog controller from its table against the host double's dialog: the page each
// opens (the two that choose theirs from their values included), the values each hands it by
// the page's names, the values read back after a True return, a required input that is missing
// reported with the page left unopened, and a child page's completion moving a wizard on.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "addin/DialogControllers.h"
#include "com/late.h"
#include "host/Application.h"
#include "host/FakeDialog.h"
#include "kit/Common.h"
#include "procedures/accessors.h"
#include "testing/fake.h"
#include "testing/slot_order.h"
#include "volunteers/Assignment.h"
#include "volunteers/Collections.h"
#include "volunteers/Hour.h"
#include "volunteers/Job.h"
#include "volunteers/Schedule.h"
#include "volunteers/Services.h"

namespace volunteers::addin {
namespace {

using com::Variant;
using hostdouble::FakeDialog;
using testing_support::Fake;

class Controllers : public ::testing::Test {
 protected:
  void SetUp() override {
    events::kit::ResetForTesting();
    UseVolunteersAddin();
    app->shell->dialog = dialog;
    app->shell->pageHandlesStop = true;
    addin->On("ShowDialog", [this](std::span<Variant> a) {
      shown.push_back(a[0].Deref().ToString());
      dialog->Show(a[0].Deref().ToString());
      if (page) page();
      if (dialog->WaitForClose()) dialog->CloseByUser();
      return Variant(std::int32_t{0});
    });
    addin->On("Objects", [this](std::span<Variant>) { return Variant(services.get()); });
    services->Child("VolunteerManage")->On("GetVolunteerProfile", [this](std::span<Variant>) {
      auto profile = com::MakeObject<Fake>("cVolunteer");
      profile->Set("State", Variant(profileState));
      return Variant(profile.get());
    });
    // The hours dialogs start with a new entry and list of the hour manager's kinds.
    services->Child("HourManage")->On("GetNewHour", [](std::span<Variant>) { return Variant(com::MakeObject<cHour>().get()); });
    services->Child("HourManage")->On("GetNewHours", [](std::span<Variant>) { return Variant(com::MakeObject<cHours>().get()); });
    app->modules->Register("volunteer", com::ComPtr<com::IDispatch>(addin.get()));
    events::kit::OnInitialize(Variant(static_cast<com::IDispatch*>(app.get())), false);
  }
  void TearDown() override {
    dialog->handler.reset();
    events::kit::ResetForTesting();
    benivo::modQuorvane::SetApplication(nullptr);
  }

  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<FakeDialog> dialog = com::MakeObject<FakeDialog>();
  com::ComPtr<Fake> addin = com::MakeObject<Fake>("volunteer"), services = com::MakeObject<Fake>("Volunteers");
  std::vector<std::string> shown;
  std::function<void()> page;
  std::int32_t profileState = 4;
};

TEST_F(Controllers, EachOpensItsPageWithItsValuesAndReadsItsAnswersBack) {
  auto schedule = com::MakeObject<Fake>("cSchedule");
  auto job = com::MakeObject<cJob>();
  auto jobSchedule = com::MakeObject<cSchedule>();
  auto hour = com::MakeObject<cHour>();
  const Variant sched(schedule.get()), jobRecord(job.get()), jobTime(jobSchedule.get()), hourRecord(hour.get());
  struct Case {
    std::string key;
    std::map<std::string, Variant> set;              // the controller's values
    std::string page;                                // the page it opens
    std::map<std::string, Variant> clip;             // what the page reads, by its names
    std::map<std::string, Variant> answers, readBack;  // what the page leaves, and the values after
  };
  const Case cases[] = {
      {"screenprofile", {{"DonorId", Variant(7)}, {"Title", Variant("T")}}, "screenprofile",
       {{"donorid", Variant(7)}, {"title", Variant("T")}}, {}, {}},
      {"rescreenprofile", {{"DonorId", Variant(7)}}, "dialog-rescreen-profile", {{"donorid", Variant(7)}}, {}, {}},
      {"handlevolunteerstate", {{"DonorId", Variant(7)}}, "handlevolunteerstate", {{"donorid", Variant(7)}},
       {{"preassignment", Variant(true)}}, {{"PreAssignment", Variant(true)}}},
      {"handlevolunteerstate", {{"DonorId", Variant(7)}, {"Unscreened", Variant(true)}}, "screenprofileinline",
       {{"unscreened", Variant(true)}}, {}, {}},
      // Confirmed without the page's answer: PreAssignment stays Empty.
      {"handlevolunteerstate", {{"DonorId", Variant(7)}}, "handlevolunteerstate", {}, {}, {{"PreAssignment", Variant()}}},

      {"addjob", {{"Job", jobRecord}, {"Schedule", jobTime}, {"Heading", Variant("Add a Job")}}, "addjob",
       {{"job", jobRecord}, {"schedule", jobTime}, {"Wizard", Variant(true)}, {"heading", Variant("Add a Job")}}, {}, {}},
      {"deletejob", {{"JobId", Variant(3)}}, "deletejob", {{"jobid", Variant(3)}}, {}, {}},
      {"projects", {{"Name", Variant("Food")}, {"Visible", Variant(true)}}, "projects", {{"name", Variant("Food")}},
       {{"name", Variant("Meals")}, {"visible", Variant(false)}}, {{"Name", Variant("Meals")}, {"Visible", Variant(false)}}},
      // The searches take their choice from their child pages only: a True return reads nothing.
      {"findvolunteer", {{"NextPage", Variant("x")}}, "findvolunteer", {{"nextpage", Variant("x")}},
       {{"donorid", Variant("12")}}, {{"DonorId", Variant()}}},
      {"findjob", {}, "findjob", {}, {{"jobid", Variant("5")}}, {{"JobId", Variant()}}},
      {"findmatchupvolunteer", {{"NextPage", Variant("x")}}, "findmatchupvolunteer", {{"nextpage", Variant("x")}},
       {{"donorid", Variant("12")}}, {{"DonorId", Variant()}}},
      {"jobfindresults", {{"SearchCriteria", sched}}, "jobfindresults", {{"searchcriteria", sched}},
       {{"jobid", Variant("5")}}, {{"JobId", Variant(5)}}},
      {"createassignment", {{"DonorId", Variant(7)}, {"JobId", Variant(3)}}, "createassignment",
       {{"donorid", Variant(7)}, {"jobid", Variant(3)}}, {}, {}},
      {"createvolunteerhours", {{"DonorId", Variant(7)}, {"SaveContinue", Variant(true)}}, "createvolunteerhours",
       {{"savecontinue", Variant(true)}}, {{"savecontinue", Variant(false)}}, {{"SaveContinue", Variant(false)}}},
      {"editvolunteerhour", {{"HoursEntry", hourRecord}, {"Action", Variant("add")}}, "editvolunteerhour",
       {{"hoursentry", hourRecord}, {"action", Variant("add")}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    shown.clear();
    const Variant controller = NewVolunteerDialog(c.key);
    ASSERT_TRUE(controller.IsObject());
    for (const auto& [name, value] : c.set) com::Put(controller, name, value);
    page = [&] {
      for (const auto& [name, value] : c.clip) {
        const Variant got = dialog->Clip(name);
        if (value.IsObject()) EXPECT_EQ(got.RawDispatch(), value.RawDispatch()) << name;
        else EXPECT_EQ(got.ToDisplayString(), value.ToDisplayString()) << name;
      }
      for (const auto& [name, value] : c.answers) dialog->clipboard->values[name] = value;
      dialog->SetReturnValue(Variant(true));
    };
    EXPECT_TRUE(com::Call(controller, "Create").ToBool());
    EXPECT_EQ(shown, std::vector<std::string>{c.page});
    for (const auto& [name, value] : c.readBack)
      EXPECT_EQ(com::Get(controller, name).ToDisplayString(), value.ToDisplayString()) << name;
  }
  // An unscreened volunteer's assignment opens the inline screening page.
  profileState = 2;
  shown.clear();
  const Variant create = NewVolunteerDialog("createassignment");
  com::Put(create, "DonorId", Variant(7));
  com::Put(create, "JobId", Variant(3));
  page = [&] { dialog->SetReturnValue(Variant(false)); };
  com::Call(create, "Create");
  EXPECT_EQ(shown, std::vector<std::string>{"screenprofileinline"});
  EXPECT_TRUE(app->shell->errors.empty());
}

// The list entry dialogs hand the page the texts, the entry and then the action (and the kind of
// list); the record dialogs take only their own kind of record.
TEST_F(Controllers, TheEntryDialogsHandTheirValuesInOrderAndRecordsAreTakenByKind) {
  dialog->clipboard->logStores = true;
  const struct {
    const char* key;
    std::vector<std::string> stores;
  } orders[] = {
      {"projects", {"title=Empty", "heading=Empty", "name=Food", "description=", "visible=False", "action=edit"}},
      {"skillscategories",
       {"title=Empty", "heading=Empty", "name=Food", "description=", "visible=False", "action=edit", "dialogtype=Empty"}},
  };
  for (const auto& c : orders) {
    SCOPED_TRACE(c.key);
    dialog->clipboard->log.clear();
    const Variant controller = NewVolunteerDialog(c.key);
    com::Put(controller, "Name", "Food");
    com::Put(controller, "Action", "edit");
    page = [&] { dialog->SetReturnValue(Variant(false)); };
    com::Call(controller, "Create");
    EXPECT_EQ(dialog->clipboard->LogText(), c.stores);
  }
  auto job = com::MakeObject<cJob>();
  auto schedule = com::MakeObject<cSchedule>();
  const struct {
    const char* key;
    const char* property;
    Variant wrong;
  } kinds[] = {{"addjob", "Job", Variant(schedule.get())},
               {"addjob", "Schedule", Variant(job.get())},
               {"editjobschedule", "Schedule", Variant(job.get())},
               {"editprofileschedule", "Schedule", Variant(job.get())}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(std::string(k.key) + "." + k.property);
    const Variant controller = NewVolunteerDialog(k.key);
    EXPECT_TRUE(com::Get(controller, k.property).IsNothing());
    EXPECT_THROW(com::PutRef(controller, k.property, k.wrong), com::ComError);
  }
}

// A dialog the user leaves without confirming reads nothing back: the entry's values stay as the
// caller set them, and the job-state dialog answers False with PreAssignment still Empty.
TEST_F(Controllers, ADialogLeftWithoutConfirmingKeepsTheCallersValues) {
  const struct {
    const char* key;
    std::map<std::string, Variant> set, answers, kept;
  } cases[] = {
      {"projects", {{"Name", Variant("Food")}, {"Description", Variant("Meals")}, {"Visible", Variant(true)}},
       {{"name", Variant("Drinks")}, {"description", Variant("Tea")}, {"visible", Variant(false)}},
       {{"Name", Variant("Food")}, {"Description", Variant("Meals")}, {"Visible", Variant(true)}}},
      {"skillscategories", {{"Name", Variant("Cook")}, {"Visible", Variant(true)}, {"DialogType", Variant("skill")}},
       {{"name", Variant("Driver")}, {"visible", Variant(false)}},
       {{"Name", Variant("Cook")}, {"Description", Variant("")}, {"Visible", Variant(true)}}},
      {"handlejobstate", {{"JobId", Variant(3)}}, {{"preassignment", Variant(true)}}, {{"PreAssignment", Variant()}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Variant controller = NewVolunteerDialog(c.key);
    for (const auto& [name, value] : c.set) com::Put(controller, name, value);
    page = [&] {
      for (const auto& [name, value] : c.answers) dialog->clipboard->values[name] = value;
      dialog->SetReturnValue(Variant(false));
    };
    EXPECT_FALSE(com::Call(controller, "Create").ToBool());
    for (const auto& [name, value] : c.kept) {
      const Variant got = com::Get(controller, name);
      EXPECT_EQ(got.IsEmpty(), value.IsEmpty()) << name;
      EXPECT_EQ(got.ToDisplayString(), value.ToDisplayString()) << name;
    }
  }
}

// A confirmed dialog reads its answers as the page left them in the dialog's values: an answer the
// page did not write reads as what was handed in under its name (the entry's own name, the
// hours entry object) or, with nothing handed in, as Empty (the state's PreAssignment, which its
// callers take as False); a text that is no Boolean fails the caller's Create.
TEST_F(Controllers, AConfirmedDialogReadsItsAnswersAsThePageLeftThem) {
  auto hour = com::MakeObject<cHour>();
  const struct {
    const char* key;
    std::map<std::string, Variant> set, answers;
    const char* property;  // read after the return
    Variant expected;      // Empty: the property holds Empty
    bool fails = false;
  } cases[] = {
      {"handlejobstate", {{"JobId", Variant(3)}}, {}, "PreAssignment", Variant()},
      {"handlevolunteerstate", {{"DonorId", Variant(7)}}, {}, "PreAssignment", Variant()},
      {"handlejobstate", {{"JobId", Variant(3)}}, {{"preassignment", Variant(true)}}, "PreAssignment", Variant(true)},
      {"projects", {{"Name", Variant("Food")}}, {{"visible", Variant(true)}}, "Name", Variant("Food")},
      {"skillscategories", {{"Name", Variant("Cook")}}, {{"name", Variant("Driver")}}, "Name", Variant("Driver")},
      {"projects", {{"Name", Variant("Food")}}, {{"visible", Variant("")}}, "Visible", Variant(), true},
      {"skillscategories", {}, {{"visible", Variant("often")}}, "Visible", Variant(), true},
      {"createvolunteerhours", {{"DonorId", Variant(7)}}, {{"savecontinue", Variant(true)}}, "SaveContinue", Variant(true)},
      {"createvolunteerhours", {{"DonorId", Variant(7)}}, {{"savecontinue", Variant("")}}, "SaveContinue", Variant(), true},
      {"editvolunteerhour", {{"HoursEntry", Variant(hour.get())}}, {}, "HoursEntry", Variant(hour.get())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "." + c.property);
    const Variant controller = NewVolunteerDialog(c.key);
    for (const auto& [name, value] : c.set) com::Put(controller, name, value);
    page = [&] {
      for (const auto& [name, value] : c.answers) dialog->clipboard->values[name] = value;
      dialog->SetReturnValue(Variant(true));
    };
    if (c.fails) {
      EXPECT_THROW(com::Call(controller, "Create"), com::ComError);
      continue;
    }
    EXPECT_TRUE(com::Call(controller, "Create").ToBool());
    const Variant got = com::Get(controller, c.property);
    if (c.expected.IsObject()) {
      EXPECT_EQ(got.RawDispatch(), c.expected.RawDispatch());
    } else if (c.expected.IsEmpty()) {
      EXPECT_TRUE(got.IsEmpty()) << got.ToDisplayString();
    } else {
      EXPECT_EQ(got.ToDisplayString(), c.expected.ToDisplayString());
    }
  }
}

// The id a search or results dialog chose is the dialog's to fill: a caller's write is refused
// (438) and leaves it empty, while the inputs beside it take a write.
TEST_F(Controllers, TheChosenIdCannotBeWrittenByACaller) {
  const struct {
    const char* key;
    const char* id;
  } cases[] = {{"findvolunteer", "DonorId"},       {"findmatchupvolunteer", "DonorId"}, {"volunteerfindresults", "DonorId"},
               {"jobfindresults", "JobId"},        {"findjob", "JobId"},                {"findmatchupjob", "JobId"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Variant controller = NewVolunteerDialog(c.key);
    try {
      com::Put(controller, c.id, 5);
      ADD_FAILURE() << "written";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 438);
    }
    EXPECT_TRUE(com::Get(controller, c.id).IsEmpty());
    if (std::string(c.key).ends_with("findresults"))  // the results' search: no object until set
      EXPECT_TRUE(com::Get(controller, "SearchCriteria").IsNothing());
    com::Put(controller, "NavigateUrl", "x");
    EXPECT_EQ(com::Get(controller, "NavigateUrl").ToString(), "x");
  }
}

// The list entry dialogs open at the template's default size, as the other dialogs of one entry,
// and so do the matchup and the job wizard, whose pages scroll what the window cannot hold.
TEST_F(Controllers, TheListEntryDialogsOpenAtTheDefaultSize) {
  std::vector<std::string> sizes;
  addin->On("ShowDialog", [&](std::span<Variant> a) {
    sizes.push_back(a[0].Deref().ToString() + " " + std::to_string(a[3].Deref().ToInt32()) + "x" +
                    std::to_string(a[4].Deref().ToInt32()));
    return Variant(std::int32_t{0});
  });
  auto job = com::MakeObject<cJob>();
  auto schedule = com::MakeObject<cSchedule>();
  for (const char* key : {"projects", "skillscategories", "deletejob", "matchup", "addjob"}) {
    const Variant controller = NewVolunteerDialog(key);
    if (std::string(key) == "addjob") {
      com::PutRef(controller, "Job", Variant(job.get()));
      com::PutRef(controller, "Schedule", Variant(schedule.get()));
    }
    com::Call(controller, "Create");
  }
  EXPECT_EQ(sizes, (std::vector<std::string>{"projects 468x550", "skillscategories 468x550", "deletejob 468x550",
                                             "matchup 468x550", "addjob 468x550"}));
}

// The dialogs' ids are whole numbers from 0 and the save-and-continue choice starts False, so a
// required id never stops a dialog from opening.
TEST_F(Controllers, TheIdsStartAtZeroAndTheChoiceAtFalse) {
  const struct {
    const char* key;
    const char* property;
    const char* start;
  } cases[] = {{"screenprofile", "DonorId", "0"},        {"rescreenprofile", "DonorId", "0"},
               {"deleteprofile", "DonorId", "0"},        {"handlevolunteerstate", "DonorId", "0"},
               {"assignjob", "DonorId", "0"},            {"deletejob", "JobId", "0"},
               {"handlejobstate", "JobId", "0"},         {"assignvolunteer", "JobId", "0"},
               {"createassignment", "DonorId", "0"},     {"createassignment", "JobId", "0"},
               {"createvolunteerhours", "DonorId", "0"}, {"createvolunteerhours", "SaveContinue", "False"},
               {"createjobhours", "JobId", "0"},         {"createjobhours", "SaveContinue", "False"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "." + c.property);
    const Variant controller = NewVolunteerDialog(c.key);
    EXPECT_EQ(com::Get(controller, c.property).ToDisplayString(), c.start);
    EXPECT_THROW(com::Put(controller, c.property, "not a number"), com::ComError);
  }
}

TEST_F(Controllers, AScheduleIsEditedAsACopyAndWrittenBackOnlyOnOk) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    auto schedule = com::MakeObject<cSchedule>();
    com::Put(Variant(schedule.get()), "Hours", Variant(2.0));
    const Variant controller = NewVolunteerDialog("editjobschedule");
    com::Put(controller, "Schedule", Variant(schedule.get()));
    page = [&] {
      const Variant copy = dialog->Clip("schedule");
      ASSERT_TRUE(copy.IsObject());
      EXPECT_NE(copy.RawDispatch(), static_cast<com::IDispatch*>(schedule.get())) << "the page edits a copy";
      EXPECT_EQ(com::Get(copy, "Hours").ToDouble(), 2.0);
      com::Put(copy, "Hours", Variant(5.0));
      com::Put(copy, "Monday", Variant(false));
      com::Put(copy, "Sunday", Variant(false));
      dialog->SetReturnValue(Variant(ok));
    };
    com::Call(controller, "Create");
    const Variant after(schedule.get());
    EXPECT_EQ(com::Get(after, "Hours").ToDouble(), ok ? 5.0 : 2.0);
    // The weekday flags travel with the other fields.
    EXPECT_EQ(com::Get(after, "Monday").ToBool(), !ok);
    EXPECT_EQ(com::Get(after, "Sunday").ToBool(), !ok);
    EXPECT_TRUE(com::Get(after, "Tuesday").ToBool());
  }
}

TEST_F(Controllers, TheHoursDialogsStartWithANewEntryOfTheirOwnHandedToThePage) {
  for (const char* key : {"createvolunteerhours", "createjobhours", "editvolunteerhour", "editjobhour"}) {
    SCOPED_TRACE(key);
    const bool recording = std::string(key).starts_with("create");
    const Variant controller = NewVolunteerDialog(key);
    const Variant entry = com::Get(controller, "HoursEntry");
    ASSERT_TRUE(entry.IsObject() && !entry.IsNothing());
    if (recording) {
      EXPECT_TRUE(com::Get(controller, "HoursEntries").IsObject());
      com::Put(controller, std::string(key) == "createjobhours" ? "JobId" : "DonorId", 7);
    }
    shown.clear();
    page = [&] {
      EXPECT_EQ(dialog->Clip("hoursentry").RawDispatch(), entry.RawDispatch()) << "the page works on the dialog's entry";
      if (recording) EXPECT_TRUE(dialog->Clip("hoursentries").IsObject());
      dialog->SetReturnValue(Variant(true));
    };
    com::Call(controller, "Create");
    EXPECT_EQ(shown.size(), 1u);
  }
  // The hours dialogs, a volunteer's and a job's, hold an hour record and an hours list only:
  // another object is refused and the dialog's own stays; Nothing is taken.
  auto schedule = com::MakeObject<cSchedule>();
  const struct {
    const char* key;
    const char* property;
    const char* wrongFrom;  // a property whose object is of the other kind
  } kinds[] = {{"editjobhour", "HoursEntry", nullptr},
               {"createjobhours", "HoursEntry", "HoursEntries"},
               {"createjobhours", "HoursEntries", "HoursEntry"},
               {"editvolunteerhour", "HoursEntry", nullptr},
               {"createvolunteerhours", "HoursEntry", "HoursEntries"},
               {"createvolunteerhours", "HoursEntries", "HoursEntry"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(std::string(k.key) + "." + k.property);
    const Variant controller = NewVolunteerDialog(k.key);
    const Variant own = com::Get(controller, k.property);
    const Variant wrong = k.wrongFrom ? com::Get(controller, k.wrongFrom) : Variant(schedule.get());
    EXPECT_THROW(com::PutRef(controller, k.property, wrong), com::ComError);
    EXPECT_EQ(com::Get(controller, k.property).RawDispatch(), own.RawDispatch());
    com::PutRef(controller, k.property, Variant::Nothing());
    EXPECT_TRUE(com::Get(controller, k.property).IsNothing());
  }
}

// The assignment dialogs hand their page the assignment record itself: an assignment is taken
// and reaches the page as it is; any other object is refused with a type mismatch of the
// controller and what was set stays; Nothing is taken.
TEST_F(Controllers, TheAssignmentDialogsTakeAnAssignmentRecordOnly) {
  auto assignment = com::MakeObject<cAssignment>();
  auto hour = com::MakeObject<cHour>();
  auto job = com::MakeObject<cJob>();
  const struct {
    const char* key;
    const char* className;
  } dialogs[] = {{"assignmentaction", "AssignmentActionDialog"},
                 {"editassignment", "EditAssignmentDialog"},
                 {"deleteassignment", "DeleteAssignmentDialog"}};
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.key);
    const Variant controller = NewVolunteerDialog(d.key);
    com::Put(controller, "Assignment", Variant(assignment.get()));
    for (const Variant& wrong : {Variant(hour.get()), Variant(job.get())}) {
      try {
        com::PutRef(controller, "Assignment", wrong);
        ADD_FAILURE() << "another object taken";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 13);
        EXPECT_EQ(e.source(), d.className);
      }
      EXPECT_EQ(com::Get(controller, "Assignment").RawDispatch(), static_cast<com::IDispatch*>(assignment.get()));
    }
    shown.clear();
    page = [&] {
      EXPECT_EQ(dialog->Clip("assignment").RawDispatch(), static_cast<com::IDispatch*>(assignment.get()));
      dialog->SetReturnValue(Variant(false));
    };
    com::Call(controller, "Create");
    EXPECT_EQ(shown, std::vector<std::string>{d.key});
    com::PutRef(controller, "Assignment", Variant::Nothing());
    EXPECT_TRUE(com::Get(controller, "Assignment").IsNothing());
  }
}

// Every dialog lists Create and Load after its public fields: the list entry dialogs before the
// entry's own properties, the searches before the chosen id.
TEST_F(Controllers, CreateAndLoadFollowTheDialogsPublicFields) {
  const std::pair<const char*, std::vector<const char*>> cases[] = {
      {"createvolunteerhours",
       {"Title", "Heading", "Description", "DonorId", "HoursEntries", "HoursEntry", "SaveContinue", "Create", "Load"}},
      {"editvolunteerhour", {"Title", "Heading", "Description", "Action", "HoursEntry", "Create", "Load"}},
      {"editjobhour", {"Title", "Heading", "Description", "Action", "HoursEntry", "Create", "Load"}},
      {"createjobhours", {"Title", "Heading", "Description", "JobId", "HoursEntries", "HoursEntry", "SaveContinue", "Create", "Load"}},
      {"findjob", {"Title", "Heading", "Description", "NavigateUrl", "NextPage", "Create", "Load", "JobId"}},
      {"jobfindresults",
       {"Title", "Heading", "Description", "NavigateUrl", "AssignmentProcess", "SearchCriteria", "Create", "Load", "JobId"}},
      {"findmatchupvolunteer", {"Title", "Heading", "Description", "NavigateUrl", "NextPage", "Create", "Load", "DonorId"}},
      {"assignvolunteer", {"Title", "Heading", "Description", "JobId", "Create", "Load"}},
      {"createassignment", {"Title", "Heading", "Description", "DonorId", "JobId", "Create", "Load"}},
      {"assignmentaction", {"Title", "Heading", "Description", "Assignment", "Create", "Load"}},
      {"completeassignment", {"Title", "Heading", "Description", "AssignmentId", "InDialog", "Create", "Load"}},
      {"editassignment", {"Title", "Heading", "Description", "Assignment", "InDialog", "Create", "Load"}},
      {"deleteassignment", {"Title", "Heading", "Description", "Assignment", "InDialog", "Create", "Load"}},
      {"addjob", {"Title", "Heading", "Description", "Job", "Schedule", "Create", "Load"}},
      {"deletejob", {"Title", "Heading", "Description", "JobId", "Create", "Load"}},
      {"editjobschedule", {"Title", "Heading", "Description", "Schedule", "Create", "Load"}},
      {"handlejobstate", {"Title", "Heading", "Description", "JobId", "PreAssignment", "Create", "Load"}},
      {"projects", {"Title", "Heading", "Action", "Create", "Load", "Name", "Description", "Visible"}},
      {"skillscategories", {"Title", "Heading", "Action", "DialogType", "Create", "Load", "Name", "Description", "Visible"}},
      {"screenprofile", {"Title", "Heading", "Description", "DonorId", "Create", "Load"}},
      {"rescreenprofile", {"Title", "Heading", "Description", "DonorId", "Create", "Load"}},
      {"deleteprofile", {"Title", "Heading", "Description", "DonorId", "Create", "Load"}},
      {"editprofileschedule", {"Title", "Heading", "Description", "Schedule", "Create", "Load"}},
      {"handlevolunteerstate", {"Title", "Heading", "Description", "DonorId", "PreAssignment", "Unscreened", "Create", "Load"}},
      {"findvolunteer", {"Title", "Heading", "Description", "NavigateUrl", "NextPage", "Create", "Load", "DonorId"}},
      {"volunteerfindresults",
       {"Title", "Heading", "Description", "NavigateUrl", "AssignmentProcess", "SearchCriteria", "Create", "Load", "DonorId"}},
      {"assignjob", {"Title", "Heading", "Description", "DonorId", "Create", "Load"}},
      {"matchup", {"Title", "Heading", "Description", "Create", "Load"}},
      {"findmatchupjob", {"Title", "Heading", "Description", "NavigateUrl", "NextPage", "Create", "Load", "JobId"}},
  };
  EXPECT_EQ(std::size(cases), VolunteerDialogDefinitions().size()) << "every dialog of the module";
  for (const auto& [key, order] : cases) {
    SCOPED_TRACE(key);
    const Variant controller = NewVolunteerDialog(key);
    testing_support::ExpectNumberedInOrder(controller.RawDispatch(), order);
  }
  const Variant create = NewVolunteerDialog("createvolunteerhours");
  com::Put(create, "DonorId", 12);
  com::Put(create, "SaveContinue", true);
  EXPECT_EQ(com::Get(create, "DonorId").ToInt32(), 12);
  EXPECT_TRUE(com::Get(create, "SaveContinue").ToBool());
}

TEST_F(Controllers, AMissingRequiredInputIsReportedAndThePageDoesNotOpen) {
  auto schedule = com::MakeObject<cSchedule>();
  for (const char* key : {"deleteassignment", "addjob", "volunteerfindresults"}) {
    SCOPED_TRACE(key);
    shown.clear();
    app->shell->errors.clear();
    const Variant controller = NewVolunteerDialog(key);
    // The job wizard is given its schedule: only its job is missing.
    if (std::string(key) == "addjob") com::PutRef(controller, "Schedule", Variant(schedule.get()));
    EXPECT_TRUE(com::Call(controller, "Create").IsEmpty());
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_NE(app->shell->errors[0].message.find("parameter must be specified before creating the dialog"), std::string::npos);
    EXPECT_EQ(app->shell->errors[0].message.find("WorkingCopy"), std::string::npos) << "told by the caller's name";
  }
  // The schedule dialogs fill their working copy from the schedule first: without one that
  // fails (object required) before any input is checked or the page opens.
  for (const char* key : {"editprofileschedule", "editjobschedule"}) {
    SCOPED_TRACE(key);
    shown.clear();
    app->shell->errors.clear();
    try {
      com::Call(NewVolunteerDialog(key), "Create");
      ADD_FAILURE() << "opened without a schedule";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 424);
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(app->shell->errors.empty());
  }
}

}  // namespace
}  // namespace volunteers::addin
