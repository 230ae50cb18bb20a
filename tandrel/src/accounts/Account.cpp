/*
 * Holds one account's data and moves it between XML records, request or answer bodies and
 * automation callers. ReadField fills the fields straight from a record, while the public setters
 * shown here first pass CheckFieldChange, which refuses changes once the account is no longer new.
 * CheckFields and CheckParent collect rule breaches in the shared error list instead of stopping
 * at the first. XMLInsert and XMLQueryRs both start from WriteCommonBody and then add what
 * differs. Numbered names and rolled-up balances are worked out on demand from the master list and
 * the children.
 */
#include "tandrel/accounts/Account.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/Preferences.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {

constexpr std::int32_t kListTaxCodes = 54;
constexpr std::int32_t kListCurrencies = 26;
constexpr std::int32_t kAccountTypeBank = 3;
constexpr std::int32_t kObjectTypeAccount = 1;
// These failure codes have the top bit set, so the cast keeps the bits and the signed value is
// negative.
constexpr std::int32_t kErrParentType = static_cast<std::int32_t>(0x80040517u);
constexpr std::int32_t kErrNumberLength = static_cast<std::int32_t>(0x80040514u);
constexpr std::int32_t kErrBankNumberLength = static_cast<std::int32_t>(0x80040515u);
constexpr std::int32_t kErrDescriptionLength = static_cast<std::int32_t>(0x80040516u);

// Gives null when the session holds no company or an object of another class, so callers have to
// test the result.
Company* SessionCompany() { return dynamic_cast<Company*>(State().session.company.get()); }

}  // namespace

// Both references exist from the start, so ReadField can load them without testing for null. Each
// is told its list before any record is read into it.
Account::Account()
    : taxCodeRef_(com::MakeObject<qcListObjectRef>()), currencyRef_(com::MakeObject<qcListObjectRef>()) {
  taxCodeRef_->SetList(kListTaxCodes);
  currencyRef_->SetList(kListCurrencies);
}

// ---- fields ----

void Account::CheckFieldChange() const {
  // Only a new account passes. ReadField does not come through here, because loading a stored
  // record has to set the same fields.
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "Account", "Field cannot be modified");
}

void Account::SetAccountType(std::int32_t value) {
  CheckFieldChange();
  // No range check is made here: an unknown code is stored as it is and only meets the enumeration
  // in WriteCommonBody.
  accountType_ = value;
}
void Account::SetNumber(const std::string& value) {
  CheckFieldChange();
  number_ = value;
}
void Account::SetLastCheckNumber(const std::string& value) {
  CheckFieldChange();
  lastCheckNumber_ = value;
}
void Account::SetBankNumber(const std::string& value) {
  CheckFieldChange();
  bankNumber_ = value;
}
void Account::SetDescription(const std::string& value) {
  CheckFieldChange();
  description_ = value;
}
void Account::SetOpeningBalance(com::Currency value) {
  CheckFieldChange();
  openingBalance_ = value;
}
void Account::SetOpeningBalanceDate(const std::string& value) {
  // The gate runs before the text is converted, so an account that is not new reports that error
  // whatever the text holds.
  CheckFieldChange();
  openingBalanceDate_ = com::Variant(value).ToDate();
}
void Account::SetOpeningBalanceDateValue(com::Date value) {
  CheckFieldChange();
  openingBalanceDate_ = value;
}
// This is the variant's text form of the date, for automation callers. Request bodies use
// DateToXml instead.
std::string Account::OpeningBalanceDate() const { return com::Variant(openingBalanceDate_).ToString(); }

com::ComPtr<DataExtensions> Account::ApplicationFields() {
  // Created on first use and then kept. The owner type and id are set again on each call, so a
  // kept object follows the session's current GUID.
  if (!applicationFields_) applicationFields_ = com::MakeObject<DataExtensions>();
  applicationFields_->SetOwnerType(kObjectTypeAccount);
  applicationFields_->SetOwnerId(State().session.dataExtensionsGUID);
  return applicationFields_;
}

