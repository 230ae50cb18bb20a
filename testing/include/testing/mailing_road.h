// The steps of a road through a mailing in the real program, on top of ProgramRoad: a saved
// SmartList opened from the SmartLists button, its "Send mail", a button of the letter's row on
// the options page, the pages' green buttons, the print dialog's file printer with the PDF it
// writes moved among the artefacts, and a changed letter kept, previewed and printed.
// Header-only, with the includes of program_road.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/command_output.h"
#include "testing/program_road.h"

namespace testing_support::desktop {

class MailingRoad : public ProgramRoad {
 protected:
  // The SmartLists button's disc, the pages' green buttons and blue links.
  static constexpr std::uint32_t kSievraButton = 0xC2553F, kGo = 0x1f7a4d, kAction = 0x2a4d9b;

  // The road's program has the test's folder as its home, so that the print dialog's "Print to
  // File" (the documents folder, else the home) writes there and never into the tester's own.
  void StartRoad(std::uint32_t buttonColour, const std::vector<std::string>& seed, const char* runSeconds,
                 const std::string& missingPicture, int buttonRun = 6, std::vector<std::string> env = {}) {
    env.push_back("HOME=" + home.string());
    ProgramRoad::StartRoad(buttonColour, seed, runSeconds, missingPicture, buttonRun, env);
  }

