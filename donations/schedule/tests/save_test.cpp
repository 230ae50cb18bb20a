// Saving a payment received against a stored pledge on the Jet back end: the schedule, its
// ledger rows (which always hold the money received), the thank-you list, the matching
// organisation's pledge, "dont-save", and a failure at any step rolling every write back and
// leaving the schedule ready to be saved again.
#include <gtest/gtest.h>

#include <algorithm>

#include "ado/row_reader.h"
#include "com/error.h"
#include "schedule/PledgeSchedule.h"
#include "schedule_fixture.h"

namespace donations {
namespace {

using testing::ScheduleFixture;

class PledgePaymentSaveTest : public ScheduleFixture {
 protected:
  // A stored pledge of four expected payments of 100, each with its stored "Pledge" row; the
  // first is the next payment and receives `received` with the choice given.
  com::ComPtr<Payments> StoredPledge(double received, const char* adjust, const char* more = "",
                                     std::vector<double> working = {}) {
    com::ComPtr<Payments> list =
        Schedule({100, 100, 100, 100}, {Day(2024, 1, 31), Day(2024, 2, 29), Day(2024, 3, 31), Day(2024, 4, 30)});
    list->SetIsNew(false);
    list->Save(com::Variant::Missing());
    gift = list->GiftId();
    Receive(*list, received);
    Working(*list, working);
    Put("adjust", com::Variant(adjust));
    Put("adjustmore", com::Variant(more));
    Put("sFund", com::Variant("1"));
    Put("unpaidbalance", com::Variant("50"));
    Put("createpaymentdate", com::Variant("5/30/2024"));
    donations->calls.clear();
    return list;
  }
  std::int32_t NewDonor(const std::string& name) {
    Sql("INSERT INTO donor_donors (display) VALUES ('" + name + "')");
    return Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
  }
  // Active ledger rows of the pledge with this action, summed.
  std::string Booked(const std::string& action) {
    return Money(Scalar("SELECT SUM(t.[Amount]) FROM donor_gifts_payments_transactions t INNER JOIN donor_gifts_payments p "
                        "ON t.FKPayment = p.Id WHERE p.giftId = " + std::to_string(gift) +
                        " AND t.[Active] <> 0 AND t.[Action] = '" + action + "'"));
  }
  std::string StillExpected() {
    return Money(Scalar("SELECT SUM(expectedAmount) FROM donor_gifts_payments WHERE actualDate IS NULL AND giftId = " +
                        std::to_string(gift)));
  }
  // Row counts of every table the save writes to.
  std::string Counts() {
    std::string out;
    for (const char* table : {"donor_gifts", "donor_gifts_payments", "donor_gifts_payments_transactions",
                              "donor_mailing_lists", "history"})
      out += std::to_string(Count(table)) + " ";
    return out;
  }
  std::string Stored(std::int32_t payment) {
    return Money(Column(payment, "expectedAmount")) + "/" + Money(Column(payment, "actualAmount"));
  }
  std::string Lists() {
    ado::RowReader rows(host::Query("SELECT FKListId, FKContentId FROM donor_mailing_lists ORDER BY id"));
    std::string out;
    for (; !rows.AtEnd(); rows.MoveNext())
      out += std::to_string(rows.Value(0).ToInt32()) + ":" + std::to_string(rows.Value(1).ToInt32()) + " ";
    return out;
  }
  std::int32_t gift = 0;
};

TEST_F(PledgePaymentSaveTest, TheLedgerHoldsTheMoneyReceivedAndTheScheduleWhatIsStillExpected) {
  struct Case {
    const char* adjust;
    const char* more;
    double received;
    std::vector<double> working;
    const char* received_;  // active "Pledge Payment" rows
    const char* expected;   // active "Pledge" rows, and the open payments' expected amounts
  };
  const Case cases[] = {
      {"less1", "", 80, {}, "80", "300"},      {"more1", "", 150, {}, "150", "300"},
      {"less2", "", 80, {}, "80", "350"},      {"less3", "", 80, {}, "80", "320"},
      {"more4", "", 150, {}, "150", "250"},    {"more4", "", 250, {}, "250", "300"},
      {"more2", "less1", 250, {100, 100, 50, 0}, "250", "100"},
      {"more2", "less2", 250, {100, 100, 50, 0}, "250", "150"},
      {"more2", "less3", 250, {100, 100, 50, 0}, "250", "150"},
      {"more3", "less1", 250, {100, 100, 50, 0}, "250", "100"},
      {"more3", "less3", 250, {100, 100, 50, 0}, "250", "150"},
      {"", "", 100, {}, "100", "300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.adjust) + "/" + c.more);
    app->shell->dialog->clipboard.clear();
    com::ComPtr<Payments> list = StoredPledge(c.received, c.adjust, c.more, c.working);
    schedule::SavePledgePayment(clipboard);
    EXPECT_EQ(Booked("Pledge Payment"), c.received_);
    EXPECT_EQ(Booked("Pledge"), c.expected);
    EXPECT_EQ(StillExpected(), c.expected);
  }
  EXPECT_EQ(hostDocument->updates, static_cast<int>(std::size(cases)));
}

// The payment takes the fund the pages chose; when they left none it keeps its own, so the
// payment and its ledger rows name the same fund.
TEST_F(PledgePaymentSaveTest, TheReceivedPaymentIsStoredWithItsFund) {
  for (const char* chosen : {"2", ""}) {
    SCOPED_TRACE(chosen);
    app->shell->dialog->clipboard.clear();
    com::ComPtr<Payments> list = StoredPledge(80, "less1");
    const std::int32_t own = At(*list, 1).Get(Payment::kFKFund).ToInt32();
    Put("sFund", com::Variant(chosen));
    schedule::SavePledgePayment(clipboard);
    const std::int32_t next = At(*list, 1).id(), fund = *chosen ? 2 : own;
    EXPECT_EQ(Stored(next), "80/80");
    EXPECT_EQ(Column(next, "FKFund").ToInt32(), fund);
    EXPECT_NE(fund, 0);
    EXPECT_EQ(Scalar("SELECT FKFund FROM donor_gifts_payments_transactions WHERE [Active] <> 0 AND FKPayment = " +
                     std::to_string(next)).ToInt32(), fund);
    EXPECT_FALSE(list->IsNew());
  }
}

TEST_F(PledgePaymentSaveTest, DontSaveWritesNothingButAppliesTheChoice) {
  com::ComPtr<Payments> list = StoredPledge(80, "less2");
  list->SetIsNew(true);
  Put("dont-save", com::Variant(true));
  Put("chkThankyou", com::Variant(true));
  Put("donation-option-matched-donorid", com::Variant(NewDonor("Acme Corp")));
  Put("donation-option-matched-amount", com::Variant("25"));
  const std::string before = Counts();
  schedule::SavePledgePayment(clipboard);
  EXPECT_EQ(Counts(), before);
  EXPECT_EQ(Stored(At(*list, 1).id()), "100/0");
  EXPECT_FALSE(list->IsNew());
  EXPECT_EQ(list->List()->Count(), 5u);
  EXPECT_EQ(At(*list, 1).Get(Payment::kExpectedAmount).ToCurrency(), Cy(80));
  EXPECT_TRUE(donations->calls.empty());
  EXPECT_EQ(hostDocument->updates, 0);
}

TEST_F(PledgePaymentSaveTest, TheThankYouList) {
  struct Case {
    const char* name;
    com::Variant ack;
    com::Variant thanks;
    const char* adjust;
    std::vector<std::size_t> listed;  // positions in the schedule
  };
  const Case cases[] = {
      {"no option and thanks asked", com::Variant(), com::Variant(true), "less1", {1}},
      {"option 0 and thanks asked", com::Variant("0"), com::Variant("True"), "less1", {1}},
      {"option 1", com::Variant(std::int32_t{1}), com::Variant(true), "less1", {}},
      {"a Null option is not 0", com::Variant::Null(), com::Variant(true), "less1", {}},
      {"no thanks asked", com::Variant(), com::Variant(false), "less1", {}},
      {"a spread puts every covered payment on the list", com::Variant(), com::Variant(true), "more2", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->shell->dialog->clipboard.clear();
    Sql("DELETE FROM donor_mailing_lists");
    com::ComPtr<Payments> list = StoredPledge(c.adjust == std::string("more2") ? 250 : 80, c.adjust, "less1", {100, 100, 50, 0});
    Put("ackOption", c.ack);
    Put("chkThankyou", c.thanks);
    schedule::SavePledgePayment(clipboard);
    std::string expected;
    for (std::size_t i : c.listed) expected += "2:" + std::to_string(At(*list, i).id()) + " ";
    EXPECT_EQ(Lists(), expected);
  }
  for (const std::string& call : donor->mailing->calls) EXPECT_EQ(call.find("shown"), std::string::npos);
}

TEST_F(PledgePaymentSaveTest, WithoutAMailingManagerTheSaveFailsAndWritesNothing) {
  donor->mailingInstalled = false;
  com::ComPtr<Payments> list = StoredPledge(80, "less1");
  const std::string before = Stored(At(*list, 1).id());
  Put("chkThankyou", com::Variant(true));
  try {
    schedule::SavePledgePayment(clipboard);
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 429);
  }
  EXPECT_EQ(Lists(), "");
  EXPECT_EQ(Stored(At(*list, 1).id()), before);
}

TEST_F(PledgePaymentSaveTest, TheMatchingOrganisationsPledgeFallsDueThirtyDaysFromNow) {
  struct Case {
    double now;
    double due;
    const char* today;
  };
  const Case cases[] = {
      // Due 30 days after the moment of saving, its time of day included.
      {Day(2024, 1, 31) + 0.75, Day(2024, 3, 1) + 0.75, "1/31/2024"},  // through a leap February
      {Day(2023, 1, 31) + 0.75, Day(2023, 3, 2) + 0.75, "1/31/2023"},
      {Day(2024, 2, 29) + 0.1, Day(2024, 3, 30) + 0.1, "2/29/2024"},
      {Day(2024, 12, 15), Day(2025, 1, 14), "12/15/2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    app->shell->dialog->clipboard.clear();
    benivo::clock::SetNowForTesting(c.now);
    com::ComPtr<Payments> list = StoredPledge(80, "less1");
    const std::int32_t org = NewDonor("Acme Corp");
    Put("donation-option-matched-donorid", com::Variant(std::to_string(org)));
    Put("donation-option-matched-amount", com::Variant("25.5"));
    schedule::SavePledgePayment(clipboard);
    const std::int32_t pledge = Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
    const std::int32_t next = At(*list, 1).id();
    EXPECT_EQ(Scalar("SELECT DonorId FROM donor_gifts WHERE Id = " + std::to_string(pledge)).ToInt32(), org);
    EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts WHERE Id = " + std::to_string(pledge)).ToInt32(), next);
    EXPECT_EQ(Money(Scalar("SELECT OriginalPledgeAmount FROM donor_gifts WHERE Id = " + std::to_string(pledge))), "25.5");
    EXPECT_TRUE(Scalar("SELECT acknowledgedMailingList FROM donor_gifts WHERE Id = " + std::to_string(pledge)).ToBool());
    EXPECT_EQ(Scalar("SELECT custom1 FROM donor_gifts WHERE Id = " + std::to_string(pledge)).ToString(), "default");
    EXPECT_EQ(Column(next, "FKMatch").ToInt32(), pledge);
    const std::int32_t expected = Scalar("SELECT MAX(Id) FROM donor_gifts_payments WHERE giftId = " + std::to_string(pledge)).ToInt32();
    EXPECT_EQ(Money(Column(expected, "expectedAmount")), "25.5");
    EXPECT_NEAR(Column(expected, "expectedDate").ToDate().days, c.due, 0.5 / 86400);
    EXPECT_TRUE(Column(expected, "actualDate").IsNull());
    EXPECT_EQ(Column(expected, "FKFund").ToInt32(), 2);
    EXPECT_EQ(Column(expected, "paymentType").ToInt32(), 3);
    ado::RowReader row(host::Query("SELECT [Action], [Amount], FKFund, FKClass, FKCreditAccount, FKDebitAccount FROM "
                               "donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(expected)));
    ASSERT_FALSE(row.AtEnd());
    EXPECT_EQ(row.Value(0).ToString(), "Pledge");
    EXPECT_EQ(Money(row.Value(1)), "25.5");
    EXPECT_EQ(row.Value(2).ToInt32(), 2);
    EXPECT_EQ(row.Value(3).ToInt32(), 7);
    EXPECT_EQ(row.Value(4).ToInt32(), 3);
    EXPECT_EQ(row.Value(5).ToInt32(), 2);
    row.Close();
    EXPECT_EQ(Lists(), "5:" + std::to_string(pledge) + " ");
    Sql("DELETE FROM donor_mailing_lists");
    ASSERT_FALSE(provider->history->descriptions.empty());
    EXPECT_EQ(provider->history->descriptions.back(),
              std::string("Added pledge of 1 payments for $25.50 given on ") + c.today + " by \"Jane Doe\"");
    EXPECT_EQ(provider->custom->sets.back(), 2);
    EXPECT_NE(donations->calls.front().find(" 1 pledge " + std::to_string(org) + " " + c.today), std::string::npos)
        << donations->calls.front();
    donations->calls.clear();
    // The matching donor's stored giving follows the new pledge on Jet too, through the save of
    // the pledge's payments.
    const auto& refreshed = donor->manage->refreshed;
    EXPECT_NE(std::find(refreshed.begin(), refreshed.end(), org), refreshed.end());
  }
}

TEST_F(PledgePaymentSaveTest, NoMatchedDonorNoMatchingPledge) {
  for (const com::Variant& id : {com::Variant(std::int32_t{0}), com::Variant(""), com::Variant("-3"), com::Variant()}) {
    app->shell->dialog->clipboard.clear();
    com::ComPtr<Payments> list = StoredPledge(80, "less1");
    At(*list, 1).Set(Payment::kFKmatch, com::Variant(std::int32_t{17}));
    Put("donation-option-matched-donorid", id);
    const std::int32_t gifts = Count("donor_gifts");
    schedule::SavePledgePayment(clipboard);
    EXPECT_EQ(Count("donor_gifts"), gifts);
    EXPECT_EQ(Column(At(*list, 1).id(), "FKMatch").ToInt32(), 17);
  }
}

TEST_F(PledgePaymentSaveTest, AFailureAtAnyStepRollsEverythingBack) {
  struct Case {
    const char* name;
    bool historyFails;
    const char* donationFails;
    bool refuseInsert;
    bool unknownDonor = false;
  };
  const Case cases[] = {
      {"the matching pledge's history", true, "", false},
      {"the schedule's save, the last step", false, "UpdatePaymentCredits", false},
      {"the matching pledge refused", false, "", true},
      {"a matching donor the donors module does not have", false, "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->shell->dialog->clipboard.clear();
    com::ComPtr<Payments> list = StoredPledge(250, "more2", "less2", {100, 100, 50, 0});
    Put("chkThankyou", com::Variant(true));
    const std::int32_t org = NewDonor("Acme Corp");
    Put("donation-option-matched-donorid", com::Variant(org));
    Put("donation-option-matched-amount", com::Variant("25"));
    donor->manage->unknown.clear();
    if (c.unknownDonor) donor->manage->unknown.insert(org);
    provider->history->fail = c.historyFails;
    donations->failOn = c.donationFails;
    donations->refuseInsert = c.refuseInsert;
    const std::string before = Counts();
    const std::string booked = Booked("Pledge") + " " + Booked("Pledge Payment");
    const std::int32_t next = At(*list, 1).id();
    EXPECT_THROW(schedule::SavePledgePayment(clipboard), com::ComError);
    EXPECT_EQ(Counts(), before);
    EXPECT_EQ(Booked("Pledge") + " " + Booked("Pledge Payment"), booked);
    EXPECT_EQ(Stored(next), "100/0");
    EXPECT_EQ(hostDocument->updates, 0);
    // The schedule is as unsaved as before: the balance payment new again, and saving it now
    // stores everything once.
    ASSERT_EQ(list->List()->Count(), 5u);
    EXPECT_TRUE(At(*list, 5).IsNew());
    provider->history->fail = false;
    donations->failOn.clear();
    donor->manage->unknown.clear();
    list->Save(com::Variant::Missing());
    EXPECT_EQ(Stored(next), "100/100");
    EXPECT_EQ(Booked("Pledge Payment"), "250");
    EXPECT_EQ(Booked("Pledge"), "150");
    EXPECT_EQ(StillExpected(), "150");
  }
}

}  // namespace
}  // namespace donations
