// Received payments over a canned company: the checks of `Validate`, the add body and the
// answer form as golden texts, the unused payment as lines change, an over-applied change kept,
// the references fixed once saved and the query texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "canned_company.h"
#include "id_arrays.h"
#include "item_forms.h"
#include "member_names.h"
#include "tandrel/Errors.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "com/enum.h"
#include "com/late.h"
#include "com/safearray.h"
#include "tandrel/payments/BillPayments.h"
#include "tandrel/payments/Deposits.h"
#include "tandrel/payments/ReceivePayments.h"
#include "tandrel/payments/SalesTaxPaymentChecks.h"
#include "tandrel/payments/StatementCharges.h"
#include "tandrel/payments/UndepositedFunds.h"
#include "tandrel/purchasing/InventoryAdjustments.h"
#include "testing/temp_dir.h"
#include "ado/catalog.h"
#include "ado/connection.h"
#include "tandrel/export/ExportSchema.h"

namespace tandrel {
namespace {

// A new export database (a Jet file with the export's tables) in `dir`: its path.
std::string ExportFile(const testing_support::TempDir& dir, const char* name) {
  const std::string path = (dir.path() / name).string();
  auto database = com::MakeObject<ado::Catalog>()->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  exportdb::CreateExportSchema(*database, exportdb::ExportDialect{exportdb::Target::JetFile});
  return path;
}

using testing::Form;
using testing::Read;
using testing::Reply;
using testing::Rs;
constexpr auto ErrorOf = testing::RaisedNumber;

com::Currency Money(double amount) { return com::Currency{static_cast<std::int64_t>(amount * 10000 + 0.5)}; }

class PaymentsTest : public testing::CannedCompanyTest {
 protected:
  void SetUp() override {
    CannedCompanyTest::SetUp();
    processor->replies = {
        Rs("AccountQueryRs",
           "<AccountRet><ListID>A1</ListID><Name>AR</Name><FullName>AR</FullName><AccountType>AccountsReceivable"
           "</AccountType></AccountRet><AccountRet><ListID>A2</ListID><Name>Bank</Name><FullName>Bank</FullName>"
           "<AccountType>Bank</AccountType></AccountRet>"),
        Rs("CustomerQueryRs", "<CustomerRet><ListID>C1</ListID><Name>Ann</Name><FullName>Ann</FullName></CustomerRet>"),
        Rs("AccountQueryRs", "<AccountRet><ListID>A1</ListID><Name>AR</Name><FullName>AR</FullName></AccountRet>")};
    ASSERT_EQ(Master<Accounts>("Accounts")->GetAll(), 2);
    ASSERT_EQ(Master<Customers>("Customers")->GetAll(), 1);
    ASSERT_EQ(company->DefaultARAccount(), "AR");
    payments = Master<ReceivePayments>("ReceivePayments");
    ASSERT_TRUE(payments);
    processor->sent.clear();
  }
  static std::vector<std::uint32_t> Numbers(qcErrors& errors) {
    std::vector<std::uint32_t> out;
    for (std::int32_t i = 1; i <= errors.Count(); ++i)
      out.push_back(static_cast<std::uint32_t>(errors.Item(com::Variant(i))->Number()));
    return out;
  }

  ReceivePayments* payments = nullptr;
};

// Late binders that cache member numbers rely on each interface's order.
TEST_F(PaymentsTest, InterfacesListTheirMembersInSlotOrder) {
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<ReceivePayment>(),
       "ApplicationFields SaveDataExtensions CollectionKey ObjectState ObjectType Errors UserData TxnId "
       "TimeCreated TimeModified EditSequence TxnDate TxnState ARAccount RefNumber Memo PaymentMethod "
       "Customer Total DepositToAccount UnusedPayment UnusedCredit IsAutoApply AppliedToTxns Validate"},
      {com::MakeObject<ReceivePayments>(),
       "ExcludeCCRetFields IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add "
       "Delete GetByDateMacro GetByDateSpan GetByEntity GetByAccount GetByRefNumber GetByRefNumberMatch "
       "GetAll GetMultiple GetByTxnID GetBySingleEntity GetBySingleAccount Commit2 Commit Validate"},
      {com::MakeObject<BillPayment>(),
       "ApplicationFields SaveDataExtensions CollectionKey ObjectState ObjectType Errors UserData TxnId "
       "TimeCreated TimeModified TxnDate TxnState RefNumber Memo APAccount PaymentMethod Payee BankAccount "
       "BankAccountListID CreditCardAccount Amount IsToBePrinted AppliedToTxns Validate"},
      {com::MakeObject<BillPayments>(),
       "Errors ItemExists Item Count NewEnum Remove Clear Add Delete GetByDateMacro GetByDateSpan "
       "GetByEntity GetByAccount GetByRefNumber GetByRefNumberMatch GetAll GetByTxnID GetBySingleEntity "
       "GetBySingleAccount Commit2 Commit Validate"},
      {com::MakeObject<Deposit>(),
       "ApplicationFields SaveDataExtensions CollectionKey ObjectState ObjectType Errors UserData TxnId "
       "TimeCreated TimeModified EditSequence TxnDate TxnState DepositToAccount Memo Total CashBackAccount "
       "CashBackMemo CashBackTotal DepositLines Validate"},
      {com::MakeObject<Deposits>(),
       "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete Void "
       "GetByDateMacro GetByDateSpan GetByEntity GetByAccount GetAll GetMultiple GetByTxnID "
       "GetBySingleEntity GetBySingleAccount Commit2 Commit Validate"},
      {com::MakeObject<UndepositedFund>(),
       "CollectionKey ObjectState ObjectType Errors UserData TxnId TxnDate RefNumber Customer Amount TxnType "
       "PaymentMethod TxnLineId Validate"},
      {com::MakeObject<UndepositedFunds>(),
       "Errors ItemExists Item Count NewEnum Remove Clear GetAll"},
      {com::MakeObject<StatementCharge>(),
       "IsPaid ApplicationFields SaveDataExtensions CollectionKey ObjectState ObjectType Errors UserData "
       "TxnId TimeCreated TimeModified EditSequence TxnDate Customer RefNumber Item Quantity Rate Amount "
       "BalanceRemaining Description ARAccount Class BilledDate DueDate OverrideItemAccount Validate"},
      {com::MakeObject<StatementCharges>(),
       "IncludeDataExtensions IncludeLinkedTxns Errors ItemExists Item Count NewEnum Remove Clear Add Delete "
       "GetByDateMacro GetByDateSpan GetByEntity GetByAccount GetAll GetMultiple GetByTxnID "
       "GetBySingleEntity GetBySingleAccount Commit2 Commit Validate"},
      {com::MakeObject<SalesTaxPaymentCheck>(),
       "ApplicationFields SaveDataExtensions CollectionKey ObjectState ObjectType Errors UserData TxnId "
       "TimeCreated TimeModified EditSequence TxnDate Lines IsToBePrinted Account PayeeEntity Address "
       "RefNumber Amount AmountAsString Memo Validate"},
      {com::MakeObject<SalesTaxPaymentChecks>(),
       "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear GetByDateMacro GetByDateSpan "
       "GetByEntity GetByAccount GetByRefNumber GetByRefNumberMatch GetAll GetByTxnID GetBySingleEntity "
       "GetBySingleAccount Validate"},
      {com::MakeObject<DepositLine>(),
       "UserData Errors TxnType TxnId TxnLineId Entity Account Memo CheckNumber PaymentMethod Class Amount "
       "AmountAsString FromDom"},
      {com::MakeObject<DepositLines>(), "ObjectState Errors Add ItemExists Item Clear Count NewEnum Total Remove"},
      {com::MakeObject<salesTaxCheckLine>(), "UserData Errors TxnLineId SalesTaxItem Amount FromDom"},
      {com::MakeObject<salesTaxCheckLines>(), "ObjectState Errors ItemExists Item Count NewEnum Clear Remove"},
  };
  for (const auto& [object, order] : cases) testing::ExpectOnlySlotOrder(object->Table(), order);
}

// A deposit's lines by member name: a line put before another, the amount as display text, the
// transaction type, user data and a line read from a reply, which the collection then keeps.
TEST_F(PaymentsTest, DepositLinesAnswerTheirMembersByName) {
  auto lines = com::MakeObject<DepositLines>();
  com::ComPtr<com::IDispatch> late(lines.get());
  const auto add = [&](const char* memo, std::int16_t before) {
    return com::Call(late, "Add", com::Missing(), com::Missing(), com::Missing(), com::Variant(Money(10)), com::Missing(),
                     com::Missing(), com::Missing(), com::Variant(memo), com::Missing(), com::Variant(before));
  };
  add("first", 0);
  add("second", 0);
  const com::Variant put = add("between", 2);
  add("front", 1);
  ASSERT_EQ(lines->Count(), 4);
  EXPECT_EQ(lines->Item(com::Variant(1))->Memo(), "front");
  lines->Remove(com::Variant(1));
  ASSERT_EQ(lines->Count(), 3);
  EXPECT_EQ(lines->Item(com::Variant(2))->Memo(), "between");
  EXPECT_EQ(lines->Item(com::Variant(3))->Memo(), "second");
  EXPECT_TRUE(com::Get(late, "ItemExists", com::Variant(3)).ToBool());
  EXPECT_FALSE(com::Get(late, "ItemExists", com::Variant(4)).ToBool());
  EXPECT_NE(ErrorOf([&] { add("nowhere", 9); }), 0u);
  EXPECT_EQ(lines->Count(), 3);
  EXPECT_TRUE(com::Get(late, "Errors").ToDispatch());
  std::vector<std::string> memos;
  com::ForEach(com::Variant(late), [&](const com::Variant& each) { memos.push_back(com::Get(each, "Memo").ToString()); });
  EXPECT_EQ(memos, (std::vector<std::string>{"first", "between", "second"}));

  const com::Variant& line = put;
  com::Put(line, "AmountAsString", com::Variant("1234.5"));
  EXPECT_EQ(com::Get(line, "AmountAsString").ToString(), "1,234.50");
  EXPECT_EQ(lines->Total(), Money(1254.5));  // read at each call
  EXPECT_EQ(ErrorOf([&] { com::Put(line, "AmountAsString", com::Variant("12x")); }), 0x80040404u);
  EXPECT_EQ(com::Get(line, "AmountAsString").ToString(), "1,234.50");  // kept
  com::Put(line, "AmountAsString", com::Variant(""));
  EXPECT_EQ(com::Get(line, "AmountAsString").ToString(), "");
  com::Put(line, "UserData", com::Variant(7));
  EXPECT_EQ(com::Get(line, "UserData").ToInt32(), 7);

  xml::Document doc;
  doc.LoadXml("<DepositLineRet><TxnType>ReceivePayment</TxnType><TxnID>T1</TxnID><Memo>read</Memo>"
              "<Amount>25.00</Amount></DepositLineRet>");
  com::Variant node(com::ComPtr<com::IDispatch>(doc.documentElement().get()));
  auto fresh = com::MakeObject<DepositLine>();
  com::Call(com::ComPtr<com::IDispatch>(fresh.get()), "FromDom", com::Ref(node));
  EXPECT_EQ(fresh->Memo(), "read");
  EXPECT_EQ(fresh->Amount(), Money(25));
  EXPECT_NE(fresh->TxnType(), 0);
  EXPECT_EQ(ErrorOf([&] { fresh->SetMemo("again"); }), 0x800403EAu);  // read: Clean
  // The amount is converted as plain text: an empty one, or one with a percent sign, is a type
  // mismatch.
  for (const char* amount : {"", "12.5%"}) {
    doc.LoadXml(std::string("<DepositLineRet><Amount>") + amount + "</Amount></DepositLineRet>");
    EXPECT_EQ(ErrorOf([&] { com::MakeObject<DepositLine>()->FromDom(*doc.documentElement()); }), 13u) << amount;
  }
}

// A deposit line's add body: a payment line names only the payment, a new line its fields with
// empty texts written and empty references and a zero amount left out.
TEST_F(PaymentsTest, ADepositLineWritesThePaymentItDepositsOrItsOwnFields) {
  struct Case {
    const char* what;
    std::string txnId, txnLineId, account, memo;
    double amount;
    const char* body;
  };
  const Case cases[] = {
      {"a payment", "T1", "", "Bank", "ignored", 5, "<DepositLineAdd><PaymentTxnID>T1</PaymentTxnID></DepositLineAdd>"},
      {"a payment's line", "T1", "L2", "", "", 0,
       "<DepositLineAdd><PaymentTxnID>T1</PaymentTxnID><PaymentTxnLineID>L2</PaymentTxnLineID></DepositLineAdd>"},
      {"a new line", "", "", "Bank", "", 0,
       "<DepositLineAdd><AccountRef><FullName>Bank</FullName></AccountRef><Memo></Memo><CheckNumber></CheckNumber>"
       "</DepositLineAdd>"},
      {"a new line with an amount", "", "", "Bank", "gift", 12.5,
       "<DepositLineAdd><AccountRef><FullName>Bank</FullName></AccountRef><Memo>gift</Memo><CheckNumber></CheckNumber>"
       "<Amount>12.50</Amount></DepositLineAdd>"},
  };
  for (const auto& c : cases) {
    DepositLines lines;
    const auto line = lines.Add(c.txnId, c.txnLineId, c.account, Money(c.amount), {}, {}, {}, c.memo);
    xmlBldr b;
    line->WriteAdd(b);
    EXPECT_EQ(b.GetXML().ToString(), c.body) << c.what;
  }
}

// The line's account: an empty name clears it unlooked-up, a non-posting account is refused and
// the old one kept; read from a reply, the lines refuse to grow or shrink but may be cleared.
TEST_F(PaymentsTest, ADepositLineRefusesANonPostingAccountAndReadLinesAreFixed) {
  processor->replies = {Rs("AccountQueryRs",
                           "<AccountRet><ListID>A2</ListID><Name>Bank</Name><FullName>Bank</FullName><AccountType>Bank"
                           "</AccountType></AccountRet><AccountRet><ListID>A9</ListID><Name>Pledges</Name><FullName>"
                           "Pledges</FullName><AccountType>NonPosting</AccountType></AccountRet>")};
  ASSERT_EQ(Master<Accounts>("Accounts")->GetAll(), 2);
  auto line = com::MakeObject<DepositLine>();
  line->SetAccount("Bank");
  EXPECT_EQ(ErrorOf([&] { line->SetAccount("Pledges"); }), 0x8004070Fu);
  EXPECT_EQ(line->Account(), "Bank");
  EXPECT_EQ(ErrorOf([&] { line->SetAccount("Nowhere"); }), 0x800403F6u);
  EXPECT_EQ(line->Account(), "Bank");
  processor->sent.clear();
  line->SetAccount("");
  EXPECT_EQ(line->Account(), "");
  EXPECT_TRUE(processor->sent.empty());  // an empty name is not looked up
  EXPECT_FALSE(line->Validate());
  EXPECT_EQ(line->Errors()->Item(com::Variant(1))->Number(), static_cast<std::int32_t>(0x80040B4Au));
  line->SetTxnId("T1");
  EXPECT_TRUE(line->Validate());

  DepositLines lines;
  lines.Add({}, {}, "Bank", Money(1));
  xml::Document doc;
  doc.LoadXml("<DepositLineRet><TxnType>???</TxnType><TxnID>T1</TxnID><Amount>25.00</Amount></DepositLineRet>");
  lines.AddFromDom(*doc.documentElement());
  EXPECT_EQ(lines.ObjectState(), qoObjectStateClean);
  EXPECT_EQ(lines.Item(com::Variant(2))->TxnType(), 0);
  lines.Item(com::Variant(2))->SetAmount(Money(25));  // the same amount: nothing to guard
  EXPECT_EQ(ErrorOf([&] { lines.Item(com::Variant(2))->SetAmount(Money(26)); }), 0x800403EAu);
  EXPECT_EQ(ErrorOf([&] { lines.Add({}, {}, "Bank", Money(1)); }), 0x800403EAu);
  EXPECT_EQ(ErrorOf([&] { lines.Remove(com::Variant(1)); }), 0x800403EAu);
  EXPECT_EQ(lines.Count(), 2);
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(lines.ObjectState(), qoObjectStateClean);
}

