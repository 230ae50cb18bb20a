// The SQL generation on a Jet database (SQLite): the table of lists with golden statements
// and their records, every criterion against a hand-written query, the date presets, hostile
// values, and the cases that must fail closed.
#include <algorithm>
#include <cmath>
#include <functional>

#include "criteria_oracle.h"
#include "period_oracle.h"
#include "gift_amount_forms.h"
#include "kept_presets.h"
#include "upgraded_criteria_oracle.h"
#include "upgraded_keys.h"
#include "bvsdk/SchemaMerge.h"
#include "com/registry.h"
#include "host.h"
#include "kept_statements.h"
#include "procedures/clock.h"
#include "procedures/international.h"
#include "sievra/DateExpression.h"
#include "sievra/Filters.h"
#include "sievra/SmartList.h"

namespace sievra::testing {
namespace {

class EngineTest : public SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
    OpenJet();
  }
  // A module's builder file merged into the donors' schema, as a module that brings its own
  // criteria does.
  void MergeModuleSchema(const std::string& xml, const std::string& id, const std::string& name) {
    const com::Variant schema = com::Get(com::Get(com::Variant(types.get()), "Item", "donors"), "Schema");
    com::Variant module = com::CreateObject("MSXML2.DOMDocument");
    com::Call(module, "setProperty", "SelectionLanguage", "XPath");
    com::Call(module, "loadXML", xml);
    bvsdk::MergeSchema(schema, module, id, name);
    com::Call(com::Get(ServicesVariant(), "Schema"), "Reset");
  }
  // A module whose criterion "<n>-total" (a currency) reads the column Total of the derived
  // table "<n>_gifts", joined to the donor by DonorId; `table` holds the table's further
  // attributes and `body` its children.
  void MergeDerivedTotal(const std::string& n, const std::string& table, const std::string& body) {
    MergeModuleSchema(
        "<builder><action type=\"0\"><type id=\"donors\" entry=\"donor_donors\"><category id=\"" + n +
            "-total\" group=\"giving\" type=\"currency\"><name>Module Total</name><details></details><description>"
            "Module total %s</description><sql>" + n + "_total</sql></category></type></action><schema><fields>"
            "<field key=\"" + n + "_total\" id=\"Total\" table=\"" + n + "_gifts\" type=\"CURRENCY\"/></fields>"
            "<joins><join entry=\"donor_donors\"><table to=\"" + n + "_gifts\" cardinality=\"one\"><join "
            "type=\"LEFT OUTER JOIN\"/><link pfield=\"id\" cfield=\"DonorId\"/></table></join></joins><tables>"
            "<table id=\"" + n + "_gifts\" type=\"DERIVED\"" + table + ">" + body + "</table></tables></schema></builder>",
        n, n);
  }
};

TEST_F(EngineTest, EveryListOfTheTableSelectsItsRecordsWithItsGoldenStatement) { RunListCases(*this, false); }

TEST_F(EngineTest, AGiftsAmountReadByItsKeyGivesTheRowsOfTheGroupedForm) { ExpectGiftAmountsAsTheGroupedForm(*this, false); }

TEST_F(EngineTest, AListOfPaymentsWorksItsAmountsOutOverThePageAndGivesTheSameRows) {
  ExpectLateAmountsAsTheAmountsInside(*this, false);
}

TEST_F(EngineTest, EveryCriterionFindsTheRecordsAHandWrittenQueryFinds) {
  ExpectListsEqualTheirOracles(*this, false, UpgradedCriteriaKeys());
}

TEST_F(EngineTest, EveryCriterionOfAnUpgradedKeyFindsTheRecordsAHandWrittenQueryFinds) {
  ExpectUpgradedCriteriaEqualTheirOracles(*this);
}

TEST_F(EngineTest, AStoredDateBoundThatIsNoDateExpressionStopsTheList) { ExpectForeignDateBoundsRefused(*this); }

TEST_F(EngineTest, ARangeInTheJetDialectReadsAsThePresetOfTheDialect) { ExpectJetRangesReadAsTheDialectsPresets(*this, false); }

TEST_F(EngineTest, TheDatabaseLowersLettersAsTheProgram) { ExpectTheDatabaseLowersAsTheProgram(*this); }

TEST_F(EngineTest, ALastNameListFindsTheNameInEitherCaseOfEveryLetter) { ExpectLastNameListsFindEveryCase(*this); }

TEST_F(EngineTest, EveryKeyTheSchemaUpgradeWritesIsACriterionOfItsListType) { ExpectTheUpgradesKeysResolve(*this); }

}  // namespace
}  // namespace sievra::testing

#include "presets.h"

