// KeyTable: linear probing over hash-and-position slots, keys kept per position (see key_table.h).
#include "com/key_table.h"

#include <cassert>
#include <new>

#include "com/strings.h"

namespace com {

std::uint32_t KeyTable::HashOf(std::string_view key) noexcept {
  // The case-blind hash, its bits mixed so that the low ones the table uses depend on all.
  std::uint64_t h = NoCaseWordHash(key);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

std::size_t KeyTable::SlotOf(std::string_view key, std::uint32_t hash, std::size_t* free) const noexcept {
  if (slots_.empty()) {
    if (free) *free = npos;
    return npos;
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.pos == kFree) {
      if (free) *free = i;
      return npos;
    }
    if (s.hash == hash && EqualsNoCase(TextOf(keys_[s.pos]), key)) return i;
  }
}

std::size_t KeyTable::Find(std::string_view key) const noexcept {
  const std::size_t slot = SlotOf(key, HashOf(key));
  return slot == npos ? npos : slots_[slot].pos;
}

std::optional<std::string_view> KeyTable::KeyAt(std::size_t pos) const noexcept {
  if (pos >= keys_.size() || !keys_[pos].present) return std::nullopt;
  return TextOf(keys_[pos]);
}

void KeyTable::Place(std::uint32_t hash, std::uint32_t pos) noexcept {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].pos != kFree) i = (i + 1) & mask;
  slots_[i] = {hash, pos};
}

void KeyTable::Grow() {
  // A small table grows four times over, so that a collection filled one item at a time (a
  // page of fifty records) is not rehashed at every doubling.
  slots_.assign(slots_.size() < 16 ? 16 : slots_.size() * (slots_.size() < 1024 ? 4 : 2), Slot{0, kFree});
  for (std::size_t pos = 0; pos < keys_.size(); ++pos)
    if (keys_[pos].present) Place(keys_[pos].hash, static_cast<std::uint32_t>(pos));
}

void KeyTable::Shift(std::size_t from, int delta) noexcept {
  for (Slot& s : slots_)
    if (s.pos != kFree && s.pos >= from) s.pos = static_cast<std::uint32_t>(static_cast<std::int64_t>(s.pos) + delta);
}

bool KeyTable::Insert(std::size_t pos, std::optional<std::string_view> key) {
  assert(pos <= keys_.size() && keys_.size() < kFree);
  // Everything that can throw comes before the first change.
  Key entry;
  std::size_t slot = npos;
  if (key) {
    entry.hash = HashOf(*key);
    if (SlotOf(*key, entry.hash, &slot) != npos) return false;
    assert(text_.size() + key->size() < kFree);
    entry.offset = static_cast<std::uint32_t>(text_.size());
    entry.size = static_cast<std::uint32_t>(key->size());
    entry.present = true;
    if ((used_ + 1) * 2 > slots_.size()) {
      Grow();
      slot = npos;  // the probe ended in the old table
    }
  }
  if (keys_.size() == keys_.capacity())
    keys_.reserve(keys_.capacity() < 8 ? 8 : keys_.capacity() * (keys_.capacity() < 512 ? 4 : 2));
  if (key) text_.append(*key);
  if (pos < keys_.size()) Shift(pos, +1);
  keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(pos), entry);
  if (key) {
    if (slot != npos)
      slots_[slot] = {entry.hash, static_cast<std::uint32_t>(pos)};
    else
      Place(entry.hash, static_cast<std::uint32_t>(pos));
    ++used_;
  }
  return true;
}

void KeyTable::Erase(std::size_t pos) {
  assert(pos < keys_.size());
  if (keys_[pos].present) {
    // Backward-shift deletion: later slots of the probe run move up into the hole unless their
    // home lies after it, so no look-up ever meets a gap inside its run.
    std::size_t hole = SlotOf(TextOf(keys_[pos]), keys_[pos].hash);
    assert(hole != npos);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t j = (hole + 1) & mask; slots_[j].pos != kFree; j = (j + 1) & mask) {
      const std::size_t home = slots_[j].hash & mask;
      const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (!stays) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole].pos = kFree;
    --used_;
    dead_ += keys_[pos].size;
  }
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(pos));
  if (pos < keys_.size()) Shift(pos + 1, -1);
  if (used_ == 0) {
    text_.clear();
    dead_ = 0;
  } else if (dead_ > 64 && dead_ * 2 > text_.size()) {
    Pack();
  }
}

void KeyTable::Pack() noexcept {
  std::string packed;
  try {
    packed.reserve(text_.size() - dead_);
  } catch (const std::bad_alloc&) {
    return;  // packed on a later removal; the buffer as it is stays right
  }
  for (Key& k : keys_)
    if (k.present) {
      const auto offset = static_cast<std::uint32_t>(packed.size());
      packed.append(TextOf(k));
      k.offset = offset;
    }
  text_.swap(packed);
  dead_ = 0;
}

void KeyTable::Clear() noexcept {
  keys_.clear();
  slots_.clear();
  text_.clear();
  dead_ = 0;
  used_ = 0;
}

}  // namespace com
