// Assignments and hours on this build's back end: the job counters through creation, completion,
// edits and deletion (completed and not) against a recount of the rows, the creation's checks,
// the notes, the request checks; the hour search, saves, the batch and its validation.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "com/late.h"
#include "testing/faulty_document.h"
#include "volunteers/Assignment.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/Hour.h"
#include "volunteers_fixture.h"

namespace volunteers {
namespace {

using com::Variant;

// The tests drive the assignment and hour managers through late-bound records, then check the
// stored rows with plain SQL and the reports that the fixture gathers in userErrors, unexpected,
// boxes and notes. Create and NewHour build the records; Create also saves its record, while
// NewHour leaves that to the test. Those report lists grow through a test, so a test clears them
// before it counts entries afresh. Some tests put a faulty document in the application's
// "Document" slot and must put the real one back before they go on. Dates count days, so 39512 is
// the 3/5/2008 of the expected texts and a fraction is the time of day.
constexpr double kToday = 39512;

class AssignmentsTest : public testing::VolunteersDb {
 protected:
  // Asking for an assignment without an id gives a blank record, which is filled and saved here. A
  // refused creation does not throw: the same object comes back still new, so callers test IsNew()
  // before they rely on its Id. EndDate and Completed are left alone and are stored as NULL and 0.
  com::ComPtr<cAssignment> Create(std::int32_t job, std::int32_t donor) {
    const Variant a = assignments->GetAssignment(com::Missing());
    com::Put(a, "FKJobId", job);
    com::Put(a, "FKDonorId", donor);
    com::Put(a, "StartDate", Variant(com::Date{kToday}));
    assignments->UpdateAssignment(a);
    return com::ComPtr<cAssignment>(dynamic_cast<cAssignment*>(a.RawDispatch()));
  }
  // Answers the active count first and the wanted number of assignments second, both as the text
  // the database gives. The first row is read without a check, so the job must still exist.
  std::pair<std::string, std::string> Counters(std::int32_t job) {
    const auto row = Rows("SELECT ActiveAssignments, NumberOfAssignments FROM volunteer_jobs WHERE Id = " + std::to_string(job));
    return {row[0][0], row[0][1]};
  }
  // The entry is only filled, not saved, so a test can hand it to validation, a save or a batch. A
  // job of 0 means no job. The parameter hides the fixture's manager of the same name, hence the
  // this-> on the first line.
  com::ComPtr<cHour> NewHour(std::int32_t donor, std::int32_t job, double hours) {
    const Variant h = this->hours->GetNewHour();
    com::Put(h, "FKDonorId", donor);
    com::Put(h, "FKJobId", job);
    com::Put(h, "Hours", hours);
    com::Put(h, "StartDate", Variant(com::Date{kToday}));
    return com::ComPtr<cHour>(dynamic_cast<cHour*>(h.RawDispatch()));
  }
};

// The steps share one job and run in order, each starting from the counters the one before it
// left, so a step cannot be moved or dropped alone. The two counters move separately: the first
// with the open assignments, the second only when a place is given up without a refill.
TEST_F(AssignmentsTest, TheCountersFollowTheRows) {
  const std::int32_t job = Job("Counted", 3), other = Job("Other", 3);
  const std::int32_t ann = Profile("Ann"), bob = Profile("Bob"), cy = Profile("Cy");
  const auto a = Create(job, ann), b = Create(job, bob), c = Create(job, cy);
  // The steps reuse these records, so a refused creation stops the test here, with the reports
  // that explain it.
  ASSERT_FALSE(a->IsNew()) << ::testing::PrintToString(userErrors) << ::testing::PrintToString(unexpected);
  struct Step {
    const char* what;
    std::function<void()> run;
    std::pair<std::string, std::string> counters;  // active, wanted of `job`
  } steps[] = {
      {"three created", [] {}, {"3", "3"}},
      {"completed with its place refilled",
       [&] {
         // Completing takes one from the active count, 3 to 2. The second argument, true, keeps
         // the place wanted, so the other counter stays at 3. The next two steps pass false for
         // the same record, and since it is already completed neither counter may move again.
         a->Put("Completed", Variant(true));
         a->Put("EndDate", Variant(com::Date{kToday}));
         assignments->CompleteAssignment(Variant(a.get()), Variant(true));
       },
       {"2", "3"}},
      {"completed again: nothing moves",
       [&] { assignments->CompleteAssignment(Variant(a.get()), Variant(false)); }, {"2", "3"}},
      {"the completed one deleted without refill: nothing moves",
       [&] { assignments->DeleteAssignment(Variant(a.get()), Variant(false)); }, {"2", "3"}},
      {"completed without refill: the place goes",
       [&] {
         // With false the place is given up along with the volunteer: active goes from 2 to 1 and
         // wanted from 3 to 2.
         b->Put("Completed", Variant(true));
         assignments->CompleteAssignment(Variant(b.get()), Variant(false));
       },
       {"1", "2"}},
      {"an edit reopens it",
       [&] {
         // A plain save must notice that Completed went back to false and count the assignment as
         // active again, 1 to 2. The place given up at completion is not restored, so wanted stays
         // at 2.
         b->Put("Completed", Variant(false));
         assignments->UpdateAssignment(Variant(b.get()));
       },
       {"2", "2"}},
      {"an edit moves the other to another job",
       [&] {
         // The save has to correct two jobs: the old one falls from 2 active to 1, the new one
         // rises from 0 to 1. The table only shows the first job; the second is checked after the
         // loop.
         c->Put("FKJobId", Variant(other));
         assignments->UpdateAssignment(Variant(c.get()));
       },
       {"1", "2"}},
      {"the open one deleted with its place refilled",
       [&] { assignments->DeleteAssignment(Variant(b.get()), Variant(true)); }, {"0", "2"}},
      {"a list save deletes with the places refilled unless told otherwise",
       [&] {
         // Ann can be assigned to this job again because her earlier assignment has been deleted.
         // The creation lifts active from 0 to 1, and the list save below must bring it back to 0.
         const auto d = Create(job, ann);
         auto list = com::MakeObject<cAssignments>();
         list->AddKeyed(Variant(d.get()), d->Int("Id"));
         // Removing a stored record from the list does not touch the database yet; the list
         // remembers it and the save deletes its row. Leaving out the last argument of the save
         // counts as a refill, so wanted stays at 2.
         list->RemoveAll();
         assignments->UpdateAssignments(Variant(list.get()), com::Missing());
       },
       {"0", "2"}},
  };
  for (const Step& s : steps) {
    s.run();
    EXPECT_EQ(Counters(job), s.counters) << s.what << ::testing::PrintToString(unexpected);
    // The expected numbers cover one job only. The recount compares the counters with the
    // assignment rows, which also catches a wrong change to the other job.
    ExpectCountersMatchRows();
  }
  // The moved assignment is the one active here, and the 3 places the job was made with are
  // untouched by the move.
  EXPECT_EQ(Counters(other), (std::pair<std::string, std::string>{"1", "3"}));
}

// Saving leaves a changed assignment changed: each later save writes its row again over what
// another user wrote meanwhile, the counters still following the rows; one loaded with the
// volunteer's list and not changed gets no row statement.
TEST_F(AssignmentsTest, ASaveLeavesTheAssignmentChangedAndOnlyAChangedOnesRowIsWritten) {
  const std::int32_t job = Job("Kept", 3), ann = Profile("Ann");
  const auto created = Create(job, ann);
  ASSERT_FALSE(created->IsNew()) << ::testing::PrintToString(userErrors) << ::testing::PrintToString(unexpected);
  // Each call reads the volunteer's list again and takes its first record, so the two loaded cases
  // work on separate objects holding what the row says at that moment. The job has one assignment,
  // which makes the first record the right one.
  const auto loaded = [&] {
    const Variant list = volunteers->GetAssignments(Variant(ann));
    return com::ComPtr<cAssignment>(dynamic_cast<cAssignment*>(dynamic_cast<RecordList*>(list.RawDispatch())->View()[0].RawDispatch()));
  };
  struct Case {
    const char* what;
    std::function<com::ComPtr<cAssignment>()> record;
    bool changed;
    const char* notesAfter;  // after another user wrote "Theirs" into the row
  } cases[] = {
      {"created", [&] { return created; }, true, "Mine"},
      {"loaded and changed", loaded, true, "Mine"},
      {"loaded, unchanged", loaded, false, "Theirs"},
  };
  for (const Case& c : cases) {
    const auto a = c.record();
    // The unchanged case skips this, so neither of its saves has anything to write and the text
    // put in by the other user survives.
    if (c.changed) a->Put("Notes", Variant("Mine"));
    assignments->UpdateAssignment(Variant(a.get()));
    EXPECT_EQ(a->IsDirty(), c.changed) << c.what;
    // This stands for another user's edit between two saves of the same object. It has no
    // condition because the table holds a single row.
    Sql("UPDATE volunteer_job_assignments SET Notes = 'Theirs'");
    // The second save is made without a new edit. A record still marked changed writes "Mine" over
    // "Theirs"; the count below shows that it updates its row and does not insert a second one.
    assignments->UpdateAssignment(Variant(a.get()));
    EXPECT_EQ(Count("volunteer_job_assignments"), "1") << c.what;
    EXPECT_EQ(Text("SELECT Notes FROM volunteer_job_assignments"), c.notesAfter) << c.what;
    EXPECT_EQ(Counters(job), (std::pair<std::string, std::string>{"1", "3"})) << c.what;
  }
  // A completion leaves the record changed too, and its next save moves no counter.
  created->Put("Completed", Variant(true));
  // Active drops from 1 to 0 here. The record still says completed at the next save, which must
  // not subtract a second time.
  assignments->CompleteAssignment(Variant(created.get()), Variant(true));
  EXPECT_TRUE(created->IsDirty());
  assignments->UpdateAssignment(Variant(created.get()));
  EXPECT_EQ(Counters(job), (std::pair<std::string, std::string>{"0", "3"}));
  ExpectCountersMatchRows();
}

TEST_F(AssignmentsTest, ACreationIsChecked) {
  const std::int32_t open = Job("Open", 2), full = Job("Full", 1), off = Job("Off", 2, 1);
  const std::int32_t ann = Profile("Ann"), waiting = Profile("Waiting", 0), bob = Profile("Bob");
  // Bob takes the only place of this job, so Ann's attempt in the table is refused because the job
  // is full.
  Create(full, bob);
  struct Case {
    std::int32_t job, donor;
    std::string message;
  } cases[] = {
      {999, ann, "Cannot create assignment because the specified job no longer exists (jobId=999)."},
      {full, ann, "Cannot create assignment because the specified job is not open (jobId=" + std::to_string(full) + ")."},
      {off, ann, "Cannot create assignment because the specified job is not open (jobId=" + std::to_string(off) + ")."},
      {open, waiting,
       "Cannot create assignment because the specified volunteer is not in the correct state (donorId=" +
           std::to_string(waiting) + ")."},
  };
  // Each refusal must give exactly one message and leave the record new. Clearing the list first
  // keeps Bob's creation and the earlier cases out of the count.
  for (const Case& c : cases) {
    userErrors.clear();
    const auto a = Create(c.job, c.donor);
    EXPECT_TRUE(a->IsNew());
    ASSERT_EQ(userErrors.size(), 1u) << c.message;
    EXPECT_EQ(userErrors[0], c.message);
  }
  Create(open, ann);
  userErrors.clear();
  // The same volunteer and job once more, while the first assignment is still active. The job has
  // 2 places and only 1 taken, so it is the duplicate check that refuses, not the check for an
  // open job.
  Create(open, ann);
  EXPECT_EQ(userErrors.back(), "Cannot create assignment because an active assignment already exists (donorId=" +
                                   std::to_string(ann) + " jobId=" + std::to_string(open) + ").");
  // The two rows are Bob's in the full job and Ann's first one in the open job; none of the
  // refused creations added a row.
  EXPECT_EQ(Count("volunteer_job_assignments"), "2");
  EXPECT_EQ(Rows("SELECT EndDate, Completed, CreateUser FROM volunteer_job_assignments WHERE FKJobId = " + std::to_string(open)),
            (std::vector<std::vector<std::string>>{{"NULL", "0", "7"}}));
  ExpectCountersMatchRows();
}

// Any failure while the creation writes is told as the job filled meanwhile, and leaves nothing.
TEST_F(AssignmentsTest, ACreationThatFailsWhileWritingIsToldAsAJobFilled) {
  const std::int32_t job = Job("Open", 2), ann = Profile("Ann");
  auto faulty = com::MakeObject<testing_support::FaultyDocument>();
  faulty->inner = com::ComPtr<com::IDispatch>(doc.get());
  // The faulty document counts the statements it executes and fails the one with this number. That
  // the first is already the insert means the creation's checks before it do not go through
  // Execute.
  faulty->failAt = 1;  // the insert
  app->Set("Document", Variant(faulty.get()));
  const auto a = Create(job, ann);
  // The real document goes back before anything is checked, so that the injected fault is limited
  // to the one creation.
  app->Set("Document", Variant(doc.get()));
  EXPECT_TRUE(a->IsNew());
  // The message arrives in the list of unexpected errors, not among the user errors where the
  // ordinary refusals of a creation are found.
  EXPECT_EQ(unexpected.back(), "Cannot create assignment because the specified job has already been filled (jobId=" +
                                   std::to_string(job) + ").");
  EXPECT_EQ(Count("volunteer_job_assignments"), "0");
  ExpectCountersMatchRows();
}

TEST_F(AssignmentsTest, TheNotesOfAnAssignment) {
  const std::int32_t job = Job("Fix <the> roof", 2), ann = Profile("Ann");
  Sql("UPDATE volunteer_jobs SET Description = 'Tiles & nails'");
  const auto a = Create(job, ann);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "Assigned To Job: Fix <the> roof");  // a title is text
  // The body is HTML, so the ampersand of the description is escaped while the title above keeps
  // its angle brackets. A start date without a time part is written as the date alone.
  EXPECT_EQ(notes[0].body, "Job Description: Tiles &amp; nails<br>Start Date: 3/5/2008");
  EXPECT_EQ(notes[0].reference, std::to_string(a->Int("Id")));
  EXPECT_EQ(notes[0].entity, ann);
  a->Put("Completed", Variant(true));
  a->Put("Grade", Variant(std::int16_t{1}));
  a->Put("Notes", Variant("O'Brien said <ok>"));
  // Three quarters of a day is 18:00, so the note ends with 6:00:00 PM. The time is shown only
  // because the value has a fraction.
  a->Put("EndDate", Variant(com::Date{kToday + 0.75}));
  assignments->CompleteAssignment(Variant(a.get()), Variant(true));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].title, "Assignment Was Completed: Fix <the> roof");
  EXPECT_EQ(notes[1].body, "Comments: O&#39;Brien said &lt;ok&gt;<br>Rating: Recommended<br>End Date: 3/5/2008 6:00:00 PM");
  // Escaping belongs to the note alone: the row keeps the comment as typed, apostrophe and
  // brackets included.
  EXPECT_EQ(Text("SELECT Notes FROM volunteer_job_assignments"), "O'Brien said <ok>");
  // A second assignment's notes stay when the first is deleted; the rebuild gives each once.
  const auto b = Create(Job("Other", 1), ann);
  // The deleted assignment had two notes, one for its creation and one for its completion. Both
  // go, found by the assignment's id, and of the three notes only the second assignment's is left.
  assignments->DeleteAssignment(Variant(a.get()), Variant(true));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].reference, std::to_string(b->Int("Id")));
  // Removal and rebuild are separate calls, and the removal comes first so that no note is there
  // twice. The rebuild reads the stored assignments, so the deleted one gets no note back.
  assignments->DeleteAssignmentInteractions();
  EXPECT_TRUE(notes.empty());
  assignments->CreateAssignmentInteractions();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "Assigned To Job: Other");
}

