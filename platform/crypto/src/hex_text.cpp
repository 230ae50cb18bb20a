// Hexadecimal text of code-page bytes. Positions count characters (UTF-16 units), as the
// stored texts were written by a program that counted them that way.
#include "crypto/hex_text.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "com/error.h"
#include "com/strings.h"

namespace crypto::modHexFunctions {
namespace {

struct HexTables {
  std::array<std::array<char16_t, 2>, 256> digits{};  // a byte's two digits
  std::array<int, 128> values{};                       // a digit's value, -1 for anything else
};

HexTables& Tables() {
  static HexTables tables;
  return tables;
}

std::once_flag tablesBuilt;

// The value of an upper-case hexadecimal digit; Subscript out of range (9) for anything else.
int DigitValue(char16_t c) {
  const int v = c < 128 ? Tables().values[c] : -1;
  if (v < 0) com::Raise(9);
  return v;
}

}  // namespace

void InitHexTables() {
  std::call_once(tablesBuilt, [] {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    HexTables& t = Tables();
    t.values.fill(-1);
    for (int b = 0; b < 256; ++b) t.digits[b] = {static_cast<char16_t>(kDigits[b >> 4]), static_cast<char16_t>(kDigits[b & 15])};
    for (int d = 0; d < 16; ++d) t.values[static_cast<unsigned char>(kDigits[d])] = d;
  });
}

std::string TextToHex(std::string_view text, std::string_view separator) {
  InitHexTables();
  const std::string bytes = com::Utf8ToCp1252(text);
  if (bytes.empty()) com::Raise(5);
  const std::u16string sep = com::Utf8ToUtf16(separator);
  const std::u16string fill(sep.size(), sep.empty() ? u' ' : sep[0]);
  std::u16string out;
  out.reserve(bytes.size() * (2 + sep.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += fill;
    const auto& pair = Tables().digits[static_cast<unsigned char>(bytes[i])];
    out += pair[0];
    out += pair[1];
  }
  return com::Utf16ToUtf8(out);
}

std::string HexToText(std::string_view hex, std::size_t separatorLength) {
  InitHexTables();
  const std::u16string h = com::Utf8ToUtf16(hex);
  const std::size_t step = separatorLength + 2;
  // (length + 1) / step, as the stored texts were always read, loses the last pair when the
  // separator is longer than one character; counting the missing separator fixes that and
  // gives the same count for separators of one character or none.
  const std::size_t count = h.size() == 2 ? 1 : (h.size() + std::max<std::size_t>(separatorLength, 1)) / step;
  std::string bytes;
  bytes.reserve(count);
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t at = n * step;
    if (at + 1 >= h.size()) com::Raise(9);  // a last pair cut short
    bytes += static_cast<char>(DigitValue(h[at]) << 4 | DigitValue(h[at + 1]));
  }
  return com::Cp1252ToUtf8(bytes);
}

}  // namespace crypto::modHexFunctions
