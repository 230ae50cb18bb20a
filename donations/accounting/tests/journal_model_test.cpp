// The journal entries of a post as automation objects: the entries' keyed store and sorted
// array through adds, removals and a sort, the lines' collection made once, and the read-only
// object types.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "accounting/JournalModel.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"

namespace donations::accounting {
namespace {

std::uint32_t RaisedNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const com::ComError& e) {
    return static_cast<std::uint32_t>(e.number());
  }
  return 0;
}

com::ComPtr<QBJournalEntry> Entry(const std::string& key, const std::string& customer) {
  auto e = com::MakeObject<QBJournalEntry>();
  e->SetKey(key);
  e->SetCustomerName(customer);
  return e;
}

// The keys of the sorted array's slots 1.., and whether slot 0 is empty.
std::vector<std::string> SortedKeys(const QBJournalEntries& entries, bool& slotZeroEmpty) {
  const com::Variant array = entries.SortedItems();
  const com::SafeArray& a = *array.RawArray();
  std::vector<std::string> keys;
  slotZeroEmpty = a.items().empty() ? false : a.items()[0].IsEmpty();
  for (std::size_t i = 1; i < a.items().size(); ++i) keys.push_back(com::Get(a.items()[i], "Key").ToString());
  return keys;
}

class JournalModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [key, customer] : std::vector<std::pair<std::string, std::string>>{
             {"Gift7", "Mairi Fraser"}, {"Gift3", "Ann O'Neill"}, {"Pledge9", "Bo Lee"}})
      entries->Add(com::Variant(com::ComPtr<com::IDispatch>(Entry(key, customer))), com::Variant(key));
  }
  std::vector<std::string> Sorted() {
    bool zero = false;
    auto keys = SortedKeys(*entries, zero);
    EXPECT_TRUE(zero);
    return keys;
  }
  com::ComPtr<QBJournalEntries> entries = com::MakeObject<QBJournalEntries>();
};

TEST_F(JournalModelTest, AddsFillTheStoreAndTheSortedArrayInTheirOrder) {
  EXPECT_EQ(entries->Count(), 3);
  EXPECT_EQ(Sorted(), (std::vector<std::string>{"Gift7", "Gift3", "Pledge9"}));
  // The store's keys carry the prefix: by key only through ItemByKey, by the stored text through Item.
  EXPECT_EQ(com::Get(entries->ItemByKey(com::Variant("Gift3")), "CustomerName").ToString(), "Ann O'Neill");
  EXPECT_EQ(com::Get(entries->Item(com::Variant("FK=Gift3")), "CustomerName").ToString(), "Ann O'Neill");
  EXPECT_EQ(com::Get(entries->Item(com::Variant(3)), "Key").ToString(), "Pledge9");
  EXPECT_TRUE(entries->ItemByKey(com::Variant("Gift4")).IsNothing());
  EXPECT_NE(RaisedNumber([&] { entries->Item(com::Variant("Gift3")); }), 0u);
  EXPECT_NE(RaisedNumber([&] { entries->Item(com::Variant(4)); }), 0u);
  // A key in use is refused and nothing changes.
  EXPECT_EQ(RaisedNumber([&] { entries->Add(com::Variant(com::ComPtr<com::IDispatch>(Entry("Gift7", "X"))),
                                            com::Variant("Gift7")); }),
            457u);
  EXPECT_EQ(entries->Count(), 3);
  EXPECT_EQ(Sorted(), (std::vector<std::string>{"Gift7", "Gift3", "Pledge9"}));
}

TEST_F(JournalModelTest, RemovalsRebuildTheSortedArrayInItsOrder) {
  struct Case {
    const char* what;
    std::function<void()> remove;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"by position", [&] { entries->Remove(com::Variant(2)); }, {"Gift7", "Pledge9"}},
      {"by stored key", [&] { entries->Remove(com::Variant("FK=Pledge9")); }, {"Gift7", "Gift3"}},
      {"by key", [&] { entries->RemoveByKey(com::Variant("Gift7")); }, {"Gift3", "Pledge9"}},
  };
  for (const auto& c : cases) {
    entries = com::MakeObject<QBJournalEntries>();
    SetUp();
    entries->Sort("CustomerName");  // Ann, Bo, Mairi
    c.remove();
    EXPECT_EQ(entries->Count(), 2) << c.what;
    std::vector<std::string> expected;
    for (const char* k : {"Gift3", "Pledge9", "Gift7"})
      if (std::find(c.left.begin(), c.left.end(), k) != c.left.end()) expected.push_back(k);
    EXPECT_EQ(Sorted(), expected) << c.what;
  }
  entries->RemoveAll();
  EXPECT_EQ(entries->Count(), 0);
  EXPECT_TRUE(Sorted().empty());
  EXPECT_EQ(RaisedNumber([&] { entries->Remove(com::Variant(1)); }), 9u);
}