// Deposits by their TxnIDs in one query: the ids in array order, the lines and the custom fields
// asked for; a refusal is recorded and the store kept; the result is always empty.
// A deposit's check: trailing lines with no amount go, one left in the middle stays, a line
// with neither a payment nor an account is reported by position, and none left is a finding.
TEST_F(PaymentsTest, ADepositDropsItsTrailingEmptyLinesAndNeedsOne) {
  struct Line {
    std::string txnId, account;
    double amount;
  };
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::int32_t left;
    std::vector<std::uint32_t> errors;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"no lines", {}, 0, {0x800407E6u}, "DepositLines"},
      {"zeros after the last amount",
       {{"", "Bank", 10}, {"", "Bank", 0}, {"", "Bank", 20}, {"", "Bank", 0}, {"", "Bank", 0}}, 3, {}, ""},
      {"only zero lines", {{"", "Bank", 0}, {"", "Bank", 0}}, 0, {0x800407E6u}, "DepositLines"},
      {"a line with neither payment nor account", {{"", "Bank", 0}, {"", "", 0}, {"", "Bank", 0}}, 2,
       {0x800403F3u}, "2"},
      // The package deposits a payment line's own payment: it stays without an amount of its own.
      {"a payment line last, without an amount", {{"", "Bank", 10}, {"P1", "", 0}}, 2, {}, ""},
  };
  for (const auto& c : cases) {
    auto deposit = com::MakeObject<Deposit>();
    for (const auto& l : c.lines) deposit->DepositLines()->Add(l.txnId, {}, l.account, Money(l.amount));
    EXPECT_EQ(deposit->Validate(), c.errors.empty()) << c.what;
    EXPECT_EQ(deposit->DepositLines()->Count(), c.left) << c.what;
    EXPECT_EQ(Numbers(*deposit->Errors()), c.errors) << c.what;
    if (!c.errors.empty()) {
      EXPECT_EQ(deposit->Errors()->Item(com::Variant(1))->Field(), c.field) << c.what;
    }
  }
  auto deposit = com::MakeObject<Deposit>();
  deposit->DepositLines()->Add({}, {}, "Bank", Money(10));
  deposit->DepositLines()->Add({}, {}, "Bank", Money(5));
  EXPECT_TRUE(deposit->Validate());
  EXPECT_EQ(deposit->Total(), Money(15));
}

// A deposit is never sent as a modify, and its lines once read refuse removal: so does its
// check's drop of unused end lines, at every version. Only the library-internal state write
// makes a read deposit anything but Clean; its lines then stay as they were.
TEST_F(PaymentsTest, AReadDepositsLinesRefuseTheDropOfTheirUnusedEnd) {
  for (const std::int64_t version : {130000, 20000}) {
    SCOPED_TRACE(version);
    State().session.versionNumber = version;
    auto read = Read<Deposit>(
        "<DepositRet><TxnID>D1</TxnID><DepositTotal>5.00</DepositTotal><DepositLineRet><TxnLineID>1</TxnLineID>"
        "<AccountRef><FullName>Bank</FullName></AccountRef><Amount>5.00</Amount></DepositLineRet><DepositLineRet>"
        "<TxnLineID>2</TxnLineID><AccountRef><FullName>Bank</FullName></AccountRef></DepositLineRet></DepositRet>");
    EXPECT_TRUE(read->Validate());  // a Clean deposit's lines are not looked at
    EXPECT_EQ(read->DepositLines()->Count(), 2);
    read->SetObjectState(qoObjectStateDirty);
    EXPECT_EQ(testing::RaisedText([&] { read->Validate(); }), "800403EA DepositLines: Field cannot be modified");
    EXPECT_EQ(read->DepositLines()->Count(), 2);
    EXPECT_EQ(read->Total(), Money(5));
  }
}

// A deposit's add body: the date and memo always, the account only when named, the cash-back
// aggregate only with an amount (without its account when none is named). Once read, it
// refuses its fields but takes a cash-back amount and keeps its account on an empty name; a
// reply without cash-back leaves those fields as they were and replaces the lines.
TEST_F(PaymentsTest, ADepositWritesItsCashBackOnlyWithAnAmountAndIsFixedOnceRead) {
  struct Case {
    const char* what;
    std::function<void(Deposit&)> set;
    std::string body;
  };
  const std::string date = "<TxnDate>2026-12-01</TxnDate>", bank = "<DepositToAccountRef><FullName>Bank</FullName></DepositToAccountRef>";
  const Case cases[] = {
      {"nothing named", [](Deposit&) {}, date + "<Memo></Memo>"},
      {"cash back without an amount",
       [](Deposit& d) {
         d.SetDepositToAccount("Bank");
         d.SetCashBackAccount("Bank");
         d.SetCashBackMemo("back");
       },
       date + bank + "<Memo></Memo>"},
      {"cash back without an account",
       [](Deposit& d) {
         d.SetMemo("m");
         d.SetCashBackMemo("back");
         d.SetCashBackTotal(Money(2.5));
       },
       date + "<Memo>m</Memo><CashBackInfoAdd><Memo>back</Memo><Amount>2.50</Amount></CashBackInfoAdd>"},
      {"cash back in full",
       [](Deposit& d) {
         d.SetDepositToAccount("Bank");
         d.SetCashBackAccount("AR");
         d.SetCashBackTotal(Money(1));
       },
       date + bank + "<Memo></Memo><CashBackInfoAdd><AccountRef><FullName>AR</FullName></AccountRef><Memo></Memo>"
                     "<Amount>1.00</Amount></CashBackInfoAdd>"},
  };
  for (const auto& c : cases) {
    auto deposit = com::MakeObject<Deposit>();
    EXPECT_EQ(deposit->Total(), Money(0)) << c.what;
    EXPECT_EQ(deposit->CashBackTotal(), Money(0)) << c.what;
    deposit->SetTxnDate(com::Date{46357});
    c.set(*deposit);
    deposit->DepositLines()->Add({}, {}, "Bank", Money(10));
    const std::string form = Form(*deposit, 0);
    EXPECT_EQ(form.substr(0, form.find("<DepositLineAdd>")), c.body) << c.what;
  }

  auto read = Read<Deposit>(
      "<DepositRet><TxnID>D1</TxnID><DepositToAccountRef><ListID>A2</ListID><FullName>Bank</FullName>"
      "</DepositToAccountRef><Memo>m</Memo><DepositTotal>12.00</DepositTotal><CashBackInfoRet><TxnLineID>9</TxnLineID>"
      "<AccountRef><FullName>AR</FullName></AccountRef><Memo>back</Memo><Amount>3.00</Amount><Other/></CashBackInfoRet>"
      "<DepositLineRet><TxnLineID>1</TxnLineID><Amount>15.00</Amount></DepositLineRet><Unknown/></DepositRet>");
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(read->Total(), Money(12));
  EXPECT_EQ(read->CashBackAccount(), "AR");
  EXPECT_EQ(read->CashBackTotal(), Money(3));
  struct Refusal {
    const char* what;
    std::function<void()> set;
    std::uint32_t error;
  };
  const Refusal refusals[] = {
      {"memo", [&] { read->SetMemo("x"); }, 0x800403EAu},
      {"cash-back memo", [&] { read->SetCashBackMemo("x"); }, 0x800403EAu},
      {"date", [&] { read->SetTxnDate(com::Date{46358}); }, 0x800403EAu},
      {"an account that resolves", [&] { read->SetDepositToAccount("AR"); }, 0x800403EAu},
      {"no account", [&] { read->SetDepositToAccount(""); }, 0u},
      {"cash-back amount", [&] { read->SetCashBackTotal(Money(4)); }, 0u},
  };
  for (const auto& r : refusals) EXPECT_EQ(ErrorOf(r.set), r.error) << r.what;
  EXPECT_EQ(read->DepositToAccount(), "Bank");
  EXPECT_EQ(read->Memo(), "m");
  EXPECT_EQ(read->CashBackTotal(), Money(4));
  EXPECT_TRUE(read->Validate());

  xml::Document again;
  again.LoadXml("<DepositRet><TxnID>D1</TxnID><DepositLineRet><Amount>1.00</Amount></DepositLineRet>"
                "<DepositLineRet><Amount>2.00</Amount></DepositLineRet></DepositRet>");
  read->FromDom(*again.documentElement());
  EXPECT_EQ(read->DepositLines()->Count(), 2);
  EXPECT_EQ(read->DepositLines()->Item(com::Variant(1))->Amount(), Money(1));
  EXPECT_EQ(read->CashBackMemo(), "back");
  EXPECT_EQ(read->CashBackTotal(), Money(4));
}

// The total follows the lines' amount changes, additions and removals only: an amount given as
// text, and a check that removes nothing, leave it as it was.
TEST_F(PaymentsTest, ADepositTotalFollowsItsLinesAmountChanges) {
  auto deposit = com::MakeObject<Deposit>();
  auto lines = deposit->DepositLines();
  lines->Add({}, {}, "Bank", Money(10));
  auto second = lines->Add({}, {}, "Bank", Money(5));
  EXPECT_EQ(deposit->Total(), Money(15));
  second->SetAmount(Money(7));
  EXPECT_EQ(deposit->Total(), Money(17));
  lines->Remove(com::Variant(1));
  EXPECT_EQ(deposit->Total(), Money(7));
  second->SetAmountAsString("9");
  EXPECT_EQ(deposit->Total(), Money(7));
  EXPECT_TRUE(deposit->Validate());
  EXPECT_EQ(deposit->Total(), Money(7));
  // Amounts whose sum leaves the currency range overflow rather than wrap to a wrong total.
  DepositLines large;
  large.Add({}, {}, "Bank", com::Currency{INT64_MAX - 5});
  large.Add({}, {}, "Bank", com::Currency{10});
  EXPECT_EQ(ErrorOf([&] { large.Total(); }), 6u);
}

TEST_F(PaymentsTest, DepositsAreAskedForByTheirTxnIDsInOneQuery) {
  auto own = com::MakeObject<Deposits>();
  Deposits& deposits = *own;
  deposits.SetIncludeDataExtensions(true);
  com::ComPtr<com::IDispatch> late(own.get());
  std::vector<com::Variant> ids{com::Variant("D1"), com::Variant("D2")};
  processor->replies = {Rs("DepositQueryRs", "<DepositRet><TxnID>D1</TxnID><EditSequence>1</EditSequence></DepositRet>")};
  EXPECT_TRUE(com::Call(late, "GetMultiple", com::Variant(com::SafeArray::FromVector(ids, 1))).IsEmpty());
  const std::string& sent = processor->sent.back();
  const auto open = sent.find("<DepositQueryRq>") + 16, close = sent.find("</DepositQueryRq>");
  EXPECT_EQ(sent.substr(open, close - open),
            "<TxnID>D1</TxnID><TxnID>D2</TxnID><IncludeLineItems>true</IncludeLineItems><OwnerID>0</OwnerID>");
  EXPECT_EQ(deposits.Count(), 1);
  processor->replies = {Reply("<DepositQueryRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                              "statusMessage=\"Gone\"/>")};
  deposits.GetMultiple({"D9"}, false);
  EXPECT_EQ(deposits.Count(), 1);
  ASSERT_EQ(deposits.Errors()->Count(), 1);
  EXPECT_EQ(deposits.Errors()->Item(com::Variant(1))->Number(), 3120);
  // One id the package holds no deposit for is refused, and nothing is added.
  processor->replies = {Reply("<DepositQueryRs requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" "
                              "statusMessage=\"No match\"/>")};
  EXPECT_EQ(ErrorOf([&] { deposits.GetByTxnID("D8"); }), 0x80040407u);
  EXPECT_EQ(deposits.Count(), 1);
}

// The entries waiting to be deposited, completed by the kind behind them: credit memos and
// journal entries keep the reply's number and ask nothing; a kind the completion does not know
// raises once the list is loaded, before anything is asked.
TEST_F(PaymentsTest, UndepositedFundsAreCompletedByTheKindBehindThem) {
  const auto entry = [](const char* id, const char* type) {
    return std::string("<ReceivePaymentToDepositRet><TxnID>") + id + "</TxnID><TxnType>" + type +
           "</TxnType><RefNumber>R-" + id + "</RefNumber><Amount>10.00</Amount></ReceivePaymentToDepositRet>";
  };
  EXPECT_EQ(com::MakeObject<UndepositedFund>()->ObjectState(), 0);  // no state until read
  UndepositedFunds waiting;
  processor->replies = {Rs("ReceivePaymentToDepositQueryRs", entry("U1", "CreditMemo") + entry("U2", "JournalEntry"))};
  ASSERT_EQ(waiting.GetAll(true), 2);
  EXPECT_EQ(processor->sent.size(), 1u);  // the list alone
  EXPECT_EQ(waiting.Item(com::Variant("U2"))->RefNumber(), "R-U2");
  processor->replies = {Rs("ReceivePaymentToDepositQueryRs", entry("U1", "CreditMemo") + entry("U3", "Check"))};
  processor->sent.clear();
  try {
    waiting.GetAll(true);
    ADD_FAILURE() << "an entry of a kind the completion does not know was taken";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403F1u);
    EXPECT_EQ(e.source(), "Tandrel");
    EXPECT_EQ(e.description(), "Internal error.  Unknown transaction type.");
  }
  EXPECT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(waiting.Count(), 2);  // loaded all the same
  processor->replies = {Rs("ReceivePaymentToDepositQueryRs", entry("U1", "CreditMemo") + entry("U3", "Check"))};
  EXPECT_EQ(waiting.GetAll(false), 2);
  // A type text this library does not know ends the read.
  processor->replies = {Rs("ReceivePaymentToDepositQueryRs", entry("U1", "CreditMemo") + entry("U4", "Barter"))};
  EXPECT_EQ(ErrorOf([&] { waiting.GetAll(false); }), 0x800403F0u);
  // An entry checks nothing but answers what its errors hold.
  auto read = waiting.Item(com::Variant("U1"));
  EXPECT_EQ(read->CollectionKey(), "U1");
  EXPECT_EQ(read->ObjectType(), 43);
  EXPECT_TRUE(read->Validate());
  read->Errors()->Add(1, "", "noted");
  EXPECT_FALSE(read->Validate());
  EXPECT_EQ(read->Errors()->Count(), 1);
}

// An entry is read, never written: a caller may give it its own value and nothing else, and an
// attempt on any other member leaves the entry as it was read.
TEST_F(PaymentsTest, AnUndepositedEntryTakesOnlyTheCallersOwnValue) {
  UndepositedFunds waiting;
  processor->replies = {Rs("ReceivePaymentToDepositQueryRs",
                           "<ReceivePaymentToDepositRet><TxnID>U1</TxnID><TxnType>CreditMemo</TxnType><TxnDate>"
                           "2026-03-01</TxnDate><RefNumber>R-1</RefNumber><Amount>10.00</Amount>"
                           "</ReceivePaymentToDepositRet>")};
  ASSERT_EQ(waiting.GetAll(false), 1);
  auto entry = waiting.Item(com::Variant("U1"));
  const com::Date read = entry->TxnDate();
  const com::ComPtr<com::IDispatch> late(entry.get());
  const std::vector<std::pair<const char*, com::Variant>> members = {
      {"TxnDate", com::Variant(com::Date{read.days + 1})}, {"TxnId", com::Variant("U2")},
      {"RefNumber", com::Variant("R-2")},                   {"Customer", com::Variant("Ann")},
      {"Amount", com::Variant(Money(5))},                   {"TxnType", com::Variant(std::int32_t(18))},
      {"PaymentMethod", com::Variant("Cash")},              {"TxnLineId", com::Variant("L1")},
      {"CollectionKey", com::Variant("U2")},                {"ObjectState", com::Variant(std::int32_t(3))}};
  for (const auto& [name, value] : members)
    EXPECT_EQ(ErrorOf([&] { com::Put(late, name, value); }), 438u) << name;  // no such member to write
  EXPECT_EQ(entry->TxnDate().days, read.days);
  EXPECT_EQ(entry->TxnId(), "U1");
  EXPECT_EQ(entry->RefNumber(), "R-1");
  EXPECT_EQ(entry->ObjectState(), qoObjectStateClean);
  com::Put(late, "UserData", com::Variant(std::int32_t(42)));
  EXPECT_EQ(entry->UserData().ToInt32(), 42);
}

