// The smart entry rules that need no grid, as tables: value-list texts, the commit check by
// column type, design widths, relative default dates with the DateAdd intervals, multiselect
// pairs.
#include <gtest/gtest.h>

#include "EntryValues.h"
#include "com/convert.h"
#include "com/error.h"

namespace bvcontrols::smartentry {
namespace {

std::string Show(const std::vector<ListItem>& items) {
  std::string s;
  for (const auto& i : items) s += "(" + i.value + "," + i.text + ")";
  return s;
}

TEST(EntryValuesTest, ListTextsGiveTheirItems) {
  const struct {
    const char* text;
    const char* items;
  } cases[] = {
      {"1=One;2=Two;", "(1,One)(2,Two)"},
      {"1=One;2=Two", "(1,One)"},         // the text after the last ";" is no entry
      {"=;A;B;", "(,)(A,A)(B,B)"},
      {";;", ""},
      {"a=b=c;", "(a,b)"},
      {"=X;", "(,)"},                     // "=" first: an empty item whatever follows
      {"", ""},
      {"Only", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(ParseListText(c.text)), c.items) << c.text;
}

TEST(EntryValuesTest, CommittedValuesAreCheckedByTheColumnsType) {
  const struct {
    com::Variant value;
    std::int32_t type, editor;
    bool wrong;
  } cases[] = {
      {com::Variant("abc"), 3, 0, true},
      {com::Variant("12"), 3, 0, false},
      {com::Variant("abc"), 3, 4, false},  // a drop-down list's number is not tested
      {com::Variant("abc"), 5, 0, true},
      {com::Variant("1.5"), 5, 0, false},
      {com::Variant("12.50"), 6, 0, false},
      {com::Variant("twelve"), 6, 0, true},
      // A thousands mark stands only between groups of three digits: "2,5" is not 25.
      {com::Variant("1,250.50"), 6, 0, false},
      {com::Variant("2,5"), 6, 0, true},
      {com::Variant("1,2345"), 5, 0, true},
      {com::Variant("12.5,0"), 6, 0, true},
      {com::Variant("1/2/2009"), 7, 0, false},
      {com::Variant("31/31/2009"), 7, 0, true},
      {com::Variant("   "), 7, 0, false},  // blank is never wrong
      {com::Variant(""), 3, 0, false},
      {com::Variant::Null(), 5, 0, false},
      {com::Variant("anything"), 8, 0, false},
      {com::Variant("maybe"), 11, 4, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CommitIsWrong(c.value, c.type, c.editor), c.wrong) << c.value.ToDisplayString() << " type " << c.type;
}

TEST(EntryValuesTest, DesignWidthsAreTenTimesTheNumberRoundedToEven) {
  const struct {
    com::Variant width;
    double twips;
  } cases[] = {{com::Variant("12.5"), 125}, {com::Variant("7"), 70}, {com::Variant("12.25"), 122}, {com::Variant("12.75"), 128},
               {com::Variant("wide"), 0}, {com::Variant(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(WidthTwips(c.width), c.twips) << c.width.ToDisplayString();
}

TEST(EntryValuesTest, RelativeDatesMoveTodayByTheirInterval) {
  double today = 0, expect = 0;
  ASSERT_TRUE(com::DateFromParts({2024, 1, 31}, today));
  auto day = [](int y, int m, int d) {
    double v = 0;
    com::DateFromParts({y, m, d}, v);
    return v;
  };
  const struct {
    const char* text;
    std::optional<double> result;
  } cases[] = {
      {"today|add|7|d", day(2024, 2, 7)},
      {"x|add|1|m", day(2024, 2, 29)},   // the last day of a shorter month
      {"x|back|2|d", day(2024, 1, 29)},
      {"x|add|1|yyyy", day(2025, 1, 31)},
      {"x|Add|1|yyyy", day(2023, 1, 31)},  // only "add" exactly counts forwards
      {"x|add|1|q", day(2024, 4, 30)},
      {"x|add|2|ww", day(2024, 2, 14)},
      {"x|add|3|w", day(2024, 2, 3)},
      {"x|add|3|y", day(2024, 2, 3)},
      {"x|add|q|d", std::nullopt},         // a count that is no number
      {"x|add|1|fortnight", std::nullopt},
      {"x|add|1", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = RelativeDate(c.text, today);
    ASSERT_EQ(got.has_value(), c.result.has_value()) << c.text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.result) << c.text;
    }
  }
  ASSERT_TRUE(RelativeDate("x|add|6|h", today));
  expect = today + 0.25;
  EXPECT_DOUBLE_EQ(*RelativeDate("x|add|6|h", today), expect);
  EXPECT_DOUBLE_EQ(*RelativeDate("x|add|90|n", today), today + 90.0 / 1440);
}

TEST(EntryValuesTest, MultiselectPairsSplitIntoIdsAndNames) {
  const Multiselect m = SplitMultiselect("3||Board::7||Volunteers");
  EXPECT_EQ(m.ids, "3;7");
  EXPECT_EQ(m.names, "Board, Volunteers");
  EXPECT_EQ(SplitMultiselect("9||Solo").ids, "9");
  EXPECT_THROW(SplitMultiselect("3||Board::7"), com::ComError);
}

}  // namespace
}  // namespace bvcontrols::smartentry
