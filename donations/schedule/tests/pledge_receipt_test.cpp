// A payment received on a pledge waits for its receipt as the pledge says, on a Jet file
// (the cases are pledge_receipts.h's).
#include "pledge_receipts.h"

namespace donations {
namespace {

class PledgeReceiptTest : public testing::PledgeReceipts<testing::ScheduleFixture> {};

TEST_F(PledgeReceiptTest, EveryWayMoneyComesInReceiptsAsThePledgeSays) { EveryEntryPointReceiptsAsThePledgeSays(); }

TEST_F(PledgeReceiptTest, ReceiptingTurnedOffOnThePledgeLeavesTheNextPaymentNotDue) { TurnedOffTheNextPaymentIsNotDue(); }

}  // namespace
}  // namespace donations
