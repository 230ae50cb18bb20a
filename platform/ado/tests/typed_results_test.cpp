// Result columns carry the Jet dialect's types through the Jet provider: computed dates, money
// and Booleans, `/` dividing as floating point, IsDate of stored dates, SELECT … INTO copies read
// back with their source types, and the statement shapes Jet accepts that SQLite does not.
#include "fixture.h"

#include <functional>
#include <vector>

#include "ado/command.h"
#include "com/convert.h"
#include "com/late.h"

namespace ado::testing {
namespace {

class TypedResultsTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    Jet("CREATE TABLE pay (id COUNTER PRIMARY KEY, d DATETIME, amt CURRENCY, flag YESNO, n LONG, name TEXT(50))");
    Jet("INSERT INTO pay (d, amt, flag, n, name) VALUES (#2/28/2024 10:30:00#, 30, True, 7, 'x')");
    Jet("INSERT INTO pay (d, amt, flag, n, name) VALUES (#3/5/2024#, 12.5, False, 2, 'y')");
  }
  void Jet(const std::string& sql) {
    com::Variant n;
    conn_->Execute(sql, n, com::Missing());
  }
  // Field `column` of the first row of `sql`.
  com::Variant Cell(const std::string& sql, std::int32_t column = 0) {
    com::Variant n;
    auto rs = conn_->Execute(sql, n, com::Missing());
    return rs->Value(column);
  }
};

struct TypedCase {
  const char* sql;
  std::int32_t column;
  const char* value;  // as displayed
  com::VARTYPE type;
};

