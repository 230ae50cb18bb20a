// The sales kinds against the private responder: an invoice added with lines, numbered by the
// package, read back by every filter, its lines read on demand once, changed as a modify with
// its line ids, voided and deleted; the other four kinds added, read back and removed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "com/error.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "tandrel/payments/Deposits.h"
#include "tandrel/payments/ReceivePayments.h"
#include "tandrel/payments/SalesTaxPaymentChecks.h"
#include "tandrel/payments/StatementCharges.h"
#include "tandrel/payments/UndepositedFunds.h"
#include "tandrel/simplelists/ShipMethods.h"
#include "tandrel/sales/SalesKinds.h"
#include "testing/accounting_peer.h"

namespace tandrel {
namespace {

using testing_support::AccountingPeer;

// Runs the call and gives back the number of the ComError it raised, or 0 if it raised none. The
// signed number is cast so it compares directly with literals such as 0x80040407u. An exception of
// another type passes through and fails the test.
constexpr auto ErrorOf = [](const std::function<void()>& f) -> std::uint32_t {
  try {
    f();
  } catch (const com::ComError& e) {
    return static_cast<std::uint32_t>(e.number());
  }
  return 0;
};

// Currency counts ten-thousandths in a 64-bit integer. Adding one half before the cast truncates
// rounds a non-negative amount to the nearest unit: Money(75) gives 750000.5, cut to 750000.
com::Currency Money(double amount) { return com::Currency{static_cast<std::int64_t>(amount * 10000 + 0.5)}; }

// Each test starts with a fresh responder holding two customers, Ann Smith and Bo Lee, and one
// service item, Dues, at 25.00. The amounts expected below are mostly worked out from that price.
class SalesAgainstThePackage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library state is shared by the whole process, so what an earlier test left in it is
    // cleared before anything connects.
    ResetLibraryState();
    peer = std::make_unique<AccountingPeer>(BV_APP_DIR);
    connection->Connect("Benivo", "Benivo", qbOpenModeDontCare, "");
    company = connection->GetCompany();
    invoices = dynamic_cast<Invoices*>(company->Collection("Invoices").get());
    auto* customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
    auto* items = dynamic_cast<Items*>(company->Collection("Items").get());
    // A fatal failure here makes gtest skip the test body while TearDown still runs, so no test
    // sees a null collection.
    ASSERT_TRUE(invoices && customers && items);
    customers->Add("Ann Smith");
    customers->Add("Bo Lee");
    ASSERT_EQ(customers->Commit(), 0);
    // Price 25, income account Membership Dues. The income account filter in the first test finds
    // invoices through this account.
    items->AddServiceWithSalesOrPurchase("Dues", "", "Yearly dues", 25, "Membership Dues");
    ASSERT_EQ(items->Commit(), 0);
    // Warm: the default receivable account resolves without asking.
    dynamic_cast<Accounts*>(company->Collection("Accounts").get())->GetAll();
    ASSERT_EQ(company->DefaultARAccount(), "Accounts Receivable");
    // Drops the messages of the setup, so each test counts from zero.
    peer->Control({"forget"});
  }
  // The order matters: the borrowed pointer goes first, then the company and the connection, and
  // the responder last, so that it is still there while the connection is let go.
  void TearDown() override {
    invoices = nullptr;
    company = nullptr;
    connection = nullptr;
    peer.reset();
    ResetLibraryState();
  }
  // A reference to the live shared session, not a copy: what a test writes through it is what the
  // library reads next.
  static SessionState& session() { return State().session; }
  // Counts the messages recorded since the last forget and then forgets them, so a second call in
  // a row gives 0.
  std::size_t Messages() {
    const std::size_t n = peer->Control({"recorded"}).size();
    peer->Control({"forget"});
    return n;
  }

  std::unique_ptr<AccountingPeer> peer;
  // Made together with the fixture, before SetUp resets the library state. It is connected in
  // SetUp, once the responder is running.
  com::ComPtr<QBConnection> connection = com::MakeObject<QBConnection>();
  com::ComPtr<Company> company;
  // Borrowed: this pointer does not keep the collection alive, so it may not be used once the
  // company is let go.
  Invoices* invoices = nullptr;
};

