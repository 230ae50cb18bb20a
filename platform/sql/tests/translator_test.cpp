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
      {"CREATE INDEX k ON t (a) WHERE [b] <> 0 AND c Is Null", "CREATE INDEX \"t.k\" ON t (a) WHERE \"b\" <> 0 AND c Is Null"},
      {"CREATE INDEX k ON t (a) WHERE b = True WITH PRIMARY", "CREATE UNIQUE INDEX \"t.k\" ON t (a) WHERE b = -1"},
  };
  ExpectTranslations(cases);
}

TEST(Translate, OperatorsKeepJetPrecedence) {
  const TextCase cases[] = {
      // & binds looser than +, while SQLite's || binds tightest of all.
      {"SELECT 'n' & a + 1 FROM t", "SELECT ('n' || COALESCE(bv_add(a, 1), '')) FROM t"},
      {"SELECT a & b = 'xy' FROM t", "SELECT bv_concat(a, b) = 'xy' FROM t"},
      {"SELECT a Mod b * c FROM t", "SELECT (a % (b * c)) FROM t"},
      {"SELECT a - b Mod c FROM t", "SELECT bv_sub(a, (b % c)) FROM t"},
      {"SELECT 7 \\ 2 * 3 FROM t", "SELECT (CAST(round(7) AS INTEGER) / CAST(round(2 * 3) AS INTEGER)) FROM t"},
      {"SELECT f(a) ^ 2 * 3, 2 ^ -1 FROM t", "SELECT power(f(a), 2) * 3, power(2, -1) FROM t"},
  };
  ExpectTranslations(cases);
}

// + and - go through the engine's exact arithmetic (money adds in ten-thousandths), left to
// right, with the operators that bind more tightly inside their operands; signs, clauses and the
// defaults of table definitions stay as written.
TEST(Translate, AdditionAndSubtractionAreTheEnginesExactOnes) {
  const TextCase cases[] = {
      {"SELECT a + b - c FROM t", "SELECT bv_sub(bv_add(a, b), c) FROM t"},
      {"SELECT a * 2 + b / c FROM t", "SELECT bv_add(a * 2, b / CAST(c AS REAL)) FROM t"},
      {"SELECT -a + -b, a - -1 FROM t", "SELECT bv_add(-a, -b), bv_sub(a, -1) FROM t"},
      {"SELECT t.a + f(b) - (c + 1) FROM t", "SELECT bv_sub(bv_add(t.a, f(b)), (bv_add(c, 1))) FROM t"},
      {"SELECT t!a + 1 FROM t WHERE a + b = c AND d - 1 > ?", "SELECT bv_add(t.a, 1) FROM t WHERE bv_add(a, b) = c AND bv_sub(d, 1) > ?"},
      {"SELECT TOP 5 a + b FROM t", "SELECT bv_add(a, b) FROM t LIMIT 5"},
      {"SELECT a FROM t WHERE d BETWEEN #1/1/2024# - 1 AND e + 2", "SELECT a FROM t WHERE d BETWEEN bv_sub(45292, 1) AND bv_add(e, 2)"},
      {"UPDATE t SET n = n + 1 WHERE Not a - 1 Is Null", "UPDATE \"t\" SET n = bv_add(n, 1) WHERE Not bv_sub(a, 1) Is Null"},
      {"SELECT a + b AS s FROM t ORDER BY a - b DESC", "SELECT bv_add(a, b) AS s FROM t ORDER BY bv_sub(a, b) DESC"},
      {"CREATE VIEW v AS SELECT a - b AS c FROM t", "CREATE VIEW v AS SELECT bv_sub(a, b) AS c FROM t"},
      {"CREATE TABLE t (n LONG DEFAULT -1, m LONG)", "CREATE TABLE t (\"n\" INTEGER DEFAULT - 1, \"m\" INTEGER)"},
      {"CREATE TEMPORARY TABLE [tempKeys7] (Id int)", "CREATE TEMP TABLE \"tempKeys7\" (\"Id\" INTEGER)"},
      {"ALTER TABLE t ADD COLUMN k LONG DEFAULT -1", "ALTER TABLE t ADD COLUMN \"k\" INTEGER DEFAULT - 1"},
  };
  ExpectTranslations(cases);
}

