// A donor's donation list as the donations module's list cache builds it, on this engine: the
// cache makes a new donations list with the donor's criterion, the engine turns it into SQL over
// the donations' builder schema (merged into the donors' one, as the program registers them) and
// the database answers it. Seeded: two donors, one-time gifts with their payments, a pledge with
// its schedule (one payment received), a deleted gift and another donor's gift. Built on SQLite
// (Jet) or, with BV_HAS_PG, on the test run's PostgreSQL server (SQL Server).
#include <gtest/gtest.h>

#include "com/collection.h"
#include "com/late.h"
#include "com/registry.h"
#include "fixture.h"
#include "lists/DonationListCache.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace sievra::testing {
namespace {

// The default columns of the donations list type, as the donations module registers it.
const std::vector<std::string> kDonationDefaults = {"payment_queryid", "donation_created", "donation_pledge",
                                                    "donation_id", "donation_paymentid", "donation_payment_general_date",
                                                    "donor_donorid", "donor_profile"};

class DonorDonationList : public SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
#ifdef BV_HAS_PG
    static int databases = 0;  // a new database for every test
    OpenPg("bv_donation_cache_" + std::to_string(++databases));
#else
    OpenJet();
#endif
    if (::testing::Test::IsSkipped()) return;
    // The donations type with the module's default columns and record id.
    com::Variant type = com::Call(com::Variant(com::ComPtr<com::IDispatch>(types)), "Item", std::string("donations"));
    auto fields = com::MakeObject<com::Collection>();
    for (const auto& f : kDonationDefaults) fields->Add(com::Variant(f), f);
    com::Put(type, "DefaultSelectFields", com::Variant(com::ComPtr<com::IDispatch>(fields)));
    com::Put(type, "RecordIdField", std::string("payment_queryid"));
    com::Call(com::Get(ServicesVariant(), "Schema"), "Reset");
    utils->On("NewParamList", [](auto) { return com::CreateObject("QUORVANE_1_12.ParamList"); });
    // The donors module: the households' members and the donor record.
    auto donorManage = NewBag();
    donorManage->On("GetSmallDonor", [](std::span<com::Variant> a) {
      auto d = NewBag();
      d->Set("Display", com::Variant("Donor " + a[0].Deref().ToString()));
      return AsVariant(d);
    });
    auto donorModule = NewBag();
    donorManage->On("GetSmallHouseholdMembers", [this](std::span<com::Variant> a) {
      auto list = com::MakeObject<com::Collection>();
      const std::int32_t id = a[0].Deref().ToInt32();
      list->Add(com::Variant(id));
      if (id == adams) list->Add(com::Variant(baker));
      return com::Variant(com::ComPtr<com::IDispatch>(list));
    });
    donorModule->Set("DonorManage", AsVariant(donorManage));
    modules->Set("Donor", AsVariant(donorModule));
    Seed();
  }

  std::string DaysAgo(double days) {
    return benivo::modCommon::VToSQL(com::Variant(com::Date{benivo::clock::Now() - days}), benivo::icDATE);
  }
  static std::string Yes(bool b) { return benivo::modCommon::VToSQL(com::Variant(b), benivo::icBOOLEAN); }
  std::int32_t LastId(const std::string& table) { return Scalar("SELECT MAX(Id) FROM " + table).ToInt32(); }

  std::int32_t Donor(const std::string& display) {
    Sql("INSERT INTO donor_donors ([display], lName, fName, [deleted]) VALUES (" +
        benivo::modCommon::VToSQL(com::Variant(display), benivo::icSTRING) + ", 'X', 'Y', " + Yes(false) + ")");
    return LastId("donor_donors");
  }
  // A gift (or pledge) entered `createdDaysAgo` days ago with its payments: (amount, received).
  std::int32_t Gift(std::int32_t donor, double amount, double createdDaysAgo, std::vector<std::pair<double, bool>> payments,
                    bool pledge = false, bool deleted = false) {
    Sql("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, created, pledge, [deleted]) VALUES (" + std::to_string(donor) +
        ", " + std::to_string(static_cast<int>(amount)) + ", " + DaysAgo(createdDaysAgo) + ", " + DaysAgo(createdDaysAgo) +
        ", " + Yes(pledge) + ", " + Yes(deleted) + ")");
    const std::int32_t gift = LastId("donor_gifts");
    double due = createdDaysAgo;
    for (const auto& [paid, received] : payments) {
      Sql("INSERT INTO donor_gifts_payments (GiftId, expectedAmount, expectedDate, actualAmount, actualDate) VALUES (" +
          std::to_string(gift) + ", " + std::to_string(static_cast<int>(paid)) + ", " + DaysAgo(due) + ", " +
          (received ? std::to_string(static_cast<int>(paid)) : std::string("0")) + ", " +
          (received ? DaysAgo(due) : std::string("NULL")) + ")");
      due -= 30;
    }
    return gift;
  }
  std::vector<std::int32_t> PaymentsOf(std::int32_t gift) {
    std::vector<std::int32_t> out;
    for (const auto& row : Rows("SELECT Id FROM donor_gifts_payments WHERE GiftId = " + std::to_string(gift) + " ORDER BY Id DESC", 1))
      out.push_back(com::Variant(row[0]).ToInt32());
    return out;
  }

  void Seed() {
    adams = Donor("Adams, Ann");
    baker = Donor("Baker, Bo");
    oldGift = Gift(adams, 100, 30, {{100, true}});
    pledge = Gift(adams, 300, 20, {{100, true}, {100, false}, {100, false}}, true);
    newGift = Gift(adams, 50, 10, {{50, true}});
    deletedGift = Gift(adams, 70, 5, {{70, true}}, false, true);
    bakersGift = Gift(baker, 40, 15, {{40, true}});
  }

  // The rows of the cached record set: payment, gift, pledge flag and donor name; the record set
  // is left at its first row.
  static std::vector<std::vector<std::string>> Walk(const com::Variant& rs) {
    std::vector<std::vector<std::string>> out;
    if (!com::Get(rs, "BOF").ToBool() || !com::Get(rs, "EOF").ToBool()) com::Call(rs, "MoveFirst");
    auto field = [&](const char* name) {
      return com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::string(name)), "Value");
    };
    while (!com::Get(rs, "EOF").ToBool()) {
      out.push_back({field("payment_queryid").ToString(), field("donation_id").ToString(),
                     field("donation_pledge").ToBool() ? "pledge" : "gift", field("donor_display").ToString()});
      com::Call(rs, "MoveNext");
    }
    if (!out.empty()) com::Call(rs, "MoveFirst");
    return out;
  }
  // The expected rows of gifts, newest entry first, each gift's payments newest first.
  std::vector<std::vector<std::string>> Expected(std::vector<std::pair<std::int32_t, const char*>> gifts,
                                                 const std::map<std::int32_t, std::string>& names) {
    std::vector<std::vector<std::string>> out;
    for (const auto& [gift, kind] : gifts) {
      const std::int32_t donor = Scalar("SELECT DonorId FROM donor_gifts WHERE Id = " + std::to_string(gift)).ToInt32();
      for (std::int32_t p : PaymentsOf(gift)) out.push_back({std::to_string(p), std::to_string(gift), kind, names.at(donor)});
    }
    return out;
  }

  std::int32_t adams = 0, baker = 0, oldGift = 0, pledge = 0, newGift = 0, deletedGift = 0, bakersGift = 0;
  com::ComPtr<donations::DonationListCache> cache = com::MakeObject<donations::DonationListCache>();
};