// The completion note's rating by grade, and a rebuild after a removal: one creation note per
// stored assignment dated by its creation, a completion note for a completed one dated by its
// last update.
TEST_F(AssignmentsTest, CompletionRatingsAndTheRebuildsDates) {
  const struct {
    std::int16_t grade;
    const char* rating;
  } grades[] = {{0, "<br>Rating: Not Rated"}, {1, "<br>Rating: Recommended"}, {2, "<br>Rating: Not Recommended"}, {5, ""}};
  // The note is built from the record in memory, so nothing is saved here. Grades 0 to 2 have a
  // wording; for any other, such as 5, the whole rating part is left out rather than shown empty.
  for (const auto& g : grades) {
    auto a = com::MakeObject<cAssignment>();
    a->Put("Notes", Variant("Fine"));
    a->Put("Grade", Variant(g.grade));
    a->Put("EndDate", Variant(com::Date{kToday}));
    EXPECT_EQ(AssignmentManage::CompletionNote(*a), std::string("Comments: Fine") + g.rating + "<br>End Date: 3/5/2008")
        << g.grade;
  }
  const std::int32_t job = Job("Usher", 2), ann = Profile("Ann"), bob = Profile("Bob");
  Create(job, ann);
  const auto done = Create(job, bob);
  done->Put("Completed", Variant(true));
  done->Put("EndDate", Variant(com::Date{kToday}));
  assignments->CompleteAssignment(Variant(done.get()), Variant(true));
  // Both rows get the same two dates, different from each other and from today. A rebuilt note
  // that took the current time or the wrong column would therefore show in the comparison.
  Sql("UPDATE volunteer_job_assignments SET CreateDate = " + Date(kToday - 10) + ", LastUpdateDate = " +
      Date(kToday - 2));
  assignments->DeleteAssignmentInteractions();
  ASSERT_TRUE(notes.empty());
  assignments->CreateAssignmentInteractions();
  std::vector<std::tuple<std::string, std::int32_t, double>> got;
  for (const auto& n : notes) got.emplace_back(n.title, n.entity, n.created);
  // Sorting frees the check from the order in which the rebuild visits the rows. By title
  // "Assigned" comes before "Assignment", and Ann's id is below Bob's because her profile was made
  // first.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::tuple<std::string, std::int32_t, double>>{{"Assigned To Job: Usher", ann, kToday - 10},
                                                                            {"Assigned To Job: Usher", bob, kToday - 10},
                                                                            {"Assignment Was Completed: Usher", bob, kToday - 2}}));
}

