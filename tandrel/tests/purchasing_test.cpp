// The vendor-side and stock kinds over a canned company: each kind's guard by version, the
// query texts of every filter, the bodies and answer forms by kind, edition and version, the
// due date the terms give, an order's lines written as read, validation dropping the trailing
// unused lines, a never-modified kind failing its commit alone, the lazy line reload and the
// master's load, and the form each inventory adjustment line is sent in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "canned_company.h"
#include "com/convert.h"
#include "com/late.h"
#include "com/registry.h"
#include "item_forms.h"
#include "member_names.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/simplelists/Classes.h"
#include "com/safearray.h"
#include "tandrel/payments/BillPayments.h"
#include "tandrel/payments/ReceivePayments.h"
#include "tandrel/payments/Deposits.h"
#include "tandrel/purchasing/AssemblyBuilds.h"
#include "tandrel/purchasing/InventoryAdjustments.h"
#include "tandrel/purchasing/PurchaseKinds.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {
namespace {

using F = TxnField;
using testing::Form;
using testing::Read;
using testing::Reply;
using testing::Rs;
constexpr auto ErrorOf = testing::RaisedNumber;

com::Currency Money(double amount) { return com::Currency{std::llround(amount * 10000)}; }
com::Date Day(int year, int month, int day) {
  com::DateParts p;
  p.year = year;
  p.month = month;
  p.day = day;
  double days = 0;
  com::DateFromParts(p, days);
  return com::Date{days};
}
std::string NoMatch(const std::string& rs) {
  return Reply("<" + rs + " requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"No match\"/>");
}
std::string Sent(const std::string& message, const std::string& rq) {
  const auto open = message.find("<" + rq + ">"), close = message.find("</" + rq + ">");
  if (open == std::string::npos || close == std::string::npos) return "(no " + rq + ")";
  return message.substr(open + rq.size() + 2, close - open - rq.size() - 2);
}
void SetVersion(std::int64_t number) {
  State().session.versionNumber = number;
  State().session.qbxmlVersion = std::to_string(number / 10000) + "." + std::to_string(number / 1000 % 10);
}

class PurchasingTest : public testing::CannedCompanyTest {
 protected:
  void SetUp() override {
    CannedCompanyTest::SetUp();
    processor->replies = {
        Rs("AccountQueryRs",
           "<AccountRet><ListID>A1</ListID><Name>AP</Name><FullName>AP</FullName><AccountType>AccountsPayable"
           "</AccountType></AccountRet><AccountRet><ListID>A2</ListID><Name>Rent</Name><FullName>Rent</FullName>"
           "<AccountType>Expense</AccountType></AccountRet>"),
        Rs("ItemQueryRs",
           "<ItemServiceRet><ListID>I1</ListID><Name>Hours</Name><FullName>Hours</FullName><SalesOrPurchase><Price>25"
           "</Price><AccountRef><FullName>Rent</FullName></AccountRef></SalesOrPurchase></ItemServiceRet>"),
        Rs("TermsQueryRs",
           "<StandardTermsRet><ListID>N1</ListID><Name>Net 30</Name><StdDueDays>30</StdDueDays><StdDiscountDays>10"
           "</StdDiscountDays><DiscountPct>2</DiscountPct></StandardTermsRet>"
           "<DateDrivenTermsRet><ListID>N2</ListID><Name>15th</Name><DayOfMonthDue>15</DayOfMonthDue>"
           "<DueNextMonthDays>5</DueNextMonthDays></DateDrivenTermsRet>"),
        Rs("VendorQueryRs",
           "<VendorRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Acme</Name><VendorAddress><Addr1>"
           "9 Mill Rd</Addr1><City>Leeds</City></VendorAddress><TermsRef><FullName>Net 30</FullName></TermsRef>"
           "</VendorRet>")};
    ASSERT_EQ(Master<Accounts>("Accounts")->GetAll(), 2);
    ASSERT_EQ(Master<Items>("Items")->GetAll(), 1);
    ASSERT_EQ(Master<Terms>("Terms")->GetAllOf(qbTerms), 2);
    ASSERT_EQ(Master<Vendors>("Vendors")->GetAll(), 1);
    bills = Master<Bills>("Bills");
    ASSERT_TRUE(bills);
    processor->sent.clear();
  }
  template <class T>
  static com::ComPtr<T> Saved(const std::string& kind, const std::string& extra = {}) {
    return Read<T>("<" + kind + "Ret><TxnID>X1</TxnID><EditSequence>7</EditSequence><TxnDate>2006-03-01</TxnDate>"
                   "<RefNumber>1001</RefNumber><VendorRef><ListID>V1</ListID><FullName>Acme</FullName></VendorRef>" +
                   extra + "</" + kind + "Ret>");
  }

  Bills* bills = nullptr;
};


// Late binders that cache member numbers rely on each interface's order.
TEST(PurchaseInterfaces, ListTheirMembersInSlotOrder) {
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<Bill>(),
       "AmountIncludesVAT ExchangeRate Tax1TotalTotal Tax2TotalTotal ApplicationFields SaveDataExtensions "
       "CollectionKey ObjectState ObjectType Errors UserData TxnId TimeCreated TimeModified EditSequence TxnDate "
       "ItemLines ExpenseLines APAccount IsPaid Vendor VendorObject DueDate AmountDue RefNumber Terms Memo "
       "OpenAmount DiscountDate DiscountAmount LinkedTxns Validate"},
      {com::MakeObject<Bills>(),
       "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete Void IncludeLinkedTxns "
       "GetByDateMacro GetByDateSpan GetByEntity GetByAccount GetByRefNumber GetByRefNumberMatch GetAll GetByTxnID "
       "GetMultiple GetBySingleEntity GetBySingleAccount Commit2 Commit Validate"},
      {com::MakeObject<PurchaseOrder>(),
       "IsToBeEmailed Other1 Other2 AmountIncludesVAT ExchangeRate Tax1TotalTotal Tax2TotalTotal Template "
       "LinkedTxns CustomFields ApplicationFields SaveDataExtensions CollectionKey ObjectState ObjectType Errors "
       "UserData TxnId TimeCreated TimeModified EditSequence TxnDate ItemLines RefNumber DueDate ExpectedDate FOB "
       "TotalAmount VendorMessage IsToBePrinted Memo VendorAddress ShipTo Vendor Class Terms ShipToEntity "
       "ShipMethod IsManuallyClosed IsFullyReceived Validate CommitCustomFields"},
      {com::MakeObject<PurchaseOrders>(),
       "AutoGeneratePONumbers IncludeDataExtensions IncludeLinkedTxns Errors ItemExists Item Count NewEnum Remove "
       "Clear Add Delete GetByDateMacro GetByDateSpan GetByEntity GetByAccount GetByRefNumber GetByRefNumberMatch "
       "GetAll GetMultiple GetByTxnID GetBySingleEntity GetBySingleAccount Commit2 Commit Validate"},
      {com::MakeObject<VendorCredit>(),
       "AmountIncludesVAT ExchangeRate Tax1TotalTotal Tax2TotalTotal ApplicationFields SaveDataExtensions "
       "CollectionKey ObjectState ObjectType Errors UserData TxnId TimeCreated TimeModified EditSequence TxnDate "
       "ItemLines ExpenseLines APAccount Vendor Amount RefNumber Memo OpenAmount LinkedTxns Validate"},
      {com::MakeObject<VendorCredits>(),
       "IncludeDataExtensions IncludeLinkedTxns Errors ItemExists Item Count NewEnum Remove Clear Add Delete Void "
       "GetByDateMacro GetByDateSpan GetByEntity GetByAccount GetByRefNumber GetByRefNumberMatch GetAll GetByTxnID "
       "GetBySingleEntity GetBySingleAccount Commit2 Commit Validate"},
      {com::MakeObject<ItemReceipt>(),
       "ApplicationFields SaveDataExtensions CollectionKey ObjectState ObjectType UserData Errors TxnId "
       "TimeCreated TimeModified EditSequence TxnDate ItemLines ExpenseLines APAccount Vendor VendorObject "
       "RefNumber Memo LinkedTxns Validate"},
      {com::MakeObject<ItemReceipts>(),
       "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete Void IncludeLinkedTxns "
       "GetByDateMacro GetByDateSpan GetByEntity GetByAccount GetByRefNumber GetByRefNumberMatch GetAll GetByTxnID "
       "GetBySingleEntity GetBySingleAccount Commit Validate"},
      {com::MakeObject<InventoryAdjustment>(),
       "ApplicationFields SaveDataExtensions CollectionKey ObjectState ObjectType Errors UserData TxnId "
       "TimeCreated TimeModified EditSequence TxnDate TxnNumber Customer RefNumber Account Class Memo Lines "
       "Validate"},
      {com::MakeObject<invAdjLine>(), "UserData Errors TxnLineId Item QuantityDifference ValueDifference FromDom"},
      {com::MakeObject<invAdjLines>(), "ObjectState Errors Add ItemExists Item Count NewEnum Clear Remove"},
      {com::MakeObject<InventoryAdjustments>(),
       "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete GetByDateMacro "
       "GetByDateSpan GetByEntity GetByAccount GetAll GetMultiple GetByTxnID GetBySingleEntity GetBySingleAccount "
       "Commit2 Commit Validate"},
      {com::MakeObject<AssemblyBuild>(),
       "CollectionKey ObjectState ObjectType Errors UserData TxnId EditSequence TimeCreated TimeModified TxnDate "
       "Item RefNumber Memo IsPending QuantityToBuild QuantityCanBuild QuantityOnHand QuantityOnSalesOrder "
       "Validate"},
      {com::MakeObject<AssemblyBuilds>(),
       "Errors ItemExists Item Count NewEnum Remove Clear Add Delete GetByDateMacro GetByDateSpan GetAll "
       "GetByTxnID Commit2 Commit Validate"},
  };
  for (const auto& [object, order] : cases) testing::ExpectOnlySlotOrder(object->Table(), order);
}

TEST_F(PurchasingTest, EachKindGuardsASavedTransactionByItsOwnRule) {
  using Change = std::function<void(PurchaseTxn&)>;
  const Change memo = [](PurchaseTxn& t) { t.SetText<F::Memo, Guard::Restricted>("Changed"); };
  const Change plainMemo = [](PurchaseTxn& t) { t.SetText<F::Memo, Guard::Plain>("Changed"); };
  const Change vat = [](PurchaseTxn& t) { t.SetFlag<F::AmountIncludesVAT, Guard::Plain>(true); };
  const Change date = [](PurchaseTxn& t) { t.SetTxnDateGuarded(Day(2006, 3, 9)); };
  struct Case {
    const char* what;
    std::function<com::ComPtr<PurchaseTxn>()> saved;
    std::int64_t version;
    Change change;
    bool taken;
  };
  const auto bill = [] { return com::ComPtr<PurchaseTxn>(Saved<Bill>("Bill")); };
  const auto order = [] { return com::ComPtr<PurchaseTxn>(Saved<PurchaseOrder>("PurchaseOrder")); };
  const auto credit = [] { return com::ComPtr<PurchaseTxn>(Saved<VendorCredit>("VendorCredit")); };
  const auto receipt = [] { return com::ComPtr<PurchaseTxn>(Saved<ItemReceipt>("ItemReceipt")); };
  const Case cases[] = {
      {"bill memo at 2.0", bill, 20000, memo, false},
      {"bill memo at 2.1", bill, 21000, memo, true},
      {"bill tax flag at 2.0", bill, 20000, vat, true},
      {"order memo at 2.0", order, 20000, memo, false},
      {"order memo at 2.1", order, 21000, memo, true},
      {"credit memo at 13.0", credit, 130000, memo, false},
      {"credit date at 13.0", credit, 130000, date, false},
      // Taken and marked Dirty; the commit then refuses the credit's modify.
      {"credit tax flag at 2.0", credit, 20000, vat, true},
      {"credit tax flag at 13.0", credit, 130000, vat, true},
      {"receipt memo at 2.0", receipt, 20000, plainMemo, true},
      {"receipt date at 13.0", receipt, 130000, date, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetVersion(c.version);
    auto txn = c.saved();
    ASSERT_EQ(txn->ObjectState(), qoObjectStateClean);
    EXPECT_EQ(ErrorOf([&] { c.change(*txn); }), c.taken ? 0u : 0x800403EAu);
    EXPECT_EQ(txn->ObjectState(), c.taken ? qoObjectStateDirty : qoObjectStateClean);
  }
  // A new element takes everything and stays New.
  SetVersion(20000);
  auto fresh = bills->Add();
  memo(*fresh);
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
}

// Asking for linked transactions: purchase orders need qbXML 3.0 to be told either way, vendor
// credits qbXML 2.0 (the flag keeps its value when refused), bills take it at any version.
TEST_F(PurchasingTest, TheLinkedTransactionsOptionTakesEachKindsVersion) {
  PurchaseOrders orders;
  VendorCredits credits;
  struct Case {
    std::int64_t version;
    bool value;
    std::uint32_t orderError, creditError;
  };
  for (const Case& c : {Case{11000, true, 0x800403EDu, 0x800403EDu}, Case{11000, false, 0x800403EDu, 0x800403EDu},
                        Case{20000, false, 0x800403EDu, 0u}, Case{21000, true, 0x800403EDu, 0u},
                        Case{30000, true, 0u, 0u}}) {
    SetVersion(c.version);
    EXPECT_EQ(ErrorOf([&] { orders.SetIncludeLinkedTxns(c.value); }), c.orderError) << c.version;
    EXPECT_EQ(orders.IncludeLinkedTxns(), c.orderError == 0 && c.value) << c.version;
    EXPECT_EQ(ErrorOf([&] { credits.SetIncludeLinkedTxns(c.value); }), c.creditError) << c.version;
    EXPECT_EQ(credits.IncludeLinkedTxns(), c.creditError == 0 && c.value) << c.version;
    EXPECT_EQ(ErrorOf([&] { bills->SetIncludeLinkedTxns(c.value); }), 0u) << c.version;
    bills->SetIncludeLinkedTxns(false);
    if (c.creditError == 0) credits.SetIncludeLinkedTxns(false);
  }
  SetVersion(60000);
}

TEST_F(PurchasingTest, AReceiptsAddChecksTheVersionBeforeTheMaster) {
  ItemReceipts own;
  struct Case {
    std::int64_t version;
    std::uint32_t error;
  };
  for (const Case& c : {Case{30000, 0x800403EDu}, Case{40000, 0x800403FDu}}) {
    SetVersion(c.version);
    EXPECT_EQ(ErrorOf([&] { own.Add(); }), c.error) << c.version;
  }
  SetVersion(30000);
  EXPECT_EQ(ErrorOf([&] { Master<ItemReceipts>("ItemReceipts")->Add(); }), 0x800403EDu);
  EXPECT_EQ(Master<ItemReceipts>("ItemReceipts")->Count(), 0);
  SetVersion(60000);
}

TEST_F(PurchasingTest, EveryQueryWritesItsElementsInTheFramesOrder) {
  PurchaseOrders orders;
  ItemReceipts receipts;
  com::ComPtr<com::IDispatch> lateCredits(com::MakeObject<VendorCredits>());
  struct Case {
    const char* what;
    const char* rq;
    std::function<void()> query;
    const char* children;
  };
  const Case cases[] = {
      {"all with the defaults", "BillQueryRq", [&] { bills->GetAll(); }, "<IncludeLineItems>true</IncludeLineItems>"},
      {"macro, at most 5, not paid", "BillQueryRq", [&] { bills->GetByDateMacro(2, true, 5, 3); },
       "<MaxReturned>5</MaxReturned><TxnDateRangeFilter><DateMacro>ThisMonthToDate</DateMacro></TxnDateRangeFilter>"
       "<PaidStatus>NotPaidOnly</PaidStatus><IncludeLineItems>true</IncludeLineItems>"},
      {"no macro", "BillQueryRq", [&] { bills->GetByDateMacro(0, false); }, "<TxnDateRangeFilter></TxnDateRangeFilter>"},
      {"up to a date", "BillQueryRq", [&] { bills->GetByDateSpan({}, Day(2006, 3, 2), false, false); },
       "<TxnDateRangeFilter><ToTxnDate>2006-03-02</ToTxnDate></TxnDateRangeFilter>"},
      {"modified dates, paid", "BillQueryRq",
       [&] { bills->GetByDateSpan(com::Date{38777.5}, com::Date{38778.5}, true, false, 0, 2); },
       "<ModifiedDateRangeFilter><FromModifiedDate>2006-03-01T12:00:00</FromModifiedDate><ToModifiedDate>"
       "2006-03-02T12:00:00</ToModifiedDate></ModifiedDateRangeFilter><PaidStatus>PaidOnly</PaidStatus>"},
      {"vendors with children", "BillQueryRq", [&] { bills->GetByEntity({"Acme"}, true, false); },
       "<EntityFilter><FullNameWithChildren>Acme</FullNameWithChildren></EntityFilter>"},
      {"two vendors", "BillQueryRq", [&] { bills->GetByEntity({"Acme", "Bolt"}, false, false); },
       "<EntityFilter><FullName>Acme</FullName><FullName>Bolt</FullName></EntityFilter>"},
      {"one account, not paid", "BillQueryRq", [&] { bills->GetBySingleAccount("AP", false, true, "", 3); },
       "<AccountFilter><FullName>AP</FullName></AccountFilter><PaidStatus>NotPaidOnly</PaidStatus>"
       "<IncludeLineItems>true</IncludeLineItems>"},
      {"number range", "BillQueryRq", [&] { bills->GetByRefNumber("", "", false); },
       "<RefNumberRangeFilter><FromRefNumber></FromRefNumber><ToRefNumber></ToRefNumber></RefNumberRangeFilter>"},
      {"number match", "BillQueryRq", [&] { bills->GetByRefNumberMatch("10", 3, false); },
       "<RefNumberFilter><MatchCriterion>EndsWith</MatchCriterion><RefNumber>10</RefNumber></RefNumberFilter>"},
      {"ids with links and data extensions", "BillQueryRq",
       [&] {
         bills->SetIncludeLinkedTxns(true);
         bills->SetIncludeDataExtensions(true);
         bills->GetMultiple({"T1", "T2"});
         bills->SetIncludeLinkedTxns(false);
         bills->SetIncludeDataExtensions(false);
       },
       "<TxnID>T1</TxnID><TxnID>T2</TxnID><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true"
       "</IncludeLinkedTxns><OwnerID>0</OwnerID>"},
      // The package's order query has no paid status: the value is checked and not sent.
      {"orders take no paid status", "PurchaseOrderQueryRq", [&] { orders.GetAll(false, 0, 2); }, ""},
      {"orders of one vendor and its children by date", "PurchaseOrderQueryRq",
       [&] { orders.GetByDateSpan({}, Day(2006, 3, 2), false, false, 0, 1, "", "Acme", true); },
       "<TxnDateRangeFilter><ToTxnDate>2006-03-02</ToTxnDate></TxnDateRangeFilter><EntityFilter><FullNameWithChildren>"
       "Acme</FullNameWithChildren></EntityFilter>"},
      {"orders of no vendor by date", "PurchaseOrderQueryRq", [&] { orders.GetByDateMacro(2, false, 0, 1, "", ""); },
       "<TxnDateRangeFilter><DateMacro>ThisMonthToDate</DateMacro></TxnDateRangeFilter>"},
      {"orders by ids ask for nothing more than their lines", "PurchaseOrderQueryRq",
       [&] {
         orders.SetIncludeLinkedTxns(true);
         orders.SetIncludeDataExtensions(true);
         orders.GetMultiple({"T1", "T2"});
       },
       "<TxnID>T1</TxnID><TxnID>T2</TxnID><IncludeLineItems>true</IncludeLineItems>"},
      {"receipts by one vendor", "ItemReceiptQueryRq", [&] { receipts.GetBySingleEntity("Acme", false, false); },
       "<EntityFilter><FullName>Acme</FullName></EntityFilter>"},
      {"receipts by date ask for no links", "ItemReceiptQueryRq",
       [&] {
         receipts.SetIncludeLinkedTxns(true);
         receipts.GetByDateMacro(2, true);
       },
       "<TxnDateRangeFilter><DateMacro>ThisMonthToDate</DateMacro></TxnDateRangeFilter>"
       "<IncludeLineItems>true</IncludeLineItems>"},
      {"receipts by number ask for no links", "ItemReceiptQueryRq", [&] { receipts.GetByRefNumberMatch("1", 1, false); },
       "<RefNumberFilter><MatchCriterion>StartsWith</MatchCriterion><RefNumber>1</RefNumber></RefNumberFilter>"},
      // The package's receipt query has no paid status either: the value is checked and not sent.
      {"receipts not yet paid", "ItemReceiptQueryRq", [&] { receipts.GetByRefNumberMatch("1", 1, false, 0, 3); },
       "<RefNumberFilter><MatchCriterion>StartsWith</MatchCriterion><RefNumber>1</RefNumber></RefNumberFilter>"},
      {"all receipts ask for links", "ItemReceiptQueryRq", [&] { receipts.GetAll(); },
       "<IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>"},
      {"receipts of one vendor ask for links", "ItemReceiptQueryRq",
       [&] { receipts.GetBySingleEntity("Acme", false, false); },
       "<EntityFilter><FullName>Acme</FullName></EntityFilter><IncludeLinkedTxns>true</IncludeLinkedTxns>"},
      {"bills by date ask for links", "BillQueryRq",
       [&] {
         bills->SetIncludeLinkedTxns(true);
         bills->GetByDateMacro(2, false);
         bills->SetIncludeLinkedTxns(false);
       },
       "<TxnDateRangeFilter><DateMacro>ThisMonthToDate</DateMacro></TxnDateRangeFilter>"
       "<IncludeLinkedTxns>true</IncludeLinkedTxns>"},
      // By name a credit query of one account takes the account, its children, the lines and the
      // database path, and no paid status.
      {"credits of one account", "VendorCreditQueryRq",
       [&] { com::Call(lateCredits, "GetBySingleAccount", "AP", true, false, ""); },
       "<AccountFilter><FullNameWithChildren>AP</FullNameWithChildren></AccountFilter>"},
      {"credits not yet paid", "VendorCreditQueryRq", [&] { com::Call(lateCredits, "GetAll", true, 0, 3); },
       "<IncludeLineItems>true</IncludeLineItems>"},
  };
  for (const auto& c : cases) {
    processor->replies = {NoMatch("AnyQueryRs")};
    processor->sent.clear();
    c.query();
    ASSERT_EQ(processor->sent.size(), 1u) << c.what;
    EXPECT_EQ(Sent(processor->sent.back(), c.rq), c.children) << c.what;
  }
  // A paid status after the path is one argument too many.
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { com::Call(lateCredits, "GetBySingleAccount", "AP", true, false, "", 2); }), 450u);  // wrong number of arguments
  EXPECT_TRUE(processor->sent.empty());
  // A paid status outside its set stops an order query before anything is sent.
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { orders.GetAll(true, 0, 7); }), 0x800403EFu);
  EXPECT_EQ(ErrorOf([&] { orders.GetByDateMacro(2, true, 0, 9); }), 0x800403EFu);
  // A credit query checks its paid status the same way and, like the orders', sends none.
  EXPECT_EQ(ErrorOf([&] { com::Call(lateCredits, "GetAll", true, 0, 4); }), 0x800403EFu);
  EXPECT_EQ(ErrorOf([&] { com::Call(lateCredits, "GetByRefNumber", "1", "9", true, 0, 0); }), 0x800403EFu);
  // So does a receipt query, of one account too.
  EXPECT_EQ(ErrorOf([&] { receipts.GetAll(true, 0, 4); }), 0x800403EFu);
  EXPECT_EQ(ErrorOf([&] { receipts.GetBySingleAccount("AP", false, true, "", 0); }), 0x800403EFu);
  EXPECT_TRUE(processor->sent.empty());
  // Bad lists send nothing and say why.
  processor->sent.clear();
  EXPECT_EQ(static_cast<std::uint32_t>(bills->GetByEntity({"Acme", "Bolt"}, true)), 0x80040640u);
  EXPECT_EQ(static_cast<std::uint32_t>(bills->GetByEntity({})), 0x800403FBu);
  EXPECT_TRUE(processor->sent.empty());
}

