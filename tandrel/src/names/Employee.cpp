#include "com/dispatch.h"
#include "MemberSubset.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Enumerations.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/Employees.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr std::int64_t V1 = 10000, V2 = 20000, V21 = 21000, V3 = 30000;
constexpr std::int64_t kAddOnly = 9990000;  // no version reaches it
constexpr std::int32_t kListClasses = 10;
constexpr std::int32_t kErrNoClass = static_cast<std::int32_t>(0x800407DDu);

constexpr const char* kPhoneText = "Phone numbers cannot exceed 21 characters";
constexpr const char* kFirstLastText = "First/Last name cannot exceed 25 characters";
constexpr std::array<NameText, Employee::kTextCount> kTexts{{
    {"Salutation", V1, "Salutation", 15, 0x800405DDu, "Salutation cannot exceed 15 characters"},
    {"FirstName", V1, "First Name", 25, 0x800405DEu, kFirstLastText},
    {"MiddleName", V1, "Middle Name", 5, 0x800405DFu, "Middle name cannot exceed 5 characters"},
    {"LastName", V1, "Last Name", 25, 0x800405DEu, kFirstLastText},
    {"PrintAs", V1, "Print As", 41, 0x80040834u, "Print As value cannot exceed 41 characters"},
    {"Phone", V1, "Phone", 21, 0x800405E0u, kPhoneText},
    {"AltPhone", V1, "Alt Phone", 21, 0x800405E0u, kPhoneText},
    {"Email", V1, "Email", 99, 0x800405E1u, "Email cannot exceed 99 characters"},
    {"AccountNumber", V1, "Account Number", 99, 0x800405E3u, "Account number cannot exceed 99 characters"},
    {"Mobile", V3, nullptr, 0, 0, nullptr},
    {"Pager", V3, nullptr, 0, 0, nullptr},
    {"PagerPIN", V3, nullptr, 0, 0, nullptr},
    {"Fax", V3, nullptr, 0, 0, nullptr},
}};
constexpr std::array<std::pair<const char*, std::int64_t>, Employee::kDateCount> kDates{{
    {"HiredDate", kAddOnly}, {"ReleasedDate", kAddOnly}, {"BirthDate", V2}}};

// A code outside its enumeration is "Unknown Code", also one whose low 16 bits alone would name a value.
std::string CodeKey(int enumeration, std::int32_t code) {
  return Enum(enumeration).ItemByWideCode(code)->CollectionKey();
}

// The element the session's edition keeps the tax number under; none for Australia.
const char* TaxNumberElement() {
  const auto& s = State().session;
  if (s.isUSProduct) return "SSN";
  if (s.isUK) return "NiNumber";
  if (s.isAustralian) return nullptr;
  return "SIN";
}

}  // namespace

Employee::Employee() : class_(com::MakeObject<qcListObjectRef>()) {
  class_->SetList(kListClasses);
  GetAddress()->SetOwnerType(kEmployeeTraits.objectType);
  HoldNoChildren();  // an employee has no children collection at all
}

com::ComPtr<empEarningsTypes> Employee::EarningsTypes() {
  if (!earnings_) earnings_ = com::MakeObject<empEarningsTypes>();
  return earnings_;
}

com::ComPtr<empAccruedTime> Employee::SickTime() {
  if (!sick_) sick_ = com::MakeObject<empAccruedTime>();
  return sick_;
}

com::ComPtr<empAccruedTime> Employee::VacationTime() {
  if (!vacation_) vacation_ = com::MakeObject<empAccruedTime>();
  return vacation_;
}

// ---- the guard and the setters ----

void Employee::CheckModify(std::int64_t minimum) {
  if (state_ == qoObjectStateNew) return;
  if (!VersionAtLeast(minimum)) com::Raise(kErrFieldNotModifiable, "Employee", "Field cannot be modified");
  state_ = qoObjectStateDirty;
}

void Employee::SetText(Text field, const std::string& value) {
  if (kTexts[field].minimum == V3) RequireVersion(V3);  // the mobile, pager and fax fields came with 3.0
  CheckModify(kTexts[field].minimum);
  texts_[field] = value;
}

void Employee::SetDate(DateField field, com::Date value) {
  CheckModify(kDates[field].second);
  dates_[field] = value;
}

void Employee::SetIsActive(bool value) {
  CheckModify(V3);
  isActive_ = value;
}

void Employee::SetEmployeeType(std::int32_t value) {
  CheckModify(kAddOnly);
  employeeType_ = value;
}

void Employee::SetGender(std::int32_t value) {
  CheckModify(kAddOnly);
  gender_ = value;
}

