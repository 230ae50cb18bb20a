// An event's figures and the summary of its gifts, and the donors' events figures, read from
// known rows on this build's back end (the views as the add-in's schema makes them).
#include <gtest/gtest.h>

#include <ctime>

#include "com/late.h"
#include "data/Event.h"
#include "kit/SchemaInstaller.h"
#include "manage_fixture.h"
#include "testing/faulty_document.h"

namespace events {
namespace {

using com::Variant;
using Grid = std::vector<std::vector<std::string>>;

class FiguresTest : public testing::ManageTest {
 protected:
  // One event with two activities (one a sponsorship), two reservations with lines and a paid
  // amount, two expenses, five participants and gifts: one with two received payments and one
  // not received, two pledges (250 in three payments, 100 of it received last year; 300), a
  // deleted one, another event's, and one paying for a reservation.
  void SetUp() override {
    ManageTest::SetUp();
    const std::time_t now = std::time(nullptr);
    year = std::localtime(&now)->tm_year + 1900;
    event = InsertEvent("Gala");
    other = InsertEvent("Picnic");
    ann = InsertDonor("Ann");
    bob = InsertDonor("Bob");
    cy = InsertDonor("Cy");
    const std::string e = std::to_string(event), y = SqlServer() ? "1" : True();
    const auto id = [&](const char* table) { return Text(std::string("SELECT MAX(Id) FROM ") + table); };
    Sql("INSERT INTO events_event_activities (FKEventId, Name, ListPrice, QuantityAvailable, Sponsorship) VALUES (" +
        e + ", 'Dinner', 100, 10, 0)");
    const std::string dinner = id("events_event_activities");
    Sql("INSERT INTO events_event_activities (FKEventId, Name, ListPrice, QuantityAvailable, Sponsorship) VALUES (" +
        e + ", 'Table', 1000, 2, " + y + ")");
    const std::string table = id("events_event_activities");
    const auto reservation = [&](std::int32_t donor, const char* paid, const std::vector<std::string>& lines) {
      Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId, AmountPaid, ReservationDate) VALUES (" + e +
          ", " + std::to_string(donor) + ", " + paid + ", " + Date(6, 15, year) + ")");
      const std::string r = id("events_event_reservations");
      for (const std::string& l : lines)
        Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) VALUES "
            "(" +
            r + ", " + l + ")");
      return r;
    };
    const std::string r1 = reservation(ann, "25", {dinner + ", 2, 100", table + ", 1, 1000"});
    reservation(bob, "0", {dinner + ", 3, 90"});
    for (const char* amount : {"300", "200"})
      Sql("INSERT INTO events_event_expenses (FKEventId, Amount) VALUES (" + e + ", " + amount + ")");
    for (auto [status, attended] : {std::pair{1, false}, {2, false}, {2, true}, {3, false}, {0, true}}) {
      const std::int32_t donor = InsertDonor("Guest");
      Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, Attended) VALUES (" + e + ", " +
          std::to_string(donor) + ", " + std::to_string(status) + ", " + (attended ? y : "0") + ")");
    }
    const auto gift = [&](std::int32_t donor, std::int32_t eventId, const std::string& reservationId, bool pledge,
                          bool deleted, int created, const std::vector<std::string>& payments) {
      Sql("INSERT INTO donor_gifts (DonorId, FKEventId, FKReservationId, pledge, deleted, created) VALUES (" +
          std::to_string(donor) + ", " + std::to_string(eventId) + ", " + reservationId + ", " + (pledge ? y : "0") +
          ", " + (deleted ? y : "0") + ", " + Date(1, created, 2008) + ")");
      const std::string g = id("donor_gifts");
      for (const std::string& p : payments)
        Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, expectedAmount, actualAmount, actualDate) VALUES "
            "(" +
            g + ", " + p + ")");
      return std::stoi(g);
    };
    const std::string thisYear = Date(6, 15, year), lastYear = Date(6, 15, year - 1);
    gift(ann, event, "0", false, false, 1,
         {Date(1, 1, 2008) + ", 40, 40, " + thisYear, Date(1, 2, 2008) + ", 60, 60, " + thisYear,
          Date(1, 3, 2008) + ", 10, 0, NULL"});
    gift(ann, event, "0", true, false, 2,
         {Date(1, 1, 2008) + ", 100, 100, " + lastYear, Date(2, 1, 2008) + ", 100, 0, NULL",
          Date(3, 1, 2008) + ", 50, 0, NULL"});
    newestGift = gift(ann, event, "0", true, false, 3, {Date(1, 1, 2008) + ", 300, 0, NULL"});
    gift(ann, event, "0", false, true, 4, {Date(1, 1, 2008) + ", 999, 999, " + thisYear});
    gift(bob, other, "0", false, false, 5, {Date(1, 1, 2008) + ", 777, 777, " + thisYear});
    gift(ann, 0, r1, false, false, 6, {Date(1, 1, 2008) + ", 35, 35, " + thisYear});
  }
  std::string Date(int month, int day, int y) const {
    const std::string text = std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(y);
    return SqlServer() ? "'" + text + "'" : "#" + text + "#";
  }
  com::ComPtr<cEvent> Read(std::int32_t id) {
    const Variant v = manage->GetEvent(Variant(id));
    return com::ComPtr<cEvent>(dynamic_cast<cEvent*>(v.RawDispatch()));
  }
  // Reads of the document's record sets while `work` runs.
  int Queries(const std::function<void()>& work) {
    auto counting = com::MakeObject<testing_support::FaultyDocument>();
    counting->inner = com::ComPtr<com::IDispatch>(doc.get());
    int n = 0;
    counting->intercept = [&n](const std::string& member, Variant&) {
      if (member == "GetDataSet") ++n;
      return false;
    };
    app->Set("Document", Variant(counting.get()));
    work();
    app->Set("Document", Variant(doc.get()));
    return n;
  }

  int year = 0;
  std::int32_t event = 0, other = 0, ann = 0, bob = 0, cy = 0, newestGift = 0;
};

