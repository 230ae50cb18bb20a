// Reading a message in one pass into its flat table.
#include "FlatMessage.h"

#include <cstring>

namespace qbxmlrp {
namespace {

// Nesting deeper than any request goes: a message past it takes the document's path.
constexpr int kDeepest = 64;
// A run of blanks longer than this is read in pieces by the document's parser, which keeps
// some of them; such a message takes the document's path.
constexpr std::size_t kLongestBlankRun = 200;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Plain loops over a message's short texts: the library's searches for a set of characters
// look for each character of the set in turn.
bool AllBlank(std::string_view s) {
  for (char c : s)
    if (!IsBlank(c)) return false;
  return true;
}
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// Every byte is UTF-8 of an XML character, with no carriage return (which the document's
// parser turns into a line end) and no other control character than a tab or line end.
bool PlainCharacters(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    if (end - p >= 8) {  // eight bytes at a time while they are printable ASCII
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      constexpr std::uint64_t high = 0x8080808080808080ULL, space = 0x2020202020202020ULL;
      if (((w & high) | ((w - space) & ~w & high)) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char c = *p;
    if (c >= 0x20 && c < 0x80) {
      ++p;
      continue;
    }
    if (c == '\t' || c == '\n') {
      ++p;
      continue;
    }
    int more;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) more = 1, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) more = 2, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) more = 3, cp = c & 0x07;
    else return false;
    if (end - p <= more) return false;
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return false;
    p += more + 1;
  }
  return true;
}

bool IsXmlChar(std::uint32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

// After an attribute's name at `at`: the blanks, '=', the blanks and the quoted value, whose
// quotes are at `open` and the returned place (npos when it is not there).
std::size_t QuotedValue(std::string_view s, std::size_t at, std::size_t& open) {
  while (at < s.size() && IsBlank(s[at])) ++at;
  if (at >= s.size() || s[at] != '=') return std::string_view::npos;
  ++at;
  while (at < s.size() && IsBlank(s[at])) ++at;
  if (at >= s.size() || (s[at] != '"' && s[at] != '\'')) return std::string_view::npos;
  open = at;
  return s.find(s[at], at + 1);
}

// The XML declaration's content (between "<?xml" and "?>"): a version, then an optional
// UTF-8 encoding and an optional standalone, as the document's parser takes them.
bool PlainDeclaration(std::string_view d) {
  std::size_t at = 0;
  auto pseudo = [&](std::string_view name, std::string_view& value) {
    std::size_t p = at;
    if (p >= d.size() || !IsBlank(d[p])) return false;
    while (p < d.size() && IsBlank(d[p])) ++p;
    if (d.substr(p, name.size()) != name) return false;
    std::size_t open = 0;
    const std::size_t close = QuotedValue(d, p + name.size(), open);
    if (close == std::string_view::npos) return false;
    value = d.substr(open + 1, close - open - 1);
    at = close + 1;
    return true;
  };
  std::string_view version, encoding, standalone;
  if (!pseudo("version", version) || version.size() < 3 || version.substr(0, 2) != "1.") return false;
  for (char c : version.substr(2))
    if (c < '0' || c > '9') return false;
  const std::size_t before = at;
  if (!pseudo("encoding", encoding)) at = before;
  else if (!EqualsNoCase(encoding, "utf-8")) return false;
  const std::size_t beforeStandalone = at;
  if (!pseudo("standalone", standalone)) at = beforeStandalone;
  else if (standalone != "yes" && standalone != "no") return false;
  while (at < d.size() && IsBlank(d[at])) ++at;
  return at == d.size();
}

}  // namespace

bool FlatMessage::ReadName(std::size_t& at, Span& name) const {
  const std::size_t from = at;
  if (at >= text_.size() || !IsNameStart(text_[at])) return false;
  while (at < text_.size() && IsNameChar(text_[at])) ++at;
  // A prefixed name (a namespace) or one of other characters takes the document's path.
  if (at < text_.size() && (text_[at] == ':' || static_cast<unsigned char>(text_[at]) >= 0x80)) return false;
  name = {std::uint32_t(from), std::uint32_t(at - from), 0};
  return true;
}

