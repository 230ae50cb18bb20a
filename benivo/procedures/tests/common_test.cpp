// The SQL literal helper on both dialects: every value comes out as "NULL", a plain number, or
// a quoted and escaped literal; numbers never carry the user's decimal comma; old dates are
// held at the SQL Server limit; and the neighbouring helpers (fiscal-year macros, duplicate
// keys, history wording, item text) answer as their callers rely on.
#include <gtest/gtest.h>

#include "com/collection.h"
#include "com/error.h"
#include "host_fixture.h"
#include "procedures/common.h"

namespace benivo {
namespace {

using com::Variant;
using testhost::CommaSettings;
using testhost::DateOf;
namespace mc = modCommon;

// Feeds tables of values through the modCommon helpers and compares the texts, dates, flags and
// error numbers that come back. The fixture puts a fresh host double in place and pins the clock
// before a test body runs. UseSqlServer rewrites the document type on that shared double, so a
// chosen dialect stays in force until the test changes it again. The base TearDown clears the
// application, regional settings and clock, which is why tests change them freely without undoing
// it. The CommonHelpers tests at the end run without the fixture.
class SqlLiterals : public testhost::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The limit is the current day 250 years back, so 2025 gives 1775. Without a pinned clock the
    // expected literals for old dates would change from day to day.
    clock::SetNowForTesting(DateOf(2025, 6, 15, 10, 30, 0));  // the SQL Server limit is 6/15/1775
  }
};

// Wraps a day count as a real date. The distinction matters under icDATE: a plain 45293.5 comes
// out as that number, while a date comes out as a delimited literal.
Variant D(double days) { return Variant(com::Date{days}); }

// One value and type code with the text expected on Jet and on SQL Server.
struct LiteralCase {
  Variant value;
  std::int32_t type;
  const char* jet;
  const char* sql;
};

// The dialect switch comes in as a callback because UseSqlServer is a protected member of the
// fixture, which a free function cannot call. SQL Server is left selected afterwards.
void ExpectLiterals(std::span<const LiteralCase> cases, const std::function<void(bool)>& useSql) {
  for (const LiteralCase& c : cases) {
    // The expectations sit on the same two lines for the whole table, so the trace is what tells
    // which row failed.
    SCOPED_TRACE("type " + std::to_string(c.type) + " value " + c.value.ToDisplayString());
    useSql(false);
    EXPECT_EQ(mc::VToSQL(c.value, c.type), c.jet);
    useSql(true);
    EXPECT_EQ(mc::VToSQL(c.value, c.type), c.sql);
  }
}

