// The ledger on a SQL Server database (the test run's PostgreSQL server behind the provider):
// the rows a new database starts with, bookings, edits and voids balancing to the cent, and a
// payment's funds.
#include <gtest/gtest.h>

#include "com/late.h"
#include "fixture.h"
#include "server_fixture.h"
#include "ledger/AccountingManage.h"

namespace donations {
namespace {

// The manager is a member initializer, so it is constructed before SetUp runs; the tests first
// call it afterwards.
class LedgerPgTest : public testing::OnServer<testing::LedgerFixture> {
 protected:
  com::ComPtr<AccountingManage> manage = com::MakeObject<AccountingManage>();
};

TEST_F(LedgerPgTest, ANewDatabaseHasThePaymentTypesChartAndFund) {
  struct Type { std::int32_t id; const char* name; const char* fields; std::int32_t category; };
  // The last column is the donation type GetPaymentSubTypeType must answer: 1 for ids 1, 2, 3 and
  // 9, 2 for 4 to 6, 3 for 7 and 8.
  const Type types[] = {{1, "Cash", "", 1},   {2, "Credit Card", "3;4;", 1}, {3, "Check", "5", 1},
                        {4, "Equipment", "2;6", 2}, {5, "Goods", "2", 2},   {6, "Services", "2", 2},
                        {7, "Stocks", "2;7", 3},    {8, "Bonds", "2", 3},   {9, "Online Payment", "1;3;4", 1}};
  for (const Type& t : types) {
    const std::string where = " FROM donor_list_gifts_payment_subtype WHERE id = " + std::to_string(t.id);
    EXPECT_EQ(Scalar("SELECT [value]" + where).ToString(), t.name);
    EXPECT_EQ(Scalar("SELECT [fields]" + where).ToString(), t.fields);
    EXPECT_EQ(manage->GetPaymentSubTypeType(t.id).ToInt32(), t.category);
    // Cash, id 1, is the one default among the nine.
    EXPECT_EQ(Scalar("SELECT [default]" + where).ToBool(), t.id == 1);
  }
  EXPECT_EQ(Scalar("SELECT instruct FROM donor_list_gifts_payment_subtype WHERE id = 3").ToString(),
            "Enter details about the check below.");
  EXPECT_EQ(manage->GetAccount(com::Variant(4))->Name(), "Contributions");
  com::Variant credit, debit;
  // Fund 1 with donation type 1 fills both by-reference arguments: credit account 4, the
  // Contributions account checked above, and debit account 1.
  manage->GetFundTypeAccounts(1, 1, credit, debit);
  EXPECT_EQ(credit.ToInt32(), 4);
  EXPECT_EQ(debit.ToInt32(), 1);
}

TEST_F(LedgerPgTest, BookingsEditsAndVoidsBalanceToTheCent) {
  const std::int32_t payment = GiftWithPayment(25.5);
  auto list = com::MakeObject<Transactions>();
  auto t = manage->GetNewTransaction(com::Variant(std::int32_t{1}), com::Variant(std::int32_t{1}));
  t->SetAmount(com::Variant(25.5).ToCurrency());
  t->SetAction("Gift");
  com::Variant key(std::int32_t{0});
  list->Add(com::Variant(t), key);
  ASSERT_TRUE(manage->UpdateTransactions(com::Variant(list), com::Variant(payment)));
  // The list holds this same object, so the next save sees a changed amount. It keeps the 25.50
  // row, adds a void for it and books 30.33, which makes three rows.
  t->SetAmount(com::Variant(30.33).ToCurrency());
  ASSERT_TRUE(manage->UpdateTransactions(com::Variant(list), com::Variant(payment)));
  // Nothing has changed since the last save, so this one must write nothing; the count of 3 below
  // would show a repeated booking.
  ASSERT_TRUE(manage->UpdateTransactions(com::Variant(list), com::Variant(payment)));
  const std::string p = std::to_string(payment);
  EXPECT_EQ(Count("donor_gifts_payments_transactions WHERE FKPayment = " + p), 3);
  // Currency is an integer scaled by 10,000, so 30.33 is 303300 and the comparison is exact. Only
  // the new booking may be active: were the void row active too, the sum would be 55.83.
  EXPECT_EQ(Scalar("SELECT SUM(Amount) FROM donor_gifts_payments_transactions WHERE [Active] <> 0 AND FKPayment = " + p)
                .ToCurrency()
                .scaled,
            303300);
  // Voiding the remaining active row adds a fourth row and leaves none active.
  manage->DeletePaymentTransactions(com::Variant(payment), com::Variant(false), com::Variant(true));
  EXPECT_EQ(Count("donor_gifts_payments_transactions WHERE [Active] <> 0 AND FKPayment = " + p), 0);
  com::Variant onlyActive(false);
  com::Variant all = manage->GetTransactions(onlyActive, com::Variant(payment), com::Missing());
  // Inactive rows are listed as well, and void rows carry positive amounts, so this is a plain
  // total and not a net: 25.50 + 25.50 + 30.33 + 30.33 = 111.66.
  EXPECT_DOUBLE_EQ(manage->GetTransactionsSum(all), 111.66);
  EXPECT_TRUE(app->shell->errors.empty());
}

// The funds a payment's ledger rows name, against a query of our own (fixture.h).
TEST_F(LedgerPgTest, PaymentFundsFollowTheFundsOrderAndLeaveOutFundsThatAreGone) { CheckPaymentFundsAgainstAQuery(*manage); }

}  // namespace
}  // namespace donations
