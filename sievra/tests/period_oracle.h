// The donors module's default custom periods ("Last 30 Days" … "Last 12 Months"), whose bounds
// it writes as date expressions of the database's dialect, checked against a query written by
// hand: a list of the donors who gave in period 1 and a list showing each donor's period-1 column
// find the donors and the totals the query finds, with the bounds of either dialect (a database
// moved to a server keeps the file's texts) and the wider one the schema upgrade writes; a bound
// that carries anything but a date expression stops the list. Shared by the SQLite
// (engine_test.cpp) and the PostgreSQL (lists_pg_test.cpp) tests.
#pragma once

#include <map>

#include "criteria_oracle.h"

namespace sievra::testing {

struct PeriodBounds {
  const char* what;
  std::string start, end;
  std::string from, to;  // the period by hand: from one literal, before the other
  std::size_t givers;    // how many donors gave in it
};

// The donors module's default period 1 in each dialect, as it writes them.
inline const std::string kJetLast30Start = "DateValue(DateAdd('d', -30, Now()))";
inline const std::string kJetTodayEnd = "DateAdd('s',-1,DateAdd('d',1,DateValue(Now())))";
inline const std::string kServerLast30Start =
    "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME,DateAdd(d, -30, GetDate())))))";
inline const std::string kServerTodayEnd =
    "DateAdd(s,-1,DateAdd(d,1,CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate())))))";

inline std::string PeriodParams(const std::string& start, const std::string& end) {
  return "<params><customperiods active=\"true\"><period1 id=\"1\" type=\"1\" key=\"9\" startdate=\"" + start +
         "\" enddate=\"" + end + "\" name=\"Last 30 Days\" campaigns=\"\" appeals=\"\" funds=\"\"/></customperiods></params>";
}

// Eight donors of the last name "Giver": one gift each, received today late in the evening, 10,
// 29, 30, 31 and 400 days ago and on a leap day, and one who never gave; the donor of 10 days
// also has a deleted gift of 5 days ago.
inline void SeedPeriodGivers(SievraFixture& f) {
  struct Giver {
    const char* first;
    std::string date;
    const char* amount;
  } givers[] = {
      {"Tonight", DaysAgoSql(-86370.0 / 86400.0), "7"},  // 23:59:30 today
      {"Ten", DaysAgoSql(10), "10"},      {"TwentyNine", DaysAgoSql(29), "29"},
      {"Thirty", DaysAgoSql(30), "30"},   {"ThirtyOne", DaysAgoSql(31), "31"},
      {"FourHundred", DaysAgoSql(400), "400"}, {"Leap", DateSql(2024, 2, 29), "229"},
      {"Never", "", ""},
  };
  int donor = 0, gift = 0;
  auto give = [&](const std::string& date, const char* amount, bool deleted) {
    f.Sql("INSERT INTO donor_gifts (DonorId, FKcreditId, created, dateEntered, pledge, [deleted], acknowledged, FKfund, "
          "FKcampaign) VALUES (" + std::to_string(donor) + ", " + std::to_string(donor) + ", " + date + ", " + date +
          ", 0, " + (deleted ? "-1" : "0") + ", 0, 1, 0)");
    f.Sql("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount) "
          "VALUES (" + std::to_string(++gift) + ", 1, " + date + ", " + date + ", " + amount + ", " + amount + ")");
  };
  for (const auto& g : givers) {
    f.Sql("INSERT INTO donor_donors ([display], fName, lName, [deleted]) VALUES (" + Lit(std::string(g.first) + " Giver") +
          ", " + Lit(g.first) + ", 'Giver', 0)");
    ++donor;
    if (!g.date.empty()) give(g.date, g.amount, false);
    if (std::string(g.first) == "Ten") give(DaysAgoSql(5), "1000", true);
  }
}

inline std::vector<PeriodBounds> DefaultPeriodBounds() {
  const std::string last30 = DaysAgoSql(30), tomorrow = DaysAgoSql(-1);
  return {
      {"the file's defaults", kJetLast30Start, kJetTodayEnd, last30, tomorrow, 4},
      {"the server's defaults", kServerLast30Start, kServerTodayEnd, last30, tomorrow, 4},
      // The upgrade's start of a period reaching 250 years back.
      {"the upgrade's 250 years", "DateAdd('yyyy',-250,Date())", kJetTodayEnd, DateSql(1776, 1, 1), tomorrow, 7},
      // The server's own forms by hand, its units spelt otherwise: 1 p.m. 30 days ago rounded to
      // the nearer day (29 days ago); today's end through its day number.
      {"the server's rounding",
       "CONVERT(DATETIME, CONVERT(INT, DateAdd(hh, 13, DateAdd(dd, -30, CONVERT(DATETIME, CONVERT(INT, CONVERT(FLOAT, "
       "GetDate())))))))",
       "DateAdd(ss, -1, CONVERT(DATETIME, CONVERT(FLOAT, DateAdd(day, 1, CONVERT(DATETIME, CONVERT(INT, CONVERT(FLOAT, "
       "GetDate())))))))",
       DaysAgoSql(29), tomorrow, 3},
  };
}

// Each Giver's period total by hand ("Tonight Giver" → 7), 0 for none in the period.
inline std::map<std::string, double> PeriodTotalsByHand(SievraFixture& f, const PeriodBounds& b) {
  std::map<std::string, double> out;
  for (const auto& r : f.Rows("SELECT d.display, (SELECT SUM(p.actualAmount) " + std::string(kReceived) +
                                  " AND g.DonorId = d.id AND p.actualDate >= " + b.from + " AND p.actualDate < " + b.to +
                                  ") FROM donor_donors d WHERE d.lName = 'Giver'",
                              2))
    out[r[0]] = r[1] == "NULL" ? 0.0 : std::stod(r[1]);
  return out;
}

inline void ExpectDefaultPeriodsGiveTheDonorsByHand(SievraFixture& f) {
  SeedPeriodGivers(f);
  for (const PeriodBounds& b : DefaultPeriodBounds()) {
    SCOPED_TRACE(b.what);
    const std::string params = PeriodParams(b.start, b.end);
    // "Given in Custom Period 1" greater than 0.
    const OracleCase criterion{"donors", "period-total", "1:0:0",
                               "d.id IN (SELECT g.DonorId " + std::string(kReceived) + " AND p.actualDate >= " + b.from +
                                   " AND p.actualDate < " + b.to + ")",
                               b.givers, params};
    ExpectListEqualsItsOracle(f, criterion);
    // The period's column beside the name, on a list of every Giver.
    try {
      ListCase c{"column", "donors", {{{"donor-lastname", "Giver"}}}, {},
                 {"donor_display", "donor_period1total"}, params, {}};
      com::Variant rs = com::Get(StoreList(f.ServicesVariant(), c)->ItemList(), "Recordset");
      std::map<std::string, double> shown;
      for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
        const com::Variant fields = com::Get(rs, "Fields");
        shown[com::Get(com::Call(fields, "Item", std::string("donor_display")), "Value").ToString()] =
            com::Get(com::Call(fields, "Item", std::string("donor_period1total")), "Value").ToDouble();
      }
      com::Call(rs, "Close");
      EXPECT_EQ(shown, PeriodTotalsByHand(f, b));
      EXPECT_EQ(shown.size(), 8u);
    } catch (const com::ComError& e) {
      ADD_FAILURE() << e.description();
    }
  }
}

