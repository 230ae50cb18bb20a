#include "tandrel/names/Customer.h"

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
#include "tandrel/modSystem.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr std::int64_t V1 = 10000, V2 = 20000, V3 = 30000, V4 = 40000;
constexpr std::int64_t kNeverAfterAdd = 9990000;  // no version reaches it: add-only fields
constexpr std::int32_t kObjectTypeCustomer = 14;

struct TextRow {
  const char* element;
  std::int64_t minimum;
  std::size_t limit;
  const char* label;
  std::uint32_t code;
  const char* message;
};
constexpr const char* kNameText = "Customer/Company name cannot exceed 41 characters";
constexpr const char* kPhoneText = "Phone numbers cannot exceed 21 characters";
constexpr std::array<TextRow, Customer::kTextCount> kTexts{{
    {"CompanyName", V1, 41, "Company Name", 0x800405DCu, kNameText},
    {"Salutation", V1, 15, "Salutation", 0x800405DDu, "Salutation cannot exceed 15 characters"},
    {"FirstName", V1, 25, "First Name", 0x800405DEu, "First/Last name cannot exceed 25 characters"},
    {"MiddleName", V1, 5, "Middle Name", 0x800405DFu, "Middle name cannot exceed 5 characters"},
    {"LastName", V1, 25, "Last Name", 0x800405DEu, "First/Last name cannot exceed 25 characters"},
    {"Phone", V1, 21, "Phone", 0x800405E0u, kPhoneText},
    {"AltPhone", V1, 21, "Alt Phone", 0x800405E0u, kPhoneText},
    {"Fax", V1, 21, "Fax", 0x800405E0u, kPhoneText},
    {"Email", V1, 99, "Email", 0x800405E1u, "Email cannot exceed 99 characters"},
    {"Contact", V1, 41, "Contact", 0x800405DCu, kNameText},
    {"AltContact", 0, 41, "Alt Contact", 0x800405DCu, kNameText},
    {"AccountNumber", V1, 99, "Account Number", 0x800405E3u, "Account number cannot exceed 99 characters"},
    {"Notes", V1, 4095, "Notes", 0x800406A7u, "Notes cannot exceed 4095 characters"},
    {"ResaleNumber", V3, 15, "Resale Number", 0x800405E2u, "Resale number cannot exceed 15 characters"},
    {"JobDesc", V3, 99, "JobDescription", 0x800405E4u, "Job description cannot exceed 99 characters"},
}};

struct RefRow {
  const char* element;
  std::int32_t list;
  std::int64_t minimum;
};
constexpr std::array<RefRow, Customer::kRefCount> kRefs{{
    {"CustomerTypeRef", 6, V3}, {"TermsRef", 15, V3}, {"SalesRepRef", 16, V3}, {"SalesTaxCodeRef", 2, V3},
    {"ItemSalesTaxRef", 4, V3}, {"JobTypeRef", 7, V3}, {"PreferredPaymentMethodRef", 11, V3},
    {"PriceLevelRef", 55, V4}, {"TaxCodeRef", 54, V2}, {"CurrencyRef", 26, V3},
}};

bool IsNonUS() { return !State().session.isUSProduct; }
// The tax code's version: 3.0 on the UK and Australian editions, 2.0 on the other non-US ones.
std::int64_t TaxCodeMinimum() { return State().session.isUK || State().session.isAustralian ? V3 : V2; }

bool ReadBool(const std::string& text) {
  if (com::EqualsNoCase(text, "true")) return true;
  if (com::EqualsNoCase(text, "false")) return false;
  return com::Variant(text).ToInt32() != 0;  // a number: non-zero is true; anything else raises
}

// A status outside the enumeration is "Unknown Code", also one that only its low 16 bits would match.
std::string JobStatusKey(std::int32_t code) {
  return Enum(qoeJobStatus).ItemByWideCode(code)->CollectionKey();
}

}  // namespace

Customer::Customer()
    : pendingKey_(modSystem::NewPendingKey()), editionRefs_(IsNonUS()), hasTaxCode_(editionRefs_), billTo_(com::MakeObject<Address>()),
      shipTo_(com::MakeObject<Address>()) {
  for (std::size_t i = 0; i < refs_.size(); ++i) {
    refs_[i] = com::MakeObject<qcListObjectRef>();
    refs_[i]->SetList(kRefs[i].list);
  }
}

