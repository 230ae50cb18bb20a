// Code lists and default values on a real database (Jet here, SQL Server in the pg build):
// lists read afresh by key with hidden rows left out, the registry's table names checked, the
// default-value cache with its traces, ItemByKey's new defaults saved by UpdateDefaultValues,
// the user errors of an insert, and IsDefaultValueActive on known code-list tables only.
#include <gtest/gtest.h>

#include <functional>

#include "com/error.h"
#include "com/safearray.h"
#include "com/late.h"
#include "db_fixture.h"
#include "procedures/clock.h"
#include "services/Codes.h"
#include "services/DefaultValues.h"
#include "testing/slot_order.h"

namespace benivo::testsvc {
namespace {

using com::Variant;

class ListsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Run(Sql("CREATE TABLE donor_list_paytype ([Id] LONG PRIMARY KEY, [Value] TEXT(50), [Description] TEXT(100), "
            "[Order] LONG, [Visible] YESNO)",
            "CREATE TABLE donor_list_paytype ([Id] int PRIMARY KEY, [Value] nvarchar(50), [Description] nvarchar(100), "
            "[Order] int, [Visible] bit)"));
    const std::string yes = Sql("-1", "1");
    Run("INSERT INTO donor_list_paytype ([Id], [Value], [Description], [Order], [Visible]) VALUES (10, 'Check', 'paper', 2, " + yes + ")");
    Run("INSERT INTO donor_list_paytype ([Id], [Value], [Description], [Order], [Visible]) VALUES (11, 'Cash', NULL, 1, " + yes + ")");
    Run("INSERT INTO donor_list_paytype ([Id], [Value], [Description], [Order], [Visible]) VALUES (12, 'Barter', 'old', 3, 0)");
    Run("INSERT INTO donor_lists ([key], tableName) VALUES ('paymenttype', 'donor_list_paytype')");
  }
  static std::vector<std::string> Values(const com::ComPtr<com::Collection>& list) {
    std::vector<std::string> out;
    for (const Variant& item : list->Items()) out.push_back(com::Get(item, "value").ToString());
    return out;
  }
};

TEST_F(ListsTest, ListsAreReadByKeyWithHiddenRowsOnlyWhenAsked) {
  auto codes = com::MakeObject<Codes>();
  codes->OnInitialize();
  auto visible = codes->GetList(Variant("PaymentType"), com::Missing());
  EXPECT_EQ(Values(visible), (std::vector<std::string>{"Cash", "Check"}));
  Variant cash = visible->Item(std::size_t{1});
  EXPECT_EQ(com::Get(cash, "id").ToInt32(), 11);
  EXPECT_EQ(com::Get(cash, "Description").ToString(), "");
  EXPECT_FALSE(com::Get(cash, "Default").ToBool());
  EXPECT_EQ(com::Get(cash, "Order").ToString(), "1");
  auto all = codes->GetList(Variant("paymenttype"), Variant(true));
  EXPECT_EQ(all.get(), visible.get());  // the same collection, refilled with new items
  EXPECT_NE(all->Item(std::size_t{1}).RawDispatch(), cash.RawDispatch());
  EXPECT_EQ(com::Get(cash, "value").ToString(), "Cash");  // an item of the earlier read stays as it was
  EXPECT_EQ(Values(all), (std::vector<std::string>{"Cash", "Check", "Barter"}));
  // Read afresh: a row added since shows at once.
  Run("UPDATE donor_list_paytype SET [Order] = 0 WHERE [Id] = 10");
  EXPECT_EQ(Values(codes->GetList(Variant("paymenttype"), com::Missing())), (std::vector<std::string>{"Check", "Cash"}));

  auto attributes = codes->GetListAttributes(Variant("PAYMENTTYPE"));
  EXPECT_EQ(com::Get(attributes, "Table").ToString(), "donor_list_paytype");
  EXPECT_TRUE(com::Get(attributes, "Reset").ToBool());
  // A list carries its table and rows, not the registry's description; the lists answer only
  // their own members (the pages' writes are the editor's).
  EXPECT_THROW(com::Get(attributes, "Description"), com::ComError);
  for (const char* member : {"Key", "DisplayName", "ReadOnly"}) EXPECT_FALSE(com::HasMember(Variant(attributes), member)) << member;
  for (const char* member : {"GetLists", "AddItem", "UpdateItem", "MoveItem"})
    EXPECT_FALSE(com::HasMember(Variant(codes), member)) << member;
  // By the default member, as late-bound callers write Codes(key, True).
  EXPECT_EQ(com::Get(com::CallId(codes, com::DISPID_VALUE, "paymenttype", true), "Count").ToInt32(), 3);

  try {
    codes->GetListAttributes(Variant("nosuchlist"));
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
    EXPECT_EQ(e.source(), "GetList");
    EXPECT_EQ(e.description(), "List key 'nosuchlist' was not found.");
  }
  try {
    codes->OnInitialize();
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 457);
  }
}

