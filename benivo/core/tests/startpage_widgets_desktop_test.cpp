// The start page's widgets in the real program on the desktop under a private Xvfb: after the
// sign-in the page lays out the boxes that the host and the modules registered, each module
// fills its deferred widgets when asked as they come into view ("widgets-content", none of
// them failing), and a box's
// options menu hides the box, which the user's layout keeps in the database. Each step is kept
// as a picture (benivo-startpage-*.png among the artefacts).
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace benivo::testcore {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The donors' toolbar disc, and the band of a widget's caption.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kCaption = 0xe4eaf5;
constexpr int kBelowBars = 90;

void Keep(::Window window, const std::string& name) { SaveShot(window, std::string(BENIVO_ARTEFACTS) + "/" + name); }

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::string Layout(const fs::path& db) {
  return testing_support::SqliteQuery(
      db, "SELECT value FROM INTERNAL_users_data WHERE key = 'pblob-benivo-settings-homepage-widgets'");
}

class StartPageWidgetsDesktop : public ProgramRoad {};

TEST_F(StartPageWidgetsDesktop, TheRegisteredWidgetsAreLaidOutFilledAndKeptAsTheUserLaysThemOut) {
  StartRoad(kDonorsButton, {"INSERT INTO donor_donors (display, deleted) VALUES ('Widget Donor', 0)"}, "120",
            std::string(BENIVO_ARTEFACTS) + "/benivo-startpage-no-toolbar.png");
  {
    const IgnoredXErrors ignored;
    XMoveResizeWindow(X(), shell, 0, 0, 1010, 750);
    XFlush(X());
  }

  // The boxes: their caption bands below the page's links.
  const auto caption = WaitForColour(shell, kCaption, 20s, 40, kBelowBars);
  Keep(shell, "benivo-startpage-widgets.png");
  ASSERT_TRUE(caption) << "the start page shows no widget\n" << program->Stderr();

  // Every deferred widget of the modules is asked for its content as it comes into view (the
  // page scrolled down a screen at a time), and none failed.
  const std::string asked = "Event Fired: Key=widgets-content";
  Click(shell, {caption->x, caption->y + 6});  // the first box's caption, which does nothing
  for (int i = 0; i < 10; ++i) {
    Key(XK_Page_Down);
    std::this_thread::sleep_for(700ms);
  }
  int fired = 0;
  for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
    const int now = Count(program->Stderr(), asked);
    if (now >= 13 && now == fired) break;
    fired = now;
    std::this_thread::sleep_for(500ms);
  }
  std::this_thread::sleep_for(1s);
  Keep(shell, "benivo-startpage-filled.png");
  Key(XK_Home);
  std::this_thread::sleep_for(1s);
  EXPECT_GE(Count(program->Stderr(), asked), 13) << program->Stderr();
  EXPECT_EQ(Count(program->Stderr(), "Event delivery stopped: Key=widgets-content"), 0) << program->Stderr();

  // The first box's options menu (its arrow at the right end of its caption, the band's top row
  // found): Hide This Widget, the second item from the bottom.
  const Point arrow{RunEnd(shell, kCaption, *caption) - 17, caption->y + 13};
  ASSERT_TRUE(Layout(db).empty()) << "a layout was kept before the user made one";
  bool hidden = false;
  for (int attempt = 0; attempt < 3 && !hidden; ++attempt) {
    Click(shell, arrow);
    std::this_thread::sleep_for(1500ms);
    Keep(DefaultRootWindow(X()), "benivo-startpage-options.png");
    Key(XK_Up);
    Key(XK_Up);
    Key(XK_Return);
    for (auto end = std::chrono::steady_clock::now() + 5s; !hidden && std::chrono::steady_clock::now() < end;) {
      const std::string layout = Layout(db);
      hidden = layout.find("field=\"benivo-info\"") != std::string::npos &&
               layout.find("visible=\"false\"") != std::string::npos;
      if (!hidden) std::this_thread::sleep_for(200ms);
    }
  }
  std::this_thread::sleep_for(1s);
  Keep(shell, "benivo-startpage-hidden.png");
  ASSERT_TRUE(hidden) << Layout(db) << "\n" << program->Stderr();
  // The hidden box was the only one hidden, and the layout names every widget registered.
  const std::string layout = Layout(db);
  EXPECT_EQ(Count(layout, "visible=\"false\""), 1) << layout;
  for (const char* key : {"benivo-reminders", "donor-stats", "donor-recent", "donor-donations", "smartlist-favorites"})
    EXPECT_NE(layout.find(std::string("field=\"") + key + "\""), std::string::npos) << key << "\n" << layout;
}

}  // namespace
}  // namespace benivo::testcore
