// The shape of a view's query as its row count goes (see sql/view_rows.h). The text is SQLite's,
// as the file provider stored it: "…" quotes names, so it is read with the T-SQL lexer.
#include "sql/view_rows.h"

#include <algorithm>
#include <span>

#include "com/error.h"
#include "lexer.h"
#include "node.h"

namespace sql {

namespace {

using detail::Kind;
using detail::Node;
using detail::Nodes;

bool IsName(const Node& n) {
  return n.Is(Kind::Name) || (n.Is(Kind::Word) && !detail::IsKeyword(n) && !n.IsWord("LIMIT") && !n.IsWord("OFFSET") &&
                              !n.IsWord("WINDOW") && !n.IsWord("INTERSECT") && !n.IsWord("EXCEPT") &&
                              !n.IsWord("NATURAL") && !n.IsWord("CROSS") && !n.IsWord("USING") && !n.IsWord("INDEXED"));
}

// Words that open a clause after the select list, and those the count must not pass over.
bool EndsFrom(const Node& n) {
  for (std::string_view w : {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "WINDOW", "UNION", "INTERSECT", "EXCEPT"})
    if (n.IsWord(w)) return true;
  return false;
}

// "q.c" as its two names; nothing for any other run.
std::optional<std::pair<std::string, std::string>> QualifiedColumn(std::span<const Node> s) {
  if (s.size() == 1 && s[0].Is(Kind::Group) && !s[0].IsSubquery()) return QualifiedColumn(s[0].kids);
  if (s.size() != 3 || !IsName(s[0]) || !s[1].Is(Kind::Dot) || !IsName(s[2])) return std::nullopt;
  return std::pair{std::string(s[0].text), std::string(s[2].text)};
}

// Where the group `g` closes: the ")" before `next` (the offset of what follows the group),
// blanks apart; npos when something else stands there (a comment).
std::size_t CloseOf(std::string_view text, const Node& g, std::size_t next) {
  if (next == std::string_view::npos || next > text.size()) return std::string_view::npos;
  while (next > g.pos && (text[next - 1] == ' ' || (text[next - 1] >= '\t' && text[next - 1] <= '\r'))) --next;
  return next > g.pos && text[next - 1] == ')' ? next - 1 : std::string_view::npos;
}

// An expression that is one operand whatever stands beside it: a parenthesised expression or
// subquery, or a function's call.
bool IsOperand(std::span<const Node> s) {
  if (s.size() == 1) return s[0].Is(Kind::Group);
  return s.size() == 2 && s[0].Is(Kind::Word) && !detail::IsKeyword(s[0]) && s[1].Is(Kind::Group);
}

class FromReader {
 public:
  FromReader(ViewRows& out, std::string_view text) : out_(out), text_(text) {}

  // The whole FROM clause, whose text ends at `end`; false when it is not of the shape.
  bool Read(std::span<const Node> s, std::size_t end) {
    std::size_t i = 0;
    if (s.empty()) return false;
    if (s[0].Is(Kind::Group)) {
      // (a LEFT JOIN b ON …) LEFT JOIN c ON …: the parenthesised run is the left side.
      if (s[0].IsSubquery() || !Read(s[0].kids, CloseOf(text_, s[0], s.size() > 1 ? s[1].pos : end))) return false;
      i = 1;
    } else if (!Source(s, i, out_.first)) {
      return false;
    }
    while (i < s.size()) {
      if (!s[i].IsWord("LEFT")) return false;
      ++i;
      if (i < s.size() && s[i].IsWord("OUTER")) ++i;
      if (i >= s.size() || !s[i].IsWord("JOIN")) return false;
      ++i;
      ViewRows::Join join;
      if (!Source(s, i, join.source) || i >= s.size() || !s[i].IsWord("ON")) return false;
      std::size_t last = ++i;
      while (last < s.size() && !s[last].IsWord("LEFT") && !s[last].IsWord("INNER") && !s[last].IsWord("JOIN") &&
             !s[last].Is(Kind::Comma))
        ++last;
      if (!Condition(s.subspan(i, last - i), join, last < s.size() ? s[last].pos : end)) return false;
      out_.joins.push_back(std::move(join));
      i = last;
    }
    return true;
  }

 private:
  // A named source with its alias: no derived table, table function or index hint.
  static bool Source(std::span<const Node> s, std::size_t& i, ViewRows::Source& out) {
    if (i >= s.size() || !IsName(s[i])) return false;
    out.name = out.alias = std::string(s[i].text);
    ++i;
    if (i < s.size() && (s[i].Is(Kind::Dot) || s[i].Is(Kind::Group))) return false;
    if (i < s.size() && s[i].IsWord("AS")) ++i;
    if (i < s.size() && IsName(s[i])) out.alias = std::string(s[i++].text);
    return true;
  }

  bool Known(const std::string& alias) const {
    if (detail::SameName(alias, out_.first.alias)) return true;
    return std::any_of(out_.joins.begin(), out_.joins.end(),
                       [&](const ViewRows::Join& j) { return detail::SameName(alias, j.source.alias); });
  }

