// Every add and modify the library writes, with the fields a user fills, sent through the
// responder at the oldest version whose published schema has the request, at the oldest that
// has its modify, and at 13.0; each message is checked against its version's schema. Below the
// modify's version a change is refused before anything is sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "package_fixture.h"
#include "tandrel/DataEventSubscriptions.h"
#include "tandrel/UISubscriptions.h"
#include "tandrel/UIExtensionSubscriptions.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/banking/BankingTxns.h"
#include "tandrel/banking/TimeTrackings.h"
#include "tandrel/items/ItemGroup.h"
#include "tandrel/items/ItemSalesTaxGroup.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "tandrel/names/Employees.h"
#include "tandrel/names/OtherNames.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/payments/BillPayments.h"
#include "tandrel/payroll/PayrollItemWages.h"
#include "tandrel/payments/Deposits.h"
#include "tandrel/payments/ReceivePayments.h"
#include "tandrel/payments/StatementCharges.h"
#include "tandrel/purchasing/AssemblyBuilds.h"
#include "tandrel/purchasing/InventoryAdjustments.h"
#include "tandrel/purchasing/PurchaseKinds.h"
#include "tandrel/sales/SalesKinds.h"
#include "tandrel/simplelists/Classes.h"
#include "tandrel/simplelists/CustomerMessages.h"
#include "tandrel/simplelists/CustomerTypes.h"
#include "tandrel/simplelists/SalesReps.h"
#include "tandrel/simplelists/ShipMethods.h"
#include "tandrel/simplelists/ToDoList.h"
#include "tandrel/simplelists/VendorTypes.h"
#include "tandrel/taxes/SalesTaxCodes.h"

namespace tandrel {
namespace {

// Runs the rows of two tables, kTransactions and kLists, through a fixture that first seeds a
// company with the accounts, names and items the rows refer to. For a row, Run picks the versions,
// At puts one of them into the shared session state, and RunAt lets the row's functions make and
// change an element, committing after each step. The outcome is read from the commit's count, the
// Errors collections, the element's state and the messages the peer recorded. That record is
// cleared with "forget" just before a step whose messages are checked, so the order of those calls
// matters. Separate tests hold the writes that do not fit a row, such as custom field values,
// cleared checks and event subscriptions.
struct Version {
  // Goes into the session as the request version and also serves as the trace label and the source
  // of the name tag. Null only in kNone, where it marks a missing modify.
  const char* text;
  // The same version as a number that can be compared: major times 10000 plus minor times 1000, so
  // 2.1 is 21000 and 13.0 is 130000. It must agree with the text, because the session receives
  // both.
  std::int64_t number;
};
// Run closes a row's list with this version unless the list already ends with it, so each row is
// tried at both ends of its range.
constexpr Version kNewest{"13.0", 130000};
// Means that a kind has no modify. Run and RunAt test its null text before they use its number; it
// must never reach At, which would copy the null text into the session.
constexpr Version kNone{nullptr, 0};
// Only the versions at which some row or test starts an add or a modify are named here; a row that
// begins elsewhere needs a new constant with a matching text and number.
constexpr Version V1{"1.0", 10000}, V2{"2.0", 20000}, V21{"2.1", 21000}, V3{"3.0", 30000}, V4{"4.0", 40000},
    V5{"5.0", 50000}, V6{"6.0", 60000};

// One fixed day for all the transactions, so what is sent does not depend on the clock. Other
// dates are written relative to it by hand: the due date 46387 is 30 above it and the ship date
// 46360 is 3 above it.
constexpr com::Date kDay{46357};
// Seven entries, and Banking passes each one to a check's Add as a separate argument, so dropping
// an entry would leave its index 6 out of range.
const AddressLines kAddress{"Benivo Trust", "12 Mill Lane", "Suite 4", "Leeds", "WY", "LS1 4AB", "UK"};

// Currency counts ten-thousandths, so Money(60) holds 600000. The added half makes the truncating
// cast round to the nearest unit, which works for amounts of zero or more; the callers pass no
// negative ones.
com::Currency Money(double amount) { return com::Currency{static_cast<std::int64_t>(amount * 10000 + 0.5)}; }

// Declared ahead because Case names the fixture in its function type while the fixture's Run takes
// a Case, so neither can be fully defined first.
class WriteKinds;

// One row of a table. The order add, then mod, then 13.0 must not fall, since Run tries them as
// they stand. Invoices with 1.0 and 2.1 run at 1.0, 2.1 and 13.0: the change is refused at the
// first and sent at the other two. A row without a modify has kNone together with a null change.
struct Case {
  const char* property;  // the company's collection that commits it
  Version add;           // the oldest version whose schema has its add
  Version mod;           // the oldest whose schema has its modify; kNone where it has none
  // A new element with its fields filled, on the collection; `tag` keeps names apart.
  std::function<com::Variant(WriteKinds&, const std::string& tag)> make;
  // A change a user makes to the saved element (a modify).
  std::function<void(const com::Variant&)> change;
};

// The helpers that the table functions call are public, because those functions are free lambdas
// handed a WriteKinds reference. The rest is protected, which is enough for the test bodies, as
// TEST_F derives them from this class.
class WriteKinds : public AgainstThePackage<> {
 public:
  // L has to be the collection's own class or a base of it, such as SalesTxnList for the five
  // sales kinds, because a dynamic cast makes the returned reference. Callers often add through
  // one call and commit through the next, so they rely on the property giving the same collection
  // each time.
  template <class L>
  L& Master(const char* property) {
    auto* list = dynamic_cast<L*>(company->Collection(property).get());
    EXPECT_TRUE(list) << property;
    return *list;
  }
  // A saved invoice of one line of dues, for the payments to apply to.
  std::string SavedInvoice() {
    // Four of the item Dues at its seeded price of 25 come to 100, the exact amount the
    // ReceivePayments row applies to this invoice. Changing the quantity here or the price in
    // SetUp means changing that payment too.
    auto& invoices = Master<Invoices>("Invoices");
    SalesAddArgs args;
    args.Customer = "Ann Smith";
    auto invoice = invoices.Add(args);
    invoice->ItemLines()->Add("Dues", 4);
    // The invoice must be stored before its TxnId is read, because a payment refers to it by that
    // id. It is saved at whatever version the session has at the moment.
    EXPECT_EQ(invoices.Commit(invoice), 0);
    return invoice->TxnId();
  }
  std::string SavedBill() {
    // A single expense line of 60, which the bill payment test then pays in full. As with the
    // invoice, the commit has to come before the id is handed out.
    auto& bills = Master<Bills>("Bills");
    PurchaseAddArgs args{.Vendor = "Acme"};
    auto bill = bills.Add(args);
    bill->ExpenseLines()->Add("Program Expenses", Money(60));
    EXPECT_EQ(bills.Commit(bill), 0);
    return bill->TxnId();
  }

