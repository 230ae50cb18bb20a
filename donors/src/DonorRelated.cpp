// The donor's related collections, loaded on first use and then kept: contact entries and
// relationships from the donors module's managers, the group membership that AddToGroup and
// RemoveFromGroup change, and the grants, memberships and recurring profiles that other
// modules keep, reached by module name. The loaded flags tell the save routines what to write.
#include "Host.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "donors/Donor.h"

namespace donors {

com::Variant Donor::GetList(com::Variant& cache, const char* progId, const char* member, bool asLong) {
  if (Filled(cache)) return cache;
  auto manager = host::CreateManager(progId);
  com::Variant id = asLong ? com::Variant(Id()) : Field(idIndex_);
  cache = com::Call(manager, member, id);  // only a successful call that gives a list fills the cache
  return cache;
}

Donor::RelatedCaches& Donor::Caches() {
  if (!related_) related_ = std::make_unique<RelatedCaches>();
  return *related_;
}

com::Variant Donor::Addresses() { return GetList(Caches().addresses, host::kContactManage, "GetAddresses", false); }
com::Variant Donor::Phones() { return GetList(Caches().phones, host::kContactManage, "GetPhones", true); }
com::Variant Donor::EmailAddresses() { return GetList(Caches().emails, host::kContactManage, "GetEmails", true); }
com::Variant Donor::Relationships() {
  return GetList(Caches().relationships, host::kRelationshipManage, "GetRelationships", true);
}

void Donor::LoadGroups() {
  if (Filled(Caches().groups)) return;
  auto manager = host::CreateManager(host::kGroupManage);
  Caches().groups = com::Call(manager, "GetGroups", com::Variant(Id()));
}

void Donor::AddToGroup(const com::Variant& groupId) {
  LoadGroups();
  auto manager = host::CreateManager(host::kGroupManage);
  com::Variant group = com::Call(manager, "GetGroup", com::Variant(groupId.ToInt32()), false);
  com::Variant key = com::Get(group, "id");
  com::Call(Caches().groups, "Add", group, com::Ref(key));
}

void Donor::RemoveFromGroup(const com::Variant& groupId) {
  LoadGroups();
  // Compared with 0 as a number, not rounded first: only 0 (or no argument) empties the list.
  const bool all = groupId.IsMissing() || groupId.IsEmpty() || groupId.ToDouble() == 0.0;
  if (all)
    com::Call(Caches().groups, "RemoveAll");
  else
    com::Call(Caches().groups, "RemoveByKey", groupId.ToString());
}

com::Variant Donor::Groups() {
  LoadGroups();
  com::Variant copy(host::CreateManager(host::kGroups));
  com::ForEach(Caches().groups, [&](const com::Variant& group) {
    com::Variant key = com::Get(group, "id");
    com::Call(copy, "Add", group, com::Ref(key));
  });
  Caches().groupCopy = copy;
  return copy;
}

com::Variant Donor::ModuleSearch(com::Variant& cache, const char* module, const char* manager, const char* newCriteria,
                                 const char* search, const std::string& orderBy) {
  if (Filled(cache)) return cache;
  com::Variant owner = com::Get(com::Get(com::Get(host::App(), "Modules"), module), manager);
  com::Variant criteria = com::Call(owner, newCriteria);
  com::Put(criteria, "FKdonorId", Field(idIndex_));
  com::Put(criteria, "CustomOrderBy", orderBy);
  cache = com::Call(owner, search, criteria);
  return cache;
}

com::Variant Donor::Grants() {
  if (Filled(Caches().grants)) return Caches().grants;
  const std::string order =
      host::DocumentType() == 1
          ? "CASE WHEN donor_list_grant_statuses.StatusType < 3 THEN donor_grants.dueDate ELSE CASE WHEN "
            "IsDate(donor_grants.responseDate)=0 THEN donor_grants.dueDate ELSE donor_grants.responseDate END END DESC"
          : "IIf( donor_list_grant_statuses.StatusType < 3, donor_grants.dueDate, IIf( "
            "IsDate(donor_grants.responseDate)=0, donor_grants.dueDate, donor_grants.responseDate)) DESC";
  return ModuleSearch(Caches().grants, "Grants", "GrantsManage", "GetNewGrantsCriteria", "GetGrantsBySearch", order);
}

com::Variant Donor::Memberships() {
  return ModuleSearch(Caches().memberships, "Memberships", "MembershipsManage", "GetNewMembershipsCriteria",
                      "GetMembershipsBySearch", " donor_memberships.StartDate DESC");
}

com::Variant Donor::RecurringDonationProfiles() {
  return ModuleSearch(Caches().recurring, "Donation", "Donations", "GetNewRecurringProfilesCriteria",
                      "GetRecurringProfilesBySearch", "Status DESC, StartDate ASC");
}

}  // namespace donors
