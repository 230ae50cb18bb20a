// Donor groups: the named categories users keep (donor_list_group, names unique), a donor's
// memberships (donor_donorgroups, one row per donor and group) and the two group columns of the
// donor's aggregate row (donor_ext_aggregates: "~id~" for each group, and the names joined by
// ", " within 255 characters) that lists and searches read.
//
// Editing the group list needs "settings/customize", memberships "donors/edit". A stored group
// keeps its new mark and id and an updated one its dirty mark; a list save keeps its deleted
// items. A donor's memberships are replaced (all deleted, one row per group inserted) in one
// transaction, and a failure raises, so a donor save never loses its groups half-way.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "contact/Relationships.h"

namespace donors::contact {

class Group : public com::Object {
 public:
  std::int32_t id = 0, order = 0, donorCount = 0, donorGroupId = 0;
  std::string name, description;
  bool isDefault = false, visible = false, isNew = false, isDirty = false;

  std::string ObjectType() const { return "group"; }
  bool GetIsDirty() const { return isDirty; }
  void SetIsDirty(const com::Variant& v) { isDirty = v.ToBool(); }
  bool GetIsNew() const { return isNew; }
  void SetIsNew(bool v) { isNew = v, isDirty = true; }
  std::int32_t GetId() const { return id; }
  void SetId(const com::Variant& v) { id = v.ToInt32(), isDirty = true; }
  std::string GetName() const { return name; }
  void SetName(const com::Variant& v) { name = v.ToString(), isDirty = true; }
  std::string GetDescription() const { return description; }
  void SetDescription(const com::Variant& v) { description = v.ToString(), isDirty = true; }
  std::int32_t GetOrder() const { return order; }
  void SetOrder(const com::Variant& v) { order = v.ToInt32(), isDirty = true; }
  bool GetDefault() const { return isDefault; }
  void SetDefault(const com::Variant& v) { isDefault = v.ToBool(), isDirty = true; }
  bool GetVisible() const { return visible; }
  void SetVisible(const com::Variant& v) { visible = v.ToBool(), isDirty = true; }
  std::int32_t GetDonorCount() const { return donorCount; }
  void SetDonorCount(const com::Variant& v) { donorCount = v.ToInt32(), isDirty = true; }
  std::int32_t GetDonorGroupId() const { return donorGroupId; }
  void SetDonorGroupId(const com::Variant& v) { donorGroupId = v.ToInt32(), isDirty = true; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Group"; }
};

class GroupManage : public com::Object {
 public:
  com::Variant GetGroups(const com::Variant& DonorId);
  com::Variant GetGroup(std::int32_t id, const com::Variant& SetNew);
  std::int32_t GroupDonorCount(std::int32_t GroupId);
  com::Variant GetNewGroup();
  com::Variant InsertGroup(const com::Variant& oGroup, const com::Variant& HandleDuplicate,
                           const com::Variant& DuplicateMessage);
  com::Variant InsertDonorGroup(const com::Variant& oGroup, const com::Variant& DonorId,
                                const com::Variant& DisplayDuplicateError, const com::Variant& UpdateAggregates);
  bool UpdateGroup(const com::Variant& oGroup, const com::Variant& HandleDuplicate, const com::Variant& DuplicateMessage,
                   const com::Variant& UpdateAggregates);
  bool DeleteGroup(const com::Variant& oGroup, const com::Variant& UpdateAggregates);
  bool DeleteDonorGroup(const com::Variant& oGroup, std::int32_t DonorId, const com::Variant& UpdateAggregates);
  bool DeleteDonorGroups(std::int32_t DonorId, const com::Variant& UpdateAggregates);
  bool UpdateGroups(const com::Variant& oGroups, const com::Variant& HandleDuplicate,
                    const com::Variant& DuplicateMessage, const com::Variant& UpdateAggregates);
  bool UpdateDonorGroups(const com::Variant& oGroups, std::int32_t DonorId);
  bool UpdateDonorGroupsAggregates(std::int32_t DonorId, const com::Variant& Groups);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "GroupManage"; }

  // The two aggregate texts of a donor's groups, in order: "~4~~12~" and "Board, Friends"
  // (whole names only, at most 255 characters).
  static std::pair<std::string, std::string> AggregateTexts(const com::Variant& groups);

 private:
  // The donor's aggregate row made, or, when it is there already (the insert meets its key),
  // its group columns updated. An insert refused for another reason raises, or with
  // `tellRefusedInsert` is told and passed over.
  void WriteAggregates(std::int32_t donorId, const com::Variant& groups, bool tellRefusedInsert = false);
};

}  // namespace donors::contact
