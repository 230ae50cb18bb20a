// A household's members from the donors module's relationships.
#include "lists/Households.h"

#include <algorithm>

#include "com/enum.h"
#include "com/late.h"
#include "ledger/Host.h"

namespace donations {

std::vector<std::int32_t> HouseholdMembers(std::int32_t householdId) {
  std::vector<std::int32_t> ids{householdId};
  const com::Variant relationships =
      com::Call(com::Get(host::Module("Donor"), "Relationship"), "GetRelationships", householdId);
  if (!relationships.IsObject() || relationships.IsNothing()) return ids;
  com::ForEach(relationships, [&](const com::Variant& r) {
    if (com::Get(r, "RelDonorRoleType").ToInt32() != kFamilyRoleType) return;
    const std::int32_t id = com::Get(r, "RelDonorId").ToInt32();
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  });
  return ids;
}

std::string JoinIds(const std::vector<std::int32_t>& ids) {
  std::string out;
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? ":" : "") + std::to_string(ids[i]);
  return out;
}

}  // namespace donations
