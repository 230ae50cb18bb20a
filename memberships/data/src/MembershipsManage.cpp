// The memberships' reading and search, request checks and the donor's renewal date (see
// memberships/MembershipsManage.h); saving, deletion and validation are in MembershipSave.cpp.
#include "memberships/MembershipsManage.h"

#include "Access.h"
#include "com/enum.h"
#include "com/late.h"
#include "memberships/Membership.h"

#include <memory>
#include <vector>

namespace memberships {

using com::Variant;
using namespace detail;

namespace {

// Each column into its field, in the order the record takes them; StatusType comes from the
// joined status row, so loading a list runs no query per row.
constexpr events::kit::ColumnField kColumns[] = {{"Id", "Id"},
                                                 {"FKDonorId", "FKDonorId"},
                                                 {"FKMembershipProgram", "FKMembershipProgram"},
                                                 {"FKMembershipLevel", "FKMembershipLevel"},
                                                 {"Dues", "Dues"},
                                                 {"DuesPaid", "DuesPaid"},
                                                 {"StartDate", "StartDate"},
                                                 {"ExpireDate", "ExpireDate"},
                                                 {"InactiveDate", "InactiveDate"},
                                                 {"BenefitSent", "BenefitSent"},
                                                 {"StatusChangeDate", "StatusChangeDate"},
                                                 {"FKMembershipStatus", "FKMembershipStatus"},
                                                 {"FromMembershipId", "FromMembershipId"},
                                                 {"StatusType", "StatusType"},
                                                 {"MembershipType", "MembershipType"},
                                                 {"Notes", "Notes"},
                                                 {"createUser", "CreateUser"},
                                                 {"createDate", "CreateDate"},
                                                 {"lastUpdateUser", "LastUpdateUser"},
                                                 {"lastUpdateDate", "LastUpdateDate"}};

std::string ArgumentText(const Variant& v) { return Text(v); }


// A search under the search's own report: a failure is told as the search's, then passed on
// (so a reading member's report follows it).
template <class Run>
com::ComPtr<cMemberships> ReportedSearch(Run run) {
  try {
    return run();
  } catch (const com::ComError& e) {
    ReportUnexpected("GetMembershipsBySearch could not be executed err=" + e.description() + ")", 1717);
    throw;
  }
}

}  // namespace

std::string MembershipsManage::SearchSql(const cMembershipsCriteria& criteria) {
  const std::int32_t maxRows = criteria.Given("MaxRows") ? criteria.Field("MaxRows").ToInt32() : 0;
  std::string sql = "SELECT " + (maxRows > 0 ? "TOP " + Num(maxRows) : std::string()) +
                    " donor_memberships.*, donor_list_membership_statuses.StatusType FROM donor_memberships LEFT JOIN "
                    "donor_list_membership_statuses ON donor_memberships.FKMembershipStatus = "
                    "donor_list_membership_statuses.Id";
  Where where(sql);
  if (criteria.Given("MembershipId")) where.Add("donor_memberships.Id = " + Sql(criteria.Field("MembershipId"), kKey));
  if (criteria.Given("FKDonorId")) where.Add("FKDonorId = " + Sql(criteria.Field("FKDonorId"), kKey));
  const std::string custom = Text(criteria.Field("CustomWhere"));
  if (!custom.empty()) where.Add(custom);
  const std::string order = Text(criteria.Field("CustomOrderBy"));
  return sql + " ORDER BY " + (order.empty() ? std::string("donor_memberships.StartDate DESC") : order);
}

com::ComPtr<cMemberships> MembershipsManage::Search(const cMembershipsCriteria& criteria) {
  auto list = com::MakeObject<cMemberships>();
  const bool anyState = !criteria.Given("State");
  const std::string state = anyState ? std::string() : criteria.Field("State").ToDisplayString();
  std::vector<cMembership*> kept;
  for (const auto& r : events::kit::LoadRecords(
           SearchSql(criteria), kColumns,
           [] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cMembership>().get()); })) {
    auto* m = static_cast<cMembership*>(r.get());
    if (!anyState && std::to_string(m->State()) != state) continue;
    list->AddKeyed(Variant(r.get()), m->Int("Id"));
    kept.push_back(m);
  }
  // A list asked for each membership's gifts (a page's totals) reads them in one statement, and
  // so are its programs' and levels' names asked for by each membership's display text.
  if (kept.size() > 1) {
    auto batch = std::make_shared<cMembership::FiguresBatch>();
    auto names = std::make_shared<cMembership::NamesBatch>();
    for (cMembership* m : kept) {
      batch->ids.push_back(m->Int("Id"));
      if (const std::int32_t p = m->Int("FKMembershipProgram"); p > 0) names->programs.insert(p);
      if (const std::int32_t l = m->Int("FKMembershipLevel"); l > 0) names->levels.insert(l);
    }
    for (cMembership* m : kept) {
      m->JoinFiguresBatch(batch);
      m->JoinNamesBatch(names);
    }
  }
  return list;
}

