// The vendor-side kinds against the private responder: a bill added with an expense and an
// item line, found by every filter and paid status, its lines read on demand once, changed as
// a modify, seen as open by the bills-to-pay query, voided and deleted; the other kinds added,
// read back and removed; purchase orders numbered through the second connection; stock moved
// by adjustments and builds, a build short of components refused; bills paid by check and card.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/late.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/export/ExportSchema.h"
#include "tandrel/items/Items.h"
#include "tandrel/items/InventoryItem.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/payments/BillPayments.h"
#include "tandrel/purchasing/AssemblyBuilds.h"
#include "tandrel/purchasing/InventoryAdjustments.h"
#include "tandrel/purchasing/PurchaseKinds.h"
#include "test_list.h"
#include "testing/accounting_peer.h"
#include "testing/temp_dir.h"

namespace tandrel {
namespace {

using testing_support::AccountingPeer;
using F = TxnField;

com::Currency Money(double amount) { return com::Currency{std::llround(amount * 10000)}; }

class PurchasingAgainstThePackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    peer = std::make_unique<AccountingPeer>(BV_APP_DIR);
    connection->Connect("Benivo", "Benivo", qbOpenModeDontCare, "");
    company = connection->GetCompany();
    bills = dynamic_cast<Bills*>(company->Collection("Bills").get());
    auto* terms = dynamic_cast<Terms*>(company->Collection("Terms").get());
    auto* vendors = dynamic_cast<Vendors*>(company->Collection("Vendors").get());
    auto* items = dynamic_cast<Items*>(company->Collection("Items").get());
    ASSERT_TRUE(bills && terms && vendors && items);
    terms->GetAllOf(qbTerms);  // the seed's "Net 30"
    vendors->Add("Acme")->SetTerms("Net 30");
    vendors->Add("Bolt");
    ASSERT_EQ(vendors->Commit(), 0);
    items->AddServiceWithSalesOrPurchase("Printing", "", "Leaflets", 10, "Program Expenses");
    ASSERT_EQ(items->Commit(), 0);
    dynamic_cast<Accounts*>(company->Collection("Accounts").get())->GetAll();
    peer->Control({"forget"});
  }
  void TearDown() override {
    bills = nullptr;
    company = nullptr;
    connection = nullptr;
    peer.reset();
    ResetLibraryState();
  }
  std::size_t Messages() {
    const std::size_t n = peer->Control({"recorded"}).size();
    peer->Control({"forget"});
    return n;
  }
  com::ComPtr<Bill> NewBill(const std::string& vendor, const std::string& ref, double expense) {
    PurchaseAddArgs args{.Vendor = vendor, .RefNumber = ref};
    auto bill = bills->Add(args);
    bill->ExpenseLines()->Add("Program Expenses", Money(expense));
    return bill;
  }
  // The package's answer to a raw message, as text.
  std::string Ask(const std::string& body) {
    auto& s = State().session;
    return com::Call(s.processor, "ProcessRequest", s.ticket,
                     "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" +
                         body + "</QBXMLMsgsRq></QBXML>")
        .ToString();
  }

  std::unique_ptr<AccountingPeer> peer;
  com::ComPtr<QBConnection> connection = com::MakeObject<QBConnection>();
  com::ComPtr<Company> company;
  Bills* bills = nullptr;
};

