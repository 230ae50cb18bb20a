// The report engine on a real document: the definition and its caption, settings as golden
// documents (the revision rule, an absent module's columns), the list's keys and windows, the
// section renderer (groups, no footer after the last group, cancel), charts, CSV read back, and scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "com/convert.h"
#include "com/error.h"
#include "com/guid.h"
#include "com/registry.h"
#include "com/strings.h"
#include "fixture.h"
#include "reports/Csv.h"
#include "reports/ReportRows.h"
#include "script/ScriptControl.h"
#include "testing/command_output.h"
#include "testing/page_scripts.h"
#include "xml/document.h"
#include "xml/node.h"

namespace reports::testing {
namespace {

// The report's rows handed over as the report page hands them for an export: an item list
// holding the record set the engine opens for its current view and filter.
void HandOverList(ReportEngine& e) {
  auto list = com::MakeObject<Fake>("ItemList");
  list->Set("Recordset", ReportRows::Open(e, std::nullopt, std::nullopt));
  e.List = com::Variant(static_cast<com::IDispatch*>(list.get()));
}

// The grid's row buffer as the report grid hands it: the rows asked for, each cell given by key.
class FakeRowBuffer : public com::Object {
 public:
  std::int32_t first = 0, count = 0;
  std::map<std::pair<std::int32_t, std::string>, std::string> cells;
  std::int32_t FirstRow() const { return first; }
  std::int32_t RowCount() const { return count; }
  void SetValue(std::int32_t row, const std::string& key, const com::Variant& v) {
    cells[{row, key}] = v.IsNull() || v.IsEmpty() ? "" : v.ToString();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeRowBuffer>("RowBuffer")
                              .Get("FirstRow", &FakeRowBuffer::FirstRow)
                              .Get("RowCount", &FakeRowBuffer::RowCount)
                              .Method("SetValue", &FakeRowBuffer::SetValue)
                              .Done();
    return t;
  }
};

// A section render over the rows the page hands over, as the report page does: the record set
// the definition reads for the view and filter, taken back after the render.
std::int32_t Sections(ReportEngine& e, com::Variant& buffer, com::Variant& err, std::int32_t view,
                      const std::optional<std::int32_t>& filter) {
  e.Recordset = ReportRows::Open(e, view, filter);
  const std::int32_t result = e.RenderReportRTF(buffer, err, view, filter);
  e.Recordset = com::Variant();
  return result;
}

// The mail object as a test sends with it: a stored account that is there, and the last body
// and format given.
class SentMail final : public com::Object {
 public:
  static inline std::string body;
  static inline std::int32_t format = 0;
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<SentMail>("SMTP")
                                  .Method("UseStoredAccount", &SentMail::UseStoredAccount)
                                  .Property("FromAddr", &SentMail::FromAddr, &SentMail::SetText)
                                  .Put("FromName", &SentMail::SetText)
                                  .Put("ToAddr", &SentMail::SetText)
                                  .Put("Subject", &SentMail::SetText)
                                  .Put("AltBodyText", &SentMail::SetText)
                                  .Put("BodyText", &SentMail::SetBody)
                                  .Put("BodyFormat", &SentMail::SetFormat)
                                  .Method("Send", &SentMail::Send)
                                  .Method("AddAttachment", &SentMail::AddAttachment)
                                  .Get("ErrDesc", &SentMail::FromAddr)
                                  .Done();
    return table;
  }
  bool UseStoredAccount() { return true; }
  std::string FromAddr() const { return "me@example.org"; }
  void SetText(const std::string&) {}
  void SetBody(const std::string& text) { body = text; }
  void SetFormat(std::int32_t f) { format = f; }
  bool Send() {
    ++sent;
    return true;
  }
  // The attached file's text, read while it is there.
  bool AddAttachment(const std::string& path, const std::string&) {
    std::ifstream in(path, std::ios::binary);
    attached.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  }
  static inline std::string attached;
  static inline int sent = 0;
};

class EngineTest : public ReportsFixture {
 protected:
  // Two donors' gifts, by the label of each payment: a, Ada's gift of 100.00; b, c and d, her
  // pledge's payments received, still expected (2099) and past due (2020); e, Charles's deleted
  // gift; f, his acknowledged gift of 1,500.00. Every gift has the same fund, campaign and
  // appeal; a has a team, an event and Charles as its fundraiser.
  std::map<std::int32_t, char> PaymentsOfFourGifts() {
    const std::string ada = std::to_string(InsertDonor("Lovelace, Ada", "Springfield", "IL"));
    const std::string charles = std::to_string(InsertDonor("Babbage, Charles", "London", "KY"));
    Sql("INSERT INTO donor_funds ([value]) VALUES ('General')");
    Sql("INSERT INTO donor_campaigns ([value]) VALUES ('Spring Appeal')");
    Sql("INSERT INTO donor_list_gifts_sources ([value]) VALUES ('Mail')");
    Sql("INSERT INTO varedidadid_teams ([value]) VALUES ('Runners')");
    Sql("INSERT INTO varedidadid_events ([value]) VALUES ('Gala')");
    const std::string codes = Text("SELECT MIN(Id) FROM donor_funds") + ", " + Text("SELECT MIN(id) FROM donor_campaigns") +
                              ", " + Text("SELECT MIN(id) FROM donor_list_gifts_sources");
    auto day = [this](int year, int month, int d) {
      return SqlServer() ? "'" + std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(d) + "'"
                         : "#" + std::to_string(month) + "/" + std::to_string(d) + "/" + std::to_string(year) + "#";
    };
    struct Payment {
      char label;
      std::string expected, received;  // days; received "NULL": still expected
      const char* amount;
    };
    struct Gift {
      std::string donor, pledge, deleted, acknowledged;
      std::vector<Payment> payments;
    };
    const Gift gifts[] = {
        {ada, "0", "0", "0", {{'a', day(2027, 1, 10), day(2027, 1, 10), "100"}}},
        {ada, "1", "0", "0",
         {{'b', day(2027, 1, 12), day(2027, 1, 12), "50"}, {'c', day(2099, 1, 1), "NULL", "250"},
          {'d', day(2020, 1, 1), "NULL", "75"}}},
        {charles, "0", "1", "0", {{'e', day(2027, 1, 11), day(2027, 1, 11), "1000"}}},
        {charles, "0", "0", "1", {{'f', day(2027, 1, 13), day(2027, 1, 13), "1500"}}}};
    std::map<std::int32_t, char> labels;
    for (const auto& g : gifts) {
      Sql("INSERT INTO donor_gifts (DonorId, Amount, pledge, deleted, acknowledged, FKfund, FKcampaign, FKsource) VALUES (" +
          g.donor + ", 0, " + g.pledge + ", " + g.deleted + ", " + g.acknowledged + ", " + codes + ")");
      for (const auto& p : g.payments) {
        Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, actualDate, expectedAmount, actualAmount) VALUES (" +
            Text("SELECT MAX(Id) FROM donor_gifts") + ", " + p.expected + ", " + p.received + ", " + p.amount + ", " +
            (p.received == "NULL" ? "0" : p.amount) + ")");
        labels[std::stoi(Text("SELECT MAX(Id) FROM donor_gifts_payments"))] = p.label;
      }
    }
    // The online fundraising reports read the payment's team, event and fundraiser: a's.
    const std::string a = Text("SELECT MIN(Id) FROM donor_gifts_payments");
    Sql("UPDATE donor_gifts_payments SET VaredIdadidTeamId = (SELECT MIN(id) FROM varedidadid_teams), VaredIdadidEventId = "
        "(SELECT MIN(id) FROM varedidadid_events), FundraiserId = " + charles + " WHERE Id = " + a);
    return labels;
  }
  // The page's report grid: its Control records the columns and the virtual row count.
  com::ComPtr<Fake> Grid() {
    auto grid = com::MakeObject<Fake>("Grid");
    auto control = grid->Child("Control");
    grid->Set("Control", com::Variant(static_cast<com::IDispatch*>(control.get())));
    control->On("AddColumn", [this](std::span<com::Variant> a) {
      columns.push_back(a[0].Deref().ToString());
      return com::Variant();
    });
    control->On("AddGroup", [this](std::span<com::Variant> a) {
      groups.push_back(a[0].Deref().ToString());
      return com::Variant();
    });
    grid->Set("RedrawEnabled", com::Variant(true));
    return grid;
  }
  // The progress dialog as the host shows it: open once loaded (the page recorded in `pages`),
  // each SetProgress text recorded, the user's Cancel after `closeAfter` texts (0: never).
  struct ProgressDialog {
    bool open = false;
    std::size_t closeAfter = 0;
    std::vector<std::string> pages, progress;
  };
  void FakeProgress(ProgressDialog& p) {
    auto dialog = app->Child("Shell")->Child("Dialog");
    context->On("LoadDialog", [&p](std::span<com::Variant> a) {
      p.pages.push_back(a[1].Deref().ToString());
      p.open = true;
      return com::Variant();
    });
    dialog->On("IsOpen", [&p](std::span<com::Variant>) { return com::Variant(p.open); });
    dialog->On("Close", [&p](std::span<com::Variant>) {
      p.open = false;
      return com::Variant();
    });
    dialog->Child("Script")->On("SetProgress", [&p](std::span<com::Variant> a) {
      p.progress.push_back(a[2].Deref().ToString());
      if (p.closeAfter && p.progress.size() == p.closeAfter) p.open = false;  // the user's Cancel
      return com::Variant();
    });
  }
  void Donors() {
    InsertDonor("Lovelace, Ada", "Springfield", "IL", "ada@example.org");
    InsertDonor("Babbage, Charles", "London", "KY");
    InsertDonor("O'Brien, \"Pat\", Jr", "Springfield", "IL", "pat@example.org");
    InsertDonor("<b>Bold</b> & Co", "Austin", "TX", "info@bold.example");
  }
  std::vector<std::string> columns, groups;  // the grid's AddColumn and AddGroup keys
};


// A definition of the tests' own: a module's column, a grouped HTML view with a script, an RTF
// view, a chart, two filters.
constexpr const char* kDefinition = R"QVDF(<report caption="Test Donors" name="test-report">
  <data key="d.id" keyfield="donorid" from="donor_donors d" where="d.deleted = 0" order="d.state, d.[display], d.id">
    <field name="donorid">d.id</field><field name="donorname">d.[display]</field>
    <field name="city">d.city</field><field name="state">d.state</field><field name="email">d.email</field>
  </data>
  <settings revision="3"><view index="1"/><title>Donors &amp; friends</title>
    <columns groupby="">
      <column field="donorname" width="200">Donor</column>
      <column field="city" width="100">City</column>
      <column field="state" width="50">State</column>
      <column field="grantfunder" width="80" moduleid="grants">Funder</column>
    </columns>
  </settings>
  <views>
    <view type="columnar" caption="List"/>
    <view type="html" caption="By State">
      <report-header><![CDATA[[<%=Report.caption%>|<%=Report.settings("title")%>]]]></report-header>
      <group-header><![CDATA[(<%=Field("state")%>]]></group-header>
      <item-data><![CDATA[<%=Field("donorname")%>;<%=Script.fmt.upper%>]]></item-data>
      <group-footer>)</group-footer>
      <report-footer><![CDATA[{end <%=Field("donorname")%>}]]></report-footer>
      <group-by><![CDATA[<%=Field("state")%>]]></group-by>
    </view>
    <view type="rtf" caption="Letter">
      <report-header>{\rtf1 </report-header><group-header></group-header>
      <item-data><![CDATA[<%=Field("donorname")%>\par]]></item-data>
      <group-footer></group-footer><report-footer>}</report-footer><group-by></group-by>
    </view>
    <view type="barchart" caption="Per State" label="d.state" value="COUNT(*)"/>
    <view type="html" caption="Stops" show="false">
      <report-header></report-header><group-header></group-header>
      <item-data><![CDATA[<%=Field("donorname")%><%=Script.stop.now%>]]></item-data>
      <group-footer></group-footer><report-footer></report-footer><group-by></group-by>
    </view>
    <view type="html" caption="Broken"><report-header/><group-header/>
      <item-data><![CDATA[a<%=Script.fmt.%>b<%=Field("nosuchfield")%>c<%=Script.missing.run%>d]]></item-data>
      <group-footer/><report-footer/><group-by/></view>
  </views>
  <filters>
    <filter caption="All"/>
    <filter caption="Springfield" default="yes" where="d.city = 'Springfield'"/>
  </filters>
  <scripts>
    <script id="fmt"><![CDATA[function upper() { ReturnVal = String(Field.Fields.Item("donorname").Value).toUpperCase(); }]]></script>
    <script id="stop"><![CDATA[var seen = 0; function now() { seen++; if (seen >= 2) Report.Cancel = true; ReturnVal = "#" + seen; }]]></script>
  </scripts>
</report>)QVDF";

