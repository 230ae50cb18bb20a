// Exporting a grid's rows to a file: what a page's "Export" writes. The visible columns with
// their captions as the first line, then every data row in view order (group rows as a line
// of their own in HTML, left out of the delimited forms). The text is what the grid shows.
#pragma once

#include <cstdint>
#include <string>

namespace grid {

class Grid;

enum ExportFormat : std::int32_t {
  kExportCsv = 1,    // comma-separated, RFC 4180 quoting, CRLF line ends, UTF-8
  kExportHtml = 2,   // one HTML table, every text escaped
  kExportText = 3,   // tab-separated
};

// Writes the file; raises a ComError naming the file when it cannot be written, and one for
// an unknown format (nothing is written then).
void ExportGrid(const Grid& grid, const std::string& path, std::int32_t format);
// The same text, for callers that send it elsewhere.
std::string ExportText(const Grid& grid, std::int32_t format);
// One field of a delimited line: quoted (quotes doubled) when it holds the separator, a
// quote or a line end.
std::string CsvField(const std::string& text, char separator = ',');

}  // namespace grid
