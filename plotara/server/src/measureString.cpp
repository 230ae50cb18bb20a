/*
 * Converts between UTF-16 text and character references, and measures the width of a text in a
 * given font. Measuring decodes the references first, so that each counts as the character it
 * stands for. Escaping is the opposite direction and serves callers that need plain ASCII.
 */
#include "server/measureString.h"

#include <cmath>

#include "com/strings.h"
#include "gdi/picture.h"

namespace plotara::server {
namespace {

void ReplaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to) {
  // The search resumes after the inserted text, so a replacement is never searched again. An empty
  // `from` is not allowed: it would match everywhere.
  for (std::size_t at = s.find(from); at != std::u16string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Returns -1 for a character that is no digit in the base: 'a' gives 10 in base 16 but -1 in base
// 10.
int DigitValue(char16_t c, int base) {
  int v = -1;
  if (c >= u'0' && c <= u'9') v = c - u'0';
  else if (c >= u'a' && c <= u'f') v = c - u'a' + 10;
  else if (c >= u'A' && c <= u'F') v = c - u'A' + 10;
  return v >= 0 && v < base ? v : -1;
}

}  // namespace

// Works on UTF-16 units with four digits each: é becomes "&#x00E9;", and a character stored as a
// surrogate pair becomes two references.
std::u16string EscapeNonAscii(std::u16string_view text) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 128) {
      out += c;
      continue;
    }
    out += u"&#x";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    out += u';';
  }
  return out;
}

// Named entities are first rewritten as numeric ones, then a single pass decodes them all. Decoded
// output is not read again, so "&amp;lt;" yields "&lt;" and not "<".
std::u16string UnescapeEntities(std::u16string_view text) {
  std::u16string s(text);
  ReplaceAll(s, u"&lt;", u"&#60;");
  ReplaceAll(s, u"&gt;", u"&#62;");
  ReplaceAll(s, u"&amp;", u"&#38;");
  ReplaceAll(s, u"&apos;", u"&#39;");
  ReplaceAll(s, u"&quot;", u"&#34;");
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == u'&' && i + 1 < s.size() && s[i + 1] == u'#') {
      std::size_t end = s.find(u';', i + 2);
      // Without a semicolon the number runs to the end of the text: a final "&#65" gives "A".
      const std::size_t stop = end == std::u16string::npos ? s.size() : end;
      std::size_t p = i + 2;
      int base = 10;
      if (p < stop && (s[p] == u'x' || s[p] == u'X')) { base = 16; ++p; }
      bool ok = p < stop;
      // The number must fit a 32-bit integer: a decimal one its positive range, a hexadecimal
      // one its 32 bits.
      const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : 0x7FFFFFFFull;
      std::uint64_t value = 0;
      for (std::size_t k = p; k < stop && ok; ++k) {
        const int d = DigitValue(s[k], base);
        if (d < 0) ok = false;
        else value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        // Testing after every digit stops the loop long before the 64-bit value could overflow.
        if (value > limit) ok = false;
      }
      if (ok) {
        out += static_cast<char16_t>(value & 0xFFFF);
        i = end == std::u16string::npos ? s.size() : end + 1;
        continue;
      }
    }
    // A malformed reference loses nothing: its '&' is copied and scanning goes on with the next
    // character.
    out += s[i++];
  }
  return out;
}

gdi::Font CreateTextFont(double height, std::string_view faceName, bool bold, bool italic) {
  gdi::Font f;
  // Windows limits a face name to 31 characters plus the terminator.
  f.face = com::Utf16Left(faceName, 31);
  f.height = height;
  f.weight = bold ? 700 : 400;
  f.italic = italic;
  return f;
}

std::int32_t MeasureTextWidth(std::u16string_view text, double height, std::string_view faceName,
                              bool bold, bool italic) {
  const std::string resolved = com::Utf16ToUtf8(UnescapeEntities(text));
  const gdi::Font font = CreateTextFont(height, faceName, bold, italic);
  gdi::Picture surface(1000, 1000);
  gdi::Canvas canvas(surface);
  // lround takes halves away from zero, so 12.5 gives 13.
  return static_cast<std::int32_t>(std::lround(canvas.TextWidth(resolved, font)));
}

}  // namespace plotara::server
