// Values between the automation types and MySQL's: result columns typed from the server's field
// descriptions, cells from the text protocol's bytes, and parameters bound by their own types.
#pragma once

#include <mysql.h>

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "engine.h"

namespace ado::detail {

// How one result column is read: its ADO description, and what the cells need of the field.
struct MySqlColumn {
  ColumnInfo info;
  int scale = 0;
  enum_field_types type = MYSQL_TYPE_NULL;
  bool binary = false;  // bytes, not text
};

// `field` described; `unicode` reports text as the wide kinds (see MySqlConnectOptions).
MySqlColumn DescribeMySqlField(const MYSQL_FIELD& field, bool unicode);
// The cell of `column` from the bytes the server sent (not Null).
com::Variant MySqlCell(const MySqlColumn& column, const char* s, unsigned long len);
// Appends that cell to `cells`: text straight into the cells' arena, the other kinds converted.
void AppendMySqlCell(Cells& cells, const MySqlColumn& column, const char* s, unsigned long len);
// Appends the cell of `column` from a whole number the prepared protocol sent.
void AppendMySqlInteger(Cells& cells, const MySqlColumn& column, long long v);

// Parameters bound for a prepared statement; the buffers live as long as this.
class MySqlParams {
 public:
  // Throws ComError for a text that cannot be stored (NUL, not UTF-8).
  explicit MySqlParams(std::span<const com::Variant> values);
  MYSQL_BIND* binds() { return binds_.data(); }
  std::size_t size() const { return binds_.size(); }

 private:
  std::vector<MYSQL_BIND> binds_;
  std::deque<std::string> texts_;
  std::deque<long long> integers_;
  std::deque<double> numbers_;
  std::deque<MYSQL_TIME> times_;
  std::deque<std::vector<std::uint8_t>> bytes_;
};

}  // namespace ado::detail
