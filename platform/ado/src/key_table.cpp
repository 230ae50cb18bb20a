// The key table's multi-row inserts (see key_table.h).
#include "ado/key_table.h"

#include <charconv>

namespace ado {

// Turns a list of ids into SQL that loads them into one column, either as a series of multi-row
// INSERT statements or as one INSERT that unpacks a JSON array. In the first form 5 ids at 2 per
// statement give 3 statements, and no ids give none.
std::vector<std::string> KeyTableInserts(const std::string& table, const std::string& column,
                                         const std::vector<std::int32_t>& ids, std::size_t perStatement) {
  std::vector<std::string> out;
  // A step of zero would keep the loop below from ever advancing.
  if (perStatement == 0) perStatement = 1;
  const std::string head = "INSERT INTO " + table + " (" + column + ") VALUES ";
  for (std::size_t at = 0; at < ids.size(); at += perStatement) {
    std::string sql = head;
    for (std::size_t i = at; i < ids.size() && i < at + perStatement; ++i)
      sql += (i == at ? "(" : ", (") + std::to_string(ids[i]) + ")";
    out.push_back(std::move(sql));
  }
  return out;
}

std::string KeyTableFill(const std::string& table, const std::string& column, const std::vector<std::int32_t>& ids,
                         bool sqlServer) {
  std::string list = "[";
  list.reserve(ids.size() * 8 + 2);
  // An int32 needs at most 11 characters, as in -2147483648, so to_chars always has room.
  char digits[16];
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) list += ',';
    list.append(digits, std::to_chars(digits, digits + sizeof digits, ids[i]).ptr);
  }
  list += ']';
  const std::string into = "INSERT INTO " + table + " (" + column + ") ";
  if (sqlServer) return into + "SELECT CAST(value AS int) FROM json_array_elements_text('" + list + "')";
  return into + "SELECT value FROM json_each('" + list + "')";
}

}  // namespace ado
