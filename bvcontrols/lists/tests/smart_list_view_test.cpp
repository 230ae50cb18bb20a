// The smart list view against doubles of the smart list, its settings and item list, and the
// host: showing and counting on SQL Server and Jet, paging, failures (a list that cannot be
// built, a count that fails), columns and grouping, sorting, selection with the action menu
// and the browse list, state strings, export and customizing.
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>

#include "bvcontrols/SmartListView.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "fakes.h"
#include "testing/temp_dir.h"
#include "web/fake_control_site.h"
#include "xml/document.h"

namespace bvcontrols::test {
namespace {

class SmartListViewTest : public ::testing::Test {
 protected:
  SmartListViewTest() : lists(host) {
    view = com::MakeObject<SmartListView>();
    site = std::make_shared<web::FakeControlSite>();
    site->Load(*view, "SLV1");
  }
  void Show() { view->ShowListByList(host.App(), lists.List(), Variant::Missing()); }
  // A report engine whose export or e-mail dialog (`details`) chooses `file` in format 1 while
  // `confirm` is true, and is cancelled otherwise.
  void ReportDialogChooses(const char* details, const std::string& file, const bool& confirm) {
    auto engine = MakeFake();
    engine->On(details, [&confirm, file](std::span<Variant> a) {
      if (!confirm) return Variant(false);
      a[0].Deref() = file;
      a[1].Deref() = std::int32_t{1};
      return Variant(true);
    });
    host.reports->On("GetReport", [engine](std::span<Variant>) { return Variant(engine); });
  }
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (const auto& e : site->events) names.push_back(e.name + (e.args.empty() ? "" : "(" + ArgsText(e.args) + ")"));
    return names;
  }

  Host host;
  ListDouble lists;
  com::ComPtr<SmartListView> view;
  std::shared_ptr<web::FakeControlSite> site;
};

TEST_F(SmartListViewTest, OnSqlServerTheListIsCountedAndOnePageFetchedInTheDefaultOrder) {
  Show();
  EXPECT_EQ(host.document->CallsOf("GetDataSet").at(0),
            "GetDataSet(SELECT COUNT(*) FROM (SELECT id, name FROM donors) [countQuery])");
  EXPECT_EQ(lists.items->values["BaseSort"].ToString(), "donor_display ASC");
  EXPECT_EQ(lists.items->values["BasePerPage"].ToInt32(), 100);
  EXPECT_EQ(lists.items->values["BasePageNumber"].ToInt32(), 1);
  EXPECT_EQ(lists.items->values["CursorType"].ToInt32(), 3);
  EXPECT_EQ(lists.items->values["LockType"].ToInt32(), 1);
  EXPECT_EQ(view->RecordCount(), 250);
  EXPECT_EQ(view->LastPage().ToInt32(), 3);
  EXPECT_EQ(view->CurrentPage().ToInt32(), 1);
  const auto updates = host.document->CallsOf("Execute");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].rfind("Execute(UPDATE donor_saved_lists SET LastCount=250, LastAccessed='", 0), 0u) << updates[0];
  EXPECT_NE(updates[0].find("' WHERE id=42)"), std::string::npos);
  // The page holds the layout; rows come only as the renderer asks for them.
  EXPECT_EQ(view->GridModel().DataRowCount(), 100u);
  EXPECT_EQ(site->patches.back().find("Donor 1\""), std::string::npos);
  EXPECT_NE(view->GetRows(0, 2).find("Donor 2"), std::string::npos);
}

// Pages on SQL Server: a page past the end is the last page; a list that shrank is counted again
// when its page comes back empty; the page size follows the "perpage" setting within the limits.
TEST_F(SmartListViewTest, PagesPastTheEndShowTheLastPageAndAShrunkListIsCountedAgain) {
  struct Case {
    const char* perPage;
    std::int32_t totalAfter, asked, lastPage, currentPage, counts;
  } cases[] = {
      {"", 250, 4, 3, 3, 1},     // LastPage + 1: the last page, no recount
      {"", 50, 3, 1, 1, 2},      // shrank to one page: empty, counted again, the new last page
      {"9000", 250, 2, 1, 1, 1}, // pages of 5000 at most: page 2 is past the end, page 1
      {"0", 250, 2, 3, 2, 1},    // 0 is the default size of 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.perPage) + "/" + std::to_string(c.asked));
    Host h;
    ListDouble l(h);
    auto v = com::MakeObject<SmartListView>();
    auto s = std::make_shared<web::FakeControlSite>();
    s->Load(*v, "SLV1");
    l.values["rows/perpage"] = c.perPage;
    v->ShowListByList(h.App(), l.List(), Variant::Missing());
    l.total = c.totalAfter;
    v->ChangePage(Variant(c.asked));
    EXPECT_EQ(v->LastPage().ToInt32(), c.lastPage);
    EXPECT_EQ(v->CurrentPage().ToInt32(), c.currentPage);
    EXPECT_EQ(l.items->values["BasePageNumber"].ToInt32(), c.currentPage);
    EXPECT_EQ(h.document->CallsOf("GetDataSet").size(), static_cast<std::size_t>(c.counts));
    ASSERT_FALSE(s->events.empty());
    EXPECT_EQ(s->events.back().name, "SelectionChanged");
  }
}

// A page whose fetch fails shows the too-complex message once: it is no page past the end of a
// shrunk list, so nothing is counted or fetched again, and the grid is left without rows.
TEST_F(SmartListViewTest, APageWhoseFetchFailsIsReportedOnceAndNotCountedAgain) {
  Show();
  ASSERT_EQ(host.document->CallsOf("GetDataSet").size(), 1u);
  host.shown.clear();
  lists.fetchError = "deadlock victim";
  view->ChangePage(Variant(std::int32_t{2}));
  EXPECT_EQ(host.shown, std::vector<std::string>{"MsgBox: " + host.messages["MsgBox"]});
  EXPECT_TRUE(lists.list->values["TooComplex"].ToBool());
  EXPECT_EQ(host.document->CallsOf("GetDataSet").size(), 1u);
  EXPECT_EQ(view->RecordCount(), 0);
  EXPECT_EQ(view->GridModel().DataRowCount(), 0u);
  ASSERT_FALSE(site->events.empty());
  EXPECT_EQ(site->events.back().name, "SelectionChanged");
}

