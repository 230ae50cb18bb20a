// cJob: one volunteer job (a row of volunteer_jobs, loaded from vw_volunteer_jobs with its state,
// latest assignment end and manager's name) with four sub-lists: its assignments, schedules,
// hours and the skill tree with its skills flagged, each loaded on first read through JobManage
// (a new job starts with empty lists and the whole unflagged tree) and held from then on, a failed
// load's empty answer too. Until a collection of assignments is held, State and EndDate are the
// view's; after, they are worked out from them. Writes of the row's fields mark it changed; the audit fields' do not. IsNew and IsDirty
// are the add-in's own. cJobCriteria: the job search's conditions.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"
#include "kit/Criteria.h"
#include "kit/FieldRecord.h"

namespace volunteers {

class cJob : public events::kit::FieldRecord {
 public:
  cJob();

  // 8 closed, 4 inactive, 1 open, 2 filled (see the source for the order). Held assignments that
  // count more active ones than the job takes are told as an unexpected error with no text, and
  // the job is in none of its states (0, StateString empty).
  std::int32_t State() const;
  std::string StateString() const;
  com::Date EndDate() const;

  com::Variant Assignments();
  com::Variant Schedules();
  void SetSchedules(const com::Variant& schedules);
  com::Variant Hours();
  com::Variant Skills(const com::Variant& IncludeHidden);
  com::Variant GetNewSchedule();

  // The module-internal writes: State, EndDate and Manager as the view delivers them, or the
  // held "Hours"; each marks the job changed.
  void SetInternal(std::string_view name, const com::Variant& value);
  bool Holds(std::string_view list) const;

  const com::DispatchTable& Table() const override;

 private:
  com::Variant assignments_, schedules_, hours_, skills_;
  bool assignmentsRead_ = false, schedulesRead_ = false, hoursRead_ = false, skillsRead_ = false;
};

// FKJobId, FKProjectId, FKManagerId (Empty: any; 0 is searched for), State (a sum of states;
// 0: any), SearchString, CustomWhere, CustomOrderBy and MaxRows (0: all). CustomWhere and
// CustomOrderBy are SQL of the module's own code, added as they stand; they are never built
// from page or user input.
class cJobCriteria : public events::kit::Criteria {
 public:
  static constexpr const char* kFields[] = {"FKJobId", "FKProjectId",  "FKManagerId",  "State",
                                            "SearchString", "CustomWhere", "CustomOrderBy", "MaxRows"};
  cJobCriteria() : Criteria("cJobCriteria", kFields) {}
};

}  // namespace volunteers
