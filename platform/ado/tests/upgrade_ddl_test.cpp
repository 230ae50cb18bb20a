// The definition statements of the schema upgrades on both providers, each engine given the same
// steps in its own dialect (Jet on SQLite, T-SQL on PostgreSQL): views bound late (a dropped table,
// view or column takes its readers aside until they compile again), the one not-found error of
// dropping what is not there, and the drop-and-create orders of the upgrade steps run twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ado/catalog.h"
#include "ado/command.h"
#include "ado/connection.h"
#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/late.h"
#include "com/strings.h"
#include "engine.h"
#include "pg_fixture.h"

namespace ado {
namespace {

using com::Variant;
using pgtest::HResultOf;
using testing_support::PgServer;

enum class Side { Jet, SqlServer };

std::string SideName(const ::testing::TestParamInfo<Side>& info) {
  return info.param == Side::Jet ? "Jet" : "SqlServer";
}

// One statement in both dialects, with what the catalogue and a query show after it.
struct Shape {
  const char* jet;
  const char* tsql;
  com::HRESULT hr = com::S_OK;  // what the statement fails with
  const char* views = nullptr;    // the views there after it, by name, "," between
  const char* pending = nullptr;  // the views waiting, by name
  const char* probe = nullptr;    // a query in both dialects and its rows after
  const char* rows = nullptr;
};

class UpgradeDdlTest : public ::testing::TestWithParam<Side> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    if (GetParam() == Side::SqlServer) {
      const std::string db = "ado_ddl_" + com::AsciiLower(name);
      PgServer::Shared().CreateDatabase(db);
      conn_ = pgtest::Open(db);
      return;
    }
    dir_ = std::filesystem::temp_directory_path() / ("ado-ddl-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    conn_ = com::MakeObject<Catalog>()->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (dir_ / "org.bds").string());
  }
  void TearDown() override {
    conn_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  bool Jet() const { return GetParam() == Side::Jet; }

  com::ComPtr<Recordset> Exec(const std::string& sql) {
    Variant n;
    return conn_->Execute(sql, n, com::Missing());
  }
  void Both(const char* jet, const char* tsql) { Exec(Jet() ? jet : tsql); }
  // Every row of `sql`, values joined by "|", rows ended by ";".
  std::string Rows(const std::string& sql) { return pgtest::RowsOn(*conn_, sql); }

  // The views the database holds, by name in order, from the engine's own catalogue.
  std::string Views() {
    detail::ResultSet rs;
    conn_->engine().Run(Jet() ? "SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"
                              : "SELECT table_name FROM information_schema.views WHERE table_schema = 'dbo' ORDER BY 1",
                        {}, &rs);
    std::string out;
    for (std::size_t r = 0; r < rs.rows; ++r) out += (r ? "," : "") + com::AsciiLower(rs.cells[r].ToString());
    return out;
  }
  // The views waiting to be made again, in their order, without a schema.
  std::string Pending() {
    std::string out;
    for (std::string name : conn_->PendingViews()) {
      if (auto dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
      out += (out.empty() ? "" : ",") + com::AsciiLower(name);
    }
    return out;
  }
  void RunShapes(const std::vector<Shape>& shapes, const std::string& pass = {}) {
    for (const Shape& s : shapes) {
      const std::string text = Jet() ? s.jet : s.tsql;
      std::string why;
      EXPECT_EQ(HResultOf([&] { Exec(text); }, &why), s.hr) << pass << text << ": " << why;
      if (s.views) EXPECT_EQ(Views(), s.views) << pass << "after " << text;
      if (s.pending) EXPECT_EQ(Pending(), s.pending) << pass << "after " << text;
      if (s.probe) EXPECT_EQ(Rows(s.probe), s.rows) << pass << "after " << text;
    }
  }

  std::filesystem::path dir_;
  com::ComPtr<Connection> conn_;
};

TEST_P(UpgradeDdlTest, DroppedTablesViewsAndColumnsTakeTheirReadersAsideUntilTheyCompile) {
  Both("CREATE TABLE gifts (id LONG PRIMARY KEY, amount CURRENCY, note TEXT(50))",
       "CREATE TABLE [dbo].[gifts] ([id] [int] NOT NULL PRIMARY KEY, [amount] [money] NULL, [note] [nvarchar](50) NULL)");
  Exec("INSERT INTO gifts (id, amount, note) VALUES (1, 10, 'a')");
  Exec("INSERT INTO gifts (id, amount, note) VALUES (2, 25, 'b')");
  const char* kB = "SELECT id, amount FROM vw_b ORDER BY id";
  RunShapes({
      {"CREATE PROCEDURE vw_a AS SELECT id, amount, note FROM gifts;",
       "CREATE VIEW dbo.vw_a AS SELECT id, amount, note FROM gifts", com::S_OK, "vw_a", ""},
      {"CREATE PROCEDURE vw_b AS SELECT id, amount FROM vw_a;", "CREATE VIEW dbo.vw_b AS SELECT id, amount FROM vw_a",
       com::S_OK, "vw_a,vw_b", "", kB, "1|10;2|25;"},
      {"CREATE PROCEDURE vw_c AS SELECT id FROM gifts;", "CREATE VIEW dbo.vw_c AS SELECT id FROM gifts", com::S_OK,
       "vw_a,vw_b,vw_c", ""},
      // A column views read: they wait (the reader of a reader too); the others stay.
      {"ALTER TABLE gifts DROP COLUMN note", "ALTER TABLE [dbo].[gifts] DROP COLUMN [note]", com::S_OK, "vw_c",
       "vw_a,vw_b", "SELECT id FROM vw_c ORDER BY id", "1;2;"},
      // A definition the engine refuses leaves them waiting.
      {"ALTER TABLE gifts ADD COLUMN amount CURRENCY", "ALTER TABLE [dbo].[gifts] ADD [amount] [money] NULL",
       DB_E_ERRORSINCOMMAND, "vw_c", "vw_a,vw_b"},
      // The column back: the views compile again and are made again, in order.
      {"ALTER TABLE gifts ADD COLUMN note TEXT(50)", "ALTER TABLE [dbo].[gifts] ADD [note] [nvarchar](50) NULL",
       com::S_OK, "vw_a,vw_b,vw_c", "", kB, "1|10;2|25;"},
      // A view others read.
      {"DROP VIEW vw_a", "DROP VIEW [dbo].[vw_a]", com::S_OK, "vw_c", "vw_b"},
      {"CREATE PROCEDURE vw_a AS SELECT id, amount * 2 AS amount FROM gifts;",
       "CREATE VIEW dbo.vw_a AS SELECT id, amount * 2 AS amount FROM gifts", com::S_OK, "vw_a,vw_b,vw_c", "", kB,
       "1|20;2|50;"},
      // A table: every reader waits; a waiting view is dropped by forgetting it.
      {"DROP TABLE gifts", "DROP TABLE [dbo].[gifts]", com::S_OK, "", nullptr},
      {"DROP VIEW vw_c", "DROP VIEW vw_c", com::S_OK, "", "vw_a,vw_b"},
      // While views wait, other tables' columns still drop.
      {"CREATE TABLE other (id LONG, x LONG)", "CREATE TABLE other (id int, x int)", com::S_OK, "", "vw_a,vw_b"},
      {"ALTER TABLE other DROP COLUMN x", "ALTER TABLE other DROP COLUMN x", com::S_OK, "", "vw_a,vw_b"},
      {"CREATE TABLE gifts (id LONG PRIMARY KEY, amount CURRENCY)",
       "CREATE TABLE [dbo].[gifts] ([id] [int] NOT NULL PRIMARY KEY, [amount] [money] NULL)", com::S_OK, "vw_a,vw_b",
       "", kB, ""},
  });
}

TEST_P(UpgradeDdlTest, DroppingWhatIsNotThereIsOneNotFoundError) {
  Both("CREATE TABLE t (id LONG, c LONG)", "CREATE TABLE t (id int, c int)");
  // A drop naming a missing column beside one a view reads fails whole, before the reader is set
  // aside: the column and its reader stay.
  RunShapes({
      {"CREATE PROCEDURE vw_t AS SELECT id, c FROM t;", "CREATE VIEW dbo.vw_t AS SELECT id, c FROM t", com::S_OK, "vw_t",
       ""},
      {"ALTER TABLE t DROP COLUMN c, missing_c", "ALTER TABLE [dbo].[t] DROP COLUMN [c], [missing_c]", DB_E_NOTABLE,
       "vw_t", "", "SELECT id, c FROM vw_t", ""},
      {"ALTER TABLE t DROP COLUMN [missing_c], c", "ALTER TABLE [dbo].[t] DROP COLUMN [missing_c], [c]", DB_E_NOTABLE,
       "vw_t", "", "SELECT id, c FROM t", ""},
  });
  RunShapes({
      {"DROP TABLE missing_t", "DROP TABLE [dbo].[missing_t]", DB_E_NOTABLE},
      {"DROP VIEW missing_v", "DROP VIEW [dbo].[missing_v]", DB_E_NOTABLE},
      {"DROP PROCEDURE missing_p", "DROP PROCEDURE [dbo].[missing_p]", DB_E_NOTABLE},
      {"DROP INDEX missing_i ON t", "DROP INDEX [missing_i] ON [dbo].[t]", DB_E_NOTABLE},
      {"ALTER TABLE t DROP COLUMN missing_c", "ALTER TABLE [dbo].[t] DROP COLUMN [missing_c]", DB_E_NOTABLE},
      {"ALTER TABLE missing_t DROP COLUMN c", "ALTER TABLE [dbo].[missing_t] DROP COLUMN [c]", DB_E_NOTABLE},
      // What is there drops.
      {"ALTER TABLE t DROP COLUMN c", "ALTER TABLE [dbo].[t] DROP COLUMN [c]"},
      {"DROP TABLE t", "DROP TABLE [dbo].[t]"},
  });
}

// An upgrade step drops and makes again views that read each other (a list read by a summary read
// by a report; the payments view the list reads), tolerating a drop of what is not there; run a
// second time it ends where the first ended.
TEST_P(UpgradeDdlTest, TheDropAndCreateOrdersOfAStepRunTwiceToOneEndState) {
  Both("CREATE TABLE pays (id LONG, gift LONG, amount CURRENCY)", "CREATE TABLE pays (id int, gift int, amount money)");
  Both("CREATE TABLE gifts (id LONG, donor LONG)", "CREATE TABLE gifts (id int, donor int)");
  Exec("INSERT INTO gifts (id, donor) VALUES (1, 7)");
  Exec("INSERT INTO pays (id, gift, amount) VALUES (1, 1, 100)");
  Exec("INSERT INTO pays (id, gift, amount) VALUES (2, 1, 50)");
  Both("CREATE PROCEDURE vw_pay AS SELECT gift, Sum(amount) AS paid FROM pays GROUP BY gift;",
       "CREATE VIEW dbo.vw_pay AS SELECT gift, SUM(amount) AS paid FROM pays GROUP BY gift");
  Both("CREATE PROCEDURE vw_list AS SELECT gifts.id, donor, paid FROM gifts INNER JOIN vw_pay ON vw_pay.gift = gifts.id;",
       "CREATE VIEW dbo.vw_list AS SELECT gifts.id, donor, paid FROM gifts INNER JOIN vw_pay ON vw_pay.gift = gifts.id");
  Both("CREATE PROCEDURE vw_sum AS SELECT donor, Sum(paid) AS total FROM vw_list GROUP BY donor;",
       "CREATE VIEW dbo.vw_sum AS SELECT donor, SUM(paid) AS total FROM vw_list GROUP BY donor");
  const char* kTotals = "SELECT donor, total FROM vw_sum";
  const std::vector<Shape> step = {
      {"DROP VIEW vw_list", "DROP VIEW [dbo].[vw_list]", com::S_OK, "vw_pay", "vw_sum"},
      {"CREATE PROCEDURE vw_list AS SELECT gifts.id, donor, paid, paid * 2 AS twice FROM gifts INNER JOIN vw_pay ON "
       "vw_pay.gift = gifts.id;",
       "CREATE VIEW dbo.vw_list AS SELECT gifts.id, donor, paid, paid * 2 AS twice FROM gifts INNER JOIN vw_pay ON "
       "vw_pay.gift = gifts.id",
       com::S_OK, "vw_list,vw_pay,vw_sum", "", kTotals, "7|150;"},
      {"DROP VIEW vw_pay", "DROP VIEW [dbo].[vw_pay]", com::S_OK, "", "vw_list,vw_sum"},
      {"DROP PROCEDURE vw_gone", "DROP PROCEDURE [dbo].[vw_gone]", DB_E_NOTABLE},
      {"CREATE PROCEDURE vw_pay AS SELECT gift, Sum(amount) AS paid FROM pays GROUP BY gift;",
       "CREATE VIEW dbo.vw_pay AS SELECT gift, SUM(amount) AS paid FROM pays GROUP BY gift", com::S_OK,
       "vw_list,vw_pay,vw_sum", "", kTotals, "7|150;"},
  };
  RunShapes(step, "first run: ");
  RunShapes(step, "second run: ");
  EXPECT_EQ(Rows("SELECT id, donor, paid, twice FROM vw_list"), "1|7|150|300;");
}

// A kept plan over a view dropped and made again reads the view as it is now, inside a
// transaction too (where a plan the server refuses would end the transaction).
TEST_P(UpgradeDdlTest, AStatementRunBeforeReadsAViewMadeAgain) {
  Both("CREATE TABLE t (id LONG, n LONG)", "CREATE TABLE t (id int, n int)");
  Exec("INSERT INTO t (id, n) VALUES (1, 5)");
  Both("CREATE PROCEDURE vw_t AS SELECT id, n FROM t;", "CREATE VIEW dbo.vw_t AS SELECT id, n FROM t");
  const std::string read = "SELECT * FROM vw_t";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Rows(read), "1|5;");
  conn_->BeginTrans();
  Both("DROP VIEW vw_t", "DROP VIEW vw_t");
  Both("CREATE PROCEDURE vw_t AS SELECT id, n, n * 2 AS twice FROM t;",
       "CREATE VIEW dbo.vw_t AS SELECT id, n, n * 2 AS twice FROM t");
  EXPECT_EQ(Rows(read), "1|5|10;");
  conn_->CommitTrans();
  EXPECT_EQ(Rows(read), "1|5|10;");
}

// Inside a transaction a column views read dropped, then an ADD the engine refuses (the column
// is there) while they wait: the refusal undoes only itself, the views still wait, and the
// right ADD makes them again within the same transaction.
TEST_P(UpgradeDdlTest, ARefusedDefinitionWhileViewsWaitUndoesOnlyItself) {
  Both("CREATE TABLE t (id LONG, n LONG, note TEXT(20))", "CREATE TABLE t (id int, n int, note nvarchar(20))");
  Exec("INSERT INTO t (id, n) VALUES (1, 5)");
  Both("CREATE PROCEDURE vw_t AS SELECT id, note FROM t;", "CREATE VIEW dbo.vw_t AS SELECT id, note FROM t");
  conn_->BeginTrans();
  Both("ALTER TABLE t DROP COLUMN note", "ALTER TABLE t DROP COLUMN note");
  EXPECT_EQ(Pending(), "vw_t");
  std::string why;
  EXPECT_EQ(HResultOf([&] { Both("ALTER TABLE t ADD COLUMN n LONG", "ALTER TABLE t ADD n int NULL"); }, &why),
            DB_E_ERRORSINCOMMAND);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(Pending(), "vw_t");
  Both("ALTER TABLE t ADD COLUMN note TEXT(20)", "ALTER TABLE t ADD note nvarchar(20) NULL");
  EXPECT_EQ(Pending(), "");
  conn_->CommitTrans();
  EXPECT_EQ(Rows("SELECT id, note FROM vw_t"), "1|;");
  EXPECT_EQ(Rows("SELECT id, n FROM t"), "1|5;");
}

// A waiting view given a new definition under its name is no longer waited for, and the old
// definition never comes back over it.
TEST_P(UpgradeDdlTest, AWaitingViewMadeAgainUnderItsNameIsNoLongerWaitedFor) {
  Both("CREATE TABLE t (id LONG, note TEXT(20))", "CREATE TABLE t (id int, note nvarchar(20))");
  Exec("INSERT INTO t (id) VALUES (1)");
  Both("CREATE PROCEDURE vw_t AS SELECT id, note FROM t;", "CREATE VIEW dbo.vw_t AS SELECT id, note FROM t");
  Both("CREATE PROCEDURE vw_u AS SELECT note FROM t;", "CREATE VIEW dbo.vw_u AS SELECT note FROM t");
  Both("ALTER TABLE t DROP COLUMN note", "ALTER TABLE t DROP COLUMN note");
  EXPECT_EQ(Pending(), "vw_t,vw_u");
  Both("CREATE PROCEDURE vw_t AS SELECT id, id * 2 AS twice FROM t;", "CREATE VIEW dbo.vw_t AS SELECT id, id * 2 AS twice FROM t");
  EXPECT_EQ(Pending(), "vw_u");
  Both("ALTER TABLE t ADD COLUMN note TEXT(20)", "ALTER TABLE t ADD note nvarchar(20) NULL");
  EXPECT_EQ(Pending(), "");
  EXPECT_EQ(Rows("SELECT * FROM vw_t"), "1|2;");
}

// Names of a catalogue collection, "," between.
std::string Names(CatalogCollection& items) {
  std::string out;
  for (std::int32_t i = 0; i < items.Count(); ++i) {
    com::ComPtr<com::IDispatch> item(items.Item(Variant(i)).RawDispatch());
    out += (i ? "," : "") + com::AsciiLower(static_cast<CatalogQuery*>(item.get())->Name());
  }
  return out;
}

// Jet keeps a stored query whose columns are not there yet and runs it once they are; SQLite
// would keep it as a view that blocks every later DROP COLUMN. (SQL Server, as PostgreSQL,
// refuses such a view when it is made.)
TEST_P(UpgradeDdlTest, AStoredQueryThatDoesNotCompileYetIsKeptAndListed) {
  if (!Jet()) GTEST_SKIP() << "a view that does not compile is refused at creation on SQL Server";
  Exec("CREATE TABLE t (id LONG, a LONG)");
  Exec("CREATE TABLE u (id LONG, x LONG)");
  Exec("INSERT INTO t (id, a) VALUES (1, 4)");
  Exec("CREATE PROCEDURE vw_bad AS SELECT id, zz FROM t;");
  Exec("CREATE PROCEDURE sp_a ([@id] Long) AS SELECT a FROM t WHERE id = [@id]");
  EXPECT_EQ(Views(), "");
  EXPECT_EQ(Pending(), "vw_bad");
  auto catalog = com::MakeObject<Catalog>();
  catalog->SetActiveConnection(Variant(conn_));
  EXPECT_EQ(Names(*catalog->Views()), "vw_bad");
  EXPECT_EQ(Names(*catalog->Procedures()), "sp_a");
  std::string why;
  EXPECT_EQ(HResultOf([&] { Exec("SELECT * FROM vw_bad"); }, &why), DB_E_ERRORSINCOMMAND);
  EXPECT_NE(why.find("no such column: zz"), std::string::npos) << why;
  Exec("ALTER TABLE u DROP COLUMN x");  // not blocked by the query that waits
  Exec("ALTER TABLE t ADD COLUMN zz LONG");
  EXPECT_EQ(Views(), "vw_bad");
  EXPECT_EQ(Pending(), "");
  EXPECT_EQ(Rows("SELECT id, zz FROM vw_bad"), "1|;");
  EXPECT_EQ(Rows("exec sp_a 1"), "4;");
  Exec("DROP PROCEDURE vw_bad");
  Exec("DROP VIEW sp_a");  // either word drops either kind
  EXPECT_EQ(Names(*catalog->Views()) + "/" + Names(*catalog->Procedures()), "/");
}

// A counter beside a key of several columns still numbers the rows and answers @@IDENTITY; the key
// refuses a second row of its values; on Jet it is an index of the key's name that the catalog
// shows as the primary key and DROP INDEX drops.
TEST_P(UpgradeDdlTest, ACounterBesideAnotherKeyNumbersTheRows) {
  Both("CREATE TABLE usermap (mapId IDENTITY(1,1), mapUserId LONG, mapZone TEXT(50), "
       "CONSTRAINT MultiConstraint PRIMARY KEY (mapUserId, mapZone))",
       "CREATE TABLE [dbo].[usermap] ([mapId] [int] IDENTITY(1,1) NOT NULL, [mapUserId] [int] NOT NULL, "
       "[mapZone] [nvarchar](50) NOT NULL, CONSTRAINT [MultiConstraint] PRIMARY KEY CLUSTERED ([mapUserId] ASC, [mapZone] ASC))");
  Exec("INSERT INTO usermap (mapUserId, mapZone) VALUES (7, 'a')");
  Exec("INSERT INTO usermap (mapUserId, mapZone) VALUES (7, 'b')");
  EXPECT_EQ(Rows("SELECT @@IDENTITY"), "2;");
  EXPECT_EQ(Rows("SELECT mapId, mapUserId, mapZone FROM usermap ORDER BY mapId"), "1|7|a;2|7|b;");
  EXPECT_NE(HResultOf([&] { Exec("INSERT INTO usermap (mapUserId, mapZone) VALUES (7, 'a')"); }), com::S_OK);
  if (!Jet()) return;  // SQL Server drops a key with ALTER TABLE … DROP CONSTRAINT
  auto catalog = com::MakeObject<Catalog>();
  catalog->SetActiveConnection(Variant(conn_));
  com::ComPtr<com::IDispatch> table(catalog->Tables()->Item(Variant("usermap")).RawDispatch());
  auto indexes = static_cast<CatalogTable*>(table.get())->Indexes();
  com::ComPtr<com::IDispatch> key(indexes->Item(Variant("MultiConstraint")).RawDispatch());
  EXPECT_TRUE(static_cast<CatalogIndex*>(key.get())->PrimaryKey());
  EXPECT_EQ(static_cast<CatalogIndex*>(key.get())->Columns()->Count(), 2);
  Exec("DROP INDEX [MultiConstraint] ON usermap");
  Exec("INSERT INTO usermap (mapUserId, mapZone) VALUES (7, 'a')");  // the key is gone
  EXPECT_EQ(Rows("SELECT @@IDENTITY"), "3;");
}

// A default changed in place keeps the rows, the other columns and their defaults, the table's
// indexes and the views that read it.
TEST_P(UpgradeDdlTest, ADefaultChangesInPlace) {
  Both("CREATE TABLE memberships (id LONG PRIMARY KEY, MembershipType LONG DEFAULT 0, name TEXT(20) DEFAULT 'x''y', "
       "amount CURRENCY DEFAULT -1.5)",
       "CREATE TABLE memberships (id int NOT NULL PRIMARY KEY, MembershipType int NULL DEFAULT 0, "
       "name nvarchar(20) NULL DEFAULT 'x''y', amount money NULL DEFAULT -1.5)");
  Both("CREATE INDEX idx_type ON memberships (MembershipType)", "CREATE INDEX idx_type ON memberships (MembershipType)");
  Both("CREATE PROCEDURE vw_m AS SELECT id, MembershipType FROM memberships;",
       "CREATE VIEW vw_m AS SELECT id, MembershipType FROM memberships");
  Exec("INSERT INTO memberships (id) VALUES (1)");
  Both("ALTER TABLE [memberships] ALTER COLUMN [MembershipType] SET DEFAULT 1",
       "ALTER TABLE [dbo].[memberships] ADD DEFAULT ((1)) FOR [MembershipType]");
  Exec("INSERT INTO memberships (id) VALUES (2)");
  EXPECT_EQ(Rows("SELECT id, MembershipType, name, amount FROM memberships ORDER BY id"), "1|0|x'y|-1.5;2|1|x'y|-1.5;");
  EXPECT_EQ(Rows("SELECT id FROM vw_m WHERE MembershipType = 1"), "2;");
  if (!Jet()) return;
  Exec("ALTER TABLE memberships ALTER COLUMN name DROP DEFAULT");
  Exec("ALTER TABLE memberships ALTER COLUMN amount SET DEFAULT 2");
  Exec("INSERT INTO memberships (id) VALUES (3)");
  EXPECT_EQ(Rows("SELECT MembershipType, name, amount FROM memberships WHERE id = 3"), "1||2;");
  std::string why;
  EXPECT_EQ(HResultOf([&] { Exec("ALTER TABLE memberships ALTER COLUMN nothere SET DEFAULT 2"); }, &why), DB_E_NOTABLE)
      << why;
}

// A text column's new length is the one its record set fields allow: a longer value is refused
// before and taken after, the rows and the other columns as they were; a memo stays a memo.
TEST_P(UpgradeDdlTest, ATextColumnTakesItsNewLength) {
  if (!Jet()) return;
  Exec("CREATE TABLE honoraria (id LONG PRIMARY KEY, [value] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', "
       "notes MEMO)");
  Exec("INSERT INTO honoraria (id, [value], notes) VALUES (1, 'Jane Doe', 'n')");
  const std::string eighty(80, 'x');
  auto write = [&](const std::string& v) {
    auto rs = com::MakeObject<Recordset>();
    rs->Open(Variant("SELECT [value], notes FROM honoraria"), Variant(conn_), adOpenKeyset, adLockOptimistic, adCmdText);
    const auto size = com::Get(rs->GetFields()->Item(Variant("value")), "DefinedSize").ToInt32();
    rs->SetValue(0, Variant(v));
    rs->Update(com::Missing(), com::Missing());
    return size;
  };
  std::string why;
  EXPECT_EQ(HResultOf([&] { write(eighty); }, &why), DB_E_ERRORSOCCURRED) << why;
  EXPECT_NE(why.find("The field is too small"), std::string::npos) << why;
  Exec("ALTER TABLE honoraria ALTER COLUMN [value] TEXT(100)");
  Exec("ALTER TABLE honoraria ALTER COLUMN notes TEXT(10)");
  EXPECT_EQ(write(eighty), 100);
  EXPECT_EQ(Rows("SELECT id, [value], notes FROM honoraria"), "1|" + eighty + "|n;");
  auto rs = com::MakeObject<Recordset>();
  rs->Open(Variant("SELECT notes FROM honoraria"), Variant(conn_), adOpenKeyset, adLockOptimistic, adCmdText);
  EXPECT_EQ(com::Get(rs->GetFields()->Item(Variant("notes")), "DefinedSize").ToInt32(), 536870910);
  Exec("INSERT INTO honoraria (id) VALUES (2)");  // the column's default and NOT NULL kept
  EXPECT_EQ(Rows("SELECT [value] FROM honoraria WHERE id = 2"), ";");
}

// The server's own schema text (procedures as functions) runs untranslated; DROP PROCEDURE drops
// such a function, and a second drop is the not-found error. Only the SQL Server provider has
// such a file.
TEST_P(UpgradeDdlTest, SchemaFileProceduresRunUntranslatedAndDrop) {
  const std::string schema =
      "CREATE OR REPLACE FUNCTION dbo.sp_twice(a integer) RETURNS TABLE (n integer) LANGUAGE sql AS $$ SELECT a * 2 $$;\n"
      "CREATE OR REPLACE FUNCTION dbo.sp_one() RETURNS integer LANGUAGE plpgsql AS $$ BEGIN RETURN 1; END $$;";
  if (Jet()) {
    EXPECT_EQ(HResultOf([&] { conn_->ExecuteUntranslated(schema); }), DB_E_ERRORSINCOMMAND);
    return;
  }
  conn_->ExecuteUntranslated(schema);
  EXPECT_EQ(Rows("exec sp_twice 4"), "8;");
  Exec("DROP PROCEDURE [dbo].[sp_twice]");
  EXPECT_NE(HResultOf([&] { Exec("exec sp_twice 4"); }), com::S_OK);
  EXPECT_EQ(HResultOf([&] { Exec("DROP PROCEDURE [dbo].[sp_twice]"); }), DB_E_NOTABLE);
  Exec("DROP PROC sp_one");
  // A failing text leaves nothing of itself.
  EXPECT_NE(HResultOf([&] { conn_->ExecuteUntranslated("CREATE TABLE half_t (id int); SELECT no_such_function()"); }),
            com::S_OK);
  EXPECT_EQ(Rows("SELECT count(*) FROM sysobjects WHERE name = 'half_t'"), "0;");
}

// The upgrade's reads of sys.indexes (a table's key; its other indexes, those holding a column),
// answered with the names DROP CONSTRAINT and DROP INDEX … ON take; index names longer than
// PostgreSQL's 63 bytes kept apart by a hash of their tails.
TEST_P(UpgradeDdlTest, IndexReadsAndLongIndexNames) {
  if (Jet()) GTEST_SKIP() << "the Jet steps read indexes through ADOX";
  Exec("CREATE TABLE [dbo].[donor_recurring_donation_profiles] ([id] [int] NOT NULL, [status] [int] NULL, "
       "[note] [nvarchar](50) NULL, CONSTRAINT [aaaaaprofiles_PK] PRIMARY KEY CLUSTERED ([id] ASC))");
  const std::string table = "donor_recurring_donation_profiles";
  Exec("CREATE NONCLUSTERED INDEX [idx_status] ON [dbo].[" + table + "] ([status] ASC)");
  Exec("CREATE NONCLUSTERED INDEX [idx_note] ON [dbo].[" + table + "] ([note] ASC, [status] ASC)");
  Exec("CREATE INDEX [idx_currentPeriodLastUpdate_and_more_than_fits] ON [" + table + "] ([status])");
  Exec("CREATE INDEX [idx_currentPeriodLastUpdate_and_more_than_fits_2] ON [" + table + "] ([note])");
  EXPECT_EQ(Rows("SELECT idx.name FROM sys.indexes idx INNER JOIN sys.tables tbl ON idx.object_id = tbl.object_id "
                 "WHERE idx.is_primary_key = 1 AND tbl.name = '" + table + "'"),
            "aaaaaprofiles_pk;");
  const std::string others =
      "SELECT idx.name FROM sys.indexes idx INNER JOIN sys.tables tbl ON idx.object_id = tbl.object_id "
      "INNER JOIN sys.index_columns ic ON ic.object_id = idx.object_id AND ic.index_id = idx.index_id "
      "INNER JOIN sys.columns col ON col.object_id = ic.object_id AND col.column_id = ic.column_id "
      "WHERE idx.is_primary_key = 0 AND tbl.name = '" + table + "'";
  const std::string all = Rows(others + " GROUP BY idx.name");
  EXPECT_EQ(std::count(all.begin(), all.end(), ';'), 4) << all;
  EXPECT_NE(all.find("idx_note;idx_status;"), std::string::npos) << all;
  const std::string onNote = Rows(others + " AND col.name = 'note' GROUP BY idx.name");
  EXPECT_EQ(std::count(onNote.begin(), onNote.end(), ';'), 2) << onNote;
  EXPECT_EQ(onNote.rfind("idx_note;", 0), std::string::npos) << "the long name sorts first: " << onNote;
  // Each name read drops by the statement the upgrade writes (the long ones as read, hashed).
  for (std::size_t b = 0, e; (e = onNote.find(';', b)) != std::string::npos; b = e + 1)
    Exec("DROP INDEX [" + onNote.substr(b, e - b) + "] ON [" + table + "]");
  Exec("DROP INDEX [idx_currentPeriodLastUpdate_and_more_than_fits] ON [" + table + "]");
  EXPECT_EQ(Rows(others + " GROUP BY idx.name"), "idx_status;");
  Exec("ALTER TABLE [" + table + "] DROP CONSTRAINT [aaaaaprofiles_PK]");
}

// A number assigned to a datetime column: SQL Server's day numbers (0 is 1900-01-01) on the
// server; Jet's (0 is 1899-12-30) on the file.
TEST_P(UpgradeDdlTest, ANumberAssignedToADateIsADayNumber) {
  Both("CREATE TABLE periods (id LONG, d DATETIME)", "CREATE TABLE periods (id int, d datetime NULL)");
  Exec("INSERT INTO periods (id, d) VALUES (1, 0)");
  Exec("INSERT INTO periods (id, d) VALUES (2, 0)");
  Exec("UPDATE periods SET d = 2.5 WHERE id = 2");
  EXPECT_EQ(Rows("SELECT Year(d), Month(d), Day(d) FROM periods ORDER BY id"),
            Jet() ? "1899|12|30;1900|1|1;" : "1900|1|1;1900|1|3;");
}

// The upgrade's Jet UPDATEs over joins: DISTINCTROW over a grouped query sets each row once; an
// assignment that reads its own column over a join giving several rows for one target row is
// refused (Jet adds once per joined row, SQLite would take one of them), and nothing changes.
TEST_P(UpgradeDdlTest, JetUpdatesOverJoins) {
  if (!Jet()) GTEST_SKIP() << "the SQL Server steps write these as sums";
  Exec("CREATE TABLE donors (id LONG PRIMARY KEY, largest CURRENCY)");
  Exec("CREATE TABLE gifts (id LONG PRIMARY KEY, donorId LONG, amount CURRENCY, pledge YESNO, original CURRENCY)");
  Exec("CREATE TABLE payments (id LONG PRIMARY KEY, giftId LONG, expected CURRENCY)");
  Exec("INSERT INTO donors (id, largest) VALUES (1, 0)");
  Exec("INSERT INTO donors (id, largest) VALUES (2, 0)");
  Exec("INSERT INTO gifts (id, donorId, amount, pledge, original) VALUES (1, 1, 100, True, 0)");
  Exec("INSERT INTO gifts (id, donorId, amount, pledge, original) VALUES (2, 1, 40, True, 0)");
  Exec("INSERT INTO gifts (id, donorId, amount, pledge, original) VALUES (3, 2, 5, False, 0)");
  Exec("INSERT INTO payments (id, giftId, expected) VALUES (1, 1, 100)");
  Exec("INSERT INTO payments (id, giftId, expected) VALUES (2, 1, 50)");
  Exec("INSERT INTO payments (id, giftId, expected) VALUES (3, 2, 40)");
  Exec("UPDATE DISTINCTROW donors INNER JOIN (SELECT donorId, Max(amount) AS top FROM gifts GROUP BY donorId) AS g "
       "ON g.donorId = donors.id SET donors.largest = g.top");
  EXPECT_EQ(Rows("SELECT id, largest FROM donors ORDER BY id"), "1|100;2|5;");
  std::string why;
  EXPECT_EQ(HResultOf([&] {
              Exec("UPDATE gifts INNER JOIN payments ON gifts.id = payments.giftId SET original = original + "
                   "payments.expected WHERE gifts.pledge <> 0");
            }, &why),
            DB_E_ERRORSINCOMMAND);
  EXPECT_NE(why.find("several joined rows for one row of 'gifts'"), std::string::npos) << why;
  EXPECT_EQ(Rows("SELECT id, original FROM gifts ORDER BY id"), "1|0;2|0;3|0;");
  // One joined row per gift: the same assignment adds as Jet does.
  Exec("UPDATE gifts INNER JOIN payments ON gifts.id = payments.giftId SET gifts.original = gifts.original + "
       "payments.expected WHERE payments.id = 3");
  EXPECT_EQ(Rows("SELECT id, original FROM gifts ORDER BY id"), "1|0;2|40;3|0;");
  // The sum written as the SQL Server step writes it.
  Exec("UPDATE gifts SET original = (SELECT Sum(expected) FROM payments WHERE giftId = gifts.id) WHERE pledge <> 0");
  EXPECT_EQ(Rows("SELECT id, original FROM gifts ORDER BY id"), "1|150;2|40;3|0;");
}

// Several columns of a table dropped by one statement: the rows, the counter's next value (a
// deleted top row's id is not given again), the indexes and the views over the table stay; the
// views reading a dropped column wait. On the file the drops are one rebuild of the table.
TEST_P(UpgradeDdlTest, SeveralColumnsDropAtOnce) {
  Both("CREATE TABLE payments (id COUNTER PRIMARY KEY, giftId LONG, amount CURRENCY, receipt YESNO, "
       "appraiserName TEXT(50), appraiserCity TEXT(50), note TEXT(20))",
       "CREATE TABLE payments ([id] int IDENTITY(1,1) NOT NULL PRIMARY KEY, [giftId] int NULL, [amount] money NULL, "
       "[receipt] bit NULL, [appraiserName] nvarchar(50) NULL, [appraiserCity] nvarchar(50) NULL, [note] nvarchar(20) NULL)");
  Both("CREATE INDEX idx_gift ON payments (giftId)", "CREATE INDEX [idx_gift] ON [payments] ([giftId])");
  for (int i = 1; i <= 3; ++i)
    Exec("INSERT INTO payments (giftId, amount, appraiserName, note) VALUES (" + std::to_string(i) + ", " +
         std::to_string(i * 10) + ".5, 'A', 'n" + std::to_string(i) + "')");
  Exec("DELETE FROM payments WHERE id = 3");
  Both("CREATE PROCEDURE vw_paid AS SELECT id, giftId, amount FROM payments;",
       "CREATE VIEW vw_paid AS SELECT id, giftId, amount FROM payments");
  Both("CREATE PROCEDURE vw_appraised AS SELECT id, appraiserName FROM payments;",
       "CREATE VIEW vw_appraised AS SELECT id, appraiserName FROM payments");
  const std::string page = Jet() ? "SELECT rootpage FROM sqlite_master WHERE name = 'payments'" : "";
  const std::string before = Jet() ? Rows(page) : "";
  Both("ALTER TABLE payments DROP COLUMN [receipt], [appraiserName], [appraiserCity]",
       "ALTER TABLE [dbo].[payments] DROP COLUMN [receipt], [appraiserName], [appraiserCity]");
  EXPECT_EQ(Views(), "vw_paid");
  EXPECT_EQ(Pending(), "vw_appraised");
  EXPECT_EQ(Rows("SELECT id, giftId, amount, note FROM payments ORDER BY id"), "1|1|10.5|n1;2|2|20.5|n2;");
  EXPECT_EQ(Rows("SELECT id, amount FROM vw_paid WHERE giftId = 2"), "2|20.5;");
  Exec("INSERT INTO payments (giftId, amount, note) VALUES (4, 1.23456, 'n4')");
  EXPECT_EQ(Rows("SELECT @@IDENTITY"), "4;");
  EXPECT_EQ(Rows("SELECT amount FROM payments WHERE id = 4"), "1.2346;");  // money keeps four places
  EXPECT_NE(HResultOf([&] { Exec("SELECT appraiserName FROM payments"); }), com::S_OK);
  if (!Jet()) return;
  EXPECT_NE(Rows(page), before) << "one rebuild of the table, not a rewrite per column";
  EXPECT_EQ(Rows("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'payments.idx_gift'"), "1;");
  // Drops sent one statement each, as the upgrade sends them, are one rebuild too.
  const std::string second = Rows(page);
  Exec("ALTER TABLE payments ADD COLUMN a1 LONG");
  Exec("ALTER TABLE payments ADD COLUMN a2 LONG");
  Exec("ALTER TABLE payments DROP COLUMN [a1]");
  Exec("ALTER TABLE payments DROP COLUMN [a2]");
  EXPECT_EQ(Rows("SELECT * FROM payments WHERE id = 1"), "1|1|10.5|n1;");
  EXPECT_NE(Rows(page), second);
  // A waiting drop belongs to its transaction: rolled back with it, made by its commit.
  conn_->BeginTrans();
  Exec("ALTER TABLE payments DROP COLUMN [note]");
  conn_->RollbackTrans();
  EXPECT_EQ(Rows("SELECT note FROM payments WHERE id = 1"), "n1;");
  Exec("ALTER TABLE payments ADD COLUMN a3 LONG");
  conn_->BeginTrans();
  Exec("ALTER TABLE payments DROP COLUMN [a3]");
  conn_->CommitTrans();
  EXPECT_NE(HResultOf([&] { Exec("SELECT a3 FROM payments"); }), com::S_OK);
  // A drop that cannot be one rebuild (an index holds the column) fails as SQLite's own does.
  Exec("CREATE INDEX idx_note ON payments (note)");
  EXPECT_NE(HResultOf([&] { Exec("ALTER TABLE payments DROP COLUMN giftId, note"); }), com::S_OK);
  EXPECT_EQ(Rows("SELECT giftId, note FROM payments WHERE id = 1"), "1|n1;");
}

// A Jet parameter query of the upgrade's shape, run by `exec` with its values by position and by a
// command naming it; both kinds of query dropped by either word.
TEST_P(UpgradeDdlTest, ParameterQueriesBindByPosition) {
  if (!Jet()) GTEST_SKIP() << "SQL Server's procedures are the schema file's functions";
  Exec("CREATE TABLE templates (id LONG PRIMARY KEY, d DATETIME, name TEXT(200), content MEMO, visible YESNO)");
  Exec("INSERT INTO templates (id, name, visible) VALUES (1, 'old', False)");
  Exec("CREATE PROCEDURE sp_template_update ([@id] Long, [@d] DateTime, @name VarChar(200), @content Text, "
       "@visible yesno) AS UPDATE templates SET d = [@d], name = @name, content = @content, visible = @visible "
       "WHERE id = [@id]");
  Exec("exec sp_template_update 1, #2/3/2024#, 'O''Brien', 'body', True");
  EXPECT_EQ(Rows("SELECT Year(d), name, content, visible FROM templates"), "2024|O'Brien|body|True;");
  auto cmd = com::MakeObject<Command>();
  Variant c(cmd);
  com::PutRef(c, "ActiveConnection", Variant(conn_));
  com::Put(c, "CommandText", "sp_template_update");
  com::Put(c, "CommandType", adCmdStoredProc);
  auto params = com::Get(c, "Parameters");
  com::Call(params, "Append", com::Call(c, "CreateParameter", "@id", adInteger, adParamInput, 4, 1));
  com::Call(params, "Append", com::Call(c, "CreateParameter", "@d", adVarWChar, adParamInput, 20, "3/4/2025"));
  com::Call(params, "Append", com::Call(c, "CreateParameter", "@name", adVarWChar, adParamInput, 200, "x"));
  com::Call(params, "Append", com::Call(c, "CreateParameter", "@content", adVarWChar, adParamInput, 200, "y"));
  com::Call(params, "Append", com::Call(c, "CreateParameter", "@visible", adBoolean, adParamInput, 2, false));
  com::Call(c, "Execute");
  EXPECT_EQ(Rows("SELECT Year(d), Month(d), name, content, visible FROM templates"), "2025|3|x|y|False;");
  Exec("DROP VIEW sp_template_update");
  EXPECT_EQ(HResultOf([&] { Exec("DROP PROCEDURE sp_template_update"); }), DB_E_NOTABLE);
}

INSTANTIATE_TEST_SUITE_P(BothProviders, UpgradeDdlTest, ::testing::Values(Side::Jet, Side::SqlServer), SideName);

}  // namespace
}  // namespace ado
