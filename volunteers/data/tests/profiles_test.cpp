// Volunteer profiles on this build's back end: the search (golden SQL run against known rows),
// loading, saving (the screening columns left alone, a hidden skill kept, twice is one row),
// screening with its note, the workflow checks and the state dialog's loop, and deletion.
#include <functional>
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/Lookups.h"
#include "volunteers/Schedule.h"
#include "volunteers/Volunteer.h"
#include "volunteers_fixture.h"

namespace volunteers {
namespace {

using com::Variant;

// The tests share the fixture's database and its recorders: unexpected (reports), userErrors and
// boxes (what the user is told), notes (screening notes) and dialogs with onDialog. The recorders
// grow during a test, so a test that asks what one call reported clears them first, compares sizes
// before and after, or looks at back(). The helpers go through the same volunteers object as the
// tests, so what Get returns has passed the real search and load.
class ProfilesTest : public testing::VolunteersDb {
 protected:
  // Goes through the public getter, so each check made with it reads what is stored now, not an
  // object the test still holds. The ComPtr keeps the record alive once the local Variant is gone.
  com::ComPtr<cVolunteer> Get(std::int32_t donor) {
    const Variant v = volunteers->GetVolunteerProfile(Variant(donor));
    return com::ComPtr<cVolunteer>(dynamic_cast<cVolunteer*>(v.RawDispatch()));
  }
  // With basic set, just the profile's own row is saved and the sub-lists it holds (skills,
  // schedules, assignments) are not written. The result is false when the save is refused, with
  // the reason in userErrors.
  bool Save(cVolunteer& p, bool basic = false) {
    return volunteers->UpdateVolunteerProfile(Variant(&p), Variant(true), Variant(basic));
  }
  // The profile's skills in the tree as "name" for the flagged ones.
  static std::vector<std::string> Flagged(const Variant& tree) {
    // Names come out in tree order, category by category, so callers compare against an ordered
    // list and a change in the tree's ordering fails them too.
    std::vector<std::string> names;
    for (const Variant& c : dynamic_cast<RecordList*>(tree.RawDispatch())->View())
      for (const Variant& s : dynamic_cast<RecordList*>(com::Get(c, "Skills").RawDispatch())->View())
        if (com::Get(s, "Flag").ToBool()) names.push_back(com::Get(s, "Name").ToString());
    return names;
  }
};

// Each case fixes both the SQL text and the rows it finds, so a statement that changes but still
// reads well is caught, and so is one that keeps its text while the view changes. The five
// profiles cover the four states plus a deleted donor.
TEST_F(ProfilesTest, SearchStatementsAndTheProfilesTheyFind) {
  const std::int32_t ann = Profile("Ann Arbor"), bob = Profile("Bob Brown", 0), cy = Profile("Cy Circle", 7, false);
  const std::int32_t dee = Profile("Dee 100% Dale", 7, true, 1), gone = Profile("Gone Gale");
  // The deletion is set on the donor's row, yet the view's Deleted column has to show it: this
  // profile may turn up just in the case that includes deleted ones.
  Sql("UPDATE donor_donors SET [deleted] = " + True() + " WHERE id = " + std::to_string(gone));
  Sql("UPDATE volunteer_volunteer_info SET FKManagerId = " + std::to_string(ann) + " WHERE FKDonorId = " + std::to_string(bob));
  struct Case {
    // The criteria fields to set; those left out keep the defaults of a new criteria object, which
    // is why the first, empty case still filters on Deleted = 0. State is a sum of bits: 6 is 2 +
    // 4, 24 is 8 + 16 and 30 is all four, each bit becoming one OR term.
    std::vector<std::pair<const char*, Variant>> set;
    // A donor id of 0 becomes "= NULL", which no row satisfies in SQL, so it finds nobody instead
    // of everybody. In the search text each blank turns into %, so "b  brown" with two blanks
    // gives '%b%%brown%', while a typed % is bracketed as [%] and matches itself. IncludeDeleted
    // drops the Deleted term, and WhereString is appended as it stands.
    std::string sql;
    // Listed in the order the profiles were created, which must be ascending by id because the ids
    // found are sorted before the comparison. The lower case "g" finding "Gone Gale" also relies
    // on LIKE ignoring case.
    std::vector<std::int32_t> found;
  } cases[] = {
      {{}, "SELECT * FROM vw_volunteer_profiles  WHERE Deleted = 0", {ann, bob, cy, dee}},
      {{{"State", Variant(6)}}, "SELECT * FROM vw_volunteer_profiles  WHERE Deleted = 0 AND ( state = 4 OR  state = 2)", {ann, bob}},
      {{{"State", Variant(30)}},
       "SELECT * FROM vw_volunteer_profiles  WHERE Deleted = 0 AND ( state = 4 OR  state = 2 OR  state = 8 OR  state = 16)",
       {ann, bob, cy, dee}},
      {{{"State", Variant(24)}}, "SELECT * FROM vw_volunteer_profiles  WHERE Deleted = 0 AND ( state = 8 OR  state = 16)", {cy, dee}},
      {{{"FKDonorId", Variant(0)}}, "SELECT * FROM vw_volunteer_profiles  WHERE FKDonorId = NULL AND Deleted = 0", {}},
      {{{"FKManagerId", Variant(ann)}},
       "SELECT * FROM vw_volunteer_profiles  WHERE FKManagerId = " + std::to_string(ann) + " AND Deleted = 0", {bob}},
      {{{"SearchString", Variant("b  brown")}},
       "SELECT * FROM vw_volunteer_profiles  WHERE Display LIKE '%b%%brown%' AND Deleted = 0", {bob}},
      {{{"SearchString", Variant("100%")}}, "SELECT * FROM vw_volunteer_profiles  WHERE Display LIKE '%100[%]%' AND Deleted = 0", {dee}},
      {{{"IncludeDeleted", Variant(true)}, {"WhereString", Variant("Status = 0")}, {"SearchString", Variant("g")}},
       "SELECT * FROM vw_volunteer_profiles  WHERE Display LIKE '%g%' AND Status = 0", {gone}},
  };
  for (const Case& c : cases) {
    // Fresh criteria for each case, so that no field set by an earlier one leaks into the next
    // statement.
    const Variant cv = volunteers->GetNewVolunteerCriteria();
    auto* criteria = dynamic_cast<cVolunteerCriteria*>(cv.RawDispatch());
    for (const auto& [field, value] : c.set) criteria->Field(field) = value;
    EXPECT_EQ(VolunteerManage::SearchSql(*criteria), c.sql);
    // The Variant is kept in a local because found is a plain pointer into the object it holds.
    const Variant result = volunteers->GetVolunteerProfilesBySearch(cv);
    auto* found = dynamic_cast<cVolunteers*>(result.RawDispatch());
    // A failed search answers an empty Variant and files a report, so the cast gives null here and
    // the reports are printed to show the database's complaint.
    ASSERT_TRUE(found) << c.sql << ::testing::PrintToString(unexpected);
    std::vector<std::int32_t> ids;
    for (const Variant& p : found->View()) ids.push_back(com::Get(p, "FKDonorId").ToInt32());
    // The statements have no ORDER BY, so the order of the rows is up to the database.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.found) << c.sql;
  }
}

TEST_F(ProfilesTest, TheViewAndTheRecordAgreeOnTheState) {
  // A rejected volunteer made inactive: the view's state and the record's are one value, so a
  // search by state and the later check of the state agree.
  const std::int32_t donor = Profile("Rita Reject", 7, false, 1);
  const auto p = Get(donor);
  EXPECT_EQ(p->State(), stateInactiveVolunteer);
  EXPECT_EQ(Text("SELECT State FROM vw_volunteer_profiles WHERE FKDonorId = " + std::to_string(donor)), "8");
  EXPECT_EQ(Text("SELECT StateString FROM vw_volunteer_profiles WHERE FKDonorId = " + std::to_string(donor)), "Inactive");
  EXPECT_EQ(p->Text("Display"), "Rita Reject");
  // Loading fills the fields without marking the record changed; otherwise saving an untouched
  // profile would write its row.
  EXPECT_FALSE(p->IsNew());
  EXPECT_FALSE(p->IsDirty());
}

TEST_F(ProfilesTest, ADonorWithoutAProfileAndProfilesOfDeletedDonors) {
  const std::int32_t donor = InsertDonor("Nobody Yet");
  // A donor without a row still gets a record, never null here: it is new, unchanged and already
  // carries the donor id, so a caller can fill it in and save it.
  const auto none = Get(donor);
  EXPECT_TRUE(none->IsNew());
  EXPECT_FALSE(none->IsDirty());
  EXPECT_EQ(none->Int("FKDonorId"), donor);
  EXPECT_EQ(none->StateString(), "Not A Volunteer");
  const std::int32_t gone = Profile("Gone Gale");
  Sql("UPDATE donor_donors SET [deleted] = " + True() + " WHERE id = " + std::to_string(gone));
  // Asked for by id, the profile of a deleted donor still loads; if it came back as new, a save
  // would try to insert a second row. The list of all profiles leaves it out, and the first donor
  // has no row at all, hence the count of 0.
  EXPECT_FALSE(Get(gone)->IsNew());
  EXPECT_EQ(dynamic_cast<cVolunteers*>(volunteers->GetVolunteerProfiles().RawDispatch())->Count(), 0);
}

// A search that cannot be read reports itself; the profile getter then fails to its caller
// instead of answering nothing.
TEST_F(ProfilesTest, AFailedSearchIsReportedAndTheGetterFails) {
  const std::int32_t donor = Profile("Ann Arbor");
  // Without the view each profile search fails in the database, which is the failure the getter
  // has to pass on.
  Sql("DROP VIEW vw_volunteer_profiles");
  unexpected.clear();
  try {
    volunteers->GetVolunteerProfile(Variant(donor));
    ADD_FAILURE() << "the getter answered without a profile";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 91);
  }
  ASSERT_FALSE(unexpected.empty());
  // rfind with position 0 tests the beginning alone, since the rest of the report is the
  // database's own error text.
  EXPECT_EQ(unexpected.back().rfind("GetVolunteerProfilesBySearch could not be executed err=", 0), 0u) << unexpected.back();
  // The search itself answers nothing after its report.
  unexpected.clear();
  EXPECT_TRUE(volunteers->GetVolunteerProfiles().IsEmpty());
  ASSERT_FALSE(unexpected.empty());
  EXPECT_EQ(unexpected.back().rfind("GetVolunteerProfilesBySearch could not be executed err=", 0), 0u) << unexpected.back();
}

TEST_F(ProfilesTest, SavingTwiceIsOneRowAndTheUpdateLeavesTheScreeningAlone) {
  const std::int32_t donor = InsertDonor("New Volunteer");
  const auto p = Get(donor);
  // Changing a field marks the record as changed, and the save then inserts the row for it.
  p->Put("Notes", Variant("likes gardens"));
  ASSERT_TRUE(Save(*p)) << ::testing::PrintToString(unexpected);
  EXPECT_FALSE(p->IsNew());
  EXPECT_TRUE(p->IsDirty()) << "a saved profile stays changed";
  // A first insert leaves the screening columns at their unscreened values (no date, result and
  // user 0) and the manager at 0. CreateUser is the current user, 7.
  EXPECT_EQ(Rows("SELECT ScreenDate, ScreenResult, ScreenUserId, FKManagerId, CreateUser FROM volunteer_volunteer_info"),
            (std::vector<std::vector<std::string>>{{"NULL", "0", "0", "0", "7"}}));
  // Another user screens the volunteer; this record, read before, is saved afterwards.
  volunteers->ScreenVolunteerProfile(Variant(donor), Variant(com::Date{39510}), Variant(true), Variant("ok"), Variant(7));
  // The record in hand still has the screening fields from before: no user and no result. If the
  // update wrote them, the row would fall back to 0, 0 and an empty note; the check below expects
  // 1, 7 and "ok" beside the new status.
  p->Put("Status", Variant(1));
  ASSERT_TRUE(Save(*p));
  EXPECT_EQ(Count("volunteer_volunteer_info"), "1");
  EXPECT_EQ(Rows("SELECT ScreenResult, ScreenUserId, ScreenNote, Status, Notes FROM volunteer_volunteer_info"),
            (std::vector<std::vector<std::string>>{{"1", "7", "ok", "1", "likes gardens"}}));
}

// Saving leaves a changed profile changed: each later save writes its row again over what another
// user wrote meanwhile; a profile nobody changed gets no row statement.
TEST_F(ProfilesTest, ASaveLeavesTheProfileChangedAndOnlyAChangedProfilesRowIsWritten) {
  struct Case {
    const char* what;
    // fresh starts from a donor without a row, so the first save inserts; otherwise a stored
    // profile is loaded. changed says whether a field is put before the first save, and is also
    // the value IsDirty() must still have after it.
    bool fresh, changed;
    // "Mine" means that the second save wrote the row again and replaced the other user's text.
    // "Theirs" means that no update was sent.
    const char* notesAfter;  // after another user wrote "Theirs" into the row
  } cases[] = {
      {"new", true, true, "Mine"},
      {"loaded and changed", false, true, "Mine"},
      {"loaded, unchanged", false, false, "Theirs"},
  };
  for (const Case& c : cases) {
    // The checks below count and update the whole table without a WHERE, so the row of the
    // previous case has to go first.
    Sql("DELETE FROM volunteer_volunteer_info");
    const std::int32_t donor = c.fresh ? InsertDonor("Vic Volunteer") : Profile("Vic Volunteer");
    const auto p = Get(donor);
    if (c.changed) p->Put("Notes", Variant("Mine"));
    // Saved as the basic row, to keep the sub-lists out of what is compared.
    ASSERT_TRUE(Save(*p, true)) << c.what << ::testing::PrintToString(unexpected);
    EXPECT_FALSE(p->IsNew()) << c.what;
    EXPECT_EQ(p->IsDirty(), c.changed) << c.what;
    Sql("UPDATE volunteer_volunteer_info SET Notes = 'Theirs'");
    // Nothing is changed between the two saves; whether this one writes depends solely on the flag
    // the first one left. For "loaded and changed" the flag is still set, so "Mine" goes over
    // "Theirs".
    ASSERT_TRUE(Save(*p, true)) << c.what;
    EXPECT_EQ(Count("volunteer_volunteer_info"), "1") << c.what;
    EXPECT_EQ(Text("SELECT Notes FROM volunteer_volunteer_info"), c.notesAfter) << c.what;
  }
}

TEST_F(ProfilesTest, AManagerThatNoLongerExistsIsRefused) {
  const auto p = Get(Profile("Vera"));
  // No donor has the id 999, as if the manager had been removed while the profile was open.
  p->Put("FKManagerId", Variant(999));
  EXPECT_FALSE(Save(*p));
  EXPECT_EQ(userErrors.back(),
            "The selected volunteer manager no longer exists.\r\nIt may have been deleted by another user.\r\n\r\nClick OK to "
            "continue and select another volunteer manager.");
  // The refusal comes before the row is written, so the stored manager is still 0, meaning none.
  EXPECT_EQ(Text("SELECT FKManagerId FROM volunteer_volunteer_info"), "0");
}

TEST_F(ProfilesTest, AHiddenSkillSurvivesASave) {
  // The second argument is whether the entry is shown. Locks is hidden inside a shown category and
  // Codes is a skill in a hidden category, two different ways to be missing from the visible tree.
  const std::int32_t trades = Category("Trades"), secret = Category("Secret", false);
  const std::int32_t saw = Skill(trades, "Saw"), paint = Skill(trades, "Paint"), lock = Skill(trades, "Locks", false);
  const std::int32_t code = Skill(secret, "Codes");
  const std::int32_t donor = Profile("Skilled");
  for (std::int32_t s : {saw, lock, code})
    Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (" + std::to_string(donor) + ", " +
        std::to_string(s) + ")");
  const auto p = Get(donor);
  // The tree belongs to p, so the flags changed in it below are the ones Save writes. False leaves
  // out the hidden entries.
  const Variant tree = p->Skills(Variant(false));
  EXPECT_EQ(Flagged(tree), (std::vector<std::string>{"Saw"}));
  // The visible tree changes: Saw off, Paint on. The hidden skill and the hidden category's
  // skill are not in it and stay.
  for (const Variant& s : dynamic_cast<RecordList*>(com::Get(dynamic_cast<RecordList*>(tree.RawDispatch())->View()[0], "Skills").RawDispatch())->View())
    com::Put(s, "Flag", !com::Get(s, "Flag").ToBool());
  ASSERT_TRUE(Save(*p)) << ::testing::PrintToString(unexpected);
  // A save replaces the volunteer's rows for the skills in the loaded tree and no others. Of the
  // stored Saw, Locks and Codes, Saw goes, Paint is added, and the two hidden ones stay although
  // the tree never contained them.
  EXPECT_EQ(Rows("SELECT FKSkillId FROM volunteer_volunteer_skills ORDER BY FKSkillId"),
            (std::vector<std::vector<std::string>>{{std::to_string(paint)}, {std::to_string(lock)}, {std::to_string(code)}}));
  EXPECT_EQ(Flagged(Get(donor)->Skills(Variant(true))), (std::vector<std::string>{"Paint", "Locks", "Codes"}));
  // A flagged skill deleted from the list meanwhile is not written.
  const auto again = Get(donor);
  // The tree is loaded before the skill is deleted, so it still offers Saw for flagging; the order
  // of these two steps is the point of the case.
  const Variant all = again->Skills(Variant(true));
  Sql("DELETE FROM volunteer_list_skills WHERE Id = " + std::to_string(saw));
  // View()[0] is Trades, the first category, and ItemByKey finds the skill by its id.
  com::Put(com::Get(com::Get(dynamic_cast<RecordList*>(all.RawDispatch())->View()[0], "Skills"), "ItemByKey", saw), "Flag", true);
  ASSERT_TRUE(Save(*again));
  EXPECT_EQ(Count("volunteer_volunteer_skills", "FKSkillId = " + std::to_string(saw)), "0");
}

TEST_F(ProfilesTest, SchedulesAreRewrittenAndOnlyHeldListsAreSaved) {
  const std::int32_t donor = Profile("Sched");
  const auto p = Get(donor);
  // This is the list p holds, so rows added to it are saved along with p. The pointer is valid for
  // as long as p keeps the list.
  auto* schedules = dynamic_cast<cSchedules*>(p->Schedules().RawDispatch());
  for (double hours : {2.0, 3.5}) {
    const Variant s = p->GetNewSchedule();
    com::Put(s, "Hours", hours);
    // Times are fractions of a day: 0.375 is 09:00 and 0.5 is 12:00.
    com::Put(s, "StartTime", Variant(com::Date{0.375}));
    com::Put(s, "EndTime", Variant(com::Date{0.5}));
    // Sunday alone is changed. The other days and the interval keep the defaults of a new
    // schedule, which is why the rows below show Monday and Interval as 1.
    com::Put(s, "Sunday", false);
    Variant key(0);
    schedules->Add(s, key);
  }
  ASSERT_TRUE(Save(*p)) << ::testing::PrintToString(unexpected);
  EXPECT_EQ(Rows("SELECT Hours, [Interval], Sunday, Monday FROM volunteer_volunteer_availability ORDER BY Hours"),
            (std::vector<std::vector<std::string>>{{"2", "1", "0", "1"}, {"3.5", "1", "0", "1"}}));
  const auto loaded = Get(donor);
  EXPECT_EQ(dynamic_cast<cSchedules*>(loaded->Schedules().RawDispatch())->Count(), 2);
  // The basic row alone (an activation) leaves the held sub-lists as they are stored.
  dynamic_cast<cSchedules*>(loaded->Schedules().RawDispatch())->RemoveAll();
  // The status makes the profile changed, so the basic save has a row to write while the emptied
  // schedule list is ignored.
  loaded->Put("Status", Variant(0));
  ASSERT_TRUE(Save(*loaded, true));
  EXPECT_EQ(Count("volunteer_volunteer_availability"), "2");
  // Called directly, the saver makes the stored rows match the list it is given, so an empty list
  // deletes both of them.
  volunteers->UpdateSchedules(Variant(com::MakeObject<cSchedules>().get()), Variant(std::to_string(donor)));
  EXPECT_EQ(Count("volunteer_volunteer_availability"), "0");
  // The donor id is checked before anything is deleted, and an unusable one is reported instead of
  // raised.
  volunteers->UpdateSkills(Variant(com::MakeObject<cSkillCategories>().get()), Variant("0"));
  EXPECT_EQ(unexpected.back(), "Could not update skills because donor id is not valid (donorid=0)");
}

// A donor id that is not valid: 0 is told as not valid, a text that is no number as the saver's
// own failure (with the code 1717, not raised); either way the volunteer's rows stay.
TEST_F(ProfilesTest, ASubListSaverTellsADonorIdItCannotUse) {
  const std::int32_t donor = Profile("Kept");
  const std::int32_t skill = Skill(Category("Trades"), "Saw");
  Sql("INSERT INTO volunteer_volunteer_availability (FKDonorId) VALUES (" + std::to_string(donor) + ")");
  Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (" + std::to_string(donor) + ", " +
      std::to_string(skill) + ")");
  // Empty lists are the harshest input here: with a usable donor id they would delete the rows
  // that the test expects to survive.
  const Variant noSkills(com::MakeObject<cSkillCategories>().get()), noSchedules(com::MakeObject<cSchedules>().get());
  const struct {
    const char* id;
    const char* told;  // the report's beginning
    bool whole;        // the report is the whole text
    // Chooses the saver: UpdateSkills when true, UpdateSchedules when false.
    bool skills;
  } cases[] = {
      {"0", "Could not update skills because donor id is not valid (donorid=0)", true, true},
      {"0", "Could not update schedules because donor id is not valid (donorid=0)", true, false},
      {"x1", "Volunteer skills could not be updated (donorid=x1, err=", false, true},
      {"x1", "Volunteer schedules could not be updated (donorid=x1, err=", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    // The count before the call, so that exactly one new report can be required of each case.
    const std::size_t told = unexpected.size();
    EXPECT_NO_THROW(c.skills ? volunteers->UpdateSkills(noSkills, Variant(c.id))
                             : volunteers->UpdateSchedules(noSchedules, Variant(c.id)));
    ASSERT_EQ(unexpected.size(), told + 1);
    if (c.whole) EXPECT_EQ(unexpected.back(), c.told);
    else {
      EXPECT_EQ(unexpected.back().rfind(c.told, 0), 0u) << unexpected.back();
      // The prefix ends at "err=". One character more would be just the closing bracket, so being
      // longer than that proves an error text stands between the two.
      EXPECT_GT(unexpected.back().size(), std::string(c.told).size() + 1) << unexpected.back();
      EXPECT_EQ(unexpected.back().back(), ')') << unexpected.back();
    }
    EXPECT_EQ(Count("volunteer_volunteer_availability", "FKDonorId = " + std::to_string(donor)), "1");
    EXPECT_EQ(Count("volunteer_volunteer_skills", "FKDonorId = " + std::to_string(donor)), "1");
  }
}

TEST_F(ProfilesTest, ScreeningWritesTheOutcomeAndAnEscapedNote) {
  const std::int32_t donor = Profile("Screened", 0);
  // The date has a time of day, 0.75 or 18:00, but the note prints the day alone, 3/3/2008. The
  // text is typed by a user and the body is HTML, so <, > and & must come out as entities while
  // the note's own <br> stays.
  volunteers->ScreenVolunteerProfile(Variant(donor), Variant(com::Date{39510.75}), Variant(false),
                                     Variant("<b>late</b> & loud"), Variant(7));
  EXPECT_EQ(Get(donor)->State(), stateRejectedVolunteer);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].group, "Screening");
  EXPECT_EQ(notes[0].title, "Volunteer was Rejected");
  EXPECT_EQ(notes[0].body, "Notes: &lt;b&gt;late&lt;/b&gt; &amp; loud<br>Screened On: 3/3/2008<br>Screened By: Ada");
  EXPECT_EQ(notes[0].reference, std::to_string(donor));
  EXPECT_EQ(notes[0].entity, donor);
  // Without a screening user the outcome and the note are written, and the profile is
  // unscreened; a donor without a profile is not screened.
  const std::size_t reports = unexpected.size();
  // User 0 means not screened: the state follows the user and not the result, so the profile reads
  // as unscreened even though ScreenResult is stored as true.
  volunteers->ScreenVolunteerProfile(Variant(donor), Variant(com::Date{39511}), Variant(true), Variant(""), Variant(0));
  EXPECT_EQ(unexpected.size(), reports);
  EXPECT_EQ(Get(donor)->State(), stateUnscreenedVolunteer);
  EXPECT_TRUE(Get(donor)->Flag("ScreenResult"));
  EXPECT_EQ(notes.size(), 2u);
  volunteers->ScreenVolunteerProfile(Variant(InsertDonor("No Profile")), Variant(com::Date{39511}), Variant(true), Variant(""),
                                     Variant(7));
  // Screening does not create a profile on the way; a donor without one gets a report and no note,
  // so the count stays at 2.
  EXPECT_EQ(unexpected.back(), "This person does not have a profile, so it cannot be screened.");
  EXPECT_EQ(notes.size(), 2u);
  // The rebuild writes one note per screened profile, dated by its last change.
  volunteers->ScreenVolunteerProfile(Variant(donor), Variant(com::Date{39511}), Variant(true), Variant(""), Variant(7));
  notes.clear();
  // A second profile without a screening user, which the rebuild has to skip: one note is expected
  // for two profiles.
  Profile("Unscreened", 0);
  volunteers->CreateScreeningInteractions();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].reference, std::to_string(donor));
  volunteers->DeleteScreeningInteractions();
  EXPECT_TRUE(notes.empty());
}