TEST_F(PurchasingTest, BodiesAndAnswerFormsFollowTheKindTheEditionAndTheVersion) {
  auto bill = bills->Add();
  bill->SetVendor("Acme");
  bill->SetTxnDateGuarded(Day(2006, 3, 1));
  bill->ExpenseLines()->Add("Rent", Money(40));
  bill->ItemLines()->Add("Hours", 2);
  const std::string add = Form(*bill, 0);
  EXPECT_EQ(add.substr(0, add.find("<ExpenseLineAdd>")),
            "<VendorRef><FullName>Acme</FullName></VendorRef><TxnDate>2006-03-01</TxnDate><DueDate>2006-03-31</DueDate>"
            "<TermsRef><FullName>Net 30</FullName></TermsRef><Memo></Memo>");
  EXPECT_LT(add.find("<ExpenseLineAdd>"), add.find("<ItemLineAdd>"));
  // Given once, the number goes into every later request; the payables account from 2.0.
  bill->SetText<F::RefNumber, Guard::Restricted>("B-1");
  bill->SetAPAccount("AP");
  EXPECT_NE(Form(*bill, 0).find("<APAccountRef><FullName>AP</FullName></APAccountRef><TxnDate>"), std::string::npos);
  EXPECT_NE(Form(*bill, 0).find("<RefNumber>B-1</RefNumber><TermsRef>"), std::string::npos);
  SetVersion(10000);
  EXPECT_EQ(Form(*bill, 0).find("APAccountRef"), std::string::npos);
  SetVersion(60000);
  // A UK edition writes its tax-included flag after the lines.
  State().session.isUSProduct = false;
  State().session.isUK = true;
  EXPECT_NE(Form(*bill, 0).find("</ItemLineAdd><IsTaxIncluded>0</IsTaxIncluded>"), std::string::npos);
  State().session.isUSProduct = true;
  State().session.isUK = false;

  const std::string answer = Form(*bill, 2);
  EXPECT_EQ(answer.substr(0, answer.find("<TxnDate>")),
            "<TxnID></TxnID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified><EditSequence>"
            "</EditSequence><TxnNumber>0</TxnNumber><VendorRef><FullName>Acme</FullName></VendorRef>");
  EXPECT_NE(answer.find("<AmountDue>90.00</AmountDue><RefNumber>B-1</RefNumber>"), std::string::npos);
  EXPECT_NE(answer.find("</ItemLineRet><OpenAmount>0.00</OpenAmount>"), std::string::npos);

  // A number read from a reply and never set is not sent back.
  SetVersion(130000);
  auto saved = Saved<Bill>("Bill");
  saved->SetText<F::Memo, Guard::Restricted>("x");
  EXPECT_EQ(Form(*saved, 1).find("RefNumber"), std::string::npos);

  // A vendor credit has no due date, terms or links; an order's modify closes and has no Addr5.
  VendorCredits credits;
  auto credit = com::MakeObject<VendorCredit>();
  credit->SetVendor("Acme");
  EXPECT_EQ(Form(*credit, 0).find("DueDate"), std::string::npos);
  EXPECT_EQ(Form(*credit, 0).find("TermsRef"), std::string::npos);
  // Its open amount and exchange rate are never read: they stay 0, and the answer form says so.
  auto answeredCredit = Saved<VendorCredit>("VendorCredit", "<OpenAmount>7.00</OpenAmount><ExchangeRate>1.5</ExchangeRate>");
  EXPECT_EQ(answeredCredit->AmountOf<F::OpenAmount>(), Money(0));
  EXPECT_EQ(answeredCredit->ExchangeRate(), 0.0f);
  EXPECT_NE(Form(*answeredCredit, 2).find("<OpenAmount>0.00</OpenAmount>"), std::string::npos);
  auto order = Saved<PurchaseOrder>("PurchaseOrder", "<VendorAddress><Addr5>x</Addr5></VendorAddress>");
  EXPECT_NE(Form(*order, 1).find("<IsManuallyClosed>0</IsManuallyClosed><Memo>"), std::string::npos);
  EXPECT_EQ(Form(*order, 1).find("Addr5"), std::string::npos);
  EXPECT_EQ(Form(*order, 0).find("IsManuallyClosed"), std::string::npos);

  // An item receipt has no answer form: it writes nothing there, as read or new.
  auto receipt = Saved<ItemReceipt>("ItemReceipt", "<Memo>in</Memo>");
  EXPECT_EQ(Form(*receipt, 2), "");
  xmlBldr b;
  EXPECT_EQ(receipt->XMLQueryRs(b), 0);
  // Its vendor as the list's object, by member name; none without a vendor.
  const com::Variant vendor = com::Get(com::ComPtr<com::IDispatch>(receipt.get()), "VendorObject");
  EXPECT_EQ(com::Get(vendor, "ListID").ToString(), "V1");
  auto unnamed = com::MakeObject<ItemReceipt>();
  EXPECT_FALSE(com::Get(com::ComPtr<com::IDispatch>(unnamed.get()), "VendorObject").ToDispatch());
  // The number is the default member of a bill, not of an item receipt; the builds' list has no
  // default member and hands its enumerator out by name.
  EXPECT_EQ(com::DispIdOf(com::MakeObject<Bill>().get(), "RefNumber"), com::DISPID_VALUE);
  EXPECT_NE(com::DispIdOf(unnamed.get(), "RefNumber"), com::DISPID_VALUE);
  auto builds = com::MakeObject<AssemblyBuilds>();
  EXPECT_NE(com::DispIdOf(builds.get(), "Item"), com::DISPID_VALUE);
  EXPECT_TRUE(com::Get(com::ComPtr<com::IDispatch>(builds.get()), "NewEnum").IsObject());
}

// A new order ships to the company; the e-mail flag and the free fields need qbXML 6.0 even on a
// new order; closing goes in a modify only and receiving is never written.
TEST_F(PurchasingTest, AnOrdersShipToVersionSixFieldsAndClosingFollowTheirRules) {
  company->GetAddress()->SetLine1("1 Main St");
  company->GetAddress()->SetCity("York");
  PurchaseOrders& orders = *Master<PurchaseOrders>("PurchaseOrders");
  auto order = orders.Add();
  EXPECT_EQ(order->ShipTo()->City(), "York");
  EXPECT_EQ(order->ObjectState(), qoObjectStateNew);
  EXPECT_NE(Form(*order, 0).find("<ShipAddress><Addr1>1 Main St</Addr1>"), std::string::npos);

  using Change = std::function<void(PurchaseOrder&)>;
  const std::pair<const char*, Change> sixOnly[] = {
      {"IsToBeEmailed", [](PurchaseOrder& o) { o.SetIsToBeEmailed(true); }},
      {"Other1", [](PurchaseOrder& o) { o.SetOther1("one"); }},
      {"Other2", [](PurchaseOrder& o) { o.SetOther2("two"); }},
  };
  for (const auto& [element, change] : sixOnly) {
    SCOPED_TRACE(element);
    SetVersion(50000);
    auto fresh = orders.Add();
    EXPECT_EQ(ErrorOf([&] { change(*fresh); }), 0x800403EDu);
    EXPECT_EQ(Form(*fresh, 0).find(element), std::string::npos);
    SetVersion(60000);
    change(*fresh);
    EXPECT_NE(Form(*fresh, 0).find(std::string("<") + element + ">"), std::string::npos);
  }

  struct Case {
    std::int64_t version;
    bool closing;
    std::uint32_t error;
  };
  for (const Case& c : {Case{20000, true, 0u}, Case{20000, false, 0x800403EAu}, Case{21000, false, 0u}}) {
    SCOPED_TRACE(std::to_string(c.version) + (c.closing ? " closing" : " receiving"));
    SetVersion(c.version);
    auto saved = Saved<PurchaseOrder>("PurchaseOrder");
    EXPECT_EQ(ErrorOf([&] {
                if (c.closing) saved->SetFlag<F::IsManuallyClosed, Guard::Plain>(true);
                else com::Put(com::ComPtr<com::IDispatch>(saved.get()), "IsFullyReceived", com::Variant(true));
              }),
              c.error);
    EXPECT_EQ(saved->ObjectState(), c.error ? qoObjectStateClean : qoObjectStateDirty);
    SetVersion(60000);
    EXPECT_EQ(Form(*saved, 1).find("IsFullyReceived"), std::string::npos);
    EXPECT_EQ(Form(*saved, 0).find("IsManuallyClosed"), std::string::npos);
  }
}

// An order's terms give its due date once, when they are set; its bodies write every element in
// their order, the number only once given, the free fields from 6.0 and a tax total only abroad.
TEST_F(PurchasingTest, AnOrdersDueDateComesFromItsTermsOnceAndItsFormsKeepTheirOrder) {
  const std::string kEmptyLines = "<Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><Addr5></Addr5>";
  const std::string kNoFifthLine = "<Addr2></Addr2><Addr3></Addr3><Addr4></Addr4>";
  const std::string kEmptyPlace = "<State></State><PostalCode></PostalCode><Country></Country>";
  SetVersion(60000);
  PurchaseOrders& orders = *Master<PurchaseOrders>("PurchaseOrders");
  auto order = orders.Add();
  order->SetTxnDateGuarded(Day(2024, 1, 15));
  order->SetVendor("Acme");  // its terms, Net 30
  order->SetTxnDateGuarded(Day(2024, 1, 20));
  EXPECT_EQ(order->DateOf<F::DueDate>().days, Day(2024, 2, 14).days);
  order->ItemLines()->Add("Hours", 2);
  EXPECT_EQ(order->AmountOf<F::Total>(), Money(50));
  EXPECT_EQ(Form(*order, 0),
            "<VendorRef><FullName>Acme</FullName></VendorRef><TxnDate>2024-01-20</TxnDate><VendorAddress><Addr1>9 Mill "
            "Rd</Addr1>" + kEmptyLines + "<City>Leeds</City>" + kEmptyPlace + "</VendorAddress><ShipAddress><Addr1>"
            "</Addr1>" + kEmptyLines + "<City></City>" + kEmptyPlace + "</ShipAddress><TermsRef><FullName>Net 30"
            "</FullName></TermsRef><DueDate>2024-02-14</DueDate><FOB></FOB><Memo></Memo><VendorMsg></VendorMsg>"
            "<IsToBePrinted>0</IsToBePrinted><IsToBeEmailed>0</IsToBeEmailed><Other1></Other1><Other2></Other2>"
            "<PurchaseOrderLineAdd><ItemRef><FullName>Hours</FullName></ItemRef><Desc></Desc><Quantity>0000002.00000"
            "</Quantity><Rate>0000025.00000</Rate><Amount>50.00</Amount><Other1></Other1><Other2></Other2>"
            "</PurchaseOrderLineAdd>");
  // An empty number once given is sent empty; a tax total of 0 once given goes abroad only.
  order->SetText<F::RefNumber, Guard::Restricted>("");
  EXPECT_NE(Form(*order, 0).find("</TxnDate><RefNumber></RefNumber><VendorAddress>"), std::string::npos);
  State().session.isUSProduct = false;
  EXPECT_EQ(Form(*order, 0).find("Tax1Total"), std::string::npos);
  order->SetTax1TotalTotal(Money(0));
  EXPECT_NE(Form(*order, 0).find("</PurchaseOrderLineAdd><Tax1Total>0.00</Tax1Total>"), std::string::npos);
  State().session.isUSProduct = true;
  EXPECT_EQ(Form(*order, 0).find("Tax1Total"), std::string::npos);

  // The answer form: dates only, the due and expected dates even when none, both addresses
  // without their fifth line, the ship-to address closed by its own name, nothing of the
  // template, closing, e-mail, free fields or taxes.
  auto saved = Saved<PurchaseOrder>("PurchaseOrder", "<TimeCreated>2006-03-01T10:11:12</TimeCreated><ExchangeRate>1.5"
                                                     "</ExchangeRate><Other1>x</Other1>");
  EXPECT_EQ(saved->ExchangeRate(), 0.0f);
  EXPECT_EQ(Form(*saved, 2),
            "<TxnID>X1</TxnID><TimeCreated>2006-03-01</TimeCreated><TimeModified>None</TimeModified><EditSequence>7"
            "</EditSequence><TxnNumber>0</TxnNumber><VendorRef><FullName>Acme</FullName></VendorRef><TxnDate>2006-03-01"
            "</TxnDate><RefNumber>1001</RefNumber><VendorAddress><Addr1></Addr1>" + kNoFifthLine + "<City></City>" +
                kEmptyPlace + "</VendorAddress><ShipAddress><Addr1></Addr1>" + kNoFifthLine + "<City></City>" +
                kEmptyPlace + "</ShipAddress><DueDate>None</DueDate><ExpectedDate>None</ExpectedDate><FOB></FOB><TotalAmount>0.00</TotalAmount><Memo></Memo>"
            "<VendorMsg></VendorMsg><IsToBePrinted>0</IsToBePrinted>");
}

TEST_F(PurchasingTest, AnOrdersDateDrivenTermsGiveTheDueDayOfTheMonthItsNextMonthDaysAllow) {
  processor->replies = {Rs("TermsQueryRs", "<DateDrivenTermsRet><ListID>N4</ListID><Name>10th</Name><DayOfMonthDue>10"
                                           "</DayOfMonthDue><DueNextMonthDays>5</DueNextMonthDays></DateDrivenTermsRet>")};
  PurchaseOrders& orders = *Master<PurchaseOrders>("PurchaseOrders");
  const std::pair<com::Date, com::Date> cases[] = {
      // Two days past the due day is within the five, but that day has passed: next month's.
      {Day(2024, 3, 12), Day(2024, 4, 10)},
      {Day(2024, 3, 25), Day(2024, 4, 10)},
      {Day(2024, 12, 20), Day(2025, 1, 10)},
      {Day(2024, 3, 8), Day(2024, 3, 10)},
  };
  for (const auto& [txnDate, due] : cases) {
    SCOPED_TRACE(txnDate.days);
    auto order = orders.Add();
    order->SetTxnDateGuarded(txnDate);
    order->SetTerms("10th");
    EXPECT_EQ(order->DateOf<F::DueDate>().days, due.days);
  }
}

TEST_F(PurchasingTest, AnOrdersShipToEntityCopiesTheAddressOfTheKindsThatHaveOne) {
  SetVersion(60000);
  processor->replies = {Rs("EntityQueryRs", "<CustomerRet><ListID>C1</ListID><Name>Ada</Name><FullName>Ada</FullName>"
                                            "<ShipAddress><City>Bath</City></ShipAddress></CustomerRet>"),
                        Rs("EntityQueryRs", "<EmployeeRet><ListID>E1</ListID><Name>Eve</Name></EmployeeRet>")};
  auto order = Master<PurchaseOrders>("PurchaseOrders")->Add();
  order->SetShipToEntity("Ada");
  EXPECT_EQ(order->RefName<F::ShipToEntity>(), "Ada");
  EXPECT_EQ(order->ShipTo()->City(), "Bath");
  EXPECT_EQ(testing::RaisedText([&] { order->SetShipToEntity("Eve"); }),
            "800403EB Tandrel: PurchaseOrder: Unknown entity type");
  EXPECT_EQ(order->RefName<F::ShipToEntity>(), "Ada");
  EXPECT_EQ(order->ShipTo()->City(), "Bath");
  order->SetShipToEntity("");
  EXPECT_EQ(order->RefName<F::ShipToEntity>(), "");
  EXPECT_EQ(order->ShipTo()->City(), "Bath");

  // The guard comes before the look-up: a saved order is Dirty even when the name is refused.
  auto saved = Saved<PurchaseOrder>("PurchaseOrder");
  processor->replies = {Rs("EntityQueryRs", "")};
  EXPECT_EQ(ErrorOf([&] { saved->SetShipToEntity("Nobody"); }), 0x800407DAu);
  EXPECT_EQ(saved->ObjectState(), qoObjectStateDirty);
}