TEST_F(TypedResultsTest, ExpressionColumnsHaveTheDialectsTypes) {
  const TypedCase cases[] = {
      // Division: `/` always as floating point, `\` on integers.
      {"SELECT 7 / 2", 0, "3.5", com::VT_R8},
      {"SELECT 7 \\ 2", 0, "3", com::VT_I4},
      {"SELECT amt / 4 FROM pay WHERE id = 1", 0, "7.5", com::VT_R8},
      {"SELECT n / 2 * 2 FROM pay WHERE id = 1", 0, "7", com::VT_R8},
      // Money.
      {"SELECT amt * 2 FROM pay WHERE id = 1", 0, "60", com::VT_CY},
      {"SELECT amt - 0.25 FROM pay WHERE id = 2", 0, "12.25", com::VT_R8},
      {"SELECT CCur(amt / 3) FROM pay WHERE id = 1", 0, "10", com::VT_CY},
      {"SELECT Sum(amt) FROM pay", 0, "42.5", com::VT_CY},
      {"SELECT Avg(amt) FROM pay", 0, "21.25", com::VT_CY},
      // Dates.
      {"SELECT d + 1 FROM pay WHERE id = 2", 0, "3/6/2024", com::VT_DATE},
      {"SELECT d - 5 FROM pay WHERE id = 2", 0, "2/29/2024", com::VT_DATE},
      {"SELECT d - #3/1/2024# FROM pay WHERE id = 2", 0, "4", com::VT_R8},
      {"SELECT DateValue(d) FROM pay WHERE id = 1", 0, "2/28/2024", com::VT_DATE},
      {"SELECT DateAdd('m', 1, d) FROM pay WHERE id = 2", 0, "4/5/2024", com::VT_DATE},
      {"SELECT DateSerial(2024, 2, 29)", 0, "2/29/2024", com::VT_DATE},
      {"SELECT CDate('1/2/2024')", 0, "1/2/2024", com::VT_DATE},
      {"SELECT TimeValue(d) FROM pay WHERE id = 1", 0, "10:30:00 AM", com::VT_DATE},
      {"SELECT Max(d) FROM pay", 0, "3/5/2024", com::VT_DATE},
      {"SELECT IIf(flag, d, Null) FROM pay WHERE id = 2", 0, "", com::VT_NULL},
      {"SELECT IIf(flag, d, Null) FROM pay WHERE id = 1", 0, "2/28/2024 10:30:00 AM", com::VT_DATE},
      {"SELECT #6/30/2008 11:59:59 pm#", 0, "6/30/2008 11:59:59 PM", com::VT_DATE},
      {"SELECT CDate('6/30/2008 11:59:59 pm')", 0, "6/30/2008 11:59:59 PM", com::VT_DATE},
      {"SELECT count(*) FROM pay WHERE d < '6/30/2024 11:59:59 pm'", 0, "2", com::VT_I4},
      // Booleans.
      {"SELECT IsNull(name) FROM pay WHERE id = 1", 0, "False", com::VT_BOOL},
      {"SELECT CBool(n) FROM pay WHERE id = 1", 0, "True", com::VT_BOOL},
      {"SELECT n > 5 FROM pay WHERE id = 1", 0, "True", com::VT_BOOL},
      {"SELECT flag FROM pay WHERE id = 2", 0, "False", com::VT_BOOL},
      {"SELECT name Like 'x%' FROM pay WHERE id = 1", 0, "True", com::VT_BOOL},
      // IsDate of a stored date, of text.
      {"SELECT IsDate(d) FROM pay WHERE id = 1", 0, "True", com::VT_BOOL},
      {"SELECT count(*) FROM pay WHERE IsDate(d)", 0, "2", com::VT_I4},
      {"SELECT IsDate('soon')", 0, "False", com::VT_BOOL},
      // First and Last, bare Now.
      {"SELECT First(name), Last(name) FROM (SELECT name FROM pay ORDER BY id)", 1, "y", com::VT_BSTR},
      {"SELECT Year(Now) > 2000", 0, "True", com::VT_BOOL},
      // [table.column], select-list aliases.
      {"SELECT [pay.name] FROM pay WHERE id = 2", 0, "y", com::VT_BSTR},
      {"SELECT n * 2 AS a, amt AS b, [a] + [b] AS c FROM pay WHERE id = 1", 2, "44", com::VT_CY},
      // A date column against a date written as text.
      {"SELECT count(*) FROM pay WHERE d > '3/1/2024'", 0, "1", com::VT_I4},
      {"SELECT count(*) FROM pay WHERE d > \"1/1/\" & Year(Date()) - 3", 0, "2", com::VT_I4},
      {"SELECT count(*) FROM pay WHERE '2/29/2024' <= d", 0, "1", com::VT_I4},
      // A number against a keyword, union arms in parentheses.
      {"SELECT id FROM pay WHERE n = 2ORDER BY id", 0, "2", com::VT_I4},
      {"SELECT count(*) FROM ((SELECT id FROM pay WHERE id = 1) UNION (SELECT TOP 1 id FROM pay ORDER BY id DESC))", 0, "2",
       com::VT_I4},
  };
  for (const TypedCase& c : cases) {
    com::Variant v;
    try {
      v = Cell(c.sql, c.column);
    } catch (const com::ComError& e) {
      ADD_FAILURE() << c.sql << ": " << e.description();
      continue;
    }
    EXPECT_EQ(v.ToDisplayString(), c.value) << c.sql;
    EXPECT_EQ(v.vt(), c.type) << c.sql;
  }
}

