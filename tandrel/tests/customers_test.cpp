// Customers over a canned processor: the state guard by version, the length checks, the add
// and modify bodies by edition and version, pending keys and re-keying after a commit, rename
// clashes and copies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "com/late.h"
#include "com/safearray.h"
#include "fake_processor.h"
#include "member_names.h"
#include "schema_check.h"
#include "tandrel/Company.h"
#include "tandrel/EntryQueries.h"
#include "tandrel/LibraryState.h"
#include "tandrel/names/CreditCard.h"
#include "tandrel/names/Customers.h"
#include "tandrel/names/EmployeePayroll.h"
#include "tandrel/names/Entities.h"
#include "tandrel/names/Employees.h"
#include "tandrel/names/OtherNames.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/qcTimeInterval.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"
#include "xml/node_list.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;
using testing::Reply;
constexpr auto ErrorOf = testing::RaisedNumber;

std::string CustomerRet(const std::string& id, const std::string& name, const std::string& extra = {}) {
  return "<CustomerRet><ListID>" + id + "</ListID><EditSequence>5</EditSequence><Name>" + name + "</Name><FullName>" +
         name + "</FullName><IsActive>true</IsActive>" + extra + "</CustomerRet>";
}

class CustomersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    testing::OpenCannedSession(processor, company);
    customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
    ASSERT_TRUE(customers);
  }
  void TearDown() override { ResetLibraryState(); }
  void AtVersion(std::int64_t v, bool us = true, bool uk = false) {
    State().session.versionNumber = v;
    State().session.isUSProduct = us;
    State().session.isUK = uk;
  }
  static com::ComPtr<Customer> Read(const std::string& ret) {
    xml::Document doc;
    doc.LoadXml(ret);
    auto c = com::MakeObject<Customer>();
    c->FromDom(*doc.documentElement());
    return c;
  }
  static std::string Body(Customer& c, bool modify) {
    xmlBldr b;
    modify ? c.XMLModify(b) : c.XMLInsert(b);
    return b.GetXML().ToString();
  }

  com::ComPtr<FakeProcessor> processor = com::MakeObject<FakeProcessor>();
  com::ComPtr<Company> company = com::MakeObject<Company>();
  Customers* customers = nullptr;
};

// Late binders that cache member numbers rely on each interface's order.

// The customer and entity lists and the employee's payroll parts, in their interfaces' order.
TEST(NameCollections, ListTheirMembersInSlotOrder) {
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<Customers>(),
       "Fields CustomFieldNames IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear "
       "AddExisting Add Delete Rename GetCount GetFirst GetNext GetAll GetActive GetByFullName GetByListID "
       "GetByListIDs GetByFullNames GetByNameRange GetByNameMatch GetByDateSpan Commit2 Commit Validate"},
      {com::MakeObject<Entities>(),
       "IncludeDataExtensions Errors ItemExists Item Clear Count NewEnum Remove Delete GetByFullName GetByFullNames "
       "GetByListID GetByListIDs GetAll GetActive GetByNameRange GetByNameMatch GetByDateSpan Commit2 Commit Validate"},
      {com::MakeObject<empAccruedTime>(),
       "ObjectState TimeAvailable TimeAccrued MaximumTime AccrualPeriod AccraulPeriod ResetEachYear"},
      {com::MakeObject<qcTimeInterval>(),
       "ObjectState Hours Minutes Seconds IsZero FromString ToQBString"},
      {com::MakeObject<empEarningsType>(),
       "ObjectState WageItem Rate RateIsPercent"},
      {com::MakeObject<empEarningsTypes>(),
       "ObjectState Add ItemExists Item Count NewEnum Clear Remove"},
  };
  for (const auto& [object, order] : cases) testing::ExpectSlotOrder(object->Table(), order);
}

TEST(NameInterfaces, ListTheirMembersInSlotOrder) {
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<Customer>(),
       "CurrencyType CustomFields ApplicationFields SaveDataExtensions Clone Copy ObjectState ListID Name "
       "CollectionKey Errors UserData IsActive TimeCreated TimeModified EditSequence Parent Jobs FullName Sublevel "
       "CustomerType Terms SalesRep SalesTaxCode SalesTaxItem Balance OpeningBalance OpeningBalanceDate "
       "TotalBalance ResaleNumber CreditLimitEnabled CreditLimit Notes BillTo ShipTo CompanyName Salutation "
       "FirstName MiddleName LastName Phone AltPhone Fax Email Contact AltContact AccountNumber JobStartDate "
       "JobProjectedEndDate JobEndDate JobDescription JobType JobStatus CreditCard PaymentMethod PriceLevel "
       "CDNTaxCode IsUsingCustomerTaxCode Validate"},
      {com::MakeObject<CreditCard>(),
       "AuthCode ObjectState CardNumber ExpirationMonth ExpirationYear NameOnCard Address PostalCode IsEmpty"},
      {com::MakeObject<Vendors>(),
       "CustomFieldNames IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete "
       "Rename GetAll GetActive GetByFullName GetMultiple GetByListID GetByListIDs GetByNameRange GetByNameMatch "
       "GetByDateSpan Commit2 Commit Validate"},
      {com::MakeObject<Vendor>(),
       "CustomFields ApplicationFields SaveDataExtensions ObjectType ObjectState ListID Name CollectionKey Errors "
       "UserData IsActive TimeCreated TimeModified EditSequence FullName EligibleFor1099 VendorType Terms "
       "CompanyName Salutation FirstName MiddleName LastName Phone AltPhone Fax Email Contact AltContact "
       "NameOnCheck Notes AppendNotes AccountNumber CreditLimit TaxId Balance OpeningBalance OpeningBalanceDate "
       "Address Copy Clone GetBillsAndCredits HaveOpenBillsAndCredits OpenCredits OpenBills Payment "
       "AddPaymentForPosting XMLQueryRs Validate"},
      {com::MakeObject<OtherName>(),
       "ApplicationFields SaveDataExtensions ObjectState ListID Name CollectionKey Errors UserData IsActive "
       "TimeCreated TimeModified EditSequence FullName CompanyName Salutation FirstName MiddleName LastName Phone "
       "AltPhone Fax Email Contact AltContact AccountNumber Address Validate"},
      {com::MakeObject<Employee>(),
       "CustomFields ApplicationFields SaveDataExtensions ObjectState ListID Name CollectionKey Errors UserData "
       "IsActive TimeCreated TimeModified EditSequence FullName EmployeeType Gender Salutation FirstName MiddleName "
       "LastName PrintAs Phone AltPhone Email HiredDate ReleasedDate AccountNumber Address SSN BirthDate "
       "PayFrequency Class Notes EarningsTypes UseTimeDataForPaychecks SickTime VacationTime Mobile Pager PagerPIN "
       "Fax UseTimeDataToCreatePayChecks Validate"},
      {com::MakeObject<Employees>(),
       "CustomFieldNames IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete GetAll "
       "GetActive GetByFullName GetByListID GetByNameRange GetByNameMatch GetByDateSpan Commit2 Commit Validate"},
      {com::MakeObject<OtherNames>(),
       "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete GetAll GetActive "
       "GetByFullName GetByListID GetByNameRange GetByNameMatch GetByDateSpan Commit2 Commit Validate"},
  };
  for (const auto& [object, order] : cases) testing::ExpectSlotOrder(object->Table(), order);
  EXPECT_EQ(com::DispIdOf(com::MakeObject<Customer>().get(), "Name"), com::DISPID_VALUE);
}

TEST_F(CustomersTest, TheGuardByStateVersionAndSetter) {
  struct Case {
    const char* setter;
    std::function<void(Customer&)> set;
    std::int64_t version;
    bool raises;
  };
  const std::vector<Case> cases = {
      {"FirstName", [](Customer& c) { c.SetText(Customer::kFirstName, "Ann"); }, 20000, false},
      {"Notes", [](Customer& c) { c.SetText(Customer::kNotes, "n"); }, 20000, false},
      {"IsActive", [](Customer& c) { c.SetIsActive(false); }, 20000, true},
      {"IsActive", [](Customer& c) { c.SetIsActive(false); }, 30000, false},
      {"Terms", [](Customer& c) { c.SetRef(Customer::kTerms, "Net 30"); }, 20000, true},
      {"JobStatus", [](Customer& c) { c.SetJobStatus(2); }, 30000, false},
      {"PriceLevel", [](Customer& c) { c.SetRef(Customer::kPriceLevel, "Gold"); }, 30000, true},
      {"PriceLevel", [](Customer& c) { c.SetRef(Customer::kPriceLevel, "Gold"); }, 40000, false},
      {"OpeningBalance", [](Customer& c) { c.SetOpeningBalance(com::Currency{10000}); }, 130000, true},
  };
  for (const auto& c : cases) {
    AtVersion(c.version);
    // A New customer takes every value, whatever the version.
    auto fresh = com::MakeObject<Customer>();
    EXPECT_EQ(ErrorOf([&] { c.set(*fresh); }), 0u) << c.setter;
    EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);

    auto read = Read(CustomerRet("80000001-1", "Smith", "<Notes></Notes>"));
    const std::string before = Body(*read, true);
    EXPECT_EQ(ErrorOf([&] { c.set(*read); }), c.raises ? 0x800403EAu : 0u) << c.setter << " at " << c.version;
    EXPECT_EQ(read->ObjectState(), c.raises ? qoObjectStateClean : qoObjectStateDirty) << c.setter;
    if (c.raises) EXPECT_EQ(Body(*read, true), before) << c.setter << " stored a refused value";
  }
  // An equal alternative contact is no change; an equal first name is.
  AtVersion(60000);
  auto read = Read(CustomerRet("80000001-1", "Smith", "<AltContact>Bo</AltContact><FirstName>Ann</FirstName>"));
  read->SetText(Customer::kAltContact, "Bo");
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  read->SetText(Customer::kFirstName, "Ann");
  EXPECT_EQ(read->ObjectState(), qoObjectStateDirty);
  // A changed address makes a read customer report Dirty.
  auto other = Read(CustomerRet("80000002-1", "Jones"));
  other->BillTo()->SetCity("Leeds");
  EXPECT_EQ(other->ObjectState(), qoObjectStateDirty);
}

