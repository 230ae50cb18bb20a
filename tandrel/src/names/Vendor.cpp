/*
 * Holds one vendor: its fields, their length limits, its qbXML reading and writing, and its open
 * bills and pending payment. Setters pass through CheckModify, which leaves a New vendor alone,
 * and otherwise checks the qbXML version and marks the vendor Dirty. ReadField fills the same
 * fields from a reply without that guard, and XMLInsert, XMLModify and XMLQueryRs write them out
 * again. GetBillsAndCredits has to run before the open lists can be used. Payment makes a bill
 * payment on first use, and AddPaymentForPosting hands it to the company's collection and lets go
 * of it.
 */
#include "com/dispatch.h"
#include "MemberSubset.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/modSystem.h"
#include "tandrel/names/BillPaymentMaker.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/QBConnection.h"
#include "tandrel/qcTxnList.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

// Minimum versions as CheckModify and VersionAtLeast take them, in steps of 10000 for each major
// version: V3 is 30000 for qbXML 3.0.
constexpr std::int64_t V1 = 10000, V3 = 30000;
// Given to CheckModify, this lets a field be set while the vendor is New and makes every later
// change raise.
constexpr std::int64_t kAddOnly = 9990000;  // no version reaches it
// Given to CheckModify, this lets the change through at any version, but still turns a vendor that
// is not New Dirty.
constexpr std::int64_t kAnyVersion = -10000;  // every version reaches it
constexpr std::int32_t kListVendorTypes = 8, kListTerms = 15;

constexpr const char* kPhoneText = "Phone numbers cannot exceed 21 characters";
constexpr const char* kContactText = "Contact names cannot exceed 41 characters";
constexpr const char* kFirstLastText = "First/Last name cannot exceed 25 characters";
// One row for each text field: element name, lowest version for a change, label, longest length,
// error number and message. The rows are indexed by Vendor::Text, as texts_ is, so a new field
// needs its row at the position of its enum value; a row out of place would check and write one
// field under another's name. Related fields share an error number, as Phone, AltPhone and Fax do,
// and the label tells them apart.
constexpr std::array<NameText, Vendor::kTextCount> kTexts{{
    {"CompanyName", V1, "Company Name", 41, 0x800406A4u, "Vendor/Company name cannot exceed 41 characters"},
    {"Salutation", V1, "Salutation", 15, 0x800405DDu, "Salutation cannot exceed 15 characters"},
    {"FirstName", V1, "First Name", 25, 0x800405DEu, kFirstLastText},
    {"MiddleName", V1, "Middle Name", 5, 0x800405DFu, "Middle name cannot exceed 5 characters"},
    {"LastName", V1, "Last Name", 25, 0x800405DEu, kFirstLastText},
    {"Phone", V1, "Phone", 21, 0x800405E0u, kPhoneText},
    {"AltPhone", V1, "Alt Phone", 21, 0x800405E0u, kPhoneText},
    {"Fax", V1, "Fax", 21, 0x800405E0u, kPhoneText},
    {"Email", V1, "Email", 99, 0x800405E1u, "Email cannot exceed 99 characters"},
    {"Contact", V1, "Contact", 41, 0x800406A5u, kContactText},
    {"AltContact", V1, "Alt Contact", 41, 0x800406A5u, kContactText},
    {"NameOnCheck", V1, "Name On Check", 41, 0x800406A6u, "Names on Checks cannot exceed 41 characters"},
    {"AccountNumber", V1, "Account Number", 99, 0x800405E3u, "Account number cannot exceed 99 characters"},
    {"VendorTaxIdent", V3, "Tax ID", 15, 0x800406AAu, "Vendor TaxID cannot exceed 15 characters"},
    {"Notes", V3, "Notes", 4095, 0x800406A7u, "Notes cannot exceed 4095 characters"},
}};
// The cast is needed because these codes have the top bit set and do not fit a positive 32-bit
// integer; the stored values are negative.
constexpr std::int32_t kErrVendorTypeTooLong = static_cast<std::int32_t>(0x800406A8u);
constexpr std::int32_t kErrTermsTooLong = static_cast<std::int32_t>(0x800406A9u);
constexpr std::int32_t kErr1099 = static_cast<std::int32_t>(0x800406ABu);
constexpr std::int32_t kErrNoBillsAndCredits = static_cast<std::int32_t>(0x800406ACu);
constexpr std::int64_t V2 = 20000;

}  // namespace

