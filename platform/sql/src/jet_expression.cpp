// Expression-level rewrites from Jet to SQLite: literals (#dates#, True/False, double-quoted
// strings), [table]![column], @@IDENTITY, the operators SQLite lacks or reads differently
// (^, \, Mod, and & which is bitwise AND in SQLite), LIKE patterns and subqueries used as
// function arguments. Statement shapes are the business of jet_statement.cpp.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <string>
#include <vector>

#include "jet_rewriter.h"
#include "lexer.h"
#include "literal_mask.h"
#include "sql/translator.h"

namespace sql::detail {

namespace {

std::string FormatDay(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool IsComparison(const Node& n) {
  return n.IsOp("=") || n.IsOp("<>") || n.IsOp("<") || n.IsOp(">") || n.IsOp("<=") || n.IsOp(">=");
}

// Binding strength, loosest first, of the operators handled here.
enum class Level { Concat, Mod, IntDiv };

// A sign in front of its operand (start, after an operator, a comma or a keyword).
bool IsUnary(const Nodes& v, std::size_t i) {
  if (!(v[i].IsOp("-") || v[i].IsOp("+"))) return false;
  return i == 0 || v[i - 1].Is(Kind::Op) || v[i - 1].Is(Kind::Comma) || IsKeyword(v[i - 1]);
}

// True when v[i] cannot be part of an operand of an operator at `level`.
bool EndsOperand(const Nodes& v, std::size_t i, Level level) {
  const Node& n = v[i];
  if (n.Is(Kind::Comma) || n.Is(Kind::Semicolon)) return true;
  if (IsKeyword(n)) return !n.IsWord("NULL");
  if (!n.Is(Kind::Op)) return false;
  if (IsComparison(n) || n.IsOp("&")) return true;
  if (level == Level::Concat) return false;
  if ((n.IsOp("+") || n.IsOp("-")) && !IsUnary(v, i)) return true;
  if (n.IsOp("%")) return true;
  return level == Level::IntDiv && n.IsOp("\\");
}

std::size_t OperandStart(const Nodes& v, std::size_t op, Level level) {
  std::size_t j = op;
  while (j > 0 && !EndsOperand(v, j - 1, level)) --j;
  if (j == op) ThrowSyntax("Syntax error (missing operator) in query expression '" + Render(v) + "'.");
  return j;
}

std::size_t OperandEnd(const Nodes& v, std::size_t op, Level level) {
  std::size_t j = op + 1;
  while (j < v.size() && IsUnary(v, j)) ++j;
  while (j < v.size() && !EndsOperand(v, j, level)) ++j;
  if (j == op + 1) ThrowSyntax("Syntax error (missing operand) in query expression '" + Render(v) + "'.");
  return j;
}

// A name with its qualifiers, a literal or a function call: safe next to any operator.
bool IsPrimary(const Nodes& v, std::size_t from, std::size_t to) {
  if (to - from == 1) return true;
  if (to - from == 2) return v[from].Is(Kind::Word) && v[from + 1].Is(Kind::Group);
  for (std::size_t k = from; k < to; ++k) {
    bool nameAt = (k - from) % 2 == 0;
    if (nameAt ? !IsNameNode(v[k]) : !v[k].Is(Kind::Dot)) return false;
  }
  return (to - from) % 2 == 1;
}

// The operand's text; `bare` when it stands alone as a function argument.
std::string Operand(const Nodes& v, std::size_t from, std::size_t to, bool bare = false) {
  std::string text = Render(std::span<const Node>(v).subspan(from, to - from));
  return bare || IsPrimary(v, from, to) ? text : "(" + text + ")";
}

// A primary for ^: a literal, a name with its qualifiers, a group or a function call.
std::size_t PrimaryStart(const Nodes& v, std::size_t op) {
  if (op == 0) ThrowSyntax("Syntax error (missing operand) in query expression '" + Render(v) + "'.");
  std::size_t j = op - 1;
  if (v[j].Is(Kind::Group) && j > 0 && v[j - 1].Is(Kind::Word) && !IsKeyword(v[j - 1])) return j - 1;
  while (j >= 2 && v[j - 1].Is(Kind::Dot)) j -= 2;
  return j;
}

std::size_t PrimaryEnd(const Nodes& v, std::size_t op) {
  std::size_t j = op + 1;
  while (j < v.size() && IsUnary(v, j)) ++j;
  if (j >= v.size() || IsKeyword(v[j]) || v[j].Is(Kind::Op) || v[j].Is(Kind::Comma)) {
    ThrowSyntax("Syntax error (missing operand) in query expression '" + Render(v) + "'.");
  }
  if (v[j].Is(Kind::Word) && j + 1 < v.size() && v[j + 1].Is(Kind::Group)) return j + 2;
  ++j;
  while (j + 1 < v.size() && v[j].Is(Kind::Dot)) j += 2;
  return j;
}

void Replace(Nodes& v, std::size_t from, std::size_t to, std::string text) {
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(from + 1), v.begin() + static_cast<std::ptrdiff_t>(to));
  v[from] = MakeRaw(std::move(text));
}

// a ^ b → power(a, b), left to right.
void RewritePower(Nodes& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].IsOp("^")) continue;
    std::size_t from = PrimaryStart(v, i), to = PrimaryEnd(v, i);
    std::span<const Node> all(v);
    std::string text = "power(" + Render(all.subspan(from, i - from)) + ", " + Render(all.subspan(i + 1, to - i - 1)) + ")";
    Replace(v, from, to, std::move(text));
    i = from;
  }
}

