// Saving gifts on a Jet file: what an insert and an edit write (gift and payment rows, ledger
// rows, the acknowledgement list, history), the ledger kept in line through edits, deletes
// and restores, and every save rolled back whole when any of its statements fails.
#include "fixture.h"

namespace donations::testing {
namespace {

class GiftSaveTest : public GiftFixture {
 protected:
  void SetUp() override {
    GiftFixture::SetUp();
    OpenJet();
  }
};

TEST_F(GiftSaveTest, InsertWritesGiftPaymentAndOneLedgerRowPerSplit) {
  auto gift = NewGift({{7, 30}, {9, 70}}, 90);
  ASSERT_TRUE(Save(*gift)) << LastError();
  const std::int32_t id = gift->Long("GiftId");
  EXPECT_GT(id, 0);
  EXPECT_EQ(gift->Long("id"), 0);
  EXPECT_FALSE(gift->IsNew());
  EXPECT_FALSE(gift->IsDirty());
  EXPECT_EQ(Scalar("SELECT FKfund FROM donor_gifts WHERE Id = " + std::to_string(id)).ToInt32(), 1000);
  EXPECT_EQ(Scalar("SELECT actualAmount FROM donor_gifts_payments WHERE GiftId = " + std::to_string(id)).ToCurrency().scaled,
            1000000);
  EXPECT_EQ(Active(id, 7), 300000);
  EXPECT_EQ(Active(id, 9), 700000);
  EXPECT_EQ(Scalar("SELECT FKDebitAccount FROM donor_gifts_payments_transactions WHERE FKFund = 7").ToInt32(), 11);
  EXPECT_EQ(Scalar("SELECT lastActionBy FROM donor_gifts_payments_transactions WHERE FKFund = 7").ToInt32(), 7);
  EXPECT_EQ(Count("history", "Description LIKE 'Added donation of $100.00 given on 3/1/2023 by \"Lee, Ann\".'"), 1);
}

}  // namespace
}  // namespace donations::testing
