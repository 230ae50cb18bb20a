// The report grid: group totals at nested levels checked against hand sums, their texts in the
// group rows, the column information, open groups across a sort, the compare by display text,
// and the export (its text; the workbook read back, saved only when complete, a failing path
// leaving nothing).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "read_back.h"
#include "bvcontrols/GridObject.h"
#include "bvcontrols/ReportGrid.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "sheet/SpreadBuilder.h"
#include "web/fake_control_site.h"
#include "win/desktop.h"
#include "win/inprocess.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace bvcontrols {
namespace {

using com::Variant;
namespace fs = std::filesystem;

constexpr const char* kColumnInfo = R"(<columns>
  <column field="blank" visible="False"/>
  <column field="region" visible="True"/>
  <column field="city" visible="True"/>
  <column field="amount" visible="True" total="sum" type="6" aligntotal="left"/>
  <column field="gifts" visible="True" total="count"/>
  <column field="avg" visible="True" total="average" type="5" aligntotal="center"/>
  <column field="low" visible="True" total="Min" type="5"/>
  <column field="high" visible="True" total="MAX" type="5"/>
  <column field="given" visible="True" type="7"/>
</columns>)";

// region, city, a value (in every total column), a date text.
struct Row {
  const char *region, *city;
  Variant value;
  const char* given;
};

class ReportGridTest : public ::testing::Test {
 protected:
  ReportGridTest() {
    rg = com::MakeObject<KXReportGrid>();
    site = std::make_shared<web::FakeControlSite>();
    site->Load(*rg, "RG1");
    control = rg->Control();
    AddColumns();
    info = com::MakeObject<xml::Document>();
    EXPECT_TRUE(info->LoadXml(kColumnInfo));
  }
  void AddColumns() {
    for (const char* key : {"blank", "region", "city", "amount", "gifts", "avg", "low", "high", "given"})
      com::Call(control, "AddColumn", std::string(key), std::string(key == std::string("amount") ? "Amount" : key), Variant::Missing(),
                Variant(1000.0), Variant(std::int32_t{8}));
    com::Call(control, "SetColumnHidden", std::string("blank"), true);
  }
  void Fill(const std::vector<Row>& rows) {
    for (const auto& r : rows) {
      const Variant p = com::Call(control, "AddRow");
      auto set = [&](const char* key, const Variant& v) { com::Call(control, "SetCellValue", p, std::string(key), v); };
      set("blank", Variant("Whole report"));
      set("region", Variant(r.region));
      set("city", Variant(r.city));
      for (const char* key : {"amount", "gifts", "avg", "low", "high"}) set(key, r.value);
      set("given", Variant(r.given));
    }
  }
  void Group(std::initializer_list<const char*> keys) {
    for (const char* k : keys) com::Call(control, "AddGroup", std::string(k), Variant::Missing());
  }
  void SetInfo() { rg->SetColumnInfo(Variant(com::ComPtr<com::IDispatch>(info->documentElement()))); }
  // The export's text, one entry per sheet row without its CRLF.
  std::vector<std::string> ExportLines() {
    std::istringstream text(rg->ExportText());
    std::vector<std::string> lines;
    for (std::string l; std::getline(text, l);) lines.push_back(l.substr(0, l.size() - 1));
    return lines;
  }
  std::size_t GroupNamed(const std::string& text, std::int32_t level) const {
    const auto& groups = rg->GridModel().Groups();
    for (std::size_t g = 0; g < groups.size(); ++g)
      if (groups[g].text == text && groups[g].level == level) return g;
    ADD_FAILURE() << "no group " << text;
    return 0;
  }

  com::ComPtr<KXReportGrid> rg;
  std::shared_ptr<web::FakeControlSite> site;
  Variant control;
  com::ComPtr<xml::Document> info;
};

const std::vector<Row> kGifts = {
    {"North", "Oslo", Variant(10), "1/5/2024"},   {"North", "Oslo", Variant("abc"), "not a date"},
    {"North", "Oslo", Variant(20), "2/5/2024"},   {"North", "Bergen", Variant(7), "3/5/2024"},
    {"South", "Rome", Variant(-5), "4/5/2024"},   {"South", "Rome", Variant(-3), ""},
    {"South", "Bari", Variant("n/a"), "5/5/2024"},
};

