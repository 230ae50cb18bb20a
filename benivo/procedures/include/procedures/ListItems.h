// ListItem and ListItems: the generic list row every module builds in memory (the tables of a
// data store, the merge fields of a mailing, …) and its collection. A ListItem carries a display
// text, two descriptions, ids, flags, a map of named text values (Info, keys without regard to
// case) and a child list. ListItems keeps its items in the order of adding under "FK=<key>",
// keeps the items removed from it, and has two ways of sorting: Sort orders a separate sort
// array by up to three typed Info columns ("key##type"), SortCollection rebuilds the collection
// itself in ascending order of one value.
//
// Items are reached by member name (Key when adding, Info when sorting, any property in
// SortCollection), so a ListItems can hold any object offering those members; ListItem objects
// are read directly, without the late-bound calls.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/strings.h"
#include "procedures/info_rows.h"

namespace benivo {

// The members every keyed item list of the program answers first, in this order (Add, Item as
// the default member, ItemByKey, SortedItems, Count, the three removals and the enumerator):
// ListItems and the donor's contact lists add their own after them. `RemoveMember` serves
// a list whose Remove takes other arguments; `enumerator` is the name the enumerator (DISPID
// -4) is known by ("NewEnum" on ListItems).
template <class L, auto RemoveMember = &L::Remove>
com::DispatchTable::Builder<L>& KeyedListMembers(com::DispatchTable::Builder<L>& b,
                                                 std::string_view enumerator = "_NewEnum") {
  return b.Method("Add", &L::Add)
      .Method("Item", &L::Item, com::DISPID_VALUE)
      .Method("ItemByKey", &L::ItemByKey)
      .Get("SortedItems", &L::SortedItems)
      .Get("Count", &L::Count)
      .Method("Remove", RemoveMember)
      .Method("RemoveByKey", &L::RemoveByKey)
      .Method("RemoveAll", &L::RemoveAll)
      .Get(enumerator, &L::NewEnum, com::DISPID_NEWENUM);
}

class ListItem;

class ListItems : public com::Object {
 public:
  ListItems();
  // Keys that are names rather than ids ("A", "60601-AADC") are taken as given from here on;
  // by default a text key must read as a number.
  void AcceptTextKeys() { textKeys_ = true; }

  // Without sKey unkeyed; with a key equal to 0 under the first free negative key (written back
  // into sKey and the item's Key); otherwise the item's Key is set, then it is stored under
  // "FK=<key>". With CreateSortArray (True when omitted; an explicit Empty or Null is False) the
  // item is recorded in the sort array.
  void Add(const com::Variant& oObject, com::Variant& sKey, com::Variant& CreateSortArray);
  // By 1-based position, or by the stored key text ("FK=5").
  com::Variant Item(const com::Variant& vntIndex) const;
  // The item stored under "FK=<key>", or Empty.
  com::Variant ItemByKey(const com::Variant& vntKey) const;
  // The ListItem stored under "FK=<key>" (null when none is, or when that item is no ListItem),
  // as ItemByKey finds it; the item at 0-based position `hint` is tried first and `hint` is left
  // past the item found, so that a caller reading items in the list's order skips the look-up.
  ListItem* FindListItem(std::string_view key, std::size_t& hint) const;
  // A copy of the sort array: position 0 empty, the recorded items, the empty positions after.
  com::Variant SortedItems() const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  // Into the deleted items when AddToDeleted is True (omitted counts as True, Empty and Null as
  // False); the sort array keeps its positions.
  void Remove(const com::Variant& vntIndexKey, const com::Variant& AddToDeleted);
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted);
  void RemoveAll();
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  com::ComPtr<com::Collection> DeletedItems() const { return deleted_; }
  // Orders the sort array (positions 1 to Count) by up to three "infokey##type" columns.
  void Sort(const com::Variant& SortColumn, const com::Variant& SortColumn2, const com::Variant& SortColumn3);
  // Rebuilds the collection in ascending, stable order of Info(InfoValue) or of the named
  // property, as texts or (blnCompareNumeric) by the numbers they begin with; items are stored
  // again under "FK=" and Info(KeyField) or the sort value.
  void SortCollection(const com::Variant& InfoValue, com::Variant& PropertyName, com::Variant& KeyField,
                      com::Variant& blnCompareNumeric);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ListItems"; }

