// The report's CSV lines: fields joined by commas, lines ended by CR LF, and a field quoted (its
// quotes doubled) when it holds a comma, a quote or a line break, so a spreadsheet or any CSV
// reader gets back the values that were written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reports {

std::string CsvQuote(std::string_view field);
// The fields as one line, with its CR LF.
std::string CsvLine(const std::vector<std::string>& fields);
// Reads the lines CsvLine writes back into their fields (quoted fields may hold line breaks).
std::vector<std::vector<std::string>> CsvRead(std::string_view text);

}  // namespace reports