std::string Figure(cEvent& e, const char* name) { return com::Get(Variant(&e), name).ToDisplayString(); }

// The event's figures from the fixture's rows.
const std::pair<const char*, const char*> kGalaFigures[] = {
    {"PotentialRevenue", "3000"},
    {"ExpectedRevenue", "1470"},
    {"PledgesExpected", "550"},
    {"PledgesReceived", "100"},
    {"PledgesOutstanding", "450"},
    {"TotalExpected", "2020"},
    {"ReservationsRevenue", "60"},
    {"OutstandingRevenue", "1410"},
    {"DonationsRevenue", "200"},
    {"CurrentRevenue", "260"},
    {"TotalExpenses", "500"},
    {"NetRevenue", "-240"},
    {"NumberSponsorshipsReserved", "1"},
    {"SponsorshipsRevenue", "1000"},
    {"NumberReservations", "2"},
    {"NumberActivities", "2"},
    {"NumberSponsorships", "1"},
    {"NumberParticipants", "5"},
    {"NumberInvited", "4"},
    {"NumberAccepted", "2"},
    {"NumberDeclined", "1"},
    {"NumberAttended", "2"},
    {"NumberReservationActivities", "2"},
};

TEST_F(FiguresTest, TheEventsTotalsFromItsRows) {
  auto e = Read(event);
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->AggregatesLoaded());
  const auto& expected = kGalaFigures;
  int queries = Queries([&] {
    for (auto [name, value] : expected) EXPECT_EQ(Figure(*e, name), value) << name;
  });
  EXPECT_EQ(queries, 2);  // the view's row and the count of booked activities, once
  EXPECT_TRUE(e->AggregatesLoaded());
  Sql("INSERT INTO events_event_expenses (FKEventId, Amount) VALUES (" + std::to_string(event) + ", 60)");
  EXPECT_EQ(Figure(*e, "NetRevenue"), "-240");  // held
  com::Put(Variant(e.get()), "AggregatesLoaded", Variant(false));
  EXPECT_FALSE(e->IsDirty());
  EXPECT_EQ(Figure(*e, "NetRevenue"), "-300");

  // An event never stored: nothing to read, every figure 0.
  const Variant blank = manage->GetNewEvent();
  auto* b = dynamic_cast<cEvent*>(blank.RawDispatch());
  for (auto [name, value] : expected) EXPECT_EQ(Figure(*b, name), "0") << name;
  EXPECT_TRUE(b->AggregatesLoaded());
  EXPECT_EQ(Figure(*b, "hasDonations"), "False");
  EXPECT_TRUE(com::Get(blank, "donationRecordSet").IsNothing());
}

// A database of one of the add-in's earlier schema versions (the previous one, and one further
// behind, which takes every later version's upgrade in turn), signed in to by this one: the
// views are the program's, with the same totals and the event's lookups and dates beside them.
class FiguresAfterAnUpgrade : public FiguresTest, public ::testing::WithParamInterface<std::int16_t> {
 protected:
  FiguresAfterAnUpgrade() { schemaVersion = GetParam(); }
};