// Both references are created here and live as long as the vendor, so the setters, readers and
// writers use them without a null check.
Vendor::Vendor()
    : pendingKey_(modSystem::NewPendingKey()),
      vendorType_(com::MakeObject<qcListObjectRef>()),
      terms_(com::MakeObject<qcListObjectRef>()) {
  vendorType_->SetList(kListVendorTypes);
  terms_->SetList(kListTerms);
}

// A New vendor is held under its pending key, so its name can change without moving it in the
// collection. Once it is no longer New the name itself is the key, and a rename has to move it,
// which Vendors::Rename does.
std::string Vendor::CollectionKey() const { return state_ == qoObjectStateNew ? pendingKey_ : Name(); }

// ---- the guard and the setters ----

void Vendor::CheckModify(std::int64_t minimum) {
  // A New vendor returns before the version check and stays New, so its fields can be set at any
  // version and it is still sent as an add.
  if (state_ == qoObjectStateNew) return;
  // Raised before the state changes, and the setters call this guard before they store anything,
  // so a refused change leaves both the old value and the old state.
  if (!VersionAtLeast(minimum)) com::Raise(kErrFieldNotModifiable, "Vendor", "Field cannot be modified");
  state_ = qoObjectStateDirty;
}

// The guarded way to change the name. Copy uses the plain SetName instead, because it takes over
// the source's state and must not be refused.
void Vendor::SetGuardedName(const std::string& name) {
  CheckModify(V1);
  SetName(name);
}

// The field's own row decides the version: on a vendor that is not New, Phone needs V1 and Notes
// needs V3. The length is not checked here but in CheckFields.
void Vendor::SetText(Text field, const std::string& value) {
  CheckModify(kTexts[field].minimum);
  texts_[field] = value;
}

void Vendor::SetAppendNotes(const std::string& value) {
  CheckModify(kAnyVersion);
  appendNotes_ = value;
}

void Vendor::SetIsActive(bool value) {
  CheckModify(V3);
  isActive_ = value;
}

void Vendor::SetEligibleFor1099(bool value) {
  CheckModify(V1);
  eligibleFor1099_ = value;
}

// A reference read from the package carries its ListID, which the bodies write before the full
// name: it is dropped with a new name, or the old type or terms would go out instead.
void Vendor::SetVendorType(const std::string& fullName) {
  CheckModify(V3);
  vendorType_->SetListID("");
  vendorType_->SetFullName(fullName);
}

void Vendor::SetTerms(const std::string& fullName) {
  CheckModify(V3);
  terms_->SetListID("");
  terms_->SetFullName(fullName);
}

void Vendor::SetCreditLimit(com::Currency value) {
  CheckModify(V3);
  creditLimit_ = value;
}

// With kAddOnly, a New vendor takes the value, while one read from the package raises and keeps
// the balance it was read with. The two opening balance setters work the same way.
void Vendor::SetBalance(com::Currency value) {
  CheckModify(kAddOnly);
  balance_ = value;
}

void Vendor::SetOpeningBalance(com::Currency value) {
  CheckModify(kAddOnly);
  openingBalance_ = value;
}

void Vendor::SetOpeningBalanceDate(com::Date value) {
  CheckModify(kAddOnly);
  openingBalanceDate_ = value;
}

