// The add-in's list and report files on a real database of this build's back end: every derived
// table of the dialect's donor and donation builder files runs as the smart lists put it together
// (periods and fiscal years as date literals), and on seeded rows gives each donor's event names,
// dates and money as the event columns show them; every report definition's rows, filters and
// chart views run; each report on one event gives that event's rows only.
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
  // The rows of the add-in's report definition `key` as the report engine reads them: the fields
  // in the back end's spelling, the data's condition and, for a report on one event, its
  // `source` column equal to `eventId`, in the data's order.
  std::vector<std::vector<std::string>> ReportRows(const std::string& key, const std::string& eventId) {
    auto doc = com::MakeObject<xml::Document>();
    const std::string file = std::string(BV_EVENTS_DIR) + "/integration/reports/" + key + ".rpt";
    EXPECT_TRUE(doc->Load(file)) << file;
    auto data = doc->SelectSingleNode("/report/data");
    auto attr = [](const com::ComPtr<xml::Node>& n, const char* name) { return n->Attribute(name).value_or(""); };
    std::string fields, where = attr(data, "where");
    for (auto& f : data->SelectNodes("field")->Nodes()) {
      const std::string expression = SqlServer() && f->Attribute("sql") ? attr(f, "sql") : f->text();
      fields += (fields.empty() ? "" : ", ") + expression + " AS " + attr(f, "name");
    }
    EXPECT_FALSE(attr(data, "source").empty()) << key;
    where = (where.empty() ? "" : "(" + where + ") AND ") + attr(data, "source") + " = " + eventId;
    return Rows("SELECT " + fields + " FROM " + attr(data, "from") + " WHERE " + where + " ORDER BY " + attr(data, "order"));
  }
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
  const std::string gala = Event("Gala", Date(2020, 5, 1));
  int definitions = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(BV_EVENTS_DIR) + "/integration/reports")) {
    ++definitions;
    auto doc = com::MakeObject<xml::Document>();
    ASSERT_TRUE(doc->Load(entry.path().string())) << entry.path();
    auto data = doc->SelectSingleNode("/report/data");
    ASSERT_TRUE(data) << entry.path();
    auto attr = [](const com::ComPtr<xml::Node>& n, const char* name) { return n->Attribute(name).value_or(""); };
    std::string fields;
    for (auto& f : data->SelectNodes("field")->Nodes())
      fields += (fields.empty() ? "" : ", ") + (SqlServer() && f->Attribute("sql") ? attr(f, "sql") : f->text()) + " AS " +
                attr(f, "name");
    const std::string from = " FROM " + attr(data, "from");
    auto where = [&](const com::ComPtr<xml::Node>& n) {
      const std::string w = SqlServer() && n->Attribute("wheresql") ? attr(n, "wheresql") : attr(n, "where");
      return w;
    };
    // A report on one event reads the first event's rows.
    const std::string source = attr(data, "source"),
                      base = source.empty() ? where(data)
                                            : (where(data).empty() ? "" : "(" + where(data) + ") AND ") + source + " = " + gala;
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
  EXPECT_EQ(definitions, 14);
}

