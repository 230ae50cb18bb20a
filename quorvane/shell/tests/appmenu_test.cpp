// The application menu: Shell.Appmenu shows a module's menu template as the shell window's
// bar, hides it, rebuilds it after a theme change, and its commands reach the provider.
#if QUORVANE_WITH_APPMENU
#include <gtest/gtest.h>

#include "shell/AppMenu.h"
#include "shell/ShellFrame.h"
#include "shell/ShellRun.h"
#include "ShellTestSupport.h"
#include "com/late.h"
#include "qvapui/MenuEngine.h"
#include "win/desktop.h"
#include "win/menu.h"
#include "win/window.h"
#include "win/ui.h"

namespace quorvane::testing {
namespace {

class AppMenuTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    win::RegisterMenuResource("donors.dll", 140,
                              {{"&Donors", 0, win::MF_POPUP, {{"&New donor", 401, win::MF_STRING, {}}, {"&Find", 402, win::MF_STRING, {}}}},
                               {"&Help", 0, win::MF_POPUP, {{"&About", 403, win::MF_STRING, {}}}}});
    win::RegisterMenuResource("donors.dll", 141, {{"&Gifts", 0, win::MF_POPUP, {{"&New gift", 501, win::MF_STRING, {}}}}});
    OpenedShell();
    menu = com::Get(com::Get(Host().application, "Shell"), "Appmenu");
  }
  void TearDown() override {
    menu = {};
    ResetAppMenu();
    ShellFixture::TearDown();
  }
  win::HMENU Bar() { return win::GetMenu(Frame().ShellWindow()); }
  std::string FirstTitle() {
    auto item = win::GetMenuItem(Bar(), 0, true);
    return item ? item->text : std::string();
  }

  com::Variant menu;
};

TEST_F(AppMenuTest, ShowAndHideFollowTheMenuNumber) {
  ASSERT_TRUE(menu.IsObject());
  struct Step {
    std::int32_t id;
    com::Variant instance;
    std::string firstTitle;  // empty: no bar
    std::int32_t current;
  };
  const Step steps[] = {
      {0, 7, "", 0},                          // nothing was ever shown: nothing happens
      {0x10000 | 140, "donors.dll", "&Donors", 0x10000 | 140},  // the low word names the template
      {141, "donors.dll", "&Gifts", 141},
      {141, "other.dll", "&Gifts", 141},      // the same number changes nothing
      {0, 0, "", -1},                         // 0 and 0 hide
      {999, "donors.dll", "", 999},           // a missing template: no bar, no error
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    com::Call(menu, "ShowMenu", s.id, s.instance);
    EXPECT_EQ(FirstTitle(), s.firstTitle);
    EXPECT_EQ(TheAppMenu()->CurrentMenuId(), s.current);
  }
  com::Call(menu, "HideMenu");
  EXPECT_TRUE(win::IsNull(Bar()));
  EXPECT_EQ(TheAppMenu()->CurrentMenuId(), -1);
}

TEST_F(AppMenuTest, WithoutAShellWindowOnlyHidingSucceeds) {
  com::Call(menu, "ShowMenu", 140, "donors.dll");
  ASSERT_EQ(DestroyShell(), com::S_OK);
  struct Step {
    std::int32_t id;
    com::Variant instance;
    com::HRESULT hr;
    std::int32_t current;
  };
  const Step steps[] = {
      {141, "donors.dll", com::E_UNEXPECTED, 140},  // nothing to attach to: the number stays
      {999, "donors.dll", com::E_UNEXPECTED, 140},  // a missing template fails the same way
      {140, "other.dll", com::S_OK, 140},           // the same number does nothing, successfully
      {0, 0, com::S_OK, -1},                        // hiding needs no window
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    EXPECT_EQ(TheAppMenu()->ShowMenu(s.id, s.instance).hr, s.hr);
    EXPECT_EQ(TheAppMenu()->CurrentMenuId(), s.current);
  }
  EXPECT_EQ(TheAppMenu()->HideMenu().hr, com::S_OK);
  // A refresh attaches again, and has no window to attach to either.
  EXPECT_EQ(TheAppMenu()->Refresh(), com::E_UNEXPECTED);
}