// A count that fails marks the list too complex and shows the message before the total goes
// to 0: a page asked for the count while the message is up still hears the last one.
// An empty list on SQL Server has no last page (0); its fetch still asks for page 1, since the
// item list takes no page number below 1 and the empty list would fail to show.
TEST_F(SmartListViewTest, AnEmptyListOnSqlServerFetchesPageOne) {
  lists.total = 0;
  Show();
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(view->LastPage().ToInt32(), 0);
  EXPECT_EQ(view->RecordCount(), 0);
  EXPECT_EQ(lists.items->values["BasePageNumber"].ToInt32(), 1);
  EXPECT_EQ(view->CurrentPage().ToInt32(), 1);
  EXPECT_EQ(view->GridModel().DataRowCount(), 0u);
  EXPECT_NE(host.document->CallsOf("Execute").at(0).find("LastCount=0,"), std::string::npos);
}

// The filling lets pending messages through; a page that asks to show a list in the meantime is
// refused, since it would reset the grid that the first call goes on filling with its own rows.
TEST_F(SmartListViewTest, AListAskedForWhileOneIsBeingShownIsRefused) {
  std::vector<std::string> refusals;
  host.shell->On("DoEvents", [&](std::span<Variant>) {
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { view->ShowListByList(host.App(), lists.List(), Variant::Missing()); },
             [&] { view->ShowListById(host.App(), Variant(std::int32_t{42}), Variant::Missing()); },
             [&] { view->RefreshList(Variant(true)); }}) {
      try {
        call();
      } catch (const com::ComError& e) {
        refusals.push_back(e.source() + ": " + e.description());
      }
    }
    return Variant();
  });
  Show();
  ASSERT_FALSE(refusals.empty());
  EXPECT_EQ(refusals[0], "DonorListCtrl.ShowListByList: The list is being shown; try again when it has finished.");
  EXPECT_EQ(refusals[1], "DonorListCtrl.ShowListById: The list is being shown; try again when it has finished.");
  EXPECT_EQ(refusals[2], "DonorListCtrl.RefreshList: The list is being shown; try again when it has finished.");
  EXPECT_EQ(host.document->CallsOf("GetDataSet").size(), 1u) << "only the first call counted the list";
  EXPECT_EQ(view->GridModel().DataRowCount(), 100u);
  // Once it has finished, the next call goes through.
  host.shell->On("DoEvents", [](std::span<Variant>) { return Variant(); });
  view->RefreshList(Variant(true));
  EXPECT_EQ(host.document->CallsOf("GetDataSet").size(), 2u);
}

TEST_F(SmartListViewTest, AFailedCountClearsTheTotalAfterItsMessage) {
  lists.total = 250;
  Show();
  ASSERT_EQ(view->RecordCount(), 250);
  std::vector<std::pair<bool, std::int32_t>> seen;  // TooComplex and RecordCount while the box is up
  host.shell->On("MsgBox", [&](std::span<Variant>) {
    seen.emplace_back(lists.list->values["TooComplex"].ToBool(), view->RecordCount());
    return Variant();
  });
  lists.countError = "timeout";
  view->RefreshList(Variant(true));
  EXPECT_EQ(seen, (std::vector<std::pair<bool, std::int32_t>>{{true, 250}}));
  EXPECT_EQ(view->RecordCount(), 0);
}

TEST_F(SmartListViewTest, OnJetTheWholeListIsFetchedWithoutPaging) {
  host.documentType = 0;
  lists.pageRows = 7;
  Show();
  EXPECT_TRUE(host.document->CallsOf("GetDataSet").empty());
  EXPECT_FALSE(lists.items->values.count("BasePerPage"));
  EXPECT_EQ(view->RecordCount(), 7);
  EXPECT_NE(host.document->CallsOf("Execute").at(0).find("LastCount=7,"), std::string::npos);
}

TEST_F(SmartListViewTest, AFailedCountShowsTheMessageOnceAndARefreshWithoutCountFetchesNoPage) {
  lists.countError = "connection to server lost";
  Show();
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.messages["MsgBox"],
            "This SmartList cannot be displayed because it is too complex or has experienced an unexpected error.  "
            "Edit or view the SmartList and use the Customize link to remove some of the columns from the SmartList.");
  EXPECT_TRUE(lists.list->values["TooComplex"].ToBool());
  EXPECT_EQ(view->RecordCount(), 0);
  EXPECT_EQ(view->LastPage().ToInt32(), 0);
  EXPECT_EQ(view->GridModel().DataRowCount(), 0u);
  EXPECT_EQ(view->GridModel().ColumnCount(), 4u);  // index, two columns, the last empty one
  lists.countError.clear();
  view->RefreshList(Variant::Missing());
  EXPECT_TRUE(lists.list->values["TooComplex"].ToBool());
  EXPECT_EQ(host.document->CallsOf("GetDataSet").size(), 1u);
  EXPECT_EQ(view->GridModel().DataRowCount(), 0u);
  view->RefreshList(Variant(true));
  EXPECT_FALSE(lists.list->values["TooComplex"].ToBool());
  EXPECT_EQ(view->RecordCount(), 250);
  EXPECT_EQ(view->GridModel().DataRowCount(), 100u);
}

TEST_F(SmartListViewTest, AListThatCannotBeBuiltGivesWayToTheAllDonorsList) {
  lists.buildable = false;
  lists.list->On("Load", [this](std::span<Variant>) {
    lists.buildable = true;
    return Variant();
  });
  Show();
  EXPECT_EQ(host.messages["ErrorUser"],
            "The requested list could not be created. The list may have been \r\n"
            "deleted or is incorrect. The All Donors list was returned instead.");
  EXPECT_EQ(lists.list->CallsOf("Load"), std::vector<std::string>{"Load(1)"});
  EXPECT_EQ(view->GridModel().DataRowCount(), 100u);
  EXPECT_EQ(view->ListClass().RawDispatch(), lists.list.get());
}

TEST_F(SmartListViewTest, WhenTheAllDonorsListFailsTooNothingIsShown) {
  lists.buildable = false;
  Show();
  // The count falls back once, finds no item list to set up either, and the showing stops there.
  EXPECT_EQ(lists.list->CallsOf("Load").size(), 1u);
  EXPECT_EQ(host.messages["ErrorUnexpected"],
            "Error in ShowListByList: Error in LoadList: Error in UpdateRecordcount: "
            "Object variable or With block variable not set");
  EXPECT_EQ(view->RecordCount(), 0);
  EXPECT_EQ(view->GridModel().DataRowCount(), 0u);
}

// The theme's layout file is part of the theme: without it the list is not shown, the entry point
// says why, and Clear raises it to the page.
TEST_F(SmartListViewTest, AThemeWithoutItsLayoutFileShowsNoList) {
  host.shell->Set("Theme", Variant("nolayout"));
  Show();
  EXPECT_EQ(host.messages["ErrorUnexpected"].rfind("Error in ShowListByList: The file ", 0), 0u)
      << host.messages["ErrorUnexpected"];
  EXPECT_NE(host.messages["ErrorUnexpected"].find("nolayout/listview.sgl"), std::string::npos);
  EXPECT_EQ(view->GridModel().DataRowCount(), 0u);
  EXPECT_THROW(view->Clear(), com::ComError);
}

