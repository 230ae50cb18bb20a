// The event merge fields of mailings (see integration/MailingHandler.h).
#include "integration/MailingHandler.h"

#include "com/late.h"
#include "com/strings.h"
#include "kit/AddinAnswers.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"

namespace events::integration {

namespace {

// The dialect's forms of the few expressions the two texts differ in.
struct Dialect {
  // True selects the SQL Server forms, false the Access-style ones built on IIf, DateValue and
  // Now().
  bool sql;
  // SQL Server's IsNull takes a replacement value, while the other dialect needs a test and a
  // choice. "els.Name" becomes IsNull(els.Name,'') in one and IIf(els.Name IS NULL,"",els.Name) in
  // the other, so the expression is written out twice there.
  std::string EmptyIfNull(const std::string& e) const {
    return sql ? "IsNull(" + e + ",'')" : "IIf(" + e + " IS NULL,\"\"," + e + ")";
  }
  // The numeric twin of EmptyIfNull. It is put around whole SUM(...) expressions, because a sum
  // over no rows is Null and would turn any arithmetic it takes part in into Null.
  std::string ZeroIfNull(const std::string& e) const {
    return sql ? "IsNull(" + e + ",0)" : "IIf(" + e + " IS NULL,0," + e + ")";
  }
  // Cuts the time of day off and gives Null for a value that is no date. SQL Server gets there
  // through numbers: 2 January 1900 18:00 is 1.75 as a float, 1 as an integer, and 1 converts back
  // to 2 January 1900 00:00.
  std::string DatePart(const std::string& e) const {
    return sql ? "CASE WHEN IsDate(" + e + ")=1 THEN CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME," + e +
                     ")))) ELSE Null END"
               : "IIf((Not IsDate(" + e + ")=0),DateValue(" + e + "),Null)";
  }
  // Places a one-value subquery in the column list of a grouped query. SQL Server takes it in
  // plain parentheses; the other form wraps it in MIN(), which makes the column an aggregate.
  std::string TopColumn(const std::string& select) const { return sql ? "(" + select + ")" : "MIN(" + select + ")"; }
  std::string Now() const { return sql ? "GetDate()" : "Now()"; }
  // The literal for true is left to VToSQL and not chosen by the sql flag.
  std::string True() const { return benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN); }
};

// Gives one row per donor with at least one attended event. The outer LEFT JOIN keeps the
// remaining donors, with Null in these columns. T1 is the alias the surrounding statement must
// give its main table, with a donorId column.
std::string AttendedJoin(const Dialect& d) {
  // The subquery is tied to the outer group by ep1.FKDonorId = ep.FKDonorId and stops at ORDER BY,
  // so each use must append its own sort: ascending for the earliest name, descending for the
  // latest. The Id at the end of that sort decides between events starting at the same moment, so
  // that TOP 1 yields a single row even in a dialect that returns ties.
  const std::string top = "SELECT TOP 1 ei1.Name FROM events_event_participants ep1 LEFT JOIN events_event_info ei1 ON "
                          "ep1.FKEventId = ei1.Id WHERE (ep1.attended<>0) AND ep1.FKDonorId = ep.FKDonorId ORDER BY ";
  // The SQL Server text has always had a blank inside its first CONVERT.
  const std::string first =
      d.sql ? "CASE WHEN IsDate(MIN(startdatetime))=1 THEN CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME, "
              "MIN(startdatetime))))) ELSE Null END"
            : d.DatePart("MIN(startdatetime)");
  // The text starts and ends with a blank so that joins can be strung together without running
  // into each other. The names and the dates use the same attended<>0 condition; change one and
  // they may describe different events.
  return " LEFT JOIN (SELECT ep.FKDonorId As eventsdonorid, " + first + " As eventsearliestattendeddate, " +
         d.DatePart("MAX(startdatetime)") + " As eventslatestattendeddate, " +
         d.TopColumn(top + "ei1.startdatetime ASC, ep1.Id ASC") + " As eventsearliestattendedname, " +
         d.TopColumn(top + "ei1.startdatetime DESC, ep1.Id DESC") + " As eventslatestattendedname " +
         "FROM events_event_participants ep LEFT JOIN events_event_info ei ON ep.FKEventId = ei.Id " +
         "WHERE ep.attended<>0 GROUP BY ep.FKDonorId) eaes ON T1.donorId = eaes.eventsdonorId ";
}

// Has the same shape as AttendedJoin, but the donor is reached through reservations and their
// activities, and earliest and latest go by the reservation date, not by the date of the event.
std::string SponsoredJoin(const Dialect& d) {
  // A reservation with several sponsored activities gives several rows with the same date and
  // reservation Id. That is why the sorts appended below go on to era1.Id, which settles the order
  // among them.
  const std::string top =
      "SELECT TOP 1 ei1.Name FROM ((events_event_reservations er1 LEFT JOIN events_event_reservations_activities era1 ON "
      "er1.ID = era1.FKReservationID) LEFT JOIN events_event_activities ea1 ON era1.FKActivityId = ea1.ID) LEFT JOIN "
      "events_event_info ei1 ON er1.FKEventId = ei1.Id WHERE (ea1.sponsorship<>0) AND er1.FKDonorId = er.FKDonorId ORDER BY ";
  // The sponsorship test in the WHERE clause drops rows whose activity is missing, since a Null
  // fails the comparison. Only donors with a sponsored activity therefore form a group.
  return " LEFT JOIN (SELECT er.FKDonorId As eventsdonorid, " + d.DatePart("MIN(er.ReservationDate)") +
         " As eventsearliestsponsoreddate, " + d.DatePart("MAX(er.ReservationDate)") + " As eventslatestsponsoreddate, " +
         d.TopColumn(top + "er1.ReservationDate ASC, er1.Id ASC, era1.Id ASC") + " As eventsearliestsponsoredname, " +
         d.TopColumn(top + "er1.ReservationDate DESC, er1.Id DESC, era1.Id DESC") + " As eventslatestsponsoredname " +
         "FROM ((events_event_reservations er LEFT JOIN events_event_reservations_activities era ON er.ID = "
         "era.FKReservationID) LEFT JOIN events_event_activities ea ON era.FKActivityId = ea.ID) LEFT JOIN "
         "events_event_info ei ON er.FKEventId = ei.Id WHERE ea.sponsorship<>0 GROUP BY er.FKDonorId) eses ON T1.donorId = "
         "eses.eventsdonorId ";
}

// One text serves both dialects because it uses nothing but plain columns and subtraction; the
// totals come ready from vw_events_donor_summary. The due columns are differences: 500 expected
// and 200 paid give 300 due.
const char* const kSummaryJoin =
    " LEFT JOIN (SELECT donorid As eventsdonorId, totalreservationexpected As eventsamountexpected, "
    "totalreservationexpected-totalreservationpaid As eventsamountdue, totalreservationpaid As eventsamount, "
    "totaldonationamount As eventsdonationamount, totalamount As eventstotalamount, totalpledgedamount As "
    "eventspledgedamount, totalpledgedamount-totalpledgereceived As eventspledgedamountdue, totalamountlastyear As "
    "eventsamountlastyear, totalamountcurryear As eventsamountcurryear, totalsponsorshipamount As "
    "eventssponsorshipamount, totalsponsorshipamountlastyear As eventssponsorshipamountlastyear, "
    "totalsponsorshipamountcurryear As eventssponsorshipamountcurryear FROM vw_events_donor_summary) evs ON T1.donorId = "
    "evs.eventsdonorId ";

// Q4/Q5: the money of a fiscal year (`which` "Previous" or "Current").
std::string FiscalMoneyJoin(const Dialect& d, const std::string& which, const std::string& column,
                            const std::string& wrapAlias, const std::string& alias) {
  // The braces stay in the returned text as placeholders, for example {PreviousFiscalYearStart}
  // when which is "Previous". The spelling of which therefore becomes part of the placeholder's
  // name.
  const std::string start = "{" + which + "FiscalYearStart}", end = "{" + which + "FiscalYearEnd}";
  // Means the same as ZeroIfNull, but the Access-style text tests with IsNull(...) instead of IS
  // NULL.
  const std::string giftSum = d.sql ? "IsNull(SUM(dgp.actualAmount),0)" : "IIf(IsNull(SUM(dgp.actualAmount)),0,SUM(dgp.actualAmount))";
  // Adds up two sources per donor: reservation payments, dated by the reservation, and payments of
  // undeleted gifts tied to an event or reservation, dated by the payment. UNION ALL matters: a
  // donor with 100 from each source gives two identical rows, which a plain UNION would merge,
  // making the total 100 instead of 200. Both ends of the year are included.
  const std::string inner =
      "SELECT eventsdonorId, " + d.ZeroIfNull("SUM(T0." + column + ")") + " As " + column + " FROM (SELECT " +
      d.ZeroIfNull("SUM(er.AmountPaid)") + " As " + column +
      ", er.FKDonorId as eventsdonorid FROM events_event_reservations er WHERE ((er.AmountPaid > 0) AND "
      "((er.reservationDate >= " + start + ") AND (er.reservationDate <= " + end + "))) GROUP BY er.FKDonorId UNION ALL SELECT " +
      giftSum + " AS " + column +
      ", dg.donorId AS eventsdonorid FROM (donor_gifts AS dg LEFT JOIN donor_gifts_payments AS dgp ON dg.Id=dgp.giftId) "
      "WHERE (dg.deleted=0 And (dg.FKEventId<>0 OR dg.FKReservationId<>0) AND ((dgp.actualDate >= " + start +
      ") AND (dgp.actualDate <= " + end + "))) GROUP BY dg.donorId) T0 GROUP BY T0.eventsdonorId";
  // Here the sums are joined directly, so a donor without money in the year gets Null in the
  // column.
  if (!d.sql) return " LEFT JOIN (" + inner + ") " + alias + " ON T1.donorId = " + alias + ".eventsdonorId ";
  // The SQL Server text starts again from donor_donors, so each donor there has a row and a
  // missing sum becomes 0. wrapAlias names the inner sums and alias the finished join, so the two
  // must differ.
  return " LEFT JOIN (SELECT donor_donors.Id as eventsdonorid, IsNull(" + wrapAlias + "." + column + ",0) As " + column +
         " FROM donor_donors LEFT JOIN (" + inner + ") " + wrapAlias + " ON " + wrapAlias +
         ".eventsdonorId = donor_donors.Id ) " + alias + " ON T1.donorId = " + alias + ".eventsdonorId ";
}

// Q6/Q7: the sponsorship money of a fiscal year.
std::string FiscalSponsorshipJoin(const Dialect& d, const std::string& which, const std::string& column,
                                  const std::string& wrapAlias, const std::string& alias) {
  // Uses the same placeholder scheme as FiscalMoneyJoin.
  const std::string start = "{" + which + "FiscalYearStart}", end = "{" + which + "FiscalYearEnd}";
  // Counts the price of the sponsored activities, not what was paid: 2 units at 250 count as 500.
  // The joins start from all donors, but the WHERE conditions fail on Null, so donors without a
  // sponsorship in the year drop out here.
  const std::string inner =
      "SELECT " + d.ZeroIfNull("SUM(era.Quantity*era.Price)") + " As " + column +
      ", dd.Id as eventsdonorid FROM (((donor_donors dd LEFT JOIN events_event_reservations er ON dd.Id = er.FKDonorId) "
      "LEFT JOIN events_event_reservations_activities era ON er.Id = era.FKReservationId) LEFT JOIN "
      "events_event_activities ea ON era.FKActivityId = ea.Id) WHERE ((era.Quantity*era.Price) > 0) AND "
      "(ea.Sponsorship<>0) AND ((er.reservationDate >= " + start + ") AND (er.reservationDate <= " + end +
      ")) GROUP BY dd.Id";
  // As with the money join, donors without a sum get Null in this dialect.
  if (!d.sql) return " LEFT JOIN (" + inner + ") " + alias + " ON T1.donorId = " + alias + ".eventsdonorId ";
  // Brings the dropped donors back with 0, by joining the sums to donor_donors once more.
  return " LEFT JOIN (SELECT donor_donors.Id as eventsdonorid, IsNull(" + wrapAlias + "." + column + ",0) As " + column +
         " FROM donor_donors LEFT JOIN (" + inner + ") " + wrapAlias + " ON " + wrapAlias +
         ".eventsdonorId = donor_donors.Id ) " + alias + " ON T1.donorId = " + alias + ".eventsdonorId ";
}

// This join hangs on the gift (T1.Giftid), unlike the donor joins above, so the surrounding
// statement must have gifts in T1.
std::string GiftEventJoin(const Dialect& d) {
  // A reservation takes precedence over a directly linked event, and its date is added to the name
  // without leading zeros: a reservation for "Gala" on 5 March 2024 reads "Gala (2024-3-5)". SQL
  // Server needs the casts because + would otherwise try to add numbers, while & joins them as
  // text.
  const std::string name =
      d.sql ? "CASE WHEN dg.FKReservationId<>0 THEN eei1.Name + ' (' + CAST(YEAR(eer.ReservationDate) AS NvarChar) + '-' + "
              "CAST(MONTH(eer.ReservationDate) AS NvarChar) + '-' + CAST(DAY(eer.ReservationDate) AS NvarChar) + ')' ELSE "
              "eei2.Name END"
            : "IIf(dg.FKReservationId<>0,eei1.Name & ' (' & YEAR(eer.ReservationDate) & '-' & MONTH(eer.ReservationDate) & "
              "'-' & DAY(eer.ReservationDate) & ')',eei2.Name)";
  // events_event_info is joined twice: eei1 is the event reached through the reservation, eei2 the
  // one linked to the gift itself. Gifts with neither link are left out and so get a Null name
  // from the outer join.
  return " LEFT JOIN (SELECT " + name +
         " As donationeventname, dg.Id As EventGiftId FROM (((donor_gifts dg LEFT JOIN events_event_reservations eer ON "
         "dg.FKReservationId = eer.Id) LEFT JOIN events_event_info eei1 ON eer.FKEventId = eei1.Id) LEFT JOIN "
         "events_event_info eei2 ON dg.FKEventId = eei2.Id) WHERE dg.FKEventId <> 0 Or dg.FKReservationId <> 0) EventGifts "
         "ON T1.Giftid = EventGifts.EventGiftId ";
}

// ---- the lookups' statements and layouts ----

std::string InvitationSelect(const Dialect& d) {
  // Turns the status number into words: 1 is Invited, 2 Accepted, 3 Declined. The final empty text
  // is not reached by the lookups below, since their WHERE clause admits just these three values.
  const std::string status =
      d.sql ? "CASE WHEN eep.Status=2 THEN 'Accepted' ELSE CASE WHEN eep.Status=3 THEN 'Declined' ELSE CASE WHEN "
              "eep.Status=1 THEN 'Invited' ELSE '' END END END"
            : "IIf(eep.Status=2,\"Accepted\",IIf(eep.Status=3,\"Declined\",IIf(eep.Status=1,\"Invited\",\"\")))";
  // The IN list is left open on purpose of the callers' text: each appends ") AND ..." to close it
  // and add its own conditions. Closing it here would break both statements.
  return "SELECT eei.Name As EventName, eei.StartDateTime As EventStartDateTime, " + d.EmptyIfNull("els.Name") +
         " As StatusName, " + status +
         " As InvitationStatus FROM (events_event_participants eep INNER JOIN events_event_info eei ON eep.FKEventId = "
         "eei.Id) LEFT JOIN events_list_eventstatuses els ON eei.FKStatusId = els.Id WHERE eep.Status IN (2,3,1";
}

std::string ActivitySelect(const Dialect& d) {
  // Gives one row per activity line of a reservation, with the amount as quantity times price, so
  // 3 at 40 show 120. There is no WHERE clause yet; the text ends in a blank so that a caller can
  // add one directly.
  return "SELECT eei.Name As EventName, eei.StartDateTime As EventStartDateTime, " + d.EmptyIfNull("els.Name") +
         " As StatusName, eea.Name As ActivityName, eera.Quantity As ActivityQuantity, eera.Quantity*eera.Price As "
         "ActivityAmount FROM (((events_event_reservations_activities eera INNER JOIN events_event_reservations eer ON "
         "eera.FKReservationId = eer.Id) INNER JOIN events_event_info eei ON eer.FKEventId = eei.Id) INNER JOIN "
         "events_event_activities eea ON eera.FKActivityId = eea.Id) LEFT JOIN events_list_eventstatuses els ON "
         "eei.FKStatusId = els.Id ";
}

// The from text must define the aliases eei, ell and els, which the column list uses. It may run
// on into a WHERE clause, as both callers let it.
std::string LocationSelect(const Dialect& d, const std::string& from) {
  return "SELECT eei.Name As EventName, eei.StartDateTime As EventStartDateTime, " + d.EmptyIfNull("ell.Name") +
         " As LocationName, " + d.EmptyIfNull("els.Name") + " As StatusName FROM " + from;
}

// Lists the events on which the donor still owes money. Expected 500, paid 150 and donated 100
// show as 250 paid and 250 due.
std::string PaymentsDue(const Dialect& d) {
  // Each sum is wrapped separately. If a reservation has no gifts, its donation sum is Null, and
  // one Null would wipe out the whole total.
  const auto z = [&](const std::string& e) { return d.ZeroIfNull(e); };
  // Activities and gift payments are each summed per reservation before they are joined. Joined
  // directly, a reservation with two activities and two payments would give four rows and count
  // every amount twice. The HAVING clause repeats the due expression in full, so a change to the
  // formula must be made in both places; its >0 leaves out settled and overpaid events.
  return "SELECT eei.Name As EventName, eei.StartDateTime As EventStartDateTime, " + z("SUM(eer.AmountPaid)") + " + " +
         z("SUM(erds.reservationdonationamount)") + " AS EventAmountPaid, " + z("SUM(ers.reservationexpectedamount)") +
         " AS EventExpectedAmount, " + z("SUM(ers.reservationexpectedamount)") + " - " + z("SUM(eer.AmountPaid)") + " - " +
         z("SUM(erds.reservationdonationamount)") + " As EventAmountDue FROM ((events_event_reservations eer " +
         "LEFT JOIN (SELECT eer.Id As reservationid, " + z("SUM(era.Quantity*era.Price)") +
         " AS reservationexpectedamount FROM events_event_reservations_activities era LEFT JOIN events_event_reservations "
         "eer ON era.FKReservationId = eer.Id GROUP BY eer.Id) As ers ON ers.reservationid = eer.id) " +
         "LEFT JOIN (SELECT dg.FKReservationId As reservationid, " + z("SUM(dgp.actualAmount)") +
         " AS reservationdonationamount FROM donor_gifts dg INNER JOIN donor_gifts_payments dgp ON dg.Id = dgp.giftId "
         "WHERE dg.deleted = 0 AND dg.FKReservationId <> 0 GROUP BY dg.FKReservationId) As erds ON erds.reservationid = "
         "eer.id) LEFT JOIN events_event_info eei ON eer.FKEventId = eei.Id WHERE eer.FKDonorId = <<donorId>>  GROUP BY "
         "eei.Id, eei.Name, eei.StartDateTime HAVING " + z("SUM(ers.reservationexpectedamount)") + " - " +
         z("SUM(eer.AmountPaid)") + " - " + z("SUM(erds.reservationdonationamount)") + ">0 ORDER BY eei.StartDateTime ASC";
}

using LayoutColumn = kit::LayoutColumn;
std::string Layout(std::initializer_list<LayoutColumn> columns) { return kit::LookupLayout(columns); }

// The third value must equal a column alias in the SELECT the layout is used with, so renaming
// EventName or EventStartDateTime in a statement means changing it here too.
const LayoutColumn kEvent{"Event", 2500, "EventName", false}, kDate{"Date", 2200, "EventStartDateTime", false};

}  // namespace