bool Account::SaveDataExtensions(const std::string& ListOrTxnId) {
  if (!applicationFields_) applicationFields_ = com::MakeObject<DataExtensions>();
  // Any nonzero result from Commit counts as success.
  return applicationFields_->Commit(ListOrTxnId, "") != 0;
}

// ---- names and balances ----

std::string Account::NameWithNumber() const {
  // Number "1010" and name "Checking" give "1010 · Checking", with the middle dot spelled as its
  // two UTF-8 bytes. Accounts::SplitKey takes this form apart again, so the two must change
  // together.
  if (number_.empty()) return Name();
  return number_ + " \xC2\xB7 " + Name();
}

std::string Account::FullNameWithNumber() const {
  // Without a company, or with account numbers switched off in its preferences, the result is the
  // plain full name and the master list is not consulted.
  Company* company = SessionCompany();
  const bool numbered =
      company && company->GetPreferences()->Value("IsUsingAccountNumbers").ToBool();
  if (!numbered) return FullName();
  const std::string parent = Parent();
  if (parent.empty()) return NameWithNumber();
  qcList& master = ListOfType(kAccountTraits.listType);
  std::string out;
  // Each pass takes a longer piece of the parent path: "Assets:Bank" gives "Assets", then the
  // whole text, because substr up to npos runs to the end. The break on npos has to come before
  // the loop's step, which would otherwise search again from npos + 1, that is from 0.
  for (std::size_t end = parent.find(':');; end = parent.find(':', end + 1)) {
    const std::string ancestor = parent.substr(0, end);
    auto* account = dynamic_cast<Account*>(master.Item(com::Variant(ancestor)).get());
    if (!out.empty()) out += ':';
    out += account ? account->NameWithNumber() : ancestor;
    if (end == std::string::npos) break;
  }
  // An account "Checking" numbered 1010 under "Assets" numbered 1000 gives "1000 · Assets:1010 ·
  // Checking".
  return out + ":" + NameWithNumber();
}

// Adds this account's own balance to the rolled-up balance of each child, and so on down the tree.
// With 100 here and children of 50 and 25 that have no children themselves, the result is 175. The
// stored total balance is not used.
com::Currency Account::RollUpBalances() const {
  // The sum runs on the scaled integers, so no rounding creeps in between levels.
  std::int64_t total = balance_.scaled;
  const auto children = Children();
  // The children are counted from 1, so the last index is Count itself.
  for (std::int32_t i = 1; i <= children->Count(); ++i) {
    // A sub-account the package no longer knows ends the sum: a total without it would be wrong.
    auto* child = dynamic_cast<Account*>(children->Object(com::Variant(i)).get());
    if (!child) com::Raise(91, "Account", "Object variable or With block variable not set");
    total += child->RollUpBalances().scaled;
  }
  return com::Currency{total};
}

// ---- reading ----