TEST_F(DonorDonationList, HoldsTheDonorsLiveGiftsAndPledgesOneRowAPaymentNewestFirst) {
  const com::Variant rs = cache->CreateForDonor(com::Variant(adams), com::Missing());
  EXPECT_TRUE(reports.empty()) << LastReport();
  const std::map<std::int32_t, std::string> names{{adams, "Adams, Ann"}, {baker, "Baker, Bo"}};
  // The deleted gift and Baker's gift are not in it; the pledge is, with every scheduled payment.
  EXPECT_EQ(Walk(rs), Expected({{newGift, "gift"}, {pledge, "pledge"}, {oldGift, "gift"}}, names));
  EXPECT_EQ(com::Get(rs, "RecordCount").ToInt32(), 5);
  EXPECT_EQ(cache->Name().ToString(), "Donations for Adams, Ann");
  EXPECT_EQ(cache->ListId().ToString(), "donor-" + std::to_string(adams));

  // The verbs read the current row: the first is the newest gift's payment, then the pledge's.
  cache->EditIndividual(com::Missing());
  cache->BrowseIndividual(com::Variant(1), com::Missing(), com::Missing());
  com::Call(rs, "MoveNext");
  cache->BrowseIndividual(com::Variant(2), com::Missing(), com::Missing());
  const std::string list = "donor-" + std::to_string(adams);
  EXPECT_EQ(navigations,
            (std::vector<std::string>{"quorvane://donation/fulledit-donation?id=" + std::to_string(newGift),
                                      "quorvane://donation/details-donation?browse=True&donationlist-id=" + list +
                                          "&donationlist-pos=1",
                                      "quorvane://donation/details-pledge?browse=True&donationlist-id=" + list +
                                          "&donationlist-pos=2"}));
}

TEST_F(DonorDonationList, AHouseholdsListHoldsItsMembersGiftsAndADonorWithoutGiftsIsNamedFromTheRecord) {
  const com::Variant household = cache->CreateForDonor(com::Variant(adams), com::Variant(3));
  EXPECT_TRUE(reports.empty()) << LastReport();
  const std::map<std::int32_t, std::string> names{{adams, "Adams, Ann"}, {baker, "Baker, Bo"}};
  EXPECT_EQ(Walk(household),
            Expected({{newGift, "gift"}, {bakersGift, "gift"}, {pledge, "pledge"}, {oldGift, "gift"}}, names));

  const std::int32_t nobody = Donor("Cole, Cy");
  const com::Variant none = cache->CreateForDonor(com::Variant(nobody), com::Missing());
  EXPECT_TRUE(reports.empty()) << LastReport();
  EXPECT_TRUE(com::Get(none, "EOF").ToBool());
  EXPECT_EQ(cache->Name().ToString(), "Donations for Donor " + std::to_string(nobody));
}

}  // namespace
}  // namespace sievra::testing