TEST_F(TypedResultsTest, IsDateTellsStoredDatesFromOtherNumbers) {
  // Dates are stored as day numbers: only a value from a date column or a date expression is a date.
  Jet("INSERT INTO pay (d, amt, flag, n, name) VALUES (Null, Null, False, Null, '3/1/2024')");
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT IsDate(d) FROM pay WHERE id = 1", "True"},
      {"SELECT IsDate(pay.d) FROM pay WHERE id = 2", "True"},
      {"SELECT IsDate(n) FROM pay WHERE id = 1", "False"},
      {"SELECT IsDate(amt) FROM pay WHERE id = 1", "False"},
      {"SELECT IsDate(name) FROM pay WHERE id = 3", "True"},
      {"SELECT IsDate(name) FROM pay WHERE id = 1", "False"},
      {"SELECT IsDate(d) FROM pay WHERE id = 3", "False"},
      {"SELECT IsDate(n) FROM pay WHERE id = 3", "False"},
      {"SELECT IsDate(Null)", "False"},
      {"SELECT IsDate(45296)", "False"},
      {"SELECT IsDate(#1/5/2024#)", "True"},
      {"SELECT IsDate(d + 1) FROM pay WHERE id = 1", "True"},
      {"SELECT IsDate(DateAdd('d', 1, d)) FROM pay WHERE id = 1", "True"},
      {"SELECT IsDate(n * 2) FROM pay WHERE id = 1", "False"},
      {"SELECT IsDate(Min(d)) FROM pay", "True"},
      {"SELECT IsDate(Max(n)) FROM pay", "False"},
      // In a condition, in a subquery with its own table, and through an alias of the table.
      {"SELECT count(*) FROM pay WHERE IsDate(d)", "2"},
      {"SELECT count(*) FROM pay WHERE IsDate(n) OR IsDate(amt)", "0"},
      {"SELECT count(*) FROM pay WHERE IsDate(name)", "1"},
      {"SELECT (SELECT count(*) FROM pay p2 WHERE IsDate(p2.d)) FROM pay WHERE id = 1", "2"},
      {"SELECT IsDate(p.amt) FROM pay AS p WHERE id = 1", "False"},
      // Over columns whose declarations decide: IIf's branches, sums, a derived table's columns.
      {"SELECT IsDate(IIf(flag, d, d + 1)) FROM pay WHERE id = 1", "True"},
      {"SELECT IsDate(IIf(flag, n, amt)) FROM pay WHERE id = 1", "False"},
      {"SELECT IsDate(Sum(n + 1)) FROM pay", "False"},
      {"SELECT IsDate(Max(d - 1)) FROM pay", "True"},
      {"SELECT IsDate(x) FROM (SELECT d AS x FROM pay WHERE id = 1) AS t", "True"},
      {"SELECT IsDate(t.x) FROM (SELECT amt AS x FROM pay WHERE id = 1) AS t", "False"},
      {"SELECT IsDate(t.d) FROM (SELECT d FROM pay WHERE id = 2) AS t", "True"},
      {"SELECT IsDate(t.y) FROM (SELECT IIf(flag, n, n * 2) AS y FROM pay WHERE id = 1) AS t", "False"},
  };
  for (const auto& [sql, expected] : cases) {
    com::Variant v;
    try {
      v = Cell(sql);
    } catch (const com::ComError& e) {
      ADD_FAILURE() << sql << ": " << e.description();
      continue;
    }
    EXPECT_EQ(v.ToDisplayString(), expected) << sql;
  }
  // An update whose condition tests a column of its target.
  Jet("UPDATE pay SET name = 'dated' WHERE IsDate(d)");
  EXPECT_EQ(Cell("SELECT count(*) FROM pay WHERE name = 'dated'").ToDisplayString(), "2");
}

TEST_F(TypedResultsTest, SelectIntoCopiesKeepTheirTypes) {
  // The parameter goes to the statement that fills the copy.
  com::Variant id[] = {com::Variant(std::int32_t{1})};
  EXPECT_EQ(conn_->engine().RunText("SELECT d, amt, flag, name, d + 1 AS nextDay, amt * 2 AS twice, n > 5 AS big, "
                                    "CDate(0) AS zero, 'a' & name AS label INTO copy FROM pay WHERE id = ?",
                                    id, nullptr),
            1);
  auto rs = Open("SELECT * FROM copy");
  const std::pair<DataTypeEnum, const char*> expected[] = {
      {adDate, "2/28/2024 10:30:00 AM"}, {adCurrency, "30"}, {adBoolean, "True"}, {adVarWChar, "x"},
      {adDate, "2/29/2024 10:30:00 AM"}, {adCurrency, "60"}, {adBoolean, "True"}, {adDate, "12:00:00 AM"},
      {adVarWChar, "ax"},
  };
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(expected)); ++i) {
    EXPECT_EQ(rs->GetFields()->Item(com::Variant(i))->Type(), expected[i].first) << i;
    EXPECT_EQ(rs->Value(i).ToDisplayString(), expected[i].second) << i;
  }
  // The copy's text compares without case, as its source does.
  EXPECT_EQ(Cell("SELECT count(*) FROM copy WHERE name = 'X'").ToInt32(), 1);
}

