// A statement run straight on a database file, outside the program (a desktop test seeds the
// program's database between starts and reads back what the program wrote): the values of every
// row it answers, run together as text; "" when the file cannot be opened. While the program
// holds the file's write lock the statement waits for it (up to ten seconds). Header-only; the
// including target links SQLite.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace testing_support {

inline std::string SqliteQuery(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  std::string out;
  if (sqlite3_open(db.c_str(), &h) == SQLITE_OK) {
    sqlite3_busy_timeout(h, 10000);
    sqlite3_exec(
        h, sql.c_str(),
        [](void* o, int n, char** values, char**) {
          for (int i = 0; i < n; ++i) *static_cast<std::string*>(o) += values[i] ? values[i] : "";
          return 0;
        },
        &out, nullptr);
  }
  sqlite3_close(h);
  return out;
}

}  // namespace testing_support
