// The Jet function family and the case-blind collation, evaluated by the engine.
#include "fixture.h"
#include "dialect.h"

#include <cmath>

#include "ado/register.h"
#include "com/convert.h"
#include "com/error.h"

namespace ado::testing {
namespace {

class JetFunctionsTest : public DatabaseTest {};

TEST_F(JetFunctionsTest, FunctionsGiveJetResults) {
  const std::pair<const char*, const char*> cases[] = {
      {"Nz(NULL, 5)", "5"},
      {"Nz(NULL)", ""},
      {"Nz('x', 5)", "x"},
      // Left, Right and IsNull are keywords to the engine: called by their quoted names. Results
      // carry the dialect's types: dates, Booleans.
      {"[IsNull](NULL)", "True"},
      {"[IsNull](0)", "False"},
      {"[IsNull](NULL, 'fallback')", "fallback"},
      {"IIf(1 > 2, 'a', 'b')", "b"},
      {"Len('h\xC3\xA9llo')", "5"},
      {"[Left]('abcdef', 2)", "ab"},
      {"[Right]('abcdef', 2)", "ef"},
      {"[Right]('ab', 5)", "ab"},
      {"Mid('abcdef', 2, 3)", "bcd"},
      {"Mid('abcdef', 4)", "def"},
      {"InStr('Hello', 'LL')", "3"},
      // & reads Null as empty; only Nulls alone give Null.
      {"Null & 5 & Null", "5"},
      {"1 & (2 & (Null & 3.5))", "123.5"},
      {"Nz(Null & Null, 'none')", "none"},
      {"InStr(4, 'abcabc', 'a')", "4"},
      {"InStr('abc', 'z')", "0"},
      {"LCase('\xC3\x84" "BC')", "\xC3\xA4" "bc"},
      {"UCase('abc')", "ABC"},
      {"Trim('  a  ')", "a"},
      {"LTrim('  a ')", "a "},
      {"RTrim(' a  ')", " a"},
      {"Format(45296.5, 'yyyy-mm-dd hh:nn')", "2024-01-05 12:00"},
      {"Format(45296, 'mmmm d, yyyy')", "January 5, 2024"},
      {"Format(1234.5, '#,##0.00')", "1,234.50"},
      {"Format(0.256, '0.0%')", "25.6%"},
      {"Format(-1, 'Yes/No')", "Yes"},
      {"Format(1234.5, 'Currency')", "$1,234.50"},
      {"DateValue('1/5/2024 9:07:03')", "1/5/2024"},
      {"DateAdd('m', 1, DateValue('1/31/2024'))", "2/29/2024"},
      {"DateAdd('d', -1, 45296)", "1/4/2024"},
      {"DateAdd('yyyy', 1, DateValue('2/29/2024'))", "2/28/2025"},
      {"DateDiff('d', 45292, 45296)", "4"},
      {"DateDiff('m', DateValue('1/31/2024'), DateValue('2/1/2024'))", "1"},
      {"DateDiff('yyyy', DateValue('12/31/2023'), DateValue('1/1/2024'))", "1"},
      {"DatePart('q', 45296)", "1"},
      {"DatePart('y', 45296)", "5"},
      {"Weekday(45296)", "6"},
      {"Weekday(45296, 2)", "5"},
      {"Year(45296)", "2024"},
      {"Month('1/5/2024')", "1"},
      {"Day(45296.75)", "5"},
      {"Hour(45296.75)", "18"},
      {"CStr(12.5)", "12.5"},
      {"CLng(2.5)", "2"},
      {"CLng(3.5)", "4"},
      {"CInt('12')", "12"},
      {"CDbl('1.5')", "1.5"},
      {"CCur(1.23456)", "1.2346"},
      {"CBool(5)", "True"},
      {"Val('12abc')", "12"},
      {"Val(' 1 2 . 5')", "12.5"},
      {"Val('&HFF')", "255"},
      {"Abs(-3)", "3"},
      {"Int(-2.5)", "-3"},
      {"Fix(-2.5)", "-2"},
      {"Round(2.5)", "2"},
      {"Round(3.5)", "4"},
      {"Round(0.125, 2)", "0.12"},
      {"[Left](NULL, 2) IS NULL", "True"},
      {"Year(NULL) IS NULL", "True"},
      {"'abc' = 'ABC' COLLATE NOCASE", "True"},
      {"'\xC3\x84" "b' = '\xC3\xA4" "B' COLLATE NOCASE", "True"},
      // bv_lower: the program's lower case, accents kept.
      {"bv_lower('\xC3\x93 S\xC3\x9AIL \xC5\x81UK \xCE\x91\xCE\x98 \xD0\x96')", "\xC3\xB3 s\xC3\xBAil \xC5\x82uk \xCE\xB1\xCE\xB8 \xD0\xB6"},
      {"bv_lower('\xC3\x89') = 'e'", "False"},
      {"bv_lower(NULL) IS NULL", "True"},
  };
  for (auto [expr, expected] : cases) {
    com::Variant v;
    try {
      v = Scalar(std::string("SELECT ") + expr);
    } catch (const com::ComError& e) {
      ADD_FAILURE() << expr << ": " << e.description();
      continue;
    }
    EXPECT_EQ(v.ToDisplayString(), expected) << expr;
  }
}

TEST_F(JetFunctionsTest, NowAndDateAreToday) {
  EXPECT_EQ(Scalar("SELECT Date()").vt(), com::VT_DATE);
  double today = Scalar("SELECT Date()").ToDouble();
  double now = Scalar("SELECT Now()").ToDouble();
  EXPECT_EQ(today, std::floor(today));
  EXPECT_GE(now, today);
  EXPECT_LT(now, today + 1);
  EXPECT_GT(today, 45000);  // after 2023
}

TEST_F(JetFunctionsTest, BadArgumentsFailTheStatement) {
  const char* cases[] = {"Mid('abc', 0)", "DateAdd('x', 1, 45296)", "CDate(NULL)", "CLng(1e12)"};
  for (const char* expr : cases)
    EXPECT_EQ(HResultOf([&] { Scalar(std::string("SELECT ") + expr); }), DB_E_CANTCONVERTVALUE) << expr;
}

TEST_F(JetFunctionsTest, NoCaseColumnsCompareSortAndGroupWithoutCase) {
  Native("CREATE TABLE t (Name TEXT(20) COLLATE NOCASE)");
  Native("INSERT INTO t VALUES ('b'), ('A'), ('a'), ('\xC3\x89' || 'cole'), ('\xC3\xA9' || 'cole')");
  EXPECT_EQ(Scalar("SELECT count(*) FROM t WHERE Name = 'a'").ToInt32(), 2);
  EXPECT_EQ(Scalar("SELECT count(DISTINCT Name) FROM t").ToInt32(), 3);
  EXPECT_EQ(Scalar("SELECT group_concat(Name, ',') FROM (SELECT Name FROM t WHERE Name < 'c' ORDER BY Name, rowid)").ToString(),
            "A,a,b");
}

// A match without regard to case: both sides lowered, or the provider's own LIKE, which folds
// every letter. The donor search by the start of a name, a range or a LIKE of a prefix, still
// reads the display name's index.
TEST_F(JetFunctionsTest, LoweredMatchesFindAccentedCapitalsAndPrefixSearchesKeepTheirIndex) {
  Native("CREATE TABLE d (id INTEGER PRIMARY KEY, display TEXT(255) COLLATE NOCASE)");
  Native("CREATE INDEX d_display ON d (display)");
  Native("INSERT INTO d (display) VALUES ('\xC3\x93 S\xC3\xBAilleabh\xC3\xA1in'), ('O Suilleabhain'), ('Kabir'), ('kable')");
  const std::pair<const char*, int> counts[] = {
      {"bv_lower(display) LIKE bv_lower('\xC3\xB3 s\xC3\xBAil%')", 1},
      {"bv_lower(display) LIKE bv_lower('\xC3\x93 S\xC3\x9AIL%')", 1},
      {"bv_lower(display) LIKE bv_lower('o s%')", 1},  // o is not \xC3\xB3
      {"display >= 'kab' AND display < 'kac'", 2},
  };
  for (auto [where, n] : counts) EXPECT_EQ(Scalar(std::string("SELECT count(*) FROM d WHERE ") + where).ToInt32(), n) << where;
  // A Jet statement's own LIKE ignores the case of every letter, as Jet's does; o is still not ó.
  const std::pair<const char*, int> jetLike[] = {
      {"display LIKE '%\xC3\xB3 s\xC3\xBAil%'", 1}, {"display LIKE '\xC3\x93 S\xC3\x9AILLEABH\xC3\x81IN'", 1},
      {"display NOT LIKE '\xC3\xB3%'", 3},            {"display LIKE 'o s%'", 1},
  };
  for (auto [where, n] : jetLike) EXPECT_EQ(Scalar(std::string("SELECT count(*) FROM d WHERE ") + where).ToInt32(), n) << where;
  for (const char* where : {"display >= 'kab' AND display < 'kac'", "display LIKE 'Kab%'"}) {
    detail::ResultSet plan;
    conn_->engine().Run("EXPLAIN QUERY PLAN " + detail::ToEngineSql(std::string("SELECT id, display FROM d WHERE ") + where +
                                                                     " ORDER BY display"),
                        {}, &plan);
    std::string text;
    for (std::size_t i = 0; i < plan.cells.size(); ++i) text += plan.cells[i].ToString() + " ";
    EXPECT_NE(text.find("INDEX d_display (display>? AND display<?)"), std::string::npos) << where << ": " << text;
  }
}

// bv_first_by and bv_last_by give, in one pass in any read order, the value an ordered read of
// each group gives: Null keys first, then numbers (whole and fractional compared exactly), texts
// and blobs; equal keys go to the row read first.
TEST_F(JetFunctionsTest, FirstAndLastByKeysFollowTheEngineOrder) {
  Native("CREATE TABLE t (grp INTEGER, v, k1, k2)");
  Native("INSERT INTO t VALUES (1, 'a', 5, 2), (1, 'b', 3, 9), (1, 'c', 3, 1), (1, 'd', NULL, 7), (1, 'e', 7.5, 0), "
         "(2, 'f', 'x', 1), (2, 'g', 4, 1), (2, 'h', X'00', 1), (2, 'i', 4.0, 0), (2, NULL, 5, 1), "
         "(3, 'k', 1, 1), (3, 'l', 1, 1), (4, 'm', NULL, NULL), (5, 'n', 9007199254740993, 1), (5, 'o', 9007199254740992.0, 1)");
  for (const char* group : {"1", "2", "3", "4", "5"}) {
    const std::string where = std::string(" FROM t WHERE grp = ") + group;
    const std::string first = "SELECT v" + where + " ORDER BY k1, k2, rowid LIMIT 1";
    const std::string last = "SELECT v" + where + " ORDER BY k1 DESC, k2 DESC, rowid LIMIT 1";
    EXPECT_EQ(Scalar("SELECT bv_first_by(v, k1, k2)" + where).ToDisplayString(), Scalar(first).ToDisplayString()) << group;
    EXPECT_EQ(Scalar("SELECT bv_last_by(v, k1, k2)" + where).ToDisplayString(), Scalar(last).ToDisplayString()) << group;
    // Read backwards, the same rows win (ties aside: the row read first).
    if (std::string(group) != "3")
      EXPECT_EQ(Scalar("SELECT bv_first_by(v, k1, k2) FROM (SELECT * FROM t WHERE grp = " + std::string(group) +
                       " ORDER BY rowid DESC)").ToDisplayString(),
                Scalar(first).ToDisplayString())
          << group;
  }
  EXPECT_EQ(Scalar("SELECT bv_last_by(v, k1) FROM t WHERE grp = 3").ToDisplayString(), "k");
  EXPECT_TRUE(Scalar("SELECT bv_first_by(v, k1) FROM t WHERE grp = 99").IsNull());
}

// bv_dated_totals packs, in one call per row, what thirteen aggregates over the group give; each
// item read with bv_item is checked against its own expression on groups with fractions, Nulls,
// texts, whole and fractional ties, and dates in, before and after the two years.
TEST_F(JetFunctionsTest, DatedTotalsGiveWhatEachAggregateGives) {
  Native("CREATE TABLE t (grp INTEGER, a, d, i, f)");
  Native("INSERT INTO t VALUES (1, 10, 120, 1, 0), (1, 20.5, 60, 2, -1), (1, 0.1, 30, 3, 0), (1, 0.2, 120, 4, NULL), "
         "(1, 12.34, 100, 5, 0), (1, 23.39, 50, 6, 0), "
         "(2, NULL, 110, 7, -1), (2, 7, NULL, 8, 0), (2, 'x', 70, 9, 0.0), (2, 3, 'later', 10, 0), "
         "(3, 5, 80, 11, -1), (3, 5.0, 80, 12, -1), (3, 4, 80, 13, 0), (3, 2, 80.0, 14, 'no'), "
         "(4, NULL, NULL, 15, NULL), (5, 2, 100, 16, 0), (5, 3, 49.5, 17, 0), (5, 1.0 / 3, 99.99, 18, 1)");
  const char* items[] = {"Sum(a)", "Count(*)", "Round(Avg(a), 4)", "Max(a)", "Min(d)", "Max(d)",
                         "Sum(IIf(d >= 100, a, 0))", "Count(IIf(d >= 100, 1, Null))",
                         "Sum(IIf(d >= 50 AND d < 100, a, 0))", "Count(IIf(d >= 50 AND d < 100, 1, Null))",
                         "Count(IIf(f = 0, 1, Null))", "bv_first_by(a, d, i)", "bv_last_by(a, d, i)"};
  for (const char* group : {"1", "2", "3", "4", "5"}) {
    const std::string where = std::string(" FROM t WHERE grp = ") + group;
    for (int k = 0; k < 13; ++k) {
      const com::Variant packed = Scalar("SELECT bv_item(bv_dated_totals(a, d, i, f, 100, 50), " + std::to_string(k) + ")" + where);
      const com::Variant plain = Scalar(std::string("SELECT ") + items[k] + where);
      EXPECT_EQ(packed.vt(), plain.vt()) << group << ": " << items[k];
      EXPECT_EQ(packed.ToDisplayString(), plain.ToDisplayString()) << group << ": " << items[k];
    }
  }
  // The read order does not matter; rows without an id are the missing side of a left join.
  EXPECT_EQ(Scalar("SELECT bv_item(bv_dated_totals(a, d, i, f, 100, 50), 12) FROM (SELECT * FROM t WHERE grp = 3 "
                   "ORDER BY i DESC)").ToDisplayString(), "2");
  EXPECT_TRUE(Scalar("SELECT bv_dated_totals(a, d, Null, f, 100, 50) FROM t WHERE grp = 1").IsNull());
  EXPECT_EQ(Scalar("SELECT bv_item(Null, 1, 0)").ToDisplayString(), "0");
  EXPECT_TRUE(Scalar("SELECT bv_item(Null, 4)").IsNull());
}

// bv_pack keeps each value's own storage class for bv_item; bv_hold and bv_held let the columns
// of a row share one sub-select's result (read once per key) and forget it when the next
// statement starts: a change made between two statements of one transaction is seen by the
// second, and nothing held by one statement answers for another.
TEST_F(JetFunctionsTest, HeldValuesServeTheirOwnStatementOnly) {
  EXPECT_EQ(Scalar("SELECT bv_item(bv_pack(1, 2.5, 'x', Null), 1)").ToDisplayString(), "2.5");
  EXPECT_EQ(Scalar("SELECT bv_item(bv_pack(1, 2.5, 'x', Null), 2)").ToDisplayString(), "x");
  EXPECT_TRUE(Scalar("SELECT bv_item(bv_pack(1, 2.5, 'x', Null), 3)").IsNull());

  static int reads = 0;
  AddJetFunction("bv_test_read", 1, [](std::span<const com::Variant> a) {
    ++reads;
    return a[0];
  });
  auto catalog = com::MakeObject<Catalog>();
  conn_ = catalog->Create(JetConnectionString((dir_ / "held.bds").string()));
  Native("CREATE TABLE t (k INTEGER PRIMARY KEY, v)");
  Native("INSERT INTO t VALUES (1, 10), (2, 20), (3, 30)");
  const std::string shared =
      "Coalesce(bv_held('v', t.k), bv_hold('v', t.k, (SELECT bv_test_read(u.v) FROM t AS u WHERE u.k = t.k)))";
  reads = 0;
  EXPECT_EQ(Scalar("SELECT Sum(" + shared + " * 1000 + " + shared + ") FROM t").ToInt32(), 60060);
  EXPECT_EQ(reads, 3) << "one read per key";

  conn_->BeginTrans();
  EXPECT_EQ(Scalar("SELECT " + shared + " FROM t WHERE k = 1").ToInt32(), 10);
  Native("UPDATE t SET v = 11 WHERE k = 1");
  EXPECT_EQ(Scalar("SELECT " + shared + " FROM t WHERE k = 1").ToInt32(), 11);
  EXPECT_EQ(Scalar("SELECT bv_hold('v', 2, 99)").ToInt32(), 99);
  EXPECT_EQ(Scalar("SELECT Nz(bv_held('v', 2), 'none')").ToString(), "none");
  conn_->CommitTrans();
  // Only the key held answers; a Null key holds nothing.
  EXPECT_EQ(Scalar("SELECT Nz(bv_held('v', 1), 'none') & bv_hold('v', 1, 5) & bv_held('v', 1) & Nz(bv_held('v', 2), 'none')")
                .ToString(),
            "none55none");
  EXPECT_EQ(Scalar("SELECT bv_hold('v', Null, 5) & Nz(bv_held('v', Null), 'none')").ToString(), "5none");
}

// A program's own function: callable in every file opened after it was added, by any letter
// case; its failure fails the statement with its description; a second function of the same
// name and arity leaves the first in place.
TEST_F(JetFunctionsTest, ProgramFunctionsInFilesOpenedAfter) {
  AddJetFunction("bv_test_twice", 1, [](std::span<const com::Variant> a) {
    if (a[0].IsNull()) return com::Variant::Null();
    if (a[0].ToString() == "bad") com::Raise(5, "test", "not a word");
    return com::Variant(a[0].ToString() + a[0].ToString());
  });
  AddJetFunction("BV_TEST_TWICE", 1, [](std::span<const com::Variant>) { return com::Variant("other"); });
  EXPECT_NE(HResultOf([&] { Scalar("SELECT bv_test_twice('ab')"); }), com::S_OK) << "the open file does not have it";

  auto catalog = com::MakeObject<Catalog>();
  conn_ = catalog->Create(JetConnectionString((dir_ / "later.bds").string()));
  EXPECT_EQ(Scalar("SELECT bv_test_twice('ab')").ToString(), "abab");
  EXPECT_EQ(Scalar("SELECT BV_Test_Twice('x')").ToString(), "xx");
  EXPECT_TRUE(Scalar("SELECT bv_test_twice(NULL)").IsNull());
  std::string description;
  EXPECT_NE(HResultOf([&] { Scalar("SELECT bv_test_twice('bad')"); }, &description), com::S_OK);
  EXPECT_NE(description.find("not a word"), std::string::npos) << description;
}

}  // namespace
}  // namespace ado::testing
