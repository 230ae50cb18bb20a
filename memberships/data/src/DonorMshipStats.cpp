// The donor's membership figures (see memberships/DonorMshipStats.h).
#include "memberships/DonorMshipStats.h"

#include <vector>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "memberships/Membership.h"

namespace memberships {

using com::Variant;

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

// In the interface's order.
constexpr FieldDef kFields[] = {
    {"TotalDues", FieldType::Currency, false},          {"TotalDuesPaid", FieldType::Currency, false},
    {"ActiveDues", FieldType::Currency, false},         {"ActiveTotalPaid", FieldType::Currency, false},
    {"ActiveOutstandingDues", FieldType::Currency, false}, {"ActiveDonationDuesPaid", FieldType::Currency, false},
    {"ActiveOtherDuesPaid", FieldType::Currency, false}, {"Renewals", FieldType::Int32, false},
    {"Downgrades", FieldType::Int32, false},            {"Upgrades", FieldType::Int32, false},
    {"TotalDonationDuesPaid", FieldType::Currency, false}, {"TotalOutstandingDues", FieldType::Currency, false},
    {"TotalOtherDuesPaid", FieldType::Currency, false}, {"NumberActive", FieldType::Int32, false},
    {"NumberPending", FieldType::Int32, false},         {"NumberInactive", FieldType::Int32, false},
    {"NumberMemberships", FieldType::Int32, false}};

}  // namespace

DonorMshipStats::DonorMshipStats() : FieldRecord("DonorMshipStats", kFields) {}

void DonorMshipStats::OnNew(Variant& Parent) {
  parent_ = Parent.Deref();
  loaded_ = false;
}

void DonorMshipStats::LoadStats() {
  loaded_ = true;
  for (const auto& f : Fields()) Store(f.name, Variant(std::int32_t{0}));
  const auto add = [this](const char* field, com::Currency by) {
    Store(field, Variant(com::Currency{Field(field).ToCurrency().scaled + by.scaled}));
  };
  // A count past the largest 32-bit integer is the conversion's overflow error.
  const auto count = [this](const char* field) { Store(field, Variant(std::int64_t{Int(field)} + 1)); };
  const auto money = [this](const char* field) { return Field(field).ToCurrency(); };
  // Each membership in the donor's order; its gifts' part is its own receivedAmount, which it
  // reads once and keeps (those that have not read it yet read it together first). When that
  // read fails, each membership reads its own where the loop asks for it, so the failure ends
  // the loop at that membership with the figures filled up to there.
  const Variant memberships = com::Get(parent_, "Memberships");
  std::vector<cMembership*> records;
  com::ForEach(memberships, [&records](const Variant& m) {
    if (auto* record = dynamic_cast<cMembership*>(m.RawDispatch())) records.push_back(record);
  });
  try {
    cMembership::ReadDonationFigures(records);
  } catch (const com::ComError&) {
    // read again, one membership at a time, below
  }
  com::ForEach(memberships, [&](const Variant& m) {
    count("NumberMemberships");
    const std::int32_t statusType = com::Get(m, "StatusType").ToInt32();
    if (statusType == 1) {
      count("NumberActive");
      add("ActiveDues", com::Get(m, "Dues").ToCurrency());
      Store("ActiveDonationDuesPaid", Variant(com::Get(m, "receivedAmount").ToCurrency()));
      Store("ActiveOtherDuesPaid", Variant(com::Get(m, "DuesPaid").ToCurrency()));
      Store("ActiveTotalPaid",
            Variant(com::Currency{money("ActiveDonationDuesPaid").scaled + money("ActiveOtherDuesPaid").scaled}));
      Store("ActiveOutstandingDues", Variant(com::Currency{money("ActiveDues").scaled - money("ActiveTotalPaid").scaled}));
    }
    if (statusType == 2) count("NumberPending");
    if (statusType == 3) count("NumberInactive");
    add("TotalDues", com::Get(m, "Dues").ToCurrency());
    add("TotalOtherDuesPaid", com::Get(m, "DuesPaid").ToCurrency());
    const std::int32_t type = com::Get(m, "MembershipType").ToInt32();
    if (type == 2) count("Renewals");
    else if (type == 3) count("Upgrades");
    else if (type == 4) count("Downgrades");
    add("TotalDonationDuesPaid", com::Get(m, "receivedAmount").ToCurrency());
  });
  Store("TotalDuesPaid", Variant(com::Currency{money("TotalOtherDuesPaid").scaled + money("TotalDonationDuesPaid").scaled}));
  Store("TotalOutstandingDues", Variant(com::Currency{money("TotalDues").scaled - money("TotalDuesPaid").scaled}));
}

// The extension's three events follow its seventeen figures.
const com::DispatchTable& DonorMshipStats::Table() const {
  using S = DonorMshipStats;
  const auto after = [](int place) { return SlotAfter(kFields, "NumberMemberships", place); };
  static const auto t = com::DispatchTable::Build<S>("DonorMshipStats")
                            .Method("OnNew", &S::OnNew, after(1))
                            .Method("OnInvoke", &S::OnInvoke, after(2))
                            .Method("OnChange", &S::OnChange, after(3))
                            .Done();
  return t;
}

}  // namespace memberships
