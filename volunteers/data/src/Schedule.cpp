// The schedule record and its one-line description (see volunteers/Schedule.h).
#include "volunteers/Schedule.h"

#include <array>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "volunteers/Services.h"

namespace volunteers {

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

constexpr FieldDef kScheduleFields[] = {
    {"Id", FieldType::Int32},          {"FKEntityId", FieldType::Int32}, {"StartDate", FieldType::Date},
    {"EndDate", FieldType::Date},      {"StartTime", FieldType::Variant}, {"EndTime", FieldType::Variant},
    {"Hours", FieldType::Double},      {"Interval", FieldType::Int16},   {"Monday", FieldType::Bool},
    {"Tuesday", FieldType::Bool},      {"Wednesday", FieldType::Bool},   {"Thursday", FieldType::Bool},
    {"Friday", FieldType::Bool},       {"Saturday", FieldType::Bool},    {"Sunday", FieldType::Bool}};

constexpr std::array<const char*, 7> kDays = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                              "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 7> kAbbreviations = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 6> kIntervals = {"None", "Day", "Week", "Month", "Quarter", "Year"};

// The time of day as the user's regional settings show it, through the add-in's utility; a
// time that is not set (Null) shows as nothing; anything else goes to the utility as it is,
// and what the utility raises reaches the caller.
std::string ShortTime(const com::Variant& time) {
  if (time.IsNull()) return {};
  const com::Variant util = com::Get(Service("Utils"), "DateTimeUtil");
  return com::Call(util, "GetShortTime", time).ToDisplayString();
}

}  // namespace

cSchedule::cSchedule() : FieldRecord("cSchedule", kScheduleFields) {
  Store("Interval", com::Variant(std::int16_t{1}));
  for (const char* day : kDays) Store(day, com::Variant(true));
}

com::Variant cSchedule::IntervalString() const {
  const std::int32_t code = Int("Interval");
  if (code < 0 || code >= static_cast<std::int32_t>(kIntervals.size())) return {};
  return com::Variant(kIntervals[static_cast<std::size_t>(code)]);
}

std::string cSchedule::WeekdaysString() const {
  std::string text;
  for (const char* day : kDays)
    if (Flag(day)) text += (text.empty() ? "" : ", ") + std::string(day);
  return text;
}

void cSchedule::CopyFrom(const com::Variant& Master) {
  const com::Variant& m = Master.Deref();
  if (m.IsNothing()) com::Raise(424);
  auto* master = m.IsObject() ? dynamic_cast<cSchedule*>(m.RawDispatch()) : nullptr;
  if (!master) com::RaiseTypeMismatch("cSchedule");
  for (const FieldDef& f : Fields()) Store(f.name, master->Field(f.name));
  SetIsDirty(com::Variant(master->IsDirty()));
  SetIsNew(com::Variant(master->IsNew()));
}

std::string cSchedule::ScheduleString() const {
  // The amount: hours per interval and the time of day.
  std::string amount;
  const double hours = Number("Hours");
  if (hours <= 0) {
    amount = "Any time";
  } else {
    amount = com::Variant(hours).ToString() + (hours <= 1 ? " hour per " : " hours per ") +
             com::ToLower(IntervalString().ToDisplayString());
    const com::Variant start = Field("StartTime");
    if (start.IsNull()) amount += " any time";
    else amount += " between " + ShortTime(start) + "-" + ShortTime(Field("EndTime"));
  }

  // The days: runs of flagged days from Monday to Sunday (no wrapping round), one day by its
  // abbreviation, two as a pair, three or more as a range, all seven as every or any day.
  const bool daily = Int("Interval") == 1;
  const std::string lead = " on ", allDays = daily ? "every day " : "any day ", lastJoin = daily ? " and " : " or ";
  std::vector<std::string> runs;
  bool several = false, all = false;
  int lastSingle = -1;
  for (int day = 0; day < 7;) {
    while (day < 7 && !Flag(kDays[static_cast<std::size_t>(day)])) ++day;
    if (day == 7) break;
    if (!runs.empty()) several = true;
    int last = day;
    while (last + 1 < 7 && Flag(kDays[static_cast<std::size_t>(last + 1)])) ++last;
    const std::string first = kAbbreviations[static_cast<std::size_t>(day)];
    const std::string end = kAbbreviations[static_cast<std::size_t>(last)];
    if (day == 0 && last == 6) {
      runs.push_back(allDays);
      all = several = true;
    } else if (day == last) {
      runs.push_back(first);
      lastSingle = day;
    } else if (last == day + 1) {
      runs.push_back(first + "," + end);
      several = true;
    } else {
      runs.push_back(first + "-" + end);
      several = true;
    }
    day = last + 1;
  }
  std::string days;
  for (const std::string& run : runs) days += (days.empty() ? "" : ",") + run;
  if (!several && lastSingle >= 0) {
    days = kDays[static_cast<std::size_t>(lastSingle)];
  } else if (several && !all) {
    const auto comma = days.rfind(',');
    if (comma != std::string::npos) days.replace(comma, 1, lastJoin);
    else days = allDays + days;  // one run of three days or more
  }
  return amount + lead + days;
}

const com::DispatchTable& cSchedule::Table() const {
  using S = cSchedule;
  // After the days, in the interface's order.
  const com::DISPID days = SlotAfter(kScheduleFields, "Sunday", 0);
  static const auto t = com::DispatchTable::Build<S>("cSchedule")
                            .Get("IntervalString", &S::IntervalString, days + 1)
                            .Get("WeekdaysString", &S::WeekdaysString, days + 2)
                            .Method("CopyFrom", &S::CopyFrom, days + 3)
                            .Get("ScheduleString", &S::ScheduleString, days + 4)
                            .Done();
  return t;
}

}  // namespace volunteers
