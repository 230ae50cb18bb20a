// Outside bytes through the text conversions every boundary uses: UTF-8 to UTF-16 and back,
// Windows-1252 both ways, UTF-16 lengths and slices, case folding, and text to numbers and
// dates. Valid UTF-8 must come back unchanged from UTF-16; nothing may fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "com/convert.h"
#include "com/strings.h"
#include "com/variant.h"

namespace {

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string back = com::Utf16ToUtf8(com::Utf8ToUtf16(text));
  if (ValidUtf8(text) && back != text) std::abort();
  (void)com::Utf16LeBytesToUtf8(com::Utf8ToUtf16LeBytes(text));
  (void)com::Utf16LeBytesToUtf8(text);
  (void)com::Cp1252ToUtf8(com::Utf8ToCp1252(text));
  std::size_t units = com::Utf16Length(text);
  std::size_t start = size ? data[0] % (units + 2) : 0;
  (void)com::Utf16Left(text, start);
  (void)com::Utf16Mid(text, start, size > 1 ? data[1] : std::string::npos);
  (void)com::ToLower(text);
  (void)com::ToUpper(text);
  (void)com::CompareNoCase(text, back);
  double number = 0, days = 0;
  (void)com::ParseNumber(text, number);
  (void)com::ParseDate(text, days);
  com::Variant in{std::string(text)}, out;
  for (com::VARTYPE vt : {com::VT_I2, com::VT_I4, com::VT_R8, com::VT_CY, com::VT_DATE, com::VT_BOOL, com::VT_DECIMAL})
    (void)com::VariantChangeType(out, in, vt);
  return 0;
}
