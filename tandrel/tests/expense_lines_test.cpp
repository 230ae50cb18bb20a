// Expense lines over a canned company: accounts checked as they are set, the fixed fields of
// a line read from the package, the collection's guard by version and its total, and the
// forms by edition.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "canned_company.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/base/txnExpenseLine.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {
namespace {

using testing::Reply;
// Gives the number a call raised and 0 when it raised nothing, so an allowed change and a refused
// one fit in the same table of cases.
constexpr auto ErrorOf = testing::RaisedNumber;

// Stands in for the owner's event handler. It is reached by the name "qoEvent" through its
// dispatch table and counts only amount changes: the comparison adds 1 for that event and 0 for
// every other.
class Counter : public com::Object {
 public:
  int amountChanges = 0;
  void qoEvent(com::Variant& id, com::Variant&) { amountChanges += id.ToInt32() == qoEventAmountChange; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Counter>("Counter").Method("qoEvent", &Counter::qoEvent).Done();
    return table;
  }
};

class ExpenseLinesTest : public testing::CannedCompanyTest {
 protected:
  void SetUp() override {
    CannedCompanyTest::SetUp();
    // The reply has to be in place before GetAll asks for it. It holds one account that can carry
    // a line (Postage) and one that cannot (Pledges, NonPosting).
    processor->replies = {Reply(
        "<AccountQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
        "<AccountRet><ListID>A1</ListID><Name>Postage</Name><FullName>Postage</FullName><AccountType>Expense"
        "</AccountType></AccountRet><AccountRet><ListID>A2</ListID><Name>Pledges</Name><FullName>Pledges</FullName>"
        "<AccountType>NonPosting</AccountType></AccountRet></AccountQueryRs>")};
    ASSERT_EQ(Master<Accounts>("Accounts")->GetAll(), 2);
    lines->SetOwnerType(27);
    lines->SetEventSink(sink);
    sink->Events().Advise(counter.get(), cookie);
  }
  // The root element of the text is handed over as one line, so each call takes a single
  // ExpenseLineRet. The line is appended after those already held.
  void ReadInto(txnExpenseLines& into, const std::string& text) {
    xml::Document doc;
    doc.LoadXml(text);
    into.AddFromDom(*doc.documentElement());
  }
  // The two flags choose the element: neither gives ExpenseLineAdd, isMod gives ExpenseLineMod and
  // isRet gives ExpenseLineRet.
  static std::string Written(txnExpenseLines& l, bool isRet, bool isMod) {
    xmlBldr b;
    l.XMLInsert(b, isRet, isMod);
    return b.GetXML().ToString();
  }