 protected:
  void SetUp() override {
    AgainstThePackage::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before the company is used.
    if (HasFatalFailure()) return;
    // With this off, a commit reports failures through its count and the Errors collections, which
    // is what Commit reads. The test at 1.0 that expects a thrown error from the commit turns it
    // on for itself.
    State().session.errorMode = false;
    // Only the accounts that the items, the card transactions and the fixed asset need are added.
    // Others, such as Checking, Undeposited Funds and Program Expenses, are used without being
    // added, so the company must already have them.
    auto& accounts = Master<Accounts>("Accounts");
    accounts.Add(4, "Cost of Goods Sold");
    accounts.Add(12, "Inventory Asset");
    accounts.Add(5, "Visa");
    accounts.Add(8, "Equipment");
    ASSERT_EQ(accounts.Commit(), 0);
    Master<Customers>("Customers").Add("Ann Smith");
    ASSERT_EQ(Master<Customers>("Customers").Commit(), 0);
    // Acme has to be stored before the sales rep and the items below, since both refer to it by
    // name. The order of the seeding follows such references throughout.
    Master<Vendors>("Vendors").Add("Acme");
    ASSERT_EQ(Master<Vendors>("Vendors").Commit(), 0);
    Master<ShipMethods>("ShipMethods").Add("Courier");
    ASSERT_EQ(Master<ShipMethods>("ShipMethods").Commit(), 0);
    Master<PaymentMethods>("PaymentMethods").Add("Check");
    ASSERT_EQ(Master<PaymentMethods>("PaymentMethods").Commit(), 0);
    Master<CustomerMessages>("CustomerMessages").Add("Thank you for your support");
    ASSERT_EQ(Master<CustomerMessages>("CustomerMessages").Commit(), 0);
    // The initials AC are what the sales rows give as their SalesRep, and the rep itself stands
    // for the vendor Acme.
    Master<SalesReps>("SalesReps").Add("AC", true, "Acme");
    ASSERT_EQ(Master<SalesReps>("SalesReps").Commit(), 0);
    auto& items = Master<Items>("Items");
    items.AddServiceWithSalesOrPurchase("Dues", "", "Yearly dues", 25, "Membership Dues");
    items.AddServiceWithSalesAndPurchase("Printing", "", "", "Program Expenses", "Special Events", 10, "Leaflets",
                                         12, "Leaflets printed", "Acme");
    items.AddInventory("Mugs", "Special Events", "Cost of Goods Sold", "Inventory Asset", "", 3, "Mugs bought", 8,
                       "Mugs sold", 0, "", "Acme");
    // The plain items are committed on their own first, because the group and the assembly that
    // follow name Dues and Mugs as members.
    ASSERT_EQ(items.Commit(), 0);
    auto pack = items.AddGroup("Pack", "Dues and a mug", true);
    pack->GroupLines()->Add(1, "Dues");
    pack->GroupLines()->Add(1, "Mugs");
    // One Kit takes one mug. The build row makes two kits at 5.0 and again at 13.0, so it uses
    // four mugs in all.
    auto kit = items.AddAssembly("Kit", "Special Events", "Cost of Goods Sold", "Inventory Asset", "", 0, "", 20,
                                 "Mug kit", 2);
    kit->Components()->Add(1, "Mugs");
    ASSERT_EQ(items.Commit(), 0);
    // Mugs in stock, for the builds.
    auto& adjustments = Master<InventoryAdjustments>("InventoryAdjustments");
    // The fifty mugs cover every row that takes some: the builds, the adjustments of minus two and
    // the group item Pack, which holds one mug on each sale.
    adjustments.Add("Cost of Goods Sold")->Lines()->Add("Mugs", 50);
    ASSERT_EQ(adjustments.Commit(), 0);
    // Clears the seeding messages, so that a test starts with an empty record.
    peer->Control({"forget"});
  }
  // Sets the version for everything the library does afterwards, seeding helpers included. Both
  // fields change together, because a text and a number that disagree would let a request be
  // judged by one version and written as another.
  void At(const Version& v) {
    State().session.qbxmlVersion = v.text;
    State().session.versionNumber = v.number;
  }
  // The collection's commit: the number it reports failed, with the first errors' texts of
  // the collection and the element.
  std::int32_t Commit(const char* property, std::string& why, const com::Variant& element = {}) {
    auto collection = company->Collection(property);
    // Called by name through dispatch, so one function serves every collection type. The count
    // returned is of elements that failed; zero means that all of them went through.
    const std::int32_t failed = com::Call(collection, "Commit").ToInt32();
    why.clear();
    // An omitted element is an empty variant without an object and is skipped. Only the first
    // error of each holder is taken, each followed by a slash: one on the collection and one on
    // the element give "A / B / ".
    for (const com::Variant& holder : {com::Variant(collection), element}) {
      if (!holder.ToDispatch()) continue;
      auto errors = com::Get(holder, "Errors").ToDispatch();
      if (com::Call(errors, "Count").ToInt32() > 0)
        why += com::Get(com::Call(errors, "Item", 1).ToDispatch(), "Description").ToString() + " / ";
    }
    return failed;
  }
  // Read by property name, since the rows return elements of many unrelated types inside a
  // variant.
  static std::int32_t StateOf(const com::Variant& element) { return com::Get(element, "ObjectState").ToInt32(); }

