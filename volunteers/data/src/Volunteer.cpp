// The volunteer profile record (see volunteers/Volunteer.h).
#include "volunteers/Volunteer.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/Schedule.h"
#include "volunteers/Services.h"

namespace volunteers {

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

// Names for the last two members of a FieldDef. Where a field is read-only but tracked, the third
// member has to be spelled out as true to reach the fourth.
constexpr bool kUntracked = false, kReadOnly = true;

// FKScreenUserId marks the end of the profile's own fields: Table counts the slots of the
// sub-lists from it by name, so moving it moves them as well.
constexpr FieldDef kVolunteerFields[] = {{"FKManagerId", FieldType::Int32},
                                         {"FKDonorId", FieldType::Int32, true, kReadOnly},
                                         {"Status", FieldType::Int32},
                                         {"Notes", FieldType::Text},
                                         {"ScreenDate", FieldType::Date, true, kReadOnly},
                                         {"ScreenResult", FieldType::Bool, true, kReadOnly},
                                         {"ScreenNote", FieldType::Text, true, kReadOnly},
                                         {"FKScreenUserId", FieldType::Int32, true, kReadOnly},
                                         {"Display", FieldType::Text, true, kReadOnly},
                                         {"PrimaryPhone", FieldType::Text, true, kReadOnly},
                                         {"PrimaryEmail", FieldType::Text, true, kReadOnly},
                                         {"Manager", FieldType::Text, true, kReadOnly},
                                         {"Deleted", FieldType::Bool, kUntracked, kReadOnly},
                                         {"CreateUser", FieldType::Int32, kUntracked},
                                         {"CreateDate", FieldType::Date, kUntracked},
                                         {"LastUpdateUser", FieldType::Int32, kUntracked},
                                         {"LastUpdateDate", FieldType::Date, kUntracked}};

// The manager is looked up by name at each use and not held by the record.
com::Variant VolunteerManage() { return Service("VolunteerManage"); }

}  // namespace

cVolunteer::cVolunteer() : FieldRecord("cVolunteer", kVolunteerFields) {}

// The order of the tests decides which state wins. A new record is no volunteer whatever its
// fields say, a missing screening outranks the status, and an inactive status outranks the
// screening result. So a screened, inactive profile with a failed result answers inactive, not
// rejected.
std::int32_t cVolunteer::State() const {
  if (IsNew()) return stateNotAVolunteer;
  if (!Screened()) return stateUnscreenedVolunteer;
  if (Int("Status") == statusVolunteerInactive) return stateInactiveVolunteer;
  return Flag("ScreenResult") ? stateAvailableVolunteer : stateRejectedVolunteer;
}

std::string cVolunteer::StateString() const {
  switch (State()) {
    case stateNotAVolunteer: return "Not A Volunteer";
    case stateUnscreenedVolunteer: return "Unscreened";
    case stateAvailableVolunteer: return "Available";
    case stateInactiveVolunteer: return "Inactive";
    case stateRejectedVolunteer: return "Rejected";
    // A state without wording shows as empty text.
    default: return {};
  }
}

// Gives the slot behind a list's name, ignoring case, so that SetInternal can write to it. Skills
// is not among them, and like any other name it answers null.
com::Variant* cVolunteer::List(std::string_view name) {
  if (com::EqualsNoCase(name, "Assignments")) return &assignments_;
  if (com::EqualsNoCase(name, "Hours")) return &hours_;
  if (com::EqualsNoCase(name, "Schedules")) return &schedules_;
  return nullptr;
}

// Tells whether a list is already held without fetching it, which reading the property would do.
// The name must be Skills or one of the three that List knows, because the pointer is used without
// a test. The cast only serves to reach List; nothing is changed.
bool cVolunteer::Holds(std::string_view list) const {
  if (com::EqualsNoCase(list, "Skills")) return skills_.IsObject();
  return const_cast<cVolunteer*>(this)->List(list)->IsObject();
}

