// Gathering ledger rows into the post's journal entries, to the cent: detailed entries per
// payment or pledge row with their references, summary entries per period, lines per account
// (income per fund and class), refunds netting to zero, amounts taken to the cent, and a row
// that cannot be folded reported in the post's status.
#include <gtest/gtest.h>

#include <stdexcept>

#include "com/convert.h"

#include "accounting/JournalGathering.h"
#include "ledger/Account.h"
#include "ledger/Transaction.h"

namespace donations::accounting {
namespace {

constexpr double kMar3 = 46815;   // 2028-03-03
constexpr double kMar28 = 46840;  // 2028-03-28
constexpr double kApr2 = 46845;   // 2028-04-02

struct AccountInfo {
  std::string name, type;
};
const AccountInfo kBank{"Checking", "Asset"};
const AccountInfo kGifts{"Individual Gifts", "Income"};
const AccountInfo kReceivable{"Pledges Receivable", "Accounts Receivable"};

com::Currency Money(double amount) { return com::Currency{static_cast<std::int64_t>(amount * 10000 + (amount < 0 ? -0.5 : 0.5))}; }

com::ComPtr<Account> MakeAccount(const AccountInfo& info) {
  auto a = com::MakeObject<Account>();
  a->SetName(info.name);
  a->SetAccountType(info.type);
  return a;
}

// A ledger row as the post loads it, with the list item that stands for it.
struct Row {
  com::ComPtr<Transaction> t = com::MakeObject<Transaction>();
  RowItem item{7, "Benivo Donors"};
  Row& Accounts(const AccountInfo& debit, const AccountInfo& credit) {
    t->SetAccounts(MakeAccount(credit), MakeAccount(debit));
    return *this;
  }
};

Row Gift(std::int32_t id, std::int32_t payment, double amount, std::int32_t fund = 1, std::int32_t cls = 1,
         double day = kMar3) {
  Row r;
  r.t->SetId(id);
  r.t->SetPaymentId(payment);
  r.t->SetFundId(fund);
  r.t->SetClassId(cls);
  r.t->SetPaymentTypeId(2);
  r.Accounts(kBank, kGifts);
  r.t->SetTransactionDate(com::Date{day});
  r.t->SetDonationPledgeDate(com::Date{day});
  r.t->SetAmount(Money(amount));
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

// The gathering of one post with the status it reports into.
struct Post {
  explicit Post(GatheringContext c) : g(std::move(c), com::MakeObject<QBJournalEntries>()) {}
  void Add(const Row& r, std::int32_t number) { g.LoadJournalEntry(r.item, *r.t, number, status); }
  QBJournalEntry* Find(const std::string& key) const { return EntryOf(g.Entries().ItemByKey(com::Variant(key))); }
  // The entries in the order the post sends them.
  std::vector<QBJournalEntry*> Sorted() const { return EntriesBySequence(g.Entries()); }
  JournalGathering g;
  PostStatus status;
};

struct Line {
  std::string account;
  double amount;
  std::string fund, klass, paymentType;
};

void ExpectLines(QBJournalEntry& e, const std::vector<Line>& want) {
  auto lines = e.JournalAccounts();
  ASSERT_EQ(lines->Count(), want.size()) << e.Key();
  for (std::size_t i = 0; i < want.size(); ++i) {
    const QBJournalAccount* l = LineOf(lines->Item(i + 1));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->AccountName(), want[i].account) << e.Key() << " line " << i;
    EXPECT_EQ(l->Amount(), Money(want[i].amount)) << e.Key() << " line " << i;
    EXPECT_EQ(l->FundName(), want[i].fund) << e.Key() << " line " << i;
    EXPECT_EQ(l->ClassName(), want[i].klass) << e.Key() << " line " << i;
    EXPECT_EQ(l->PaymentType(), want[i].paymentType) << e.Key() << " line " << i;
    EXPECT_FALSE(l->Posted());
  }
}

TEST(JournalGathering, ADetailedPaymentSplitOverTwoFundsIsOneEntryWithAnIncomeLinePerFund) {
  Post g(Context(100, 0));
  auto split = Gift(11, 5, 60.10, 1, 1);
  split.t->SetCheckNumber(" 1042");
  g.Add(split, 1);
  g.Add(Gift(12, 5, 39.905, 2, 2), 2);  // a fraction of a cent is taken to the cent
  ASSERT_EQ(g.g.Entries().Count(), 1);
  QBJournalEntry& e = *g.Find("Gift5");
  EXPECT_EQ(e.Key(), "Gift5");
  EXPECT_EQ(e.PaymentId(), 5);
  EXPECT_EQ(e.CustomerName(), "Ann Smith");
  EXPECT_EQ(e.RefNumber(), " 1042");  // untrimmed
  EXPECT_FALSE(e.PledgeEntry());
  EXPECT_EQ(e.TransactionId(), 12);
  EXPECT_EQ(e.Sequence(), 2);
  ExpectLines(e, {{"Checking", -100.01, "", "", "Check"},
                  {"Individual Gifts", 60.10, "General", "Unrestricted", ""},
                  {"Individual Gifts", 39.91, "Building", "Restricted", ""}});
  auto lines = e.JournalAccounts();
  EXPECT_EQ(LineOf(lines->Item(1))->Key(), "checking");
  EXPECT_EQ(LineOf(lines->Item(3))->Key(), "individual gifts2\x1f" "2");
  EXPECT_TRUE(LineOf(lines->Item(3))->IncomeLine());
  EXPECT_FALSE(LineOf(lines->Item(1))->IncomeLine());
  EXPECT_FALSE(g.status.failed);
}

// Ids whose digits run together the same way (fund 1 class 12, fund 11 class 2) are two funds'
// income, each on its own line under its own names.
TEST(JournalGathering, FundsAndClassesWhoseIdsRunTogetherKeepTheirOwnLines) {
  GatheringContext c = Context(101, 0);
  c.funds[11] = "Endowment";
  c.classes[12] = "Temporarily Restricted";
  Post g(c);
  g.Add(Gift(1, 1, 25, 1, 12), 1);
  g.Add(Gift(2, 2, 40, 11, 2), 2);
  ASSERT_EQ(g.g.Entries().Count(), 1);
  ExpectLines(*g.Sorted()[0], {{"Checking", -65, "", "", ""},
                               {"Individual Gifts", 25, "General", "Temporarily Restricted", ""},
                               {"Individual Gifts", 40, "Endowment", "Restricted", ""}});
}

TEST(JournalGathering, KeysReferencesAndNamesOfDetailedEntries) {
  auto context = Context(100, 1);
  context.nameFormat = "LastFirst";
  Post g(std::move(context));
  auto cash = Gift(1, 1, 10);
  cash.t->SetPaymentTypeId(1);
  cash.t->SetCheckNumber("99");
  g.Add(cash, 1);
  auto blank = Gift(2, 2, 10);
  blank.t->SetCheckNumber("   ");
  g.Add(blank, 2);
  auto pledge = Gift(3, 3, 250);
  pledge.Accounts(kReceivable, kGifts);
  g.Add(pledge, 3);
  auto later = Gift(4, 1, 5, 1, 1, kMar28);  // the same payment, a later gift date
  g.Add(later, 4);
  g.Add(Gift(5, 6, 5, 1, 1, kMar3), 10);

  EXPECT_EQ(g.Find("Gift1")->RefNumber(), "Cash");
  EXPECT_EQ(g.Find("Gift1")->CustomerName(), "Smith, Ann");
  EXPECT_EQ(g.Find("Gift1")->TransactionDate().days, kMar28);  // the latest gift date of its rows
  EXPECT_EQ(g.Find("Gift1")->Sequence(), 4);
  EXPECT_EQ(g.Find("Gift2")->RefNumber(), "");
  QBJournalEntry* p = g.Find("Pledge3");
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->PledgeEntry());
  EXPECT_EQ(p->RefNumber(), "");
  ExpectLines(*p, {{"Pledges Receivable", -250, "", "", ""}, {"Individual Gifts", 250, "General", "Unrestricted", ""}});
  // Sorted by the number of the last row folded in, compared as text: 10 before 2.
  const auto ordered = g.Sorted();
  ASSERT_EQ(ordered.size(), 4u);
  EXPECT_EQ(ordered[0]->Key(), "Gift6");
  EXPECT_EQ(ordered[1]->Key(), "Gift2");
  EXPECT_EQ(ordered[2]->Key(), "Pledge3");
  EXPECT_EQ(ordered[3]->Key(), "Gift1");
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
    Post g(Context(101, c.period));
    g.Add(Gift(1, 1, 10, 1, 1, kMar3 + 0.4), 1);
    g.Add(Gift(2, 2, 20, 1, 1, kMar28), 2);
    g.Add(Gift(3, 3, 30, 1, 1, kApr2), 3);
    const auto ordered = g.Sorted();
    ASSERT_EQ(ordered.size(), c.keys.size()) << c.period;
    for (std::size_t i = 0; i < ordered.size(); ++i) EXPECT_EQ(ordered[i]->Key(), c.keys[i]) << c.period;
    EXPECT_EQ(ordered[0]->TransactionDate().days, c.firstDate) << c.period;
    EXPECT_EQ(ordered[0]->CustomerName(), "Benivo Donors") << c.period;
    // Summary lines name no payment type.
    EXPECT_EQ(LineOf(ordered[0]->JournalAccounts()->Item(1))->PaymentType(), "") << c.period;
  }
}

