// The helper library's page and data objects: the item list's statement and its record sets
// through App.Document, the parameter list's query text, the control collection's tab order,
// the object factory behind App.Utils, and the system information.
#include <gtest/gtest.h>

#include <functional>

#include "startup/Application.h"
#include "PeripheralsTestSupport.h"
#include "model/Utils.h"
#include "com/late.h"

namespace quorvane::testing {
namespace {

// App.Document as the item list uses it: GetDataSet records its arguments.
class DocumentDouble : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<DocumentDouble>("DocumentDouble")
        .Method("GetDataSet", &DocumentDouble::GetDataSet)
        .Done();
    return table;
  }
  // Joins the statement, cursor and lock into one line, so a test can compare all three at once.
  // The answer is a plain text and not an object; seeing "recordset" come out of the list shows
  // that the list passes on what the document gave it.
  std::string GetDataSet(const std::string& sql, com::Variant& cursor, com::Variant& lock) {
    calls.push_back(sql + " | " + cursor.ToString() + " | " + lock.ToString());
    return "recordset";
  }
  // One entry for each statement run, in order. It is not in the dispatch table, so tests read it
  // through the typed pointer.
  std::vector<std::string> calls;
};

class AppDouble : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<AppDouble>("AppDouble").Get("Document", &AppDouble::Document).Done();
    return table;
  }
  // Hands out the same document on each call, so the calls of a whole test gather in one log.
  com::ComPtr<com::IDispatch> Document() const { return com::ComPtr<com::IDispatch>(document); }
  com::ComPtr<DocumentDouble> document = com::MakeObject<DocumentDouble>();
};

class HelpersTest : public PeripheralsFixture {
 protected:
  // Creates the object by its registered name and returns it as IDispatch, so the tests reach its
  // members by name, the way a script does.
  com::ComPtr<com::IDispatch> Make(const char* progId) { return com::ClassRegistry::Instance().CreateObject(progId); }
};

TEST_F(HelpersTest, TheItemListCombinesItsPartsAndReadsThroughTheDocument) {
  auto app = com::MakeObject<AppDouble>();
  auto list = Make("QUORVANE_1_12.ItemList");
  // The list finds the document through this application object. Neither this call nor reading Sql
  // runs a statement: the log checked below holds just the three reads.
  com::Call(list, "OnInitialize", com::ComPtr<com::IDispatch>(app));
  com::Put(list, "BaseQuery", "SELECT * FROM donors");
  EXPECT_EQ(com::Get(list, "Sql").ToString(), "SELECT * FROM donors");
  com::Put(list, "baseFilter", "inactive = 0");
  com::Call(list, "appendfilter", "lastname LIKE 'A%'");
  // An empty filter is dropped. Were it kept, the statement would end its WHERE with "AND ()",
  // which is not valid SQL.
  com::Call(list, "appendfilter", "");
  com::Put(list, "BaseSort", "lastname, firstname");
  com::Put(list, "CursorType", 3);
  com::Put(list, "LockType", 1);
  EXPECT_EQ(com::Get(list, "Recordset").ToString(), "recordset");
  struct Case {
    com::Variant id;
    std::string condition;
  } cases[] = {{com::Variant(42), "[id] = 42"}, {com::Variant("O'Brien"), "[id] = 'O''Brien'"}};
  // Each call adds its key condition to that one statement only: the second has no trace of [id] =
  // 42. A number is written bare, while a text is quoted with its apostrophe doubled, so O'Brien
  // becomes 'O''Brien'. Both calls ask for lock 3 although LockType is 1, and keep the list's
  // cursor type.
  for (const Case& c : cases) com::Call(list, "EditRecordset", "id", c.id);
  // Each filter stands in its own parentheses, so an OR inside one of them cannot reach past the
  // AND that joins it to the next.
  const std::string base = "SELECT * FROM donors WHERE (inactive = 0) AND (lastname LIKE 'A%')";
  EXPECT_EQ(app->document->calls,
            (std::vector<std::string>{base + " ORDER BY lastname, firstname | 3 | 1",
                                      base + " AND ([id] = 42) ORDER BY lastname, firstname | 3 | 3",
                                      base + " AND ([id] = 'O''Brien') ORDER BY lastname, firstname | 3 | 3"}));
  std::string description;
  // A closing bracket in the column name would end the quoting early: this one would give [id] = 1
  // OR [x] = 1, a condition that holds for other rows too. The name is refused instead of being
  // escaped.
  EXPECT_NE(Outcome([&] { com::Call(list, "EditRecordset", "id] = 1 OR [x", 1); }, &description), com::S_OK);
  EXPECT_EQ(description, "The key column name is not valid.");
}

