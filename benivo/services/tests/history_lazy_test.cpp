// A history query's result holds its rows and makes an entry only when one is asked for. These
// tests hold it to the collection filled one entry at a time from the same rows (the eager
// form): the same members, values and kinds, keys, positions and errors, one object per entry
// however it is reached, and, once changed (an entry edited, removals, saving), the same
// collection as the eager form changed the same way.
#include <gtest/gtest.h>

#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "db_fixture.h"
#include "history_rows.h"
#include "procedures/clock.h"
#include "services/HistoryManage.h"
#include "store.h"

namespace benivo::testsvc {
namespace {

using com::Variant;

class HistoryLazyTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    app->security->allowed.insert("donations/view");
    const std::int32_t ada = app->security->currentUser->userId;
    struct Row {
      int day, source, group, action, target;
      const char* text;
      std::int32_t user;
    };
    const std::vector<Row> rows = {{1, 1, 1, 1, 0, "added", ada},        {2, 2, 1, 2, 8, "gift of O'Brien", ada},
                                   {3, 3, 2, 2, 12, "edited", 999},      // a user who is gone: no name
                                   {3, 4, 1, 3, 10, "same day", ada},    {5, 5, 1, 1, 0, "  trimmed  ", ada},
                                   {6, 1, 1, 6, 13, "", ada}};
    for (const Row& r : rows) {
      double when = 0;
      com::DateFromParts({2010, 3, r.day, 9, 30, 0, 0}, when);
      clock::SetNowForTesting(when);
      app->security->currentUser->userId = r.user;
      auto e = history->GetNewHistoryEntry();
      e->SetSource(std::to_string(r.source));
      e->SetGroup(std::to_string(r.group));
      e->SetAction(std::to_string(r.action));
      e->SetTarget(std::to_string(r.target));
      e->SetDescription(r.text);
      e->AddEntity(5, 1);
      ASSERT_TRUE(history->InsertHistoryEntry(Variant(e)));
    }
    app->security->currentUser->userId = ada;
    clock::SetNowForTesting(std::nullopt);
  }

  // The two forms of the same statement's rows.
  struct Forms {
    com::ComPtr<HistoryEntries> lazy, eager;
  };
  Forms Read(const std::string& sql) {
    auto rs = services::OpenRows(sql);
    const history::Columns columns = history::ColumnsOf(*rs);
    const ado::RowBlock rows = rs->Rows();
    rs->Close();
    return {history::Entries(rows, columns), history::EagerEntries(rows, columns)};
  }
  Forms ByEntity() {
    return Read(HistoryManage::HistoryByEntitySql(Variant(5), Variant(1), com::Missing(), com::Missing()));
  }

  // Every member an entry shows, with its kind.
  static void ExpectSameEntry(const Variant& a, const Variant& b) {
    for (const char* member : {"ObjectType", "IsDirty", "IsNew", "id", "UserId", "Username", "Source", "Group", "Action",
                               "Target", "Description", "EntryDate"}) {
      SCOPED_TRACE(member);
      const Variant x = com::Get(a, member), y = com::Get(b, member);
      EXPECT_EQ(x.vt(), y.vt());
      EXPECT_EQ(com::VarCompare(x, y), com::VARCMP_EQ) << x.ToString() << " vs " << y.ToString();
    }
    EXPECT_EQ(com::Get(com::Get(a, "HistoryEntities"), "Count").ToInt32(), 0);
  }
  static bool Same(const Variant& a, const Variant& b) { return a.RawDispatch() == b.RawDispatch(); }
  // The error number of `f`, or 0 when it succeeds.
  template <class F>
  static int ErrorOf(F&& f) {
    try {
      f();
      return 0;
    } catch (const com::ComError& e) {
      return e.number();
    }
  }

  com::ComPtr<HistoryManage> history = com::MakeObject<HistoryManage>();
};

