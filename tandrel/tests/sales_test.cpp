// The sales kinds over a canned company: the guard of each kind by version, the query texts of
// every filter and kind, the tax, totals, balance and terms arithmetic, the bodies by kind,
// edition and version, reading Booleans and the tax-included flag, the customer's defaults, a
// changed sales receipt failing its commit alone, the lazy line reload and the master's load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include "canned_company.h"
#include "testing/temp_dir.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/late.h"
#include "com/safearray.h"
#include "id_arrays.h"
#include "item_forms.h"
#include "member_names.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/Preferences.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/payments/Deposits.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "tandrel/sales/SalesKinds.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/xmlBldr.h"
#include "xml/document.h"

namespace tandrel {
namespace {

using F = TxnField;
using testing::Column;
using testing::Form;
using testing::NamesOf;
using testing::Read;
using testing::Reply;
using testing::Rs;
constexpr auto ErrorOf = testing::RaisedNumber;

com::Currency Money(double amount) { return com::Currency{static_cast<std::int64_t>(amount * 10000 + 0.5)}; }
std::string NoMatch(const std::string& rs) {
  return Reply("<" + rs + " requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"No match\"/>");
}
// What a query sent inside its request element.
std::string Sent(const std::string& message, const std::string& rq) {
  const auto open = message.find("<" + rq + ">"), close = message.find("</" + rq + ">");
  if (open == std::string::npos || close == std::string::npos) return "(no " + rq + ")";
  return message.substr(open + rq.size() + 2, close - open - rq.size() - 2);
}
void SetVersion(std::int64_t number) {
  State().session.versionNumber = number;
  State().session.qbxmlVersion = std::to_string(number / 10000) + "." + std::to_string(number / 1000 % 10);
}

class SalesTest : public testing::CannedCompanyTest {
 protected:
  void SetUp() override {
    CannedCompanyTest::SetUp();
    processor->replies = {
        Rs("AccountQueryRs",
           "<AccountRet><ListID>A1</ListID><Name>AR</Name><FullName>AR</FullName><AccountType>AccountsReceivable"
           "</AccountType></AccountRet><AccountRet><ListID>A2</ListID><Name>Dues</Name><FullName>Dues</FullName>"
           "<AccountType>Income</AccountType></AccountRet>"),
        Rs("SalesTaxCodeQueryRs",
           "<SalesTaxCodeRet><ListID>S1</ListID><Name>Tax</Name><IsTaxable>true</IsTaxable></SalesTaxCodeRet>"
           "<SalesTaxCodeRet><ListID>S2</ListID><Name>Non</Name><IsTaxable>false</IsTaxable></SalesTaxCodeRet>"),
        Rs("ItemQueryRs",
           "<ItemServiceRet><ListID>I1</ListID><Name>Hours</Name><FullName>Hours</FullName><SalesTaxCodeRef><FullName>"
           "Tax</FullName></SalesTaxCodeRef><SalesOrPurchase><Price>25</Price><AccountRef><FullName>Dues</FullName>"
           "</AccountRef></SalesOrPurchase></ItemServiceRet>"
           "<ItemSalesTaxRet><ListID>T1</ListID><Name>State</Name><TaxRate>8.25</TaxRate></ItemSalesTaxRet>"),
        Rs("TermsQueryRs",
           "<StandardTermsRet><ListID>N1</ListID><Name>Net 30</Name><StdDueDays>30</StdDueDays><StdDiscountDays>10"
           "</StdDiscountDays><DiscountPct>2</DiscountPct></StandardTermsRet>"
           "<DateDrivenTermsRet><ListID>N2</ListID><Name>15th</Name><DayOfMonthDue>15</DayOfMonthDue>"
           "<DueNextMonthDays>5</DueNextMonthDays></DateDrivenTermsRet>"),
        Rs("CustomerQueryRs",
           "<CustomerRet><ListID>C1</ListID><EditSequence>5</EditSequence><Name>Ann</Name><FullName>Ann</FullName>"
           "<BillAddress><Addr1>1 Main St</Addr1><City>Springfield</City></BillAddress><ShipAddress><Addr1>Dock 4"
           "</Addr1></ShipAddress><TermsRef><FullName>Net 30</FullName></TermsRef><SalesTaxCodeRef><FullName>Tax"
           "</FullName></SalesTaxCodeRef><ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef></CustomerRet>")};
    ASSERT_EQ(Master<Accounts>("Accounts")->GetAll(), 2);
    ASSERT_EQ(Master<SalesTaxCodes>("SalesTaxCodes")->GetAll(), 2);
    ASSERT_EQ(Master<Items>("Items")->GetAll(), 2);
    ASSERT_EQ(Master<Terms>("Terms")->GetAllOf(qbTerms), 2);
    ASSERT_EQ(Master<Customers>("Customers")->GetAll(), 1);
    processor->replies = {Rs("AccountQueryRs", "<AccountRet><ListID>A1</ListID><Name>AR</Name><FullName>AR</FullName></AccountRet>")};
    ASSERT_EQ(company->DefaultARAccount(), "AR");
    invoices = Master<Invoices>("Invoices");
    ASSERT_TRUE(invoices);
    processor->sent.clear();
  }
  template <class T>
  static com::ComPtr<T> Saved(const std::string& kind, const std::string& extra = {}) {
    return Read<T>("<" + kind + "Ret><TxnID>X1</TxnID><EditSequence>7</EditSequence><TxnDate>2006-03-01</TxnDate>"
                   "<RefNumber>1001</RefNumber><CustomerRef><ListID>C1</ListID><FullName>Ann</FullName></CustomerRef>" +
                   extra + "</" + kind + "Ret>");
  }

  // A saved transaction of the kind named.
  static com::ComPtr<SalesTxn> SavedOfKind(const std::string& kind, const std::string& extra = {}) {
    if (kind == "Invoice") return Saved<Invoice>(kind, extra);
    if (kind == "CreditMemo") return Saved<CreditMemo>(kind, extra);
    if (kind == "Estimate") return Saved<Estimate>(kind, extra);
    if (kind == "SalesOrder") return Saved<SalesOrder>(kind, extra);
    return Saved<SalesReceipt>(kind, extra);
  }

  // A new transaction for the customer Ann on the master collection of that property.
  com::ComPtr<SalesTxn> AddFor(const char* collection) {
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection(collection).get());
    return com::ComPtr<SalesTxn>(dynamic_cast<SalesTxn*>(list->AddWith({.Customer = "Ann"}).get()));
  }

  // Each case's query sends one request whose element holds what the case says.
  template <class Cases>
  void ExpectEachSends(const Cases& cases) {
    for (const auto& c : cases) {
      processor->replies = {NoMatch("AnyQueryRs")};
      processor->sent.clear();
      c.query();
      ASSERT_EQ(processor->sent.size(), 1u) << c.what;
      EXPECT_EQ(Sent(processor->sent.back(), c.rq), c.children) << c.what;
    }
  }

  Invoices* invoices = nullptr;
};


// Late binders that cache member numbers rely on each interface's order.
TEST(SalesInterfaces, ListTheirMembersInSlotOrder) {
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<Invoice>(),
       "IsToBeEmailed Other AmountIncludesVAT ExchangeRate Tax1TotalTotal Tax2TotalTotal Template "
       "CustomFields ApplicationFields CommitCustomFields SaveDataExtensions CollectionKey ObjectState "
       "ObjectType Errors UserData TxnId TimeCreated TimeModified EditSequence TxnDate ItemLines RefNumber "
       "FOB Memo Class Terms BillTo ShipTo IsPending IsPaid IsFinanceCharge IsToBePrinted ShipMethod "
       "Customer ARAccount SalesRep SalesTaxItem CustomerMessage SalesTaxCode CDNCustomerTaxCode PONumber "
       "DueDate ShipDate Subtotal SalesTaxPercentage SalesTaxTotal AppliedAmount BalanceRemaining "
       "SuggestedDiscountAmount SuggestedDiscountDate LinkedTxns Validate SaveAsqBill"},
      {com::MakeObject<SalesReceipt>(),
       "IsToBeEmailed Other AmountIncludesVAT ExchangeRate Tax1TotalTotal Tax2TotalTotal Template "
       "CustomFields CommitCustomFields ApplicationFields SaveDataExtensions CollectionKey ObjectState "
       "ObjectType Errors UserData TxnId TimeCreated TimeModified EditSequence TxnDate ItemLines RefNumber "
       "FOB Memo Class BillTo ShipTo IsPending CheckNumber PaymentMethod IsToBePrinted ShipMethod Customer "
       "SalesRep SalesTaxItem CustomerMessage SalesTaxCode CDNCustomerTaxCode DueDate ShipDate Subtotal "
       "SalesTaxPercentage SalesTaxTotal Total DepositToAccount Validate"},
      {com::MakeObject<CreditMemo>(),
       "IsToBeEmailed Other Template CustomFields ApplicationFields SaveDataExtensions CollectionKey "
       "ObjectState ObjectType Errors UserData TxnId TimeCreated TimeModified EditSequence TxnDate "
       "ItemLines RefNumber FOB Memo Class Terms BillTo ShipTo IsPending IsToBePrinted ShipMethod Customer "
       "ARAccount SalesRep SalesTaxItem CustomerMessage SalesTaxCode CDNCustomerTaxCode PONumber DueDate "
       "ShipDate Subtotal SalesTaxPercentage SalesTaxTotal Total LinkedTxns CreditRemaining Validate "
       "ExchangeRate Tax1TotalTotal Tax2TotalTotal CommitCustomFields"},
      {com::MakeObject<Estimate>(),
       "IsToBeEmailed Other ExchangeRate Tax1TotalTotal Tax2TotalTotal Template CustomFields "
       "ApplicationFields CommitCustomFields SaveDataExtensions CollectionKey ObjectState ObjectType Errors "
       "UserData TxnId TimeCreated TimeModified EditSequence TxnDate ItemLines RefNumber FOB Memo Class "
       "Terms BillTo IsToBePrinted Customer SalesRep SalesTaxItem CustomerMessage SalesTaxCode "
       "CDNCustomerTaxCode PONumber DueDate Subtotal SalesTaxPercentage SalesTaxTotal Total IsActive "
       "LinkedTxns Validate"},
      {com::MakeObject<SalesOrder>(),
       "IsToBeEmailed Other Template CustomFields ApplicationFields SaveDataExtensions CollectionKey "
       "ObjectState ObjectType Errors UserData TxnId TimeCreated TimeModified EditSequence TxnDate "
       "ItemLines RefNumber FOB Memo Class Terms BillTo ShipTo IsFullyInvoiced IsManuallyClosed "
       "IsFinanceCharge IsToBePrinted ShipMethod Customer SalesRep SalesTaxItem CustomerMessage "
       "SalesTaxCode CDNCustomerTaxCode PONumber DueDate ShipDate Subtotal SalesTaxPercentage SalesTaxTotal "
       "LinkedTxns TotalAmount Validate CommitCustomFields"},
      {com::MakeObject<Invoices>(),
       "AutoGenerateInvoiceNumbers IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear "
       "Add Delete Void IncludeLinkedTxns GetByDateMacro GetByDateSpan GetByEntityV GetByEntity "
       "GetByAccount GetByRefNumber GetByRefNumberMatch GetAll GetMultiple GetByTxnID GetBySingleEntity "
       "GetBySingleAccount GetMe Commit2 Commit Validate"},
      {com::MakeObject<SalesReceipts>(),
       "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete Void "
       "GetByDateMacro GetByDateSpan GetByEntity GetByAccount GetByRefNumber GetByRefNumberMatch GetAll "
       "GetMultiple GetByTxnID GetBySingleEntity GetBySingleAccount Commit2 Commit Validate"},
      {com::MakeObject<CreditMemos>(),
       "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete Void "
       "IncludeLinkedTxns GetByDateMacro GetByDateSpan GetByEntity GetByAccount GetByRefNumber "
       "GetByRefNumberMatch GetAll GetByTxnID GetBySingleEntity GetBySingleAccount Commit2 Commit Validate"},
      {com::MakeObject<Estimates>(),
       "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete "
       "IncludeLinkedTxns GetByDateMacro GetByDateSpan GetByEntity GetByAccount GetByRefNumber "
       "GetByRefNumberMatch GetAll GetByTxnID GetBySingleEntity GetBySingleAccount Commit2 Commit Validate"},
      {com::MakeObject<SalesOrders>(),
       "AutoGenerateSONumbers IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add "
       "Delete Void IncludeLinkedTxns GetByDateMacro GetByDateSpan GetByEntityV GetByEntity GetByAccount "
       "GetByRefNumber GetByRefNumberMatch GetAll GetMultiple GetByTxnID GetBySingleEntity "
       "GetBySingleAccount Commit2 Commit Validate"},
  };
  for (const auto& [object, order] : cases) testing::ExpectOnlySlotOrder(object->Table(), order);
}

TEST_F(SalesTest, ASavedTransactionTakesARestrictedChangeOnlyFromItsKindsVersion) {
  struct Case {
    const char* kind;
    std::int64_t version;
    bool takesMemo;
  };
  const Case cases[] = {
      {"Invoice", 20000, false},      {"Invoice", 21000, true},    {"CreditMemo", 20000, false},
      {"CreditMemo", 21000, true},    {"Estimate", 21000, false},  {"Estimate", 30000, true},
      {"SalesOrder", 21000, false},   {"SalesOrder", 30000, true}, {"SalesReceipt", 130000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(c.version));
    SetVersion(c.version);
    const com::ComPtr<SalesTxn> txn = SavedOfKind(c.kind);
    ASSERT_EQ(txn->ObjectState(), qoObjectStateClean);
    const std::uint32_t error = ErrorOf([&] { txn->SetText<F::Memo, Guard::Restricted>("Changed"); });
    EXPECT_EQ(error, c.takesMemo ? 0u : 0x800403EAu);
    EXPECT_EQ(txn->Text<F::Memo>(), c.takesMemo ? "Changed" : "");
    EXPECT_EQ(txn->ObjectState(), c.takesMemo ? qoObjectStateDirty : qoObjectStateClean);
  }
  // A plain-guard field changes a saved invoice at any version, and a saved sales receipt too
  // (which its commit then refuses); a failed version check leaves the receipt Clean.
  SetVersion(20000);
  auto invoice = Saved<Invoice>("Invoice");
  com::Put(com::ComPtr<com::IDispatch>(invoice), "AmountIncludesVAT", true);
  EXPECT_EQ(invoice->ObjectState(), qoObjectStateDirty);
  auto early = Saved<SalesReceipt>("SalesReceipt");
  EXPECT_EQ(ErrorOf([&] { com::Put(com::ComPtr<com::IDispatch>(early), "Other", std::string("x")); }), 0x800403EDu);
  EXPECT_EQ(early->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(ErrorOf([&] { com::Put(com::ComPtr<com::IDispatch>(early), "Memo", std::string("x")); }), 0x800403EAu);
  SetVersion(60000);
  auto receipt = Saved<SalesReceipt>("SalesReceipt");
  com::Put(com::ComPtr<com::IDispatch>(receipt), "DepositToAccount", std::string("Checking"));  // no guard at all
  EXPECT_EQ(receipt->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(receipt->RefName<F::DepositToAccount>(), "Checking");
  com::Put(com::ComPtr<com::IDispatch>(receipt), "Other", std::string("x"));
  EXPECT_EQ(receipt->Text<F::Other>(), "x");
  EXPECT_EQ(receipt->ObjectState(), qoObjectStateDirty);
  // The version gates hold on a New transaction too.
  SetVersion(50000);
  auto fresh = invoices->Add();
  EXPECT_EQ(ErrorOf([&] { fresh->SetIsToBeEmailed(true); }), 0x800403EDu);
}

// Which writes each kind guards, by name: the template of a credit memo or estimate is never
// guarded, a sales order's number takes the plain guard; a refused write keeps the value, the
// number's mark and the state.
TEST_F(SalesTest, EachKindGuardsItsWritesByItsOwnRule) {
  struct Case {
    const char* kind;
    std::int64_t version;
    const char* member;
    std::uint32_t error;
    std::int32_t state;
  };
  const Case cases[] = {
      {"CreditMemo", 21000, "Template", 0, qoObjectStateClean},   {"Estimate", 30000, "Template", 0, qoObjectStateClean},
      {"Invoice", 21000, "Template", 0, qoObjectStateDirty},      {"Invoice", 20000, "Template", 0x800403EAu, qoObjectStateClean},
      {"SalesOrder", 20000, "RefNumber", 0, qoObjectStateDirty},  {"Invoice", 20000, "RefNumber", 0x800403EAu, qoObjectStateClean},
      {"SalesReceipt", 130000, "Class", 0x800403EAu, qoObjectStateClean},
      {"SalesReceipt", 130000, "PaymentMethod", 0x800403EAu, qoObjectStateClean},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "." + c.member + " at " + std::to_string(c.version));
    SetVersion(c.version);
    const com::ComPtr<SalesTxn> txn = SavedOfKind(c.kind);
    const com::ComPtr<com::IDispatch> late(txn);
    const std::string before = com::Get(late, c.member).ToString();
    const bool markBefore = txn->RefNumberGiven();
    EXPECT_EQ(ErrorOf([&] { com::Put(late, c.member, std::string("New")); }), c.error);
    EXPECT_EQ(com::Get(late, c.member).ToString(), c.error ? before : "New");
    EXPECT_EQ(txn->ObjectState(), c.state);
    if (std::string(c.member) == "RefNumber") {
      EXPECT_EQ(txn->RefNumberGiven(), c.error ? markBefore : true);
    }
  }
  // A new transaction takes every write and stays New, at any version.
  SetVersion(20000);
  auto fresh = invoices->Add();
  const com::ComPtr<com::IDispatch> late(fresh);
  for (const char* member : {"Memo", "RefNumber", "Class", "Template", "FOB", "PONumber"})
    com::Put(late, member, std::string("x"));
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
  // A simple reference write replaces the full name and keeps the ListID.
  SetVersion(21000);
  auto invoice = Saved<Invoice>("Invoice", "<ClassRef><ListID>K1</ListID><FullName>Old</FullName></ClassRef>");
  com::Put(com::ComPtr<com::IDispatch>(invoice), "Class", std::string("New"));
  EXPECT_EQ(invoice->Ref(F::Class).ListID(), "K1");
  EXPECT_EQ(invoice->RefName<F::Class>(), "New");
  // By name a saved invoice, order or estimate whose address changed reads Dirty while its
  // stored state stays Clean; a sales receipt or credit memo reads its stored state.
  const std::string address = "<BillAddress><Addr1>1 Main St</Addr1></BillAddress>";
  const std::pair<const char*, std::int32_t> reads[] = {{"Invoice", qoObjectStateDirty},
                                                        {"SalesOrder", qoObjectStateDirty},
                                                        {"Estimate", qoObjectStateDirty},
                                                        {"SalesReceipt", qoObjectStateClean},
                                                        {"CreditMemo", qoObjectStateClean}};
  for (const auto& [kind, state] : reads) {
    SCOPED_TRACE(kind);
    const com::ComPtr<SalesTxn> txn = SavedOfKind(kind, address);
    const com::ComPtr<com::IDispatch> byName(txn);
    EXPECT_EQ(com::Get(byName, "ObjectState").ToInt32(), qoObjectStateClean);
    txn->BillTo()->SetLine1("2 Oak St");
    EXPECT_EQ(com::Get(byName, "ObjectState").ToInt32(), state);
    EXPECT_EQ(txn->ObjectState(), qoObjectStateClean);
  }
}

// The other editions' tax totals: refused on a US edition, read and written elsewhere, and a
// write takes the plain guard, so a saved transaction turns Dirty at any version.
TEST_F(SalesTest, TheTaxTotalsBelongToTheOtherEditionsAndMarkASavedTransactionDirty) {
  SetVersion(20000);
  const com::ComPtr<com::IDispatch> usInvoice(invoices->Add());
  for (const char* member : {"Tax1TotalTotal", "Tax2TotalTotal"}) {
    SCOPED_TRACE(member);
    EXPECT_EQ(ErrorOf([&] { com::Get(usInvoice, member); }), 0x80040408u);
    EXPECT_EQ(ErrorOf([&] { com::Put(usInvoice, member, com::Variant(Money(5))); }), 0x80040408u);
  }
  State().session.isUSProduct = false;
  for (const char* kind : {"Invoice", "SalesReceipt", "CreditMemo", "Estimate"}) {
    for (const char* member : {"Tax1TotalTotal", "Tax2TotalTotal"}) {
      SCOPED_TRACE(std::string(kind) + "." + member);
      const com::ComPtr<SalesTxn> saved = SavedOfKind(kind);
      const com::ComPtr<com::IDispatch> late(saved);
      EXPECT_EQ(com::Get(late, member).ToCurrency(), Money(0));
      com::Put(late, member, com::Variant(Money(5)));
      EXPECT_EQ(com::Get(late, member).ToCurrency(), Money(5));
      EXPECT_EQ(saved->ObjectState(), qoObjectStateDirty);
    }
  }
  State().session.isUSProduct = true;
}

// A credit memo answers its TxnID while it holds no key of its own; the library's TxnID write
// fills an empty key only. The other kinds answer the key they hold.
TEST_F(SalesTest, ACreditMemosKeyFallsBackToItsTxnIdAndTheOthersKeepTheirOwn) {
  const com::ComPtr<CreditMemo> memo = Saved<CreditMemo>("CreditMemo");
  EXPECT_EQ(memo->CollectionKey(), "X1");
  memo->SetTxnId("CreditMemo7");
  EXPECT_EQ(memo->CollectionKey(), "CreditMemo7");
  memo->SetTxnId("X2");
  EXPECT_EQ(memo->TxnId(), "X2");
  EXPECT_EQ(memo->CollectionKey(), "CreditMemo7");
  for (const char* kind : {"Invoice", "SalesReceipt", "Estimate", "SalesOrder"}) {
    SCOPED_TRACE(kind);
    const com::ComPtr<com::IDispatch> late(SavedOfKind(kind));
    EXPECT_EQ(com::Get(late, "CollectionKey").ToString(), "");
    com::Put(late, "CollectionKey", std::string("mine"));
    EXPECT_EQ(com::Get(late, "CollectionKey").ToString(), "mine");
  }
}

TEST_F(SalesTest, EveryQueryWritesItsElementsInTheFramesOrder) {
  SalesReceipts receipts;
  Estimates estimates;
  CreditMemos memos;
  invoices->SetIncludeLinkedTxns(false);
  struct Case {
    const char* what;
    const char* rq;
    std::function<void()> query;
    const char* children;
  };
  const Case cases[] = {
      {"invoices by modified dates with everything", "InvoiceQueryRq",
       [&] {
         invoices->SetIncludeLinkedTxns(true);
         invoices->SetIncludeDataExtensions(true);
         invoices->GetByDateSpan(com::Date{38777.5}, com::Date{38778.5}, true, true, 50, 2);
         invoices->SetIncludeLinkedTxns(false);
         invoices->SetIncludeDataExtensions(false);
       },
       "<MaxReturned>50</MaxReturned><ModifiedDateRangeFilter><FromModifiedDate>2006-03-01T12:00:00</FromModifiedDate>"
       "<ToModifiedDate>2006-03-02T12:00:00</ToModifiedDate></ModifiedDateRangeFilter><PaidStatus>PaidOnly</PaidStatus>"
       "<IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns><OwnerID>0</OwnerID>"},
      {"invoices by number range", "InvoiceQueryRq", [&] { invoices->GetByRefNumber("1000", "1099"); },
       "<RefNumberRangeFilter><FromRefNumber>1000</FromRefNumber><ToRefNumber>1099</ToRefNumber>"
       "</RefNumberRangeFilter><IncludeLineItems>true</IncludeLineItems>"},
      {"invoices paid by number", "InvoiceQueryRq", [&] { invoices->GetByRefNumber("", "", true, 0, 2); },
       "<RefNumberRangeFilter><FromRefNumber></FromRefNumber><ToRefNumber></ToRefNumber></RefNumberRangeFilter>"
       "<PaidStatus>PaidOnly</PaidStatus><IncludeLineItems>true</IncludeLineItems>"},
      {"receipts paid by number: no paid status", "SalesReceiptQueryRq", [&] { receipts.GetByRefNumber("", "", true, 0, 2); },
       "<RefNumberRangeFilter><FromRefNumber></FromRefNumber><ToRefNumber></ToRefNumber></RefNumberRangeFilter>"
       "<IncludeLineItems>true</IncludeLineItems>"},
      {"number match", "InvoiceQueryRq", [&] { invoices->GetByRefNumberMatch("10", 2, false); },
       "<RefNumberFilter><MatchCriterion>Contains</MatchCriterion><RefNumber>10</RefNumber></RefNumberFilter>"},
      {"all, at most 25", "InvoiceQueryRq", [&] { invoices->GetAll(true, 25); },
       "<MaxReturned>25</MaxReturned><IncludeLineItems>true</IncludeLineItems>"},
      {"macro with a customer and children", "InvoiceQueryRq",
       [&] { invoices->GetByDateMacro(2, false, 0, 3, "", "Ann", true); },
       "<TxnDateRangeFilter><DateMacro>ThisMonthToDate</DateMacro></TxnDateRangeFilter><EntityFilter>"
       "<FullNameWithChildren>Ann</FullNameWithChildren></EntityFilter><PaidStatus>NotPaidOnly</PaidStatus>"},
      {"a macro with a maximum below 1 sends none", "InvoiceQueryRq", [&] { invoices->GetByDateMacro(5, false, -1); },
       "<TxnDateRangeFilter><DateMacro>LastWeek</DateMacro></TxnDateRangeFilter>"},
      {"credit memos take no customer on dates", "CreditMemoQueryRq",
       [&] { memos.GetByDateMacro(5, false, 0, 1, "", "Ann"); },
       "<TxnDateRangeFilter><DateMacro>LastWeek</DateMacro></TxnDateRangeFilter>"},
      {"one customer", "InvoiceQueryRq", [&] { invoices->GetBySingleEntity("Ann", false, false); },
       "<EntityFilter><FullName>Ann</FullName></EntityFilter>"},
      {"one account: no paid status", "InvoiceQueryRq", [&] { invoices->GetBySingleAccount("AR", false, false, "", 2); },
       "<AccountFilter><FullName>AR</FullName></AccountFilter>"},
      {"accounts", "InvoiceQueryRq", [&] { invoices->GetByAccount({"AR", "Dues"}, false, false); },
       "<AccountFilter><FullName>AR</FullName><FullName>Dues</FullName></AccountFilter>"},
      {"estimates' links below 3.0", "EstimateQueryRq",
       [&] {
         SetVersion(21000);
         estimates.SetIncludeLinkedTxns(true);
         estimates.GetAll(false);
         SetVersion(60000);
       },
       ""},
      {"estimates' links from 3.0", "EstimateQueryRq", [&] { estimates.GetAll(false); },
       "<IncludeLinkedTxns>true</IncludeLinkedTxns>"},
      {"several ids", "InvoiceQueryRq", [&] { invoices->GetMultiple({"T1", "T2", "T3"}); },
       "<TxnID>T1</TxnID><TxnID>T2</TxnID><TxnID>T3</TxnID><IncludeLineItems>true</IncludeLineItems>"},
      {"one id", "SalesReceiptQueryRq", [&] { receipts.GetByTxnID("T9", false); }, "<TxnID>T9</TxnID>"},
      {"an invoice again, its links always", "InvoiceQueryRq",
       [&] {
         auto invoice = Saved<Invoice>("Invoice");
         invoices->GetMe(*invoice);
       },
       "<TxnID>X1</TxnID><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>"},
  };
  ExpectEachSends(cases);
  // Nothing asked is nothing sent; a refused reply records its status and keeps the store.
  processor->sent.clear();
  invoices->GetMultiple({});
  EXPECT_TRUE(processor->sent.empty());
  invoices->Add();
  processor->replies = {Reply("<InvoiceQueryRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                              "statusMessage=\"Gone\"/>")};
  invoices->GetMultiple({"T1"});
  EXPECT_EQ(invoices->Count(), 1);
  ASSERT_EQ(invoices->Errors()->Count(), 1);
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Number(), 3120);
  EXPECT_EQ(ErrorOf([&] { invoices->GetByRefNumberMatch("x", 4); }), 0x800403EFu);
}

