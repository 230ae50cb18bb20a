// A volunteer profile's sub-lists, its screening with the screening notes, the workflow's
// checks and the state dialog's loop (see volunteers/VolunteerManage.h).
#include <cmath>
#include <map>

#include "Access.h"
#include "SubLists.h"
#include "com/convert.h"
#include "com/strings.h"
#include "kit/Interactions.h"
#include "volunteers/AssignmentManage.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/Hour.h"
#include "volunteers/Services.h"
#include "volunteers/Volunteer.h"
#include "volunteers/VolunteerManage.h"

namespace volunteers {

using com::Variant;
using namespace detail;

namespace {

// The donor id the schedules are read by; 0 (no volunteer's) for anything that is no number.
std::int32_t DonorIdOf(const Variant& v) {
  const Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty() || d.IsNull() || !com::IsNumeric(d)) return 0;
  return d.ToInt32();
}

// Looks the user up in the application's security list. A user who is not found gives an empty
// name, so a screening note can still be written after its user is gone.
std::string UserName(std::int32_t userId) {
  const Variant user = com::Call(com::Get(com::Get(modkit::App(), "Security"), "Users"), "FromId", userId);
  return IsObject(user) ? com::Get(user, "Name").ToDisplayString() : std::string();
}

// Used both when a volunteer is screened and when the notes are rebuilt, so the two write the same
// titles.
const char* ScreeningTitle(bool accepted) { return accepted ? "Volunteer was Accepted" : "Volunteer was Rejected"; }

// The state dialog of a volunteer who is not in a state that allows the request; answers
// whether it completed and its PreAssignment is true.
bool StateDialog(const Variant& donorId, bool unscreened, const char* title, const char* heading,
                 const char* description) {
  const Variant dialog = com::Call(Service("Dialogs"), "NewDialog", "handlevolunteerstate");
  com::Put(dialog, "DonorId", donorId.Deref());
  // The title decides for all three texts: a caller passes all of them or none. With null, as from
  // PreAssignment, none of the three is set on the dialog.
  if (title) {
    com::Put(dialog, "Title", title);
    com::Put(dialog, "Heading", heading);
    com::Put(dialog, "Description", description);
  }
  if (unscreened) com::Put(dialog, "Unscreened", true);
  // PreAssignment is read only once the dialog has completed; a dialog that did not complete
  // answers false whatever it holds.
  if (!com::Call(dialog, "Create").ToBool()) return false;
  return com::Get(dialog, "PreAssignment").ToBool();
}

}  // namespace

// Only the three values are escaped, so text typed by a user appears as it was typed. The breaks
// between them are meant as markup and must stay outside the escaping.
std::string VolunteerManage::ScreeningNote(const std::string& notes, const std::string& when, const std::string& user) {
  return "Notes: " + com::EscapeMarkup(notes) + "<br>Screened On: " + com::EscapeMarkup(when) +
         "<br>Screened By: " + com::EscapeMarkup(user);
}

// ---- sub-lists ----

Variant VolunteerManage::GetSkills(const Variant& Id, const Variant& IncludeHidden) {
  // A bad id is reported and then raised as a type mismatch, so the caller never takes it for a
  // volunteer without skills.
  if (!com::IsNumeric(Id.Deref())) {
    ReportUnexpected("VolunteerManage.GetSkills required a valid VolunteerId");
    com::RaiseTypeMismatch("VolunteerManage");
  }
  // Hidden skills are asked for only if the argument is given and true; leaving it out is the same
  // as false.
  return LoadSkillTree(kVolunteerOwner, Id.Deref().ToInt32(), Given(IncludeHidden) && IncludeHidden.Deref().ToBool());
}

// SaverIdOf reads the donor id into `id` and answers false if it cannot, which ends the method
// with nothing saved. SaveSubList then gets the text for an id that is not valid, the start of the
// failure text and the save itself.
void VolunteerManage::UpdateSkills(const Variant& CategoryCollection, const Variant& DonorId) {
  const std::string shown = DonorId.Deref().ToDisplayString();
  const std::string failure = "Volunteer skills could not be updated (donorid=" + shown + ", err=";
  std::int32_t id = 0;
  if (!SaverIdOf(DonorId, failure, id)) return;
  // The collection is cast inside the lambda and not before the call, so an object of the wrong
  // class fails as part of the save that SaveSubList runs.
  SaveSubList(id, "Could not update skills because donor id is not valid (donorid=" + shown + ")", failure,
              [&] { SaveSkillTree(kVolunteerOwner, id, As<cSkillCategories>(CategoryCollection, "VolunteerManage")); });
}