com::ComPtr<cMembership> MembershipsManage::Find(std::int32_t id) {
  cMembershipsCriteria criteria;
  criteria.Field("MembershipId") = Variant(id);
  auto list = Search(criteria);
  if (list->Count() == 0) return nullptr;
  return com::ComPtr<cMembership>(Maybe<cMembership>(list->View().front()));
}

Variant MembershipsManage::GetNewMembershipsCriteria() {
  auto c = com::MakeObject<cMembershipsCriteria>();
  c->Field("SearchString") = Variant("");
  c->Field("CustomWhere") = Variant("");
  c->Field("CustomOrderBy") = Variant("");
  c->Field("MaxRows") = Variant(std::int16_t{0});
  return Variant(c.get());
}

Variant MembershipsManage::GetNewMembership(const Variant& DonorId) {
  auto m = com::MakeObject<cMembership>();
  m->Put("FKDonorId", DonorId.Deref().IsMissing() ? Variant(std::int32_t{0}) : DonorId.Deref());
  m->SetFKMembershipStatus(Variant(std::int16_t{1}));
  m->Put("FKMembershipProgram", Variant(std::int32_t{0}));
  m->Put("FKMembershipLevel", Variant(std::int32_t{0}));
  m->Put("MembershipType", Variant(std::int32_t{0}));
  m->SetIsNew(Variant(true));
  m->SetIsDirty(Variant(false));
  return Variant(m.get());
}

Variant MembershipsManage::GetMembership(const Variant& MembershipId, const Variant&) {
  try {
    const std::int32_t id = MembershipId.Deref().ToInt32();
    if (id < 1) {
      const std::string message =
          "Could not retrieve membership because membership id is not valid (membershipid=" + ArgumentText(MembershipId) + ")";
      ReportUnexpected(message);
      com::Raise(1717, "MembershipsManage", message);
    }
    cMembershipsCriteria criteria;
    criteria.Field("MembershipId") = Variant(id);
    const auto list = ReportedSearch([&] { return Search(criteria); });
    return list->Count() == 0 ? Variant::Nothing() : list->View().front();
  } catch (const com::ComError& e) {
    ReportUnexpected("GetMembership could not be executed (membershipid=" + ArgumentText(MembershipId) +
                         ", err=" + e.description() + ")",
                     1717);
    throw;
  }
}

Variant MembershipsManage::GetMemberships(const Variant& DonorId) {
  try {
    cMembershipsCriteria criteria;
    const std::int32_t donor = Given(DonorId) ? DonorId.Deref().ToInt32() : 0;
    if (donor != 0) criteria.Field("FKDonorId") = Variant(donor);
    return Variant(ReportedSearch([&] { return Search(criteria); }).get());
  } catch (const com::ComError& e) {
    ReportUnexpected("GetMemberships could not be executed err=" + e.description() + ")", 1717);
    throw;
  }
}

Variant MembershipsManage::GetMembershipsBySearch(const Variant& SearchClass) {
  return Variant(ReportedSearch([&] {
                   const Variant& c = SearchClass.Deref();
                   // Only Nothing is told as a missing search class; anything else that is not a
                   // criteria object fails its conversion below.
                   if (c.IsNothing()) {
                     ReportUnexpected("The GetMembershipsBySearch method requires a valid search class");
                     com::Raise(1717, "MembershipsManage", "The GetMembershipsBySearch method requires a valid search class");
                   }
                   return Search(As<cMembershipsCriteria>(SearchClass, "MembershipsManage"));
                 }).get());
}