// The automation form of GetMultiple walks the array's one dimension by its bounds: an array
// without bounds or of two dimensions is out of range, bounds past a 16-bit index overflow, and
// neither sends anything; the errors of an earlier call are emptied all the same.
TEST_F(SalesTest, GetMultipleTakesAnArrayOfOneDimensionByItsBounds) {
  com::ComPtr<com::IDispatch> late(invoices);
  for (const testing::RefusedIds& c : testing::RefusedIdArrays()) {
    processor->sent.clear();
    invoices->Errors()->Add(3120, "", "Gone");
    EXPECT_EQ(ErrorOf([&] { com::Call(late, "GetMultiple", c.ids); }), c.error) << c.what;
    EXPECT_TRUE(processor->sent.empty()) << c.what;
    EXPECT_EQ(invoices->Errors()->Count(), 0) << c.what;
  }
  processor->replies = {NoMatch("InvoiceQueryRs")};
  com::Call(late, "GetMultiple", testing::IdArray({{1, 2}}));
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(Sent(processor->sent.back(), "InvoiceQueryRq").rfind("<TxnID>T9</TxnID><TxnID>T9</TxnID><IncludeLineItems>", 0), 0u);
}

TEST_F(SalesTest, TaxTotalsBalanceAndTermsFollowTheLinesAndTheCustomer) {
  // The customer brings its terms, tax code and item, and its addresses.
  auto invoice = invoices->Add({.Customer = "Ann"});
  EXPECT_EQ(invoice->RefName<F::Terms>(), "Net 30");
  // The dates come from the date the terms meet: a later date leaves them, new terms redo them.
  invoice->SetTxnDateGuarded(com::Date{38412});  // 2005-03-01
  EXPECT_NE(invoice->DateOf<F::DueDate>().days, 38442);
  invoice->SetTerms("Net 30");
  EXPECT_EQ(invoice->DateOf<F::DueDate>().days, 38442);                // 2005-03-31
  EXPECT_EQ(invoice->DateOf<F::SuggestedDiscountDate>().days, 38422);  // 2005-03-11
  EXPECT_EQ(invoice->AmountOf<F::SuggestedDiscountAmount>().scaled, 0);  // 2 percent of the stored balance, none yet
  EXPECT_EQ(invoice->RefName<F::SalesTaxItem>(), "State");
  EXPECT_EQ(invoice->AmountOf<F::SalesTaxPercentage>(), Money(8.25));
  // The address arguments are written after the customer, omitted ones as empty lines; the
  // customer's own write copies its addresses.
  EXPECT_EQ(invoice->BillTo()->City(), "");
  invoice->SetCustomer("Ann");
  EXPECT_EQ(invoice->BillTo()->City(), "Springfield");
  EXPECT_EQ(invoice->ShipTo()->Line1(), "Dock 4");
  invoice->ItemLines()->Add("Hours", 6);  // 150.00, taxable
  struct Expect {
    F field;
    double amount;
  };
  for (const Expect& e : {Expect{F::Subtotal, 150}, Expect{F::SalesTaxTotal, 12.375},
                          // the balance leaves the tax out, and the discount is on the subtotal
                          Expect{F::BalanceRemaining, 150}, Expect{F::SuggestedDiscountAmount, 3}})
    EXPECT_EQ(invoice->AmountAt(e.field), Money(e.amount)) << static_cast<int>(e.field);
  // The terms again: the discount on the balance as stored.
  invoice->ItemLines()->Add("Hours", 1);  // 25.00 more: the balance 175.00
  invoice->SetTerms("Net 30");
  EXPECT_EQ(invoice->AmountOf<F::SuggestedDiscountAmount>(), Money(3.5));

  // A non-taxable code drops the tax; an estimate's and an order's total follow their lines,
  // a sales receipt's and a credit memo's stay as the package last sent them (none when new).
  invoice->SetSalesTaxCode("Non");
  EXPECT_EQ(invoice->AmountOf<F::SalesTaxTotal>().scaled, 0);
  EXPECT_EQ(invoice->AmountOf<F::BalanceRemaining>(), Money(175));
  struct Kind {
    const char* property;
    double total;
  };
  for (const Kind& k : {Kind{"SalesReceipts", 0}, Kind{"CreditMemos", 0}, Kind{"Estimates", 108.25},
                        Kind{"SalesOrders", 108.25}}) {
    SCOPED_TRACE(k.property);
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection(k.property).get());
    auto txn = list->AddWith({.Customer = "Ann"});
    auto* sales = dynamic_cast<SalesTxn*>(txn.get());
    sales->ItemLines()->Add("Hours", 4);  // 100.00
    EXPECT_EQ(sales->AmountOf<F::SalesTaxTotal>(), Money(8.25));
    EXPECT_EQ(sales->AmountOf<F::Total>(), Money(k.total));
  }

  // An empty code clears the code and keeps whether the last one was taxable.
  invoice->SetSalesTaxCode("Tax");
  EXPECT_EQ(invoice->AmountOf<F::SalesTaxTotal>(), Money(14.4375));
  invoice->SetSalesTaxCode("");
  EXPECT_EQ(invoice->RefName<F::SalesTaxCode>(), "");
  EXPECT_EQ(invoice->AmountOf<F::SalesTaxTotal>(), Money(14.4375));

  // The account and tax writers mark before they check: a refused name leaves a saved invoice Dirty.
  SetVersion(60000);
  struct Refused {
    const char* what;
    std::function<void(Invoice&)> write;
    std::uint32_t error;
  };
  for (const Refused& r : {Refused{"no account", [](Invoice& i) { i.SetARAccount(""); }, 0x800407E3u},
                           Refused{"unknown account", [](Invoice& i) { i.SetARAccount("Nowhere"); }, 0x800407E3u},
                           Refused{"income account", [](Invoice& i) { i.SetARAccount("Dues"); }, 0x800407E4u},
                           Refused{"not a tax item", [](Invoice& i) { i.SetSalesTaxItem("Hours"); }, 13u},
                           Refused{"unknown tax code", [](Invoice& i) { i.SetSalesTaxCode("Gone"); }, 0x800407DFu}}) {
    auto saved = Saved<Invoice>("Invoice");
    processor->replies = {NoMatch("AccountQueryRs"), NoMatch("SalesTaxCodeQueryRs")};
    EXPECT_EQ(ErrorOf([&] { r.write(*saved); }), r.error) << r.what;
    EXPECT_EQ(saved->ObjectState(), qoObjectStateDirty) << r.what;
    EXPECT_EQ(saved->RefName<F::ARAccount>(), "") << r.what;
  }
}

// A saved estimate read with a taxable code is taxed when its lines change, though nothing wrote
// a code to it: the code it holds decides, not only one its writer found.
TEST_F(SalesTest, ASavedTaxableEstimateKeepsItsTaxWhenItsLinesChange) {
  auto estimate = Saved<Estimate>(
      "Estimate", "<ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef><SalesTaxTotal>0.00</SalesTaxTotal>"
                  "<CustomerSalesTaxCodeRef><FullName>Tax</FullName></CustomerSalesTaxCodeRef>"
                  "<EstimateLineRet><TxnLineID>L1</TxnLineID></EstimateLineRet>");
  estimate->ItemLines()->Add("Hours", 4);  // 100.00, taxable
  EXPECT_EQ(estimate->AmountOf<F::SalesTaxTotal>(), Money(8.25));
  EXPECT_EQ(estimate->AmountOf<F::Total>(), Money(108.25));
}

// A line's tax item is checked against the one the header holds, also when a reading brought
// that one and no tax was computed since: the header's item is not taken into the lines again.
TEST_F(SalesTest, ALineIsCheckedAgainstTheTaxItemTheHeaderWasReadWith) {
  auto estimate = Saved<Estimate>("Estimate", "<ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef>"
                                              "<EstimateLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Hours"
                                              "</FullName></ItemRef></EstimateLineRet>");
  auto line = estimate->ItemLines()->Item(com::Variant(1));
  EXPECT_EQ(ErrorOf([&] { line->SetItem("State"); }), 0x800407E0u);
  EXPECT_EQ(line->Item(), "Hours");
}

// The rule purchases follow too: a due date never falls before the transaction date.
TEST_F(SalesTest, TheTermsGiveADueDateNeverBeforeTheTransaction) {
  struct Case {
    const char* terms;
    double txnDate, due;
  };
  const Case cases[] = {
      {"Net 30", 38421, 38451},  // 2005-03-10: its thirty days, 2005-04-09
      {"15th", 38412, 38426},    // 2005-03-01: the 15th is more than 5 days ahead, this month
      {"15th", 38421, 38426},    // 2005-03-10: 5 days ahead, still this month
      {"15th", 38431, 38457},    // 2005-03-20: past this month's, next month
      {"15th", 38707, 38732},    // 2005-12-21: into the next year, 2006-01-15
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.terms) + " " + std::to_string(c.txnDate));
    auto invoice = invoices->Add({.Customer = "Ann"});
    invoice->SetTxnDateGuarded(com::Date{c.txnDate});
    invoice->SetTerms(c.terms);
    EXPECT_EQ(invoice->DateOf<F::DueDate>().days, c.due);
  }
}

TEST_F(SalesTest, BodiesFollowTheKindTheEditionAndTheVersion) {
  auto invoice = invoices->Add({.Customer = "Ann", .TxnDate = com::Date{38777}});
  // The omitted address arguments empty the addresses the customer brought; its write brings them again.
  EXPECT_EQ(invoice->BillTo()->Line1(), "");
  invoice->SetCustomer("Ann");
  invoice->SetSalesTaxItem("");
  invoice->SetSalesTaxCode("");
  invoice->SetTerms("");
  EXPECT_EQ(invoice->BillTo()->Line1(), "1 Main St");
  const std::string add = Form(*invoice, 0);
  // Empty references are left out; the receivable account is the company's default.
  EXPECT_EQ(add.rfind("<CustomerRef><FullName>Ann</FullName></CustomerRef><ARAccountRef><FullName>AR</FullName>"
                      "</ARAccountRef><TxnDate>2006-03-01</TxnDate><BillAddress><Addr1>1 Main St</Addr1>",
                      0),
            0u);
  for (const char* part : {
                           "<Addr5></Addr5>", "<IsPending>0</IsPending>", "<IsToBeEmailed>0</IsToBeEmailed>",
                           "<Other></Other>"})
    EXPECT_NE(add.find(part), std::string::npos) << part;
  EXPECT_EQ(add.find("<RefNumber>"), std::string::npos);  // never written

  // A modify: the identity first, no Addr5; at 2.0 no template, e-mail flag or other text.
  SetVersion(20000);
  auto saved = Saved<Invoice>("Invoice");
  const std::string mod = Form(*saved, 1);
  EXPECT_EQ(mod.rfind("<TxnID>X1</TxnID><EditSequence>7</EditSequence><CustomerRef>", 0), 0u);
  for (const char* absent : {"<Addr5>", "<TemplateRef>", "<IsToBeEmailed>", "<Other>", "<RefNumber>"})
    EXPECT_EQ(mod.find(absent), std::string::npos) << absent;

  // A sales order spells its flags; a sales receipt has no modify; the UK edition writes the
  // tax-included flag it read back.
  SetVersion(60000);
  auto order = Saved<SalesOrder>("SalesOrder");
  EXPECT_NE(Form(*order, 1).find("<IsManuallyClosed>false</IsManuallyClosed>"), std::string::npos);
  auto receipt = Saved<SalesReceipt>("SalesReceipt");
  EXPECT_EQ(ErrorOf([&] { Form(*receipt, 1); }), 0x800403EBu);
  State().session.isUSProduct = false;
  State().session.isUK = true;
  const std::string code = "<CustomerSalesTaxCodeRef><FullName>Tax</FullName></CustomerSalesTaxCodeRef>";
  auto vat = Saved<Invoice>("Invoice", "<IsTaxIncluded>true</IsTaxIncluded>" + code);
  EXPECT_NE(Form(*vat, 1).find("<IsTaxIncluded>1</IsTaxIncluded>"), std::string::npos);
  EXPECT_EQ(Form(*vat, 1).find(code), std::string::npos);  // the other editions' code instead
  State().session.isUSProduct = true;
  State().session.isUK = false;
  EXPECT_NE(Form(*vat, 1).find(code), std::string::npos);
  EXPECT_EQ(Form(*vat, 1).find("IsTaxIncluded"), std::string::npos);

  // The answer form ends with the caller's value when it holds one.
  auto answered = Saved<Invoice>("Invoice");
  answered->SetUserData(com::Variant(std::int32_t(42)));
  const std::string ret = Form(*answered, 2);
  const std::string tail = "<UserData>42</UserData>";
  EXPECT_EQ(ret.substr(ret.size() - tail.size()), tail);
}