bool Account::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "AccountNumber") number_ = text;
  // Looked up in the enumeration itself (blanks and case aside): a text it lacks fails with
  // its not-found error.
  else if (name == "AccountType")
    accountType_ = text == "???" ? kAccountTypeBank : Enum(qoeAccountType).Item(com::Variant(text))->Code();
  else if (name == "Balance") balance_ = TextToCurrency(text);  // the plain conversion: no text is no amount
  else if (name == "BankNumber") bankNumber_ = text;
  else if (name == "Desc") description_ = text;
  else if (name == "IsActive") isActive_ = XmlToBool(text);
  else if (name == "LastCheckNumber") lastCheckNumber_ = text;
  else if (name == "OpenBalance") openingBalance_ = XmlToCurrency(text);
  else if (name == "OpenBalanceDate") openingBalanceDate_ = XmlToDate(text);
  else if (name == "TotalBalance") totalBalance_ = XmlToCurrency(text);
  else if (name == "UserData") SetUserData(com::Variant(text));
  else if (name == "DataExtRet") DataExtFromDom(*this, field);
  else if (name == "TaxCodeRef") taxCodeRef_->FromDom(field);
  else if (name == "CurrencyRef") currencyRef_->FromDom(field);
  else if (name == "CashFlowClassification") cashFlowClassification_ = text;
  else if (name == "SpecialAccountType") specialAccountType_ = text;
  else if (name == "TaxLineInfoRet") {
    // The tax line is read by position, not by element name: the first child element is the id,
    // the next one the name.
    auto first = ChildElement(field);
    if (first) {
      taxLineId_ = XmlToInt16(first->text());
      // Siblings that are not elements, such as blanks or comments, are passed over. The first
      // element found ends the search, and if there is none the tax line name keeps its former
      // value.
      for (auto second = first->nextSibling(); second; second = second->nextSibling())
        if (second->Type() == xml::NodeType::Element) {
          taxLineName_ = second->text();
          break;
        }
    }
  } else {
    return false;
  }
  return true;
}

// ---- checks ----

void Account::CheckFields() {
  CheckName(31);
  CheckParentInPlace();
  auto& errors = *Errors();
  // Lengths are counted in UTF-16 units, not in the bytes of the string: "é" takes two bytes but
  // counts as one. Seven units pass, eight add an error. The checks do not stop each other, so one
  // call can report several fields.
  if (com::Utf16Length(number_) > 7)
    errors.Add(kErrNumberLength, "Number", "Account number cannot exceed 7 characters");
  if (com::Utf16Length(bankNumber_) > 25)
    errors.Add(kErrBankNumberLength, "BankNumber", "Bank number cannot exceed 25 characters");
  if (com::Utf16Length(description_) > 29)
    errors.Add(kErrDescriptionLength, "Description", "Account description cannot exceed 29 characters");
}

void Account::CheckParent(const qcListObject& parent) {
  // A parent that is not an Account adds no error here. Otherwise both must have the same type,
  // compared by code.
  const auto* account = dynamic_cast<const Account*>(&parent);
  if (account && account->AccountType() != accountType_)
    Errors()->Add(kErrParentType, "Parent", "Parent account type must be the same as childs");
}

// ---- writing ----

void Account::WriteCommonBody(xmlBldr& b) const {
  // XMLInsert and XMLQueryRs both begin with these elements in this order, so a change here alters
  // both bodies.
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(isActive_));
  AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
  // The type is held in 32 bits: one beyond the enumeration's codes is unknown, never the
  // type its low bits would make.
  b.CreateElement("AccountType", Enum(qoeAccountType).ItemByWideCode(accountType_)->CollectionKey());
  // Empty texts are handed on too; this method leaves nothing out by itself.
  b.CreateElement("AccountNumber", number_);
  b.CreateElement("BankNumber", bankNumber_);
  b.CreateElement("Desc", description_);
}

std::string Account::OpeningBalanceDateForRequest() {
  // Zero days stands for no date. It is replaced by today, with the time of day cut off by the
  // integer cast: 45000.75 becomes 45000. The value is stored, so later calls and the property
  // give the same day, and that is why this method is not const.
  if (openingBalanceDate_.days == 0) openingBalanceDate_ = com::Date{static_cast<double>(static_cast<std::int64_t>(com::Now()))};
  return DateToXml(openingBalanceDate_);
}

std::int32_t Account::XMLInsert(xmlBldr& b) {
  WriteCommonBody(b);
  // A negative opening balance is one too (a credit account's); only none is left out.
  if (openingBalance_.scaled != 0) {
    b.CreateElement("OpenBalance", AmountToXml(openingBalance_));
    // Asked for only when there is a balance, so inserting an account without one does not fill in
    // its date.
    b.CreateElement("OpenBalanceDate", OpeningBalanceDateForRequest());
  }
  return 0;
}

