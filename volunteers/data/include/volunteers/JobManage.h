// JobManage: the data access of volunteer jobs: the job search over vw_volunteer_jobs (with a
// row limit and a caller's order), one job and all jobs, the validation, save and deletion of a
// job with its sub-lists, the sub-lists themselves (schedules, skills with their Required flag,
// assignments, hours), and the workflow's questions (is a request on a job still valid, may a
// volunteer be assigned to it now, offering to reopen or activate it first). No state of its own.
//
// Every save and delete is one document transaction (nested in the caller's): a job saved or
// deleted with its sub-lists leaves nothing half done. After an insert the job's key is read
// back and it is no longer new, so a second save updates the row; a saved job stays changed. Skills are saved as the difference the loaded tree shows, so a hidden skill the tree
// does not hold stays. Search words are taken as words; the criteria's CustomWhere and
// CustomOrderBy are SQL of the module's own code.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace events::kit::access {
class Unit;
}

namespace volunteers {

class cJob;
class cJobCriteria;

namespace detail {
using events::kit::access::Unit;
}

class JobManage : public com::Object {
 public:
  com::Variant GetNewJobCriteria();
  com::Variant GetNewJob();
  com::Variant GetJob(const com::Variant& JobId);
  com::Variant GetJobs();
  com::Variant GetJobsBySearch(const com::Variant& SearchClass);
  bool UpdateJob(const com::Variant& Job, const com::Variant& Validate);
  bool ValidateJob(const com::Variant& Job);
  com::Variant UpdateSchedule(const com::Variant& oSchedule);
  void UpdateSkills(const com::Variant& CategoryCollection, const com::Variant& JobId);
  void UpdateSchedules(const com::Variant& ScheduleCollection, const com::Variant& JobId);
  bool DeleteJob(const com::Variant& JobId);
  com::Variant GetAssignments(const com::Variant& JobId);
  com::Variant GetSkills(const com::Variant& JobId, const com::Variant& IncludeHidden);
  com::Variant GetSchedules(const com::Variant& JobId);
  com::Variant GetHours(const com::Variant& JobId);
  bool IsValidAction(const com::Variant& JobId, const com::Variant& Action, com::Variant& Job, const com::Variant& State,
                     const com::Variant& DisplayPopup);
  bool PreAssignment(const com::Variant& JobId);

  // ---- the add-in's own code ----
  static std::string SearchSql(const cJobCriteria& c);
  // The job of `id`, or null when there is none (nothing reported).
  static com::ComPtr<cJob> Find(std::int32_t id);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "JobManage"; }

 private:
  static void Save(cJob& job, detail::Unit& unit);
};

}  // namespace volunteers