TEST_F(SalesTest, ReadingTakesEachKindsElementsAndBooleanForms) {
  struct Case {
    const char* text;
    bool value;
  };
  for (const Case& c : {Case{"true", true}, Case{"TRUE", true}, Case{"1", true}, Case{"0", false}}) {
    auto invoice = Saved<Invoice>("Invoice", std::string("<IsPending>") + c.text + "</IsPending>");
    EXPECT_EQ(invoice->Flag<F::IsPending>(), c.value) << c.text;
  }
  EXPECT_EQ(ErrorOf([&] { Saved<Invoice>("Invoice", "<IsPending>yes</IsPending>"); }), 13u);
  // A reading keeps what its element does not hold, and leaves a Dirty or New element Clean.
  SetVersion(21000);
  auto changed = Saved<Invoice>("Invoice");
  changed->SetText<F::Memo, Guard::Restricted>("Mine");
  ASSERT_EQ(changed->ObjectState(), qoObjectStateDirty);
  for (auto target : {changed, com::MakeObject<Invoice>()}) {
    xml::Document doc;
    doc.LoadXml("<InvoiceRet><TxnID>X2</TxnID><EditSequence>8</EditSequence></InvoiceRet>");
    target->FromDom(*doc.documentElement());
    EXPECT_EQ(target->ObjectState(), qoObjectStateClean);
    EXPECT_EQ(target->TxnId(), "X2");
  }
  EXPECT_EQ(changed->Text<F::Memo>(), "Mine");
  // Only the local name counts, letter case included; a later address element fills in what it holds.
  auto read = Saved<Invoice>("Invoice",
                             "<invoiceLineRet><TxnLineID>L0</TxnLineID></invoiceLineRet><q:InvoiceLineRet xmlns:q=\"urn:q\">"
                             "<TxnLineID>L1</TxnLineID></q:InvoiceLineRet><ShipAddress><Addr1>Dock 1</Addr1><City>Here"
                             "</City></ShipAddress><ShipAddress><Addr1>Dock 2</Addr1></ShipAddress>");
  ASSERT_EQ(read->HeldItemLines().Count(), 1);
  EXPECT_EQ(read->HeldItemLines().Item(com::Variant(1))->TxnLineId(), "L1");
  EXPECT_EQ(read->ShipTo()->Line1(), "Dock 2");
  EXPECT_EQ(read->ShipTo()->City(), "Here");
  auto lines = Saved<Invoice>("Invoice",
                              "<InvoiceLineRet><TxnLineID>L1</TxnLineID><Desc>a</Desc></InvoiceLineRet>"
                              "<CreditMemoLineRet><TxnLineID>L2</TxnLineID></CreditMemoLineRet>"
                              "<SalesTaxPercentage>8.25%</SalesTaxPercentage>");
  EXPECT_EQ(lines->HeldItemLines().Count(), 1);  // another kind's line is not its own
  EXPECT_EQ(lines->HeldItemLines().ObjectState(), qoObjectStateClean);
  EXPECT_EQ(lines->HeldItemLines().Item(com::Variant(1))->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(lines->AmountOf<F::SalesTaxPercentage>(), Money(8.25));
  auto memo = Saved<CreditMemo>("CreditMemo", "<TotalAmount>150.00</TotalAmount><CreditRemaining>20.00</CreditRemaining>");
  EXPECT_EQ(memo->AmountOf<F::Total>(), Money(150));
  EXPECT_EQ(memo->AmountOf<F::CreditRemaining>(), Money(20));
  // The children are counted as a 16-bit number before any is read: 32768 of them are read,
  // one more overflows with the lines emptied and the state as it was.
  for (const int children : {32768, 32769}) {
    std::string ret = "<InvoiceRet><TxnID>X3</TxnID><Memo>Big</Memo>";
    for (int i = 2; i < children; ++i) ret += "<Other>x</Other>";
    xml::Document doc;
    doc.LoadXml(ret + "</InvoiceRet>");
    auto big = Saved<Invoice>("Invoice", "<InvoiceLineRet><TxnLineID>L1</TxnLineID></InvoiceLineRet>");
    big->SetObjectState(qoObjectStateDirty);
    if (children == 32768) {
      big->FromDom(*doc.documentElement());
      EXPECT_EQ(big->Text<F::Memo>(), "Big");
      EXPECT_EQ(big->ObjectState(), qoObjectStateClean);
    } else {
      EXPECT_EQ(ErrorOf([&] { big->FromDom(*doc.documentElement()); }), 6u);
      EXPECT_EQ(big->HeldItemLines().Count(), 0);
      EXPECT_NE(big->Text<F::Memo>(), "Big");
      EXPECT_EQ(big->ObjectState(), qoObjectStateDirty);
    }
  }
  auto receipt = Saved<SalesReceipt>("SalesReceipt", "<LinkedTxn><TxnID>Z</TxnID></LinkedTxn><TermsRef><FullName>Net 30"
                                                     "</FullName></TermsRef>");
  EXPECT_FALSE(receipt->Has(F::Terms));
  EXPECT_FALSE(receipt->LinkedTxns() && receipt->LinkedTxns()->Count() > 0);
  // The tax-included flag is read back by invoices only (their modify writes it again).
  for (const char* flag : {"IsTaxIncluded", "AmountIncludesVAT"}) {
    const std::string element = std::string("<") + flag + ">true</" + flag + ">";
    EXPECT_FALSE(Saved<SalesReceipt>("SalesReceipt", element)->Flag<F::AmountIncludesVAT>()) << flag;
    EXPECT_TRUE(Saved<Invoice>("Invoice", element)->Flag<F::AmountIncludesVAT>()) << flag;
  }
  // A credit memo is held by its pending id; the others by position.
  CreditMemos& memos = *Master<CreditMemos>("CreditMemos");
  auto first = memos.Add(), second = memos.Add();
  EXPECT_EQ(first->CollectionKey().rfind("CreditMemo", 0), 0u);
  EXPECT_NE(first->CollectionKey(), second->CollectionKey());
  EXPECT_TRUE(memos.ItemExists(com::Variant(second->CollectionKey())));
}

// A reply's links replace those held; a reading empties them first as Clear does, so a reply
// without any leaves the collection empty and Dirty.
TEST_F(SalesTest, AReplyWithoutLinksLeavesTheLinksEmptyAndDirty) {
  const std::string link = "<LinkedTxn><TxnID>E1</TxnID><TxnType>Estimate</TxnType></LinkedTxn>";
  struct Case {
    const char* what;
    std::string first, second;
    int count;
    std::int32_t state;
  };
  const Case cases[] = {
      {"no links", "", "", 0, qoObjectStateDirty},
      {"one link", link, "", 1, qoObjectStateClean},
      {"links read again", link, link, 1, qoObjectStateClean},
      {"links dropped by a later reply", link, "<Memo>x</Memo>", 0, qoObjectStateDirty},
  };
  for (const auto& c : cases) {
    auto txn = Saved<Invoice>("Invoice", c.first);
    if (!c.second.empty()) {
      xml::Document doc;
      doc.LoadXml("<InvoiceRet><TxnID>X1</TxnID><EditSequence>8</EditSequence>" + c.second + "</InvoiceRet>");
      txn->FromDom(*doc.documentElement());
    }
    EXPECT_EQ(txn->LinkedTxns()->Count(), c.count) << c.what;
    EXPECT_EQ(txn->LinkedTxns()->ObjectState(), c.state) << c.what;
  }
}

// A transaction read without its lines is read again at the first read of them: a Clean one as
// GetMe reads it (values, edit sequence and links replaced), one holding changes not yet sent
// takes only the lines; a failed exchange reaches the reader.
TEST_F(SalesTest, TheFirstReadOfTheLinesReadsACleanTransactionAgainAndKeepsChanges) {
  // The package sends the links only when they are asked for.
  const std::string reply = "<EditSequence>8</EditSequence><Memo>New</Memo>";
  const std::string link = "<LinkedTxn><TxnID>P9</TxnID><TxnType>ReceivePayment</TxnType><LinkType>AMTTYPE</LinkType>"
                           "</LinkedTxn>";
  struct Case {
    const char* what;
    const char* kind;
    bool change;
    const char* sent;
    const char* memo;
    const char* sequence;
    int links;
  };
  const Case cases[] = {
      {"a Clean invoice, its links always", "Invoice", false,
       "<TxnID>X1</TxnID><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>"
       "<OwnerID>0</OwnerID>",
       "New", "8", 1},
      {"a changed invoice keeps its header", "Invoice", true,
       "<TxnID>X1</TxnID><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>"
       "<OwnerID>0</OwnerID>",
       "Mine", "7", 1},
      {"a Clean estimate without the links option loses its links", "Estimate", false,
       "<TxnID>X1</TxnID><IncludeLineItems>true</IncludeLineItems><OwnerID>0</OwnerID>", "New", "8", 0},
  };
  for (const auto& c : cases) {
    auto* master = dynamic_cast<SalesTxnList*>(company->Collection(std::string(c.kind) + "s").get());
    ASSERT_TRUE(master) << c.what;
    master->SetIncludeDataExtensions(true);
    const std::string kind = c.kind;
    const std::string held = "<Memo>Old</Memo><LinkedTxn><TxnID>E1</TxnID><TxnType>Invoice</TxnType><LinkType>"
                             "QUANTYPE</LinkType></LinkedTxn>";
    com::ComPtr<SalesTxn> txn;
    if (kind == "Invoice") txn = Saved<Invoice>(kind, held);
    else txn = Saved<Estimate>(kind, held);
    if (c.change) txn->SetText<F::Memo, Guard::Restricted>("Mine");
    processor->replies = {Rs(kind + "QueryRs", "<" + kind + "Ret><TxnID>X1</TxnID>" + reply + (c.links ? link : "") + "<" + kind +
                                                   "LineRet><TxnLineID>L1</TxnLineID></" + kind + "LineRet></" + kind +
                                                   "Ret>")};
    processor->sent.clear();
    EXPECT_EQ(txn->ItemLines()->Count(), 1) << c.what;
    EXPECT_EQ(txn->ItemLines()->Count(), 1) << c.what;
    ASSERT_EQ(processor->sent.size(), 1u) << c.what;
    EXPECT_EQ(Sent(processor->sent.back(), kind + "QueryRq"), c.sent) << c.what;
    EXPECT_EQ(txn->Text<F::Memo>(), c.memo) << c.what;
    EXPECT_EQ(txn->EditSequence(), c.sequence) << c.what;
    EXPECT_EQ(txn->LinkedTxns()->Count(), c.links) << c.what;
    master->SetIncludeDataExtensions(false);
  }
  auto lost = Saved<Invoice>("Invoice");
  processor->fail = true;
  EXPECT_EQ(ErrorOf([&] { lost->ItemLines(); }), 0x80040401u);
  EXPECT_EQ(ErrorOf([&] { invoices->GetMe(*lost); }), 0x80040401u);
  processor->fail = false;
}

// Invoices.GetMe takes an invoice: another kind's transaction is refused at the call, the errors
// left as they were; no object is refused once the errors were emptied; neither sends anything.
TEST_F(SalesTest, InvoicesGetMeTakesOnlyAnInvoice) {
  const com::ComPtr<com::IDispatch> late(invoices);
  struct Case {
    const char* what;
    com::Variant txn;
    std::uint32_t error;
    std::int32_t errorsAfter;
  };
  const Case cases[] = {
      {"a sales receipt", com::Variant(com::ComPtr<com::IDispatch>(Saved<SalesReceipt>("SalesReceipt"))), 13u, 1},
      {"an estimate", com::Variant(com::ComPtr<com::IDispatch>(Saved<Estimate>("Estimate"))), 13u, 1},
      {"no object", com::Variant::Nothing(), 91u, 0},
  };
  for (const auto& c : cases) {
    processor->sent.clear();
    invoices->Errors()->Clear();
    invoices->Errors()->Add(1, "earlier", "kept");
    EXPECT_EQ(ErrorOf([&] { com::Call(late, "GetMe", c.txn); }), c.error) << c.what;
    EXPECT_EQ(invoices->Errors()->Count(), c.errorsAfter) << c.what;
    EXPECT_TRUE(processor->sent.empty()) << c.what;
  }
  processor->replies = {Rs("InvoiceQueryRs", "<InvoiceRet><TxnID>X1</TxnID><Memo>Read</Memo></InvoiceRet>")};
  auto invoice = Saved<Invoice>("Invoice");
  EXPECT_TRUE(com::Call(late, "GetMe", com::Variant(com::ComPtr<com::IDispatch>(invoice))).IsEmpty());
  EXPECT_EQ(invoice->Text<F::Memo>(), "Read");
}

// The lines read later never cost a change the commit has still to send, also one that leaves
// the state Clean: the transaction keeps its header and its own lines and links, and takes the
// package's lines before them; one holding nothing of the caller's is read over whole.
TEST_F(SalesTest, TheLinesReadLaterKeepEveryChangeNotYetSent) {
  const std::string field = "<DataExtRet><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName><DataExtType>STR255TYPE"
                            "</DataExtType><DataExtValue>";
  struct Case {
    const char* what;
    const char* kind;
    std::string held;  // read with the transaction, before the change
    std::function<void(SalesTxn&)> change;
    std::function<void(SalesTxn&)> kept;
    bool readOver = false;  // nothing of the caller's: the package's header is taken too
  };
  const Case cases[] = {
      {"a receipt's deposit account, unguarded", "SalesReceipt", "",
       [](SalesTxn& t) { t.SetRefName<F::DepositToAccount, Guard::None>("Mine"); },
       [](SalesTxn& t) { EXPECT_EQ(t.RefName<F::DepositToAccount>(), "Mine"); }},
      {"a credit memo's template, unguarded", "CreditMemo", "",
       [](SalesTxn& t) { t.SetRefName<F::Template, Guard::None>("Mine"); },
       [](SalesTxn& t) { EXPECT_EQ(t.RefName<F::Template>(), "Mine"); }},
      {"the caller's data", "Invoice", "", [](SalesTxn& t) { t.SetUserData(com::Variant(std::string("mine"))); },
       [](SalesTxn& t) { EXPECT_EQ(t.UserData().ToDisplayString(), "mine"); }},
      {"a receipt's address no reading filled", "SalesReceipt", "", [](SalesTxn& t) { t.BillTo()->SetLine1("Mine"); },
       [](SalesTxn& t) { EXPECT_EQ(t.BillTo()->Line1(), "Mine"); }},
      {"a credit memo's read address", "CreditMemo", "<BillAddress><Addr1>Old</Addr1></BillAddress>",
       [](SalesTxn& t) { t.BillTo()->SetLine1("Mine"); },
       [](SalesTxn& t) { EXPECT_EQ(t.BillTo()->Line1(), "Mine"); }},
      {"a custom field", "Invoice", field + "Red</DataExtValue></DataExtRet>",
       [](SalesTxn& t) { t.CustomFields()->Item(com::Variant(std::string("Colour")))->SetValue(com::Variant(std::string("Blue"))); },
       [](SalesTxn& t) {
         EXPECT_EQ(t.CustomFields()->Item(com::Variant(std::string("Colour")))->Value().ToDisplayString(), "Blue");
       }},
      {"a link the caller added", "Invoice", "", [](SalesTxn& t) { t.LinkedTxns()->Add("E5"); },
       [](SalesTxn& t) {
         ASSERT_EQ(t.LinkedTxns()->Count(), 2);
         EXPECT_EQ(t.LinkedTxns()->Item(com::Variant(1))->TxnId(), "P9");  // the package's first
         EXPECT_EQ(t.LinkedTxns()->Item(com::Variant(2))->TxnId(), "E5");
       }},
      {"a line added while the package had none", "SalesOrder", "",
       [this](SalesTxn& t) {
         processor->replies = {Rs("SalesOrderQueryRs", "<SalesOrderRet><TxnID>X1</TxnID></SalesOrderRet>")};
         t.ItemLines()->Add("Hours", 2);  // the first read finds no line: still to be read
         ASSERT_TRUE(t.LinesPending());
       },
       [](SalesTxn& t) {
         ASSERT_EQ(t.HeldItemLines().Count(), 2);
         EXPECT_EQ(t.HeldItemLines().Lines()[1]->Item(), "Hours");
         EXPECT_EQ(t.AmountOf<F::Subtotal>(), Money(75));  // the package's 25 and the caller's 50
       }},
      {"nothing changed", "SalesReceipt", "", [](SalesTxn&) {},
       [](SalesTxn& t) { EXPECT_EQ(t.RefName<F::DepositToAccount>(), "Theirs"); }, true},
  };
  processor->replies = {NoMatch("DataExtDefQueryRs")};
  company->CustomFields();  // the company's field definitions, read once
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string kind = c.kind;
    auto txn = SavedOfKind(kind, c.held);
    ASSERT_TRUE(txn->LinesPending());
    c.change(*txn);
    processor->replies = {Rs(kind + "QueryRs",
                             "<" + kind + "Ret><TxnID>X1</TxnID><EditSequence>8</EditSequence><Memo>Theirs</Memo>"
                             "<TemplateRef><FullName>Theirs</FullName></TemplateRef><BillAddress><Addr1>Theirs</Addr1>"
                             "</BillAddress><DepositToAccountRef><FullName>Theirs</FullName></DepositToAccountRef>"
                             "<LinkedTxn><TxnID>P9</TxnID><TxnType>ReceivePayment</TxnType></LinkedTxn><UserData>theirs"
                             "</UserData>" + field + "Green</DataExtValue></DataExtRet><" + kind + "LineRet><TxnLineID>L1"
                             "</TxnLineID><ItemRef><FullName>Hours</FullName></ItemRef><Quantity>1</Quantity><Amount>25.00"
                             "</Amount></" + kind + "LineRet></" + kind + "Ret>")};
    processor->sent.clear();
    ASSERT_GE(txn->ItemLines()->Count(), 1);
    EXPECT_EQ(processor->sent.size(), 1u);
    EXPECT_EQ(txn->HeldItemLines().Lines()[0]->TxnLineId(), "L1");
    EXPECT_FALSE(txn->LinesPending());
    c.kept(*txn);
    EXPECT_EQ(txn->Text<F::Memo>(), c.readOver ? "Theirs" : "");
    EXPECT_EQ(txn->EditSequence(), c.readOver ? "8" : "7");
  }
}