std::string Employee::SSN() const {
  CheckPersonalDataAccess();
  return ssn_;
}

void Employee::SetSSN(const std::string& value) {
  if (state_ != qoObjectStateNew) CheckPersonalDataAccess();
  CheckModify(kAddOnly);
  ssn_ = value;
}

void Employee::SetPayFrequency(std::int32_t value) {
  CheckModify(V2);
  payFrequency_ = value;
}

void Employee::SetClass(const std::string& fullName) {
  CheckModify(V2);
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(kListClasses);
  ref->SetFullName(fullName);
  if (!fullName.empty() && !ref->Object()) com::Raise(kErrNoClass, "Employee", "Class code does not exist");
  class_ = ref;
}

void Employee::SetUseTimeDataForPaychecks(bool value) {
  CheckModify(V2);
  useTimeData_ = value;
}

// Only the package's own texts, letter case included, are kept; any other text is dropped
// without an error once the guard has run.
void Employee::SetUseTimeDataToCreatePayChecks(const std::string& value) {
  RequireVersion(V3);
  CheckModify(V3);
  for (const char* accepted : {"", "UseTimeData", "DoNotUseTimeData"})
    if (value == accepted) useTimeDataText_ = value;
}

// ---- reading ----

void Employee::FromDom(const xml::Node& obj) {
  EarningsTypes()->Clear();  // the reply's lines replace the ones held
  NameElement::FromDom(obj);
  earnings_->SetObjectState(qoObjectStateClean);
}

bool Employee::ReadField(const std::string& name, const xml::Node& field) {
  if (ReadText(kTexts, texts_, name, field)) return true;
  for (std::size_t i = 0; i < kDates.size(); ++i)
    if (name == kDates[i].first) {
      std::string text = field.text();
      dates_[i] = XmlToDate(text);
      return true;
    }
  std::string text = field.text();
  if (name == "SSN") ssn_ = text;
  else if (name == "Suffix") suffix_ = text;
  else if (name == "Notes") notes_ = text;
  else if (name == "IsActive") isActive_ = XmlToBool(text);
  // The type and the gender are looked up by key: an unknown text is the enumeration's miss.
  else if (name == "EmployeeType") employeeType_ = Enum(qoeEmployeeType).Item(com::Variant(text))->Code();
  else if (name == "Gender") gender_ = Enum(qoeGenderType).Item(com::Variant(text))->Code();
  else if (name == "EmployeeAddress") GetAddress()->FromDom(field);
  else if (name == "EmployeePayrollInfo") {
    EarningsTypes()->Clear();
    ReadPayrollInfo(field);
  }
  else if (name == "UserData") SetUserData(com::Variant(text));
  else if (name == "DataExtRet") DataExtFromDom(*this, field);
  else if (name == "ParentRef" || name == "Sublevel") TraceUnknownField("Employee", "Unknown Field: " + name);
  else return false;
  return true;
}

void Employee::ReadPayrollInfo(const xml::Node& info) {
  for (auto c = info.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    if (name == "PayPeriod") payFrequency_ = XmlToEnum(c->text(), qoePayrollPayFrequency);
    else if (name == "ClassRef") class_->FromDom(*c);
    else if (name == "IsUsingTimeDataToCreatePaychecks") useTimeData_ = XmlToBool(c->text());
    else if (name == "UseTimeDataToCreatePaychecks") useTimeDataText_ = c->text();
    else if (name == "Earnings") EarningsTypes()->AddFromDom(*c);
    else if (name == "SickHours") SickTime()->LoadFromDom(*c);
    else if (name == "VacationHours") VacationTime()->LoadFromDom(*c);
    else TraceUnknownField("Employee", "Unknown Field: " + name);
  }
}

void Employee::CheckFields() {
  CheckName(41);
  qcErrors& errors = *Errors();
  const auto check = [&](Text f) { CheckText(errors, kTexts[f], texts_[f]); };
  for (Text f : {kSalutation, kFirstName, kMiddleName, kLastName}) check(f);
  if (com::Utf16Length(texts_[kLastName]) <= 25 && texts_[kFirstName] == texts_[kLastName])
    errors.Add(static_cast<std::int32_t>(0x800405E5u), "Last Name", "Last Name cannot be the same as First Name");
  GetAddress()->Validate();
  if (GetAddress()->Errors()->Count() > 0)
    errors.Add(static_cast<std::int32_t>(0x800404B1u), "Employee Address", "Address error");
  for (Text f : {kPrintAs, kPhone, kAltPhone}) check(f);
  if (com::Utf16Length(ssn_) > 15)
    errors.Add(static_cast<std::int32_t>(0x80040835u), "SSN", "Social Security Number (SSN) cannot exceed 15 characters");
  for (Text f : {kEmail, kAccountNumber}) check(f);
}

