// The enumeration objects: `qcEnumValue` (one value: code, description, optional qbXML text),
// `QCEnum` (one enumeration, keyed by the values' collection keys) and `Enumerations` (the set
// of all 56, found by position). Keys compare without regard to case; a text index has its
// blanks removed first, so "This Week To Date" and "thisweektodate" find the same value.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "com/collection.h"
#include "com/object.h"
#include "com/variant.h"

namespace tandrel {

// One value of an enumeration. The report descriptor answers the same members with its own.
class qcEnumValue : public com::Object {
 public:
  qcEnumValue() = default;
  qcEnumValue(std::int16_t code, std::string description, std::string xmlTag);

  virtual std::string XMLTag() const { return xmlTag_; }
  virtual std::int16_t Code() const { return code_; }
  virtual std::string Description() const { return description_; }
  // The description without its blanks: the value's key in its enumeration.
  std::string CollectionKey() const;
  // The text the value has in qbXML: its tag when it has one, otherwise its key.
  std::string WireText() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.qcEnumValue"; }

 protected:
  std::int16_t code_ = 0;
  std::string description_, xmlTag_;
};

class QCEnum : public com::Object {
 public:
  QCEnum();

  // Appends `o` under its own collection key; a key already present raises the collection's
  // duplicate-key error and adds nothing.
  void AddObject(const com::ComPtr<qcEnumValue>& o);
  com::ComPtr<qcEnumValue> Add(std::int16_t iCode, const std::string& sDesc, const std::string& XMLTag = {});
  bool ItemExists(const com::Variant& vColKey) const;
  // A text is a key (blanks removed, case ignored), anything else a 1-based position; an
  // unknown key or a position out of range raises the collection's lookup error.
  com::ComPtr<qcEnumValue> Item(const com::Variant& vntIndexKey) const;
  com::ComPtr<qcEnumValue> Item(std::size_t position) const;
  // The first value in insertion order with the code; none raises 0x800403EB "Unknown Code".
  com::ComPtr<qcEnumValue> ItemByCode(std::int16_t iCode) const;
  // The same for a code held wider than the enumeration's: one outside its range is no code
  // of it either, never the code its low bits make.
  com::ComPtr<qcEnumValue> ItemByWideCode(std::int32_t code) const;
  // The value with the code, or null.
  qcEnumValue* FindByCode(std::int16_t iCode) const noexcept;
  std::int32_t Count() const { return static_cast<std::int32_t>(values_->Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return values_->NewEnum(); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.QCEnum"; }

 private:
  com::ComPtr<qcEnumValue> Member(const com::Variant& vntIndexKey) const { return Item(vntIndexKey); }
  com::ComPtr<qcEnumValue> ItemByCodeMember(std::int32_t iCode) const;
  com::ComPtr<qcEnumValue> AddMember(std::int32_t iCode, const std::string& sDesc, std::optional<std::string> XMLTag);
  void AddObjectMember(const com::Variant& o);

  com::ComPtr<com::Collection> values_;
  // The first value of each code, in step with `values_` (which only grows).
  std::unordered_map<std::int16_t, qcEnumValue*> byCode_;
};

// The set of all enumerations; element N is the enumeration of type N.
class Enumerations : public com::Object {
 public:
  Enumerations();

  void AddObject(const com::ComPtr<QCEnum>& NewObject, const std::string& Key);
  // The enumeration of type `EnumCode`; outside 1 to Count raises the collection's error.
  com::ComPtr<QCEnum> Item(std::int32_t EnumCode) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(set_->Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return set_->NewEnum(); }
  // The key the enumeration of type `EnumCode` was added under (it only keeps the set unique).
  std::string Key(std::int32_t EnumCode) const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.Enumerations"; }

 private:
  // A caller's object under its key; it returns nothing.
  com::Variant AddObjectMember(const com::ComPtr<com::IDispatch>& NewObject, const std::string& Key);
  com::ComPtr<com::Collection> set_;
};

// Every blank (U+0020) removed from a text; other white space stays.
std::string RemoveBlanks(std::string_view text);

}  // namespace tandrel
