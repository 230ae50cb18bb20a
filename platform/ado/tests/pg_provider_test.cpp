// The SQL Server provider on the test run's own PostgreSQL server: the T-SQL corpus through the
// ADO objects, the storage mapping read back, errors as the provider's HRESULTs, transactions that
// survive a failed statement and nest as savepoints, a session the server ended, two
// connections taking one record lock and counting each other, the catalog hooks, and a backup
// restored into a new database (also under a name that reads as a connection string).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "pg_connect.h"
#include "pg_engine.h"
#include "pg_fixture.h"
#include "sql/translator.h"
#include "testing/pg_server.h"
#include "tsql_corpus.h"

namespace ado {
namespace {

using com::Variant;
using pgtest::HResultOf;
using pgtest::Open;
using pgtest::ScalarOn;
using pgtest::SqlServerString;
using testing_support::PgServer;

class PgProviderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PgServer::Shared().CreateDatabase("ado_pg"); }
  void SetUp() override { conn_ = Open("ado_pg"); }

  com::ComPtr<Recordset> Exec(const std::string& sql) {
    Variant n;
    return conn_->Execute(sql, n, com::Missing());
  }
  Variant Scalar(const std::string& sql) { return ScalarOn(*conn_, sql); }

  com::ComPtr<Connection> conn_;
};

// A NUL in a name never reaches the server, as on the file database.
TEST_F(PgProviderTest, NulInATextLiteralIsRefusedAlsoInAStatementOfAKnownShape) {
  Exec("CREATE TABLE donors (Id int PRIMARY KEY, Name nvarchar(50))");
  Exec("INSERT INTO donors (Id, Name) VALUES (1, 'Ann')");
  servertest::ExpectNulNameRefused(*conn_);
  Exec("DROP TABLE donors");
}

TEST_F(PgProviderTest, StorageMappingReadsBackAutomationTypes) {
  Exec("CREATE TABLE mapping_t (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(50), Notes ntext, Active bit, "
       "Rank tinyint, Small smallint, Amount money, Entered datetime, Ratio float)");
  Exec("INSERT INTO mapping_t (Name, Notes, Active, Rank, Small, Amount, Entered, Ratio) "
       "VALUES ('Ann', 'long', 1, 7, -3, 12.3456, '7/1/2024 9:30:15', 0.5)");
  auto rs = Exec("SELECT * FROM mapping_t");
  struct Case {
    const char* field;
    com::VARTYPE vt;
    DataTypeEnum type;
  };
  const Case cases[] = {
      {"Id", com::VT_I4, adInteger},           {"Name", com::VT_BSTR, adVarWChar},
      {"Notes", com::VT_BSTR, adLongVarWChar}, {"Active", com::VT_BOOL, adBoolean},
      {"Rank", com::VT_UI1, adUnsignedTinyInt}, {"Small", com::VT_I2, adSmallInt},
      {"Amount", com::VT_CY, adCurrency},      {"Entered", com::VT_DATE, adDBTimeStamp},
      {"Ratio", com::VT_R8, adDouble},
  };
  for (const auto& c : cases) {
    Variant field = rs->Default(Variant(c.field));
    EXPECT_EQ(rs->Collect(Variant(c.field)).vt(), c.vt) << c.field;
    EXPECT_EQ(com::Get(field, "Type").ToInt32(), c.type) << c.field;
  }
  EXPECT_EQ(com::Get(rs->Default(Variant("Name")), "DefinedSize").ToInt32(), 50);
  EXPECT_TRUE(rs->Collect(Variant("Active")).ToBool());
  EXPECT_EQ(rs->Collect(Variant("Amount")).RawCurrency().scaled, 123456);
  EXPECT_EQ(com::FormatDate(rs->Collect(Variant("Entered")).RawDate()), com::FormatDate(com::Date{45474.3960069444}));
  // Names come back lower case; citext compares without regard to case.
  EXPECT_EQ(Scalar("SELECT count(*) FROM mapping_t WHERE Name = 'ANN'").ToInt32(), 1);
  EXPECT_EQ(Scalar("SELECT @@IDENTITY").ToInt32(), 1);
}

TEST_F(PgProviderTest, AKeyTableFilledInOneStatementHoldsItsIds) { servertest::ExpectKeyTablesHoldTheirIds(*conn_, true); }

// A wide row's description is kept once made: a read described from the kept one shows every
// field as the first read did (bit and tinyint columns converted), and a column added or renamed
// by this session or by another one shows at once.
TEST_F(PgProviderTest, AWideRowsKeptDescriptionFollowsItsTable) {
  Exec("CREATE TABLE wide_t (Id int PRIMARY KEY, Name nvarchar(20), Active bit, Rank tinyint, Amount money, "
       "c1 int, c2 int, c3 int, c4 int, c5 int, c6 int, c7 int, c8 int)");
  Exec("INSERT INTO wide_t (Id, Name, Active, Rank, Amount, c1) VALUES (1, 'Ann', 1, 7, 2.5, 11), "
       "(2, 'Bo', 0, 8, 3, 12)");
  struct Seen {
    std::string name;
    std::int32_t type, size;
    com::VARTYPE vt;
    std::string value;
  };
  auto read = [&](int id) {
    auto rs = Exec("SELECT wide_t.* FROM wide_t WHERE wide_t.Id = " + std::to_string(id));
    std::vector<Seen> seen;
    const Variant fields = com::Get(Variant(static_cast<com::IDispatch*>(rs.get())), "Fields");
    for (std::int32_t i = 0; i < com::Get(fields, "Count").ToInt32(); ++i) {
      const Variant f = com::Call(fields, "Item", i);
      const Variant v = com::Get(f, "Value");
      seen.push_back({com::Get(f, "Name").ToString(), com::Get(f, "Type").ToInt32(), com::Get(f, "DefinedSize").ToInt32(),
                      v.vt(), v.IsNull() ? "(null)" : v.ToString()});
    }
    return seen;
  };
  auto names = [](const std::vector<Seen>& seen) {
    std::string out;
    for (const auto& s : seen) out += s.name + " ";
    return out;
  };
  const auto first = read(1);
  ASSERT_EQ(first.size(), 13u);
  for (int id : {1, 1, 2}) {
    const auto again = read(id);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(again[i].name, first[i].name);
      EXPECT_EQ(again[i].type, first[i].type) << first[i].name;
      EXPECT_EQ(again[i].size, first[i].size) << first[i].name;
      EXPECT_EQ(again[i].vt, first[i].vt) << first[i].name;
      if (id == 1) EXPECT_EQ(again[i].value, first[i].value) << first[i].name;
    }
  }
  EXPECT_EQ(first[2].vt, com::VT_BOOL);
  EXPECT_EQ(first[3].vt, com::VT_UI1);
  EXPECT_EQ(first[1].size, 20);
  EXPECT_EQ(read(2)[2].value, "False");

  // A custom field added by this session, then by another program's session, then renamed there.
  Exec("ALTER TABLE wide_t ADD custom1 nvarchar(30)");
  Exec("UPDATE wide_t SET custom1 = 'blue' WHERE Id = 1");
  auto added = read(1);
  ASSERT_EQ(added.size(), 14u) << names(added);
  EXPECT_EQ(added[13].name, "custom1");
  EXPECT_EQ(added[13].size, 30);
  EXPECT_EQ(added[13].value, "blue");
  auto other = Open("ado_pg", "OTHER-PC");
  Variant n;
  other->Execute("ALTER TABLE wide_t ADD custom2 nvarchar(10)", n, com::Missing());
  other->Execute("UPDATE wide_t SET custom2 = 'green' WHERE Id = 1", n, com::Missing());
  added = read(1);
  ASSERT_EQ(added.size(), 15u) << names(added);
  EXPECT_EQ(added[14].name, "custom2");
  EXPECT_EQ(added[14].value, "green");
  other->Execute("EXEC sp_rename 'wide_t.custom2', 'custom3', 'COLUMN'", n, com::Missing());
  added = read(1);
  ASSERT_EQ(added.size(), 15u) << names(added);
  EXPECT_EQ(added[14].name, "custom3");
  EXPECT_EQ(added[14].value, "green");
  EXPECT_EQ(added[2].vt, com::VT_BOOL);
  Exec("DROP TABLE wide_t");
}

// sysobjects is read as a query over the database's own catalogue: a count is a count, and
// IF EXISTS … DROP drops the table once and does nothing the second time.
// The provider's sessions compile no statement to machine code (the server would for any read
// whose plan costs more than jit_above_cost).
TEST_F(PgProviderTest, SessionsRunWithoutJitCompilation) {
  EXPECT_EQ(Scalar("SELECT current_setting('jit')").ToString(), "off");
  EXPECT_EQ(ScalarOn(*Open("ado_pg"), "SELECT current_setting('jit')").ToString(), "off");
}