// A volunteer another user holds: the user is told, and the screening is written all the same.
TEST_F(ProfilesTest, ScreeningAVolunteerAnotherUserHoldsIsWritten) {
  const std::int32_t donor = Profile("Screened", 0);
  // The lock is a warning for this operation and does not stop it, unlike a missing manager, which
  // makes a save fail.
  HoldElsewhere("donor", donor);
  volunteers->ScreenVolunteerProfile(Variant(donor), Variant(com::Date{39510}), Variant(false), Variant("held"), Variant(7));
  ASSERT_FALSE(userErrors.empty());
  EXPECT_EQ(userErrors.back().rfind("This record is currently locked by user", 0), 0u) << ::testing::PrintToString(userErrors);
  EXPECT_EQ(Get(donor)->State(), stateRejectedVolunteer);
  EXPECT_EQ(Get(donor)->Text("ScreenNote"), "held");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "Volunteer was Rejected");
}

TEST_F(ProfilesTest, RequestValidity) {
  // The first profile has status 1, so its state is 8, inactive. That is the number the state
  // column of the table is compared with.
  const std::int32_t donor = Profile("Valid", 7, true, 1), none = InsertDonor("None");
  struct Case {
    std::int32_t donor, action;
    // The state the caller saw when it made its request; a missing one skips the comparison. With
    // 8 stored, a request made on 4 is out of date and is refused, and one made on 8 goes through.
    Variant state;
    bool valid;
    std::string message;
  } cases[] = {
      {donor, VolunteerActions::Create, com::Missing(), false,
       "The volunteer profile already exists.\r\nThe request to Create the volunteer is no longer valid.\r\nClick OK to continue."},
      {none, VolunteerActions::Edit, com::Missing(), false,
       "The volunteer profile no longer exists.\r\nThe request to Edit the volunteer is no longer valid.\r\nClick OK to continue."},
      {donor, VolunteerActions::AssignJob, Variant(4), false,
       "The volunteer has been updated by another user.\r\nThe request to Assign a Job to the volunteer is no longer "
       "valid.\r\nClick OK to continue."},
      {donor, VolunteerActions::View, Variant(8), true, ""},
      {none, VolunteerActions::Create, com::Missing(), true, ""},
  };
  for (const Case& c : cases) {
    boxes.clear();
    Variant profile;
    // Create needs the profile to be absent, and the other actions in the table need it to exist.
    // The third argument is filled in by the call, whatever the answer.
    EXPECT_EQ(volunteers->IsValidAction(Variant(c.donor), Variant(c.action), profile, c.state, com::Missing()), c.valid)
        << c.action;
    EXPECT_EQ(boxes.empty() ? std::string() : boxes[0], c.message);
    // Holds for refused requests and for a donor without a profile too, where the record handed
    // back is a new one with the donor id set.
    EXPECT_EQ(com::Get(profile, "FKDonorId").ToInt32(), c.donor);
  }
  boxes.clear();
  Variant ignored = com::Missing();
  // The last argument turns the message off: the answer is still false, but no box is shown.
  EXPECT_FALSE(volunteers->IsValidAction(Variant(none), Variant(VolunteerActions::Edit), ignored, com::Missing(), Variant(false)));
  EXPECT_TRUE(boxes.empty());
  // An unknown action is told, and the profile is still checked, with no verb in the refusal.
  boxes.clear();
  EXPECT_TRUE(volunteers->IsValidAction(Variant(donor), Variant(9), ignored, com::Missing(), com::Missing()));
  EXPECT_EQ(unexpected.back(), "A valid volunteer action must be provided.");
  EXPECT_TRUE(boxes.empty());
  // Nine names no action, so the verb in the sentence is empty and two blanks remain between "to"
  // and "the".
  EXPECT_FALSE(volunteers->IsValidAction(Variant(none), Variant(9), ignored, com::Missing(), com::Missing()));
  EXPECT_EQ(boxes, (std::vector<std::string>{"The volunteer profile no longer exists.\r\nThe request to  the volunteer "
                                             "is no longer valid.\r\nClick OK to continue."}));
}

