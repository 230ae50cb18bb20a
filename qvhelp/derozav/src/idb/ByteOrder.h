// Byte order of the processor and the in-place swap of 32-bit words.
#pragma once

#include <cstdint>
#include <cstring>

inline int IsBigEndian() {
  const uint32_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 0;
}

template <typename T>
inline void SwapBytes(T* value) {
  static_assert(sizeof(T) == 4);
  unsigned char b[4];
  std::memcpy(b, value, 4);
  unsigned char r[4] = {b[3], b[2], b[1], b[0]};
  std::memcpy(value, r, 4);
}
