// The contact collections (see ContactLists.h).
#include "contact/ContactLists.h"

#include "procedures/ListItems.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "procedures/value_reading.h"

namespace donors::contact {

using benivo::OptionalFlag;
using com::Variant;

void ContactList::Add(const Variant& oObject, Variant& sKey) {
  // Stores the object itself and not a reference to the caller's variable, which may later hold
  // something else.
  const Variant item = oObject.Deref();
  if (sKey.IsMissing()) {
    items_->Add(item);
  } else if (sKey.ToInt32() == 0) {
    // The first negative key not taken; the record itself is left as it is (a caller that
    // wants the key as the record's id until its row exists writes it there).
    const std::int32_t k = FreeKeyBelow(0);
    items_->Add(item, StoredKey(k));
    // Hands the chosen key back through the caller's own variable; it is the one case in which
    // sKey is changed.
    sKey = Variant(k);
  } else {
    items_->Add(item, StoredKey(sKey.ToInt32()));
  }
  // Slot 0 is a placeholder that keeps the records' positions counted from 1. After two additions
  // the vector has three slots, with the records in 1 and 2.
  if (!bounded_) sorted_.assign(1, Variant());
  bounded_ = true;
  sorted_.push_back(item);
}

Variant ContactList::Item(const Variant& vntIndex) const { return items_->Lookup(vntIndex.Deref()); }

Variant ContactList::ItemByKey(const Variant& vntKey) const {
  // The stored keys are texts with this prefix, so the id 12 is looked up as "FK=12". Whether an
  // absent key raises or gives Empty depends on the kind of list.
  const std::string key = "FK=" + vntKey.ToDisplayString();
  if (kind_.itemByKeyRaises) return items_->Item(key);
  const Variant* found = items_->Find(key);
  return found ? *found : Variant();
}

Variant ContactList::SortedItems() const {
  // A list that was never added to or cleared gives an array built from empty bounds; after
  // RemoveAll the array still has its placeholder slot.
  if (!bounded_) return Variant(com::SafeArray(com::VT_VARIANT, {}));
  return Variant(com::SafeArray::FromVector(sorted_));
}

void ContactList::RemoveItemAt(std::size_t position, bool toDeleted) {
  // Taken before the removal, because both the deleted list and the search in the sorted order
  // still need the record.
  Variant item = items_->Item(position);
  items_->Remove(position);
  if (toDeleted) deleted_->Add(item);
  RemoveFromSorted(item);
}

void ContactList::Remove(const Variant& vntIndexKey, const Variant& AddToDeleted) {
  const Variant& index = vntIndexKey.Deref();
  items_->Lookup(index);  // a missing position or key raises before anything changes
  // Text is turned into its position and a number is used as the position, so both forms go
  // through the same removal.
  const std::size_t position =
      index.IsString() ? items_->IndexOf(index.RawString()) : static_cast<std::size_t>(index.ToInt32());
  // Kinds without the flag ignore the argument, and the removed record then goes to the deleted
  // list.
  RemoveItemAt(position, kind_.removeTakesAddToDeleted ? OptionalFlag(AddToDeleted, true) : true);
}

void ContactList::RemoveByKey(const Variant& vntKey, const Variant& AddToDeleted) {
  const std::string key = "FK=" + vntKey.ToDisplayString();
  items_->Item(key);  // raises for a key that is not there
  RemoveItemAt(items_->IndexOf(key), OptionalFlag(AddToDeleted, true));
}

void ContactList::RemoveAll() {
  while (items_->Count() > 0) RemoveItemAt(1, true);
  sorted_.assign(1, Variant());
  bounded_ = true;
}

void ContactList::RemoveFromSorted(const Variant& item) {
  // By identity: new records may share an id, and the others must keep their places.
  com::IUnknown* target = item.RawUnknown();
  for (std::size_t i = 1; i < sorted_.size(); ++i) {
    if (sorted_[i].RawUnknown() == target) {
      // Erasing moves the later records down one slot, so the sorted order has no gap and keeps
      // its sequence.
      sorted_.erase(sorted_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

namespace {

// Keys compare as upper-cased texts; a comparison with a Null key is false either way.
bool LessOrEqual(const Variant& a, const Variant& b) {
  return !a.IsNull() && !b.IsNull() && a.RawString() <= b.RawString();
}
bool Greater(const Variant& a, const Variant& b) {
  return !a.IsNull() && !b.IsNull() && a.RawString() > b.RawString();
}

}  // namespace

// Sorts the inclusive range lo to hi in place. The keys run parallel to sorted_: the same index
// means the same record in both, so each exchange has to be made in both.
void ContactList::QuickSort(std::vector<Variant>& keys, std::int32_t lo, std::int32_t hi) {
  auto swap = [&](std::int32_t a, std::int32_t b) {
    std::swap(sorted_[static_cast<std::size_t>(a)], sorted_[static_cast<std::size_t>(b)]);
    std::swap(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
  };
  auto key = [&](std::int32_t i) -> const Variant& { return keys[static_cast<std::size_t>(i)]; };
  if (hi - lo < 1) {
    if (Greater(key(lo), key(hi))) swap(lo, hi);
    return;
  }
  // Moves the middle key to the front as the pivot, so input already in order is split near its
  // middle. With keys B, C, A in slots 1 to 3 this gives C, B, A; the scan ends with j at 3, and
  // the swap after it gives A, B, C.
  swap(lo, (lo + hi) / 2);
  const Variant pivot = key(lo);
  std::int32_t i = lo + 1, j = hi;
  // The downward scan needs no bound check: the pivot waits at lo and is not greater than itself,
  // so j stops there at the latest.
  do {
    while (i < j && LessOrEqual(key(i), pivot)) ++i;
    while (Greater(key(j), pivot)) --j;
    if (i < j) swap(i, j);
  } while (i < j);
  // Here j is the last slot whose key is not above the pivot, which makes it the pivot's final
  // place; the two calls below leave it out.
  swap(lo, j);
  if (lo < j - 1) QuickSort(keys, lo, j - 1);
  if (j + 1 < hi) QuickSort(keys, j + 1, hi);
}

void ContactList::Sort(const Variant& SortColumn) {
  if (items_->Count() == 0 || sorted_.size() < 2) return;
  const std::string column = SortColumn.ToString();
  std::vector<Variant> keys(sorted_.size());
  for (std::size_t i = 1; i < sorted_.size(); ++i) {
    if (!sorted_[i].IsObject() || sorted_[i].IsNothing()) com::RaiseObjectRequired();
    // Read once per record before sorting, so comparisons make no late-bound calls. The values
    // compare as text even when they are numbers, so "10" comes before "9".
    Variant v = com::Get(sorted_[i], column);
    keys[i] = v.IsNull() ? Variant::Null() : Variant(com::ToUpper(v.ToDisplayString()));
  }
  QuickSort(keys, 1, static_cast<std::int32_t>(sorted_.size()) - 1);
}

void ContactList::RemoveAlways(const Variant& vntIndexKey) { Remove(vntIndexKey, com::Missing()); }

const com::DispatchTable& ContactList::Table() const {
  using L = ContactList;
  auto make = []<auto RemoveMember>() {
    auto b = com::DispatchTable::Build<L>("ContactList");
    return benivo::KeyedListMembers<L, RemoveMember>(b, "NewEnum")
        .Get("DeletedItems", &L::DeletedItems)
        .Method("Sort", &L::Sort)
        .Done();
  };
  // Only Addresses' Remove takes AddToDeleted; the others' takes the position or key alone.
  static const auto withFlag = make.template operator()<&L::Remove>();
  // Each table is built on first use and then shared by the lists of its sort; the kind only
  // chooses between the two.
  static const auto always = make.template operator()<&L::RemoveAlways>();
  return kind_.removeTakesAddToDeleted ? withFlag : always;
}

com::ComPtr<ContactList> NewAddresses() { return com::MakeObject<ContactList>(ContactList::Kind{"Addresses", true, false}); }
com::ComPtr<ContactList> NewEmailAddresses() {
  // The last flag makes ItemByKey raise for an absent key; the address and phone lists answer
  // Empty instead.
  return com::MakeObject<ContactList>(ContactList::Kind{"EmailAddresses", false, true});
}
com::ComPtr<ContactList> NewPhoneNumbers() {
  return com::MakeObject<ContactList>(ContactList::Kind{"PhoneNumbers", false, false});
}

}  // namespace donors::contact
