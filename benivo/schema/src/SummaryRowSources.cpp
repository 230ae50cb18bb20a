// The simple donor list, the three summaries and the row sources a new database makes (see
// GiftRowSources.h).
#include <string>
#include <vector>

#include "schema/GiftRowSources.h"

namespace benivo::schema {

// The server gets a view and a file a stored procedure, and the two differ in more than syntax.
// The procedure also returns profile and sorts by display. The view carries no ORDER BY, so a
// caller on the server that needs an order must sort for itself. The left join keeps a donor whose
// type has no match, with a Null DonorType.
RowSource SimpleDonorList(bool server) {
  const std::string name = "vw_donor_list_query_simple";
  if (server)
    return {name, "CREATE VIEW dbo." + name +
                      " AS SELECT dbo.donor_donors.id, dbo.donor_donors.display, dbo.donor_donors.friendlyDisplay, "
                      "dbo.donor_donors.FKdonortype, dbo.donor_list_donortypes.[value] AS DonorType FROM dbo.donor_donors "
                      "LEFT OUTER JOIN dbo.donor_list_donortypes ON dbo.donor_donors.FKdonortype = dbo.donor_list_donortypes.id"};
  return {name, "CREATE PROCEDURE " + name +
                    " AS SELECT donor_donors.id, donor_donors.profile, donor_donors.display, donor_donors.friendlyDisplay, "
                    "donor_donors.FKdonortype, donor_list_donortypes.value AS DonorType FROM donor_donors LEFT JOIN "
                    "donor_list_donortypes ON donor_donors.FKdonortype = donor_list_donortypes.id ORDER BY donor_donors.display"};
}

// Reads one table with no join or grouping, so a row maps back to one gift. Pledges are left out
// by pledge = 0.
RowSource UpdateableGiftList() {
  return {"donor_gift_list_updateable_query",
          "CREATE VIEW donor_gift_list_updateable_query AS SELECT Id AS giftId, DonorId, notes, solicitor, acknowledged, "
          "howAcknowledged, acknowledgedDate, deleted FROM donor_gifts WHERE pledge = 0"};
}

// A donor without an aggregates row still appears, with Null rather than 0 in the a. columns.
RowSource DonorSummary() {
  return {"vw_donor_summary",
          "CREATE VIEW vw_donor_summary AS SELECT d.id, d.[display], d.[deleted], a.TotalDonations, a.NumberDonations, "
          "a.LastDonationDate, a.GroupNameString FROM donor_donors AS d LEFT JOIN donor_ext_aggregates AS a ON "
          "a.FKDonorId = d.id"};
}

// A donor with no grants has no row here. Two grants asking 100 and 50, with 80 and Null awarded,
// give 2, 150 and 80, since SUM passes over Null.
RowSource GrantSummary() {
  return {"vw_donor_grant_summary",
          "CREATE VIEW vw_donor_grant_summary AS SELECT FKDonorId, COUNT(*) AS NumberGrants, SUM(requestedAmount) AS "
          "TotalRequested, SUM(awardedAmount) AS TotalAwarded FROM donor_grants GROUP BY FKDonorId"};
}

std::vector<RowSource> SummaryRowSources() { return {UpdateableGiftList(), DonorSummary(), GrantSummary()}; }

// The order of the list is the order of creation, so a source that reads another has to stand
// after it.
std::vector<RowSource> NewDatabaseRowSources(bool server) {
  std::vector<RowSource> sources = {SimpleDonorList(server),    GiftPaymentQuery(server),   DonationHistory(server),
                                    TransactionHistory(server), GiftPaymentsQuery(server),  GiftPaymentSummary(server),
                                    GiftListQuery(server),      GiftListRows(server)};
  for (auto& source : SummaryRowSources()) sources.push_back(std::move(source));
  return sources;
}

// A source's name must match the one inside its create text, or the drop misses the old object and
// the create then meets it. A failing create throws: earlier sources stay made, its own old one is
// already dropped, and later ones are untouched.
void InstallRowSources(const std::vector<RowSource>& sources, const Target& target) {
  for (const auto& source : sources) {
    // On a new database there is nothing to drop, so this failure is expected and swallowed.
    target.ExecuteIgnoringErrors("DROP VIEW " + source.name);
    target.Execute(source.create);
  }
}

void InstallNewDatabaseRowSources(const Target& target) { InstallRowSources(NewDatabaseRowSources(target.server), target); }

}  // namespace benivo::schema