// A whole copy: the source's identity, state and collection key come along, so a clone of a
// read vendor stands for the same record; the address goes through its own setters.
void Vendor::Copy(const Vendor& from) {
  // The members are assigned directly, not through the setters: SetBalance, for one, would raise
  // on a target that is not New, and other setters would mark it Dirty.
  texts_ = from.texts_;
  appendNotes_ = from.appendNotes_;
  from.GetAddress()->CopyAddress(*GetAddress());
  balance_ = from.balance_;
  // This takes the key the source is held under: the pending key of a New source, otherwise its
  // name.
  pendingKey_ = from.CollectionKey();
  creditLimit_ = from.creditLimit_;
  eligibleFor1099_ = from.eligibleFor1099_;
  isActive_ = from.isActive_;
  CopyIdentity(from);
  SetName(from.Name());
  // Assigned after the address, identity and name, so that whatever those calls do to the state,
  // the source's state is the one that stands.
  state_ = from.ObjectState();
  openingBalance_ = from.openingBalance_;
  openingBalanceDate_ = from.openingBalanceDate_;
  terms_->SetFullName(from.Terms());
  vendorType_->SetFullName(from.VendorType());
}

// The clone has its own address and reference objects from its constructor, and Copy only
// transfers values into them. Changing the clone's terms therefore leaves this vendor's terms as
// they were.
com::ComPtr<Vendor> Vendor::Clone() const {
  auto clone = com::MakeObject<Vendor>();
  clone->Copy(*this);
  return clone;
}

void Vendor::CopyMember(com::Variant& from) {
  // The cast gives null both for an object of another class and for no object at all. Either one
  // raises a type mismatch before any field has been touched.
  auto* source = dynamic_cast<Vendor*>(from.ToDispatch().get());
  if (!source) com::RaiseTypeMismatch("Vendor");
  Copy(*source);
}

// ---- bills and credits, the pending payment ----

std::int32_t Vendor::GetBillsAndCredits(const std::string& APAccount) {
  RequireVersion(V2);
  Errors()->Clear();
  // The builder is made on first use and kept for later calls, so NewClear has to empty it before
  // each request is written.
  if (!builder_) builder_ = com::MakeObject<xmlBldr>();
  xmlBldr& b = *builder_;
  b.NewClear();
  b.OpenAggregateOnly("BillToPayQueryRq");
  b.OpenAggregateOnly("PayeeEntityRef");
  b.CreateElement("FullName", Name());
  b.EndAggregate("PayeeEntityRef");
  // An empty account leaves the whole APAccountRef out, so the query is not narrowed to one
  // account.
  if (!APAccount.empty()) {
    b.OpenAggregateOnly("APAccountRef");
    b.CreateElement("FullName", APAccount);
    b.EndAggregate("APAccountRef");
  }
  b.EndAggregate("BillToPayQueryRq");
  // A failed send raises here, before the lists the caller holds are replaced.
  auto reply = b.NewSendRequest();
  // A refusal (an unknown vendor or account) is recorded: it answers nothing, but is no empty list.
  if (b.ErrNumber() != 0) Errors()->Add(b.ErrNumber(), "", b.ErrMsg());
  // New lists are made instead of emptying the old ones, so a list the caller took from an earlier
  // call keeps its entries.
  auto bills = com::MakeObject<txnLinkedTransactions>();
  auto credits = com::MakeObject<txnLinkedTransactions>();
  // Each answer holds one bill to pay or one credit to apply; found by element, not position.
  auto root = reply ? reply->documentElement() : nullptr;
  // The reply is walked down two levels, from the root to its first child element and from there
  // to the response. Each step passes a null on, so a reply cut short at any level ends with two
  // empty lists and no crash.
  auto messages = root ? ChildElement(*root) : nullptr;
  auto response = messages ? ChildElement(*messages) : nullptr;
  if (response)
    for (auto entry = response->firstChild(); entry; entry = entry->nextSibling()) {
      // Text nodes, such as the white space between elements, are siblings too and hold no bill or
      // credit.
      if (entry->Type() != xml::NodeType::Element) continue;
      // The name of the inner element picks the list: an entry holding BillToPay goes to the
      // bills, and one holding any other element goes to the credits. An entry without a child
      // element is skipped.
      auto open = ChildElement(*entry);
      if (!open) continue;
      (open->baseName() == "BillToPay" ? bills : credits)->AddFromDom(*open);
    }
  // Both members are replaced together after the whole reply has been read, so an exception on the
  // way leaves the earlier pair in place.
  openBills_ = bills;
  openCredits_ = credits;
  return 0;
}