TEST_F(EngineTest, TheDonorListShowsItsKeysThenFillsTheRowsOfAWindow) {
  Donors();
  auto e = Engine("[module]/donor-list.rpt");
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  ShowList(*e, std::nullopt, std::nullopt);
  EXPECT_EQ(e->RowCount(), 4);
  // The definition's columns between the two unkeyed spacers, then the hidden title column; the
  // theme's layout loaded first.
  EXPECT_EQ(columns, (std::vector<std::string>{"", "donorname", "address1", "city", "state", "zip", "phone", "email", "category", "",
                                               "blank"}));
  EXPECT_EQ(grid->Child("Control")->CallsOf("SetColumnHidden"), std::vector<std::string>{"SetColumnHidden(blank, True)"});
  const auto layout = grid->Child("Control")->CallsOf("LoadLayout");
  ASSERT_EQ(layout.size(), 1u);
  EXPECT_NE(layout[0].find("Themes/default/report-listview.sgl"), std::string::npos) << layout[0];
  EXPECT_EQ(grid->Child("Control")->Stored("VirtualRowCount").ToInt32(), 4);
  EXPECT_TRUE(grid->Stored("RedrawEnabled").ToBool());
  auto buffer = com::MakeObject<FakeRowBuffer>();
  buffer->first = 0;
  buffer->count = 100;
  e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
  const std::string names[] = {"<b>Bold</b> & Co", "Babbage, Charles", "Lovelace, Ada", "O'Brien, \"Pat\", Jr"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ((buffer->cells[{i, "donorname"}]), names[i]) << i;
  EXPECT_EQ((buffer->cells[{2, "city"}]), "Springfield");
}


// The list shows the rows it is handed, never its own: without rows it is refused before the
// grid is touched; the rows a page's ReportRows opens for the list hold their keys at once and
// are read a window at a time as the grid asks, so a list opened under one filter shows that
// filter's rows whatever the render is told.
TEST_F(EngineTest, TheListShowsTheRowsItIsHandedAndReadsThemByWindows) {
  Donors();
  auto e = Engine(Definition("test.rpt", kDefinition));
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  try {
    e->RenderReport(1, 1);
    ADD_FAILURE() << "a list without rows was shown";
  } catch (const com::ComError& x) {
    EXPECT_EQ(x.description(), "The report has no rows to show: the page hands it none.");
  }
  EXPECT_TRUE(columns.empty()) << "the grid was set up for no rows";
  const com::Variant rows = ReportRows::OpenList(*e, 1, 2);  // Springfield only
  EXPECT_EQ(com::Get(rows, "RecordCount").ToInt32(), 2);
  EXPECT_FALSE(com::Get(rows, "EOF").ToBool());
  com::Call(rows, "Move", std::int32_t{2}, std::int32_t{1});
  EXPECT_TRUE(com::Get(rows, "EOF").ToBool());
  EXPECT_THROW(com::Call(rows, "MoveNext"), com::ComError);
  com::Call(rows, "MoveFirst");
  EXPECT_FALSE(com::Get(rows, "EOF").ToBool());
  // A donor that joins after the keys were read is not in the list; one whose row is gone
  // since leaves its line empty.
  InsertDonor("Zuse, Konrad", "Springfield", "IL");
  Sql("DELETE FROM donor_donors WHERE [display] = 'O''Brien, \"Pat\", Jr'");
  e->Recordset = rows;
  e->RenderReport(1, 1);
  e->Recordset = com::Variant();
  EXPECT_EQ(e->RowCount(), 2);
  EXPECT_EQ(grid->Child("Control")->Stored("VirtualRowCount").ToInt32(), 2);
  auto buffer = com::MakeObject<FakeRowBuffer>();
  buffer->count = 100;
  e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
  EXPECT_EQ((buffer->cells[{0, "donorname"}]), "Lovelace, Ada");
  EXPECT_EQ((buffer->cells[{1, "donorname"}]), "");
  EXPECT_EQ(buffer->cells.count({2, "donorname"}), 0u);
}

// A report without columns still frames the list: the two spacers and the hidden title column.
TEST_F(EngineTest, AReportWithoutColumnsShowsTheSpacersAndTheTitleColumnOnly) {
  Donors();
  const std::string text = std::regex_replace(std::string(kDefinition), std::regex("<column field=[^>]*>[^<]*</column>"), "");
  auto e = Engine(Definition("bare.rpt", text));
  ASSERT_EQ(e->TableColumns->items().size(), 0u);
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  ShowList(*e, 1, 1);
  EXPECT_EQ(columns, (std::vector<std::string>{"", "", "blank"}));
}

// The theme's listview.xml scales every column's width by its factor, written in the US form and
// read so under any locale; a theme file that cannot be read leaves the widths as they are.
TEST_F(EngineTest, TheThemesFactorScalesTheColumnsWidthsWhateverTheLocale) {
  Donors();
  auto e = Engine(Definition("test.rpt", kDefinition));
  auto grid = Grid();
  std::map<std::string, double> widths;
  grid->Child("Control")->On("AddColumn", [&](std::span<com::Variant> a) {
    widths[a[0].Deref().ToString()] = a[3].Deref().ToDouble();
    return com::Variant();
  });
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  const std::filesystem::path theme = appDir / "Cache" / "UI" / "Themes" / "default";
  std::filesystem::create_directories(theme);
  com::RegionalSettings comma;
  comma.decimalSeparator = ",";
  comma.thousandsSeparator = ".";
  com::ScopedRegional scope(comma);
  const struct {
    const char* file;
    double factor;
  } cases[] = {{R"(<settings><columns relwidth="1.5"/></settings>)", 1.5},
               {R"(<settings><columns/></settings>)", 1},
               {"<settings><columns relwidth=", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(theme / "listview.xml") << c.file;
    widths.clear();
    ShowList(*e, 1, 1);
    EXPECT_DOUBLE_EQ(widths["donorname"], 2400 * c.factor);
    EXPECT_DOUBLE_EQ(widths["city"], 1200 * c.factor);
    EXPECT_DOUBLE_EQ(widths[""], 20);
  }
}

// A column whose field the rows lack shows what the data source says of it, in its own cells
// only; the row's other cells are filled.
TEST_F(EngineTest, AFieldTheRowsLackShowsTheDataSourcesErrorInItsCellOnly) {
  InsertDonor("Lovelace, Ada", "Springfield", "IL");
  std::string text = kDefinition;
  const std::string city = R"(<column field="city" width="100">City</column>)";
  text.replace(text.find(city), city.size(), city + R"(<column field="nickname" width="80">Known as</column>)");
  auto e = Engine(Definition("lacking.rpt", text));
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  ShowList(*e, 1, 1);
  ASSERT_EQ(e->RowCount(), 1);
  auto buffer = com::MakeObject<FakeRowBuffer>();
  buffer->count = 100;
  e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
  EXPECT_EQ((buffer->cells[{0, "nickname"}]),
            "ADODB.Fields:Item cannot be found in the collection corresponding to the requested name or ordinal.");
  EXPECT_EQ((buffer->cells[{0, "donorname"}]), "Lovelace, Ada");
  EXPECT_EQ((buffer->cells[{0, "state"}]), "IL");
}

// A column whose field names a script shows the script's value in every row, though the rows hold
// no field of that name; a plain column of a missing field still shows the data source's error.
TEST_F(EngineTest, AColumnNamingAScriptShowsItsValueWhereTheRowsLackTheField) {
  InsertDonor("Lovelace, Ada", "Springfield", "IL");
  InsertDonor("Babbage, Charles", "Springfield", "IL");
  std::string text = kDefinition;
  const std::string city = R"(<column field="city" width="100">City</column>)";
  text.replace(text.find(city), city.size(),
               city + R"(<column field="shout" width="80">Shout</column><column field="nickname" width="80">Known as</column>)");
  const std::string scripts = "</scripts>";
  text.replace(text.find(scripts), scripts.size(),
               R"(<script id="shout"><![CDATA[function getValue() { ReturnVal = String(Field.Fields.Item("donorname").Value).toUpperCase(); }]]></script></scripts>)");
  auto e = Engine(Definition("scripted.rpt", text));
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  ShowList(*e, 1, 1);
  ASSERT_EQ(e->RowCount(), 2);
  auto buffer = com::MakeObject<FakeRowBuffer>();
  buffer->count = 100;
  e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
  const std::map<std::string, std::string> shouted = {{"Lovelace, Ada", "LOVELACE, ADA"},
                                                      {"Babbage, Charles", "BABBAGE, CHARLES"}};
  for (int row = 0; row < 2; ++row) {
    const auto name = shouted.find(buffer->cells[{row, "donorname"}]);
    ASSERT_NE(name, shouted.end()) << row;
    EXPECT_EQ((buffer->cells[{row, "shout"}]), name->second) << row;
    EXPECT_EQ((buffer->cells[{row, "nickname"}]),
              "ADODB.Fields:Item cannot be found in the collection corresponding to the requested name or ordinal.")
        << row;
  }
}

// Grouped by a hidden column, the list still reads by windows: the keys come group by group, the
// grid is asked to group, and every window gives the group's column as well as those shown.
TEST_F(EngineTest, AListReadByWindowsIsGroupedAcrossItsWindows) {
  const char* states[] = {"TX", "IL", "KY"};
  for (int i = 0; i < 250; ++i) InsertDonor("Donor " + std::to_string(1000 + i), "Town", states[i % 3]);
  auto e = Engine(Definition("grouped.rpt", kDefinition));
  e->PutSetting("columns", "groupby", com::Variant("state"), std::nullopt);
  for (const auto& c : e->TableColumns->items())
    if (c->Field == "state") c->Visible = false;
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  ShowList(*e, 1, 1);
  ASSERT_EQ(e->RowCount(), 250);
  EXPECT_EQ(groups, std::vector<std::string>{"state"});
  EXPECT_NE(std::find(columns.begin(), columns.end(), "state"), columns.end());
  std::vector<std::string> read;  // state|name of every row, window by window
  for (std::int32_t first : {0, 100, 200}) {
    auto buffer = com::MakeObject<FakeRowBuffer>();
    buffer->first = first;
    buffer->count = 100;
    e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
    for (std::int32_t row = first; row < std::min(first + 100, 250); ++row)
      read.push_back(buffer->cells[{row, "state"}] + "|" + buffer->cells[{row, "donorname"}]);
  }
  ASSERT_EQ(read.size(), 250u);
  // Each state is one run, and in the definition's order inside it, across the windows' seams.
  EXPECT_TRUE(std::is_sorted(read.begin(), read.end())) << read[99] << " / " << read[100];
  EXPECT_EQ(read[0], "IL|Donor 1001");
  EXPECT_EQ(read[82], "IL|Donor 1247");
  EXPECT_EQ(read[83], "KY|Donor 1002");
  EXPECT_EQ(std::count_if(read.begin(), read.end(), [](const std::string& r) { return r.rfind("KY|", 0) == 0; }), 83);
  EXPECT_EQ(read[249].substr(0, 3), "TX|");
}

// The view members read the view their index names (the current one without it); the menus list
// the shown views under their own indexes and mark the current view, and the chosen filter only.
TEST_F(EngineTest, ViewMembersAndMenusFollowTheDefinitionsViews) {
  const std::string url = Definition("views.rpt", R"QVDF(<report caption="Views" name="views-report">
  <data key="d.id" keyfield="donorid" from="donor_donors d" order="d.id"><field name="donorid">d.id</field></data>
  <settings revision="1"><view index="1"/><columns><column field="donorid">Id</column></columns></settings>
  <views>
    <view type="Columnar" caption="List" calculated=" True " autoresize="  3x "/>
    <view type=" columnar " caption="Hidden" show=" FALSE " disconnecteddataset="yes"/>
    <view caption="Untyped" disconnecteddataset="TRUE"/>
  </views>
  <filters><filter caption="All"/><filter caption="Some" where="d.id > 1"/></filters>
</report>)QVDF");
  auto e = Engine(url);
  const com::Variant engine(static_cast<com::IDispatch*>(e.get()));
  EXPECT_EQ(com::Get(engine, "ViewType").ToInt32(), viewtypeColumnar);
  EXPECT_EQ(com::Get(engine, "ViewType", std::int32_t{1}).ToInt32(), viewtypeColumnar);
  EXPECT_TRUE(com::Call(engine, "IsViewCalculated").ToBool());
  EXPECT_EQ(com::Call(engine, "GetAutoResize").ToString(), "  3x ");
  EXPECT_FALSE(com::Call(engine, "UseDisconnectedDataSet", std::int32_t{2}).ToBool());
  EXPECT_TRUE(com::Call(engine, "UseDisconnectedDataSet", std::int32_t{3}).ToBool());
  const com::Variant noResize = com::Call(engine, "GetAutoResize", std::int32_t{2});
  EXPECT_EQ(noResize.vt(), com::VT_I4);
  EXPECT_EQ(noResize.ToInt32(), 0);
  const auto failure = [&](std::int32_t index) {
    try {
      com::Get(engine, "ViewType", index);
    } catch (const com::ComError& err) {
      return err.description();
    }
    return std::string("no failure");
  };
  EXPECT_EQ(failure(2), "Value is not recognized");
  EXPECT_EQ(failure(3), "Value is invalid");
  EXPECT_NE(failure(0), "no failure");
  EXPECT_NE(failure(4), "no failure");
  // The menus: emptied first, so twice leaves one set.
  auto menu = com::MakeObject<Fake>("Menu");
  std::vector<std::string> items;
  menu->On("Reset", [&](std::span<com::Variant>) {
    items.clear();
    return com::Variant();
  });
  menu->On("AppendItem", [&](std::span<com::Variant> a) {
    items.push_back(a[0].Deref().ToString() + " " + a[1].Deref().ToString() + " " + a[2].Deref().ToString());
    return com::Variant();
  });
  const com::Variant m(static_cast<com::IDispatch*>(menu.get()));
  e->PutSetting("view", "index", com::Variant(std::int32_t{3}), std::nullopt);
  e->FillViewMenu(m);
  e->FillViewMenu(m);
  EXPECT_EQ(items, (std::vector<std::string>{"0 List 1", "520 Untyped 3"}));
  e->FillFilterMenu(m);
  EXPECT_EQ(items, (std::vector<std::string>{"0 All 1", "0 Some 2"}));  // nothing chosen yet
  doc->SetPreferences("reportengine", "views-report-filter-id", com::Variant("2"), com::Variant::Missing());
  e->FillFilterMenu(m);
  EXPECT_EQ(items, (std::vector<std::string>{"0 All 1", "520 Some 2"}));
  // A stored choice that is no number fails at the first filter, on the emptied menu.
  doc->SetPreferences("reportengine", "views-report-filter-id", com::Variant("second"), com::Variant::Missing());
  EXPECT_THROW(e->FillFilterMenu(m), com::ComError);
  EXPECT_TRUE(items.empty());
  // Without a definition's address both menus refuse before the menu is touched.
  auto bare = services->GetReport();
  for (const bool views : {true, false}) {
    items = {"kept"};
    try {
      views ? bare->FillViewMenu(m) : bare->FillFilterMenu(m);
      ADD_FAILURE() << "no failure";
    } catch (const com::ComError& err) {
      EXPECT_EQ(err.number(), 1000);
      EXPECT_EQ(err.source(), "ReportEngine");
      EXPECT_EQ(err.description(), "ReportURL cannot be empty. Aborting.");
    }
    EXPECT_EQ(items, (std::vector<std::string>{"kept"}));
  }
}

// Typed reads convert only away from the US locale (there the stored text is the value); a
// number written away from it keeps a point; an unknown type is reported and read as text.
TEST_F(EngineTest, TypedSettingsConvertAwayFromTheUsLocaleOnly) {
  auto e = Engine(Definition("test.rpt", kDefinition));
  e->PutSetting("view", "index", com::Variant(std::int32_t{2}), std::nullopt);
  e->PutSetting("title", "", com::Variant(2.5), 5);
  const com::Variant us = e->GetSetting("view", std::string("index"), com::Variant::Missing(), 3);
  EXPECT_TRUE(us.IsString());
  EXPECT_EQ(us.ToString(), "2");
  EXPECT_EQ(e->GetSetting("title", std::nullopt, com::Variant::Missing(), 9).ToString(), "2.5");
  e->PutSetting("columns", "footer", com::Variant(true), std::nullopt);  // a Boolean as its text
  EXPECT_EQ(e->GetSetting("columns", std::string("footer"), com::Variant::Missing(), std::nullopt).ToString(), "True");
  EXPECT_TRUE(errors.empty());
  com::RegionalSettings comma;
  comma.decimalSeparator = ",";
  comma.thousandsSeparator = ".";
  comma.dateOrder = "DMY";
  com::ScopedRegional scope(comma);
  const com::Variant away = e->GetSetting("view", std::string("index"), com::Variant::Missing(), 3);
  EXPECT_EQ(away.vt(), com::VT_I4);
  EXPECT_EQ(away.ToInt32(), 2);
  EXPECT_EQ(e->GetSetting("title", std::nullopt, com::Variant::Missing(), 5).ToDouble(), 2.5);
  e->PutSetting("title", "", com::Variant(3.75), 5);
  EXPECT_EQ(e->GetSetting("title", std::nullopt, com::Variant::Missing(), std::nullopt).ToString(), "3.75");
  EXPECT_EQ(e->GetSetting("title", std::nullopt, com::Variant::Missing(), 9).ToString(), "3.75");
  // A single and a Boolean are the ordinary conversions of the user's locale; a Boolean that is
  // no Boolean text reads as the fallback.
  e->PutSetting("title", "", com::Variant("2,5"), std::nullopt);
  EXPECT_EQ(e->GetSetting("title", std::nullopt, com::Variant::Missing(), 4).ToDouble(), 2.5);
  EXPECT_TRUE(e->GetSetting("columns", std::string("footer"), com::Variant::Missing(), 11).ToBool());
  e->PutSetting("columns", "footer", com::Variant("yes"), std::nullopt);
  EXPECT_EQ(e->GetSetting("columns", std::string("footer"), com::Variant("fallback"), 11).ToString(), "fallback");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Unexpected VarType passed to GetSettings()");
  EXPECT_EQ(errorCodes[0], 1717);
  // When that report fails in its turn, the read answers its fallback.
  app->Child("Shell")->On("ErrorUnexpected", [](std::span<com::Variant>) -> com::Variant {
    com::Raise(5, "Shell", "Invalid procedure call or argument");
  });
  EXPECT_EQ(e->GetSetting("title", std::nullopt, com::Variant("fallback"), 9).ToString(), "fallback");
  EXPECT_EQ(e->GetSetting("title", std::nullopt, com::Variant::Missing(), 9).ToString(), "");
}

// The list's grouping comes from the columns' settings: it stands only on a column the user may
// see and that is in the grid (otherwise it is cleared in the settings), its footers follow
// "groupbyfooter" whatever the grand total's, and the grand total is grouped first, always with
// its footer.
TEST_F(EngineTest, TheListIsGroupedAsTheColumnsSettingsSay) {
  Donors();
  struct Case {
    std::string groupBy, groupFooter, footer;
    std::vector<std::string> groups;  // each grouping's column, with " footer" when it has footers
    std::string groupByAfter;
  };
  const std::vector<Case> cases = {
      {"STATE", "false", "false", {"STATE"}, "STATE"},
      {"state", "true", "false", {"state footer"}, "state"},
      {"state", "false", "true", {"blank footer", "state"}, "state"},
      {"state", "true", "true", {"blank footer", "state footer"}, "state"},
      {"grantfunder", "true", "false", {}, ""},  // a column of a module that is not loaded
      {"nosuchfield", "false", "false", {}, ""},
      {"", "true", "true", {"blank footer"}, ""},
  };
  for (const Case& c : cases) {
    columns.clear();
    auto e = Engine(Definition("grouped.rpt", kDefinition));
    e->TableColumns->Find("state")->Visible = false;
    e->PutSetting("columns", "groupby", com::Variant(c.groupBy), std::nullopt);
    e->PutSetting("columns", "groupbyfooter", com::Variant(c.groupFooter), std::nullopt);
    e->PutSetting("columns", "footer", com::Variant(c.footer), std::nullopt);
    groups.clear();
    auto grid = Grid();
    grid->Child("Control")->On("AddGroup", [this](std::span<com::Variant> a) {
      groups.push_back(a[0].Deref().ToString() + (a.size() > 3 && a[3].Deref().ToBool() ? " footer" : ""));
      return com::Variant();
    });
    std::vector<std::string> hidden;
    grid->Child("Control")->On("SetColumnHidden", [&](std::span<com::Variant> a) {
      if (a[1].Deref().ToBool()) hidden.push_back(a[0].Deref().ToString());
      return com::Variant();
    });
    e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
    ShowList(*e, 1, 1);
    EXPECT_EQ(groups, c.groups) << c.groupBy;
    // The hidden state column is in the grid, hidden, only while the list is grouped by it.
    const bool byState = com::EqualsNoCase(c.groupByAfter, "state");
    EXPECT_EQ(std::count(columns.begin(), columns.end(), "state"), byState ? 1 : 0) << c.groupBy;
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), "state"), byState ? 1 : 0) << c.groupBy;
    EXPECT_FALSE(grid->Child("Control")->Stored("GroupFooters").ToBool()) << "no footers on every grouping";
    EXPECT_EQ(e->GetSetting("columns", std::string("groupby"), com::Variant::Missing(), std::nullopt).ToString(),
              c.groupByAfter)
        << c.groupBy;
  }
}

// The grouping is the settings' columns/@groupby alone: a "groupby" element of its own groups
// nothing.
TEST_F(EngineTest, OnlyTheColumnsGroupbyGroupsTheList) {
  Donors();
  const std::string earlier = std::regex_replace(std::string(kDefinition), std::regex("<columns groupby=\"\">"),
                                                 "<groupby field=\"state\"/><columns>");
  auto e = Engine(Definition("earlier.rpt", earlier));
  groups.clear();
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  ShowList(*e, 1, 1);
  EXPECT_TRUE(groups.empty());
}