// Both lists hold their records under the TxnID: a reply that repeats one stops the load with the
// key's error, and the records read before it stay.
TEST_F(PaymentsTest, ARepeatedTxnIdInAReplyStopsTheLoadAndKeepsWhatWasRead) {
  const auto records = [](const char* tag, const char* extra) {
    std::string out;
    for (const char* id : {"T1", "T1", "T2"})
      out += std::string("<") + tag + "><TxnID>" + id + "</TxnID>" + extra + "</" + tag + ">";
    return out;
  };
  Deposits deposits;
  processor->replies = {Rs("DepositQueryRs", records("DepositRet", ""))};
  EXPECT_EQ(ErrorOf([&] { deposits.GetAll(); }), 457u);
  EXPECT_EQ(deposits.Count(), 1);
  UndepositedFunds waiting;
  processor->replies = {Rs("ReceivePaymentToDepositQueryRs",
                           records("ReceivePaymentToDepositRet", "<TxnType>CreditMemo</TxnType>"))};
  EXPECT_EQ(ErrorOf([&] { waiting.GetAll(false); }), 457u);
  EXPECT_EQ(waiting.Count(), 1);
  EXPECT_EQ(waiting.Item(com::Variant("T1"))->ObjectState(), qoObjectStateClean);
}

// An invoice paid at once is completed from the payment item on the entry's line; an item of any
// other kind on that line stops the completion, the invoice's number already taken.
TEST_F(PaymentsTest, AnInvoiceEntryTakesItsMethodFromThePaymentItemOnItsLine) {
  processor->replies = {
      Rs("ItemQueryRs",
         "<ItemServiceRet><ListID>I1</ListID><Name>Dues</Name><FullName>Dues</FullName></ItemServiceRet>"
         "<ItemPaymentRet><ListID>I2</ListID><Name>Cash</Name><FullName>Cash</FullName><PaymentMethodRef><FullName>"
         "Check</FullName></PaymentMethodRef></ItemPaymentRet>")};
  ASSERT_EQ(Master<Items>("Items")->GetAll(), 2);
  const auto waitingReply = Rs("ReceivePaymentToDepositQueryRs",
                               "<ReceivePaymentToDepositRet><TxnID>V1</TxnID><TxnLineID>L2</TxnLineID><TxnType>Invoice"
                               "</TxnType><RefNumber>R</RefNumber><Amount>10.00</Amount></ReceivePaymentToDepositRet>");
  const auto invoice = [](const char* item) {
    return Rs("InvoiceQueryRs", std::string("<InvoiceRet><TxnID>V1</TxnID><RefNumber>INV-1</RefNumber><InvoiceLineRet>"
                                            "<TxnLineID>L1</TxnLineID><ItemRef><FullName>Dues</FullName></ItemRef>"
                                            "</InvoiceLineRet><InvoiceLineRet><TxnLineID>L2</TxnLineID><ItemRef>"
                                            "<FullName>") +
                                    item + "</FullName></ItemRef></InvoiceLineRet></InvoiceRet>");
  };
  UndepositedFunds waiting;
  processor->replies = {waitingReply, invoice("Cash")};
  ASSERT_EQ(waiting.GetAll(true), 1);
  EXPECT_EQ(waiting.Item(com::Variant("V1"))->PaymentMethod(), "Check");
  EXPECT_EQ(waiting.Item(com::Variant("V1"))->RefNumber(), "INV-1");
  processor->replies = {waitingReply, invoice("Dues")};
  EXPECT_EQ(ErrorOf([&] { waiting.GetAll(true); }), 13u);
  EXPECT_EQ(waiting.Item(com::Variant("V1"))->RefNumber(), "INV-1");
  EXPECT_EQ(waiting.Item(com::Variant("V1"))->PaymentMethod(), "");
}

std::string Inside(const std::string& message, const std::string& rq) {
  const auto open = message.find("<" + rq + ">"), close = message.find("</" + rq + ">");
  if (open == std::string::npos || close == std::string::npos) return "(no " + rq + ")";
  return message.substr(open + rq.size() + 2, close - open - rq.size() - 2);
}

// The list is asked for with an empty request; its details come in one query per kind behind
// the entries, never one per entry, and a kind with no entries is not asked.
TEST_F(PaymentsTest, UndepositedFundsAskEachKindOnceForAllItsEntries) {
  const auto entry = [](const char* id, const char* type, const char* line) {
    return std::string("<ReceivePaymentToDepositRet><TxnID>") + id + "</TxnID><TxnLineID>" + line +
           "</TxnLineID><TxnType>" + type + "</TxnType><RefNumber>R-" + id +
           "</RefNumber><Amount>10.00</Amount></ReceivePaymentToDepositRet>";
  };
  processor->replies = {
      Rs("ReceivePaymentToDepositQueryRs",
         entry("P1", "ReceivePayment", "") + entry("V1", "Invoice", "L9") + entry("P2", "ReceivePayment", "")),
      Rs("ReceivePaymentQueryRs", "<ReceivePaymentRet><TxnID>P2</TxnID><RefNumber>CHK-2</RefNumber></ReceivePaymentRet>"
                                  "<ReceivePaymentRet><TxnID>P1</TxnID><RefNumber>CHK-1</RefNumber></ReceivePaymentRet>"),
      Rs("InvoiceQueryRs", "<InvoiceRet><TxnID>V1</TxnID><RefNumber>INV-1</RefNumber><InvoiceLineRet><TxnLineID>L1"
                           "</TxnLineID></InvoiceLineRet></InvoiceRet>")};
  UndepositedFunds waiting;
  ASSERT_EQ(waiting.GetAll(true), 3);
  ASSERT_EQ(processor->sent.size(), 3u);
  EXPECT_EQ(Inside(processor->sent[0], "ReceivePaymentToDepositQueryRq"), "");
  EXPECT_EQ(Inside(processor->sent[1], "ReceivePaymentQueryRq"), "<TxnID>P1</TxnID><TxnID>P2</TxnID>");
  EXPECT_EQ(Inside(processor->sent[2], "InvoiceQueryRq"),
            "<TxnID>V1</TxnID><IncludeLineItems>true</IncludeLineItems>");
  EXPECT_EQ(waiting.Item(com::Variant("P1"))->RefNumber(), "CHK-1");
  EXPECT_EQ(waiting.Item(com::Variant("P2"))->RefNumber(), "CHK-2");
  EXPECT_EQ(waiting.Item(com::Variant(1))->ObjectState(), qoObjectStateClean);
  // No line of the invoice holds the entry's payment: the number is taken, no method.
  EXPECT_EQ(waiting.Item(com::Variant("V1"))->RefNumber(), "INV-1");
  EXPECT_EQ(waiting.Item(com::Variant("V1"))->PaymentMethod(), "");
}

TEST_F(PaymentsTest, ValidateReportsEachFinding) {
  struct Case {
    const char* what;
    std::function<void(ReceivePayment&)> set;
    std::vector<std::uint32_t> errors;
  };
  const Case cases[] = {
      {"a customer and a line", [](ReceivePayment& p) { p.AppliedToTxns()->Add("I1", Money(10)); }, {}},
      {"no customer", [](ReceivePayment& p) { p.SetCustomer(""); }, {0x800407E9u}},
      {"a bank account as receivable",
       [](ReceivePayment& p) { p.SetARAccount("Bank"); }, {0x800407E4u}},
      {"automatic with lines",
       [](ReceivePayment& p) {
         p.AppliedToTxns()->Add("I1", Money(10));
         p.SetIsAutoApply(true);
       },
       {0x800407EBu}},
      {"the same invoice twice running",
       [](ReceivePayment& p) {
         p.AppliedToTxns()->Add("I1", Money(10));
         p.AppliedToTxns()->Add("I1", Money(5));
       },
       {0x800407EEu}},
  };
  for (const auto& c : cases) {
    auto payment = payments->Add(c.what == std::string("no customer") ? "" : "Ann", {}, {}, {}, {}, {}, Money(100));
    c.set(*payment);
    EXPECT_EQ(payment->Validate(), c.errors.empty()) << c.what;
    EXPECT_EQ(Numbers(*payment->Errors()), c.errors) << c.what;
  }
  // An account name that no longer resolves is reported, not read as nothing.
  auto payment = payments->Add("Ann", {}, {}, {}, {}, {}, Money(1));
  payment->AppliedToTxns()->Add("I1", Money(1));
  Master<Accounts>("Accounts")->Clear();
  processor->replies = {Reply("<AccountQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"No match\"/>")};
  EXPECT_FALSE(payment->Validate());
  EXPECT_EQ(Numbers(*payment->Errors()), (std::vector<std::uint32_t>{0x800403F6u}));
}

TEST_F(PaymentsTest, TheUnusedPaymentFollowsTheLinesAndARefusedChangeStands) {
  auto payment = payments->Add("Ann", "CHK-9", com::Date{38777}, {}, {}, "Thanks", Money(100));
  payment->AppliedToTxns()->Add("I1", Money(60));
  EXPECT_EQ(payment->UnusedPayment(), Money(40));
  auto second = payment->AppliedToTxns()->Add("I2", Money(40));
  EXPECT_EQ(payment->UnusedPayment().scaled, 0);
  // Over the total: the error is raised, the change is made, the unused amount keeps its value.
  EXPECT_EQ(ErrorOf([&] { payment->AppliedToTxns()->Add("I3", Money(0.01)); }), 0x800407EFu);
  EXPECT_EQ(payment->AppliedToTxns()->Count(), 3);
  EXPECT_EQ(payment->UnusedPayment().scaled, 0);
  EXPECT_EQ(ErrorOf([&] { second->SetAmount(Money(41)); }), 0x800407EFu);
  EXPECT_EQ(second->Amount(), Money(41));
  EXPECT_EQ(ErrorOf([&] { payment->AppliedToTxns()->Remove(com::Variant(3)); }), 0x800407EFu);  // 101 still over
  EXPECT_EQ(payment->AppliedToTxns()->Count(), 2);
  second->SetAmount(Money(40));
  EXPECT_EQ(payment->UnusedPayment().scaled, 0);
  payment->AppliedToTxns()->Remove(com::Variant(2));
  EXPECT_EQ(payment->UnusedPayment(), Money(40));

  // A discount uses the payment too; a new total waits for the next change of the lines.
  auto discounted = payments->Add("Ann", {}, com::Date{38777}, {}, {}, {}, Money(100));
  auto line = discounted->AppliedToTxns()->Add("I1", Money(30), Money(5));
  ASSERT_TRUE(line);
  EXPECT_EQ(discounted->UnusedPayment(), Money(65));
  discounted->SetTotal(Money(200));
  EXPECT_EQ(discounted->UnusedPayment(), Money(65));
  line->SetAmount(Money(35));
  EXPECT_EQ(discounted->UnusedPayment(), Money(160));

  EXPECT_EQ(Form(*payment, 0),
            "<CustomerRef><FullName>Ann</FullName></CustomerRef><ARAccountRef><FullName>AR</FullName></ARAccountRef>"
            "<TxnDate>2006-03-01</TxnDate><RefNumber>CHK-9</RefNumber><TotalAmount>100.00</TotalAmount>"
            "<Memo>Thanks</Memo><AppliedToTxnAdd><TxnID>I1</TxnID><PaymentAmount>60.00</PaymentAmount>"
            "</AppliedToTxnAdd>");
  payment->SetIsAutoApply(true);
  EXPECT_NE(Form(*payment, 0).find("<IsAutoApply>true</IsAutoApply>"), std::string::npos);
  EXPECT_EQ(Form(*payment, 0).find("AppliedToTxnAdd"), std::string::npos);
  EXPECT_EQ(ErrorOf([&] { Form(*payment, 1); }), 0x800403EBu);
}

// The unused credit is what the credit memos the lines use still hold, less the credits
// applied: each credit line asks the package for its memo at every recalculation, so a memo two
// lines name counts twice.
TEST_F(PaymentsTest, TheUnusedCreditAsksForEachCreditLinesMemo) {
  auto payment = payments->Add("Ann", {}, com::Date{38777}, {}, {}, {}, Money(100));
  auto first = payment->AppliedToTxns()->Add("I1", Money(30));
  auto second = payment->AppliedToTxns()->Add("I2", Money(20));
  first->Credits()->AddCredit("CM1", Money(10));  // credits raise no recalculation of their own
  second->Credits()->AddCredit("CM1", Money(5));
  const std::string memo =
      Rs("CreditMemoQueryRs", "<CreditMemoRet><TxnID>CM1</TxnID><TotalAmount>40.00</TotalAmount></CreditMemoRet>");
  processor->replies = {memo, memo};
  processor->sent.clear();
  first->SetAmount(Money(31));
  EXPECT_EQ(payment->UnusedPayment(), Money(34));  // 100 - (51 applied + 15 credits)
  EXPECT_EQ(payment->UnusedCredit(), Money(65));   // 40 + 40 - 15
  ASSERT_EQ(processor->sent.size(), 2u);
  for (const std::string& sent : processor->sent)
    EXPECT_NE(sent.find("<CreditMemoQueryRq><TxnID>CM1</TxnID><IncludeLineItems>true</IncludeLineItems>"),
              std::string::npos)
        << sent;
}

