// Programs, levels and their benefits, and the status and benefit lists.
#include "com/late.h"
#include "memberships/Levels.h"
#include "memberships_fixture.h"

namespace memberships::testing {
namespace {

using com::Variant;

class ProgramsTest : public MembershipsDb {
 protected:
  com::ComPtr<ProgramManage> programs = com::MakeObject<ProgramManage>();
  com::ComPtr<LevelManage> levels = com::MakeObject<LevelManage>();
  com::ComPtr<ListManage> lists = com::MakeObject<ListManage>();

  std::int32_t Benefit(const std::string& name, bool visible = true) {
    Variant item = lists->GetNewFieldItem();
    com::Put(item, "value", Variant(name));
    com::Put(item, "Visible", Variant(visible));
    EXPECT_TRUE(lists->UpdateMembershipBenefit(item));
    return com::Get(item, "Id").ToInt32();
  }
  // A new program "Annual" with the levels Gold (1 year, two benefits) and Silver (6 months).
  Variant NewProgram(std::int32_t mug, std::int32_t card) {
    Variant p = programs->GetNewMembershipProgram();
    com::Put(p, "Name", Variant("Annual"));
    auto* held = dynamic_cast<cLevels*>(com::Get(p, "Levels").RawDispatch());
    for (auto [name, units, duration] : {std::tuple{"Gold", 1, 4}, std::tuple{"Silver", 6, 3}}) {
      Variant level = levels->GetNewMembershipLevel();
      com::Put(level, "Name", Variant(name));
      com::Put(level, "Units", Variant(units));
      com::Put(level, "Duration", Variant(duration));
      com::Put(level, "Dues", Variant(std::string(name) == "Gold" ? 100.0 : 60.0));
      if (std::string(name) == "Gold") com::Put(level, "BenefitIds", Variant(std::to_string(mug) + ", " + std::to_string(card)));
      held->Append(level);
    }
    return p;
  }
};

TEST_F(ProgramsTest, AProgramIsSavedWithItsLevelsAndBenefitsInOneSave) {
  const std::int32_t mug = Benefit("Mug"), card = Benefit("Card", false);
  Variant p = NewProgram(mug, card);
  ASSERT_TRUE(programs->UpdateMembershipProgram(p)) << ::testing::PrintToString(unexpected);
  const std::int32_t id = com::Get(p, "Id").ToInt32();
  EXPECT_GT(id, 0);
  EXPECT_FALSE(com::Get(p, "IsNew").ToBool());
  EXPECT_FALSE(com::Get(p, "IsDirty").ToBool());
  EXPECT_EQ(Count("donor_list_membership_levels", "FKProgram = " + std::to_string(id)), "2");
  EXPECT_FALSE(programs->UpdateMembershipProgram(p)) << "a clean program writes nothing";
  com::Put(p, "Description", Variant("the yearly one"));
  EXPECT_TRUE(programs->UpdateMembershipProgram(p));
  EXPECT_EQ(Count("donor_list_membership_programs"), "1") << "a second save updates";

  Variant stored = programs->GetMembershipProgram(Variant(id));
  EXPECT_EQ(com::Get(stored, "LevelsList").ToString(), "Gold, Silver");
  Variant gold = com::Get(com::Get(stored, "Levels"), "Item", Variant(std::int32_t{1}));
  EXPECT_EQ(com::Get(gold, "BenefitsList").ToString(), "Mug, Card (hidden)");
  EXPECT_EQ(com::Get(gold, "Start").ToString(), "0") << "a new level starts at 0";
  EXPECT_EQ(com::Get(gold, "Dues").ToDouble(), 100.0);
  // Benefits replaced, not added to.
  com::Put(gold, "BenefitIds", Variant(std::to_string(card)));
  ASSERT_TRUE(levels->UpdateMembershipLevel(gold));
  EXPECT_EQ(Count("donor_list_membership_level_benefits"), "1");
  EXPECT_THROW(com::Put(gold, "BenefitIds", Variant("1, x")), com::ComError);

  ASSERT_TRUE(programs->DeleteMembershipProgram(stored));
  EXPECT_EQ(Count("donor_list_membership_levels"), "0");
  EXPECT_EQ(Count("donor_list_membership_level_benefits"), "0");
}

TEST_F(ProgramsTest, AFailingLevelLeavesNoProgram) {
  Variant p = NewProgram(Benefit("Mug"), Benefit("Card"));
  Sql("DROP TABLE donor_list_membership_level_benefits");
  EXPECT_FALSE(programs->UpdateMembershipProgram(p));
  EXPECT_FALSE(unexpected.empty());
  EXPECT_EQ(Count("donor_list_membership_programs"), "0");
  EXPECT_EQ(Count("donor_list_membership_levels"), "0");
  EXPECT_TRUE(com::Get(p, "IsNew").ToBool());
  EXPECT_EQ(com::Get(p, "Id").ToInt32(), 0);
}

TEST_F(ProgramsTest, ListsLeaveOutHiddenProgramsAndProgramsWithoutLevels) {
  const std::int32_t annual = Program("Annual"), empty = Program("Empty"), hidden = Program("Hidden");
  Level(annual, "Gold", 1, 4);
  Level(hidden, "Gold", 1, 4);
  Sql("UPDATE donor_list_membership_programs SET [Visible] = 0 WHERE Id = " + std::to_string(hidden));
  auto names = [](const Variant& list) {
    std::vector<std::string> out;
    for (const Variant& v : dynamic_cast<cPrograms*>(list.RawDispatch())->View()) out.push_back(com::Get(v, "Name").ToString());
    return out;
  };
  EXPECT_EQ(names(programs->GetMembershipPrograms(Variant(), Variant())), std::vector<std::string>{"Annual"});
  EXPECT_EQ(names(programs->GetMembershipPrograms(Variant(true), Variant(false))),
            (std::vector<std::string>{"Annual", "Empty", "Hidden"}));
  (void)empty;
  EXPECT_TRUE(programs->GetMembershipProgram(Variant(std::int32_t{999})).IsNothing());
  EXPECT_TRUE(levels->GetMembershipLevel(Variant(std::int32_t{999})).IsNothing());
}

TEST_F(ProgramsTest, StatusesAreSeededAndAGoneOneIsNothing) {
  Variant statuses = lists->GetMembershipStatuses(Variant(true));
  ASSERT_EQ(com::Get(statuses, "Count").ToInt32(), 3);
  Variant pending = lists->GetMembershipStatus(Variant(std::int32_t{2}));
  EXPECT_EQ(com::Get(pending, "value").ToString(), "Pending");
  EXPECT_EQ(com::Get(pending, "StatusType").ToInt32(), 2);
  EXPECT_TRUE(lists->GetMembershipStatus(Variant(std::int32_t{99})).IsNothing());
  Variant lapsed = lists->GetNewFieldItem();
  com::Put(lapsed, "value", Variant("Lapsed"));
  com::Put(lapsed, "StatusType", Variant(std::int32_t{3}));
  EXPECT_TRUE(lists->UpdateMembershipStatus(lapsed));
  EXPECT_EQ(Count("donor_list_membership_statuses", "StatusType = 3"), "2");
  Variant blank = lists->GetNewFieldItem();
  EXPECT_FALSE(lists->UpdateMembershipStatus(blank)) << "a status needs a name";
}

}  // namespace
}  // namespace memberships::testing
