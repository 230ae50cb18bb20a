// The lines of payments and links: credits keyed by their TxnID, applied-to lines with their
// discount account, checks and forms, and links read from a reply and written back.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "canned_company.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/base/txnAppliedTo.h"
#include "tandrel/base/txnLinkedTransaction.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {
namespace {

using testing::Reply;
// Answers 0 when the call raises nothing, so one comparison serves accepted and refused calls
// alike.
constexpr auto ErrorOf = testing::RaisedNumber;

// Starts each test with two accounts already held, one Income and one AccountsReceivable, so that
// discount accounts can be looked up by name.
class PaymentLinesTest : public testing::CannedCompanyTest {
 protected:
  void SetUp() override {
    CannedCompanyTest::SetUp();
    processor->replies = {Reply(
        "<AccountQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
        "<AccountRet><ListID>A1</ListID><Name>Discounts</Name><FullName>Discounts</FullName><AccountType>Income"
        "</AccountType></AccountRet><AccountRet><ListID>A2</ListID><Name>Receivable</Name><FullName>Receivable"
        "</FullName><AccountType>AccountsReceivable</AccountType></AccountRet></AccountQueryRs>")};
    // An ASSERT, because the tests that name a discount account depend on both accounts having
    // been loaded.
    ASSERT_EQ(Master<Accounts>("Accounts")->GetAll(), 2);
  }
  // Runs the given writer on a fresh builder and returns the whole text. The tests compare it in
  // full, so element order and left-out elements count as much as values.
  template <class F>
  static std::string Written(F write) {
    xmlBldr b;
    write(b);
    return b.GetXML().ToString();
  }
  // The caller must keep the document alive while its element is in use. A temporary passed as
  // *Doc(...)->documentElement() lasts to the end of that full expression, which covers a single
  // AddFromDom call.
  static std::unique_ptr<xml::Document> Doc(const std::string& text) {
    auto doc = std::make_unique<xml::Document>();
    doc->LoadXml(text);
    return doc;
  }
};

TEST_F(PaymentLinesTest, CreditsAreKeyedByTheTxnIdTheyWereAddedWith) {
  txnDetailLines credits;
  // Currency holds ten-thousandths: 125000 is written as 12.50 below.
  auto first = credits.AddCredit("A-1", com::Currency{125000});
  EXPECT_TRUE(first->AsCredit());
  EXPECT_EQ(credits.Item(com::Variant("A-1")).get(), first.get());
  // Keys ignore letter case, so "a-1" collides with "A-1" and raises 457. The count after it shows
  // that the refused credit was not added.
  EXPECT_EQ(ErrorOf([&] { credits.AddCredit("a-1"); }), 457u);
  EXPECT_EQ(credits.Count(), 1);
  // Changes the TxnID that is written but not the key: the credit is still found under "A-1",
  // while the text below carries B-2.
  first->SetCreditTxnID("B-2");
  EXPECT_TRUE(credits.ItemExists(com::Variant("A-1")));
  EXPECT_FALSE(credits.ItemExists(com::Variant("B-2")));
  // Added without an amount, which is written as 0.00 rather than left out.
  credits.AddCredit("C-3");
  EXPECT_EQ(Written([&](xmlBldr& b) { credits.XMLInsert(b); }),
            "<SetCredit><CreditTxnID>B-2</CreditTxnID><AppliedAmount>12.50</AppliedAmount></SetCredit><SetCredit>"
            "<CreditTxnID>C-3</CreditTxnID><AppliedAmount>0.00</AppliedAmount></SetCredit>");
  // The key from AddCredit still removes the renamed credit. C-3 then moves up to position 1 and
  // keeps its own key.
  credits.Remove(com::Variant("A-1"));
  EXPECT_EQ(credits.Item(com::Variant("C-3")).get(), credits.Item(com::Variant(1)).get());
  EXPECT_EQ(credits.ObjectState(), qoObjectStateNew);
}

TEST_F(PaymentLinesTest, ACreditThatIsNotHeldIsABadArgumentAndChangesNothing) {
  txnDetailLines credits;
  credits.AddCredit("A-1", com::Currency{125000});
  // With one credit held, 1 is the sole valid position. 0 and 2 lie just to either side of it, -1
  // is below the range and "B-2" is a key that was not added.
  const com::Variant misses[] = {com::Variant(0), com::Variant(2), com::Variant(-1), com::Variant("B-2")};
  for (const auto& miss : misses) {
    EXPECT_EQ(ErrorOf([&] { credits.Item(miss); }), 5u);
    EXPECT_EQ(ErrorOf([&] { credits.Remove(miss); }), 5u);
    EXPECT_FALSE(credits.ItemExists(miss));
  }
  // The loop also called Remove with each miss, so the count and the TxnID confirm that the
  // refused removals left the credit in place.
  EXPECT_EQ(credits.Count(), 1);
  EXPECT_EQ(credits.Item(com::Variant(1))->CreditTxnID(), "A-1");
}

TEST_F(PaymentLinesTest, AnAppliedToLineTakesOnlyAnIncomeOrExpenseDiscountAccount) {
  struct Case {
    const char* account;
    std::uint32_t error;
    const char* held;
  };
  // The two refusals have different numbers: an account that exists but has the wrong type, and a
  // name that cannot be found. After either one the line still holds no discount account.
  const Case cases[] = {
      {"Discounts", 0, "Discounts"},
      {"", 0, ""},  // an empty name changes nothing
      {"Receivable", 0x800407EDu, ""},
      {"Nowhere", 0x800407E3u, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    // A lookup that reaches the processor is told there is no match, so "Discounts" can succeed
    // only through the accounts loaded in SetUp. Assigning the list, not appending to it, drops a
    // reply that an earlier round left unused.
    processor->replies = {Reply("<AccountQueryRs requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" "
                                "statusMessage=\"No match\"/>")};
    txnAppliedTo line;
    EXPECT_EQ(ErrorOf([&] { line.SetDiscountAccount(c.account); }), c.error);
    EXPECT_EQ(line.DiscountAccount(), c.held);
  }
}

TEST_F(PaymentLinesTest, TheAddFormCarriesTheCreditsBeforeTheDiscount) {
  auto sink = com::MakeObject<qcEventSink>();
  txnAppliedTos lines;
  lines.SetOwnerType(41);
  lines.SetEventSink(sink);
  auto plain = lines.Add("T-1", com::Currency{500000});
  ASSERT_TRUE(plain);
  auto discounted = lines.Add("T-2", com::Currency{200000}, com::Currency{10000}, "Discounts");
  discounted->Credits()->AddCredit("C-1", com::Currency{100000});
  discounted->Credits()->AddCredit("C-2", com::Currency{50000});
  // The discount account is given but the discount is zero. In the add form below, T-3 has neither
  // DiscountAmount nor DiscountAccountRef.
  auto zeroDiscount = lines.Add("T-3", {}, {}, "Discounts");
  // With false the lines are written in the add form, where each credit comes between
  // PaymentAmount and DiscountAmount. The form written with true differs: it has a DiscountAmount
  // even when that is 0.00.
  EXPECT_EQ(Written([&](xmlBldr& b) { lines.XMLInsert(b, false); }),
            "<AppliedToTxnAdd><TxnID>T-1</TxnID><PaymentAmount>50.00</PaymentAmount></AppliedToTxnAdd>"
            "<AppliedToTxnAdd><TxnID>T-2</TxnID><PaymentAmount>20.00</PaymentAmount><SetCredit><CreditTxnID>C-1"
            "</CreditTxnID><AppliedAmount>10.00</AppliedAmount></SetCredit><SetCredit><CreditTxnID>C-2</CreditTxnID>"
            "<AppliedAmount>5.00</AppliedAmount></SetCredit><DiscountAmount>1.00</DiscountAmount><DiscountAccountRef>"
            "<FullName>Discounts</FullName></DiscountAccountRef></AppliedToTxnAdd>"
            "<AppliedToTxnAdd><TxnID>T-3</TxnID><PaymentAmount>0.00</PaymentAmount></AppliedToTxnAdd>");
  // In ten-thousandths: 50.00 + 20.00 + 0.00 gives 700000, the one discount of 1.00 gives 10000,
  // and the credits of 10.00 and 5.00 on T-2 give 150000.
  EXPECT_EQ(lines.Total().scaled, 700000);
  EXPECT_EQ(lines.TotalDiscounts().scaled, 10000);
  EXPECT_EQ(lines.TotalCredits().scaled, 150000);
  // A line made by Add has no type to answer with.
  EXPECT_EQ(ErrorOf([&] { Written([&](xmlBldr& b) { plain->XMLInsert(b, true); }); }), 0x800403EFu);
}

// The totals add as currency does: past the currency range they overflow (6) rather than wrap.
TEST_F(PaymentLinesTest, TotalsBeyondTheCurrencyRangeOverflow) {
  // This is 2^62. One such amount fits, but two add up to 2^63, one more than a signed 64-bit
  // integer can hold.
  const com::Currency half{std::numeric_limits<std::int64_t>::max() / 2 + 1};
  txnAppliedTos lines;
  lines.SetOwnerType(41);
  for (const char* id : {"T-1", "T-2"}) {
    // The amount, the discount and the credit of both lines are each one half, so each of the
    // three collection totals overflows as soon as the second line is added in.
    auto line = lines.Add(id, half, half);
    line->Credits()->AddCredit("C-1", half);
  }
  // A second credit on the first line makes that line's own credit total overflow too, not just
  // the sum across lines.
  auto crowded = lines.Item(com::Variant(1))->Credits();
  crowded->AddCredit("C-2", half);
  const std::function<void()> totals[] = {
      [&] { lines.Total(); }, [&] { lines.TotalDiscounts(); }, [&] { lines.TotalCredits(); },
      [&] { crowded->Total(); }};
  for (const auto& total : totals) EXPECT_EQ(ErrorOf(total), 6u);
  // Removing C-2 and then the second line leaves one half in each total. Both totals checked below
  // answer again, so an earlier overflow leaves nothing behind.
  lines.Item(com::Variant(1))->Credits()->Remove(com::Variant("C-2"));
  lines.Remove(com::Variant(2));
  EXPECT_EQ(lines.Total().scaled, half.scaled);
  EXPECT_EQ(lines.TotalCredits().scaled, half.scaled);
}

TEST_F(PaymentLinesTest, TheCreditsCheckFindsAnEmptyFirstOrARepeatedTxnId) {
  struct Case {
    std::vector<std::string> credits;
    // The expected Field of each error; an empty list means that Validate must answer true.
    std::vector<std::string> fields;  // of the 0x800407F0 errors
  };
  const Case cases[] = {
      {{"", "C-1"}, {"1"}},
      {{"C-1", "C-2"}, {}},
  };
  for (const auto& c : cases) {
    auto line = com::MakeObject<txnAppliedTo>();
    // AddCredit accepts an empty TxnID without raising. It is Validate that reports it, here with
    // "1" as the Field for the empty credit in first place.
    for (const auto& id : c.credits) line->Credits()->AddCredit(id);
    EXPECT_EQ(line->Validate(), c.fields.empty());
    std::vector<std::string> fields;
    for (std::int32_t i = 1; i <= line->Errors()->Count(); ++i) {
      EXPECT_EQ(static_cast<std::uint32_t>(line->Errors()->Item(com::Variant(i))->Number()), 0x800407F0u);
      fields.push_back(line->Errors()->Item(com::Variant(i))->Field());
    }
    EXPECT_EQ(fields, c.fields);
  }
  // A line read from the package is not checked.
  txnAppliedTos read;
  read.AddFromDom(*Doc("<AppliedToTxnRet><TxnID>T-1</TxnID></AppliedToTxnRet>")->documentElement());
  // The same empty TxnID that fails on a new line. Here the line came from AddFromDom, so Validate
  // answers true.
  read.Item(com::Variant(1))->Credits()->AddCredit("");
  EXPECT_TRUE(read.Item(com::Variant(1))->Validate());
}

// A line's type is read by the object types' keys: a bill payment's kind, which is that type's
// tag and no key, is refused like any text outside the enumeration.
TEST_F(PaymentLinesTest, ALinesTypeIsReadByTheObjectTypesKeys) {
  struct Case {
    // These codes belong to applied-to lines and must not be mixed with the link types tested
    // further down: Invoice is 36 here and 1 there, Bill is 23 here and 9 there.
    const char* type;
    std::int32_t code;  // 0: refused
  } cases[] = {{"Invoice", 36}, {"Bill", 23}, {"BillPayment", 42}, {"BillPaymentCheck", 0}};
  for (const Case& c : cases) {
    auto doc = Doc(std::string("<AppliedToTxnRet><TxnID>T-9</TxnID><TxnType>") + c.type + "</TxnType></AppliedToTxnRet>");
    txnAppliedTos lines;
    if (c.code == 0) {
      // The refusal comes from AddFromDom itself, while the record is being read, and not later
      // when TxnType is asked for.
      EXPECT_EQ(ErrorOf([&] { lines.AddFromDom(*doc->documentElement()); }), 0x800403F0u) << c.type;
      continue;
    }
    lines.AddFromDom(*doc->documentElement());
    EXPECT_EQ(lines.Item(com::Variant(1))->TxnType(), c.code) << c.type;
  }
}

TEST_F(PaymentLinesTest, ALineFromTheReplyKeepsItsAmountAndTheCollectionItsLines) {
  auto doc = Doc("<AppliedToTxnRet><TxnID>T-9</TxnID><TxnType>Invoice</TxnType><TxnDate>2026-02-03</TxnDate>"
                 "<RefNumber>71</RefNumber><BalanceRemaining>5</BalanceRemaining><Amount>20</Amount>"
                 "<DiscountAccountRef><ListID>A1</ListID><FullName>Discounts</FullName></DiscountAccountRef>"
                 "</AppliedToTxnRet>");
  txnAppliedTos lines;
  lines.AddFromDom(*doc->documentElement());
  auto line = lines.Item(com::Variant(1));
  EXPECT_EQ(line->DiscountAccount(), "Discounts");
  // Setting the amount the line already holds (20.00, or 200000) is accepted. A different amount
  // is refused as a change to a line read from the package.
  EXPECT_EQ(ErrorOf([&] { line->SetAmount(com::Currency{200000}); }), 0u);
  EXPECT_EQ(ErrorOf([&] { line->SetAmount(com::Currency{1}); }), 0x800403EAu);
  // Unlike the amount, the account is refused even when it is the one already held.
  EXPECT_EQ(ErrorOf([&] { line->SetDiscountAccount("Discounts"); }), 0x800403EAu);
  // The account's type is checked before the line's read-only state: an unsuitable account raises
  // its own error, not 0x800403EA.
  EXPECT_EQ(ErrorOf([&] { line->SetDiscountAccount("Receivable"); }), 0x800407EDu);
  // The balance can be set on a read line. One ten-thousandth replaces the 5 from the reply and,
  // written with two decimals, shows as 0.00 below.
  line->SetBalanceRemaining(com::Currency{1});
  EXPECT_EQ(ErrorOf([&] { lines.Add("T-1"); }), 0x800403EAu);
  EXPECT_EQ(ErrorOf([&] { lines.Remove(com::Variant(1)); }), 0x800403EAu);
  // The account was read with a ListID and a FullName, but only the FullName is written back.
  EXPECT_EQ(Written([&](xmlBldr& b) { lines.XMLInsert(b, true); }),
            "<AppliedToTxnRet><TxnID>T-9</TxnID><TxnType>Invoice</TxnType><TxnDate>2026-02-03</TxnDate><RefNumber>71"
            "</RefNumber><BalanceRemaining>0.00</BalanceRemaining><Amount>20.00</Amount><DiscountAmount>0.00"
            "</DiscountAmount><DiscountAccountRef><FullName>Discounts</FullName></DiscountAccountRef>"
            "</AppliedToTxnRet>");
  // Clear is allowed even though Remove was just refused for the same line.
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
}

// The payment hears of each line added or removed, once, and of nothing on a clear; a payment
// read from the package takes no line and loses none, whatever the version.
TEST_F(PaymentLinesTest, AddAndRemoveTellThePaymentOnceAndClearTellsNothing) {
  class Counter : public com::Object {
   public:
    int changes = 0;
    // Counts amount changes only; an event with another id is passed over.
    void qoEvent(com::Variant& id, com::Variant&) {
      if (id.ToInt32() == qoEventAmountChange) ++changes;
    }
    // The sink's caller reaches qoEvent through this table, so the name registered here has to
    // match the event's name.
    const com::DispatchTable& Table() const override {
      static const auto table = com::DispatchTable::Build<Counter>("Counter").Method("qoEvent", &Counter::qoEvent).Done();
      return table;
    }
  };
  auto sink = com::MakeObject<qcEventSink>();
  auto counter = com::MakeObject<Counter>();
  std::uint32_t cookie = 0;
  // Advise fills in the cookie, which is needed at the end to disconnect the counter again.
  sink->Events().Advise(counter.get(), cookie);
  txnAppliedTos lines;
  lines.SetOwnerType(41);
  lines.SetEventSink(sink);
  auto line = lines.Add("T-1", com::Currency{100000});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(counter->changes, 1);
  lines.Add("T-2", com::Currency{50000});
  lines.Remove(com::Variant(1));
  // Two adds and one remove make three. T-2 is still held, so the Clear below does have a line to
  // drop, and the count stays at three all the same.
  EXPECT_EQ(counter->changes, 3);
  EXPECT_EQ(lines.Item(com::Variant(1))->TxnId(), "T-2");
  lines.Clear();
  EXPECT_EQ(counter->changes, 3);
  EXPECT_EQ(lines.Count(), 0);

  for (const std::int64_t version : {10000, 20000, 130000}) {
    State().session.versionNumber = version;
    txnAppliedTos read;
    // These collections share the counted sink, so the final count of three also shows that
    // neither reading a record nor a refused Add or Remove raised an amount change.
    read.SetEventSink(sink);
    read.AddFromDom(*Doc("<AppliedToTxnRet><TxnID>T-9</TxnID></AppliedToTxnRet>")->documentElement());
    EXPECT_EQ(ErrorOf([&] { read.Add("T-1"); }), 0x800403EAu) << version;
    EXPECT_EQ(ErrorOf([&] { read.Remove(com::Variant(1)); }), 0x800403EAu) << version;
    EXPECT_EQ(read.Count(), 1) << version;
    EXPECT_EQ(read.ObjectState(), qoObjectStateClean) << version;
  }
  EXPECT_EQ(counter->changes, 3);
  sink->Events().Unadvise(cookie);
}

TEST_F(PaymentLinesTest, LinksAreReadAndWrittenBackByTheirTypeName) {
  struct Case {
    const char* record;
    std::int32_t type;
    bool quantity;
    std::int64_t amount;
  };
  // The amount comes from a different element in each kind of record: Amount, AmountDue or
  // CreditRemaining. A link with none of them holds 0, and QUANTYPE is what marks a quantity link.
  const Case cases[] = {
      {"<LinkedTxn><TxnID>123-456</TxnID><TxnType>Invoice</TxnType><TxnDate>2007-03-01</TxnDate><RefNumber>1001"
       "</RefNumber><LinkType>AMTTYPE</LinkType><Amount>50.00</Amount></LinkedTxn>",
       1, false, 500000},
      {"<LinkedTxn><TxnID>9</TxnID><TxnType>ReceivePayment</TxnType><LinkType>QUANTYPE</LinkType></LinkedTxn>", 7,
       true, 0},
      {"<BillToPay><TxnID>8</TxnID><TxnType>Bill</TxnType><AmountDue>80</AmountDue><DueDate>2026-01-01</DueDate>"
       "</BillToPay>",
       9, false, 800000},
      {"<CreditToApply><TxnID>7</TxnID><TxnType>VendorCredit</TxnType><CreditRemaining>20</CreditRemaining>"
       "</CreditToApply>",
       21, false, 200000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    txnLinkedTransactions links;
    links.AddFromDom(*Doc(c.record)->documentElement());
    auto link = links.Item(com::Variant(1));
    EXPECT_EQ(link->ObjectState(), qoObjectStateClean);
    EXPECT_EQ(link->TxnType(), c.type);
    EXPECT_EQ(link->IsQuantityLink(), c.quantity);
    EXPECT_EQ(link->Amount().scaled, c.amount);
    // A link read from a reply is keyed by its TxnID.
    EXPECT_EQ(links.Item(com::Variant(link->TxnId())).get(), link.get());
  }
  txnLinkedTransactions links;
  links.AddFromDom(*Doc(cases[0].record)->documentElement());
  // LinkType was read from the record but is not written back.
  EXPECT_EQ(Written([&](xmlBldr& b) { links.XMLInsert(b); }),
            "<LinkedTxn><TxnID>123-456</TxnID><TxnType>Invoice</TxnType><TxnDate>2007-03-01</TxnDate><RefNumber>1001"
            "</RefNumber><Amount>50.00</Amount></LinkedTxn>");
  // Reading the same record twice repeats its key and raises 457. A type name outside the known
  // ones raises 0x800403F0 instead.
  EXPECT_EQ(ErrorOf([&] { links.AddFromDom(*Doc(cases[0].record)->documentElement()); }), 457u);
  EXPECT_EQ(ErrorOf([&] { links.AddFromDom(*Doc("<LinkedTxn><TxnType>Loan</TxnType></LinkedTxn>")->documentElement()); }),
            0x800403F0u);
  auto link = links.Item(com::Variant(1));
  EXPECT_EQ(ErrorOf([&] { link->SetAmount(com::Currency{1}); }), 0x800403EAu);
  link->SetAmount(com::Currency{500000});  // the amount it holds: nothing changes
  EXPECT_EQ(link->ObjectState(), qoObjectStateClean);
  // The TxnID, unlike the amount, can be changed on a read link, and that change makes the whole
  // collection Dirty.
  link->SetTxnId("X");
  EXPECT_EQ(links.ObjectState(), qoObjectStateDirty);

  // A link made by Add is New and is not keyed by its TxnID, in contrast to one read from a reply.
  auto own = links.Add("123-457");
  EXPECT_EQ(own->ObjectState(), qoObjectStateNew);
  EXPECT_FALSE(links.ItemExists(com::Variant("123-457")));
  xmlBldr partial;
  // The new link has no type to write, so XMLInsert raises partway through. What the builder
  // already received stays there, with the LinkedTxn element unfinished.
  EXPECT_EQ(ErrorOf([&] { own->XMLInsert(partial); }), 0x800403EFu);
  EXPECT_EQ(partial.GetXML().ToString(), "<LinkedTxn><TxnID>123-457</TxnID>");  // written before the type
  EXPECT_EQ(ErrorOf([&] { links.Remove(com::Variant(1)); }), 0x800403EAu);
  // A collection that holds no links answers New.
  EXPECT_EQ(txnLinkedTransactions().ObjectState(), qoObjectStateNew);
  // `Item` is reached by name: the collection has no default member.
  EXPECT_EQ(links.Table().Find(com::DISPID_VALUE), nullptr);
  com::DISPID item = 0;
  EXPECT_EQ(links.Table().IdOfName("Item", item), com::S_OK);
}

}  // namespace
}  // namespace tandrel