TEST_F(PaymentsTest, ASavedPaymentKeepsItsFieldsAndTheQueriesFollowTheirOrder) {
  auto saved = Read<ReceivePayment>(
      "<ReceivePaymentRet><TxnID>P1</TxnID><EditSequence>3</EditSequence><CustomerRef><FullName>Ann</FullName>"
      "</CustomerRef><TotalAmount>80.00</TotalAmount><UnusedPayment>5.00</UnusedPayment><AppliedToTxnRet><TxnID>I1"
      "</TxnID><Amount>75.00</Amount></AppliedToTxnRet><Unknown>dropped</Unknown></ReceivePaymentRet>");
  EXPECT_EQ(saved->CollectionKey(), "P1");
  EXPECT_EQ(saved->UnusedPayment(), Money(5));
  EXPECT_EQ(saved->AppliedToTxns()->Count(), 1);
  struct Case {
    const char* what;
    std::function<void()> set;
    std::uint32_t error;
  };
  const Case cases[] = {
      {"memo", [&] { saved->SetMemo("x"); }, 0x800403EAu},
      {"known customer", [&] { saved->SetCustomer("Ann"); }, 0x800403EAu},
      {"unknown customer first", [&] { saved->SetCustomer("Nobody"); }, 0x800407E2u},
      {"empty account", [&] { saved->SetARAccount(""); }, 0u},
      {"total", [&] { saved->SetTotal(Money(90)); }, 0u},
  };
  for (const auto& c : cases) {
    processor->replies = {Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"No match\"/>")};
    EXPECT_EQ(ErrorOf(c.set), c.error) << c.what;
  }
  EXPECT_EQ(saved->ObjectState(), qoObjectStateClean);
  EXPECT_TRUE(saved->Validate());

  struct Query {
    const char* what;
    std::function<void()> run;
    const char* children;
  };
  const Query queries[] = {
      {"all", [&] { payments->GetAll(); }, "<IncludeLineItems>true</IncludeLineItems>"},
      {"numbers, no paid status", [&] { payments->GetByRefNumber("", "", true, 0, 3); },
       "<RefNumberRangeFilter><FromRefNumber></FromRefNumber><ToRefNumber></ToRefNumber></RefNumberRangeFilter>"
       "<IncludeLineItems>true</IncludeLineItems>"},
      {"several", [&] { payments->GetMultiple({"P1", "P2"}, false); }, "<TxnID>P1</TxnID><TxnID>P2</TxnID>"},
  };
  for (const auto& q : queries) {
    processor->replies = {Reply("<ReceivePaymentQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"No match\"/>")};
    processor->sent.clear();
    q.run();
    ASSERT_EQ(processor->sent.size(), 1u) << q.what;
    const std::string& sent = processor->sent[0];
    const auto open = sent.find("<ReceivePaymentQueryRq>") + 23, close = sent.find("</ReceivePaymentQueryRq>");
    EXPECT_EQ(sent.substr(open, close - open), q.children) << q.what;
  }
  processor->sent.clear();
  payments->GetMultiple({});
  EXPECT_TRUE(processor->sent.empty());
  // Set by member name, the credit-card details are left out: fifteen fields asked for, from 4.0.
  com::Put(com::ComPtr<com::IDispatch>(payments), "ExcludeCCRetFields", com::Variant(true));
  EXPECT_TRUE(com::Get(com::ComPtr<com::IDispatch>(payments), "ExcludeCCRetFields").ToBool());
  for (const std::int64_t version : {30000, 40000}) {
    State().session.versionNumber = version;
    processor->replies = {Reply("<ReceivePaymentQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"No match\"/>")};
    payments->GetAll();
    const std::string& sent = processor->sent.back();
    std::size_t fields = 0;
    for (auto at = sent.find("<IncludeRetElement>"); at != std::string::npos; at = sent.find("<IncludeRetElement>", at + 1))
      ++fields;
    EXPECT_EQ(fields, version == 30000 ? 0u : 15u) << version;
  }
  EXPECT_NE(processor->sent.back().find("<IncludeRetElement>TxnID</IncludeRetElement>"), std::string::npos);
  // Whatever the query, the fields asked for follow IncludeLineItems, where the package takes them.
  const std::function<void()> withFields[] = {[&] { payments->GetMultiple({"P1"}); },
                                              [&] { payments->GetByEntity({"Ann"}, false); },
                                              [&] { payments->GetByTxnID("P9"); }};
  for (const auto& query : withFields) {
    processor->replies = {Reply("<ReceivePaymentQueryRs requestID=\"1\" statusCode=\"0\"/>")};
    processor->sent.clear();
    ErrorOf(query);  // an id the package answers without a payment raises; the request is what counts
    ASSERT_EQ(processor->sent.size(), 1u);
    const std::string& sent = processor->sent[0];
    EXPECT_LT(sent.find("<IncludeLineItems>true</IncludeLineItems>"), sent.find("<IncludeRetElement>")) << sent;
  }
  payments->SetExcludeCCRetFields(false);
  State().session.versionNumber = 60000;
  ReceivePayments mine;
  EXPECT_EQ(ErrorOf([&] { mine.Add("Ann"); }), 0x800403FDu);
  // Without an open company no payment comes into being: its receivable account is the company's.
  auto open = State().session.company;
  State().session.company = nullptr;
  EXPECT_EQ(ErrorOf([] { com::MakeObject<ReceivePayment>(); }), 91u);
  EXPECT_EQ(ErrorOf([&] { mine.Add("Ann"); }), 91u);
  State().session.company = open;
}

// A query into a master collection replaces every member: what was added and not yet sent
// goes with the rest.
TEST_F(PaymentsTest, AMasterLoadReplacesItsUnsentMembers) {
  auto* deposits = Master<Deposits>("Deposits");
  auto* charges = Master<StatementCharges>("StatementCharges");
  struct Case {
    const char* what;
    std::function<void()> add;
    qcTxnList* list;
    const char* reply;
  };
  const Case cases[] = {
      {"payment", [&] { payments->Add("Ann", "", {}, "", "", "", Money(10), true); }, payments,
       "<ReceivePaymentQueryRs requestID=\"1\" statusCode=\"0\"><ReceivePaymentRet><TxnID>P1</TxnID>"
       "</ReceivePaymentRet></ReceivePaymentQueryRs>"},
      {"deposit", [&] { deposits->Add("Bank"); }, deposits,
       "<DepositQueryRs requestID=\"1\" statusCode=\"0\"><DepositRet><TxnID>D1</TxnID></DepositRet></DepositQueryRs>"},
      {"charge", [&] { charges->Add({}, "Ann", "C-1"); }, charges,
       "<ChargeQueryRs requestID=\"1\" statusCode=\"0\"><ChargeRet><TxnID>S1</TxnID></ChargeRet></ChargeQueryRs>"},
  };
  for (const auto& c : cases) {
    c.add();
    ASSERT_EQ(c.list->Count(), 1) << c.what;
    processor->replies = {Reply(c.reply)};
    EXPECT_EQ(c.list->GetAll(false, 0, ""), 1) << c.what;
    ASSERT_EQ(c.list->Count(), 1) << c.what;
    EXPECT_EQ(c.list->Elements()[0]->ObjectState(), qoObjectStateClean) << c.what;
  }
}

// The answer form of a payment reads back as the same payment, amounts to the cent.
TEST_F(PaymentsTest, APaymentsAnswerFormReadsBackAsTheSamePayment) {
  auto payment = Read<ReceivePayment>(
      "<ReceivePaymentRet><TxnID>P5</TxnID><EditSequence>9</EditSequence><TxnDate>2006-03-01</TxnDate><RefNumber>"
      "CHK-1</RefNumber><Memo>m</Memo><CustomerRef><ListID>C1</ListID><FullName>Ann</FullName></CustomerRef>"
      "<ARAccountRef><FullName>AR</FullName></ARAccountRef><TotalAmount>80.125</TotalAmount><UnusedPayment>5.00"
      "</UnusedPayment><UnusedCredits>1.50</UnusedCredits><AppliedToTxnRet><TxnID>I1</TxnID><TxnType>Invoice</TxnType>"
      "<Amount>75.00</Amount>"
      "</AppliedToTxnRet></ReceivePaymentRet>");
  auto back = Read<ReceivePayment>("<ReceivePaymentRet>" + Form(*payment, 2) + "</ReceivePaymentRet>");
  EXPECT_EQ(back->TxnId(), "P5");
  EXPECT_EQ(back->CollectionKey(), "P5");
  EXPECT_EQ(back->EditSequence(), "9");
  EXPECT_EQ(back->TxnDate().days, payment->TxnDate().days);
  EXPECT_EQ(back->RefNumber(), "CHK-1");
  EXPECT_EQ(back->Memo(), "m");
  EXPECT_EQ(back->Customer(), "Ann");
  EXPECT_EQ(back->ARAccount(), "AR");
  EXPECT_EQ(back->Total(), Money(80.13));
  EXPECT_EQ(back->UnusedPayment(), Money(5));
  EXPECT_EQ(back->UnusedCredit(), Money(1.5));
  EXPECT_EQ(back->AppliedToTxns()->Count(), 1);
}

// A new deposit is held under its pending key, which its TxnID takes; once saved, the deposit
// answers the package's TxnID and stays under the pending key.
TEST_F(PaymentsTest, ASavedDepositStaysUnderItsPendingKey) {
  auto* deposits = Master<Deposits>("Deposits");
  auto deposit = deposits->Add("Bank", "Monday");
  const std::string pending = deposit->TxnId();
  ASSERT_EQ(pending.rfind("Deposit", 0), 0u);
  EXPECT_EQ(deposit->CollectionKey(), pending);
  EXPECT_EQ(deposits->Item(com::Variant(pending)).get(), deposit.get());
  deposit->DepositLines()->Add({}, {}, "Bank", Money(10));
  processor->replies = {Rs("DepositAddRs", "<DepositRet><TxnID>D7</TxnID><EditSequence>1</EditSequence></DepositRet>")};
  ASSERT_EQ(deposits->Commit(), 0);
  EXPECT_NE(processor->sent.back().find("<DepositAddRq requestID = \"1\">"), std::string::npos);
  EXPECT_EQ(deposit->TxnId(), "D7");
  EXPECT_EQ(deposit->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(deposits->Item(com::Variant(pending)).get(), deposit.get());
  EXPECT_FALSE(deposits->ItemExists(com::Variant("D7")));
}

// A payment asked for by its TxnID: a held one answers without a query; the package's answer
// without a payment raises; with a database path the query always goes and gives no payment.
TEST_F(PaymentsTest, APaymentByItsTxnIdComesFromTheStoreThePackageOrGoesToTheDatabase) {
  processor->replies = {Rs("ReceivePaymentQueryRs", "<ReceivePaymentRet><TxnID>P1</TxnID></ReceivePaymentRet>")};
  ASSERT_EQ(payments->GetAll(false), 1);
  EXPECT_FALSE(payments->ItemExists(com::Variant(std::string("P1"))));  // the loader holds no keys
  processor->sent.clear();
  EXPECT_EQ(payments->GetByTxnID("P1").get(), payments->Item(com::Variant(1)).get());
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_FALSE(payments->ItemExists(com::Variant(std::string("P1"))));
  // One the package sends is added under its TxnID, behind the members there were.
  processor->replies = {Rs("ReceivePaymentQueryRs", "<ReceivePaymentRet><TxnID>P4</TxnID></ReceivePaymentRet>")};
  auto fetched = payments->GetByTxnID("P4");
  ASSERT_TRUE(fetched);
  EXPECT_EQ(payments->Count(), 2);
  EXPECT_EQ(payments->Item(com::Variant(std::string("P4"))).get(), fetched.get());
  payments->Remove(com::Variant(2));

  processor->replies = {Reply("<ReceivePaymentQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"No match\"/>")};
  EXPECT_EQ(ErrorOf([&] { payments->GetByTxnID("P9"); }), 0x80040407u);
  EXPECT_EQ(payments->Count(), 1);

  testing_support::TempDir dir;
  const std::string path = ExportFile(dir, "payments.mdb");
  for (const char* reply : {"<ReceivePaymentQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"No match\"/>",
                            "<ReceivePaymentQueryRs requestID=\"1\" statusCode=\"0\"><ReceivePaymentRet><TxnID>P1"
                            "</TxnID></ReceivePaymentRet></ReceivePaymentQueryRs>"}) {
    processor->replies = {Reply(reply)};
    processor->sent.clear();
    com::ComPtr<ReceivePayment> got;
    EXPECT_EQ(ErrorOf([&] { got = payments->GetByTxnID("P1", true, path); }), 0u) << reply;
    EXPECT_FALSE(got) << reply;
    ASSERT_FALSE(processor->sent.empty()) << reply;  // the export may ask for more
    EXPECT_NE(processor->sent[0].find("<ReceivePaymentQueryRq><TxnID>P1</TxnID>"), std::string::npos) << reply;
    EXPECT_EQ(payments->Count(), 1) << reply;
    EXPECT_EQ(payments->Errors()->Count(), 0) << reply;
  }
}

// A commit of new payments: one message with each position as its request id, the accepted
// ones read back Clean, a refused one left New with the package's reason (a name in use has its
// own); a member failing its check goes nowhere; with nothing to send the error mode still
// raises the status the collection's last reply left.
TEST_F(PaymentsTest, ACommitSendsEveryNewPaymentUnderItsPositionAndRecordsEachRefusal) {
  State().session.errorMode = false;
  const auto accepted = [](int id, const char* txn) {
    return "<ReceivePaymentAddRs requestID=\"" + std::to_string(id) + "\" statusCode=\"0\" statusSeverity=\"Info\" "
           "statusMessage=\"Status OK\"><ReceivePaymentRet><TxnID>" + txn + "</TxnID><EditSequence>1</EditSequence>"
           "</ReceivePaymentRet></ReceivePaymentAddRs>";
  };
  const auto refused = [](int status, const char* message) {
    return "<ReceivePaymentAddRs requestID=\"2\" statusCode=\"" + std::to_string(status) +
           "\" statusSeverity=\"Error\" statusMessage=\"" + message + "\"/>";
  };
  struct Case {
    int status;
    std::uint32_t detail;
    const char* field;
    const char* message;
  };
  for (const Case& c : {Case{3120, 0x800403E9u, "QuickBooks: ", "Object not found"},
                        Case{3100, 0x800403F9u, "Name", "Name specified already exists on file"}}) {
    SCOPED_TRACE(c.status);
    payments->Clear();
    for (int i = 0; i < 3; ++i) payments->Add("Ann", "", {}, "", "", "", Money(10), true);
    processor->replies = {Reply(accepted(1, "P1") + refused(c.status, c.message) + accepted(3, "P3"))};
    processor->sent.clear();
    EXPECT_EQ(payments->Commit(), 1);
    ASSERT_EQ(processor->sent.size(), 1u);
    for (const char* id : {"<ReceivePaymentAddRq requestID = \"1\">", "<ReceivePaymentAddRq requestID = \"2\">",
                           "<ReceivePaymentAddRq requestID = \"3\">"})
      EXPECT_NE(processor->sent[0].find(id), std::string::npos) << id;
    EXPECT_EQ(payments->Item(com::Variant(1))->TxnId(), "P1");
    EXPECT_EQ(payments->Item(com::Variant(3))->ObjectState(), qoObjectStateClean);
    auto failed = payments->Item(com::Variant(2));
    EXPECT_EQ(failed->ObjectState(), qoObjectStateNew);
    ASSERT_EQ(failed->Errors()->Count(), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(failed->Errors()->Item(com::Variant(1))->Number()), c.detail);
    EXPECT_EQ(failed->Errors()->Item(com::Variant(1))->Field(), c.field);
    EXPECT_EQ(failed->Errors()->Item(com::Variant(1))->Description(), c.message);
    ASSERT_EQ(payments->Errors()->Count(), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(payments->Errors()->Item(com::Variant(1))->Number()), 0x800403FAu);
    EXPECT_EQ(payments->Errors()->Item(com::Variant(1))->Field(), "2");
  }
  // The error mode turns the refusal into the commit's error.
  State().session.errorMode = true;
  processor->replies = {Reply(refused(3120, "Object not found"))};
  EXPECT_EQ(ErrorOf([&] { payments->Commit(); }), 0x800403FFu);

  // A member failing its check is named by its position and nothing goes.
  State().session.errorMode = false;
  auto unnamed = payments->Add();
  processor->sent.clear();
  EXPECT_EQ(payments->Commit(unnamed), 1);
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(payments->Errors()->Item(com::Variant(1))->Field(), "4");

  // The collection's check names a failing member by its position, whatever its key; an empty
  // collection passes.
  payments->Clear();
  payments->Add("Ann", "", {}, "", "", "", Money(10), true);
  payments->Add();
  EXPECT_FALSE(payments->Validate());
  ASSERT_EQ(payments->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(payments->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(payments->Errors()->Item(com::Variant(1))->Field(), "2");
  EXPECT_TRUE(ReceivePayments().Validate());

  // Only Clean members: nothing sent, each key its position; the error mode raises the status a
  // refused query left in the builder, with the collection as the source.
  processor->replies = {Rs("ReceivePaymentQueryRs", "<ReceivePaymentRet><TxnID>P7</TxnID></ReceivePaymentRet>"
                                                    "<ReceivePaymentRet><TxnID>P8</TxnID></ReceivePaymentRet>")};
  ASSERT_EQ(payments->GetAll(false), 2);
  processor->sent.clear();
  EXPECT_EQ(payments->Commit(), 0);
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(payments->Item(com::Variant(2))->CollectionKey(), "2");
  processor->replies = {Reply("<ReceivePaymentQueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Error\" "
                              "statusMessage=\"The query failed\"/>")};
  payments->GetMultiple({"P9"});
  EXPECT_EQ(payments->Errors()->Count(), 1);
  State().session.errorMode = true;
  processor->sent.clear();
  try {
    payments->Commit();
    ADD_FAILURE() << "the recorded status was not raised";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 500);
    EXPECT_EQ(e.source(), "ReceivePayment");
    EXPECT_EQ(e.description(), "The query failed");
  }
  EXPECT_TRUE(processor->sent.empty());
}

// A commit whose message cannot be sent raises the exchange's failure whatever the error mode,
// for the whole store and for one member alike; the payment stays New and nothing is recorded.
TEST_F(PaymentsTest, ACommitWhoseMessageCannotBeSentRaisesWhateverTheErrorMode) {
  auto payment = payments->Add("Ann", "", {}, "", "", "", Money(10), true);
  const struct {
    const char* what;
    std::function<void()> commit;
  } commits[] = {{"every member", [&] { payments->Commit(); }}, {"the member", [&] { payments->Commit(payment); }}};
  for (const auto& c : commits) {
    for (const bool errorMode : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (errorMode ? ", error mode" : ""));
      State().session.errorMode = errorMode;
      processor->fail = true;
      EXPECT_EQ(ErrorOf(c.commit), 0x80040401u);
      processor->fail = false;
      EXPECT_EQ(payment->ObjectState(), qoObjectStateNew);
      EXPECT_EQ(payment->Errors()->Count(), 0);
      EXPECT_EQ(payments->Errors()->Count(), 0);
    }
  }
}

// The deposits', bill payments' and statement charges' commits do the same: a message that cannot
// be sent raises the exchange's failure in either error mode, for the whole store and for one
// member; the member stays New and neither it nor the collection records anything.
TEST_F(PaymentsTest, EveryPaymentKindsCommitRaisesAMessageThatCannotBeSent) {
  auto* deposits = Master<Deposits>("Deposits");
  auto* billPayments = Master<BillPayments>("BillPayments");
  auto* charges = Master<StatementCharges>("StatementCharges");
  ASSERT_TRUE(deposits && billPayments && charges);
  auto deposit = deposits->Add("Bank");
  deposit->DepositLines()->Add({}, {}, "Bank", Money(10));
  processor->replies = {Rs("EntityQueryRs", "<VendorRet><FullName>Acme</FullName><Name>Acme</Name></VendorRet>")};
  auto billPayment = billPayments->Add("Acme", {}, {}, "", "Bank", "", false, "", qbBillPaymentMethodCheck);
  billPayment->AppliedToTxns()->Add("B1", Money(10));
  processor->replies = {Rs("ItemQueryRs", "<ItemServiceRet><ListID>I1</ListID><Name>Dues</Name><FullName>Dues"
                                         "</FullName><SalesOrPurchase><Price>15</Price></SalesOrPurchase>"
                                         "</ItemServiceRet>")};
  auto charge = charges->Add({}, "Ann", "C-1", "Dues");
  struct Kind {
    const char* what;
    qcTxnList* list;
    com::ComPtr<qcTxnObject> member;
  };
  const Kind kinds[] = {{"deposit", deposits, deposit}, {"bill payment", billPayments, billPayment},
                        {"charge", charges, charge}};
  for (const Kind& k : kinds) {
    for (const bool whole : {true, false}) {
      for (const bool errorMode : {false, true}) {
        SCOPED_TRACE(std::string(k.what) + (whole ? ", every member" : ", the member") +
                     (errorMode ? ", error mode" : ""));
        State().session.errorMode = errorMode;
        processor->fail = true;
        processor->sent.clear();
        EXPECT_EQ(ErrorOf([&] { whole ? k.list->Commit() : k.list->Commit(k.member); }), 0x80040401u);
        processor->fail = false;
        EXPECT_EQ(k.member->ObjectState(), qoObjectStateNew);
        EXPECT_EQ(k.member->Errors()->Count(), 0);
        EXPECT_EQ(k.list->Errors()->Count(), 0);
      }
    }
  }
}

// A payment is deleted at once through a builder of its own, also from a collection the caller
// made and for an id no member holds; only a held one is taken out, and only when asked; the
// package's refusal raises under the kind's name and takes nothing out.
TEST_F(PaymentsTest, APaymentIsDeletedAtOnceAndTakenOutOnlyWhenHeldAndAsked) {
  ReceivePayments mine;
  processor->replies = {Rs("ReceivePaymentQueryRs", "<ReceivePaymentRet><TxnID>P1</TxnID></ReceivePaymentRet>"
                                                    "<ReceivePaymentRet><TxnID>P2</TxnID></ReceivePaymentRet>")};
  ASSERT_EQ(mine.GetAll(false), 2);
  const std::string deleted = Reply("<TxnDelRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                                    "statusMessage=\"Status OK\"><TxnDelType>ReceivePayment</TxnDelType></TxnDelRs>");
  struct Case {
    const char* id;
    bool remove;
    std::int32_t left;
  };
  for (const Case& c : {Case{"P9", true, 2}, Case{"P2", false, 2}, Case{"P2", true, 1}}) {
    SCOPED_TRACE(std::string(c.id) + (c.remove ? " removed" : " kept"));
    processor->replies = {deleted};
    processor->sent.clear();
    EXPECT_EQ(mine.Delete(c.id, c.remove), 0);
    ASSERT_EQ(processor->sent.size(), 1u);
    EXPECT_NE(processor->sent[0].find(std::string("<TxnDelRq requestID = \"1\"><TxnDelType>ReceivePayment"
                                                  "</TxnDelType><TxnID>") + c.id + "</TxnID></TxnDelRq>"),
              std::string::npos);
    EXPECT_EQ(mine.Count(), c.left);
  }
  EXPECT_EQ(mine.Item(com::Variant(1))->TxnId(), "P1");
  processor->replies = {Reply("<TxnDelRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                              "statusMessage=\"Object not found\"/>")};
  EXPECT_EQ(testing::RaisedText([&] { mine.Delete("P1"); }), "80040402 ReceivePayment: Object not found");
  EXPECT_EQ(mine.Count(), 1);
  EXPECT_EQ(ErrorOf([&] { mine.Commit(); }), 0x800403FDu);
}

// Every payment kind that commits: with the error mode on, a commit that has nothing to send
// raises the status its collection's last reply left in the builder, under the kind's name.
TEST_F(PaymentsTest, ACommitWithNothingToSendRaisesTheStatusTheLastQueryLeft) {
  struct Case {
    qcTxnList* list;
    const char* source;
  };
  const Case cases[] = {{payments, "ReceivePayment"},
                        {Master<BillPayments>("BillPayments"), "BillPayment"},
                        {Master<Deposits>("Deposits"), "Deposit"},
                        {Master<StatementCharges>("StatementCharges"), "Charge"}};
  const std::string refused =
      Reply("<TxnQueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Error\" statusMessage=\"The query failed\"/>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ASSERT_TRUE(c.list);
    State().session.errorMode = false;
    processor->replies = {refused, refused};  // the bill payments ask once for each kind
    com::Call(com::ComPtr<com::IDispatch>(c.list), "GetAll");
    State().session.errorMode = true;
    processor->sent.clear();
    try {
      c.list->Commit();
      ADD_FAILURE() << "the recorded status was not raised";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 500);
      EXPECT_EQ(e.source(), c.source);
      EXPECT_EQ(e.description(), "The query failed");
    }
    EXPECT_TRUE(processor->sent.empty());
  }
}

