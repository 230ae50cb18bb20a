// The records of an event's parts and their lists: expenses, activities with their reservation
// fields, reservations with the activities booked on them, participants with their invitation
// groups, and tasks. Each record follows one pattern (kit/FieldRecord.h): typed fields behind
// properties, IsNew, IsDirty and Id, and the add-in's own setters SetIsNew, SetIsDirty, SetId.
// The saves write a changed record only, so every field an edit can change is tracked (a
// participant's notes, a booked activity's quantity, price and activity), and so are edits made
// in place on an activity's reservation fields and on a booked activity's answers. The ids of
// the event a reservation or a participant belongs to are given when it is made and not
// tracked. The lists stand on the add-in's keyed collection
// and add their totals.
//
// The records reach the events data access (EventsManage, on the add-in's services object)
// only to load what they show on first use: an activity's reservations, a reservation's
// activities, a participant's groups, the activity of a booked line (once per activity and
// call), and a reservation's gifts through the donations module.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>
#include <string>

#include "com/collection.h"
#include "kit/FieldRecord.h"
#include "kit/KeyedCollection.h"

namespace events {

// ---- expenses ----

class cEventExpense : public kit::FieldRecord {
 public:
  cEventExpense();
  const com::DispatchTable& Table() const override;
};

class cEventExpenses : public kit::KeyedCollection {
 public:
  cEventExpenses() : KeyedCollection("cEventExpenses", "Description") {}
  com::Currency Total() const;
  const com::DispatchTable& Table() const override;
};

// ---- activities and reservation fields ----

class cEventActivityReservationItem : public kit::FieldRecord {
 public:
  cEventActivityReservationItem();
  const com::DispatchTable& Table() const override;
};

class cEventActivityReservationField : public kit::FieldRecord {
 public:
  cEventActivityReservationField();
  com::ComPtr<com::Collection> ListItems();
  void SetListItems(const com::Variant& items);
  // Adds a choice under its name; a name already there (in any case) sets `Duplicate`.
  void AddListItem(const com::Variant& Name, const com::Variant& Visible, com::Variant& Duplicate);
  std::string FieldTypeString() const;
  void CopyFrom(const com::Variant& Master);
  // The field's content as one text (to tell whether it changed).
  std::string Fingerprint();
  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<com::Collection> listItems_;
};

class cEventReservationActivityField : public kit::FieldRecord {
 public:
  cEventReservationActivityField();
  const com::DispatchTable& Table() const override;
};

class cEventActivity : public kit::FieldRecord {
 public:
  cEventActivity();
  std::int32_t QuantityInUse(const com::Variant& ReservationActivityId, const com::Variant& ReservationId);
  com::ComPtr<com::Collection> ReservationFields();
  void SetReservationFields(const com::Variant& fields);
  std::string ReservationFieldSummary();
  bool ReservationsLoaded() const { return reservations_.IsObject(); }
  com::Variant Reservations();
  const com::DispatchTable& Table() const override;

 protected:
  bool ChildrenChanged() const override;
  void ChildrenCleaned() override;

 private:
  std::string FieldsFingerprint() const;
  com::ComPtr<com::Collection> fields_;
  std::string cleanFields_;
  com::Variant reservations_;
};

class cEventActivities : public kit::KeyedCollection {
 public:
  cEventActivities() : KeyedCollection("cEventActivities", "Name") {}
  com::Currency PotentialRevenue() const;
  const com::DispatchTable& Table() const override;
};

// ---- reservations ----

class cEventReservation : public kit::FieldRecord {
 public:
  cEventReservation();
  bool ActivitiesLoaded() const { return activities_.IsObject(); }
  com::Variant Activities();
  com::Variant ResetPayments() {
    payments_.Clear();
    return {};
  }
  com::Variant Payments();
  com::Variant DonationPaymentsAmount();
  com::Variant TotalPaid();
  const com::DispatchTable& Table() const override;