// A client's handler of an order's warnings: how many reached it.
class Warnings : public com::Object {
 public:
  int heard = 0;
  void Warning(com::Variant&, com::Variant&) { ++heard; }
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<Warnings>("Warnings").Method("Warning", &Warnings::Warning).Done();
    return table;
  }
};

// Bills and orders take handlers of their `Warning` event; changing their lines calls none.
TEST_F(PurchasingTest, BillsAndOrdersTakeWarningHandlersAndNeverCallThem) {
  const auto check = [](auto element, TxnField amount) {
    auto handler = com::MakeObject<Warnings>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(element->Events().Advise(handler.get(), cookie), com::S_OK);
    element->SetVendor("Acme");
    element->ItemLines()->Add("Hours", 1);
    element->ItemLines()->Item(com::Variant(1))->SetQuantity(2);
    EXPECT_EQ(element->AmountAt(amount), Money(50));
    EXPECT_EQ(handler->heard, 0);
    EXPECT_EQ(element->Events().Unadvise(cookie), com::S_OK);
  };
  check(bills->Add(), F::AmountDue);
  check(Master<PurchaseOrders>("PurchaseOrders")->Add(), F::Total);
}

TEST_F(PurchasingTest, AnOrdersCheckKeepsLinesUpToTheLastWithAnItem) {
  PurchaseOrders& orders = *Master<PurchaseOrders>("PurchaseOrders");
  auto order = orders.Add();
  order->SetVendor("Acme");
  for (const char* item : {"Hours", "", "Hours", "", ""}) order->ItemLines()->Add(item, 1);
  EXPECT_TRUE(order->Validate());
  EXPECT_EQ(order->HeldItemLines().Count(), 3);
  EXPECT_EQ(order->Errors()->Count(), 0);

  auto unused = orders.Add();
  unused->SetVendor("Acme");
  unused->ItemLines()->Add();
  unused->ItemLines()->Add({}, 0, "Only a description");
  EXPECT_FALSE(unused->Validate());
  EXPECT_EQ(unused->HeldItemLines().Count(), 0);
  ASSERT_EQ(unused->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(unused->Errors()->Item(com::Variant(1))->Number()), 0x800407E6u);
  EXPECT_EQ(unused->Errors()->Item(com::Variant(1))->Field(), "2");
}

// An order's line read from a reply names an item the lists do not hold: writing the order
// takes the line's item as read and asks the package nothing.
TEST_F(PurchasingTest, AnOrderReadFromAReplyWritesItsLinesWithoutLookingTheirItemsUp) {
  SetVersion(130000);
  auto order = Saved<PurchaseOrder>(
      "PurchaseOrder",
      "<PurchaseOrderLineRet><TxnLineID>L1</TxnLineID><ItemRef><ListID>I9</ListID><FullName>Paper</FullName>"
      "</ItemRef><Desc>Reams</Desc><Quantity>2</Quantity><Rate>3</Rate><Amount>6.00</Amount></PurchaseOrderLineRet>");
  processor->sent.clear();
  const std::string mod = Form(*order, 1);
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_NE(mod.find("<PurchaseOrderLineMod><TxnLineID>L1</TxnLineID><ItemRef><FullName>Paper</FullName></ItemRef>"
                     "<Desc>Reams</Desc><Rate>0000003.00000</Rate><Amount>6.00</Amount>"),
            std::string::npos)
      << mod;
  EXPECT_EQ(order->ItemLines()->Item(com::Variant(1))->Item(), "Paper");
}

TEST_F(PurchasingTest, TheTermsGiveADueDateNeverBeforeTheTransaction) {
  struct Case {
    const char* terms;
    com::Date txnDate;
    com::Date due;
  };
  const Case cases[] = {
      {"", Day(2006, 3, 10), Day(2006, 3, 20)},            // no terms: ten days
      {"Net 30", Day(2006, 3, 10), Day(2006, 4, 9)},       // standard: its days
      {"15th", Day(2006, 3, 1), Day(2006, 3, 15)},         // the due day more than 5 days ahead
      {"15th", Day(2006, 3, 10), Day(2006, 3, 15)},        // 5 days ahead: still this month
      {"15th", Day(2006, 3, 20), Day(2006, 4, 15)},        // past: next month, never before
      {"15th", Day(2006, 12, 21), Day(2007, 1, 15)},       // into the next year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.terms) + " " + std::to_string(c.txnDate.days));
    auto bill = bills->Add();
    if (*c.terms) bill->SetTerms(c.terms);
    bill->SetTxnDateGuarded(c.txnDate);
    EXPECT_EQ(bill->DateOf<F::DueDate>().days, c.due.days);
  }
  // The vendor brings its terms; an empty name for terms changes nothing, for a vendor it is refused.
  auto bill = bills->Add();
  bill->SetVendor("Acme");
  EXPECT_EQ(bill->RefName<F::Terms>(), "Net 30");
  bill->SetTerms("");
  EXPECT_EQ(bill->RefName<F::Terms>(), "Net 30");
  EXPECT_EQ(ErrorOf([&] { bill->SetVendor(""); }), 0x800407D3u);
  EXPECT_EQ(ErrorOf([&] { bill->SetTerms("Net 99"); }), 0x800407D4u);
  EXPECT_EQ(ErrorOf([&] { bill->SetAPAccount("Rent"); }), 0x800407F1u);
  EXPECT_EQ(ErrorOf([&] { bill->SetAPAccount("Nowhere"); }), 0x800403F6u);
  // The discount: two percent of the amount due.
  bill->ExpenseLines()->Add("Rent", Money(100));
  EXPECT_EQ(bill->AmountOf<F::AmountDue>(), Money(100));
  EXPECT_EQ(bill->DiscountAmount(), Money(2));
  EXPECT_EQ(bills->Add()->DiscountAmount(), Money(0));
  // The percentage times the amount is a Currency product first: 2.0002% of 0.20 is 0.0040 and
  // its cents go to the even digit; the exact 0.0040004 would give a cent.
  processor->replies = {Rs("TermsQueryRs", "<StandardTermsRet><ListID>N3</ListID><Name>Odd</Name><StdDueDays>30"
                                           "</StdDueDays><DiscountPct>2.0002</DiscountPct></StandardTermsRet>")};
  auto odd = bills->Add();
  odd->SetTerms("Odd");
  odd->ExpenseLines()->Add("Rent", Money(0.2));
  EXPECT_EQ(odd->DiscountAmount(), Money(0));
  odd->ExpenseLines()->Add("Rent", Money(9999.8));
  EXPECT_EQ(odd->DiscountAmount(), Money(200.02));
  EXPECT_EQ(bills->Add()->DiscountDate().days, 0);
}

// Each collection's dispatch forms take its kind's parameters and no more: `Add` the kind's own,
// the date queries an entity only where the kind filters by one, the one-account query a paid
// status only where the kind takes one.
TEST_F(PurchasingTest, EachCollectionsFormsTakeItsKindsParameters) {
  testing::ExpectParameterCounts({
      {"Bills", com::MakeObject<Bills>(), 6, 5, 7, 5},
      {"PurchaseOrders", com::MakeObject<PurchaseOrders>(), 27, 7, 9, 4},
      {"VendorCredits", com::MakeObject<VendorCredits>(), 4, 5, 7, 4},
      {"ItemReceipts", com::MakeObject<ItemReceipts>(), 4, 5, 7, 5},
      {"InventoryAdjustments", com::MakeObject<InventoryAdjustments>(), 7, 4, 6, 4},
  });
  // A bill's `Add` past its six parameters is refused and adds nothing.
  com::ComPtr<com::IDispatch> late(bills);
  EXPECT_NE(ErrorOf([&] {
              com::Call(late, "Add", std::string("Acme"), com::Variant::Missing(), com::Variant::Missing(),
                        std::string(""), std::string("R1"), std::string("Memo"), std::string("More"));
            }),
            0u);
  EXPECT_EQ(bills->Count(), 0);
}

// Every kind is dated at the moment it is made, its time of day kept (a request carries the
// date alone); a bill falls due ten days later, the kinds without terms have no due date.
TEST_F(PurchasingTest, EachKindIsDatedTheMomentItIsMade) {
  struct Made {
    const char* kind;
    std::function<com::ComPtr<DescribedTxn>()> make;
    bool dueInTenDays;
  };
  const Made kinds[] = {
      {"Bill", [] { return com::ComPtr<DescribedTxn>(com::MakeObject<Bill>()); }, true},
      {"PurchaseOrder", [] { return com::ComPtr<DescribedTxn>(com::MakeObject<PurchaseOrder>()); }, false},
      {"VendorCredit", [] { return com::ComPtr<DescribedTxn>(com::MakeObject<VendorCredit>()); }, false},
      {"ItemReceipt", [] { return com::ComPtr<DescribedTxn>(com::MakeObject<ItemReceipt>()); }, false},
      {"InventoryAdjustment", [] { return com::ComPtr<DescribedTxn>(com::MakeObject<InventoryAdjustment>()); }, false},
      {"AssemblyBuild", [] { return com::ComPtr<DescribedTxn>(com::MakeObject<AssemblyBuild>()); }, false},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    const auto [txn, made] = testing::MadeAndDated(k.make);
    EXPECT_EQ(txn->ObjectState(), qoObjectStateNew);
    if (k.dueInTenDays) EXPECT_EQ(txn->DateOf<F::DueDate>().days, made + 10);
  }
  // Through the collection too, with the date the caller gave left as given.
  const double before = com::Now();
  EXPECT_GE(Master<VendorCredits>("VendorCredits")->Add()->TxnDate().days, before);
  PurchaseAddArgs dated;
  dated.TxnDate = Day(2006, 3, 1);
  EXPECT_EQ(Master<PurchaseOrders>("PurchaseOrders")->Add(dated)->TxnDate().days, Day(2006, 3, 1).days);
}

// Through dispatch a caller's dates of 0 come back holding the present; the bill is due ten
// days after it, as no terms say otherwise.
TEST_F(PurchasingTest, ABillAddedThroughDispatchGivesTheDatesItFilledInBack) {
  com::ComPtr<com::IDispatch> late(bills);
  com::Variant txnDate{com::Date{}}, dueDate{com::Date{}};
  const double asked = com::Now();
  const com::Variant bill = com::Call(late, "Add", com::Variant::Missing(), com::Ref(txnDate), com::Ref(dueDate));
  EXPECT_GE(txnDate.ToDate().days, asked);
  EXPECT_GE(dueDate.ToDate().days, asked);
  EXPECT_LT(dueDate.ToDate().days, asked + 1);
  EXPECT_NEAR(com::Get(bill, "DueDate").ToDate().days, txnDate.ToDate().days + 10, 1e-6);
  // A vendor the company does not hold ends the add, the dates already filled in.
  com::Variant again{com::Date{}};
  EXPECT_EQ(ErrorOf([&] { com::Call(late, "Add", std::string("Nobody"), com::Ref(again)); }), 0x800407D3u);
  EXPECT_GE(again.ToDate().days, asked);
  EXPECT_EQ(bills->Count(), 1);
}

TEST_F(PurchasingTest, ValidationDropsTrailingUnusedLinesAndAnOrderKeepsItsFindings) {
  auto bill = bills->Add();
  bill->SetVendor("Acme");
  for (const char* item : {"Hours", "", "Hours", "", ""}) bill->ItemLines()->Add(item, 1);
  EXPECT_TRUE(bill->Validate());
  EXPECT_EQ(bill->HeldItemLines().Count(), 3);

  auto empty = bills->Add();
  empty->SetVendor("Acme");
  empty->ItemLines()->Add();
  empty->ExpenseLines()->Add();
  EXPECT_FALSE(empty->Validate());
  EXPECT_EQ(empty->HeldItemLines().Count(), 0);
  ASSERT_EQ(empty->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(empty->Errors()->Item(com::Variant(1))->Number()), 0x800407E6u);
  EXPECT_EQ(empty->Errors()->Item(com::Variant(1))->Field(), "1");

  // A bill or an item receipt that only receives against earlier transactions has lines enough.
  auto linkedOnly = [&](com::ComPtr<PurchaseTxn> txn) {
    txn->SetVendor("Acme");
    txn->LinkedTxns()->Add("PO-7");
    return txn->Validate();
  };
  EXPECT_TRUE(linkedOnly(bills->Add()));
  EXPECT_TRUE(linkedOnly(Master<ItemReceipts>("ItemReceipts")->Add()));
  auto unlinked = Master<ItemReceipts>("ItemReceipts")->Add();
  unlinked->SetVendor("Acme");
  EXPECT_FALSE(unlinked->Validate());
  ASSERT_EQ(unlinked->Errors()->Count(), 1);
  EXPECT_EQ(unlinked->Errors()->Item(com::Variant(1))->Field(), "0");

  // An order keeps its findings: put right, it still fails until its errors are cleared.
  PurchaseOrders& orders = *Master<PurchaseOrders>("PurchaseOrders");
  auto order = orders.Add();
  EXPECT_FALSE(order->Validate());
  EXPECT_EQ(order->Errors()->Count(), 2);  // no vendor, no line
  order->SetVendor("Acme");
  order->ItemLines()->Add("Hours", 1);
  EXPECT_FALSE(order->Validate());
  EXPECT_EQ(order->Errors()->Count(), 2);
  order->Errors()->Clear();
  EXPECT_TRUE(order->Validate());
  EXPECT_EQ(order->Errors()->Count(), 0);
  EXPECT_EQ(order->VendorAddress()->City(), "Leeds");
  // The ship-to entity may be any name; its address becomes the order's ship-to address.
  processor->replies = {Rs("EntityQueryRs", "<VendorRet><ListID>V1</ListID><Name>Acme</Name><VendorAddress><City>"
                                            "Leeds</City></VendorAddress></VendorRet>")};
  order->SetShipToEntity("Acme");
  EXPECT_EQ(order->ShipTo()->City(), "Leeds");
  EXPECT_EQ(ErrorOf([&] { order->SetShipToEntity("Nobody"); }), 0x800407DAu);
  EXPECT_EQ(order->RefName<F::ShipToEntity>(), "Acme");

  EXPECT_TRUE(Saved<Bill>("Bill")->Validate());  // a Clean bill is not looked at
}

// A read receipt takes its vendor, account, number and memo and turns Dirty, a new one stays
// New; a refused account keeps the old one; below qbXML 2.0 the account is refused before any
// lookup and left out of the body; a number read and never set again is not sent back.
TEST_F(PurchasingTest, AReceiptsSettersAndBodyFollowItsStateAndVersion) {
  SetVersion(130000);
  using Change = std::function<void(ItemReceipt&)>;
  const std::pair<const char*, Change> changes[] = {
      {"Memo", [](ItemReceipt& r) { r.SetText<F::Memo, Guard::Plain>("m"); }},
      {"RefNumber", [](ItemReceipt& r) { r.SetText<F::RefNumber, Guard::Plain>("R2"); }},
      {"Vendor", [](ItemReceipt& r) { r.SetVendor("Acme"); }},
      {"APAccount", [](ItemReceipt& r) { r.SetAPAccount("AP"); }},
  };
  for (const auto& [what, change] : changes) {
    auto saved = Saved<ItemReceipt>("ItemReceipt");
    change(*saved);
    EXPECT_EQ(saved->ObjectState(), qoObjectStateDirty) << what;
    auto fresh = com::MakeObject<ItemReceipt>();
    change(*fresh);
    EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew) << what;
  }
  auto saved = Saved<ItemReceipt>("ItemReceipt");
  saved->SetAPAccount("AP");
  EXPECT_EQ(testing::RaisedText([&] { saved->SetAPAccount("Rent"); }),
            "800407F1 Tandrel:ItemReceipt: Account type must be Accounts Payable");
  EXPECT_EQ(saved->APAccount(), "AP");
  EXPECT_EQ(Form(*saved, 1).find("RefNumber"), std::string::npos);
  saved->SetText<F::RefNumber, Guard::Plain>("1001");
  EXPECT_NE(Form(*saved, 1).find("<RefNumber>1001</RefNumber>"), std::string::npos);
  SetVersion(10000);
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { saved->SetAPAccount("AP"); }), 0x800403EDu);
  EXPECT_EQ(ErrorOf([&] { saved->APAccount(); }), 0x800403EDu);
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(Form(*saved, 0).find("APAccountRef"), std::string::npos);
}

// A receipt's date is set only while it is new: a read one refuses it in its class's name and
// keeps its date. A read receipt's lines, while the package sends none, are asked for again at
// every read; an expense line added or removed leaves the receipt as it was.
TEST_F(PurchasingTest, AReceiptsDateLinesAndReadingFollowItsState) {
  SetVersion(130000);
  auto saved = Saved<ItemReceipt>("ItemReceipt");
  EXPECT_EQ(testing::RaisedText([&] { saved->SetTxnDateGuarded(Day(2024, 2, 29)); }),
            "800403EA ItemReceipt: Field cannot be modified");
  EXPECT_EQ(saved->TxnDate().days, Day(2006, 3, 1).days);
  EXPECT_EQ(saved->ObjectState(), qoObjectStateClean);
  auto fresh = com::MakeObject<ItemReceipt>();
  fresh->SetTxnDateGuarded(Day(2024, 2, 29));
  EXPECT_EQ(fresh->TxnDate().days, Day(2024, 2, 29).days);
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(fresh->FromDomAnswer().vt(), com::VT_I4);
  EXPECT_EQ(com::Get(com::ComPtr<com::IDispatch>(fresh.get()), "ObjectType").ToInt32(), 59);
  EXPECT_EQ(fresh->ApplicationFields()->OwnerType(), 59);
  // Two unused expense lines go; the missing line names the expense lines looked at.
  fresh->SetVendor("Acme");
  fresh->ExpenseLines()->Add();
  fresh->ExpenseLines()->Add();
  EXPECT_FALSE(fresh->Validate());
  ASSERT_EQ(fresh->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(fresh->Errors()->Item(com::Variant(1))->Number()), 0x800407E6u);
  EXPECT_EQ(fresh->Errors()->Item(com::Variant(1))->Field(), "2");
  EXPECT_EQ(fresh->HeldExpenseLines()->Count(), 0);

  auto* receipts = Master<ItemReceipts>("ItemReceipts");
  const std::string bare = "<ItemReceiptRet><TxnID>R1</TxnID><EditSequence>4</EditSequence><Memo>as read</Memo>"
                           "<DueDate>2006-04-01</DueDate><TotalAmount>9.00</TotalAmount></ItemReceiptRet>";
  processor->replies = {Rs("ItemReceiptQueryRs", bare)};
  ASSERT_EQ(receipts->GetAll(false), 1);
  auto read = receipts->Item(com::Variant(1));
  for (int reading = 1; reading <= 2; ++reading) {
    processor->replies = {Rs("ItemReceiptQueryRs", bare)};
    processor->sent.clear();
    EXPECT_EQ(read->ItemLines()->Count(), 0) << reading;
    EXPECT_EQ(processor->sent.size(), 1u) << reading;
  }
  processor->replies = {Rs("ItemReceiptQueryRs",
                           "<ItemReceiptRet><TxnID>R1</TxnID><EditSequence>5</EditSequence><ExpenseLineRet><TxnLineID>"
                           "L1</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef><Amount>7.00</Amount>"
                           "</ExpenseLineRet></ItemReceiptRet>")};
  EXPECT_EQ(read->ExpenseLines()->Count(), 1);
  processor->sent.clear();
  EXPECT_EQ(read->ItemLines()->Count(), 0);
  EXPECT_TRUE(processor->sent.empty());  // lines came: no more readings
  EXPECT_EQ(read->Text<F::Memo>(), "as read");
  EXPECT_EQ(read->EditSequence(), "5");
  const std::string modify = Form(*read, 1);
  read->ExpenseLines()->Add("Rent", Money(3));
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  read->ExpenseLines()->Remove(com::Variant(2));
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(Form(*read, 1), modify);
}

