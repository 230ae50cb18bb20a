// Field items: one entry of a small pick list (letter categories, name prefixes, …) as the list
// editor pages handle it, its collection, and the ListManage members that read and store them
// (see ListManage in MailingLists.h). A list's table is always the one the core's code lists
// give for the list's key: an item naming any other table is refused before a statement is
// built, so a page cannot point a write at another table.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/object.h"
#include "mailinglists/KeyedCollection.h"
#include "procedures/CollectionTemplate.h"

namespace donors::mailinglists {

class cFieldItems;

class cFieldItem : public com::Object {
 public:
  std::int32_t id = 0;
  std::int16_t order = 0, itemType = 0;
  std::string value, description, objectKey, objectTable;
  bool isDefault = false, visible = false, isNew = false, isDirty = false;
  com::ComPtr<cFieldItems> parent;
  // The list whose items sort by type then name: a module's own item kind sets its own.
  const char* statusKey = "grantstatus";

  com::Variant GetParent() const;
  void SetParent(const com::Variant& v);
  std::string GetObjectKey() const { return objectKey; }
  void SetObjectKey(const std::string& v) { objectKey = v; }
  std::string GetObjectTable() const { return objectTable; }
  void SetObjectTable(const std::string& v) { objectTable = v; }
  std::int32_t GetId() const { return id; }
  void SetId(std::int32_t v) { id = v, isDirty = true; }
  std::string GetValue() const { return value; }
  void SetValue(const std::string& v) { value = v, isDirty = true; }
  std::string SortValue() const;
  std::string GetDescription() const { return description; }
  void SetDescription(const std::string& v) { description = v, isDirty = true; }
  std::int16_t GetOrder() const { return order; }
  void SetOrder(std::int16_t v) { order = v, isDirty = true; }
  std::string SortOrder() const;
  bool GetDefault() const { return isDefault; }
  void SetDefault(bool v) { isDefault = v, isDirty = true; }
  bool GetVisible() const { return visible; }
  void SetVisible(bool v) { visible = v, isDirty = true; }
  std::int16_t GetItemType() const { return itemType; }
  // A grouping number: writing it alone does not mark the item changed.
  void SetItemType(std::int16_t v) { itemType = v; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "cFieldItem"; }
};

class cFieldItems : public KeyedCollection {
 public:
  // The entries' values joined by SepChar (", " when not given).
  std::string ToString(const com::Variant& SepChar) const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "cFieldItems"; }
};

// The table the core's code lists give for a list key; an unknown key is an error.
std::string FieldTableOf(const std::string& key);
// The field item (of kind `Item`) a variant holds, or null; the required one (error 424).
template <class Item = cFieldItem>
Item* AsFieldItem(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  return d.IsObject() && !d.IsNothing() ? dynamic_cast<Item*>(d.RawDispatch()) : nullptr;
}
template <class Item = cFieldItem>
Item& RequireFieldItem(const com::Variant& v) {
  Item* item = AsFieldItem<Item>(v);
  if (!item) com::Raise(424, "ListManage", "Object required");
  return *item;
}

// `table`, the list's own, when the caller named none or the same one; another is refused.
std::string OwnTableOnly(const std::string& key, const com::Variant& named, const std::string& table);

}  // namespace donors::mailinglists