struct PageCase {
  const char* name;
  std::int32_t total, asked, shrinkTo, expectedPage;
};

class SmartListViewPaging : public SmartListViewTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(SmartListViewPaging, ChangePageLandsOnAPageThatHoldsRows) {
  const PageCase& c = GetParam();
  lists.total = c.total;
  Show();
  if (c.shrinkTo) {
    lists.total = c.shrinkTo;
    lists.items->On("Recordset", [this](std::span<Variant>) {
      const std::int32_t page = lists.items->values["BasePageNumber"].ToInt32();
      if (page > 1) return Rows({"id", "name", "status"}, {});
      return Rows({"id", "name", "status"}, {{Variant(std::int32_t{1}), Variant("Only"), Variant(std::int32_t{0})}});
    });
  }
  site->events.clear();
  view->ChangePage(Variant(c.asked));
  EXPECT_EQ(view->CurrentPage().ToInt32(), c.expectedPage);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"SelectionChanged(0)"});
}

INSTANTIATE_TEST_SUITE_P(Cases, SmartListViewPaging,
                         ::testing::Values(PageCase{"BeyondTheEnd", 250, 4, 0, 3}, PageCase{"Middle", 250, 2, 0, 2},
                                           PageCase{"AfterTheListShrank", 250, 3, 40, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SmartListViewTest, ColumnsComeFromTheAllowedDefinitionsWithValueListsAndGrouping) {
  lists.columns = {
      MakeColumn({"donor_name", "name", "Name", true, true, 100}),
      MakeColumn({"donor_status", "status", "Status", false, true, 50, 3, 3, 0, "1=Active;2=Inactive;;Closed"}),
      MakeColumn({"secret", "secret", "Secret", true, false}),
      MakeColumn({"donor_type", "status", "Type", true, true, 80, 8, 4, 0, "SELECT v, t FROM types"}),
  };
  lists.values["columns/groupby"] = "DONOR_STATUS";
  Show();
  const grid::Grid& g = view->GridModel();
  ASSERT_EQ(g.ColumnCount(), 5u);
  EXPECT_EQ(g.ColumnAt(0).key, "index");
  EXPECT_TRUE(g.ColumnAt(0).hidden);
  EXPECT_EQ(g.ColumnAt(1).width, 1000);
  EXPECT_EQ(g.ColumnAt(2).key, "donor_status");
  EXPECT_TRUE(g.ColumnAt(2).hidden);  // the hidden group column is there to group by, and stays hidden
  EXPECT_EQ(g.ColumnAt(2).alignment, 3);
  ASSERT_EQ(g.ColumnAt(2).values.Count(), 3u);
  EXPECT_EQ(g.ColumnAt(2).values.Find(Variant(std::int32_t{3}))->display.ToString(), "Closed");
  EXPECT_EQ(g.ColumnAt(3).key, "donor_type");
  EXPECT_EQ(g.ColumnAt(3).values.Find(Variant(std::int32_t{2}))->display.ToString(), "Two");
  EXPECT_EQ(g.ColumnAt(4).key, "");
  EXPECT_EQ(g.GroupColumn(), "donor_status");
  EXPECT_EQ(g.Groups().size(), 2u);
}

// A group-by column the user may not see is never shown, and the grouping is dropped.
TEST_F(SmartListViewTest, AGroupColumnThatIsNotAllowedDropsTheGrouping) {
  lists.columns = {MakeColumn({"donor_name", "name", "Name"}),
                   MakeColumn({"donor_status", "status", "Status", true, false})};
  lists.values["columns/groupby"] = "donor_status";
  Show();
  grid::Grid& g = view->GridModel();
  EXPECT_FALSE(g.FindColumn("donor_status"));
  EXPECT_EQ(g.GroupColumn(), "");
  EXPECT_TRUE(g.Groups().empty());
}

// The default row height: the list's own "rows/height" × 10, 300 without one, and the theme's
// height over both; the theme's width factor scales every column.
TEST_F(SmartListViewTest, TheThemeDecidesRowHeightAndWidthFactorOverTheList) {
  struct Case {
    const char* listHeight;
    const char* themeXml;  // the theme's listview.xml, none when null
    double rowHeight, nameWidth;
  };
  const Case cases[] = {
      {"30", nullptr, 300, 1000},
      {"", nullptr, 300, 1000},
      {"30", "<theme><settings><rows height=\"250\"/><columns relwidth=\"1.5\"/></settings></theme>", 250, 1500},
      {"30", "<theme><broken>", 300, 1000},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.themeXml ? c.themeXml : "no theme settings");
    // A theme of its own per case: the view reads a theme's settings once.
    const std::string theme = "themed" + std::to_string(n++);
    const auto folder = std::filesystem::path(TestCacheDir()) / "UI/Themes" / theme;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "listview.sgl");
    if (c.themeXml) std::ofstream(folder / "listview.xml") << c.themeXml;
    host.shell->Set("Theme", Variant(theme));
    auto themeValues = std::make_shared<std::map<std::string, std::string>>();
    if (c.themeXml && std::string(c.themeXml).find("250") != std::string::npos)
      *themeValues = {{"rows/height", "250"}, {"columns/relwidth", "1.5"}};
    host.utils->On("NewXmlDocument", [](std::span<Variant>) { return Variant(com::MakeObject<xml::Document>()); });
    host.provider->On("GetSettings", [themeValues](std::span<Variant>) {
      auto settings = MakeFake();
      settings->On("Load", [](std::span<Variant>) { return Variant(); });
      settings->On("GetValue", [themeValues](std::span<Variant> a) {
        auto it = themeValues->find(a[0].ToString() + "/" + a[1].ToString());
        return it == themeValues->end() ? a[2] : Variant(it->second);
      });
      return Variant(settings);
    });
    lists.values["rows/height"] = c.listHeight;
    view = com::MakeObject<SmartListView>();
    site->Load(*view, "SLV1");
    Show();
    EXPECT_EQ(view->GridModel().DefaultRowHeight(), c.rowHeight);
    EXPECT_EQ(view->GridModel().FindColumn("donor_name")->width, c.nameWidth);
  }
}

