// Text order and case-blind matching on the server: a database the provider makes sorts a marked
// letter with its bare one and folds every letter, whatever locale the cluster was made with
// (the test server's is C); in an older database the translator's LIKE still folds every letter,
// and its prefix indexes are made again in the folding form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pg_fixture.h"
#include "sql/translator.h"
#include "text_order_cases.h"

namespace ado {
namespace {

using com::Variant;
using pgtest::Open;
using pgtest::ScalarOn;
using testing_support::PgServer;

class PgTextOrderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PgServer::Shared().CreateDatabase("ado_pg_text"); }

  static void Exec(Connection& c, const std::string& sql) {
    Variant n;
    c.Execute(sql, n, com::Missing());
  }
  static void Fill(Connection& c) {
    Exec(c, "CREATE TABLE d (id int, display nvarchar(255))");
    Exec(c, "CREATE INDEX d_display ON d (display)");
    int id = 0;
    for (const char* name : testing::kNames)
      Exec(c, "INSERT INTO d (id, display) VALUES (" + std::to_string(++id) + ", " + name + ")");
  }
  // The first column of each row, sorted on the client by `sort` when one is given.
  static std::vector<int> Ids(Connection& c, const std::string& sql, const std::string& sort = {}) {
    Variant n;
    auto rs = c.Execute(sql, n, com::Missing());
    if (!sort.empty()) rs->SetSort(sort);
    std::vector<int> out;
    for (; !rs->EOF_(); rs->MoveNext()) out.push_back(rs->Value(0).ToInt32());
    return out;
  }
  static void ExpectMatches(Connection& c) {
    for (const auto& [where, ids] : testing::kLikeCases)
      EXPECT_EQ(Ids(c, std::string("SELECT id FROM d WHERE ") + where + " ORDER BY id"), ids) << where;
  }
};

TEST_F(PgTextOrderTest, ADatabaseTheProviderMakesSortsAndComparesAsTheFileDoes) {
  auto admin = Open("ado_pg_text");
  if (ScalarOn(*admin, "SELECT count(*) FROM master.dbo.sysdatabases WHERE [name] = 'ado_pg_sorted'").ToInt32() > 0)
    Exec(*admin, "DROP DATABASE ado_pg_sorted");
  Exec(*admin, "CREATE DATABASE [ado_pg_sorted]");
  {
    auto c = Open("ado_pg_sorted");
    Fill(*c);
    EXPECT_EQ(Ids(*c, "SELECT id FROM d ORDER BY display"), testing::kOrder);
    EXPECT_EQ(Ids(*c, "SELECT id FROM d ORDER BY display DESC"), std::vector<int>(testing::kOrder.rbegin(), testing::kOrder.rend()));
    // The record set sorted on the client puts the rows where the query does.
    for (const char* sort : {"display", "display DESC"})
      EXPECT_EQ(Ids(*c, "SELECT id, display FROM d ORDER BY id", sort), Ids(*c, std::string("SELECT id FROM d ORDER BY ") + sort))
          << sort;
    // Equal but for case in every letter, unequal for a mark.
    EXPECT_EQ(Ids(*c, "SELECT id FROM d WHERE display = '\xC3\xB3 BRIAIN, SE\xC3\x81N'"), std::vector<int>{1});
    EXPECT_EQ(Ids(*c, "SELECT id FROM d WHERE display = 'O BRIAIN, SEAN'"), std::vector<int>{14});
    ExpectMatches(*c);
  }
  Exec(*admin, "DROP DATABASE ado_pg_sorted");
}

// Letters beyond Latin-1 and Latin Extended-A are matched in either case, marks counted, as on a
// Jet file.
TEST_F(PgTextOrderTest, LikeFoldsTheCaseOfEveryLetterAndMarksStillCount) {
  auto c = Open("ado_pg_text");
  Exec(*c, "IF EXISTS (SELECT 1 FROM sysobjects WHERE name = 'cased') DROP TABLE cased");
  Exec(*c, "CREATE TABLE cased (id int, display nvarchar(255))");
  Exec(*c, "CREATE INDEX cased_display ON cased (display)");
  int id = 0;
  for (const char* name : testing::kCasedNames)
    Exec(*c, "INSERT INTO cased (id, display) VALUES (" + std::to_string(++id) + ", N" + name + ")");
  for (const auto& [where, ids] : testing::kCaseFoldCases)
    EXPECT_EQ(Ids(*c, std::string("SELECT id FROM cased WHERE ") + where + " ORDER BY id"), ids) << where;
}

