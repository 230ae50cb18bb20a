// cSchedule: one recurring time window, a volunteer's availability (a row of
// volunteer_volunteer_availability, owned by the donor id) or a job's schedule (a row of
// volunteer_job_schedules, owned by the job id): the dates it holds between, the time of day
// (StartTime Null is any time), the hours per interval and the weekdays. It reads and writes no
// database; it describes itself in one line of text (ScheduleString). IsNew and IsDirty are the
// add-in's own (not on the interface).
#pragma once

#include <string>

#include "com/variant.h"
#include "kit/FieldRecord.h"

namespace volunteers {

class cSchedule : public events::kit::FieldRecord {
 public:
  // A new schedule: no hours per day, at any time, on every weekday.
  cSchedule();

  com::Variant IntervalString() const;
  std::string WeekdaysString() const;
  // Every stored field of `Master` (a cSchedule), the flags too; the copy marks nothing changed.
  void CopyFrom(const com::Variant& Master);
  std::string ScheduleString() const;

  const com::DispatchTable& Table() const override;
};

}  // namespace volunteers
