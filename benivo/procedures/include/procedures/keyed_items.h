// The members a module's keyed collection forwards to the core's item store it keeps its items
// in (a CollectionTemplate, or a ListItems): KeyedItems<Store> makes the store and forwards the
// members every store answers alike (the item by position or key text, the count, the removal
// by key and of all, the enumerator and the removed items); KeyedCollection adds the
// CollectionTemplate's own (initialised with the collection and terminated when it ends: the
// item by key, the display order, the removal by position, the moves, the sort, the direction of
// the last sort). A collection declares the members in its table with KeyedListMembers and
// KeyedCollection::CollectionMembers, and adds or replaces its own. Header-only.
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "procedures/CollectionTemplate.h"

namespace benivo {

template <class Store>
class KeyedItems : public com::Object {
 public:
  com::Variant Item(const com::Variant& vntIndex) const { return items_->Item(vntIndex); }
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted) { items_->RemoveByKey(vntKey, AddToDeleted); }
  void RemoveAll() { items_->RemoveAll(); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  com::ComPtr<com::Collection> DeletedItems() const { return items_->DeletedItems(); }

 protected:
  com::ComPtr<Store> items_ = com::MakeObject<Store>();
};

class KeyedCollection : public KeyedItems<CollectionTemplate> {
 public:
  KeyedCollection() { items_->Initialize(); }
  ~KeyedCollection() override { items_->Terminate(); }

  void Add(const com::Variant& oObject, com::Variant& sKey) { items_->Add(oObject, sKey); }
  com::Variant ItemByKey(const com::Variant& vntKey) const { return items_->ItemByKey(vntKey); }
  com::Variant SortedItems() const { return items_->SortedItems(); }
  // Also out of the display order.
  void Remove(const com::Variant& vntIndex) { items_->Remove(vntIndex, com::Variant(true)); }
  com::ComPtr<com::Collection> Items() const { return items_->Items(); }
  void Move(const com::Variant& vntIndex, std::int32_t Sort, std::int32_t Direction) { items_->Move(vntIndex, Sort, Direction); }
  void MoveByKey(const com::Variant& vntKey, std::int32_t Sort, std::int32_t Direction) {
    items_->MoveByKey(vntKey, Sort, Direction);
  }
  // By the named property, as the items read Direction; a second argument, which some callers
  // give, is not used.
  void Sort(const std::string& SortColumn, const com::Variant&) { items_->Sort(SortColumn); }
  std::string GetDirection() const { return direction_; }
  void SetDirection(const com::Variant& v) { direction_ = v.ToDisplayString(); }

  // The members after the keyed list's (KeyedListMembers), in their order, on the table of L.
  template <class L>
  static com::DispatchTable::Builder<L>& CollectionMembers(com::DispatchTable::Builder<L>& b) {
    return b.Get("DeletedItems", &L::DeletedItems)
        .Get("Items", &L::Items)
        .Method("Move", &L::Move)
        .Method("MoveByKey", &L::MoveByKey)
        .Method("Sort", &L::Sort)
        .Property("Direction", &L::GetDirection, &L::SetDirection);
  }

 private:
  std::string direction_;
};

}  // namespace benivo
