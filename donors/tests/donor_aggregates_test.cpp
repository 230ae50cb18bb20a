// The donor aggregates on a Jet file: the refresh after gifts are added and removed, the update
// of one donor by its flags, the lock refused and the dialog's answer, the progress dialog, the
// setting written, and failures reported under each member's own name.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "fixture.h"
#include "procedures/clock.h"

namespace donors::testing {
namespace {

using com::Variant;

class DonorAggregatesTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    OpenJet();
    ann = InsertDonor({{"[display]", "'Ann'"}});
    bob = InsertDonor({{"[display]", "'Bob'"}});
    Sql("INSERT INTO donor_list_group ([value]) VALUES ('Board')");
    Sql("INSERT INTO donor_list_group ([value]) VALUES ('Friends')");
    Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + std::to_string(ann) + ", 1)");
    Sql("INSERT INTO donor_list_mailinglists ([value], contentType) VALUES ('News', 0)");
    Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (1, " + std::to_string(bob) + ")");
  }
  void Gift(std::int32_t donor, const char* amount, const char* date, bool acknowledged = true) {
    Sql("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, Acknowledged) VALUES (" + std::to_string(donor) + ", " +
        amount + ", " + date + ", " + (acknowledged ? "True" : "False") + ")");
  }
  // A gift as the gift records store it: the row without amount or date, the money in its
  // payments (`received` empty for an expected payment).
  void StoredGift(std::int32_t donor, bool pledge, bool deleted,
                  std::initializer_list<std::pair<const char*, const char*>> payments) {
    Sql("INSERT INTO donor_gifts (DonorId, Acknowledged, pledge, deleted) VALUES (" + std::to_string(donor) + ", True, " +
        (pledge ? "True" : "False") + ", " + (deleted ? "True" : "False") + ")");
    for (const auto& [amount, received] : payments) {
      Sql(std::string("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, actualDate) SELECT Max(Id), ") +
          amount + ", " + (*received ? amount : "0") + ", " + (*received ? received : "Null") + " FROM donor_gifts");
    }
  }
  Variant Value(std::int32_t donor, const char* column) {
    return Scalar(std::string("SELECT ") + column + " FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(donor));
  }
  bool Refresh() {
    Variant show(false);
    return manage->RefreshDonorAggregates(show, Variant(false)).ToBool();
  }
  std::int32_t ann = 0, bob = 0;
};

TEST_F(DonorAggregatesTest, TheRefreshFollowsGiftsAddedAndRemoved) {
  Gift(ann, "100", "#1/5/2020#");
  Gift(ann, "50", "#3/1/2021#", false);
  Gift(ann, "25", "Now()");
  ASSERT_TRUE(Refresh()) << LastError();
  struct Case {
    const char* column;
    const char* ann;
    const char* bob;
  };
  const Case cases[] = {
      {"TotalDonations", "175", "0"},       {"NumberDonations", "3", "0"},   {"LargestDonation", "100", "0"},
      {"FirstDonationAmount", "100", "0"},  {"LastDonationAmount", "25", "0"}, {"CYearTotalDonations", "25", "0"},
      {"CYearNumberDonations", "1", "0"},   {"HasUnacknowledgedDonations", "True", "False"},
      {"GroupNameString", "Board", ""},     {"FKGroupIdString", "1", ""},    {"MailingListNameString", "", "News"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Value(ann, c.column).ToDisplayString(), c.ann) << c.column;
    EXPECT_EQ(Value(bob, c.column).ToDisplayString(), c.bob) << c.column;
  }
  Sql("DELETE FROM donor_gifts WHERE Amount = 100");
  ASSERT_TRUE(Refresh());
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "75");
  EXPECT_EQ(Value(ann, "FirstDonationAmount").ToDisplayString(), "50");
  EXPECT_EQ(Scalar("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'RefreshAggregatesLastUpdate'")
                .ToString()
                .size(),
            10u);
}

