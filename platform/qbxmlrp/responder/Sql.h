// A thin hold on SQLite for the company files: a connection, prepared statements kept by
// their text, values bound by parameter only. Failures throw SqlError.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace qbxmlrp {

struct SqlError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  // Binds by position from 1; an empty optional binds NULL.
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, const std::optional<std::string>& text);
  // Binds without a copy: the text must stay as it is until the statement has run (a large
  // message's rows are bound from values that outlive their insert).
  Statement& BindInPlace(int index, std::string_view text);
  // An empty one is left as preparing the statement left it, NULL (binding a NULL to each
  // absent field of a wide insert costs more than the row); bind each parameter once.
  // Inline: a wide insert asks this for every absent field of every row.
  Statement& BindInPlace(int index, const std::optional<std::string>& text) {
    return text ? BindInPlace(index, std::string_view(*text)) : *this;
  }
  Statement& BindInPlace(int index, const std::optional<std::string_view>& text) {
    return text ? BindInPlace(index, *text) : *this;
  }
  Statement& BindNull(int index);
  // Another row: true; the end: false (and the statement is reset for its next use).
  bool Step();
  // Runs to the end.
  void Run();
  std::string Text(int column) const;
  // The column's text in place: valid until the statement is stepped or reset.
  std::string_view View(int column) const;
  std::int64_t Int(int column) const;
  bool IsNull(int column) const;
  void Reset();

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  // Reset with no bindings since: the next use need not reset it again (clearing the
  // bindings of a wide insert costs as much as binding them).
  bool fresh_ = true;
};

class Database {
 public:
  // Opens an existing file (`create` false) or makes it; throws SqlError when it cannot.
  Database(const std::string& path, bool create);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Exec(const std::string& sql);
  // The statement of this text, prepared once and reset for reuse; bindings are cleared.
  // A text kept where it is (a static statement text) is found again by its place, without
  // hashing it: a wide insert's text is hundreds of bytes, asked for once per row.
  Statement& Prepare(const std::string& sql);
  std::int64_t Changes() const;

  // Checkpoints the write-ahead log when the caller says so, not inside the commit that
  // grows it past the threshold (a large message's commit would otherwise copy every page
  // it wrote into the database before its reply goes out).
  void DeferCheckpoints();
  // A passive checkpoint when the log holds at least SQLite's threshold of pages (1000).
  void CheckpointIfDue();
  const std::string& path() const { return path_; }

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
  struct Cached {
    std::unique_ptr<Statement> statement;
    sqlite3_stmt* raw = nullptr;
  };
  std::unordered_map<std::string, Cached> cache_;
  // The last texts asked for by their place: the text there is compared before it is trusted.
  struct Placed {
    const std::string* text = nullptr;
    const std::string* key = nullptr;  // its entry's text in cache_
    Statement* statement = nullptr;
  };
  Placed placed_[8];
  unsigned nextPlaced_ = 0;
  int walPages_ = 0;
};

}  // namespace qbxmlrp
