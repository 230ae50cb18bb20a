// The donor writes on a SQL Server database (the test run's PostgreSQL server behind the
// provider): save, delete and merge round trips with a fault injected at a step of each, and a
// change through a second connection detected.
#include <gtest/gtest.h>

#include <algorithm>

#include "../writes/write_fixture.h"
#include "com/enum.h"
#include "com/late.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "testing/pg_server.h"
#include "testing/stored_figures.h"

namespace donors::writetest {
namespace {

// Each test runs on a database named after itself, made afresh in SetUp, so no test sees rows of
// another. The fixture's document is one connection to it; further calls of Open() give a test the
// second program it needs for change detection and races.
class WritePgTest : public WriteFixture {
 protected:
  // The schema copy goes to the same dir/app that appDir names, and both are in place before
  // CreateDatabase runs. The document is opened last, since it loads the database just created.
  void SetUp() override {
    WriteFixture::SetUp();
    host = testing_support::SharedServerAddress();
    // XDG_CONFIG_HOME is set, replacing a value already there, so that settings looked up through
    // it come from the test's own directory and not from the user's.
    testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    app->appDir = (dir / "app").string();
    handler->documentType = 1;
    auto creator = com::MakeObject<benivo::DatastoreSQL>();
    creator->CreateDatabase(Name(), host, "Ada", "postgres", "pw", false, false, com::Missing());
    doc = Open();
    UseDocument();
  }
  // Each call makes a separate provider with its own Load and OpenDataStore, so two results share
  // no loaded state. The database is created under Name() but loaded under GetFixedName(Name()).
  com::ComPtr<benivo::DocumentProvider> Open() {
    auto d = com::MakeObject<benivo::DocumentProvider>();
    d->SetDocumentType(1, true);
    d->Load(benivo::ConnectionManagerSQL::GetFixedName(Name()), "Ada", com::Variant(host), com::Variant("postgres"),
            com::Variant("pw"));
    d->OpenDataStore();
    return d;
  }
  // Reads the running test's info, which is null outside a test, so call it from SetUp or a test
  // body only. For the test below the name is "Donor writes
  // ASaveWritesItsItemsOnceAndAFaultLeavesNothing".
  static std::string Name() {
    return std::string("Donor writes ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string host;
};

TEST_F(WritePgTest, ASaveWritesItsItemsOnceAndAFaultLeavesNothing) {
  auto donor = NewDonor("Pia", "Server");
  auto phone = AddItem(*donor, "phone", "Home", "1");
  com::Put(com::Variant(static_cast<com::IDispatch*>(donor.get())), "FKphone", phone->id());
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  // The same object is saved again without a change: the phone must not be inserted a second time,
  // hence the count of 1 below.
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  EXPECT_EQ(Count("donor_contactInfo_phones"), 1);
  EXPECT_EQ(Scalar("SELECT FKphone FROM donor_donors WHERE id = " + std::to_string(donor->Id())).ToInt32(), phone->id());
  auto loaded = Load(donor->Id());
  com::Put(com::Variant(static_cast<com::IDispatch*>(loaded.get())), "Custom1", "x");
  // The new email gives the save an item to insert, which the first fault step aims at.
  AddItem(*loaded, "email", "Main", "p@x");
  // The same loaded object goes through all three failures and is then saved for real, so a failed
  // save must leave the object usable as well as the database unchanged.
  for (const char* step : {"Insert:email", "InsertHistoryEntry", "UpdateDonorContactInformation"}) {
    SCOPED_TRACE(step);
    const std::string before = Dump();
    Faults().failAt = step;
    FailedSave(*loaded);
    // The fault is switched off before the dump, so that reading the tables cannot meet it.
    Faults().failAt.clear();
    EXPECT_EQ(Dump(), before);
  }
  EXPECT_TRUE(Save(*loaded).ToBool()) << LastError();
}

TEST_F(WritePgTest, AChangeThroughASecondConnectionIsDetected) {
  auto donor = SavedDonor("Quin", "First");
  auto other = Open();
  // The stamp dateLastAction moves together with the name, as it would when another program saves
  // the donor.
  other->Execute("UPDATE donor_donors SET fName = 'Other', dateLastAction = '1/1/2030 10:00:00' WHERE id = " +
                 std::to_string(donor->Id()));
  other = nullptr;
  com::Put(com::Variant(static_cast<com::IDispatch*>(donor.get())), "FName", "Mine");
  // The first object still holds the state from before the update. Its save must answer false, and
  // the row must keep 'Other'.
  EXPECT_FALSE(Save(*donor).ToBool());
  EXPECT_EQ(Scalar("SELECT fName FROM donor_donors WHERE id = " + std::to_string(donor->Id())).ToString(), "Other");
  auto fresh = Load(donor->Id());
  com::Put(com::Variant(static_cast<com::IDispatch*>(fresh.get())), "FName", "Mine");
  EXPECT_TRUE(Save(*fresh).ToBool()) << LastError();
  // The second save of the same object must pass too: the change its own first save made must not
  // count as somebody else's.
  EXPECT_TRUE(Save(*fresh).ToBool()) << LastError();
}

// Which program wins is left open; each round, on a new donor, asks only for exactly one "1" and
// one "0". Several rounds give the two saves more than one chance to interleave.
TEST_F(WritePgTest, OfTwoProgramsSavingOneDonorWithinASecondOnlyOneSaves) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto donor = SavedDonor("Race", std::to_string(round));
    const auto answers = RaceTwoEdits(donor->Id(), [&] { return Open(); });
    // This has to stop the test, because the messages below index both answers.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "1"), 1) << answers[0] << " " << answers[1];
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "0"), 1) << answers[0] << " " << answers[1];
  }
}

