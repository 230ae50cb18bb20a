// Every collection of the company queried through the responder at 13.0 and at the oldest
// version whose published schema has its request, each message checked against that schema;
// below that version the library refuses before anything is sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "com/error.h"
#include "com/late.h"
#include "package_fixture.h"
#include "schema_check.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/names/Customers.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/reports/Report.h"
#include "tandrel/simplelists/Classes.h"

namespace tandrel {
namespace {

struct Kind {
  const char* property;  // the company's collection
  const char* oldest;    // the oldest version whose schema has the collection's query
  std::int64_t number;   // the same in ten-thousandths
};

// The versions with a published schema, in order.
struct Version {
  const char* text;
  std::int64_t number;
};
constexpr Version kVersions[] = {{"1.0", 10000}, {"2.0", 20000}, {"2.1", 21000}, {"3.0", 30000},
                                 {"4.0", 40000}, {"5.0", 50000}, {"6.0", 60000}, {"13.0", 130000}};

constexpr Kind kKinds[] = {
    {"Customers", "1.0", 10000},        {"Accounts", "1.0", 10000},           {"Classes", "1.0", 10000},
    {"SalesTaxCodes", "1.0", 10000},    {"Items", "1.0", 10000},              {"PaymentMethods", "1.0", 10000},
    {"CustomerTypes", "1.0", 10000},    {"JournalEntries", "1.0", 10000},     {"Vendors", "1.0", 10000},
    {"OtherNames", "1.0", 10000},       {"Bills", "1.0", 10000},              {"Terms", "1.0", 10000},
    {"Employees", "1.0", 10000},        {"Checks", "1.0", 10000},             {"SalesReps", "1.0", 10000},
    {"PurchaseOrders", "1.0", 10000},   {"CustomerMessages", "1.0", 10000},   {"ToDoList", "1.0", 10000},
    {"VendorCredits", "1.0", 10000},    {"CreditCardCharges", "1.0", 10000},  {"CreditCardCredits", "1.0", 10000},
    {"Invoices", "1.0", 10000},         {"TimeTrackings", "1.0", 10000},      {"ShipMethods", "1.0", 10000},
    {"JobTypes", "1.0", 10000},         {"VendorTypes", "1.0", 10000},        {"SalesReceipts", "1.0", 10000},
    {"CreditMemos", "1.0", 10000},      {"Estimates", "1.0", 10000},          {"Entities", "1.0", 10000},
    {"PayrollItemWages", "1.0", 10000}, {"ReceivePayments", "1.0", 10000},    {"StatementCharges", "1.0", 10000},
    {"SalesOrders", "2.1", 21000},      {"BillPayments", "2.0", 20000},       {"UndepositedFunds", "2.0", 20000},
    {"Deposits", "2.0", 20000},         {"CustomFields", "2.0", 20000},       {"InventoryAdjustments", "2.0", 20000},
    {"SalesTaxPaymentChecks", "2.0", 20000}, {"Templates", "3.0", 30000},     {"ItemReceipts", "3.0", 30000},
    {"PayrollItemNonWages", "3.0", 30000},   {"PriceLevels", "4.0", 40000},   {"AssemblyBuilds", "5.0", 50000},
};

class RequestKinds : public AgainstThePackage<> {
 protected:
  void At(const char* text, std::int64_t number) {
    State().session.qbxmlVersion = text;
    State().session.versionNumber = number;
  }
  // The collection's query of everything; the error it raised or recorded first, 0 for none.
  std::uint32_t QueryAll(const char* property) {
    auto collection = company->Collection(property);
    try {
      // The undeposited funds' query says whether to include the transactions.
      if (std::string(property) == "UndepositedFunds") com::Call(collection, "GetAll", false);
      else com::Call(collection, "GetAll");
    } catch (const com::ComError& e) {
      return static_cast<std::uint32_t>(e.number());
    }
    auto errors = com::Call(collection, "Errors").ToDispatch();
    if (com::Call(errors, "Count").ToInt32() == 0) return 0;
    return static_cast<std::uint32_t>(com::Call(com::Call(errors, "Item", 1).ToDispatch(), "Number").ToInt32());
  }
};

TEST_F(RequestKinds, EachQueryGoesFromItsOldestVersionAndIsRefusedBelowIt) {
  State().session.errorMode = false;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.property);
    for (const Version& v : {Version{"13.0", 130000}, Version{k.oldest, k.number}}) {
      SCOPED_TRACE(v.text);
      At(v.text, v.number);
      const std::uint32_t error = QueryAll(k.property);
      EXPECT_NE(error, static_cast<std::uint32_t>(kErrVersion));
      // The responder's refusals of valid requests are its own; the library's errors are not.
      if (error != 0) std::fprintf(stderr, "note: %s at %s: 0x%08X\n", k.property, v.text, error);
    }
    const Version* below = nullptr;
    for (const Version& v : kVersions)
      if (v.number < k.number) below = &v;
    if (!below) continue;
    SCOPED_TRACE(std::string("below: ") + below->text);
    At(below->text, below->number);
    peer->Control({"forget"});
    EXPECT_EQ(QueryAll(k.property), static_cast<std::uint32_t>(kErrVersion));
    EXPECT_TRUE(peer->Control({"recorded"}).empty());
  }
}

