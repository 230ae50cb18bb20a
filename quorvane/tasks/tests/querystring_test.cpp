// Query strings and string lists: the parse rules, lookup by name and position, and the
// list's joined and positional reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tasks/QueryString.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"

namespace quorvane {
namespace {

using Lists = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Pairs in a vector rather than a map, so that comparing also checks the order of the names.
Lists Contents(const QueryString& q) {
  Lists out;
  for (const auto& name : q.names()) out.emplace_back(name, q.Find(name)->strings());
  return out;
}

// The first name runs up to the first =, so an & before it belongs to the name, as in a&b. After a
// value, & starts the next pair, and a pair without = gets an empty value. Escapes are hexadecimal
// in either case: %4F is 4 * 16 + 15 = 79, the letter O. For the Ä case the digit is the code of
// ä, 228, less 87, which gives 141.
TEST(QueryStringParse, SplitsAndDecodesAsTheShellDoes) {
  struct Case {
    const char* text;
    Lists expected;
  } cases[] = {
      {"?id=12&tab=2", {{"id", {"12"}}, {"tab", {"2"}}}},
      {"?g=1&g=2", {{"g", {"1", "2"}}}},
      {"?a", {{"a", {""}}}},
      {"?a=1&b", {{"a", {"1"}}, {"b", {""}}}},
      {"?a&b=1", {{"a&b", {"1"}}}},
      {"?a=1=2", {{"a", {"1=2"}}}},
      {"?n=J%4Fhn+Doe", {{"n", {"JOhn Doe"}}}},
      {"?n=J%4fhn", {{"n", {"JOhn"}}}},
      {"?e=%C3%A9", {{"e", {"\xC3\x83\xC2\xA9"}}}},  // two units, U+00C3 U+00A9
      {"?x=%\xC3\x84" "1", {{"x", {"\xE0\xA3\x91"}}}},  // "Ä" counts as "ä": 16 * 141 + 1 is U+08D1
      {"?a=1&", {{"a", {"1"}}, {"", {""}}}},
      {"?p=50%", {{"p", {"50%"}}}},
      {"xid=7", {{"id", {"7"}}}},  // the first character is always skipped
      {"", {}},
  };
  for (const auto& c : cases) {
    auto q = com::MakeObject<QueryString>();
    q->Parse(c.text);
    EXPECT_EQ(Contents(*q), c.expected) << c.text;
    // Count is the number of distinct names, not of values: ?g=1&g=2 counts as one.
    EXPECT_EQ(q->Count(), static_cast<std::int32_t>(c.expected.size())) << c.text;
  }
}

TEST(QueryStringParse, ParsingAgainStartsFromEmpty) {
  auto q = com::MakeObject<QueryString>();
  q->Parse("?a=1");
  q->Parse("?b=2");
  EXPECT_EQ(Contents(*q), (Lists{{"b", {"2"}}}));
}

// The inner Item picks a string list by name or position, and the outer one, without an index,
// reads its joined text. The third name is the text 1, so that the number 1 (first position, value
// 5) and the text "1" (value one) give different answers.
TEST(QueryStringItem, NamesAndPositions) {
  auto q = com::MakeObject<QueryString>();
  q->Parse("?id=5&Id=6&1=one");
  com::Variant qs(q);
  EXPECT_EQ(com::Get(com::Get(qs, "Item", "id"), "Item").ToString(), "5");
  EXPECT_EQ(com::Get(com::Get(qs, "Item", "Id"), "Item").ToString(), "6");  // case-sensitive
  EXPECT_EQ(com::Get(com::Get(qs, "Item", 1), "Item").ToString(), "5");
  EXPECT_EQ(com::Get(com::Get(qs, "Item", "1"), "Item").ToString(), "one");  // a text is a name
  com::Variant two(std::int32_t{2});
  EXPECT_EQ(com::Get(com::Get(qs, "Item", com::Variant::ByRef(two)), "Count").ToInt32(), 1)
      << "a by-reference number is looked up as the name \"2\", which answers an empty list";
  // An unknown name is no error: it answers a list without strings.
  EXPECT_EQ(com::Get(com::Get(qs, "Item", "missing"), "Count").ToInt32(), 0);
  // The lookup of the missing name added nothing; the names are still id, Id and 1.
  EXPECT_EQ(q->Count(), 3);
}

// With one name, only position 1 exists, so 0 and 2 lie just outside on either side. An empty
// index gets the same error as these.
TEST(QueryStringItem, BadPositions) {
  auto q = com::MakeObject<QueryString>();
  q->Parse("?a=1");
  for (const com::Variant& index : {com::Variant(std::int32_t{0}), com::Variant(std::int32_t{2}), com::Variant()}) {
    EXPECT_EQ(q->Item(index).hr, com::DISP_E_BADINDEX);
  }
  // Only the failure is required for Null, not a particular code.
  EXPECT_TRUE(com::Failed(q->Item(com::Variant::Null()).hr));
}

TEST(QueryStringAdd, ExistingNameIsRefusedWithText) {
  auto q = com::MakeObject<QueryString>();
  q->Parse("?a=1");
  // Clears what earlier calls may have left, so that the text read below comes from this Add.
  com::ClearErrorInfo();
  // S_FALSE does not count as a failure; the explanation reaches the caller through the error info
  // alone.
  EXPECT_EQ(q->Add("a").hr, com::S_FALSE);
  auto info = com::TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, "Item already exists");
  EXPECT_EQ(q->Add("b").hr, com::S_OK);
  EXPECT_EQ(q->Count(), 1);
}

// A name holds the place where it first appeared: b comes once, before a, though it has a second
// value after it.
TEST(QueryStringEnum, NamesInOrderFromACopy) {
  auto q = com::MakeObject<QueryString>();
  q->Parse("?b=1&a=2&b=3");
  std::vector<std::string> names;
  com::ForEach(com::Variant(q), [&](const com::Variant& v) { names.push_back(v.ToString()); });
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a"}));
}

// Without an index Item joins all strings with a comma and a space; with one it counts from 1.
// Positions outside 1 to 3 answer E_INVALIDARG here, where a query string answers DISP_E_BADINDEX.
TEST(Stringlist, JoinedPositionalAndEnumerated) {
  auto list = com::MakeObject<Stringlist>();
  for (const char* s : {"a", "b", "c"}) list->Append(s);
  com::Variant v(list);
  EXPECT_EQ(com::Get(v, "Item").ToString(), "a, b, c");
  EXPECT_EQ(com::Get(v, "Item", 2).ToString(), "b");
  EXPECT_EQ(list->Item(com::Variant(std::int32_t{0})).hr, com::E_INVALIDARG);
  EXPECT_EQ(list->Item(com::Variant(std::int32_t{4})).hr, com::E_INVALIDARG);
  EXPECT_EQ(com::Get(v, "Count").ToInt32(), 3);
  std::vector<std::string> all;
  com::ForEach(v, [&](const com::Variant& s) { all.push_back(s.ToString()); });
  EXPECT_EQ(all, (std::vector<std::string>{"a", "b", "c"}));
  // An empty list answers an Empty variant and not an empty text.
  EXPECT_TRUE(com::MakeObject<Stringlist>()->Item(com::Variant::Missing()).value.IsEmpty());
}

}  // namespace
}  // namespace quorvane
