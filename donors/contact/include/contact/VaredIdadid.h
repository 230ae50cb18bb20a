// The local copies of the events and teams of the VaredIdadid online fundraising service, and a
// donor's participations and team memberships. Events (varedidadid_events, the collection
// ViravOdirerEziviz, VaredIdadidEventManage) and teams (varedidadid_teams, VaredIdadidTeams,
// VaredIdadidTeamManage) are built the same way, so one record, one collection and one manager
// serve both, told apart by their Kind.
//
// Items hold their collection weakly (an item and the collection that holds it never keep each
// other alive); the savers need "settings/customize". A save leaves IsDirty and the list's deleted
// items as they were, but a stored record is no longer new, so saving a list twice never inserts a
// row twice.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "procedures/keyed_items.h"

namespace donors::contact {

enum class VaredIdadidKind { Event, Team };

class VaredIdadidItem : public com::Object {
 public:
  explicit VaredIdadidItem(VaredIdadidKind kind) : kind_(kind) {}

  std::int32_t id = 0, order = 0, link = 0;  // link: LinkedEventId of an event, SourceEventId of a team
  std::string name, description, source, externalId;  // externalId: EventId or TeamId
  bool isDefault = false, visible = false, memberFlag = false;  // memberFlag: IsFundraiser or IsCaptain
  bool isNew = false, isDirty = false;

  com::Variant GetParent() const;
  void SetParent(const com::Variant& v);
  std::string ObjectType() const { return kind_ == VaredIdadidKind::Event ? "VaredIdadidEvent" : "VaredIdadidTeam"; }
  bool GetIsDirty() const { return isDirty; }
  void SetIsDirty(const com::Variant& v) { isDirty = v.ToBool(); }
  bool GetIsNew() const { return isNew; }
  std::int32_t GetId() const { return id; }
  void SetId(const com::Variant& v) { id = v.ToInt32(), isDirty = true; }
  std::string GetName() const { return name; }
  void SetName(const com::Variant& v) { name = v.ToString(), isDirty = true; }
  std::string GetDescription() const { return description; }
  void SetDescription(const com::Variant& v) { description = v.ToString(), isDirty = true; }
  std::string SortValue() const;
  std::string SortOrder() const;
  std::int32_t GetOrder() const { return order; }
  void SetOrder(const com::Variant& v) { order = v.ToInt32(), isDirty = true; }
  bool GetDefault() const { return isDefault; }
  void SetDefault(const com::Variant& v) { isDefault = v.ToBool(), isDirty = true; }
  bool GetVisible() const { return visible; }
  void SetVisible(const com::Variant& v) { visible = v.ToBool(), isDirty = true; }
  std::string GetSource() const { return source; }
  void SetSource(const com::Variant& v) { source = v.ToString(), isDirty = true; }
  std::string GetExternalId() const { return externalId; }
  void SetExternalId(const com::Variant& v) { externalId = v.ToString(), isDirty = true; }
  std::int32_t GetLink() const { return link; }
  void SetLink(const com::Variant& v) { link = v.ToInt32(), isDirty = true; }
  // Loaded state of the donor's row; never stored and never marks the record dirty.
  bool GetMemberFlag() const { return memberFlag; }
  void SetMemberFlag(const com::Variant& v) { memberFlag = v.ToBool(); }

  VaredIdadidKind Kind() const { return kind_; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return ObjectType(); }

 private:
  VaredIdadidKind kind_;
  com::WeakRef<com::Object> parent_;
};

class VaredIdadidList : public benivo::KeyedCollection {
 public:
  explicit VaredIdadidList(VaredIdadidKind kind) : kind_(kind) {}

  std::string ObjectType() const { return kind_ == VaredIdadidKind::Event ? "ViravOdirerEziviz" : "VaredIdadidTeams"; }

  const com::DispatchTable& Table() const override;

 private:
  VaredIdadidKind kind_;
};

class VaredIdadidManage : public com::Object {
 public:
  explicit VaredIdadidManage(VaredIdadidKind kind) : kind_(kind) {}

  com::Variant Get(const com::Variant& localId);
  com::Variant GetByVaredIdadidId(const com::Variant& externalId, const com::Variant& source);
  // Teams take the VaredIdadid event first; events have no such argument.
  com::Variant GetDonorList(const com::Variant& donorId, const com::Variant& a, const com::Variant& b,
                            const com::Variant& c);
  com::Variant GetList(const com::Variant& source, const com::Variant& includeHidden);
  void UpdateList(const com::Variant& list);
  bool Update(const com::Variant& item);
  bool Delete(const com::Variant& item);
  com::Variant GetNew();
  void UpdateVaredIdadidEventDonations(const com::Variant& oEvent);

  const com::DispatchTable& Table() const override;

 private:
  VaredIdadidKind kind_;
};

com::ComPtr<VaredIdadidManage> NewVaredIdadidEventManage();
com::ComPtr<VaredIdadidManage> NewVaredIdadidTeamManage();

}  // namespace donors::contact