// A list is described without reading its table; a read that fails passes the data store's
// error on and leaves the rows of the last read in the list.
TEST_F(ListsTest, AttributesReadNoTableAndAFailedReadKeepsTheLastRows) {
  Run("INSERT INTO donor_lists ([key], tableName) VALUES ('gone', 'donor_list_gone')");
  auto codes = com::MakeObject<Codes>();
  codes->OnInitialize();
  auto gone = codes->GetListAttributes(Variant("Gone"));
  EXPECT_EQ(com::Get(gone, "Table").ToString(), "donor_list_gone");
  EXPECT_TRUE(com::Get(gone, "Reset").ToBool());
  EXPECT_THROW(codes->GetList(Variant("gone"), com::Missing()), com::ComError);

  auto list = codes->GetList(Variant("paymenttype"), com::Missing());
  ASSERT_EQ(list->Count(), 2);
  Run("DROP TABLE donor_list_paytype");
  EXPECT_THROW(codes->GetList(Variant("paymenttype"), com::Missing()), com::ComError);
  EXPECT_EQ(Values(list), (std::vector<std::string>{"Cash", "Check"}));
}

TEST_F(ListsTest, ARegistryTableNameThatIsNoPlainNameNeverReachesAStatement) {
  const std::int32_t before = Scalar("SELECT COUNT(*) FROM donor_lists").ToInt32();
  Run("INSERT INTO donor_lists ([key], tableName) VALUES ('evil', 'donor_list_paytype; DELETE FROM donor_lists')");
  auto codes = com::MakeObject<Codes>();
  codes->OnInitialize();
  EXPECT_THROW(codes->GetList(Variant("evil"), com::Missing()), com::ComError);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_lists").ToInt32(), before + 1);
}

TEST_F(ListsTest, NewListItemsAndLists) {
  auto manage = com::MakeObject<ListItemManage>();
  Variant item = com::Call(manage, "GetNewListItem");
  EXPECT_TRUE(com::Get(item, "IsNew").ToBool());
  EXPECT_FALSE(com::Get(item, "IsDirty").ToBool());
  com::Put(item, "Display", "Cash");
  EXPECT_TRUE(com::Get(item, "IsDirty").ToBool());
  Variant list = com::Call(manage, "GetBlankListItems");
  EXPECT_EQ(com::Get(list, "Count").ToInt32(), 0);
  EXPECT_EQ(com::Get(list, "SortedItems").RawArray()->size(), 0u);
}

