// The events views in either dialect. Each figure is a sub-select of the one event's or donor's
// rows, 0 where it has none, so that nothing to sum is 0 on both engines. A read of one event or
// donor then costs a few index look-ups on either engine: the file engine does not push a row's
// key into a grouped summary that is left-joined, and would sum every event's or donor's rows.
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

// A figure of the outer row: the sum of `e` over the rows `from` gives that `where` chooses, 0
// when there are none (taken inside the sub-select, so the sum is evaluated once), or their count.
std::string Sum(const ViewSql& v, const std::string& e, const std::string& from, const std::string& where) {
  return "(SELECT " + v.Zero("Sum(" + e + ")") + " FROM " + from + " WHERE " + where + ")";
}
std::string Count(const std::string& id, const std::string& from, const std::string& where) {
  return "(SELECT Count(" + id + ") FROM " + from + " WHERE " + where + ")";
}

// The events view: one row per event with its lookups (the empty text when missing) and its
// counts and money (0 when there are none). The net, actual and outstanding money are written
// out from their figures in both dialects: beside the file's `*` of the event's columns, a
// reference to another output column by name would not be resolved.
std::string EventsView(bool server) {
  const ViewSql v{server};
  const std::string ei = v.T("events_event_info"), event = ei + ".Id";
  const std::string r = v.T("events_event_reservations") + " r", a = v.T("events_event_activities") + " a",
                    l = v.T("events_event_reservations_activities") + " l", p = v.T("events_event_participants") + " p",
                    dg = v.T("donor_gifts") + " dg", dgp = v.T("donor_gifts_payments") + " dgp";
  const std::string lines = FromClause(v, l).Inner(r, "l.FKReservationId = r.Id").Text(),
                    sponsoredLines = FromClause(v, l).Inner(r, "l.FKReservationId = r.Id").Inner(a, "l.FKActivityId = a.Id").Text(),
                    gifts = FromClause(v, dg).Inner(dgp, "dg.id = dgp.giftId").Text();
  const std::string ofEvent = " = " + event, sponsored = " AND a.Sponsorship <> 0",
                    eventGifts = "dg.FKEventId" + ofEvent + " AND dg.deleted = 0";
  auto participants = [&](const std::string& also) { return Count("p.Id", p, "p.FKEventId" + ofEvent + also); };
  const std::string reservations = Count("r.Id", r, "r.FKEventId" + ofEvent),
                    otherPayments = Sum(v, "r.AmountPaid", r, "r.FKEventId" + ofEvent),
                    expenses = Sum(v, "x.Amount", v.T("events_event_expenses") + " x", "x.FKEventId" + ofEvent),
                    expected = Sum(v, "l.Quantity * l.Price", lines, "r.FKEventId" + ofEvent),
                    donations = Sum(v, "dgp.actualAmount", gifts, eventGifts),
                    reservationPayments =
                        Sum(v, "dgp.actualAmount",
                            FromClause(v, dg).Inner(dgp, "dg.id = dgp.giftId").Inner(r, "dg.FKReservationId = r.Id").Text(),
                            "r.FKEventId" + ofEvent + " AND dg.deleted = 0");
  const std::string actual = "(" + reservationPayments + " + " + otherPayments + ")";
  SelectList s;
  if (server)
    s.Of(ei, {"Id", "Name", "Description", "FKLocationId", "FKStatusId", "FKCategoryId", "FKCoordinatorId", "FKCampaignId",
              "FKAppealId", "FKFundId", "StartDateTime", "EndDateTime", "RSVPDateTime", "MaxCapacity", "MinCapacity",
              "RevenueGoal", "AttendanceGoal", "Notes", "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate"});
  else
    s.Add(ei + ".*");
  s.As(v.Empty(v.T("donor_donors") + ".display"), "Coordinator")
      .As(v.Empty(v.T("events_list_eventlocations") + ".Name"), "Location")
      .As(v.Empty(v.T("events_list_eventstatuses") + ".Name"), "Status")
      .As(v.Empty(v.T("events_list_eventcategories") + ".Name"), "Category")
      .As(v.Empty(v.T("donor_funds") + ".[value]"), "Fund")
      .As(v.Empty(v.T("donor_campaigns") + ".[value]"), "Campaign")
      .As(v.Empty(v.T("donor_list_gifts_sources") + ".[value]"), "Appeal")
      .As(reservations, "NumberReservations")
      .As(expenses, "ExpenseTotal")
      .As(Sum(v, "a.ListPrice * a.QuantityAvailable", a, "a.FKEventId" + ofEvent), "PotentialRevenue")
      .As(Count("a.Id", a, "a.FKEventId" + ofEvent), "NumberActivities")
      .As(Count("a.Id", a, "a.FKEventId" + ofEvent + sponsored), "NumberSponsorshipActivities")
      .As(Sum(v, "l.Quantity", sponsoredLines, "r.FKEventId" + ofEvent + sponsored), "SponsorshipsOrdered")
      .As(Sum(v, "l.Quantity * l.Price", sponsoredLines, "r.FKEventId" + ofEvent + sponsored), "SponsorshipsRevenue")
      .As(expected, "ExpectedRevenue")
      .As(participants(""), "NumberParticipants")
      .As(participants(" AND p.Status IN (1, 2, 3)"), "NumberInvited")
      .As(participants(" AND p.Status = 2"), "NumberAccepted")
      .As(participants(" AND p.Status = 3"), "NumberDeclined")
      .As(participants(" AND p.Attended <> 0"), "NumberAttended")
      .As(actual + " + " + donations + " - " + expenses, "NetAmount");
  DateAndTime(v, s, "StartDateTime", "Start");
  DateAndTime(v, s, "EndDateTime", "End");
  DateAndTime(v, s, "RSVPDateTime", "RSVP");
  s.As(donations, "DonationsTotal")
      .As(Sum(v, "dgp.actualAmount", gifts, eventGifts + " AND dg.pledge <> 0"), "PledgesReceivedTotal")
      .As(Sum(v, "dgp.expectedAmount", gifts, eventGifts + " AND dg.pledge <> 0"), "PledgesExpectedTotal")
      .As(reservationPayments, "ReservationPaymentsTotal")
      .As(otherPayments, "OtherPayments")
      .As(actual, "ActualRevenue")
      .As(expected + " - " + actual, "OutstandingRevenue");
  FromClause from(v, ei);
  from.Left(v.T("donor_donors"), ei + ".FKCoordinatorId = " + v.T("donor_donors") + ".id")
      .Left(v.T("events_list_eventlocations"), ei + ".FKLocationId = " + v.T("events_list_eventlocations") + ".Id")
      .Left(v.T("events_list_eventstatuses"), ei + ".FKStatusId = " + v.T("events_list_eventstatuses") + ".Id")
      .Left(v.T("events_list_eventcategories"), ei + ".FKCategoryId = " + v.T("events_list_eventcategories") + ".Id")
      .Left(v.T("donor_funds"), ei + ".FKFundId = " + v.T("donor_funds") + ".id")
      .Left(v.T("donor_campaigns"), ei + ".FKCampaignId = " + v.T("donor_campaigns") + ".id")
      .Left(v.T("donor_list_gifts_sources"), ei + ".FKAppealId = " + v.T("donor_list_gifts_sources") + ".id");
  return v.Create("vw_events_events") + "SELECT " + s.Text() + " FROM " + from.Text() + v.End();
}

