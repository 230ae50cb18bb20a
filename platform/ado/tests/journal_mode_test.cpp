// How a Jet file is kept on disk: a rollback journal with every commit synced, a file left in
// write-ahead mode by an older version brought back to it, and read-only opens of a file
// still in write-ahead mode where its log companions cannot be made; and the page cache a
// connection may take ("Jet OLEDB:Max Buffer Size").
#include "fixture.h"

#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "ado/access_database.h"
#include "engine.h"

namespace ado::testing {
namespace {

using com::Variant;
namespace fs = std::filesystem;

std::string Pragma(Connection& c, const char* name) {
  sqlite3* db = detail::AsSqlite(c.engine()).db();
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, (std::string("PRAGMA ") + name).c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return out;
}

// The file header's write-version byte: 2 for write-ahead mode, 1 for rollback mode.
int HeaderMode(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(18);
  return in.get();
}

class JournalModeTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    Native("CREATE TABLE t (Id INTEGER PRIMARY KEY, v TEXT)");
    Native("INSERT INTO t (v) VALUES ('kept')");
  }
  com::ComPtr<Connection> OpenFile(const char* extra = "") {
    auto c = com::MakeObject<Connection>();
    c->Open(Variant(JetConnectionString(path_, extra)), com::Missing(), com::Missing(), com::Missing());
    return c;
  }
  bool Exists(const char* suffix) const { return fs::exists(path_ + suffix); }
  // Opens the file read-only in a child process and reads it: 0 when the row reads back and a
  // write is refused. `unprivileged` drops root first, which ignores folder permissions.
  int ReadInChild(bool unprivileged) {
    pid_t pid = fork();
    if (pid == 0) {
      if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      try {
        auto reader = OpenFile("Mode=1;");
        Variant affected;
        if (reader->Execute("SELECT v FROM t", affected, com::Missing())->Value(0).ToString() != "kept") _exit(1);
        try {
          reader->Execute("INSERT INTO t (v) VALUES ('no')", affected, com::Missing());
          _exit(2);
        } catch (const com::ComError&) {
        }
        _exit(0);
      } catch (const com::ComError& e) {
        std::fprintf(stderr, "%s\n", e.description().c_str());
        _exit(4);
      }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(JournalModeTest, WritersKeepARollbackJournalAndSyncEveryCommit) {
  EXPECT_EQ(Pragma(*conn_, "journal_mode"), "delete");
  EXPECT_EQ(Pragma(*conn_, "synchronous"), "2");  // FULL
  auto second = OpenFile();
  Variant affected;
  second->Execute("INSERT INTO t (v) VALUES ('late')", affected, com::Missing());
  for (const char* companion : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(Exists(companion)) << companion;
  EXPECT_EQ(HeaderMode(path_), 1);
  EXPECT_EQ(conn_->Execute("SELECT count(*) FROM t", affected, com::Missing())->Value(0).ToInt32(), 2);
  second->Close();
  conn_->Close();

  // A file an older version left in write-ahead mode goes back to the journal when opened.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(HeaderMode(path_), 2);
  conn_ = OpenFile();
  EXPECT_EQ(Pragma(*conn_, "journal_mode"), "delete");
  EXPECT_EQ(HeaderMode(path_), 1);
  EXPECT_EQ(conn_->Execute("SELECT count(*) FROM t", affected, com::Missing())->Value(0).ToInt32(), 2);
}

TEST_F(JournalModeTest, TheBufferSizeAskedForBoundsTheConnectionsPageCache) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "-65536"},  // without a size: up to 64 MB
      {"Jet OLEDB:Max Buffer Size=1024;", "-1024"},
      {"Jet OLEDB:Max Buffer Size= 512 ;", "-512"},
      {"Jet OLEDB:Max Buffer Size=0;", "-65536"},  // no size a cache can have: the default
      {"Jet OLEDB:Max Buffer Size=-5;", "-65536"},
      {"Jet OLEDB:Max Buffer Size=big;", "-65536"},
      {"Jet OLEDB:Max Buffer Size=99999999999;", "-65536"},
  };
  for (const auto& [extra, cache] : cases) EXPECT_EQ(Pragma(*OpenFile(extra), "cache_size"), cache) << extra;
}

TEST_F(JournalModeTest, ReadOnlyOpensReadAFileLeftInWriteAheadMode) {
  conn_->Close();
  sqlite3* db = nullptr;  // a writer that ended without folding the file back
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(HeaderMode(path_), 2);
  struct Case {
    const char* name;
    bool readOnlyFolder;  // the log's companions cannot be made there
  } cases[] = {{"writable folder", false}, {"read-only folder", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_ + "-wal");  // a reader leaves its companions behind
    fs::remove(path_ + "-shm");
    if (c.readOnlyFolder) fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(ReadInChild(c.readOnlyFolder), 0);
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
  }
}

TEST_F(JournalModeTest, CompactFoldsTheLogBeforeMeasuring) {
  for (int i = 0; i < 100; ++i) Native("INSERT INTO t (v) VALUES ('" + std::string(1000, 'x') + "')");
  Native("DELETE FROM t WHERE Id > 1");
  conn_->Close();
  auto helper = com::MakeObject<AccessDatabase>();
  Variant error, before, after;
  ASSERT_EQ(helper->Compact(path_, error, before, after), 0) << error.ToString();
  EXPECT_EQ(after.ToDouble(), static_cast<double>(fs::file_size(path_)));
  EXPECT_LT(after.ToDouble(), before.ToDouble());
  EXPECT_FALSE(Exists("-wal"));
  EXPECT_EQ(HeaderMode(path_), 1);
}

}  // namespace
}  // namespace ado::testing