TEST_F(AssignmentsTest, RequestValidity) {
  const std::int32_t job = Job("Job", 2), ann = Profile("Ann");
  const auto a = Create(job, ann);
  const std::int32_t id = a->Int("Id");
  Variant found;
  // The third argument is filled by the call with the record it read, so a caller who gets true
  // can go on with that record without loading it again.
  EXPECT_TRUE(assignments->IsValidAction(Variant(id), Variant(AssignmentActions::Complete), found, Variant(1), com::Missing()));
  EXPECT_EQ(com::Get(found, "Id").ToInt32(), id);
  EXPECT_TRUE(dynamic_cast<cAssignment*>(found.RawDispatch())->IsDirty()) << "the reader leaves it dirty";
  // The row is completed behind the manager's back. The check reads the row anew, so an edit that
  // was allowed a moment ago is now refused with a message box.
  Sql("UPDATE volunteer_job_assignments SET Completed = " + True());
  EXPECT_FALSE(assignments->IsValidAction(Variant(id), Variant(AssignmentActions::Edit), found, Variant(1), com::Missing()));
  EXPECT_EQ(boxes.back(),
            "The job assignment has been updated by another user.\r\nThe request to Edit the job assigment is no longer "
            "valid.\r\nClick OK to continue.");
  // For an id without a row the answer is false, yet the variable still receives a record, a new
  // one, and not Nothing.
  EXPECT_FALSE(assignments->IsValidAction(Variant(999), Variant(AssignmentActions::Delete), found, com::Missing(), Variant(false)));
  EXPECT_TRUE(dynamic_cast<cAssignment*>(found.RawDispatch())->IsNew());
  // An action number outside the known ones is an error of the caller: it is reported and raised,
  // where an outdated request only answers false.
  EXPECT_THROW(assignments->IsValidAction(Variant(id), Variant(7), found, com::Missing(), com::Missing()), com::ComError);
  EXPECT_EQ(unexpected.back(), "A valid job assignment action must be provided.");
}

