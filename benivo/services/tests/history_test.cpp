// History entries stored, read back and deleted on a real database (Jet here, SQL Server in
// the pg build): one transaction per entry with its links, the visibility rules (grants group,
// money targets), dates, IN lists, ordering and the refusal of order texts that are not result
// columns.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "ado/constants.h"
#include "ado/recordset.h"
#include "db_fixture.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "services/HistoryManage.h"
#include "testing/slot_order.h"

namespace benivo::testsvc {
namespace {

using com::Variant;

// Gives a date as a count of days with the time of day as the fraction, so Day(2010, 3, 4, 12) is
// Day(2010, 3, 4) plus 0.5 and one minute is 1/1440. Seconds are zero.
double Day(int y, int m, int d, int hh = 0, int mm = 0) {
  double days = 0;
  com::DateFromParts({y, m, d, hh, mm, 0, 0}, days);
  return days;
}

class HistoryTest : public DbTest {
 protected:
  // The clock set by a test is not part of the fixture, so it is released here; otherwise the
  // fixed time would carry over into whatever test runs next.
  void TearDown() override {
    clock::SetNowForTesting(std::nullopt);
    DbTest::TearDown();
  }
  // Stores an entry made at `when`, linked to (entity, category).
  void Store(double when, int source, int group, int action, int target, const std::string& text, int entity,
             int category = 1) {
    // An entry is dated by the clock at the time of storing, so the time has to be fixed before
    // the insert. It stays fixed after Store returns, until the next call or TearDown changes it.
    clock::SetNowForTesting(when);
    auto e = history->GetNewHistoryEntry();
    e->SetSource(std::to_string(source));
    e->SetGroup(std::to_string(group));
    e->SetAction(std::to_string(action));
    e->SetTarget(std::to_string(target));
    e->SetDescription(text);
    e->AddEntity(entity, category);
    // A fatal assertion in a helper ends the helper and not the test that called it, so after a
    // failed insert the test goes on and its later checks may fail as well.
    ASSERT_TRUE(history->InsertHistoryEntry(Variant(e)));
  }
  // Lists the descriptions in the order for-each walks the collection, so one comparison checks
  // which entries came back and in what order.
  std::vector<std::string> Texts(const com::ComPtr<HistoryEntries>& entries) {
    std::vector<std::string> out;
    for (const Variant& e : com::Items(Variant(entries))) out.push_back(com::Get(e, "Description").ToString());
    return out;
  }
  // Counts what the table holds, including rows that the visibility rules keep out of the history
  // lists.
  int Rows(const std::string& table) { return Scalar("SELECT COUNT(*) FROM " + table).ToInt32(); }

