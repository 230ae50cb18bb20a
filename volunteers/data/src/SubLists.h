// The sub-lists that volunteer profiles and jobs both keep, read and saved for either owner:
// the skill tree with the owner's skills flagged, and the schedules.
#pragma once

#include <cstdint>
#include <string>

#include "Access.h"
#include "com/variant.h"

namespace volunteers {
class cSkillCategories;
class cSchedules;
}  // namespace volunteers

namespace volunteers::detail {

// An owner's id as its callers pass it: 0 without one; a value that is no number fails the
// conversion.
std::int32_t IdOf(const com::Variant& v);
// A saver's owner id: a value that does not convert is the saver's own failure, reported under
// `failure` like any other (false: nothing is to be written).
bool SaverIdOf(const com::Variant& id, const std::string& failure, std::int32_t& out);

// The owner's table of skills or schedules and its key column ("FKDonorId" or "FKJobId").
struct Owner {
  const char* skills;
  const char* schedules;
  const char* column;
  bool required;  // the owner's skills carry Required (jobs)
};
inline constexpr Owner kVolunteerOwner{"volunteer_volunteer_skills", "volunteer_volunteer_availability", "FKDonorId",
                                       false};
inline constexpr Owner kJobOwner{"volunteer_job_skills", "volunteer_job_schedules", "FKJobId", true};

// Every category with its skills (the hidden ones when asked), the owner's skills flagged.
com::Variant LoadSkillTree(const Owner& owner, std::int32_t id, bool includeHidden);
// Saves the difference the tree shows against the stored rows: a flagged skill that is not
// stored is inserted (when it and its category still exist), a stored one that is not flagged
// deleted, a job skill's changed Required updated; rows of skills the tree does not hold stay.
void SaveSkillTree(const Owner& owner, std::int32_t id, cSkillCategories& tree);

com::Variant LoadSchedules(const Owner& owner, std::int32_t id);
// Replaces the owner's schedule rows by the collection's schedules (new keys).
void SaveSchedules(const Owner& owner, std::int32_t id, cSchedules& schedules);

}  // namespace volunteers::detail
