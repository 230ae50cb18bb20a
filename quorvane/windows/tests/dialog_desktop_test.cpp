// The dialog on the desktop back end, in this process on a private Xvfb display: a modal
// dialog over the shell steps to its second page and hands its result back, and a modal
// window opened from inside the dialog holds the dialog as the dialog holds the shell. The
// screen is saved with each on show: artefacts/dialog-over-shell.png and
// artefacts/nested-modal.png.
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>

#include "windows/Dialog.h"
#include "windows/DialogWindow.h"
#include "startup/HostStartup.h"
#include "DesktopTestSupport.h"
#include "HostTestSupport.h"
#include "windows/HostWindow.h"
#include "windows/ModuleContext.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "shell/WebPanel.h"
#include "windows/WindowParts.h"
#include "com/late.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "helpers/helpers.h"
#include "web/resources.h"
#include "win/queue.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

using namespace desktop;

using com::Variant;

std::string PageHtml(const std::string& title, const std::string& colour, const std::string& text) {
  return "<!DOCTYPE html><html><head><title>" + title + "</title><style>body{font-family:sans-serif;background:" +
         colour + ";margin:0;padding:24px;color:#102030}h1{font-size:20px}</style></head><body><h1>" + title +
         "</h1><p>" + text + "</p></body></html>";
}

class DialogDesktopTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The helper library, as the program loads it: a dialog's load empties its control list.
    helpers::RegisterHelperClasses(com::ClassRegistry::Instance());
    ASSERT_TRUE(gtk::InstallDesktopBackEnd()) << "no display";
    WriteIni(StandardIni("4294967295"));
    auto& resources = web::ResourceRegistry::Global();
    resources.Register("donorui.dll", "HTML/step1.htm", PageHtml("New donor - step 1 of 2", "#e8f0ff", "Name and address."));
    resources.Register("donorui.dll", "HTML/step2.htm", PageHtml("New donor - step 2 of 2", "#e8ffe8", "Gift Aid declaration."));
    resources.Register("donorui.dll", "HTML/confirm.htm", PageHtml("Confirm", "#fff4d8", "Save this donor?"));
    ASSERT_EQ(InitializeApplication({ProgramPath(), ""}), com::S_OK) << ErrorReportText();
    ASSERT_EQ(CreateShellWindow(), com::S_OK) << ErrorReportText();
    ASSERT_EQ(Host().provider->StartApplication(Host().application.get()), com::S_OK);
    ASSERT_EQ(OpenShell(win::SW_SHOWNORMAL), com::S_OK) << ErrorReportText();
    WaitFor([] { return false; }, 300);
  }
  void TearDown() override {
    DestroyShell();
    ResetHost();
    gtk::UninstallDesktopBackEnd();
    HostFixture::TearDown();
  }
};

TEST_F(DialogDesktopTest, AModalDialogOverTheShellAndAModalWindowOverTheDialog) {
  Variant dialog = com::Get(Variant(com::ComPtr<com::IDispatch>(TheShell())), "Dialog");
  auto context = com::MakeObject<ModuleContext>("donor");
  Variant ctx{com::ComPtr<com::IDispatch>(context.get())};
  Dialog& d = *Parts().dialog;
  bool overShell = false, nested = false, dialogHeld = false, dialogBack = false;
  std::string secondPage;

  std::function<void()> rest = [&] {
    EXPECT_FALSE(win::IsWindowEnabled(Host().shellWindow));
    overShell = SaveScreenShowing(QUORVANE_ARTEFACTS, "dialog-over-shell.png", 0xe8f0ff);
    com::Call(dialog, "GoNext", "step2.htm");
    ASSERT_TRUE(WaitFor([&] { return !d.Loading(); }, 20000));
    secondPage = com::Get(dialog, "Page").ToString();
    com::Put(dialog, "ReturnValue", 42);
    com::Put(com::Get(dialog, "ClipBoard"), "Value", "DonorName", "Jane Doe");

    const win::HWND dialogWindow = GetDialogWindow();
    // The modal window shows itself on the first message of its own loop, and the messages
    // queued before that loop starts are dispatched first: the check waits by coming back
    // later, never by holding up those messages, and closes the window whatever it found.
    std::function<void(int)> check = [&, dialogWindow](int left) {
      HostWindow* window = FindWindowById("confirm");
      ASSERT_NE(window, nullptr);
      if (window->Panel()->IsBusy() || !window->Visible()) {
        if (left > 0) {
          Later(50, [&check, left] { check(left - 1); });
          return;
        }
        ADD_FAILURE() << "the modal window did not show its page";
      } else {
        dialogHeld = !win::IsWindowEnabled(dialogWindow);
        nested = SaveScreenShowing(QUORVANE_ARTEFACTS, "nested-modal.png", 0xfff4d8);
      }
      win::PostMessage(window->Window(), win::WM_CLOSE, 0, 0);
    };
    Later(100, [&check] { check(400); });
    // Modal: returns when the window has gone.
    com::Call(ctx, "LoadWindow", 1, "confirm.htm", "confirm", Variant(), "Confirm", 300, 160,
              static_cast<std::int32_t>(HostWindow::kDefaultStyle | HostWindow::kStyleModal));
    dialogBack = win::IsWindowEnabled(dialogWindow);
    com::Call(dialog, "Close");
  };
  // As for the modal window above: the dialog is checked by coming back later until its page
  // is on screen, and closed whatever was found.
  std::function<void(int)> first = [&](int left) {
    if (d.Loading() || !win::IsWindowVisible(GetDialogWindow())) {
      if (left > 0) {
        Later(50, [&first, left] { first(left - 1); });
        return;
      }
      ADD_FAILURE() << "the dialog's first page did not load";
      com::Call(dialog, "Close");
      return;
    }
    rest();
  };
  Later(100, [&first] { first(400); });
  com::Call(dialog, "Load", "res://donorui.dll/HTML/step1.htm", "New donor", 480, 320);

  EXPECT_TRUE(overShell) << "the dialog's page on screen over the shell";
  EXPECT_TRUE(nested) << "the nested window's page on screen over the dialog";
  EXPECT_EQ(secondPage, "step2.htm");
  EXPECT_TRUE(dialogHeld) << "the nested window's owner is the dialog";
  EXPECT_TRUE(dialogBack);
  EXPECT_EQ(com::Get(dialog, "ReturnValue").ToInt32(), 42) << "the same results as on the headless engine";
  EXPECT_EQ(com::Get(com::Get(dialog, "ClipBoard"), "Value", "donorname").ToString(), "Jane Doe");
  EXPECT_FALSE(com::Get(dialog, "IsOpen").ToBool());
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
}

}  // namespace
}  // namespace quorvane::testing