// Cleared of its list, the grid keeps one column "display" without a caption and no rows.
TEST_F(SmartListViewTest, WithoutAListTheGridHasOneEmptyDisplayColumn) {
  Show();
  ASSERT_GT(view->GridModel().ColumnCount(), 1u);
  view->ClearList(host.App());
  const grid::Grid& g = view->GridModel();
  ASSERT_EQ(g.ColumnCount(), 1u);
  EXPECT_EQ(g.ColumnAt(0).key, "display");
  EXPECT_EQ(g.ColumnAt(0).caption, "");
  EXPECT_FALSE(g.HasDataSource());
}

// On Jet every column shows the indicator of its stored order; on SQL Server only the column
// of the list's sort expression shows one.
TEST_F(SmartListViewTest, SortIndicatorsFollowTheStoredOrdersOnJetAndTheSortExpressionOnSqlServer) {
  struct Case {
    std::int32_t documentType;
    std::int32_t name, status, city;
  };
  const Case cases[] = {{0, 1, 2, 0}, {1, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.documentType);
    host.documentType = c.documentType;
    lists.columns = {MakeColumn({"donor_name", "name", "Name", true, true, 100, 8, 0, 1}),
                     MakeColumn({"donor_status", "status", "Status", true, true, 100, 8, 0, -1}),
                     MakeColumn({"donor_city", "city", "City"})};
    Show();
    grid::Grid& g = view->GridModel();
    EXPECT_EQ(g.FindColumn("donor_name")->sortIndicator, c.name);
    EXPECT_EQ(g.FindColumn("donor_status")->sortIndicator, c.status);
    EXPECT_EQ(g.FindColumn("donor_city")->sortIndicator, c.city);
  }
}

TEST_F(SmartListViewTest, AValueListStatementMustBeOneSelect) {
  lists.columns = {MakeColumn({"t", "status", "T", true, true, 80, 8, 3, 0, "SELECT v, t FROM types; DELETE FROM donors"})};
  Show();
  EXPECT_NE(host.messages["ErrorUnexpected"].find("not a single SELECT statement"), std::string::npos);
  EXPECT_EQ(host.document->CallsOf("GetDataSet").size(), 1u);  // the count only
}

TEST_F(SmartListViewTest, HeadingClicksOnSqlServerCycleTheDirectionAndStoreIt) {
  Show();
  const std::int32_t name = 1;  // the column of the definition "donor_name"
  std::vector<std::string> directions;
  for (int i = 0; i < 3; ++i) {
    site->events.clear();
    view->GridNotify("headclick", Variant(name), {}, {}, {}, {}, {}, {});
    directions.push_back(lists.items->values["BaseSort"].ToString());
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"SortChangedBegin", "SelectionChanged(0)", "SortChangedEnd"}));
  }
  EXPECT_EQ(directions, (std::vector<std::string>{"name ASC", "name DESC", "name ASC"}));
  EXPECT_EQ(lists.values["columns/sortcolumn"], "name");
  EXPECT_EQ(lists.values["columns/sortdirection"], "1");
  EXPECT_TRUE(view->GridModel().Enabled());
  EXPECT_TRUE(view->GridModel().Redraw());

  view->SetDisableSort(Variant(true));
  site->events.clear();
  view->GridNotify("headclick", Variant(name), {}, {}, {}, {}, {}, {});
  EXPECT_TRUE(site->events.empty());
}

// A heading click sorts by the column's data field as the definition names it, blanks and all,
// so that the stored sort column is still the default order when the list is shown again.
TEST_F(SmartListViewTest, AHeadingClickStoresTheDataFieldAsTheDefinitionNamesIt) {
  lists.columns = {MakeColumn({"donor_name", "name", "Name"}), MakeColumn({"donor_city", "city ", "City"})};
  Show();
  view->GridNotify("headclick", Variant(std::int32_t{2}), {}, {}, {}, {}, {}, {});
  EXPECT_EQ(lists.items->values["BaseSort"].ToString(), "city  ASC");
  EXPECT_EQ(lists.values["columns/sortcolumn"], "city ");
  view->RefreshList(Variant(false));
  EXPECT_EQ(lists.items->values["BaseSort"].ToString(), "city  ASC");
}

// On Jet the grid sorts every row itself: a coded column by its display text without regard to
// case, and a column without a caption too; only a captioned column's order is kept in the
// column definitions.
TEST_F(SmartListViewTest, HeadingClicksOnJetSortTheGridAndKeepTheCaptionedColumnsOrder) {
  host.documentType = 0;
  lists.pageRows = 4;  // ids 1 to 4, status 0, 1, 0, 1
  lists.columns = {MakeColumn({"donor_name", "name", "Name"}),
                   MakeColumn({"donor_status", "status", "Status", true, true, 100, 2, 3, 0, "0=Zeta;1=alpha"}),
                   MakeColumn({"donor_plain", "name", ""})};
  Show();
  grid::Grid& g = view->GridModel();
  auto ids = [&g] {
    std::vector<std::int32_t> out;
    for (std::int64_t r = 1; r <= 4; ++r) out.push_back(g.CellValue(r, 0).ToInt32());  // row 0 is the heading
    return out;
  };
  auto orders = [this] {
    std::vector<std::string> out;
    for (const auto& c : lists.columns) out.push_back(c->Stored("SortOrder").ToString());
    return out;
  };
  struct Click {
    std::int32_t column;
    std::vector<std::int32_t> ids;
    std::vector<std::string> orders;
    std::size_t saves;
  };
  const Click clicks[] = {{2, {2, 4, 1, 3}, {"0", "1", "0"}, 1},
                          {2, {1, 3, 2, 4}, {"0", "-1", "0"}, 2},
                          {3, {1, 2, 3, 4}, {"0", "-1", "0"}, 2}};
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.column);
    view->GridNotify("headclick", Variant(c.column), {}, {}, {}, {}, {}, {});
    EXPECT_EQ(ids(), c.ids);
    EXPECT_EQ(orders(), c.orders);
    EXPECT_EQ(lists.settings->CallsOf("Save").size(), c.saves);
    EXPECT_TRUE(g.Enabled());
    EXPECT_TRUE(g.Redraw());
  }
  view->SetDisableSort(Variant(true));
  view->GridNotify("headclick", Variant(std::int32_t{2}), {}, {}, {}, {}, {}, {});
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

