// List items and their collection: keys (automatic negative ones, "FK=" lookups), removal into
// the deleted items with the sort array left as it was, Info without regard to case,
// the sort on three typed columns (dates read in the user's settings) and the rebuilding sort.
#include <gtest/gtest.h>

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "procedures/ListItems.h"
#include "testing/slot_order.h"

namespace benivo {
namespace {

using com::Variant;

com::ComPtr<ListItem> Item(const std::string& display) {
  auto item = com::MakeObject<ListItem>();
  item->SetDisplay(display);
  item->SetIsDirty(false);
  return item;
}

void Add(ListItems& list, const Variant& item, Variant key = com::Missing()) {
  Variant sort = com::Missing();
  list.Add(item, key, sort);
}

// The displays at positions 1 to `last` of the sort array (to the count when not given).
std::vector<std::string> SortedDisplays(const ListItems& list, std::int32_t last = -1) {
  std::vector<std::string> out;
  Variant array = list.SortedItems();
  if (last < 0) last = list.Count();
  for (std::int32_t i = 1; i <= last; ++i) out.push_back(com::Get(array.RawArray()->Get({i}), "Display").ToString());
  return out;
}

// Late binders see the members in this order and no others; the enumerator is NewEnum.
TEST(ListItemsTest, MembersInTheirSlots) {
  const std::pair<com::ComPtr<com::Object>, std::string> cases[] = {
      {com::MakeObject<ListItems>(),
       "Add Item ItemByKey SortedItems Count Remove RemoveByKey RemoveAll NewEnum DeletedItems Sort SortCollection"},
      {com::MakeObject<ListItem>(),
       "IsNew IsDirty id FKEntityId FKListId EntityType Display FriendlyDisplay Description Description2 Info Items "
       "ClearInfo Active Visible Key"}};
  for (const auto& [object, order] : cases) testing_support::ExpectOnlyMembers(object->Table(), order);
  auto list = com::MakeObject<ListItems>();
  EXPECT_EQ(com::DispIdOf(list.get(), "NewEnum"), com::DISPID_NEWENUM);
  EXPECT_EQ(com::DispIdOf(list.get(), "Item"), com::DISPID_VALUE);
}

// FindListItem finds what ItemByKey finds, whatever the position it tries first, and leaves that
// position past the item found.
TEST(ListItemsTest, AListItemFoundByKeyFromAPositionIsTheOneItemByKeyFinds) {
  ListItems list;
  list.AcceptTextKeys();
  for (const auto& [display, key] : {std::pair{"a", Variant(10)}, {"b", Variant(20)}, {"c", Variant(30)}, {"d", Variant("4x")}})
    Add(list, Variant(Item(display)), key);
  struct Case {
    const char* key;
    std::size_t hint;
    const char* display;  // nullptr: none found
    std::size_t after;
  };
  const Case cases[] = {
      {"10", 0, "a", 1}, {"20", 1, "b", 2},  {"20", 0, "b", 2}, {"10", 3, "a", 1}, {"20", 99, "b", 2},
      {"4X", 3, "d", 4}, {"30", 0, "c", 3}, {"40", 1, nullptr, 1}, {"010", 0, nullptr, 0},
  };
  for (const auto& c : cases) {
    std::size_t hint = c.hint;
    ListItem* found = list.FindListItem(c.key, hint);
    const Variant byKey = list.ItemByKey(Variant(c.key));
    if (!c.display) {
      EXPECT_EQ(found, nullptr) << c.key;
    } else {
      ASSERT_NE(found, nullptr) << c.key;
      EXPECT_EQ(found->Display(), c.display);
      EXPECT_EQ(static_cast<com::IDispatch*>(found), byKey.RawDispatch()) << c.key;
    }
    EXPECT_EQ(hint, c.after) << c.key << " from " << c.hint;
  }
}

TEST(ListItemsTest, AutomaticKeysAreTheSmallestFreeNegativeNumbers) {
  ListItems list;
  std::vector<Variant> keys;
  for (const char* name : {"a", "b", "c"}) {
    Variant key(0);
    Variant sort = com::Missing();
    auto item = Item(name);
    list.Add(Variant(item), key, sort);
    keys.push_back(key);
    EXPECT_EQ(item->Key(), key.ToString());
    EXPECT_TRUE(item->IsDirty());
  }
  EXPECT_EQ(keys[0].ToInt32(), -1);
  EXPECT_EQ(keys[2].ToInt32(), -3);
  list.RemoveByKey(Variant(-1), com::Missing());
  Variant again(0), sort = com::Missing();
  list.Add(Variant(Item("d")), again, sort);
  EXPECT_EQ(again.ToInt32(), -1);
  Variant bad("Cash");
  EXPECT_THROW(list.Add(Variant(Item("e")), bad, sort), com::ComError);
  EXPECT_EQ(list.Count(), 3);
}

// CreateSortArray and AddToDeleted: left out, each is True; given, it is read as the language's
// If reads it, so an explicit Empty (and Null) is False. Late-bound callers that leave the
// argument out get the default as well.
TEST(ListItemsTest, AnOmittedFlagIsTrueAndAnExplicitEmptyIsFalse) {
  const struct {
    const char* what;
    Variant flag;
    bool taken;
  } cases[] = {
      {"omitted", com::Missing(), true}, {"Empty", Variant(), false}, {"Null", Variant::Null(), false},
      {"True", Variant(true), true},     {"False", Variant(false), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListItems list;
    for (int i = 1; i <= 3; ++i) {
      Variant key(i), sort = c.flag;
      list.Add(Variant(Item("k")), key, sort);
    }
    EXPECT_EQ(list.SortedItems().RawArray()->size(), c.taken ? 102u : 0u);
    list.Remove(Variant(1), c.flag);
    list.RemoveByKey(Variant(2), c.flag);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.DeletedItems()->Count(), c.taken ? 2u : 0u);
  }
  auto list = com::MakeObject<ListItems>();
  com::Call(list, "Add", Variant(Item("a")));
  com::Call(list, "Add", Variant(Item("b")), 7);
  com::Call(list, "Remove", 1);
  com::Call(list, "RemoveByKey", 7);
  EXPECT_EQ(SortedDisplays(*list, 2), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list->DeletedItems()->Count(), 2u);
}

TEST(ListItemsTest, KeysPositionsAndRemoval) {
  ListItems list;
  for (int i = 1; i <= 6; ++i) Add(list, Variant(Item("item" + std::to_string(i))), Variant(i == 1 ? 5 : 10 + i));
  EXPECT_EQ(com::Get(list.ItemByKey(Variant(5)), "Display").ToString(), "item1");
  EXPECT_EQ(com::Get(list.ItemByKey(Variant("5")), "Display").ToString(), "item1");
  EXPECT_EQ(com::Get(list.Item(Variant("FK=5")), "Display").ToString(), "item1");
  EXPECT_EQ(com::Get(list.Item(Variant(5)), "Display").ToString(), "item5");
  EXPECT_TRUE(list.ItemByKey(Variant(99)).IsEmpty());
  Variant dup(5), sort = com::Missing();
  try {
    list.Add(Variant(Item("twin")), dup, sort);
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 457);
  }
  for (const auto& [index, number] : std::vector<std::pair<Variant, int>>{{Variant(9), 9}, {Variant("FK=99"), 5}}) {
    try {
      list.Remove(index, com::Missing());
      ADD_FAILURE();
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), number);
    }
  }
  // Removed items go to the deleted items in order; the sort array keeps every position.
  list.Remove(Variant(2), Variant(false));
  EXPECT_EQ(list.DeletedItems()->Count(), 0u);
  const std::vector<std::string> recorded = {"item1", "item2", "item3", "item4", "item5", "item6"};
  EXPECT_EQ(SortedDisplays(list, 6), recorded);
  list.RemoveAll();
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(list.DeletedItems()->Count(), 5u);
  EXPECT_EQ(com::Get(list.DeletedItems()->Item(1), "Display").ToString(), "item1");
  EXPECT_EQ(com::Get(list.DeletedItems()->Item(5), "Display").ToString(), "item6");
  EXPECT_EQ(SortedDisplays(list, 6), recorded);
  // The next first item sets the array to positions 0 to 101 again, keeping what fits.
  Add(list, Variant(Item("fresh")));
  EXPECT_EQ(SortedDisplays(list, 3), (std::vector<std::string>{"fresh", "item2", "item3"}));
  EXPECT_EQ(list.SortedItems().RawArray()->size(), 102u);
}