TEST_F(SqlLiterals, EveryCodeOnBothDialects) {
  // This date lies before the SQL Server limit. Jet keeps it whole; on SQL Server icDATE moves the
  // day and keeps 14:30, while icNULLABLE_DATE falls back to the limit at midnight.
  const double old = DateOf(1700, 3, 3, 14, 30, 0);
  // Some rows are easy to misread. Currency holds ten-thousandths, so 123450 is 12.345. A Boolean
  // code also takes other whole numbers: Jet writes -3 as it is, SQL Server drops the sign and
  // writes 3. A single blank under icNON_EMPTY_STRING is not empty, so it gives '' and not NULL.
  // An unknown code gives an empty text even for Null, where many known codes raise an error.
  const LiteralCase cases[] = {
      // dates: empty, zero and anything that rounds to day 0 mean no date
      {Variant(""), icDATE, "NULL", "NULL"},
      {Variant(), icDATE, "NULL", "NULL"},
      {Variant(0), icDATE, "NULL", "NULL"},
      {Variant(false), icDATE, "NULL", "NULL"},
      {Variant(0.5), icDATE, "NULL", "NULL"},
      {D(0.5), icDATE, "NULL", "NULL"},
      {D(DateOf(2024, 1, 5, 9, 7, 3)), icDATE, "#1/5/2024 9:7:3#", "'1/5/2024 9:7:3'"},
      {Variant("1/5/2024"), icDATE, "#1/5/2024 0:0:0#", "'1/5/2024 0:0:0'"},
      {D(old), icDATE, "#3/3/1700 14:30:0#", "'6/15/1775 14:30:0'"},
      {Variant(45293.5), icDATE, "45293.5", "45293.5"},
      {D(old), icNULLABLE_DATE, "#3/3/1700 14:30:0#", "'6/15/1775 0:0:0'"},
      {D(DateOf(2024, 2, 29, 23, 0, 0)), icNULLABLE_DATE, "#2/29/2024 23:0:0#", "'2/29/2024 23:0:0'"},
      {Variant::Null(), icNULLABLE_DATE, "NULL", "NULL"},
      // foreign keys: nothing means NULL
      {Variant(0), icFOREIGN_KEY, "NULL", "NULL"},
      {Variant::Null(), icFOREIGN_KEY, "NULL", "NULL"},
      {Variant(false), icFOREIGN_KEY, "NULL", "NULL"},
      {Variant(7), icFOREIGN_KEY, "7", "7"},
      {Variant("12"), icFOREIGN_KEY, "12", "12"},
      // numbers
      {Variant(1234.5), icNUMBER, "1234.5", "1234.5"},
      {Variant(), icNUMBER, "0", "0"},
      {Variant(true), icNUMBER, "-1", "-1"},
      {Variant(" 42 "), icNUMBER, "42", "42"},
      {Variant(com::Currency{123450}), icNUMBER, "12.345", "12.345"},
      // ready-made fragments pass as they are
      {Variant("donorId IN (1, 2)"), icOTHER, "donorId IN (1, 2)", "donorId IN (1, 2)"},
      // texts: quotes doubled, blanks trimmed, NUL characters dropped
      {Variant("O'Brien"), icSTRING, "'O''Brien'", "'O''Brien'"},
      {Variant("  Ada  "), icSTRING, "'Ada'", "'Ada'"},
      {Variant("   "), icSTRING, "''", "''"},
      {Variant("x'; DROP TABLE donor; --"), icSTRING, "'x''; DROP TABLE donor; --'", "'x''; DROP TABLE donor; --'"},
      {Variant("''"), icSTRING, "''''''", "''''''"},
      {Variant(""), icNON_EMPTY_STRING, "NULL", "NULL"},
      {Variant(), icNON_EMPTY_STRING, "NULL", "NULL"},
      {Variant(" "), icNON_EMPTY_STRING, "''", "''"},
      {Variant("it's"), icNON_EMPTY_STRING, "'it''s'", "'it''s'"},
      // Booleans: -1/0 on Jet, 1/0 on SQL Server
      {Variant(true), icBOOLEAN, "-1", "1"},
      {Variant(false), icBOOLEAN, "0", "0"},
      {Variant(5), icBOOLEAN, "5", "5"},
      {Variant(-3), icBOOLEAN, "-3", "3"},
      // unknown codes
      {Variant("x"), 0, "", ""},
      {Variant("x"), 9, "", ""},
      {Variant::Null(), 9, "", ""},
  };
  ExpectLiterals(cases, [this](bool sql) { UseSqlServer(sql); });
  // A text is kept whole, NUL characters included (the data layer then refuses the statement).
  for (bool sql : {false, true}) {
    UseSqlServer(sql);
    // The lengths are given because a string built from a bare character pointer would stop at the
    // NUL. Three characters plus two quotes make the expected five.
    EXPECT_EQ(mc::VToSQL(Variant(std::string("a\0b", 3)), icSTRING), std::string("'a\0b'", 5));
  }
}

// The exact literal keeps a stored text as it was written, in both dialects, where VToSQL trims.
TEST_F(SqlLiterals, ExactTextLiteralsKeepEveryCharacter) {
  // Both halves are std::string, not const char*, so that the last row can carry its NUL through
  // to the comparison.
  const std::pair<std::string, std::string> cases[] = {
      {"  <grid/>\n", "'  <grid/>\n'"},
      {"O'Brien ", "'O''Brien '"},
      {"''", "''''''"},
      {"", "''"},
      {std::string("a\0b", 3), std::string("'a\0b'", 5)},
  };
  for (bool sql : {false, true}) {
    UseSqlServer(sql);
    for (const auto& [text, literal] : cases) EXPECT_EQ(mc::ExactTextLiteral(text), literal) << text;
  }
}

