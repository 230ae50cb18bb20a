// Section templates parsed into parts, the escapes of the views and report-script markers (see
// reports/Template.h).
#include "reports/Template.h"

#include <cstdint>

#include "com/strings.h"

namespace reports {

std::string EscapeHtml(std::string_view text) { return com::EscapeMarkup(text); }

namespace {

// The next code point of UTF-8 text at `i` (a stray byte counts as itself).
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  // Stepping past the first byte before anything else means every call moves `i` on by at least
  // one, so EscapeRtf's loop ends on malformed text too.
  const auto b = static_cast<unsigned char>(s[i++]);
  // The first byte tells how many bytes follow and which of its low bits belong to the code point.
  // For E2 82 AC, two follow: 0x2, then 0x82, then 0x20AC.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  std::uint32_t cp = extra == 3 ? (b & 0x07u) : extra == 2 ? (b & 0x0Fu) : extra == 1 ? (b & 0x1Fu) : b;
  // Stops at the end of the text or at a byte that is no continuation byte, and leaves that byte
  // unread, so a sequence cut short does not swallow the character after it.
  while (extra-- > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
  return cp;
}

void RtfUnit(std::string& out, std::uint32_t unit) {
  out += "\\u" + std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(unit))) + "?";
}

}  // namespace

std::string EscapeRtf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // These three characters are RTF's own syntax; unescaped, a brace in a value would open or
    // close a group in the report.
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
      ++i;
    } else if (c == '\r') {
      // A carriage return takes a following line feed with it, so "\r\n" gives one line break and
      // not two. The blank after \line ends the control word and is not shown.
      ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      out += "\\line ";
    } else if (c == '\n') {
      ++i;
      out += "\\line ";
    } else if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
      ++i;
    } else {
      const std::uint32_t cp = NextCodePoint(text, i);
      if (cp >= 0x10000) {
        RtfUnit(out, 0xD800 + ((cp - 0x10000) >> 10));
        RtfUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        RtfUnit(out, cp);
      }
    }
  }
  return out;
}

std::string EscapeFor(Escape mode, std::string_view text) {
  switch (mode) {
    case Escape::kHtml: return EscapeHtml(text);
    case Escape::kRtf: return EscapeRtf(text);
    case Escape::kNone: break;
  }
  return std::string(text);
}

namespace {

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

// The text between the first double quote at or after `from` and the next one; the rest of the
// marker when the closing quote is missing.
std::string Quoted(std::string_view marker, std::size_t from) {
  const std::size_t open = marker.find('"', from);
  if (open == std::string_view::npos) return {};
  const std::size_t close = marker.find('"', open + 1);
  return std::string(marker.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

// The prefixes are compared exactly, letter case and blanks included, while the name after
// "=Report." may be in any case. A marker with a blank before its "=" matches no prefix and is
// dropped as kNothing.
TemplatePart Marker(std::string_view m) {
  TemplatePart part;
  if (m.substr(0, 8) == "=Report.") {
    const std::string key = Lower(m.substr(8));
    if (key == "caption") part.kind = TemplatePart::kCaption;
    else if (key == "subcaption") part.kind = TemplatePart::kSubCaption;
    else if (key.rfind("settings(\"", 0) == 0) {
      // The path is the whole text between the quotes: starting a character later would read a
      // setting other than the one the template names.
      part.kind = TemplatePart::kSetting;
      // The search runs on the marker itself and not on `key`, so 8 is the offset just after
      // "=Report."; the first quote found from there opens the path.
      part.text = Lower(Quoted(m, 8));
    } else {
      // An unknown name after "=Report." stays in the template as an error part, whereas a marker
      // of no known form vanishes.
      part.kind = TemplatePart::kError;
    }
  } else if (m.substr(0, 8) == "=Field(\"") {
    part.text = Quoted(m, 6);
    part.kind = part.text.empty() ? TemplatePart::kNothing : TemplatePart::kField;
  } else if (m.substr(0, 8) == "Column(\"") {
    part.text = Quoted(m, 6);
    part.kind = part.text.empty() ? TemplatePart::kNothing : TemplatePart::kColumn;
  } else if (Lower(m) == "end column") {
    part.kind = TemplatePart::kEndColumn;
  } else if (m.substr(0, 8) == "=Script.") {
    const std::string_view ref = m.substr(8);
    const std::size_t dot = ref.find('.');
    if (ref.empty()) {
      part.kind = TemplatePart::kNothing;
    } else if (dot == std::string_view::npos) {
      part.kind = TemplatePart::kNoFunction;  // raised when the text is expanded
    } else {
      part.kind = TemplatePart::kScript;
      part.text = std::string(ref.substr(0, dot));
      // Only the first two names count: "=Script.Totals.Sum.x" gives text "Totals" and function
      // "Sum", and the rest from the next dot on is ignored.
      const std::size_t end = ref.find('.', dot + 1);
      part.function = std::string(ref.substr(dot + 1, end == std::string_view::npos ? std::string_view::npos : end - dot - 1));
    }
  } else {
    part.kind = TemplatePart::kNothing;
  }
  return part;
}

// Splits at "%%" after "<%" and "%>" became "%%".
std::vector<std::string> Pieces(std::string_view text) {
  std::string unified;
  unified.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both marks become the same delimiter, so a "%%" already in the text splits it as well, and
    // opening and closing marks are told apart by position alone.
    if (i + 1 < text.size() && ((text[i] == '<' && text[i + 1] == '%') || (text[i] == '%' && text[i + 1] == '>'))) {
      unified += "%%";
      ++i;
    } else {
      unified += text[i];
    }
  }
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = unified.find("%%", start);
    if (at == std::string::npos) break;
    pieces.push_back(unified.substr(start, at - start));
    start = at + 2;
  }
  // The text after the last delimiter is added even when empty, so there is one piece more than
  // there are delimiters: "a<%b%>c" gives a, b, c.
  pieces.push_back(unified.substr(start));
  return pieces;
}

}  // namespace

std::vector<TemplatePart> ParseTemplate(std::string_view text) {
  std::vector<TemplatePart> parts;
  const std::vector<std::string> pieces = Pieces(text);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Even pieces are literal text and odd ones markers. This relies on Pieces keeping empty
    // pieces: "<%b%>" starts with an empty one, and without it "b" would be taken for text.
    if (i % 2 == 0) {
      if (!pieces[i].empty()) parts.push_back({TemplatePart::kLiteral, pieces[i], {}});
    } else {
      TemplatePart part = Marker(pieces[i]);
      if (part.kind != TemplatePart::kNothing) parts.push_back(std::move(part));
    }
  }
  return parts;
}

// Unlike ParseTemplate, this splits at "%%" only, so "<%" and "%>" stay in the script. A marker
// other than the two known ones is removed.
std::string TranslateScript(std::string_view text) {
  std::string out;
  std::size_t start = 0, index = 0;
  for (;;) {
    const std::size_t at = text.find("%%", start);
    const std::string_view piece = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (index % 2 == 0) {
      out += piece;
    } else if (piece.substr(0, 16) == "Report.ReturnVal") {
      out += "ReturnValue";
    } else if (piece.substr(0, 15) == "Report.Settings") {
      out += "ReportEngine.GetSetting";
      // Keeps what follows the 15 characters of "Report.Settings", so its arguments carry over:
      // Report.Settings("a") becomes ReportEngine.GetSetting("a").
      out += piece.substr(15);
    }
    if (at == std::string_view::npos) break;
    start = at + 2;
    ++index;
  }
  return out;
}

}  // namespace reports
