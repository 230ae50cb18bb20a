// Two people on two displays, each with a home of their own, working in one database file in the
// real program under two private Xvfb servers: Ada (who made the file) and Grace (who joins it)
// open the same donor. While Ada's delete waits on its question, her program holds the donor:
// Grace's save is refused with the lock message naming Ada and keeps what she typed. Ada
// answers No, the hold ends and Grace's save goes through. Ada asks to delete again and her
// program is killed (kill -9) with the question open: its hold dies with it, and Grace's next
// save goes through. Pictures: benivo-two-users-*.png among the artefacts.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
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
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// Grace's display: a second private Xvfb with its window manager; Ada's is the test's own.
testing_support::XvfbEnvironment* graceScreen = nullptr;

constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kDonorLink = 0x6b2d8f, kField = 0xffffff,
                        kSave = 0x1f7a4d, kDelete = 0xa02020, kPageMessage = 0xa02020;

// While it lives, the desktop helpers speak to `display` (the program of that user).
class OnDisplay {
 public:
  explicit OnDisplay(GdkDisplay* display) : before_(gdk_display_get_default()) {
    gdk_display_manager_set_default_display(gdk_display_manager_get(), display);
  }
  ~OnDisplay() { gdk_display_manager_set_default_display(gdk_display_manager_get(), before_); }
  OnDisplay(const OnDisplay&) = delete;
  OnDisplay& operator=(const OnDisplay&) = delete;

 private:
  GdkDisplay* before_;
};

// One person's program on their display: its shell and its donors button.
struct Person {
  std::unique_ptr<HostProcess> program;
  GdkDisplay* display = nullptr;
  ::Window shell = 0;
  std::optional<Point> button;
};

class TwoUsersDesktop : public ProgramTest {
 protected:
  std::string Query(const std::string& sql) { return testing_support::SqliteQuery(db, sql); }
  std::string Locks() { return Query("SELECT COUNT(*) FROM INTERNAL_locks WHERE [key] = 'donor'"); }

  // The donor list from the toolbar, "Lovelace" found and opened (the `loads`-th details page).
  void OpenDonor(Person& p, int loads, const std::string& picture) {
    OnDisplay on(p.display);
    Click(p.shell, *p.button);
    ASSERT_TRUE(WaitForLoads(*p.program, "donor-overview.htm", loads, 15s)) << p.program->Stderr();
    std::this_thread::sleep_for(1500ms);
    auto find = WaitForColour(p.shell, kAction, 10s, 8, kBelowBars);
    ASSERT_TRUE(find);
    Click(p.shell, {find->x, find->y - 3});
    ASSERT_TRUE(WaitForLoads(*p.program, "donor-view.htm", loads, 15s)) << p.program->Stderr();
    std::this_thread::sleep_for(1500ms);
    auto search = WaitForColour(p.shell, kField, 5s, 200, kBelowBars);
    ASSERT_TRUE(search);
    Click(p.shell, *search);
    Type("Love");
    Key(XK_Return);
    std::this_thread::sleep_for(1500ms);
    auto link = WaitForColour(p.shell, kDonorLink, 10s, 8, kBelowBars);
    ASSERT_TRUE(link) << "the donor is not listed";
    Click(p.shell, {link->x, link->y - 3});
    ASSERT_TRUE(WaitForLoads(*p.program, "details-donor.htm", loads, 15s)) << p.program->Stderr();
    std::this_thread::sleep_for(1500ms);
    Keep(p.shell, picture);
  }
  // Edit on the details page (the `loads`-th edit page), the first name replaced by `name`.
  void EditFirstName(Person& p, int loads, const std::string& name) {
    OnDisplay on(p.display);
    auto edit = WaitForColour(p.shell, kAction, 10s, 8, kBelowBars);
    ASSERT_TRUE(edit);
    Click(p.shell, {edit->x, edit->y + 6});
    ASSERT_TRUE(WaitForLoads(*p.program, "fulledit-donor.htm", loads, 15s)) << p.program->Stderr();
    std::this_thread::sleep_for(1500ms);
    auto field = WaitForColour(p.shell, kField, 10s, 200, kBelowBars);
    ASSERT_TRUE(field);
    Click(p.shell, {field->x, field->y + 6});
    SelectAll();
    Type(name);
    std::this_thread::sleep_for(300ms);
  }
  void ClickSave(Person& p) {
    OnDisplay on(p.display);
    auto save = WaitForColour(p.shell, kSave, 10s, 8, kBelowBars);
    ASSERT_TRUE(save);
    Click(p.shell, {save->x, save->y + 6});
  }
  // Delete on the details page: its question comes up on the person's display, the donor's
  // lock held by their program while it waits.
  std::optional<NamedWindow> AskToDelete(Person& p, const std::string& picture) {
    OnDisplay on(p.display);
    auto drop = WaitForColour(p.shell, kDelete, 10s, 8, kBelowBars);
    if (!drop) return std::nullopt;
    Click(p.shell, {drop->x, drop->y + 6});
    auto ask = WaitForNamedWindow("Delete this Donor", 10s);
    if (ask) {
      std::this_thread::sleep_for(500ms);
      Keep(ask->window, picture);
    }
    return ask;
  }
  std::string WaitForFirstName(const std::string& name, std::chrono::milliseconds limit) {
    std::string now;
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      now = Query("SELECT fname FROM donor_donors WHERE lname = 'Lovelace'");
      if (now == name) break;
      std::this_thread::sleep_for(200ms);
    }
    return now;
  }

  fs::path db;
};