TEST_F(SalesTest, AChangedReceiptEndsItsCommitAndTheMasterKeepsPendingWork) {
  SalesReceipts& receipts = *Master<SalesReceipts>("SalesReceipts");
  processor->replies = {Rs("SalesReceiptQueryRs", "<SalesReceiptRet><TxnID>R1</TxnID><EditSequence>1</EditSequence>"
                                                  "<CustomerRef><FullName>Ann</FullName></CustomerRef>"
                                                  "<SalesReceiptLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>"
                                                  "Hours</FullName></ItemRef></SalesReceiptLineRet></SalesReceiptRet>")};
  ASSERT_EQ(receipts.GetAll(), 1);
  auto saved = receipts.Item(com::Variant(1));
  saved->SetObjectState(qoObjectStateDirty);  // changed by another route
  auto fresh = receipts.Add({.Customer = "Ann"});
  fresh->ItemLines()->Add("Hours", 1);
  processor->replies = {Reply(
      "<SalesReceiptAddRs requestID=\"2\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
      "<SalesReceiptRet><TxnID>R2</TxnID><EditSequence>1</EditSequence></SalesReceiptRet></SalesReceiptAddRs>")};
  processor->sent.clear();
  State().session.errorMode = false;
  // The receipt has no modify request: its writer's refusal ends the commit, nothing is sent,
  // and both keep their states. Alone, the new one goes in.
  try {
    receipts.Commit();
    ADD_FAILURE() << "a changed receipt was committed";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403EBu);
    EXPECT_EQ(e.source(), "Tandrel: SalesReceipt");
    EXPECT_EQ(e.description(), "ModRq not supported");
  }
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(saved->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(ErrorOf([&] { receipts.Commit(saved); }), 0x800403EBu);
  EXPECT_EQ(receipts.Commit(fresh), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(fresh->TxnId(), "R2");

  // A load into the master keeps what is New or Dirty and the rest is replaced.
  auto pending = receipts.Add({.Customer = "Ann"});
  saved->SetObjectState(qoObjectStateDirty);
  processor->replies = {Rs("SalesReceiptQueryRs", "<SalesReceiptRet><TxnID>R1</TxnID></SalesReceiptRet>"
                                                  "<SalesReceiptRet><TxnID>R3</TxnID></SalesReceiptRet>")};
  ASSERT_EQ(receipts.GetAll(), 3);
  EXPECT_EQ(receipts.Item(com::Variant(1)).get(), saved.get());
  EXPECT_EQ(receipts.Item(com::Variant(2)).get(), pending.get());
  EXPECT_EQ(receipts.Item(com::Variant(3))->TxnId(), "R3");
}

// A Clean order whose lines were never read (they read New) goes back as a modify; an invoice
// in the same place sends nothing.
TEST_F(SalesTest, ACleanOrderWithUnreadLinesIsSentAsAModify) {
  SalesOrders& orders = *Master<SalesOrders>("SalesOrders");
  processor->replies = {Rs("SalesOrderQueryRs", "<SalesOrderRet><TxnID>S1</TxnID><EditSequence>1</EditSequence>"
                                                "<CustomerRef><FullName>Ann</FullName></CustomerRef></SalesOrderRet>")};
  ASSERT_EQ(orders.GetAll(false), 1);
  auto order = orders.Item(com::Variant(1));
  ASSERT_EQ(order->ObjectState(), qoObjectStateClean);
  ASSERT_EQ(order->HeldItemLines().ObjectState(), qoObjectStateNew);
  processor->sent.clear();
  processor->replies = {Reply("<SalesOrderModRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\"><SalesOrderRet><TxnID>S1</TxnID><EditSequence>2"
                              "</EditSequence></SalesOrderRet></SalesOrderModRs>")};
  EXPECT_EQ(orders.Commit(), 0);
  ASSERT_FALSE(processor->sent.empty());
  EXPECT_NE(processor->sent.back().find("<SalesOrderModRq requestID = \"1\">"), std::string::npos)
      << processor->sent.back();
  EXPECT_EQ(order->EditSequence(), "2");

  processor->replies = {Rs("InvoiceQueryRs", "<InvoiceRet><TxnID>T1</TxnID><EditSequence>1</EditSequence>"
                                             "<CustomerRef><FullName>Ann</FullName></CustomerRef></InvoiceRet>")};
  ASSERT_EQ(invoices->GetAll(false), 1);
  processor->sent.clear();
  EXPECT_EQ(invoices->Commit(), 0);
  EXPECT_TRUE(processor->sent.empty());
}

// The collection's check names a failing transaction by its place and sends nothing.
TEST_F(SalesTest, ValidateNamesAFailingTransactionByItsPlace) {
  for (const char* customer : {"Ann", "", "Ann"}) invoices->Add({.Customer = customer})->ItemLines()->Add("Hours", 1);
  processor->sent.clear();
  EXPECT_FALSE(invoices->Validate());
  ASSERT_EQ(invoices->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(invoices->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Field(), "2");
  EXPECT_TRUE(processor->sent.empty());
}

// A check drops the unused lines at the end by each kind's rule (a line failing its own check
// counts as used), wants a line (on an invoice a linked transaction will do), and a customer
// everywhere but on a receipt; the entries come in the check's order.
TEST_F(SalesTest, ValidateDropsUnusedEndLinesAndChecksByKind) {
  using Line = std::function<void(txnItemLine&)>;
  const Line blank = [](txnItemLine&) {};
  const Line described = [](txnItemLine& l) { l.SetDescription("note"); };
  const Line priced = [](txnItemLine& l) { l.SetAmount(Money(5)); };  // an amount without an item fails its check
  struct Case {
    const char* what;
    const char* collection;
    const char* customer;
    std::vector<Line> lines;
    std::int32_t kept;
    std::vector<std::pair<std::uint32_t, std::string>> errors;
  };
  const std::vector<Case> cases = {
      {"invoice, blanks between and after", "Invoices", "Ann", {described, blank, described, blank, blank}, 3, {}},
      {"invoice, three blanks", "Invoices", "Ann", {blank, blank, blank}, 0, {{0x800407E6u, "3"}}},
      {"invoice, no lines", "Invoices", "Ann", {}, 0, {{0x800407E6u, "0"}}},
      {"invoice without a customer", "Invoices", "", {described}, 1, {{0x800407E2u, "Customer"}}},
      {"receipt, a failing blank last", "SalesReceipts", "Ann", {described, blank, priced}, 3, {{0x800403F3u, "3"}}},
      {"receipt without a customer", "SalesReceipts", "", {described}, 1, {}},
      {"estimate, a described line without an item", "Estimates", "Ann", {described}, 0, {{0x800407E6u, "1"}}},
      {"order, a described line without an item", "SalesOrders", "Ann", {described}, 1, {}},
      {"order without a customer", "SalesOrders", "", {}, 0, {{0x800407E2u, "Customer"}, {0x800407E6u, "0"}}},
      {"credit memo without a customer", "CreditMemos", "", {described, described}, 0,
       {{0x800407E2u, "Customer"}, {0x800407E6u, "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection(c.collection).get());
    ASSERT_TRUE(list);
    auto* txn = dynamic_cast<SalesTxn*>(list->AddWith({.Customer = c.customer}).get());
    ASSERT_TRUE(txn);
    for (const Line& set : c.lines) set(*txn->ItemLines()->Add());
    EXPECT_EQ(txn->Validate(), c.errors.empty());
    EXPECT_EQ(txn->HeldItemLines().Count(), c.kept);
    std::vector<std::pair<std::uint32_t, std::string>> got;
    for (std::int32_t i = 1; i <= txn->Errors()->Count(); ++i) {
      auto e = txn->Errors()->Item(com::Variant(i));
      got.emplace_back(static_cast<std::uint32_t>(e->Number()), e->Field());
    }
    EXPECT_EQ(got, c.errors);
  }
  // A saved invoice is not checked; one changed with no lines but a linked transaction passes.
  auto saved = Saved<Invoice>("Invoice", "<LinkedTxn><TxnID>P1</TxnID><TxnType>ReceivePayment</TxnType></LinkedTxn>");
  EXPECT_TRUE(saved->Validate());
  saved->SetObjectState(qoObjectStateDirty);
  EXPECT_TRUE(saved->Validate());
  EXPECT_EQ(saved->Errors()->Count(), 0);

  // The blank line dropped from a changed invoice leaves its lines Dirty, so the modify sends
  // them without it; where lines cannot be modified the check passes and they stay Clean.
  struct Drop {
    std::int64_t version;
    std::int32_t linesState;
  };
  for (const Drop d : {Drop{130000, qoObjectStateDirty}, Drop{20000, qoObjectStateClean}}) {
    SCOPED_TRACE(d.version);
    State().session.versionNumber = d.version;
    auto changed = Saved<Invoice>("Invoice", "<InvoiceLineRet><TxnLineID>L1</TxnLineID><Desc>a</Desc></InvoiceLineRet>"
                                             "<InvoiceLineRet><TxnLineID>L2</TxnLineID></InvoiceLineRet>");
    changed->SetObjectState(qoObjectStateDirty);
    ASSERT_EQ(changed->HeldItemLines().ObjectState(), qoObjectStateClean);
    EXPECT_TRUE(changed->Validate());
    EXPECT_EQ(changed->HeldItemLines().Count(), 1);
    EXPECT_EQ(changed->HeldItemLines().ObjectState(), d.linesState);
    EXPECT_EQ(changed->ObjectState(), qoObjectStateDirty);
  }
}

// The account check of a changed invoice or credit memo: none for an empty account, the type
// for an account that is not receivable, and the library's own code for a name the package
// does not know. The other editions' tax code is refused on this one before the state moves.
TEST_F(SalesTest, ValidateChecksTheReceivablesAccountAndTheOtherEditionsCodeIsRefusedUnmarked) {
  struct Case {
    const char* kind;
    const char* account;
    std::uint32_t error;  // 0: no account entry
  };
  for (const Case& c : {Case{"Invoice", "", 0}, Case{"Invoice", "Dues", 0x800407E4u}, Case{"Invoice", "Nowhere", 0x800403F6u},
                        Case{"CreditMemo", "Dues", 0x800407E4u}, Case{"CreditMemo", "Nowhere", 0x800403F6u}}) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.account);
    const std::string ref = *c.account ? "<ARAccountRef><FullName>" + std::string(c.account) + "</FullName></ARAccountRef>" : "";
    com::ComPtr<SalesTxn> txn(std::string(c.kind) == "Invoice" ? com::ComPtr<SalesTxn>(Saved<Invoice>("Invoice", ref))
                                                               : com::ComPtr<SalesTxn>(Saved<CreditMemo>("CreditMemo", ref)));
    txn->SetObjectState(qoObjectStateDirty);
    processor->replies = {NoMatch("AccountQueryRs")};
    txn->Validate();
    const bool first = txn->Errors()->Count() > 0 && txn->Errors()->Item(com::Variant(1))->Field() == "ARAccount";
    ASSERT_EQ(first, c.error != 0);
    if (first) {
      EXPECT_EQ(static_cast<std::uint32_t>(txn->Errors()->Item(com::Variant(1))->Number()), c.error);
    }
  }
  auto saved = Saved<Invoice>("Invoice");
  EXPECT_EQ(ErrorOf([&] { saved->SetCDNCustomerTaxCode("GST"); }), 0x80040408u);
  EXPECT_EQ(saved->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(saved->RefName<F::CDNCustomerTaxCode>(), "");
}

// On another edition an invoice's account and customer must share a currency, saved or not;
// the two field collections take their owners on every read.
TEST_F(SalesTest, TheCurrencyCheckAndTheOwnersOfTheFields) {
  auto saved = Saved<Invoice>("Invoice", "<ARAccountRef><FullName>AR</FullName></ARAccountRef>");
  auto* account = dynamic_cast<Account*>(Master<Accounts>("Accounts")->Item(com::Variant("AR")).get());
  ASSERT_TRUE(account);
  xml::Document doc;
  doc.LoadXml("<AccountRet><ListID>A1</ListID><Name>AR</Name><FullName>AR</FullName><AccountType>AccountsReceivable"
              "</AccountType><CurrencyRef><FullName>Euro</FullName></CurrencyRef></AccountRet>");
  account->FromDom(*doc.documentElement());
  EXPECT_TRUE(saved->Validate());  // the one edition never compares them
  State().session.isUSProduct = false;
  EXPECT_FALSE(saved->Validate());
  ASSERT_EQ(saved->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(saved->Errors()->Item(com::Variant(1))->Number()), 0x800407F3u);
  EXPECT_EQ(saved->Errors()->Item(com::Variant(1))->Field(), "Customer");
  auto memo = Saved<CreditMemo>("CreditMemo", "<ARAccountRef><FullName>AR</FullName></ARAccountRef>");
  EXPECT_TRUE(memo->Validate());
  State().session.isUSProduct = true;

  auto fields = saved->CustomFields();
  fields->SetOwnerId("9");
  EXPECT_EQ(saved->CustomFields().get(), fields.get());
  EXPECT_EQ(fields->OwnerId(), "0");
  EXPECT_EQ(saved->ApplicationFields()->OwnerId(), "");
}

// Saving the data extensions of a saved transaction: an invoice or an estimate sends its custom
// fields first and then the application's; a receipt, a credit memo or an order sends only the
// application's, and answers whether their commit recorded a refusal.
TEST_F(SalesTest, SavingTheDataExtensionsSendsTheFieldsOfEachKindsRule) {
  const std::string guid = "{A1000000-0000-0000-0000-000000000001}";
  State().session.dataExtensionsGUID = guid;
  State().session.errorMode = false;
  const std::string kinds = "<AssignToObject>Invoice</AssignToObject><AssignToObject>SalesReceipt</AssignToObject>"
                            "<AssignToObject>CreditMemo</AssignToObject><AssignToObject>Estimate</AssignToObject>"
                            "<AssignToObject>SalesOrder</AssignToObject>";
  // The company asks for the public definitions and the application's once each.
  processor->replies = {Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>0</OwnerID><DataExtName>Color"
                              "</DataExtName><DataExtType>STR255TYPE</DataExtType>" + kinds +
                              "</DataExtDefRet></DataExtDefQueryRs>"),
                        Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>" + guid +
                              "</OwnerID><DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType>" + kinds +
                              "</DataExtDefRet></DataExtDefQueryRs>")};
  const std::string added = Reply("<DataExtAddRs requestID=\"1\" statusCode=\"0\"/>");
  const std::string refused = Reply("<DataExtAddRs requestID=\"1\" statusCode=\"3100\" statusMessage=\"taken\"/>");
  struct Case {
    const char* kind;
    std::function<com::ComPtr<SalesTxn>()> make;
    bool customFirst;
  };
  const Case cases[] = {
      {"Invoice", [] { return com::ComPtr<SalesTxn>(Saved<Invoice>("Invoice")); }, true},
      {"Estimate", [] { return com::ComPtr<SalesTxn>(Saved<Estimate>("Estimate")); }, true},
      {"SalesReceipt", [] { return com::ComPtr<SalesTxn>(Saved<SalesReceipt>("SalesReceipt")); }, false},
      {"CreditMemo", [] { return com::ComPtr<SalesTxn>(Saved<CreditMemo>("CreditMemo")); }, false},
      {"SalesOrder", [] { return com::ComPtr<SalesTxn>(Saved<SalesOrder>("SalesOrder")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (const bool refusal : {false, true}) {
      auto txn = c.make();
      txn->CustomFields()->Item(com::Variant("Color"))->SetValue(com::Variant("Red"));
      txn->ApplicationFields()->Item(com::Variant("Fund"))->SetValue(com::Variant("General"));
      processor->sent.clear();
      processor->replies = {c.customFirst ? added : (refusal ? refused : added), refusal ? refused : added};
      const bool answer = txn->SaveDataExtensions("X1");
      ASSERT_EQ(processor->sent.size(), c.customFirst ? 2u : 1u);
      if (c.customFirst) EXPECT_NE(processor->sent.front().find("<DataExtValue>Red</DataExtValue>"), std::string::npos);
      EXPECT_NE(processor->sent.back().find("<DataExtValue>General</DataExtValue>"), std::string::npos);
      EXPECT_EQ(processor->sent.back().find("<DataExtValue>Red</DataExtValue>"), std::string::npos);
      if (!c.customFirst) EXPECT_EQ(answer, refusal);
    }
  }
}

// The bill file: the terms, the company as the vendor and the invoice, as three replies under
// one root, in that order.
TEST_F(SalesTest, TheBillFileHoldsTermsVendorAndInvoiceInOrder) {
  testing_support::TempDir dir;
  auto invoice = Saved<Invoice>("Invoice", "<TermsRef><FullName>Net 30</FullName></TermsRef>");
  const std::string path = (dir / "bill.xml").string();
  EXPECT_EQ(invoice->SaveAsqBill(path), 0);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("<Tandrel>", 0), 0u) << text;
  const auto terms = text.find("<StandardTermsQueryRs requestID = \"1\"><StandardTermsRet>");
  const auto vendor = text.find("<VendorQueryRs requestID = \"2\"><VendorRet>");
  const auto sale = text.find("<InvoiceQueryRs requestID = \"3\"><InvoiceRet><TxnID>X1</TxnID>");
  ASSERT_NE(terms, std::string::npos) << text;
  ASSERT_NE(vendor, std::string::npos) << text;
  ASSERT_NE(sale, std::string::npos) << text;
  EXPECT_LT(terms, vendor);
  EXPECT_LT(vendor, sale);

  // Without a company there is no vendor: the member fails and writes no file.
  const std::string lost = (dir / "no-vendor.xml").string();
  auto plain = Saved<Invoice>("Invoice", "");
  const auto held = State().session.company;
  State().session.company = nullptr;
  try {
    plain->SaveAsqBill(lost);
    ADD_FAILURE() << "a bill without a vendor was written";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::int32_t>(e.number()), 91);
  }
  State().session.company = held;
  EXPECT_FALSE(std::filesystem::exists(lost));

  // Terms that the package no longer holds: the member fails and writes no file.
  const std::string unknown = (dir / "no-terms.xml").string();
  auto dangling = Saved<Invoice>("Invoice", "<TermsRef><FullName>Net 99</FullName></TermsRef>");
  processor->replies = {Rs("TermsQueryRs", "")};
  try {
    dangling->SaveAsqBill(unknown);
    ADD_FAILURE() << "a bill without its terms was written";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::int32_t>(e.number()), 91);
  }
  EXPECT_FALSE(std::filesystem::exists(unknown));
}

TEST_F(SalesTest, LineCustomFieldsSurviveTheReadingAfterACommit) {
  auto invoice = invoices->Add({.Customer = "Ann"});
  auto line = invoice->ItemLines()->Add("Hours", 1);
  processor->replies = {Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>0</OwnerID><DataExtName>"
                              "Color</DataExtName><DataExtType>STR255TYPE</DataExtType></DataExtDefRet>"
                              "</DataExtDefQueryRs>")};
  auto fields = line->CustomFields();
  fields->Item(com::Variant("Color"))->SetValue(com::Variant("Red"));
  processor->replies = {
      Reply("<InvoiceAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
            "<InvoiceRet><TxnID>T7</TxnID><EditSequence>1</EditSequence><InvoiceLineRet><TxnLineID>L7</TxnLineID>"
            "<ItemRef><FullName>Hours</FullName></ItemRef></InvoiceLineRet></InvoiceRet></InvoiceAddRs>"),
      Reply("<DataExtAddRs requestID=\"1\" statusCode=\"0\"/>")};
  processor->sent.clear();
  ASSERT_EQ(invoices->Commit(), 0);
  ASSERT_EQ(processor->sent.size(), 2u);
  // The re-read line carries the value set before, under the line id the package gave.
  EXPECT_EQ(invoice->HeldItemLines().Item(com::Variant(1))->HeldCustomFields().get(), fields.get());
  for (const char* part : {"<TxnID>T7</TxnID>", "<TxnLineID>L7</TxnLineID>", "<DataExtValue>Red</DataExtValue>"})
    EXPECT_NE(processor->sent[1].find(part), std::string::npos) << part;
}

// Numbered by the package: the add goes at 2.1 through the second connection, the modify through
// the session, and the custom fields once, after the modify, through the session.
TEST_F(SalesTest, ANumberedInvoiceSavesItsCustomFieldsOnceThroughTheSession) {
  auto second = com::MakeObject<testing::FakeProcessor>();
  State().session.alternateProcessor = second;
  invoices->SetAutoNumbers(true);
  ASSERT_TRUE(invoices->AutoNumbers());
  auto invoice = invoices->Add({.Customer = "Ann"});
  auto line = invoice->ItemLines()->Add("Hours", 1);
  processor->replies = {Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>0</OwnerID><DataExtName>"
                              "Color</DataExtName><DataExtType>STR255TYPE</DataExtType></DataExtDefRet>"
                              "</DataExtDefQueryRs>")};
  line->CustomFields()->Item(com::Variant("Color"))->SetValue(com::Variant("Red"));
  const std::string ret = "<InvoiceRet><TxnID>T7</TxnID><EditSequence>1</EditSequence><InvoiceLineRet><TxnLineID>L7"
                          "</TxnLineID><ItemRef><FullName>Hours</FullName></ItemRef><Amount>25.00</Amount></InvoiceLineRet>"
                          "</InvoiceRet>";
  second->replies = {Reply("<InvoiceAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" +
                           ret + "</InvoiceAddRs>")};
  processor->replies = {
      Reply("<InvoiceModRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" + ret +
            "</InvoiceModRs>"),
      Reply("<DataExtAddRs requestID=\"1\" statusCode=\"0\"/>")};
  processor->sent.clear();
  State().session.errorMode = false;
  EXPECT_EQ(invoices->Commit(invoice), 0);
  ASSERT_EQ(second->sent.size(), 1u);
  EXPECT_NE(second->sent[0].find("InvoiceAddRq"), std::string::npos);
  ASSERT_EQ(processor->sent.size(), 2u);
  EXPECT_NE(processor->sent[0].find("InvoiceModRq"), std::string::npos);
  EXPECT_NE(processor->sent[1].find("<DataExtValue>Red</DataExtValue>"), std::string::npos);
  EXPECT_EQ(invoice->ObjectState(), qoObjectStateClean);
  State().session.alternateProcessor = nullptr;
}

// The numbered add carries version 2.1, or the edition's code with 2.0, and the modify the
// session's own text; a refused add sends no modify. Either way the session's values come back.
TEST_F(SalesTest, ANumberedAddCarriesTheLoweredVersionAndTheSessionGetsItsOwnBack) {
  auto second = com::MakeObject<testing::FakeProcessor>();
  State().session.alternateProcessor = second;
  State().session.errorMode = false;
  invoices->SetAutoNumbers(true);
  const std::string ret = "<InvoiceRet><TxnID>T7</TxnID><EditSequence>1</EditSequence><InvoiceLineRet><TxnLineID>L7"
                          "</TxnLineID><ItemRef><FullName>Hours</FullName></ItemRef></InvoiceLineRet></InvoiceRet>";
  struct Case {
    const char* text;
    const char* lowered;
    bool accepted;
  };
  for (const Case c : {Case{"3.0", "2.1", true}, Case{"CA3.0", "CA2.0", true}, Case{"3.0", "2.1", false}}) {
    SCOPED_TRACE(std::string(c.text) + (c.accepted ? " accepted" : " refused"));
    SetVersion(30000);
    State().session.qbxmlVersion = c.text;
    auto invoice = invoices->Add({.Customer = "Ann"});
    invoice->ItemLines()->Add("Hours", 1);
    second->sent.clear();
    processor->sent.clear();
    second->replies = {Reply(c.accepted ? "<InvoiceAddRs requestID=\"" + std::to_string(invoices->Count()) +
                                              "\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" + ret +
                                              "</InvoiceAddRs>"
                                        : "<InvoiceAddRs requestID=\"" + std::to_string(invoices->Count()) +
                                              "\" statusCode=\"3100\" statusSeverity=\"Error\" statusMessage=\"in use\"/>")};
    processor->replies = {Reply("<InvoiceModRs requestID=\"" + std::to_string(invoices->Count()) +
                                "\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" + ret + "</InvoiceModRs>")};
    EXPECT_EQ(invoices->Commit(invoice), c.accepted ? 0 : 1);
    ASSERT_EQ(second->sent.size(), 1u);
    EXPECT_NE(second->sent[0].find(std::string("<?qbxml version=\"") + c.lowered + "\"?>"), std::string::npos) << second->sent[0];
    if (c.accepted) {
      ASSERT_FALSE(processor->sent.empty());
      EXPECT_NE(processor->sent[0].find("InvoiceModRq"), std::string::npos);
      EXPECT_NE(processor->sent[0].find(std::string("<?qbxml version=\"") + c.text + "\"?>"), std::string::npos);
    } else {
      EXPECT_TRUE(processor->sent.empty());
      EXPECT_EQ(invoice->ObjectState(), qoObjectStateNew);
    }
    EXPECT_EQ(State().session.qbxmlVersion, c.text);
    EXPECT_EQ(State().session.versionNumber, 30000);
    EXPECT_EQ(State().session.processor.get(), static_cast<com::IDispatch*>(processor.get()));
  }
  State().session.alternateProcessor = nullptr;
}

// A numbered add the package refused sends no modify; a sales order still saves its data
// extensions then, as a lone member of its kind does, while an invoice's refusal keeps its own.
TEST_F(SalesTest, ARefusedNumberedOrderStillSavesItsDataExtensions) {
  const std::string guid = "{A1000000-0000-0000-0000-000000000001}";
  State().session.dataExtensionsGUID = guid;
  State().session.errorMode = false;
  SetVersion(30000);
  auto second = com::MakeObject<testing::FakeProcessor>();
  State().session.alternateProcessor = second;
  const std::string kinds = "<AssignToObject>Invoice</AssignToObject><AssignToObject>SalesOrder</AssignToObject>";
  bool defined = false;
  struct Case {
    const char* collection;
    const char* kind;
    bool saved;
  };
  for (const Case c : {Case{"SalesOrders", "SalesOrder", true}, Case{"Invoices", "Invoice", false}}) {
    SCOPED_TRACE(c.kind);
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection(c.collection).get());
    ASSERT_TRUE(list);
    list->Clear();
    list->SetAutoNumbers(true);
    ASSERT_TRUE(list->AutoNumbers());
    auto txn = com::ComPtr<SalesTxn>(static_cast<SalesTxn*>(list->AddWith({.Customer = "Ann"}).get()));
    txn->ItemLines()->Add("Hours", 1);
    // The company asks for the application's definitions once.
    if (!defined)
      processor->replies = {Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>" + guid +
                                  "</OwnerID><DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType>" +
                                  kinds + "</DataExtDefRet></DataExtDefQueryRs>")};
    defined = true;
    txn->ApplicationFields()->Item(com::Variant("Fund"))->SetValue(com::Variant("General"));
    second->sent.clear();
    second->replies = {Reply(std::string("<") + c.kind + "AddRs requestID=\"1\" statusCode=\"3100\" "
                             "statusSeverity=\"Error\" statusMessage=\"in use\"/>")};
    processor->sent.clear();
    processor->replies = {Reply("<DataExtAddRs requestID=\"1\" statusCode=\"0\"/>")};
    EXPECT_EQ(list->Commit(txn), 1);
    ASSERT_EQ(second->sent.size(), 1u);
    EXPECT_EQ(txn->ObjectState(), qoObjectStateNew);
    ASSERT_EQ(processor->sent.size(), c.saved ? 1u : 0u);
    if (c.saved) {
      EXPECT_EQ(processor->sent[0].find("ModRq"), std::string::npos);
      EXPECT_NE(processor->sent[0].find("<DataExtValue>General</DataExtValue>"), std::string::npos);
    }
    list->SetAutoNumbers(false);
  }
  State().session.alternateProcessor = nullptr;
}

