// The removal of deleted donors' events data (see integration/DeletedDonors.h).
#include "integration/DeletedDonors.h"

#include <optional>

#include "ado/row_reader.h"
#include "com/late.h"
#include "kit/Common.h"
#include "kit/Dialogs.h"
#include "kit/Interactions.h"
#include "modkit/HostLink.h"
#include "procedures/document_transaction.h"

namespace events::integration {

namespace {

// Ids per statement: an IN list stays short whatever the number of donors.
constexpr std::size_t kIdsPerStatement = 500;
constexpr std::size_t kProgressFrom = 1000;

std::string DonorsOf(const std::string& table) {
  return "SELECT " + table + ".FKDonorId AS DonorId FROM " + table + " LEFT JOIN donor_donors ON " + table +
         ".FKDonorId = donor_donors.id WHERE donor_donors.id IS NULL OR donor_donors.deleted <> 0";
}

}  // namespace

std::string DeletedDonorsQuery() {
  return DonorsOf("events_event_participants") + " UNION " + DonorsOf("events_event_reservations") + " UNION " +
         DonorsOf("events_list_eventcoordinators");
}

std::vector<std::string> DeletedDonorStatements(std::span<const std::int32_t> ids) {
  std::vector<std::string> statements;
  for (std::size_t from = 0; from < ids.size(); from += kIdsPerStatement) {
    std::string list;
    for (std::size_t i = from; i < ids.size() && i < from + kIdsPerStatement; ++i)
      list += (list.empty() ? "" : ",") + std::to_string(ids[i]);
    const std::string in = " IN (" + list + ")";
    const std::string reservations = " IN (SELECT Id FROM events_event_reservations WHERE FKDonorId" + in + ")";
    statements.insert(statements.end(), {
        "UPDATE events_event_info SET FKCoordinatorId = 0 WHERE FKCoordinatorId" + in,
        "DELETE FROM events_list_eventcoordinators WHERE FKDonorId" + in,
        // A participation's invitation groups are the rows of its donor at its event.
        "DELETE FROM events_event_participants_groups WHERE FKDonorId" + in +
            " AND EXISTS (SELECT 1 FROM events_event_participants WHERE events_event_participants.FKDonorId = "
            "events_event_participants_groups.FKDonorId AND events_event_participants.FKEventId = "
            "events_event_participants_groups.FKEventId)",
        "DELETE FROM events_event_participants WHERE FKDonorId" + in,
        "DELETE FROM events_event_reservations_activities WHERE FKReservationId" + reservations,
        "UPDATE donor_gifts SET FKReservationId = 0 WHERE FKReservationId" + reservations,
        "DELETE FROM events_event_reservations WHERE FKDonorId" + in,
    });
  }
  return statements;
}

void RemoveDeletedDonors(bool showProgress) {
  const com::Variant document = com::Get(modkit::App(), "Document");
  std::vector<std::int32_t> ids;
  {
    ado::RowReader rows(com::Call(document, "GetDataSet", DeletedDonorsQuery(), std::int32_t{1}, std::int32_t{3}));
    if (!rows.AtEnd()) {
      const std::size_t donor = rows.Column("DonorId");
      for (; !rows.AtEnd(); rows.MoveNext()) ids.push_back(rows.Value(donor).ToInt32());
    }
  }
  if (ids.empty() && !showProgress) return;
  std::optional<kit::ProgressWindow> progress;
  if (showProgress || ids.size() >= kProgressFrom)
    progress.emplace(com::Variant("Events Update"), com::Variant("Events Update"),
                     com::Variant("Please be patient while Benivo updates Events for deleted donors. The process should "
                                  "probably only take a few minutes."));
  constexpr const char* kProgressText = "Performing Events Update...";
  if (progress) {
    // The window's page gets its turn before it is told anything.
    com::Call(com::Get(modkit::App(), "Shell"), "DoEvents");
    progress->Report(-1, 0, kProgressText);  // busy while the set-wide statements run
  }
  const std::int32_t count = static_cast<std::int32_t>(ids.size());
  if (!modkit::IsAllowed("events/edit")) {
    // Each donor goes through the events manager's own removal, with the donations kept, which
    // tells this user of every participation and reservation that stays for want of the right;
    // the next sign-in finds them again.
    const com::Variant manage = com::Get(kit::GetEventsServices(), "EventsManage");
    std::int32_t counter = 0;
    for (std::int32_t id : ids) {
      com::Call(manage, "DeleteDonorFromEvents", id, false);
      if (progress) progress->Report(++counter, count, kProgressText);
    }
    if (progress) progress->Report(100, 100, kProgressText);
    return;
  }
  const std::vector<std::string> statements = DeletedDonorStatements(ids);
  benivo::InDocumentTransaction(document, [&] {
    for (const std::string& s : statements) com::Call(document, "Execute", s);
    // The notes are the actions module's: its assignments of the group "Event" for each donor.
    // The window counts the donors, one step each.
    std::int32_t counter = 0;
    for (std::int32_t id : ids) {
      kit::DeleteAssignments(com::Variant("Event"), com::Variant::Missing(), com::Variant(id));
      if (progress) progress->Report(++counter, count, kProgressText);
    }
  });
  if (progress) progress->Report(100, 100, kProgressText);
}

}  // namespace events::integration
