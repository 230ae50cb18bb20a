// Dynamic report columns on a real document: custom fields of each kind merged into the settings
// as golden documents, a user's copy refreshed (deleted fields gone, widths back to 150, module
// columns' totals written as texts, an absent module's column removed), the definition's column
// script, the failures' messages, value lists in the grid (a query run only when it only
// reads) and a custom field's values read with the rows.
#include <gtest/gtest.h>

#include <regex>

#include "com/error.h"
#include "fixture.h"
#include "xml/document.h"
#include "xml/node.h"

namespace reports::testing {
namespace {

std::string Compact(const std::string& xml) { return std::regex_replace(xml, std::regex(">\\s+<"), "><"); }

std::string Report(const std::string& columnsAttributes, const std::string& extra = "",
                       const std::string& script = "") {
  return R"(<report caption="Columns" name="columns-report">
  <data key="d.id" keyfield="donorid" donorfields="d" from="donor_donors d" where="d.deleted = 0" order="d.id">
    <field name="donorid">d.id</field><field name="donorname">d.[display]</field><field name="level">d.FKdonortype</field>
  </data>
  <settings revision="1"><columns)" +
         columnsAttributes + R"(><column field="donorname" width="200">Donor</column>)" + extra + R"(</columns>)" +
         (script.empty() ? std::string() : "<columnscript><![CDATA[" + script + "]]></columnscript>") +
         R"(</settings>
  <views><view type="columnar" caption="List"/></views>
</report>)";
}

class ColumnsTest : public ReportsFixture {
 protected:
  void SetUp() override {
    ReportsFixture::SetUp();
    donorFields = {{1, "Colour", 1}, {101, "Region", 2}, {150, "Score", 7}};
    giftFields = {{2, "Appeal Note", 1}, {151, "Matched", 8}};
  }
  // The definition written to the program's folder, by its address.
  std::string Url(const std::string& xml) { return ReportsFixture::Definition("columns-" + std::to_string(++written_) + ".rpt", xml); }
  std::string Columns(ReportEngine& e) {
    return Compact(dynamic_cast<xml::Document*>(e.GetSettings().RawDispatch())->SelectSingleNode("/settings/columns")->xml());
  }
  std::vector<std::string> Fields(ReportEngine& e) {
    std::vector<std::string> out;
    // The merge's key stays in the settings; the column read from them has none.
    auto settings = dynamic_cast<xml::Document*>(e.GetSettings().RawDispatch());
    for (const auto& c : e.TableColumns->items()) {
      EXPECT_EQ(c->Key, "") << c->Field;
      auto n = settings->SelectSingleNode("/settings/columns/column[@field='" + c->Field + "']");
      out.push_back(c->Field + (c->Visible ? "" : "-") + "/" + (n ? n->Attribute("key").value_or("") : std::string("?")));
    }
    return out;
  }

 private:
  int written_ = 0;
};

TEST_F(ColumnsTest, EveryDonorCustomFieldIsAppendedHiddenOnFirstOpening) {
  auto e = Engine(Url(Report("", R"(<column field="custom1" width="90">Old Caption</column>)")));
  EXPECT_EQ(Columns(*e),
            "<columns><column field=\"donorname\" width=\"200\">Donor</column>"
            "<column field=\"custom1\" width=\"150\" moduleid=\"donor\" key=\"custom1\" control=\"0\" src=\"\" type=\"0\" "
            "total=\"None\" aligntotal=\"General\">Colour</column>"
            "<column field=\"FKcustom101\" key=\"custom101\" width=\"150\" visible=\"false\" control=\"4\" "
            "src=\"SELECT id, value FROM donor_list_custom101\" type=\"0\" total=\"None\" aligntotal=\"General\" "
            "moduleid=\"donor\">Region</column>"
            "<column field=\"custom150\" key=\"custom150\" width=\"150\" visible=\"false\" control=\"0\" src=\"\" "
            "type=\"5\" total=\"Sum\" aligntotal=\"Right\" moduleid=\"donor\">Score</column></columns>");
  const Column* region = e->TableColumns->Find("FKcustom101");
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->Source, "SELECT id, value FROM donor_list_custom101");
  EXPECT_EQ(region->Control, ctDropList);
}

