// The translator's behaviours one by one: lexical forms, errors, date literals, the meaning of
// rewritten statements checked by running them, and the cache.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "com/error.h"
#include "sql/translator.h"
#include "sqlite_db.h"

namespace sql {
namespace {

std::string Jet(std::string_view text) { return TranslateUncached(text, Dialect::Jet, Target::SQLite); }

struct TextCase {
  const char* jet;
  const char* sqlite;
};

template <std::size_t N>
void ExpectTranslations(const TextCase (&cases)[N]) {
  for (const TextCase& c : cases) EXPECT_EQ(Jet(c.jet), c.sqlite) << c.jet;
}

TEST(Translate, LexicalForms) {
  const TextCase cases[] = {
      {"SELECT \"say \"\"hi\"\"\" AS a", "SELECT 'say \"hi\"' AS a"},
      {"SELECT \"it's\"", "SELECT 'it''s'"},
      {"SELECT 'it''s'", "SELECT 'it''s'"},
      {"SELECT [my col] FROM [my table]", "SELECT \"my col\" FROM \"my table\""},
      {"SELECT `a` FROM t", "SELECT \"a\" FROM t"},
      {"SELECT [t]![c], t!c FROM t", "SELECT \"t\".\"c\", t.c FROM t"},
      {"SELECT a FROM t WHERE b = True OR c = FALSE", "SELECT a FROM t WHERE b = -1 OR c = 0"},
      {"SELECT t.True FROM t", "SELECT t.True FROM t"},
      {"SELECT a -- note\nFROM t /* more */", "SELECT a FROM t"},
      {"SELECT -1, 1.5e3, .5", "SELECT -1, 1.5e3, .5"},
      {"SELECT a FROM t WHERE d = #12/31/1899#", "SELECT a FROM t WHERE d = 1"},
      {"SELECT Left(a, 2), Right(a, 1), IsNull(a) FROM t", "SELECT \"Left\"(a, 2), \"Right\"(a, 1), \"IsNull\"(a) FROM t"},
      {"SELECT @@identity", "SELECT last_insert_rowid()"},
      {"select a from t;", "select a from t"},
      {"CREATE INDEX k ON t (a DESC) WITH PRIMARY", "CREATE UNIQUE INDEX \"t.k\" ON t (a DESC)"},
  };
  ExpectTranslations(cases);
}

TEST(Translate, OperatorsKeepJetPrecedence) {
  const TextCase cases[] = {
      // & binds looser than +, while SQLite's || binds tightest of all.
      {"SELECT 'n' & a + 1 FROM t", "SELECT ('n' || COALESCE(a + 1, '')) FROM t"},
      {"SELECT a & b = 'xy' FROM t",
       "SELECT (CASE WHEN COALESCE(a, b) IS NULL THEN NULL ELSE COALESCE(a, '') || COALESCE(b, '') END) = 'xy' FROM t"},
      {"SELECT a Mod b * c FROM t", "SELECT (a % (b * c)) FROM t"},
      {"SELECT a - b Mod c FROM t", "SELECT a - (b % c) FROM t"},
      {"SELECT 7 \\ 2 * 3 FROM t", "SELECT (CAST(round(7) AS INTEGER) / CAST(round(2 * 3) AS INTEGER)) FROM t"},
      {"SELECT f(a) ^ 2 * 3, 2 ^ -1 FROM t", "SELECT power(f(a), 2) * 3, power(2, -1) FROM t"},
  };
  ExpectTranslations(cases);
}

TEST(Translate, BadTextGivesTheProviderSyntaxError) {
  struct Case {
    const char* jet;
    const char* phrase;
  };
  const Case cases[] = {
      {"SELECT * FROM t WHERE a = 'abc", "Syntax error in string in query expression ''abc'"},
      {"SELECT * FROM t WHERE a = \"abc", "Syntax error in string"},
      {"SELECT [a FROM t", "Invalid bracketing of name '[a FROM t'"},
      {"SELECT * FROM t WHERE d = #1/5/2024", "Syntax error in date"},
      {"SELECT * FROM t WHERE d = #13/45/2024#", "Syntax error in date in query expression '#13/45/2024#'"},
      {"SELECT * FROM t WHERE d = #2/30/2024#", "Syntax error in date"},
      {"SELECT (a FROM t", "a parenthesis is not closed"},
      {"SELECT a) FROM t", "missing operator"},
      {"SELECT a FROM t WHERE b = {x}", "Invalid character"},
      {"SELECT a & FROM t", "missing operand"},
      {"SELECT TOP x a FROM t", "Syntax error in TOP clause"},
      {"CREATE TABLE t (a WIDGET)", "Syntax error in field definition"},
      {"SELECT * INTO FROM t", "Syntax error in INTO clause"},
      {"UPDATE a INNER JOIN b ON a.x = b.x SET q.z = 1", "unknown table 'q'"},
      {"UPDATE [SELECT a FROM b INNER JOIN d ON b.x = d.x]. AS T1 INNER JOIN c ON T1.a = c.a SET T1.a = 1",
       "not a query over one table"},
      {"DELETE q.* FROM a INNER JOIN b ON a.x = b.x", "Could not delete from specified tables"},
      {"ALTER TABLE t ADD Id COUNTER", "Cannot add a key or counter column"},
      {"CREATE INDEX i ON t (a) b", "Syntax error in CREATE INDEX statement"},
  };
  for (const Case& c : cases) {
    try {
      ADD_FAILURE() << c.jet << " translated to " << Jet(c.jet);
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), DB_E_ERRORSINCOMMAND) << c.jet;
      EXPECT_NE(e.description().find(c.phrase), std::string::npos) << e.description();
    }
  }
}

