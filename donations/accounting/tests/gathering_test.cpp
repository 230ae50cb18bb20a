// Gathering ledger rows into journal entries, to the cent: detailed entries per payment or
// pledge row with their references, summary entries per period, lines per account (income per
// fund and class), refunds netting to zero, and amounts taken to the cent.
#include <gtest/gtest.h>

#include "accounting/JournalGathering.h"

namespace donations::accounting {
namespace {

constexpr double kMar3 = 46815;   // 2028-03-03
constexpr double kMar28 = 46840;  // 2028-03-28
constexpr double kApr2 = 46845;   // 2028-04-02

const LedgerAccount kBank{"Checking", "Asset"};
const LedgerAccount kGifts{"Individual Gifts", "Income"};
const LedgerAccount kReceivable{"Pledges Receivable", "Accounts Receivable"};

com::Currency Money(double amount) { return com::Currency{static_cast<std::int64_t>(amount * 10000 + (amount < 0 ? -0.5 : 0.5))}; }

LedgerRow Gift(std::int32_t id, std::int32_t payment, double amount, std::int32_t fund = 1, std::int32_t cls = 1,
               double day = kMar3) {
  LedgerRow r;
  r.id = id;
  r.paymentId = payment;
  r.fundId = fund;
  r.classId = cls;
  r.paymentTypeId = 2;
  r.debit = kBank;
  r.credit = kGifts;
  r.transactionDate = com::Date{day};
  r.giftDate = com::Date{day};
  r.amount = Money(amount);
  r.donorId = 7;
  r.itemFriendlyDisplay = "Benivo Donors";
  return r;
}

GatheringContext Context(std::int32_t summary, std::int32_t period) {
  GatheringContext c;
  c.summaryType = summary;
  c.summaryPeriod = period;
  c.nameFormat = "FirstLast";
  c.today = com::Date{kApr2 + 0.75};
  c.donors[7] = {"Smith, Ann", "Ann Smith"};
  c.funds = {{1, "General"}, {2, "Building"}};
  c.classes = {{1, "Unrestricted"}, {2, "Restricted"}};
  c.paymentTypeText = [](std::int32_t id) { return id == 1 ? std::string("Cash") : std::string("Check"); };
  return c;
}

struct Line {
  std::string account;
  double amount;
  std::string fund, klass, paymentType;
};

void ExpectLines(const JournalEntryDraft& e, const std::vector<Line>& want) {
  ASSERT_EQ(e.lines.size(), want.size()) << e.key;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(e.lines[i].accountName, want[i].account) << e.key << " line " << i;
    EXPECT_EQ(e.lines[i].amount, Money(want[i].amount)) << e.key << " line " << i;
    EXPECT_EQ(e.lines[i].fundName, want[i].fund) << e.key << " line " << i;
    EXPECT_EQ(e.lines[i].className, want[i].klass) << e.key << " line " << i;
    EXPECT_EQ(e.lines[i].paymentType, want[i].paymentType) << e.key << " line " << i;
  }
}

TEST(JournalGathering, ADetailedPaymentSplitOverTwoFundsIsOneEntryWithAnIncomeLinePerFund) {
  JournalGathering g(Context(100, 0));
  auto split = Gift(11, 5, 60.10, 1, 1);
  split.checkNumber = " 1042";
  g.Add(split, 1);
  g.Add(Gift(12, 5, 39.905, 2, 2), 2);  // a fraction of a cent is taken to the cent
  ASSERT_EQ(g.Count(), 1u);
  const JournalEntryDraft& e = *g.Find("Gift5");
  EXPECT_EQ(e.customerName, "Ann Smith");
  EXPECT_EQ(e.refNumber, " 1042");  // untrimmed
  EXPECT_FALSE(e.pledgeEntry);
  EXPECT_EQ(e.transactionId, 12);
  EXPECT_EQ(e.sequence, 2);
  ExpectLines(e, {{"Checking", -100.01, "", "", "Check"},
                  {"Individual Gifts", 60.10, "General", "Unrestricted", ""},
                  {"Individual Gifts", 39.91, "Building", "Restricted", ""}});
}

TEST(JournalGathering, KeysReferencesAndNamesOfDetailedEntries) {
  auto context = Context(100, 1);
  context.nameFormat = "LastFirst";
  JournalGathering g(std::move(context));
  auto cash = Gift(1, 1, 10);
  cash.paymentTypeId = 1;
  cash.checkNumber = "99";
  g.Add(cash, 1);
  auto blank = Gift(2, 2, 10);
  blank.checkNumber = "   ";
  g.Add(blank, 2);
  auto pledge = Gift(3, 3, 250);
  pledge.debit = kReceivable;
  g.Add(pledge, 3);
  auto later = Gift(4, 1, 5, 1, 1, kMar28);  // the same payment, a later gift date
  g.Add(later, 4);

  EXPECT_EQ(g.Find("Gift1")->refNumber, "Cash");
  EXPECT_EQ(g.Find("Gift1")->customerName, "Smith, Ann");
  EXPECT_EQ(g.Find("Gift1")->transactionDate.days, kMar28);  // the latest gift date of its rows
  EXPECT_EQ(g.Find("Gift1")->sequence, 4);
  EXPECT_EQ(g.Find("Gift2")->refNumber, "");
  const JournalEntryDraft* p = g.Find("Pledge3");
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->pledgeEntry);
  EXPECT_EQ(p->refNumber, "");
  ExpectLines(*p, {{"Pledges Receivable", -250, "", "", ""}, {"Individual Gifts", 250, "General", "Unrestricted", ""}});
  // Ordered by the last row folded in.
  const auto ordered = g.BySequence();
  ASSERT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered[0]->key, "Gift2");
  EXPECT_EQ(ordered[1]->key, "Pledge3");
  EXPECT_EQ(ordered[2]->key, "Gift1");
}