TEST_F(ProfilesTest, TheStateDialogIsAskedUntilTheVolunteerIsAvailableOrTheUserStops) {
  const std::int32_t donor = Profile("Waiting", 0);
  // The user goes on in the dialog twice without changing anything, then stops: asked three times.
  int shown = 0;
  // The increment comes before the comparison, so the dialog allows going on at 1 and 2 and stops
  // at 3. The state is read again after each dialog, and because it is still unscreened the loop
  // asks once more.
  onDialog = [&] { dialogAllows = ++shown < 3; };
  EXPECT_FALSE(volunteers->PreAssignment(Variant(donor)));
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(dialogs.front(), "handlevolunteerstate DonorId=" + std::to_string(donor) + " Unscreened=True");
  dialogAllows = true;
  // The dialog screens (rejected), then activates and accepts: asked twice, then available.
  dialogs.clear();
  int step = 0;
  onDialog = [&] {
    // The first dialog sets a screening user with a negative result, so the volunteer turns from
    // unscreened to rejected and is asked about again. The second sets the result to true; with
    // status 0 the volunteer is then available and the loop ends.
    if (++step == 1) Sql("UPDATE volunteer_volunteer_info SET ScreenUserId = 7, ScreenResult = 0");
    else Sql("UPDATE volunteer_volunteer_info SET ScreenResult = " + True());
  };
  EXPECT_TRUE(volunteers->PreAssignment(Variant(donor)));
  EXPECT_EQ(dialogs.size(), 2u);
  // A donor without a profile passes the check, as there is no state to settle.
  EXPECT_TRUE(volunteers->PreAssignment(Variant(InsertDonor("No Profile"))));
  // Screening an inactive volunteer asks to activate first.
  onDialog = [&] { Sql("UPDATE volunteer_volunteer_info SET Status = 0"); };
  // The volunteer is screened by now, so status 1 makes the state inactive, and the dialog's
  // handler sets the status back to 0.
  Sql("UPDATE volunteer_volunteer_info SET Status = 1");
  dialogs.clear();
  EXPECT_TRUE(volunteers->PreScreening(Variant(donor)));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"handlevolunteerstate DonorId=" + std::to_string(donor) + " Title=Screen Volunteer"}));
  // dialogAllows is still true from above, so the refusal comes from the dialog not being
  // completed.
  dialogCompletes = false;
  Sql("UPDATE volunteer_volunteer_info SET Status = 1");
  EXPECT_FALSE(volunteers->PreScreening(Variant(donor)));
}

