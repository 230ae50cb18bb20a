// The user's choice for money received against a pledge, carried out on a schedule in memory:
// every choice value as a table of schedules before and after, the checks that refuse a page's
// bad figures before anything changes, the split over funds and the receipted shares with their
// rounding and remainders, and the decision values and routines the flow uses.
#include <gtest/gtest.h>

#include "com/error.h"
#include "schedule/PledgeSchedule.h"
#include "schedule_fixture.h"

namespace donations {
namespace {

using testing::ScheduleFixture;

// The base fixture supplies the clipboard and the helpers that build, receive and describe a
// schedule. This class adds the standard pledge of 400, and PaymentSplitTest derives from it to
// reuse the same set-up.
class PaymentChoiceTest : public ScheduleFixture {
 protected:
  // Four expected payments of 100 at month ends through a leap February.
  com::ComPtr<Payments> Pledge() {
    return Schedule({100, 100, 100, 100}, {Day(2024, 1, 31), Day(2024, 2, 29), Day(2024, 3, 31), Day(2024, 4, 30)});
  }
};

// An untouched payment as Describe prints it: expected amount/actual amount, then its ledger rows
// in brackets with action, amount and fund. The closing pair follows the booking: 4/2 for a pledge
// row on fund 1, 4/1 for money on fund 1, 3/1 for money on fund 2. A leading x marks a deleted
// payment.
constexpr const char* kOpen = "100/0 [Pledge 100 f1 4/2]";

// The whole schedule is compared as one text, so a choice that also changes a payment it should
// leave alone fails here, as does a surplus ledger row or an extra payment at the end.
TEST_F(PaymentChoiceTest, EveryChoiceAsSchedulesBeforeAndAfter) {
  struct Case {
    const char* adjust;
    const char* more;
    double received;
    // The money laid out over the payments in schedule order. For a spread or a merge it has to
    // add up to the amount received, as 100 + 100 + 50 + 0 = 250 does; the other choices leave it
    // empty.
    std::vector<double> working;
    // What the page would report as still owed, for instance 100 - 80 = 20, or 100 - 50 = 50 on
    // the third payment of a spread. It is given even where the choice drops it, to show that
    // "less1" schedules nothing.
    double unpaid;
    std::string after;
  };
  const std::string open = kOpen;
  const std::string rest3 = open + "; " + open + "; " + open;
  // With 250 received, "more2" fills payments 1 to 3 with 100, 100 and 50, while "more3" books all
  // 250 on the first and deletes the second and third. The 50 still missing is then dropped by
  // "less1", added as a fifth payment by "less2", or moved by "less3" onto the last payment, 100 +
  // 50 = 150.
  const Case cases[] = {
      {"less1", "", 80, {}, 0, "80/80 [Pledge Payment 80 f1 4/1]; " + rest3},
      {"more1", "", 150, {}, 0, "150/150 [Pledge Payment 150 f1 4/1]; " + rest3},
      {"less2", "", 80, {}, 20, "80/80 [Pledge Payment 80 f1 4/1]; " + rest3 + "; 20/0 [Pledge 20 f1 4/2]"},
      // The shortfall moves onto the last open payment, an excess comes off it.
      {"less3", "", 80, {}, 0, "80/80 [Pledge Payment 80 f1 4/1]; " + open + "; " + open + "; 120/0 [Pledge 120 f1 4/2]"},
      {"more4", "", 150, {}, 0, "150/150 [Pledge Payment 150 f1 4/1]; " + open + "; " + open + "; 50/0 [Pledge 50 f1 4/2]"},
      {"more4", "", 200, {}, 0, "200/200 [Pledge Payment 200 f1 4/1]; " + open + "; " + open + "; 0/0 [Pledge 0 f1 4/2]"},
      // 100 off a last payment of 100 is accepted; 150 off it is not, and the expected amount stays.
      {"more4", "", 250, {}, 0, "100/250 [Pledge Payment 250 f1 4/1]; " + rest3},
      {"more2", "less1", 250, {100, 100, 50, 0}, 50,
       "100/100 [Pledge Payment 100 f1 4/1]; 100/100 [Pledge Payment 100 f1 4/1]; 50/50 [Pledge Payment 50 f1 4/1]; " + open},
      {"more2", "less2", 250, {100, 100, 50, 0}, 50,
       "100/100 [Pledge Payment 100 f1 4/1]; 100/100 [Pledge Payment 100 f1 4/1]; 50/50 [Pledge Payment 50 f1 4/1]; " +
           open + "; 50/0 [Pledge 50 f1 4/2]"},
      {"more2", "less3", 250, {100, 100, 50, 0}, 50,
       "100/100 [Pledge Payment 100 f1 4/1]; 100/100 [Pledge Payment 100 f1 4/1]; 50/50 [Pledge Payment 50 f1 4/1]; "
       "150/0 [Pledge 150 f1 4/2]"},
      {"more3", "less1", 250, {100, 100, 50, 0}, 50,
       "250/250 [Pledge Payment 250 f1 4/1]; x100/0 [Pledge 100 f1 4/2]; x100/0 [Pledge 100 f1 4/2]; " + open},
      {"more3", "less2", 250, {100, 100, 50, 0}, 50,
       "250/250 [Pledge Payment 250 f1 4/1]; x100/0 [Pledge 100 f1 4/2]; x100/0 [Pledge 100 f1 4/2]; " + open +
           "; 50/0 [Pledge 50 f1 4/2]"},
      {"more3", "less3", 250, {100, 100, 50, 0}, 50,
       "250/250 [Pledge Payment 250 f1 4/1]; x100/0 [Pledge 100 f1 4/2]; x100/0 [Pledge 100 f1 4/2]; 150/0 [Pledge 150 f1 4/2]"},
      // "adjustmore" counts only after "more2" and "more3".
      {"less1", "less2", 80, {}, 20, "80/80 [Pledge Payment 80 f1 4/1]; " + rest3},
      {"LESS1", "", 80, {}, 0, "80/80 [Pledge Payment 80 f1 4/1]; " + rest3},
      {"More4", "", 150, {}, 0, "150/150 [Pledge Payment 150 f1 4/1]; " + open + "; " + open + "; 50/0 [Pledge 50 f1 4/2]"},
      // Any other value leaves the amounts, blanks around a choice making another value; the
      // money received is still booked.
      {" more4 ", "", 150, {}, 0, "100/150 [Pledge Payment 150 f1 4/1]; " + rest3},
      {"bogus", "", 80, {}, 0, "100/80 [Pledge Payment 80 f1 4/1]; " + rest3},
      {"", "", 80, {}, 0, "100/80 [Pledge Payment 80 f1 4/1]; " + rest3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.adjust) + "/" + c.more + " " + std::to_string(c.received));
    // This has to come before the pledge is built: the set-up steps below put the schedule and the
    // payment being received on the clipboard, and clearing later would lose them. Without it a
    // choice left by one case would leak into the next.
    app->shell->dialog->clipboard.clear();
    com::ComPtr<Payments> list = Pledge();
    Receive(*list, c.received);
    Working(*list, c.working);
    Put("adjust", com::Variant(c.adjust));
    Put("adjustmore", com::Variant(c.more));
    Put("sFund", com::Variant("1"));
    // The amount goes in as text, "20.000000" for 20, so the conversion of page text to currency
    // is exercised as well.
    Put("unpaidbalance", com::Variant(std::to_string(c.unpaid)));
    Put("createpaymentdate", com::Variant("5/30/2024"));
    schedule::ApplyPledgePaymentChoice(clipboard);
    EXPECT_EQ(Describe(*list), c.after);
  }
}

TEST_F(PaymentChoiceTest, TheBalancePaymentTakesThePledgesFundTheTypeAndTheDate) {
  com::ComPtr<Payments> list = Pledge();
  // The schedule's ledger rows are on fund 1. Moving only the gift row to fund 2 shows where the
  // new payment gets its fund, since the 2 expected below cannot come from those rows.
  Sql("UPDATE donor_gifts SET FKFund = 2 WHERE Id = " + std::to_string(list->GiftId()));
  Receive(*list, 80);
  // At counts from 1, so this is the payment being received. Its type is what the added payment
  // has to copy.
  At(*list, 1).Set(Payment::kTypeId, com::Variant(std::int32_t{2}));
  Put("adjust", com::Variant("less2"));
  Put("unpaidbalance", com::Variant("20"));
  Put("createpaymentdate", com::Variant("2/29/2024"));
  schedule::ApplyPledgePaymentChoice(clipboard);
  ASSERT_EQ(list->List()->Count(), 5u);
  Payment& added = At(*list, 5);
  // The routine works in memory only, so the added payment must still be new, and it must be
  // flagged for the history, for a later save to store it.
  EXPECT_TRUE(added.IsNew());
  EXPECT_TRUE(added.HistoryRecord().ToBool());
  EXPECT_EQ(added.ExpectedDate().RawDate().days, Day(2024, 2, 29));
  EXPECT_EQ(added.Get(Payment::kFKFund).ToInt32(), 2);
  EXPECT_EQ(added.Get(Payment::kTypeId).ToInt32(), 2);
  const Transaction* row = AsTransaction(added.GetTransactions()->items()[0]);
  EXPECT_EQ(row->Action(), "Pledge");
  EXPECT_TRUE(row->IsPledgePayment());
  EXPECT_EQ(row->Amount(), Cy(20));
  EXPECT_EQ(row->FundId(), 2);
  // Class 7 comes with fund 2, as in the split test below, so the row was booked with the fund's
  // class and not just given its number.
  EXPECT_EQ(row->ClassId(), 7);
  // The fund came from the pledge's gift row, opened through the donors module.
  ASSERT_EQ(donor->opened.size(), 1u);
  EXPECT_EQ(donor->opened[0]->id, list->GiftId());
}

TEST_F(PaymentChoiceTest, APledgeNotStoredYetTakesTheFundOfThePaymentReceived) {
  com::ComPtr<Payments> list = Pledge();
  // No gift row has this id, so AddBalancePayment finds no record and falls back to the fund of
  // the payment being received, set to 2 below. Keeping fund 0 instead would leave the new row
  // without accounts to book to.
  list->SetGiftId(-1);
  Receive(*list, 80);
  At(*list, 1).Set(Payment::kFKFund, com::Variant(std::int32_t{2}));
  Put("adjust", com::Variant("less2"));
  Put("unpaidbalance", com::Variant("20"));
  Put("createpaymentdate", com::Variant("3/31/2024"));
  // Makes SavePledgePayment return as soon as the choice is applied, before it opens a
  // transaction. The test thus goes through the public entry point and still finds the schedule
  // unsaved.
  Put("dont-save", com::Variant(true));
  schedule::SavePledgePayment(clipboard);
  ASSERT_EQ(list->List()->Count(), 5u);
  EXPECT_EQ(At(*list, 5).Get(Payment::kFKFund).ToInt32(), 2);
  EXPECT_EQ(AsTransaction(At(*list, 5).GetTransactions()->items()[0])->FundId(), 2);
}

TEST_F(PaymentChoiceTest, TheSpreadCopiesTheReceivedDetailsOntoTheCoveredPayments) {
  com::ComPtr<Payments> list = Pledge();
  Receive(*list, 250);
  // The details are set on the payment being received alone, so whatever the loop below finds on
  // payments 2 and 3 was copied there by the spread.
  Payment& next = At(*list, 1);
  next.Set(Payment::kCheckNumber, com::Variant("1042"));
  next.SetCheckDate(com::Variant(com::Date{Day(2024, 1, 29)}));
  next.Set(Payment::kSecurityCompany, com::Variant("Acme"));
  next.SetCardNumber("4111111111111111");
  Working(*list, {100, 100, 50, 0});
  Put("adjust", com::Variant("more2"));
  Put("sFund", com::Variant("1"));
  schedule::ApplyPledgePaymentChoice(clipboard);
  // Payments 2 and 3 are the ones covered besides the first, with working amounts of 100 and 50.
  for (std::size_t i : {2u, 3u}) {
    Payment& p = At(*list, i);
    EXPECT_EQ(p.ActualDate().RawDate().days, Day(2024, 1, 31));
    EXPECT_EQ(p.Get(Payment::kCheckNumber).ToString(), "1042");
    EXPECT_EQ(p.checkDate().RawDate().days, Day(2024, 1, 29));
    EXPECT_EQ(p.Get(Payment::kSecurityCompany).ToString(), "Acme");
    EXPECT_EQ(p.CardNumber(), "4111111111111111");
    EXPECT_TRUE(p.HistoryRecord().ToBool());
    // Each keeps its own expected date.
    EXPECT_EQ(p.ExpectedDate().RawDate().days, i == 2 ? Day(2024, 2, 29) : Day(2024, 3, 31));
  }
  // A working amount of 0 means not covered: the fourth payment gets no received date and so stays
  // open.
  EXPECT_TRUE(At(*list, 4).ActualDate().IsEmpty());
}

// One fund: the first ledger row of each covered payment, the next payment's included, is the
// one brought to the money received on it (the same row, updated in place). A further row would
// go on booking its pledge amount beside the money, so the payment keeps that first row alone.
TEST_F(PaymentChoiceTest, WithOneFundTheFirstRowOfEachCoveredPaymentTakesTheMoney) {
  com::ComPtr<Payments> list = Pledge();
  Receive(*list, 200);
  // Addresses rather than values, to tell a row updated in place from an equal row put in its
  // stead. The schedule holds the rows, so the addresses stay good while `list` lives.
  std::vector<const com::IDispatch*> firstRows;
  for (std::size_t i : {1u, 2u}) {
    auto extra = com::MakeObject<AccountingManage>()->GetNewTransaction(com::Variant(2), com::Variant(4));
    extra->SetAction("Pledge");
    extra->SetAmount(Cy(30));
    com::Variant key = com::Variant::Missing();
    At(*list, i).GetTransactions()->Add(com::Variant(extra), key);
    // Read after the extra row is added, which also fixes that the pledge row is still the first
    // of the two.
    firstRows.push_back(At(*list, i).GetTransactions()->items()[0].RawDispatch());
  }
  Working(*list, {100, 100, 0, 0});
  Put("adjust", com::Variant("more2"));
  Put("sFund", com::Variant("1"));
  schedule::ApplyPledgePaymentChoice(clipboard);
  EXPECT_EQ(Describe(*list), "100/100 [Pledge Payment 100 f1 4/1]; 100/100 [Pledge Payment 100 f1 4/1]; " +
                                 std::string(kOpen) + "; " + kOpen);
  for (std::size_t i : {1u, 2u}) {
    const Transaction* row = AsTransaction(At(*list, i).GetTransactions()->items()[0]);
    // Both sides are compared as IDispatch pointers, the type in which the address was noted.
    EXPECT_EQ(static_cast<const com::IDispatch*>(row), firstRows[i - 1]) << i;
    EXPECT_TRUE(row->IsPledgePayment());
    // The half day is noon: the row carries the fixture's clock time, not just the date of the
    // payment.
    EXPECT_EQ(row->TransactionDate().days, Day(2024, 1, 31) + 0.5);
  }
}

// The cases cover the sum of a spread, the rows of a split, the balance, its date and the fund. A
// refusal halfway through would leave the schedule partly changed in memory, so the checks have to
// run before the first write, and the comparison at the end holds them to that.
TEST_F(PaymentChoiceTest, BadFiguresAreRefusedBeforeAnythingChanges) {
  struct Case {
    const char* name;
    const char* adjust;
    const char* more;
    double received;
    std::vector<double> working;
    const char* fund;
    const char* unpaid;
    const char* date;
    bool splitRows;  // the next payment's rows: 60 on fund 1 and 30 on fund 2 (not 100)
  };
  // The first two spreads add up to 240 and 260 against 250 received. Fund "1000" asks for the
  // split held in the payment's own rows, which fails with no rows at all and with 60 + 30 = 90
  // against 100. "soon" and "fifty" are texts that convert to no date and no amount.
  const Case cases[] = {
      {"working amounts short of the money", "more2", "less1", 250, {100, 100, 40, 0}, "1", "", "", false},
      {"working amounts beyond the money", "more3", "less1", 250, {100, 100, 60, 0}, "1", "", "", false},
      {"a spread of nothing", "more2", "less1", 0, {}, "1", "", "", false},
      {"a split without split rows", "less1", "", 100, {}, "1000", "", "", false},
      {"a split that does not add up", "less1", "", 100, {}, "1000", "", "", true},
      {"no balance to schedule", "less2", "", 80, {}, "1", "0", "5/30/2024", false},
      {"a balance without a date", "less2", "", 80, {}, "1", "20", "", false},
      {"a balance with no date in it", "more2", "less2", 250, {100, 100, 50, 0}, "1", "50", "soon", false},
      {"an amount that is no amount", "more3", "less3", 250, {100, 100, 50, 0}, "1", "fifty", "", false},
      {"a fund that is no fund", "less1", "", 80, {}, "general", "", "", false},
      {"a spread without a fund", "more2", "less1", 250, {100, 100, 50, 0}, "", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->shell->dialog->clipboard.clear();
    com::ComPtr<Payments> list = Pledge();
    Receive(*list, c.received);
    Working(*list, c.working);
    Transactions& rows = *At(*list, 1).GetTransactions();
    // The pledge row made with the schedule would otherwise count as a row to split by, and the
    // case without split rows would not be what its name says.
    rows.RemoveAll();
    if (c.splitRows)
      for (auto [fund, amount] : {std::pair{1, 60.0}, std::pair{2, 30.0}}) {
        auto row = com::MakeObject<AccountingManage>()->GetNewTransaction(com::Variant(fund), com::Variant(1));
        row->SetAmount(Cy(amount));
        com::Variant key = com::Variant::Missing();
        rows.Add(com::Variant(row), key);
      }
    Put("adjust", com::Variant(c.adjust));
    Put("adjustmore", com::Variant(c.more));
    Put("sFund", com::Variant(c.fund));
    Put("unpaidbalance", com::Variant(c.unpaid));
    Put("createpaymentdate", com::Variant(c.date));
    // Taken after the rows are rearranged, so a difference at the end can only come from the
    // refused call.
    const std::string before = Describe(*list);
    try {
      schedule::ApplyPledgePaymentChoice(clipboard);
      // This records the failure without throwing, so the catch below does not swallow it and the
      // remaining checks of the case still run.
      ADD_FAILURE() << "not refused";
    } catch (const com::ComError& e) {
      // The code Refuse raises. A conversion error that slipped through uncaught would carry
      // another number and fail here, even though it is a ComError too.
      EXPECT_EQ(e.number(), 1717);
      EXPECT_FALSE(e.description().empty());
    }
    EXPECT_EQ(Describe(*list), before);
    EXPECT_EQ(list->List()->Count(), 4u);
  }
}

// The next payment's ledger rows split the 100 received: 60 on fund 1 and 40 on fund 2.
class PaymentSplitTest : public PaymentChoiceTest {
 protected:
  // Builds three payments of 100, receives 100 on the first and replaces that payment's ledger
  // rows with the given split. The split has to total 100, or the choice is refused. The working
  // amounts are left to the test, which must set them before applying the choice.
  com::ComPtr<Payments> SplitPledge(const std::vector<std::pair<int, double>>& split) {
    com::ComPtr<Payments> list = Schedule({100, 100, 100}, {Day(2023, 1, 31), Day(2023, 2, 28), Day(2023, 3, 31)});
    Receive(*list, 100);
    Transactions& rows = *At(*list, 1).GetTransactions();
    // The original pledge row of 100 has to go first, or it would be added to the split and the
    // rows would come to 200.
    rows.RemoveAll();
    for (auto [fund, amount] : split) {
      auto row = com::MakeObject<AccountingManage>()->GetNewTransaction(com::Variant(fund), com::Variant(1));
      row->SetAmount(Cy(amount));
      com::Variant key = com::Variant::Missing();
      rows.Add(com::Variant(row), key);
    }
    Put("adjust", com::Variant("more2"));
    // The fund value that sends the choice to the rows of the payment for the real funds and their
    // shares.
    Put("sFund", com::Variant("1000"));
    return list;
  }
};

// The rows must agree both ways. Across a payment they give its working amount, as 20 + 13.34 =
// 33.34; down the schedule they give back the split, 20 + 20 + 20 = 60 for fund 1 and 13.34 +
// 13.33 + 13.33 = 40 for fund 2. That is why the payment being received takes what is left over
// instead of being rounded by itself.
TEST_F(PaymentSplitTest, EachCoveredPaymentIsSplitLikeTheMoneyAndTheRowsAddUp) {
  com::ComPtr<Payments> list = SplitPledge({{1, 60}, {2, 40}});
  Working(*list, {33.34, 33.33, 33.33});
  schedule::ApplyPledgePaymentChoice(clipboard);
  // 33.33 × 0.6 = 19.998 → 20.00, and fund 2 takes the remainder 13.33; the next payment keeps
  // 60 − 40.00 and 40 − 26.66.
  EXPECT_EQ(Describe(*list),
            "33.34/33.34 [Pledge Payment 20 f1 4/1, Pledge Payment 13.34 f2 3/1]; "
            "33.33/33.33 [Pledge Payment 20 f1 4/1, Pledge Payment 13.33 f2 3/1]; "
            "33.33/33.33 [Pledge Payment 20 f1 4/1, Pledge Payment 13.33 f2 3/1]");
  // The payments keep the split value as their fund; the real funds appear on their ledger rows
  // alone.
  EXPECT_EQ(At(*list, 1).Get(Payment::kFKFund).ToInt32(), 1000);
  EXPECT_EQ(At(*list, 2).Get(Payment::kFKFund).ToInt32(), 1000);
  const Transaction* row = AsTransaction(At(*list, 2).GetTransactions()->items()[1]);
  EXPECT_EQ(row->ClassId(), 7);
  // A row for a covered payment must name that payment, not the one whose split it was taken from.
  EXPECT_EQ(row->PaymentId(), At(*list, 2).id());
  EXPECT_EQ(row->TransactionDate().days, Day(2024, 1, 31) + 0.5);
}

TEST_F(PaymentSplitTest, TwoRowsOfOneFundCountTogether) {
  com::ComPtr<Payments> list = SplitPledge({{1, 30}, {2, 40}, {1, 30}});
  // The third payment is not covered, so it keeps its single pledge row while the first goes from
  // three rows to two.
  Working(*list, {50, 50, 0});
  schedule::ApplyPledgePaymentChoice(clipboard);
  // Fund 1 holds 60 of the 100: 30 goes to the second payment and 30 stays, on one row.
  EXPECT_EQ(Describe(*list),
            "50/50 [Pledge Payment 30 f1 4/1, Pledge Payment 20 f2 3/1]; "
            "50/50 [Pledge Payment 30 f1 4/1, Pledge Payment 20 f2 3/1]; 100/0 [Pledge 100 f1 4/2]");
}

TEST_F(PaymentChoiceTest, ReceiptedAmountsAreSharedInProportionRoundedHalfToEven) {
  struct Case {
    double received, receipted;
    std::vector<double> working;
    std::vector<double> shares;  // receipted amount of each covered payment, the next payment first
  };
  // The share is receipted over received, 4.5 / 9 = 0.5 in the second and third case. In the
  // third, 3.75 × 0.5 = 1.875 becomes 1.88, and the next payment keeps 4.5 - 2.38 - 1.88 = 0.24.
  // In the last, 33.33 × 0.1 gives 3.33 twice and leaves 10 - 6.66 = 3.34, so the shares still add
  // up to the receipted amount.
  const Case cases[] = {
      {300, 150, {100, 100, 100, 0}, {50, 50, 50}},
      // 4.25 × 0.5 = 2.125 → 2.12 and 4.75 × 0.5 = 2.375 → 2.38; the next payment keeps the rest.
      {9, 4.5, {0.5, 4.25, 4.25, 0}, {0.26, 2.12, 2.12}},
      {9, 4.5, {0.5, 4.75, 3.75, 0}, {0.24, 2.38, 1.88}},
      {100, 100, {33.34, 33.33, 33.33, 0}, {33.34, 33.33, 33.33}},
      {100, 10, {33.34, 33.33, 33.33, 0}, {3.34, 3.33, 3.33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.received);
    app->shell->dialog->clipboard.clear();
    com::ComPtr<Payments> list = Pledge();
    Receive(*list, c.received, c.receipted);
    Working(*list, c.working);
    Put("adjust", com::Variant("more2"));
    Put("sFund", com::Variant("1"));
    // This switches the sharing on; the block after the loop leaves it out to show the other
    // result.
    Put("donation-option-receiptedamount", com::Variant(true));
    schedule::ApplyPledgePaymentChoice(clipboard);
    for (std::size_t i = 0; i < c.shares.size(); ++i)
      EXPECT_EQ(At(*list, i + 1).Get(Payment::kReceiptedAmount).ToCurrency(), Cy(c.shares[i])) << i;
  }
  // Without the option every payment's receipted amount is its working amount.
  app->shell->dialog->clipboard.clear();
  com::ComPtr<Payments> list = Pledge();
  Receive(*list, 300, 150);
  // Sharing 150 of 300 would give 50 and 75 here, so the 100 and 150 expected below can only be
  // the working amounts themselves.
  Working(*list, {100, 150, 50, 0});
  Put("adjust", com::Variant("more2"));
  Put("sFund", com::Variant("1"));
  schedule::ApplyPledgePaymentChoice(clipboard);
  EXPECT_EQ(At(*list, 1).Get(Payment::kReceiptedAmount).ToCurrency(), Cy(100));
  EXPECT_EQ(At(*list, 2).Get(Payment::kReceiptedAmount).ToCurrency(), Cy(150));
}

TEST_F(PaymentChoiceTest, TheMergeMarksEveryOtherCoveredPaymentEvenOneAlreadyDeleted) {
  // Payments 1 and 2 end up with 100 each, which matches the 200 received. The 5 on the deleted
  // third payment would make it 205 if it were counted, so the merge is reached only because the
  // sum leaves deleted payments out.
  com::ComPtr<Payments> list = Pledge();
  Receive(*list, 200);
  Working(*list, {100, 0, 100, 0});
  At(*list, 3).SetDeleted(true);  // a page error the sum check cannot see
  At(*list, 2).Set(Payment::kWorkingAmount, com::Variant(Cy(100)));
  At(*list, 3).Set(Payment::kWorkingAmount, com::Variant(Cy(5)));
  Put("adjust", com::Variant("more3"));
  // No fund is put on the clipboard: the merge goes through without one, whereas a spread without
  // a fund is refused in the table of bad figures.
  schedule::ApplyPledgePaymentChoice(clipboard);
  EXPECT_TRUE(At(*list, 2).Deleted());
  // Each merged payment points to the one that took its money, and the third gets the pointer
  // although it was deleted beforehand.
  EXPECT_EQ(At(*list, 2).Get(Payment::kUpdatePaymentID).ToInt32(), At(*list, 1).id());
  EXPECT_EQ(At(*list, 3).Get(Payment::kUpdatePaymentID).ToInt32(), At(*list, 1).id());
  EXPECT_FALSE(At(*list, 4).Deleted());
  // With a working amount of 0 the fourth payment is not part of the merge, so it stays and points
  // nowhere.
  EXPECT_EQ(At(*list, 4).Get(Payment::kUpdatePaymentID).ToInt32(), 0);
}

TEST_F(PaymentChoiceTest, TheDecisionValues) {
  struct Case {
    const char* name;
    double received;
    std::vector<bool> receivedEarlier;  // payments 2..4 already received
    bool final;
    bool exceeds;
  };
  // The excess is compared with the last open payment, equality included: 150 - 100 = 50 is below
  // 100, while 200 - 100 = 100 reaches it. A shortfall of 20 gives -20 and never exceeds a
  // positive amount.
  const Case cases[] = {
      {"an overpayment below the last payment", 150, {false, false, false}, false, false},
      {"an overpayment equal to the last payment", 200, {false, false, false}, false, true},
      {"an underpayment", 80, {false, false, false}, false, false},
      // With every other payment received, the next payment is the last open one and is
      // compared with its own expected amount.
      {"the final payment, over by its own amount", 200, {true, true, true}, true, true},
      {"the final payment, over by less", 150, {true, true, true}, true, false},
      {"one later payment still open", 150, {true, false, true}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    com::ComPtr<Payments> list = Pledge();
    Receive(*list, c.received);
    // Entry 0 stands for payment 2, hence the offset: payment 1 is the one being received, and At
    // counts from 1.
    for (std::size_t i = 0; i < c.receivedEarlier.size(); ++i)
      if (c.receivedEarlier[i]) At(*list, i + 2).SetActualDate(com::Variant(com::Date{Day(2024, 1, 2)}));
    EXPECT_EQ(schedule::IsFinalPayment(clipboard), c.final);
    EXPECT_EQ(schedule::OverpaymentExceedsFinal(clipboard), c.exceeds);
  }
}

// Payments 2 and 3 share both date and amount, so only their order in the schedule can decide.
// Which one is picked shows in the amounts afterwards, 70 and 90.
TEST_F(PaymentChoiceTest, TheLastOpenPaymentIsTheLaterOfTwoOnTheSameDay) {
  com::ComPtr<Payments> list = Schedule({100, 70, 70}, {Day(2024, 1, 31), Day(2024, 3, 1), Day(2024, 3, 1)});
  Receive(*list, 80);
  // A negative amount is a shortfall. The routine subtracts it, so 70 - (-20) = 90 is expected on
  // the last payment.
  com::Currency shortfall = Cy(-20);
  bool moved = false;
  schedule::AdjustLastPayment(clipboard, shortfall, moved);
  EXPECT_TRUE(moved);
  EXPECT_EQ(At(*list, 2).Get(Payment::kExpectedAmount).ToCurrency(), Cy(70));
  EXPECT_EQ(At(*list, 3).Get(Payment::kExpectedAmount).ToCurrency(), Cy(90));
  EXPECT_TRUE(At(*list, 3).HistoryRecord().ToBool());
}

TEST_F(PaymentChoiceTest, ALastPaymentWithoutRowsGetsOneAndOneWithSeveralKeepsOne) {
  com::ComPtr<Payments> list = Pledge();
  Receive(*list, 80);
  // Without rows the routine takes its other branch and makes a pledge row itself instead of
  // re-booking the first one.
  At(*list, 4).GetTransactions()->RemoveAll();
  com::Currency shortfall = Cy(-20);
  bool moved = false;
  schedule::AdjustLastPayment(clipboard, shortfall, moved);
  ASSERT_TRUE(moved);
  ASSERT_EQ(At(*list, 4).GetTransactions()->Count(), 1);
  const Transaction* row = AsTransaction(At(*list, 4).GetTransactions()->items()[0]);
  EXPECT_EQ(row->Action(), "Pledge");
  EXPECT_EQ(row->Amount(), Cy(120));
  // The last payment already has an id, so the new row has to be given it at once, along with a
  // date. AddBalancePayment leaves both to the save, as its payment has no id yet.
  EXPECT_EQ(row->PaymentId(), At(*list, 4).id());
  EXPECT_EQ(row->TransactionDate().days, Day(2024, 1, 31) + 0.5);

  // A second pledge row would keep booking its amount beside the adjusted first one.
  auto extra = com::MakeObject<AccountingManage>()->GetNewTransaction(com::Variant(2), com::Variant(4));
  extra->SetAmount(Cy(30));
  com::Variant key = com::Variant::Missing();
  At(*list, 4).GetTransactions()->Add(com::Variant(extra), key);
  // The last payment now expects 120 and holds two rows, 120 on fund 1 and 30 on fund 2. Taking 20
  // off must bring the first row to 100 and remove the second.
  com::Currency excess = Cy(20);
  schedule::AdjustLastPayment(clipboard, excess, moved);
  EXPECT_TRUE(moved);
  // Payments are joined by "; " and rows within a payment by ", ", so the text after the last "; "
  // is the whole last payment, including any row that should have gone.
  EXPECT_EQ(Describe(*list).substr(Describe(*list).rfind("; ") + 2), "100/0 [Pledge 100 f1 4/2]");
}

}  // namespace
}  // namespace donations
