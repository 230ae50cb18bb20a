// KeyTable: the key index of a Collection — keys compared without regard to case, each mapped
// to the 0-based position of its item. One flat open-addressing table (linear probing, at most
// half full) whose slots hold a key's hash beside its position; the key texts themselves are
// kept per position, in order, so a look-up touches one slot and the one text it compares. A
// large collection's adds and finds then cost a slot each instead of a node allocation and a
// bucket chain, which is what keeps them linear in practice.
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
  // The key at `pos` (as given), or nullopt when that item has none.
  std::optional<std::string_view> KeyAt(std::size_t pos) const noexcept;

  // Makes room for an item at `pos` (0 … count), with `key` when given; positions from `pos` on
  // move up by one. False, and nothing changed, when another item has the key.
  bool Insert(std::size_t pos, std::optional<std::string_view> key);
  // Takes out the item at `pos`; later positions move down by one.
  void Erase(std::size_t pos);
  void Clear() noexcept;

 private:
  struct Key {
    std::string text;
    std::uint32_t hash = 0;
    bool present = false;
  };
  struct Slot {
    std::uint32_t hash;
    std::uint32_t pos;  // kFree for an empty slot
  };
  static constexpr std::uint32_t kFree = UINT32_MAX;

  static std::uint32_t HashOf(std::string_view key) noexcept;
  // The slot holding `key`, or npos.
  std::size_t SlotOf(std::string_view key, std::uint32_t hash) const noexcept;
  void Place(std::uint32_t hash, std::uint32_t pos) noexcept;
  void Grow();
  // Adds `delta` to every position at or after `from`.
  void Shift(std::size_t from, int delta) noexcept;

  std::vector<Key> keys_;    // per item, in order
  std::vector<Slot> slots_;  // a power of two in size, or empty
  std::size_t used_ = 0;     // slots in use
};

}  // namespace com
