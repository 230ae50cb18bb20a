// The memberships managers' host calls (see Access.h).
#include "Access.h"

namespace memberships::detail {

com::Variant History() { return com::Get(com::Get(modkit::Modules(), "Provider"), "History"); }

namespace {
com::Variant SmallDonor(std::int32_t donorId) {
  return com::Call(com::Get(com::Get(modkit::Modules(), "Donor"), "DonorManage"), "GetSmallDonor", donorId);
}
}  // namespace

std::string DonorDisplay(std::int32_t donorId) {
  const com::Variant donor = SmallDonor(donorId);
  return donor.IsObject() && !donor.IsNothing() ? com::Get(donor, "Display").ToDisplayString() : std::string();
}

bool DonorExists(std::int32_t donorId) {
  const com::Variant donor = SmallDonor(donorId);
  return donor.IsObject() && !donor.IsNothing();
}

}  // namespace memberships::detail
