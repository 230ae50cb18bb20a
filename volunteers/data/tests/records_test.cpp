// The volunteers records and collections in memory: the schedule's description, the states of
// profiles, jobs and assignments, the change tracking, and what each collection shows.
#include <gtest/gtest.h>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "volunteers/Services.h"
#include "volunteers/Assignment.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/Hour.h"
#include "volunteers/Job.h"
#include "volunteers/Lookups.h"
#include "volunteers/Schedule.h"
#include "volunteers/Volunteer.h"
#include "volunteers_fixture.h"

namespace volunteers {
namespace {

using com::Variant;

class RecordsTest : public testing::VolunteersDb {};

constexpr double kToday = 39512;  // 5 March 2008 (the fixture's clock)
const double kNineAm = 9.0 / 24, kFivePm = 17.0 / 24;

TEST_F(RecordsTest, ScheduleStringOfTheExamples) {
  struct Case {
    double hours;
    std::int16_t interval;
    bool timed;
    const char* days;  // M T W T F S S as 1 and 0
    std::string text;
  } cases[] = {
      {2, 2, false, "1111111", "2 hours per week any time on any day "},
      {1, 1, true, "1111100", "1 hour per day between 9:00 AM-5:00 PM on every day Mon-Fri"},
      {0.5, 3, false, "1010100", "0.5 hour per month any time on Mon,Wed or Fri"},
      {3, 1, false, "1010000", "3 hours per day any time on Mon and Wed"},
      {3, 2, false, "0000011", "3 hours per week any time on Sat or Sun"},
      {4, 2, false, "1101111", "4 hours per week any time on Mon,Tue or Thu-Sun"},
      {0, 2, true, "0000010", "Any time on Saturday"},
      {2, 2, false, "0000000", "2 hours per week any time on "},
      // Beyond the examples: the joining of several runs, a run not from Monday, no name, "None".
      {2, 2, false, "1101100", "2 hours per week any time on Mon,Tue,Thu or Fri"},
      {2, 2, false, "0111111", "2 hours per week any time on any day Tue-Sun"},
      {1.25, 9, false, "0000001", "1.25 hours per  any time on Sunday"},
      {2, 0, false, "0000001", "2 hours per none any time on Sunday"},
      {-1, 0, true, "1001000", "Any time on Mon or Thu"},
  };
  constexpr const char* kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  for (const Case& c : cases) {
    auto s = com::MakeObject<cSchedule>();
    s->Put("Hours", Variant(c.hours));
    s->Put("Interval", Variant(c.interval));
    if (c.timed) {
      s->Put("StartTime", Variant(com::Date{kNineAm}));
      s->Put("EndTime", Variant(com::Date{kFivePm}));
    }
    for (int d = 0; d < 7; ++d) s->Put(kDays[d], Variant(c.days[d] == '1'));
    EXPECT_EQ(s->ScheduleString(), c.text) << c.days;
  }
  // Only a Null start means any time: an Empty one goes to the time utility, which refuses it,
  // and the description raises that.
  auto empty = com::MakeObject<cSchedule>();
  empty->Put("Hours", Variant(2.0));
  empty->Put("StartTime", Variant());
  empty->Put("EndTime", Variant(com::Date{kFivePm}));
  EXPECT_THROW(empty->ScheduleString(), com::ComError);
  auto fresh = com::MakeObject<cSchedule>();
  EXPECT_EQ(fresh->ScheduleString(), "Any time on every day ");
  EXPECT_EQ(fresh->IntervalString().ToString(), "Day");
  EXPECT_EQ(fresh->WeekdaysString(), "Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday");
  EXPECT_FALSE(fresh->IsDirty());
  fresh->Put("Interval", Variant(std::int16_t{6}));
  EXPECT_TRUE(fresh->IntervalString().IsEmpty());
  EXPECT_TRUE(fresh->IsDirty());
}

TEST_F(RecordsTest, ScheduleCopiesItsFieldsAndFlagsAndRefusesOtherObjects) {
  auto master = com::MakeObject<cSchedule>();
  master->Put("Hours", Variant(3.5));
  master->Put("Tuesday", Variant(false));
  master->SetIsNew(Variant(true));
  master->SetIsDirty(Variant(false));
  auto copy = com::MakeObject<cSchedule>();
  copy->CopyFrom(Variant(master.get()));
  EXPECT_EQ(copy->Number("Hours"), 3.5);
  EXPECT_FALSE(copy->Flag("Tuesday"));
  EXPECT_TRUE(copy->IsNew());
  EXPECT_FALSE(copy->IsDirty());
  EXPECT_THROW(copy->CopyFrom(Variant(com::MakeObject<cProject>().get())), com::ComError);
  EXPECT_THROW(copy->CopyFrom(Variant::Nothing()), com::ComError);
  EXPECT_THROW(copy->Put("Interval", Variant(std::int32_t{40000})), com::ComError);
  EXPECT_EQ(copy->Int("Interval"), 1) << "an overflow keeps the old value";
}

TEST_F(RecordsTest, ProfileStates) {
  struct Case {
    bool isNew;
    std::int32_t screenUser, status;
    bool accepted;
    std::int32_t state;
    const char* text;
  } cases[] = {
      {true, 7, 0, true, stateNotAVolunteer, "Not A Volunteer"},
      {false, 0, 1, true, stateUnscreenedVolunteer, "Unscreened"},
      {false, 7, 1, true, stateInactiveVolunteer, "Inactive"},
      {false, 7, 1, false, stateInactiveVolunteer, "Inactive"},
      {false, 7, 5, true, stateAvailableVolunteer, "Available"},
      {false, 7, 0, false, stateRejectedVolunteer, "Rejected"},
  };
  for (const Case& c : cases) {
    auto p = com::MakeObject<cVolunteer>();
    p->SetInternal("FKScreenUserId", Variant(c.screenUser));
    p->SetInternal("ScreenResult", Variant(c.accepted));
    // A screening date alone screens no one: only the screening user counts.
    p->SetInternal("ScreenDate", Variant(com::Date{45000.0}));
    p->Put("Status", Variant(c.status));
    p->SetIsNew(Variant(c.isNew));
    EXPECT_EQ(p->State(), c.state) << c.text;
    EXPECT_EQ(p->StateString(), c.text);
  }
}

TEST_F(RecordsTest, ChangeTrackingOfTheRecords) {
  // A write marks the record changed whatever the value; the audit fields and the flags do not.
  struct Case {
    std::function<com::ComPtr<events::kit::FieldRecord>()> make;
    const char* field;
    Variant value;
    bool marks;
  } cases[] = {
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cVolunteer>().get()); }, "Notes", Variant(""), true},
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cVolunteer>().get()); }, "CreateDate", Variant(1.0), false},
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cVolunteer>().get()); }, "LastUpdateUser", Variant(3), false},
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cJob>().get()); }, "Title", Variant(""), true},
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cJob>().get()); }, "LastUpdateDate", Variant(1.0), false},
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cAssignment>().get()); }, "Notes", Variant(""), true},
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cAssignment>().get()); }, "CreateUser", Variant(3), false},
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cHour>().get()); }, "Hours", Variant(0.0), true},
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cHour>().get()); }, "LastUpdateUser", Variant(3), false},
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cProject>().get()); }, "Name", Variant(""), true},
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cManager>().get()); }, "ObjectType", Variant("jobmanager"), false},
      {[] { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cManager>().get()); }, "Display", Variant("A"), true},
  };
  for (const Case& c : cases) {
    auto r = c.make();
    com::Put(Variant(r.get()), c.field, c.value);
    EXPECT_EQ(r->IsDirty(), c.marks) << r->ErrorSource() << "." << c.field;
  }
  auto job = com::MakeObject<cJob>();
  EXPECT_THROW(com::Put(Variant(job.get()), "Status", Variant("x")), com::ComError);
  EXPECT_FALSE(job->IsDirty()) << "a value that does not convert changes nothing";
  auto project = com::MakeObject<cProject>();
  EXPECT_EQ(project->Text("ObjectType"), "project");
  EXPECT_EQ(project->SortOrder(), "000000000000000");
  project->Put("Order", Variant(std::int32_t{-5}));
  EXPECT_EQ(project->SortOrder(), "0000000000000-5");
  auto category = com::MakeObject<cSkillCategory>();
  EXPECT_EQ(category->Skills().RawDispatch(), category->Skills().RawDispatch());
  EXPECT_EQ(com::Get(category->Skills(), "count").ToInt32(), 0);
  EXPECT_THROW(category->SetSkills(Variant(com::MakeObject<cProjects>().get())), com::ComError);
  EXPECT_FALSE(category->IsDirty());
}

