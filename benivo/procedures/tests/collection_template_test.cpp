// CollectionTemplate: negative keys for new items, the deleted list, the display order kept
// apart from the order of addition, and moves and sorts of that order.
#include <gtest/gtest.h>

#include <random>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "host_fixture.h"
#include "procedures/CollectionTemplate.h"

namespace benivo {
namespace {

using com::Variant;

// An entity as owners keep them: an id and a few properties.
class Entity : public com::Object {
 public:
  // A rank left out stays Empty, for the tests that sort by name or not at all.
  Entity(Variant id, Variant name, Variant rank = Variant()) : id_(std::move(id)), name_(std::move(name)), rank_(std::move(rank)) {}
  Variant Id() const { return id_; }
  Variant Name() const { return name_; }
  Variant Rank() const { return rank_; }
  const com::DispatchTable& Table() const override {
    // The table is built once and shared by all entities. It supplies the property names that
    // late-bound reads, such as com::Get(item, "Name"), look up.
    static const auto table = com::DispatchTable::Build<Entity>("Entity")
                                  .Get("id", &Entity::Id)
                                  .Get("Name", &Entity::Name)
                                  .Get("Rank", &Entity::Rank)
                                  .Done();
    return table;
  }

 private:
  Variant id_, name_, rank_;
};

// Every test starts with an initialized, empty collection. TearDown ends the collection before the
// host, the reverse of the order in SetUp.
class Collections : public testhost::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    coll = com::MakeObject<CollectionTemplate>();
    coll->Initialize();
  }
  void TearDown() override {
    coll->Terminate();
    HostTest::TearDown();
  }
  // Adds entities with ids 1..n named after `names`, keyed by their id.
  void Fill(std::initializer_list<const char*> names) {
    // The ids follow the order of addition, so in a freshly filled collection key 2 is also
    // position 2.
    int id = 0;
    for (const char* n : names) {
      ++id;
      // The key has to be a variable, because Add may write a new key back into it.
      Variant key(id);
      coll->Add(Variant(com::MakeObject<Entity>(Variant(id), Variant(n))), key);
    }
  }
  static std::string NameOf(const Variant& item) { return com::Get(item, "Name").ToDisplayString(); }
  // The names in display order, slot 0 as "-".
  std::string Sorted() const {
    // The array's slot 0 is Empty and items start at slot 1, hence the leading "-" in the expected
    // texts.
    Variant sorted = coll->SortedItems();
    std::string out;
    for (const Variant& v : sorted.RawArray()->items()) out += (out.empty() ? "" : ",") + (v.IsEmpty() ? std::string("-") : NameOf(v));
    return out;
  }
  std::string InOrderOfAddition() const {
    // Enumerating the collection gives the order of addition, which sorts and moves must leave
    // alone.
    std::string out;
    com::ForEach(Variant(coll), [&](const Variant& v) { out += (out.empty() ? "" : ",") + NameOf(v); });
    return out;
  }

  com::ComPtr<CollectionTemplate> coll;
};

TEST_F(Collections, NewItemsTakeTheFirstFreeNegativeKey) {
  std::vector<Variant> keys;
  for (int i = 0; i < 3; ++i) {
    // A key of 0 asks for a new one, which Add stores in this variable.
    Variant key(0);
    coll->Add(Variant(com::MakeObject<Entity>(Variant(0), Variant("new"))), key);
    keys.push_back(key);
  }
  EXPECT_EQ(keys[0].ToInt32(), -1);
  EXPECT_EQ(keys[1].ToInt32(), -2);
  EXPECT_EQ(keys[2].ToInt32(), -3);
  // The text form "FK=" looks an item up by key, where a plain number means a position.
  EXPECT_EQ(coll->Item(Variant("FK=-2")).IsObject(), true);
  coll->RemoveByKey(Variant(-2), Variant::Missing());
  Variant key(0);
  coll->Add(Variant(com::MakeObject<Entity>(Variant(0), Variant("again"))), key);
  // The removed key is free again: -1 is taken, so the search stops at -2. The next item passes
  // -1, -2 and -3 and gets -4.
  EXPECT_EQ(key.ToInt32(), -2);
  key = Variant(0);
  coll->Add(Variant(com::MakeObject<Entity>(Variant(0), Variant("next"))), key);
  EXPECT_EQ(key.ToInt32(), -4);
}