// Sort asks the grid to sort the rows it holds, whatever the document type and the sort lock
// (on SQL Server the one page the grid holds); it stores nothing.
TEST_F(SmartListViewTest, SortSortsTheRowsTheGridHoldsAndStoresNothing) {
  struct Case {
    std::int32_t documentType;
    bool locked;
    std::vector<std::int32_t> ids;
  };
  const Case cases[] = {{0, false, {2, 4, 1, 3}}, {0, true, {2, 4, 1, 3}}, {1, false, {2, 4, 1, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.documentType << c.locked);
    host.documentType = c.documentType;
    lists.pageRows = 4;  // ids 1 to 4, status 0, 1, 0, 1
    lists.columns = {MakeColumn({"donor_name", "name", "Name"}), MakeColumn({"donor_status", "status", "Status"})};
    view->SetDisableSort(Variant(c.locked));
    Show();
    view->Sort(Variant("donor_status"), Variant(std::int32_t{2}), Variant::Missing());
    grid::Grid& g = view->GridModel();
    std::vector<std::int32_t> ids;
    for (std::int64_t r = 1; r <= 4; ++r) ids.push_back(g.CellValue(r, 0).ToInt32());
    EXPECT_EQ(ids, c.ids);
    EXPECT_TRUE(lists.settings->CallsOf("Save").empty());
  }
}

TEST_F(SmartListViewTest, ASortKeyThatIsNoColumnOfTheListIsRefused) {
  Show();
  const auto fetches = lists.items->CallsOf("Recordset").size();
  try {
    view->ChangeSort(Variant("1; DROP TABLE donors"), Variant(std::int32_t{1}));
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1000);
    EXPECT_EQ(e.source(), "DonorListCtrl.ChangeSort");
  }
  EXPECT_EQ(lists.items->CallsOf("Recordset").size(), fetches);
  // A known column sorts; any direction but 2 is ascending and is stored as it was given.
  view->ChangeSort(Variant("name"), Variant(std::int32_t{0}));
  EXPECT_EQ(lists.items->values["BaseSort"].ToString(), "name ASC");
  EXPECT_EQ(lists.values["columns/sortdirection"], "0");
}

struct SortExpressionCase {
  const char* name;
  std::string listType, storedColumn;
  bool storedVisible;
  std::int32_t firstSortOrder;
  std::string expected;
};

class SmartListViewSortExpression : public SmartListViewTest, public ::testing::WithParamInterface<SortExpressionCase> {};

TEST_P(SmartListViewSortExpression, TheDefaultOrderFallsBackInTurn) {
  const auto& c = GetParam();
  lists.list->Set("ListType", Variant(c.listType));
  lists.columns = {MakeColumn({"donor_name", "name", "Name", c.storedVisible}),
                   MakeColumn({"donor_city", "city", "City", true, true, 100, 8, 0, c.firstSortOrder})};
  if (!c.storedColumn.empty()) lists.values["columns/sortcolumn"] = c.storedColumn;
  Show();
  EXPECT_EQ(lists.items->values["BaseSort"].ToString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmartListViewSortExpression,
    ::testing::Values(SortExpressionCase{"StoredVisibleColumn", "donors", "name", true, 0, "name ASC"},
                      SortExpressionCase{"StoredHiddenColumnFallsToSortOrder", "donors", "name", false, -1, "city DESC"},
                      SortExpressionCase{"NothingStoredDonors", "donors", "", true, 0, "donor_display ASC"},
                      SortExpressionCase{"NothingStoredPledges", "pledges", "", true, 0, "donation_created ASC"},
                      SortExpressionCase{"OtherTypeGivesOnlyTheDirection", "events", "", true, 0, " ASC"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SmartListViewTest, SelectingARowReportsItOnceWithTheStateChange) {
  Show();
  view->SetTrackStateChanges(true);
  site->events.clear();
  view->SelectRow(Variant(std::int32_t{5}));
  view->SelectRow(Variant(std::int32_t{5}));
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"SelectionChanged(5)", "OnStateChange"}));
  EXPECT_EQ(view->SelectedRowPosition().ToInt32(), 5);
  EXPECT_EQ(view->SelectedRecordIndex(), 6) << "one more than the row SelectionChanged passed";
  EXPECT_EQ(com::Get(com::Get(com::Get(view->SelectedRecord(), "Fields"), "Item", "name"), "Value").ToString(), "Donor 5");
}

// The arrow keys move the current row to the next data row up or down, over grouping rows,
// each move reported once with the state change and scrolled into view; other keys, and the
// arrows at either end, move nothing.
TEST_F(SmartListViewTest, TheArrowKeysMoveTheCurrentRowOverTheDataRows) {
  lists.values["columns/groupby"] = "donor_status";
  lists.pageRows = 6;
  Show();
  // The heading at 0, group "0" at 1 with rows 2-4, group "1" at 5 with rows 6-8; three rows shown.
  view->GridNotify("view", Variant(std::int32_t{1}), Variant(std::int32_t{3}), {}, {}, {}, {}, {});
  view->SetTrackStateChanges(true);
  struct Press {
    std::int32_t key;
    std::int32_t current;  // the selected and current row after the press
    std::vector<std::string> events;
    std::int64_t top;      // the first row in view
  } presses[] = {
      {38, -1, {}, 1},  // up without a current row
      {40, 2, {"SelectionChanged(2)", "OnStateChange"}, 1},
      {40, 3, {"SelectionChanged(3)", "OnStateChange"}, 1},
      {40, 4, {"SelectionChanged(4)", "OnStateChange"}, 2},
      {40, 6, {"SelectionChanged(6)", "OnStateChange"}, 4},  // over the second group's row
      {37, 6, {}, 4},
      {40, 7, {"SelectionChanged(7)", "OnStateChange"}, 5},
      {40, 8, {"SelectionChanged(8)", "OnStateChange"}, 6},
      {40, 8, {}, 6},  // the last row
      {38, 7, {"SelectionChanged(7)", "OnStateChange"}, 6},
      {38, 6, {"SelectionChanged(6)", "OnStateChange"}, 6},
      {38, 4, {"SelectionChanged(4)", "OnStateChange"}, 4},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(::testing::Message() << p.key << " to " << p.current);
    site->events.clear();
    view->GridNotify("keydown", Variant(p.key), Variant(std::int32_t{0}), {}, {}, {}, {}, {});
    EXPECT_EQ(EventNames(), p.events);
    EXPECT_EQ(view->GridModel().CurrentRow(), p.current);
    if (p.current > 0) {
      EXPECT_EQ(view->SelectedRowPosition().ToInt32(), p.current);
    }
    EXPECT_EQ(view->GridModel().TopRow(), p.top);
  }
  EXPECT_EQ(view->GridModel().SelectedRows().size(), 1u);
  EXPECT_EQ(view->SelectedRecordIndex(), 5);
}

