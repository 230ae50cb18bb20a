// The criterion editor against a small builder schema and host doubles: for every kind of
// criterion the context it stores, its description and whether it is complete (as a table),
// contexts read back, refused contexts that leave the editor as it was, the SQL text, the
// checked-list limits, the date presets with a unit count, and the field-compare menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "bvcontrols/QueryBuilderDetails.h"
#include "com/error.h"
#include "com/late.h"
#include "fakes.h"
#include "procedures/date_presets.h"
#include "web/fake_control_site.h"
#include "bvcontrols/DropdownControl.h"
#include "xml/document.h"

namespace bvcontrols::test {
namespace {

constexpr const char* kSchema = R"(<builder>
 <action type="0"><type id="donors" entry="donor_donors">
  <groups><group id="gifts" name="Gifts"/><group id="secret" name="Secret" operation="admin/secret"/>
   <group id="money" name="Money"/><group id="custom" name="Custom"/></groups>
  <category id="total" group="gifts" type="currency"><name>Total Given</name><sql>agg.total</sql></category>
  <category id="largest" group="gifts" type="currency"><name>Largest Gift</name><sql>agg.largest</sql></category>
  <category id="last" group="gifts" type="currency" moduleid="donations"><name>Last Gift</name><sql>agg.last</sql></category>
  <category id="anygift" group="gifts" type="currency" compare="no"><name>Gift Amount</name><sql>gift.any</sql></category>
  <category id="hidden" group="secret" type="currency"><name>Hidden</name><sql>x</sql></category>
  <category id="avg" group="money" type="currency"><name>Average</name><sql>agg.avg</sql></category>
  <category id="count" group="money" type="number"><name>Count</name><sql>agg.n</sql></category>
  <category id="nogroup" type="text"><name>No Group</name><sql>t.a</sql></category>
  <category id="lost" group="nowhere" type="text"><name>Lost</name><sql>t.b</sql></category>
  <category id="noname" group="gifts" type="text"><sql>t.c</sql></category>
 </type></action>
 <action type="common"><type id="common" name="common">
  <category id="cf1" group="custom" type="currency"><name>Pledged</name><sql>cf.pledged</sql></category>
 </type></action></builder>)";

Variant Element(const std::string& xml) {
  auto doc = com::MakeObject<xml::Document>();
  EXPECT_TRUE(doc->LoadXml(xml)) << xml;
  return com::Get(doc, "documentElement");
}

std::string Category(const std::string& type, const std::string& extra, const std::string& details = {},
                     const std::string& sql = "X") {
  return "<category id=\"C1\" type=\"" + type + "\" " + extra + "><name>Field</name><description>Field %s</description>" +
         "<details>" + details + "</details><sql>" + sql + "</sql></category>";
}

class QueryBuilderTest : public ::testing::Test {
 protected:
  QueryBuilderTest() {
    schema = com::MakeObject<xml::Document>();
    schema->LoadXml(kSchema);
    host.schema->Set("Dom", Variant(schema));
    host.documentType = 0;
    host.builderContext->On("CreateDescriptionMacro", [](std::span<Variant> a) {
      const std::string t = a[1].ToString();
      return Variant("#" + t + "#" + a[0].ToString() + "#/" + t + "#");
    });
    host.document->On("Execute", [this](std::span<Variant> a) {
      executed.push_back(a[0].ToString());
      if (failDates) throw com::ComError(com::E_FAIL, "db", "bad expression");
      return Rows({"d"}, {{Variant::FromDate(45500)}});
    });
    auto fiscal = MakeFake();
    fiscal->Set("defaultvalue", Variant("7"));
    host.defaults->On("GetDefaultValueByKey", [fiscal](std::span<Variant>) { return Variant(fiscal); });
    host.provider->On("ReplaceFiscalYearMacros", [](std::span<Variant> a) { return a[0]; });
    editor = com::MakeObject<QueryBuilderDetails>();
    site = std::make_shared<web::FakeControlSite>();
    site->Load(*editor, "QB1");
    editor->Initialize(host.App(), Variant("donors"));
  }

 public:
  void Input(const char* name, Variant index = {}, Variant value = {}) { editor->UserInput(name, index, value); }
  int ChangedCount() const {
    int n = 0;
    for (const auto& e : site->events) n += e.name == "Changed";
    return n;
  }