// A caller may give a negative key of its own: new items pass over it, also after RemoveAll has
// started the numbers again.
TEST_F(Collections, NewItemsPassOverANegativeKeyTheCallerGave) {
  const auto add = [this](std::int32_t given) {
    Variant key(given);
    coll->Add(Variant(com::MakeObject<Entity>(Variant(0), Variant("x"))), key);
    // Returns the key as Add left it, either the caller's own or the one assigned.
    return key.ToInt32();
  };
  // In each round -2 is taken first, so the two new items get -1 and then -3. The second round
  // shows the same numbers after RemoveAll.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(add(-2), -2);
    EXPECT_EQ(add(0), -1);
    EXPECT_EQ(add(0), -3) << "round " << round;
    coll->RemoveAll();
  }
  EXPECT_EQ(add(0), -1);
  EXPECT_EQ(add(0), -2) << "no caller's key is held any more";
}

TEST_F(Collections, KeysAreWholeNumbersAndUnique) {
  Fill({"a"});
  Variant duplicate(1);
  try {
    coll->Add(Variant(com::MakeObject<Entity>(Variant(1), Variant("b"))), duplicate);
    FAIL() << "duplicate key accepted";
  } catch (const com::ComError& e) {
    // 457 is the runtime's number for a key that is already in use.
    EXPECT_EQ(e.number(), 457);
  }
  // The refused item must not leave a trace in either the count or the display order.
  EXPECT_EQ(coll->Count(), 1);
  EXPECT_EQ(Sorted(), "-,a");
  EXPECT_EQ(NameOf(coll->ItemByKey(Variant(1))), "a");
  EXPECT_EQ(NameOf(coll->ItemByKey(Variant("1"))), "a");
  // "1" finds the item but "01" does not, so the text has to be the key's own spelling and not
  // just equal in value. Keys that find nothing give Empty, not an error.
  EXPECT_TRUE(coll->ItemByKey(Variant("01")).IsEmpty());
  EXPECT_TRUE(coll->ItemByKey(Variant(2)).IsEmpty());
  EXPECT_TRUE(coll->ItemByKey(Variant::Null()).IsEmpty());
}

