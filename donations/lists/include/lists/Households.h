// The donors of a household whose donations a household's donation list shows: the household
// itself and the donors its relationships name in a family role. The donors module keeps a
// donor's relationships (App.Modules.Donor.Relationship); this reads them there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace donations {

// Role type of the family roles ("Household", "Household Member", "Parents", …).
inline constexpr std::int32_t kFamilyRoleType = 3;

// The household first, then each related donor in a family role once, in relationship order.
std::vector<std::int32_t> HouseholdMembers(std::int32_t householdId);
// The ids joined by ":" ("" for none), the criteria data of the criterion "donor-id".
std::string JoinIds(const std::vector<std::int32_t>& ids);

}  // namespace donations
