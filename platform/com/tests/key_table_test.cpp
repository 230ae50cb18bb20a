// KeyTable: the collection's key index kept right through growth, inserts and removals anywhere
// (which renumber positions) and the deletions inside probe runs, checked against a plain model.
#include "com/key_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "com/strings.h"

namespace com {
namespace {

// The model: a key (or none) per position, found by a linear case-blind search.
struct Model {
  std::vector<std::optional<std::string>> keys;
  std::size_t Find(std::string_view key) const {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] && EqualsNoCase(*keys[i], key)) return i;
    return KeyTable::npos;
  }
};

void ExpectSame(const KeyTable& table, const Model& model, int keySpace, const std::string& tail) {
  for (std::size_t i = 0; i < model.keys.size(); ++i) {
    auto key = table.KeyAt(i);
    ASSERT_EQ(key.has_value(), model.keys[i].has_value()) << "position " << i;
    if (key) {
      EXPECT_EQ(*key, *model.keys[i]);
      EXPECT_EQ(table.Find(*key), i);
    }
  }
  for (int k = 0; k < keySpace; ++k) {
    const std::string upper = "KEY-" + std::to_string(k) + tail;
    ASSERT_EQ(table.Find(upper), model.Find(upper)) << upper;
  }
}

TEST(KeyTableTest, StaysRightThroughInsertsAndRemovalsAnywhere) {
  // Each case: the share of inserts in the middle and of removals, over a key space small enough
  // that duplicates are refused often and probe runs hold removed keys' neighbours; keys short,
  // or long enough that the removed ones' texts are packed away many times over.
  struct Case {
    int middleInserts, removals, keySpace, keyLength;
  } cases[] = {{0, 0, 5000, 0}, {0, 40, 300, 0}, {50, 30, 300, 0}, {20, 45, 40, 0}, {30, 48, 200, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.middleInserts << "/" << c.removals << "/" << c.keySpace << "/" << c.keyLength);
    const std::string lower(static_cast<std::size_t>(c.keyLength), 'x'), upper(static_cast<std::size_t>(c.keyLength), 'X');
    std::mt19937 random(7);
    KeyTable table;
    Model model;
    for (int step = 0; step < 4000; ++step) {
      const int roll = static_cast<int>(random() % 100);
      if (roll < c.removals && !model.keys.empty()) {
        const std::size_t pos = random() % model.keys.size();
        table.Erase(pos);
        model.keys.erase(model.keys.begin() + static_cast<std::ptrdiff_t>(pos));
        continue;
      }
      const std::size_t pos =
          static_cast<int>(random() % 100) < c.middleInserts ? random() % (model.keys.size() + 1) : model.keys.size();
      std::optional<std::string> key;
      if (random() % 8 != 0) key = "key-" + std::to_string(random() % static_cast<unsigned>(c.keySpace)) + lower;
      const bool fresh = !key || model.Find(*key) == KeyTable::npos;
      ASSERT_EQ(table.Insert(pos, key), fresh);
      if (fresh) model.keys.insert(model.keys.begin() + static_cast<std::ptrdiff_t>(pos), key);
      if (step % 500 == 0) ExpectSame(table, model, c.keySpace, upper);
    }
    ExpectSame(table, model, c.keySpace, upper);
    table.Clear();
    EXPECT_EQ(table.Find("key-1"), KeyTable::npos);
    EXPECT_TRUE(table.Insert(0, "KEY-1"));
    EXPECT_EQ(table.Find("key-1"), 0u);
  }
}

}  // namespace
}  // namespace com
