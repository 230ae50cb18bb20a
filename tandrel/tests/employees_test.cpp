// Employees over a canned processor: the guard as a table of state, version and setter, the
// checks, and the add and modify bodies by version and edition as golden texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canned_company.h"
#include "com/late.h"
#include "query_texts.h"
#include "tandrel/LibraryState.h"
#include "tandrel/names/Employees.h"
#include "tandrel/payroll/PayrollItemWages.h"
#include "tandrel/qcTimeInterval.h"
#include "tandrel/simplelists/Classes.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {
namespace {

using EmployeesTest = testing::CannedCompanyTest;
using testing::Loaded;
using testing::Written;
constexpr auto ErrorOf = testing::RaisedNumber;

const char* kRead =
    "<EmployeeRet><ListID>8-1</ListID><EditSequence>7</EditSequence><Name>Pat Lee</Name><IsActive>true</IsActive>"
    "<FirstName>Pat</FirstName><LastName>Lee</LastName><SSN>123-45-6789</SSN><EmployeeType>Regular</EmployeeType>"
    "<EmployeePayrollInfo><PayPeriod>Biweekly</PayPeriod><UseTimeDataToCreatePaychecks>UseTimeData"
    "</UseTimeDataToCreatePaychecks></EmployeePayrollInfo></EmployeeRet>";

TEST_F(EmployeesTest, TheGuardByStateVersionAndSetter) {
  struct Case {
    bool read;
    std::int64_t version;
    const char* setter;
    std::function<void(Employee&)> set;
    std::uint32_t raises;
  };
  const auto first = [](Employee& e) { e.SetText(Employee::kFirstName, "Sam"); };
  const auto active = [](Employee& e) { e.SetIsActive(false); };
  const auto mobile = [](Employee& e) { e.SetText(Employee::kMobile, "555"); };
  const auto type = [](Employee& e) { e.SetEmployeeType(2); };
  const auto hired = [](Employee& e) { e.SetDate(Employee::kHiredDate, com::Date{45000}); };
  const auto ssn = [](Employee& e) { e.SetSSN("987-65-4321"); };
  const std::vector<Case> cases = {
      {true, 20000, "FirstName", first, 0},         {true, 20000, "IsActive", active, 0x800403EAu},
      {true, 20000, "Mobile", mobile, 0x800403EDu}, {false, 20000, "IsActive", active, 0},
      {false, 20000, "EmployeeType", type, 0},      {false, 20000, "SSN", ssn, 0},
      {false, 20000, "Mobile", mobile, 0x800403EDu}, {true, 130000, "EmployeeType", type, 0x800403EAu},
      {true, 130000, "HiredDate", hired, 0x800403EAu}, {true, 30000, "IsActive", active, 0},
  };
  for (const Case& c : cases) {
    State().session.versionNumber = c.version;
    auto e = c.read ? Loaded<Employee>(kRead) : com::MakeObject<Employee>();
    const std::string before = Written(*e, true);
    EXPECT_EQ(ErrorOf([&] { c.set(*e); }), c.raises) << c.setter << " at " << c.version;
    if (c.raises) {
      EXPECT_EQ(Written(*e, true), before) << c.setter;
      EXPECT_EQ(e->ObjectState(), c.read ? qoObjectStateClean : qoObjectStateNew) << c.setter;
    } else {
      EXPECT_EQ(e->ObjectState(), c.read ? qoObjectStateDirty : qoObjectStateNew) << c.setter;
    }
  }
  // Only the package's own time-data texts are kept, letter case included; any other text is
  // dropped without an error, and the record has become Dirty all the same.
  State().session.versionNumber = 130000;
  auto e = Loaded<Employee>(kRead);
  e->SetUseTimeDataToCreatePayChecks("donotusetimedata");
  EXPECT_EQ(e->UseTimeDataToCreatePayChecks(), "UseTimeData");
  EXPECT_EQ(e->ObjectState(), qoObjectStateDirty);
  e->SetUseTimeDataToCreatePayChecks("DoNotUseTimeData");
  EXPECT_EQ(e->UseTimeDataToCreatePayChecks(), "DoNotUseTimeData");
  e->SetUseTimeDataToCreatePayChecks("sometimes");
  EXPECT_EQ(e->UseTimeDataToCreatePayChecks(), "DoNotUseTimeData");
  e->SetUseTimeDataToCreatePayChecks("");
  EXPECT_EQ(e->UseTimeDataToCreatePayChecks(), "");
  EXPECT_EQ(e->PayFrequency(), 3);
}

// A read employee whose only change is in its address or its earnings lines still shows Clean,
// yet a commit sends it as a modify request; one with nothing changed is not sent at all.
TEST_F(EmployeesTest, ACleanEmployeeWithAChangedPartShowsCleanAndIsSentAsAModify) {
  auto* employees = Master<Employees>("Employees");
  ASSERT_TRUE(employees);
  auto read = Loaded<Employee>(kRead);
  employees->AddObject(read);
  EXPECT_EQ(employees->Commit(), 0);
  EXPECT_TRUE(processor->sent.empty());

  read->GetAddress()->SetCity("Leeds");
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  EXPECT_TRUE(read->Validate());
  processor->replies = {testing::Reply("<EmployeeModRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                                       "statusMessage=\"Status OK\">" +
                                       std::string(kRead).replace(std::string(kRead).find("<EditSequence>7"), 15,
                                                                  "<EditSequence>8") +
                                       "</EmployeeModRs>")};
  EXPECT_EQ(employees->Commit(), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  const std::string body = testing::MessageBody(processor->sent.back());
  EXPECT_EQ(body.rfind("<EmployeeModRq requestID = \"1\"><EmployeeMod><ListID>8-1</ListID><EditSequence>7</EditSequence>", 0), 0u)
      << body;
  EXPECT_NE(body.find("<City>Leeds</City>"), std::string::npos) << body;
  EXPECT_EQ(read->EditSequence(), "8");
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
}

// After a commit every held employee's fields are saved under its ListID: one that was not sent,
// and one whose add the package refused, whose ListID is still empty.
TEST_F(EmployeesTest, ACommitSavesTheFieldsOfEveryHeldEmployee) {
  State().session.errorMode = false;
  auto* employees = Master<Employees>("Employees");
  auto read = Loaded<Employee>(kRead);
  employees->AddObject(read);
  auto fresh = employees->Add("Sam");
  processor->replies = {testing::Reply("<DataExtDefQueryRs statusCode=\"0\"/>")};
  read->CustomFields()->Item(com::Variant("Colour"))->SetValue(com::Variant("Red"));
  fresh->CustomFields()->Item(com::Variant("Colour"))->SetValue(com::Variant("Blue"));
  processor->sent.clear();
  processor->replies = {testing::Reply("<EmployeeAddRs requestID=\"2\" statusCode=\"3100\" statusMessage=\"taken\"/>")};
  employees->Commit();
  std::vector<std::string> saved;
  for (const auto& message : processor->sent)
    if (message.find("<DataExtAddRq") != std::string::npos) saved.push_back(message);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_NE(saved[0].find("<ListObjRef><ListID>8-1</ListID></ListObjRef><DataExtValue>Red"), std::string::npos);
  EXPECT_NE(saved[1].find("<DataExtValue>Blue"), std::string::npos);
  EXPECT_EQ(fresh->ListID(), "");
}

// Saving an employee's fields commits the application's fields, then from qbXML 3.0 the custom
// fields, and answers True (a failure) by the last commit made: from 3.0 a refused application
// field alone answers False.
TEST_F(EmployeesTest, SavingTheFieldsAnswersByTheLastCommitMade) {
  State().session.errorMode = false;
  State().session.dataExtensionsGUID = "{A1000000-0000-0000-0000-000000000001}";
  const std::string ok = "statusCode=\"0\"", refused = "statusCode=\"3140\" statusMessage=\"No such record\"";
  struct Case {
    std::int64_t version;
    std::string application, custom;  // the statuses of the two commits; none when not sent
    bool failed;
    std::size_t sent;
  };
  const Case cases[] = {
      {60000, refused, ok, false, 2}, {60000, ok, refused, true, 2}, {30000, refused, ok, false, 2},
      {20000, refused, "", true, 1},  {20000, ok, "", false, 1},
  };
  processor->replies = {testing::Reply(
      "<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>{A1000000-0000-0000-0000-000000000001}</OwnerID>"
      "<DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>Employee</AssignToObject>"
      "</DataExtDefRet></DataExtDefQueryRs>")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    State().session.versionNumber = c.version;
    auto e = Loaded<Employee>(kRead);
    e->ApplicationFields()->Item(com::Variant("Fund"))->SetValue(com::Variant("General"));
    e->CustomFields()->Item(com::Variant("Colour"))->SetValue(com::Variant("Red"));
    processor->sent.clear();
    processor->replies = {testing::Reply("<DataExtAddRs requestID=\"1\" " + c.application + "/>")};
    if (!c.custom.empty()) processor->replies.push_back(testing::Reply("<DataExtAddRs requestID=\"1\" " + c.custom + "/>"));
    EXPECT_EQ(e->SaveDataExtensions("8-1"), c.failed);
    ASSERT_EQ(processor->sent.size(), c.sent);
    EXPECT_NE(processor->sent.front().find("<DataExtName>Fund</DataExtName>"), std::string::npos);
    if (c.sent == 2) EXPECT_NE(processor->sent.back().find("<DataExtName>Colour</DataExtName>"), std::string::npos);
  }
}

// The class is resolved as it is named: a name the company does not know is refused after the
// guard has run, keeping the old class; an empty name clears it and no reference goes out.
TEST_F(EmployeesTest, TheClassIsResolvedAndAnUnknownOneRefused) {
  State().session.versionNumber = 130000;
  auto* classes = Master<Classes>("Classes");
  ASSERT_TRUE(classes);
  classes->AddObject(Loaded<Class>(testing::ClassRet("10-1", "Dept")));
  auto e = Loaded<Employee>(kRead);
  e->SetClass("Dept");
  EXPECT_EQ(e->Class(), "Dept");
  processor->replies = {testing::Reply("<ClassQueryRs requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" "
                                       "statusMessage=\"No match\"/>")};
  EXPECT_EQ(ErrorOf([&] { e->SetClass("Nowhere"); }), 0x800407DDu);
  EXPECT_EQ(e->Class(), "Dept");
  EXPECT_EQ(e->ObjectState(), qoObjectStateDirty);
  EXPECT_NE(Written(*e).find("<ClassRef>"), std::string::npos);
  e->SetClass("");
  EXPECT_EQ(e->Class(), "");
  EXPECT_EQ(Written(*e).find("ClassRef"), std::string::npos);
}

// What a reply brings and where it goes out again: the suffix in the add body and the answer
// form, never in a modify; the fax kept and never written; user data back as text. An employee
// has no parent, level or children.
TEST_F(EmployeesTest, WhatAReplyBringsAndWhereItGoesOutAgain) {
  State().session.versionNumber = 130000;
  auto e = Loaded<Employee>("<EmployeeRet><ListID>8-1</ListID><EditSequence>7</EditSequence><Name>Pat Lee</Name>"
                            "<Suffix>Jr</Suffix><Fax>555-0101</Fax></EmployeeRet>");
  EXPECT_EQ(e->GetText<Employee::kFax>(), "555-0101");
  EXPECT_NE(Written(*e).find("<Suffix>Jr</Suffix>"), std::string::npos);
  xmlBldr mod;
  e->XMLModify(mod);
  EXPECT_EQ(mod.GetXML().ToString().find("Suffix"), std::string::npos);
  e->SetUserData(com::Variant(std::int32_t{5}));
  const std::string image = Written(*e, true);
  EXPECT_NE(image.find("<Suffix>Jr</Suffix>"), std::string::npos) << image;
  EXPECT_EQ(image.size() - image.rfind("<UserData>5</UserData>"), std::string("<UserData>5</UserData>").size()) << image;
  for (const std::string& body : {Written(*e), mod.GetXML().ToString(), image})
    EXPECT_EQ(body.find("Fax"), std::string::npos) << body;
  auto back = Loaded<Employee>("<EmployeeRet>" + image + "</EmployeeRet>");
  EXPECT_EQ(back->UserData().ToString(), "5");
  EXPECT_TRUE(back->UserData().IsString());

  EXPECT_EQ(e->Parent(), "");
  EXPECT_EQ(e->Sublevel(), 0);
  EXPECT_FALSE(e->SupportsChildren());
  EXPECT_FALSE(e->Children());
}

TEST_F(EmployeesTest, ChecksAndTheTaxNumberByEdition) {
  struct Case {
    std::string first, last;
    std::vector<std::uint32_t> errors;
  };
  const std::string long26(26, 'p');
  for (const Case& c : std::vector<Case>{{"", "", {0x800405E5u}}, {"Pat", "PAT", {}}, {"Pat", "Pat", {0x800405E5u}},
                                         {long26, long26, {0x800405DEu, 0x800405DEu}}}) {
    auto e = com::MakeObject<Employee>();
    e->SetName("Pat");
    e->SetText(Employee::kFirstName, c.first);
    e->SetText(Employee::kLastName, c.last);
    e->Validate();
    std::vector<std::uint32_t> got;
    for (std::int32_t i = 1; i <= e->Errors()->Count(); ++i) got.push_back(std::uint32_t(e->Errors()->Item(com::Variant(i))->Number()));
    EXPECT_EQ(got, c.errors) << c.first << "/" << c.last;
  }

  // The name: 41 characters pass, 42 fail on "Name"; an empty one gives only the null error.
  for (const auto& [length, error] : {std::pair<std::size_t, std::uint32_t>{41, 0}, {42, 0x800403F5u}, {0, 0x800403F4u}}) {
    auto e = com::MakeObject<Employee>();
    e->SetName(std::string(length, 'n'));
    e->SetText(Employee::kFirstName, "Pat");
    EXPECT_EQ(e->Validate(), error == 0) << length;
    if (error == 0) continue;
    ASSERT_EQ(e->Errors()->Count(), 1) << length;
    EXPECT_EQ(static_cast<std::uint32_t>(e->Errors()->Item(com::Variant(1))->Number()), error) << length;
    EXPECT_EQ(e->Errors()->Item(com::Variant(1))->Field(), "Name") << length;
  }

  struct Edition {
    bool us, uk, au;
    std::string taxElement;  // "" none
  };
  for (const Edition& ed : std::vector<Edition>{{true, false, false, "SSN"}, {false, false, false, "SIN"},
                                                {false, true, false, "NiNumber"}, {false, false, true, ""}}) {
    State().session.isUSProduct = ed.us;
    State().session.isUK = ed.uk;
    State().session.isAustralian = ed.au;
    auto e = com::MakeObject<Employee>();
    e->SetSSN("123");
    const std::string body = Written(*e);
    if (ed.taxElement.empty()) {
      EXPECT_EQ(body.find(">123<"), std::string::npos);
    } else {
      EXPECT_NE(body.find("<" + ed.taxElement + ">123</" + ed.taxElement + ">"), std::string::npos) << body;
    }
  }
}

// The length limits at their bounds: a new record fails one step past each, with its own
// number and field; a record read from the package is not checked at all.
TEST_F(EmployeesTest, LengthLimitsAtTheirBoundsAndAReadRecordUnchecked) {
  struct Case {
    const char* field;
    std::function<void(Employee&, std::size_t)> set;
    std::size_t passes;
    std::uint32_t error;
    const char* label;
  };
  const auto text = [](Employee::Text f) { return [f](Employee& e, std::size_t n) { e.SetText(f, std::string(n, 'x')); }; };
  const std::vector<Case> cases = {
      {"Email", text(Employee::kEmail), 99, 0x800405E1u, "Email"},
      {"AccountNumber", text(Employee::kAccountNumber), 99, 0x800405E3u, "Account Number"},
      {"SSN", [](Employee& e, std::size_t n) { e.SetSSN(std::string(n, '1')); }, 15, 0x80040835u, "SSN"},
  };
  for (const Case& c : cases) {
    for (const std::size_t length : {c.passes, c.passes + 1}) {
      auto e = com::MakeObject<Employee>();
      e->SetName("Pat Lee");
      e->SetText(Employee::kFirstName, "Pat");
      c.set(*e, length);
      const bool passes = length == c.passes;
      EXPECT_EQ(e->Validate(), passes) << c.field << " " << length;
      if (passes) continue;
      ASSERT_EQ(e->Errors()->Count(), 1) << c.field;
      EXPECT_EQ(static_cast<std::uint32_t>(e->Errors()->Item(com::Variant(1))->Number()), c.error) << c.field;
      EXPECT_EQ(e->Errors()->Item(com::Variant(1))->Field(), c.label) << c.field;
    }
  }
  const std::string longName(50, 'n'), longEmail(120, 'e');
  auto read = Loaded<Employee>("<EmployeeRet><ListID>8-1</ListID><Name>" + longName + "</Name><FirstName>Same</FirstName>"
                               "<LastName>Same</LastName><Email>" + longEmail + "</Email></EmployeeRet>");
  EXPECT_TRUE(read->Validate());
  EXPECT_EQ(read->Errors()->Count(), 0);
}

TEST_F(EmployeesTest, BodiesByVersion) {
  auto fresh = com::MakeObject<Employee>();
  fresh->SetName("Pat Lee");
  fresh->SetText(Employee::kFirstName, "Pat");
  State().session.versionNumber = 20000;
  EXPECT_EQ(Written(*fresh),
            "<Name>Pat Lee</Name><IsActive>1</IsActive><FirstName>Pat</FirstName><EmployeePayrollInfo>"
            "<IsUsingTimeDataToCreatePaychecks>false</IsUsingTimeDataToCreatePaychecks></EmployeePayrollInfo>");
  State().session.versionNumber = 130000;
  EXPECT_EQ(Written(*fresh), "<IsActive>1</IsActive><FirstName>Pat</FirstName><EmployeePayrollInfo></EmployeePayrollInfo>");
  State().session.versionNumber = 11000;
  EXPECT_EQ(Written(*fresh), "<Name>Pat Lee</Name><IsActive>1</IsActive><FirstName>Pat</FirstName>");

  State().session.versionNumber = 130000;
  auto read = Loaded<Employee>(kRead);
  xmlBldr b;
  read->XMLModify(b);
  EXPECT_EQ(b.GetXML().ToString(),
            "<ListID>8-1</ListID><EditSequence>7</EditSequence><IsActive>1</IsActive><Salutation></Salutation><FirstName>Pat"
            "</FirstName><MiddleName></MiddleName><LastName>Lee</LastName><EmployeeAddress><Addr1></Addr1><Addr2></Addr2>"
            "<City></City><State></State><PostalCode></PostalCode></EmployeeAddress><PrintAs></PrintAs><Phone></Phone>"
            "<Mobile></Mobile><Pager></Pager><PagerPIN></PagerPIN><AltPhone></AltPhone><Email></Email><Notes></Notes>"
            "<EmployeePayrollInfoMod><PayPeriod>Biweekly</PayPeriod><UseTimeDataToCreatePaychecks>UseTimeData"
            "</UseTimeDataToCreatePaychecks></EmployeePayrollInfoMod>");
  // An empty time-data text still goes out in a modify, as "NotSet"; a non-US edition's modify
  // carries no mobile, pager or notes.
  read->SetUseTimeDataToCreatePayChecks("");
  State().session.isUSProduct = false;
  xmlBldr other;
  read->XMLModify(other);
  const std::string mod = other.GetXML().ToString();
  EXPECT_NE(mod.find("<UseTimeDataToCreatePaychecks>NotSet</UseTimeDataToCreatePaychecks>"), std::string::npos) << mod;
  for (const char* absent : {"<Mobile>", "<Pager>", "<PagerPIN>", "<Notes>"})
    EXPECT_EQ(mod.find(absent), std::string::npos) << absent;
}

// An employee type or gender outside its enumeration, also one whose low 16 bits alone name a
// value (65539 would be Statutory, 65538 Female), stops the commit at the add body: nothing is
// sent and the employee stays New with its value; its record image is refused the same way. A
// value inside the enumeration is sent by its key.
TEST_F(EmployeesTest, ATypeOrGenderOutsideItsEnumerationIsAnUnknownCode) {
  auto* employees = Master<Employees>("Employees");
  ASSERT_TRUE(employees);
  struct Case {
    bool gender;
    std::int32_t code;
    const char* written;  // nullptr: refused
  };
  const Case cases[] = {
      {false, 65536, nullptr}, {false, 65539, nullptr}, {false, -1, nullptr},
      {false, 3, "<EmployeeType>Statutory</EmployeeType>"},
      {true, 65536, nullptr},  {true, 65538, nullptr},  {true, 65539, nullptr}, {true, -1, nullptr},
      {true, 2, "<Gender>Female</Gender>"},
  };
  const std::string unknown = "800403EB Tandrel: TypeCodes: Unknown Code";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gender ? "gender " : "type ") + std::to_string(c.code));
    employees->Clear();
    processor->sent.clear();
    auto employee = employees->Add("Sam Lee", "Sam", "Lee");
    c.gender ? employee->SetGender(c.code) : employee->SetEmployeeType(c.code);
    const auto held = [&] { return c.gender ? employee->Gender() : employee->EmployeeType(); };
    if (!c.written) {
      EXPECT_EQ(testing::RaisedText([&] { employees->Commit(); }), unknown);
      EXPECT_TRUE(processor->sent.empty());
      EXPECT_EQ(employee->ObjectState(), qoObjectStateNew);
      EXPECT_EQ(held(), c.code);
      EXPECT_EQ(testing::RaisedText([&] { Written(*employee, true); }), unknown);
      continue;
    }
    processor->replies = {testing::Reply(testing::AcceptedName("EmployeeAddRs", 1, "Employee", "8-1", "Sam Lee"))};
    EXPECT_EQ(employees->Commit(), 0);
    ASSERT_EQ(processor->sent.size(), 1u);
    EXPECT_NE(processor->sent[0].find(c.written), std::string::npos) << processor->sent[0];
    EXPECT_EQ(employee->ObjectState(), qoObjectStateClean);
  }
}