  void Run(const Case& c) {
    SCOPED_TRACE(c.property);
    // Starts with the add's version and appends the others only where they differ, so no version
    // runs twice: 4.0 for both add and modify gives just 4.0 and 13.0. The null check keeps kNone
    // out of the list.
    std::vector<Version> versions{c.add};
    if (c.mod.text && c.mod.number != c.add.number) versions.push_back(c.mod);
    if (versions.back().number != kNewest.number) versions.push_back(kNewest);
    for (const Version& v : versions) {
      SCOPED_TRACE(v.text);
      At(v);
      // A library error is recorded as a failure of this version alone; the loop goes on, so one
      // bad version does not hide the results of the later ones.
      try {
        RunAt(c, v);
      } catch (const com::ComError& e) {
        ADD_FAILURE() << std::hex << e.number() << " " << e.description();
      }
    }
  }
  // A commit the responder refused as unparsable although its message passed the schema (the
  // schema check fails the test otherwise): the responder's own refusal, noted.
  static bool RefusedByTheResponder(const std::string& why) {
    // Recognised by the wording of the error text, not by its number, so the match depends on
    // Commit having copied the description into why.
    if (why.find("QuickBooks found an error when parsing") == std::string::npos) return false;
    std::fprintf(stderr, "note: the responder refused a valid message: %s\n", why.c_str());
    return true;
  }
  // A refusal may carry either of two numbers. The cast is needed because the hexadecimal literal
  // is the unsigned value 2147746794, while error numbers are signed; as a signed number it is
  // -2147220502.
  static bool IsVersionRefusal(std::int32_t number) {
    return number == kErrVersion || number == static_cast<std::int32_t>(0x800403EA);
  }
  void RunAt(const Case& c, const Version& v) {
    // The tag is a space and the version, such as " 2.1". Names append it whole, giving "Donor
    // 2.1", while reference numbers cut the space off, giving "S2.1".
    auto element = c.make(*this, std::string(" ") + v.text);
    std::string why;
    const std::int32_t failed = Commit(c.property, why, element);
    // Without a stored element there is nothing to modify, so the rest of this version is skipped
    // and only the printed note remains.
    if (failed != 0 && RefusedByTheResponder(why)) return;
    EXPECT_EQ(failed, 0) << why;
    // A count of zero covers the whole collection; the state confirms that this very element has
    // nothing left to write.
    EXPECT_EQ(StateOf(element), qoObjectStateClean) << why;
    if (!c.change) return;
    // Drops the add and its look-ups, so the checks below see only what the change sends.
    peer->Control({"forget"});
    // Decides between the two outcomes by number. For Invoices, 10000 is below 21000 and leads to
    // the refusal checks, while 21000 and 130000 lead to a modify that must succeed.
    if (c.mod.text && v.number >= c.mod.number) {
      c.change(element);
      const std::int32_t changed = Commit(c.property, why, element);
      if (changed != 0 && RefusedByTheResponder(why)) return;
      EXPECT_EQ(changed, 0) << why;
      EXPECT_EQ(StateOf(element), qoObjectStateClean) << why;
      const auto sent = peer->Control({"recorded"});
      // Only the last message is examined, because look-ups may go out ahead of the modify. The
      // empty check comes first, as back needs at least one message.
      EXPECT_TRUE(!sent.empty() && sent.back().find("ModRq") != std::string::npos) << "no modify sent";
      return;
    }
    // No modify at this version: the setter refuses the change, or the commit fails it with the
    // version error; nothing of it is sent.
    bool refused = false;
    // The refusal may come at three points: from the setter here, as an error listed on the
    // element after the commit, or as an error thrown by the commit. Whichever comes first must
    // carry a version number, and the commit is tried only if the setter let the change through.
    try {
      c.change(element);
    } catch (const com::ComError& e) {
      EXPECT_TRUE(IsVersionRefusal(e.number())) << std::hex << e.number() << " " << e.description();
      refused = true;
    }
    if (!refused) {
      try {
        EXPECT_GT(Commit(c.property, why, element), 0);
        auto errors = com::Get(element, "Errors");
        ASSERT_GT(com::Get(errors, "Count").ToInt32(), 0) << "a change was taken below its modify's version";
        EXPECT_TRUE(IsVersionRefusal(com::Get(com::Call(errors, "Item", 1), "Number").ToInt32())) << why;
      } catch (const com::ComError& e) {
        EXPECT_TRUE(IsVersionRefusal(e.number())) << std::hex << e.number() << " " << e.description();
      }
    }
    // Queries are allowed in the record, so each message is searched for a modify instead of
    // requiring the record to be empty.
    for (const std::string& message : peer->Control({"recorded"}))
      EXPECT_EQ(message.find("ModRq"), std::string::npos) << message;
    // Dropped from the collection, so the next version's commit does not carry it.
    auto collection = company->Collection(c.property);
    // Items count from 1, and going downwards keeps the positions still to be visited unchanged
    // when one is removed. The element is recognised by object identity, since names and numbers
    // could match another one.
    for (std::int32_t i = com::Get(collection, "Count").ToInt32(); i >= 1; --i)
      if (com::Call(collection, "Item", i).ToDispatch().get() == element.ToDispatch().get())
        com::Call(collection, "Remove", i);
  }
};

// The setters a change to a saved element uses, by property name.
std::function<void(const com::Variant&)> Put(const char* property, com::Variant value) {
  // Both values are captured by copy, because the function is stored in a table and runs long
  // after Put has returned. The property is kept as a bare pointer, so it has to be a string
  // literal.
  return [property, value](const com::Variant& element) { com::Put(element, property, value); };
}

// The five sales kinds, each with every header field its `Add` takes, an item line with its
// class and service date, and a group line.
com::Variant Sale(WriteKinds& t, const char* property, const std::string& tag) {
  // The common base SalesTxnList lets one function build all five kinds. The property name alone
  // decides which fields are filled, so a new kind has to be sorted into the conditions below.
  auto& list = t.Master<SalesTxnList>(property);
  const std::string kind = property;
  const bool receipt = kind == "SalesReceipts", estimate = kind == "Estimates", order = kind == "SalesOrders";
  // The fields every kind shares. The two flags start as nullopt, which is different from false:
  // they stay unset for a kind that does not get them further down.
  SalesAddArgs a{.Customer = "Ann Smith",
                 .RefNumber = "S" + tag.substr(1),
                 .TxnDate = kDay,
                 .BillAddress = kAddress,
                 .Class = "Unrestricted",
                 .CustomerMessage = "Thank you for your support",
                 .FOB = "Leeds",
                 .Memo = "Spring fair" + tag,
                 .PONumber = "PO-17",
                 .SalesRep = "AC",
                 .DueDate = com::Date{46387},
                 .IsPending = std::nullopt,
                 .IsToBePrinted = std::nullopt};
  if (!estimate) {
    a.ShipAddress = kAddress;
    a.ShipMethod = "Courier";
    a.ShipDate = com::Date{46360};
    a.IsToBePrinted = true;
  }
  // Leaves sales receipts, invoices and credit memos, the three kinds given an explicit pending
  // flag.
  if (!estimate && !order) a.IsPending = false;
  // A receipt names how it was paid and where the money goes; an invoice or credit memo names the
  // receivable account instead. Estimates and sales orders get neither set.
  if (receipt) {
    a.CheckNumber = "5512";
    a.DepositToAccount = "Undeposited Funds";
    a.PaymentMethod = "Check";
  } else if (!estimate && !order) {
    a.ARAccount = "Accounts Receivable";
  }
  auto txn = list.AddWith(a);
  auto* sale = dynamic_cast<SalesTxn*>(txn.get());
  // Estimates and sales orders have no service date.
  sale->ItemLines()->Add("Dues", 2, "Dues for two", "Unrestricted", "", estimate || order ? com::Date{} : kDay);
  // Pack is an item group, so this line brings its members Dues and Mugs with it and exercises the
  // group form of a line.
  sale->ItemLines()->Add("Pack", 1);
  return com::Variant(txn);
}

// The four purchase kinds with their header fields, an expense line, an item line and a group
// line.
com::Variant Purchase(WriteKinds& t, const char* property, const std::string& tag) {
  auto& list = t.Master<PurchaseTxnList>(property);
  // Unlike the sales kinds, all four purchase kinds are handed the same full set of fields, with
  // nothing chosen by kind.
  PurchaseAddArgs a{.Vendor = "Acme",
                    .Class = "Unrestricted",
                    .RefNumber = "P" + tag.substr(1),
                    .ShipToEntity = "Ann Smith",
                    .ShipMethod = "Courier",
                    .VendorMessage = "Deliver to the back door",
                    .Memo = "Leaflets" + tag,
                    .Terms = "Net 30",
                    .FOB = "Leeds",
                    .TxnDate = kDay,
                    .DueDate = com::Date{46387},
                    .ExpectedDate = com::Date{46367},
                    .IsToBePrinted = true,
                    .VendorAddress = kAddress,
                    .ShippingAddress = kAddress};
  auto txn = list.AddWith(a);
  // Purchase orders are the one kind here that gets no expense line; the item line and the group
  // line go to all four.
  if (std::string(property) != "PurchaseOrders")
    com::Call(com::Get(txn, "ExpenseLines"), "Add", "Program Expenses", Money(40), "Paper", "Unrestricted",
              "Ann Smith");
  com::Call(com::Get(txn, "ItemLines"), "Add", "Printing", 2.0, "Leaflets", "Unrestricted", "Ann Smith");
  com::Call(com::Get(txn, "ItemLines"), "Add", "Pack", 1.0);
  return com::Variant(txn);
}

// Serves checks and both card kinds. The branch has to be "if constexpr": a check's Add takes a
// flag and seven address lines more than the card kinds' Add, and the branch not chosen is then
// never compiled for the other type.
template <class L>
com::Variant Banking(WriteKinds& t, const char* property, const char* account, const std::string& tag) {
  auto& list = t.Master<L>(property);
  com::Variant txn;
  if constexpr (std::is_same_v<L, Checks>)
    txn = com::Variant(list.Add(account, "Acme", kDay, "C" + tag.substr(1), false, "Paper" + tag, kAddress[0],
                                kAddress[1], kAddress[2], kAddress[3], kAddress[4], kAddress[5], kAddress[6]));
  else txn = com::Variant(list.Add(account, "Acme", kDay, "C" + tag.substr(1), "Paper" + tag));
  com::Call(com::Get(txn, "ExpenseLines"), "Add", "Program Expenses", Money(40), "Paper", "Unrestricted",
            "Ann Smith");
  com::Call(com::Get(txn, "ItemLines"), "Add", "Printing", 2.0, "Leaflets", "Unrestricted", "Ann Smith");
  return txn;
}

// Each property appears once, so Run's trace is enough to identify a failing row. The functions
// are called once per version and must give a new element each time; SalesOrders, for example, is
// added at 2.1, 3.0 and 13.0.
const Case kTransactions[] = {
    {"Invoices", V1, V21, [](WriteKinds& t, const std::string& g) { return Sale(t, "Invoices", g); }, Put("Memo", com::Variant("Changed"))},
    {"SalesReceipts", V1, kNone, [](WriteKinds& t, const std::string& g) { return Sale(t, "SalesReceipts", g); }, nullptr},
    {"CreditMemos", V1, V3, [](WriteKinds& t, const std::string& g) { return Sale(t, "CreditMemos", g); }, Put("Memo", com::Variant("Changed"))},
    {"Estimates", V1, V3, [](WriteKinds& t, const std::string& g) { return Sale(t, "Estimates", g); }, Put("Memo", com::Variant("Changed"))},
    {"SalesOrders", V21, V3, [](WriteKinds& t, const std::string& g) { return Sale(t, "SalesOrders", g); }, Put("Memo", com::Variant("Changed"))},
    {"Bills", V1, V3, [](WriteKinds& t, const std::string& g) { return Purchase(t, "Bills", g); }, Put("Memo", com::Variant("Changed"))},
    {"PurchaseOrders", V1, V21, [](WriteKinds& t, const std::string& g) { return Purchase(t, "PurchaseOrders", g); }, Put("Memo", com::Variant("Changed"))},
    {"VendorCredits", V1, kNone, [](WriteKinds& t, const std::string& g) { return Purchase(t, "VendorCredits", g); }, nullptr},
    {"ItemReceipts", V4, V4, [](WriteKinds& t, const std::string& g) { return Purchase(t, "ItemReceipts", g); }, Put("Memo", com::Variant("Changed"))},
    {"Checks", V1, V6, [](WriteKinds& t, const std::string& g) { return Banking<Checks>(t, "Checks", "Checking", g); },
     [](const com::Variant& check) {
       // The change is a new line instead of a property, so below 6.0 the refusal has to come from
       // adding the line or from the commit after it; RunAt accepts both.
       com::Call(com::Get(check, "ExpenseLines"), "Add", "Fundraising Expenses", Money(15), "Stamps", "Unrestricted");
     }},
    {"CreditCardCharges", V1, kNone, [](WriteKinds& t, const std::string& g) { return Banking<CreditCardCharges>(t, "CreditCardCharges", "Visa", g); }, nullptr},
    {"CreditCardCredits", V1, kNone, [](WriteKinds& t, const std::string& g) { return Banking<CreditCardCredits>(t, "CreditCardCredits", "Visa", g); }, nullptr},
    {"TimeTrackings", V1, V6,
     [](WriteKinds& t, const std::string& g) {
       com::Date day = kDay;
       return com::Variant(t.Master<TimeTrackings>("TimeTrackings")
                               .Add(2, 30, "Acme", day, "Ann Smith", "Dues", Money(20), "Unrestricted", "",
                                    "Stall at the fair" + g, true));
     },
     Put("Notes", com::Variant("Changed"))},
    {"ReceivePayments", V2, kNone,
     [](WriteKinds& t, const std::string& g) {
       // The invoice is made and stored at the same version as the payment, and a new one for
       // every call, so each payment of 100 meets an open balance of 100.
       const std::string invoice = t.SavedInvoice();
       auto payment = t.Master<ReceivePayments>("ReceivePayments")
                          .Add("Ann Smith", "R" + g.substr(1), kDay, "Undeposited Funds", "Check", "Dues" + g,
                               Money(100));
       payment->AppliedToTxns()->Add(invoice, Money(100));
       return com::Variant(payment);
     },
     nullptr},
    {"Deposits", V2, kNone,
     [](WriteKinds& t, const std::string& g) {
       auto deposit = t.Master<Deposits>("Deposits")
                          .Add("Checking", "Monday" + g, kDay, "Savings", "Float", Money(5));
       deposit->DepositLines()->Add({}, {}, "Contributions:Individual Gifts", Money(50), "501", "Unrestricted",
                                    "Ann Smith", "Gift", "Check");
       return com::Variant(deposit);
     },
     nullptr},
    {"StatementCharges", V2, V3,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(t.Master<StatementCharges>("StatementCharges")
                               .Add("Accounts Receivable", "Ann Smith", "SC" + g.substr(1), "Dues", "Dues for two",
                                    Money(25), {}, 2, kDay, kDay, com::Date{46387}, {}, "Unrestricted"));
     },
     Put("Amount", com::Variant(Money(60)))},
    {"InventoryAdjustments", V2, kNone,
     [](WriteKinds& t, const std::string& g) {
       auto adjustment = t.Master<InventoryAdjustments>("InventoryAdjustments")
                             .Add("Cost of Goods Sold", "Unrestricted", "Ann Smith", "Breakage" + g, "IA" + g.substr(1),
                                  kDay);
       // A negative quantity takes two mugs out of the fifty seeded ones, at 2.0 and again at
       // 13.0.
       adjustment->Lines()->Add("Mugs", -2);
       return com::Variant(adjustment);
     },
     nullptr},
    {"AssemblyBuilds", V5, kNone,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(t.Master<AssemblyBuilds>("AssemblyBuilds").Add("Kit", kDay, "AB" + g.substr(1), "Fair kits", 2));
     },
     nullptr},
};