// ---- writing ----

void Employee::WritePayrollInfo(xmlBldr& b, const char* tag, bool modify) {
  if (!VersionAtLeast(V2)) return;
  b.OpenAggregateOnly(tag);
  if (payFrequency_ != 0) b.CreateElement("PayPeriod", EnumToXml(payFrequency_, qoePayrollPayFrequency));
  if (!class_->FullName().empty()) {
    std::string classTag = "ClassRef";
    class_->XMLInsert(b, classTag);
  }
  EarningsTypes()->XMLInsert(b);
  if (!VersionAtLeast(V3)) b.CreateElement("IsUsingTimeDataToCreatePaychecks", useTimeData_ ? "true" : "false");
  else if (modify) b.CreateElement("UseTimeDataToCreatePaychecks", useTimeDataText_.empty() ? "NotSet" : useTimeDataText_);
  else b.CreateElement2("UseTimeDataToCreatePaychecks", useTimeDataText_, false, V3);
  SickTime()->XMLInsert(b, "SickHours");
  VacationTime()->XMLInsert(b, "VacationHours");
  b.EndAggregate(tag);
}

std::int32_t Employee::XMLInsert(xmlBldr& b) {
  const auto set = [&](Text f) {
    if (!texts_[f].empty()) b.CreateElement(kTexts[f].element, texts_[f]);
  };
  if (!VersionAtLeast(V3)) b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(isActive_));
  for (Text f : {kSalutation, kFirstName, kMiddleName, kLastName}) set(f);
  if (!suffix_.empty()) b.CreateElement("Suffix", suffix_);
  if (!GetAddress()->IsEmpty()) WriteAddress(b, "EmployeeAddress");
  set(kPrintAs);
  b.CreateElement2("Phone", texts_[kPhone], false, V1);
  for (Text f : {kMobile, kPager, kPagerPIN}) b.CreateElement2(kTexts[f].element, texts_[f], false, V21);
  set(kAltPhone);
  if (const char* tax = TaxNumberElement(); tax && !ssn_.empty()) b.CreateElement(tax, ssn_);
  set(kEmail);
  if (employeeType_ != 0) b.CreateElement("EmployeeType", CodeKey(qoeEmployeeType, employeeType_));
  if (gender_ != 0) b.CreateElement("Gender", CodeKey(qoeGenderType, gender_));
  for (DateField d : {kHiredDate, kReleasedDate})
    if (dates_[d].days != 0) b.CreateElement(kDates[d].first, DateToXml(dates_[d]));
  if (dates_[kBirthDate].days != 0 && VersionAtLeast(V2)) b.CreateElement("BirthDate", DateToXml(dates_[kBirthDate]));
  set(kAccountNumber);
  b.CreateElement2("Notes", notes_, false, V3);
  WritePayrollInfo(b, "EmployeePayrollInfo", false);
  return 0;
}

std::int32_t Employee::XMLModify(xmlBldr& b) {
  const bool us = State().session.isUSProduct;
  WriteIdentity(b);
  b.CreateElement2("IsActive", BoolToXml(isActive_), false, V3);
  for (Text f : {kSalutation, kFirstName, kMiddleName}) b.CreateElement(kTexts[f].element, texts_[f]);
  if (texts_[kLastName] != texts_[kFirstName]) b.CreateElement("LastName", texts_[kLastName]);
  WriteAddress(b, "EmployeeAddress");
  for (Text f : {kPrintAs, kPhone}) b.CreateElement(kTexts[f].element, texts_[f]);
  if (us)
    for (Text f : {kMobile, kPager, kPagerPIN}) b.CreateElement2(kTexts[f].element, texts_[f], true, V21);
  for (Text f : {kAltPhone, kEmail}) b.CreateElement(kTexts[f].element, texts_[f]);
  if (dates_[kBirthDate].days != 0 && VersionAtLeast(V2)) b.CreateElement("BirthDate", DateToXml(dates_[kBirthDate]));
  if (!texts_[kAccountNumber].empty()) b.CreateElement("AccountNumber", texts_[kAccountNumber]);
  if (us) b.CreateElement2("Notes", notes_, true, V3);
  WritePayrollInfo(b, "EmployeePayrollInfoMod", true);
  return 0;
}