// A reply's statusCode that is no number names no failure: where the status is read (the
// queries, a delete, the error mode's check of a commit with nothing to send) the reply is taken
// as the package's answer, as one with status 0 is.
TEST_F(PaymentsTest, AStatusThatIsNoNumberReadsAsSuccessWhereverTheStatusIsRead) {
  const auto odd = [](const char* response, const char* record) {
    return Reply(std::string("<") + response + " requestID=\"1\" statusCode=\"OK\" statusSeverity=\"Info\" " +
                 "statusMessage=\"Status OK\">" + record + "</" + response + ">");
  };
  const std::string payment = odd("ReceivePaymentQueryRs", "<ReceivePaymentRet><TxnID>P7</TxnID></ReceivePaymentRet>");
  ReceivePayments mine;
  struct Case {
    const char* what;
    std::string reply;
    std::function<void()> run;
    std::vector<std::string> held;  // the TxnIDs held afterwards
  };
  const Case cases[] = {
      {"several ids", payment, [&] { mine.GetMultiple({"P7"}); }, {"P7"}},
      {"one id", payment, [&] { ASSERT_TRUE(mine.GetByTxnID("P7")); }, {"P1", "P7"}},
      {"all", payment, [&] { mine.GetAll(); }, {"P7"}},
      {"a delete", odd("TxnDelRs", "<TxnDelType>ReceivePayment</TxnDelType>"), [&] { mine.Delete("P1"); }, {}},
  };
  for (const Case& c : cases) {
    processor->replies = {Rs("ReceivePaymentQueryRs", "<ReceivePaymentRet><TxnID>P1</TxnID></ReceivePaymentRet>")};
    ASSERT_EQ(mine.GetAll(false), 1) << c.what;
    processor->replies = {c.reply};
    EXPECT_NO_THROW(c.run()) << c.what;
    std::vector<std::string> held;
    for (std::int32_t i = 1; i <= mine.Count(); ++i) held.push_back(mine.Item(com::Variant(i))->TxnId());
    EXPECT_EQ(held, c.held) << c.what;
    EXPECT_EQ(mine.Errors()->Count(), 0) << c.what;
  }
  // The master's commit with nothing to send finds no failure in the status its last query left.
  processor->replies = {payment};
  ASSERT_EQ(payments->GetAll(), 1);
  State().session.errorMode = true;
  processor->sent.clear();
  EXPECT_EQ(payments->Commit(), 0);
  EXPECT_TRUE(processor->sent.empty());
}

// A bill payment asked for by its TxnID: a refused check pass stays in the errors, the card
// pass finds it, and it is held under its TxnID with its kind.
TEST_F(PaymentsTest, ABillPaymentFetchedByItsTxnIdIsHeldUnderIt) {
  BillPayments payments;
  processor->replies = {Reply("<BillPaymentCheckQueryRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                              "statusMessage=\"Gone\"/>"),
                        Rs("BillPaymentCreditCardQueryRs",
                           "<BillPaymentCreditCardRet><TxnID>P2</TxnID></BillPaymentCreditCardRet>")};
  auto payment = payments.GetByTxnID("P2");
  ASSERT_TRUE(payment);
  EXPECT_EQ(payment->PaymentMethod(), 2);
  ASSERT_EQ(payments.Errors()->Count(), 1);
  EXPECT_EQ(payments.Errors()->Item(com::Variant(1))->Number(), 3120);
  EXPECT_EQ(payments.Errors()->Item(com::Variant(1))->Field(), "");
  ASSERT_TRUE(payments.ItemExists(com::Variant("P2")));
  EXPECT_EQ(payments.Item(com::Variant("P2")).get(), payment.get());
  processor->sent.clear();
  EXPECT_EQ(payments.GetByTxnID("P2").get(), payment.get());
  EXPECT_TRUE(processor->sent.empty());
  // Another payment under a held key is refused and not added; one without a key is appended.
  auto twin = Read<BillPayment>("<BillPaymentCheckRet><TxnID>P2</TxnID></BillPaymentCheckRet>");
  EXPECT_EQ(ErrorOf([&] { payments.AddObject(twin); }), 457u);
  EXPECT_EQ(payments.Count(), 1);
  EXPECT_EQ(payments.AddObject(com::MakeObject<BillPayment>()), 2);
}

// A bill payment query refuses a match type or paid status outside its set where the value
// stands in the check pass: after the pass has begun its message (the errors of an earlier call
// gone, not a request an earlier call left half-written there), with nothing sent and the members
// kept. The paid status itself is never written: the package's bill payment queries take none.
TEST_F(PaymentsTest, ABillPaymentQueryRefusesAValueOutsideItsSetInsideTheCheckPass) {
  auto payments = com::MakeObject<BillPayments>();
  const std::function<void()> queries[] = {
      [&] { payments->GetByRefNumberMatch("1", 4); },
      [&] { payments->GetByRefNumberMatch("1", 1, true, 0, 4); },
      [&] { payments->GetByRefNumber("1", "9", true, 0, 0); },
      [&] { payments->GetByDateSpan({}, {}, false, true, 0, 9); },
      [&] { payments->GetByEntity({"Acme"}, false, true, 5); },
  };
  for (std::size_t i = 0; i < std::size(queries); ++i) {
    SCOPED_TRACE(i);
    processor->replies = {Rs("BillPaymentCheckQueryRs", "<BillPaymentCheckRet><TxnID>P1</TxnID></BillPaymentCheckRet>"),
                          Rs("BillPaymentCreditCardQueryRs",
                             "<BillPaymentCreditCardRet><TxnID>P2</TxnID></BillPaymentCreditCardRet>")};
    ASSERT_EQ(payments->GetAll(), 2);
    payments->Errors()->Add(3120, "", "Gone");
    payments->Builder().OpenAggregateOnly("Leftover");
    processor->sent.clear();
    EXPECT_EQ(ErrorOf(queries[i]), 0x800403EFu);
    EXPECT_TRUE(processor->sent.empty());
    EXPECT_EQ(payments->Count(), 2);
    EXPECT_EQ(payments->Errors()->Count(), 0);
    const std::string message = payments->Builder().GetXML().ToString();
    EXPECT_EQ(message.find("Leftover"), std::string::npos) << message;
    EXPECT_NE(message.find("<BillPaymentCheckQueryRq>"), std::string::npos) << message;
  }
  processor->replies = {Rs("BillPaymentCheckQueryRs", ""), Rs("BillPaymentCreditCardQueryRs", "")};
  processor->sent.clear();
  EXPECT_EQ(payments->GetByRefNumberMatch("1", 2, true, 0, 3), 0);
  ASSERT_EQ(processor->sent.size(), 2u);
  EXPECT_EQ(processor->sent[0].find("PaidStatus"), std::string::npos);
}

