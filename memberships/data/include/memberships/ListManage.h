// ListManage: the memberships' lookup lists as field items in a field-item collection
// (mailinglists' cFieldItems): the statuses (donor_list_membership_statuses, with their status
// type as ItemType), the benefits (donor_list_membership_benefits, with their cost as Money),
// the benefits of a level (donor_list_membership_level_benefits) and any code list of the core.
// Each new, changed or deleted item is one statement; a save keeps the item's flags and does not
// read its new key back. A failing save or delete is told (a duplicate name as "Duplicate Name")
// and answers False.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

#include "mailinglists/FieldItems.h"

namespace memberships {

// One entry of a list: the mailing lists' field item with a cost (Money). Writing Id, value,
// Description, Order, Money, Default or Visible marks it changed; ObjectKey, ObjectTable,
// ItemType and Parent do not. IsNew and IsDirty are read only outside this module.
class cFieldItem : public donors::mailinglists::cFieldItem {
 public:
  cFieldItem();
  com::Currency money{};

  com::Currency GetMoney() const { return money; }
  void SetMoney(com::Currency v) { money = v, isDirty = true; }
  bool IsNew() const { return isNew; }
  bool IsDirty() const { return isDirty; }
  // A status: its type then its name; any other item needs its collection (error 91 without).
  std::string SortValue() const;

  const com::DispatchTable& Table() const override;
};

class ListManage : public com::Object {
 public:
  com::Variant GetFieldItems(const std::string& FieldKey, const com::Variant& FieldTable,
                             const com::Variant& IncludeHidden);
  com::Variant GetNewFieldItem(const std::string& FieldKey, const com::Variant& FieldTable);
  void UpdateFieldItems(const com::Variant& FieldItems);
  bool UpdateFieldItem(com::Variant& FieldItem);
  bool DeleteFieldItem(com::Variant& FieldItem);
  bool DeleteMembershipBenefit(com::Variant& FieldItem);
  com::Variant GetMembershipStatuses(const com::Variant& IncludeHidden);
  // An id without a row raises the data layer's no-current-record error (3021).
  com::Variant GetMembershipStatus(const com::Variant& StatusId);
  bool UpdateMembershipStatus(com::Variant& FieldItem);
  com::Variant GetMembershipBenefits(const com::Variant& IncludeHidden);
  com::Variant GetMembershipLevelBenefits(const com::Variant& LevelId, const com::Variant& IncludeHidden);
  bool UpdateMembershipBenefit(com::Variant& FieldItem);
  bool AddMembershipLevelBenefit(const com::Variant& LevelId, const com::Variant& BenefitId);

  // For the module's own records: one benefit (Nothing when it no longer exists) and the value
  // of a status (empty for a status that no longer exists).
  static com::Variant Benefit(std::int32_t id);
  static std::string StatusValue(std::int32_t id);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListManage"; }
};

}  // namespace memberships
