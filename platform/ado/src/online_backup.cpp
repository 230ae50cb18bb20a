// The online backup of a Jet file: SQLite copies the committed pages of the open database into
// a new file while readers and writers carry on, so a backup never has to close the document
// or copy a file that is being written. Used by AccessDatabase.BackupDatabase.
#include <sqlite3.h>

#include <filesystem>

#include "engine.h"

namespace ado::detail {

void SqliteEngine::BackupTo(const std::string& target) {
  FlushDeferredDrops();
  if (level_ > 0)
    RaiseProvider(com::E_FAIL, "The database cannot be copied while a transaction is open on its connection.");
  std::error_code ec;
  if (target.empty() || std::filesystem::exists(target, ec))
    RaiseProvider(com::E_FAIL, "Database already exists: '" + target + "'.");
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(target.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  std::string failure;
  if (rc == SQLITE_OK) {
    if (sqlite3_backup* b = sqlite3_backup_init(copy, "main", db_, "main")) {
      rc = sqlite3_backup_step(b, -1);
      sqlite3_backup_finish(b);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    } else {
      rc = sqlite3_errcode(copy);
    }
    // The pages carry the source's write-ahead mark; switching back folds any log and leaves
    // one self-contained file.
    if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) failure = copy ? sqlite3_errmsg(copy) : "out of memory";
  sqlite3_close(copy);
  if (!failure.empty()) {
    std::filesystem::remove(target, ec);
    for (const char* companion : {"-journal", "-wal", "-shm"}) std::filesystem::remove(target + companion, ec);
    RaiseProvider(com::E_FAIL, "The database could not be copied to '" + target + "': " + failure);
  }
}

}  // namespace ado::detail