// A refused pass reads no payment: a refused check pass empties the members all the same and the
// card pass adds its own; a refused card pass leaves the checks. Each refusal is recorded, so a
// refused query is not taken for one that found nothing.
TEST_F(PaymentsTest, ARefusedBillPaymentPassLeavesTheMembersAsItsPlaceInTheQuerySays) {
  const std::string refusedCheck = Reply("<BillPaymentCheckQueryRs requestID=\"1\" statusCode=\"3120\" "
                                         "statusSeverity=\"Error\" statusMessage=\"No checks\"/>");
  const std::string refusedCard = Reply("<BillPaymentCreditCardQueryRs requestID=\"1\" statusCode=\"3140\" "
                                        "statusSeverity=\"Error\" statusMessage=\"No cards\"/>");
  const std::string check = Rs("BillPaymentCheckQueryRs", "<BillPaymentCheckRet><TxnID>P1</TxnID></BillPaymentCheckRet>");
  const std::string card = Rs("BillPaymentCreditCardQueryRs",
                              "<BillPaymentCreditCardRet><TxnID>P2</TxnID></BillPaymentCreditCardRet>");
  struct Case {
    const char* what;
    std::vector<std::string> replies;
    std::vector<std::string> held;  // TxnIDs in order
    std::vector<std::int32_t> recorded;
  };
  const Case cases[] = {
      {"both answered", {check, card}, {"P1", "P2"}, {}},
      {"the checks refused", {refusedCheck, card}, {"P2"}, {3120}},
      {"the cards refused", {check, refusedCard}, {"P1"}, {3140}},
      {"both refused", {refusedCheck, refusedCard}, {}, {3120, 3140}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto payments = com::MakeObject<BillPayments>();
    processor->replies = {Rs("BillPaymentCheckQueryRs", "<BillPaymentCheckRet><TxnID>OLD</TxnID></BillPaymentCheckRet>"),
                          Rs("BillPaymentCreditCardQueryRs", "")};
    ASSERT_EQ(payments->GetAll(), 1);
    processor->replies = {c.replies.begin(), c.replies.end()};
    EXPECT_EQ(payments->GetAll(), static_cast<std::int32_t>(c.held.size()));
    std::vector<std::string> held;
    for (std::int32_t i = 1; i <= payments->Count(); ++i) held.push_back(payments->Item(com::Variant(i))->TxnId());
    EXPECT_EQ(held, c.held);
    std::vector<std::int32_t> recorded;
    for (std::int32_t i = 1; i <= payments->Errors()->Count(); ++i)
      recorded.push_back(payments->Errors()->Item(com::Variant(i))->Number());
    EXPECT_EQ(recorded, c.recorded);
  }
}

TEST_F(PaymentsTest, AChargesAmountFollowsItsRateAndQuantity) {
  auto* charges = Master<StatementCharges>("StatementCharges");
  ASSERT_TRUE(charges);
  auto charge = charges->Add({}, "Ann", "C-1");
  struct Step {
    std::function<void()> set;
    double quantity, rate, amount;
  };
  const Step steps[] = {
      {[&] { charge->SetQuantity(Money(3)); }, 3, 0, 0},
      {[&] { charge->SetRate(com::Currency{123450}); }, 3, 12.345, 37.035},
      {[&] { charge->SetAmount(Money(100)); }, 3, 33.3333, 100},  // the rate given back, to four places
      {[&] { charge->SetQuantity(Money(0)); }, 0, 33.3333, 0},
      {[&] { charge->SetAmount(Money(20)); }, 1, 20, 20},  // no quantity counts as one
  };
  for (const auto& step : steps) {
    step.set();
    EXPECT_EQ(charge->Quantity(), Money(step.quantity));
    EXPECT_EQ(charge->Rate().scaled, std::llround(step.rate * 1e4));
    EXPECT_EQ(charge->Amount().scaled, std::llround(step.amount * 1e4));
  }
  // Without an item, the body the package takes from 13.0.
  State().session.versionNumber = 130000;
  EXPECT_EQ(Form(*charge, 0).substr(0, 51), "<CustomerRef><FullName>Ann</FullName></CustomerRef>");
  EXPECT_EQ(Form(*charge, 0).find("<Quantity>"), std::string::npos);  // a quantity of one is left out
  EXPECT_NE(Form(*charge, 0).find("<RefNumber>C-1</RefNumber><Rate>20.00</Rate><Amount>20.00</Amount><Desc></Desc>"
                                  "<ARAccountRef><FullName>AR</FullName></ARAccountRef>"),
            std::string::npos);
  // Saved: a change from qbXML 3.0, the first with a charge's modify, makes it a modify; at
  // 2.1 and below it is refused, while the unguarded fields still change and leave it Clean.
  auto saved = Read<StatementCharge>("<ChargeRet><TxnID>S1</TxnID><EditSequence>4</EditSequence><Amount>20.00</Amount>"
                                     "<Quantity>1</Quantity></ChargeRet>");
  EXPECT_EQ(saved->CollectionKey(), "S1");
  for (const std::int32_t version : {20000, 21000}) {
    State().session.versionNumber = version;
    EXPECT_EQ(ErrorOf([&] { saved->SetAmount(Money(30)); }), 0x800403EAu) << version;
    EXPECT_EQ(ErrorOf([&] { saved->SetTxnDateGuarded(com::Date{38418}); }), 0x800403EAu) << version;
    EXPECT_EQ(saved->Amount(), Money(20)) << version;
  }
  saved->SetQuantity(Money(1));
  saved->SetDescription("Dues");
  EXPECT_EQ(saved->ObjectState(), qoObjectStateClean);
  State().session.versionNumber = 60000;
  saved->SetAmount(Money(30));
  EXPECT_EQ(saved->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(Form(*saved, 1).rfind("<TxnID>S1</TxnID><EditSequence>4</EditSequence>", 0), 0u);
}

// A sales tax check's lines as read: a bare line still counts, a reference by id alone names no
// item; read lines cannot be removed one by one but may be cleared, and an empty collection
// lets a removal reach the missing member.
TEST(SalesTaxCheckLinesTest, ReadLinesAreKeptWholeUntilCleared) {
  const auto removal = [](salesTaxCheckLines& lines) {
    try {
      lines.Remove(com::Variant(1));
    } catch (const com::ComError& e) {
      return std::make_pair(static_cast<std::uint32_t>(e.number()), e.source());
    }
    return std::make_pair(0u, std::string());
  };
  salesTaxCheckLines empty;
  EXPECT_NE(removal(empty).first, 0x800403EAu);
  EXPECT_NE(removal(empty).first, 0u);

  auto held = com::MakeObject<salesTaxCheckLines>();
  salesTaxCheckLines& lines = *held;
  xml::Document doc;
  doc.LoadXml("<R><SalesTaxPaymentCheckLineRet/><SalesTaxPaymentCheckLineRet><Other>x</Other><ItemSalesTaxRef><ListID>"
              "I7</ListID></ItemSalesTaxRef><Amount>2.50</Amount></SalesTaxPaymentCheckLineRet></R>");
  for (auto c = doc.documentElement()->firstChild(); c; c = c->nextSibling()) lines.AddFromDom(*c);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.ObjectState(), qoObjectStateClean);
  struct Read {
    std::string id, item;
    com::Currency amount;
  };
  for (const auto& [at, want] : {std::pair{1, Read{"", "", {}}}, std::pair{2, Read{"", "", {25000}}}}) {
    auto line = lines.Item(com::Variant(at));
    EXPECT_EQ(std::make_tuple(line->TxnLineId(), line->SalesTaxItem(), line->Amount()),
              std::make_tuple(want.id, want.item, want.amount))
        << at;
  }
  std::vector<com::ComPtr<com::IDispatch>> walked;
  com::ComPtr<com::IDispatch> late(held);
  com::ForEach(com::Variant(late), [&](const com::Variant& each) { walked.push_back(each.ToDispatch()); });
  ASSERT_EQ(walked.size(), 2u);
  EXPECT_EQ(walked[0].get(), static_cast<com::IDispatch*>(lines.Item(com::Variant(1)).get()));

  EXPECT_EQ(removal(lines), std::make_pair(0x800403EAu, std::string("SalesTaxCheckLines")));
  EXPECT_EQ(lines.Count(), 2);
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(lines.ObjectState(), qoObjectStateClean);
}

// A line whose amount does not convert ends the read with the conversion's error: a New
// collection stays New and empty, a Clean one keeps the lines it had.
TEST(SalesTaxCheckLinesTest, ALineWhoseAmountDoesNotConvertIsNotAdded) {
  xml::Document doc;
  doc.LoadXml("<R><SalesTaxPaymentCheckLineRet><TxnLineID>L1</TxnLineID><Amount>1.00</Amount>"
              "</SalesTaxPaymentCheckLineRet><SalesTaxPaymentCheckLineRet><TxnLineID>L2</TxnLineID>"
              "<Amount>twelve</Amount></SalesTaxPaymentCheckLineRet></R>");
  const auto good = doc.documentElement()->firstChild();
  const auto bad = good->nextSibling();
  salesTaxCheckLines fresh;
  EXPECT_NE(ErrorOf([&] { fresh.AddFromDom(*bad); }), 0u);
  EXPECT_EQ(std::make_pair(fresh.Count(), fresh.ObjectState()), std::make_pair(0, std::int32_t{qoObjectStateNew}));
  salesTaxCheckLines read;
  read.AddFromDom(*good);
  EXPECT_NE(ErrorOf([&] { read.AddFromDom(*bad); }), 0u);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.Item(com::Variant(1))->TxnLineId(), "L1");
  // The line itself keeps what it read before the amount.
  salesTaxCheckLine line;
  EXPECT_NE(ErrorOf([&] { line.FromDom(*bad); }), 0u);
  EXPECT_EQ(line.TxnLineId(), "L2");
}

TEST_F(PaymentsTest, ASalesTaxCheckReadsItsLinesOnceAndNeverValidates) {
  const std::string head = "<SalesTaxPaymentCheckRet><TxnID>K1</TxnID><EditSequence>2</EditSequence><TxnDate>2006-03-01"
                           "</TxnDate><BankAccountRef><FullName>Bank</FullName></BankAccountRef><RefNumber>77</RefNumber>"
                           "<Amount>1234.56</Amount>";
  const std::string lines = "<SalesTaxPaymentCheckLineRet><TxnLineID>L1</TxnLineID><ItemSalesTaxRef><FullName>State"
                            "</FullName></ItemSalesTaxRef><Amount>1000.00</Amount></SalesTaxPaymentCheckLineRet>"
                            "<SalesTaxPaymentCheckLineRet><TxnLineID>L2</TxnLineID><Amount>234.56</Amount>"
                            "</SalesTaxPaymentCheckLineRet>";
  SalesTaxPaymentChecks reader;
  processor->replies = {Rs("SalesTaxPaymentCheckQueryRs", head + "</SalesTaxPaymentCheckRet>")};
  ASSERT_EQ(reader.GetAll(false, 0, 2), 1);
  EXPECT_EQ(processor->sent.back().find("<PaidStatus>"), std::string::npos);  // the query has none
  auto check = reader.Item(com::Variant(1));
  EXPECT_EQ(check->AmountAsString(), "One thousand Two Hundred Thirty Four and 56/100");
  EXPECT_FALSE(check->Validate());
  EXPECT_EQ(check->Errors()->Count(), 0);
  // So the collection names every check it holds, by its key (empty after a read, whatever the
  // TxnID); only an empty collection validates.
  EXPECT_EQ(check->CollectionKey(), "");
  EXPECT_FALSE(reader.Validate());
  EXPECT_EQ(reader.Errors()->Item(com::Variant(1))->Field(), "");
  check->SetCollectionKey("K-1");
  EXPECT_FALSE(reader.Validate());
  ASSERT_EQ(reader.Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(reader.Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(reader.Errors()->Item(com::Variant(1))->Field(), "K-1");
  EXPECT_TRUE(SalesTaxPaymentChecks().Validate());
  EXPECT_EQ(ErrorOf([&] { check->SetMemo("x"); }), 0x800403EAu);
  // The lines: one query on the company's collection, asking for them; none after.
  processor->sent.clear();
  processor->replies = {Rs("SalesTaxPaymentCheckQueryRs", head + lines + "</SalesTaxPaymentCheckRet>")};
  ASSERT_EQ(check->Lines()->Count(), 2);
  EXPECT_EQ(check->Lines()->Count(), 2);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("<TxnID>K1</TxnID><IncludeLineItems>true</IncludeLineItems>"), std::string::npos);
  EXPECT_EQ(check->Lines()->Item(com::Variant(1))->SalesTaxItem(), "State");
  EXPECT_EQ(ErrorOf([&] { check->Lines()->Remove(com::Variant(1)); }), 0x800403EAu);
  // By member name: the lines walk in order, and a line takes user data and reads a reply's line.
  com::Variant lateLines(com::ComPtr<com::IDispatch>(check->Lines().get()));
  EXPECT_TRUE(com::Get(lateLines, "ItemExists", com::Variant(2)).ToBool());
  EXPECT_FALSE(com::Get(lateLines, "ItemExists", com::Variant("L1")).ToBool());
  EXPECT_TRUE(com::Get(lateLines, "Errors").ToDispatch());
  std::vector<std::string> ids;
  com::ForEach(lateLines, [&](const com::Variant& each) { ids.push_back(com::Get(each, "TxnLineId").ToString()); });
  EXPECT_EQ(ids, (std::vector<std::string>{"L1", "L2"}));
  const com::Variant first = com::Call(lateLines, "Item", com::Variant(1));
  com::Put(first, "UserData", com::Variant("note"));
  EXPECT_EQ(com::Get(first, "UserData").ToString(), "note");
  xml::Document line;
  line.LoadXml("<SalesTaxPaymentCheckLineRet><TxnLineID>L9</TxnLineID><Amount>5.00</Amount></SalesTaxPaymentCheckLineRet>");
  com::Variant node(com::ComPtr<com::IDispatch>(line.documentElement().get()));
  com::Call(first, "FromDom", com::Ref(node));
  EXPECT_EQ(com::Get(first, "TxnLineId").ToString(), "L9");
  EXPECT_EQ(ErrorOf([&] { com::Call(first, "FromDom", com::Variant(1)); }), 424u);
  // A check the package no longer holds: the reload says so.
  processor->replies = {Rs("SalesTaxPaymentCheckQueryRs", head + "</SalesTaxPaymentCheckRet>")};
  ASSERT_EQ(reader.GetAll(false), 1);
  auto gone = reader.Item(com::Variant(1));
  const std::string noMatch = "<SalesTaxPaymentCheckQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"No match\"/>";
  processor->replies = {Reply(noMatch), Reply(noMatch)};
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { gone->Lines(); }), 0x80040407u);
  // Its lines are still not read, so the next read asks again and is refused again.
  EXPECT_EQ(ErrorOf([&] { gone->Lines(); }), 0x80040407u);
  EXPECT_EQ(processor->sent.size(), 2u);
  // A check whose reply carries no line stays unread too: each read sends the query.
  processor->replies = {Rs("SalesTaxPaymentCheckQueryRs", head + "</SalesTaxPaymentCheckRet>"),
                        Rs("SalesTaxPaymentCheckQueryRs", head + "</SalesTaxPaymentCheckRet>")};
  processor->sent.clear();
  EXPECT_EQ(gone->Lines()->Count(), 0);
  EXPECT_EQ(gone->Lines()->Count(), 0);
  EXPECT_EQ(processor->sent.size(), 2u);
}

// Elements the adds take from 2.0: a charge's item and a payment's receivables account.
// qbXML 1.0's charge and payment are other forms: refused there; from 2.0 written whole.
TEST_F(PaymentsTest, TheAddsGoFromTwoWithTheirItemAndAccount) {
  auto* charges = Master<StatementCharges>("StatementCharges");
  auto* payments = Master<ReceivePayments>("ReceivePayments");
  ASSERT_TRUE(charges && payments);
  processor->replies.push_back(Rs("ItemQueryRs", "<ItemServiceRet><ListID>I1</ListID><Name>Dues</Name><FullName>Dues"
                                                 "</FullName><SalesOrPurchase><Price>15</Price></SalesOrPurchase>"
                                                 "</ItemServiceRet>"));
  auto charge = charges->Add({}, "Ann", "C-2", "Dues");
  auto payment = payments->Add("Ann", "P-2");
  payment->SetARAccount("AR");
  State().session.versionNumber = 10000;
  EXPECT_EQ(ErrorOf([&] { Form(*charge, 0); }), static_cast<std::uint32_t>(kErrVersion));
  EXPECT_EQ(ErrorOf([&] { Form(*payment, 0); }), static_cast<std::uint32_t>(kErrVersion));
  State().session.versionNumber = 20000;
  EXPECT_NE(Form(*charge, 0).find("<ItemRef><FullName>Dues</FullName></ItemRef>"), std::string::npos);
  EXPECT_NE(Form(*payment, 0).find("<ARAccountRef><FullName>AR</FullName></ARAccountRef>"), std::string::npos);
}

TEST(PaymentCollectionsTest, EachCollectionAnswersExactlyItsOwnMembers) {
  const std::string common = "Errors ItemExists Item Count NewEnum Remove Clear GetByDateMacro GetByDateSpan "
                             "GetByEntity GetByAccount GetAll GetByTxnID GetBySingleEntity GetBySingleAccount Validate";
  const std::vector<std::tuple<const char*, com::ComPtr<com::Object>, std::string>> cases = {
      {"ReceivePayments", com::MakeObject<ReceivePayments>(),
       "ExcludeCCRetFields IncludeDataExtensions Add Delete GetByRefNumber GetByRefNumberMatch GetMultiple Commit2 "
       "Commit"},
      {"BillPayments", com::MakeObject<BillPayments>(),
       "Add Delete GetByRefNumber GetByRefNumberMatch Commit2 Commit"},
      {"Deposits", com::MakeObject<Deposits>(), "IncludeDataExtensions Add Delete Void GetMultiple Commit2 Commit"},
      {"StatementCharges", com::MakeObject<StatementCharges>(),
       "IncludeDataExtensions IncludeLinkedTxns Add Delete GetMultiple Commit2 Commit"},
      {"SalesTaxPaymentChecks", com::MakeObject<SalesTaxPaymentChecks>(),
       "IncludeDataExtensions GetByRefNumber GetByRefNumberMatch"}};
  for (const auto& [name, object, own] : cases)
    EXPECT_EQ(testing::NamesOf(object->Table()), testing::NameSet(common + " " + own)) << name;
}