TEST_P(FiguresAfterAnUpgrade, TheTotalsStayTheSame) {
  const kit::SchemaPolicy policy{.settingKey = settingKey, .newerMessage = "newer"};
  ASSERT_EQ(kit::InstallSchema(policy, addinFolder, 5), kit::SchemaOutcome::Upgraded);
  EXPECT_EQ(kit::InstallSchema(policy, addinFolder, 5), kit::SchemaOutcome::Current);
  auto e = Read(event);
  ASSERT_TRUE(e);
  for (auto [name, value] : kGalaFigures) EXPECT_EQ(Figure(*e, name), value) << name;
  // The derived money the event's record works out itself, as the view gives it.
  EXPECT_EQ(Rows("SELECT Name, Coordinator, Location, NumberReservations, NetAmount, ActualRevenue, OutstandingRevenue "
                 "FROM vw_events_events WHERE Id = " + std::to_string(event)),
            (Grid{{"Gala", "", "", "2", "-240", "60", "1410"}}));
}

INSTANTIATE_TEST_SUITE_P(FromEarlierVersions, FiguresAfterAnUpgrade, ::testing::Values(std::int16_t{3}, std::int16_t{4}));

TEST_F(FiguresTest, TheSummaryOfTheEventsGifts) {
  auto e = Read(event);
  const std::pair<const char*, const char*> expected[] = {
      {"hasDonations", "True"},       {"receivedAmount", "200"},  {"numberDonations", "3"},
      {"averageDonation", "66.6667"}, {"largestDonation", "100"}, {"totalPledged", "550"},
      {"numberPledges", "2"},         {"averagePledge", "275"},   {"largestPledge", "300"},
  };
  int queries = Queries([&] {
    for (auto [name, value] : expected) EXPECT_EQ(Figure(*e, name), value) << name;
    for (auto [name, value] : expected) Figure(*e, name);
  });
  EXPECT_EQ(queries, 1);
  // The record set of the payment rows, newest gift first, back on its first row.
  const Variant rs = com::Get(Variant(e.get()), "donationRecordSet");
  ASSERT_TRUE(rs.IsObject() && !rs.IsNothing());
  const auto field = [&](const char* name) {
    return com::Get(com::Call(com::Get(rs, "Fields"), "Item", name), "Value");
  };
  EXPECT_EQ(field("giftId").ToInt32(), newestGift);
  EXPECT_EQ(field("listtype").ToString(), "gift");
  EXPECT_EQ(field("DonorName").ToString(), "Ann");
  EXPECT_EQ(com::Get(rs, "RecordCount").ToInt32(), 7);

  const auto golden = [](bool sqlServer) { return EventsManage::EventDonationsSql(12, sqlServer); };
  EXPECT_NE(golden(true).find(
                ", dd.Display As DonorName, CASE WHEN NOT IsDate(donor_gifts_payments.actualDate)=0 THEN 1 ELSE 0 "
                "END As PaymentReceived, donor_gifts.id As Id, "),
            std::string::npos);
  EXPECT_NE(golden(false).find(", dd.Display As DonorName, IIf(IsDate(donor_gifts_payments.actualDate),-1,0) As "
                               "PaymentReceived, donor_gifts.id As Id, "),
            std::string::npos);
  for (bool sqlServer : {true, false})
    EXPECT_NE(
        golden(sqlServer).find(
            "FROM (((((((((((donor_gifts INNER JOIN donor_gifts_payments ON donor_gifts.id = "
            "donor_gifts_payments.giftId) "
            "LEFT JOIN donor_donors dd ON donor_gifts.donorId = dd.id) LEFT JOIN donor_funds dfp ON "
            "donor_gifts_payments.FKFund = dfp.id) LEFT JOIN donor_funds dfg ON donor_gifts.FKFund = dfg.id) LEFT JOIN "
            "donor_campaigns ON donor_gifts.FKCampaign = donor_campaigns.id) LEFT JOIN donor_list_gifts_sources ON "
            "donor_gifts.FKSource = donor_list_gifts_sources.id) LEFT JOIN donor_gifts MatchingGift ON "
            "donor_gifts_payments.FKMatch = MatchingGift.id) LEFT JOIN donor_donors MatchingDonor ON "
            "MatchingGift.donorId = MatchingDonor.id) LEFT JOIN donor_gifts_payments MatchedPayment ON "
            "donor_gifts.FKMatch = MatchedPayment.id) LEFT JOIN donor_gifts MatchedGift ON MatchedPayment.giftId = "
            "MatchedGift.id) LEFT JOIN donor_donors MatchedDonor ON MatchedGift.DonorId = MatchedDonor.Id) WHERE "
            "(donor_gifts.FKEventId = 12) And (donor_gifts.Deleted = 0) ORDER BY donor_gifts.created DESC, "
            "donor_gifts.id DESC, donor_gifts_payments.expectedDate DESC"),
        std::string::npos);

  // An event without gifts: no record set.
  auto picnic = Read(InsertEvent("Quiet"));
  EXPECT_EQ(Figure(*picnic, "hasDonations"), "False");
  EXPECT_EQ(Figure(*picnic, "averagePledge"), "0");
  EXPECT_TRUE(com::Get(Variant(picnic.get()), "donationRecordSet").IsNothing());
}