bool MembershipsManage::IsValidMembershipAction(const Variant& MembershipId, const Variant& Action,
                                                Variant& errormessage, Variant& MembershipObject) {
  static constexpr const char* kWords[] = {"Create", "Edit", "View", "Delete"};
  const std::int32_t action = Action.Deref().ToInt32();
  if (action < actionCreate || action > actionDelete)
    RefuseAction("MembershipsManage", "A valid membership action must be provided.");
  const std::string base = std::string("The request to ") + kWords[action - 1] + " the membership is no longer valid.";
  Variant stored = Variant::Nothing();
  if (MembershipId.Deref().ToInt32() != 0) stored = GetMembership(MembershipId, Variant());
  std::string failure;
  if (action == actionCreate) {
    if (!stored.IsNothing()) failure = "The membership already exists.</br></br>" + base;
  } else if (stored.IsNothing()) {
    failure = "The membership no longer exists.</br></br>" + base;
  }
  if (!failure.empty()) {
    if (!errormessage.IsMissing()) errormessage.Deref() = Variant(failure);
    return false;
  }
  if (!MembershipObject.IsMissing())
    MembershipObject.Deref() = action == actionCreate ? GetNewMembership(Variant(std::int32_t{0})) : stored;
  return true;
}

Variant MembershipsManage::RenewalDateOf(const Variant& list) {
  struct Seen {
    bool seen = false;
    double expiry = 0;
  } active, pending, inactive;
  com::ForEach(list, [&](const Variant& m) {
    const Variant e = com::Get(m, "ExpireDate");
    const double expiry = e.IsEmpty() || e.IsNull() ? 0 : e.ToDate().days;
    switch (com::Get(m, "StatusType").ToInt32()) {
      case 1: active = {true, expiry}; break;
      case 2: pending = {true, expiry}; break;
      case 3:
        if (!inactive.seen || expiry > inactive.expiry) inactive = {true, expiry};
        break;
      default: break;
    }
  });
  auto date = [](double d) { return d == 0 ? Variant::Null() : Variant(com::Date{d}); };
  if (active.seen && pending.seen)
    return active.expiry == 0 || pending.expiry == 0 ? Variant::Null() : date(std::max(active.expiry, pending.expiry));
  if (active.seen) return date(active.expiry);
  if (pending.seen && inactive.seen)
    return pending.expiry == 0 ? Variant::Null() : date(std::max(pending.expiry, inactive.expiry));
  if (pending.seen) return date(pending.expiry);
  if (inactive.seen) return date(inactive.expiry);
  return {};
}

void MembershipsManage::ChangeDonorRenewalDate(const Variant& DonorId) {
  // The donor's memberships as the donor record lists them (newest start first); a donor that
  // cannot be read is the caller's error, and the date stays.
  const Variant donors = com::Get(com::Get(modkit::Modules(), "Donor"), "DonorManage");
  const Variant memberships = com::Get(com::Call(donors, "GetDonor", DonorId.Deref()), "Memberships");
  const Variant renewal = com::Get(memberships, "Count").ToInt32() == 0 ? Variant::Null() : RenewalDateOf(memberships);
  if (renewal.IsEmpty()) return;  // no membership of a known status type: the date stays
  Execute("UPDATE donor_donors SET renewalDate = " + (renewal.IsNull() ? std::string("NULL") : Sql(renewal, kDate)) +
          " WHERE id = " + Sql(DonorId, kNumber));
}

const com::DispatchTable& MembershipsManage::Table() const {
  using M = MembershipsManage;
  static const auto t = com::DispatchTable::Build<M>("MembershipsManage")
                            .Method("IsValidMembershipAction", &M::IsValidMembershipAction)
                            .Method("GetNewMembershipsCriteria", &M::GetNewMembershipsCriteria)
                            .Method("GetNewMembership", &M::GetNewMembership)
                            .Method("GetMembership", &M::GetMembership)
                            .Method("GetMemberships", &M::GetMemberships)
                            .Method("GetMembershipsBySearch", &M::GetMembershipsBySearch)
                            .Method("ChangeDonorRenewalDate", &M::ChangeDonorRenewalDate)
                            .Method("UpdateMembership", &M::UpdateMembership)
                            .Method("DeleteMembership", &M::DeleteMembership)
                            .Method("ValidateMembership", &M::ValidateMembership)
                            .Done();
  return t;
}

}  // namespace memberships
