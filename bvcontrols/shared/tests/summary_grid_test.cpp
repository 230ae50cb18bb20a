// The summary list's grid: the theme's look, the view's columns (widths, alignment, the spacer
// after a right-aligned last column, value lists, auto-width), the bound rows and their order
// by what they show, and the grid's events: a double click opens the row's record, the right
// button opens the record's menu and runs the chosen command, the print preview.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "bvcontrols/SummaryList.h"
#include "com/error.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "fakes.h"
#include "web/fake_control_site.h"
#include "xml/document.h"

namespace bvcontrols::test {
namespace {

namespace fs = std::filesystem;

// A flat menu whose Track answers the test's choice and which notes its items.
class ChoosingMenu : public com::Object {
 public:
  static inline std::int32_t choice = 0;
  static inline std::vector<std::int32_t> ids;
  void AppendItem(const Variant&, const Variant&, const Variant& id) { ids.push_back(id.ToInt32()); }
  void AppendSeparator() {}
  void Reset() { ids.clear(); }
  std::int32_t Track(const Variant&, const Variant&) { return choice; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ChoosingMenu>("Flatmenu")
        .Method("AppendItem", &ChoosingMenu::AppendItem)
        .Method("AppendSeparator", &ChoosingMenu::AppendSeparator)
        .Method("Reset", &ChoosingMenu::Reset)
        .Method("Track", &ChoosingMenu::Track)
        .Done();
    return t;
  }
};

constexpr const char* kDefinition = R"(<summary>
  <view name="gifts" display="Gifts">
    <settings><rows height="30"/><columns autosize="note">
      <column field="name">Name</column><column field="status" control="3" src="SELECT id, name FROM statuses">Status</column>
      <column field="note">Note</column><column field="amount">Amount</column></columns>
      <dataset><sql>SELECT * FROM gifts</sql></dataset></settings>
  </view>
</summary>)";

class SummaryGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "UI/Themes/default");
    std::ofstream(dir / "UI/Themes/default/listview.sgl") << "headingheight = 325\n";
    std::ofstream(dir / "summary.xml") << kDefinition;
    host.app->Set("CacheDir", Variant(dir.string()));
    host.app->Set("Session", Variant(MakeFake()));
    host.utils->On("NewXmlDocument", [](std::span<Variant>) { return Variant(com::MakeObject<xml::Document>()); });
    // The theme's settings are asked for first, then the view's.
    host.provider->On("GetSettings", [this](std::span<Variant>) { return Variant(created++ == 0 ? theme : settings); });
    for (auto* s : {&theme, &settings}) {
      *s = MakeFake();
      auto values = s == &theme ? &themeValues : &viewValues;
      (*s)->On("GetValue", [values](std::span<Variant> a) {
        auto it = values->find(a[0].ToString() + "/" + a[1].ToString());
        return it == values->end() ? a[2] : it->second;
      });
    }
    settings->On("ColumnDefinitions", [this](std::span<Variant>) {
      std::vector<Variant> defs;
      for (auto& c : columns) defs.push_back(Variant(c));
      return Variant(com::SafeArray::FromVector(std::move(defs)));
    });
    host.document->On("GetDataSet", [this](std::span<Variant> a) {
      queries.push_back(a[0].ToString());
      if (a[0].ToString().find("statuses") != std::string::npos)
        return Rows({"id", "name"}, {{Variant(std::int32_t{1}), Variant("Active")}, {Variant(std::int32_t{2}), Variant("Lapsed")}});
      return Rows({"summarytype", "id", "giftid", "name", "status", "note", "amount"}, rows);
    });
    host.modules->Set("Reports", Variant(host.reports));
    com::ClassRegistry::Instance().RegisterClass<ChoosingMenu>("QUORVANE.Flatmenu",
                                                               com::MakeGuid("6A0D3E51-2C4B-4E8F-9B17-3D5A7C9E1F02"));
  }
  void TearDown() override { fs::remove_all(dir); }

  void Open() {
    list = com::MakeObject<SummaryList>();
    site = std::make_shared<web::FakeControlSite>();
    site->rect = {0, 0, 400, 300};  // 6000 twips wide
    site->Load(*list, "Summary1");
    Variant file((dir / "summary.xml").string()), key("donor");
    list->Initialize(host.App(), file, key);
  }
  std::vector<std::string> Texts(std::size_t column) const {
    std::vector<std::string> out;
    const grid::Grid& g = list->GridModel();
    for (std::int64_t p = 1; p < static_cast<std::int64_t>(g.TotalRowCount()); ++p) out.push_back(g.CellText(p, column));
    return out;
  }
  void Press(std::int32_t button, std::int32_t area, std::int64_t position) {
    list->GridNotify("mousedown", Variant(button), Variant(std::int32_t{0}), Variant(std::int32_t{5}), Variant(std::int32_t{5}),
                     Variant(area), Variant(position), Variant("name"));
  }

  fs::path dir = fs::temp_directory_path() / ("bvc-sumgrid-" + std::to_string(::getpid()));
  Host host;
  com::ComPtr<Fake> theme, settings;
  std::map<std::string, Variant> themeValues, viewValues;
  int created = 1;  // 0 when the theme has its "listview.xml" (its settings are asked for first)
  std::vector<com::ComPtr<Fake>> columns = {
      MakeColumn({"name", "name", "Name", true, true, 100}),
      MakeColumn({"status", "status", "Status", true, true, 80, 3, 3, 0, "SELECT id, name FROM statuses"}),
      MakeColumn({"secret", "secret", "Secret", true, false}),  // not allowed to the user
      MakeColumn({"hidden", "hidden", "Hidden", false, true}),
      MakeColumn({"note", "note", "Note", true, true, 50}),
      MakeColumn({"amount", "amount", "Amount", true, true, 70, 6, 0, 1}),
  };
  std::vector<std::vector<Variant>> rows = {
      {Variant(std::int32_t{2}), Variant(std::int32_t{31}), Variant(std::int32_t{7}), Variant("Ada"), Variant(std::int32_t{2}),
       Variant("x"), Variant(10.5)},
      {Variant(std::int32_t{1}), Variant(std::int32_t{5}), Variant(std::int32_t{0}), Variant("bob"), Variant(std::int32_t{1}),
       Variant("y"), Variant(3.0)},
      {Variant(std::int32_t{4}), Variant(std::int32_t{12}), Variant(std::int32_t{0}), Variant("Cy"), Variant(std::int32_t{1}),
       Variant("z"), Variant(8.0)},
  };
  std::vector<std::string> queries;
  com::ComPtr<SummaryList> list;
  std::shared_ptr<web::FakeControlSite> site;
};

