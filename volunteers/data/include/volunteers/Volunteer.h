// cVolunteer: the volunteer profile of one donor (a row of volunteer_volunteer_info, keyed by the
// donor's id), with display values from the donor and four sub-lists (assignments, hours,
// availability schedules, skills) loaded through VolunteerManage on first read and held from
// then on. Its state is worked out, never stored: not a volunteer while new, unscreened until
// screened, inactive by its status, else available or rejected by the screening's result.
// Pages write only the manager, the status, the notes and the audit fields; the module's own code
// fills the rest (SetInternal). cVolunteerCriteria: the profile search's conditions.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"
#include "kit/Criteria.h"
#include "kit/FieldRecord.h"

namespace volunteers {

class cVolunteer : public events::kit::FieldRecord {
 public:
  cVolunteer();

  std::int32_t State() const;
  std::string StateString() const;
  bool Screened() const { return Int("FKScreenUserId") != 0; }

  com::Variant Assignments();
  com::Variant Hours();
  com::Variant Schedules();
  // The whole skill tree with the volunteer's skills flagged; the first read's IncludeHidden
  // decides which tree is held.
  com::Variant Skills(const com::Variant& IncludeHidden);
  // A new availability schedule of this volunteer (not added to Schedules).
  com::Variant GetNewSchedule();

  // The module-internal setters: a field (read-only ones too, tracked as the table says) or a
  // held sub-list ("Assignments", "Hours", "Schedules"), which marks the profile changed.
  void SetInternal(std::string_view name, const com::Variant& value);
  // Whether a sub-list is held (without loading it).
  bool Holds(std::string_view list) const;

  const com::DispatchTable& Table() const override;

 private:
  com::Variant* List(std::string_view name);
  com::Variant assignments_, hours_, schedules_, skills_;
};

// FKDonorId, FKManagerId, State (a sum of states; 0 or Empty: any), SearchString,
// IncludeDeleted and WhereString. WhereString is SQL of the module's own code, added as it
// stands; it is never built from page or user input.
class cVolunteerCriteria : public events::kit::Criteria {
 public:
  static constexpr const char* kFields[] = {"FKDonorId",      "FKManagerId", "State", "SearchString",
                                            "IncludeDeleted", "WhereString"};
  cVolunteerCriteria() : Criteria("cVolunteerCriteria", kFields) {}
};

}  // namespace volunteers