  // One equality of a column of the joined source and a column of an earlier one, or of an
  // operand that is no column; the condition's text ends at `end`.
  bool Condition(std::span<const Node> s, ViewRows::Join& join, std::size_t end) const {
    if (s.size() == 1 && s[0].Is(Kind::Group) && !s[0].IsSubquery())
      return Condition(s[0].kids, join, CloseOf(text_, s[0], end));
    const auto eq = std::find_if(s.begin(), s.end(), [](const Node& n) { return n.IsOp("="); });
    if (eq == s.begin() || eq == s.end() || eq + 1 == s.end()) return false;
    const std::span<const Node> leftRun(s.begin(), eq), rightRun(eq + 1, s.end());
    const auto left = QualifiedColumn(leftRun), right = QualifiedColumn(rightRun);
    const auto joined = [&](const auto& c) { return c && detail::SameName(c->first, join.source.alias); };
    if (!left || !right) {
      // source.column = (…), or the other way: the operand's text as written.
      const bool leftJoined = joined(left);
      if (!(leftJoined ? IsOperand(rightRun) : joined(right) && IsOperand(leftRun))) return false;
      const std::size_t from = leftJoined ? rightRun.front().pos : leftRun.front().pos,
                        to = leftJoined ? end : eq->pos;
      if (to == std::string_view::npos || to <= from || to > text_.size()) return false;
      join.column = leftJoined ? left->second : right->second;
      join.expression = std::string(text_.substr(from, to - from));
      join.joinedFirst = leftJoined;
      return true;
    }
    const bool leftJoined = joined(left), rightJoined = joined(right);
    if (leftJoined == rightJoined) return false;
    const auto& mine = leftJoined ? *left : *right;
    const auto& theirs = leftJoined ? *right : *left;
    if (!Known(theirs.first)) return false;
    join.column = mine.second;
    join.other = theirs.first;
    join.otherColumn = theirs.second;
    join.joinedFirst = leftJoined;
    return true;
  }

  ViewRows& out_;
  std::string_view text_;
};

// The select list's items: calls outside parentheses, and the plain columns of the first source.
void ReadItems(std::span<const Node> list, ViewRows& out) {
  bool star = false;
  std::vector<std::string> names;  // every item's output name that is known, for duplicates
  for (const Nodes& item : detail::Split(Nodes(list.begin(), list.end()), Kind::Comma)) {
    for (std::size_t i = 0; i + 1 < item.size(); ++i)
      if (item[i].Is(Kind::Word) && !detail::IsKeyword(item[i]) && item[i + 1].Is(Kind::Group)) out.calls = true;
    if (!item.empty() && item.back().IsOp("*")) {
      star = true;
      continue;
    }
    std::size_t end = item.size();
    std::string name;
    if (end >= 2 && IsName(item[end - 1]) && (item[end - 2].IsWord("AS") || end == 4 || end == 2)) {
      // "expr AS name", or "q.c name" / "c name" without AS.
      name = std::string(item[end - 1].text);
      end -= item[end - 2].IsWord("AS") ? 2 : 1;
    }
    std::span<const Node> expr(item.data(), end);
    std::optional<std::string> column;
    if (const auto q = QualifiedColumn(expr); q && detail::SameName(q->first, out.first.alias)) column = q->second;
    else if (expr.size() == 1 && IsName(expr[0]) && out.joins.empty()) column = std::string(expr[0].text);
    if (name.empty() && column) name = *column;
    if (name.empty()) continue;
    names.push_back(name);
    if (column) out.keys.emplace_back(name, *column);
  }
  if (star) {
    out.keys.clear();
    return;
  }
  std::erase_if(out.keys, [&](const auto& key) {
    return std::count_if(names.begin(), names.end(), [&](const std::string& n) { return detail::SameName(n, key.first); }) > 1;
  });
}

}  // namespace

std::optional<ViewRows> ReadViewRows(std::string_view createView) {
  detail::TranslationScope scope;
  Nodes s;
  try {
    s = detail::Lex(createView, Dialect::TSql);
  } catch (const com::ComError&) {
    return std::nullopt;
  }
  // CREATE [TEMP] VIEW [IF NOT EXISTS] name AS SELECT …
  std::size_t i = 0;
  while (i < s.size() && !s[i].IsWord("VIEW")) ++i;
  if (i == s.size() || !s[0].IsWord("CREATE")) return std::nullopt;
  ++i;
  if (i < s.size() && s[i].IsWord("IF")) i += 3;
  if (i + 2 >= s.size() || !IsName(s[i]) || !s[i + 1].IsWord("AS") || !s[i + 2].IsWord("SELECT")) return std::nullopt;
  i += 3;
  if (i < s.size() && s[i].IsWord("DISTINCT")) return std::nullopt;
  if (i < s.size() && s[i].IsWord("ALL")) ++i;
  const std::size_t listStart = i;
  while (i < s.size() && !s[i].IsWord("FROM")) ++i;
  if (i == s.size()) return std::nullopt;
  const std::size_t listEnd = i++, fromStart = i;
  while (i < s.size() && !EndsFrom(s[i])) ++i;
  ViewRows out;
  if (!FromReader(out, createView)
           .Read(std::span(s).subspan(fromStart, i - fromStart), i < s.size() ? s[i].pos : createView.size()))
    return std::nullopt;
  std::size_t whereFrom = std::string_view::npos;  // where the WHERE's condition starts, while it runs
  for (; i < s.size(); ++i) {
    if (s[i].Is(Kind::Semicolon)) return std::nullopt;
    for (std::string_view w : {"GROUP", "HAVING", "WINDOW", "UNION", "INTERSECT", "EXCEPT", "VALUES"})
      if (s[i].IsWord(w)) return std::nullopt;
    const bool ends = s[i].IsWord("ORDER") || s[i].IsWord("LIMIT");
    if (ends && whereFrom != std::string_view::npos) {
      out.where = std::string(createView.substr(whereFrom, s[i].pos - whereFrom));
      whereFrom = std::string_view::npos;
    }
    if (s[i].IsWord("LIMIT")) out.limited = true;
    if (s[i].IsWord("WHERE")) {
      if (i + 1 == s.size()) return std::nullopt;
      whereFrom = s[i + 1].pos;
    }
  }
  if (whereFrom != std::string_view::npos) out.where = std::string(createView.substr(whereFrom));
  ReadItems(std::span(s).subspan(listStart, listEnd - listStart), out);
  return out;
}

}  // namespace sql
