// The volunteer profiles' search, loading, validation, saving and deletion (see
// volunteers/VolunteerManage.h); the sub-lists, screening and workflow checks are in
// VolunteerScreening.cpp.
#include "volunteers/VolunteerManage.h"

#include <utility>
#include <vector>

#include "Access.h"
#include "ado/row_reader.h"
#include "SubLists.h"
#include "kit/Interactions.h"
#include "volunteers/AssignmentManage.h"
#include "volunteers/Assignment.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/HourManage.h"
#include "volunteers/ListManage.h"
#include "volunteers/Volunteer.h"

namespace volunteers {

using com::Variant;
using namespace detail;

namespace {

// The view's columns and the record fields they fill.
constexpr events::kit::ColumnField kProfileColumns[] = {
    {"FKDonorId", "FKDonorId"},     {"FKManagerId", "FKManagerId"},       {"Status", "Status"},
    {"ScreenDate", "ScreenDate"},   {"ScreenResult", "ScreenResult"},     {"ScreenNote", "ScreenNote"},
    {"ScreenUserId", "FKScreenUserId"}, {"Notes", "Notes"},               {"Display", "Display"},
    {"PrimaryPhone", "PrimaryPhone"}, {"PrimaryEmail", "PrimaryEmail"},   {"Manager", "Manager"},
    {"Deleted", "Deleted"},         {"CreateUser", "CreateUser"},         {"CreateDate", "CreateDate"},
    {"LastUpdateUser", "LastUpdateUser"}, {"LastUpdateDate", "LastUpdateDate"}};

// The profiles a statement over the view reads, in its order.
com::ComPtr<cVolunteers> Load(const std::string& sql) {
  // Callers may cast any entry to cVolunteer, because the factory handed to LoadRecords makes each
  // row's record one. Entries are keyed by donor id, the profile's identity throughout the module,
  // and keep the order of the statement.
  auto list = com::MakeObject<cVolunteers>();
  for (const auto& p : events::kit::LoadRecords(sql, kProfileColumns, [] {
         return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cVolunteer>().get());
       }))
    list->AddKeyed(Variant(p.get()), p->Int("FKDonorId"));
  return list;
}

// Both the public search and Profile go through here. Nothing is trapped, so a failing statement
// surfaces as a ComError that the caller has to report or pass on.
com::ComPtr<cVolunteers> Search(const cVolunteerCriteria& c) { return Load(VolunteerManage::SearchSql(c)); }

}  // namespace

// Builds one SELECT by handing each criterion that was given to `where`, which works on `sql`
// itself; that is why `sql` can be returned at the end without being put together again. A
// criterion left unset adds no condition.
std::string VolunteerManage::SearchSql(const cVolunteerCriteria& c) {
  std::string sql = "SELECT * FROM vw_volunteer_profiles ";
  Where where(sql);
  if (c.Given("FKDonorId")) where.Add("FKDonorId = " + Sql(c.Field("FKDonorId"), kKey));
  if (c.Given("FKManagerId")) where.Add("FKManagerId = " + Sql(c.Field("FKManagerId"), kNumber));
  // The search text is matched against the Display column through the pattern LikeWords makes of
  // it. A blank text adds no condition, so it finds every name instead of none.
  const std::string words = Text(c.Field("SearchString"));
  if (!words.empty()) where.Add("Display LIKE " + Sql(Variant(events::kit::LikeWords(words)), kText));
  // The module's own SQL, never page or user input: added as it stands.
  const std::string custom = Text(c.Field("WhereString"));
  if (!custom.empty()) where.Add(custom);
  // Deleted profiles stay out unless they are asked for: an IncludeDeleted that was never set
  // counts as false. Profile sets it to true, otherwise a deleted profile would look like a donor
  // who has none and its next save would try to insert a second row.
  if (c.Field("IncludeDeleted").IsEmpty() || !c.Field("IncludeDeleted").ToBool())
    where.Add("Deleted = " + Sql(Variant(false), kBool));
  // A profile that is not a volunteer has no row: its state is never searched.
  where.States(c.Given("State") ? c.Field("State").ToInt32() : 0,
               {stateAvailableVolunteer, stateUnscreenedVolunteer, stateInactiveVolunteer, stateRejectedVolunteer});
  return sql;
}

