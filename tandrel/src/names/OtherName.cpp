/*
 * Reads, checks and writes one other-name record. Twelve of its text fields live in an array
 * indexed by the Text enum, and a table with the same index gives each one its element name,
 * label, limit and error, so most methods are loops over enum values. Suffix, mobile and pager are
 * separate members outside that table. Setters only store and mark the record; limits are checked
 * in CheckFields, which collects errors instead of stopping at the first. Three writers produce
 * the XML for adding, modifying and answering.
 */
#include "com/dispatch.h"
#include "MemberSubset.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/OtherNames.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr const char* kPhoneText = "Phone numbers cannot exceed 21 characters";
constexpr const char* kContactText = "Contact names cannot exceed 41 characters";
constexpr const char* kFirstLastText = "First/Last name cannot exceed 25 characters";
// Row order must match the Text enum, because texts_[f] and kTexts[f] are used with the same
// index; swapping two rows would read and write values under the wrong element. Too many rows fail
// to compile, but a missing one leaves a zeroed row with a null element name. FirstName and
// LastName share a code and message, as do the three phone fields and the two contacts, and the
// label tells them apart.
constexpr std::array<NameText, OtherName::kTextCount> kTexts{{
    {"CompanyName", 0, "Company Name", 41, 0x800406A4u, "Vendor/Company name cannot exceed 41 characters"},
    {"Salutation", 0, "Salutation", 15, 0x800405DDu, "Salutation cannot exceed 15 characters"},
    {"FirstName", 0, "First Name", 25, 0x800405DEu, kFirstLastText},
    {"MiddleName", 0, "Middle Name", 5, 0x800405DFu, "Middle name cannot exceed 5 characters"},
    {"LastName", 0, "Last Name", 25, 0x800405DEu, kFirstLastText},
    {"Phone", 0, "Phone", 21, 0x800405E0u, kPhoneText},
    {"AltPhone", 0, "Alt Phone", 21, 0x800405E0u, kPhoneText},
    {"Fax", 0, "Fax", 21, 0x800405E0u, kPhoneText},
    {"Email", 0, "Email", 99, 0x800405E1u, "Email cannot exceed 99 characters"},
    {"Contact", 0, "Contact", 41, 0x800406A5u, kContactText},
    {"AltContact", 0, "Alt Contact", 41, 0x800406A5u, kContactText},
    {"AccountNumber", 0, "Account Number", 99, 0x800405E3u, "Account number cannot exceed 99 characters"},
}};
constexpr std::int32_t kErrSameFirstLast = static_cast<std::int32_t>(0x800405E5u);
constexpr std::int32_t kErrAddress = static_cast<std::int32_t>(0x800404B1u);

}  // namespace

OtherName::OtherName() {
  HoldNoChildren();  // an other name has no children collection at all
  // The address is told which kind of record owns it, using the other-name object type.
  GetAddress()->SetOwnerType(kOtherNameTraits.objectType);
}

void OtherName::SetText(Text field, const std::string& value) {
  // A new record stays new, because it has still to be added rather than modified. Any other state
  // becomes dirty, even when the value is the same as before. No length is checked here, so an
  // overlong text is kept until CheckFields reports it.
  if (state_ != qoObjectStateNew) state_ = qoObjectStateDirty;
  texts_[field] = value;
}

bool OtherName::ReadField(const std::string& name, const xml::Node& field) {
  // The table covers most elements; the chain below takes those that need conversion or have their
  // own member. The result tells the caller whether the element was recognised. ParentRef and
  // Sublevel are only traced, yet they count as handled.
  if (ReadText(kTexts, texts_, name, field)) return true;
  if (name == "Suffix") suffix_ = field.text();
  else if (name == "Mobile") mobile_ = field.text();
  else if (name == "Pager") pager_ = field.text();
  else if (name == "IsActive") isActive_ = XmlToBool(field.text());
  else if (name == "UserData") SetUserData(com::Variant(field.text()));
  else if (name == "OtherNameAddress") GetAddress()->FromDom(field);
  else if (name == "DataExtRet") DataExtFromDom(*this, field);
  else if (name == "ParentRef" || name == "Sublevel") TraceUnknownField("OtherName", "Unknown Field: " + name);
  else return false;
  return true;
}

void OtherName::CheckFields() {
  CheckName(41);
  qcErrors& errors = *Errors();
  const auto check = [&](Text f) { CheckText(errors, kTexts[f], texts_[f]); };
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName}) check(f);
  // The names are compared only when the last name is within its limit, since an overlong one has
  // already been reported by the loop above. First and last name both "Lee" add the error, "Lee"
  // and "lee" do not because case counts, and an empty first name is exempt.
  if (com::Utf16Length(texts_[kLastName]) <= 25 && !texts_[kFirstName].empty() && texts_[kFirstName] == texts_[kLastName])
    errors.Add(kErrSameFirstLast, "Last Name", "Last Name cannot be the same as First Name");
  // The address collects errors in its own list. However many it finds, the record gets a single
  // summary entry, and the details stay with the address.
  GetAddress()->Validate();
  if (GetAddress()->Errors()->Count() > 0) errors.Add(kErrAddress, "OtherName Address", "Address error");
  // These checks run after the address so that errors are listed in field order.
  for (Text f : {kPhone, kAltPhone, kFax, kEmail, kContact, kAltContact, kAccountNumber}) check(f);
}