TEST_F(SalesAgainstThePackage, AnInvoiceGoesInIsFoundByEveryFilterChangesAndIsVoidedAndDeleted) {
  auto first = invoices->Add({.Customer = "Ann Smith", .Memo = "Spring"});
  first->ItemLines()->Add("Dues", 2);
  first->ItemLines()->Add("Dues", 1);
  // Worked out before anything is saved: 2 x 25 + 1 x 25 = 75.
  EXPECT_EQ(first->AmountOf<TxnField::Subtotal>(), Money(75));
  auto second = invoices->Add({.Customer = "Bo Lee"});
  second->ItemLines()->Add("Dues", 1);
  ASSERT_EQ(invoices->Commit(), 0);
  // Both invoices travel in a single message, and building them asked the package nothing.
  EXPECT_EQ(Messages(), 1u);
  // Numbered by the package, as neither was given a number.
  EXPECT_EQ(first->Text<TxnField::RefNumber>(), "1");
  // The numbers follow the order in which the invoices were added.
  EXPECT_EQ(second->Text<TxnField::RefNumber>(), "2");
  EXPECT_EQ(first->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(first->AmountOf<TxnField::BalanceRemaining>(), Money(75));
  // HeldItemLines looks at the lines already in memory, whereas ItemLines may ask the package for
  // them, as shown further down.
  EXPECT_EQ(first->HeldItemLines().Count(), 2);

  // The query is a std::function so that lambdas capturing the two invoices fit in the same table
  // as those that capture nothing.
  struct Case {
    const char* what;
    std::function<std::int32_t(Invoices&)> query;
    std::int32_t count;
  };
  // In GetAll the second argument caps the number found, with 0 for no cap, and the third picks
  // the payment state: 3 finds the unpaid, 2 the paid. The date case spans the first invoice's own
  // date and names Bo Lee, so it finds one only if both invoices were given the same default date.
  const Case cases[] = {
      {"all", [](Invoices& l) { return l.GetAll(); }, 2},
      {"number range", [](Invoices& l) { return l.GetByRefNumber("1", "1"); }, 1},
      {"number match", [](Invoices& l) { return l.GetByRefNumberMatch("2", 2); }, 1},
      {"one customer", [](Invoices& l) { return l.GetBySingleEntity("Ann Smith", false); }, 1},
      {"customers", [](Invoices& l) { return l.GetByEntity({"Ann Smith", "Bo Lee"}); }, 2},
      {"receivable account", [](Invoices& l) { return l.GetBySingleAccount("Accounts Receivable", false); }, 2},
      {"income account", [](Invoices& l) { return l.GetByAccount({"Membership Dues"}); }, 2},
      {"not paid", [](Invoices& l) { return l.GetAll(true, 0, 3); }, 2},
      {"paid", [](Invoices& l) { return l.GetAll(true, 0, 2); }, 0},
      {"at most one", [](Invoices& l) { return l.GetAll(true, 1); }, 1},
      {"dates and customer",
       [&](Invoices& l) { return l.GetByDateSpan(first->TxnDate(), first->TxnDate(), false, true, 0, 1, "", "Bo Lee"); },
       1},
      {"by ids", [&](Invoices& l) {
         // The list's own count is compared here, not the result of the call.
         l.GetMultiple({first->TxnId(), second->TxnId()});
         return l.Count();
       }, 2},
  };
  for (const auto& c : cases) {
    // A new list for each case, so no count can include what an earlier query found.
    Invoices reader;
    EXPECT_EQ(c.query(reader), c.count) << c.what;
  }

  // Read without lines: the first read of the lines asks once, and keeps what was changed since.
  Invoices reader;
  ASSERT_EQ(reader.GetByRefNumber("1", "1", false), 1);
  auto read = reader.Item(com::Variant(1));
  EXPECT_EQ(read->HeldItemLines().Count(), 0);
  // Changed before the lines are read, so that the late read has an unsaved change it could
  // overwrite. This list is never committed, so the new memo does not reach the package.
  read->SetText<TxnField::Memo, Guard::Restricted>("Changed");
  peer->Control({"forget"});
  // The first call fetches the lines and the second is answered from memory; the single message
  // checked next proves it.
  EXPECT_EQ(read->ItemLines()->Count(), 2);
  EXPECT_EQ(read->ItemLines()->Count(), 2);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(read->Text<TxnField::Memo>(), "Changed");
  // Fetching the lines must not mark the invoice clean, or the changed memo would be skipped by a
  // later commit.
  EXPECT_EQ(read->ObjectState(), qoObjectStateDirty);

  // A line added to a saved invoice: a modify that keeps the two line ids and adds one.
  const std::string lineId = first->HeldItemLines().Item(com::Variant(1))->TxnLineId();
  // Copied now, because the commit replaces the sequence held by the invoice.
  const std::string sequence = first->EditSequence();
  first->ItemLines()->Add("Dues", 1);
  ASSERT_EQ(invoices->Commit(), 0);
  EXPECT_NE(first->EditSequence(), sequence);
  EXPECT_EQ(first->HeldItemLines().Count(), 3);
  // The same id in the first place shows that the line was kept and not deleted and added anew.
  EXPECT_EQ(first->HeldItemLines().Item(com::Variant(1))->TxnLineId(), lineId);
  EXPECT_EQ(first->AmountOf<TxnField::Subtotal>(), Money(100));
  EXPECT_EQ(first->Text<TxnField::RefNumber>(), "1");

  // Voided: its amounts are gone; deleted: it is gone.
  EXPECT_EQ(invoices->Void(first->TxnId()), 0);
  EXPECT_EQ(invoices->Delete(second->TxnId()), 0);
  Invoices after;
  // One of two remains: a voided invoice stays in the list with a zero balance, a deleted one
  // leaves it.
  ASSERT_EQ(after.GetAll(), 1);
  EXPECT_EQ(after.Item(com::Variant(1))->AmountOf<TxnField::BalanceRemaining>().scaled, 0);
  EXPECT_EQ(after.Item(com::Variant(1))->TxnId(), first->TxnId());
}

TEST_F(SalesAgainstThePackage, TheOtherKindsGoInComeBackAndGo) {
  struct Case {
    const char* property;
    bool voidable;
  };
  for (const Case& c : {Case{"SalesReceipts", true}, Case{"CreditMemos", true}, Case{"Estimates", false},
                        Case{"SalesOrders", false}}) {
    SCOPED_TRACE(c.property);
    // Cast to the shared base, so one body serves all four kinds.
    auto* master = dynamic_cast<SalesTxnList*>(company->Collection(c.property).get());
    ASSERT_TRUE(master);
    SalesAddArgs args;
    args.Customer = "Ann Smith";
    // A number given by the caller is kept, unlike in the test above, where the package chose it.
    args.RefNumber = "R-7";
    auto txn = master->AddWith(args);
    auto* sales = dynamic_cast<SalesTxn*>(txn.get());
    sales->ItemLines()->Add("Dues", 3);
    ASSERT_EQ(master->Commit(), 0);
    EXPECT_EQ(sales->ObjectState(), qoObjectStateClean);
    EXPECT_EQ(sales->Text<TxnField::RefNumber>(), "R-7");
    EXPECT_EQ(sales->AmountOf<TxnField::Subtotal>(), Money(75));
    EXPECT_EQ(master->GetByRefNumberMatch("R-", 1), 1);
    auto back = dynamic_cast<SalesTxn*>(master->Item(com::Variant(1)).get());
    EXPECT_EQ(back->CustomerName(), "Ann Smith");
    EXPECT_EQ(back->HeldItemLines().Count(), 1);
    if (c.voidable) EXPECT_EQ(master->Void(back->TxnId(), false), 0);
    else EXPECT_THROW(master->Void(back->TxnId(), false), com::ComError);  // the package voids no such kind
    // Deleting works for each kind, whether or not it was voided just before.
    EXPECT_EQ(master->Delete(back->TxnId()), 0);
    EXPECT_EQ(master->GetAll(), 0);
  }
}

TEST_F(SalesAgainstThePackage, NumberedInvoicesGoThroughTheSecondConnectionAndTheSessionComesBack) {
  auto& session = State().session;
  // Both are copied up front because a numbered commit changes the session's version and processor
  // while it runs; the copies show afterwards that they were put back.
  const std::string version = session.qbxmlVersion;
  const auto processor = session.processor;
  invoices->SetAutoNumbers(true);
  ASSERT_TRUE(invoices->AutoNumbers());
  ASSERT_TRUE(session.alternateProcessor);
  // The options share the one second connection: a later write of true opens no other.
  const auto second = session.alternateProcessor;
  auto* orders = dynamic_cast<SalesOrders*>(company->Collection("SalesOrders").get());
  ASSERT_TRUE(orders);
  invoices->SetAutoNumbers(true);
  orders->SetAutoNumbers(true);
  EXPECT_TRUE(orders->AutoNumbers());
  EXPECT_EQ(session.alternateProcessor.get(), second.get());
  // The option belongs to each list: switching it off for the orders leaves it on for the
  // invoices, although they share the connection.
  orders->SetAutoNumbers(false);
  EXPECT_FALSE(orders->AutoNumbers());
  EXPECT_TRUE(invoices->AutoNumbers());

  // A refused add: no modify follows, and the session is the session again.
  peer->Control({"status", "InvoiceAddRq", "3180", "Refused for the test"});
  auto refused = invoices->Add({.Customer = "Ann Smith"});
  refused->ItemLines()->Add("Dues", 1);
  session.errorMode = false;
  // The refusal comes back as a count of one failed transaction, and the invoice stays new.
  EXPECT_EQ(invoices->Commit(refused), 1);
  EXPECT_EQ(refused->ObjectState(), qoObjectStateNew);
  auto sent = peer->Control({"recorded"});
  // One message means the add alone was sent, without the modify that follows a successful one.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("<?qbxml version=\"2.1\"?>"), std::string::npos);
  EXPECT_EQ(session.qbxmlVersion, version);
  EXPECT_EQ(session.processor.get(), processor.get());
  peer->Control({"forget"});

  // Taken: the add at 2.1 through the second connection, then the modify at the session's version.
  auto taken = invoices->Add({.Customer = "Bo Lee"});
  taken->ItemLines()->Add("Dues", 2);
  // Naming the invoice matters: the refused one is still new in the same list, and a commit of the
  // whole list would take it up too.
  EXPECT_EQ(invoices->Commit(taken), 0);
  sent = peer->Control({"recorded"});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].find("InvoiceAddRq"), std::string::npos);
  EXPECT_NE(sent[0].find("<?qbxml version=\"2.1\"?>"), std::string::npos);
  EXPECT_NE(sent[1].find("InvoiceModRq"), std::string::npos);
  EXPECT_NE(sent[1].find("<?qbxml version=\"" + version + "\"?>"), std::string::npos);
  EXPECT_EQ(taken->ObjectState(), qoObjectStateClean);
  EXPECT_FALSE(taken->Text<TxnField::RefNumber>().empty());
  EXPECT_EQ(session.qbxmlVersion, version);

  // Saved and unchanged: nothing goes through the second connection, and the modify still follows.
  peer->Control({"forget"});
  EXPECT_EQ(invoices->Commit(taken), 0);
  sent = peer->Control({"recorded"});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("InvoiceModRq"), std::string::npos);
  EXPECT_NE(sent[0].find("<?qbxml version=\"" + version + "\"?>"), std::string::npos);
  EXPECT_EQ(taken->ObjectState(), qoObjectStateClean);

  // Closing the connection ends the second one too.
  connection->CloseConnection();
  EXPECT_FALSE(session.alternateProcessor);
}

