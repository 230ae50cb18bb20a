// The donor's membership figures (see memberships/DonorMshipStats.h).
#include "memberships/DonorMshipStats.h"

#include <map>
#include <vector>

#include "Access.h"
#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/late.h"

namespace memberships {

using com::Variant;
using namespace detail;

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

struct Row {
  std::int32_t id, statusType, type;
  std::int64_t dues, duesPaid;  // currency, scaled
};

// The received payments of the gifts tied to each of `ids` (not deleted), in one query.
std::map<std::int32_t, std::int64_t> Received(const std::vector<Row>& rows) {
  std::map<std::int32_t, std::int64_t> out;
  std::string ids;
  for (const Row& r : rows)
    if (r.id > 0) ids += (ids.empty() ? "" : ",") + Num(r.id);
  if (ids.empty()) return out;
  ado::RowReader read(DataSet("SELECT donor_gifts.FKMembershipId, SUM(donor_gifts_payments.actualAmount) FROM donor_gifts "
                              "INNER JOIN donor_gifts_payments ON donor_gifts.id = donor_gifts_payments.giftId WHERE "
                              "donor_gifts.FKMembershipId IN (" + ids + ") AND donor_gifts.Deleted = 0 AND "
                              "donor_gifts_payments.actualDate IS NOT NULL GROUP BY donor_gifts.FKMembershipId"));
  for (; !read.AtEnd(); read.MoveNext()) {
    const Variant sum = read.Value(std::size_t{1});
    out[read.Value(std::size_t{0}).ToInt32()] = sum.IsNull() ? 0 : sum.ToCurrency().scaled;
  }
  return out;
}

}  // namespace

DonorMshipStats::DonorMshipStats() : FieldRecord("DonorMshipStats", kFields) {}

void DonorMshipStats::OnNew(Variant& Parent) {
  parent_ = Parent.Deref();
  loaded_ = false;
}

void DonorMshipStats::LoadStats() {
  loaded_ = true;
  for (const auto& f : Fields()) Store(f.name, Variant(std::int32_t{0}));
  std::vector<Row> rows;
  com::ForEach(com::Get(parent_, "Memberships"), [&rows](const Variant& m) {
    rows.push_back({com::Get(m, "Id").ToInt32(), com::Get(m, "StatusType").ToInt32(), com::Get(m, "MembershipType").ToInt32(),
                    com::Get(m, "Dues").ToCurrency().scaled, com::Get(m, "DuesPaid").ToCurrency().scaled});
  });
  const auto received = Received(rows);
  std::int64_t totalDues = 0, otherPaid = 0, donationPaid = 0, activeDues = 0, activeDonation = 0, activeOther = 0;
  std::int32_t active = 0, pending = 0, inactive = 0, renewals = 0, upgrades = 0, downgrades = 0;
  for (const Row& r : rows) {
    const auto got = received.find(r.id);
    const std::int64_t paidByGifts = got == received.end() ? 0 : got->second;
    if (r.statusType == 1) {
      ++active;
      activeDues += r.dues;
      activeDonation = paidByGifts;  // the last active membership met
      activeOther = r.duesPaid;
    } else if (r.statusType == 2) {
      ++pending;
    } else if (r.statusType == 3) {
      ++inactive;
    }
    totalDues += r.dues;
    otherPaid += r.duesPaid;
    if (r.type == 2) ++renewals;
    else if (r.type == 3) ++upgrades;
    else if (r.type == 4) ++downgrades;
    donationPaid += paidByGifts;
  }
  auto money = [](std::int64_t scaled) { return Variant(com::Currency{scaled}); };
  Store("NumberMemberships", Variant(static_cast<std::int32_t>(rows.size())));
  Store("NumberActive", Variant(active));
  Store("NumberPending", Variant(pending));
  Store("NumberInactive", Variant(inactive));
  Store("Renewals", Variant(renewals));
  Store("Upgrades", Variant(upgrades));
  Store("Downgrades", Variant(downgrades));
  Store("TotalDues", money(totalDues));
  Store("TotalOtherDuesPaid", money(otherPaid));
  Store("TotalDonationDuesPaid", money(donationPaid));
  Store("TotalDuesPaid", money(otherPaid + donationPaid));
  Store("TotalOutstandingDues", money(totalDues - otherPaid - donationPaid));
  if (active > 0) {
    Store("ActiveDues", money(activeDues));
    Store("ActiveDonationDuesPaid", money(activeDonation));
    Store("ActiveOtherDuesPaid", money(activeOther));
    Store("ActiveTotalPaid", money(activeDonation + activeOther));
    Store("ActiveOutstandingDues", money(activeDues - activeDonation - activeOther));
  }
}

const com::DispatchTable& DonorMshipStats::Table() const {
  using S = DonorMshipStats;
  static const auto t = com::DispatchTable::Build<S>("DonorMshipStats")
                            .Method("OnNew", &S::OnNew)
                            .Method("OnInvoke", &S::OnInvoke)
                            .Method("OnChange", &S::OnChange)
                            .Done();
  return t;
}

}  // namespace memberships