TEST_F(PurchasingAgainstThePackage, ABillGoesInIsFoundByEveryFilterChangesIsOpenToPayAndGoes) {
  auto first = NewBill("Acme", "B-1", 40);
  first->ItemLines()->Add("Printing", 2);
  EXPECT_EQ(first->RefName<F::Terms>(), "Net 30");
  auto second = NewBill("Bolt", "B-2", 15);
  ASSERT_EQ(bills->Commit(), 0);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(first->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(first->HeldExpenseLines()->Count(), 1);
  EXPECT_EQ(first->HeldItemLines().Count(), 1);
  const com::Currency firstDue = first->AmountOf<F::AmountDue>();
  EXPECT_EQ(first->AmountOf<F::OpenAmount>(), firstDue);
  EXPECT_GE(firstDue.scaled, Money(40).scaled);

  struct Case {
    const char* what;
    std::function<std::int32_t(Bills&)> query;
    std::int32_t count;
  };
  const Case cases[] = {
      {"all", [](Bills& l) { return l.GetAll(); }, 2},
      {"number range", [](Bills& l) { return l.GetByRefNumber("B-1", "B-1"); }, 1},
      {"number match", [](Bills& l) { return l.GetByRefNumberMatch("-2", 3); }, 1},
      {"one vendor", [](Bills& l) { return l.GetBySingleEntity("Acme", false) + l.Count(); }, 1},  // it answers 0
      {"vendors", [](Bills& l) { return l.GetByEntity({"Acme", "Bolt"}); }, 2},
      {"payables account", [](Bills& l) { return l.GetBySingleAccount("Accounts Payable", false) + l.Count(); }, 2},
      {"expense account", [](Bills& l) { return l.GetByAccount({"Program Expenses"}); }, 2},
      {"not paid", [](Bills& l) { return l.GetAll(true, 0, 3); }, 2},
      {"paid", [](Bills& l) { return l.GetAll(true, 0, 2); }, 0},
      {"at most one", [](Bills& l) { return l.GetAll(true, 1); }, 1},
      {"dates", [&](Bills& l) { return l.GetByDateSpan(first->TxnDate(), first->TxnDate()); }, 2},
      {"this month", [](Bills& l) { return l.GetByDateMacro(2); }, 2},
      {"by ids", [&](Bills& l) {
         l.GetMultiple({first->TxnId(), second->TxnId()});
         return l.Count();
       }, 2},
  };
  for (const auto& c : cases) {
    Bills reader;
    EXPECT_EQ(c.query(reader), c.count) << c.what;
  }

  // Read without lines: the first read of either line collection asks once and keeps the change.
  Bills reader;
  ASSERT_EQ(reader.GetByRefNumber("B-1", "B-1", false), 1);
  auto read = reader.Item(com::Variant(1));
  EXPECT_EQ(read->HeldItemLines().Count(), 0);
  read->SetText<F::Memo, Guard::Restricted>("Changed");
  peer->Control({"forget"});
  EXPECT_EQ(read->ExpenseLines()->Count(), 1);
  EXPECT_EQ(read->ItemLines()->Count(), 1);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(read->Text<F::Memo>(), "Changed");

  // An expense line added to the saved bill: a modify keeping the other lines' ids.
  const std::string lineId = first->HeldExpenseLines()->Item(com::Variant(1))->TxnLineId();
  first->ExpenseLines()->Add("Fundraising Expenses", Money(5));
  ASSERT_EQ(bills->Commit(), 0);
  EXPECT_EQ(first->HeldExpenseLines()->Count(), 2);
  EXPECT_EQ(first->HeldExpenseLines()->Item(com::Variant(1))->TxnLineId(), lineId);
  EXPECT_EQ(first->AmountOf<F::AmountDue>().scaled, firstDue.scaled + Money(5).scaled);

  // Open to pay: the vendor's bill with what it still owes.
  const std::string open = Ask("<BillToPayQueryRq><PayeeEntityRef><FullName>Acme</FullName></PayeeEntityRef>"
                               "</BillToPayQueryRq>");
  EXPECT_NE(open.find("<BillToPay><TxnID>" + first->TxnId() + "</TxnID><TxnType>Bill</TxnType>"), std::string::npos)
      << open;
  EXPECT_EQ(open.find(second->TxnId()), std::string::npos);

  EXPECT_EQ(bills->Void(first->TxnId()), 0);
  EXPECT_EQ(bills->Delete(second->TxnId()), 0);
  Bills after;
  ASSERT_EQ(after.GetAll(), 1);
  EXPECT_EQ(after.Item(com::Variant(1))->AmountOf<F::AmountDue>().scaled, 0);
  EXPECT_EQ(Ask("<BillToPayQueryRq><PayeeEntityRef><FullName>Acme</FullName></PayeeEntityRef></BillToPayQueryRq>")
                .find("<BillToPay>"),
            std::string::npos);
}

TEST_F(PurchasingAgainstThePackage, TheOtherKindsGoInComeBackAndGo) {
  struct Case {
    const char* property;
    bool expenses;
    bool modifiable;
  };
  for (const Case& c : {Case{"PurchaseOrders", false, true}, Case{"VendorCredits", true, false},
                        Case{"ItemReceipts", true, true}}) {
    SCOPED_TRACE(c.property);
    auto* master = dynamic_cast<PurchaseTxnList*>(company->Collection(c.property).get());
    ASSERT_TRUE(master);
    PurchaseAddArgs args{.Vendor = "Acme", .RefNumber = "P-7"};
    auto added = master->AddWith(args);
    auto* txn = dynamic_cast<PurchaseTxn*>(added.get());
    txn->ItemLines()->Add("Printing", 3);
    if (c.expenses) txn->ExpenseLines()->Add("Program Expenses", Money(4));
    ASSERT_EQ(master->Commit(), 0);
    EXPECT_EQ(txn->ObjectState(), qoObjectStateClean);
    EXPECT_EQ(txn->Text<F::RefNumber>(), "P-7");
    EXPECT_EQ(master->GetByRefNumberMatch("P-", 1), 1);
    auto back = dynamic_cast<PurchaseTxn*>(master->Item(com::Variant(1)).get());
    EXPECT_EQ(back->VendorName(), "Acme");
    EXPECT_EQ(back->HeldItemLines().Count(), 1);
    if (c.expenses) EXPECT_EQ(back->HeldExpenseLines()->Count(), 1);
    if (c.modifiable) {
      back->SetText<F::Memo, Guard::Plain>("Changed");
      EXPECT_EQ(master->Commit(), 0);
      EXPECT_EQ(back->Text<F::Memo>(), "Changed");
    }
    EXPECT_EQ(master->Delete(back->TxnId()), 0);
    EXPECT_EQ(master->GetAll(), 0);
  }
}

TEST_F(PurchasingAgainstThePackage, NumberedOrdersGoThroughTheSecondConnectionAndTheSessionComesBack) {
  auto& session = State().session;
  const std::string version = session.qbxmlVersion;
  const auto processor = session.processor;
  auto* orders = dynamic_cast<PurchaseOrders*>(company->Collection("PurchaseOrders").get());
  orders->SetAutoNumbers(true);
  ASSERT_TRUE(orders->AutoNumbers());

  // A refused add: no modify follows, and the session is the session again.
  peer->Control({"status", "PurchaseOrderAddRq", "3180", "Refused for the test"});
  PurchaseAddArgs args{.Vendor = "Acme"};
  auto refused = orders->Add(args);
  refused->ItemLines()->Add("Printing", 1);
  session.errorMode = false;
  EXPECT_EQ(orders->Commit(refused), 1);
  EXPECT_EQ(refused->ObjectState(), qoObjectStateNew);
  auto sent = peer->Control({"recorded"});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("<?qbxml version=\"2.1\"?>"), std::string::npos);
  EXPECT_EQ(session.qbxmlVersion, version);
  EXPECT_EQ(session.processor.get(), processor.get());
  peer->Control({"forget"});

  // Taken: the add at 2.1 through the second connection, then the modify at the session's version.
  auto taken = orders->Add(args);
  taken->ItemLines()->Add("Printing", 2);
  EXPECT_EQ(orders->Commit(taken), 0);
  sent = peer->Control({"recorded"});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].find("PurchaseOrderAddRq"), std::string::npos);
  EXPECT_NE(sent[1].find("PurchaseOrderModRq"), std::string::npos);
  EXPECT_NE(sent[1].find("<?qbxml version=\"" + version + "\"?>"), std::string::npos);
  EXPECT_EQ(taken->Text<F::RefNumber>(), "1");
  EXPECT_EQ(session.qbxmlVersion, version);

  connection->CloseConnection();
  EXPECT_FALSE(session.alternateProcessor);
}