std::string Customer::CollectionKey() const {
  return state_ == qoObjectStateNew ? pendingKey_ : FullName();
}

std::int32_t Customer::ObjectState() const {
  if (state_ == qoObjectStateClean &&
      (billTo_->ObjectState() == qoObjectStateDirty || shipTo_->ObjectState() == qoObjectStateDirty ||
       (card_ && card_->ObjectState() == qoObjectStateDirty)))
    return qoObjectStateDirty;
  return state_;
}

// ---- the guard and the setters ----

void Customer::CheckModify(std::int64_t minimum) {
  if (state_ == qoObjectStateNew) return;
  if (!VersionAtLeast(minimum)) com::Raise(kErrFieldNotModifiable, "Customer", "Field cannot be modified");
  state_ = qoObjectStateDirty;
}

void Customer::SetGuardedName(const std::string& name) {
  CheckModify(V1);
  SetName(name);
}

void Customer::SetText(Text field, const std::string& value) {
  if (field == kAltContact) {
    // Only a different text counts as a change.
    if (texts_[field] == value) return;
    texts_[field] = value;
    CheckModify(0);
    return;
  }
  CheckModify(kTexts[field].minimum);
  texts_[field] = value;
}

void Customer::SetRef(Ref ref, const std::string& fullName) {
  CheckModify(kRefs[ref].minimum);
  // The reply's ListID named the old element: kept, a cleared reference would still be written
  // by it and a lookup by it would find the old element.
  refs_[ref]->SetListID("");
  refs_[ref]->SetFullName(fullName);
}

std::string Customer::CDNTaxCode() const {
  CheckNonUSProperty(true);
  return refs_[kTaxCode]->FullName();
}

void Customer::SetCDNTaxCode(const std::string& value) {
  CheckNonUSProperty(true);
  SetRef(kTaxCode, value);
  hasTaxCode_ = true;
}

void Customer::SetIsActive(bool value) {
  CheckModify(V3);
  isActive_ = value;
}

void Customer::SetIsUsingCustomerTaxCode(bool value) {
  CheckNonUSProperty(true);
  CheckModify(V3);
  isUsingCustomerTaxCode_ = value;
}

void Customer::SetOpeningBalance(com::Currency value) {
  CheckModify(kNeverAfterAdd);
  openingBalance_ = value;
}

void Customer::SetOpeningBalanceDate(com::Date value) {
  CheckModify(kNeverAfterAdd);
  openingBalanceDate_ = value;
}

void Customer::SetCreditLimitEnabled(bool value) {
  CheckModify(V3);
  creditLimitEnabled_ = value;
  if (!value) creditLimit_ = {};
}

void Customer::SetCreditLimit(com::Currency value) {
  CheckModify(V3);
  creditLimit_ = value;
  creditLimitEnabled_ = true;
}

void Customer::SetJobStatus(std::int32_t value) {
  CheckModify(V3);
  jobStatus_ = value;
}

void Customer::SetJobDate(int which, com::Date d) {
  CheckModify(V3);
  jobDates_[static_cast<std::size_t>(which)] = d;
}

com::ComPtr<Address> Customer::BillTo() { return billTo_; }
com::ComPtr<Address> Customer::ShipTo() { return shipTo_; }

tandrel::CreditCard& Customer::HeldCard() {
  if (!card_) card_ = com::MakeObject<tandrel::CreditCard>();
  return *card_;
}

com::ComPtr<tandrel::CreditCard> Customer::CreditCard() {
  RequireVersion(V3);
  HeldCard();
  return card_;
}

com::ComPtr<DataExtensions> Customer::CustomFields() {
  if (!customFields_) customFields_ = com::MakeObject<DataExtensions>();
  customFields_->SetOwnerId("0");
  customFields_->SetOwnerType(kObjectTypeCustomer);
  return customFields_;
}

com::ComPtr<DataExtensions> Customer::ApplicationFields() {
  if (!applicationFields_) applicationFields_ = com::MakeObject<DataExtensions>();
  applicationFields_->SetOwnerType(kObjectTypeCustomer);
  applicationFields_->SetOwnerId(State().session.dataExtensionsGUID);
  return applicationFields_;
}

