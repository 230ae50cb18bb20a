// Filling a key table (one integer column of record ids) with many rows per statement: the
// INSERT statements that put `ids` into `table`'s `column`, `perStatement` rows each, as
// multi-row VALUES lists both dialects take. They store the same rows as one INSERT per key,
// in a few hundred times fewer round trips. The ids are whole numbers, written as such.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ado {

std::vector<std::string> KeyTableInserts(const std::string& table, const std::string& column,
                                         const std::vector<std::int32_t>& ids, std::size_t perStatement = 500);

}  // namespace ado
