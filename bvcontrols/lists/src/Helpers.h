// Small pieces the list controls share: tests on variants, splitting and trimming texts,
// the flat menu a control owns (created by ProgID, its Click brought back to the control),
// and the export through the reports module's dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "com/connection.h"
#include "com/variant.h"
#include "grid/grid.h"

namespace bvcontrols::detail {

inline bool Given(const com::Variant& v) { return !v.IsMissing() && !v.IsEmpty(); }
inline bool IsSet(const com::Variant& v) { return v.IsObject() && !v.IsNothing(); }
// As the language's `v = True`: a Boolean True, or a number equal to True (-1); 1 is not.
inline bool EqualsTrue(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsBool()) return d.ToBool();
  return d.IsNumber() && d.ToDouble() == -1;
}
// The text a sort by display text compares for a cell (the grid lowers it): the value as text, a
// Null read as one blank; when the column's value list has an item for that text, the item's
// display text instead, a Null one again read as one blank.
std::string DisplaySortText(const com::Variant& value, const grid::ValueList& values);
// Where an arrow key moves the grid's current row, as the grid does on its own: up or down to
// the next data row (over grouping rows). Without a current data row the down arrow goes to the
// first row and the up arrow nowhere; nothing moves at either end or for another key.
std::optional<std::int64_t> ArrowTarget(const grid::Grid& grid, const com::Variant& keyCode);
// Scrolls the grid the fewest rows that bring position `p` into view.
void ScrollIntoView(grid::Grid& grid, std::int64_t p);
std::string Trim(const std::string& s);  // blanks, tabs and line ends at both ends
std::vector<std::string> Split(const std::string& s, char sep);

// A flat menu for a control: the UI library's, or the one `app.CreateObject` makes. When it
// is a page control of this program, its Click events reach `click` for as long as the
// returned connection lives.
com::Variant CreateFlatmenu(const com::Variant& app, std::function<void(std::int32_t)> click, com::Connection& sink);

// The reports module's export (or e-mail) dialog, then `write(file, type)`, then the success
// message "<done>" + two line breaks + the file. Nothing happens when the user cancels.
void ExportThroughReports(const com::Variant& app, const char* detailsMember, const char* done,
                          const com::Variant& isProtected, const com::Variant& style,
                          const std::function<void(const com::Variant& file, const com::Variant& type)>& write);

}  // namespace bvcontrols::detail
