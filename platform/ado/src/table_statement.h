// Reading the statement SQLite keeps for a table ("CREATE TABLE name (items) options"): its
// tokens, and the spans of its column list's items, for the provider's edits of a table that
// SQLite's ALTER TABLE does not make (a default changed, several columns dropped at once).
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace ado::detail {

bool IsBlank(char c);
// The end of the token at `i` of `sql` (a quoted name or text, a group in parentheses, or a run
// of other characters up to a blank, comma or parenthesis).
std::size_t TokenEnd(std::string_view sql, std::size_t i);
// The spans [begin, end) of the column list's items; the list's closing parenthesis is at the
// last span's end.
std::vector<std::pair<std::size_t, std::size_t>> Items(std::string_view sql);

}  // namespace ado::detail