TEST_F(PgTextOrderTest, AnOlderDatabasesMatchesFoldEveryLetterThroughItsRemadePrefixIndex) {
  auto c = Open("ado_pg_text");
  Exec(*c, "IF EXISTS (SELECT 1 FROM sysobjects WHERE name = 'd') DROP TABLE d");
  Fill(*c);
  ExpectMatches(*c);
  // The prefix index beside the name's index folds as the translator's LIKE does; one of the
  // older form (over lower(), which folds as the locale does) is made again at the next opening.
  testing_support::PgClient raw("ado_pg_text");
  auto definition = [&] { return raw.Value("SELECT indexdef FROM pg_indexes WHERE indexname = 'd_display_prefix'"); };
  EXPECT_NE(definition().find("bv_casefold("), std::string::npos) << definition();
  ASSERT_EQ(raw.Exec("DROP INDEX dbo.d_display_prefix; CREATE INDEX d_display_prefix ON dbo.d (lower(display::text) "
                     "text_pattern_ops)"),
            "");
  EXPECT_EQ(raw.Exec("SELECT tsql.add_prefix_indexes()"), "");
  EXPECT_NE(definition().find("bv_casefold("), std::string::npos) << definition();
  ExpectMatches(*c);
}

// The prefix index beside a text index holds its texts lowered: one made under another case map
// (here the ICU collation's full mapping, "İ" as "i" and a combining dot, a final "Σ" as "ς")
// misses rows until the support schema, installed again, rebuilds it under the program's.
TEST_F(PgTextOrderTest, APrefixIndexMadeUnderAnotherCaseMapIsRebuiltWhenTheSchemaIsInstalled) {
  auto c = Open("ado_pg_text");
  Exec(*c, "IF EXISTS (SELECT 1 FROM sysobjects WHERE name = 'mapped') DROP TABLE mapped");
  Exec(*c, "CREATE TABLE mapped (id int, display nvarchar(255))");
  Exec(*c, "CREATE INDEX mapped_display ON mapped (display)");
  Exec(*c, "INSERT INTO mapped (id, display) VALUES (1, N'\xC4\xB0pek Y\xC4\xB1lmaz')");  // İpek Yılmaz
  Exec(*c, "INSERT INTO mapped (id, display) VALUES (2, N'ipek')");
  Exec(*c, "INSERT INTO mapped (id, display) VALUES (3, N'\xCE\x9A\xCE\xA9\xCE\xA3\xCE\xA4\xCE\x91\xCE\xA3')");  // ΚΩΣΤΑΣ
  auto raw = std::make_unique<testing_support::PgClient>("ado_pg_text");
  // The rows a prefix finds through the index alone.
  auto found = [&](const std::string& prefix) {
    std::vector<int> ids;
    for (const auto& row : raw->Rows("SELECT id FROM dbo.mapped WHERE tsql.bv_casefold(display::text) LIKE '" + prefix +
                                    "%' ORDER BY id"))
      ids.push_back(std::stoi(row[0]));
    return ids;
  };
  ASSERT_EQ(raw->Exec("SET enable_seqscan = off; SET enable_bitmapscan = off"), "");
  EXPECT_NE(raw->Rows("EXPLAIN SELECT id FROM dbo.mapped WHERE tsql.bv_casefold(display::text) LIKE 'ip%'")
                .at(0).at(0).find("mapped_display_prefix"),
            std::string::npos);
  EXPECT_EQ(found("ip"), (std::vector<int>{1, 2}));
  // Each step in a session of its own: a session keeps an index's expression as it first read it.
  auto session = [&] {
    raw = std::make_unique<testing_support::PgClient>("ado_pg_text");
    ASSERT_EQ(raw->Exec("SET enable_seqscan = off; SET enable_bitmapscan = off"), "");
  };
  session();
  ASSERT_EQ(raw->Exec("CREATE OR REPLACE FUNCTION tsql.bv_casefold_letters(v text) RETURNS text LANGUAGE sql IMMUTABLE "
                     "STRICT AS $$ SELECT lower(v COLLATE \"und-x-icu\") $$; REINDEX INDEX dbo.mapped_display_prefix; "
                     "COMMENT ON FUNCTION tsql.bv_casefold_letters(text) IS NULL"),
            "");
  session();
  EXPECT_EQ(found("ip"), std::vector<int>{2});  // "i" and a combining dot
  session();  // as the provider installs the schema when a program first opens the database
  ASSERT_EQ(raw->Exec(std::string(sql::PostgresSupportSchema())), "");
  EXPECT_EQ(found("ip"), (std::vector<int>{1, 2}));
  EXPECT_EQ(found("\xCE\xBA\xCF\x89\xCF\x83\xCF\x84\xCE\xB1\xCF\x83"), std::vector<int>{3});  // κωστασ
}