TEST_F(SmartListViewTest, ARightClickOpensTheRowMenuAndAChoiceGoesToTheListWithTheBrowseList) {
  lists.values["columns/groupby"] = "donor_status";
  auto browse = MakeFake();
  host.browseLists->On("GetNewBrowseList", [browse](std::span<Variant>) { return Variant(browse); });
  auto menu = MakeFake();
  host.app->On("CreateObject", [menu](std::span<Variant>) { return Variant(menu); });
  lists.pageRows = 6;
  Show();
  // Grouped by status: the heading at 0, group "0" at 1 with ids 1, 3, 5 at 2-4, group "1" at 5
  // with ids 2, 4, 6 at 6-8. The click is on id 4, the fifth record of the browse list.
  view->GridNotify("mousedown", Variant(std::int32_t{2}), Variant(std::int32_t{0}), Variant(std::int32_t{10}),
                   Variant(std::int32_t{10}), Variant(std::int32_t{grid::kAreaCell}), Variant(std::int32_t{7}), Variant("donor_name"));
  EXPECT_EQ(lists.listView->CallsOf("ShowActionMenu").size(), 1u);
  view->MenuClick(77);
  const auto handled = lists.listView->CallsOf("HandleActionMenu");
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0], "HandleActionMenu(77, 5, 4, <object>, <object>)");
  EXPECT_EQ(browse->CallsOf("Add"), (std::vector<std::string>{"Add(1)", "Add(3)", "Add(5)", "Add(2)", "Add(4)", "Add(6)"}));
  EXPECT_TRUE(view->GridModel().Enabled());
}

// A double click runs the list's default action on the row last pressed, outside preview mode
// and with data rows only; a menu choice of 0 only enables the grid again.
TEST_F(SmartListViewTest, TheDefaultActionAndAMenuChoiceOfNothing) {
  struct Case {
    const char* name;
    bool preview;
    std::int32_t rows;
    std::int32_t area;
    std::size_t actions;
  } cases[] = {{"a data row", false, 6, grid::kAreaCell, 1},
               {"preview mode", true, 6, grid::kAreaCell, 0},
               {"the heading", false, 6, grid::kAreaHeading, 0},
               {"a grouping row", false, 6, grid::kAreaGroupRow, 0},
               {"no data rows", false, 0, grid::kAreaCell, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto browse = MakeFake();
    host.browseLists->On("GetNewBrowseList", [browse](std::span<Variant>) { return Variant(browse); });
    lists.pageRows = lists.total = c.rows;
    lists.listView->calls.clear();
    Show();
    if (c.rows > 0) view->SelectRow(Variant(std::int32_t{3}));
    view->SetPreviewMode(Variant(c.preview));
    view->GridNotify("mousedown", Variant(std::int32_t{1}), Variant(std::int32_t{0}), Variant(std::int32_t{10}),
                     Variant(std::int32_t{10}), Variant(c.area), Variant(std::int32_t{3}), Variant("donor_name"));
    view->GridNotify("dblclick", Variant::Missing(), Variant::Missing(), Variant::Missing(), Variant::Missing(),
                     Variant::Missing(), Variant::Missing(), Variant::Missing());
    const auto ran = lists.listView->CallsOf("HandleDefaultAction");
    ASSERT_EQ(ran.size(), c.actions);
    if (c.actions) {
      EXPECT_EQ(ran[0], "HandleDefaultAction(3, 3, Nothing, <object>)");
    }
  }

  Show();
  EXPECT_EQ(view->SelectedRowPosition().vt(), com::VT_I2);
  EXPECT_EQ(view->SelectedRowPosition().ToInt32(), 0);
  lists.listView->calls.clear();
  view->MenuClick(0);
  EXPECT_TRUE(lists.listView->CallsOf("HandleActionMenu").empty());
  EXPECT_TRUE(view->GridModel().Enabled());
}

// A left press makes the data row under the pointer the selected and current one, reported
// once, also in preview mode; a press on the heading or a grouping row leaves the selection.
// A double click then acts on the row pressed.
TEST_F(SmartListViewTest, ALeftPressSelectsTheDataRowUnderThePointer) {
  auto browse = MakeFake();
  host.browseLists->On("GetNewBrowseList", [browse](std::span<Variant>) { return Variant(browse); });
  Show();
  view->SetTrackStateChanges(true);
  auto press = [&](std::int32_t area, std::int32_t row) {
    view->GridNotify("mousedown", Variant(std::int32_t{1}), Variant(std::int32_t{0}), Variant(std::int32_t{10}),
                     Variant(std::int32_t{10}), Variant(area), Variant(row), Variant("donor_name"));
  };
  struct Case {
    const char* what;
    bool preview;
    std::int32_t area, row;
    std::vector<std::string> events;
    std::int32_t selected;
  } cases[] = {
      {"a data row", false, grid::kAreaCell, 4, {"SelectionChanged(4)", "OnStateChange"}, 4},
      {"the same row again", false, grid::kAreaCell, 4, {}, 4},
      {"the heading", false, grid::kAreaHeading, 0, {}, 4},
      {"a grouping row", false, grid::kAreaGroupRow, 2, {}, 4},
      {"a data row in preview mode", true, grid::kAreaCell, 2, {"SelectionChanged(2)", "OnStateChange"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->SetPreviewMode(Variant(c.preview));
    site->events.clear();
    press(c.area, c.row);
    EXPECT_EQ(EventNames(), c.events);
    EXPECT_EQ(view->SelectedRowPosition().ToInt32(), c.selected);
    EXPECT_EQ(view->SelectedRecordIndex(), c.selected + 1);
  }
  EXPECT_TRUE(lists.listView->CallsOf("ShowActionMenu").empty());
  view->SetPreviewMode(Variant(false));
  press(grid::kAreaCell, 5);
  view->GridNotify("dblclick", Variant::Missing(), Variant::Missing(), Variant::Missing(), Variant::Missing(),
                   Variant::Missing(), Variant::Missing(), Variant::Missing());
  const auto ran = lists.listView->CallsOf("HandleDefaultAction");
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], "HandleDefaultAction(5, 5, Nothing, <object>)");
}

// A list whose joins repeat a record (ids 7, 8, 7, 9) lists it once in the browse list, and a
// repeated row opens the record at its first place.
TEST_F(SmartListViewTest, ARepeatedRowOpensItsRecordAtItsFirstPlace) {
  auto browse = MakeFake();
  host.browseLists->On("GetNewBrowseList", [browse](std::span<Variant>) { return Variant(browse); });
  auto menu = MakeFake();
  host.app->On("CreateObject", [menu](std::span<Variant>) { return Variant(menu); });
  lists.pageRows = 4;
  lists.total = 4;
  lists.idOf = [](std::int32_t i) {
    static const std::int32_t ids[] = {7, 8, 7, 9};
    return ids[i];
  };
  Show();
  struct Case {
    std::int32_t row, position, id;
  } cases[] = {{3, 1, 7}, {2, 2, 8}, {4, 3, 9}};  // grid rows after the heading
  for (const Case& c : cases) {
    browse->calls.clear();
    lists.listView->calls.clear();
    view->GridNotify("mousedown", Variant(std::int32_t{2}), Variant(std::int32_t{0}), Variant(std::int32_t{10}),
                     Variant(std::int32_t{10}), Variant(std::int32_t{grid::kAreaCell}), Variant(c.row), Variant("donor_name"));
    view->MenuClick(77);
    const auto handled = lists.listView->CallsOf("HandleActionMenu");
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], "HandleActionMenu(77, " + std::to_string(c.position) + ", " + std::to_string(c.id) +
                              ", <object>, <object>)");
    EXPECT_EQ(browse->CallsOf("Add"), (std::vector<std::string>{"Add(7)", "Add(8)", "Add(9)"}));
  }
}