bool Customer::SaveDataExtensions(const std::string& ListOrTxnId) {
  return SaveRecordDataExtensions(applicationFields_, customFields_, ListOrTxnId);
}

// ---- copying ----

void Customer::Copy(Customer& from) {
  texts_ = from.texts_;
  SetName(from.Name());
  SetParent(from.Parent());
  SetSublevel(from.Sublevel());
  // The price level and the currency stay this customer's own; the tax code comes along on a
  // non-US edition only.
  for (Ref r : {kCustomerType, kTerms, kSalesRep, kSalesTaxCode, kSalesTaxItem, kJobType, kPaymentMethod})
    refs_[r]->SetFullName(from.refs_[r]->FullName());
  if (IsNonUS()) refs_[kTaxCode]->SetFullName(from.refs_[kTaxCode]->FullName());
  isActive_ = from.isActive_;
  balance_ = from.balance_;
  totalBalance_ = from.totalBalance_;
  openingBalance_ = from.openingBalance_;
  openingBalanceDate_ = from.openingBalanceDate_;
  creditLimit_ = from.creditLimit_;
  creditLimitEnabled_ = from.creditLimitEnabled_;
  jobStatus_ = from.jobStatus_;
  jobDates_ = from.jobDates_;
  from.billTo_->CopyAddress(*billTo_);
  from.shipTo_->CopyAddress(*shipTo_);
  SetUserData(from.UserData());
  auto jobs = Children();
  jobs->Clear();
  const auto source = from.Children();
  for (std::int32_t i = 1; i <= source->Count(); ++i) {
    auto ref = source->Item(com::Variant(i));
    jobs->Add(ref->FullName(), kCustomerTraits.listType, ref->ListID());
  }
  // The source's card is read as its property hands it out (made when it has none), so a copy
  // from a customer without a card empties this one's.
  HeldCard().CopyFrom(from.HeldCard());
  // A copy has no identity in the package: it is a customer to add, under its own pending key.
  MarkNew();
}

void Customer::MarkNew() {
  qcListObject::MarkNew();
  billTo_->SetObjectState(qoObjectStateNew);
  shipTo_->SetObjectState(qoObjectStateNew);
}

com::ComPtr<Customer> Customer::Clone() {
  auto copy = com::MakeObject<Customer>();
  copy->Copy(*this);
  return copy;
}

void Customer::CopyMember(com::Variant& from) {
  auto* source = dynamic_cast<Customer*>(from.ToDispatch().get());
  if (!source) com::RaiseTypeMismatch("Customer");
  Copy(*source);
}

// ---- reading ----

void Customer::FromDom(const xml::Node& obj) {
  creditLimitEnabled_ = false;
  qcListObject::FromDom(obj);
  billTo_->SetObjectState(qoObjectStateClean);
  shipTo_->SetObjectState(qoObjectStateClean);
  HeldCard().SetObjectState(qoObjectStateClean);
}