TEST_F(SqlLiterals, DecimalCommaNeverReachesTheStatement) {
  com::SetRegional(CommaSettings());
  // A fraction is not taken for a missing key: 0.25 under icFOREIGN_KEY is written out, since a
  // value of zero is what means NULL there.
  const LiteralCase cases[] = {
      {Variant(1234.5), icNUMBER, "1234.5", "1234.5"},
      {Variant("1234,5"), icNUMBER, "1234.5", "1234.5"},  // the user's own text reads in their locale
      {Variant(0.25), icFOREIGN_KEY, "0.25", "0.25"},
      {Variant(2.5), icOTHER, "2.5", "2.5"},
      {Variant(45293.5), icDATE, "45293.5", "45293.5"},
      {D(DateOf(2024, 1, 5, 9, 7, 3)), icDATE, "#1/5/2024 9:7:3#", "'1/5/2024 9:7:3'"},
      {D(DateOf(2024, 1, 5)), icNULLABLE_DATE, "#1/5/2024 0:0:0#", "'1/5/2024 0:0:0'"},
  };
  ExpectLiterals(cases, [this](bool sql) { UseSqlServer(sql); });
  // Building the literals must leave the user's own settings in force, so a conversion that
  // switched them and did not switch back would fail here.
  EXPECT_EQ(com::Regional().decimalSeparator, ",");
}

TEST_F(SqlLiterals, RefusedValuesBuildNoLiteral) {
  struct Case {
    Variant value;
    std::int32_t type;
    std::int32_t error;
  };
  // Error 94 is invalid use of Null, 13 a type mismatch and 6 an overflow. Null is refused here
  // for the codes that do not map it to NULL. Text must convert as a whole, so "1 OR 1=1" fails
  // instead of being cut down to 1. Empty text is no number, although an Empty value gives 0.
  // 40000 fails because it is above 32767, the largest 16-bit integer.
  const Case cases[] = {
      {Variant::Null(), icDATE, 94},           {Variant::Null(), icNUMBER, 94},
      {Variant::Null(), icOTHER, 94},          {Variant::Null(), icSTRING, 94},
      {Variant::Null(), icNON_EMPTY_STRING, 94}, {Variant::Null(), icBOOLEAN, 94},
      {Variant("soon"), icDATE, 13},           {Variant("1; DROP TABLE x"), icNUMBER, 13},
      {Variant(""), icNUMBER, 13},             {Variant("abc"), icFOREIGN_KEY, 13},
      {Variant("abc"), icNULLABLE_DATE, 13},   {Variant(40000), icBOOLEAN, 6},
      {Variant("x"), icBOOLEAN, 13},           {Variant("1 OR 1=1"), icFOREIGN_KEY, 13},
  };
  for (bool sql : {false, true}) {
    UseSqlServer(sql);
    for (const Case& c : cases) {
      try {
        std::string literal = mc::VToSQL(c.value, c.type);
        // ADD_FAILURE records the miss and lets the loop go on, where FAIL would end the test at
        // the first bad row.
        ADD_FAILURE() << "type " << c.type << " gave " << literal;
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), c.error) << "type " << c.type << " " << c.value.ToDisplayString();
      }
    }
  }
  UseSqlServer(true);
  // SQL Server literals drop the sign, and 32768 does not fit in 16 bits, so the lowest 16-bit
  // value has to raise an error there.
  EXPECT_THROW(mc::VToSQL(Variant(std::int16_t{-32768}), icBOOLEAN), com::ComError);
}

TEST_F(SqlLiterals, TheDialectIsAskedOfTheOpenDocumentOnEachCall) {
  const Variant day = D(DateOf(2024, 1, 5));
  // The same value is converted before and after the switch, so a dialect remembered from the
  // first call would show up as a wrong literal.
  UseSqlServer(true);
  EXPECT_EQ(mc::VToSQL(day, icDATE), "'1/5/2024 0:0:0'");
  UseSqlServer(false);
  EXPECT_EQ(mc::VToSQL(day, icDATE), "#1/5/2024 0:0:0#");
  app->providerHandler->documentType = 7;  // anything but 1 is Jet
  EXPECT_EQ(mc::VToSQL(Variant(true), icBOOLEAN), "-1");
  // With no application there is no document to ask, and a date needs the dialect for its
  // delimiters, so the call raises 91, object variable not set.
  modQuorvane::SetApplication(nullptr);
  try {
    mc::VToSQL(day, icDATE);
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 91);
  }
  EXPECT_EQ(mc::VToSQL(Variant("x"), icSTRING), "'x'");  // no dialect needed
}