// The donor summary: one row per donor with its events money from thirteen figures. A donor
// without rows for a figure counts 0 on both engines.
std::string EventsDonorSummaryView(bool server) {
  const ViewSql v{server};
  const std::string r = v.T("events_event_reservations") + " r", l = v.T("events_event_reservations_activities") + " l",
                    a = v.T("events_event_activities") + " a", dg = v.T("donor_gifts") + " dg",
                    dgp = v.T("donor_gifts_payments") + " dgp";
  const std::string year = server ? "YEAR(GETDATE())" : "Year(Date())";
  auto inYear = [&](const std::string& date, int back) {
    return std::string(" AND ") + (server ? "YEAR(" : "Year(") + date + ") = " + year + (back ? " - 1" : "");
  };
  auto reservations = [&](const std::string& where) {
    return Sum(v, "r.AmountPaid", r, "r.FKDonorId = dd.id AND r.AmountPaid > 0" + where);
  };
  const std::string line = "l.Quantity * l.Price";
  auto lines = [&](bool sponsorship, const std::string& where) {
    FromClause from(v, r);
    from.Inner(l, "r.Id = l.FKReservationId");
    if (sponsorship) from.Inner(a, "l.FKActivityId = a.Id");
    return Sum(v, line, from.Text(),
                  "r.FKDonorId = dd.id AND " + line + " > 0" + (sponsorship ? " AND a.Sponsorship <> 0" : "") + where);
  };
  auto gifts = [&](const std::string& amount, const std::string& where) {
    return Sum(v, "dgp." + amount, FromClause(v, dg).Left(dgp, "dg.id = dgp.giftId").Text(),
                  "dg.donorId = dd.id AND dg.deleted = 0 AND " + where);
  };
  const std::string eventGift = "dg.FKEventId <> 0", linked = "(dg.FKEventId <> 0 OR dg.FKReservationId <> 0)",
                    date = "r.ReservationDate";
  const std::string paid = reservations(""), paidForReservations = gifts("actualAmount", "dg.FKReservationId <> 0"),
                    booked = lines(false, ""), donated = gifts("actualAmount", eventGift),
                    pledged = gifts("expectedAmount", eventGift + " AND dg.pledge <> 0");
  SelectList s;
  s.As("dd.id", "donorid")
      .As(paid + " + " + paidForReservations, "totalreservationpaid")
      .As(booked, "totalreservationexpected")
      .As(reservations(inYear(date, 1)) + " + " + gifts("actualAmount", linked + inYear("dgp.actualDate", 1)),
          "totalamountlastyear")
      .As(reservations(inYear(date, 0)) + " + " + gifts("actualAmount", linked + inYear("dgp.actualDate", 0)),
          "totalamountcurryear")
      .As(lines(true, ""), "totalsponsorshipamount")
      .As(lines(true, inYear(date, 1)), "totalsponsorshipamountlastyear")
      .As(lines(true, inYear(date, 0)), "totalsponsorshipamountcurryear")
      .As(donated, "totaldonationamount")
      .As(pledged, "totalpledgedamount")
      .As(gifts("actualAmount", eventGift + " AND dg.pledge <> 0"), "totalpledgereceived")
      .As(paid + " + " + paidForReservations + " + " + donated, "totalamount")
      .As(booked + " + " + pledged, "totalexpectedamount");
  return v.Create("vw_events_donor_summary") + "SELECT " + s.Text() + " FROM " + v.T("donor_donors") + " dd" + v.End();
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
