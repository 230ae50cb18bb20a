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

  // The fields as the interface reads and writes them (a computation overwrites what was written).
#define BV_STATS_FIELD(Type, Name, field)                 \
  Type Name() const { return field; }                       \
  void Set##Name(Type v) { field = v; }
#define BV_STATS_GROUP(Name, g)                                     \
  BV_STATS_FIELD(std::int32_t, Name##Count, g.count)                \
  BV_STATS_FIELD(std::int32_t, Name##Received, g.received)          \
  BV_STATS_FIELD(com::Variant, Name##LastDate, g.lastDate)          \
  BV_STATS_FIELD(com::Currency, Name##Last, g.last)                 \
  BV_STATS_FIELD(com::Variant, Name##FirstDate, g.firstDate)        \
  BV_STATS_FIELD(com::Currency, Name##First, g.first)               \
  BV_STATS_FIELD(com::Currency, Name##Total, g.total)               \
  BV_STATS_FIELD(com::Currency, Name##Average, g.average)           \
  BV_STATS_FIELD(com::Currency, Name##Largest, g.largest)           \
  BV_STATS_FIELD(com::Currency, Name##Smallest, g.smallest)         \
  BV_STATS_FIELD(com::Currency, Name##CurrentYear, g.currentYear)   \
  BV_STATS_FIELD(com::Currency, Name##PreviousYear, g.previousYear)
  BV_STATS_GROUP(Own, own)
  BV_STATS_GROUP(Soft, soft)
  BV_STATS_GROUP(All, overall)
  BV_STATS_FIELD(com::Currency, PreviousFiscal, previousFiscal)
  BV_STATS_FIELD(com::Currency, CurrentFiscal, currentFiscal)
  BV_STATS_FIELD(com::Currency, ExpectedPledge, expectedPledge)
  BV_STATS_FIELD(com::Currency, TotalPledged, totalPledged)
  BV_STATS_FIELD(bool, Excluded, excluded)
#undef BV_STATS_GROUP
#undef BV_STATS_FIELD
  com::Variant GetRecordset() const { return recordset; }
  void SetRecordset(const com::Variant& v) { recordset = v; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorsModule.DonationStats"; }

  // The statistics query for a donor, in the dialect of the open database.
  static std::string Query(std::int32_t donorId, bool sqlServer);

 private:
  void Compute();
  // What the class extender hands OnNew: its wrapper, which holds the donor without owning it
  // (the donor owns this object), so the wrapper is kept; a call through it after the donor
  // went fails, and the computation raises that failure with the figures cleared.
  com::Variant parent_ = com::Variant::Nothing();
  bool computed_ = false;
};

}  // namespace donors::module
