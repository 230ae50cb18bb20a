// KeyTable: the key index of a Collection — keys compared without regard to case, each mapped
// to the 0-based position of its item. One flat open-addressing table (linear probing, at most
// half full) whose slots hold a key's hash beside its position; the key texts themselves are
// kept end to end in one buffer, each position holding where its text lies, so a look-up
// touches one slot and the one text it compares, and an add costs a slot and a few bytes of the
// buffer instead of a string (or a node) of its own. The bytes of removed keys stay in the
// buffer until they are half of it; it is then packed again (amortized O(1) per removal).
//
// Positions move when items are inserted or removed other than at the end: `Shift` renumbers
// (one pass over the slots, as the item vector's own insert or erase costs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com {

class KeyTable {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The position of `key`, or npos.
  std::size_t Find(std::string_view key) const noexcept;
  // The key at `pos` (as given), or nullopt when that item has none; valid until the next
  // Insert, Erase or Clear.
  std::optional<std::string_view> KeyAt(std::size_t pos) const noexcept;

  // Makes room for an item at `pos` (0 … count), with `key` when given; positions from `pos` on
  // move up by one. False, and nothing changed, when another item has the key.
  bool Insert(std::size_t pos, std::optional<std::string_view> key);
  // Takes out the item at `pos`; later positions move down by one.
  void Erase(std::size_t pos);
  void Clear() noexcept;

 private:
  struct Key {
    std::uint32_t hash = 0;
    std::uint32_t offset = 0;  // of the text in text_
    std::uint32_t size = 0;
    bool present = false;
  };
  struct Slot {
    std::uint32_t hash;
    std::uint32_t pos;  // kFree for an empty slot
  };
  static constexpr std::uint32_t kFree = UINT32_MAX;

  static std::uint32_t HashOf(std::string_view key) noexcept;
  std::string_view TextOf(const Key& k) const noexcept { return {text_.data() + k.offset, k.size}; }
  // The slot holding `key`, or npos; `free` (when given) gets the empty slot its probe ended on.
  std::size_t SlotOf(std::string_view key, std::uint32_t hash, std::size_t* free = nullptr) const noexcept;
  void Place(std::uint32_t hash, std::uint32_t pos) noexcept;
  void Grow();
  // Adds `delta` to every position at or after `from`.
  void Shift(std::size_t from, int delta) noexcept;
  // The texts of the keys still present, end to end again.
  void Pack() noexcept;

  std::vector<Key> keys_;    // per item, in order
  std::string text_;         // the keys' texts, end to end
  std::size_t dead_ = 0;     // bytes of text_ that removed keys left
  std::vector<Slot> slots_;  // a power of two in size, or empty
  std::size_t used_ = 0;     // slots in use
};

}  // namespace com