// An item receipt drops a trailing empty item line; a line with an amount but no item stays
// and is named by its place.
TEST_F(PurchasingTest, AReceiptsCheckDropsAnEmptyLastLineAndKeepsOneWithAnAmount) {
  struct Case {
    const char* what;
    bool amount;
    std::int32_t kept;
    std::vector<std::string> fields;
  };
  const Case cases[] = {{"an empty second line", false, 1, {}}, {"a second line with an amount", true, 2, {"2"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto receipt = Master<ItemReceipts>("ItemReceipts")->Add();
    receipt->SetVendor("Acme");
    receipt->ItemLines()->Add("Hours", 1);
    auto second = receipt->ItemLines()->Add();
    if (c.amount) second->SetAmount(Money(5));
    EXPECT_EQ(receipt->Validate(), c.fields.empty());
    EXPECT_EQ(receipt->HeldItemLines().Count(), c.kept);
    std::vector<std::string> fields;
    for (std::int32_t i = 1; i <= receipt->Errors()->Count(); ++i) fields.push_back(receipt->Errors()->Item(com::Variant(i))->Field());
    EXPECT_EQ(fields, c.fields);
  }
}

// A credit's line with only a link is not a line, and its links are none either; its amount
// follows its item and expense lines.
TEST_F(PurchasingTest, ACreditsLinksCountForNoLineAndItsAmountFollowsBothKindsOfLines) {
  VendorCredits& credits = *Master<VendorCredits>("VendorCredits");
  struct Case {
    const char* what;
    bool credit;
    bool linkOnLine;
    bool valid;
    std::int32_t linesLeft;
  };
  const Case cases[] = {
      {"credit, a line with only a link", true, true, false, 0},
      {"bill, a line with only a link", false, true, true, 1},
      {"credit, linked but without lines", true, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    com::ComPtr<PurchaseTxn> txn = c.credit ? com::ComPtr<PurchaseTxn>(credits.Add()) : com::ComPtr<PurchaseTxn>(bills->Add());
    txn->SetVendor("Acme");
    if (c.linkOnLine) txn->ItemLines()->Add()->SetLinkedTxnId("PO-7");
    else txn->LinkedTxns()->Add("PO-7");
    EXPECT_EQ(txn->Validate(), c.valid);
    EXPECT_EQ(txn->HeldItemLines().Count(), c.linesLeft);
    if (!c.valid) {
      ASSERT_EQ(txn->Errors()->Count(), 1);
      EXPECT_EQ(static_cast<std::uint32_t>(txn->Errors()->Item(com::Variant(1))->Number()), 0x800407E6u);
    }
  }

  auto credit = credits.Add();
  credit->ExpenseLines()->Add("Rent", Money(10));
  credit->ExpenseLines()->Add("Rent", Money(5.5));
  credit->ItemLines()->Add("Hours", 1)->SetAmount(Money(4.5));
  EXPECT_EQ(credit->AmountOf<F::CreditAmount>(), Money(20));
}

TEST_F(PurchasingTest, AFieldOfAnotherKindIsKeptAsideAndNeverWritten) {
  // An order holds slots for its own kind's fields only; a bill's amount due, a check's number
  // and a payables account reach it only through shared setters, and must still read back.
  PurchaseOrders& orders = *Master<PurchaseOrders>("PurchaseOrders");
  auto order = orders.Add();
  order->SetVendor("Acme");
  order->SetText<F::Memo, Guard::Plain>("Paper");
  order->ItemLines()->Add("Hours", 1);
  const std::string body = Form(*order, 0);

  EXPECT_EQ(order->AmountAt(F::AmountDue).scaled, 0);
  EXPECT_EQ(order->Text<F::CheckNumber>(), "");
  EXPECT_EQ(order->RefPtr(F::APAccount), nullptr);
  EXPECT_EQ(ErrorOf([&] { order->Ref(F::APAccount); }), 0x800403EBu);

  order->SetAmountOf(F::AmountDue, Money(12.5));
  order->SetStoredText(F::CheckNumber, "77");
  auto account = com::MakeObject<qcListObjectRef>();
  account->SetFullName("AP");
  order->ReplaceRef(F::APAccount, account);
  EXPECT_EQ(order->AmountAt(F::AmountDue).scaled, Money(12.5).scaled);
  EXPECT_EQ(order->Text<F::CheckNumber>(), "77");
  EXPECT_EQ(order->Ref(F::APAccount).FullName(), "AP");

  // The order's own fields and its body are untouched.
  EXPECT_EQ(order->Text<F::Memo>(), "Paper");
  EXPECT_EQ(order->VendorName(), "Acme");
  EXPECT_EQ(Form(*order, 0), body);
  EXPECT_TRUE(order->Validate());
}

// A credit as the package answers it, with one expense line.
constexpr const char* kSavedCredit =
    "<VendorCreditRet><TxnID>C1</TxnID><EditSequence>1</EditSequence><VendorRef><FullName>Acme</FullName>"
    "</VendorRef><ExpenseLineRet><TxnLineID>L1</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef>"
    "<Amount>5.00</Amount></ExpenseLineRet></VendorCreditRet>";

// A changed credit has no modify request: its writer's refusal ends the whole commit before
// anything is sent, in either error mode, and the new credit beside it waits for the next one.
TEST_F(PurchasingTest, AChangedCreditEndsTheCommitAndTheMasterKeepsPendingWork) {
  SetVersion(130000);  // the first version whose published schema has the credit's modify
  VendorCredits& credits = *Master<VendorCredits>("VendorCredits");
  processor->replies = {Rs("VendorCreditQueryRs", kSavedCredit)};
  ASSERT_EQ(credits.GetAll(), 1);
  auto saved = credits.Item(com::Variant(1));
  saved->SetObjectState(qoObjectStateDirty);  // changed by another route
  auto fresh = credits.Add();
  fresh->SetVendor("Acme");
  fresh->ExpenseLines()->Add("Rent", Money(3));
  processor->sent.clear();
  for (const bool errorMode : {false, true}) {
    State().session.errorMode = errorMode;
    EXPECT_EQ(testing::RaisedText([&] { credits.Commit(); }), "800403EB Tandrel: VendorCredit: ModRq not supported")
        << errorMode;
    EXPECT_TRUE(processor->sent.empty());
    EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
    EXPECT_TRUE(fresh->TxnId().empty());
  }
  State().session.errorMode = false;

  // A load into the master keeps what is New or Dirty; the rest is replaced.
  auto pending = credits.Add();
  processor->replies = {Rs("VendorCreditQueryRs", "<VendorCreditRet><TxnID>C1</TxnID></VendorCreditRet>"
                                                  "<VendorCreditRet><TxnID>C3</TxnID></VendorCreditRet>")};
  ASSERT_EQ(credits.GetAll(), 4);
  EXPECT_EQ(credits.Item(com::Variant(1)).get(), saved.get());
  EXPECT_EQ(credits.Item(com::Variant(2)).get(), fresh.get());
  EXPECT_EQ(credits.Item(com::Variant(3)).get(), pending.get());
  EXPECT_EQ(credits.Item(com::Variant(4))->TxnId(), "C3");
}

// A writer's refusal names the class right after "Tandrel:", with no blank, on every kind.
TEST_F(PurchasingTest, EachKindsWriterRefusalCarriesItsClassSource) {
  const std::pair<com::ComPtr<PurchaseTxn>, const char*> kinds[] = {
      {com::MakeObject<Bill>(), "Bill"},
      {com::MakeObject<PurchaseOrder>(), "PurchaseOrder"},
      {com::MakeObject<VendorCredit>(), "VendorCredit"},
      {com::MakeObject<ItemReceipt>(), "ItemReceipt"}};
  for (const auto& [txn, kind] : kinds) {
    processor->replies = {NoMatch("VendorQueryRs")};
    EXPECT_EQ(testing::RaisedText([&] { txn->SetVendor("Nobody"); }),
              std::string("800407D3 Tandrel:") + kind + ": Vendor does not exist");
  }
}

// A credit refuses its modify in any state, with the library's source; its own refusals carry
// the class source; its answer form keeps the kind's order and writes no links or payables account.
TEST_F(PurchasingTest, ACreditRefusesItsModifyInAnyStateAndAnswersInItsOwnOrder) {
  SetVersion(130000);
  VendorCredits& credits = *Master<VendorCredits>("VendorCredits");
  auto fresh = credits.Add();
  auto saved = Saved<VendorCredit>("VendorCredit");
  for (VendorCredit* credit : {fresh.get(), saved.get()})
    EXPECT_EQ(testing::RaisedText([&] { Form(*credit, 1); }), "800403EB Tandrel: VendorCredit: ModRq not supported");
  EXPECT_EQ(testing::RaisedText([&] { fresh->SetVendor(""); }), "800407D3 Tandrel:VendorCredit: Vendor does not exist");
  // Once read, every header setter but the three tax ones refuses, a known name included.
  const std::vector<std::pair<const char*, std::function<void()>>> refused = {
      {"Memo", [&] { saved->SetText<F::Memo, Guard::Restricted>("x"); }},
      {"RefNumber", [&] { saved->SetText<F::RefNumber, Guard::Restricted>("2002"); }},
      {"TxnDate", [&] { saved->SetTxnDateGuarded(Day(2006, 4, 1)); }},
      {"Vendor", [&] { saved->SetVendor("Acme"); }},
      {"APAccount", [&] { saved->SetAPAccount("AP"); }}};
  for (const auto& [what, change] : refused) {
    SCOPED_TRACE(what);
    EXPECT_EQ(testing::RaisedText(change), "800403EA VendorCredit: Field cannot be modified");
    EXPECT_EQ(saved->ObjectState(), qoObjectStateClean);
  }
  EXPECT_EQ(saved->Text<F::RefNumber>(), "1001");

  fresh->SetVendor("Acme");
  fresh->SetText<F::Memo, Guard::Restricted>("note");
  fresh->LinkedTxns()->Add("PO-7");
  fresh->ExpenseLines()->Add("Rent", Money(2));
  const std::string answer = Form(*fresh, 2);
  EXPECT_NE(answer.find("<EditSequence></EditSequence><TxnNumber>0</TxnNumber><VendorRef><FullName>Acme</FullName>"
                        "</VendorRef><TxnDate>"),
            std::string::npos);
  EXPECT_NE(answer.find("<CreditAmount>2.00</CreditAmount><RefNumber></RefNumber><Memo>note</Memo><ExpenseLineRet>"),
            std::string::npos);
  EXPECT_NE(answer.find("</ExpenseLineRet><OpenAmount>0.00</OpenAmount>"), std::string::npos);
  for (const char* absent : {"LinkedTxn", "APAccountRef", "Tax1Total"})
    EXPECT_EQ(answer.find(absent), std::string::npos) << absent;
}

TEST_F(PurchasingTest, ACleanCreditIsNotSentWhateverItsLines) {
  VendorCredits& credits = *Master<VendorCredits>("VendorCredits");
  processor->replies = {Rs("VendorCreditQueryRs", kSavedCredit)};
  ASSERT_EQ(credits.GetAll(), 1);
  auto saved = credits.Item(com::Variant(1));
  saved->ExpenseLines()->Add("Rent", Money(1));
  processor->sent.clear();
  State().session.errorMode = false;
  EXPECT_EQ(credits.Commit(), 0);
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(saved->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(saved->Errors()->Count(), 0);

  // In the error mode a commit that sends nothing still raises the status the builder's last
  // reply left, here a refused query's.
  processor->replies = {Reply("<VendorCreditQueryRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                              "statusMessage=\"Object not found\"/>")};
  EXPECT_EQ(credits.GetAll(), 0);
  processor->sent.clear();
  EXPECT_EQ(credits.Commit(), 0);
  State().session.errorMode = true;
  EXPECT_EQ(testing::RaisedText([&] { credits.Commit(); }), "00000C30 VendorCredit: Object not found");
  EXPECT_TRUE(processor->sent.empty());
}

// Bills, purchase orders, item receipts and assembly builds commit on their query builder: in
// the error mode a commit that sends nothing raises the status the builder's last reply left,
// here a refused query's; without the error mode, or after a reply that succeeded, nothing.
TEST_F(PurchasingTest, ACommitThatSendsNothingRaisesTheLastStatusInTheErrorMode) {
  struct Case {
    const char* kind;
    qcTxnList* list;
    std::function<std::int32_t()> getAll;
  };
  auto* orders = Master<PurchaseOrders>("PurchaseOrders");
  auto* receipts = Master<ItemReceipts>("ItemReceipts");
  auto* builds = Master<AssemblyBuilds>("AssemblyBuilds");
  const std::vector<Case> cases = {{"Bill", bills, [&] { return bills->GetAll(); }},
                                   {"PurchaseOrder", orders, [&] { return orders->GetAll(); }},
                                   {"ItemReceipt", receipts, [&] { return receipts->GetAll(); }},
                                   {"BuildAssembly", builds, [&] { return builds->GetAll(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string kind = c.kind;
    processor->replies = {Reply("<" + kind + "QueryRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                                "statusMessage=\"Object not found\"/>")};
    EXPECT_EQ(c.getAll(), 0);
    processor->sent.clear();
    State().session.errorMode = false;
    EXPECT_EQ(c.list->Commit(), 0);
    State().session.errorMode = true;
    EXPECT_EQ(testing::RaisedText([&] { c.list->Commit(); }), "00000C30 " + kind + ": Object not found");
    EXPECT_TRUE(processor->sent.empty());
    processor->replies = {Rs(kind + "QueryRs", "<" + kind + "Ret><TxnID>R1</TxnID></" + kind + "Ret>")};
    EXPECT_EQ(c.getAll(), 1);
    processor->sent.clear();
    EXPECT_EQ(c.list->Commit(), 0);
    EXPECT_TRUE(processor->sent.empty());
  }
}

TEST_F(PurchasingTest, ValidatingCreditsLeavesTheReasonsToEachCredit) {
  VendorCredits& credits = *Master<VendorCredits>("VendorCredits");
  EXPECT_TRUE(credits.Validate());
  auto unnamed = credits.Add();  // no vendor
  auto named = credits.Add();
  named->SetVendor("Acme");
  EXPECT_FALSE(credits.Validate());
  EXPECT_EQ(credits.Errors()->Count(), 0);
  EXPECT_GT(unnamed->Errors()->Count(), 0);
  // Bills name each failing bill in their own errors.
  bills->Add();
  EXPECT_FALSE(bills->Validate());
  EXPECT_EQ(bills->Errors()->Count(), 1);
}

TEST_F(PurchasingTest, LinesReadOnDemandOnceKeepingTheHeaderChangedMeanwhile) {
  SetVersion(130000);
  processor->replies = {Rs("BillQueryRs", "<BillRet><TxnID>B1</TxnID><EditSequence>4</EditSequence><Memo>old</Memo>"
                                          "</BillRet><BillRet><TxnID>B2</TxnID><EditSequence>1</EditSequence></BillRet>")};
  ASSERT_EQ(bills->GetAll(false), 2);
  auto read = bills->Item(com::Variant(1));
  read->SetText<F::Memo, Guard::Restricted>("new");
  processor->replies = {Rs("BillQueryRs",
                           "<BillRet><TxnID>B1</TxnID><EditSequence>5</EditSequence><Memo>old</Memo><ExpenseLineRet>"
                           "<TxnLineID>L1</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef><Amount>7.00"
                           "</Amount></ExpenseLineRet></BillRet>")};
  processor->sent.clear();
  EXPECT_EQ(read->ExpenseLines()->Count(), 1);
  EXPECT_EQ(read->ItemLines()->Count(), 0);
  EXPECT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("<TxnID>B1</TxnID><IncludeLineItems>true</IncludeLineItems>"), std::string::npos);
  EXPECT_EQ(read->Text<F::Memo>(), "new");
  EXPECT_EQ(read->EditSequence(), "4");
  EXPECT_EQ(read->ObjectState(), qoObjectStateDirty);
  // A bill the package holds without lines stays unread: every read of either list asks again.
  auto bare = bills->Item(com::Variant(2));
  processor->replies = {Rs("BillQueryRs", "<BillRet><TxnID>B2</TxnID></BillRet>"),
                        Rs("BillQueryRs", "<BillRet><TxnID>B2</TxnID></BillRet>")};
  processor->sent.clear();
  EXPECT_EQ(bare->ItemLines()->Count(), 0);
  EXPECT_EQ(bare->ExpenseLines()->Count(), 0);
  ASSERT_EQ(processor->sent.size(), 2u);
  EXPECT_NE(processor->sent[1].find("<TxnID>B2</TxnID><IncludeLineItems>true</IncludeLineItems>"), std::string::npos);
}

// A bill that holds nothing unsent is read again whole when its lines are first read: it takes
// the package's header and edit sequence as they are now. One holding a change a commit has yet
// to send (a value of the application's fields, a link) takes only the lines.
TEST_F(PurchasingTest, AnUnchangedBillIsReadAgainWholeWhenItsLinesAreFirstRead) {
  SetVersion(130000);
  struct Case {
    const char* what;
    std::function<void(Bill&)> change;
    const char* memo;
    const char* editSequence;
  };
  const std::vector<Case> cases = {
      {"untouched", [](Bill&) {}, "new", "5"},
      {"a field of the application set",
       [](Bill& b) {
         auto colour = b.ApplicationFields()->Add("Colour");
         colour->SetDataType(qbDataExtTypeSTR255TYPE);
         colour->SetValue(com::Variant(std::string("Red")));
       },
       "old", "4"},
      {"a link added", [](Bill& b) { b.LinkedTxns()->Add("PO-7"); }, "old", "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    processor->replies = {Rs("BillQueryRs", "<BillRet><TxnID>B1</TxnID><EditSequence>4</EditSequence><Memo>old</Memo>"
                                            "</BillRet>")};
    ASSERT_EQ(bills->GetAll(false), 1);
    auto read = bills->Item(com::Variant(1));
    c.change(*read);
    processor->replies = {Rs("BillQueryRs",
                             "<BillRet><TxnID>B1</TxnID><EditSequence>5</EditSequence><Memo>new</Memo><ExpenseLineRet>"
                             "<TxnLineID>L1</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef><Amount>7.00"
                             "</Amount></ExpenseLineRet></BillRet>")};
    EXPECT_EQ(read->ExpenseLines()->Count(), 1);
    EXPECT_EQ(read->Text<F::Memo>(), c.memo);
    EXPECT_EQ(read->EditSequence(), c.editSequence);
    EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  }
}

TEST_F(PurchasingTest, ACustomFieldInTheAnswerOfAKindWithoutThemIsSkipped) {
  const std::string custom = "<DataExtRet><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName><DataExtType>STR255TYPE"
                             "</DataExtType><DataExtValue>Red</DataExtValue></DataExtRet>";
  for (const char* kind : {"Bill", "VendorCredit", "ItemReceipt"}) {
    SCOPED_TRACE(kind);
    com::ComPtr<PurchaseTxn> txn;
    const std::string k = kind;
    if (k == "Bill") txn = Saved<Bill>(k, custom + "<Memo>after</Memo>");
    else if (k == "VendorCredit") txn = Saved<VendorCredit>(k, custom + "<Memo>after</Memo>");
    else txn = Saved<ItemReceipt>(k, custom + "<Memo>after</Memo>");
    EXPECT_EQ(txn->Text<F::Memo>(), "after");
    com::DISPID id = 0;
    EXPECT_NE(txn->Table().IdOfName("CustomFields", id), com::S_OK);
  }
  com::DISPID id = 0;
  EXPECT_EQ(com::MakeObject<PurchaseOrder>()->Table().IdOfName("CustomFields", id), com::S_OK);
}

TEST_F(PurchasingTest, ACommitSendsNewDirtyAndChangedLinesAndRecordsEachStatus) {
  SetVersion(130000);
  processor->replies = {Rs("BillQueryRs",
                           "<BillRet><TxnID>B1</TxnID><EditSequence>1</EditSequence><VendorRef><FullName>Acme</FullName>"
                           "</VendorRef><ExpenseLineRet><TxnLineID>L1</TxnLineID><AccountRef><FullName>Rent</FullName>"
                           "</AccountRef><Amount>5.00</Amount></ExpenseLineRet></BillRet>"
                           "<BillRet><TxnID>B2</TxnID><EditSequence>1</EditSequence><VendorRef><FullName>Acme</FullName>"
                           "</VendorRef><ExpenseLineRet><TxnLineID>L2</TxnLineID><AccountRef><FullName>Rent</FullName>"
                           "</AccountRef><Amount>5.00</Amount></ExpenseLineRet></BillRet>"
                           "<BillRet><TxnID>B3</TxnID><EditSequence>1</EditSequence></BillRet>")};
  ASSERT_EQ(bills->GetAll(), 3);
  bills->Item(com::Variant(1))->SetText<F::Memo, Guard::Restricted>("Dirty");
  bills->Item(com::Variant(2))->ExpenseLines()->Add("Rent", Money(1));  // Clean, its lines changed
  auto fresh = bills->Add();
  fresh->SetVendor("Acme");
  fresh->ExpenseLines()->Add("Rent", Money(2));
  const auto rs = [](const char* rq, int id, int status, const char* ret) {
    return "<" + std::string(rq) + " requestID=\"" + std::to_string(id) + "\" statusCode=\"" +
           std::to_string(status) + "\" statusSeverity=\"" + (status ? "Error" : "Info") + "\" statusMessage=\"" +
           (status ? "Refused" : "Status OK") + "\">" + ret + "</" + rq + ">";
  };
  processor->replies = {Reply(rs("BillModRs", 1, 3100, "") + rs("BillModRs", 2, 3200, "") +
                              rs("BillAddRs", 4, 0, "<BillRet><TxnID>B4</TxnID><EditSequence>1</EditSequence></BillRet>"))};
  processor->sent.clear();
  State().session.errorMode = false;
  EXPECT_EQ(bills->Commit(), 2);
  ASSERT_EQ(processor->sent.size(), 1u);
  const std::string& message = processor->sent[0];
  EXPECT_NE(message.find("<BillModRq requestID = \"1\"><BillMod><TxnID>B1</TxnID>"), std::string::npos);
  EXPECT_NE(message.find("<BillModRq requestID = \"2\"><BillMod><TxnID>B2</TxnID>"), std::string::npos);
  EXPECT_EQ(message.find("<TxnID>B3</TxnID>"), std::string::npos);  // Clean and unchanged
  EXPECT_NE(message.find("<BillAddRq requestID = \"4\">"), std::string::npos);
  EXPECT_EQ(fresh->TxnId(), "B4");
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateClean);
  struct Case {
    int position;
    std::uint32_t number;
    const char* field;
  };
  for (const Case& c : {Case{1, 0x800403F9u, "Name"}, Case{2, 0x800403E9u, "QuickBooks: "}}) {
    auto bill = bills->Item(com::Variant(c.position));
    ASSERT_EQ(bill->Errors()->Count(), 1) << c.position;
    EXPECT_EQ(static_cast<std::uint32_t>(bill->Errors()->Item(com::Variant(1))->Number()), c.number);
    EXPECT_EQ(bill->Errors()->Item(com::Variant(1))->Field(), c.field);
  }
  ASSERT_EQ(bills->Errors()->Count(), 2);
  EXPECT_EQ(static_cast<std::uint32_t>(bills->Errors()->Item(com::Variant(1))->Number()), 0x800403FAu);
  EXPECT_EQ(bills->Errors()->Item(com::Variant(2))->Field(), "2");
}

// One member that fails its check is named "0"; a message that cannot be sent ends the commit
// with the exchange's error, whatever the error mode, and leaves every bill as it was.
// An order numbered through the second connection is checked first, over the session's own:
// one that fails is refused under "0" as any lone member is, nothing goes through the second
// connection, the session stays the session, and the order's application fields are saved.
TEST_F(PurchasingTest, ANumberedOrderThatFailsItsCheckIsRefusedAsALoneMember) {
  SetVersion(60000);
  auto& session = State().session;
  auto second = com::MakeObject<testing::FakeProcessor>();
  session.alternateProcessor = com::ComPtr<com::IDispatch>(second);
  session.alternateTicket = "second";
  auto* orders = Master<PurchaseOrders>("PurchaseOrders");
  orders->SetAutoNumbers(true);
  ASSERT_TRUE(orders->AutoNumbers());
  const std::string owner = "{A1000000-0000-0000-0000-000000000001}";
  session.dataExtensionsGUID = owner;
  session.errorMode = false;
  processor->replies = {Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>" + owner +
                              "</OwnerID><DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                              "<AssignToObject>PurchaseOrder</AssignToObject></DataExtDefRet></DataExtDefQueryRs>"),
                        Reply("<DataExtAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\"/>")};
  auto order = orders->Add();  // no vendor and no line
  order->ApplicationFields()->Item(com::Variant("Fund"))->SetValue(com::Variant("General"));
  processor->sent.clear();

  EXPECT_EQ(orders->Commit(order), 1);
  ASSERT_EQ(orders->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(orders->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(orders->Errors()->Item(com::Variant(1))->Field(), "0");
  EXPECT_EQ(order->Errors()->Count(), 2);  // the vendor and the lines, each recorded once
  EXPECT_TRUE(second->sent.empty());
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("<DataExtAddRq"), std::string::npos) << processor->sent[0];
  EXPECT_EQ(session.qbxmlVersion, "6.0");
  EXPECT_EQ(session.versionNumber, 60000);
  EXPECT_EQ(order->ObjectState(), qoObjectStateNew);
}

// A numbered order goes twice: added through the second connection at qbXML 2.1 (an edition's
// version keeps its code, with 2.0) without a number of its own, then modified through the
// session at the session's version; the session's processor, ticket and version come back.
TEST_F(PurchasingTest, ANumberedOrderIsAddedThroughTheSecondConnectionThenModifiedThroughTheSession) {
  auto& session = State().session;
  auto second = com::MakeObject<testing::FakeProcessor>();
  session.alternateProcessor = com::ComPtr<com::IDispatch>(second);
  session.alternateTicket = "second";
  session.errorMode = false;
  auto* orders = Master<PurchaseOrders>("PurchaseOrders");
  const std::string ownTicket = session.ticket;
  const std::string ret = "<PurchaseOrderRet><TxnID>P1</TxnID><EditSequence>1</EditSequence><RefNumber>7</RefNumber>"
                          "<VendorRef><ListID>V1</ListID><FullName>Acme</FullName></VendorRef></PurchaseOrderRet>";
  struct Case {
    const char* version;
    const char* lowered;
  };
  for (const Case c : {Case{"6.0", "2.1"}, Case{"UK6.0", "UK2.0"}}) {
    SCOPED_TRACE(c.version);
    SetVersion(60000);
    session.qbxmlVersion = c.version;
    orders->SetAutoNumbers(true);
    ASSERT_TRUE(orders->AutoNumbers());
    PurchaseAddArgs args;
    args.Vendor = "Acme";
    auto order = orders->Add(args);
    order->ItemLines()->Add("Hours", 1);
    const std::string id = std::to_string(orders->Count());
    second->sent.clear();
    second->calls.clear();
    processor->sent.clear();
    processor->calls.clear();
    second->replies = {Reply("<PurchaseOrderAddRs requestID=\"" + id +
                             "\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" + ret +
                             "</PurchaseOrderAddRs>")};
    processor->replies = {Reply("<PurchaseOrderModRs requestID=\"" + id +
                                "\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" + ret +
                                "</PurchaseOrderModRs>")};

    EXPECT_EQ(orders->Commit(order), 0);
    ASSERT_EQ(second->sent.size(), 1u);
    EXPECT_EQ(second->calls, std::vector<std::string>{"request second"});
    EXPECT_NE(second->sent[0].find(std::string("<?qbxml version=\"") + c.lowered + "\"?>"), std::string::npos)
        << second->sent[0];
    const std::string added = Sent(second->sent[0], "PurchaseOrderAdd");
    EXPECT_NE(added.find("<VendorRef>"), std::string::npos) << added;
    EXPECT_EQ(added.find("<RefNumber>"), std::string::npos) << added;
    ASSERT_FALSE(processor->sent.empty());
    EXPECT_EQ(processor->calls.front(), "request " + ownTicket);
    EXPECT_NE(processor->sent[0].find("<PurchaseOrderModRq requestID = \"" + id + "\">"), std::string::npos)
        << processor->sent[0];
    EXPECT_NE(processor->sent[0].find(std::string("<?qbxml version=\"") + c.version + "\"?>"), std::string::npos);
    EXPECT_EQ(order->ObjectState(), qoObjectStateClean);
    EXPECT_EQ(session.qbxmlVersion, c.version);
    EXPECT_EQ(session.versionNumber, 60000);
    EXPECT_EQ(session.processor.get(), static_cast<com::IDispatch*>(processor.get()));
    EXPECT_EQ(session.ticket, ownTicket);
  }
}

// The package's request processor as the numbering option makes it: its session opens only
// while `refuse` is 0, each refusal counted down.
class NumberingProcessor : public com::Object {
 public:
  static inline int refuse = 0;
  static inline std::vector<std::string> calls;
  void OpenConnection(const std::string&, const std::string& app) { calls.push_back("OpenConnection " + app); }
  std::string BeginSession(const std::string& file, std::int32_t mode) {
    calls.push_back("BeginSession '" + file + "' " + std::to_string(mode));
    if (refuse > 0) {
      --refuse;
      com::Raise(static_cast<std::int32_t>(0x80040408u), "QBXMLRP2", "Could not start QuickBooks.");
    }
    return "numbering";
  }
  void CloseConnection() { calls.push_back("CloseConnection"); }
  const com::DispatchTable& Table() const override {
    using P = NumberingProcessor;
    static const auto table = com::DispatchTable::Build<P>("NumberingProcessor")
                                  .Method("OpenConnection", &P::OpenConnection)
                                  .Method("BeginSession", &P::BeginSession)
                                  .Method("CloseConnection", &P::CloseConnection)
                                  .Done();
    return table;
  }
};

// A second connection whose session cannot be opened leaves the option off and keeps nothing,
// so the next write of true opens one afresh; once open it serves every later write.
TEST_F(PurchasingTest, ASecondConnectionThatCannotOpenIsNotKeptAndTheNextWriteOpensItAfresh) {
  com::ClassRegistry::Instance().RegisterClass<NumberingProcessor>(
      "QBXMLRP.RequestProcessor", com::MakeGuid("9C4E2B17-6A3D-4E58-B1F2-7D0A5C3E8B41"));
  SetVersion(60000);
  auto& session = State().session;
  session.alternateProcessor = nullptr;
  auto* orders = Master<PurchaseOrders>("PurchaseOrders");
  NumberingProcessor::calls.clear();
  NumberingProcessor::refuse = 1;
  EXPECT_EQ(ErrorOf([&] { orders->SetAutoNumbers(true); }), 0x80040408u);
  EXPECT_FALSE(orders->AutoNumbers());
  EXPECT_FALSE(session.alternateProcessor);
  orders->SetAutoNumbers(true);
  orders->SetAutoNumbers(true);
  EXPECT_TRUE(orders->AutoNumbers());
  ASSERT_TRUE(session.alternateProcessor);
  EXPECT_EQ(session.alternateTicket, "numbering");
  const std::string open = "OpenConnection " + session.appName;
  EXPECT_EQ(NumberingProcessor::calls, (std::vector<std::string>{open, "BeginSession '' 2", "CloseConnection", open,
                                                                  "BeginSession '' 2"}));
  session.alternateProcessor = nullptr;
}

// An order's commit takes any object as its member: one of another class is asked its Validate
// by name and recorded as failing it or, passing, as not a member; nothing is sent, and the
// error mode raises what was recorded. An object without a Validate fails with the call's error.
TEST_F(PurchasingTest, AnOrdersCommitTakesAnObjectOfAnotherClassAsNotAMember) {
  auto* orders = Master<PurchaseOrders>("PurchaseOrders");
  const com::ComPtr<com::IDispatch> late(orders);
  auto complete = bills->Add();
  complete->SetVendor("Acme");
  complete->ExpenseLines()->Add("Rent", Money(5));
  auto unnamed = bills->Add();
  struct Case {
    const char* what;
    com::ComPtr<com::IDispatch> member;
    std::uint32_t number;
    const char* field;
  };
  const Case cases[] = {
      {"a bill that fails its check", com::ComPtr<com::IDispatch>(unnamed), 0x800403F3u, "0"},
      {"a bill that passes it", com::ComPtr<com::IDispatch>(complete), 0x800403FEu, "PurchaseOrder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    State().session.errorMode = false;
    orders->Errors()->Add(1, "earlier", "gone");
    processor->sent.clear();
    EXPECT_EQ(com::Call(late, "Commit", com::Variant(c.member)).ToInt32(), 1);
    ASSERT_EQ(orders->Errors()->Count(), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(orders->Errors()->Item(com::Variant(1))->Number()), c.number);
    EXPECT_EQ(orders->Errors()->Item(com::Variant(1))->Field(), c.field);
    for (const auto& message : processor->sent) EXPECT_EQ(message.find("AddRq"), std::string::npos) << message;
    State().session.errorMode = true;
    EXPECT_EQ(ErrorOf([&] { com::Call(late, "Commit", com::Variant(c.member)); }), 0x800403FFu);
  }
  EXPECT_EQ(complete->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(ErrorOf([&] { com::Call(late, "Commit", com::Variant(com::ComPtr<com::IDispatch>(processor))); }), 438u);
}

TEST_F(PurchasingTest, ABillsCommitOfOneMemberAndAnExchangeThatFailsEndAsTheCollectionSays) {
  auto good = bills->Add();
  good->SetVendor("Acme");
  good->ExpenseLines()->Add("Rent", Money(5));
  auto unnamed = bills->Add();
  State().session.errorMode = false;
  processor->sent.clear();
  EXPECT_EQ(bills->Commit(unnamed), 1);
  ASSERT_EQ(bills->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(bills->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(bills->Errors()->Item(com::Variant(1))->Field(), "0");
  EXPECT_TRUE(processor->sent.empty());

  processor->fail = true;
  for (const bool errorMode : {false, true}) {
    State().session.errorMode = errorMode;
    EXPECT_EQ(ErrorOf([&] { bills->Commit(good); }), 0x80040401u) << errorMode;
    EXPECT_EQ(good->ObjectState(), qoObjectStateNew);
    EXPECT_TRUE(good->TxnId().empty());
  }
  processor->fail = false;
}

// The lines read again ask for the data extensions when the collection does; an exchange that
// fails reaches the reader, and the bill still waits for its lines.
TEST_F(PurchasingTest, ABillsLinesReadAgainAskForDataExtensionsAndAFailedExchangeIsRaised) {
  SetVersion(130000);
  processor->replies = {Rs("BillQueryRs", "<BillRet><TxnID>B1</TxnID><EditSequence>4</EditSequence></BillRet>")};
  ASSERT_EQ(bills->GetAll(false), 1);
  auto read = bills->Item(com::Variant(1));
  bills->SetIncludeDataExtensions(true);
  processor->fail = true;
  EXPECT_EQ(ErrorOf([&] { read->ItemLines(); }), 0x80040401u);
  processor->fail = false;
  processor->replies = {Rs("BillQueryRs", "<BillRet><TxnID>B1</TxnID><EditSequence>4</EditSequence><ExpenseLineRet>"
                                          "<TxnLineID>L1</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef>"
                                          "<Amount>7.00</Amount></ExpenseLineRet></BillRet>")};
  processor->sent.clear();
  EXPECT_EQ(read->ExpenseLines()->Count(), 1);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(Sent(processor->sent[0], "BillQueryRq"),
            "<TxnID>B1</TxnID><IncludeLineItems>true</IncludeLineItems><OwnerID>0</OwnerID>");
}

// With the linked-transactions option on, a bill's or an item receipt's lines read again ask for
// the linked transactions too; with it off they ask for the lines alone.
TEST_F(PurchasingTest, LinesReadAgainAskForTheLinkedTransactionsWhenTheOptionIsOn) {
  SetVersion(130000);
  struct Case {
    const char* kind;
    DescribedTxnList* list;
  };
  const Case cases[] = {{"Bill", bills}, {"ItemReceipt", Master<ItemReceipts>("ItemReceipts")}};
  for (const Case& c : cases) {
    for (const bool links : {true, false}) {
      SCOPED_TRACE(std::string(c.kind) + (links ? " with links" : " without links"));
      const std::string rs = std::string(c.kind) + "QueryRs";
      const std::string ret = std::string("<") + c.kind + "Ret><TxnID>T1</TxnID><EditSequence>4</EditSequence></" +
                              c.kind + "Ret>";
      processor->replies = {Rs(rs.c_str(), ret)};
      ASSERT_EQ(com::Call(com::ComPtr<com::IDispatch>(c.list), "GetAll", false).ToInt32(), 1);
      c.list->SetIncludeLinkedTxns(links);
      processor->replies = {Rs(rs.c_str(), ret)};
      processor->sent.clear();
      const com::Variant read = com::Call(com::ComPtr<com::IDispatch>(c.list), "Item", 1);
      com::Get(read, "ItemLines");
      ASSERT_EQ(processor->sent.size(), 1u);
      EXPECT_EQ(Sent(processor->sent[0], std::string(c.kind) + "QueryRq"),
                std::string("<TxnID>T1</TxnID><IncludeLineItems>true</IncludeLineItems>") +
                    (links ? "<IncludeLinkedTxns>true</IncludeLinkedTxns>" : ""));
    }
  }
}

std::string BooksRet(const char* onHand, const char* averageCost) {
  return std::string("<ItemInventoryRet><ListID>I2</ListID><Name>Books</Name><FullName>Books</FullName>") +
         "<QuantityOnHand>" + onHand + "</QuantityOnHand><AverageCost>" + averageCost +
         "</AverageCost></ItemInventoryRet>";
}

TEST_F(PurchasingTest, AnAdjustmentLineGoesAsAQuantityOrAValueChangeOnTheFiguresItsItemBrought) {
  processor->replies = {Rs("ItemQueryRs", BooksRet("3", "1")), Rs("ItemQueryRs", BooksRet("3", "1"))};
  ASSERT_TRUE(Master<Items>("Items")->GetByFullName("Books"));
  InventoryAdjustments& adjustments = *Master<InventoryAdjustments>("InventoryAdjustments");
  EXPECT_EQ(ErrorOf([&] { adjustments.Add(); }), 0x800407E3u);  // no account
  struct Case {
    float quantity;
    double value;
    const char* sent;
    const char* averageCost = "2.5";
  };
  // Ten on hand at 2.50 (or the cost given) when each line takes its item; three by the time of
  // the commit. At 2.35, which a single holds as 2.3499999, -2 misses -4.70 by a fraction of a
  // ten-thousandth: that too is a value adjustment.
  const Case cases[] = {
      {-2, 0, "<QuantityAdjustment><QuantityDifference>-0000002.00000</QuantityDifference></QuantityAdjustment>"},
      {-2, -5, "<QuantityAdjustment><QuantityDifference>-0000002.00000</QuantityDifference></QuantityAdjustment>"},
      {-2, -6, "<ValueAdjustment><NewQuantity>0000008.00000</NewQuantity><NewValue>19.00</NewValue></ValueAdjustment>"},
      {0, 3, "<ValueAdjustment><NewQuantity>0000010.00000</NewQuantity><NewValue>28.00</NewValue></ValueAdjustment>"},
      {-2, -5.01, "<ValueAdjustment><NewQuantity>0000008.00000</NewQuantity><NewValue>19.99</NewValue></ValueAdjustment>"},
      {0, 0, "<QuantityAdjustment><QuantityDifference>0000000.00000</QuantityDifference></QuantityAdjustment>"},
      {-2, -4.7, "<ValueAdjustment><NewQuantity>0000008.00000</NewQuantity><NewValue>18.80</NewValue></ValueAdjustment>",
       "2.35"},
      {-2, -4, "<QuantityAdjustment><QuantityDifference>-0000002.00000</QuantityDifference></QuantityAdjustment>",
       "2"},
  };
  auto adjustment = adjustments.Add("Rent", "", "", "Count", "", Day(2006, 3, 1));
  processor->sent.clear();
  for (const auto& c : cases) {
    processor->replies = {Rs("ItemQueryRs", BooksRet("10", c.averageCost))};
    adjustment->Lines()->Add("Books", c.quantity, Money(c.value));
  }
  EXPECT_EQ(processor->sent.size(), std::size(cases));  // the item asked for every line
  processor->replies = {Reply("<InventoryAdjustmentAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\"><InventoryAdjustmentRet><TxnID>J1</TxnID>"
                              "</InventoryAdjustmentRet></InventoryAdjustmentAddRs>")};
  processor->sent.clear();
  EXPECT_EQ(adjustments.Commit(), 0);
  ASSERT_EQ(processor->sent.size(), 1u);  // the add alone
  const std::string add = Sent(processor->sent[0], "InventoryAdjustmentAdd");
  EXPECT_EQ(add.substr(0, add.find("<InventoryAdjustmentLineAdd>")),
            "<AccountRef><FullName>Rent</FullName></AccountRef><TxnDate>2006-03-01</TxnDate><Memo>Count</Memo>");
  std::size_t at = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.quantity) + " " + std::to_string(c.value));
    const std::string line = "<InventoryAdjustmentLineAdd><ItemRef><FullName>Books</FullName></ItemRef>" +
                             std::string(c.sent) + "</InventoryAdjustmentLineAdd>";
    const std::size_t found = add.find(line, at);
    ASSERT_NE(found, std::string::npos) << add;
    at = found + line.size();
  }
  EXPECT_EQ(adjustment->TxnId(), "J1");
  EXPECT_EQ(Read<InventoryAdjustment>("<InventoryAdjustmentRet><TxnID>J7</TxnID></InventoryAdjustmentRet>")->CollectionKey(),
            "J7");

  // Saved, it takes a memo but no new number, account or line; an item must be stock.
  adjustment->SetText<F::Memo, Guard::None>("Recount");
  EXPECT_EQ(adjustment->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(ErrorOf([&] { adjustment->SetText<F::RefNumber, Guard::Restricted>("9"); }), 0x800403EAu);
  EXPECT_EQ(ErrorOf([&] { adjustment->SetAccount("Rent"); }), 0x800403EAu);
  auto fresh = adjustments.Add("Rent");
  processor->replies = {Rs("ItemQueryRs", "<ItemServiceRet><ListID>I1</ListID><Name>Hours</Name><FullName>Hours"
                                          "</FullName></ItemServiceRet>")};
  EXPECT_EQ(ErrorOf([&] { fresh->Lines()->Add("Hours", 1); }), 0x800407D2u);
  EXPECT_EQ(ErrorOf([&] { fresh->Lines()->Add(); }), 0x800407D1u);
  EXPECT_EQ(fresh->Lines()->Count(), 0);
  EXPECT_FALSE(fresh->Validate());
  EXPECT_EQ(fresh->Errors()->Item(com::Variant(1))->Field(), "Lines");
}

// Lines read from the package are fixed in number and item, though their differences still take
// a value; the lines of a request are numbered afresh each time it is written.
TEST_F(PurchasingTest, AnAdjustmentsReadLinesKeepTheirItemsAndNewLinesAreNumberedAsWritten) {
  auto read = Read<InventoryAdjustment>(
      "<InventoryAdjustmentRet><TxnID>J3</TxnID><InventoryAdjustmentLineRet><TxnLineID>L1</TxnLineID><ItemRef>"
      "<FullName>Books</FullName></ItemRef><QuantityDifference>2</QuantityDifference></InventoryAdjustmentLineRet>"
      "<InventoryAdjustmentLineRet><TxnLineID>L2</TxnLineID></InventoryAdjustmentLineRet></InventoryAdjustmentRet>");
  auto lines = read->Lines();
  ASSERT_EQ(lines->Count(), 2);
  EXPECT_EQ(lines->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(testing::RaisedText([&] { lines->Add("Books", 1); }), "800403EA invAdjLines: Field cannot be modified");
  EXPECT_EQ(testing::RaisedText([&] { lines->Remove(com::Variant(1)); }),
            "800403EA invAdjLines: Field cannot be modified");
  auto line = lines->Item(com::Variant(1));
  line->SetQuantityDifference(5);
  line->SetValueDifference(Money(3));
  EXPECT_EQ(line->QuantityDifference(), 5.0f);
  processor->replies = {Rs("ItemQueryRs", BooksRet("10", "2.5"))};
  EXPECT_EQ(testing::RaisedText([&] { line->SetItem("Books"); }),
            "800403EA InventoryAdjustmentLine: Field cannot be modified");
  EXPECT_EQ(processor->sent.size(), 1u);  // asked first
  for (const auto& [key, exists] : std::vector<std::pair<std::int32_t, bool>>{{0, false}, {1, true}, {2, true}, {3, false}})
    EXPECT_EQ(lines->ItemExists(com::Variant(key)), exists) << key;
  EXPECT_NE(ErrorOf([&] { lines->Item(com::Variant(3)); }), 0u);
  lines->Clear();
  EXPECT_EQ(lines->Count(), 0);
  EXPECT_EQ(lines->ObjectState(), qoObjectStateClean);

  auto fresh = com::MakeObject<InventoryAdjustment>();
  for (int i = 0; i < 3; ++i) {
    processor->replies = {Rs("ItemQueryRs", BooksRet("10", "2.5"))};
    fresh->Lines()->Add("Books", static_cast<float>(i + 1));
  }
  fresh->Lines()->Remove(com::Variant(2));
  Form(*fresh, 0);
  const auto held = fresh->Lines()->Lines();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0]->LineKey(), "1");
  EXPECT_EQ(held[1]->LineKey(), "2");
  EXPECT_EQ(held[1]->QuantityDifference(), 3.0f);
}

// An adjustment is dated now; its customer and class follow their own rules for an empty name,
// and once saved only its memo and number change, with no change of state.
// A line read from a reply names its item by the ListID the reply gave, and an element it does
// not know is passed over.
TEST_F(PurchasingTest, AnAdjustmentLineReadBackNamesItsItemByListID) {
  xml::Document doc;
  doc.LoadXml("<InventoryAdjustmentLineRet><TxnLineID>L1</TxnLineID><ItemRef><ListID>I2</ListID>"
              "<FullName>Books</FullName></ItemRef><QuantityDifference>2</QuantityDifference><Mystery>x</Mystery>"
              "</InventoryAdjustmentLineRet>");
  invAdjLine line;
  line.FromDom(*doc.documentElement());
  EXPECT_EQ(line.TxnLineId(), "L1");
  EXPECT_EQ(line.Item(), "Books");
  xmlBldr b;
  line.XMLInsert(b);
  EXPECT_EQ(b.GetXML().ToString(),
            "<InventoryAdjustmentLineAdd><ItemRef><ListID>I2</ListID></ItemRef><QuantityAdjustment>"
            "<QuantityDifference>0000002.00000</QuantityDifference></QuantityAdjustment></InventoryAdjustmentLineAdd>");
}

// The package's value adjustment takes no new value from qbXML 10.0 (its 13.0 schema allows the
// element no occurrence): such a line is refused when written, a quantity change still goes.
TEST_F(PurchasingTest, AValueAdjustmentIsRefusedWhereThePackageTakesNoNewValue) {
  xml::Document doc;
  doc.LoadXml("<InventoryAdjustmentLineRet><ItemRef><ListID>I2</ListID></ItemRef></InventoryAdjustmentLineRet>");
  for (const std::int64_t version : {60000, 100000, 130000}) {
    SetVersion(version);
    invAdjLine line;
    line.FromDom(*doc.documentElement());
    line.SetQuantityDifference(2);
    xmlBldr quantity;
    line.XMLInsert(quantity);
    EXPECT_NE(quantity.GetXML().ToString().find("<QuantityAdjustment>"), std::string::npos) << version;
    line.SetValueDifference(Money(5));
    xmlBldr value;
    EXPECT_EQ(ErrorOf([&] { line.XMLInsert(value); }), version >= 100000 ? 0x800403EDu : 0u) << version;
  }
}

TEST_F(PurchasingTest, AnAdjustmentsSettersAndFormsFollowItsState) {
  processor->replies = {Rs("CustomerQueryRs", "<CustomerRet><ListID>C1</ListID><Name>Ann</Name><FullName>Ann</FullName>"
                                              "</CustomerRet>"),
                        Rs("ClassQueryRs", "<ClassRet><ListID>K1</ListID><Name>Gala</Name><FullName>Gala</FullName>"
                                           "</ClassRet>")};
  ASSERT_EQ(Master<Customers>("Customers")->GetAll(), 1);
  ASSERT_EQ(Master<Classes>("Classes")->GetAll(), 1);
  const double before = com::Now();
  auto fresh = com::MakeObject<InventoryAdjustment>();
  EXPECT_GE(fresh->TxnDate().days, before);
  EXPECT_LE(fresh->TxnDate().days, com::Now());
  EXPECT_EQ(fresh->RefName<F::Customer>(), "");
  EXPECT_EQ(fresh->Lines()->Count(), 0);
  EXPECT_FALSE(fresh->Validate());
  ASSERT_EQ(fresh->Errors()->Count(), 1);
  EXPECT_EQ(std::uint32_t(fresh->Errors()->Item(com::Variant(1))->Number()), 0x800407E6u);

  fresh->SetAccount("Rent");
  fresh->SetCustomer("Ann");
  fresh->SetClass("Gala");
  fresh->SetCustomer("");  // an empty customer changes nothing
  EXPECT_EQ(fresh->RefName<F::Customer>(), "Ann");
  fresh->SetClass("");  // an empty class clears it
  EXPECT_EQ(fresh->RefName<F::Class>(), "");
  EXPECT_EQ(ErrorOf([&] { fresh->SetAccount(""); }), 0x800407E3u);
  EXPECT_EQ(fresh->RefName<F::Account>(), "Rent");
  fresh->SetTxnNumberValue(12);
  fresh->SetTxnDate(com::Date{});
  EXPECT_EQ(Form(*fresh, 0), "<AccountRef><FullName>Rent</FullName></AccountRef><TxnDate>None</TxnDate>"
                             "<CustomerRef><FullName>Ann</FullName></CustomerRef><Memo></Memo>");

  auto read = Read<InventoryAdjustment>(
      "<InventoryAdjustmentRet><TxnID>J2</TxnID><EditSequence>3</EditSequence><TxnDate>2006-03-01</TxnDate>"
      "<AccountRef><FullName>Rent</FullName></AccountRef><Mystery>x</Mystery></InventoryAdjustmentRet>");
  EXPECT_EQ(read->CollectionKey(), "J2");
  read->SetText<F::Memo, Guard::None>("Recount");
  read->SetTxnNumberValue(7);
  EXPECT_EQ(read->TxnNumber(), 7);
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  struct Refusal {
    const char* what;
    std::function<void()> set;
    std::uint32_t error;
  };
  const Refusal refusals[] = {
      {"date", [&] { read->SetTxnDate(Day(2006, 3, 2)); }, 0x800403EAu},
      {"number", [&] { read->SetText<F::RefNumber, Guard::Restricted>("R9"); }, 0x800403EAu},
      {"account", [&] { read->SetAccount("Rent"); }, 0x800403EAu},
      {"class", [&] { read->SetClass("Gala"); }, 0x800403EAu},
      {"a customer that exists", [&] { read->SetCustomer("Ann"); }, 0x800403EAu},
      {"a customer that does not", [&] { read->SetCustomer("Nobody"); }, 0x800407E2u},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(ErrorOf(r.set), r.error) << r.what;
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(read->Text<F::RefNumber>(), "");  // nothing of a refused change is kept
  EXPECT_EQ(read->TxnDate().days, Day(2006, 3, 1).days);
  // Read without its lines it fails its check in any state, and it is never modified.
  EXPECT_FALSE(read->Validate());
  try {
    Form(*read, 1);
    ADD_FAILURE() << "the modify raised nothing";
  } catch (const com::ComError& e) {
    EXPECT_EQ(std::uint32_t(e.number()), 0x800403EBu);
    EXPECT_EQ(e.source(), "Tandrel: InventoryAdjustment");
    EXPECT_EQ(e.description(), "ModRq not supported");
  }
}

TEST_F(PurchasingTest, ABuildIsAddedWithItsQuantityAndNeverChangedOnceSaved) {
  processor->replies = {Rs("ItemQueryRs", "<ItemInventoryAssemblyRet><ListID>K1</ListID><Name>Kit</Name><FullName>Kit"
                                          "</FullName></ItemInventoryAssemblyRet>")};
  AssemblyBuilds& builds = *Master<AssemblyBuilds>("AssemblyBuilds");
  // A new build is dated the moment it was made, not midnight.
  const double before = com::Now();
  auto made = com::MakeObject<AssemblyBuild>();
  EXPECT_GE(made->TxnDate().days, before);
  EXPECT_LE(made->TxnDate().days, com::Now());
  auto build = builds.Add("Kit", Day(2006, 3, 1), "", "", 4);
  EXPECT_EQ(Form(*build, 0),
            "<ItemInventoryAssemblyRef><FullName>Kit</FullName></ItemInventoryAssemblyRef><TxnDate>2006-03-01</TxnDate>"
            "<RefNumber></RefNumber><Memo></Memo><QuantityToBuild>0000004.00000</QuantityToBuild>");
  EXPECT_EQ(ErrorOf([&] { build->SetItem("Hours"); }), 0x800407DEu);
  // The item goes by its ListID when the build holds one; with neither name the add has no item.
  {
    auto held = Read<AssemblyBuild>("<BuildAssemblyRet><TxnID>B2</TxnID><ItemInventoryAssemblyRef><ListID>K1</ListID>"
                                    "<FullName>Kit</FullName></ItemInventoryAssemblyRef><TxnDate>2006-03-01</TxnDate>"
                                    "</BuildAssemblyRet>");
    EXPECT_EQ(Form(*held, 0),
              "<ItemInventoryAssemblyRef><ListID>K1</ListID></ItemInventoryAssemblyRef><TxnDate>2006-03-01</TxnDate>"
              "<RefNumber></RefNumber><Memo></Memo><QuantityToBuild>0000000.00000</QuantityToBuild>");
    auto bare = com::MakeObject<AssemblyBuild>();
    EXPECT_EQ(Form(*bare, 0).rfind("<TxnDate>", 0), 0u);
  }
  // The builds' queries take their own arguments: no lines, paid status or links.
  struct Query {
    const char* what;
    std::function<void()> query;
    const char* sent;
  };
  const Query queries[] = {
      {"macro, at most 3", [&] { builds.GetByDateMacro(1, false, 3); },
       "<BuildAssemblyQueryRq><MaxReturned>3</MaxReturned><TxnDateRangeFilter><DateMacro>ThisWeekToDate</DateMacro>"
       "</TxnDateRangeFilter></BuildAssemblyQueryRq>"},
      {"modified, no macro", [&] { builds.GetByDateMacro(0, true); },
       "<BuildAssemblyQueryRq><ModifiedDateRangeFilter></ModifiedDateRangeFilter></BuildAssemblyQueryRq>"},
      {"modified span, at most 5", [&] { builds.GetByDateSpan({}, Day(2006, 3, 2), true, 5); },
       "<BuildAssemblyQueryRq><MaxReturned>5</MaxReturned><ModifiedDateRangeFilter><ToModifiedDate>"
       "2006-03-02T00:00:00</ToModifiedDate></ModifiedDateRangeFilter></BuildAssemblyQueryRq>"},
      {"all, the limit not sent", [&] { builds.GetAll(5); }, "<BuildAssemblyQueryRq requestID = \"1\"></BuildAssemblyQueryRq>"},
      {"one id, lines asked for nothing", [&] { builds.GetByTxnID("B9", true); },
       "<BuildAssemblyQueryRq><TxnID>B9</TxnID></BuildAssemblyQueryRq>"},
  };
  for (const auto& q : queries) {
    processor->replies = {NoMatch("BuildAssemblyQueryRs")};
    processor->sent.clear();
    q.query();
    ASSERT_EQ(processor->sent.size(), 1u) << q.what;
    EXPECT_EQ(testing::MessageBody(processor->sent.back()), q.sent) << q.what;
  }
  // The package's modified-date filter takes no macro: refused before anything is sent.
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { builds.GetByDateMacro(1, true); }), 0x800403EBu);
  EXPECT_TRUE(processor->sent.empty());
  // Through dispatch every argument of `Add` is required, and a date of 0 comes back as the present.
  com::ComPtr<com::IDispatch> late(&builds);
  EXPECT_NE(ErrorOf([&] { com::Call(late, "Add", std::string("Kit")); }), 0u);
  com::Variant when{com::Date{}};
  const double asked = com::Now();
  com::Call(late, "Add", std::string(""), com::Ref(when), std::string("R1"), std::string(""), 2.0f);
  EXPECT_GE(when.ToDate().days, asked);
  auto saved = Read<AssemblyBuild>("<BuildAssemblyRet><TxnID>B1</TxnID><QuantityToBuild>2</QuantityToBuild>"
                                   "<QuantityCanBuild>5</QuantityCanBuild></BuildAssemblyRet>");
  EXPECT_FLOAT_EQ(saved->QuantityOf<F::QuantityCanBuild>(), 5);
  EXPECT_EQ(ErrorOf([&] { saved->SetText<F::Memo, Guard::Plain>("x"); }), 0u);
  EXPECT_EQ(saved->ObjectState(), qoObjectStateDirty);
  // Its date is taken as well, by name too, and marks it Dirty.
  auto dated = Read<AssemblyBuild>("<BuildAssemblyRet><TxnID>B3</TxnID><TxnDate>2006-03-01</TxnDate></BuildAssemblyRet>");
  EXPECT_EQ(ErrorOf([&] { com::Put(com::ComPtr<com::IDispatch>(dated.get()), "TxnDate", Day(2006, 3, 2)); }), 0u);
  EXPECT_EQ(dated->TxnDate().days, Day(2006, 3, 2).days);
  EXPECT_EQ(dated->ObjectState(), qoObjectStateDirty);

  // A saved build changed since: the commit stops there, and nothing goes, not even a new one.
  processor->replies = {Rs("BuildAssemblyQueryRs", "<BuildAssemblyRet><TxnID>B1</TxnID></BuildAssemblyRet>")};
  builds.Clear();
  ASSERT_EQ(builds.GetAll(), 1);
  builds.Item(com::Variant(1))->SetQuantityOf<F::QuantityToBuild, Guard::Plain>(3);
  EXPECT_EQ(builds.Item(com::Variant(1))->ObjectState(), qoObjectStateDirty);
  auto fresh = builds.Add("Kit", Day(2006, 3, 1), "", "", 1);
  processor->sent.clear();
  State().session.errorMode = false;
  const auto raised = [&] {
    try {
      builds.Commit();
    } catch (const com::ComError& e) {
      return std::make_pair(static_cast<std::uint32_t>(e.number()), e.description());
    }
    return std::make_pair(0u, std::string());
  }();
  EXPECT_EQ(raised, std::make_pair(0x800403EBu, std::string("Modify not allowed")));
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(builds.Errors()->Count(), 0);

  // An error left on a build holds it back until the caller clears it.
  fresh->Errors()->Add(1, "x", "left over");
  EXPECT_FALSE(fresh->Validate());
  fresh->Errors()->Clear();
  EXPECT_TRUE(fresh->Validate());
}

// A refused item keeps the build's item; a reply fills only what it holds and passes over
// what it does not know; a build has no answer form.
TEST_F(PurchasingTest, ABuildKeepsItsItemWhenRefusedAndWhatAReplyLeavesOut) {
  // An inventory part the company holds is no assembly either.
  processor->replies = {Rs("ItemQueryRs", "<ItemInventoryAssemblyRet><ListID>K1</ListID><Name>Kit</Name><FullName>Kit"
                                          "</FullName></ItemInventoryAssemblyRet>"),
                        Rs("ItemQueryRs", "<ItemInventoryRet><ListID>W1</ListID><Name>Widget</Name><FullName>Widget"
                                          "</FullName></ItemInventoryRet>")};
  auto build = Master<AssemblyBuilds>("AssemblyBuilds")->Add("Kit", Day(2006, 3, 1), "R1", "", 1);
  for (const char* name : {"Widget", "Hours", ""}) {
    EXPECT_EQ(testing::RaisedText([&] { build->SetItem(name); }), "800407DE Tandrel:BuildAssembly: Item code does not exist")
        << name;
    EXPECT_EQ(build->Item(), "Kit") << name;
    EXPECT_EQ(build->ObjectState(), qoObjectStateNew) << name;
  }
  EXPECT_TRUE(Master<Items>("Items")->ItemExists(com::Variant("Widget")));
  auto read = Read<AssemblyBuild>("<BuildAssemblyRet><TxnID>B1</TxnID><RefNumber>7</RefNumber><Memo>first</Memo>"
                                  "</BuildAssemblyRet>");
  xml::Document doc;
  doc.LoadXml("<BuildAssemblyRet><Memo>second</Memo><Mystery>x</Mystery></BuildAssemblyRet>");
  read->FromDom(*doc.documentElement());
  EXPECT_EQ(read->Text<F::RefNumber>(), "7");
  EXPECT_EQ(read->Text<F::Memo>(), "second");
  EXPECT_EQ(read->TxnId(), "B1");
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  xmlBldr b;
  EXPECT_EQ(read->XMLQueryRs(b), 0);
  EXPECT_EQ(b.GetXML().ToString(), "");
}

TEST_F(PurchasingTest, ABillPaymentIsWrittenByItsMethodAndQueriedForBothKinds) {
  BillPayments& payments = *Master<BillPayments>("BillPayments");
  // The payee is looked for among every name.
  processor->replies = {Rs("EntityQueryRs", "<VendorRet><FullName>Acme</FullName><Name>Acme</Name></VendorRet>")};
  auto payment = payments.Add("Acme", {}, Day(2006, 3, 1), "AP", "Rent", "", false, "", 0, "101");
  struct Case {
    const char* what;
    std::function<void()> set;
    const char* body;
  };
  const Case cases[] = {
      // A card payment keeps its number whatever IsToBePrinted says; the amount is never sent.
      {"no method: a card", [&] {
         payment->SetIsToBePrinted(true);
         payment->SetAmount(Money(12.5));
       },
       "<PayeeEntityRef><FullName>Acme</FullName></PayeeEntityRef><APAccountRef><FullName>AP</FullName></APAccountRef><TxnDate>"
       "2006-03-01</TxnDate><RefNumber>101</RefNumber><Memo></Memo>"},
      {"a check", [&] {
         payment->SetPaymentMethod(1);
         payment->SetIsToBePrinted(false);
       },
       "<PayeeEntityRef><FullName>Acme</FullName></PayeeEntityRef><APAccountRef><FullName>AP</FullName></APAccountRef><TxnDate>"
       "2006-03-01</TxnDate><BankAccountRef><FullName>Rent</FullName></BankAccountRef><RefNumber>101</RefNumber><Memo></Memo>"},
      {"a check to print has no number", [&] { payment->SetIsToBePrinted(true); },
       "<PayeeEntityRef><FullName>Acme</FullName></PayeeEntityRef><APAccountRef><FullName>AP</FullName></APAccountRef><TxnDate>"
       "2006-03-01</TxnDate><BankAccountRef><FullName>Rent</FullName></BankAccountRef><IsToBePrinted>1</IsToBePrinted>"
       "<Memo></Memo>"},
      {"no memo at 2.1", [&] { SetVersion(21000); },
       "<PayeeEntityRef><FullName>Acme</FullName></PayeeEntityRef><APAccountRef><FullName>AP</FullName></APAccountRef><TxnDate>"
       "2006-03-01</TxnDate><BankAccountRef><FullName>Rent</FullName></BankAccountRef><IsToBePrinted>1</IsToBePrinted>"},
  };
  for (const auto& c : cases) {
    c.set();
    EXPECT_EQ(Form(*payment, 0), c.body) << c.what;
  }
  SetVersion(60000);
  for (std::int32_t outside : {0, 3}) {
    EXPECT_EQ(ErrorOf([&] { payment->SetPaymentMethod(outside); }), 0x80040A8Cu) << outside;
    EXPECT_EQ(payment->PaymentMethod(), 1) << outside;
  }
  EXPECT_EQ(ErrorOf([&] { payment->SetBankAccount("Nowhere"); }), 0x800407E3u);

  // Each query asks for checks, then card payments, and each payment knows its kind.
  processor->replies = {Rs("BillPaymentCheckQueryRs", "<BillPaymentCheckRet><TxnID>P1</TxnID></BillPaymentCheckRet>"),
                        Rs("BillPaymentCreditCardQueryRs",
                           "<BillPaymentCreditCardRet><TxnID>P2</TxnID></BillPaymentCreditCardRet>")};
  processor->sent.clear();
  BillPayments reader;
  EXPECT_EQ(reader.GetByRefNumber("1", "9", true, 0, 3), 2);
  ASSERT_EQ(processor->sent.size(), 2u);
  EXPECT_EQ(Sent(processor->sent[0], "BillPaymentCheckQueryRq"),
            "<RefNumberRangeFilter><FromRefNumber>1</FromRefNumber><ToRefNumber>9</ToRefNumber></RefNumberRangeFilter>"
            "<IncludeLineItems>true</IncludeLineItems>");
  EXPECT_NE(processor->sent[1].find("<BillPaymentCreditCardQueryRq>"), std::string::npos);
  EXPECT_EQ(reader.Item(com::Variant(1))->PaymentMethod(), 1);
  EXPECT_EQ(reader.Item(com::Variant(2))->PaymentMethod(), 2);
  EXPECT_EQ(reader.Item(com::Variant(2))->CollectionKey(), "P2");
  EXPECT_EQ(ErrorOf([&] { reader.GetByEntity({}); }), 0x800403FBu);
  // By name too, a query asks for both kinds.
  processor->replies = {NoMatch("BillPaymentCheckQueryRs"), NoMatch("BillPaymentCreditCardQueryRs")};
  processor->sent.clear();
  com::ComPtr<com::IDispatch> byName(Master<BillPayments>("BillPayments"));
  EXPECT_EQ(com::Call(byName, "GetAll", false).ToInt32(), 0);  // a load replaces the unsent payment too
  ASSERT_EQ(processor->sent.size(), 2u);
  EXPECT_NE(processor->sent[0].find("<BillPaymentCheckQueryRq>"), std::string::npos);
  // Saved, its number and accounts are fixed (a name that names nothing is refused as such);
  // its method may still be told.
  auto saved = reader.Item(com::Variant(1));
  EXPECT_EQ(ErrorOf([&] { saved->SetRefNumber("7"); }), 0x800403EAu);
  EXPECT_EQ(ErrorOf([&] { saved->SetAPAccount("AP"); }), 0x800403EAu);
  EXPECT_EQ(ErrorOf([&] { saved->SetBankAccount("Nowhere"); }), 0x800407E3u);
  EXPECT_EQ(saved->APAccount(), "");
  saved->SetPaymentMethod(2);
  EXPECT_EQ(saved->PaymentMethod(), 2);
  EXPECT_EQ(saved->ObjectState(), qoObjectStateClean);
}

// Any name of the company may be paid; the bank account's ListID comes from a reply only, and
// a payment validates with nothing set.
TEST_F(PurchasingTest, ABillPaymentPaysAnyNameAndTakesItsBankListIdFromAReply) {
  BillPayments& payments = *Master<BillPayments>("BillPayments");
  processor->replies = {Rs("EntityQueryRs", "<CustomerRet><ListID>C9</ListID><FullName>Ann</FullName><Name>Ann</Name>"
                                            "</CustomerRet>")};
  auto payment = payments.Add("Ann", {}, Day(2006, 3, 1), "AP", "Rent", "", false, "", 1, "");
  EXPECT_EQ(payment->Payee(), "Ann");
  payment->SetPayee("");  // changes nothing
  EXPECT_EQ(payment->Payee(), "Ann");
  EXPECT_EQ(payment->BankAccount(), "Rent");
  EXPECT_EQ(payment->BankAccountListID(), "");
  auto read = Read<BillPayment>("<BillPaymentCheckRet><TxnID>P1</TxnID><BankAccountRef><ListID>B7</ListID><FullName>"
                                "Rent</FullName></BankAccountRef></BillPaymentCheckRet>");
  EXPECT_EQ(read->BankAccountListID(), "B7");
  EXPECT_EQ(read->BankAccount(), "Rent");
  // Its key is the caller's to set, saved or not.
  const com::Variant late(com::ComPtr<com::IDispatch>(read.get()));
  EXPECT_EQ(com::Get(late, "CollectionKey").ToString(), "P1");
  com::Put(late, "CollectionKey", com::Variant("mine"));
  EXPECT_EQ(com::Get(late, "CollectionKey").ToString(), "mine");
  auto bare = com::MakeObject<BillPayment>();
  EXPECT_TRUE(bare->Validate());
  EXPECT_EQ(bare->Errors()->Count(), 0);
}

TEST_F(PurchasingTest, ABillPaymentIsDeletedAsItsKindAndOneNeitherPassFindsIsRefusedUnsent) {
  auto payments = com::MakeObject<BillPayments>();
  struct Case {
    const char* what;
    std::vector<std::string> replies;
    const char* type;  // the delete's type; null: refused before it is sent
  };
  const std::string card = Rs("BillPaymentCreditCardQueryRs",
                              "<BillPaymentCreditCardRet><TxnID>P9</TxnID></BillPaymentCreditCardRet>");
  const std::string deleted = Rs("TxnDelRs", "<TxnDelType>BillPaymentCreditCard</TxnDelType><TxnID>P9</TxnID>");
  const Case cases[] = {
      {"a card payment found by the second pass", {NoMatch("BillPaymentCheckQueryRs"), card, deleted},
       "BillPaymentCreditCard"},
      {"the same payment, now held: no query", {deleted}, "BillPaymentCreditCard"},
      {"a payment neither pass finds", {NoMatch("BillPaymentCheckQueryRs"), NoMatch("BillPaymentCreditCardQueryRs")},
       nullptr},
  };
  for (const auto& c : cases) {
    processor->replies.assign(c.replies.begin(), c.replies.end());
    processor->sent.clear();
    const char* id = c.type ? "P9" : "P0";
    if (c.type) {
      EXPECT_EQ(payments->Delete(id, false), 0) << c.what;
      EXPECT_EQ(Sent(processor->sent.back(), "TxnDelType"), c.type) << c.what;
    } else {
      try {
        payments->Delete(id);
        ADD_FAILURE() << c.what << ": not refused";
      } catch (const com::ComError& e) {
        EXPECT_EQ(std::make_tuple(static_cast<std::uint32_t>(e.number()), e.source(), e.description()),
                  std::make_tuple(0x80040407u, std::string("BillPayment"),
                                  std::string("An invalid list or txn ID was passed.")))
            << c.what;
      }
      for (const auto& message : processor->sent) EXPECT_EQ(message.find("<TxnDelRq"), std::string::npos) << c.what;
    }
    EXPECT_EQ(processor->sent.size(), c.replies.size()) << c.what;
    EXPECT_EQ(payments->Count(), 1) << c.what;  // kept: bRemove was False
  }
}

TEST_F(PurchasingTest, AFullBillPaymentCommitNumbersEveryPaymentAndKeysTheAddedOneByItsTxnId) {
  BillPayments& payments = *Master<BillPayments>("BillPayments");
  processor->replies = {Rs("BillPaymentCheckQueryRs", "<BillPaymentCheckRet><TxnID>P1</TxnID></BillPaymentCheckRet>"),
                        Rs("BillPaymentCreditCardQueryRs",
                           "<BillPaymentCreditCardRet><TxnID>P2</TxnID></BillPaymentCreditCardRet>")};
  ASSERT_EQ(payments.GetAll(), 2);
  processor->replies = {Rs("EntityQueryRs", "<VendorRet><FullName>Acme</FullName><Name>Acme</Name></VendorRet>")};
  auto added = payments.Add("Acme", {}, Day(2006, 3, 1), "AP", "Rent", "", false, "", qbBillPaymentMethodCheck, "5");
  added->AppliedToTxns()->Add("B1", Money(10));
  const auto held = added->AppliedToTxns();
  processor->replies = {Reply("<BillPaymentCheckAddRs requestID=\"3\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\"><BillPaymentCheckRet><TxnID>P3</TxnID><AppliedToTxnRet>"
                              "<TxnID>B1</TxnID><Amount>10.00</Amount></AppliedToTxnRet><AppliedToTxnRet><TxnID>B2"
                              "</TxnID><Amount>4.00</Amount></AppliedToTxnRet></BillPaymentCheckRet>"
                              "</BillPaymentCheckAddRs>")};
  processor->sent.clear();
  EXPECT_EQ(payments.Commit(), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("<BillPaymentCheckAddRq requestID = \"3\">"), std::string::npos);
  EXPECT_EQ(added->ObjectState(), qoObjectStateClean);
  // The reply's lines come in a new collection; the one the caller held keeps its own line.
  EXPECT_NE(added->AppliedToTxns().get(), held.get());
  EXPECT_EQ(added->AppliedToTxns()->Count(), 2);
  EXPECT_EQ(held->Count(), 1);
  std::vector<std::string> keys;
  for (int at = 1; at <= payments.Count(); ++at) keys.push_back(payments.Item(com::Variant(at))->CollectionKey());
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "2", "P3"}));
}

// A changed payment has no modify request: the commit ends at it, with nothing sent and the
// payments before it (and itself) already numbered, whatever the error mode.
TEST_F(PurchasingTest, AChangedBillPaymentEndsTheCommitBeforeAnythingIsSent) {
  BillPayments& payments = *Master<BillPayments>("BillPayments");
  processor->replies = {Rs("BillPaymentCheckQueryRs", "<BillPaymentCheckRet><TxnID>P1</TxnID></BillPaymentCheckRet>"
                                                      "<BillPaymentCheckRet><TxnID>P2</TxnID></BillPaymentCheckRet>")};
  ASSERT_EQ(payments.GetByDateMacro(0), 2);
  payments.Item(com::Variant(2))->SetObjectState(qoObjectStateDirty);  // changed by another route
  processor->replies = {Rs("EntityQueryRs", "<VendorRet><FullName>Acme</FullName><Name>Acme</Name></VendorRet>")};
  auto added = payments.Add("Acme", {}, Day(2006, 3, 1), "AP", "Rent", "", false, "", qbBillPaymentMethodCheck, "5");
  added->AppliedToTxns()->Add("B1", Money(10));
  for (const bool errorMode : {true, false}) {
    State().session.errorMode = errorMode;
    processor->sent.clear();
    try {
      payments.Commit();
      ADD_FAILURE() << "the changed payment was not refused";
    } catch (const com::ComError& e) {
      EXPECT_EQ(std::make_tuple(static_cast<std::uint32_t>(e.number()), e.source(), e.description()),
                std::make_tuple(0x800403EBu, std::string("Tandrel: BillPayment"), std::string("Modify not supported")));
    }
    EXPECT_TRUE(processor->sent.empty());
    std::vector<std::string> keys;
    for (int at = 1; at <= payments.Count(); ++at) keys.push_back(payments.Item(com::Variant(at))->CollectionKey());
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "2", ""}));
    EXPECT_EQ(added->ObjectState(), qoObjectStateNew);
  }
  // Committed alone it is refused the same way.
  EXPECT_EQ(ErrorOf([&] { payments.Commit(payments.Item(com::Variant(2))); }), 0x800403EBu);
  EXPECT_TRUE(processor->sent.empty());
}