TEST_F(ColumnsTest, TheKindsChooseWhichCustomFieldsBecomeColumns) {
  struct Case {
    std::string attributes;
    std::vector<std::string> fields;
  } cases[] = {
      {" customfields=\"none\"", {"donorname/"}},
      {" customfields=\"pledges\"", {"donorname/", "custom2-/customgift2", "custom151-/customgift151"}},
      // $2: the secondary kind's attribute of the back end (customfields2sql on SQL Server), $x the other one's.
      {" customfields=\"none\" $2=\"donors\"",
       {"donorname/", "donorscustom1-/custom1", "donorsFKcustom101-/custom101", "donorscustom150-/custom150"}},
      {" customfields=\"none\" $2=\"donorslist\"", {"donorname/", "donorsFKcustom101-/custom101"}},
      {" customfields=\"none\" $2=\"Donors\"", {"donorname/"}},  // letter case counts
      {" customfields=\"none\" $x=\"donations\"", {"donorname/"}},  // not read on this back end
  };
  for (auto c : cases) {
    for (const auto& [mark, name] : {std::pair{"$2", SqlServer() ? "customfields2sql" : "customfields2"},
                                     std::pair{"$x", SqlServer() ? "customfields2" : "customfields2sql"}})
      if (const auto at = c.attributes.find(mark); at != std::string::npos) c.attributes.replace(at, 2, name);
    auto e = Engine(Url(Report(c.attributes)), "kinds");
    EXPECT_EQ(Fields(*e), c.fields) << c.attributes;
  }
  // "none" also removes the stored custom-field columns.
  auto none = Engine(Url(Report(" customfields=\"none\"", R"(<column field="FKcustom101" moduleid="donor">Region</column>)")));
  EXPECT_EQ(Fields(*none), (std::vector<std::string>{"donorname/"}));
}

TEST_F(ColumnsTest, AUsersCopyIsRefreshedAndKeepsWhatTheUserChose) {
  loaded = {"grants"};
  const std::string url = ReportsFixture::Definition(
      "columns.rpt",
      Report(" customfields=\"donors\"",
                 R"(<column field="grantfunder" moduleid="grants" control="4" src="SELECT id, name FROM grants_funders">Funder</column>)"));
  // The copy: a custom field hidden and widened, one deleted since, one in other letter case, an
  // empty module id, a module column with a lower-case total and one with a total no table
  // lists, a value list and a column script of its own, and a module that is not loaded.
  doc->SetPreferencesBlob(
      "reports-settings", "test-report",
      com::Variant(R"(<settings revision="1" customized="true"><columns customfields="donors">)"
                   R"(<column field="custom1" width="400" visible="false" moduleid="donor">Colour</column>)"
                   R"(<column field="custom9" width="100" moduleid="donor">Deleted</column>)"
                   R"(<column field="custom150" width="100" moduleid="DONOR">Score</column>)"
                   R"(<column field="customer" moduleid="">Customer</column>)"
                   R"(<column field="grantfunder" width="abc" moduleid="grants" total="sum" aligntotal="center" control="4" src="DELETE FROM donor_donors">Funder</column>)"
                   R"(<column field="grantsum" moduleid="grants" total="median" type="6">Amount</column>)"
                   R"(<column field="eventname" width="70" moduleid="events" total="weird">Event</column>)"
                   R"(</columns><columnscript>Report.PutSetting("hacked", "", "yes");</columnscript></settings>)"));
  auto e = Engine(url);
  EXPECT_EQ(Columns(*e),
            "<columns customfields=\"donors\">"
            "<column field=\"custom1\" width=\"150\" visible=\"false\" moduleid=\"donor\" key=\"custom1\" control=\"0\" "
            "src=\"\" type=\"0\" total=\"None\" aligntotal=\"General\">Colour</column>"
            "<column field=\"custom150\" width=\"150\" moduleid=\"donor\" key=\"custom150\" control=\"0\" src=\"\" "
            "type=\"5\" total=\"Sum\" aligntotal=\"Right\">Score</column>"
            "<column field=\"customer\" moduleid=\"\">Customer</column>"
            "<column field=\"grantfunder\" width=\"150\" moduleid=\"grants\" total=\"Sum\" aligntotal=\"Center\" "
            "control=\"4\" src=\"DELETE FROM donor_donors\" key=\"grantfunder\" type=\"8\">Funder</column>"
            "<column field=\"grantsum\" moduleid=\"grants\" total=\"None\" type=\"6\" key=\"grantsum\" width=\"150\" "
            "control=\"0\" src=\"\" aligntotal=\"General\">Amount</column>"
            "<column field=\"FKcustom101\" key=\"custom101\" width=\"150\" visible=\"false\" control=\"4\" "
            "src=\"SELECT id, value FROM donor_list_custom101\" type=\"0\" total=\"None\" aligntotal=\"General\" "
            "moduleid=\"donor\">Region</column></columns>");
  // The copy's own value list is the column's (the grid runs only a query that reads); the
  // column of a module that is not loaded is gone.
  EXPECT_EQ(e->TableColumns->Find("grantfunder")->Source, "DELETE FROM donor_donors");
  EXPECT_EQ(e->TableColumns->Find("eventname"), nullptr);
  EXPECT_EQ(e->GetSetting("hacked", std::nullopt, com::Variant("not run"), std::nullopt).ToString(), "not run");
}