// The state a screening leaves (an inactive status wins over the outcome), and the checks that
// let the request go on without asking: screening anyone but an inactive volunteer, assigning
// an available one.
TEST_F(ProfilesTest, TheStatesThatNeedNoDialog) {
  const struct {
    std::int32_t status;
    bool accepted;
    std::int32_t state;
    // Whether each check has to open the dialog for the state reached. For a rejected volunteer
    // screening goes on at once, being the way to a new outcome, while an assignment has to ask.
    bool screenAsks, assignAsks;
  } cases[] = {{0, true, stateAvailableVolunteer, false, false},
               {0, false, stateRejectedVolunteer, false, true},
               {1, false, stateInactiveVolunteer, true, true}};
  // The dialog declines each time, so a check that asks returns false after a single dialog and
  // the dialogs can be counted.
  onDialog = [&] { dialogAllows = false; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const std::int32_t donor = Profile("Screened", 0, true, c.status);
    dialogs.clear();
    // Holds for the row with status 1 as well: without a screening user the state is unscreened,
    // which comes before inactive, so nothing is asked. Once the screening is written the same
    // volunteer is inactive, and the same call asks.
    EXPECT_TRUE(volunteers->PreScreening(Variant(donor)));  // still unscreened
    volunteers->ScreenVolunteerProfile(Variant(donor), Variant(com::Date{39510}), Variant(c.accepted), Variant(""),
                                       Variant(7));
    EXPECT_EQ(Get(donor)->State(), c.state);
    EXPECT_EQ(volunteers->PreScreening(Variant(donor)), !c.screenAsks);
    EXPECT_EQ(volunteers->PreAssignment(Variant(donor)), !c.assignAsks);
    // The flags count as 0 or 1, so the last row expects two dialogs, one from each check.
    EXPECT_EQ(dialogs.size(), std::size_t{c.screenAsks} + std::size_t{c.assignAsks}) << ::testing::PrintToString(dialogs);
  }
}