TEST_F(CustomersTest, ValidateChecksEachLengthAtItsEdge) {
  struct Case {
    Customer::Text field;
    std::size_t limit;
    std::uint32_t code;
  };
  const std::vector<Case> cases = {
      {Customer::kCompanyName, 41, 0x800405DCu}, {Customer::kMiddleName, 5, 0x800405DFu},
      {Customer::kEmail, 99, 0x800405E1u},       {Customer::kAccountNumber, 99, 0x800405E3u},
      {Customer::kJobDescription, 99, 0x800405E4u}, {Customer::kNotes, 4095, 0x800406A7u},
      {Customer::kFax, 21, 0x800405E0u},
  };
  for (const auto& c : cases) {
    auto customer = com::MakeObject<Customer>();
    customer->SetName("Smith");
    customer->SetText(c.field, std::string(c.limit, 'x'));
    EXPECT_TRUE(customer->Validate()) << c.code;
    customer->SetText(c.field, std::string(c.limit + 1, 'x'));
    EXPECT_FALSE(customer->Validate());
    ASSERT_EQ(customer->Errors()->Count(), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(customer->Errors()->Item(com::Variant(1))->Number()), c.code);
  }
  auto unnamed = com::MakeObject<Customer>();
  EXPECT_FALSE(unnamed->Validate());
  EXPECT_EQ(static_cast<std::uint32_t>(unnamed->Errors()->Item(com::Variant(1))->Number()), 0x800403F4u);
  auto longName = com::MakeObject<Customer>();
  longName->SetName(std::string(42, 'n'));
  EXPECT_FALSE(longName->Validate());
  EXPECT_EQ(static_cast<std::uint32_t>(longName->Errors()->Item(com::Variant(1))->Number()), 0x800405DCu);
}

// Every text one character past its limit, in accented letters (counted as characters, not
// bytes), and both addresses too long: each finding comes once, in the order the checks run,
// with its code, field and message; the same texts at their limits give no finding.
TEST_F(CustomersTest, ValidateReportsEveryFindingInTheOrderOfItsChecks) {
  struct Row {
    Customer::Text field;
    std::size_t limit;
    std::uint32_t code;
    const char* label;
    const char* message;
  };
  const char* name = "Customer/Company name cannot exceed 41 characters";
  const char* phone = "Phone numbers cannot exceed 21 characters";
  const std::vector<Row> before = {
      {Customer::kCompanyName, 41, 0x800405DCu, "Company Name", name},
      {Customer::kSalutation, 15, 0x800405DDu, "Salutation", "Salutation cannot exceed 15 characters"},
      {Customer::kFirstName, 25, 0x800405DEu, "First Name", "First/Last name cannot exceed 25 characters"},
      {Customer::kMiddleName, 5, 0x800405DFu, "Middle Name", "Middle name cannot exceed 5 characters"},
      {Customer::kLastName, 25, 0x800405DEu, "Last Name", "First/Last name cannot exceed 25 characters"},
      {Customer::kPhone, 21, 0x800405E0u, "Phone", phone},
  };
  const std::vector<Row> after = {
      {Customer::kAltPhone, 21, 0x800405E0u, "Alt Phone", phone},
      {Customer::kEmail, 99, 0x800405E1u, "Email", "Email cannot exceed 99 characters"},
      {Customer::kContact, 41, 0x800405DCu, "Contact", name},
      {Customer::kAltContact, 41, 0x800405DCu, "Alt Contact", name},
      {Customer::kResaleNumber, 15, 0x800405E2u, "Resale Number", "Resale number cannot exceed 15 characters"},
      {Customer::kAccountNumber, 99, 0x800405E3u, "Account Number", "Account number cannot exceed 99 characters"},
      {Customer::kJobDescription, 99, 0x800405E4u, "JobDescription", "Job description cannot exceed 99 characters"},
      {Customer::kNotes, 4095, 0x800406A7u, "Notes", "Notes cannot exceed 4095 characters"},
      {Customer::kFax, 21, 0x800405E0u, "Fax", phone},
  };
  const auto accented = [](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += "\xC3\xA9";  // é
    return s;
  };
  auto customer = com::MakeObject<Customer>();
  customer->SetName(accented(41));
  for (const auto* rows : {&before, &after})
    for (const Row& r : *rows) customer->SetText(r.field, accented(r.limit));
  EXPECT_TRUE(customer->Validate());

  customer->SetName(accented(42));
  for (const auto* rows : {&before, &after})
    for (const Row& r : *rows) customer->SetText(r.field, accented(r.limit + 1));
  customer->BillTo()->SetLine1(accented(42));
  customer->ShipTo()->SetLine1(accented(42));
  EXPECT_FALSE(customer->Validate());
  auto& errors = *customer->Errors();
  ASSERT_EQ(errors.Count(), static_cast<std::int32_t>(1 + before.size() + 2 + after.size()));
  std::int32_t at = 1;
  const auto expect = [&](std::uint32_t code, const std::string& field, const std::string& message) {
    auto e = errors.Item(com::Variant(at));
    EXPECT_EQ(static_cast<std::uint32_t>(e->Number()), code) << at << " " << field;
    EXPECT_EQ(e->Field(), field) << at;
    EXPECT_EQ(e->Description(), message) << at;
    ++at;
  };
  expect(0x800405DCu, "Name", name);
  for (const Row& r : before) expect(r.code, r.label, r.message);
  for (const char* label : {"Bill To ", "Ship To "}) {
    auto e = errors.Item(com::Variant(at));
    EXPECT_EQ(e->Description().rfind(label, 0), 0u) << at << " " << e->Description();
    ++at;
  }
  for (const Row& r : after) expect(r.code, r.label, r.message);
}

// The parent is looked for right after the name, before the other fields are measured.
TEST_F(CustomersTest, ValidateChecksTheParentAfterTheName) {
  processor->replies = {Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Warn\" "
                              "statusMessage=\"not found\"/>")};
  auto job = com::MakeObject<Customer>();
  job->SetName("Kitchen");
  job->SetParent("Nowhere");
  job->SetText(Customer::kSalutation, std::string(16, 's'));
  EXPECT_FALSE(job->Validate());
  ASSERT_EQ(job->Errors()->Count(), 2);
  EXPECT_EQ(job->Errors()->Item(com::Variant(1))->Field(), "Parent");
  EXPECT_EQ(job->Errors()->Item(com::Variant(1))->Description(), "Invalid parent specified");
  EXPECT_EQ(job->Errors()->Item(com::Variant(2))->Field(), "Salutation");
}

TEST_F(CustomersTest, BodiesByEditionAndVersion) {
  AtVersion(60000);
  auto fresh = customers->Add("");
  EXPECT_EQ(Body(*fresh, false),
            "<IsActive>1</IsActive><BillAddress><Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4>"
            "<Addr5></Addr5><City></City><State></State><PostalCode></PostalCode><Country></Country></BillAddress>"
            "<ShipAddress><Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><Addr5></Addr5><City></City>"
            "<State></State><PostalCode></PostalCode><Country></Country></ShipAddress>");

  struct Case {
    std::int64_t version;
    bool us, uk;
    bool taxCode, salesTax, termsRef, isActive;
  };
  const std::vector<Case> cases = {
      {20000, true, false, false, false, false, false},
      {30000, true, false, false, true, true, true},
      {20000, false, true, false, false, false, false},
      {20000, false, false, true, false, false, false},
  };
  for (const auto& c : cases) {
    AtVersion(c.version, c.us, c.uk);
    auto read = Read(CustomerRet("80000001-1", "Smith", "<JobStatus>In Progress</JobStatus>"));
    read->SetText(Customer::kNotes, "");
    const std::string mod = Body(*read, true);
    EXPECT_EQ(mod.find("<TaxCodeRef>") != std::string::npos, c.taxCode) << mod;
    EXPECT_EQ(mod.find("<SalesTaxCodeRef>") != std::string::npos, c.salesTax) << mod;
    EXPECT_EQ(mod.find("<TermsRef><FullName></FullName></TermsRef>") != std::string::npos, c.termsRef) << mod;
    EXPECT_EQ(mod.find("<IsActive>") != std::string::npos, c.isActive) << mod;
    EXPECT_EQ(mod.find("<JobStatus>InProgress</JobStatus>") != std::string::npos, c.version >= 30000) << mod;
    EXPECT_EQ(mod.find("ParentRef"), std::string::npos);
  }

  // A credit limit turned off leaves the add body and empties the modify body's element.
  AtVersion(30000);
  auto limited = customers->Add("Limited");
  limited->SetCreditLimit(com::Currency{5'000'000});
  EXPECT_TRUE(limited->CreditLimitEnabled());
  limited->SetCreditLimitEnabled(false);
  EXPECT_EQ(limited->CreditLimit().scaled, 0);
  EXPECT_EQ(Body(*limited, false).find("CreditLimit"), std::string::npos);
  EXPECT_NE(Body(*limited, true).find("<CreditLimit></CreditLimit>"), std::string::npos);

  // The add names a preferred payment method from 3.0.
  for (const auto& [version, named] : {std::pair{10000, false}, {21000, false}, {30000, true}}) {
    AtVersion(version);
    auto paying = customers->Add("Paying " + std::to_string(version));
    paying->SetRef(Customer::kPaymentMethod, "Cheque");
    EXPECT_EQ(Body(*paying, false).find("<PreferredPaymentMethodRef><FullName>Cheque</FullName>") != std::string::npos,
              named)
        << version;
  }

  // The statement flag and the job status as each form writes them.
  for (const auto& [flag, set] : {std::pair{"true", true}, {"false", false}}) {
    auto read = Read(CustomerRet("80000002-1", "Jones", std::string("<JobStatus>In Progress</JobStatus>"
                                                                    "<IsStatementWithParent>") +
                                                            flag + "</IsStatementWithParent>"));
    EXPECT_EQ(read->JobStatus(), 3);
    const std::string add = Body(*read, false);
    EXPECT_EQ(add.find("<IsStatementWithParent>1</IsStatementWithParent>") != std::string::npos, set) << add;
    EXPECT_EQ(add.find("<IsStatementWithParent>0"), std::string::npos) << add;
    EXPECT_NE(add.find("<JobStatus>InProgress</JobStatus>"), std::string::npos) << add;
    xmlBldr b;
    read->XMLQueryRs(b);
    const std::string ret = b.GetXML().ToString();
    EXPECT_NE(ret.find("<JobStatus>In Progress</JobStatus>"), std::string::npos) << ret;
    EXPECT_NE(ret.find(std::string("<IsStatementWithParent>") + (set ? "1" : "0")), std::string::npos) << ret;
  }
  // An empty job status names no status: the read stops there.
  EXPECT_NE(ErrorOf([&] { Read(CustomerRet("80000003-1", "Lee", "<JobStatus></JobStatus>")); }), 0u);
}