// A lookup entry as it is created, and writes that do not convert: the old value stays and the
// entry is not marked changed.
TEST_F(RecordsTest, ALookupEntryFreshAndItsRefusedWrites) {
  auto project = com::MakeObject<cProject>();
  const Variant p(static_cast<com::IDispatch*>(project.get()));
  const std::pair<const char*, std::string> fresh[] = {
      {"ObjectType", "project"}, {"Id", "0"}, {"Name", ""}, {"Description", ""}, {"Visible", "False"}, {"Order", "0"}};
  for (const auto& [name, shown] : fresh) EXPECT_EQ(com::Get(p, name).ToDisplayString(), shown) << name;
  EXPECT_FALSE(project->IsNew());
  EXPECT_FALSE(project->IsDirty());

  com::Put(p, "Order", 32767);
  EXPECT_EQ(com::Get(p, "SortOrder").ToString(), "000000000032767");
  com::Put(p, "Id", 2.5);
  EXPECT_EQ(com::Get(p, "Id").ToInt32(), 2) << "a half rounds to the even number";
  project->SetIsDirty(Variant(false));
  const struct {
    const char* field;
    Variant value;
  } refused[] = {{"Order", Variant(32768)}, {"Name", Variant::Null()}, {"Visible", Variant("maybe")}};
  for (const auto& r : refused) {
    const std::string before = com::Get(p, r.field).ToDisplayString();
    EXPECT_THROW(com::Put(p, r.field, r.value), com::ComError) << r.field;
    EXPECT_EQ(com::Get(p, r.field).ToDisplayString(), before) << r.field;
    EXPECT_FALSE(project->IsDirty()) << r.field;
  }
  EXPECT_EQ(com::Get(p, "SortOrder").ToString(), "000000000032767");
}