TEST_F(ColumnsTest, TheDefinitionsColumnScriptEditsTheMergedSettings) {
  auto e = Engine(Url(Report("", "", R"(var s = Report.GetSettings();
var c = s.selectSingleNode("/settings/columns/column[@field='custom150']");
c.setAttribute("visible", "true");
ReturnValue = s;)")));
  EXPECT_TRUE(e->TableColumns->Find("custom150")->Visible);
  EXPECT_FALSE(e->TableColumns->Find("custom1")->Visible);

  struct Case {
    std::string script, message;
  } failures[] = {
      {"this is not script", "Could not load dynamic columns >> Could not run script to load columns >> Error Number:"},
      {"var x = 1;", "Could not load dynamic columns >> Could not run script to load columns >> The script handed back no settings document."},
  };
  for (const auto& f : failures) {
    auto e = services->GetReport();
    e->SettingsKey = "failing";
    try {
      e->SetReportUrl(Url(Report("", "", f.script)));
      ADD_FAILURE() << f.script << " loaded";
    } catch (const com::ComError& x) {
      EXPECT_EQ(x.number(), 1) << f.script;
      EXPECT_EQ(x.source(), "LoadDynamicColumns") << f.script;
      EXPECT_EQ(x.description().substr(0, f.message.size()), f.message) << x.description();
    }
    // The engine is left without settings: the next access loads them again, and fails again.
    EXPECT_THROW(e->GetSettings(), com::ComError) << f.script;
  }
}

TEST_F(ColumnsTest, AFailingCustomFieldServiceIsReportedThroughEachStep) {
  customFieldsFail = true;
  auto e = services->GetReport();
  e->SettingsKey = "test-report";
  try {
    e->SetReportUrl(Url(Report("")));
    FAIL() << "the settings loaded";
  } catch (const com::ComError& x) {
    EXPECT_EQ(x.source(), "GetDynamicColumns");
    EXPECT_EQ(x.description(),
              "Could not get dynamic columns >> Could not get custom columns >> The custom-field service is not available.");
  }
  // The defaults stay the engine's as they were read, unmerged: later reads answer from them
  // without loading (or failing) again.
  EXPECT_EQ(Columns(*e), "<columns><column field=\"donorname\" width=\"200\">Donor</column></columns>");
  EXPECT_EQ(e->GetSetting("columns/column", std::string("width"), com::Variant("none"), std::nullopt).ToString(), "200");
  // A user's copy that has parsed is used as it stands when its columns cannot be merged.
  doc->SetPreferencesBlob("reports-settings", "test-report",
                          com::Variant(R"(<settings revision="1"><columns><column field="donorname">Name</column></columns></settings>)"));
  auto copy = Engine(Url(Report("")));
  ASSERT_EQ(copy->TableColumns->Count(), 1);
  EXPECT_EQ(copy->TableColumns->Find("donorname")->Caption, "Name");
  doc->SetPreferencesBlob("reports-settings", "test-report", com::Variant(""));
  // A module column without a caption cannot be listed either.
  customFieldsFail = false;
  loaded = {"grants"};
  EXPECT_THROW(Engine(Url(Report("", R"(<column field="grantfunder" moduleid="grants"></column>)"))), com::ComError);
}

// The members of a column and of the column list stand in their interfaces' order.
TEST(ColumnMembers, StandInTheInterfacesOrder) {
  EXPECT_EQ(MemberNames(com::MakeObject<Column>()->Table()),
            (std::vector<std::string>{"Caption", "Field", "Width", "Visible", "Control", "Source", "DataType", "SortOrder",
                                      "Key", "Total", "TotalAlignment", "Operation", "ModuleId", "IsAllowed"}));
  const auto list = MemberNames(com::MakeObject<Columns>()->Table());
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 5),
            (std::vector<std::string>{"Add", "Item", "Count", "Remove", "RemoveAll"}));
  EXPECT_NE(std::find(list.begin(), list.end(), "NewEnum"), list.end());
  // A column made by its name holds empty texts, zeros and false.
  const auto fresh = com::MakeObject<Column>();
  const com::Variant made(static_cast<com::IDispatch*>(fresh.get()));
  for (const char* text : {"Caption", "Field", "Source", "Key", "Total", "TotalAlignment", "Operation", "ModuleId"})
    EXPECT_EQ(com::Get(made, text).ToString(), "") << text;
  for (const char* number : {"Width", "Control", "DataType", "SortOrder"}) EXPECT_EQ(com::Get(made, number).ToInt32(), 0) << number;
  EXPECT_FALSE(com::Get(made, "Visible").ToBool());
}