com::Variant Texts(const std::vector<std::string>& texts) {
  com::SafeArray a(com::VT_VARIANT, {com::ArrayBound{0, static_cast<std::uint32_t>(texts.size())}});
  for (std::size_t i = 0; i < texts.size(); ++i) a.items()[i] = com::Variant(texts[i]);
  return com::Variant(std::move(a));
}
// What a query sent inside its request element.
// Late bound, every payment query but the single-name ones takes a paid status ahead of the
// database path; the payment query has no paid filter, so a valid status writes nothing.
TEST_F(PaymentsTest, LateBoundPaymentQueriesTakeAPaidStatusBeforeThePath) {
  const com::Variant names = Texts({"Ann"});
  const com::Variant paid(2), outside(9);
  struct Case {
    const char* what;
    std::function<com::Variant(const com::ComPtr<com::IDispatch>&, const com::Variant&)> query;
    std::string children;
    bool deposits;  // deposits answer it too
  };
  using Late = const com::ComPtr<com::IDispatch>&;
  const Case cases[] = {
      {"by date macro", [&](Late list, const com::Variant& p) { return com::Call(list, "GetByDateMacro", 3, false, 10, p); },
       "<MaxReturned>10</MaxReturned><TxnDateRangeFilter><DateMacro>ThisFiscalQuarterToDate</DateMacro>"
       "</TxnDateRangeFilter>",
       true},
      {"by date span",
       [&](Late list, const com::Variant& p) {
         return com::Call(list, "GetByDateSpan", com::Date{46357}, com::Date{}, true, false, 10, p);
       },
       "<MaxReturned>10</MaxReturned><ModifiedDateRangeFilter><FromModifiedDate>2026-12-01T00:00:00"
       "</FromModifiedDate></ModifiedDateRangeFilter>",
       true},
      {"by entity",
       [&](Late list, const com::Variant& p) { return com::Call(list, "GetByEntity", names, false, false, 10, p); },
       "<EntityFilter><FullName>Ann</FullName></EntityFilter>", true},
      {"by account",
       [&](Late list, const com::Variant& p) {
         return com::Call(list, "GetByAccount", Texts({"AR"}), false, false, 10, p);
       },
       "<AccountFilter><FullName>AR</FullName></AccountFilter>", true},
      {"by numbers",
       [&](Late list, const com::Variant& p) {
         return com::Call(list, "GetByRefNumber", std::string("1"), std::string("9"), false, 10, p);
       },
       "<MaxReturned>10</MaxReturned><RefNumberRangeFilter><FromRefNumber>1</FromRefNumber><ToRefNumber>9"
       "</ToRefNumber></RefNumberRangeFilter>",
       false},
      {"by number match",
       [&](Late list, const com::Variant& p) {
         return com::Call(list, "GetByRefNumberMatch", std::string("1"), 1, false, 10, p);
       },
       "<MaxReturned>10</MaxReturned><RefNumberFilter><MatchCriterion>StartsWith</MatchCriterion><RefNumber>1"
       "</RefNumber></RefNumberFilter>",
       false},
  };
  struct Kind {
    com::ComPtr<com::IDispatch> list;
    std::string kind;
  };
  const Kind kinds[] = {{com::ComPtr<com::IDispatch>(payments), "ReceivePayment"},
                        {com::ComPtr<com::IDispatch>(com::MakeObject<Deposits>()), "Deposit"}};
  for (const auto& k : kinds)
    for (const auto& c : cases) {
      if (k.kind == "Deposit" && !c.deposits) continue;
      const std::string what = k.kind + " " + c.what;
      processor->replies = {Reply("<" + k.kind + "QueryRs requestID=\"1\" statusCode=\"0\" statusMessage=\"OK\"><" +
                                  k.kind + "Ret><TxnID>P1</TxnID></" + k.kind + "Ret></" + k.kind + "QueryRs>")};
      processor->sent.clear();
      EXPECT_EQ(c.query(k.list, paid).ToInt32(), 1) << what;
      ASSERT_EQ(processor->sent.size(), 1u) << what;
      EXPECT_EQ(Inside(processor->sent.back(), k.kind + "QueryRq"), c.children) << what;
      // A status outside the set stops the query before anything is sent.
      processor->sent.clear();
      EXPECT_EQ(ErrorOf([&] { c.query(k.list, outside); }), 0x800403EFu) << what;
      EXPECT_TRUE(processor->sent.empty()) << what;
    }
}

TEST_F(PaymentsTest, ChargeQueriesTakeTheirOwnArgumentsAndOnlySomeAskForLinks) {
  State().session.versionNumber = 20000;
  auto owned = com::MakeObject<StatementCharges>();
  StatementCharges& charges = *owned;
  EXPECT_EQ(ErrorOf([&] { charges.SetIncludeLinkedTxns(true); }), 0x800403EDu);
  EXPECT_FALSE(charges.IncludeLinkedTxns());
  State().session.versionNumber = 30000;
  charges.SetIncludeLinkedTxns(true);
  com::ComPtr<com::IDispatch> list(owned);
  const com::Variant names = Texts({"Ann"});
  constexpr const char* kLinks = "<IncludeLinkedTxns>true</IncludeLinkedTxns>";
  struct Case {
    const char* what;
    std::function<com::Variant()> query;
    std::string children;
  };
  const Case cases[] = {
      {"by date macro", [&] { return com::Call(list, "GetByDateMacro", 3, 10); },
       "<MaxReturned>10</MaxReturned><TxnDateRangeFilter><DateMacro>ThisFiscalQuarterToDate</DateMacro></TxnDateRangeFilter>"},
      {"by entity", [&] { return com::Call(list, "GetByEntity", names, false, 10); },
       "<EntityFilter><FullName>Ann</FullName></EntityFilter>"},
      {"all", [&] { return com::Call(list, "GetAll", 10); }, std::string("<MaxReturned>10</MaxReturned>") + kLinks},
      {"several ids", [&] { return com::Call(list, "GetMultiple", Texts({"T1", "T2"})); },
       std::string("<TxnID>T1</TxnID><TxnID>T2</TxnID>") + kLinks},
      {"one id", [&] { return com::Call(list, "GetByTxnID", std::string("T9")); },
       std::string("<TxnID>T9</TxnID>") + kLinks},
      {"one customer", [&] { return com::Call(list, "GetBySingleEntity", std::string("Ann"), true); },
       std::string("<EntityFilter><FullNameWithChildren>Ann</FullNameWithChildren></EntityFilter>") + kLinks},
      {"one account", [&] { return com::Call(list, "GetBySingleAccount", std::string("AR"), false); },
       std::string("<AccountFilter><FullName>AR</FullName></AccountFilter>") + kLinks},
  };
  for (const auto& c : cases) {
    processor->replies = {Rs("ChargeQueryRs", "<ChargeRet><TxnID>T1</TxnID><EditSequence>1</EditSequence></ChargeRet>")};
    processor->sent.clear();
    const com::Variant result = c.query();
    ASSERT_EQ(processor->sent.size(), 1u) << c.what;
    EXPECT_EQ(Inside(processor->sent.back(), "ChargeQueryRq"), c.children) << c.what;
    EXPECT_EQ(charges.Count(), 1) << c.what;
    charges.Clear();
  }
  // The single-name queries answer 0 whatever they read; several ids answer nothing.
  processor->replies = {Rs("ChargeQueryRs", "<ChargeRet><TxnID>T1</TxnID></ChargeRet>")};
  EXPECT_EQ(com::Call(list, "GetBySingleEntity", std::string("Ann"), false).ToInt32(), 0);
  EXPECT_EQ(charges.Count(), 1);
  processor->replies = {Rs("ChargeQueryRs", "<ChargeRet><TxnID>T1</TxnID></ChargeRet>")};
  EXPECT_TRUE(com::Call(list, "GetMultiple", Texts({"T1"})).IsEmpty());
  // Read by a query, a charge is found by position only; fetched by its TxnID, under it too.
  EXPECT_FALSE(charges.ItemExists(com::Variant("T1")));
  EXPECT_EQ(charges.Item(com::Variant(1))->CollectionKey(), "T1");
  processor->replies = {Rs("ChargeQueryRs", "<ChargeRet><TxnID>T2</TxnID></ChargeRet>")};
  auto fetched = charges.GetByTxnID("T2");
  ASSERT_TRUE(fetched);
  EXPECT_EQ(charges.Item(com::Variant("T2")).get(), fetched.get());
}

// Late bound, each kind's GetMultiple empties its errors before it reads the array's bounds: an
// array without bounds, of two dimensions or past a 16-bit index is refused unsent, and leaves no
// refusal of an earlier call behind.
TEST_F(PaymentsTest, GetMultipleEmptiesItsErrorsBeforeItRefusesAnArray) {
  auto deposits = com::MakeObject<Deposits>();
  auto charges = com::MakeObject<StatementCharges>();
  struct Kind {
    const char* name;
    com::ComPtr<com::IDispatch> list;
    qcErrors& errors;
    const char* response;
  };
  const Kind kinds[] = {{"ReceivePayments", com::ComPtr<com::IDispatch>(payments), *payments->Errors(),
                         "ReceivePaymentQueryRs"},
                        {"Deposits", deposits, *deposits->Errors(), "DepositQueryRs"},
                        {"StatementCharges", charges, *charges->Errors(), "ChargeQueryRs"}};
  for (const Kind& kind : kinds) {
    for (const testing::RefusedIds& r : testing::RefusedIdArrays()) {
      processor->sent.clear();
      kind.errors.Add(3120, "", "Gone");
      EXPECT_EQ(ErrorOf([&] { com::Call(kind.list, "GetMultiple", r.ids); }), r.error) << kind.name << ": " << r.what;
      EXPECT_TRUE(processor->sent.empty()) << kind.name << ": " << r.what;
      EXPECT_EQ(kind.errors.Count(), 0) << kind.name << ": " << r.what;
    }
    // An array with bounds is walked from its lower bound to its upper one.
    processor->replies = {Rs(kind.response, "")};
    com::Call(kind.list, "GetMultiple", testing::IdArray({{-1, 2}}));
    ASSERT_EQ(processor->sent.size(), 1u) << kind.name;
    EXPECT_NE(processor->sent.back().find("<TxnID>T9</TxnID><TxnID>T9</TxnID>"), std::string::npos) << kind.name;
    EXPECT_EQ(kind.errors.Count(), 0) << kind.name;
  }
}

// Given no ids, a typed GetMultiple sends nothing and keeps the store, but it has started its
// query: the errors of an earlier call are gone and the builder holds a new message, not the
// request an earlier call left half-written there.
TEST_F(PaymentsTest, GetMultipleOfNoIdsStartsANewMessageAndKeepsTheStore) {
  auto deposits = com::MakeObject<Deposits>();
  auto charges = com::MakeObject<StatementCharges>();
  auto adjustments = com::MakeObject<InventoryAdjustments>();
  struct Kind {
    const char* name;
    qcTxnList& list;
    const char* response;
    const char* ret;
    std::function<void()> none;
  };
  const Kind kinds[] = {
      {"ReceivePayments", *payments, "ReceivePaymentQueryRs", "ReceivePaymentRet", [&] { payments->GetMultiple({}); }},
      {"Deposits", *deposits, "DepositQueryRs", "DepositRet", [&] { deposits->GetMultiple({}); }},
      {"StatementCharges", *charges, "ChargeQueryRs", "ChargeRet", [&] { charges->GetMultiple({}); }},
      {"InventoryAdjustments", *adjustments, "InventoryAdjustmentQueryRs", "InventoryAdjustmentRet",
       [&] { adjustments->GetMultiple({}); }},
  };
  xmlBldr fresh;
  fresh.NewClear();
  const std::string head = fresh.GetXML().ToString();
  for (const Kind& kind : kinds) {
    processor->replies = {Rs(kind.response, std::string("<") + kind.ret + "><TxnID>T1</TxnID></" + kind.ret + ">")};
    ASSERT_EQ(kind.list.GetAll(), 1) << kind.name;
    kind.list.Errors()->Add(3120, "", "Gone");
    kind.list.Builder().OpenAggregateOnly("Leftover");  // a request left half-written
    processor->sent.clear();
    kind.none();
    EXPECT_TRUE(processor->sent.empty()) << kind.name;
    EXPECT_EQ(kind.list.Count(), 1) << kind.name;
    EXPECT_EQ(kind.list.Errors()->Count(), 0) << kind.name;
    EXPECT_EQ(kind.list.Builder().GetXML().ToString(), head) << kind.name;
  }
}

TEST_F(PaymentsTest, AChargeAddedWithoutArgumentsWritesAnEmptyNumberAndTheGivenValuesOverrideTheItem) {
  State().session.versionNumber = 20000;
  auto* charges = Master<StatementCharges>("StatementCharges");
  ASSERT_TRUE(charges);
  auto bare = charges->Add();
  EXPECT_EQ(bare->RefNumber(), "");
  EXPECT_EQ(bare->Customer(), "");
  EXPECT_EQ(bare->ARAccount(), "AR");
  EXPECT_EQ(bare->ObjectState(), qoObjectStateNew);
  // The package's charge add requires a customer: the bare charge's add body is refused.
  EXPECT_EQ(testing::RaisedText([&] { Form(*bare, 0); }),
            "800407E9 Tandrel:Charge: Customer is required for this type of transaction");
  // An amount given after a quantity gives the rate back from them.
  auto given = charges->Add({}, "Ann", "C-9", {}, "Dues", {}, Money(30), 3);
  EXPECT_EQ(given->Amount(), Money(30));
  EXPECT_EQ(given->Rate(), Money(10));
  EXPECT_EQ(given->Description(), "Dues");
  EXPECT_EQ(charges->Count(), 2);
}

// The package's charge add requires a customer at every version and an item below 13.0. A
// commit holding a charge without them, of the whole store or of the charge, raises before
// anything is sent, in either error mode, and every charge stays New with nothing recorded; a
// charge with a customer and no item goes at 13.0, its body in the schema's order.
TEST_F(PaymentsTest, AChargeWithoutWhatThePackageRequiresIsNotSent) {
  auto* charges = Master<StatementCharges>("StatementCharges");
  ASSERT_TRUE(charges);
  const auto at = [](const char* text, std::int64_t number) {
    State().session.qbxmlVersion = text;
    State().session.versionNumber = number;
  };
  const struct {
    const char* version;
    std::int64_t number;
    const char* customer;
    const char* raised;  // null: sent
  } cases[] = {
      {"13.0", 130000, "", "800407E9 Tandrel:Charge: Customer is required for this type of transaction"},
      {"2.0", 20000, "", "800407E9 Tandrel:Charge: Customer is required for this type of transaction"},
      {"2.0", 20000, "Ann", "800403ED Tandrel: The version of QuickBooks you are running does not support this feature."},
      {"3.0", 30000, "Ann", "800403ED Tandrel: The version of QuickBooks you are running does not support this feature."},
      {"6.0", 60000, "Ann", "800403ED Tandrel: The version of QuickBooks you are running does not support this feature."},
      {"13.0", 130000, "Ann", nullptr},
  };
  for (const auto& c : cases) {
    at(c.version, c.number);
    charges->Clear();
    auto charge = charges->Add({}, c.customer);
    if (c.raised) {
      for (const bool whole : {true, false}) {
        for (const bool errorMode : {false, true}) {
          SCOPED_TRACE(std::string(c.version) + " '" + c.customer + "'" + (whole ? ", every member" : ", the member") +
                       (errorMode ? ", error mode" : ""));
          State().session.errorMode = errorMode;
          processor->sent.clear();
          EXPECT_EQ(testing::RaisedText([&] { whole ? charges->Commit() : charges->Commit(charge); }), c.raised);
          EXPECT_TRUE(processor->sent.empty());
          EXPECT_EQ(charge->ObjectState(), qoObjectStateNew);
          EXPECT_EQ(charge->Errors()->Count(), 0);
          EXPECT_EQ(charges->Errors()->Count(), 0);
        }
      }
      continue;
    }
    processor->sent.clear();
    processor->replies = {Reply("<ChargeAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                                "statusMessage=\"Status OK\"><ChargeRet><TxnID>S9</TxnID><EditSequence>1</EditSequence>"
                                "</ChargeRet></ChargeAddRs>")};
    EXPECT_EQ(charges->Commit(), 0) << c.version;
    ASSERT_EQ(processor->sent.size(), 1u) << c.version;
    const std::string& sent = processor->sent[0];
    EXPECT_NE(sent.find("<ChargeAddRq requestID = \"1\"><ChargeAdd><CustomerRef><FullName>Ann</FullName></CustomerRef>"
                        "<TxnDate>"),
              std::string::npos)
        << sent;
    EXPECT_NE(sent.find("</TxnDate><RefNumber></RefNumber><Quantity>0000000.0000</Quantity><Rate>0.00</Rate>"
                        "<Amount>0.00</Amount><Desc></Desc><ARAccountRef><FullName>AR</FullName></ARAccountRef>"
                        "</ChargeAdd></ChargeAddRq>"),
              std::string::npos)
        << sent;
    EXPECT_EQ(charge->ObjectState(), qoObjectStateClean);
  }

  // One charge the package would refuse keeps the others of the store from being sent too.
  at("6.0", 60000);
  charges->Clear();
  processor->replies = {Rs("ItemQueryRs", "<ItemServiceRet><ListID>I1</ListID><Name>Dues</Name><FullName>Dues"
                                         "</FullName><SalesOrPurchase><Price>15</Price></SalesOrPurchase>"
                                         "</ItemServiceRet>")};
  auto whole = charges->Add({}, "Ann", "C-1", "Dues");
  charges->Add({}, "Ann", "C-2");
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { charges->Commit(); }), 0x800403EDu);
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(whole->ObjectState(), qoObjectStateNew);

  // The item account set at 3.0 is written where the schema has it and left out below it.
  at("3.0", 30000);
  whole->SetOverrideItemAccount("Bank");
  EXPECT_NE(Form(*whole, 0).find("<OverrideItemAccountRef><FullName>Bank</FullName></OverrideItemAccountRef>"),
            std::string::npos);
  at("2.0", 20000);
  charges->Remove(com::Variant(2));
  processor->sent.clear();
  processor->replies = {Reply("<ChargeAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\"><ChargeRet><TxnID>S8</TxnID><EditSequence>1</EditSequence>"
                              "</ChargeRet></ChargeAddRs>")};
  EXPECT_EQ(charges->Commit(), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(processor->sent[0].find("OverrideItemAccountRef"), std::string::npos) << processor->sent[0];
  EXPECT_NE(processor->sent[0].find("<ItemRef><FullName>Dues</FullName></ItemRef>"), std::string::npos);
}

