// The event record, its collection and the search criteria (see data/Event.h).
#include "data/Event.h"

#include <cmath>
#include <span>
#include <stdexcept>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/Common.h"
#include "procedures/field_members.h"

namespace events {

namespace {

using kit::FieldDef;
using kit::FieldType;

// Describes an event to late-bound callers: the stored fields come from one table, and the
// computed members are numbered into the gaps behind those fields. A name passes through SlotOf to
// its dispatch id when Table is first built, so the name lists and the field table have to agree.
// The date parts are worked out afresh from the stored date-times at each read, while the part
// collections are fetched through EventsManage and kept until a reload. The search criteria work
// differently: a plain array of values whose names are resolved at run time.
constexpr bool kUntracked = false, kReadOnly = true;

// The order matters: a member's slot is counted from its field's place in this table, so moving or
// inserting a field shifts the ids behind it. Id is the one field marked read-only here, and it
// shares the untracked mark with the four create and update stamps.
constexpr FieldDef kEventFields[] = {{"Id", FieldType::Int32, kUntracked, kReadOnly},
                                     {"Name", FieldType::Text},
                                     {"Description", FieldType::Text},
                                     {"FKLocationId", FieldType::Int32},
                                     {"StartDateTime", FieldType::Date},
                                     {"EndDateTime", FieldType::Date},
                                     {"RSVPDateTime", FieldType::Date},
                                     {"MaxCapacity", FieldType::Int32},
                                     {"MinCapacity", FieldType::Int32},
                                     {"FKCategoryId", FieldType::Int32},
                                     {"FKStatusId", FieldType::Int32},
                                     {"FKCoordinatorId", FieldType::Int32},
                                     {"RevenueGoal", FieldType::Currency},
                                     {"AttendanceGoal", FieldType::Int32},
                                     {"FKCampaignId", FieldType::Int32},
                                     {"FKAppealId", FieldType::Int32},
                                     {"Notes", FieldType::Text},
                                     {"CreateUser", FieldType::Int32, kUntracked},
                                     {"CreateDate", FieldType::Date, kUntracked},
                                     {"LastUpdateUser", FieldType::Int32, kUntracked},
                                     {"LastUpdateDate", FieldType::Date, kUntracked},
                                     {"FKFundId", FieldType::Int32}};

// Derived picks from this list by index: 0 start, 1 end, 2 RSVP. Each name must end in the eight
// letters "DateTime", because SlotOf cuts that many off to get the prefix of the part names.
constexpr const char* kDateFields[] = {"StartDateTime", "EndDateTime", "RSVPDateTime"};

// The event's own members that stand between fields, in their order behind the field before
// them (the parts of each date-time follow it: Date, Time, Hour, Minute, AMPM).
constexpr const char* kDatePartNames[] = {"Date", "Time", "Hour", "Minute", "AMPM"};
// Position decides the slot: the first name takes offset 1 behind Notes and "Participants", the
// fourth, takes offset 4. Inserting a name in the middle therefore renumbers those after it.
constexpr const char* kAfterNotes[] = {"ActivitiesLoaded",   "Activities",       "ParticipantsLoaded",
                                       "Participants",       "ExpensesLoaded",   "Expenses",
                                       "ReservationsLoaded", "Reservations",     "SponsorshipsLoaded",
                                       "Sponsorships",       "TasksLoaded",      "Tasks",
                                       "PotentialRevenue",   "CurrentRevenue",   "TotalExpenses"};
// The longest of the lists with 19 names, so it is the first to outgrow the gap when members are
// added.
constexpr const char* kAfterAudit[] = {"ExpectedRevenue",
                                       "OutstandingRevenue",
                                       "NetRevenue",
                                       "NumberSponsorshipsReserved",
                                       "SponsorshipsRevenue",
                                       "NumberReservations",
                                       "NumberActivities",
                                       "NumberSponsorships",
                                       "NumberParticipants",
                                       "NumberInvited",
                                       "NumberAccepted",
                                       "NumberDeclined",
                                       "NumberAttended",
                                       "ReservationActivitiesLoaded",
                                       "ReservationActivities",
                                       "ParticipantInvitationGroupsLoaded",
                                       "ParticipantInvitationGroups",
                                       "AggregatesLoaded",
                                       "NumberReservationActivities"};
// These follow the last field of kEventFields, so no further field's slot comes behind them.
constexpr const char* kAfterFund[] = {"hasDonations",    "receivedAmount",   "numberDonations",     "averageDonation",
                                      "largestDonation", "totalPledged",     "numberPledges",       "averagePledge",
                                      "largestPledge",   "donationRecordSet", "PledgesExpected",    "PledgesReceived",
                                      "PledgesOutstanding", "TotalExpected", "ReservationsRevenue", "DonationsRevenue"};
// The comparison is strict because the offsets start at 1: a list of n names uses offsets 1 to n,
// and an offset equal to kSlotsPerField would already be the next field's own slot.
static_assert(std::size(kAfterNotes) < kit::FieldRecord::kSlotsPerField &&
                  std::size(kAfterAudit) < kit::FieldRecord::kSlotsPerField &&
                  std::size(kDatePartNames) < kit::FieldRecord::kSlotsPerField,
              "the members between two fields fit in the gap behind the first");

// Ties a run of member names to the field in front of it, so that SlotOf can search the runs in
// one loop.
struct Group {
  const char* field;  // the field the group follows
  std::span<const char* const> members;
};
// Each field named here must exist in kEventFields, since SlotOf hands it to SlotAfter as the
// starting point.
constexpr Group kMemberGroups[] = {{"Notes", kAfterNotes}, {"LastUpdateDate", kAfterAudit}, {"FKFundId", kAfterFund}};

// The loaders of the part collections, with the event's id as their argument.
constexpr const char* kLoaders[cEvent::kParts] = {
    "GetEventActivities",   "GetEventParticipants",          "GetEventParticipantInvitationGroups",
    "GetEventExpenses",     "GetEventReservations",          "GetEventReservationActivities",
    "GetEventSponsorships", "GetEventTasks"};

// A date-time split to the whole second: its day number and the seconds of its time of day.
struct Split {
  // A whole number, negative for dates before 30 December 1899.
  double day;
  // From 0 to 86399; a full 86400 is carried into the day.
  std::int32_t seconds;
};

// Every date part goes through this one split, so the date, hour and minute of a value agree even
// when rounding moves it across midnight.
Split SplitDate(com::Date d) {
  // OLE dates count days from 30 December 1899; before it the time still counts forwards.
  const double whole = std::trunc(d.days);
  // Rounding to the nearest second absorbs the error of a binary fraction: 14:30 is stored as
  // about 0.604167 and must give 52200, where cutting off could give 14:29:59. The absolute value
  // serves negative dates: -1.25 is day -1 with 21600 seconds, 06:00.
  std::int32_t seconds = static_cast<std::int32_t>(std::lround(std::fabs(d.days - whole) * 86400.0));
  double day = whole;
  // For example 45000.999999 gives 86399.91 seconds, rounded to 86400, and so becomes day 45001
  // with 0 seconds. Without the carry the hour would come out as 24.
  if (seconds >= 86400) {  // rounded up to the next midnight: the next calendar day
    seconds -= 86400;
    day += 1;  // before 1899 too: day -1 (29 December) is followed by day 0
  }
  return {day, seconds};
}

// Adding 100 forces three digits and the first is dropped: 5 becomes 105 and then "05". It holds
// for 0 to 99 only.
std::string TwoDigits(std::int32_t n) { return std::to_string(100 + n).substr(1); }

}  // namespace

cEvent::cEvent() : FieldRecord("cEvent", kEventFields) {}

// Finds the slot of a computed member, date parts first and then the groups. "StartHour" has the
// prefix "Start" and the part "Hour" at index 2, which gives offset 3 behind StartDateTime. A name
// that matches a prefix but no part still goes on to the groups.
com::DISPID cEvent::SlotOf(std::string_view member) {
  for (const char* field : kDateFields) {
    // Eight is the length of "DateTime": "RSVPDateTime" leaves "RSVP".
    const std::string_view prefix = std::string_view(field).substr(0, std::string_view(field).size() - 8);
    if (!member.starts_with(prefix)) continue;
    for (std::size_t k = 0; k < std::size(kDatePartNames); ++k)
      if (member.substr(prefix.size()) == kDatePartNames[k])
        return SlotAfter(kEventFields, field, static_cast<int>(k) + 1);
  }
  for (const Group& g : kMemberGroups)
    for (std::size_t k = 0; k < g.members.size(); ++k)
      if (member == g.members[k]) return SlotAfter(kEventFields, g.field, static_cast<int>(k) + 1);
  // Reached while Table is being built, so a name registered there but absent from the lists shows
  // at the first use of the table and not as a wrong id.
  throw std::logic_error("cEvent::SlotOf: no member " + std::string(member));
}

// A state other than open or closed answers the empty text, not an error.
std::string cEvent::StateString() const {
  switch (State()) {
    case stateOpenEvent: return "Open";
    case stateClosedEvent: return "Closed";
    default: return {};
  }
}

// Day 0 counts as "no date" and answers a default Variant. A value with a time only, such as 0.5,
// is therefore without a date, and 30 December 1899 itself cannot be told from it.
com::Variant cEvent::DatePart(const char* field) const {
  const Split s = SplitDate(Field(field).ToDate());
  if (s.day == 0) return {};
  return com::Variant(com::Date{s.day});
}

// Midnight counts as "no time": 45000.0 answers a default Variant here and in the hour, minute and
// AM/PM parts, which make the same test. Otherwise the result is the fraction of a day, already
// rounded to the second.
com::Variant cEvent::TimePart(const char* field) const {
  const Split s = SplitDate(Field(field).ToDate());
  if (s.seconds == 0) return {};
  return com::Variant(com::Date{s.seconds / 86400.0});
}

// The hour on a twelve-hour clock, to be read together with AmPmPart: 13 becomes "01", 12 stays
// "12".
com::Variant cEvent::HourPart(const char* field) const {
  const Split s = SplitDate(Field(field).ToDate());
  if (s.seconds == 0) return {};
  std::int32_t hour = s.seconds / 3600;
  if (hour > 12) hour -= 12;
  // Applies to the first hour after midnight: 00:15 is 900 seconds, hour 0, shown as "12". Exact
  // midnight has already left above.
  if (hour == 0) hour = 12;
  return com::Variant(TwoDigits(hour));
}

// Leftover seconds are dropped: 14:30:45 is 52245 seconds, the remainder by 3600 is 1845, and that
// divided by 60 gives "30".
com::Variant cEvent::MinutePart(const char* field) const {
  const Split s = SplitDate(Field(field).ToDate());
  if (s.seconds == 0) return {};
  return com::Variant(TwoDigits(s.seconds % 3600 / 60));
}

// Noon is the turning point: 43200 seconds is hour 12 and "PM", 43199 is hour 11 and "AM".
com::Variant cEvent::AmPmPart(const char* field) const {
  const Split s = SplitDate(Field(field).ToDate());
  if (s.seconds == 0) return {};
  return com::Variant(std::string(s.seconds / 3600 > 11 ? "PM" : "AM"));
}

// Gives each date part a getter without arguments, as the dispatch table needs. Which indexes
// kDateFields and Kind follows the order of kDatePartNames, so Derived<1, 2> is the hour of
// EndDateTime.
template <int Which, int Kind>
com::Variant cEvent::Derived() const {
  const char* field = kDateFields[Which];
  switch (Kind) {
    case 0: return DatePart(field);
    case 1: return TimePart(field);
    case 2: return HourPart(field);
    case 3: return MinutePart(field);
    default: return AmPmPart(field);
  }
}

// Loads a section on first use and afterwards answers the kept collection. The section also
// indexes kLoaders, whose order must match the Section enumerators. Changes made elsewhere to the
// event's parts are not seen until a reload is asked for.
com::Variant cEvent::PartCollection(Section p, bool reload) {
  // The old collection goes before the new one is fetched, so a reload whose loader throws leaves
  // nothing kept and the next read tries again.
  if (reload) parts_[p].Clear();
  if (!Loaded(p)) {
    const com::Variant manage = com::Get(kit::GetEventsServices(), "EventsManage");
    const std::int32_t id = Int("Id");
    // The booked lines of every reservation of the event: no reservation id, the event's id.
    com::Variant loaded = p == kLines ? com::Call(manage, kLoaders[p], com::Missing(), id)
                                      : com::Call(manage, kLoaders[p], id);
    // Stored only once the call has returned, so a failed load never counts as loaded.
    parts_[p] = std::move(loaded);
  }
  return parts_[p];
}

com::Variant cEvent::Participants(const com::Variant& Reload) {
  const com::Variant& r = Reload.Deref();
  // An omitted or empty argument means no reload; both are ruled out before ToBool is asked to
  // convert the value.
  return PartCollection(kParticipants, !r.IsMissing() && !r.IsEmpty() && r.ToBool());
}

com::Variant cEvent::ParticipantInvitationGroups(const com::Variant& Reload) {
  const com::Variant& r = Reload.Deref();
  return PartCollection(kGroups, !r.IsMissing() && !r.IsEmpty() && r.ToBool());
}

const com::DispatchTable& cEvent::Table() const {
  using E = cEvent;
  // Built once, at the first call, and shared by all event objects. The text given to SlotOf must
  // repeat the registered name, otherwise the member answers under another one's id.
  static const auto t = com::DispatchTable::Build<E>("cEvent")
                            .Inherit(StateMembers())
                            .Property("State", &E::State, &E::SetState)
                            .Get("StateString", &E::StateString)
                            .Get("StartDate", &E::Derived<0, 0>, SlotOf("StartDate"))
                            .Get("StartTime", &E::Derived<0, 1>, SlotOf("StartTime"))
                            .Get("StartHour", &E::Derived<0, 2>, SlotOf("StartHour"))
                            .Get("StartMinute", &E::Derived<0, 3>, SlotOf("StartMinute"))
                            .Get("StartAMPM", &E::Derived<0, 4>, SlotOf("StartAMPM"))
                            .Get("EndDate", &E::Derived<1, 0>, SlotOf("EndDate"))
                            .Get("EndTime", &E::Derived<1, 1>, SlotOf("EndTime"))
                            .Get("EndHour", &E::Derived<1, 2>, SlotOf("EndHour"))
                            .Get("EndMinute", &E::Derived<1, 3>, SlotOf("EndMinute"))
                            .Get("EndAMPM", &E::Derived<1, 4>, SlotOf("EndAMPM"))
                            .Get("RSVPDate", &E::Derived<2, 0>, SlotOf("RSVPDate"))
                            .Get("RSVPTime", &E::Derived<2, 1>, SlotOf("RSVPTime"))
                            .Get("RSVPHour", &E::Derived<2, 2>, SlotOf("RSVPHour"))
                            .Get("RSVPMinute", &E::Derived<2, 3>, SlotOf("RSVPMinute"))
                            .Get("RSVPAMPM", &E::Derived<2, 4>, SlotOf("RSVPAMPM"))
                            .Get("ActivitiesLoaded", &E::LoadedFlag<kActivities>, SlotOf("ActivitiesLoaded"))
                            .Get("Activities", &E::Collection<kActivities>, SlotOf("Activities"))
                            .Get("ParticipantsLoaded", &E::LoadedFlag<kParticipants>, SlotOf("ParticipantsLoaded"))
                            .Get("Participants", &E::Participants, SlotOf("Participants"))
                            .Get("ExpensesLoaded", &E::LoadedFlag<kExpenses>, SlotOf("ExpensesLoaded"))
                            .Get("Expenses", &E::Collection<kExpenses>, SlotOf("Expenses"))
                            .Get("ReservationsLoaded", &E::LoadedFlag<kReservations>, SlotOf("ReservationsLoaded"))
                            .Get("Reservations", &E::Collection<kReservations>, SlotOf("Reservations"))
                            .Get("SponsorshipsLoaded", &E::LoadedFlag<kSponsorships>, SlotOf("SponsorshipsLoaded"))
                            .Get("Sponsorships", &E::Collection<kSponsorships>, SlotOf("Sponsorships"))
                            .Get("TasksLoaded", &E::LoadedFlag<kTasks>, SlotOf("TasksLoaded"))
                            .Get("Tasks", &E::Collection<kTasks>, SlotOf("Tasks"))
                            .Get("ReservationActivitiesLoaded", &E::LoadedFlag<kLines>,
                                 SlotOf("ReservationActivitiesLoaded"))
                            .Get("ReservationActivities", &E::Collection<kLines>, SlotOf("ReservationActivities"))
                            .Get("ParticipantInvitationGroupsLoaded", &E::LoadedFlag<kGroups>,
                                 SlotOf("ParticipantInvitationGroupsLoaded"))
                            .Get("ParticipantInvitationGroups", &E::ParticipantInvitationGroups,
                                 SlotOf("ParticipantInvitationGroups"))
                            .Inherit(FigureMembers())
                            .Done();
  return t;
}

// The template's members without ToString: an event list has no text of its own to join. The
// enumerator answers by the name NewEnum.
const com::DispatchTable& cEvents::Table() const {
  return MembersOf(kit::kSortedItemsMember | kit::kItemsMember | kit::kOrderMembers | kit::kNewEnumName, "cEvents");
}

// ---- criteria ----

namespace {
// The base of the criteria's ids. ResolveName and InvokeDynamic must use the same one, because an
// id handed out by the first comes back to the second.
constexpr com::DISPID kFirstCriterionId = 5000;
constexpr std::size_t kCriteria = std::size(cEventsCriteria::kFields);

// Turns a criterion's name into its place in kFields, ignoring case; that place is also its index
// in values_. An unknown name gives nullopt and leaves the response to the caller.
std::optional<std::size_t> CriterionIndex(std::string_view name) {
  for (std::size_t i = 0; i < kCriteria; ++i)
    if (com::EqualsNoCase(cEventsCriteria::kFields[i], name)) return i;
  return std::nullopt;
}
}  // namespace

// One value per name from the start, so an index found by CriterionIndex is always within values_.
cEventsCriteria::cEventsCriteria() : values_(kCriteria) {}

// Answers a reference to the stored value, so a C++ caller can set a criterion through it. An
// unknown name raises 438, the automation error for an unsupported member.
com::Variant& cEventsCriteria::Field(std::string_view name) {
  const auto i = CriterionIndex(name);
  if (!i) com::Raise(438);
  return values_[*i];
}

const com::Variant& cEventsCriteria::Field(std::string_view name) const {
  // Casting const away is sound here because the other overload only looks up and changes nothing;
  // the result is const again.
  return const_cast<cEventsCriteria*>(this)->Field(name);
}

// Left without entries on purpose of the dynamic route: the criteria are reached through
// ResolveName and InvokeDynamic.
const com::DispatchTable& cEventsCriteria::Table() const {
  static const auto t = com::DispatchTable::Build<cEventsCriteria>("cEventsCriteria").Done();
  return t;
}

com::HRESULT cEventsCriteria::ResolveName(std::string_view name, com::DISPID& id) {
  return benivo::ResolveField(CriterionIndex(name), kFirstCriterionId, id);
}

com::HRESULT cEventsCriteria::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                            com::Variant* result, com::ExcepInfo* excep) {
  // A value is stored as it was passed, without conversion or check, but dereferenced first, so
  // the criterion does not stay tied to the caller's variable. Reading answers a copy of the
  // Variant.
  return benivo::InvokeField(
      this, id, kFirstCriterionId, kCriteria, flags, args, result, excep, [](std::size_t) { return false; },
      [this](std::size_t i, const com::Variant& v) { values_[i] = v.Deref(); },
      [this](std::size_t i) { return values_[i]; });
}

}  // namespace events