TEST(Translate, DateLiteralsAreOleDayNumbers) {
  struct Case {
    const char* text;
    double days;
  };
  const Case cases[] = {
      {"12/30/1899", 0},
      {"1/1/1900", 2},
      {"2/29/2024", 45351},
      {"1/5/2024 9:7:3", 45296 + (9 * 3600 + 7 * 60 + 3) / 86400.0},
      {"1/5/24", 45296},
      {"1/5/30", 10963},
      {"2024-01-05", 45296},
      {"10:30 PM", 0.9375},
      {"12:00 AM", 0},
      {"12/29/1899 6:00", -1.25},
      {" 6/30/2025 23:59:59 ", 45838 + 86399 / 86400.0},
  };
  for (const Case& c : cases) EXPECT_EQ(JetDateLiteral(c.text), c.days) << c.text;
  for (const char* bad : {"", "2/30/2024", "1/5", "25:00", "1/5/2024 x", "10000-01-01"}) {
    EXPECT_THROW(JetDateLiteral(bad), com::ComError) << bad;
  }
}

// Statements whose meaning SQLite must keep: each is run against a few rows.
class Semantics : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* s : {
             "CREATE TABLE people (Id COUNTER PRIMARY KEY, Name TEXT(50), Nick TEXT(20), Org LONG, Flag YESNO)",
             "CREATE TABLE orgs (Id COUNTER PRIMARY KEY, Title TEXT(50), Active YESNO)",
             "INSERT INTO orgs (Title, Active) VALUES ('Alpha', True)",
             "INSERT INTO orgs (Title, Active) VALUES ('Beta', False)",
             "INSERT INTO people (Name, Nick, Org) VALUES ('Ann', Null, 1)",
             "INSERT INTO people (Name, Nick, Org) VALUES ('bob', 'B', 2)",
             "INSERT INTO people (Name, Nick, Org) VALUES ('Cy', 'C', 9)",
             "INSERT INTO people (Name, Nick, Org) VALUES ('100% Dan', Null, 1)",
         }) {
      ASSERT_EQ(db.ExecJet(s), "") << s;
    }
  }
  testing::SqliteDb db;
};