// Completed and active assignments are both listed, as the statement has no condition on
// Completed. The highest job id comes first and, within a job, the latest start date.
Variant VolunteerManage::GetAssignments(const Variant& DonorId) {
  return AssignmentManage::LoadList("SELECT * FROM volunteer_job_assignments WHERE FKDonorId = " + Sql(DonorId, kKey) +
                                    " ORDER BY FKJobId DESC, StartDate DESC");
}

// The literal made by the first statement is thrown away; the call is there only for the error it
// raises on a bad id. Without it DonorIdOf would turn such an id into 0 and the answer would be an
// ordinary list.
Variant VolunteerManage::GetSchedules(const Variant& DonorId) {
  // An id that is no number fails as its literal does (type mismatch), as the other loaders'
  // statements do; it never reads as a volunteer without schedules.
  Sql(DonorId, kKey);
  return LoadSchedules(kVolunteerOwner, DonorIdOf(DonorId));
}

// Follows the same path as UpdateSkills: the id is read first, then the cast and the save run
// inside SaveSubList.
void VolunteerManage::UpdateSchedules(const Variant& ScheduleCollection, const Variant& DonorId) {
  const std::string shown = DonorId.Deref().ToDisplayString();
  const std::string failure = "Volunteer schedules could not be updated (donorid=" + shown + ", err=";
  std::int32_t id = 0;
  if (!SaverIdOf(DonorId, failure, id)) return;
  SaveSubList(id, "Could not update schedules because donor id is not valid (donorid=" + shown + ")", failure,
              [&] { SaveSchedules(kVolunteerOwner, id, As<cSchedules>(ScheduleCollection, "VolunteerManage")); });
}

// The donor id is the only criterion set here. The search is called by name on the HourManage
// service, so its result, failures included, is passed on unchanged.
Variant VolunteerManage::GetHours(const Variant& DonorId) {
  auto criteria = com::MakeObject<cHourCriteria>();
  criteria->Field("FKDonorId") = DonorId.Deref();
  return com::Call(Service("HourManage"), "GetHoursBySearch", Variant(criteria.get()));
}

// ---- screening ----

void VolunteerManage::ScreenVolunteerProfile(const Variant& DonorId, const Variant& When, const Variant& Result,
                                             const Variant& Notes, const Variant& UserId) {
  // The profile is looked up by the id's display text, which also serves the failure message.
  // After that the code uses the id from the loaded record, which is a plain number.
  const std::string shown = DonorId.Deref().ToDisplayString();
  const auto profile = Profile(Variant(shown));
  // Profile returns a blank record for a donor who has none, so the state has to be asked; a null
  // test would never catch this case. The update below would otherwise match no row while the note
  // was still written.
  if (profile->State() == stateNotAVolunteer) {
    ReportUnexpected("This person does not have a profile, so it cannot be screened.");
    return;
  }
  const std::int32_t donor = profile->Int("FKDonorId");
  // The lock is held until the screening is done; a volunteer another user holds is told by the
  // document and screened all the same (the screening writes only its own columns).
  const Variant lock = events::kit::GetLock("donor", donor);
  try {
    // A screening user of 0 is written too: the outcome and the note are kept, and the profile
    // stays unscreened until a screening names its user.
    const std::int32_t user = UserId.Deref().ToInt32();
    // The screening columns and the note share this unit, so a failure while writing the note also
    // leaves the outcome unrecorded.
    Unit unit;
    const bool accepted = Result.Deref().ToBool();
    Execute("UPDATE volunteer_volunteer_info SET ScreenDate = " + Sql(When, kDate) +
            ", ScreenResult = " + Sql(Variant(accepted), kBool) + ", ScreenNote = " + Sql(Notes, kText) +
            ", ScreenUserId = " + Sql(Variant(user), kNumber) + ", LastUpdateUser = " +
            Sql(Variant(CurrentUserId()), kNumber) + ", LastUpdateDate = " + Sql(Variant(Now()), kDate) +
            " WHERE FKDonorId = " + Sql(Variant(donor), kNumber));
    // The note names only the day. Dates count in days with the time as the fraction, so 45000.75
    // becomes 45000 and the time is dropped; the ScreenDate column above still gets the full
    // value.
    const std::string day = Variant(com::Date{std::floor(When.Deref().ToDate().days)}).ToString();
    events::kit::AddNote(Variant("Screening"), Variant(ScreeningTitle(accepted)),
                         Variant(ScreeningNote(Notes.Deref().ToDisplayString(), day, UserName(user))), Variant(donor),
                         Variant(donor));
    unit.Commit();
  } catch (const com::ComError& e) {
    ReportUnexpected("Cannot complete screening (id=" + shown + ") Error:" + e.description() + ".", 1717);
    // Leaves without refreshing the pages, as nothing of the screening was committed.
    return;
  }
  RefreshPages();
}

