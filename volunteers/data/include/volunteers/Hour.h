// cHour: one span of work a volunteer gave (a row of volunteer_volunteer_hours): the volunteer
// and optionally the job (0 for none), the days and times, the hours (fractions allowed) and a
// note, with the volunteer's display name and the job's title read beside it. Every data write
// marks it changed, the audit fields' do not; IsNew and IsDirty are the add-in's own.
// cHourCriteria: the hour search's conditions, FKDonorId and FKJobId (Empty: no condition).
#pragma once

#include "com/variant.h"
#include "kit/Criteria.h"
#include "kit/FieldRecord.h"

namespace volunteers {

class cHour : public events::kit::FieldRecord {
 public:
  cHour();
  // The data fields and both flags of `Hour` (a cHour); the audit fields stay.
  void CopyFrom(const com::Variant& Hour);
  const com::DispatchTable& Table() const override;
};

class cHourCriteria : public events::kit::Criteria {
 public:
  static constexpr const char* kFields[] = {"FKDonorId", "FKJobId"};
  cHourCriteria() : Criteria("cHourCriteria", kFields) {}
};

}  // namespace volunteers