// Null and empty differ here. A null list means no GetBillsAndCredits call has completed, and
// raises; an empty list is a valid answer and is returned, also after a refusal that was recorded
// in Errors.
com::ComPtr<txnLinkedTransactions> Vendor::OpenList(const com::ComPtr<txnLinkedTransactions>& list) const {
  RequireVersion(V2);
  if (!list)
    com::Raise(kErrNoBillsAndCredits, "Tandrel", "You must call GetBillsAndCredits before accessing this property.");
  return list;
}

namespace {
// One pointer for the whole program, null until SetBillPaymentMaker is called. It lets this file
// create bill payments without knowing their class; NewBillPayment raises while it is null.
BillPaymentMaker billPaymentMaker = nullptr;
}  // namespace

void SetBillPaymentMaker(BillPaymentMaker maker) { billPaymentMaker = maker; }

com::ComPtr<qcTxnObject> NewBillPayment() {
  if (!billPaymentMaker)
    com::Raise(static_cast<std::int32_t>(0x80004005u), "Vendor", "The bill payments are not part of this program.");
  return billPaymentMaker();
}

namespace {
// The company's bill payments, the collection a vendor's payment is posted to.
qcTxnList& CompanyBillPayments() {
  RequireSession();
  // A dynamic_cast of a null pointer gives null, so the single test below covers a session without
  // a company, a company object of another class, and a collection that is not a qcTxnList.
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  auto* payments = company ? dynamic_cast<qcTxnList*>(company->Collection("BillPayments").get()) : nullptr;
  if (!payments) com::Raise(kErrSessionRequired, "Vendor", "QBConnect has not been called, or it failed");
  return *payments;
}
}  // namespace

// The payment is made once and the same object is returned until it is posted. The payee is taken
// from the vendor's name at that moment; a later rename does not put it again. If making the
// payment raises, payment_ stays null and the next call tries again.
com::ComPtr<qcTxnObject> Vendor::Payment() {
  if (!payment_) {
    // The payee is one of the session's entities: without a session no payment is made.
    RequireSession();
    payment_ = NewBillPayment();
    // Held before the payee is set: an unknown name raises, and the payment stays without one.
    com::Put(payment_, "Payee", Name());
  }
  return payment_;
}

// Without a pending payment this does nothing and returns 0; it does not even ask for a session.
std::int32_t Vendor::AddPaymentForPosting() {
  if (!payment_) return 0;
  CompanyBillPayments().AddLoaded(payment_);
  // Released only after the collection has taken it. If AddLoaded or the lookup of the collection
  // raises, the payment stays pending and the call can be repeated. After success the next call to
  // Payment starts a new one.
  payment_ = nullptr;
  return 0;
}

// ---- reading ----

bool Vendor::ReadField(const std::string& name, const xml::Node& field) {
  // The texts listed in kTexts are tried first; the chain below handles the rest. Values are
  // stored directly, because the setters would mark a vendor just read as Dirty, or raise on the
  // add-only balances.
  if (ReadText(kTexts, texts_, name, field)) return true;
  std::string text = field.text();
  if (name == "AppendNotes") appendNotes_ = text;
  else if (name == "Suffix") suffix_ = text;
  else if (name == "Mobile") mobile_ = text;
  else if (name == "Pager") pager_ = text;
  else if (name == "Balance") balance_ = TextToCurrency(text);
  else if (name == "CreditLimit") creditLimit_ = TextToCurrency(text);
  else if (name == "OpenBalance") openingBalance_ = XmlToCurrency(text);
  else if (name == "OpenBalanceDate") openingBalanceDate_ = XmlToDate(text);
  else if (name == "IsActive") isActive_ = XmlToBool(text);
  else if (name == "IsVendorEligibleFor1099") eligibleFor1099_ = XmlToBool(text);
  else if (name == "VendorTypeRef") vendorType_->FromDom(field);
  else if (name == "TermsRef") terms_->FromDom(field);
  else if (name == "VendorAddress") GetAddress()->FromDom(field);
  else if (name == "UserData") SetUserData(com::Variant(text));
  else if (name == "DataExtRet") DataExtFromDom(*this, field);
  else if (name == "ParentRef" || name == "Sublevel") TraceUnknownField("Vendor", "Unknown Field: " + name);
  else return false;
  // True means the element was recognised. ParentRef and Sublevel count as recognised although
  // they are only traced and not stored; any other unknown name returns false and is left to the
  // caller.
  return true;
}