TEST_F(ListsTest, TheDefaultValueCacheAndItsNewItems) {
  auto manage = com::MakeObject<DefaultValueManage>();
  auto first = manage->GetDefaultValues();
  auto second = manage->GetDefaultValues();
  EXPECT_EQ(first.get(), second.get());
  std::vector<std::string> traces;
  for (const auto& t : app->shell->traces)
    if (t.filter == "BENIVO") traces.push_back(t.message);
  EXPECT_EQ(traces, (std::vector<std::string>{"Loading Default Values", "Using Default Values Cache"}));

  Variant made = first->ItemByKey("2", "payment-type");
  EXPECT_TRUE(com::Get(made, "IsNew").ToBool());
  EXPECT_TRUE(com::Get(made, "Visible").ToBool());
  EXPECT_EQ(com::Get(made, "DefaultType").ToInt32(), 2);
  EXPECT_EQ(com::Get(made, "value").ToString(), "payment-type");
  EXPECT_EQ(com::Get(made, "DefaultValue").ToString(), "");
  EXPECT_EQ(first->ItemByKey("2", "payment-type").RawDispatch(), made.RawDispatch());
  com::Put(made, "DefaultValue", "11");
  com::Put(made, "Description", "The payment type of a new gift, O'Brien's choice");

  EXPECT_TRUE(manage->UpdateDefaultValues(Variant(first)));
  EXPECT_EQ(app->document->forceUpdates, 1);
  auto reloaded = manage->GetDefaultValues();
  EXPECT_NE(reloaded.get(), first.get());
  Variant stored = reloaded->ItemByKey("2", "payment-type");
  EXPECT_FALSE(com::Get(stored, "IsNew").ToBool());
  EXPECT_FALSE(com::Get(stored, "IsDirty").ToBool());
  EXPECT_EQ(com::Get(stored, "DefaultValue").ToString(), "11");
  EXPECT_EQ(com::Get(stored, "Description").ToString(), "The payment type of a new gift, O'Brien's choice");

  // An unchanged cache writes nothing but is still dropped, and the pages are refreshed.
  EXPECT_TRUE(manage->UpdateDefaultValues(Variant(reloaded)));
  EXPECT_EQ(app->document->forceUpdates, 2);
  com::Put(stored, "DefaultValue", "10");
  EXPECT_TRUE(manage->UpdateDefaultValue(stored));
  EXPECT_EQ(com::Get(manage->GetDefaultValueByKey(Variant(2), Variant("payment-type")), "DefaultValue").ToString(), "10");
  EXPECT_EQ(manage->GetDefaultValue(Variant(999))->id(), 0);
  EXPECT_EQ(manage->GetDefaultValueByKey(Variant(2), Variant("nothing"))->id(), 0);
}