 protected:
  Host host;
  com::ComPtr<xml::Document> schema;
  com::ComPtr<QueryBuilderDetails> editor;
  std::shared_ptr<web::FakeControlSite> site;
  std::vector<std::string> executed;
  bool failDates = false;
};

struct CriterionCase {
  const char* name;
  std::string category;
  std::function<void(QueryBuilderTest&)> act;
  std::string context, description;
  bool complete;
};

class Criteria : public QueryBuilderTest, public ::testing::WithParamInterface<CriterionCase> {};

TEST_P(Criteria, ContextDescriptionAndCompleteness) {
  const auto& c = GetParam();
  editor->SetCategory(Element(c.category));
  c.act(*this);
  EXPECT_EQ(editor->GetContext().ToString(), c.context);
  EXPECT_EQ(editor->GetFormattedDescription().ToString(), c.description);
  EXPECT_EQ(editor->IsComplete().ToBool(), c.complete);
  // The stored context puts the same inputs back into a fresh editor.
  auto again = com::MakeObject<QueryBuilderDetails>();
  again->Initialize(host.App(), Variant("donors"));
  again->SetCategory(Element(c.category));
  again->SetContext(Variant(c.context));
  EXPECT_EQ(again->GetContext().ToString(), c.context);
}

const std::string kStates = Category("list", "subtype=\"array\"", "10;MA;20;NH;30;VT", "state = \"%s\"");
// The states list with one more part of the category (its base or default text).
std::string StatesWith(const std::string& part) {
  std::string c = kStates;
  return c.insert(c.rfind("</category>"), part);
}
const std::string kLastXDays =
    R"(5:DateAdd("d",{XUNITVALUE}*-1,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))";
const std::string kCurrentYear =
    R"(5:DateAdd("d",-(Day(Date())-1),dateAdd("m",-(Month(Date())-1),Date())):DateAdd("s",-1,DateAdd("yyyy",1,dateAdd("m",-(Month(Date())-1),DateAdd("d",-(Day(Date())-1),Date())))))";

INSTANTIATE_TEST_SUITE_P(
    Kinds, Criteria,
    ::testing::Values(
        CriterionCase{"ListSomeChecked", kStates,
                      [](auto& q) { q.Input("ListList", Variant(0), Variant(0)); q.Input("ListList", Variant(2), Variant(0)); },
                      "C1:10:30", "Field 'MA' or 'VT'", true},
        CriterionCase{"ListAllChecked", kStates, [](auto& q) { q.Input("ListAll"); }, "C1:all", "Field *ALL*", true},
        CriterionCase{"ListNoneChecked", kStates, [](auto&) {}, "C1", "Field blank", true},
        CriterionCase{"CurrencyBetween", Category("currency", ""),
                      [](auto& q) {
                        q.Input("CurrencyRadio", Variant(2));
                        q.Input("CurrencyEdit1", {}, Variant("$10"));
                        q.Input("CurrencyEdit2", {}, Variant("250.5"));
                      },
                      "C1:2:10:250.5", "Field is between #6#$10#/6# and #6#250.5#/6#", true},
        CriterionCase{"CurrencyEqualWithoutAValue", Category("currency", ""), [](auto&) {}, "C1:6:0:0",
                      "Field is equal to #6##/6#", false},
        CriterionCase{"NumberAsTyped", Category("number", ""), [](auto& q) { q.Input("NumberEdit1", {}, Variant("1,200")); },
                      "C1:6:1,200:", "Field is equal to #5#1,200#/5#", true},
        CriterionCase{"DoubleLessThan", Category("double", ""),
                      [](auto& q) { q.Input("NumberRadio", Variant(0)); q.Input("NumberEdit1", {}, Variant("2.50")); },
                      "C1:0:2.50:", "Field is less than #5#2.50#/5#", true},
        CriterionCase{"CustomDateOn", Category("date", ""),
                      [](auto& q) { q.Input("Combobox1", Variant(1)); q.Input("DateEdit1", {}, Variant("3/5/2024")); },
                      "C1:0:3/5/2024::0:0", "Field is on #7#3/5/2024#/7#", true},
        CriterionCase{"CustomDatesBetweenReversed", Category("date", ""),
                      [](auto& q) {
                        q.Input("Combobox1", Variant(1));
                        q.Input("DateRadio", Variant(3));
                        q.Input("DateEdit1", {}, Variant("12/31/2024"));
                        q.Input("DateEdit2", {}, Variant("1/1/2024"));
                      },
                      "C1:3:12/31/2024:1/1/2024:0:0", "Field is between #7#12/31/2024#/7# and #7#1/1/2024#/7#", false},
        CriterionCase{"UnitPresetApplied", Category("date", ""),
                      [](auto& q) {
                        q.Input("Combobox1", Variant(24));
                        q.Input("UnitNumber", {}, Variant("30"));
                        q.Input("GoButton");
                      },
                      "C1:" + kLastXDays + ":0:30", "Field is 'Last X Days' (30 days)", true},
        CriterionCase{"PresetWithoutUnit", Category("date", ""), [](auto& q) { q.Input("Combobox1", Variant(6)); },
                      "C1:" + kCurrentYear + ":0:0", "Field is 'Current Year'", true},
        CriterionCase{"Match", Category("match", ""), [](auto& q) { q.Input("MatchEdit", {}, Variant("Rich*")); }, "C1:Rich*",
                      "Field \"Rich*\"", true},
        CriterionCase{"BoolSecondChoice", Category("bool", "", "Yes;No"), [](auto& q) { q.Input("YesNoRadio1", Variant(1)); },
                      "C1:1", "Field No", true},
        CriterionCase{"UnknownType", Category("colour", ""), [](auto&) {}, "C1", "", false}),
    [](const auto& p) { return std::string(p.param.name); });

// The sentence's edge cases: a list's default text, an empty custom date, the unit count in
// the singular and in lower case after the whole template, and " for any year " with a preset.
TEST_F(QueryBuilderTest, TheDescriptionAppendsTheUnitCountAndTheIgnoredYearAfterTheTemplate) {
  const std::string pastDates =
      "<category id=\"C1\" type=\"date\"><name>Gift Date</name><description>Gift date %s in the past</description>"
      "<details></details><sql>X</sql></category>";
  auto preset = [](int position, const char* count) {
    return [position, count](QueryBuilderTest& q) {
      q.Input("Combobox1", Variant(position));
      if (count) q.Input("UnitNumber", {}, Variant(count));
    };
  };
  const struct {
    const char* name;
    std::string category;
    std::function<void(QueryBuilderTest&)> act;
    std::string description;
  } cases[] = {
      {"list none checked, default text", StatesWith("<description-default>Any state at all</description-default>"),
       [](auto&) {}, "Any state at all"},
      {"list none checked, blank default", StatesWith("<description-default>   </description-default>"), [](auto&) {},
       "Field blank"},
      {"custom date before, empty box", Category("date", ""),
       [](auto& q) { q.Input("Combobox1", Variant(1)); q.Input("DateRadio", Variant(1)); }, "Field is before #7##/7#"},
      {"one month", Category("date", ""), preset(25, "1"), "Field is 'Last X Months' (1 month)"},
      {"three months", Category("date", ""), preset(25, "3"), "Field is 'Last X Months' (3 months)"},
      {"no count typed", Category("date", ""), preset(25, ""), "Field is 'Last X Months' (0 months)"},
      {"fiscal years in lower case", Category("date", ""), preset(34, "2"), "Field is 'X Fiscal Years Ago' (2 fiscal years)"},
      {"after the whole template", pastDates, preset(24, "30"), "Gift date is 'Last X Days' in the past (30 days)"},
      {"any year", Category("date", ""),
       [](auto& q) { q.Input("Combobox1", Variant(5)); q.Input("CheckIgnoreYear", {}, Variant(true)); },
       "Field is 'Current Month' for any year "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    editor->SetCategory(Element(c.category));
    c.act(*this);
    EXPECT_EQ(editor->GetFormattedDescription().ToString(), c.description);
  }
}

// Loading a category puts its panel's first choices in place over whatever the user had set:
// the comparison panels end on "Is equal to" with the details in the first box and the second
// box closed; the number panel takes no decimals for "number" and two for "double".
TEST_F(QueryBuilderTest, LoadingAComparisonCategoryStartsOnIsEqualTo) {
  auto& ui = editor->Children();
  const struct {
    const char* type;
    const char *radio, *first, *second, *label;
    int decimals;
  } cases[] = {{"currency", "CurrencyRadio", "CurrencyEdit1", "CurrencyEdit2", "CurrencyLabel", 0},
               {"number", "NumberRadio", "NumberEdit1", "NumberEdit2", "NumberLabel", 0},
               {"double", "NumberRadio", "NumberEdit1", "NumberEdit2", "NumberLabel", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    editor->SetCategory(Element(Category(c.type, "", "25")));
    Input(c.radio, Variant(2));  // "Is between" opens the second box
    Input(c.second, {}, Variant("99"));
    editor->SetCategory(Element(Category(c.type, "", "25")));
    EXPECT_EQ(ui.panel, c.type == std::string("currency") ? "currency" : "number");
    if (ui.panel == "number") {
      EXPECT_EQ(ui.numberDecimals, c.decimals);
    }
    EXPECT_TRUE(ui.options[c.radio][5].selected);
    EXPECT_FALSE(ui.options[c.radio][2].selected);
    EXPECT_EQ(ui.entries[c.first].text, "25");
    EXPECT_TRUE(ui.entries[c.first].enabled);
    EXPECT_FALSE(ui.entries[c.second].enabled);
    EXPECT_FALSE(ui.labels[c.label].enabled);
  }
}

// A date category starts with no date option, every date input closed and empty, "ignore year"
// cleared and "All Dates" chosen; a type of none of the seven names shows no panel and has no
// condition text.
TEST_F(QueryBuilderTest, LoadingADateCategoryClosesItsInputsAndAnUnknownTypeShowsNoPanel) {
  auto& ui = editor->Children();
  editor->SetCategory(Element(Category("date", "")));
  Input("Combobox1", Variant(1));  // "Custom Dates"
  Input("DateRadio", Variant(3));
  Input("DateEdit1", {}, Variant("1/1/2024"));
  Input("DateEdit2", {}, Variant("2/1/2024"));
  Input("CheckIgnoreYear", {}, Variant(true));
  editor->SetCategory(Element(Category("date", "", "3/3/2024")));
  EXPECT_EQ(ui.panel, "date");
  for (const auto& [index, option] : ui.options["DateRadio"]) {
    EXPECT_FALSE(option.selected) << index;
    EXPECT_FALSE(option.enabled) << index;
  }
  for (const char* box : {"DateEdit1", "DateEdit2"}) {
    EXPECT_FALSE(ui.entries[box].enabled) << box;
    EXPECT_EQ(ui.entries[box].text, "") << box;
  }
  EXPECT_FALSE(ui.labels["DateLabel"].enabled);
  EXPECT_FALSE(ui.checkIgnoreYear.selected);
  ASSERT_EQ(ui.curSel, 0);
  EXPECT_EQ(ui.presets[0].first, "All Dates");

  editor->SetCategory(Element(Category("Colour", "")));
  EXPECT_EQ(ui.panel, "");
  EXPECT_EQ(editor->GetFormattedSql().ToString(), "");
}

TEST_F(QueryBuilderTest, AUnitPresetIsIncompleteUntilItsCountIsApplied) {
  editor->SetCategory(Element(Category("date", "")));
  Input("Combobox1", Variant(30));  // "X Days Ago"
  auto& ui = editor->Children();
  EXPECT_EQ(ui.labels["UnitNumberLabel"].caption, "Number of days:");
  EXPECT_EQ(ui.entries["UnitNumber"].backColor, QueryBuilderDetails::kNeedCount);
  EXPECT_FALSE(ui.labels["GoButton"].enabled);
  EXPECT_FALSE(editor->IsComplete().ToBool());
  // The count takes the keyboard focus once, when the preset is picked.
  EXPECT_NE(site->patches.back().find(R"("focus":"UnitNumber")"), std::string::npos);
  Input("UnitNumber", {}, Variant("5"));
  EXPECT_NE(site->patches.back().find(R"("focus":"")"), std::string::npos);
  EXPECT_TRUE(ui.labels["GoButton"].enabled);
  Input("GoButton");
  EXPECT_TRUE(editor->IsComplete().ToBool());
  EXPECT_EQ(ui.entries["UnitNumber"].backColor, QueryBuilderDetails::kCountApplied);
  EXPECT_EQ(executed.at(0), R"(SELECT DateAdd("d",5*-1,Date()))");
  Input("Combobox1", Variant(34));  // "X Fiscal Years Ago"
  EXPECT_EQ(ui.labels["UnitNumberLabel"].caption, "Number of fiscal years:");
}

// Loading a date category clears "ignore year"; clearing a ticked box tells the page as a
// click would, before the load's own change.
TEST_F(QueryBuilderTest, LoadingADateCategoryClearsIgnoreYearAsAClick) {
  for (bool ticked : {false, true}) {
    editor->SetCategory(Element(Category("date", "")));
    Input("Combobox1", Variant(1));  // "Custom Dates"
    if (ticked) Input("CheckIgnoreYear", {}, Variant(true));
    site->events.clear();
    editor->SetCategory(Element(Category("date", "")));
    EXPECT_FALSE(editor->Children().checkIgnoreYear.selected);
    EXPECT_EQ(ChangedCount(), ticked ? 2 : 1) << "ticked " << ticked;
  }
}

TEST_F(QueryBuilderTest, AnExpressionTheDatabaseRefusesLeavesTheCountToBeFixed) {
  editor->SetCategory(Element(Category("date", "")));
  Input("Combobox1", Variant(24));
  Input("UnitNumber", {}, Variant("3"));
  failDates = true;
  Input("GoButton");
  EXPECT_EQ(host.messages["MsgBox"], "The number entered is not valid and the from and to dates cannot be determined.");
  EXPECT_FALSE(editor->UnitRangeApplied());
  EXPECT_EQ(editor->Children().entries["UnitNumber"].backColor, QueryBuilderDetails::kNeedCount);
}

// A unit preset's count decides the range: a year or more between the two dates takes the
// "ignore year" option away; the "All Dates Through" presets evaluate only their end; Go with
// a count of 0 evaluates nothing and still tells the page.
TEST_F(QueryBuilderTest, TheCountOfAUnitPresetDecidesTheRangeAndIgnoreYear) {
  // The database's answer: today for an end, and for "Last X Months" a start X months back.
  host.document->On("Execute", [this](std::span<Variant> a) {
    const std::string sql = a[0].ToString();
    executed.push_back(sql);
    double day = 45500;
    if (sql.find("DateAdd(\"m\",18*-1") != std::string::npos) day -= 548;
    if (sql.find("DateAdd(\"m\",6*-1") != std::string::npos) day -= 183;
    return Rows({"d"}, {{Variant::FromDate(day)}});
  });
  auto& ui = editor->Children();
  editor->SetCategory(Element(Category("date", "")));
  struct Case { int count; bool ignoreYear; };
  for (const Case c : {Case{18, false}, Case{6, true}}) {
    Input("Combobox1", Variant(25));  // "Last X Months"
    Input("CheckIgnoreYear", {}, Variant(true));
    Input("UnitNumber", {}, Variant(std::to_string(c.count)));
    Input("GoButton");
    EXPECT_TRUE(editor->UnitRangeApplied()) << c.count;
    EXPECT_EQ(ui.checkIgnoreYear.enabled, c.ignoreYear) << c.count;
    EXPECT_EQ(ui.checkIgnoreYear.selected, c.ignoreYear) << c.count;
  }

  Input("Combobox1", Variant(45));  // "All Dates Through X Days Ago"
  Input("UnitNumber", {}, Variant("3"));
  executed.clear();
  Input("GoButton");
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0], R"(SELECT DateAdd("s",-1,DateAdd("d",(3-1)*-1,Date())))");
  EXPECT_TRUE(ui.entries["DateEdit1"].text.empty());
  EXPECT_FALSE(ui.entries["DateEdit2"].text.empty());

  Input("UnitNumber", {}, Variant("0"));
  executed.clear();
  site->events.clear();
  Input("GoButton");
  EXPECT_TRUE(executed.empty());
  EXPECT_FALSE(editor->UnitRangeApplied());
  EXPECT_EQ(ChangedCount(), 1);
  EXPECT_FALSE(ui.labels["GoButton"].enabled);
}

struct SqlCase {
  const char* name;
  std::string category;
  std::function<void(QueryBuilderTest&)> act;
  std::int32_t documentType;
  std::string sql;
};

class CriterionSql : public QueryBuilderTest, public ::testing::WithParamInterface<SqlCase> {};

TEST_P(CriterionSql, TheConditionText) {
  const auto& c = GetParam();
  host.documentType = c.documentType;
  editor->SetCategory(Element(c.category));
  c.act(*this);
  EXPECT_EQ(editor->GetFormattedSql().ToString(), c.sql);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CriterionSql,
    ::testing::Values(
        SqlCase{"ListTwoOfThree", kStates,
                [](auto& q) { q.Input("ListList", Variant(0), Variant(0)); q.Input("ListList", Variant(2), Variant(0)); }, 0,
                "(state = \"10\") OR (state = \"30\")"},
        SqlCase{"ListValueWithAQuote", Category("list", "subtype=\"array\"", "O\"B;OB;x;X", "name = \"%s\""),
                [](auto& q) { q.Input("ListList", Variant(0), Variant(0)); }, 0, "(name = \"O\"\"B\")"},
        SqlCase{"ListValueInSingleQuotes", Category("list", "subtype=\"array\"", "O'B;OB;x;X", "name = '%s'"),
                [](auto& q) { q.Input("ListList", Variant(0), Variant(0)); }, 0, "(name = 'O''B')"},
        SqlCase{"ListAll", kStates, [](auto& q) { q.Input("ListAll"); }, 0, "state <>\"\" AND state  IS NOT NULL"},
        SqlCase{"ListNone", kStates, [](auto&) {}, 0, "state = \"\" OR state  IS NULL"},
        SqlCase{"ListAllIsTheBaseAsWritten", StatesWith("<sql-base>  state &lt;&gt; \"\"</sql-base>"),
                [](auto& q) { q.Input("ListAll"); }, 0, "  state <> \"\""},
        SqlCase{"ListNoneIsTheDefaultAsWritten", StatesWith("<sql-default> state IS NULL</sql-default>"), [](auto&) {}, 0,
                " state IS NULL"},
        SqlCase{"ListNoneWithoutAComparison", Category("list", "subtype=\"array\"", "10;MA;20;NH", "InStr(state, \"%s\") > 0"),
                [](auto&) {}, 0, "InStr(state, \"\") > 0"},
        SqlCase{"DoubleLessThanKeepsTheEntrysText", Category("double", ""),
                [](auto& q) {
                  q.Input("NumberRadio", Variant(0));
                  q.Input("NumberEdit1", {}, Variant("2.50"));
                },
                0, "((X) < 2.50)"},
        SqlCase{"ListNoneOfBareCodes", Category("list", "subtype=\"array\"", "One;1;Two;2", "g.FKGrantId = %s"), [](auto&) {}, 0,
                "(g.FKGrantId IS NULL OR g.FKGrantId = 0)"},
        SqlCase{"ListNoneOfCodesInAList", Category("list", "subtype=\"array\"", "One;1;Two;2", "g.FKGrantId IN (%s)"),
                [](auto&) {}, 0, "(g.FKGrantId IS NULL OR g.FKGrantId = 0)"},
        SqlCase{"CurrencyBetweenLeavesBothBoundsOut", Category("currency", ""),
                [](auto& q) {
                  q.Input("CurrencyRadio", Variant(2));
                  q.Input("CurrencyEdit1", {}, Variant("10"));
                  q.Input("CurrencyEdit2", {}, Variant("20"));
                },
                0, "((X) > 10) AND ((X) < 20)"},
        SqlCase{"NumberEqual", Category("number", ""), [](auto& q) { q.Input("NumberEdit1", {}, Variant("5")); }, 0, "((X) = 5)"},
        SqlCase{"DateOnJet", Category("date", ""),
                [](auto& q) { q.Input("Combobox1", Variant(1)); q.Input("DateEdit1", {}, Variant("3/1/2024")); }, 0,
                "((X) >= #3/1/2024#) AND ((X) <= #3/1/2024 11:59:59pm#)"},
        SqlCase{"DateOnSqlServer", Category("date", ""),
                [](auto& q) { q.Input("Combobox1", Variant(1)); q.Input("DateEdit1", {}, Variant("3/1/2024")); }, 1,
                "((X) >= '3/1/2024') AND ((X) <= '3/1/2024 11:59:59pm')"},
        SqlCase{"Match", Category("match", "", "", "name Like \"%s\""), [](auto& q) { q.Input("MatchEdit", {}, Variant("Rich*")); },
                0, "(name Like \"Rich%\")"},
        SqlCase{"MatchInsideSingleQuotesDoublesTheValuesQuotes", Category("match", "", "", "name Like '%s%'"),
                [](auto& q) { q.Input("MatchEdit", {}, Variant("O'Ne*")); }, 0, "(name Like 'O''Ne%%')"},
        SqlCase{"Bool", Category("bool", "", "Yes;No"), [](auto&) {}, 0, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// A date preset clears the date options and fills both dates, so its text is the "Is between"
// form with the dates the database computed for it.
TEST_F(QueryBuilderTest, ADatePresetGivesTheBetweenFormWithItsDates) {
  editor->SetCategory(Element(Category("date", "")));
  auto& ui = editor->Children();
  const auto& presets = ui.presets;
  std::size_t last7 = 0;
  while (last7 < presets.size() && presets[last7].first != "Last 7 Days") ++last7;
  ASSERT_LT(last7, presets.size());
  executed.clear();
  Input("Combobox1", Variant(static_cast<std::int32_t>(last7)));
  EXPECT_EQ(executed, (std::vector<std::string>{R"(SELECT DateAdd("d",-7,Date()))",
                                                R"(SELECT DateAdd("s",-1,DateAdd("d",1,Date())))"}));
  const std::string d1 = ui.entries["DateEdit1"].text, d2 = ui.entries["DateEdit2"].text;
  ASSERT_FALSE(d1.empty());
  ASSERT_FALSE(d2.empty());
  EXPECT_EQ(editor->GetFormattedSql().ToString(), "((X) >= #" + d1 + "#) AND ((X) <= #" + d2 + " 11:59:59pm#)");
}

// Picking a preset sets the panel: "Custom Dates" opens the first date and "Is equal to"; the
// other presets close the dates and fill them from the database, the from date left empty where
// the preset has no start; "ignore year" only for ranges shorter than a year.
TEST_F(QueryBuilderTest, APresetSetsTheDatesAndTheirInputs) {
  struct Case {
    const char* caption;
    bool edit1, radio0, ignoreYear, from, to;
  } cases[] = {{"Custom Dates", true, true, true, false, false},
               {"All Dates", false, false, false, false, false},
               {"All to Date", false, false, false, false, true},
               {"Last 30 Days", false, false, true, true, true}};
  editor->SetCategory(Element(Category("date", "")));
  auto& ui = editor->Children();
  auto position = [&](const std::string& caption) {
    std::int32_t p = 0;
    while (static_cast<std::size_t>(p) < ui.presets.size() && ui.presets[p].first != caption) ++p;
    EXPECT_LT(static_cast<std::size_t>(p), ui.presets.size()) << caption;
    return p;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Input("Combobox1", Variant(position("Last 7 Days")));  // both dates filled before
    Input("CheckIgnoreYear", {}, Variant(true));
    site->events.clear();
    Input("Combobox1", Variant(position(c.caption)));
    EXPECT_EQ(ui.entries["DateEdit1"].enabled, c.edit1);
    EXPECT_FALSE(ui.entries["DateEdit2"].enabled);
    EXPECT_EQ(ui.options["DateRadio"][0].selected, c.radio0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ui.options["DateRadio"][i].enabled, c.edit1) << i;
    EXPECT_EQ(ui.checkIgnoreYear.enabled, c.ignoreYear);
    EXPECT_FALSE(ui.checkIgnoreYear.selected);
    EXPECT_EQ(!ui.entries["DateEdit1"].text.empty(), c.from);
    EXPECT_EQ(!ui.entries["DateEdit2"].text.empty(), c.to);
    EXPECT_FALSE(ui.entries["UnitNumber"].visible);
    EXPECT_FALSE(ui.labels["GoButton"].selected);  // not shown
    EXPECT_EQ(ChangedCount(), c.radio0 ? 2 : 1);  // selecting "Is equal to" tells the page as a click
  }
}

// The page shows the amount and number options "Is equal to" first; the dates keep 0 to 3.
TEST_F(QueryBuilderTest, TheOptionsStandInThePanelsOrder) {
  auto captions = [&](const std::string& group) {
    const std::string& patch = site->patches.back();
    const std::size_t from = patch.find("\"" + group + "\":["), to = patch.find(']', from);
    std::vector<std::string> out;
    const std::string key = "\"caption\":\"";
    for (std::size_t at = patch.find(key, from); at < to; at = patch.find(key, at + 1))
      out.push_back(patch.substr(at + key.size(), patch.find('"', at + key.size()) - at - key.size()));
    return out;
  };
  // Shown top to bottom: 5, 0, 1, 2 for amounts and numbers, 0, 1, 2, 3 for dates.
  const std::vector<std::string> order = {"Is equal to", "Is less than", "Is greater than", "Is between"};
  editor->SetCategory(Element(Category("currency", "")));
  ASSERT_FALSE(site->patches.empty());
  EXPECT_EQ(captions("CurrencyRadio"), order);
  EXPECT_EQ(captions("NumberRadio"), order);
  EXPECT_EQ(captions("DateRadio"), order);
  EXPECT_NE(site->patches.back().find("{\"index\":5,\"caption\":\"Is equal to\""), std::string::npos);
}

// Stored contexts put back over inputs the user had set before.
TEST_F(QueryBuilderTest, AStoredContextPutsItsInputsBack) {
  struct Case {
    const char* name;
    std::string category;
    std::function<void(QueryBuilderTest&)> before;
    std::string context;
    std::function<void(QueryChildren&)> check;
  };
  const Case cases[] = {
      {"SomeItemsCheckedOthersKept", kStates, [](auto&) {}, "C1:10:30",
       [](QueryChildren& ui) {
         EXPECT_TRUE(ui.list[0].checked);
         EXPECT_FALSE(ui.list[1].checked);
         EXPECT_TRUE(ui.list[2].checked);
       }},
      {"TheIdAloneChangesNoItem", kStates, [](auto& q) { q.Input("ListList", Variant(1), Variant(0)); }, "C1",
       [](QueryChildren& ui) {
         EXPECT_FALSE(ui.list[0].checked);
         EXPECT_TRUE(ui.list[1].checked);
       }},
      // "Last X Days" and "X Days Ago To Date" share one definition: the later entry is selected.
      {"ASharedPresetDefinitionSelectsTheLaterEntry", Category("date", ""), [](auto&) {}, "C1:" + kLastXDays + ":0:30",
       [](QueryChildren& ui) {
         EXPECT_EQ(ui.curSel, 35);
         EXPECT_EQ(ui.presets[35].first, "X Days Ago To Date");
         EXPECT_EQ(ui.entries["UnitNumber"].text, "30");
       }},
      {"FourElementsClearIgnoreYear", Category("date", ""), [](auto& q) { q.Input("CheckIgnoreYear", {}, Variant(true)); },
       "C1:1:3/5/2024:",
       [](QueryChildren& ui) {
         EXPECT_EQ(ui.curSel, 1);
         EXPECT_TRUE(ui.options["DateRadio"][1].selected);
         EXPECT_EQ(ui.entries["DateEdit2"].text, "");
         EXPECT_FALSE(ui.checkIgnoreYear.selected);
       }},
      {"TheIdAloneEmptiesTheMatchBox", Category("match", ""), [](auto& q) { q.Input("MatchEdit", {}, Variant("Rich*")); },
       "C1", [](QueryChildren& ui) { EXPECT_EQ(ui.entries["MatchEdit"].text, ""); }},
      {"AFieldComparisonOverNumbersShowsZero", Category("number", ""),
       [](auto& q) {
         q.Input("NumberEdit1", {}, Variant("5"));
         q.Input("NumberEdit2", {}, Variant("9"));
       },
       "C1:3:fieldcompare:agg.last:last:donations",
       [](QueryChildren& ui) {
         EXPECT_TRUE(ui.options["NumberRadio"][0].selected);
         EXPECT_EQ(ui.entries["NumberEdit1"].text, "0");
         EXPECT_EQ(ui.entries["NumberEdit2"].text, "0");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor->SetCategory(Element(c.category));
    c.before(*this);
    editor->SetContext(Variant(c.context));
    c.check(editor->Children());
  }
}

TEST_F(QueryBuilderTest, TheMatchBoxRefusesWhatWouldBreakTheStoredCriterion) {
  editor->SetCategory(Element(Category("match", "")));
  Input("MatchEdit", {}, Variant("a:b\"c%d"));
  EXPECT_EQ(editor->Children().entries["MatchEdit"].text, "abcd");
}

TEST_F(QueryBuilderTest, ARefusedContextChangesNothingAndLeavesNoFlagSet) {
  editor->SetCategory(Element(Category("currency", "")));
  Input("CurrencyEdit1", {}, Variant("12"));
  for (const char* bad : {"C1", "C1:9:1:2", "C1:x:1:2"}) {
    EXPECT_THROW(editor->SetContext(Variant(bad)), com::ComError) << bad;
    EXPECT_EQ(editor->GetContext().ToString(), "C1:6:12:0") << bad;
  }
  // The edit boxes still clear a compared field afterwards: the suppression did not stick.
  editor->SetContext(Variant("C1:4:fieldcompare:agg.total:total:"));
  EXPECT_EQ(editor->CompareField(), "agg.total:total:");
  Input("CurrencyEdit1", {}, Variant("3"));
  EXPECT_EQ(editor->CompareField(), "");
  editor->SetCategory(Element(Category("date", "")));
  EXPECT_THROW(editor->SetContext(Variant("C1:0:13/2024::0:0")), com::ComError);
}

// Dates and amounts of a stored context are read the way the program writes them everywhere:
// a date's month and day carry over, "-" separates as "/" does, two-digit years fall in 1930–2029;
// an amount may carry "$" and grouping. What cannot be read fails with the reader's own message.
TEST_F(QueryBuilderTest, TheContextsDatesAndAmountsAreReadAsTheProgramWritesThem) {
  struct Case {
    const char* type;
    const char* context;
    const char* restored;  // GetContext afterwards, or the error's text
  };
  const Case cases[] = {
      {"date", "C1:0:13/45/2024::0:0", "C1:0:2/14/2025::0:0"},
      {"date", "C1:3:12-31-24:1/1/30:1:0", "C1:3:12/31/2024:1/1/1930:1:0"},
      {"date", "C1:1:3/5/2024", "C1:1:3/5/2024::0:0"},  // one date is all "Is less than" reads
      {"date", "C1:0:12/31::0:0", "Error converting string to date value (err=Invalid US date format, date=12/31)"},
      {"date", "C1:3:1/1/2024", "Subscript out of range: the context lacks a part its criterion needs."},
      {"currency", "C1:2:$1,234.50: 7 ", "C1:2:1234.5:7"},
      {"currency", "C1:6::", "C1:6:0:0"},
      {"currency", "C1:1:abc:2", "Error converting string to double value (err=Type mismatch)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    editor->SetCategory(Element(Category(c.type, "")));
    std::string got;
    try {
      editor->SetContext(Variant(c.context));
      got = editor->GetContext().ToString();
    } catch (const com::ComError& e) {
      got = e.description();
    }
    EXPECT_EQ(got, c.restored);
  }
}

TEST_F(QueryBuilderTest, AFieldComparisonIsRestoredFromTheSchema) {
  editor->SetCategory(Element(Category("currency", "")));
  editor->SetContext(Variant("C1:4:fieldcompare:agg.last:last:donations"));
  auto& ui = editor->Children();
  EXPECT_TRUE(ui.options["CurrencyRadio"][1].selected);
  EXPECT_EQ(ui.entries["CurrencyEdit1"].text, "0");
  EXPECT_EQ(ui.labels["lblCurrencyFieldCompareLink"].caption, "Gifts > Last Gift");
  EXPECT_EQ(editor->GetFormattedDescription().ToString(), "Field is greater than last gift");
  EXPECT_TRUE(editor->IsComplete().ToBool());
  Input("CurrencyRadio", Variant(2));  // "Is between" drops the compared field
  EXPECT_EQ(editor->CompareField(), "");
  EXPECT_EQ(ui.labels["lblCurrencyFieldCompareLink"].caption, "Select a field to compare");
}

// A compared field the schema cannot name (no such category, no group attribute, a group the
// type does not list, no name) fails the restore with the error of the lookup that found nothing.
TEST_F(QueryBuilderTest, AFieldComparisonTheSchemaCannotNameFails) {
  const struct {
    const char* category;
    std::int32_t number;
  } cases[] = {{"absent", 91}, {"nogroup", 94}, {"lost", 91}, {"noname", 91}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    editor->SetCategory(Element(Category("number", "")));
    try {
      editor->SetContext(Variant(std::string("C1:4:fieldcompare:t.x:") + c.category + ":"));
      ADD_FAILURE() << "restored";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number);
    }
    EXPECT_EQ(editor->CompareField(), "");
  }
  // The same ids found restore the field, its caption read from the type's groups.
  editor->SetContext(Variant("C1:4:fieldcompare:agg.n:count:"));
  EXPECT_EQ(editor->Children().labels["lblNumberFieldCompareLink"].caption, "Money > Count");
  EXPECT_EQ(editor->CompareField(), "agg.n:count:");
}

// Left out: the field being edited, and one that cannot be compared (Gift Amount).
TEST_F(QueryBuilderTest, TheFieldMenuNumbersGroupsAndLeavesOutTheFieldBeingEdited) {
  std::vector<std::string> built;
  auto makeMenu = [&](const std::string& name) {
    auto m = MakeFake();
    m->On("AppendItem", [&, name](std::span<Variant> a) {
      built.push_back(name + " " + a[2].ToString() + " " + a[1].ToString());
      return Variant();
    });
    m->On("AppendPopup", [&, name](std::span<Variant> a) {
      built.push_back(name + " popup " + a[1].ToString());
      return Variant();
    });
    return m;
  };
  auto top = makeMenu("top");
  top->On("Track", [](std::span<Variant>) { return Variant(std::int32_t{1002}); });
  int menus = 0;
  host.app->On("CreateObject", [&](std::span<Variant>) { return Variant(menus++ == 0 ? top : makeMenu("sub")); });
  host.security->On("IsAllowed", [](std::span<Variant> a) { return Variant(a[0].ToString() != "admin/secret"); });
  editor->SetCategory(Element(R"(<category id="largest" group="gifts" type="currency"><name>Largest Gift</name><sql>agg.largest</sql></category>)"));
  site->events.clear();
  Input("lblCurrencyFieldCompareLink");
  EXPECT_EQ(built, (std::vector<std::string>{"sub 1000 Total Given", "sub 1002 Last Gift", "top popup Gifts", "sub 3000 Average",
                                             "top popup Money", "sub 4000 Pledged", "top popup Custom"}));
  EXPECT_EQ(editor->CompareField(), "agg.last:last:donations");
  EXPECT_EQ(editor->Children().labels["lblCurrencyFieldCompareLink"].caption, "Gifts > Last Gift");
  EXPECT_EQ(editor->Children().entries["CurrencyEdit2"].text, "0");
  EXPECT_EQ(ChangedCount(), 1);
}

// The panels' handlers: "Is between" opens the second box and drops a compared field, and the
// other choices close it again without bringing the field back; typing a value drops the field;
// leaving the ignore-year box or a date box always tells the page.
TEST_F(QueryBuilderTest, ThePanelsHandlersKeepTheInputsConsistent) {
  auto& ui = editor->Children();
  struct Panel {
    const char* type;
    const char* radio;
    const char *second, *label, *link;
    const char* context;
  } panels[] = {
      {"currency", "CurrencyRadio", "CurrencyEdit2", "CurrencyLabel", "lblCurrencyFieldCompareLink",
       "C1:4:fieldcompare:agg.last:last:donations"},
      {"number", "NumberRadio", "NumberEdit2", "NumberLabel", "lblNumberFieldCompareLink", "C1:4:fieldcompare:agg.n:count:"},
  };
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.type);
    editor->SetCategory(Element(Category(p.type, "")));
    editor->SetContext(Variant(p.context));
    ASSERT_NE(editor->CompareField(), "");
    Input(p.radio, Variant(2));
    EXPECT_TRUE(ui.entries[p.second].enabled);
    EXPECT_TRUE(ui.labels[p.label].enabled);
    EXPECT_FALSE(ui.labels[p.link].enabled);
    EXPECT_EQ(editor->CompareField(), "");
    EXPECT_EQ(ui.labels["lblCurrencyFieldCompareLink"].caption, "Select a field to compare");
    EXPECT_EQ(ui.labels["lblNumberFieldCompareLink"].caption, "Select a field to compare");
    Input(p.radio, Variant(5));
    EXPECT_FALSE(ui.entries[p.second].enabled);
    EXPECT_FALSE(ui.labels[p.label].enabled);
    EXPECT_TRUE(ui.labels[p.link].enabled);
    EXPECT_EQ(editor->CompareField(), "");
    // A click on the button already selected runs the rule again and tells the page.
    const int before = ChangedCount();
    Input(p.radio, Variant(5));
    EXPECT_EQ(ChangedCount(), before + 1);
    EXPECT_TRUE(ui.labels[p.link].enabled);
  }
  editor->SetCategory(Element(Category("currency", "")));
  for (const char* box : {"CurrencyEdit1", "CurrencyEdit2", "NumberEdit1", "NumberEdit2"}) {
    SCOPED_TRACE(box);
    editor->SetContext(Variant("C1:4:fieldcompare:agg.last:last:donations"));
    ASSERT_NE(editor->CompareField(), "");
    const int before = ChangedCount();
    Input(box, Variant(0), Variant("12"));
    EXPECT_EQ(editor->CompareField(), "");
    EXPECT_EQ(ChangedCount(), before + 1);
  }
  // Leaving the ignore-year box or a date box tells the page, though nothing was typed or clicked.
  editor->SetCategory(Element(Category("date", "")));
  for (const char* left : {"CheckIgnoreYearBlur", "DateEdit1Blur", "DateEdit2Blur"}) {
    SCOPED_TRACE(left);
    const std::string d1 = ui.entries["DateEdit1"].text, d2 = ui.entries["DateEdit2"].text;
    const int before = ChangedCount();
    Input(left);
    EXPECT_EQ(ChangedCount(), before + 1);
    EXPECT_EQ(ui.entries["DateEdit1"].text, d1);
    EXPECT_EQ(ui.entries["DateEdit2"].text, d2);
  }
}

// The number link offers the fields of both number types; on a category of another type the
// menu opens empty.
TEST_F(QueryBuilderTest, TheNumberLinkOffersBothNumberTypes) {
  std::vector<std::string> built;
  auto top = MakeFake();
  top->On("AppendPopup", [&](std::span<Variant> a) {
    built.push_back("popup " + a[1].ToString());
    return Variant();
  });
  int menus = 0;
  host.app->On("CreateObject", [&](std::span<Variant>) {
    if (menus++ == 0) return Variant(top);
    auto sub = MakeFake();
    sub->On("AppendItem", [&](std::span<Variant> a) {
      built.push_back(a[2].ToString() + " " + a[1].ToString());
      return Variant();
    });
    return Variant(sub);
  });
  editor->SetCategory(Element(Category("double", "")));
  Input("lblNumberFieldCompareLink");
  EXPECT_EQ(built, (std::vector<std::string>{"3000 Count", "popup Money"}));
  built.clear();
  editor->SetCategory(Element(Category("match", "")));
  Input("lblNumberFieldCompareLink");
  EXPECT_TRUE(built.empty());
}

struct LimitCase {
  const char* name;
  std::int32_t maxChecked, items;
  bool locked;
};

class CheckedListLimit : public QueryBuilderTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CheckedListLimit, CheckAllLocksWhenTheListIsLongerThanTheLimit) {
  const auto& c = GetParam();
  std::string details;
  for (int i = 0; i < c.items; ++i) details += (i ? ";" : "") + std::to_string(i) + ";Item " + std::to_string(i);
  editor->SetCategory(Element(Category("list", "subtype=\"array\"", details)));
  editor->SetMaxChecked(Variant(c.maxChecked));
  Input("ListAll");
  for (const auto& item : editor->Children().list) {
    EXPECT_TRUE(item.checked);
    EXPECT_EQ(item.locked, c.locked);
  }
  Input("ListList", Variant(0), Variant(0));
  EXPECT_EQ(editor->Children().list[0].checked, c.locked);  // a locked item stays checked
  if (c.locked) {
    EXPECT_EQ(host.messages["MsgBox"], "The maximum amount of individual items that can be selected is " +
                                           std::to_string(c.maxChecked) + ".     \r\n\r\nClick 'Uncheck All' to make individual selections");
  }
  Input("ListNone");
  for (const auto& item : editor->Children().list) EXPECT_FALSE(item.checked || item.locked);
  // A stored "all" puts the same checks and locks back.
  editor->SetContext(Variant(editor->GetCategoryId().ToString() + ":all"));
  for (const auto& item : editor->Children().list) {
    EXPECT_TRUE(item.checked);
    EXPECT_EQ(item.locked, c.locked);
  }
  // Restoring "all" under a limit the list keeps within only checks: locks already set stay.
  editor->SetMaxChecked(Variant(c.items));
  editor->SetContext(Variant(editor->GetCategoryId().ToString() + ":all"));
  for (const auto& item : editor->Children().list) {
    EXPECT_TRUE(item.checked);
    EXPECT_EQ(item.locked, c.locked);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckedListLimit,
                         ::testing::Values(LimitCase{"ZeroLocksAnyList", 0, 8, true}, LimitCase{"Exceeded", 5, 8, true},
                                           LimitCase{"WithinTheLimit", 10, 8, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(QueryBuilderTest, TheLimitStopsAClickCheckingOneMoreAndEveryKey) {
  editor->SetCategory(Element(Category("list", "subtype=\"array\"", "1;A;2;B;3;C;4;D")));
  editor->SetMaxChecked(Variant(2.5));  // rounds to the even 2
  EXPECT_EQ(editor->GetMaxChecked().ToInt32(), 2);
  Input("ListList", Variant(0), Variant(0));
  Input("ListList", Variant(1), Variant(0));
  Input("ListList", Variant(2), Variant(0));
  EXPECT_EQ(host.messages["MsgBox"], "You may only select a maximum of 2 individual items.     ");
  EXPECT_FALSE(editor->Children().list[2].checked);
  Input("ListList", Variant(1), Variant(0));  // a click unchecks at the limit
  EXPECT_FALSE(editor->Children().list[1].checked);
  Input("ListListSelect", Variant(2));
  Input("key", Variant(32));  // the space bar below the limit checks
  EXPECT_TRUE(editor->Children().list[2].checked);
  host.messages["MsgBox"].clear();
  Input("ListListSelect", Variant(0));
  for (int key : {32, 65}) {  // at the limit the space bar and any other key only show the message
    Input("key", Variant(key));
    EXPECT_TRUE(editor->Children().list[0].checked);
    EXPECT_EQ(host.messages["MsgBox"], "You may only select a maximum of 2 items");
    host.messages["MsgBox"].clear();
  }
  Input("ListList", Variant(3), Variant(1));          // a click outside the check column
  EXPECT_FALSE(editor->Children().list[3].checked);
}

// The space bar does not ask the lock: below the limit it unchecks a locked item. A click outside
// the check column, or on a locked item, raises nothing; on an empty list both buttons and the
// space bar still do.
TEST_F(QueryBuilderTest, TheSpaceBarPassesOverTheLockAndEmptyListsStillReportTheButtons) {
  editor->SetCategory(Element(Category("list", "subtype=\"array\"", "1;A;2;B;3;C")));
  editor->SetMaxChecked(Variant(std::int32_t{2}));
  Input("ListAll");
  ASSERT_TRUE(editor->Children().list[1].locked);
  int before = ChangedCount();
  Input("ListList", Variant(1), Variant(0));
  Input("ListList", Variant(2), Variant(1));
  EXPECT_EQ(ChangedCount(), before);
  editor->SetMaxChecked(Variant(std::int32_t{0}));
  Input("ListListSelect", Variant(1));
  Input("key", Variant(32));
  EXPECT_FALSE(editor->Children().list[1].checked);
  EXPECT_TRUE(editor->Children().list[1].locked);
  EXPECT_EQ(ChangedCount(), before + 1);

  editor->SetCategory(Element(Category("list", "subtype=\"array\"", "")));
  ASSERT_TRUE(editor->Children().list.empty());
  before = ChangedCount();
  Input("ListAll");
  Input("ListNone");
  Input("key", Variant(32));
  Input("key", Variant(65));  // another key is no change
  EXPECT_EQ(ChangedCount(), before + 3);
}

TEST_F(QueryBuilderTest, AFailingDetailsQueryIsReportedOnceAndLeavesAnEmptyList) {
  host.document->On("GetDataSet", [](std::span<Variant>) -> Variant { throw com::ComError(com::E_FAIL, "db", "no such table"); });
  editor->SetCategory(Element(Category("list", "", "SELECT id, name FROM gone")));
  EXPECT_EQ(host.shown, std::vector<std::string>{
                            "ErrorUnexpected: Query for detail failed to execute (SELECT id, name FROM gone). Error: no such table"});
  EXPECT_TRUE(editor->Children().list.empty());
  EXPECT_FALSE(editor->Children().labels["ListAll"].enabled);
  EXPECT_FALSE(editor->IsComplete().ToBool());
}

// What a category's details put in the checked list: inline pairs (value first, a last entry
// without its partner left out), or a query's rows, whose one field is text and value alike and
// whose empty or null texts are left out. Every item starts unchecked; the buttons follow.
TEST_F(QueryBuilderTest, TheDetailsFillTheCheckedList) {
  host.document->On("GetDataSet", [](std::span<Variant>) {
    return Rows({"v"}, {{Variant("Ann")}, {Variant("")}, {Variant::Null()}, {Variant("Bo")}});
  });
  using Items = std::vector<std::pair<std::string, std::string>>;  // text, value
  struct Case {
    const char* name;
    std::string category;
    Items items;
  } cases[] = {
      {"four entries", Category("list", "subtype=\"array\"", "1;Alpha;2;Beta"), {{"Alpha", "1"}, {"Beta", "2"}}},
      {"three entries", Category("list", "subtype=\"array\"", "1;Alpha;2"), {{"Alpha", "1"}}},
      {"no details", Category("list", "subtype=\"array\""), {}},
      {"a one-field query", Category("list", "", "SELECT v FROM t"), {{"Ann", "Ann"}, {"Bo", "Bo"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    editor->SetCategory(Element(c.category));
    auto& ui = editor->Children();
    Items items;
    for (const auto& item : ui.list) {
      EXPECT_FALSE(item.checked);
      items.emplace_back(item.text, item.value.ToDisplayString());
    }
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(ui.labels["ListAll"].enabled, !c.items.empty());
    EXPECT_EQ(ui.labels["ListNone"].enabled, !c.items.empty());
  }
  EXPECT_TRUE(host.shown.empty());
}

// The two-way choice takes its captions from the details and selects the first; blank details
// leave captions and selection alone, and so does a category of a type the editor does not know.
TEST_F(QueryBuilderTest, TheTwoWayChoiceTakesItsCaptionsAndAnUnknownTypeChangesNothing) {
  editor->SetCategory(Element(Category("bool", "", "Yes;No;Maybe")));
  auto& choice = editor->Children().options["YesNoRadio1"];
  EXPECT_EQ(choice[0].caption, "Yes");
  EXPECT_EQ(choice[1].caption, "No");
  EXPECT_TRUE(choice[0].selected);
  EXPECT_FALSE(choice[1].selected);
  EXPECT_EQ(choice.size(), 2u);
  Input("YesNoRadio1", Variant(1));
  for (const char* category : {"<category id=\"C1\" type=\"bool\"><name>F</name><details>   </details><sql>X</sql></category>",
                               "<category id=\"C1\" type=\"flag\"><name>F</name><details>A;B</details><sql>X</sql></category>"}) {
    SCOPED_TRACE(category);
    editor->SetCategory(Element(category));
    auto& after = editor->Children().options["YesNoRadio1"];
    EXPECT_EQ(after[0].caption, "Yes");
    EXPECT_EQ(after[1].caption, "No");
    EXPECT_TRUE(after[1].selected);
    EXPECT_FALSE(after[0].selected);
  }
  EXPECT_FALSE(editor->IsComplete().ToBool());  // an unknown type is never complete
}

// What completeness asks of each panel: the first value (or a compared field) for amounts and
// numbers, the second only for "Is between"; a date for custom dates, two in order for a range;
// items in a list, nothing of a text match; a category at all.
TEST_F(QueryBuilderTest, CompletenessAsksOnlyWhatThePanelNeeds) {
  struct Case {
    const char* name;
    std::string category;  // empty: no category set
    std::function<void(QueryBuilderTest&)> act;
    bool complete;
  } cases[] = {
      {"amount between without the second", Category("currency", ""),
       [](auto& q) { q.Input("CurrencyRadio", Variant(2)); q.Input("CurrencyEdit1", {}, Variant("10")); }, false},
      {"amount less than without the second", Category("currency", ""),
       [](auto& q) { q.Input("CurrencyRadio", Variant(0)); q.Input("CurrencyEdit1", {}, Variant("10")); }, true},
      {"amount compared with a field, boxes empty", Category("currency", ""),
       [this](auto&) {
         editor->SetContext(Variant("C1:4:fieldcompare:agg.last:last:donations"));
         editor->Children().entries["CurrencyEdit1"].text.clear();
       },
       true},
      {"double between without the second", Category("double", ""),
       [](auto& q) { q.Input("NumberRadio", Variant(2)); q.Input("NumberEdit1", {}, Variant("1.5")); }, false},
      {"double with nothing typed", Category("double", ""), [](auto&) {}, false},
      {"custom date equal, box empty", Category("date", ""), [](auto& q) { q.Input("Combobox1", Variant(1)); }, false},
      {"custom date equal, not a date", Category("date", ""),
       [](auto& q) { q.Input("Combobox1", Variant(1)); q.Input("DateEdit1", {}, Variant("2/30/2024")); }, false},
      {"custom dates between in order", Category("date", ""),
       [](auto& q) {
         q.Input("Combobox1", Variant(1));
         q.Input("DateRadio", Variant(3));
         q.Input("DateEdit1", {}, Variant("1/1/2024"));
         q.Input("DateEdit2", {}, Variant("12/31/2024"));
       },
       true},
      {"custom dates between without the second", Category("date", ""),
       [](auto& q) {
         q.Input("Combobox1", Variant(1));
         q.Input("DateRadio", Variant(3));
         q.Input("DateEdit1", {}, Variant("1/1/2024"));
       },
       false},
      {"empty list", Category("list", "subtype=\"array\""), [](auto&) {}, false},
      {"text match with an empty box", Category("match", ""), [](auto&) {}, true},
      {"no category", "", [](auto&) {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    editor = com::MakeObject<QueryBuilderDetails>();
    site->Load(*editor, "QB1");
    editor->Initialize(host.App(), Variant("donors"));
    if (!c.category.empty()) editor->SetCategory(Element(c.category));
    c.act(*this);
    EXPECT_EQ(editor->IsComplete().ToBool(), c.complete);
  }
}

// On custom dates the completeness check keeps "ignore year" in step with the dates: a range of
// a year or more clears and disables it even though the criterion is complete; a shorter one
// enables it and keeps its value.
TEST_F(QueryBuilderTest, CompletenessOfCustomDatesKeepsIgnoreYearInStep) {
  struct Case {
    const char* to;
    bool allowed;
  } cases[] = {{"12/31/2024", false}, {"3/1/2024", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    editor->SetCategory(Element(Category("date", "")));
    Input("Combobox1", Variant(1));  // "Custom Dates"
    Input("DateRadio", Variant(3));
    Input("DateEdit1", {}, Variant("1/1/2024"));
    Input("DateEdit2", {}, Variant(c.to));
    auto& ui = editor->Children();
    ui.checkIgnoreYear.selected = true;
    ui.checkIgnoreYear.enabled = !c.allowed;
    site->patches.clear();
    EXPECT_TRUE(editor->IsComplete().ToBool());
    EXPECT_EQ(ui.checkIgnoreYear.enabled, c.allowed);
    EXPECT_EQ(ui.checkIgnoreYear.selected, c.allowed);
    // The page is told at once, so the box it shows is the one the context stores.
    ASSERT_FALSE(site->patches.empty());
    const std::string shown = c.allowed ? R"("ignoreYear":{"checked":true,"enabled":true})"
                                        : R"("ignoreYear":{"checked":false,"enabled":false})";
    EXPECT_NE(site->patches.back().find(shown), std::string::npos);
  }
}

// Only document type 1 takes the SQL Server item data; every other type the Jet data, with the
// same captions at the same positions. Each fill selects "All Dates" again.
TEST_F(QueryBuilderTest, DatePresetsFollowTheDocumentTypeAndAFillSelectsAllDates) {
  struct Case {
    std::int32_t documentType;
    bool sqlServer;
  };
  for (const Case c : {Case{0, false}, Case{2, false}, Case{1, true}}) {
    SCOPED_TRACE(c.documentType);
    host.documentType = c.documentType;
    editor->SetCategory(Element(Category("date", "")));
    Input("Combobox1", Variant(6));
    ASSERT_EQ(editor->Children().curSel, 6);
    editor->SetCategory(Element(Category("date", "")));
    EXPECT_EQ(editor->Children().curSel, 0);
    const auto& shown = editor->Children().presets;
    const auto& expected = benivo::DatePresets(c.sqlServer);
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].first, expected[i].caption) << i;
      EXPECT_EQ(shown[i].second, expected[i].itemData) << i;
    }
    EXPECT_EQ(shown[0].first, "All Dates");
  }
}

// The item data is stored with every date criterion and matched character for character, so a
// few entries are pinned here as written, irregular letter case included; "X Days Ago To Date"
// is "Last X Days" again; every preset splits at ":" into the code 5 and its two expressions.
TEST_F(QueryBuilderTest, DatePresetItemDataAsStored) {
  struct Pin {
    std::int32_t documentType;
    std::size_t position;
    const char* caption;
    const char* itemData;
  };
  const Pin pins[] = {
      {0, 5, "Current Month",
       R"(5:DateAdd("d",-(Day(Date())-1),Date()):DateAdd("s",-1,DateAdd("m",1,dateadd("d",-(Day(Date())-1),Date()))))"},
      {0, 11, "Previous Day", R"(5:DateAdd("d",-1,Date()):DateAdd("s",-1,Date()))"},
      {0, 20, "Next 30 Days", R"(5:Date():DateAdd("s",-1,DateAdd("d",31,Date())))"},
      {0, 44, "X Fiscal Years Ago Up To Current Fiscal Year",
       R"(5:DateAdd("yyyy",{XUNITVALUE}*-1,DateAdd("s",0,{CURRENTFISCALYEARSTART})):DateAdd("s",-1,{CURRENTFISCALYEARSTART}))"},
      {1, 31, "X Weeks Ago",
       "5:DateAdd(d,{XUNITVALUE}*-7,DateAdd(d,-(DatePart(dw,GetDate())-1),CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,"
       "GetDate()))))):DateAdd(d,{XUNITVALUE}*-7,DateAdd(s,-1,DateAdd(d,(8-Datepart(dw,GetDate())),CONVERT(DATETIME,"
       "CONVERT(INT,CONVERT(FLOAT,GetDate()))))))"},
      {1, 47, "All Dates Through X Months Ago",
       "5:DateAdd(yyyy,-250,CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate())))):DateAdd(s,-1,DateAdd(m,({XUNITVALUE}-1)"
       "*-1,DateAdd(d,-(Day(CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate()))))-1),CONVERT(DATETIME,CONVERT(INT,"
       "CONVERT(FLOAT,GetDate()))))))"},
  };
  for (const Pin& p : pins) {
    SCOPED_TRACE(p.caption);
    host.documentType = p.documentType;
    editor->SetCategory(Element(Category("date", "")));
    const auto& shown = editor->Children().presets;
    ASSERT_EQ(shown.size(), 50u);
    EXPECT_EQ(shown[p.position].first, p.caption);
    EXPECT_EQ(shown[p.position].second, p.itemData);
  }
  for (std::int32_t type : {0, 1}) {
    SCOPED_TRACE(type);
    host.documentType = type;
    editor->SetCategory(Element(Category("date", "")));
    const auto& shown = editor->Children().presets;
    ASSERT_EQ(shown.size(), 50u);
    EXPECT_EQ(shown[35].second, shown[24].second);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const std::string& data = shown[i].second;
      const auto fields = std::count(data.begin(), data.end(), ':') + 1;
      if (i == 1) {
        EXPECT_EQ(data, "999");
      } else {
        EXPECT_EQ(fields, 3) << i;
        EXPECT_EQ(data.rfind("5:", 0), 0u) << i;
      }
    }
  }
}

TEST_F(QueryBuilderTest, ACategoryIsReadFromTheSchemaElement) {
  // Before any category the accessors read the empty category made on first use.
  EXPECT_EQ(editor->GetCategoryId().ToString(), "");
  EXPECT_EQ(editor->GetCategoryModuleId().ToString(), "");
  EXPECT_EQ(editor->GetCategoryModuleDisplay().ToString(), "");
  editor->SetCategory(Element(R"(<category id="gd" type="Date" subtype="Gift" moduleid="don" moduledisplay="Donations">
      <name>Gift Date</name><sql>g.date</sql><sql-default>g.date IS NULL</sql-default></category>)"));
  EXPECT_EQ(editor->Children().panel, "date");
  EXPECT_EQ(editor->GetCategoryId().ToString(), "gd");
  EXPECT_EQ(editor->GetCategoryModuleId().ToString(), "don");
  EXPECT_EQ(editor->GetCategoryModuleDisplay().ToString(), "Donations");
  EXPECT_EQ(editor->Category().DetailsSubType, "gift");
  EXPECT_EQ(editor->Category().SqlDefault, "g.date IS NULL");
  EXPECT_EQ(editor->Children().presets.size(), 50u);
  EXPECT_EQ(editor->Children().curSel, 0);
  editor->SetCategory(Element(Category("double", "")));
  EXPECT_EQ(editor->Children().panel, "number");
  EXPECT_EQ(editor->Children().numberDecimals, 2);
  EXPECT_EQ(editor->Category().SqlDefault, "");
  // The optional texts are child elements only: attributes of those names are not read.
  editor->SetCategory(Element(R"(<category id="m" type="match" sql-default="a" sql-base="b" description-default="c">
      <name>City</name><sql>d.city</sql></category>)"));
  EXPECT_EQ(editor->Category().SqlDefault, "");
  EXPECT_EQ(editor->Category().SqlBase, "");
  EXPECT_EQ(editor->Category().DescriptionDefault, "");
  struct Refused {
    Variant argument;
    const char* message;
  } refused[] = {{Variant("not an element"), "Invalid argument passed to SetDetailCategory(): Object required"},
                 {Variant(com::ComPtr<com::IDispatch>(com::MakeObject<QueryBuilderCategory>())),
                  "Invalid argument passed to SetDetailCategory(): Type mismatch"}};
  for (const Refused& r : refused) {
    host.messages["MsgBox"].clear();
    editor->SetCategory(r.argument);
    EXPECT_NE(host.messages["MsgBox"].find(r.message), std::string::npos) << r.message;
    EXPECT_EQ(editor->Children().panel, "match") << "the old category stays";
  }
  const std::pair<const char*, const char*> quoted[] = {
      {" \"a\" ", "\"\"a\"\""},            // quotes at either end stay doubled
      {"  Smith  ", "Smith"},                 // no quotes: only the outer blanks go
      {"\ta\" \r\n", "\ta\"\" \r\n"},        // a tab and a line end are not blanks
  };
  for (const auto& [text, expected] : quoted) EXPECT_EQ(editor->DoDoubleQuotes(text), expected) << text;
}

}  // namespace
// The page's "BackColor" is the editor's background; without one it is the window's.
TEST_F(QueryBuilderTest, ThePagesBackColorIsTheBackground) {
  struct Case {
    web::PageControlParams params;
    std::string back;
  } cases[] = {
      {{{"BackColor", "16711680"}}, "\"back\":\"#0000ff\""},  // 0x00FF0000: blue in the OLE order
      {{}, "\"back\":\"" + CssColor(SystemColor(5)) + "\""},
      {{{"BackColor", "not a colour"}}, "\"back\":\"" + CssColor(SystemColor(5)) + "\""},
  };
  for (const auto& c : cases) {
    auto other = com::MakeObject<QueryBuilderDetails>();
    auto page = std::make_shared<web::FakeControlSite>();
    page->Load(*other, "QB2", c.params);
    ASSERT_FALSE(page->patches.empty());
    EXPECT_NE(page->patches.back().find(c.back), std::string::npos) << page->patches.back();
  }
}

}  // namespace bvcontrols::test