TEST_F(AppMenuTest, ChosenCommandsReachTheProvider) {
  com::Call(menu, "ShowMenu", 140, "donors.dll");
  win::HMENU donors = win::GetSubMenu(Bar(), 0);
  ASSERT_FALSE(win::IsNull(donors));
  // What the desktop's bar sends for "Find": its command in the low word.
  const win::UINT find = win::GetMenuItemID(donors, 1);
  EXPECT_EQ(find, 402u);
  // The command is the low word; a notification code in the high word (1: an accelerator)
  // leaves it as it is.
  for (win::WPARAM wParam : {win::WPARAM(find), (win::WPARAM(1) << 16) | find}) {
    hostdoubles::Log().clear();
    win::PostMessage(Frame().ShellWindow(), win::WM_COMMAND, wParam, 0);
    engine->Turn(1);
    EXPECT_NE(LogIndex("provider: NotifyMenuCommand 273 402"), -1) << wParam;
  }
}

TEST_F(AppMenuTest, AThemeChangeRebuildsTheBarInItsColours) {
  com::Call(menu, "ShowMenu", 140, "donors.dll");
  win::MenuLook look;
  ASSERT_TRUE(win::GetMenuLook(Bar(), look));
  EXPECT_TRUE(TheAppMenu()->SetThemeColour("color-background", 0x00203040));
  EXPECT_FALSE(TheAppMenu()->SetThemeColour("color-nothing", 1));
  EXPECT_EQ(Frame().Colours().menuBar, 0x00203040u);
  // Showing the same number again rebuilds nothing: the old look stays.
  com::Call(menu, "ShowMenu", 140, "donors.dll");
  ASSERT_TRUE(win::GetMenuLook(Bar(), look));
  EXPECT_NE(look.colors[qvapui::kSlotBackground], 0x00203040u);
  ASSERT_EQ(TheAppMenu()->Refresh(), com::S_OK);
  ASSERT_TRUE(win::GetMenuLook(Bar(), look));
  EXPECT_EQ(look.colors[qvapui::kSlotBackground], 0x00203040u);
  EXPECT_EQ(FirstTitle(), "&Donors");
  // After HideMenu a refresh keeps the bar empty.
  com::Call(menu, "HideMenu");
  EXPECT_EQ(TheAppMenu()->Refresh(), com::S_OK);
  EXPECT_TRUE(win::IsNull(Bar()));
}

TEST_F(AppMenuTest, ASystemColourChangeReachesTheColoursTheThemeLeft) {
  com::Call(menu, "ShowMenu", 140, "donors.dll");
  EXPECT_TRUE(TheAppMenu()->SetThemeColour("color-background", 0x00203040));
  ASSERT_EQ(TheAppMenu()->Refresh(), com::S_OK);
  auto display = win::Desktop::Current().Display();
  display.colors[win::COLOR_MENU] = 0x00010203;
  display.colors[win::COLOR_BTNSHADOW] = 0x00040506;
  win::Desktop::Current().SetDisplay(display);
  win::SendMessage(Frame().ShellWindow(), win::WM_SYSCOLORCHANGE, 0, 0);
  win::MenuLook look;
  ASSERT_TRUE(win::GetMenuLook(Bar(), look));
  EXPECT_EQ(look.colors[qvapui::kSlotBackground], 0x00203040u);  // the theme's stays
  EXPECT_EQ(look.colors[qvapui::kSlotBorder], 0x00040506u);
  EXPECT_EQ(FirstTitle(), "&Donors");
}

}  // namespace
}  // namespace quorvane::testing
#endif