std::int32_t Account::XMLQueryRs(xmlBldr& b) {
  WriteCommonBody(b);
  // Unlike the insert body, the answer includes a zero opening balance, so a missing date is
  // filled in here in either case.
  b.CreateElement("OpenBalance", AmountToXml(openingBalance_));
  b.CreateElement("OpenBalanceDate", OpeningBalanceDateForRequest());
  b.CreateElement("Sublevel", std::to_string(Sublevel()));
  b.CreateElement("LastCheckNumber", lastCheckNumber_);
  b.CreateElement("Balance", AmountToXml(balance_));
  b.CreateElement("TotalBalance", AmountToXml(totalBalance_));
  const com::Variant user = UserData();
  // User data may be an object, which has no place in a text element, so it is skipped just like
  // an empty value.
  if (!user.IsObject() && !user.IsEmpty()) b.CreateElement("UserData", user.ToString());
  return 0;
}

// The call ends in Refuse's error, so no result follows.
std::int32_t Account::XMLModify(xmlBldr&) { Refuse("XMLModify not supported"); }

// ---- automation ----

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kAccountOrder[] = {
    "CurrencyType", "CDNTaxCode", "ApplicationFields", "SaveDataExtensions", "ObjectState", "UserData",
    "ListID", "Name", "NameWithNumber", "CollectionKey", "Errors", "IsActive", "TimeCreated", "TimeModified",
    "EditSequence", "Parent", "Children", "FullName", "FullNameWithNumber", "Sublevel", "AccountType",
    "Number", "LastCheckNumber", "BankNumber", "Description", "Balance", "TotalBalance", "OpeningBalance",
    "OpeningBalanceDate", "CashFlowClassification", "SpecialAccountType", "TaxLineId", "TaxLineName",
    "RollUpBalances", "Validate"};
}  // namespace

const com::DispatchTable& Account::Table() const {
  using A = Account;
  // Built once, on the first call, and shared by all accounts. Name carries DISPID_VALUE, which
  // makes it the default member: a script that uses the account as a value gets its name. Names in
  // kAccountOrder that are not registered here, such as ListID or Parent, have to come in through
  // Inherit.
  static const auto table = MembersInOrder(
      "Account",
      com::DispatchTable::Build<A>("Account")
          .Get("CurrencyType", &A::CurrencyType)
          .Get("CDNTaxCode", &A::CDNTaxCode)
          .Get("ApplicationFields", &A::ApplicationFields)
          .Method("SaveDataExtensions", &A::SaveDataExtensionsMember)
          .Get("Name", &A::Name, com::DISPID_VALUE)
          .Get("NameWithNumber", &A::NameWithNumber)
          .Property("IsActive", &A::IsActive, &A::SetIsActive)
          .Get("FullNameWithNumber", &A::FullNameWithNumber)
          .Property("AccountType", &A::AccountType, &A::SetAccountType)
          .Property("Number", &A::Number, &A::SetNumber)
          .Property("LastCheckNumber", &A::LastCheckNumber, &A::SetLastCheckNumber)
          .Property("BankNumber", &A::BankNumber, &A::SetBankNumber)
          .Property("Description", &A::Description, &A::SetDescription)
          .Get("Balance", &A::Balance)
          .Get("TotalBalance", &A::TotalBalance)
          .Property("OpeningBalance", &A::OpeningBalance, &A::SetOpeningBalance)
          .Property("OpeningBalanceDate", &A::OpeningBalanceDate, &A::SetOpeningBalanceDate)
          .Get("CashFlowClassification", &A::CashFlowClassification)
          .Get("SpecialAccountType", &A::SpecialAccountType)
          .Get("TaxLineId", &A::TaxLineId)
          .Get("TaxLineName", &A::TaxLineName)
          .Get("RollUpBalances", &A::RollUpBalances)
          .Inherit(qcListObject::Members())
          .Done(),
      kAccountOrder);
  return table;
}

}  // namespace tandrel