// Builds the whole list anew for the given dialect, in the order queries, field mappings, lookups.
// A mapping names a result column, and that column has to be listed by one of the query entries.
std::vector<MailingEntry> MailingEntries(bool sqlServer) {
  const Dialect d{sqlServer};
  using E = MailingEntry;
  // In each entry the column list must agree with the aliases its join text produces. The
  // fiscal-year joins get different aliases (T34 to T37, elfys to escfys) so that they can stand
  // side by side in one statement.
  std::vector<MailingEntry> out = {
      {E::Query, "events-attended-summary",
       "eventslatestattendedname, eventslatestattendeddate, eventsearliestattendedname, eventsearliestattendeddate",
       AttendedJoin(d)},
      {E::Query, "events-sponsored-summary",
       "eventslatestsponsoredname, eventslatestsponsoreddate, eventsearliestsponsoredname, eventsearliestsponsoreddate",
       SponsoredJoin(d)},
      {E::Query, "events-summary",
       "eventsamountexpected, eventsamountdue, eventsamount, eventsdonationamount, eventstotalamount, eventspledgedamount, "
       "eventspledgedamountdue, eventsamountlastyear, eventsamountcurryear, eventssponsorshipamount, "
       "eventssponsorshipamountlastyear, eventssponsorshipamountcurryear",
       kSummaryJoin},
      {E::Query, "events-summary-lastfiscalyear", "eventsamountlastfiscalyear",
       FiscalMoneyJoin(d, "Previous", "eventsamountlastfiscalyear", "T34", "elfys")},
      {E::Query, "events-summary-currfiscalyear", "eventsamountcurrfiscalyear",
       FiscalMoneyJoin(d, "Current", "eventsamountcurrfiscalyear", "T35", "ecfys")},
      {E::Query, "events-sponsorship-summary-lastfiscalyear", "eventssponsorshipamountlastfiscalyear",
       FiscalSponsorshipJoin(d, "Previous", "eventssponsorshipamountlastfiscalyear", "T36", "eslfys")},
      {E::Query, "events-sponsorship-summary-currfiscalyear", "eventssponsorshipamountcurrfiscalyear",
       FiscalSponsorshipJoin(d, "Current", "eventssponsorshipamountcurrfiscalyear", "T37", "escfys")},
      {E::Query, "donation-event", "donationeventname", GiftEventJoin(d), false, "2,4,5"},
  };
  // The left name is the merge field, the right one the query column that fills it.
  const std::pair<const char*, const char*> mappings[] = {
      {"events-latest-attended", "eventslatestattendedname"},
      {"events-latest-attended-date", "eventslatestattendeddate"},
      {"events-earliest-attended", "eventsearliestattendedname"},
      {"events-earliest-attended-date", "eventsearliestattendeddate"},
      {"events-latest-sponsored", "eventslatestsponsoredname"},
      {"events-latest-sponsored-date", "eventslatestsponsoreddate"},
      {"events-earliest-sponsored", "eventsearliestsponsoredname"},
      {"events-earliest-sponsored-date", "eventsearliestsponsoreddate"},
      {"events-amount-expected-format$", "eventsamountexpected"},
      {"events-amount-due-format$", "eventsamountdue"},
      {"events-amount-format$", "eventsamount"},
      {"events-donation-amount", "eventsdonationamount"},
      {"events-total-amount", "eventstotalamount"},
      {"events-pledged-amount", "eventspledgedamount"},
      {"events-pledged-amount-due", "eventspledgedamountdue"},
      {"events-amount-lastyear-format$", "eventsamountlastyear"},
      {"events-amount-lastfiscalyear-format$", "eventsamountlastfiscalyear"},
      {"events-amount-curryear-format$", "eventsamountcurryear"},
      {"events-amount-currfiscalyear-format$", "eventsamountcurrfiscalyear"},
      {"events-sponsorship-amount-format$", "eventssponsorshipamount"},
      {"events-sponsorship-amount-lastyear-format$", "eventssponsorshipamountlastyear"},
      {"events-sponsorship-amount-lastfiscalyear-format$", "eventssponsorshipamountlastfiscalyear"},
      {"events-sponsorship-amount-curryear-format$", "eventssponsorshipamountcurryear"},
      {"events-sponsorship-amount-currfiscalyear-format$", "eventssponsorshipamountcurrfiscalyear"},
  };
  // The flag is set by position, for rows 11 to 14: events-donation-amount, events-total-amount,
  // events-pledged-amount and events-pledged-amount-due, the amounts whose field names lack
  // "-format$". Inserting or moving a row above them shifts the flag to the wrong fields unless
  // the bounds move too.
  for (std::size_t i = 0; i < std::size(mappings); ++i)
    out.push_back({E::FieldMapping, mappings[i].first, mappings[i].second, "", i >= 11 && i <= 14});
  // Kept out of the table because it carries an extra last value, the same as on the
  // donation-event query above.
  out.push_back({E::FieldMapping, "donation-event", "donationeventname", "", false, "2,4,5"});

  const std::string t = d.True();
  // The layouts are shared: location serves the attended and upcoming tables, status the two
  // invitation tables, activity the sponsorship and reservation tables.
  const std::string withLocation = Layout({kEvent, kDate, {"Location", 0, "LocationName", false}});
  const std::string withStatus = Layout({kEvent, kDate, {"Invitation Status", 0, "InvitationStatus", false}});
  // Has its own Event column of 2200 in place of kEvent's 2500, next to two more columns than the
  // location and status layouts have.
  const std::string withActivity =
      Layout({{"Event", 2200, "EventName", false}, kDate, {"Activity", 2200, "ActivityName", false},
              {"Quantity", 1200, "ActivityQuantity", false}, {"Amount", 0, "ActivityAmount", true}});
  const std::string withPayments =
      Layout({kEvent, kDate, {"Reservations Expected", 1600, "EventExpectedAmount", true},
              {"Reservations Paid", 1600, "EventAmountPaid", true}, {"Reservations Due", 0, "EventAmountDue", true}});
  // The from text ends in "eep.Attended = ", so the literal for true must follow immediately.
  // <<donorId>> stays in the text as a placeholder.
  out.push_back({E::FieldLookup, "events-attended-table",
                 LocationSelect(d, "((events_event_participants eep INNER JOIN events_event_info eei ON eep.FKEventId = "
                                   "eei.Id) LEFT JOIN events_list_eventlocations ell ON eei.FKLocationId = ell.Id) LEFT "
                                   "JOIN events_list_eventstatuses els ON eei.FKStatusId = els.Id WHERE eep.Attended = ") +
                     t + " AND eep.FKDonorId = <<donorId>>  ORDER BY eei.StartDateTime DESC",
                 withLocation});
  // Covers invitations to past and future events alike, newest first. The leading parenthesis
  // closes the list InvitationSelect left open.
  out.push_back({E::FieldLookup, "events-invitedto-table",
                 InvitationSelect(d) + ") AND eep.FKDonorId = <<donorId>>  ORDER BY eei.StartDateTime DESC", withStatus});
  // Sponsored activities of any date, newest first.
  out.push_back({E::FieldLookup, "events-sponsorship-table",
                 ActivitySelect(d) + "WHERE eea.Sponsorship = " + t +
                     " AND eer.FKDonorId = <<donorId>>  ORDER BY eei.StartDateTime DESC",
                 withActivity});
  // The same rows as events-invitedto-table, limited to events that have not started yet and
  // sorted soonest first.
  out.push_back({E::FieldLookup, "events-invitations-table",
                 InvitationSelect(d) + ") AND eei.StartDateTime >= " + d.Now() +
                     " AND eep.FKDonorId = <<donorId>>  ORDER BY eei.StartDateTime ASC",
                 withStatus});
  // Differs from the sponsorship table in taking every kind of activity, but only for events still
  // to come.
  out.push_back({E::FieldLookup, "events-reservations-table",
                 ActivitySelect(d) + "WHERE eei.StartDateTime >= " + d.Now() +
                     " AND eer.FKDonorId = <<donorId>>  ORDER BY eei.StartDateTime ASC",
                 withActivity});
  out.push_back({E::FieldLookup, "events-payments-due-table", PaymentsDue(d), withPayments});
  // The one lookup without <<donorId>>: it lists the coming events themselves, so its rows do not
  // depend on the donor.
  out.push_back({E::FieldLookup, "events-upcoming-table",
                 LocationSelect(d, "(events_event_info eei LEFT JOIN events_list_eventlocations ell ON eei.FKLocationId = "
                                   "ell.Id) LEFT JOIN events_list_eventstatuses els ON eei.FKStatusId = els.Id WHERE "
                                   "eei.StartDateTime >= ") +
                     d.Now() + "  ORDER BY eei.StartDateTime ASC",
                 withLocation});
  return out;
}

// The two events are answered separately: one supplies the field descriptions, the other the SQL
// that fills them.
void MailingHandler::EventHandler(com::Variant& Ev) {
  const std::string key = com::Get(Ev.Deref(), "Key").ToString();
  if (key == "mailing-fields") LoadMailingFields();
  else if (key == "mailing-data") MailingInfoInit();
}

void MailingHandler::LoadMailingFields() {
  // The file name is appended directly to Path, which must therefore end with a separator.
  kit::AddMailingFieldSchema(com::Get(com::Get(modkit::Modules(), "Events"), "Path").ToString() + "cache/lists/template-fields.xml",
                             "events-center-mailing-fields");
}

// The dialect is decided when the event arrives, from the document then in use, so the entries are
// not cached across documents.
void MailingHandler::MailingInfoInit() { kit::RegisterMailingEntries(MailingEntries(benivo::modCommon::IsSqlServerDocument())); }

}  // namespace events::integration