TEST(JournalGathering, ARefundNetsTheLinesBackToZero) {
  Post g(Context(101, 0));
  g.Add(Gift(1, 1, 125.5), 1);
  auto refund = Gift(2, 1, 125.5);
  refund.Accounts(kGifts, kBank);
  g.Add(refund, 2);
  g.Add(Gift(3, 2, 40, 2, 2), 3);
  QBJournalEntry& e = *g.Sorted()[0];
  ExpectLines(e, {{"Checking", -40, "", "", ""},
                  {"Individual Gifts", 0, "General", "Unrestricted", ""},
                  {"Individual Gifts", 40, "Building", "Restricted", ""}});
  EXPECT_FALSE(AllLinesZero(e));

  Post only(Context(100, 0));
  only.Add(Gift(1, 1, 125.5), 1);
  only.Add(refund, 2);
  EXPECT_TRUE(AllLinesZero(*only.Find("Gift1")));
}

// A refund that turns the bank line into a net credit sends it in the second pass, after the
// debits of the paying accounts and the credits of the income accounts; a line of 0 is not sent.
TEST(JournalGathering, LinesGoOutDebitsAndIncomeCreditsFirst) {
  Post g(Context(101, 0));
  g.Add(Gift(1, 1, 50, 1, 1), 1);
  auto refund = Gift(2, 2, 80, 2, 2);
  refund.Accounts(kGifts, kBank);
  g.Add(refund, 2);
  g.Add(Gift(3, 3, 10, 3, 3), 3);
  auto back = Gift(4, 4, 10, 3, 3);
  back.Accounts(kGifts, kBank);
  g.Add(back, 4);
  QBJournalEntry& e = *g.Sorted()[0];
  ExpectLines(e, {{"Checking", 30, "", "", ""},
                  {"Individual Gifts", 50, "General", "Unrestricted", ""},
                  {"Individual Gifts", -80, "Building", "Restricted", ""},
                  {"Individual Gifts", 0, "", "", ""}});
  std::vector<std::string> order;
  for (const QBJournalAccount* l : LinesInPostingOrder(e)) order.push_back(l->Key());
  EXPECT_EQ(order, (std::vector<std::string>{"individual gifts1\x1f" "1", "checking", "individual gifts2\x1f" "2"}));
  EXPECT_FALSE(LineOf(e.JournalAccounts()->Item(4))->Posted());
  EXPECT_TRUE(LineOf(e.JournalAccounts()->Item(1))->Posted());
}