// Rewrites that repeat or move an operand keep every placeholder bound to its own value.
TEST_F(TypedResultsTest, PlaceholdersBindToTheirOwnValues) {
  auto cmd = com::MakeObject<Command>();
  com::Variant c(cmd);
  com::PutRef(c, "ActiveConnection", com::Variant(conn_));
  auto run = [&](const char* text, std::initializer_list<com::Variant> values) {
    com::Put(c, "CommandText", text);
    auto params = com::Get(c, "Parameters");
    while (com::Get(params, "Count").ToInt32() > 0) com::Call(params, "Delete", 0);
    int k = 0;
    for (const com::Variant& v : values)
      com::Call(params, "Append", com::Call(c, "CreateParameter", "p" + std::to_string(k++), adVariant, adParamInput, 0, v));
    com::Variant affected;
    auto rs = com::Call(c, "Execute", com::Ref(affected));
    return std::pair{affected.ToInt32(), rs};
  };
  EXPECT_EQ(run("UPDATE pay SET name = name & ? WHERE id = ?", {com::Variant("z"), com::Variant(std::int32_t{2})}).first, 1);
  EXPECT_EQ(Cell("SELECT name FROM pay WHERE id = 2").ToString(), "yz");
  auto [n, rs] = run("TRANSFORM Sum(amt) SELECT flag FROM pay WHERE n > ? GROUP BY flag PIVOT name IN (?, ?)",
                     {com::Variant(std::int32_t{5}), com::Variant("x"), com::Variant("yz")});
  EXPECT_EQ(com::Get(rs, "RecordCount").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Get(rs, "Fields", 1), "Value").ToDisplayString(), "30");
  EXPECT_TRUE(com::Get(com::Get(rs, "Fields", 2), "Value").IsNull());
}

TEST_F(TypedResultsTest, UnknownNamesRaiseTheProvidersError) {
  const char* cases[] = {
      "SELECT [nosuchcolumn] FROM pay",
      "SELECT \"nosuch\".name FROM pay",
      "SELECT [pay.nosuch] FROM pay",
      "SELECT name FROM pay WHERE [other] = 1",
  };
  for (const char* sql : cases) EXPECT_EQ(HResultOf([&] { Cell(sql); }), DB_E_PARAMNOTOPTIONAL) << sql;
}

TEST_F(TypedResultsTest, ProceduresAreStoredQueries) {
  Jet("CREATE PROCEDURE vw_pay AS\r\nSELECT id, name, amt * 2 AS twice FROM pay ORDER BY id DESC");
  EXPECT_EQ(Cell("SELECT name FROM vw_pay").ToString(), "y");
  EXPECT_EQ(Cell("SELECT count(*) FROM vw_pay WHERE twice > 30").ToInt32(), 1);
  Jet("DROP PROCEDURE vw_pay");
  EXPECT_EQ(HResultOf([&] { Cell("SELECT name FROM vw_pay"); }), DB_E_NOTABLE);
}