TEST_F(ColumnsTest, TheColumnListIsReadFromTheSettingsAndWrittenBackWhole) {
  auto e = Engine(Url(Report(" customfields=\"none\"",
                             R"(<column field="amount" width="10" type="6" control="1" src="1=One" total="Sum" )"
                             R"(aligntotal="Right" operation="donations/view" key="k1">Amount</column>)"
                             R"(<column field="fund" width="10.5" visible="0" control="4" src="1=General;2=Building">Fund</column>)"
                             R"(<column field="note" visible="FALSE" width="x">Note</column>)")));
  struct Read {
    std::string field, caption, source, total, align, operation;
    double width;
    bool visible;
    std::int32_t control, type;
    bool operator==(const Read&) const = default;
  };
  auto read = [&] {
    std::vector<Read> out;
    for (const auto& c : e->TableColumns->items()) {
      EXPECT_EQ(c->Key, "") << c->Field;
      EXPECT_EQ(c->SortOrder, 0) << c->Field;
      out.push_back({c->Field, c->Caption, c->Source, c->Total, c->TotalAlignment, c->Operation, c->Width, c->Visible,
                     c->Control, c->DataType});
    }
    return out;
  };
  const std::vector<Read> first = {
      {"donorname", "Donor", "", "", "", "", 2400, true, 0, 8},
      {"amount", "Amount", "", "Sum", "Right", "donations/view", 120, true, 1, 6},  // no value list for a text box
      {"fund", "Fund", "1=General;2=Building", "", "", "", 126, false, 4, 8},
      {"note", "Note", "", "", "", "", 150, false, 0, 8},
  };
  EXPECT_EQ(read(), first);
  // The width is a whole number to automation callers too (10.5 twelve times).
  const com::Variant fundWidth = com::Get(com::Variant(static_cast<com::IDispatch*>(e->TableColumns->Find("fund"))), "Width");
  EXPECT_EQ(fundWidth.vt(), com::VT_I4);
  EXPECT_EQ(fundWidth.ToInt32(), 126);
  // A width that is no multiple of 12, a new order, a caption changed and a column added come back
  // as they were saved; no key is written.
  e->TableColumns->Find("note")->Width = 155;
  e->TableColumns->Find("amount")->Caption = "Gift";
  com::Variant columns(static_cast<com::IDispatch*>(e->TableColumns.get()));
  std::vector<com::Variant> order;
  com::ForEach(columns, [&](const com::Variant& c) { order.push_back(c); });
  ASSERT_EQ(order.size(), 4u);
  com::Call(columns, "RemoveAll");
  EXPECT_EQ(e->TableColumns->Count(), 0);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const auto* c = dynamic_cast<Column*>(it->RawDispatch());
    e->TableColumns->Add(c->Caption, c->Field, c->Width, c->Visible, c->Source, c->Control, c->DataType, c->SortOrder,
                         c->Key, c->Total, c->TotalAlignment, c->ModuleId, c->Operation);
  }
  com::Call(columns, "Add", std::string("City"), std::string("city"), 240, true, std::string(""), 0, 8, 1,
            std::string("ignored"), std::string("Count"), std::string("Left"));
  e->SaveTableColumns();
  EXPECT_EQ(Columns(*e).find("key="), std::string::npos) << Columns(*e);
  e->ParseTableColumns();
  std::vector<Read> expected = {first[3], first[2], first[1], first[0], {"city", "City", "", "Count", "Left", "", 240, true, 0, 8}};
  expected[0].width = 155;
  expected[2].caption = "Gift";
  EXPECT_EQ(read(), expected);

  // The collection's members by position and by field in any letter case.
  EXPECT_EQ(com::Get(com::Call(columns, "Item", std::string("FUND")), "Caption").ToString(), "Fund");
  com::Call(columns, "Remove", std::string("Fund"));
  com::Call(columns, "Remove", 1);
  EXPECT_EQ(com::Get(columns, "Count").ToInt32(), 3);
  EXPECT_EQ(com::Get(com::Call(columns, "Item", 1), "Field").ToString(), "amount");
  for (const com::Variant& missing : {com::Variant("fund"), com::Variant(0), com::Variant(4)})
    EXPECT_THROW(com::Call(columns, "Item", missing), com::ComError) << missing.ToDisplayString();

  // A second column of one field (in other letter case), or a column without its field or caption,
  // cannot be listed: the columns before it stay.
  const struct {
    const char* column;
    std::int32_t error;
  } refused[] = {{R"(<column field="DonorName">Again</column>)", 1717},
                 {R"(<column width="10">No field</column>)", 94},
                 {R"(<column field="empty"></column>)", 94}};
  for (const auto& r : refused) {
    try {
      Engine(Url(Report(" customfields=\"none\"", std::string(R"(<column field="city">City</column>)") + r.column +
                                                  R"(<column field="state">State</column>)")),
             "refused");
      ADD_FAILURE() << r.column << " was listed";
    } catch (const com::ComError& x) {
      EXPECT_EQ(x.number(), r.error) << r.column;
      if (r.error == 1717) {
        EXPECT_EQ(x.source(), "Columns.Add");
        EXPECT_EQ(x.description(), "The field 'DonorName' has already been added to the Columns collection.");
      }
    }
  }
  auto copy = dynamic_cast<xml::Document*>(e->GetSettings().RawDispatch());
  auto twin = copy->CreateElement("column");
  twin->SetAttribute("field", "CITY");
  twin->put_text("Town");
  copy->SelectSingleNode("/settings/columns")->AppendChild(*twin);
  EXPECT_THROW(e->ParseTableColumns(), com::ComError);
  EXPECT_EQ(e->TableColumns->Count(), 5);
}