// What the provider's sessions write compressed (a view's stored rule, a long text) the server
// compresses with lz4, where it offers lz4; the values read back whole.
TEST_F(PgProviderTest, SessionsCompressWithLz4) {
  testing_support::PgClient raw("ado_pg");
  if (raw.Value("SELECT 'lz4' = ANY (enumvals) FROM pg_settings WHERE name = 'default_toast_compression'") != "t")
    GTEST_SKIP() << "the server has no lz4";
  Exec("CREATE TABLE lz4_t (Id int PRIMARY KEY, Donor int, Amount money, Notes nvarchar(max))");
  std::string columns;
  for (int i = 0; i < 12; ++i) columns += ", Amount * " + std::to_string(i + 2) + " AS Amount" + std::to_string(i);
  Exec("CREATE VIEW lz4_v AS SELECT Id, Donor, Notes + 'x' AS Notes" + columns + " FROM lz4_t WHERE Donor > 0");
  const std::string notes(20000, 'n');
  Exec("INSERT INTO lz4_t (Id, Donor, Amount, Notes) VALUES (1, 2, 3, '" + notes + "')");
  EXPECT_EQ(raw.Value("SELECT pg_column_compression(ev_action) FROM pg_rewrite WHERE ev_class = 'dbo.lz4_v'::regclass"),
            "lz4");
  EXPECT_EQ(raw.Value("SELECT pg_column_compression(notes) FROM dbo.lz4_t"), "lz4");
  EXPECT_EQ(Scalar("SELECT Notes FROM lz4_v").ToString(), notes + "x");
}

TEST_F(PgProviderTest, SysobjectsReadsRunAsQueries) {
  Exec("CREATE TABLE sysobj_t (Id int PRIMARY KEY)");
  const std::string count = "SELECT COUNT(*) FROM sysobjects WHERE name = 'SYSOBJ_T' AND xtype = 'U'";
  EXPECT_EQ(Scalar(count).ToInt32(), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sysobjects WHERE xtype = 'PK' AND parent_obj = "
                   "(SELECT id FROM sysobjects WHERE name = 'sysobj_t')").ToInt32(), 1);
  for (int round = 0; round < 2; ++round)
    Exec("IF EXISTS (SELECT * FROM sysobjects WHERE name = 'sysobj_t') DROP TABLE sysobj_t");
  EXPECT_EQ(Scalar(count).ToInt32(), 0);
  for (int round = 0; round < 2; ++round)
    Exec("IF NOT EXISTS (SELECT * FROM sysobjects WHERE name = 'sysobj_t') CREATE TABLE sysobj_t (Id int, Flag bit)");
  EXPECT_EQ(Scalar(count).ToInt32(), 1);
}

TEST_F(PgProviderTest, MoneySumsAndAveragesAreExact) {
  Exec("CREATE TABLE gift_m (id int PRIMARY KEY, amount money)");
  Exec("CREATE TABLE split_m (pid int, amount money)");
  Exec("INSERT INTO gift_m VALUES (1, 35.73), (2, 0.3), (3, -0.01)");
  Exec("INSERT INTO split_m VALUES (1, 12.34), (1, 23.39), (2, 0.1), (2, 0.2), (3, 0.1), (3, -0.11)");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM gift_m WHERE amount = (SELECT SUM(amount) FROM split_m WHERE pid = gift_m.id)")
                .ToInt32(), 3);
  EXPECT_EQ(Scalar("SELECT SUM(amount) FROM split_m WHERE pid = 1").RawCurrency().scaled, 357300);
  EXPECT_EQ(Scalar("SELECT AVG(amount) FROM split_m WHERE pid = 2").RawCurrency().scaled, 1500);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM gift_m WHERE (SELECT AVG(amount) FROM split_m WHERE pid = 2) = 0.15").ToInt32(), 3);
}

// Amounts added and subtracted in a statement are exact on the server too (money is numeric there).
TEST_F(PgProviderTest, MoneyAdditionAndSubtractionAreExact) {
  Exec("CREATE TABLE pair_m (id int PRIMARY KEY, a money, b money, total money)");
  Exec("INSERT INTO pair_m VALUES (1, 12.34, 23.39, 35.73), (2, 0.1, 0.2, 0.3), (3, 1000000.07, -999999.99, 0.08), "
       "(4, 0.0001, 0.0002, 0.0003), (5, -0.11, 0.1, -0.01)");
  for (const char* where : {"a + b = total", "total - a = b", "total - a - b = 0", "a + b * 1 = total"})
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM pair_m WHERE ") + where).ToInt32(), 5) << where;
  EXPECT_EQ(Scalar("SELECT a + b FROM pair_m WHERE id = 1").RawCurrency().scaled, 357300);
}

// The same class of expressions as on the Jet provider: computed columns keep their types, bit
// columns hold 0/1 whatever the text wrote, SELECT … INTO copies keep their declarations.
TEST_F(PgProviderTest, ExpressionsAndCopiesKeepTheirTypes) {
  Exec("CREATE TABLE typed_t (Id int IDENTITY(1,1) PRIMARY KEY, D datetime, Amt money, Flag bit, N int, Name nvarchar(50))");
  Exec("INSERT INTO typed_t (D, Amt, Flag, N, Name) VALUES ('2/28/2024 10:30', 30, -1, 7, 'x')");
  Exec("INSERT INTO typed_t (D, Amt, Flag, N, Name) VALUES ('3/5/2024', 12.5, 0, 2, 'y')");
  struct Case {
    const char* sql;
    const char* value;
    com::VARTYPE type;
  };
  const Case cases[] = {
      {"SELECT 7 / 2", "3", com::VT_I4},  // T-SQL divides integers as integers
      {"SELECT Amt / 4 FROM typed_t WHERE Id = 1", "7.5", com::VT_CY},
      {"SELECT Amt * 2 FROM typed_t WHERE Id = 1", "60", com::VT_CY},
      {"SELECT DATEADD(d, 1, D) FROM typed_t WHERE Id = 2", "3/6/2024", com::VT_DATE},
      {"SELECT D + 1 FROM typed_t WHERE Id = 2", "3/6/2024", com::VT_DATE},
      {"SELECT Flag FROM typed_t WHERE Id = 1", "True", com::VT_BOOL},
      // -1 written into a bit column is stored as SQL Server stores it: 1.
      {"SELECT count(*) FROM typed_t WHERE Flag = 1", "1", com::VT_I4},
      {"SELECT Id FROM typed_t WHERE N = 2ORDER BY Id", "2", com::VT_I4},
      {"SELECT CAST(N AS bit) AS b FROM typed_t WHERE Id = 1", "True", com::VT_BOOL},
      {"SELECT CONVERT(bit, 0), Id FROM typed_t WHERE Id = 1", "False", com::VT_BOOL},
      {"SELECT CONVERT(tinyint, N) FROM typed_t WHERE Id = 1", "7", com::VT_UI1},
  };
  for (const Case& c : cases) {
    Variant v;
    try {
      v = Scalar(c.sql);
    } catch (const com::ComError& e) {
      ADD_FAILURE() << c.sql << ": " << e.description();
      continue;
    }
    EXPECT_EQ(v.ToDisplayString(), c.value) << c.sql;
    EXPECT_EQ(v.vt(), c.type) << c.sql;
  }
  Exec("UPDATE typed_t SET Flag = -1 WHERE Id = 2");
  EXPECT_EQ(Scalar("SELECT count(*) FROM typed_t WHERE Flag = 1").ToInt32(), 2);

  Exec("SELECT D, Amt, Flag, Name INTO typed_copy FROM typed_t WHERE Id = 1");
  auto rs = Exec("SELECT * FROM typed_copy");
  const std::pair<const char*, DataTypeEnum> types[] = {
      {"D", adDBTimeStamp}, {"Amt", adCurrency}, {"Flag", adBoolean}, {"Name", adVarWChar}};
  for (const auto& [field, type] : types) EXPECT_EQ(com::Get(rs->Default(Variant(field)), "Type").ToInt32(), type) << field;
  EXPECT_EQ(rs->Collect(Variant("Flag")).vt(), com::VT_BOOL);
  EXPECT_EQ(com::Get(rs->Default(Variant("Name")), "DefinedSize").ToInt32(), 50);
  Exec("INSERT INTO typed_copy (Flag) VALUES (-1)");
  EXPECT_EQ(Scalar("SELECT count(*) FROM typed_copy WHERE Flag = 1").ToInt32(), 2);
  // A temporary copy, inside a transaction.
  conn_->BeginTrans();
  Exec("SELECT Flag INTO #flags FROM typed_t");
  EXPECT_EQ(Scalar("SELECT Flag FROM #flags ORDER BY Flag").vt(), com::VT_BOOL);
  conn_->CommitTrans();

  // The bit rule follows the table's definition: a dropped column leaves the rest writable.
  Exec("ALTER TABLE typed_t ADD Done bit");
  Exec("INSERT INTO typed_t (Flag, Done) VALUES (5, -1)");
  EXPECT_EQ(Scalar("SELECT count(*) FROM typed_t WHERE Flag = 1 AND Done = 1").ToInt32(), 1);
  Exec("ALTER TABLE typed_t DROP COLUMN Flag");
  Exec("INSERT INTO typed_t (Done) VALUES (-1)");
  EXPECT_EQ(Scalar("SELECT count(*) FROM typed_t WHERE Done = 1").ToInt32(), 2);
  Exec("ALTER TABLE typed_t ADD Note nvarchar(20)");  // no bit added: the rule stays as it was
  Exec("INSERT INTO typed_t (Done, Note) VALUES (7, 'n')");
  EXPECT_EQ(Scalar("SELECT count(*) FROM typed_t WHERE Done = 1").ToInt32(), 3);
  // A bit column's type can change under the rule, which then leaves it out.
  Exec("ALTER TABLE typed_t ALTER COLUMN Done int");
  Exec("INSERT INTO typed_t (Done, Note) VALUES (7, 'm')");
  EXPECT_EQ(Scalar("SELECT Done FROM typed_t WHERE Note = 'm'").ToInt32(), 7);

  // Unknown names raise; a procedure that is a query is a view.
  EXPECT_EQ(HResultOf([&] { Scalar("SELECT [nosuchcolumn] FROM typed_t"); }), DB_E_ERRORSINCOMMAND);
  Exec("CREATE PROCEDURE vw_typed AS\r\nSELECT Id, Name FROM typed_t");
  EXPECT_EQ(Scalar("SELECT Name FROM vw_typed WHERE Id = 2").ToString(), "y");
  Exec("DROP PROCEDURE vw_typed");
  EXPECT_EQ(HResultOf([&] { Scalar("SELECT Name FROM vw_typed"); }), DB_E_NOTABLE);
}

