// The checker of page-supplied SQL fragments (see data/SqlFragment.h).
#include "data/SqlFragment.h"

#include <cctype>
#include <string>
#include <vector>

#include "com/strings.h"

namespace events::data {

namespace {

// Decides whether a piece of SQL text fits a small grammar; it neither builds nor changes SQL.
// Tokens first cuts the text into these kinds and gives up at the first character or word it does
// not know. Parser then walks the kinds by recursive descent, its rules sharing one index into the
// list. FragmentAccepted runs both in that order and wants every token used. Only kinds survive
// the first pass, so whatever depends on spelling, such as alias names or barred words, has to be
// decided in Tokens.
enum class Tok { Column, Literal, Compare, And, Or, Not, Is, Null, Open, Close, Comma, Direction, Like, In };

bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The fragment as tokens; false for a character or word outside the grammar.
bool Tokens(std::string_view s, std::initializer_list<std::string_view> aliases, std::vector<Tok>& out) {
  std::size_t i = 0;
  // Reads one name and moves `at` past it; on failure it gives an empty view and leaves `at`
  // alone.
  const auto word = [&](std::size_t& at) {
    if (at < s.size() && s[at] == '[') {  // a bracketed name
      const std::size_t end = s.find(']', at);
      if (end == std::string_view::npos) return std::string_view();
      std::string_view name = s.substr(at + 1, end - at - 1);
      for (char c : name)
        if (!IdentPart(c) && c != ' ') return std::string_view();
      at = end + 1;
      // The brackets stay in the result, so [Or] is not taken for the keyword OR and becomes a
      // column.
      return name.empty() ? std::string_view() : s.substr(at - name.size() - 2, name.size() + 2);
    }
    const std::size_t from = at;
    if (at >= s.size() || !IdentStart(s[at])) return std::string_view();
    while (at < s.size() && IdentPart(s[at])) ++at;
    return s.substr(from, at - from);
  };
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
    if (c == '(') { out.push_back(Tok::Open); ++i; continue; }
    if (c == ')') { out.push_back(Tok::Close); ++i; continue; }
    if (c == ',') { out.push_back(Tok::Comma); ++i; continue; }
    if (c == '=' ) { out.push_back(Tok::Compare); ++i; continue; }
    if (c == '<' || c == '>') {
      ++i;
      if (i < s.size() && (s[i] == '=' || (c == '<' && s[i] == '>'))) ++i;
      out.push_back(Tok::Compare);
      continue;
    }
    if (c == '\'') {  // a text literal, quotes doubled
      // A doubled quote is skipped as part of the text and a lone one ends it: 'O''Brien' is one
      // literal. Running off the end refuses the fragment.
      for (++i;; ++i) {
        if (i >= s.size()) return false;
        if (s[i] == '\'') {
          if (i + 1 < s.size() && s[i + 1] == '\'') { ++i; continue; }
          break;
        }
      }
      ++i;
      out.push_back(Tok::Literal);
      continue;
    }
    if (c == '#') {  // a Jet date: digits, separators, blanks, AM/PM
      const std::size_t end = s.find('#', i + 1);
      if (end == std::string_view::npos) return false;
      for (char d : s.substr(i + 1, end - i - 1))
        if (!(std::isdigit(static_cast<unsigned char>(d)) || d == '/' || d == ':' || d == ' ' || d == '-' ||
              std::string_view("AMPamp").find(d) != std::string_view::npos))
          return false;
      i = end + 1;
      out.push_back(Tok::Literal);
      continue;
    }
    // A minus or point starts a number only when a digit follows; otherwise it falls through to
    // word, which refuses it, so "--" never becomes a token.
    if (std::isdigit(static_cast<unsigned char>(c)) || ((c == '-' || c == '.') && i + 1 < s.size() &&
                                                        std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      ++i;
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      // Refuses 12abc whole, where it would otherwise split into a literal and a column.
      if (i < s.size() && IdentStart(s[i])) return false;
      out.push_back(Tok::Literal);
      continue;
    }
    std::string_view w = word(i);
    if (w.empty()) return false;
    // The name after the point skips the keyword test below, so with alias a, a.Or is a column.
    if (i < s.size() && s[i] == '.') {  // alias.column
      bool known = false;
      for (std::string_view a : aliases) known = known || com::EqualsNoCase(a, w);
      if (!known) return false;
      ++i;
      if (word(i).empty()) return false;
      out.push_back(Tok::Column);
      continue;
    }
    const std::string upper = com::ToUpper(std::string(w));
    if (upper == "AND") out.push_back(Tok::And);
    else if (upper == "OR") out.push_back(Tok::Or);
    else if (upper == "NOT") out.push_back(Tok::Not);
    else if (upper == "IS") out.push_back(Tok::Is);
    else if (upper == "NULL") out.push_back(Tok::Null);
    else if (upper == "ASC" || upper == "DESC") out.push_back(Tok::Direction);
    else if (upper == "LIKE") out.push_back(Tok::Like);
    else if (upper == "IN") out.push_back(Tok::In);
    else if (upper == "SELECT" || upper == "FROM" || upper == "UNION" || upper == "EXEC" || upper == "EXISTS")
      return false;
    else out.push_back(Tok::Column);
    // Only a column is tested, so "AND (" and "IN (" pass while "Len (Name)" is refused.
    if (out.back() == Tok::Column && i < s.size() && s.find_first_not_of(' ', i) != std::string_view::npos &&
        s[s.find_first_not_of(' ', i)] == '(')
      return false;  // a function call
  }
  return true;
}

// condition := term { (AND|OR) term } ; term := [NOT] ( "(" condition ")" | operand (Compare operand | IS [NOT] NULL) )
// and, in a filter, also operand [NOT] LIKE operand | operand [NOT] IN "(" literal { "," literal } ")"
struct Parser {
  const std::vector<Tok>& t;
  bool filter = false;
  std::size_t at = 0;
  // Takes the next token only if it is of kind k. It answers false past the end, so the rules need
  // no bounds checks of their own.
  bool Eat(Tok k) {
    if (at < t.size() && t[at] == k) return ++at, true;
    return false;
  }
  bool Operand() { return Eat(Tok::Column) || Eat(Tok::Literal); }
  bool Term(int depth) {
    // Depth grows by one per open parenthesis, which bounds the recursion: 32 nested levels pass,
    // a 33rd is refused.
    if (depth > 32) return false;
    Eat(Tok::Not);
    if (Eat(Tok::Open)) return Condition(depth + 1) && Eat(Tok::Close);
    if (!Operand()) return false;
    if (Eat(Tok::Compare)) return Operand();
    if (filter) {
      const bool negated = Eat(Tok::Not);
      if (Eat(Tok::Like)) return Operand();
      if (Eat(Tok::In)) return List();
      // The NOT is already consumed here; going on would let "A NOT IS NULL" through.
      if (negated) return false;
    }
    if (Eat(Tok::Is)) {
      Eat(Tok::Not);
      return Eat(Tok::Null);
    }
    return false;
  }
  // Needs at least one literal and another after each comma, so "()" and "(1,)" both fail.
  bool List() {
    if (!Eat(Tok::Open)) return false;
    do {
      if (!Eat(Tok::Literal)) return false;
    } while (Eat(Tok::Comma));
    return Eat(Tok::Close);
  }
  // AND and OR share one level because only the shape is checked and no tree is built.
  bool Condition(int depth) {
    if (!Term(depth)) return false;
    while (Eat(Tok::And) || Eat(Tok::Or))
      if (!Term(depth)) return false;
    return true;
  }
  bool Ordering() {
    do {
      if (!Eat(Tok::Column)) return false;
      Eat(Tok::Direction);
    } while (Eat(Tok::Comma));
    return true;
  }
};

}  // namespace

bool FragmentAccepted(std::string_view fragment, FragmentGrammar grammar, std::initializer_list<std::string_view> aliases) {
  std::vector<Tok> tokens;
  if (!Tokens(fragment, aliases, tokens) || tokens.empty()) return false;
  Parser p{tokens, grammar == FragmentGrammar::Filter};
  const bool ok = grammar == FragmentGrammar::Ordering ? p.Ordering() : p.Condition(0);
  // A rule stops at the first token it cannot use. "Name = 1" as an ordering stops after one of
  // three tokens, and this comparison refuses it.
  return ok && p.at == tokens.size();
}

}  // namespace events::data
