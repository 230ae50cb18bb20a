// The rights-filtered collection: what Add keeps, keys without regard to case, and the
// collection's errors.
#include <gtest/gtest.h>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "host/Application.h"
#include "modkit/SecureCollection.h"
#include "procedures/accessors.h"
#include "script/ScriptControl.h"
#include "testing/member_names.h"

namespace {

// The collection knows nothing of this class, so it must find Operation by name through the
// dispatch table. Operation decides whether Add keeps the item, while Title lets a test tell which
// item came back.
class Offer : public com::Object {
 public:
  explicit Offer(std::string op, std::string t = {}) : operation(std::move(op)), title(std::move(t)) {}
  std::string operation, title;
  std::string Operation() const { return operation; }
  std::string Title() const { return title; }
  const com::DispatchTable& Table() const override {
    // Table returns a reference, so the table is a static that outlives the call. It is built once
    // and shared by every Offer.
    static const auto table = com::DispatchTable::Build<Offer>("Offer")
                                  .Get("Operation", &Offer::Operation)
                                  .Get("Title", &Offer::Title)
                                  .Done();
    return table;
  }
};

// Adds no Operation member to what com::Object answers, so Add has nothing to ask the security
// provider about and must raise.
class NoOperation : public com::Object {};

class SecureCollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = com::MakeObject<hostdouble::Application>();
    // The security provider allows the empty operation; the double is told so.
    app->security->allowed = {"", "donors/view"};
    // Add receives only the item and a key, so the security provider has to be reachable through
    // the application set here before a test adds anything.
    benivo::modQuorvane::SetApplication(app);
  }
  com::Variant Item(std::string op, std::string title = {}) {
    return com::Variant(com::MakeObject<Offer>(std::move(op), std::move(title)));
  }
  com::ComPtr<hostdouble::Application> app;
  com::ComPtr<modkit::SecureCollection> tabs = com::MakeObject<modkit::SecureCollection>();
};

TEST_F(SecureCollectionTest, AddKeepsOnlyWhatTheUserMayDo) {
  struct Case {
    const char* operation;
    bool kept;
  } cases[] = {{"", true}, {"donors/view", true}, {"DONORS/VIEW", true}, {"donors/delete", false}};
  for (const auto& c : cases) {
    // Kept items pile up from case to case, so each case compares with the count just before it:
    // the count goes 1, 2, 3 and stays 3 for "donors/delete".
    const std::int32_t before = tabs->Count();
    EXPECT_NO_THROW(com::Call(tabs, "Add", Item(c.operation)));
    EXPECT_EQ(com::Get(tabs, "Count").ToInt32(), before + (c.kept ? 1 : 0)) << c.operation;
    // The provider must have been asked for every operation, the empty one included. The
    // collection may not decide any of them by itself.
    EXPECT_TRUE(app->security->asked.count(c.operation)) << c.operation;
  }
}

TEST_F(SecureCollectionTest, KeysIgnoreCaseAndDuplicatesAreRefused) {
  com::Call(tabs, "Add", Item("", "Summary"), "summary");
  EXPECT_EQ(com::Get(com::Get(tabs, "Item", "SUMMARY"), "Title").ToString(), "Summary");
  // Positions count from 1, and the same item answers to its number and to its key in any case.
  EXPECT_EQ(com::Get(com::Get(tabs, "Item", 1), "Title").ToString(), "Summary");
  try {
    com::Call(tabs, "Add", Item("", "Again"), "Summary");
    FAIL() << "a duplicate key was accepted";
  } catch (const com::ComError& e) {
    // 457 is the error a Visual Basic Collection raises for a key already in use. "Summary"
    // collides with "summary" because case is ignored.
    EXPECT_EQ(e.number(), 457);
  }
  EXPECT_EQ(tabs->Count(), 1);
  // A refused item with a duplicate key raises nothing: it never reaches the collection.
  EXPECT_NO_THROW(com::Call(tabs, "Add", Item("donors/delete"), "summary"));
}

