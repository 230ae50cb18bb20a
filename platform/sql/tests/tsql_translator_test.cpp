// The T-SQL → PostgreSQL translation one behaviour at a time: lexical forms, how + decides
// between adding and joining, Null placement, the hook API, and that the Jet path is untouched.
#include <gtest/gtest.h>

#include "com/error.h"
#include "sql/translator.h"

namespace sql {
namespace {

// Goes round the translation cache, so a case is translated afresh and no answer left by an
// earlier test can satisfy it. A refused statement leaves here as a com::ComError, which the error
// tests below catch.
std::string Tsql(std::string_view text) { return TranslateUncached(text, Dialect::TSql, Target::PostgreSQL); }

struct TextCase {
  const char* tsql;
  const char* postgres;
};

// The array is taken by reference so that N is deduced and a table can grow without a count to
// maintain.
template <std::size_t N>
void ExpectTranslations(const TextCase (&cases)[N]) {
  // EXPECT lets the rows after a mismatch still run, and the streamed T-SQL tells which row
  // failed. A row that throws ends the whole test instead, so statements meant to be refused don't
  // belong in these tables.
  for (const TextCase& c : cases) EXPECT_EQ(Tsql(c.tsql), c.postgres) << c.tsql;
}

// Delimited names come out lower-cased and quoted, while bare names keep their spelling and stay
// unquoted. Inside brackets a doubled ] stands for one: [a]]b] is the name a]b, and the four in
// [odd]]]]name] leave two. #t has to be quoted because a bare PostgreSQL name can't begin with #.
TEST(TsqlTranslate, LexicalForms) {
  const TextCase cases[] = {
      {"SELECT [My Col], \"Other\" FROM [dbo].[Table]", "SELECT \"my col\", \"other\" FROM \"dbo\".\"table\""},
      {"SELECT N'it''s', n'x' FROM t", "SELECT 'it''s', 'x' FROM t"},
      {"SELECT * FROM #t, ##g", "SELECT * FROM \"#t\", \"##g\""},
      {"SELECT a FROM t WHERE b != 1 AND c <> 2 AND d = 3", "SELECT a FROM t WHERE b <> 1 AND c <> 2 AND d = 3"},
      {"SELECT @@identity, SCOPE_IDENTITY()", "SELECT tsql.identity(), tsql.identity()"},
      {"SELECT @@SPID", "SELECT pg_backend_pid()"},
      {"SELECT [a]]b], [[x] FROM [odd]]]]name]", "SELECT \"a]b\", \"[x\" FROM \"odd]]name\""},
      {"SELECT a FROM t WITH (NOLOCK) INNER JOIN u (UPDLOCK, ROWLOCK) ON t.a = u.a",
       "SELECT a FROM t INNER JOIN u ON t.a = u.a"},
      {"SELECT TOP (5) a FROM t", "SELECT a FROM t LIMIT 5"},
      {"SELECT dbo.f(a), Len(a) FROM t", "SELECT dbo.f(a), tsql.len(a) FROM t"},
      {"SELECT a -- note\nFROM t /* more */;", "SELECT a FROM t"},
  };
  ExpectTranslations(cases);
}

// The operator is chosen from left to right. In a + b + 'x' the first + sees two unknown types and
// stays, and the second meets a text and becomes ||. No parentheses are added: PostgreSQL binds +
// and * tighter than ||, so a + b || 'x' still groups as (a + b) || 'x'.
TEST(TsqlTranslate, PlusJoinsTextsAndAddsNumbers) {
  const TextCase cases[] = {
      // A text operand makes it a join, from there on to the right.
      {"SELECT a + 'x' + b FROM t", "SELECT a || 'x' || b FROM t"},
      {"SELECT a + b + 'x' FROM t", "SELECT a + b || 'x' FROM t"},
      {"SELECT 'n' + a * 2 FROM t", "SELECT 'n' || a * 2 FROM t"},
      // Numbers, and operands of unknown type, keep + (the schema's text + answers the latter).
      {"SELECT 1 + 2, a + b, a - 'x' FROM t", "SELECT 1 + 2, a + b, a - 'x' FROM t"},
      // Text functions, conversions to text and ISNULL with a text default are text.
      {"SELECT LTRIM(a) + b, CONVERT(varchar(5), n) + b, ISNULL(a, '') + b FROM t",
       "SELECT LTRIM(a) || b, tsql.to_text(n, 0, 5) || b, COALESCE(a, '') || b FROM t"},
      {"SELECT (a + 'x') + b, CASE WHEN c = 1 THEN 'y' ELSE a END + b FROM t",
       "SELECT (a || 'x') || b, CASE WHEN c = 1 THEN 'y' ELSE a END || b FROM t"},
      // Each side of a comparison, and each argument, is an expression of its own.
      {"SELECT f(a + 'x', b + c) FROM t WHERE a + 'x' = b + c",
       "SELECT f(a || 'x', b + c) FROM t WHERE a || 'x' = b + c"},
  };
  ExpectTranslations(cases);
}

// SQL Server sorts Null below every value and PostgreSQL above, so both directions need the
// placement spelled out. It decides which rows come back, not just their order: over Null, 1, 2 an
// ascending TOP 2 gives Null and 1, but PostgreSQL's default would give 1 and 2.
TEST(TsqlTranslate, OrderByPutsNullsWhereSqlServerDoes) {
  // The comma inside f(a, b) doesn't end the sort key, so the placement follows the whole call.
  // Index names gain their table's name, since SQL Server keeps them unique per table and
  // PostgreSQL per schema.
  const TextCase cases[] = {
      {"SELECT a FROM t ORDER BY a", "SELECT a FROM t ORDER BY a NULLS FIRST"},
      {"SELECT a FROM t ORDER BY a DESC, b ASC", "SELECT a FROM t ORDER BY a DESC NULLS LAST, b ASC NULLS FIRST"},
      {"SELECT TOP 2 a FROM t ORDER BY f(a, b)", "SELECT a FROM t ORDER BY f(a, b) NULLS FIRST LIMIT 2"},
      // An index places its Nulls as the sorts it serves do.
      {"CREATE UNIQUE NONCLUSTERED INDEX k ON t (a DESC, b)", "CREATE UNIQUE INDEX \"t.k\" ON t (a DESC NULLS LAST, b NULLS FIRST)"},
      // A filtered index is a partial one; the storage clauses after its filter go.
      {"CREATE INDEX k ON [dbo].[t] ([a]) WHERE [b] <> 0 AND c IS NULL WITH (PAD_INDEX = OFF) ON [PRIMARY]",
       "CREATE INDEX \"t.k\" ON \"dbo\".\"t\" (\"a\" NULLS FIRST) WHERE \"b\" <> 0 AND c IS NULL"},
  };
  ExpectTranslations(cases);
}

TEST(TsqlTranslate, ConversionsCallTheSupportSchema) {
  // to_text takes value, style, length, whereas CONVERT puts the length in the type:
  // CONVERT(char(8), d, 112) becomes to_text(d, 112, 8), and a missing style is passed as 0. Date
  // parts turn from bare keywords into quoted full names, mm into 'month' and ms into
  // 'millisecond'.
  const TextCase cases[] = {
      {"SELECT CONVERT(date, d), CONVERT(bigint, n), CONVERT(real, n) FROM t",
       "SELECT CAST(tsql.to_datetime(d) AS date), CAST(tsql.to_int(n) AS bigint), tsql.to_float(n) FROM t"},
      {"SELECT CONVERT(datetime, '05/01/2024', 103), CAST(n AS decimal(10,2)), CAST(b AS bit) FROM t",
       "SELECT tsql.to_datetime('05/01/2024', 103), CAST(n AS numeric(10, 2)), CAST(b AS smallint) FROM t"},
      {"SELECT DATEPART(weekday, d), DATENAME(mm, d), DATEADD(ms, 5, d) FROM t",
       "SELECT tsql.datepart('weekday', d), tsql.datename('month', d), tsql.dateadd('millisecond', 5, d) FROM t"},
      // char(8) is a type inside CONVERT and CHAR(13) a call outside it.
      {"SELECT 'a' + CHAR(13), CONVERT(char(8), d, 112) FROM t", "SELECT 'a' || chr(13), tsql.to_text(d, 112, 8) FROM t"},
      {"SELECT SPACE(3), REPLICATE('-', 4), NEWID(), DB_NAME()",
       "SELECT repeat(' ', 3), repeat('-', 4), gen_random_uuid(), current_database()"},
  };
  ExpectTranslations(cases);
}

TEST(TsqlTranslate, HooksComeAsSteps) {
  struct Case {
    const char* tsql;
    Step step;
  };
  // Procedure names match in any case and without their dbo prefix. The session queries are
  // recognised by their shape, and the database and program literals are lifted out as arguments.
  // The last query has neither filter, so it falls back to the catalog hook, which carries the
  // whole statement.
  const Case cases[] = {
      {"USE [benivo]", Step{"", "use_database", {"benivo"}}},
      {"exec sp_who", Step{"", "sp_who", {}}},
      {"EXECUTE dbo.SP_RENAME @objname = 'a', @newname = N'b'", Step{"", "sp_rename", {"a", "b"}}},
      {"SELECT name FROM sys.objects WHERE type = 'V'", Step{"", "catalog", {"SELECT name FROM sys.objects WHERE type = 'V'"}}},
      // Sessions other than the reader's own.
      {"SELECT count(*) FROM master.dbo.sysprocesses WHERE DB_NAME(dbid) = 'org' AND dbid > 0 AND spid <> @@SPID "
       "AND Lower(Rtrim(LTrim(program_name))) = 'benivo'",
       Step{"", "other_sessions", {"org", "benivo"}}},
      {"SELECT DISTINCT hostname FROM master.dbo.sysprocesses WHERE DB_NAME(dbid) = 'org' AND dbid > 0 AND "
       "hostname <> '' AND spid <> @@SPID AND Lower(Rtrim(LTrim(program_name))) = 'benivo'",
       Step{"", "other_session_hosts", {"org", "benivo"}}},
      {"SELECT count(DISTINCT hostname) FROM master.dbo.sysprocesses WHERE spid <> @@SPID",
       Step{"", "catalog", {"SELECT count(DISTINCT hostname) FROM master.dbo.sysprocesses WHERE spid <> @@SPID"}}},
  };
  for (const Case& c : cases) {
    std::vector<Step> steps = TranslateStepsUncached(c.tsql, Dialect::TSql, Target::PostgreSQL);
    // Stops the test before steps[0] is read from an empty vector.
    ASSERT_EQ(steps.size(), 1u) << c.tsql;
    EXPECT_EQ(steps[0], c.step) << c.tsql << " → " << steps[0].hook;
  }
  // IF [NOT] EXISTS (…) runs its statement on the test's answer; sysobjects is a view.
  std::vector<Step> test = TranslateStepsUncached("IF EXISTS (SELECT * FROM sysobjects WHERE name = 'x') DROP TABLE x",
                                                  Dialect::TSql, Target::PostgreSQL);
  ASSERT_EQ(test.size(), 1u);
  EXPECT_EQ(test[0].sql, "SELECT tsql.drop_object('table', 'x')");
  // The condition is a query of its own that gives one row when the test holds and none when it
  // doesn't.
  EXPECT_EQ(test[0].condition, "SELECT 1 WHERE EXISTS (SELECT * FROM sysobjects WHERE name = 'x')");
  test = TranslateStepsUncached("IF NOT EXISTS (SELECT 1 FROM sysobjects WHERE name = 'y') exec sp_rename 'a', 'b'",
                                Dialect::TSql, Target::PostgreSQL);
  ASSERT_EQ(test.size(), 1u);
  EXPECT_EQ(test[0].hook, "sp_rename");
  EXPECT_EQ(test[0].condition, "SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM sysobjects WHERE name = 'y')");
  // A single text has no place for the condition. Dropping it silently would make the DROP
  // unconditional, so the call must throw.
  EXPECT_THROW(Translate("IF EXISTS (SELECT 1) DROP TABLE x", Dialect::TSql, Target::PostgreSQL), com::ComError);
  // A batch keeps its order, hooks and texts mixed.
  std::vector<Step> batch = TranslateSteps("CREATE DATABASE x; SELECT 1; exec p 2", Dialect::TSql, Target::PostgreSQL);
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_EQ(batch[0].hook, "create_database");
  EXPECT_EQ(batch[1].sql, "SELECT 1");
  // A procedure that isn't a hook becomes a select from a function of the same name, its arguments
  // in parentheses.
  EXPECT_EQ(batch[2].sql, "SELECT * FROM p(2)");
  for (std::string_view name : {"databases", "connected_hosts", "sp_bv_backup", "sp_rename"}) {
    // Both iterators must come from one container, so HookNames() has to hand out the same one at
    // each call.
    EXPECT_NE(std::find(HookNames().begin(), HookNames().end(), name), HookNames().end()) << name;
  }
}

TEST(TsqlTranslate, TextApiRefusesHookStatements) {
  for (int round = 0; round < 2; ++round) {  // the second answer comes from the cache
    try {
      Translate("SELECT * FROM master..sysdatabases", Dialect::TSql, Target::PostgreSQL);
      ADD_FAILURE();
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), DB_E_ERRORSINCOMMAND);
      EXPECT_NE(e.description().find("the provider answers it"), std::string::npos) << e.description();
    }
  }
  // The refusal belongs to the text call and not to the statement: asked for as steps, the same
  // text still gives its hook after two failures.
  EXPECT_EQ(TranslateSteps("SELECT * FROM master..sysdatabases", Dialect::TSql, Target::PostgreSQL)[0].hook, "databases");
}

