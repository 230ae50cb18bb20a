// Writes the engine's gender file from a plain list: every line packed against the line before
// it (keep, blank, zero and literal runs), in blocks of 32,760 bytes that no record crosses,
// after the version record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nomivex::tools {

// One row of the list: a first name ("M" or "F", with a confidence "000".."100" and an
// optional nickname group of four characters) or a company word ("C" or "T").
struct GenderRow {
  std::string name;        // ISO-8859-1 bytes, at most 20; stored upper-cased
  char code = 'M';
  std::string confidence;  // three digits for a first name, empty for a company word
  std::string group;       // four characters or empty
};

// Rows from the source text: one row a line, "NAME;CODE;CONFIDENCE;GROUP" (the last two may
// be empty, trailing ones omitted), UTF-8 converted to ISO-8859-1; blank lines and lines
// starting with "#" are skipped. Throws std::runtime_error naming the line of a bad row.
std::vector<GenderRow> ParseGenderSource(std::string_view text, std::string_view origin);

// The 128-character line the engine expands a row into.
std::string GenderLine(const GenderRow& row);

// Sorts the rows by their line (byte order) and packs them. Throws std::runtime_error for a
// name that two rows share or a field that breaks the format.
std::string PackGenderFile(std::vector<GenderRow> rows);

// One line packed against the line before it (zero bytes before the first).
std::string PackLine(const std::string& line, const std::string& previous);

}  // namespace nomivex::tools