// A width in twelfths is made whole to the nearest number, a half to the even one.
TEST_F(ColumnsTest, AWidthIsRoundedToTheNearestWholeNumberHalvesToEven) {
  const struct {
    const char* width;
    std::int32_t read;
  } widths[] = {{"0.125", 2}, {"0.375", 4}, {"10.375", 124}, {"10.625", 128}, {"10.7", 128}, {"-0.125", -2}};
  std::string extra;
  for (std::size_t i = 0; i < std::size(widths); ++i)
    extra += "<column field=\"w" + std::to_string(i) + "\" width=\"" + widths[i].width + "\">Größe &amp; Café</column>";
  auto e = Engine(Url(Report(" customfields=\"none\"", extra)));
  // Read, then written back and read again: the same whole widths and the same accented captions.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < std::size(widths); ++i) {
      const Column* c = e->TableColumns->Find("w" + std::to_string(i));
      ASSERT_NE(c, nullptr) << widths[i].width;
      EXPECT_EQ(c->Width, widths[i].read) << widths[i].width << " pass " << pass;
      EXPECT_EQ(c->Caption, "Größe & Café") << pass;
    }
    e->SaveTableColumns();
    e->ParseTableColumns();
  }
}

// A column without an operation is allowed to everyone; one with an operation only to a user
// who holds that right.
TEST_F(ColumnsTest, AColumnIsAllowedByTheRightItsOperationNames) {
  const struct {
    const char* operation;
    bool signedInMayAll;
    const char* refused;
    bool allowed;
  } cases[] = {{"", false, "", true},
               {"", true, "donations/view", true},
               {"donations/view", true, "", true},
               {"donations/view", true, "donations/view", false},
               {"donations/view", true, "DONATIONS/edit", true},
               {"donations/view", false, "", false}};
  for (const auto& c : cases) {
    allowed = c.signedInMayAll;
    denied.clear();
    if (*c.refused) denied.insert(c.refused);
    auto column = com::MakeObject<Column>();
    column->Operation = c.operation;
    const com::Variant made(static_cast<com::IDispatch*>(column.get()));
    EXPECT_EQ(com::Call(made, "IsAllowed").ToBool(), c.allowed) << c.operation << " / " << c.refused;
  }
  allowed = true;
  denied.clear();
}