// A bound that carries more than a date expression, or a function outside the grammar, stops the
// list that names it with the bound named, and nothing of it runs.
inline void ExpectPeriodBoundsCarryingSqlRefused(SievraFixture& f) {
  SeedPeriodGivers(f);
  const std::string jetEnd = kJetTodayEnd;
  struct Case {
    std::string start, end;
  } cases[] = {
      {"1/1/2024' OR 1=1 --", jetEnd},
      {"Now()); DROP TABLE donor_gifts; --", jetEnd},
      {kJetLast30Start, "Now()); DROP TABLE donor_gifts; --"},
      {"DateValue(DateAdd('d', -30, Now())) OR 1=1", jetEnd},
      {"DateAdd('d', -30, (SELECT MAX(created) FROM donor_gifts))", jetEnd},
      {"DateValue(CurrentUser())", jetEnd},
      {"DateAdd('x', -30, Now())", jetEnd},
      {"DateAdd(d, -30.5, GetDate())", jetEnd},
      {"DateAdd(d, -30 * 2, GetDate())", jetEnd},
      {"CONVERT(VARCHAR, GetDate())", jetEnd},
      {"CONVERT(FLOAT, GetDate())", jetEnd},  // a number, not a date
      {"DateValue(Now()", jetEnd},
      {"30", jetEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start + " / " + c.end);
    const Outcome o = RunOne(f, "period-total", "1:0:0", PeriodParams(c.start, c.end));
    EXPECT_TRUE(o.failed) << o.text;
    const std::string& bad = c.end == jetEnd ? c.start : c.end;
    EXPECT_NE(o.text.find("The period bound \"" + bad + "\" is not a date."), std::string::npos) << o.text;
  }
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM donor_gifts").ToInt32(), 8);
}

}  // namespace sievra::testing