// The skill tree as loaded (every category and skill that is shown, the volunteer's flagged)
// and the assignments by job, the highest job first and within a job the latest start first.
TEST_F(ProfilesTest, TheSkillTreeAndTheAssignmentsAsLoaded) {
  const std::int32_t trades = Category("Trades"), secret = Category("Secret", false);
  const std::int32_t saw = Skill(trades, "Saw"), lock = Skill(trades, "Locks", false);
  const std::int32_t code = Skill(secret, "Codes");
  const std::int32_t donor = Profile("Skilled");
  // Loads the tree anew on each call, so skills inserted between two calls are seen.
  const auto tree = [&](bool hidden) { return volunteers->GetSkills(Variant(donor), Variant(hidden)); };
  // Skills get a leading blank, which tells them from categories in the flat list. With hidden
  // entries left out, Secret disappears as a category, not just its skill.
  const auto names = [](const Variant& t) {
    std::vector<std::string> out;
    for (const Variant& c : dynamic_cast<RecordList*>(t.RawDispatch())->View()) {
      out.push_back(com::Get(c, "Name").ToString());
      for (const Variant& s : dynamic_cast<RecordList*>(com::Get(c, "Skills").RawDispatch())->View())
        out.push_back(" " + com::Get(s, "Name").ToString());
    }
    return out;
  };
  EXPECT_EQ(names(tree(false)), (std::vector<std::string>{"Trades", " Saw"}));
  EXPECT_TRUE(Flagged(tree(false)).empty());
  for (std::int32_t s : {saw, lock, code})
    Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (" + std::to_string(donor) + ", " +
        std::to_string(s) + ")");
  EXPECT_EQ(Flagged(tree(false)), (std::vector<std::string>{"Saw"}));
  EXPECT_EQ(Flagged(tree(true)), (std::vector<std::string>{"Saw", "Locks", "Codes"}));

  // High is created second and so has the higher id; "highest job" refers to the id, not to the
  // name.
  const std::int32_t low = Job("Low", 3), high = Job("High", 3);
  const struct {
    std::int32_t job;
    double start;
  } rows[] = {{low, 39000}, {high, 39000}, {low, 39100}, {high, 39200}};
  // Inserted out of order on purpose. Sorting by start alone would put low's 39100 between high's
  // 39200 and 39000, so the expected list proves that the job is compared first.
  for (const auto& r : rows)
    Sql("INSERT INTO volunteer_job_assignments (FKDonorId, FKJobId, StartDate, Completed) VALUES (" +
        std::to_string(donor) + ", " + std::to_string(r.job) + ", " + Date(r.start) + ", " + True() + ")");
  std::vector<std::pair<std::int32_t, std::int32_t>> order;
  // Kept in a local for the loop: a temporary in a range-for's initialiser can be gone before the
  // body runs.
  const Variant loaded = volunteers->GetAssignments(Variant(donor));
  for (const Variant& a : dynamic_cast<RecordList*>(loaded.RawDispatch())->View())
    order.emplace_back(com::Get(a, "FKJobId").ToInt32(), static_cast<std::int32_t>(com::Get(a, "StartDate").ToDate().days));
  EXPECT_EQ(order, (std::vector<std::pair<std::int32_t, std::int32_t>>{{high, 39200}, {high, 39000}, {low, 39100}, {low, 39000}}));
  // A volunteer without assignments gives an empty list, not an empty Variant; the cast is
  // followed without a check, as the loader's callers may do.
  EXPECT_EQ(dynamic_cast<RecordList*>(volunteers->GetAssignments(Variant(InsertDonor("None"))).RawDispatch())->View().size(), 0u);
}