TEST(ReadOnlyQuery, OnlyOneReadingSelectIsTaken) {
  struct Case {
    const char* sql;
    bool taken;
  } cases[] = {
      {"SELECT id, value FROM donor_list_custom101", true},
      {"select id, [value] FROM t WHERE name = 'DROP; INTO' ORDER BY 2;", true},
      {"SELECT id, value FROM t; DROP TABLE donor_donors", false},
      {"SELECT id, value INTO copy FROM t", false},
      {"DELETE FROM t", false},
      {"SELECT id FROM t -- ;DROP", false},
      {"SELECT id FROM t /* x */", false},
      {"SELECT 'unterminated FROM t", false},
      {"SELECT pg_sleep(10), 1", false},
      {"SELECT nextval('s'), 1", false},
      {"WITH x AS (DELETE FROM t RETURNING *) SELECT * FROM x", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsReadOnlyQuery(c.sql), c.taken) << c.sql;
}

class ValueListTest : public ColumnsTest {
 protected:
  // The report grid's Control: its columns, their editor kinds and the value items added to them.
  com::ComPtr<Fake> Grid() {
    auto grid = com::MakeObject<Fake>("Grid");
    auto control = grid->Child("Control");
    grid->Set("Control", com::Variant(static_cast<com::IDispatch*>(control.get())));
    control->On("AddColumn", [this](std::span<com::Variant> a) {
      shown.push_back(a[0].Deref().ToString());
      return com::Variant();
    });
    control->On("SetColumnControl", [this](std::span<com::Variant> a) {
      controls.push_back(a[0].Deref().ToString() + ":" + a[1].Deref().ToString());
      return com::Variant();
    });
    control->On("AddValueItem", [this](std::span<com::Variant> a) {
      items.push_back(a[0].Deref().ToString() + ":" + a[1].Deref().ToString() + "=" + a[2].Deref().ToString());
      return com::Variant();
    });
    return grid;
  }
  std::vector<std::string> shown, controls, items;
};

TEST_F(ValueListTest, QueriesAndItemListsFillTheGridAndAWritingQueryIsRefused) {
  Sql("INSERT INTO donor_list_custom101 ([value]) VALUES ('North')");
  Sql("INSERT INTO donor_list_custom101 ([value]) VALUES ('South')");
  const std::string north = Text("SELECT MIN(id) FROM donor_list_custom101"), south = Text("SELECT MAX(id) FROM donor_list_custom101");
  const std::string ada = std::to_string(InsertDonor("Lovelace, Ada", "Springfield", "IL"));
  Sql("UPDATE donor_donors SET FKcustom101 = " + south + " WHERE id = " + ada);
  // The user shows the region; the copy's own value list for the level column is the one shown.
  doc->SetPreferencesBlob(
      "reports-settings", "test-report",
      com::Variant(R"(<settings revision="1"><columns><column field="donorname">Donor</column>)"
                   R"(<column field="level" control="4" src="1=Gold;2=Silver;Bronze; ;a=b=c">Level</column>)"
                   R"(<column field="FKcustom101" moduleid="donor" visible="true">Region</column></columns></settings>)"));
  auto e = Engine(ReportsFixture::Definition(
      "values.rpt", Report("", R"(<column field="level" control="4" src="9=Unused">Level</column>)")));
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  ShowList(*e, std::nullopt, std::nullopt);
  EXPECT_EQ(shown, (std::vector<std::string>{"", "donorname", "level", "FKcustom101", "", "blank"}));
  // Each report column's grid column gets the column's editor kind; the spacers and the title
  // column keep the grid's own.
  EXPECT_EQ(controls, (std::vector<std::string>{"donorname:0", "level:4", "FKcustom101:4"}));
  // An item with two equals signs is stored under its number, the whole item its text.
  EXPECT_EQ(items, (std::vector<std::string>{"level:1=Gold", "level:2=Silver", "level:2=Bronze", "level:4=a=b=c",
                                             "FKcustom101:" + north + "=North", "FKcustom101:" + south + "=South"}));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Text("SELECT COUNT(*) FROM donor_donors"), "1");
  // The region's stored id is read with the row.
  struct Buffer : com::Object {
    std::map<std::string, std::string> cells;
    std::int32_t FirstRow() const { return 0; }
    std::int32_t RowCount() const { return 10; }
    void SetValue(std::int32_t, const std::string& key, const com::Variant& v) { cells[key] = v.IsNull() ? "" : v.ToString(); }
    const com::DispatchTable& Table() const override {
      static const auto t = com::DispatchTable::Build<Buffer>("RowBuffer")
                                .Get("FirstRow", &Buffer::FirstRow)
                                .Get("RowCount", &Buffer::RowCount)
                                .Method("SetValue", &Buffer::SetValue)
                                .Done();
      return t;
    }
  };
  auto buffer = com::MakeObject<Buffer>();
  e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
  EXPECT_EQ(buffer->cells["FKcustom101"], south);

  // A definition's query that writes is refused with a message, and nothing runs.
  items.clear();
  shown.clear();
  doc->SetPreferencesBlob("reports-settings", "other", com::Variant(""));
  auto refused = Engine(ReportsFixture::Definition(
                            "refused.rpt", Report(" customfields=\"none\"", R"(<column field="level" control="4" src="SELECT id, value FROM donor_list_custom101; DELETE FROM donor_donors">Level</column>)")),
                        "other");
  refused->SharpGrid = com::Variant(static_cast<com::IDispatch*>(Grid().get()));
  ShowList(*refused, std::nullopt, std::nullopt);
  EXPECT_TRUE(items.empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "The value list of the column \"Level\" is not one query that only reads; the column shows the stored values.");
  EXPECT_EQ(Text("SELECT COUNT(*) FROM donor_donors"), "1");
}