// A job status outside the enumeration stops either body at the status lookup, also one whose
// low 16 bits alone would name a status.
TEST_F(CustomersTest, AJobStatusOutsideTheEnumerationIsAnUnknownCode) {
  AtVersion(30000);
  for (std::int32_t status : {6, -1, 65536, 65539}) {
    for (bool modify : {false, true}) {
      auto read = Read(CustomerRet("80000004-1", "Ng"));
      read->SetJobStatus(status);
      xmlBldr b;
      try {
        modify ? read->XMLModify(b) : read->XMLInsert(b);
        ADD_FAILURE() << status << " written as " << b.GetXML().ToString();
      } catch (const com::ComError& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403EBu) << status;
        EXPECT_EQ(e.description(), "Unknown Code") << status;
      }
    }
  }
}

// A job with every field the package answers, written as an add and as a modify on the US
// edition at each version whose schema is published: the package's schema takes both, so no
// element comes before its place or before the version that has it.
TEST_F(CustomersTest, EveryFieldWrittenPassesEachVersionsSchema) {
  if (!schema_check::SchemasPresent()) GTEST_SKIP() << "the qbXML schemas are not installed";
  const std::string address = "<Addr1>1 Quay</Addr1><Addr2>Flat 2</Addr2><Addr3>Back</Addr3><Addr4>Lane</Addr4>"
                              "<Addr5>Annexe</Addr5><City>Caf\xC3\xA9 Town</City><State>NY</State>"
                              "<PostalCode>10001</PostalCode><Country>US</Country>";
  const std::string card = "<CreditCardInfo><CreditCardNumber>4111111111111111</CreditCardNumber>"
                           "<ExpirationMonth>2</ExpirationMonth><ExpirationYear>2028</ExpirationYear>"
                           "<NameOnCard>J Smith</NameOnCard><CreditCardAddress>1 Quay</CreditCardAddress>"
                           "<CreditCardPostalCode>10001</CreditCardPostalCode></CreditCardInfo>";
  const auto ref = [](const char* tag, const char* name) {
    return std::string("<") + tag + "><ListID>L-" + name + "</ListID><FullName>" + name + "</FullName></" + tag + ">";
  };
  const std::string fields =
      ref("ParentRef", "Smith") + "<Sublevel>1</Sublevel><CompanyName>Smith &amp; Co</CompanyName>"
      "<Salutation>Dr</Salutation><FirstName>Jos\xC3\xA9</FirstName><MiddleName>Q</MiddleName><LastName>Smith</LastName>"
      "<Suffix>Jr</Suffix><BillAddress>" + address + "</BillAddress><ShipAddress>" + address + "</ShipAddress>"
      "<PrintAs>J Smith</PrintAs><Phone>555-0100</Phone><Mobile>555-0101</Mobile><Pager>555-0102</Pager>"
      "<AltPhone>555-0103</AltPhone><Fax>555-0104</Fax><Email>j@example.org</Email><Contact>Ann</Contact>"
      "<AltContact>Bob</AltContact>" + ref("CustomerTypeRef", "Church") + ref("TermsRef", "Net 30") +
      ref("SalesRepRef", "JS") + "<Balance>10.00</Balance><TotalBalance>12.00</TotalBalance>"
      "<OpenBalance>5.00</OpenBalance><OpenBalanceDate>2024-02-29</OpenBalanceDate>" +
      ref("SalesTaxCodeRef", "Tax") + ref("ItemSalesTaxRef", "State") + "<ResaleNumber>R-1</ResaleNumber>"
      "<AccountNumber>A-1</AccountNumber><CreditLimit>500.00</CreditLimit>" + ref("PreferredPaymentMethodRef", "Cash") +
      "CARD<JobStatus>InProgress</JobStatus><JobStartDate>2024-02-29</JobStartDate>"
      "<JobProjectedEndDate>2024-12-31</JobProjectedEndDate><JobEndDate>2025-01-01</JobEndDate><JobDesc>Roof</JobDesc>" +
      ref("JobTypeRef", "Repair") + "<Notes>Call first</Notes><IsStatementWithParent>true</IsStatementWithParent>"
      "<DeliveryMethod>Email</DeliveryMethod>" + ref("PriceLevelRef", "Retail");
  const struct {
    const char* text;
    std::int64_t number;
  } versions[] = {{"1.0", 10000}, {"2.0", 20000}, {"2.1", 21000}, {"3.0", 30000},
                  {"4.0", 40000}, {"5.0", 50000}, {"6.0", 60000}};
  for (const auto& v : versions) {
    AtVersion(v.number);
    State().session.qbxmlVersion = v.text;
    // A package below 3.0 answers no card.
    std::string answered = fields;
    answered.replace(answered.find("CARD"), 4, v.number >= 30000 ? card : std::string());
    auto job = Read(CustomerRet("80000001-1", "Roof", answered));
    // Changed since the read, so both addresses and the card are written.
    job->BillTo()->SetObjectState(qoObjectStateDirty);
    job->ShipTo()->SetObjectState(qoObjectStateDirty);
    if (v.number >= 30000) job->CreditCard()->SetNameOnCard("J Q Smith");
    xmlBldr b;
    b.NewClear();
    b.InsertAddRq(*job, 1);
    b.InsertModRq(*job, 2);
    b.EndAggregate("QBXMLMsgsRq");
    b.EndAggregate("QBXML");
    const std::string message = b.GetXML().ToString();
    ASSERT_NE(message.find("<JobDesc>Roof</JobDesc>"), std::string::npos) << v.text;
    EXPECT_EQ(schema_check::Check(message).value_or("no schema for " + std::string(v.text)), "")
        << v.text << "\n" << message;
  }
}