// A page fills the new record the reader gives for an id without a row; the manager has no
// other road to one.
TEST_F(AssignmentsTest, TheRecordOfAnIdWithoutARowIsANewOne) {
  const std::int32_t job = Job("Job", 2), ann = Profile("Ann");
  const std::int32_t stored = Create(job, ann)->Int("Id");
  const struct {
    Variant id;
    bool isNew;
    // A missing id and 0 both read back as 0, while 999 keeps the id that was asked for although
    // no row has it. IsNew, not the id, therefore tells whether a row exists.
    std::int32_t readId;
  } cases[] = {{com::Missing(), true, 0}, {Variant(0), true, 0}, {Variant(999), true, 999}, {Variant(stored), false, stored}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.readId);
    const Variant a = assignments->GetAssignment(c.id);
    EXPECT_EQ(com::Get(a, "IsNew").ToBool(), c.isNew);
    EXPECT_EQ(com::Get(a, "Id").ToInt32(), c.readId);
    EXPECT_TRUE(com::Get(a, "IsDirty").ToBool()) << "the reader sets the id through its setter";
  }
  const Variant manager(assignments.get());
  com::DISPID dispid;
  // Late-bound callers find a member by its name, so these names have to resolve at run time. The
  // check after the loop makes sure that GetNewAssignment does not.
  for (const char* member : {"GetAssignment", "GetActiveAssignment", "UpdateAssignment", "UpdateAssignments",
                             "CompleteAssignment", "DeleteAssignment", "CreateAssignmentInteractions",
                             "DeleteAssignmentInteractions", "IsValidAction"})
    EXPECT_EQ(manager.RawDispatch()->GetIDsOfNames(member, dispid), com::S_OK) << member;
  EXPECT_NE(manager.RawDispatch()->GetIDsOfNames("GetNewAssignment", dispid), com::S_OK);
}