TEST_F(RecordsTest, JobStateFromTheViewUntilItsAssignmentsAreHeld) {
  const auto assignment = [](bool completed, double end) {
    auto a = com::MakeObject<cAssignment>();
    a->Put("Completed", Variant(completed));
    a->Put("EndDate", Variant(com::Date{end}));
    return a;
  };
  struct Case {
    std::int16_t wanted, status;
    std::vector<std::pair<bool, double>> held;  // completed, end date
    std::int32_t state;
    double endDate;
  } cases[] = {
      {0, 0, {}, stateClosedJob, 0},
      {0, 1, {{true, kToday - 1}}, stateClosedJob, kToday - 1},
      {0, 0, {{false, kToday + 1}}, 0, kToday + 1},  // 1 active for 0 places: no state
      {3, 0, {{false, 0}, {false, 0}}, stateOpenJob, 0},
      {3, 0, {{false, 0}, {false, 0}, {false, 0}}, stateFilledjob, 0},
      {3, 1, {{false, 0}}, stateInactiveJob, 0},
      {2, 0, {{true, kToday + 9}}, stateOpenJob, 0},
  };
  for (const Case& c : cases) {
    auto job = com::MakeObject<cJob>();
    job->Put("NumberofAssignments", Variant(c.wanted));
    job->Put("Status", Variant(c.status));
    job->SetInternal("State", Variant(std::int32_t{stateOpenJob}));
    job->SetInternal("EndDate", Variant(com::Date{kToday + 30}));
    EXPECT_EQ(job->State(), stateOpenJob) << "the view's state while nothing is held";
    auto list = com::MakeObject<cAssignments>();
    std::int32_t key = 0;
    for (auto [completed, end] : c.held) list->AddKeyed(Variant(assignment(completed, end).get()), ++key);
    // A new job starts with an empty list of its own; the case's assignments go into it.
    job->SetIsNew(Variant(true));
    auto* held = dynamic_cast<cAssignments*>(job->Assignments().RawDispatch());
    for (const Variant& a : list->View()) held->Append(a);
    unexpected.clear();
    EXPECT_EQ(job->State(), c.state) << c.wanted << " wanted, " << c.held.size() << " held";
    EXPECT_EQ(job->EndDate().days, c.endDate);
    // Counts that contradict each other are told, with no text, each time the state is read.
    const std::vector<std::string> told = c.state == 0 ? std::vector<std::string>{""} : std::vector<std::string>{};
    EXPECT_EQ(unexpected, told) << c.wanted << " wanted";
    if (c.state == 0) EXPECT_EQ(job->StateString(), "");
  }
}

TEST_F(RecordsTest, AssignmentStates) {
  struct Case {
    bool completed;
    double end;
    std::int32_t state;
    const char* text;
  } cases[] = {{false, kToday - 5, stateActiveAssignment, "Active"},
               {true, kToday, statePendingClosureAssignment, "Pending Closure"},
               {true, kToday + 0.25, statePendingClosureAssignment, "Pending Closure"},
               {true, kToday - 1, stateClosedAssignment, "Closed"},
               {true, 0, stateClosedAssignment, "Closed"}};
  for (const Case& c : cases) {
    auto a = com::MakeObject<cAssignment>();
    a->Put("Completed", Variant(c.completed));
    a->Put("EndDate", Variant(com::Date{c.end}));
    EXPECT_EQ(a->State(), c.state) << c.end;
    EXPECT_EQ(a->StateString(), c.text);
  }
  auto master = com::MakeObject<cAssignment>();
  master->Put("Id", Variant(9));
  master->Put("Notes", Variant("done"));
  auto copy = com::MakeObject<cAssignment>();
  copy->Put("CreateUser", Variant(4));
  copy->SetIsDirty(Variant(false));
  copy->CopyFrom(Variant(master.get()));
  EXPECT_EQ(copy->Int("Id"), 9);
  EXPECT_EQ(copy->Int("CreateUser"), 4);
  EXPECT_TRUE(copy->IsDirty());
}

// An assignment's fields through its interface: each read in its own type, a write converted to
// it; a write that does not convert fails and leaves the field and the flag as they were; a data
// field written with the value it holds still marks the record changed, an audit field does not.
TEST_F(RecordsTest, AnAssignmentsWritesConvertToTheirFieldsAndMarkItChanged) {
  auto a = com::MakeObject<cAssignment>();
  const Variant o(static_cast<com::IDispatch*>(a.get()));
  const struct {
    const char* field;
    Variant written;
    com::VARTYPE type;
    const char* read;  // the display text read back
  } writes[] = {
      {"Id", Variant("12"), com::VT_I4, "12"},          {"FKJobId", Variant(3.0), com::VT_I4, "3"},
      {"Grade", Variant(std::int32_t{2}), com::VT_I2, "2"}, {"Completed", Variant(std::int32_t{-1}), com::VT_BOOL, "True"},
      {"Notes", Variant(std::int32_t{5}), com::VT_BSTR, "5"},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.field);
    a->SetIsDirty(Variant(false));
    com::Put(o, w.field, w.written);
    const Variant read = com::Get(o, w.field);
    EXPECT_EQ(read.vt(), w.type);
    EXPECT_EQ(read.ToDisplayString(), w.read);
    EXPECT_TRUE(a->IsDirty());
  }
  const struct {
    const char* field;
    Variant bad;
  } refused[] = {{"Grade", Variant("x")}, {"Grade", Variant(std::int32_t{70000})}, {"Id", Variant::Null()},
                 {"StartDate", Variant("no date")}, {"Completed", Variant("maybe")}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.field);
    const std::string before = com::Get(o, r.field).ToDisplayString();
    a->SetIsDirty(Variant(false));
    EXPECT_THROW(com::Put(o, r.field, r.bad), com::ComError);
    EXPECT_EQ(com::Get(o, r.field).ToDisplayString(), before);
    EXPECT_FALSE(a->IsDirty());
  }
  a->SetIsDirty(Variant(false));
  com::Put(o, "Notes", Variant("5"));
  EXPECT_TRUE(a->IsDirty()) << "the same notes again";
  a->SetIsDirty(Variant(false));
  com::Put(o, "LastUpdateUser", Variant(std::int32_t{4}));
  com::Put(o, "IsNew", Variant(true));
  EXPECT_FALSE(a->IsDirty());
  EXPECT_TRUE(a->IsNew());
}

