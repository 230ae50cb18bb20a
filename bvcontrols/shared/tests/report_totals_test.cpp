// The report grid's totals: the totals document from the column information, each function
// over a group's data rows checked against hand sums, and the texts totals show.
#include <gtest/gtest.h>

#include <cmath>

#include "bvcontrols/ReportTotals.h"
#include "xml/node_list.h"

namespace bvcontrols {
namespace {

using com::Variant;

// An entry needs a visible column and a function that is neither blank nor "None" in any case.
// "True", "-1", "1" and "TRUE" all count as visible, and the element's name plays no part, since
// "other" is kept. Of the seven elements, hidden, none1, none2 and plain drop out, which leaves
// three in document order.
TEST(ReportTotalsTest, TheTotalsDocumentKeepsVisibleColumnsWithAFunction) {
  auto info = com::MakeObject<xml::Document>();
  ASSERT_TRUE(info->LoadXml(R"(<columns>
    <column field="amount" visible="True" total="Sum" type="6" aligntotal="left"/>
    <column field="count" visible="-1" total="count"/>
    <column field="hidden" visible="False" total="sum"/>
    <!-- a comment between the columns -->
    <column field="none1" visible="true" total="None"/>
    <column field="none2" visible="true" total="NONE"/>
    <column field="plain" visible="1" total=""/>
    <other field="avg" visible="TRUE" total="avg" type="5"/>
  </columns>)"));
  auto totals = BuildTotals(*info->documentElement());
  auto root = totals->documentElement();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->nodeName(), "totals");
  auto items = root->SelectNodes("total");
  ASSERT_EQ(items->length(), 3);
  struct Expected {
    const char *column, *function, *type, *align;
  } expected[] = {{"amount", "Sum", "6", "left"}, {"count", "count", "", ""}, {"avg", "avg", "5", ""}};
  for (int i = 0; i < 3; ++i) {
    auto t = items->item(i);
    // A missing attribute would read as "?", so the "" expected for count proves that type and
    // align are written even when the column has neither.
    EXPECT_EQ(t->Attribute("column").value_or("?"), expected[i].column);
    EXPECT_EQ(t->Attribute("function").value_or("?"), expected[i].function);
    EXPECT_EQ(t->Attribute("type").value_or("?"), expected[i].type);
    EXPECT_EQ(t->Attribute("align").value_or("?"), expected[i].align);
  }
}

TEST(ReportTotalsTest, FunctionsOverTheDataRowsOfAGroup) {
  // The 1000 in the heading and the footer would show up in the sum or the maximum if rows other
  // than data rows were taken in.
  const std::vector<TotalRow> mixed = {{kGroupHeading, Variant(1000)}, {kDataRow, Variant("10")}, {kDataRow, Variant("abc")},
                                       {kDataRow, Variant(20)}, {kGroupFooter, Variant(1000)}};
  const std::vector<TotalRow> negatives = {{kDataRow, Variant(-5)}, {kDataRow, Variant(-3)}};
  // No value here is a number, yet both rows count: count gives 2, while sum, min, max and avg
  // give 0.
  const std::vector<TotalRow> words = {{kDataRow, Variant("x")}, {kDataRow, Variant::Null()}};
  const std::vector<TotalRow> headingsOnly = {{kGroupHeading, Variant(4)}};
  struct Case {
    const std::vector<TotalRow>* rows;
    const char* function;
    // Only an average over no data rows has no value, because there is nothing to divide by; the
    // other functions answer 0. For the mixed rows the average is (10 + 0 + 20) / 3 = 10, while
    // min is 10 and not 0, so text is passed over there.
    std::optional<double> total;
  } cases[] = {
      {&mixed, "sum", 30},       {&mixed, "SUM", 30},       {&mixed, "count", 3},
      {&mixed, "average", 10},   // "abc" adds nothing but counts in the divisor
      {&mixed, "avg", 10},       {&mixed, "min", 10},       {&mixed, "max", 20},
      {&mixed, "median", 0},     {&negatives, "max", -3},   {&negatives, "min", -5},
      {&words, "sum", 0},        {&words, "count", 2},      {&words, "min", 0},
      {&words, "max", 0},        {&words, "avg", 0},        {&headingsOnly, "count", 0},
      {&headingsOnly, "sum", 0}, {&headingsOnly, "max", 0}, {&headingsOnly, "avg", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto total = ComputeGroupTotal(*c.rows, c.function);
    // The presence of both values is compared first and ends the test on a mismatch, so the
    // dereference below never meets an empty total.
    ASSERT_EQ(total.has_value(), c.total.has_value()) << c.function;
    if (c.total) {
      EXPECT_DOUBLE_EQ(*total, *c.total) << c.function;
    }
  }
}

TEST(ReportTotalsTest, TheTextOfATotal) {
  const std::vector<TotalRow> thirds = {{kDataRow, Variant(10)}, {kDataRow, Variant(10)}, {kDataRow, Variant(11)}};
  // 31 / 3 is shown with 15 significant digits.
  EXPECT_EQ(FormatTotal(ComputeGroupTotal(thirds, "average"), "5"), "10.3333333333333");
  EXPECT_EQ(FormatTotal(1234567.5, ""), "1234567.5");  // no group separators
  // Only the digits are looked for, because the currency sign and its place depend on the regional
  // settings.
  EXPECT_NE(FormatTotal(1234.5, "6").find("1,234.50"), std::string::npos);  // the regional currency form
  // An empty total gives empty text whatever the column's type.
  EXPECT_EQ(FormatTotal(std::nullopt, "6"), "");
  EXPECT_FALSE(FormatTotal(45000, "7").empty());
}

}  // namespace
}  // namespace bvcontrols