// Adjustments not yet committed have no keys: a failed check names each by its position.
TEST_F(PurchasingTest, AdjustmentsThatFailTheirCheckAreNamedByPosition) {
  InventoryAdjustments& adjustments = *Master<InventoryAdjustments>("InventoryAdjustments");
  adjustments.Add("Rent");
  adjustments.Add("Rent");
  EXPECT_FALSE(adjustments.Validate());
  std::vector<std::string> fields;
  for (int i = 1; i <= adjustments.Errors()->Count(); ++i)
    fields.push_back(adjustments.Errors()->Item(com::Variant(i))->Field());
  EXPECT_EQ(fields, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(adjustments.Item(com::Variant(2))->CollectionKey(), "");  // not renumbered
}

// The adjustments' collection: its master rule, its name-list checks, its look-up by TxnID,
// its refused delete and a commit that sends only what is new and checked.
TEST_F(PurchasingTest, AdjustmentsCheckNamesLookUpHeldOnesAndCommitOnlyTheNewOnesThatPass) {
  InventoryAdjustments own;
  EXPECT_EQ(ErrorOf([&] { own.Add("Rent"); }), 0x800403FDu);
  EXPECT_EQ(own.Count(), 0);

  // A list without bounds, or two names with their children: recorded and answered, unsent.
  com::ComPtr<com::IDispatch> late(com::MakeObject<InventoryAdjustments>());
  const com::Variant two(com::SafeArray::FromVector(std::vector<com::Variant>{com::Variant("A"), com::Variant("B")}, 0));
  struct Refusal {
    com::Variant list;
    bool children;
    std::uint32_t number;
  };
  processor->sent.clear();
  for (const Refusal& r : {Refusal{com::Variant(), false, 0x800403FBu}, Refusal{two, true, 0x80040640u}}) {
    EXPECT_EQ(static_cast<std::uint32_t>(com::Call(late, "GetByEntity", r.list, r.children).ToInt32()), r.number);
    const auto errors = com::Get(late, "Errors");
    ASSERT_EQ(com::Get(errors, "Count").ToInt32(), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(com::Get(com::Call(errors, "Item", 1), "Number").ToInt32()), r.number);
  }
  EXPECT_TRUE(processor->sent.empty());

  // A second look-up by TxnID answers from the collection without a request.
  InventoryAdjustments& adjustments = *Master<InventoryAdjustments>("InventoryAdjustments");
  processor->replies = {Rs("InventoryAdjustmentQueryRs",
                           "<InventoryAdjustmentRet><TxnID>J1</TxnID><InventoryAdjustmentLineRet><TxnLineID>L1"
                           "</TxnLineID><ItemRef><FullName>Books</FullName></ItemRef></InventoryAdjustmentLineRet>"
                           "</InventoryAdjustmentRet>")};
  auto first = adjustments.GetByTxnID("J1");
  ASSERT_TRUE(first);
  processor->sent.clear();
  EXPECT_EQ(adjustments.GetByTxnID("J1").get(), first.get());
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(adjustments.Item(com::Variant("J1")).get(), first.get());  // held under its TxnID

  // A delete the package refuses raises its message and keeps the collection.
  processor->replies = {Reply("<TxnDelRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                              "statusMessage=\"No such transaction\"/>")};
  EXPECT_EQ(ErrorOf([&] { adjustments.Delete("J1", true); }), 0x80040402u);
  EXPECT_EQ(adjustments.Count(), 1);

  // Only read members: nothing is sent.
  processor->sent.clear();
  EXPECT_EQ(adjustments.Commit(), 0);
  EXPECT_TRUE(processor->sent.empty());

  // A new one with a line goes and is read back; one without lines is named by its place.
  processor->replies = {Rs("ItemQueryRs", BooksRet("10", "2.5"))};
  auto lined = adjustments.Add("Rent");
  lined->Lines()->Add("Books", 1, Money(0));
  auto bare = adjustments.Add("Rent");
  processor->replies = {Reply("<InventoryAdjustmentAddRs requestID=\"2\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\"><InventoryAdjustmentRet><TxnID>J2</TxnID>"
                              "</InventoryAdjustmentRet></InventoryAdjustmentAddRs>")};
  processor->sent.clear();
  State().session.errorMode = false;
  EXPECT_EQ(adjustments.Commit(), 1);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("<InventoryAdjustmentAddRq requestID = \"2\">"), std::string::npos);
  EXPECT_EQ(processor->sent[0].find("requestID = \"3\""), std::string::npos);
  EXPECT_EQ(lined->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(lined->CollectionKey(), "J2");
  EXPECT_EQ(bare->ObjectState(), qoObjectStateNew);
  auto error = adjustments.Errors()->Item(com::Variant(1));
  EXPECT_EQ(static_cast<std::uint32_t>(error->Number()), 0x800403F3u);
  EXPECT_EQ(error->Field(), "3");
  EXPECT_EQ(adjustments.Count(), 3);
}

// An adjustment committed alone that fails its check is named "0", whatever its place; a commit
// leaves the adjustments' data extensions alone, changed or not.
TEST_F(PurchasingTest, AnAdjustmentsCommitNamesAFailingMemberZeroAndSavesNoDataExtensions) {
  SetVersion(60000);
  State().session.errorMode = false;
  InventoryAdjustments& adjustments = *Master<InventoryAdjustments>("InventoryAdjustments");
  State().session.dataExtensionsGUID = "{A1000000-0000-0000-0000-000000000001}";
  processor->replies = {Rs("InventoryAdjustmentQueryRs",
                           "<InventoryAdjustmentRet><TxnID>J1</TxnID><InventoryAdjustmentLineRet><TxnLineID>L1"
                           "</TxnLineID><ItemRef><FullName>Books</FullName></ItemRef></InventoryAdjustmentLineRet>"
                           "<DataExtRet><OwnerID>{A1000000-0000-0000-0000-000000000001}</OwnerID>"
                           "<DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>Red"
                           "</DataExtValue></DataExtRet></InventoryAdjustmentRet>"),
                        Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>{A1000000-0000-0000-0000-000000000001}</OwnerID><DataExtName>"
                              "Fund</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>"
                              "InventoryAdjustment</AssignToObject></DataExtDefRet></DataExtDefQueryRs>")};
  ASSERT_EQ(adjustments.GetAll(), 1);
  auto read = adjustments.Item(com::Variant(1));
  auto fund = read->ApplicationFields()->Item(com::Variant("Fund"));
  com::Put(fund, "ValueAsString", "Blue");
  ASSERT_EQ(fund->ObjectState(), qoObjectStateDirty);

  auto bare = adjustments.Add("Rent");
  processor->sent.clear();
  EXPECT_EQ(adjustments.Commit(bare), 1);
  auto error = adjustments.Errors()->Item(com::Variant(1));
  EXPECT_EQ(static_cast<std::uint32_t>(error->Number()), 0x800403F3u);
  EXPECT_EQ(error->Field(), "0");
  adjustments.Remove(com::Variant(2));
  EXPECT_EQ(adjustments.Commit(), 0);
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(fund->ObjectState(), qoObjectStateDirty);

  // In the error mode a commit that sends nothing raises what the collection's last reply said.
  processor->replies = {Reply("<InventoryAdjustmentQueryRs requestID=\"1\" statusCode=\"3000\" statusSeverity="
                              "\"Error\" statusMessage=\"Refused\"/>")};
  EXPECT_EQ(adjustments.GetAll(), 0);
  State().session.errorMode = true;
  processor->sent.clear();
  EXPECT_EQ(testing::RaisedText([&] { adjustments.Commit(); }), "00000BB8 InventoryAdjustment: Refused");
  EXPECT_TRUE(processor->sent.empty());
  State().session.errorMode = false;
}