// A key of any kind is stored and kept as its text: whole numbers of every width (also held by
// reference) as their digits, other numbers and texts as they convert.
TEST(ListItemsTest, AKeyIsTheItemsKeyAndItsPlaceAsItsText) {
  Variant referenced(std::int32_t{77});
  const Variant byRef = Variant::ByRef(referenced);
  const struct {
    Variant key;
    const char* text;
  } cases[] = {
      {Variant(std::int16_t{7}), "7"},
      {Variant(std::uint8_t{200}), "200"},
      {Variant(std::int32_t{-3}), "-3"},
      {Variant(std::uint32_t{4000000000u}), "4000000000"},
      {Variant(5000000000000LL), "5000000000000"},
      {byRef, "77"},
      {Variant(12.0), "12"},
      {Variant(2.5), "2.5"},
      {Variant("41"), "41"},
  };
  ListItems list;
  for (const auto& c : cases) {
    auto item = Item(c.text);
    Add(list, Variant(item), c.key);
    EXPECT_EQ(item->Key(), c.text);
    EXPECT_EQ(com::Get(list.Item(Variant(std::string("FK=") + c.text)), "Display").ToString(), c.text);
  }
  EXPECT_EQ(list.Count(), static_cast<std::int32_t>(std::size(cases)));
}