// A row the gathering cannot fold is reported by the routine that failed; the rows before it
// stay folded.
TEST(JournalGathering, ARowThatCannotBeFoldedIsReportedInTheStatus) {
  struct Case {
    std::int32_t summary;
    bool noCredit, unknownDonor;
    std::string report;
  } cases[] = {
      {100, false, true, "QBManage:LoadJournalEntry:Object variable or With block variable not set<br>"},
      {100, true, false, "QBManage:LoadJournalEntry:Object variable or With block variable not set<br>"},
      {101, true, false, "QBManage:LoadJournalAccount:Object variable or With block variable not set<br>"},
  };
  for (const auto& c : cases) {
    Post g(Context(c.summary, 0));
    g.Add(Gift(1, 1, 10), 1);
    auto bad = Gift(2, 2, 10);
    if (c.noCredit) bad.t->SetAccounts(nullptr, MakeAccount(kBank));
    if (c.unknownDonor) bad.item.donorId = 99;
    g.Add(bad, 2);
    EXPECT_TRUE(g.status.failed) << c.report;
    EXPECT_EQ(g.status.message, c.report);
    EXPECT_EQ(g.Find(c.summary == 100 ? "Gift1" : "4/2/2028")->JournalAccounts()->Count(), 2u) << c.report;
  }
}

