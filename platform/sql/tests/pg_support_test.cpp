// The support schema's functions give what SQL Server gives: T-SQL expressions translated and
// evaluated on PostgreSQL, with the values SQL Server returns for them.
#include <gtest/gtest.h>

#include "pg_db.h"
#include "sql/translator.h"

namespace sql {
namespace {

// Checks T-SQL semantics end to end: each statement is translated to PostgreSQL text, executed on
// a real server, and its textual result or remaining rows compared with a fixed value. One
// database and one connection serve the whole suite, so tables and views made by one test stay for
// the next, and tests must not reuse each other's names. Set-up creates the table pair with a
// single row that several tests read. Expression tests go through Eval, while tests that change
// data call Exec, whose empty string means success, and then read the rows back.
class TsqlSupport : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The client goes into db_ before the error is
  // asserted, so tear-down still frees it when preparing the database failed.
  static void SetUpTestSuite() {
    std::string error;
    db_ = testing::TsqlDatabase("tsql_support", error).release();
    ASSERT_EQ(error, "");
    // This one row takes Id 1. The expression tests need its values as they are, and the identity
    // test at the end counts on exactly one earlier insert.
    for (const char* s : {"CREATE TABLE pair (Id int IDENTITY(1,1), a nvarchar(5), b nvarchar(5), n int, m int)",
                          "INSERT INTO pair (a, b, n, m) VALUES ('a', 'B', 2, 3)"}) {
      ASSERT_EQ(db_->Exec(Translate(s, Dialect::TSql, Target::PostgreSQL)), "") << s;
    }
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }
  static std::string Eval(const std::string& tsql) { return db_->Value(Translate(tsql, Dialect::TSql, Target::PostgreSQL)); }

