// Turning a received pledge payment back into an expected one through
// AccountingManage.RemovePledgePayment: the payment's received details go, its ledger rows are
// voided and one pledge row for the expected amount is booked; the right, the matching gift,
// and a failure midway that leaves everything as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "ledger/Host.h"

#include "ado/row_reader.h"
#include "com/late.h"
#include "datastore/RecordLock.h"
#include "ledger/AccountingManage.h"
#include "payments_fixture.h"

namespace donations {
namespace {

using testing::PaymentsFixture;

class PledgeRemovalTest : public PaymentsFixture {
 protected:
  void SetUp() override {
    PaymentsFixture::SetUp();
    gift = NewGift(true);
    Sql("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount, "
        "checkNumber, receipt, FKreceiptGroup) VALUES (" + std::to_string(gift) +
        ", 3, #1/2/2021#, #1/2/2021#, 100, 80, '101', -1, 4)");
    payment = Scalar("SELECT MAX(Id) FROM donor_gifts_payments").ToInt32();
    Sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKClass, FKCreditAccount, FKDebitAccount, "
        "Posted, [Active], [Action], [Amount]) VALUES (" + std::to_string(payment) + ", 1, 0, 4, 1, 0, -1, 'Pledge Payment', 80)");
  }
  std::string Rows() {
    ado::RowReader rows(host::Query("SELECT [Action], [Amount], [Active], FKCreditAccount, FKDebitAccount FROM "
                                "donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(payment) +
                                " ORDER BY id"));
    std::string out;
    for (; !rows.AtEnd(); rows.MoveNext())
      out += rows.Value(0).ToString() + " " + std::to_string(rows.Value(1).ToInt32()) + (rows.Value(2).ToBool() ? " active " : " ") +
             std::to_string(rows.Value(3).ToInt32()) + "/" + std::to_string(rows.Value(4).ToInt32()) + "; ";
    return out;
  }
  com::ComPtr<AccountingManage> manage = com::MakeObject<AccountingManage>();
  std::int32_t gift = 0, payment = 0;
};

TEST_F(PledgeRemovalTest, AReceivedPaymentBecomesExpectedAgain) {
  manage->RemovePledgePayment(gift, payment);
  EXPECT_EQ(Column(payment, "actualAmount").ToInt32(), 0);
  EXPECT_TRUE(Column(payment, "actualDate").IsNull());
  EXPECT_EQ(Column(payment, "expectedAmount").ToInt32(), 100);
  EXPECT_EQ(Column(payment, "checkNumber").ToString(), "");
  EXPECT_EQ(Column(payment, "FKreceiptGroup").ToInt32(), 1);
  EXPECT_EQ(Column(payment, "creditCardType").ToInt32(), 1);
  EXPECT_FALSE(Column(payment, "receipt").ToBool());
  // The received row voided, and one pledge row for the expected amount (credit 4, debit 2).
  EXPECT_EQ(Rows(), "Pledge Payment 80 4/1; Void 80 1/4; Pledge 100 active 4/2; ");
  ASSERT_EQ(provider->history->stored.size(), 1u);
  const auto& h = *provider->history->stored[0];
  EXPECT_EQ(h.description.ToString(), "Removed received pledge payment of $80.00 received on 1/2/2021 given by \"Jane Doe\"");
  EXPECT_EQ(h.group.ToInt32(), 8);
  EXPECT_EQ(h.entities.size(), 3u);
  EXPECT_EQ(hostDocument->updates, 1);
}

TEST_F(PledgeRemovalTest, WithoutTheRightNothingChanges) {
  Rights({"donations/view", "donations/edit"});
  manage->RemovePledgePayment(gift, payment);
  EXPECT_EQ(Column(payment, "actualAmount").ToInt32(), 80);
  EXPECT_EQ(Rows(), "Pledge Payment 80 active 4/1; ");
  ASSERT_EQ(app->shell->boxes.size(), 1u);
  EXPECT_EQ(app->shell->boxes[0],
            "Not Authorized To Delete Pledge Payment: Based on your current security settings, you are not authorized "
            "to delete a pledge payment.  Contact your database administrator");
}

// The removal takes no lock of its own: a donor another user holds still has its pledge payment
// taken back.
TEST_F(PledgeRemovalTest, ADonorAnotherUserHoldsDoesNotStopTheRemoval) {
  const std::int32_t donorId = Scalar("SELECT DonorId FROM donor_gifts WHERE Id = " + std::to_string(gift)).ToInt32();
  Sql("INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [timestamp], [process]) VALUES ('donor', " +
      std::to_string(donorId) + ", 99, '" + benivo::RecordLock::OwnComputerName() + "', Now(), " +
      std::to_string(::getpid()) + ")");
  manage->RemovePledgePayment(gift, payment);
  EXPECT_EQ(Column(payment, "actualAmount").ToInt32(), 0);
  EXPECT_EQ(Rows(), "Pledge Payment 80 4/1; Void 80 1/4; Pledge 100 active 4/2; ");
}

// A payment that is not one of the pledge's fails on the list's own error before anything is written.
TEST_F(PledgeRemovalTest, APaymentOfAnotherGiftFailsBeforeAnythingIsWritten) {
  EXPECT_THROW(manage->RemovePledgePayment(gift, payment + 1000), com::ComError);
  EXPECT_EQ(Column(payment, "actualAmount").ToInt32(), 80);
  EXPECT_EQ(Rows(), "Pledge Payment 80 active 4/1; ");
  EXPECT_TRUE(provider->history->stored.empty());
  EXPECT_EQ(hostDocument->updates, 0);
}

TEST_F(PledgeRemovalTest, TheMatchingGiftsLinkFollowsTheAnswer) {
  struct Case {
    com::Variant answer;
    std::int32_t action;
    bool removed;      // the payment was reset
    bool unlinked;     // both sides cleared
    bool deleted;      // the matching gift deleted
  };
  const Case cases[] = {{com::Variant(false), 1, false, false, false},
                        {com::Variant(), 1, false, false, false},  // closed by the window's box: no answer
                        {com::Variant(true), 1, true, true, false},
                        {com::Variant(true), 2, true, false, true},
                        {com::Variant(true), 7, true, false, false}};  // an unknown answer keeps the link
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const std::int32_t matching = NewGift();
    Sql("UPDATE donor_gifts_payments SET FKMatch = " + std::to_string(matching) + ", actualAmount = 80, actualDate = #1/2/2021# WHERE Id = " +
        std::to_string(payment));
    Sql("UPDATE donor_gifts SET FKMatch = " + std::to_string(payment) + " WHERE Id = " + std::to_string(matching));
    donation->dialogs->match->answer = c.answer;
    donation->dialogs->match->deleteAction = c.action;
    donation->donations->calls.clear();
    manage->RemovePledgePayment(gift, payment);
    EXPECT_EQ(donation->dialogs->match->giftId, matching);
    EXPECT_EQ(Column(payment, "actualAmount").ToInt32() == 0, c.removed);
    const bool paymentLink = Column(payment, "FKMatch").ToInt32() != 0;
    const bool giftLink = Scalar("SELECT FKMatch FROM donor_gifts WHERE Id = " + std::to_string(matching)).ToInt32() != 0;
    if (c.removed) EXPECT_EQ(paymentLink, !c.unlinked && !c.deleted);
    EXPECT_EQ(!giftLink, c.unlinked);
    const auto& calls = donation->donations->calls;
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "Delete " + std::to_string(matching)) != calls.end(), c.deleted);
  }
}

TEST_F(PledgeRemovalTest, AFailureMidwayLeavesEverythingAsItWas) {
  donation->donations->failOn = "RemovePaymentFromMailingLists";
  EXPECT_THROW(manage->RemovePledgePayment(gift, payment), com::ComError);
  EXPECT_EQ(Column(payment, "actualAmount").ToInt32(), 80);
  EXPECT_EQ(Column(payment, "checkNumber").ToString(), "101");
  EXPECT_EQ(Rows(), "Pledge Payment 80 active 4/1; ");
  // The entry is written before the payment is reset and saved (the stand-in history keeps it;
  // the history service writes it in the same transaction, which the failure rolls back).
  EXPECT_EQ(provider->history->stored.size(), 1u);
  // Nothing of the failed attempt stands in the way: the next removal goes through.
  donation->donations->failOn.clear();
  manage->RemovePledgePayment(gift, payment);
  EXPECT_EQ(Column(payment, "actualAmount").ToInt32(), 0);
}

}  // namespace
}  // namespace donations
