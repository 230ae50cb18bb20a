// The Jet provider's forward-only read: one query's statement stepped a block of rows at a time.
#include <sqlite3.h>

#include "dialect.h"
#include "engine.h"

namespace ado::detail {

RowStream::~RowStream() = default;

namespace {

class SqliteRowStream final : public RowStream {
 public:
  SqliteRowStream(SqliteEngine& engine, std::string sql, Statement statement, std::vector<ColumnInfo> columns)
      : engine_(engine), sql_(std::move(sql)), statement_(std::move(statement)), columns_(std::move(columns)),
        known_(columns_.size()) {
    for (std::size_t i = 0; i < columns_.size(); ++i) known_[i] = columns_[i].typed;
  }

  bool Next(ResultSet& block, std::size_t max) override {
    block.columns = columns_;
    block.cells.clear();
    block.rows = 0;
    if (!statement_ || max == 0) return false;
    if (!StepRows(engine_, statement_.get(), block, FailContext::Statement, max))
      statement_ = Statement();  // stepped to its end: finalised now, not when the record set goes
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (known_[i]) continue;
      // Typed from the values as a whole read types it: by the first value that is not Null.
      if (InferColumnType(block, i)) known_[i] = true;
      columns_[i].type = block.columns[i].type;
      columns_[i].definedSize = block.columns[i].definedSize;
    }
    return block.rows > 0;
  }

  std::int64_t Count() override {
    Statement count = engine_.Prepare("SELECT COUNT(*) FROM (" + sql_ + ")");
    const int rc = sqlite3_step(count.get());
    if (rc != SQLITE_ROW) engine_.Fail(rc, FailContext::Statement);
    return sqlite3_column_int64(count.get(), 0);
  }

 private:
  SqliteEngine& engine_;
  std::string sql_;
  Statement statement_;
  std::vector<ColumnInfo> columns_;
  std::vector<bool> known_;  // the column's type is settled (declared, or seen in a value)
};

}  // namespace

std::unique_ptr<RowStream> SqliteEngine::Stream(std::string_view text) {
  EngineText t = Translate(text);
  // Hooks, SELECT … INTO, declared parameters and counts answered from a table run as a whole read.
  if (!t.hook.empty() || !t.into.empty() || !t.parameters.empty() || !FirstWordIs(t.sql, {"SELECT"}) || CountAsTable(t.sql))
    return nullptr;
  FlushDeferredDrops();
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_, t.sql.data(), static_cast<int>(t.sql.size()), 0, &raw, &tail);
  if (rc != SQLITE_OK) Fail(rc, FailContext::Statement);
  Statement statement(raw);
  const std::string_view rest(tail ? tail : "", tail ? static_cast<std::size_t>(t.sql.data() + t.sql.size() - tail) : 0);
  if (!statement || rest.find_first_not_of(" \t\r\n;") != std::string_view::npos ||
      sqlite3_bind_parameter_count(raw) > 0)
    return nullptr;
  std::vector<ColumnInfo> columns = DescribeColumns(*this, statement.get());
  if (columns.empty()) return nullptr;
  if (!t.columns.empty()) ApplyTypeHints(columns, t.columns);
  return std::make_unique<SqliteRowStream>(*this, std::move(t.sql), std::move(statement), std::move(columns));
}

}  // namespace ado::detail