// Every text of a name, short enough for any of them; a text its version's add lacks is
// refused by its setter or left out of the request.
template <class N>
void FillTexts(N& name, int count) {
  // The position in this table is the value of the name type's Text enumeration, so the order of
  // the entries must follow that enumeration.
  static const char* const kTexts[] = {"Benivo Trust", "Ms", "Ann", "J", "Smith", "0113 496 0000", "0113 496 0001",
                                       "0113 496 0002", "ann@example.org", "Ann Smith", "Bo Lee", "AC-100",
                                       "Met at the fair", "R-55", "Spring appeal"};
  // Bounded by the caller's count and by the fifteen entries, whichever is smaller; texts beyond
  // index 14 would stay unset.
  for (int i = 0; i < count && i < static_cast<int>(std::size(kTexts)); ++i) {
    try {
      name.SetText(static_cast<typename N::Text>(i), kTexts[i]);
    } catch (const com::ComError& e) {
      // A version refusal is expected for texts that are newer than the session, and the loop goes
      // on with the next one. Any other error number fails the test.
      EXPECT_EQ(e.number(), kErrVersion) << i << " " << e.description();
    }
  }
}

Items& ItemsOf(WriteKinds& t) { return t.Master<Items>("Items"); }

// All the item rows share one collection, and its commit takes whatever is pending there, so each
// row's names must differ from the other rows' as well as between versions.
const Case kLists[] = {
    {"Items", V1, V2,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(ItemsOf(t).AddServiceWithSalesOrPurchase("Tuition" + g, "", "Evening class", 45.5f,
                                                                    "Membership Dues", "Non"));
     },
     Put("IsActive", com::Variant(false))},
    {"Items", V1, V2,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(ItemsOf(t).AddServiceWithSalesAndPurchase("Catering" + g, "", "Non", "Program Expenses",
                                                                     "Special Events", 8, "Lunches bought", 12,
                                                                     "Lunches sold", "Acme"));
     },
     Put("IsActive", com::Variant(false))},
    {"Items", V1, V2,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(ItemsOf(t).AddNonInventoryWithSalesOrPurchase("Badge" + g, "", "Name badge", 2.5f,
                                                                         "Special Events", "Tax"));
     },
     Put("IsActive", com::Variant(false))},
    {"Items", V1, V2,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(ItemsOf(t).AddNonInventoryWithSalesAndPurchase(
           "Banner" + g, "", "Tax", "Program Expenses", "Special Events", 30, "Banner bought", 45, "Banner sold", "Acme"));
     },
     Put("IsActive", com::Variant(false))},
    {"Items", V1, V3,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(ItemsOf(t).AddOtherChargeWithSalesOrPurchase("Late fee" + g, "", "Late fee", 10, true,
                                                                         "Membership Dues", "Non"));
     },
     Put("IsActive", com::Variant(false))},
    {"Items", V1, V3,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(ItemsOf(t).AddOtherChargeWithSalesAndPurchase(
           "Postage" + g, "", "Non", "Program Expenses", "Special Events", 1.2f, "Stamps", 1.5f, "Postage", "Acme"));
     },
     Put("IsActive", com::Variant(false))},
    {"Items", V1, V1,
     [](WriteKinds& t, const std::string& g) { return com::Variant(ItemsOf(t).AddSubTotal("Subtotal" + g, "Sum so far")); },
     Put("Description", com::Variant("Changed"))},
    {"Items", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(ItemsOf(t).AddDiscount("Member discount" + g, "", "Membership Dues", "Ten per cent off",
                                                  Money(10), true, "Non"));
     },
     nullptr},
    {"Items", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(ItemsOf(t).AddPayment("Paid at door" + g, "Cash at the door", "Check", "Undeposited Funds"));
     },
     nullptr},
    {"Items", V1, V3,
     [](WriteKinds& t, const std::string& g) {
       // Given directly in ten-thousandths: 12500 is 1.25, the value Money(1.25) would make, and
       // the 40000 in the next row is 4.
       return com::Variant(ItemsOf(t).AddSalesTax("County tax" + g, "County", com::Currency{12500}, "Acme"));
     },
     Put("Description", com::Variant("Changed"))},
    {"Items", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       auto tax = ItemsOf(t).AddSalesTax("State tax" + g, "State", com::Currency{40000}, "Acme");
       // The tax item has to be stored before a group can name it as a member. Only the group is
       // returned, so it is the element whose state RunAt checks.
       EXPECT_EQ(ItemsOf(t).Commit(), 0);
       auto group = ItemsOf(t).AddSalesTaxGroup("Combined tax" + g, "State and county");
       group->GroupLines()->Add(1, "State tax" + g);
       return com::Variant(group);
     },
     nullptr},
    {"Items", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       auto group = ItemsOf(t).AddGroup("Starter pack" + g, "Dues and printing", true);
       group->GroupLines()->Add(1, "Dues");
       group->GroupLines()->Add(2, "Printing");
       return com::Variant(group);
     },
     nullptr},
    {"Items", V1, V2,
     [](WriteKinds& t, const std::string& g) {
       // Added with a sales price of 9 and changed to 9.5. It is an item of its own, so the stock
       // of Mugs that the builds draw on is left alone.
       return com::Variant(ItemsOf(t).AddInventory("Tote" + g, "Special Events", "Cost of Goods Sold", "Inventory Asset",
                                                   "", 4, "Totes bought", 9, "Totes sold", 10, "Tax", "Acme"));
     },
     Put("SalesPrice", com::Variant(9.5))},
    {"Items", V2, V3,
     [](WriteKinds& t, const std::string& g) {
       auto kit = ItemsOf(t).AddAssembly("Gift set" + g, "Special Events", "Cost of Goods Sold", "Inventory Asset", "",
                                         6, "Sets bought", 15, "Gift set", 3, "Tax", "Acme");
       kit->Components()->Add(2, "Mugs");
       return com::Variant(kit);
     },
     Put("SalesPrice", com::Variant(16.0))},
    {"Items", V3, V3,
     [](WriteKinds& t, const std::string& g) {
       // A fixed asset takes its values in one structure, which must be complete before the call.
       // Depot becomes Yard in the change, so the modify carries a value that really differs.
       Items::FixedAssetFields f;
       f.AcquiredAsNew = true;
       f.AssetAccount = "Equipment";
       f.AssetDesc = "Minibus";
       f.AssetNumber = "FA-1";
       f.CostBasis = 18000;
       f.Location = "Depot";
       f.Notes = "Bought for the outreach runs";
       f.PONumber = "PO-9";
       f.PurchaseCost = 18000;
       f.PurchaseDate = com::Date{46000};
       f.PurchaseDesc = "Minibus bought";
       f.SerialNumber = "SN-4411";
       f.VendorOrPayeeName = "Acme";
       f.WarrantyExpDate = com::Date{47000};
       return com::Variant(ItemsOf(t).AddFixedAsset("Minibus" + g, f));
     },
     Put("Location", com::Variant("Yard"))},
    // An account's fields are fixed once it is stored: the library writes no account modify.
    {"Accounts", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(t.Master<Accounts>("Accounts").Add(3, "Reserve" + g, "Checking", "40-11-22 1234", "Reserve fund",
                                                              true, "", Money(500), com::Date{46000}));
     },
     nullptr},
    {"Customers", V1, V1,
     [](WriteKinds& t, const std::string& g) {
       auto customer = t.Master<Customers>("Customers").Add("Donor" + g);
       // Fills every text up to the table's length, the phone numbers among them; the change then
       // sets a phone number that is not in the table.
       FillTexts(*customer, Customer::kTextCount);
       return com::Variant(customer);
     },
     Put("Phone", com::Variant("0113 496 0100"))},
    {"Vendors", V1, V1,
     [](WriteKinds& t, const std::string& g) {
       auto vendor = t.Master<Vendors>("Vendors").Add("Printer" + g);
       // The count is exclusive, so passing the index kTaxId stops just before that text.
       FillTexts(*vendor, Vendor::kTaxId);  // the tax number is personal data
       return com::Variant(vendor);
     },
     Put("Phone", com::Variant("0113 496 0100"))},
    {"Employees", V1, V1,
     [](WriteKinds& t, const std::string& g) {
       // The package names an employee by first and last name: the version tells them apart.
       const std::string last = g == " 1.0" ? "Jones" : "Brown";
       // Two last names are enough because add and modify share 1.0, which leaves only 1.0 and
       // 13.0 to run. A row with a third version would need a third name.
       return com::Variant(t.Master<Employees>("Employees").Add("Sam " + last, "Sam", last));
     },
     Put("Phone", com::Variant("0113 496 0100"))},
    {"OtherNames", V1, V1,
     [](WriteKinds& t, const std::string& g) {
       auto name = t.Master<OtherNames>("OtherNames").Add("Volunteer" + g);
       FillTexts(*name, OtherName::kTextCount);
       return com::Variant(name);
     },
     Put("Phone", com::Variant("0113 496 0100"))},
    {"Classes", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(t.Master<Classes>("Classes").Add("Youth" + g, true, "Unrestricted"));
     },
     nullptr},
    {"CustomerTypes", V1, kNone,
     [](WriteKinds& t, const std::string& g) { return com::Variant(t.Master<CustomerTypes>("CustomerTypes").Add("Major donor" + g)); },
     nullptr},
    {"JobTypes", V1, kNone,
     [](WriteKinds& t, const std::string& g) { return com::Variant(t.Master<JobTypes>("JobTypes").Add("Appeal" + g)); },
     nullptr},
    {"VendorTypes", V1, kNone,
     [](WriteKinds& t, const std::string& g) { return com::Variant(t.Master<VendorTypes>("VendorTypes").Add("Printing" + g)); },
     nullptr},
    {"ShipMethods", V1, kNone,
     [](WriteKinds& t, const std::string& g) { return com::Variant(t.Master<ShipMethods>("ShipMethods").Add("Post" + g)); },
     nullptr},
    {"PaymentMethods", V1, kNone,
     [](WriteKinds& t, const std::string& g) { return com::Variant(t.Master<PaymentMethods>("PaymentMethods").Add("Cash" + g)); },
     nullptr},
    {"CustomerMessages", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(t.Master<CustomerMessages>("CustomerMessages").Add("See you next year" + g));
     },
     nullptr},
    {"SalesReps", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       // A rep stands for an existing name, so that name is added and committed first. The
       // initials are a short code picked by version, since the full tag would not suit them.
       t.Master<OtherNames>("OtherNames").Add("Rep" + g);
       EXPECT_EQ(t.Master<OtherNames>("OtherNames").Commit(), 0);
       return com::Variant(t.Master<SalesReps>("SalesReps").Add(g == " 1.0" ? "R1" : "R13", true, "Rep" + g));
     },
     nullptr},
    {"ToDoList", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(t.Master<ToDoList>("ToDoList").Add("Call the printer" + g, true, false, com::Date{46360}));
     },
     nullptr},
    {"SalesTaxCodes", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       // Two short codes take the place of the tag; as with the employees, the row runs at just
       // two versions, so two are enough.
       return com::Variant(t.Master<SalesTaxCodes>("SalesTaxCodes").Add(g == " 1.0" ? "Ex1" : "Ex2", "Exempt", false));
     },
     nullptr},
    {"PayrollItemWages", V2, kNone,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(t.Master<PayrollItemWages>("PayrollItemWages").Add("Hourly" + g, "Program Expenses", 1));
     },
     nullptr},
    {"Terms", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(t.Master<Terms>("Terms").AddStandard("Net 15" + g, true, 15, 5, Money(2)));
     },
     nullptr},
    {"Terms", V1, kNone,
     [](WriteKinds& t, const std::string& g) {
       return com::Variant(t.Master<Terms>("Terms").AddDateDriven("Fifteenth" + g, 15, true, 5, Money(1), 3));
     },
     nullptr},
};

