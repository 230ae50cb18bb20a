// The engine's constant character tables: the case mapping of its 57-character alphabet pair
// and the letter class. No locale is ever consulted.
#include "Engine.h"

namespace nomivex::engine {
namespace {

// Upper_Alphabet: "A".."Z" and 0xC0..0xDE; Lower_Alphabet: "a".."z" and 0xE0..0xFE, pairwise.
constexpr std::array<Byte, 256> Make_Map(bool toUpper) {
  std::array<Byte, 256> map{};
  for (int c = 0; c < 256; ++c) map[c] = static_cast<Byte>(c);
  for (int k = 0; k < 26; ++k) {
    if (toUpper) map['a' + k] = static_cast<Byte>('A' + k);
    else map['A' + k] = static_cast<Byte>('a' + k);
  }
  for (int k = 0; k < 31; ++k) {
    if (toUpper) map[0xE0 + k] = static_cast<Byte>(0xC0 + k);
    else map[0xC0 + k] = static_cast<Byte>(0xE0 + k);
  }
  return map;
}

// The blank, "A".."Z", "a".."z" and every byte from 0xC0 up.
constexpr std::array<bool, 256> Make_Class() {
  std::array<bool, 256> cls{};
  for (int c = 0; c < 256; ++c)
    cls[c] = c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0;
  return cls;
}

}  // namespace

const std::array<Byte, 256> kToUpper = Make_Map(true);
const std::array<Byte, 256> kToLower = Make_Map(false);
const std::array<bool, 256> Alphabetic_Class = Make_Class();

void To_Upper(Byte* field, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) field[i] = kToUpper[field[i]];
}

void To_Lower(Byte* field, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) field[i] = kToLower[field[i]];
}

}  // namespace nomivex::engine