// The assignments' list: only open ones count as active, whatever their end date; a key is
// never a position; a removal that records no deletion leaves none.
TEST_F(RecordsTest, AssignmentListCountsItsOpenAssignmentsAndKeepsKeysApartFromPositions) {
  auto list = com::MakeObject<cAssignments>();
  const struct {
    bool completed;
    double end;
  } held[] = {{false, kToday + 3}, {false, kToday - 3}, {true, kToday + 3}};
  std::int32_t key = 6;
  for (const auto& h : held) {
    auto a = com::MakeObject<cAssignment>();
    a->Put("Completed", Variant(h.completed));
    a->Put("EndDate", Variant(com::Date{h.end}));
    list->AddKeyed(Variant(a.get()), ++key);
  }
  const Variant l(static_cast<com::IDispatch*>(list.get()));
  EXPECT_EQ(com::Get(l, "ActiveCount").ToInt32(), 2);
  EXPECT_EQ(list->ItemByKey(Variant(7)).RawDispatch(), list->View()[0].RawDispatch());
  EXPECT_THROW(list->Item(Variant(7)), com::ComError) << "the seventh position, which three items lack";
  list->RemoveByKey(Variant(8), Variant(false));
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->DeletedItems()->Count(), 0u);
  EXPECT_EQ(com::Get(l, "ActiveCount").ToInt32(), 1);
}

TEST_F(RecordsTest, LazyListsAreFetchedOnceAndHeld) {
  const std::int32_t donor = Profile("Lazy Volunteer");
  const Variant p = volunteers->GetVolunteerProfile(Variant(donor));
  auto* profile = dynamic_cast<cVolunteer*>(p.RawDispatch());
  ASSERT_TRUE(profile);
  EXPECT_FALSE(profile->Holds("Skills"));
  const Variant visible = profile->Skills(Variant(false));
  EXPECT_EQ(profile->Skills(Variant(true)).RawDispatch(), visible.RawDispatch());
  EXPECT_EQ(profile->Hours().RawDispatch(), profile->Hours().RawDispatch());
  const Variant a = profile->GetNewSchedule(), b = profile->GetNewSchedule();
  EXPECT_NE(a.RawDispatch(), b.RawDispatch());
  EXPECT_EQ(com::Get(a, "FKEntityId").ToInt32(), donor);
  // New, and changed by its owner's id.
  auto* schedule = dynamic_cast<cSchedule*>(a.RawDispatch());
  ASSERT_TRUE(schedule);
  EXPECT_TRUE(schedule->IsNew() && schedule->IsDirty());
  EXPECT_EQ(dynamic_cast<cSchedules*>(profile->Schedules().RawDispatch())->Count(), 0);
  // A list set by the module replaces the held one; a collection of another class is refused
  // and the held one stays.
  const Variant hours(com::MakeObject<cHours>().get());
  profile->SetInternal("Hours", hours);
  EXPECT_EQ(profile->Hours().RawDispatch(), hours.RawDispatch());
  for (const char* list : {"Assignments", "Hours", "Schedules"}) {
    SCOPED_TRACE(list);
    EXPECT_THROW(profile->SetInternal(list, Variant(com::MakeObject<cJobs>().get())), com::ComError);
  }
  EXPECT_EQ(profile->Hours().RawDispatch(), hours.RawDispatch());
}