// By member name an adjustment query takes the number to return before whether lines come too.
TEST_F(PurchasingTest, AdjustmentQueriesByNameTakeTheLimitBeforeTheLines) {
  com::ComPtr<com::IDispatch> late(com::MakeObject<InventoryAdjustments>());
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* children;
  };
  const Case cases[] = {
      {"a date macro alone", [&] { com::Call(late, "GetByDateMacro", 2); },
       "<TxnDateRangeFilter><DateMacro>ThisMonthToDate</DateMacro></TxnDateRangeFilter>"
       "<IncludeLineItems>true</IncludeLineItems>"},
      {"a date macro, at most 5, no lines", [&] { com::Call(late, "GetByDateMacro", 2, 5, false); },
       "<MaxReturned>5</MaxReturned><TxnDateRangeFilter><DateMacro>ThisMonthToDate</DateMacro></TxnDateRangeFilter>"},
      {"a date span, at most 3", [&] { com::Call(late, "GetByDateSpan", Day(2006, 3, 1), Day(2006, 3, 2), false, 3); },
       "<MaxReturned>3</MaxReturned><TxnDateRangeFilter><FromTxnDate>2006-03-01</FromTxnDate><ToTxnDate>2006-03-02"
       "</ToTxnDate></TxnDateRangeFilter><IncludeLineItems>true</IncludeLineItems>"},
      {"all, at most 7, no lines", [&] { com::Call(late, "GetAll", 7, false); }, "<MaxReturned>7</MaxReturned>"},
  };
  for (const auto& c : cases) {
    processor->replies = {NoMatch("InventoryAdjustmentQueryRs")};
    processor->sent.clear();
    c.call();
    ASSERT_EQ(processor->sent.size(), 1u) << c.what;
    EXPECT_EQ(Sent(processor->sent[0], "InventoryAdjustmentQueryRq"), c.children) << c.what;
  }
  // A name list takes the limit and does not send it.
  const com::Variant names(com::SafeArray::FromVector(std::vector<com::Variant>{com::Variant("Books")}, 0));
  processor->replies = {NoMatch("InventoryAdjustmentQueryRs")};
  processor->sent.clear();
  com::Call(late, "GetByAccount", names, false, 5, false);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(Sent(processor->sent[0], "InventoryAdjustmentQueryRq"),
            "<AccountFilter><FullName>Books</FullName></AccountFilter>");
}