bool Customer::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  for (std::size_t i = 0; i < kTexts.size(); ++i)
    if (name == kTexts[i].element) {
      texts_[i] = text;
      return true;
    }
  for (std::size_t i = 0; i < kRefs.size(); ++i)
    if (name == kRefs[i].element) {
      if (i == kTaxCode ? hasTaxCode_ : i != kCurrency || editionRefs_) refs_[i]->FromDom(field);
      return true;
    }
  if (name == "Suffix") suffix_ = text;
  else if (name == "PrintAs") printAs_ = text;
  else if (name == "Mobile") mobile_ = text;
  else if (name == "Pager") pager_ = text;
  else if (name == "JobStartDate") jobDates_[0] = XmlToDate(text);
  else if (name == "JobProjectedEndDate") jobDates_[1] = XmlToDate(text);
  else if (name == "JobEndDate") jobDates_[2] = XmlToDate(text);
  else if (name == "OpenBalanceDate") openingBalanceDate_ = XmlToDate(text);
  else if (name == "Balance") balance_ = XmlToCurrency(text);
  else if (name == "TotalBalance") totalBalance_ = XmlToCurrency(text);
  else if (name == "OpenBalance") openingBalance_ = XmlToCurrency(text);
  else if (name == "CreditLimit") {
    // An empty element is a limit cleared, not a limit of nothing.
    creditLimitEnabled_ = !text.empty();
    creditLimit_ = creditLimitEnabled_ ? XmlToCurrency(text) : com::Currency{};
  } else if (name == "IsActive") isActive_ = ReadBool(text);
  else if (name == "IsUsingCustomerTaxCode") isUsingCustomerTaxCode_ = ReadBool(text);
  else if (name == "IsStatementWithParent") {
    if (!text.empty()) statementWithParent_ = ReadBool(text);
  } else if (name == "JobStatus") jobStatus_ = XmlToEnum(text, qoeJobStatus);
  else if (name == "DeliveryMethod") {
    if (!text.empty()) deliveryMethod_ = XmlToEnum(text, qoeDeliveryMethod);
  } else if (name == "BillAddress") billTo_->FromDom(field);
  else if (name == "CreditCardInfo") HeldCard().FromDom(field);
  else if (name == "ShipAddress") shipTo_->FromDom(field);
  else if (name == "UserData") SetUserData(com::Variant(text));
  else if (name == "DataExtRet") DataExtFromDom(*this, field);
  else if (name == "BillAddressBlock" || name == "ShipAddressBlock") {
  } else return false;
  return true;
}

// ---- checks ----

void Customer::CheckFields() {
  auto& errors = *Errors();
  const auto length = [&](Text f) {
    const TextRow& row = kTexts[f];
    if (com::Utf16Length(texts_[f]) > row.limit)
      errors.Add(static_cast<std::int32_t>(row.code), row.label, row.message);
  };
  if (Name().empty()) errors.Add(kErrNameNull, "Name", "Name cannot be null");
  else if (com::Utf16Length(Name()) > 41) errors.Add(static_cast<std::int32_t>(0x800405DCu), "Name", kNameText);
  CheckParentInPlace();
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName, kPhone}) length(f);
  billTo_->ValidateInto("Bill To", errors);
  shipTo_->ValidateInto("Ship To", errors);
  for (Text f : {kAltPhone, kEmail, kContact, kAltContact, kResaleNumber, kAccountNumber, kJobDescription, kNotes, kFax})
    length(f);
}

// ---- writing ----

void Customer::WriteAddress(xmlBldr& b, const char* tag, Address& address) const {
  b.OpenAggregateOnly(tag);
  address.XMLInsert(b, true);
  b.EndAggregate(tag);
}

void Customer::WriteCard(xmlBldr& b) const {
  b.OpenAggregateOnly("CreditCardInfo");
  card_->XMLInsert(b);
  b.EndAggregate("CreditCardInfo");
}