// Two entries stored under different keys but carrying one `Key`: removing one takes both out of
// the sorted array. A later add still lands in a slot right after what is left, with no empty
// slot between, so a removal or sort that reads every slot goes on working.
TEST_F(JournalModelTest, AnAddAfterASharedKeyRemovalLeavesNoEmptySlot) {
  entries->Add(com::Variant(com::ComPtr<com::IDispatch>(Entry("Gift3", "Cy Twin"))), com::Variant("Gift3b"));
  entries->RemoveByKey(com::Variant("Gift3"));
  EXPECT_EQ(entries->Count(), 3);
  EXPECT_EQ(Sorted(), (std::vector<std::string>{"Gift7", "Pledge9"}));
  entries->Add(com::Variant(com::ComPtr<com::IDispatch>(Entry("Gift5", "Dee Park"))), com::Variant("Gift5"));
  EXPECT_EQ(Sorted(), (std::vector<std::string>{"Gift7", "Pledge9", "Gift5"}));
  entries->Sort("CustomerName");
  EXPECT_EQ(Sorted(), (std::vector<std::string>{"Pledge9", "Gift5", "Gift7"}));
  entries->Remove(com::Variant("FK=Pledge9"));
  EXPECT_EQ(Sorted(), (std::vector<std::string>{"Gift5", "Gift7"}));
}

TEST_F(JournalModelTest, SortOrdersTheArrayAsTextAndLeavesTheStore) {
  entries->Sort("CustomerName");
  EXPECT_EQ(Sorted(), (std::vector<std::string>{"Gift3", "Pledge9", "Gift7"}));
  std::vector<std::string> walked;
  com::ForEach(com::Variant(com::ComPtr<com::IDispatch>(entries)),
               [&](const com::Variant& e) { walked.push_back(com::Get(e, "Key").ToString()); });
  EXPECT_EQ(walked, (std::vector<std::string>{"Gift7", "Gift3", "Pledge9"}));
  EXPECT_EQ(entries->Items()->Count(), 3u);
  // A new entry goes to the end of the sorted array, whatever its name.
  entries->Add(com::Variant(com::ComPtr<com::IDispatch>(Entry("Gift1", "Aaron Abel"))), com::Variant("Gift1"));
  EXPECT_EQ(Sorted(), (std::vector<std::string>{"Gift3", "Pledge9", "Gift7", "Gift1"}));
}

TEST(JournalModel, EntriesAndLinesAnswerTheirPropertiesByName) {
  auto entry = com::MakeObject<QBJournalEntry>();
  com::ComPtr<com::IDispatch> e(entry);
  EXPECT_EQ(com::Get(e, "ObjectType").ToString(), "QBJournalEntry");
  EXPECT_NE(RaisedNumber([&] { com::Put(e, "ObjectType", std::string("x")); }), 0u);
  // The lines are made once: two reads give the same empty collection.
  const auto first = com::Get(e, "JournalAccounts").ToDispatch();
  EXPECT_EQ(first.get(), com::Get(e, "JournalAccounts").ToDispatch().get());
  EXPECT_EQ(entry->JournalAccounts()->Count(), 0u);
  EXPECT_EQ(RaisedNumber([&] { entry->SetJournalAccounts(com::Variant(std::string("lines"))); }), 13u);
  auto lines = com::MakeObject<com::Collection>();
  entry->SetJournalAccounts(com::Variant(com::ComPtr<com::IDispatch>(lines)));
  EXPECT_EQ(entry->JournalAccounts().get(), lines.get());

  auto line = com::MakeObject<QBJournalAccount>();
  com::ComPtr<com::IDispatch> l(line);
  EXPECT_EQ(com::Get(l, "ObjectType").ToString(), "QBJournalAccount");
  EXPECT_NE(RaisedNumber([&] { com::Put(l, "ObjectType", std::string("x")); }), 0u);
  // Values are stored in their own types.
  com::Put(l, "Amount", std::string("12.345"));
  com::Put(l, "FundId", std::string("7"));
  com::Put(l, "IncomeLine", 1);
  EXPECT_EQ(line->Amount().scaled, 123450);
  EXPECT_EQ(line->FundId(), 7);
  EXPECT_TRUE(line->IncomeLine());
  EXPECT_FALSE(line->Posted());

  // The entries' list has no default member: its entries are reached through Item by name.
  com::ComPtr<com::IDispatch> entries(com::MakeObject<QBJournalEntries>());
  EXPECT_NE(com::DispIdOf(entries.get(), "Item"), com::DISPID_VALUE);
}

}  // namespace
}  // namespace donations::accounting