// The numbered commit checks its member over the session's own connection, before the switch:
// the account it resolves is asked for there, once; a member that fails the check is refused as
// any lone member, under its position, and nothing goes through the second connection.
TEST_F(SalesTest, ANumberedInvoiceIsCheckedOverTheSessionBeforeTheSwitch) {
  auto second = com::MakeObject<testing::FakeProcessor>();
  State().session.alternateProcessor = second;
  invoices->SetAutoNumbers(true);
  State().session.errorMode = false;
  auto invoice = invoices->Add({.Customer = "Ann"});
  invoice->ItemLines()->Add("Hours", 1);
  ASSERT_EQ(invoice->Ref(F::ARAccount).FullName(), "AR");
  // The check has to ask for the account again.
  Master<Accounts>("Accounts")->Clear();
  invoice->Ref(F::ARAccount).SetFullName("AR");
  const std::string ret = "<InvoiceRet><TxnID>T7</TxnID><EditSequence>1</EditSequence><InvoiceLineRet><TxnLineID>L7"
                          "</TxnLineID><ItemRef><FullName>Hours</FullName></ItemRef></InvoiceLineRet></InvoiceRet>";
  processor->replies = {
      Rs("AccountQueryRs", "<AccountRet><ListID>A1</ListID><Name>AR</Name><FullName>AR</FullName><AccountType>"
                           "AccountsReceivable</AccountType></AccountRet>"),
      Reply("<InvoiceModRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" + ret +
            "</InvoiceModRs>")};
  second->replies = {Reply("<InvoiceAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                           "statusMessage=\"OK\">" + ret + "</InvoiceAddRs>")};
  processor->sent.clear();
  EXPECT_EQ(invoices->Commit(invoice), 0);
  ASSERT_EQ(processor->sent.size(), 2u);
  EXPECT_NE(processor->sent[0].find("<AccountQueryRq"), std::string::npos) << processor->sent[0];
  EXPECT_NE(processor->sent[1].find("InvoiceModRq"), std::string::npos);
  ASSERT_EQ(second->sent.size(), 1u);
  EXPECT_NE(second->sent[0].find("InvoiceAddRq"), std::string::npos);
  EXPECT_EQ(second->sent[0].find("AccountQueryRq"), std::string::npos);
  EXPECT_EQ(invoice->ObjectState(), qoObjectStateClean);

  // A member without lines fails its check: nothing is numbered.
  invoices->Add({.Customer = "Ann"});
  auto lacking = invoices->Add({.Customer = "Ann"});
  processor->sent.clear();
  second->sent.clear();
  EXPECT_EQ(invoices->Commit(lacking), 1);
  ASSERT_EQ(invoices->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(invoices->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Field(), "3");
  EXPECT_GT(lacking->Errors()->Count(), 0);
  EXPECT_TRUE(second->sent.empty());
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(lacking->ObjectState(), qoObjectStateNew);
  State().session.alternateProcessor = nullptr;
}

// A numbered Clean invoice without changes sends nothing through the second connection: the
// status an earlier send left is not raised there, the modify goes through the session, and its
// own reply decides.
TEST_F(SalesTest, ANumberedCleanInvoiceGoesOnToItsModifyWhateverAnEarlierSendLeft) {
  const std::string ret = "<InvoiceRet><TxnID>T1</TxnID><EditSequence>1</EditSequence><InvoiceLineRet><TxnLineID>L1"
                          "</TxnLineID><ItemRef><FullName>Hours</FullName></ItemRef></InvoiceLineRet></InvoiceRet>";
  processor->replies = {Reply("<InvoiceQueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Warn\" "
                              "statusMessage=\"Some were left out\">" + ret + "</InvoiceQueryRs>")};
  ASSERT_EQ(invoices->GetAll(true), 1);
  auto invoice = invoices->Item(com::Variant(1));
  ASSERT_EQ(invoice->ObjectState(), qoObjectStateClean);
  auto second = com::MakeObject<testing::FakeProcessor>();
  State().session.alternateProcessor = second;
  invoices->SetAutoNumbers(true);
  State().session.errorMode = true;
  processor->replies = {Reply("<InvoiceModRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"OK\">" + ret + "</InvoiceModRs>")};
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(invoices->Commit(invoice), 0); }), 0u);
  EXPECT_TRUE(second->sent.empty());
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("InvoiceModRq"), std::string::npos);
  EXPECT_EQ(invoice->ObjectState(), qoObjectStateClean);
  State().session.alternateProcessor = nullptr;
}

// A Clean transaction goes out as a modify by its kind's rule on its lines: changed lines send
// it but on a sales receipt, and lines never read (still New) send only a sales order.
TEST_F(SalesTest, ACleanTransactionsLinesDecideItsModifyByKind) {
  struct Case {
    const char* collection;
    const char* kind;
    bool readLines;  // false: the record came without lines, which stay New
    bool modify;
  };
  const Case cases[] = {
      {"Invoices", "Invoice", true, true},         {"SalesReceipts", "SalesReceipt", true, false},
      {"CreditMemos", "CreditMemo", true, true},   {"Estimates", "Estimate", true, true},
      {"SalesOrders", "SalesOrder", true, true},   {"Invoices", "Invoice", false, false},
      {"SalesOrders", "SalesOrder", false, true},
  };
  State().session.errorMode = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.readLines ? " with changed lines" : " without lines"));
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection(c.collection).get());
    ASSERT_TRUE(list);
    const std::string k = c.kind;
    const std::string line = "<" + k + "LineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Hours</FullName></ItemRef>"
                             "<Desc>Dues</Desc></" + k + "LineRet>";
    const std::string ret = "<" + k + "Ret><TxnID>T1</TxnID><EditSequence>1</EditSequence><CustomerRef><FullName>Ann"
                            "</FullName></CustomerRef>" + (c.readLines ? line : "") + "</" + k + "Ret>";
    list->Clear();
    processor->replies = {Rs(k + "QueryRs", ret)};
    ASSERT_EQ(list->GetAll(c.readLines), 1);
    auto txn = list->Item(com::Variant(1));
    ASSERT_EQ(txn->ObjectState(), qoObjectStateClean);
    if (c.readLines) dynamic_cast<SalesTxn*>(txn.get())->ItemLines()->Item(com::Variant(1))->SetDescription("Fees");
    processor->replies = {Reply("<" + k + "ModRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                                "statusMessage=\"OK\">" + ret + "</" + k + "ModRs>")};
    processor->sent.clear();
    EXPECT_EQ(list->Commit(), 0);
    const bool sent = !processor->sent.empty() && processor->sent[0].find(k + "ModRq") != std::string::npos;
    EXPECT_EQ(sent, c.modify);
    if (!c.modify) EXPECT_TRUE(processor->sent.empty());
  }
}

// A commit of Clean transactions sends nothing and answers 0; in the error mode it raises the
// status the collection's last send left in its builder, under the kind's name.
TEST_F(SalesTest, ACommitThatSendsNothingRaisesTheRecordedStatusInTheErrorMode) {
  const std::pair<const char*, const char*> kinds[] = {{"Invoices", "Invoice"},
                                                       {"SalesReceipts", "SalesReceipt"},
                                                       {"CreditMemos", "CreditMemo"},
                                                       {"Estimates", "Estimate"},
                                                       {"SalesOrders", "SalesOrder"}};
  for (const auto& [collection, kind] : kinds) {
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection(collection).get());
    ASSERT_TRUE(list) << collection;
    const std::string k = kind;
    // A warning with its record: the record is read, the status stays in the builder.
    processor->replies = {Reply("<" + k + "QueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Warn\" "
                                "statusMessage=\"Some were left out\"><" + k + "Ret><TxnID>T1</TxnID><EditSequence>1"
                                "</EditSequence><" + k + "LineRet><TxnLineID>L1</TxnLineID></" + k + "LineRet></" + k +
                                "Ret></" + k + "QueryRs>")};
    ASSERT_EQ(list->GetAll(true), 1) << collection;
    processor->sent.clear();
    State().session.errorMode = false;
    EXPECT_EQ(list->Commit(), 0) << collection;
    State().session.errorMode = true;
    try {
      list->Commit();
      ADD_FAILURE() << collection << ": the recorded status was not raised";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 500) << collection;
      EXPECT_EQ(e.source(), kind);
      EXPECT_EQ(e.description(), "Some were left out") << collection;
    }
    EXPECT_TRUE(processor->sent.empty()) << collection;
    EXPECT_EQ(list->Errors()->Count(), 0) << collection;
  }
}

// A member of another class is asked its Validate by name first: a failing one is recorded at
// position 0 and nothing is sent; a passing one is refused as of the wrong type.
TEST_F(SalesTest, AForeignMemberOfACommitIsValidatedByNameFirst) {
  auto* estimates = Master<Estimates>("Estimates");
  ASSERT_TRUE(estimates);
  auto lacking = estimates->Add();
  auto complete = estimates->Add({.Customer = "Ann"});
  complete->ItemLines()->Add("Hours", 1);
  com::ComPtr<com::IDispatch> list(invoices);
  State().session.errorMode = false;
  processor->sent.clear();
  EXPECT_EQ(com::Call(list, "Commit", com::Variant(lacking)).ToInt32(), 1);
  ASSERT_EQ(invoices->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(invoices->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Field(), "0");
  EXPECT_GT(lacking->Errors()->Count(), 0);
  EXPECT_EQ(ErrorOf([&] { com::Call(list, "Commit", com::Variant(complete)); }), 13u);
  EXPECT_TRUE(processor->sent.empty());
}

TEST_F(SalesTest, TheCollectionsAndTransactionsAnswerByName) {
  // `Add` by position through dispatch, the kind's own parameters; the number is the default member.
  com::ComPtr<com::IDispatch> list(invoices);
  auto invoice = com::Call(list, "Add", std::string("Ann"), std::string("INV-9")).ToDispatch();
  ASSERT_TRUE(invoice);
  EXPECT_EQ(com::Get(invoice, "Customer").ToDisplayString(), "Ann");
  EXPECT_EQ(com::Get(invoice, "RefNumber").ToDisplayString(), "INV-9");
  EXPECT_EQ(com::Get(invoice, "BillTo").ToDispatch() != nullptr, true);
  com::Put(invoice, "Memo", std::string("By name"));
  EXPECT_EQ(com::Get(invoice, "Memo").ToDisplayString(), "By name");
  EXPECT_EQ(com::Get(list, "Count").ToInt32(), 1);
  // A sales receipt's second parameter is its check number.
  com::ComPtr<com::IDispatch> receipts(Master<SalesReceipts>("SalesReceipts"));
  auto receipt = com::Call(receipts, "Add", std::string("Ann"), std::string("CHK-1")).ToDispatch();
  EXPECT_EQ(com::Get(receipt, "CheckNumber").ToDisplayString(), "CHK-1");
  EXPECT_EQ(com::Get(receipt, "RefNumber").ToDisplayString(), "");
}

TEST_F(SalesTest, EachClassAnswersExactlyItsOwnMembers) {
  // Invoice, SalesReceipt, CreditMemo, Estimate, SalesOrder.
  const std::vector<std::pair<const char*, const char*>> txns = {
      {"IsToBeEmailed", "xxxxx"}, {"Other", "xxxxx"}, {"AmountIncludesVAT", "xx---"}, {"ExchangeRate", "xxxx-"},
      {"Tax1TotalTotal", "xxxx-"}, {"Tax2TotalTotal", "xxxx-"}, {"Template", "xxxxx"}, {"CustomFields", "xxxxx"},
      {"ApplicationFields", "xxxxx"}, {"CommitCustomFields", "xxxxx"}, {"SaveDataExtensions", "xxxxx"},
      {"CollectionKey", "xxxxx"}, {"ObjectState", "xxxxx"}, {"ObjectType", "xxxxx"}, {"Errors", "xxxxx"},
      {"UserData", "xxxxx"}, {"TxnId", "xxxxx"}, {"TimeCreated", "xxxxx"}, {"TimeModified", "xxxxx"},
      {"EditSequence", "xxxxx"}, {"TxnDate", "xxxxx"}, {"ItemLines", "xxxxx"}, {"RefNumber", "xxxxx"},
      {"FOB", "xxxxx"}, {"Memo", "xxxxx"}, {"Class", "xxxxx"}, {"Terms", "x-xxx"}, {"BillTo", "xxxxx"},
      {"ShipTo", "xxx-x"}, {"IsFullyInvoiced", "----x"}, {"IsManuallyClosed", "----x"}, {"IsPending", "xxx--"},
      {"CheckNumber", "-x---"}, {"PaymentMethod", "-x---"}, {"IsPaid", "x----"}, {"IsFinanceCharge", "x---x"},
      {"IsToBePrinted", "xxxxx"}, {"ShipMethod", "xxx-x"}, {"Customer", "xxxxx"}, {"ARAccount", "x-x--"},
      {"SalesRep", "xxxxx"}, {"SalesTaxItem", "xxxxx"}, {"CustomerMessage", "xxxxx"}, {"SalesTaxCode", "xxxxx"},
      {"CDNCustomerTaxCode", "xxxxx"}, {"PONumber", "x-xxx"}, {"DueDate", "xxxxx"}, {"ShipDate", "xxx-x"},
      {"Subtotal", "xxxxx"}, {"SalesTaxPercentage", "xxxxx"}, {"SalesTaxTotal", "xxxxx"}, {"Total", "-xxx-"},
      {"IsActive", "---x-"}, {"DepositToAccount", "-x---"}, {"AppliedAmount", "x----"},
      {"BalanceRemaining", "x----"}, {"SuggestedDiscountAmount", "x----"}, {"SuggestedDiscountDate", "x----"},
      {"LinkedTxns", "x-xxx"}, {"TotalAmount", "----x"}, {"CreditRemaining", "--x--"}, {"Validate", "xxxxx"},
      {"SaveAsqBill", "x----"}};
  const std::vector<std::pair<const char*, com::ComPtr<com::Object>>> kinds = {
      {"Invoice", com::MakeObject<Invoice>()}, {"SalesReceipt", com::MakeObject<SalesReceipt>()},
      {"CreditMemo", com::MakeObject<CreditMemo>()}, {"Estimate", com::MakeObject<Estimate>()},
      {"SalesOrder", com::MakeObject<SalesOrder>()}};
  for (std::size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(NamesOf(kinds[i].second->Table()), Column(txns, i)) << kinds[i].first;
  // The key is written on every kind but the credit memo.
  for (const auto& [name, object] : kinds) {
    const auto& members = object->Table().members();
    const auto key = std::find_if(members.begin(), members.end(), [](const com::Member& m) { return m.name == "CollectionKey"; });
    ASSERT_NE(key, members.end()) << name;
    EXPECT_EQ(key->put.thunk != nullptr, std::string(name) != "CreditMemo") << name;
  }

  // Invoices, SalesReceipts, CreditMemos, Estimates, SalesOrders.
  const std::vector<std::pair<const char*, const char*>> lists = {
      {"AutoGenerateSONumbers", "----x"}, {"AutoGenerateInvoiceNumbers", "x----"},
      {"IncludeDataExtensions", "xxxxx"}, {"Errors", "xxxxx"}, {"ItemExists", "xxxxx"}, {"Item", "xxxxx"},
      {"Count", "xxxxx"}, {"NewEnum", "xxxxx"}, {"Remove", "xxxxx"}, {"Clear", "xxxxx"}, {"Add", "xxxxx"},
      {"Delete", "xxxxx"}, {"Void", "xxx-x"}, {"IncludeLinkedTxns", "x-xxx"}, {"GetByDateMacro", "xxxxx"},
      {"GetByDateSpan", "xxxxx"}, {"GetByEntityV", "x---x"}, {"GetByEntity", "xxxxx"}, {"GetByAccount", "xxxxx"},
      {"GetByRefNumber", "xxxxx"}, {"GetByRefNumberMatch", "xxxxx"}, {"GetAll", "xxxxx"}, {"GetMultiple", "xx--x"},
      {"GetByTxnID", "xxxxx"}, {"GetBySingleEntity", "xxxxx"}, {"GetBySingleAccount", "xxxxx"}, {"GetMe", "x----"},
      {"Commit2", "xxxxx"}, {"Commit", "xxxxx"}, {"Validate", "xxxxx"}};
  const std::vector<std::pair<const char*, com::ComPtr<com::Object>>> collections = {
      {"Invoices", com::MakeObject<Invoices>()}, {"SalesReceipts", com::MakeObject<SalesReceipts>()},
      {"CreditMemos", com::MakeObject<CreditMemos>()}, {"Estimates", com::MakeObject<Estimates>()},
      {"SalesOrders", com::MakeObject<SalesOrders>()}};
  for (std::size_t i = 0; i < collections.size(); ++i)
    EXPECT_EQ(NamesOf(collections[i].second->Table()), Column(lists, i)) << collections[i].first;
}

// Each collection's dispatch forms take its kind's parameters and no more: `Add` the kind's own,
// the date queries of credit memos and estimates end at the database path, and no kind's
// one-account query takes a paid status.
TEST_F(SalesTest, EachCollectionsFormsTakeItsKindsParameters) {
  testing::ExpectParameterCounts({
      {"Invoices", com::MakeObject<Invoices>(), 29, 7, 9, 4},
      {"SalesReceipts", com::MakeObject<SalesReceipts>(), 30, 7, 9, 4},
      {"CreditMemos", com::MakeObject<CreditMemos>(), 29, 5, 7, 4},
      {"Estimates", com::MakeObject<Estimates>(), 18, 5, 7, 4},
      {"SalesOrders", com::MakeObject<SalesOrders>(), 27, 7, 9, 4},
  });
  // A sales receipt's last parameter, its ship method, is taken; one more is refused.
  com::ComPtr<com::IDispatch> receipts(Master<SalesReceipts>("SalesReceipts"));
  std::vector<com::Variant> args(30, com::Variant::Missing());
  args.front() = com::Variant(std::string("Ann"));
  args.back() = com::Variant(std::string("Truck"));
  const auto receipt = com::InvokeByName(receipts.get(), "Add", com::DISPATCH_METHOD, args).ToDispatch();
  EXPECT_EQ(com::Get(receipt, "ShipMethod").ToDisplayString(), "Truck");
  args.push_back(com::Variant(std::string("More")));
  EXPECT_NE(ErrorOf([&] { com::InvokeByName(receipts.get(), "Add", com::DISPATCH_METHOD, args); }), 0u);
  EXPECT_EQ(Master<SalesReceipts>("SalesReceipts")->Count(), 1);
}

TEST_F(SalesTest, TheNumberIsTheDefaultMemberAndTheEnumeratorAnswersByName) {
  com::DISPID id = 1;
  for (const com::ComPtr<com::Object>& kind : {com::ComPtr<com::Object>(com::MakeObject<Invoice>()),
                                               com::ComPtr<com::Object>(com::MakeObject<SalesReceipt>()),
                                               com::ComPtr<com::Object>(com::MakeObject<CreditMemo>()),
                                               com::ComPtr<com::Object>(com::MakeObject<Estimate>())}) {
    ASSERT_EQ(kind->Table().IdOfName("RefNumber", id), com::S_OK) << kind->Table().ClassName();
    EXPECT_EQ(id, com::DISPID_VALUE) << kind->Table().ClassName();
  }
  ASSERT_EQ(com::MakeObject<SalesOrder>()->Table().IdOfName("RefNumber", id), com::S_OK);
  EXPECT_NE(id, com::DISPID_VALUE);
  EXPECT_EQ(com::MakeObject<SalesOrder>()->Table().Find(com::DISPID_VALUE), nullptr);
  // A for-each over the collection and a call of `NewEnum` by name reach the same enumerator.
  ASSERT_EQ(invoices->Table().IdOfName("NewEnum", id), com::S_OK);
  EXPECT_EQ(id, com::DISPID_NEWENUM);
  com::ComPtr<com::IDispatch> list(invoices);
  EXPECT_TRUE(com::Get(list, "NewEnum").IsObject());
  int seen = 0;
  com::ForEach(com::Variant(list), [&](const com::Variant&) { ++seen; });
  EXPECT_EQ(seen, 0);
}

// The store by position: the last member, one past it, the members moving up after a removal,
// and a clear that keeps the error list, the master flag and the members callers still hold.
TEST_F(SalesTest, TheStoreAnswersByPositionAndAClearKeepsTheListsOwnState) {
  com::ComPtr<com::IDispatch> list(invoices);
  std::vector<com::ComPtr<com::IDispatch>> added;
  for (const char* number : {"A-1", "A-2", "A-3"})
    added.push_back(com::Call(list, "Add", std::string("Ann"), std::string(number)).ToDispatch());
  EXPECT_EQ(com::Get(com::CallId(list, com::DISPID_VALUE, com::Variant(3)), "RefNumber").ToDisplayString(), "A-3");
  EXPECT_EQ(com::Get(com::CallId(list, com::DISPID_VALUE, com::Variant(2)), "RefNumber").ToDisplayString(), "A-2");
  EXPECT_NE(ErrorOf([&] { com::Call(list, "Item", com::Variant(4)); }), 0u);
  EXPECT_FALSE(com::Get(list, "ItemExists", com::Variant(4)).ToBool());
  com::Call(list, "Remove", com::Variant(1));
  EXPECT_EQ(com::Get(list, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(com::Call(list, "Item", com::Variant(1)), "RefNumber").ToDisplayString(), "A-2");
  EXPECT_NE(ErrorOf([&] { com::Call(list, "Remove", com::Variant(3)); }), 0u);
  EXPECT_EQ(com::Get(list, "Count").ToInt32(), 2);

  const auto errors = invoices->Errors();
  com::Call(list, "Clear");
  EXPECT_EQ(com::Get(list, "Count").ToInt32(), 0);
  EXPECT_FALSE(com::Get(list, "ItemExists", com::Variant(1)).ToBool());
  EXPECT_EQ(invoices->Errors().get(), errors.get());
  EXPECT_EQ(com::Get(added[2], "RefNumber").ToDisplayString(), "A-3");
  EXPECT_TRUE(invoices->IsMaster());
  EXPECT_TRUE(com::Call(list, "Add", std::string("Ann")).IsObject());
}

// The frame's edges: left-out arguments, zero dates and macros, negative maxima, the name
// lists' forms, and the options by version.
TEST_F(SalesTest, TheQueryFrameAtItsEdges) {
  CreditMemos memos;
  const auto names = [](com::VARTYPE type, std::vector<const char*> texts) {
    com::SafeArray a(type, {{0, static_cast<std::uint32_t>(texts.size())}});
    std::size_t i = 0;
    for (auto& item : a.items()) item = com::Variant(texts[i++]);
    return com::Variant(std::move(a));
  };
  com::ComPtr<com::IDispatch> late(invoices);
  struct Case {
    const char* what;
    std::function<void()> query;
    const char* children;
    const char* rq = "InvoiceQueryRq";
  };
  const Case cases[] = {
      {"a macro alone", [&] { com::Call(late, "GetByDateMacro", com::Variant(6)); },
       "<TxnDateRangeFilter><DateMacro>LastMonth</DateMacro></TxnDateRangeFilter>"
       "<IncludeLineItems>true</IncludeLineItems>"},
      {"macro 0", [&] { invoices->GetByDateMacro(0, false); }, "<TxnDateRangeFilter></TxnDateRangeFilter>"},
      {"transaction dates from the start", [&] { invoices->GetByDateSpan(com::Date{}, com::Date{38778}, false, false); },
       "<TxnDateRangeFilter><ToTxnDate>2006-03-02</ToTxnDate></TxnDateRangeFilter>"},
      {"modified dates from the start", [&] { invoices->GetByDateSpan(com::Date{}, com::Date{38778.5}, true, false); },
       "<ModifiedDateRangeFilter><ToModifiedDate>2006-03-02T12:00:00</ToModifiedDate></ModifiedDateRangeFilter>"},
      {"no dates", [&] { invoices->GetByDateSpan(com::Date{}, com::Date{}, false, false); },
       "<TxnDateRangeFilter></TxnDateRangeFilter>"},
      {"three names and a maximum never written",
       [&] {
         com::Call(late, "GetByEntity", names(com::VT_BSTR, {"Ann", "", "Bo"}), com::Variant(false), com::Variant(false),
                   com::Variant(10));
       },
       "<EntityFilter><FullName>Ann</FullName><FullName></FullName><FullName>Bo</FullName></EntityFilter>"},
      {"names held as variants",
       [&] { com::Call(late, "GetByEntityV", names(com::VT_VARIANT, {"Ann", "Bo"}), com::Variant(false), com::Variant(false)); },
       "<EntityFilter><FullName>Ann</FullName><FullName>Bo</FullName></EntityFilter>"},
      {"one account with children", [&] { invoices->GetBySingleAccount("AR", true, false); },
       "<AccountFilter><FullNameWithChildren>AR</FullNameWithChildren></AccountFilter>"},
      {"one empty account", [&] { invoices->GetBySingleAccount("", false, false); },
       "<AccountFilter><FullName></FullName></AccountFilter>"},
      {"credit memos' links at 2.0",
       [&] {
         SetVersion(20000);
         memos.SetIncludeLinkedTxns(true);
         memos.GetAll(false);
         SetVersion(60000);
       },
       "<IncludeLinkedTxns>true</IncludeLinkedTxns>", "CreditMemoQueryRq"},
      {"data extensions at 2.0 without an owner of the application's",
       [&] {
         SetVersion(20000);
         invoices->SetIncludeDataExtensions(true);
         invoices->GetAll(false);
         invoices->SetIncludeDataExtensions(false);
         SetVersion(60000);
       },
       "<OwnerID>0</OwnerID>"},
  };
  ExpectEachSends(cases);
}

// A paid status or macro outside its enumeration stops the query before anything is sent; the
// data-extension option needs qbXML 2.0 and keeps its value when refused.
TEST_F(SalesTest, AQueryStopsAtAValueOutsideItsEnumeration) {
  struct Case {
    const char* what;
    std::function<void()> query;
    std::uint32_t error;
  };
  const Case cases[] = {
      {"paid status 4", [&] { invoices->GetByDateMacro(6, true, 0, 4); }, 0x800403EFu},
      {"macro 9", [&] { invoices->GetByDateMacro(9); }, 0x800403EBu},
      {"macro past 16 bits", [&] { invoices->GetByDateMacro(70000); }, 6u},
      {"match type 4", [&] { invoices->GetByRefNumberMatch("10", 4); }, 0x800403EFu},
      {"paid status 0 by number", [&] { invoices->GetByRefNumber("1", "2", true, 0, 0); }, 0x800403EFu},
  };
  for (const auto& c : cases) {
    processor->sent.clear();
    invoices->Errors()->Add(1, "earlier", "gone");
    EXPECT_EQ(ErrorOf(c.query), c.error) << c.what;
    EXPECT_TRUE(processor->sent.empty()) << c.what;
    EXPECT_EQ(invoices->Errors()->Count(), 0) << c.what;
  }
  SetVersion(11000);
  EXPECT_EQ(ErrorOf([&] { invoices->SetIncludeDataExtensions(true); }), 0x800403EDu);
  EXPECT_FALSE(invoices->IncludeDataExtensions());
}

// A held transaction is answered by its exact id, an empty one included; another case is asked.
TEST_F(SalesTest, GetByTxnIDAnswersFromTheStoreByTheExactId) {
  processor->replies = {Rs("InvoiceQueryRs", "<InvoiceRet><TxnID>X1</TxnID></InvoiceRet>")};
  ASSERT_EQ(invoices->GetAll(false), 1);
  auto fresh = invoices->Add();
  processor->sent.clear();
  EXPECT_EQ(invoices->GetByTxnID("X1").get(), invoices->Item(com::Variant(1)).get());
  EXPECT_EQ(invoices->GetByTxnID("").get(), fresh.get());
  EXPECT_TRUE(processor->sent.empty());
  processor->replies = {NoMatch("InvoiceQueryRs")};
  EXPECT_FALSE(invoices->GetByTxnID("x1"));
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(Sent(processor->sent.back(), "InvoiceQueryRq"), "<TxnID>x1</TxnID><IncludeLineItems>true</IncludeLineItems>");
  EXPECT_EQ(invoices->Count(), 2);
  // A refusal is recorded with its status and message and adds nothing.
  processor->replies = {Reply("<InvoiceQueryRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                              "statusMessage=\"Gone\"/>")};
  EXPECT_FALSE(invoices->GetByTxnID("X9"));
  EXPECT_EQ(invoices->Count(), 2);
  ASSERT_EQ(invoices->Errors()->Count(), 1);
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Number(), 3120);
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Field(), "");
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Description(), "Gone");
}

