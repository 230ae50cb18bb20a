// DonationStats ("DonorsModule.DonationStats"), the class extension every donor carries as its
// member DonationStats: the donor's giving statistics (own gifts, soft credits received, and the
// two together less the credits excluded from overall giving), computed by one query on first
// read and again after each save of a donor whose statistics were read.
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donors::module {

// One group of statistics over received rows.
struct GivingGroup {
  std::int32_t count = 0, received = 0;
  com::Variant firstDate, lastDate;  // Empty until a received row
  com::Currency first{}, last{}, total{}, average{}, largest{}, smallest{}, currentYear{}, previousYear{};
  double firstDay = 0, lastDay = 0;
  double firstPayment = 0, lastPayment = 0;
  void Received(double day, double paymentId, com::Currency amount, int thisYear);
  void Average();
};

class DonationStats : public com::Object {
 public:
  GivingGroup own, soft, overall;
  com::Currency previousFiscal{}, currentFiscal{}, expectedPledge{}, totalPledged{};
  bool excluded = false;
  com::Variant recordset;

  void OnNew(const com::Variant& parent);
  void OnInvoke();
  void OnChange();
  bool Computed() const { return computed_; }

  // The fields as the interface reads them.
#define BV_STATS_GROUP(Name, g)                                                   \
  std::int32_t Name##Count() const { return g.count; }                            \
  std::int32_t Name##Received() const { return g.received; }                      \
  com::Variant Name##LastDate() const { return g.lastDate; }                      \
  com::Currency Name##Last() const { return g.last; }                             \
  com::Variant Name##FirstDate() const { return g.firstDate; }                    \
  com::Currency Name##First() const { return g.first; }                           \
  com::Currency Name##Total() const { return g.total; }                           \
  com::Currency Name##Average() const { return g.average; }                       \
  com::Currency Name##Largest() const { return g.largest; }                       \
  com::Currency Name##Smallest() const { return g.smallest; }                     \
  com::Currency Name##CurrentYear() const { return g.currentYear; }               \
  com::Currency Name##PreviousYear() const { return g.previousYear; }
  BV_STATS_GROUP(Own, own)
  BV_STATS_GROUP(Soft, soft)
  BV_STATS_GROUP(All, overall)
#undef BV_STATS_GROUP
  com::Currency PreviousFiscal() const { return previousFiscal; }
  com::Currency CurrentFiscal() const { return currentFiscal; }
  com::Currency ExpectedPledge() const { return expectedPledge; }
  com::Currency TotalPledged() const { return totalPledged; }
  bool Excluded() const { return excluded; }
  com::Variant GetRecordset() const { return recordset; }
  void SetRecordset(const com::Variant& v) { recordset = v; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorsModule.DonationStats"; }

  // The statistics query for a donor, in the dialect of the open database.
  static std::string Query(std::int32_t donorId, bool sqlServer);

 private:
  void Compute();
  com::WeakRef<com::Object> parent_;  // the donor: not owned, it owns this object
  bool computed_ = false;
};

}  // namespace donors::module
