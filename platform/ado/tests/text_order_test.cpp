// The case-blind text order of a Jet file's text columns: a marked letter sorts with its bare
// one, every letter meets its other case, the provider's LIKE finds the same rows with and
// without an index, and a file whose indexes were built in an older order is rebuilt once, by a
// connection that has it alone.
#include "fixture.h"

#include <sqlite3.h>

#include <string>
#include <vector>

#include "dialect.h"
#include "text_order_cases.h"

namespace ado::testing {
namespace {

class TextOrderTest : public DatabaseTest {
 protected:
  // The names in `table` (with an index on the name when `indexed`), through Jet's own statements.
  void Jet(const std::string& sql) {
    com::Variant affected;
    conn_->Execute(sql, affected, com::Missing());
  }
  void Fill(const std::string& table, bool indexed) {
    Jet("CREATE TABLE " + table + " (id INTEGER, display TEXT(255))");
    if (indexed) Jet("CREATE INDEX " + table + "_display ON " + table + " (display)");
    int id = 0;
    for (const char* name : kNames)
      Jet("INSERT INTO " + table + " (id, display) VALUES (" + std::to_string(++id) + ", " + name + ")");
  }
  // The first column of each row from where the record set stands.
  static std::vector<int> IdsOf(const com::ComPtr<Recordset>& rs) {
    std::vector<int> out;
    for (; !rs->EOF_(); rs->MoveNext()) out.push_back(rs->Value(0).ToInt32());
    return out;
  }
  std::vector<int> Ids(const std::string& sql) { return IdsOf(Open(sql, adOpenForwardOnly, adLockReadOnly)); }
  std::string Plan(const std::string& jet) {
    detail::ResultSet plan;
    conn_->engine().Run("EXPLAIN QUERY PLAN " + detail::ToEngineSql(jet), {}, &plan);
    std::string text;
    for (std::size_t i = 0; i < plan.cells.size(); ++i) text += plan.cells[i].ToString() + " ";
    return text;
  }
  std::string Integrity() { return Scalar("SELECT * FROM pragma_integrity_check").ToString(); }
  // The file as a program of text order `version` left it: its indexes rebuilt in that order.
  void MakeOlder(int version) {
    detail::UseTextOrder(detail::AsSqlite(conn_->engine()), version);
    Native("REINDEX NOCASE");
    Native("PRAGMA user_version=" + std::to_string(version));
  }
  com::ComPtr<Connection> open() {
    auto c = com::MakeObject<Connection>();
    c->Open(com::Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
    return c;
  }
  static int version(const com::ComPtr<Connection>& c) {
    detail::ResultSet rows;
    c->engine().Run("PRAGMA user_version", {}, &rows);
    return rows.cells[0].ToInt32();
  }
};

TEST_F(TextOrderTest, AMarkedLetterSortsWithItsBareLetterWithOrWithoutAnIndex) {
  Fill("plain", false);
  Fill("keyed", true);
  for (const char* table : {"plain", "keyed"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Ids(std::string("SELECT id FROM ") + table + " ORDER BY display"), kOrder);
    std::vector<int> descending(kOrder.rbegin(), kOrder.rend());
    EXPECT_EQ(Ids(std::string("SELECT id FROM ") + table + " ORDER BY display DESC"), descending);
    // Equal but for case, unequal for a mark: "o briain" meets its capitals, not "Ó".
    EXPECT_EQ(Ids(std::string("SELECT id FROM ") + table + " WHERE display = 'O BRIAIN, SEAN'"), std::vector<int>{14});
    EXPECT_EQ(Ids(std::string("SELECT id FROM ") + table + " WHERE display > 'o briain, sean' AND display < 'O''C' "
                                                           "ORDER BY display"),
              (std::vector<int>{1, 2}));
  }
  EXPECT_NE(Plan("SELECT id FROM keyed ORDER BY display").find("keyed_display"), std::string::npos);
  EXPECT_EQ(Integrity(), "ok");
}

TEST_F(TextOrderTest, LikeFindsTheSameRowsWithAndWithoutAnIndex) {
  Fill("plain", false);
  Fill("keyed", true);
  for (const auto& [where, ids] : kLikeCases) {
    for (const char* table : {"plain", "keyed"})
      EXPECT_EQ(Ids(std::string("SELECT id FROM ") + table + " WHERE " + where + " ORDER BY id"), ids) << table << ": " << where;
  }
  // A prefix still reads the name's index, in the order the list shows.
  const std::string plan = Plan("SELECT id FROM keyed WHERE display LIKE 'Stra%' ORDER BY display");
  EXPECT_NE(plan.find("keyed_display (display>? AND display<?)"), std::string::npos) << plan;
  EXPECT_EQ(Ids("SELECT id FROM keyed WHERE display LIKE 'o%' ORDER BY display"), (std::vector<int>{14, 2, 4, 3, 15}));
}

// A match without regard to case folds every letter, beyond the text order's blocks too, with an
// index on the name and without, in a statement and in a record set's filter alike.
TEST_F(TextOrderTest, LikeFoldsTheCaseOfEveryLetterAndMarksStillCount) {
  for (const char* table : {"plain", "keyed"}) {
    Jet(std::string("CREATE TABLE ") + table + " (id INTEGER, display TEXT(255))");
    if (std::string(table) == "keyed") Jet("CREATE INDEX keyed_display ON keyed (display)");
    int id = 0;
    for (const char* name : kCasedNames)
      Jet(std::string("INSERT INTO ") + table + " (id, display) VALUES (" + std::to_string(++id) + ", " + name + ")");
  }
  for (const auto& [where, ids] : kCaseFoldCases) {
    for (const char* table : {"plain", "keyed"})
      EXPECT_EQ(Ids(std::string("SELECT id FROM ") + table + " WHERE " + where + " ORDER BY id"), ids) << table << ": " << where;
    auto rs = Open("SELECT id, display FROM plain ORDER BY id", adOpenStatic, adLockReadOnly);
    rs->SetFilter(com::Variant(std::string(where)));
    EXPECT_EQ(IdsOf(rs), ids) << "filter: " << where;
  }
  // A SmartList's "contains" and "begins with" lower both sides with bv_lower first, which folds
  // every letter as the LIKE does.
  const std::pair<const char*, std::vector<int>> criteria[] = {
      {"bv_lower(display) LIKE bv_lower('\xC8\x98TEFAN%')", {7, 8}},
      {"bv_lower(display) LIKE bv_lower('%NGUY\xE1\xBB\x84N%')", {10, 11}},
      {"bv_lower(display) LIKE bv_lower('%\xC3\x89MILE%')", {1, 2}},
  };
  for (const auto& [where, ids] : criteria)
    EXPECT_EQ(Ids(std::string("SELECT id FROM keyed WHERE ") + where + " ORDER BY id"), ids) << where;
}

// A prefix of any text (digits, punctuation, marked letters) reads the name's index, and finds
// what a pass over the whole table finds: a pattern in parentheses is matched row by row.
TEST_F(TextOrderTest, APrefixReadsTheIndexAndFindsWhatAFullPassFinds) {
  Fill("keyed", true);
  Jet("ALTER TABLE keyed ADD COLUMN amount DOUBLE");
  Jet("CREATE INDEX keyed_amount ON keyed (amount)");
  int id = 100;
  for (const char* text : {"'02134'", "'021'", "'0213-4'", "'022'", "'1021'", "'-21'", "'- x'", "'\xC3\xBF" "a'",
                           "'\xC5\xB8" "b'", "'\xC6\x80'", "'~x'", "' lead'", "'\xCF\x89'", "'\xCE\xA9mega'",
                           "'\xC5\x81ukasz'", "'\xC5\x82\xC3\xB3" "d\xC5\xBA'", "'9'", "'90210'", "'21.5'",
                           "'\xE2\x84\xA5 2'"})  // ℥ 2: the ohm sign after it is "ω"
    Jet("INSERT INTO keyed (id, display) VALUES (" + std::to_string(++id) + ", " + text + ")");
  for (const char* amount : {"21", "215", "-2.5", "2", "1021", "0.21", "-21"})
    Jet("INSERT INTO keyed (id, amount) VALUES (" + std::to_string(++id) + ", " + amount + ")");
  for (const char* prefix : {"021", "0", "02", "-", "-2", "2", "21", "9", "O''", "\xC3\x93", "\xC3\xB3 b", "Stra",
                             "stra\xC3\x9F", "\xC3\xA6", "ae", "\xC5\x81", "l", "\xC3\xBF", "y", "~", " ", "''", "\xCE\xA9",
                             "z", "\xC3\xA1", "0.2", "\xE2\x84\xA5"}) {
    for (const char* column : {"display", "amount"}) {
      const std::string like = std::string(column) + " LIKE '" + prefix + "%'";
      const std::string scanned = std::string(column) + " LIKE ('" + prefix + "%')";
      EXPECT_EQ(Ids("SELECT id FROM keyed WHERE " + like + " ORDER BY id"), Ids("SELECT id FROM keyed WHERE " + scanned + " ORDER BY id"))
          << like;
    }
    // A number column's index is in the engine's own order, which the text ranges are not.
    const std::string like = std::string("display LIKE '") + prefix + "%'";
    const std::string plan = Plan("SELECT id FROM keyed WHERE " + like);
    EXPECT_NE(plan.find("keyed_display (display>? AND display<?)"), std::string::npos) << like << ": " << plan;
    EXPECT_EQ(plan.find("SCAN keyed"), std::string::npos) << like << ": " << plan;
  }
  // The pass over the table reads every row; the prefix that reads the index is a digit's.
  EXPECT_NE(Plan("SELECT id FROM keyed WHERE display LIKE ('021%')").find("SCAN keyed"), std::string::npos);
  EXPECT_EQ(Ids("SELECT id FROM keyed WHERE display LIKE '021%' ORDER BY display"), (std::vector<int>{102, 103, 101}));
}

// A record set sorted or filtered on the client puts and keeps the rows where the database does.
TEST_F(TextOrderTest, ARecordSetSortsAndFiltersInTheDatabasesOrder) {
  Fill("keyed", true);
  struct Case {
    const char* sort;
    const char* filter;
    const char* where;  // the same rows and order from the database
  };
  const Case cases[] = {
      {"display", "", "ORDER BY display"},
      {"display DESC", "", "ORDER BY display DESC"},
      {"display ASC, id DESC", "", "ORDER BY display, id DESC"},
      {"display", "display > 'o briain, sean' AND display < 'O''C'",
       "WHERE display > 'o briain, sean' AND display < 'O''C' ORDER BY display"},
      {"display DESC", "display >= 'STRASSE'", "WHERE display >= 'STRASSE' ORDER BY display DESC"},
      {"display", "display < 'aeb' OR display = 'ZELLER'", "WHERE display < 'aeb' OR display = 'ZELLER' ORDER BY display"},
      {"id", "display <= '\xC3\x86" "bel\xC3\xB8'", "WHERE display <= '\xC3\x86" "bel\xC3\xB8' ORDER BY id"},  // Æbelø
  };
  for (const Case& c : cases) {
    auto rs = Open("SELECT id, display FROM keyed", adOpenStatic, adLockReadOnly);
    if (*c.filter) rs->SetFilter(com::Variant(c.filter));
    rs->SetSort(c.sort);
    EXPECT_EQ(IdsOf(rs), Ids(std::string("SELECT id FROM keyed ") + c.where)) << c.sort << " / " << c.filter;
  }
  auto rs = Open("SELECT id, display FROM keyed", adOpenStatic, adLockReadOnly);
  rs->SetSort("display");
  EXPECT_EQ(IdsOf(rs), kOrder);
}

// An older file: its index in the oldest order (Ó after z) and the header's text order unset.
TEST_F(TextOrderTest, AnOlderFilesIndexesAreRebuiltOnceByAConnectionThatHasItAlone) {
  Fill("keyed", true);
  MakeOlder(0);
  {
    // Opened beside another connection: nothing is rebuilt, and the older order still finds
    // every row through the index.
    auto first = conn_;
    auto second = open();
    EXPECT_EQ(version(second), 0);
    conn_ = second;
    EXPECT_EQ(Integrity(), "ok");
    EXPECT_EQ(Ids("SELECT id FROM keyed WHERE display = 'obama'"), std::vector<int>{3});
    EXPECT_EQ(Ids("SELECT id FROM keyed WHERE display LIKE 'o%' ORDER BY id"), (std::vector<int>{2, 3, 4, 14, 15}));
    conn_.reset();
    first.reset();
  }
  conn_ = open();  // alone
  EXPECT_EQ(version(conn_), detail::kTextOrderVersion);
  EXPECT_EQ(Integrity(), "ok");
  EXPECT_EQ(Ids("SELECT id FROM keyed ORDER BY display"), kOrder);
  EXPECT_EQ(Ids("SELECT id FROM keyed WHERE display = 'obama'"), std::vector<int>{3});
  conn_.reset();
  conn_ = open();
  EXPECT_EQ(version(conn_), detail::kTextOrderVersion);
  EXPECT_EQ(Ids("SELECT id FROM keyed ORDER BY display"), kOrder);
}

// A file whose indexes are in the order before every letter lost its case ("Ș" apart from "ș",
// "Ǆ" from "ǆ"): read in it beside another program, rebuilt by the first connection that has it
// alone, after which a name meets its other case through the index.
TEST_F(TextOrderTest, AFileOfTheEarlierOrderIsReadInItThenRebuiltSoEveryLetterMeetsItsOtherCase) {
  Jet("CREATE TABLE cased (id INTEGER, display TEXT(255))");
  Jet("CREATE INDEX cased_display ON cased (display)");
  int id = 0;
  for (const char* name : kCasedNames)
    Jet("INSERT INTO cased (id, display) VALUES (" + std::to_string(++id) + ", " + name + ")");
  Jet("INSERT INTO cased (id, display) VALUES (15, '\xC7\x84URO')");  // ǄURO
  Jet("INSERT INTO cased (id, display) VALUES (16, '\xC7\x86uro')");  // ǆuro
  MakeOlder(1);
  const std::pair<const char*, std::vector<int>> found[] = {
      {"display = '\xC8\x99tefan popa'", {7}},                // ștefan popa finds Ștefan Popa
      {"display = '\xC8\x98TEFAN IONESCU'", {8}},             // ȘTEFAN IONESCU finds ștefan ionescu
      {"display = 'nguy\xE1\xBB\x85n th\xE1\xBB\x8B b\xC3\xACnh'", {11}},
      {"display = '\xC7\x85uro'", {15, 16}},                   // ǅuro, the title case, finds both
      {"display = 'Stefan Popa'", {}},                           // the mark still counts
      {"display >= '\xC8\x99' AND display < '\xC8\x99u'", {7, 8}},
  };
  auto expectFound = [&] {
    for (const auto& [where, ids] : found)
      EXPECT_EQ(Ids(std::string("SELECT id FROM cased WHERE ") + where + " ORDER BY id"), ids) << where;
  };
  {
    auto first = conn_;
    conn_ = open();
    EXPECT_EQ(version(conn_), 1);
    EXPECT_EQ(Integrity(), "ok");
    // The earlier order, as the index has it: each case on its own, every row still found.
    EXPECT_EQ(Ids("SELECT id FROM cased WHERE display = '\xC8\x98tefan Popa'"), std::vector<int>{7});
    EXPECT_EQ(Ids("SELECT id FROM cased WHERE display = '\xC8\x99tefan popa'"), std::vector<int>{});
    EXPECT_EQ(Ids("SELECT id FROM cased WHERE display LIKE '\xC8\x99tefan%' ORDER BY id"), (std::vector<int>{7, 8}));
    conn_.reset();
    first.reset();
  }
  conn_ = open();  // alone
  EXPECT_EQ(version(conn_), detail::kTextOrderVersion);
  EXPECT_EQ(Integrity(), "ok");
  expectFound();
  EXPECT_NE(Plan("SELECT id FROM cased WHERE display = 'x'").find("cased_display"), std::string::npos);
  conn_.reset();
  conn_ = open();
  EXPECT_EQ(version(conn_), detail::kTextOrderVersion);
  expectFound();
}

// Two names a unique index keeps apart in the earlier order and the current one makes one: the
// rebuild would fail, so the file stays in its order, both rows kept and found.
TEST_F(TextOrderTest, AFileWhoseUniqueNamesTheCurrentOrderWouldJoinStaysInItsOwnOrder) {
  detail::UseTextOrder(detail::AsSqlite(conn_->engine()), 1);
  Jet("CREATE TABLE codes (code TEXT(20))");
  Jet("CREATE UNIQUE INDEX codes_code ON codes (code)");
  Jet("INSERT INTO codes (code) VALUES ('\xC8\x98tefan')");  // Ștefan
  Jet("INSERT INTO codes (code) VALUES ('\xC8\x99tefan')");  // ștefan
  MakeOlder(1);
  conn_.reset();
  conn_ = open();
  EXPECT_EQ(version(conn_), 1);
  EXPECT_EQ(Integrity(), "ok");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM codes").ToInt32(), 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM codes WHERE code = '\xC8\x98tefan'").ToInt32(), 1);
}

}  // namespace
}  // namespace ado::testing