TEST_F(Semantics, ConcatenationReadsNullAsEmptyButKeepsAllNull) {
  struct Case {
    const char* expr;
    const char* value;
  };
  const Case cases[] = {
      {"'a' & Null", "a"}, {"Null & 'b'", "b"}, {"Null & Null", "NULL"},
      {"1 & 2", "12"},     {"'x' & 1 + 2", "x3"}, {"Nick & Nick", "NULL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(db.Value(std::string("SELECT ") + c.expr + " FROM people WHERE Id = 1"), c.value) << c.expr;
  }
}

TEST_F(Semantics, UpdateOverAJoinChangesOnlyTheMatchedRowsOfTheTarget) {
  ASSERT_EQ(db.ExecJet("UPDATE people INNER JOIN orgs ON people.Org = orgs.Id SET people.Nick = orgs.Title "
                       "WHERE orgs.Active = True"),
            "");
  EXPECT_EQ(db.Rows("SELECT Nick FROM people ORDER BY Id"),
            (std::vector<std::vector<std::string>>{{"Alpha"}, {"B"}, {"C"}, {"Alpha"}}));
  // A LEFT JOIN, an unqualified target, and a join that finds no partner.
  ASSERT_EQ(db.ExecJet("UPDATE people p LEFT JOIN orgs o ON p.Org = o.Id SET Flag = True WHERE o.Id Is Null"), "");
  EXPECT_EQ(db.Rows("SELECT Id FROM people WHERE Flag = True"), (std::vector<std::vector<std::string>>{{"3"}}));
  // A saved derived table over one table, the form Access writes.
  ASSERT_EQ(db.ExecJet("UPDATE [SELECT people.Id, people.Org FROM people WHERE people.Org > 1]. AS T1 "
                       "LEFT JOIN orgs ON T1.Org = orgs.Id SET T1.Org = 0 WHERE orgs.Id Is Null"),
            "");
  EXPECT_EQ(db.Rows("SELECT Org FROM people ORDER BY Id"),
            (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"0"}, {"1"}}));
}

TEST_F(Semantics, DeleteFromAJoinRemovesRowsOfTheNamedTableOnly) {
  ASSERT_EQ(db.ExecJet("DELETE DISTINCTROW p.* FROM orgs INNER JOIN people p ON p.Org = orgs.Id WHERE orgs.Title = 'Alpha'"), "");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM people"), "2");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM orgs"), "2");
}

