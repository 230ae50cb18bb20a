// The schema-23 step's frame: the page's gate answers, the progress lines outside and inside
// the steps, the "Upgrade Options" report lines, and a failure reported as a "Progress" line and
// raised as error 1717 with what failed.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/safearray.h"
#include "upgrade/modUpgrade.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using modUpgrade::UpgradeToSchema23;

class FrameTest : public UpgradeTest {
 protected:
  void OnlyGates(std::initializer_list<std::int32_t> open) {
    page().everyGate = Variant(false);
    for (auto n : open) page().gates[n] = Variant(true);
  }
  std::string Donors() {
    std::string all;
    for (const auto& row : Rows("SELECT id, [type] FROM donor_donors ORDER BY id")) all += row + ";";
    return all;
  }
};

TEST_F(FrameTest, EveryGateClosedShowsTheThreeFixedLinesAndChangesNothing) {
  Exec("INSERT INTO donor_donors ([type], display) VALUES (3, 'Empty household')");
  OnlyGates({});
  EXPECT_TRUE(UpgradeToSchema23());
  EXPECT_EQ(page().Steps(), (std::vector<std::string>{"preparing schema 23|Step 1 of 53",
                                                      "structure changes|Step 2 of 53",
                                                      "initial data changes|Step 3 of 53"}));
  std::vector<std::int32_t> all;
  for (std::int32_t n = 1; n <= 18; ++n) all.push_back(n);
  EXPECT_EQ(page().asked, all);
  EXPECT_EQ(Donors(), "1|3;");
  EXPECT_TRUE(page().Reports("Upgrade Options").empty());
}

TEST_F(FrameTest, AGateRunsItsStepOnlyForAnAnswerThatIsTrue) {
  const struct {
    const char* what;
    Variant answer;
    bool runs;
  } cases[] = {{"False", Variant(false), false}, {"nothing", Variant(), false}, {"zero", Variant(std::int32_t{0}), false},
               {"True", Variant(true), true},    {"a number", Variant(std::int32_t{2}), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("DELETE FROM donor_donors");
    Exec("INSERT INTO donor_donors ([type], display) VALUES (3, 'Empty household')");
    page().gates.clear();
    page().everyGate = Variant(false);
    page().gates[2] = c.answer;
    EXPECT_TRUE(UpgradeToSchema23());
    EXPECT_EQ(One("SELECT COUNT(*) FROM donor_donors"), c.runs ? "0" : "1");
  }
}

// The stage counter counts only the lines that were shown: a skipped step's lines take no
// number, and step 10's line comes after its work. The first run's step 4 (which shows no line
// of its own) gives the second run's step 10 the columns it fills.
TEST_F(FrameTest, TheStageCounterCountsOnlyTheStepsThatRan) {
  const struct {
    const char* what;
    std::initializer_list<std::int32_t> open;
    std::vector<std::string> after;  // the lines after the three fixed ones
  } cases[] = {
      {"10 and 12 skipped", {4, 13}, {"convert to affiliates|Step 4 of 53"}},
      {"10 run, 12 skipped", {10, 13}, {"fix dupes, create indexes|Step 4 of 53", "convert to affiliates|Step 5 of 53"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    page().calls.clear();
    page().gates.clear();
    OnlyGates(c.open);
    EXPECT_TRUE(UpgradeToSchema23());
    std::vector<std::string> expected = {"preparing schema 23|Step 1 of 53", "structure changes|Step 2 of 53",
                                         "initial data changes|Step 3 of 53"};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(page().Steps(), expected);
  }
}

TEST_F(FrameTest, TheOptionsPageSummaryBecomesReportLinesInOrder) {
  OnlyGates({});
  SetOption("upgradeinfo", Variant(com::SafeArray::FromVector(
                               {Variant("Display names: first name first"), Variant(""), Variant(),
                                Variant("Household gifts: moved to the household")})));
  UpgradeToSchema23();
  EXPECT_EQ(page().Reports("Upgrade Options"),
            (std::vector<std::string>{"Display names: first name first", "Household gifts: moved to the household"}));
  // Not an array: no lines, and the run goes on.
  page().calls.clear();
  SetOption("upgradeinfo", Variant("Display names: first name first"));
  EXPECT_TRUE(UpgradeToSchema23());
  EXPECT_TRUE(page().Reports("Upgrade Options").empty());
}

TEST_F(FrameTest, AFailureIsReportedAndRaisedAs1717WithWhatFailed) {
  // Step 4 adds the donor columns, then fails on a table this database lacks.
  Exec("DROP TABLE donor_saved_lists");
  OnlyGates({2, 4});
  try {
    UpgradeToSchema23();
    FAIL() << "the step went on";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1717);
    ASSERT_EQ(page().Reports("Progress").size(), 1u);
    EXPECT_EQ(page().Reports("Progress")[0],
              "The database upgrade from 22 to 23 experienced an error (" + e.description() + ")");
    EXPECT_FALSE(e.description().empty());
  }
  // What ran before the failure stays.
  EXPECT_EQ(One("SELECT COUNT(fName) FROM donor_donors"), "0");
}

}  // namespace
}  // namespace benivo::testupgrade