  com::ComPtr<HistoryManage> history = com::MakeObject<HistoryManage>();
};

TEST_F(HistoryTest, InsertStoresTheEntryAndItsLinksUnderTheNewRowsId) {
  clock::SetNowForTesting(Day(2010, 3, 4, 9, 30));
  auto e = history->GetNewHistoryEntry();
  e->SetSource("3");
  e->SetGroup("2");
  e->SetAction("1");
  e->SetTarget("12");
  e->SetDescription("  O'Brien's gift  ");
  e->SetEntryDate(com::Date{Day(1999, 1, 1)});  // ignored: the time of storing counts
  // Three links on one entry: the counts below expect one history row and three link rows carrying
  // its id.
  for (int id : {5, 6, 7}) e->AddEntity(id, 1);
  EXPECT_TRUE(history->InsertHistoryEntry(Variant(e)));
  // Storing does not write the new row's id back into the object: it keeps id 0 and stays new and
  // dirty. That is why the second insert below is accepted and makes another row instead of being
  // refused as already stored.
  EXPECT_EQ(e->id(), 0);
  EXPECT_TRUE(e->IsNew());
  EXPECT_TRUE(e->IsDirty());

  ASSERT_EQ(Rows("history"), 1);
  // Needs no WHERE because the assertion above has made sure there is exactly one row.
  const std::int32_t id = Scalar("SELECT Id FROM history").ToInt32();
  EXPECT_EQ(Scalar("SELECT Description FROM history").ToString(), "O'Brien's gift");
  EXPECT_EQ(Scalar("SELECT UserId FROM history").ToInt32(), app->security->currentUser->userId);
  EXPECT_EQ(Scalar("SELECT Target FROM history").ToInt32(), 12);
  EXPECT_DOUBLE_EQ(Scalar("SELECT EntryDate FROM history").ToDate().days, Day(2010, 3, 4, 9, 30));
  EXPECT_EQ(Rows("history_entities"), 3);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM history_entities WHERE HistoryId = " + std::to_string(id)).ToInt32(), 3);
  // The same object stored again is a second copy.
  EXPECT_TRUE(history->InsertHistoryEntry(Variant(e)));
  EXPECT_EQ(Rows("history"), 2);
}

// The description is trimmed as the SQL literal helper trims a quoted text: blanks only.
TEST_F(HistoryTest, TheDescriptionLosesItsOuterBlanksOnly) {
  // Pairs of given and stored text. In the second, the blank at either end goes and trimming stops
  // at the tab, so the blanks inside the tabs stay. Text of blanks alone is stored as empty text,
  // and the insert still succeeds.
  const std::pair<const char*, const char*> cases[] = {
      {"\tTabbed\t", "\tTabbed\t"},
      {" \t both \t ", "\t both \t"},
      {"   ", ""},
  };
  for (const auto& [given, stored] : cases) {
    SCOPED_TRACE(given);
    // Leaves the entry about to be stored as the only row, so the query below cannot read the text
    // of an earlier case.
    Run("DELETE FROM history");
    auto e = history->GetNewHistoryEntry();
    e->SetDescription(given);
    ASSERT_TRUE(history->InsertHistoryEntry(Variant(e)));
    EXPECT_EQ(Scalar("SELECT Description FROM history").ToString(), stored);
  }
}

TEST_F(HistoryTest, TheLinksGetTheEntrysOwnIdEvenWhenATriggerInsertsElsewhere) {
  // A trigger that inserts into another table after every history row, as an audit might; its
  // identity is ahead of the history's, so an id taken from the session's last insert is wrong.
#if BV_SERVICES_PG
  testing_support::PgClient server(com::ToLower(database));
  // An empty answer from Exec means that the statements went through. The five older rows put the
  // audit counter at 5, so the trigger's row becomes 6 while the first history row gets 1.
  ASSERT_EQ(server.Exec("CREATE TABLE dbo.audit (id serial PRIMARY KEY, note text);"
                        "INSERT INTO dbo.audit (note) SELECT 'older' FROM generate_series(1, 5);"
                        "CREATE FUNCTION dbo.history_audit() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN INSERT INTO dbo.audit (note) VALUES ('x'); RETURN NEW; END $$;"
                        "CREATE TRIGGER history_audit AFTER INSERT ON dbo.history FOR EACH ROW "
                        "EXECUTE FUNCTION dbo.history_audit();"),
            "");
#else
  Run("CREATE TABLE audit (Id COUNTER PRIMARY KEY, note TEXT(50))");
  // Moves the audit counter ahead of the history counter. With both at their start, the trigger's
  // row and the history row would share the id 1 and a wrongly taken id would go unnoticed.
  for (int i = 0; i < 5; ++i) Run("INSERT INTO audit (note) VALUES ('older')");
  Run("CREATE TRIGGER history_audit AFTER INSERT ON history BEGIN INSERT INTO audit (note) VALUES ('x'); END");
#endif
  clock::SetNowForTesting(Day(2010, 3, 4));
  auto e = history->GetNewHistoryEntry();
  e->SetDescription("audited");
  e->AddEntity(5, 1);
  ASSERT_TRUE(history->InsertHistoryEntry(Variant(e)));
  const std::int32_t id = Scalar("SELECT Id FROM history").ToInt32();
  // The two candidate ids are 1 for the history row and 6 for the audit row, so the link checked
  // next tells which one was used.
  EXPECT_EQ(id, 1);
  EXPECT_EQ(Scalar("SELECT HistoryId FROM history_entities").ToInt32(), id);
  // Shows that the trigger did run. Without its row the highest audit id would be 5 and the test
  // would prove nothing about the links.
  EXPECT_EQ(Scalar("SELECT MAX(Id) FROM audit").ToInt32(), 6);
}

// However many links an entry names, they are written by one statement (on the server a
// statement trigger counts the statements and the rows each wrote); an entry without links
// writes none.
TEST_F(HistoryTest, TheLinksOfAnEntryAreWrittenInOneStatement) {
#if BV_SERVICES_PG
  testing_support::PgClient server(com::ToLower(database));
  // A statement trigger fires once per INSERT however many rows it brings, and even when it brings
  // none, so each row in link_statements stands for one statement and n for the links it wrote.
  ASSERT_EQ(server.Exec("CREATE TABLE dbo.link_statements (id serial PRIMARY KEY, n integer);"
                        "CREATE FUNCTION dbo.count_links() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN INSERT INTO dbo.link_statements (n) SELECT count(*) FROM written; RETURN NULL; END $$;"
                        "CREATE TRIGGER count_links AFTER INSERT ON dbo.history_entities REFERENCING NEW TABLE AS written "
                        "FOR EACH STATEMENT EXECUTE FUNCTION dbo.count_links();"),
            "");
#endif
  // Within a case the entity ids ascend, because the rows are read back ordered by EntityId and
  // compared with the list as it stands.
  const std::vector<std::vector<std::pair<int, int>>> cases = {{{5, 1}, {6, 8}, {7, 1}}, {{9, 2}}, {}};
  for (const auto& links : cases) {
    SCOPED_TRACE(links.size());
    Run("DELETE FROM history_entities");
    auto e = history->GetNewHistoryEntry();
    e->SetDescription("linked");
    for (const auto& [entity, category] : links) e->AddEntity(entity, category);
    ASSERT_TRUE(history->InsertHistoryEntry(Variant(e)));
    // The links are cleared between cases but the history rows are not, so the entry just stored
    // is the one with the highest id.
    const std::int32_t id = Scalar("SELECT MAX(Id) FROM history").ToInt32();
    std::vector<std::pair<int, int>> stored;
    com::Variant rows = com::Call(doc, "GetDataSet", "SELECT HistoryId, EntityId, EntityCategory FROM history_entities ORDER BY EntityId");
    // A plain pointer into the object that rows holds, so rows has to stay in scope while the
    // recordset is read.
    auto* rs = dynamic_cast<ado::Recordset*>(rows.RawDispatch());
    ASSERT_NE(rs, nullptr);
    // For the case without links the loop body never runs, and stored stays empty like the
    // expected list.
    for (; !rs->EOF_(); rs->MoveNext()) {
      EXPECT_EQ(rs->Value(0).ToInt32(), id);
      stored.emplace_back(rs->Value(1).ToInt32(), rs->Value(2).ToInt32());
    }
    rs->Close();
    EXPECT_EQ(stored, links);
  }
#if BV_SERVICES_PG
  // Three links in one statement, then one link in one statement. The entry without links adds
  // nothing; an INSERT of no rows would have shown as a third value, 0.
  EXPECT_EQ(server.Value("SELECT string_agg(n::text, ' ' ORDER BY id) FROM dbo.link_statements"), "3 1");
#endif
}

TEST_F(HistoryTest, AnEntryThatIsNotNewIsNotStored) {
  Store(Day(2010, 3, 4), 1, 1, 1, 0, "first", 5);
  auto back = history->GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), com::Missing());
  ASSERT_EQ(back->Count(), 1);
  // An entry read back from the database is not new, and storing it is answered with False and no
  // error. The count below confirms that no second copy was made.
  EXPECT_FALSE(history->InsertHistoryEntry(back->Item(Variant(1))));
  EXPECT_EQ(Rows("history"), 1);
}