  // Static because googletest builds a new fixture object for each test, while the connection has
  // to outlive them. It is an owning raw pointer, freed in TearDownTestSuite.
  static testing_support::PgClient* db_;
};

testing_support::PgClient* TsqlSupport::db_ = nullptr;

// The expression is pasted after "SELECT ", so it may carry its own FROM or ORDER BY, or start
// with TOP. A NULL result is expected as the text "NULL".
struct ValueCase {
  const char* expression;  // after SELECT
  const char* value;
};

TEST_F(TsqlSupport, ConvertKeepsSqlServerDateStyles) {
  // The day numbers work out as follows: 2024-01-05 is day 45294, so 18:00 that day is 45294.75.
  // Converting the date straight to int rounds it up to 45295, while going through FLOAT first
  // cuts it to 45294, which is midnight of the same day.
  const ValueCase cases[] = {
      {"CONVERT(varchar(10), CONVERT(datetime, '2024-01-05 09:07:03', 120), 101)", "01/05/2024"},
      {"CONVERT(varchar, CONVERT(datetime, '05/01/2024', 103), 103)", "05/01/2024"},
      {"CONVERT(char(8), CONVERT(datetime, '05/01/2024', 103), 112)", "20240105"},
      {"CONVERT(varchar(19), CONVERT(datetime, '20240105', 112), 120)", "2024-01-05 00:00:00"},
      {"CONVERT(varchar(23), CONVERT(datetime, '2024-01-05 09:07:03.250', 121), 121)", "2024-01-05 09:07:03.250"},
      {"CONVERT(varchar(10), CONVERT(datetime, '2024-01-05 09:07:03', 120), 120)", "2024-01-05"},
      {"CONVERT(varchar, CONVERT(datetime, '1/5/2024 9:7:3'))", "Jan  5 2024  9:07AM"},
      {"CONVERT(varchar, CONVERT(datetime, '12/25/2024 21:30'), 100)", "Dec 25 2024  9:30PM"},
      // Today at midnight, as the modules write it: the float cut to whole days.
      {"CONVERT(DATETIME, CONVERT(INT, CONVERT(FLOAT, CONVERT(datetime, '1/5/2024 18:00'))))", "2024-01-05 00:00:00"},
      // Day numbers count from 1900-01-01; a date converted to int is rounded to the nearest day.
      {"CONVERT(FLOAT, CONVERT(datetime, '1/2/1900 12:00'))", "1.5"},
      {"CONVERT(INT, CONVERT(datetime, '1/5/2024 18:00'))", "45295"},
      {"CONVERT(datetime, 45294)", "2024-01-05 00:00:00"},
      {"CONVERT(INT, 2.7)", "2"},
      {"CAST(-2.7 AS int)", "-2"},
      {"CONVERT(varchar(3), 'abcdef')", "abc"},
      {"CAST(12 AS varchar) + 'x'", "12x"},
      {"CONVERT(money, '12.5')", "12.5000"},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(Eval(std::string("SELECT ") + c.expression), c.value) << c.expression;
  // An unknown style must get through translation and fail when the statement runs, so the message
  // is looked for in the text Exec returns.
  EXPECT_NE(db_->Exec(Translate("SELECT CONVERT(varchar, GETDATE(), 999)", Dialect::TSql, Target::PostgreSQL))
                .find("999 is not a valid style number"),
            std::string::npos);
}

TEST_F(TsqlSupport, DateFunctionsCountAsSqlServerDoes) {
  // Adding months clamps to the last day of the target month: January 31 plus one month is
  // February 29 in 2024. 2024-01-06 is a Saturday, so the next day starts a new week: DATEDIFF
  // gives 1 and the week number becomes 2, although only a day has passed.
  const ValueCase cases[] = {
      {"DATEADD(m, 1, '1/31/2024')", "2024-02-29 00:00:00"},
      {"DATEADD(yyyy, -1, '2/29/2024')", "2023-02-28 00:00:00"},
      {"DATEADD(s, -1, DATEADD(d, 1, '1/1/2024'))", "2024-01-01 23:59:59"},
      {"DATEADD(wk, 2, '1/1/2024')", "2024-01-15 00:00:00"},
      // DATEDIFF counts boundaries crossed, not elapsed time.
      {"DATEDIFF(month, '12/31/2023', '1/1/2024')", "1"},
      {"DATEDIFF(yy, '12/31/2023 23:59', '1/1/2024')", "1"},
      {"DATEDIFF(d, '1/1/2024 23:00', '1/2/2024 01:00')", "1"},
      {"DATEDIFF(hour, '1/1/2024 10:59', '1/1/2024 11:01')", "1"},
      {"DATEDIFF(week, '1/6/2024', '1/7/2024')", "1"},
      {"DATEDIFF(d, '1/10/2024', '1/1/2024')", "-9"},
      // Weeks start on Sunday (weekday 1).
      {"DATEPART(dw, '1/7/2024')", "1"},
      {"DATEPART(dw, '1/6/2024')", "7"},
      {"DATEPART(wk, '1/7/2024')", "2"},
      {"DATEPART(qq, '8/1/2024')", "3"},
      {"DATENAME(month, '8/1/2024')", "August"},
      {"YEAR('7/1/2024') * 100 + MONTH('7/1/2024')", "202407"},
      {"DAY('7/9/2024')", "9"},
      {"DATEDIFF(d, GETDATE() - 1, GETDATE())", "1"},
      {"ISDATE('2/29/2024')", "1"},
      {"ISDATE('2/30/2024')", "0"},
      {"ISDATE('12')", "0"},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(Eval(std::string("SELECT ") + c.expression), c.value) << c.expression;
}

TEST_F(TsqlSupport, TextFunctionsIgnoreCaseAsTheDefaultCollation) {
  // The same + has to join text and add numbers, depending on the column types: a + b gives "aB",
  // n + m gives 2 + 3 = 5. The ISNUMERIC case packs two answers into one number, 1 * 10 + 0 = 10.
  const ValueCase cases[] = {
      {"LEN('ab  ')", "2"},
      {"LEN('')", "0"},
      {"CHARINDEX('B', 'abc')", "2"},
      {"CHARINDEX('b', 'abcb', 3)", "4"},
      {"CHARINDEX('z', 'abc')", "0"},
      {"CASE WHEN LEFT('Arts', 2) = 'AR' THEN 1 ELSE 0 END", "1"},
      {"RIGHT('Council', 3)", "cil"},
      {"ISNUMERIC('12.5') * 10 + ISNUMERIC('x')", "10"},
      {"ISNULL(NULL, 'x')", "x"},
      {"'a' + CHAR(66)", "aB"},
      {"'a' + NULL", "NULL"},
      {"a + b FROM pair", "aB"},
      {"n + m FROM pair", "5"},
      {"CASE WHEN a = 'A' AND b + a = 'ba' THEN 1 ELSE 0 END FROM pair", "1"},
      {"TOP 1 a FROM pair ORDER BY a", "a"},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(Eval(std::string("SELECT ") + c.expression), c.value) << c.expression;
}

// Updates and deletes over joins touch exactly the rows SQL Server touches, outer joins included.
TEST_F(TsqlSupport, JoinedUpdatesAndDeletesKeepTheirMeaning) {
  // Gives the server's error text, empty on success. The steps below build on each other, so a
  // failed one ends the test.
  auto run = [](const char* tsql) { return db_->Exec(Translate(tsql, Dialect::TSql, Target::PostgreSQL)); };
  for (const char* s : {"CREATE TABLE acts (Id int, grantId int)", "CREATE TABLE asg (actId int, isUser bit)",
                        "INSERT INTO acts (Id, grantId) VALUES (1, 7)", "INSERT INTO acts (Id, grantId) VALUES (2, 7)",
                        "INSERT INTO acts (Id, grantId) VALUES (3, 7)", "INSERT INTO asg (actId, isUser) VALUES (1, 1)",
                        "INSERT INTO asg (actId, isUser) VALUES (2, 0)"}) {
    ASSERT_EQ(run(s), "") << s;
  }
  auto grants = [] { return db_->Value("SELECT string_agg(id || ':' || grantid, ',' ORDER BY id) FROM acts"); };
  // Only act 2 has an assignment with isUser 0. Act 3 has none, so the inner join must leave it at
  // 7.
  ASSERT_EQ(run("UPDATE acts SET grantId = 0 FROM acts INNER JOIN asg ON acts.Id = asg.actId WHERE asg.isUser = 0"), "");
  EXPECT_EQ(grants(), "1:7,2:0,3:7");
  // The target is named by its alias and stands second in the join. Act 1 becomes 7 + 1 = 8, act 2
  // stays 0 + 0 = 0, and act 3 is not matched.
  ASSERT_EQ(run("UPDATE a SET a.grantId = a.grantId + s.isUser FROM asg s INNER JOIN acts a ON a.Id = s.actId"), "");
  EXPECT_EQ(grants(), "1:8,2:0,3:7");
  // The act without assignments goes; the others stay.
  ASSERT_EQ(run("DELETE acts FROM acts LEFT JOIN asg ON asg.actId = acts.Id WHERE asg.actId IS NULL"), "");
  EXPECT_EQ(grants(), "1:8,2:0");
  // Act 2 is the one left with grantId 0, so its assignment goes and only that of act 1 remains.
  ASSERT_EQ(run("DELETE s FROM asg s INNER JOIN acts ON acts.Id = s.actId WHERE acts.grantId = 0"), "");
  EXPECT_EQ(db_->Value("SELECT string_agg(actid::text, ',') FROM asg"), "1");
}

// A column named without its table in an update or delete over an inner join with the target is
// the target's, as on SQL Server, by name or by alias, wherever the target stands in the join.
TEST_F(TsqlSupport, JoinedUpdatesAndDeletesReadTheTargetsBareColumns) {
  auto run = [](const std::string& tsql) { return db_->Exec(Translate(tsql, Dialect::TSql, Target::PostgreSQL)); };
  for (const char* s : {"CREATE TABLE entries (n int, FKuserId int, shown bit, isDefault bit)",
                        "CREATE TABLE accounts (userId int, Active bit, zone int)",
                        "CREATE TABLE zones (zoneId int, open bit)",
                        "INSERT INTO accounts (userId, Active, zone) VALUES (41, 1, 1)",
                        "INSERT INTO accounts (userId, Active, zone) VALUES (42, 0, 2)",
                        "INSERT INTO zones (zoneId, open) VALUES (1, 1)", "INSERT INTO zones (zoneId, open) VALUES (2, 0)"}) {
    ASSERT_EQ(run(s), "") << s;
  }
  // Run before each case, so the cases don't depend on their order. Row 3 belongs to user 99, who
  // has no account, and must survive every inner join unchanged; row 4 differs from row 1 only in
  // isDefault.
  const char* reset[] = {"DELETE FROM entries",
                         "INSERT INTO entries (n, FKuserId, shown, isDefault) VALUES (1, 41, 0, 1)",
                         "INSERT INTO entries (n, FKuserId, shown, isDefault) VALUES (2, 42, 1, 1)",
                         "INSERT INTO entries (n, FKuserId, shown, isDefault) VALUES (3, 99, 0, 1)",
                         "INSERT INTO entries (n, FKuserId, shown, isDefault) VALUES (4, 41, 0, 0)"};
  auto rows = [] { return db_->Value("SELECT string_agg(n || ':' || shown::int, ',' ORDER BY n) FROM entries"); };
  // In the second case only zone 1 is open, which leaves user 41, and isDefault = 0 then picks row
  // 4 alone. In the last, the bare FKuserId is the target's but Active exists only in accounts; it
  // selects user 42, so row 2 is deleted.
  const struct {
    const char* statement;
    const char* after;
  } cases[] = {
      {"UPDATE entries SET entries.shown = accounts.Active FROM entries INNER JOIN accounts ON entries.FKuserId = "
       "accounts.userId WHERE entries.isDefault = 1 AND FKuserId <> 0 AND NOT FKuserId IS NULL",
       "1:1,2:0,3:0,4:0"},
      {"UPDATE e SET shown = 1 FROM accounts a INNER JOIN entries e ON e.FKuserId = a.userId INNER JOIN zones z ON "
       "z.zoneId = a.zone WHERE z.open = 1 AND isDefault = 0",
       "1:0,2:1,3:0,4:1"},
      {"UPDATE entries SET shown = 1 FROM entries INNER JOIN (SELECT userId FROM accounts WHERE Active = 1) live ON "
       "live.userId = FKuserId WHERE isDefault = 1",
       "1:1,2:1,3:0,4:0"},
      {"DELETE entries FROM accounts INNER JOIN entries ON FKuserId = accounts.userId WHERE Active = 0", "1:0,3:0,4:0"},
  };
  for (const auto& c : cases) {
    for (const char* s : reset) ASSERT_EQ(run(s), "") << s;
    ASSERT_EQ(run(c.statement), "") << c.statement;
    EXPECT_EQ(rows(), c.after) << c.statement;
  }
}

TEST_F(TsqlSupport, SchemaInstallsAgainUnderViewsThatUseIt) {
  ASSERT_EQ(db_->Exec(Translate("CREATE VIEW joined AS SELECT a + b AS ab, LEFT(a, 1) AS l FROM pair", Dialect::TSql,
                                Target::PostgreSQL)),
            "");
  // PostgreSQL refuses to drop a function that a view depends on, so a second install has to work
  // with the view in place.
  EXPECT_EQ(db_->Exec(PostgresSupportSchema()), "");
  EXPECT_EQ(db_->Value("SELECT ab || l FROM joined"), "aBa");
}

// A statement calling the functions that compute from their arguments alone may be read in
// parallel; the ones that catch errors (a subtransaction) may not.
TEST_F(TsqlSupport, PureFunctionsAreSafeInParallel) {
  // Lists the signatures of the functions in schema tsql that meet the condition appended to it.
  // string_agg over no rows is NULL, so "NULL" means that none was found.
  const std::string of = "SELECT string_agg(p.oid::regprocedure::text, ', ' ORDER BY p.oid::regprocedure::text) FROM pg_proc p "
                         "JOIN pg_namespace n ON p.pronamespace = n.oid JOIN pg_language l ON p.prolang = l.oid WHERE "
                         "n.nspname = 'tsql' AND ";
  EXPECT_EQ(db_->Value(of + "l.lanname = 'sql' AND p.provolatile = 'i' AND p.proparallel <> 's'"), "NULL");
  // Only the overload of isdate that takes a timestamp may be marked parallel safe; any other
  // overload, or identity, would show up in the list.
  EXPECT_EQ(db_->Value(of + "p.proparallel = 's' AND p.proname IN ('isdate', 'identity')"), "isdate(timestamp without time zone)");
}

TEST_F(TsqlSupport, IdentityIsNullUntilTheSessionInserts) {
  // A second session on the suite's database, since the shared one has already inserted a row. The
  // search path is a session setting and must be set again here.
  testing_support::PgClient fresh("tsql_support");
  ASSERT_EQ(fresh.Exec("SET search_path = dbo, public, tsql"), "");
  auto identity = [&] { return fresh.Value(Translate("SELECT @@IDENTITY", Dialect::TSql, Target::PostgreSQL)); };
  EXPECT_EQ(identity(), "NULL");
  ASSERT_EQ(fresh.Exec(Translate("INSERT INTO pair (a) VALUES ('z')", Dialect::TSql, Target::PostgreSQL)), "");
  // The row from set-up took 1, so this insert gets 2. Another insert into pair by an earlier test
  // would change the number.
  EXPECT_EQ(identity(), "2");
}

}  // namespace
}  // namespace sql
