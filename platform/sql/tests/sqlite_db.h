// A throw-away in-memory SQLite database for the translator's tests, with minimal stand-ins
// for the Jet functions the provider registers, so translated statements can be run.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace sql::testing {

class SqliteDb {
 public:
  SqliteDb();
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Runs every statement of `batch`; the engine's message on failure, empty on success.
  std::string Exec(std::string_view batch);
  // Runs a Jet statement through the translator, then Exec.
  std::string ExecJet(std::string_view jet);
  // Rows of a query (after translating it from Jet), each value as text ("NULL" for Null).
  std::vector<std::vector<std::string>> Rows(std::string_view jet);
  // The one value of a query, as text.
  std::string Value(std::string_view jet);

 private:
  sqlite3* db_ = nullptr;
};

// The lines of a file under the tests' data folder.
std::vector<std::string> DataLines(const std::string& name);

}  // namespace sql::testing