TEST_F(AssignmentsTest, HoursSearchSaveAndDelete) {
  const std::int32_t ann = Profile("Ann"), bob = Profile("Bob"), job = Job("Paint", 2);
  const std::string t = True();
  // The conditions are joined with AND, the volunteer first and then the job, and the order puts
  // the latest start date first, with the end date deciding between equal ones.
  EXPECT_EQ(HourManage::SearchSql(Variant(ann), Variant(job)),
            HourManage::ReadingSql() + " WHERE FKDonorId = " + std::to_string(ann) + " AND FKJobId = " + std::to_string(job) +
                " ORDER BY vh.StartDate DESC, vh.EndDate DESC");
  auto first = NewHour(ann, job, 2.5), loose = NewHour(ann, 0, 1);
  ASSERT_TRUE(hours->UpdateHour(Variant(first.get()))) << ::testing::PrintToString(userErrors);
  ASSERT_TRUE(hours->UpdateHour(Variant(loose.get())));
  // No key is read back and the flags stay: the caller drops a saved entry or loads it again, so
  // a new entry saved twice through the same object is two rows.
  EXPECT_TRUE(first->IsNew());
  EXPECT_EQ(first->Int("Id"), 0);
  // The second save of the same object inserts again, so there are now three entries: two of 2.5
  // hours with the job and one of 1 hour without.
  ASSERT_TRUE(hours->UpdateHour(Variant(first.get())));
  EXPECT_EQ(Count("volunteer_volunteer_hours", "Hours = 2.5"), "2");
  EXPECT_EQ(Text("SELECT COUNT(*) FROM volunteer_volunteer_hours WHERE FKJobId IS NULL"), "1") << "no job is NULL";
  const std::string withJobId = Text("SELECT MIN(Id) FROM volunteer_volunteer_hours WHERE FKJobId IS NOT NULL"),
                    looseId = Text("SELECT Id FROM volunteer_volunteer_hours WHERE FKJobId IS NULL");
  // An unchanged loaded entry runs nothing, and that is a success.
  EXPECT_TRUE(hours->UpdateHour(hours->GetHour(Variant(std::stoi(withJobId)))));
  // Inserts leave LastUpdateDate empty. All three rows still have it empty, which shows that
  // saving the unchanged entry just above sent no update.
  EXPECT_EQ(Count("volunteer_volunteer_hours", "LastUpdateDate IS NULL"), "3");
  auto criteria = com::MakeObject<cHourCriteria>();
  criteria->Field("FKDonorId") = Variant(ann);
  const Variant found = hours->GetHoursBySearch(Variant(criteria.get()));
  auto* list = dynamic_cast<cHours*>(found.RawDispatch());
  ASSERT_EQ(list->Count(), 3);
  const Variant withJob = list->ItemByKey(Variant(std::stoi(withJobId)));
  EXPECT_EQ(com::Get(withJob, "JobTitle").ToString(), "Paint");
  EXPECT_EQ(com::Get(withJob, "Display").ToString(), "Ann");
  EXPECT_EQ(com::Get(list->ItemByKey(Variant(std::stoi(looseId))), "JobTitle").ToString(), "");
  EXPECT_EQ(com::Get(list->ItemByKey(Variant(std::stoi(looseId))), "FKJobId").ToInt32(), 0);
  // An entry can also be reached by a text key, its id followed by K, so id 4 would be "4K". Both
  // ways must give the same object, not an equal copy.
  EXPECT_EQ(list->Item(Variant(withJobId + "K")).RawDispatch(), withJob.RawDispatch());
  // A job of 0 in the criteria is a real condition, not a missing one. The entry without a job is
  // stored with NULL, so it does not match and the result is empty.
  criteria->Field("FKJobId") = Variant(0);
  EXPECT_EQ(dynamic_cast<cHours*>(hours->GetHoursBySearch(Variant(criteria.get())).RawDispatch())->Count(), 0);
  // An entry that was never saved has no row to delete; the answer is false and nothing is raised.
  EXPECT_FALSE(hours->DeleteHour(Variant(NewHour(bob, 0, 1).get())));
  // Something that is not an entry is reported, and the delete ends with the error.
  EXPECT_THROW(hours->DeleteHour(Variant(com::MakeObject<cHours>().get())), com::ComError);
  // Searching backwards from position 0 tests only for the beginning of the text, since the
  // error's own number and wording follow it.
  EXPECT_EQ(unexpected.back().rfind("Volunteer hours entry could not be deleted, err=", 0), 0u) << unexpected.back();
  EXPECT_TRUE(hours->DeleteHour(withJob));
  EXPECT_EQ(Count("volunteer_volunteer_hours"), "2");
  // A deleted entry reads as Nothing. The assignment reader differs: it gives a new record for an
  // id without a row.
  EXPECT_TRUE(hours->GetHour(Variant(std::stoi(withJobId))).IsNothing());
}