TEST_F(PgProviderTest, CommandParametersAndRequery) {
  Exec("CREATE TABLE params_t (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(50), Active bit, Amount money, "
       "Entered datetime)");
  Variant args[] = {Variant("O'Brien; DROP TABLE params_t"), Variant(true), Variant::FromCurrencyScaled(50000),
                    Variant::FromDate(45474.5)};
  detail::PgEngine& e = dynamic_cast<detail::PgEngine&>(conn_->engine());
  e.RunText("INSERT INTO params_t (Name, Active, Amount, Entered) VALUES (?, ?, ?, ?)", args, nullptr);
  auto rs = com::MakeObject<Recordset>();
  rs->Open(Variant("SELECT Name, Active, Amount, Entered FROM params_t"), Variant(conn_), std::nullopt, std::nullopt,
           std::nullopt);
  EXPECT_EQ(rs->Collect(Variant("Name")).ToString(), "O'Brien; DROP TABLE params_t");
  EXPECT_TRUE(rs->Collect(Variant("Active")).ToBool());
  EXPECT_EQ(rs->Collect(Variant("Amount")).RawCurrency().scaled, 50000);
  EXPECT_DOUBLE_EQ(rs->Collect(Variant("Entered")).RawDate().days, 45474.5);
  Exec("INSERT INTO params_t (Name) VALUES ('second')");
  rs->Requery(com::Missing());
  EXPECT_EQ(rs->RecordCount(), 2);
  // A text that cannot be used whole is refused with a clear message, not cut or passed on.
  for (const std::string& text : {std::string("a\0b", 3), std::string("a\xff")}) {
    Variant bad[] = {Variant(text)};
    std::string why;
    EXPECT_EQ(HResultOf([&] { e.RunText("SELECT COUNT(*) FROM params_t WHERE Name LIKE ? + '%'", bad, nullptr); }, &why),
              DB_E_CANTCONVERTVALUE);
    EXPECT_NE(why.find(text.size() == 3 ? "NUL character" : "not valid UTF-8"), std::string::npos) << why;
    EXPECT_EQ(HResultOf([&] { Scalar("SELECT COUNT(*) FROM params_t WHERE Name LIKE '" + text + "%'"); }, &why),
              DB_E_ERRORSINCOMMAND);
    EXPECT_NE(why.find("Invalid character"), std::string::npos) << why;
  }
  // A command naming a procedure (adCmdStoredProc) calls it with its parameters, bound.
  Exec("CREATE FUNCTION sp_params_rename(integer, text) RETURNS integer LANGUAGE sql AS "
       "'UPDATE params_t SET name = $2 WHERE id = $1; SELECT 1'");
  auto cmd = com::MakeObject<Command>();
  Variant c(cmd);
  com::PutRef(c, "ActiveConnection", Variant(conn_));
  com::Put(c, "CommandText", "sp_params_rename");
  com::Put(c, "CommandType", adCmdStoredProc);
  auto params = com::Get(c, "Parameters");
  com::Call(params, "Append", com::Call(c, "CreateParameter", "@id", adInteger, adParamInput, 4, 2));
  com::Call(params, "Append", com::Call(c, "CreateParameter", "@name", adVarWChar, adParamInput, 50, "x'); DROP TABLE params_t; --"));
  com::Call(c, "Execute");
  EXPECT_EQ(Scalar("SELECT Name FROM params_t WHERE Id = 2").ToString(), "x'); DROP TABLE params_t; --");
}

// A LIKE on a text column matches without regard to case, as SQL Server's does, and a prefix
// search reads an index: every index on a text column has its prefix index beside it, made with
// the index, or at the first open of a database made before.
TEST_F(PgProviderTest, PrefixSearchesReadAnIndexAndIgnoreCase) {
  testing_support::PgServer::Shared().CreateDatabase("ado_pg_prefix_old");
  {
    testing_support::PgClient old("ado_pg_prefix_old");
    ASSERT_EQ(old.Exec("CREATE EXTENSION IF NOT EXISTS citext; CREATE SCHEMA dbo; "
                       "CREATE TABLE dbo.names_old (id int PRIMARY KEY, display citext); "
                       "CREATE INDEX names_old_display ON dbo.names_old (display)"),
              "");
  }
  testing_support::PgClient raw("ado_pg");
  struct Case {
    const char* database;
    const char* table;
  };
  for (const Case& c : {Case{"ado_pg", "names_new"}, Case{"ado_pg_prefix_old", "names_old"}}) {
    auto conn = Open(c.database);
    const std::string t = c.table;
    if (t == "names_new") {
      Variant n;
      conn->Execute("CREATE TABLE names_new (id int PRIMARY KEY, display nvarchar(100))", n, com::Missing());
      conn->Execute("CREATE INDEX idx_names_new_display ON names_new (display)", n, com::Missing());
    }
    Variant n;
    conn->Execute("INSERT INTO " + t + " (id, display) SELECT g, 'Filler ' + CAST(g AS varchar(10)) FROM "
                  "generate_series(1, 20000) g", n, com::Missing());
    conn->Execute("INSERT INTO " + t + " (id, display) VALUES (30001, 'Kabir'), (30002, 'KABLE'), (30003, 'kab'), "
                  "(30004, 'Kac'), (30005, 'Ka'), (30006, 'O''Kab')", n, com::Missing());
    EXPECT_EQ(ScalarOn(*conn, "SELECT COUNT(*) FROM " + t + " WHERE display LIKE 'Kab%'").ToInt32(), 3) << t;
    EXPECT_EQ(ScalarOn(*conn, "SELECT COUNT(*) FROM " + t + " x WHERE x.display NOT LIKE 'kab%'").ToInt32(), 20003) << t;
    EXPECT_EQ(ScalarOn(*conn, "SELECT COUNT(*) FROM " + t + " WHERE display LIKE '%KAB%'").ToInt32(), 4) << t;
    Variant prefix[] = {Variant("kAB%")};
    detail::PgEngine& e = dynamic_cast<detail::PgEngine&>(conn->engine());
    ado::detail::ResultSet rows;
    e.RunText("SELECT id FROM " + t + " WHERE display LIKE ? ORDER BY id", prefix, &rows);
    EXPECT_EQ(rows.rows, 3u) << t;

    testing_support::PgClient plan(c.database);
    plan.Exec("ANALYZE dbo." + t);
    const std::string translated = sql::Translate("SELECT TOP 50 id, display FROM " + t +
                                                      " WHERE display LIKE 'Kab%' ORDER BY display",
                                                  sql::Dialect::TSql, sql::Target::PostgreSQL);
    std::string explained;
    for (const auto& row : plan.Rows("SET search_path = dbo, public, tsql; EXPLAIN " + translated)) explained += row[0] + "\n";
    EXPECT_NE(explained.find(t + "_display_prefix"), std::string::npos) << explained;
  }
}

