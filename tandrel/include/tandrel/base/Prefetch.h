// Asking for memory ahead of reading it: a walk over many separately allocated objects (a
// commit's elements, their lines and references) waits for each in turn unless their memory is
// asked for together first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

// Asks for every cache line of the `bytes` bytes at `at` (objects are not aligned to lines, so
// the first and the last may lie partly outside).
inline void PrefetchBytes(const void* at, std::size_t bytes) {
  constexpr std::uintptr_t kLine = 64;
  const auto begin = reinterpret_cast<std::uintptr_t>(at) & ~(kLine - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(at) + bytes;
  for (std::uintptr_t p = begin; p < end; p += kLine) __builtin_prefetch(reinterpret_cast<const void*>(p));
}

}  // namespace tandrel
