// The add-in's list and report files on a real database of this build's back end: every derived
// table of the dialect's donor and donation builder files runs as the smart lists put it together
// (periods and fiscal years as date literals), and on seeded rows gives each donor's event names,
// dates and money as the event columns show them; every report definition's rows, filters and
// chart views run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "dated_events.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace events::testing {
namespace {

class BuilderFiles : public DatedEvents {
 protected:
  // The derived tables of the dialect's builder file `name` ("donors", "donations"): id → SQL,
  // macros replaced by the bounds 1 January 2000 to 31 December 2030.
  std::map<std::string, std::string> Derived(const std::string& name) {
    auto doc = com::MakeObject<xml::Document>();
    const std::string file = std::string(BV_EVENTS_DIR) + "/integration/lists/builder-" + name +
                             (SqlServer() ? "-sql" : "") + ".xml";
    EXPECT_TRUE(doc->Load(file)) << file;
    std::map<std::string, std::string> out;
    for (auto& table : doc->SelectNodes("//tables/table[@type='DERIVED']")->Nodes()) {
      std::string sql = "SELECT ";
      bool first = true;
      for (auto& e : table->SelectNodes("sql/SELECT/e")->Nodes()) sql += (first ? "" : ", ") + e->text(), first = false;
      auto part = [&](const char* element, const char* word) {
        auto n = table->SelectSingleNode(std::string("sql/") + element);
        if (n && !n->text().empty()) sql += std::string(" ") + word + " " + n->text();
      };
      part("FROM", "FROM");
      part("WHERE", "WHERE");
      part("GROUPBY", "GROUP BY");
      for (const char* bound : {"START}", "END}"}) {
        const std::string literal = std::string(bound) == "START}" ? Date(2000, 1, 1) : Date(2030, 12, 31);
        for (const std::string macro : {"{CURRENTFISCALYEAR", "{PREVIOUSFISCALYEAR", "{PERIOD1", "{PERIOD2", "{PERIOD3", "{PERIOD4"})
          for (std::size_t at; (at = sql.find(macro + bound)) != std::string::npos;)
            sql.replace(at, macro.size() + std::string(bound).size(), literal);
      }
      EXPECT_EQ(sql.find('{'), std::string::npos) << sql;
      out[table->Attribute("id").value_or("")] = sql;
    }
    return out;
  }
};

TEST_F(BuilderFiles, EveryDerivedTableOfBothFilesRuns) {
  for (const char* file : {"donors", "donations"}) {
    const auto tables = Derived(file);
    EXPECT_FALSE(tables.empty()) << file;
    for (const auto& [id, sql] : tables) EXPECT_NO_THROW(Rows(sql)) << id << ": " << sql;
  }
}

TEST_F(BuilderFiles, TheDonorTablesGiveTheEventNamesDatesAndMoneyOfEachDonor) {
  const std::int32_t ann = InsertDonor("Ann"), bob = InsertDonor("Bob");
  const std::string a = std::to_string(ann);
  // Two attended events on the same day: the earlier row is the first, the later the latest.
  const std::string gala = Event("Gala", Date(2020, 5, 1)), fair = Event("Fair", Date(2020, 5, 1)),
                    ball = Event("Ball", Date(2021, 3, 1));
  for (const std::string& e : {gala, fair})
    Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, Attended) VALUES (" + e + ", " + a +
        ", 2, " + True() + ")");
  Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId, Status) VALUES (" + ball + ", " + a + ", 1)");
  Sql("INSERT INTO events_event_activities (FKEventId, Name, Sponsorship) VALUES (" + ball + ", 'Table', " + True() + ")");
  const std::string table = Text("SELECT MAX(Id) FROM events_event_activities");
  Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId, ReservationDate, AmountPaid) VALUES (" + ball + ", " +
      a + ", " + Date(2021, 2, 1) + ", 40)");
  const std::string r = Text("SELECT MAX(Id) FROM events_event_reservations");
  Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) VALUES (" + r +
      ", " + table + ", 2, 50)");

  const auto t = Derived("donors");
  auto only = [&](const std::string& id, const std::string& columns) {
    return Rows("SELECT " + columns + " FROM (" + t.at(id) + ") x WHERE x.FKDonorId = " + a);
  };
  using R = std::vector<std::vector<std::string>>;
  EXPECT_EQ(only("evt_attended", "eventsattendedcount, eventsfirstattendedname, eventslatestattendedname"),
            (R{{"2", "Gala", "Fair"}}));
  EXPECT_EQ(only("evt_invited", "eventsinvitedcount, eventsfirstinvitedname, eventslatestinvitedname"),
            (R{{"3", "Gala", "Ball"}}));
  EXPECT_EQ(only("evt_sponsored", "eventsfirstsponsoredname"), (R{{"Ball"}}));
  EXPECT_EQ(only("evt_sponsorship_period1", "eventssponsorshipamountperiod1").at(0).at(0).substr(0, 3), "100");
  EXPECT_EQ(only("evt_period2", "eventsamountperiod2").at(0).at(0).substr(0, 2), "40");
  EXPECT_EQ(Rows("SELECT x.eventsamountexpected FROM (" + t.at("evt_summary") + ") x WHERE x.donorid = " + a)
                .at(0).at(0).substr(0, 3),
            "100");
  EXPECT_TRUE(Rows("SELECT * FROM (" + t.at("evt_invited") + ") x WHERE x.FKDonorId = " + std::to_string(bob)).empty());
}

