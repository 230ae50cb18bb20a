// The list views in either dialect, each written with the views' idioms (schema/ViewSql.h).
#include "schema/ListViews.h"

#include <string>
#include <vector>

#include "schema/DonorAggregates.h"
#include "schema/GiftRowSources.h"
#include "schema/ViewSql.h"

namespace benivo::schema {

namespace {

using Names = std::vector<std::string>;

// The donor columns of the donor lists (193, `id` twice, the second as donorId).
Names DonorListColumns() {
  // Both donor list views select these columns in this order. The alias on the second id is needed
  // because a view on the server cannot have two columns of the same name.
  return Names{"id", "display", "friendlyDisplay", "description", "salutationFormal", "salutationInformal",
               "addresseeFormal", "addresseeInformal", "FKMailing", "FKPhone", "FKEmail", "address", "citystate",
               "addressName", "address1", "address2", "city", "state", "zip", "country", "emailName", "email", "phoneName",
               "phone", "bestTimeToContact", "bestWayToContact", "anonymous", "doNotCall", "doNotMail", "doNotEmail",
               "memberSince", "renewalDate", "FKsource", "FKstatus", "assignedTo", "dateEntered", "dateLastAction",
               "lastActionBy", "lastAction", "deleted"} +
         Numbered("custom", 1, 4) +
         Names{"accountingId", "fName", "mName", "lName", "title", "suffix", "nickname", "gender", "maritalStatus",
               "jobTitle", "department", "profession", "managerName", "assistantName", "FKcontactType", "companyname", "url",
               "matchdescription", "acceptsmatch", "picture", "pictureExt", "FKdonortype", "profile", "entitytype"} +
         Numbered("custom", 13, 25) + Numbered("custom", 50, 59) + Numbered("FKcustom", 100, 119) + Numbered("custom", 5, 12) +
         Names{"dpbc", "FKPrimary", "FKAddress2", "addressName2", "addresslines2", "citystate2", "address2line1",
               "address2line2", "city2", "state2", "zip2", "dpbc2", "country2", "FKAddress3", "addressName3", "addresslines3",
               "citystate3", "address3line1", "address3line2", "city3", "state3", "zip3", "dpbc3", "country3", "FKPhone2",
               "phoneName2", "phone2", "FKPhone3", "phoneName3", "phone3", "FKEmail2", "emailName2", "email2", "FKEmail3",
               "emailName3", "email3", "donotsolicit"} +
         Numbered("custom", 150, 159) + Numbered("custom", 200, 209) +
         Names{"soundex_companyname", "soundex_fname", "soundex_lname", "receiptGifts", "FKdefaultReceiptGroup", "createdBy",
               "longitude", "latitude", "id AS donorId", "facebook", "twitter", "linkedin", "grantFunder",
               "FKGrantFunderType", "FKGrantManager", "FKGrantWriter", "FKGrantRating"};
}

// The donor name and address columns of a gift's donor (29).
Names DonorNames() {
  // Used for the donor table, where description needs the alias. ReservationsDonationsText looks
  // for that entry by its exact text, so a change to its spelling must be made there as well.
  return {"profile", "address", "citystate", "title", "fName", "mName", "lName", "suffix", "nickname", "companyname",
          "salutationFormal", "salutationInformal", "addresseeFormal", "addresseeInformal", "description AS donorDescription",
          "gender", "maritalStatus", "url", "phoneName", "phone", "emailName", "email", "addressName", "address1", "address2",
          "city", "state", "zip", "country"};
}

// Written for the server whatever the target, as ViewSql is built with true. The left join keeps
// donors that have no aggregate row; their group and mailing list names come out null.
std::string DonorListNoSum() {
  const ViewSql v{true};
  const std::string d = v.T("donor_donors"), a = v.T("donor_ext_aggregates");
  SelectList s;
  s.Of(d, DonorListColumns()).Of(a, {"FKdonorId", "FKGroupIdString", "GroupNameString", "MailingListNameString"});
  FromClause from(v, d);
  from.Left(a, d + ".id = " + a + ".FKdonorId");
  return v.Create("vw_donor_list_query_nosum") + "SELECT " + s.Text() + " FROM " + from.Text();
}

// Differs from DonorListNoSum in the figures from DonorListFigures, placed between the donor key
// and the group strings, so a figure added there appears in this view without a change here.
std::string DonorList() {
  const ViewSql v{true};
  const std::string d = v.T("donor_donors"), a = v.T("donor_ext_aggregates");
  Names aggregates = {"FKdonorId"};
  for (const auto& figure : DonorListFigures()) aggregates.push_back(figure.name);
  aggregates = aggregates + Names{"FKGroupIdString", "GroupNameString", "MailingListNameString"};
  SelectList s;
  s.Of(d, DonorListColumns()).Of(a, aggregates);
  FromClause from(v, d);
  from.Left(a, d + ".id = " + a + ".FKdonorId");
  return v.Create("vw_donor_list_query") + "SELECT " + s.Text() + " FROM " + from.Text();
}

// Donations that pay for no reservation, and one row per reservation with what its activities
// cost and what was paid for it. A reservation without linked gifts counts their money as 0 on
// both engines.
std::string ReservationsDonationsText(bool server) {
  const ViewSql v{server};
  const std::string h = v.T("vw_donor_donation_history"), ei = v.T("events_event_info"), er = v.T("events_event_reservations"),
                    d = v.T("donor_donors");
  // A UNION pairs columns by position and takes its names from the first set. Both lists therefore
  // have to keep the same 44 columns in the same order; a column added to one needs its partner in
  // the other.
  SelectList first;
  first.As(h + ".paymentid", "Id").Of(h, {"giftType", "expectedDate", "expectedAmount", "actualDate", "actualAmount"});
  first.As(v.Empty("eei.Name"), "EventName").Of(h, {"FKFund", "FKCampaign", "FKSource", "donorId", "donorName", "FKdonortype"});
  Names block;
  // The history view already offers the column as donorDescription, so the aliased entry is
  // replaced by the plain name; the other names are the same in both sources.
  for (auto name : DonorNames()) block.push_back(name == "description AS donorDescription" ? "donorDescription" : name);
  first.Of(h, block).As(h + ".deleted", "deletedflag").As(h + ".expectedamount - " + h + ".actualamount", "outstandingamount");
  FromClause from1(v, h);
  from1.Left(ei + " AS eei", h + ".FKEventId = eei.Id");
  // Summed per reservation before the join, so that several activities do not repeat the
  // reservation. Two places at 25 and one at 50 give an expected amount of 100.
  const std::string activities = "(SELECT eera.FKReservationId, " + v.Zero("Sum(eera.Quantity * eera.Price)") +
                                 " AS expectedamount FROM " + v.T("events_event_reservations_activities") +
                                 " AS eera GROUP BY eera.FKReservationId)";
  // Counts payments of undeleted gifts linked to a reservation, again as one row each, so that
  // they do not multiply with the activities.
  const std::string donations = "(SELECT dg.FKReservationId, " + v.Zero("Sum(dgp.actualAmount)") +
                                " AS ReservationDonationAmount FROM " + v.T("donor_gifts") + " AS dg INNER JOIN " +
                                v.T("donor_gifts_payments") + " AS dgp ON dg.Id = dgp.giftId WHERE dg.FKReservationId > 0 "
                                "AND dg.deleted = 0 GROUP BY dg.FKReservationId)";
  // The replacement inside the summary is not enough: a reservation without gifts has no row there
  // at all, and the left join yields null. Without this second one the sums below would be null as
  // well. With 100 expected, 30 paid and 20 donated, the actual amount is 50 and 50 is
  // outstanding.
  const std::string donated = v.Zero("ReservationDonationsSummary.ReservationDonationAmount");
  SelectList second;
  second.As(er + ".id", "Id").As("'Reservation'", "GiftType").As(er + ".reservationdate", "expectedDate");
  second.As("ReservationActivitiesSummary.expectedamount", "expectedAmount").As(er + ".reservationdate", "actualDate");
  second.As(er + ".amountPaid + " + donated, "actualAmount").As(ei + ".name", "EventName");
  second.As(ei + ".FKFundId", "FKFund").As(ei + ".FKCampaignId", "FKCampaign").As(ei + ".FKAppealId", "FKSource");
  second.As(d + ".Id", "donorId").As(d + ".display", "donorName").Add(d + ".FKdonortype").Of(d, DonorNames());
  // Reservation rows carry a constant "no" here, to match the deleted flag that the first set
  // reads from the history view.
  second.As(v.No(), "deletedflag").As("ReservationActivitiesSummary.expectedamount - " + er + ".amountPaid - " + donated, "outstandingamount");
  // Left joins throughout, so a reservation stays in the result even when its donor or event is
  // not found.
  FromClause from2(v, er);
  from2.Left(activities + " AS ReservationActivitiesSummary", er + ".Id = ReservationActivitiesSummary.FKReservationId")
      .Left(donations + " AS ReservationDonationsSummary", er + ".Id = ReservationDonationsSummary.FKReservationId")
      .Left(d, er + ".FKDonorId = " + d + ".id")
      .Left(ei, er + ".FKEventId = " + ei + ".Id");
  // A stored query of the file engine cannot open on a parenthesis: its two sets stand bare.
  const std::string open = server ? "(" : "", close = server ? ")" : "";
  // The condition on FKReservationId keeps linked donations out of the first set. Their money is
  // already part of the reservation's row, so dropping the condition would count it twice.
  return v.Create("vw_events_reservations_donations") + open + "SELECT " + first.Text() + " FROM " + from1.Text() + " WHERE " +
         h + ".FKReservationId = 0" + close + " UNION " + open + "SELECT " + second.Text() + " FROM " + from2.Text() + close +
         v.End();
}

}  // namespace

// Includes the entry "description AS donorDescription", so a caller gets select items rather than
// bare column names.
std::vector<std::string> ListDonorNameColumns() { return DonorNames(); }

std::vector<RowSource> DonorListViews() {
  return {{"vw_donor_list_query_nosum", DonorListNoSum()}, {"vw_donor_list_query", DonorList()}};
}

// The name given here must stay equal to the one passed to Create in the text.
RowSource ReservationsDonations(bool server) {
  return {"vw_events_reservations_donations", ReservationsDonationsText(server)};
}

std::vector<RowSource> NewDatabaseListViews(bool server) {
  // A file's donor lists are the stored queries of the earlier steps.
  if (!server) return {};
  return DonorListViews();
}

// For a file the list is empty, so no view is passed on for installation.
void InstallNewDatabaseListViews(const Target& target) { InstallRowSources(NewDatabaseListViews(target.server), target); }

// Works for both dialects and is separate from InstallNewDatabaseListViews, which does not install
// this view.
void InstallReservationsDonations(const Target& target) { InstallRowSources({ReservationsDonations(target.server)}, target); }

}  // namespace benivo::schema
