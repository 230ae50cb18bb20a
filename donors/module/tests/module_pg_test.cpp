// The module's statements on a SQL Server database (the test run's PostgreSQL server behind the
// provider): the donation statistics, the refresh after an import, the donor item list and the
// donor list's find box.
#include <gtest/gtest.h>

#include "com/collection.h"
#include "com/convert.h"
#include "db_fixture.h"
#include "donorsmodule/DonationStats.h"
#include "finder_cases.h"
#include "procedures/clock.h"
#include "testing/server_document.h"

namespace donors::module::testing {
namespace {

// Runs the statistics, services and finder objects against a live server database and checks their
// answers or the rows they leave. OpenDatabase puts an opened server document behind the app; the
// tests then add donors, gifts and payments through the helpers and call the object under test.
// Tests that depend on the date pin the process-wide clock before the call and release it before
// their expectations, so that later tests do not inherit the pinned day.
class ModulePg : public DbFixture {
 protected:
  // The data store is opened before the document is handed to the app, so whatever reaches the
  // document through the app finds it open.
  void OpenDatabase() override {
    app->appDir = testing_support::PrepareServerProgramFolder(dir).string();
    app->handler->documentType = 1;
    doc = testing_support::NewServerDocument(testing_support::TestDatabaseName("Module"));
    doc->OpenDataStore();
    app->document = doc;
  }
  // Returns the new gift's id, read back as the highest one, which holds while ids ascend and
  // nothing else inserts. The purpose goes into the statement as it is, so it must contain no
  // apostrophe.
  std::int32_t Gift(std::int32_t donor, double entered, const char* purpose) {
    Sql("INSERT INTO donor_gifts (DonorId, created, dateEntered, DirectedPurpose) VALUES (" + std::to_string(donor) + ", " +
        DateSql(entered) + ", " + DateSql(entered) + ", '" + purpose + "')");
    return Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
  }
  // Records a payment received on the given day, with nothing expected; the returned id lets a
  // test attach credits to it.
  std::int32_t Pay(std::int32_t gift, double amount, double day) {
    Sql("INSERT INTO donor_gifts_payments (giftId, actualAmount, actualDate, expectedAmount, expectedDate) VALUES (" +
        std::to_string(gift) + ", " + std::to_string(amount) + ", " + DateSql(day) + ", 0, " + DateSql(day) + ")");
    return Scalar("SELECT MAX(Id) FROM donor_gifts_payments").ToInt32();
  }

};

TEST_F(ModulePg, ComputesTheDonationStatistics) {
  benivo::clock::SetNowForTesting(Day(2024, 3, 15) + 0.5);
  // Answers every default value with "1", whatever key is asked for.
  provider->Child("DefaultValues")->On("GetDefaultValueByKey", [](std::span<com::Variant>) {
    auto value = com::MakeObject<Fake>("Default");
    value->Value("defaultValue", com::Variant(std::string("1")));
    return V(value);
  });
  const auto ada = Donor("Ada"), grace = Donor("Grace");
  const auto gift = Gift(ada, Day(2024, 1, 1), "");
  Pay(gift, 100, Day(2024, 2, 1));
  // Both payments fall on the same day, so only the order in which they were entered tells the
  // first (100) from the last (50).
  const auto second = Pay(gift, 50, Day(2024, 2, 1));
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount, "
      "ExcludeFromDonationDonorOverallGiving) VALUES (" + std::to_string(second) + ", " + std::to_string(grace) + ", 20, 1)");
  auto parent = com::MakeObject<Fake>("Donor");
  parent->Value("id", com::Variant(ada));
  auto stats = com::MakeObject<DonationStats>();
  stats->OnNew(V(parent));
  stats->OnInvoke();
  benivo::clock::SetNowForTesting(std::nullopt);
  EXPECT_EQ(com::Get(stats.get(), "TotalDonations").ToDouble(), 150);
  EXPECT_EQ(com::Get(stats.get(), "FirstDonation").ToDouble(), 100);
  EXPECT_EQ(com::Get(stats.get(), "LastDonation").ToDouble(), 50);
  // The overall total leaves out the 20 of the second payment credited to Grace and marked as
  // excluded: 100 + 50 - 20 = 130, while the plain total stays 150.
  EXPECT_EQ(com::Get(stats.get(), "OverallTotalDonations").ToDouble(), 130);
  EXPECT_TRUE(com::Get(stats.get(), "ExcludedDonations").ToBool());
}

TEST_F(ModulePg, RefreshesAnImportWithoutTheBatchTable) {
  benivo::clock::SetNowForTesting(45000.5);
  auto manage = com::MakeObject<Fake>("DonorManage");
  auto found = com::MakeObject<com::Collection>();
  // Captures the collection by reference, so the donor added to it further down is part of the
  // search result.
  manage->On("GetDonorsBySearch", [&](std::span<com::Variant>) { return com::Variant(static_cast<com::IDispatch*>(found.get())); });
  auto contact = com::MakeObject<Fake>("ContactManage");
  auto groups = com::MakeObject<Fake>("GroupManage");
  auto lists = com::MakeObject<Fake>("ListManage");
  // Static because the factories below capture nothing and stay in the process-wide registry after
  // the test.
  static com::ComPtr<Fake> filed[4];
  filed[0] = manage;
  filed[1] = contact;
  filed[2] = groups;
  filed[3] = lists;
  // From here on, creating the four manager classes by name yields the fakes, whose logs show what
  // the refresh called.
  com::ClassRegistry::Instance().Register("Donors.DonorManage", com::MakeGuid("7A000000-0000-4000-8000-000000000011"),
                                          [] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(filed[0].get())); });
  com::ClassRegistry::Instance().Register("Donors.ContactManage", com::MakeGuid("7A000000-0000-4000-8000-000000000012"),
                                          [] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(filed[1].get())); });
  com::ClassRegistry::Instance().Register("Donors.GroupManage", com::MakeGuid("7A000000-0000-4000-8000-000000000013"),
                                          [] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(filed[2].get())); });
  com::ClassRegistry::Instance().Register("Donors.ListManage", com::MakeGuid("7A000000-0000-4000-8000-000000000014"),
                                          [] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(filed[3].get())); });
  // One imported donor: without the aggregate refresh it gets the per-donor updates, as on Jet.
  auto imported = com::MakeObject<Fake>("Donor");
  imported->Value("id", com::Variant(std::int32_t{100}));
  for (const char* name : {"FName", "LName", "CompanyName"}) imported->Value(name, com::Variant(""));
  for (const char* name : {"FKGrantFunderType", "FKGrantRating"}) imported->Value(name, com::Variant(std::int32_t{2}));
  found->Add(V(imported));
  // The extra column and value enter this donor with entitytype 1; the refresh has to bring it to
  // 0.
  const auto giver = Donor("Giver", ", entitytype", ", 1");
  Pay(Gift(giver, 45000, "Roof"), 10, 45000);
  // This gift has neither a payment nor a purpose and must be gone afterwards, while the paid Roof
  // gift stays and is the one marked as directed.
  const auto orphan = Gift(giver, 45000, "");
  const auto report = services->RunPostImportRefresh(std::nullopt, std::nullopt, false);
  benivo::clock::SetNowForTesting(std::nullopt);
  EXPECT_EQ(Scalar("SELECT entitytype FROM donor_donors WHERE id = " + std::to_string(giver)).ToInt32(), 0);
  EXPECT_EQ(report.donorsRefreshed, 1);
  EXPECT_EQ(groups->Calls("GroupManage.updatedonorgroupsaggregates").size(), 1u);
  // The argument 100 is the imported donor's id, which shows that the update was made for that
  // donor.
  EXPECT_EQ(lists->Calls("ListManage.updatedonormailinglistsaggregates(100)").size(), 1u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_gifts WHERE Id = " + std::to_string(orphan)).ToInt32(), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_gifts WHERE directed = 1").ToInt32(), 1);
  // Drops the references, so the fakes do not live on in static storage until the process ends.
  for (auto& f : filed) f = nullptr;
}