TEST_F(HistoryLazyTest, EntriesMadeOnDemandEqualTheEagerForm) {
  auto [lazy, eager] = ByEntity();
  ASSERT_TRUE(lazy->HasPending());
  ASSERT_EQ(lazy->Count(), 6);
  ASSERT_EQ(eager->Count(), 6);
  // Reached the late-bound way, as pages and modules do.
  const Variant l(lazy), e(eager);
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const Variant a = com::Call(l, "Item", i), b = com::Call(e, "Item", i);
    ExpectSameEntry(a, b);
    const Variant id = com::Get(a, "id");
    EXPECT_TRUE(Same(com::Call(l, "ItemByKey", id), a));
    EXPECT_TRUE(Same(com::Call(l, "Item", "fk=" + id.ToString()), a));
    EXPECT_TRUE(Same(com::Call(l, "ItemByKey", id.ToString()), a));
    EXPECT_TRUE(Same(com::Call(l, "Item", i), a)) << "asked twice, the same object";
  }
  EXPECT_EQ(com::Get(com::Call(l, "Item", 1), "Username").ToString(), "Ada");
  EXPECT_EQ(com::Get(com::Call(l, "Item", 4), "Username").ToString(), "") << "the user row is gone";
  EXPECT_EQ(com::Get(com::Call(l, "Item", 2), "Description").ToString(), "trimmed");

  // Positions that round, keys that are not there, and the errors of both.
  const std::vector<Variant> indexes = {Variant(0),      Variant(7),        Variant(1.5),    Variant(2.5),
                                        Variant(-1),     Variant("FK=999"), Variant("FK=01"), Variant("x"),
                                        Variant("FK=+1"), Variant(6.4)};
  for (const Variant& index : indexes) {
    SCOPED_TRACE(index.ToString());
    Variant a, b;
    EXPECT_EQ(ErrorOf([&] { a = com::Call(l, "Item", index); }), ErrorOf([&] { b = com::Call(e, "Item", index); }));
    if (a.IsObject()) {
      EXPECT_EQ(com::Get(a, "id").ToInt32(), com::Get(b, "id").ToInt32());
    }
    const Variant ka = com::Call(l, "ItemByKey", index), kb = com::Call(e, "ItemByKey", index);
    EXPECT_EQ(ka.vt(), kb.vt());
  }
  EXPECT_TRUE(com::Call(l, "ItemByKey", 999).IsEmpty());

  // For Each gives the entries in order, the same objects Item gives.
  std::vector<Variant> walked = com::Items(l);
  ASSERT_EQ(walked.size(), 6u);
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(Same(walked[i - 1], com::Call(l, "Item", i)));
  EXPECT_TRUE(lazy->HasPending()) << "reading made the collection no plain one";

  // SortedItems makes the collection a plain one, with the entries already made.
  const Variant first = com::Call(l, "Item", 1);
  const std::vector<Variant> sorted = com::Items(com::Get(l, "SortedItems"));
  EXPECT_FALSE(lazy->HasPending());
  ASSERT_EQ(sorted.size(), 7u);
  EXPECT_TRUE(Same(sorted[1], first));
  for (int i = 1; i <= 6; ++i) ExpectSameEntry(sorted[i], com::Call(e, "Item", i));
}

TEST_F(HistoryLazyTest, AChangedEntryRemovalsAndSavingActAsOnTheEagerForm) {
  auto [lazy, eager] = ByEntity();
  for (const auto& entries : {lazy, eager}) {
    SCOPED_TRACE(entries->HasPending() ? "lazy" : "eager");
    const Variant c(entries);
    // An entry changed before the collection is touched otherwise stays the same object.
    const Variant changed = com::Call(c, "Item", 3);
    com::Put(changed, "Description", "changed");
    EXPECT_TRUE(com::Get(changed, "IsDirty").ToBool());
    const Variant removed = com::Call(c, "Item", 1);
    const Variant removedId = com::Get(removed, "id");
    com::Call(c, "Remove", 1);
    com::Call(c, "RemoveByKey", com::Get(com::Call(c, "Item", 1), "id"), false);
    EXPECT_EQ(com::Get(c, "Count").ToInt32(), 4);
    EXPECT_TRUE(Same(com::Call(c, "Item", 1), changed));
    EXPECT_EQ(com::Get(com::Call(c, "ItemByKey", com::Get(changed, "id")), "Description").ToString(), "changed");
    EXPECT_TRUE(com::Call(c, "ItemByKey", removedId).IsEmpty());
    const std::vector<Variant> deleted = com::Items(com::Get(c, "DeletedItems"));
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_TRUE(Same(deleted[0], removed));
  }
  // The remaining ids in display order are the same.
  auto ids = [](const com::ComPtr<HistoryEntries>& entries) {
    std::vector<std::int32_t> out;
    const std::vector<Variant> sorted = com::Items(com::Get(Variant(entries), "SortedItems"));
    for (std::size_t i = 1; i < sorted.size(); ++i) out.push_back(com::Get(sorted[i], "id").ToInt32());
    return out;
  };
  EXPECT_EQ(ids(lazy), ids(eager));

  // Saving deletes the removed entry only: a changed entry that is not new is not written.
  history->UpdateHistory(Variant(lazy));
  auto back = history->GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), com::Missing());
  EXPECT_EQ(back->Count(), 5);
  int unchanged = 0;
  for (const Variant& entry : com::Items(Variant(back)))
    unchanged += com::Get(entry, "Description").ToString() != "changed";
  EXPECT_EQ(unchanged, 5);
}