// Every entry of a batch goes through UpdateHour, changed or not: an unchanged stored entry that
// names a deleted job stops the batch, and nothing of it stays.
TEST_F(AssignmentsTest, AHoursBatchIsAllOrNothingAndChecksEveryEntry) {
  const std::int32_t ann = Profile("Ann"), job = Job("Paint", 2), gone = Job("Gone", 1);
  ASSERT_TRUE(hours->UpdateHour(Variant(NewHour(ann, gone, 1).get())));
  ASSERT_TRUE(hours->UpdateHour(Variant(NewHour(ann, job, 4).get())));
  // Entries are looked up by their hours, so the amounts 1, 4 and 5 in this test must stay
  // distinct to name one entry each.
  const auto stored = [&](const char* hoursValue) {
    return hours->GetHour(Variant(std::stoi(Text("SELECT Id FROM volunteer_volunteer_hours WHERE Hours = " +
                                                 std::string(hoursValue)))));
  };
  // The job is deleted only after its entry was saved, because an entry naming a missing job would
  // be refused. What is left is a stored entry pointing at nothing, which the batch must find.
  Sql("DELETE FROM volunteer_jobs WHERE Id = " + std::to_string(gone));
  auto failing = com::MakeObject<cHours>();
  Variant key(0);
  failing->Add(Variant(NewHour(ann, job, 5).get()), key);
  failing->Append(stored("1"));
  failing->Append(stored("4"));
  // Positions count from 1, so this removes the entry of 4 hours, the third one added. It leaves
  // the list but stays remembered for deletion by the save.
  failing->Remove(Variant(3));  // the deleted list: its delete is undone too
  hours->UpdateHours(Variant(failing.get()));
  const std::string message = "The selected job for the 1 hours recorded for 3/5/2008 no longer exists.\r\nIt may have been "
                              "deleted by another user.\r\n\r\nClick OK to continue and select another job.";
  EXPECT_EQ(userErrors, (std::vector<std::string>{message, message})) << "shown, then reported again with its number";
  // Both stored entries are still there, the removed one included, and the new entry of 5 hours is
  // not.
  EXPECT_EQ(Count("volunteer_volunteer_hours"), "2");
  EXPECT_EQ(Count("volunteer_volunteer_hours", "Hours = 5"), "0");
  // Without the entry that names the deleted job the batch is stored: the new entry inserted, the
  // removed one deleted.
  userErrors.clear();
  auto passing = com::MakeObject<cHours>();
  passing->Add(Variant(NewHour(ann, job, 5).get()), key = Variant(0));
  passing->Append(stored("4"));
  passing->Remove(Variant(2));
  hours->UpdateHours(Variant(passing.get()));
  EXPECT_TRUE(userErrors.empty()) << ::testing::PrintToString(userErrors);
  EXPECT_EQ(Count("volunteer_volunteer_hours", "Hours = 5"), "1");
  EXPECT_EQ(Count("volunteer_volunteer_hours", "Hours = 4"), "0");
  // The total is 2 again: the entry of the deleted job, which this batch did not touch, and the
  // new one.
  EXPECT_EQ(Count("volunteer_volunteer_hours"), "2");
}

