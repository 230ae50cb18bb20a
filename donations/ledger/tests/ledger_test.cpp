// Ledger rows through AccountingManage on a new Jet database: bookings, edits, voids, restores
// and deletes as a table checked to the cent against hand sums, saves that run twice, one
// transaction per multi-row write, posting, and the money sum in currency.
#include <gtest/gtest.h>

#include "com/late.h"
#include "fixture.h"
#include "ledger/AccountingManage.h"

namespace donations {
namespace {

using testing::LedgerFixture;

com::Currency Cy(double amount) { return com::Variant(amount).ToCurrency(); }

class LedgerTest : public LedgerFixture {
 protected:
  com::ComPtr<AccountingManage> manage = com::MakeObject<AccountingManage>();

  // A new collection with one "Gift" line of `amount` on fund 1 (money: credit 4, debit 1).
  com::ComPtr<Transactions> Book(std::int32_t payment, double amount, const char* action = "Gift") {
    auto list = com::MakeObject<Transactions>();
    auto t = manage->GetNewTransaction(com::Variant(std::int32_t{1}), com::Variant(std::int32_t{1}));
    t->SetAmount(Cy(amount));
    t->SetAction(action);
    com::Variant key(std::int32_t{0});
    list->Add(com::Variant(t), key);
    EXPECT_TRUE(manage->UpdateTransactions(com::Variant(list), com::Variant(payment)));
    return list;
  }
  // Net amount credited to `account` over every row of the payment (a void cancels its row).
  double Net(std::int32_t payment, std::int32_t account) {
    const std::string p = std::to_string(payment), a = std::to_string(account);
    return Scalar("SELECT IIf(IsNull(SUM(Amount)), 0, SUM(Amount)) FROM donor_gifts_payments_transactions WHERE FKPayment = " +
                  p + " AND FKCreditAccount = " + a)
               .ToDouble() -
           Scalar("SELECT IIf(IsNull(SUM(Amount)), 0, SUM(Amount)) FROM donor_gifts_payments_transactions WHERE FKPayment = " +
                  p + " AND FKDebitAccount = " + a)
               .ToDouble();
  }
  double ActiveSum(std::int32_t payment) {
    return Scalar("SELECT IIf(IsNull(SUM(Amount)), 0, SUM(Amount)) FROM donor_gifts_payments_transactions WHERE [Active] <> 0 "
                  "AND [Action] <> 'Void' AND FKPayment = " + std::to_string(payment))
        .ToDouble();
  }
  std::int32_t Rows(std::int32_t payment) { return Count("donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(payment)); }
};

TEST_F(LedgerTest, PostingSequencesBalanceToTheCent) {
  struct Case {
    const char* name;
    double booked;
    // 0 book only, 1 edit amount, 2 void, 3 delete gift then restore, 4 edit twice, 5 edit then void
    // all, 6 edit, post the first row, then delete every row for good
    int step;
    double edited;
    double net;      // net credited to the income account
    double active;   // sum of active bookings
    int rows;
  };
  const Case cases[] = {
      {"gift", 25.50, 0, 0, 25.50, 25.50, 1},
      {"edit", 25.50, 1, 30.25, 30.25, 30.25, 3},
      {"void", 19.99, 2, 0, 0.00, 0.00, 2},
      {"delete and restore", 100.01, 3, 0, 100.01, 100.01, 3},
      {"edit saved twice", 10.10, 4, 12.34, 12.34, 12.34, 3},
      {"edit, then every row voided", 25.50, 5, 30.25, 0.00, 0.00, 6},
      {"edit, then every row deleted with the first one posted", 25.50, 6, 30.25, 0.00, 0.00, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t payment = GiftWithPayment(c.booked);
    auto list = Book(payment, c.booked);
    EXPECT_TRUE(manage->UpdateTransactions(com::Variant(list), com::Variant(payment)));  // clean: writes nothing
    if (c.step == 1 || c.step == 4 || c.step == 5 || c.step == 6) {
      auto* t = AsTransaction(list->Item(1));
      t->SetAmount(Cy(c.edited));
      manage->UpdateTransactions(com::Variant(list), com::Variant(payment));
      if (c.step == 4) manage->UpdateTransactions(com::Variant(list), com::Variant(payment));
      if (c.step == 5) manage->DeletePaymentTransactions(com::Variant(payment), com::Variant(false), com::Variant(false));
      if (c.step == 6) {
        // The voided first row was posted: a permanent delete keeps it and books its reversal.
        Sql("UPDATE donor_gifts_payments_transactions SET Posted = -1 WHERE id = (SELECT MIN(id) FROM "
            "donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(payment) + ")");
        manage->DeletePaymentTransactions(com::Variant(payment), com::Variant(true), com::Variant(false));
      }
    } else if (c.step == 2) {
      manage->DeletePaymentTransactions(com::Variant(payment), com::Variant(false), com::Variant(true));
    } else if (c.step == 3) {
      const std::int32_t gift = GiftOf(payment);
      manage->DeleteDonationTransactions(com::Variant(gift), com::Variant(false));
      EXPECT_DOUBLE_EQ(Net(payment, 4), 0.0);
      com::Variant onlyActive(true);
      com::Variant active = manage->GetTransactions(onlyActive, com::Variant::Missing(), com::Variant(gift));
      EXPECT_TRUE(manage->RestoreTransactions(active));
      EXPECT_EQ(Scalar("SELECT [Action] FROM donor_gifts_payments_transactions WHERE [Active] <> 0 AND FKPayment = " +
                       std::to_string(payment)).ToString(), "Gift");
      // The restored record is the booking written again: the first row's direction and action.
      auto* restored = AsTransaction(com::Call(active, "Item", 1));
      ASSERT_TRUE(restored);
      EXPECT_EQ(restored->CreditAccount()->id(), 4);
      EXPECT_EQ(restored->Action(), "Gift");
      EXPECT_EQ(restored->id(), Scalar("SELECT id FROM donor_gifts_payments_transactions WHERE [Active] <> 0 AND FKPayment = " +
                                       std::to_string(payment)).ToInt32());
    }
    EXPECT_NEAR(Net(payment, 4), c.net, 1e-9);
    EXPECT_NEAR(-Net(payment, 1), c.net, 1e-9);
    EXPECT_NEAR(ActiveSum(payment), c.active, 1e-9);
    EXPECT_EQ(Rows(payment), c.rows);
  }
  EXPECT_TRUE(app->shell->errors.empty());
}

TEST_F(LedgerTest, AVoidReversesTheStoredRowNotTheEditedOne) {
  const std::int32_t payment = GiftWithPayment(40);
  auto list = Book(payment, 40);
  auto* t = AsTransaction(list->Item(1));
  t->SetAmount(Cy(55));  // edited in memory only
  manage->DeleteTransaction(list->Item(1), com::Variant(false), com::Variant(false));
  EXPECT_DOUBLE_EQ(Scalar("SELECT Amount FROM donor_gifts_payments_transactions WHERE [Action] = 'Void'").ToDouble(), 40.0);
  EXPECT_DOUBLE_EQ(Net(payment, 4), 0.0);
}

// A change of class alone is no change of the booking: the row is updated in place, and the
// in-place update leaves the booked class as it was.
TEST_F(LedgerTest, AClassChangeAloneUpdatesTheRowInPlaceAndKeepsTheBookedClass) {
  Sql("INSERT INTO donor_list_classes ([Value], [Order]) VALUES ('Programs', 1)");
  const std::int32_t payment = GiftWithPayment(5);
  auto list = Book(payment, 5);
  const std::int32_t booked = Scalar("SELECT FKClass FROM donor_gifts_payments_transactions").ToInt32();
  auto* t = AsTransaction(list->Item(1));
  ASSERT_NE(booked, 1);
  t->SetClassId(1);
  t->SetAction("Pledge Payment");
  manage->UpdateTransactions(com::Variant(list), com::Variant(payment));
  EXPECT_EQ(Rows(payment), 1);
  EXPECT_EQ(Scalar("SELECT FKClass FROM donor_gifts_payments_transactions").ToInt32(), booked);
  EXPECT_EQ(Scalar("SELECT [Action] FROM donor_gifts_payments_transactions").ToString(), "Pledge Payment");
}

TEST_F(LedgerTest, RestoringAPledgeRowKeepsItsAction) {
  const std::int32_t payment = GiftWithPayment(75, true);
  Book(payment, 75, "Pledge");
  const std::int32_t gift = GiftOf(payment);
  manage->DeleteDonationTransactions(com::Variant(gift), com::Variant(false));
  com::Variant onlyActive(true);
  manage->RestoreTransactions(manage->GetTransactions(onlyActive, com::Variant::Missing(), com::Variant(gift)));
  EXPECT_EQ(Scalar("SELECT [Action] FROM donor_gifts_payments_transactions WHERE [Active] <> 0").ToString(), "Pledge");
  EXPECT_NEAR(Net(payment, 4), 75.0, 1e-9);
}

// A restore saves the reversing row as UpdateTransaction does: an amount edited in memory is a
// change of the booking, so the stored row is voided and the edit booked before the restore's own
// row (the edit nets to nothing; the gift's 12 stands).
TEST_F(LedgerTest, ARestoreSavesTheReversingRowAsAnUpdateDoes) {
  const std::int32_t payment = GiftWithPayment(12);
  Book(payment, 12);
  const std::int32_t gift = GiftOf(payment);
  manage->DeleteDonationTransactions(com::Variant(gift), com::Variant(false));
  com::Variant onlyActive(true);
  const com::Variant reversals = manage->GetTransactions(onlyActive, com::Variant::Missing(), com::Variant(gift));
  const com::Variant reversal = com::Get(reversals, "Item", 1);
  AsTransaction(reversal)->SetAmount(Cy(20));
  EXPECT_TRUE(manage->RestoreTransaction(reversal).ToBool());
  EXPECT_EQ(Rows(payment), 5);
  EXPECT_NEAR(Net(payment, 4), 12.0, 1e-9);
}

TEST_F(LedgerTest, APostedRowIsVoidedInsteadOfDeletedForGood) {
  const std::int32_t payment = GiftWithPayment(12);
  auto list = Book(payment, 12);
  com::Variant entry("QB-1");
  ASSERT_TRUE(manage->PostTransaction(AsTransaction(list->Item(1))->id(), 3, entry));
  manage->DeletePaymentTransactions(com::Variant(payment), com::Variant(true), com::Variant(false));
  EXPECT_EQ(Rows(payment), 2);
  EXPECT_DOUBLE_EQ(Net(payment, 4), 0.0);
  // An unposted row does go for good.
  const std::int32_t other = GiftWithPayment(3);
  Book(other, 3);
  manage->DeletePaymentTransactions(com::Variant(other), com::Variant(true), com::Variant(false));
  EXPECT_EQ(Rows(other), 0);
}

TEST_F(LedgerTest, AFailingLineRollsBackTheWholeSave) {
  const std::int32_t payment = GiftWithPayment(8);
  auto list = com::MakeObject<Transactions>();
  auto good = manage->GetNewTransaction(com::Variant(std::int32_t{1}), com::Variant(std::int32_t{1}));
  good->SetAmount(Cy(8));
  auto bad = manage->GetNewTransaction(com::Missing(), com::Missing());  // no accounts
  bad->SetAmount(Cy(1));
  com::Variant k1(std::int32_t{0}), k2(std::int32_t{0});
  list->Add(com::Variant(good), k1);
  list->Add(com::Variant(bad), k2);
  EXPECT_THROW(manage->UpdateTransactions(com::Variant(list), com::Variant(payment)), com::ComError);
  EXPECT_EQ(Rows(payment), 0);
}

TEST_F(LedgerTest, AFundWithoutAccountsForTheTypeIsRefusedClearly) {
  Sql("INSERT INTO donor_funds ([value], [order]) VALUES ('Building', 2)");
  const std::int32_t fund = Scalar("SELECT MAX(Id) FROM donor_funds").ToInt32();
  try {
    manage->GetNewTransaction(com::Variant(fund), com::Variant(std::int32_t{1}));
    FAIL() << "booked to a fund without accounts";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.description().find("has no accounts for donation type 1"), std::string::npos);
  }
  // Asked for the fund's accounts, the fund without a pair answers the default ones.
  com::Variant credit, debit;
  manage->GetFundTypeAccounts(fund, 1, credit, debit);
  EXPECT_EQ(credit.vt(), com::VT_I2);
  EXPECT_EQ(credit.ToInt32(), 4);
  EXPECT_EQ(debit.ToInt32(), 1);
  manage->GetFundTypeAccounts(1, 4, credit, debit);
  EXPECT_EQ(credit.ToInt32(), 4);
  EXPECT_EQ(debit.ToInt32(), 2);
  // A stored pair without its debit account answers NULL for it.
  Sql("INSERT INTO donor_funds_accounts (FKFund, DonationType, FKCreditAccount) VALUES (" + std::to_string(fund) + ", 3, 3)");
  manage->GetFundTypeAccounts(fund, 3, credit, debit);
  EXPECT_EQ(credit.ToInt32(), 3);
  EXPECT_TRUE(debit.IsNull());
}

TEST_F(LedgerTest, PaymentFundsNameEachFundOnce) {
  const std::int32_t payment = GiftWithPayment(20);
  Book(payment, 10);
  Book(payment, 10);
  com::Variant funds = manage->GetPaymentFunds(payment);
  EXPECT_EQ(com::Get(funds, "Count").ToInt32(), 1);
}

// The funds a payment's ledger rows name, against a query of our own (fixture.h).
TEST_F(LedgerTest, PaymentFundsFollowTheFundsOrderAndLeaveOutFundsThatAreGone) { CheckPaymentFundsAgainstAQuery(*manage); }

TEST_F(LedgerTest, AMoneySumStaysInCurrency) {
  auto list = com::MakeObject<Transactions>();
  for (int i = 0; i < 10; ++i) {
    auto t = com::MakeObject<Transaction>();
    t->SetAmount(Cy(0.1));
    com::Variant none = com::Variant::Missing();
    list->Add(com::Variant(t), none);
  }
  EXPECT_EQ(manage->GetTransactionsSum(com::Variant(list)), 1.0);
  EXPECT_EQ(manage->GetTransactionsSum(com::Variant(com::MakeObject<Transactions>())), 0.0);
}

TEST_F(LedgerTest, PostingRecordsTheBatchAndASecondPostOverwritesIt) {
  const std::int32_t payment = GiftWithPayment(9);
  auto list = Book(payment, 9);
  const std::int32_t row = AsTransaction(list->Item(1))->id();
  com::Variant batch = manage->CreateTransactionBatch(com::Variant(com::Date{44197}), com::Variant(com::Date{44227}),
                                                      com::Variant(1), com::Variant(80), com::Variant(101),
                                                      com::Variant(2));
  ASSERT_GT(batch.ToInt32(), 0);
  EXPECT_EQ(Scalar("SELECT actionBy FROM donor_transaction_batch").ToInt32(), 7);
  com::Variant none = com::Variant::Missing();
  EXPECT_TRUE(manage->PostTransaction(row, batch.ToInt32(), none));
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_gifts_payments_transactions").ToString(), "");
  com::Variant second("QB-2");
  EXPECT_TRUE(manage->PostTransaction(row, 99, second));
  EXPECT_EQ(Scalar("SELECT postBatchId FROM donor_gifts_payments_transactions").ToInt32(), 99);
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_gifts_payments_transactions").ToString(), "QB-2");
  EXPECT_TRUE(app->shell->errors.empty());
  // A row that does not exist is reported, not marked.
  EXPECT_FALSE(manage->PostTransaction(row + 1000, 99, second));
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].message.rfind("AccountingManage:PostTransaction:", 0), 0u);
  com::Variant cash, summary, period, path, date;
  manage->GetTransactionBatchInfo(batch, cash, summary, period, path, date);
  EXPECT_EQ(cash.ToInt32(), 80);
  EXPECT_EQ(period.ToInt32(), 2);
}

// A new row takes accounts, class and fund only when both the fund and the donation type are
// handed in; every new row is active, unposted, new and clean.
TEST_F(LedgerTest, ANewRowTakesAccountsOnlyFromAFundAndAType) {
  struct Case {
    const char* name;
    com::Variant fund, type;
    bool accounts;
  };
  const Case cases[] = {
      {"fund and type", com::Variant(std::int32_t{1}), com::Variant(std::int32_t{1}), true},
      {"fund only", com::Variant(std::int32_t{1}), com::Missing(), false},
      {"type only", com::Missing(), com::Variant(std::int32_t{1}), false},
      {"neither", com::Missing(), com::Missing(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = manage->GetNewTransaction(c.fund, c.type);
    EXPECT_EQ(t->CreditAccount() != nullptr, c.accounts);
    EXPECT_EQ(t->DebitAccount() != nullptr, c.accounts);
    EXPECT_EQ(t->FundId(), c.accounts ? 1 : 0);
    if (c.accounts) {
      EXPECT_EQ(t->CreditAccount()->id(), 4);
      EXPECT_EQ(t->DebitAccount()->id(), 1);
    } else {
      EXPECT_EQ(t->ClassId(), 0);
    }
    EXPECT_TRUE(t->Active());
    EXPECT_FALSE(t->Posted());
    EXPECT_TRUE(t->IsNew());
    EXPECT_FALSE(t->IsDirty());
  }
}

// Moving a payment's rows takes every row along, inactive and posted ones too; a sub-type
// without a row has donation type 0.
TEST_F(LedgerTest, MovingTakesEveryRowAndAnUnknownSubTypeIsZero) {
  const std::int32_t from = GiftWithPayment(10), to = GiftWithPayment(10);
  Book(from, 10);
  Book(from, 5);
  Sql("UPDATE donor_gifts_payments_transactions SET [Active] = 0, Posted = -1 WHERE FKPayment = " + std::to_string(from));
  Book(from, 2);
  EXPECT_TRUE(manage->MovePaymentTransactions(from, to));
  EXPECT_EQ(Rows(from), 0);
  EXPECT_EQ(Rows(to), 3);
  EXPECT_EQ(manage->GetPaymentSubTypeType(99999).ToInt32(), 0);
  EXPECT_EQ(manage->GetPaymentSubTypeType(99999).vt(), com::VT_I4);
}

// A payment id handed to the save goes only on the rows the save writes: new and changed ones.
TEST_F(LedgerTest, ASaveStampsItsPaymentOnlyOnNewAndChangedRows) {
  const std::int32_t first = GiftWithPayment(10), second = GiftWithPayment(10);
  Book(first, 10);
  Book(first, 4);
  com::Variant onlyActive(true);
  com::Variant stored = manage->GetTransactions(onlyActive, com::Variant(first), com::Missing());
  auto* list = dynamic_cast<Transactions*>(stored.RawDispatch());
  ASSERT_TRUE(list);
  AsTransaction(list->Item(2))->SetAction("Pledge Payment");  // changed in place
  auto added = manage->GetNewTransaction(com::Variant(std::int32_t{1}), com::Variant(std::int32_t{1}));
  added->SetAmount(Cy(3));
  added->SetAction("Gift");
  com::Variant key(std::int32_t{0});
  list->Add(com::Variant(added), key);
  EXPECT_TRUE(manage->UpdateTransactions(stored, com::Variant(second)));
  EXPECT_EQ(AsTransaction(list->Item(1))->PaymentId(), first);
  EXPECT_EQ(AsTransaction(list->Item(2))->PaymentId(), second);
  EXPECT_EQ(added->PaymentId(), second);
  EXPECT_EQ(Count("donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(first) + " AND [Amount] = 10"), 1);
  EXPECT_EQ(Count("donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(second) + " AND [Amount] = 3"), 1);
}

// What a batch hands back, and what posting and removing a batch leave on the ledger rows: an
// inactive row posts like an active one, and a removed batch stays named on the rows it posted.
TEST_F(LedgerTest, BatchOptionsReadBackAndRemovingABatchLeavesItsRows) {
  const std::int32_t payment = GiftWithPayment(12);
  auto list = Book(payment, 12);
  const std::int32_t row = AsTransaction(list->Item(1))->id();
  Sql("UPDATE donor_gifts_payments_transactions SET [Active] = 0 WHERE id = " + std::to_string(row));
  const com::Variant batch = manage->CreateTransactionBatch(com::Variant(com::Date{44197}), com::Variant(com::Date{44227}),
                                                            com::Variant(1), com::Variant(7), com::Variant(3),
                                                            com::Variant(4));
  ASSERT_GT(batch.ToInt32(), 0);
  Sql("UPDATE donor_transaction_batch SET SummaryPeriod = NULL");
  struct Case {
    const char* name;
    com::Variant batchId;
    std::int32_t cash, summary, period;
  };
  const Case cases[] = {
      {"a period left NULL reads as 0", batch, 7, 3, 0},
      {"a batch that does not exist changes nothing", com::Variant(batch.ToInt32() + 100), -1, -2, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    com::Variant cash(-1), summary(-2), period(-3), path("kept"), date("kept");
    manage->GetTransactionBatchInfo(c.batchId, cash, summary, period, path, date);
    EXPECT_EQ(cash.ToInt32(), c.cash);
    EXPECT_EQ(summary.ToInt32(), c.summary);
    EXPECT_EQ(period.ToInt32(), c.period);
    if (c.cash < 0) {
      EXPECT_EQ(path.ToString(), "kept");
      EXPECT_EQ(date.ToString(), "kept");
    }
  }
  com::Variant entry("QB-7");
  EXPECT_TRUE(manage->PostTransaction(row, batch.ToInt32(), entry));
  EXPECT_TRUE(Scalar("SELECT Posted FROM donor_gifts_payments_transactions WHERE id = " + std::to_string(row)).ToBool());
  EXPECT_TRUE(manage->RemoveBatchId(batch.ToInt32()));
  EXPECT_EQ(Count("donor_transaction_batch"), 0);
  EXPECT_EQ(Scalar("SELECT postBatchId FROM donor_gifts_payments_transactions WHERE id = " + std::to_string(row)).ToInt32(),
            batch.ToInt32());
  EXPECT_TRUE(app->shell->errors.empty());
}

TEST_F(LedgerTest, ARowIsReadWithItsPaymentAndGift) {
  const std::int32_t payment = GiftWithPayment(33, true);
  auto list = Book(payment, 33);
  com::Variant read = manage->GetTransaction(com::Variant(AsTransaction(list->Item(1))->id()));
  auto* t = AsTransaction(read);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->IsPledgePayment());
  EXPECT_EQ(t->PaymentTypeId(), 3);
  EXPECT_EQ(t->CreditAccount()->id(), 4);
  EXPECT_EQ(t->UserId(), 7);
  EXPECT_FALSE(t->IsNew());
  EXPECT_FALSE(t->IsDirty());
  auto* blank = AsTransaction(manage->GetTransaction(com::Variant(9999)));
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->id(), 0);
}

// A payment or gift id of 0 is an id like any other: it selects no row, and a delete by it
// touches none. Leaving the id out (or empty) lists the whole ledger.
TEST_F(LedgerTest, IdZeroSelectsNoRows) {
  const std::int32_t payment = GiftWithPayment(20, false);
  Book(payment, 20);
  com::Variant onlyActive(false);
  auto count = [&](const com::Variant& paymentId, const com::Variant& giftId) {
    return com::Get(manage->GetTransactions(onlyActive, paymentId, giftId), "Count").ToInt32();
  };
  EXPECT_EQ(count(com::Variant(0), com::Missing()), 0);
  EXPECT_EQ(count(com::Missing(), com::Variant(0)), 0);
  EXPECT_EQ(count(com::Missing(), com::Missing()), 1);
  EXPECT_EQ(count(com::Variant(), com::Variant()), 1);
  EXPECT_EQ(count(com::Variant(payment), com::Missing()), 1);
  EXPECT_TRUE(manage->DeletePaymentTransactions(com::Variant(0), com::Variant(true), com::Variant(false)));
  EXPECT_TRUE(manage->DeleteDonationTransactions(com::Variant(0), com::Variant(true)));
  EXPECT_EQ(Rows(payment), 1);
}

// The list is read from the ledger itself: a row whose gift, or whose payment, is gone is still
// listed under its id, as GetTransaction reads it (blank: its payment and gift are not there to
// join), while the gift's own rows are found through their payment.
TEST_F(LedgerTest, RowsWithoutAPaymentOrAGiftAreStillListed) {
  const std::int32_t kept = GiftWithPayment(10);
  Book(kept, 10);
  const std::int32_t giftless = GiftWithPayment(20);
  Book(giftless, 20);
  Sql("DELETE FROM donor_gifts WHERE Id = " + std::to_string(GiftOf(giftless)));
  const std::int32_t paymentless = GiftWithPayment(30);
  Book(paymentless, 30);
  Sql("DELETE FROM donor_gifts_payments WHERE Id = " + std::to_string(paymentless));
  auto id = [&](std::int32_t payment) {
    return Scalar("SELECT MIN(id) FROM donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(payment))
        .ToInt32();
  };
  struct Case {
    const char* name;
    bool onlyActive;
    com::Variant paymentId, giftId;
    std::vector<std::int32_t> listed;
  };
  const Case cases[] = {
      {"the whole ledger", false, com::Missing(), com::Missing(), {id(kept), id(giftless), id(paymentless)}},
      {"only active", true, com::Missing(), com::Missing(), {id(kept), id(giftless), id(paymentless)}},
      {"a payment whose gift is gone", false, com::Variant(giftless), com::Missing(), {id(giftless)}},
      {"a payment that is gone", true, com::Variant(paymentless), com::Missing(), {id(paymentless)}},
      {"a gift, through its payment", true, com::Missing(), com::Variant(GiftOf(kept)), {id(kept)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    com::Variant onlyActive(c.onlyActive);
    com::Variant answer = manage->GetTransactions(onlyActive, c.paymentId, c.giftId);
    auto* list = dynamic_cast<Transactions*>(answer.RawDispatch());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), static_cast<std::int32_t>(c.listed.size()));
    for (std::int32_t row : c.listed) {
      auto* t = AsTransaction(list->ItemByKey(std::to_string(row)));
      ASSERT_TRUE(t) << row;
      auto* alone = AsTransaction(manage->GetTransaction(com::Variant(row)));
      EXPECT_EQ(t->id(), alone->id());
      EXPECT_EQ(t->PaymentId(), alone->PaymentId());
    }
  }
  com::Variant all(false);
  com::Variant answer = manage->GetTransactions(all, com::Missing(), com::Missing());
  auto* list = dynamic_cast<Transactions*>(answer.RawDispatch());
  ASSERT_TRUE(list);
  EXPECT_EQ(AsTransaction(list->ItemByKey(std::to_string(id(kept))))->PaymentId(), kept);
  EXPECT_EQ(AsTransaction(list->ItemByKey(std::to_string(id(paymentless))))->id(), 0);  /* nothing to join */
  EXPECT_TRUE(app->shell->errors.empty());
}

}  // namespace
}  // namespace donations