std::int32_t Employee::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(isActive_));
  for (Text f : {kSalutation, kFirstName, kMiddleName, kLastName}) b.CreateElement(kTexts[f].element, texts_[f]);
  b.CreateElement("Suffix", suffix_);
  WriteAddress(b, "EmployeeAddress");
  for (Text f : {kPrintAs, kPhone, kAltPhone, kEmail}) b.CreateElement(kTexts[f].element, texts_[f]);
  if (employeeType_ != 0) b.CreateElement("EmployeeType", CodeKey(qoeEmployeeType, employeeType_));
  if (gender_ != 0) b.CreateElement("Gender", CodeKey(qoeGenderType, gender_));
  for (DateField d : {kHiredDate, kReleasedDate}) b.CreateElement(kDates[d].first, DateToXml(dates_[d]));
  b.CreateElement("AccountNumber", texts_[kAccountNumber]);
  WriteUserData(b);
  return 0;
}

namespace {
constexpr std::string_view kEmployeeOrder[] = {
    "CustomFields", "ApplicationFields", "SaveDataExtensions", "ObjectState", "ListID", "Name",
    "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated", "TimeModified", "EditSequence",
    "FullName", "EmployeeType", "Gender", "Salutation", "FirstName", "MiddleName", "LastName", "PrintAs",
    "Phone", "AltPhone", "Email", "HiredDate", "ReleasedDate", "AccountNumber", "Address", "SSN", "BirthDate",
    "PayFrequency", "Class", "Notes", "EarningsTypes", "UseTimeDataForPaychecks", "SickTime", "VacationTime",
    "Mobile", "Pager", "PagerPIN", "Fax", "UseTimeDataToCreatePayChecks", "Validate"};
}  // namespace

const com::DispatchTable& Employee::Table() const {
  using E = Employee;
  static const auto table = MembersInOrder(
      "Employee",
      com::DispatchTable::Build<E>("Employee")
          .Get("CustomFields", &E::CustomFields)
          .Get("ApplicationFields", &E::ApplicationFields)
          .Method("SaveDataExtensions", &E::SaveDataExtensionsMember)
          .Get("ObjectState", &E::ObjectState)
          .Get("Name", &E::Name, com::DISPID_VALUE)
          .Property("IsActive", &E::IsActive, &E::SetIsActive)
          .Property("EmployeeType", &E::EmployeeType, &E::SetEmployeeType)
          .Property("Gender", &E::Gender, &E::SetGender)
          .Property("Salutation", &E::GetText<kSalutation>, &E::PutText<kSalutation>)
          .Property("FirstName", &E::GetText<kFirstName>, &E::PutText<kFirstName>)
          .Property("MiddleName", &E::GetText<kMiddleName>, &E::PutText<kMiddleName>)
          .Property("LastName", &E::GetText<kLastName>, &E::PutText<kLastName>)
          .Property("PrintAs", &E::GetText<kPrintAs>, &E::PutText<kPrintAs>)
          .Property("Phone", &E::GetText<kPhone>, &E::PutText<kPhone>)
          .Property("AltPhone", &E::GetText<kAltPhone>, &E::PutText<kAltPhone>)
          .Property("Email", &E::GetText<kEmail>, &E::PutText<kEmail>)
          .Property("HiredDate", &E::GetDate<kHiredDate>, &E::PutDate<kHiredDate>)
          .Property("ReleasedDate", &E::GetDate<kReleasedDate>, &E::PutDate<kReleasedDate>)
          .Property("AccountNumber", &E::GetText<kAccountNumber>, &E::PutText<kAccountNumber>)
          .Get("Address", &E::GetAddress)
          .Property("SSN", &E::SSN, &E::SetSSN)
          .Property("BirthDate", &E::GetDate<kBirthDate>, &E::PutDate<kBirthDate>)
          .Property("PayFrequency", &E::PayFrequency, &E::SetPayFrequency)
          .Property("Class", &E::Class, &E::SetClass)
          .Get("Notes", &E::Notes)
          .Property("UseTimeDataForPaychecks", &E::UseTimeDataForPaychecks, &E::SetUseTimeDataForPaychecks)
          .Get("EarningsTypes", &E::EarningsTypes)
          .Get("SickTime", &E::SickTime)
          .Get("VacationTime", &E::VacationTime)
          .Property("Mobile", &E::GetText<kMobile>, &E::PutText<kMobile>)
          .Property("Pager", &E::GetText<kPager>, &E::PutText<kPager>)
          .Property("PagerPIN", &E::GetText<kPagerPIN>, &E::PutText<kPagerPIN>)
          .Property("Fax", &E::GetText<kFax>, &E::PutText<kFax>)
          .Property("UseTimeDataToCreatePayChecks", &E::UseTimeDataToCreatePayChecks, &E::SetUseTimeDataToCreatePayChecks)
          .Inherit(qcListObject::Members())
          .Done(),
      kEmployeeOrder);
  return table;
}

