// Statements that differ only in their values: the modules write numbers and texts into their
// statements ("WHERE id = 17", "VALUES ('Smith', 12.5)"), so most texts a provider meets are new
// while their shapes repeat. A statement's shape is its text with the literals taken out; the
// translation of one shape serves every statement of it with its own literals put back.
//
// What keeps that exact: a literal is taken out only where the translator passes it through
// unread. Literals of the classes the translator reads stay in the shape as written (a text with
// "[" or "\" is a LIKE pattern the translator rewrites; an ISO-looking date text), texts keep in
// the shape what the date-text comparison looks at (a "/", a leading digit), numbers whether
// they are whole (Long or Double typing); a translation that read a literal otherwise (a
// datepart written as a text, TOP … PERCENT, a crosstab's column values) marks itself
// (MarkLiteralRead) and its shape is not used. Only plain DML is shaped, never hooks or
// definitions, and a shape's translation is checked once against the statement's own
// translation before it serves.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql/translator.h"

namespace sql::detail {

// A LIKE pattern the Jet translator bounds by an index range ("Kab%", "021%", "Ã B%": a
// prefix of printable text without wildcards or escapes, then one "%"), when the text order
// folds the case of its every letter: "Ștefan%" is not bounded, since "ștefan" sorts apart from
// it, and the LIKE alone finds both. Such a text stays in a statement's shape as written, so one
// shape's translation never serves another's bounds.
bool IsLikePrefixPattern(std::string_view pattern);
// The texts that a case-blind match of `prefix` followed by "%" can find lie, in the program's
// text order (com::CompareTextOrder), from `low` (inclusive) to `high` (exclusive): the prefix's
// letters as the order folds them, and the first text after all that begin so; `high` never
// reads as a number. `numbers` when a number's text could also begin with the prefix (a digit or
// "-" first), which the engine orders before every text. None for a prefix with no such bound.
struct PrefixRange {
  std::string low, high;
  bool numbers = false;
};
std::optional<PrefixRange> LikePrefixRange(std::string_view prefix);
// A LIKE pattern the T-SQL translator matches with ASCII folded alone ("%kab%": ASCII, starting
// with a wildcard). Such a text, too, stays in a statement's shape as written.
bool IsUnanchoredAsciiPattern(std::string_view pattern);

// A statement's literals taken out.
struct MaskedStatement {
  std::string shape;  // the text with each literal taken out as \x01 and its class
  struct Literal {
    std::size_t begin, end;  // in the statement
    char cls;                // 'p' text, 's' text with "/", 'd' text with "/" led by a digit, 'i' whole number, 'f' other number
  };
  std::vector<Literal> literals;
};

// The statement's shape, or false when it has none: not one plain SELECT, INSERT, UPDATE or
// DELETE, no literal to take out, a text the lexer would refuse, or a \x01 or \x02 anywhere.
bool MaskLiterals(std::string_view statement, Dialect dialect, MaskedStatement& out);

// Each literal of `m` as the translation writes it (a text as '…' with its quotes doubled, a
// number as written).
std::vector<std::string> RenderedLiterals(std::string_view statement, Dialect dialect, const MaskedStatement& m);

// The statement with each literal replaced by a stand-in of the same class that no text holds,
// and the stand-ins as the translation writes them.
std::string ProbeText(std::string_view statement, const MaskedStatement& m, std::vector<std::string>& rendered);

// A shape's translation with its literals as gaps: the steps' texts in pieces between them.
class ShapeTemplate {
 public:
  // From the translation of the probe text; false when a stand-in is missing from it.
  bool Build(const std::vector<Step>& probeSteps, const std::vector<std::string>& standIns);
  // The steps with `literals` (rendered) in the gaps.
  std::vector<Step> Fill(const std::vector<std::string>& literals) const;
  std::size_t Bytes() const;

 private:
  struct Piece {
    std::string text;
    int literal = -1;  // the literal that follows the text, -1 for none
  };
  using Pieces = std::vector<Piece>;
  static bool Split(const std::string& text, const std::vector<std::string>& standIns, Pieces& out, std::vector<bool>& seen);
  static std::string Join(const Pieces& pieces, const std::vector<std::string>& literals);
  std::vector<Step> steps_;  // the probe's steps, their texts emptied
  std::vector<Pieces> sql_, query_, condition_;
};

}  // namespace sql::detail