// The checks add to Errors and go on, so one pass can report several fields. Their order here is
// the order in which the errors are listed.
void Vendor::CheckFields() {
  CheckName(41);
  qcErrors& errors = *Errors();
  // The same index picks the row and the value, which is where the shared order of kTexts and
  // texts_ matters.
  const auto check = [&](Text f) { CheckText(errors, kTexts[f], texts_[f]); };
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName}) check(f);
  GetAddress()->ValidateInto("Address", errors);
  for (Text f : {kPhone, kAltPhone, kFax, kEmail, kContact, kAltContact, kNameOnCheck, kAccountNumber}) check(f);
  // Measured in UTF-16 units, not bytes, so an accented letter that takes two bytes in UTF-8
  // counts once. A name of 159 units passes and one of 160 is reported.
  if (com::Utf16Length(vendorType_->FullName()) > 159)
    errors.Add(kErrVendorTypeTooLong, "Vendor Type: Full Name", "VendorType FullName cannot exceed 159 characters");
  if (com::Utf16Length(terms_->FullName()) > 31)
    errors.Add(kErrTermsTooLong, "TermsRef: Full Name", "TermsRef FullName cannot exceed 31 characters");
  check(kTaxId);
  check(kNotes);
  // Eligibility needs both the tax ID and an address. A vendor with a tax ID but an empty address
  // gets the error, and one lacking both still gets it just once.
  if (eligibleFor1099_ && (texts_[kTaxId].empty() || GetAddress()->IsEmpty()))
    errors.Add(kErr1099, "Eligible For 1099", "If EligibleFor1099 is True, Vendor Address and TaxID is required");
}

// ---- writing ----

void Vendor::WriteRef(xmlBldr& b, qcListObjectRef& ref, const char* tag) const {
  std::string name = tag;
  ref.XMLInsert(b, name);
}

// An add passes false and leaves empty texts out. A modify passes true, so a text the caller has
// emptied goes out as an empty element instead of vanishing from the request.
void Vendor::WriteText(xmlBldr& b, Text field, bool always) const {
  if (always || !texts_[field].empty()) b.CreateElement(kTexts[field].element, texts_[field]);
}

// The calls follow the element order of the qbXML add request, which the schema fixes; moving a
// line can make the whole request invalid.
std::int32_t Vendor::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(isActive_));
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName}) WriteText(b, f, false);
  WriteAddress(b, "VendorAddress");
  // The add of 2.0 and 2.1 has no notes; 1.0's has them before the account number, 3.0's after it.
  for (Text f : {kPhone, kAltPhone, kFax, kEmail, kContact, kAltContact, kNameOnCheck}) WriteText(b, f, false);
  // At most one of the two version tests writes the notes. At 10000 this one does, at 30000 the
  // one after the account number does, and at 20000 neither does.
  if (!VersionAtLeast(V2)) WriteText(b, kNotes, false);
  WriteText(b, kAccountNumber, false);
  if (VersionAtLeast(V3)) WriteText(b, kNotes, false);
  WriteRef(b, *vendorType_, "VendorTypeRef");
  WriteRef(b, *terms_, "TermsRef");
  // A limit of zero, which is also what Vendors::AddMember sets for a missing argument, is left
  // out of the add.
  if (creditLimit_.scaled > 0) b.CreateElement("CreditLimit", AmountToXml(creditLimit_));
  WriteText(b, kTaxId, false);
  if (State().session.isUSProduct) b.CreateElement("IsVendorEligibleFor1099", BoolToXml(eligibleFor1099_));
  // The date goes out only along with a balance. A negative opening balance is written as well,
  // since the test is for non-zero.
  if (openingBalance_.scaled != 0) {
    b.CreateElement("OpenBalance", AmountToXml(openingBalance_));
    b.CreateElement("OpenBalanceDate", DateToXml(openingBalanceDate_));
  }
  return 0;
}