TEST_F(PurchasingAgainstThePackage, AdjustmentsAndBuildsMoveTheStockAndAShortBuildIsRefused) {
  auto* items = dynamic_cast<Items*>(company->Collection("Items").get());
  items->AddInventory("Books", "Special Events", "Program Expenses", "Pledges Receivable", "", 2.5f);
  items->AddAssembly("Kit", "Special Events", "Program Expenses", "Pledges Receivable")->Components()->Add(2, "Books");
  ASSERT_EQ(items->Commit(), 0);
  const auto stock = [&](const char* name) {
    Items reader;
    auto* item = dynamic_cast<InventoryItem*>(reader.GetByFullName(name).get());
    // On hand and the average cost, which the value on hand gives.
    return item ? std::make_pair(item->QuantityOnHand(), double(item->AverageCost())) : std::make_pair(-1.0, 0.0);
  };

  auto* adjustments = dynamic_cast<InventoryAdjustments*>(company->Collection("InventoryAdjustments").get());
  auto in = adjustments->Add("Program Expenses", "", "", "Opening count", "A-1");
  in->Lines()->Add("Books", 10, Money(25));
  // A value change is refused from 10.0, before anything is sent; up to 9.0 it goes.
  peer->Control({"forget"});
  try {
    adjustments->Commit();
    ADD_FAILURE() << "a value change was sent at 13.0";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403EDu);
  }
  EXPECT_EQ(in->ObjectState(), qoObjectStateNew);
  for (const std::string& message : peer->Control({"recorded"}))  // the item's figures only
    EXPECT_EQ(message.find("InventoryAdjustmentAddRq"), std::string::npos);
  auto& session = State().session;
  const std::string version = session.qbxmlVersion;
  const auto number = session.versionNumber;
  session.qbxmlVersion = "6.0";
  session.versionNumber = 60000;
  ASSERT_EQ(adjustments->Commit(), 0);
  session.qbxmlVersion = version;
  session.versionNumber = number;
  EXPECT_EQ(stock("Books"), std::make_pair(10.0, 2.5));
  // At the average cost: two fewer take five off the value, which stays at 2.50 each.
  auto out = adjustments->Add("Program Expenses", "", "", "", "A-2");
  out->Lines()->Add("Books", -2, {});
  ASSERT_EQ(adjustments->Commit(), 0);
  EXPECT_EQ(stock("Books"), std::make_pair(8.0, 2.5));

  struct Case {
    const char* what;
    std::function<std::int32_t(InventoryAdjustments&)> query;
    std::int32_t count;
  };
  const Case cases[] = {
      {"all", [](InventoryAdjustments& l) { return l.GetAll(false); }, 2},
      {"number", [](InventoryAdjustments& l) { return l.GetByRefNumber("A-2", "A-2"); }, 1},
      {"account", [](InventoryAdjustments& l) { return l.GetBySingleAccount("Program Expenses") + l.Count(); }, 2},
      {"dates", [&](InventoryAdjustments& l) { return l.GetByDateSpan(in->TxnDate(), in->TxnDate()); }, 2},
  };
  for (const auto& c : cases) {
    InventoryAdjustments reader;
    EXPECT_EQ(c.query(reader), c.count) << c.what;
  }
  InventoryAdjustments reader;
  ASSERT_EQ(reader.GetByRefNumber("A-1", "A-1", false), 1);
  EXPECT_EQ(reader.Item(com::Variant(1))->Lines()->Count(), 0);  // lines only when asked
  ASSERT_EQ(reader.GetByRefNumber("A-1", "A-1", true), 1);
  ASSERT_EQ(reader.Item(com::Variant(1))->Lines()->Count(), 1);
  EXPECT_FLOAT_EQ(reader.Item(com::Variant(1))->Lines()->Item(com::Variant(1))->QuantityDifference(), 10);

  // Three kits take six books and their value: 15.00, so 5.00 a kit.
  auto* builds = dynamic_cast<AssemblyBuilds*>(company->Collection("AssemblyBuilds").get());
  auto build = builds->Add("Kit", {}, "K-1", "", 3);
  ASSERT_EQ(builds->Commit(), 0);
  EXPECT_EQ(stock("Books"), std::make_pair(2.0, 2.5));
  EXPECT_EQ(stock("Kit"), std::make_pair(3.0, 5.0));
  // Two more would need four books: refused, nothing moves.
  auto shortBuild = builds->Add("Kit", {}, "K-2", "", 2);
  State().session.errorMode = false;
  EXPECT_EQ(builds->Commit(), 1);
  EXPECT_EQ(shortBuild->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(stock("Books"), std::make_pair(2.0, 2.5));
  builds->Remove(com::Variant(2));

  // Deleted, each gives its stock back.
  EXPECT_EQ(builds->Delete(build->TxnId()), 0);
  EXPECT_EQ(stock("Books"), std::make_pair(8.0, 2.5));
  EXPECT_EQ(stock("Kit").first, 0.0);
  EXPECT_EQ(adjustments->Delete(out->TxnId()), 0);
  EXPECT_EQ(stock("Books"), std::make_pair(10.0, 2.5));
}

