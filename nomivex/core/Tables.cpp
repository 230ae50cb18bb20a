// The engine's constant character tables: the case mapping of its 57-character alphabet pair
// and the letter class. No locale is ever consulted.
#include "Engine.h"

namespace nomivex::engine {

// The alphabet pair: position k of one is the case partner of position k of the other.
constexpr std::array<Byte, 57> Make_Alphabet(Byte letters, Byte accented) {
  std::array<Byte, 57> alphabet{};
  for (int k = 0; k < 26; ++k) alphabet[k] = static_cast<Byte>(letters + k);
  for (int k = 0; k < 31; ++k) alphabet[26 + k] = static_cast<Byte>(accented + k);
  return alphabet;
}

namespace {

constexpr std::array<Byte, 57> kUpper = Make_Alphabet('A', 0xC0);
constexpr std::array<Byte, 57> kLower = Make_Alphabet('a', 0xE0);

// A case change's replacement table: each byte of the source alphabet becomes the byte at the
// same position of the target alphabet; every other byte stays.
constexpr std::array<Byte, 256> Make_Map(const std::array<Byte, 57>& from, const std::array<Byte, 57>& to) {
  std::array<Byte, 256> map{};
  for (int c = 0; c < 256; ++c) map[c] = static_cast<Byte>(c);
  for (std::size_t k = 0; k < from.size(); ++k) map[from[k]] = to[k];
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

// Constant data, set before any code of the engine runs.
const std::array<Byte, 57> Upper_Alphabet = kUpper;
const std::array<Byte, 57> Lower_Alphabet = kLower;
const std::array<Byte, 256> kToUpper = Make_Map(kLower, kUpper);
const std::array<Byte, 256> kToLower = Make_Map(kUpper, kLower);
const std::array<bool, 256> Alphabetic_Class = Make_Class();

void To_Upper(Byte* field, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) field[i] = kToUpper[field[i]];
}

void To_Lower(Byte* field, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) field[i] = kToLower[field[i]];
}

}  // namespace nomivex::engine
