// CollectionTemplate over two runtime collections (items and deleted items, in the language's
// error flavour) and a vector for the display order.
#include "procedures/CollectionTemplate.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "procedures/slot_sort.h"
#include "procedures/accessors.h"
#include "procedures/value_reading.h"

namespace benivo {

using com::Variant;

namespace {

// Keeps items in a keyed runtime collection while sorted_ holds their display order in slots 1 to
// n, with slot 0 left empty. Add fills both, and the removals take an item out of the collection,
// with flags deciding whether the order or deleted_ follows. A slot is matched to its item by the
// item's id property or, under orderByEntry, by a running number kept by collection position in
// itemEntries_ and by slot in sortedEntries_. Moving and sorting change the display order only.
// ItemsOrFail raises 91 until Initialize has made the collections, and again after Terminate.
bool SameId(const Variant& a, const Variant& b) { return com::VarCompare(a, b) == com::VARCMP_EQ; }

Variant IdOf(const Variant& item) { return com::Get(item, "id"); }

// A sort key: the property's upper-cased text, or none for Null. Null keys order before every
// text here so that the sort always ends; callers may not rely on where they land.
using SortKey = std::optional<std::string>;
// Only the sign counts: none against a text gives -1, two nones give 0, and two texts compare by
// their bytes, case having been levelled when the keys were read.
int CompareKeys(const SortKey& a, const SortKey& b) {
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  return com::CompareBinary(*a, *b);
}

// The arrays one sort works on. Swap exchanges the same two places in each of them, so a key or
// entry number never parts from its item.
struct Slots {
  std::vector<Variant>& items;
  std::vector<SortKey> keys;  // parallel to items
  std::vector<std::uint64_t>* entries = nullptr;  // parallel to items when kept by entry
  void Swap(std::size_t a, std::size_t b) {
    std::swap(items[a], items[b]);
    std::swap(keys[a], keys[b]);
    if (entries) std::swap((*entries)[a], (*entries)[b]);
  }
  int Cmp(std::size_t a, const SortKey& pivot) const { return CompareKeys(keys[a], pivot); }
};

// Sorts slots first to last, both included; the caller passes a range of at least one slot. Items
// with equal keys may change places.
void QuickSort(Slots& s, std::size_t first, std::size_t last) {
  if (last < first + 1) {
    if (CompareKeys(s.keys[first], s.keys[last]) > 0) s.Swap(first, last);
    return;
  }
  const std::size_t middle = (first + last) / 2;
  // The middle slot's key becomes the pivot and waits in `first` during the partition. There it
  // also stops the downward scan of j, because it compares equal to itself.
  s.Swap(first, middle);
  const SortKey pivot = s.keys[first];
  std::size_t i = first + 1, j = last;
  for (;;) {
    while (i < j && s.Cmp(i, pivot) <= 0) ++i;
    while (s.Cmp(j, pivot) > 0) --j;
    // Here the slots after j hold keys above the pivot and j itself holds one that is not above
    // it, so swapping `first` with j puts the pivot in its final place.
    if (i >= j) break;
    s.Swap(i, j);
  }
  s.Swap(first, j);
  // Only parts of two or more slots are sorted further, which also keeps j - 1 from falling below
  // `first`.
  if (first + 1 < j) QuickSort(s, first, j - 1);
  if (j + 1 < last) QuickSort(s, j + 1, last);
}

}  // namespace

// This form is fixed, 7 giving "FK=7"; unlike KeyText it does not follow the suffixKeys option.
std::string CollectionTemplate::StoredKey(const Variant& key) { return "FK=" + key.ToString(); }

// The number 7 becomes "7K" with suffixKeys and "FK=7" without. Adding and looking up both go
// through here, so they agree on the form.
std::string CollectionTemplate::KeyText(const std::string& number) const {
  return options_.suffixKeys ? number + "K" : "FK=" + number;
}

com::Collection& CollectionTemplate::ItemsOrFail() const {
  if (!items_) com::Raise(91);
  return *items_;
}

// Notes the number of a temporary negative key for reuse, "FK=-3" or "-3K" giving 3. Items without
// a key, or with a positive one, leave freed_ as it was.
void CollectionTemplate::ReleaseKeyAt(std::size_t position) {
  auto key = items_->KeyOf(position);
  const std::string head = KeyText("-");
  if (options_.suffixKeys) {
    if (!key || key->size() < 3 || (*key)[0] != '-' || key->back() != 'K') return;
  } else if (!key || key->size() < 4 || key->substr(0, 4) != head) {
    return;
  }
  std::int32_t k = 0;
  auto digits = options_.suffixKeys ? key->substr(1, key->size() - 2) : key->substr(4);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
  // The whole rest of the key must be a number. One above handedOut_ is not noted, because the
  // counter will still reach it by itself.
  if (ec == std::errc() && end == digits.data() + digits.size() && k > 0 && k <= handedOut_) freed_.insert(k);
}

// Answers the positive number k whose key is -k. After -1, -2 and -3 were handed out and -2 was
// removed, the next call gives 2 and the one after it 4.
std::int32_t CollectionTemplate::FreeNegativeKey() {
  while (!freed_.empty()) {
    std::int32_t k = *freed_.begin();
    freed_.erase(freed_.begin());
    // A caller may have added an item under this very key since it was freed; the number is then
    // dropped and the next one tried.
    if (!items_->Exists(KeyText("-" + std::to_string(k)))) return k;
  }
  // A caller's own negative key may hold the next number; without one (the usual case) the next
  // number is free and needs no look-up.
  do ++handedOut_;
  while (givenNegative_ && items_->Exists(KeyText("-" + std::to_string(handedOut_))));
  return handedOut_;
}

// A Missing key stores the item without one, 0 asks for a temporary negative key, and any other
// value is used as the key's number.
void CollectionTemplate::Add(const Variant& oObject, Variant& sKey) {
  com::Collection& items = ItemsOrFail();
  if (sKey.IsMissing()) {
    items.Add(oObject);
  } else if (com::VarCompare(sKey, Variant(0)) == com::VARCMP_EQ) {
    const std::int32_t k = FreeNegativeKey();
    items.Add(oObject, KeyText("-" + std::to_string(k)));
    // The caller learns the key through its own argument: the first item added with 0 to a fresh
    // collection comes back with -1.
    sKey = Variant(-k);
  } else {
    const std::int32_t k = sKey.ToInt32();
    items.Add(oObject, KeyText(std::to_string(k)));
    // From now on FreeNegativeKey has to look each new number up, since the counter could run into
    // this key.
    if (k < 0) givenNegative_ = true;
  }
  // Count already includes the new item. With two items before, the array grows to four slots and
  // the item goes into slot 3, the end of the display order.
  sorted_.resize(items.Count() + 1);
  sorted_[items.Count()] = oObject;
  if (options_.orderByEntry) {
    // itemEntries_ counts from 0 and sortedEntries_ from 1 like sorted_, so collection position p
    // belongs to itemEntries_[p - 1].
    itemEntries_.push_back(++lastEntry_);
    sortedEntries_.resize(sorted_.size());
    sortedEntries_.back() = lastEntry_;
  }
}

// Takes a collection position, not a slot. Matching by entry number removes exactly one slot, even
// when another item has the same id.
void CollectionTemplate::RemoveEntryFromArray(std::size_t position) {
  const std::uint64_t entry = itemEntries_.at(position - 1);
  itemEntries_.erase(itemEntries_.begin() + static_cast<std::ptrdiff_t>(position - 1));
  for (std::size_t i = 1; i < sortedEntries_.size(); ++i)
    if (sortedEntries_[i] == entry) {
      sortedEntries_.erase(sortedEntries_.begin() + static_cast<std::ptrdiff_t>(i));
      sorted_.erase(sorted_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// A text index must be the stored form, such as "FK=7"; ItemByKey takes the bare number and builds
// that form itself.
Variant CollectionTemplate::Item(const Variant& vntIndex) const { return ItemsOrFail().Lookup(vntIndex); }

// Never passes on a ComError: an unknown key, a key that fails to convert and a collection without
// items_ all answer Empty.
Variant CollectionTemplate::ItemByKey(const Variant& vntKey) const {
  try {
    if (!items_) return {};
    const Variant* found = items_->Find(KeyText(vntKey.ToString()));
    return found ? *found : Variant();
  } catch (const com::ComError&) {
    return {};
  }
}

Variant CollectionTemplate::SortedItems() const { return Variant(com::SafeArray::FromVector(sorted_)); }

std::int32_t CollectionTemplate::Count() const { return static_cast<std::int32_t>(ItemsOrFail().Count()); }

// The item goes to deleted_ whatever the flag says; the flag, true when omitted, decides whether
// its display slot goes too.
void CollectionTemplate::Remove(const Variant& vntIndex, const Variant& RemoveIdFromArrayFlag) {
  com::Collection& items = ItemsOrFail();
  const bool fromArray = OptionalFlag(RemoveIdFromArrayFlag, true);
  Variant item = items.Lookup(vntIndex);
  if (!item.IsObject()) com::RaiseObjectRequired();
  // The id is read before anything changes, so an item without one leaves all as it was.
  Variant id = fromArray && !options_.orderByEntry ? IdOf(item) : Variant();
  // Entries and keys are addressed by position, so a key text is turned into one first.
  const std::size_t position = vntIndex.IsString() ? items.IndexOf(vntIndex.RawString())
                                                   : static_cast<std::size_t>(vntIndex.ToInt32());
  // The key can be read only while the item is still at this position, so this has to come before
  // items.Remove.
  ReleaseKeyAt(position);
  // The item's number leaves itemEntries_ even when its display slot stays; otherwise every later
  // position would point at the wrong entry.
  if (options_.orderByEntry) {
    if (fromArray) RemoveEntryFromArray(position);
    else itemEntries_.erase(itemEntries_.begin() + static_cast<std::ptrdiff_t>(position - 1));
  }
  items.Remove(position);
  deleted_->Add(item);
  if (fromArray && !options_.orderByEntry) RemoveIdFromArray(id);
}

// Here the display slot always goes, and the flag, true when omitted, decides whether the item is
// kept in deleted_.
void CollectionTemplate::RemoveByKey(const Variant& vntKey, const Variant& AddToDeleted) {
  com::Collection& items = ItemsOrFail();
  const bool toDeleted = OptionalFlag(AddToDeleted, true);
  const std::string key = KeyText(vntKey.ToString());
  const std::size_t position = items.IndexOf(key);
  Variant item = items.Item(key);  // raises for a key that is not there
  Variant id = options_.orderByEntry ? Variant() : IdOf(item);
  ReleaseKeyAt(position);
  if (options_.orderByEntry) RemoveEntryFromArray(position);
  items.Remove(position);
  if (toDeleted) deleted_->Add(item);
  if (!options_.orderByEntry) RemoveIdFromArray(id);
}

// The items join those already in deleted_, without their keys, and the display order is back to
// its empty slot 0.
void CollectionTemplate::RemoveAll() {
  com::Collection& items = ItemsOrFail();
  // Moved rather than copied: each item's object is touched once here (by the display order's
  // release below), which is what keeps a large collection's RemoveAll linear in practice.
  for (Variant& item : items.TakeAll()) deleted_->Add(std::move(item));
  // No item holds a key any more: new keys start again at -1.
  freed_.clear();
  handedOut_ = 0;
  givenNegative_ = false;
  sorted_.assign(1, Variant());
  itemEntries_.clear();
  sortedEntries_.assign(1, 0);
}

// Drops every slot whose item has this id, so items sharing an id all leave the display order
// together.
void CollectionTemplate::RemoveIdFromArray(const Variant& id) {
  std::vector<Variant> kept;
  kept.reserve(sorted_.size());
  kept.emplace_back();
  for (std::size_t i = 1; i < sorted_.size(); ++i)
    if (!SameId(IdOf(sorted_[i]), id)) kept.push_back(std::move(sorted_[i]));
  sorted_.swap(kept);
}

com::ComPtr<com::IEnumVARIANT> CollectionTemplate::NewEnum() const { return ItemsOrFail().NewEnum(); }

// Without orderByEntry the item is found again by its id; with it, by position, so items sharing
// an id stay distinct.
void CollectionTemplate::Move(const Variant& vntIndex, std::int32_t sort, std::int32_t direction) {
  if (!options_.orderByEntry) return MoveId(IdOf(Item(vntIndex)), sort, direction);
  com::Collection& items = ItemsOrFail();
  items.Lookup(vntIndex);  // raises for a position or key that is not there
  const std::size_t position = vntIndex.IsString() ? items.IndexOf(vntIndex.RawString())
                                                   : static_cast<std::size_t>(vntIndex.ToInt32());
  MoveSlot(position, sort, direction);
}

// Without orderByEntry the key is compared with the items' id property, not with the stored keys.
// With it, an unknown key gives position 0, which MoveSlot reports instead of raising.
void CollectionTemplate::MoveByKey(const Variant& vntKey, std::int32_t sort, std::int32_t direction) {
  if (!options_.orderByEntry) return MoveId(vntKey, sort, direction);
  MoveSlot(ItemsOrFail().IndexOf(KeyText(std::to_string(vntKey.ToInt32()))), sort, direction);
}

// Moves the entry of the item at `position` (0: no such item, reported as an impossible move).
void CollectionTemplate::MoveSlot(std::size_t position, std::int32_t sort, std::int32_t direction) {
  std::size_t slot = 0;
  if (position >= 1 && position <= itemEntries_.size())
    for (std::size_t i = 1; i < sortedEntries_.size(); ++i)
      if (sortedEntries_[i] == itemEntries_[position - 1]) slot = i;
  // Sort 0 with direction 1, or sort 1 with direction 0, moves one slot towards the end; any other
  // pair moves towards the start.
  const bool towardsEnd = (sort == 0 && direction == 1) || (sort == 1 && direction == 0);
  const std::size_t n = sorted_.empty() ? 0 : sorted_.size() - 1;
  const std::size_t target = towardsEnd ? slot + 1 : slot - 1;
  // Testing slot 0 first matters, because slot - 1 has then wrapped round. With three items, slot
  // 3 towards the end (4) and slot 1 towards the start (0) are reported to the shell and the order
  // stays as it is.
  if (slot == 0 || target < 1 || target > n) {
    com::Call(com::Get(RequireApplication(), "Shell"), "ErrorUnexpected", kMoveError);
    return;
  }
  std::swap(sorted_[slot], sorted_[target]);
  std::swap(sortedEntries_[slot], sortedEntries_[target]);
}

void CollectionTemplate::MoveId(const Variant& id, std::int32_t sort, std::int32_t direction) {
  // The two lengths can differ: Remove may leave a slot behind, and removing by id may drop
  // several.
  const std::size_t n = std::min(ItemsOrFail().Count(), sorted_.empty() ? 0 : sorted_.size() - 1);
  std::size_t position = 0;
  // Searching from the end means that, of several items with the same id, the last one moves.
  for (std::size_t i = n; i >= 1; --i)
    if (SameId(IdOf(sorted_[i]), id)) {
      position = i;
      break;
    }
  const bool towardsEnd = (sort == 0 && direction == 1) || (sort == 1 && direction == 0);
  const std::size_t target = towardsEnd ? position + 1 : position - 1;
  if (position == 0 || target < 1 || target > n) {
    com::Call(com::Get(RequireApplication(), "Shell"), "ErrorUnexpected", kMoveError);
    return;
  }
  std::swap(sorted_[position], sorted_[target]);
}

void SortSlotsByProperty(std::vector<Variant>& items, std::size_t n, const std::string& column) {
  n = std::min(n, items.empty() ? 0 : items.size() - 1);
  // QuickSort reads the key of its first slot, which need not exist when there is nothing to sort.
  if (n == 0) return;
  Slots slots{items, std::vector<SortKey>(items.size())};
  // All keys are read before any slot moves, so an item that fails to give the property leaves the
  // order untouched.
  for (std::size_t i = 1; i <= n; ++i)
    if (Variant value = com::Get(items[i], column); !value.IsNull()) slots.keys[i] = com::ToUpper(value.ToString());
  QuickSort(slots, 1, n);
}

// Uses the quicksort unless stableSort or numbersAsNumbers is set; with either, items that compare
// equal keep their earlier order.
void CollectionTemplate::Sort(const std::string& SortColumn) {
  const std::size_t n = std::min(ItemsOrFail().Count(), sorted_.empty() ? 0 : sorted_.size() - 1);
  if (n == 0) return;
  Slots slots{sorted_, std::vector<SortKey>(sorted_.size())};
  std::vector<std::optional<double>> numbers(options_.numbersAsNumbers ? sorted_.size() : 0);
  for (std::size_t i = 1; i <= n; ++i) {
    Variant value = com::Get(sorted_[i], SortColumn);
    if (options_.numbersAsNumbers && value.IsNumber()) numbers[i] = value.ToDouble();
    if (!value.IsNull()) slots.keys[i] = com::ToUpper(value.ToString());
  }
  if (!options_.stableSort && !options_.numbersAsNumbers) {
    if (options_.orderByEntry) slots.entries = &sortedEntries_;
    return QuickSort(slots, 1, n);
  }
  // Sorting a permutation keeps the entries with their items.
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i + 1;
  const auto less = [&](std::size_t a, std::size_t b) {
    // Two numbers compare by value, so 9 comes before 10, where their texts would put "10" first.
    if (!numbers.empty() && numbers[a] && numbers[b]) return *numbers[a] < *numbers[b];
    return CompareKeys(slots.keys[a], slots.keys[b]) < 0;
  };
  // Only slot numbers are sorted here: order {3, 1, 2} means that slot 3's item moves to slot 1.
  std::stable_sort(order.begin(), order.end(), less);
  std::vector<Variant> items(sorted_.size());
  std::vector<std::uint64_t> entries(options_.orderByEntry ? sorted_.size() : 0);
  for (std::size_t i = 0; i < n; ++i) {
    items[i + 1] = std::move(sorted_[order[i]]);
    if (options_.orderByEntry) entries[i + 1] = sortedEntries_[order[i]];
  }
  for (std::size_t i = n + 1; i < sorted_.size(); ++i) items[i] = std::move(sorted_[i]);
  sorted_.swap(items);
  if (options_.orderByEntry) sortedEntries_.swap(entries);
}

void CollectionTemplate::Initialize() {
  items_ = com::MakeObject<com::Collection>(com::CollectionErrors::Language);
  deleted_ = com::MakeObject<com::Collection>(com::CollectionErrors::Language);
}

// Unlike RemoveAll this also drops deleted_ and slot 0, which is why other methods check sorted_
// for being empty before subtracting 1 from its size.
void CollectionTemplate::Terminate() {
  items_.reset();
  deleted_.reset();
  sorted_.clear();
  freed_.clear();
  handedOut_ = 0;
  givenNegative_ = false;
  itemEntries_.clear();
  sortedEntries_.clear();
}

// Built on the first call and shared by all instances. Item is the default member, through
// DISPID_VALUE.
const com::DispatchTable& CollectionTemplate::Table() const {
  static const auto table = com::DispatchTable::Build<CollectionTemplate>("CollectionTemplate")
                                .Method("Add", &CollectionTemplate::Add)
                                .Method("Item", &CollectionTemplate::Item, com::DISPID_VALUE)
                                .Method("ItemByKey", &CollectionTemplate::ItemByKey)
                                .Get("SortedItems", &CollectionTemplate::SortedItems)
                                .Get("Count", &CollectionTemplate::Count)
                                .Method("Remove", &CollectionTemplate::Remove)
                                .Method("RemoveByKey", &CollectionTemplate::RemoveByKey)
                                .Method("RemoveAll", &CollectionTemplate::RemoveAll)
                                .NewEnum(&CollectionTemplate::NewEnum)
                                .Get("DeletedItems", &CollectionTemplate::DeletedItems)
                                .Get("Items", &CollectionTemplate::Items)
                                .Method("Move", &CollectionTemplate::Move)
                                .Method("MoveByKey", &CollectionTemplate::MoveByKey)
                                .Method("Sort", &CollectionTemplate::Sort)
                                .Method("Initialize", &CollectionTemplate::Initialize)
                                .Method("Terminate", &CollectionTemplate::Terminate)
                                .Done();
  return table;
}

}  // namespace benivo