TEST_F(EmployeesTest, TimeIntervalsReadAndWriteDurations) {
  struct Case {
    const char* text;
    std::int32_t hours, minutes, seconds;
    const char* written;
  };
  const std::vector<Case> cases = {
      {"PT8H30M0S", 8, 30, 0, "PT8H30M0S"}, {"PT45M", 0, 45, 0, "PT0H45M0S"}, {"pt2h", 2, 0, 0, "PT2H0M0S"},
      {"PT1.5H", 2, 0, 0, "PT2H0M0S"},     {"PT2.5H", 2, 0, 0, "PT2H0M0S"},  {"PT90M", 0, 90, 0, "PT0H90M0S"},
      {"PTxH", 0, 0, 0, "PT0H0M0S"},      {"PT0H0M1S", 0, 0, 1, "PT0H0M1S"}, {"PT-1.5H", -2, 0, 0, "PT-2H0M0S"},
      // Only a decimal number is read before a letter: no hexadecimal, infinity or NaN.
      {"PT0X1AH", 0, 0, 0, "PT0H0M0S"},    {"PTNANH", 0, 0, 0, "PT0H0M0S"},  {"PTINFH2M", 0, 2, 0, "PT0H2M0S"},
      {"PT 1E1H", 10, 0, 0, "PT10H0M0S"},  {"PT1E-999H", 0, 0, 0, "PT0H0M0S"},
  };
  for (const Case& c : cases) {
    auto t = com::MakeObject<qcTimeInterval>();
    t->FromString(c.text);
    EXPECT_EQ(t->Hours(), c.hours) << c.text;
    EXPECT_EQ(t->Minutes(), c.minutes) << c.text;
    EXPECT_EQ(t->Seconds(), c.seconds) << c.text;
    EXPECT_EQ(t->ToQBString(), c.written) << c.text;
    EXPECT_EQ(t->IsZero(), c.hours + c.minutes + c.seconds == 0) << c.text;
  }
}