// a / b divides as floating point whatever the operands' types (SQLite would cut two integers).
void RewriteDivision(Nodes& v) {
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    if (!v[i].IsOp("/") || i == 0) continue;
    std::size_t j = i + 1;
    while (j < v.size() && IsUnary(v, j)) ++j;
    if (j >= v.size() || v[j].Is(Kind::Op) || v[j].Is(Kind::Comma) || (IsKeyword(v[j]) && !v[j].IsWord("NULL"))) continue;
    if (v[j].Is(Kind::Word) && !IsKeyword(v[j]) && j + 1 < v.size() && v[j + 1].Is(Kind::Group)) {
      j += 2;
    } else {
      ++j;
      while (j + 1 < v.size() && v[j].Is(Kind::Dot)) j += 2;
    }
    std::string text = "CAST(" + Render(std::span<const Node>(v).subspan(i + 1, j - i - 1)) + " AS REAL)";
    Replace(v, i + 1, j, std::move(text));
  }
}

// A date column compared with a date written as text ("1/1/" & Year(Date())): SQLite would
// compare a day number with text, which is always smaller. The engine's bv_date_text gives the
// text's day number when the other side holds a number (a stored date), else the text itself.
bool LooksLikeDateText(const Nodes& v, std::size_t from, std::size_t to) {
  bool concat = false, slashed = false;
  for (std::size_t k = from; k < to; ++k) {
    if (v[k].IsOp("&")) concat = true;
    if (v[k].Is(Kind::String) && v[k].text.find('/') != std::string_view::npos) slashed = true;
  }
  if (concat) return slashed;
  if (to - from != 1 || !v[from].Is(Kind::String)) return false;
  std::string_view t = v[from].text;
  if (t.empty() || t[0] < '0' || t[0] > '9') return false;
  return t.find('/') != std::string_view::npos ||
         (t.size() >= 10 && t[4] == '-' && t[7] == '-' && t.find_first_not_of("0123456789-: ") == std::string_view::npos);
}