// Stored queries with parameters are kept in the file and run with their arguments: from an
// EXECUTE statement, from a command naming the query (adCmdStoredProc) with its parameters, and
// a PARAMETERS declaration in a command's own text. Values take the declared types.
TEST_F(TypedResultsTest, ParameterQueriesRunWithTheirArguments) {
  Jet("CREATE PROCEDURE sp_pay_after ([@since] DateTime, [@least] Currency) AS\r\n"
      "SELECT id, name FROM pay WHERE d >= [@since] AND amt >= [@least] AND [@least] >= 0 ORDER BY id");
  Jet("CREATE PROCEDURE sp_pay_rename (@id Long, @name VarChar(50)) AS UPDATE pay SET name = @name WHERE id = @id");
  Jet("CREATE PROCEDURE sp_pay_clear AS DELETE FROM pay WHERE n < 0");
  struct Case {
    const char* exec;
    const char* names;  // the ids and names the query answers, in order
  };
  const Case cases[] = {
      {"exec sp_pay_after #3/1/2024#, 10", "2:y "},
      {"EXECUTE sp_pay_after '2/1/2024', '12.5'", "1:x 2:y "},  // text converted to the declared types
      {"exec sp_pay_after #1/1/2024#, 20", "1:x "},
      {"exec sp_pay_after #1/1/2025#, 0", ""},
  };
  for (const Case& c : cases) {
    com::Variant n;
    auto rs = conn_->Execute(c.exec, n, com::Missing());
    std::string seen;
    for (; !rs->EOF_(); rs->MoveNext()) seen += rs->Value(0).ToDisplayString() + ":" + rs->Value(1).ToString() + " ";
    EXPECT_EQ(seen, c.names) << c.exec;
  }
  Jet("exec sp_pay_rename 2, 'O''Hara'");
  EXPECT_EQ(Cell("SELECT name FROM pay WHERE id = 2").ToString(), "O'Hara");
  Jet("exec sp_pay_clear");
  com::Variant none;
  conn_->Execute("sp_pay_clear", none, com::Variant(adCmdStoredProc));  // named alone
  // Through a command: the query by name, its arguments as the command's parameters.
  auto cmd = com::MakeObject<Command>();
  com::Variant c(cmd);
  com::PutRef(c, "ActiveConnection", com::Variant(conn_));
  com::Put(c, "CommandText", "sp_pay_rename");
  com::Put(c, "CommandType", adCmdStoredProc);
  auto params = com::Get(c, "Parameters");
  com::Call(params, "Append", com::Call(c, "CreateParameter", "@id", adInteger, adParamInput, 4, 1));
  com::Call(params, "Append", com::Call(c, "CreateParameter", "@name", adVarWChar, adParamInput, 50, "'); DROP TABLE pay; --"));
  com::Call(c, "Execute");
  EXPECT_EQ(Cell("SELECT name FROM pay WHERE id = 1").ToString(), "'); DROP TABLE pay; --");
  // A PARAMETERS declaration in the command's text binds its names by position.
  com::Put(c, "CommandType", adCmdText);
  com::Put(c, "CommandText", "PARAMETERS [which] Long, [suffix] Text(10); SELECT name & [suffix] FROM pay WHERE id = [which] OR id = [which] + 10");
  com::Put(com::Get(params, "Item", 0), "Value", "2");
  com::Put(com::Get(params, "Item", 1), "Value", "!");
  auto rs = com::MakeObject<Recordset>();
  rs->Open(c, com::Missing(), adOpenStatic, adLockReadOnly, std::nullopt);
  EXPECT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Value(0).ToString(), "O'Hara!");
  // The kept queries are no tables of the catalog's user tables, and dropping one removes it.
  EXPECT_EQ(Cell("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '_engine_queries'").ToInt32(), 1);
  Jet("DROP PROCEDURE sp_pay_clear");
  EXPECT_EQ(HResultOf([&] { Jet("exec sp_pay_clear"); }), DB_E_NOTABLE);
  struct Refusal {
    const char* sql;
    com::HRESULT hr;
    const char* phrase;
  };
  const Refusal refusals[] = {
      {"exec sp_pay_after #1/1/2024#", DB_E_PARAMNOTOPTIONAL, "No value given for one or more required parameters."},
      {"exec sp_pay_after 1, 2, 3", DB_E_ERRORSINCOMMAND, "takes 2 parameters; 3 were given"},
      {"exec sp_pay_rename 'one', 'x'", com::DISP_E_TYPEMISMATCH, ""},
      {"CREATE PROCEDURE sp_pay_after (a Long) AS SELECT a", com::E_FAIL, "Object 'sp_pay_after' already exists."},
      {"CREATE PROCEDURE pay (a Long) AS SELECT a", com::E_FAIL, "Object 'pay' already exists."},
      {"CREATE PROCEDURE sp_bad (a Long) AS SELECT a FROM nosuchtable", DB_E_NOTABLE, "nosuchtable"},
      {"CREATE PROCEDURE sp_bad (a Widget) AS SELECT a", DB_E_ERRORSINCOMMAND, "Syntax error in PARAMETER clause"},
      {"exec sp_nothing 1", DB_E_NOTABLE, "sp_nothing"},
      {"PARAMETERS x Long; exec sp_pay_clear", DB_E_ERRORSINCOMMAND, "must be followed by a query"},
  };
  for (const Refusal& r : refusals) {
    std::string why;
    EXPECT_EQ(HResultOf([&] { Jet(r.sql); }, &why), r.hr) << r.sql << ": " << why;
    EXPECT_NE(why.find(r.phrase), std::string::npos) << r.sql << ": " << why;
  }
  EXPECT_EQ(HResultOf([&] { Jet("exec sp_bad 1"); }), DB_E_NOTABLE);  // refused queries are not kept
}