TEST(ListItemsTest, TheSortArrayStaysBoundedWhileItemsComeAndGo) {
  ListItems list;
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 20; ++i) Add(list, Variant(Item("x")));
    list.RemoveAll();
  }
  EXPECT_LE(list.SortedItems().RawArray()->size(), 121u);
  for (int i = 0; i < 250; ++i) Add(list, Variant(Item("y")));
  EXPECT_GE(list.SortedItems().RawArray()->size(), 251u);
}

TEST(ListItemsTest, InfoKeysIgnoreCase) {
  auto item = com::MakeObject<ListItem>();
  EXPECT_EQ(item->Info(Variant("Name")), "");
  EXPECT_FALSE(item->IsDirty());
  item->SetInfo(Variant("Name"), Variant("Ada"));
  item->SetInfo(Variant("NAME"), Variant("Grace"));
  EXPECT_EQ(com::Get(item, "Info", "name").ToString(), "Grace");
  EXPECT_TRUE(item->IsDirty());
  com::Call(item, "ClearInfo");
  EXPECT_EQ(item->Info(Variant("Name")), "");
  EXPECT_EQ(com::Get(com::Get(item, "Items"), "Count").ToInt32(), 0);
}

// Rows of values by key (without regard to case), a row's absent key holding no value.
class TableRows : public InfoRows {
 public:
  explicit TableRows(std::vector<std::map<std::string, std::string, com::NoCaseLess>> rows) : rows_(std::move(rows)) {}
  std::optional<std::string> Find(std::size_t row, std::string_view key) const override {
    const auto it = rows_.at(row).find(key);
    if (it == rows_.at(row).end()) return std::nullopt;
    return it->second;
  }
  void ForEach(std::size_t row, const std::function<void(std::string_view, std::string)>& each) const override {
    for (const auto& [key, text] : rows_.at(row)) each(key, text);
  }

 private:
  std::vector<std::map<std::string, std::string, com::NoCaseLess>> rows_;
};