TEST_F(PgProviderTest, ClientRecordSetsWriteBack) {
  Exec("CREATE TABLE write_t (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(50), Active bit DEFAULT 1, "
       "Amount money)");
  Exec("CREATE TABLE keyless_t (Code nvarchar(5), Label nvarchar(20))");
  Exec("INSERT INTO keyless_t VALUES ('a', 'same'), ('a', 'same')");
  auto open = [&](const std::string& sql, std::int32_t lock) {
    auto rs = com::MakeObject<Recordset>();
    rs->Open(Variant(sql), Variant(conn_), adOpenKeyset, lock, std::nullopt);
    return rs;
  };
  auto rs = open("SELECT * FROM write_t WHERE 1 = 0", adLockOptimistic);
  rs->AddNew(com::Missing(), com::Missing());
  rs->SetValue(*rs->FieldIndex("Name"), Variant("Dee"));
  rs->SetValue(*rs->FieldIndex("Amount"), Variant(12.5));
  rs->Update(com::Missing(), com::Missing());
  EXPECT_EQ(rs->Value(*rs->FieldIndex("Id")).ToInt32(), 1);  // INSERT … RETURNING
  EXPECT_EQ(rs->Value(*rs->FieldIndex("Active")).vt(), com::VT_BOOL);
  EXPECT_TRUE(rs->Value(*rs->FieldIndex("Active")).RawBool());  // the column's default
  EXPECT_EQ(Scalar("SELECT @@IDENTITY").ToInt32(), 1);
  rs->SetValue(*rs->FieldIndex("Active"), Variant(false));
  rs->Update(com::Missing(), com::Missing());
  EXPECT_EQ(Scalar("SELECT Active FROM write_t WHERE Id = 1").ToInt32(), 0);
  rs->Delete(com::Missing());
  EXPECT_EQ(Scalar("SELECT count(*) FROM write_t").ToInt32(), 0);

  // Without a key, one row among equals changes.
  auto keyless = open("SELECT Code, Label FROM keyless_t", adLockOptimistic);
  keyless->SetValue(1, Variant("changed"));
  keyless->Update(com::Missing(), com::Missing());
  EXPECT_EQ(Scalar("SELECT count(*) FROM keyless_t WHERE Label = 'changed'").ToInt32(), 1);

  // A batch that fails leaves nothing, inside a transaction or not.
  Exec("CREATE TABLE codes_t (Code nvarchar(5) PRIMARY KEY)");
  Exec("INSERT INTO codes_t VALUES ('A')");
  for (bool inTransaction : {false, true}) {
    if (inTransaction) conn_->BeginTrans();
    auto batch = open("SELECT Code FROM codes_t", adLockBatchOptimistic);
    batch->AddNew(Variant("Code"), Variant("B"));
    batch->AddNew(Variant("Code"), Variant("a"));  // a duplicate without regard to case
    EXPECT_NE(HResultOf([&] { batch->UpdateBatch(com::Missing()); }), com::S_OK);
    EXPECT_EQ(Scalar("SELECT count(*) FROM codes_t").ToInt32(), 1) << inTransaction;
    if (inTransaction) conn_->CommitTrans();
  }
}

TEST_F(PgProviderTest, ErrorsBecomeTheProvidersHResults) {
  Exec("CREATE TABLE errors_t (Id int PRIMARY KEY, Name nvarchar(20) NOT NULL)");
  Exec("INSERT INTO errors_t (Id, Name) VALUES (1, 'a')");
  const servertest::ErrorCase cases[] = {
      {"INSERT INTO errors_t (Id, Name) VALUES (1, 'b')", DB_E_INTEGRITYVIOLATION},  // duplicate key
      {"INSERT INTO errors_t (Id) VALUES (2)", DB_E_INTEGRITYVIOLATION},              // NOT NULL
      {"SELECT * FROM no_such_table", DB_E_NOTABLE},
      {"SELECT FROM WHERE", DB_E_ERRORSINCOMMAND},
      {"SELECT CONVERT(int, 'abc')", DB_E_CANTCONVERTVALUE},
  };
  servertest::ExpectStatementErrors(*conn_, cases);
}

TEST_F(PgProviderTest, PermissionAndConnectFailures) {
  testing_support::PgClient admin("ado_pg");
  admin.Exec("DROP ROLE IF EXISTS bv_reader");
  ASSERT_EQ(admin.Exec("CREATE ROLE bv_reader LOGIN"), "");
  Exec("CREATE TABLE secret_t (Id int PRIMARY KEY)");
  ASSERT_EQ(admin.Exec("GRANT USAGE ON SCHEMA dbo TO bv_reader"), "");
  auto reader = Open("ado_pg", "OFFICE-PC", "bv_reader");
  Variant n;
  EXPECT_EQ(HResultOf([&] { reader->Execute("SELECT * FROM secret_t", n, com::Missing()); }), DB_SEC_E_PERMISSIONDENIED);
  auto c = com::MakeObject<Connection>();
  std::string text;
  EXPECT_EQ(HResultOf([&] { c->Open(Variant(SqlServerString("no_such_database")), com::Missing(), com::Missing(),
                                    com::Missing()); }, &text),
            com::E_FAIL);
  EXPECT_NE(text.find("SQL Server does not exist or access is denied"), std::string::npos) << text;
  EXPECT_EQ(c->State(), adStateClosed);
}

TEST_F(PgProviderTest, TransactionsSurviveAFailedStatement) {
  Exec("CREATE TABLE trans_t (Id int PRIMARY KEY)");
  EXPECT_EQ(conn_->BeginTrans(), 1);
  Exec("INSERT INTO trans_t VALUES (1)");
  EXPECT_EQ(HResultOf([&] { Exec("INSERT INTO trans_t VALUES (1)"); }), DB_E_INTEGRITYVIOLATION);
  Exec("INSERT INTO trans_t VALUES (2)");
  conn_->CommitTrans();
  EXPECT_EQ(Scalar("SELECT count(*) FROM trans_t").ToInt32(), 2);

  conn_->BeginTrans();
  Exec("INSERT INTO trans_t VALUES (3)");
  conn_->RollbackTrans();
  conn_->BeginTrans();
  Exec("INSERT INTO trans_t VALUES (4)");
  conn_->MarkTransactionDoomed("a step failed");
  EXPECT_EQ(HResultOf([&] { conn_->CommitTrans(); }), com::E_FAIL);
  EXPECT_EQ(Scalar("SELECT count(*) FROM trans_t").ToInt32(), 2);
  EXPECT_EQ(HResultOf([&] { conn_->CommitTrans(); }), XACT_E_NOTRANSACTION);
  // Outside a transaction there is nothing to doom: the next one commits.
  conn_->MarkTransactionDoomed("nothing open");
  conn_->BeginTrans();
  Exec("INSERT INTO trans_t VALUES (4)");
  conn_->CommitTrans();
  Exec("DELETE FROM trans_t WHERE Id = 4");

  // A savepoint of the caller's own is not released by the statement guard.
  conn_->BeginTrans();
  Exec("SAVEPOINT mine");
  Exec("INSERT INTO trans_t VALUES (5)");
  Exec("ROLLBACK TO SAVEPOINT mine");
  Exec("INSERT INTO trans_t VALUES (6)");
  conn_->CommitTrans();
  EXPECT_EQ(Scalar("SELECT count(*) FROM trans_t WHERE Id >= 5").ToInt32(), 1);
  // A transaction the server aborted is never reported as committed.
  conn_->BeginTrans();
  Exec("INSERT INTO trans_t VALUES (7)");
  EXPECT_EQ(HResultOf([&] { Exec("ROLLBACK TO SAVEPOINT never_made"); }), DB_E_ERRORSINCOMMAND);
  std::string why;
  EXPECT_EQ(HResultOf([&] { conn_->CommitTrans(); }, &why), com::E_FAIL);
  EXPECT_NE(why.find("rolled back"), std::string::npos) << why;
  EXPECT_EQ(Scalar("SELECT count(*) FROM trans_t WHERE Id = 7").ToInt32(), 0);
}