// A login that does not own a table cannot rebuild its prefix index when the case map changes:
// until the owner opens the database, that login's matches compare every row as the program
// folds it rather than read the index left in the other case map. Once the owner has rebuilt it,
// a new session reads the index again.
TEST_F(PgTextOrderTest, APrefixIndexWaitingForItsRebuildIsNotReadByALoginThatCannotRebuildIt) {
  PgServer::Shared().CreateDatabase("ado_pg_stale");
  auto owner = Open("ado_pg_stale");
  Exec(*owner, "CREATE TABLE mapped (id int, display nvarchar(255))");
  Exec(*owner, "CREATE INDEX mapped_display ON mapped (display)");
  Exec(*owner, "INSERT INTO mapped (id, display) VALUES (1, N'\xC4\xB0pek Y\xC4\xB1lmaz')");  // İpek Yılmaz
  Exec(*owner, "INSERT INTO mapped (id, display) VALUES (2, N'ipek')");
  Exec(*owner, "INSERT INTO mapped (id, display) VALUES (3, N'Ida')");
  testing_support::PgClient admin("ado_pg_stale");
  admin.Exec("DROP OWNED BY bv_clerk");
  admin.Exec("DROP ROLE IF EXISTS bv_clerk");
  // The clerk reads every plan through an index where one serves, as a large table would.
  ASSERT_EQ(admin.Exec("CREATE ROLE bv_clerk LOGIN; ALTER ROLE bv_clerk SET enable_seqscan = off; "
                       "ALTER ROLE bv_clerk SET enable_bitmapscan = off; GRANT USAGE ON SCHEMA dbo, tsql, tsql_unindexed "
                       "TO bv_clerk; GRANT SELECT ON ALL TABLES IN SCHEMA tsql TO bv_clerk; GRANT SELECT ON dbo.mapped TO bv_clerk"),
            "");
  // The index built under another case map ("İ" as "i" and a combining dot), then the program's
  // map put back by a login that could not rebuild the index: the mark stays missing.
  ASSERT_EQ(admin.Exec("CREATE OR REPLACE FUNCTION tsql.bv_casefold_letters(v text) RETURNS text LANGUAGE sql IMMUTABLE "
                       "STRICT AS $$ SELECT lower(v COLLATE \"und-x-icu\") $$; REINDEX INDEX dbo.mapped_display_prefix; "
                       "CREATE OR REPLACE FUNCTION tsql.bv_casefold_letters(v text) RETURNS text LANGUAGE sql IMMUTABLE "
                       "STRICT PARALLEL SAFE AS $$ SELECT tsql.bv_lower_table(v) $$; "
                       "COMMENT ON FUNCTION tsql.bv_casefold_letters(text) IS NULL"),
            "");
  auto ids = [](Connection& c) {
    std::vector<int> out;
    Variant n;
    for (auto rs = c.Execute("SELECT id FROM mapped WHERE display LIKE 'ip%' ORDER BY id", n, com::Missing()); !rs->EOF_();
         rs->MoveNext())
      out.push_back(rs->Value(0).ToInt32());
    return out;
  };
  auto mark = [](Connection& c) {
    return ScalarOn(c, "SELECT CASE WHEN tsql.bv_casefold_indexes_current() THEN 'current' ELSE 'waiting' END").ToString();
  };
  {
    auto clerk = Open("ado_pg_stale", "OFFICE-PC", "bv_clerk");
    EXPECT_EQ(mark(*clerk), "waiting");
    EXPECT_EQ(ids(*clerk), (std::vector<int>{1, 2}));
  }
  // The owner's opening rebuilds the index and sets the mark; the clerk's next session reads it.
  {
    ASSERT_EQ(admin.Exec(std::string(sql::PostgresSupportSchema())), "");
    auto clerk = Open("ado_pg_stale", "OFFICE-PC", "bv_clerk");
    EXPECT_EQ(mark(*clerk), "current");
    EXPECT_EQ(ids(*clerk), (std::vector<int>{1, 2}));
  }
  owner->Close();
}

}  // namespace
}  // namespace ado
