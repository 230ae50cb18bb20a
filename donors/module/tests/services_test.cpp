// The services object over a Jet file: the refresh after an import on a fixture import, the
// editable record sets by key and right, and the donor item lists.
#include <gtest/gtest.h>

#include "com/collection.h"
#include "db_fixture.h"
#include "procedures/clock.h"

namespace donors::module::testing {
namespace {

// The managers the refresh calls, filed under their class names for the test's run.
struct Managers {
  // The name given to each fake prefixes its logged calls, which is why the tests look for texts
  // such as "DonorManage.updatedonor(...)".
  com::ComPtr<Fake> donorManage = com::MakeObject<Fake>("DonorManage");
  com::ComPtr<Fake> contact = com::MakeObject<Fake>("ContactManage");
  com::ComPtr<Fake> groups = com::MakeObject<Fake>("GroupManage");
  com::ComPtr<Fake> lists = com::MakeObject<Fake>("ListManage");
};
// The registered factories outlive a single test, so they reach the current fixture through this
// pointer. It is set in SetUp and cleared in TearDown, and a manager may be created only in
// between.
Managers* g_managers = nullptr;

// Each factory keeps just a pointer to a member and looks up g_managers when it is called. It
// hands out the running test's own fake instead of a new object, so the test can read the calls
// the services made on it.
void FileManagers() {
  auto& r = com::ClassRegistry::Instance();
  auto file = [&](const char* progId, com::GUID guid, com::ComPtr<Fake> Managers::*member) {
    r.Register(progId, guid, [member] {
      return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>((g_managers->*member).get()));
    });
  };
  file("Donors.DonorManage", com::MakeGuid("7A000000-0000-4000-8000-000000000001"), &Managers::donorManage);
  file("Donors.ContactManage", com::MakeGuid("7A000000-0000-4000-8000-000000000002"), &Managers::contact);
  file("Donors.GroupManage", com::MakeGuid("7A000000-0000-4000-8000-000000000003"), &Managers::groups);
  file("Donors.ListManage", com::MakeGuid("7A000000-0000-4000-8000-000000000004"), &Managers::lists);
}

// Donors and gifts live in the real file, while the managers are fakes. Data repairs are therefore
// checked by query, and work passed to other classes by the logged calls.
class ImportRefresh : public DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    g_managers = &managers;
    FileManagers();
    // The clock stands at noon, since the fraction of a date value is the time of day. The default
    // window is then fixed: from 44999.0, yesterday at midnight, to the last second of day 45000.
    benivo::clock::SetNowForTesting(kToday + 0.5);
    // The imported donors the search finds: grant values set and unset.
    managers.donorManage->On("GetNewDonorCriteria", [this](std::span<com::Variant>) { return V(criteria); });
    // The fake search ignores the criteria and returns both donors. Whether the condition picks
    // the right rows is tested separately by running it on the file.
    managers.donorManage->On("GetDonorsBySearch", [this](std::span<com::Variant>) {
      auto found = com::MakeObject<com::Collection>();
      for (auto& d : imported) found->Add(V(d));
      return com::Variant(static_cast<com::IDispatch*>(found.get()));
    });
    for (int i = 0; i < 2; ++i) {
      imported.push_back(com::MakeObject<Fake>("Donor"));
      imported[i]->Value("id", com::Variant(std::int32_t{100 + i}));
    }
    // The first donor has both grant values set. The second covers the two forms of unset, 0 and
    // Null, which should both receive the default.
    com::Put(V(imported[0]), "FKGrantFunderType", std::int32_t{3});
    com::Put(V(imported[0]), "FKGrantRating", std::int32_t{2});
    com::Put(V(imported[1]), "FKGrantFunderType", std::int32_t{0});
    com::Put(V(imported[1]), "FKGrantRating", com::Variant::Null());
  }
  void TearDown() override {
    // The test clock is set through a static call, not held by the fixture, so it must be released
    // or later tests would run on the fixed date.
    benivo::clock::SetNowForTesting(std::nullopt);
    g_managers = nullptr;
    DbFixture::TearDown();
  }
  // `entered` is a date value with the time as its fraction. `directed` starts as False, so a True
  // found later was set by the refresh. The id returned is the highest in the table, which is the
  // new gift's as long as ids increase.
  std::int32_t Gift(std::int32_t donor, double entered, const char* purpose, bool deleted = false) {
    Sql("INSERT INTO donor_gifts (DonorId, dateEntered, DirectedPurpose, deleted, directed) VALUES (" + std::to_string(donor) +
        ", " + DateSql(entered) + ", '" + purpose + "', " + BoolSql(deleted) + ", " + BoolSql(false) + ")");
    return Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
  }
  void Payment(std::int32_t gift) { Sql("INSERT INTO donor_gifts_payments (giftId) VALUES (" + std::to_string(gift) + ")"); }
  std::int32_t EntityType(std::int32_t id) {
    return Scalar("SELECT entitytype FROM donor_donors WHERE id = " + std::to_string(id)).ToInt32();
  }
  // Counts the row whatever its `deleted` flag, so False means the gift was really removed and not
  // just marked.
  bool Exists(std::int32_t gift) {
    return Scalar("SELECT COUNT(*) FROM donor_gifts WHERE Id = " + std::to_string(gift)).ToInt32() == 1;
  }
  bool Directed(std::int32_t gift) {
    return Scalar("SELECT directed FROM donor_gifts WHERE Id = " + std::to_string(gift)).ToBool();
  }

  static constexpr double kToday = 45000;  // 15 March 2023
  Managers managers;
  // Kept as a member so that a test can read the condition the services wrote to its CustomWhere.
  com::ComPtr<Fake> criteria = com::MakeObject<Fake>("Criteria");
  std::vector<com::ComPtr<Fake>> imported;
};

