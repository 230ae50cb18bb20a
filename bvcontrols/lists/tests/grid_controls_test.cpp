// The list grid through the fake control site: row numbers with and without the heading,
// selection events, sorting and its lock, double clicks, keys, special column types (links,
// sanitised HTML, short dates and times), the view-state string, and the controls' safety
// answer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bvcontrols/ListControl.h"
#include "bvcontrols/QueryBuilderDetails.h"
#include "bvcontrols/SmartListView.h"
#include "bvcontrols/ObjectSafety.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "fakes.h"
#include "grid/export.h"
#include "testing/temp_dir.h"
#include "web/fake_control_site.h"

namespace bvcontrols::test {
namespace {

constexpr const char* kThreeRows = R"(<grid>
  <column key="Name" caption="Name" width="2000"/><column key="City" caption="City" width="1500"/>
  <row data="a"><cell>b</cell><cell>Boston</cell></row>
  <row data="b"><cell>A</cell><cell>Austin</cell></row>
  <row data="c"><cell/><cell>Cleveland</cell></row></grid>)";

class ListControlTest : public ::testing::Test {
 protected:
  ListControlTest() {
    list = com::MakeObject<ListControl>();
    site = std::make_shared<web::FakeControlSite>();
    site->Load(*list, "List1");
    list->ImportXMLString(Variant(kThreeRows));
    site->events.clear();
  }
  void Notify(const char* name, Variant a = {}, Variant b = {}, Variant c = {}, Variant d = {}, Variant e = {},
              Variant f = {}, Variant g = {}) {
    list->GridNotify(name, a, b, c, d, e, f, g);
  }
  void Press(const char* kind, std::int32_t button, std::int32_t area, std::int64_t position, const char* key) {
    Notify(kind, Variant(button), Variant(std::int32_t{0}), Variant(std::int32_t{5}), Variant(std::int32_t{5}), Variant(area),
           Variant(position), Variant(key));
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto& e : site->events) out.push_back(e.name + (e.args.empty() ? "" : "(" + ArgsText(e.args) + ")"));
    return out;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (std::int32_t r = 1; r <= list->RowCount(); ++r) out.push_back(list->GetRowValue(Variant(r), Variant(std::int32_t{0})).ToString());
    return out;
  }

  com::ComPtr<ListControl> list;
  std::shared_ptr<web::FakeControlSite> site;
};

struct HeadingCase {
  bool heading;
  std::int64_t gridPosition;
};

class ListControlRows : public ListControlTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(ListControlRows, RowOneIsTheFirstDataRowWhetherOrNotTheHeadingShows) {
  list->SetShowHeading(Variant(GetParam().heading));
  list->SelectRow(Variant(std::int32_t{1}));
  EXPECT_EQ(*list->GridModel().SelectedRows().begin(), GetParam().gridPosition);
  EXPECT_EQ(list->SelectedRowPosition().ToInt32(), 1);
  EXPECT_EQ(list->GetRowValue(Variant(std::int32_t{1}), Variant(std::int32_t{1})).ToString(), "Boston");
  EXPECT_EQ(list->GetRowData(Variant(std::int32_t{3})).ToString(), "c");
}

INSTANTIATE_TEST_SUITE_P(Cases, ListControlRows, ::testing::Values(HeadingCase{true, 1}, HeadingCase{false, 0}));

TEST_F(ListControlTest, OnlyTrueShowsTheHeadingAndItsHeightIsZeroWhenHidden) {
  list->SetShowHeading(Variant(std::int32_t{1}));
  EXPECT_FALSE(list->GetShowHeading());
  EXPECT_EQ(list->GetHeadingHeight().ToDouble(), 0);
  list->SetHeadingHeight(Variant(500.0));
  list->SetShowHeading(Variant(true));
  EXPECT_TRUE(list->GetShowHeading());
  EXPECT_NE(list->GetHeadingHeight().ToDouble(), 500);
  list->SetHeadingHeight(Variant(500.0));
  EXPECT_EQ(list->GetHeadingHeight().ToDouble(), 500);
  // A value equal to True shows it: True itself or -1, never 1 or the text "True".
  struct Case {
    Variant value;
    bool shown;
  } cases[] = {{Variant(std::int16_t{-1}), true}, {Variant(0.0), false}, {Variant(-1.0), true}, {Variant("True"), false}};
  for (const auto& c : cases) {
    list->SetShowHeading(c.value);
    EXPECT_EQ(list->GetShowHeading(), c.shown) << c.value.ToString();
  }
}

