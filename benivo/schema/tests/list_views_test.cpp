// The list views by dialect: the server's donor lists, which a new server database makes both of
// and a file none, and the reservations' donations, which wait for the events add-in's tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schema/ListViews.h"

namespace benivo::schema {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ListViewsTest, TheServersDonorListsAndWhatANewDatabaseMakesOfThem) {
  std::vector<std::string> ran;
  const auto recording = [&](bool server) {
    return Target{server, Catalogue::New, [&](const std::string& sql) { ran.push_back(sql); }};
  };
  InstallNewDatabaseListViews(recording(false));
  EXPECT_TRUE(ran.empty());
  // A new server database makes both (its aggregates take the full list's figures first).
  InstallNewDatabaseListViews(recording(true));
  const auto lists = DonorListViews();
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(ran, (std::vector<std::string>{"DROP VIEW vw_donor_list_query_nosum", lists[0].create,
                                           "DROP VIEW vw_donor_list_query", lists[1].create}));
  EXPECT_EQ(lists[0].name, "vw_donor_list_query_nosum");
  EXPECT_EQ(lists[1].name, "vw_donor_list_query");
  // Both list every donor with the aggregates' texts beside; only the full list has the figures.
  for (const auto& [name, create] : lists) {
    EXPECT_TRUE(Has(create, " AS SELECT dbo.donor_donors.id, dbo.donor_donors.display, ")) << name;
    EXPECT_TRUE(Has(create, " FROM dbo.donor_donors LEFT OUTER JOIN dbo.donor_ext_aggregates ON dbo.donor_donors.id = "
                            "dbo.donor_ext_aggregates.FKdonorId"));
    EXPECT_TRUE(Has(create, "dbo.donor_donors.id AS donorId, "));
    EXPECT_TRUE(Has(create, "dbo.donor_ext_aggregates.MailingListNameString"));
  }
  EXPECT_EQ(lists[0].create.rfind("CREATE VIEW dbo.vw_donor_list_query_nosum AS ", 0), 0u);
  EXPECT_FALSE(Has(lists[0].create, "TotalDonations"));
  EXPECT_TRUE(Has(lists[1].create, "dbo.donor_ext_aggregates.CFYearTotalDonations"));
}

TEST(ListViewsTest, TheReservationsDonationsInEitherDialect) {
  // A file's stored query cannot open on a parenthesis: its two sets stand bare there.
  struct Case {
    bool server;
    const char* head;
    const char* union_;
  };
  for (const Case& c : {Case{false, "CREATE PROCEDURE vw_events_reservations_donations AS SELECT ", " UNION SELECT "},
                        Case{true, "CREATE VIEW dbo.vw_events_reservations_donations AS (SELECT ", ") UNION (SELECT "}}) {
    const RowSource view = ReservationsDonations(c.server);
    EXPECT_EQ(view.name, "vw_events_reservations_donations");
    EXPECT_EQ(view.create.rfind(c.head, 0), 0u) << c.server;
    EXPECT_TRUE(Has(view.create, c.union_)) << c.server;
    EXPECT_EQ(view.create.back(), c.server ? ')' : ';');
    // A reservation without linked gifts counts their money as 0.
    EXPECT_TRUE(Has(view.create, c.server ? "ISNULL(ReservationDonationsSummary.ReservationDonationAmount,0)"
                                          : "IIf(IsNull(ReservationDonationsSummary.ReservationDonationAmount),0,"))
        << c.server;
  }
  std::vector<std::string> ran;
  InstallReservationsDonations(Target{true, Catalogue::New, [&](const std::string& sql) { ran.push_back(sql); }});
  EXPECT_EQ(ran, (std::vector<std::string>{"DROP VIEW vw_events_reservations_donations", ReservationsDonations(true).create}));
}

}  // namespace
}  // namespace benivo::schema