TEST_F(PurchasingAgainstThePackage, PaymentsByCheckAndCardReduceWhatTheBillsOweUntilDeleted) {
  auto bill = NewBill("Acme", "B-9", 100);
  ASSERT_EQ(bills->Commit(), 0);
  auto* payments = dynamic_cast<BillPayments*>(company->Collection("BillPayments").get());
  auto check = payments->Add("Acme", {}, {}, "Accounts Payable", "Checking", "", false, "", 1, "1001");
  check->AppliedToTxns()->Add(bill->TxnId(), Money(60));
  auto card = payments->Add("Acme", {}, {}, "", "", "Checking", false, "", 2, "C-1");
  card->AppliedToTxns()->Add(bill->TxnId(), Money(15));
  ASSERT_EQ(payments->Commit(), 0);
  EXPECT_EQ(check->Amount(), Money(60));
  EXPECT_FALSE(card->TxnId().empty());

  const auto open = [&] {
    Bills reader;
    return reader.GetByTxnID(bill->TxnId())->AmountOf<F::OpenAmount>();
  };
  EXPECT_EQ(open(), Money(25));
  const std::string toPay = Ask("<BillToPayQueryRq><PayeeEntityRef><FullName>Acme</FullName></PayeeEntityRef>"
                                "</BillToPayQueryRq>");
  EXPECT_NE(toPay.find("<AmountDue>25.00</AmountDue>"), std::string::npos) << toPay;
  // Paying more than is open is refused; the bill still owes the same.
  auto over = payments->Add("Acme", {}, {}, "", "Checking", "", false, "", 1, "1002");
  over->AppliedToTxns()->Add(bill->TxnId(), Money(30));
  State().session.errorMode = false;
  EXPECT_EQ(payments->Commit(over), 1);
  EXPECT_EQ(open(), Money(25));

  BillPayments reader;
  ASSERT_EQ(reader.GetAll(), 2);
  EXPECT_EQ(reader.Item(com::Variant(1))->PaymentMethod(), 1);
  EXPECT_EQ(reader.Item(com::Variant(1))->BankAccount(), "Checking");
  EXPECT_EQ(reader.Item(com::Variant(1))->AppliedToTxns()->Count(), 1);
  EXPECT_EQ(reader.Item(com::Variant(2))->PaymentMethod(), 2);
  EXPECT_EQ(reader.Delete(card->TxnId()), 0);
  EXPECT_EQ(open(), Money(40));
  EXPECT_EQ(reader.Count(), 1);
}

