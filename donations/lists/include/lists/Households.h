// The donors of a household whose donations a household's donation list shows, as the donors
// module's donor manager answers them (App.Modules.Donor.DonorManage.GetSmallHouseholdMembers):
// the household itself and the donors its relationships name in a family role.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace donations {

// The members' ids in the order the donor manager gives them; none when it answers no collection.
std::vector<std::int32_t> HouseholdMembers(std::int32_t householdId);
// The ids joined by ":" ("" for none), the criteria data of the criterion "donor-id".
std::string JoinIds(const std::vector<std::int32_t>& ids);

}  // namespace donations
