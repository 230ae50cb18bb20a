// DonorMshipStats: the membership figures the donors module attaches to every donor object (its
// class extender's "MembershipStats", ProgID "MShipsModule.DonorMShipStats"): memberships per
// state, the dues and what was paid of them (in the membership's own DuesPaid and by the gifts
// tied to it), and the renewals, upgrades and downgrades. Computed on the first read
// (OnInvoke) and again on each change of the donor once computed (OnChange), from the same
// memberships: the gifts' part of each is its receivedAmount, which a membership reads once.
#pragma once

#include "com/variant.h"
#include "kit/FieldRecord.h"

namespace memberships {

class DonorMshipStats : public events::kit::FieldRecord {
 public:
  DonorMshipStats();
  void OnNew(com::Variant& Parent);
  void OnInvoke() { LoadStats(); }
  void OnChange() {
    if (loaded_) LoadStats();
  }
  const com::DispatchTable& Table() const override;

 private:
  void LoadStats();
  com::Variant parent_;
  bool loaded_ = false;
};

}  // namespace memberships