TEST_F(Collections, RemovalsFeedTheDeletedListAndCloseTheGap) {
  struct Case {
    const char* what;
    std::function<void(CollectionTemplate&)> remove;
    const char* sorted;
    int deleted;
  };
  // The optional flag differs between the two calls. For Remove, false leaves the item in the
  // display order but still puts it on the deleted list. For RemoveByKey, false closes the gap in
  // the display but keeps the item off that list. A missing flag counts as true in both.
  const Case cases[] = {
      {"Remove(2)", [](CollectionTemplate& c) { c.Remove(Variant(2), Variant::Missing()); }, "-,a,c", 1},
      {"Remove(2, false)", [](CollectionTemplate& c) { c.Remove(Variant(2), Variant(false)); }, "-,a,b,c", 1},
      {"Remove by key text", [](CollectionTemplate& c) { c.Remove(Variant("FK=1"), Variant(true)); }, "-,b,c", 1},
      {"RemoveByKey", [](CollectionTemplate& c) { c.RemoveByKey(Variant(3), Variant::Missing()); }, "-,a,b", 1},
      {"RemoveByKey not kept", [](CollectionTemplate& c) { c.RemoveByKey(Variant(2), Variant(false)); }, "-,a,c", 0},
      // An explicit Empty or Null flag is False, as the language's If reads it.
      {"Remove(2, Empty)", [](CollectionTemplate& c) { c.Remove(Variant(2), Variant()); }, "-,a,b,c", 1},
      {"RemoveByKey Empty", [](CollectionTemplate& c) { c.RemoveByKey(Variant(2), Variant()); }, "-,a,c", 0},
      {"RemoveByKey Null", [](CollectionTemplate& c) { c.RemoveByKey(Variant(2), Variant::Null()); }, "-,a,c", 0},
      {"RemoveAll", [](CollectionTemplate& c) { c.RemoveAll(); }, "-", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ending and restarting the collection empties it and its deleted list, so no case sees the
    // removals of the one before.
    coll->Terminate();
    coll->Initialize();
    Fill({"a", "b", "c"});
    c.remove(*coll);
    EXPECT_EQ(Sorted(), c.sorted);
    auto deleted = coll->DeletedItems();
    ASSERT_EQ(static_cast<int>(deleted->Count()), c.deleted);
    // A single removal leaves two items even where the display still shows three.
    EXPECT_EQ(coll->Count(), std::string(c.what) == "RemoveAll" ? 0 : 2);
  }
  auto deleted = coll->DeletedItems();
  // The loop ends with the RemoveAll case, so its three deleted items are still there to be read.
  EXPECT_EQ(NameOf(deleted->Item(1)) + NameOf(deleted->Item(3)), "ac");  // RemoveAll keeps the order
}

TEST_F(Collections, MissingPositionsAndKeysChangeNothing) {
  Fill({"a", "b"});
  EXPECT_THROW(coll->Remove(Variant(3), Variant::Missing()), com::ComError);
  EXPECT_THROW(coll->RemoveByKey(Variant(9), Variant::Missing()), com::ComError);
  // Positions start at 1, so 0 is out of range.
  EXPECT_THROW(coll->Item(Variant(0)), com::ComError);
  EXPECT_EQ(coll->Count(), 2);
  // A removal that fails must not put anything on the deleted list.
  EXPECT_EQ(coll->DeletedItems()->Count(), 0u);
  EXPECT_EQ(Sorted(), "-,a,b");
}

TEST_F(Collections, MovesOneSlotOrReportsTheMoveError) {
  struct Case {
    int index;  // position of the item to move
    int sort, direction;
    const char* after;  // null: the move error
  };
  // Equal sort and direction values move the item one slot towards the front, differing ones one
  // slot towards the end. Item 1 with 0 and 1 therefore trades places with item 2. The last two
  // cases would leave the list at either end.
  const Case cases[] = {
      {1, 0, 1, "-,b,a,c"}, {1, 1, 0, "-,b,a,c"}, {2, 0, 0, "-,b,a,c"}, {2, 1, 1, "-,b,a,c"},
      {3, 0, 1, nullptr},   {1, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    coll->Terminate();
    coll->Initialize();
    Fill({"a", "b", "c"});
    // The shell outlives the restarts of the collection, so its recorded errors are cleared for
    // each case.
    app->shell->errors.clear();
    if (c.after) {
      coll->Move(Variant(c.index), c.sort, c.direction);
      EXPECT_EQ(Sorted(), c.after);
      EXPECT_TRUE(app->shell->errors.empty());
    } else {
      try {
        coll->Move(Variant(c.index), c.sort, c.direction);
        ADD_FAILURE() << "no move error";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), CollectionTemplate::kMoveError);
      }
      EXPECT_EQ(Sorted(), "-,a,b,c");
      // The failed move is both raised to the caller and recorded once in the shell.
      ASSERT_EQ(app->shell->errors.size(), 1u);
      EXPECT_EQ(app->shell->errors[0].kind, hostdouble::Shell::ErrorKind::Unexpected);
    }
  }
  // By id; an id that is not there is the move error, which a page may handle.
  coll->MoveByKey(Variant(3), 0, 0);
  // The item with id 3 stood last and has moved up one slot, past "b".
  EXPECT_EQ(Sorted(), "-,a,c,b");
  // With the page handling the stop, the same failure no longer reaches the caller, and the order
  // stays as it was.
  app->shell->pageHandlesStop = true;
  EXPECT_NO_THROW(coll->MoveByKey(Variant(42), 0, 1));
  EXPECT_EQ(Sorted(), "-,a,c,b");
}

