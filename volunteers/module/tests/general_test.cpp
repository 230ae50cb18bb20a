// The general handler on a real database: the removal of the volunteer data of deleted and
// missing donors (the query's rows, live donors kept), the interaction menus and commands, and
// sign-in on a database newer than the add-in and on one whose stored version is no plain number,
// and a failed install and a failing scriptlet each told once by a shell whose report stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "addin/GeneralHandler.h"
#include "module_fixture.h"

namespace volunteers::testing {
namespace {

using namespace volunteers::addin;

class General : public AddinDb {
 protected:
  void Assign(std::int32_t job, std::int32_t donor, bool completed) {
    Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, StartDate, Completed) VALUES (" + std::to_string(job) +
        ", " + std::to_string(donor) + ", " + Date(39500) + ", " + (completed ? True() : "0") + ")");
  }
  // Sign-in with the stored version `stored` against the definition's `schema` (the add-in's
  // own schema files, or those of the folder `addin`), after a job manager's donor went: answers
  // how many of that manager's rows are left.
  std::string SignInWithAGoneManager(const Variant& stored, const char* schema = "1",
                                     const std::string& addin = std::string(BV_VOLUNTEERS_DIR) + "/data/../") {
    const std::int32_t manager = InsertDonor("Gone");
    Sql("INSERT INTO volunteer_list_jobmanagers (FKDonorId, Visible, [Order]) VALUES (" + std::to_string(manager) +
        ", 0, 0)");
    Sql("DELETE FROM donor_donors WHERE id = " + std::to_string(manager));
    doc->SetSetting("volunteer-addin-init", stored);
    app->Child("Modules")->Child("volunteer")->Set("Path", Variant(addin));
    app->Child("Modules")->Child("volunteer")->Child("Configuration")->On("GetValue", [schema](std::span<Variant>) {
      return Variant(schema);
    });
    try {
      Fire("application-signin");
    } catch (const com::ComError& e) {
      toEngine.push_back(e.description());  // the add-in engine's to report
    }
    return Count("volunteer_list_jobmanagers", "FKDonorId = " + std::to_string(manager));
  }
  // The shell's unexpected-error report as the host makes it: it shows the message, then fails
  // the call with it.
  void UnexpectedReportsStop() {
    app->Child("Shell")->On("ErrorUnexpected", [this](std::span<Variant> a) -> Variant {
      unexpected.push_back(a[0].Deref().ToString());
      throw com::ComError(com::DISP_E_EXCEPTION, "Shell", a[0].Deref().ToString());
    });
  }
  std::vector<std::string> toEngine;  // the errors the sign-in's handler ended with
  void Manager(const char* table, std::int32_t donor) {
    Sql(std::string("INSERT INTO ") + table + " (FKDonorId, Visible, [Order]) VALUES (" + std::to_string(donor) + ", " +
        True() + ", 0)");
  }
};

TEST_F(General, DeletedAndMissingDonorsLoseTheirVolunteerDataAndLiveOnesKeepIt) {
  const std::int32_t job = Job("Soup", 5);
  const std::int32_t live = Profile("Live"), deletedBusy = Profile("Busy"), deletedIdle = Profile("Idle");
  const std::int32_t managerGone = InsertDonor("Manager"), gone = Profile("Gone");
  Assign(job, live, false);
  Assign(job, deletedBusy, false);
  Assign(job, deletedIdle, true);
  Assign(job, gone, false);
  Sql("INSERT INTO volunteer_volunteer_hours (FKDonorId, FKJobId, StartDate, Hours) VALUES (" + std::to_string(gone) + ", " +
      std::to_string(job) + ", " + Date(39501) + ", 2)");
  Sql("UPDATE volunteer_jobs SET ActiveAssignments = 3, FKManagerId = " + std::to_string(managerGone) +
      " WHERE Id = " + std::to_string(job));
  Manager("volunteer_list_volunteermanagers", managerGone);
  Manager("volunteer_list_jobmanagers", managerGone);
  Manager("volunteer_list_jobmanagers", live);
  Sql("UPDATE donor_donors SET deleted = " + True() + " WHERE id IN (" + std::to_string(deletedBusy) + ", " +
      std::to_string(deletedIdle) + ")");
  Sql("DELETE FROM donor_donors WHERE id IN (" + std::to_string(managerGone) + ", " + std::to_string(gone) + ")");
  // The query names the busy deleted volunteer (soft), the missing manager and the missing
  // volunteer (permanent), each once.
  const auto rows = Rows("SELECT DonorId, DeleteType FROM (" + DeletedDonorsQuery(SqlServer()) + ") q ORDER BY DonorId");
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{std::to_string(deletedBusy), "0"},
                                                         {std::to_string(managerGone), "1"},
                                                         {std::to_string(gone), "1"}}));
  GeneralHandler().UpdateDeletedDonors(false);
  EXPECT_EQ(Count("volunteer_list_volunteermanagers"), "0");
  EXPECT_EQ(Count("volunteer_list_jobmanagers"), "1") << "a live donor stays a manager";
  EXPECT_EQ(Text("SELECT FKManagerId FROM volunteer_jobs WHERE Id = " + std::to_string(job)), "0");
  EXPECT_EQ(Count("volunteer_job_assignments", "Completed = 0 AND FKDonorId = " + std::to_string(deletedBusy)), "0");
  EXPECT_EQ(Count("volunteer_job_assignments", "FKDonorId = " + std::to_string(deletedIdle)), "1") << "a completed one stays";
  EXPECT_EQ(Count("volunteer_job_assignments", "FKDonorId = " + std::to_string(live)), "1");
  // The missing volunteer's profile goes with everything of it; the deleted ones keep theirs.
  for (const char* table : {"volunteer_volunteer_info", "volunteer_job_assignments", "volunteer_volunteer_hours"})
    EXPECT_EQ(Count(table, "FKDonorId = " + std::to_string(gone)), "0") << table;
  EXPECT_EQ(Count("volunteer_volunteer_info", "FKDonorId IN (" + std::to_string(deletedBusy) + ", " +
                                                  std::to_string(deletedIdle) + ")"), "2");
  EXPECT_EQ(Text("SELECT NumberofAssignments FROM volunteer_jobs WHERE Id = " + std::to_string(job)), "5")
      << "the job keeps its places";
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  ExpectCountersMatchRows();
}

