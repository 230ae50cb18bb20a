// MembershipsManage: the memberships of donor_memberships. Reading: new criteria and records,
// one membership, a donor's, a search (one query joined with the status's type, no query per
// row); whether an action still fits the stored data. Writing: UpdateMembership (validated,
// under the membership's lock, insert or update with its history entry, the donor's member-since
// and renewal dates, one transaction) and DeleteMembership (its gifts unlinked or deleted
// through the donations module, history, renewal date, one transaction). ValidateMembership runs
// the eleven checks in order; ChangeDonorRenewalDate recomputes a donor's renewal date.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace memberships {

class cMembership;
class cMemberships;
class cMembershipsCriteria;

// The actions IsValidMembershipAction checks.
enum MembershipsActions : std::int32_t { actionCreate = 1, actionEdit = 2, actionView = 3, actionDelete = 4 };

class MembershipsManage : public com::Object {
 public:
  bool IsValidMembershipAction(const com::Variant& MembershipId, const com::Variant& Action,
                               com::Variant& errormessage, com::Variant& MembershipObject);
  com::Variant GetNewMembershipsCriteria();
  com::Variant GetNewMembership(const com::Variant& DonorId);
  com::Variant GetMembership(const com::Variant& MembershipId, const com::Variant& StatusType);
  com::Variant GetMemberships(const com::Variant& DonorId);
  com::Variant GetMembershipsBySearch(const com::Variant& SearchClass);
  void ChangeDonorRenewalDate(const com::Variant& DonorId);
  bool UpdateMembership(const com::Variant& MembershipObject, const com::Variant& Validate,
                        const com::Variant& ForceUpdate);
  bool DeleteMembership(const com::Variant& MembershipId, const com::Variant& DeleteAssociations,
                        com::Variant& MembershipObject);
  bool ValidateMembership(com::Variant& MembershipObject);

  // C++ callers: the search, and one membership by id (null when there is none).
  static com::ComPtr<cMemberships> Search(const cMembershipsCriteria& criteria);
  static com::ComPtr<cMembership> Find(std::int32_t id);
  // The statement the search runs for `criteria`.
  static std::string SearchSql(const cMembershipsCriteria& criteria);
  // The renewal date a donor's memberships give (list order, newest start first): Empty when
  // none of them has a status type of 1, 2 or 3 (nothing is written then), Null for no date.
  static com::Variant RenewalDateOf(const com::Variant& list);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MembershipsManage"; }
};

}  // namespace memberships