TEST_F(RecordsTest, TheCollectionsDiffer) {
  // What each class shows of the shared collection, and its key text.
  struct Case {
    std::function<com::ComPtr<RecordList>()> make;
    bool sorted, items, toString, order, activeCount;
    const char* key;  // the stored key of an item added under 12
  } cases[] = {
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cVolunteers>().get()); }, true, true, false, false, false, "FK=12"},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cJobs>().get()); }, true, true, false, false, false, "FK=12"},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cSchedules>().get()); }, false, false, false, false, false, "FK=12"},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cProjects>().get()); }, true, true, true, true, false, "FK=12"},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cSkillCategories>().get()); }, true, true, true, true, false, "FK=12"},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cSkills>().get()); }, true, true, true, true, false, "FK=12"},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cManagers>().get()); }, true, true, true, true, false, "FK=12"},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cAssignments>().get()); }, true, true, false, false, true, "FK=12"},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cHours>().get()); }, false, true, false, false, false, "12K"},
  };
  const auto has = [](const Variant& o, const char* member) {
    com::DISPID id;
    return o.RawDispatch()->GetIDsOfNames(member, id) == com::S_OK;
  };
  for (const Case& c : cases) {
    auto list = c.make();
    const Variant o(list.get());
    const std::string name(list->ErrorSource());
    EXPECT_EQ(has(o, "SortedItems"), c.sorted) << name;
    EXPECT_EQ(has(o, "Items"), c.items) << name;
    EXPECT_EQ(has(o, "ToString"), c.toString) << name;
    EXPECT_EQ(has(o, "Sort") && has(o, "Move") && has(o, "MoveByKey"), c.order) << name;
    EXPECT_EQ(has(o, "ActiveCount"), c.activeCount) << name;
    EXPECT_EQ(com::DispIdOf(list.get(), "NewEnum"), com::DISPID_NEWENUM) << name;
    // Before the first Add the display order is an array never dimensioned (UBound fails).
    if (c.sorted) {
      const com::Variant none = com::Get(o, "SortedItems");
      EXPECT_EQ(none.RawArray()->dims(), 0u) << name;
      EXPECT_THROW(none.RawArray()->UBound(), com::ComError) << name;
    }
    // The shared behaviour: new keys count down and are handed back, a freed one is taken
    // again, a removed item leaves the display order, RemoveAll moves everything at once.
    for (const char* text : {"b", "a", "c"}) {
      auto p = com::MakeObject<cProject>();
      p->Put("Name", Variant(text));
      Variant key(0);
      list->Add(Variant(p.get()), key);
    }
    auto twelve = com::MakeObject<cProject>();
    twelve->Put("Name", Variant("d"));
    list->AddKeyed(Variant(twelve.get()), 12);
    EXPECT_EQ(list->Item(Variant(c.key)).RawDispatch(), static_cast<com::IDispatch*>(twelve.get())) << name;
    EXPECT_EQ(list->ItemByKey(Variant(12)).RawDispatch(), static_cast<com::IDispatch*>(twelve.get())) << name;
    EXPECT_TRUE(list->ItemByKey(Variant(99)).IsEmpty());
    // What matches nothing fails as the item list does and changes nothing.
    const auto fails = [&](const std::function<void()>& call) {
      try {
        call();
      } catch (const com::ComError& e) {
        return e.number();
      }
      return 0;
    };
    Variant twelveAgain(12), notANumber("twelve");
    const std::pair<int, std::function<void()>> refused[] = {
        {9, [&] { list->Item(Variant(99)); }},
        {5, [&] { list->Item(Variant("FK=99")); }},
        {9, [&] { list->Remove(Variant(99)); }},
        {5, [&] { list->RemoveByKey(Variant(99), com::Missing()); }},
        {457, [&] { list->Add(Variant(twelve.get()), twelveAgain); }},
        {13, [&] { list->Add(Variant(twelve.get()), notANumber); }},
    };
    for (const auto& [number, call] : refused) EXPECT_EQ(fails(call), number) << name;
    EXPECT_EQ(list->Count(), 4) << name;
    EXPECT_EQ(list->DeletedItems()->Count(), 0u) << name;
    if (c.sorted) EXPECT_EQ(list->SortedItems().RawArray()->items().size(), 5u) << name;
    list->RemoveByKey(Variant(-2), Variant(true));
    Variant again(0);
    list->Add(Variant(com::MakeObject<cProject>().get()), again);
    EXPECT_EQ(again.ToInt32(), -2) << name;
    list->Remove(Variant(1));
    EXPECT_EQ(list->Count(), 3);
    const auto slots = list->SortedItems().RawArray()->items();
    EXPECT_EQ(slots.size(), 4u) << name << ": slot 0 and the three items held";
    // RemoveByKey records the removal unless told False; Null counts as False.
    for (const auto& [flag, recorded] : {std::pair{Variant::Null(), false}, std::pair{Variant(false), false}, std::pair{com::Missing(), true}}) {
      auto p = com::MakeObject<cProject>();
      list->AddKeyed(Variant(p.get()), 50);
      const std::size_t before = list->DeletedItems()->Count();
      if (flag.IsMissing())
        com::Call(o, "RemoveByKey", 50);
      else
        com::Call(o, "RemoveByKey", 50, flag);
      EXPECT_EQ(list->DeletedItems()->Count(), before + (recorded ? 1 : 0)) << name;
      EXPECT_TRUE(list->ItemByKey(Variant(50)).IsEmpty()) << name;
    }
    list->RemoveAll();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->DeletedItems()->Count(), 6u);
    EXPECT_EQ(list->SortedItems().RawArray()->items().size(), 1u);
    list->Sort("Name");  // an empty collection sorts nothing and raises nothing
  }
}

// The skills' and managers' lists find and remove an item by the key's number, as Add stored it;
// the other lists take the key's text as it is given.
TEST_F(RecordsTest, TheSkillsAndManagersListsReadAKeyAsItsNumber) {
  struct Case {
    std::function<com::ComPtr<RecordList>()> make;
    bool numeric;
  } cases[] = {
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cSkills>().get()); }, true},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cManagers>().get()); }, true},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cProjects>().get()); }, false},
  };
  for (const Case& c : cases) {
    auto list = c.make();
    const std::string name(list->ErrorSource());
    const Variant o(list.get());
    auto twelve = com::MakeObject<cSkill>();
    list->AddKeyed(Variant(twelve.get()), 12);
    for (const Variant& key : {Variant("012"), Variant(12.2), Variant(11.6)}) {
      const bool found = com::Call(o, "ItemByKey", key).RawDispatch() == static_cast<com::IDispatch*>(twelve.get());
      EXPECT_EQ(found, c.numeric) << name << " " << key.ToString();
    }
    EXPECT_TRUE(com::Call(o, "ItemByKey", "twelve").IsEmpty()) << name;
    if (!c.numeric) continue;
    // A key that is no number fails the removal and leaves the item; its number removes it.
    EXPECT_THROW(com::Call(o, "RemoveByKey", "twelve"), com::ComError) << name;
    EXPECT_EQ(list->Count(), 1) << name;
    com::Call(o, "RemoveByKey", "012");
    EXPECT_EQ(list->Count(), 0) << name;
    EXPECT_EQ(list->DeletedItems()->Count(), 1u) << name;
    EXPECT_EQ(list->SortedItems().RawArray()->items().size(), 1u) << name;
  }
}