TEST_F(HistoryTest, AFailingLinkLeavesNothingOfTheEntryAndIsReported) {
  app->shell->pageHandlesStop = true;
  // Makes the second step fail: a link needs the id of the history row, so that row is written
  // first and must be undone when the link cannot follow.
  Run("DROP TABLE history_entities");
  auto e = history->GetNewHistoryEntry();
  e->SetDescription("lost");
  e->AddEntity(5, 1);
  EXPECT_FALSE(history->InsertHistoryEntry(Variant(e)));
  EXPECT_EQ(Rows("history"), 0);
  ASSERT_EQ(app->shell->errors.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // text after err= belongs to the data store and is left open.
  EXPECT_EQ(app->shell->errors[0].message.rfind("History Entry could not be added (lost, err=", 0), 0u);
  EXPECT_EQ(app->shell->errors[0].code, 1717);
}

// A failure before the entry's text was taken (a code that is no number, nobody signed in)
// still names the entry in the report, and stores nothing.
TEST_F(HistoryTest, AnEntryRefusedBeforeItsTextIsTakenIsNamedInTheReport) {
  app->shell->pageHandlesStop = true;
  // Kept so that the case that signs the user out can be undone.
  const auto user = app->security->currentUser;
  const struct {
    const char* name;
    std::function<void(HistoryEntry&)> arrange;
  } cases[] = {
      {"a code that is no number", [](HistoryEntry& e) { e.SetSource("donors"); }},
      {"nobody signed in", [this](HistoryEntry&) { app->security->currentUser = nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reports pile up in the shell, so without this the second case would find two and fail the
    // count.
    app->shell->errors.clear();
    auto e = history->GetNewHistoryEntry();
    e->SetDescription("Edited Ada's address");
    e->AddEntity(5, 1);
    // Runs after the description is set, so the entry already has the text the report is expected
    // to quote.
    c.arrange(*e);
    EXPECT_FALSE(history->InsertHistoryEntry(Variant(e)));
    // Put back before the assertions, because a fatal one leaves the test at once.
    app->security->currentUser = user;
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(app->shell->errors[0].message.rfind("History Entry could not be added (Edited Ada's address, err=", 0), 0u)
        << app->shell->errors[0].message;
    EXPECT_EQ(app->shell->errors[0].code, 1717);
    EXPECT_EQ(Rows("history"), 0);
    EXPECT_EQ(Rows("history_entities"), 0);
  }
}

TEST_F(HistoryTest, HistoryOfARecordIsNewestFirstAndHidesGrantsAndMoney) {
  // The five rows differ in what should hide them: group 9 is the grants group, target 8 is money,
  // target 12 is an ordinary target, and the last row belongs to record 6.
  Store(Day(2010, 3, 1), 1, 1, 1, 0, "added", 5);
  Store(Day(2010, 3, 2), 1, 9, 2, 0, "grant", 5);
  Store(Day(2010, 3, 3), 1, 1, 2, 8, "gift", 5);
  Store(Day(2010, 3, 4), 1, 1, 2, 12, "edited", 5);
  Store(Day(2010, 3, 5), 1, 1, 1, 0, "other donor", 6);

  // With no grants module and no right to view donations, "grant" and "gift" drop out, and "other
  // donor" belongs to another record. Two of the five remain, the newer first.
  EXPECT_EQ(Texts(history->GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), com::Missing())),
            (std::vector<std::string>{"edited", "added"}));
  EXPECT_TRUE(app->security->asked.count("donations/view"));

  // Lifts both restrictions: the right brings back "gift" and the registered module brings back
  // "grant". The collection registered is empty, so it is the registration that counts and not
  // what the module holds.
  app->security->allowed.insert("donations/view");
  app->modules->Register("grants", com::MakeObject<com::Collection>());
  EXPECT_EQ(Texts(history->GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), Variant("asc"))),
            (std::vector<std::string>{"added", "grant", "gift", "edited"}));
  // The action filter leaves out "added", the one entry of record 5 with action 1.
  EXPECT_EQ(Texts(history->GetHistoryByEntity(Variant(5), Variant(1), Variant("2"), com::Missing())),
            (std::vector<std::string>{"edited", "gift", "grant"}));

  auto back = history->GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), com::Missing());
  Variant first = back->Item(Variant(1));
  // Entries read back count as stored and unchanged, in contrast to a freshly made one, which is
  // new. Their list of links is empty although the row has one in the database.
  EXPECT_FALSE(com::Get(first, "IsNew").ToBool());
  EXPECT_FALSE(com::Get(first, "IsDirty").ToBool());
  EXPECT_EQ(com::Get(first, "Username").ToString(), "Ada");
  EXPECT_EQ(com::Get(com::Get(first, "HistoryEntities"), "Count").ToInt32(), 0);
  EXPECT_EQ(com::Get(back->ItemByKey(com::Get(first, "id")), "Description").ToString(), "edited");

  // A record without history gives an empty collection, not Nothing, so callers may ask for its
  // Count without a check.
  EXPECT_EQ(history->GetHistoryByEntity(Variant(99), Variant(1), com::Missing(), com::Missing())->Count(), 0);
  try {
    // The text begins with a valid order and is still refused: the whole of it has to be ASC or
    // DESC.
    history->GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), Variant("DESC; DROP TABLE history"));
    FAIL() << "an order that is neither ASC nor DESC is refused";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 5);
  }
}