void RewriteDateTextComparisons(Nodes& v) {
  bool hasText = false;  // most levels hold no text at all
  for (const Node& n : v) hasText = hasText || n.Is(Kind::String);
  if (!hasText) return;
  auto nameChain = [&](std::size_t from, std::size_t to) {
    if (to <= from || (to - from) % 2 == 0) return false;
    for (std::size_t k = from; k < to; ++k) {
      bool nameAt = (k - from) % 2 == 0;
      if (nameAt ? !IsNameNode(v[k]) || v[k].IsWord("NULL") : !(v[k].Is(Kind::Dot) || v[k].Is(Kind::Bang))) return false;
    }
    return true;
  };
  auto textEnd = [&](std::size_t from) {
    std::size_t j = from;
    while (j < v.size() && !IsComparison(v[j]) && !v[j].Is(Kind::Comma) && !v[j].Is(Kind::Semicolon) && !IsKeyword(v[j])) ++j;
    return j;
  };
  for (std::size_t i = 1; i + 1 < v.size(); ++i) {
    if (!IsComparison(v[i])) continue;
    // The column: a name chain right before the operator, standing alone.
    std::size_t start = i - 1;
    while (start >= 2 && (v[start - 1].Is(Kind::Dot) || v[start - 1].Is(Kind::Bang))) start -= 2;
    bool leftColumn = nameChain(start, i) && (start == 0 || IsKeyword(v[start - 1]) || v[start - 1].Is(Kind::Comma));
    std::size_t end = textEnd(i + 1);
    if (leftColumn && LooksLikeDateText(v, i + 1, end)) {
      Nodes args = Slice(v, start, i);
      args.push_back(Node{Kind::Comma, ",", {}, 0});
      Nodes text = Slice(v, i + 1, end);
      args.insert(args.end(), text.begin(), text.end());
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i + 1), v.begin() + static_cast<std::ptrdiff_t>(end));
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(i + 1), {MakeWord("bv_date_text"), MakeGroup(std::move(args))});
      continue;
    }
    // The text on the left: "1/1/2024" < d.
    std::size_t tstart = i;
    while (tstart > 0 && !IsComparison(v[tstart - 1]) && !v[tstart - 1].Is(Kind::Comma) && !IsKeyword(v[tstart - 1])) --tstart;
    std::size_t cend = i + 1;
    while (cend + 1 < v.size() && (v[cend + 1].Is(Kind::Dot) || v[cend + 1].Is(Kind::Bang))) cend += 2;
    ++cend;
    bool rightColumn = cend <= v.size() && nameChain(i + 1, cend) &&
                       (cend == v.size() || IsKeyword(v[cend]) || v[cend].Is(Kind::Comma) || v[cend].Is(Kind::Semicolon));
    if (rightColumn && tstart < i && LooksLikeDateText(v, tstart, i)) {
      Nodes args = Slice(v, i + 1, cend);
      args.push_back(Node{Kind::Comma, ",", {}, 0});
      Nodes text = Slice(v, tstart, i);
      args.insert(args.end(), text.begin(), text.end());
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(tstart), v.begin() + static_cast<std::ptrdiff_t>(i));
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(tstart), {MakeWord("bv_date_text"), MakeGroup(std::move(args))});
      i = tstart + 2;
    }
  }
}

// a \ b (integer division of the rounded operands) and a Mod b, each left to right.
void RewriteIntegerOps(Nodes& v, Level level) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    bool hit = level == Level::IntDiv ? v[i].IsOp("\\") : v[i].IsWord("MOD");
    if (!hit) continue;
    std::size_t from = OperandStart(v, i, level), to = OperandEnd(v, i, level);
    bool div = level == Level::IntDiv;
    std::string l = Operand(v, from, i, div), r = Operand(v, i + 1, to, div);
    std::string text = div ? "(CAST(round(" + l + ") AS INTEGER) / CAST(round(" + r + ") AS INTEGER))"
                           : "(" + l + " % " + r + ")";
    Replace(v, from, to, std::move(text));
    i = from;
  }
}