TEST_F(SalesTest, ARefusedQueryIsRecordedAndARefusedListKeepsWhatWasThere) {
  processor->replies = {Rs("InvoiceQueryRs", "<InvoiceRet><TxnID>T1</TxnID><EditSequence>1</EditSequence></InvoiceRet>")};
  ASSERT_EQ(invoices->GetAll(false), 1);
  // A refusal has no records: the store ends empty, and the refusal is recorded, so that it is not
  // taken for a query that found nothing.
  processor->replies = {Reply("<InvoiceQueryRs requestID=\"1\" statusCode=\"3000\" statusSeverity=\"Error\" "
                              "statusMessage=\"The filter is not valid.\"/>")};
  EXPECT_EQ(invoices->GetByRefNumber("A", "B"), 0);
  EXPECT_EQ(invoices->Count(), 0);
  ASSERT_EQ(invoices->Errors()->Count(), 1);
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Number(), 3000);
  // A warning's records are read as usual, the warning recorded.
  processor->replies = {Reply("<InvoiceQueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Warn\" "
                              "statusMessage=\"Some\"><InvoiceRet><TxnID>T2</TxnID></InvoiceRet></InvoiceQueryRs>")};
  EXPECT_EQ(invoices->GetAll(false), 1);
  EXPECT_EQ(invoices->Item(com::Variant(1))->TxnId(), "T2");
  ASSERT_EQ(invoices->Errors()->Count(), 1);
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Number(), 500);
  invoices->Errors()->Clear();

  // GetByEntityV refuses a list without elements before clearing anything.
  com::ComPtr<com::IDispatch> late(invoices);
  invoices->Errors()->Add(1, "earlier", "kept");
  processor->sent.clear();
  EXPECT_EQ(static_cast<std::uint32_t>(com::Call(late, "GetByEntityV", com::Variant()).ToInt32()), 0x800403FBu);
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(invoices->Count(), 1);
  ASSERT_EQ(invoices->Errors()->Count(), 2);
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(2))->Field(), "GetByEntity");
  // GetByEntity clears both first.
  EXPECT_EQ(static_cast<std::uint32_t>(com::Call(late, "GetByEntity", com::Variant(), false).ToInt32()), 0x800403FBu);
  EXPECT_EQ(invoices->Count(), 0);
  EXPECT_EQ(invoices->Errors()->Count(), 1);
}

// The name lists are walked by 16-bit positions of their first dimension. GetByEntityV makes its
// texts before anything else and so fails with the store and earlier errors kept; the other two
// hand the list to the filter's writer, which fails after the store and errors were emptied:
// bounds past 16 bits overflow, more dimensions are out of range. Nothing is sent, and bounds up
// to 32767 go out as usual.
TEST_F(SalesTest, ANameListThatASixteenBitWalkCannotReadFailsUnsent) {
  const com::ComPtr<com::IDispatch> late(invoices);
  using testing::IdArray;
  struct Case {
    const char* what;
    const char* member;
    com::Variant list;
    bool emptied;
    std::uint32_t error = 6;
  };
  const Case cases[] = {
      {"variants ending past 32767", "GetByEntityV", IdArray({{32760, 10}}), false},
      {"variants starting below -32768", "GetByEntityV", IdArray({{-32769, 1}}), false},
      {"variants in two dimensions", "GetByEntityV", IdArray({{0, 1}, {0, 2}}), false, 9},
      {"names ending past 32767", "GetByEntity", IdArray({{32760, 10}}), true},
      {"accounts starting below -32768", "GetByAccount", IdArray({{-32769, 2}}), true},
      {"names in two dimensions", "GetByEntity", IdArray({{0, 2}, {0, 2}}), true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    processor->replies = {Rs("InvoiceQueryRs", "<InvoiceRet><TxnID>T1</TxnID></InvoiceRet>")};
    ASSERT_EQ(invoices->GetAll(false), 1);
    invoices->Errors()->Add(1, "earlier", "kept");
    processor->sent.clear();
    EXPECT_EQ(ErrorOf([&] { com::Call(late, c.member, c.list, com::Variant(false)); }), c.error);
    EXPECT_TRUE(processor->sent.empty());
    EXPECT_EQ(invoices->Count(), c.emptied ? 0 : 1);
    EXPECT_EQ(invoices->Errors()->Count(), c.emptied ? 0 : 1);
  }
  for (const char* member : {"GetByEntityV", "GetByEntity", "GetByAccount"}) {
    SCOPED_TRACE(member);
    processor->replies = {NoMatch("InvoiceQueryRs")};
    processor->sent.clear();
    EXPECT_EQ(com::Call(late, member, IdArray({{32767, 1}}), com::Variant(false)).ToInt32(), 0);
    ASSERT_EQ(processor->sent.size(), 1u);
    EXPECT_NE(processor->sent[0].find("<FullName>T9</FullName></"), std::string::npos);
  }
}

// The name queries take `WithChildren` as a required argument; the array-of-Variant form of the
// entity query takes it as optional. A call without it sends nothing.
TEST_F(SalesTest, TheNameQueriesRequireWithChildren) {
  const com::ComPtr<com::IDispatch> late(invoices);
  const com::Variant names = com::Variant(com::SafeArray::FromVector({com::Variant("Ann")}));
  processor->sent.clear();
  for (const char* member : {"GetByEntity", "GetByAccount"})
    EXPECT_EQ(ErrorOf([&] { com::Call(late, member, names); }), 449u) << member;
  for (const char* member : {"GetBySingleEntity", "GetBySingleAccount"})
    EXPECT_EQ(ErrorOf([&] { com::Call(late, member, std::string("Ann")); }), 449u) << member;
  EXPECT_TRUE(processor->sent.empty());
  processor->replies = {Rs("InvoiceQueryRs", "")};
  EXPECT_EQ(com::Call(late, "GetByEntityV", names).ToInt32(), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("<EntityFilter><FullName>Ann</FullName></EntityFilter>"), std::string::npos);
  processor->replies = {Rs("InvoiceQueryRs", "")};
  EXPECT_EQ(com::Call(late, "GetBySingleAccount", std::string("AR"), true).ToInt32(), 0);
  EXPECT_NE(processor->sent.back().find("<AccountFilter><FullNameWithChildren>AR</FullNameWithChildren>"),
            std::string::npos);
}

TEST_F(SalesTest, TheLoaderKeysByTheKindsRuleAndAccountsWithChildrenTakeOneName) {
  struct Case {
    const char* collection;
    const char* rs;
    const char* ret;
    bool keyed;
    const char* collectionKey;  // what a loaded transaction reads as its own key
  };
  const Case cases[] = {{"Invoices", "InvoiceQueryRs", "InvoiceRet", true, ""},
                        {"SalesReceipts", "SalesReceiptQueryRs", "SalesReceiptRet", false, ""},
                        {"CreditMemos", "CreditMemoQueryRs", "CreditMemoRet", true, "K1"},
                        {"Estimates", "EstimateQueryRs", "EstimateRet", false, ""},
                        {"SalesOrders", "SalesOrderQueryRs", "SalesOrderRet", true, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.collection);
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection(c.collection).get());
    ASSERT_TRUE(list);
    const std::string ret = c.ret;
    processor->replies = {Rs(c.rs, "<" + ret + "><TxnID>K1</TxnID></" + ret + "><" + ret + "><TxnID>K2</TxnID></" + ret + ">")};
    ASSERT_EQ(list->GetAll(false), 2);
    EXPECT_EQ(list->ItemExists(com::Variant(std::string("K1"))), c.keyed);
    EXPECT_EQ(list->Item(com::Variant(1))->TxnId(), "K1");
    EXPECT_EQ(list->Item(com::Variant(1))->CollectionKey(), c.collectionKey);
    EXPECT_FALSE(list->ItemExists(com::Variant(std::string("K3"))));
    // One read by its id is added under its collection key: only a credit memo has one.
    list->Clear();
    processor->replies = {Rs(c.rs, "<" + ret + "><TxnID>K5</TxnID></" + ret + ">")};
    ASSERT_TRUE(list->GetByTxnID("K5", false));
    EXPECT_EQ(list->ItemExists(com::Variant(std::string("K5"))), *c.collectionKey != '\0');
  }
  // Two accounts with their children cannot be asked for at once: refused, named by the kind.
  processor->sent.clear();
  EXPECT_EQ(static_cast<std::uint32_t>(invoices->GetByAccount({"AR", "Dues"}, true)), 0x80040640u);
  EXPECT_TRUE(processor->sent.empty());
  ASSERT_GE(invoices->Errors()->Count(), 1);
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(invoices->Errors()->Count()))->Field(), "Invoice");
  processor->replies = {NoMatch("InvoiceQueryRs")};
  EXPECT_EQ(invoices->GetByAccount({"AR"}, true), 0);
  EXPECT_EQ(Sent(processor->sent.back(), "AccountFilter"), "<FullNameWithChildren>AR</FullNameWithChildren>");
}

TEST_F(SalesTest, ADeleteOrVoidRemovesTheFirstMatchOnlyWhenThePackageAccepts) {
  struct Case {
    bool isVoid;
    int status;
    bool remove;
    std::uint32_t raised;
    int countAfter;
  };
  const Case cases[] = {{false, 0, true, 0, 2},          {false, 1, true, 0, 2},
                        {false, 0, false, 0, 3},         {false, 3120, true, 0x80040402u, 3},
                        {true, 0, true, 0, 2},           {true, 3120, true, 0x80040403u, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.isVoid ? "Void" : "Delete") + " status " + std::to_string(c.status));
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection("SalesReceipts").get());
    // Receipts are held without keys, so two members may share a TxnID.
    processor->replies = {Rs("SalesReceiptQueryRs", "<SalesReceiptRet><TxnID>D1</TxnID><Memo>first</Memo></SalesReceiptRet>"
                                                    "<SalesReceiptRet><TxnID>D1</TxnID><Memo>second</Memo></SalesReceiptRet>"
                                                    "<SalesReceiptRet><TxnID>D2</TxnID></SalesReceiptRet>")};
    ASSERT_EQ(list->GetAll(false), 3);
    const char* rs = c.isVoid ? "TxnVoidRs" : "TxnDelRs";
    processor->replies = {Reply(std::string("<") + rs + " requestID=\"1\" statusCode=\"" + std::to_string(c.status) +
                                "\" statusSeverity=\"" + (c.status > 1 ? "Error" : "Info") +
                                "\" statusMessage=\"Refused here\"/>")};
    std::string source, description;
    std::uint32_t raised = 0;
    try {
      c.isVoid ? list->Void("D1", c.remove) : list->Delete("D1", c.remove);
    } catch (const com::ComError& e) {
      raised = static_cast<std::uint32_t>(e.number());
      source = e.source();
      description = e.description();
    }
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(source, c.raised ? "SalesReceipt" : "");
    if (c.raised) EXPECT_NE(description.find("Refused here"), std::string::npos) << description;
    ASSERT_EQ(list->Count(), c.countAfter);
    if (c.countAfter == 2) {
      EXPECT_EQ(list->Item(com::Variant(1))->TxnId(), "D1");
      EXPECT_EQ(dynamic_cast<SalesTxn*>(list->Item(com::Variant(1)).get())->Text<F::Memo>(), "second");
    }
  }
}

// A void names its kind as the package's void request takes it; a sales order, which that
// request cannot name, is refused unsent with the void's failure and the reason, and stays held.
TEST_F(SalesTest, OnlyAKindThePackageVoidsSendsAVoid) {
  struct Case {
    const char* kind;
    bool voided;  // false: refused unsent
  };
  const Case cases[] = {{"Invoice", true}, {"SalesReceipt", true}, {"CreditMemo", true}, {"SalesOrder", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string kind = c.kind;
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection(kind + "s").get());
    ASSERT_TRUE(list);
    list->Clear();
    processor->replies = {Rs(kind + "QueryRs", "<" + kind + "Ret><TxnID>T1</TxnID></" + kind + "Ret>")};
    ASSERT_EQ(list->GetAll(false), 1);
    processor->replies = {Rs("TxnVoidRs", "<TxnVoidType>Invoice</TxnVoidType><TxnID>T1</TxnID>")};
    processor->sent.clear();
    std::uint32_t raised = 0;
    std::string source, description;
    try {
      // By name, as a late binder voids.
      EXPECT_EQ(com::Call(com::ComPtr<com::IDispatch>(list), "Void", std::string("T1")).ToInt32(), 0);
    } catch (const com::ComError& e) {
      raised = static_cast<std::uint32_t>(e.number());
      source = e.source();
      description = e.description();
    }
    if (c.voided) {
      EXPECT_EQ(raised, 0u);
      ASSERT_EQ(processor->sent.size(), 1u);
      EXPECT_NE(processor->sent[0].find("<TxnVoidType>" + kind + "</TxnVoidType><TxnID>T1</TxnID>"), std::string::npos);
      EXPECT_EQ(list->Count(), 0);
    } else {
      EXPECT_EQ(raised, 0x80040403u);
      EXPECT_EQ(source, "SalesOrder");
      EXPECT_EQ(description, "A sales order cannot be voided: the accounting package voids no sales orders. Delete "
                             "the order, or close it with IsManuallyClosed.");
      EXPECT_TRUE(processor->sent.empty());
      EXPECT_EQ(list->Count(), 1);
    }
  }
}