// A view that asks for it shows the progress window while it renders more than one record: moved
// on every record, closed at the end; the user's close ends the render after the record in hand
// (the footer still comes); a render that fails on the way closes the window too.
TEST_F(EngineTest, ALongSectionRenderShowsItsProgressAndClosesItOnEveryWayOut) {
  Donors();
  const std::string url = Definition(
      "progress.rpt",
      std::regex_replace(std::regex_replace(std::string(kDefinition), std::regex("caption=\"By State\""),
                                            "caption=\"By State\" progressdialog=\"true\""),
                         std::regex("<filter caption=\"All\"/>"),
                         "<filter caption=\"All\"/><filter caption=\"Texas\" where=\"d.state = 'TX'\"/>"));
  auto shell = app->Child("Shell");
  auto dialog = shell->Child("Dialog");
  ProgressDialog fake;
  FakeProgress(fake);
  bool& open = fake.open;
  std::size_t& closeAfter = fake.closeAfter;
  std::size_t failAfter = 0;
  std::vector<std::string>& pages = fake.pages;
  std::vector<std::string>& progress = fake.progress;
  std::map<std::string, std::string> clip;
  dialog->Child("ClipBoard")->On("put:Value", [&](std::span<com::Variant> a) {
    clip[a[0].Deref().ToString()] = a[1].Deref().IsBool() ? (a[1].Deref().ToBool() ? "True" : "False") : a[1].Deref().ToString();
    return com::Variant();
  });
  shell->On("DoEvents", [&](std::span<com::Variant>) {
    if (failAfter && progress.size() == failAfter) throw com::ComError(com::E_FAIL, "Shell", "gone");
    return com::Variant();
  });
  struct Case {
    std::size_t closeAfter, failAfter;
    std::vector<std::string> progress;
    bool fails;
    std::vector<std::string> has, lacks;
  };
  const Case cases[] = {
      {0, 0,
       {"Generating report (1 of 4)...", "Generating report (2 of 4)...", "Generating report (3 of 4)...",
        "Generating report (4 of 4)...", "Report generated."},
       false, {"Lovelace", "Babbage", "Bold", "{end "}, {}},
      {2, 0, {"Generating report (1 of 4)...", "Generating report (2 of 4)..."}, false, {"Lovelace", "O&#39;Brien", "{end "},
       {"Babbage"}},
      {0, 3, {"Generating report (1 of 4)...", "Generating report (2 of 4)...", "Generating report (3 of 4)..."}, true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closeAfter * 10 + c.failAfter);
    closeAfter = c.closeAfter;
    failAfter = c.failAfter;
    progress.clear();
    pages.clear();
    auto e = Engine(url);
    com::Variant buffer, err;
    bool failed = false;
    try {
      EXPECT_EQ(Sections(*e, buffer, err, 2, 1), 0);
    } catch (const com::ComError&) {
      failed = true;
    }
    EXPECT_EQ(failed, c.fails);
    if (!failed) {
      // The page's rows say how many records were shown of how many, and that the user stopped.
      auto rows = com::MakeObject<reports::ReportRows>();
      const com::Variant rowsObject(static_cast<com::IDispatch*>(rows.get()));
      const com::Variant engine(static_cast<com::IDispatch*>(e.get()));
      const auto shown = static_cast<std::int32_t>(c.closeAfter ? c.closeAfter : 4);
      EXPECT_EQ(com::Call(rowsObject, "RowCount", engine).ToInt32(), shown);
      EXPECT_EQ(com::Call(rowsObject, "RecordCount", engine).ToInt32(), 4) << "a stopped render still knows how many match";
      EXPECT_EQ(com::Call(rowsObject, "Stopped", engine).ToBool(), c.closeAfter != 0);
    }
    EXPECT_EQ(pages, std::vector<std::string>{"dialog-show-progress.htm"});
    EXPECT_EQ(progress, c.progress);
    EXPECT_FALSE(open) << "the progress window stayed open";
    const std::string out = failed ? std::string() : buffer.ToString();
    for (const auto& h : c.has) EXPECT_NE(out.find(h), std::string::npos) << h;
    for (const auto& l : c.lacks) EXPECT_EQ(out.find(l), std::string::npos) << l;
  }
  EXPECT_EQ(clip["title"], "Generate Report");
  EXPECT_EQ(clip["allowcancel"], "True");
  // One record shows no window.
  failAfter = 0;
  pages.clear();
  auto one = Engine(url);
  com::Variant buffer, err;
  EXPECT_EQ(Sections(*one, buffer, err, 2, 2), 0);  // Texas: the Bold company
  EXPECT_NE(buffer.ToString().find("Bold"), std::string::npos);
  EXPECT_TRUE(pages.empty());
}

// A view that asks for its progress shows none over a record set that cannot count its records
// (it answers -1) and renders every record; a count that cannot be read fails the render.
TEST_F(EngineTest, ASetThatCannotCountItsRecordsShowsNoProgress) {
  Donors();
  const std::string url = Definition(
      "uncounted.rpt", std::regex_replace(std::string(kDefinition), std::regex("caption=\"By State\""),
                                          "caption=\"By State\" progressdialog=\"true\""));
  ProgressDialog fake;
  FakeProgress(fake);
  for (const bool countFails : {false, true}) {
    SCOPED_TRACE(countFails ? "a count that fails" : "a count of -1");
    fake.pages.clear();
    auto e = Engine(url);
    // The rows the page hands over, forwarded to the record set the definition reads, but for
    // the count.
    const com::Variant real = ReportRows::Open(*e, 2, 1);
    auto rows = com::MakeObject<Fake>("Rows");
    for (const char* member : {"EOF", "Fields"})
      rows->On(member, [real, member](std::span<com::Variant>) { return com::Get(real, member); });
    for (const char* member : {"MoveFirst", "MoveNext", "Close"})
      rows->On(member, [real, member](std::span<com::Variant>) { return com::Call(real, member); });
    rows->On("RecordCount", [countFails](std::span<com::Variant>) -> com::Variant {
      if (countFails) throw com::ComError(com::E_FAIL, "Rows", "The records cannot be counted.");
      return com::Variant(std::int32_t{-1});
    });
    e->Recordset = com::Variant(static_cast<com::IDispatch*>(rows.get()));
    com::Variant buffer, err;
    if (countFails) {
      EXPECT_THROW(e->RenderReportRTF(buffer, err, 2, 1), com::ComError);
    } else {
      ASSERT_EQ(e->RenderReportRTF(buffer, err, 2, 1), 0);
      for (const char* shown : {"Lovelace, Ada", "Babbage, Charles", "Bold", "{end "})
        EXPECT_NE(buffer.ToString().find(shown), std::string::npos) << shown;
    }
    EXPECT_TRUE(fake.pages.empty());
    e->Recordset = com::Variant();
  }
}

// The giving reports read the gifts themselves: the stored aggregates are emptied (a server's
// follow the gifts as they are written), and the totals are those of the received payments (a
// payment still expected and a deleted gift count for nothing).
TEST_F(EngineTest, TheGivingReportsShowTheReceivedPaymentsWhateverTheStoredAggregatesHold) {
  Donors();
  const std::string ada = Text("SELECT id FROM donor_donors WHERE city = 'Springfield' AND email = 'ada@example.org'");
  const std::string charles = Text("SELECT id FROM donor_donors WHERE state = 'KY'");
  auto date = [this](int day) {
    return SqlServer() ? "'2027-01-" + std::to_string(day) + "'" : "#1/" + std::to_string(day) + "/2027#";
  };
  struct Gift {
    std::string donor, deleted, pledge;
    std::vector<std::pair<std::string, std::string>> payments;  // received date ("NULL": expected), amount
  };
  const Gift gifts[] = {{ada, "0", "0", {{date(10), "100"}}},
                        {ada, "0", "1", {{date(12), "50"}, {"NULL", "250"}}},
                        {charles, "1", "0", {{date(11), "1000"}}}};
  for (const auto& g : gifts) {
    Sql("INSERT INTO donor_gifts (DonorId, Amount, deleted, pledge) VALUES (" + g.donor + ", 0, " + g.deleted + ", " + g.pledge + ")");
    for (const auto& [when, amount] : g.payments)
      Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, actualDate, expectedAmount, actualAmount) VALUES (" +
          Text("SELECT MAX(Id) FROM donor_gifts") + ", " + date(9) + ", " + when + ", " + amount + ", " +
          (when == "NULL" ? "0" : amount) + ")");
  }
  Sql("UPDATE donor_ext_aggregates SET TotalDonations = 0, NumberDonations = 0, LastDonationDate = NULL");
  ASSERT_EQ(Text("SELECT COUNT(*) FROM donor_ext_aggregates WHERE TotalDonations <> 0"), "0");
  auto grid = Grid();
  auto rows = [&](const char* url, std::optional<std::int32_t> filter) {
    auto e = Engine(url);
    e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
    ShowList(*e, 1, filter);
    auto buffer = com::MakeObject<FakeRowBuffer>();
    buffer->count = 100;
    e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
    return std::make_pair(e->RowCount(), buffer);
  };
  auto [all, summary] = rows("[module]/donor-summary.rpt", 1);
  ASSERT_EQ(all, 4);
  // Ordered by name: the Bold company, Babbage (a deleted gift only), Lovelace, O'Brien.
  EXPECT_EQ((summary->cells[{2, "donorname"}]), "Lovelace, Ada");
  EXPECT_EQ(com::Variant(summary->cells[{2, "total"}]).ToDouble(), 150);
  EXPECT_EQ((summary->cells[{2, "gifts"}]), "2");
  EXPECT_NE((summary->cells[{2, "lastgift"}]).find("2027"), std::string::npos);  // a date, not its number
  EXPECT_EQ((summary->cells[{1, "total"}]), "");
  EXPECT_EQ((summary->cells[{1, "gifts"}]), "0");
  EXPECT_EQ(rows("[module]/donor-summary.rpt", 2).first, 1);  // Donors Who Gave
  EXPECT_EQ(rows("[module]/donor-summary.rpt", 3).first, 3);  // Donors Who Never Gave
  auto [top, best] = rows("[module]/topten-donors.rpt", std::nullopt);
  ASSERT_EQ(top, 1);
  EXPECT_EQ((best->cells[{0, "donorname"}]), "Lovelace, Ada");
  EXPECT_EQ(com::Variant(best->cells[{0, "total"}]).ToDouble(), 150);
}

// Without the right to view donations the Donor Summary shows no gift figure: its giving
// columns are left out of the grid, the export and the HTML view's cells; the donors and
// their groups stay.
TEST_F(EngineTest, TheDonorSummaryShowsNoGiftFigureWithoutTheRightToViewDonations) {
  Donors();
  const std::string ada = Text("SELECT id FROM donor_donors WHERE city = 'Springfield' AND email = 'ada@example.org'");
  Sql("INSERT INTO donor_gifts (DonorId, Amount, deleted, pledge) VALUES (" + ada + ", 0, 0, 0)");
  Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, actualDate, expectedAmount, actualAmount) VALUES (" +
      Text("SELECT MAX(Id) FROM donor_gifts") + ", " + (SqlServer() ? "'2027-01-10', '2027-01-10'" : "#1/10/2027#, #1/10/2027#") +
      ", 115.5, 115.5)");
  struct Case {
    bool mayView;
    std::vector<std::string> columns;
  } cases[] = {{true, {"", "donorname", "total", "gifts", "lastgift", "groups", "", "blank"}},  // "blank": the grand total's
               {false, {"", "donorname", "groups", "", "blank"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mayView ? "with the right" : "without it");
    denied.clear();
    if (!c.mayView) denied.insert("donations/view");
    columns.clear();
    auto grid = Grid();
    auto e = Engine("[module]/donor-summary.rpt");
    e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
    ShowList(*e, 1, std::nullopt);
    EXPECT_EQ(columns, c.columns);
    auto buffer = com::MakeObject<FakeRowBuffer>();
    buffer->count = 100;
    e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
    EXPECT_EQ(buffer->cells.count({2, "total"}), c.mayView ? 1u : 0u);
    com::Variant html, err;
    ASSERT_EQ(Sections(*e, html, err, 2, 1), 0) << err.ToString();
    EXPECT_NE(html.ToString().find("Lovelace, Ada"), std::string::npos);
    EXPECT_EQ(html.ToString().find("115.5") != std::string::npos, c.mayView) << html.ToString();
    EXPECT_EQ(html.ToString().find("2027") != std::string::npos, c.mayView);
    // The summary's headings, each row's cells and the total row have one place a column.
    const std::string page = html.ToString();
    auto count = [](std::string_view text, std::string_view what) {
      std::size_t n = 0;
      for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
      return n;
    };
    const std::size_t places = c.mayView ? 4 : 1;
    EXPECT_EQ(count(page, "<th>"), places) << page;
    EXPECT_EQ(page.find("Total Given") != std::string::npos, c.mayView);
    for (std::size_t row = page.find("<tr><td>"); row != std::string::npos; row = page.find("<tr", row + 1)) {
      const std::string_view cells = std::string_view(page).substr(row, page.find("</tr>", row) - row);
      EXPECT_EQ(count(cells, "<td"), places) << cells;
    }
    const std::string path = (dir / "summary.csv").string();
    HandOverList(*e);
    e->WriteCsv(path);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(CsvRead(text.str()).at(0), c.mayView ? (std::vector<std::string>{"Donor", "Total Given", "Gifts", "Last Gift", "Groups"})
                                                   : (std::vector<std::string>{"Donor", "Groups"}));
    EXPECT_EQ(text.str().find("115.5") != std::string::npos, c.mayView);
  }
}

// The reports of payments read one row a payment of a live gift (a deleted gift is never shown),
// with the gift's fund, campaign, appeal and acknowledgement and the donor's name: each filter's
// rows and their order, in either dialect.
TEST_F(EngineTest, TheReportsOfPaymentsShowEachPaymentOfALiveGiftWithItsGiftsCodes) {
  auto labels = PaymentsOfFourGifts();
  struct Case {
    const char* report;
    std::optional<std::int32_t> filter;
    const char* rows;  // the payments' labels in the report's order
  };
  const Case cases[] = {
      {"donation-history", std::nullopt, "fba"},
      {"donation-history", 2, "fa"},  // 100.00 or more
      {"donation-history", 3, "ba"},  // unacknowledged gifts
      {"donation-list", std::nullopt, "fba"},
      {"top-donations", std::nullopt, "fab"},
      {"top-donations", 2, "f"},
      {"donation-history-by-campaign", std::nullopt, "fba"},
      {"donation-history-by-fund", 3, "ba"},
      {"donation-history-by-source", 2, "fa"},
      {"donation-history-by-donortype", std::nullopt, "fba"},
      {"donation-history-by-profile", std::nullopt, "fba"},
      {"donation-summary-by-fund-appeal", std::nullopt, "fba"},
      {"donation-history-by-frontstream-team", std::nullopt, "a"},
      {"donation-history-by-frontstream-event", std::nullopt, "a"},
      {"donation-history-by-frontstream-fundraiser", std::nullopt, "a"},
      {"giftsandpledges-by-campaign", std::nullopt, "dabfc"},
      {"giftsandpledges-by-campaign", 2, "abf"},  // received
      {"giftsandpledges-by-campaign", 3, "dc"},   // still expected
      {"pledge-list", std::nullopt, "dbc"},
      {"pledge-list", 2, "dc"},
      {"pledge-history", std::nullopt, "dbc"},
      {"pledge-history", 2, "b"},
      {"expected-donations", std::nullopt, "c"},
      {"pastdue-payments", std::nullopt, "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " " + (c.filter ? std::to_string(*c.filter) : "default"));
    auto e = Engine("[module]/" + std::string(c.report) + ".rpt", c.report);
    auto grid = Grid();
    e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
    ShowList(*e, 1, c.filter);
    std::string shown;
    for (std::int32_t key : e->Keys()) shown += labels.count(key) ? labels[key] : '?';
    EXPECT_EQ(shown, c.rows);
  }
  // A row's values under "All Gifts": the payment's day and amount, the donor's name, the gift's
  // codes.
  auto e = Engine("[module]/donation-history.rpt", "donation-history");
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  ShowList(*e, 1, 1);
  auto buffer = com::MakeObject<FakeRowBuffer>();
  buffer->count = 100;
  e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
  EXPECT_EQ((buffer->cells[{1, "donorname"}]), "Lovelace, Ada");
  EXPECT_EQ(com::Variant(buffer->cells[{1, "amount"}]).ToDouble(), 50);
  EXPECT_NE((buffer->cells[{1, "donationdate"}]).find("2027"), std::string::npos);
  EXPECT_EQ((buffer->cells[{2, "fund"}]), Text("SELECT MIN(Id) FROM donor_funds"));
  EXPECT_EQ((buffer->cells[{2, "campaign"}]), Text("SELECT MIN(id) FROM donor_campaigns"));
}

// Money in a report: the section view (its definition's money script) writes amounts in the
// currency form, a subtotal under each donor's gifts and the grand total at the end; the list
// view groups every row under a grand total whose footer, with each group's, holds the money
// column's sum.
TEST_F(EngineTest, AReportsMoneyShowsInTheCurrencyFormWithSubtotalsAndAGrandTotal) {
  PaymentsOfFourGifts();
  auto e = Engine("[module]/donation-history.rpt", "donation-history");
  com::Variant buffer, err;
  ASSERT_EQ(Sections(*e, buffer, err, 2, 1), 0);  // History by Donor, All Gifts
  const std::string html = buffer.ToString();
  std::vector<std::string> cells;  // the money cells in order, each after its row's first cell
  static const std::regex row(R"(<tr[^>]*><td[^>]*>([^<]*)</td><td class="number">([^<]*)</td></tr>)");
  for (std::sregex_iterator it(html.begin(), html.end(), row), end; it != end; ++it)
    cells.push_back(((*it)[1].str().find('/') != std::string::npos ? std::string("day") : (*it)[1].str()) + " " + (*it)[2].str());
  EXPECT_EQ(cells, (std::vector<std::string>{"day $1,500.00", "Subtotal $1,500.00", "day $50.00", "day $100.00",
                                             "Subtotal $150.00", "Total $1,650.00"}));

  auto grid = Grid();
  auto control = grid->Child("Control");
  std::vector<std::string> calls;
  for (const char* name : {"AddGroup", "SetColumnHidden"})
    control->On(name, [&calls, name](std::span<com::Variant> a) {
      calls.push_back(std::string(name) + " " + a[0].Deref().ToString());
      return com::Variant();
    });
  control->On("put:GroupFooters", [&calls](std::span<com::Variant> a) {
    calls.push_back(std::string("GroupFooters ") + (a[0].Deref().ToBool() ? "on" : "off"));
    return com::Variant();
  });
  control->Set("ColumnInfo", com::Variant::Nothing());
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  ShowList(*e, 1, 1);
  EXPECT_NE(std::find(columns.begin(), columns.end(), "blank"), columns.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"SetColumnHidden blank", "AddGroup blank"}));
  // The grid is told which shown columns it totals: the amount, by its sum.
  const com::Variant info = control->Stored("ColumnInfo");
  auto* columnsNode = dynamic_cast<xml::Node*>(info.RawDispatch());
  ASSERT_NE(columnsNode, nullptr);
  auto amount = columnsNode->SelectSingleNode("column[@field='amount']");
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->Attribute("visible").value_or("") + " " + amount->Attribute("total").value_or(""), "true Sum");
}