TEST(Translate, ShapesJetTakesAndSqliteWritesOtherwise) {
  const TextCase cases[] = {
      // `/` divides as floating point; `\` stays the integer division.
      {"SELECT a / b, a / -f(b) * 2, t.a / t.b FROM t", "SELECT a / CAST(b AS REAL), a / CAST(-f(b) AS REAL) * 2, t.a / CAST(t.b AS REAL) FROM t"},
      {"SELECT [t.a], [my table.b] FROM t", "SELECT \"t\".\"a\", \"my table.b\" FROM t"},
      {"SELECT [SELECT t.a FROM t]. AS q", "SELECT (SELECT t.a FROM t) AS q"},
      {"SELECT DateValue(Now), Now() FROM t WHERE d < Now", "SELECT DateValue(Now()), Now() FROM t WHERE d < Now()"},
      {"SELECT a FROM t WHERE b = 5ORDER BY a", "SELECT a FROM t WHERE b = 5 ORDER BY a"},
      {"SELECT a * 2 AS x, [x] + 1 AS y, y - x FROM t", "SELECT a * 2 AS x, bv_add((a * 2), 1) AS y, bv_sub((bv_add((a * 2), 1)), (a * 2)) FROM t"},
      {"SELECT t.a AS a, a + 1 FROM t", "SELECT t.a AS a, bv_add(a, 1) FROM t"},
      {"SELECT a AS b, b AS a, b + 1 FROM t", "SELECT a AS b, b AS a, bv_add(b, 1) FROM t"},
      {"(SELECT a FROM t) UNION (SELECT b FROM u) ORDER BY 1", "SELECT a FROM t UNION SELECT b FROM u ORDER BY 1"},
      {"(SELECT TOP 1 a FROM t ORDER BY a) UNION (SELECT b FROM u)",
       "SELECT * FROM (SELECT a FROM t ORDER BY a LIMIT 1) UNION SELECT b FROM u"},
      {"SELECT a FROM t WHERE d > '1/1/2024' AND \"2/1/2024\" >= t.d",
       "SELECT a FROM t WHERE d > bv_date_text(d, '1/1/2024') AND bv_date_text(t.d, '2/1/2024') >= t.d"},
      {"SELECT a FROM t WHERE d >= \"1/1/\" & Year(Date())",
       "SELECT a FROM t WHERE d >= bv_date_text(d, ('1/1/' || COALESCE(Year(Date()), '')))"},
      {"SELECT a FROM t WHERE name = 'abc'", "SELECT a FROM t WHERE name = 'abc'"},
      // A pattern folded by a call has its bracket escapes read like a bare one.
      {"SELECT a FROM t WHERE bv_lower(t.n) LIKE bv_lower(\"Dunn, [[]D%\") OR bv_lower(n) LIKE bv_lower('100[%]%') OR n LIKE f(a, '[[]')",
       "SELECT a FROM t WHERE bv_lower(t.n) LIKE bv_lower('Dunn, [D%') OR bv_lower(n) LIKE bv_lower('100\\%%') ESCAPE '\\' OR n LIKE f(a, '[[]')"},
      // The engine's LIKE folds every letter itself: patterns beyond ASCII pass as written. A column
      // matched against a prefix is bounded by the prefix's range in the case-blind order too (marks
      // folded, a digit-led one keeping the numbers, whose text it could begin); a prefix holding a
      // wildcard, a NOT LIKE, an escape or a call is not.
      {"SELECT id FROM d WHERE display LIKE '%\xC3\xB3%briain%' AND t.n NOT LIKE \"\xC3\x98[%]%\" AND f(a) LIKE '\xC3\xA9' "
       "AND (a & b) LIKE '\xC3\xA9%' AND n LIKE 'abc%'",
       "SELECT id FROM d WHERE display LIKE '%\xC3\xB3%briain%' AND t.n NOT LIKE '\xC3\x98\\%%' ESCAPE '\\' AND f(a) LIKE "
       "'\xC3\xA9' AND (bv_concat(a, b)) LIKE '\xC3\xA9%' AND (n >= 'abc' COLLATE NOCASE AND n < 'abd' COLLATE NOCASE AND "
       "n LIKE 'abc%')"},
      {"SELECT id FROM d WHERE d.[display] LIKE \"O'Br%\" OR zip LIKE '021%' OR a NOT LIKE 'Kab%' OR b LIKE 'Ka_b%' OR "
       "c LIKE 'KAZ%' OR e LIKE 'Kab[%]%' OR g LIKE 'K\xC3\xA1%' OR h LIKE 'K%x%' OR Left(n, 2) LIKE 'Ab%'",
       "SELECT id FROM d WHERE (d.\"display\" >= 'o''br' COLLATE NOCASE AND d.\"display\" < 'o''bs' COLLATE NOCASE AND d.\"display\" LIKE "
       "'O''Br%') OR ((zip >= '021' COLLATE NOCASE AND zip < '022~' COLLATE NOCASE OR zip < '' COLLATE NOCASE) AND zip "
       "LIKE '021%') OR a NOT LIKE 'Kab%' OR b LIKE 'Ka_b%' OR (c >= 'kaz' COLLATE NOCASE AND c < 'ka{' "
       "COLLATE NOCASE AND c LIKE 'KAZ%') OR e LIKE 'Kab\\%%' ESCAPE '\\' OR (g >= 'ka' COLLATE NOCASE AND g < 'kb' "
       "COLLATE NOCASE AND g LIKE 'K\xC3\xA1%') OR h LIKE 'K%x%' OR "
       "\"Left\"(n, 2) LIKE 'Ab%'"},
      // A prefix holding a letter whose other case the order sorts apart (Latin Extended-B and
      // Additional, Armenian) is not bounded: the LIKE alone finds it in either case.
      {"SELECT id FROM d WHERE n LIKE '\xC8\x98tefan%' OR m LIKE 'NGUY\xE1\xBB\x84N%' OR p LIKE '\xD4\xB1%'",
       "SELECT id FROM d WHERE n LIKE '\xC8\x98tefan%' OR m LIKE 'NGUY\xE1\xBB\x84N%' OR p LIKE '\xD4\xB1%'"},
      // IsDate told what its argument is: a date, something else, or a column whose declaration decides.
      {"SELECT IsDate(#1/5/2024#), IsDate(5), IsDate(n * 2), IsDate('x'), IsDate(Null), IsDate(f(n)), IsDate(n + 1) FROM t",
       "SELECT IsDate(45296, 1), IsDate(5, 0), IsDate(n * 2, 0), IsDate('x', 0), IsDate(Null, 0), IsDate(f(n)), IsDate(bv_add(n, 1), '[type]', '+1:2C1:n1:11:tF1:f') FROM t"},
      {"SELECT a FROM t AS x, u WHERE IsDate(x.d) AND IsDate(e) AND b IN (SELECT c FROM v WHERE IsDate(v.c))",
       "SELECT a FROM t AS x, u WHERE IsDate(x.d, 'd', 't') AND IsDate(e, 'e', 't', 'u') AND b IN (SELECT c FROM v "
       "WHERE IsDate(v.c, 'c', 'v'))"},
      {"UPDATE t SET a = 1 WHERE IsDate(d)", "UPDATE \"t\" SET a = 1 WHERE IsDate(d, 'd', 't')"},
      {"SELECT IsDate(Min(d)), IsDate(-n) FROM t", "SELECT IsDate(Min(d), 'd', 't'), IsDate(-n, 'n', 't') FROM t"},
      {"SELECT IsDate(d) FROM t UNION ALL SELECT IsDate(d) FROM u ORDER BY 1",
       "SELECT IsDate(d, 'd', 't') FROM t UNION ALL SELECT IsDate(d, 'd', 'u') FROM u ORDER BY 1"},
      {"CREATE PROCEDURE vw_a AS\r\nSELECT a FROM t ORDER BY a", "CREATE VIEW vw_a AS SELECT a FROM t ORDER BY a"},
      // A subquery in parentheses as a function's first argument keeps the arguments after it.
      {"SELECT Nz((SELECT Sum(a) FROM u WHERE u.k = t.k), 0) FROM t",
       "SELECT Nz((SELECT Sum(a) FROM u WHERE u.k = t.k), 0) FROM t"},
      // A subquery as the whole argument of a function whose name SQLite takes only quoted.
      {"SELECT IsNull((SELECT Max(a) FROM u WHERE u.k = t.k)), IIf(IsNull((SELECT Max(a) FROM u)), 1, 0) FROM t",
       "SELECT \"IsNull\"((SELECT Max(a) FROM u WHERE u.k = t.k)), IIf(\"IsNull\"((SELECT Max(a) FROM u)), 1, 0) FROM t"},
      // A join group whose first table is a derived one stays a join group.
      {"SELECT x.a FROM (( (SELECT a, k FROM t UNION ALL SELECT b, k FROM u) AS x INNER JOIN v ON x.k = v.k) "
       "LEFT JOIN w ON v.k = w.k)",
       "SELECT x.a FROM (((SELECT a, k FROM t UNION ALL SELECT b, k FROM u) AS x INNER JOIN v ON x.k = v.k) "
       "LEFT JOIN w ON v.k = w.k)"},
  };
  ExpectTranslations(cases);
}