// These defaults put no limit on the name and leave deleted profiles out. GetVolunteerProfiles
// searches with them unchanged, so altering one here also changes what that method and the
// screening note rebuild read.
Variant VolunteerManage::GetNewVolunteerCriteria() {
  auto c = com::MakeObject<cVolunteerCriteria>();
  c->Field("SearchString") = Variant(std::string());
  c->Field("IncludeDeleted") = Variant(false);
  return Variant(c.get());
}

// Gives the profiles that are not deleted. As the search reports its own failures and then returns
// an empty value, a caller must test the result before walking it, as CreateScreeningInteractions
// does.
Variant VolunteerManage::GetVolunteerProfiles() { return GetVolunteerProfilesBySearch(GetNewVolunteerCriteria()); }

Variant VolunteerManage::GetVolunteerProfilesBySearch(const Variant& SearchClass) {
  // Maybe gives null for a value that is not a volunteer criteria object. That is reported and
  // answered with an empty value, the same answer a failed search gives below.
  auto* criteria = Maybe<cVolunteerCriteria>(SearchClass);
  if (!criteria) {
    ReportUnexpected("The GetVolunteerProfilesBySearch method requires a valid search class");
    return {};
  }
  try {
    return Variant(Search(*criteria).get());
  } catch (const com::ComError& e) {
    ReportUnexpected("GetVolunteerProfilesBySearch could not be executed err=" + e.description() + ")", 1717);
    return {};
  }
}

// Always answers with a record, never null: the stored profile, deleted or not, or a blank one for
// a donor who has none. Callers tell the two apart by IsNew or by State, so they need no null
// test.
com::ComPtr<cVolunteer> VolunteerManage::Profile(const Variant& donorId) {
  auto c = com::MakeObject<cVolunteerCriteria>();
  c->Field("FKDonorId") = donorId.Deref();
  c->Field("IncludeDeleted") = Variant(true);
  auto found = Search(*c);
  if (found->Count() > 0) return com::ComPtr<cVolunteer>(&As<cVolunteer>(found->View().front(), "VolunteerManage"));
  // The blank record carries the donor id, so it can be filled in and saved directly. It is marked
  // new but not changed; UpdateVolunteerProfile asks IsNew before IsDirty, so it is inserted even
  // if no field was touched.
  auto none = com::MakeObject<cVolunteer>();
  none->SetInternal("FKDonorId", donorId);
  none->SetIsNew(Variant(true));
  none->SetIsDirty(Variant(false));
  return none;
}

// A donor without a profile is no failure here and gets the blank record from Profile. Only a
// search that raised an error reaches the raise at the end, so the method never returns an empty
// value.
Variant VolunteerManage::GetVolunteerProfile(const Variant& DonorId) {
  try {
    return Variant(Profile(DonorId).get());
  } catch (const com::ComError& e) {
    // The search reports its failure; the getter has no profile to count and fails in turn.
    ReportUnexpected("GetVolunteerProfilesBySearch could not be executed err=" + e.description() + ")", 1717);
  }
  com::Raise(91, "VolunteerManage", "Object variable or With block variable not set");
}