// An hours entry's writes that do not convert leave the field and the flag alone; CopyFrom takes
// the data fields and both flags and keeps the audit fields. The hours list: new entries under
// -1K, -2K, …, a key 5 apart from position 5, removals in order, and a removal not recorded.
TEST_F(RecordsTest, AnHoursEntryAndTheHoursList) {
  auto entry = com::MakeObject<cHour>();
  EXPECT_EQ(entry->Text("ObjectType"), "hours");
  entry->Put("Hours", Variant(2.5));
  entry->SetIsDirty(Variant(false));
  for (const Variant& bad : {Variant("two"), Variant::Null()}) {
    EXPECT_THROW(entry->Put("Hours", bad), com::ComError);
    EXPECT_EQ(entry->Number("Hours"), 2.5);
    EXPECT_FALSE(entry->IsDirty());
  }
  auto source = com::MakeObject<cHour>();
  source->Put("Notes", Variant("Stall"));
  source->Put("EndTime", Variant(com::Date{kNineAm}));  // an end before the start is taken as it is
  source->Put("CreateUser", Variant(4));
  source->SetIsNew(Variant(true));
  entry->Put("CreateUser", Variant(9));
  entry->CopyFrom(Variant(source.get()));
  EXPECT_EQ(entry->Text("Notes"), "Stall");
  EXPECT_EQ(entry->Number("Hours"), 0.0);
  EXPECT_EQ(entry->Int("CreateUser"), 9) << "the audit fields stay";
  EXPECT_TRUE(entry->IsNew() && entry->IsDirty()) << "both flags are the source's";
  EXPECT_THROW(entry->CopyFrom(Variant(com::MakeObject<cSchedule>().get())), com::ComError);

  auto hours = com::MakeObject<cHours>();
  std::vector<com::ComPtr<cHour>> made;
  for (int i = 0; i < 6; ++i) made.push_back(com::MakeObject<cHour>());
  Variant first(0), second(0), five(5);
  hours->Add(Variant(made[0].get()), first);
  hours->Add(Variant(made[1].get()), second);
  EXPECT_EQ(first.ToInt32(), -1);
  EXPECT_EQ(second.ToInt32(), -2);
  EXPECT_EQ(hours->Item(Variant("-2K")).RawDispatch(), static_cast<com::IDispatch*>(made[1].get()));
  for (int i = 2; i < 5; ++i) {
    Variant none = Variant::Missing();
    hours->Add(Variant(made[i].get()), none);
  }
  hours->Add(Variant(made[5].get()), five);
  EXPECT_EQ(hours->ItemByKey(Variant(5)).RawDispatch(), static_cast<com::IDispatch*>(made[5].get()));
  EXPECT_EQ(hours->Item(Variant(5)).RawDispatch(), static_cast<com::IDispatch*>(made[4].get())) << "a number is a position";
  EXPECT_EQ(hours->Item(Variant("5K")).RawDispatch(), static_cast<com::IDispatch*>(made[5].get()));
  Variant taken(5);
  EXPECT_THROW(hours->Add(Variant(com::MakeObject<cHour>().get()), taken), com::ComError);
  hours->RemoveByKey(Variant(-1), Variant(false));
  EXPECT_EQ(hours->DeletedItems()->Count(), 0u) << "a removal not recorded";
  hours->RemoveAll();
  EXPECT_EQ(hours->Count(), 0);
  std::vector<com::IDispatch*> deleted;
  com::ForEach(Variant(hours->DeletedItems()), [&](const Variant& v) { deleted.push_back(v.RawDispatch()); });
  std::vector<com::IDispatch*> expected;
  for (int i = 1; i < 6; ++i) expected.push_back(made[i].get());
  EXPECT_EQ(deleted, expected) << "every entry, in its former order";
  EXPECT_THROW(hours->RemoveByKey(Variant(5), Variant(true)), com::ComError);
}

// Every data field's write marks the entry changed, even with the value it already holds; the
// audit fields' writes do not. A key freed by a removal is the next new entry's.
TEST_F(RecordsTest, AnHoursEntrysWritesMarkItChangedAndAFreedKeyIsTakenAgain) {
  const struct {
    const char* field;
    Variant value;
    bool dirty;
  } cases[] = {{"Hours", Variant(0.0), true},         {"Notes", Variant(""), true},
               {"FKJobId", Variant(0), true},         {"Display", Variant(""), true},
               {"CreateUser", Variant(0), false},     {"LastUpdateUser", Variant(0), false},
               {"CreateDate", Variant(com::Date{kNineAm}), false}};
  for (const auto& c : cases) {
    auto entry = com::MakeObject<cHour>();
    entry->Put(c.field, c.value);
    EXPECT_EQ(entry->IsDirty(), c.dirty) << c.field;
    entry->SetIsDirty(Variant(false));
    entry->Put(c.field, c.value);
    EXPECT_EQ(entry->IsDirty(), c.dirty) << c.field << ", written again";
  }
  auto hours = com::MakeObject<cHours>();
  Variant a(0), b(0), c(0);
  auto first = com::MakeObject<cHour>(), second = com::MakeObject<cHour>(), third = com::MakeObject<cHour>();
  hours->Add(Variant(first.get()), a);
  hours->Add(Variant(second.get()), b);
  hours->RemoveByKey(Variant(-1), Variant(true));
  hours->Add(Variant(third.get()), c);
  EXPECT_EQ(c.ToInt32(), -1);
  EXPECT_EQ(hours->Item(Variant("-1K")).RawDispatch(), static_cast<com::IDispatch*>(third.get()));
  EXPECT_EQ(hours->Count(), 2);
}

// The ids of a list's items in its display order (slot 0 left out).
std::vector<std::int32_t> ShownIds(RecordList& list) {
  std::vector<std::int32_t> ids;
  const auto slots = list.SortedItems().RawArray()->items();
  for (std::size_t i = 1; i < slots.size(); ++i) ids.push_back(com::Get(slots[i], "Id").ToInt32());
  return ids;
}

