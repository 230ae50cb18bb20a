// The SmartEntry save dialog for real, on the desktop back end in this process under a private
// Xvfb display: the controller opens its page in a modal dialog over the shell, the page shows
// the entry it was handed, its own script refuses an empty name and then saves under the name
// typed in, and the controller reads the page's answers back. The screen with the dialog on it
// is saved as artefacts/smartentry-save-dialog.png.
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "Dialog.h"
#include "DialogWindow.h"
#include "HostStartup.h"
#include "DesktopTestSupport.h"
#include "HostTestSupport.h"
#include "ModuleContext.h"
#include "ShellObject.h"
#include "ShellRun.h"
#include "WindowParts.h"
#include "testing/module_dialog_desktop.h"
#include "com/late.h"
#include "donors/SmartEntryDialogs.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "procedures/accessors.h"
#include "win/queue.h"
#include "win/window.h"

namespace donors::desktoptest {
namespace {

using com::Variant;
using namespace quorvane;
using namespace quorvane::testing;
using namespace quorvane::testing::desktop;

class SmartEntryDesktopTest : public testing_support::ModuleDialogDesktopTest {
 protected:
  SmartEntryDesktopTest()
      : ModuleDialogDesktopTest({"donor", {SMARTENTRY_PAGES}, {}}) {}
};

TEST_F(SmartEntryDesktopTest, TheSavePageShowsTheEntryRefusesAnEmptyNameAndHandsBackTheChoice) {
  Variant dialog = com::Get(Variant(com::ComPtr<com::IDispatch>(TheShell())), "Dialog");
  bool onScreen = false, shellHeld = false;
  std::string shownName, refused, page;
  OnPage([&](Variant script) {
    shellHeld = !win::IsWindowEnabled(Host().shellWindow);
    page = com::Get(dialog, "Page").ToString();
    shownName = com::Get(com::Call(script, "byId", "name"), "value").ToString();
    com::Put(com::Call(script, "byId", "name"), "value", "   ");
    com::Call(script, "choose", 1);
    refused = com::Get(com::Call(script, "byId", "message"), "textContent").ToString();
    com::Put(com::Call(script, "byId", "name"), "value", "Friday gifts");
    com::Put(com::Call(script, "byId", "shared"), "checked", true);
    WaitFor([] { return false; }, 1000);  // the page paints what it was given
    onScreen = SaveScreen(SMARTENTRY_ARTEFACTS, "smartentry-save-dialog.png");
    com::Call(script, "choose", 1);
  });
  auto save = com::MakeObject<SaveSmartEntryDialog>();
  save->SetTitle(Variant("Save SmartEntry"));
  save->SetHeading(Variant("Save this SmartEntry"));
  save->SetEntrySaveName("Draft");
  const Variant answer = save->Create();

  EXPECT_TRUE(answer.ToBool());
  EXPECT_TRUE(shellHeld) << "the dialog is modal over the shell";
  EXPECT_TRUE(onScreen);
  EXPECT_NE(page.find("dialog-smartentry-save.htm"), std::string::npos) << page;
  EXPECT_EQ(shownName, "Draft");
  EXPECT_EQ(refused, "Please enter a name for this SmartEntry.");
  EXPECT_EQ(save->EntrySaveName(), "Friday gifts");
  EXPECT_TRUE(save->EntryShared());
  EXPECT_EQ(save->SaveAction(), 1);
  EXPECT_EQ(save->EntrySaveId(), 0);
  EXPECT_FALSE(com::Get(dialog, "IsOpen").ToBool());
}

}  // namespace
}  // namespace donors::desktoptest