// Stored queries with parameters: a PARAMETERS declaration numbers its names in the query
// with their types; CREATE PROCEDURE with a list (or an action query), DROP and EXECUTE are
// the provider's to answer.
TEST(Translate, StoredQueriesWithParameters) {
  struct Case {
    const char* jet;
    Step step;
  };
  using V = ValueType;
  const Case cases[] = {
      {"PARAMETERS [@id] Long, [@since] DateTime;\r\nSELECT a FROM t WHERE id = [@id] AND d > @since OR k = [@id]",
       {.sql = "SELECT a FROM t WHERE id = ?1 AND d > ?2 OR k = ?1", .parameters = {V::Long, V::Date}}},
      {"PARAMETERS n Text(20); UPDATE t SET t.n = n, m = ? WHERE t.k = [n]",
       {.sql = "UPDATE \"t\" SET n = ?1, m = ?2 WHERE t.k = ?1", .parameters = {V::Text}}},
      {"PARAMETERS a Currency, b YesNo; SELECT a & b, x.a FROM x",
       {.sql = "SELECT bv_concat(?1, ?2), x.a FROM x", .parameters = {V::Currency, V::Boolean}}},
      {"CREATE PROCEDURE sp_up ([@id] Long, @name VarChar(200)) AS\r\nUPDATE t SET n = @name WHERE id = [@id]",
       {.hook = "create_procedure",
        .arguments = {"sp_up", "PARAMETERS [@id] Long, @name VarChar(200);\r\nUPDATE t SET n = @name WHERE id = [@id]"}}},
      {"CREATE PROCEDURE sp_clear AS DELETE FROM t", {.hook = "create_procedure", .arguments = {"sp_clear", "DELETE FROM t"}}},
      {"DROP PROCEDURE vw_a", {.sql = "DROP VIEW vw_a", .hook = "drop_procedure", .arguments = {"vw_a"}}},
      {"DROP VIEW [my query]", {.sql = "DROP VIEW \"my query\"", .hook = "drop_procedure", .arguments = {"my query"}}},
      {"exec sp_donor_contactInfo_update 12", {.sql = "SELECT 12", .hook = "execute_procedure", .arguments = {"sp_donor_contactInfo_update"}}},
      {"EXECUTE [sp x] #1/5/2024#, 'a''b', ?, -2", {.sql = "SELECT 45296, 'a''b', ?, -2", .hook = "execute_procedure", .arguments = {"sp x"}}},
      {"exec sp_clear", {.hook = "execute_procedure", .arguments = {"sp_clear"}}},
      // A default changed in place: the provider edits the table's definition.
      {"ALTER TABLE [donor_memberships] ALTER COLUMN [MembershipType] SET DEFAULT 1",
       {.hook = "set_default", .arguments = {"donor_memberships", "MembershipType", "1"}}},
      {"ALTER TABLE t ALTER c SET DEFAULT \"it's\"", {.hook = "set_default", .arguments = {"t", "c", "'it''s'"}}},
      {"ALTER TABLE t ALTER COLUMN c DROP DEFAULT", {.hook = "set_default", .arguments = {"t", "c", ""}}},
      // A text column's new length is the definition's too; another new type changes nothing.
      {"ALTER TABLE donor_list_honorariums ALTER COLUMN [value] TEXT(100)",
       {.hook = "set_text_size", .arguments = {"donor_list_honorariums", "value", "100"}}},
      {"ALTER TABLE t ALTER c VARCHAR NOT NULL", {.hook = "set_text_size", .arguments = {"t", "c", "255"}}},
      {"ALTER TABLE donor_funds ALTER COLUMN [value] text(255);",
       {.hook = "set_text_size", .arguments = {"donor_funds", "value", "255"}}},
  };
  for (const Case& c : cases) {
    std::vector<Step> steps = TranslateStepsUncached(c.jet, Dialect::Jet, Target::SQLite);
    ASSERT_EQ(steps.size(), 1u) << c.jet;
    EXPECT_EQ(steps[0].sql, c.step.sql) << c.jet;
    EXPECT_EQ(steps[0].hook, c.step.hook) << c.jet;
    EXPECT_EQ(steps[0].arguments, c.step.arguments) << c.jet;
    EXPECT_EQ(steps[0].parameters, c.step.parameters) << c.jet;
  }
  // A stored select query without parameters stays a view.
  EXPECT_EQ(Jet("CREATE PROCEDURE vw_a AS SELECT a FROM t"), "CREATE VIEW vw_a AS SELECT a FROM t");
  for (const char* bad : {"PARAMETERS a Widget; SELECT a", "PARAMETERS a Long, a Long; SELECT a", "PARAMETERS a Long",
                          "PARAMETERS; SELECT 1", "CREATE PROCEDURE p (a) AS SELECT a", "exec", "exec p 1,, 2",
                          "DROP PROCEDURE a b"}) {
    EXPECT_THROW(TranslateStepsUncached(bad, Dialect::Jet, Target::SQLite), com::ComError) << bad;
  }
}