  // The file printer's PDF: where the print dialog's "Print to File" writes it (the home, the
  // program's folder or the working folder; written after `since`, not among the artefacts),
  // moved among the artefacts as `name`.
  std::filesystem::path TakePdf(const std::string& name, std::filesystem::file_time_type since) {
    using namespace std::chrono_literals;
    for (int wait = 0; wait < 60; ++wait) {
      std::this_thread::sleep_for(500ms);
      for (const std::filesystem::path& folder :
           {home, std::filesystem::current_path(), std::filesystem::path(QUORVANE_EXE).parent_path()}) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
          if (it->path().extension() != ".pdf" || std::filesystem::file_size(it->path(), ec) == 0 ||
              it->path().string().rfind(BENIVO_ARTEFACTS, 0) == 0 || std::filesystem::last_write_time(it->path(), ec) < since)
            continue;
          std::this_thread::sleep_for(1s);
          const std::filesystem::path kept = std::string(BENIVO_ARTEFACTS) + "/" + name;
          std::filesystem::copy_file(it->path(), kept, std::filesystem::copy_options::overwrite_existing);
          std::filesystem::remove(it->path());
          return kept;
        }
      }
    }
    return {};
  }
  // The desktop's print dialog: the file printer (the only one here), then Print.
  bool PrintToFile(const std::string& picture) {
    using namespace std::chrono_literals;
    const auto print = WaitForNamedWindow("Print", 15s);
    if (!print) return false;
    std::this_thread::sleep_for(2s);
    Click(print->window, {80, 86});
    std::this_thread::sleep_for(1s);
    Keep(print->window, picture);
    Click(print->window, {580, 486});
    return true;
  }
  // The saved SmartList, the first on the lists' page, opened from the SmartLists button.
  bool OpenTheList(quorvane::testing::HostProcess& road) {
    using namespace std::chrono_literals;
    Click(shell, *button);
    if (!WaitForLoads(road, "list-overview.htm", 1, 15s)) return false;
    Settle(1500ms);
    auto create = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
    if (!create) return false;
    auto open = WaitForColour(shell, kAction, 10s, 8, create->y + 24);
    if (!open) return false;
    Click(shell, {open->x, open->y + 6});
    if (!WaitForLoads(road, "list-browse-list.htm", 1, 15s)) return false;
    Settle(2s);
    return true;
  }
  // The saved list's "Send mail" (its first command): the letters' options page.
  void SendMailOnTheList(quorvane::testing::HostProcess& road) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(OpenTheList(road)) << road.Stderr();
    const auto links = Runs(shell, kAction, 8, kBelowBars);
    ASSERT_FALSE(links.empty()) << "the list offers no mailing commands\n" << road.Stderr();
    Click(shell, {links[0].x + 4, links[0].y - 3});
    ASSERT_TRUE(WaitForLoads(road, "mailing-edit-options.htm", 1, 20s)) << road.Stderr();
    Settle(2s);
  }
  // The `nth` button of the letter's row on the options page (Choose a letter, Letter library,
  // Read the letter, Change it for this mailing), reached with Tab from the page's heading; then
  // the `count`-th load of `page`.
  void PressLetterButton(int nth, const std::string& page, int count) {
    Click(shell, {450, kBelowBars + 50});
    for (int i = 0; i < nth; ++i) Key(XK_Tab);
    Key(XK_space);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(page, count));
  }
  // The page's first green button; then the `loads`-th load of `page` unless it is null.
  bool ClickGreen(quorvane::testing::HostProcess& road, const char* page, int loads) {
    using namespace std::chrono_literals;
    const auto go = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
    if (!go) return false;
    Click(shell, {go->x + 4, go->y + 4});
    return !page || WaitForLoads(road, page, loads, 20s);
  }
  // On the letter library's page: the letter found by `words` taken (the options page's second
  // load).
  void TakeTheLibraryLetter(quorvane::testing::HostProcess& road, const std::string& words) {
    using namespace std::chrono_literals;
    Type(words);
    Key(XK_Return);
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(ClickGreen(road, "mailing-edit-options.htm", 2)) << road.Stderr();
    Settle(2s);
  }
  // On the page that changes the letter for the mailing: the letter's text emptied (the library's
  // donor letter has two lines); `use` is where "Use in this mailing" is.
  void EmptyTheLetter(quorvane::testing::HostProcess& road, Point& use) {
    using namespace std::chrono_literals;
    const auto found = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
    ASSERT_TRUE(found) << road.Stderr();
    use = *found;
    Click(shell, {use.x, use.y + 205});  // on the letter's second, last line, in the editor below
    Key(XK_End);
    for (int i = 0; i < 80; ++i) Key(XK_BackSpace);
  }
  // The letter changed on its page kept in the mailing ("Use in this mailing"): the `loads`-th
  // load of the options page.
  void UseTheLetter(quorvane::testing::HostProcess& road, int loads) {
    using namespace std::chrono_literals;
    const auto use = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
    ASSERT_TRUE(use);
    Click(shell, {use->x, use->y + 4});
    ASSERT_TRUE(WaitForLoads(road, "mailing-edit-options.htm", loads, 20s)) << road.Stderr();
    Settle(2s);
  }
  // From the options page: the letters prepared and previewed (`prefix`-preview.png), then one
  // copy printed to the file printer; `text` is the PDF's text (`prefix`-letters.pdf).
  void PreviewAndPrintTheLetters(quorvane::testing::HostProcess& road, const std::string& prefix, std::string& text) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(ClickGreen(road, "mailing-preview.htm", 1)) << road.Stderr();
    Settle(3s);
    Keep(shell, prefix + "-preview.png");
    ASSERT_TRUE(ClickGreen(road, "mailing-produce.htm", 1)) << road.Stderr();
    Settle(2s);
    ASSERT_TRUE(ClickGreen(road, nullptr, 0));
    ASSERT_TRUE(WaitForNamedWindow("Print Mailing", 15s)) << road.Stderr();
    std::this_thread::sleep_for(1500ms);
    const auto printed = std::filesystem::file_time_type::clock::now();
    Key(XK_Return);
    ASSERT_TRUE(PrintToFile(prefix + "-print-dialog.png")) << road.Stderr();
    const auto letters = TakePdf(prefix + "-letters.pdf", printed);
    ASSERT_FALSE(letters.empty()) << "no PDF of the letters: " << road.Stderr();
    text = testing_support::CommandOutput("pdftotext '" + letters.string() + "' -");
  }
};

}  // namespace testing_support::desktop