// A gift equals the sum of its splits and amounts average to their decimal average, however
// the binary doubles of the amounts would add up; whole numbers still sum as whole numbers.
TEST_F(TypedResultsTest, MoneySumsAndAveragesAreExact) {
  Jet("CREATE TABLE gift (id LONG PRIMARY KEY, amount CURRENCY)");
  Jet("CREATE TABLE split (pid LONG, amount CURRENCY)");
  const std::vector<std::vector<const char*>> cases = {
      {"35.73", "12.34", "23.39"}, {"0.3", "0.1", "0.2"}, {"1000000.07", "999999.99", "0.05", "0.03"},
      {"-0.01", "0.1", "-0.11"},   {"0.0003", "0.0001", "0.0002"}};
  conn_->BeginTrans();
  int id = 0;
  for (const auto& c : cases) {
    Jet("INSERT INTO gift VALUES (" + std::to_string(++id) + ", " + c[0] + ")");
    for (std::size_t i = 1; i < c.size(); ++i) Jet("INSERT INTO split VALUES (" + std::to_string(id) + ", " + c[i] + ")");
  }
  // Gifts of two to four splits of random cents.
  std::uint32_t seed = 7;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int g = 0; g < 400; ++g) {
    ++id;
    std::int64_t total = 0;
    for (std::uint32_t k = 0, n = 2 + next() % 3; k < n; ++k) {
      const std::int64_t cents = next() % 100000;
      total += cents;
      Jet("INSERT INTO split VALUES (" + std::to_string(id) + ", " + std::to_string(cents / 100) + "." +
          std::to_string(cents % 100 / 10) + std::to_string(cents % 10) + ")");
    }
    Jet("INSERT INTO gift VALUES (" + std::to_string(id) + ", " + std::to_string(total / 100) + "." +
        std::to_string(total % 100 / 10) + std::to_string(total % 10) + ")");
  }
  conn_->CommitTrans();
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM gift WHERE amount = (SELECT SUM(amount) FROM split WHERE pid = gift.id)").ToInt32(), id);
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM gift WHERE amount = (SELECT Sum(amount) FROM split WHERE pid = gift.id "
                 "HAVING Count(*) > 0)").ToInt32(), id);
  EXPECT_EQ(Cell("SELECT SUM(amount) FROM split WHERE pid = 1").RawCurrency().scaled, 357300);
  EXPECT_EQ(Cell("SELECT AVG(amount) FROM split WHERE pid = 2").RawCurrency().scaled, 1500);
  EXPECT_EQ(Cell("SELECT Count(*) FROM split WHERE pid = 2 AND amount < (SELECT Avg(amount) FROM split WHERE pid = 2)").ToInt32(), 1);
  EXPECT_EQ(Cell("SELECT Count(*) FROM gift WHERE id = 2 AND (SELECT Avg(amount) FROM split WHERE pid = 2) = 0.15").ToInt32(), 1);
  EXPECT_EQ(Cell("SELECT SUM(n) FROM pay").vt(), com::VT_I4);
  EXPECT_EQ(Cell("SELECT SUM(n) FROM pay").ToInt32(), 9);
  EXPECT_NEAR(Cell("SELECT SUM(x) FROM (SELECT 0.123456 AS x UNION ALL SELECT 0.654321)").ToDouble(), 0.777777, 1e-12);
}