TEST_F(SummaryGridTest, TheViewsColumnsAndRowsFillTheGrid) {
  viewValues["rows/height"] = Variant(std::int32_t{30});
  viewValues["columns/autosize"] = Variant("note");
  themeValues["columns/relwidth"] = Variant("1.5");
  std::ofstream(dir / "UI/Themes/default/listview.xml") << "<theme><settings><columns relwidth=\"1.5\"/></settings></theme>";
  created = 0;
  Open();
  const grid::Grid& g = list->GridModel();
  // The allowed, visible columns, then the spacer after the right-aligned money column.
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < g.ColumnCount(); ++i) keys.push_back(g.ColumnAt(i).key);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "status", "note", "amount", ""}));
  EXPECT_EQ(g.ColumnAt(0).width, 1500);  // 100 × the theme's 1.5 × 10 twips
  EXPECT_EQ(g.ColumnAt(3).alignment, 3);
  EXPECT_EQ(g.ColumnAt(0).alignment, 1);
  EXPECT_EQ(g.ColumnAt(3).sortIndicator, 1);
  EXPECT_EQ(g.ColumnAt(4).width, 10);
  // The auto-width column takes what the others leave of the control's 6000 twips.
  EXPECT_EQ(g.ColumnAt(2).width, 6000 - 1500 - 1200 - 1050 - 10);
  EXPECT_EQ(g.DefaultRowHeight(), 300);
  EXPECT_EQ(g.HeadingHeight(), 325);
  EXPECT_EQ(list->RecordCount(), 3);
  // The coded column shows the names of its value list, read by the definition's own query.
  EXPECT_EQ(Texts(1), (std::vector<std::string>{"Lapsed", "Active", "Active"}));
  EXPECT_EQ(queries, (std::vector<std::string>{"SELECT * FROM gifts", "SELECT id, name FROM statuses"}));
  EXPECT_NE(site->patches.back().find("\"rows\":3"), std::string::npos);
}

// A fill lets the page's messages through twice, before the columns and after the binding. A view
// switch the page makes meanwhile fills the grid itself; the interrupted fill then stops, so no
// column stands twice.
TEST_F(SummaryGridTest, AFillLetsMessagesThroughAndGivesWayToAFillBegunMeanwhile) {
  struct Case {
    int switchAt;  // the pump during which the page switches the view; 0: never
    int pumps;
    std::vector<std::string> keys;
  } cases[] = {
      {0, 2, {"name", "status", "note", "amount", ""}},
      {1, 3, {"name", "note"}},
      {2, 4, {"name", "note"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switchAt);
    created = 1;
    columns = {MakeColumn({"name", "name", "Name", true, true, 100}),
               MakeColumn({"status", "status", "Status", true, true, 80, 3, 3, 0, "SELECT id, name FROM statuses"}),
               MakeColumn({"note", "note", "Note", true, true, 50}),
               MakeColumn({"amount", "amount", "Amount", true, true, 70, 6, 0, 1})};
    int pumps = 0;
    host.shell->On("DoEvents", [&](std::span<Variant>) {
      if (++pumps == c.switchAt) {
        columns = {MakeColumn({"name", "name", "Name", true, true, 100}), MakeColumn({"note", "note", "Note", true, true, 50})};
        Variant command(std::int32_t{1000});
        list->HandleViewMenuCommand(command);
      }
      return Variant();
    });
    Open();
    EXPECT_EQ(pumps, c.pumps);
    const grid::Grid& g = list->GridModel();
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < g.ColumnCount(); ++i) keys.push_back(g.ColumnAt(i).key);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(list->RecordCount(), 3);
    EXPECT_TRUE(g.Redraw());
  }
}