// A vendor asks for what it owes and may apply, prepares one payment of it and hands it to the
// company's bill payments; what the vendor owes (bills less payments and credits) follows, and
// the vendors' balance filter finds it.
TEST_F(PurchasingAgainstThePackage, AVendorsOpenBillsAndCreditsArePaidThroughItsPendingPayment) {
  auto first = NewBill("Acme", "B-1", 100);
  NewBill("Acme", "B-2", 40);
  NewBill("Bolt", "B-3", 5);
  ASSERT_EQ(bills->Commit(), 0);
  auto* credits = dynamic_cast<PurchaseTxnList*>(company->Collection("VendorCredits").get());
  PurchaseAddArgs args{.Vendor = "Acme", .RefNumber = "VC-1"};
  dynamic_cast<PurchaseTxn*>(credits->AddWith(args).get())->ExpenseLines()->Add("Program Expenses", Money(10));
  ASSERT_EQ(credits->Commit(), 0);

  const auto owed = [](double over) {
    Vendors reader;
    reader.GetAll(0, 4, Money(over));  // balance greater than `over`
    std::vector<std::pair<std::string, com::Currency>> found;
    for (std::int32_t i = 1; i <= reader.Count(); ++i) {
      auto* v = dynamic_cast<Vendor*>(reader.Item(com::Variant(i)).get());
      found.emplace_back(v->Name(), v->Balance());
    }
    return found;
  };
  using Owed = std::vector<std::pair<std::string, com::Currency>>;
  EXPECT_EQ(owed(0), (Owed{{"Acme", Money(130)}, {"Bolt", Money(5)}}));
  EXPECT_EQ(owed(100), (Owed{{"Acme", Money(130)}}));

  auto* vendors = dynamic_cast<Vendors*>(company->Collection("Vendors").get());
  auto acme = com::ComPtr<Vendor>(dynamic_cast<Vendor*>(vendors->Item(com::Variant("Acme")).get()));
  ASSERT_TRUE(acme);
  EXPECT_FALSE(acme->HaveOpenBillsAndCredits());
  peer->Control({"forget"});
  EXPECT_EQ(acme->GetBillsAndCredits("Accounts Payable"), 0);
  EXPECT_EQ(Messages(), 1u);
  ASSERT_EQ(acme->OpenBills()->Count(), 2);
  ASSERT_EQ(acme->OpenCredits()->Count(), 1);
  EXPECT_EQ(acme->OpenBills()->Item(com::Variant(first->TxnId()))->TxnId(), first->TxnId());

  // The pending payment pays Acme; handed over, the next read makes a new one.
  EXPECT_EQ(acme->AddPaymentForPosting(), 0);  // none held: nothing happens
  auto* payments = dynamic_cast<BillPayments*>(company->Collection("BillPayments").get());
  const auto before = payments->Count();
  auto pending = acme->Payment();
  auto* payment = dynamic_cast<BillPayment*>(pending.get());
  ASSERT_TRUE(payment);
  EXPECT_EQ(acme->Payment().get(), pending.get());
  EXPECT_EQ(payment->Payee(), "Acme");
  payment->SetAPAccount("Accounts Payable");
  payment->SetBankAccount("Checking");
  payment->SetPaymentMethod(qbBillPaymentMethodCheck);
  payment->AppliedToTxns()->Add(first->TxnId(), Money(100));
  EXPECT_EQ(acme->AddPaymentForPosting(), 0);
  EXPECT_EQ(payments->Count(), before + 1);
  EXPECT_NE(acme->Payment().get(), pending.get());
  ASSERT_EQ(payments->Commit(), 0);
  EXPECT_FALSE(payment->TxnId().empty());

  // The paid bill is no longer open; the lists held before are replaced by the new answer.
  auto answered = acme->OpenBills();
  EXPECT_EQ(acme->GetBillsAndCredits(), 0);
  EXPECT_EQ(answered->Count(), 2);
  EXPECT_EQ(acme->OpenBills()->Count(), 1);
  EXPECT_EQ(owed(0), (Owed{{"Acme", Money(30)}, {"Bolt", Money(5)}}));

  // A vendor the package does not know yet: the payment is held all the same, without a payee.
  constexpr auto raised = testing::RaisedNumber;
  auto stranger = vendors->Add("Nobody Yet");
  EXPECT_EQ(raised([&] { stranger->Payment(); }), 0x800407DAu);
  auto held = stranger->Payment();
  ASSERT_TRUE(held);
  EXPECT_EQ(dynamic_cast<BillPayment*>(held.get())->Payee(), "");
  // Without a session nothing is handed over and the payment stays with the vendor.
  connection->CloseConnection();
  EXPECT_EQ(raised([&] { stranger->AddPaymentForPosting(); }), 0x800403E8u);
  EXPECT_EQ(stranger->Payment().get(), held.get());
}