bool VolunteerManage::ValidateVolunteerProfile(const Variant& VolunteerProfile) {
  auto* p = Maybe<cVolunteer>(VolunteerProfile);
  if (!p) {
    ReportUnexpected("The Validate method requires a valid volunteer profile object");
    return false;
  }
  // A manager id of 0 means that no manager is assigned and needs no lookup. Any other id must
  // still be found by ListManage, since the manager may have been removed while the profile was
  // being edited. No other field is checked.
  const std::int32_t manager = p->Int("FKManagerId");
  if (manager != 0 && !IsObject(com::MakeObject<ListManage>()->GetVolunteerManager(Variant(manager)))) {
    ReportUser(
        "The selected volunteer manager no longer exists.\r\nIt may have been deleted by another user.\r\n\r\nClick OK "
        "to continue and select another volunteer manager.",
        1500, false);
    return false;
  }
  return true;
}

// Saves the profile's own row first and then the sub-lists it holds, all in one unit. An object of
// the wrong class or a failed validation answers false before the unit is opened, so nothing has
// been written by then.
bool VolunteerManage::UpdateVolunteerProfile(const Variant& VolunteerProfile, const Variant& Validate,
                                             const Variant& OnlyBasic) {
  auto* p = Maybe<cVolunteer>(VolunteerProfile);
  if (!p) {
    ReportUnexpected("The Update method requires a valid volunteer profile object");
    return false;
  }
  // Validation is the default: a missing argument validates, and only an explicit false skips it.
  // OnlyBasic works the other way round: when missing, the sub-lists are saved too.
  if ((Validate.Deref().IsMissing() || Validate.Deref().ToBool()) && !ValidateVolunteerProfile(VolunteerProfile))
    return false;
  const bool basic = !OnlyBasic.Deref().IsMissing() && OnlyBasic.Deref().ToBool();
  // Not trapped: a failure reaches the caller, with nothing of the save kept.
  Unit unit;
  // The callback registered below runs only after the commit, so it captures this counted
  // reference and not the bare pointer, which keeps the profile alive until then.
  com::ComPtr<cVolunteer> held(p);
  const std::string donor = Sql(p->Field("FKDonorId"), kNumber);
  // New is tested before changed, so a new profile is always inserted. A stored profile without
  // changes writes no row here, yet its sub-lists are still saved further down.
  if (p->IsNew()) {
    p->Put("CreateUser", Variant(CurrentUserId()));
    p->Put("CreateDate", Variant(Now()));
    Execute(
        "INSERT INTO volunteer_volunteer_info (FKDonorId, FKManagerId, Status, ScreenDate, ScreenResult, ScreenNote, "
        "ScreenUserId, Notes, CreateUser, CreateDate) VALUES (" +
        donor + ", " + Sql(p->Field("FKManagerId"), kNumber) + ", " + Sql(p->Field("Status"), kNumber) + ", " +
        Sql(p->Field("ScreenDate"), kDate) + ", " + Sql(p->Field("ScreenResult"), kNumber) + ", " +
        Sql(p->Field("ScreenNote"), kText) + ", " + Sql(p->Field("FKScreenUserId"), kNumber) + ", " +
        Sql(p->Field("Notes"), kText) + ", " + Sql(p->Field("CreateUser"), kNumber) + ", " +
        Sql(p->Field("CreateDate"), kDate) + ")");
    // Once inserted the profile is no longer new, or its next save would insert it a second
    // time. It stays changed: every later save writes its row again.
    unit.AfterCommit([held] { held->SetIsNew(Variant(false)); });
  } else if (p->IsDirty()) {
    // The stamps are put on the record first because the statement reads them back from its
    // fields. The record in memory then shows the same user and time as the row.
    p->Put("LastUpdateUser", Variant(CurrentUserId()));
    p->Put("LastUpdateDate", Variant(Now()));
    // The screening columns are left alone: only a screening writes them.
    Execute("UPDATE volunteer_volunteer_info SET FKManagerId = " + Sql(p->Field("FKManagerId"), kNumber) +
            ", Status = " + Sql(p->Field("Status"), kNumber) + ", Notes = " + Sql(p->Field("Notes"), kText) +
            ", LastUpdateUser = " + Sql(p->Field("LastUpdateUser"), kNumber) +
            ", LastUpdateDate = " + Sql(p->Field("LastUpdateDate"), kDate) + " WHERE FKDonorId = " + donor);
  }
  if (!basic) {
    // The sub-lists the profile holds; one it never loaded is as stored.
    const std::int32_t id = p->Int("FKDonorId");
    // Holds is asked before each accessor, so a save writes only the lists this record already
    // has. SaveSkillTree and SaveSchedules get the owner kind and the donor id, as the same
    // routines are used by UpdateSkills and UpdateSchedules.
    if (p->Holds("Skills")) SaveSkillTree(kVolunteerOwner, id, As<cSkillCategories>(p->Skills(Variant(false)), "VolunteerManage"));
    if (p->Holds("Schedules")) SaveSchedules(kVolunteerOwner, id, As<cSchedules>(p->Schedules(), "VolunteerManage"));
    if (p->Holds("Hours")) HourManage::SaveAll(As<cHours>(p->Hours(), "VolunteerManage"));
    if (p->Holds("Assignments"))
      AssignmentManage::SaveAll(As<cAssignments>(p->Assignments(), "VolunteerManage"), true, unit);
  }
  unit.Commit();
  // Comes after the commit, so a save that was refused or that raised an error does not refresh
  // the pages.
  RefreshPages();
  return true;
}

