// The one lookup of the library's keyed collections: a text is a key (case ignored), anything
// else a 1-based position. Unknown keys raise 5 and positions out of range 9, as the basic
// language's collection does; a collection that takes a bad position as a bad argument asks
// for 5 there too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/error.h"
#include "com/variant.h"

namespace tandrel {

// The 0-based place of `key` in a collection of `count` items indexed by `byKey`.
[[noreturn]] inline void RaiseBadArgument() { com::Raise(5, "Tandrel50", "Invalid procedure call or argument"); }

enum class OutOfRange : std::uint8_t { Subscript, Argument };

template <class KeyMap>
std::size_t LocateKeyOrPosition(const KeyMap& byKey, std::size_t count, const com::Variant& key,
                                OutOfRange outside = OutOfRange::Subscript) {
  if (key.IsString()) {
    auto found = byKey.find(key.ToString());
    if (found == byKey.end()) RaiseBadArgument();
    return found->second;
  }
  const std::int32_t position = key.ToInt32();
  if (position < 1 || static_cast<std::size_t>(position) > count) {
    if (outside == OutOfRange::Argument) RaiseBadArgument();
    com::Raise(9, "Tandrel50", "Subscript out of range");
  }
  return static_cast<std::size_t>(position - 1);
}

// The 0-based place of a 1-based position in a list without keys (a text finds nothing).
inline std::size_t LocatePosition(const com::Variant& key, std::size_t count) {
  if (key.IsString()) RaiseBadArgument();
  const std::int32_t position = key.ToInt32();
  if (position < 1 || static_cast<std::size_t>(position) > count) com::Raise(9, "Tandrel50", "Subscript out of range");
  return static_cast<std::size_t>(position - 1);
}

// True when `LocateKeyOrPosition` would find the key; never raises.
template <class KeyMap>
bool HasKeyOrPosition(const KeyMap& byKey, std::size_t count, const com::Variant& key) noexcept {
  try {
    LocateKeyOrPosition(byKey, count, key);
    return true;
  } catch (const com::ComError&) {
    return false;
  }
}

// True when `LocatePosition` would find the key; never raises.
inline bool HasPosition(const com::Variant& key, std::size_t count) noexcept {
  try {
    LocatePosition(key, count);
    return true;
  } catch (const com::ComError&) {
    return false;
  }
}

[[noreturn]] inline void RaiseDuplicateKey() {
  com::Raise(457, "Tandrel50", "This key is already associated with an element of this collection");
}

}  // namespace tandrel