TEST_F(RecordsTest, ListsSortAsTextsAndJoinTheirNames) {
  auto projects = com::MakeObject<cProjects>();
  for (auto [id, order, name] : {std::tuple{1, 10, "Zebra"}, {2, 2, "apple"}, {3, 1, "Apple"}}) {
    auto p = com::MakeObject<cProject>();
    p->Put("Id", Variant(id));
    p->Put("Order", Variant(std::int32_t{order}));
    p->Put("Name", Variant(name));
    projects->AddKeyed(Variant(p.get()), id);
  }
  const auto orderOf = [&] { return ShownIds(*projects); };
  projects->Sort("Order");
  EXPECT_EQ(orderOf(), (std::vector<std::int32_t>{3, 1, 2})) << "orders compare as texts: 1, 10, 2";
  projects->Sort("SortOrder");
  EXPECT_EQ(orderOf(), (std::vector<std::int32_t>{3, 2, 1}));
  projects->Move(Variant(1), 0, 1);  // the first added is shown last: no step towards the end
  EXPECT_EQ(unexpected.back(), "Error calculating the move to index.");
  EXPECT_EQ(orderOf(), (std::vector<std::int32_t>{3, 2, 1}));
  projects->MoveByKey(Variant(3), 1, 0);  // Sort 1, Direction 0: one step towards the end
  EXPECT_EQ(orderOf(), (std::vector<std::int32_t>{2, 3, 1}));
  Variant sep = com::Missing();
  EXPECT_EQ(projects->ToString(sep), "Zebra, apple, Apple");
  Variant semi("; ");
  EXPECT_EQ(projects->ToString(semi), "Zebra; apple; Apple");
  auto managers = com::MakeObject<cManagers>();
  auto m = com::MakeObject<cManager>();
  m->Put("Display", Variant("Ada Lovelace"));
  managers->AddKeyed(Variant(m.get()), 4);
  EXPECT_EQ(managers->ToString(sep), "Ada Lovelace");
}

// The host's ErrorUnexpected ends the call it reports from. A step past either end fails the
// skills' and managers' lists with it; the projects' and categories' lists report it and go on.
// Either way the order stays, and an index that is not there still fails.
TEST_F(RecordsTest, ARefusedMoveFailsOnlyTheSkillsAndManagersLists) {
  app->Child("Shell")->On("ErrorUnexpected", [this](std::span<com::Variant> a) -> com::Variant {
    unexpected.push_back(a[0].Deref().ToString());
    throw com::ComError(com::DISP_E_EXCEPTION, "Shell", a[0].Deref().ToString());
  });
  struct Case {
    std::function<com::ComPtr<RecordList>()> make;
    bool fails;
  } cases[] = {
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cProjects>().get()); }, false},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cSkillCategories>().get()); }, false},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cSkills>().get()); }, true},
      {[] { return com::ComPtr<RecordList>(com::MakeObject<cManagers>().get()); }, true},
  };
  for (const Case& c : cases) {
    auto list = c.make();
    const std::string name(list->ErrorSource());
    const Variant o(list.get());
    for (std::int32_t id : {1, 2}) {
      auto p = com::MakeObject<cProject>();
      p->Put("Id", Variant(id));
      list->AddKeyed(Variant(p.get()), id);
    }
    const auto shown = [&] { return ShownIds(*list); };
    unexpected.clear();
    // The last one towards the end (Sort 0, Direction 1), the first towards the start.
    const auto last = [&] { com::Call(o, "Move", 2, 0, 1); };
    const auto first = [&] { com::Call(o, "MoveByKey", 1, 0, 0); };
    for (const auto& step : {std::function<void()>(last), std::function<void()>(first)}) {
      if (c.fails)
        EXPECT_THROW(step(), com::ComError) << name;
      else
        EXPECT_NO_THROW(step()) << name;
    }
    EXPECT_EQ(unexpected, (std::vector<std::string>(2, "Error calculating the move to index."))) << name;
    EXPECT_EQ(shown(), (std::vector<std::int32_t>{1, 2})) << name;
    EXPECT_THROW(com::Call(o, "Move", 3, 0, 0), com::ComError) << name << ": no third item";
    com::Call(o, "Move", 1, 0, 1);
    EXPECT_EQ(shown(), (std::vector<std::int32_t>{2, 1})) << name;
  }
}

// The projects' and categories' lists join the names of their own records only.
TEST_F(RecordsTest, AListsNamesAreOfItsOwnRecordsOnly) {
  auto projects = com::MakeObject<cProjects>();
  auto categories = com::MakeObject<cSkillCategories>();
  Variant sep = com::Missing();
  EXPECT_EQ(projects->ToString(sep), "") << "an empty list";
  for (const char* name : {"A", "B", "C"}) {
    auto p = com::MakeObject<cProject>();
    p->Put("Name", Variant(name));
    projects->Append(Variant(p.get()));
    auto k = com::MakeObject<cSkillCategory>();
    k->Put("Name", Variant(name));
    categories->Append(Variant(k.get()));
  }
  EXPECT_EQ(projects->ToString(sep), "A, B, C");
  EXPECT_EQ(categories->ToString(sep), "A, B, C");
  // A record of another class, even one with a name, is a type mismatch.
  auto skill = com::MakeObject<cSkill>();
  skill->Put("Name", Variant("D"));
  for (const com::ComPtr<RecordList>& list :
       {com::ComPtr<RecordList>(projects.get()), com::ComPtr<RecordList>(categories.get())}) {
    list->Append(Variant(skill.get()));
    try {
      Variant semi("; ");
      list->ToString(semi);
      ADD_FAILURE() << list->ErrorSource() << " joined a skill";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 13) << list->ErrorSource();
    }
  }
}

