// The sign-in removal of the events data of donors that are deleted or missing: their entries
// in the coordinator list (and the events they coordinated lose their coordinator), their
// participations with the invitation-group rows, their reservations with the booked activities
// (the reservations' gifts are kept, no longer linked), and the event notes assigned to them.
//
// The donors are found by one query and removed by statements over the whole set, in one
// document transaction. Only a user who holds events/edit, the right these deletes need, runs
// it; for anybody else it does nothing and says nothing. A NULL or 0 donor reference is no
// donor and is left alone. From 1000 donors on (or when asked) a progress window shows the
// steps; it closes on every way out.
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
