// The events' and donors' figures views on a Jet file of a few thousand events (3,000 unless
// BV_EVENTS_VIEWS_BENCH_EVENTS says otherwise; ten reservations of two lines each, twenty
// participants, three activities, two expenses and ten gifts an event, one donor per event): the
// views as the add-in's schema makes them now (the program's, shared with the schema upgrade)
// against the add-in's own form of version 4 (each figure a correlated sum, read from
// data/data-schema.xml), made beside them under other names, in the same run:
// - the events list, every event's row (the events reports read it whole);
// - 200 events' figures one at a time (the event's page: the figures it reads of its row by Id);
// - 200 donors' events figures one at a time (a donor's page, the mailing merge).
// Both forms must give the same figures. Medians of five runs; run it several times for the spread.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "com/late.h"
#include "fixture.h"
#include "testing/bench_timing.h"
#include "testing/recordset_rows.h"

namespace events {
namespace {

using testing_support::Median;

// The figures the event's page reads of its row (data/EventFigures.cpp, which adds up the derived
// ones itself), then the derived ones, which the reports read.
constexpr const char* kPageFigures =
    "PotentialRevenue, ExpectedRevenue, ReservationPaymentsTotal, OtherPayments, ExpenseTotal, SponsorshipsOrdered, "
    "SponsorshipsRevenue, NumberReservations, NumberActivities, NumberSponsorshipActivities, NumberParticipants, "
    "NumberInvited, NumberAccepted, NumberDeclined, NumberAttended, DonationsTotal, PledgesExpectedTotal, "
    "PledgesReceivedTotal";
const std::string kEventFigures = std::string(kPageFigures) + ", NetAmount, ActualRevenue, OutstandingRevenue";

// The text of the add-in's version-4 view `name` in the Jet schema file.
std::string Version4View(const std::string& name) {
  std::ifstream in(std::string(BV_EVENTS_DIR) + "/data/data-schema.xml");
  std::stringstream text;
  text << in.rdbuf();
  const std::string file = text.str(), head = "<view name=\"" + name + "\" dropfirst=\"true\"><![CDATA[";
  const std::size_t version = file.find("<schema version=\"4\">"), at = file.find(head, version);
  if (version == std::string::npos || at == std::string::npos) return {};
  const std::size_t from = at + head.size();
  return file.substr(from, file.find("]]>", from) - from);
}

class ViewsBench : public testing::EventsDb {
 protected:
  // Rows of `count` numbers from 0, doubled from one row.
  void Numbers(std::int64_t count) {
    Sql("CREATE TABLE bench_n (n LONG)");
    Sql("INSERT INTO bench_n (n) VALUES (0)");
    for (std::int64_t have = 1; have < count; have *= 2)
      Sql("INSERT INTO bench_n (n) SELECT n + " + std::to_string(have) + " FROM bench_n");
  }
  std::size_t Read(const std::string& sql) {
    return testing_support::RecordsetRows(com::Call(com::Variant(doc.get()), "GetDataSet", sql)).size();
  }
};

TEST_F(ViewsBench, TheEventsListAndOneEventOrDonor) {
  const std::int64_t events = testing_support::EnvCount("BV_EVENTS_VIEWS_BENCH_EVENTS", 3000);
  const std::string n = std::to_string(events);
  Numbers(events * 20);
  // One donor per event (the coordinator, the reservations' and participants' donors by turn).
  Sql("INSERT INTO donor_donors (display, deleted) SELECT 'Donor', 0 FROM bench_n WHERE n < " + n);
  const std::string first = Text("SELECT MIN(id) FROM donor_donors");
  const std::string donor = "(" + first + " + n MOD " + n + ")";
  Sql("INSERT INTO events_event_info (Name, FKCoordinatorId, StartDateTime) SELECT 'Event', " + donor +
      ", Date() FROM bench_n WHERE n < " + n);
  const std::string e0 = Text("SELECT MIN(Id) FROM events_event_info");
  const std::string event = "(" + e0 + " + n MOD " + n + ")";
  Sql("INSERT INTO events_event_activities (FKEventId, Name, ListPrice, QuantityAvailable, Sponsorship) SELECT " + event +
      ", 'Activity', 10 + n MOD 7, 50, IIf(n < " + n + ", -1, 0) FROM bench_n WHERE n < " + std::to_string(events * 3));
  Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId, ReservationDate, AmountPaid) SELECT " + event + ", " +
      donor + ", Date() - n MOD 700, n MOD 40 FROM bench_n WHERE n < " + std::to_string(events * 10));
  const std::string r0 = Text("SELECT MIN(Id) FROM events_event_reservations"),
                    a0 = Text("SELECT MIN(Id) FROM events_event_activities");
  Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) SELECT " + r0 +
      " + n MOD " + std::to_string(events * 10) + ", " + a0 + " + (n MOD " + n + ") + " + n + " * (n MOD 2), 1 + n MOD 3, 25 "
      "FROM bench_n WHERE n < " + std::to_string(events * 20));
  Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, Attended) SELECT " + e0 + " + n \\ 20, " + first +
      " + n MOD " + n + ", n MOD 4, IIf(n MOD 3 = 0, -1, 0) FROM bench_n WHERE n < " + std::to_string(events * 20));
  Sql("INSERT INTO events_event_expenses (FKEventId, Amount) SELECT " + event + ", 100 FROM bench_n WHERE n < " +
      std::to_string(events * 2));
  Sql("INSERT INTO donor_gifts (donorId, FKEventId, FKReservationId, pledge, deleted) SELECT " + donor + ", IIf(n MOD 2 = 0, " +
      event + ", 0), IIf(n MOD 2 = 1, " + r0 + " + n MOD " + std::to_string(events * 10) + ", 0), IIf(n MOD 5 = 0, -1, 0), 0 "
      "FROM bench_n WHERE n < " + std::to_string(events * 10));
  Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, actualDate, expectedAmount, actualAmount) SELECT id, Date(), "
      "Date(), 50, IIf(id MOD 5 = 0, 20, 50) FROM donor_gifts");
  for (const char* view : {"vw_events_events", "vw_events_donor_summary"})
    Sql(std::string("CREATE PROCEDURE ") + view + "_v4 AS " + Version4View(view));

  // Both forms give the same figures.
  EXPECT_EQ(Rows("SELECT Id, " + kEventFigures + " FROM vw_events_events ORDER BY Id"),
            Rows("SELECT Id, " + kEventFigures + " FROM vw_events_events_v4 ORDER BY Id"));
  EXPECT_EQ(Rows("SELECT * FROM vw_events_donor_summary ORDER BY donorid"),
            Rows("SELECT * FROM vw_events_donor_summary_v4 ORDER BY donorid"));

  struct Read {
    const char* what;
    std::function<std::size_t(const std::string& suffix)> run;
  };
  const std::int64_t e = std::stoll(e0), d = std::stoll(first);
  const Read reads[] = {
      {"the events list", [&](const std::string& s) { return this->Read("SELECT * FROM vw_events_events" + s + " ORDER BY Id"); }},
      {"200 events one by one",
       [&](const std::string& s) {
         std::size_t rows = 0;
         for (std::int64_t i = 0; i < 200; ++i)
           rows += this->Read(std::string("SELECT ") + kPageFigures + " FROM vw_events_events" + s + " WHERE Id=" +
                              std::to_string(e + (i * 7) % events));
         return rows;
       }},
      {"200 donors one by one",
       [&](const std::string& s) {
         std::size_t rows = 0;
         for (std::int64_t i = 0; i < 200; ++i)
           rows += this->Read("SELECT * FROM vw_events_donor_summary" + s + " WHERE donorid = " +
                              std::to_string(d + (i * 11) % events));
         return rows;
       }},
  };
  for (const auto& read : reads) {
    std::size_t shared = 0, own = 0;
    const double now = Median(5, [&] { shared = read.run(""); });
    const double before = Median(5, [&] { own = read.run("_v4"); });
    EXPECT_EQ(shared, own) << read.what;
    std::printf("jet %lld events, %s: %zu rows in %.1f ms; the add-in's version-4 form %.1f ms; ratio %.2f\n",
                static_cast<long long>(events), read.what, shared, now, before, now / before);
    std::fflush(stdout);
  }
  EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
}

}  // namespace
}  // namespace events