// A search without conditions lists every entry of every volunteer; one without a search class
// says so, then fails as the search, and an object of another class fails as the search alone.
TEST_F(AssignmentsTest, AnHoursSearchWithoutConditionsOrWithoutASearchClass) {
  const std::int32_t ann = Profile("Ann"), bob = Profile("Bob"), job = Job("Paint", 2);
  ASSERT_TRUE(hours->UpdateHour(Variant(NewHour(ann, job, 1).get())));
  ASSERT_TRUE(hours->UpdateHour(Variant(NewHour(bob, 0, 2).get())));
  // Criteria with no field set put no condition on the search, so both volunteers' entries are
  // found, with and without a job.
  const Variant all = hours->GetHoursBySearch(Variant(com::MakeObject<cHourCriteria>().get()));
  EXPECT_EQ(dynamic_cast<cHours*>(all.RawDispatch())->Count(), 2);
  struct Case {
    const char* name;
    Variant searchClass;
    std::vector<std::string> reported;
  };
  const std::string none = "The GetHoursBySearch method requires a valid search class";
  // Nothing is reported twice, first by the check for a search class and then by the search that
  // fails with that same text. An object of the wrong class passes that check and fails only once,
  // on its type.
  const Case cases[] = {
      {"nothing", Variant::Nothing(), {none, "GetHoursBySearch could not be executed err=" + none + ")"}},
      {"another class", Variant(com::MakeObject<cHours>().get()), {"GetHoursBySearch could not be executed err=Type mismatch)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unexpected.clear();
    const Variant found = hours->GetHoursBySearch(c.searchClass);
    EXPECT_TRUE(!found.IsObject() || found.IsNothing()) << "no collection";
    EXPECT_EQ(unexpected, c.reported);
  }
}

// A batch whose transaction cannot begin ends with that error and tells nothing; one handed
// something that is no collection fails inside its transaction and is told with the error's number.
TEST_F(AssignmentsTest, AHoursBatchThatCannotBeginIsRaisedUntold) {
  auto faulty = com::MakeObject<testing_support::FaultyDocument>();
  faulty->inner = com::ComPtr<com::IDispatch>(doc.get());
  // The faulty document asks this function about each call. Returning false passes the call on to
  // the real document, so only the start of the transaction fails.
  faulty->intercept = [](const std::string& member, Variant&) {
    if (com::EqualsNoCase(member, "BeginTrans")) com::Raise(3246, "Document", "No transaction.");
    return false;
  };
  app->Set("Document", Variant(faulty.get()));
  try {
    hours->UpdateHours(Variant(com::MakeObject<cHours>().get()));
    ADD_FAILURE() << "the batch went on without its transaction";
  } catch (const com::ComError& e) {
    // The number given to Raise comes back unchanged, so the batch neither replaces the error nor
    // wraps it in one of its own.
    EXPECT_EQ(e.number(), 3246);
  }
  app->Set("Document", Variant(doc.get()));
  EXPECT_TRUE(userErrors.empty()) << ::testing::PrintToString(userErrors);
  // With the real document back, the transaction can begin and the failure comes later, from the
  // argument. This time the call returns normally and the error is told once to the user.
  hours->UpdateHours(Variant(com::MakeObject<cHourCriteria>().get()));
  ASSERT_EQ(userErrors.size(), 1u);
  EXPECT_NE(userErrors.back().find("Type mismatch"), std::string::npos) << userErrors.back();
}

TEST_F(AssignmentsTest, ValidationTakesNoLockForAnIdOfZero) {
  // Another user holds the locks of job 0 and donor 0: an entry without a job names none, so it
  // takes none and is valid.
  const std::int32_t ann = Profile("Ann"), job = Job("Held", 2);
  // Locks are held under the id 0 on purpose: code that asked for a lock without looking at the id
  // would run into them and refuse an entry that names no job.
  HoldElsewhere("job", 0);
  HoldElsewhere("donor", 0);
  EXPECT_TRUE(hours->ValidateHour(Variant(NewHour(ann, 0, 2).get()))) << ::testing::PrintToString(userErrors);
  // A held job's lock is told by the document; the validation ends with the report's error when
  // it stops, and when it returns ends all the same, and the entry's save writes nothing.
  HoldElsewhere("job", job);
  userErrors.clear();
  try {
    hours->ValidateHour(Variant(NewHour(ann, job, 2).get()));
    ADD_FAILURE() << "the validation went on under another user's lock";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1000);
    EXPECT_EQ(e.description(), "The job is locked by another user.");
  }
  ASSERT_EQ(userErrors.size(), 1u);
  EXPECT_EQ(userErrors.back().rfind("This record is currently locked by user", 0), 0u) << userErrors.back();
  const std::string before = Count("volunteer_volunteer_hours");
  // The save validates first, so it ends with the same kind of error, and the count taken before
  // shows that no row was added.
  EXPECT_THROW(hours->UpdateHour(Variant(NewHour(ann, job, 2).get())), com::ComError);
  EXPECT_EQ(Count("volunteer_volunteer_hours"), before);
  // From here the report itself throws, as one that stops the call would. The caller must then see
  // the report's text as the error, where the returning report ended in "The job is locked by
  // another user."
  app->Child("Shell")->On("ErrorUser", [this](std::span<Variant> a) -> Variant {
    userErrors.push_back(a[0].Deref().ToString());
    throw com::ComError(com::DISP_E_EXCEPTION, "Shell", a[0].Deref().ToString());
  });
  try {
    hours->ValidateHour(Variant(NewHour(ann, job, 2).get()));
    ADD_FAILURE() << "the stopping report ends the validation";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), userErrors.back());
  }
  // The recording handler that returns is put back, otherwise later reports in this test would
  // still throw.
  app->Child("Shell")->On("ErrorUser", [this](std::span<Variant> a) {
    userErrors.push_back(a[0].Deref().ToString());
    return Variant();
  });
  // A document that answers no lock object at all fails the entry, with no message of its own.
  auto faulty = com::MakeObject<testing_support::FaultyDocument>();
  faulty->inner = com::ComPtr<com::IDispatch>(doc.get());
  // Returning true means the call has been answered here and the real document is not asked. The
  // manager gets Nothing in place of a lock object.
  faulty->intercept = [](const std::string& member, Variant& result) {
    if (!com::EqualsNoCase(member, "GetLock")) return false;
    result = Variant::Nothing();
    return true;
  };
  app->Set("Document", Variant(faulty.get()));
  // Remembering the count shows that the two failures below add no message: they are told by the
  // answer false alone, unlike a lock held by another user.
  const auto told = userErrors.size();
  EXPECT_FALSE(hours->ValidateHour(Variant(NewHour(ann, job, 2).get())));
  EXPECT_FALSE(hours->UpdateHour(Variant(NewHour(ann, job, 2).get())));
  app->Set("Document", Variant(doc.get()));
  EXPECT_EQ(userErrors.size(), told);
  EXPECT_EQ(Count("volunteer_volunteer_hours", "FKJobId = " + std::to_string(job)), "0");
  auto none = NewHour(InsertDonor("No Profile"), 0, 2);
  Variant unused;
  EXPECT_FALSE(hours->IsValidAction(Variant(999), Variant(HourActions::Delete), unused, Variant(false)));
  // For this action the id is a volunteer's, not an entry's. The donor exists but has no volunteer
  // profile, and that is enough for the volunteer to count as gone.
  EXPECT_FALSE(hours->IsValidAction(Variant(none->Int("FKDonorId")), Variant(HourActions::ViewVolunteerHours), unused, com::Missing()));
  EXPECT_EQ(boxes.back(), "The volunteer no longer exists.\r\n\r\nThe request to View the recored hours for this volunteer is "
                          "no longer valid.\r\nClick OK to continue.");
  EXPECT_THROW(hours->IsValidAction(Variant(1), Variant(9), unused, com::Missing()), com::ComError);
}