// A list with a late form chooses its rows (and its page) without its late columns, then works
// them out over those rows only, sorted again with the ties in the order of the other columns;
// a sort on a late column, or on a qualified name, reads the base query as it is.
TEST_F(HelpersTest, TheItemListWorksItsLateColumnsOutOverTheRowsItChose) {
  // Left open on purpose: each user adds its own key and the closing parenthesis, listPage.id for
  // the late form and g.id for the base query.
  const std::string total = "(SELECT Sum(x) FROM t WHERE t.k = ";
  const std::string late = "listPage.a, " + total + "listPage.id) As total, listPage.id";
  const std::string rows = "SELECT DISTINCT a, g.id As id FROM g WHERE (a > 1)";
  const std::string whole = "SELECT DISTINCT a, " + total + "g.id) As total, g.id As id FROM g WHERE (a > 1)";
  // Wraps the statement that chooses the rows as listPage, the alias that the late columns refer
  // to. The two must agree, or listPage.a and listPage.id would name nothing.
  const auto over = [&](const std::string& chosen) { return "SELECT " + late + " FROM (" + chosen + ") listPage"; };
  // Columns that the sort does not name follow it as tie-breakers, in select order: "a DESC" grows
  // to "a DESC, total, id", while "[id], a" gains just total, the brackets being ignored in the
  // comparison. TOTAL is known as the late column in any letter case. The qualified g.a falls back
  // to the base query, since g is not visible outside listPage.
  struct Case {
    std::string sort;
    std::int32_t limit;
    std::string sql, sqltext, page;  // the page: the second of ten
  } cases[] = {
      {"a DESC", 0, over(rows) + " ORDER BY a DESC, total, id", over(rows),
       over(rows + " ORDER BY a DESC LIMIT 10 OFFSET 10") + " ORDER BY a DESC, total, id"},
      {"[id], a", 0, over(rows) + " ORDER BY [id], a, total", over(rows),
       over(rows + " ORDER BY [id], a LIMIT 10 OFFSET 10") + " ORDER BY [id], a, total"},
      // The row limit keeps the first rows of the sort, inside.
      {"a", 5, over("SELECT DISTINCT TOP 5 a, g.id As id FROM g WHERE (a > 1) ORDER BY a") + " ORDER BY a, total, id",
       over("SELECT DISTINCT TOP 5 a, g.id As id FROM g WHERE (a > 1) ORDER BY a"),
       over("SELECT * FROM (SELECT DISTINCT TOP 5 a, g.id As id FROM g WHERE (a > 1) ORDER BY a) lim ORDER BY a LIMIT 10 OFFSET 10") +
           " ORDER BY a, total, id"},
      {"total DESC", 0, whole + " ORDER BY total DESC", whole, whole + " ORDER BY total DESC LIMIT 10 OFFSET 10"},
      {"a, TOTAL", 0, whole + " ORDER BY a, TOTAL", whole, whole + " ORDER BY a, TOTAL LIMIT 10 OFFSET 10"},
      {"g.a", 0, whole + " ORDER BY g.a", whole, whole + " ORDER BY g.a LIMIT 10 OFFSET 10"},
  };
  // The sqltext of each case is its Sql without the outermost ORDER BY. With a limit of 5 the
  // inner ORDER BY stays, because TOP 5 needs it to decide which five rows are kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort);
    // A new list for each case, since filters are appended and would pile up on a shared one.
    auto list = Make("QUORVANE_1_12.ItemList");
    com::Put(list, "BaseQuery", "SELECT a, " + total + "g.id) As total, g.id As id FROM g");
    // The base query without its total column. It has to offer each column that LateSelect takes
    // from listPage, here a and id.
    com::Put(list, "PageQuery", std::string("SELECT a, g.id As id FROM g"));
    com::Put(list, "LateSelect", late);
    com::Put(list, "LateColumns", std::string("total"));
    com::Put(list, "ShowDistinct", true);
    com::Put(list, "IsSubQuery", true);
    com::Call(list, "appendfilter", std::string("a > 1"));
    com::Put(list, "BaseSort", c.sort);
    // Zero means no limit and writes no TOP. With 5, the page is cut from the limited rows,
    // wrapped once more as lim, so paging cannot reach past the fifth row.
    com::Put(list, "RecordLimit", c.limit);
    EXPECT_EQ(com::Get(list, "Sql").ToString(), c.sql);
    EXPECT_EQ(com::Get(list, "sqltext").ToString(), c.sqltext);
    com::Put(list, "BasePerPage", 10);
    // Pages count from 1: page 2 of 10 rows skips (2 - 1) * 10, hence LIMIT 10 OFFSET 10.
    com::Put(list, "BasePageNumber", 2);
    EXPECT_EQ(com::Get(list, "PageSql").ToString(), c.page);
  }
}