 private:
  com::Variant activities_, payments_;
};

class cEventReservations : public kit::KeyedCollection {
 public:
  cEventReservations() : KeyedCollection("cEventReservations", "Description") {}
  com::Currency TotalExpected() const;
  com::Currency TotalPaid() const;
  com::Currency TotalSponsorship() const;
  std::int32_t TotalActivities() const;
  const com::DispatchTable& Table() const override;
};

class cEventReservationActivity : public kit::FieldRecord {
 public:
  cEventReservationActivity();
  com::ComPtr<com::Collection> ReservationFieldValues();
  void SetReservationFieldValues(const com::Variant& values);
  bool GetSponsorship();
  void SetSponsorship(const com::Variant& value);
  void CopyFrom(const com::Variant& Master);
  const com::DispatchTable& Table() const override;

 protected:
  bool ChildrenChanged() const override;
  void ChildrenCleaned() override;

 private:
  std::string ValuesFingerprint() const;
  com::ComPtr<com::Collection> values_;
  std::string cleanValues_;
  std::optional<bool> sponsorship_;
};

// The activities of one call's lines, each looked up once (EventsManage.GetEventActivity). A
// look-up made while another is alive (an event's reservations totalling their lines) shares
// the outer one's, so an activity is looked up once for the whole call.
class ActivityLookup {
 public:
  ActivityLookup();
  ~ActivityLookup();
  ActivityLookup(const ActivityLookup&) = delete;
  ActivityLookup& operator=(const ActivityLookup&) = delete;
  com::Variant Find(std::int32_t activityId);

 private:
  ActivityLookup* outer_;
  std::map<std::int32_t, com::Variant> found_;
};

class cEventReservationActivities : public kit::KeyedCollection {
 public:
  cEventReservationActivities() : KeyedCollection("cEventReservationActivities", "ActivityName") {}
  com::Currency TotalExpected() const;
  com::Currency TotalSponsorship() const;
  // ToString joins the names of the lines' activities; lines whose activity is gone add nothing.
  std::vector<std::optional<std::string>> Texts() const override;
  const com::DispatchTable& Table() const override;
};

// ---- participants ----

class cEventParticipant : public kit::FieldRecord {
 public:
  cEventParticipant();
  std::string StatusText() const;
  bool InvitationGroupsLoaded() const { return groups_.IsObject(); }
  com::Variant InvitationGroups();
  // Adds the invitation group. Values that do not convert fail the call; nothing after them is
  // reported (Contains tells whether the group is there).
  void AddInvitationGroup(const com::Variant& InvitationGroupId, const com::Variant& Name);
  void SetParticipantName(const com::Variant& name) { Store("ParticipantName", name); }
  const com::DispatchTable& Table() const override;

 private:
  com::Variant groups_;
};

class cEventParticipants : public kit::KeyedCollection {
 public:
  cEventParticipants() : KeyedCollection("cEventParticipants", "ParticipantName") {}
  std::int32_t TotalAttended() const;
  std::int32_t TotalInvited() const;
  std::int32_t TotalDeclined() const;
  std::int32_t TotalAccepted() const;
  const com::DispatchTable& Table() const override;

 private:
  // The items whose `field` passes `test`. An item that is no participant is read late-bound,
  // so one without the field fails the count rather than counting as none.
  std::int32_t CountWhere(const char* field, bool (*test)(const com::Variant&)) const;
};

class cEventParticipantGroup : public kit::FieldRecord {
 public:
  cEventParticipantGroup();
  const com::DispatchTable& Table() const override;
};

class cEventParticipantGroups : public kit::KeyedCollection {
 public:
  cEventParticipantGroups() : KeyedCollection("cEventParticipantGroups", "Name") {}
  bool Contains(std::int32_t GroupId) const;
  const com::DispatchTable& Table() const override;
};

// ---- tasks ----

class cEventTask : public kit::FieldRecord {
 public:
  cEventTask();
  const com::DispatchTable& Table() const override;
};

class cEventTasks : public kit::KeyedCollection {
 public:
  cEventTasks() : KeyedCollection("cEventTasks", "Name") {}
  const com::DispatchTable& Table() const override;
};

}  // namespace events