std::int32_t Customer::XMLInsert(xmlBldr& b) {
  const auto text = [&](Text f) {
    if (!texts_[f].empty()) b.CreateElement(kTexts[f].element, texts_[f]);
  };
  const auto kept = [&](const char* tag, const std::string& v) {
    if (!v.empty()) b.CreateElement(tag, v);
  };
  const auto ref = [&](Ref r, std::int64_t minimum = 0) { AddRefElement(*refs_[r], b, kRefs[r].element, false, minimum); };
  if (!Name().empty()) b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(isActive_));
  AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName}) text(f);
  kept("Suffix", suffix_);
  if (billTo_->ObjectState() != qoObjectStateClean) WriteAddress(b, "BillAddress", *billTo_);
  if (shipTo_->ObjectState() != qoObjectStateClean) WriteAddress(b, "ShipAddress", *shipTo_);
  text(kPhone);
  kept("Mobile", mobile_);
  kept("Pager", pager_);
  for (Text f : {kAltPhone, kFax, kEmail, kContact, kAltContact}) text(f);
  for (Ref r : {kCustomerType, kTerms, kSalesRep}) ref(r);
  if (openingBalance_.scaled != 0) b.CreateElement("OpenBalance", AmountToXml(openingBalance_));
  if (openingBalanceDate_.days != 0) b.CreateElement("OpenBalanceDate", DateToXml(openingBalanceDate_));
  if (IsNonUS()) {
    // A customer made while no non-US edition was connected has no tax code to write, until
    // its tax code is set.
    if (hasTaxCode_ && VersionAtLeast(TaxCodeMinimum())) ref(kTaxCode, TaxCodeMinimum());
  } else {
    ref(kSalesTaxCode);
    ref(kSalesTaxItem);
  }
  text(kResaleNumber);
  text(kAccountNumber);
  if (creditLimitEnabled_) b.CreateElement("CreditLimit", AmountToXml(creditLimit_));
  ref(kPaymentMethod, V3);  // the add takes it from 3.0: CustomerAdd of the 1.0, 2.0 and 2.1 schemas has no such element
  // The card is in the customer's aggregates from 3.0: a card read then and written at an older
  // session is left out, not sent for the package to refuse the whole message.
  if (card_ && !card_->IsEmpty() && VersionAtLeast(V3)) WriteCard(b);
  if (jobStatus_ != 0) b.CreateElement("JobStatus", JobStatusKey(jobStatus_));
  const char* jobDateTags[] = {"JobStartDate", "JobProjectedEndDate", "JobEndDate"};
  for (std::size_t i = 0; i < 3; ++i)
    if (jobDates_[i].days != 0) b.CreateElement(jobDateTags[i], DateToXml(jobDates_[i]));
  text(kJobDescription);
  ref(kJobType);
  if (!texts_[kNotes].empty()) b.CreateElement("Notes", texts_[kNotes], V3);
  if (statementWithParent_) b.CreateElement("IsStatementWithParent", "1");
  if (deliveryMethod_ != 0) b.CreateElement("DeliveryMethod", EnumToDescription(deliveryMethod_, qoeDeliveryMethod));
  if (IsNonUS() && VersionAtLeast(V3)) b.CreateElement("IsUsingCustomerTaxCode", BoolToXml(isUsingCustomerTaxCode_));
  ref(kPriceLevel, V4);
  return 0;
}

std::int32_t Customer::XMLModify(xmlBldr& b) {
  const auto text = [&](Text f, std::int64_t minimum = 0) { b.CreateElement(kTexts[f].element, texts_[f], minimum); };
  const auto ref = [&](Ref r, std::int64_t minimum) { AddRefElement(*refs_[r], b, kRefs[r].element, true, minimum); };
  WriteIdentity(b);
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(isActive_), V3);
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName}) text(f);
  if (billTo_->ObjectState() != qoObjectStateClean) WriteAddress(b, "BillAddress", *billTo_);
  if (shipTo_->ObjectState() != qoObjectStateClean) WriteAddress(b, "ShipAddress", *shipTo_);
  for (Text f : {kPhone, kAltPhone, kFax, kEmail, kContact, kAltContact}) text(f);
  for (Ref r : {kCustomerType, kTerms, kSalesRep}) ref(r, V3);
  if (IsNonUS()) {
    if (hasTaxCode_ && VersionAtLeast(TaxCodeMinimum())) ref(kTaxCode, TaxCodeMinimum());
  } else {
    ref(kSalesTaxCode, V3);
    ref(kSalesTaxItem, V3);
  }
  text(kResaleNumber, V3);
  text(kAccountNumber);
  b.CreateElement("CreditLimit", creditLimitEnabled_ ? AmountToXml(creditLimit_) : std::string(), V3);
  ref(kPaymentMethod, V3);
  if (card_ && !card_->IsEmpty() && card_->ObjectState() != qoObjectStateClean && VersionAtLeast(V3)) WriteCard(b);
  b.CreateElement("JobStatus", JobStatusKey(jobStatus_), V3);
  const char* jobDateTags[] = {"JobStartDate", "JobProjectedEndDate", "JobEndDate"};
  for (std::size_t i = 0; i < 3; ++i)
    if (jobDates_[i].days != 0) b.CreateElement(jobDateTags[i], DateToXml(jobDates_[i]), V3);
  text(kJobDescription, V3);
  ref(kJobType, V3);
  text(kNotes, V3);
  if (IsNonUS()) b.CreateElement("IsUsingCustomerTaxCode", BoolToXml(isUsingCustomerTaxCode_), V3);
  ref(kPriceLevel, V4);
  return 0;
}