TEST_F(ImportRefresh, MendsTheImportedDataAndRemovesEveryGiftWithoutAPayment) {
  // Every donor starts with type 1, a contact, and each stands for one case: an own gift, a
  // credit, a recurring profile, a deleted gift, and gifts without a payment.
  const auto giver = Donor("Giver", ", entitytype", ", 1"), credited = Donor("Credited", ", entitytype", ", 1");
  const auto recurring = Donor("Recurring", ", entitytype", ", 1"), lapsed = Donor("Lapsed", ", entitytype", ", 1");
  const auto plain = Donor("Plain", ", entitytype", ", 1");
  const auto kept = Gift(giver, kToday, "");
  Payment(kept);
  // Half a day before midnight is noon yesterday, inside the window; the old gift, ten days back,
  // is outside it. Both have a purpose, so only the date separates them.
  const auto roof = Gift(giver, kToday - 0.5, "Roof");
  Payment(roof);
  const auto old = Gift(giver, kToday - 10, "Old purpose");
  Payment(old);
  // The credit is the only thing that links this donor to giving, so becoming type 0 must come
  // from the credits table.
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (1, " +
      std::to_string(credited) + ", 5)");
  Sql("INSERT INTO donor_recurring_donation_profiles (FKDonorId) VALUES (" + std::to_string(recurring) + ")");
  // The deleted gift has a payment, so its flag alone, and not a missing payment, is what keeps
  // this donor a contact.
  Payment(Gift(lapsed, kToday - 30, "", true));
  const auto orphanInWindow = Gift(plain, kToday, "");
  const auto orphanBefore = Gift(plain, kToday - 20, "");

  // With both optional values left empty the window follows from the clock; the last argument asks
  // for the giving figures to be refreshed too.
  const auto report = services->RunPostImportRefresh(std::nullopt, std::nullopt, true);

  EXPECT_EQ(EntityType(giver), 0);
  EXPECT_EQ(EntityType(credited), 0);
  EXPECT_EQ(EntityType(recurring), 0);
  EXPECT_EQ(EntityType(lapsed), 1) << "a contact whose only gift is deleted stays a contact";
  EXPECT_FALSE(Exists(orphanInWindow));
  EXPECT_FALSE(Exists(orphanBefore)) << "a gift without a payment goes whatever its entry date";
  EXPECT_TRUE(Exists(kept));
  // This gift is in the window but has a blank purpose, so it must not be marked as directed.
  EXPECT_FALSE(Directed(kept));
  EXPECT_TRUE(Directed(roof));
  EXPECT_FALSE(Directed(old)) << "outside the window the flag stays";

  EXPECT_EQ(managers.contact->Calls("ContactManage.updatedonorscontactinformation").size(), 1u);
  const std::string where = criteria->Stored("CustomWhere").ToString();
  EXPECT_NE(where.find("(Trim(UCase(LastAction)) = 'IMPORTED - UPDATED')"), std::string::npos) << where;
  // Jet refreshes the aggregates donor by donor; existing grant values stay, unset ones default.
  EXPECT_EQ(managers.groups->Calls("GroupManage.updatedonorgroupsaggregates").size(), 2u);
  EXPECT_EQ(managers.lists->Calls("ListManage.updatedonormailinglistsaggregates(100)").size(), 1u);
  // The set values 3 and 2 survive, while the second donor's 0 and Null both become 1.
  EXPECT_EQ(imported[0]->Stored("FKGrantFunderType").ToInt32(), 3);
  EXPECT_EQ(imported[0]->Stored("FKGrantRating").ToInt32(), 2);
  EXPECT_EQ(imported[1]->Stored("FKGrantFunderType").ToInt32(), 1);
  EXPECT_EQ(imported[1]->Stored("FKGrantRating").ToInt32(), 1);
  EXPECT_FALSE(imported[1]->Stored("HistoryRecord").ToBool());
  EXPECT_EQ(managers.donorManage->Calls("DonorManage.updatedonor(<object>, False, False, True)").size(), 2u);
  EXPECT_EQ(report.donorsRefreshed, 2);
  // The giving figures of the file's aggregates table, once, without lock or progress.
  EXPECT_EQ(managers.donorManage->Calls("DonorManage.refreshdonoraggregates(False, False)").size(), 1u);
}