TEST_F(ListsTest, InsertRefusesBlankAndDuplicateKeys) {
  auto manage = com::MakeObject<DefaultValueManage>();
  auto blank = manage->GetNewDefaultValue("2", "   ");
  EXPECT_FALSE(manage->InsertDefaultValue(Variant(blank)));
  auto first = manage->GetNewDefaultValue("-2", "mailerid");
  EXPECT_TRUE(manage->InsertDefaultValue(Variant(first)));
  EXPECT_FALSE(manage->InsertDefaultValue(Variant(manage->GetNewDefaultValue("-2", "mailerid"))));
  ASSERT_EQ(app->shell->errors.size(), 2u);
  EXPECT_EQ(app->shell->errors[0].message, "There was not enough information provided to create this default value.");
  EXPECT_EQ(app->shell->errors[1].message, "A default value with this type and key already exists.");
  for (const auto& e : app->shell->errors) {
    EXPECT_EQ(e.code, 1723);
    EXPECT_FALSE(e.stop);
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_list_defaultvalues WHERE [value] = 'mailerid'").ToInt32(), 1);
}

TEST_F(ListsTest, ADefaultIsActiveOnlyWhileItsCodeListRowIsVisible) {
  auto manage = com::MakeObject<DefaultValueManage>();
  struct Case {
    Variant id;
    const char* table;
    Variant byValue;
    bool active;
  };
  const std::vector<Case> cases = {{Variant(""), "donor_list_paytype", com::Missing(), true},
                                   {Variant(11), "", com::Missing(), true},
                                   {Variant(11), "donor_list_paytype", com::Missing(), true},
                                   {Variant(12), "donor_list_paytype", com::Missing(), false},
                                   {Variant(99), "donor_list_paytype", com::Missing(), false},
                                   {Variant("Cash"), "donor_list_paytype", Variant(true), true},
                                   {Variant("Barter"), "DONOR_LIST_PAYTYPE", Variant(true), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.id.ToDisplayString());
    EXPECT_EQ(manage->IsDefaultValueActive(c.id, c.table, c.byValue), c.active);
  }
  // The gifts' code tables are code lists though no list names them.
  Run("INSERT INTO donor_funds ([value], [description], FKClass, [order], [default], [visible]) VALUES ('Closed', '', 0, "
      "2, 0, 0)");
  const Variant closed = Scalar("SELECT MAX(Id) FROM donor_funds");
  EXPECT_TRUE(manage->IsDefaultValueActive(Variant(1), "donor_funds", com::Missing()));
  EXPECT_FALSE(manage->IsDefaultValueActive(closed, "DONOR_FUNDS", com::Missing()));
  for (const char* table : {"donor_list_defaultvalues", "INTERNAL_users", "donor_list_paytype WHERE 1=1 --",
                            "donor_list_custom999"}) {
    SCOPED_TRACE(table);
    try {
      manage->IsDefaultValueActive(Variant(1), table, com::Missing());
      ADD_FAILURE() << "accepted";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
}

// Late binders see the default values' members in this order and no others; the collection's
// enumerator is NewEnum.
TEST(DefaultValueMembers, InTheirSlots) {
  const std::pair<com::ComPtr<com::Object>, std::string> cases[] = {
      {com::MakeObject<DefaultValue>(), "ObjectType IsDirty IsNew id value Description Visible DefaultValue DefaultType"},
      {com::MakeObject<DefaultValues>(), "Add Remove RemoveByKey Item ItemByKey Count NewEnum RemoveAll"},
      {com::MakeObject<DefaultValueManage>(),
       "GetDefaultValues IsDefaultValueActive GetDefaultValue GetDefaultValueByKey GetNewDefaultValue "
       "UpdateDefaultValues GetLastUpdate UpdateDefaultValue InsertDefaultValue IsDuplicateDefaultValue ResetCache"}};
  for (const auto& [object, order] : cases) testing_support::ExpectOnlyMembers(object->Table(), order);
  auto values = com::MakeObject<DefaultValues>();
  EXPECT_EQ(com::DispIdOf(values.get(), "NewEnum"), com::DISPID_NEWENUM);
}

TEST_F(ListsTest, LastUpdateIsNowOnAnEmptyTable) {
  // A new database starts with the receipting defaults, stamped when it was made; the run makes
  // that database once, so the stamp can be seconds old by now.
  Run("DELETE FROM donor_list_defaultvalues");
  auto manage = com::MakeObject<DefaultValueManage>();
  const double now = clock::Now();
  EXPECT_NEAR(manage->GetLastUpdate().days, now, 2.0 / 86400);
}

}  // namespace
}  // namespace benivo::testsvc

namespace benivo::testsvc {
namespace {

// The settings pages' writes of a list's entries, on a list the registry of a new database
// names: an added entry is offered by the next read, in last place; a blank, too long or repeated
// value, a read-only list and a user without the right are each refused with one message and
// write nothing; a hidden entry is no longer offered but kept; moving renumbers the order.
class ListEntriesTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    app->security->allowed.insert("settings/customize");
    // The categories a new database starts with are set aside: the list holds the test's own.
    Run("DELETE FROM donor_list_donortypes");
    codes->OnInitialize();
  }
  std::vector<std::string> Offered(bool hidden = false) {
    std::vector<std::string> out;
    for (const Variant& item : codes->GetList(Variant("donortype"), Variant(hidden))->Items())
      out.push_back(com::Get(item, "value").ToString());
    return out;
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const auto& e : app->shell->errors) out.push_back(e.message);
    app->shell->errors.clear();
    return out;
  }
  com::ComPtr<Codes> codes = com::MakeObject<Codes>();
  com::ComPtr<CodeListEditor> editor = com::MakeObject<CodeListEditor>();
};