TEST_F(SummaryGridTest, RowHeightsAndTheSpacerFollowTheViewAndTheTheme) {
  struct Case {
    Variant viewHeight, themeHeight;
    std::int32_t lastType;
    double height;
    bool spacer;
  } cases[] = {
      {Variant(std::int32_t{30}), Variant(), 8, 300, false},
      {Variant(), Variant(), 6, 300, true},
      {Variant(std::int32_t{45}), Variant(), 7, 450, true},
      {Variant(std::int32_t{30}), Variant("255"), 5, 255, true},  // the theme's height wins, unscaled
  };
  for (const auto& c : cases) {
    created = c.themeHeight.IsEmpty() ? 1 : 0;
    viewValues.clear();
    themeValues.clear();
    if (!c.viewHeight.IsEmpty()) viewValues["rows/height"] = c.viewHeight;
    if (!c.themeHeight.IsEmpty()) themeValues["rows/height"] = c.themeHeight;
    fs::remove(dir / "UI/Themes/default/listview.xml");
    if (!c.themeHeight.IsEmpty()) std::ofstream(dir / "UI/Themes/default/listview.xml") << "<t><settings/></t>";
    columns.back()->Set("DataType", Variant(c.lastType));
    Open();
    const grid::Grid& g = list->GridModel();
    EXPECT_EQ(g.DefaultRowHeight(), c.height) << c.lastType;
    EXPECT_EQ(g.ColumnAt(g.ColumnCount() - 1).key.empty(), c.spacer) << c.lastType;
  }
}

TEST_F(SummaryGridTest, RowsSortByWhatTheyShowWithoutRegardToCase) {
  columns[1]->Set("Source", Variant("1=Yes;2=No"));
  Open();
  list->GridNotify("headclick", Variant(std::int32_t{1}), {}, {}, {}, {}, {}, {});
  EXPECT_EQ(Texts(1), (std::vector<std::string>{"No", "Yes", "Yes"}));  // No before Yes, not 1 before 2
  list->GridNotify("headclick", Variant(std::int32_t{0}), {}, {}, {}, {}, {}, {});
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"Ada", "bob", "Cy"}));
  // The row comparison answers the same way for any two cells.
  EXPECT_EQ(list->CompareRows(2, 0, 1, 0), 1);   // "bob" after "Ada"
  EXPECT_EQ(list->CompareRows(1, 1, 1, 1), 0);
  EXPECT_EQ(list->CompareRows(1, 1, 2, 1), -1);  // "No" before "Yes"
  // A code whose display text is Null sorts by the code's own text (a blank for the other grids).
  // Sorted by name the rows are Ada (code 2), bob and Cy (code 1).
  grid::Grid& g = list->GridModel();
  g.ColumnAt(1).values.Clear();
  g.ColumnAt(1).values.Add(Variant(std::int32_t{1}), Variant::Null());
  g.ColumnAt(1).values.Add(Variant(std::int32_t{2}), Variant("0"));
  EXPECT_EQ(list->CompareRows(2, 1, 1, 1), 1) << "\"1\" after \"0\"";
  g.Sort("name", 2, 0);    // Cy, bob, Ada
  g.Sort("status", 1, 1);  // "0" before "1": a blank would have come first
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"Ada", "Cy", "bob"}));
}

// The auto-width keys are the text between the commas as it stands: " note" names no column.
TEST_F(SummaryGridTest, AutoWidthKeysAreTakenAsWritten) {
  struct Case {
    const char* keys;
    double noteWidth;
  } cases[] = {
      {"note,amount", (6000 - 1000 - 800 - 10) / 2.0},
      {"amount, note", 500},  // amount takes half of what is left, " note" keeps its 500
  };
  for (const auto& c : cases) {
    created = 1;  // no theme settings file
    viewValues["columns/autosize"] = Variant(c.keys);
    Open();
    EXPECT_DOUBLE_EQ(list->GridModel().FindColumn("note")->width, c.noteWidth) << c.keys;
  }
}

