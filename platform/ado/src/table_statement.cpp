// See table_statement.h.
#include "table_statement.h"

namespace ado::detail {

// Walks SQL text token by token, so that commas and parentheses inside quotes or nested groups are
// not taken for the column list's own. TokenEnd calls itself to step over quoted parts within a
// group; Items uses it to find the first parenthesis and to split the list at its top-level
// commas.
std::size_t TokenEnd(std::string_view sql, std::size_t i) {
  const char c = sql[i];
  if (c == '\'' || c == '"' || c == '`' || c == '[') {
    const char close = c == '[' ? ']' : c;
    for (std::size_t k = i + 1; k < sql.size(); ++k) {
      if (sql[k] != close) continue;
      // A doubled quote stands for itself, so 'it''s' is one token; a name in brackets ends at the
      // first ']'.
      if (close != ']' && k + 1 < sql.size() && sql[k + 1] == close) { ++k; continue; }
      return k + 1;
    }
    return sql.size();
  }
  if (c == '(') {
    int depth = 0;
    for (std::size_t k = i; k < sql.size();) {
      const char d = sql[k];
      if (d == '\'' || d == '"' || d == '`' || d == '[') {
        k = TokenEnd(sql, k);
        continue;
      }
      if (d == '(') ++depth;
      if (d == ')' && --depth == 0) return k + 1;
      ++k;
    }
    return sql.size();
  }
  std::size_t k = i;
  // A word ends where a statement does: "c;" is the word and the separator.
  while (k < sql.size() && std::string_view(" \t\r\n,;()'\"`[").find(sql[k]) == std::string_view::npos) ++k;
  // A lone separator is a token of one character, so the result is always past i and the callers'
  // loops advance.
  return k == i ? i + 1 : k;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::pair<std::size_t, std::size_t>> Items(std::string_view sql) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t open = std::string_view::npos;
  for (std::size_t i = 0; i < sql.size(); i = TokenEnd(sql, i)) {
    if (sql[i] == '(') { open = i; break; }
  }
  if (open == std::string_view::npos) return out;
  const std::size_t close = TokenEnd(sql, open) - 1;
  std::size_t begin = open + 1;
  for (std::size_t i = begin; i < close;) {
    if (sql[i] == ',') {
      out.emplace_back(begin, i);
      begin = ++i;
      continue;
    }
    i = IsBlank(sql[i]) ? i + 1 : TokenEnd(sql, i);
  }
  // The last item has no comma after it. Spans keep the blanks around an item, and "()" yields one
  // empty span.
  out.emplace_back(begin, close);
  return out;
}

}  // namespace ado::detail
