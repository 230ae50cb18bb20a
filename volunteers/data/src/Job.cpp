// The job record (see volunteers/Job.h).
#include "volunteers/Job.h"

#include <cmath>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/clock.h"
#include "modkit/HostLink.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/Schedule.h"
#include "volunteers/Services.h"

namespace volunteers {

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

constexpr bool kUntracked = false, kReadOnly = true;

constexpr FieldDef kJobFields[] = {{"Id", FieldType::Int32},
                                   {"Title", FieldType::Text},
                                   {"Description", FieldType::Text},
                                   {"Notes", FieldType::Text},
                                   {"FKProjectId", FieldType::Int32},
                                   {"FKManagerId", FieldType::Int32},
                                   {"StartDate", FieldType::Date},
                                   {"EndDate", FieldType::Date, true, kReadOnly},
                                   {"Status", FieldType::Int16},
                                   {"NumberofAssignments", FieldType::Int16},
                                   {"ActiveAssignments", FieldType::Int16},
                                   {"State", FieldType::Int32, true, kReadOnly},
                                   {"Manager", FieldType::Text, true, kReadOnly},
                                   {"CreateUser", FieldType::Int32, kUntracked},
                                   {"CreateDate", FieldType::Date, kUntracked},
                                   {"LastUpdateUser", FieldType::Int32, kUntracked},
                                   {"LastUpdateDate", FieldType::Date, kUntracked}};

com::Variant JobManage() { return Service("JobManage"); }

// The latest end date of the assignments (the zero date when there are none).
com::Date LatestEnd(const cAssignments& assignments) {
  double latest = 0;
  bool any = false;
  for (const com::Variant& a : assignments.View()) {
    const double end = com::Get(a, "EndDate").ToDate().days;
    if (!any || end > latest) latest = end;
    any = true;
  }
  return com::Date{latest};
}

}  // namespace

cJob::cJob() : FieldRecord("cJob", kJobFields) {}

std::int32_t cJob::State() const {
  const auto* held = assignments_.IsObject() ? dynamic_cast<cAssignments*>(assignments_.RawDispatch()) : nullptr;
  if (!held) return Int("State");
  const std::int32_t wanted = Int("NumberofAssignments");
  // The order counts: a closed job is closed even when inactive; an inactive one is inactive
  // whatever its counts.
  if (wanted == 0 && LatestEnd(*held).days < std::floor(benivo::clock::Now())) return stateClosedJob;
  if (Int("Status") == statusJobInactive) return stateInactiveJob;
  const std::int32_t active = held->ActiveCount();
  if (active < wanted) return stateOpenJob;
  if (active > wanted) {
    // More active assignments than the job takes: told as an unexpected error, and the job is
    // in none of its states.
    com::Call(modkit::Shell(), "ErrorUnexpected", std::string());
    return 0;
  }
  return stateFilledjob;
}

std::string cJob::StateString() const {
  switch (State()) {
    case stateOpenJob: return "Open";
    case stateFilledjob: return "Filled";
    case stateInactiveJob: return "Inactive";
    case stateClosedJob: return "Closed";
    default: return {};
  }
}

com::Date cJob::EndDate() const {
  const auto* held = assignments_.IsObject() ? dynamic_cast<cAssignments*>(assignments_.RawDispatch()) : nullptr;
  if (!held) return When("EndDate");
  return Int("NumberofAssignments") == 0 ? LatestEnd(*held) : com::Date{0};
}

// Each list is asked of its manager once, on its first read, and what the manager answered is
// held: a failure's empty answer too (the manager has reported it), so a list that failed is not
// asked for, nor reported, again while the record lives.
com::Variant cJob::Assignments() {
  if (!assignmentsRead_)
    assignments_ = IsNew() ? com::Variant(com::MakeObject<cAssignments>().get())
                           : com::Call(JobManage(), "GetAssignments", Int("Id"));
  assignmentsRead_ = true;
  return assignments_;
}

com::Variant cJob::Schedules() {
  if (!schedulesRead_)
    schedules_ = IsNew() ? com::Variant(com::MakeObject<cSchedules>().get())
                         : com::Call(JobManage(), "GetSchedules", Int("Id"));
  schedulesRead_ = true;
  return schedules_;
}

void cJob::SetSchedules(const com::Variant& schedules) {
  const com::Variant& s = schedules.Deref();
  if (!s.IsObject() || s.IsNothing() || !dynamic_cast<cSchedules*>(s.RawDispatch())) com::RaiseTypeMismatch("cJob");
  schedules_ = s;
  schedulesRead_ = true;
  MarkDirty();
}

com::Variant cJob::Hours() {
  // A new job's id is 0, which matches no hours.
  if (!hoursRead_) hours_ = com::Call(JobManage(), "GetHours", Int("Id"));
  hoursRead_ = true;
  return hours_;
}

com::Variant cJob::Skills(const com::Variant& IncludeHidden) {
  if (!skillsRead_) {
    const bool hidden = !IncludeHidden.Deref().IsMissing() && IncludeHidden.Deref().ToBool();
    skills_ = IsNew() ? com::Call(Service("ListManage"), "GetSkillCategories", true, hidden)
                      : com::Call(JobManage(), "GetSkills", Int("Id"), hidden);
  }
  skillsRead_ = true;
  return skills_;
}

com::Variant cJob::GetNewSchedule() {
  auto s = com::MakeObject<cSchedule>();
  s->SetIsNew(com::Variant(true));
  s->Store("FKEntityId", com::Variant(Int("Id")));
  return com::Variant(s.get());
}

void cJob::SetInternal(std::string_view name, const com::Variant& value) {
  if (com::EqualsNoCase(name, "Hours")) {
    const com::Variant& v = value.Deref();
    if (!v.IsObject() || v.IsNothing() || !dynamic_cast<cHours*>(v.RawDispatch())) com::RaiseTypeMismatch("cJob");
    hours_ = v;
    hoursRead_ = true;
    MarkDirty();
    return;
  }
  PutInternal(name, value);
}

// Whether a collection is held: a list whose load failed holds none, and a save leaves its rows.
bool cJob::Holds(std::string_view list) const {
  if (com::EqualsNoCase(list, "Assignments")) return assignments_.IsObject();
  if (com::EqualsNoCase(list, "Schedules")) return schedules_.IsObject();
  if (com::EqualsNoCase(list, "Hours")) return hours_.IsObject();
  return skills_.IsObject();
}

const com::DispatchTable& cJob::Table() const {
  using J = cJob;
  // The interface's order: the state, the row's fields with the end date after the start date,
  // the sub-lists after ActiveAssignments, then the manager's name and the audit fields.
  const auto after = [](const char* field, int place) { return SlotAfter(kJobFields, field, place); };
  const com::DISPID lists = after("ActiveAssignments", 0);
  static const auto t = com::DispatchTable::Build<J>("cJob")
                            .Get("State", &J::State)
                            .Get("StateString", &J::StateString)
                            .Get("EndDate", &J::EndDate, after("StartDate", 1))
                            .Get("Assignments", &J::Assignments, lists + 1)
                            .Get("Schedules", &J::Schedules, lists + 2)
                            .Put("Schedules", &J::SetSchedules, lists + 2)
                            .PutRef("Schedules", &J::SetSchedules, lists + 2)
                            .Method("GetNewSchedule", &J::GetNewSchedule, lists + 3)
                            .Get("Hours", &J::Hours, lists + 4)
                            .Get("Skills", &J::Skills, lists + 5)
                            .Done();
  return t;
}

}  // namespace volunteers
