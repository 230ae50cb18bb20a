// The rules of the smart entry control that need no grid: the value-list text of a field, the
// check of a committed value by its column's type, the column width of a design field, the
// relative dates and multiselect pairs of default values, and the date arithmetic behind them
// (the interval codes that page scripts know from DateAdd).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"

namespace bvcontrols::smartentry {

struct ListItem {
  std::string value, text;
};
// A "list" field's values text: entries each ended by ";" ("A;B" is only "A"); "v=t" gives
// (v, t), an entry that starts with "=" gives an empty item, a bare entry (e, e), an empty
// entry nothing.
std::vector<ListItem> ParseListText(std::string_view values);

// True when a committed value is wrong for a column of `dataType` whose editor is
// `editorKind`: a number column with a text box and no number, a double or currency without a
// number, a date column without a date. Empty, blank and null values are never wrong.
bool CommitIsWrong(const com::Variant& value, std::int32_t dataType, std::int32_t editorKind);

// A design field's "width" (a number) as twips: ten times it, halves to the even number; 0
// for a text that is no number.
double WidthTwips(const com::Variant& width);

// The date moved by `count` units of `interval` ("yyyy", "q", "m", "y", "d", "w", "ww", "h",
// "n", "s"; any case); nullopt for an unknown interval or a date outside the calendar.
std::optional<double> DateAdd(std::string_view interval, double count, double date);

// A relative default date "base|direction|count|interval" from `today` (an OLE day number):
// forwards when the direction is "add" (any case), backwards otherwise; nullopt when it cannot
// be worked out (fewer than four parts, a count that is no number, an unknown interval).
std::optional<double> RelativeDate(std::string_view text, double today);

// A multiselect default "id||name::id||name": the ids joined by ";" and the names by ", ".
// Raises an error for an item without "||".
struct Multiselect {
  std::string ids, names;
};
Multiselect SplitMultiselect(std::string_view text);

}  // namespace bvcontrols::smartentry
