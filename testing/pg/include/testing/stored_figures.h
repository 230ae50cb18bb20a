// The donors' stored figures on a server database against what the full refresh writes: every
// row of donor_ext_aggregates as text, read before and after the server's refresh on a
// connection of its own. A test that changes gifts, payments or soft credits through the
// program compares the two; equal texts mean the change left every figure as the refresh has it.
#pragma once

#include <string>

#include "testing/pg_server.h"

namespace testing_support {

struct StoredFigures {
  std::string stored;     // one line a donor, in donor order
  std::string refreshed;  // the same after sp_refresh_donor_aggregates
};

inline StoredFigures StoredFiguresAndRefreshed(const std::string& database) {
  PgClient client(database);
  client.Exec("SET search_path = dbo, public, tsql");
  const auto rows = [&] {
    std::string out;
    for (const auto& row : client.Rows("SELECT * FROM donor_ext_aggregates ORDER BY fkdonorid")) {
      for (const auto& v : row) out += v + " | ";
      out += "\n";
    }
    return out;
  };
  StoredFigures f;
  f.stored = rows();
  const std::string error = client.Exec("SELECT sp_refresh_donor_aggregates()");
  f.refreshed = error.empty() ? rows() : "the refresh failed: " + error;
  return f;
}

}  // namespace testing_support
