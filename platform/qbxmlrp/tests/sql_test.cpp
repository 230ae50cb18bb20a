// The SQLite hold: statements found again by their text's place, and checkpoints put off
// until the caller asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Sql.h"
#include "testing/temp_dir.h"

namespace {

// The rows of `table` in the database file alone, as a copy without its write-ahead log sees it.
std::int64_t RowsInFileAlone(const std::filesystem::path& file, const std::string& table) {
  const auto copy = file.parent_path() / "alone.sqlite";
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  qbxmlrp::Database alone(copy.string(), false);
  auto& count = alone.Prepare("SELECT count(*) FROM " + table);
  count.Step();
  const std::int64_t rows = count.Int(0);
  count.Reset();
  return rows;
}

TEST(ResponderSql, AStatementTextChangedInPlaceGetsItsOwnStatement) {
  testing_support::TempDir dir;
  qbxmlrp::Database db((dir / "db.sqlite").string(), true);
  std::string sql;
  for (const auto& [text, value] : {std::pair{"SELECT 1", 1}, {"SELECT 2", 2}, {"SELECT 1", 1}, {"SELECT 30", 30}}) {
    sql = text;  // the same string object, another text
    auto& s = db.Prepare(sql);
    ASSERT_TRUE(s.Step()) << text;
    EXPECT_EQ(s.Int(0), value) << text;
    s.Reset();
  }
}

TEST(ResponderSql, DeferredCheckpointsWaitForTheCaller) {
  testing_support::TempDir dir;
  const auto file = dir / "db.sqlite";
  qbxmlrp::Database db(file.string(), true);
  db.Exec("PRAGMA journal_mode=WAL; CREATE TABLE t(v BLOB); PRAGMA wal_checkpoint;");
  db.DeferCheckpoints();
  const std::string page(4000, 'x');
  // A small commit is not checkpointed even when asked: the log is below the threshold.
  db.Exec("INSERT INTO t VALUES(zeroblob(10))");
  db.CheckpointIfDue();
  EXPECT_EQ(RowsInFileAlone(file, "t"), 0);
  // A commit of more than a thousand pages stays in the log until the caller asks.
  db.Exec("BEGIN");
  auto& insert = db.Prepare("INSERT INTO t VALUES(?)");
  for (int i = 0; i < 1200; ++i) insert.Bind(1, std::string_view(page)).Run();
  db.Exec("COMMIT");
  EXPECT_EQ(RowsInFileAlone(file, "t"), 0);
  db.CheckpointIfDue();
  EXPECT_EQ(RowsInFileAlone(file, "t"), 1201);
}

}  // namespace