TEST_F(SmartListViewTest, PreviewAndDesignModeSwitchOffTheMenu) {
  try {
    view->Menu();
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.source(), "DonorListCtrl.Menu");
    EXPECT_EQ(e.description(), "This operation cannot be performed when in preview mode.");
  }
  Show();
  lists.list->Set("DesignMode", Variant(true));
  view->SetPreviewMode(Variant(false));
  EXPECT_TRUE(view->GetPreviewMode().ToBool());
  try {
    view->CreateReport();
    FAIL() << "a report was opened in design mode";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.source(), "DonorListCtrl.CreateReport");
    EXPECT_EQ(e.description(), "This operation cannot be performed when in preview mode.");
  }
}

TEST_F(SmartListViewTest, StateStringsCarryTheSelectionTopRowSortAndWidths) {
  Show();
  const std::string fresh = view->GetState().ToString();
  EXPECT_EQ(fresh.substr(0, 4), "0;1;");
  EXPECT_NE(fresh.find("donor_name;1000;"), std::string::npos) << fresh;
  view->SelectRow(Variant(std::int32_t{3}));
  grid::Column* name = view->GridModel().FindColumn("donor_name");
  name->width = 2500;
  const std::string saved = view->GetState().ToString();
  name->width = 10;
  view->SelectRow(Variant(std::int32_t{1}));
  view->SetState(Variant(saved), Variant::Missing());
  EXPECT_EQ(view->GridModel().FindColumn("donor_name")->width, 2500);
  EXPECT_EQ(view->SelectedRowPosition().ToInt32(), 3);
  view->SetState(Variant(saved), Variant(true));
  EXPECT_EQ(view->SelectedRowPosition().ToInt32(), 1);
  view->SetState(Variant("1;2;3"), Variant::Missing());  // too short: nothing happens
  EXPECT_EQ(view->SelectedRowPosition().ToInt32(), 1);
  // The sort fields are not applied: the list's sort comes from its settings.
  const std::int32_t indicator = view->GridModel().FindColumn("donor_name")->sortIndicator;
  view->SetState(Variant("2;1;donor_name;" + std::to_string(indicator == 2 ? 1 : 2) + ";1;donor_name;1800;"),
                 Variant::Missing());
  EXPECT_EQ(view->GridModel().FindColumn("donor_name")->sortIndicator, indicator);
  EXPECT_EQ(view->GridModel().FindColumn("donor_name")->width, 1800);
  EXPECT_EQ(view->SelectedRowPosition().ToInt32(), 2);
  view->SelectRow(Variant(std::int32_t{1}));
  EXPECT_EQ(view->GetInstanceState(), "1;1;1;");
}

// Both state strings bring the saved top row back with the selection, whatever the view shows
// meanwhile; with IgnoreSelection the first row is selected and at the top.
TEST_F(SmartListViewTest, TheSavedTopRowComesBackWithTheSelection) {
  Show();
  grid::Grid& grid = view->GridModel();
  grid.ReportView(1, 5);  // the renderer shows five rows
  view->SelectRow(Variant(std::int32_t{6}));
  grid.Scroll(-100);
  grid.Scroll(3);
  ASSERT_EQ(grid.TopRow(), 4);
  const std::string state = view->GetState().ToString(), instance = view->GetInstanceState();
  EXPECT_EQ(state.substr(0, 4), "6;4;") << state;
  EXPECT_EQ(instance, "6;4;1;");
  const struct {
    const char* name;
    std::function<void()> restore;
    std::int64_t top, selected;
  } cases[] = {
      {"view state", [&] { view->SetState(Variant(state), Variant::Missing()); }, 4, 6},
      {"instance state", [&] { view->SetInstanceState(Variant(instance)); }, 4, 6},
      {"view state ignoring the selection", [&] { view->SetState(Variant(state), Variant(true)); }, 1, 1},
  };
  for (const auto& c : cases) {
    view->SelectRow(Variant(std::int32_t{2}));
    grid.Scroll(5);
    c.restore();
    EXPECT_EQ(grid.TopRow(), c.top) << c.name;
    EXPECT_EQ(view->SelectedRowPosition().ToInt32(), c.selected) << c.name;
  }
}

// Widths go into the view state locale-neutrally and come back under a decimal comma: a width in
// that form is read as such, one in the user's own form as the user writes numbers.
TEST_F(SmartListViewTest, StateWidthsAreLocaleNeutral) {
  Show();
  com::RegionalSettings german;
  german.decimalSeparator = ",";
  german.thousandsSeparator = ".";
  german.dateOrder = "DMY";
  com::ScopedRegional region(german);
  view->GridModel().FindColumn("donor_name")->width = 1500.5f;
  const std::string saved = view->GetState().ToString();
  EXPECT_NE(saved.find(";donor_name;1500.5;"), std::string::npos) << saved;
  const struct {
    const char* width;
    float expected;
  } cases[] = {{"1500.5", 1500.5f}, {"1800,25", 1800.25f}, {"wide", 1800.25f}};
  for (const auto& c : cases) {
    view->SetState(Variant(std::string("0;1;donor_name;0;0;donor_name;") + c.width + ";"), Variant::Missing());
    EXPECT_EQ(view->GridModel().FindColumn("donor_name")->width, c.expected) << c.width;
  }
}

TEST_F(SmartListViewTest, WriteStateFromWithinTheStateEventDoesNotRecurse) {
  Show();
  int writes = 0;
  lists.settings->On("Save", [&](std::span<Variant>) {
    ++writes;
    view->WriteState(Variant("again"));  // the page writing from its own handler
    return Variant();
  });
  view->WriteState(Variant("0;1;"));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(view->ReadState().ToString(), "0;1;");
}