// A reply with every field a customer reads, accents, an escaped ampersand and leap days among
// them: each lands in its property as the reply wrote it, and the customer is Clean.
TEST_F(CustomersTest, AReplyFillsEveryPropertyFromItsElement) {
  AtVersion(60000);
  const auto ref = [](const char* tag, const char* name) {
    return std::string("<") + tag + "><ListID>L-" + name + "</ListID><FullName>" + name + "</FullName></" + tag + ">";
  };
  const std::string ret =
      "<CustomerRet><ListID>80000009-1</ListID><TimeCreated>2024-02-29</TimeCreated>"
      "<TimeModified>2024-12-31</TimeModified><EditSequence>77</EditSequence><Name>Caf\xC3\xA9</Name>"
      "<FullName>ignored</FullName><IsActive>false</IsActive>" + ref("ParentRef", "M\xC3\xBCller") +
      "<Sublevel>1</Sublevel><CompanyName>M\xC3\xBCller &amp; S\xC3\xB6hne</CompanyName><Salutation>Dr</Salutation>"
      "<FirstName>Jos\xC3\xA9</FirstName><MiddleName>Q</MiddleName><LastName>N\xC3\xBA\xC3\xB1""ez</LastName>"
      "<BillAddress><Addr1>1 Rue d\xE2\x80\x99Ob\xC3\xA9</Addr1><City>Qu\xC3\xA9""bec</City></BillAddress>"
      "<ShipAddress><City>Montr\xC3\xA9""al</City></ShipAddress><Phone>555-0100</Phone><AltPhone>555-0103</AltPhone>"
      "<Fax>555-0104</Fax><Email>j@example.org</Email><Contact>Ann</Contact><AltContact>Bob</AltContact>" +
      ref("CustomerTypeRef", "Church") + ref("TermsRef", "Net 30") + ref("SalesRepRef", "JS") +
      "<Balance>10.25</Balance><TotalBalance>-12.50</TotalBalance><OpenBalance>5.00</OpenBalance>"
      "<OpenBalanceDate>2000-02-29</OpenBalanceDate>" + ref("SalesTaxCodeRef", "Tax") +
      ref("ItemSalesTaxRef", "State") + "<ResaleNumber>R-1</ResaleNumber><AccountNumber>A-1</AccountNumber>"
      "<CreditLimit>500.00</CreditLimit>" + ref("PreferredPaymentMethodRef", "Cash") +
      "<JobStatus>NotAwarded</JobStatus><JobStartDate>2024-02-29</JobStartDate>"
      "<JobProjectedEndDate>2024-12-31</JobProjectedEndDate><JobEndDate>2025-01-01</JobEndDate>"
      "<JobDesc>Roof</JobDesc>" + ref("JobTypeRef", "Repair") + "<Notes>Call first</Notes>" +
      ref("PriceLevelRef", "Retail") + "<UserData>mine</UserData></CustomerRet>";
  auto customer = Read(ret);
  const com::Variant late{com::ComPtr<com::IDispatch>(customer)};
  const std::pair<const char*, const char*> texts[] = {
      {"ListID", "80000009-1"}, {"EditSequence", "77"}, {"Name", "Caf\xC3\xA9"}, {"Parent", "M\xC3\xBCller"},
      {"FullName", "M\xC3\xBCller:Caf\xC3\xA9"}, {"CompanyName", "M\xC3\xBCller & S\xC3\xB6hne"},
      {"Salutation", "Dr"}, {"FirstName", "Jos\xC3\xA9"}, {"MiddleName", "Q"}, {"LastName", "N\xC3\xBA\xC3\xB1""ez"},
      {"Phone", "555-0100"}, {"AltPhone", "555-0103"}, {"Fax", "555-0104"}, {"Email", "j@example.org"},
      {"Contact", "Ann"}, {"AltContact", "Bob"}, {"CustomerType", "Church"}, {"Terms", "Net 30"},
      {"SalesRep", "JS"}, {"SalesTaxCode", "Tax"}, {"SalesTaxItem", "State"}, {"ResaleNumber", "R-1"},
      {"AccountNumber", "A-1"}, {"PaymentMethod", "Cash"}, {"JobDescription", "Roof"}, {"JobType", "Repair"},
      {"Notes", "Call first"}, {"PriceLevel", "Retail"}, {"UserData", "mine"}, {"CollectionKey", "M\xC3\xBCller:Caf\xC3\xA9"},
  };
  for (const auto& [property, value] : texts) EXPECT_EQ(com::Get(late, property).ToString(), value) << property;
  EXPECT_EQ(customer->ObjectState(), qoObjectStateClean);
  EXPECT_FALSE(customer->IsActive());
  EXPECT_EQ(customer->Sublevel(), 1);
  EXPECT_EQ(customer->BillTo()->Line1(), "1 Rue d\xE2\x80\x99Ob\xC3\xA9");
  EXPECT_EQ(customer->BillTo()->City(), "Qu\xC3\xA9""bec");
  EXPECT_EQ(customer->ShipTo()->City(), "Montr\xC3\xA9""al");
  EXPECT_EQ(customer->Balance().scaled, 102'500);
  EXPECT_EQ(customer->TotalBalance().scaled, -125'000);
  EXPECT_EQ(customer->OpeningBalance().scaled, 50'000);
  EXPECT_TRUE(customer->CreditLimitEnabled());
  EXPECT_EQ(customer->CreditLimit().scaled, 5'000'000);
  EXPECT_EQ(customer->JobStatus(), 5);
  // Days since 30 December 1899, counted independently of the converter.
  EXPECT_EQ(customer->TimeCreated().days, 45351);
  EXPECT_EQ(customer->TimeModified().days, 45657);
  EXPECT_EQ(customer->OpeningBalanceDate().days, 36585);
  EXPECT_EQ(customer->JobStartDate().days, 45351);
  EXPECT_EQ(customer->JobProjectedEndDate().days, 45657);
  EXPECT_EQ(customer->JobEndDate().days, 45658);
}

// The full name joins the parent's full name and the name; a Clean customer validates without
// any check; a reply without a credit limit leaves the limit off; the caller's object survives
// a read.
TEST_F(CustomersTest, FullNameCleanValidationCreditLimitAndUserDataAcrossAReply) {
  auto job = com::MakeObject<Customer>();
  job->SetName("Kitchen");
  EXPECT_EQ(job->FullName(), "Kitchen");
  job->SetParent("Smith:House");
  EXPECT_EQ(job->FullName(), "Smith:House:Kitchen");

  auto read = Read(CustomerRet("80000001-1", "Smith"));
  read->BillTo()->SetLine1(std::string(42, 'a'));
  ASSERT_EQ(read->ObjectState(), qoObjectStateDirty);
  EXPECT_TRUE(read->Validate());
  EXPECT_EQ(read->Errors()->Count(), 0);

  struct Case {
    const char* extra;
    bool enabled;
    std::int64_t limit;
  } cases[] = {{"", false, 0}, {"<CreditLimit>250.00</CreditLimit>", true, 2'500'000}};
  for (const auto& c : cases) {
    auto limited = com::MakeObject<Customer>();
    limited->SetCreditLimit(com::Currency{5'000'000});
    auto user = com::MakeObject<Customer>();
    limited->SetUserData(com::Variant(com::ComPtr<com::IDispatch>(user)));
    xml::Document doc;
    doc.LoadXml(CustomerRet("80000002-1", "Jones", c.extra));
    limited->FromDom(*doc.documentElement());
    EXPECT_EQ(limited->CreditLimitEnabled(), c.enabled) << c.extra;
    if (c.enabled) EXPECT_EQ(limited->CreditLimit().scaled, c.limit);
    EXPECT_EQ(limited->UserData().ToDispatch().get(), static_cast<com::IDispatch*>(user.get()));
  }
}

TEST_F(CustomersTest, ASetterDropsTheReferencesOldListID) {
  auto read = Read(CustomerRet("80000001-1", "Smith", "<TermsRef><ListID>80000007-1</ListID><FullName>Net 15</FullName></TermsRef>"));
  EXPECT_EQ(read->Reference(Customer::kTerms)->ListID(), "80000007-1");
  read->SetRef(Customer::kTerms, "Net 30");
  EXPECT_EQ(read->Reference(Customer::kTerms)->ListID(), "");
  EXPECT_NE(Body(*read, true).find("<TermsRef><FullName>Net 30</FullName></TermsRef>"), std::string::npos);
}

// The tax-code and currency references belong only to a customer made while a non-US edition
// is connected: one made on a US edition reads neither from a reply.
TEST_F(CustomersTest, OnlyACustomerMadeOnANonUSEditionReadsItsTaxCodeAndCurrency) {
  const std::string extra = "<TaxCodeRef><ListID>T1</ListID><FullName>G</FullName></TaxCodeRef><CurrencyRef>"
                            "<ListID>C1</ListID><FullName>Euro</FullName></CurrencyRef>";
  for (const bool us : {true, false}) {
    AtVersion(60000, us);
    auto read = Read(CustomerRet("80000001-1", "Smith", extra));
    EXPECT_EQ(read->ObjectState(), qoObjectStateClean) << us;
    EXPECT_EQ(read->GetRef<Customer::kCurrency>(), us ? "" : "Euro") << us;
    AtVersion(60000, false);
    EXPECT_EQ(read->CDNTaxCode(), us ? "" : "G") << us;
  }
  AtVersion(60000, true);
  EXPECT_EQ(ErrorOf([] { Read(CustomerRet("80000002-1", "Jones"))->CDNTaxCode(); }), 0x80040408u);
}

TEST_F(CustomersTest, AddedCustomersTakeTheirFullNamesAfterTheCommit) {
  State().session.errorMode = false;
  processor->replies.push_back(Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" +
                                     CustomerRet("80000001-1", "Smith") + "</CustomerQueryRs>"));
  ASSERT_EQ(customers->GetAll(), 1);
  auto jones = customers->Add("Jones");
  auto dup = customers->Add("Lee");
  auto refused = customers->Add("Park");
  EXPECT_EQ(jones->CollectionKey().rfind("Pending", 0), 0u);
  EXPECT_TRUE(customers->ItemExists(com::Variant(jones->CollectionKey())));
  // The package answers out of order, and names the second one Smith, a name the list holds.
  processor->replies.push_back(Reply(
      "<CustomerAddRs requestID=\"4\" statusCode=\"3100\" statusSeverity=\"Error\" statusMessage=\"in use\"/>"
      "<CustomerAddRs requestID=\"3\" statusCode=\"0\">" + CustomerRet("80000003-1", "Smith") + "</CustomerAddRs>"
      "<CustomerAddRs requestID=\"2\" statusCode=\"0\">" + CustomerRet("80000002-1", "Jones") + "</CustomerAddRs>"));
  const std::string pendingOfDup = dup->CollectionKey();
  EXPECT_EQ(customers->Commit(), 2);  // the refusal and the clash
  EXPECT_EQ(customers->Item(com::Variant("Jones")).get(), jones.get());
  EXPECT_EQ(jones->ListID(), "80000002-1");
  // The clash keeps the element under its pending key and says so.
  EXPECT_EQ(customers->Item(com::Variant(pendingOfDup)).get(), dup.get());
  EXPECT_EQ(customers->Item(com::Variant("Smith"))->ListID(), "80000001-1");
  ASSERT_EQ(dup->Errors()->Count(), 1);
  EXPECT_EQ(dup->Errors()->Item(com::Variant(1))->Description(), "The Customer:Job: Smith is duplicated in the QuickBooks file.");
  EXPECT_EQ(refused->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(static_cast<std::uint32_t>(refused->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);
  // Re-keyed, an added customer leaves its place for the end of the list; the others close up.
  EXPECT_EQ(customers->Item(com::Variant(3)).get(), refused.get());
  EXPECT_EQ(customers->Item(com::Variant(4)).get(), jones.get());
}

// The lookups of many and the balance filter: their texts, a reply handed back as text
// (the store left alone), and a refusal that keeps the store.
TEST_F(CustomersTest, LookupsOfManyAndTheBalanceFilter) {
  const std::string found = Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" + CustomerRet("C1", "Smith") +
                                  CustomerRet("C2", "Jones") + "</CustomerQueryRs>");
  customers->SetIncludeDataExtensions(true);
  struct Case {
    const char* what;
    std::function<void()> query;
    std::string sent;
    std::int32_t count;  // held afterwards
  };
  std::string text = "untouched";
  const std::string owner = "<OwnerID>0</OwnerID>";
  const std::vector<Case> cases = {
      {"all", [&] { customers->GetAll(); },
       "<CustomerQueryRq><ActiveStatus>All</ActiveStatus>" + owner + "</CustomerQueryRq>", 2},
      {"by name", [&] { customers->GetByFullName("Smith"); },
       "<CustomerQueryRq><FullName>Smith</FullName>" + owner + "</CustomerQueryRq>", 1},
      {"by id", [&] { customers->GetByListID("C1"); },
       "<CustomerQueryRq><ListID>C1</ListID>" + owner + "</CustomerQueryRq>", 1},
      {"name range", [&] { customers->GetByNameRange("A", "M"); },
       "<CustomerQueryRq><NameRangeFilter><FromName>A</FromName><ToName>M</ToName></NameRangeFilter>" + owner +
           "</CustomerQueryRq>", 2},
      {"name match", [&] { customers->GetByNameMatch("Sm", 3); },
       "<CustomerQueryRq><NameFilter><MatchCriterion>EndsWith</MatchCriterion><Name>Sm</Name></NameFilter>" + owner +
           "</CustomerQueryRq>", 2},
      {"date span", [&] { customers->GetByDateSpan(com::Date{46023}, {}); },
       "<CustomerQueryRq><ActiveStatus>All</ActiveStatus><FromModifiedDate>2026-01-01T00:00:00</FromModifiedDate>" +
           owner + "</CustomerQueryRq>", 2},
      {"by ids", [&] { EXPECT_EQ(customers->GetByListIDs({"C1", "C2"}), 0); },
       "<CustomerQueryRq><ListID>C1</ListID><ListID>C2</ListID><OwnerID>0</OwnerID></CustomerQueryRq>", 2},
      {"by names", [&] { EXPECT_EQ(customers->GetByFullNames({"Smith"}), 0); },
       "<CustomerQueryRq><FullName>Smith</FullName><OwnerID>0</OwnerID></CustomerQueryRq>", 2},
      {"by names as text", [&] { customers->GetByFullNames({"Smith"}, "", &text); },
       "<CustomerQueryRq><FullName>Smith</FullName><OwnerID>0</OwnerID></CustomerQueryRq>", 0},
      {"active with at least 5", [&] { customers->GetActive(10, 5, com::Currency{50000}); },
       "<CustomerQueryRq><MaxReturned>10</MaxReturned><ActiveStatus>ActiveOnly</ActiveStatus><TotalBalanceFilter>"
       "<Operator>GreaterThanEqual</Operator><Amount>5.00</Amount></TotalBalanceFilter><OwnerID>0</OwnerID>"
       "</CustomerQueryRq>", 2},
  };
  for (const Case& c : cases) {
    customers->Clear();
    processor->replies = {found};
    c.query();
    EXPECT_EQ(testing::MessageBody(processor->sent.back()), c.sent) << c.what;
    EXPECT_EQ(customers->Count(), c.count) << c.what;
  }
  EXPECT_NE(text.find(found.substr(found.find("<QBXML>"))), std::string::npos) << text;
  // The automation form hands the text back through its third argument.
  processor->replies = {found};
  com::Variant xmlRet("");
  std::vector<com::Variant> names{com::Variant("Smith")};
  customers->Clear();
  EXPECT_EQ(com::Call(com::ComPtr<com::IDispatch>(customers), "GetByFullNames",
                      com::Variant(com::SafeArray::FromVector(names, 0)), com::Missing(), com::Ref(xmlRet))
                .ToInt32(),
            0);
  EXPECT_NE(xmlRet.ToString().find("<CustomerRet><ListID>C2</ListID>"), std::string::npos);
  EXPECT_EQ(customers->Count(), 0);
  EXPECT_EQ(customers->Errors()->Count(), 0);

  // The date span checks the balance operator as the other queries do: below 0 nothing is sent.
  const auto sent = processor->sent.size();
  EXPECT_EQ(ErrorOf([&] { customers->GetByDateSpan({}, {}, 0, -1, com::Currency{50000}); }), 0x800403EFu);
  EXPECT_EQ(processor->sent.size(), sent);

  // A refusal, and an answer that misses some of the customers asked for (500), record the
  // package's status and load nothing: the list keeps what the query before loaded.
  const std::pair<std::int32_t, std::string> refusals[] = {
      {3000, Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"bad\"/>")},
      {500, Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Warn\" "
                  "statusMessage=\"not all found\">" + CustomerRet("C3", "Brown") + "</CustomerQueryRs>")},
  };
  for (const auto& [status, reply] : refusals) {
    processor->replies = {found, reply};
    customers->GetByListIDs({"C1", "C2"});
    customers->GetByListIDs({"C3", "C9"});
    EXPECT_EQ(customers->Count(), 2) << status;
    ASSERT_EQ(customers->Errors()->Count(), 1) << status;
    EXPECT_EQ(customers->Errors()->Item(com::Variant(1))->Number(), status);
  }
}

TEST_F(CustomersTest, RenameTestsTheNewKeyFirst) {
  processor->replies.push_back(Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" +
                                     CustomerRet("80000001-1", "Smith") + CustomerRet("80000002-1", "Jones") +
                                     "</CustomerQueryRs>"));
  ASSERT_EQ(customers->GetAll(), 2);
  auto smith = customers->Item(com::Variant("Smith"));
  const auto none = [] { return Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>"); };

  // The package holds another customer of that name: no rename.
  processor->replies.push_back(Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" +
                                     CustomerRet("80000009-1", "Brown") + "</CustomerQueryRs>"));
  EXPECT_FALSE(customers->Rename(*smith, "Brown"));
  EXPECT_EQ(smith->Name(), "Smith");

  // The list holds the new name (a case away): refused before anything changes.
  processor->replies.push_back(none());
  EXPECT_EQ(ErrorOf([&] { customers->Rename(*smith, "JONES"); }), 457u);  // the list's duplicate key
  EXPECT_EQ(smith->Name(), "Smith");
  EXPECT_EQ(smith->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(customers->Item(com::Variant("Smith")).get(), smith.get());

  // Renamed, the customer leaves its place for the end of the list under its new name.
  processor->replies.push_back(none());
  EXPECT_TRUE(customers->Rename(*smith, "Smythe"));
  EXPECT_EQ(smith->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(customers->Item(com::Variant("Smythe")).get(), smith.get());
  EXPECT_FALSE(customers->ItemExists(com::Variant("Smith")));
  EXPECT_EQ(customers->Item(com::Variant(2)).get(), smith.get());
  EXPECT_EQ(customers->Item(com::Variant(1))->Name(), "Jones");

  // A customer the list does not hold under its name is the list's not-found error, unrenamed.
  auto stranger = Read("<CustomerRet><ListID>80000007-1</ListID><Name>Stray</Name><FullName>Stray</FullName></CustomerRet>");
  processor->replies.push_back(none());
  EXPECT_NE(ErrorOf([&] { customers->Rename(*stranger, "Strand"); }), 0u);
  EXPECT_EQ(stranger->Name(), "Stray");
  EXPECT_EQ(stranger->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(customers->Count(), 2);
}

// A job is asked for under its parent: its new full name, not the bare name a customer at the
// top of the list may hold.
TEST_F(CustomersTest, RenameOfAJobAsksForItsNewFullName) {
  processor->replies.push_back(Reply(
      "<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" + CustomerRet("80000001-1", "Acme") +
      "<CustomerRet><ListID>80000002-1</ListID><EditSequence>5</EditSequence><Name>East</Name>"
      "<FullName>Acme:East</FullName><IsActive>true</IsActive><ParentRef><ListID>80000001-1</ListID>"
      "<FullName>Acme</FullName></ParentRef><Sublevel>1</Sublevel></CustomerRet></CustomerQueryRs>"));
  ASSERT_EQ(customers->GetAll(), 2);
  auto job = customers->Item(com::Variant("Acme:East"));
  processor->replies.push_back(Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>"));
  EXPECT_TRUE(customers->Rename(*job, "West"));
  EXPECT_NE(processor->sent.back().find("<FullName>Acme:West</FullName>"), std::string::npos);
  EXPECT_EQ(customers->Item(com::Variant("Acme:West")).get(), job.get());
}

// The automation form of Add: a job under a two-part parent, a credit limit of 0 left unset, and
// an argument that fails to convert, which leaves no half-made customer in the list.
TEST_F(CustomersTest, AddSetsEveryArgumentBeforeTheCustomerJoinsTheList) {
  const com::ComPtr<com::IDispatch> list(customers);
  const com::Variant m = com::Missing();
  const com::Variant job = com::Call(list, "Add", "Hall", "Acme:East", m, m, m, m, m, m, com::Variant(0));
  EXPECT_EQ(com::Get(job, "Sublevel").ToInt32(), 2);
  EXPECT_FALSE(com::Get(job, "CreditLimitEnabled").ToBool());
  EXPECT_TRUE(com::Get(job, "IsActive").ToBool());
  EXPECT_EQ(com::Get(com::Call(list, "Add", "Top"), "Sublevel").ToInt32(), 0);
  ASSERT_EQ(customers->Count(), 2);

  EXPECT_NE(ErrorOf([&] { com::Call(list, "Add", "Lee", m, m, m, m, m, m, m, com::Variant("lots")); }), 0u);
  EXPECT_EQ(customers->Count(), 2);
}

// A delete looks the customer up first (the list or the package), sends its ListDelRq whatever
// the look-up found, and takes the customer out only when asked to and the package agreed.
TEST_F(CustomersTest, DeleteSendsTheRequestAndRemovesOnlyWhenAskedAndAgreed) {
  const std::string held = Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" + CustomerRet("C1", "Smith") +
                                 "</CustomerQueryRs>");
  const std::string agreed = Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>");
  const std::string unknown = Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Warn\" "
                                    "statusMessage=\"Not found\"/>");
  const std::string refused = Reply("<ListDelRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                                    "statusMessage=\"Object not found\"/>");
  struct Case {
    const char* what;
    std::vector<std::string> replies;  // after the list's first query
    std::string id;
    bool remove;
    std::string raised;
    std::int32_t countAfter;
    std::int32_t lookupStatus;  // recorded by the look-up; 0 for none
  };
  const Case cases[] = {
      {"kept when not asked to remove", {agreed}, "C1", false, "none", 1, 0},
      {"removed when asked", {agreed}, "C1", true, "none", 0, 0},
      {"unknown to the package", {unknown, refused}, "C9", true, "80040402 Customer: Object not found", 1, 500},
  };
  for (const Case& c : cases) {
    processor->replies = {held};
    ASSERT_EQ(customers->GetAll(), 1) << c.what;
    processor->replies.assign(c.replies.begin(), c.replies.end());
    EXPECT_EQ(testing::RaisedText([&] { EXPECT_EQ(customers->Delete(c.id, c.remove), 0); }), c.raised) << c.what;
    EXPECT_NE(processor->sent.back().find("<ListDelRq requestID = \"1\"><ListDelType>Customer</ListDelType><ListID>" +
                                          c.id + "</ListID></ListDelRq>"),
              std::string::npos)
        << c.what;
    EXPECT_EQ(customers->Count(), c.countAfter) << c.what;
    if (c.lookupStatus != 0) {
      ASSERT_EQ(customers->Errors()->Count(), 1) << c.what;
      EXPECT_EQ(customers->Errors()->Item(com::Variant(1))->Number(), c.lookupStatus) << c.what;
    }
  }
}

// The names of the customers' custom fields: seven places, read from the company once.
TEST_F(CustomersTest, CustomFieldNamesAreSevenPlacesReadOnce) {
  processor->replies = {testing::Reply("<DataExtDefQueryRs requestID=\"1\" statusCode=\"0\"><DataExtDefRet><OwnerID>0"
                                       "</OwnerID><DataExtName>Region</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                                       "<AssignToObject>Vendor</AssignToObject></DataExtDefRet></DataExtDefQueryRs>")};
  const std::vector<std::string> none(7);
  EXPECT_EQ(customers->CustomFieldNames(), none);  // a vendor's field is no customer's
  const auto sent = processor->sent.size();
  EXPECT_EQ(customers->CustomFieldNames(), none);
  EXPECT_EQ(processor->sent.size(), sent);
}

// A commit numbers its requests by position past 16 bits: a list of more than 32767 customers
// (a large donors' post) is sent whole and each answer finds its customer.
TEST_F(CustomersTest, ACommitOfMoreThan32767CustomersIsSentAndAnswered) {
  for (int i = 0; i < 32768; ++i)
    customers->AddObject(Read(CustomerRet("8-" + std::to_string(i), "C" + std::to_string(i))));
  auto added = customers->Add("One more");
  processor->replies.push_back(Reply("<CustomerAddRs requestID=\"32769\" statusCode=\"0\">" +
                                     CustomerRet("9-1", "One more") + "</CustomerAddRs>"));
  EXPECT_EQ(customers->Commit(), 0);
  EXPECT_NE(processor->sent.back().find("<CustomerAddRq requestID = \"32769\">"), std::string::npos);
  EXPECT_EQ(added->ListID(), "9-1");
  EXPECT_EQ(customers->Item(com::Variant("One more")).get(), added.get());
}

// AddExisting by member name: refused on the company's list, taken by a list of the caller's.
TEST_F(CustomersTest, AddExistingIsRefusedOnTheMasterAndTakenElsewhere) {
  processor->replies.push_back(Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" +
                                     CustomerRet("80000001-1", "Smith") + "</CustomerQueryRs>"));
  ASSERT_EQ(customers->GetAll(), 1);
  com::Variant smith(customers->Item(com::Variant("Smith")));
  com::ComPtr<com::IDispatch> master(customers);
  try {
    com::Call(master, "AddExisting", smith);
    ADD_FAILURE() << "the master took a customer";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040401u);
    EXPECT_EQ(e.source(), "Customer");
    EXPECT_EQ(e.description(), "This operation is not permitted on the master collection");
  }
  EXPECT_EQ(customers->Count(), 1);

  auto own = com::MakeObject<Customers>();
  com::ComPtr<com::IDispatch> late(own.get());
  EXPECT_EQ(com::Call(late, "AddExisting", smith).ToInt32(), 1);
  EXPECT_EQ(own->Item(com::Variant("smith")).get(), customers->Item(com::Variant("Smith")).get());
  EXPECT_THROW(com::Call(late, "AddExisting", com::Variant(own)), com::ComError);
  EXPECT_EQ(own->Count(), 1);
}

// Storing a customer under a full name the list holds already names the duplicate, whichever
// way the customer came: given by the caller, answered twice by one query, or looked up by a
// ListID whose record bears the name of another customer held.
TEST_F(CustomersTest, AStoredCustomerWhoseFullNameIsHeldNamesTheDuplicate) {
  struct Case {
    const char* what;
    std::function<void(Customers&)> store;
  };
  const Case cases[] = {
      {"given by the caller",
       [](Customers& list) {
         list.AddExisting(Read(CustomerRet("80000001-1", "Smith")));
         list.AddExisting(Read(CustomerRet("80000002-1", "Smith")));
       }},
      {"answered twice by a query",
       [this](Customers& list) {
         processor->replies.push_back(Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" +
                                            CustomerRet("80000001-1", "Smith") + CustomerRet("80000002-1", "Smith") +
                                            "</CustomerQueryRs>"));
         list.GetAll();
       }},
      {"looked up by its ListID",
       [this](Customers& list) {
         list.AddExisting(Read(CustomerRet("80000001-1", "Smith")));
         processor->replies.push_back(Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" +
                                            CustomerRet("80000002-1", "Smith") + "</CustomerQueryRs>"));
         list.GetByListID("80000002-1");
       }},
  };
  for (const Case& c : cases) {
    auto list = com::MakeObject<Customers>();
    try {
      c.store(*list);
      ADD_FAILURE() << c.what << ": nothing raised";
    } catch (const com::ComError& e) {
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403F9u) << c.what;
      EXPECT_EQ(e.source(), "Customers:Getxxx") << c.what;
      EXPECT_EQ(e.description(), "The Customer:Job: Smith is duplicated in the QuickBooks file.") << c.what;
    }
    EXPECT_EQ(list->Count(), 1) << c.what;  // the first Smith alone
  }
}