bool FlatMessage::ReadText(std::size_t from, std::size_t to, Span& out) {
  const std::string_view raw = text_.substr(from, to - from);
  std::size_t amp = std::string_view::npos;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '&' && amp == std::string_view::npos) amp = i;
    else if (raw[i] == '>' && i >= 2 && raw[i - 1] == ']' && raw[i - 2] == ']') return false;
  }
  if (amp == std::string_view::npos) {
    out = {std::uint32_t(from), std::uint32_t(raw.size()), 0};
    return true;
  }
  const std::size_t start = decoded_.size();
  std::size_t done = 0;
  while (amp != std::string_view::npos) {
    decoded_.append(raw.substr(done, amp - done));
    const std::size_t semi = raw.find(';', amp);
    if (semi == std::string_view::npos) return false;
    const std::string_view ref = raw.substr(amp + 1, semi - amp - 1);
    if (ref == "lt") decoded_ += '<';
    else if (ref == "gt") decoded_ += '>';
    else if (ref == "amp") decoded_ += '&';
    else if (ref == "quot") decoded_ += '"';
    else if (ref == "apos") decoded_ += '\'';
    else if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty() || digits.size() > 8) return false;
      std::uint32_t cp = 0;
      for (char c : digits) {
        int d = (c >= '0' && c <= '9') ? c - '0'
                : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                 : -1;
        if (d < 0) return false;
        cp = cp * (hex ? 16 : 10) + std::uint32_t(d);
      }
      if (!IsXmlChar(cp)) return false;
      AppendUtf8(decoded_, cp);
    } else {
      return false;  // an entity of a document type
    }
    done = semi + 1;
    amp = raw.find('&', done);
  }
  decoded_.append(raw.substr(done));
  out = {std::uint32_t(start), std::uint32_t(decoded_.size() - start), 1};
  return true;
}

// At '<' of a start tag; leaves `at` past its element.
bool FlatMessage::ReadElement(std::size_t& at, std::int32_t& index) {
  static thread_local int depth = 0;
  if (depth >= kDeepest) return false;
  struct Deeper {
    Deeper() { ++depth; }
    ~Deeper() { --depth; }
  } deeper;
  ++at;
  Entry entry;
  if (!ReadName(at, entry.span)) return false;
  entry.firstAttribute = std::uint32_t(attributes_.size());
  const std::string_view name = text_.substr(entry.span.at, entry.span.size);
  bool empty = false;
  for (;;) {
    const std::size_t before = at;
    while (at < text_.size() && IsBlank(text_[at])) ++at;
    if (at >= text_.size()) return false;
    if (text_[at] == '>') {
      ++at;
      break;
    }
    if (text_[at] == '/') {
      if (at + 1 >= text_.size() || text_[at + 1] != '>') return false;
      at += 2;
      empty = true;
      break;
    }
    if (at == before) return false;  // attributes are parted by blanks
    Attr a;
    if (!ReadName(at, a.name)) return false;
    const std::string_view attrName = text_.substr(a.name.at, a.name.size);
    if (attrName.starts_with("xmlns")) return false;
    for (std::uint32_t i = entry.firstAttribute; i < attributes_.size(); ++i)
      if (Of(attributes_[i].name) == attrName) return false;
    std::size_t open = 0;
    const std::size_t close = QuotedValue(text_, at, open);
    if (close == std::string_view::npos) return false;
    at = open;
    const std::string_view value = text_.substr(at + 1, close - at - 1);
    // A '<' is not allowed; tabs and line ends would be turned into spaces.
    for (char c : value)
      if (c == '<' || c == '\t' || c == '\n') return false;
    if (!ReadText(at + 1, close, a.value)) return false;
    attributes_.push_back(a);
    at = close + 1;
  }
  if (attributes_.size() - entry.firstAttribute > 0xFFFF) return false;
  entry.attributes = std::uint16_t(attributes_.size() - entry.firstAttribute);
  index = std::int32_t(entries_.size());
  entries_.push_back(entry);
  if (empty) return true;

  std::int32_t last = -1;
  auto append = [&](std::int32_t child) {
    if (last < 0) entries_[std::size_t(index)].firstChild = child;
    else entries_[std::size_t(last)].next = child;
    last = child;
  };
  for (;;) {
    const std::size_t lt = text_.find('<', at);
    if (lt == std::string_view::npos) return false;
    if (lt > at) {
      const std::string_view raw = text_.substr(at, lt - at);
      const bool blank = AllBlank(raw);
      if (blank && raw.size() > kLongestBlankRun) return false;
      // The document's parser drops blanks between elements: kept are those that are an
      // element's only content and those beside a text.
      const bool sole = last < 0 && text_.compare(lt, 2, "</") == 0;
      const std::int32_t first = entries_[std::size_t(index)].firstChild;
      const bool besideText = first >= 0 && !entries_[std::size_t(first)].element;
      if (!blank || sole || besideText) {
        Entry t;
        t.element = false;
        if (!ReadText(at, lt, t.span)) return false;
        entries_.push_back(t);
        append(std::int32_t(entries_.size() - 1));
      }
    }
    at = lt;
    if (text_.compare(at, 2, "</") == 0) {
      at += 2;
      if (text_.compare(at, name.size(), name) != 0) return false;
      at += name.size();
      if (at < text_.size() && IsNameChar(text_[at])) return false;
      while (at < text_.size() && IsBlank(text_[at])) ++at;
      if (at >= text_.size() || text_[at] != '>') return false;
      ++at;
      return true;
    }
    if (at + 1 >= text_.size() || text_[at + 1] == '!' || text_[at + 1] == '?') return false;
    std::int32_t child = -1;
    if (!ReadElement(at, child)) return false;
    append(child);
  }
}

