// CollectionTemplate: the container the entity collections of the core and of every module
// keep their items in and forward their members to. Items are objects with a readable `id`.
// On top of the runtime's keyed collection it keeps what owners need when they save: a list
// of removed items (to delete their rows), a display order apart from the order of addition
// (sorted by a property or moved a step at a time), and temporary negative keys for new items.
//
// Keys are stored as "FK=<whole number>". The ordered array has an always-empty slot 0 and
// the items in slots 1..n. The owner calls Initialize after creating it and Terminate before
// releasing it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

// How a collection keeps its display order. By default an entry of the ordered array is found
// by its item's `id`, so items that share an id (new ones, all 0) stand and fall together, and
// Sort is the classic quicksort. With `orderByEntry` each added item is an entry of its own
// (removing or moving one of two new items touches that one only; MoveByKey looks the key up);
// with `stableSort` items of equal sort keys keep their order, and with `numbersAsNumbers` two
// numeric values compare as numbers (9 before 10) rather than as texts. With `suffixKeys` a
// key is stored as its number followed by "K" ("12K", "-1K") instead of "FK=12".
struct CollectionOptions {
  bool orderByEntry = false;
  bool stableSort = false;
  bool numbersAsNumbers = false;
  bool suffixKeys = false;
};

class CollectionTemplate : public com::Object {
 public:
  static constexpr const char* kMoveError = "Error calculating the move to index.";

  explicit CollectionTemplate(CollectionOptions options = {}) : options_(options) {}

  // Adds the item; without `sKey` unkeyed, with 0 under the first free negative key (written
  // back to `sKey`), otherwise under the key as a whole number (duplicate: error 457).
  void Add(const com::Variant& oObject, com::Variant& sKey);
  // By position from 1 or by stored key text ("FK=12").
  com::Variant Item(const com::Variant& vntIndex) const;
  // The item stored under the key, or Empty.
  com::Variant ItemByKey(const com::Variant& vntKey) const;
  // A copy of the ordered array: slot 0 empty, then the items in display order.
  com::Variant SortedItems() const;
  std::int32_t Count() const;
  // The flags are True when omitted; an explicit Empty or Null is False.
  void Remove(const com::Variant& vntIndex, const com::Variant& RemoveIdFromArray);
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted);
  void RemoveAll();
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  com::ComPtr<com::Collection> DeletedItems() const { return deleted_; }
  com::ComPtr<com::Collection> Items() const { return items_; }
  // Moves the item one slot in the display order: towards the end for (Sort 0, Direction 1)
  // and (Sort 1, Direction 0), else towards the start. An impossible move is reported through
  // the shell's ErrorUnexpected and changes nothing.
  void Move(const com::Variant& vntIndex, std::int32_t Sort, std::int32_t Direction);
  void MoveByKey(const com::Variant& vntKey, std::int32_t Sort, std::int32_t Direction);
  // Sorts the display order by the named property, as upper-cased text.
  void Sort(const std::string& SortColumn);
  void Initialize();
  void Terminate();

  const com::DispatchTable& Table() const override;

  // The stored key text of a key value: "FK=" and the key as passed.
  static std::string StoredKey(const com::Variant& key);

 private:
  // The stored key text of a key's number in this collection's style.
  std::string KeyText(const std::string& number) const;
  com::Collection& ItemsOrFail() const;
  void RemoveIdFromArray(const com::Variant& id);
  // Takes the entry of the item at `position` (1-based) out of the ordered array.
  void RemoveEntryFromArray(std::size_t position);
  void MoveId(const com::Variant& id, std::int32_t sort, std::int32_t direction);
  void MoveSlot(std::size_t slot, std::int32_t sort, std::int32_t direction);
  // Remembers that the negative key of the item at `position` is free again.
  void ReleaseKeyAt(std::size_t position);
  std::int32_t FreeNegativeKey();

  CollectionOptions options_;
  com::ComPtr<com::Collection> items_;
  com::ComPtr<com::Collection> deleted_;
  std::vector<com::Variant> sorted_;  // empty until the first Add or RemoveAll
  // Negative keys -1 … -handedOut_ have been tried; freed_ holds those of them released since.
  std::int32_t handedOut_ = 0;
  std::set<std::int32_t> freed_;  // as positive numbers, smallest first
  bool givenNegative_ = false;     // an item was added under a negative key of the caller's
  // With orderByEntry: the entry number of each item (parallel to the items) and of each slot
  // of the ordered array (parallel to sorted_).
  std::vector<std::uint64_t> itemEntries_, sortedEntries_;
  std::uint64_t lastEntry_ = 0;
};

}  // namespace benivo
