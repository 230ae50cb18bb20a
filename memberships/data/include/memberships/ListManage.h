// ListManage: the membership statuses (donor_list_membership_statuses, each with its status
// type) and benefits (donor_list_membership_benefits) as list items: Id, value, description,
// Order, Default, Visible (and StatusType for a status). A status or benefit without a row
// answers Nothing.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "kit/FieldRecord.h"

namespace memberships {

class cFieldItem : public events::kit::FieldRecord {
 public:
  cFieldItem();
  const com::DispatchTable& Table() const override;
};

class ListManage : public com::Object {
 public:
  com::Variant GetMembershipStatus(const com::Variant& StatusId);
  com::Variant GetMembershipStatuses(const com::Variant& IncludeHidden);
  com::Variant GetMembershipBenefit(const com::Variant& BenefitId);
  com::Variant GetMembershipBenefits(const com::Variant& IncludeHidden);
  // A new benefit or status saved (one transaction, the id read back); Nothing kept when the
  // name is empty. An existing one is updated.
  bool UpdateMembershipStatus(const com::Variant& Item);
  bool UpdateMembershipBenefit(const com::Variant& Item);
  com::Variant GetNewFieldItem();

  // The value of a status (empty for a status that no longer exists).
  static std::string StatusValue(std::int32_t id);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListManage"; }
};

}  // namespace memberships
