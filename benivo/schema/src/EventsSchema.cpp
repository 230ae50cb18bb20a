// The events views in either dialect. Each figure comes from a summary grouped by event or donor
// and left-joined, 0 where the summary has no row, so that nothing to sum is 0 on both engines.
#include "schema/EventsSchema.h"

#include "schema/KeyedTable.h"
#include "schema/ViewSql.h"

namespace benivo::schema {

namespace {

// An event's start, end or answer-by date at midnight, and its time of day on 30 December 1899
// unless it is exactly midnight; Null for a Null.
void DateAndTime(const ViewSql& v, SelectList& s, const std::string& column, const std::string& name) {
  const std::string c = v.T("events_event_info") + "." + column;
  if (v.server) {
    // The time of day as text, "hh:mi:ss.mmm" (the end of style 121, which every server this
    // system runs on converts).
    const std::string time = "RIGHT(CONVERT(varchar(23), " + c + ", 121), 12)";
    s.As("CAST(FLOOR(CAST(" + c + " AS float)) AS datetime)", name + "Date");
    s.As("CASE WHEN " + c + " IS NULL OR " + time + " = '00:00:00.000' THEN NULL ELSE CAST('1899-12-30 ' + " + time +
             " AS datetime) END",
         name + "Time");
  } else {
    s.As("IIf(IsNull(" + c + "),Null,DateValue(" + c + "))", name + "Date");
    s.As("IIf(IsNull(" + c + "),Null,IIf(TimeValue(" + c + ")=TimeValue(Date()),Null,TimeValue(" + c + ")))", name + "Time");
  }
}

// The events view: one row per event with its lookups (the empty text when missing) and its
// counts and money from eight summaries (0 when missing). The net, actual and outstanding money
// are written out from the summaries in both dialects: beside the file's `*` of the event's
// columns, a reference to another output column by name would not be resolved.
std::string EventsView(bool server) {
  const ViewSql v{server};
  const std::string ei = v.T("events_event_info"), er = v.T("events_event_reservations"),
                    ea = v.T("events_event_activities"), era = v.T("events_event_reservations_activities"),
                    dg = v.T("donor_gifts"), dgp = v.T("donor_gifts_payments");
  const std::string giftRows = " FROM " + dg + " INNER JOIN " + dgp + " ON " + dg + ".id = " + dgp + ".giftId WHERE " + dg +
                               ".FKEventId <> 0 AND " + dg + ".deleted = 0";
  const std::string sponsorship = "CASE WHEN " + ea + ".Sponsorship <> 0 THEN ";
  auto sponsored = [&](const std::string& e) {
    return server ? sponsorship + e + " ELSE 0 END" : "IIf(" + ea + ".Sponsorship <> 0," + e + ",0)";
  };
  const std::string line = era + ".Quantity * " + era + ".Price";
  struct Summary {
    std::string name, query;
  };
  const Summary summaries[] = {
      {"ReservationsSummary", "(SELECT FKEventId, Count(Id) AS [Count], " + v.Zero("Sum(AmountPaid)") + " AS AmountPaid FROM " +
                                  er + " GROUP BY FKEventId)"},
      {"ExpensesSummary", "(SELECT FKEventId, " + v.Zero("Sum(Amount)") + " AS Amount FROM " + v.T("events_event_expenses") +
                              " GROUP BY FKEventId)"},
      {"ActivitiesSummary", "(SELECT FKEventId, Count(Id) AS [Count], " + v.Zero("Sum(ListPrice * QuantityAvailable)") +
                                " AS Amount, Sum(" + (server ? std::string("CASE WHEN Sponsorship <> 0 THEN 1 ELSE 0 END")
                                                             : std::string("IIf(Sponsorship <> 0,1,0)")) +
                                ") AS SponsorshipCount FROM " + ea + " GROUP BY FKEventId)"},
      {"ReservationActivitiesSummary",
       "(SELECT " + er + ".FKEventId, " + v.Zero("Sum(" + line + ")") + " AS Amount, Sum(" +
           sponsored(v.Zero(era + ".Quantity")) + ") AS SponsorshipsOrdered, Sum(" + sponsored(v.Zero(line)) +
           ") AS SponsorshipsRevenue FROM " + FromClause(v, er).Left(era, er + ".Id = " + era + ".FKReservationId")
                                                 .Left(ea, era + ".FKActivityId = " + ea + ".Id").Text() +
           " GROUP BY " + er + ".FKEventId)"},
      {"ParticipantsSummary",
       "(SELECT FKEventId, Count(Id) AS [Count], Sum(" +
           (server ? std::string("CASE WHEN Status IN (1, 2, 3) THEN 1 ELSE 0 END") : std::string("IIf(Status IN (1, 2, 3),1,0)")) +
           ") AS Invited, Sum(" + (server ? std::string("CASE WHEN Status = 2 THEN 1 ELSE 0 END") : std::string("IIf(Status = 2,1,0)")) +
           ") AS Accepted, Sum(" + (server ? std::string("CASE WHEN Status = 3 THEN 1 ELSE 0 END") : std::string("IIf(Status = 3,1,0)")) +
           ") AS Declined, Sum(" + (server ? std::string("CASE WHEN Attended <> 0 THEN 1 ELSE 0 END") : std::string("IIf(Attended <> 0,1,0)")) +
           ") AS AttendedCount FROM " + v.T("events_event_participants") + " GROUP BY FKEventId)"},
      {"DonationSummary", "(SELECT " + dg + ".FKEventId, Sum(" + dgp + ".actualAmount) AS TotalReceivedAmount" + giftRows +
                              " GROUP BY " + dg + ".FKEventId)"},
      {"PledgeSummary", "(SELECT " + dg + ".FKEventId, Sum(" + dgp + ".actualAmount) AS TotalReceivedAmount, Sum(" + dgp +
                            ".expectedAmount) AS TotalExpectedAmount" + giftRows + " AND " + dg + ".pledge <> 0 GROUP BY " +
                            dg + ".FKEventId)"},
      {"DonationPaymentSummary",
       "(SELECT " + er + ".FKEventId, Sum(" + dgp + ".actualAmount) AS TotalReservationPayments FROM " +
           FromClause(v, dg).Inner(dgp, dg + ".id = " + dgp + ".giftId").Inner(er, dg + ".FKReservationId = " + er + ".Id").Text() +
           " WHERE " + dg + ".FKReservationId <> 0 AND " + dg + ".deleted = 0 GROUP BY " + er + ".FKEventId)"},
  };
  SelectList s;
  if (server)
    s.Of(ei, {"Id", "Name", "Description", "FKLocationId", "FKStatusId", "FKCategoryId", "FKCoordinatorId", "FKCampaignId",
              "FKAppealId", "FKFundId", "StartDateTime", "EndDateTime", "RSVPDateTime", "MaxCapacity", "MinCapacity",
              "RevenueGoal", "AttendanceGoal", "Notes", "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate"});
  else
    s.Add(ei + ".*");
  const std::string actual = "(" + v.Zero("DonationPaymentSummary.TotalReservationPayments") + " + " +
                             v.Zero("ReservationsSummary.AmountPaid") + ")";
  s.As(v.Empty(v.T("donor_donors") + ".display"), "Coordinator")
      .As(v.Empty(v.T("events_list_eventlocations") + ".Name"), "Location")
      .As(v.Empty(v.T("events_list_eventstatuses") + ".Name"), "Status")
      .As(v.Empty(v.T("events_list_eventcategories") + ".Name"), "Category")
      .As(v.Empty(v.T("donor_funds") + ".[value]"), "Fund")
      .As(v.Empty(v.T("donor_campaigns") + ".[value]"), "Campaign")
      .As(v.Empty(v.T("donor_list_gifts_sources") + ".[value]"), "Appeal")
      .As(v.Zero("ReservationsSummary.[Count]"), "NumberReservations")
      .As(v.Zero("ExpensesSummary.Amount"), "ExpenseTotal")
      .As(v.Zero("ActivitiesSummary.Amount"), "PotentialRevenue")
      .As(v.Zero("ActivitiesSummary.[Count]"), "NumberActivities")
      .As(v.Zero("ActivitiesSummary.SponsorshipCount"), "NumberSponsorshipActivities")
      .As(v.Zero("ReservationActivitiesSummary.SponsorshipsOrdered"), "SponsorshipsOrdered")
      .As(v.Zero("ReservationActivitiesSummary.SponsorshipsRevenue"), "SponsorshipsRevenue")
      .As(v.Zero("ReservationActivitiesSummary.Amount"), "ExpectedRevenue")
      .As(v.Zero("ParticipantsSummary.[Count]"), "NumberParticipants")
      .As(v.Zero("ParticipantsSummary.Invited"), "NumberInvited")
      .As(v.Zero("ParticipantsSummary.Accepted"), "NumberAccepted")
      .As(v.Zero("ParticipantsSummary.Declined"), "NumberDeclined")
      .As(v.Zero("ParticipantsSummary.AttendedCount"), "NumberAttended")
      .As(actual + " + " + v.Zero("DonationSummary.TotalReceivedAmount") + " - " + v.Zero("ExpensesSummary.Amount"), "NetAmount");
  DateAndTime(v, s, "StartDateTime", "Start");
  DateAndTime(v, s, "EndDateTime", "End");
  DateAndTime(v, s, "RSVPDateTime", "RSVP");
  s.As(v.Zero("DonationSummary.TotalReceivedAmount"), "DonationsTotal")
      .As(v.Zero("PledgeSummary.TotalReceivedAmount"), "PledgesReceivedTotal")
      .As(v.Zero("PledgeSummary.TotalExpectedAmount"), "PledgesExpectedTotal")
      .As(v.Zero("DonationPaymentSummary.TotalReservationPayments"), "ReservationPaymentsTotal")
      .As(v.Zero("ReservationsSummary.AmountPaid"), "OtherPayments")
      .As(actual, "ActualRevenue")
      .As(v.Zero("ReservationActivitiesSummary.Amount") + " - " + actual, "OutstandingRevenue");
  FromClause from(v, ei);
  from.Left(v.T("donor_donors"), ei + ".FKCoordinatorId = " + v.T("donor_donors") + ".id")
      .Left(v.T("events_list_eventlocations"), ei + ".FKLocationId = " + v.T("events_list_eventlocations") + ".Id")
      .Left(v.T("events_list_eventstatuses"), ei + ".FKStatusId = " + v.T("events_list_eventstatuses") + ".Id")
      .Left(v.T("events_list_eventcategories"), ei + ".FKCategoryId = " + v.T("events_list_eventcategories") + ".Id")
      .Left(v.T("donor_funds"), ei + ".FKFundId = " + v.T("donor_funds") + ".id")
      .Left(v.T("donor_campaigns"), ei + ".FKCampaignId = " + v.T("donor_campaigns") + ".id")
      .Left(v.T("donor_list_gifts_sources"), ei + ".FKAppealId = " + v.T("donor_list_gifts_sources") + ".id");
  for (const auto& summary : summaries)
    from.Left(summary.query + " " + summary.name, ei + ".Id = " + summary.name + ".FKEventId");
  return v.Create("vw_events_events") + "SELECT " + s.Text() + " FROM " + from.Text() + v.End();
}

// The donor summary: one row per donor with its events money from thirteen summaries. A donor
// without rows in a summary counts 0 on both engines.
std::string EventsDonorSummaryView(bool server) {
  const ViewSql v{server};
  const std::string er = v.T("events_event_reservations"), era = v.T("events_event_reservations_activities"),
                    ea = v.T("events_event_activities"), dg = v.T("donor_gifts"), dgp = v.T("donor_gifts_payments");
  const std::string year = server ? "YEAR(GETDATE())" : "Year(Date())";
  auto inYear = [&](const std::string& date, int back) {
    return (server ? "YEAR(" : "Year(") + date + ") = " + year + (back ? " - 1" : "");
  };
  auto reservations = [&](const std::string& value, const std::string& sum, const std::string& where) {
    return "(SELECT " + er + ".FKDonorId AS eventsdonorid, Sum(" + sum + ") AS " + value + " FROM " + er + " WHERE " +
           er + ".AmountPaid > 0" + where + " GROUP BY " + er + ".FKDonorId)";
  };
  const std::string line = era + ".Quantity * " + era + ".Price";
  auto lines = [&](const std::string& value, bool sponsorship, const std::string& where) {
    FromClause from(v, er);
    from.Left(era, er + ".Id = " + era + ".FKReservationId");
    if (sponsorship) from.Left(ea, era + ".FKActivityId = " + ea + ".Id");
    return "(SELECT " + er + ".FKDonorId AS eventsdonorid, Sum(" + line + ") AS " + value + " FROM " + from.Text() +
           " WHERE " + line + " > 0" + (sponsorship ? " AND " + ea + ".Sponsorship <> 0" : "") + where + " GROUP BY " + er +
           ".FKDonorId)";
  };
  auto gifts = [&](const std::string& value, const std::string& amount, const std::string& where) {
    return "(SELECT " + dg + ".donorId AS eventsdonorid, Sum(" + dgp + "." + amount + ") AS " + value + " FROM " +
           FromClause(v, dg).Left(dgp, dg + ".id = " + dgp + ".giftId").Text() + " WHERE " + dg + ".deleted = 0 AND " +
           where + " GROUP BY " + dg + ".donorId)";
  };
  const std::string eventGift = dg + ".FKEventId <> 0", linked = "(" + dg + ".FKEventId <> 0 OR " + dg + ".FKReservationId <> 0)";
  const std::string date = er + ".ReservationDate";
  struct Summary {
    const char* name;
    const char* value;
    std::string query;
  };
  const Summary summaries[] = {
      {"ers", "totalpaidamount", reservations("totalpaidamount", er + ".AmountPaid", "")},
      {"erds", "totalpaidamount", gifts("totalpaidamount", "actualAmount", dg + ".FKReservationId <> 0")},
      {"ees", "totalreservationexpected", lines("totalreservationexpected", false, "")},
      {"elys", "totalpaidamountlastyear", reservations("totalpaidamountlastyear", er + ".AmountPaid", " AND " + inYear(date, 1))},
      {"ecys", "totalpaidamountcurryear", reservations("totalpaidamountcurryear", er + ".AmountPaid", " AND " + inYear(date, 0))},
      {"ess", "totalsponsorshipamount", lines("totalsponsorshipamount", true, "")},
      {"eslys", "totalsponsorshipamountlastyear", lines("totalsponsorshipamountlastyear", true, " AND " + inYear(date, 1))},
      {"escys", "totalsponsorshipamountcurryear", lines("totalsponsorshipamountcurryear", true, " AND " + inYear(date, 0))},
      {"eds", "totaldonationamount", gifts("totaldonationamount", "actualAmount", eventGift)},
      {"eps", "totalpledgedamount", gifts("totalpledgedamount", "expectedAmount", eventGift + " AND " + dg + ".pledge <> 0")},
      {"ecyds", "totaldonationamountcurryear",
       gifts("totaldonationamountcurryear", "actualAmount", linked + " AND " + inYear(dgp + ".actualDate", 0))},
      {"elyds", "totaldonationamountlastyear",
       gifts("totaldonationamountlastyear", "actualAmount", linked + " AND " + inYear(dgp + ".actualDate", 1))},
      {"eprs", "totalpledgereceived", gifts("totalpledgereceived", "actualAmount", eventGift + " AND " + dg + ".pledge <> 0")},
  };
  auto z = [&](const char* summary) {
    for (const auto& s : summaries)
      if (std::string(s.name) == summary) return v.Zero(std::string(s.name) + "." + s.value);
    return std::string("0");
  };
  SelectList s;
  s.As("dd.id", "donorid")
      .As(z("ers") + " + " + z("erds"), "totalreservationpaid")
      .As(z("ees"), "totalreservationexpected")
      .As(z("elys") + " + " + z("elyds"), "totalamountlastyear")
      .As(z("ecys") + " + " + z("ecyds"), "totalamountcurryear")
      .As(z("ess"), "totalsponsorshipamount")
      .As(z("eslys"), "totalsponsorshipamountlastyear")
      .As(z("escys"), "totalsponsorshipamountcurryear")
      .As(z("eds"), "totaldonationamount")
      .As(z("eps"), "totalpledgedamount")
      .As(z("eprs"), "totalpledgereceived")
      .As(z("ers") + " + " + z("erds") + " + " + z("eds"), "totalamount")
      .As(z("ees") + " + " + z("eps"), "totalexpectedamount");
  FromClause from(v, v.T("donor_donors") + " dd");
  for (const auto& summary : summaries)
    from.Left(summary.query + " " + summary.name, "dd.id = " + std::string(summary.name) + ".eventsdonorid");
  return v.Create("vw_events_donor_summary") + "SELECT " + s.Text() + " FROM " + from.Text() + v.End();
}

}  // namespace

std::vector<RowSource> EventsViews(bool server) {
  return {{"vw_events_events", EventsView(server)}, {"vw_events_donor_summary", EventsDonorSummaryView(server)}};
}

std::string EventsViewStatement(const std::string& name, bool server) {
  for (auto& view : EventsViews(server))
    if (view.name == name) return view.create;
  return {};
}

std::vector<std::string> GiftEventKeyIndexStatements(const Target& target) {
  return {ColumnIndexStatement(target, "donor_gifts", "FKEventId"),
          ColumnIndexStatement(target, "donor_gifts", "FKReservationId")};
}

}  // namespace benivo::schema