// "rows" "autosize" wraps the cells' text and has every data row fit its content; a sort keeps
// the fit. Without it the rows keep the default height and one line.
TEST_F(SummaryGridTest, AutosizedRowsWrapAndFitTheirContent) {
  for (const bool autosize : {true, false}) {
    created = 1;
    viewValues["rows/autosize"] = Variant(autosize);
    Open();
    grid::Grid& g = list->GridModel();
    EXPECT_EQ(g.WordWrap(), autosize);
    const bool fit = site->patches.back().find("\"fit\":[0,2]") != std::string::npos;
    EXPECT_EQ(fit, autosize) << site->patches.back();
    g.Sort("name", 2, 1);
    EXPECT_EQ(site->patches.back().find("\"fit\":[0,2]") != std::string::npos, autosize) << "after a sort";
  }
}

TEST_F(SummaryGridTest, ADoubleClickOpensTheRecordOfTheRowPressed) {
  Open();
  struct Case {
    std::int64_t position;
    std::int32_t area;
    const char* url;  // nullptr: nothing opens
  } cases[] = {
      {1, grid::kAreaCell, "quorvane://donation/details-donation?id=31&giftid=7"},
      {2, grid::kAreaCell, "quorvane://donor/details-donor?id=5"},
      {3, grid::kAreaCell, "quorvane://donation/details-pledge?id=12"},
      {0, grid::kAreaHeading, nullptr},
      {-1, grid::kAreaGroupBox, nullptr},
  };
  for (const auto& c : cases) {
    host.shell->calls.clear();
    Press(1, c.area, c.position);
    list->GridNotify("dblclick", {}, {}, {}, {}, {}, {}, {});
    const auto navigations = host.shell->CallsOf("Navigate");
    if (!c.url) {
      EXPECT_TRUE(navigations.empty()) << c.position;
    } else {
      ASSERT_EQ(navigations.size(), 1u) << c.position;
      EXPECT_EQ(navigations[0], std::string("Navigate(") + c.url + ")");
    }
  }
}

TEST_F(SummaryGridTest, ADoubleClickOnARowWithoutAnIdFailsAndOpensNothing) {
  host.document->On("GetDataSet", [](std::span<Variant>) {
    return Rows({"summarytype", "name"}, {{Variant(std::int32_t{1}), Variant("Ada")}});
  });
  Open();
  Press(1, grid::kAreaCell, 1);
  EXPECT_THROW(list->GridNotify("dblclick", {}, {}, {}, {}, {}, {}, {}), com::ComError);
  EXPECT_TRUE(host.shell->CallsOf("Navigate").empty());
}

TEST_F(SummaryGridTest, TheRightButtonOnARowOffersItsRecordsCommandsAndRunsTheChoice) {
  Open();
  ChoosingMenu::choice = 213;  // "View donor" of a donation
  rows[0][2] = Variant(std::int32_t{7});
  Press(2, grid::kAreaCell, 1);
  EXPECT_NE(std::find(ChoosingMenu::ids.begin(), ChoosingMenu::ids.end(), 215), ChoosingMenu::ids.end());
  EXPECT_EQ(list->GridModel().CurrentRow(), 1);
  EXPECT_TRUE(list->GridModel().Enabled());  // enabled again after the command
  // A heading or empty space opens no menu; a dismissed menu runs nothing.
  ChoosingMenu::ids.clear();
  Press(2, grid::kAreaHeading, 0);
  EXPECT_TRUE(ChoosingMenu::ids.empty());
  ChoosingMenu::choice = 0;
  host.shell->calls.clear();
  Press(2, grid::kAreaCell, 2);
  EXPECT_TRUE(host.shell->CallsOf("Navigate").empty());
  ChoosingMenu::choice = 10;  // "Show details" of the donor row
  Press(2, grid::kAreaCell, 2);
  EXPECT_EQ(host.shell->CallsOf("Navigate").back(), "Navigate(quorvane://donor/details-donor?id=5)");
}

TEST_F(SummaryGridTest, ThePrintPreviewShowsTheGridUnderTheViewsName) {
  Open();
  list->PrintPreview(Variant::Missing());
  list->PrintPreview(Variant("Gifts of Ada"));
  EXPECT_EQ(host.reports->CallsOf("PrintPreview"),
            (std::vector<std::string>{"PrintPreview(<object>, Print Preview, Gifts)", "PrintPreview(<object>, Gifts of Ada, Gifts)"}));
  // A theme without its list look cannot be shown.
  fs::remove(dir / "UI/Themes/default/listview.sgl");
  EXPECT_THROW(Open(), com::ComError);
}

}  // namespace
}  // namespace bvcontrols::test