// From qbXML 3.0 the active flag goes out too: its setter makes the vendor Dirty from then on,
// and a modify without it would report the change as made.
std::int32_t Vendor::XMLModify(xmlBldr& b) {
  // The identity goes first: it tells the package which record the request changes.
  WriteIdentity(b);
  b.CreateElement("Name", Name());
  const bool v3 = VersionAtLeast(V3);
  if (v3) b.CreateElement("IsActive", BoolToXml(isActive_));
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName}) WriteText(b, f, true);
  WriteAddress(b, "VendorAddress");
  for (Text f : {kPhone, kAltPhone, kFax, kEmail, kContact, kAltContact, kNameOnCheck, kAccountNumber})
    WriteText(b, f, true);
  // Below V3 the request ends here. The setters of the notes, type, terms, credit limit and tax ID
  // refuse a vendor that is not New at those versions, so no change made through them is lost.
  if (!v3) return 0;
  WriteText(b, kNotes, true);
  WriteRef(b, *vendorType_, "VendorTypeRef");
  WriteRef(b, *terms_, "TermsRef");
  if (creditLimit_.scaled > 0) b.CreateElement("CreditLimit", AmountToXml(creditLimit_));
  WriteText(b, kTaxId, true);
  if (State().session.isUSProduct) b.CreateElement("IsVendorEligibleFor1099", BoolToXml(eligibleFor1099_));
  return 0;
}

// Writes the vendor in the form of a query answer, not a request. Empty texts and a zero credit
// limit are written too, and so are values such as Suffix, Mobile, Pager and Balance, which
// neither request sends. No version is tested.
std::int32_t Vendor::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(isActive_));
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName}) WriteText(b, f, true);
  b.CreateElement("Suffix", suffix_);
  WriteAddress(b, "VendorAddress");
  WriteText(b, kPhone, true);
  b.CreateElement("Mobile", mobile_);
  b.CreateElement("Pager", pager_);
  for (Text f : {kAltPhone, kFax, kEmail, kContact, kAltContact, kNameOnCheck, kNotes, kAccountNumber})
    WriteText(b, f, true);
  WriteRef(b, *vendorType_, "VendorTypeRef");
  WriteRef(b, *terms_, "TermsRef");
  b.CreateElement("CreditLimit", AmountToXml(creditLimit_));
  WriteText(b, kTaxId, true);
  b.CreateElement("IsVendorEligibleFor1099", BoolToXml(eligibleFor1099_));
  b.CreateElement("Balance", AmountToXml(balance_));
  WriteUserData(b);
  return 0;
}

namespace {
// The order handed to MembersInOrder. ListID, TimeCreated and others named here are not registered
// in the table below by this class but come through Inherit.
constexpr std::string_view kVendorOrder[] = {
    "CustomFields", "ApplicationFields", "SaveDataExtensions", "ObjectType", "ObjectState", "ListID", "Name",
    "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated", "TimeModified", "EditSequence",
    "FullName", "EligibleFor1099", "VendorType", "Terms", "CompanyName", "Salutation", "FirstName",
    "MiddleName", "LastName", "Phone", "AltPhone", "Fax", "Email", "Contact", "AltContact", "NameOnCheck",
    "Notes", "AppendNotes", "AccountNumber", "CreditLimit", "TaxId", "Balance", "OpeningBalance",
    "OpeningBalanceDate", "Address", "Copy", "Clone", "GetBillsAndCredits", "HaveOpenBillsAndCredits",
    "OpenCredits", "OpenBills", "Payment", "AddPaymentForPosting", "XMLQueryRs", "Validate"};
}  // namespace

