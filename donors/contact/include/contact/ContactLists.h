// The collections a donor keeps its contact records in: Addresses, EmailAddresses and
// PhoneNumbers. Each holds the items in order of addition (by position from 1 or by the key text
// "FK=<n>"), the items removed since it was filled (for the save to delete) and a sorted array
// (slot 0 always empty) that callers read and re-sort by any property of the records.
//
// New records get temporary keys from Add(record, 0): the first of -1, -2, … that no item holds,
// written back into the caller's key; the record itself is left as it is (a caller that wants the
// key as the record's temporary id writes it there). Removal from the sorted array goes by the
// record itself, not by id, so two unsaved records that both still carry id 0 keep their places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "procedures/record_items.h"

namespace donors::contact {

class ContactList : public benivo::RecordItems {
 public:
  // How the three classes differ: whether Remove takes AddToDeleted and whether ItemByKey
  // raises for a key that is not there.
  struct Kind {
    const char* className;
    bool removeTakesAddToDeleted;
    bool itemByKeyRaises;
  };
  explicit ContactList(const Kind& kind) : kind_(kind) {}

  void Add(const com::Variant& oObject, com::Variant& sKey);
  com::Variant Item(const com::Variant& vntIndex) const;
  com::Variant ItemByKey(const com::Variant& vntKey) const;
  com::Variant SortedItems() const;
  void Remove(const com::Variant& vntIndexKey, const com::Variant& AddToDeleted);
  // Remove of the lists without AddToDeleted: always into the deleted items.
  void RemoveAlways(const com::Variant& vntIndexKey);
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted);
  void RemoveAll();
  void Sort(const com::Variant& SortColumn);

  // C++ side: the items and the deleted items.
  com::Collection& Items() { return *items_; }
  com::Collection& Deleted() { return *deleted_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kind_.className; }

 private:
  void RemoveItemAt(std::size_t position, bool toDeleted);
  void RemoveFromSorted(const com::Variant& item);
  void QuickSort(std::vector<com::Variant>& keys, std::int32_t lo, std::int32_t hi);

  Kind kind_;
  std::vector<com::Variant> sorted_;  // slot 0 empty once anything was added
  bool bounded_ = false;              // the array has bounds (after the first Add)
};

com::ComPtr<ContactList> NewAddresses();
com::ComPtr<ContactList> NewEmailAddresses();
com::ComPtr<ContactList> NewPhoneNumbers();

}  // namespace donors::contact
