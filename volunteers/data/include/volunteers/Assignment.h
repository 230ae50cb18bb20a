// cAssignment: one volunteer (a donor with a profile) working on one job from a start date until
// the assignment is completed with an end date, a grade and comments (a row of
// volunteer_job_assignments). Its state is worked out, never stored: active while not completed,
// pending closure while completed and its end date is today or later, closed after. Every data
// write marks it changed; IsNew and IsDirty are on its interface. No database here.
#pragma once

#include <string>

#include "com/variant.h"
#include "kit/FieldRecord.h"

namespace volunteers {

class cAssignment : public events::kit::FieldRecord {
 public:
  cAssignment();

  std::int32_t State() const;
  std::string StateString() const;
  // Completed, EndDate, FKDonorId, FKJobId, Grade, Id, Notes and StartDate of `Master` (a
  // cAssignment), each through its setter; the flags and the audit fields stay.
  void CopyFrom(const com::Variant& Master);

  const com::DispatchTable& Table() const override;
};

}  // namespace volunteers