TEST_F(Collections, SortOrdersTheDisplayAsUpperCaseTextOnly) {
  Fill({"cherry", "apple", "Banana"});
  coll->Sort("Name");
  // Compared in upper case, APPLE comes before BANANA; a plain binary comparison would put the
  // capital "Banana" first.
  EXPECT_EQ(Sorted(), "-,apple,Banana,cherry");
  EXPECT_EQ(InOrderOfAddition(), "cherry,apple,Banana");

  coll->Terminate();
  coll->Initialize();
  for (int rank : {9, 10, 2}) {
    Variant key(rank);
    coll->Add(Variant(com::MakeObject<Entity>(Variant(rank), Variant(std::to_string(rank)), Variant(rank))), key);
  }
  coll->Sort("Rank");
  // The ranks are numbers but are compared as text, so "10" comes before "2" and "2" before "9".
  EXPECT_EQ(Sorted(), "-,10,2,9");
}

TEST_F(Collections, SortOfManyKeysIsOrderedAndToleratesNullKeys) {
  // The fixed seed gives the same ranks on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 1; i <= 300; ++i) {
    // Six of the 300 ranks are Null, and the others share at most 40 values, so many keys are
    // equal.
    Variant rank = i % 50 == 0 ? Variant::Null() : Variant(std::to_string(random() % 40));
    Variant key(i);
    coll->Add(Variant(com::MakeObject<Entity>(Variant(i), Variant(std::to_string(i)), rank)), key);
  }
  coll->Sort("Rank");
  Variant sorted = coll->SortedItems();
  const auto& slots = sorted.RawArray()->items();
  // The 300 items plus the empty slot 0.
  ASSERT_EQ(slots.size(), 301u);
  std::string previous;
  for (std::size_t i = 1; i < slots.size(); ++i) {
    Variant rank = com::Get(slots[i], "Rank");
    // Nulls are passed over, so the test demands order among the other ranks without saying where
    // the Nulls go.
    if (rank.IsNull()) continue;
    // Equal neighbours are allowed. The comparison is on text, as in the sort, and the empty
    // starting text comes before every rank.
    EXPECT_LE(com::CompareBinary(previous, rank.ToString()), 0) << "slot " << i;
    previous = rank.ToString();
  }
}

TEST_F(Collections, NothingToSortBeforeTheFirstItem) {
  EXPECT_NO_THROW(coll->Sort("Name"));
  // Before the first Add the array has no slots at all, whereas after RemoveAll it still has its
  // slot 0.
  EXPECT_EQ(coll->SortedItems().RawArray()->size(), 0u);
}

TEST_F(Collections, LateBoundAddWritesTheNewKeyBack) {
  Variant key(0);
  Variant self(coll);
  // com::Ref passes the variable itself, so the assigned key gets back to the caller through the
  // late-bound call as well.
  com::Call(self, "Add", Variant(com::MakeObject<Entity>(Variant(0), Variant("x"))), com::Ref(key));
  EXPECT_EQ(key.ToInt32(), -1);
  EXPECT_EQ(NameOf(com::Get(self, "Item", 1)), "x");
  EXPECT_EQ(com::Get(self, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Get(self, "Items"), "Count").ToInt32(), 1);
}

// This test does without the fixture, because the fixture would already have called Initialize.
TEST(CollectionTemplateLifecycle, MembersNeedInitialize) {
  auto coll = com::MakeObject<CollectionTemplate>();
  try {
    coll->Count();
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 91);
  }
  // A lookup by key gives Empty even before Initialize, while Count raises error 91.
  EXPECT_TRUE(coll->ItemByKey(Variant(1)).IsEmpty());
}

}  // namespace
}  // namespace benivo