TEST_F(DonorAggregatesTest, TheUpdateOfOneDonorFollowsItsFlags) {
  manage->UpdateDonorAggregates(0, com::Missing(), com::Missing(), com::Missing());  // no donor: nothing runs
  EXPECT_EQ(Scalar("SELECT Count(*) FROM donor_ext_aggregates").ToInt32(), 0);
  Gift(ann, "40", "#2/2/2022#");
  manage->UpdateDonorAggregates(ann, Variant(false), com::Missing(), com::Missing());
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "40");
  EXPECT_EQ(Value(ann, "GroupNameString").ToDisplayString(), "");  // the group flag was off
  Gift(ann, "10", "#2/3/2022#");
  manage->UpdateDonorAggregates(ann, Variant(true), Variant(false), Variant(false));
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "40");  // giving flag off
  EXPECT_EQ(Value(ann, "GroupNameString").ToDisplayString(), "Board");
  EXPECT_EQ(Scalar("SELECT Count(*) FROM donor_ext_aggregates").ToInt32(), 1);
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// The figures count the money received on gifts that are not deleted, pledges included once
// something was received on them; both the update and the refresh read it from the payments.
TEST_F(DonorAggregatesTest, TheFiguresCountTheMoneyReceivedInTheGiftsPayments) {
  StoredGift(ann, false, false, {{"30", "#2/2/2022#"}, {"20", "#3/1/2022#"}});
  StoredGift(ann, false, true, {{"999", "#2/5/2022#"}});             // deleted
  StoredGift(ann, true, false, {{"100", ""}});                       // a pledge, nothing received
  StoredGift(ann, true, false, {{"15", "#4/1/2022#"}, {"15", ""}});  // a pledge, one payment received
  struct Case {
    const char* column;
    const char* expected;
  };
  const Case cases[] = {{"TotalDonations", "65"},     {"NumberDonations", "2"},      {"LargestDonation", "50"},
                        {"FirstDonationAmount", "50"}, {"LastDonationAmount", "15"}, {"FirstDonationDate", "2/2/2022"},
                        {"LastDonationDate", "4/1/2022"}};
  manage->UpdateDonorAggregates(ann, Variant(false), com::Missing(), com::Missing());
  ASSERT_TRUE(app->shell->errors.empty()) << LastError();
  for (const auto& c : cases) EXPECT_EQ(Value(ann, c.column).ToDisplayString(), c.expected) << "update: " << c.column;
  EXPECT_EQ(Scalar("SELECT Amount FROM donor_gifts WHERE Id = 1").ToDisplayString(), "50");
  Sql("UPDATE donor_gifts_payments SET actualAmount = 40 WHERE actualAmount = 30");
  ASSERT_TRUE(Refresh()) << LastError();
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "75");
  EXPECT_EQ(Value(ann, "NumberDonations").ToDisplayString(), "2");
  EXPECT_EQ(Value(bob, "TotalDonations").ToDisplayString(), "0");
}

TEST_F(DonorAggregatesTest, TheProgressDialogOpensAndClosesOnEveryWayOut) {
  Variant show(true);
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool());
  ASSERT_EQ(app->services->dialogs->made.size(), 1u);
  auto progress = app->services->dialogs->made[0];
  EXPECT_EQ(progress->title, "Donor Aggregate Update");
  EXPECT_EQ(progress->heading, "Donor Aggregate Update");
  EXPECT_EQ(progress->creates, 1);
  EXPECT_EQ(app->shell->dialog->closes, 1);
  Sql("DROP TABLE donor_ext_aggregates");  // the refresh now fails after the dialog opened
  EXPECT_FALSE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool());
  EXPECT_EQ(app->shell->dialog->closes, 2);
  EXPECT_EQ(LastError().rfind("DonorManage:RefreshDonorAggregates:", 0), 0u) << LastError();
  manage->UpdateDonorAggregates(ann, com::Missing(), com::Missing(), com::Missing());
  EXPECT_EQ(LastError().rfind("DonorManage:UpdateDonorAggregates:", 0), 0u) << LastError();
}

}  // namespace
}  // namespace donors::testing
