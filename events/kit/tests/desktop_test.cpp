// The kit's two dialog pages for real, in the program's dialog on the desktop back end under a
// private Xvfb display: the protected-password page refuses an empty password and answers True
// with one typed; the progress page opens without blocking, moves its bar and is closed when
// its window ends. The add-in's service is a stand-in that shows its dialogs through the
// module context, as the add-in engine does. The screens are kept as
// artefacts/events-protectedpassword-dialog.png and artefacts/events-progressbar-dialog.png.
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>

#include "Dialog.h"
#include "DialogWindow.h"
#include "DesktopTestSupport.h"
#include "HostStartup.h"
#include "HostTestSupport.h"
#include "ModuleContext.h"
#include "ShellObject.h"
#include "ShellRun.h"
#include "WindowParts.h"
#include "com/late.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "kit/Common.h"
#include "kit/Dialogs.h"
#include "procedures/accessors.h"
#include "testing/fake.h"
#include "testing/module_dialog_desktop.h"
#include "win/window.h"

namespace events::kit {
namespace {

using com::Variant;
using namespace quorvane;
using namespace quorvane::testing;
using namespace quorvane::testing::desktop;

constexpr std::uint32_t kPageBackground = 0xf4f7fb;

class KitDialogDesktopTest : public testing_support::ModuleDialogDesktopTest {
 protected:
  KitDialogDesktopTest()
      : ModuleDialogDesktopTest({"events", {EVENTS_KIT_PAGES},
                                 {{EVENTS_PROVIDER_PAGES "/provider.js", "provider/provider.js"},
                                  {EVENTS_PROVIDER_PAGES "/provider.css", "provider/provider.css"}}}) {}
  void SetUp() override {
    ModuleDialogDesktopTest::SetUp();
    if (HasFatalFailure()) return;
    ResetForTesting();
    // The add-in's application: the program's, with App.Modules.Events the stand-in service.
    const Variant real(com::ComPtr<com::IDispatch>(Host().application));
    app->Set("Shell", com::Get(real, "Shell"));
    auto service = app->Child("Modules")->Child("Events");
    service->On("ShowDialog", [this](std::span<Variant> a) {
      com::Call(Variant(com::ComPtr<com::IDispatch>(context_.get())), "LoadDialog", std::int32_t{1},
                a[0].Deref().ToString() + ".htm", std::string(), a[4].Deref().ToInt32(), a[3].Deref().ToInt32());
      return Variant(std::int32_t{0});
    });
    OnInitialize(Variant(app.get()), false);
  }
  void TearDown() override {
    ResetForTesting();
    ModuleDialogDesktopTest::TearDown();
  }
  bool PageShown() {
    quorvane::Dialog& d = *Parts().dialog;
    return WaitFor([&] { return !d.Loading() && win::IsWindowVisible(GetDialogWindow()); }, 20000);
  }
  static Variant Element(const Variant& script, const char* id) { return com::Call(script, "byId", std::string(id)); }

  com::ComPtr<testing_support::Fake> app = com::MakeObject<testing_support::Fake>("AddinApp");
};

TEST_F(KitDialogDesktopTest, ThePasswordPageAndTheProgressPageRunInTheProgramsDialog) {
  Variant password = NewKitDialog("protectedpassword");
  com::Put(password, "Title", "Events Settings Are Protected");
  bool onScreen = false;
  std::string heading, refused;
  OnPage([&](Variant script) {
    heading = com::Get(Element(script, "heading"), "textContent").ToString();
    com::Call(script, "ok");  // nothing typed: refused, the page stays
    refused = com::Get(Element(script, "message"), "textContent").ToString();
    com::Put(Element(script, "password"), "value", "s3cret");
    WaitFor([] { return false; }, 800);
    onScreen = SaveScreenShowing(EVENTS_KIT_ARTEFACTS, "events-protectedpassword-dialog.png", kPageBackground);
    com::Call(script, "ok");
  });
  EXPECT_TRUE(com::Call(password, "Create").ToBool());
  EXPECT_TRUE(onScreen);
  EXPECT_EQ(heading, "Events Settings Are Protected");
  EXPECT_EQ(refused, "Please enter the password.");

  onScreen = false;
  std::string status, width, progressHeading;
  {
    ProgressWindow progress(Variant("Events"), Variant("Updating the events"), Variant("Removing the events data of deleted donors."));
    ASSERT_TRUE(PageShown()) << "the progress page did not load";
    progress.Report(50, 100, "Performing Events Update...");
    Variant script = com::Get(HostDialog(), "Script");
    status = com::Get(Element(script, "status"), "textContent").ToString();
    progressHeading = com::Get(Element(script, "heading"), "textContent").ToString();
    width = com::Get(com::Get(Element(script, "fill"), "style"), "width").ToString();
    WaitFor([] { return false; }, 800);
    onScreen = SaveScreenShowing(EVENTS_KIT_ARTEFACTS, "events-progressbar-dialog.png", kPageBackground);
  }
  EXPECT_TRUE(onScreen);
  EXPECT_EQ(status, "Performing Events Update...");
  EXPECT_EQ(width, "50%");
  EXPECT_EQ(progressHeading, "Updating the events") << "the window that does not wait still reads its inputs";
  EXPECT_TRUE(WaitFor([&] { return !com::Get(HostDialog(), "IsOpen").ToBool(); }, 5000)) << "the window closes with its job";
  EXPECT_TRUE(com::Get(HostDialog(), "WaitForClose").ToBool());
}

}  // namespace
}  // namespace events::kit