bool FlatMessage::Read(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  text_ = text;
  decoded_.clear();
  entries_.clear();
  attributes_.clear();
  root_ = -1;
  if (text.size() >= 0x7FFFFFFF || !PlainCharacters(text)) return false;  // spans hold 31 bits
  entries_.reserve(text.size() / 16);
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at >= text.size()) return root_ >= 0;
    if (text[at] != '<') return false;
    if (text.compare(at, 2, "<?") == 0) {
      const std::size_t end = text.find("?>", at + 2);
      if (end == std::string_view::npos) return false;
      std::size_t p = at + 2;
      Span target;
      if (!ReadName(p, target)) return false;
      if (p < end && !IsBlank(text[p])) return false;
      if (EqualsNoCase(text.substr(target.at, target.size), "xml")) {
        if (at != 0 || text.substr(target.at, target.size) != "xml" || root_ >= 0) return false;
        if (!PlainDeclaration(text.substr(p, end - p))) return false;
      }
      at = end + 2;
      continue;
    }
    if (root_ >= 0 || text.compare(at, 2, "<!") == 0) return false;
    if (!ReadElement(at, root_)) return false;
  }
}

FlatMessage::View FlatMessage::Root() const { return root_ < 0 ? View() : View(this, root_); }

FlatMessage::View FlatMessage::View::FirstElement() const {
  View c = FirstChild();
  while (c && !c.IsElement()) c = c.Next();
  return c;
}

FlatMessage::View FlatMessage::View::NextElement() const {
  View c = Next();
  while (c && !c.IsElement()) c = c.Next();
  return c;
}

FlatMessage::View FlatMessage::View::Child(std::string_view name) const {
  for (View c = FirstElement(); c; c = c.NextElement())
    if (c.NameIs(name)) return c;
  return {};
}

void FlatMessage::View::AppendText(std::string& out) const {
  if (!Entry().element) {
    out += message_->Of(Entry().span);
    return;
  }
  for (View c = FirstChild(); c; c = c.Next()) c.AppendText(out);
}

std::optional<std::string_view> FlatMessage::View::TextInPlace() const {
  const FlatMessage::Entry& e = Entry();
  if (!e.element) return message_->Of(e.span);
  if (e.firstChild < 0) return std::string_view("");  // empty, yet a text (bound as one, not as NULL)
  const FlatMessage::Entry& first = message_->entries_[std::size_t(e.firstChild)];
  if (!first.element && first.next < 0) return message_->Of(first.span);
  return std::nullopt;
}

std::string FlatMessage::View::Text() const {
  if (auto whole = TextInPlace()) return std::string(*whole);
  std::string out;
  AppendText(out);
  return out;
}

bool FlatMessage::View::TextIsBlank() const {
  return AllBlank(Text());  // a message read flat holds no carriage return
}

std::optional<std::string> FlatMessage::View::Attribute(std::string_view name) const {
  const FlatMessage::Entry& e = Entry();
  if (!e.element) return std::nullopt;
  for (std::uint32_t i = e.firstAttribute; i < e.firstAttribute + e.attributes; ++i)
    if (message_->Of(message_->attributes_[i].name) == name) return std::string(message_->Of(message_->attributes_[i].value));
  return std::nullopt;
}

}  // namespace qbxmlrp