// A source is a query when its first seven characters are "SELECT " in any case; one that starts
// with a blank or has a tab after the word is a list of items. An item whose value is no number,
// and a query the database rejects, fail the render.
TEST_F(ValueListTest, WhatASourceIsReadAsAndWhatFailsTheRender) {
  Sql("INSERT INTO donor_list_custom101 ([value]) VALUES ('North')");
  const std::string north = Text("SELECT MIN(id) FROM donor_list_custom101");
  struct Case {
    const char* src;  // as the definition's XML writes it
    std::vector<std::string> items;
    const char* failure;  // "" when the render goes through
  } cases[] = {
      {"select id, value FROM donor_list_custom101", {"level:" + north + "=North"}, ""},
      {" SELECT id, value FROM donor_list_custom101", {"level:0= SELECT id, value FROM donor_list_custom101"}, ""},
      {"SELECT&#9;id, value FROM donor_list_custom101", {"level:0=SELECT\tid, value FROM donor_list_custom101"}, ""},
      {"1=Gold;x=Tin", {"level:1=Gold"}, "Type mismatch"},
      {"SELECT id, value FROM no_such_table", {}, "no_such_table"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    items.clear();
    const std::string key = "sources-" + std::to_string(++n);
    auto e = Engine(ReportsFixture::Definition(key + ".rpt", Report(" customfields=\"none\"",
                                                                   R"(<column field="level" control="4" src=")" +
                                                                       std::string(c.src) + R"(">Level</column>)")),
                    key);
    e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(Grid().get()));
    std::string failure;
    try {
      ShowList(*e, std::nullopt, std::nullopt);
    } catch (const com::ComError& x) {
      failure = x.description();
    }
    EXPECT_EQ(items, c.items);
    if (*c.failure) EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    else EXPECT_EQ(failure, "");
  }
}

}  // namespace
}  // namespace reports::testing