// A shared row stands between what the item held before it (which its values replace) and what
// is stored after it (which replaces its values); a second row does the same over the first,
// and ClearInfo lets all of it go. Late binders see the same values.
TEST(ListItemsTest, ASharedRowsValuesReplaceEarlierOnesAndGiveWayToLaterOnes) {
  const auto rows = std::make_shared<TableRows>(std::vector<std::map<std::string, std::string, com::NoCaseLess>>{
      {{"city", "Lyon"}, {"zip", "69001"}}, {{"CITY", "Nice"}, {"state", "PACA"}}});
  auto item = com::MakeObject<ListItem>();
  item->SetInfo(Variant("City"), Variant("Earlier"));
  item->SetInfo(Variant("guid"), Variant("7"));
  item->SetIsDirty(false);
  item->ShareInfo(rows, 0);
  EXPECT_FALSE(item->IsDirty());
  item->SetInfo(Variant("zip"), Variant("69002"));
  item->SetInfo(Variant("note"), Variant("called"));
  struct Case {
    const char* key;
    const char* first;   // with row 0 shared
    const char* second;  // after row 1 was shared over it
  } cases[] = {{"city", "Lyon", "Nice"},     {"zip", "69002", "69002"}, {"guid", "7", "7"},
               {"note", "called", "called"}, {"state", "", "PACA"},     {"none", "", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(com::Get(item, "Info", c.key).ToString(), c.first) << c.key;
    EXPECT_EQ(item->HasInfo(c.key), *c.first != '\0') << c.key;
  }
  item->ShareInfo(rows, 1);
  for (const Case& c : cases) {
    EXPECT_EQ(item->Info(Variant(c.key)), c.second) << c.key;
    EXPECT_EQ(item->HasInfo(c.key), *c.second != '\0') << c.key;
  }
  com::Call(item, "ClearInfo");
  for (const Case& c : cases) EXPECT_FALSE(item->HasInfo(c.key)) << c.key;
  item->SetInfo(Variant("city"), Variant("Paris"));
  EXPECT_EQ(item->Info(Variant("CITY")), "Paris");
}

TEST(ListItemsTest, SortOnTypedInfoColumnsMarksEveryItemDirty) {
  struct Case {
    const char* name;
    std::vector<std::vector<const char*>> values;  // per item: column 1, 2, 3
    std::vector<const char*> columns;
    std::string dateOrder;
    std::vector<std::string> order;  // by Display (the item's index)
  };
  const std::vector<Case> cases = {
      {"number", {{"10"}, {"9"}, {" "}}, {"amount##7"}, "MDY", {"2", "1", "0"}},
      {"text", {{"10"}, {"9"}, {""}}, {"amount"}, "MDY", {"2", "0", "1"}},
      {"zero before positive", {{"5"}, {"0"}, {"5"}, {"-1"}}, {"amount##8"}, "MDY", {"3", "1", "0", "2"}},
      {"month first", {{"4/3/2005"}, {"3/4/2005"}, {""}}, {"when##4"}, "MDY", {"2", "1", "0"}},
      {"day first", {{"4/3/2005"}, {"3/4/2005"}, {""}}, {"when##4"}, "DMY", {"2", "0", "1"}},
      {"three keys", {{"b", "2", "1/1/2001"}, {"a", "9", "1/1/2001"}, {"b", "1", "1/1/2003"}, {"b", "1", "1/1/2002"}},
       {"name", "rank##7", "when##4"}, "MDY", {"1", "3", "2", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    com::RegionalSettings settings;
    settings.dateOrder = c.dateOrder;
    com::SetRegional(settings);
    ListItems list;
    std::vector<com::ComPtr<ListItem>> items;
    for (std::size_t i = 0; i < c.values.size(); ++i) items.push_back(Item(std::to_string(i)));
    for (std::size_t i = 0; i < items.size(); ++i) {
      for (std::size_t col = 0; col < c.values[i].size(); ++col) {
        std::string key = c.columns[col];
        key = key.substr(0, key.find("##"));
        items[i]->PutInfoQuiet(key, c.values[i][col]);
      }
      items[i]->SetIsDirty(false);
      Add(list, Variant(items[i]));
    }
    auto col = [&](std::size_t i) { return i < c.columns.size() ? Variant(std::string(c.columns[i])) : com::Missing(); };
    list.Sort(col(0), col(1), col(2));
    std::vector<std::string> order = SortedDisplays(list);
    EXPECT_EQ(order, c.order);
    for (const auto& item : items) EXPECT_TRUE(item->IsDirty());
  }
  com::SetRegional(com::RegionalSettings{});
  // Blanks are stored as one space; a value that is no number fails with the type mismatch at
  // the comparison that reads it, the array left as far sorted as it got.
  ListItems list;
  auto blank = Item("blank");
  blank->PutInfoQuiet("amount", "  ");
  Add(list, Variant(blank));
  for (const char* amount : {"5", "4", "3", "2", "1", "lots"}) {
    auto item = Item(amount);
    item->PutInfoQuiet("amount", amount);
    Add(list, Variant(item));
  }
  try {
    list.Sort(Variant("amount##7"), com::Missing(), com::Missing());
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 13);
  }
  EXPECT_EQ(blank->Info(Variant("amount")), " ");
  EXPECT_EQ(SortedDisplays(list), (std::vector<std::string>{"3", "5", "4", "blank", "2", "1", "lots"}));
  ListItems empty;
  empty.Sort(Variant("amount##7"), com::Missing(), com::Missing());
  EXPECT_EQ(empty.Count(), 0);
  // A single item stays where it is but is normalised all the same.
  ListItems one;
  auto only = Item("only");
  only->PutInfoQuiet("amount", " 12 ");
  Add(one, Variant(only));
  one.Sort(Variant("amount##7"), com::Missing(), com::Missing());
  EXPECT_EQ(SortedDisplays(one), std::vector<std::string>{"only"});
  EXPECT_EQ(only->Info(Variant("amount")), "12");
  EXPECT_TRUE(only->IsDirty());
}

TEST(ListItemsTest, SortCollectionRebuildsInStableOrder) {
  ListItems list;
  for (const char* name : {"Grace", "Ada", "Linus"}) Add(list, Variant(Item(name)));
  Variant display("Display"), noKey = com::Missing(), numeric = com::Missing();
  list.SortCollection(com::Missing(), display, noKey, numeric);
  EXPECT_EQ(com::Get(list.Item(Variant(1)), "Display").ToString(), "Ada");
  EXPECT_EQ(com::Get(list.ItemByKey(Variant("Linus")), "Display").ToString(), "Linus");
  Add(list, Variant(Item("Ada")));
  try {
    list.SortCollection(com::Missing(), display, noKey, numeric);
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 457);
  }
  EXPECT_EQ(com::Get(list.Item(Variant(4)), "Display").ToString(), "Ada");  // unchanged

  ListItems amounts;
  for (const auto& [amount, id] : std::vector<std::pair<const char*, const char*>>{{"10", "a"}, {"9", "b"}, {"9.5x", "c"}}) {
    auto item = Item(id);
    item->PutInfoQuiet("amount", amount);
    item->PutInfoQuiet("id", id);
    Add(amounts, Variant(item));
  }
  Variant idField("id"), asNumbers(true), asText(false), none = com::Missing();
  amounts.SortCollection(Variant("amount"), none, idField, asNumbers);
  std::vector<std::string> ids;
  for (int i = 1; i <= 3; ++i) ids.push_back(com::Get(amounts.Item(Variant(i)), "Display").ToString());
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "c", "a"}));
  amounts.SortCollection(Variant("amount"), none, idField, asText);
  EXPECT_EQ(com::Get(amounts.Item(Variant(1)), "Display").ToString(), "a");
}

// The numeric rebuild compares the numbers the texts begin with, as the language's Val reads
// them: an exponent counts, text after the number does not, a text without one is 0.
TEST(ListItemsTest, SortCollectionComparesTheNumbersTheTextsBeginWith) {
  ListItems list;
  for (const char* amount : {"1E3", "999", "2.5e1 boxes", "none", "-1", "1e-2"}) {
    auto item = Item(amount);
    item->PutInfoQuiet("amount", amount);
    item->PutInfoQuiet("id", amount);
    Add(list, Variant(item));
  }
  Variant none = com::Missing(), idField("id"), asNumbers(true);
  list.SortCollection(Variant("amount"), none, idField, asNumbers);
  std::vector<std::string> order;
  for (std::int32_t i = 1; i <= list.Count(); ++i) order.push_back(com::Get(list.Item(Variant(i)), "Display").ToString());
  EXPECT_EQ(order, (std::vector<std::string>{"-1", "none", "1e-2", "2.5e1 boxes", "999", "1E3"}));
}

}  // namespace
}  // namespace benivo