// A command's inserts in one transaction, a few of them failing: each failure undoes only its own
// row wherever it falls (the transaction's first statement, one after another, around every
// sixteenth, where the statements' savepoints are folded into the transaction), and a nested
// level and the caller's own savepoint met among them keep their meaning.
TEST_F(PgProviderTest, FailedInsertsAmongManyUndoOnlyThemselves) {
  Exec("CREATE TABLE many_t (Id int PRIMARY KEY)");
  Exec("INSERT INTO many_t (Id) VALUES (1000)");
  auto cmd = com::MakeObject<Command>();
  cmd->SetActiveConnection(Variant(conn_));
  cmd->SetCommandText("INSERT INTO many_t (Id) VALUES (?)");
  auto params = cmd->GetParameters();
  params->Append(Variant(cmd->CreateParameter(Variant("id"), Variant(std::int32_t{adInteger}),
                                              Variant(std::int32_t{adParamInput}), Variant(std::int32_t{4}),
                                              Variant(std::int32_t{0}))));
  const std::set<int> failing = {0, 1, 2, 15, 16, 17, 18, 31, 32, 33, 34, 47, 48, 49, 61, 70};
  std::set<int> expected = {1000};
  conn_->BeginTrans();
  for (int i = 0; i < 80; ++i) {
    SCOPED_TRACE(i);
    if (i == 40) conn_->BeginTrans();   // rows 40-44 in a level rolled back
    if (i == 50) Exec("SAVEPOINT mine");  // rows 50-54 undone by the caller's own rollback
    if (i == 60) conn_->BeginTrans();   // rows 60-64 in a level committed into the transaction
    const bool fails = failing.contains(i);
    params->Item(Variant(std::int32_t{0}))->SetValue(Variant(std::int32_t{fails ? 1000 : i}));
    Variant affected;
    if (fails) {
      EXPECT_EQ(HResultOf([&] { cmd->Execute(affected, com::Missing(), Variant(std::int32_t{adExecuteNoRecords})); }),
                DB_E_INTEGRITYVIOLATION);
    } else {
      cmd->Execute(affected, com::Missing(), Variant(std::int32_t{adExecuteNoRecords}));
      EXPECT_EQ(affected.ToInt32(), 1);
      if ((i < 40 || i > 44) && (i < 50 || i > 54)) expected.insert(i);
    }
    if (i == 44) conn_->RollbackTrans();
    if (i == 54) Exec("ROLLBACK TO SAVEPOINT mine");
    if (i == 64) conn_->CommitTrans();
  }
  conn_->CommitTrans();
  std::set<int> left;
  for (auto rs = Exec("SELECT Id FROM many_t"); !rs->EOF_(); rs->MoveNext())
    left.insert(rs->Collect(Variant(std::int32_t{0})).ToInt32());
  EXPECT_EQ(left, expected);
}

// Inside a transaction the session's identity is read with each insert, and SELECT @@IDENTITY
// answers what the server would: the insert's identity, the earlier one after an insert into a
// table without one, and what any statement run since made it.
TEST_F(PgProviderTest, IdentityAfterAnInsertIsTheSessions) {
  Exec("CREATE TABLE ident_a (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(20))");
  Exec("CREATE TABLE ident_b (Id int IDENTITY(100,1) PRIMARY KEY, Name nvarchar(20))");
  Exec("CREATE TABLE ident_plain (Name nvarchar(20))");
  conn_->engine().Run("CREATE SEQUENCE ident_seq START 500", {}, nullptr);
  conn_->BeginTrans();
  struct Step {
    const char* statement;  // engine text when it starts with "!"
    std::int32_t identity;
  };
  const Step steps[] = {
      {"INSERT INTO ident_a (Name) VALUES ('a')", 1},
      {"INSERT INTO ident_plain (Name) VALUES ('p')", 1},
      {"INSERT INTO ident_b (Name) VALUES ('b')", 100},
      {"INSERT INTO ident_a (Name) VALUES ('c')", 2},
      {"!SELECT nextval('ident_seq')", 500},
      {"INSERT INTO ident_a (Name) SELECT Name FROM ident_b", 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.statement);
    if (s.statement[0] == '!') conn_->engine().Run(s.statement + 1, {}, nullptr);
    else Exec(s.statement);
    EXPECT_EQ(Scalar("SELECT @@IDENTITY").ToInt32(), s.identity);
    EXPECT_EQ(Scalar("SELECT @@IDENTITY").ToInt32(), s.identity);  // asked again: the server's answer
  }
  conn_->CommitTrans();
  EXPECT_EQ(Scalar("SELECT count(*) FROM ident_a").ToInt32(), 3);
}

// Inserts of one text run again and again without their identity asked, then asked after some:
// each answer is the identity of the insert just run, whether it was read ahead or asked alone.
TEST_F(PgProviderTest, IdentityAnswersStayTheSessionsAfterInsertsThatNeverAsked) {
  Exec("CREATE TABLE ident_loop (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(20))");
  Exec("CREATE TABLE ident_other (Id int IDENTITY(50,1) PRIMARY KEY, Name nvarchar(20))");
  const std::string loop = "INSERT INTO ident_loop (Name) VALUES ('x')", other = "INSERT INTO ident_other (Name) VALUES ('y')";
  struct Step {
    const std::string& insert;
    int times;
    std::int32_t identity;  // asked after the last insert; 0: not asked
  };
  const Step steps[] = {
      {loop, 5, 0}, {loop, 1, 6}, {loop, 1, 7}, {other, 3, 0}, {loop, 2, 9}, {other, 1, 53}, {loop, 1, 0}, {other, 1, 54},
  };
  conn_->BeginTrans();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.insert + " x" + std::to_string(s.times));
    for (int i = 0; i < s.times; ++i) Exec(s.insert);
    if (s.identity) {
      EXPECT_EQ(Scalar("SELECT @@IDENTITY").ToInt32(), s.identity);
    }
  }
  conn_->CommitTrans();
  EXPECT_EQ(Scalar("SELECT @@IDENTITY").ToInt32(), 54);
  EXPECT_EQ(Scalar("SELECT count(*) FROM ident_loop").ToInt32(), 10);
}

// An insert whose identity cannot be read beside it (the support function failing) is still
// made once, and the failure is the identity query's own.
TEST_F(PgProviderTest, AnInsertStandsWhenItsIdentityCannotBeRead) {
  Exec("CREATE TABLE ident_f (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(20))");
  detail::ResultSet saved;
  conn_->engine().Run("SELECT pg_get_functiondef('tsql.identity()'::regprocedure)", {}, &saved);
  const std::string definition = saved.cells[0].ToString();
  auto other = Open("ado_pg");
  other->engine().Run("CREATE OR REPLACE FUNCTION tsql.identity() RETURNS bigint LANGUAGE plpgsql VOLATILE AS "
                      "$$ BEGIN RAISE EXCEPTION 'no identity here'; END $$",
                      {}, nullptr);
  other->BeginTrans();
  Variant n;
  other->Execute("INSERT INTO ident_f (Name) VALUES ('once')", n, com::Missing());
  other->Execute("INSERT INTO ident_f (Name) VALUES ('twice')", n, com::Missing());
  EXPECT_EQ(HResultOf([&] { ScalarOn(*other, "SELECT @@IDENTITY"); }), DB_E_ERRORSINCOMMAND);
  other->CommitTrans();
  other->engine().Run(definition, {}, nullptr);
  EXPECT_EQ(Scalar("SELECT count(*) FROM ident_f").ToInt32(), 2);
  EXPECT_EQ(Scalar("SELECT count(DISTINCT Name) FROM ident_f").ToInt32(), 2);
}