TEST(JournalGathering, SummaryEntriesFollowThePeriod) {
  struct Case {
    std::int32_t period;
    std::vector<std::string> keys;
    double firstDate;
  } cases[] = {
      {4, {"3/1/2028", "4/1/2028"}, 46813},                 // by gift month: 3 and 28 March share 1 March
      {2, {"3/1/2028", "4/1/2028"}, 46813},                 // by transaction month
      {1, {"3/3/2028", "3/28/2028", "4/2/2028"}, kMar3},    // by transaction date
      {3, {"3/3/2028", "3/28/2028", "4/2/2028"}, kMar3},
      {0, {"4/2/2028"}, kApr2},                             // one entry dated the day of the post
  };
  for (const auto& c : cases) {
    JournalGathering g(Context(101, c.period));
    g.Add(Gift(1, 1, 10, 1, 1, kMar3 + 0.4), 1);
    g.Add(Gift(2, 2, 20, 1, 1, kMar28), 2);
    g.Add(Gift(3, 3, 30, 1, 1, kApr2), 3);
    const auto ordered = g.BySequence();
    ASSERT_EQ(ordered.size(), c.keys.size()) << c.period;
    for (std::size_t i = 0; i < ordered.size(); ++i) EXPECT_EQ(ordered[i]->key, c.keys[i]) << c.period;
    EXPECT_EQ(ordered[0]->transactionDate.days, c.firstDate) << c.period;
    EXPECT_EQ(ordered[0]->customerName, "Benivo Donors") << c.period;
    EXPECT_EQ(ordered[0]->lines[0].paymentType, "") << c.period;  // summary lines name no payment type
  }
}

TEST(JournalGathering, ARefundNetsTheLinesBackToZero) {
  JournalGathering g(Context(101, 0));
  g.Add(Gift(1, 1, 125.5), 1);
  auto refund = Gift(2, 1, 125.5);
  std::swap(refund.debit, refund.credit);
  g.Add(refund, 2);
  auto other = Gift(3, 2, 40, 2, 2);
  g.Add(other, 3);
  const JournalEntryDraft& e = *g.BySequence()[0];
  ExpectLines(e, {{"Checking", -40, "", "", ""},
                  {"Individual Gifts", 0, "General", "Unrestricted", ""},
                  {"Individual Gifts", 40, "Building", "Restricted", ""}});
  EXPECT_FALSE(e.AllLinesZero());

  JournalGathering only(Context(100, 0));
  only.Add(Gift(1, 1, 125.5), 1);
  only.Add(refund, 2);
  EXPECT_TRUE(only.Find("Gift1")->AllLinesZero());
}

TEST(JournalGathering, AmountsAreTakenToTheCentHalvesAwayFromZero) {
  struct Case {
    std::int64_t scaled, cents;
  } cases[] = {{1234550, 1234600}, {1234549, 1234500}, {-1234550, -1234600}, {-49, 0}, {50, 100}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(ToCents(com::Currency{c.scaled}).scaled, c.cents) << c.scaled;
}

}  // namespace
}  // namespace donations::accounting