// A money column's field is written as its value's own text, as any field is, and a marker the
// engine does not know, such as a total, adds nothing: money and sums are the scripts' to write.
TEST_F(EngineTest, AMoneyFieldIsWrittenAsItsOwnValueAndATotalMarkerAddsNothing) {
  Sql("INSERT INTO donor_gifts (DonorId, Amount, deleted, pledge) VALUES (" +
      std::to_string(InsertDonor("Lovelace, Ada", "Springfield", "IL")) + ", 0, 0, 0)");
  const std::string day = SqlServer() ? "'2027-01-10'" : "#1/10/2027#";
  std::vector<std::string> shown;  // each payment's amount as the database's value reads
  for (const char* amount : {"1650.5", "-20"}) {
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, actualDate, expectedAmount, actualAmount) VALUES (" +
        Text("SELECT MAX(Id) FROM donor_gifts") + ", " + day + ", " + day + ", " + amount + ", " + amount + ")");
    shown.push_back(Text("SELECT actualAmount FROM donor_gifts_payments WHERE Id = " + Text("SELECT MAX(Id) FROM donor_gifts_payments")));
  }
  const std::string url = Definition("money.rpt", R"(<report caption="Money" name="money">
      <data key="g.Id" keyfield="paymentid" from="donor_gifts_payments g" order="g.Id">
        <field name="paymentid">g.Id</field><field name="amount">g.actualAmount</field></data>
      <settings><view index="1"/><columns><column field="amount" type="6" total="Sum">Amount</column></columns></settings>
      <views><view type="html" caption="Money"><report-header>H</report-header><group-header/>
        <item-data><![CDATA[<%=Field("amount")%>|<%=Total("amount")%>]]></item-data><group-footer/>
        <report-footer><![CDATA[T<%=Total("amount")%>]]></report-footer><group-by/></view></views>
      <filters><filter caption="All"/></filters></report>)");
  auto e = Engine(url, "money");
  com::Variant buffer, err;
  ASSERT_EQ(Sections(*e, buffer, err, 1, 1), 0) << err.ToDisplayString();
  EXPECT_EQ(buffer.ToString(), "H\r\n\r\n" + shown[0] + "|\r\n" + shown[1] + "|\r\nT\r\n");
  EXPECT_EQ(buffer.ToString().find('$'), std::string::npos);
}

// The grouped views' money, written and summed by their definitions' script, against sums read
// by hand from the same tables: every amount in the currency form in the report's order, each
// group's subtotal and the report's total of every money column. A second render on the same
// engine starts its sums again.
TEST_F(EngineTest, TheGroupedViewsSubtotalsAndTotalsAreTheSumsOfTheirRowsReadByHand) {
  PaymentsOfFourGifts();
  // Charles's acknowledged gift (f) moves to a second fund and campaign, and he pledges too:
  // one payment of it received, one still expected.
  Sql("INSERT INTO donor_funds ([value]) VALUES ('Reserve')");
  Sql("INSERT INTO donor_campaigns ([value]) VALUES ('Winter Drive')");
  const std::string charles = Text("SELECT id FROM donor_donors WHERE state = 'KY'");
  const std::string reserve = Text("SELECT MAX(Id) FROM donor_funds"), winter = Text("SELECT MAX(id) FROM donor_campaigns");
  Sql("UPDATE donor_gifts SET FKfund = " + reserve + ", FKcampaign = " + winter + " WHERE acknowledged <> 0");
  Sql("INSERT INTO donor_gifts (DonorId, Amount, pledge, deleted, acknowledged, FKfund, FKcampaign) VALUES (" + charles +
      ", 0, 1, 0, 0, " + reserve + ", " + winter + ")");
  const std::string day = SqlServer() ? "'2027-01-14'" : "#1/14/2027#";
  for (const auto& [received, amounts] : {std::pair{day, "40.25, 40.25"}, std::pair{std::string("NULL"), "59.75, 0"}})
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, actualDate, expectedAmount, actualAmount) VALUES (" +
        Text("SELECT MAX(Id) FROM donor_gifts") + ", " + day + ", " + received + ", " + amounts + ")");
  // Each row of a statement's answer, its values in the currency form.
  auto money = [this](const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    com::Variant rs = doc->Execute(sql);
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
      const com::Variant fields = com::Get(rs, "Fields");
      std::vector<std::string> row;
      for (std::int32_t i = 0; i < com::Get(fields, "Count").ToInt32(); ++i) {
        const com::Variant v = com::Get(com::Call(fields, "Item", i), "Value");
        row.push_back(v.IsNull() ? std::string() : com::FormatMoney(v.ToCurrency()));
      }
      out.push_back(std::move(row));
    }
    com::Call(rs, "Close");
    return out;
  };
  const std::string payments = "(donor_gifts_payments g INNER JOIN donor_gifts x ON x.Id = g.giftId) INNER JOIN donor_donors gd ON gd.id = x.DonorId";
  struct Case {
    const char* report;
    std::vector<std::size_t> itemCells;  // the cells of an item row that hold money
    std::string rows, groups, total;     // by hand: each row's money, each group's sums, the report's
  };
  const Case cases[] = {
      {"donation-history-by-fund", {2},
       "SELECT g.actualAmount FROM (" + payments + ") LEFT JOIN donor_funds c ON c.Id = x.FKfund WHERE x.deleted = 0 AND "
       "g.actualDate IS NOT NULL ORDER BY c.[value], g.actualDate DESC, g.Id",
       "SELECT SUM(g.actualAmount) FROM (" + payments + ") LEFT JOIN donor_funds c ON c.Id = x.FKfund WHERE x.deleted = 0 AND "
       "g.actualDate IS NOT NULL GROUP BY c.[value] ORDER BY c.[value]",
       "SELECT SUM(g.actualAmount) FROM " + payments + " WHERE x.deleted = 0 AND g.actualDate IS NOT NULL"},
      {"giftsandpledges-by-campaign", {2, 3},
       "SELECT g.expectedAmount, g.actualAmount FROM (" + payments + ") LEFT JOIN donor_campaigns c ON c.id = x.FKcampaign "
       "WHERE x.deleted = 0 ORDER BY c.[value], g.expectedDate, g.Id",
       "SELECT SUM(g.expectedAmount), SUM(g.actualAmount) FROM (" + payments + ") LEFT JOIN donor_campaigns c ON "
       "c.id = x.FKcampaign WHERE x.deleted = 0 GROUP BY c.[value] ORDER BY c.[value]",
       "SELECT SUM(g.expectedAmount), SUM(g.actualAmount) FROM " + payments + " WHERE x.deleted = 0"},
      {"pledge-history", {1, 3},
       "SELECT g.expectedAmount, g.actualAmount FROM " + payments + " WHERE x.deleted = 0 AND x.pledge <> 0 "
       "ORDER BY gd.[display], g.giftId, g.expectedDate, g.Id",
       "SELECT SUM(g.expectedAmount), SUM(g.actualAmount) FROM " + payments + " WHERE x.deleted = 0 AND x.pledge <> 0 "
       "GROUP BY gd.[display], g.giftId ORDER BY gd.[display], g.giftId",
       "SELECT SUM(g.expectedAmount), SUM(g.actualAmount) FROM " + payments + " WHERE x.deleted = 0 AND x.pledge <> 0"},
      // No groups: one total under the donors' own totals (a donor who never gave shows none).
      {"donor-summary", {1},
       "SELECT (SELECT SUM(p.actualAmount) FROM donor_gifts g INNER JOIN donor_gifts_payments p ON p.giftId = g.Id WHERE "
       "g.DonorId = d.id AND g.deleted = 0 AND p.actualDate IS NOT NULL) FROM donor_donors d WHERE d.deleted = 0 "
       "ORDER BY d.[display], d.id",
       "SELECT 1 FROM donor_donors WHERE 1 = 0",
       "SELECT SUM(p.actualAmount) FROM (donor_gifts g INNER JOIN donor_gifts_payments p ON p.giftId = g.Id) INNER JOIN "
       "donor_donors d ON d.id = g.DonorId WHERE d.deleted = 0 AND g.deleted = 0 AND p.actualDate IS NOT NULL"},
  };
  static const std::regex rowPattern(R"re(<tr( class="([a-z-]*)")?>(.*?)</tr>)re");
  static const std::regex cellPattern(R"re(<td( class="number")?[^>]*>([^<]*)</td>)re");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    auto e = Engine("[module]/" + std::string(c.report) + ".rpt", c.report);
    std::vector<std::vector<std::string>> items, groups, totals;
    std::string first;
    for (int render = 0; render < 2; ++render) {
      com::Variant buffer, err;
      ASSERT_EQ(Sections(*e, buffer, err, 2, 1), 0) << err.ToString();
      const std::string html = buffer.ToString();
      if (render == 1) {
        EXPECT_EQ(html, first) << "a second render on the engine shows other sums";
        break;
      }
      first = html;
      for (std::sregex_iterator r(html.begin(), html.end(), rowPattern), end; r != end; ++r) {
        const std::string kind = (*r)[2].str(), cells = (*r)[3].str();
        if (kind == "group") continue;
        std::vector<std::string> all, numbers;
        for (std::sregex_iterator d(cells.begin(), cells.end(), cellPattern); d != end; ++d) {
          all.push_back((*d)[2].str());
          if ((*d)[1].matched) numbers.push_back((*d)[2].str());
        }
        if (kind == "group-end") groups.push_back(numbers);
        else if (kind == "report-total") totals.push_back(numbers);
        else if (!all.empty()) {
          std::vector<std::string> row;
          for (std::size_t i : c.itemCells) row.push_back(i < all.size() ? all[i] : "(none)");
          items.push_back(row);
        }
      }
    }
    EXPECT_EQ(items, money(c.rows));
    EXPECT_EQ(groups, money(c.groups));
    EXPECT_EQ(totals, money(c.total));
    EXPECT_GE(items.size(), 2u);
  }
}

// The CSV export read back by Python's csv module, as a spreadsheet would read it, holds the
// report's rows: its headings, then each payment's day, donor, amount and its fund and campaign
// as the records hold them, by id (the gifts name the first of each list; the grid's value lists
// play no part), one field a cell (a comma inside a name stays inside its field).
TEST_F(EngineTest, TheCsvReadBackByAStandardReaderHoldsTheReportsRows) {
  PaymentsOfFourGifts();
  auto e = Engine("[module]/donation-history.rpt", "donation-history");
  ReportRows::Chart(*e, 3, 1);  // "All Gifts" becomes the current filter
  const std::string path = (dir / "gifts.csv").string();
  HandOverList(*e);
  ASSERT_EQ(e->WriteCsv(path), 3);
  const std::string read = testing_support::CommandOutput(
      "python3 -c 'import csv, sys\nfor row in csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\")): "
      "print(\"|\".join(row))' " + path);
  EXPECT_EQ(read,
            "Date|Donor|Amount|Fund|Campaign\n"
            "1/13/2027|Babbage, Charles|1500|1|1\n"
            "1/12/2027|Lovelace, Ada|50|1|1\n"
            "1/10/2027|Lovelace, Ada|100|1|1\n");
}

// The export writes its file without a progress window, however many records it has, and says
// when it is done; nothing is left beside the file.
TEST_F(EngineTest, TheExportShowsNoProgressWindowWhateverItsLength) {
  PaymentsOfFourGifts();
  ProgressDialog fake;
  FakeProgress(fake);
  for (const std::int32_t more : {0, 47}) {  // payments received added to the first gift's
    SCOPED_TRACE(more);
    for (std::int32_t i = 0; i < more; ++i)
      Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, actualDate, expectedAmount, actualAmount) SELECT giftId, "
          "expectedDate, actualDate, 5, 5 FROM donor_gifts_payments WHERE Id = (SELECT MIN(Id) FROM donor_gifts_payments)");
    fake.progress.clear();
    fake.pages.clear();
    boxes.clear();
    const std::filesystem::path path = dir / ("export" + std::to_string(more) + ".csv");
    auto e = Engine("[module]/donation-history.rpt", "donation-history");
    HandOverList(*e);
    e->ExportToCSV(com::Variant(path.string()), com::Variant::Missing());
    EXPECT_TRUE(fake.pages.empty());
    EXPECT_TRUE(fake.progress.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{"Export has completed successfully."});
    EXPECT_EQ(app->Child("Shell")->CallsOf("MsgBox").back(), "MsgBox(Export has completed successfully.)") << "no title";
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 3 + more);  // the heading, then the records
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
  }
}

// The export and e-mail details: the caller's Protected (False when not given) and its Style
// (only when given) go to the page; the name and type chosen come back only after True.
TEST_F(EngineTest, TheDetailsDialogsHandOverTheirFlagsAndReadTheChoiceOnlyAfterTrue) {
  auto e = Engine(Definition("test.rpt", kDefinition));
  auto dialog = app->Child("Shell")->Child("Dialog");
  auto clip = dialog->Child("ClipBoard");
  dialog->Set("ClipBoard", com::Variant(static_cast<com::IDispatch*>(clip.get())));
  std::map<std::string, std::string> stored;
  clip->On("put:Value", [&](std::span<com::Variant> a) {
    stored[a[0].Deref().ToString()] = a[1].Deref().ToDisplayString();
    return com::Variant();
  });
  clip->On("Value", [&](std::span<com::Variant> a) {
    const std::string key = a[0].Deref().ToString();
    return key == "filename" ? com::Variant("/home/me/donors.csv") : key == "exporttype" ? com::Variant(std::int32_t{2}) : com::Variant();
  });
  std::vector<std::string> pages;
  context->On("LoadDialog", [&](std::span<com::Variant> a) {
    pages.push_back(a[1].Deref().ToString() + "|" + a[2].Deref().ToString());
    return com::Variant();
  });
  struct Case {
    bool email, answer;
    std::optional<bool> isProtected;
    com::Variant style;
    std::map<std::string, std::string> handed;
    const char* filename;
  } cases[] = {
      {false, true, std::nullopt, com::Variant::Missing(), {{"protected", "False"}}, "/home/me/donors.csv"},
      {true, false, true, com::Variant(std::int32_t{3}), {{"protected", "True"}, {"style", "3"}}, "mine"},
  };
  for (const auto& c : cases) {
    stored.clear();
    pages.clear();
    dialog->Set("ReturnValue", com::Variant(c.answer));
    com::Variant filename("mine"), type(std::int32_t{1});
    const com::Variant answer = c.email ? e->GetEmailDetails(filename, type, c.isProtected, c.style)
                                        : e->GetExportDetails(filename, type, c.isProtected, c.style);
    EXPECT_EQ(answer.ToBool(), c.answer);
    EXPECT_EQ(stored, c.handed);
    EXPECT_EQ(pages, std::vector<std::string>{std::string(c.email ? "dialog-email1.htm" : "dialog-export1.htm") + "|Export"});
    EXPECT_EQ(filename.ToString(), c.filename);
    EXPECT_EQ(type.ToInt32(), c.answer ? 2 : 1);
    EXPECT_EQ(dialog->CallsOf("ClearClipboard").size(), 1u);
    dialog->calls.clear();
  }
}