TEST_F(General, TheProgressWindowShowsWhenAskedForEvenWithNothingToCleanUp) {
  std::vector<std::string> shown;
  app->Child("Modules")->Child("volunteer")->On("ShowDialog", [&](std::span<Variant> a) {
    shown.push_back(a[0].Deref().ToString());
    return Variant();
  });
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    shown.clear();
    GeneralHandler().UpdateDeletedDonors(asked);
    EXPECT_EQ(shown.size(), asked ? 1u : 0u);
    if (!shown.empty()) EXPECT_NE(shown[0].find("progress"), std::string::npos) << shown[0];
  }
}

// From 1000 donors on, the window shows and moves on after every donor; 999 are done without it.
TEST_F(General, ManyDonorsShowTheProgressWindowMovingOnWithEachDonor) {
  std::vector<std::string> shown;
  app->Child("Modules")->Child("volunteer")->On("ShowDialog", [&](std::span<Variant> a) {
    shown.push_back(a[0].Deref().ToString());
    return Variant();
  });
  std::vector<std::pair<std::int32_t, std::int32_t>> steps;
  app->Child("Shell")->Child("Dialog")->Child("Document")->Child("Script")->On("SetProgress", [&](std::span<Variant> a) {
    steps.emplace_back(a[0].Deref().ToInt32(), a[1].Deref().ToInt32());
    return Variant();
  });
  for (const std::int32_t n : {999, 1000}) {
    SCOPED_TRACE(n);
    shown.clear();
    steps.clear();
    // Managers whose donors are gone: one row of the query each.
    for (std::int32_t i = 0; i < n; ++i) Manager("volunteer_list_volunteermanagers", 900000 + i);
    GeneralHandler().UpdateDeletedDonors(false);
    EXPECT_EQ(Count("volunteer_list_volunteermanagers"), "0");
    if (n < 1000) {
      EXPECT_TRUE(shown.empty());
      EXPECT_TRUE(steps.empty());
      continue;
    }
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_EQ(steps.size(), 1002u);
    EXPECT_EQ(steps.front(), std::make_pair(-1, 0));
    EXPECT_EQ(steps[1], std::make_pair(1, 1000));
    EXPECT_EQ(steps[1000], std::make_pair(1000, 1000));
    EXPECT_EQ(steps.back(), std::make_pair(100, 100));
  }
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

TEST_F(General, InteractionsOfJobsAndScreeningsOfferAndOpenTheirRecords) {
  const std::int32_t donor = Profile("Ava"), job = Job("Soup", 2);
  Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, StartDate, Completed) VALUES (" + std::to_string(job) +
      ", " + std::to_string(donor) + ", " + Date(39500) + ", 0)");
  const std::string assignment = Text("SELECT MAX(Id) FROM volunteer_job_assignments");
  struct Case {
    std::string group, reference;
    std::int32_t command;
    std::vector<std::string> menu, opened;
  };
  const std::string profilePage = "quorvane://volunteer/volunteer-details?id=" + std::to_string(donor);
  const std::string jobPage = "quorvane://volunteer/job-details?id=" + std::to_string(job);
  const Case cases[] = {
      {"jOb", assignment, 10002, {"8192 View Volunteer Profile 10001", "0 View Job 10002"}, {jobPage}},
      {"JOB", assignment, -1, {"8192 View Volunteer Profile 10001", "0 View Job 10002"}, {profilePage}},
      {"job", assignment, 5, {"8192 View Volunteer Profile 10001", "0 View Job 10002"}, {}},
      {"Screening", std::to_string(donor), 10001, {"8192 View Volunteer Profile 10001"}, {profilePage}},
      {"Screening", std::to_string(donor), 10002, {"8192 View Volunteer Profile 10001"}, {}},
      {"Event", assignment, 10001, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + " " + std::to_string(c.command));
    std::vector<std::string> menu;
    auto data = com::MakeObject<Fake>("InteractionData");
    data->Child("Interaction")->Set("group", Variant(c.group));
    data->Child("Interaction")->Set("Reference", Variant(c.reference));
    data->Set("Command", Variant(c.command));
    data->Child("ContextMenu")->On("AppendItem", [&](std::span<Variant> a) {
      menu.push_back(a[0].Deref().ToDisplayString() + " " + a[1].Deref().ToString() + " " + a[2].Deref().ToDisplayString());
      return Variant();
    });
    navigated.clear();
    Fire("interaction-menu", Variant(data.get()));
    Fire("interaction-command", Variant(data.get()));
    EXPECT_EQ(menu, c.menu);
    EXPECT_EQ(navigated, c.opened);
  }
}

