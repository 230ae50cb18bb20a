// The program on the desktop back end, on the test doubles: links and a location change to
// quorvane: addresses inside its start page go through the program's navigation, so the
// routes run and are kept in the history (a step back shows the start page again), and a
// route the provider refuses is refused as any navigation to it is: traced, not run, not kept.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/x_desktop.h"

namespace quorvane::testing {
namespace {

namespace desktop = testing_support::desktop;

constexpr const char* kStartPage = "res://providerui.dll/HTML/startpage.htm";
constexpr std::uint32_t kDonorLink = 0xc04020, kGiftLocation = 0xa0a020, kProtectedLink = 0x2040c0,
                        kBackLink = 0x20a040;

class CommandLinks : public ProgramTest {
 protected:
  std::string Trace() const { return ReadText(home / "trace.txt"); }
  bool WaitForTrace(const std::string& line, int count, std::chrono::milliseconds limit) const {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      if (Count(line) >= count) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  int Count(const std::string& line) const {
    const std::string trace = Trace();
    int n = 0;
    for (std::size_t at = trace.find(line); at != std::string::npos; at = trace.find(line, at + 1)) ++n;
    return n;
  }
  // Clicks the start page's block of that colour in the shell window.
  void ClickBlock(::Window shell, std::uint32_t colour) {
    std::optional<desktop::Point> at = desktop::WaitForColour(shell, colour, 10s);
    ASSERT_TRUE(at) << "no block of colour " << std::hex << colour << " on the start page";
    desktop::Click(shell, {at->x, at->y + 4});
  }
};

TEST_F(CommandLinks, ThePagesCommandLinksRunThroughTheProgramsNavigationAndHistory) {
  HostProcess host(home, "commands", "60", true, {"QUORVANE_TRACE_FILE=" + (home / "trace.txt").string()});
  const std::string loaded = "QUORVANE:PAGE:Load complete '" + std::string(kStartPage) + "'";
  ASSERT_TRUE(WaitForTrace(loaded, 1, 20s)) << Trace() << host.Stderr();
  const ::Window shell = desktop::WaitForShell();
  ASSERT_NE(shell, 0u);
  std::this_thread::sleep_for(1s);

  // A route the provider refuses: asked for, refused, not kept, so there is no step back.
  ClickBlock(shell, kProtectedLink);
  ASSERT_TRUE(WaitForTrace("QUORVANE:SHELL:Navigate to 'quorvane://provider/protected-area'", 1, 10s)) << Trace();
  ClickBlock(shell, kBackLink);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Count(loaded), 1) << "a refused route was kept in the history\n" << Trace();

  // A location change and a link: each route runs through the shell and is kept.
  ClickBlock(shell, kGiftLocation);
  ASSERT_TRUE(WaitForTrace("QUORVANE:SHELL:Navigate to 'quorvane://provider/new-gift?amount=25'", 1, 10s)) << Trace();
  ClickBlock(shell, kDonorLink);
  ASSERT_TRUE(WaitForTrace("QUORVANE:SHELL:Navigate to 'quorvane://provider/donor-view?id=5'", 1, 10s)) << Trace();
  // Back to the gift, then back to the start page, which loads again.
  ClickBlock(shell, kBackLink);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(Count(loaded), 1) << Trace();
  ClickBlock(shell, kBackLink);
  EXPECT_TRUE(WaitForTrace(loaded, 2, 10s)) << "the history did not lead back to the start page\n" << Trace();
  // The engine never loaded a command address itself.
  EXPECT_EQ(Trace().find("Load complete 'quorvane:"), std::string::npos) << Trace();
  EXPECT_EQ(Trace().find("Document complete 'quorvane:"), std::string::npos) << Trace();
  host.Signal(SIGTERM);
  EXPECT_EQ(host.WaitExit(10s), 0) << host.Stderr();
}

}  // namespace
}  // namespace quorvane::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new gtk::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