// An HTML view sent in the message is rendered over the view's own rows, which the engine takes
// back afterwards.
TEST_F(EngineTest, AnHtmlViewSentByEmailIsRenderedOverTheViewsRows) {
  Donors();
  com::ClassRegistry::Instance().RegisterClass<SentMail>("MailBee.SMTP", com::MakeGuid("7A4C2E19-5B83-4D6F-A1E0-93C4B7D25FF1"));
  auto e = Engine(Definition("test.rpt", kDefinition));
  e->PutSetting("view", "index", com::Variant(std::int32_t{2}), std::nullopt);
  SentMail::body.clear();
  EXPECT_TRUE(ReportRows::Send(*e, "", "you@example.org", "Donors", "Here they are.", 2));
  EXPECT_EQ(SentMail::format, 1);
  EXPECT_NE(SentMail::body.find("Lovelace, Ada;LOVELACE, ADA"), std::string::npos) << SentMail::body;
  EXPECT_FALSE(e->Recordset.IsObject());
}

// A report sent as a CSV file carries the rows of the item list handed over; an engine handed
// none refuses to send and sends nothing.
TEST_F(EngineTest, AReportSentAsACsvFileCarriesTheRowsOfTheItemList) {
  PaymentsOfFourGifts();
  com::ClassRegistry::Instance().RegisterClass<SentMail>("MailBee.SMTP", com::MakeGuid("7A4C2E19-5B83-4D6F-A1E0-93C4B7D25FF1"));
  auto e = Engine("[module]/donation-history.rpt", "donation-history");
  ReportRows::Chart(*e, 3, 1);  // "All Gifts" becomes the current filter
  SentMail::sent = 0;
  try {
    ReportRows::Send(*e, "", "you@example.org", "Donors", "Here they are.", 1);
    ADD_FAILURE() << "sent without a list";
  } catch (const com::ComError& x) {
    EXPECT_EQ(x.description(), "The report has no list of records to export: the page hands it none.");
  }
  EXPECT_EQ(SentMail::sent, 0);
  HandOverList(*e);
  SentMail::attached.clear();
  EXPECT_TRUE(ReportRows::Send(*e, "", "you@example.org", "Donors", "Here they are.", 1));
  EXPECT_EQ(SentMail::sent, 1);
  const auto lines = CsvRead(SentMail::attached);
  ASSERT_EQ(lines.size(), 4u) << SentMail::attached;  // the heading and the three payments received
  EXPECT_EQ(lines[0], (std::vector<std::string>{"Date", "Donor", "Amount", "Fund", "Campaign"}));
  EXPECT_EQ(lines[1].at(1), "Babbage, Charles");
}

TEST_F(EngineTest, TheDefinitionIsReadOnlyFromTheProgramsFolders) {
  auto e = services->GetReport();
  try {
    e->Caption();
    FAIL() << "an engine without an address read a definition";
  } catch (const com::ComError& x) {
    EXPECT_EQ(x.description(), "ReportURL cannot be empty. Aborting.");
  }
  const std::string outside = (dir / "outside.rpt").string();
  std::ofstream(outside) << kDefinition;
  for (const std::string url : {outside, "file://" + outside, std::string("[module]/../../x.rpt"),
                                std::string("http://example.org/x.rpt"), std::string("[module]/none.rpt")}) {
    try {
      Engine(url);
      ADD_FAILURE() << url << " was read";
    } catch (const com::ComError& x) {
      EXPECT_EQ(x.number(), 1000) << url;
      EXPECT_NE(x.description().find("cannot be loaded"), std::string::npos) << url;
    }
  }
  Definition("broken.rpt", "<report caption='x'>");
  EXPECT_THROW(Engine("[module]/broken.rpt"), com::ComError);
  auto ok = Engine(Definition("test.rpt", kDefinition));
  EXPECT_EQ(ok->Caption(), "Test Donors");
  ok->SharedView = true;
  EXPECT_THROW(ok->Caption(), com::ComError);  // a shared view without its caption
  ok->OverrideCaption = "Shared";
  EXPECT_EQ(ok->Caption(), "Shared");
}

// A definition that does not parse is told with the parser's reason and is parsed again at the
// next access; a stored view index that is no number counts as the first view.
TEST_F(EngineTest, ABrokenDefinitionIsReadAgainAndAViewIndexThatIsNoNumberIsTheFirst) {
  const std::string url = Definition("mended.rpt", "<report caption='x'>");
  auto e = services->GetReport();
  try {
    e->SetReportUrl(url);
    ADD_FAILURE() << "a broken definition was read";
  } catch (const com::ComError& x) {
    EXPECT_EQ(x.number(), 1000);
    EXPECT_EQ(x.source(), "ReportEngine");
    const std::string opening = "The report definition file (" + url + ") cannot be loaded: ";
    EXPECT_EQ(x.description().rfind(opening, 0), 0u) << x.description();
    EXPECT_GT(x.description().size(), opening.size());  // the parser's reason follows
  }
  Definition("mended.rpt", kDefinition);
  EXPECT_EQ(e->Caption(), "Test Donors");
  e->SettingsKey = "test-report";
  e->PutSetting("view", "index", com::Variant("second"), std::nullopt);
  ASSERT_EQ(e->GetSetting("view", std::string("index"), com::Variant::Missing(), std::nullopt).ToString(), "second");
  EXPECT_EQ(e->CurrentView(), 1);
}