// The operands of + and - : a term of primaries (a literal, a name with its qualifiers, a
// call, a group, a rewritten operator) joined by the operators that bind more tightly, each
// primary with its signs. The scans answer `op` itself when no term stands there, and the
// operator is then left as written.
bool IsTighter(const Node& n) { return n.IsOp("*") || n.IsOp("/") || n.IsOp("\\") || n.IsOp("^") || n.IsOp("%"); }

bool IsAtom(const Node& n) {
  return n.Is(Kind::Number) || n.Is(Kind::String) || n.Is(Kind::Param) || n.Is(Kind::Raw) || n.Is(Kind::Group) ||
         n.IsWord("NULL") || IsNameNode(n);
}

// Where the primary that ends just before `end` begins, or `end` when none does.
std::size_t PrimaryBefore(const Nodes& v, std::size_t end) {
  if (end == 0 || !IsAtom(v[end - 1])) return end;
  std::size_t j = end - 1;
  if (v[j].Is(Kind::Group) && j > 0 && IsNameNode(v[j - 1])) return j - 1;  // a call
  while (j >= 2 && v[j - 1].Is(Kind::Dot) && IsNameNode(v[j - 2])) j -= 2;
  return j;
}

std::size_t TermStart(const Nodes& v, std::size_t op) {
  std::size_t end = op;
  for (;;) {
    std::size_t start = PrimaryBefore(v, end);
    if (start == end) return op;
    while (start > 0 && IsUnary(v, start - 1)) --start;
    if (start > 0 && IsTighter(v[start - 1]) && start - 1 > 0) {
      end = start - 1;
      continue;
    }
    return start;
  }
}

// Where the primary that begins at `from` ends, or `from` when none begins there.
std::size_t PrimaryAfter(const Nodes& v, std::size_t from) {
  if (from >= v.size() || !IsAtom(v[from])) return from;
  std::size_t j = from + 1;
  if (IsNameNode(v[from]) && j < v.size() && v[j].Is(Kind::Group)) return j + 1;  // a call
  if (IsNameNode(v[from]))
    while (j + 1 < v.size() && v[j].Is(Kind::Dot) && IsNameNode(v[j + 1])) j += 2;
  return j;
}

std::size_t TermEnd(const Nodes& v, std::size_t op) {
  std::size_t from = op + 1;
  for (;;) {
    while (from < v.size() && IsUnary(v, from)) ++from;
    std::size_t end = PrimaryAfter(v, from);
    if (end == from) return op;
    if (end < v.size() && IsTighter(v[end])) {
      from = end + 1;
      continue;
    }
    return end;
  }
}

// a + b and a - b → bv_add(a, b) and bv_sub(a, b), left to right: the engine adds amounts of
// money in whole ten-thousandths, where SQLite's own + would add their binary approximations
// (12.34 + 23.39 would not equal 35.73). The operands' nodes move into the call.
void RewriteArithmetic(Nodes& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!(v[i].IsOp("+") || v[i].IsOp("-")) || IsUnary(v, i)) continue;
    const std::size_t from = TermStart(v, i), to = TermEnd(v, i);
    if (from == i || to == i) continue;
    Nodes args(std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(from)),
               std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(i)));
    args.push_back(Node{Kind::Comma, ",", {}, 0});
    std::move(v.begin() + static_cast<std::ptrdiff_t>(i + 1), v.begin() + static_cast<std::ptrdiff_t>(to),
              std::back_inserter(args));
    const bool add = v[i].IsOp("+");
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(from + 2), v.begin() + static_cast<std::ptrdiff_t>(to));
    v[from] = MakeWord(add ? "bv_add" : "bv_sub");
    v[from + 1] = MakeGroup(std::move(args));
    i = from;
  }
}

