// A module's pages in the program's modal dialog, for real: the desktop back end in this
// process under the test's private Xvfb display, the host started with its shell open, and a
// module context under the module's key whose pages are copied where that context finds them
// (Cache/1033/<key> beside the program: the program's folder is the one whose pages reach it).
// The module's code reaches the host through that context and application, as in the program.
//
// For the desktop tests of module folders; the including target links quorvane_host,
// qvtestdoubles, qvhelpers, platform_gtk and bv_testing and has quorvane/tests on its include path.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
#include "helpers/helpers.h"
#include "procedures/accessors.h"
#include "win/window.h"

namespace testing_support {

struct ModulePages {
  std::string module;                // the context's key: "donor", "donation", …
  std::vector<std::string> folders;  // every file of each becomes one of the module's pages
  // Single files and where they go under the program's Cache/1033 ("provider/provider.js").
  std::vector<std::pair<std::string, std::string>> files;
};

class ModuleDialogDesktopTest : public quorvane::testing::HostFixture {
 protected:
  explicit ModuleDialogDesktopTest(ModulePages pages) : modulePages_(std::move(pages)) {}

  void SetUp() override {
    using namespace quorvane;
    HostFixture::SetUp();
    // The helper library, as the program loads it from its folder: every panel and dialog load
    // empties its control list first.
    helpers::RegisterHelperClasses(com::ClassRegistry::Instance());
    const std::filesystem::path program = std::filesystem::path(ProgramPath()).parent_path();
    const std::filesystem::path cache = program / "Cache/1033";
    pages_ = cache / modulePages_.module;
    gtk::DesktopBackEndOptions options;
    options.ownFolder = program.string();
    ASSERT_TRUE(gtk::InstallDesktopBackEnd(options)) << "no display";
    WriteIni(StandardIni("4294967295"));
    std::filesystem::create_directories(pages_);
    for (const std::string& folder : modulePages_.folders)
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::copy_file(entry.path(), pages_ / entry.path().filename());
    for (const auto& [from, to] : modulePages_.files) {
      std::filesystem::create_directories((cache / to).parent_path());
      std::filesystem::copy_file(from, cache / to);
    }
    ASSERT_EQ(InitializeApplication({ProgramPath(), ""}), com::S_OK) << ErrorReportText();
    ASSERT_EQ(CreateShellWindow(), com::S_OK) << ErrorReportText();
    ASSERT_EQ(Host().provider->StartApplication(Host().application.get()), com::S_OK);
    ASSERT_EQ(OpenShell(win::SW_SHOWNORMAL), com::S_OK) << ErrorReportText();
    quorvane::testing::desktop::WaitFor([] { return false; }, 300);
    context_ = com::MakeObject<ModuleContext>(modulePages_.module);
    context_->SetUIDebugMode(true);
    context_->SetUIDebugFolder(pages_.string());
    benivo::modQuorvane::SetApplication(Host().application);
    benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context_.get()));
  }
  void TearDown() override {
    benivo::modQuorvane::SetModuleContext(nullptr);
    benivo::modQuorvane::SetApplication(nullptr);
    quorvane::DestroyShell();
    quorvane::ResetHost();
    gtk::UninstallDesktopBackEnd();
    HostFixture::TearDown();
  }

  // Runs `play` with the script of the program dialog's page once that page has loaded and
  // shows (and `ready`, when given, holds), from a timer of whatever loop runs then: the loop of
  // the modal dialog the test opens next. The page is looked for every 50 ms from that timer and
  // never by a wait inside it, since the timer may fire inside a call the page's load is still
  // making: a wait there would hold that call, and the load with it, until the wait gave up.
  // A page not on screen within 20 s fails the test and its dialog is closed, so the test ends.
  void OnPage(std::function<void(com::Variant script)> play, std::function<bool()> ready = {}) {
    using namespace quorvane::testing::desktop;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [this, until, play = std::move(play), ready = std::move(ready), self = std::weak_ptr(poll)] {
      quorvane::Dialog& d = *quorvane::Parts().dialog;
      const bool shown = !d.Loading() && win::IsWindowVisible(quorvane::GetDialogWindow()) && (!ready || ready());
      if (!shown && std::chrono::steady_clock::now() < until) {
        Later(50, [again = self.lock()] { (*again)(); });
        return;
      }
      if (!shown) {
        ADD_FAILURE() << "the dialog's page did not load";
        com::Call(HostDialog(), "Close");
        return;
      }
      play(com::Get(HostDialog(), "Script"));
    };
    Later(100, [poll] { (*poll)(); });
  }
  com::Variant HostDialog() { return com::Get(com::Variant(com::ComPtr<com::IDispatch>(quorvane::TheShell())), "Dialog"); }

  std::filesystem::path pages_;
  com::ComPtr<quorvane::ModuleContext> context_;

 private:
  ModulePages modulePages_;
};

}  // namespace testing_support