// A sort order or action whose text is empty is not given: the default order, no action
// filter. A given sort order is ASC or DESC in any letter case, and nothing else.
TEST_F(HistoryTest, HistoryOfARecordTakesAnEmptyOrderOrActionAsNotGiven) {
  Store(Day(2010, 3, 1), 1, 1, 1, 0, "added", 5);
  Store(Day(2010, 3, 2), 1, 1, 2, 0, "edited", 5);
  const std::vector<std::string> newest{"edited", "added"}, oldest{"added", "edited"};
  struct Case {
    const char* name;
    Variant action, sortOrder;
    std::vector<std::string> texts;  // empty: refused
  };
  // Missing, empty text and Null all mean the default, newest first. The given text is compared
  // without regard to case but is not trimmed, so " asc" and "DESC " are refused as "ascending"
  // is.
  const std::vector<Case> cases = {
      {"nothing given", com::Missing(), com::Missing(), newest},
      {"empty order", com::Missing(), Variant(""), newest},
      {"null order", com::Missing(), Variant::Null(), newest},
      {"mixed case", com::Missing(), Variant("Asc"), oldest},
      {"empty action", Variant(""), com::Missing(), newest},
      {"null action", Variant::Null(), Variant("desc"), newest},
      {"action 2", Variant("2"), com::Missing(), {"edited"}},
      {"blank before", com::Missing(), Variant(" asc"), {}},
      {"blank after", com::Missing(), Variant("DESC "), {}},
      {"word", com::Missing(), Variant("ascending"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty expectation can stand for a refusal because no accepted case in the table returns
    // an empty list.
    if (!c.texts.empty()) {
      EXPECT_EQ(Texts(history->GetHistoryByEntity(Variant(5), Variant(1), c.action, c.sortOrder)), c.texts);
      continue;
    }
    try {
      history->GetHistoryByEntity(Variant(5), Variant(1), c.action, c.sortOrder);
      ADD_FAILURE() << "accepted";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
}

TEST_F(HistoryTest, AnEntryLinkedTwiceToTheRecordComesOnce) {
  clock::SetNowForTesting(Day(2010, 3, 4));
  auto e = history->GetNewHistoryEntry();
  e->SetDescription("twice");
  e->AddEntity(5, 1);
  e->AddEntity(5, 1);
  ASSERT_TRUE(history->InsertHistoryEntry(Variant(e)));
  // Both links are stored as given. The doubling is removed when the history is read, which is why
  // the count below is 1.
  EXPECT_EQ(Rows("history_entities"), 2);
  EXPECT_EQ(history->GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), com::Missing())->Count(), 1);
}

TEST_F(HistoryTest, TheHistoryListFiltersByCriteria) {
  // Around the day 3/4: a minute before it, its first moment, its noon, its last minute, and a
  // minute into the next day. "money" (target 10) and "grant" (group 9) are hidden here, so three
  // rows can show.
  Store(Day(2010, 3, 3, 23, 59), 1, 1, 1, 0, "before", 5);
  Store(Day(2010, 3, 4), 2, 1, 1, 0, "midnight", 5);
  Store(Day(2010, 3, 4, 12), 3, 2, 2, 0, "noon", 5);
  Store(Day(2010, 3, 4, 23, 59), 1, 2, 3, 10, "money", 5);
  Store(Day(2010, 3, 5, 0, 1), 2, 9, 3, 0, "grant", 5);

  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Variant>> fields;
    std::vector<std::string> texts;
  };
  const Variant midnight(com::Date{Day(2010, 3, 4)});
  // FromDate leaves out a row at exactly that moment, so "midnight" is missing, while ToDate at
  // midnight still takes in noon of that day. With MaxRows 2 the newest row, the grant, uses up no
  // place, so it is left out before the limit; the money entry does use one, so it is dropped
  // after it. CustomWhere "1=0" would empty the list if it were applied.
  const std::vector<Case> cases = {
      {"empty", {}, {"noon", "midnight", "before"}},
      {"from midnight, exclusive", {{"FromDate", midnight}}, {"noon"}},
      {"to the whole day", {{"ToDate", midnight}}, {"noon", "midnight", "before"}},
      {"actions", {{"Actions", Variant("1, 2")}}, {"noon", "midnight", "before"}},
      {"sources", {{"Sources", Variant("2,3")}}, {"noon", "midnight"}},
      {"groups", {{"Groups", Variant("2")}}, {"noon"}},
      {"users", {{"Users", Variant(std::to_string(app->security->currentUser->userId))}}, {"noon", "midnight", "before"}},
      // The two rows read are noon and the money entry, which this user may not see.
      {"two rows", {{"MaxRows", Variant(2)}}, {"noon"}},
      {"no limit", {{"MaxRows", Variant(0)}}, {"noon", "midnight", "before"}},
      {"custom order", {{"CustomOrderBy", Variant("History.EntryDate ASC, [Group] desc")}}, {"before", "midnight", "noon"}},
      {"ignored fields", {{"Targets", Variant("10")}, {"CustomWhere", Variant("1=0")}}, {"noon", "midnight", "before"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto criteria = history->GetNewHistoryCriteria();
    // Set by name, the late-bound way, so the table can name any criteria field and a case without
    // fields leaves the object as it was made.
    for (const auto& [field, value] : c.fields) com::Put(criteria, field, value);
    EXPECT_EQ(Texts(history->GetHistory(Variant(criteria))), c.texts);
  }
  // The count leaves out the grant but includes the money entry, so it is 4 where the list above
  // shows three. With the grants module registered it is all five rows.
  EXPECT_EQ(history->GetHistoryCount(), 4);
  app->modules->Register("grants", com::MakeObject<com::Collection>());
  EXPECT_EQ(history->GetHistoryCount(), 5);
}

// Without MaxRows the list reads the newest 1000 rows; MaxRows 0 reads them all, and a positive
// MaxRows at most that many.
TEST_F(HistoryTest, TheHistoryListReadsTheNewest1000RowsUnlessMaxRowsSaysOtherwise) {
  const std::int32_t user = app->security->currentUser->userId;
  // Row i is dated i minutes after 3/1 and described by its number, so "1000" is the newest and
  // "0" the one that a limit of 1000 cuts off. Group 1 and target 0 keep the visibility rules from
  // hiding any of them.
  for (int i = 0; i < 1001; ++i)
    Run("INSERT INTO history (UserId, Source, [Group], Action, Target, Description, EntryDate) VALUES (" +
        std::to_string(user) + ", 1, 1, 1, 0, " + modCommon::VToSQL(Variant(std::to_string(i)), icSTRING) + ", " +
        modCommon::VToSQL(Variant(com::Date{Day(2010, 3, 1) + i / 1440.0}), icDATE) + ")");
  struct Case {
    const char* name;
    Variant maxRows;  // Empty: not given
    std::int32_t count;
  } cases[] = {{"not given", Variant(), 1000}, {"all", Variant(0), 1001}, {"five", Variant(5), 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto criteria = history->GetNewHistoryCriteria();
    // For the first case this writes Empty into MaxRows, which has the same effect as leaving the
    // field alone: the limit of 1000 applies.
    com::Put(criteria, "MaxRows", c.maxRows);
    auto entries = history->GetHistory(Variant(criteria));
    ASSERT_EQ(entries->Count(), c.count);
    EXPECT_EQ(com::Get(entries->Item(Variant(1)), "Description").ToString(), "1000") << "newest first";
  }
}

TEST_F(HistoryTest, CriteriaOutsideTheRulesAreRefusedBeforeAnyStatement) {
  // The order text is held to exact column spellings: "[Group] desc" is accepted in the list test
  // above, while "Group" without its brackets and "[EntryDate]" with them are refused here. The
  // lists take numbers and commas, and MaxRows takes a number with nothing after it.
  for (const auto& [field, value] : std::vector<std::pair<const char*, const char*>>{
           {"Actions", "1, 2 OR 1=1"},
           {"Users", "1);DELETE FROM history;--"},
           {"MaxRows", "5 PERCENT"},
           {"CustomOrderBy", "(SELECT 1)"},
           {"CustomOrderBy", "EntryDate; DROP TABLE history"},
           {"CustomOrderBy", "Group"},
           {"CustomOrderBy", "[EntryDate] DESC"}}) {
    SCOPED_TRACE(std::string(field) + "=" + value);
    auto criteria = history->GetNewHistoryCriteria();
    com::Put(criteria, field, value);
    try {
      history->GetHistory(Variant(criteria));
      ADD_FAILURE() << "accepted";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
  // An object that is not a criteria object and a target that is not a number both raise an error,
  // so a wrong type is not taken as "no filter" or "not allowed".
  EXPECT_THROW(history->GetHistory(Variant(com::MakeObject<com::Collection>())), com::ComError);
  EXPECT_THROW(history->IsHistoryEntryAllowed(Variant("gift")), com::ComError);
  // No right to view donations is given in this test, so the money targets are refused while 0 and
  // 12 are open to everyone.
  for (int target : {8, 9, 10, 11, 13}) EXPECT_FALSE(history->IsHistoryEntryAllowed(Variant(target)));
  for (int target : {0, 12}) EXPECT_TRUE(history->IsHistoryEntryAllowed(Variant(target)));
}

TEST_F(HistoryTest, DeleteAndUpdateHistory) {
  Store(Day(2010, 3, 1), 1, 1, 1, 0, "old", 5);
  Store(Day(2010, 3, 2), 1, 1, 1, 0, "kept", 5);
  // Deleting nothing, be it a null object or an argument left out, counts as success.
  EXPECT_TRUE(history->DeleteHistoryEntry(Variant::Nothing()));
  EXPECT_TRUE(history->DeleteHistoryEntry(com::Missing()));

  // Oldest first, so that position 1 is "old".
  auto entries = history->GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), Variant("ASC"));
  Variant old = entries->Item(Variant(1));
  // The True keeps the removed entry among the collection's DeletedItems, and from there
  // UpdateHistory knows which row to delete. The database is untouched until that call.
  entries->RemoveByKey(com::Get(old, "id"), Variant(true));
  auto added = history->GetNewHistoryEntry();
  added->SetDescription("new");
  added->AddEntity(5, 1);
  Variant noKey = com::Missing();
  entries->Add(Variant(added), noKey);
  // Store left the clock at 3/2, the time of "kept". Moving it on a day gives the added entry a
  // later date, so the ascending order checked below is definite.
  clock::SetNowForTesting(Day(2010, 3, 3));
  history->UpdateHistory(Variant(entries));
  EXPECT_EQ(Texts(history->GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), Variant("ASC"))),
            (std::vector<std::string>{"kept", "new"}));
  // One link for "kept" and one for "new": the link of "old" went with its entry.
  EXPECT_EQ(Rows("history_entities"), 2);

  history->DeleteHistory(Variant(history->GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), com::Missing())));
  EXPECT_EQ(Rows("history"), 0);
  EXPECT_EQ(Rows("history_entities"), 0);
}