// A received payment without an amount fails the read of the summary; the summary is not tried
// again, and keeps what it had filled (the gift's row was seen, its amount not counted).
TEST_F(FiguresTest, AnAmountThatIsNoNumberFailsTheSummaryOnce) {
  const std::int32_t raffle = InsertEvent("Raffle");
  Sql("INSERT INTO donor_gifts (DonorId, FKEventId, FKReservationId, pledge, deleted, created) VALUES (" +
      std::to_string(ann) + ", " + std::to_string(raffle) + ", 0, 0, 0, " + Date(1, 1, 2008) + ")");
  Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, expectedAmount, actualAmount, actualDate) VALUES (" +
      Text("SELECT MAX(Id) FROM donor_gifts") + ", " + Date(1, 1, 2008) + ", 20, NULL, " + Date(1, 2, 2008) + ")");
  auto e = Read(raffle);
  EXPECT_THROW(Figure(*e, "receivedAmount"), com::ComError);
  EXPECT_EQ(Queries([&] {
              EXPECT_EQ(Figure(*e, "numberDonations"), "0");
              EXPECT_EQ(Figure(*e, "hasDonations"), "True");
            }),
            0);
  EXPECT_TRUE(com::Get(Variant(e.get()), "donationRecordSet").IsNothing());
}

// Refunds alone: the received amount goes below 0, the largest gift stays at 0.
TEST_F(FiguresTest, NegativeReceivedPaymentsLeaveTheLargestDonationAtZero) {
  const std::int32_t refund = InsertEvent("Refund");
  Sql("INSERT INTO donor_gifts (DonorId, FKEventId, FKReservationId, pledge, deleted, created) VALUES (" +
      std::to_string(ann) + ", " + std::to_string(refund) + ", 0, 0, 0, " + Date(1, 1, 2008) + ")");
  for (const char* amount : {"-25", "-15"})
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, expectedAmount, actualAmount, actualDate) VALUES (" +
        Text("SELECT MAX(Id) FROM donor_gifts") + ", " + Date(1, 1, 2008) + ", 0, " + amount + ", " + Date(1, 2, 2008) + ")");
  auto e = Read(refund);
  EXPECT_EQ(Figure(*e, "numberDonations"), "2");
  EXPECT_EQ(Figure(*e, "receivedAmount"), "-40");
  EXPECT_EQ(Figure(*e, "largestDonation"), "0");
  EXPECT_EQ(Figure(*e, "averageDonation"), "-20");
}