// bv_concat(parts…) as nodes, in calls of at most 100 arguments (the engine takes no more
// than 127 in one call).
Nodes ConcatCall(std::vector<Nodes> parts) {
  constexpr std::size_t kMost = 100;
  auto call = [](std::vector<Nodes>& from, std::size_t first, std::size_t last) {
    Nodes args;
    for (std::size_t k = first; k < last; ++k) {
      if (k > first) args.push_back(Node{Kind::Comma, ",", {}, 0});
      std::move(from[k].begin(), from[k].end(), std::back_inserter(args));
    }
    Nodes out;  // pushed one by one: an initializer list would copy the whole group
    out.push_back(MakeWord("bv_concat"));
    out.push_back(MakeGroup(std::move(args)));
    return out;
  };
  while (parts.size() > kMost) {
    std::vector<Nodes> calls;
    for (std::size_t i = 0; i < parts.size(); i += kMost) calls.push_back(call(parts, i, std::min(parts.size(), i + kMost)));
    parts.swap(calls);
  }
  return call(parts, 0, parts.size());
}

// a & b & …: Jet joins texts and reads Null as empty, but gives Null when every part is Null.
// The parts' nodes move into the result, never rendered to text here, so that nested joins
// cost and write each operand once.
void RewriteConcat(Nodes& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].IsOp("&")) continue;
    std::size_t from = OperandStart(v, i, Level::Concat);
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{from, i}};
    bool neverNull = v[from].Is(Kind::String) && i - from == 1;
    std::size_t op = i, to = i;
    for (;;) {
      to = OperandEnd(v, op, Level::Concat);
      ranges.emplace_back(op + 1, to);
      neverNull = neverNull || (v[op + 1].Is(Kind::String) && to - op == 2);
      if (to < v.size() && v[to].IsOp("&")) {
        op = to;
      } else {
        break;
      }
    }
    std::vector<Nodes> parts;
    for (auto [a, b] : ranges)
      parts.emplace_back(std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(a)),
                         std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(b)));
    Nodes out;
    if (neverNull) {
      // With a text literal among the parts the result is never Null: || over COALESCE serves.
      Nodes joined;
      for (Nodes& p : parts) {
        if (!joined.empty()) joined.push_back(Node{Kind::Op, "||", {}, 0});
        if (p.size() == 1 && p[0].Is(Kind::String)) {
          joined.push_back(std::move(p[0]));
          continue;
        }
        p.push_back(Node{Kind::Comma, ",", {}, 0});
        p.push_back(MakeRaw("''"));
        joined.push_back(MakeWord("COALESCE"));
        joined.push_back(MakeGroup(std::move(p)));
      }
      out.push_back(MakeGroup(std::move(joined)));
    } else {
      out = ConcatCall(std::move(parts));
    }
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(from), std::make_move_iterator(out.begin()),
             std::make_move_iterator(out.end()));
    i = from;
  }
}

// Jet through OLE DB matches % and _ like SQLite; [x] stands for the character x. The pattern
// is a literal, or the literal a call folds (`LIKE bv_lower("[[]a%")`).
void RewriteLikePattern(Nodes& v, std::size_t i) {
  const LikeLiteral pattern = FindLikeLiteral(v, i);
  if (!pattern.literal) return;
  std::string_view p = pattern.literal->text;
  if (p.find('[') == std::string::npos) return;
  std::string out;
  bool escaped = false;
  for (std::size_t k = 0; k < p.size(); ++k) {
    if (p[k] == '[' && k + 2 < p.size() && p[k + 2] == ']') {
      char c = p[k + 1];
      if (c == '%' || c == '_' || c == '\\') {
        out += '\\';
        escaped = true;
      }
      out += c;
      k += 2;
    } else {
      if (p[k] == '\\') out += '\\';
      out += p[k];
    }
  }
  if (!escaped) {
    // No escape clause: "[x]" is x itself and a backslash is an ordinary character.
    out.clear();
    for (std::size_t k = 0; k < p.size(); ++k) {
      if (p[k] == '[' && k + 2 < p.size() && p[k + 2] == ']') {
        out += p[k + 1];
        k += 2;
      } else {
        out += p[k];
      }
    }
  }
  if (out == p) return;
  pattern.literal->text = Keep(std::move(out));
  // A bracketed "[" or any other ordinary character needs no escape clause of its own.
  if (escaped) v.insert(v.begin() + static_cast<std::ptrdiff_t>(pattern.end), {MakeWord("ESCAPE"), MakeRaw("'\\'")});
}