const com::DispatchTable& Vendor::Table() const {
  using V = Vendor;
  // Built once and shared by all vendors. Name is registered under DISPID_VALUE, which makes it
  // the default member for automation clients. The text properties are instances of the same two
  // templates, so a new one needs an enum value and a kTexts row as well as its line here.
  static const auto table = MembersInOrder(
      "Vendor",
      com::DispatchTable::Build<V>("Vendor")
          .Get("CustomFields", &V::CustomFields)
          .Get("ApplicationFields", &V::ApplicationFields)
          .Method("SaveDataExtensions", &V::SaveDataExtensionsMember)
          .Get("ObjectState", &V::ObjectState)
          .Get("Name", &V::Name, com::DISPID_VALUE)
          .Get("CollectionKey", &V::CollectionKey)
          .Property("EligibleFor1099", &V::EligibleFor1099, &V::SetEligibleFor1099)
          .Property("VendorType", &V::VendorType, &V::SetVendorType)
          .Property("Terms", &V::Terms, &V::SetTerms)
          .Property("CompanyName", &V::GetText<kCompanyName>, &V::PutText<kCompanyName>)
          .Property("Salutation", &V::GetText<kSalutation>, &V::PutText<kSalutation>)
          .Property("FirstName", &V::GetText<kFirstName>, &V::PutText<kFirstName>)
          .Property("MiddleName", &V::GetText<kMiddleName>, &V::PutText<kMiddleName>)
          .Property("LastName", &V::GetText<kLastName>, &V::PutText<kLastName>)
          .Property("Phone", &V::GetText<kPhone>, &V::PutText<kPhone>)
          .Property("AltPhone", &V::GetText<kAltPhone>, &V::PutText<kAltPhone>)
          .Property("Fax", &V::GetText<kFax>, &V::PutText<kFax>)
          .Property("Email", &V::GetText<kEmail>, &V::PutText<kEmail>)
          .Property("Contact", &V::GetText<kContact>, &V::PutText<kContact>)
          .Property("AltContact", &V::GetText<kAltContact>, &V::PutText<kAltContact>)
          .Property("NameOnCheck", &V::GetText<kNameOnCheck>, &V::PutText<kNameOnCheck>)
          .Property("Notes", &V::GetText<kNotes>, &V::PutText<kNotes>)
          .Property("AppendNotes", &V::AppendNotes, &V::SetAppendNotes)
          .Property("AccountNumber", &V::GetText<kAccountNumber>, &V::PutText<kAccountNumber>)
          .Property("CreditLimit", &V::CreditLimit, &V::SetCreditLimit)
          .Property("TaxId", &V::GetText<kTaxId>, &V::PutText<kTaxId>)
          .Property("Balance", &V::Balance, &V::SetBalance)
          .Property("OpeningBalance", &V::OpeningBalance, &V::SetOpeningBalance)
          .Property("OpeningBalanceDate", &V::OpeningBalanceDate, &V::SetOpeningBalanceDate)
          .Get("Address", &V::GetAddress)
          .Method("Copy", &V::CopyMember)
          .Method("Clone", &V::CloneMember)
          .Method("GetBillsAndCredits", &V::GetBillsAndCreditsMember)
          .Get("HaveOpenBillsAndCredits", &V::HaveOpenBillsAndCredits)
          .Get("OpenCredits", &V::OpenCredits)
          .Get("OpenBills", &V::OpenBills)
          .Get("Payment", &V::Payment)
          .Method("AddPaymentForPosting", &V::AddPaymentForPosting)
          .Property("IsActive", &V::IsActive, &V::SetIsActive)
          .Inherit(qcListObject::Members())
          .Method("XMLQueryRs", &V::XMLQueryRsMember)
          .Done(),
      kVendorOrder);
  return table;
}

}  // namespace tandrel
