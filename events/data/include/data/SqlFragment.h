// The checker of the SQL fragments pages pass to the events data access (a task list's date
// condition, an ordering, a filter): a fragment is accepted only when it is made of column
// references (bare, or qualified by one of the query's own aliases), the comparison operators,
// AND, OR, NOT, IS [NOT] NULL, balanced parentheses, numbers and the literals the SQL literal
// helper writes (quoted texts with doubled quotes, Jet's #…# dates) — and, for an ordering,
// columns with ASC or DESC separated by commas; a filter (of a reservation list) adds LIKE and
// IN with a list of literals, each optionally after NOT. Anything else (a function call, a
// statement separator, a comment, a subquery) is refused before the query runs.
#pragma once

#include <initializer_list>
#include <string_view>

namespace events::data {

enum class FragmentGrammar { Condition, Ordering, Filter };

bool FragmentAccepted(std::string_view fragment, FragmentGrammar grammar, std::initializer_list<std::string_view> aliases);

}  // namespace events::data