std::int32_t Customer::XMLQueryRs(xmlBldr& b) {
  const auto text = [&](Text f) { b.CreateElement(kTexts[f].element, texts_[f]); };
  const auto own = [&](Ref r) {
    std::string tag;
    refs_[r]->XMLInsert(b, tag);
  };
  const auto ref = [&](Ref r) { AddRefElement(*refs_[r], b, kRefs[r].element, false, 0); };
  b.CreateElement("ListID", ListID());
  b.CreateElement("TimeCreated", DateToXml(TimeCreated()));
  b.CreateElement("TimeModified", DateToXml(TimeModified()));
  b.CreateElement("EditSequence", EditSequence());
  b.CreateElement("Name", Name());
  b.CreateElement("FullName", FullName());
  b.CreateElement("IsActive", BoolToXml(isActive_));
  AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
  b.CreateElement("Sublevel", std::to_string(Sublevel()));
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName}) text(f);
  b.CreateElement("Suffix", suffix_);
  WriteAddress(b, "BillAddress", *billTo_);
  WriteAddress(b, "ShipAddress", *shipTo_);
  b.CreateElement("PrintAs", printAs_);
  text(kPhone);
  b.CreateElement("Mobile", mobile_);
  b.CreateElement("Pager", pager_);
  for (Text f : {kAltPhone, kFax, kEmail, kContact, kAltContact}) text(f);
  own(kCustomerType);
  ref(kTerms);
  own(kSalesRep);
  b.CreateElement("Balance", AmountToXml(balance_));
  b.CreateElement("TotalBalance", AmountToXml(totalBalance_));
  ref(kSalesTaxCode);
  ref(kSalesTaxItem);
  text(kResaleNumber);
  text(kAccountNumber);
  b.CreateElement("CreditLimit", AmountToXml(creditLimit_));
  b.CreateElement("JobStatus", EnumToDescription(jobStatus_, qoeJobStatus));
  b.CreateElement("JobStartDate", DateToXml(jobDates_[0]));
  b.CreateElement("JobProjectedEndDate", DateToXml(jobDates_[1]));
  b.CreateElement("JobEndDate", DateToXml(jobDates_[2]));
  text(kJobDescription);
  own(kJobType);
  text(kNotes);
  b.CreateElement("IsStatementWithParent", BoolToXml(statementWithParent_));
  b.CreateElement("DeliveryMethod", deliveryMethod_ ? EnumToDescription(deliveryMethod_, qoeDeliveryMethod) : "");
  const com::Variant user = UserData();
  if (!user.IsObject() && !user.IsEmpty()) b.CreateElement("UserData", user.ToString());
  return 0;
}

// ---- automation ----

namespace {
constexpr std::string_view kCustomerOrder[] = {
    "CurrencyType", "CustomFields", "ApplicationFields", "SaveDataExtensions", "Clone", "Copy", "ObjectState",
    "ListID", "Name", "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated", "TimeModified",
    "EditSequence", "Parent", "Jobs", "FullName", "Sublevel", "CustomerType", "Terms", "SalesRep",
    "SalesTaxCode", "SalesTaxItem", "Balance", "OpeningBalance", "OpeningBalanceDate", "TotalBalance",
    "ResaleNumber", "CreditLimitEnabled", "CreditLimit", "Notes", "BillTo", "ShipTo", "CompanyName",
    "Salutation", "FirstName", "MiddleName", "LastName", "Phone", "AltPhone", "Fax", "Email", "Contact",
    "AltContact", "AccountNumber", "JobStartDate", "JobProjectedEndDate", "JobEndDate", "JobDescription",
    "JobType", "JobStatus", "CreditCard", "PaymentMethod", "PriceLevel", "CDNTaxCode",
    "IsUsingCustomerTaxCode", "Validate"};
}  // namespace