TEST_F(ListEntriesTest, AnAddedEntryIsOfferedInLastPlace) {
  const std::int32_t major = editor->AddItem(Variant("donortype"), Variant("  Major donor "), Variant("gives much"));
  const std::int32_t member = editor->AddItem(Variant("DonorType"), Variant("Member"), com::Missing());
  EXPECT_GT(major, 0);
  EXPECT_GT(member, major);
  EXPECT_EQ(Offered(), (std::vector<std::string>{"Major donor", "Member"}));
  EXPECT_EQ(com::Get(codes->GetList(Variant("donortype"), com::Missing())->Item(std::size_t{1}), "Description").ToString(),
            "gives much");
  EXPECT_TRUE(Errors().empty());
  // The registry names the list for the pages, with its caption.
  auto lists = editor->Lists();
  bool named = false;
  for (const Variant& l : lists->Items())
    if (com::Get(l, "Key").ToString() == "donortype") named = com::Get(l, "DisplayName").ToString() == "Donor Categories";
  EXPECT_TRUE(named);
}

// A catalogue brought up by the schema upgrade names its captions "displayName": the pages
// get them as they do from a new database's "display".
TEST_F(ListEntriesTest, AnUpgradedCataloguesCaptionsAreTheListsNames) {
  Run("ALTER TABLE donor_lists DROP COLUMN display");
  Run(Sql("ALTER TABLE donor_lists ADD COLUMN displayName TEXT(100)", "ALTER TABLE donor_lists ADD displayName nvarchar(100)"));
  Run("UPDATE donor_lists SET displayName = 'Donor Types' WHERE [key] = 'donortype'");
  editor = com::MakeObject<CodeListEditor>();
  std::string caption;
  const auto lists = editor->Lists();
  for (const Variant& l : lists->Items())
    if (com::Get(l, "Key").ToString() == "donortype") caption = com::Get(l, "DisplayName").ToString();
  EXPECT_EQ(caption, "Donor Types");
}

TEST_F(ListEntriesTest, RefusalsTellTheUserAndWriteNothing) {
  editor->AddItem(Variant("donortype"), Variant("Member"), com::Missing());
  Errors();
  struct Case {
    const char* what;
    std::function<bool()> write;
    std::string message;
  } cases[] = {
      {"blank", [&] { return editor->AddItem(Variant("donortype"), Variant("   "), com::Missing()) != 0; },
       "Type the entry's value."},
      {"too long", [&] { return editor->AddItem(Variant("donortype"), Variant(std::string(101, 'x')), com::Missing()) != 0; },
       "An entry's value is at most 100 characters long."},
      {"repeated in another case", [&] { return editor->AddItem(Variant("donortype"), Variant("MEMBER"), com::Missing()) != 0; },
       "The list \"Donor Categories\" has the entry \"MEMBER\" already."},
      {"read-only list", [&] { return editor->AddItem(Variant("frontstreamevent"), Variant("Walk"), com::Missing()) != 0; },
       "The list \"Fundraising Events\" is filled by the program and cannot be changed here."},
      {"no right", [&] {
         app->security->allowed.clear();
         return editor->AddItem(Variant("donortype"), Variant("Lapsed"), com::Missing()) != 0;
       },
       "Based on your current security settings, you are not authorized to change the lists.  Contact your database "
       "administrator"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.write());
    EXPECT_EQ(Errors(), std::vector<std::string>{c.message});
  }
  EXPECT_EQ(Offered(true), std::vector<std::string>{"Member"});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM varedidadid_events").ToInt32(), 0);
}

