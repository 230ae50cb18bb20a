// A household's members from the donors module's donor manager.
#include "lists/Households.h"

#include "com/enum.h"
#include "com/late.h"
#include "ledger/Host.h"

namespace donations {

std::vector<std::int32_t> HouseholdMembers(std::int32_t householdId) {
  std::vector<std::int32_t> ids;
  const com::Variant members =
      com::Call(com::Get(host::Module("Donor"), "DonorManage"), "GetSmallHouseholdMembers", householdId);
  // A reply that holds no object, or holds Nothing, gives an empty list instead of reaching
  // ForEach.
  if (!members.IsObject() || members.IsNothing()) return ids;
  com::ForEach(members, [&](const com::Variant& id) { ids.push_back(id.ToInt32()); });
  return ids;
}

std::string JoinIds(const std::vector<std::int32_t>& ids) {
  std::string out;
  // The colon precedes each id but the first: 12 and 40 give "12:40", and no ids give an empty
  // text.
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? ":" : "") + std::to_string(ids[i]);
  return out;
}

}  // namespace donations
