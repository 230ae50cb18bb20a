// Two people on one computer, each with a home of their own, working in one database file that
// has no password security, in the real program on the desktop under a private Xvfb: while the
// first (who made the file) has it open, the second starts the program on the same file, is
// asked to join under their own name, joins, and adds a donor; the donor carries the second
// person's user id, not the first's. The first person's program is on a private display of its
// own, so that the second person's windows are the only ones on the test's display. Pictures:
// benivo-second-user-*.png among the artefacts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/named_identity.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"
#include "testing/xvfb.h"

namespace benivo::testcore {
namespace {

using quorvane::testing::HostProcess;
using quorvane::testing::ProgramTest;
namespace fs = std::filesystem;

// The first person's display: a second private Xvfb; the test's own is the second person's.
testing_support::XvfbEnvironment* adaScreen = nullptr;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kField = 0xffffff, kSave = 0x1f7a4d;

class SecondUserDesktop : public ProgramTest {};

TEST_F(SecondUserDesktop, TheSecondPersonJoinsUnderTheirOwnNameAndTheirDonorIsTheirs) {
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_EQ(XTestQueryExtension(X(), &event, &error, &major, &minor), True) << "the display has no XTest";
  // The first person's program makes the file and keeps it open.
  NameIdentity(home, "Ada");
  const fs::path db = home / "data" / "Benivo" / "benivo.bds";
  ASSERT_NE(adaScreen, nullptr);
  HostProcess ada(home, "ada", "150", true, {"DISPLAY=" + adaScreen->Display()});
  ASSERT_TRUE(ada.WaitFor("PROVIDER:Signed in to " + db.string(), 40s)) << ada.Stderr();

  // The second person's identity names that file as the database they work in.
  const fs::path bob = home / "bob";
  NameIdentity(bob, "Bob", false);
  fs::path identity;
  for (const auto& entry : fs::recursive_directory_iterator(bob / "data"))
    if (entry.path().filename() == "identity.ini") identity = entry.path();
  ASSERT_FALSE(identity.empty());
  std::ofstream(identity, std::ios::app) << "[provider]\nlast-database-path=" << db.string() << "\n";

  HostProcess program(bob, "bob", "120", true);
  ASSERT_TRUE(program.WaitFor("dialog-signin1.htm", 40s)) << program.Stderr();
  const ::Window join = WaitForWindow("New or Unknown User", 15s);
  ASSERT_NE(join, 0u) << program.Stderr();
  // The dialog's window comes before its page is drawn, later still on a loaded machine.
  const auto field = WaitForColour(join, kField, 30s, 100);
  ASSERT_TRUE(field) << program.Stderr();
  std::this_thread::sleep_for(1s);
  Click(join, {field->x + 20, field->y + 8});
  SelectAll();
  Type("Bob");
  Keep(join, "benivo-second-user-join.png");
  Key(XK_Return);
  ASSERT_TRUE(program.WaitFor("PROVIDER:Signed in to " + db.string() + " as Bob", 30s)) << program.Stderr();
  const std::string bobId =
      testing_support::SqliteQuery(db, "SELECT userId FROM INTERNAL_users WHERE fullName = 'Bob'");
  const std::string adaId =
      testing_support::SqliteQuery(db, "SELECT userId FROM INTERNAL_users WHERE fullName = 'Ada'");
  ASSERT_FALSE(bobId.empty());
  ASSERT_NE(bobId, adaId);

  // Donors, "Add a donor…", a first and a last name, Save.
  const ::Window shell = WaitForShell();
  ASSERT_NE(shell, 0u);
  const auto button = WaitForColour(shell, kDonorsButton, 20s, 6);
  ASSERT_TRUE(button) << program.Stderr();
  std::this_thread::sleep_for(1s);
  Click(shell, *button);
  ASSERT_TRUE(WaitForLoads(program, "donor-overview.htm", 1, 15s)) << program.Stderr();
  std::this_thread::sleep_for(1500ms);
  auto find = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
  ASSERT_TRUE(find);
  auto add = WaitForColour(shell, kAction, 5s, 8, find->y + 6);
  ASSERT_TRUE(add);
  Click(shell, {add->x, add->y - 3});
  ASSERT_TRUE(WaitForLoads(program, "fulledit-donor.htm", 1, 15s)) << program.Stderr();
  std::this_thread::sleep_for(1500ms);
  const auto first = WaitForLeftmostColour(shell, kField, 10s, 200, kBelowBars);
  const auto save = WaitForColour(shell, kSave, 10s, 8, kBelowBars);
  ASSERT_TRUE(first && save) << program.Stderr();
  Click(shell, {first->x, first->y + 6});
  Type("Cy");
  Key(XK_Tab);
  Type("Newman");
  std::this_thread::sleep_for(300ms);
  Keep(shell, "benivo-second-user-donor.png");
  Click(shell, {save->x, save->y + 6});

  std::string createdBy;
  for (auto end = std::chrono::steady_clock::now() + 20s; createdBy.empty() && std::chrono::steady_clock::now() < end;) {
    createdBy = testing_support::SqliteQuery(db, "SELECT createdBy FROM donor_donors WHERE lname = 'Newman'");
    if (createdBy.empty()) std::this_thread::sleep_for(200ms);
  }
  Keep(shell, "benivo-second-user-saved.png");
  EXPECT_EQ(createdBy, bobId) << program.Stderr();
}

}  // namespace
}  // namespace benivo::testcore

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The first person's display first: the test's own is set up last, so DISPLAY and GTK name it.
  benivo::testcore::adaScreen = new testing_support::XvfbEnvironment();
  ::testing::AddGlobalTestEnvironment(benivo::testcore::adaScreen);
  ::testing::AddGlobalTestEnvironment(new gtk::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
