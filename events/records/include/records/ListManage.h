// ListManage: the manager of the events add-in's five lookup lists (categories, statuses,
// locations, coordinators, invitation groups) and the reader of attribute value tables. It
// makes new entries, loads one entry or a whole list, and saves and deletes entries one by one
// or a whole edited list at once, in both database dialects.
//
// The settings pages that edit the lists are the ones guarded by the right settings/events;
// the manager itself asks for no right. An insert reads the new key back and leaves
// the entry stored (IsNew cleared, IsDirty as it was), so saving it again updates it. A delete (the
// entry's row and the events' references to it) and a whole-list save (deletions first, then
// the entries) are one transaction each, stopping at the first failure, which is reported and
// leaves nothing written (a list's new entries stay new); only a new coordinator's failed insert is not reported but goes on to
// the caller. A new coordinator whose donor another user holds, or whose donor is gone, is not
// written and the list's other entries are. The one table a caller names (GetAttributeValues) must be an
// identifier. Coordinators are read with their description.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "records/Lookups.h"

namespace events {

class ListManage : public com::Object {
 public:
  com::Variant GetNewItem(const std::string& Key);
  com::Variant GetEventCategory(const com::Variant& Id) { return GetOne(LookupKind::Category, Id); }
  com::Variant GetEventStatus(const com::Variant& Id) { return GetOne(LookupKind::Status, Id); }
  com::Variant GetEventLocation(const com::Variant& Id) { return GetOne(LookupKind::Location, Id); }
  com::Variant GetEventCoordinator(const com::Variant& Id) { return GetOne(LookupKind::Coordinator, Id); }
  com::Variant GetEventInvitationGroup(const com::Variant& Id) { return GetOne(LookupKind::InvitationGroup, Id); }
  com::Variant GetEventCategories(const com::Variant& IncludeHidden) { return GetList(LookupKind::Category, IncludeHidden); }
  com::Variant GetEventStatuses(const com::Variant& IncludeHidden) { return GetList(LookupKind::Status, IncludeHidden); }
  com::Variant GetEventLocations(const com::Variant& IncludeHidden) { return GetList(LookupKind::Location, IncludeHidden); }
  com::Variant GetEventCoordinators(const com::Variant& IncludeHidden) {
    return GetList(LookupKind::Coordinator, IncludeHidden);
  }
  com::Variant GetEventInvitationGroups(const com::Variant& IncludeHidden) {
    return GetList(LookupKind::InvitationGroup, IncludeHidden);
  }
  com::Variant GetAttributeValues(const std::string& table, const com::Variant& AttributeName,
                                  const com::Variant& IncludeHidden);
  // One entry of the list `kind`: saved (true when a statement ran) or deleted (true when
  // deleted); an entry of another list is a type mismatch.
  bool UpdateItem(LookupKind kind, const com::Variant& item);
  bool DeleteItem(LookupKind kind, const com::Variant& item);
  // A whole edited list: its deleted entries, then its entries, in one transaction (false when
  // undone). The interface's whole-list saves answer nothing.
  bool UpdateList(LookupKind kind, const com::Variant& list);

  bool UpdateEventCategory(const com::Variant& v) { return UpdateItem(LookupKind::Category, v); }
  bool DeleteEventCategory(const com::Variant& v) { return DeleteItem(LookupKind::Category, v); }
  void UpdateEventCategories(const com::Variant& v) { UpdateList(LookupKind::Category, v); }
  bool UpdateEventStatus(const com::Variant& v) { return UpdateItem(LookupKind::Status, v); }
  bool DeleteEventStatus(const com::Variant& v) { return DeleteItem(LookupKind::Status, v); }
  void UpdateEventStatuses(const com::Variant& v) { UpdateList(LookupKind::Status, v); }
  bool UpdateEventLocation(const com::Variant& v) { return UpdateItem(LookupKind::Location, v); }
  bool DeleteEventLocation(const com::Variant& v) { return DeleteItem(LookupKind::Location, v); }
  void UpdateEventLocations(const com::Variant& v) { UpdateList(LookupKind::Location, v); }
  bool UpdateEventCoordinator(const com::Variant& v) { return UpdateItem(LookupKind::Coordinator, v); }
  bool DeleteEventCoordinator(const com::Variant& v) { return DeleteItem(LookupKind::Coordinator, v); }
  void UpdateEventCoordinators(const com::Variant& v) { UpdateList(LookupKind::Coordinator, v); }
  bool UpdateEventInvitationGroup(const com::Variant& v) { return UpdateItem(LookupKind::InvitationGroup, v); }
  bool DeleteEventInvitationGroup(const com::Variant& v) { return DeleteItem(LookupKind::InvitationGroup, v); }
  void UpdateEventInvitationGroups(const com::Variant& v) { UpdateList(LookupKind::InvitationGroup, v); }

  // The coordinator entry of a donor taken out of the events: removed with the events'
  // references to it, without the settings right; a failure is told as a coordinator's delete
  // is and goes on to the caller (the donor's removal, which it ends).
  void DeleteCoordinatorOfDonor(std::int32_t donorId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListManage"; }

 private:
  com::Variant GetOne(LookupKind kind, const com::Variant& id);
  com::Variant GetList(LookupKind kind, const com::Variant& includeHidden);
  // Runs `work` in one document transaction; a failure is reported with `prefix` and the
  // entry's name and answers false.
  template <class F>
  bool Guarded(const std::string& prefix, const std::string& name, F&& work);
  bool Save(LookupRecord& r);
  void Delete(LookupRecord& r);
  // A new coordinator's donor: locked (held in `lock` until the entry is written) and stored.
  // False when another user holds the donor (the core shows its lock message) or it is gone.
  static bool DonorReady(const LookupRecord& r, com::Variant& lock);
};

}  // namespace events
