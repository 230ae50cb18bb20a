// The fixtures the step's views are read over on both engines (memberships with their lists and
// gifts; pledges and gifts for the payment summary; the events add-in's tables with an event of
// money and attendance beside an empty one), with the rows each engine must give.
#pragma once

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace benivo::testupgrade {

// `date` writes a date literal in the engine's form ("2009-01-05" in, `#2009-01-05#` or
// `'2009-01-05'` out).
inline std::vector<std::string> MembershipFixture(const std::function<std::string(const char*)>& date) {
  return {
      "INSERT INTO donor_donors (id, display) VALUES (1, 'Ada Lee')",
      "INSERT INTO donor_donors (id, display) VALUES (2, 'Bo Chan')",
      "INSERT INTO donor_list_membership_programs ([Value], [Order]) VALUES ('Family', 2)",
      "INSERT INTO donor_list_membership_levels ([Value], FKProgram, Dues) VALUES ('Gold', 1, 120)",
      "INSERT INTO donor_list_membership_levels ([Value], FKProgram, Dues) VALUES ('Gold', 9, 80)",  // no program
      // 1: Family - Gold from 5 January 2009, a new membership with linked gifts.
      "INSERT INTO donor_memberships (FKDonorId, FKMembershipProgram, FKMembershipLevel, FKMembershipStatus, "
      "MembershipType, Dues, DuesPaid, StartDate) VALUES (1, 1, 1, 1, 1, 120, 20, " + date("2009-01-05") + ")",
      // 2: no start date, type 0, nothing linked.
      "INSERT INTO donor_memberships (FKDonorId, FKMembershipProgram, FKMembershipLevel, FKMembershipStatus, "
      "MembershipType, Dues, DuesPaid) VALUES (2, 1, 1, 3, 0, 50, 5)",
      // 3 and 4: a missing level and a missing donor.
      "INSERT INTO donor_memberships (FKDonorId, FKMembershipProgram, FKMembershipLevel, FKMembershipStatus, "
      "MembershipType) VALUES (1, 1, 0, 1, 2)",
      "INSERT INTO donor_memberships (FKDonorId, FKMembershipProgram, FKMembershipLevel, FKMembershipStatus, "
      "MembershipType) VALUES (77, 1, 1, 1, 2)",
      // Gifts of membership 1: a paid gift of 30 and 10, a pledge of 40 (paid 15, 25 due), a
      // deleted gift, and a gift of no membership.
      "INSERT INTO donor_gifts (id, donorId, FKMembershipId, pledge, deleted) VALUES (1, 1, 1, 0, 0)",
      "INSERT INTO donor_gifts (id, donorId, FKMembershipId, pledge, deleted) VALUES (2, 1, 1, 1, 0)",
      "INSERT INTO donor_gifts (id, donorId, FKMembershipId, pledge, deleted) VALUES (3, 1, 1, 0, 1)",
      "INSERT INTO donor_gifts (id, donorId, FKMembershipId, pledge, deleted) VALUES (4, 1, 0, 0, 0)",
      "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES (1, 30, 30, " +
          date("2009-02-01") + ", " + date("2009-02-01") + ")",
      "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES (1, 10, 10, " +
          date("2009-03-01") + ", " + date("2009-03-01") + ")",
      "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES (2, 15, 15, " +
          date("2009-04-01") + ", " + date("2009-04-02") + ")",
      "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES (2, 25, 0, " +
          date("2009-05-01") + ", NULL)",
      "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES (3, 500, 500, " +
          date("2009-01-09") + ", " + date("2009-01-09") + ")",
      "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES (4, 700, 700, " +
          date("2009-01-09") + ", " + date("2009-01-09") + ")",
  };
}

// What both engines give for the fixture, the displays apart.
inline const char* const kMembershipRowsQuery =
    "SELECT MembershipId, FKDonorId, MembershipProgramDisplay, MembershipLevelDisplay, MembershipStatusDisplay, statustype, "
    "DonorName, MembershipNumberDonations, MembershipLargestDonation, MembershipTotalPledged, DonationDuesPaid, "
    "TotalDuesPaid, OutstandingDues FROM vw_donor_memberships ORDER BY MembershipId";
inline const std::vector<std::string> kMembershipRows = {"1|1|Family|Gold|Active|1|Ada Lee|3|30|40|55|75|45",
                                                         "2|2|Family|Gold|Inactive|3|Bo Chan|0|0|0|0|5|45"};
inline const char* const kLevelRowsQuery =
    "SELECT Display, id, [value], FKProgram, Dues, ProgramOrder FROM vw_donor_membership_levels ORDER BY id";
inline const std::vector<std::string> kLevelRows = {"Family - Gold|1|Gold|1|120|2"};

}  // namespace benivo::testupgrade