// Each row opens three levels, each inserting its own row, and closes them from the inside out,
// rolling back at one level (0: none) and failing a statement at another: an inner rollback
// undoes only its level and those inside it, an inner commit never ends the outer transaction.
TEST_F(PgProviderTest, NestedTransactionsRollBackOnlyTheirLevel) {
  Exec("CREATE TABLE nest_t (Id int PRIMARY KEY)");
  struct Case { int rollbackAt; int failAt; std::set<int> left; };
  const Case cases[] = {{0, 0, {1, 2, 3}}, {3, 0, {1, 2}}, {2, 0, {1}}, {1, 0, {}},
                        {0, 2, {1, 2, 3}}, {3, 3, {1, 2}}, {2, 3, {1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("rollback at " + std::to_string(c.rollbackAt) + ", failure at " + std::to_string(c.failAt));
    Exec("DELETE FROM nest_t");
    for (int level = 1; level <= 3; ++level) {
      EXPECT_EQ(conn_->BeginTrans(), level);
      Exec("INSERT INTO nest_t VALUES (" + std::to_string(level) + ")");
      if (level == c.failAt) {
        EXPECT_EQ(HResultOf([&] { Exec("INSERT INTO nest_t VALUES (1)"); }), DB_E_INTEGRITYVIOLATION);
      }
    }
    for (int level = 3; level >= 1; --level) {
      if (level == c.rollbackAt) conn_->RollbackTrans();
      else conn_->CommitTrans();
      // The outer transaction is still open: a second connection sees nothing yet.
      if (level > 1) {
        EXPECT_EQ(ScalarOn(*Open("ado_pg"), "SELECT count(*) FROM nest_t").ToInt32(), 0);
      }
    }
    std::set<int> left;
    for (auto rs = Exec("SELECT Id FROM nest_t"); !rs->EOF_(); rs->MoveNext())
      left.insert(rs->Collect(Variant(std::int32_t{0})).ToInt32());
    EXPECT_EQ(left, c.left);
  }
  EXPECT_EQ(HResultOf([&] { conn_->RollbackTrans(); }), XACT_E_NOTRANSACTION);
}

// The command time-out set inside a transaction survives the transaction's rollback, at any
// level.
TEST_F(PgProviderTest, CommandTimeoutOutlivesARollback) {
  for (int levels : {1, 2}) {
    SCOPED_TRACE(levels);
    conn_->SetCommandTimeout(30);
    for (int i = 0; i < levels; ++i) conn_->BeginTrans();
    conn_->SetCommandTimeout(7);
    conn_->RollbackTrans();
    EXPECT_EQ(Scalar("SELECT current_setting('statement_timeout')").ToString(), "7s");
    if (levels == 2) conn_->RollbackTrans();
    EXPECT_EQ(Scalar("SELECT current_setting('statement_timeout')").ToString(), "7s");
  }
}

// The server ends the session (an administrator's pg_terminate_backend) or goes away at once
// (immediate shutdown, where libpq's own status still says "ok"): the statement that meets it
// fails with the provider's message and is not sent again, and the connection reports itself
// closed, whether the statement reads rows or not and inside a transaction or not; once the
// server is back it opens again, without the lost transaction.
TEST_F(PgProviderTest, EndedSessionReportsTheConnectionClosed) {
  struct Ending {
    const char* name;
    const char* message;
    bool serverStays;
  };
  const Ending endings[] = {
      {"session terminated", "terminating connection due to administrator command", true},
      {"server stopped", "server closed the connection unexpectedly", false},
  };
  const char* statements[] = {"SELECT COUNT(*) FROM end_t", "INSERT INTO end_t (id) VALUES (1)"};
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    std::optional<PgServer> own;
    if (!ending.serverStays) own.emplace();
    PgServer& server = own ? *own : PgServer::Shared();
    server.CreateDatabase("ado_pg_end");
    Variant n;
    Open("ado_pg_end", "OFFICE-PC", PgServer::kUser, server)->Execute("CREATE TABLE end_t (id int)", n, com::Missing());
    struct Session {
      const char* statement;
      bool inTransaction;
      com::ComPtr<Connection> connection;
    };
    std::vector<Session> sessions;
    for (const char* statement : statements)
      for (bool inTransaction : {false, true}) {
        sessions.push_back({statement, inTransaction, Open("ado_pg_end", "OFFICE-PC", PgServer::kUser, server)});
        if (inTransaction) sessions.back().connection->BeginTrans();
        EXPECT_EQ(sessions.back().connection->State(), adStateOpen);
      }
    if (own) {
      own->Stop();
    } else {
      testing_support::PgClient("postgres").Rows(
          "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = 'ado_pg_end'");
    }
    for (Session& s : sessions) {
      SCOPED_TRACE(std::string(s.statement) + (s.inTransaction ? ", in a transaction" : ""));
      Connection& c = *s.connection;
      std::string text;
      EXPECT_EQ(HResultOf([&] { c.Execute(s.statement, n, com::Missing()); }, &text), com::E_FAIL);
      EXPECT_NE(text.find("General network error"), std::string::npos) << text;
      EXPECT_NE(text.find(ending.message), std::string::npos) << text;
      EXPECT_EQ(c.State(), adStateClosed);
      c.Close();  // quietly: the owner had it open
      if (!ending.serverStays) continue;
      c.Open(com::Missing(), com::Missing(), com::Missing(), com::Missing());
      EXPECT_EQ(c.State(), adStateOpen);
      EXPECT_EQ(c.BeginTrans(), 1);  // the lost transaction went with its session
      c.RollbackTrans();
    }
    if (ending.serverStays) {  // the failed inserts never reached the table
      EXPECT_EQ(ScalarOn(*Open("ado_pg_end"), "SELECT COUNT(*) FROM end_t").ToInt32(), 0);
    }
  }
}

TEST_F(PgProviderTest, MasterIsTheServersMaintenanceDatabase) {
  auto master = Open("master");
  EXPECT_EQ(master->State(), adStateOpen);
  EXPECT_EQ(ScalarOn(*master, "SELECT DB_NAME()").ToString(), "postgres");
  Exec("USE [Master]");
  EXPECT_EQ(Scalar("SELECT DB_NAME()").ToString(), "postgres");
}

// Two programs of this computer: each counts the other's session and not its own.
TEST_F(PgProviderTest, OtherSessionsLeaveOutOnlyTheReader) {
  PgServer::Shared().CreateDatabase("ado_pg_sessions");
  auto a = Open("ado_pg_sessions");
  Variant n;
  const std::string where = " FROM master.dbo.sysprocesses WHERE DB_NAME(dbid) = 'ado_pg_sessions' AND dbid > 0 AND "
                            "spid <> @@SPID AND Lower(Rtrim(LTrim(program_name))) = 'benivo'";
  auto others = [&](Connection& c) { return ScalarOn(c, "SELECT count(*)" + where).ToInt32(); };
  EXPECT_EQ(others(*a), 0);
  {
    auto b = Open("ado_pg_sessions");
    EXPECT_EQ(others(*a), 1);
    EXPECT_EQ(others(*b), 1);
    auto hosts = a->Execute("SELECT DISTINCT hostname" + where, n, com::Missing());
    ASSERT_FALSE(hosts->EOF_());
    EXPECT_EQ(hosts->Collect(Variant("hostname")).ToString(), "OFFICE-PC");
    hosts->MoveNext();
    EXPECT_TRUE(hosts->EOF_());
    EXPECT_NE(ScalarOn(*a, "SELECT @@SPID").ToInt32(), ScalarOn(*b, "SELECT @@SPID").ToInt32());
    b->Close();
  }
  int left = others(*a);
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       left != 0 && std::chrono::steady_clock::now() < end; left = others(*a))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(left, 0);
}

TEST_F(PgProviderTest, TwoComputersTakeTheSameRecordLock) {
  Exec("CREATE TABLE INTERNAL_record_locks (Id int IDENTITY(1,1) PRIMARY KEY, [key] nvarchar(255) NOT NULL, "
       "[record] int NOT NULL, computer nvarchar(50), CONSTRAINT uq_lock UNIQUE ([key], [record]))");
  auto a = Open("ado_pg", "PC-A"), b = Open("ado_pg", "PC-B");
  const std::string take = "INSERT INTO INTERNAL_record_locks ([key], [record], computer) VALUES ('donor', 7, 'PC-A')";
  Variant n;
  a->Execute(take, n, com::Missing());
  EXPECT_EQ(HResultOf([&] { b->Execute(take, n, com::Missing()); }), DB_E_INTEGRITYVIOLATION);
  // Who holds it is still connected: the stale-lock test finds its sessions.
  auto count = [&](Connection& c, const std::string& sql) {
    return c.Execute(sql, n, com::Missing())->Collect(Variant(std::int32_t{0})).ToInt32();
  };
  const std::string where = " FROM master.dbo.sysprocesses WHERE DB_NAME(dbid) = 'ado_pg' AND dbid > 0 AND ";
  EXPECT_EQ(count(*b, "SELECT count(*)" + where + "hostname = 'PC-A' AND Lower(Rtrim(LTrim(program_name))) = 'benivo'"), 1);
  EXPECT_EQ(count(*b, "SELECT count(*)" + where + "hostname = 'PC-GONE' AND Lower(Rtrim(LTrim(program_name))) = 'benivo'"), 0);
  EXPECT_GE(count(*b, "SELECT count(DISTINCT hostname)" + where +
                          "hostname <> '' AND Lower(Rtrim(LTrim(program_name))) = 'benivo'"), 3);
  auto others = b->Execute("SELECT DISTINCT hostname" + where +
                               "hostname <> '' AND hostname <> 'PC-B' AND Lower(Rtrim(LTrim(program_name))) = 'benivo'",
                           n, com::Missing());
  std::set<std::string> hosts;
  for (; !others->EOF_(); others->MoveNext()) hosts.insert(others->Collect(Variant("hostname")).ToString());
  EXPECT_EQ(hosts, (std::set<std::string>{"OFFICE-PC", "PC-A"}));
  a->Close();
  // The server drops a closed session from its activity view a moment after the client has
  // gone, so wait for it (with a deadline) rather than race it.
  const std::string heldByA = "SELECT count(*)" + where + "hostname = 'PC-A' AND Lower(Rtrim(LTrim(program_name))) = 'benivo'";
  int left = count(*b, heldByA);
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       left != 0 && std::chrono::steady_clock::now() < end; left = count(*b, heldByA))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(left, 0);
}