// A donor id that is no number fails each sub-list loader with a type mismatch, rather than
// reading as a volunteer with nothing; the skills loader tells it first.
TEST_F(ProfilesTest, ASubListLoaderFailsOnADonorIdThatIsNoNumber) {
  const struct {
    const char* loader;
    std::function<Variant()> load;
    bool told;
  } cases[] = {
      {"GetSkills", [&] { return volunteers->GetSkills(Variant("abc"), Variant(false)); }, true},
      {"GetAssignments", [&] { return volunteers->GetAssignments(Variant("abc")); }, false},
      {"GetSchedules", [&] { return volunteers->GetSchedules(Variant("abc")); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loader);
    unexpected.clear();
    try {
      c.load();
      // Reached if the loader returns, for instance with an empty list, which a caller could take
      // for a volunteer without skills or assignments.
      ADD_FAILURE() << "the loader answered";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 13);
    }
    // The whole list of reports is compared, so the two loaders that do not tell must leave it
    // empty, and GetSkills must tell exactly once.
    EXPECT_EQ(unexpected, c.told ? std::vector<std::string>{"VolunteerManage.GetSkills required a valid VolunteerId"}
                                 : std::vector<std::string>{});
  }
}

// The donors module's delete event: the donor leaves both manager lists whatever the type; a
// delete (0) takes the volunteer's pending assignment, a permanent one (1) the profile too, and
// a restore (2) keeps both.
TEST_F(ProfilesTest, ADonorsDeletionByItsType) {
  for (std::int32_t type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    // New rows for each type. The donor manages both the led volunteer and the job and is a
    // volunteer too, so every way the other tables refer to a donor is present.
    const std::int32_t donor = Profile("Manager " + std::to_string(type)), led = Profile("Led");
    const std::int32_t job = Job("Led job", 1);
    const std::string id = std::to_string(donor);
    for (const char* list : {"volunteer_list_volunteermanagers", "volunteer_list_jobmanagers"})
      Sql(std::string("INSERT INTO ") + list + " (FKDonorId, Visible, [Order]) VALUES (" + id + ", " + True() + ", 0)");
    Sql("UPDATE volunteer_volunteer_info SET FKManagerId = " + id + " WHERE FKDonorId = " + std::to_string(led));
    // The counter is set by hand to agree with the pending assignment inserted next, since plain
    // SQL does not keep it up to date.
    Sql("UPDATE volunteer_jobs SET FKManagerId = " + id + ", ActiveAssignments = 1 WHERE Id = " + std::to_string(job));
    Sql("INSERT INTO volunteer_job_assignments (FKDonorId, FKJobId, Completed) VALUES (" + id + ", " +
        std::to_string(job) + ", 0)");
    EXPECT_TRUE(volunteers->DeleteDonorFromVolunteers(Variant(donor), Variant(type)).IsEmpty());
    EXPECT_EQ(Count("volunteer_list_volunteermanagers"), "0");
    EXPECT_EQ(Count("volunteer_list_jobmanagers"), "0");
    // The references are cleared for a restore as well, so restoring a donor does not bring the
    // manager role back.
    EXPECT_EQ(Count("volunteer_volunteer_info", "FKManagerId = " + id), "0");
    EXPECT_EQ(Count("volunteer_jobs", "FKManagerId = " + id), "0");
    // By type: 0 leaves the profile and removes the assignment, 1 removes both, 2 leaves both.
    EXPECT_EQ(Count("volunteer_volunteer_info", "FKDonorId = " + id), type == 1 ? "0" : "1");
    EXPECT_EQ(Count("volunteer_job_assignments", "FKDonorId = " + id), type == 2 ? "1" : "0");
  }
}

