// Every multi-statement save and delete of the volunteers data is one transaction: a fault
// injected at each of its statements in turn (the document failing its n-th Execute) leaves
// the database as it was before the call, until the call runs through.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "testing/faulty_document.h"
#include "volunteers/Assignment.h"
#include "volunteers/Collections.h"
#include "volunteers/Hour.h"
#include "volunteers/Job.h"
#include "volunteers/Lookups.h"
#include "volunteers/Volunteer.h"
#include "volunteers_fixture.h"

namespace volunteers {
namespace {

using com::Variant;

// Multi-statement saves and deletes are run again and again with a later statement failing each
// time, and after each failure the tables must read as before. Snapshot turns the tables into one
// text to compare, and ExpectAtomic swaps the faulty document in and out around the call. The run
// that meets no fault is kept in the database, so the cases of the test build on each other and
// their order matters.
class FaultsTest : public testing::VolunteersDb {
 protected:
  // Rows are sorted by their first two columns so that the same content always gives the same
  // text. Only the listed tables are watched; a change elsewhere would go unnoticed.
  std::string Snapshot() {
    std::string all;
    for (const char* table :
         {"volunteer_volunteer_info", "volunteer_volunteer_skills", "volunteer_volunteer_availability",
          "volunteer_volunteer_hours", "volunteer_jobs", "volunteer_job_schedules", "volunteer_job_skills",
          "volunteer_job_assignments", "volunteer_list_projects", "volunteer_list_jobmanagers",
          "volunteer_list_volunteermanagers", "volunteer_list_skillscategories", "volunteer_list_skills"})
      for (const auto& row : Rows(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2"))
        for (const std::string& v : row) all += v + "|";
    return all;
  }

  // Runs `act` with the n-th statement failing, for n = 1, 2, … until it runs through; each
  // failed run must leave the database as it was. Answers how many statements the call has.
  int ExpectAtomic(const std::string& what, const std::function<void()>& act) {
    // The limit keeps a call that never completes from looping forever. A call has to finish with
    // at most 78 statements, since the last round is 79.
    for (int k = 1; k < 80; ++k) {
      const std::string before = Snapshot();
      // A new faulty document each round starts its count of statements at zero. Reusing one would
      // make the numbers run on from the round before.
      auto faulty = com::MakeObject<testing_support::FaultyDocument>();
      faulty->inner = com::ComPtr<com::IDispatch>(doc.get());
      faulty->failAt = k;
      app->Set("Document", Variant(faulty.get()));
      try {
        act();
      } catch (const com::ComError&) {
        // the calls that do not trap their failures raise them: what they leave is checked
      }
      // The real document returns before the comparison, whether the call threw or dealt with its
      // failure itself.
      app->Set("Document", Variant(doc.get()));
      // Fewer statements than k means the fault was never reached, so this run completed. A call
      // of 3 statements fails in rounds 1 to 3, and round 4 counts 3, which is below 4, and
      // answers 3.
      if (faulty->executes < k) return k - 1;
      EXPECT_EQ(Snapshot(), before) << what << ", failing at statement " << k;
    }
    ADD_FAILURE() << what << " never ran through";
    return 0;
  }
};

TEST_F(FaultsTest, AFaultAtAnyStatementLeavesNothing) {
  const std::int32_t category = Category("Trades"), skill = Skill(category, "Saw"), other = Skill(category, "Paint");
  const std::int32_t donor = Profile("Full Save"), job = Job("Open job", 3), manager = InsertDonor("Manager");
  Sql("INSERT INTO volunteer_list_jobmanagers (FKDonorId, Visible, [Order]) VALUES (" + std::to_string(manager) + ", 0, 0)");
  Sql("INSERT INTO volunteer_list_projects (Name, Visible, [Order]) VALUES ('Park', 0, 0)");
  const std::string project = Text("SELECT MAX(Id) FROM volunteer_list_projects");
  Sql("UPDATE volunteer_jobs SET FKProjectId = " + project + ", FKManagerId = " + std::to_string(manager));
  // The volunteer already has this skill, so clearing its flag in the first case gives the save
  // something to remove, while the other skill gives it something to add.
  Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (" + std::to_string(donor) + ", " +
      std::to_string(other) + ")");
  // The profile is read anew for each run. An object that went through a failed save could carry
  // changed state into the next round and alter its statements.
  const auto profile = [&] {
    const Variant v = volunteers->GetVolunteerProfile(Variant(donor));
    return com::ComPtr<cVolunteer>(dynamic_cast<cVolunteer*>(v.RawDispatch()));
  };

  struct Case {
    std::string what;
    std::function<void()> act;
    // A lower bound guards against a case that passes because it did nothing: with no statement
    // executed, there would be no fault to survive.
    int statements;  // at least
  } cases[] = {
      {"a profile's full save",
       [&] {
         // Everything is built inside the action because it runs once per statement and once more
         // to complete. One save then covers the notes, two skill changes, a schedule, an hour
         // entry and an assignment.
         const auto p = profile();
         p->Put("Notes", Variant("changed"));
         const Variant tree = p->Skills(Variant(false));
         com::Put(com::Get(com::Get(com::Get(tree, "ItemByKey", category), "Skills"), "ItemByKey", skill), "Flag", true);
         com::Put(com::Get(com::Get(com::Get(tree, "ItemByKey", category), "Skills"), "ItemByKey", other), "Flag", false);
         Variant key(0);
         dynamic_cast<cSchedules*>(p->Schedules().RawDispatch())->Add(p->GetNewSchedule(), key);
         const Variant h = hours->GetNewHour();
         com::Put(h, "FKDonorId", donor);
         com::Put(h, "Hours", 2.0);
         dynamic_cast<cHours*>(p->Hours().RawDispatch())->Add(h, key = Variant(0));
         const Variant a = assignments->GetAssignment(com::Missing());
         com::Put(a, "FKJobId", job);
         com::Put(a, "FKDonorId", donor);
         dynamic_cast<cAssignments*>(p->Assignments().RawDispatch())->Add(a, key = Variant(0));
         volunteers->UpdateVolunteerProfile(Variant(p.get()), com::Missing(), com::Missing());
       },
       7},
      {"a new job with its schedules and skills",
       [&] {
         const Variant v = jobs->GetNewJob();
         auto* j = dynamic_cast<cJob*>(v.RawDispatch());
         j->Put("Title", Variant("New job"));
         j->Put("NumberofAssignments", Variant(std::int16_t{2}));
         Variant key(0);
         for (int k = 0; k < 2; ++k) dynamic_cast<cSchedules*>(j->Schedules().RawDispatch())->Add(j->GetNewSchedule(), key = Variant(0));
         com::Put(com::Get(com::Get(com::Get(j->Skills(Variant(false)), "ItemByKey", category), "Skills"), "ItemByKey", skill),
                  "Flag", true);
         jobs->UpdateJob(v, com::Missing());
       },
       5},
      {"completing an assignment",
       [&] {
         // The assignment is the one stored by the first case, so that case must have run through
         // before this one. Looking it up inside the action finds it again after each undone
         // attempt.
         const Variant a = assignments->GetAssignment(Variant(std::stoi(Text("SELECT MIN(Id) FROM volunteer_job_assignments"))));
         com::Put(a, "Completed", true);
         assignments->CompleteAssignment(a, Variant(false));
       },
       3},
      {"screening", [&] {
         volunteers->ScreenVolunteerProfile(Variant(donor), Variant(com::Date{39510}), Variant(false), Variant("no"), Variant(7));
       }, 1},
      {"a soft delete of the donor",
       [&] { volunteers->DeleteDonorFromVolunteers(Variant(donor), Variant(0)); }, 4},
      {"deleting the job", [&] { jobs->DeleteJob(Variant(job)); }, 4},
      {"deleting the profile", [&] { volunteers->DeleteVolunteerProfile(Variant(donor), Variant(true)); }, 6},
      {"deleting the project",
       [&] { lists->DeleteProject(lists->GetProject(Variant(std::stoi(project)))); }, 2},
      {"deleting the skill category",
       [&] { lists->DeleteSkillCategory(lists->GetSkillCategory(Variant(category), com::Missing(), com::Missing())); }, 4},
  };
  for (const Case& c : cases) {
    const int statements = ExpectAtomic(c.what, c.act);
    EXPECT_GE(statements, c.statements) << c.what << ::testing::PrintToString(unexpected) << ::testing::PrintToString(userErrors);
  }
  // Each ran through at last: the profile, the first job and the skills are gone, the new job
  // stays, and the counters agree.
  EXPECT_EQ(Count("volunteer_volunteer_info") + Count("volunteer_list_skills"), "00");
  EXPECT_EQ(Rows("SELECT Title FROM volunteer_jobs"), (std::vector<std::vector<std::string>>{{"New job"}}));
  // The last check covers the completed runs as well: after all saves and deletes, the job
  // counters still agree with the assignment rows.
  ExpectCountersMatchRows();
}

}  // namespace
}  // namespace volunteers
