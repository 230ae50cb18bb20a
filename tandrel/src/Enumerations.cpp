/*
 * Holds named sets of coded values and finds a value by text, by position or by code. Enumerations
 * is a collection of QCEnum objects, and each QCEnum keeps its values in a collection, which owns
 * them, beside an index by code that only points into it. Both are filled through AddObject, which
 * keeps the two in step. Methods ending in Member are the dispatch side: they take the wider or
 * looser types of a caller, check them and pass them on.
 */
#include "tandrel/Enumerations.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Errors.h"

namespace tandrel {

namespace {

// The pointer returned carries no reference of its own, so it is good only while the Variant or a
// collection holds the object. An object of another class, or none, raises a type mismatch.
qcEnumValue* ValueOf(const com::Variant& v) {
  auto dispatch = v.ToDispatch();
  auto* value = dynamic_cast<qcEnumValue*>(dispatch.get());
  if (!value) com::RaiseTypeMismatch("Tandrel50.QCEnum");
  return value;
}

}  // namespace

// Removes the space character only; tabs and other white space stay. "Sales Tax Code" becomes
// "SalesTaxCode".
std::string RemoveBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

qcEnumValue::qcEnumValue(std::int16_t code, std::string description, std::string xmlTag)
    : code_(code), description_(std::move(description)), xmlTag_(std::move(xmlTag)) {}

std::string qcEnumValue::CollectionKey() const { return RemoveBlanks(Description()); }

// The text used in XML: the tag if the value has one, otherwise the description without its
// spaces. A value thus needs a tag only where the two differ.
std::string qcEnumValue::WireText() const {
  std::string tag = XMLTag();
  return tag.empty() ? CollectionKey() : tag;
}

const com::DispatchTable& qcEnumValue::Table() const {
  using V = qcEnumValue;
  static const auto table = com::DispatchTable::Build<V>("qcEnumValue")
                                .Get("XMLTag", &V::XMLTag)
                                .Get("Code", &V::Code)
                                .Get("Description", &V::Description)
                                .Get("CollectionKey", &V::CollectionKey)
                                .Done();
  return table;
}

QCEnum::QCEnum() : values_(com::MakeObject<com::Collection>()) {}

// The collection comes first: if it refuses the value, the index is left untouched. The index
// holds bare pointers, so a value must stay in values_ for as long as byCode_ lists it.
void QCEnum::AddObject(const com::ComPtr<qcEnumValue>& o) {
  values_->Add(com::Variant(o), o->CollectionKey());
  byCode_.emplace(o->Code(), o.get());  // an earlier value of the code keeps its place
}

com::ComPtr<qcEnumValue> QCEnum::Add(std::int16_t iCode, const std::string& sDesc, const std::string& XMLTag) {
  auto value = com::MakeObject<qcEnumValue>(iCode, sDesc, XMLTag);
  AddObject(value);
  return value;
}

// Text is stripped of spaces just as the stored keys are, so "Sales Order" and "SalesOrder" find
// the same value. A number passed as text is looked up as a key, not as a position.
com::ComPtr<qcEnumValue> QCEnum::Item(const com::Variant& vntIndexKey) const {
  if (vntIndexKey.IsString()) return ValueOf(values_->Item(RemoveBlanks(vntIndexKey.ToString())));
  return ValueOf(values_->Lookup(vntIndexKey));
}

com::ComPtr<qcEnumValue> QCEnum::Item(std::size_t position) const { return ValueOf(values_->Item(position)); }

// Runs the real look-up, so the answer cannot differ from what Item does for the same key. Only
// COM errors count as "not there"; any other exception goes through.
bool QCEnum::ItemExists(const com::Variant& vColKey) const {
  try {
    Item(vColKey);
    return true;
  } catch (const com::ComError&) {
    return false;  // a failed look-up is the answer, not an error
  }
}

// The look-up that does not raise: an unknown code gives null. The pointer is borrowed from the
// collection.
qcEnumValue* QCEnum::FindByCode(std::int16_t iCode) const noexcept {
  const auto found = byCode_.find(iCode);
  return found == byCode_.end() ? nullptr : found->second;
}

// For callers to whom an unknown code is an error; those that can go on without a value use
// FindByCode.
com::ComPtr<qcEnumValue> QCEnum::ItemByCode(std::int16_t iCode) const {
  if (auto* value = FindByCode(iCode)) return value;
  RaiseLibraryError("TypeCodes", "Unknown Code");
}

com::ComPtr<qcEnumValue> QCEnum::ItemByWideCode(std::int32_t code) const {
  // Checked before the cast, which would otherwise wrap: 65537 would turn into 1 and find the
  // value of another code.
  if (code < INT16_MIN || code > INT16_MAX) RaiseLibraryError("TypeCodes", "Unknown Code");
  return ItemByCode(static_cast<std::int16_t>(code));
}

// Differs from ItemByWideCode only in the error for a code beyond 16 bits: 40000 is an overflow
// here and an unknown code there.
com::ComPtr<qcEnumValue> QCEnum::ItemByCodeMember(std::int32_t iCode) const {
  if (iCode < INT16_MIN || iCode > INT16_MAX) com::RaiseOverflow("Tandrel50.QCEnum");
  return ItemByCode(static_cast<std::int16_t>(iCode));
}

// A tag left out is stored as an empty one, so WireText falls back to the description.
com::ComPtr<qcEnumValue> QCEnum::AddMember(std::int32_t iCode, const std::string& sDesc,
                                           std::optional<std::string> XMLTag) {
  if (iCode < INT16_MIN || iCode > INT16_MAX) com::RaiseOverflow("Tandrel50.QCEnum");
  return Add(static_cast<std::int16_t>(iCode), sDesc, XMLTag.value_or(""));
}

void QCEnum::AddObjectMember(const com::Variant& o) { AddObject(ValueOf(o)); }

const com::DispatchTable& QCEnum::Table() const {
  using E = QCEnum;
  static const auto table = com::DispatchTable::Build<E>("QCEnum")
                                .Method("AddObject", &E::AddObjectMember)
                                .Method("Add", &E::AddMember)
                                .Method("ItemExists", &E::ItemExists)
                                .Method("Item", &E::Member, com::DISPID_VALUE)
                                .Get("ItemByCode", &E::ItemByCodeMember)
                                .Method("NewEnum", &E::NewEnum, com::DISPID_NEWENUM)
                                .Get("Count", &E::Count)
                                .Done();
  return table;
}

Enumerations::Enumerations() : set_(com::MakeObject<com::Collection>()) {}

void Enumerations::AddObject(const com::ComPtr<QCEnum>& NewObject, const std::string& Key) {
  set_->Add(com::Variant(NewObject), Key);
}

// Finds an enumeration by its place in the set, so the order of the AddObject calls decides which
// code means which enumeration.
com::ComPtr<QCEnum> Enumerations::Item(std::int32_t EnumCode) const {
  auto dispatch = set_->Lookup(com::Variant(EnumCode)).ToDispatch();
  auto* enumeration = dynamic_cast<QCEnum*>(dispatch.get());
  // A caller may have added any object; only an enumeration is one.
  if (!enumeration) com::RaiseTypeMismatch("Tandrel50.Enumerations");
  return enumeration;
}

// Takes any object without checking its class; a wrong one is noticed only when Item is asked for
// it.
com::Variant Enumerations::AddObjectMember(const com::ComPtr<com::IDispatch>& NewObject, const std::string& Key) {
  set_->Add(com::Variant(NewObject), Key);
  return {};
}

// Gives an empty string where the set has no key for the position, so a caller cannot tell that
// from an empty key.
std::string Enumerations::Key(std::int32_t EnumCode) const {
  auto key = set_->KeyOf(static_cast<std::size_t>(EnumCode));
  return key ? std::string(*key) : std::string();
}

const com::DispatchTable& Enumerations::Table() const {
  using E = Enumerations;
  static const auto table = com::DispatchTable::Build<E>("Enumerations")
                                .Method("AddObject", &E::AddObjectMember)
                                .Method("Item", &E::Item)
                                .Get("Count", &E::Count)
                                .Get("NewEnum", &E::NewEnum, com::DISPID_NEWENUM)
                                .Done();
  return table;
}

}  // namespace tandrel