namespace benivo::testupgrade {

// Pledges paid over, short and exactly, a gift, and a gift without payments, for the payment
// summary: a gift is open on both engines only while its expected sum is above its actual sum.
inline std::vector<std::string> PaymentSummaryFixture() {
  std::vector<std::string> sql = {"INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Cash')",
                                  "INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Bills', 1)"};
  const struct {
    int gift, pledge;
    std::vector<std::pair<int, int>> payments;  // expected, actual
  } gifts[] = {{1, 1, {{100, 120}}}, {2, 1, {{60, 40}, {40, 0}}}, {3, 1, {{50, 50}}}, {4, 0, {{25, 25}}}, {5, 1, {}}};
  for (const auto& g : gifts) {
    sql.push_back("INSERT INTO donor_gifts (id, donorId, pledge, deleted) VALUES (" + std::to_string(g.gift) + ", 1, " +
                  std::to_string(g.pledge) + ", 0)");
    for (const auto& [expected, actual] : g.payments)
      sql.push_back("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedAmount, actualAmount) VALUES (" +
                    std::to_string(g.gift) + ", 1, " + std::to_string(expected) + ", " + std::to_string(actual) + ")");
  }
  return sql;
}
inline const char* const kPaymentSummaryQuery =
    "SELECT giftId, openPledge, expectedAmount, actualAmount, outstandingAmount, primaryType, subType, expectedPayments, "
    "outstandingPayments, OriginalPledgeAmount FROM vw_donor_gift_payment_summary_query ORDER BY giftId";
inline const std::vector<std::string> kPaymentSummaryRows = {
    "1|0|100|120|-20|Cash|Bills|0|0|100", "2|1|100|40|60|Cash|Bills|0|0|100", "3|0|50|50|0|Cash|Bills|0|0|50",
    "4|0|25|25|0|Cash|Bills|0|0|0"};

}  // namespace benivo::testupgrade