// Writes one note for each screened profile from its stored columns. It works on the default
// search, so deleted profiles get none. It does not look for notes that already exist;
// DeleteScreeningInteractions is the method that removes them.
void VolunteerManage::CreateScreeningInteractions() {
  const Variant all = GetVolunteerProfiles();
  auto* profiles = Maybe<cVolunteers>(all);
  // A search that failed has already been reported and comes back as an empty value, so there is
  // nothing to walk and nothing is written.
  if (!profiles) return;
  std::map<std::int32_t, std::string> users;  // each screening user's name read once
  Unit unit;
  for (const Variant& v : profiles->View()) {
    auto& p = As<cVolunteer>(v, "VolunteerManage");
    const std::int32_t user = p.Int("FKScreenUserId");
    // Without a screening user the profile counts as unscreened, even if an outcome is stored, and
    // gets no note.
    if (user <= 0) continue;
    // Tests whether the key is there and not whether the name is empty: a user who is not found is
    // kept as an empty name and so is not looked up again for the next profile.
    if (!users.count(user)) users[user] = UserName(user);
    const std::int32_t donor = p.Int("FKDonorId");
    events::kit::AddNote(Variant("Screening"), Variant(ScreeningTitle(p.Flag("ScreenResult"))),
                         Variant(ScreeningNote(p.Text("ScreenNote"), p.Field("ScreenDate").ToString(), users[user])),
                         Variant(donor), Variant(donor), p.Field("LastUpdateDate"));
  }
  unit.Commit();
}

// Walks the same default search as the rebuild, so the notes of deleted profiles are left alone.
// No note id is given, only the donor, so one call covers a profile however often it was screened.
void VolunteerManage::DeleteScreeningInteractions() {
  const Variant all = GetVolunteerProfiles();
  auto* profiles = Maybe<cVolunteers>(all);
  if (!profiles) return;
  // Every profile's notes go in one unit, as the rebuild writes them.
  Unit unit;
  for (const Variant& v : profiles->View())
    events::kit::DeleteAssignments(Variant("Screening"), com::Missing(), Variant(As<cVolunteer>(v, "VolunteerManage").Int("FKDonorId")));
  unit.Commit();
}

// ---- the workflow's checks ----

bool VolunteerManage::IsValidAction(const Variant& DonorId, const Variant& Action, Variant& volunteer,
                                    const Variant& State, const Variant& DisplayPopup) {
  // Each verb has to fit the sentence "The request to ... the volunteer is no longer valid", which
  // is why the job entry ends in "to". The map is static and built once.
  static const std::map<std::int32_t, const char*> kVerbs = {
      {VolunteerActions::Create, "Create"}, {VolunteerActions::View, "View"},         {VolunteerActions::Edit, "Edit"},
      {VolunteerActions::Delete, "Delete"}, {VolunteerActions::Screen, "Screen"},     {VolunteerActions::Rescreen, "Rescreen"},
      {VolunteerActions::AssignJob, "Assign a Job to"}};
  const std::int32_t action = Action.Deref().ToInt32();
  const auto verb = kVerbs.find(action);
  // An action outside the list is told, and the profile is still checked (with no verb to name).
  if (verb == kVerbs.end()) ReportUnexpected("A valid volunteer action must be provided.");
  const std::string tail = std::string("The request to ") + (verb == kVerbs.end() ? "" : verb->second) +
                           " the volunteer is no longer valid.\r\nClick OK to continue.";
  const auto profile = Profile(DonorId);
  // The profile just read is handed back even if the request turns out not to be valid, so the
  // caller need not load it again. A caller that left the argument out gets nothing.
  if (!volunteer.IsMissing()) volunteer.Deref() = Variant(profile.get());
  const std::int32_t state = profile->State();
  std::string message;
  // Create is the one action that needs the profile to be absent; every other action needs it to
  // exist. The state mask is therefore looked at only for an existing profile and never for
  // Create.
  if (action == VolunteerActions::Create) {
    if (state != stateNotAVolunteer) message = "The volunteer profile already exists.\r\n" + tail;
  } else if (state == stateNotAVolunteer) {
    message = "The volunteer profile no longer exists.\r\n" + tail;
  } else if (Given(State) && (State.Deref().ToInt32() & state) == 0) {
    // State is a set of allowed states held as bits, and one shared bit is enough. With a mask of
    // 6, for instance, a state of 2 passes, while a state of 8 gives 0 and so this message.
    message = "The volunteer has been updated by another user.\r\n" + tail;
  }
  return Answer(message, DisplayPopup);
}

