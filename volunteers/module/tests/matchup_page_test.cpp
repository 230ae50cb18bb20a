// The matchup page's searches, run by its own scripts against the real managers: the volunteers
// who could take a job and the jobs a volunteer could take, in the order the page shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_fixture.h"

namespace volunteers::testing {
namespace {

class MatchupPage : public AddinDb {};

// The matchup's volunteers for a job: available ones only, none already on the job, every
// required skill held, at least one of the job's skills when it asks for any; more of its
// skills first, then by name.
TEST_F(MatchupPage, FindsTheVolunteersWhoCouldTakeAJobAndTheJobsAVolunteerCouldTake) {
  auto matchup = PageOnHost("matchup.htm");

  const std::int32_t category = Category("Outdoors");
  const std::int32_t digging = Skill(category, "Digging"), driving = Skill(category, "Driving"),
                     cooking = Skill(category, "Cooking");
  const std::int32_t ann = Profile("Ann Arbor"), bob = Profile("Bob Brown"), cy = Profile("Cy Circle"),
                     dee = Profile("Dee Dale"), eve = Profile("Eve Early", 0), fay = Profile("Fay Field"),
                     gus = Profile("Gus Grove"), ada = Profile("ada Lowe");  // a name in lower case
  const auto holds = [&](std::int32_t donor, std::vector<std::int32_t> skills) {
    for (std::int32_t s : skills)
      Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (" + std::to_string(donor) + ", " +
          std::to_string(s) + ")");
  };
  holds(ann, {digging});
  holds(bob, {digging, driving, cooking});
  holds(cy, {cooking});              // none of the job's skills
  holds(dee, {driving});             // lacks the required one
  holds(eve, {digging, driving});    // unscreened
  holds(fay, {digging, driving});    // already on the job
  holds(gus, {digging, driving});    // on it once, completed
  const std::int32_t garden = Job("Garden day", 5), open = Job("Open house", 5);
  Sql("INSERT INTO volunteer_job_skills (FKJobId, FKSkillId, Required) VALUES (" + std::to_string(garden) + ", " +
      std::to_string(digging) + ", " + True() + ")");
  Sql("INSERT INTO volunteer_job_skills (FKJobId, FKSkillId, Required) VALUES (" + std::to_string(garden) + ", " +
      std::to_string(driving) + ", 0)");
  Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, Completed) VALUES (" + std::to_string(garden) +
      ", " + std::to_string(fay) + ", 0)");
  Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, Completed) VALUES (" + std::to_string(garden) +
      ", " + std::to_string(gus) + ", " + True() + ")");
  struct Case {
    std::string job;  // as the page hands it on
    std::vector<std::int32_t> found;  // in order
  } cases[] = {
      {std::to_string(garden), {bob, gus, ann}},
      {std::to_string(open), {ada, ann, bob, cy, dee, fay, gus}},  // a job without skills: every available volunteer
      {"0", {}},
      {"'" + std::to_string(garden) + " OR 1=1'", {}},  // not a whole number: no job
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    EXPECT_EQ(IdsOf(*matchup, "matchupVolunteers(" + c.job + ")", "FKDonorId"), c.found) << ::testing::PrintToString(unexpected);
  }
  // The same matchup from the volunteer's side: the open jobs each one could take, those asking
  // for more of the volunteer's skills first (an inactive job never).
  Job("Old shed", 5, 1);
  const struct {
    std::int32_t donor;
    std::vector<std::int32_t> jobs;
  } sides[] = {{ann, {garden, open}}, {bob, {garden, open}}, {cy, {open}}, {dee, {open}},
               {eve, {}},  // unscreened
               {fay, {open}}, {gus, {garden, open}}, {ada, {open}}, {0, {}}};
  for (const auto& side : sides) {
    SCOPED_TRACE(side.donor);
    EXPECT_EQ(IdsOf(*matchup, "matchupJobs(" + std::to_string(side.donor) + ")", "Id"), side.jobs)
        << ::testing::PrintToString(unexpected);
  }
}

}  // namespace
}  // namespace volunteers::testing
