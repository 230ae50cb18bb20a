// Helpers over blank-padded fixed fields: 1-based positions, whole-width comparisons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "nomivex/ParseRecord.h"

namespace nomivex::engine {

inline void Blank(Byte* field, std::size_t width) { std::memset(field, ' ', width); }

constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;

struct Blank_Run {
  Byte bytes[1024];
  constexpr Blank_Run() : bytes() {
    for (Byte& b : bytes) b = ' ';
  }
};
inline constexpr Blank_Run kBlanks{};

// The fields are mostly blank padding: compared whole against blanks.
inline bool All_Blank(const Byte* field, std::size_t width) {
  if (width <= sizeof kBlanks.bytes) return std::memcmp(field, kBlanks.bytes, width) == 0;
  for (std::size_t i = 0; i < width; ++i)
    if (field[i] != ' ') return false;
  return true;
}

// The field holds exactly `text` followed by blanks.
inline bool Is(const Byte* field, std::size_t width, const char* text) {
  if (text[0] == '\0') return All_Blank(field, width);
  if (field[0] != static_cast<Byte>(text[0])) return false;
  std::size_t n = std::strlen(text);
  if (n > width || std::memcmp(field, text, n) != 0) return false;
  return All_Blank(field + n, width - n);
}

// A one-letter code followed by blanks.
inline bool Is_Code(const Byte* field, std::size_t width, Byte code) {
  return field[0] == code && All_Blank(field + 1, width - 1);
}

inline void Set_Code(Byte* field, std::size_t width, Byte code) {
  field[0] = code;
  Blank(field + 1, width - 1);
}

// Moves `text` (n bytes) into the field, cut or padded with blanks.
inline void Move(Byte* field, std::size_t width, const Byte* text, std::size_t n) {
  if (n > width) n = width;
  std::memmove(field, text, n);
  Blank(field + n, width - n);
}

inline void Move_Text(Byte* field, std::size_t width, const char* text) {
  Move(field, width, reinterpret_cast<const Byte*>(text), std::strlen(text));
}

// The length of the text without its trailing blanks: forward to the first eight blanks that
// only blanks follow, then back over the blanks before them.
inline std::size_t Trimmed_Length(const Byte* field, std::size_t width) {
  std::size_t i = 0;
  for (;; i += 8) {
    if (i + 8 > width) {
      i = width;
      break;
    }
    std::uint64_t v;
    std::memcpy(&v, field + i, 8);
    if (v == kEightBlanks && All_Blank(field + i, width - i)) break;
  }
  while (i > 0 && field[i - 1] == ' ') --i;
  return i;
}

// The length of the field's text up to its first run of `run` blanks (the whole width when
// it has none).
inline std::size_t Text_Up_To_Blanks(const Byte* field, std::size_t width, std::size_t run) {
  std::size_t text = Trimmed_Length(field, width);
  std::size_t blanks = 0;
  for (std::size_t i = 0; i < text; ++i) {
    if (field[i] == ' ') {
      if (++blanks == run) return i + 1 - run;
    } else {
      blanks = 0;
    }
  }
  // The trailing blanks make the first run, unless there are too few of them.
  return width - text >= run ? text : width;
}

inline bool Is_Digit(Byte c) { return c >= '0' && c <= '9'; }

}  // namespace nomivex::engine
