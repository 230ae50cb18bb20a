// The donor's events section and the donor deletions (see integration/DonorHandler.h).
#include "integration/DonorHandler.h"

#include <cctype>
#include <functional>
#include <vector>

#include "ado/row_reader.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/Common.h"
#include "kit/DetailsPage.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/money_text.h"

namespace events::integration {

using com::Variant;

namespace {

// Shows a donor's events history on the donor details page and clears the donor's events data when
// the donor is deleted. EventHandler picks the work by the event's key. For the "detail" tab,
// ForEachEventsInfoRow runs one query per row and hands the finished HTML to a callback, which
// puts it on the page or, in BuildEventsInfoRows, into a struct. The delete events come in pairs,
// a confirmation that only adds a message and the deletion itself, which goes through the events
// manager's DeleteDonorFromEvents for one donor or for each donor of a list.
constexpr std::string_view kT1 = "<table cellpadding=0 cellspacing=0 width=100% style='color:#777'><tr>";
// The script uses single quotes inside, so the links built from it must put their href in double
// quotes.
constexpr std::string_view kWorkflow = "javascript:App.Modules.Events.Objects('Workflow').Events.";

// Names from the database pass through here before they enter markup, both as text and as title
// attributes; numbers are formatted or converted to integers instead.
std::string Html(const Variant& v) { return com::EscapeMarkup(modkit::Text(v)); }
std::string Cell(const std::string& number) { return "<td width=100px>" + number + "</td>"; }
std::string Label(std::string_view caption) {
  return "<td width=100px style='color:#999999'>" + std::string(caption) + "</td>";
}
// A NULL or empty column counts as zero, so a missing sum shows as a zero amount instead of
// failing in the conversion.
com::Currency Money(const Variant& v) { return v.IsNull() || v.IsEmpty() ? com::Currency{} : v.ToCurrency(); }
std::int64_t Count(const Variant& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.ToInt64(); }
// T1, then three number cells with the captions of the second and third before them.
std::string ThreeCells(const std::string (&numbers)[3], std::string_view second, std::string_view third) {
  return std::string(kT1) + Cell(numbers[0]) + Label(second) + Cell(numbers[1]) + Label(third) + Cell(numbers[2]) +
         "</tr></table>";
}
std::string Empty(std::string_view text) {
  // Cuts the four characters of the closing "<tr>" off kT1, since the text brings its own row; kT1
  // must therefore keep ending in exactly "<tr>".
  return std::string(kT1.substr(0, kT1.size() - 4)) + "<tr><td>" + std::string(text) + "</td></tr></table>";
}

// The columns are read by position, so the SELECT order must match the three reads below. A donor
// without a row in the view gets three zero amounts.
std::string TotalSpent(const Variant& doc, const std::string& donor) {
  ado::RowReader r(com::Call(doc, "GetDataSet",
                             "SELECT totalamount, totalreservationpaid, totalsponsorshipamount FROM "
                             "vw_events_donor_summary WHERE DonorId = " + donor));
  com::Currency total{}, reservations{}, sponsorship{};
  if (!r.AtEnd()) {
    total = Money(r.Value(std::size_t{0}));
    reservations = Money(r.Value(std::size_t{1}));
    sponsorship = Money(r.Value(std::size_t{2}));
  }
  return ThreeCells({benivo::MoneyText(total), benivo::MoneyText(reservations), benivo::MoneyText(sponsorship)},
                    "Reservations Paid:", "Total Sponsorship:");
}

// Counts the donor's participations with status 1, 2 or 3: status 2 is accepted, 3 is declined,
// and 1 adds to the invited total alone. Statuses 1, 2, 2, 3 give 4 invited, 2 accepted and 1
// declined.
std::string Invitations(const Variant& doc, const std::string& donor, bool sqlServer) {
  const std::string inner = "SELECT Status FROM events_event_participants WHERE FKDonorId = " + donor +
                            " AND Status IN (2, 3, 1)";
  // SUM over no rows is NULL, so each sum is wrapped to give 0. The dialects differ in more than
  // function names: SQL Server uses CASE and requires an alias on the derived table, while the
  // other text uses IIf.
  const std::string sql =
      sqlServer ? "SELECT IsNull(SUM(1), 0) AS Invited, IsNull(SUM(CASE WHEN Status = 2 THEN 1 ELSE 0 END), 0) AS "
                  "Accepted, IsNull(SUM(CASE WHEN Status = 3 THEN 1 ELSE 0 END), 0) AS Declined FROM (" +
                      inner + ") [mainquery]"
                : "SELECT IIf(SUM(1) IS NULL, 0, SUM(1)) AS Invited, IIf(SUM(IIf(Status = 2, 1, 0)) IS NULL, 0, "
                  "SUM(IIf(Status = 2, 1, 0))) AS Accepted, IIf(SUM(IIf(Status = 3, 1, 0)) IS NULL, 0, "
                  "SUM(IIf(Status = 3, 1, 0))) AS Declined FROM (" +
                      inner + ")";
  ado::RowReader r(com::Call(doc, "GetDataSet", sql));
  std::int64_t invited = 0, accepted = 0, declined = 0;
  if (!r.AtEnd()) {
    invited = Count(r.Value(std::size_t{0}));
    accepted = Count(r.Value(std::size_t{1}));
    declined = Count(r.Value(std::size_t{2}));
  }
  return ThreeCells(
      {benivo::WholeNumberText(invited), benivo::WholeNumberText(accepted), benivo::WholeNumberText(declined)},
      "Accepted:", "Declined:");
}

std::string Attended(const Variant& doc, const std::string& donor) {
  ado::RowReader r(com::Call(doc, "GetDataSet",
                             "SELECT e.Name, e.Id FROM events_event_participants p INNER JOIN events_event_info e ON "
                             "p.FKEventId = e.Id WHERE p.FKDonorId = " + donor + " AND p.Attended <> 0"));
  if (r.AtEnd()) return Empty("No events attended");
  std::string html;
  for (; !r.AtEnd(); r.MoveNext()) {
    // The first event opens the table and each later one closes the row before it, so the last row
    // stays open until the return statement closes it. The empty check for no events must come
    // first, or the closing tags would stand alone.
    html += html.empty() ? "<table cellpadding=0 cellspacing=0 width=100%><tr><td>"
                         : "</td></tr><tr style='padding-top:3px'><td>";
    html += "<a href=\"" + std::string(kWorkflow) + "ViewEvent(" + std::to_string(Count(r.Value(std::size_t{1}))) +
            ",'events_participants');\">" + Html(r.Value(std::size_t{0})) + "</a>";
  }
  return html + "</td></tr></table>";
}

// Gives one table row per activity of a reservation, not per reservation, newest reservation
// first. A reservation with two activities fills two rows whose Edit links open the same
// reservation, and one without activities does not appear, because the joins are inner. Amount is
// price times quantity: 3 places at 25.00 make 75.00.
std::string Reservations(const Variant& doc, const std::string& donor, bool canEdit, bool mayViewMoney) {
  ado::RowReader r(com::Call(
      doc, "GetDataSet",
      "SELECT e.Name AS EventName, e.Id AS EventId, r.Id AS ReservationId, a.Name AS ActivityName, "
      "ra.Price * ra.Quantity AS Amount, ra.Quantity AS Quantity FROM ((events_event_reservations_activities ra "
      "INNER JOIN events_event_reservations r ON ra.FKReservationId = r.Id) INNER JOIN events_event_activities a ON "
      "ra.FKActivityId = a.Id) INNER JOIN events_event_info e ON r.FKEventId = e.Id WHERE r.FKDonorId = " +
          donor + " ORDER BY r.ReservationDate DESC"));
  if (r.AtEnd()) return Empty("No reservations");
  // The name is cut with an ellipsis at the cell's width: the span is a box of its own (an inline
  // span takes no width, and a long name drew over the next cell).
  const std::string span =
      "<span style=\"display:inline-block;vertical-align:bottom;text-overflow:ellipsis;overflow:hidden;width:150px;"
      "cursor:pointer;\"";
  std::string html;
  for (bool first = true; !r.AtEnd(); r.MoveNext(), first = false) {
    const std::string eventId = std::to_string(Count(r.Value("EventId")));
    const std::string eventName = Html(r.Value("EventName"));
    const std::string activity = Html(r.Value("ActivityName"));
    // kT1 already opens the first row along with the table, so only later rows write their own row
    // tag.
    html += first ? std::string(kT1) : "<tr style='padding-top:3px'>";
    html += "<td width=\"150\" style=\"padding-right:10px;\"><a href=\"" + std::string(kWorkflow) + "ViewEvent(" +
            eventId + ",'events_reservations', " + donor + ");\">" + span + " title=\"" + eventName + "\"><nobr>" +
            eventName + "</nobr></span></a></td>";
    html += "<td width=\"150\" style=\"padding-right:10px;\">" + span + " title=\"" + activity + "\"><nobr>" +
            benivo::WholeNumberText(Count(r.Value("Quantity"))) + " - " + activity + "</nobr></span></td>";
    // The last cell is written even when the user may neither see amounts nor edit, which keeps
    // every row at three cells.
    html += "<td>";
    if (mayViewMoney) html += benivo::MoneyText(Money(r.Value("Amount")));
    if (canEdit)
      html += "<span style=\"padding-left:15px;\"><a href=\"" + std::string(kWorkflow) + "EditEventReservation(" +
              eventId + "," + std::to_string(Count(r.Value("ReservationId"))) + ");\">" + span + ">Edit</span></a>";
    html += "</td></tr>";
  }
  return html + "</table>";
}

bool IsDonorsList(const Variant& data) {
  return com::EqualsNoCase(modkit::Text(com::Get(data, "EntityType")), "donors");
}

void RemoveFromEvents(const Variant& donorId) {
  com::Call(com::Get(kit::GetEventsServices(), "EventsManage"), "DeleteDonorFromEvents", donorId, false);
}

}  // namespace

// Makes the rows in a fixed order, running each query only when its row is due, so an error thrown
// by one leaves the earlier rows already delivered. Without the money right the "Total Spent"
// query is not run at all, and the reservations row leaves out its amounts.
void ForEachEventsInfoRow(const Variant& document, std::int32_t donorId, bool sqlServer, bool canEdit, bool mayViewMoney,
                          const std::function<void(const char*, const std::string&)>& row) {
  const std::string donor = kit::VToSQL(Variant(donorId), benivo::icFOREIGN_KEY);
  if (mayViewMoney) row("Total Spent", TotalSpent(document, donor));
  row("Invitations", Invitations(document, donor, sqlServer));
  row("Attended", Attended(document, donor));
  row("Reservations", Reservations(document, donor, canEdit, mayViewMoney));
}

EventsInfoRows BuildEventsInfoRows(const Variant& document, std::int32_t donorId, bool sqlServer, bool canEdit,
                                   bool mayViewMoney) {
  EventsInfoRows rows;
  ForEachEventsInfoRow(document, donorId, sqlServer, canEdit, mayViewMoney, [&](const char* name, const std::string& value) {
    const std::string_view n(name);
    (n == "Total Spent" ? rows.totalSpent : n == "Invitations" ? rows.invitations : n == "Attended" ? rows.attended
                                                                                                    : rows.reservations) = value;
  });
  return rows;
}

// Keys and tab names are compared exactly, and anything unlisted falls through without effect. The
// tab name is read only for "donor-detailspage-tabinit", as Data is an object with properties in
// the delete events.
void DonorHandler::EventHandler(com::Variant& Ev) {
  const Variant ev = Ev.Deref();
  const std::string key = com::Get(ev, "Key").ToString();
  if (key == "donor-detailspage-summarysections") RenderDonorDetailsPageSummarySections();
  else if (key == "donor-detailspage-tabinit") {
    const std::string tab = modkit::Text(com::Get(ev, "Data"));
    if (tab == "detail") RenderDonorDetailsPageDetailSections();
    else if (tab == "relationship") RenderDonorDetailsPageRelationshipSections();
  } else if (key == "donor-delete-validate-and-confirm") DeleteDonorValidationConfirmation(ev);
  else if (key == "donor-delete") DeleteDonor(ev);
  else if (key == "donor-delete-smartlist-confirm") DeleteDonorListConfirmation(ev);
  else if (key == "donor-delete-smartlist") DeleteDonorList(ev);
}

void DonorHandler::RenderDonorDetailsPageDetailSections() {
  const Variant app = modkit::App();
  const Variant page = kit::DonorDetailsPage();
  const std::int32_t donorId = com::Get(com::Get(page, "Donor"), "Id").ToInt32();
  // Document type 1 selects the SQL Server text of the invitations query; every other value gets
  // the IIf form.
  const bool sqlServer = com::Call(com::Get(app, "Provider"), "GetDocumentType").ToInt32() == 1;

  const Variant section = kit::AddPageSection(page, "detail", "Events Info", "EventsInfo");

  // What the donor spent is giving: a user without the right to view donations sees none of it.
  // Each row goes onto the page as soon as it is made, so a failing query leaves the rows before it.
  ForEachEventsInfoRow(com::Get(app, "Document"), donorId, sqlServer, modkit::IsAllowed("events/edit"),
                       modkit::IsAllowed("donations/view"),
                       [&](const char* name, const std::string& value) { kit::AddSectionRow(page, section, name, value); });
}

void DonorHandler::DeleteDonorValidationConfirmation(const Variant& Ev) {
  const Variant data = com::Get(Ev, "Data");
  // The same test as in DeleteDonor, so the warning appears only for the kind of delete that
  // removes events data.
  if (com::Get(data, "DeleteType").ToInt32() != 0) return;
  const Variant donorId = com::Get(data, "EntityId");
  const Variant services = kit::GetEventsServices();
  const Variant manage = com::Get(services, "EventsManage");
  const auto any = [](const Variant& list) { return !list.IsNothing() && com::Get(list, "Count").ToInt32() > 0; };
  // The event argument is left out, so the lookup is by donor alone. Reservations are asked for
  // only when no participation was found, since either is enough for the message.
  if (any(com::Call(manage, "GetEventParticipants", Variant::Missing(), donorId)) ||
      any(com::Call(manage, "GetEventReservations", Variant::Missing(), donorId)))
    com::Call(data, "AddConfirmationMessage",
              "All events participation and reservation information will no longer be available.");
}

void DonorHandler::DeleteDonor(const Variant& Ev) {
  const Variant data = com::Get(Ev, "Data");
  // A permanent delete and a restore leave the events data as it is.
  if (com::Get(data, "DeleteType").ToInt32() != 0) return;
  RemoveFromEvents(com::Get(data, "EntityId"));
}

// Warns for every donors list without checking whether its donors have events data, unlike the
// confirmation for a single donor.
void DonorHandler::DeleteDonorListConfirmation(const Variant& Ev) {
  const Variant data = com::Get(Ev, "Data");
  if (!IsDonorsList(data)) return;
  com::Call(data, "AddConfirmationMessage",
            "All events participation and reservation information for these donors will no longer be available.");
}

// UserData names a table whose Id column holds the donors to remove; lists of other entity types
// are left alone.
void DonorHandler::DeleteDonorList(const Variant& Ev) {
  const Variant data = com::Get(Ev, "Data");
  if (!IsDonorsList(data)) return;
  const std::string table = modkit::Text(com::Get(data, "UserData"));
  // The name enters the statement as it stands, so anything but a plain identifier is refused.
  if (!IsPlainIdentifier(table)) return;
  // The ids are collected first and the reader goes out of scope before any removal starts, so no
  // row set of this method is open while the events manager changes the database.
  std::vector<Variant> ids;
  {
    ado::RowReader r(com::Call(com::Get(modkit::App(), "Document"), "GetDataSet", "SELECT Id FROM " + table));
    for (; !r.AtEnd(); r.MoveNext()) ids.push_back(r.Value(std::size_t{0}));
  }
  for (const Variant& id : ids) RemoveFromEvents(id);
}

}  // namespace events::integration
