// The real program on the desktop under a private Xvfb, on the road of a database that comes to
// ask for passwords: from the Settings button to the security setting, "Users" chosen and the
// administrator's password typed (a mismatch first), the user signed out, and signed in again
// through the sign-in page with a wrong password (refused in its box) and then the right one.
// Each step is kept as a picture (security-*.png among the test's artefacts); what was stored is
// read back from the database.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace donors::module::testdesktop {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors button's disc (the modules' buttons are on the toolbar), links, fields and the
// green buttons.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kField = 0xffffff,
                        kGo = 0x1f7a4d;
// The chosen radio button of the security settings.
constexpr std::uint32_t kChosen = 0x3584E4;

class SecurityDesktop : public ProgramRoad {
 protected:
  std::string Query(const std::string& sql) { return testing_support::SqliteQuery(db, sql); }
  // Clicks the `index`-th link of the page and waits for `page`.
  void FollowLink(std::size_t index, const std::string& page, const char* picture) {
    const auto links = Runs(shell, kAction, 8, kBelowBars);
    Keep(shell, picture);
    ASSERT_GT(links.size(), index) << "the page shows " << links.size() << " links";
    Click(shell, {links[index].x + 4, links[index].y - 3});
    ASSERT_TRUE(WaitForLoads(*program, page, 1, 15s)) << program->Stderr();
    std::this_thread::sleep_for(1500ms);
  }
  // Clicks the first field of the page (below the bars) and types `text` into it.
  void TypeIntoFirstField(const std::string& text, const char* missing) {
    auto field = WaitForColour(shell, kField, 10s, 120, kBelowBars);
    if (!field) Keep(shell, missing);
    ASSERT_TRUE(field) << "no field on the page";
    Click(shell, {field->x + 4, field->y + 6});
    Type(text);
  }
  void ClickGreen(const char* missing) {
    auto button = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
    if (!button) Keep(shell, missing);
    ASSERT_TRUE(button) << "no button on the page: " << program->Stderr();
    Click(shell, {button->x + 4, button->y + 6});
  }
};

TEST_F(SecurityDesktop, ADatabaseSetToAskForPasswordsSignsInThroughThePage) {
  ASSERT_NO_FATAL_FAILURE(
      StartRoad(kDonorsButton, {}, "240", std::string(BENIVO_ARTEFACTS) + "/security-start-without-buttons.png"));
  ASSERT_EQ(Query("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'security'"), "protected");

  // Settings, on the toolbar or under More when the window's width has no room for it (at the
  // first width the fitted buttons can run past the window's edge: a wider window).
  XMoveResizeWindow(X(), shell, 0, 0, 1270, 790);
  XFlush(X());
  std::this_thread::sleep_for(2s);
  Keep(shell, "security-toolbar.png");
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Settings", std::string(BENIVO_ARTEFACTS) + "/security-no-settings.png"));
  ASSERT_TRUE(WaitForLoads(*program, "manage-overview.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  ASSERT_NO_FATAL_FAILURE(FollowLink(2, "manage-users-and-security.htm", "security-settings.png"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(4, "manage-protection-settings.htm", "security-section.png"));

  // The setting in force is chosen, and Next with it is refused on the page. The chosen setting
  // clicked, the Down key picks the next one ("Users"), and Next goes on.
  Keep(shell, "security-setting.png");
  auto next = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(next) << "no Next button";
  Click(shell, {next->x + 4, next->y + 6});
  std::this_thread::sleep_for(800ms);
  Keep(shell, "security-setting-unchanged.png");
  for (int attempt = 0; attempt < 4 && Loads(program->Stderr(), "manage-protection-settings-input.htm") == 0;
       ++attempt) {
    auto chosen = WaitForColour(shell, kChosen, 10s, 3, kBelowBars);
    ASSERT_TRUE(chosen) << "no setting is chosen";
    Click(shell, *chosen);
    Key(XK_Down);
    std::this_thread::sleep_for(400ms);
    Keep(shell, "security-setting-users.png");
    next = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
    ASSERT_TRUE(next) << "no Next button";
    Click(shell, {next->x + 4, next->y + 6});
    std::this_thread::sleep_for(1500ms);
  }
  ASSERT_TRUE(WaitForLoads(*program, "manage-protection-settings-input.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(1500ms);

  // A mismatch first: nothing changes; then the password twice.
  ASSERT_NO_FATAL_FAILURE(TypeIntoFirstField("Secret9", "security-no-password-field.png"));
  Key(XK_Tab);
  Type("Secret8");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "security-password-mismatch.png");
  EXPECT_EQ(Query("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'security'"), "protected");
  ASSERT_NO_FATAL_FAILURE(TypeIntoFirstField("Secret9", "security-no-password-field.png"));
  Key(XK_Tab);
  Type("Secret9");
  Key(XK_Return);
  ASSERT_TRUE(WaitForLoads(*program, "manage-protection-settings-commit.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "security-setting-changed.png");
  EXPECT_EQ(Query("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'security'"), "users");
  EXPECT_EQ(Query("SELECT roleId FROM INTERNAL_users WHERE userId = 1"), "4");
  EXPECT_EQ(Query("SELECT active FROM INTERNAL_users WHERE userId = 1"), "-1");

  // Signed out from the result page, then in again through the sign-in page.
  ASSERT_NO_FATAL_FAILURE(ClickGreen("security-no-signout.png"));
  ASSERT_TRUE(WaitForLoads(*program, "signout.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "security-signed-out.png");
  ASSERT_NO_FATAL_FAILURE(ClickGreen("security-no-signin-button.png"));
  // The start came through the sign-in page once already.
  ASSERT_TRUE(WaitForLoads(*program, "signin-simple.htm", 2, 15s)) << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "security-signin.png");

  ASSERT_NO_FATAL_FAILURE(TypeIntoFirstField("Secret8", "security-no-signin-field.png"));
  Key(XK_Return);
  const auto refused = WaitForNamedWindow("Cannot Sign In", 15s);
  if (!refused) Keep(shell, "security-wrong-password-not-told.png");
  ASSERT_TRUE(refused) << "a wrong password is not refused: " << program->Stderr();
  std::this_thread::sleep_for(800ms);
  Keep(refused->window, "security-wrong-password.png");
  Click(refused->window, {refused->width / 2, refused->height - 16});  // OK
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "security-wrong-password-page.png");
  const int startsBefore = Loads(program->Stderr(), "startpage.htm");

  ASSERT_NO_FATAL_FAILURE(TypeIntoFirstField("Secret9", "security-no-signin-field.png"));
  Key(XK_Return);
  ASSERT_TRUE(WaitForLoads(*program, "startpage.htm", startsBefore + 1, 20s)) << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "security-signed-in.png");
  EXPECT_NE(Query("SELECT lastSignin FROM INTERNAL_users WHERE userId = 1"), "");
}

}  // namespace
}  // namespace donors::module::testdesktop