// Nesting writes each operand once: twice the depth gives about twice the text, never its
// square or more.
TEST(Translate, NestedExpressionsGrowLinearly) {
  struct Shape {
    const char *open, *close;
  };
  const Shape shapes[] = {{"a & (", ")"}, {"IIf(a, b, ", ")"}, {"IIf(a > 1, ", ", b)"}, {"Nz(a, ", ")"},
                          {"(a & b) & (", ")"}, {"IIf(IsDate(a), a & (", "), c)"}};
  for (const Shape& shape : shapes) {
    auto sized = [&](int depth) {
      std::string e = "b";
      for (int k = 0; k < depth; ++k) e = shape.open + e + shape.close;
      return Jet("SELECT " + e + " FROM t").size();
    };
    const std::size_t d16 = sized(16), d32 = sized(32), d64 = sized(64);
    EXPECT_LT(d32, 3 * d16) << shape.open;
    EXPECT_LT(d64, 3 * d32) << shape.open;
  }
  // Select-list aliases each naming the one before twice would double at every step: refused.
  std::string list = "SELECT x AS a0";
  for (int k = 1; k <= 40; ++k) list += ", a" + std::to_string(k - 1) + " + a" + std::to_string(k - 1) + " AS a" + std::to_string(k);
  try {
    ADD_FAILURE() << Jet(list + " FROM t").size();
  } catch (const com::ComError& e) {
    EXPECT_NE(e.description().find("Circular reference caused by alias"), std::string::npos) << e.description();
  }
  EXPECT_EQ(Jet("SELECT x AS a, a + a AS b FROM t"), "SELECT x AS a, bv_add((x), (x)) AS b FROM t");
  // Parentheses nested deeper than any statement needs are refused, not followed off the stack.
  for (Dialect d : {Dialect::Jet, Dialect::TSql}) {
    const std::string deep = "SELECT " + std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_THROW(TranslateUncached(deep, d, d == Dialect::Jet ? Target::SQLite : Target::PostgreSQL), com::ComError);
    const std::string fine = "SELECT " + std::string(150, '(') + "1" + std::string(150, ')');
    EXPECT_NO_THROW(TranslateUncached(fine, d, d == Dialect::Jet ? Target::SQLite : Target::PostgreSQL));
  }
}

