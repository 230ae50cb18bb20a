// KeyedCollection: the base of every plural class of an add-in (lookup lists, an event's
// sub-records). It keeps its items in one CollectionTemplate made with it (initialised when
// made, terminated when it ends), forwards the template's members to it unchanged, and adds
// ToString over the text property its class names. The template keeps its display order by
// entry (two new items with Id 0 stay two) and sorts by the upper-cased texts of the property
// (numbers as texts: 10 before 9; a record's zero-padded "SortOrder" puts its Order in
// ascending order). A family of collections that keeps
// other rules (keys as "12K", sort keys compared as texts) passes its own options; the members a
// class shows are chosen from the table by `CollectionMembers`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "procedures/CollectionTemplate.h"

namespace events::kit {

// The optional members of a collection's interface (the others every class has).
enum CollectionMembers : unsigned {
  kSortedItemsMember = 1,  // SortedItems
  kItemsMember = 2,        // Items
  kToStringMember = 4,     // ToString
  kOrderMembers = 8,       // Move, MoveByKey, Sort
  kAllMembers = 15,
  // The enumerator (DISPID -4) answers by the name NewEnum; without it by _NewEnum.
  kNewEnumName = 16,
};

class KeyedCollection : public com::Object {
 public:
  // The options of the add-ins' own lists: display order by entry, the template's text sort.
  static constexpr benivo::CollectionOptions kAddinOptions{.orderByEntry = true};

  // `className` names the class in errors; `textProperty` is the item property ToString joins.
  KeyedCollection(std::string className, std::string textProperty,
                  benivo::CollectionOptions options = kAddinOptions);
  ~KeyedCollection() override;

  // ---- the template's members, forwarded ----
  void Add(const com::Variant& oObject, com::Variant& sKey) { items_->Add(oObject, sKey); }
  com::Variant Item(const com::Variant& vntIndex) const { return items_->Item(vntIndex); }
  com::Variant ItemByKey(const com::Variant& vntKey) const { return items_->ItemByKey(vntKey); }
  // The display order; before the first Add an array that was never dimensioned (UBound fails).
  com::Variant SortedItems() const;
  std::int32_t Count() const { return items_->Count(); }
  // Always takes the item out of the display order as well.
  void Remove(const com::Variant& vntIndex) { items_->Remove(vntIndex, com::Variant(true)); }
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted) {
    items_->RemoveByKey(vntKey, AddToDeleted);
  }
  void RemoveAll() { items_->RemoveAll(); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  com::ComPtr<com::Collection> DeletedItems() const { return items_->DeletedItems(); }
  com::ComPtr<com::Collection> Items() const { return items_->Items(); }
  void Move(const com::Variant& vntIndex, std::int32_t Sort, std::int32_t Direction) {
    items_->Move(vntIndex, Sort, Direction);
  }
  void MoveByKey(const com::Variant& vntKey, std::int32_t Sort, std::int32_t Direction) {
    items_->MoveByKey(vntKey, Sort, Direction);
  }
  // An empty list sorts to nothing (no subscript error for a page that sorts before it fills).
  void Sort(const std::string& SortColumn);
  // The items' text properties joined by `SepChar` (", " when omitted, and written back).
  std::string ToString(com::Variant& SepChar) const;

  // C++ callers: the items in insertion order, and an add without a key.
  std::span<const com::Variant> View() const { return items_->Items()->Items(); }
  void Append(const com::Variant& item) {
    com::Variant none = com::Missing();
    items_->Add(item, none);
  }

  // The texts ToString joins, one per item; an item without one adds nothing. By default the
  // items' text property.
  virtual std::vector<std::optional<std::string>> Texts() const;

  // The members above, for the tables of the collections (Inherit): `Members` all of them with
  // the enumerator named NewEnum, `MembersOf` those every collection has and the optional ones of
  // `members`.
  template <class C, class Between>
  static void AddMembers(com::DispatchTable::Builder<C>& b, unsigned members, Between&& afterEnum);
  static const com::DispatchTable& Members();
  static const com::DispatchTable& MembersOf(unsigned members, const std::string& className = "KeyedCollection");
  std::string_view ErrorSource() const override { return className_; }

 private:
  std::string className_, textProperty_;
  bool numericSort_;
  com::ComPtr<benivo::CollectionTemplate> items_;
};

// The collection's members in their order into the table of `C`; `afterEnum` adds a class's own
// members between the enumerator and DeletedItems (the others follow ToString).
template <class C, class Between>
void KeyedCollection::AddMembers(com::DispatchTable::Builder<C>& b, unsigned members, Between&& afterEnum) {
  using K = KeyedCollection;
  b.Method("Add", &K::Add).Get("Item", &K::Item, com::DISPID_VALUE).Get("ItemByKey", &K::ItemByKey);
  if (members & kSortedItemsMember) b.Get("SortedItems", &K::SortedItems);
  b.Get("Count", &K::Count)
      .Method("Remove", &K::Remove)
      .Method("RemoveByKey", &K::RemoveByKey)
      .Method("RemoveAll", &K::RemoveAll)
      .Get(members & kNewEnumName ? "NewEnum" : "_NewEnum", &K::NewEnum, com::DISPID_NEWENUM);
  afterEnum(b);
  b.Get("DeletedItems", &K::DeletedItems);
  if (members & kItemsMember) b.Get("Items", &K::Items);
  if (members & kOrderMembers) b.Method("Move", &K::Move).Method("MoveByKey", &K::MoveByKey).Method("Sort", &K::Sort);
  if (members & kToStringMember) b.Method("ToString", &K::ToString);
}

// The member table of a collection class `C` with nothing of its own.
template <class C>
const com::DispatchTable& PlainCollectionTable(const char* name) {
  static const auto table = com::DispatchTable::Build<C>(name).Inherit(KeyedCollection::Members()).Done();
  return table;
}

}  // namespace events::kit
