// The keyed collections of the mailing records (templates, a pick list's field items): each
// keeps its items in a CollectionTemplate made and initialised with it and terminated when it
// ends, forwards every member to it, and answers the same members by name (the keyed list's,
// then the removed items, the items, the moves, the sort and the direction of the last sort);
// a collection adds its own members after them.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "procedures/CollectionTemplate.h"

namespace donors::mailinglists {

class KeyedCollection : public com::Object {
 public:
  KeyedCollection() { items_->Initialize(); }
  ~KeyedCollection() override { items_->Terminate(); }

  void Add(const com::Variant& oObject, com::Variant& sKey) { items_->Add(oObject, sKey); }
  com::Variant Item(const com::Variant& vntIndex) const { return items_->Item(vntIndex); }
  com::Variant ItemByKey(const com::Variant& vntKey) const { return items_->ItemByKey(vntKey); }
  com::Variant SortedItems() const { return items_->SortedItems(); }
  std::int32_t Count() const { return items_->Count(); }
  void Remove(const com::Variant& vntIndex) { items_->Remove(vntIndex, com::Variant(true)); }
  // Into the removed items unless AddToDeleted says False.
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted);
  void RemoveAll() { items_->RemoveAll(); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  com::ComPtr<com::Collection> DeletedItems() const { return items_->DeletedItems(); }
  com::ComPtr<com::Collection> Items() const { return items_->Items(); }
  void Move(const com::Variant& vntIndex, std::int32_t Sort, std::int32_t Direction) { items_->Move(vntIndex, Sort, Direction); }
  void MoveByKey(const com::Variant& vntKey, std::int32_t Sort, std::int32_t Direction) {
    items_->MoveByKey(vntKey, Sort, Direction);
  }
  // By the named property; a second argument, which some callers give, is not used.
  void Sort(const std::string& SortColumn, const com::Variant&) { items_->Sort(SortColumn); }
  std::string GetDirection() const { return direction_; }
  void SetDirection(const std::string& v) { direction_ = v; }

  // The members above, for the tables of the collections (Inherit).
  static const com::DispatchTable& Members();

 private:
  com::ComPtr<benivo::CollectionTemplate> items_ = com::MakeObject<benivo::CollectionTemplate>();
  std::string direction_;
};

}  // namespace donors::mailinglists
