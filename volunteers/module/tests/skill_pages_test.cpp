// The skills of the profile and job pages, walked the way their scripts do it: the record's
// `Skills(false)` read late-bound through the services object, the visible tree shown with the
// record's skills ticked, the boxes written back into `Flag` (and a job's `Required`) and the
// record saved whole. A hidden skill the record holds is not in the tree and stays held; what
// the pages tick is what the matchup then goes by.
#include <gtest/gtest.h>

#include <algorithm>

#include "module_fixture.h"

namespace volunteers::testing {
namespace {

class SkillPages : public AddinDb {
 protected:
  void SetUp() override {
    AddinDb::SetUp();
    kitchen = Category("Kitchen");
    cooking = Skill(kitchen, "Cooking");
    baking = Skill(kitchen, "Baking");
    oldOven = Skill(kitchen, "Old oven", false);
    filing = Skill(Category("Archive", false), "Filing");
    Sql("UPDATE volunteer_list_skills SET [Order] = Id");  // shown in the order they were made
  }
  Variant Manage(const char* name) { return com::Get(Variant(services.get()), name); }
  // The tree as the pages show it: "Category: skill, skill*" a category, a held skill marked
  // with '+' and a required one with '!'.
  static std::vector<std::string> Shown(const Variant& tree) {
    std::vector<std::string> lines;
    com::ForEach(tree, [&](const Variant& c) {
      std::string line = com::Get(c, "Name").ToString() + ":";
      com::ForEach(com::Get(c, "Skills"), [&](const Variant& s) {
        line += " " + com::Get(s, "Name").ToString();
        if (com::Get(s, "Flag").ToBool()) line += "+";
        if (com::Get(s, "Required").ToBool()) line += "!";
      });
      lines.push_back(line);
    });
    return lines;
  }
  // The boxes ticked as `held` names them (a name ending in '!' required), the others cleared.
  static void Tick(const Variant& tree, const std::vector<std::string>& held) {
    com::ForEach(tree, [&](const Variant& c) {
      com::ForEach(com::Get(c, "Skills"), [&](const Variant& s) {
        const std::string name = com::Get(s, "Name").ToString();
        const bool flag = std::count(held.begin(), held.end(), name) || std::count(held.begin(), held.end(), name + "!");
        com::Put(s, "Flag", Variant(flag));
        com::Put(s, "Required", Variant(std::count(held.begin(), held.end(), name + "!") > 0));
      });
    });
  }
  // The names of the skills stored for the owner, in order, a required one marked with '!'.
  std::vector<std::string> Stored(const std::string& table, const std::string& column, std::int32_t id) {
    const bool job = table == "volunteer_job_skills";
    std::vector<std::string> names;
    for (const auto& row : Rows("SELECT s.Name" + std::string(job ? ", t.Required" : "") + " FROM " + table +
                                " t INNER JOIN volunteer_list_skills s ON t.FKSkillId = s.Id WHERE t." + column + " = " +
                                std::to_string(id) + " ORDER BY s.Name"))
      names.push_back(row[0] + (job && row[1] == "1" ? "!" : ""));
    return names;
  }
  std::int32_t kitchen = 0, cooking = 0, baking = 0, oldOven = 0, filing = 0;
};

TEST_F(SkillPages, AVolunteersTickedSkillsAreSavedAndHiddenOnesStayHeld) {
  const std::int32_t ava = Profile("Ava"), plain = InsertDonor("Plain");
  for (std::int32_t skill : {baking, oldOven, filing})
    Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (" + std::to_string(ava) + ", " +
        std::to_string(skill) + ")");
  struct Case {
    std::int32_t donor;
    std::vector<std::string> before;  // the edit page's boxes
    std::vector<std::string> ticked;
    std::vector<std::string> after;  // the profile page once saved
    std::vector<std::string> stored;
  } cases[] = {
      // A held visible skill cleared and another ticked; the hidden one and the hidden
      // category's skill the page never showed stay.
      {ava, {"Kitchen: Cooking Baking+"}, {"Cooking"}, {"Kitchen: Cooking+ Baking"}, {"Cooking", "Filing", "Old oven"}},
      {ava, {"Kitchen: Cooking+ Baking"}, {}, {"Kitchen: Cooking Baking"}, {"Filing", "Old oven"}},
      // A new profile's page: nothing held yet, the ticked skill saved with the new profile.
      {plain, {"Kitchen: Cooking Baking"}, {"Baking"}, {"Kitchen: Cooking Baking+"}, {"Baking"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.donor);
    const Variant profile = com::Call(Manage("VolunteerManage"), "GetVolunteerProfile", Variant(c.donor));
    const Variant tree = com::Get(profile, "Skills", Variant(false));
    EXPECT_EQ(Shown(tree), c.before);
    Tick(tree, c.ticked);
    ASSERT_TRUE(com::Call(Manage("VolunteerManage"), "UpdateVolunteerProfile", profile).ToBool()) << ::testing::PrintToString(boxes);
    const Variant shown = com::Call(Manage("VolunteerManage"), "GetVolunteerProfile", Variant(c.donor));
    EXPECT_EQ(Shown(com::Get(shown, "Skills", Variant(false))), c.after);
    EXPECT_EQ(Stored("volunteer_volunteer_skills", "FKDonorId", c.donor), c.stored);
  }
}

TEST_F(SkillPages, AJobsTickedSkillsWithRequiredDecideWhomTheMatchupOffers) {
  const std::int32_t ava = Profile("Ava"), ben = Profile("Ben");
  Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (" + std::to_string(ava) + ", " +
      std::to_string(cooking) + ")");
  Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (" + std::to_string(ben) + ", " +
      std::to_string(baking) + ")");
  // The add page's new job: the whole visible tree, nothing ticked.
  const Variant job = com::Call(Manage("JobManage"), "GetNewJob");
  com::Put(job, "Title", Variant("Soup"));
  com::Put(job, "StartDate", Variant(com::Date{46000}));
  com::Put(job, "NumberofAssignments", Variant(2));
  const Variant tree = com::Get(job, "Skills", Variant(false));
  EXPECT_EQ(Shown(tree), (std::vector<std::string>{"Kitchen: Cooking Baking"}));
  Tick(tree, {"Cooking!", "Baking"});
  ASSERT_TRUE(com::Call(Manage("JobManage"), "UpdateJob", job).ToBool()) << ::testing::PrintToString(boxes);
  const std::int32_t id = com::Get(job, "Id").ToInt32();
  Sql("INSERT INTO volunteer_job_skills (FKJobId, FKSkillId, Required) VALUES (" + std::to_string(id) + ", " +
      std::to_string(oldOven) + ", 0)");
  auto matchup = PageOnHost("matchup.htm");
  const auto offered = [&] { return IdsOf(*matchup, "matchupVolunteers(" + std::to_string(id) + ")", "FKDonorId"); };
  EXPECT_EQ(offered(), std::vector<std::int32_t>{ava});  // Ben lacks the required Cooking
  // The edit page: the job's skills shown with Required; Cooking no longer required, so Ben's
  // Baking serves; the hidden skill the job asks for stays.
  struct Case {
    std::vector<std::string> before, ticked;
    std::vector<std::string> stored;
    std::vector<std::int32_t> offered;
  } cases[] = {
      {{"Kitchen: Cooking+! Baking+"}, {"Cooking", "Baking"}, {"Baking", "Cooking", "Old oven"}, {ava, ben}},
      {{"Kitchen: Cooking+ Baking+"}, {"Baking!"}, {"Baking!", "Old oven"}, {ben}},
  };
  for (const Case& c : cases) {
    const Variant edited = com::Call(Manage("JobManage"), "GetJob", Variant(id));
    const Variant skills = com::Get(edited, "Skills", Variant(false));
    EXPECT_EQ(Shown(skills), c.before);
    Tick(skills, c.ticked);
    ASSERT_TRUE(com::Call(Manage("JobManage"), "UpdateJob", edited).ToBool()) << ::testing::PrintToString(boxes);
    EXPECT_EQ(Stored("volunteer_job_skills", "FKJobId", id), c.stored);
    EXPECT_EQ(offered(), c.offered);
  }
}

}  // namespace
}  // namespace volunteers::testing