TEST_F(ImportRefresh, LeavesTheGivingFiguresAloneWhenAskedNotToRefreshAggregates) {
  const auto giver = Donor("Giver", ", entitytype", ", 1");
  // The gift has a payment so that there are figures to refresh; their absence from the log is
  // then due to the last argument alone.
  Payment(Gift(giver, kToday, ""));
  services->RunPostImportRefresh(std::nullopt, std::nullopt, false);
  EXPECT_TRUE(managers.donorManage->Calls("DonorManage.refreshdonoraggregates(False, False)").empty());
}

// The condition handed to the donor search, run on the file: the two import statuses in any
// case and with blanks around them, dated from yesterday 00:00:00 to today 23:59:59.
TEST_F(ImportRefresh, FindsTheImportedDonorsByTheirLastActionInTheWindow) {
  auto donor = [this](const char* name, const char* action, double at) {
    return Donor(name, ", LastAction, dateLastAction", std::string(", '") + action + "', " + DateSql(at));
  };
  // 0.99 of a day is 23:45:36, still inside today. The next donor is dated yesterday at exactly
  // 00:00:00, which tests that the lower limit is included.
  const auto lower = donor("Lower", "  imported ", kToday + 0.99);
  const auto updated = donor("Updated", "Imported - Updated", kToday - 1);
  // These two fall just outside: 44998.99 is 23:45:36 two days ago, and 45001 is midnight at the
  // start of tomorrow. The last donor has a date in the window but another action.
  donor("TooEarly", "IMPORTED", kToday - 1.01);
  donor("Tomorrow", "IMPORTED", kToday + 1);
  donor("Edited", "Edited", kToday);

  services->RunPostImportRefresh(std::nullopt, std::nullopt, true);

  // Jet itself judges the condition here, so a mistake in its syntax or date limits shows up,
  // which the fake search could not reveal.
  com::Variant rs = doc->Execute("SELECT id FROM donor_donors WHERE " + criteria->Stored("CustomWhere").ToString() +
                                 " ORDER BY id");
  std::vector<std::int32_t> found;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
    found.push_back(com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value").ToInt32());
  com::Call(rs, "Close");
  EXPECT_EQ(found, (std::vector<std::int32_t>{lower, updated}));
}

TEST_F(ImportRefresh, NeedsTheDataManagementRight) {
  const auto plain = Donor("Plain", ", entitytype", ", 1");
  const auto orphan = Gift(plain, kToday, "");
  // The right to edit donors is granted on purpose, to show that it does not stand in for the data
  // management right.
  app->security->allowAll = false;
  app->security->allowed = {"donors/edit"};
  const auto report = services->RunPostImportRefresh(std::nullopt, std::nullopt, true);
  EXPECT_EQ(report.donorsRefreshed, 0);
  EXPECT_TRUE(Exists(orphan));
  // Nothing was logged for the contact manager and the orphan gift is still there, so the refusal
  // came before any repair, and without an exception.
  EXPECT_TRUE(managers.contact->Log().empty());
}

class Services : public DbFixture {};

TEST_F(Services, OpenEditableRecordSetsByKeyAndRight) {
  const auto id = Donor("Ada Lovelace");
  com::Variant rs;
  // The record set comes back through `rs` and the result only says whether it was opened; on
  // failure the shell's last error is printed to explain why.
  ASSERT_TRUE(services->GetEditableRecordset("Donors", rs, com::Variant(id)).ToBool())
      << (app->shell->errors.empty() ? "" : app->shell->errors.back().message);
  EXPECT_EQ(com::Get(com::Get(com::Get(rs, "Fields"), "Item", std::string("display")), "Value").ToString(), "Ada Lovelace");
  // A missing key is refused with a reported error instead of opening the whole table.
  EXPECT_FALSE(services->GetEditableRecordset("pledges", rs, com::Missing()).ToBool());
  EXPECT_EQ(app->shell->errors.back().message, "A valid key was not provided");
  EXPECT_EQ(app->shell->errors.back().code, 1717);
  app->security->allowAll = false;
  // The key is valid this time, so the refusal comes from the right: editing donations does not
  // cover editing donors.
  app->security->allowed = {"donations/edit"};
  EXPECT_FALSE(services->GetEditableRecordset("donors", rs, com::Variant(id)).ToBool());
}

TEST_F(Services, ListDonorsByTheModulesOwnFiltersOnly) {
  Donor("Ada");
  Donor("Grace");
  // Grace is only marked as deleted and her row stays, so a list can leave her out or, with the
  // second argument true, include her: 1 donor against 2.
  Sql("UPDATE donor_donors SET deleted = -1 WHERE display = 'Grace'");
  auto count = [](const com::Variant& list) {
    return com::Get(com::Get(list, "Recordset"), "RecordCount").ToInt32();
  };
  {
    // A condition written as text is accepted while this object lives. The inner braces end it
    // before the GetDonors call below, which is expected to throw.
    TrustedSqlScope trusted;
    EXPECT_EQ(count(services->GetDonors("display <> ''", com::Missing())), 1);
    EXPECT_EQ(count(services->GetDonors("display <> ''", com::Variant(true))), 2);
  }
  EXPECT_THROW(services->GetDonors("1=1) UNION SELECT * FROM INTERNAL_users --", com::Missing()), com::ComError);
  // The lowest id is Ada's, the first donor inserted; asking for one donor gives a list with a
  // single record, in the same form as GetDonors.
  EXPECT_EQ(count(services->GetDonor(Scalar("SELECT MIN(id) FROM donor_donors").ToInt32())), 1);
}

}  // namespace
}  // namespace donors::module::testing