TEST_F(SqlLiterals, SafeDateHoldsOldDatesAtTheLimitOnSqlServerOnly) {
  const Variant old = D(DateOf(1700, 3, 3, 14, 30, 0));
  UseSqlServer(true);
  // The day moves to the limit but the time of day is kept.
  EXPECT_EQ(mc::SqlSafeDate(old).ToDate().days, DateOf(1775, 6, 15, 14, 30, 0));
  EXPECT_EQ(mc::SqlSafeDate(Variant("3/3/1700")).ToDate().days, DateOf(1775, 6, 15));
  // The limit day itself is accepted. 1:00 is earlier than the pinned 10:30, so this also shows
  // that the limit does not carry the clock's time.
  EXPECT_EQ(mc::SqlSafeDate(D(DateOf(1775, 6, 15, 1, 0, 0))).ToDate().days, DateOf(1775, 6, 15, 1, 0, 0));
  // Text that is no date comes back untouched instead of raising an error, and Null stays Null.
  EXPECT_EQ(mc::SqlSafeDate(Variant("not a date")).ToString(), "not a date");
  EXPECT_TRUE(mc::SqlSafeDate(Variant::Null()).IsNull());
  UseSqlServer(false);
  EXPECT_EQ(mc::SqlSafeDate(old).ToDate().days, DateOf(1700, 3, 3, 14, 30, 0));
}

TEST_F(SqlLiterals, LimitOfALeapDayIsTheLastDayOfFebruary) {
  clock::SetNowForTesting(DateOf(2024, 2, 29, 8, 0, 0));
  // 2024 less 250 is 1774, which has no 29 February. The limit steps back to the 28th rather than
  // on to 1 March, and the 8:00 is dropped.
  EXPECT_EQ(mc::SqlServerDateLimit().days, DateOf(1774, 2, 28));
}

TEST_F(SqlLiterals, FiscalYearMacrosBecomeDateLiterals) {
  clock::SetNowForTesting(DateOf(2025, 3, 10, 9, 0, 0));
  // One macro appears twice, to show that repeats are replaced too, and once in lower case, which
  // is left alone.
  const std::string text =
      "a {CURRENTFISCALYEARSTART} b {CURRENTFISCALYEAREND} c {PREVIOUSFISCALYEARSTART} d "
      "{PREVIOUSFISCALYEAREND} {CURRENTFISCALYEARSTART} {currentfiscalyearstart}";
  // With a July start, 10 March 2025 belongs to the year that began on 7/1/2024. A year ends one
  // second before the next begins, hence 23:59:59 on 30 June.
  EXPECT_EQ(mc::ReplaceFiscalYearMacros(text, Variant(7), Variant(1)),
            "a #7/1/2024 0:0:0# b #6/30/2025 23:59:59# c #7/1/2023 0:0:0# d #6/30/2024 23:59:59# "
            "#7/1/2024 0:0:0# {currentfiscalyearstart}");
  UseSqlServer(true);
  EXPECT_EQ(mc::ReplaceFiscalYearMacros("x >= {CURRENTFISCALYEARSTART}", Variant("1"), Variant("1")),
            "x >= '1/1/2025 0:0:0'");
  EXPECT_EQ(mc::ReplaceFiscalYearMacros("no macros", Variant(7), Variant(1)), "no macros");
}