// The list writes its own state as query text: what is set, each value encoded so that none adds
// a parameter, appended filters in their order, defaults left out.
TEST_F(HelpersTest, TheItemListWritesItsStateAsAQueryString) {
  // Each case is a function that sets up a new list, paired with the text expected of it. The
  // first sets nothing and expects an empty text.
  struct Case {
    std::function<void(const com::ComPtr<com::IDispatch>&)> set;
    std::string text;
  } cases[] = {
      {[](const auto&) {}, ""},
      {[](const auto& l) {
         com::Put(l, "BaseQuery", "SELECT * FROM donors");
         com::Put(l, "BaseSort", "lastname DESC");
       },
       "basequery=SELECT%20%2A%20FROM%20donors&basesort=lastname%20DESC"},
      {[](const auto& l) {
         com::Put(l, "baseFilter", "a = 1&listid=9");
         com::Call(l, "appendfilter", "b = 'x'");
         com::Call(l, "appendfilter", "c < 2");
         com::Put(l, "RecordLimit", 10);
         com::Put(l, "CursorType", 3);
         com::Put(l, "LockType", 1);
         com::Put(l, "ShowDistinct", true);
       },
       "basefilter=a%20%3D%201%26listid%3D9&filter=b%20%3D%20%27x%27&filter=c%20%3C%202&recordlimit=10&cursortype=3"
       "&locktype=1&showdistinct=True"},
      {[](const auto& l) {
         com::Put(l, "PageQuery", "SELECT a FROM t");
         com::Put(l, "LateSelect", "listPage.a, 2 As b");
         com::Put(l, "LateColumns", "b");
       },
       "pagequery=SELECT%20a%20FROM%20t&lateselect=listPage.a%2C%202%20As%20b&latecolumns=b"},
  };
  for (const Case& c : cases) {
    auto list = Make("QUORVANE_1_12.ItemList");
    c.set(list);
    // The filter "a = 1&listid=9" shows why encoding matters: its ampersand and equals sign go out
    // as %26 and %3D, so no separate listid parameter appears. Appended filters repeat the name
    // filter, once for each.
    EXPECT_EQ(com::Call(list, "ToQuerystring").ToString(), c.text);
  }
}

// A record set handed to the list is what it answers, without a statement run; taking it back
// lets the list read its statement again, and anything but a record set is refused.
TEST_F(HelpersTest, TheItemListAnswersARecordSetHandedToIt) {
  auto app = com::MakeObject<AppDouble>();
  auto list = Make("QUORVANE_1_12.ItemList");
  com::Call(list, "OnInitialize", com::ComPtr<com::IDispatch>(app));
  com::Put(list, "BaseQuery", "SELECT * FROM donors");
  // Any object will do as the record set here, because the test compares only its identity and
  // never reads rows from it.
  auto rows = com::MakeObject<DocumentDouble>();
  com::PutRef(list, "Recordset", com::Variant(static_cast<com::IDispatch*>(rows.get())));
  EXPECT_EQ(com::Get(list, "Recordset").RawDispatch(), static_cast<com::IDispatch*>(rows.get()));
  EXPECT_TRUE(app->document->calls.empty());
  // Nothing clears the set that was handed over, and the next read goes to the document again. The
  // cursor and lock were never set, so both go out as -1.
  com::PutRef(list, "Recordset", com::Variant::Nothing());
  EXPECT_EQ(com::Get(list, "Recordset").ToString(), "recordset");
  EXPECT_EQ(app->document->calls, std::vector<std::string>{"SELECT * FROM donors | -1 | -1"});
  std::string description;
  EXPECT_NE(Outcome([&] { com::Put(list, "Recordset", "SELECT 1"); }, &description), com::S_OK);
  EXPECT_EQ(description, "The item list takes a record set or nothing as its Recordset.");
}