// The engine's LIKE is the provider's own, a match without regard to case in every letter as
// Jet's is, which no index serves. A column matched against a literal prefix ("display LIKE
// 'Kab%'", "zip LIKE '021%'", "display LIKE 'Ó B%'") is also bounded by the prefix's range in the
// case-blind collation (LikePrefixRange), which the column's index reads: every text with that
// prefix lies in the range whatever the column's collation or type, and the LIKE beside it keeps
// the rows exact. The engine orders numbers before every text, so where a number's text could
// begin with the prefix the numbers are kept too (`col < ''`, a second range of the same index).
// The left side is a name, qualified or not.
void AddPrefixRange(Nodes& v, std::size_t& like) {
  if (like + 1 >= v.size() || !v[like + 1].Is(Kind::String)) return;
  if (like + 2 < v.size() && v[like + 2].IsWord("ESCAPE")) return;
  if (like == 0 || v[like - 1].IsWord("NOT")) return;
  const auto isName = [&](std::size_t k) { return v[k].Is(Kind::Name) || (v[k].Is(Kind::Word) && !IsKeyword(v[k])); };
  std::size_t start = like - 1;
  if (!isName(start)) return;
  while (start >= 2 && (v[start - 1].Is(Kind::Dot) || v[start - 1].Is(Kind::Bang)) && isName(start - 2)) start -= 2;
  if (start > 0 && (v[start - 1].Is(Kind::Dot) || v[start - 1].Is(Kind::Bang))) return;
  const std::string_view p = v[like + 1].text;
  if (!IsLikePrefixPattern(p)) return;
  std::optional<PrefixRange> bounds = LikePrefixRange(p.substr(0, p.size() - 1));
  if (!bounds) return;
  const Nodes column(v.begin() + static_cast<std::ptrdiff_t>(start), v.begin() + static_cast<std::ptrdiff_t>(like));
  Nodes range;
  const auto bound = [&](std::string_view op, std::string text, std::string_view joiner) {
    range.insert(range.end(), column.begin(), column.end());
    range.push_back(Node{Kind::Op, op, {}, v[like].pos});
    range.push_back(Node{Kind::String, Keep(std::move(text)), {}, v[like].pos});
    range.push_back(MakeWord("COLLATE"));
    range.push_back(MakeWord("NOCASE"));
    range.push_back(MakeWord(joiner));
  };
  bound(">=", std::move(bounds->low), "AND");
  if (bounds->numbers) {
    bound("<", std::move(bounds->high), "OR");
    bound("<", std::string(), "AND");
    range.pop_back();
    Nodes texts = std::move(range);
    range.clear();
    range.push_back(MakeGroup(std::move(texts)));
    range.push_back(MakeWord("AND"));
  } else {
    bound("<", std::move(bounds->high), "AND");
  }
  range.insert(range.end(), std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(start)),
               std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(like + 2)));
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(start), v.begin() + static_cast<std::ptrdiff_t>(like + 2));
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(start), MakeGroup(std::move(range)));
  like = start;
}

// Jet's functions whose names are keywords of SQLite (IsNull, NotNull, Left, Right), as a word
// or as the quoted name the call is given.
bool IsKeywordFunction(const Node& n) {
  if (!n.Is(Kind::Word) && !n.Is(Kind::Name)) return false;
  const Node word{Kind::Word, n.text, {}, n.pos};
  return word.IsWord("ISNULL") || word.IsWord("NOTNULL") || word.IsWord("LEFT") || word.IsWord("RIGHT");
}

}  // namespace

