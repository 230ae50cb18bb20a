// Text helpers at the program's boundaries. Strings are UTF-8 inside the program; these convert
// where a file format, a hash or a count needs UTF-16 or the ANSI code page (Windows-1252), and
// compare names without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace com {

// Invalid UTF-8 bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);
// UTF-16LE bytes (no byte-order mark) and back.
std::string Utf8ToUtf16LeBytes(std::string_view s);
std::string Utf16LeBytesToUtf8(std::string_view bytes);
// Windows-1252: characters it lacks become '?'.
std::string Utf8ToCp1252(std::string_view s);
std::string Cp1252ToUtf8(std::string_view bytes);
// Whether `s` is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view s);
// The number of UTF-16 code units of a UTF-8 text (the language's Len).
std::size_t Utf16Length(std::string_view s);
// The first `units` UTF-16 units / the part from unit `start` (0-based), never splitting a pair
// (the language's Left and Mid count this way).
std::string Utf16Left(std::string_view s, std::size_t units);
std::string Utf16Mid(std::string_view s, std::size_t start, std::size_t units = std::string::npos);

// Case folding of letters (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic).
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);
std::string AsciiLower(std::string_view s);
// Equality and ordering without regard to case: letters folded to lower case, then by UTF-16
// code unit. Compare answers <0, 0, >0.
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept;
int CompareNoCase(std::string_view a, std::string_view b) noexcept;
// Ordering by UTF-16 code unit (binary comparison of the language).
int CompareBinary(std::string_view a, std::string_view b) noexcept;

// Text put into HTML or XML markup: '&', '<', '"' always become references, '>' and the
// apostrophe as the options say; with `whitespaceReferences` carriage return, line feed and tab
// become numeric references and the other control characters are dropped (they cannot stand in
// XML text).
struct MarkupEscape {
  enum class Apostrophe { Kept, Numeric, Named };  // ', &#39; or &apos;
  Apostrophe apostrophe = Apostrophe::Numeric;
  bool greaterThan = true;
  bool whitespaceReferences = false;
};
std::string EscapeMarkup(std::string_view text, MarkupEscape how = {});

struct NoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return CompareNoCase(a, b) < 0; }
};
struct NoCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept;
};
// A case-blind hash like NoCaseHash (texts EqualsNoCase finds equal hash alike), read eight
// bytes at a time where the text is ASCII: for tables that keep their own order, since its
// values differ from NoCaseHash's.
std::uint64_t NoCaseWordHash(std::string_view s) noexcept;
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return EqualsNoCase(a, b); }
};

}  // namespace com