TEST_F(SalesTest, AddWritesEveryArgumentOfItsKindOmittedOnesAsEmpty) {
  struct Case {
    const char* collection;
    const char* receivable;  // what ARAccount reads, "-" where the kind has none
  };
  const Case cases[] = {{"Invoices", "AR"}, {"SalesReceipts", "-"}, {"CreditMemos", ""}, {"Estimates", "-"},
                        {"SalesOrders", "-"}};
  for (const auto& c : cases) {
    com::ComPtr<com::IDispatch> list(company->Collection(std::string_view(c.collection)));
    ASSERT_TRUE(list) << c.collection;
    const auto txn = com::Call(list, "Add", std::string("Ann")).ToDispatch();
    ASSERT_TRUE(txn) << c.collection;
    EXPECT_FALSE(com::Get(txn, "IsToBePrinted").ToBool()) << c.collection;
    EXPECT_EQ(com::Get(com::Get(txn, "BillTo"), "City").ToString(), "") << c.collection;
    EXPECT_EQ(com::Get(txn, "Memo").ToString(), "") << c.collection;
    if (std::string(c.receivable) != "-")
      EXPECT_EQ(com::Get(txn, "ARAccount").ToString(), c.receivable) << c.collection;
    EXPECT_EQ(com::Get(txn, "ObjectState").ToInt32(), qoObjectStateNew) << c.collection;
  }
}

// An Add naming a customer takes the customer's terms and tax settings, but the address
// arguments, written after it, replace the customer's addresses even when they are empty; a
// reference number given is kept, one omitted leaves the field empty.
TEST_F(SalesTest, AnAddsAddressArgumentsOverwriteTheCustomersAddressesOnly) {
  struct Case {
    const char* collection;
    const char* refNumber;
  };
  const Case cases[] = {{"Invoices", ""}, {"Invoices", "IN-7"}, {"SalesOrders", ""}, {"SalesOrders", "SO-7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.collection) + " " + c.refNumber);
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection(std::string_view(c.collection)).get());
    ASSERT_TRUE(list);
    const auto added = list->AddWith({.Customer = "Ann", .RefNumber = c.refNumber});
    ASSERT_TRUE(added);
    const com::ComPtr<com::IDispatch> txn(added);
    EXPECT_EQ(com::Get(txn, "Customer").ToString(), "Ann");
    EXPECT_EQ(com::Get(txn, "Terms").ToString(), "Net 30");
    EXPECT_EQ(com::Get(txn, "SalesTaxCode").ToString(), "Tax");
    EXPECT_EQ(com::Get(txn, "SalesTaxItem").ToString(), "State");
    EXPECT_EQ(com::Get(com::Get(txn, "BillTo"), "Line1").ToString(), "");
    EXPECT_EQ(com::Get(com::Get(txn, "BillTo"), "City").ToString(), "");
    EXPECT_EQ(com::Get(com::Get(txn, "ShipTo"), "Line1").ToString(), "");
    EXPECT_EQ(com::Get(txn, "RefNumber").ToString(), c.refNumber);
    EXPECT_EQ(list->Item(com::Variant(list->Count())).get(), added.get());
  }
}

// Only the master collection takes an Add: a caller's own refuses it under its kind's name and
// keeps nothing, its errors emptied first.
TEST_F(SalesTest, AnAddOnACollectionACallerMadeIsRefusedByItsKind) {
  const std::pair<com::ComPtr<SalesTxnList>, const char*> cases[] = {
      {com::MakeObject<Invoices>(), "Invoice"},       {com::MakeObject<SalesReceipts>(), "SalesReceipt"},
      {com::MakeObject<CreditMemos>(), "CreditMemo"}, {com::MakeObject<Estimates>(), "Estimate"},
      {com::MakeObject<SalesOrders>(), "SalesOrder"}};
  for (const auto& [list, kind] : cases) {
    list->Errors()->Add(1, "", "left over");
    try {
      list->AddWith({.Customer = "Ann"});
      ADD_FAILURE() << kind << " took an Add";
    } catch (const com::ComError& e) {
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403FDu) << kind;
      EXPECT_EQ(e.source(), kind);
      EXPECT_EQ(e.description(), "This operation is only permitted on the master collection") << kind;
    }
    EXPECT_EQ(list->Count(), 0) << kind;
    EXPECT_EQ(list->Errors()->Count(), 0) << kind;
  }
}

// New credit memos, journal entries and deposits draw their ids from one counter, and credit
// memos and deposits are held under them.
TEST_F(SalesTest, CreditMemosTakeTheSharedCounterAsTheirIdAndKey) {
  auto* memos = Master<CreditMemos>("CreditMemos");
  auto* entries = Master<JournalEntries>("JournalEntries");
  auto* deposits = Master<Deposits>("Deposits");
  ASSERT_TRUE(memos && entries && deposits);
  auto first = memos->Add();
  auto entry = entries->Add();
  auto deposit = deposits->Add("Dues");
  auto second = memos->Add();
  EXPECT_EQ(first->TxnId(), "CreditMemo1");
  EXPECT_EQ(first->CollectionKey(), "CreditMemo1");
  EXPECT_EQ(entry->TxnId(), "JournalEntry2");
  EXPECT_EQ(deposit->TxnId(), "Deposit3");
  EXPECT_EQ(deposits->Item(com::Variant("Deposit3")).get(), deposit.get());
  EXPECT_EQ(second->TxnId(), "CreditMemo4");
  EXPECT_EQ(second->CollectionKey(), "CreditMemo4");
  EXPECT_EQ(memos->Item(com::Variant("CreditMemo4")).get(), second.get());
}

// Each kind names itself in its delete request; the estimate has no void.
TEST_F(SalesTest, EachKindsDeleteNamesItsType) {
  for (const char* kind : {"Invoice", "SalesReceipt", "CreditMemo", "Estimate", "SalesOrder"}) {
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection(std::string(kind) + "s").get());
    ASSERT_TRUE(list) << kind;
    processor->replies = {Reply("<TxnDelRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                                "statusMessage=\"Status OK\"/>")};
    EXPECT_EQ(list->Delete(""), 0) << kind;
    EXPECT_NE(processor->sent.back().find("<TxnDelRq requestID = \"1\"><TxnDelType>" + std::string(kind) +
                                          "</TxnDelType><TxnID></TxnID></TxnDelRq>"),
              std::string::npos)
        << kind;
  }
  com::ComPtr<com::IDispatch> estimates(company->Collection("Estimates"));
  EXPECT_THROW(com::Call(estimates, "Void", std::string("X1")), com::ComError);
}

// The numbering options open the second connection only above qbXML 2.1.
TEST_F(SalesTest, NumberingAtOrBelowTwoPointOneStaysOffAndOpensNothing) {
  SetVersion(21000);
  auto* orders = Master<SalesOrders>("SalesOrders");
  ASSERT_TRUE(orders);
  for (DescribedTxnList* list : {static_cast<DescribedTxnList*>(invoices), static_cast<DescribedTxnList*>(orders)}) {
    list->SetAutoNumbers(true);
    EXPECT_FALSE(list->AutoNumbers());
  }
  EXPECT_FALSE(State().session.alternateProcessor);
}

// By name only True (-1) turns a numbering option on: any other value reads back false; the
// second connection, once open, serves both options.
TEST_F(SalesTest, OnlyTrueTurnsANumberingOptionOn) {
  auto second = com::MakeObject<testing::FakeProcessor>();
  State().session.alternateProcessor = second;
  com::ComPtr<com::IDispatch> list(invoices), orders(company->Collection("SalesOrders"));
  struct Case {
    com::Variant value;
    bool on;
  };
  const Case cases[] = {{com::Variant(true), true},         {com::Variant(std::int32_t{-1}), true},
                        {com::Variant(std::int32_t{1}), false}, {com::Variant(std::int32_t{2}), false},
                        {com::Variant(false), false},       {com::Variant(std::int32_t{0}), false}};
  for (const auto& c : cases) {
    com::Put(list, "AutoGenerateInvoiceNumbers", c.value);
    EXPECT_EQ(com::Get(list, "AutoGenerateInvoiceNumbers").ToBool(), c.on) << c.value.ToDisplayString();
    com::Put(orders, "AutoGenerateSONumbers", c.value);
    EXPECT_EQ(com::Get(orders, "AutoGenerateSONumbers").ToBool(), c.on) << c.value.ToDisplayString();
  }
  EXPECT_EQ(State().session.alternateProcessor.get(), second.get());
  State().session.alternateProcessor = nullptr;
}

// In a company without an accounts-receivable account an invoice's Add writes the empty default,
// which the account's write refuses: nothing is stored. A credit memo takes no default.
class SalesWithoutReceivables : public testing::CannedCompanyTest {};

TEST_F(SalesWithoutReceivables, AnInvoiceIsRefusedAndACreditMemoGoesIn) {
  processor->replies = {NoMatch("AccountQueryRs")};
  auto* invoices = Master<Invoices>("Invoices");
  ASSERT_TRUE(invoices);
  try {
    invoices->Add();
    ADD_FAILURE() << "an invoice without a receivable account went in";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800407E3u);
    EXPECT_EQ(e.source(), "Tandrel:Invoice");
    EXPECT_EQ(e.description(), "Invalid account specified");
  }
  EXPECT_EQ(invoices->Count(), 0);
  auto* memos = Master<CreditMemos>("CreditMemos");
  ASSERT_TRUE(memos);
  EXPECT_EQ(memos->Add()->RefName<F::ARAccount>(), "");
  EXPECT_EQ(memos->Count(), 1);
}

TEST_F(SalesTest, ARefusalIsNamedByTheKindsRuleAndCreditMemosKeepTheirKeys) {
  State().session.errorMode = false;
  struct Case {
    const char* collection;
    const char* add;
    const char* field;  // of the collection's entry for the second, refused, request
  };
  const Case cases[] = {{"Invoices", "Invoice", "2"},
                        {"SalesReceipts", "SalesReceipt", "2"},
                        {"CreditMemos", "CreditMemo", "2"},
                        {"Estimates", "Estimate", "2"},
                        {"SalesOrders", "SalesOrder", "2"}};
  for (const auto& c : cases) {
    auto* list = dynamic_cast<SalesTxnList*>(company->Collection(std::string_view(c.collection)).get());
    ASSERT_TRUE(list) << c.collection;
    list->Clear();
    std::vector<com::ComPtr<qcTxnObject>> added;
    for (int i = 0; i < 2; ++i) {
      auto txn = list->AddWith({.Customer = "Ann"});
      com::ComPtr<com::IDispatch> late(txn);
      com::Call(com::Get(late, "ItemLines"), "Add", std::string("Hours"), 1);
      added.push_back(txn);
    }
    const std::string firstKey = added[0]->CollectionKey();
    const std::string rs = std::string(c.add) + "AddRs";
    processor->replies = {Reply("<" + rs + " requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                                "statusMessage=\"Status OK\"><" + c.add + "Ret><TxnID>N1</TxnID><EditSequence>1"
                                "</EditSequence></" + c.add + "Ret></" + rs + "><" + rs + " requestID=\"2\" "
                                "statusCode=\"3100\" statusSeverity=\"Error\" statusMessage=\"in use\"/>")};
    EXPECT_EQ(list->Commit(), 1) << c.collection;
    ASSERT_EQ(list->Errors()->Count(), 1) << c.collection;
    EXPECT_EQ(list->Errors()->Item(com::Variant(1))->Field(), c.field) << c.collection;
    EXPECT_EQ(added[1]->Errors()->Item(com::Variant(1))->Field(), "Name") << c.collection;
    // Every kind but the credit memo numbers its transactions' keys by position.
    if (std::string(c.collection) == "CreditMemos") {
      EXPECT_EQ(added[0]->CollectionKey(), firstKey);
      EXPECT_EQ(added[1]->CollectionKey().rfind("CreditMemo", 0), 0u);
    } else {
      EXPECT_EQ(added[1]->CollectionKey(), "2") << c.collection;
    }
  }
  // A refused single credit memo is named by its request's id, not by its key.
  auto* memos = dynamic_cast<SalesTxnList*>(company->Collection(std::string_view("CreditMemos")).get());
  auto refused = memos->Item(com::Variant(2));
  processor->replies = {Reply("<CreditMemoAddRs requestID=\"2\" statusCode=\"3140\" statusSeverity=\"Error\" "
                              "statusMessage=\"Bad ref\"/>")};
  EXPECT_EQ(memos->Commit(refused), 1);
  EXPECT_EQ(memos->Errors()->Item(com::Variant(1))->Field(), "2");
  EXPECT_EQ(refused->Errors()->Item(com::Variant(1))->Description(), "Bad ref");
}

// A writer's refusal names the class right after "Tandrel:", with no blank, on every kind.
TEST_F(SalesTest, EachKindsWriterRefusalCarriesItsClassSource) {
  const std::pair<const char*, const char*> kinds[] = {{"Invoices", "Invoice"},     {"SalesReceipts", "SalesReceipt"},
                                                       {"CreditMemos", "CreditMemo"}, {"Estimates", "Estimate"},
                                                       {"SalesOrders", "SalesOrder"}};
  for (const auto& [collection, kind] : kinds) {
    auto txn = AddFor(collection);
    processor->replies = {NoMatch("SalesTaxCodeQueryRs")};
    EXPECT_EQ(testing::RaisedText([&] { txn->SetSalesTaxCode("Nowhere"); }),
              std::string("800407DF Tandrel:") + kind + ": Sales tax code does not exits");
  }
}

TEST_F(SalesTest, AFailedExchangeReachesTheCallerOfAQuery) {
  processor->replies = {Rs("InvoiceQueryRs", "<InvoiceRet><TxnID>T1</TxnID></InvoiceRet>")};
  ASSERT_EQ(invoices->GetAll(false), 1);
  processor->fail = true;
  struct Case {
    const char* what;
    std::function<void()> query;
  };
  const Case cases[] = {
      {"all", [&] { invoices->GetAll(); }},
      {"several ids", [&] { invoices->GetMultiple({"T8", "T9"}); }},
      {"one id", [&] { invoices->GetByTxnID("T9"); }},
      {"one customer", [&] { invoices->GetBySingleEntity("Ann", false); }},
      {"delete", [&] { invoices->Delete("T1"); }},
      {"void", [&] { invoices->Void("T1"); }},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.query), 0x80040401u) << c.what;
  processor->fail = false;
  EXPECT_EQ(invoices->Count(), 1);  // nothing was loaded over what was there, nor removed

  // A commit whose message cannot be sent raises the failure whatever the error mode; the new
  // invoice stays New and nothing is recorded against it.
  auto fresh = invoices->Add({.Customer = "Ann"});
  fresh->ItemLines()->Add("Hours", 1);
  State().session.errorMode = false;
  processor->fail = true;
  EXPECT_EQ(ErrorOf([&] { invoices->Commit(); }), 0x80040401u);
  processor->fail = false;
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(invoices->Errors()->Count(), 0);
}

TEST_F(SalesTest, EmptyNamesAndTheEditionDecideWhatTheCustomerAndTaxWritersTake) {
  auto invoice = invoices->Add({.Customer = "Ann"});
  invoice->ItemLines()->Add("Hours", 6);
  ASSERT_NE(invoice->AmountOf<F::SalesTaxTotal>().scaled, 0);
  // An empty customer or terms changes nothing; an empty tax item clears the item and the tax.
  invoice->SetCustomer("");
  invoice->SetTerms("");
  EXPECT_EQ(invoice->RefName<F::Customer>(), "Ann");
  EXPECT_EQ(invoice->RefName<F::Terms>(), "Net 30");
  invoice->SetSalesTaxItem("");
  EXPECT_EQ(invoice->RefName<F::SalesTaxItem>(), "");
  EXPECT_EQ(invoice->AmountOf<F::SalesTaxPercentage>().scaled, 0);
  EXPECT_EQ(invoice->AmountOf<F::SalesTaxTotal>().scaled, 0);
  // An estimate takes the customer's bill-to address only.
  auto estimate = AddFor("Estimates");
  estimate->SetCustomer("Ann");
  EXPECT_EQ(estimate->BillTo()->City(), "Springfield");
  EXPECT_FALSE(estimate->Has(F::ShipTo));

  // Off the US edition an invoice's customer writes the other editions' code instead of the
  // US tax code and item; the other kinds write those on every edition.
  State().session.isUSProduct = false;
  auto abroad = invoices->Add({.Customer = "Ann"});
  EXPECT_EQ(abroad->RefName<F::SalesTaxCode>(), "");
  EXPECT_EQ(abroad->RefName<F::SalesTaxItem>(), "");
  auto order = AddFor("SalesOrders");
  EXPECT_EQ(order->RefName<F::SalesTaxCode>(), "Tax");
  EXPECT_EQ(order->RefName<F::SalesTaxItem>(), "State");
  // A Canadian body writes no tax-included flag; a UK one below 6.0 ends with the older flag.
  com::Put(com::ComPtr<com::IDispatch>(abroad), "AmountIncludesVAT", true);
  std::string add = Form(*abroad, 0);
  EXPECT_EQ(add.find("AmountIncludesVAT"), std::string::npos);
  EXPECT_EQ(add.find("IsTaxIncluded"), std::string::npos);
  State().session.isUK = true;
  SetVersion(50000);
  add = Form(*abroad, 0);
  const std::string flag = "<AmountIncludesVAT>1</AmountIncludesVAT>";
  EXPECT_EQ(add.substr(add.size() - flag.size()), flag);
  State().session.isUK = false;
  State().session.isUSProduct = true;

  // A line may not take the tax item the header already holds: the invoice refuses it itself,
  // the other kinds clear the line's answer and the line refuses it.
  for (const char* kind : {"Invoices", "Estimates", "SalesOrders"}) {
    auto txn = AddFor(kind);
    ASSERT_EQ(txn->RefName<F::SalesTaxItem>(), "State") << kind;
    EXPECT_EQ(ErrorOf([&] { txn->ItemLines()->Add("State", 1); }), 0x800407E0u) << kind;
  }
}

// A sink of a sales transaction's warning: what it was handed.
class WarningSink : public com::Object {
 public:
  std::vector<std::pair<std::int32_t, std::string>> raised;
  void Warning(com::Variant& code, com::Variant& message) { raised.emplace_back(code.ToInt32(), message.ToDisplayString()); }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<WarningSink>("WarningSink").Method("Warning", &WarningSink::Warning).Done();
    return table;
  }
};

TEST_F(SalesTest, ALinesExpenseAccountWarningReachesTheCallerOfAnInvoiceEstimateOrOrderOnly) {
  for (const auto& [kind, warns] : std::vector<std::pair<const char*, bool>>{
           {"Invoices", true}, {"SalesReceipts", false}, {"CreditMemos", false}, {"Estimates", true}, {"SalesOrders", true}}) {
    auto txn = AddFor(kind);
    auto sink = com::MakeObject<WarningSink>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(txn->Events().Advise(sink.get(), cookie), com::S_OK);
    processor->replies = {
        Rs("ItemQueryRs", "<ItemServiceRet><ListID>I9</ListID><Name>Travel</Name><FullName>Travel</FullName>"
                          "<SalesOrPurchase><Price>5</Price><AccountRef><FullName>Fares</FullName></AccountRef>"
                          "</SalesOrPurchase></ItemServiceRet>"),
        Rs("AccountQueryRs", "<AccountRet><ListID>A9</ListID><Name>Fares</Name><FullName>Fares</FullName>"
                             "<AccountType>Expense</AccountType></AccountRet>")};
    txn->ItemLines()->Add("Travel", 1);
    const std::vector<std::pair<std::int32_t, std::string>> expected =
        warns ? std::vector<std::pair<std::int32_t, std::string>>{{1, "This item is associated with an expense account"}}
              : std::vector<std::pair<std::int32_t, std::string>>{};
    EXPECT_EQ(sink->raised, expected) << kind;
    txn->Events().Unadvise(cookie);
  }
}

// A sink of a sales transaction's stock shortage: the items it was handed.
class ShortageSink : public com::Object {
 public:
  std::vector<std::string> items;
  void NoQuantity(com::Variant& item) {
    auto* held = dynamic_cast<qcItem*>(item.ToDispatch().get());
    items.push_back(held ? held->FullName() : "?");
  }
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<ShortageSink>("ShortageSink").Method("NoQuantity", &ShortageSink::NoQuantity).Done();
    return table;
  }
};

TEST_F(SalesTest, AStockShortageReachesTheCallerOfAnInvoiceOnly) {
  SetVersion(60000);
  processor->replies = {Rs("ItemQueryRs",
                           "<ItemServiceRet><ListID>I1</ListID><Name>Hours</Name><FullName>Hours</FullName>"
                           "<SalesOrPurchase><Price>25</Price></SalesOrPurchase></ItemServiceRet>"
                           "<ItemInventoryRet><ListID>I5</ListID><Name>Mugs</Name><FullName>Mugs</FullName>"
                           "<SalesPrice>4</SalesPrice><QuantityOnHand>2</QuantityOnHand></ItemInventoryRet>"
                           "<ItemSalesTaxRet><ListID>T1</ListID><Name>State</Name><TaxRate>8.25</TaxRate></ItemSalesTaxRet>")};
  ASSERT_EQ(Master<Items>("Items")->GetAll(), 3);
  for (const auto& [kind, raises] : std::vector<std::pair<const char*, bool>>{
           {"Invoices", true}, {"SalesReceipts", false}, {"CreditMemos", false}, {"Estimates", false}, {"SalesOrders", false}}) {
    auto txn = AddFor(kind);
    auto sink = com::MakeObject<ShortageSink>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(txn->Events().Advise(sink.get(), cookie), com::S_OK);
    txn->ItemLines()->Add("Mugs", 5);
    EXPECT_EQ(sink->items, raises ? std::vector<std::string>{"Mugs"} : std::vector<std::string>{}) << kind;
    txn->Events().Unadvise(cookie);
  }
}