// The reference setters with an empty name: the customer is left alone, the account refused,
// the class cleared; dates of 0 are the body's "None" or left out, and nothing fails validation.
TEST_F(PaymentsTest, AChargesEmptyNamesAndZeroDatesFollowEachField) {
  State().session.versionNumber = 30000;
  auto charge = Read<StatementCharge>("<ChargeRet><TxnID>S3</TxnID><EditSequence>2</EditSequence><CustomerRef><FullName>"
                                      "Ann</FullName></CustomerRef><ClassRef><FullName>East</FullName></ClassRef>"
                                      "</ChargeRet>");
  charge->SetCustomer("");
  EXPECT_EQ(charge->Customer(), "Ann");
  EXPECT_EQ(charge->ObjectState(), qoObjectStateClean);
  // From 3.0 a saved charge's date is taken and makes it Dirty.
  charge->SetTxnDateGuarded(com::Date{});
  EXPECT_EQ(charge->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(testing::RaisedText([&] { charge->SetARAccount(""); }), "800407E3 Tandrel:Charge: Invalid account specified");
  charge->SetClass("");
  EXPECT_EQ(charge->Class(), "");
  const std::string body = Form(*charge, 1);
  EXPECT_EQ(body.rfind("<TxnID>S3</TxnID><EditSequence>2</EditSequence><CustomerRef><FullName>Ann</FullName>"
                       "</CustomerRef><TxnDate>None</TxnDate>", 0), 0u) << body;
  EXPECT_EQ(body.find("ClassRef"), std::string::npos) << body;
  EXPECT_EQ(body.find("BilledDate"), std::string::npos) << body;
  EXPECT_EQ(body.find("DueDate"), std::string::npos) << body;
  EXPECT_TRUE(charge->Validate());
  EXPECT_EQ(charge->Errors()->Count(), 0);
}

// A charge's commit sends its add alone: the charge's application fields are not saved after it,
// as a deposit's are.
TEST_F(PaymentsTest, AChargesCommitSavesNoDataExtensions) {
  const std::string owner = "{A1000000-0000-0000-0000-000000000001}";
  State().session.versionNumber = 60000;
  State().session.dataExtensionsGUID = owner;
  State().session.errorMode = false;
  auto* charges = Master<StatementCharges>("StatementCharges");
  ASSERT_TRUE(charges);
  processor->replies = {Rs("ItemQueryRs", "<ItemServiceRet><ListID>I1</ListID><Name>Dues</Name><FullName>Dues"
                                         "</FullName><SalesOrPurchase><Price>15</Price></SalesOrPurchase>"
                                         "</ItemServiceRet>"),
                        Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>" + owner +
                              "</OwnerID><DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                              "<AssignToObject>Charge</AssignToObject></DataExtDefRet></DataExtDefQueryRs>")};
  auto charge = charges->Add({}, "Ann", "C-2", "Dues");
  charge->ApplicationFields()->Item(com::Variant("Fund"))->SetValue(com::Variant("General"));
  const auto before = processor->sent.size();
  processor->replies = {Reply("<ChargeAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\"><ChargeRet><TxnID>S7</TxnID><EditSequence>1</EditSequence>"
                              "</ChargeRet></ChargeAddRs>")};
  EXPECT_EQ(charges->Commit(), 0);  // no errors
  ASSERT_EQ(processor->sent.size(), before + 1);
  EXPECT_NE(processor->sent[before].find("<ChargeAddRq"), std::string::npos) << processor->sent[before];
  EXPECT_EQ(processor->sent[before].find("DataExt"), std::string::npos) << processor->sent[before];
  EXPECT_EQ(charge->ObjectState(), qoObjectStateClean);
}

// The application fields name the owner type on every read; a received payment's and a
// deposit's carry the registered owner, a bill payment's and a charge's none.
TEST_F(PaymentsTest, ApplicationFieldsCarryTheRegisteredOwnerWhereTheKindNamesOne) {
  State().session.dataExtensionsGUID = "{D0000000-0000-0000-0000-000000000001}";
  auto received = com::MakeObject<ReceivePayment>();
  auto billPayment = com::MakeObject<BillPayment>();
  auto deposit = com::MakeObject<Deposit>();
  auto charge = com::MakeObject<StatementCharge>();
  const std::tuple<const char*, com::ComPtr<DataExtensions>, std::int32_t, std::string> cases[] = {
      {"received", received->ApplicationFields(), 41, "{D0000000-0000-0000-0000-000000000001}"},
      {"bill payment", billPayment->ApplicationFields(), 42, ""},
      {"deposit", deposit->ApplicationFields(), 44, "{D0000000-0000-0000-0000-000000000001}"},
      {"charge", charge->ApplicationFields(), 48, ""},
  };
  for (const auto& [what, fields, type, owner] : cases) {
    EXPECT_EQ(fields->OwnerType(), type) << what;
    EXPECT_EQ(fields->OwnerId(), owner) << what;
  }
  State().session.dataExtensionsGUID.clear();
}

TEST(PaymentPartsTest, EachPartAnswersExactlyItsOwnMembers) {
  const std::vector<std::tuple<const char*, com::ComPtr<com::Object>, std::string>> cases = {
      {"BillPayment", com::MakeObject<BillPayment>(),
       "ApplicationFields SaveDataExtensions CollectionKey ObjectState ObjectType Errors UserData TxnId TimeCreated "
       "TimeModified TxnDate TxnState RefNumber Memo APAccount PaymentMethod Payee BankAccount BankAccountListID "
       "CreditCardAccount Amount IsToBePrinted AppliedToTxns Validate"},
      {"DepositLine", com::MakeObject<DepositLine>(),
       "UserData Errors TxnType TxnId TxnLineId Entity Account Memo CheckNumber PaymentMethod Class Amount "
       "AmountAsString FromDom"},
      {"DepositLines", com::MakeObject<DepositLines>(),
       "ObjectState Errors Add ItemExists Item Clear Count NewEnum Total Remove"},
      {"salesTaxCheckLine", com::MakeObject<salesTaxCheckLine>(),
       "UserData Errors TxnLineId SalesTaxItem Amount FromDom"},
      {"salesTaxCheckLines", com::MakeObject<salesTaxCheckLines>(),
       "ObjectState Errors ItemExists Item Count NewEnum Clear Remove"},
      {"invAdjLine", com::MakeObject<invAdjLine>(),
       "UserData Errors TxnLineId Item QuantityDifference ValueDifference FromDom"},
      {"invAdjLines", com::MakeObject<invAdjLines>(),
       "ObjectState Errors Add ItemExists Item Count NewEnum Clear Remove"}};
  for (const auto& [name, object, members] : cases)
    EXPECT_EQ(testing::NamesOf(object->Table()), testing::NameSet(members)) << name;
}

// The sales tax checks' queries by name: the lines asked for unless refused, a count only
// where one is given (never by entity or account), both numbers of a range even when empty.
// The single-name queries answer 0 and a query's checks are held by position only.
TEST_F(PaymentsTest, SalesTaxCheckQueriesWriteTheirElementsInOrder) {
  auto owned = com::MakeObject<SalesTaxPaymentChecks>();
  com::ComPtr<com::IDispatch> list(owned);
  const com::Variant names = Texts({"Ann"});
  constexpr const char* kLines = "<IncludeLineItems>true</IncludeLineItems>";
  struct Case {
    const char* what;
    std::function<com::Variant()> query;
    std::string children;
    std::int32_t result;
  };
  const Case cases[] = {
      {"all", [&] { return com::Call(list, "GetAll"); }, kLines, 1},
      {"all, no lines", [&] { return com::Call(list, "GetAll", false, 5); }, "<MaxReturned>5</MaxReturned>", 1},
      {"by date macro", [&] { return com::Call(list, "GetByDateMacro", 3); },
       std::string("<TxnDateRangeFilter><DateMacro>ThisFiscalQuarterToDate</DateMacro></TxnDateRangeFilter>") + kLines, 1},
      {"by entity", [&] { return com::Call(list, "GetByEntity", names, false, true, 10); },
       std::string("<EntityFilter><FullName>Ann</FullName></EntityFilter>") + kLines, 1},
      {"by account", [&] { return com::Call(list, "GetByAccount", names, true, true, 10); },
       std::string("<AccountFilter><FullNameWithChildren>Ann</FullNameWithChildren></AccountFilter>") + kLines, 1},
      {"by numbers", [&] { return com::Call(list, "GetByRefNumber", std::string(), std::string()); },
       std::string("<RefNumberRangeFilter><FromRefNumber></FromRefNumber><ToRefNumber></ToRefNumber>"
                   "</RefNumberRangeFilter>") + kLines, 1},
      {"one entity", [&] { return com::Call(list, "GetBySingleEntity", std::string("Ann"), true); },
       std::string("<EntityFilter><FullNameWithChildren>Ann</FullNameWithChildren></EntityFilter>") + kLines, 0},
      {"one account", [&] { return com::Call(list, "GetBySingleAccount", std::string("Bank"), false); },
       std::string("<AccountFilter><FullName>Bank</FullName></AccountFilter>") + kLines, 0},
  };
  for (const auto& c : cases) {
    processor->replies = {Rs("SalesTaxPaymentCheckQueryRs", "<SalesTaxPaymentCheckRet><TxnID>K1</TxnID></SalesTaxPaymentCheckRet>")};
    processor->sent.clear();
    EXPECT_EQ(c.query().ToInt32(), c.result) << c.what;
    ASSERT_EQ(processor->sent.size(), 1u) << c.what;
    EXPECT_EQ(Inside(processor->sent.back(), "SalesTaxPaymentCheckQueryRq"), c.children) << c.what;
    EXPECT_EQ(owned->Count(), 1) << c.what;
    EXPECT_FALSE(owned->ItemExists(com::Variant("K1"))) << c.what;
  }
  // The package's query has no paid filter: a valid paid status writes nothing, one outside the
  // enumeration raises before anything is sent.
  processor->replies = {Rs("SalesTaxPaymentCheckQueryRs", "")};
  processor->sent.clear();
  com::Call(list, "GetByRefNumber", std::string("1"), std::string("9"), true, 0, 2);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(processor->sent.back().find("PaidStatus"), std::string::npos);
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { com::Call(list, "GetByRefNumber", std::string("1"), std::string("9"), true, 0, 9); }),
            0x800403EFu);
  EXPECT_TRUE(processor->sent.empty());
  processor->replies = {Rs("SalesTaxPaymentCheckQueryRs", "<SalesTaxPaymentCheckRet><TxnID>K1</TxnID></SalesTaxPaymentCheckRet>")};
  ASSERT_EQ(owned->GetAll(), 1);
  // A check held answers its TxnID without a query.
  processor->sent.clear();
  EXPECT_EQ(owned->GetByTxnID("K1").get(), owned->Item(com::Variant(1)).get());
  EXPECT_TRUE(processor->sent.empty());
}

// In export mode the checks go to the database: a query by entity has emptied the list first and
// answers 0, the others leave the list and its count as they were, and one by TxnID always asks
// and hands back no check.
TEST_F(PaymentsTest, SalesTaxChecksExportedLeaveTheListAsTheQueryLeftIt) {
  auto owned = com::MakeObject<SalesTaxPaymentChecks>();
  com::ComPtr<com::IDispatch> list(owned);
  const std::string one = "<SalesTaxPaymentCheckRet><TxnID>K1</TxnID></SalesTaxPaymentCheckRet>";
  processor->replies = {Rs("SalesTaxPaymentCheckQueryRs", one)};
  ASSERT_EQ(owned->GetAll(), 1);
  testing_support::TempDir dir;
  const std::string path = ExportFile(dir, "checks.mdb");
  const struct {
    const char* what;
    std::function<com::Variant()> query;
    std::int32_t result, count;
  } cases[] = {
      {"all", [&] { return com::Call(list, "GetAll", true, 0, 1, path); }, 1, 1},
      {"by entity", [&] { return com::Call(list, "GetByEntity", Texts({"Ann"}), false, true, 0, 1, path); }, 0, 0},
  };
  for (const auto& c : cases) {
    processor->replies = {Rs("SalesTaxPaymentCheckQueryRs", one)};
    EXPECT_EQ(c.query().ToInt32(), c.result) << c.what;
    EXPECT_EQ(owned->Count(), c.count) << c.what;
  }
  processor->replies = {Rs("SalesTaxPaymentCheckQueryRs", one)};
  processor->sent.clear();
  EXPECT_FALSE(owned->GetByTxnID("K1", true, path));
  ASSERT_FALSE(processor->sent.empty());
  EXPECT_NE(processor->sent[0].find("<TxnID>K1</TxnID>"), std::string::npos);
  EXPECT_EQ(owned->Count(), 0);
}

TEST_F(PaymentsTest, ASalesTaxCheckReloadAsksForItsDataExtensionsAndLooksAtNoStatus) {
  auto* checks = Master<SalesTaxPaymentChecks>("SalesTaxPaymentChecks");
  ASSERT_TRUE(checks);
  State().session.versionNumber = 20000;
  checks->SetIncludeDataExtensions(true);
  auto check = Read<SalesTaxPaymentCheck>("<SalesTaxPaymentCheckRet><TxnID>K2</TxnID></SalesTaxPaymentCheckRet>");
  processor->sent.clear();
  processor->replies = {Reply("<SalesTaxPaymentCheckQueryRs requestID=\"1\" statusCode=\"3000\" statusSeverity=\"Error\" "
                              "statusMessage=\"bad id\"/>")};
  EXPECT_EQ(ErrorOf([&] { checks->ReloadCheck(*check); }), 0x80040407u);
  EXPECT_EQ(checks->Errors()->Count(), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("<TxnID>K2</TxnID><IncludeLineItems>true</IncludeLineItems><OwnerID>0</OwnerID>"),
            std::string::npos)
      << processor->sent[0];
}

}  // namespace
}  // namespace tandrel