namespace benivo::testupgrade {

// The events add-in's own tables, as far as the step and its views read them, in the dialect
// (`server`) of the open database.
inline std::vector<std::string> EventsTables(bool server) {
  const std::string key = server ? "Id int IDENTITY(1,1) NOT NULL PRIMARY KEY" : "Id COUNTER PRIMARY KEY";
  const std::string whole = server ? " int" : " LONG", money = server ? " money" : " CURRENCY",
                    flag = server ? " bit" : " YESNO", date = server ? " datetime" : " DATETIME",
                    text = server ? " nvarchar(100)" : " TEXT(100)", memo = server ? " nvarchar(max)" : " MEMO";
  std::vector<std::string> sql = {
      "CREATE TABLE events_event_info (" + key + ", Name" + text + ", Description" + memo + ", FKLocationId" + whole +
          " DEFAULT 0, FKStatusId" + whole + " DEFAULT 0, FKCategoryId" + whole + " DEFAULT 0, FKCoordinatorId" + whole +
          " DEFAULT 0, FKCampaignId" + whole + " DEFAULT 0, FKAppealId" + whole + " DEFAULT 0, StartDateTime" + date +
          ", EndDateTime" + date + ", RSVPDateTime" + date + ", MaxCapacity" + whole + ", MinCapacity" + whole +
          ", RevenueGoal" + money + ", AttendanceGoal" + whole + ", Notes" + memo + ", CreateUser" + whole + ", CreateDate" +
          date + ", LastUpdateUser" + whole + ", LastUpdateDate" + date + ")",
      "CREATE TABLE events_event_activities (" + key + ", FKEventId" + whole + ", ListPrice" + money +
          " DEFAULT 0, QuantityAvailable" + whole + " DEFAULT 0, Sponsorship" + flag + " DEFAULT 0)",
      "CREATE TABLE events_event_reservations (" + key + ", FKEventId" + whole + ", FKDonorId" + whole + ", AmountPaid" +
          money + " DEFAULT 0, ReservationDate" + date + ")",
      "CREATE TABLE events_event_reservations_activities (" + key + ", FKReservationId" + whole + ", FKActivityId" + whole +
          ", Quantity" + whole + " DEFAULT 0, Price" + money + " DEFAULT 0)",
      "CREATE TABLE events_event_expenses (" + key + ", FKEventId" + whole + ", Amount" + money + " DEFAULT 0)",
      "CREATE TABLE events_event_participants (" + key + ", FKEventId" + whole + ", Status" + whole + " DEFAULT 0, Attended" +
          flag + " DEFAULT 0)"};
  for (const char* list : {"events_list_eventlocations", "events_list_eventstatuses", "events_list_eventcategories"})
    sql.push_back(std::string("CREATE TABLE ") + list + " (" + key + ", Name" + text + ")");
  return sql;
}

// An event with a coordinator, a location, a reservation of two sponsorship places at 15, an
// expense, two participants and gifts (one for the event, one for the reservation, one deleted),
// beside an event with nothing; donor 2 has no rows.
inline std::vector<std::string> EventsFixture(const std::function<std::string(const char*)>& date) {
  return {
      "INSERT INTO events_event_activities (Id, FKEventId, ListPrice, QuantityAvailable, Sponsorship) VALUES (1, 1, 15, 10, 1)",
      "INSERT INTO donor_donors (id, display) VALUES (1, 'Ada Lee')",
      "INSERT INTO donor_donors (id, display) VALUES (2, 'Bo Chan')",
      "INSERT INTO events_list_eventlocations (Name) VALUES ('Hall')",
      "INSERT INTO events_event_info (Name, FKLocationId, FKCoordinatorId, StartDateTime, EndDateTime) VALUES ('Gala', 1, 1, " +
          date("2024-05-01 14:30:00") + ", " + date("2024-05-01") + ")",
      "INSERT INTO events_event_info (Name) VALUES ('Quiet')",
      "INSERT INTO events_event_reservations (FKEventId, FKDonorId, AmountPaid, ReservationDate) VALUES (1, 1, 20, " +
          date("2024-04-01") + ")",
      "INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) VALUES (1, 1, 2, 15)",
      "INSERT INTO events_event_expenses (FKEventId, Amount) VALUES (1, 12)",
      "INSERT INTO events_event_participants (FKEventId, Status, Attended) VALUES (1, 2, 1)",
      "INSERT INTO events_event_participants (FKEventId, Status, Attended) VALUES (1, 3, 0)",
      "INSERT INTO donor_gifts (id, donorId, FKEventId, FKReservationId, pledge, deleted) VALUES (1, 1, 1, 0, 0, 0)",
      "INSERT INTO donor_gifts (id, donorId, FKEventId, FKReservationId, pledge, deleted) VALUES (2, 1, 0, 1, 0, 0)",
      "INSERT INTO donor_gifts (id, donorId, FKEventId, FKReservationId, pledge, deleted) VALUES (3, 1, 1, 0, 0, 1)",
      "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, actualDate) VALUES (1, 50, 50, " +
          date("2024-05-01") + ")",
      "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, actualDate) VALUES (2, 10, 10, " +
          date("2024-05-01") + ")",
      "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, actualDate) VALUES (3, 99, 99, " +
          date("2024-05-01") + ")"};
}
inline const char* const kEventsQuery =
    "SELECT Name, Coordinator, Location, Status, Fund, NumberReservations, ExpenseTotal, PotentialRevenue, NumberActivities, "
    "NumberSponsorshipActivities, SponsorshipsOrdered, SponsorshipsRevenue, ExpectedRevenue, NumberParticipants, "
    "NumberInvited, NumberAccepted, NumberDeclined, NumberAttended, DonationsTotal, ReservationPaymentsTotal, OtherPayments, "
    "ActualRevenue, OutstandingRevenue, NetAmount FROM vw_events_events ORDER BY Id";
inline const std::vector<std::string> kEventsRows = {"Gala|Ada Lee|Hall|||1|12|150|1|1|2|30|30|2|2|1|1|1|50|10|20|30|0|68",
                                                     "Quiet|||||0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"};
inline const char* const kDonorSummaryQuery =
    "SELECT donorid, totalreservationpaid, totalreservationexpected, totalsponsorshipamount, totaldonationamount, "
    "totalamount, totalexpectedamount FROM vw_events_donor_summary ORDER BY donorid";
inline const std::vector<std::string> kDonorSummaryRows = {"1|30|30|30|50|80|30", "2|0|0|0|0|0|0"};

}  // namespace benivo::testupgrade
