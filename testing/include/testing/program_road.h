// The start of a road through the real program, as the module folders' desktop tests walk it:
// somebody with a name (so the program goes past the welcome), a first start that makes the
// default database and ends by itself, the database seeded from outside, then the program
// started for the road until the module's toolbar button (the colour of its disc) is on the
// display: the toolbar can come up before the shell is open, without the modules' buttons.
// Header-only; the including target has quorvane/tests on its include path (HostProcess.h) and
// links SQLite, GTK and X11 with XTest.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HostProcess.h"
#include "testing/named_identity.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace testing_support::desktop {

class ProgramRoad : public quorvane::testing::ProgramTest {
 protected:
  // `seed`: statements run on the new database before the road's start; `runSeconds`: how long
  // the road's program lives; `missingPicture`: the path of the picture kept when a start comes
  // up without the button; `buttonRun`: the shortest row of the button's colour that counts (a
  // glyph can leave the disc's colour in short pieces).
  void StartRoad(std::uint32_t buttonColour, const std::vector<std::string>& seed, const char* runSeconds,
                 const std::string& missingPicture, int buttonRun = 6) {
    using quorvane::testing::HostProcess;
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_EQ(XTestQueryExtension(X(), &event, &error, &major, &minor), True) << "the display has no XTest";
    db = home / "data" / "Benivo" / "benivo.bds";
    benivo::testcore::NameIdentity(home, "Ada");
    {
      HostProcess first(home, "first", "6", false);
      ASSERT_TRUE(first.WaitFor("startpage.htm", 40s)) << first.Stderr();
      first.WaitExit(30s);
    }
    ASSERT_TRUE(std::filesystem::exists(db));
    for (const std::string& statement : seed) SqliteQuery(db, statement);
    for (int attempt = 0; attempt < 4 && !button; ++attempt) {
      program.reset();
      program = std::make_unique<HostProcess>(home, "road" + std::to_string(attempt), runSeconds, true);
      ASSERT_TRUE(program->WaitFor("startpage.htm", 40s)) << program->Stderr();
      shell = WaitForShell();
      ASSERT_NE(shell, 0u) << "no shell window on the display";
      button = WaitForColour(shell, buttonColour, 15s, buttonRun);
      if (!button) SaveShot(shell, missingPicture);
    }
    ASSERT_TRUE(button) << "the module's button is not on the toolbar\n" << program->Stderr();
    std::this_thread::sleep_for(1s);
  }

  static int WindowWidth(::Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(X(), window, &attributes) ? attributes.width : 0;
  }

  // Presses the toolbar button `caption` as a user does: a visible one is clicked; one the
  // window's width put under More is chosen from the More menu (More clicked, Down to its row,
  // Enter). Where the buttons are comes from the toolbar's last layout line in the trace; its
  // places are in the toolbar's page, which spans the window from its left edge, on the row of
  // the module's button. `picture` is kept when the caption is on neither.
  void PressToolbarButton(const std::string& caption, const std::string& picture) {
    ASSERT_TRUE(button) << "the road has not started";
    // The toolbar's page traces its layout a moment after it shows.
    ToolbarLayout layout;
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      layout = LastToolbarLayout(program->Stderr());
      if (layout.Names(caption)) break;
      std::this_thread::sleep_for(100ms);
    }
    // The page may be zoomed: its pixels are scaled to the window's, which it spans.
    const int windowWidth = WindowWidth(shell);
    auto across = [&](int x) { return layout.width > 0 && windowWidth > 0 ? x * windowWidth / layout.width : x; };
    for (const auto& [title, x] : layout.visible)
      if (title == caption) return Click(shell, {across(x), button->y});
    for (std::size_t row = 0; row < layout.underMore.size(); ++row) {
      if (layout.underMore[row] != caption) continue;
      ASSERT_TRUE(layout.more) << "\"" << caption << "\" is under More, but More is not shown";
      Click(shell, {across(*layout.more), button->y});
      std::this_thread::sleep_for(1500ms);  // the menu takes no keys before it is up
      for (std::size_t down = 0; down <= row; ++down) {
        Key(XK_Down);
        std::this_thread::sleep_for(300ms);
      }
      Key(XK_Return);
      return;
    }
    SaveShot(shell, picture);
    const std::string trace = program->Stderr();
    const std::size_t last = trace.rfind("Toolbar layout (");
    FAIL() << "no toolbar button \"" << caption << "\" in the toolbar's layout: "
           << (last == std::string::npos ? std::string("none traced") : trace.substr(last, trace.find('\n', last) - last));
  }

  struct ToolbarLayout {
    int width = 0;                                     // the page's width, in its own pixels
    std::vector<std::pair<std::string, int>> visible;  // title, middle across the page
    std::optional<int> more;                           // More's middle, when it shows
    std::vector<std::string> underMore;                // the titles in More's menu, in order
    bool Names(const std::string& title) const {
      return std::any_of(visible.begin(), visible.end(), [&](const auto& v) { return v.first == title; }) ||
             std::find(underMore.begin(), underMore.end(), title) != underMore.end();
    }
  };
  // The toolbar's last "Toolbar layout (W wide)|Title=x,y|...|More=x,y|Title|..." line in `trace`.
  static ToolbarLayout LastToolbarLayout(const std::string& trace) {
    ToolbarLayout layout;
    const std::string marker = "Toolbar layout (";
    const std::size_t at = trace.rfind(marker);
    if (at == std::string::npos) return layout;
    const std::size_t end = trace.find('\n', at);
    const std::string line = trace.substr(at + marker.size(), end == std::string::npos ? std::string::npos : end - at - marker.size());
    layout.width = std::atoi(line.c_str());
    std::size_t from = std::min(line.find('|'), line.size()) + 1;
    while (from <= line.size()) {
      const std::size_t bar = std::min(line.find('|', from), line.size());
      const std::string field = line.substr(from, bar - from);
      from = bar + 1;
      const std::size_t equals = field.rfind('=');
      if (equals == std::string::npos) {
        if (!field.empty()) layout.underMore.push_back(field);
        continue;
      }
      const int x = std::atoi(field.c_str() + equals + 1);
      const std::string title = field.substr(0, equals);
      if (title == "More") layout.more = x;
      else layout.visible.emplace_back(title, x);
    }
    return layout;
  }

  std::filesystem::path db;
  std::unique_ptr<quorvane::testing::HostProcess> program;
  ::Window shell = 0;
  std::optional<Point> button;  // the module's toolbar button
};

}  // namespace testing_support::desktop