TEST_F(SqlLiterals, FiscalYearStartFallsBackToTheFirstOfJanuary) {
  clock::SetNowForTesting(DateOf(2025, 3, 10, 9, 0, 0));
  struct Case {
    Variant month, day;
    double start;
    const char* monthAfter;
  };
  // A month and day that make no usable start fall back to 1 January. A start equal to today
  // counts as this year's, so 3/10 gives 2025, while 3/11 is still ahead and gives 2024.
  const Case cases[] = {
      {Variant(2), Variant(29), DateOf(2025, 1, 1), "1"},
      {Variant(2), Variant(30), DateOf(2025, 1, 1), "1"},
      {Variant(4), Variant(31), DateOf(2025, 1, 1), "1"},
      {Variant(13), Variant(1), DateOf(2025, 1, 1), "1"},
      {Variant("July"), Variant("1"), DateOf(2025, 1, 1), "1"},
      {Variant::Null(), Variant(1), DateOf(2025, 1, 1), "1"},
      {Variant(" 7 "), Variant(" 1"), DateOf(2024, 7, 1), "7"},
      {Variant(3), Variant(10), DateOf(2025, 3, 10), "3"},
      {Variant(3), Variant(11), DateOf(2024, 3, 11), "3"},
      {Variant(12), Variant(1), DateOf(2024, 12, 1), "12"},
  };
  for (const Case& c : cases) {
    // The call writes the trimmed or reset month back into its argument, so it gets copies and the
    // table row stays as it was.
    Variant month = c.month, day = c.day;
    EXPECT_EQ(mc::GetCurrentFiscalYearStart(month, day).days, c.start) << c.month.ToDisplayString();
    EXPECT_EQ(month.ToString(), c.monthAfter) << "the caller's month is trimmed or reset";
  }
}

TEST_F(SqlLiterals, DuplicateKeyErrorsByCallAndDialect) {
  struct Case {
    // Unsigned, because these codes do not fit a positive 32-bit integer and would not compile in
    // a braced row; the call casts them to the signed form.
    std::uint32_t number;
    Variant fromUpdate;
    bool sql;
    bool duplicate;
  };
  // On Jet the flag decides which number counts: 0x80040E21 for an update, 0x80004005 otherwise.
  // On SQL Server 0x80040E2F counts with either flag, and 0x80004005 counts even when the flag is
  // Null.
  const Case cases[] = {
      {0x80040E21, Variant(true), false, true},   {0x80040E21, Variant(false), false, false},
      {0x80004005, Variant(false), false, true},  {0x80004005, Variant(true), false, false},
      {0x80004005, Variant::Null(), true, true},  {0x80040E2F, Variant(false), false, false},
      {0x80040E2F, Variant(true), true, true},    {0x80040E2F, Variant(false), true, true},
      {0x80040E14, Variant(false), true, false},
  };
  for (const Case& c : cases) {
    UseSqlServer(c.sql);
    EXPECT_EQ(mc::IsDuplicateKeyError(static_cast<std::int32_t>(c.number), c.fromUpdate), c.duplicate)
        << std::hex << c.number;
  }
}

TEST(CommonHelpers, HistoryActionWording) {
  // Despite the function's name, a false or omitted flag gives the plain form, such as
  // "PermDelete". A numeric code outside the known ones gives an empty text.
  const std::tuple<Variant, Variant, const char*> cases[] = {
      {Variant(1), Variant(false), "Add"},      {Variant(1), Variant(true), "Added"},
      {Variant(4), Variant::Missing(), "PermDelete"}, {Variant("5"), Variant(true), "Restored"},
      {Variant(6), Variant(true), "Ran"},       {Variant(7), Variant(true), ""},
      {Variant(0), Variant(false), ""},
  };
  for (const auto& [code, past, words] : cases) EXPECT_EQ(mc::GetHistoryActionPastTense(code, past), words);
  // Text that cannot be read as a number raises an error instead of giving the empty text of an
  // unknown code.
  EXPECT_THROW(mc::GetHistoryActionPastTense(Variant("x")), com::ComError);
}

TEST(CommonHelpers, ItemTextIsTrimmedAndNeverFails) {
  // A keyed collection stands in for a row. The lookup ignores case, so "Caption" finds "caption".
  auto fields = com::MakeObject<com::Collection>();
  fields->Add(Variant("  Ada Lovelace "), "caption");
  fields->Add(Variant::Null(), "description");
  const Variant row(fields);
  EXPECT_EQ(mc::GetItemText(row, "Caption"), "Ada Lovelace");
  EXPECT_EQ(mc::GetItemText(row, "description"), "");
  EXPECT_EQ(mc::GetItemText(row, "missing"), "");
  // A value that is no object has no fields to look up, and it too gives an empty text.
  EXPECT_EQ(mc::GetItemText(Variant(5), "caption"), "");
}

}  // namespace
}  // namespace benivo