TEST_F(HelpersTest, TheParameterListWritesAQueryString) {
  auto params = Make("QUORVANE_1_12.ParamList");
  com::Call(params, "Add", "name", "Ann & Bob");
  com::Call(params, "Add", "id", 7);
  // An Empty value keeps its name with nothing after the equals sign; the parameter is not
  // dropped.
  com::Call(params, "Add", "empty", com::Variant());
  EXPECT_EQ(com::Get(params, "Text").ToString(), "name=Ann%20%26%20Bob&id=7&empty=");
}

TEST_F(HelpersTest, ControlsSortByTabIndexKeepingTheirOrderOtherwise) {
  // Elements: dictionaries of a tabIndex and a name.
  class Element : public com::Object {
   public:
    Element(int tab, std::string name) : tab_(tab), name_(std::move(name)) {}
    const com::DispatchTable& Table() const override {
      static const auto table = com::DispatchTable::Build<Element>("Element")
          .Get("tabIndex", &Element::Tab)
          .Get("id", &Element::Name)
          .Done();
      return table;
    }
    std::int32_t Tab() const { return tab_; }
    std::string Name() const { return name_; }

   private:
    int tab_;
    std::string name_;
  };
  auto controls = Make("QUORVANE_1_12.ControlCollection");
  // Two elements share tab index 0 and two share 2, so the result shows both where zero goes and
  // how ties are settled.
  for (auto [tab, name] : std::vector<std::pair<int, std::string>>{{0, "a"}, {2, "b"}, {1, "c"}, {0, "d"}, {2, "e"}})
    com::Call(controls, "Add", com::ComPtr<com::IDispatch>(com::MakeObject<Element>(tab, name)));
  // Positive indexes come first in rising order, then the zeros, as in HTML tabbing. Equal ones
  // keep the order they were added in: c (1), b and e (2), a and d (0).
  com::Call(controls, "Sort");
  std::string order;
  // Item counts from 1, so the loop runs up to and including Count.
  for (int i = 1; i <= com::Get(controls, "Count").ToInt32(); ++i) order += com::Get(com::Get(controls, "Item", i), "id").ToString();
  EXPECT_EQ(order, "cbead");
  com::Call(controls, "RemoveAll");
  EXPECT_EQ(com::Get(controls, "Count").ToInt32(), 0);
}

TEST_F(HelpersTest, ThePopupShowsTheMessageThroughTheDesktop) {
  auto popup = Make("QUORVANE.Notification.2");
  // With no scripted answer the desktop reports no click, so Show answers False. The request is
  // recorded all the same, which is why two are counted below.
  EXPECT_FALSE(com::Call(popup, "Show", "A gift arrived", true).ToBool());
  Ui().notificationAnswer = [](const win::NotificationRequest&) { return true; };
  EXPECT_TRUE(com::Call(popup, "Show", "Another", false).ToBool());
  ASSERT_EQ(Ui().notifications.size(), 2u);
  EXPECT_EQ(Ui().notifications[0].message, "A gift arrived");
}

TEST_F(HelpersTest, UtilsHandsOutTheHelperObjects) {
  Host().application = com::ComPtr<com::IDispatch>(com::MakeObject<Application>());
  auto utils = com::MakeObject<Utils>();
  EXPECT_TRUE(com::Succeeded(utils->Cryptography().hr));
  EXPECT_TRUE(com::HasMember(utils->Cryptography().value.get(), "EncryptString"));
  // Both halves of each result are checked, since a success code alone would not show that an
  // object came with it.
  for (auto result : {utils->NewItemList(), utils->NewParamList(), utils->CommonLists(), utils->UserInterface()})
    EXPECT_TRUE(com::Succeeded(result.hr) && result.value);
  auto os = com::Call(utils->ComputerInfo().value, "GetWMIClass", "Win32_OperatingSystem");
  // The name depends on the machine the test runs on, so it is only required not to be empty.
  EXPECT_FALSE(com::Get(os, "Name").ToString().empty());
  EXPECT_EQ(com::Get(os, "ServicePackMajorVersion").ToInt32(), 0);
}

}  // namespace
}  // namespace quorvane::testing
