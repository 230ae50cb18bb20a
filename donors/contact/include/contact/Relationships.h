// Relationships between donors and the lists that hold them. A relationship links two donors,
// each in a role of the role list (employee and employer, husband and wife, household member and
// household; a household is a donor of profile 3 whose members are linked this way). It is
// stored as two rows of donor_donor_relationships, the second mirroring the first, and every
// write of RelationshipManage writes both rows in one transaction.
//
// The keyed list EntityList holds a donor's Relationships, the RelationshipRoles and the Groups:
// items under "FK=<n>" (new items take -1, -2, … from Add with key 0), and the items removed
// since loading, for the save to delete. The relationship insert marks what it stored (IsNew and
// IsDirty false, the new id kept), so saving a donor's list twice inserts nothing twice; role
// and group savers leave the new marks, and no list save empties its deleted items.
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace donors::contact {

class EntityList : public com::Object {
 public:
  // Which list it is: the members each offers differ (relationships have no `Contains` and no
  // `ToString`; the roles' `ToString` takes no argument).
  enum class Members { Relationships, Roles, Groups };
  struct Kind {
    const char* className;
    bool keepNewOutOfDeleted;  // roles and groups: a never-stored item is simply dropped
    bool itemByKeyEmpty;       // roles and groups: a missing key answers Empty
    Members members;
  };
  explicit EntityList(const Kind& kind) : kind_(kind) {}

  void Add(const com::Variant& oObject, com::Variant& sKey);
  void Remove(const com::Variant& index);
  void RemoveByKey(const com::Variant& vntKey);
  com::Variant Item(const com::Variant& index) const;
  com::Variant ItemByKey(const com::Variant& vntKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  void RemoveAll();
  bool Contains(std::int32_t id) const { return items_->Exists("FK=" + std::to_string(id)); }
  com::ComPtr<com::Collection> DeletedItems() const { return deleted_; }
  // The names of the visible items (all with `showhidden`), joined by ", ".
  std::string ToString(const com::Variant& showhidden) const;
  // The roles' text: each visible name followed by ", ", the whole trimmed and its last comma
  // dropped.
  std::string RoleText() const;

  com::Collection& Items() { return *items_; }
  com::Collection& Deleted() { return *deleted_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kind_.className; }

 private:
  void TakeOut(std::size_t position);

  Kind kind_;
  com::ComPtr<com::Collection> items_ = com::MakeObject<com::Collection>();
  com::ComPtr<com::Collection> deleted_ = com::MakeObject<com::Collection>();
};

com::ComPtr<EntityList> NewRelationships();
com::ComPtr<EntityList> NewRelationshipRoles();
com::ComPtr<EntityList> NewGroups();

// One relationship as one of the two donors sees it.
class Relationship : public com::Object {
 public:
  std::int32_t id = 0, donorId = 0, donorRoleId = 0, donorRoleType = 0, relDonorId = 0, relDonorRoleId = 0,
               relDonorRoleType = 0, relDonorType = 0;
  std::string donorRole, relDonorRole, relDonorName, notes;
  bool isNew = false, isDirty = false;

  std::string ObjectType() const { return "Relationship"; }
  bool GetIsDirty() const { return isDirty; }
  void SetIsDirty(const com::Variant& v) { isDirty = v.ToBool(); }
  bool GetIsNew() const { return isNew; }
  void SetIsNew(bool v) { isNew = v, isDirty = true; }
  // Every setter marks the relationship dirty.
#define BV_WHOLE(Name, field)                      \
  std::int32_t Get##Name() const { return field; } \
  void Set##Name(const com::Variant& v) { field = v.ToInt32(), isDirty = true; }
#define BV_TEXT(Name, field)                      \
  std::string Get##Name() const { return field; } \
  void Set##Name(const com::Variant& v) { field = v.ToString(), isDirty = true; }
  BV_WHOLE(Id, id)
  BV_TEXT(Notes, notes)
  BV_TEXT(DonorRole, donorRole)
  BV_WHOLE(DonorRoleType, donorRoleType)
  BV_TEXT(RelDonorRole, relDonorRole)
  BV_WHOLE(RelDonorRoleType, relDonorRoleType)
  BV_WHOLE(RelDonorType, relDonorType)
  BV_WHOLE(RelDonorId, relDonorId)
  BV_WHOLE(RelDonorRoleId, relDonorRoleId)
  BV_TEXT(RelDonorName, relDonorName)
  BV_WHOLE(DonorRoleId, donorRoleId)
  BV_WHOLE(DonorId, donorId)

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Relationship"; }
};

class RelationshipManage : public com::Object {
 public:
  com::Variant GetRelationship(const com::Variant& RelationshipId);
  com::Variant GetRelationships(std::int32_t id);
  com::Variant GetNewRelationship();
  bool UpdateRelationships(const com::Variant& oRelationships);
  bool InsertRelationship(const com::Variant& oRelationship, const com::Variant& DisplayDuplicateMessage);
  bool UpdateRelationship(const com::Variant& oRelationship);
  bool DeleteRelationship(const com::Variant& oRelationship);
  bool DeleteDonorRelationships(const com::Variant& DonorId);
  std::int32_t GetRelationshipId(const com::Variant& DonorId, const com::Variant& RelatedDonorId,
                                 const com::Variant& DonorRoleId, const com::Variant& RelatedDonorRoleId);
  com::Variant RoleTypeToText(const com::Variant& roletype);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "RelationshipManage"; }

 private:
  bool Insert(Relationship& r, bool displayDuplicate);
  bool Update(Relationship& r);
  bool Delete(Relationship& r);
};

// A relationship role: its type (0 general, 1 work, 3 family), name, description, position and
// flags.
class RelationshipRole : public com::Object {
 public:
  std::int32_t id = 0, roletype = 0, order = 0;
  std::string name, description;
  bool isDefault = false, visible = false, isNew = false, isDirty = false;

  std::string ObjectType() const { return "listcategory"; }
  bool GetIsDirty() const { return isDirty; }
  void SetIsDirty(const com::Variant& v) { isDirty = v.ToBool(); }
  bool GetIsNew() const { return isNew; }
  void SetIsNew(const com::Variant& v) { isNew = v.ToBool(); }
  BV_WHOLE(Id, id)
  BV_WHOLE(Roletype, roletype)
  BV_TEXT(Name, name)
  BV_TEXT(Description, description)
  BV_WHOLE(Order, order)
  bool GetDefault() const { return isDefault; }
  void SetDefault(const com::Variant& v) { isDefault = v.ToBool(), isDirty = true; }
  bool GetVisible() const { return visible; }
  void SetVisible(const com::Variant& v) { visible = v.ToBool(), isDirty = true; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "RelationshipRole"; }
};

// The attribute manager of the donors module: the relationship roles. Its writers check no
// right (the settings page that edits roles checks its own); deleting a role removes it and the
// relationships that use it in one transaction.
class AttributeManage : public com::Object {
 public:
  com::Variant GetNewAttribute(const com::Variant& vKey);
  com::Variant GetRoles(const com::Variant& Visible, const com::Variant& roletype);
  com::Variant GetRole(std::int32_t id, const com::Variant& SetNew);
  bool UpdateRoles(const com::Variant& vRoles);
  bool UpdateRole(const com::Variant& vRole);
  bool InsertRole(const com::Variant& vRole);
  bool DeleteRole(const com::Variant& vRole);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "AttributeManage"; }
};

}  // namespace donors::contact

#undef BV_WHOLE
#undef BV_TEXT
