// The smaller lists against the private responder: terms of both kinds in one name space,
// customer messages, sales reps whose entity the package checks, to-do notes by done status,
// and the form templates a new company starts with.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"

#include "tandrel/Company.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/names/Customers.h"
#include "tandrel/names/Employees.h"
#include "tandrel/names/Entities.h"
#include "tandrel/names/OtherNames.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/payroll/PayrollItemWages.h"
#include "tandrel/pricing/CurrencyTypes.h"
#include "tandrel/pricing/PriceLevels.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/simplelists/CustomerMessages.h"
#include "tandrel/simplelists/SalesReps.h"
#include "tandrel/simplelists/Templates.h"
#include "tandrel/simplelists/ToDoList.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/xmlBldr.h"
#include "testing/accounting_peer.h"

namespace tandrel {
namespace {

using testing_support::AccountingPeer;

std::uint32_t ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const com::ComError& e) {
    return static_cast<std::uint32_t>(e.number());
  }
  return 0;
}

class SmallListsAgainstThePackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    peer = std::make_unique<AccountingPeer>(BV_APP_DIR);
    connection->Connect("Benivo", "Benivo", qbOpenModeDontCare, "");
    company = connection->GetCompany();
    State().session.errorMode = false;
  }
  void TearDown() override {
    company = nullptr;
    connection = nullptr;
    peer.reset();
    ResetLibraryState();
  }
  template <class L>
  L* Master(const char* property) {
    return dynamic_cast<L*>(company->Collection(property).get());
  }
  // A name of another list, added with a request of its own (its class is not the point here).
  void AddName(const char* list, const std::string& name) { AddRecord(list, name, "", ""); }
  // A record added with a request of its own; the element `tag` with `value` is written after
  // its name.
  void AddRecord(const char* list, const std::string& name, const std::string& tag, const std::string& value) {
    xmlBldr b;
    b.NewClear();
    b.OpenAggregate(std::string(list) + "AddRq", "requestID", "1");
    b.OpenAggregateOnly(std::string(list) + "Add");
    if (std::string(list) == "Employee") {
      b.CreateElement("FirstName", name);
    } else {
      b.CreateElement("Name", name);
    }
    if (!tag.empty()) b.CreateElement(tag, value);
    b.EndAggregate(std::string(list) + "Add");
    b.EndAggregate(std::string(list) + "AddRq");
    b.NewSendRequest();
    ASSERT_EQ(b.ErrNumber(), 0) << b.ErrMsg();
  }
  std::size_t Messages() {
    const std::size_t n = peer->Control({"recorded"}).size();
    peer->Control({"forget"});
    return n;
  }

  std::unique_ptr<AccountingPeer> peer;
  com::ComPtr<QBConnection> connection = com::MakeObject<QBConnection>();
  com::ComPtr<Company> company;
};