// The card: from qbXML 3.0 only, in the add body once it holds anything, in the modify body
// once changed and not empty; a change to the card of a read customer makes it report Dirty.
TEST_F(CustomersTest, TheCreditCardIsSentWhenItHoldsAndChangesSomething) {
  AtVersion(21000);
  auto fresh = customers->Add("Card Holder");
  EXPECT_EQ(ErrorOf([&] { fresh->CreditCard(); }), 0x800403EDu);
  AtVersion(60000);
  auto card = fresh->CreditCard();
  EXPECT_EQ(fresh->CreditCard().get(), card.get());
  card->SetAuthCode("A-1");
  EXPECT_TRUE(card->IsEmpty());
  EXPECT_EQ(Body(*fresh, false).find("CreditCardInfo"), std::string::npos);
  card->SetCardNumber("4111111111111111");
  card->SetExpirationYear(2029);
  EXPECT_EQ(card->ObjectState(), qoObjectStateNew);
  const std::string add = Body(*fresh, false);
  EXPECT_NE(add.find("<CreditCardInfo><CreditCardNumber>4111111111111111</CreditCardNumber><ExpirationYear>2029"
                     "</ExpirationYear><NameOnCard></NameOnCard><CreditCardAddress></CreditCardAddress>"
                     "<CreditCardPostalCode></CreditCardPostalCode></CreditCardInfo>"),
            std::string::npos)
      << add;
  // Sent, the add with its card is one the package's schema takes.
  fresh->SetText(Customer::kFirstName, "Card");
  processor->replies = {Reply("<CustomerAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\">" + CustomerRet("80000009-1", "Card Holder") +
                              "</CustomerAddRs>")};
  EXPECT_EQ(customers->Commit(), 0);
  ASSERT_FALSE(processor->sent.empty());
  EXPECT_NE(processor->sent.back().find("<CreditCardInfo><CreditCardNumber>4111111111111111"), std::string::npos);
  EXPECT_EQ(card->ObjectState(), qoObjectStateClean);

  auto read = Read(CustomerRet("80000001-1", "Smith",
                               "<CreditCardInfo><CreditCardNumber>4000</CreditCardNumber><ExpirationMonth>07</ExpirationMonth>"
                               "<NameOnCard>J Smith</NameOnCard></CreditCardInfo>"));
  auto held = read->CreditCard();
  EXPECT_EQ(held->ExpirationMonth(), 7);
  EXPECT_EQ(held->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(Body(*read, true).find("CreditCardInfo"), std::string::npos);
  held->SetExpirationYear(2030);
  EXPECT_EQ(held->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(read->ObjectState(), qoObjectStateDirty);
  EXPECT_NE(Body(*read, true).find("<CreditCardInfo><CreditCardNumber>4000</CreditCardNumber><ExpirationMonth>7"
                                   "</ExpirationMonth><ExpirationYear>2030</ExpirationYear><NameOnCard>J Smith</NameOnCard>"),
            std::string::npos);
  // Emptied, it is Dirty but no longer written: the package's card cannot be removed this way.
  for (const auto& field : {"CardNumber", "NameOnCard"}) com::Put(held, field, std::string());
  held->SetExpirationMonth(0);
  held->SetExpirationYear(0);
  EXPECT_TRUE(held->IsEmpty());
  EXPECT_EQ(Body(*read, true).find("CreditCardInfo"), std::string::npos);
  // Read again without a card, it keeps its values and is Clean.
  held->SetPostalCode("LS1");
  xml::Document doc;
  doc.LoadXml(CustomerRet("80000001-1", "Smith"));
  read->FromDom(*doc.documentElement());
  EXPECT_EQ(held->PostalCode(), "LS1");
  EXPECT_EQ(held->ObjectState(), qoObjectStateClean);
  // A copy takes the card's fields, not its authorisation code.
  held->SetAuthCode("kept");
  auto copy = read->Clone();
  EXPECT_EQ(copy->CreditCard()->PostalCode(), "LS1");
  EXPECT_EQ(copy->CreditCard()->AuthCode(), "");
}

// A card read at 3.0 and changed goes in the add and the modify only at a session whose
// schema has the customer's card (from 3.0); at 1.0, 2.0 and 2.1 it is left out and the rest of
// both bodies still goes, each message one the schema of its version takes.
TEST_F(CustomersTest, TheCardIsWrittenOnlyAtVersionsThatHaveIt) {
  AtVersion(30000);
  auto read = Read(CustomerRet("80000001-1", "Smith",
                               "<CreditCardInfo><CreditCardNumber>4111111111111111</CreditCardNumber>"
                               "<ExpirationMonth>07</ExpirationMonth><NameOnCard>J Smith</NameOnCard></CreditCardInfo>"));
  read->CreditCard()->SetExpirationYear(2030);
  ASSERT_EQ(read->ObjectState(), qoObjectStateDirty);
  const struct {
    const char* text;
    std::int64_t number;
    bool card;
  } versions[] = {{"1.0", 10000, false}, {"2.0", 20000, false}, {"2.1", 21000, false},
                  {"3.0", 30000, true},  {"6.0", 60000, true},  {"13.0", 130000, true}};
  for (const auto& v : versions) {
    AtVersion(v.number);
    State().session.qbxmlVersion = v.text;
    for (const bool modify : {false, true}) {
      EXPECT_EQ(Body(*read, modify).find("<CreditCardInfo>") != std::string::npos, v.card)
          << v.text << (modify ? " modify" : " add");
      EXPECT_NE(Body(*read, modify).find("<Name>Smith</Name>"), std::string::npos) << v.text;
    }
    if (!schema_check::SchemasPresent()) continue;
    xmlBldr b;
    b.NewClear();
    b.InsertAddRq(*read, 1);
    b.InsertModRq(*read, 2);
    b.EndAggregate("QBXMLMsgsRq");
    b.EndAggregate("QBXML");
    const std::string message = b.GetXML().ToString();
    EXPECT_EQ(schema_check::Check(message).value_or("no schema for " + std::string(v.text)), "")
        << v.text << "\n" << message;
  }
}

// A month or year that is no 16-bit number stops the card's read with the conversion's error:
// what came before it is kept and the card does not become Clean.
TEST_F(CustomersTest, ACardTextThatDoesNotConvertEndsTheRead) {
  struct Case {
    const char* month;
    std::uint32_t error;
  };
  for (const Case& c : {Case{"July", 13u}, Case{"40000", 6u}}) {
    auto card = com::MakeObject<CreditCard>();
    xml::Document doc;
    doc.LoadXml(std::string("<CreditCardInfo><CreditCardNumber>4000</CreditCardNumber><ExpirationMonth>") + c.month +
                "</ExpirationMonth><NameOnCard>J Smith</NameOnCard></CreditCardInfo>");
    EXPECT_EQ(ErrorOf([&] { card->FromDom(*doc.documentElement()); }), c.error) << c.month;
    EXPECT_EQ(card->CardNumber(), "4000") << c.month;
    EXPECT_EQ(card->NameOnCard(), "") << c.month;
    EXPECT_EQ(card->ObjectState(), qoObjectStateNew) << c.month;
  }
  // A read that converts answers 0, passes over a child it does not know and leaves the card Clean.
  auto card = com::MakeObject<CreditCard>();
  xml::Document doc;
  doc.LoadXml("<CreditCardInfo><ExpirationMonth>07</ExpirationMonth><CardKind>Visa</CardKind></CreditCardInfo>");
  EXPECT_EQ(card->FromDom(*doc.documentElement()), 0);
  EXPECT_EQ(card->ExpirationMonth(), 7);
  EXPECT_EQ(card->ObjectState(), qoObjectStateClean);
}

// The library's own answer form names a customer type that has a ListID by that ListID alone,
// and the terms by their full name; read back, the type keeps the ListID and has no name.
TEST_F(CustomersTest, TheAnswerFormNamesTheTypeByListIDAndTheTermsByName) {
  auto read = Read(CustomerRet("80000001-1", "Smith",
                               "<CustomerTypeRef><ListID>T-1</ListID><FullName>Church</FullName></CustomerTypeRef>"
                               "<TermsRef><ListID>3-1</ListID><FullName>Net 30</FullName></TermsRef>"));
  xmlBldr b;
  read->XMLQueryRs(b);
  const std::string ret = b.GetXML().ToString();
  EXPECT_NE(ret.find("<CustomerTypeRef><ListID>T-1</ListID></CustomerTypeRef>"), std::string::npos) << ret;
  EXPECT_NE(ret.find("<TermsRef><FullName>Net 30</FullName></TermsRef>"), std::string::npos) << ret;
  auto back = Read("<CustomerRet>" + ret + "</CustomerRet>");
  EXPECT_EQ(back->Reference(Customer::kCustomerType)->ListID(), "T-1");
  EXPECT_EQ(back->GetRef<Customer::kCustomerType>(), "");
  EXPECT_EQ(back->GetRef<Customer::kTerms>(), "Net 30");
}

TEST_F(CustomersTest, ACopyIsANewCustomerWithItsOwnPendingKey) {
  auto read = Read(CustomerRet("80000001-1", "Smith", "<CreditLimit>500.00</CreditLimit>"));
  auto copy = read->Clone();
  EXPECT_EQ(copy->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(copy->Name(), "Smith");
  EXPECT_TRUE(copy->CreditLimitEnabled());
  EXPECT_EQ(copy->CreditLimit().scaled, 5'000'000);
  EXPECT_EQ(copy->CollectionKey().rfind("Pending", 0), 0u);
  EXPECT_EQ(copy->ListID(), "");
}

// A copy takes the source's jobs in place of its own, and the source's card, an empty one
// included: the card a customer held before is emptied by a copy from one without a card.
TEST_F(CustomersTest, ACopyTakesTheJobsAndTheCardOfItsSource) {
  AtVersion(30000);
  auto source = customers->Add("Smith");  // never asked for its card
  source->Children()->Add("Smith:Roof", 5, "80000009-1");
  source->Children()->Add("Smith:Porch", 5);
  auto target = customers->Add("Target");
  target->Children()->Add("Target:Old", 5);
  target->CreditCard()->SetCardNumber("4111111111111111");
  target->Copy(*source);
  ASSERT_EQ(target->Children()->Count(), 2);
  EXPECT_EQ(target->Children()->Item(com::Variant(1))->FullName(), "Smith:Roof");
  EXPECT_EQ(target->Children()->Item(com::Variant(1))->ListID(), "80000009-1");
  EXPECT_EQ(target->Children()->Item(com::Variant(2))->FullName(), "Smith:Porch");
  EXPECT_EQ(target->CreditCard()->CardNumber(), "");
  EXPECT_EQ(Body(*target, false).find("CreditCardInfo"), std::string::npos);
}

// The tax-code reference belongs to a customer made while a non-US edition was connected: one
// made on the US edition writes none, even forced, when a non-US edition is connected later.
TEST_F(CustomersTest, ACustomerMadeOnTheUSEditionWritesNoTaxCodeLater) {
  AtVersion(30000, true);
  auto us = Read(CustomerRet("80000001-1", "Smith"));
  AtVersion(30000, false);
  auto ca = Read(CustomerRet("80000002-1", "Jones"));
  for (const bool modify : {false, true}) {
    SCOPED_TRACE(modify);
    EXPECT_EQ(Body(*us, modify).find("<TaxCodeRef>"), std::string::npos);
    EXPECT_EQ(Body(*ca, modify).find("<TaxCodeRef>") != std::string::npos, modify);  // forced only in the modify
  }
  // A tax code set on it there gives it the reference: the value is sent, and a reply's tax code read.
  us->SetCDNTaxCode("GST");
  EXPECT_EQ(us->ObjectState(), qoObjectStateDirty);
  for (const bool modify : {false, true})
    EXPECT_NE(Body(*us, modify).find("<TaxCodeRef><FullName>GST</FullName></TaxCodeRef>"), std::string::npos) << modify;
  xml::Document doc;
  doc.LoadXml(CustomerRet("80000001-1", "Smith", "<TaxCodeRef><ListID>T-1</ListID><FullName>HST</FullName></TaxCodeRef>"));
  us->FromDom(*doc.documentElement());
  EXPECT_EQ(us->CDNTaxCode(), "HST");
}


// The reply fields: the two the list keys by, then each code from index 1 (index 0 is not
// asked for), on the full queries and the look-ups by full name only, from qbXML 4.0.
TEST_F(CustomersTest, FieldsNameTheReplyElementsFromIndexOne) {
  const std::string none = Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>");
  const auto fields = [](std::vector<std::int32_t> codes, std::int32_t lower) {
    std::vector<com::Variant> items(codes.begin(), codes.end());
    return com::Variant(com::SafeArray::FromVector(items, lower));
  };
  const std::string keys = "<IncludeRetElement>FullName</IncludeRetElement><IncludeRetElement>ParentRef</IncludeRetElement>";
  struct Case {
    const char* what;
    com::Variant codes;
    std::function<void()> query;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"index 0 left out", fields({qoFldFullName, qoFldCustPhone}, 0), [&] { customers->GetAll(); },
       "<CustomerQueryRq><ActiveStatus>All</ActiveStatus>" + keys + "<IncludeRetElement>Phone</IncludeRetElement></CustomerQueryRq>"},
      {"codes of no element, from 1", fields({qoFldItemType, qoFldCustom1, 999}, 1), [&] { customers->GetActive(5); },
       "<CustomerQueryRq><MaxReturned>5</MaxReturned><ActiveStatus>ActiveOnly</ActiveStatus>" + keys +
           "<IncludeRetElement></IncludeRetElement><IncludeRetElement>DataExtRet</IncludeRetElement>"
           "<IncludeRetElement></IncludeRetElement></CustomerQueryRq>"},
      {"after the balance filter", fields({0, 114}, 0), [&] { customers->GetAll(0, 4, com::Currency{1000000}); },
       "<CustomerQueryRq><ActiveStatus>All</ActiveStatus><TotalBalanceFilter><Operator>GreaterThan</Operator>"
       "<Amount>100.00</Amount></TotalBalanceFilter>" + keys + "<IncludeRetElement>Balance</IncludeRetElement></CustomerQueryRq>"},
      {"by full names", fields({0, qoFldCustCompanyName}, 0), [&] { customers->GetByFullNames({"Smith"}); },
       "<CustomerQueryRq><FullName>Smith</FullName>" + keys + "<IncludeRetElement>CompanyName</IncludeRetElement></CustomerQueryRq>"},
      {"by list ids: none", fields({0, qoFldCustCompanyName}, 0), [&] { customers->GetByListIDs({"C1"}); },
       "<CustomerQueryRq><ListID>C1</ListID></CustomerQueryRq>"},
      {"not an array: the two keys", com::Variant(), [&] { customers->GetAll(); },
       "<CustomerQueryRq><ActiveStatus>All</ActiveStatus>" + keys + "</CustomerQueryRq>"},
  };
  com::ComPtr<com::IDispatch> late(customers);
  for (const Case& c : cases) {
    com::Put(late, "Fields", c.codes);
    processor->replies = {none};
    c.query();
    EXPECT_EQ(testing::MessageBody(processor->sent.back()), c.sent) << c.what;
  }
  // The array comes back as it was given, bounds and all.
  com::Put(late, "Fields", fields({qoFldFullName, qoFldCustPhone}, 0));
  const com::Variant back = com::Get(late, "Fields");
  ASSERT_TRUE(back.IsArray());
  EXPECT_EQ(back.RawArray()->LBound(), 0);
  EXPECT_EQ(back.RawArray()->Get({1}).ToInt32(), qoFldCustPhone);

  // Below 4.0 the array is refused, and the list asks for whole records.
  auto fresh = com::MakeObject<Customers>();
  AtVersion(30000);
  EXPECT_EQ(ErrorOf([&] { fresh->SetFields(fields({0, qoFldCustPhone}, 0)); }), 0x800403EDu);
  EXPECT_FALSE(fresh->Fields().IsArray());
  processor->replies = {none};
  fresh->GetAll();
  EXPECT_EQ(testing::MessageBody(processor->sent.back()).find("IncludeRetElement"), std::string::npos);
}

// The count and the pages through the package's iterator: what each sends, the identifier kept
// from the first page, and the version they need.
TEST_F(CustomersTest, CountAndPagesGoThroughTheIterator) {
  customers->SetIncludeDataExtensions(true);  // the count and the pages never ask for them
  processor->replies = {Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\" retCount=\"42\"/>")};
  customers->GetNext();  // before any first page: a continuation without an identifier or a size
  EXPECT_NE(processor->sent.back().find("<CustomerQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Continue\" >"
                                        "</CustomerQueryRq>"),
            std::string::npos)
      << processor->sent.back();
  processor->replies = {Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\" retCount=\"42\"/>")};
  EXPECT_EQ(customers->GetCount(), 42);
  EXPECT_NE(processor->sent.back().find("<CustomerQueryRq metaData=\"MetaDataOnly\" iterator=\"Start\" >"
                                        "<MaxReturned>2147483647</MaxReturned></CustomerQueryRq>"),
            std::string::npos)
      << processor->sent.back();

  processor->replies = {Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\" retCount=\"2\" iteratorRemainingCount=\"1\" iteratorID=\"{it-7}\">" +
                              CustomerRet("C1", "Adams") + CustomerRet("C2", "Brown") + "</CustomerQueryRs>")};
  EXPECT_EQ(customers->GetFirst(2), 2);
  EXPECT_NE(processor->sent.back().find("<CustomerQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Start\" >"
                                        "<MaxReturned>2</MaxReturned></CustomerQueryRq>"),
            std::string::npos);
  processor->replies = {Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\" retCount=\"1\" iteratorRemainingCount=\"0\" iteratorID=\"{it-7}\">" +
                              CustomerRet("C3", "Clark") + "</CustomerQueryRs>")};
  com::ComPtr<com::IDispatch> late(customers);
  EXPECT_EQ(com::Call(late, "GetNext").ToInt32(), 1);  // the page replaces the one before
  EXPECT_NE(processor->sent.back().find("iterator=\"Continue\" iteratorID=\"{it-7}\" ><MaxReturned>2</MaxReturned>"),
            std::string::npos);
  EXPECT_EQ(customers->Item(com::Variant(1))->ListID(), "C3");
  // A refused full query or page records the package's status and holds nothing; a refused
  // look-up of many keeps what the list held.
  processor->replies = {Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" + CustomerRet("C1", "Adams") +
                              "</CustomerQueryRs>"),
                        Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"bad\"/>"),
                        Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" + CustomerRet("C1", "Adams") +
                              "</CustomerQueryRs>"),
                        Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"bad\"/>")};
  ASSERT_EQ(customers->GetAll(), 1);
  EXPECT_EQ(customers->GetActive(), 0);
  ASSERT_EQ(customers->GetAll(), 1);
  customers->GetByListIDs({"C2"});
  EXPECT_EQ(customers->Count(), 1);
  // A refused page records the package's status and holds nothing.
  processor->replies = {Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                              "statusMessage=\"gone\"/>")};
  EXPECT_EQ(customers->GetNext(), 0);
  EXPECT_EQ(customers->Errors()->Item(com::Variant(1))->Number(), 3120);

  AtVersion(40000);
  const std::size_t sent = processor->sent.size();
  for (const auto& call : std::vector<std::function<void()>>{[&] { customers->GetCount(); },
                                                             [&] { customers->GetFirst(5); },
                                                             [&] { customers->GetNext(); }})
    EXPECT_EQ(ErrorOf(call), 0x800403EDu);
  EXPECT_EQ(processor->sent.size(), sent);
}

