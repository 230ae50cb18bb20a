// The sign-in removal of the events data of donors that are deleted or missing: their entries
// in the coordinator list (and the events they coordinated lose their coordinator), their
// participations with the invitation-group rows, their reservations with the booked activities
// (the reservations' gifts are kept, no longer linked), and the event notes assigned to them.
//
// The donors are found by one query and removed by statements over the whole set, in one
// document transaction, and only when a donor was deleted since the last clean-up (one read of
// two settings rows tells). For a user without events/edit each donor goes through the events
// manager's DeleteDonorFromEvents instead: the coordinator entries and the notes go, each
// participation and reservation stays and the user is told of it, and the search is not
// recorded as done. A NULL or 0 donor reference is no
// donor and is left alone. From 1000 donors on (or when asked) a progress window shows the
// steps; it closes on every way out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "com/variant.h"

namespace events::integration {

// The settings row the donors' deletion writes anew with every deletion, and the one where the
// clean-up keeps the value it last handled: equal, no donor was deleted since and nothing is
// searched.
inline constexpr const char* kDeletionMarker = "donor-deletions";
inline constexpr const char* kDeletionsSeen = "events-donor-deletions-seen";
struct DeletionMarks {
  std::optional<std::string> marker, seen;  // none: no such row
};
// Both rows in one statement.
DeletionMarks ReadDeletionMarks(const com::Variant& document);

// The query of the donor ids whose events data goes: one column DonorId, each id once.
std::string DeletedDonorsQuery();
// The statements that remove the events data of `ids`, in order.
std::vector<std::string> DeletedDonorStatements(std::span<const std::int32_t> ids);

void RemoveDeletedDonors(bool showProgress);

}  // namespace events::integration