TEST_F(ProfilesTest, DeletingProfiles) {
  const std::int32_t donor = Profile("Leaving"), job = Job("Stays", 3), manager = InsertDonor("Manager");
  const auto p = Get(donor);
  auto* list = dynamic_cast<cAssignments*>(p->Assignments().RawDispatch());
  // Two assignments to the same job: the first is saved and then completed, the second is saved
  // and left active. That gives the soft delete one row to keep and one to take.
  for (bool done : {true, false}) {
    const Variant a = assignments->GetAssignment(com::Missing());
    com::Put(a, "FKJobId", job);
    com::Put(a, "FKDonorId", donor);
    Variant key(0);
    list->Add(a, key);
    // The save writes the assignment added to p's list; it has to be stored before
    // CompleteAssignment can finish it.
    ASSERT_TRUE(Save(*p)) << ::testing::PrintToString(userErrors) << ::testing::PrintToString(unexpected);
    if (done) {
      com::Put(a, "Completed", true);
      com::Put(a, "EndDate", Variant(com::Date{39511}));
      assignments->CompleteAssignment(a, Variant(true));
    }
  }
  Sql("INSERT INTO volunteer_volunteer_hours (FKDonorId, Hours) VALUES (" + std::to_string(donor) + ", 2)");
  // The entry is hidden (Visible 0), and has to be removed all the same.
  Sql("INSERT INTO volunteer_list_jobmanagers (FKDonorId, Visible, [Order]) VALUES (" + std::to_string(donor) + ", 0, 0)");
  Sql("UPDATE volunteer_jobs SET FKManagerId = " + std::to_string(donor));
  // A soft delete of the donor: the active assignment goes, the rest stays; the donor leaves the
  // manager lists.
  volunteers->DeleteDonorFromVolunteers(Variant(donor), Variant(0));
  // The completed assignment is the row that remains.
  EXPECT_EQ(Count("volunteer_job_assignments"), "1");
  EXPECT_EQ(Count("volunteer_volunteer_info"), "1");
  EXPECT_EQ(Count("volunteer_list_jobmanagers"), "0");
  EXPECT_EQ(Text("SELECT FKManagerId FROM volunteer_jobs"), "0");
  // Removing the active assignment must also lower the stored counters, which are compared here
  // with the rows that are left.
  ExpectCountersMatchRows();
  // A permanent deletion takes everything; a donor without a profile gets none on the way.
  EXPECT_TRUE(volunteers->DeleteVolunteerProfile(Variant(std::to_string(donor)), com::Missing()));
  for (const char* table : {"volunteer_volunteer_info", "volunteer_job_assignments", "volunteer_volunteer_hours"})
    EXPECT_EQ(Count(table), "0") << table;
  ExpectCountersMatchRows();
  EXPECT_TRUE(notes.empty()) << "the notes of the profile go with it";
  // Deleting where there is no profile counts as a success, whereas an id of 0 answers false.
  EXPECT_TRUE(volunteers->DeleteVolunteerProfile(Variant(manager), Variant(true)));
  EXPECT_EQ(Count("volunteer_volunteer_info"), "0") << "no profile was inserted for the donor without one";
  EXPECT_FALSE(volunteers->DeleteVolunteerProfile(Variant("0"), com::Missing()));
}

}  // namespace
}  // namespace volunteers