// A blank caption is refused unless the print caption is asked for, which is answered as it is;
// the default filter is the first whose default attribute holds a text, else the first.
TEST_F(EngineTest, ABlankCaptionIsRefusedAndTheDefaultFilterIsTheFirstMarked) {
  auto blank = Engine(Definition("blank.rpt", std::regex_replace(std::string(kDefinition), std::regex("caption=\"Test Donors\""),
                                                                 "caption=\"  \"")));
  try {
    blank->Caption();
    ADD_FAILURE() << "a blank caption was answered";
  } catch (const com::ComError& x) {
    EXPECT_EQ(x.number(), 1000);
    EXPECT_EQ(x.source(), "RenderReport");
    EXPECT_EQ(x.description(), "QVDF must have a 'caption' attribute");
  }
  blank->UsePrintCaption = true;
  EXPECT_EQ(blank->Caption(), "");
  blank->PrintCaption = " For print ";
  EXPECT_EQ(blank->Caption(), " For print ");
  const struct {
    const char* filters;
    std::int32_t current;
  } cases[] = {
      {"<filter caption='A'/><filter caption='B' default='1'/><filter caption='C' default='1'/>", 2},
      {"", 1},
      {"<filter caption='A'/><filter caption='B' default=''/>", 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string file = "filters" + std::to_string(++n) + ".rpt";
    const std::string text = std::regex_replace(std::string(kDefinition), std::regex("<filters>[\\s\\S]*</filters>"),
                                                std::string("<filters>") + c.filters + "</filters>");
    EXPECT_EQ(Engine(Definition(file, text), "filters-" + std::to_string(n))->CurrentFilter(), c.current) << c.filters;
  }
}

TEST_F(EngineTest, SettingsFollowTheRevisionRuleAndLeaveOutAnAbsentModulesColumns) {
  const std::string url = Definition("test.rpt", kDefinition);
  auto e = Engine(url);
  // The module's column is left out while the module is absent.
  ASSERT_EQ(e->TableColumns->Count(), 3);
  EXPECT_EQ(e->TableColumns->Find("grantfunder"), nullptr);
  EXPECT_EQ(e->TableColumns->Find("donorname")->Width, 2400);
  e->TableColumns->Find("city")->Visible = false;
  e->TableColumns->Find("donorname")->Width = 3000;
  e->PutSetting("columns", "groupby", com::Variant("state"), std::nullopt);
  e->PutSetting("new/deeper", "flag", com::Variant(true), std::nullopt);  // no such element: nothing
  e->PutSetting("view[", "index", com::Variant(2), std::nullopt);            // no path: nothing
  e->SaveSettings(std::nullopt);
  const std::string saved = std::regex_replace(doc->PreferencesBlob("reports-settings", "test-report").ToString(),
                                               std::regex(">\\s+<"), "><");
  const std::string rest = "control=\"0\" src=\"\" type=\"8\" total=\"\" aligntotal=\"\" operation=\"\" moduleid=\"\"";
  EXPECT_EQ(saved,
            "<settings revision=\"3\" customized=\"true\"><view index=\"1\"/>"
            "<title>Donors &amp; friends</title><columns groupby=\"state\">"
            "<column field=\"donorname\" width=\"250\" visible=\"true\" " + rest + ">Donor</column>"
            "<column field=\"city\" width=\"100\" visible=\"false\" " + rest + ">City</column>"
            "<column field=\"state\" width=\"50\" visible=\"true\" " + rest + ">State</column>"
            "</columns></settings>");
  // The copy is read back while its revision is the definition's; the module's column comes back
  // only from the defaults.
  loaded = {"grants"};
  auto again = Engine(url);
  EXPECT_TRUE(again->AreSettingsCustomized());
  EXPECT_FALSE(again->TableColumns->Find("city")->Visible);
  EXPECT_EQ(again->TableColumns->Find("grantfunder"), nullptr);
  EXPECT_EQ(again->GetSetting("columns", std::string("groupby"), com::Variant::Missing(), std::nullopt).ToString(), "state");
  EXPECT_EQ(again->GetSetting("view", std::string("index"), com::Variant::Missing(), 2).ToInt32(), 1);
  EXPECT_EQ(again->GetSetting("nothing", std::nullopt, com::Variant("fallback"), std::nullopt).ToString(), "fallback");
  // A copy of another revision gives way to the defaults.
  doc->SetPreferencesBlob("reports-settings", "test-report",
                          com::Variant("<settings revision=\"2\" customized=\"true\"><columns><column field=\"city\">Town</column></columns></settings>"));
  auto old = Engine(url);
  EXPECT_FALSE(old->AreSettingsCustomized());
  EXPECT_EQ(old->TableColumns->Count(), 4);
  EXPECT_TRUE(old->TableColumns->Find("grantfunder")->Visible);
  old->ResetSettings();
  EXPECT_EQ(doc->PreferencesBlob("reports-settings", "test-report").ToString(), "");
}

TEST_F(EngineTest, ADefinitionWithoutSettingsHasNoneToGiveButAStoredCopyIsUsed) {
  const std::string url = Definition("bare.rpt", R"QVDF(<report caption="Bare" name="bare-report">
  <data key="d.id" keyfield="donorid" from="donor_donors d" order="d.id"><field name="donorid">d.id</field></data>
</report>)QVDF");
  auto e = services->GetReport();
  e->SettingsKey = "bare";
  try {
    // Opening the report reads its columns from the settings.
    e->SetReportUrl(url);
    e->GetSettings();
    ADD_FAILURE() << "settings were made up for a definition without them";
  } catch (const com::ComError& error) {
    EXPECT_EQ(error.number(), 1000);
    EXPECT_EQ(error.source(), "ReportEngine");
    EXPECT_EQ(error.description().rfind("Failed loading settings: ", 0), 0u) << error.description();
  }
  // A definition that does not version its settings takes the user's copy as it is.
  doc->SetPreferencesBlob("reports-settings", "bare",
                          com::Variant("<settings><view index=\"1\"/><columns><column field=\"donorid\">Id</column></columns></settings>"));
  auto stored = services->GetReport();
  stored->SettingsKey = "bare";
  stored->SetReportUrl(url);
  EXPECT_EQ(stored->GetSetting("view", std::string("index"), com::Variant::Missing(), std::nullopt).ToString(), "1");
}

TEST_F(EngineTest, AStoredCopyIsUsedOnlyWhenItParsesAndCarriesTheDefinitionsRevision) {
  const std::string versioned = Definition("test.rpt", kDefinition);
  const std::string unversioned =
      Definition("plain.rpt", std::regex_replace(std::string(kDefinition), std::regex("<settings revision=\"3\">"), "<settings>"));
  const struct {
    const char* copy;
    bool keptByVersioned;
  } cases[] = {
      {"<settings revision=\"3\" customized=\"true\"><view index=\"2\"/><columns/></settings>", true},
      {"<settings revision=\"2\" customized=\"true\"><view index=\"2\"/><columns/></settings>", false},
      {"<settings customized=\"true\"><view index=\"2\"/><columns/></settings>", false},
      {"<settings revision=\"70000\" customized=\"true\"><view index=\"2\"/><columns/></settings>", false},
      {"<settings customized=\"true\"><view index=\"2\">", false},
  };
  for (const auto& c : cases) {
    doc->SetPreferencesBlob("reports-settings", "test-report", com::Variant(c.copy));
    auto e = Engine(versioned);
    EXPECT_EQ(e->AreSettingsCustomized(), c.keptByVersioned) << c.copy;
    EXPECT_EQ(e->GetSetting("view", std::string("index"), com::Variant::Missing(), std::nullopt).ToString(),
              c.keptByVersioned ? "2" : "1")
        << c.copy;
    // A discarded copy stays in the store until the next save or reset.
    EXPECT_EQ(doc->PreferencesBlob("reports-settings", "test-report").ToString(), c.copy);
    // Without a revision in the definition every copy that parses is taken.
    const bool parses = std::string(c.copy).ends_with("</settings>");
    EXPECT_EQ(Engine(unversioned)->AreSettingsCustomized(), parses) << c.copy;
  }
}

TEST_F(EngineTest, ASharedViewAndASavedReportKeepTheUsersOwnCopyAsItWas) {
  const std::string url = Definition("test.rpt", kDefinition);
  const std::string own = "<settings revision=\"3\" customized=\"true\"><view index=\"2\"/><columns/></settings>";
  doc->SetPreferencesBlob("reports-settings", "test-report", com::Variant(own));
  auto shared = services->GetReport();
  shared->SettingsKey = "test-report";
  shared->SharedView = true;
  shared->SetReportUrl(url);
  EXPECT_FALSE(shared->AreSettingsCustomized());  // nothing under the twin's name yet
  shared->PutSetting("view", "index", com::Variant(3), std::nullopt);
  shared->SaveSettings(std::nullopt);
  EXPECT_NE(doc->PreferencesBlob("reports-settings", "test-report-temp").ToString().find("<view index=\"3\"/>"),
            std::string::npos);
  EXPECT_EQ(shared->GetSetting("view", std::string("index"), com::Variant::Missing(), std::nullopt).ToString(), "3");
  EXPECT_EQ(doc->PreferencesBlob("reports-settings", "test-report").ToString(), own);
  // A report key given is the name stored under; the engine reads its own name again afterwards.
  auto e = Engine(url);
  e->PutSetting("view", "index", com::Variant(4), std::nullopt);
  e->SaveSettings(std::string("saved-key"));
  EXPECT_NE(doc->PreferencesBlob("reports-settings", "saved-key").ToString().find("<view index=\"4\"/>"), std::string::npos);
  EXPECT_EQ(doc->PreferencesBlob("reports-settings", "test-report").ToString(), own);
  EXPECT_EQ(e->GetSetting("view", std::string("index"), com::Variant::Missing(), std::nullopt).ToString(), "2");
}

TEST_F(EngineTest, DefaultsWithoutAColumnsElementFailToMergeTheirColumns) {
  const std::string url = Definition("nocolumns.rpt", std::regex_replace(std::string(kDefinition),
                                                                         std::regex("<columns[\\s\\S]*</columns>"), ""));
  auto e = services->GetReport();
  e->SettingsKey = "nocolumns";
  try {
    e->SetReportUrl(url);
    e->GetSettings();
    ADD_FAILURE() << "the columns were merged into settings without a columns element";
  } catch (const com::ComError& error) {
    EXPECT_EQ(error.number(), 1);
    EXPECT_EQ(error.source(), "LoadDynamicColumns");
    EXPECT_EQ(error.description().rfind("Could not load dynamic columns >> ", 0), 0u) << error.description();
  }
}

TEST_F(EngineTest, SectionTemplatesEscapeValuesEndTheLastGroupWithTheReportFooterAndGoOnAfterBrokenMarkers) {
  Donors();
  auto e = Engine(Definition("test.rpt", kDefinition));
  com::Variant buffer, err;
  EXPECT_EQ(Sections(*e, buffer, err, 2, 1), 0);
  EXPECT_EQ(buffer.ToString(),
            "[Test Donors|Donors &amp; friends]\r\n"
            "(IL\r\nLovelace, Ada;LOVELACE, ADA\r\nO&#39;Brien, &quot;Pat&quot;, Jr;O&#39;BRIEN, &quot;PAT&quot;, JR\r\n)\r\n"
            "(KY\r\nBabbage, Charles;BABBAGE, CHARLES\r\n)\r\n"
            "(TX\r\n&lt;b&gt;Bold&lt;/b&gt; &amp; Co;&lt;B&gt;BOLD&lt;/B&gt; &amp; CO\r\n"
            "{end Lovelace, Ada}\r\n");
  EXPECT_EQ(e->RowCount(), 4);
  // The filter's condition, and the RTF view's escape.
  EXPECT_EQ(Sections(*e, buffer, err, 3, 2), 0);
  EXPECT_EQ(buffer.ToString(), "{\\rtf1 \r\n\r\nLovelace, Ada\\par\r\nO'Brien, \"Pat\", Jr\\par\r\n}\r\n");
  EXPECT_EQ(e->CurrentFilter(), 2);
  EXPECT_EQ(doc->Preferences("reportengine", "test-report-filter-id", com::Variant::Missing()).ToString(), "2");
  // An empty function and an unknown field leave their texts; an unknown script ends the first
  // record's item, and the next record only runs the control kept for it.
  EXPECT_EQ(Sections(*e, buffer, err, 6, 2), 0);
  const std::string broken = "aScriptControl:Sub or Function not defined: :0bADODB.Fields:Item cannot be found in the "
                             "collection corresponding to the requested name or ordinal.c";
  EXPECT_EQ(buffer.ToString(), "\r\n\r\n" + broken + "::0\r\n" +
                                   broken + "ScriptControl:Sub or Function not defined: run:0d\r\n\r\n");
  // A script cannot stop the render (the engine offers no member for it): only the user's close
  // of the progress window does.
  EXPECT_EQ(Sections(*e, buffer, err, 5, 1), 0);
  EXPECT_EQ(e->RowCount(), 4);
  EXPECT_EQ(e->RecordCount(), 4);
  EXPECT_FALSE(e->Stopped());
  EXPECT_NE(buffer.ToString().find("Jr" + std::string("JavaScript runtime error:Object doesn&#39;t support this property or "
                                                       "method: Cancel:26\r\nBabbage, Charles")),
            std::string::npos)
      << buffer.ToString();
  // The print preview of a grouped text view holds its groups and rows, as rendered.
  EXPECT_EQ(Sections(*e, buffer, err, 2, 1), 0);
  EXPECT_EQ(e->RecordCount(), e->RowCount());
  EXPECT_FALSE(e->Stopped());
  std::map<std::string, std::string> session;
  app->Child("Session")->On("put:Value", [&](std::span<com::Variant> a) {
    session[a[0].Deref().ToString()] = a[1].Deref().ToDisplayString();
    return com::Variant();
  });
  com::Variant caption("By State"), sub(""), none = com::Variant::Missing();
  services->PrintPreview(buffer, caption, sub, none);
  EXPECT_EQ(session["previewhtml"], buffer.ToString());
  for (const char* shown : {"(IL", "Lovelace, Ada;LOVELACE, ADA", "(TX", "&lt;b&gt;Bold&lt;/b&gt; &amp; Co"})
    EXPECT_NE(session["previewhtml"].find(shown), std::string::npos) << shown;
  EXPECT_EQ(context->CallsOf("LoadWindow").size(), 1u);
  Sql("DELETE FROM donor_donors");
  EXPECT_EQ(Sections(*e, buffer, err, 2, 1), 1);
  EXPECT_EQ(err.ToString(), "No records to display");
}

// The filter and the view a render resolves are written back before they are checked, so a view
// the definition lacks fails the render with both already stored; a stored index that names no
// view any more reads as the first view at the next render.
TEST_F(EngineTest, TheResolvedFilterAndViewAreWrittenBackBeforeTheyAreChecked) {
  auto e = Engine(Definition("test.rpt", kDefinition));
  com::Variant buffer("kept"), err;
  EXPECT_THROW(e->RenderReportRTF(buffer, err, 99, 2), com::ComError);
  EXPECT_EQ(doc->Preferences("reportengine", "test-report-filter-id", com::Variant::Missing()).ToString(), "2");
  EXPECT_EQ(e->GetSetting("view", std::string("index"), com::Variant::Missing(), std::nullopt).ToString(), "99");
  EXPECT_EQ(buffer.ToString(), "kept");
  EXPECT_EQ(e->CurrentView(), 1);
  EXPECT_EQ(e->CurrentFilter(), 2);
}

// Records are grouped as they come: each run of equal keys (compared exactly) is a group, a key
// that comes back later opens a group of its own, and leading records whose key is the start
// value "--" open none. A group footer parts two groups: none follows the last one, so the
// report footer comes right after the last item, and an empty group-by makes one group of all
// records with no footer at all.
TEST_F(EngineTest, SectionGroupsAreTheRunsOfEqualKeysInTheRecordsOrder) {
  const char* byCity = "<%=Field(\"city\")%>";
  const struct {
    const char* name;
    std::vector<const char*> cities;
    const char* groupBy;
    const char* expected;
  } cases[] = {
      {"a key that comes back", {"A", "A", "B", "A"}, byCity,
       "H\r\n(A\r\n1\r\n2\r\n)\r\n(B\r\n3\r\n)\r\n(A\r\n4\r\nF1\r\n"},
      {"keys differing in case", {"A", "a"}, byCity, "H\r\n(A\r\n1\r\n)\r\n(a\r\n2\r\nF1\r\n"},
      {"the start value first", {"--", "--", "X"}, byCity, "H\r\n1\r\n2\r\n(X\r\n3\r\nF1\r\n"},
      {"no grouping", {"A", "B"}, "", "H\r\n(A\r\n1\r\n2\r\nF1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM donor_donors");
    int n = 0;
    for (const char* city : c.cities) InsertDonor(std::to_string(++n), city, "IL");
    const std::string url = Definition("runs.rpt", std::string(R"(<report caption="Runs" name="runs">
      <data key="d.id" keyfield="donorid" from="donor_donors d" order="d.id">
        <field name="donorname">d.[display]</field><field name="city">d.city</field></data>
      <settings><view index="1"/><columns/></settings>
      <views><view type="html" caption="Runs"><report-header>H</report-header>
        <group-header><![CDATA[(<%=Field("city")%>]]></group-header>
        <item-data><![CDATA[<%=Field("donorname")%>]]></item-data><group-footer>)</group-footer>
        <report-footer><![CDATA[F<%=Field("donorname")%>]]></report-footer>
        <group-by><![CDATA[)") + c.groupBy + R"(]]></group-by></view></views>
      <filters><filter caption="All"/></filters></report>)");
    auto e = Engine(url, "runs");
    com::Variant buffer, err;
    ASSERT_EQ(Sections(*e, buffer, err, 1, 1), 0) << err.ToDisplayString();
    EXPECT_EQ(buffer.ToString(), c.expected);
  }
}

// A section render names the page after the report, reads its scripts again (a repeated id is
// refused), fails on a view that lacks one of its six templates or whose progress wish is no
// Boolean, and leaves the buffer alone when there is nothing to show.
TEST_F(EngineTest, ASectionRenderTitlesThePageAndRefusesAnIncompleteView) {
  Donors();
  const std::string views = R"(<views><view type="html" caption="Full"><report-header>H</report-header>
      <group-header/><item-data><![CDATA[<%=Field("donorname")%>]]></item-data><group-footer/>
      <report-footer>F</report-footer><group-by/></view>
    <view type="html" caption="Headless"><group-header/><item-data>x</item-data><group-footer/>
      <report-footer/><group-by/></view>
    <view type="html" caption="Unsure" progressdialog="sometimes"><report-header/><group-header/>
      <item-data>x</item-data><group-footer/><report-footer/><group-by/></view></views>)";
  const std::string script = R"(<script id="one"><![CDATA[function a() { ReturnVal = "1"; }]]></script>)";
  struct Case {
    const char* name;
    std::string scripts;
    std::int32_t view;
    const char* failure;  // "" for a render that succeeds
  } cases[] = {
      {"full", script, 1, ""},
      {"headless", script, 2, "The view \"Headless\" has no report-header template."},
      {"repeated", script + R"(<script id="ONE">function b() {}</script>)", 1,
       "This key is already associated with an element of this collection."},
  };
  const std::string definition = kDefinition, data = definition.substr(definition.find("<data"),
                                                                      definition.find("</data>") + 7 - definition.find("<data"));
  for (const auto& c : cases) {
    auto e = Engine(Definition(std::string(c.name) + ".rpt", R"(<report caption="Sections &amp; Co" name="sections">)" +
                                                              data + "<settings><view index=\"1\"/><columns/></settings>" + views + "<scripts>" + c.scripts + "</scripts></report>"));
    com::Variant buffer("before"), err;
    if (*c.failure) {
      try {
        Sections(*e, buffer, err, c.view, 1);
        ADD_FAILURE() << c.name << " rendered";
      } catch (const com::ComError& x) {
        EXPECT_EQ(x.description(), c.failure) << c.name;
      }
      continue;
    }
    ASSERT_EQ(Sections(*e, buffer, err, c.view, 1), 0) << c.name;
    EXPECT_EQ(app->Child("Shell")->Child("Page")->Stored("Title").ToString(), "Sections & Co");
    EXPECT_EQ(buffer.ToString().substr(0, 3), "H\r\n") << c.name;
    Sql("DELETE FROM donor_donors");
    buffer = com::Variant("kept");
    EXPECT_EQ(Sections(*e, buffer, err, c.view, 1), 1);
    EXPECT_EQ(err.ToString(), "No records to display");
    EXPECT_EQ(buffer.ToString(), "kept");
  }
  // The rows are only those handed over: without a record set there is nothing to display.
  Donors();
  auto e = Engine(Definition("full.rpt", R"(<report caption="Sections &amp; Co" name="sections">)" + data +
                                                 "<settings><view index=\"1\"/><columns/></settings>" + views + "</report>"));
  com::Variant buffer("kept"), err;
  EXPECT_EQ(e->RenderReportRTF(buffer, err, 1, 1), 1);
  EXPECT_EQ(err.ToString(), "No records to display");
  EXPECT_EQ(buffer.ToString(), "kept");
  // The view's progress wish is read before the records: one that is no Boolean fails the
  // render although there is nothing to display.
  EXPECT_THROW(e->RenderReportRTF(buffer, err, 3, 1), com::ComError);
  EXPECT_EQ(buffer.ToString(), "kept");
  // A title bar that cannot take the title fails either render, as a shell without a page to
  // title does; the buffer keeps what it held.
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  auto untitled = com::MakeObject<Fake>("Page");
  untitled->On("put:Title", [](std::span<com::Variant>) -> com::Variant {
    throw com::ComError(com::DISP_E_UNKNOWNNAME, "Page", "The title bar cannot show a title.");
  });
  const Fake::Fn pages[] = {
      [&](std::span<com::Variant>) { return com::Variant(static_cast<com::IDispatch*>(untitled.get())); },
      [](std::span<com::Variant>) -> com::Variant { throw com::ComError(com::E_FAIL, "Shell", "There is no page."); },
  };
  const char* failures[] = {"The title bar cannot show a title.", "There is no page."};
  for (std::size_t p = 0; p < std::size(pages); ++p) {
    app->Child("Shell")->On("Page", pages[p]);
    for (const bool list : {false, true}) {
      buffer = com::Variant("kept");
      try {
        if (list) ShowList(*e, 1, 1);
        else Sections(*e, buffer, err, 1, 1);
        ADD_FAILURE() << (list ? "the list" : "the sections") << " rendered: " << failures[p];
      } catch (const com::ComError& x) {
        EXPECT_EQ(x.description(), failures[p]);
      }
      EXPECT_EQ(buffer.ToString(), "kept");
    }
  }
  EXPECT_EQ(buffer.ToString(), "kept");
}

// A script reference without a function name is raised to the caller as an index error.
TEST_F(EngineTest, AScriptReferenceWithoutAFunctionRaisesSubscriptOutOfRange) {
  InsertDonor("Lovelace, Ada", "Springfield", "IL");
  std::string text = kDefinition;
  const std::string item = R"(<item-data><![CDATA[<%=Field("donorname")%>\par]]></item-data>)";
  text.replace(text.find(item), item.size(), R"(<item-data><![CDATA[a<%=Script.fmt%>b]]></item-data>)");
  auto e = Engine(Definition("no-function.rpt", text));
  com::Variant buffer("kept"), err;
  try {
    Sections(*e, buffer, err, 3, 1);
    ADD_FAILURE() << "the render went on: " << buffer.ToString();
  } catch (const com::ComError& error) {
    EXPECT_EQ(error.number(), 9);
    EXPECT_EQ(error.description(), "Subscript out of range");
  }
  EXPECT_EQ(buffer.ToString(), "kept");
}

// A script's "Report.Settings" reaches the script as "Report.GetSetting"; the same words in
// another case are left as they are (and name no member of the engine).
TEST_F(EngineTest, ReportSettingsInAScriptIsReadAsGetSettingInThatCaseOnly) {
  InsertDonor("Lovelace, Ada", "Springfield", "IL");
  std::string text = kDefinition;
  const std::string item = R"(<item-data><![CDATA[<%=Field("donorname")%>\par]]></item-data>)";
  text.replace(text.find(item), item.size(), R"(<item-data><![CDATA[<%=Script.upper.a%>|<%=Script.lower.a%>]]></item-data>)");
  const std::string scripts = "<scripts>";
  text.replace(text.find(scripts), scripts.size(),
               "<scripts><script id=\"upper\"><![CDATA[function a() { ReturnVal = Report.Settings(\"title\"); }]]></script>"
               "<script id=\"lower\"><![CDATA[function a() { ReturnVal = Report.settings(\"title\"); }]]></script>");
  auto e = Engine(Definition("settings-script.rpt", text));
  com::Variant buffer, err;
  ASSERT_EQ(Sections(*e, buffer, err, 3, 1), 0) << err.ToString();
  const std::string out = buffer.ToString();
  const std::string line = out.substr(out.find("\r\n\r\n") + 4);
  EXPECT_EQ(line.rfind("Donors & friends|", 0), 0u) << out;
  EXPECT_EQ(line.find("Donors & friends", 1), std::string::npos) << out;  // the other case found nothing
}

// GenerateReport navigates to the genreport address: the definition file as given, an
// ampersand and the list's query text (empty too), with the caller's IgnoreEvent.
// An engine without a report address exports nothing: with or without a file name it fails
// first, and the export page is not opened.
TEST_F(EngineTest, AnEngineWithoutAnAddressRefusesTheExport) {
  auto shell = app->Child("Shell");
  std::size_t navigations = 0;
  shell->On("Navigate", [&](std::span<com::Variant>) {
    ++navigations;
    return com::Variant();
  });
  auto e = com::MakeObject<ReportEngine>();
  for (const com::Variant& name : {com::Variant::Missing(), com::Variant((dir / "x.csv").string())}) {
    try {
      e->ExportToCSV(name, com::Variant::Missing());
      ADD_FAILURE() << "exported without an address";
    } catch (const com::ComError& x) {
      EXPECT_EQ(x.description(), "ReportURL cannot be empty. Aborting.");
    }
  }
  EXPECT_EQ(navigations, 0u);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.csv"));
}

TEST_F(EngineTest, GenerateReportNavigatesWithTheDefinitionAndTheListsQuery) {
  auto shell = app->Child("Shell");
  std::vector<std::string> navigated;
  shell->On("Navigate", [&](std::span<com::Variant> a) {
    navigated.push_back(a[0].Deref().ToString() + " | " + (a.size() > 1 ? Fake::ArgsText(a.subspan(1)) : ""));
    return com::Variant();
  });
  auto e = com::MakeObject<ReportEngine>();
  for (const char* query : {"listid=4&sort=name", ""}) {
    auto list = com::MakeObject<Fake>("List");
    list->Value("ToQuerystring", com::Variant(query));
    com::Variant l(static_cast<com::IDispatch*>(list.get()));
    e->GenerateReport(com::Variant("[module]/donor list.rpt"), l, com::Variant(true));
  }
  auto list = com::MakeObject<Fake>("List");
  list->Value("ToQuerystring", com::Variant(std::string()));
  com::Variant l(static_cast<com::IDispatch*>(list.get()));
  e->GenerateReport(com::Variant("a.rpt"), l, com::Variant::Missing());
  EXPECT_EQ(navigated, (std::vector<std::string>{
                           "quorvane://reports/genreport?deffile=[module]/donor list.rpt&listid=4&sort=name | True",
                           "quorvane://reports/genreport?deffile=[module]/donor list.rpt& | True",
                           "quorvane://reports/genreport?deffile=a.rpt& | ?"}));
}

// The engine's fields come first, then its own members, each in its place; the columns can be
// replaced by another columns object and by nothing else.
TEST_F(EngineTest, TheFieldsStandInTheirOrderAndTheColumnsTakeOnlyColumns) {
  auto e = com::MakeObject<ReportEngine>();
  com::DISPID last = -1;
  for (const char* name : {"List", "Recordset", "SharpGrid", "UsePrintCaption", "PrintCaption", "SharedView",
                           "OverrideCaption", "SubCaption", "TableColumns", "SettingsKey", "ReportUrl", "Caption",
                           "GetReportDom", "GetReportName", "GetSettings", "VirtualReadData", "GenerateReport",
                           "PrintPreview", "HandleEvents"}) {
    com::DISPID id = 0;
    ASSERT_EQ(e->Table().IdOfName(name, id), com::S_OK) << name;
    EXPECT_GT(id, last) << name;
    last = id;
  }
  // The pages list views and filters through the menus and ViewType, and open their rows, draw
  // their charts, send their reports and count what a render showed through a ReportRows, not
  // through members of their own.
  auto rows = com::MakeObject<ReportRows>();
  for (const char* name : {"ViewCount", "ViewCaption", "ViewKind", "ViewShown", "ViewMetric", "CurrentView",
                           "FilterCount", "FilterCaption", "CurrentFilter", "SourceValue", "SourceType", "SourceList",
                           "OpenRecordset", "RenderChart", "EmailReport", "RowCount", "RecordCount", "Cancel"}) {
    com::DISPID id = 0;
    EXPECT_NE(e->Table().IdOfName(name, id), com::S_OK) << name;
  }
  for (const char* name : {"SourceValue", "SourceType", "SourceList", "Limit", "Open", "OpenList", "Chart", "Send",
                           "RowCount", "RecordCount", "Stopped"}) {
    com::DISPID id = 0;
    EXPECT_EQ(rows->Table().IdOfName(name, id), com::S_OK) << name;
  }
  // The rows serve a report engine and nothing else.
  try {
    com::Call(com::Variant(static_cast<com::IDispatch*>(rows.get())), "Open",
              com::Variant(static_cast<com::IDispatch*>(com::MakeObject<Columns>().get())));
    ADD_FAILURE() << "opened the rows of a columns object";
  } catch (const com::ComError& x) {
    EXPECT_EQ(x.number(), 13);
  }
  const com::Variant engine(static_cast<com::IDispatch*>(e.get()));
  auto other = com::MakeObject<Columns>();
  com::PutRef(engine, "TableColumns", com::Variant(static_cast<com::IDispatch*>(other.get())));
  EXPECT_EQ(e->TableColumns.get(), other.get());
  try {
    com::PutRef(engine, "TableColumns", engine);
    ADD_FAILURE() << "took an engine for its columns";
  } catch (const com::ComError& x) {
    EXPECT_EQ(x.number(), 13);
  }
  EXPECT_EQ(e->TableColumns.get(), other.get());
}

// The test definition whose chart view lists the columns exported (its list view has none).
std::string ChartColumnsDefinition() {
  std::string definition = kDefinition;
  const std::string chart = R"X(<view type="barchart" caption="Per State" label="d.state" value="COUNT(*)"/>)X";
  definition.replace(definition.find(chart), chart.size(),
                     R"X(<view type="barchart" caption="Per State" label="d.state" value="COUNT(*)"><columns>)X"
                     R"X(<column field="donorname">Donor</column><column field="city">City</column>)X"
                     R"X(<column field="state">State</column></columns></view>)X");
  return definition;
}

// No records give the heading line alone and the success message; a Null value is an empty
// field between its separators.
TEST_F(EngineTest, TheCsvOfNoRecordsIsItsHeadingsAndANullIsAnEmptyField) {
  auto e = Engine(Definition("test.rpt", ChartColumnsDefinition()));
  ReportRows::Chart(*e, 4, 1);
  boxes.clear();
  const auto written = [&](const std::string& name) {
    const std::string path = (dir / name).string();
    HandOverList(*e);
    e->ExportToCSV(com::Variant(path), com::Variant::Missing());
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  EXPECT_EQ(written("empty.csv"), "Donor,City,State\r\n");
  const std::int32_t ada = InsertDonor("Ada", "Springfield", "IL");
  Sql("UPDATE donor_donors SET city = NULL WHERE id = " + std::to_string(ada));
  EXPECT_EQ(written("null.csv"), "Donor,City,State\r\nAda,,IL\r\n");
  EXPECT_EQ(boxes, (std::vector<std::string>(2, "Export has completed successfully.")));
}

TEST_F(EngineTest, TheCsvExportQuotesWhatNeedsItAndReadsBack) {
  InsertDonor("Lovelace, Ada", "Spring\r\nfield", "IL");
  InsertDonor("O'Brien, \"Pat\"", "Austin", "TX");
  const std::string definition = ChartColumnsDefinition();
  auto e = Engine(Definition("test.rpt", definition));
  ReportRows::Chart(*e, 4, 1);  // the filter "All" and the chart become the current ones
  const std::string path = (dir / "out.csv").string();
  HandOverList(*e);
  EXPECT_EQ(e->WriteCsv(path), 2);
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto lines = CsvRead(text.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (std::vector<std::string>{"Donor", "City", "State"}));
  EXPECT_EQ(lines[1], (std::vector<std::string>{"Lovelace, Ada", "Spring\r\nfield", "IL"}));
  EXPECT_EQ(lines[2], (std::vector<std::string>{"O'Brien, \"Pat\"", "Austin", "TX"}));
  // A column without a heading fails the export; no file is written.
  std::string headless = definition;
  headless.replace(headless.find(R"X(<column field="city">City</column>)X"), 34, R"X(<column field="city"/>)X");
  auto h = Engine(Definition("headless.rpt", headless));
  ReportRows::Chart(*h, 4, 1);
  HandOverList(*h);
  const std::string headlessPath = (dir / "headless.csv").string();
  try {
    h->ExportToCSV(com::Variant(headlessPath), com::Variant::Missing());
    ADD_FAILURE() << "exported a column without a heading";
  } catch (const com::ComError& x) {
    EXPECT_EQ(x.description(), "A column of the view (\"city\") has no heading.");
  }
  EXPECT_FALSE(std::filesystem::exists(headlessPath));
  // The right to export is asked for.
  allowed = false;
  EXPECT_THROW(e->ExportToCSV(com::Variant(path), com::Variant::Missing()), com::ComError);
  allowed = true;
  e->ExportToCSV(com::Variant(std::string()), com::Variant::Missing());  // no name: nothing
  EXPECT_TRUE(boxes.empty());
  try {  // a name without its folder: refused, nothing written where the program runs
    e->ExportToCSV(com::Variant(std::string("donors.csv")), com::Variant::Missing());
    ADD_FAILURE() << "a relative name was taken";
  } catch (const com::ComError& x) {
    EXPECT_NE(x.description().find("Enter the whole path of the file"), std::string::npos) << x.description();
  }
  EXPECT_FALSE(std::filesystem::exists("donors.csv"));
  EXPECT_TRUE(boxes.empty());
  HandOverList(*e);
  e->ExportToCSV(com::Variant(path), com::Variant::Missing());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Export has completed successfully."}));
  HandOverList(*e);
  EXPECT_THROW(e->WriteCsv((dir / "no" / "such" / "x.csv").string()), com::ComError);
  // The rows come from the item list only: an engine handed none (a record set alone included)
  // refuses the export and writes nothing.
  boxes.clear();
  for (const bool withRecordset : {false, true}) {
    SCOPED_TRACE(withRecordset);
    e->List = com::Variant();
    e->Recordset = withRecordset ? ReportRows::Open(*e, std::nullopt, std::nullopt) : com::Variant();
    const std::string refused = (dir / "refused.csv").string();
    try {
      e->ExportToCSV(com::Variant(refused), com::Variant::Missing());
      ADD_FAILURE() << "exported without a list";
    } catch (const com::ComError& x) {
      EXPECT_EQ(x.description(), "The report has no list of records to export: the page hands it none.");
    }
    EXPECT_FALSE(std::filesystem::exists(refused));
    EXPECT_TRUE(boxes.empty());
  }
  e->Recordset = com::Variant();
  // A view without columns exports nothing, whatever the list shows.
  boxes.clear();
  e->PutSetting("view", "index", com::Variant(std::int32_t{1}), std::nullopt);
  const std::string none = (dir / "none.csv").string();
  e->ExportToCSV(com::Variant(none), com::Variant::Missing());
  EXPECT_EQ(boxes, (std::vector<std::string>{"The report contains no records. Export has been skipped."}));
  EXPECT_FALSE(std::filesystem::exists(none));
}

// The export's wait cursor and progress indicator end with the export, before its message and
// also when it fails: nothing else would end them before the next page update.
TEST_F(EngineTest, TheExportEndsItsProgressIndicatorWhetherItWritesSkipsOrFails) {
  InsertDonor("Ada", "Springfield", "IL");
  auto shell = app->Child("Shell");
  const struct {
    const char* what;
    std::function<void(ReportEngine&)> arrange;
    const char* file;
    bool fails;
    std::vector<std::string> calls;
  } cases[] = {
      {"written", [](ReportEngine& e) { HandOverList(e); }, "out.csv", false,
       {"SetWaitCursor()", "ShowProgress(False)", "MsgBox(Export has completed successfully.)"}},
      {"a view without columns",
       [](ReportEngine& e) {
         HandOverList(e);
         e.PutSetting("view", "index", com::Variant(std::int32_t{1}), std::nullopt);
       },
       "none.csv", false,
       {"SetWaitCursor()", "ShowProgress(False)", "MsgBox(The report contains no records. Export has been skipped.)"}},
      {"no list handed over", [](ReportEngine& e) { e.List = com::Variant(); }, "refused.csv", true,
       {"SetWaitCursor()", "ShowProgress(False)"}},
      {"a folder that is not there", [](ReportEngine& e) { HandOverList(e); }, "no/such/x.csv", true,
       {"SetWaitCursor()", "ShowProgress(False)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = Engine(Definition("test.rpt", ChartColumnsDefinition()));
    ReportRows::Chart(*e, 4, 1);
    c.arrange(*e);
    shell->calls.clear();
    const std::string path = (dir / c.file).string();
    if (c.fails) EXPECT_THROW(e->ExportToCSV(com::Variant(path), com::Variant::Missing()), com::ComError);
    else e->ExportToCSV(com::Variant(path), com::Variant::Missing());
    std::vector<std::string> seen;
    for (const auto& call : shell->calls)
      if (call.rfind("SetWaitCursor(", 0) == 0 || call.rfind("ShowProgress(", 0) == 0 || call.rfind("MsgBox(", 0) == 0)
        seen.push_back(call);
    EXPECT_EQ(seen, c.calls);
  }
}

TEST_F(EngineTest, ChartsCountTheFilteredRowsPerLabel) {
  Donors();
  auto e = Engine(Definition("test.rpt", kDefinition));
  const std::string svg = ReportRows::Chart(*e, 4, 1);
  EXPECT_EQ(e->RowCount(), 3);
  EXPECT_NE(svg.find("id=\"point-3-1\""), std::string::npos);  // one bar a label
  EXPECT_EQ(svg.find("id=\"point-4-1\""), std::string::npos);
  EXPECT_THROW(ReportRows::Chart(*e, 1, 1), com::ComError);  // the list is no chart
  EXPECT_THROW(ReportRows::Chart(*e, 9, 1), com::ComError);  // no such view
}

TEST_F(EngineTest, ExecuteScriptRunsWithTheIncludesAndReportsErrors) {
  auto e = Engine(Definition("test.rpt", kDefinition));
  com::Variant text("%%Report.ReturnVal%% = 'view ' + %%Report.Settings(\"view\", \"index\")%%;"), value, error;
  EXPECT_EQ(e->ExecuteScript(text, value, error, std::nullopt).ToInt32(), 0);
  EXPECT_EQ(value.ToString(), "view 1");
  com::Variant blank("   "), untouched("kept");
  EXPECT_EQ(e->ExecuteScript(blank, untouched, error, std::nullopt).ToString(), "");
  EXPECT_EQ(untouched.ToString(), "kept");
  com::Variant bad("throw new Error('no');");
  const std::int32_t number = e->ExecuteScript(bad, value, error, std::nullopt).ToInt32();
  EXPECT_NE(number, 0);
  // The answer is the error's number, and the text gives number, line and description in order.
  const std::string said = error.ToString(), lead = "Error Number:" + std::to_string(number) + " Line Number:";
  EXPECT_EQ(said.rfind(lead, 0), 0u) << said;
  const std::size_t description = said.find(" Description:");
  ASSERT_NE(description, std::string::npos) << said;
  EXPECT_GT(description, lead.size()) << said;  // the line number stands between
  EXPECT_NE(said.find("no", description), std::string::npos) << said;
  EXPECT_EQ(value.ToString(), "");
}

// A report on one record (its `source`), and no kinds of record it can be limited to.
constexpr const char* kOneRecordDefinition = R"QVDF(<report caption="One Donor" name="one-donor">
  <data key="d.id" keyfield="donorid" source="d.id" from="donor_donors d" order="d.id">
    <field name="donorid">d.id</field><field name="donorname">d.[display]</field>
    <field name="dialect" sql="'server'">'jet'</field>
  </data>
  <settings revision="1"><view index="1"/>
    <columns groupby=""><column field="donorname" width="200">Donor</column><column field="dialect" width="60">Dialect</column></columns>
  </settings>
  <views><view type="columnar" caption="List"/></views>
  <filters><filter caption="All"/><filter caption="Springfield" where="d.city = 'Springfield'"/></filters>
</report>)QVDF";

// A report on one record keeps the rows of the record the page names (`data/@source`), whatever
// the filter; no record matches nothing, and a value that is no whole number never reaches the
// statement. A field's `sql` spelling is read on a SQL Server database.
TEST_F(EngineTest, AReportOnOneRecordShowsOnlyThatRecordsRows) {
  Donors();
  const std::string ada = Text("SELECT id FROM donor_donors WHERE city = 'Springfield' ORDER BY id");
  const std::string url = Definition("one-donor.rpt", kOneRecordDefinition);
  struct Case {
    com::Variant source;
    std::int32_t filter, rows;
  };
  const Case cases[] = {{com::Variant(std::stoi(ada)), 1, 1}, {com::Variant("  " + ada + " "), 2, 1},
                        {com::Variant(), 1, 0}, {com::Variant(std::string("")), 1, 0}, {com::Variant(999999), 1, 0}};
  for (const auto& c : cases) {
    auto e = Engine(url, "one-donor");
    e->SourceValue = c.source;
    auto grid = Grid();
    e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
    ShowList(*e, 1, c.filter);
    EXPECT_EQ(e->RowCount(), c.rows) << c.source.ToString();
    if (c.rows != 1) continue;
    auto buffer = com::MakeObject<FakeRowBuffer>();
    buffer->count = 100;
    e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
    EXPECT_EQ((buffer->cells[{0, "donorname"}]), "Lovelace, Ada");
    EXPECT_EQ((buffer->cells[{0, "dialect"}]), SqlServer() ? "server" : "jet");
  }
  // With `sourceall` the same report without a record shows every one; with one, only it.
  const std::string all = Definition("any-donor.rpt", R"QVDF(<report caption="Any Donor" name="any-donor">
  <data key="d.id" keyfield="donorid" source="d.id" sourceall="true" from="donor_donors d" order="d.id">
    <field name="donorid">d.id</field><field name="donorname">d.[display]</field>
  </data>
  <settings revision="1"><view index="1"/>
    <columns groupby=""><column field="donorname" width="200">Donor</column></columns>
  </settings>
  <views><view type="columnar" caption="List"/></views>
  <filters><filter caption="All"/></filters>
</report>)QVDF");
  const std::int32_t donors = std::stoi(Text("SELECT COUNT(*) FROM donor_donors"));
  for (const auto& [source, rows] : {std::pair{com::Variant(), donors}, std::pair{com::Variant(std::string(" ")), donors},
                                     std::pair{com::Variant(std::stoi(ada)), 1}}) {
    auto e = Engine(all, "any-donor");
    // The page's road: its rows name the record and limit the engine, then open what it shows.
    auto limit = com::MakeObject<ReportRows>();
    const com::Variant helper(static_cast<com::IDispatch*>(limit.get())), engine(static_cast<com::IDispatch*>(e.get()));
    com::Put(helper, "SourceValue", source);
    com::Call(helper, "Limit", engine);
    auto grid = Grid();
    e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
    ShowList(*e, 1, 1);
    EXPECT_EQ(e->RowCount(), rows) << source.ToString();
    std::int32_t opened = 0;
    for (com::Variant rs = com::Call(helper, "Open", engine); !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
      ++opened;
    EXPECT_EQ(opened, rows) << source.ToString();
  }
  for (const char* bad : {"1 OR 1=1", "1.5", "x"}) {
    auto e = Engine(url, "one-donor");
    e->SourceValue = com::Variant(std::string(bad));
    auto grid = Grid();
    e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
    EXPECT_THROW(ShowList(*e, 1, 1), com::ComError) << bad;
  }
}

// The report chooser limits a shipped report to one donor (`SourceType` and `SourceValue`) or to
// the records of a smart list (`SourceList`): the definition's `data/scope` of the record's kind
// names the column, and a list's ids come from its own statement inside the report's (the list
// is asked once per render, whatever the windows). A kind the definition has no scope for, a list
// that is not there and ids that are no whole numbers are refused, never run unlimited.
TEST_F(EngineTest, AShippedReportIsLimitedToOneDonorOrToASmartListsDonors) {
  Donors();
  const std::string ada = Text("SELECT MIN(id) FROM donor_donors WHERE city = 'Springfield'");
  const std::string charles = Text("SELECT id FROM donor_donors WHERE city = 'London'");
  for (const std::string& donor : {ada, charles, ada}) {
    Sql("INSERT INTO donor_gifts (DonorId, Amount, deleted, pledge) VALUES (" + donor + ", 40, 0, 0)");
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, actualDate, expectedAmount, actualAmount) VALUES (" +
        Text("SELECT MAX(Id) FROM donor_gifts") + (SqlServer() ? ", '2026-03-01', '2026-03-02'" : ", #3/1/2026#, #3/2/2026#") +
        ", 40, 40)");
  }
  // The smart lists: 5 the Springfield donors, 6 a list of another kind, 7 none, 8 nobody.
  struct List {
    std::int32_t id;
    std::string type, ids;
  };
  const List lists[] = {{5, "donors", "SELECT d2.id FROM donor_donors d2 WHERE d2.city = 'Springfield'"},
                        {6, "events", "SELECT 1"},
                        {7, "", ""},
                        {8, "donors", "SELECT d2.id FROM donor_donors d2 WHERE 1 = 0"}};
  int asked = 0;
  // The donors' list type, as the donors module registers it at sign-in: its records' id column.
  const com::Variant sievra = com::Get(com::Get(com::Get(com::Variant(static_cast<com::IDispatch*>(app.get())), "Modules"),
                                                "Benivo"), "Sievra");
  const com::Variant donorsType = com::Call(sievra, "GetNewSmartListType");
  com::Put(donorsType, "RecordIdField", "id");
  com::Call(com::Get(sievra, "Types"), "Add", donorsType, "donors");
  app->Child("Modules")->Child("Sievra")->Child("ListManager")->On("GetList", [&](std::span<com::Variant> a) {
    const std::int32_t id = a[0].Deref().ToInt32();
    auto list = com::MakeObject<Fake>("SmartList");
    list->Set("id", com::Variant(std::int32_t{0}));
    for (const List& l : lists)
      if (l.id == id && !l.type.empty()) {
        list->Set("id", com::Variant(id)).Set("ContentType", com::Variant(l.type));
        list->Child("ItemList")->Set("sqltext", com::Variant(l.ids));
      }
    ++asked;
    return com::Variant(static_cast<com::IDispatch*>(list.get()));
  });
  struct Case {
    const char* report;
    std::string type, value, list;
    std::int32_t rows;        // -1: refused
    const char* refusal = "";  // part of the message
  };
  const Case cases[] = {
      {"donor-list", "", "", "", 4},
      {"donor-list", "donors", ada, "", 1},
      {"donor-list", "donors", " " + charles + " ", "", 1},
      {"donor-list", "", "", "5", 2},
      {"donor-list", "donors", charles, "5", 2},  // the list wins over the record
      {"donor-list", "", "", "8", 0},
      {"donation-history", "", "", "5", 2},
      {"donation-history", "donors", charles, "", 1},
      {"donor-summary", "", "", "5", 2},
      {"donor-list", "events", ada, "", -1, "cannot be limited to one of events"},
      {"donor-list", "donors", "1 OR 1=1", "", -1, "needs its id (a whole number)"},
      {"donor-list", "", "", "6", -1, "cannot be run over a SmartList of events"},
      {"donor-list", "", "", "7", -1, "The SmartList 7 does not exist"},
      {"donor-list", "", "", "5; DROP TABLE donor_donors", -1, "needs its id (a whole number)"},
  };
  for (const Case& c : cases) {
    auto e = Engine("[module]/" + std::string(c.report) + ".rpt", c.report);
    e->SourceType = c.type;
    e->SourceValue = com::Variant(c.value);
    e->SourceList = com::Variant(c.list);
    auto grid = Grid();
    e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
    const std::string what = std::string(c.report) + " type=" + c.type + " value=" + c.value + " list=" + c.list;
    asked = 0;
    if (c.rows < 0) {
      try {
        ShowList(*e, 1, 1);
        ADD_FAILURE() << what << " was not refused";
      } catch (const com::ComError& error) {
        EXPECT_NE(error.description().find(c.refusal), std::string::npos) << what << ": " << error.description();
      }
      continue;
    }
    ShowList(*e, 1, 1);
    EXPECT_EQ(e->RowCount(), c.rows) << what;
    auto buffer = com::MakeObject<FakeRowBuffer>();
    buffer->count = 100;
    e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
    EXPECT_EQ(asked, c.list.empty() ? 0 : 1) << what;
  }
  EXPECT_EQ(Text("SELECT COUNT(*) FROM donor_donors"), "4");
}

// The report pages' shared scripts (the program's page helpers and reports.js) in a script
// control, with `object` published under `name` and `setup` run first.
com::ComPtr<script::ScriptControl> PageScripts(const char* name, com::IDispatch* object, const std::string& setup) {
  auto page = com::MakeObject<script::ScriptControl>();
  page->SetLanguage("JavaScript");
  page->AddObject(name, object, std::nullopt);
  page->AddCode(setup);
  const std::filesystem::path source(BV_REPORTS_SOURCE);
  page->AddCode(testing_support::ReadText(source / ".." / "benivo" / "core" / "pages" / "provider.js"));
  page->AddCode(testing_support::ReadText(source / "pages" / "reports.js"));
  return page;
}

// A definition that names no kinds of record takes the chooser's one record by its `source`
// (the events module's single-event reports), and the chooser offers such a report for one
// record only; one with scopes is offered for the kinds it names.
TEST_F(EngineTest, TheChooserOffersAReportForTheRecordsItCanBeLimitedTo) {
  Donors();
  const std::string ada = Text("SELECT MIN(id) FROM donor_donors WHERE city = 'Springfield'");
  const std::string url = Definition("one-event.rpt", kOneRecordDefinition);
  auto e = Engine(url, "one-donor");
  e->SourceType = "events";
  e->SourceValue = com::Variant(ada);
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  ShowList(*e, 1, 1);
  EXPECT_EQ(e->RowCount(), 1);
  struct Offer {
    std::string path, type;
    bool smartList, offered;
  };
  const Offer offers[] = {
      {url, "events", false, true},           {url, "events", true, false},
      {"[module]/donor-list.rpt", "donors", true, true}, {"[module]/donor-list.rpt", "donors", false, true},
      {"[module]/donor-list.rpt", "events", false, false}, {"[module]/donation-list.rpt", "donations", true, true},
      {"[module]/donation-list.rpt", "grants", true, false}, {"[module]/no-such-report.rpt", "donors", true, false},
  };
  // The chooser's own test, run on this engine's services as the page reaches them.
  auto page = PageScripts("__reports", static_cast<com::IDispatch*>(services.get()),
                          "var window = { external: { Modules: { Reports: __reports } } };");
  for (const Offer& o : offers)
    EXPECT_EQ(page->Eval("definitionOffered('" + o.path + "', '" + o.type + "', " + (o.smartList ? "true" : "false") + ")")
                  .ToBool(),
              o.offered)
        << o.path << " " << o.type << " " << o.smartList;
}

// The report pages' views and filters, read through the engine's menus and ViewType on a real
// engine: the shown views under their own indexes with their kinds, the view the settings name,
// and the filter chosen, the definition's default while none is.
TEST_F(EngineTest, ThePagesListTheViewsAndFiltersThroughTheMenus) {
  auto e = Engine(Definition("choices.rpt", kDefinition));
  auto page = PageScripts("engine", static_cast<com::IDispatch*>(e.get()), "var window = { external: {} };");
  const std::string listed =
      "(function (c) { return c.views.map(function (v) { return v.index + ' ' + v.caption + ' ' + v.kind; }).join('|') +"
      " ' / ' + c.currentView + ' / ' + c.filters.map(function (f) { return f.caption; }).join('|') + ' / ' +"
      " c.currentFilter; })(reportChoices(engine))";
  EXPECT_EQ(page->Eval(listed).ToString(),
            "1 List 1|2 By State 2|3 Letter 6|4 Per State 3|6 Broken 2 / 1 / All|Springfield / 2");
  e->PutSetting("view", "index", com::Variant(std::int32_t{3}), std::nullopt);
  doc->SetPreferences("reportengine", "test-report-filter-id", com::Variant("1"), com::Variant::Missing());
  EXPECT_EQ(page->Eval(listed).ToString(),
            "1 List 1|2 By State 2|3 Letter 6|4 Per State 3|6 Broken 2 / 3 / All|Springfield / 1");
}

TEST_F(EngineTest, EveryDefinitionThatComesWithTheProgramRendersEachOfItsViews) {
  Donors();
  // Gifts, a pledge and custom fields of both kinds, so that every definition reads rows and its
  // custom-field columns.
  donorFields = {{101, "Region", 2}, {150, "Score", 7}, {1, "Colour", 1}};
  giftFields = {{2, "Appeal", 1}, {151, "Matched", 8}};
  const std::string donor = Text("SELECT MIN(id) FROM donor_donors");
  Sql("INSERT INTO donor_funds ([value]) VALUES ('General')");
  Sql("INSERT INTO donor_campaigns ([value]) VALUES ('Spring Appeal')");
  for (const char* pledge : {"0", "1"}) {
    Sql("INSERT INTO donor_gifts (DonorId, Amount, deleted, pledge, FKfund, FKcampaign) VALUES (" + donor + ", 250, 0, " +
        pledge + ", " + Text("SELECT MIN(Id) FROM donor_funds") + ", " + Text("SELECT MIN(id) FROM donor_campaigns") + ")");
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, actualDate, expectedAmount, actualAmount) VALUES (" +
        Text("SELECT MAX(Id) FROM donor_gifts") + (SqlServer() ? ", '2027-01-15', '2027-01-16'" : ", #1/15/2027#, #1/16/2027#") +
        ", 250, 250)");
  }
  // A row for each of the other tables the definitions read: a group, an assigned user, a
  // relationship, a task and a note, an honorarium to notify, a team, an event, a soft credit, a
  // recurring profile, and the payments' event, team and fundraiser.
  const std::string other = Text("SELECT MAX(id) FROM donor_donors");
  const std::string when = SqlServer() ? "'2027-01-16'" : "#1/16/2027#";
  const std::vector<std::string> rows = {
      "INSERT INTO donor_list_group ([value]) VALUES ('Board')",
      "INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) SELECT " + donor + ", MIN(id) FROM donor_list_group",
      "INSERT INTO donor_list_assignedto ([value]) VALUES ('Grace')",
      "UPDATE donor_donors SET assignedTo = (SELECT MIN(id) FROM donor_list_assignedto) WHERE id = " + donor,
      "INSERT INTO donor_list_roles ([value]) VALUES ('Sibling')",
      "INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) SELECT " + donor +
          ", " + other + ", MIN(id), MIN(id) FROM donor_list_roles",
      "INSERT INTO actions_actions (actionType, actionState, actionDateTimePrimary, actionTitle, actionBody) VALUES (2, 1, " +
          when + ", 'Call back', ''), (4, 1, " + when + ", 'Met at the gala', 'Keen on the roof')",
      "INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser) SELECT actionId, " + donor +
          ", 0 FROM actions_actions",
      "INSERT INTO donor_list_honorariums ([value], title) VALUES ('Ada Memorial', 'In memory of')",
      "INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) SELECT MIN(id), " + other + " FROM donor_list_honorariums",
      "INSERT INTO varedidadid_teams ([value]) VALUES ('Runners')",
      "INSERT INTO varedidadid_teams_members (id, FKTeamId, FKDonorId) SELECT 1, MIN(id), " + donor + " FROM varedidadid_teams",
      "INSERT INTO varedidadid_events ([value]) VALUES ('Gala')",
      "INSERT INTO varedidadid_events_participants (id, FKEventId, FKDonorId, RegistrationAmount) SELECT 1, MIN(id), " + donor +
          ", 40 FROM varedidadid_events",
      "INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) SELECT MIN(Id), " + other +
          ", 100 FROM donor_gifts_payments",
      "INSERT INTO donor_recurring_donation_profiles (FKDonorId, [name], frequency, amount, monthlyAmount, status) VALUES (" +
          donor + ", 'Monthly gift', 3, 20, 20, 1)",
      "UPDATE donor_gifts_payments SET VaredIdadidEventId = (SELECT MIN(id) FROM varedidadid_events), VaredIdadidTeamId = "
      "(SELECT MIN(id) FROM varedidadid_teams), FundraiserId = " + other};
  for (const auto& sql : rows) Sql(sql);
  int views = 0;
  for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(BV_REPORTS_SOURCE) / "definitions")) {
    const std::string url = "[module]/" + file.path().filename().string();
    SCOPED_TRACE(url);
    auto e = Engine(url, file.path().stem().string());
    auto grid = Grid();
    e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
    for (std::int32_t v = 1; v <= e->ViewCount(); ++v, ++views) {
      SCOPED_TRACE(e->ViewCaption(v));
      try {
        const std::int32_t kind = e->ViewKind(v);
        if (kind == viewtypeColumnar) {
          ShowList(*e, v, std::nullopt);
          auto buffer = com::MakeObject<FakeRowBuffer>();
          buffer->count = 100;
          e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
        } else if (kind == viewtypeHtml || kind == viewtypeRtf) {
          com::Variant buffer, err;
          Sections(*e, buffer, err, v, std::nullopt);
          EXPECT_EQ(err.IsEmpty() ? std::string() : err.ToString(), "");
          EXPECT_EQ(buffer.ToString().find("##ERROR##"), std::string::npos);
        } else {
          EXPECT_NE(ReportRows::Chart(*e, v, std::nullopt).find("<svg"), std::string::npos);
        }
      } catch (const com::ComError& x) {
        ADD_FAILURE() << x.source() << ": " << x.description();
      }
    }
    // Each filter's condition runs.
    for (std::int32_t f = 1; f <= e->FilterCount(); ++f) {
      com::Variant buffer, err;
      try {
        ShowList(*e, 1, f);
      } catch (const com::ComError& x) {
        ADD_FAILURE() << e->FilterCaption(f) << ": " << x.description();
      }
    }
  }
  EXPECT_GE(views, 116);
}

