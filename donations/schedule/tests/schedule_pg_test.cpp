// Saving a payment received against a pledge on a SQL Server database (the test run's
// PostgreSQL server behind the provider): the spread with its balance payment, the matching
// pledge with the matching donor's aggregates refreshed, a failure rolling it all back, and the
// receipt settings a received payment takes from its pledge.
#include <gtest/gtest.h>

#include <algorithm>

#include "com/error.h"
#include "pledge_receipts.h"
#include "schedule/PledgeSchedule.h"
#include "schedule_fixture.h"
#include "server_fixture.h"

namespace donations {
namespace {

class SchedulePgTest : public testing::OnServer<testing::ScheduleFixture> {
 protected:
  com::ComPtr<Payments> Received() {
    com::ComPtr<Payments> list = Schedule({100, 100, 100}, {Day(2024, 1, 31), Day(2024, 2, 29), Day(2024, 3, 31)});
    list->SetIsNew(false);
    list->Save(com::Variant::Missing());
    Receive(*list, 150);
    Working(*list, {100, 50, 0});
    Put("adjust", com::Variant("more2"));
    Put("adjustmore", com::Variant("less2"));
    Put("sFund", com::Variant("1"));
    Put("unpaidbalance", com::Variant("50"));
    Put("createpaymentdate", com::Variant("4/30/2024"));
    Put("chkThankyou", com::Variant(true));
    Sql("INSERT INTO donor_donors (display) VALUES ('Acme Corp')");
    org = Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
    Put("donation-option-matched-donorid", com::Variant(org));
    Put("donation-option-matched-amount", com::Variant("75"));
    return list;
  }
  std::string Sum(const std::string& query) { return Money(Scalar(query)); }
  std::string Booked(std::int32_t gift, const std::string& action) {
    return Sum("SELECT SUM(t.[Amount]) FROM donor_gifts_payments_transactions t INNER JOIN donor_gifts_payments p ON "
               "t.FKPayment = p.Id WHERE p.giftId = " + std::to_string(gift) + " AND t.[Active] = 1 AND t.[Action] = '" +
               action + "'");
  }
  std::int32_t org = 0;
};

TEST_F(SchedulePgTest, TheWholePaymentIsSavedOrNothing) {
  com::ComPtr<Payments> list = Received();
  std::int32_t gift = list->GiftId();
  provider->history->fail = true;
  const std::int32_t gifts = Count("donor_gifts"), payments = Count("donor_gifts_payments");
  EXPECT_THROW(schedule::SavePledgePayment(clipboard), com::ComError);
  EXPECT_EQ(Count("donor_gifts"), gifts);
  EXPECT_EQ(Count("donor_gifts_payments"), payments);
  EXPECT_EQ(Count("donor_mailing_lists"), 0);
  EXPECT_EQ(Booked(gift, "Pledge"), "300");

  // The choice stays applied to the objects in memory; a new run starts from the stored pledge.
  provider->history->fail = false;
  app->shell->dialog->clipboard.clear();
  list = Received();
  gift = list->GiftId();
  schedule::SavePledgePayment(clipboard);
  EXPECT_EQ(Booked(gift, "Pledge Payment"), "150");
  EXPECT_EQ(Booked(gift, "Pledge"), "150");  // the third payment and the balance of 50
  EXPECT_EQ(Count("donor_gifts"), gifts + 2);  // the second pledge and its matching pledge
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 2"), 2);
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 5"), 1);
  // On SQL Server the matching donor's aggregates follow at once.
  const auto& refreshed = donor->manage->refreshed;
  EXPECT_NE(std::find(refreshed.begin(), refreshed.end(), org), refreshed.end());
}

class PledgeReceiptPgTest : public testing::PledgeReceipts<testing::OnServer<testing::ScheduleFixture>> {};

TEST_F(PledgeReceiptPgTest, EveryWayMoneyComesInReceiptsAsThePledgeSays) { EveryEntryPointReceiptsAsThePledgeSays(); }

TEST_F(PledgeReceiptPgTest, ReceiptingTurnedOffOnThePledgeLeavesTheNextPaymentNotDue) { TurnedOffTheNextPaymentIsNotDue(); }

}  // namespace
}  // namespace donations