TEST_F(TwoUsersDesktop, ASaveMeetsTheOtherUsersHoldUntilTheirActionEndsOrTheirProgramDies) {
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_EQ(XTestQueryExtension(X(), &event, &error, &major, &minor), True) << "the display has no XTest";
  ASSERT_NE(graceScreen, nullptr);
  GdkDisplay* adaDisplay = gdk_display_get_default();
  GdkDisplay* graceDisplay = gdk_display_open(graceScreen->Display().c_str());
  ASSERT_NE(graceDisplay, nullptr) << "no second display " << graceScreen->Display();

  // Ada's first start makes the file; the donor both will open is put into it.
  NameIdentity(home, "Ada");
  db = home / "data" / "Benivo" / "benivo.bds";
  {
    HostProcess first(home, "first", "6", true);
    ASSERT_TRUE(first.WaitFor("startpage.htm", 40s)) << first.Stderr();
    first.WaitExit(30s);
  }
  ASSERT_TRUE(fs::exists(db));
  Query("INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES "
        "('Lovelace, Ada', 'Ada', 'Lovelace', 0, 0, 0)");

  // Grace's home names the same file as the database she works in.
  const fs::path graceHome = home / "grace";
  NameIdentity(graceHome, "Grace", false);
  for (const auto& entry : fs::recursive_directory_iterator(graceHome / "data"))
    if (entry.path().filename() == "identity.ini")
      std::ofstream(entry.path(), std::ios::app) << "[provider]\nlast-database-path=" << db.string() << "\n";

  Person ada, grace;
  ada.display = adaDisplay;
  grace.display = graceDisplay;
  ada.program = std::make_unique<HostProcess>(home, "ada", "300", true,
                                              std::vector<std::string>{"DISPLAY=" + std::string(getenv("DISPLAY"))});
  ASSERT_TRUE(ada.program->WaitFor("startpage.htm", 40s)) << ada.program->Stderr();
  grace.program = std::make_unique<HostProcess>(graceHome, "grace", "300", true,
                                                std::vector<std::string>{"DISPLAY=" + graceScreen->Display()});
  {
    // Grace joins under her own name.
    OnDisplay on(graceDisplay);
    ASSERT_TRUE(grace.program->WaitFor("dialog-signin1.htm", 40s)) << grace.program->Stderr();
    const ::Window join = WaitForWindow("New or Unknown User", 15s);
    ASSERT_NE(join, 0u) << grace.program->Stderr();
    const auto field = WaitForColour(join, kField, 10s, 100);
    ASSERT_TRUE(field);
    std::this_thread::sleep_for(1s);
    Click(join, {field->x + 20, field->y + 8});
    SelectAll();
    Type("Grace");
    Key(XK_Return);
    ASSERT_TRUE(grace.program->WaitFor("as Grace", 30s)) << grace.program->Stderr();
  }
  for (Person* p : {&ada, &grace}) {
    OnDisplay on(p->display);
    p->shell = WaitForShell();
    ASSERT_NE(p->shell, 0u) << p->program->Stderr();
    p->button = WaitForColour(p->shell, kDonorsButton, 20s, 6);
    ASSERT_TRUE(p->button) << p->program->Stderr();
  }
  std::this_thread::sleep_for(1s);

  // Both open the donor; Grace starts editing it.
  ASSERT_NO_FATAL_FAILURE(OpenDonor(ada, 1, "benivo-two-users-ada-details.png"));
  ASSERT_NO_FATAL_FAILURE(OpenDonor(grace, 1, "benivo-two-users-grace-details.png"));
  ASSERT_NO_FATAL_FAILURE(EditFirstName(grace, 1, "Augusta"));

  // Ada asks to delete it: her program holds the donor while the question waits.
  auto ask = AskToDelete(ada, "benivo-two-users-ada-asks.png");
  ASSERT_TRUE(ask) << ada.program->Stderr();
  EXPECT_EQ(Locks(), "1");

  // Grace saves: told who has the donor, nothing written, her typing kept.
  ASSERT_NO_FATAL_FAILURE(ClickSave(grace));
  {
    OnDisplay on(graceDisplay);
    // The page's message line: "This donor is currently being edited by Ada.  Please try again
    // in a few minutes." above "The donor was not saved." (the picture shows the words).
    EXPECT_TRUE(WaitForColour(grace.shell, kPageMessage, 10s, 3, kBelowBars)) << "the edit page shows no message";
    std::this_thread::sleep_for(500ms);
    Keep(grace.shell, "benivo-two-users-grace-refused.png");
  }
  EXPECT_EQ(Query("SELECT fname FROM donor_donors WHERE lname = 'Lovelace'"), "Ada");

  // Ada answers No: the hold ends, and Grace's second Save goes through.
  {
    OnDisplay on(adaDisplay);
    Click(ask->window, {ask->width * 3 / 4, ask->height - 16});
  }
  for (auto end = std::chrono::steady_clock::now() + 10s; Locks() != "0" && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Locks(), "0") << "the hold outlived the question";
  ASSERT_NO_FATAL_FAILURE(ClickSave(grace));
  EXPECT_EQ(WaitForFirstName("Augusta", 15s), "Augusta") << grace.program->Stderr();
  {
    OnDisplay on(graceDisplay);
    ASSERT_TRUE(WaitForLoads(*grace.program, "details-donor.htm", 2, 15s)) << grace.program->Stderr();
    std::this_thread::sleep_for(1500ms);
    Keep(grace.shell, "benivo-two-users-grace-saved.png");
  }

  // Ada asks again and her program dies with the question open: its hold dies with it.
  ask = AskToDelete(ada, "benivo-two-users-ada-asks-again.png");
  ASSERT_TRUE(ask) << ada.program->Stderr();
  EXPECT_EQ(Locks(), "1");
  ada.program->Signal(SIGKILL);
  EXPECT_EQ(ada.program->WaitExit(10s), 128 + SIGKILL);
  EXPECT_EQ(Locks(), "1") << "a killed program leaves its row behind";
  ASSERT_NO_FATAL_FAILURE(EditFirstName(grace, 2, "Ada Augusta"));
  ASSERT_NO_FATAL_FAILURE(ClickSave(grace));
  EXPECT_EQ(WaitForFirstName("Ada Augusta", 15s), "Ada Augusta") << grace.program->Stderr();
  {
    OnDisplay on(graceDisplay);
    ASSERT_TRUE(WaitForLoads(*grace.program, "details-donor.htm", 3, 15s)) << grace.program->Stderr();
    std::this_thread::sleep_for(1500ms);
    Keep(grace.shell, "benivo-two-users-grace-saved-after-kill.png");
  }
  EXPECT_EQ(Locks(), "0") << "the dead program's row was taken over and let go";
  EXPECT_EQ(Query("SELECT u.fullName FROM donor_donors d JOIN INTERNAL_users u ON u.userId = d.lastActionBy "
                  "WHERE d.lname = 'Lovelace'"),
            "Grace");
  grace.program.reset();
  gdk_display_close(graceDisplay);
}

}  // namespace
}  // namespace benivo::testcore

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Grace's display first: the test's own (Ada's) is set up last, so DISPLAY and GTK name it.
  benivo::testcore::graceScreen = new testing_support::XvfbEnvironment(true);
  ::testing::AddGlobalTestEnvironment(benivo::testcore::graceScreen);
  ::testing::AddGlobalTestEnvironment(new gtk::testing::XvfbEnvironment(true));
  return RUN_ALL_TESTS();
}