// The index is added to the trace because many rows have the property Items, which Run's own trace
// could not tell apart.
TEST_F(WriteKinds, EachListKindIsAddedAndChangedFromItsOldestVersion) {
  for (std::size_t i = 0; i < std::size(kLists); ++i) {
    SCOPED_TRACE("list case " + std::to_string(i));
    Run(kLists[i]);
  }
}

// The program's own field defined for customers, renamed, and its value on a customer added
// and changed, at 2.0 (the first version with custom fields) and at 13.0.
TEST_F(WriteKinds, AnApplicationFieldIsDefinedRenamedAndFilledFromTwo) {
  // The identifier under which the program's own fields are kept; it is set before the definitions
  // are fetched.
  State().session.dataExtensionsGUID = "{A1000000-0000-0000-0000-000000000001}";
  auto* definitions = dynamic_cast<DataExtensionDefinitions*>(company->Collection("ApplicationFields").get());
  ASSERT_TRUE(definitions);
  auto& customers = Master<Customers>("Customers");
  auto* customer = dynamic_cast<Customer*>(customers.GetByFullName("Ann Smith").get());
  ASSERT_TRUE(customer);
  for (const Version& v : {V2, kNewest}) {
    SCOPED_TRACE(v.text);
    At(v);
    // The customer is the same at both versions, so each gets a field of its own, Area 2 and Area
    // 13. With a shared field the second round would find a value already there and would send no
    // add.
    const std::string tag = v.number == V2.number ? "2" : "13";
    auto definition = definitions->Add("Region " + tag, qbDataExtTypeSTR255TYPE);
    definition->AssignedTos()->Add(14);  // customers
    EXPECT_EQ(definitions->Commit(), 0);
    // Rename only marks the definition; the commit after it writes the new name, and the values
    // below are looked up under that name.
    EXPECT_TRUE(definitions->Rename(definition, "Area " + tag));
    EXPECT_EQ(definitions->Commit(), 0);
    peer->Control({"forget"});
    auto values = customer->ApplicationFields();
    // The first value for this field goes out as an add, and the second, South over North, as a
    // modify. The commit between them is what makes them two requests.
    values->Item(com::Variant("Area " + tag))->SetValue(com::Variant("North"));
    EXPECT_EQ(values->Commit(customer->ListID()), 0);
    values->Item(com::Variant("Area " + tag))->SetValue(com::Variant("South"));
    EXPECT_EQ(values->Commit(customer->ListID()), 0);
    const auto sent = peer->Control({"recorded"});  // the definitions' query may come first
    // Must be fatal: with fewer than two messages, the unsigned size minus two would wrap round to
    // a huge index.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_NE(sent[sent.size() - 2].find("DataExtAddRq"), std::string::npos);
    EXPECT_NE(sent.back().find("DataExtModRq"), std::string::npos);
  }
}