TEST_F(WritePgTest, DeleteAndMergeRollBackOnAFaultAndCompleteWithout) {
  auto from = SavedDonor("Ray", "From");
  auto to = SavedDonor("Ray", "To");
  const std::string f = std::to_string(from->Id()), t = std::to_string(to->Id());
  Sql("INSERT INTO donor_gifts (DonorId, FKCreditId, Amount) VALUES (" + f + ", " + f + ", 5)");
  Sql("INSERT INTO donor_grants (FKDonorId) VALUES (" + f + ")");
  Sql("INSERT INTO varedidadid_teams_members (FKTeamId, FKDonorId) VALUES (9, " + f + ")");
  // Both donors are in team 9, so moving the membership across would give the survivor two rows
  // for one team; the count after the merge must be 1.
  Sql("INSERT INTO varedidadid_teams_members (FKTeamId, FKDonorId) VALUES (9, " + t + ")");
  com::Variant text;
  auto merge = [&] {
    return manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool();
  };
  // One dump serves all three steps, since each failed merge has to bring the database back to
  // this same state.
  const std::string before = Dump();
  // The steps fail the merge at different points, while gifts are being moved and at the removal
  // of the donor's row among them, so work already done has to be undone.
  for (const char* step : {"Execute:UPDATE donor_gifts SET DonorId", "Execute:DELETE FROM donor_donors",
                           "DeleteAllForDonor"}) {
    SCOPED_TRACE(step);
    Faults().failAt = step;
    EXPECT_FALSE(merge());
    Faults().failAt.clear();
    EXPECT_EQ(Dump(), before);
  }
  ASSERT_TRUE(merge()) << LastError();
  EXPECT_EQ(Count("donor_donors WHERE id = " + f), 0);
  // The gift named the merged donor twice, as giver and in FKCreditId; both columns must now hold
  // the survivor.
  EXPECT_EQ(Count("donor_gifts WHERE DonorId = " + t + " AND FKCreditId = " + t), 1);
  EXPECT_EQ(Count("varedidadid_teams_members WHERE FKDonorId = " + t), 1);
  EXPECT_EQ(Count("donor_grants WHERE FKDonorId = " + t), 1);
  // A delete and restore of the survivor, and a fault in a permanent delete.
  EXPECT_TRUE(Delete(*to, 0).ToBool()) << LastError();
  EXPECT_TRUE(Delete(*to, 2).ToBool()) << LastError();
  const std::string kept = Dump();
  Faults().failAt = "Execute:DELETE FROM donor_contactInfo_addresses";
  // A permanent delete that fails on the addresses must leave the donor as the restore left it;
  // the same call without the fault then removes the row.
  EXPECT_FALSE(Delete(*to, 1, true).ToBool());
  Faults().failAt.clear();
  EXPECT_EQ(Dump(), kept);
  EXPECT_TRUE(Delete(*to, 1, true).ToBool()) << LastError();
  EXPECT_EQ(Count("donor_donors WHERE id = " + t), 0);
}

