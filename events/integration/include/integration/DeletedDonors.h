// The sign-in removal of the events data of donors that are deleted or missing: their entries
// in the coordinator list (and the events they coordinated lose their coordinator), their
// participations with the invitation-group rows, their reservations with the booked activities
// (the reservations' gifts are kept, no longer linked), and the event notes assigned to them.
//
// The donors are found at every sign-in by one query, driven by the events tables and looking
// each donor up by its key, and removed by statements over the whole set, in one document
// transaction. For a user without events/edit each donor goes through the events manager's
// DeleteDonorFromEvents instead: the coordinator entries and the notes go, each participation
// and reservation stays and the user is told of it, and the next sign-in finds the donor again.
// A NULL donor reference is no donor and is left alone; a 0 one goes. From 1000 donors on (or when
// asked) a progress window shows the steps; it closes on every way out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace events::integration {

// The query of the donor ids whose events data goes: one column DonorId, each id once.
std::string DeletedDonorsQuery();
// The statements that remove the events data of `ids`, in order.
std::vector<std::string> DeletedDonorStatements(std::span<const std::int32_t> ids);

void RemoveDeletedDonors(bool showProgress);

}  // namespace events::integration
