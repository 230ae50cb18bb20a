// DonorGrantStats: the donor's grant figures as a class extension of the donor ("GrantStats"):
// counts, totals, average award and the first and last award, computed from the donor's Grants
// when a page first reaches the extension and again after every change of the donor once computed.
#pragma once

#include <cstdint>

#include "com/object.h"
#include "com/variant.h"

namespace grants {

class DonorGrantStats : public com::Object {
 public:
  enum Figure {
    kTotalRequested, kTotalAwarded, kTotalReceived, kAverageAward, kNumberAwarded, kNumberGrants, kNumberSubmitted,
    kNumberApproved, kNumberDeclined, kFirstAwardDate, kFirstAwardAmount, kLastAwardDate, kLastAwardAmount, kFigures
  };
  DonorGrantStats();

  void OnNew(com::Variant& Parent);
  void OnInvoke() { LoadStats(); }
  void OnChange() {
    if (loaded_) LoadStats();
  }
  template <int F>
  com::Variant Get() const { return figures_[F]; }
  template <int F>
  void Let(const com::Variant& v);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorGrantStats"; }

 private:
  void Reset();
  void LoadStats();
  void ReadFiguresOfGrants(const com::Variant& grants);

  com::Variant parent_;
  bool loaded_ = false;
  std::int32_t firstAwardId_ = 0, lastAwardId_ = 0;
  com::Variant figures_[kFigures];
};

}  // namespace grants