TEST_F(ListControlTest, RowsAndColumnsAreTheGridsCollections) {
  const Variant control{com::ComPtr<com::IDispatch>(list)};
  list->SetShowHeading(Variant(true));
  const Variant rows = com::Get(control, "Rows");
  // Grid positions: the heading row is position 0.
  EXPECT_EQ(com::Get(rows, "Count").ToInt32(), 4);
  const Variant second = com::Get(rows, "Item", std::int32_t{2});
  EXPECT_EQ(com::Get(second, "Data").ToString(), "b");
  EXPECT_EQ(com::Get(com::Get(second, "Cells", std::int32_t{1}), "Value").ToString(), "Austin");
  com::Put(second, "Data", Variant("changed"));
  EXPECT_EQ(list->GetRowData(Variant(std::int32_t{2})).ToString(), "changed");
  EXPECT_THROW(com::Get(rows, "Item", std::int32_t{4}), com::ComError);

  const Variant columns = com::Get(control, "Columns");
  EXPECT_EQ(com::Get(columns, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(com::Get(columns, "Item", std::int32_t{1}), "Key").ToString(), "City");
  const Variant city = com::Get(columns, "Item", "City");
  EXPECT_EQ(com::Get(city, "Position").ToInt32(), 1);
  com::Put(city, "Width", 999.0);
  EXPECT_EQ(list->GridModel().FindColumn("City")->width, 999.0);
  EXPECT_THROW(com::Get(columns, "Item", "Nowhere"), com::ComError);
}

TEST_F(ListControlTest, MissingRowsAnswerEmptyAndTakeNoValue) {
  EXPECT_TRUE(list->GetRowValue(Variant(std::int32_t{5}), Variant::Missing()).IsEmpty());
  list->SetRowValue(Variant(std::int32_t{5}), Variant::Missing(), Variant("x"));
  EXPECT_THROW(list->GetRowData(Variant(std::int32_t{9})), com::ComError);
}

TEST_F(ListControlTest, SelectionEventsReportEachNewRowAndAnEmptySelectionOnce) {
  list->SelectRow(Variant(std::int32_t{2}));
  list->SelectRow(Variant(std::int32_t{3}));
  list->GridModel().ClearSelection();
  list->GridModel().ClearSelection();
  EXPECT_EQ(Events(), (std::vector<std::string>{"OnSelectionChanged(2, 0)", "OnSelectionChanged(3, 0)", "OnSelectionChanged(0, 0)"}));
}

TEST_F(ListControlTest, HeadingClicksSortByDisplayTextUnlessSortIsLocked) {
  Notify("headclick", Variant(std::int32_t{0}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "A", "b"}));  // Null as a blank, then case ignored
  EXPECT_EQ(Events(), std::vector<std::string>{"ColHeadClick(0)"});
  list->SetDisableSort(Variant(true));
  Notify("headclick", Variant(std::int32_t{0}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "A", "b"}));
  list->Sort(Variant("Name"), Variant(std::int32_t{2}), Variant::Missing());
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "A", "b"}));
  // The lock holds for a sort the page asks of the Grid object itself, until it is lifted.
  const Variant grid = list->GridMember();
  com::Call(grid, "Sort", "Name", std::int32_t{2}, std::int32_t{1});
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "A", "b"}));
  list->SetDisableSort(Variant(false));
  com::Call(grid, "Sort", "Name", std::int32_t{2}, std::int32_t{1});
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "A", ""}));
  EXPECT_EQ(site->events.size(), 2u);
}