// Works inside the caller's unit and never commits, so DeleteDonorFromVolunteers can join it with
// the manager list changes. A permanent removal takes everything of the profile; the other kind
// only touches assignments.
void VolunteerManage::RemoveProfile(std::int32_t donorId, bool permanent, Unit& unit) {
  const com::ComPtr<cVolunteer> profile = Profile(Variant(donorId));
  const std::string donor = Sql(Variant(donorId), kNumber);
  if (!permanent) {
    // Only the assignments not completed go (their places kept); the rest stays.
    if (profile->IsNew()) return;
    for (const Variant& a : As<cAssignments>(profile->Assignments(), "VolunteerManage").View()) {
      // Assignments in any other state, such as completed ones, stay as the volunteer's history.
      auto& assignment = As<cAssignment>(a, "VolunteerManage");
      if (assignment.State() == stateActiveAssignment) AssignmentManage::Remove(assignment, true, unit);
    }
    return;
  }
  if (!profile->IsNew()) {
    // Everything of the profile, as sets: the active assignments give their places back to
    // their jobs first (the assignments' own deletion keeps the places).
    Execute("DELETE FROM volunteer_volunteer_skills WHERE FKDonorId = " + donor);
    Execute("DELETE FROM volunteer_volunteer_availability WHERE FKDonorId = " + donor);
    Execute("DELETE FROM volunteer_volunteer_hours WHERE FKDonorId = " + donor);
    // Has to run before the assignments are deleted, because the subquery counts them. For
    // example, a job with 5 active assignments, 2 of them this donor's uncompleted ones, goes to
    // 3; a completed assignment is not counted. The outer WHERE leaves the other jobs untouched.
    Execute("UPDATE volunteer_jobs SET ActiveAssignments = ActiveAssignments - (SELECT COUNT(*) FROM "
            "volunteer_job_assignments a WHERE a.FKJobId = volunteer_jobs.Id AND a.FKDonorId = " +
            donor + " AND a.Completed = 0) WHERE Id IN (SELECT FKJobId FROM volunteer_job_assignments WHERE FKDonorId = " +
            donor + " AND Completed = 0)");
    Execute("DELETE FROM volunteer_job_assignments WHERE FKDonorId = " + donor);
  }
  // A donor without a profile keeps nothing of one; notes left from an earlier one go too.
  events::kit::DeleteAssignments(Variant("Job"), com::Missing(), Variant(donorId));
  events::kit::DeleteAssignments(Variant("Screening"), com::Missing(), Variant(donorId));
  // IsNew still answers as it did at the start, since the record was read before any of the
  // deletes.
  if (!profile->IsNew()) Execute("DELETE FROM volunteer_volunteer_info WHERE FKDonorId = " + donor);
}