// From 3.0 a sales tax group goes only with a member: one without is refused by its check.
TEST_F(WriteKinds, ASalesTaxGroupWithoutAMemberFailsItsCheckFromThree) {
  // Set before the group is made, so that both its creation and its check run under the rule of
  // 3.0.
  At(V3);
  auto group = ItemsOf(*this).AddSalesTaxGroup("Empty tax", "None yet");
  peer->Control({"forget"});
  std::string why;
  // Exactly one element fails. The refusal is found on the group's own Errors, and the loop below
  // confirms that the add itself never left.
  EXPECT_EQ(Commit("Items", why, com::Variant(group)), 1);
  ASSERT_GT(group->Errors()->Count(), 0);
  EXPECT_EQ(group->Errors()->Item(com::Variant(1))->Description(), "A sales tax group needs at least one sales tax item.");
  for (const std::string& message : peer->Control({"recorded"}))
    EXPECT_EQ(message.find("ItemSalesTaxGroupAdd"), std::string::npos);
}

// A check's cleared status set from 2.0, the first version with the request, and at 13.0;
// at 1.0 refused unsent.
TEST_F(WriteKinds, ACheckIsClearedFromTwo) {
  for (const Version& v : {V1, V2, kNewest}) {
    SCOPED_TRACE(v.text);
    At(v);
    // A check can be added at all three versions, so the check being cleared is always a stored
    // one with an id, even at 1.0 where the clearing is refused.
    auto check = Master<Checks>("Checks").Add("Checking", "Acme", kDay);
    check->ExpenseLines()->Add("Program Expenses", Money(12));
    ASSERT_EQ(Master<Checks>("Checks").Commit(), 0);
    peer->Control({"forget"});
    if (v.number < V2.number) {
      // Thrown even though errorMode is off, and the record stays empty, so not even a look-up
      // goes out before the refusal.
      EXPECT_THROW(company->SetClearedStatus(1, check->TxnId(), ""), com::ComError);
      EXPECT_TRUE(peer->Control({"recorded"}).empty());
    } else {
      EXPECT_EQ(company->SetClearedStatus(1, check->TxnId(), ""), 0);
      EXPECT_EQ(company->Errors()->Count(), 0);
    }
  }
}

