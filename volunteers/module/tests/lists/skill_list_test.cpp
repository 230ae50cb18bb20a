// The volunteers' search by skill on the smart-list engine, end to end: the add-in's schema
// installed on the engine's small charity, its builder file of the back end's dialect merged into
// the donors' schema as the SDK merges it, volunteers given skills (one holds two, an affiliate
// donor one, a deleted donor one), then the workflow's "volunteers with this skill" list built and
// stored by the verb, read back and run, against a query written by hand. The builder's criterion
// itself (several skills, none ticked) against the same kind of query.
// SQLite here; PostgreSQL in volunteers_smartlist_pg_test (label pg).
#include <gtest/gtest.h>

#include <algorithm>

#include "addin/Workflow.h"
#include "bvsdk/SchemaMerge.h"
#include "com/late.h"
#include "com/registry.h"
#include "criteria_oracle.h"
#include "kit/Common.h"
#include "kit/SchemaInstaller.h"
#include "sievra/Catalogue.h"
#ifdef BV_HAS_PG
#include "testing/server_document.h"
#endif

namespace volunteers::testing {
namespace {

using com::Variant;
using sievra::testing::OracleCase;

class SkillLists : public sievra::testing::SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
#ifdef BV_HAS_PG
    OpenPg(testing_support::TestDatabaseName("VolunteerSkillLists"));
#else
    OpenJet();
#endif
    if (IsSkipped()) return;
    events::kit::OnInitialize(Variant(com::ComPtr<com::IDispatch>(app)), false);
    events::kit::SchemaPolicy policy{.settingKey = "volunteer-addin-init", .newerMessage = "newer"};
    ASSERT_EQ(events::kit::InstallSchema(policy, std::string(BV_VOLUNTEERS_DIR) + "/", 1), events::kit::SchemaOutcome::Installed)
        << LastReport();
    Variant file(com::CreateObject("MSXML2.DOMDocument"));
    com::Call(file, "setProperty", "SelectionLanguage", "XPath");
    com::Put(file, "async", false);
    const std::string path =
        std::string(BV_VOLUNTEERS_DIR) + "/module/lists/builder-donors" + (SqlServer() ? "-sql.xml" : ".xml");
    ASSERT_TRUE(com::Call(file, "load", path).ToBool()) << path;
    ASSERT_TRUE(bvsdk::MergeSchema(com::Get(com::Call(types.get(), "Item", "donors"), "Schema"), file, "volunteer", "Volunteers"));
    com::Call(com::Get(ServicesVariant(), "Schema"), "Reset");
    sievra::testing::SeedAsThePagesDo(*this);
    // Skills 1 "First aid" and 2 "Driving", held; 3 "Cooking", held by nobody. Ciarán (1) holds
    // two, Eilidh (2) first aid, the distillery (3, an affiliate) first aid, Łukasz (4) driving,
    // Ann (7, deleted) first aid; Hamish (5), Isla (6) and Fiona (8) none.
    Sql("INSERT INTO volunteer_list_skillscategories (Name, Visible) VALUES ('Skills', " + True() + ")");
    for (const char* skill : {"First aid", "Driving", "Cooking"})
      Sql(std::string("INSERT INTO volunteer_list_skills (FKCategoryId, Name, Visible) VALUES (1, '") + skill + "', " + True() + ")");
    for (const char* held : {"1, 1", "1, 2", "2, 1", "3, 1", "4, 2", "7, 1"})
      Sql(std::string("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (") + held + ")");
  }
  void TearDown() override {
    events::kit::ResetForTesting();
    SievraFixture::TearDown();
  }
  std::string True() const { return SqlServer() ? "1" : "-1"; }
  // The donors a hand-written query finds holding the skill, of any designation, none deleted.
  std::vector<std::string> Holding(std::int32_t skill) {
    std::vector<std::string> ids;
    for (const auto& r : Rows("SELECT d.id FROM donor_donors d WHERE d.deleted = 0 AND d.id IN (SELECT FKDonorId FROM "
                              "volunteer_volunteer_skills WHERE FKSkillId = " +
                                  std::to_string(skill) + ") ORDER BY d.id",
                              1))
      ids.push_back(r[0]);
    return ids;
  }
};

TEST_F(SkillLists, TheVerbsListOfASkillHoldsTheDonorsAHandWrittenQueryFinds) {
  const struct {
    std::int32_t skill;
    const char* name;
    std::vector<std::string> expected;  // so that no case passes on an empty fixture
  } cases[] = {
      {1, "First aid", {"1", "2", "3"}},  // the affiliate too; the deleted donor not
      {2, "Driving", {"1", "4"}},         // Ciarán, who holds two skills, once in each
      {3, "Cooking", {}},                 // a skill nobody holds
  };
  auto verbs = com::MakeObject<volunteers::addin::WorkflowVolunteer>();
  auto manager = com::ComPtr<sievra::ListManager>(
      dynamic_cast<sievra::ListManager*>(com::Get(ServicesVariant(), "ListManager").RawDispatch()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Holding(c.skill), c.expected) << "the fixture no longer holds what this case tests";
    navigations.clear();
    try {
      verbs->CreateVolunteersBySkillList(Variant(c.skill), Variant(c.name));
    } catch (const com::ComError& e) {
      FAIL() << e.description();
    }
    // The verb ends on the stored list's page.
    ASSERT_EQ(navigations.size(), 1u);
    const std::string prefix = "quorvane://sievra/list-browse-list?id=";
    ASSERT_EQ(navigations[0].rfind(prefix, 0), 0u) << navigations[0];
    auto list = manager->GetList(std::stoi(navigations[0].substr(prefix.size())));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->name, std::string("Volunteers with skill: ") + c.name);
    Variant items = list->ItemList();
    auto ids = sievra::testing::Ids(com::Get(items, "Recordset"), "donor_id");
    std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) { return std::stoll(a) < std::stoll(b); });
    EXPECT_EQ(ids, c.expected);
  }
  EXPECT_TRUE(reports.empty()) << LastReport();
}

// The builder's own criterion: several skills ticked, and none (a donor who holds no skill).
TEST_F(SkillLists, TheSkillCriterionOfSeveralSkillsOrNoneFindsWhatAHandWrittenQueryFinds) {
  const OracleCase cases[] = {
      {"donors", "volunteer-skills", "1:2", "d.id IN (SELECT FKDonorId FROM volunteer_volunteer_skills WHERE FKSkillId IN (1, 2))", 4},
      {"donors", "volunteer-skills", "3", "d.id IN (SELECT FKDonorId FROM volunteer_volunteer_skills WHERE FKSkillId = 3)", 0},
      {"donors", "volunteer-skills", "", "d.id NOT IN (SELECT FKDonorId FROM volunteer_volunteer_skills)", 3},
  };
  for (const auto& c : cases) sievra::testing::ExpectListEqualsItsOracle(*this, c);
}

}  // namespace
}  // namespace volunteers::testing