// The count is the package's text read as a whole number: one that is no number, or does not
// fit, raises the conversion's error as the language's own would.
TEST_F(CustomersTest, ACountThatIsNoWholeNumberRaisesTheConversionsError) {
  const std::pair<const char*, std::uint32_t> cases[] = {{"abc", 13u}, {"3000000000", 6u}, {"", 13u}};
  for (const auto& [text, number] : cases) {
    processor->replies = {Reply(std::string("<CustomerQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                                            "statusMessage=\"Status OK\" retCount=\"") + text + "\"/>")};
    EXPECT_EQ(ErrorOf([&] { customers->GetCount(); }), number) << text;
  }
}

// A sink of the list's event: the customers it was handed, by name.
class ChangedSink : public com::Object {
 public:
  std::vector<std::vector<std::string>> raised;
  void CustomersChanged(com::Variant& custs) {
    auto* list = dynamic_cast<Customers*>(custs.ToDispatch().get());
    std::vector<std::string> names;
    for (std::int32_t i = 1; list && i <= list->Count(); ++i) names.push_back(list->Item(com::Variant(i))->Name());
    raised.push_back(names);
  }
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<ChangedSink>("ChangedSink").Method("CustomersChanged", &ChangedSink::CustomersChanged).Done();
    return table;
  }
};