// Each class numbers its members in its interface's order: the class's own members stand between
// the fields where the interface puts them, and still answer (the lists' Item and enumerator keep
// the default and enumerator numbers, so they are left out here).
TEST_F(RecordsTest, MembersAreNumberedInTheInterfaceOrder) {
  const std::vector<std::string> collection = {"Add", "ItemByKey", "SortedItems", "count", "Remove", "RemoveByKey",
                                               "RemoveAll", "DeletedItems", "Items", "ToString", "Move",
                                               "MoveByKey", "Sort"};
  struct Case {
    com::ComPtr<com::Object> object;
    std::vector<std::string> order;
  } cases[] = {
      {com::MakeObject<cVolunteer>(),
       {"IsNew", "IsDirty", "State", "StateString", "Screened", "FKManagerId", "FKDonorId", "Status", "Notes",
        "ScreenDate", "ScreenResult", "ScreenNote", "FKScreenUserId", "Assignments", "Hours", "GetNewSchedule",
        "Schedules", "Skills", "Display", "PrimaryPhone", "PrimaryEmail", "Manager", "Deleted", "CreateUser",
        "CreateDate", "LastUpdateUser", "LastUpdateDate"}},
      {com::MakeObject<cJob>(),
       {"State", "StateString", "Id", "Title", "Description", "Notes", "FKProjectId", "FKManagerId", "StartDate",
        "EndDate", "Status", "NumberofAssignments", "ActiveAssignments", "Assignments", "Schedules",
        "GetNewSchedule", "Hours", "Skills", "Manager", "CreateUser", "CreateDate", "LastUpdateUser",
        "LastUpdateDate"}},
      {com::MakeObject<cSchedule>(),
       {"Id", "FKEntityId", "StartDate", "EndDate", "StartTime", "EndTime", "Hours", "Interval", "Monday",
        "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "IntervalString", "WeekdaysString",
        "CopyFrom", "ScheduleString"}},
      {com::MakeObject<cProject>(), {"ObjectType", "Id", "Name", "Description", "Visible", "Order", "SortOrder"}},
      {com::MakeObject<cManager>(),
       {"ObjectType", "FKDonorId", "Display", "Description", "Visible", "Order", "SortOrder"}},
      {com::MakeObject<cSkill>(),
       {"ObjectType", "Id", "CategoryId", "Name", "Description", "Visible", "Order", "Default", "Required", "Flag",
        "SortOrder"}},
      {com::MakeObject<cSkillCategory>(),
       {"ObjectType", "Id", "Name", "Description", "Visible", "Order", "Default", "Skills", "SortOrder"}},
      {com::MakeObject<cAssignment>(),
       {"State", "StateString", "Id", "FKJobId", "FKDonorId", "StartDate", "EndDate", "Completed", "Grade", "Notes",
        "IsNew", "IsDirty", "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate", "CopyFrom"}},
      {com::MakeObject<cHour>(),
       {"ObjectType", "Id", "FKDonorId", "Display", "FKJobId", "JobTitle", "StartDate", "EndDate", "StartTime",
        "EndTime", "Hours", "Notes", "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate", "CopyFrom"}},
      {com::MakeObject<cProjects>(), collection},
      {com::MakeObject<cManagers>(), collection},
      {com::MakeObject<cAssignments>(),
       {"Add", "ItemByKey", "SortedItems", "count", "Remove", "RemoveByKey", "RemoveAll", "DeletedItems", "Items",
        "ActiveCount"}},
      {com::MakeObject<cHours>(),
       {"Add", "ItemByKey", "count", "Remove", "RemoveByKey", "RemoveAll", "Items", "DeletedItems"}},
  };
  for (const Case& c : cases) {
    com::DISPID last = -1;
    for (const std::string& name : c.order) {
      const com::DISPID id = com::DispIdOf(c.object.get(), name);
      EXPECT_GT(id, last) << c.object->ErrorSource() << "." << name;
      // A member of the table is named as written, letter case included (fields are the records').
      if (const com::Member* member = c.object->Table().Find(id)) EXPECT_EQ(member->name, name) << c.object->ErrorSource();
      last = id;
    }
  }
  // The members placed between the fields still reach their own code and the fields theirs.
  auto job = com::MakeObject<cJob>();
  const Variant j(static_cast<com::IDispatch*>(job.get()));
  com::Put(j, "Title", std::string("Sorting"));
  EXPECT_EQ(com::Get(j, "Title").ToString(), "Sorting");
  EXPECT_EQ(com::Get(j, "StateString").ToString(), job->StateString());
  auto category = com::MakeObject<cSkillCategory>();
  const Variant c(static_cast<com::IDispatch*>(category.get()));
  com::Put(c, "Order", 7);
  EXPECT_EQ(com::Get(c, "SortOrder").ToString(), "000000000000007");
  EXPECT_EQ(com::Get(com::Get(c, "Skills"), "count").ToInt32(), 0);
  // A category's skills are read and assigned as an object; there is no value write.
  const com::Member* skills = category->Table().Find(com::DispIdOf(category.get(), "Skills"));
  ASSERT_NE(skills, nullptr);
  EXPECT_TRUE(skills->get.thunk && skills->putref.thunk);
  EXPECT_FALSE(skills->put.thunk);
}

}  // namespace
}  // namespace volunteers