TEST_F(SmallListsAgainstThePackage, TermsOfBothKindsShareOneNameSpace) {
  auto* terms = Master<Terms>("Terms");
  ASSERT_TRUE(terms);
  EXPECT_EQ(terms->GetAllOf(qbTerms), 2);  // the seed's "Due on receipt" and "Net 30"
  auto net30 = dynamic_cast<StandardTerm*>(terms->Item(com::Variant("Net 30")).get());
  ASSERT_TRUE(net30);
  EXPECT_EQ(net30->DueDays(), "30");

  terms->AddStandard("2% 10 Net 30", true, 30, 10, com::Currency{20000});
  terms->AddDateDriven("15th", 15, true, 5, com::Currency{10000}, 3);
  auto clash = terms->AddDateDriven("Net 30x", 1);
  clash->SetName("NET 30");  // the standard term's name, in other letters
  peer->Control({"forget"});
  EXPECT_EQ(terms->Commit(), 2);  // the clash on the term and on the list
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(std::uint32_t(clash->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);

  terms->Clear();
  ASSERT_EQ(terms->GetAllOf(qbDateDrivenTerms), 1);
  auto fifteenth = dynamic_cast<DateDrivenTerm*>(terms->Item(1).get());
  ASSERT_TRUE(fifteenth);
  EXPECT_EQ(fifteenth->DueNextMonthDays(), 3);
  EXPECT_EQ(fifteenth->DiscountPercent(), (com::Currency{10000}));
  ASSERT_TRUE(terms->GetByFullName("2% 10 Net 30"));
  EXPECT_EQ(dynamic_cast<StandardTerm*>(terms->Item(com::Variant("2% 10 Net 30")).get())->DiscountDays(), "10");

  EXPECT_EQ(terms->Delete(fifteenth->ListID(), qbDateDrivenTerms), 0);
  terms->Clear();
  EXPECT_EQ(terms->GetAllOf(qbTerms), 3);
}

TEST_F(SmallListsAgainstThePackage, MessagesRepsNotesAndTemplates) {
  auto* messages = Master<CustomerMessages>("CustomerMessages");
  messages->Add("Thank you for your gift.");
  messages->Add("We look forward to seeing you.", false);
  ASSERT_EQ(messages->Commit(), 0);
  messages->Clear();
  EXPECT_EQ(messages->GetActive(), 1);
  EXPECT_EQ(messages->GetAll(), 2);

  // A rep stands for a vendor, an employee or an other name; a customer or an unknown name
  // fails validation, each after one question to the package.
  AddName("Vendor", "North Office");
  AddName("Employee", "Pat");
  auto* customers = Master<Customers>("Customers");
  customers->Add("Acme Trust");
  ASSERT_EQ(customers->Commit(), 0);
  auto* reps = Master<SalesReps>("SalesReps");
  auto no = reps->Add("NO", true, "North Office");
  auto pat = reps->Add("PAT", true, "Pat");
  auto acme = reps->Add("AT", true, "Acme Trust");
  auto who = reps->Add("WHO", true, "Nobody Here");
  peer->Control({"forget"});
  EXPECT_EQ(reps->Commit(), 2);
  EXPECT_EQ(Messages(), 5u);  // four entity questions, one add message
  EXPECT_EQ(std::uint32_t(acme->Errors()->Item(com::Variant(1))->Number()), 0x8004089Bu);
  EXPECT_EQ(std::uint32_t(who->Errors()->Item(com::Variant(1))->Number()), 0x8004089Cu);
  EXPECT_EQ(no->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(no->EntityRef()->ListID().empty(), false);
  reps->Clear();
  ASSERT_EQ(reps->GetAll(), 2);
  EXPECT_EQ(dynamic_cast<SalesRep*>(reps->Item(com::Variant("PAT")).get())->Entity(), "Pat");

  auto* todos = Master<ToDoList>("ToDoList");
  todos->Add("Call the board");
  todos->Add("Send the receipts", true, true);
  ASSERT_EQ(todos->Commit(), 0);
  todos->Clear();
  EXPECT_EQ(todos->GetByDoneStatus(2), 1);
  EXPECT_EQ(dynamic_cast<ToDo*>(todos->Item(com::Variant("1~")).get())->Notes(), "Send the receipts");
  EXPECT_EQ(todos->GetByDoneStatus(1), 2);

  auto* templates = Master<Templates>("Templates");
  Messages();
  auto receipt = templates->GetByFullName("Donation Receipt");
  ASSERT_TRUE(receipt);
  EXPECT_EQ(dynamic_cast<Template*>(receipt.get())->AppliesTo(), 20);
  EXPECT_GE(templates->Count(), 5);
  EXPECT_EQ(Messages(), 1u);
}

TEST_F(SmallListsAgainstThePackage, TaxCodesWageItemsPriceLevelsAndCurrencies) {
  auto* codes = Master<SalesTaxCodes>("SalesTaxCodes");
  EXPECT_EQ(codes->GetAll(), 2);  // the seed's "Tax" and "Non"
  EXPECT_TRUE(dynamic_cast<SalesTaxCode*>(codes->Item(com::Variant("Tax")).get())->IsTaxable());
  EXPECT_EQ(ErrorOf([&] { codes->Add("TAX"); }), 457u);  // held already, in other letters
  codes->Clear();
  codes->Add("Ex", "Exempt sales", false);
  auto taken = codes->Add("TAX", "", true);  // the package holds it
  EXPECT_EQ(codes->Commit(), 1);
  EXPECT_EQ(std::uint32_t(taken->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);
  codes->Clear();
  EXPECT_EQ(codes->GetAll(), 3);
  EXPECT_EQ(dynamic_cast<SalesTaxCode*>(codes->Item(com::Variant("Ex")).get())->Description(), "Exempt sales");

  // The wage item names its account; the package answers with the account's ListID.
  auto* wages = Master<PayrollItemWages>("PayrollItemWages");
  auto salary = wages->Add("Salary", "Program Expenses", 4);
  ASSERT_EQ(wages->Commit(), 0);
  EXPECT_FALSE(salary->ExpenseAccountRef()->ListID().empty());
  wages->Clear();
  ASSERT_EQ(wages->GetAll(), 1);
  auto read = dynamic_cast<PayrollItemWage*>(wages->Item(com::Variant("Salary")).get());
  EXPECT_EQ(read->WageType(), 4);
  EXPECT_EQ(read->ExpenseAccount(), "Program Expenses");

  AddRecord("PriceLevel", "Members", "PriceLevelFixedPercentage", "-10.0");
  auto* levels = Master<PriceLevels>("PriceLevels");
  ASSERT_EQ(levels->GetAll(), 1);
  EXPECT_EQ(dynamic_cast<PriceLevel*>(levels->Item(com::Variant("Members")).get())->PriceLevelType(), "FixedPercentage");

  auto currencies = com::MakeObject<CurrencyTypes>();
  EXPECT_EQ(currencies->GetAll(), 0);  // a company without other currencies: nothing found, no error
  EXPECT_EQ(currencies->Errors()->Count(), 0);
}

TEST_F(SmallListsAgainstThePackage, OtherNamesShareTheNamesOfTheNameLists) {
  auto* customers = Master<Customers>("Customers");
  customers->Add("Ann Smith");
  ASSERT_EQ(customers->Commit(), 0);
  auto* others = Master<OtherNames>("OtherNames");
  auto office = others->Add("Field Office");
  office->SetText(OtherName::kPhone, "555-0100");
  office->GetAddress()->SetCity("Springfield");
  auto taken = others->Add("ann smith");  // a customer's name
  peer->Control({"forget"});
  EXPECT_EQ(others->Commit(), 1);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(std::uint32_t(taken->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);
  ASSERT_EQ(office->ObjectState(), qoObjectStateClean);

  // The address alone changed: the commit sends a modify and the package keeps it.
  office->GetAddress()->SetCity("Shelbyville");
  EXPECT_EQ(others->Commit(), 1);  // the refused one is still New and refused again
  others->Clear();
  auto again = dynamic_cast<OtherName*>(others->GetByFullName("Field Office").get());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetAddress()->City(), "Shelbyville");
  EXPECT_EQ(again->TextOf(OtherName::kPhone), "555-0100");

  // Read together with the other names, an other name is of its own class.
  auto* entities = Master<Entities>("Entities");
  ASSERT_EQ(entities->GetAll(), 2);
  EXPECT_TRUE(dynamic_cast<OtherName*>(entities->Item(com::Variant("Field Office")).get()));
}

TEST_F(SmallListsAgainstThePackage, VendorsAreAddedRenamedAndDeactivated) {
  auto* others = Master<OtherNames>("OtherNames");
  others->Add("Field Office");
  ASSERT_EQ(others->Commit(), 0);
  auto* vendors = Master<Vendors>("Vendors");
  auto shop = vendors->Add("Print Shop");
  shop->SetText(Vendor::kNotes, "Pays in 10 days");
  shop->SetTerms("Net 30");
  shop->GetAddress()->SetCity("Springfield");
  auto taken = vendors->Add("FIELD OFFICE");  // an other name's
  peer->Control({"forget"});
  EXPECT_EQ(vendors->Commit(), 1);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(std::uint32_t(taken->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);
  ASSERT_EQ(shop->ObjectState(), qoObjectStateClean);
  EXPECT_TRUE(vendors->ItemExists(com::Variant("Print Shop")));  // re-keyed from its pending key

  // The new name and the active flag (from qbXML 3.0) go out in one modify.
  vendors->Remove(com::Variant(taken->CollectionKey()));
  ASSERT_TRUE(vendors->Rename(*shop, "Printers"));
  shop->SetIsActive(false);
  EXPECT_EQ(vendors->Commit(), 0);
  vendors->Clear();
  EXPECT_EQ(vendors->GetActive(), 0);
  ASSERT_EQ(vendors->GetAll(), 1);
  auto read = dynamic_cast<Vendor*>(vendors->Item(com::Variant("Printers")).get());
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->IsActive());
  EXPECT_EQ(read->TextOf(Vendor::kNotes), "Pays in 10 days");
  EXPECT_EQ(read->Terms(), "Net 30");
  EXPECT_EQ(read->GetAddress()->City(), "Springfield");
}

TEST_F(SmallListsAgainstThePackage, EmployeesAreNamedByThePackageAndKeepTheirTaxNumber) {
  auto* employees = Master<Employees>("Employees");
  auto pat = employees->Add("Pat Lee", "Pat", "Lee");
  pat->SetSSN("123-45-6789");
  pat->SetText(Employee::kPhone, "555-0101");
  pat->GetAddress()->SetCity("Springfield");
  auto taken = employees->Add("Field Office", "Field", "Office");
  auto* others = Master<OtherNames>("OtherNames");
  others->Add("Field Office");
  ASSERT_EQ(others->Commit(), 0);
  peer->Control({"forget"});
  EXPECT_EQ(employees->Commit(), 1);  // the other name holds "Field Office"
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(std::uint32_t(taken->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);
  ASSERT_EQ(pat->ObjectState(), qoObjectStateClean);

  employees->Clear();
  ASSERT_EQ(employees->GetAll(), 1);
  auto read = dynamic_cast<Employee*>(employees->Item(com::Variant("Pat Lee")).get());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->SSN(), "xxxxxxx6789");  // answered masked to its last four
  EXPECT_EQ(read->GetAddress()->City(), "Springfield");
  read->SetText(Employee::kPhone, "555-0199");
  EXPECT_EQ(employees->Commit(), 0);

  auto* entities = Master<Entities>("Entities");
  entities->GetAll();
  EXPECT_TRUE(dynamic_cast<Employee*>(entities->Item(com::Variant("Pat Lee")).get()));
}

// The vendors' custom fields: their names read once, values saved after a commit under each
// vendor's ListID, and read back with the vendors asked for by ids and by names.
TEST_F(SmallListsAgainstThePackage, VendorsKeepTheirCustomFieldsAndAreReadByIdsAndNames) {
  auto fields = company->CustomFields();
  for (auto [name, type] : {std::pair{"Region", 20}, {"Fund", 14}, {"Since", 20}, {"Badge", 26}})
    fields->Add(name, qbDataExtTypeSTR255TYPE)->AssignedTos()->Add(type);
  ASSERT_EQ(fields->Commit(), 0);
  auto* vendors = Master<Vendors>("Vendors");
  EXPECT_EQ(vendors->CustomFieldNames(), (std::vector<std::string>{"Region", "Since", "", "", "", "", ""}));
  EXPECT_EQ(Master<Customers>("Customers")->CustomFieldNames()[0], "Fund");
  EXPECT_EQ(Master<Employees>("Employees")->CustomFieldNames()[0], "Badge");
  // The automation form: seven texts from 1.
  const com::Variant names = com::Get(com::ComPtr<com::IDispatch>(vendors), "CustomFieldNames");
  ASSERT_TRUE(names.IsArray());
  EXPECT_EQ(names.RawArray()->LBound(1), 1);
  EXPECT_EQ(names.RawArray()->UBound(1), 7);
  fields->Add("Later", qbDataExtTypeSTR255TYPE)->AssignedTos()->Add(20);
  ASSERT_EQ(fields->Commit(), 0);
  EXPECT_EQ(vendors->CustomFieldNames()[2], "");  // read once

  auto shop = vendors->Add("Print Shop");
  shop->CustomFields()->Item(com::Variant("Region"))->SetValue(com::Variant("North"));
  auto caterer = vendors->Add("Caterer");
  vendors->Add("Florist");
  auto taken = vendors->Add("Print Shop");  // refused: its field still goes, under no ListID
  taken->CustomFields()->Item(com::Variant("Region"))->SetValue(com::Variant("South"));
  peer->Control({"forget"});
  EXPECT_EQ(vendors->Commit(), 1);
  EXPECT_EQ(Messages(), 3u);  // the vendors, then each vendor's field: the saved one's and the refused one's
  EXPECT_EQ(taken->CustomFields()->Item(com::Variant("Region"))->ObjectState(), qoObjectStateNew);

  auto reader = com::MakeObject<Vendors>();
  reader->SetIncludeDataExtensions(true);
  EXPECT_EQ(reader->GetByListIDs({shop->ListID(), caterer->ListID()}), 0);
  EXPECT_EQ(Messages(), 1u);
  ASSERT_EQ(reader->Count(), 2);
  auto read = dynamic_cast<Vendor*>(reader->Item(com::Variant("Print Shop")).get());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->CustomFields()->Item(com::Variant("Region"))->Value().ToString(), "North");
  // A name the package does not know refuses the lookup (500): nothing is loaded.
  reader->GetMultiple({"Florist", "Nobody"});
  EXPECT_EQ(reader->Count(), 2);
  ASSERT_EQ(reader->Errors()->Count(), 1);
  EXPECT_EQ(reader->Errors()->Item(com::Variant(1))->Number(), 500);
  reader->GetMultiple({"Florist"});
  EXPECT_EQ(reader->Count(), 1);
  EXPECT_TRUE(reader->ItemExists(com::Variant("Florist")));

  // A customer's field is saved after its commit too, and read back with it.
  auto* customers = Master<Customers>("Customers");
  customers->Add("Ann Smith")->CustomFields()->Item(com::Variant("Fund"))->SetValue(com::Variant("GEN-01"));
  EXPECT_EQ(customers->Commit(), 0);
  auto donors = com::MakeObject<Customers>();
  donors->SetIncludeDataExtensions(true);
  donors->GetByFullNames({"Ann Smith"});
  ASSERT_EQ(donors->Count(), 1);
  EXPECT_EQ(donors->Item(com::Variant("Ann Smith"))->CustomFields()->Item(com::Variant("Fund"))->Value().ToString(),
            "GEN-01");
}

// The package keeps an employee's payroll details and a level's per-item prices as sent, and
// a changed earnings line replaces the one kept.
TEST_F(SmallListsAgainstThePackage, EmployeesKeepTheirPayrollDetailsAndLevelsTheirItemPrices) {
  auto* wages = Master<PayrollItemWages>("PayrollItemWages");
  wages->Add("Salary", "Program Expenses", 4);
  ASSERT_EQ(wages->Commit(), 0);
  auto* employees = Master<Employees>("Employees");
  auto pat = employees->Add("Pat Lee", "Pat", "Lee");
  pat->EarningsTypes()->Add("Salary", com::Currency{250000});
  ASSERT_EQ(employees->Commit(), 0);
  for (const std::int64_t rate : {250000, 300000}) {
    employees->Clear();
    ASSERT_EQ(employees->GetAll(), 1);
    auto read = dynamic_cast<Employee*>(employees->Item(com::Variant("Pat Lee")).get());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->EarningsTypes()->Count(), 1) << rate;
    auto line = read->EarningsTypes()->Item(com::Variant(std::int32_t{1}));
    EXPECT_EQ(line->WageItem(), "Salary");
    EXPECT_EQ(line->Rate(), com::Currency{rate});
    line->SetRate(com::Currency{300000});
    read->SetText(Employee::kPhone, "555-0102");  // the modify carries the payroll details whole
    ASSERT_EQ(employees->Commit(), 0);
  }

  xmlBldr b;
  b.NewClear();
  b.OpenAggregate("PriceLevelAddRq", "requestID", "1");
  b.OpenAggregateOnly("PriceLevelAdd");
  b.CreateElement("Name", "Members");
  for (auto [item, price] : {std::pair{"Salary", "20.00"}, {"Dues", "15.50"}}) {
    b.OpenAggregateOnly("PriceLevelPerItem");
    b.OpenAggregateOnly("ItemRef");
    b.CreateElement("FullName", item);
    b.EndAggregate("ItemRef");
    b.CreateElement("CustomPrice", price);
    b.EndAggregate("PriceLevelPerItem");
  }
  b.EndAggregate("PriceLevelAdd");
  b.EndAggregate("PriceLevelAddRq");
  b.NewSendRequest();
  ASSERT_EQ(b.ErrNumber(), 0) << b.ErrMsg();
  auto* levels = Master<PriceLevels>("PriceLevels");
  ASSERT_EQ(levels->GetAll(), 1);
  auto prices = dynamic_cast<PriceLevel*>(levels->Item(com::Variant("Members")).get())->PriceLevelsPerItem();
  ASSERT_TRUE(prices);
  ASSERT_EQ(prices->Count(), 2);
  EXPECT_FLOAT_EQ(prices->ItemAt(com::Variant("Dues"))->CustomPrice(), 15.5f);
  EXPECT_FLOAT_EQ(prices->ItemAt(com::Variant("Salary"))->CustomPrice(), 20.0f);
}

}  // namespace
}  // namespace tandrel