// Gifts the summary's walk was not written around, checked against a query written by hand over
// the same rows: a gift split over two funds (two payment rows received the same day) and a
// split gift of another event, a pledge with one of its two payments made, a soft credit on the
// split gift (no payment of its own, so no figure moves), and, where the schema lets the flag be
// empty, a gift whose pledge flag is Null (a gift, not a pledge).
TEST_F(FiguresTest, TheSummaryAgreesWithTheGiftsCountedByHand) {
  const std::int32_t auction = InsertEvent("Auction");
  const std::string y = True();
  const auto gift = [&](std::int32_t eventId, const char* pledge, const std::vector<std::string>& payments) {
    Sql("INSERT INTO donor_gifts (DonorId, FKEventId, FKReservationId, pledge, deleted, created) VALUES (" +
        std::to_string(ann) + ", " + std::to_string(eventId) + ", 0, " + pledge + ", 0, " + Date(1, 1, 2009) + ")");
    const std::string g = Text("SELECT MAX(Id) FROM donor_gifts");
    for (const std::string& p : payments)
      Sql("INSERT INTO donor_gifts_payments (giftId, FKFund, expectedDate, expectedAmount, actualAmount, actualDate) "
          "VALUES (" + g + ", " + p + ")");
    return g;
  };
  const std::string paid = Date(2, 1, 2009), due = Date(3, 1, 2009);
  const std::string split = gift(auction, "0", {"1, " + paid + ", 30, 30, " + paid, "2, " + paid + ", 70, 70, " + paid});
  gift(other, "0", {"1, " + paid + ", 500, 500, " + paid, "2, " + paid + ", 250, 250, " + paid});
  gift(auction, y.c_str(), {"1, " + paid + ", 120, 120, " + paid, "1, " + due + ", 80, 0, NULL"});
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES ((SELECT MIN(Id) FROM "
      "donor_gifts_payments WHERE giftId = " + split + "), " + std::to_string(cy) + ", 30)");
  if (!SqlServer()) {
    gift(auction, "NULL", {"1, " + paid + ", 15, 15, " + paid});
    ASSERT_EQ(Text("SELECT COUNT(*) FROM donor_gifts WHERE pledge IS NULL"), "1");
  }

  const std::string rows = "FROM donor_gifts g INNER JOIN donor_gifts_payments p ON g.Id = p.giftId WHERE g.FKEventId = " +
                           std::to_string(auction) + " AND g.deleted = 0";
  const auto received = Rows("SELECT COUNT(*), SUM(p.actualAmount), MAX(p.actualAmount) " + rows +
                             " AND p.actualDate IS NOT NULL")[0];
  const auto pledges = Rows("SELECT COUNT(*), SUM(x.total), MAX(x.total) FROM (SELECT p.giftId, SUM(p.expectedAmount) "
                            "AS total " + rows + " AND g.pledge <> 0 GROUP BY p.giftId) AS x")[0];
  const std::vector<std::string> expected = SqlServer() ? std::vector<std::string>{"3", "220", "120", "1", "200", "200"}
                                                        : std::vector<std::string>{"4", "235", "120", "1", "200", "200"};
  ASSERT_EQ((std::vector<std::string>{received[0], received[1], received[2], pledges[0], pledges[1], pledges[2]}), expected)
      << "the hand-written count";

  auto e = Read(auction);
  const auto number = [&](const char* name) { return std::stod(Figure(*e, name)); };
  EXPECT_EQ(Figure(*e, "hasDonations"), "True");
  EXPECT_EQ(number("numberDonations"), std::stod(received[0]));
  EXPECT_EQ(number("receivedAmount"), std::stod(received[1]));
  EXPECT_EQ(number("largestDonation"), std::stod(received[2]));
  EXPECT_NEAR(number("averageDonation"), std::stod(received[1]) / std::stod(received[0]), 0.00005);
  EXPECT_EQ(number("numberPledges"), std::stod(pledges[0]));
  EXPECT_EQ(number("totalPledged"), std::stod(pledges[1]));
  EXPECT_EQ(number("largestPledge"), std::stod(pledges[2]));
  EXPECT_EQ(number("averagePledge"), std::stod(pledges[1]) / std::stod(pledges[0]));
  // The list's record set holds a row per payment of the event's gifts, the credit adding none.
  EXPECT_EQ(com::Get(com::Get(Variant(e.get()), "donationRecordSet"), "RecordCount").ToInt32(), SqlServer() ? 4 : 5);
}

TEST_F(FiguresTest, TheDonorsEventsFigures) {
  const auto row = [&](std::int32_t donor) {
    return Rows(
        "SELECT totalreservationpaid, totalreservationexpected, totalamountlastyear, totalamountcurryear, "
        "totalsponsorshipamount, totalsponsorshipamountlastyear, totalsponsorshipamountcurryear, totaldonationamount, "
        "totalpledgedamount, totalpledgereceived, totalamount, totalexpectedamount FROM vw_events_donor_summary WHERE "
        "donorid = " +
        std::to_string(donor));
  };
  EXPECT_EQ(row(ann), (Grid{{"60", "1200", "100", "160", "1000", "0", "1000", "200", "550", "100", "260", "1750"}}));
  EXPECT_EQ(row(bob), (Grid{{"0", "270", "0", "777", "0", "0", "0", "777", "0", "0", "777", "270"}}));
  EXPECT_EQ(row(cy), (Grid{std::vector<std::string>(12, "0")}));  // nothing at all: zeros, not empty values
}

}  // namespace
}  // namespace events
