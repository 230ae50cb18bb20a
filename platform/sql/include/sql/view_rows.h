// How the rows of a view follow from the first source of its query, as far as the view's text
// shows: the file provider counts a view whose rows are provably its first table's as that table
// (SQLite counts a bare table from its pages, but keeps every left join of a view it counts).
// The text alone proves nothing about keys; the provider checks each join's key in its catalog.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sql {

struct ViewRows {
  struct Source {
    std::string name, alias;  // the alias is the name when none is given
  };
  // LEFT JOIN source ON other.otherColumn = source.column (or the two sides the other way), or
  // ON source.column = expression (either way round), where the expression is no column of an
  // earlier source: its text is kept, `other` and `otherColumn` are empty.
  struct Join {
    Source source;
    std::string column;
    std::string other, otherColumn;  // an earlier source's alias and its column
    std::string expression;          // the other side's text, when it is not such a column
    bool joinedFirst = false;        // the joined source's column is the comparison's left side
  };
  Source first;
  std::vector<Join> joins;
  // The WHERE's condition as the text has it (empty for none): fewer rows, never more.
  std::string where;
  // A LIMIT or OFFSET: fewer rows than the first source gives, never more.
  bool limited = false;
  // The select list calls a function outside parentheses (an aggregate there makes one row).
  bool calls = false;
  // Output column name → column of the first source, for each item that is a plain column of it.
  // Empty when the list holds a star (its names are the engine's to number); a name given twice
  // is left out.
  std::vector<std::pair<std::string, std::string>> keys;
};

// The shape of `createView` (CREATE VIEW name AS SELECT … in SQLite's text) when its query is
// one SELECT, without DISTINCT, GROUP BY, HAVING or WINDOW, over a named first source followed
// only by LEFT JOINs of named sources each on one equality of a qualified column of the joined
// source and either a qualified column of an earlier source or an expression (whose names the
// text does not tie to a source: the caller checks what it reads); nothing for any other text (a compound, an inner or cross
// join, a derived table, a column list after the view's name, text the lexer refuses).
std::optional<ViewRows> ReadViewRows(std::string_view createView);

}  // namespace sql