TEST_F(SalesTest, AZeroDateAndTheTaxTotalsAreWrittenByTheKindsRule) {
  // Receipts and orders always write the date, "None" for none; the other kinds leave a zero date out.
  const std::vector<std::pair<com::ComPtr<SalesTxn>, bool>> kinds = {
      {com::MakeObject<Invoice>(), false}, {com::MakeObject<SalesReceipt>(), true},
      {com::MakeObject<CreditMemo>(), false}, {com::MakeObject<Estimate>(), false},
      {com::MakeObject<SalesOrder>(), true}};
  for (const auto& [txn, writesNone] : kinds) {
    txn->SetTxnDateGuarded(com::Date{0});
    const std::string add = Form(*txn, 0);
    EXPECT_EQ(add.find("<TxnDate>None</TxnDate>") != std::string::npos, writesNone) << txn->Traits().kind;
    EXPECT_EQ(add.find("<TxnDate>") != std::string::npos, writesNone) << txn->Traits().kind;
  }
  // A non-US invoice writes a tax total after its lines only once it was set, not when it was read.
  State().session.isUSProduct = false;
  auto read = Saved<Invoice>("Invoice", "<Tax1Total>4.00</Tax1Total>");
  EXPECT_EQ(Form(*read, 1).find("<Tax1Total>"), std::string::npos);
  read->SetTax1TotalTotal(Money(5));
  const std::string mod = Form(*read, 1);
  EXPECT_NE(mod.find("<Tax1Total>5.00</Tax1Total>"), std::string::npos) << mod;
  State().session.isUSProduct = true;

  // The linked transactions go in their order, in the add body and in the modify body alike.
  auto linked = Saved<Invoice>("Invoice", "<LinkedTxn><TxnID>P1</TxnID><TxnType>ReceivePayment</TxnType></LinkedTxn>"
                                          "<LinkedTxn><TxnID>P2</TxnID><TxnType>ReceivePayment</TxnType></LinkedTxn>");
  for (int which : {0, 1})
    EXPECT_NE(Form(*linked, which).find("<LinkToTxnID>P1</LinkToTxnID><LinkToTxnID>P2</LinkToTxnID>"), std::string::npos)
        << Form(*linked, which);
}

// The top-level elements of `body` are those of `order` in that order; an element whose name
// ends in "Ref" (an empty reference is left out) or is marked "?" may be missing.
void ExpectElementsInOrder(const std::string& body, const std::string& order, const std::string& label) {
  xml::Document doc;
  doc.LoadXml("<R>" + body + "</R>");
  std::vector<std::string> written;
  for (auto c = doc.documentElement()->firstChild(); c; c = c->nextSibling()) written.push_back(c->baseName());
  std::vector<std::string> expected;
  std::istringstream in(order);
  for (std::string name; in >> name;) {
    const bool optional = name.ends_with("?") || name.ends_with("Ref");
    if (name.ends_with("?")) name.pop_back();
    if (!optional || std::find(written.begin(), written.end(), name) != written.end()) expected.push_back(name);
  }
  EXPECT_EQ(written, expected) << label;
}

TEST_F(SalesTest, TheReplyFormWritesEachKindsElementsInItsOrder) {
  // The elements of each kind's answer form in their order; references are left out when empty.
  const std::string head = "TxnID TimeCreated TimeModified EditSequence TxnNumber CustomerRef ClassRef ";
  const std::vector<std::pair<com::ComPtr<SalesTxn>, std::string>> kinds = {
      {com::MakeObject<Invoice>(),
       head + "ARAccountRef TxnDate RefNumber BillAddress ShipAddress IsPending IsFinanceCharge PONumber TermsRef "
              "DueDate SalesRepRef FOB ShipDate ShipMethodRef Subtotal ItemSalesTaxRef SalesTaxPercentage "
              "SalesTaxTotal AppliedAmount BalanceRemaining Memo CustomerMsgRef IsToBePrinted "
              "CustomerSalesTaxCodeRef SuggestedDiscountAmount SuggestedDiscountDate UserData"},
      {com::MakeObject<SalesReceipt>(),
       head + "TxnDate RefNumber BillAddress ShipAddress IsPending CheckNumber PaymentMethodRef DueDate SalesRepRef "
              "ShipDate ShipMethodRef FOB Subtotal ItemSalesTaxRef SalesTaxPercentage SalesTaxTotal TotalAmount Memo "
              "CustomerMsgRef IsToBePrinted CustomerSalesTaxCodeRef DepositToAccountRef UserData"},
      {com::MakeObject<CreditMemo>(),
       head + "ARAccountRef TxnDate RefNumber BillAddress ShipAddress IsPending PONumber TermsRef DueDate "
              "SalesRepRef FOB ShipDate ShipMethodRef Subtotal ItemSalesTaxRef SalesTaxPercentage SalesTaxTotal "
              "TotalAmount Memo CustomerMsgRef IsToBePrinted CustomerSalesTaxCodeRef UserData"},
      {com::MakeObject<Estimate>(),
       head + "TxnDate RefNumber BillAddress PONumber TermsRef DueDate SalesRepRef FOB Subtotal ItemSalesTaxRef "
              "SalesTaxPercentage SalesTaxTotal TotalAmount Memo CustomerMsgRef IsToBePrinted "
              "CustomerSalesTaxCodeRef UserData"},
      {com::MakeObject<SalesOrder>(),
       head + "TxnDate RefNumber BillAddress ShipAddress PONumber TermsRef DueDate SalesRepRef FOB ShipDate "
              "ShipMethodRef Subtotal ItemSalesTaxRef SalesTaxPercentage SalesTaxTotal IsManuallyClosed "
              "IsFullyInvoiced Memo CustomerMsgRef IsToBePrinted CustomerSalesTaxCodeRef UserData"}};
  for (const auto& [txn, order] : kinds) {
    txn->SetUserData(com::Variant(std::int32_t(5)));
    ExpectElementsInOrder(Form(*txn, 2), order, txn->Traits().kind);
  }
}

// The answer form writes its addresses with the fifth line, as the package's answer addresses
// hold it from 6.0 on; before 6.0 there is no such line to write.
TEST_F(SalesTest, TheReplyFormsAddressesCarryTheFifthLineFromSixPointZero) {
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  const std::vector<std::pair<com::ComPtr<SalesTxn>, std::size_t>> kinds = {
      {com::MakeObject<Invoice>(), 2},  {com::MakeObject<SalesReceipt>(), 2}, {com::MakeObject<CreditMemo>(), 2},
      {com::MakeObject<Estimate>(), 1}, {com::MakeObject<SalesOrder>(), 2}};
  for (const auto& [txn, addresses] : kinds) {
    SCOPED_TRACE(txn->Traits().kind);
    SetVersion(60000);
    txn->BillTo()->SetLine5("Suite 5");
    const std::string now = Form(*txn, 2);
    EXPECT_EQ(count(now, "<Addr5>"), addresses);
    EXPECT_NE(now.find("<Addr5>Suite 5</Addr5>"), std::string::npos);
    SetVersion(50000);
    EXPECT_EQ(count(Form(*txn, 2), "<Addr5>"), 0u);
  }
}

TEST_F(SalesTest, TheAddBodyWritesEachKindsElementsInItsOrder) {
  // At 6.0 on a US edition: no tax totals and no tax-included flag; empty references and zero
  // due and ship dates left out.
  SetVersion(60000);
  const std::string head = "CustomerRef ClassRef ";
  const std::vector<std::pair<com::ComPtr<SalesTxn>, std::string>> kinds = {
      {com::MakeObject<Invoice>(),
       head + "ARAccountRef TemplateRef TxnDate RefNumber BillAddress ShipAddress IsPending PONumber TermsRef DueDate? "
              "SalesRepRef FOB ShipDate? ShipMethodRef ItemSalesTaxRef Memo CustomerMsgRef IsToBePrinted IsToBeEmailed "
              "CustomerSalesTaxCodeRef Other"},
      {com::MakeObject<SalesReceipt>(),
       head + "TemplateRef TxnDate RefNumber BillAddress ShipAddress IsPending CheckNumber PaymentMethodRef DueDate? "
              "SalesRepRef ShipDate? ShipMethodRef FOB ItemSalesTaxRef Memo CustomerMsgRef IsToBePrinted IsToBeEmailed "
              "CustomerSalesTaxCodeRef DepositToAccountRef Other"},
      {com::MakeObject<CreditMemo>(),
       head + "ARAccountRef TemplateRef TxnDate RefNumber BillAddress ShipAddress IsPending PONumber TermsRef DueDate? "
              "SalesRepRef FOB ShipDate? ShipMethodRef ItemSalesTaxRef Memo CustomerMsgRef IsToBePrinted IsToBeEmailed "
              "CustomerSalesTaxCodeRef Other"},
      {com::MakeObject<Estimate>(),
       head + "TemplateRef TxnDate RefNumber BillAddress IsActive PONumber TermsRef DueDate? SalesRepRef FOB "
              "ItemSalesTaxRef Memo CustomerMsgRef IsToBeEmailed CustomerSalesTaxCodeRef Other"},
      {com::MakeObject<SalesOrder>(),
       head + "TemplateRef TxnDate RefNumber BillAddress ShipAddress PONumber TermsRef DueDate? SalesRepRef FOB "
              "ShipDate? ShipMethodRef ItemSalesTaxRef IsManuallyClosed Memo CustomerMsgRef IsToBePrinted "
              "IsToBeEmailed CustomerSalesTaxCodeRef Other"}};
  for (const auto& [txn, order] : kinds) {
    com::Put(com::ComPtr<com::IDispatch>(txn), "RefNumber", std::string("7"));
    ExpectElementsInOrder(Form(*txn, 0), order, txn->Traits().kind);
  }
}

TEST_F(SalesTest, InvoicesAndOrdersTakeTheCompanyDefaultsAndOneThatDoesNotResolveEndsTheCreation) {
  const auto usePreferences = [&](const std::string& taxCode, const std::string& taxItem) {
    xml::Document doc;
    doc.LoadXml("<PreferencesRet><SalesAndCustomersPreferences><DefaultShipMethodRef><FullName>Truck</FullName>"
                "</DefaultShipMethodRef><DefaultFOB>Dock</DefaultFOB><IsMarkedToBePrinted>true</IsMarkedToBePrinted>"
                "</SalesAndCustomersPreferences><SalesTaxPreferences><DefaultItemSalesTaxRef><FullName>" + taxItem +
                "</FullName></DefaultItemSalesTaxRef><DefaultTaxableSalesTaxCodeRef><FullName>" + taxCode +
                "</FullName></DefaultTaxableSalesTaxCodeRef></SalesTaxPreferences></PreferencesRet>");
    company->GetPreferences()->LoadFromDom(*doc.documentElement());
  };
  usePreferences("Tax", "State");
  for (const com::ComPtr<com::IDispatch>& txn :
       {com::ComPtr<com::IDispatch>(com::MakeObject<Invoice>()), com::ComPtr<com::IDispatch>(com::MakeObject<SalesOrder>())}) {
    EXPECT_EQ(com::Get(txn, "SalesTaxCode").ToDisplayString(), "Tax");
    EXPECT_EQ(com::Get(txn, "SalesTaxItem").ToDisplayString(), "State");
    EXPECT_EQ(com::Get(txn, "FOB").ToDisplayString(), "Dock");
    EXPECT_EQ(com::Get(txn, "ShipMethod").ToDisplayString(), "Truck");
    EXPECT_TRUE(com::Get(txn, "IsToBePrinted").ToBool());
  }
  com::ComPtr<com::IDispatch> receipt(com::MakeObject<SalesReceipt>());
  EXPECT_EQ(com::Get(receipt, "FOB").ToDisplayString(), "");

  // Every kind is dated at the moment it is made, time of day included; invoices and orders
  // also fall due and ship then, the others have no due date.
  struct Dated {
    const char* kind;
    std::function<com::ComPtr<SalesTxn>()> make;
    bool datesFromCreation;
  };
  const Dated dated[] = {
      {"Invoice", [] { return com::ComPtr<SalesTxn>(com::MakeObject<Invoice>()); }, true},
      {"SalesOrder", [] { return com::ComPtr<SalesTxn>(com::MakeObject<SalesOrder>()); }, true},
      {"SalesReceipt", [] { return com::ComPtr<SalesTxn>(com::MakeObject<SalesReceipt>()); }, false},
      {"CreditMemo", [] { return com::ComPtr<SalesTxn>(com::MakeObject<CreditMemo>()); }, false},
      {"Estimate", [] { return com::ComPtr<SalesTxn>(com::MakeObject<Estimate>()); }, false},
  };
  for (const auto& d : dated) {
    SCOPED_TRACE(d.kind);
    const auto [txn, made] = testing::MadeAndDated(d.make);
    EXPECT_EQ(txn->DateOf<F::DueDate>().days, d.datesFromCreation ? made : 0.0) << d.kind;
    if (d.datesFromCreation) EXPECT_EQ(txn->DateOf<F::ShipDate>().days, made) << d.kind;
  }
  // An Add without FOB keeps the default where the kind takes it, and stores the empty text
  // where it always writes the argument; the printing flag is always written.
  auto invoice = invoices->Add();
  EXPECT_EQ(invoice->Text<F::FOB>(), "Dock");
  EXPECT_EQ(invoice->RefName<F::ShipMethod>(), "Truck");
  EXPECT_FALSE(invoice->Flag<F::IsToBePrinted>());
  EXPECT_EQ(Master<CreditMemos>("CreditMemos")->Add()->Text<F::FOB>(), "");
  EXPECT_EQ(Master<SalesReceipts>("SalesReceipts")->Add()->Text<F::FOB>(), "");

  // A default tax code the company does not have, or a default tax item that is no tax item.
  processor->replies = {NoMatch("SalesTaxCodeQueryRs")};
  usePreferences("Gone", "State");
  EXPECT_EQ(ErrorOf([] { com::MakeObject<Invoice>(); }), 0x800407DFu);
  usePreferences("Tax", "Hours");
  EXPECT_EQ(ErrorOf([] { com::MakeObject<SalesOrder>(); }), 13u);
  EXPECT_NO_THROW(com::MakeObject<Estimate>());
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

// One message for a mixed store: adds and the modify in the store's order, each under its
// position, the keys renumbered; a refusal, a warning and a member outside the store are
// recorded on the collection and the transaction, and the error mode raises after the replies.
TEST_F(SalesTest, ACommitSendsOneMessageInStoreOrderAndRecordsEachRefusal) {
  State().session.errorMode = false;
  processor->replies = {Rs("InvoiceQueryRs",
                           "<InvoiceRet><TxnID>T2</TxnID><EditSequence>1</EditSequence><CustomerRef><FullName>Ann"
                           "</FullName></CustomerRef><InvoiceLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>"
                           "Hours</FullName></ItemRef><Desc>Dues</Desc></InvoiceLineRet></InvoiceRet>"
                           "<InvoiceRet><TxnID>T4</TxnID><EditSequence>1</EditSequence><CustomerRef><FullName>Ann"
                           "</FullName></CustomerRef><InvoiceLineRet><TxnLineID>L2</TxnLineID><ItemRef><FullName>"
                           "Hours</FullName></ItemRef><Desc>Dues</Desc></InvoiceLineRet></InvoiceRet>")};
  ASSERT_EQ(invoices->GetAll(true), 2);
  auto clean = invoices->Item(com::Variant(1)), dirty = invoices->Item(com::Variant(2));
  invoices->Clear();
  auto first = invoices->Add({.Customer = "Ann"});
  first->ItemLines()->Add("Hours", 1);
  invoices->AddLoaded(clean);
  auto third = invoices->Add({.Customer = "Ann"});
  third->ItemLines()->Add("Hours", 1);
  invoices->AddLoaded(dirty);
  SetVersion(60000);
  com::Put(com::ComPtr<com::IDispatch>(dirty), "Other", std::string("changed"));
  ASSERT_EQ(dirty->ObjectState(), qoObjectStateDirty);
  ASSERT_EQ(clean->ObjectState(), qoObjectStateClean);

  const auto ok = [](const char* rs, const char* id, const char* txn) {
    return std::string("<") + rs + " requestID=\"" + id + "\" statusCode=\"0\" statusSeverity=\"Info\" "
           "statusMessage=\"Status OK\"><InvoiceRet><TxnID>" + txn + "</TxnID><EditSequence>2</EditSequence>"
           "<CustomerRef><FullName>Ann</FullName></CustomerRef><InvoiceLineRet><TxnLineID>L9</TxnLineID><ItemRef>"
           "<FullName>Hours</FullName></ItemRef><Desc>Dues</Desc></InvoiceLineRet></InvoiceRet></" + rs + ">";
  };
  struct Case {
    const char* what;
    const char* code;
    const char* severity;
    std::uint32_t detail;
    const char* detailField;
    const char* detailText;
  };
  const Case cases[] = {
      {"a name in use", "3100", "Error", 0x800403F9u, "Name", "Name specified already exists on file"},
      {"a bad reference", "3140", "Error", 0x800403E9u, "QuickBooks: ", "There is an invalid reference  to x:  here."},
      {"a warning", "530", "Warn", 0x800403E9u, "QuickBooks: ", "Only a warning"},
  };
  for (const auto& c : cases) {
    processor->sent.clear();
    processor->replies = {Reply(ok("InvoiceAddRs", "1", "N1") + "<InvoiceAddRs requestID=\"3\" statusCode=\"" + c.code +
                                "\" statusSeverity=\"" + c.severity + "\" statusMessage=\"" +
                                c.detailText +
                                "\"/>" + ok("InvoiceModRs", "4", "T4"))};
    EXPECT_EQ(invoices->Commit(), 1) << c.what;
    ASSERT_EQ(processor->sent.size(), 1u) << c.what;
    const std::string& sent = processor->sent.back();
    const auto a1 = sent.find("<InvoiceAddRq requestID = \"1\">"), a3 = sent.find("<InvoiceAddRq requestID = \"3\">"),
               m4 = sent.find("<InvoiceModRq requestID = \"4\">");
    EXPECT_TRUE(a1 != std::string::npos && a1 < a3 && a3 != std::string::npos && a3 < m4 && m4 != std::string::npos)
        << sent;
    EXPECT_EQ(sent.find("requestID = \"2\""), std::string::npos) << c.what;
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(invoices->Item(com::Variant(i))->CollectionKey(), std::to_string(i));
    ASSERT_EQ(invoices->Errors()->Count(), 1) << c.what;
    EXPECT_EQ(static_cast<std::uint32_t>(invoices->Errors()->Item(com::Variant(1))->Number()), 0x800403FAu);
    EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Field(), "3");
    ASSERT_GE(third->Errors()->Count(), 1) << c.what;
    auto detail = third->Errors()->Item(com::Variant(third->Errors()->Count()));
    EXPECT_EQ(static_cast<std::uint32_t>(detail->Number()), c.detail) << c.what;
    EXPECT_EQ(detail->Field(), c.detailField) << c.what;
    EXPECT_EQ(detail->Description(), c.detailText) << c.what;
    EXPECT_EQ(third->ObjectState(), qoObjectStateNew) << c.what;
    EXPECT_EQ(first->ObjectState(), qoObjectStateClean) << c.what;
    EXPECT_EQ(dirty->ObjectState(), qoObjectStateClean) << c.what;
    // The next round sends the first again as an add.
    first->SetObjectState(qoObjectStateNew);
    dirty->SetObjectState(qoObjectStateDirty);
  }

  // The error mode raises once every reply is applied.
  State().session.errorMode = true;
  processor->replies = {Reply(ok("InvoiceAddRs", "1", "N1") +
                              "<InvoiceAddRs requestID=\"3\" statusCode=\"3100\" statusSeverity=\"Error\" "
                              "statusMessage=\"in use\"/>" + ok("InvoiceModRs", "4", "T4"))};
  EXPECT_EQ(ErrorOf([&] { invoices->Commit(); }), 0x800403FFu);
  EXPECT_EQ(first->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(dirty->ObjectState(), qoObjectStateClean);

  // A member outside the store: one entry under the class's name and nothing sent.
  auto outside = com::MakeObject<Invoice>();
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { invoices->Commit(outside); }), 0x800403FFu);
  State().session.errorMode = false;
  outside->SetCustomer("Ann");
  outside->ItemLines()->Add("Hours", 1);
  EXPECT_EQ(invoices->Commit(outside), 1);
  ASSERT_EQ(invoices->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(invoices->Errors()->Item(com::Variant(1))->Number()), 0x800403FEu);
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Field(), "Invoice");
  EXPECT_EQ(invoices->Errors()->Item(com::Variant(1))->Description(),
            "The specified object is not a member of the collection");
  EXPECT_TRUE(processor->sent.empty());

  // Everything Clean: nothing is sent and nothing recorded.
  third->SetObjectState(qoObjectStateClean);
  processor->sent.clear();
  EXPECT_EQ(invoices->Commit(), 0);
  EXPECT_TRUE(processor->sent.empty());

  // A collection a caller made refuses the commit before anything changes.
  auto own = com::MakeObject<Invoices>();
  own->Errors()->Add(1, "", "left over");
  try {
    own->Commit();
    ADD_FAILURE() << "a caller's collection committed";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403FDu);
    EXPECT_EQ(e.source(), "Invoice");
  }
  EXPECT_EQ(own->Errors()->Count(), 1);
  EXPECT_TRUE(processor->sent.empty());
}

}  // namespace
}  // namespace tandrel