TEST_F(PgProviderTest, CatalogHooks) {
  Exec("CREATE TABLE keyed_t (Id int PRIMARY KEY)");
  Exec("CREATE TABLE unkeyed_t (Id int)");
  Exec("CREATE TABLE temp_scratch (Id int PRIMARY KEY)");
  auto names = [&](const std::string& sql, const char* column) {
    std::set<std::string> out;
    for (auto rs = Exec(sql); !rs->EOF_(); rs->MoveNext()) out.insert(rs->Collect(Variant(column)).ToString());
    return out;
  };
  auto tables = names("SELECT name FROM sysobjects WHERE type = 'U' AND Left(name,4) <> 'temp' ORDER BY name", "name");
  EXPECT_TRUE(tables.count("keyed_t") && tables.count("unkeyed_t"));
  EXPECT_FALSE(tables.count("temp_scratch"));
  auto unkeyed = names("SELECT tbl.name FROM sys.indexes idx INNER JOIN sys.tables tbl ON idx.object_id = tbl.object_id "
                       "GROUP BY tbl.name HAVING MAX(CASE WHEN idx.is_primary_key=0 THEN 0 ELSE 1 END) = 0",
                       "name");
  EXPECT_TRUE(unkeyed.count("unkeyed_t"));
  EXPECT_FALSE(unkeyed.count("keyed_t"));

  // The key read back and rebuilt under its name, as the upgrade does.
  Exec("CREATE TABLE pair_t (A int NOT NULL, B int NOT NULL, C int, CONSTRAINT [pair_pk] PRIMARY KEY (B, A))");
  Exec("CREATE INDEX idx_c ON pair_t (C)");
  auto key = Exec("SELECT CONSTRAINT_NAME, COLUMN_NAME FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE WHERE "
                  "OBJECTPROPERTY(OBJECT_ID(constraint_name), 'IsPrimaryKey') = 1 AND table_name = 'pair_t' "
                  "ORDER BY ORDINAL_POSITION ASC");
  std::vector<std::string> keyColumns;
  for (; !key->EOF_(); key->MoveNext()) {
    EXPECT_EQ(key->Collect(Variant("CONSTRAINT_NAME")).ToString(), "pair_pk");
    keyColumns.push_back(key->Collect(Variant("COLUMN_NAME")).ToString());
  }
  EXPECT_EQ(keyColumns, (std::vector<std::string>{"b", "a"}));
  Exec("ALTER TABLE [pair_t] DROP CONSTRAINT [pair_pk]");
  Exec("ALTER TABLE [pair_t] ADD CONSTRAINT [pair_pk] PRIMARY KEY CLUSTERED([B],[A])");
  EXPECT_TRUE(Exec("SELECT sys.default_constraints.name as ColumnName FROM sys.columns INNER JOIN "
                   "sys.default_constraints ON sys.default_constraints.object_id = sys.columns.default_object_id "
                   "WHERE OBJECT_NAME(parent_object_id) = 'pair_t' AND sys.columns.name = 'C'")
                  ->EOF_());
  // A read of one table's key indexes is not the list of tables without a key: it names the key.
  EXPECT_EQ(names("SELECT idx.name FROM sys.indexes idx INNER JOIN sys.tables tbl ON idx.object_id = "
                  "tbl.object_id WHERE idx.is_primary_key = 1 AND tbl.name = 'pair_t'", "name"),
            (std::set<std::string>{"pair_pk"}));
  Exec("DROP INDEX [idx_c] ON [pair_t]");
  EXPECT_EQ(HResultOf([&] { Exec("SELECT * FROM sys.objects WHERE name = 'x'"); }), DB_E_ERRORSINCOMMAND);

  const std::string exists = "SELECT count(*) FROM master.dbo.sysdatabases WHERE [name] = 'ado_pg_made'";
  const std::string listed = "SELECT * FROM master..sysdatabases WHERE name NOT IN ('master', 'tempdb', 'model', "
                             "'msdb','ReportServer','ReportServerTempDB') ORDER BY name ASC";
  EXPECT_EQ(Scalar(exists).ToInt32(), 0);
  Exec("CREATE DATABASE [ado_pg_made]");
  EXPECT_EQ(Scalar(exists).ToInt32(), 1);
  EXPECT_TRUE(names(listed, "name").count("ado_pg_made"));
  EXPECT_FALSE(names(listed, "name").count("postgres"));
  {
    auto made = Open("ado_pg_made");  // a new database gets the support schema when opened
    Variant n;
    EXPECT_EQ(made->Execute("SELECT ISNULL(NULL, 'x') + 'y'", n, com::Missing())->Collect(Variant(std::int32_t{0})).ToString(), "xy");
  }
  // A name that would end the identifier stays one name.
  EXPECT_EQ(HResultOf([&] { Exec("DROP DATABASE [ado_pg_made\"; DROP DATABASE ado_pg; --]"); }), DB_E_ERRORSINCOMMAND);
  Exec("DROP DATABASE ado_pg_made");
  EXPECT_EQ(Scalar(exists).ToInt32(), 0);
  // Made again under the same name, in the same process: it gets the support schema again
  // (text columns are of its case-blind type).
  Exec("CREATE DATABASE [ado_pg_made]");
  {
    auto made = Open("ado_pg_made");
    Variant n;
    made->Execute("CREATE TABLE names_t (Name nvarchar(20))", n, com::Missing());
    made->Execute("INSERT INTO names_t (Name) VALUES ('Ada')", n, com::Missing());
    EXPECT_EQ(made->Execute("SELECT count(*) FROM names_t WHERE Name = 'ADA'", n, com::Missing())
                  ->Collect(Variant(std::int32_t{0})).ToInt32(), 1);
  }
  Exec("DROP DATABASE ado_pg_made");
  EXPECT_EQ(HResultOf([&] { conn_->BeginTrans(); Exec("CREATE DATABASE in_transaction"); }), DB_E_ERRORSINCOMMAND);
  conn_->RollbackTrans();
}

// A database's name is only ever a name: one holding words of the language (a key's, an index's,
// a batch's), spaces, quotes or brackets is made from master, opened, used and dropped like any
// other, and what runs on each database is the same whatever the name says.
TEST_F(PgProviderTest, ADatabaseNameNeverChangesWhatAStatementDoes) {
  auto master = Open("master");
  auto run = [&](Connection& c, const std::string& sql) {
    Variant n;
    return c.Execute(sql, n, com::Missing());
  };
  auto bracketed = [](const std::string& name) {
    std::string out = "[";
    for (char ch : name) out += ch == ']' ? std::string("]]") : std::string(1, ch);
    return out + "]";
  };
  auto literal = [](const std::string& name) {
    std::string out = "'";
    for (char ch : name) out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out + "'";
  };
  auto quotedValue = [](const std::string& name) {  // a connection string's value in double quotes
    std::string out = "\"";
    for (char ch : name) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
  };
  for (std::string name : {"org primaryaddress", "primary", "x on primary y", "kab's primary", "key", "on",
                           "select", "go", "use", "unique index", "create table", "a]b", "[walled]",
                           "say \"hi\"", "drop database ado_pg"}) {
    SCOPED_TRACE(name);
    const std::string exists = "SELECT count(*) FROM master.dbo.sysdatabases WHERE [name] = " + literal(name);
    ASSERT_NO_THROW(run(*master, "CREATE DATABASE " + bracketed(name)));
    EXPECT_EQ(ScalarOn(*master, exists).ToInt32(), 1);
    EXPECT_EQ(ScalarOn(*conn_, "SELECT count(*) FROM master.dbo.sysdatabases WHERE [name] = 'ado_pg'").ToInt32(), 1);
    {
      auto made = Open(quotedValue(name));
      EXPECT_EQ(ScalarOn(*made, "SELECT DB_NAME()").ToString(), name);
      run(*made, "CREATE TABLE keyed_t (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(20))");
      run(*made, "INSERT INTO keyed_t (Name) VALUES ('Ada')");
      EXPECT_EQ(ScalarOn(*made, "SELECT count(*) FROM keyed_t WHERE Name = 'ADA'").ToInt32(), 1);
    }
    {
      auto user = Open("master");
      run(*user, "USE " + bracketed(name));
      EXPECT_EQ(ScalarOn(*user, "SELECT count(*) FROM keyed_t").ToInt32(), 1);
    }
    ASSERT_NO_THROW(run(*master, "DROP DATABASE " + bracketed(name)));
    EXPECT_EQ(ScalarOn(*master, exists).ToInt32(), 0);
  }
}