// ---- the list ----

com::ComPtr<Employee> Employees::StartNew(const std::string& Name, bool IsActive) {
  auto employee = com::MakeObject<Employee>();
  Errors()->Clear();
  RequireMaster();
  employee->SetName(Name);
  employee->SetIsActive(IsActive);
  return employee;
}

com::ComPtr<Employee> Employees::Add(const std::string& Name, const std::string& FirstName, const std::string& LastName,
                                     bool IsActive) {
  auto employee = StartNew(Name, IsActive);
  employee->SetText(Employee::kFirstName, FirstName);
  employee->SetText(Employee::kLastName, LastName);
  AddNew(employee);
  return employee;
}

com::ComPtr<Employee> Employees::AddMember(const com::Variant& aName, const com::Variant& aIsActive,
                                           const com::Variant& aSalutation, const com::Variant& aFirstName,
                                           const com::Variant& aMiddleName, const com::Variant& aLastName,
                                           const com::Variant& aLine1, const com::Variant& aLine2, const com::Variant& aLine3,
                                           const com::Variant& aCity, const com::Variant& aState,
                                           const com::Variant& aPostalCode, const com::Variant& aCountry,
                                           const com::Variant& aPrintAs, const com::Variant& aPhone,
                                           const com::Variant& aAltPhone, const com::Variant& aSSN, const com::Variant& aEmail,
                                           const com::Variant& aEmployeeType, const com::Variant& aGender,
                                           const com::Variant& aHiredDate, const com::Variant& aReleasedDate,
                                           const com::Variant& aAccountNumber) {
  // Every field is set before the employee joins the cache: a value that fails to convert
  // leaves no half-made employee behind.
  auto e = StartNew(TextOrEmpty(aName), aIsActive.IsMissing() ? true : aIsActive.ToBool());
  e->SetText(Employee::kSalutation, TextOrEmpty(aSalutation));
  e->SetText(Employee::kFirstName, TextOrEmpty(aFirstName));
  e->SetText(Employee::kMiddleName, TextOrEmpty(aMiddleName));
  e->SetText(Employee::kLastName, TextOrEmpty(aLastName));
  const com::Variant address[] = {aLine1, aLine2, aLine3, aCity, aState, aPostalCode, aCountry};
  e->GetAddress()->Fill(address);
  e->SetText(Employee::kPrintAs, TextOrEmpty(aPrintAs));
  e->SetText(Employee::kPhone, TextOrEmpty(aPhone));
  e->SetText(Employee::kAltPhone, TextOrEmpty(aAltPhone));
  e->SetSSN(TextOrEmpty(aSSN));
  e->SetText(Employee::kEmail, TextOrEmpty(aEmail));
  e->SetEmployeeType(aEmployeeType.IsMissing() ? 0 : aEmployeeType.ToInt32());
  e->SetGender(aGender.IsMissing() ? 0 : aGender.ToInt32());
  e->SetText(Employee::kAccountNumber, TextOrEmpty(aAccountNumber));
  if (!aHiredDate.IsMissing() && aHiredDate.ToDate().days != 0) e->SetDate(Employee::kHiredDate, aHiredDate.ToDate());
  if (!aReleasedDate.IsMissing() && aReleasedDate.ToDate().days != 0) e->SetDate(Employee::kReleasedDate, aReleasedDate.ToDate());
  AddNew(e);
  return e;
}

namespace {
constexpr std::string_view kEmployeesOrder[] = {
    "CustomFieldNames", "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum",
    "Remove", "Clear", "Add", "Delete", "GetAll", "GetActive", "GetByFullName", "GetByListID",
    "GetByNameRange", "GetByNameMatch", "GetByDateSpan", "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& Employees::Table() const {
  using C = Employees;
  static const auto table = MembersInOrder(
      "Employees",
      com::DispatchTable::Build<C>("Employees")
          .Property("IncludeDataExtensions", &C::IncludeDataExtensions, &C::SetIncludeDataExtensions)
          .Method("Add", &C::AddMember)
          .Get("CustomFieldNames", &C::CustomFieldNamesMember)
          .Inherit(qcList::ListMembers())
          .Done(),
      kEmployeesOrder);
  return table;
}

}  // namespace tandrel