// Faults found by fuzzing the translator: each input with what it must become.
TEST(Translate, FuzzRegressions) {
  const TextCase jet[] = {
      // & repeats its operands, TRANSFORM moves the PIVOT list ahead of WHERE, and an UPDATE over a
      // join moves its values ahead of the join: the placeholders are numbered as written.
      {"UPDATE t SET note = note & ? WHERE id = ?", "UPDATE \"t\" SET note = bv_concat(note, ?1) WHERE id = ?2"},
      {"SELECT a & ? FROM t WHERE b = ?", "SELECT bv_concat(a, ?1) FROM t WHERE b = ?2"},
      // Nested joins write each operand once: the text grows with the statement, not by powers.
      {"SELECT a & (a & (a & b)) FROM t", "SELECT bv_concat(a, (bv_concat(a, (bv_concat(a, b))))) FROM t"},
      {"TRANSFORM Sum(v) SELECT k FROM t WHERE w = ? GROUP BY k PIVOT c IN (?, ?)",
       "SELECT k, Sum(CASE WHEN c = ?2 THEN v END) AS \"?2\", Sum(CASE WHEN c = ?3 THEN v END) AS \"?3\" FROM t WHERE w = ?1 "
       "GROUP BY k"},
      {"UPDATE a INNER JOIN b ON a.x = b.x AND b.y = ? SET a.z = ?",
       "UPDATE \"a\" SET z = \"__u\".\"__v1\" FROM (SELECT \"a\".rowid AS \"__rid\", ?2 AS \"__v1\" FROM a INNER JOIN b ON "
       "a.x = b.x AND b.y = ?1) AS \"__u\" WHERE \"a\".rowid = \"__u\".\"__rid\""},
      {"SELECT a FROM t WHERE b = ? AND c = ?", "SELECT a FROM t WHERE b = ? AND c = ?"},
  };
  ExpectTranslations(jet);
  // Malformed SET lists are syntax errors in both dialects, never another statement.
  const char* badSets[] = {"UPDATE t SET a b = 1", "UPDATE t SET a = 1, b c = 2", "UPDATE t SET a =", "UPDATE t SET = 1",
                           "UPDATE t INNER JOIN u ON t.x = u.x SET t.a u.b = 1", "UPDATE t x y SET d = 1",
                           "UPDATE ?x SET d = ?", "UPDATE ? SET d = 1"};
  for (const char* text : badSets) {
    EXPECT_THROW(Jet(text), com::ComError) << text;
    EXPECT_THROW(TranslateUncached(text, Dialect::TSql, Target::PostgreSQL), com::ComError) << text;
  }
  EXPECT_THROW(Jet("UPDATE t SET a.b.c = 1"), com::ComError);  // T-SQL's db.table.column
  // INSERT without INTO (T-SQL) once read a node of a vector it had just grown: statements of
  // every length up to a few dozen tokens meet a full vector at some point.
  std::string select = "INSERT t SELECT b";
  for (int k = 0; k < 20; ++k, select += " + 1") {
    EXPECT_EQ(TranslateUncached(select, Dialect::TSql, Target::PostgreSQL).substr(0, 21), "INSERT INTO t SELECT ") << select;
  }
  EXPECT_EQ(TranslateUncached("INSERT t (a) SELECT b FROM u", Dialect::TSql, Target::PostgreSQL),
            "INSERT INTO t(a) SELECT b FROM u");
}