// The six reports on one event, on a fixture of two events: each gives the rows of the event it is
// asked for and none of the other's.
TEST_F(BuilderFiles, EachSingleEventReportGivesTheRowsOfItsEventOnly) {
  const std::int32_t ann = InsertDonor("Ann"), bob = InsertDonor("Bob"), cy = InsertDonor("Cy");
  const std::string gala = Event("Gala", Date(2020, 5, 1)), ball = Event("Ball", Date(2021, 3, 1));
  auto participant = [&](const std::string& event, std::int32_t donor, int status, bool attended) {
    Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, Attended) VALUES (" + event + ", " +
        std::to_string(donor) + ", " + std::to_string(status) + ", " + (attended ? True() : "0") + ")");
  };
  participant(gala, ann, 2, true);
  participant(gala, bob, 1, false);
  participant(ball, cy, 3, false);
  auto activity = [&](const std::string& event, const std::string& name, int price, bool sponsorship) {
    Sql("INSERT INTO events_event_activities (FKEventId, Name, ListPrice, QuantityAvailable, Sponsorship) VALUES (" + event +
        ", '" + name + "', " + std::to_string(price) + ", 100, " + (sponsorship ? True() : "0") + ")");
    return Text("SELECT MAX(Id) FROM events_event_activities");
  };
  const std::string dinner = activity(gala, "Dinner", 50, false), table = activity(gala, "Table", 500, true),
                    dance = activity(ball, "Dance", 20, false);
  auto reservation = [&](const std::string& event, std::int32_t donor, int paid) {
    Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId, ReservationDate, AmountPaid) VALUES (" + event + ", " +
        std::to_string(donor) + ", " + Date(2020, 4, 1) + ", " + std::to_string(paid) + ")");
    return Text("SELECT MAX(Id) FROM events_event_reservations");
  };
  auto line = [&](const std::string& r, const std::string& a, int quantity, int price) {
    Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price, Notes) VALUES (" +
        r + ", " + a + ", " + std::to_string(quantity) + ", " + std::to_string(price) + ", 'n" + std::to_string(quantity) + "')");
  };
  const std::string annGala = reservation(gala, ann, 30), bobGala = reservation(gala, bob, 0), cyBall = reservation(ball, cy, 5);
  line(annGala, dinner, 2, 50);
  line(bobGala, table, 1, 500);
  line(cyBall, dance, 3, 20);
  Sql("INSERT INTO events_event_expenses (FKEventId, Amount) VALUES (" + gala + ", 120)");

  // Money columns read as whole numbers, whatever the back end's decimals.
  auto whole = [](std::vector<std::vector<std::string>> rows, std::vector<std::size_t> money) {
    for (auto& row : rows)
      for (std::size_t c : money) row.at(c) = std::to_string(static_cast<long long>(std::stod(row.at(c))));
    return rows;
  };
  auto pick = [](const std::vector<std::vector<std::string>>& rows, std::vector<std::size_t> columns) {
    std::vector<std::vector<std::string>> out;
    for (const auto& row : rows) {
      out.emplace_back();
      for (std::size_t c : columns) out.back().push_back(row.at(c));
    }
    return out;
  };
  using R = std::vector<std::vector<std::string>>;
  // participantid, eventname, donorname, status, attended
  EXPECT_EQ(pick(ReportRows("events-event-participant-list", gala), {1, 2, 3, 4}),
            (R{{"Gala", "Ann", "Accepted", "Yes"}, {"Gala", "Bob", "Invited", "No"}}));
  EXPECT_EQ(pick(ReportRows("events-event-participant-list", ball), {2, 3}), (R{{"Cy", "Declined"}}));
  // lineid, activity, donorname, reservationdate, quantity, price, amount
  EXPECT_EQ(pick(whole(ReportRows("events-event-reservation-list-by-activity", gala), {5, 6}), {1, 2, 4, 6}),
            (R{{"Dinner", "Ann", "2", "100"}, {"Table", "Bob", "1", "500"}}));
  // reservationid, donorname, reservationdate, description, expected, paid, due
  EXPECT_EQ(pick(whole(ReportRows("events-event-reservation-list", gala), {4, 5, 6}), {1, 4, 5, 6}),
            (R{{"Ann", "100", "30", "70"}, {"Bob", "500", "0", "500"}}));
  // lineid, activity, donorname, quantity, notes, fields
  EXPECT_EQ(pick(ReportRows("events-event-activity-reservation-list", gala), {1, 2, 3, 4}),
            (R{{"Dinner", "Ann", "2", "n2"}, {"Table", "Bob", "1", "n1"}}));
  // activityid, activity, sponsorship, listprice, available, reserved, revenue
  EXPECT_EQ(pick(whole(ReportRows("events-event-activity-summary", gala), {3, 6}), {1, 2, 3, 4, 5, 6}),
            (R{{"Dinner", "No", "50", "100", "2", "100"}, {"Table", "Yes", "500", "100", "1", "500"}}));
  // eventid, eventname, startdate, invited, accepted, attended, reservations, expected, actual, donations, expenses, net
  EXPECT_EQ(pick(whole(ReportRows("events-event-summary", gala), {7, 8, 9, 10, 11}), {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
            (R{{"Gala", "2", "1", "1", "2", "600", "30", "0", "120", "-90"}}));
  EXPECT_EQ(pick(ReportRows("events-event-summary", ball), {1}), (R{{"Ball"}}));
  // An event that no longer exists shows no rows.
  for (const char* key : {"events-event-participant-list", "events-event-reservation-list-by-activity",
                          "events-event-reservation-list", "events-event-activity-reservation-list",
                          "events-event-activity-summary", "events-event-summary"})
    EXPECT_TRUE(ReportRows(key, "999999").empty()) << key;
}

}  // namespace
}  // namespace events::testing