TEST(PurchasingCollectionsTest, EachCollectionAnswersExactlyItsOwnMembers) {
  const std::string common = "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete "
                             "GetByDateMacro GetByDateSpan GetByEntity GetByAccount GetAll GetByTxnID "
                             "GetBySingleEntity GetBySingleAccount Commit Validate";
  const std::vector<std::tuple<const char*, com::ComPtr<com::Object>, std::string>> cases = {
      {"Bills", com::MakeObject<Bills>(),
       "Void IncludeLinkedTxns GetByRefNumber GetByRefNumberMatch GetMultiple Commit2"},
      {"PurchaseOrders", com::MakeObject<PurchaseOrders>(),
       "AutoGeneratePONumbers IncludeLinkedTxns GetByRefNumber GetByRefNumberMatch GetMultiple Commit2"},
      {"ItemReceipts", com::MakeObject<ItemReceipts>(), "Void IncludeLinkedTxns GetByRefNumber GetByRefNumberMatch"},
      {"InventoryAdjustments", com::MakeObject<InventoryAdjustments>(), "GetMultiple Commit2"}};
  for (const auto& [name, object, own] : cases)
    EXPECT_EQ(testing::NamesOf(object->Table()), testing::NameSet(common + " " + own)) << name;
}

TEST_F(PurchasingTest, SingleNameQueriesAnswerZeroAndCountTellsWhatTheyRead) {
  struct Case {
    const char* what;
    com::ComPtr<com::Object> list;
    const char* rs;
    const char* ret;
  };
  const Case cases[] = {
      {"bills", com::MakeObject<Bills>(), "BillQueryRs", "BillRet"},
      {"purchase orders", com::MakeObject<PurchaseOrders>(), "PurchaseOrderQueryRs", "PurchaseOrderRet"},
      {"item receipts", com::MakeObject<ItemReceipts>(), "ItemReceiptQueryRs", "ItemReceiptRet"},
      {"inventory adjustments", com::MakeObject<InventoryAdjustments>(), "InventoryAdjustmentQueryRs",
       "InventoryAdjustmentRet"},
      {"received payments", com::MakeObject<ReceivePayments>(), "ReceivePaymentQueryRs", "ReceivePaymentRet"},
      {"deposits", com::MakeObject<Deposits>(), "DepositQueryRs", "DepositRet"},
  };
  for (const auto& c : cases) {
    com::ComPtr<com::IDispatch> late(c.list);
    for (const char* query : {"GetBySingleEntity", "GetBySingleAccount"}) {
      processor->replies = {Rs(c.rs, std::string("<") + c.ret + "><TxnID>T1</TxnID></" + c.ret + "><" + c.ret +
                                         "><TxnID>T2</TxnID></" + c.ret + ">")};
      EXPECT_EQ(com::Call(late, query, std::string("Ann"), false).ToInt32(), 0) << c.what << " " << query;
      EXPECT_EQ(com::Get(late, "Count").ToInt32(), 2) << c.what << " " << query;
    }
  }
}

