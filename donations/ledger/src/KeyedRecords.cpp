// The ledger collections' shared keyed list (see KeyedRecords.h).
#include "ledger/KeyedRecords.h"

#include <algorithm>

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"

namespace donations {

namespace {

// Whether the key compares equal to the number 0, as a variant comparison has it: an Empty
// and False do, as do 0 and the text "0".
bool IsKeyZero(const com::Variant& key) {
  const com::Variant& k = key.Deref();
  if (k.IsEmpty()) return true;
  if (k.IsBool()) return !k.ToBool();
  if (k.IsString()) {
    try {
      return k.ToDouble() == 0.0;
    } catch (const com::ComError&) {
      return false;  // a text that is no number is a key of its own
    }
  }
  return k.IsNumber() && k.ToDouble() == 0.0;
}

bool ReadsNew(const com::Variant& item) {
  if (!item.IsObject() || item.IsNothing() || !com::HasMember(item, "IsNew")) return false;
  return com::Get(item, "IsNew").ToBool();
}

}  // namespace

KeyedRecords::KeyedRecords(DeletedPolicy policy, KeyForm form)
    : policy_(policy), form_(form), items_(com::MakeObject<com::Collection>()),
      deleted_(com::MakeObject<com::Collection>()) {}

void KeyedRecords::Add(const com::Variant& oObject, com::Variant& sKey) {
  com::Variant item = oObject.Deref();
  if (sKey.IsMissing()) {
    items_->Add(item);
  } else if (IsKeyZero(sKey)) {
    std::int32_t n = -1;
    while (items_->Exists("FK=" + std::to_string(n))) --n;
    items_->Add(item, "FK=" + std::to_string(n));
    sKey = com::Variant(n);
  } else if (form_ == KeyForm::Number) {
    items_->Add(item, "FK=" + std::to_string(sKey.ToInt32()));
  } else {
    items_->Add(item, "FK=" + sKey.ToString());
  }
  Appended(item);
}

void KeyedRecords::RemoveAt(std::size_t position) {
  com::Variant item = items_->Item(position);
  if (policy_ == DeletedPolicy::Always || !ReadsNew(item)) deleted_->Add(item);
  items_->Remove(position);
  Removing(item);
}

void KeyedRecords::Remove(std::int16_t index) {
  if (index < 1 || static_cast<std::size_t>(index) > items_->Count()) return;
  RemoveAt(static_cast<std::size_t>(index));
}

void KeyedRecords::RemoveByKey(const std::string& vntKey) {
  const std::string key = "FK=" + vntKey;
  std::size_t position = items_->IndexOf(key);
  if (position == 0) items_->Item(key);  // raises the list's not-found error
  RemoveAt(position);
}

com::Variant KeyedRecords::Item(std::int16_t index) const {
  if (index < 1) items_->Item(std::size_t{0});  // the list's out-of-range error
  return items_->Item(static_cast<std::size_t>(index));
}

com::Variant KeyedRecords::ItemByKey(const std::string& vntKey) const { return items_->Item("FK=" + vntKey); }

void KeyedRecords::RemoveAll() {
  while (items_->Count() > 0) RemoveAt(1);
  Cleared();
}

// ---- the sorted list ----

// Only the package's own object type, as the export writes it, makes a record known by its list id.
std::string SortedRecords::IdentityKey(const com::Variant& item) const {
  if (!item.IsObject() || item.IsNothing()) return {};
  if (com::Get(item, "ObjectType").ToString() == packageType_)
    return com::Get(item, "AccountingId").ToString();
  return com::Get(item, "id").ToString();
}

void SortedRecords::Appended(const com::Variant& item) {
  if (sorted_.empty()) sorted_.emplace_back();
  sorted_.resize(static_cast<std::size_t>(Count()) + 1);
  sorted_.back() = item;
}

void SortedRecords::Removing(const com::Variant& item) { RemoveFromSortedItems(IdentityKey(item)); }

void SortedRecords::RemoveFromSortedItems(const std::string& key) {
  if (sorted_.empty()) return;
  std::vector<com::Variant> kept(1);
  for (std::size_t i = 1; i < sorted_.size(); ++i)
    if (IdentityKey(sorted_[i]) != key) kept.push_back(sorted_[i]);
  sorted_ = std::move(kept);
}

void SortedRecords::Cleared() { sorted_.assign(1, com::Variant()); }

com::Variant SortedRecords::SortedItems() const {
  return com::Variant(com::SafeArray::FromVector(sorted_));
}

// Every letter upper-cased, accented ones too, so that "édith" and "Édouard" sort by their
// second letter.
std::string SortedRecords::SortKey(const com::Variant& record, const std::string& column) {
  return com::ToUpper(com::Get(record, column).ToString());
}

void SortedRecords::Sort(const com::Variant& SortColumn) {
  if (Count() == 0 || sorted_.size() < 2) return;
  QuickSort(1, sorted_.size() - 1, SortColumn.ToString());
}

void SortedRecords::QuickSort(std::size_t lo, std::size_t hi, const std::string& column) {
  // Keys compare by UTF-16 code unit and are read afresh at every comparison.
  auto greater = [&](const com::Variant& a, const com::Variant& b) {
    return com::CompareBinary(SortKey(a, column), SortKey(b, column)) > 0;
  };
  if (hi - lo < 1) {
    if (greater(sorted_[lo], sorted_[hi])) std::swap(sorted_[lo], sorted_[hi]);
    return;
  }
  const std::size_t m = (lo + hi) / 2;
  com::Variant pivot = sorted_[m];
  sorted_[m] = sorted_[lo];
  sorted_[lo] = pivot;
  std::size_t i = lo + 1, j = hi;
  do {
    while (i < j && !greater(sorted_[i], pivot)) ++i;
    while (greater(sorted_[j], pivot)) --j;
    if (i < j) std::swap(sorted_[i], sorted_[j]);
  } while (i < j);
  sorted_[lo] = sorted_[j];
  sorted_[j] = pivot;
  if (j >= 1 && lo + 1 < j) QuickSort(lo, j - 1, column);
  if (j + 1 < hi) QuickSort(j + 1, hi, column);
}

}  // namespace donations