TEST_F(EmployeesTest, ATooLargeDurationOverflowsAfterTheFieldsBeforeIt) {
  for (const char* text : {"PT5H3000000000M", "PT5H1E999M"}) {
    auto t = com::MakeObject<qcTimeInterval>();
    t->SetMinutes(4);
    EXPECT_EQ(ErrorOf([&] { t->FromString(text); }), 6u) << text;
    EXPECT_EQ(t->Hours(), 5) << text;
    EXPECT_EQ(t->Minutes(), 4) << text;
  }
}

// A reply text a coded field does not know: the type and the gender miss their enumeration's
// key, the pay period is the library's invalid enumeration string, a Boolean a type mismatch.
// The fields read before the fault keep their new values.
TEST_F(EmployeesTest, AnUnknownCodedTextInAReplyFailsItsLookup) {
  struct Fault {
    const char* element;
    std::uint32_t error;
  };
  const Fault faults[] = {
      {"<EmployeeType>Boss</EmployeeType>", 5u},
      {"<Gender>Unknown</Gender>", 5u},
      {"<EmployeePayrollInfo><PayPeriod>Fortnightly</PayPeriod></EmployeePayrollInfo>", 0x800403F0u},
      {"<IsActive>maybe</IsActive>", 13u},
  };
  for (const Fault& f : faults) {
    auto e = com::MakeObject<Employee>();
    xml::Document ret;
    ASSERT_TRUE(ret.LoadXml(std::string("<EmployeeRet><Name>Kim</Name>") + f.element + "</EmployeeRet>"));
    EXPECT_EQ(ErrorOf([&] { e->FromDom(*ret.documentElement()); }), f.error) << f.element;
    EXPECT_EQ(e->Name(), "Kim") << f.element;
  }
  // Keys compare without letter case.
  auto e = Loaded<Employee>("<EmployeeRet><Name>Kim</Name><EmployeeType>officer</EmployeeType><Gender>FEMALE</Gender></EmployeeRet>");
  EXPECT_EQ(e->EmployeeType(), 2);
  EXPECT_EQ(e->Gender(), 2);
}