TEST(TsqlTranslate, DefinitionErrorsAreClear) {
  struct Case {
    const char* tsql;
    const char* phrase;
  };
  const Case cases[] = {
      {"CREATE TABLE t (a widget)", "cannot find data type widget"},
      {"CREATE TABLE t", "Incorrect syntax in CREATE TABLE statement"},
      {"DROP INDEX idx", "Incorrect syntax in DROP INDEX statement"},
      {"UPDATE t SET = 1", "Incorrect syntax in the SET clause"},
      {"UPDATE q SET a = 1 FROM (SELECT a FROM t) q", "cannot be a derived table"},
      {"SELECT DATEADD(d, 1) FROM t", "requires 3 arguments"},
      {"SELECT 'abc FROM t", "Syntax error in string"},
      // A statement that is only a hint group once left nothing to translate.
      {"(NOLOCK)", "a table hint must follow a table"},
      {"(NOLOCK, ROWLOCK)", "a table hint must follow a table"},
      {"WITH (NOLOCK)", "a table hint must follow a table"},
      {"IF 1 = 1 DROP TABLE x", "only IF [NOT] EXISTS (query) statement is taken"},
      {"IF EXISTS (SELECT 1) BEGIN DROP TABLE x END", "a block or ELSE is not taken"},
      {"IF EXISTS (SELECT 1) DROP TABLE x ELSE DROP TABLE y", "a block or ELSE is not taken"},
      {"IF EXISTS (SELECT * FROM master..sysdatabases) DROP TABLE x", "only the provider answers"},
  };
  for (const Case& c : cases) {
    try {
      // Tsql runs while the message is being built, so when it throws as expected the failure is
      // never recorded.
      ADD_FAILURE() << c.tsql << " translated to " << Tsql(c.tsql);
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), DB_E_ERRORSINCOMMAND) << c.tsql;
      EXPECT_NE(e.description().find(c.phrase), std::string::npos) << e.description();
    }
  }
}

TEST(TsqlTranslate, JetKeepsItsOwnReading) {
  // The same text means other things in the two dialects.
  const char* text = "SELECT \"a\", [B] FROM t WHERE d = #1/5/2024#";
  // Jet reads double quotes as a string, keeps the case of [B] and takes #…# as a date, month
  // first. 5 January 2024 is day 45296 counted from 30 December 1899; read day first it would be
  // 45413.
  EXPECT_EQ(TranslateUncached(text, Dialect::Jet, Target::SQLite), "SELECT 'a', \"B\" FROM t WHERE d = 45296");
  // Only != is an operator here, so a lone ! is refused.
  EXPECT_THROW(Tsql("SELECT a FROM t WHERE x = 1 AND ! y"), com::ComError);
  EXPECT_EQ(Tsql("SELECT \"a\", [B] FROM #t"), "SELECT \"a\", \"b\" FROM \"#t\"");
}

}  // namespace
}  // namespace sql