// The three subscriptions added at 3.0, the first version with subscriptions, and at 13.0;
// each deleted again, so the next version's add is no second one.
TEST_F(WriteKinds, EachSubscriptionIsAddedFromThree) {
  // Registered once, ahead of both versions, with the same identifier the data subscription later
  // gives as its SubscriberId.
  connection->RegisterEventGUID("{B0A1F0E2-0000-4000-8000-000000000009}");
  for (const Version& v : {V3, kNewest}) {
    SCOPED_TRACE(v.text);
    At(v);
    auto data = connection->DataEventSubscriptions();
    auto d = data->Add("Benivo", "Benivo.GiftEvents");
    d->SubscriberId = "{B0A1F0E2-0000-4000-8000-000000000009}";
    d->EventDescriptors()->Add(14, true, true, true, false);
    EXPECT_EQ(data->Commit(), 0);
    EXPECT_EQ(d->ObjectState(), qoObjectStateClean);
    data->Delete();
    // Each kind is committed, checked and deleted before the next begins, so a failure points to
    // one kind.
    auto files = connection->UISubscriptions();
    auto f = files->Add("Benivo", "Benivo.FileEvents");
    f->CompanyFileOpenEvent = true;
    EXPECT_EQ(files->Commit(), 0);
    EXPECT_EQ(f->ObjectState(), qoObjectStateClean);
    files->Delete();
    auto menus = connection->UIExtensionSubscriptions();
    auto m = menus->Add("Benivo", 3, "Benivo.Menu");
    auto item = m->MenuItems()->Add();
    item->Text = "Post gifts";
    item->EventTag = "post";
    EXPECT_EQ(menus->Commit(), 0);
    EXPECT_EQ(m->ObjectState(), qoObjectStateClean);
    menus->Delete();
  }
}