TEST_F(ModulePg, ListsTheLiveDonors) {
  Donor("Ada");
  Donor("Grace");
  Sql("UPDATE donor_donors SET deleted = 1 WHERE display = 'Grace'");
  TrustedSqlScope trusted;
  // The condition itself admits both donors, so a count of 1 shows that GetDonors leaves out the
  // deleted one.
  const com::Variant list = services->GetDonors("display <> ''", com::Missing());
  EXPECT_EQ(com::Get(com::Get(list, "Recordset"), "RecordCount").ToInt32(), 1);
}

TEST_F(ModulePg, TheFindBoxFindsNamesInEitherCaseOfEveryLetterWithTheirAccents) {
  // The shared cases reach this fixture's database only through the callback they are given.
  FillCasedFinderFixture([&](const std::string& sql) { Sql(sql); });
  auto finder = com::MakeObject<DonorFinder>();
  CheckTheFindBoxFoldsEveryCase(*finder);
}

TEST_F(ModulePg, TheStartOfANameFindsItInEitherCaseOfEveryLetter) {
  auto finder = com::MakeObject<DonorFinder>();
  // Unlike the find box cases above, this check receives the callback itself, so no fixture is
  // filled beforehand.
  CheckTheStartOfANameFindsEveryCase(*finder, [&](const std::string& sql) { Sql(sql); });
}

TEST_F(ModulePg, TheSearchOfAPlaceFindsANameInEitherCaseOfEveryLetter) {
  auto finder = com::MakeObject<DonorFinder>();
  CheckTheSearchFindsEveryCase(*finder, [&](const std::string& sql) { Sql(sql); });
}

TEST_F(ModulePg, TheFindBoxFindsByEveryPlaceWithOrWithoutAccents) {
  FillFinderFixture([&](const std::string& sql) { Sql(sql); });
  Sql("INSERT INTO donor_list_status ([value]) VALUES ('Active')");
  // Compares the folding of the database with the program's own before the find box is tried, so a
  // difference between the two is reported apart from the finder's results.
  CheckTheDatabaseFoldsAsTheProgram([&](const std::string& sql) { return Scalar(sql); });
  auto finder = com::MakeObject<DonorFinder>();
  CheckTheFindBox(*finder);
}

}  // namespace
}  // namespace donors::module::testing