// The stored version is read by the number it begins with: "1 (restored)" is the schema in
// place, so nothing is installed over it and the clean-up runs (the database carries no claim of
// the installer's, as one whose version was written by hand).
TEST_F(General, AStoredVersionIsReadByTheNumberItBeginsWith) {
  Sql("DELETE FROM INTERNAL_settings WHERE settingName = 'volunteer-addin-init@1'");
  EXPECT_EQ(SignInWithAGoneManager(Variant("1 (restored)")), "0");
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  EXPECT_EQ(Text("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'volunteer-addin-init'"),
            "1 (restored)");
}

TEST_F(General, ANewerDatabaseIsToldAndNothingIsCleanedUp) {
  EXPECT_EQ(SignInWithAGoneManager(Variant(4)), "1") << "the clean-up waits for a database it knows";
  EXPECT_EQ(userErrors, std::vector<std::string>{kNewerSchemaMessage});
  EXPECT_EQ(unexpected, std::vector<std::string>{kNewerSchemaMessage}) << "the failure path tells it again";
  EXPECT_EQ(Text("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'volunteer-addin-init'"), "4");
}

// With a host whose report fails the call, a failed install is told once, with the statement's
// own failure, and the handler ends with the report's stop for the engine: the tables are
// there, so the install of a database that claims none fails; the version stays and the
// clean-up waits.
TEST_F(General, AFailedInstallIsToldOnceAndNothingIsCleanedUp) {
  UnexpectedReportsStop();
  Sql("DELETE FROM INTERNAL_settings WHERE settingName = 'volunteer-addin-init@1'");
  EXPECT_EQ(SignInWithAGoneManager(Variant(0)), "1");
  ASSERT_EQ(unexpected.size(), 1u) << ::testing::PrintToString(unexpected);
  EXPECT_EQ(toEngine, unexpected);
  EXPECT_EQ(Text("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'volunteer-addin-init'"), "0");
}

// With the same host, a scriptlet that fails is told, the next one still runs, the new version
// is stored and the clean-up follows.
TEST_F(General, AFailingScriptletIsToldAndTheNextOneStillRuns) {
  UnexpectedReportsStop();
  const std::filesystem::path addin = dir / "addin";
  std::filesystem::create_directories(addin / "data");
  const std::string schema = R"xml(<schemas><schema version="2">
  <upgrade><tables/><views/><scripts><script name="broken"/><script name="seed"/></scripts></upgrade>
  <scripts>
    <scriptlet name="broken">throw new Error("no seed yet");</scriptlet>
    <scriptlet name="seed">App.Document.Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('volunteer-seeded', 'yes')");</scriptlet>
  </scripts>
</schema></schemas>)xml";
  for (const char* file : {"data-schema.xml", "data-schema-sql.xml"}) std::ofstream(addin / "data" / file) << schema;
  EXPECT_EQ(SignInWithAGoneManager(Variant(1), "2", addin.string() + "/"), "0");
  ASSERT_EQ(unexpected.size(), 1u) << ::testing::PrintToString(unexpected);
  EXPECT_NE(unexpected[0].find("no seed yet"), std::string::npos) << unexpected[0];
  EXPECT_TRUE(toEngine.empty()) << toEngine.front();
  EXPECT_EQ(Text("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'volunteer-seeded'"), "yes");
  EXPECT_EQ(Text("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'volunteer-addin-init'"), "2");
}

}  // namespace
}  // namespace volunteers::testing