TEST_F(BuilderFiles, EveryReportDefinitionsRowsFiltersAndChartsRun) {
  InsertDonor("Ann");
  Event("Gala", Date(2020, 5, 1));
  int definitions = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(BV_EVENTS_DIR) + "/integration/reports")) {
    ++definitions;
    auto doc = com::MakeObject<xml::Document>();
    ASSERT_TRUE(doc->Load(entry.path().string())) << entry.path();
    auto data = doc->SelectSingleNode("/report/data");
    ASSERT_TRUE(data) << entry.path();
    auto attr = [](const com::ComPtr<xml::Node>& n, const char* name) { return n->Attribute(name).value_or(""); };
    std::string fields;
    for (auto& f : data->SelectNodes("field")->Nodes()) fields += (fields.empty() ? "" : ", ") + f->text() + " AS " + attr(f, "name");
    const std::string from = " FROM " + attr(data, "from");
    auto where = [&](const com::ComPtr<xml::Node>& n) {
      const std::string w = SqlServer() && n->Attribute("wheresql") ? attr(n, "wheresql") : attr(n, "where");
      return w;
    };
    const std::string base = where(data);
    auto condition = [&](const std::string& extra) {
      std::string all = base.empty() ? extra : extra.empty() ? base : "(" + base + ") AND (" + extra + ")";
      return all.empty() ? std::string() : " WHERE " + all;
    };
    const std::string name = entry.path().filename().string();
    EXPECT_NO_THROW(Rows("SELECT " + fields + from + condition("") + " ORDER BY " + attr(data, "order"))) << name;
    EXPECT_NO_THROW(Rows("SELECT COUNT(*) FROM " + attr(data, "keyfrom"))) << name;
    for (auto& f : doc->SelectNodes("/report/filters/filter")->Nodes())
      EXPECT_NO_THROW(Rows("SELECT " + fields + from + condition(where(f)))) << name << " " << attr(f, "caption");
    for (auto& v : doc->SelectNodes("/report/views/view")->Nodes()) {
      if (v->Attribute("order")) EXPECT_NO_THROW(Rows("SELECT " + fields + from + condition("") + " ORDER BY " + attr(v, "order"))) << name;
      if (!v->Attribute("label")) continue;
      EXPECT_NO_THROW(Rows("SELECT " + attr(v, "label") + ", " + attr(v, "value") + from + condition("") + " GROUP BY " +
                           attr(v, "label")))
          << name << " " << attr(v, "caption");
    }
  }
  EXPECT_EQ(definitions, 8);
}

}  // namespace
}  // namespace events::testing