 private:
  void RemoveAt(std::size_t position, bool toDeleted);
  // Stores the item under the first free key -1, -2, …; answers the key.
  std::int32_t AddUnderFreeNegativeKey(const com::Variant& item);

  com::ComPtr<com::Collection> items_;
  com::ComPtr<com::Collection> deleted_;
  // Positions 0 to the last, position 0 never used; position n holds the item added when the
  // collection reached n items. Absent until first created; removals leave it as it is.
  std::optional<std::vector<com::Variant>> sorted_;
  // Keys -1 … -autoFloor_ are all taken, so the search for a free one starts below them.
  std::int32_t autoFloor_ = 0;
  bool textKeys_ = false;
};

class ListItem : public com::Object {
 public:
  bool IsNew() const { return isNew_; }
  void SetIsNew(bool v) { isNew_ = v; }
  bool IsDirty() const { return isDirty_; }
  void SetIsDirty(bool v) { isDirty_ = v; }
  std::int32_t id() const { return id_; }
  void SetId(std::int32_t v) { id_ = v; }
  std::int32_t FKEntityId() const { return fkEntityId_; }
  void SetFKEntityId(std::int32_t v) { fkEntityId_ = v; isDirty_ = true; }
  std::int32_t FKListId() const { return fkListId_; }
  void SetFKListId(std::int32_t v) { fkListId_ = v; isDirty_ = true; }
  std::int16_t EntityType() const { return entityType_; }
  void SetEntityType(std::int16_t v) { entityType_ = v; isDirty_ = true; }
  std::string Display() const { return display_; }
  void SetDisplay(const std::string& v) { display_ = v; isDirty_ = true; }
  std::string FriendlyDisplay() const { return friendlyDisplay_; }
  void SetFriendlyDisplay(const std::string& v) { friendlyDisplay_ = v; isDirty_ = true; }
  std::string Description() const { return description_; }
  void SetDescription(const std::string& v) { description_ = v; isDirty_ = true; }
  std::string Description2() const { return description2_; }
  void SetDescription2(const std::string& v) { description2_ = v; isDirty_ = true; }
  // The stored text of the key, or "" when the map or the key is absent.
  std::string Info(const com::Variant& key) const;
  // Stores the value's text under the key's text (replacing an entry) and marks the item dirty.
  void SetInfo(const com::Variant& key, const com::Variant& value);
  // The same without marking the item dirty (a module's own working values).
  void PutInfoQuiet(const std::string& key, const std::string& value);
  // Whether a value is stored under `key` (no conversion of the key).
  bool HasInfo(const std::string& key) const;
  // Takes row `row` of `rows` as Info values of the item, read from there when asked for: a value
  // the row holds replaces what the item held under its key, and a value stored after this call
  // replaces the row's. A second row replaces the first the same way, the first's values staying
  // where the second holds none.
  void ShareInfo(std::shared_ptr<const InfoRows> rows, std::size_t row);
  com::ComPtr<ListItems> Items();
  void ClearInfo();
  bool Active() const { return active_; }
  void SetActive(bool v) { active_ = v; isDirty_ = true; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  std::string Key() const { return key_; }
  void SetKey(const std::string& v) { key_ = v; isDirty_ = true; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ListItem"; }

 private:
  bool isNew_ = false, isDirty_ = false, active_ = false, visible_ = false;
  std::int32_t id_ = 0, fkEntityId_ = 0, fkListId_ = 0;
  std::int16_t entityType_ = 0;
  std::string display_, friendlyDisplay_, description_, description2_, key_;
  using InfoMap = std::map<std::string, std::string, com::NoCaseLess>;
  // The values stored since the shared row was taken (all of them while there is none), the
  // shared row, and the values stored before it, which its own replace.
  std::optional<InfoMap> info_;  // absent until the first Info let
  std::shared_ptr<const InfoRows> rows_;
  std::size_t row_ = 0;
  InfoMap under_;
  com::ComPtr<ListItems> items_;
};

}  // namespace benivo
