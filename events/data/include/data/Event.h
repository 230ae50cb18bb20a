// The event record (cEvent), its collection (cEvents) and the criteria of the event search
// (cEventsCriteria).
//
// cEvent is one row of events_event_info: typed fields (kit/FieldRecord.h) behind properties of
// the column names, the open or closed state kept in memory only, the date-times split into the
// parts the event forms show (date, time, two-digit hour on a 12-hour clock, minute, AM or PM;
// a date-time at midnight stands for a date alone, so its time parts are empty), and the event's
// part records (activities, participants and their groups, expenses, reservations, booked
// activities, sponsorships, tasks), each loaded once through EventsManage on first read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/object.h"
#include "kit/FieldRecord.h"
#include "kit/KeyedCollection.h"

namespace events {

enum EventStates : std::int32_t { stateOpenEvent = 1, stateClosedEvent = 8 };

// The actions the managers' IsValid...Action checks take; written EventsActions::Edit at the
// uses, so the bare words never read as the verbs of the same names.
enum EventsActions : std::int32_t {
  Create = 1,
  Edit = 2,
  View = 3,
  Delete = 4,
  EditReservationFields = 5,
  EditReservationActivities = 6,
  CompleteTask = 7,
  AddReservation = 8,
  ViewDonor = 9,
  Copy = 10,
};

class cEvent : public kit::FieldRecord {
 public:
  // The part collections an event loads on first use, in the order of `loaded_`.
  enum Section { kActivities, kParticipants, kGroups, kExpenses, kReservations, kLines, kSponsorships, kTasks, kParts };

  cEvent();

  // IsNew answers 1 (open) whatever was assigned.
  std::int32_t State() const { return IsNew() ? stateOpenEvent : state_; }
  void SetState(const com::Variant& v) { state_ = v.Deref().ToInt32(); }
  std::string StateString() const;

  // The parts of a date-time field ("StartDateTime", ...): Empty where the field holds none.
  com::Variant DatePart(const char* field) const;
  com::Variant TimePart(const char* field) const;
  com::Variant HourPart(const char* field) const;
  com::Variant MinutePart(const char* field) const;
  com::Variant AmPmPart(const char* field) const;

  // The members that answer them (one per date-time: 0 start, 1 end, 2 reply-by).
  template <int Which, int Kind>
  com::Variant Derived() const;

  // A loader that failed answers Nothing: then nothing is held and the next read loads again.
  bool Loaded(Section p) const { return parts_[p].IsObject() && !parts_[p].IsNothing(); }
  template <int P>
  bool LoadedFlag() const { return Loaded(static_cast<Section>(P)); }
  template <int P>
  com::Variant Collection() { return PartCollection(static_cast<Section>(P)); }
  com::Variant Participants(const com::Variant& Reload);
  com::Variant ParticipantInvitationGroups(const com::Variant& Reload);
  // The part collection, loaded through EventsManage when none is held (`reload` drops it first).
  com::Variant PartCollection(Section p, bool reload = false);

  // ---- figures (src/EventFigures.cpp) ----
  // The revenue, expense, reservation, sponsorship and attendance totals (from the view of the
  // events' figures, vw_events_events) and the summary of the event's gifts and pledges with
  // their record set, each set loaded on the first read of one of its values and then held;
  // assigning AggregatesLoaded false makes the next read load the totals again.
  bool AggregatesLoaded() const { return aggregatesLoaded_; }
  void SetAggregatesLoaded(const com::Variant& v) { aggregatesLoaded_ = v.Deref().ToBool(); }
  template <int F>
  com::Variant AggregateFigure();
  template <int F>
  com::Variant SummaryFigure();
  static const com::DispatchTable& FigureMembers();

  const com::DispatchTable& Table() const override;
  // The number of one of the event's own members: the fields keep their numbers, and every
  // other member sits in the gap behind the field it follows in the interface.
  static com::DISPID SlotOf(std::string_view member);

 private:
  void LoadAggregates();
  void LoadDonationSummary();

  std::int32_t state_ = 0;
  com::Variant parts_[kParts];
  bool aggregatesLoaded_ = false, summaryLoaded_ = false;
  std::vector<com::Variant> aggregates_, summary_;  // filled when first loaded
};

class cEvents : public kit::KeyedCollection {
 public:
  cEvents() : KeyedCollection("cEvents", "Name") {}
  const com::DispatchTable& Table() const override;
};

// The event search's criteria: public variant fields, each Empty (no condition) until assigned.
// CustomWhere and CustomOrderBy are SQL written by the module's own code from fixed text and
// literals; they are never built from page or user input.
class cEventsCriteria : public com::Object {
 public:
  static constexpr const char* kFields[] = {"EventId",      "FKLocationId",    "FKCategoryId",   "FKStatusId",
                                            "FKCoordinatorId", "FKCampaignId", "FKAppealId",     "SearchString",
                                            "IncludeDeleted",  "CustomWhere",  "CustomOrderBy",  "MaxRows",
                                            "FKFundId"};
  cEventsCriteria();
  com::Variant& Field(std::string_view name);
  const com::Variant& Field(std::string_view name) const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "cEventsCriteria"; }

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  std::vector<com::Variant> values_;
};

}  // namespace events