TEST_F(HistoryTest, AGivingEntryDescribesTheGiftAndLinksItsDonor) {
  // donor_donors, donor_gifts and donor_gifts_payments come with the schema.
  Run("INSERT INTO donor_donors (display) VALUES ('Ada Lovelace')");
  // Donor 1 and gift 1 are named outright, which relies on these tables being empty and their
  // counters starting at 1.
  Run("INSERT INTO donor_gifts (donorId) VALUES (1)");
  Run(std::string("INSERT INTO donor_gifts_payments (GiftId, actualDate, actualAmount) VALUES (1, ") +
      Sql("#3/4/2010#", "'3/4/2010'") + ", 25)");
  clock::SetNowForTesting(Day(2010, 3, 5));

  // The fourth argument is the target and the fifth the description, empty here so that the text
  // is made from the gift. Then come the id and category of the first link, (1, 8), and last the
  // gift to read. The donor's link, (1, 1), is added from the gift.
  history->AddGivingHistoryEntry(Variant(4), Variant(1), Variant(1), Variant(8), Variant(""), Variant(1), Variant(8),
                                 com::Missing(), com::Missing(), com::Missing(), com::Missing(), Variant(1));
  EXPECT_EQ(Scalar("SELECT Description FROM history").ToString(), "Added donation of $25.00 for 3/4/2010 from Ada Lovelace.");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM history_entities WHERE EntityId = 1 AND EntityCategory = 1").ToInt32(), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM history_entities WHERE EntityId = 1 AND EntityCategory = 8").ToInt32(), 1);

  struct Case {
    int target;
    Variant description, money;
    const char* stored;
  };
  // An empty description stays empty for target 10. Target 12, or target 8 without a gift id, gets
  // the fixed text instead. A description that is given is stored as it is and the gift is not
  // read: 999 does not exist, yet the call succeeds, while the same id with an empty description
  // fails further down.
  const std::vector<Case> cases = {{10, Variant(""), Variant(1), ""},
                                   {12, Variant(""), Variant(1), "Missing History Entry Giving Identifier"},
                                   {8, Variant(""), com::Missing(), "Missing History Entry Giving Identifier"},
                                   {8, Variant("given text"), Variant(999), "given text"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Run("DELETE FROM history_entities");
    Run("DELETE FROM history");
    history->AddGivingHistoryEntry(Variant(4), Variant(1), Variant(2), Variant(c.target), c.description, Variant(1),
                                   Variant(8), com::Missing(), com::Missing(), com::Missing(), com::Missing(), c.money);
    EXPECT_EQ(Scalar("SELECT Description FROM history").ToString(), c.stored);
    // No gift read: the donor link is (0, 1).
    EXPECT_EQ(Rows("history_entities"), 2);
    // The link to the donor is written even when no gift was read, with 0 for the donor's id,
    // which makes two links in each case.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM history_entities WHERE EntityId = 0 AND EntityCategory = 1").ToInt32(), 1);
  }
  // A gift that is not there ends the call, and nothing is stored.
  Run("DELETE FROM history_entities");
  Run("DELETE FROM history");
  try {
    // The same call as the first one except for the gift id. With an empty description and target
    // 8 the gift has to be read, and the missing row raises the error.
    history->AddGivingHistoryEntry(Variant(4), Variant(1), Variant(1), Variant(8), Variant(""), Variant(1), Variant(8),
                                   com::Missing(), com::Missing(), com::Missing(), com::Missing(), Variant(999));
    ADD_FAILURE() << "a missing gift was not refused";
  } catch (const com::ComError& e) {
    // The data store's own error reaches the caller.
    EXPECT_EQ(e.hr(), ado::adErrNoCurrentRecord);
    EXPECT_NE(e.description().find("Either BOF or EOF is True"), std::string::npos) << e.description();
  }
  EXPECT_EQ(Rows("history"), 0);
}