// The reports that count from today: lapsed donors by the years they gave in, payments still
// expected by their date. Each dialect spells today its own way (`where`, `wheresql`).
TEST_F(EngineTest, LapsedDonorsAndExpectedPaymentsAreCountedFromToday) {
  const int year = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
  }();
  auto june = [&](int y) {
    return SqlServer() ? "'" + std::to_string(y) + "-06-15'" : "#6/15/" + std::to_string(y) + "#";
  };
  struct Case {
    const char* name;
    std::vector<int> given;  // years (from this one) in which a payment was received
    std::optional<int> expected;  // a payment still expected, in that year
  };
  const Case donors[] = {{"Last Year Only", {-1}, std::nullopt},
                         {"Long Ago Only", {-3}, std::nullopt},
                         {"Every Year", {-1, 0}, std::nullopt},
                         {"Long Ago And Last Year", {-3, -1}, std::nullopt},
                         {"Owes Next Year", {}, 1},
                         {"Owes Since Last Year", {}, -1}};
  for (const auto& d : donors) {
    const std::string id = std::to_string(InsertDonor(d.name, "Springfield", "IL"));
    auto gift = [&](const std::string& pledge) {
      Sql("INSERT INTO donor_gifts (DonorId, Amount, deleted, pledge) VALUES (" + id + ", 0, 0, " + pledge + ")");
      return Text("SELECT MAX(Id) FROM donor_gifts");
    };
    for (int y : d.given)
      Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, actualDate, expectedAmount, actualAmount) VALUES (" +
          gift("0") + ", " + june(year + y) + ", " + june(year + y) + ", 10, 10)");
    if (d.expected)
      Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, expectedAmount, actualAmount) VALUES (" + gift("1") +
          ", " + june(year + *d.expected) + ", 25, 0)");
  }
  const std::pair<const char*, std::vector<std::string>> reports[] = {
      {"lybunt-donors", {"Last Year Only", "Long Ago And Last Year"}},
      {"sybunt-donors", {"Long Ago Only"}},
      {"expected-donations", {"Owes Next Year"}},
      {"pastdue-payments", {"Owes Since Last Year"}},
      {"open-pledges", {"Owes Next Year", "Owes Since Last Year"}}};
  for (const auto& [name, expected] : reports) {
    SCOPED_TRACE(name);
    auto e = Engine(std::string("[module]/") + name + ".rpt", name);
    auto grid = Grid();
    e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
    ShowList(*e, 1, std::nullopt);
    auto buffer = com::MakeObject<FakeRowBuffer>();
    buffer->count = 100;
    e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
    std::vector<std::string> shown;
    for (std::int32_t i = 0; i < e->RowCount(); ++i) shown.push_back(buffer->cells[{i, "donorname"}]);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(EngineTest, AValueListsSourceIsTheSettingsOwnAndOnlyADropControlHasOne) {
  const std::string url = Definition("lists.rpt", R"QVDF(<report caption="Lists" name="lists">
    <settings revision="1"><columns><column field="state" control="4" src="1=One;2=Two">State</column></columns></settings>
    <views><view type="columnar" caption="List"/></views></report>)QVDF");
  const struct {
    const char* control;
    const char* source;
  } cases[] = {{"4", "1=Uno;2=Dos"}, {"3", "1=Uno;2=Dos"}, {"1", ""}, {"0", ""}};
  for (const auto& c : cases) {
    doc->SetPreferencesBlob("reports-settings", "lists", com::Variant(
        std::string("<settings revision=\"1\"><columns><column field=\"state\" control=\"") + c.control +
        "\" src=\"1=Uno;2=Dos\">State</column></columns></settings>"));
    auto e = Engine(url, "lists");
    ASSERT_EQ(e->TableColumns->Count(), 1);
    EXPECT_EQ(e->TableColumns->Find("state")->Source, c.source) << c.control;
  }
}

TEST_F(EngineTest, ACallersRecordSetIsBoundAndTheRedrawComesBackOnAFailure) {
  Donors();
  auto e = Engine(Definition("test.rpt", kDefinition));
  auto grid = Grid();
  com::Variant bound;
  grid->Child("Control")->On("SetDataSource", [&](std::span<com::Variant> a) {
    bound = a[0].Deref();
    return com::Variant();
  });
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  e->Recordset = com::Variant(doc->Execute("SELECT [display] AS donorname, city, state FROM donor_donors"));
  e->RenderReport(1, 1);
  EXPECT_EQ(bound.RawDispatch(), e->Recordset.RawDispatch());
  EXPECT_EQ(e->RowCount(), 4);
  EXPECT_TRUE(e->Keys().empty());
  // A grid that fails half-way still gets its redraw back.
  grid->Child("Control")->On("AddColumn", [](std::span<com::Variant>) -> com::Variant {
    com::Raise(5, "Grid", "The grid refused a column.");
  });
  grid->Set("RedrawEnabled", com::Variant(true));
  EXPECT_THROW(e->RenderReport(1, 1), com::ComError);
  EXPECT_TRUE(grid->Stored("RedrawEnabled").ToBool());
  EXPECT_EQ(grid->CallsOf("RedrawEnabled").size(), 4u);  // off and on, twice
}

}  // namespace
}  // namespace reports::testing