// Amounts added or subtracted inside a statement are as exact as their sums: 12.34 + 23.39 equals
// the stored 35.73 (the binary doubles would not), whole numbers stay whole, Null stays Null and
// dates still move by days.
TEST_F(TypedResultsTest, MoneyAdditionAndSubtractionAreExact) {
  Jet("CREATE TABLE pair (id LONG PRIMARY KEY, a CURRENCY, b CURRENCY, total CURRENCY)");
  const std::vector<std::vector<const char*>> cases = {
      {"12.34", "23.39", "35.73"}, {"0.1", "0.2", "0.3"}, {"1000000.07", "-999999.99", "0.08"},
      {"0.0001", "0.0002", "0.0003"}, {"-0.11", "0.1", "-0.01"}, {"922337203.6854", "0.0001", "922337203.6855"}};
  conn_->BeginTrans();
  int id = 0;
  for (const auto& c : cases)
    Jet("INSERT INTO pair VALUES (" + std::to_string(++id) + ", " + c[0] + ", " + c[1] + ", " + c[2] + ")");
  std::uint32_t seed = 11;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  auto money = [](std::int64_t cents) {
    return std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) + std::to_string(cents % 10);
  };
  for (int g = 0; g < 400; ++g) {
    const std::int64_t a = next() % 1000000, b = next() % 1000000;
    Jet("INSERT INTO pair VALUES (" + std::to_string(++id) + ", " + money(a) + ", " + money(b) + ", " + money(a + b) + ")");
  }
  conn_->CommitTrans();
  const std::string all = std::to_string(id);
  struct Count {
    const char* where;
    const char* count;
  };
  const Count counts[] = {
      {"a + b = total", all.c_str()},
      {"total - a = b", all.c_str()},
      {"total - a - b = 0", all.c_str()},
      {"total = -(-a - b)", all.c_str()},
      {"a + b - total <> 0", "0"},
      {"a + b * 1 = total", all.c_str()},
      {"[pair].[a] + pair!b = total AND id = 1", "1"},
      {"a + b + Null IS NULL", all.c_str()},
  };
  for (const Count& c : counts)
    EXPECT_EQ(Cell(std::string("SELECT COUNT(*) FROM pair WHERE ") + c.where).ToDisplayString(), c.count) << c.where;
  struct Value {
    const char* expression;
    const char* value;
    com::VARTYPE type;
  };
  const Value values[] = {
      {"a + b", "35.73", com::VT_CY},
      {"total - b", "12.34", com::VT_CY},
      {"n + 1", "3", com::VT_I4},
      {"d + 1", "3/6/2024", com::VT_DATE},
      {"d - 1.5", "3/3/2024 12:00:00 PM", com::VT_DATE},
  };
  Jet("CREATE TABLE typed_pair (n LONG, d DATETIME)");
  Jet("INSERT INTO typed_pair VALUES (2, #3/5/2024#)");
  for (const Value& v : values) {
    const com::Variant got = Cell(std::string("SELECT ") + v.expression + " FROM pair, typed_pair WHERE id = 1");
    EXPECT_EQ(got.ToDisplayString(), v.value) << v.expression;
    EXPECT_EQ(got.vt(), v.type) << v.expression;
  }
}

