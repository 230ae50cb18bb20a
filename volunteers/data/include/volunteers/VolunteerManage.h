// VolunteerManage: the data access of volunteer profiles: the profile search over
// vw_volunteer_profiles, one donor's profile (a new one for a donor without), its validation,
// save and deletion, its sub-lists (skills, availability, assignments, hours), the screening with
// its note, and the workflow's questions (is a request still valid, may the volunteer be
// screened or assigned, offering the state dialog when not), and the clean-up after a donor is
// deleted. No state of its own.
//
// Every save and delete is one document transaction (nested in the caller's). The profile's
// UPDATE writes the manager, status and notes: the screening columns change only through
// ScreenVolunteerProfile, which needs a screening user. Skills are saved as the difference the
// loaded tree shows: rows of skills the tree does not hold (hidden ones it was loaded without)
// stay. A full save writes the sub-lists a profile holds; one it never loaded is as stored. After
// an insert the profile is no longer new, so a second save updates; a saved profile stays
// changed, and its every later save writes its row again. Search words are taken as words
// (their %, _ and [ as characters). Record text in a note is HTML-escaped.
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

class cVolunteer;
class cVolunteerCriteria;

namespace detail {
using events::kit::access::Unit;
}

class VolunteerManage : public com::Object {
 public:
  com::Variant GetNewVolunteerCriteria();
  com::Variant GetVolunteerProfile(const com::Variant& DonorId);
  com::Variant GetVolunteerProfiles();
  com::Variant GetVolunteerProfilesBySearch(const com::Variant& SearchClass);
  bool UpdateVolunteerProfile(const com::Variant& VolunteerProfile, const com::Variant& Validate,
                              const com::Variant& OnlyBasic);
  bool ValidateVolunteerProfile(const com::Variant& VolunteerProfile);
  bool DeleteVolunteerProfile(const com::Variant& DonorId, const com::Variant& Permanent);
  com::Variant GetSkills(const com::Variant& Id, const com::Variant& IncludeHidden);
  void UpdateSkills(const com::Variant& CategoryCollection, const com::Variant& DonorId);
  com::Variant GetAssignments(const com::Variant& DonorId);
  com::Variant GetSchedules(const com::Variant& DonorId);
  void UpdateSchedules(const com::Variant& ScheduleCollection, const com::Variant& DonorId);
  com::Variant GetHours(const com::Variant& DonorId);
  void ScreenVolunteerProfile(const com::Variant& DonorId, const com::Variant& When, const com::Variant& Result,
                              const com::Variant& Notes, const com::Variant& UserId);
  void CreateScreeningInteractions();
  void DeleteScreeningInteractions();
  bool IsValidAction(const com::Variant& DonorId, const com::Variant& Action, com::Variant& volunteer,
                     const com::Variant& State, const com::Variant& DisplayPopup);
  bool PreScreening(const com::Variant& DonorId);
  bool PreAssignment(const com::Variant& DonorId);
  com::Variant DeleteDonorFromVolunteers(const com::Variant& DonorId, const com::Variant& DeleteType);

  // ---- the add-in's own code ----
  static std::string SearchSql(const cVolunteerCriteria& c);
  // The profile of `donorId` (a new one when it has none).
  static com::ComPtr<cVolunteer> Profile(const com::Variant& donorId);
  // The screening note's body. The actions module shows it as markup, so the user's texts are
  // escaped and show as they were typed.
  static std::string ScreeningNote(const std::string& notes, const std::string& when, const std::string& user);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "VolunteerManage"; }
  // The profiles of the donors `donors` (a SELECT of donor ids, one column) deleted inside `unit`
  // as sets, whatever their number: permanently everything of them, otherwise only their active
  // assignments (the jobs keep the places). Their notes go through the actions module.
  static void RemoveProfiles(const std::string& donors, bool permanent, detail::Unit& unit);
  // Every donor deleted or gone out of the volunteers' tables inside `unit`, as sets: out of both
  // manager lists and no one's manager any more; a gone donor's profile deleted permanently, a
  // deleted donor's active assignments removed.
  static void RemoveDeletedDonors(detail::Unit& unit);

 private:
  // A profile's deletion inside `unit` (failures raised).
  static void RemoveProfile(std::int32_t donorId, bool permanent, detail::Unit& unit);
};

}  // namespace volunteers