// A missing Permanent means a permanent deletion; only an explicit false keeps the profile. An id
// of 0 answers false without a report but still refreshes the pages.
bool VolunteerManage::DeleteVolunteerProfile(const Variant& DonorId, const Variant& Permanent) {
  const std::string shown = DonorId.Deref().ToDisplayString();
  try {
    // Converted inside the try, so an id that cannot be read as a number is reported like any
    // other failure. The text for that report was taken beforehand, as the handler cannot see
    // names declared in the try.
    const std::int32_t id = DonorId.Deref().ToInt32();
    if (id == 0) {
      RefreshPages();
      return false;
    }
    Unit unit;
    RemoveProfile(id, Permanent.Deref().IsMissing() || Permanent.Deref().ToBool(), unit);
    unit.Commit();
  } catch (const com::ComError& e) {
    ReportUnexpected("Volunteer profile could not be deleted (donorid=" + shown + ", err=" + e.description() + ")", 1717);
    return false;
  }
  RefreshPages();
  return true;
}

namespace {
// The ids the statement `sql` reads (its first column).
std::vector<std::int32_t> Ids(const std::string& sql) {
  std::vector<std::int32_t> ids;
  ado::RowReader r(DataSet(sql));
  for (; !r.AtEnd(); r.MoveNext()) ids.push_back(r.Value(std::size_t{0}).ToInt32());
  return ids;
}
}  // namespace

// The set form of RemoveProfile. `donors` is the text placed between the brackets of an IN, here a
// SELECT of donor ids. The unit is not used in the body, but requiring it makes the caller have
// one open, and committing is left to that caller.
void VolunteerManage::RemoveProfiles(const std::string& donors, bool permanent, Unit&) {
  const std::string profiles = "SELECT FKDonorId FROM volunteer_volunteer_info WHERE FKDonorId IN (" + donors + ")";
  // The column Completed must stay first in this text: the job update below puts "a." directly in
  // front of it to name the assignment table, while the other statements use the text as it is.
  const std::string active = "Completed = 0 AND FKDonorId IN (" + profiles + ")";
  // The jobs give back the places of the active assignments that go (the places themselves stay).
  Execute("UPDATE volunteer_jobs SET ActiveAssignments = ActiveAssignments - (SELECT COUNT(*) FROM "
          "volunteer_job_assignments a WHERE a.FKJobId = volunteer_jobs.Id AND a." + active +
          ") WHERE Id IN (SELECT FKJobId FROM volunteer_job_assignments WHERE " + active + ")");
  if (!permanent) {
    // The assignment and donor ids are read before the delete, as the same condition finds nothing
    // afterwards. Each pair then removes the notes of exactly that assignment, so those of
    // completed assignments remain.
    ado::RowReader r(DataSet("SELECT Id, FKDonorId FROM volunteer_job_assignments WHERE " + active));
    std::vector<std::pair<std::int32_t, std::int32_t>> notes;
    for (; !r.AtEnd(); r.MoveNext()) notes.emplace_back(r.Value(std::size_t{0}).ToInt32(), r.Value(std::size_t{1}).ToInt32());
    Execute("DELETE FROM volunteer_job_assignments WHERE " + active);
    for (const auto& [id, donor] : notes) events::kit::DeleteAssignments(Variant("Job"), Variant(id), Variant(donor));
    return;
  }
  // Read into memory now, because the profile rows that the statement selects are gone by the time
  // the notes are deleted.
  const std::vector<std::int32_t> gone = Ids(profiles);
  for (const char* table : {"volunteer_volunteer_skills", "volunteer_volunteer_availability", "volunteer_volunteer_hours",
                            "volunteer_job_assignments"})
    Execute(std::string("DELETE FROM ") + table + " WHERE FKDonorId IN (" + profiles + ")");
  // Comes after the other tables because `profiles` selects from this one. Without these rows the
  // deletes in the loop would match nothing and leave the sub-list rows behind.
  Execute("DELETE FROM volunteer_volunteer_info WHERE FKDonorId IN (" + donors + ")");
  for (const std::int32_t donor : gone) {
    events::kit::DeleteAssignments(Variant("Job"), com::Missing(), Variant(donor));
    events::kit::DeleteAssignments(Variant("Screening"), com::Missing(), Variant(donor));
  }
}

