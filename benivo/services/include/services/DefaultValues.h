// Default values: the installation-wide choices new records and features start from, one row
// of donor_list_defaultvalues each, identified by a content type and a key. DefaultValueManage
// reads, caches, inserts and updates them; DefaultValues is the cached collection, keyed
// "<type>-<key>", whose ItemByKey makes a new default when none is stored; DefaultValue is one.
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

class DefaultValue : public com::Object {
 public:
  std::string ObjectType() const { return "DefaultValue"; }
  bool IsDirty() const { return dirty_; }
  void SetIsDirty(bool v) { dirty_ = v; }
  bool IsNew() const { return new_; }
  std::int32_t id() const { return id_; }
  std::string value() const { return value_; }
  void SetValue(const std::string& v) { value_ = v; dirty_ = true; }
  std::string Description() const { return description_; }
  void SetDescription(const std::string& v) { description_ = v; dirty_ = true; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; dirty_ = true; }
  std::string GetDefaultValue() const { return default_; }
  void SetDefaultValue(const std::string& v) { default_ = v; dirty_ = true; }
  std::int32_t DefaultType() const { return type_; }
  void SetDefaultType(std::int32_t v) { type_ = v; dirty_ = true; }
  // For the manager only; both mark the default dirty.
  void SetIsNew(bool v) { new_ = v; dirty_ = true; }
  void SetId(std::int32_t v) { id_ = v; dirty_ = true; }
  const com::DispatchTable& Table() const override;

 private:
  bool dirty_ = false, new_ = false, visible_ = false;
  std::int32_t id_ = 0, type_ = 0;
  std::string value_, description_, default_;
};

class DefaultValues : public com::Object {
 public:
  void Add(const com::Variant& oObject, com::Variant& sKey);
  void Remove(std::int16_t index);
  void RemoveByKey(const std::string& vntKey) { items_->Remove("FK=" + vntKey); }
  com::Variant Item(std::int16_t index) const { return items_->Item(static_cast<std::size_t>(index)); }
  // The default of that type and key; a new, unsaved one (remembered here) when none is stored.
  com::Variant ItemByKey(const std::string& vntType, const std::string& vntKey);
  com::Variant Count() const { return com::Variant(static_cast<std::int32_t>(items_->Count())); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  void RemoveAll() { items_->Clear(); }
  const com::Collection& Entries() const { return *items_; }
  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<com::Collection> items_ = com::MakeObject<com::Collection>();
};

class DefaultValueManage : public com::Object {
 public:
  com::ComPtr<DefaultValues> GetDefaultValues();
  // True when the code-list row a default points to exists and is visible. The table must be a
  // known code-list table (the registry's or a custom field's list).
  bool IsDefaultValueActive(const com::Variant& ValueId, const std::string& TableName, const com::Variant& SearchValue);
  com::ComPtr<DefaultValue> GetDefaultValue(const com::Variant& DefaultValueId);
  com::ComPtr<DefaultValue> GetDefaultValueByKey(const com::Variant& vntType, const com::Variant& vntKey);
  com::ComPtr<DefaultValue> GetNewDefaultValue(const std::string& vntType, const std::string& vntKey) {
    return NewDefault(vntType, vntKey);
  }
  // A new, unsaved default: IsNew, visible, with its type and key (and so dirty).
  static com::ComPtr<DefaultValue> NewDefault(const std::string& type, const std::string& key);
  bool UpdateDefaultValues(const com::Variant& oDefaultValues);
  com::Date GetLastUpdate();
  bool UpdateDefaultValue(const com::Variant& oDefaultValue);
  bool InsertDefaultValue(const com::Variant& oDefaultValue);
  bool IsDuplicateDefaultValue(const com::Variant& oDefaultValue);
  void ResetCache() { cache_ = nullptr; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.DefaultValueManage"; }

 private:
  com::ComPtr<DefaultValue> ReadDefault(const com::Variant& id);
  com::ComPtr<DefaultValues> cache_;
};

}  // namespace benivo