// The giving text on gifts the other tests do not hold: a leap day with its time of day, an
// amount in the thousands, a donor named with an apostrophe and accents.
TEST_F(HistoryTest, AGivingEntryTellsAnyGiftAsTheRegionalFormsWriteIt) {
  // Each date is spelled twice, as a Jet literal and as a server literal, and Sql picks the one
  // for the database under test. The expected text is the same for both.
  struct Case {
    const char* display;
    const char *jetDate, *sqlDate;
    const char* amount;
    const char* stored;
  } cases[] = {
      {"Zoë O'Brien-Ó Súilleabháin", "#2/29/2024 10:30:00#", "'2/29/2024 10:30:00'", "1234.5",
       "Added donation of $1,234.50 for 2/29/2024 10:30:00 AM from Zoë O'Brien-Ó Súilleabháin."},
      {"Ada", "#12/31/2023#", "'12/31/2023'", "0.05", "Added donation of $0.05 for 12/31/2023 from Ada."},
  };
  clock::SetNowForTesting(Day(2024, 3, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    // The name goes through the literal helper because its apostrophe would otherwise end the
    // quoted text early.
    Run(std::string("INSERT INTO donor_donors (display) VALUES (") + modCommon::VToSQL(Variant(std::string(c.display)), icSTRING) +
        ")");
    // Donors and gifts of earlier cases stay in their tables, so the row just inserted is found by
    // the highest id.
    const std::string donor = Scalar("SELECT MAX(Id) FROM donor_donors").ToString();
    Run("INSERT INTO donor_gifts (donorId) VALUES (" + donor + ")");
    const std::string giftId = Scalar("SELECT MAX(Id) FROM donor_gifts").ToString();
    Run("INSERT INTO donor_gifts_payments (GiftId, actualDate, actualAmount) VALUES (" + giftId + ", " +
        Sql(c.jetDate, c.sqlDate) + ", " + c.amount + ")");
    Run("DELETE FROM history_entities");
    Run("DELETE FROM history");
    // The gift id is passed as text here, where the other tests pass a number, and the first link
    // is given as two empty texts.
    history->AddGivingHistoryEntry(Variant(4), Variant(1), Variant(1), Variant(8), Variant(""), Variant(""), Variant(""),
                                   com::Missing(), com::Missing(), com::Missing(), com::Missing(), Variant(giftId));
    // The time is told only when there is one: 2/29/2024 carries 10:30:00 AM, while 12/31/2023 at
    // midnight stands alone. Amounts get two decimals and a thousands separator, so 1234.5 becomes
    // $1,234.50.
    EXPECT_EQ(Scalar("SELECT Description FROM history").ToString(), c.stored);
    // No first link (its id is empty), the gift's donor as the second.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM history_entities").ToInt32(), 1);
    EXPECT_EQ(Scalar("SELECT EntityId FROM history_entities WHERE EntityCategory = 1").ToString(), donor);
  }
}

}  // namespace
// Late binders see the history classes' members in this order and no others; the collections'
// enumerator answers by its name NewEnum as for-each does.
TEST(HistoryMembers, InTheirSlots) {
  // Both collections are held to this one list, so a member added to or moved in just one of them
  // fails the test.
  const char* collection = "Add Item ItemByKey SortedItems Count Remove RemoveByKey RemoveAll NewEnum DeletedItems Items "
                           "Move MoveByKey Sort";
  // The position of a name in the text is its expected slot, so the names must stay in table
  // order. A new member of a class has to be added here too, since names beyond the list are
  // refused.
  const std::pair<com::ComPtr<com::Object>, std::string> cases[] = {
      {com::MakeObject<HistoryManage>(),
       "GetNewHistoryEntity GetNewHistoryCriteria AddGivingHistoryEntry IsHistoryEntryAllowed GetHistoryByEntity "
       "GetNewHistoryEntry GetNewHistoryEntries InsertHistoryEntry GetHistoryCount GetHistory UpdateHistory DeleteHistory "
       "DeleteHistoryEntry"},
      {com::MakeObject<HistoryEntry>(),
       "ObjectType IsDirty IsNew id UserId Username Source Group Action Target Description HistoryEntities AddEntity "
       "EntryDate"},
      {com::MakeObject<HistoryEntity>(), "ObjectType EntityCategory EntityId"},
      {com::MakeObject<HistoryEntries>(), collection},
      {com::MakeObject<HistoryEntities>(), collection},
  };
  for (const auto& [object, order] : cases) testing_support::ExpectOnlyMembers(object->Table(), order);
  auto entries = com::MakeObject<HistoryManage>()->GetNewHistoryEntries();
  // For-each finds the enumerator by this reserved dispatch id and not by its name, so the name
  // has to resolve to the same id for both ways to reach one member.
  EXPECT_EQ(com::DispIdOf(entries.get(), "NewEnum"), com::DISPID_NEWENUM);
}

}  // namespace benivo::testsvc