TEST_F(SmartListViewTest, ExportWritesTheChosenFileOnlyWhenTheUserConfirms) {
  testing_support::TempDir dir;
  const std::string file = (dir.path() / "list.csv").string();
  bool confirm = false;
  ReportDialogChooses("GetExportDetails", file, confirm);
  view->ClearList(host.App());
  view->Export(Variant::Missing(), Variant::Missing());
  EXPECT_EQ(host.messages["MsgBox"], "The list has not been populated yet");
  Show();
  host.messages.clear();
  view->Export(Variant::Missing(), Variant::Missing());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(host.messages.empty());
  confirm = true;
  view->Export(Variant::Missing(), Variant::Missing());
  EXPECT_EQ(host.messages["MsgBox"], "Export was successful\r\n\r\n" + file);
  std::ifstream in(file);
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "Name,Status\r");
}

TEST_F(SmartListViewTest, CustomizeRefreshesOnlyWhenTheDialogSaved) {
  Show();
  const auto fetches = lists.items->CallsOf("Recordset").size();
  Variant refreshed(true);
  view->Customize(Variant("Columns"), Variant("hint"), refreshed, Variant::Missing());
  EXPECT_FALSE(refreshed.ToBool());
  EXPECT_EQ(lists.items->CallsOf("Recordset").size(), fetches);
  lists.customizeAnswer = true;
  view->Customize(Variant("Columns"), Variant("hint"), refreshed, Variant(false));
  EXPECT_TRUE(refreshed.ToBool());
  EXPECT_EQ(lists.items->CallsOf("Recordset").size(), fetches + 1);
  // A saved customizing counts the list again only when asked to.
  for (bool updateCount : {false, true}) {
    const auto counts = host.document->CallsOf("GetDataSet").size();
    view->Customize(Variant("Columns"), Variant("hint"), refreshed, Variant(updateCount));
    EXPECT_EQ(host.document->CallsOf("GetDataSet").size(), counts + (updateCount ? 1 : 0)) << updateCount;
  }
}

// The e-mail writes the file the e-mail dialog asked for and says so; a cancelled dialog writes
// nothing and says nothing.
TEST_F(SmartListViewTest, EmailWritesTheFileTheDialogAskedFor) {
  testing_support::TempDir dir;
  const std::string file = (dir.path() / "mail.csv").string();
  bool confirm = false;
  ReportDialogChooses("GetEmailDetails", file, confirm);
  Show();
  host.messages.clear();
  view->Email(Variant::Missing(), Variant::Missing());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(host.messages.empty());
  confirm = true;
  view->Email(Variant::Missing(), Variant::Missing());
  EXPECT_EQ(host.messages["MsgBox"], "Email was successful\r\n\r\n" + file);
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(SmartListViewTest, PrintPreviewNamesTheList) {
  Show();
  view->PrintPreview(Variant::Missing(), Variant::Missing());
  EXPECT_EQ(host.reports->CallsOf("PrintPreview").at(0), "PrintPreview(<object>, Major Donors, Major Donors SmartList)");
}

}  // namespace
}  // namespace bvcontrols::test

namespace bvcontrols::test {
namespace {

TEST_F(SmartListViewTest, AFailedMenuClickLeavesTheGridUsable) {
  Show();
  auto menu = MakeFake();
  host.app->On("CreateObject", [menu](std::span<Variant>) { return Variant(menu); });
  host.browseLists->On("GetNewBrowseList", [](std::span<Variant>) { return Variant(MakeFake()); });
  lists.listView->On("HandleActionMenu", [](std::span<Variant>) -> Variant {
    throw com::ComError(com::E_FAIL, "listener", "the module failed");
  });
  view->SelectRow(Variant(std::int32_t{2}));
  EXPECT_THROW(view->MenuClick(5), com::ComError);
  EXPECT_TRUE(view->GridModel().Enabled());
  EXPECT_TRUE(view->GridModel().Redraw());
}

TEST_F(SmartListViewTest, AFailedLayoutKeepsTheColumnsMadeSoFarWithRedrawingOff) {
  Show();
  // A value before the equals sign that is no whole number stops the layout at that column.
  lists.columns = {MakeColumn({"t", "status", "T", true, true, 80, 8, 3, 0, "x=1;y=2"})};
  view->RefreshList(Variant::Missing());
  EXPECT_NE(host.messages["ErrorUnexpected"].find("Error in RefreshList: Error in DisplayList: "), std::string::npos);
  const auto& g = view->GridModel();
  EXPECT_FALSE(g.Redraw());
  ASSERT_EQ(g.ColumnCount(), 2u);
  EXPECT_EQ(g.ColumnAt(0).key, "index");
  EXPECT_EQ(g.ColumnAt(1).key, "t");
  // A page bound into those columns switches redrawing on, as does the next layout that succeeds.
  view->ChangePage(Variant(std::int32_t{2}));
  EXPECT_TRUE(g.Redraw());
  EXPECT_EQ(g.ColumnCount(), 2u);
  lists.columns = {MakeColumn({"t", "status", "T", true, true, 80, 8, 0, 0, ""})};
  view->RefreshList(Variant::Missing());
  EXPECT_TRUE(g.Redraw());
}

}  // namespace
}  // namespace bvcontrols::test

namespace bvcontrols::test {
namespace {

TEST_F(SmartListViewTest, AListShownByIdComesFromTheListManagerAndKeepsItsSettingsKey) {
  host.listManager->On("GetList", [this](std::span<Variant> a) {
    EXPECT_EQ(a[0].ToInt32(), 42);
    return lists.List();
  });
  Variant key("builder");
  view->ShowListById(host.App(), Variant(std::int32_t{42}), key);
  EXPECT_EQ(lists.list->CallsOf("Settings").back(), "Settings(builder)");
  view->ChangePage(Variant(std::int32_t{2}));
  EXPECT_EQ(lists.list->CallsOf("ApplySettings").back(), "ApplySettings(builder)");
}

TEST_F(SmartListViewTest, TheInstanceStateOnSqlServerFetchesItsPageFirst) {
  Show();
  view->SetInstanceState(Variant("4;1;3;"));
  EXPECT_EQ(view->CurrentPage().ToInt32(), 3);
  EXPECT_EQ(lists.items->values["BasePageNumber"].ToInt32(), 3);
  EXPECT_EQ(view->SelectedRowPosition().ToInt32(), 4);
  EXPECT_EQ(view->GetRows(3, 1).find("Donor 204") != std::string::npos, true);
  host.documentType = 0;
  view->SetInstanceState(Variant("2;1;5;"));  // on Jet the page part is not read
  EXPECT_EQ(view->CurrentPage().ToInt32(), 3);
  EXPECT_EQ(view->SelectedRowPosition().ToInt32(), 2);
}

}  // namespace
}  // namespace bvcontrols::test