// Given an export database, the bill payments' queries send both kinds there, each to its own
// table, and leave the collection as it was.
TEST_F(PurchasingAgainstThePackage, BillPaymentQueriesWithADatabasePathExportBothKinds) {
  auto bill = NewBill("Acme", "B-5", 100);
  ASSERT_EQ(bills->Commit(), 0);
  auto* payments = dynamic_cast<BillPayments*>(company->Collection("BillPayments").get());
  payments->Add("Acme", {}, {}, "Accounts Payable", "Checking", "", false, "", 1, "1001")
      ->AppliedToTxns()->Add(bill->TxnId(), Money(60));
  auto card = payments->Add("Acme", {}, {}, "", "", "Checking", false, "", 2, "C-1");
  card->AppliedToTxns()->Add(bill->TxnId(), Money(15));
  ASSERT_EQ(payments->Commit(), 0);

  testing_support::TempDir dir;
  const std::string path = (dir.path() / "export.mdb").string();
  auto database = com::MakeObject<ado::Catalog>()->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  exportdb::CreateExportSchema(*database, exportdb::ExportDialect{exportdb::Target::JetFile});
  const auto rows = [&](const std::string& table) {
    com::Variant n;
    auto rs = database->Execute("SELECT RefNumber FROM " + table + " ORDER BY RefNumber", n, com::Missing());
    std::string out;
    for (; !rs->EOF_(); rs->MoveNext())
      out += rs->GetFields()->Item(com::Variant(std::int32_t{0}))->Value().ToString() + ";";
    return out;
  };
  BillPayments reader;
  EXPECT_EQ(reader.GetAll(true, 0, path), 0);
  EXPECT_EQ(rows("billpaymentcheck"), "1001;");
  EXPECT_EQ(rows("billpaymentcreditcard"), "C-1;");
  // A held payment is not answered from the collection when the answer goes to the database.
  ASSERT_EQ(reader.GetAll(), 2);
  EXPECT_FALSE(reader.GetByTxnID(card->TxnId(), true, path));
  EXPECT_EQ(reader.Count(), 2);
}

}  // namespace
}  // namespace tandrel
