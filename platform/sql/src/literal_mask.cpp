// Statement shapes (see literal_mask.h): the literals found as the lexer finds them, their
// classes, the probe text with stand-ins, and a shape's translation filled with a statement's
// own literals.
#include "literal_mask.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "com/fold.h"
#include "com/strings.h"
#include "lexer.h"
#include "node.h"

namespace sql::detail {

namespace {

bool StartsWithWord(std::string_view text, std::string_view upper) {
  if (text.size() < upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return text.size() == upper.size() || !IsWordChar(static_cast<unsigned char>(text[upper.size()]));
}

bool IsPlainDml(std::string_view text) {
  std::size_t b = text.find_first_not_of(" \t\r\n(");
  if (b == std::string_view::npos) return false;
  text.remove_prefix(b);
  for (std::string_view w : {"SELECT", "INSERT", "UPDATE", "DELETE"})
    if (StartsWithWord(text, w)) return true;
  return false;
}

// The value of a quoted literal whose quote is `q` ("''" stands for "'").
std::string Unquoted(std::string_view body, char q) {
  std::string out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    out += body[i];
    if (body[i] == q && i + 1 < body.size() && body[i + 1] == q) ++i;
  }
  return out;
}

// A text literal's class, or 0 when it stays in the shape as written: a LIKE pattern the
// translator rewrites ("[" or "\") or bounds (IsLikePrefixPattern), or a text the date-text
// comparison reads as an ISO date.
char TextClass(std::string_view body, char q, bool tsql);

}  // namespace

bool IsLikePrefixPattern(std::string_view p) {
  if (p.size() < 2 || p.back() != '%' || !com::IsValidUtf8(p) || !com::TextOrderFoldsCase(p)) return false;
  return std::none_of(p.begin(), p.end() - 1, [](char c) {
    return static_cast<unsigned char>(c) == 0x7F || static_cast<unsigned char>(c) < 0x20 || c == '%' || c == '_' ||
           c == '\\' || c == '[';
  });
}

std::optional<PrefixRange> LikePrefixRange(std::string_view prefix) {
  if (prefix.empty()) return std::nullopt;
  // Every text a case-blind match finds folds to a text that begins with the prefix folded, and
  // the order compares folded texts first: the range is the folded prefix's.
  PrefixRange r;
  r.low = com::FoldForSearch(prefix);
  std::size_t last = r.low.size() - 1;
  while (last > 0 && (static_cast<unsigned char>(r.low[last]) & 0xC0) == 0x80) --last;
  const std::u16string tail = com::Utf8ToUtf16(std::string_view(r.low).substr(last));
  char32_t c = tail.size() == 2 ? 0x10000 + ((char32_t(tail[0]) - 0xD800) << 10) + (char32_t(tail[1]) - 0xDC00) : tail[0];
  // The next character that folds to itself in both orders a file may be read in (a capital or
  // a marked letter would sort back among the prefix's own texts, or before them: "Ω", the ohm
  // sign after "℥", is "ω").
  for (int tries = 0;; ++tries) {
    if (++c == 0xD800) c = 0xE000;
    if (c > 0x10FFFF || tries > 512) return std::nullopt;
    std::u16string unit;
    if (c >= 0x10000) {
      unit += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      unit += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit += static_cast<char16_t>(c);
    }
    const std::string next = com::Utf16ToUtf8(unit);
    if (com::FoldForSearch(next) != next || com::FoldCase(next) != next) continue;
    r.high = r.low.substr(0, last) + next;
    break;
  }
  // A bound that reads as a number would be compared as one with a column of numeric affinity.
  const std::size_t lead = r.high.find_first_not_of(' ');
  if (lead != std::string::npos && std::strchr("0123456789+-.", r.high[lead])) r.high += '~';
  r.numbers = IsDigit(static_cast<unsigned char>(prefix[0])) || prefix[0] == '-';
  return r;
}

bool IsUnanchoredAsciiPattern(std::string_view p) {
  return !p.empty() && (p[0] == '%' || p[0] == '_') &&
         std::none_of(p.begin(), p.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

namespace {

char TextClass(std::string_view body, char q, bool tsql) {
  if (body.find_first_of("[\\") != std::string_view::npos) return 0;
  const std::string v = q == '\'' && body.find('\'') == std::string_view::npos ? std::string(body) : Unquoted(body, q);
  if (tsql ? IsUnanchoredAsciiPattern(v) : IsLikePrefixPattern(v)) return 0;
  const bool digit = !v.empty() && IsDigit(static_cast<unsigned char>(v[0]));
  if (digit && v.size() >= 10 && v[4] == '-' && v[7] == '-' && v.find_first_not_of("0123456789-: ") == std::string::npos)
    return 0;
  if (v.find('/') == std::string::npos) return 'p';
  return digit ? 'd' : 's';
}

class Masker {
 public:
  Masker(std::string_view text, Dialect dialect, MaskedStatement& out)
      : text_(text), tsql_(dialect == Dialect::TSql), out_(out) {}

  bool Run() {
    out_.shape.clear();
    out_.literals.clear();
    out_.shape.reserve(text_.size());
    while (i_ < text_.size()) {
      if (!Token()) return false;
    }
    return !out_.literals.empty();
  }

 private:
  char At(std::size_t k) const { return k < text_.size() ? text_[k] : '\0'; }
  void Copy(std::size_t from) { out_.shape.append(text_.substr(from, i_ - from)); }
  // Up to and past the next `close` (a doubled one, when `doubled`, stands for itself).
  bool Through(char close, bool doubled) {
    for (;;) {
      std::size_t end = text_.find(close, i_);
      if (end == std::string_view::npos) return false;
      i_ = end + 1;
      if (doubled && At(i_) == close) {
        ++i_;
        continue;
      }
      return true;
    }
  }
  void Literal(std::size_t from, char cls) {
    out_.shape += '\x01';
    out_.shape += cls;
    out_.literals.push_back({from, i_, cls});
  }

  bool Token() {
    const std::size_t from = i_;
    const unsigned char c = static_cast<unsigned char>(text_[i_]);
    if (c == '-' && At(i_ + 1) == '-') {
      while (i_ < text_.size() && text_[i_] != '\n') ++i_;
      Copy(from);
      return true;
    }
    if (c == '/' && At(i_ + 1) == '*') {
      std::size_t end = text_.find("*/", i_ + 2);
      if (end == std::string_view::npos) return false;
      i_ = end + 2;
      Copy(from);
      return true;
    }
    if (tsql_ && (c == 'N' || c == 'n') && At(i_ + 1) == '\'') {
      i_ += 2;
      return Text(from, from + 2, '\'');
    }
    if (IsWordStart(c) || (tsql_ && c == '#')) {
      while (tsql_ && At(i_) == '#') ++i_;
      while (i_ < text_.size() && IsWordChar(static_cast<unsigned char>(text_[i_]))) ++i_;
      Copy(from);
      return true;
    }
    if (IsDigit(c) || (c == '.' && IsDigit(static_cast<unsigned char>(At(i_ + 1))))) return Number(from);
    switch (c) {
      case '\'': ++i_; return Text(from, from + 1, '\'');
      case '"':
        ++i_;
        if (!tsql_) return Text(from, from + 1, '"');
        if (!Through('"', true)) return false;
        Copy(from);
        return true;
      case '[':
        ++i_;
        if (!Through(']', tsql_)) return false;
        Copy(from);
        return true;
      case '`':
      case '#':  // a Jet date: it stays as written (its day number is the translator's)
        ++i_;
        if (!Through(static_cast<char>(c), false)) return false;
        Copy(from);
        return true;
      default:
        ++i_;
        Copy(from);
        return true;
    }
  }

  // 'text' (or "text" in Jet) whose body starts at `body`.
  bool Text(std::size_t from, std::size_t body, char q) {
    if (!Through(q, true)) return false;
    const char cls = TextClass(text_.substr(body, i_ - 1 - body), q, tsql_);
    if (cls == 0) {
      Copy(from);
    } else {
      Literal(from, cls);
    }
    return true;
  }

  // As the lexer reads a number: digits, a fraction, an exponent.
  bool Number(std::size_t from) {
    auto digits = [&] {
      while (i_ < text_.size() && IsDigit(static_cast<unsigned char>(text_[i_]))) ++i_;
    };
    bool whole = true;
    digits();
    if (At(i_) == '.') {
      whole = false;
      ++i_;
      digits();
    }
    if (At(i_) == 'e' || At(i_) == 'E') {
      std::size_t mark = i_++;
      if (At(i_) == '+' || At(i_) == '-') ++i_;
      if (IsDigit(static_cast<unsigned char>(At(i_)))) {
        whole = false;
        digits();
      } else {
        i_ = mark;
      }
    }
    // "5ORDER BY": a number written against a word has no shape.
    if (i_ < text_.size() && IsWordStart(static_cast<unsigned char>(text_[i_]))) return false;
    Literal(from, whole ? 'i' : 'f');
    return true;
  }

  std::string_view text_;
  bool tsql_;
  MaskedStatement& out_;
  std::size_t i_ = 0;
};

std::string StandInNumber(std::size_t k) {
  std::string n = std::to_string(k);
  return "93721" + std::string(n.size() < 5 ? 5 - n.size() : 0, '0') + n + "48261";
}

}  // namespace

bool MaskLiterals(std::string_view statement, Dialect dialect, MaskedStatement& out) {
  if (statement.find_first_of(std::string_view("\x01\x02", 2)) != std::string_view::npos) return false;
  if (!IsPlainDml(statement)) return false;
  return Masker(statement, dialect, out).Run();
}

std::vector<std::string> RenderedLiterals(std::string_view statement, Dialect dialect, const MaskedStatement& m) {
  std::vector<std::string> out;
  out.reserve(m.literals.size());
  for (const auto& l : m.literals) {
    std::string_view token = statement.substr(l.begin, l.end - l.begin);
    if (l.cls == 'i' || l.cls == 'f' || token.front() == '\'') {
      out.emplace_back(token);
    } else if (token.front() == '"' && dialect == Dialect::Jet) {
      out.push_back(QuoteString(Unquoted(token.substr(1, token.size() - 2), '"')));
    } else {
      out.emplace_back(token.substr(1));  // N'…' is written '…'
    }
  }
  return out;
}

std::string ProbeText(std::string_view statement, const MaskedStatement& m, std::vector<std::string>& rendered) {
  std::string out;
  rendered.clear();
  std::size_t at = 0;
  for (std::size_t k = 0; k < m.literals.size(); ++k) {
    const auto& l = m.literals[k];
    out.append(statement.substr(at, l.begin - at));
    std::string standIn;
    switch (l.cls) {
      case 'i': standIn = StandInNumber(k); break;
      case 'f': standIn = "0." + StandInNumber(k); break;
      default: {
        std::string value = (l.cls == 'd' ? "9\x01" : "\x01") + std::to_string(k) + "\x02";
        if (l.cls != 'p') value += '/';
        standIn = QuoteString(value);
      }
    }
    out += standIn;
    rendered.push_back(std::move(standIn));
    at = l.end;
  }
  out.append(statement.substr(at));
  return out;
}

bool ShapeTemplate::Split(const std::string& text, const std::vector<std::string>& standIns, Pieces& out,
                          std::vector<bool>& seen) {
  std::vector<std::pair<std::size_t, int>> found;
  for (std::size_t k = 0; k < standIns.size(); ++k)
    for (std::size_t at = text.find(standIns[k]); at != std::string::npos; at = text.find(standIns[k], at + standIns[k].size()))
      found.emplace_back(at, static_cast<int>(k));
  std::sort(found.begin(), found.end());
  out.clear();
  std::size_t at = 0;
  for (const auto& [pos, k] : found) {
    if (pos < at) return false;  // overlapping stand-ins: no shape
    out.push_back(Piece{text.substr(at, pos - at), k});
    at = pos + standIns[static_cast<std::size_t>(k)].size();
    seen[static_cast<std::size_t>(k)] = true;
  }
  out.push_back(Piece{text.substr(at), -1});
  // A stand-in's marks left over (cut or rewritten by the translator): no shape.
  for (const Piece& p : out)
    if (p.text.find_first_of(std::string_view("\x01\x02", 2)) != std::string::npos) return false;
  return true;
}

bool ShapeTemplate::Build(const std::vector<Step>& probeSteps, const std::vector<std::string>& standIns) {
  steps_ = probeSteps;
  std::vector<bool> seen(standIns.size(), false);
  sql_.assign(steps_.size(), {});
  query_.assign(steps_.size(), {});
  condition_.assign(steps_.size(), {});
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    Step& s = steps_[i];
    if (s.IsHook() || !s.arguments.empty()) return false;
    if (!Split(s.sql, standIns, sql_[i], seen) || !Split(s.query, standIns, query_[i], seen) ||
        !Split(s.condition, standIns, condition_[i], seen))
      return false;
    s.sql.clear();
    s.query.clear();
    s.condition.clear();
    if (s.into.find_first_of(std::string_view("\x01\x02", 2)) != std::string::npos) return false;
  }
  return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
}

std::string ShapeTemplate::Join(const Pieces& pieces, const std::vector<std::string>& literals) {
  std::size_t n = 0;
  for (const Piece& p : pieces) n += p.text.size() + (p.literal >= 0 ? literals[static_cast<std::size_t>(p.literal)].size() : 0);
  std::string out;
  out.reserve(n);
  for (const Piece& p : pieces) {
    out += p.text;
    if (p.literal >= 0) out += literals[static_cast<std::size_t>(p.literal)];
  }
  return out;
}

std::vector<Step> ShapeTemplate::Fill(const std::vector<std::string>& literals) const {
  std::vector<Step> out = steps_;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].sql = Join(sql_[i], literals);
    out[i].query = Join(query_[i], literals);
    out[i].condition = Join(condition_[i], literals);
  }
  return out;
}

std::size_t ShapeTemplate::Bytes() const {
  std::size_t n = sizeof(*this);
  for (const auto* all : {&sql_, &query_, &condition_})
    for (const Pieces& ps : *all)
      for (const Piece& p : ps) n += sizeof(Piece) + p.text.capacity();
  for (const Step& s : steps_) n += sizeof(Step) + s.into.capacity() + s.columns.size() * sizeof(ColumnType) * 2 + s.parameters.capacity();
  return n;
}

}  // namespace sql::detail