TEST_F(ReportGridTest, TotalsAtEveryLevelAreThoseOfAllTheGroupsRows) {
  Fill(kGifts);
  Group({"region", "city"});
  SetInfo();
  // Hand sums. An average divides by every data row (Oslo: (10 + 20) / 3); an outermost group
  // takes the plain mean of its sub-groups' averages (North: (10 + 7) / 2); a group with no
  // numeric value has a sum, an average, a min and a max of 0 (South's max is Bari's 0).
  struct Case {
    const char* group;
    std::int32_t level;
    std::optional<double> sum, count, avg, min, max;
  } cases[] = {
      {"North", 1, 37, 4, 8.5, 7, 20}, {"Oslo", 2, 30, 3, 10, 10, 20},      {"Bergen", 2, 7, 1, 7, 7, 7},
      {"South", 1, -8, 3, -2, -5, 0},  {"Rome", 2, -8, 2, -4, -5, -3},       {"Bari", 2, 0, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    const std::size_t g = GroupNamed(c.group, c.level);
    const std::pair<const char*, std::optional<double>> expected[] = {
        {"amount", c.sum}, {"gifts", c.count}, {"avg", c.avg}, {"low", c.min}, {"high", c.max}};
    for (const auto& [column, value] : expected) {
      const auto total = rg->GroupTotal(g, column);
      ASSERT_EQ(total.has_value(), value.has_value()) << column;
      if (value) {
        EXPECT_NEAR(*total, *value, 1e-9) << column;
      }
    }
  }
  // Sub-groups of one row and of three rows: the outer average is the mean of theirs (15, not 17.5).
  rg = com::MakeObject<KXReportGrid>();
  control = rg->Control();
  com::Call(control, "AddColumn", std::string("region"), std::string("Region"), Variant::Missing(), Variant::Missing(), Variant::Missing());
  com::Call(control, "AddColumn", std::string("city"), std::string("City"), Variant::Missing(), Variant::Missing(), Variant::Missing());
  com::Call(control, "AddColumn", std::string("avg"), std::string("Avg"), Variant::Missing(), Variant::Missing(), Variant::Missing());
  for (auto [city, value] : {std::pair{"A", 10}, std::pair{"B", 20}, std::pair{"B", 20}, std::pair{"B", 20}}) {
    const Variant p = com::Call(control, "AddRow");
    com::Call(control, "SetCellValue", p, std::string("region"), std::string("All"));
    com::Call(control, "SetCellValue", p, std::string("city"), std::string(city));
    com::Call(control, "SetCellValue", p, std::string("avg"), value);
  }
  Group({"region", "city"});
  SetInfo();
  EXPECT_DOUBLE_EQ(*rg->GroupTotal(0, "avg"), 15);
}

// Totals over rows filled as a report page fills them (money as currency, accented group texts,
// negative and fractional amounts, a few cells that hold no number) against sums taken here by
// hand, group by group, independently of the grid's grouping.
TEST_F(ReportGridTest, TotalsOfManyRowsMatchSumsTakenByHand) {
  const char* regions[] = {"Île-de-France", "Zürich", "Ñuñoa", "Oslo"};
  const char* cities[] = {"Bézier", "Köln", "Zoë", "Ålesund", "Saint-Étienne"};
  struct Sums {
    double sum = 0, min = 0, max = 0;
    std::int64_t rows = 0, numbers = 0;
  };
  std::map<std::string, Sums> inner;                         // "region|city"
  std::map<std::string, std::vector<std::string>> children;  // region -> its "region|city" keys
  std::vector<Row> rows;
  std::vector<Variant> values;
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  for (int i = 0; i < 600; ++i) {
    const char* region = regions[next() % 4];
    const char* city = cities[next() % (region == regions[3] ? 2 : 5)];
    const std::uint32_t r = next();
    const bool blank = r % 17 == 0;
    const std::int64_t cents = static_cast<std::int64_t>(r % 200000) - 50000;  // -500.00 .. 1499.99
    values.push_back(blank ? Variant("n/a") : Variant(com::Currency{cents * 100}));
    rows.push_back({region, city, values.back(), ""});
    const std::string key = std::string(region) + "|" + city;
    Sums& s = inner[key];
    if (s.rows++ == 0) children[region].push_back(key);
    if (blank) continue;
    const double v = static_cast<double>(cents) / 100;
    s.sum += v;
    s.min = s.numbers ? std::min(s.min, v) : v;
    s.max = s.numbers ? std::max(s.max, v) : v;
    ++s.numbers;
  }
  Fill(rows);
  Group({"region", "city"});
  SetInfo();
  auto expectTotals = [&](std::size_t group, double sum, double count, double avg, double min, double max) {
    EXPECT_NEAR(*rg->GroupTotal(group, "amount"), sum, 1e-6);
    EXPECT_NEAR(*rg->GroupTotal(group, "gifts"), count, 1e-9);
    EXPECT_NEAR(*rg->GroupTotal(group, "avg"), avg, 1e-6);
    EXPECT_NEAR(*rg->GroupTotal(group, "low"), min, 1e-6);
    EXPECT_NEAR(*rg->GroupTotal(group, "high"), max, 1e-6);
  };
  const auto& groups = rg->GridModel().Groups();
  auto cityOf = [&](std::size_t regionGroup, const std::string& city) {
    for (std::size_t child : groups[regionGroup].children)
      if (groups[child].text == city) return child;
    ADD_FAILURE() << "no group " << city;
    return regionGroup;
  };
  std::size_t seen = 0;
  for (const auto& [region, keys] : children) {
    SCOPED_TRACE(region);
    const std::size_t regionGroup = GroupNamed(region, 1);
    EXPECT_EQ(groups[regionGroup].children.size(), keys.size());
    double sum = 0, count = 0, avgs = 0, min = 0, max = 0;
    for (std::size_t k = 0; k < keys.size(); ++k, ++seen) {
      const Sums& s = inner[keys[k]];
      SCOPED_TRACE(keys[k]);
      // An average divides by every data row; a group without a number has a min and max of 0.
      const double lo = s.numbers ? s.min : 0, hi = s.numbers ? s.max : 0, avg = s.sum / static_cast<double>(s.rows);
      expectTotals(cityOf(regionGroup, keys[k].substr(keys[k].find('|') + 1)), s.sum, static_cast<double>(s.rows), avg, lo, hi);
      sum += s.sum;
      count += static_cast<double>(s.rows);
      avgs += avg;
      min = k ? std::min(min, lo) : lo;
      max = k ? std::max(max, hi) : hi;
    }
    expectTotals(regionGroup, sum, count, avgs / static_cast<double>(keys.size()), min, max);
  }
  EXPECT_EQ(groups.size(), children.size() + seen);
}

TEST_F(ReportGridTest, CountsAndAveragesHoldBeyondSixteenBits) {
  // 40,000 rows in one city of one region: counters of 16 bits would have overflowed.
  grid::Grid& g = rg->GridModel();
  g.SetRedraw(false);  // one patch for the page, not one per cell
  for (std::int32_t i = 0; i < 40000; ++i) {
    const std::size_t r = g.AddRow();
    const std::int64_t p = g.PositionOf(r);
    g.SetCellValue(p, 1, Variant("North"));
    g.SetCellValue(p, 2, Variant("Oslo"));
    g.SetCellValue(p, 4, Variant(i % 2 ? 3 : 1));
    g.SetCellValue(p, 5, Variant(i % 2 ? 3 : 1));
  }
  g.SetRedraw(true);
  Group({"region", "city"});
  SetInfo();
  for (std::size_t group : {std::size_t{0}, std::size_t{1}}) {
    EXPECT_DOUBLE_EQ(*rg->GroupTotal(group, "gifts"), 40000);
    EXPECT_DOUBLE_EQ(*rg->GroupTotal(group, "avg"), 2);
  }
}

TEST_F(ReportGridTest, GroupRowsShowTheirTotalsAndFollowTheRows) {
  Fill(kGifts);
  Group({"region"});
  SetInfo();
  const std::size_t north = GroupNamed("North", 1);
  EXPECT_EQ(rg->GroupTotalText(north, "avg"), "9.25");  // 37 over four rows, "abc" among them
  EXPECT_NE(rg->GroupTotalText(north, "amount").find("37.00"), std::string::npos);  // the regional currency form
  // Without footers the totals stand in the heading rows, aligned as the column information says.
  const std::string heading = rg->GridModel().WindowJson(0, 1);
  EXPECT_NE(heading.find("{\"t\":\"9.25\",\"a\":2}"), std::string::npos) << heading;
  EXPECT_NE(heading.find("{\"t\":\"4\",\"a\":3}"), std::string::npos) << heading;
  com::Put(control, "GroupFooters", true);
  EXPECT_EQ(rg->GridModel().WindowJson(0, 1).find("\"t\""), std::string::npos);
  rg->GridModel().SetGroupExpanded(north, false);  // a closed group's heading shows its totals
  EXPECT_NE(rg->GridModel().WindowJson(0, 1).find("{\"t\":\"4\",\"a\":3}"), std::string::npos);
  rg->GridModel().SetGroupExpanded(north, true);
  EXPECT_NE(rg->GridModel().WindowJson(5, 1).find("{\"t\":\"4\",\"a\":3}"), std::string::npos);
  // A changed value: the totals are computed again.
  grid::Grid& g = rg->GridModel();
  for (std::int64_t p = 1; p < static_cast<std::int64_t>(g.TotalRowCount()); ++p)
    if (g.RowKind(p) == grid::kRowData && g.CellText(p, 2) == "Bergen") com::Call(control, "SetCellValue", p, std::string("amount"), 17);
  EXPECT_DOUBLE_EQ(*rg->GroupTotal(GroupNamed("North", 1), "amount"), 47);
  // The grid's look: the system's window, button and highlight colours, a dark grey group box
  // with light text; blue group headings on the button face, grey footers in button text, grey
  // first-level footer text.
  const std::pair<const char*, const char*> looks[] = {
      {"style.gridbackground.back", "#ffffff"}, {"style.heading.fore", "#000000"}, {"style.heading.back", "#f0f0f0"},
      {"style.grouprow.back", "#f0f0f0"},       {"style.groupbybox.fore", "#f0f0f0"}, {"style.groupbybox.back", "#a1a1a1"},
      {"style.groupbybox.padding", "4px"},      {"style.selection.fore", "#ffffff"},  {"style.selection.back", "#3399ff"},
      {"style.groupheading.fore", "#0000FF"},   {"style.groupfooter.back", "#E0E0E0"}, {"style.groupfooter.fore", "#000000"},
      {"style.groupfooter1.fore", "#797979"}};
  for (const auto& [key, value] : looks)
    EXPECT_NE(site->patches.back().find("\"" + std::string(key) + "\":\"" + value + "\""), std::string::npos)
        << key << " in " << site->patches.back();
}

TEST_F(ReportGridTest, TheColumnInformationNamesTheTotalsAndOnlyANodeIsTaken) {
  Fill(kGifts);
  SetInfo();
  auto totals = rg->TotalsDocument()->documentElement()->SelectNodes("total");
  EXPECT_EQ(totals->length(), 5);
  EXPECT_THROW(rg->SetColumnInfo(Variant("<columns/>")), com::ComError);
  EXPECT_EQ(rg->TotalsDocument()->documentElement()->SelectNodes("total")->length(), 5);
  auto other = com::MakeObject<xml::Document>();
  ASSERT_TRUE(other->LoadXml(R"(<columns><column field="amount" visible="1" total="count"/></columns>)"));
  rg->SetColumnInfo(Variant(com::ComPtr<com::IDispatch>(other->documentElement())));
  EXPECT_EQ(rg->TotalsDocument()->documentElement()->SelectNodes("total")->length(), 1);
  EXPECT_TRUE(rg->ReportToExcelXML().IsEmpty());
  // The page sets the column information; it does not read it back.
  const Variant page{com::ComPtr<com::IDispatch>(rg)};
  EXPECT_THROW(com::Get(page, "ColumnInfo"), com::ComError);
  for (const char* name : {"Control", "RedrawEnabled", "ColumnInfo", "ReportToExcel", "ReportToExcelXML"})
    EXPECT_TRUE(com::HasMember(page, name)) << name;
  for (const char* name : {"PrintGroupRow", "GetPrintScale", "PaperWidth", "PrintOffset", "PrintScalingMode"})
    EXPECT_FALSE(com::HasMember(page, name)) << name;
}

TEST_F(ReportGridTest, ASortOnTheFirstGroupingKeepsClosedGroupsClosed) {
  Fill(kGifts);
  Group({"region", "city"});
  SetInfo();
  grid::Grid& g = rg->GridModel();
  g.SetGroupExpanded(GroupNamed("South", 1), false);
  g.SetGroupExpanded(GroupNamed("Bergen", 2), false);
  rg->GridNotify("headclick", Variant(std::int32_t{1}), {}, {}, {}, {}, {}, {});  // region, descending next time
  EXPECT_FALSE(g.Groups()[GroupNamed("South", 1)].expanded);
  EXPECT_TRUE(g.Groups()[GroupNamed("North", 1)].expanded);
  // Headings of the inner level too.
  EXPECT_FALSE(g.Groups()[GroupNamed("Bergen", 2)].expanded);
  EXPECT_TRUE(g.Groups()[GroupNamed("Oslo", 2)].expanded);
  // A sort on another column leaves the grid's own expansion: all open.
  g.SetGroupExpanded(GroupNamed("South", 1), false);
  rg->GridNotify("headclick", Variant(std::int32_t{3}), {}, {}, {}, {}, {}, {});
  EXPECT_TRUE(g.Groups()[GroupNamed("South", 1)].expanded);
  // A heading dropped on the group box adds a level (once).
  rg->GridNotify("groupby", Variant("given"), {}, {}, {}, {}, {}, {});
  rg->GridNotify("groupby", Variant("given"), {}, {}, {}, {}, {}, {});
  EXPECT_EQ(g.GroupColumns(), (std::vector<std::string>{"region", "city", "given"}));
  // The toggle of a heading row closes its group.
  rg->GridNotify("expand", Variant(std::int64_t{1}), {}, {}, {}, {}, {}, {});
  EXPECT_FALSE(g.Groups()[*g.GroupIndexAt(1)].expanded);
}

// A print canvas that measures every text 300 twips wide and notes what it draws.
class Canvas : public com::Object {
 public:
  std::vector<std::string> drawn;
  double TextWidth(const std::string&) const { return 300; }
  void DrawText(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    drawn.push_back(text + "@" + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Canvas>("Canvas")
        .Method("TextWidth", &Canvas::TextWidth)
        .Method("DrawText", &Canvas::DrawText)
        .Done();
    return t;
  }
};

TEST_F(ReportGridTest, OnPaperTotalsStandByTheirAlignmentAndThePrintLayout) {
  Fill(kGifts);
  Group({"region"});
  SetInfo();
  // Nine columns of 1000 twips, the first hidden: "amount" spans 2000..3000 (left-aligned),
  // "gifts" 3000..4000 and "low" 5000..6000 (right), "avg" 4000..5000 (centred).
  rg->SetPrintOffset(200);
  struct Case {
    std::int32_t mode;
    double paper;
    std::vector<std::string> drawn;
  } cases[] = {
      {0, 0, {"$37.00@2360,101 7538x98", "4@3960,101 5938x98", "9.25@4810,101 5088x98", "7@5960,101 3938x98",
              "20@6960,101 2938x98"}},
      // Scaled: 9000 twips of columns onto 4500 of paper halves every x.
      {1, 4500, {"$37.00@1180,101 8718x98", "4@1980,101 7918x98", "9.25@2405,101 7493x98", "7@2980,101 6918x98",
                 "20@3480,101 6418x98"}},
  };
  for (const auto& c : cases) {
    rg->SetPrintScalingMode(c.mode);
    rg->SetPaperWidth(c.paper);
    auto canvas = com::MakeObject<Canvas>();
    rg->PrintGroupRow(1, 100, 9900, 200, Variant(com::ComPtr<com::IDispatch>(canvas)));
    EXPECT_EQ(canvas->drawn, c.drawn) << c.mode;
  }
  EXPECT_DOUBLE_EQ(rg->GetPrintScale(), 0.5);
  // The totals are drawn in the order the column information lists them, not the grid's.
  {
    auto reordered = com::MakeObject<xml::Document>();
    ASSERT_TRUE(reordered->LoadXml(R"(<columns>
  <column field="high" visible="True" total="MAX" type="5"/>
  <column field="amount" visible="True" total="sum" type="6" aligntotal="left"/>
</columns>)"));
    rg->SetColumnInfo(Variant(com::ComPtr<com::IDispatch>(reordered->documentElement())));
    rg->SetPrintScalingMode(0);
    auto canvas = com::MakeObject<Canvas>();
    rg->PrintGroupRow(1, 100, 9900, 200, Variant(com::ComPtr<com::IDispatch>(canvas)));
    EXPECT_EQ(canvas->drawn, (std::vector<std::string>{"20@6960,101 2938x98", "$37.00@2360,101 7538x98"}));
    SetInfo();
  }
  // A data row, or no canvas, prints nothing.
  auto canvas = com::MakeObject<Canvas>();
  rg->PrintGroupRow(2, 100, 9900, 200, Variant(com::ComPtr<com::IDispatch>(canvas)));
  rg->PrintGroupRow(1, 100, 9900, 200, Variant());
  EXPECT_TRUE(canvas->drawn.empty());
}

TEST_F(ReportGridTest, VirtualRowsAreAskedOfThePageAsTheyAreShown) {
  std::vector<std::string> asked;
  site->On("VirtualReadData2", [&](std::span<Variant> args) {
    const Variant buffer = args[0].Deref();
    const std::int32_t first = com::Get(buffer, "FirstRow").ToInt32(), count = com::Get(buffer, "RowCount").ToInt32();
    asked.push_back(std::to_string(first) + "+" + std::to_string(count));
    for (std::int32_t r = first; r < first + count; ++r) {
      com::Call(buffer, "SetValue", r, std::string("region"), std::string(r < 120 ? "North" : "South"));
      com::Call(buffer, "SetValue", r, std::string("amount"), r);
    }
    EXPECT_THROW(com::Call(buffer, "SetValue", first + count, std::string("amount"), 1), com::ComError);
    return true;
  });
  com::Put(control, "VirtualRowCount", 150);
  EXPECT_TRUE(asked.empty());
  EXPECT_NE(rg->GridModel().WindowJson(0, 1).find("\"North\""), std::string::npos);
  EXPECT_EQ(asked, std::vector<std::string>{"0+100"});
  // Grouping reads every row; the totals are those of the page's rows.
  Group({"region"});
  SetInfo();
  EXPECT_EQ(asked, (std::vector<std::string>{"0+100", "100+50"}));
  EXPECT_DOUBLE_EQ(*rg->GroupTotal(GroupNamed("South", 1), "amount"), (120 + 149) * 30 / 2.0);
  EXPECT_EQ(com::Get(control, "VirtualRowCount").ToInt32(), 150);
}

TEST_F(ReportGridTest, CellsCompareByWhatTheyShowWithoutRegardToCase) {
  Fill({{"b", "x", Variant(1), ""}, {"A", "x", Variant(2), ""}, {"a", "x", Variant(3), ""}});
  EXPECT_EQ(rg->CompareCells(1, 1, 2, 1), 1);   // "b" after "A"
  EXPECT_EQ(rg->CompareCells(3, 1, 2, 1), 0);   // "a" and "A"
  EXPECT_EQ(rg->CompareCells(2, 1, 1, 1), -1);
  rg->GridModel().ColumnAt(3).values.Add(Variant(std::int32_t{1}), Variant("Zeta"));
  rg->GridModel().ColumnAt(3).values.Add(Variant(std::int32_t{2}), Variant("alpha"));
  EXPECT_EQ(rg->CompareCells(1, 3, 2, 3), 1);  // Zeta after alpha, though 1 < 2
}

// A grouping with footers of its own (the list view's grand total) shows its totals in its
// footers; a grouping without footers beside it shows them in its headings.
TEST_F(ReportGridTest, EachGroupingShowsItsTotalsInItsOwnFootersOrElseInItsHeadings) {
  Fill(kGifts);
  com::Call(control, "AddGroup", std::string("blank"), Variant(true), Variant(std::int32_t{0}), Variant(true));
  Group({"region"});
  SetInfo();
  grid::Grid& g = rg->GridModel();
  EXPECT_TRUE(g.HasFooter(GroupNamed("Whole report", 1)));
  EXPECT_FALSE(g.HasFooter(GroupNamed("North", 2)));
  EXPECT_EQ(g.WindowJson(0, 1).find("\"t\""), std::string::npos) << "the whole report's heading";
  EXPECT_NE(g.WindowJson(1, 1).find("{\"t\":\"4\",\"a\":3}"), std::string::npos) << "North's heading";
  const std::int64_t last = static_cast<std::int64_t>(g.ViewRowCount()) - 1;
  EXPECT_EQ(g.RowKind(last + g.HeadingRows()), grid::kRowGroupFooter);
  EXPECT_NE(g.WindowJson(last, 1).find("{\"t\":\"7\",\"a\":3}"), std::string::npos) << g.WindowJson(last, 1);
}

// The print preview prints the grid's table: each group row carries its totals there too,
// under their columns and aligned as the column information says.
TEST_F(ReportGridTest, ThePrintedTableCarriesTheGroupRowsTotals) {
  Fill(kGifts);
  Group({"region"});
  SetInfo();
  const fs::path file = fs::temp_directory_path() / ("bvc-rg-print-" + std::to_string(::getpid()) + ".htm");
  com::Call(control, "Export", file.string(), std::int32_t{2});
  std::ifstream in(file);
  const std::string html((std::istreambuf_iterator<char>(in)), {});
  fs::remove(file);
  EXPECT_NE(html.find("<tr><td colspan=\"2\"><b>North</b></td><td>$37.00</td><td align=\"right\">4</td>"
                      "<td align=\"center\">9.25</td><td align=\"right\">7</td><td align=\"right\">20</td><td></td></tr>"),
            std::string::npos)
      << html;
}

TEST_F(ReportGridTest, TheExportWritesHeadingsGroupsTypedCellsAndEachGroupsOwnTotals) {
  Fill(kGifts);
  Group({"blank", "region"});
  com::Put(control, "GroupFooters", true);
  SetInfo();
  const std::vector<std::string> lines = ExportLines();
  ASSERT_EQ(lines.size(), 1u + 1 + 1 + 4 + 1 + 1 + 3 + 1 + 1);
  EXPECT_EQ(lines[0], "region,city,Amount,gifts,avg,low,high,given");  // the hidden column takes no place
  EXPECT_EQ(lines[1], "Whole report,,,,,,,");
  EXPECT_EQ(lines[2], "region : North,,,,,,,");
  EXPECT_EQ(lines[3].substr(0, 26), "North,Oslo,10,10,10,10,10,");  // by region, then the rows' own order
  EXPECT_GT(lines[3].size(), 26u);                                 // the date as a short date
  // A money or number column whose text is no number is empty, as is a date column without a date.
  EXPECT_EQ(lines[4], "North,Oslo,,abc,,,,");
  EXPECT_EQ(lines[6].substr(0, 23), "North,Bergen,7,7,7,7,7,");
  // The region's footer: its own sum and count only; average, min and max give no value.
  EXPECT_EQ(lines[7], ",,37,4,,,,");
  EXPECT_EQ(lines[12], ",,-8,3,,,,");
  // The last row, the whole report's footer: the totals of every row.
  EXPECT_EQ(lines[13], ",,29,7,,,,");
}

// The sheet's footers take each group's own totals: an outer group's footer, below those of its
// sub-groups, still sums and counts all its rows, where totals kept on one level and cleared by
// every footer would leave it at zero.
TEST_F(ReportGridTest, AnOuterGroupsFooterAfterItsSubGroupsShowsItsOwnTotals) {
  Fill(kGifts);
  Group({"region", "city"});
  com::Put(control, "GroupFooters", true);
  SetInfo();
  const std::vector<std::string> lines = ExportLines();
  // heading; North, Bergen (1 row, footer), Oslo (3 rows, footer), North's footer; South ...
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[4], ",,7,1,,,,");    // Bergen
  EXPECT_EQ(lines[9], ",,30,3,,,,");   // Oslo
  EXPECT_EQ(lines[10], ",,37,4,,,,");  // North
  EXPECT_EQ(lines.back(), ",,-8,3,,,,");  // South, the last row: its own totals
}

// The list view frames its columns with two empty, unkeyed spacer columns. They are visible
// columns like any other: the export gives each its sheet column, and a group's heading stands
// in the first one.
TEST_F(ReportGridTest, SpacerColumnsWithoutAKeyAreVisibleColumnsOfTheExport) {
  com::Call(control, "RemoveAllColumns");
  auto add = [&](const std::string& key, const std::string& caption) {
    com::Call(control, "AddColumn", key, caption, Variant::Missing(), Variant(20.0), Variant(std::int32_t{8}));
  };
  add("", "");
  add("region", "Region");
  add("amount", "Amount");
  add("", "");  // a second column without a key is taken
  EXPECT_THROW(add("Region", "Again"), com::ComError);
  for (const auto& [region, amount] : {std::pair{"North", 10}, {"North", 27}, {"South", -8}}) {
    const Variant p = com::Call(control, "AddRow");
    com::Call(control, "SetCellValue", p, std::string("region"), Variant(region));
    com::Call(control, "SetCellValue", p, std::string("amount"), Variant(amount));
  }
  Group({"region"});
  com::Put(control, "GroupFooters", true);
  SetInfo();
  const std::vector<std::string> lines = ExportLines();
  const std::vector<std::string> expected = {",Region,Amount,", "Region : North,,,", ",North,10,", ",North,27,",
                                             ",,37,", "Region : South,,,", ",South,-8,", ",,-8,"};
  EXPECT_EQ(lines, expected);
}

TEST_F(ReportGridTest, AnExportIsAWorkbookWithBoldHeadingsTypedCellsAndTotalsSavedOnlyWhenComplete) {
  sheet::RegisterSheetClasses(com::ClassRegistry::Instance());
  Fill(kGifts);
  Group({"blank", "region"});
  com::Put(control, "GroupFooters", true);
  SetInfo();
  const fs::path dir = fs::temp_directory_path() / ("bvc-rg-" + std::to_string(::getpid()));
  fs::create_directories(dir / "taken.xls");  // a directory where the file should go
  const std::string good = (dir / "report.xls").string();
  rg->ReportToExcel(Variant(good), Variant("header"), Variant::Missing());
  const std::string out = ReadBackWorkbook(good);
  // XF 21 is the bold style: the heading, the group headings and the totals.
  for (const char* cell : {"[0, 0, 1, \"region\", 21]", "[0, 2, 1, \"Amount\", 21]", "[1, 0, 1, \"Whole report\", 21]",
                           "[2, 0, 1, \"region : North\", 21]", "[3, 0, 1, \"North\", 15]", "[3, 2, 2, 10.0, 15]",
                           "[7, 2, 2, 37.0, 21]", "[7, 3, 2, 4.0, 21]", "[13, 2, 2, 29.0, 21]", "[13, 3, 2, 7.0, 21]"})
    EXPECT_NE(out.find(cell), std::string::npos) << cell << " in " << out;
  EXPECT_NE(out.find("{\"font\": 5, \"format\": 0, \"style\": false, \"halign\": 0, \"bold\": true}"), std::string::npos);
  // A money cell whose text is no number holds no value: row 4's Amount; so does its date, which
  // is no date. A date is written as its short-date text, never as a date or a number.
  EXPECT_EQ(out.find("[4, 2, 2, "), std::string::npos) << out;
  EXPECT_EQ(out.find("[4, 7, 1, "), std::string::npos) << out;
  EXPECT_NE(out.find("[3, 7, 1, \"1/5/2024\", "), std::string::npos) << out;
  EXPECT_EQ(out.find(", 3, 45296.0, "), std::string::npos) << out;
  for (const fs::path& bad : {dir / "no" / "such" / "report.xls", dir / "taken.xls"}) {
    try {
      rg->ReportToExcel(Variant(bad.string()), Variant::Missing(), Variant::Missing());
      ADD_FAILURE() << "no error for " << bad;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description().rfind("An error occurred while exporting.  The error is: ", 0), 0u) << e.description();
    }
  }
  // Nothing but the saved report and the directory in the way: no part file is left.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"report.xls", "taken.xls"}));
  fs::remove_all(dir);
}

// Up to the first data row, footer or heading of a column's group, a failure is the export's
// own message; the call returns and nothing is saved. Later, it reaches the page.
TEST_F(ReportGridTest, AnEarlyExportFailureIsShownInAMessageBoxAndTheCallReturns) {
  sheet::RegisterSheetClasses(com::ClassRegistry::Instance());
  win::InProcessUi* ui = win::Desktop::Current().InProcess();
  ASSERT_NE(ui, nullptr);
  const fs::path dir = fs::temp_directory_path() / ("bvc-rg-early-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string bad = (dir / "no" / "such" / "report.xls").string();
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<const char*> groups;
    bool boxed;
  } cases[] = {
      {"the heading alone", {}, {}, true},
      {"data rows", {{"North", "Oslo", Variant(1), ""}}, {}, false},
      {"a region's heading", {{"North", "Oslo", Variant(1), ""}}, {"region"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rg = com::MakeObject<KXReportGrid>();
    site->Load(*rg, std::string("RG-") + c.name);
    control = rg->Control();
    AddColumns();
    Fill(c.rows);
    for (const char* g : c.groups) com::Call(control, "AddGroup", std::string(g), Variant::Missing());
    SetInfo();
    const std::size_t before = ui->messageBoxes.size();
    bool raised = false;
    try {
      rg->ReportToExcel(Variant(bad), Variant::Missing(), Variant::Missing());
    } catch (const com::ComError& e) {
      raised = true;
      EXPECT_EQ(e.description().rfind("An error occurred while exporting.  The error is: ", 0), 0u);
    }
    EXPECT_EQ(raised, !c.boxed);
    ASSERT_EQ(ui->messageBoxes.size(), before + (c.boxed ? 1 : 0));
    if (c.boxed) {
      EXPECT_EQ(ui->messageBoxes.back().text.rfind("An error occurred while exporting.  The error is: ", 0), 0u)
          << ui->messageBoxes.back().text;
      EXPECT_GT(ui->messageBoxes.back().text.size(), std::string("An error occurred while exporting.  The error is: ").size());
      EXPECT_EQ(ui->messageBoxes.back().type, win::MB_OK);
    }
    EXPECT_FALSE(fs::exists(dir / "no"));
  }
  fs::remove_all(dir);
}

TEST_F(ReportGridTest, AValueListShowsItsTextsForTheStoredValues) {
  Fill({{"North", "x", Variant(2), ""}, {"South", "x", Variant(1), ""}, {"East", "x", Variant(9), ""}});
  com::Call(control, "AddValueItem", std::string("amount"), std::int32_t{1}, std::string("Gold"));
  com::Call(control, "AddValueItem", std::string("amount"), std::int32_t{2}, std::string("<b>Silver</b>"));
  const std::string shown[] = {"<b>Silver</b>", "Gold", "9"};  // a value without an entry shows itself
  for (int r = 0; r < 3; ++r) EXPECT_EQ(com::Call(control, "CellText", r + 1, std::string("amount")).ToString(), shown[r]) << r;
  EXPECT_THROW(com::Call(control, "AddValueItem", std::string("nosuch"), 1, std::string("x")), com::ComError);
}

TEST_F(ReportGridTest, AMoneyColumnShowsItsCentsInTheCurrencyForm) {
  com::Call(control, "AddColumn", std::string("paid"), std::string("Paid"), Variant::Missing(), Variant(1000.0),
            Variant(std::int32_t{6}));
  const struct {
    Variant value;
    const char* shown;
  } cases[] = {{Variant(75), "$75.00"}, {Variant(1234.5), "$1,234.50"}, {Variant(-3.5), "($3.50)"},
               {Variant("n/a"), "n/a"}, {Variant::Null(), ""}};
  for (const auto& c : cases) {
    const Variant p = com::Call(control, "AddRow");
    com::Call(control, "SetCellValue", p, std::string("paid"), c.value);
    EXPECT_EQ(com::Call(control, "CellText", p, std::string("paid")).ToString(), c.shown);
  }
}

// A money column's cells as the grid shows them ("$1,234.50", "($3.50)") go to the sheet as
// numbers; a column whose key holds a quote still finds its type in the column information.
TEST_F(ReportGridTest, TheExportReadsMoneyAsShownAndFindsEveryKeysType) {
  com::Call(control, "RemoveAllColumns");
  com::Call(control, "AddColumn", std::string("paid"), std::string("Paid"), Variant::Missing(), Variant(1000.0),
            Variant(std::int32_t{6}));
  com::Call(control, "AddColumn", std::string("donor's gift"), std::string("Gift"), Variant::Missing(),
            Variant(1000.0), Variant(std::int32_t{8}));
  for (const Variant& v : {Variant(75), Variant(1234.5), Variant(-3.5), Variant("n/a")}) {
    const Variant p = com::Call(control, "AddRow");
    com::Call(control, "SetCellValue", p, std::string("paid"), v);
    com::Call(control, "SetCellValue", p, std::string("donor's gift"), v);
  }
  ASSERT_TRUE(info->LoadXml(R"(<columns><column field="paid" type="8"/><column field="donor's gift" type="5"/></columns>)"));
  SetInfo();
  const std::vector<std::string> lines = ExportLines();
  const std::vector<std::string> expected = {"Paid,Gift", "$75.00,75", "\"$1,234.50\",1234.5", "($3.50),-3.5", "n/a,"};
  EXPECT_EQ(lines, expected);
  info->LoadXml(R"(<columns><column field="paid" type="6"/></columns>)");
  SetInfo();
  const std::vector<std::string> money = ExportLines();
  ASSERT_EQ(money.size(), 5u);
  EXPECT_EQ(money[1], "75,75");
  EXPECT_EQ(money[2], "1234.5,1234.5");
  EXPECT_EQ(money[3], "-3.5,-3.5");
}

}  // namespace
}  // namespace bvcontrols
