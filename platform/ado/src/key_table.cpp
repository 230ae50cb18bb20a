// The key table's multi-row inserts (see key_table.h).
#include "ado/key_table.h"

namespace ado {

std::vector<std::string> KeyTableInserts(const std::string& table, const std::string& column,
                                         const std::vector<std::int32_t>& ids, std::size_t perStatement) {
  std::vector<std::string> out;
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

}  // namespace ado
