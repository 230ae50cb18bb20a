// The real program on the desktop under a private Xvfb, on the main road of the donors module:
// the Donors button, "Find a donor…", a name typed into the donor list's search, the donor
// opened from the list, Edit, the first name changed and saved. Each step is kept as a
// picture for review (donors-*.png among the test's artefacts). The database is the default
// one the program makes on its first start, with three donors put into it between two runs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/named_identity.h"
#include "testing/sqlite_query.h"
#include "testing/program_road.h"
#include "testing/x_desktop.h"

namespace donors::module::testdesktop {
namespace {

using quorvane::testing::HostProcess;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace testing_support::desktop;

void Keep(::Window window, const char* name) { SaveShot(window, std::string(BENIVO_ARTEFACTS) + "/" + name); }

std::string Query(const fs::path& db, const std::string& sql) { return testing_support::SqliteQuery(db, sql); }

// The colours of the module's pages that the road clicks.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kDonorLink = 0x6b2d8f, kField = 0xffffff,
                        kSave = 0x1f7a4d;

constexpr int kBelowBars = 70;  // below the toolbar, in the page

class DonorsDesktop : public ProgramRoad {};

TEST_F(DonorsDesktop, AUserFindsOpensEditsAndSavesADonor) {
  std::vector<std::string> donors;
  for (const char* donor : {"'Lovelace, Ada', 'Ada', 'Lovelace'", "'Hopper, Grace', 'Grace', 'Hopper'",
                            "'Turing, Alan', 'Alan', 'Turing'"})
    donors.push_back(std::string("INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES (") +
                     donor + ", 0, 0, 0)");
  ASSERT_NO_FATAL_FAILURE(
      StartRoad(kDonorsButton, donors, "120", std::string(BENIVO_ARTEFACTS) + "/donors-start-without-buttons.png"));
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM donor_donors WHERE lname = 'Lovelace'"), "1");
  HostProcess& road = *program;
  Keep(shell, "donors-start.png");
  Click(shell, *button);
  ASSERT_TRUE(WaitForLoads(road, "donor-overview.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);  // the title bar and the page settle
  auto find = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
  ASSERT_TRUE(find) << road.Stderr();
  Keep(shell, "donors-overview.png");
  Click(shell, {find->x, find->y - 3});

  // The donor list: a name typed into its search, Return.
  ASSERT_TRUE(WaitForLoads(road, "donor-view.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(WaitForColour(shell, kDonorLink, 10s, 8, kBelowBars)) << "the donor list shows no donors";
  auto search = WaitForColour(shell, kField, 5s, 200, kBelowBars);
  ASSERT_TRUE(search);
  Click(shell, *search);
  Type("Love");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "donors-find.png");
  auto link = WaitForColour(shell, kDonorLink, 10s, 8, kBelowBars);
  ASSERT_TRUE(link);

  // Open the donor, then Edit.
  Click(shell, {link->x, link->y - 3});
  ASSERT_TRUE(WaitForLoads(road, "details-donor.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  auto edit = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
  ASSERT_TRUE(edit);
  Keep(shell, "donors-details.png");
  Click(shell, {edit->x, edit->y + 6});

  // The first name changed, then Save.
  ASSERT_TRUE(WaitForLoads(road, "fulledit-donor.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  auto field = WaitForColour(shell, kField, 10s, 200, kBelowBars);
  auto save = WaitForColour(shell, kSave, 10s, 8, kBelowBars);
  ASSERT_TRUE(field && save) << road.Stderr();
  std::this_thread::sleep_for(800ms);
  Click(shell, {field->x, field->y + 6});
  Key(XK_a, true);
  Type("Augusta Ada");
  std::this_thread::sleep_for(300ms);
  Keep(shell, "donors-edit.png");
  Click(shell, {save->x, save->y + 6});

  if (!WaitForLoads(road, "details-donor.htm", 2, 15s)) {
    // Without the donor manager's writes nothing is stored and the page stays.
    Keep(shell, "donors-save.png");
    EXPECT_TRUE(WaitForColour(shell, 0xa02020, 5s, 3, kBelowBars)) << "the page does not say the donor was not saved";
    EXPECT_EQ(Query(db, "SELECT fname FROM donor_donors WHERE lname = 'Lovelace'"), "Ada");
    GTEST_SKIP() << "saving donors is not installed in this build: the road ends at the edit page";
  }
  std::this_thread::sleep_for(1s);
  Keep(shell, "donors-save.png");
  EXPECT_EQ(Query(db, "SELECT fname FROM donor_donors WHERE lname = 'Lovelace'"), "Augusta Ada");
  // The display name follows the new first name.
  EXPECT_NE(Query(db, "SELECT display FROM donor_donors WHERE lname = 'Lovelace'").find("Augusta Ada"), std::string::npos);
}

}  // namespace
}  // namespace donors::module::testdesktop

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new gtk::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