TEST_F(EmployeesTest, AddOnAReadListAndFaultsWhileReading) {
  auto* wages = Master<PayrollItemWages>("PayrollItemWages");
  ASSERT_TRUE(wages);
  for (const char* ret : {"<PayrollItemWageRet><ListID>9-1</ListID><Name>Hourly</Name></PayrollItemWageRet>",
                          "<PayrollItemWageRet><ListID>9-2</ListID><Name>Salary</Name></PayrollItemWageRet>"})
    wages->AddObject(Loaded<PayrollItemWage>(ret));
  auto read = Loaded<Employee>(std::string(kRead).replace(
      std::string(kRead).find("</EmployeePayrollInfo>"), 0,
      "<Earnings><PayrollItemWageRef><ListID>9-1</ListID><FullName>Hourly</FullName></PayrollItemWageRef>"
      "<Rate>15.00</Rate></Earnings><VacationHours><HoursAvailable>PT1H0M0S</HoursAvailable></VacationHours>"));
  auto earnings = read->EarningsTypes();
  ASSERT_EQ(earnings->ObjectState(), qoObjectStateClean);
  auto line = earnings->Add("Salary", com::Currency{15000000});
  EXPECT_EQ(earnings->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(line->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(earnings->Item(com::Variant("sALARY")).get(), line.get());
  EXPECT_EQ(earnings->Count(), 2);
  // A name already held is the collection's duplicate key.
  EXPECT_EQ(ErrorOf([&] { earnings->Add("HOURLY"); }), 457u);
  EXPECT_EQ(earnings->Count(), 2);
  // The intervals of a read record take any value and leave it Clean.
  auto vacation = read->VacationTime();
  vacation->TimeAvailable()->SetHours(7);
  EXPECT_EQ(vacation->TimeAvailable()->Hours(), 7);
  EXPECT_EQ(vacation->ObjectState(), qoObjectStateClean);

  struct Fault {
    const char* hours;
    std::uint32_t error;
  };
  const Fault faults[] = {
      {"<AccrualPeriod>EveryYear</AccrualPeriod>", 0x800403F0u},
      {"<IsResettingHoursEachNewYear>maybe</IsResettingHoursEachNewYear>", 13u},
  };
  for (const Fault& f : faults) {
    auto fresh = com::MakeObject<empAccruedTime>();
    xml::Document hours;
    ASSERT_TRUE(hours.LoadXml(std::string("<SickHours>") + f.hours + "</SickHours>"));
    EXPECT_EQ(ErrorOf([&] { fresh->LoadFromDom(*hours.documentElement()); }), f.error) << f.hours;
  }
  auto fresh = com::MakeObject<empAccruedTime>();
  xml::Document hours;
  ASSERT_TRUE(hours.LoadXml("<SickHours><IsResettingHoursEachNewYear>TRUE</IsResettingHoursEachNewYear>"
                            "<AccrualPeriod>EveryHourOnPaycheck</AccrualPeriod></SickHours>"));
  fresh->LoadFromDom(*hours.documentElement());
  EXPECT_TRUE(fresh->ResetEachYear());
  EXPECT_EQ(fresh->AccrualPeriod(), 3);
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateClean);
}

TEST_F(EmployeesTest, EarningsAndAccruedTimeChangeAsTheyMay) {
  auto* wages = Master<PayrollItemWages>("PayrollItemWages");
  ASSERT_TRUE(wages);
  wages->AddObject(Loaded<PayrollItemWage>(
      "<PayrollItemWageRet><ListID>9-1</ListID><Name>Hourly</Name><WageType>HourlyRegular</WageType></PayrollItemWageRet>"));
  auto read = Loaded<Employee>(std::string(kRead).replace(std::string(kRead).find("</EmployeePayrollInfo>"), 0,
                                                          "<Earnings><PayrollItemWageRef><ListID>9-1</ListID><FullName>Hourly"
                                                          "</FullName></PayrollItemWageRef><Rate>15.00</Rate></Earnings>"
                                                          "<SickHours><HoursAvailable>PT8H0M0S</HoursAvailable>"
                                                          "<AccrualPeriod>EveryPaycheck</AccrualPeriod></SickHours>"));
  auto earnings = read->EarningsTypes();
  ASSERT_EQ(earnings->Count(), 1);
  EXPECT_EQ(read->SickTime()->TimeAvailable()->Hours(), 8);
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  // A rate change on a read line makes the list, and so the employee, one to send.
  auto line = earnings->Item(com::Variant("HOURLY"));
  EXPECT_EQ(ErrorOf([&] { line->SetWageItem("Hourly"); }), 0x800403EAu);
  line->SetRateIsPercent(true);
  line->SetRate(com::Currency{25000});
  EXPECT_EQ(earnings->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(read->CommitState(), qoObjectStateDirty);
  EXPECT_EQ(ErrorOf([&] { earnings->Remove(com::Variant(1)); }), 0x800403EAu);
  EXPECT_EQ(ErrorOf([&] { earnings->Add("No Such Item"); }), 0x80040B0Eu);
  EXPECT_EQ(earnings->Count(), 1);
  // A read accrued-time record refuses its period and is never written back.
  EXPECT_EQ(ErrorOf([&] { read->SickTime()->SetAccrualPeriod(1); }), 0x800403EAu);
  xmlBldr b;
  read->XMLModify(b);
  const std::string mod = b.GetXML().ToString();
  EXPECT_NE(mod.find("<Earnings><PayrollItemWageRef><ListID>9-1</ListID></PayrollItemWageRef><RatePercent>2.50</RatePercent>"
                     "</Earnings>"),
            std::string::npos)
      << mod;
  EXPECT_EQ(mod.find("SickHours"), std::string::npos);

  auto fresh = com::MakeObject<Employee>();
  fresh->VacationTime()->SetAccrualPeriod(2);
  EXPECT_EQ(ErrorOf([&] { fresh->VacationTime()->SetAccrualPeriod(3); }), 0x800403EAu);
  fresh->EarningsTypes()->Add("Hourly", com::Currency{150000});
  const std::string add = Written(*fresh);
  EXPECT_NE(add.find("<Earnings><PayrollItemWageRef><FullName>Hourly</FullName></PayrollItemWageRef><Rate>15.00</Rate>"
                     "</Earnings>"),
            std::string::npos)
      << add;
  EXPECT_NE(add.find("<VacationHours><HoursAvailable>PT0H0M0S</HoursAvailable><AccrualPeriod>EveryPaycheck</AccrualPeriod>"
                     "<HoursAccrued>PT0H0M0S</HoursAccrued><MaximumHours>PT0H0M0S</MaximumHours>"
                     "<IsResettingHoursEachNewYear>0</IsResettingHoursEachNewYear></VacationHours>"),
            std::string::npos)
      << add;
}

TEST_F(EmployeesTest, AddSetsEveryArgumentBeforeTheEmployeeJoinsTheList) {
  auto* employees = Master<Employees>("Employees");
  ASSERT_TRUE(employees);
  const com::ComPtr<com::IDispatch> list(employees);
  const com::Variant m = com::Missing();
  const com::Variant kim = com::Call(list, "Add", "Kim Ray", m, m, "Kim", m, "Ray", m, m, m, m, m, m, m, m, "555-0100",
                                       "555-0199");
  EXPECT_EQ(com::Get(kim, "Phone").ToString(), "555-0100");
  EXPECT_EQ(com::Get(kim, "AltPhone").ToString(), "555-0199");
  EXPECT_TRUE(com::Get(kim, "IsActive").ToBool());
  EXPECT_EQ(com::Get(kim, "EmployeeType").ToInt32(), 0);
  EXPECT_EQ(com::Get(kim, "ObjectState").ToInt32(), qoObjectStateNew);

  // A hiring date that is no date fails the call, and the list does not keep a half-made employee.
  EXPECT_NE(ErrorOf([&] {
              com::Call(list, "Add", "Jo Park", m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, "soon");
            }),
            0u);
  EXPECT_EQ(employees->Count(), 1);
  EXPECT_FALSE(employees->ItemExists(com::Variant("Jo Park")));

  // The answer form is no request to send; the same valid New employee makes an add request.
  xmlBldr b;
  EXPECT_FALSE(employees->AddRequests(b, true));
  EXPECT_TRUE(employees->AddRequests(b, false));

  auto own = com::MakeObject<Employees>();
  EXPECT_EQ(ErrorOf([&] { own->Add("Kim Ray"); }), 0x800403FDu);
  EXPECT_EQ(own->Count(), 0);
}

// Every query opens without a requestID and, with the custom fields asked for, ends with the
// owner IDs; the date span says it restricts nothing by status.
TEST_F(EmployeesTest, QueryTextsOpenWithoutARequestID) {
  State().session.versionNumber = 60000;
  auto* employees = Master<Employees>("Employees");
  ASSERT_TRUE(employees);
  employees->SetIncludeDataExtensions(true);
  const std::string owner = "<OwnerID>0</OwnerID>";
  const std::vector<testing::QueryText> cases = {
      {"all", [&] { employees->GetAll(50); },
       "<EmployeeQueryRq><MaxReturned>50</MaxReturned><ActiveStatus>All</ActiveStatus>" + owner + "</EmployeeQueryRq>"},
      {"all, no limit", [&] { employees->GetAll(0); },
       "<EmployeeQueryRq><ActiveStatus>All</ActiveStatus>" + owner + "</EmployeeQueryRq>"},
      {"active", [&] { employees->GetActive(); },
       "<EmployeeQueryRq><ActiveStatus>ActiveOnly</ActiveStatus>" + owner + "</EmployeeQueryRq>"},
      {"by name", [&] { employees->GetByFullName("Lee"); },
       "<EmployeeQueryRq><FullName>Lee</FullName>" + owner + "</EmployeeQueryRq>"},
      {"by id", [&] { employees->GetByListID("8-1"); },
       "<EmployeeQueryRq><ListID>8-1</ListID>" + owner + "</EmployeeQueryRq>"},
      {"range", [&] { employees->GetByNameRange("A", "M", 5); },
       "<EmployeeQueryRq><MaxReturned>5</MaxReturned><NameRangeFilter><FromName>A</FromName><ToName>M</ToName>"
       "</NameRangeFilter>" + owner + "</EmployeeQueryRq>"},
      {"match", [&] { employees->GetByNameMatch("Le", 1); },
       "<EmployeeQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>Le</Name></NameFilter>" + owner +
           "</EmployeeQueryRq>"},
      {"date span", [&] { employees->GetByDateSpan(com::Date{46023}, com::Date{46024}); },
       "<EmployeeQueryRq><ActiveStatus>All</ActiveStatus><FromModifiedDate>2026-01-01T00:00:00</FromModifiedDate>"
       "<ToModifiedDate>2026-01-02T00:00:00</ToModifiedDate>" + owner + "</EmployeeQueryRq>"},
  };
  testing::ExpectQueryTexts(*processor, "<EmployeeQueryRs requestID=\"1\" statusCode=\"1\"/>", cases);
}

// A New employee and a changed read one go out in one request, each under its place in the
// list; a held ListID is answered from the list; a too long salutation fails the list's check
// under that employee's name.
TEST_F(EmployeesTest, CommitNumbersRequestsByPlaceAndTheListAnswersWhatItHolds) {
  State().session.versionNumber = 60000;
  auto* employees = Master<Employees>("Employees");
  ASSERT_TRUE(employees);
  EXPECT_TRUE(employees->Validate());  // an empty list
  auto fresh = employees->Add("Sam Ray", "Sam", "Ray");
  auto read = Loaded<Employee>(kRead);
  employees->AddObject(read);
  processor->sent.clear();
  EXPECT_EQ(employees->GetByListID("8-1").get(), static_cast<qcListObject*>(read.get()));
  EXPECT_TRUE(processor->sent.empty());

  fresh->SetText(Employee::kSalutation, std::string(16, 'M'));
  EXPECT_FALSE(employees->Validate());
  ASSERT_EQ(employees->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(employees->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(employees->Errors()->Item(com::Variant(1))->Field(), "Sam Ray");
  fresh->SetText(Employee::kSalutation, "Mr.");

  read->SetText(Employee::kPhone, "555-0199");
  ASSERT_EQ(read->ObjectState(), qoObjectStateDirty);
  State().session.errorMode = false;
  processor->replies = {testing::Reply("<EmployeeAddRs requestID=\"1\" statusCode=\"3100\" statusMessage=\"taken\"/>"
                                       "<EmployeeModRs requestID=\"2\" statusCode=\"3200\" statusMessage=\"stale\"/>")};
  EXPECT_EQ(employees->Commit(), 2);  // one entry for each refused employee
  std::vector<std::string> sent;
  for (const auto& message : processor->sent)
    if (message.find("<EmployeeAddRq") != std::string::npos) sent.push_back(testing::MessageBody(message));
  ASSERT_EQ(sent.size(), 1u);
  const std::size_t add = sent[0].find("<EmployeeAddRq requestID = \"1\">"),
                    mod = sent[0].find("<EmployeeModRq requestID = \"2\">");
  EXPECT_NE(add, std::string::npos) << sent[0];
  EXPECT_NE(mod, std::string::npos) << sent[0];
  EXPECT_LT(add, mod);
  // The package's reasons reach each employee's own errors.
  ASSERT_EQ(fresh->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(fresh->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);
  ASSERT_EQ(read->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(read->Errors()->Item(com::Variant(1))->Number()), 0x800403E9u);
  EXPECT_EQ(read->Errors()->Item(com::Variant(1))->Field(), "QuickBooks: ");
}

}  // namespace
}  // namespace tandrel
