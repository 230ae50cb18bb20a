// The SQL generation on a SQL Server database (PostgreSQL): the same table of lists, golden
// statements of the SQL Server schema, the same records.
#include "criteria_oracle.h"
#include "gift_amount_forms.h"
#include "kept_presets.h"
#include "period_oracle.h"
#include "upgraded_criteria_oracle.h"
#include "upgraded_keys.h"
#include "com/enum.h"
#include "com/late.h"

namespace sievra::testing {
namespace {

// The `true` these tests hand to the shared helpers picks the SQL Server side of each of them:
// `GetDate()` in place of `Date()`, and golden texts ending in `.tsql.sql` rather than `.jet.sql`.
class EnginePgTest : public SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
    // The running test's name goes into the argument, so no two tests of this class pass the same
    // one.
    OpenPg(std::string("Sievra ") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
};

// Each case is stored, loaded again and run; its statement is compared once `Stable` has put
// `<date>` for the run's own dates, then its ids in order. With BV_UPDATE_GOLDEN set the texts are
// written instead, but the ids are still checked.
TEST_F(EnginePgTest, EveryListOfTheTableSelectsItsRecordsWithItsGoldenStatement) { RunListCases(*this, true); }

TEST_F(EnginePgTest, AGiftsAmountReadByItsKeyGivesTheRowsOfTheGroupedForm) { ExpectGiftAmountsAsTheGroupedForm(*this, true); }

TEST_F(EnginePgTest, AListOfPaymentsWorksItsAmountsOutOverThePageAndGivesTheSameRows) {
  ExpectLateAmountsAsTheAmountsInside(*this, true);
}

TEST_F(EnginePgTest, ANulInsideACriterionValueIsRefused) { ExpectNulValuesRefused(*this, true); }

// An opening on the same day must run one statement here, where a file runs none; the first one
// after the day moves must run two. The server's day is moved by rewriting `GetDate()` to
// `DateAdd(d,1,GetDate())` in the text executed.
TEST_F(EnginePgTest, AKeptStatementsPresetsAreAskedOfTheServerOnEveryOpening) { ExpectKeptPresetsWorkedOutAsTheirDayNeeds(*this, true); }

TEST_F(EnginePgTest, EveryCriterionFindsTheRecordsAHandWrittenQueryFinds) {
  ExpectListsEqualTheirOracles(*this, true, UpgradedCriteriaKeys());
}

TEST_F(EnginePgTest, EveryCriterionOfAnUpgradedKeyFindsTheRecordsAHandWrittenQueryFinds) {
  ExpectUpgradedCriteriaEqualTheirOracles(*this);
}

TEST_F(EnginePgTest, AStoredDateBoundThatIsNoDateExpressionStopsTheList) { ExpectForeignDateBoundsRefused(*this); }

TEST_F(EnginePgTest, TheDefaultPeriodsGiveTheDonorsAHandWrittenQueryGives) { ExpectDefaultPeriodsGiveTheDonorsByHand(*this); }

TEST_F(EnginePgTest, APeriodBoundCarryingSqlStopsTheList) { ExpectPeriodBoundsCarryingSqlRefused(*this); }

TEST_F(EnginePgTest, ARangeInTheJetDialectReadsAsThePresetOfTheDialect) { ExpectJetRangesReadAsTheDialectsPresets(*this, true); }

TEST_F(EnginePgTest, TheDatabaseLowersLettersAsTheProgram) { ExpectTheDatabaseLowersAsTheProgram(*this); }

TEST_F(EnginePgTest, ALastNameListFindsTheNameInEitherCaseOfEveryLetter) { ExpectLastNameListsFindEveryCase(*this); }

TEST_F(EnginePgTest, EveryKeyTheSchemaUpgradeWritesIsACriterionOfItsListType) { ExpectTheUpgradesKeysResolve(*this); }

}  // namespace
}  // namespace sievra::testing

#include "presets.h"