namespace sievra::testing {
namespace {

TEST_F(EngineTest, TheDatePresetsGiveTheirRangesOnAFixedDay) {
  const auto values = EvaluatePresets(*this, false);
  EXPECT_EQ(values.size(), 49u);  // fifty presets, one of them "Custom Dates"
  ExpectAnchors(values);
  for (const auto& v : values) EXPECT_LE(v.from, v.to) << v.caption;
}


TEST_F(EngineTest, HostileValuesNeitherChangeTheStatementNorWidenTheList) {
  Seed(*this, false);
  struct Case {
    const char* what;
    std::string key, data, params;
    bool fails;
    std::string message;  // part of the error when it fails
  } cases[] = {
      {"quote in a list value", "donor-state", "MA\" OR \"1\"=\"1", "", false, ""},
      {"apostrophe in a list value", "donor-state", "MA' OR '1'='1", "", false, ""},
      {"statement in a match", "donor-lastname", "x\"); DELETE FROM donor_donors; --", "", false, ""},
      {"number that is none", "total-given", "1:1 OR 1=1:0", "", true, "is not a number"},
      {"number spelled as infinity", "total-given", "1:inf", "", true, "is not a number"},
      {"number written in hexadecimal", "total-given", "1:0x10", "", true, "is not a number"},
      {"date that is none", "date-entered", "3:1/1/2020) OR (1=1:1/1/2030", "", true, "is not a date"},
      {"unit count that is none", "donor-gave", Preset(false, "Last X Days") + ":0:5) OR (1=1", "", true,
       "Error converting string to double value"},
      {"preset with a tail", "donor-gave", Preset(false, "Today") + " OR 1=1:0", "", true, "is not a date"},
      {"fiscal macro in a value", "donor-lastname", "{CURRENTFISCALYEARSTART}", "", false, ""},
      {"period ids that are none", "period-total", "1:0:0",
       "<params><customperiods active=\"true\"><period1 id=\"1\" type=\"2\" startdate=\"1\" enddate=\"99999\" "
       "campaigns=\"1) OR (1=1\"/></customperiods></params>",
       true, "not whole numbers"},
      {"period bound as text", "period-total", "1:0:0",
       "<params><customperiods active=\"true\"><period1 id=\"1\" type=\"1\" startdate=\"1/1/2020 OR 1=1\" "
       "enddate=\"1/1/2030\"/></customperiods></params>",
       true, "is not a date"},
      {"row limit that is none", "donor-state", "MA", "<params><rows><row action=\"TOP\" count=\"2; DELETE\"/></rows></params>",
       true, "whole number"},
      {"sort direction that is none", "donor-state", "MA",
       "<params><orderby><field key=\"donor_display\" order=\"1\" direction=\"ASC; DELETE\"/></orderby></params>", true,
       "only ASC and DESC"},
      {"sort order that is no number", "donor-state", "MA",
       "<params><orderby><field key=\"donor_display\" order=\"x\" direction=\"ASC\"/></orderby></params>", true,
       "Type mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = RunOne(*this, c.key, c.data, c.params);
    EXPECT_EQ(o.failed, c.fails) << o.text;
    if (c.fails) EXPECT_NE(o.text.find(c.message), std::string::npos) << o.text;
    else EXPECT_TRUE(o.ids.empty()) << o.text;  // no donor has such a value
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_donors").ToInt32(), 5);
  }
}

TEST_F(EngineTest, ANulInsideACriterionValueIsRefused) { ExpectNulValuesRefused(*this, false); }

TEST_F(EngineTest, AListWhoseCriterionCannotBeBuiltFailsWithTheCause) {
  Seed(*this, false);
  struct Case {
    const char* what;
    std::string key, data;
    std::string message;
  } cases[] = {
      {"unknown category", "no-such-criterion", "1", "Smartlist category no-such-criterion is undefined."},
      {"formula code the schema lacks", "total-given", "9:5", "names the formula \"9\""},
      {"field comparison with an unknown field", "total-given", "4:fieldcompare:no_such_field:x:", "Smartlist field no_such_field is undefined."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = RunOne(*this, c.key, c.data);
    EXPECT_TRUE(o.failed);
    EXPECT_NE(o.text.find(c.message), std::string::npos) << o.text;
  }
}

// A criterion selects every value when its first value reads "all" in any case, whatever
// values follow it; "all" after another value is a value like any other.
TEST_F(EngineTest, AllInAnyCaseSelectsEveryValue) {
  Seed(*this, false);
  const Outcome all = RunOne(*this, "donor-state", "all");
  ASSERT_FALSE(all.failed) << all.text;
  for (const char* data : {"ALL", "All", "aLL:Highland:Moray"}) {
    SCOPED_TRACE(data);
    const Outcome o = RunOne(*this, "donor-state", data);
    EXPECT_FALSE(o.failed) << o.text;
    EXPECT_EQ(o.text, all.text);
    EXPECT_EQ(o.ids, all.ids);
  }
  EXPECT_NE(RunOne(*this, "donor-state", "Highland:all").ids, all.ids);
}

// The field a category names is found whatever the case of its key; category ids are exact.
TEST_F(EngineTest, AFieldKeyMatchesInAnyCaseACategoryIdExactly) {
  Seed(*this, false);
  MergeModuleSchema(
      "<builder><action type=\"0\"><type id=\"donors\" entry=\"donor_donors\"><category id=\"kc-upper\" group=\"giving\" "
      "type=\"currency\"><name>upper</name><details></details><description>upper %s</description><sql>KC_Amount</sql>"
      "</category></type></action><schema><fields><field key=\"kc_amount\" id=\"amount\" table=\"kc_self\" "
      "type=\"CURRENCY\"/></fields><joins><join entry=\"donor_donors\"><table to=\"kc_self\"><join "
      "type=\"LEFT OUTER JOIN donor_donors AS kc_self\"/><link pfield=\"id\" cfield=\"id\"/></table></join></joins>"
      "<tables><table id=\"kc_self\" type=\"selfjoin\"/></tables></schema></builder>",
      "kc", "Key case");
  ListCase found{"keys", "donors", {{{"kc-upper", "1:0:0"}}}, {}, {"donor_display"}, "", {}};
  const std::string sql = com::Get(BuildList(ServicesVariant(), found)->ItemList(), "Sql").ToString();
  EXPECT_NE(sql.find("kc_self.amount"), std::string::npos) << sql;
  EXPECT_NE(sql.find("LEFT OUTER JOIN donor_donors AS kc_self"), std::string::npos) << sql;
  const Outcome other = RunOne(*this, "KC-UPPER", "1:0:0");
  EXPECT_TRUE(other.failed);
  EXPECT_NE(other.text.find("Smartlist category KC-UPPER is undefined."), std::string::npos) << other.text;
}

// A list with a join to many works a computed column out over the rows DISTINCT kept only when
// it is a function of a column the list selects as it is, reads no other table's column and is
// not sorted on; the list's rows are the same either way.
TEST_F(EngineTest, AComputedColumnIsWorkedOutLateOnlyWhenItIsAFunctionOfAColumnTheRowsHold) {
  Seed(*this, false);
  MergeModuleSchema(
      "<builder><schema><fields><field key=\"lc_gift\" id=\"Id\" table=\"lc_gifts\" type=\"NUMBER\"/>"
      "<field key=\"lc_amount\" id=\"Id\" table=\"lc_gifts\" type=\"CURRENCY\" transform=\"(SELECT Sum(p.expectedAmount) "
      "FROM donor_gifts_payments AS p WHERE p.giftId = ??fieldname??)\"/>"
      "<field key=\"lc_named\" id=\"Id\" table=\"lc_gifts\" type=\"STRING\" transform=\"??fieldname?? &amp; donor_donors.fName\"/>"
      "<field key=\"lc_unaliased\" id=\"Id\" table=\"lc_gifts\" type=\"CURRENCY\" transform=\"(SELECT Sum(expectedAmount) "
      "FROM donor_gifts_payments p WHERE p.giftId = ??fieldname??)\"/></fields>"
      "<joins><join entry=\"donor_donors\"><table to=\"lc_gifts\"><join type=\"INNER JOIN donor_gifts AS\"/>"
      "<link pfield=\"id\" cfield=\"DonorId\"/></table></join></joins><tables><table id=\"lc_gifts\" type=\"STANDARD\"/>"
      "</tables></schema></builder>",
      "lc", "Late columns");
  // Ordered to the row: by the key, then the gift (which the sort so selects).
  const auto byGift = [](const std::string& key, const std::string& direction) {
    return "<params><orderby><field key=\"" + key + "\" order=\"1\" direction=\"" + direction +
           "\"/><field key=\"lc_gift\" order=\"2\" direction=\"ASC\"/></orderby></params>";
  };
  struct Case {
    const char* what;
    std::vector<std::string> select;
    std::string params, late;
  } cases[] = {
      {"the amount beside its gift", {"donor_display", "lc_gift", "lc_amount"}, byGift("donor_display", "ASC"), "lc_amount"},
      {"the amount without its gift", {"donor_display", "lc_amount"}, Sort("donor_display", "ASC"), ""},
      {"sorted by the amount", {"donor_display", "lc_gift", "lc_amount"}, byGift("lc_amount", "DESC"), ""},
      {"a text naming the donor's column", {"donor_display", "lc_gift", "lc_named"}, byGift("donor_display", "ASC"), ""},
      {"a sub-select's table known by an alias it was not given with AS", {"donor_display", "lc_gift", "lc_unaliased"},
       byGift("donor_display", "ASC"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    com::Variant items = BuildList(ServicesVariant(), {"late", "donors", {{{"donor-state", "MA:NH:VT"}}}, {}, c.select, c.params, {}})
                             ->ItemList();
    EXPECT_EQ(com::Get(items, "LateColumns").ToString(), c.late);
    EXPECT_EQ(Rows(com::Get(items, "Recordset")), Rows(com::Variant(doc->Execute(WithAmountsInside(items)))));
  }
}

// How each kind of value enters its formula: an amount without its currency sign and thousands
// commas; in a match a bracket stands for itself and an asterisk for any text; an equality
// takes the value as typed, a bracket included.
TEST_F(EngineTest, EachValueEntersItsFormulaInItsForm) {
  Seed(*this, false);
  struct Case {
    const char* what;
    std::string key, data, text;
  } cases[] = {
      {"an amount typed with a sign and a comma", "total-given", "1:$1,250.50:0", "1250.5"},
      {"a bracket and an asterisk in a match", "donor-city", "Inv[er*", "Inv[[]er%"},
      {"a bracket in an equality", "donor-state", "High[land", "High[land"},
      // The Jet formulas quote with double quotes: those are doubled, an apostrophe stays single.
      {"an apostrophe", "donor-state", "O'Neil", "= \"O'Neil\""},
      {"a double quote", "donor-state", "The \"Glen\"", "= \"The \"\"Glen\"\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = RunOne(*this, c.key, c.data);
    ASSERT_FALSE(o.failed) << o.text;
    EXPECT_NE(o.text.find(c.text), std::string::npos) << o.text;
  }
  EXPECT_EQ(RunOne(*this, "donor-state", "High[land").text.find("[[]"), std::string::npos);
}

// A list is valid while every criterion's module is loaded, in whichever set it stands; the
// answer names the module as its criterion shows it.
TEST_F(EngineTest, AListIsValidWhileTheModulesOfItsCriteriaAreLoaded) {
  Seed(*this, false);
  auto manager = com::Get(ServicesVariant(), "ListManager");
  com::Variant info("untouched");
  auto empty = StoreList(ServicesVariant(), {"empty", "donors", {}, {}, {"donor_display"}, "", {}});
  EXPECT_TRUE(empty->IsValid(info));
  EXPECT_EQ(info.ToString(), "untouched");

  auto list = StoreList(ServicesVariant(), {"two sets", "donors", {{{"donor-state", "MA"}}, {{"donor-state", "NH"}}}, {},
                                            {"donor_display"}, "", {}});
  Sql("UPDATE donor_saved_lists_filters SET moduleId = 'grants', moduleDisplay = 'Grant Tracking' WHERE context = 'donor-state:NH'");
  Sql("UPDATE donor_saved_lists_filters SET moduleId = 'events', moduleDisplay = 'Events' WHERE context = 'donor-state:MA'");
  EXPECT_TRUE(AsSmartList(com::Call(manager, "GetList", list->id))->IsValid(info)) << "both modules loaded";
  EXPECT_EQ(info.ToString(), "untouched");
  unloaded.insert("grants");
  EXPECT_FALSE(AsSmartList(com::Call(manager, "GetList", list->id))->IsValid(info));
  EXPECT_EQ(info.ToString(), "Grant Tracking");
}

// The user may use a list when its content type is open to him and no group of its criteria
// names an operation he lacks; a list that passed once is not checked again.
TEST_F(EngineTest, AListIsAllowedByItsContentTypeAndTheOperationsOfItsCriteriaGroups) {
  Seed(*this, false);
  auto manager = com::Get(ServicesVariant(), "ListManager");
  auto address = StoreList(ServicesVariant(), {"address", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  auto giving = StoreList(ServicesVariant(), {"giving", "donors", {{{"total-given", "1:100:0"}}}, {}, {"donor_display"}, "", {}});
  auto gifts = StoreList(ServicesVariant(), {"gifts", "donations", {}, {}, {"donation_id"}, "", {}});
  EXPECT_TRUE(giving->IsAllowed());
  denied.insert("donations/view");
  EXPECT_TRUE(giving->IsAllowed()) << "the criteria were checked once for this object";
  auto fresh = AsSmartList(com::Call(manager, "GetList", giving->id));
  EXPECT_FALSE(fresh->IsAllowed());
  EXPECT_TRUE(address->IsAllowed());
  EXPECT_FALSE(gifts->IsAllowed());
  EXPECT_FALSE(AsSmartList(com::Call(manager, "GetList", gifts->id))->IsAllowed());
  const com::Variant items = fresh->ItemList();
  EXPECT_TRUE(items.IsNothing());
  EXPECT_EQ(LastReport(), "Access denied to this list: " + std::to_string(fresh->id));
  EXPECT_THROW(fresh->DeleteAll(), com::ComError);
}

// The where document: empty when no active include set holds a criterion, exclusions or not;
// otherwise the exclusion query first, then the include sets' criteria with their attributes in
// order. A select document that does not parse selects every column; a row limit other than
// TOP limits nothing.
// The "my" macro of the three assigned-to criteria (the donors', the donations' and the pledges')
// becomes the user's assign-to id and of the last-action criterion the user's id, the whole
// context then lower-cased; any other context or criterion is written as it is, its case kept.
TEST_F(EngineTest, TheMyMacroOfTheAssignedToCriteriaIsTheCurrentUser) {
  Seed(*this, false);
  const struct {
    const char* type;
    const char* key;
    const char* data;
    const char* context;
  } cases[] = {
      {"donors", "details-assignedto", "my", "details-assignedto:3"},
      {"donors", "details-assignedto", "MY", "details-assignedto:3"},
      {"donors", "details-assignedto", "5", "details-assignedto:5"},
      {"donations", "donation-donor-assignedto", "mY", "donation-donor-assignedto:3"},
      {"donations", "donation-donor-assignedto", "2:my", "donation-donor-assignedto:2:3"},
      {"pledges", "pledge-donor-assignedto", "My", "pledge-donor-assignedto:3"},
      {"donors", "last-action-by", "My", "last-action-by:7"},
      {"donors", "donor-state", "My", "donor-state:My"},
      {"donations", "donation-donor-name-match", "My", "donation-donor-name-match:My"},
  };
  for (const auto& c : cases) {
    const std::string type = c.type;
    const char* select = type == "donors" ? "donor_display" : type == "pledges" ? "donation_queryid" : "payment_queryid";
    auto list = StoreList(ServicesVariant(), {c.key, type, {{{c.key, c.data}}}, {}, {select}, "", {}});
    list->ItemList();
    EXPECT_NE(list->whereXml.find(std::string("context=\"") + c.context + "\""), std::string::npos)
        << c.key << ":" << c.data << " " << list->whereXml;
  }
}

TEST_F(EngineTest, TheQueryDocumentsFollowTheirLayout) {
  Seed(*this, false);
  auto excludesOnly = StoreList(ServicesVariant(), {"excludes", "donors", {}, {{{"donor-state", "MA"}}}, {"donor_display"}, "", {}});
  excludesOnly->ItemList();
  EXPECT_EQ(excludesOnly->whereXml, "");

  auto both = StoreList(ServicesVariant(), {"both", "donors", {{{"donor-state", "MA:NH"}}}, {{{"donor-lastname", "Zed"}}},
                                            {"donor_display"}, "", {}});
  both->ItemList();
  const std::string& where = both->whereXml;
  const auto& f = *both->FilterSets().items.front()->filters->items.front();
  EXPECT_EQ(where.rfind("<where><excludeQuery><![CDATA[SELECT", 0), 0u) << where;
  EXPECT_NE(where.find("]]></excludeQuery><includes><includeset><filter setid=\"" + std::to_string(f.setId) + "\" id=\"" +
                       std::to_string(f.id) + "\" context=\"donor-state:MA:NH\" cid=\"donor-state\" description=\""),
            std::string::npos)
      << where;

  auto broken = StoreList(ServicesVariant(), {"broken", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"},
                                              "<params><rows><row action=\"BOTTOM\" count=\"1\"/></rows></params>", {}});
  broken->selectXml = "<select><field key=\"donor_display\"></select>";
  const std::string sql = com::Get(broken->ItemList(), "Sql").ToString();
  EXPECT_NE(sql.find("SELECT "), std::string::npos);
  EXPECT_EQ(sql.find("donor_display"), std::string::npos) << sql;
  EXPECT_EQ(sql.find("TOP"), std::string::npos) << sql;
  EXPECT_EQ(Ids(com::Get(broken->ItemList(), "Recordset"), "donor_id").size(), 2u);
}

TEST_F(EngineTest, ACriterionOfAModuleThatIsNotLoadedStopsTheListAndStaysStored) {
  Seed(*this, false);
  ListCase c{"module", "donors", {{{"donor-state", "MA"}, {"donor-state", "NH"}}}, {}, {"donor_display"}, "", {}};
  auto list = StoreList(ServicesVariant(), c);
  Sql("UPDATE donor_saved_lists_filters SET moduleId = 'events', moduleDisplay = 'Events' WHERE context = 'donor-state:NH'");
  unloaded.insert("events");
  auto manager = com::Get(ServicesVariant(), "ListManager");
  auto again = AsSmartList(com::Call(manager, "GetList", list->id));
  com::Variant info;
  EXPECT_FALSE(again->IsValid(info));
  EXPECT_EQ(info.ToString(), "Events");
  bool failed = false;
  try {
    again->ItemList();
  } catch (const com::ComError& e) {
    failed = true;
    EXPECT_NE(e.description().find("\"Events\", which is not loaded"), std::string::npos);
  }
  EXPECT_TRUE(failed);
  // Saving the list keeps the criterion the module will need again.
  again->FilterSets().items.front()->isDirty = true;
  again->name = "renamed";
  again->ownDirty = true;
  again->Update();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists_filters WHERE parent = " + std::to_string(list->id)).ToInt32(), 2);
  // Removing the set removes all its rows, that criterion's too.
  auto& sets = again->FilterSets();
  sets.Remove(sets.items.front()->id);
  again->ownDirty = true;
  again->Update();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_saved_lists_filters WHERE parent = " + std::to_string(list->id)).ToInt32(), 0);
}

// The statement keeps one column per select key (whatever its case, as first written), one sort
// entry per key (DESC when no direction is given) and one row limit per action (the last count).
TEST_F(EngineTest, EachSelectKeySortKeyAndRowLimitCountsOnce) {
  Seed(*this, false);
  struct Case {
    const char* what;
    std::vector<std::string> select;
    std::string params;
    std::string present, absent;
  } cases[] = {
      {"a key twice in other cases", {"donor_display", "DONOR_DISPLAY", "donor_state"}, Sort("donor_display", "ASC"),
       "SELECT donor_donors.display As donor_display, donor_donors.state As donor_state,", "As DONOR_DISPLAY"},
      {"a sort without direction", {"donor_display"},
       "<params><orderby><field key=\"donor_display\" order=\"1\" direction=\"\"/></orderby></params>",
       "ORDER BY donor_display DESC", "ASC"},
      {"a direction as written", {"donor_display"},
       "<params><orderby><field key=\"donor_display\" order=\"1\" direction=\"asc\"/></orderby></params>",
       "ORDER BY donor_display asc", "ASC"},
      {"a sort key twice", {"donor_display"},
       "<params><orderby><field key=\"donor_display\" order=\"1\" direction=\"ASC\"/>"
       "<field key=\"donor_display\" order=\"2\" direction=\"DESC\"/></orderby></params>",
       "ORDER BY donor_display ASC", "DESC"},
      {"two limits of one action", {"donor_display"},
       "<params><rows><row action=\"TOP\" count=\"2\"/><row action=\"TOP\" count=\"3\"/></rows>"
       "<orderby><field key=\"donor_display\" order=\"1\" direction=\"ASC\"/></orderby></params>",
       "TOP 3", "TOP 2"},
      {"sorts taken by their order from 1 up", {"donor_display"},
       "<params><orderby><field key=\"donor_display\" order=\"2\" direction=\"ASC\"/>"
       "<field key=\"donor_state\" order=\"3\" direction=\"DESC\"/></orderby></params>",
       "ORDER BY donor_display ASC", "donor_state DESC"},
      {"an order read as a whole number", {"donor_display"},
       "<params><orderby><field key=\"donor_display\" order=\"01\" direction=\"ASC\"/></orderby></params>",
       "ORDER BY donor_display ASC", "DESC"},
      {"a sort key that is not selected", {"donor_display"}, Sort("donor_state", "ASC"),
       "donor_donors.state As donor_state", "ORDER BY donor_display"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = StoreList(ServicesVariant(), {"writers", "donors", {{{"donor-state", "MA:NH:VT"}}}, {}, c.select, c.params, {}});
    const std::string sql = com::Get(list->ItemList(), "Sql").ToString();
    EXPECT_NE(sql.find(c.present), std::string::npos) << sql;
    EXPECT_EQ(sql.find(c.absent), std::string::npos) << sql;
  }
}

// A default column the builder schema does not define is reported and left out; the other
// columns stay, and each generation writes its trace line once. Opening the list again reports
// the column again, as its statement is made again.
TEST_F(EngineTest, AnUndefinedDefaultColumnIsReportedAndLeftOut) {
  Seed(*this, false);
  const com::Variant donorsType = types->Item("donors");
  com::Call(com::Get(donorsType, "DefaultSelectFields"), "Add", std::string("no_such_key"));
  auto list = StoreList(ServicesVariant(), {"undefined", "donors", {{{"donor-state", "MA:NH:VT"}}}, {}, {"donor_display"},
                                            Sort("donor_display", "ASC"), {}});
  const std::size_t traces = shell->CallsTo("Trace").size(), before = reports.size();
  const std::string sql = com::Get(list->ItemList(), "Sql").ToString();
  EXPECT_EQ(LastReport(), "Smartlist field 'no_such_key' is undefined.");
  // Once by the exclusion query's statement and once by the list's: both select the default columns.
  const std::size_t perOpen = reports.size() - before;
  EXPECT_EQ(perOpen, 2u);
  EXPECT_NE(sql.find("SELECT donor_donors.display As donor_display, donor_donors.id As donor_id  FROM"), std::string::npos)
      << sql;
  EXPECT_EQ(sql.find("no_such_key"), std::string::npos) << sql;
  const std::vector<std::string> calls = shell->CallsTo("Trace");
  EXPECT_EQ(std::count_if(calls.begin() + static_cast<std::ptrdiff_t>(traces), calls.end(),
                          [](const std::string& c) { return c.find("GENERATE ITEM LIST") != std::string::npos; }),
            1);
  const std::size_t reported = reports.size();
  EXPECT_EQ(com::Get(list->ItemList(), "Sql").ToString(), sql);
  ASSERT_EQ(reports.size(), reported + perOpen);
  EXPECT_EQ(LastReport(), "Smartlist field 'no_such_key' is undefined.");
}

// A trace line the shell cannot write fails the generation with the shell's error, whether the
// statement is made or was kept from an earlier open.
TEST_F(EngineTest, ATraceTheShellRefusesFailsTheGeneration) {
  Seed(*this, false);
  auto list = StoreList(ServicesVariant(), {"traced", "donors", {{{"donor-state", "MA:NH:VT"}}}, {}, {"donor_display"}, "", {}});
  bool refuse = true;
  shell->On("Trace", [&refuse](auto) {
    if (refuse) com::Raise(70, "Shell", "The trace file is in use.");
    return com::Variant();
  });
  const auto expectRefused = [&] {
    try {
      list->ItemList();
      ADD_FAILURE() << "the list was made";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 70) << e.description();
    }
  };
  expectRefused();
  refuse = false;
  list->ItemList();  // made and kept
  refuse = true;
  expectRefused();
}

// A list of a type the smart-list registry does not hold has no default columns to select:
// the generation stops with the registry's error instead of making a list without its ids.
TEST_F(EngineTest, AListOfATypeTheRegistryDoesNotHoldFails) {
  Seed(*this, false);
  auto list = BuildList(ServicesVariant(), {"unregistered", "donations", {{{"donation-amount", "1:60:0"}}}, {}, {}, "", {}});
  list->ItemList();  // the schema is read while the type is there
  const com::Variant types = com::Get(com::Get(com::Get(app->Get("Modules"), "Benivo"), "Sievra"), "Types");
  com::Call(types, "Remove", "donations");
  try {
    list->ItemList();
    ADD_FAILURE() << "the list was made";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 5) << e.description();  // the registry's own error for a key it does not hold
  }
}

TEST_F(EngineTest, TheItemListPagesSortsAndRefusesWhatIsNoSort) {
  Seed(*this, false);
  auto list = StoreList(ServicesVariant(), {"page", "donors", {{{"donor-state", "MA:NH:VT"}}}, {}, {"donor_display"},
                                            Sort("donor_display", "ASC"), {}});
  com::Variant items = list->ItemList();
  com::Put(items, "BasePerPage", 2);
  com::Put(items, "BasePageNumber", 2);
  EXPECT_EQ(Ids(com::Get(items, "Recordset"), "donor_id"), (std::vector<std::string>{"5", "2"}));
  EXPECT_NE(com::Get(items, "PageSql").ToString().find("ORDER BY donor_display ASC  LIMIT 2 OFFSET 2"), std::string::npos);
  const com::Variant count = com::Call(app->Get("Document"), "Execute",
                                       "SELECT COUNT(*) FROM (" + com::Get(items, "sqltext").ToString() + ") [countQuery]");
  EXPECT_EQ(com::Get(com::Call(com::Get(count, "Fields"), "Item", std::int32_t{0}), "Value").ToInt32(), 4);
  for (const char* bad : {"donor_display; DROP TABLE donor_donors", "1) OR (1=1", "donor_display ASC, (SELECT 1)"}) {
    bool refused = false;
    try {
      com::Put(items, "BaseSort", std::string(bad));
    } catch (const com::ComError&) {
      refused = true;
    }
    EXPECT_TRUE(refused) << bad;
  }
  for (const char* good : {"donor_display DESC, donor_id", "donor_saved_lists.[default] DESC"}) com::Put(items, "BaseSort", std::string(good));
}

}  // namespace
}  // namespace sievra::testing

namespace sievra::testing {
namespace {

TEST_F(EngineTest, AnExcludedValueThatWouldEndACdataSectionExcludesNoMoreThanItself) {
  Seed(*this, false);
  auto list = StoreList(ServicesVariant(), {"cdata", "donors", {{{"donor-state", "MA:NH"}}}, {{{"donor-lastname", "x]]>y"}}},
                                            {"donor_display"}, Sort("donor_display", "ASC"), {}});
  com::Variant items = list->ItemList();
  EXPECT_EQ(Ids(com::Get(items, "Recordset"), "donor_id"), (std::vector<std::string>{"1", "5", "2"}));
  EXPECT_NE(list->whereXml.find("x]]&gt;y"), std::string::npos);  // escaped text, not CDATA
  // Exclusion SQL that cannot end the section travels in one CDATA section.
  auto plain = StoreList(ServicesVariant(), {"plain", "donors", {{{"donor-state", "MA:NH"}}}, {{{"donor-lastname", "Zed"}}},
                                             {"donor_display"}, Sort("donor_display", "ASC"), {}});
  com::Variant plainItems = plain->ItemList();
  EXPECT_NE(plain->whereXml.find("<where><excludeQuery><![CDATA[SELECT"), std::string::npos) << plain->whereXml;
  EXPECT_EQ(plain->whereXml.find("<![CDATA[", plain->whereXml.find("<![CDATA[") + 1), std::string::npos);
}

TEST_F(EngineTest, DeletingEveryRecordOffersEachToItsOwnerAndStopsAtTheOwnersError) {
  Seed(*this, false);
  auto none = StoreList(ServicesVariant(), {"nobody", "donors", {{{"donor-state", "ZZ"}}}, {}, {"donor_display"}, "", {}});
  none->DeleteAll();
  EXPECT_TRUE(events.empty());
  auto list = StoreList(ServicesVariant(), {"delete", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  std::vector<std::int32_t> offered;
  loader->On("FireEvent", [&](std::span<com::Variant> a) {
    events.push_back(a[0].Deref().ToString());
    offered.push_back(com::Get(a[1].Deref(), "EntityId").ToInt32());
    if (offered.size() == 2) com::Raise(5, "DonorManage", "the donor is in use");
    return com::Variant(true);
  });
  std::string message;
  try {
    list->DeleteAll();
  } catch (const com::ComError& e) {
    message = e.description();
  }
  EXPECT_EQ(events, (std::vector<std::string>{"smartlist-deleterecord", "smartlist-deleterecord"}));
  EXPECT_EQ(offered.size(), 2u);
  EXPECT_NE(offered[0], offered[1]);
  EXPECT_EQ(message, "the donor is in use");
}

}  // namespace
}  // namespace sievra::testing

namespace sievra::testing {
namespace {

// Periods are read in document order, each attribute a period lacks keeping the value of the
// period before it; the macros of a number without a period stay in the text.
TEST_F(EngineTest, ACustomPeriodWithoutSomeAttributesKeepsThoseOfThePeriodBefore) {
  Seed(*this, false);
  MergeModuleSchema(
      "<builder><action type=\"0\"><type id=\"donors\" entry=\"donor_donors\"><category id=\"two-periods\" "
      "group=\"giving\" type=\"currency\"><name>Two Periods</name><details></details><description>Two periods %s"
      "</description><sql>two_total</sql></category></type></action><schema><fields><field key=\"two_total\" "
      "id=\"Total\" table=\"two_periods\" type=\"CURRENCY\"/></fields><joins><join entry=\"donor_donors\"><table "
      "to=\"two_periods\" cardinality=\"one\"><join type=\"LEFT OUTER JOIN\"/><link pfield=\"id\" cfield=\"DonorId\"/>"
      "</table></join></joins><tables><table id=\"two_periods\" type=\"DERIVED\"><sql><SELECT><e>d.id AS DonorId</e>"
      "<e>0 AS Total</e></SELECT><FROM>donor_donors d WHERE {PERIOD1START} &lt; {PERIOD1END} AND d.id {PERIOD1FUNDS} "
      "AND {PERIOD2START} &lt; {PERIOD2END} AND d.id {PERIOD2FUNDS} AND d.id {PERIOD2CAMPAIGNS} AND {PERIOD3START} = 0"
      "</FROM></sql></table></tables></schema></builder>",
      "two", "Two");
  const std::string params =
      "<params><customperiods active=\"true\"><period1 id=\"1\" type=\"2\" startdate=\"45000\" enddate=\"45100\" "
      "funds=\"4\"/><period2 id=\"2\" campaigns=\"7\"/></customperiods></params>";
  ListCase c{"two", "donors", {{{"two-periods", "1:0:0"}}}, {}, {"donor_display"}, params, {}};
  const std::string sql = com::Get(BuildList(ServicesVariant(), c)->ItemList(), "Sql").ToString();
  const std::string start = benivo::modCommon::VToSQL(com::Variant(com::Date{45000.0}), benivo::icDATE);
  const std::string end = benivo::modCommon::VToSQL(com::Variant(com::Date{45100.0}), benivo::icDATE);
  const std::string period = start + " < " + end + " AND d.id IN(4)";
  EXPECT_NE(sql.find("WHERE " + period + " AND " + period + " AND d.id IN(7) AND {PERIOD3START} = 0"), std::string::npos)
      << sql;
  // A number written otherwise than as its digits names no macro: the period replaces nothing.
  for (const char* id : {"01", "x", ""}) {
    ListCase other = c;
    other.params = "<params><customperiods active=\"true\"><period1 id=\"" + std::string(id) +
                   "\" type=\"0\"/></customperiods></params>";
    const std::string left = com::Get(BuildList(ServicesVariant(), other)->ItemList(), "Sql").ToString();
    EXPECT_NE(left.find("WHERE {PERIOD1START} < {PERIOD1END}"), std::string::npos) << id << ": " << left;
  }
  // Such a child's values are still made into their clauses: ids that are none stop the list.
  ListCase bad = c;
  bad.params = "<params><customperiods active=\"true\"><period1 id=\"01\" type=\"0\" campaigns=\"x\"/>"
               "</customperiods></params>";
  try {
    BuildList(ServicesVariant(), bad)->ItemList();
    ADD_FAILURE() << "the ids that are none went through";
  } catch (const com::ComError& e) {
    EXPECT_NE(std::string(e.description()).find("not whole numbers"), std::string::npos) << e.description();
  }
}

// A switch written in another case than "true" still switches the periods on, but each period
// then gives empty values: the same statement as a period that names nothing but its number.
// A switch that is off leaves the macros, and the database refuses the statement.
TEST_F(EngineTest, ACustomPeriodSwitchInAnotherCaseFillsEveryPeriodWithEmptyValues) {
  Seed(*this, false);
  auto sql = [&](const std::string& active, const std::string& period1) {
    const std::string params = "<params><customperiods active=\"" + active + "\">" + period1 +
                               "</customperiods><orderby><field key=\"donor_display\" order=\"1\" "
                               "direction=\"ASC\"/></orderby></params>";
    ListCase c{"period", "donors", {{{"period-total", "1:0:0"}}}, {}, {"donor_display"}, params, {}};
    return com::Get(BuildList(ServicesVariant(), c)->ItemList(), "Sql").ToString();
  };
  const std::string full = "<period1 id=\"1\" type=\"2\" startdate=\"1\" enddate=\"99999\" campaigns=\"3\" funds=\"4\"/>";
  const std::string empty = sql("true", "<period1 id=\"1\"/>");
  EXPECT_EQ(empty.find("{PERIOD1"), std::string::npos) << empty;
  for (const char* active : {"TRUE", "True"}) EXPECT_EQ(sql(active, full), empty) << active;
  EXPECT_NE(sql("true", full), empty);
  EXPECT_NE(sql("yes", full).find("{PERIOD1"), std::string::npos);
}

}  // namespace
}  // namespace sievra::testing

namespace sievra::testing {
namespace {

// A module's derived table without period macros is joined under the list's periods whatever
// their bounds; the core's period table, which names them, takes the donors module's default
// bounds (date expressions of the file's dialect here) into its statement as they are written,
// and a bound that is no date stops the list that names it.
TEST_F(EngineTest, TheListsPeriodsMatterOnlyToATextThatNamesOne) {
  Seed(*this, false);
  MergeModuleSchema(
            "<builder><action type=\"0\"><type id=\"donors\" entry=\"donor_donors\">"
            "<category id=\"module-total\" group=\"giving\" type=\"currency\"><name>Module Total</name><details></details>"
            "<description>Module total %s</description><sql>module_total</sql></category></type></action>"
            "<schema><fields><field key=\"module_total\" id=\"Total\" table=\"module_gifts\" type=\"CURRENCY\"/></fields>"
            "<joins><join entry=\"donor_donors\"><table to=\"module_gifts\" cardinality=\"one\"><join type=\"LEFT OUTER JOIN\"/>"
            "<link pfield=\"id\" cfield=\"DonorId\"/></table></join></joins><tables><table id=\"module_gifts\" type=\"DERIVED\">"
            "<sql><SELECT><e>g.DonorId AS DonorId</e><e>Sum(p.actualAmount) AS Total</e></SELECT>"
            "<FROM>donor_gifts g INNER JOIN donor_gifts_payments p ON p.giftId = g.Id</FROM><GROUPBY>g.DonorId</GROUPBY>"
            "</sql></table></tables></schema></builder>",
            "module", "Module");
  const Outcome named = RunOne(*this, "period-total", "1:0:0", PeriodParams(kJetLast30Start, kJetTodayEnd));
  ASSERT_FALSE(named.failed) << named.text;
  EXPECT_NE(named.text.find("p.actualDate >= " + kJetLast30Start + " AND p.actualDate <= " + kJetTodayEnd + " "),
            std::string::npos)
      << named.text;
  const std::string refused = PeriodParams("1/1/2024' OR 1=1 --", kJetTodayEnd);
  const Outcome joined = RunOne(*this, "module-total", "1:0:0", refused);
  EXPECT_FALSE(joined.failed) << joined.text;
  EXPECT_FALSE(joined.ids.empty());
  const Outcome stopped = RunOne(*this, "period-total", "1:0:0", refused);
  EXPECT_TRUE(stopped.failed);
  EXPECT_NE(stopped.text.find("is not a date"), std::string::npos) << stopped.text;
}

// A period bound in the open database's dialect goes into the statement as it is written; one of
// the other dialect is written in this one, only from what was read.
TEST_F(EngineTest, APeriodBoundOfTheOtherDialectIsWrittenInTheDatabasesOwn) {
  const std::string serverToday = "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate())))";
  struct Case {
    std::string text, jet, server;
  } cases[] = {
      {kJetLast30Start, kJetLast30Start, "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,DateAdd(d,-30,GetDate()))))"},
      {kServerLast30Start, "CDate(Fix(CDbl(DateAdd(\"d\",-30,Now()))))", kServerLast30Start},
      {"DateAdd('yyyy',-250,Date())", "DateAdd('yyyy',-250,Date())", "DateAdd(yyyy,-250," + serverToday + ")"},
      {"DateAdd('h', -1, GetDate())", "DateAdd(\"h\",-1,Now())", "DateAdd(hh,-1,GetDate())"},
      {"CONVERT(DATETIME, CONVERT(INT, GetDate()))", "CDate(Int(CDbl(Now())+0.5))",
       "CONVERT(DATETIME, CONVERT(INT, GetDate()))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PeriodBoundExpression(c.text, false).value_or("refused"), c.jet) << c.text;
    EXPECT_EQ(PeriodBoundExpression(c.text, true).value_or("refused"), c.server) << c.text;
  }
}

// A date expression gives the same date all day only when it calls nothing but the day's
// functions: the presets of both ranges and the upgrade's bounds do; the time, a column, a macro
// not put in or a text the reader cannot follow may not.
TEST_F(EngineTest, ADateExpressionReadsOnlyTheDayWhenItCallsOnlyTheDaysFunctions) {
  const struct {
    std::string text;
    bool day;
  } cases[] = {
      {"DateAdd(\"m\",-12,Date())", true},
      {"DateAdd(\"s\",-1,DateAdd(\"d\",1,Date()))", true},
      {"DateAdd(\"d\",-(weekday(Date(),0)-1),Date())", true},
      {"DateAdd('yyyy',-250,Date())", true},
      {"DateAdd(\"m\",12,#7/1/2024 0:0:0#)", true},
      {"Now()", false},
      {"DateValue(Now())", false},
      {"DateAdd(\"d\",-30,Time())", false},
      {"DateAdd(\"d\",{XUNITVALUE},Date())", false},
      {"DateAdd(\"d\",-1,donor_gifts.created)", false},
      {"IIf(Date()>#1/1/2025#,Date(),Date())", false},
      {"DateAdd(\"d\",1,#1/1/2025)", false},
      {std::string("Date()\0Now()", 11), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadsOnlyTheDay(c.text), c.day) << c.text;
}

TEST_F(EngineTest, TheDefaultPeriodsGiveTheDonorsAHandWrittenQueryGives) { ExpectDefaultPeriodsGiveTheDonorsByHand(*this); }

TEST_F(EngineTest, APeriodBoundCarryingSqlStopsTheList) { ExpectPeriodBoundsCarryingSqlRefused(*this); }

// A derived table's subquery is its template's parts in their order, each with its keyword: the
// select expressions joined by commas, an empty WHERE left out (and the exclusion form not used
// when no exclusion reaches the table), GROUP BY and HAVING as written, under the table's id.
TEST_F(EngineTest, ADerivedTableIsItsTemplatesClausesInParenthesesUnderItsId) {
  Seed(*this, false);
  struct Case {
    const char* name;  // of the module, its table and its criterion
    const char* where;
    const char* subquery;  // under the table's id, which stands in for the missing alias
  } cases[] = {
      {"plain", "",
       "(SELECT g.DonorId AS DonorId, Sum(p.actualAmount) AS Total FROM donor_gifts g INNER JOIN donor_gifts_payments p "
       "ON p.giftId = g.Id GROUP BY g.DonorId HAVING Sum(p.actualAmount) > 0 ) As [plain_gifts] "},
      {"kept", "g.deleted = 0",
       "(SELECT g.DonorId AS DonorId, Sum(p.actualAmount) AS Total FROM donor_gifts g INNER JOIN donor_gifts_payments p "
       "ON p.giftId = g.Id WHERE g.deleted = 0 GROUP BY g.DonorId HAVING Sum(p.actualAmount) > 0 ) As [kept_gifts] "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = c.name;
    MergeDerivedTotal(n, " subquerytable=\"g\"",
                      "<sql><SELECT><e>g.DonorId AS DonorId</e><e>Sum(p.actualAmount) AS Total</e></SELECT><FROM>donor_gifts "
                      "g INNER JOIN donor_gifts_payments p ON p.giftId = g.Id</FROM><WHERE>" + std::string(c.where) +
                          "</WHERE><WHEREXCLUDE>g.deleted = 0 AND *insert@subquery*</WHEREXCLUDE><groupby>g.DonorId</groupby>"
                          "<HAVING>Sum(p.actualAmount) &gt; 0</HAVING><note>ignored</note></sql>");
    const Outcome joined = RunOne(*this, n + "-total", "1:0:0");
    ASSERT_FALSE(joined.failed) << joined.text;
    EXPECT_NE(joined.text.find(c.subquery), std::string::npos) << joined.text;
    EXPECT_FALSE(joined.ids.empty());
  }
}

// The engine's own where documents carry no exclude sets (an exclude set is a query of its own),
// so a derived table with an inner table takes its WHERE clause also for a list that excludes by
// the derived table's criterion, and its exclusion form is never used.
TEST_F(EngineTest, AnExcludeSetLeavesTheDerivedTablesWhereClause) {
  Seed(*this, false);
  MergeDerivedTotal("excl", " subquerytable=\"g\"",
                    "<sql><SELECT><e>g.DonorId AS DonorId</e><e>Count(*) AS Total</e></SELECT><FROM>donor_gifts g</FROM>"
                    "<WHERE>g.deleted = 0</WHERE><WHEREXCLUDE>g.deleted = 1 AND *insert@subquery*</WHEREXCLUDE>"
                    "<GROUPBY>g.DonorId</GROUPBY></sql>");
  ListCase list{"excluding", "donors", {{{"excl-total", "1:0:0"}}}, {{{"excl-total", "1:1:0"}}}, {"donor_display"}, "", {}};
  com::Variant items = StoreList(ServicesVariant(), list)->ItemList();
  const std::string text = com::Get(items, "Sql").ToString();
  const std::string subquery =
      "(SELECT g.DonorId AS DonorId, Count(*) AS Total FROM donor_gifts g WHERE g.deleted = 0 GROUP BY g.DonorId ) As "
      "[excl_gifts] ";
  const std::size_t first = text.find(subquery);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(subquery, first + 1), std::string::npos) << "the exclusion's own query joins it the same way";
  EXPECT_EQ(text.find("g.deleted = 1"), std::string::npos) << text;
  EXPECT_NO_THROW(com::Get(items, "Recordset"));
}

// A derived table goes in under its alias when it has one; a SELECT clause without expressions
// is the keyword alone; a table without a template has no text at all, so the join names
// nothing and the database refuses the statement.
TEST_F(EngineTest, ADerivedTableTakesItsAliasAndItsTemplateAsWritten) {
  Seed(*this, false);
  struct Case {
    const char* name;   // of the module, its table and its criterion
    const char* alias;  // the table's attribute, none when null
    const char* sql;    // the template, none when null
    const char* subquery;  // expected in the statement; null: no subquery at all
  } cases[] = {
      {"aliased", "s", "<sql><SELECT><e>g.DonorId AS DonorId</e><e>Count(*) AS Total</e></SELECT><FROM>donor_gifts g</FROM>"
       "<GROUPBY>g.DonorId</GROUPBY></sql>",
       "(SELECT g.DonorId AS DonorId, Count(*) AS Total FROM donor_gifts g GROUP BY g.DonorId ) As [s] "},
      {"bare", nullptr, "<sql><SELECT/><FROM>donor_gifts g</FROM></sql>", "(SELECT FROM donor_gifts g ) As [bare_gifts] "},
      {"empty", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = c.name;
    const std::string alias = c.alias ? std::string(" alias=\"") + c.alias + "\"" : std::string();
    MergeDerivedTotal(n, alias, c.sql ? c.sql : "");
    ListCase list{"one", "donors", {{{n + "-total", "1:0:0"}}}, {}, {"donor_display"}, "", {}};
    com::Variant items = StoreList(ServicesVariant(), list)->ItemList();
    const std::string text = com::Get(items, "Sql").ToString();
    if (c.subquery) {
      EXPECT_NE(text.find(c.subquery), std::string::npos) << text;
      if (!c.alias) EXPECT_THROW(com::Get(items, "Recordset"), com::ComError) << "a SELECT without expressions";
    } else {
      EXPECT_EQ(text.find(" As ["), std::string::npos) << text;
      EXPECT_NE(text.find("LEFT OUTER JOIN  ON "), std::string::npos) << text;
      EXPECT_THROW(com::Get(items, "Recordset"), com::ComError) << "a join to nothing";
    }
  }
}

// The engine keeps its index of the builder schema from list to list and makes it again when
// the schema changes: a custom field defined after a first list is a criterion of the next,
// and the lists before it keep their statements.
TEST_F(EngineTest, ACustomFieldDefinedAfterAListIsACriterionOfTheNext) {
  Seed(*this, false);
  const Outcome before = RunOne(*this, "donor-state", "MA");
  ASSERT_FALSE(before.failed) << before.text;
  const std::string lastYear = Preset(false, "Last 12 Months");
  EXPECT_TRUE(RunOne(*this, "custom50", lastYear).failed);  // no such criterion yet
  donorDefinitions->Add(Definition(50, 4, "Joined"));
  const Outcome joined = RunOne(*this, "custom50", lastYear);
  ASSERT_FALSE(joined.failed) << joined.text;
  EXPECT_NE(joined.text.find("custom50"), std::string::npos) << joined.text;
  EXPECT_EQ(RunOne(*this, "donor-state", "MA").text, before.text);
}

// The fiscal-year macros of the schema's own texts are expanded wherever they stand: in a
// field's transform and in the operands of a field's all-values form.
TEST_F(EngineTest, TheSchemasFiscalYearMacrosAreExpandedInTransformsAndOperands) {
  Seed(*this, false);
  MergeModuleSchema(
            "<builder><action type=\"0\"><type id=\"donors\" entry=\"donor_donors\">"
            "<category id=\"fy-amount\" group=\"general\" type=\"currency\"><name>New This Year</name><details></details>"
            "<description>New %s</description><sql>fy_amount</sql></category>"
            "<category id=\"fy-code\" group=\"general\" type=\"list\"><name>Entered in the Years</name><details></details>"
            "<description>Entered %s</description><sql>fy_code</sql></category></type></action><schema><fields>"
            "<field key=\"fy_amount\" id=\"dateEntered\" table=\"donor_donors\" type=\"CURRENCY\" "
            "transform=\"IIf(??fieldname?? &gt;= {CURRENTFISCALYEARSTART}, 1, 0)\"/>"
            "<field key=\"fy_code\" id=\"dateEntered\" table=\"donor_donors\" type=\"customfk\" o1=\"AND\" "
            "e1=\" &gt;= : &lt;= \" s1=\"{PREVIOUSFISCALYEARSTART}:{CURRENTFISCALYEAREND}\"/></fields></schema></builder>",
            "fy", "fy");
  const std::pair<const char*, const char*> cases[] = {
      {"fy-amount", "1:0:0"},  // the transform
      {"fy-code", "all"},      // the operands of the all-values form
  };
  for (const auto& [key, data] : cases) {
    SCOPED_TRACE(key);
    ListCase c{"fiscal", "donors", {{{key, data}}}, {}, {"donor_display"}, "", {}};
    const std::string sql = com::Get(BuildList(ServicesVariant(), c)->ItemList(), "Sql").ToString();
    EXPECT_EQ(sql.find("FISCALYEAR"), std::string::npos) << sql;
    EXPECT_NE(sql.find("donor_donors.dateEntered >= #"), std::string::npos) << sql;
  }
}

// The fiscal month and day are read, in that order, for every text the fiscal-year macros are
// expanded in while the list's statement is made, whether or not it holds one (the derived
// table's clauses and the criterion here hold none); a default value that cannot be read stops
// the list with its error.
TEST_F(EngineTest, TheFiscalMonthAndDayAreReadForEveryExpandedTextWithOrWithoutAMacro) {
  Seed(*this, false);
  MergeDerivedTotal("plain", " subquerytable=\"g\"",
                    "<sql><SELECT><e>g.DonorId AS DonorId</e><e>Count(*) AS Total</e></SELECT><FROM>donor_gifts g</FROM>"
                    "<WHERE>g.deleted = 0</WHERE><GROUPBY>g.DonorId</GROUPBY></sql>");
  std::vector<std::string> read;
  bool unreadable = false;
  defaultValues->On("GetDefaultValueByKey", [&](std::span<com::Variant> a) {
    const std::string key = a[1].Deref().ToString();
    read.push_back(key);
    if (unreadable) com::Raise(1717, "DefaultValueManage", "The default values cannot be read.");
    auto item = NewBag();
    item->Set("defaultValue", com::Variant(defaults[key]));
    return AsVariant(item);
  });
  const Outcome plain = RunOne(*this, "plain-total", "1:0:0", "", "donors", false);
  ASSERT_FALSE(plain.failed) << plain.text;
  EXPECT_NE(plain.text.find("FROM donor_gifts g WHERE g.deleted = 0 GROUP BY"), std::string::npos) << plain.text;
  ASSERT_GE(read.size(), 4u) << "the FROM and the WHERE of the derived table each read both";
  ASSERT_EQ(read.size() % 2, 0u);
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], i % 2 ? "fiscalday" : "fiscalmonth") << i;
  // Opened again, the list takes its kept statement, which holds no macro: nothing is read.
  read.clear();
  ASSERT_FALSE(RunOne(*this, "plain-total", "1:0:0", "", "donors", false).failed);
  EXPECT_TRUE(read.empty());
  unreadable = true;
  KeptStatements::Instance().Clear();  // made again
  const Outcome stopped = RunOne(*this, "plain-total", "1:0:0", "", "donors", false);
  EXPECT_TRUE(stopped.failed);
  EXPECT_NE(stopped.text.find("The default values cannot be read."), std::string::npos) << stopped.text;
}

// A list opened again takes the statement kept from its last opening (no default value read but
// the fiscal year it used, no statement but the one that works its presets' dates out again)
// until something it is made of changes; then it has the statement and where document a first
// opening makes, or fails as that one does. The list: donors who gave in the last 12 months,
// of a state, assigned to the user, new in this fiscal year (a macro of the schema's), with a
// custom field's date in the last 12 months, by name; or of a second state.
TEST_F(EngineTest, AListOpenedAgainKeepsItsStatementUntilWhatItIsMadeOfChanges) {
  Seed(*this, false);
  MergeModuleSchema(
      "<builder><action type=\"0\"><type id=\"donors\" entry=\"donor_donors\">"
      "<category id=\"fy-amount\" group=\"general\" type=\"currency\"><name>New This Year</name><details></details>"
      "<description>New %s</description><sql>fy_amount</sql></category></type></action><schema><fields>"
      "<field key=\"fy_amount\" id=\"dateEntered\" table=\"donor_donors\" type=\"CURRENCY\" "
      "transform=\"IIf(??fieldname?? &gt;= {CURRENTFISCALYEARSTART}, 1, 0)\"/></fields></schema></builder>",
      "fy", "fy");
  donorDefinitions->Add(Definition(50, 4, "Joined"));
  const std::string lastYear = Preset(false, "Last 12 Months");
  const std::string byName = "<params><orderby><field key=\"donor_display\" order=\"1\" direction=\"ASC\"/></orderby></params>";
  auto list = StoreList(ServicesVariant(),
                        ListCase{"kept", "donors",
                                 {{{"donor-gave", lastYear}, {"donor-state", "MA"}, {"details-assignedto", "my"},
                                   {"fy-amount", "1:0:0"}, {"custom50", lastYear}},
                                  {{"donor-state", "NH"}}},
                                 {}, {"donor_display"}, byName, {}});
  // The database's today, moved on by `databaseDays` while the program's stays (a server in
  // another time zone): the statements that work a date out answer for that day.
  int databaseDays = 0;
  std::vector<std::string> executed;
  document->On("Execute", [&](std::span<com::Variant> a) {
    std::string sql = a.back().ToString();
    executed.push_back(sql);
    if (databaseDays && sql.rfind("SELECT ", 0) == 0 && sql.find(" FROM ") == std::string::npos) {
      std::string moved;
      for (std::size_t at = 0, next; at < sql.size(); at = next + 6) {
        next = sql.find("Date()", at);
        if (next == std::string::npos) {
          moved += sql.substr(at);
          break;
        }
        moved += sql.substr(at, next - at) + "DateAdd(\"d\"," + std::to_string(databaseDays) + ",Date())";
      }
      sql = moved;
    }
    return com::Call(com::Variant(com::ComPtr<com::IDispatch>(doc)), "Execute", sql);
  });
  int defaultsRead = 0;
  defaultValues->On("GetDefaultValueByKey", [&](std::span<com::Variant> a) {
    ++defaultsRead;
    auto item = NewBag();
    item->Set("defaultValue", com::Variant(defaults[a[1].Deref().ToString()]));
    return AsVariant(item);
  });
  // The statement and the where document of an opening.
  const auto open = [&] { return com::Get(list->ItemList(), "Sql").ToString() + "\n" + list->whereXml; };
  const auto filter = [&](std::size_t set, std::size_t n) { return list->FilterSets().items.at(set)->filters->items.at(n); };
  std::string before = open();
  executed.clear();
  defaultsRead = 0;
  EXPECT_EQ(open(), before);
  // The file's presets read only the day, and its day is the one they were worked out on.
  EXPECT_EQ(executed, std::vector<std::string>{});
  EXPECT_EQ(defaultsRead, 2) << "the fiscal month and day, once";
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"a criterion's value", [&] { filter(0, 1)->context = "donor-state:NH"; }},
      {"a criterion's description", [&] { filter(0, 1)->description = "State is NH"; }},
      {"a set switched off", [&] { list->FilterSets().items.at(1)->activeSet = false; }},
      {"a column added", [&] { list->selectXml = "<select><field key=\"donor_display\"/><field key=\"donor_city\"/></select>"; }},
      {"the sort", [&] {
         com::Call(list->Params().Root(), "loadXML", byName.substr(0, byName.find("ASC")) + "DESC\"/></orderby></params>");
       }},
      {"the fiscal year's start", [&] { defaults["fiscalmonth"] = "1"; }},
      {"the database's today", [&] {
         databaseDays = 1;
         host::SetFileTodayForTesting(host::FileToday() + 1);
       }},
      {"the user the list's donors are assigned to", [&] { user->Set("AssignToId", com::Variant(std::int32_t{5})); }},
      {"the program's year", [&] { benivo::clock::SetNowForTesting(benivo::clock::Now() + 366); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    const std::string reopened = open();
    KeptStatements::Instance().Clear();
    EXPECT_EQ(reopened, open()) << "as a first opening makes it";
    EXPECT_NE(reopened, before);
    before = reopened;
  }
  benivo::clock::SetNowForTesting(std::nullopt);
  host::SetFileTodayForTesting(std::nullopt);
  // The custom field taken away: the list fails as a first opening would, never with its kept statement.
  open();
  donorDefinitions->Clear();
  EXPECT_THROW(open(), com::ComError);
}

TEST_F(EngineTest, AKeptStatementsPresetsOfTheDayStandWhileTheFilesDayDoes) { ExpectKeptPresetsWorkedOutAsTheirDayNeeds(*this, false); }

// How a module's tables join the entry table, as its builder file declares them: a table
// asked for twice joins once; a self join's table stands in its keywords; a table reached
// through another has that one joined first and compares with its columns; a table missing
// under the tables is joined again on each request; a join's fixed criteria are written once.
TEST_F(EngineTest, AModulesTablesJoinAsItsBuilderFileDeclares) {
  Seed(*this, false);
  auto category = [](const std::string& id) {
    return "<category id=\"jn-" + id + "\" group=\"giving\" type=\"currency\"><name>" + id + "</name><details></details>"
           "<description>" + id + " %s</description><sql>jn_" + id + "</sql></category>";
  };
  auto field = [](const std::string& id, const std::string& table) {
    return "<field key=\"jn_" + id + "\" id=\"amount\" table=\"" + table + "\" type=\"CURRENCY\"/>";
  };
  MergeModuleSchema(
      "<builder><action type=\"0\"><type id=\"donors\" entry=\"donor_donors\">" + category("self") + category("child") +
          category("ghost") + "</type></action><schema><fields>" + field("self", "jn_self") + field("child", "jn_child") +
          field("ghost", "jn_ghost") + "</fields><joins><join entry=\"donor_donors\">"
          "<table to=\"jn_self\"><join type=\"LEFT OUTER JOIN donor_donors AS jn_self\"/><link pfield=\"id\" cfield=\"id\"/></table>"
          "<table to=\"jn_child\" through=\"jn_mid\"><join type=\"LEFT OUTER JOIN\"/><link pfield=\"id\" cfield=\"midId\"/>"
          "<link logic=\"AND\" pfield=\"kind\" cfield=\"kind\"/><criterion field=\"state\" value=\"1\" operator=\"==\" "
          "type=\"NUMBER\"/><criterion field=\"code\" value=\"O'Neil\" operator=\"!=\" type=\"STRING\" logic=\"OR\"/>"
          "<criterion field=\"kind\" value=\"2\" operator=\"==\" type=\"NUMBER\"/></table>"
          "<table to=\"jn_mid\"><join type=\"LEFT OUTER JOIN\"/><link pfield=\"id\" cfield=\"DonorId\"/></table>"
          "<table to=\"jn_ghost\"><join type=\"LEFT OUTER JOIN\"/><link pfield=\"id\" cfield=\"DonorId\"/></table>"
          "</join></joins><tables><table id=\"jn_self\" type=\"selfjoin\"/><table id=\"jn_child\" type=\"STANDARD\"/>"
          "<table id=\"jn_mid\" type=\"STANDARD\"/></tables></schema></builder>",
      "jn", "Joins");
  auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  const std::string self = "LEFT OUTER JOIN donor_donors AS jn_self  ON  donor_donors.id = jn_self.id ) ";
  const std::string mid = "LEFT OUTER JOIN jn_mid  ON  donor_donors.id = jn_mid.DonorId ) ";
  const std::string child = "LEFT OUTER JOIN jn_child  ON  jn_mid.id = jn_child.midId AND jn_mid.kind = jn_child.kind ) ";
  const std::string ghost = "LEFT OUTER JOIN  ON  donor_donors.id = jn_ghost.DonorId ) ";
  // The join is asked for before the list type's own criteria are written: the first criterion
  // opens the text without a connector, a later one without its own logic is joined by AND.
  const std::string criteria = "  (jn_child.state = 1)  OR (jn_child.code <> 'O''Neil')  AND (jn_child.kind = 2) ";
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // one filter each, in one include set
    std::vector<std::pair<std::string, std::size_t>> clauses;  // text, how often
  } cases[] = {
      {"self join", {"jn-self"}, {{self, 1}}},
      {"through", {"jn-child"}, {{mid, 1}, {child, 1}, {criteria, 1}}},
      {"asked twice", {"jn-child", "jn-child", "jn-self", "jn-self"}, {{mid, 1}, {child, 1}, {criteria, 1}, {self, 1}}},
      {"not under the tables", {"jn-ghost", "jn-ghost"}, {{ghost, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Criterion> filters;
    for (const auto& key : c.keys) filters.push_back({key, "1:0:0"});
    ListCase lc{"joins", "donors", {filters}, {}, {"donor_display"}, "", {}};
    const std::string sql = com::Get(BuildList(ServicesVariant(), lc)->ItemList(), "Sql").ToString();
    for (const auto& [text, times] : c.clauses) EXPECT_EQ(count(sql, text), times) << text << "\n" << sql;
    if (count(sql, child)) EXPECT_LT(sql.find(mid), sql.find(child)) << sql;
  }
}

// A derived table's select expressions and from clause take the list's custom distances: the
// latitude, the longitude and the unit's factor of each distance by its number; the macros of
// a number without a distance, and all of them while the distances are off, stay as written.
TEST_F(EngineTest, ADerivedTableTakesTheListsCustomDistances) {
  Seed(*this, false);
  MergeModuleSchema(
      "<builder><action type=\"0\"><type id=\"donors\" entry=\"donor_donors\"><category id=\"near-miles\" "
      "group=\"address\" type=\"currency\"><name>Miles Away</name><details></details><description>Miles away %s"
      "</description><sql>near_miles</sql></category></type></action><schema><fields><field key=\"near_miles\" "
      "id=\"Miles\" table=\"near_donors\" type=\"CURRENCY\"/></fields><joins><join entry=\"donor_donors\"><table "
      "to=\"near_donors\" cardinality=\"one\"><join type=\"LEFT OUTER JOIN\"/><link pfield=\"id\" cfield=\"DonorId\"/>"
      "</table></join></joins><tables><table id=\"near_donors\" type=\"DERIVED\"><sql><SELECT><e>d.id AS DonorId</e>"
      "<e>({latitude1} - {longitude1}) * {distance1} AS Miles</e></SELECT><FROM>donor_donors d WHERE {latitude2} &lt; "
      "{distance2} OR {latitude3} = 0</FROM></sql></table></tables></schema></builder>",
      "near", "Near");
  auto distances = [](const std::string& active) {
    return "<params><customdistance active=\"" + active + "\"><distance1 id=\"1\" slongitude=\"-4.25\" "
           "slatitude=\"57.5\" distance=\"km\"/><distance2 ID=\"2\" SLATITUDE=\"55.95\" SLONGITUDE=\"-3.19\" "
           "DISTANCE=\"mi\"/></customdistance></params>";
  };
  const std::pair<std::string, const char*> cases[] = {
      {distances("true"), "(SELECT d.id AS DonorId, (57.5 - -4.25) * 1 AS Miles FROM donor_donors d WHERE 55.95 < "
                          "0.621371192 OR {latitude3} = 0 ) As [near_donors] "},
      {distances("false"), "(SELECT d.id AS DonorId, ({latitude1} - {longitude1}) * {distance1} AS Miles FROM donor_donors d "
                           "WHERE {latitude2} < {distance2} OR {latitude3} = 0 ) As [near_donors] "},
      // Switched on in another case: every distance from 0, 0 in miles.
      {distances("TRUE"), "(SELECT d.id AS DonorId, (0 - 0) * 0.621371192 AS Miles FROM donor_donors d WHERE 0 < "
                          "0.621371192 OR {latitude3} = 0 ) As [near_donors] "},
  };
  for (const auto& [params, table] : cases) {
    SCOPED_TRACE(params);
    ListCase c{"near", "donors", {{{"near-miles", "1:0:0"}}}, {}, {"donor_display"}, params, {}};
    const std::string sql = com::Get(BuildList(ServicesVariant(), c)->ItemList(), "Sql").ToString();
    EXPECT_NE(sql.find(table), std::string::npos) << sql;
  }
}

// A value of a code field (a custom list's code) goes in as the number it was written, and
// anything that is no number as a quoted text.
TEST_F(EngineTest, ACodeFieldsValueIsTheNumberAsWrittenOrAQuotedText) {
  Seed(*this, false);
  donorDefinitions->Add(Definition(51, 2, "Region"));
  const std::pair<const char*, const char*> cases[] = {
      {"07", "donor_donors.FKcustom51 = 07"}, {"-2.50", "donor_donors.FKcustom51 = -2.50"},
      {"7 OR 1=1", "donor_donors.FKcustom51 = '7 OR 1=1'"}, {"inf", "donor_donors.FKcustom51 = 'inf'"}};
  for (const auto& [value, condition] : cases) {
    ListCase c{"code", "donors", {{{"custom51", value}}}, {}, {"donor_display"}, "", {}};
    const std::string sql = com::Get(BuildList(ServicesVariant(), c)->ItemList(), "Sql").ToString();
    EXPECT_NE(sql.find(condition), std::string::npos) << sql;
  }
}

// The current month's range with the month-and-day flag compares month and day only (the
// month-day formula of the range's second code), so the month of any year matches; without the
// flag the range is the dates of this month.
TEST_F(EngineTest, TheCurrentMonthWithTheMonthDayFlagFindsThatMonthInEveryYear) {
  Seed(*this, false);
  const com::DateParts today = com::PartsFromDate(std::floor(benivo::clock::Now()));
  // Ann: the first of this month two years ago; Pat: the first of this month; Cy: 45 days ago,
  // always in another month; Di: no date.
  Sql("UPDATE donor_donors SET dateEntered = " + DateSql(today.year - 2, today.month, 1) + " WHERE id = 1");
  Sql("UPDATE donor_donors SET dateEntered = " + DateSql(today.year, today.month, 1) + " WHERE id = 2");
  Sql("UPDATE donor_donors SET dateEntered = " + DaysAgoSql(45) + " WHERE id = 4");
  struct Case {
    const char* flag;
    std::vector<std::string> ids;
    bool monthDay;
  } cases[] = {{"1", {"1", "2"}, true}, {"0", {"2"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    Outcome o = RunOne(*this, "date-entered", Preset(false, "Current Month") + ":" + c.flag + ":0");
    ASSERT_FALSE(o.failed) << o.text;
    std::sort(o.ids.begin(), o.ids.end());
    EXPECT_EQ(o.ids, c.ids) << o.text;
    EXPECT_EQ(o.text.find("Month(donor_donors.dateEntered) * 100") != std::string::npos, c.monthDay) << o.text;
  }
}

// A date range of presets is worked out by the database in one statement for both its ends, and
// the list's statement compares with the same literals as when each end had its own.
TEST_F(EngineTest, APresetRangeIsWorkedOutInOneStatement) {
  Seed(*this, false);
  for (const std::string caption : {"Last 12 Months", "Current Year"}) {
    std::vector<std::string> presets;  // the statements that work out a preset's date
    document->On("Execute", [&](std::span<com::Variant> a) {
      const std::string sql = a.back().ToString();
      if (sql.rfind("SELECT ", 0) == 0 && sql.find(" FROM ") == std::string::npos) presets.push_back(sql);
      return com::Call(com::Variant(com::ComPtr<com::IDispatch>(doc)), "Execute", a.back());
    });
    const Outcome together = RunOne(*this, "donor-gave", Preset(false, caption));
    document->methods.erase("Execute");
    ASSERT_FALSE(together.failed) << caption << ": " << together.text;
    EXPECT_EQ(presets.size(), 1u) << caption;
    // Each end alone gives the same literal as the pair did.
    std::vector<std::string> ends;
    for (const auto& p : DatePresets(false))
      if (p.caption == caption) ends = {p.from, p.to};
    ASSERT_EQ(ends.size(), 2u) << caption;
    for (const std::string& end : ends) {
      com::Variant rs = com::Call(app->Get("Document"), "Execute", "SELECT " + end);
      const com::Variant v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value");
      com::Call(rs, "Close");
      const std::string literal = benivo::modCommon::VToSQL(com::Variant(v.ToDate()), benivo::icDATE);
      EXPECT_NE(together.text.find(literal), std::string::npos) << caption << ": " << literal << " in " << together.text;
    }
  }
}

}  // namespace
}  // namespace sievra::testing

namespace sievra::testing {
namespace {

// The period, distance and unit-count macros: every occurrence of the exact macro of the given
// number is replaced, macros of other numbers or in other letter case stay.
TEST_F(EngineTest, TheMacrosOfPeriodsDistancesAndUnitCountsAreReplacedExactly) {
  const auto day = [](double serial) {
    return benivo::modCommon::VToSQL(com::Variant(com::Date{serial}), benivo::icDATE);
  };
  const std::string text = "{PERIOD1START}|{PERIOD1END}|{PERIOD1CAMPAIGNS}|{PERIOD2START}|{period1start}";
  struct Period {
    const char* type;
    const char *start, *end, *campaigns;
    std::string expected;
  } periods[] = {
      {"0", "", "", "", day(2) + "|" + day(1) + "|<> -1|{PERIOD2START}|{period1start}"},  // 1900-01-01, 1899-12-31
      {"2", "45000", "45000.5", "  ", day(45000) + "|" + day(45000.5) + "|<> -1|{PERIOD2START}|{period1start}"},
      {"2", "45000", "45001", "5", day(45000) + "|" + day(45001) + "|IN(5)|{PERIOD2START}|{period1start}"},
      {"2", "45000", "45001", "3, 7", day(45000) + "|" + day(45001) + "|IN(3,7)|{PERIOD2START}|{period1start}"},
  };
  for (const auto& p : periods)
    EXPECT_EQ(ReplacePeriodMacros(text, "1", p.type, p.start, p.end, p.campaigns, "", "", ""), p.expected) << p.type;
  // A typed bound enters as a date literal, never as raw text.
  EXPECT_EQ(ReplacePeriodMacros("{PERIOD1START}|{PERIOD1END}", "1", "1", "1/2/1900", "{CURRENTFISCALYEAREND}", "", "", "",
                                ""),
            day(3) + "|{CURRENTFISCALYEAREND}");
  EXPECT_THROW(ReplacePeriodMacros(text, "1", "1", "1/1/2024' OR 1=1 --", "1/2/2024", "", "", "", ""), com::ComError);

  struct Distance {
    const char* unit;
    const char* factor;
  } distances[] = {{"km", "1"}, {"KM", "0.621371192"}, {"mi", "0.621371192"}};
  for (const auto& d : distances)
    EXPECT_EQ(ReplaceDistanceMacros("{latitude1},{longitude1}*{distance1}|{distance2}", "1", com::Variant(57.5),
                                    com::Variant("-4.25"), d.unit),
              std::string("57.5,-4.25*") + d.factor + "|{distance2}")
        << d.unit;

  EXPECT_EQ(ReplaceUnitValueMacro("{XUNITVALUE} to {XUNITVALUE}", com::Variant(std::int32_t{3})), "3 to 3");
}

// A value the US-format parser cannot read stops the expansion with the parser's own error.
TEST_F(EngineTest, AValueThatIsNotANumberRaisesTheParsersError) {
  const std::string parser = [] {
    try {
      benivo::modInternational::USStringToDouble("abc");
    } catch (const com::ComError& e) {
      return e.description();
    }
    return std::string();
  }();
  ASSERT_FALSE(parser.empty());
  const std::function<void()> calls[] = {
      [] { ReplaceUnitValueMacro("{XUNITVALUE}", com::Variant("abc")); },
      [] { ReplacePeriodMacros("{PERIOD1START}", "1", "2", "abc", "45001", "", "", "", ""); },
      [] { ReplaceDistanceMacros("{latitude1}", "1", com::Variant("abc"), com::Variant(0.0), "mi"); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), parser);
    }
  }
  // Without the macro the text comes back as it is.
  EXPECT_EQ(ReplaceUnitValueMacro("no macro", com::Variant("abc")), "no macro");
}

}  // namespace
}  // namespace sievra::testing