TEST_F(PurchasingTest, BillPaymentsAskForOneNameAmongChecksThenCardPayments) {
  auto payments = com::MakeObject<BillPayments>();
  com::ComPtr<com::IDispatch> late(payments);
  struct Case {
    const char* query;
    const char* filter;
  };
  for (const Case& c : {Case{"GetBySingleEntity", "<EntityFilter><FullNameWithChildren>Acme</FullNameWithChildren>"
                                                  "</EntityFilter><IncludeLineItems>true</IncludeLineItems>"},
                        Case{"GetBySingleAccount", "<AccountFilter><FullNameWithChildren>Acme</FullNameWithChildren>"
                                                   "</AccountFilter><IncludeLineItems>true</IncludeLineItems>"}}) {
    processor->replies = {Rs("BillPaymentCheckQueryRs", "<BillPaymentCheckRet><TxnID>P1</TxnID></BillPaymentCheckRet>"),
                          Rs("BillPaymentCreditCardQueryRs",
                             "<BillPaymentCreditCardRet><TxnID>P2</TxnID></BillPaymentCreditCardRet>")};
    processor->sent.clear();
    EXPECT_EQ(com::Call(late, c.query, std::string("Acme"), true).ToInt32(), 0) << c.query;
    EXPECT_EQ(payments->Count(), 2) << c.query;
    ASSERT_EQ(processor->sent.size(), 2u) << c.query;
    EXPECT_EQ(Sent(processor->sent[0], "BillPaymentCheckQueryRq"), c.filter) << c.query;
    EXPECT_EQ(Sent(processor->sent[1], "BillPaymentCreditCardQueryRq"), c.filter) << c.query;
  }
  // A refused pass reads nothing and is recorded: the check pass still empties the store.
  processor->replies = {Reply("<BillPaymentCheckQueryRs requestID=\"1\" statusCode=\"3000\" statusSeverity=\"Error\" "
                              "statusMessage=\"bad\"/>"),
                        Rs("BillPaymentCreditCardQueryRs",
                           "<BillPaymentCreditCardRet><TxnID>P2</TxnID></BillPaymentCreditCardRet>")};
  EXPECT_EQ(payments->GetAll(), 1);
  ASSERT_EQ(payments->Errors()->Count(), 1);
  EXPECT_EQ(payments->Errors()->Item(com::Variant(1))->Number(), 3000);
  // A failed exchange reaches the caller.
  processor->fail = true;
  EXPECT_EQ(ErrorOf([&] { payments->GetAll(); }), 0x80040401u);
  processor->fail = false;
}

// Payments a list query reads are held without a key: only a payment fetched by its TxnID, or
// handed over with its collection key, is held under one. Another instance than the master
// neither commits nor adds; a name-list query needs its WithChildren, and a reference match of
// an unknown kind empties the errors before it refuses and keeps the members.
TEST_F(PurchasingTest, BillPaymentsReadByAListQueryAreHeldWithoutAKey) {
  auto payments = com::MakeObject<BillPayments>();
  processor->replies = {Reply("<BillPaymentCheckQueryRs requestID=\"1\" statusCode=\"3000\" statusSeverity=\"Error\" "
                              "statusMessage=\"bad\"><BillPaymentCheckRet><TxnID>P1</TxnID></BillPaymentCheckRet>"
                              "</BillPaymentCheckQueryRs>"),
                        Rs("BillPaymentCreditCardQueryRs",
                           "<BillPaymentCreditCardRet><TxnID>P2</TxnID></BillPaymentCreditCardRet>")};
  EXPECT_EQ(payments->GetAll(), 2);
  for (const char* id : {"P1", "P2"}) EXPECT_FALSE(payments->ItemExists(com::Variant(std::string(id)))) << id;
  EXPECT_EQ(payments->Item(com::Variant(1))->PaymentMethod(), 1);
  EXPECT_EQ(payments->Item(com::Variant(2))->PaymentMethod(), 2);
  EXPECT_EQ(payments->AddObject(Read<BillPayment>("<BillPaymentCheckRet><TxnID>P1</TxnID></BillPaymentCheckRet>")), 3);
  EXPECT_TRUE(payments->ItemExists(com::Variant(std::string("P1"))));
  ASSERT_EQ(payments->Errors()->Count(), 1);

  // Not the master: a commit is refused with the errors as they were, an add with them cleared.
  processor->sent.clear();
  EXPECT_EQ(testing::RaisedText([&] { payments->Commit(); }),
            "800403FD BillPayment: This operation is only permitted on the master collection");
  EXPECT_EQ(payments->Errors()->Count(), 1);
  EXPECT_EQ(ErrorOf([&] { payments->Add("Acme"); }), 0x800403FDu);
  EXPECT_EQ(payments->Errors()->Count(), 0);
  EXPECT_EQ(payments->Count(), 3);
  EXPECT_TRUE(processor->sent.empty());

  processor->replies = {Reply("<BillPaymentCheckQueryRs requestID=\"1\" statusCode=\"3000\" statusSeverity=\"Error\" "
                              "statusMessage=\"bad\"/>"),
                        NoMatch("BillPaymentCreditCardQueryRs")};
  EXPECT_EQ(payments->GetAll(), 0);
  ASSERT_EQ(payments->Errors()->Count(), 1);
  EXPECT_EQ(payments->Count(), 0);  // the check pass empties the store
  ASSERT_EQ(payments->AddObject(Read<BillPayment>("<BillPaymentCheckRet><TxnID>P1</TxnID></BillPaymentCheckRet>")), 1);
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { payments->GetByRefNumberMatch("1", 9); }), 0x800403EFu);
  EXPECT_EQ(payments->Errors()->Count(), 0);
  EXPECT_TRUE(processor->sent.empty());

  com::ComPtr<com::IDispatch> late(payments);
  const com::Variant names(com::SafeArray::FromVector({com::Variant(std::string("Acme"))}));
  for (const char* query : {"GetByEntity", "GetByAccount"})
    EXPECT_EQ(ErrorOf([&] { com::Call(late, query, names); }), 449u) << query;  // argument not optional
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(payments->Count(), 1);
}

// A name list the checks refuse has started the check pass all the same: it raises, sends
// nothing and keeps the members, and the builder holds a new message, not the request an
// earlier call left half-written there.
TEST_F(PurchasingTest, ABillPaymentsRefusedListStartsANewMessageAndKeepsTheMembers) {
  auto payments = com::MakeObject<BillPayments>();
  struct Case {
    const char* what;
    std::function<void()> query;
    const char* raised;
    const char* field;
  };
  const char* const empty = "800403FB Tandrel: Empty array passed to GetBy... call";
  const char* const one = "80040640 Tandrel: If WithChildren is specified only one name is allowed";
  const Case cases[] = {
      {"no entities", [&] { payments->GetByEntity({}); }, empty, "GetByEntity"},
      {"no accounts", [&] { payments->GetByAccount({}); }, empty, "GetByAccount"},
      {"two entities with children", [&] { payments->GetByEntity({"Acme", "Bolt"}, true); }, one, "BillPayment"},
      {"two accounts with children", [&] { payments->GetByAccount({"Rent", "AP"}, true); }, one, "BillPayment"},
  };
  xmlBldr fresh;
  fresh.NewClear();
  const std::string head = fresh.GetXML().ToString();
  for (const Case& c : cases) {
    processor->replies = {Rs("BillPaymentCheckQueryRs", "<BillPaymentCheckRet><TxnID>P1</TxnID></BillPaymentCheckRet>"),
                          Rs("BillPaymentCreditCardQueryRs",
                             "<BillPaymentCreditCardRet><TxnID>P2</TxnID></BillPaymentCreditCardRet>")};
    ASSERT_EQ(payments->GetAll(), 2) << c.what;
    payments->Errors()->Add(3120, "", "Gone");
    payments->Builder().OpenAggregateOnly("BillPaymentCheckQueryRq");  // a request left half-written
    processor->sent.clear();
    EXPECT_EQ(testing::RaisedText(c.query), c.raised) << c.what;
    EXPECT_EQ(payments->Count(), 2) << c.what;
    ASSERT_EQ(payments->Errors()->Count(), 1) << c.what;
    EXPECT_EQ(payments->Errors()->Item(com::Variant(1))->Field(), c.field) << c.what;
    EXPECT_EQ(payments->Builder().GetXML().ToString(), head) << c.what;
    EXPECT_TRUE(processor->sent.empty()) << c.what;
  }
}

}  // namespace
}  // namespace tandrel