TEST_F(SalesAgainstThePackage, PaymentsReduceTheOpenBalancesTheyApplyToAndGiveThemBackWhenDeleted) {
  // Dates one day apart, so that the oldest open invoice is unambiguous when the package applies a
  // payment itself.
  auto first = invoices->Add({.Customer = "Ann Smith", .TxnDate = com::Date{46000}});
  first->ItemLines()->Add("Dues", 3);  // 75.00
  auto second = invoices->Add({.Customer = "Ann Smith", .TxnDate = com::Date{46001}});
  second->ItemLines()->Add("Dues", 1);  // 25.00
  auto* memos = dynamic_cast<CreditMemos*>(company->Collection("CreditMemos").get());
  auto credit = memos->Add({.Customer = "Ann Smith"});
  credit->ItemLines()->Add("Dues", 0.2);  // 5.00 owed back
  ASSERT_EQ(invoices->Commit(), 0);
  ASSERT_EQ(memos->Commit(), 0);
  // Reads the open balances afresh from the package on each call, without lines, and turns
  // ten-thousandths into whole units. Items are numbered from 1.
  const auto balances = [&] {
    Invoices reader;
    reader.GetAll(false);
    std::vector<double> out;
    for (std::int32_t i = 1; i <= reader.Count(); ++i)
      out.push_back(static_cast<double>(reader.Item(com::Variant(i))->AmountOf<TxnField::BalanceRemaining>().scaled) /
                    10000);
    return out;
  };

  auto* payments = dynamic_cast<ReceivePayments*>(company->Collection("ReceivePayments").get());
  ASSERT_TRUE(payments);
  auto payment = payments->Add("Ann Smith", "CHK-1", {}, {}, {}, "First", Money(80));
  // The 70.00 paid and the 5.00 credit on this line together settle the first invoice of 75.00.
  auto line = payment->AppliedToTxns()->Add(first->TxnId(), Money(70));
  ASSERT_TRUE(line);
  line->Credits()->AddCredit(credit->TxnId(), Money(5));
  payment->AppliedToTxns()->Add(second->TxnId(), Money(10));
  // Applying more than the total raises; the line stays until the caller takes it out.
  EXPECT_EQ(ErrorOf([&] { payment->AppliedToTxns()->Add(second->TxnId(), Money(0.5)); }), 0x800407EFu);
  EXPECT_EQ(payment->AppliedToTxns()->Count(), 3);
  payment->AppliedToTxns()->Remove(com::Variant(3));
  EXPECT_EQ(payment->AppliedToTxns()->Count(), 2);
  // 80 - 70 - 10 - 5 = -5.00, which is -50000 in ten-thousandths.
  EXPECT_EQ(payment->UnusedPayment(), com::Currency{-50000});  // the total less the amounts paid and the credit used
  ASSERT_EQ(payments->Commit(), 0);
  EXPECT_EQ(payment->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(payment->AppliedToTxns()->Count(), 2);
  // First: 75 - 70 - 5 = 0. Second: 25 - 10 = 15.
  EXPECT_EQ(balances(), (std::vector<double>{0, 15}));
  Invoices paid;
  EXPECT_EQ(paid.GetAll(false, 0, 2), 1);  // the first is paid off

  // Applied by the package: the oldest open invoice first, the rest left unused.
  auto automatic = payments->Add("Ann Smith", "CHK-2", {}, {}, {}, {}, Money(20), true);
  ASSERT_EQ(payments->Commit(automatic), 0);
  // The second invoice still owed 15.00, so 20 - 15 leaves 5.00 unused.
  EXPECT_EQ(automatic->UnusedPayment(), Money(5));
  EXPECT_EQ(balances(), (std::vector<double>{0, 0}));
  ReceivePayments reader;
  EXPECT_EQ(reader.GetByRefNumber("CHK-1", "CHK-2"), 2);
  EXPECT_EQ(reader.Item(com::Variant(1))->Total(), Money(80));

  // Deleted: what it applied is owed again.
  EXPECT_EQ(payments->Delete(payment->TxnId()), 0);
  // The first invoice owes its full 75.00, so the credit was released with the payment. The second
  // owes 25 - 15 = 10.
  EXPECT_EQ(balances(), (std::vector<double>{75, 10}));  // the second keeps the automatic payment
  EXPECT_EQ(reader.GetAll(), 1);
  EXPECT_EQ(ErrorOf([&] { reader.GetByTxnID("no-such-id"); }), 0x80040407u);
}

TEST_F(SalesAgainstThePackage, APaymentAppliedToAnInvoiceIsDepositedWithNewMoney) {
  auto invoice = invoices->Add({.Customer = "Ann Smith"});
  invoice->ItemLines()->Add("Dues", 4);  // 100.00
  ASSERT_EQ(invoices->Commit(), 0);
  auto* methods = dynamic_cast<PaymentMethods*>(company->Collection("PaymentMethods").get());
  methods->Add("Check");
  ASSERT_EQ(methods->Commit(), 0);
  auto* payments = dynamic_cast<ReceivePayments*>(company->Collection("ReceivePayments").get());
  auto payment = payments->Add("Ann Smith", "CHK-5", {}, {}, "Check", {}, Money(100));
  payment->AppliedToTxns()->Add(invoice->TxnId(), Money(100));
  ASSERT_EQ(payments->Commit(), 0);
  auto* receipts = dynamic_cast<SalesReceipts*>(company->Collection("SalesReceipts").get());
  auto receipt = receipts->Add({.Customer = "Bo Lee", .RefNumber = "SR-1"});
  receipt->ItemLines()->Add("Dues", 1);  // 25.00, into undeposited funds
  ASSERT_EQ(receipts->Commit(), 0);

  // Waiting: the payment and the receipt, completed with their numbers.
  UndepositedFunds waiting;
  // True asks for the transactions as well, which is where the numbers checked below come from.
  ASSERT_EQ(waiting.GetAll(true), 2);
  EXPECT_EQ(waiting.Item(com::Variant(payment->TxnId()))->Amount(), Money(100));
  EXPECT_EQ(waiting.Item(com::Variant(payment->TxnId()))->RefNumber(), "CHK-5");
  EXPECT_EQ(waiting.Item(com::Variant(payment->TxnId()))->PaymentMethod(), "Check");
  EXPECT_EQ(waiting.Item(com::Variant(receipt->TxnId()))->RefNumber(), "SR-1");

  // Deposited with a gift brought to the bank: the payment lines take their payments' amounts.
  auto* deposits = dynamic_cast<Deposits*>(company->Collection("Deposits").get());
  auto deposit = deposits->Add("Checking", "Monday");
  EXPECT_EQ(deposit->TxnId().rfind("Deposit", 0), 0u);  // the pending key
  deposit->DepositLines()->Add(payment->TxnId());
  deposit->DepositLines()->Add(receipt->TxnId());
  deposit->DepositLines()->Add({}, {}, "Contributions:Individual Gifts", Money(15), "501", {}, "Bo Lee");
  // Before the commit only the gift has a known amount; the two payment lines carry just an id.
  EXPECT_EQ(deposit->Total(), Money(15));
  ASSERT_EQ(deposits->Commit(), 0);
  EXPECT_EQ(deposit->ObjectState(), qoObjectStateClean);
  // 100 + 25 + 15 = 140, once the package has filled in the payment lines.
  EXPECT_EQ(deposit->Total(), Money(140));
  EXPECT_EQ(deposit->DepositLines()->Count(), 3);
  EXPECT_EQ(waiting.GetAll(false), 0);
  Deposits reader;
  ASSERT_EQ(reader.GetAll(), 1);
  EXPECT_EQ(reader.Item(com::Variant(1))->DepositLines()->Item(com::Variant(1))->Amount(), Money(100));

  // A payment deposited once cannot be deposited again; voided, the deposit gives them back.
  auto again = deposits->Add("Checking");
  again->DepositLines()->Add(payment->TxnId());
  session().errorMode = false;
  EXPECT_EQ(deposits->Commit(again), 1);
  EXPECT_EQ(deposits->Void(deposit->TxnId()), 0);
  // The payment and the receipt wait again. The gift does not, as it was never among the
  // undeposited funds.
  EXPECT_EQ(waiting.GetAll(false), 2);
}

TEST_F(SalesAgainstThePackage, AStatementChargeGoesInIsChangedAndDeleted) {
  auto* charges = dynamic_cast<StatementCharges*>(company->Collection("StatementCharges").get());
  ASSERT_TRUE(charges);
  auto charge = charges->Add({}, "Ann Smith", {}, "Dues", {}, {}, {}, 2);
  // Quantity 2 at the item's price of 25.00; the description is taken from the item too.
  EXPECT_EQ(charge->Amount(), Money(50));
  EXPECT_EQ(charge->Description(), "Yearly dues");
  ASSERT_EQ(charges->Commit(), 0);
  EXPECT_EQ(charge->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(charge->RefNumber(), "");  // sent empty, so the package gives it no number
  EXPECT_EQ(charge->BalanceRemaining(), Money(50));
  charge->SetAmount(Money(60));
  ASSERT_EQ(charges->Commit(), 0);
  StatementCharges reader;
  ASSERT_EQ(reader.GetAll(), 1);
  EXPECT_EQ(reader.Item(com::Variant(1))->Amount(), Money(60));
  // The quantity stayed at 2, so the new amount gives a rate of 60 / 2 = 30.
  EXPECT_EQ(reader.Item(com::Variant(1))->Rate(), Money(30));
  // Finding nothing is a plain count of 0, not an error.
  EXPECT_EQ(reader.GetBySingleEntity("Bo Lee", false), 0);
  EXPECT_EQ(charges->Delete(charge->TxnId()), 0);
  EXPECT_EQ(reader.GetAll(), 0);
  // The package's sales-tax checks: a new company has none, and asking is no failure.
  SalesTaxPaymentChecks checks;
  EXPECT_EQ(checks.GetAll(true, 0, 3), 0);
  EXPECT_EQ(checks.Errors()->Count(), 0);
}

}  // namespace
}  // namespace tandrel