TEST(JournalGathering, AmountsAreTakenToTheCentHalvesAwayFromZero) {
  struct Case {
    std::int64_t scaled, cents;
  } cases[] = {{1234550, 1234600}, {1234549, 1234500}, {-1234550, -1234600}, {-49, 0}, {50, 100}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(ToCents(com::Currency{c.scaled}).scaled, c.cents) << c.scaled;
}

// The separators while the entries go out: "," and "." only outside the United States, for a
// package before release 17 and while the skipping setting is off; the user's own afterwards,
// also when the commit fails.
TEST(SeparatorCorrection, OnlyOldReleasesOutsideTheUnitedStatesAndTheUsersOwnAfterwards) {
  struct Case {
    bool skip;
    std::int32_t country, major;
    bool applies;
  } cases[] = {{false, 49, 16, true}, {false, 44, 0, true},  {false, 49, 17, false},
               {false, 1, 16, false}, {true, 49, 16, false}, {true, 1, 20, false}};
  for (const auto& c : cases)
    EXPECT_EQ(SeparatorCorrectionApplies(c.skip, c.country, c.major), c.applies) << c.skip << " " << c.country << " " << c.major;

  const com::RegionalSettings before = com::Regional();
  com::RegionalSettings german = before;
  german.decimalSeparator = ",";
  german.thousandsSeparator = ".";
  com::SetRegional(german);
  for (bool apply : {true, false}) {
    {
      SeparatorCorrection during(apply);
      EXPECT_EQ(com::Regional().decimalSeparator, apply ? "." : ",") << apply;
      EXPECT_EQ(com::Regional().thousandsSeparator, apply ? "," : ".") << apply;
      during.Restore();
      EXPECT_EQ(com::Regional().decimalSeparator, ",") << apply;
    }
    try {
      SeparatorCorrection during(apply);
      throw std::runtime_error("the commit failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(com::Regional().decimalSeparator, ",") << apply;
    EXPECT_EQ(com::Regional().thousandsSeparator, ".") << apply;
  }
  com::SetRegional(before);
}

TEST(SeparatorCorrection, TheCountryIsTheTelephoneCodeOfTheUsersLocale) {
  const char* saved = std::getenv("LC_ALL");
  const std::string keep = saved ? saved : "";
  struct Case {
    const char* locale;
    std::int32_t country;
  } cases[] = {{"en_US.UTF-8", 1}, {"de_DE.UTF-8", 49}, {"en_GB", 44}, {"C", 1}, {"xx_NOWHERE", 1}};
  for (const auto& c : cases) {
    ::setenv("LC_ALL", c.locale, 1);
    EXPECT_EQ(DefaultCountryCode(), c.country) << c.locale;
  }
  if (saved) ::setenv("LC_ALL", keep.c_str(), 1);
  else ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace donations::accounting