// Brings the volunteer tables in line with the donor table in one pass and leaves the commit to
// the caller. Manager references are cleared first, then the manager lists, then the profiles,
// since each step selects by rows that a later step removes.
void VolunteerManage::RemoveDeletedDonors(Unit& unit) {
  const std::string live = "SELECT id FROM donor_donors WHERE deleted = 0";
  // Gone: the donor row itself is missing (a permanent delete). Deleted: still there, marked.
  const std::string gone = "SELECT FKDonorId FROM volunteer_volunteer_info WHERE FKDonorId NOT IN (SELECT id FROM donor_donors)";
  // Only marked donors who still have an uncompleted assignment are picked, as a removal that is
  // not permanent has nothing to do for the others.
  const std::string deleted =
      "SELECT FKDonorId FROM volunteer_volunteer_info WHERE FKDonorId IN (SELECT id FROM donor_donors WHERE NOT deleted = 0) "
      "AND FKDonorId IN (SELECT FKDonorId FROM volunteer_job_assignments WHERE Completed = 0)";
  // Joins the four sets into one condition, the first opened plainly and the other three with OR,
  // so a reference is cleared if its manager is in any of them.
  std::string managers;
  for (const std::string& set : {"SELECT FKDonorId FROM volunteer_list_volunteermanagers WHERE FKDonorId NOT IN (" + live + ")",
                                 "SELECT FKDonorId FROM volunteer_list_jobmanagers WHERE FKDonorId NOT IN (" + live + ")", gone,
                                 deleted})
    managers += (managers.empty() ? "FKManagerId IN (" : " OR FKManagerId IN (") + set + ")";
  // Zero is the value for no manager, which ValidateVolunteerProfile accepts without a lookup. The
  // sets read the profile table only by donor id, so clearing its manager column does not change
  // what they select.
  for (const char* table : {"volunteer_jobs", "volunteer_volunteer_info"})
    Execute(std::string("UPDATE ") + table + " SET FKManagerId = 0 WHERE " + managers);
  for (const char* list : {"volunteer_list_volunteermanagers", "volunteer_list_jobmanagers"})
    Execute(std::string("DELETE FROM ") + list + " WHERE FKDonorId NOT IN (" + live + ")");
  // Donors who are only marked keep their profile and lose just the active assignments; those
  // whose row is missing lose everything. No donor is in both sets, as one requires the donor row
  // and the other its absence.
  RemoveProfiles(deleted, false, unit);
  RemoveProfiles(gone, true, unit);
}

Variant VolunteerManage::DeleteDonorFromVolunteers(const Variant& DonorId, const Variant& DeleteType) {
  // Nothing is trapped in this method: a bad id or a failing statement reaches the caller before
  // the commit.
  const std::int32_t id = DonorId.Deref().ToInt32();
  Unit unit;
  // The donor leaves both manager lists whatever the delete type, a restore too.
  ListManage::RemoveManager("volunteermanager", id, unit);
  ListManage::RemoveManager("jobmanager", id, unit);
  // Type 0 removes only the active assignments and type 1 the whole profile; with any other value
  // just the manager lists change. For example, type 1 for a donor with a profile calls
  // RemoveProfile with permanent true.
  const std::int32_t type = DeleteType.Deref().ToInt32();
  if ((type == 0 || type == 1) && !Profile(Variant(id))->IsNew()) RemoveProfile(id, type == 1, unit);
  unit.Commit();
  RefreshPages();
  return {};
}

}  // namespace volunteers