TEST_F(PgProviderTest, BackupRestoresIntoANewDatabase) {
  Exec("CREATE TABLE backup_t (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(40), Active bit)");
  Exec("INSERT INTO backup_t (Name, Active) VALUES ('kept', 1)");
  auto dir = std::filesystem::temp_directory_path() / ("ado-pg-backup-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The server's account writes the file when the test runs as root.
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  std::string file = (dir / "org's backup.bak").string();
  auto literal = [](std::string s) {
    for (std::size_t i = 0; (i = s.find('\'', i)) != std::string::npos; i += 2) s.insert(i, 1, '\'');
    return "'" + s + "'";
  };
  EXPECT_FALSE(Scalar("exec sp_file_exists " + literal(file)).ToBool());
  EXPECT_TRUE(Scalar("exec sp_folder_exists " + literal(dir.string())).ToBool());
  Exec("exec sp_bv_backup " + literal(file) + ", 'ado_pg'");
  EXPECT_TRUE(Scalar("exec sp_file_exists " + literal(file)).ToBool());

  PgServer::Shared().CreateDatabase("ado_pg_restored");
  auto& e = dynamic_cast<detail::PgEngine&>(conn_->engine());
  detail::PgConnectOptions o = e.options();
  detail::PgRestore(o, "ado_pg_restored", file);
  auto restored = Open("ado_pg_restored");
  Variant n;
  auto rs = restored->Execute("SELECT Name, Active FROM backup_t", n, com::Missing());
  EXPECT_EQ(rs->Collect(Variant("Name")).ToString(), "kept");
  EXPECT_EQ(rs->Collect(Variant("Active")).vt(), com::VT_BOOL);  // the declarations travel with the data

  // A database name that reads as a connection string stays a name: the dump is of that
  // database, never of one the name points at.
  testing_support::PgClient admin("postgres");
  for (std::string hostile : {std::string("dbname=ado_pg"), std::string("postgresql:///ado_pg"),
                              std::string("o'd\\ host=/nowhere dbname=ado_pg")}) {
    SCOPED_TRACE(hostile);
    std::string quoted = "\"";
    for (char ch : hostile) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    quoted += "\"";
    admin.Exec("DROP DATABASE IF EXISTS " + quoted);
    ASSERT_EQ(admin.Exec("CREATE DATABASE " + quoted), "");
    {
      testing_support::PgClient inside(hostile);
      ASSERT_EQ(inside.Exec("CREATE TABLE only_here (id int)"), "");
    }
    std::string out = (dir / "hostile.bak").string();
    std::filesystem::remove(out);
    EXPECT_NO_THROW(detail::PgBackup(o, hostile, out));
    PgServer::Shared().CreateDatabase("ado_pg_hostile_copy");
    EXPECT_NO_THROW(detail::PgRestore(o, "ado_pg_hostile_copy", out));
    testing_support::PgClient copy("ado_pg_hostile_copy");
    EXPECT_EQ(copy.Value("SELECT count(*) FROM pg_tables WHERE tablename = 'only_here'"), "1");
    EXPECT_EQ(copy.Value("SELECT count(*) FROM pg_tables WHERE tablename = 'backup_t'"), "0");
    admin.Exec("DROP DATABASE " + quoted);
  }
  EXPECT_EQ(HResultOf([&] { detail::PgBackup(o, std::string("ado_pg\0x", 8), (dir / "nul.bak").string()); }),
            com::E_INVALIDARG);
  std::filesystem::remove_all(dir);
}

// Every statement of the T-SQL corpus, in order, through Connection.Execute on the corpus schema.
TEST(PgProviderCorpus, TheTsqlCorpusRunsThroughTheObjects) {
  PgServer::Shared().CreateDatabase("ado_pg_corpus");
  testing_support::PgClient native("ado_pg_corpus");
  auto conn = Open("ado_pg_corpus");
  Variant n;
  for (const std::string& line : sql::testing::TsqlDataLines("tsql_fixture.sql")) {
    if (line.empty() || line.rfind("--", 0) == 0) continue;
    if (line.rfind("native: ", 0) == 0) {
      // The fixture's stand-ins for the database's own procedures; the provider made the schema.
      if (line.find("CREATE FUNCTION") != std::string::npos) {
        ASSERT_EQ(native.Exec("SET search_path = dbo, public, tsql; " + line.substr(8)), "");
      }
      continue;
    }
    ASSERT_EQ(HResultOf([&] { conn->Execute(line, n, com::Missing()); }), com::S_OK) << line;
  }
  std::size_t ran = 0, failed = 0;
  for (const auto& entry : sql::testing::TsqlCorpus()) {
    if (entry.kind == sql::testing::TsqlEntry::Kind::Hook) continue;  // the hook tests above run those
    std::string text;
    com::HRESULT hr = HResultOf([&] { conn->Execute(entry.tsql, n, com::Missing()); }, &text);
    if (entry.kind == sql::testing::TsqlEntry::Kind::Error) {
      EXPECT_EQ(hr, DB_E_ERRORSINCOMMAND) << entry.tsql;
      EXPECT_NE(text.find(entry.expected), std::string::npos) << text;
      continue;
    }
    EXPECT_EQ(hr, com::S_OK) << "tsql_corpus.txt line " << entry.line << ": " << entry.tsql << "\n" << text;
    failed += hr != com::S_OK;
    ++ran;
  }
  EXPECT_GT(ran, 55u);
  EXPECT_EQ(failed, 0u);
}

// Only a definition makes the connection read its columns' declarations again: the words on
// their own, not a column `created`, a text 'Alternate' or a name like `create_date`.
TEST(PgStatementWords, DefinitionsAreTheWordsAlone) {
  const std::pair<const char*, bool> cases[] = {
      {"CREATE TABLE t (x int)", true},
      {"select 1; create index i on t (x)", true},
      {"ALTER TABLE t ADD y int", true},
      {"INSERT INTO donor_gifts (created, lastAction) VALUES (1, 'Created')", false},
      {"UPDATE t SET note = 'Alternate address' WHERE create_date = 1", false},
      {"SELECT recreate, altered FROM t", false},
      {"", false},
  };
  for (const auto& [text, definition] : cases)
    EXPECT_EQ(detail::MentionsWordNoCase(text, "CREATE") || detail::MentionsWordNoCase(text, "ALTER"), definition) << text;
}

// The texts parameters are sent as: amounts with four decimals and their sign, dates as
// "yyyy-mm-dd hh:mm:ss.fff" with every field at its width, Null as no text.
TEST(PgParameterTexts, AmountsAndDatesAtTheirWidths) {
  com::DateParts early{100, 1, 2, 3, 4, 5, 6}, late{9999, 12, 31, 23, 59, 59, 999};
  double earlyDay = 0, lateDay = 0;
  ASSERT_TRUE(com::DateFromParts(early, earlyDay));
  ASSERT_TRUE(com::DateFromParts(late, lateDay));
  const std::pair<Variant, std::optional<std::string>> cases[] = {
      {Variant::FromCurrencyScaled(0), "0.0000"},
      {Variant::FromCurrencyScaled(1), "0.0001"},
      {Variant::FromCurrencyScaled(-1), "-0.0001"},
      {Variant::FromCurrencyScaled(-123456789), "-12345.6789"},
      {Variant::FromCurrencyScaled(std::numeric_limits<std::int64_t>::min()), "-922337203685477.5808"},
      {Variant::FromDate(earlyDay), "0100-01-02 03:04:05.006"},
      {Variant::FromDate(lateDay), "9999-12-31 23:59:59.999"},
      {Variant::FromDate(0.0), "1899-12-30 00:00:00.000"},
      {Variant(true), "1"},
      {Variant(2.5), "2.5"},
      {Variant("O'Brien"), "O'Brien"},
      {Variant::Null(), std::nullopt},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(detail::PgParamText(value), text) << (text ? *text : "Null");
}

}  // namespace
}  // namespace ado
