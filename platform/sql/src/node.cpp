// Node helpers and rendering of the syntax tree back to text. Rendering is the only place that
// decides spacing and quoting, so every rewriter produces the same layout.
#include "node.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

namespace sql::detail {

namespace {

constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Upper(text[i]) != upper[i]) return false;
  }
  return true;
}

constexpr std::array<std::string_view, 60> kKeywords = {
    "ADD", "ALL", "ALTER", "AND", "AS", "ASC", "BETWEEN", "BY", "CASE", "COLUMN", "CONSTRAINT",
    "CREATE", "DELETE", "DESC", "DISTINCT", "DISTINCTROW", "DROP", "ELSE", "END", "EQV", "EXISTS",
    "FROM", "FULL", "GROUP", "HAVING", "IMP", "IN", "INDEX", "INNER", "INSERT", "INTO", "IS",
    "JOIN", "LEFT", "LIKE", "MOD", "NOT", "NULL", "ON", "OR", "ORDER", "OUTER", "PERCENT", "PIVOT",
    "PRIMARY", "RIGHT", "SELECT", "SET", "TABLE", "THEN", "TOP", "TRANSFORM", "UNION", "UNIQUE",
    "UPDATE", "VALUES", "VIEW", "WHEN", "WHERE", "XOR",
};  // sorted, for binary search

}  // namespace

bool Node::IsWord(std::string_view word) const {
  return kind == Kind::Word && EqualsUpper(text, word);
}

bool Node::IsSubquery() const {
  // ((SELECT …) UNION …) is a query in parentheses; ((SELECT …), 0) is an argument list.
  if (kind != Kind::Group || kids.empty()) return false;
  if (kids.front().IsWord("SELECT")) return true;
  if (!kids.front().Is(Kind::Group)) return false;
  // ((SELECT …) AS t INNER JOIN …) is a join whose first table is derived, not a query. These
  // tests of this level come before the first group's own, so that nested arithmetic
  // (((a + 1) + 1) …) is told apart at once, not by walking down every level.
  if (kids.size() > 1 && !kids[1].IsWord("UNION") && !kids[1].IsWord("ORDER")) return false;
  if (std::any_of(kids.begin() + 1, kids.end(), [](const Node& k) { return k.Is(Kind::Comma); })) return false;
  return kids.front().IsSubquery();
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool TextIs(const Node& n, std::string_view upper) { return EqualsUpper(n.text, upper); }

namespace {
thread_local std::deque<std::string> t_kept;  // a deque keeps its elements in place
thread_local int t_scopes = 0;
thread_local bool t_literalRead = false;
}  // namespace

void MarkLiteralRead() { t_literalRead = true; }
bool LiteralWasRead() { return t_literalRead; }
void ClearLiteralRead() { t_literalRead = false; }

std::string_view Keep(std::string text) { return t_kept.emplace_back(std::move(text)); }

TranslationScope::TranslationScope() { ++t_scopes; }
TranslationScope::~TranslationScope() {
  if (--t_scopes == 0) t_kept.clear();
}

Node MakeRaw(std::string text) { return Node{Kind::Raw, Keep(std::move(text)), {}, 0}; }
Node MakeWord(std::string_view literal) { return Node{Kind::Word, literal, {}, 0}; }
Node MakeGroup(Nodes kids) { return Node{Kind::Group, {}, std::move(kids), 0}; }

bool IsKeyword(const Node& n) {
  if (n.kind != Kind::Word || n.text.size() < 2 || n.text.size() > 11) return false;
  // The keywords by length, so a word is compared only with those of its own length.
  static const auto byLength = [] {
    std::array<std::vector<std::string_view>, 12> out;
    for (std::string_view k : kKeywords) out[k.size()].push_back(k);
    return out;
  }();
  for (std::string_view k : byLength[n.text.size()])
    if (EqualsUpper(n.text, k)) return true;
  return false;
}

std::string QuoteName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string QuoteString(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + '\'';
}

namespace {

// A sign that stands before its operand rather than between two.
bool IsPrefixSign(const Node& n, const Node* prev) {
  if (!(n.IsOp("-") || n.IsOp("+"))) return false;
  return prev == nullptr || prev->Is(Kind::Op) || prev->Is(Kind::Comma) || IsKeyword(*prev);
}

}  // namespace

void RenderTo(std::span<const Node> nodes, std::string& out) {
  const Node* prev = nullptr;
  bool glue = true;  // no blank before the next token
  for (const Node& n : nodes) {
    bool tight = n.Is(Kind::Comma) || n.Is(Kind::Dot) || n.Is(Kind::Semicolon) ||
                 (n.Is(Kind::Group) && prev && (prev->Is(Kind::Name) || (prev->Is(Kind::Word) && !IsKeyword(*prev))));
    if (!glue && !tight) out += ' ';
    glue = false;
    switch (n.kind) {
      case Kind::Name: out += QuoteName(n.text); break;
      case Kind::String: out += QuoteString(n.text); break;
      case Kind::Date:
        out += '#';
        out += n.text;
        out += '#';
        break;
      case Kind::Bang: out += '.'; glue = true; break;
      case Kind::Dot: out += '.'; glue = true; break;
      case Kind::Group:
        out += '(';
        RenderTo(n.kids, out);
        out += ')';
        break;
      default: out += n.text; break;
    }
    if (IsPrefixSign(n, prev)) glue = true;
    prev = &n;
  }
}

std::string Render(std::span<const Node> nodes) {
  std::string out;
  out.reserve(nodes.size() * 8);
  RenderTo(nodes, out);
  return out;
}

std::vector<Nodes> Split(Nodes nodes, Kind sep) {
  std::vector<Nodes> parts(1);
  for (Node& n : nodes) {
    if (n.kind == sep) {
      parts.emplace_back();
    } else {
      parts.back().push_back(std::move(n));
    }
  }
  return parts;
}

Nodes Join(const std::vector<Nodes>& parts, Kind sep) {
  Nodes out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.push_back(Node{sep, sep == Kind::Comma ? "," : ";", {}, 0});
    out.insert(out.end(), parts[i].begin(), parts[i].end());
  }
  return out;
}

std::string TextLiteral(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

LikeLiteral FindLikeLiteral(Nodes& v, std::size_t like) {
  const std::size_t at = like + 1;
  if (at >= v.size()) return {};
  if (v[at].Is(Kind::String)) return {&v[at], at + 1};
  const bool call = (v[at].Is(Kind::Word) && !IsKeyword(v[at])) && at + 1 < v.size() && v[at + 1].Is(Kind::Group);
  if (call && v[at + 1].kids.size() == 1 && v[at + 1].kids[0].Is(Kind::String)) return {&v[at + 1].kids[0], at + 2};
  return {};
}

}  // namespace sql::detail