TEST_F(HistoryLazyTest, AnEnumeratorTakenBeforeAChangeWalksTheEntriesAsTheyWere) {
  auto [lazy, eager] = ByEntity();
  for (const auto& entries : {lazy, eager}) {
    const Variant c(entries);
    com::ComPtr<com::IEnumVARIANT> walk = com::EnumeratorOf(c);
    com::Call(c, "RemoveAll");
    EXPECT_EQ(com::Get(c, "Count").ToInt32(), 0);
    std::vector<Variant> seen;
    Variant item;
    std::uint32_t fetched = 0;
    while (walk->Next(1, &item, &fetched) == com::S_OK && fetched == 1) seen.push_back(item);
    ASSERT_EQ(seen.size(), 6u);
    const std::vector<Variant> deleted = com::Items(com::Get(c, "DeletedItems"));
    ASSERT_EQ(deleted.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(Same(seen[i], deleted[i]));
  }
}

TEST_F(HistoryLazyTest, HiddenRowsAndRowsOutsideThePlainFormGiveTheEagerResult) {
  // Without the right to view donations, the three money entries are not there in either form.
  app->security->allowed.clear();
  {
    auto [lazy, eager] = ByEntity();
    EXPECT_EQ(lazy->Count(), 3);
    EXPECT_EQ(eager->Count(), 3);
    for (int i = 1; i <= 3; ++i) ExpectSameEntry(lazy->Item(Variant(i)), eager->Item(Variant(i)));
  }
  // Ids that come as text are outside the plain form: the entries are made at once, as before.
  app->security->allowed.insert("donations/view");
  {
    auto [lazy, eager] = Read(std::string("SELECT ") + Sql("CStr(history.Id)", "CAST(history.Id AS varchar(10))") +
                              " AS Id, history.UserId AS UserId, fullname, Source, [Group], Action, Target, "
                              "Description, EntryDate FROM history LEFT OUTER JOIN INTERNAL_users users "
                              "ON users.userId = history.UserId ORDER BY history.Id");
    EXPECT_FALSE(lazy->HasPending());
    ASSERT_EQ(lazy->Count(), 6);
    for (int i = 1; i <= 6; ++i) {
      ExpectSameEntry(lazy->Item(Variant(i)), eager->Item(Variant(i)));
      EXPECT_EQ(com::Get(lazy->Item(Variant(i)), "id").ToInt32(), i);
    }
  }
  // Rows that repeat an id apart from each other fail both forms as the keyed collection does.
  const std::string all = "SELECT history.*, fullname FROM history LEFT OUTER JOIN INTERNAL_users users "
                          "ON users.userId = history.UserId";
  EXPECT_EQ(ErrorOf([&] { Read(all + " UNION ALL " + all); }), 457);
  EXPECT_EQ(ErrorOf([&] {
              auto rs = services::OpenRows(all + " UNION ALL " + all);
              const history::Columns columns = history::ColumnsOf(*rs);
              history::EagerEntries(rs->Rows(), columns);
            }),
            457);
}

}  // namespace
}  // namespace benivo::testsvc