  // GoogleTest builds a new fixture for each test, so the lines and the event count start fresh
  // every time.
  com::ComPtr<txnExpenseLines> lines = com::MakeObject<txnExpenseLines>();
  com::ComPtr<qcEventSink> sink = com::MakeObject<qcEventSink>();
  com::ComPtr<Counter> counter = com::MakeObject<Counter>();
  std::uint32_t cookie = 0;
};

const std::string kReadLine =
    "<ExpenseLineRet><TxnLineID>L7</TxnLineID><AccountRef><ListID>A1</ListID><FullName>Postage</FullName></AccountRef>"
    "<Amount>12.50</Amount><Memo>Stamps</Memo><TaxCodeRef><FullName>G</FullName></TaxCodeRef></ExpenseLineRet>";

TEST_F(ExpenseLinesTest, AddingChecksTheAccountAndTellsTheOwner) {
  // A currency is held in ten-thousandths: 125000 is 12.50.
  auto first = lines->Add("Postage", com::Currency{125000}, "Stamps");
  EXPECT_EQ(first->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(counter->amountChanges, 1);
  lines->Add("Postage", com::Currency{50000});
  // The last argument puts the new line before item 1, and items count from 1. The total is then
  // 125000 + 50000 + 10000 = 185000, or 18.50.
  auto before = lines->Add("Postage", com::Currency{10000}, {}, {}, {}, 1);
  EXPECT_EQ(lines->Item(com::Variant(1)).get(), before.get());
  EXPECT_EQ(lines->Total().scaled, 185000);
  // Currency arithmetic: a total past the currency range overflows (6) rather than wraps.
  {
    txnExpenseLines big;
    // This is 2^62. One such line still totals, but two make 2^63, one more than the largest
    // 64-bit value. The error comes from Total, not from the second Add.
    const com::Currency half{std::numeric_limits<std::int64_t>::max() / 2 + 1};
    big.Add("Postage", half);
    EXPECT_EQ(big.Total().scaled, half.scaled);
    big.Add("Postage", half);
    EXPECT_EQ(ErrorOf([&] { big.Total(); }), 6u);
  }
  EXPECT_FALSE(lines->ItemExists(com::Variant(4)));

  struct Case {
    const char* account;
    std::uint32_t error;
  };
  // Pledges is in the loaded list but is of a type a line may not use, while Nowhere is in neither
  // the list nor the reply. Each has its own error number.
  for (const Case& c : {Case{"Pledges", 0x8004070Fu}, Case{"Nowhere", 0x800403F6u}}) {
    SCOPED_TRACE(c.account);
    processor->replies = {Reply("<AccountQueryRs requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" "
                                "statusMessage=\"No match\"/>")};
    EXPECT_EQ(ErrorOf([&] { lines->Add(c.account); }), c.error);
    // A refused Add must leave no half-made line behind in the collection.
    EXPECT_EQ(lines->Count(), 3);
  }
}

TEST_F(ExpenseLinesTest, AReadLineKeepsItsPostingButTakesABillableStatus) {
  ReadInto(*lines, kReadLine);
  auto line = lines->Item(com::Variant(1));
  EXPECT_EQ(line->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(lines->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(line->AmountAsString(), "12.50");
  EXPECT_EQ(line->TaxCode(), "");  // a tax code in the reply is not read

  struct Case {
    const char* what;
    std::function<void()> change;
    std::uint32_t error;
  };
  // The cases share one line, so each must leave it as it was. Setting the amount it already holds
  // (12.50) passes, yet setting the account it already holds is refused: the leniency for an equal
  // value is not general.
  const Case cases[] = {
      {"the same amount again", [&] { line->SetAmount(com::Currency{125000}); }, 0},
      {"another amount", [&] { line->SetAmount(com::Currency{1}); }, 0x800403EAu},
      {"the account", [&] { line->SetAccount("Postage"); }, 0x800403EAu},
      {"the memo", [&] { line->SetMemo("x"); }, 0x800403EAu},
      {"the class", [&] { line->SetClass("x"); }, 0x800403EAu},
      {"a tax code on the US edition", [&] { line->SetTaxCode("G"); }, 0x80040408u},
      {"text that is not a number", [&] { line->SetAmountAsString("12a"); }, 0x80040404u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.change), c.error);
    EXPECT_EQ(line->ObjectState(), qoObjectStateClean);
  }
  EXPECT_EQ(line->Amount().scaled, 125000);
  // The text form takes a new amount even on a read line, quietly: no guard, no state, no event.
  line->SetEventSink(sink);
  line->SetAmountAsString("7.25");
  EXPECT_EQ(line->Amount().scaled, 72500);
  EXPECT_EQ(line->ObjectState(), qoObjectStateClean);
  // The count has been running since SetUp, so 0 also shows that reading the line raised no amount
  // event.
  EXPECT_EQ(counter->amountChanges, 0);
  // Unlike the text amount above, this change marks the line Dirty, and the collection with it.
  line->SetBillableStatus(1);
  EXPECT_EQ(line->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(lines->ObjectState(), qoObjectStateDirty);
}

TEST_F(ExpenseLinesTest, ACollectionFromTheReplyChangesOnlyAbove20) {
  // The limit itself is on the refused side: 20000 is refused and 21000 is allowed.
  for (std::int64_t version : {20000, 21000}) {
    SCOPED_TRACE(version);
    State().session.versionNumber = version;
    auto read = com::MakeObject<txnExpenseLines>();
    ReadInto(*read, kReadLine);
    const std::uint32_t expected = version == 20000 ? 0x800403EAu : 0u;
    EXPECT_EQ(ErrorOf([&] { read->Add("Postage"); }), expected);
    EXPECT_EQ(ErrorOf([&] { read->Remove(com::Variant(1)); }), expected);
    // At 21000 the collection is empty after this call and still has to report Dirty, since the
    // read line was taken out of it.
    EXPECT_EQ(ErrorOf([&] { read->Clear(); }), expected);
    EXPECT_EQ(read->ObjectState(), version == 20000 ? qoObjectStateClean : qoObjectStateDirty);
  }
  EXPECT_EQ(com::MakeObject<txnExpenseLines>()->ObjectState(), qoObjectStateNew);
}

// Each refusal as the caller sees it (number, source, text), and what the line kept.
TEST_F(ExpenseLinesTest, EachRefusalNamesItselfAndKeepsTheLine) {
  processor->replies = {Reply(
      "<CustomerQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
      "<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Donor A</Name><FullName>Donor A"
      "</FullName></CustomerRet></CustomerQueryRs>")};
  auto line = lines->Add("Postage", com::Currency{10000}, {}, {}, "Donor A");
  ASSERT_EQ(line->Customer(), "Donor A");
  // Reading after the Add makes this line item 2 and puts the whole collection under the guard by
  // version, which the last case below relies on.
  ReadInto(*lines, kReadLine);
  auto read = lines->Item(com::Variant(2));

  struct Case {
    const char* what;
    std::function<void()> call;
    const char* raised;
  };
  const Case cases[] = {
      {"a customer the package does not know",
       [&] {
         processor->replies = {Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" "
                                     "statusMessage=\"No match\"/>")};
         line->SetCustomer("Nobody");
       },
       "800407DC Tandrel:txnExpenseLine: Customer code does not exist"},
      {"a billable status below qbXML 2.0",
       [&] {
         State().session.versionNumber = 10000;
         line->SetBillableStatus(1);
       },
       "800403ED Tandrel: The version of QuickBooks you are running does not support this feature."},
      {"the customer of a read line", [&] { read->SetCustomer(""); },
       "800403EA txnExpenseLine: Field cannot be modified"},
      {"a line added to a read collection at qbXML 2.0",
       [&] {
         State().session.versionNumber = 20000;
         lines->Add("Postage");
       },
       "800403EA txnExpenseLines: Field cannot be modified"},
  };
  for (const auto& c : cases) {
    // Two of the cases lower the version, so it is put back before each one, and once more after
    // the loop.
    State().session.versionNumber = 60000;
    EXPECT_EQ(testing::RaisedText(c.call), c.raised) << c.what;
  }
  State().session.versionNumber = 60000;
  EXPECT_EQ(line->Customer(), "Donor A");
  EXPECT_EQ(line->BillableStatus(), 0);
  EXPECT_EQ(lines->Count(), 2);
  // An empty name clears the customer; it is not refused as an unknown one.
  line->SetCustomer("");
  EXPECT_EQ(line->Customer(), "");

  // A billable status outside its enumeration ends the read: the fields before it are taken,
  // and the line does not turn Clean.
  auto partial = com::MakeObject<txnExpenseLine>();
  xml::Document doc;
  doc.LoadXml("<ExpenseLineRet><Memo>Early</Memo><BillableStatus>Maybe</BillableStatus></ExpenseLineRet>");
  EXPECT_EQ(ErrorOf([&] { partial->FromDom(*doc.documentElement()); }), 0x800403F0u);
  EXPECT_EQ(partial->Memo(), "Early");
  EXPECT_EQ(partial->ObjectState(), qoObjectStateNew);
}

TEST_F(ExpenseLinesTest, TheFormsFollowTheRequestAndTheEdition) {
  auto line = lines->Add("Postage");
  // The text form groups thousands and pads to two decimals (1,234.50), while the XML amount has
  // no separator (1234.50).
  line->SetAmountAsString("1234.5");
  EXPECT_EQ(line->AmountAsString(), "1,234.50");
  EXPECT_EQ(Written(*lines, false, false),
            "<ExpenseLineAdd><AccountRef><FullName>Postage</FullName></AccountRef><Amount>1234.50</Amount><Memo></Memo>"
            "</ExpenseLineAdd>");
  // Empty text unsets the amount and does not make it zero, so the Mod form below has no Amount
  // element, whereas an unset memo is still written empty.
  line->SetAmountAsString("");
  EXPECT_EQ(line->AmountAsString(), "");
  EXPECT_EQ(Written(*lines, false, true),
            "<ExpenseLineMod><TxnLineID>-1</TxnLineID><AccountRef><FullName>Postage</FullName></AccountRef><Memo>"
            "</Memo></ExpenseLineMod>");
  EXPECT_EQ(line->TxnLineId(), "-1");

  // The same tax code that the US edition refused above is taken once this is off.
  State().session.isUSProduct = false;
  auto abroad = com::MakeObject<txnExpenseLines>();
  // With no account given there is no account to refuse, and the written line simply lacks its
  // AccountRef.
  auto taxed = abroad->Add({}, com::Currency{20000}, "Fee");
  taxed->SetTaxCode("G");
  taxed->SetBillableStatus(3);
  EXPECT_EQ(Written(*abroad, true, false),
            "<ExpenseLineRet><Amount>2.00</Amount><Memo>Fee</Memo><BillableStatus>HasBeenBilled</BillableStatus>"
            "<TaxCodeRef><FullName>G</FullName></TaxCodeRef></ExpenseLineRet>");
}

}  // namespace
}  // namespace tandrel
