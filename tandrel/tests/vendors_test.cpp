// Vendors over a canned processor: the guard as a table of state, version and setter, the
// checks in order, the bodies by version and edition as golden texts, and a rename that tests
// the new name before it changes anything.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "canned_company.h"
#include "item_forms.h"
#include "query_texts.h"
#include "com/late.h"
#include "com/safearray.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/names/Customers.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/payments/BillPayments.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {
namespace {

using VendorsTest = testing::CannedCompanyTest;
using testing::Loaded;
using testing::Reply;
using testing::Written;
constexpr auto ErrorOf = testing::RaisedNumber;

const char* kRead =
    "<VendorRet><ListID>8-1</ListID><EditSequence>7</EditSequence><Name>Print Shop</Name><IsActive>true</IsActive>"
    "<Notes>old</Notes><Balance>3</Balance><CreditLimit>1,5</CreditLimit><TermsRef><ListID>3-1</ListID><FullName>Net 30"
    "</FullName></TermsRef></VendorRet>";

TEST_F(VendorsTest, TheGuardByStateVersionAndSetter) {
  struct Case {
    bool read;  // from the package (Clean), else New
    std::int64_t version;
    const char* setter;
    std::function<void(Vendor&)> set;
    bool raises;
  };
  const auto notes = [](Vendor& v) { v.SetText(Vendor::kNotes, "new"); };
  const auto companyName = [](Vendor& v) { v.SetText(Vendor::kCompanyName, "Print Co"); };
  const auto balance = [](Vendor& v) { v.SetBalance(com::Currency{10000}); };
  const auto active = [](Vendor& v) { v.SetIsActive(false); };
  const auto append = [](Vendor& v) { v.SetAppendNotes("more"); };
  const std::vector<Case> cases = {
      {true, 10000, "CompanyName", companyName, false}, {true, 21000, "Notes", notes, true},
      {true, 30000, "Notes", notes, false},         {false, 10000, "Notes", notes, false},
      {true, 130000, "Balance", balance, true},     {false, 10000, "Balance", balance, false},
      {true, 21000, "IsActive", active, true},      {true, 30000, "IsActive", active, false},
      {true, 10000, "AppendNotes", append, false},  {false, 10000, "AppendNotes", append, false},
  };
  for (const Case& c : cases) {
    State().session.versionNumber = c.version;
    auto v = c.read ? Loaded<Vendor>(kRead) : com::MakeObject<Vendor>();
    const std::string before = Written(*v, true);
    EXPECT_EQ(ErrorOf([&] { c.set(*v); }), c.raises ? 0x800403EAu : 0u) << c.setter << " at " << c.version;
    if (c.raises) {
      EXPECT_EQ(Written(*v, true), before) << c.setter;
      EXPECT_EQ(v->ObjectState(), qoObjectStateClean);
    } else {
      EXPECT_EQ(v->ObjectState(), c.read ? qoObjectStateDirty : qoObjectStateNew) << c.setter;
    }
  }
  // Balances read invariantly: a comma is no decimal point.
  auto read = Loaded<Vendor>(kRead);
  EXPECT_EQ(read->Balance(), (com::Currency{30000}));
  EXPECT_EQ(read->CreditLimit(), (com::Currency{150000}));
}

TEST_F(VendorsTest, AnEmptyOrNonNumericBalanceEndsTheReadWithWhatCameBefore) {
  for (const char* field : {"<Balance></Balance>", "<CreditLimit></CreditLimit>", "<Balance>1.5a</Balance>",
                            "<CreditLimit>none</CreditLimit>"}) {
    SCOPED_TRACE(field);
    auto vendor = com::MakeObject<Vendor>();
    xml::Document doc;
    doc.LoadXml(std::string("<VendorRet><Name>Print Shop</Name>") + field + "<Notes>old</Notes></VendorRet>");
    EXPECT_EQ(ErrorOf([&] { vendor->FromDom(*doc.documentElement()); }), 13u);
    EXPECT_EQ(vendor->Name(), "Print Shop");
    EXPECT_EQ(vendor->TextOf(Vendor::kNotes), "");
    EXPECT_EQ(vendor->ObjectState(), qoObjectStateNew);
  }
}

TEST_F(VendorsTest, ChecksRunInOrder) {
  struct Case {
    std::function<void(Vendor&)> fill;
    std::vector<std::uint32_t> errors;
  };
  const std::vector<Case> cases = {
      {[](Vendor& v) { v.SetName(std::string(41, 'n')); }, {}},
      {[](Vendor& v) { v.SetName(std::string(42, 'n')); }, {0x800403F5u}},
      {[](Vendor& v) { v.SetName("V"); v.SetText(Vendor::kFax, std::string(22, '5')); }, {0x800405E0u}},
      {[](Vendor& v) { v.SetName("V"); v.SetTerms(std::string(32, 't')); v.SetText(Vendor::kNotes, std::string(4096, 'n')); },
       {0x800406A9u, 0x800406A7u}},
      {[](Vendor& v) { v.SetName("V"); v.SetEligibleFor1099(true); }, {0x800406ABu}},
      {[](Vendor& v) { v.SetName("V"); v.SetEligibleFor1099(true); v.SetText(Vendor::kTaxId, "12-345"); }, {0x800406ABu}},
      {[](Vendor& v) {
         v.SetName("V");
         v.SetEligibleFor1099(true);
         v.SetText(Vendor::kTaxId, "12-345");
         v.GetAddress()->SetLine1("1 Main St");
       },
       {}},
      {[](Vendor& v) { v.SetName("V"); v.GetAddress()->SetCity(std::string(32, 'c')); }, {0x800404B4u}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto v = com::MakeObject<Vendor>();
    cases[i].fill(*v);
    v->Validate();
    std::vector<std::uint32_t> got;
    for (std::int32_t e = 1; e <= v->Errors()->Count(); ++e) got.push_back(std::uint32_t(v->Errors()->Item(com::Variant(e))->Number()));
    if (i == cases.size() - 1) {
      // The address's own error, copied with its field and an "Address " message.
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(v->Errors()->Item(com::Variant(1))->Field(), "City");
      EXPECT_EQ(v->Errors()->Item(com::Variant(1))->Description().rfind("Address ", 0), 0u);
    } else {
      EXPECT_EQ(got, cases[i].errors) << "case " << i;
    }
  }
}

TEST_F(VendorsTest, BodiesByVersionAndEdition) {
  const std::string address =
      "<VendorAddress><Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><Addr5></Addr5><City></City>"
      "<State></State><PostalCode></PostalCode><Country></Country></VendorAddress>";
  auto* vendors = Master<Vendors>("Vendors");
  ASSERT_TRUE(vendors);
  auto fresh = vendors->Add("Print Shop");
  EXPECT_EQ(fresh->CollectionKey().rfind("Pending", 0), 0u);
  EXPECT_EQ(Written(*fresh), "<Name>Print Shop</Name><IsActive>1</IsActive>" + address +
                                 "<IsVendorEligibleFor1099>0</IsVendorEligibleFor1099>");
  fresh->SetOpeningBalance(com::Currency{250000});
  State().session.isUSProduct = false;  // no 1099 outside the US; the address has a province
  const std::string outside = Written(*fresh);
  EXPECT_NE(outside.find("<Province></Province>"), std::string::npos);
  EXPECT_EQ(outside.substr(outside.find("</VendorAddress>")),
            "</VendorAddress><OpenBalance>25.00</OpenBalance><OpenBalanceDate>None</OpenBalanceDate>");
  State().session.isUSProduct = true;

  auto read = Loaded<Vendor>(kRead);
  xmlBldr b;
  State().session.versionNumber = 21000;
  read->XMLModify(b);
  std::string before6 = address;  // the fifth line comes with qbXML 6.0
  before6.erase(before6.find("<Addr5>"), std::string("<Addr5></Addr5>").size());
  EXPECT_EQ(b.GetXML().ToString(),
            "<ListID>8-1</ListID><EditSequence>7</EditSequence><Name>Print Shop</Name><CompanyName></CompanyName>"
            "<Salutation></Salutation><FirstName></FirstName><MiddleName></MiddleName><LastName></LastName>" + before6 +
            "<Phone></Phone><AltPhone></AltPhone><Fax></Fax><Email></Email><Contact></Contact><AltContact></AltContact>"
            "<NameOnCheck></NameOnCheck><AccountNumber></AccountNumber>");
  State().session.versionNumber = 60000;
  read->SetIsActive(false);
  b.Clear();
  read->XMLModify(b);
  const std::string mod = b.GetXML().ToString();
  EXPECT_NE(mod.find("<Name>Print Shop</Name><IsActive>0</IsActive>"), std::string::npos);
  EXPECT_NE(mod.find("<AccountNumber></AccountNumber><Notes>old</Notes><TermsRef><ListID>3-1</ListID></TermsRef>"
                     "<CreditLimit>15.00</CreditLimit><VendorTaxIdent></VendorTaxIdent><IsVendorEligibleFor1099>0"),
            std::string::npos)
      << mod;
  // A terms name set by the caller replaces the ListID the package gave.
  read->SetTerms("Net 15");
  b.Clear();
  read->XMLModify(b);
  EXPECT_NE(b.GetXML().ToString().find("<TermsRef><FullName>Net 15</FullName></TermsRef>"), std::string::npos);

  // A clone carries the record's identity, state and key; the references only their names.
  auto copy = read->Clone();
  EXPECT_EQ(copy->ObjectState(), read->ObjectState());
  EXPECT_EQ(copy->ListID(), read->ListID());
  EXPECT_EQ(copy->EditSequence(), read->EditSequence());
  EXPECT_EQ(copy->TimeCreated().days, read->TimeCreated().days);
  EXPECT_EQ(copy->TimeModified().days, read->TimeModified().days);
  EXPECT_EQ(copy->CollectionKey(), "Print Shop");
  EXPECT_EQ(copy->Terms(), "Net 15");
  auto added = com::MakeObject<Vendor>();
  added->SetGuardedName("Caterer");
  auto freshCopy = added->Clone();
  EXPECT_EQ(freshCopy->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(freshCopy->CollectionKey(), added->CollectionKey());
  EXPECT_EQ(freshCopy->CollectionKey().rfind("Pending", 0), 0u);
}

// The automation form of Add: a vendor of a name alone is New under a pending key, active and
// without a credit limit; an argument that fails to convert leaves no half-made vendor.
TEST_F(VendorsTest, AddSetsEveryArgumentBeforeTheVendorJoinsTheList) {
  auto* vendors = Master<Vendors>("Vendors");
  const com::ComPtr<com::IDispatch> list(vendors);
  const com::Variant m = com::Missing();
  const com::Variant florist = com::Call(list, "Add", "Florist");
  EXPECT_EQ(com::Get(florist, "CollectionKey").ToString().rfind("Pending", 0), 0u);
  EXPECT_TRUE(com::Get(florist, "IsActive").ToBool());
  EXPECT_EQ(com::Get(florist, "CreditLimit").ToCurrency().scaled, 0);
  ASSERT_EQ(vendors->Count(), 1);

  EXPECT_NE(ErrorOf([&] { com::Call(list, "Add", "Printer", m, m, m, m, com::Variant("lots")); }), 0u);
  EXPECT_EQ(vendors->Count(), 1);
}

TEST_F(VendorsTest, RenameMovesTheVendorToTheEndUnderItsNewKeyAndSendsNothing) {
  auto* vendors = Master<Vendors>("Vendors");
  for (const char* ret : {"<VendorRet><ListID>8-1</ListID><Name>Print Shop</Name></VendorRet>",
                          "<VendorRet><ListID>8-2</ListID><Name>Caterer</Name></VendorRet>"}) {
    vendors->AddObject(Loaded<Vendor>(ret));
  }
  auto shop = com::ComPtr<Vendor>(dynamic_cast<Vendor*>(vendors->Item(com::Variant("Print Shop")).get()));
  // Another element of the list holds the name: the list's duplicate key before anything changes.
  EXPECT_EQ(ErrorOf([&] { vendors->Rename(*shop, "CATERER"); }), 457u);
  EXPECT_EQ(shop->Name(), "Print Shop");
  EXPECT_EQ(shop->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(vendors->Item(com::Variant(1)).get(), shop.get());

  EXPECT_TRUE(vendors->Rename(*shop, "Printers"));
  EXPECT_EQ(shop->ObjectState(), qoObjectStateDirty);
  EXPECT_TRUE(vendors->ItemExists(com::Variant("Printers")));
  EXPECT_FALSE(vendors->ItemExists(com::Variant("Print Shop")));
  EXPECT_EQ(vendors->Item(com::Variant(2)).get(), shop.get());
  EXPECT_EQ(vendors->Item(com::Variant(1))->Name(), "Caterer");
  EXPECT_TRUE(processor->sent.empty());

  // A New vendor keeps its pending key and its place.
  auto added = vendors->Add("Florist");
  const std::string pending = added->CollectionKey();
  EXPECT_TRUE(vendors->Rename(*added, "Flowers"));
  EXPECT_EQ(added->CollectionKey(), pending);
  EXPECT_EQ(vendors->Item(com::Variant(3)).get(), added.get());
  EXPECT_FALSE(com::Call(com::ComPtr<com::IDispatch>(vendors), "Rename", com::Variant(), com::Variant("X")).ToBool());
}

// Every query's text: the balance filter after the list's own filter (on the date span only
// for an operator above 0), the lookups by several names or ids, and what is refused before
// anything is sent.
TEST_F(VendorsTest, QueryTextsWithTheBalanceFilterAndTheLookupsOfMany) {
  auto* vendors = Master<Vendors>("Vendors");
  const std::string over100 = "<TotalBalanceFilter><Operator>GreaterThan</Operator><Amount>100.00</Amount>"
                              "</TotalBalanceFilter>";
  const com::Currency hundred{1000000};
  const std::vector<testing::QueryText> cases = {
      {"all, no filter", [&] { vendors->GetAll(); },
       "<VendorQueryRq><ActiveStatus>All</ActiveStatus></VendorQueryRq>"},
      {"active over 100", [&] { vendors->GetActive(25, 4, hundred); },
       "<VendorQueryRq><MaxReturned>25</MaxReturned><ActiveStatus>ActiveOnly</ActiveStatus>" + over100 +
           "</VendorQueryRq>"},
      {"active over 100, late-bound",
       [&] {
         com::Call(com::ComPtr<com::IDispatch>(vendors), "GetActive", com::Variant(std::int32_t{25}),
                   com::Variant(std::int32_t{4}), com::Variant(hundred));
       },
       "<VendorQueryRq><MaxReturned>25</MaxReturned><ActiveStatus>ActiveOnly</ActiveStatus>" + over100 +
           "</VendorQueryRq>"},
      {"filter 0 whatever the balance", [&] { vendors->GetByNameRange("A", "M", 0, 0, hundred); },
       "<VendorQueryRq><NameRangeFilter><FromName>A</FromName><ToName>M</ToName></NameRangeFilter></VendorQueryRq>"},
      {"name match at most 2.5", [&] { vendors->GetByNameMatch("Pr", 2, 0, 2, com::Currency{25000}); },
       "<VendorQueryRq><NameFilter><MatchCriterion>Contains</MatchCriterion><Name>Pr</Name></NameFilter>"
       "<TotalBalanceFilter><Operator>LessThanEqual</Operator><Amount>2.50</Amount></TotalBalanceFilter>"
       "</VendorQueryRq>"},
      {"date span over 100, no dates given", [&] { vendors->GetByDateSpan({}, {}, 0, 4, hundred); },
       "<VendorQueryRq><ActiveStatus>All</ActiveStatus>" + over100 + "</VendorQueryRq>"},
      {"date span, operator -1", [&] { vendors->GetByDateSpan({}, {}, 0, -1, hundred); },
       "<VendorQueryRq><ActiveStatus>All</ActiveStatus></VendorQueryRq>"},
      {"date span from a day", [&] { vendors->GetByDateSpan(com::Date{46023}, {}, 0, -1, hundred); },
       "<VendorQueryRq><ActiveStatus>All</ActiveStatus><FromModifiedDate>2026-01-01T00:00:00</FromModifiedDate>"
       "</VendorQueryRq>"},
      {"by names", [&] { vendors->GetMultiple({"Print Shop", "Caterer"}); },
       "<VendorQueryRq><FullName>Print Shop</FullName><FullName>Caterer</FullName></VendorQueryRq>"},
      {"by ids", [&] { EXPECT_EQ(vendors->GetByListIDs({"8-1", "8-2"}), 0); },
       "<VendorQueryRq><ListID>8-1</ListID><ListID>8-2</ListID></VendorQueryRq>"},
  };
  testing::ExpectQueryTexts(*processor, "<VendorQueryRs requestID=\"1\" statusCode=\"1\"/>", cases);
  const auto sent = processor->sent.size();
  EXPECT_EQ(ErrorOf([&] { vendors->GetByNameRange("A", "M", 0, -1, hundred); }), 0x800403EFu);
  EXPECT_EQ(ErrorOf([&] { vendors->GetAll(0, 6, hundred); }), 0x800403EFu);
  vendors->GetMultiple({});  // asking for none sends nothing (it would read every vendor)
  EXPECT_EQ(vendors->GetByListIDs({}), 0);
  EXPECT_EQ(processor->sent.size(), sent);
  // The filter ends with its query.
  processor->replies = {Reply("<VendorQueryRs requestID=\"1\" statusCode=\"1\"/>")};
  vendors->GetByNameRange("A", "M");
  EXPECT_EQ(testing::MessageBody(processor->sent.back()).find("TotalBalanceFilter"), std::string::npos);

  // With the data extensions asked for, every query ends with the owner IDs.
  vendors->SetIncludeDataExtensions(true);
  const std::string owner = "<OwnerID>0</OwnerID></VendorQueryRq>";
  const std::vector<testing::QueryText> owned = {
      {"all", [&] { vendors->GetAll(); }, "<VendorQueryRq><ActiveStatus>All</ActiveStatus>" + owner},
      {"by name", [&] { vendors->GetByFullName("Caterer"); }, "<VendorQueryRq><FullName>Caterer</FullName>" + owner},
      {"by id", [&] { vendors->GetByListID("8-9"); }, "<VendorQueryRq><ListID>8-9</ListID>" + owner},
      {"name range", [&] { vendors->GetByNameRange("A", "M"); },
       "<VendorQueryRq><NameRangeFilter><FromName>A</FromName><ToName>M</ToName></NameRangeFilter>" + owner},
      {"date span", [&] { vendors->GetByDateSpan({}, {}); }, "<VendorQueryRq><ActiveStatus>All</ActiveStatus>" + owner},
      {"by ids", [&] { vendors->GetByListIDs({"8-1"}); }, "<VendorQueryRq><ListID>8-1</ListID>" + owner},
  };
  testing::ExpectQueryTexts(*processor, "<VendorQueryRs requestID=\"1\" statusCode=\"1\"/>", owned);
}

// The single lookups answer from the list where they may: a name in other letter case, never a
// New vendor's name, and an id only as written; a delete that leaves the vendor keeps one the
// lookup read, a refused one raises from "Vendor". The field names hold seven places.
TEST_F(VendorsTest, LookupsDeletesAndTheFieldNames) {
  auto* vendors = Master<Vendors>("Vendors");
  vendors->AddObject(Loaded<Vendor>("<VendorRet><ListID>8A-1</ListID><Name>Print Shop</Name></VendorRet>"));
  vendors->Add("Florist");
  vendors->Errors()->Add(1, "", "kept");
  EXPECT_FALSE(vendors->GetByFullName(""));
  EXPECT_EQ(vendors->Errors()->Count(), 1);
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(vendors->GetByFullName("PRINT SHOP").get(), vendors->Item(com::Variant(1)).get());
  EXPECT_TRUE(processor->sent.empty());
  const std::string none = "<VendorQueryRs requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"No match\"/>";
  processor->replies = {Reply(none), Reply(none)};
  EXPECT_FALSE(vendors->GetByFullName("Florist"));
  EXPECT_FALSE(vendors->GetByListID("8a-1"));
  EXPECT_EQ(processor->sent.size(), 2u);

  const std::string refused = "statusSeverity=\"Error\" statusMessage=\"It is in use\"/>";
  processor->replies = {
      Reply("<VendorQueryRs requestID=\"1\" statusCode=\"0\"><VendorRet><ListID>8-5</ListID><Name>Caterer</Name>"
            "</VendorRet></VendorQueryRs>"),
      Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>")};
  EXPECT_EQ(vendors->Delete("8-5", false), 0);
  EXPECT_NE(processor->sent.back().find("<ListDelType>Vendor</ListDelType><ListID>8-5</ListID>"), std::string::npos);
  EXPECT_TRUE(vendors->ItemExists(com::Variant("Caterer")));
  processor->replies = {Reply("<ListDelRs requestID=\"1\" statusCode=\"3170\" " + refused)};
  EXPECT_EQ(testing::RaisedText([&] { vendors->Delete("8-5"); }), "80040402 Vendor: It is in use");
  EXPECT_TRUE(vendors->ItemExists(com::Variant("Caterer")));

  std::string definitions;
  for (const char* name : {"Region", "Size"})
    definitions += std::string("<DataExtDefRet><OwnerID>0</OwnerID><DataExtName>") + name +
                   "</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>Vendor</AssignToObject>"
                   "</DataExtDefRet>";
  processor->replies = {testing::Rs("DataExtDefQueryRs", definitions)};
  EXPECT_EQ(vendors->CustomFieldNames(), (std::vector<std::string>{"Region", "Size", "", "", "", "", ""}));
}

// A public custom field comes back without an owner: it is one of the vendor's custom fields.
TEST_F(VendorsTest, AFieldWithoutAnOwnerIsACustomField) {
  auto v = Loaded<Vendor>("<VendorRet><ListID>8-1</ListID><Name>Print Shop</Name><DataExtRet><DataExtName>Region"
                          "</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>North</DataExtValue>"
                          "</DataExtRet></VendorRet>");
  EXPECT_EQ(v->CustomFields()->Item(com::Variant("Region"))->Value().ToString(), "North");
  EXPECT_EQ(v->ApplicationFields()->Count(), 0);
}

// The answer to a lookup of many replaces what the list held; through the automation
// interface `GetMultiple` answers Empty and `GetByListIDs` 0; a refusal keeps the store.
TEST_F(VendorsTest, TheLookupsOfManyReplaceTheStore) {
  auto* vendors = Master<Vendors>("Vendors");
  vendors->AddObject(Loaded<Vendor>("<VendorRet><ListID>8-9</ListID><Name>Florist</Name></VendorRet>"));
  processor->replies = {Reply("<VendorQueryRs requestID=\"1\" statusCode=\"0\">"
                              "<VendorRet><ListID>8-1</ListID><Name>Print Shop</Name></VendorRet>"
                              "<VendorRet><ListID>8-2</ListID><Name>Caterer</Name></VendorRet></VendorQueryRs>")};
  com::ComPtr<com::IDispatch> list(vendors);
  std::vector<com::Variant> names{com::Variant("Print Shop"), com::Variant("Caterer")};
  EXPECT_TRUE(com::Call(list, "GetMultiple", com::Variant(com::SafeArray::FromVector(names, 0))).IsEmpty());
  EXPECT_EQ(vendors->Count(), 2);
  EXPECT_FALSE(vendors->ItemExists(com::Variant("Florist")));
  EXPECT_EQ(vendors->Item(com::Variant("Caterer"))->ObjectState(), qoObjectStateClean);

  processor->replies = {Reply("<VendorQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"bad id\"/>")};
  std::vector<com::Variant> ids{com::Variant("8-7")};
  EXPECT_EQ(com::Call(list, "GetByListIDs", com::Variant(com::SafeArray::FromVector(ids, 0))).ToInt32(), 0);
  EXPECT_EQ(vendors->Count(), 2);
  ASSERT_EQ(vendors->Errors()->Count(), 1);
  EXPECT_EQ(vendors->Errors()->Item(com::Variant(1))->Number(), 3000);
}

// The open bills and credits: asked for in one query, sorted by what each answer holds, kept
// as they were when sending fails, unreadable before the first ask and below qbXML 2.0.
TEST_F(VendorsTest, OpenBillsAndCreditsComeFromOneQueryAndReplaceTheLastAnswer) {
  auto vendor = Loaded<Vendor>(kRead);
  EXPECT_FALSE(vendor->HaveOpenBillsAndCredits());
  EXPECT_EQ(ErrorOf([&] { vendor->OpenBills(); }), 0x800406ACu);
  EXPECT_EQ(ErrorOf([&] { vendor->OpenCredits(); }), 0x800406ACu);

  const std::string entries =
      "<BillToPayRet><BillToPay><TxnID>B-1</TxnID><TxnType>Bill</TxnType><TxnDate>2026-03-01</TxnDate>"
      "<AmountDue>90.00</AmountDue></BillToPay></BillToPayRet>"
      "<BillToPayRet><CreditToApply><TxnID>C-1</TxnID><TxnType>VendorCredit</TxnType><TxnDate>2026-03-02</TxnDate>"
      "<CreditRemaining>10.00</CreditRemaining></CreditToApply></BillToPayRet>";
  struct Case {
    const char* account;
    std::string sent;
    std::string reply;
    int bills, credits;
    std::uint32_t error;  // recorded in the vendor's errors, 0 for none
  };
  const std::string payee = "<PayeeEntityRef><FullName>Print Shop</FullName></PayeeEntityRef>";
  const std::vector<Case> cases = {
      {"", "<BillToPayQueryRq>" + payee + "</BillToPayQueryRq>",
       "<BillToPayQueryRs requestID=\"1\" statusCode=\"0\">" + entries + "</BillToPayQueryRs>", 1, 1, 0},
      {"Accounts Payable",
       "<BillToPayQueryRq>" + payee + "<APAccountRef><FullName>Accounts Payable</FullName></APAccountRef>"
       "</BillToPayQueryRq>",
       "<BillToPayQueryRs statusMessage=\"No match\" statusCode=\"1\" requestID=\"1\"/>", 0, 0, 0},
      {"Nowhere",
       "<BillToPayQueryRq>" + payee + "<APAccountRef><FullName>Nowhere</FullName></APAccountRef></BillToPayQueryRq>",
       "<BillToPayQueryRs requestID=\"1\" statusCode=\"3140\" statusSeverity=\"Error\" statusMessage=\"Invalid\"/>",
       0, 0, 3140},
  };
  for (const Case& c : cases) {
    processor->replies = {Reply(c.reply)};
    EXPECT_EQ(vendor->GetBillsAndCredits(c.account), 0);
    EXPECT_EQ(testing::MessageBody(processor->sent.back()), c.sent);
    EXPECT_TRUE(vendor->HaveOpenBillsAndCredits());
    ASSERT_EQ(vendor->OpenBills()->Count(), c.bills) << c.account;
    ASSERT_EQ(vendor->OpenCredits()->Count(), c.credits) << c.account;
    ASSERT_EQ(vendor->Errors()->Count(), c.error ? 1 : 0) << c.account;
    if (c.error) {
      EXPECT_EQ(static_cast<std::uint32_t>(vendor->Errors()->Item(com::Variant(1))->Number()), c.error);
    }
    if (c.bills) {
      EXPECT_EQ(vendor->OpenBills()->Item(com::Variant("B-1"))->Amount(), com::Currency{900000});
      EXPECT_EQ(vendor->OpenCredits()->Item(com::Variant("C-1"))->Amount(), com::Currency{100000});
    }
  }
  // A failed send raises and leaves the last answer in place.
  processor->replies = {Reply("<BillToPayQueryRs requestID=\"1\" statusCode=\"0\">" + entries + "</BillToPayQueryRs>")};
  vendor->GetBillsAndCredits();
  processor->fail = true;
  EXPECT_NE(ErrorOf([&] { vendor->GetBillsAndCredits(); }), 0u);
  processor->fail = false;
  EXPECT_EQ(vendor->OpenBills()->Count(), 1);
  // Below qbXML 2.0 nothing is asked or read.
  const auto sent = processor->sent.size();
  State().session.versionNumber = 11000;
  EXPECT_EQ(ErrorOf([&] { vendor->GetBillsAndCredits(); }), 0x800403EDu);
  EXPECT_EQ(ErrorOf([&] { vendor->OpenBills(); }), 0x800403EDu);
  EXPECT_EQ(processor->sent.size(), sent);
  // Late-bound as the automation form has it.
  State().session.versionNumber = 60000;
  EXPECT_TRUE(com::Get(com::ComPtr<com::IDispatch>(vendor), "HaveOpenBillsAndCredits").ToBool());
  EXPECT_EQ(com::Call(com::ComPtr<com::IDispatch>(vendor), "AddPaymentForPosting").ToInt32(), 0);
}

// The pending payment is a new bill payment, made on the first read and held by the vendor
// alone until it is handed to the company's bill payments; without a session none is made.
TEST_F(VendorsTest, ThePendingPaymentIsMadeOnlyInASession) {
  auto* payments = Master<BillPayments>("BillPayments");
  auto vendor = com::MakeObject<Vendor>();  // no name yet: no payee to look up
  auto pending = vendor->Payment();
  ASSERT_TRUE(dynamic_cast<BillPayment*>(pending.get()));
  EXPECT_EQ(vendor->Payment().get(), pending.get());
  EXPECT_EQ(payments->Count(), 0);
  EXPECT_EQ(vendor->AddPaymentForPosting(), 0);
  EXPECT_EQ(payments->Count(), 1);
  EXPECT_NE(vendor->Payment().get(), pending.get());

  ResetLibraryState();
  auto alone = com::MakeObject<Vendor>();
  for (int read = 0; read < 2; ++read) {  // nothing is held after a refusal
    try {
      alone->Payment();
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403E8u);
      EXPECT_EQ(e.source(), "Tandrel");
      EXPECT_EQ(e.description(), "QBConnect has not been called, or it failed");
    }
  }
}

// One message for every request, ids by position; the vendors the package added then follow
// the others under their names.
TEST_F(VendorsTest, ACommitSendsOneMessageAndMovesTheAddedVendorsToTheEnd) {
  auto* vendors = Master<Vendors>("Vendors");
  auto first = vendors->Add("Florist");
  vendors->AddObject(Loaded<Vendor>("<VendorRet><ListID>8-2</ListID><EditSequence>4</EditSequence><Name>Caterer</Name>"
                                    "</VendorRet>"));
  auto caterer = com::ComPtr<Vendor>(dynamic_cast<Vendor*>(vendors->Item(com::Variant("Caterer")).get()));
  caterer->SetText(Vendor::kPhone, "555");
  auto third = vendors->Add("Printer");
  const auto answer = [](const char* rs, int id, const char* listID, const char* name) {
    return testing::AcceptedName(rs, id, "Vendor", listID, name);
  };
  processor->replies = {Reply(answer("VendorAddRs", 1, "8-7", "Florist") + answer("VendorModRs", 2, "8-2", "Caterer") +
                              answer("VendorAddRs", 3, "8-8", "Printer"))};
  EXPECT_EQ(vendors->Commit(), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  const std::string body = testing::MessageBody(processor->sent.back());
  EXPECT_LT(body.find("<VendorAddRq requestID = \"1\">"), body.find("<VendorModRq requestID = \"2\">"));
  EXPECT_LT(body.find("<VendorModRq requestID = \"2\">"), body.find("<VendorAddRq requestID = \"3\">"));
  EXPECT_EQ(vendors->Item(com::Variant(1)).get(), caterer.get());
  EXPECT_EQ(vendors->Item(com::Variant(2)).get(), first.get());
  EXPECT_EQ(vendors->Item(com::Variant(3)).get(), third.get());
  EXPECT_EQ(vendors->Item(com::Variant("Florist")).get(), first.get());
  EXPECT_EQ(first->ListID(), "8-7");
  EXPECT_EQ(caterer->EditSequence(), "9");
  EXPECT_TRUE(vendors->Errors()->Count() == 0);

  // A message that cannot be sent raises the connection's own error; the vendor stays Dirty and
  // nothing is recorded against it.
  caterer->SetText(Vendor::kPhone, "556");
  processor->fail = true;
  EXPECT_EQ(ErrorOf([&] { vendors->Commit(); }), static_cast<std::uint32_t>(processor->failure));
  processor->fail = false;
  EXPECT_EQ(caterer->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(caterer->Errors()->Count(), 0);
  EXPECT_EQ(vendors->Errors()->Count(), 0);
}

// The entries of an error list as "number|field|description;" in hexadecimal numbers.
std::string Entries(qcErrors& errors) {
  std::string out;
  for (std::int32_t i = 1; i <= errors.Count(); ++i) {
    auto e = errors.Item(com::Variant(i));
    char number[16];
    std::snprintf(number, sizeof number, "%08X", static_cast<std::uint32_t>(e->Number()));
    out += std::string(number) + "|" + e->Field() + "|" + e->Description() + ";";
  }
  return out;
}

// A commit of one member asks the member's own checks first. Nothing is the whole list; a
// vendor the list does not hold, one that fails its checks and an object of another class
// send nothing: the other class is a type mismatch once it passes its checks, and recorded as
// a failed validation when it does not.
TEST_F(VendorsTest, ACommitOfOneMemberSendsOnlyAHeldVendorThatValidates) {
  State().session.errorMode = false;
  auto* vendors = Master<Vendors>("Vendors");
  const com::ComPtr<com::IDispatch> list(vendors);
  auto florist = vendors->Add("Florist");
  auto elsewhere = com::MakeObject<Vendor>();
  elsewhere->SetGuardedName("Caterer");
  auto tooLong = com::MakeObject<Vendor>();
  tooLong->SetGuardedName(std::string(42, 'n'));
  auto customer = com::MakeObject<Customer>();
  customer->SetName("Hall");
  auto unnamed = com::MakeObject<Customer>();
  const std::string failed = "800403F3|0|Indicated object failed validation.  Check object's errors for details.;";
  const struct {
    const char* what;
    com::Variant member;
    std::uint32_t raised;
    std::string errors;
  } cases[] = {
      {"a vendor the list does not hold", com::Variant(elsewhere.get()), 0,
       "800403FE|Vendor|The specified object is not a member of the collection;"},
      {"a vendor that fails its checks", com::Variant(tooLong.get()), 0, failed},
      {"a customer that passes its checks", com::Variant(customer.get()), 13, ""},
      {"a customer that fails its checks", com::Variant(unnamed.get()), 0, failed},
  };
  for (const auto& c : cases) {
    const auto sent = processor->sent.size();
    EXPECT_EQ(ErrorOf([&] { com::Call(list, "Commit", c.member); }), c.raised) << c.what;
    EXPECT_EQ(processor->sent.size(), sent) << c.what;
    if (!c.raised) {
      EXPECT_EQ(Entries(*vendors->Errors()), c.errors) << c.what;
    }
  }
  processor->replies = {Reply(testing::AcceptedName("VendorAddRs", 1, "Vendor", "8-7", "Florist"))};
  EXPECT_EQ(com::Call(list, "Commit", com::Variant::Nothing()).ToInt32(), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(florist->ListID(), "8-7");
  EXPECT_EQ(vendors->Item(com::Variant("Florist")).get(), florist.get());
}

// A refused add leaves the vendor New under its pending key; the list names it by that key, the
// vendor's own errors say why: a name in use, or the package's message after its marker.
TEST_F(VendorsTest, ARefusedAddKeepsTheVendorUnderItsPendingKey) {
  const struct {
    const char* status;
    const char* message;
    std::string own;
  } cases[] = {
      {"3100", "The name is already in use.", "800403F9|Name|Name specified already exists on file;"},
      {"3170", "There was an error when saving. QuickBooks error message: The vendor is busy.",
       "800403E9|QuickBooks: |The vendor is busy.;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto* vendors = Master<Vendors>("Vendors");
    vendors->Clear();
    auto florist = vendors->Add("Florist");
    const std::string pending = florist->CollectionKey();
    processor->replies = {Reply(std::string("<VendorAddRs requestID=\"1\" statusCode=\"") + c.status +
                                "\" statusSeverity=\"Error\" statusMessage=\"" + c.message + "\"/>")};
    EXPECT_EQ(ErrorOf([&] { vendors->Commit(); }), 0x800403FFu);
    EXPECT_EQ(Entries(*vendors->Errors()),
              "800403FA|" + pending + "|Indicated object failed commit.  Check object's errors for details.;");
    EXPECT_EQ(Entries(*florist->Errors()), c.own);
    EXPECT_EQ(florist->ObjectState(), qoObjectStateNew);
    EXPECT_EQ(vendors->Item(com::Variant(pending)).get(), florist.get());
  }
}

// A lookup of several vendors that the package answers in part (500, some not there) records the
// status and loads none of what came back: the list stays as it was.
TEST_F(VendorsTest, ALookupOfManyThatMissesSomeLoadsNothing) {
  auto* vendors = Master<Vendors>("Vendors");
  vendors->AddObject(Loaded<Vendor>("<VendorRet><ListID>8-9</ListID><Name>Florist</Name></VendorRet>"));
  const std::function<void()> lookups[] = {[&] { vendors->GetMultiple({"Print Shop", "Nobody"}); },
                                           [&] { vendors->GetByListIDs({"8-1", "8-404"}); }};
  for (const auto& lookup : lookups) {
    processor->replies = {Reply("<VendorQueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Warn\" "
                                "statusMessage=\"The query request has not been fully completed.\"><VendorRet><ListID>8-1"
                                "</ListID><Name>Print Shop</Name></VendorRet></VendorQueryRs>")};
    lookup();
    EXPECT_EQ(vendors->Count(), 1);
    EXPECT_TRUE(vendors->ItemExists(com::Variant("Florist")));
    EXPECT_EQ(Entries(*vendors->Errors()), "000001F4||The query request has not been fully completed.;");
  }
}

// A commit's request ids are 16-bit: 32767 elements still commit, one more overflows before
// anything is sent.
TEST_F(VendorsTest, ACommitOfMoreThan32767ElementsOverflowsUnsent) {
  auto* vendors = Master<Vendors>("Vendors");
  for (int i = 0; i < 32767; ++i) {
    const std::string name = "V" + std::to_string(i);
    vendors->AddObject(Loaded<Vendor>("<VendorRet><ListID>8-" + std::to_string(i) + "</ListID><Name>" + name +
                                      "</Name></VendorRet>"));
  }
  const auto sent = processor->sent.size();
  EXPECT_EQ(vendors->Commit(), 0);  // every one Clean: nothing to send
  vendors->Add("One more");
  EXPECT_EQ(ErrorOf([&] { vendors->Commit(); }), 6u);
  EXPECT_EQ(processor->sent.size(), sent);
}

// Queries and commits share the list's builder: in the error mode a commit with nothing to send
// raises the status the last query left there, and a clean query lets it pass.
TEST_F(VendorsTest, ACommitWithNothingToSendRaisesTheLastQueryStatus) {
  auto* vendors = Master<Vendors>("Vendors");
  processor->replies = {Reply("<VendorQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"busy\"/>")};
  vendors->GetByNameRange("A", "B");
  const auto sent = processor->sent.size();
  EXPECT_EQ(ErrorOf([&] { vendors->Commit(); }), 3000u);
  EXPECT_EQ(processor->sent.size(), sent);
  processor->replies = {Reply("<VendorQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>")};
  vendors->GetByNameRange("A", "B");
  EXPECT_EQ(vendors->Commit(), 0);
}

// A vendor or customer written in the answer form counts as no request; the same New elements
// make add requests.
TEST_F(VendorsTest, TheAnswerFormIsNoRequestToSend) {
  auto* vendors = Master<Vendors>("Vendors");
  vendors->Add("Florist");
  auto* customers = Master<Customers>("Customers");
  ASSERT_TRUE(customers);
  customers->Add("Hall");
  for (qcList* list : {static_cast<qcList*>(vendors), static_cast<qcList*>(customers)}) {
    xmlBldr answer, request;
    EXPECT_FALSE(list->AddRequests(answer, true));
    EXPECT_TRUE(list->AddRequests(request, false));
  }
}

// From qbXML 3.0 the answer is the custom fields' commit, even when the application's failed;
// below it the application fields' alone.
TEST_F(VendorsTest, SavingDataExtensionsAnswersTheLastCommitMade) {
  const std::string owner = "{A1000000-0000-0000-0000-000000000001}";
  State().session.dataExtensionsGUID = owner;
  State().session.errorMode = false;
  processor->replies.push_back(Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>" + owner +
                                     "</OwnerID><DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                                     "<AssignToObject>Vendor</AssignToObject></DataExtDefRet></DataExtDefQueryRs>"));
  for (const auto& [version, answer] : std::vector<std::pair<std::int64_t, bool>>{{20000, true}, {60000, false}}) {
    State().session.versionNumber = version;
    auto v = Loaded<Vendor>(kRead);
    v->ApplicationFields()->Item(com::Variant("Fund"))->SetValue(com::Variant("General"));
    processor->replies.push_back(Reply("<DataExtAddRs requestID=\"1\" statusCode=\"3140\" statusSeverity=\"Error\" "
                                       "statusMessage=\"There is no vendor of that id.\"/>"));
    const auto sent = processor->sent.size();
    EXPECT_EQ(v->SaveDataExtensions("8-1"), answer) << version;
    EXPECT_EQ(processor->sent.size(), sent + 1) << version;  // the empty custom fields send nothing
    EXPECT_EQ(v->ApplicationFields()->Errors()->Count(), 1) << version;
  }
}


}  // namespace
}  // namespace tandrel