// A merge on the server: the survivor takes the merged donor's gifts with their payments and the
// soft credit one of them gives a third donor; every stored figure is then what a full refresh
// writes, the survivor counting both donors' gifts and the merged donor's row gone.
TEST_F(WritePgTest, AMergeLeavesEveryFigureAsTheRefreshWritesIt) {
  auto from = SavedDonor("Ray", "From");
  auto to = SavedDonor("Ray", "To");
  auto third = SavedDonor("Sam", "Third");
  const std::string f = std::to_string(from->Id()), t = std::to_string(to->Id());
  // The merged donor gets gifts of 40 and 25, the survivor one of 60.
  for (const auto& [donor, amount] : {std::pair{f, "40"}, std::pair{f, "25"}, std::pair{t, "60"}}) {
    Sql("INSERT INTO donor_gifts (DonorId, pledge, acknowledged, deleted) VALUES (" + donor + ", 0, 1, 0)");
    // MAX(id) is the gift inserted just before, so each payment belongs to its own gift. This
    // holds only while the two statements run in turn.
    Sql(std::string("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) SELECT "
                    "MAX(id), ") + amount + ", " + amount + ", '2024-05-01', '2024-05-01' FROM donor_gifts");
  }
  // MIN(id) is the first payment, the 40 of the merged donor, so the credit hangs on a gift that
  // changes hands in the merge.
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount, "
      "ExcludeFromDonationDonorOverallGiving) SELECT MIN(id), " + std::to_string(third->Id()) + ", 10, 0 FROM "
      "donor_gifts_payments");
  com::Variant text;
  ASSERT_TRUE(manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool())
      << LastError();
  const auto figures = testing_support::StoredFiguresAndRefreshed(benivo::ConnectionManagerSQL::GetFixedName(Name()));
  EXPECT_EQ(figures.stored, figures.refreshed);
  // 40 + 25 + 60 = 125 over three gifts; the third donor's credit of 10 takes nothing from the
  // survivor's total.
  EXPECT_EQ(Scalar("SELECT CONCAT(TotalDonations, '|', NumberDonations) FROM donor_ext_aggregates WHERE FKDonorId = " + t)
                .ToDisplayString(),
            "125.0000|3");
  EXPECT_EQ(Count("donor_ext_aggregates WHERE FKDonorId = " + f), 0);
}

// This test and those after it each run one shared scenario against the server database that SetUp
// made.
TEST_F(WritePgTest, ADeleteWorksWithoutTheGrantsActionsAndMembershipsTables) { DeleteWithoutNeighbourModules(); }
TEST_F(WritePgTest, AMergeWorksWithoutTheGrantsActionsAndMembershipsTables) { MergeWithoutNeighbourModules(); }

TEST_F(WritePgTest, TheSaveOfADonorDeletedMeanwhileIsRefused) { SaveOfADonorDeletedMeanwhile(); }

TEST_F(WritePgTest, TextsLongerThanTheirColumnsAreRefused) { OverlongTextsAreRefused(); }

TEST_F(WritePgTest, SmartEntryLayoutsAndEntriesAreStoredExactly) { SmartEntryDocumentsKeptWhole(); }

TEST_F(WritePgTest, SavedSmartEntriesAreListedInOneStatement) { SavedEntriesAreListedInOneStatement(); }

TEST_F(WritePgTest, ASaveWithoutTheLastActionStillMovesTheStamp) { SaveWithoutLastActionMovesTheStamp(); }

}  // namespace
}  // namespace donors::writetest