const com::DispatchTable& Customer::Table() const {
  using C = Customer;
  static const auto table = MembersInOrder(
      "Customer",
      com::DispatchTable::Build<C>("Customer")
          .Get("CurrencyType", &C::GetRef<kCurrency>)
          .Get("CustomFields", &C::CustomFields)
          .Get("ApplicationFields", &C::ApplicationFields)
          .Method("SaveDataExtensions", &C::SaveDataExtensionsMember)
          .Method("Clone", &C::CloneMember)
          .Method("Copy", &C::CopyMember)
          .Get("ObjectState", &C::ObjectState)
          .Get("Name", &C::Name, com::DISPID_VALUE)
          .Get("CollectionKey", &C::CollectionKey)
          .Property("IsActive", &C::IsActive, &C::SetIsActive)
          .Get("Jobs", &C::Jobs)
          .Property("CustomerType", &C::GetRef<kCustomerType>, &C::PutRef<kCustomerType>)
          .Property("Terms", &C::GetRef<kTerms>, &C::PutRef<kTerms>)
          .Property("SalesRep", &C::GetRef<kSalesRep>, &C::PutRef<kSalesRep>)
          .Property("SalesTaxCode", &C::GetRef<kSalesTaxCode>, &C::PutRef<kSalesTaxCode>)
          .Property("SalesTaxItem", &C::GetRef<kSalesTaxItem>, &C::PutRef<kSalesTaxItem>)
          .Get("Balance", &C::Balance)
          .Property("OpeningBalance", &C::OpeningBalance, &C::SetOpeningBalance)
          .Property("OpeningBalanceDate", &C::OpeningBalanceDate, &C::SetOpeningBalanceDate)
          .Get("TotalBalance", &C::TotalBalance)
          .Property("ResaleNumber", &C::GetText<kResaleNumber>, &C::PutText<kResaleNumber>)
          .Property("CreditLimitEnabled", &C::CreditLimitEnabled, &C::SetCreditLimitEnabled)
          .Property("CreditLimit", &C::CreditLimit, &C::SetCreditLimit)
          .Property("Notes", &C::GetText<kNotes>, &C::PutText<kNotes>)
          .Get("BillTo", &C::BillTo)
          .Get("ShipTo", &C::ShipTo)
          .Property("CompanyName", &C::GetText<kCompanyName>, &C::PutText<kCompanyName>)
          .Property("Salutation", &C::GetText<kSalutation>, &C::PutText<kSalutation>)
          .Property("FirstName", &C::GetText<kFirstName>, &C::PutText<kFirstName>)
          .Property("MiddleName", &C::GetText<kMiddleName>, &C::PutText<kMiddleName>)
          .Property("LastName", &C::GetText<kLastName>, &C::PutText<kLastName>)
          .Property("Phone", &C::GetText<kPhone>, &C::PutText<kPhone>)
          .Property("AltPhone", &C::GetText<kAltPhone>, &C::PutText<kAltPhone>)
          .Property("Fax", &C::GetText<kFax>, &C::PutText<kFax>)
          .Property("Email", &C::GetText<kEmail>, &C::PutText<kEmail>)
          .Property("Contact", &C::GetText<kContact>, &C::PutText<kContact>)
          .Property("AltContact", &C::GetText<kAltContact>, &C::PutText<kAltContact>)
          .Property("AccountNumber", &C::GetText<kAccountNumber>, &C::PutText<kAccountNumber>)
          .Property("JobStatus", &C::JobStatus, &C::SetJobStatus)
          .Property("JobStartDate", &C::JobStartDate, &C::SetJobStartDate)
          .Property("JobProjectedEndDate", &C::JobProjectedEndDate, &C::SetJobProjectedEndDate)
          .Property("JobEndDate", &C::JobEndDate, &C::SetJobEndDate)
          .Property("JobDescription", &C::GetText<kJobDescription>, &C::PutText<kJobDescription>)
          .Property("JobType", &C::GetRef<kJobType>, &C::PutRef<kJobType>)
          .Get("CreditCard", &C::CreditCard)
          .Property("PaymentMethod", &C::GetRef<kPaymentMethod>, &C::PutRef<kPaymentMethod>)
          .Property("PriceLevel", &C::GetRef<kPriceLevel>, &C::PutRef<kPriceLevel>)
          .Property("CDNTaxCode", &C::CDNTaxCode, &C::SetCDNTaxCode)
          .Property("IsUsingCustomerTaxCode", &C::IsUsingCustomerTaxCode, &C::SetIsUsingCustomerTaxCode)
          .Inherit(qcListObject::Members())
          .Done(),
      kCustomerOrder);
  return table;
}

}  // namespace tandrel