TEST_F(SecureCollectionTest, MissingItemsAndItemsWithoutOperationRaise) {
  com::Call(tabs, "Add", Item(""), "a");
  struct Case {
    com::Variant index;
    // With one item held, 1 is the only valid position, so 0 and 2 test both edges and give 9,
    // subscript out of range. An unknown key gives 5, invalid procedure call.
    std::int32_t number;
  } cases[] = {{com::Variant(0), 9}, {com::Variant(2), 9}, {com::Variant("b"), 5}};
  for (auto& c : cases) {
    try {
      com::Get(tabs, "Item", c.index);
      ADD_FAILURE() << c.index.ToDisplayString();
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number) << c.index.ToDisplayString();
    }
    EXPECT_THROW(com::Call(tabs, "Remove", c.index), com::ComError);
  }
  EXPECT_THROW(com::Call(tabs, "Add", com::Variant(com::MakeObject<NoOperation>())), com::ComError);
  // Neither the failed Remove calls nor the failed Add may have changed what the collection holds.
  EXPECT_EQ(tabs->Count(), 1);
}

// A refused item is dropped as if never added: the kept ones stay in the order of adding and the
// refused one's key stays free, so asking for it is the unknown-key error.
TEST_F(SecureCollectionTest, ARefusedItemLeavesItsKeyFreeAndTheOthersInOrder) {
  com::Call(tabs, "Add", Item("", "one"), "one");
  com::Call(tabs, "Add", Item("donors/delete", "two"), "two");
  com::Call(tabs, "Add", Item("donors/view", "three"), "three");
  EXPECT_EQ(tabs->Count(), 2);
  std::string order;
  com::ForEach(com::Variant(tabs), [&](const com::Variant& v) { order += com::Get(v, "Title").ToString() + ","; });
  EXPECT_EQ(order, "one,three,");
  try {
    com::Get(tabs, "Item", "two");
    ADD_FAILURE() << "a refused item's key was taken";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 5);
  }
  // The key is free again, but the item goes to the end: it becomes number 3, after "one" and
  // "three", not the second place it was first offered for.
  EXPECT_NO_THROW(com::Call(tabs, "Add", Item("", "two again"), "two"));
  EXPECT_EQ(com::Get(com::Get(tabs, "Item", 3), "Title").ToString(), "two again");
}

// Five members in their order: Item the default member, NewEnum the enumeration member with no
// second enumerator beside it.
TEST_F(SecureCollectionTest, TheFiveMembersInOrderWithNewEnumAsTheEnumerator) {
  EXPECT_EQ(testing_support::MemberNames(*tabs), (std::vector<std::string>{"Add", "Count", "Item", "Remove", "NewEnum"}));
  // DISPID_VALUE makes Item the default member, which is what lets a script write tabs('gifts')
  // without naming it.
  EXPECT_EQ(com::DispIdOf(tabs.get(), "Item"), com::DISPID_VALUE);
  EXPECT_EQ(com::DispIdOf(tabs.get(), "NewEnum"), com::DISPID_NEWENUM);
  EXPECT_FALSE(com::HasMember(com::Variant(tabs), "_NewEnum"));
}

TEST_F(SecureCollectionTest, RemovingTheFirstCountTimesEmptiesAndEnumerationKeepsOrder) {
  for (const char* title : {"one", "two", "three"}) com::Call(tabs, "Add", Item("", title), title);
  std::string order;
  com::ForEach(com::Variant(tabs), [&](const com::Variant& v) { order += com::Get(v, "Title").ToString() + ","; });
  EXPECT_EQ(order, "one,two,three,");
  // The count is read once because Remove shrinks the collection. Tested against the live Count,
  // the loop would stop after two of the three removals, at i = 2 with one item left. Removing
  // number 1 each time works because the rest move down.
  const std::int32_t count = tabs->Count();
  for (std::int32_t i = 0; i < count; ++i) com::Call(tabs, "Remove", 1);
  EXPECT_EQ(tabs->Count(), 0);
}

}  // namespace

namespace {

// Pages walk the collection as `for (i = 1; i <= c.Count; i++) c.Item(i)`: Count reads as a number.
TEST_F(SecureCollectionTest, APageScriptReadsCountAsANumberAndCallsItem) {
  com::Call(tabs, "Add", Item("", "Summary"), "summary");
  com::Call(tabs, "Add", Item("donors/view", "Gifts"), "gifts");
  auto control = com::MakeObject<script::ScriptControl>();
  control->SetLanguage("JavaScript");
  control->AddObject("tabs", tabs.get(), std::nullopt);
  // The typeof check shows that Count reads as a value and not as a function, since the loop's
  // comparison depends on it. The last part fetches an item by key through the default member.
  EXPECT_EQ(control->Eval("var t = []; for (var i = 1; i <= tabs.Count; i++) t.push(tabs.Item(i).Title); "
                          "typeof tabs.Count + ' ' + t.join('/') + ' ' + tabs('gifts').Title")
                .ToString(),
            "number Summary/Gifts Gifts");
}

}  // namespace
