// Filling a key table (one integer column of record ids) with many rows per statement: the
// INSERT statements that put `ids` into `table`'s `column`, `perStatement` rows each, as
// multi-row VALUES lists both dialects take. They store the same rows as one INSERT per key,
// in a few hundred times fewer round trips. The ids are whole numbers, written as such. Or all
// of them in one statement (KeyTableFill).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ado {

std::vector<std::string> KeyTableInserts(const std::string& table, const std::string& column,
                                         const std::vector<std::int32_t>& ids, std::size_t perStatement = 500);

// The one statement that puts `ids` into `table`'s `column` from a JSON array of the ids (whole
// numbers, written as such) held in a text literal: in the program's Jet dialect for the file
// (`sqlServer` false; its engine reads the array with json_each) or in its T-SQL for the server
// (PostgreSQL, json_array_elements_text). The engines parse one literal at a glance, where a
// multi-row VALUES list costs the parse of a row each: a key table of 100,000 ids took 200
// such statements and most of their time parsing them.
std::string KeyTableFill(const std::string& table, const std::string& column, const std::vector<std::int32_t>& ids,
                         bool sqlServer);

}  // namespace ado
