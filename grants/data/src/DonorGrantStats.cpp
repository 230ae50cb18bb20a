// The donor's grant figures (see grantsdata/DonorGrantStats.h).
#include "grantsdata/DonorGrantStats.h"

#include <utility>
#include <vector>

#include "com/convert.h"
#include "com/enum.h"
#include "com/late.h"
#include "grantsdata/Grant.h"
#include "kit/GiftFigures.h"

namespace grants {

using com::Variant;

namespace {

// Sorts the figures by value type at compile time: amounts here, dates in IsDate, and whatever
// neither names is an Int32 count. Zero and Let both branch on the two, so a new amount or date in
// the Figure enum has to be added here or it is stored as a whole number.
constexpr bool IsMoney(int f) {
  return f == DonorGrantStats::kTotalRequested || f == DonorGrantStats::kTotalAwarded ||
         f == DonorGrantStats::kTotalReceived || f == DonorGrantStats::kAverageAward ||
         f == DonorGrantStats::kFirstAwardAmount || f == DonorGrantStats::kLastAwardAmount;
}
constexpr bool IsDate(int f) { return f == DonorGrantStats::kFirstAwardDate || f == DonorGrantStats::kLastAwardDate; }

// The starting value already has the figure's own type, so a donor without grants shows a currency
// 0, the zero date or a count of 0 rather than Empty.
Variant Zero(int f) {
  if (IsMoney(f)) return Variant(com::Currency{0});
  if (IsDate(f)) return Variant(com::Date{0});
  return Variant(std::int32_t{0});
}

// Null and Empty become 0 before any arithmetic, since a Null added with VarAdd would make the
// whole total Null.
com::Currency Money(const Variant& v) { return v.IsEmpty() || v.IsNull() ? com::Currency{0} : v.ToCurrency(); }
// A missing date becomes day 0, the same value Zero gives the award dates, so 0 reads as "no date"
// throughout LoadStats.
double Day(const Variant& v) { return v.IsEmpty() || v.IsNull() ? 0 : v.ToDate().days; }

}  // namespace

DonorGrantStats::DonorGrantStats() { Reset(); }

// LoadStats adds onto the figures in place, so they have to go back to zero before each walk or a
// second run would double them. Values written through Let are dropped here as well.
void DonorGrantStats::Reset() {
  for (int f = 0; f < kFigures; ++f) figures_[f] = Zero(f);
  firstAwardId_ = lastAwardId_ = 0;
}

// Only remembers the donor; nothing is read yet. With loaded_ false, OnChange does nothing until
// OnInvoke has run LoadStats once.
void DonorGrantStats::OnNew(Variant& Parent) {
  parent_ = Parent.Deref();
  loaded_ = false;
}

// Converts the written value to the figure's type, chosen at compile time, so that later reads
// find the type Zero set up. The value lasts until the next LoadStats.
template <int F>
void DonorGrantStats::Let(const Variant& v) {
  if constexpr (IsMoney(F)) figures_[F] = Variant(v.Deref().ToCurrency());
  else if constexpr (IsDate(F)) figures_[F] = Variant(v.Deref().ToDate());
  else figures_[F] = Variant(v.Deref().ToInt32());
}

// The gift figures of the donor's grants that have not read theirs, in one statement over all of
// them rather than one per grant.
void DonorGrantStats::ReadFiguresOfGrants(const Variant& grants) {
  std::vector<com::ComPtr<cGrant>> pending;
  std::vector<std::int32_t> ids;
  com::ForEach(grants, [&](const Variant& g) {
    auto* grant = g.IsObject() ? dynamic_cast<cGrant*>(g.RawDispatch()) : nullptr;
    // Items that are not a cGrant are left out, and a grant that has its figures keeps them.
    if (!grant || grant->FiguresLoaded()) return;
    pending.emplace_back(grant);
    ids.push_back(grant->Int("Id"));
  });
  // Without this an empty id list would go into the statement.
  if (pending.empty()) return;
  const auto read = kit::ReadGiftFigures("FKGrantId", ids);
  for (const auto& grant : pending) {
    // A grant without an entry in the result still gets empty figures, which marks it loaded and
    // spares it a statement of its own.
    const auto found = read.find(grant->Int("Id"));
    grant->SetFigures(found == read.end() ? kit::GiftFigures{} : found->second);
  }
}

void DonorGrantStats::LoadStats() {
  // Set before the walk, so a read that fails halfway still counts as computed and the next
  // OnChange tries again.
  loaded_ = true;
  Reset();
  const auto add = [this](int f, const Variant& amount) {
    figures_[f] = Variant(com::VarAdd(figures_[f], Variant(Money(amount))).ToCurrency());
  };
  const auto count = [this](int f) { figures_[f] = Variant(com::VarAdd(figures_[f], Variant(std::int32_t{1})).ToInt32()); };
  const Variant grants = com::Get(parent_, "Grants");
  // The gift figures are read for all the grants when the first grant that has none is met, so
  // a failing read ends the walk where a read of that grant's own would.
  bool read = false;
  com::ForEach(grants, [&](const Variant& g) {
    count(kNumberGrants);
    const Variant awarded = com::Get(g, "awardedAmount");
    add(kTotalRequested, com::Get(g, "requestedAmount"));
    add(kTotalAwarded, awarded);
    // Has to come before receivedAmount is read below, because that read makes a grant without
    // figures run its own statement.
    if (auto* grant = g.IsObject() ? dynamic_cast<cGrant*>(g.RawDispatch()) : nullptr;
        !read && grant && !grant->FiguresLoaded()) {
      read = true;
      ReadFiguresOfGrants(grants);
    }
    add(kTotalReceived, com::Get(g, "receivedAmount"));
    if (Day(com::Get(g, "submittedDate")) != 0) count(kNumberSubmitted);
    const Variant typeValue = com::Get(g, "StatusType");
    const std::int32_t type = typeValue.IsEmpty() || typeValue.IsNull() ? 0 : typeValue.ToInt32();
    // Not the same split as StateOfStatusType: type 5 is approved here yet its state is 3
    // (closed), and type 6 counts neither as approved nor as declined.
    if (type == 3 || type == 5) count(kNumberApproved);
    if (type == 4) count(kNumberDeclined);
    // Leaves only this grant's turn; the walk goes on. Its amounts are already in the totals, but
    // without a positive award it plays no part in the award count or dates.
    if (Money(awarded).scaled <= 0) return;
    count(kNumberAwarded);
    const std::int32_t id = com::Get(g, "Id").ToInt32();
    const double day = Day(com::Get(g, "responseDate"));
    // Both dates are taken before either is changed, so a single award becomes both first and
    // last. On equal days the id decides, whatever the row order: grants 7 and 9 on the same day
    // give 7 as first and 9 as last.
    const double first = figures_[kFirstAwardDate].ToDate().days, last = figures_[kLastAwardDate].ToDate().days;
    // The zero date means no award found yet; an undated award follows the rows' order.
    if (first == 0 || day < first || (day == first && id < firstAwardId_)) {
      firstAwardId_ = id;
      figures_[kFirstAwardDate] = Variant(com::Date{day});
      figures_[kFirstAwardAmount] = Variant(Money(awarded));
    }
    if (last == 0 || day > last || (day == last && id > lastAwardId_)) {
      lastAwardId_ = id;
      figures_[kLastAwardDate] = Variant(com::Date{day});
      figures_[kLastAwardAmount] = Variant(Money(awarded));
    }
  });
  // Divides by the grants with a positive award, not by all grants. Currency is held in
  // ten-thousandths: a total of 100 is 1000000 scaled, and over 3 awards that gives 33.3333. With
  // no awards the average stays 0.
  const std::int32_t awards = figures_[kNumberAwarded].ToInt32();
  if (awards > 0)
    figures_[kAverageAward] =
        Variant(Variant(Money(figures_[kTotalAwarded]).scaled / 10000.0 / awards).ToCurrency());
}

// Built once on first use and shared by all instances.
const com::DispatchTable& DonorGrantStats::Table() const {
  using S = DonorGrantStats;
  static const auto t = com::DispatchTable::Build<S>("DonorGrantStats")
                            .Method("OnNew", &S::OnNew)
                            .Method("OnInvoke", &S::OnInvoke)
                            .Method("OnChange", &S::OnChange)
                            .Property("TotalRequested", &S::Get<kTotalRequested>, &S::Let<kTotalRequested>)
                            .Property("TotalAwarded", &S::Get<kTotalAwarded>, &S::Let<kTotalAwarded>)
                            .Property("TotalReceived", &S::Get<kTotalReceived>, &S::Let<kTotalReceived>)
                            .Property("AverageAward", &S::Get<kAverageAward>, &S::Let<kAverageAward>)
                            .Property("NumberAwarded", &S::Get<kNumberAwarded>, &S::Let<kNumberAwarded>)
                            .Property("NumberGrants", &S::Get<kNumberGrants>, &S::Let<kNumberGrants>)
                            .Property("NumberSubmitted", &S::Get<kNumberSubmitted>, &S::Let<kNumberSubmitted>)
                            .Property("NumberApproved", &S::Get<kNumberApproved>, &S::Let<kNumberApproved>)
                            .Property("NumberDeclined", &S::Get<kNumberDeclined>, &S::Let<kNumberDeclined>)
                            .Property("FirstAwardDate", &S::Get<kFirstAwardDate>, &S::Let<kFirstAwardDate>)
                            .Property("FirstAwardAmount", &S::Get<kFirstAwardAmount>, &S::Let<kFirstAwardAmount>)
                            .Property("LastAwardDate", &S::Get<kLastAwardDate>, &S::Let<kLastAwardDate>)
                            .Property("LastAwardAmount", &S::Get<kLastAwardAmount>, &S::Let<kLastAwardAmount>)
                            .Done();
  return t;
}

}  // namespace grants
