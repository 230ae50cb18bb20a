// Typed columns from a grid of cells, the worksheet naming of the Excel driver, and Excel's
// date serial numbers (see readers.h).
#include <algorithm>
#include <cctype>
#include <cmath>

#include "com/strings.h"
#include "readers.h"

namespace imports::detail {

namespace {

// Turns a grid of untyped cells into a table whose columns each have one type, and holds the
// naming and date rules for Excel sheets. TableFromGrid works in passes: it names the columns,
// collects the kinds of value found in each, settles a type, then moves the cells into one flat
// list, row after row. The kinds are separate bits, so OR-ing them over a column shows a mixture:
// numbers and dates give 4 | 2 = 6, which equals no single kind and so becomes text.
// WorksheetEntryName and SheetOfTable are the two directions of the same naming rule.
enum Kind { kNone = 0, kText = 1, kNumber = 2, kDate = 4, kBool = 8 };

int KindOf(const com::Variant& v) {
  switch (v.vt()) {
    case com::VT_EMPTY:
    case com::VT_NULL: return kNone;
    case com::VT_BSTR: return kText;
    case com::VT_DATE: return kDate;
    case com::VT_BOOL: return kBool;
    default: return kNumber;
  }
}

// Only spaces are trimmed. A blank or missing header falls back to the position counted from 1, so
// column index 2 becomes "F3".
std::string HeaderName(const com::Variant& v, std::size_t column) {
  std::string name;
  if (!v.IsNull() && !v.IsEmpty()) name = v.ToString();
  const auto b = name.find_first_not_of(' ');
  name = b == std::string::npos ? std::string() : name.substr(b, name.find_last_not_of(' ') - b + 1);
  return name.empty() ? "F" + std::to_string(column + 1) : name;
}

}  // namespace

TableData TableFromGrid(Grid grid, const GridOptions& options) {
  std::size_t width = 0;
  for (const auto& row : grid) width = std::max(width, row.size());
  TableData t;
  std::size_t first = 0;
  for (std::size_t c = 0; c < width; ++c) {
    ado::ClientColumn col;
    // The width comes from the longest row, so the header row may be shorter than the table;
    // columns beyond it get their "F" name here.
    col.name = options.headers && !grid.empty() && c < grid[0].size() ? HeaderName(grid[0][c], c)
                                                                     : "F" + std::to_string(c + 1);
    t.columns.push_back(std::move(col));
  }
  if (options.headers && !grid.empty()) first = 1;
  // Each column's kind from its values: one kind keeps its type, a mixture becomes text.
  std::vector<int> kinds(width, kNone);
  std::vector<std::size_t> longest(width, 0);
  for (std::size_t r = first; r < grid.size(); ++r)
    for (std::size_t c = 0; c < grid[r].size(); ++c) {
      kinds[c] |= KindOf(grid[r][c]);
      if (grid[r][c].IsString()) longest[c] = std::max(longest[c], com::Utf16Length(grid[r][c].RawString()));
    }
  for (std::size_t c = 0; c < width; ++c) {
    int k = options.allText ? kText : kinds[c];
    // A column with no values at all (kNone) also lands here and becomes text.
    if (k != kNumber && k != kDate && k != kBool) k = kText;
    kinds[c] = k;
    auto& col = t.columns[c];
    switch (k) {
      case kNumber: col.type = ado::adDouble; col.definedSize = 8; break;
      case kDate: col.type = ado::adDate; col.definedSize = 8; break;
      case kBool: col.type = ado::adBoolean; col.definedSize = 2; break;
      default:
        // Length is counted in UTF-16 units: a longest text of 255 still fits adVarWChar, while
        // 256 makes the column long text.
        col.type = longest[c] > 255 ? ado::adLongVarWChar : ado::adVarWChar;
        col.definedSize = longest[c] > 255 ? 536870910 : 255;
        break;
    }
  }
  t.cells.reserve((grid.size() - std::min(first, grid.size())) * width);
  for (std::size_t r = first; r < grid.size(); ++r) {
    for (std::size_t c = 0; c < width; ++c) {
      // Rows shorter than the table are padded with Null, so each row adds exactly width cells and
      // readers can find a cell at r * width + c.
      com::Variant v = c < grid[r].size() ? std::move(grid[r][c]) : com::Variant::Null();
      if (v.IsEmpty()) v = com::Variant::Null();
      if (!v.IsNull() && kinds[c] == kText && !v.IsString()) v = com::Variant(v.ToString());
      t.cells.push_back(std::move(v));
    }
  }
  return t;
}

std::string WorksheetEntryName(std::string_view sheet) {
  const bool plain = !sheet.empty() && std::all_of(sheet.begin(), sheet.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
  });
  // Bytes from 0x80 up count as plain, so a UTF-8 name with accented letters stays unquoted; a
  // space or hyphen brings the quotes.
  if (plain) return std::string(sheet) + "$";
  return "'" + std::string(sheet) + "$'";
}

bool SheetOfTable(std::string_view table, std::string& sheet) {
  if (table.size() >= 2 && table.front() == '\'' && table.back() == '\'') table = table.substr(1, table.size() - 2);
  // Without the closing "$" the name is no worksheet: the result is false and sheet is left
  // untouched.
  if (table.empty() || table.back() != '$') return false;
  sheet.assign(table.substr(0, table.size() - 1));
  return true;
}

double DateFromSerial(double serial, bool date1904) {
  // Day 0 of the 1904 system is 1 January 1904, which is OLE day 1462.
  if (date1904) return serial + 1462;
  // Serials count from 1 January 1900 with the year's false 29 February (60); from 61 on
  // they equal OLE day numbers.
  if (serial < 61) return serial + 1;
  return serial;
}

}  // namespace imports::detail
