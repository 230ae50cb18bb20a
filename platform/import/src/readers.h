// The readers behind OpenSource, one per kind of file, and the step they share: turning a
// grid of cell values into typed columns the way the Excel and text drivers do.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imports/source.h"

namespace imports::detail {

// Cells row by row (a column holding values of different kinds becomes text, as with
// IMEX=1); a missing cell is Null. Rows may differ in length.
using Grid = std::vector<std::vector<com::Variant>>;

struct GridOptions {
  bool headers = true;      // the first row names the columns
  bool allText = false;     // every column is text (delimited text files)
};
TableData TableFromGrid(Grid grid, const GridOptions& options);

// Excel's name for a worksheet in the catalogue ("Sheet1$", "'My Sheet$'").
std::string WorksheetEntryName(std::string_view sheet);
// The worksheet a statement's table names ("Sheet1$" → "Sheet1"), or nullopt.
bool SheetOfTable(std::string_view table, std::string& sheet);

std::unique_ptr<Source> OpenTextFolder(std::string folder);
std::unique_ptr<Source> OpenXlsx(std::string path, bool headers);
std::unique_ptr<Source> OpenXls(std::string path, bool headers);
std::unique_ptr<Source> OpenAccess(std::string path);

// An OLE date from an Excel serial number (1900 or 1904 date system).
double DateFromSerial(double serial, bool date1904);

}  // namespace imports::detail