TEST_F(AssignmentsTest, AnEntryThatFailsItsChecksEndsTheCallWithTheError) {
  // The checks' reports reach the caller of ValidateHour and UpdateHour as errors, never as a
  // plain False, and nothing is written.
  const std::int32_t ann = Profile("Ann"), gone = Job("Gone", 1), noProfile = InsertDonor("No Profile");
  Sql("DELETE FROM volunteer_jobs WHERE Id = " + std::to_string(gone));
  const std::string tail = " no longer exists.\r\nIt may have been deleted by another user.\r\n\r\nClick OK to "
                           "continue and select another ";
  struct Case {
    const char* name;
    std::function<Variant()> entry;
    std::int32_t number;
    // The two lists are compared whole, so a case also states which of them must stay empty.
    // Problems with the entry's data go to the user; a missing or wrong object goes to the
    // unexpected errors.
    std::vector<std::string> unexpected, userErrors;  // "%" stands for the member's name
  };
  // The texts show how hours are written: 2 without decimals and 1.5 with one. The last two cases
  // share an error number and differ in what is reported, since only Nothing is caught by the
  // check for a valid object.
  const std::vector<Case> cases = {
      {"no volunteer profile", [&] { return Variant(NewHour(noProfile, 0, 2).get()); }, 1500, {},
       {"The selected volunteer for the 2 hours recorded for 3/5/2008" + tail + "volunteer."}},
      {"a job that is gone", [&] { return Variant(NewHour(ann, gone, 1.5).get()); }, 1501, {},
       {"The selected job for the 1.5 hours recorded for 3/5/2008" + tail + "job."}},
      {"no entry", [] { return Variant::Nothing(); }, 1717,
       {"The Validate method requires a valid hour object", "HourManage:%:The Validate method requires a valid hour object"}, {}},
      {"not an entry", [&] { return Variant(com::MakeObject<cHours>().get()); }, 1717, {"HourManage:%:Type mismatch"}, {}},
  };
  // The save runs the same checks, so both members are held to the same table; only the member's
  // name inside the report differs.
  for (const char* member : {"ValidateHour", "UpdateHour"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(member) + ", " + c.name);
      unexpected.clear();
      userErrors.clear();
      // Each round builds its own entry, so nothing an earlier call did to an object can influence
      // the next.
      const Variant entry = c.entry();
      try {
        member == std::string("ValidateHour") ? hours->ValidateHour(entry) : hours->UpdateHour(entry);
        ADD_FAILURE() << "the call answered instead of ending with the error";
      } catch (const com::ComError& e) {
        // The expected number goes through the same conversion as a raised error, so the
        // comparison holds even if the stored number differs from the plain one in the table.
        EXPECT_EQ(e.number(), com::ComError::FromNumber(c.number, "", "").number());
      }
      // The table is used again for the second member, so the name is put into a copy. A text
      // without a % stays as it is.
      std::vector<std::string> wanted = c.unexpected;
      for (auto& w : wanted)
        if (const auto at = w.find('%'); at != std::string::npos) w.replace(at, 1, member);
      EXPECT_EQ(unexpected, wanted);
      EXPECT_EQ(userErrors, c.userErrors);
    }
  }
  EXPECT_EQ(Count("volunteer_volunteer_hours"), "0");
}

}  // namespace
}  // namespace volunteers