void OtherName::WriteText(xmlBldr& b, Text field, bool always) const {
  // With always set, an empty text still produces an empty element; without it, the element is
  // omitted.
  if (always || !texts_[field].empty()) b.CreateElement(kTexts[field].element, texts_[field]);
}

std::int32_t OtherName::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", isActive_ ? "true" : "false");
  // Empty texts are left out when adding, as there is no earlier value to clear. The fields are
  // split into two loops so that Suffix, the address, Phone, Mobile and Pager land between them in
  // the element order.
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName}) WriteText(b, f, false);
  if (!suffix_.empty()) b.CreateElement("Suffix", suffix_);
  WriteAddress(b, "OtherNameAddress");
  WriteText(b, kPhone, false);
  if (!mobile_.empty()) b.CreateElement("Mobile", mobile_);
  if (!pager_.empty()) b.CreateElement("Pager", pager_);
  for (Text f : {kAltPhone, kFax, kEmail, kContact, kAltContact, kAccountNumber}) WriteText(b, f, false);
  return 0;
}

// Every text is written, so an empty one clears the field in the package.
std::int32_t OtherName::XMLModify(xmlBldr& b) {
  WriteIdentity(b);
  b.CreateElement("Name", Name());
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName}) WriteText(b, f, true);
  if (texts_[kLastName] != texts_[kFirstName]) WriteText(b, kLastName, true);
  WriteAddress(b, "OtherNameAddress");
  for (Text f : {kPhone, kAltPhone, kFax, kEmail, kContact, kAltContact, kAccountNumber}) WriteText(b, f, true);
  return 0;
}

std::int32_t OtherName::XMLQueryRs(xmlBldr& b) {
  // An answer carries the identity first and the user data last, and it writes empty texts as
  // empty elements, including Suffix, Mobile and Pager, which XMLInsert skips when empty.
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", isActive_ ? "true" : "false");
  for (Text f : {kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName}) WriteText(b, f, true);
  b.CreateElement("Suffix", suffix_);
  WriteAddress(b, "OtherNameAddress");
  WriteText(b, kPhone, true);
  b.CreateElement("Mobile", mobile_);
  b.CreateElement("Pager", pager_);
  for (Text f : {kAltPhone, kFax, kEmail, kContact, kAltContact, kAccountNumber}) WriteText(b, f, true);
  WriteUserData(b);
  return 0;
}

namespace {
constexpr std::string_view kOtherNameOrder[] = {
    "ApplicationFields", "SaveDataExtensions", "ObjectState", "ListID", "Name", "CollectionKey", "Errors",
    "UserData", "IsActive", "TimeCreated", "TimeModified", "EditSequence", "FullName", "CompanyName",
    "Salutation", "FirstName", "MiddleName", "LastName", "Phone", "AltPhone", "Fax", "Email", "Contact",
    "AltContact", "AccountNumber", "Address", "Validate"};
}  // namespace

const com::DispatchTable& OtherName::Table() const {
  using O = OtherName;
  // Built once, on the first call, and shared by all instances. The text properties are instances
  // of one getter and one setter template, with the field fixed at compile time, so a new text
  // field needs an enum value, a row in kTexts, a property here and a place in kOtherNameOrder. It
  // also has to be added to the loops that check and write fields. Name is the default member.
  static const auto table = MembersInOrder(
      "OtherName",
      com::DispatchTable::Build<O>("OtherName")
          .Get("ApplicationFields", &O::ApplicationFields)
          .Method("SaveDataExtensions", &O::SaveDataExtensionsMember)
          .Get("ObjectState", &O::ObjectState)
          .Get("Name", &O::Name, com::DISPID_VALUE)
          .Method("CollectionKey", &O::CollectionKeyMember)
          .Get("IsActive", &O::IsActive)
          .Property("CompanyName", &O::GetText<kCompanyName>, &O::PutText<kCompanyName>)
          .Property("Salutation", &O::GetText<kSalutation>, &O::PutText<kSalutation>)
          .Property("FirstName", &O::GetText<kFirstName>, &O::PutText<kFirstName>)
          .Property("MiddleName", &O::GetText<kMiddleName>, &O::PutText<kMiddleName>)
          .Property("LastName", &O::GetText<kLastName>, &O::PutText<kLastName>)
          .Property("Phone", &O::GetText<kPhone>, &O::PutText<kPhone>)
          .Property("AltPhone", &O::GetText<kAltPhone>, &O::PutText<kAltPhone>)
          .Property("Fax", &O::GetText<kFax>, &O::PutText<kFax>)
          .Property("Email", &O::GetText<kEmail>, &O::PutText<kEmail>)
          .Property("Contact", &O::GetText<kContact>, &O::PutText<kContact>)
          .Property("AltContact", &O::GetText<kAltContact>, &O::PutText<kAltContact>)
          .Property("AccountNumber", &O::GetText<kAccountNumber>, &O::PutText<kAccountNumber>)
          .Get("Address", &O::GetAddress)
          .Inherit(qcListObject::Members())
          .Done(),
      kOtherNameOrder);
  return table;
}

}  // namespace tandrel