// A text longer than its column holds is told with both lengths and nothing is written, on
// adding and on saving an entry.
TEST_F(ListEntriesTest, ATextLongerThanItsColumnIsToldAndNotWritten) {
  Run(Sql("CREATE TABLE donor_list_short ([Id] COUNTER PRIMARY KEY, [Value] TEXT(10), [Description] TEXT(20), "
          "[Order] LONG, [Default] BIT, [Visible] BIT)",
          "CREATE TABLE donor_list_short ([Id] int IDENTITY(1,1) PRIMARY KEY, [Value] nvarchar(10), "
          "[Description] nvarchar(20), [Order] int, [Default] bit, [Visible] bit)"));
  Run("INSERT INTO donor_lists ([key], tableName) VALUES ('short', 'donor_list_short')");
  codes = com::MakeObject<Codes>();
  codes->OnInitialize();
  editor = com::MakeObject<CodeListEditor>();
  const std::int32_t kept = editor->AddItem(Variant("short"), Variant("Café"), Variant("fits"));
  ASSERT_GT(kept, 0);
  const struct {
    const char* what;
    std::string value, description, message;
  } cases[] = {
      {"value", "Elevenchars", "", "The entry is too long: it has 11 characters, and at most 10 can be stored.  "
                                   "Shorten it, then try again."},
      {"description", "Ten chars!", std::string(21, 'd'), "The description is too long: it has 21 characters, and at "
                                                         "most 20 can be stored.  Shorten it, then try again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(editor->AddItem(Variant("short"), Variant(c.value), Variant(c.description)), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{c.message});
    EXPECT_FALSE(editor->UpdateItem(Variant("short"), Variant(kept), Variant(c.value), Variant(c.description), Variant(true)));
    EXPECT_EQ(Errors(), std::vector<std::string>{c.message});
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_list_short").ToInt32(), 1);
  EXPECT_EQ(Scalar("SELECT [Value] FROM donor_list_short").ToString(), "Café");
}

TEST_F(ListEntriesTest, AHiddenEntryIsKeptButNotOfferedAndMovingRenumbers) {
  const std::int32_t a = editor->AddItem(Variant("donortype"), Variant("A"), com::Missing());
  const std::int32_t b = editor->AddItem(Variant("donortype"), Variant("B"), com::Missing());
  const std::int32_t c = editor->AddItem(Variant("donortype"), Variant("C"), com::Missing());
  EXPECT_TRUE(editor->UpdateItem(Variant("donortype"), Variant(b), Variant("Bee"), Variant("renamed"), Variant(false)));
  EXPECT_EQ(Offered(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(Offered(true), (std::vector<std::string>{"A", "Bee", "C"}));
  // Renaming to another entry's value is refused; its own value (another case) is not.
  EXPECT_FALSE(editor->UpdateItem(Variant("donortype"), Variant(c), Variant("a"), com::Missing(), Variant(true)));
  EXPECT_TRUE(editor->UpdateItem(Variant("donortype"), Variant(c), Variant("c"), com::Missing(), Variant(true)));
  EXPECT_TRUE(editor->MoveItem(Variant("donortype"), Variant(c), Variant(-2)));
  EXPECT_EQ(Offered(true), (std::vector<std::string>{"c", "A", "Bee"}));
  EXPECT_TRUE(editor->MoveItem(Variant("donortype"), Variant(c), Variant(-1)));  // already first: stays
  EXPECT_TRUE(editor->MoveItem(Variant("donortype"), Variant(a), Variant(5)));   // past the end: last
  EXPECT_EQ(Offered(true), (std::vector<std::string>{"c", "Bee", "A"}));
  EXPECT_FALSE(editor->MoveItem(Variant("donortype"), Variant(9999), Variant(1)));
  EXPECT_EQ(Scalar("SELECT MAX([Order]) FROM donor_list_donortypes").ToInt32(), 3);
}

}  // namespace
}  // namespace benivo::testsvc