void RewriteExpressions(Nodes& v) {
  RewriteDateTextComparisons(v);
  for (std::size_t i = 0; i < v.size(); ++i) {
    Node& n = v[i];
    bool qualified = i > 0 && (v[i - 1].Is(Kind::Dot) || v[i - 1].Is(Kind::Bang));
    bool call = i + 1 < v.size() && v[i + 1].Is(Kind::Group);
    switch (n.kind) {
      case Kind::Word:
        if (!qualified && !call && (n.IsWord("TRUE") || n.IsWord("FALSE"))) {
          n = Node{Kind::Number, n.IsWord("TRUE") ? "-1" : "0", {}, n.pos};
        } else if (call && IsKeywordFunction(n)) {
          n.kind = Kind::Name;  // keywords of SQLite: callable only by a quoted name
        } else if (n.IsWord("@@IDENTITY")) {
          n = MakeRaw("last_insert_rowid()");
        } else if (!qualified && !call && n.IsWord("NOW") && !(i + 1 < v.size() && (v[i + 1].Is(Kind::Dot) || v[i + 1].Is(Kind::Bang)))) {
          n = MakeRaw("Now()");  // Jet calls a bare Now
        }
        break;
      case Kind::Date: n = Node{Kind::Number, Keep(FormatDay(JetDateLiteral(n.text))), {}, n.pos}; break;
      case Kind::Bang: n.kind = Kind::Dot; break;
      case Kind::Group:
        if (n.IsSubquery()) {
          RewriteExpressions(n.kids);
          n.kids = RewriteQuery(std::move(n.kids));
          // Jet takes Min(SELECT …); SQLite wants the subquery in parentheses of its own.
          const Node* callee = i > 0 ? &v[i - 1] : nullptr;
          if (callee && ((callee->Is(Kind::Word) && !IsKeyword(*callee)) || (callee->Is(Kind::Name) && IsKeywordFunction(*callee)))) {
            Nodes inner;
            inner.push_back(std::move(n));
            n = MakeGroup(std::move(inner));
          }
        } else {
          RewriteExpressions(n.kids);
        }
        break;
      default: break;
    }
  }
  RewritePower(v);
  RewriteDivision(v);
  RewriteIntegerOps(v, Level::IntDiv);
  RewriteIntegerOps(v, Level::Mod);
  if (CurrentStatement().exactArithmetic) RewriteArithmetic(v);
  RewriteConcat(v);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].IsWord("LIKE")) continue;
    RewriteLikePattern(v, i);
    AddPrefixRange(v, i);
  }
}

std::size_t FindWord(const Nodes& nodes, std::string_view word, std::size_t from) {
  for (std::size_t i = from; i < nodes.size(); ++i) {
    if (nodes[i].IsWord(word)) return i;
  }
  return nodes.size();
}

Nodes Slice(const Nodes& nodes, std::size_t from, std::size_t to) {
  from = std::min(from, nodes.size());
  to = std::min(std::max(to, from), nodes.size());
  return Nodes(nodes.begin() + static_cast<std::ptrdiff_t>(from), nodes.begin() + static_cast<std::ptrdiff_t>(to));
}

bool NumberPlaceholders(Nodes& nodes) {
  int next = 0;
  auto walk = [&](auto& self, Nodes& v) -> void {
    for (Node& n : v) {
      if (n.Is(Kind::Param)) n.text = Keep("?" + std::to_string(++next));
      else if (n.Is(Kind::Group)) self(self, n.kids);
    }
  };
  walk(walk, nodes);
  return next > 0;
}

bool IsNameNode(const Node& n) { return n.Is(Kind::Name) || (n.Is(Kind::Word) && !IsKeyword(n)); }

}  // namespace sql::detail
