// The grid model: windowed rows over a large record set, sorting (display text, nulls,
// numbers), grouping, selection across the heading switch, cell edits and tags, value lists,
// export and the layout and import files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ado/client_recordset.h"
#include "com/error.h"
#include "grid/export.h"
#include "grid/grid.h"
#include "grid/layout.h"
#include "testing/temp_dir.h"

namespace grid {
namespace {

using com::Variant;

com::ComPtr<ado::Recordset> People(std::size_t n) {
  std::vector<Variant> cells;
  cells.reserve(n * 3);
  for (std::size_t i = 0; i < n; ++i) {
    cells.emplace_back(static_cast<std::int32_t>(i + 1));
    cells.emplace_back("Name " + std::to_string(i + 1));
    cells.emplace_back(static_cast<std::int32_t>(i % 3));
  }
  return ado::MakeClientRecordset({{"id", ado::adInteger}, {"name"}, {"status", ado::adInteger}}, std::move(cells), "people");
}

class Recorder final : public GridView {
 public:
  void GridPatch(const std::string& json) override { patches.push_back(json); }
  std::vector<std::string> patches;
};

void AddColumns(Grid& g) {
  g.AddColumn("index").dataField = "id";
  g.ColumnAt(0).hidden = true;
  Column& name = g.AddColumn("name");
  name.dataField = "name";
  name.caption = "Name";
  Column& status = g.AddColumn("status");
  status.dataField = "status";
  status.caption = "Status";
}

TEST(GridWindow, AWindowOfALargeRecordSetCarriesOnlyTheRowsAskedFor) {
  Grid g;
  Recorder view;
  g.SetView(&view);
  AddColumns(g);
  g.SetDataSource(Variant(People(200000)));
  ASSERT_EQ(g.DataRowCount(), 200000u);
  ASSERT_FALSE(view.patches.empty());
  // The model the page gets holds the layout and the count, never rows.
  EXPECT_NE(view.patches.back().find("\"rows\":200000"), std::string::npos);
  EXPECT_LT(view.patches.back().size(), 2000u);
  const std::string w = g.WindowJson(150000, 3);
  const std::string rows = w.substr(w.find("\"rows\""));
  EXPECT_EQ(rows, "\"rows\":[{\"c\":[null,\"Name 150001\",\"0\"]},{\"c\":[null,\"Name 150002\",\"1\"]},"
                  "{\"c\":[null,\"Name 150003\",\"2\"]}]}");
  EXPECT_EQ(w.rfind("{\"first\":150000,", 0), 0u);
  // A window past the end is cut at the last row.
  EXPECT_NE(g.WindowJson(199999, 50).find("Name 200000"), std::string::npos);
  EXPECT_EQ(g.WindowJson(200000, 5).find("\"c\""), std::string::npos);
}

TEST(GridWindow, RedrawOffHoldsPatchesUntilItIsOnAgain) {
  Grid g;
  Recorder view;
  g.SetView(&view);
  g.SetRedraw(false);
  AddColumns(g);
  g.SetDataSource(Variant(People(10)));
  EXPECT_TRUE(view.patches.empty());
  g.SetRedraw(true);
  ASSERT_EQ(view.patches.size(), 1u);
  EXPECT_NE(view.patches[0].find("\"rows\":10"), std::string::npos);
}

struct SortCase {
  const char* name;
  std::vector<Variant> values;
  bool valueList;  // 1 → "Zeta", 2 → "alpha"
  std::int32_t sortType, order;
  std::vector<std::string> expected;  // texts in view order
};

class GridSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(GridSort, RowsComeInTheExpectedOrder) {
  const SortCase& c = GetParam();
  Grid g;
  g.SetDataMode(1);
  Column& col = g.AddColumn("v");
  if (c.valueList) {
    col.values.Add(Variant(std::int32_t{1}), Variant("Zeta"));
    col.values.Add(Variant(std::int32_t{2}), Variant("alpha"));
  }
  for (const auto& v : c.values) {
    g.AddRow();
    g.SetCellValue(static_cast<std::int64_t>(g.TotalRowCount()) - 1, 0, v);
  }
  g.Sort("v", c.order, c.sortType);
  std::vector<std::string> got;
  for (std::int64_t p = 1; p < static_cast<std::int64_t>(g.TotalRowCount()); ++p) got.push_back(g.CellText(p, 0));
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(g.ColumnAt(0).sortIndicator, c.order == 2 ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridSort,
    ::testing::Values(
        SortCase{"DisplayTextIgnoringCase", {Variant(std::int32_t{1}), Variant(std::int32_t{2}), Variant(std::int32_t{1})}, true, 1, 1,
                 {"alpha", "Zeta", "Zeta"}},
        SortCase{"NullAsABlankBeforeLetters", {Variant("b"), Variant("A"), Variant::Null()}, false, 1, 1, {"", "A", "b"}},
        SortCase{"Descending", {Variant("b"), Variant("A"), Variant("c")}, false, 1, 2, {"c", "b", "A"}},
        SortCase{"NumbersAsNumbers", {Variant(std::int32_t{10}), Variant(std::int32_t{9}), Variant(std::int32_t{100})}, false, 0, 1,
                 {"9", "10", "100"}},
        SortCase{"StableForEqualKeys", {Variant("x"), Variant("X"), Variant("a")}, false, 1, 1, {"a", "x", "X"}}),
    [](const auto& p) { return p.param.name; });

TEST(GridSort, AnUnknownColumnKeyRaisesAndKeepsTheOrder) {
  Grid g;
  AddColumns(g);
  g.SetDataSource(Variant(People(3)));
  EXPECT_THROW(g.Sort("nope", 1, 0), com::ComError);
  EXPECT_EQ(g.CellText(1, 1), "Name 1");
}

TEST(GridGroups, GroupRowsStandBeforeTheirRowsAndHoldNoRecord) {
  Grid g;
  AddColumns(g);
  g.ColumnAt(2).values.Add(Variant(std::int32_t{0}), Variant("Active"));
  g.ColumnAt(2).values.Add(Variant(std::int32_t{1}), Variant("Closed"));
  g.ColumnAt(2).values.Add(Variant(std::int32_t{2}), Variant("Lapsed"));
  g.SetDataSource(Variant(People(6)));
  g.GroupBy("status");
  ASSERT_EQ(g.Groups().size(), 3u);
  EXPECT_EQ(g.ViewRowCount(), 9u);
  EXPECT_EQ(g.DataRowCount(), 6u);
  // Heading at 0, then "Active" (records 1 and 4), "Closed" (2 and 5), "Lapsed" (3 and 6).
  ASSERT_NE(g.GroupAt(1), nullptr);
  EXPECT_EQ(g.GroupAt(1)->text, "Active");
  EXPECT_FALSE(g.RecordAt(1));
  EXPECT_EQ(g.CellText(2, 1), "Name 1");
  EXPECT_EQ(g.CellText(3, 1), "Name 4");
  EXPECT_EQ(g.GroupAt(4)->text, "Closed");
  EXPECT_EQ(g.CellText(8, 1), "Name 3");
  EXPECT_EQ(g.CellText(9, 1), "Name 6");
  EXPECT_NE(g.WindowJson(0, 1).find("\"g\":\"Active (2)\""), std::string::npos);
  g.GroupBy("");
  EXPECT_EQ(g.ViewRowCount(), 6u);
}

// Rows of a region and a city: two grouping levels with footers, as a report shows them.
void Regions(Grid& g) {
  g.SetDataMode(1);
  g.AddColumn("region");
  g.AddColumn("city");
  g.AddColumn("amount");
  const char* rows[][3] = {{"North", "Oslo", "10"}, {"South", "Rome", "5"}, {"North", "Bergen", "7"},
                           {"North", "Oslo", "20"}, {"South", "Rome", "1"}};
  for (auto& r : rows) {
    g.AddRow();
    const auto p = static_cast<std::int64_t>(g.TotalRowCount()) - 1;
    for (std::size_t c = 0; c < 3; ++c) g.SetCellValue(p, c, Variant(r[c]));
  }
}

// What the view shows, one line per row: "H<level> text", "F<level>" or the data row's cells.
std::vector<std::string> Lines(const Grid& g) {
  std::vector<std::string> lines;
  for (std::int64_t p = g.HeadingRows(); p < static_cast<std::int64_t>(g.TotalRowCount()); ++p) {
    if (const Group* grp = g.GroupAt(p)) {
      lines.push_back((g.RowKind(p) == kRowGroupFooter ? "F" : "H") + std::to_string(grp->level) +
                      (g.RowKind(p) == kRowGroupFooter ? "" : " " + grp->text));
    } else {
      lines.push_back(g.CellText(p, 1) + " " + g.CellText(p, 2));
    }
  }
  return lines;
}

TEST(GridGroups, NestedLevelsWithFootersKeepTheirRowsAndSubGroups) {
  Grid g;
  Regions(g);
  g.GroupBy("region");
  g.AddGroup("city");
  g.SetGroupFooters(true);
  EXPECT_EQ(g.GroupColumns(), (std::vector<std::string>{"region", "city"}));
  EXPECT_EQ(Lines(g), (std::vector<std::string>{"H1 North", "H2 Bergen", "Bergen 7", "F2", "H2 Oslo", "Oslo 10", "Oslo 20", "F2",
                                                "F1", "H1 South", "H2 Rome", "Rome 5", "Rome 1", "F2", "F1"}));
  // Groups come depth first; each knows its level, parent, sub-groups and all its rows.
  const auto& groups = g.Groups();
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(groups[0].children, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(groups[0].rowCount, 3u);
  EXPECT_EQ(groups[2].parent, 0);
  EXPECT_EQ(groups[2].level, 2);
  EXPECT_EQ(groups[2].rowCount, 2u);
  std::vector<std::string> oslo;
  for (std::size_t i = groups[2].firstRow; i < groups[2].firstRow + groups[2].rowCount; ++i)
    oslo.push_back(g.RecordValue(g.DataRecord(i), 2).ToString());
  EXPECT_EQ(oslo, (std::vector<std::string>{"10", "20"}));
  EXPECT_EQ(g.RowKind(0), kRowNone);
  EXPECT_EQ(g.RowKind(3), kRowData);
  EXPECT_EQ(g.DataRowCount(), 5u);

  // A sort keeps the grouping and orders the rows inside each group.
  g.Sort("amount", 2, 0);
  EXPECT_EQ(Lines(g)[5], "Oslo 20");
  EXPECT_EQ(Lines(g)[6], "Oslo 10");

  // A closed group shows its heading only; its sub-groups and footer go with it.
  g.SetGroupExpanded(0, false);
  EXPECT_EQ(Lines(g), (std::vector<std::string>{"H1 North", "H1 South", "H2 Rome", "Rome 5", "Rome 1", "F2", "F1"}));
  EXPECT_NE(g.WindowJson(0, 1).find("\"l\":1,\"x\":0"), std::string::npos);
  // A new value of a grouping column moves its row to that group; PositionOf finds it.
  g.SetGroupExpanded(0, true);
  const std::int64_t bergen = 3;  // H1 North, H2 Bergen, then its row
  ASSERT_EQ(Lines(g)[bergen - 1], "Bergen 7");
  const std::size_t record = *g.RecordAt(bergen);
  EXPECT_TRUE(g.SetCellValue(bergen, 0, Variant("South")));
  EXPECT_EQ(g.Groups()[0].rowCount, 2u);
  EXPECT_EQ(g.CellText(g.PositionOf(record), 0), "South");
  EXPECT_EQ(g.PositionOf(99), -1);
  g.SetGroupFooters(false);
  g.GroupBy("city");  // one level again
  EXPECT_EQ(Lines(g).front(), "H1 Bergen");
  EXPECT_EQ(g.Groups().size(), 3u);
  EXPECT_THROW(g.AddGroup("nope"), com::ComError);
}

// A level added with footers of its own shows them while the other levels show none; the grid's
// GroupFooters puts them under every level.
TEST(GridGroups, ALevelsOwnFootersStandOnlyUnderItsGroups) {
  Grid g;
  Regions(g);
  g.AddGroup("region", true, 0, true);
  g.AddGroup("city");
  EXPECT_EQ(Lines(g), (std::vector<std::string>{"H1 North", "H2 Bergen", "Bergen 7", "H2 Oslo", "Oslo 10", "Oslo 20", "F1",
                                                "H1 South", "H2 Rome", "Rome 5", "Rome 1", "F1"}));
  EXPECT_TRUE(g.HasFooter(0));
  EXPECT_FALSE(g.HasFooter(1));
  g.SetGroupFooters(true);
  EXPECT_TRUE(g.HasFooter(1));
  EXPECT_EQ(Lines(g).size(), 15u);
}

// A level of sort type 0 orders its groups by value, so numbers and dates come in their own
// order; sort type 1 orders them by the text they show.
TEST(GridGroups, GroupsComeInTheOrderOfTheirValuesOrOfTheirTexts) {
  const com::Date jan9{46396}, jan10{46397}, feb2026{46054};  // 1/9/2027, 1/10/2027, 2/1/2026
  struct Case {
    const char* name;
    std::vector<Variant> values;
    std::int32_t sortType;
    bool ascending;
    std::vector<std::string> groups;  // the group texts in view order
  } cases[] = {
      {"numbers by value", {Variant(std::int32_t{10}), Variant(std::int32_t{9}), Variant(100.5), Variant(std::int32_t{9})}, 0, true,
       {"9", "10", "100.5"}},
      {"numbers by value, descending", {Variant(std::int32_t{10}), Variant(std::int32_t{9}), Variant(100.5)}, 0, false,
       {"100.5", "10", "9"}},
      {"numbers by text", {Variant(std::int32_t{10}), Variant(std::int32_t{9}), Variant(100.5)}, 1, true, {"10", "100.5", "9"}},
      {"dates by value", {Variant(jan10), Variant(feb2026), Variant(jan9), Variant(jan10)}, 0, true,
       {"2/1/2026", "1/9/2027", "1/10/2027"}},
      {"dates by text", {Variant(jan10), Variant(feb2026), Variant(jan9)}, 1, true, {"1/10/2027", "1/9/2027", "2/1/2026"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g;
    g.SetDataMode(1);
    g.AddColumn("v");
    for (const auto& v : c.values) {
      g.AddRow();
      g.SetCellValue(static_cast<std::int64_t>(g.TotalRowCount()) - 1, 0, v);
    }
    g.AddGroup("v", c.ascending, c.sortType);
    std::vector<std::string> got;
    for (const Group& group : g.Groups()) got.push_back(group.text);
    EXPECT_EQ(got, c.groups);
  }
}

TEST(GridGroups, GroupRowsCarryTheTextsTheirOwnerGivesAndSortsAreAnnounced) {
  Grid g;
  Regions(g);
  g.GroupBy("region");
  g.SetGroupFooters(true);
  g.ColumnAt(1).hidden = true;
  g.SetGroupCells([&](std::size_t group, bool footer, std::vector<Grid::GroupCell>& cells) {
    cells[2] = {(footer ? "sum " : "head ") + g.Groups()[group].text, footer ? 1 : 0};
  });
  const std::string w = g.WindowJson(0, 5);
  EXPECT_NE(w.find("{\"g\":\"North (3)\",\"l\":1,\"c\":[\"\",null,\"head North\"]}"), std::string::npos);
  EXPECT_NE(w.find("{\"g\":\"\",\"l\":1,\"f\":1,\"c\":[\"\",null,{\"t\":\"sum North\",\"a\":1}]}"), std::string::npos);
  std::vector<std::string> calls;
  g.SetSortListener([&](bool after, std::size_t column) { calls.push_back((after ? "after " : "before ") + std::to_string(column)); });
  g.Sort("city", 1, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"before 1", "after 1"}));
  // A vetoed sort leaves the rows and their sort marks as they were, and is not announced.
  const std::string before = g.WindowJson(0, 5);
  g.SetSortVeto([] { return true; });
  g.Sort("city", 2, 1);
  EXPECT_EQ(g.WindowJson(0, 5), before);
  EXPECT_EQ(g.ColumnAt(1).sortIndicator, 1);
  EXPECT_EQ(calls.size(), 2u);
}

TEST(GridVirtual, RowsAreAskedOfTheOwnerBlockByBlockAndOnce) {
  Grid g;
  g.AddColumn("n");
  g.AddColumn("half").dataField = "h";
  std::vector<std::string> asked;
  g.SetVirtualFetch([&](std::size_t first, std::size_t count) {
    asked.push_back(std::to_string(first) + "+" + std::to_string(count));
    for (std::size_t r = first; r < first + count; ++r) {
      g.GiveVirtualValue(r, "n", Variant(static_cast<std::int32_t>(r)));
      g.GiveVirtualValue(r, "half", Variant(static_cast<std::int32_t>(r / 2)));
    }
  });
  g.SetVirtualRows(250);
  EXPECT_TRUE(asked.empty());  // nothing is asked before it is shown
  EXPECT_EQ(g.DataRowCount(), 250u);
  const std::string w = g.WindowJson(120, 2);
  EXPECT_NE(w.find("[\"120\",\"60\"]"), std::string::npos) << w;
  EXPECT_EQ(g.CellText(1 + 199, 0), "199");
  EXPECT_EQ(asked, std::vector<std::string>{"100+100"});
  g.Sort("n", 2, 0);  // a sort reads every row: the remaining blocks, the last one short
  EXPECT_EQ(asked, (std::vector<std::string>{"100+100", "0+100", "200+50"}));
  EXPECT_EQ(g.CellText(1, 0), "249");
  EXPECT_FALSE(g.GiveVirtualValue(250, "n", Variant(1)));
  EXPECT_FALSE(g.GiveVirtualValue(0, "nope", Variant(1)));
}

TEST(GridSelection, PositionsFollowTheHeadingSwitch) {
  Grid g;
  AddColumns(g);
  g.SetDataSource(Variant(People(5)));
  g.SelectRange(2, 3);
  g.SetCurrentRow(2);
  EXPECT_EQ(g.SelectedRows(), (std::set<std::int64_t>{2, 3}));
  g.SetHeadingRows(0);
  EXPECT_EQ(g.SelectedRows(), (std::set<std::int64_t>{1, 2}));
  EXPECT_EQ(g.CurrentRow(), 1);
  EXPECT_EQ(g.CellText(1, 1), "Name 2");
  EXPECT_THROW(g.SelectRange(4, 9), com::ComError);
  g.ClearSelection();
  EXPECT_TRUE(g.SelectedRows().empty());
}

TEST(GridSelection, TheCurrentRowMovesTheBoundRecordSet) {
  Grid g;
  AddColumns(g);
  auto rs = People(5);
  g.SetDataSource(Variant(rs));
  g.SetCurrentRow(4);
  EXPECT_EQ(rs->AbsolutePosition(), 4);
  EXPECT_EQ(rs->Value(1).ToString(), "Name 4");
}

TEST(GridEdit, UnboundCellsTakeValuesTagsAndRowDataBoundOnesRefuse) {
  Grid g;
  g.SetDataMode(1);
  g.AddColumn("a");
  g.AddColumn("b");
  g.AddRow(Variant("first"));
  g.AddRow();
  EXPECT_TRUE(g.SetCellValue(2, 1, Variant("B2")));
  g.SetCellTag(2, 1, Variant("#FF0000"));
  EXPECT_EQ(g.CellText(2, 1), "B2");
  EXPECT_EQ(g.CellTag(2, 1).ToString(), "#FF0000");
  EXPECT_EQ(g.RowData(1).ToString(), "first");
  EXPECT_TRUE(g.RowData(2).IsEmpty());
  EXPECT_THROW(g.RowData(7), com::ComError);
  EXPECT_TRUE(g.CellValue(9, 0).IsEmpty());

  Grid bound;
  AddColumns(bound);
  bound.SetDataSource(Variant(People(2)));
  EXPECT_FALSE(bound.SetCellValue(1, 1, Variant("x")));
  EXPECT_EQ(bound.CellText(1, 1), "Name 1");
}

// Rows that grow: the model tells the page which columns size rows and which rows fit every
// cell; the page's measurements are kept by record (so they follow a sort), lower than the
// default height too, and dropped when they were taken of rows that have changed since.
TEST(GridHeights, MeasuredHeightsAreKeptForTheRowsTheyWereTakenOf) {
  Grid g;
  Recorder view;
  g.SetView(&view);
  AddColumns(g);
  g.ColumnAt(1).growsRow = true;
  g.SetDataSource(Variant(People(5)));
  EXPECT_EQ(g.ModelJson().find("\"grow\""), std::string::npos) << "no growing until the grid's rows grow";
  g.SetRowsGrow(true);
  EXPECT_NE(g.ModelJson().find("\"key\":\"name\",\"caption\":\"Name\",\"width\":96,\"hidden\":false,\"align\":1,\"sort\":0,\"grow\":true}"),
            std::string::npos) << g.ModelJson();
  EXPECT_EQ(g.ModelJson().find("\"fit\""), std::string::npos);

  // View rows 0 .. 2 (positions 1 .. 3): 45 px, 12 px (below the default of 20) and none.
  g.ReportRowHeights(g.Version(), 0, {45, 12, 0});
  EXPECT_DOUBLE_EQ(g.RowHeight(1), 675);
  EXPECT_DOUBLE_EQ(g.RowHeight(2), 180) << "a one-line row lower than the default";
  EXPECT_DOUBLE_EQ(g.RowHeight(3), 300) << "nothing measured: the default";
  EXPECT_DOUBLE_EQ(g.RowHeight(0), g.HeadingHeight()) << "the heading keeps its own height";
  g.ReportRowHeights(g.Version() - 1, 3, {90});
  EXPECT_DOUBLE_EQ(g.RowHeight(4), 300) << "a report of rows that have changed since";

  // Sorted backwards, the first record's height stands at the last position.
  g.Sort("name", 2, 0);
  EXPECT_DOUBLE_EQ(g.RowHeight(5), 675);
  // Heights set by hand go to the page (view row, pixels); a fit of every row clears them.
  g.SetRowHeight(2, 600);
  EXPECT_NE(g.ModelJson().find("\"heights\":[[1,40]]"), std::string::npos) << g.ModelJson();
  g.FitRowHeights(0, static_cast<std::int64_t>(g.TotalRowCount()));
  EXPECT_NE(view.patches.back().find("\"fit\":[0,4]"), std::string::npos) << view.patches.back();
  EXPECT_EQ(view.patches.back().find("\"heights\""), std::string::npos);
  // New rows drop what was measured and fitted.
  g.SetDataSource(Variant(People(3)));
  EXPECT_DOUBLE_EQ(g.RowHeight(1), 300);
  EXPECT_EQ(view.patches.back().find("\"fit\""), std::string::npos);
}

TEST(GridValueList, FindsByValueWhateverTheNumberType) {
  ValueList list;
  list.Add(Variant(std::int32_t{1}), Variant("Active"));
  list.Add(Variant("x"), Variant::Null());
  ASSERT_NE(list.Find(Variant(1.0)), nullptr);
  EXPECT_EQ(list.Find(Variant(std::int16_t{1}))->display.ToString(), "Active");
  EXPECT_EQ(list.Find(Variant(std::int32_t{2})), nullptr);
  EXPECT_TRUE(list.Find(Variant("x"))->display.IsNull());

  // The text form: "value=display" pieces, or displays numbered by position (blanks keep theirs).
  ValueList coded, plain;
  coded.AddFromText("1=Yes;2=No");
  plain.AddFromText("Red; ;Blue;a=b=c");
  EXPECT_EQ(coded.Find(Variant(std::int32_t{2}))->display.ToString(), "No");
  EXPECT_EQ(plain.Count(), 3u);
  EXPECT_EQ(plain.Find(Variant(std::int32_t{0}))->display.ToString(), "Red");
  EXPECT_EQ(plain.Find(Variant(std::int32_t{2}))->display.ToString(), "Blue");
  EXPECT_EQ(plain.Find(Variant(std::int32_t{3}))->display.ToString(), "a=b=c");
  EXPECT_THROW(coded.AddFromText("x=Maybe"), com::ComError);
}

TEST(GridExport, CsvQuotesAndHtmlEscapesWhatTheGridShows) {
  Grid g;
  g.SetDataMode(1);
  g.AddColumn("hidden").hidden = true;
  g.AddColumn("name").caption = "Name";
  g.AddColumn("note").caption = "Note, long";
  g.AddRow();
  g.SetCellValue(1, 0, Variant("secret"));
  g.SetCellValue(1, 1, Variant("O\"Hara"));
  g.SetCellValue(1, 2, Variant("<b>x</b>"));
  EXPECT_EQ(ExportText(g, kExportCsv), "Name,\"Note, long\"\r\n\"O\"\"Hara\",<b>x</b>\r\n");
  const std::string html = ExportText(g, kExportHtml);
  EXPECT_NE(html.find("<td>O&quot;Hara</td><td>&lt;b&gt;x&lt;/b&gt;</td>"), std::string::npos);
  EXPECT_EQ(html.find("secret"), std::string::npos);
  EXPECT_THROW(ExportText(g, 9), com::ComError);

  testing_support::TempDir dir;
  const std::string path = (dir.path() / "out.csv").string();
  ExportGrid(g, path, kExportCsv);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_THROW(ExportGrid(g, (dir.path() / "no" / "such" / "x.csv").string(), kExportCsv), com::ComError);
}

// A printed group row carries what its owner shows under the columns (the report grid's
// totals), beside or below its caption, aligned as on screen.
TEST(GridExport, GroupRowsPrintTheirOwnersTextsUnderTheirColumns) {
  struct Case {
    const char* name;
    bool footers;
    std::size_t column;  // where the owner puts its text; 3: nowhere
    std::int32_t align;
    std::vector<std::string> rows;  // the North group's rows of the table
  } cases[] = {
      {"beside the caption", false, 2, 3, {"<tr><td colspan=\"2\"><b>North</b></td><td align=\"right\">t North</td></tr>"}},
      {"the column's alignment", false, 1, 0, {"<tr><td colspan=\"1\"><b>North</b></td><td>t North</td><td></td></tr>"}},
      {"under the first column", false, 0, 2,
       {"<tr><td colspan=\"3\"><b>North</b></td></tr>", "<tr><td align=\"center\">t North</td><td></td><td></td></tr>"}},
      {"in the footer", true, 2, 1,
       {"<tr><td colspan=\"2\"><b>North</b></td><td>t North</td></tr>", "<tr><td colspan=\"2\"></td><td>t North</td></tr>"}},
      {"no texts", true, 3, 0, {"<tr><td colspan=\"3\"><b>North</b></td></tr>"}},  // the footer names no group
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g;
    Regions(g);
    g.GroupBy("region");
    g.SetGroupFooters(c.footers);
    g.SetGroupCells([&](std::size_t group, bool, std::vector<Grid::GroupCell>& cells) {
      if (c.column < cells.size()) cells[c.column] = {"t " + g.Groups()[group].text, c.align};
    });
    const std::string html = ExportText(g, kExportHtml);
    // The group rows before the South group's: every line naming North but its data rows.
    std::vector<std::string> north;
    std::istringstream lines(html);
    for (std::string line; std::getline(lines, line) && line.find("South") == std::string::npos;)
      if (line.find("North") != std::string::npos && line.find("<td>North</td>") == std::string::npos)
        north.push_back(line.substr(0, line.size() - 1));
    EXPECT_EQ(north, c.rows);
    EXPECT_NE(html.find("<td>North</td><td>Oslo</td><td>10</td>"), std::string::npos);  // data rows as before
  }
}

TEST(GridLayout, TheLayoutFileSetsHeightsAndStyles) {
  Grid g;
  LoadLayoutText(g, "# list view\nheadingheight = 400\nrowheight=255\nwordwrap=1\nstyle.Selection.back = #316AC5\n");
  EXPECT_EQ(g.HeadingHeight(), 400);
  EXPECT_EQ(g.DefaultRowHeight(), 255);
  EXPECT_TRUE(g.WordWrap());
  EXPECT_EQ(g.Styles().at("style.selection.back"), "#316AC5");
  EXPECT_THROW(LoadLayoutFile(g, "/no/such/listview.sgl"), com::ComError);
}

TEST(GridLayout, ImportBuildsColumnsAndRowsAndRefusesABrokenDocument) {
  Grid g;
  ImportXmlText(g, R"(<grid heading="0"><column key="a" caption="A" width="900"/><column key="b"/>
                     <row data="7"><cell>one</cell><cell tag="#00FF00">two</cell></row><row><cell>three</cell></row></grid>)");
  EXPECT_EQ(g.HeadingRows(), 0);
  EXPECT_EQ(g.ColumnCount(), 2u);
  EXPECT_EQ(g.ColumnAt(0).width, 900);
  EXPECT_EQ(g.ViewRowCount(), 2u);
  EXPECT_EQ(g.CellText(0, 1), "two");
  EXPECT_EQ(g.CellTag(0, 1).ToString(), "#00FF00");
  EXPECT_EQ(g.RowData(0).ToString(), "7");
  EXPECT_EQ(g.CellText(1, 0), "three");
  EXPECT_THROW(ImportXmlText(g, "<grid><row>"), com::ComError);
  EXPECT_THROW(ImportXmlText(g, "<other/>"), com::ComError);
}

}  // namespace
}  // namespace grid