bool VolunteerManage::PreScreening(const Variant& DonorId) {
  // Only an inactive volunteer has to pass the dialog. Every other state goes straight on, even a
  // donor without a profile, whom ScreenVolunteerProfile then turns away with its own report.
  if (Profile(DonorId)->State() != stateInactiveVolunteer) return true;
  if (!StateDialog(DonorId, false, "Screen Volunteer", "Screening Inactive Volunteers",
                   "You must first activate volunteers before screening them. You will be able to screen the "
                   "volunteer after you activate him or her."))
    return false;
  // The profile is read again because the dialog may have changed it. Completing the dialog is not
  // enough: the volunteer must now be available.
  return Profile(DonorId)->State() == stateAvailableVolunteer;
}

bool VolunteerManage::PreAssignment(const Variant& DonorId) {
  // The dialog opens as long as the volunteer is not available and the user goes on in it.
  for (;;) {
    // Read afresh in each round, as the dialog may have changed the state. A state kept from
    // before the loop would open the dialog again and again.
    const std::int32_t state = Profile(DonorId)->State();
    if (state == stateAvailableVolunteer) break;
    if (state == stateNotAVolunteer) return true;  // a donor without a profile may be assigned
    // The user leaving the dialog is what ends the loop for a volunteer who never becomes
    // available. The flag tells the dialog that a screening is lacking, as opposed to an inactive
    // or rejected volunteer.
    if (!StateDialog(DonorId, state == stateUnscreenedVolunteer, nullptr, nullptr, nullptr)) return false;
  }
  // Read once more: available now, a job may be assigned.
  return Profile(DonorId)->State() == stateAvailableVolunteer;
}

// Lists the methods that can be called by name, built once on first use and then shared by all
// instances. Profile, SearchSql, RemoveProfile, RemoveProfiles and RemoveDeletedDonors are not in
// it, so only C++ code reaches them. A renamed method must keep its text here, or callers by name
// no longer find it.
const com::DispatchTable& VolunteerManage::Table() const {
  using V = VolunteerManage;
  static const auto t = com::DispatchTable::Build<V>("VolunteerManage")
                            .Method("GetNewVolunteerCriteria", &V::GetNewVolunteerCriteria)
                            .Method("GetVolunteerProfile", &V::GetVolunteerProfile)
                            .Method("GetVolunteerProfiles", &V::GetVolunteerProfiles)
                            .Method("GetVolunteerProfilesBySearch", &V::GetVolunteerProfilesBySearch)
                            .Method("UpdateVolunteerProfile", &V::UpdateVolunteerProfile)
                            .Method("ValidateVolunteerProfile", &V::ValidateVolunteerProfile)
                            .Method("DeleteVolunteerProfile", &V::DeleteVolunteerProfile)
                            .Method("GetSkills", &V::GetSkills)
                            .Method("UpdateSkills", &V::UpdateSkills)
                            .Method("GetAssignments", &V::GetAssignments)
                            .Method("GetSchedules", &V::GetSchedules)
                            .Method("UpdateSchedules", &V::UpdateSchedules)
                            .Method("GetHours", &V::GetHours)
                            .Method("ScreenVolunteerProfile", &V::ScreenVolunteerProfile)
                            .Method("CreateScreeningInteractions", &V::CreateScreeningInteractions)
                            .Method("DeleteScreeningInteractions", &V::DeleteScreeningInteractions)
                            .Method("IsValidAction", &V::IsValidAction)
                            .Method("PreScreening", &V::PreScreening)
                            .Method("PreAssignment", &V::PreAssignment)
                            .Method("DeleteDonorFromVolunteers", &V::DeleteDonorFromVolunteers)
                            .Done();
  return t;
}

}  // namespace volunteers