TEST_F(Semantics, TopAndPercent) {
  struct Case {
    const char* jet;
    std::size_t rows;
  };
  const Case cases[] = {
      {"SELECT TOP 2 Id FROM people ORDER BY Id", 2},
      {"SELECT TOP 25 PERCENT Id FROM people ORDER BY Id", 1},
      {"SELECT TOP 26 PERCENT Id FROM people ORDER BY Id", 2},
      {"SELECT TOP 100 PERCENT Id FROM people", 4},
      {"SELECT TOP 1 Id FROM people UNION ALL SELECT TOP 1 Id FROM orgs", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(db.Rows(c.jet).size(), c.rows) << c.jet;
}

TEST_F(Semantics, TextComparesWithoutCaseAndLikeTakesBracketEscapes) {
  EXPECT_EQ(db.Value("SELECT Id FROM people WHERE Name = 'BOB'"), "2");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM people WHERE Name LIKE '%n%'"), "2");
  EXPECT_EQ(db.Value("SELECT Id FROM people WHERE Name LIKE '100[%]%'"), "4");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM people WHERE Name LIKE '1[_]%'"), "0");
}

TEST_F(Semantics, DatesCompareWithStoredDayNumbers) {
  ASSERT_EQ(db.ExecJet("CREATE TABLE visits (Id COUNTER PRIMARY KEY, At DATETIME)"), "");
  ASSERT_EQ(db.ExecJet("INSERT INTO visits (At) VALUES (#1/5/2024 9:7:3#)"), "");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM visits WHERE At = #1/5/2024 09:07:03#"), "1");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM visits WHERE At >= #1/5/2024# AND At < #1/6/2024#"), "1");
}

TEST_F(Semantics, CountersAreNotReusedAndIndexNamesRepeatAcrossTables) {
  ASSERT_EQ(db.ExecJet("DELETE FROM people WHERE Id = 4"), "");
  ASSERT_EQ(db.ExecJet("INSERT INTO people (Name) VALUES ('Eve')"), "");
  EXPECT_EQ(db.Value("SELECT @@IDENTITY"), "5");
  ASSERT_EQ(db.ExecJet("CREATE UNIQUE INDEX idx_name ON people ([Name])"), "");
  ASSERT_EQ(db.ExecJet("CREATE UNIQUE INDEX idx_name ON orgs ([Title])"), "");
  EXPECT_NE(db.ExecJet("INSERT INTO orgs (Title) VALUES ('ALPHA')"), "");  // unique without regard to case
  ASSERT_EQ(db.ExecJet("DROP INDEX idx_name ON people"), "");
  EXPECT_EQ(db.ExecJet("INSERT INTO people (Name) VALUES ('Ann')"), "");
}

TEST_F(Semantics, AddedColumnsAndKeys) {
  ASSERT_EQ(db.ExecJet("ALTER TABLE orgs ADD [Since] DATETIME, Paid YESNO, Notes MEMO"), "");
  EXPECT_EQ(db.Value("SELECT Paid FROM orgs WHERE Id = 1"), "0");  // Yes/No reads False, not Null
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM orgs WHERE Notes IS NULL"), "2");
  ASSERT_EQ(db.ExecJet("ALTER TABLE orgs ADD CONSTRAINT PrimaryKey PRIMARY KEY (Title, Active)"), "");
  EXPECT_NE(db.ExecJet("INSERT INTO orgs (Title, Active) VALUES ('beta', False)"), "");
  ASSERT_EQ(db.ExecJet("ALTER TABLE orgs DROP CONSTRAINT PrimaryKey"), "");
  EXPECT_EQ(db.ExecJet("INSERT INTO orgs (Title, Active) VALUES ('beta', False)"), "");
  ASSERT_EQ(db.ExecJet("ALTER TABLE orgs DROP COLUMN Notes, Paid"), "");
  EXPECT_NE(db.Exec("SELECT Paid FROM orgs"), "");
}

TEST_F(Semantics, CrosstabWithListedColumns) {
  EXPECT_EQ(db.Rows("TRANSFORM Count(*) SELECT Org FROM people GROUP BY Org ORDER BY Org DESC PIVOT Nick IN ('B', 'C')"),
            (std::vector<std::vector<std::string>>{{"9", "0", "1"}, {"2", "1", "0"}, {"1", "0", "0"}}));
  EXPECT_THROW(db.Rows("TRANSFORM Count(*) SELECT Org FROM people GROUP BY Org PIVOT Nick IN ('B') ORDER BY Org"),
               com::ComError);
}

TEST(TranslateCache, HitsReturnTheSameTextAndTheCacheStaysBounded) {
  ClearTranslationCache();
  const std::string jet = "SELECT TOP 1 * FROM t WHERE a = True";
  std::string first = Translate(jet, Dialect::Jet, Target::SQLite);
  EXPECT_EQ(CachedTranslations(), 1u);
  EXPECT_EQ(Translate(jet, Dialect::Jet, Target::SQLite), first);
  EXPECT_EQ(CachedTranslations(), 1u);
  for (int i = 0; i < 5000; ++i) Translate("SELECT " + std::to_string(i), Dialect::Jet, Target::SQLite);
  EXPECT_LE(CachedTranslations(), 4096u);
  // Errors are not cached: the same bad text fails every time.
  EXPECT_THROW(Translate("SELECT 'x", Dialect::Jet, Target::SQLite), com::ComError);
  EXPECT_THROW(Translate("SELECT 'x", Dialect::Jet, Target::SQLite), com::ComError);
}

TEST(TranslateCache, ManyThreadsAgree) {
  ClearTranslationCache();
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 3000; ++i) {
        int n = (i * 7 + t) % 5000;
        std::string got = Translate("SELECT TOP " + std::to_string(n) + " a FROM t", Dialect::Jet, Target::SQLite);
        if (got != "SELECT a FROM t LIMIT " + std::to_string(n)) ++wrong[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}

TEST(IndexNames, StoredQualifiedByTable) {
  EXPECT_EQ(IndexStorageName("donor_gifts", "idx_id"), "donor_gifts.idx_id");
  EXPECT_EQ(IndexNameFromStorage("donor_gifts.idx_id"), "idx_id");
  EXPECT_EQ(IndexNameFromStorage("sqlite_autoindex_t_1"), "sqlite_autoindex_t_1");
}

TEST(Translate, OtherDialectsAreRefusedClearly) {
  try {
    Translate("SELECT 1", Dialect::Jet, Target::PostgreSQL);
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), com::E_NOTIMPL);
  }
}

}  // namespace
}  // namespace sql