TEST_F(CustomersTest, ACommitRaisesCustomersChangedOnceWithWhatThePackageTook) {
  auto sink = com::MakeObject<ChangedSink>();
  std::uint32_t cookie = 0;
  ASSERT_EQ(customers->Events().Advise(sink.get(), cookie), com::S_OK);
  processor->replies.push_back(Reply("<CustomerQueryRs requestID=\"1\" statusCode=\"0\">" +
                                     CustomerRet("80000001-1", "Smith") + "</CustomerQueryRs>"));
  ASSERT_EQ(customers->GetAll(), 1);
  customers->Item(com::Variant("Smith"))->SetIsActive(false);
  auto jones = customers->Add("Jones");
  auto lee = customers->Add("Lee");
  for (const auto& c : {jones, lee}) c->Errors()->Add(1, "", "from before");  // emptied by its response
  processor->replies.push_back(Reply(
      "<CustomerModRs requestID=\"1\" statusCode=\"0\">" + CustomerRet("80000001-1", "Smith") + "</CustomerModRs>"
      "<CustomerAddRs requestID=\"2\" statusCode=\"0\">" + CustomerRet("80000002-1", "Jones") + "</CustomerAddRs>"
      "<CustomerAddRs requestID=\"3\" statusCode=\"3100\" statusSeverity=\"Error\" statusMessage=\"in use\"/>"));
  // The event comes before the error mode raises for the refused one, with the two taken.
  EXPECT_EQ(ErrorOf([&] { customers->Commit(); }), 0x800403FFu);
  ASSERT_EQ(sink->raised.size(), 1u);
  EXPECT_EQ(sink->raised[0], (std::vector<std::string>{"Smith", "Jones"}));
  EXPECT_EQ(customers->Count(), 3);
  EXPECT_EQ(jones->Errors()->Count(), 0);
  ASSERT_EQ(lee->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(lee->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);

  // A message that cannot be sent raises the connection's own error whatever the error mode,
  // with no event; the customer stays New and nothing is recorded against it.
  for (const bool errorMode : {true, false}) {
    State().session.errorMode = errorMode;
    lee->Errors()->Clear();
    processor->fail = true;
    EXPECT_EQ(ErrorOf([&] { customers->Commit(); }), static_cast<std::uint32_t>(processor->failure)) << errorMode;
    processor->fail = false;
    EXPECT_EQ(lee->ObjectState(), qoObjectStateNew);
    EXPECT_EQ(lee->Errors()->Count(), 0);
    EXPECT_EQ(sink->raised.size(), 1u);
  }
  State().session.errorMode = true;

  // Nothing to send: no event, no error.
  customers->Remove(com::Variant(lee->CollectionKey()));
  const std::size_t sent = processor->sent.size();
  EXPECT_EQ(customers->Commit(), 0);
  EXPECT_EQ(processor->sent.size(), sent);
  EXPECT_EQ(sink->raised.size(), 1u);
  customers->Events().Unadvise(cookie);
}

// Saved answers of the three name lists, as the package writes them (each query response holds
// one record), load in place of what a list held as New records whose addresses are New too;
// the next commit adds each record with its addresses.
TEST_F(CustomersTest, SavedAnswersOfNameListsLoadAsNewRecordsThatTheNextCommitAddsWithTheirAddresses) {
  auto response = [](const char* kind, int id, const std::string& record) {
    return std::string("<") + kind + "QueryRs requestID=\"" + std::to_string(id) +
           "\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"><" + kind + "Ret><ListID>8000000" +
           std::to_string(id) + "-1</ListID><TimeCreated>2026-03-02T10:00:00</TimeCreated><TimeModified>"
           "2026-03-02T10:00:00</TimeModified><EditSequence>100" + std::to_string(id) + "</EditSequence>" + record +
           "</" + kind + "Ret></" + kind + "QueryRs>";
  };
  const std::string saved =
      "<?xml version=\"1.0\"?><?qbxml version=\"6.0\"?><QBXML><QBXMLMsgsRs>" +
      response("Customer", 1,
               "<Name>Hope Trust</Name><FullName>Hope Trust</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel>"
               "<CompanyName>Hope Trust</CompanyName><BillAddress><Addr1>1 Mill Lane</Addr1><City>Leeds</City>"
               "</BillAddress><ShipAddress><Addr1>2 Dock Road</Addr1><City>Hull</City></ShipAddress>"
               "<Balance>0.00</Balance><TotalBalance>0.00</TotalBalance><JobStatus>None</JobStatus>") +
      response("Customer", 2,
               "<Name>Ann Bell</Name><FullName>Ann Bell</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel>"
               "<BillAddress><Addr1>3 Park Row</Addr1><City>York</City></BillAddress><Balance>0.00</Balance>"
               "<TotalBalance>0.00</TotalBalance><JobStatus>None</JobStatus>") +
      response("Employee", 3,
               "<Name>Pat Lee</Name><IsActive>true</IsActive><FirstName>Pat</FirstName><LastName>Lee</LastName>"
               "<EmployeeAddress><Addr1>4 Kirk Gate</Addr1><City>Bath</City></EmployeeAddress>") +
      response("OtherName", 4,
               "<Name>Walk-in</Name><IsActive>true</IsActive><OtherNameAddress><Addr1>5 High Street</Addr1>"
               "<City>Ely</City></OtherNameAddress>") +
      "</QBXMLMsgsRs></QBXML>";
  if (schema_check::SchemasPresent()) ASSERT_EQ(schema_check::Check(saved), std::string()) << "the fixture itself";
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(saved));

  auto* employees = dynamic_cast<Employees*>(company->Collection("Employees").get());
  auto* others = dynamic_cast<OtherNames*>(company->Collection("OtherNames").get());
  ASSERT_TRUE(employees && others);
  using Addresses = std::vector<com::ComPtr<Address>>;
  struct Case {
    const char* kind;
    qcList* list;
    std::function<void()> addHeld;
    std::function<void(const xml::NodeList&)> load;
    std::function<Addresses(qcListObject&)> addresses;
    std::vector<std::string> names;
    std::vector<std::string> sentParts;  // what the adds carry, in order
  };
  const std::vector<Case> cases = {
      {"Customer", customers, [&] { customers->Add("Held"); }, [&](const xml::NodeList& n) { customers->LoadFromRetList(n); },
       [](qcListObject& o) {
         auto& c = dynamic_cast<Customer&>(o);
         return Addresses{c.BillTo(), c.ShipTo()};
       },
       {"Hope Trust", "Ann Bell"},
       {"<Name>Hope Trust</Name>", "<BillAddress><Addr1>1 Mill Lane</Addr1>", "<ShipAddress><Addr1>2 Dock Road</Addr1>",
        "<Name>Ann Bell</Name>", "<BillAddress><Addr1>3 Park Row</Addr1>"}},
      {"Employee", employees, [&] { employees->Add("Held"); }, [&](const xml::NodeList& n) { employees->LoadFromRetList(n); },
       [](qcListObject& o) { return Addresses{dynamic_cast<Employee&>(o).GetAddress()}; },
       {"Pat Lee"},
       {"<FirstName>Pat</FirstName><LastName>Lee</LastName>", "<EmployeeAddress><Addr1>4 Kirk Gate</Addr1>"}},
      {"OtherName", others, [&] { others->Add("Held"); }, [&](const xml::NodeList& n) { others->LoadFromRetList(n); },
       [](qcListObject& o) { return Addresses{dynamic_cast<OtherName&>(o).GetAddress()}; },
       {"Walk-in"},
       {"<Name>Walk-in</Name>", "<OtherNameAddress><Addr1>5 High Street</Addr1>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    c.addHeld();
    c.load(*doc.documentElement()->SelectNodes(std::string("QBXMLMsgsRs/") + c.kind + "QueryRs"));
    ASSERT_EQ(c.list->Count(), static_cast<std::int32_t>(c.names.size()));
    EXPECT_FALSE(c.list->ItemExists(com::Variant("Held")));
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      auto record = c.list->Item(i + 1);
      EXPECT_EQ(record->Name(), c.names[i]);
      EXPECT_EQ(record->ObjectState(), qoObjectStateNew);
      for (const auto& address : c.addresses(*record)) EXPECT_EQ(address->ObjectState(), qoObjectStateNew);
    }

    std::string accepted;
    for (std::size_t i = 0; i < c.names.size(); ++i)
      accepted += testing::AcceptedName(std::string(c.kind) + "AddRs", static_cast<int>(i + 1), c.kind,
                                        "9000000" + std::to_string(i) + "-1", c.names[i]);
    processor->replies.push_back(Reply(accepted));
    const auto before = processor->sent.size();
    EXPECT_EQ(c.list->Commit(), 0);
    ASSERT_EQ(processor->sent.size(), before + 1);
    const std::string& sent = processor->sent.back();
    std::size_t at = 0;
    for (const std::string& part : c.sentParts) {
      at = sent.find(part, at);
      ASSERT_NE(at, std::string::npos) << part << " in\n" << sent;
    }
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(c.list->Item(i + 1)->ObjectState(), qoObjectStateClean);
      EXPECT_EQ(c.list->Item(i + 1)->ListID(), "9000000" + std::to_string(i) + "-1");
    }
  }
}

}  // namespace
}  // namespace tandrel