// A failed fetch reaches the reader and leaves nothing held, so the next read tries again.
com::Variant cVolunteer::Assignments() {
  // The first read fetches the list and keeps it, so later reads return the same object. Hours and
  // Schedules work the same way.
  if (!assignments_.IsObject()) assignments_ = com::Call(VolunteerManage(), "GetAssignments", Int("FKDonorId"));
  return assignments_;
}

com::Variant cVolunteer::Hours() {
  if (!hours_.IsObject()) hours_ = com::Call(VolunteerManage(), "GetHours", Int("FKDonorId"));
  return hours_;
}

com::Variant cVolunteer::Schedules() {
  if (!schedules_.IsObject()) schedules_ = com::Call(VolunteerManage(), "GetSchedules", Int("FKDonorId"));
  return schedules_;
}

com::Variant cVolunteer::Skills(const com::Variant& IncludeHidden) {
  // IncludeHidden counts only for the read that fetches. Once a tree is held, later calls get that
  // same tree, whatever they pass.
  if (!skills_.IsObject()) {
    // A missing argument is tested first so that it reads as false and is not converted.
    const bool hidden = !IncludeHidden.Deref().IsMissing() && IncludeHidden.Deref().ToBool();
    skills_ = com::Call(VolunteerManage(), "GetSkills", Int("FKDonorId"), hidden);
  }
  return skills_;
}

com::Variant cVolunteer::GetNewSchedule() {
  // The schedule's constructor has already set an interval of 1 and flagged all seven days, so
  // only the new mark and the owner are added here.
  auto s = com::MakeObject<cSchedule>();
  s->SetIsNew(com::Variant(true));
  // The owner goes in through the schedule's own property, which marks it changed.
  s->Put("FKEntityId", com::Variant(Int("FKDonorId")));
  // The schedule is not added to the held Schedules; that is left to the caller.
  return com::Variant(s.get());
}

void cVolunteer::SetInternal(std::string_view name, const com::Variant& value) {
  if (com::Variant* list = List(name)) {
    // Each list is held as its own collection class; any other value is a type mismatch.
    const com::Variant& v = value.Deref();
    // Anything that is not a live object becomes a null pointer. A dynamic_cast of null gives
    // null, so such a value fails the test below without a case of its own.
    com::IDispatch* d = v.IsObject() && !v.IsNothing() ? v.RawDispatch() : nullptr;
    const bool fits = list == &assignments_ ? dynamic_cast<cAssignments*>(d) != nullptr
                      : list == &hours_     ? dynamic_cast<cHours*>(d) != nullptr
                                            : dynamic_cast<cSchedules*>(d) != nullptr;
    if (!fits) com::RaiseTypeMismatch("cVolunteer");
    *list = v;
    // Lists are stored outside the record's fields and return before PutInternal, so the change
    // has to be marked here.
    MarkDirty();
    return;
  }
  // Names that List does not know, Skills among them, are handled as ordinary fields.
  PutInternal(name, value);
}

// The interface's order: the state members, the profile's own fields up to FKScreenUserId, the
// sub-lists, then the donor's display values and the audit fields.
const com::DispatchTable& cVolunteer::Table() const {
  using V = cVolunteer;
  // Slots are counted from FKScreenUserId and not from the last field, which puts the sub-lists
  // ahead of the display values.
  const auto after = [](int place) { return SlotAfter(kVolunteerFields, "FKScreenUserId", place); };
  static const auto t = com::DispatchTable::Build<V>("cVolunteer")
                            .Inherit(StateMembers())
                            .Get("State", &V::State)
                            .Get("StateString", &V::StateString)
                            .Get("Screened", &V::Screened)
                            .Get("Assignments", &V::Assignments, after(1))
                            .Get("Hours", &V::Hours, after(2))
                            .Method("GetNewSchedule", &V::GetNewSchedule, after(3))
                            .Get("Schedules", &V::Schedules, after(4))
                            .Get("Skills", &V::Skills, after(5))
                            .Done();
  return t;
}

}  // namespace volunteers
