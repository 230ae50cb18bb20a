// The context menu of one summary-list record: the commands that apply to a donor, a gift or a
// pledge, each offered only when the signed-in user holds its right. It only fills the flat
// menu; the caller shows it and carries out the command whose id comes back.
#pragma once

#include <cstdint>

#include "com/variant.h"

namespace bvcontrols {

// Entity types of summary rows.
constexpr std::int16_t kEntityDonor = 1, kEntityDonation = 2, kEntityPledge = 4;

namespace modDonorControl {

// Resets `menu` (a flat menu) and appends the record's commands; a right is granted only when
// App.Security.IsAllowed answers True. Failures reach the caller with the items so far.
void BuildEntityMenu(com::Variant& menu, std::int16_t entityType, com::Variant& app);

}  // namespace modDonorControl

}  // namespace bvcontrols