TEST(Translate, ResultColumnsCarryTheDialectsTypes) {
  struct Case {
    const char* jet;
    std::vector<ValueType> types;
  };
  // The fixture's declarations: t.d is a date, t.m money, t.n a Long, u.n text.
  auto declared = [](void*, const std::string& table, const std::string& column) {
    if (table == "t" && column == "d") return ValueType::Date;
    if (table == "t" && column == "m") return ValueType::Currency;
    if (table == "t" && column == "n") return ValueType::Long;
    if (table == "u" && column == "n") return ValueType::Text;
    return ValueType::Unknown;
  };
  using V = ValueType;
  const Case cases[] = {
      {"SELECT d, d + 1, 1 + d, d - 1, d - d, DateValue(d), DateAdd('d', 1, d), Now, CDate(0) FROM t",
       {V::Unknown, V::Date, V::Date, V::Date, V::Double, V::Date, V::Date, V::Date, V::Date}},
      {"SELECT m * 2, m + n, m / 2, Sum(m), Avg(m), Avg(n), CCur(n), -m FROM t",
       {V::Currency, V::Currency, V::Double, V::Currency, V::Currency, V::Double, V::Currency, V::Currency}},
      {"SELECT n > 1, NOT n, IsNull(n), CBool(n), n Is Null, n BETWEEN 1 AND 2, IsDate(d) FROM t",
       {V::Boolean, V::Boolean, V::Boolean, V::Boolean, V::Boolean, V::Boolean, V::Boolean}},
      {"SELECT 7 / 2, 7 \\ 2, 7 Mod 2, 2 ^ 3, 'a' & n, n + 1, 1.5 * 2, #1/1/2024#, True FROM t",
       {V::Double, V::Long, V::Long, V::Double, V::Text, V::Long, V::Double, V::Date, V::Boolean}},
      {"SELECT IIf(n > 1, d, Null), IIf(n > 1, d, 'x'), Nz(m, 0), Max(t.d), t.*, Count(*) FROM t",
       {V::Date, V::Unknown, V::Currency, V::Date, V::Unknown, V::Long}},
      {"SELECT t.n + 1, u.n & 'x', q.d + 1 FROM t INNER JOIN u ON t.n = u.n, (SELECT d FROM t) AS q",
       {V::Long, V::Text, V::Date}},
      {"SELECT m * 2 AS twice, [twice] + 1 AS more FROM t", {V::Currency, V::Currency}},
  };
  for (const Case& c : cases) {
    std::vector<Step> steps = TranslateStepsUncached(c.jet, Dialect::Jet, Target::SQLite);
    ASSERT_EQ(steps.size(), 1u) << c.jet;
    ASSERT_EQ(steps[0].columns.size(), c.types.size()) << c.jet;
    for (std::size_t i = 0; i < c.types.size(); ++i)
      EXPECT_EQ(ResolveType(steps[0].columns[i], declared, nullptr), c.types[i]) << c.jet << " #" << i;
  }
  EXPECT_EQ(TranslateStepsUncached("SELECT t.*, d + 1 FROM t", Dialect::Jet, Target::SQLite)[0].columns[0].rule,
            ColumnType::Rule::Star);
  // The typing as text for the provider, and back; anything else reads as Unknown.
  for (const Case& c : cases) {
    std::vector<Step> steps = TranslateStepsUncached(c.jet, Dialect::Jet, Target::SQLite);
    for (const ColumnType& t : steps[0].columns) EXPECT_EQ(DecodeColumnType(EncodeColumnType(t)), t) << c.jet;
  }
  for (const char* bad : {"", "Q", "C3:ab", "+1:2F1:a", "F1:z", "S99999:", "C1:n1:11:tX"})
    EXPECT_EQ(DecodeColumnType(bad), ColumnType{}) << bad;
  // SELECT … INTO names its target and the query for the provider.
  std::vector<Step> into = TranslateStepsUncached("SELECT d + 1 AS e INTO [new t] FROM t", Dialect::Jet, Target::SQLite);
  EXPECT_EQ(into[0].sql, "CREATE TABLE \"new t\" AS SELECT bv_add(d, 1) AS e FROM t");
  EXPECT_EQ(into[0].into, "\"new t\"");
  EXPECT_EQ(into[0].query, "SELECT bv_add(d, 1) AS e FROM t");
  std::vector<Step> tsql = TranslateStepsUncached("SELECT a INTO #t FROM [T]", Dialect::TSql, Target::PostgreSQL);
  EXPECT_EQ(tsql[0].into, "\"#t\"");
  EXPECT_EQ(tsql[0].query, "SELECT a FROM \"t\"");
  // A table's statistics made now: the same table the CREATE names; a column named statistics
  // is still updated.
  EXPECT_EQ(TranslateUncached("CREATE TABLE #t (Id int)", Dialect::TSql, Target::PostgreSQL),
            "CREATE TEMPORARY TABLE \"#t\" (Id integer)");
  EXPECT_EQ(TranslateUncached("UPDATE STATISTICS #t", Dialect::TSql, Target::PostgreSQL), "ANALYZE \"#t\"");
  EXPECT_EQ(TranslateUncached("UPDATE statistics SET a = 1", Dialect::TSql, Target::PostgreSQL), "UPDATE statistics SET a = 1");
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
      {"CREATE INDEX i ON t (a) WHERE", "Syntax error in CREATE INDEX statement"},
      {"CREATE INDEX i ON t (a) WHERE WITH PRIMARY", "Syntax error in CREATE INDEX statement"},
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

// A statement holding a NUL or bytes that are no UTF-8 is refused whole, in both dialects.
TEST(Translate, TextThatCannotBeUsedWholeIsRefused) {
  const std::pair<std::string, const char*> cases[] = {
      {std::string("SELECT * FROM t WHERE a LIKE 'a\0b%'", 35), "a text holds a NUL character"},
      {"SELECT * FROM t WHERE a = 'a\xff'", "not valid UTF-8"},
      {"SELECT * FROM t WHERE a = '\xc0\xaf'", "not valid UTF-8"},  // an overlong '/'
      {"SELECT * FROM t WHERE a = '\xed\xa0\x80'", "not valid UTF-8"},  // a surrogate
      {"SELECT * FROM t WHERE a = '\xe2\x82'", "not valid UTF-8"},  // cut short
  };
  for (const auto& [text, phrase] : cases) {
    for (Dialect d : {Dialect::Jet, Dialect::TSql}) {
      try {
        ADD_FAILURE() << TranslateUncached(text, d, d == Dialect::Jet ? Target::SQLite : Target::PostgreSQL);
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.hr(), DB_E_ERRORSINCOMMAND);
        EXPECT_NE(e.description().find(phrase), std::string::npos) << e.description();
      }
    }
  }
  EXPECT_EQ(Jet("SELECT * FROM t WHERE a = '\xc3\xa9\xf0\x9f\x98\x80'"), "SELECT * FROM t WHERE a = '\xc3\xa9\xf0\x9f\x98\x80'");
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
  // A bracketed "[" is the character itself, with or without another escape in the pattern.
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM people WHERE '[x' LIKE '[[]x'"), db.Value("SELECT COUNT(*) FROM people"));
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM people WHERE 'a\\[%' LIKE 'a\\[[]%'"), db.Value("SELECT COUNT(*) FROM people"));
  // The same inside a call that folds the pattern.
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM people WHERE '[x' LIKE lower('[[]X')"), db.Value("SELECT COUNT(*) FROM people"));
  EXPECT_EQ(db.Value("SELECT Id FROM people WHERE lower(Name) LIKE lower('100[%]%')"), "4");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM people WHERE lower(Name) LIKE lower('1[_]%')"), "0");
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

TEST_F(Semantics, AConditionOnAnIndexKeepsOnlyItsRows) {
  // Unique among the active organizations only: a second inactive "Beta" is let in.
  ASSERT_EQ(db.ExecJet("CREATE UNIQUE INDEX idx_active ON orgs (Title) WHERE Active <> 0"), "");
  EXPECT_EQ(db.ExecJet("INSERT INTO orgs (Title, Active) VALUES ('Beta', False)"), "");
  EXPECT_NE(db.ExecJet("INSERT INTO orgs (Title, Active) VALUES ('alpha', True)"), "");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM orgs WHERE Active <> 0"), "1");
  ASSERT_EQ(db.ExecJet("DROP INDEX idx_active ON orgs"), "");
  EXPECT_EQ(db.ExecJet("INSERT INTO orgs (Title, Active) VALUES ('alpha', True)"), "");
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
  // Long one-off statements stay out; the bytes held stay bounded whatever the texts' length.
  ClearTranslationCache();
  std::string in = "SELECT a FROM t WHERE id IN (0";
  for (int i = 1; i < 4000; ++i) in += ", " + std::to_string(i);
  Translate(in + ")", Dialect::Jet, Target::SQLite);
  EXPECT_EQ(CachedTranslations(), 0u);
  std::string padding(12000, 'x');
  // (a word of its own each: texts that differ only in their values share one shape instead)
  for (int i = 0; i < 4096; ++i) Translate("SELECT '" + padding + "' AS c" + std::to_string(i), Dialect::Jet, Target::SQLite);
  EXPECT_LE(CachedTranslationBytes(), std::size_t{33} << 20);
  EXPECT_GT(CachedTranslations(), 100u);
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
