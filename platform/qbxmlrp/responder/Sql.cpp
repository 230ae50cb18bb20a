// The SQLite hold of the company files.
#include "Sql.h"

#include <sqlite3.h>

#include <cstring>

namespace qbxmlrp {

// SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may be a temporary.
Statement& Statement::Bind(int index, std::string_view text) {
  fresh_ = false;
  sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
  return *this;
}
Statement& Statement::Bind(int index, std::int64_t value) {
  fresh_ = false;
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}
Statement& Statement::Bind(int index, const std::optional<std::string>& text) {
  return text ? Bind(index, std::string_view(*text)) : BindNull(index);
}
// SQLITE_STATIC keeps only the pointer; changed or freed text would be read when the statement
// runs.
Statement& Statement::BindInPlace(int index, std::string_view text) {
  fresh_ = false;
  sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_STATIC);
  return *this;
}
Statement& Statement::BindNull(int index) {
  fresh_ = false;
  sqlite3_bind_null(stmt_, index);
  return *this;
}

bool Statement::Step() {
  fresh_ = false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  // Reached at the end and on failure alike, so the cached statement is ready for its next user
  // even when this throws. The bindings are gone as well: each new run must bind its values again.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  fresh_ = true;
  if (rc != SQLITE_DONE) throw SqlError(sqlite3_errmsg(db_));
  return false;
}

void Statement::Run() {
  while (Step()) {
  }
}

void Statement::Reset() {
  // Skips the work when Step has already reset the statement at its end; every bind and step
  // clears the flag.
  if (fresh_) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  fresh_ = true;
}

std::string Statement::Text(int column) const {
  // The text is fetched before its length, since the fetch may convert the value and change its
  // size. NULL comes back as an empty string; IsNull tells the two apart.
  const unsigned char* t = sqlite3_column_text(stmt_, column);
  return t ? std::string(reinterpret_cast<const char*>(t), std::size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
}
std::string_view Statement::View(int column) const {
  const unsigned char* t = sqlite3_column_text(stmt_, column);
  return t ? std::string_view(reinterpret_cast<const char*>(t), std::size_t(sqlite3_column_bytes(stmt_, column)))
           : std::string_view();
}
std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Database::Database(const std::string& path, bool create) : path_(path) {
  // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use one Database
  // at the same time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails. The message is copied before
    // the close frees it, and the close happens here because a throwing constructor runs no
    // destructor.
    std::string why = db_ ? sqlite3_errmsg(db_) : "cannot open";
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqlError(why);
  }
  sqlite3_busy_timeout(db_, 5000);
}

Database::~Database() {
  // Statement does not finalize its handle, so it is done here, and before the close, which SQLite
  // refuses while statements are open.
  for (auto& [text, cached] : cache_) sqlite3_finalize(cached.raw);
  sqlite3_close(db_);
}

void Database::Exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : "error";
    sqlite3_free(error);
    throw SqlError(why);
  }
}

// One text gives one shared Statement, so asking for it again while its rows are still being read
// ends that read.
Statement& Database::Prepare(const std::string& sql) {
  for (const Placed& p : placed_)
    if (p.text == &sql && p.key->size() == sql.size() && std::memcmp(p.key->data(), sql.data(), sql.size()) == 0) {
      p.statement->Reset();
      return *p.statement;
    }
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
      throw SqlError(sqlite3_errmsg(db_));
    // Only a statement that compiled enters the cache. Pointers into the entry stay valid as the
    // map grows, which lets placed_ keep them.
    it = cache_.emplace(sql, Cached{std::make_unique<Statement>(db_, stmt), stmt}).first;
  }
  // The eight places are filled in turn; the ninth text takes the place of the first.
  placed_[nextPlaced_++ % std::size(placed_)] = Placed{&sql, &it->first, it->second.statement.get()};
  it->second.statement->Reset();
  return *it->second.statement;
}

std::int64_t Database::Changes() const { return sqlite3_changes64(db_); }

void Database::DeferCheckpoints() {
  // A log hook of our own replaces SQLite's automatic checkpoint; it only counts.
  sqlite3_wal_hook(
      db_,
      [](void* self, sqlite3*, const char*, int pages) {
        // SQLite passes the log's total page count, so it is stored, not added up.
        static_cast<Database*>(self)->walPages_ = pages;
        return SQLITE_OK;
      },
      this);
}

void Database::CheckpointIfDue() {
  if (walPages_ < 1000) return;
  // The next commit writes the count anew, so a passive checkpoint that could not finish is tried
  // again later.
  walPages_ = 0;
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace qbxmlrp