// A sort by display text reads a cell as its text, a Null as one blank, and a cell whose text
// has an item in the column's value list as the item's display text (a Null one as one blank,
// an empty one as empty). The rows hold b, A and Null.
TEST_F(ListControlTest, ASortByDisplayTextReadsACodedCellAsItsItemsText) {
  struct Case {
    const char* what;
    std::vector<std::pair<Variant, Variant>> items;
    std::int32_t order;
    std::vector<std::string> names;
  } cases[] = {
      {"no value list", {}, 1, {"Null", "A", "b"}},
      {"A shown as Zed", {{Variant("A"), Variant("Zed")}}, 1, {"Null", "b", "A"}},
      {"A shown as nothing", {{Variant("b"), Variant("alpha")}, {Variant("A"), Variant("")}}, 2, {"b", "Null", "A"}},
      {"A shown as Null", {{Variant("A"), Variant::Null()}, {Variant("b"), Variant("0")}}, 1, {"A", "Null", "b"}},
      {"the blank shown as zulu", {{Variant(" "), Variant("zulu")}}, 1, {"A", "b", "Null"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->ImportXMLString(Variant(kThreeRows));
    list->SetRowValue(Variant(std::int32_t{3}), Variant(std::int32_t{0}), Variant::Null());
    grid::Column& name = list->GridModel().ColumnAt(0);
    for (const auto& [value, display] : c.items) name.values.Add(value, display);
    list->Sort(Variant("Name"), Variant(c.order), Variant(std::int32_t{1}));
    std::vector<std::string> names;
    for (std::int32_t r = 1; r <= 3; ++r) {
      const Variant v = list->GetRowValue(Variant(r), Variant(std::int32_t{0}));
      names.push_back(v.IsNull() ? "Null" : v.ToString());
    }
    EXPECT_EQ(names, c.names);
  }
}

struct ClickCase {
  const char* name;
  std::int32_t area;
  std::int64_t position;
  std::vector<std::string> events;
};

class ListControlDoubleClick : public ListControlTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ListControlDoubleClick, OnlyADataCellRaisesTheDoubleClick) {
  const auto& c = GetParam();
  Press("mousedown", 1, c.area, c.position, "Name");
  site->events.clear();
  Notify("dblclick");
  EXPECT_EQ(Events(), c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListControlDoubleClick,
                         ::testing::Values(ClickCase{"Cell", grid::kAreaCell, 2, {"OnLeftDoubleClick(2, 0)"}},
                                           ClickCase{"Heading", grid::kAreaHeading, 0, {}},
                                           ClickCase{"EmptySpace", grid::kAreaEmpty, -1, {}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ListControlTest, ARightPressSelectsTheRowThenAsksForTheContextMenu) {
  Press("mousedown", 2, grid::kAreaCell, 3, "City");
  EXPECT_EQ(Events(), (std::vector<std::string>{"OnSelectionChanged(3, 0)", "OnContextMenu(3, 0)"}));
}

TEST_F(ListControlTest, TheKeyHandlerMayChangeTheKey) {
  site->On("OnKeyDown", [](std::span<Variant> a) {
    a[0].Deref() = std::int16_t{0};
    return true;
  });
  Notify("keydown", Variant(std::int32_t{46}), Variant(std::int32_t{0}));
  EXPECT_TRUE(site->events.empty());  // nothing selected: no key event
  list->SelectRow(Variant(std::int32_t{1}));
  site->events.clear();
  Notify("keydown", Variant(std::int32_t{46}), Variant(std::int32_t{0}));
  ASSERT_EQ(site->events.size(), 1u);
  EXPECT_EQ(site->events[0].args[0].ToInt32(), 0);
}

// After the page's key handler the grid works the key as the page left it: an arrow moves the
// current row up or down, selected alone and scrolled into view, and the selection change is
// told as any other; other keys, a key the page turned to 0, and the arrows at either end move
// nothing. The key event itself comes only while a row is selected.
TEST_F(ListControlTest, TheArrowKeysMoveTheCurrentRowAfterTheKeyEvent) {
  list->SetShowHeading(Variant(true));
  Notify("view", Variant(std::int32_t{1}), Variant(std::int32_t{2}));  // rows 1 and 2 shown
  list->SetTrackStateChanges(true);
  bool swallow = false;
  site->On("OnKeyDown", [&swallow](std::span<Variant> a) {
    if (swallow) a[0].Deref() = std::int16_t{0};
    return true;
  });
  struct Press {
    std::int32_t key;
    bool swallowed;
    std::int32_t row;  // SelectedRowPosition after the press
    std::vector<std::string> events;
    std::int64_t top;  // the first grid position in view
  } presses[] = {
      {38, false, 0, {"OnStateChange"}, 1},  // up without a current row
      {40, false, 1, {"OnStateChange", "OnSelectionChanged(1, 0)", "OnStateChange"}, 1},
      {40, false, 2, {"OnKeyDown(40, 0)", "OnStateChange", "OnSelectionChanged(2, 0)", "OnStateChange"}, 1},
      {40, false, 3, {"OnKeyDown(40, 0)", "OnStateChange", "OnSelectionChanged(3, 0)", "OnStateChange"}, 2},
      {40, false, 3, {"OnKeyDown(40, 0)", "OnStateChange"}, 2},  // the last row
      {46, false, 3, {"OnKeyDown(46, 0)", "OnStateChange"}, 2},
      {38, true, 3, {"OnKeyDown(0, 0)", "OnStateChange"}, 2},  // the page took the key
      {38, false, 2, {"OnKeyDown(38, 0)", "OnStateChange", "OnSelectionChanged(2, 0)", "OnStateChange"}, 2},
      {38, false, 1, {"OnKeyDown(38, 0)", "OnStateChange", "OnSelectionChanged(1, 0)", "OnStateChange"}, 1},
      {38, false, 1, {"OnKeyDown(38, 0)", "OnStateChange"}, 1},  // the first row
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(::testing::Message() << p.key << " to " << p.row);
    swallow = p.swallowed;
    site->events.clear();
    Notify("keydown", Variant(p.key), Variant(std::int32_t{0}));
    EXPECT_EQ(Events(), p.events);
    EXPECT_EQ(list->SelectedRowPosition().ToInt32(), p.row);
    EXPECT_EQ(list->GridModel().TopRow(), p.top);
  }
  EXPECT_EQ(list->GridModel().SelectedRows().size(), 1u);
  // Without the heading the first data row is grid position 0, still row 1.
  list->SetShowHeading(Variant(false));
  list->GridModel().ClearSelection();
  list->GridModel().SetCurrentRow(-1);
  site->events.clear();
  swallow = false;
  Notify("keydown", Variant(std::int32_t{40}), Variant(std::int32_t{0}));
  EXPECT_EQ(*list->GridModel().SelectedRows().begin(), 0);
  EXPECT_EQ(list->SelectedRowPosition().ToInt32(), 1);
}

TEST_F(ListControlTest, LinkCellsAreEscapedColouredAndReportClicks) {
  list->GridModel().SetCellValue(1, 0, Variant("<b>Open</b>"));
  list->GridModel().SetCellTag(2, 0, Variant("#FF0000"));
  list->SetSpecialColumnType(Variant(std::int32_t{0}), Variant(std::int32_t{columnLink}));
  const std::string w = list->GetRows(0, 2);
  EXPECT_NE(w.find("{\"h\":\"\\u003cfont color='#0000FF'>\\u003cu>&lt;b&gt;Open&lt;/b&gt;\\u003c/u>\\u003c/font>\"}"), std::string::npos) << w;
  EXPECT_NE(w.find("color='#FF0000'"), std::string::npos);
  EXPECT_TRUE(list->GridModel().ColumnAt(0).hand) << "the pointer is a hand over a link";
  Press("mousedown", 1, grid::kAreaCell, 2, "Name");
  site->events.clear();
  Press("mouseup", 1, grid::kAreaCell, 2, "Name");
  EXPECT_EQ(Events(), std::vector<std::string>{"OnLinkClicked(2, 0)"});
  // Link and HTML together are drawn as a link but report no click.
  list->SetSpecialColumnType(Variant(std::int32_t{0}), Variant(std::int32_t{columnLink | columnHTML}));
  site->events.clear();
  Press("mouseup", 1, grid::kAreaCell, 2, "Name");
  EXPECT_TRUE(site->events.empty());
  EXPECT_NE(list->GetRows(0, 1).find("\\u003cu>"), std::string::npos);
  EXPECT_FALSE(list->GridModel().ColumnAt(0).hand) << "no hand over a link that is HTML too";
}

TEST_F(ListControlTest, HtmlCellsKeepOnlySafeTagsAndTheLastTypeDecidesGrowing) {
  list->GridModel().SetCellValue(1, 1, Variant("<i>x</i><script>external.Quit()</script>"));
  EXPECT_TRUE(list->GetSpecialColumnType(Variant(std::int32_t{1})).IsEmpty()) << "a column never typed";
  list->SetSpecialColumnType(Variant(std::int32_t{1}), Variant(std::int32_t{columnHTML}));
  EXPECT_TRUE(list->HtmlRowsGrow());
  const std::string w = list->GetRows(0, 1);
  EXPECT_NE(w.find("\\u003ci>x\\u003c/i>"), std::string::npos);
  EXPECT_EQ(w.find("Quit"), std::string::npos);
  list->GridModel().SetWordWrap(false);
  list->SetSpecialColumnType(Variant(std::int32_t{0}), Variant(std::int32_t{columnHTMLFixedHeight}));
  EXPECT_FALSE(list->HtmlRowsGrow());
  EXPECT_TRUE(list->GridModel().WordWrap()) << "rows of fixed height still wrap their HTML";
  EXPECT_TRUE(list->GetSpecialColumnType(Variant(std::int32_t{1})).ToInt32() == columnHTML);
  list->SetSpecialColumnType(Variant(std::int32_t{1}), Variant(std::int32_t{columnAutoWidth}));
  EXPECT_EQ(list->GridModel().ColumnAt(1).width, static_cast<float>(ListControl::kAutoWidthMarker));
}

// HTML cells size their rows while HTML rows grow (the last HTML type set decides); the page
// measures them and the rows answer what it measured. SetRowHeight with a height sets the
// default height (twips), without one it fits every row to its content.
TEST_F(ListControlTest, HtmlRowsGrowUntilTheLastHtmlTypeKeepsThemFixed) {
  grid::Grid& g = list->GridModel();
  EXPECT_FALSE(g.ColumnAt(1).growsRow) << "a column never typed";
  list->SetSpecialColumnType(Variant(std::int32_t{1}), Variant(std::int32_t{columnHTML}));
  EXPECT_TRUE(g.RowsGrow());
  EXPECT_TRUE(g.ColumnAt(1).growsRow);
  Notify("heights", Variant(static_cast<std::int32_t>(g.Version())), Variant(std::int32_t{0}), Variant("20,47"));
  EXPECT_EQ(list->GetRowValue(Variant(std::int32_t{2}), Variant(std::int32_t{1})).ToString(), "Austin");
  EXPECT_DOUBLE_EQ(g.RowHeight(2), 47 * 15);
  // HTML that is a link too is drawn as a link: it sizes no row.
  list->SetSpecialColumnType(Variant(std::int32_t{0}), Variant(std::int32_t{columnHTML | columnLink}));
  EXPECT_FALSE(g.ColumnAt(0).growsRow);
  list->SetSpecialColumnType(Variant(std::int32_t{0}), Variant(std::int32_t{columnHTMLFixedHeight}));
  EXPECT_FALSE(g.RowsGrow()) << "the fixed-height type set last";
  EXPECT_DOUBLE_EQ(g.RowHeight(2), 300);
  EXPECT_EQ(g.ModelJson().find("\"grow\""), std::string::npos);

  list->SetRowHeight(Variant(std::int32_t{450}));
  EXPECT_DOUBLE_EQ(g.DefaultRowHeight(), 450);
  EXPECT_NE(g.ModelJson().find("\"rowHeight\":30"), std::string::npos);
  list->SetRowHeight(Variant::Missing());
  EXPECT_NE(g.ModelJson().find("\"fit\":[0,2]"), std::string::npos) << "every data row fits its content";
}

// An HTML column at the auto-width marker takes, when the page draws, what the other columns
// leave of a 400-pixel (6000-twip) grid, less 20 twips; only while HTML rows grow.
TEST_F(ListControlTest, AnAutoWidthHtmlColumnFillsTheGridWhenDrawn) {
  site->rect = {0, 0, 400, 300};
  struct Case {
    const char* name;
    std::int32_t type, later;  // the type of City, and of Name afterwards (0: none)
    double width;
  } cases[] = {
      {"html", columnHTML | columnAutoWidth, 0, 6000 - 2000 - 20},
      {"auto width alone", columnAutoWidth, 0, ListControl::kAutoWidthMarker},
      {"rows of fixed height", columnHTMLFixedHeight | columnAutoWidth, 0, ListControl::kAutoWidthMarker},
      {"the last type keeps rows fixed", columnHTML | columnAutoWidth, columnHTMLFixedHeight, ListControl::kAutoWidthMarker},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list->ImportXMLString(Variant(kThreeRows));
    list->SetSpecialColumnType(Variant(std::int32_t{1}), Variant(c.type));
    if (c.later) list->SetSpecialColumnType(Variant(std::int32_t{0}), Variant(c.later));
    Notify("view", Variant(std::int32_t{0}), Variant(std::int32_t{3}));
    EXPECT_FLOAT_EQ(static_cast<float>(list->GridModel().ColumnAt(1).width), static_cast<float>(c.width));
    // Sized once: a later drawing leaves the width as it is.
    list->GridModel().ColumnAt(0).width = 1000;
    Notify("view", Variant(std::int32_t{0}), Variant(std::int32_t{3}));
    EXPECT_FLOAT_EQ(static_cast<float>(list->GridModel().ColumnAt(1).width), static_cast<float>(c.width));
  }
}

TEST(ListControlDates, ShortDatesAndTimesReadAsTheUserSaysThem) {
  const double today = std::floor(com::Now());
  struct Case {
    double value;
    std::string date, time;
  } cases[] = {
      {today + 15.0 / 24, "Today", "3pm"},
      {today + 15.5 / 24, "Today", "3:30pm"},
      {38783 + 9.0 / 24 + 5.0 / 1440, "3/7/06", "9:05am"},  // 7 March 2006
      {38783, "3/7/06", "12am"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ListControl::FormatShortDate(Variant::FromDate(c.value), today), c.date);
    EXPECT_EQ(ListControl::FormatShortTime(Variant::FromDate(c.value)), c.time);
  }
  EXPECT_EQ(ListControl::FormatShortDate(Variant(), today), "");
  EXPECT_EQ(ListControl::FormatShortDate(Variant("not a date"), today), "");
  // Elsewhere the regional short forms stand; today is still "Today".
  com::RegionalSettings british;
  british.decimalSeparator = ",";
  british.thousandsSeparator = ".";
  british.dateOrder = "DMY";
  british.twelveHourClock = false;
  com::ScopedRegional region(british);
  EXPECT_EQ(ListControl::FormatShortDate(Variant::FromDate(38783 + 15.5 / 24), today), "07/03/2006");
  EXPECT_EQ(ListControl::FormatShortTime(Variant::FromDate(38783 + 15.5 / 24)), "15:30");
  EXPECT_EQ(ListControl::FormatShortDate(Variant::FromDate(today + 0.5), today), "Today");
}

TEST_F(ListControlTest, TheStateStringRestoresWidthsSortAndSelection) {
  list->SelectRow(Variant(std::int32_t{2}));
  list->Sort(Variant("Name"), Variant(std::int32_t{1}), Variant(std::int32_t{0}));
  list->SelectRow(Variant(std::int32_t{2}));
  EXPECT_EQ(list->GetState().ToString(), "2;1;Name;1;0;Name;2000;City;1500;");
  list->GridModel().FindColumn("City")->width = 99;
  site->events.clear();
  list->SetState(Variant("2;1;Name;1;0;Name;2000;City;1500.5;Gone;700;"), Variant::Missing(), Variant::Missing());
  EXPECT_EQ(list->GridModel().FindColumn("City")->width, 1500.5f);
  // The restored row is reported although it was selected already.
  EXPECT_EQ(Events(), std::vector<std::string>{"OnSelectionChanged(2, 0)"});
  list->SetState(Variant("0;1;City;2;0;Name;2000;"), Variant::Missing(), Variant(true));
  EXPECT_EQ(list->GridModel().FindColumn("Name")->sortIndicator, 0);  // cleared, and no new sort
  EXPECT_EQ(list->GridModel().FindColumn("City")->sortIndicator, 0);
  // Without the selection: the widths and the sort are restored, no row stays selected and the
  // first row comes back into view.
  list->SelectRow(Variant(std::int32_t{2}));
  list->GridModel().ReportView(list->GridModel().HeadingRows() + 2, 1);
  ASSERT_EQ(list->GetState().ToString().substr(0, 4), "2;3;");
  list->SetState(Variant("2;3;Name;2;0;Name;1800;City;1500;"), Variant(true), Variant::Missing());
  EXPECT_EQ(list->GridModel().FindColumn("Name")->width, 1800.0f);
  EXPECT_EQ(list->GridModel().FindColumn("Name")->sortIndicator, 2);
  EXPECT_EQ(list->SelectedRowPosition().ToInt32(), 0);
  EXPECT_EQ(list->GetState().ToString().substr(0, 4), "0;1;");
  // The first row in view is counted as the page counts rows, with the headings hidden too.
  list->SetShowHeading(Variant(false));
  list->GridModel().ReportView(1, 1);
  EXPECT_EQ(list->GetState().ToString().substr(0, 4), "0;2;");
}

// Without a sorted column the sort fields name the first column, order and type 0. Widths are
// written locale-neutrally (a point before decimals under any decimal separator) and read back
// in that form or in the user's own.
TEST_F(ListControlTest, TheStateStringsWidthsAreLocaleNeutral) {
  EXPECT_EQ(list->GetState().ToString(), "0;1;Name;0;0;Name;2000;City;1500;");
  list->GridModel().FindColumn("City")->width = 1500.3f;  // a width is a Single: its own digits
  EXPECT_EQ(list->GetState().ToString(), "0;1;Name;0;0;Name;2000;City;1500.3;");
  list->GridModel().FindColumn("City")->width = 1500.5f;
  com::RegionalSettings german;
  german.decimalSeparator = ",";
  german.thousandsSeparator = ".";
  german.dateOrder = "DMY";
  com::ScopedRegional region(german);
  EXPECT_EQ(list->GetState().ToString(), "0;1;Name;0;0;Name;2000;City;1500.5;");
  list->SetState(Variant("0;1;Name;0;0;Name;1800,5;City;1400.25;"), Variant::Missing(), Variant::Missing());
  EXPECT_EQ(list->GridModel().FindColumn("Name")->width, 1800.5f);
  EXPECT_EQ(list->GridModel().FindColumn("City")->width, 1400.25f);
  list->SetState(Variant("0;1;Name;0;0;Name;wide;City;1300;"), Variant::Missing(), Variant::Missing());
  EXPECT_EQ(list->GridModel().FindColumn("Name")->width, 1800.5f);  // no number: its pair is skipped
  EXPECT_EQ(list->GridModel().FindColumn("City")->width, 1300.0f);
}

// Export asks the reports module's engine for a file and a format (the page's Protected and
// Style handed on), writes only when the user confirms and then names the file; a print
// preview hands the grid, title and description to the reports module.
TEST_F(ListControlTest, ExportAndPreviewGoThroughTheReportsModule) {
  Host host;
  testing_support::TempDir dir;
  const std::string file = (dir.path() / "list.csv").string();
  auto engine = MakeFake();
  bool confirm = false;
  engine->On("GetExportDetails", [&](std::span<Variant> a) {
    if (!confirm) return Variant(false);
    a[0].Deref() = file;
    a[1].Deref() = std::int32_t{grid::kExportCsv};
    return Variant(true);
  });
  host.reports->On("GetReport", [engine](std::span<Variant>) { return Variant(engine); });

  struct Case {
    bool confirm;
    Variant isProtected;
    const char* detailsCall;
    bool written;
  } cases[] = {{false, Variant::Missing(), "GetExportDetails(, , False, ?)", false},
               {true, Variant(true), "GetExportDetails(, , True, plain)", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detailsCall);
    confirm = c.confirm;
    host.messages.clear();
    list->Export(host.App(), c.isProtected, c.confirm ? Variant("plain") : Variant::Missing());
    EXPECT_EQ(engine->CallsOf("GetExportDetails").back(), c.detailsCall);
    EXPECT_EQ(std::filesystem::exists(file), c.written);
    if (!c.written) {
      EXPECT_TRUE(host.messages.empty());
      continue;
    }
    EXPECT_EQ(host.messages["MsgBox"], "Export was successful\r\n\r\n" + file);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Boston"), std::string::npos) << text.str();
  }

  list->PrintPreview(host.App(), Variant("Donors"), Variant("Every donor"));
  EXPECT_EQ(host.reports->CallsOf("PrintPreview").at(0), "PrintPreview(<object>, Donors, Every donor)");
}

TEST(ListControlState, AnEmptyGridHasNoStateToGive) {
  auto list = com::MakeObject<ListControl>();
  EXPECT_THROW(list->GetState(), com::ComError);
}

// The list controls give the library's one safety answer (the policy itself is tested with
// the shared controls).
TEST(ObjectSafety, TheListControlsAnswerTheSafetyInterface) {
  const com::ComPtr<com::IDispatch> controls[] = {com::MakeObject<ListControl>(), com::MakeObject<SmartListView>(),
                                                  com::MakeObject<QueryBuilderDetails>()};
  for (const auto& control : controls) {
    auto safety = control.As<IObjectSafety>();
    ASSERT_TRUE(safety);
    std::uint32_t supported = 0, enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(&com::IID_IDispatch, &supported, &enabled), com::S_OK);
    EXPECT_EQ(enabled, 1u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(&IID_IPersistPropertyBag, 2, 2), com::S_OK);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(&com::IID_IUnknown, &supported, &enabled), com::E_NOINTERFACE);
  }
}

}  // namespace
}  // namespace bvcontrols::test