// A customer and a vendor with their notes and contact texts, an account under a parent and a
// class, added at every published version: what a version's add lacks is left out.
TEST_F(RequestKinds, NamesAreAddedAtEveryVersionWithWhatItsAddTakes) {
  State().session.errorMode = false;
  int n = 0;
  for (const Version& v : kVersions) {
    SCOPED_TRACE(v.text);
    At(v.text, v.number);
    auto* customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
    auto* vendors = dynamic_cast<Vendors*>(company->Collection("Vendors").get());
    ASSERT_TRUE(customers && vendors);
    const std::string name = "Donor " + std::to_string(++n);
    auto customer = customers->Add(name);
    customer->SetText(Customer::kNotes, "Met at the spring fair");
    customer->SetText(Customer::kEmail, "donor@example.org");
    auto vendor = vendors->Add("Printer " + std::to_string(n));
    vendor->SetText(Vendor::kNotes, "Prints the newsletter");
    vendor->SetText(Vendor::kEmail, "print@example.org");
    auto* accounts = dynamic_cast<Accounts*>(company->Collection("Accounts").get());
    auto* classes = dynamic_cast<Classes*>(company->Collection("Classes").get());
    ASSERT_TRUE(accounts && classes);
    auto account = accounts->Add(9, "Appeal " + std::to_string(n), "Contributions", "", "Spring appeal", true,
                                 std::to_string(4500 + n));
    auto klass = classes->Add("Programme " + std::to_string(n), true, "Unrestricted");
    customers->Commit();
    vendors->Commit();
    accounts->Commit();
    classes->Commit();
    for (const auto& [what, state] : {std::pair{"customer", customer->ObjectState()}, {"vendor", vendor->ObjectState()},
                                      {"account", account->ObjectState()}, {"class", klass->ObjectState()}})
      EXPECT_EQ(state, qoObjectStateClean) << what;
  }
}

// The donations post's journal entry, added at every published version and deleted from 2.0,
// the first whose schema has the transaction delete; at 1.0 the delete is refused unsent.
TEST_F(RequestKinds, AJournalEntryGoesAtEveryVersionAndIsDeletedFromTwo) {
  for (const Version& v : kVersions) {
    SCOPED_TRACE(v.text);
    At(v.text, v.number);
    auto* entries = dynamic_cast<JournalEntries*>(company->Collection("JournalEntries").get());
    ASSERT_TRUE(entries);
    auto entry = entries->Add();
    entry->SetTxnDate(com::Date{46357});
    entry->SetMemo("Gifts of the week");
    for (bool debit : {true, false}) {
      auto line = entry->Lines()->Add();
      line->SetAccount(debit ? "Checking" : "Contributions:Individual Gifts");
      line->SetAmount(com::Currency{125000});
      line->SetIsDebit(debit);
      line->SetMemo(debit ? "Deposit" : "Gifts");
    }
    ASSERT_EQ(entries->Commit(), 0);
    ASSERT_FALSE(entry->TxnId().empty());
    peer->Control({"forget"});
    if (v.number < 20000) {
      EXPECT_THROW(entries->Delete(entry->TxnId()), com::ComError);
      EXPECT_TRUE(peer->Control({"recorded"}).empty());
    } else {
      EXPECT_EQ(entries->Delete(entry->TxnId()), 0);
    }
  }
}

// One report of each family with the options every family is offered, at 13.0 and at the
// oldest version that has the family's request; below it, sent as well and refused by the
// package as a message it cannot read, which is what the caller gets.
TEST_F(RequestKinds, EachReportFamilyGoesFromItsOldestVersion) {
  struct Family {
    std::int32_t report;
    Version oldest, below;
  };
  const Family families[] = {
      {36, {"2.0", 20000}, {"1.0", 10000}}, {73, {"3.0", 30000}, {"2.1", 21000}}, {89, {"2.0", 20000}, {"1.0", 10000}},
      {88, {"2.0", 20000}, {"1.0", 10000}}, {38, {"2.0", 20000}, {"1.0", 10000}}, {28, {"2.0", 20000}, {"1.0", 10000}},
      {63, {"2.0", 20000}, {"1.0", 10000}}, {69, {"2.0", 20000}, {"1.0", 10000}}, {78, {"3.0", 30000}, {"2.1", 21000}},
      {83, {"3.0", 30000}, {"2.1", 21000}},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.report);
    const auto report = [&] {
      auto r = com::MakeObject<Report>();
      r->BaseReport = f.report;
      r->Filters()->AccountFilter()->FullNames()->Add("Checking");
      r->SetBasis("Cash");
      r->ReturnRows = 2;
      r->ReturnColumns = 3;
      r->SummarizeColumnsBy = 23;
      r->InUseAccountsOnly = true;
      r->BalanceAsOfReportEndDate = true;
      r->IncludeSubColumns = true;
      r->BudgetFiscalYear = 2026;
      return r;
    };
    for (const Version& v : {Version{"13.0", 130000}, f.oldest}) {
      SCOPED_TRACE(v.text);
      At(v.text, v.number);
      try {
        report()->Refresh();
      } catch (const com::ComError& e) {
        EXPECT_NE(e.number(), kErrVersion);
        std::fprintf(stderr, "note: report %d at %s: 0x%08X %s\n", f.report, v.text,
                     static_cast<std::uint32_t>(e.number()), e.description().c_str());
      }
    }
    At(f.below.text, f.below.number);
    const schema_check::Paused refusedByThePackage;
    auto below = report();
    const std::string query = below->SaveToXml();
    const std::string request = query.substr(1, query.find('>') - 1);
    try {
      below->Refresh();
      ADD_FAILURE() << "taken below its version";
    } catch (const com::ComError& e) {
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040400u);
      EXPECT_NE(e.description().find(request), std::string::npos) << e.description();
    }
  }
}

}  // namespace
}  // namespace tandrel

