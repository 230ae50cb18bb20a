// The events views as the step to schema 30 makes them: each dialect's statement, found by its
// name, and the figures each view's rows carry (their run on both engines is the step's test);
// the indexes of the gifts' event keys every database has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schema/EventsSchema.h"

namespace benivo::schema {
namespace {

TEST(EventsSchemaTest, EachViewByNameInEitherDialect) {
  struct Case {
    bool server;
    const char* name;
    std::string head, tail;
  };
  const Case cases[] = {
      {false, "vw_events_events", "CREATE PROCEDURE vw_events_events AS SELECT events_event_info.*, ", ";"},
      {true, "vw_events_events", "CREATE VIEW dbo.vw_events_events AS SELECT dbo.events_event_info.Id, ", ""},
      {false, "vw_events_donor_summary", "CREATE PROCEDURE vw_events_donor_summary AS SELECT dd.id AS donorid, ", ";"},
      {true, "vw_events_donor_summary", "CREATE VIEW dbo.vw_events_donor_summary AS SELECT dd.id AS donorid, ", ""},
  };
  for (const auto& c : cases) {
    const std::string create = EventsViewStatement(c.name, c.server);
    EXPECT_EQ(create.substr(0, c.head.size()), c.head) << c.name << " " << c.server;
    EXPECT_EQ(create.back() == ';', !c.tail.empty()) << c.name << " " << c.server;
  }
  EXPECT_EQ(EventsViewStatement("vw_events_reservations_donations", false), "");
  std::vector<std::string> names;
  for (const auto& view : EventsViews(true)) names.push_back(view.name);
  EXPECT_EQ(names, (std::vector<std::string>{"vw_events_events", "vw_events_donor_summary"}));
}

TEST(EventsSchemaTest, TheViewsCarryTheFiguresTheirReadersName) {
  // The columns the events pages, reports, mailings and donor page read, in both dialects.
  const std::vector<std::pair<const char*, std::vector<const char*>>> read = {
      {"vw_events_events",
       {" AS NumberReservations", " AS ExpenseTotal", " AS NetAmount", " AS ActualRevenue", " AS OutstandingRevenue",
        " AS DonationsTotal", " AS PledgesExpectedTotal", " AS PledgesReceivedTotal", " AS StartDate", " AS RSVPTime"}},
      {"vw_events_donor_summary",
       {" AS totalamount", " AS totalreservationpaid", " AS totalsponsorshipamount", " AS totalsponsorshipamountcurryear",
        " AS totalexpectedamount"}},
  };
  for (bool server : {false, true})
    for (const auto& [name, columns] : read) {
      const std::string create = EventsViewStatement(name, server);
      for (const char* column : columns) EXPECT_NE(create.find(column), std::string::npos) << name << column << server;
    }
}

TEST(EventsSchemaTest, TheGiftsEventKeysAreIndexedInEitherDialect) {
  EXPECT_EQ(GiftEventKeyIndexStatements(Target{false, Catalogue::New, nullptr}),
            (std::vector<std::string>{"CREATE INDEX idx_FKEventId ON donor_gifts ([FKEventId])",
                                      "CREATE INDEX idx_FKReservationId ON donor_gifts ([FKReservationId])"}));
  EXPECT_EQ(GiftEventKeyIndexStatements(Target{true, Catalogue::New, nullptr}),
            (std::vector<std::string>{"CREATE NONCLUSTERED INDEX [idx_FKEventId] ON [dbo].[donor_gifts] ([FKEventId] ASC)",
                                      "CREATE NONCLUSTERED INDEX [idx_FKReservationId] ON [dbo].[donor_gifts] "
                                      "([FKReservationId] ASC)"}));
}

}  // namespace
}  // namespace benivo::schema