TEST_F(TypedResultsTest, ColumnAttributesFollowTheTableThroughChangesFromAnyConnection) {
  // A wide row's columns and a narrow one's, read again after the table is made anew with other
  // Null rules, by this connection and by another.
  auto attributes = [&](const std::string& sql, const char* column) {
    com::Variant n;
    auto rs = conn_->Execute(sql, n, com::Missing());
    return rs->GetFields()->Item(com::Variant(column))->Attributes();
  };
  constexpr std::int32_t kNullable = 0x20, kUpdatable = 0x4;
  auto make = [](bool required) {
    std::string sql = "CREATE TABLE wide (id COUNTER PRIMARY KEY, a TEXT(10)" + std::string(required ? " NOT NULL" : "");
    for (int i = 0; i < 12; ++i) sql += ", c" + std::to_string(i) + " LONG";
    return sql + ")";
  };
  Jet(make(true));
  auto other = com::MakeObject<Connection>();
  other->Open(com::Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
  com::Variant n;
  const struct {
    std::function<void()> change;
    bool nullable;
  } steps[] = {
      {[] {}, false},
      {[&] { Jet("DROP TABLE wide"); Jet(make(false)); }, true},
      {[&] { other->Execute("DROP TABLE wide", n, com::Missing()); other->Execute(make(true), n, com::Missing()); }, false},
  };
  for (const auto& step : steps) {
    step.change();
    Jet("SELECT Count(*) FROM wide");  // a first read after another connection's change reloads its definitions
    // Texts of their own per step: each statement is prepared after the change.
    const std::string where = " WHERE id > -" + std::to_string(&step - steps);
    for (const std::string& sql : {"SELECT * FROM wide" + where, "SELECT id, a FROM wide" + where}) {
      EXPECT_EQ((attributes(sql, "a") & kNullable) != 0, step.nullable) << sql;
      EXPECT_EQ(attributes(sql, "id") & kUpdatable, 0) << sql;  // numbered by the engine
    }
    EXPECT_EQ(attributes("SELECT * FROM wide" + where, "c3") & (kNullable | kUpdatable), kNullable | kUpdatable);
  }
}

// The values of column `a` of every row `sql` gives, in order, joined by commas.
std::string Column(Connection& conn, const std::string& sql) {
  com::Variant n;
  auto rs = conn.Execute(sql, n, com::Missing());
  std::string out;
  for (; !rs->EOF_(); rs->MoveNext()) out += (out.empty() ? "" : ",") + rs->GetFields()->Item(com::Variant("a"))->Value().ToDisplayString();
  return out;
}

TEST_F(TypedResultsTest, AReadByTheCounterGivesEachKeysRowAsWrittenWhateverChanges) {
  // The same texts, with their keys written in, read before and after the rows and the table
  // change under them, by this connection and another: each read gives what its text says now.
  Jet("CREATE TABLE keyed (id COUNTER PRIMARY KEY, a TEXT(10), n LONG)");
  for (const char* a : {"one", "two", "three"}) Jet(std::string("INSERT INTO keyed (a, n) VALUES ('") + a + "', 1)");
  auto other = com::MakeObject<Connection>();
  other->Open(com::Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
  com::Variant n;
  auto onOther = [&](const std::string& sql) { other->Execute(sql, n, com::Missing()); };
  const struct {
    const char* sql;
    std::function<void()> change;
    const char* rows;
  } cases[] = {
      {"SELECT * FROM keyed WHERE keyed.id = 2", [] {}, "two"},
      {"SELECT keyed.* FROM keyed  WHERE keyed.id = 3", [] {}, "three"},
      {"SELECT a, n FROM keyed WHERE id=1", [] {}, "one"},
      {"SELECT * FROM keyed WHERE id = 0", [] {}, ""},
      {"SELECT * FROM keyed WHERE id = 999999999999999999", [] {}, ""},
      {"SELECT * FROM keyed WHERE n = 1", [] {}, "one,two,three"},  // no counter: every row
      {"SELECT * FROM keyed WHERE keyed.id = 2", [&] { Jet("UPDATE keyed SET a = 'deux' WHERE id = 2"); }, "deux"},
      {"SELECT * FROM keyed WHERE keyed.id = 2", [&] { onOther("DELETE FROM keyed WHERE id = 2"); }, ""},
      {"SELECT * FROM keyed WHERE keyed.id = 3",
       [&] {
         conn_->BeginTrans();
         Jet("DELETE FROM keyed WHERE id = 3");
         EXPECT_EQ(Column(*conn_, "SELECT * FROM keyed WHERE keyed.id = 3"), "");
         conn_->RollbackTrans();
       },
       "three"},
      // The key column no longer numbered by the engine, and holding a key twice: both rows.
      {"SELECT * FROM keyed WHERE keyed.id = 3",
       [&] {
         Jet("DROP TABLE keyed");
         Jet("CREATE TABLE keyed (id LONG, a TEXT(10), n LONG)");
         Jet("INSERT INTO keyed VALUES (3, 'x', 1)");
         Jet("INSERT INTO keyed VALUES (3, 'y', 1)");
       },
       "x,y"},
      {"SELECT a, n FROM keyed WHERE id=1",
       [&] {
         onOther("DROP TABLE keyed");
         onOther("CREATE TABLE keyed (id COUNTER PRIMARY KEY, n LONG, a TEXT(10))");
         onOther("INSERT INTO keyed (n, a) VALUES (5, 'uno')");
       },
       "uno"},
  };
  for (const auto& c : cases) {
    c.change();
    EXPECT_EQ(Column(*conn_, c.sql), c.rows) << c.sql;
  }
  // A temporary table of the name reads in its stead, as the engine resolves the name.
  EXPECT_EQ(Column(*conn_, "SELECT a FROM keyed WHERE id = 1"), "uno");
  Native("CREATE TEMP TABLE keyed (id INTEGER, a TEXT)");
  Native("INSERT INTO temp.keyed VALUES (1, 'temp')");
  Native("INSERT INTO temp.keyed VALUES (1, 'again')");
  EXPECT_EQ(Column(*conn_, "SELECT a FROM keyed WHERE id = 1"), "temp,again");
}

}  // namespace
}  // namespace ado::testing