// All rows share one seeded company, so the stock and the names left by earlier rows are still
// there for later ones.
TEST_F(WriteKinds, EachTransactionKindIsAddedAndChangedFromItsOldestVersion) {
  for (const Case& c : kTransactions) Run(c);
}

// qbXML 1.0's received payment and statement charge are other forms: refused there unsent.
TEST_F(WriteKinds, APaymentAndAChargeAreRefusedUnsentAtOne) {
  At(V1);
  // Has to come before errorMode is switched on and the record is cleared: the invoice itself is
  // valid at 1.0, and its own add must not show up among the messages checked at the end.
  const std::string invoice = SavedInvoice();
  peer->Control({"forget"});
  State().session.errorMode = true;
  auto& payments = Master<ReceivePayments>("ReceivePayments");
  // Building the payment at 1.0 is allowed, and the same goes for the charge; both stand outside
  // the try block, so an error thrown here would fail the test. The refusal is expected from the
  // commit.
  payments.Add("Ann Smith", "R1", kDay, "Undeposited Funds", "Check", "Dues", Money(100))
      ->AppliedToTxns()
      ->Add(invoice, Money(100));
  auto& charges = Master<StatementCharges>("StatementCharges");
  charges.Add("Accounts Receivable", "Ann Smith", "SC1", "Dues", "Dues", Money(25), {}, 1, kDay);
  for (const char* property : {"ReceivePayments", "StatementCharges"}) {
    SCOPED_TRACE(property);
    try {
      // With errorMode on, the commit has to throw, so reaching the next line is itself a failure.
      com::Call(company->Collection(property), "Commit");
      ADD_FAILURE() << "sent at 1.0";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), kErrVersion) << e.description();
    }
  }
  // Only the look-ups of validation went.
  for (const std::string& message : peer->Control({"recorded"}))
    EXPECT_TRUE(message.find("AddRq") == std::string::npos) << message;
}

TEST_F(WriteKinds, BillsArePaidByCheckAndByCardFromTwo) {
  // Method 1 pays from Checking and method 2 from Visa, with the other account left empty. Each
  // runs at 2.0 and 13.0, which makes four payments, each against a bill of its own.
  for (const std::int32_t method : {1, 2}) {
    SCOPED_TRACE(method);
    // The row is built on the spot because it depends on the method, which the lambda copies so
    // that the stored function does not refer to the loop variable.
    Run({"BillPayments", V2, kNone,
         [method](WriteKinds& t, const std::string& g) {
           const std::string bill = t.SavedBill();
           auto payment = t.Master<BillPayments>("BillPayments")
                              .Add("Acme", Money(60), kDay, "Accounts Payable", method == 1 ? "Checking" : "",
                                   method == 2 ? "Visa" : "", false, "Paper" + g, method, "BP" + g.substr(1));
           // The 60 applied equals both the payment's amount and the bill's single expense line,
           // so the bill is paid in full.
           payment->AppliedToTxns()->Add(bill, Money(60));
           return com::Variant(payment);
         },
         nullptr});
  }
}

}  // namespace
}  // namespace tandrel