namespace sievra::testing {
namespace {

TEST_F(EnginePgTest, TheDatePresetsOfBothDialectsGiveTheSameRanges) {
  const auto sqlServer = EvaluatePresets(*this, true);
  ExpectAnchors(sqlServer);
  // The server's ranges must be worked out before this call, since the `false` evaluation after it
  // runs on the Jet database.
  OpenJet();
  const auto jet = EvaluatePresets(*this, false);
  // The loop indexes both results by the Jet count, so a difference in size has to end the test
  // here.
  ASSERT_EQ(jet.size(), sqlServer.size());
  for (std::size_t i = 0; i < jet.size(); ++i) {
    EXPECT_EQ(jet[i].caption, sqlServer[i].caption);
    EXPECT_NEAR(jet[i].from, sqlServer[i].from, 1e-5) << jet[i].caption;
    EXPECT_NEAR(jet[i].to, sqlServer[i].to, 1e-5) << jet[i].caption;
  }
}

TEST_F(EnginePgTest, TheItemListPagesOnTheServer) {
  Seed(*this, true);
  auto list = StoreList(ServicesVariant(), {"page", "donors", {{{"donor-state", "MA:NH:VT"}}}, {}, {"donor_display"},
                                            Sort("donor_display", "ASC"), {}});
  com::Variant items = list->ItemList();
  // Both page settings are put before `Recordset` is read, so that the records asked for are those
  // of page 2.
  com::Put(items, "BasePerPage", 2);
  com::Put(items, "BasePageNumber", 2);
  // By name the matches are Adams 1, Clark 4, Dunn 5 and O'Brien 2, with the deleted Baker 3 left
  // out; the second page of two therefore holds 5 and 2.
  EXPECT_EQ(Ids(com::Get(items, "Recordset"), "donor_id"), (std::vector<std::string>{"5", "2"}));
  // The offset is (2 - 1) * 2 = 2 rows.
  EXPECT_NE(com::Get(items, "PageSql").ToString().find("OFFSET 2 ROWS FETCH NEXT 2 ROWS ONLY"), std::string::npos);
}

// On the server too a deleted list takes its criteria rows with it.
TEST_F(EnginePgTest, ADeletedListTakesItsCriteriaAlong) {
  auto list = StoreList(ServicesVariant(), {"gone", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  const std::string id = std::to_string(list->id);
  const std::string criteria = "SELECT COUNT(*) FROM donor_saved_lists_filters WHERE parent = " + id;
  // Without criteria rows to start with, the count of zero after the delete would prove nothing.
  ASSERT_GT(Scalar(criteria).ToInt32(), 0);
  list->Delete();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists WHERE id = " + id).ToInt32(), 0);
  EXPECT_EQ(Scalar(criteria).ToInt32(), 0);
}

// On the server True is 1, so the base sort "[default] DESC, shared DESC" lists the default
// lists first and the shared ones next (a file database, where True is -1, lists them last).
TEST_F(EnginePgTest, TheCatalogueListsDefaultAndSharedListsFirst) {
  // The rows go in neither in the expected order nor in its reverse, so insertion order alone
  // can't pass; the unpublished list must not appear at all.
  for (const char* row : {"7, 'donors', 1, 0, 0, 'b mine'", "3, 'donors', 1, 1, 0, 'a shared'", "3, 'donors', 1, 0, 1, 'default'",
                          "7, 'donors', 0, 0, 0, 'unpublished'"})
    Sql(std::string("INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name]) VALUES (") + row + ")");
  std::vector<std::string> names;
  com::ForEach(com::Call(com::Get(ServicesVariant(), "ListManager"), "GetLists", 0),
               [&](const com::Variant& l) { names.push_back(com::Get(l, "Name").ToString()); });
  EXPECT_EQ(names, (std::vector<std::string>{"default", "a shared", "b mine"}));
}

}  // namespace
}  // namespace sievra::testing
