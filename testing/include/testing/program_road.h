// The start of a road through the real program, as the module folders' desktop tests walk it:
// somebody with a name and the default database chosen (so the program goes past the welcome
// and the database question), a first start whose sign-in page makes that database and signs
// in, on the display, since that page's script does it, and which ends by itself, the database seeded from outside, then the program
// started for the road until the module's toolbar button (the colour of its disc) is on the
// display: the toolbar can come up before the shell is open, without the modules' buttons.
// Then the steps every road takes on its way: a page waited for, a save's row waited for, a
// link followed, a dialog waited for, an area's first record opened from its list, a page
// reached with pictures kept, a report chosen in the report chooser, a report exported as CSV.
// Header-only; the including target has quorvane/tests on its include path (HostProcess.h),
// links SQLite, GTK and X11 with XTest, and defines BENIVO_ARTEFACTS (road_pictures.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HostProcess.h"
#include "win/profile.h"
#include "testing/named_identity.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace testing_support::desktop {

class ProgramRoad : public quorvane::testing::ProgramTest {
 protected:
  // `seed`: statements run on the new database before the road's start; `runSeconds`: how long
  // the road's program lives; `missingPicture`: the path of the picture kept when a start comes
  // up without the button; `buttonRun`: the shortest row of the button's colour that counts (a
  // glyph can leave the disc's colour in short pieces); `env`: variables both starts get
  // ("LANG=en_GB.UTF-8").
  void StartRoad(std::uint32_t buttonColour, const std::vector<std::string>& seed, const char* runSeconds,
                 const std::string& missingPicture, int buttonRun = 6, const std::vector<std::string>& env = {}) {
    using quorvane::testing::HostProcess;
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_EQ(XTestQueryExtension(X(), &event, &error, &major, &minor), True) << "the display has no XTest";
    db = home / "data" / "Benivo" / "benivo.bds";
    benivo::testcore::NameIdentity(home, "Ada");
    {
      HostProcess first(home, "first", "6", true, env);
      ASSERT_TRUE(first.WaitFor("startpage.htm", 40s)) << first.Stderr();
      first.WaitExit(30s);
    }
    ASSERT_TRUE(std::filesystem::exists(db));
    // The roads' finders and pictures are laid out for a window a user has made 768 x 553 at the
    // screen's corner, as the next start restores it (the first start opens at the pages' own
    // size, which the shell's tests check).
    const std::string settings = benivo::testcore::NamedIdentityFile(home).string();
    for (const auto& [key, value] : {std::pair{"WindowX", "0"}, {"WindowY", "0"}, {"WindowWidth", "768"},
                                     {"WindowHeight", "553"}, {"State", "1"}})
      win::WritePrivateProfileString("WindowManager", key, value, settings);
    for (const std::string& statement : seed) SqliteQuery(db, statement);
    for (int attempt = 0; attempt < 4 && !button; ++attempt) {
      program.reset();
      program = std::make_unique<HostProcess>(home, "road" + std::to_string(attempt), runSeconds, true, env);
      ASSERT_TRUE(program->WaitFor("startpage.htm", 40s)) << program->Stderr();
      shell = WaitForShell();
      ASSERT_NE(shell, 0u) << "no shell window on the display";
      button = WaitForColour(shell, buttonColour, 15s, buttonRun);
      if (!button) SaveShot(shell, missingPicture);
    }
    ASSERT_TRUE(button) << "the module's button is not on the toolbar\n" << program->Stderr();
    Settle(1s);
  }

  // The display at rest (`limit` at most) after a page has loaded: the whole screen, since the
  // page may be a dialog's over the shell, and a dialog's picture can come from the shell's.
  static void Settle(std::chrono::milliseconds limit) { WaitForStill(DefaultRootWindow(X()), limit); }

  // What `sql` reads on the road's database once it reads `expected` (`limit` at most; what it
  // read last otherwise), then the display at rest (`settle` at most): after a click that saves,
  // the road goes on once the save is in the database and its window has drawn the answer,
  // instead of after a fixed pause, however long the save takes within `limit`.
  std::string WaitForAnswer(const std::string& sql, const std::string& expected, std::chrono::milliseconds settle,
                            std::chrono::milliseconds limit = 15s) {
    std::string now = SqliteQuery(db, sql);
    for (auto end = std::chrono::steady_clock::now() + limit; now != expected && std::chrono::steady_clock::now() < end;) {
      std::this_thread::sleep_for(100ms);
      now = SqliteQuery(db, sql);
    }
    Settle(settle);
    return now;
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

  // Waits for the `count`-th load of `page` in the road's trace (15 s at most), then for the
  // page to lay itself out (its picture at rest, `settle` at most).
  void WaitForPage(const std::string& page, int count = 1, std::chrono::milliseconds settle = 1500ms) {
    ASSERT_TRUE(WaitForLoads(*program, page, count, 15s)) << page << " did not load\n" << program->Stderr();
    Settle(settle);
  }

  // The dialog window `title` once its page `page` has loaded (the `count`-th load), settled.
  ::Window WaitForDialog(const std::string& title, const std::string& page, int count = 1) {
    EXPECT_TRUE(WaitForLoads(*program, page, count, 15s)) << page << "\n" << program->Stderr();
    ::Window w = WaitForWindow(title, 10s);
    Settle(1200ms);
    return w;
  }

  // The shell's button whose face is at `face` pressed, and the question `title` it asks kept as
  // the picture `picture` and answered Yes, the first of its two buttons.
  void PressAndAnswerYes(Point face, const std::string& title, const std::string& picture) {
    Click(shell, {face.x, face.y + 6});
    const auto ask = WaitForNamedWindow(title, 10s);
    ASSERT_TRUE(ask) << "no question before the delete\n" << program->Stderr();
    std::this_thread::sleep_for(500ms);
    Keep(ask->window, picture);
    Click(ask->window, {ask->width / 4, ask->height - 16});
  }

  // Where a link is pressed: just above its underline (the run of its colour), into its text.
  static Point OnLink(Point underline, int across = 4) { return {underline.x + across, underline.y - 3}; }

  // The `index`-th link (from 0) of colour `rgb` in the shell's page, below the bars, pressed;
  // then the `count`-th load of `page`, where it leads.
  void FollowLink(std::uint32_t rgb, std::size_t index, const std::string& page, int count = 1) {
    const auto links = Runs(shell, rgb, 8, kBelowBars);
    ASSERT_GT(links.size(), index) << "the page shows " << links.size() << " links\n" << program->Stderr();
    Click(shell, OnLink(links[index]));
    ASSERT_NO_FATAL_FAILURE(WaitForPage(page, count));
  }

  // The dialog titled `title` open (`limit` at most) and its page given `settle` to load, into
  // `dialog`; when it does not open, the shell's picture is kept as `missing` and the test fails.
  void WaitForDialog(const std::string& title, const std::string& missing, NamedWindow& dialog,
                     std::chrono::milliseconds limit = 15s, std::chrono::milliseconds settle = 1500ms) {
    const auto opened = WaitForNamedWindow(title, limit);
    if (!opened) Keep(shell, missing);
    ASSERT_TRUE(opened) << "the dialog \"" << title << "\" did not open\n" << program->Stderr();
    dialog = *opened;
    std::this_thread::sleep_for(settle);
  }

  // The words after `marker` on the last line of the trace that holds it ("" when none does).
  static std::string LastTraced(const std::string& trace, const std::string& marker) {
    const std::size_t at = trace.rfind(marker);
    if (at == std::string::npos) return {};
    std::string line = trace.substr(at + marker.size(), trace.find('\n', at) - at - marker.size());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  // The report chooser a page's "Reports…" opened for `kind` (one record, or a list of them),
  // once its page has traced the reports it offers (kept as `picture`); answers its window.
  ::Window WaitForReportChooser(const std::string& kind, bool list, const std::string& picture) {
    NamedWindow dialog{};
    WaitForDialog("Reports", picture + "-missing.png", dialog);
    if (::testing::Test::HasFatalFailure()) return 0;
    const std::string marker = "Report chooser (" + kind + (list ? ", list): " : ", one): ");
    EXPECT_TRUE(program->WaitFor(marker, 15s)) << program->Stderr();
    Keep(dialog.window, picture + ".png");
    return dialog.window;
  }

  // On a gift's edit page: "Choose the donor…" (or "Change the donor…", the page's one button of
  // the colour `button`), the donors' Find a Donor dialog, `name` typed and found, the first donor
  // found chosen; back on the page. The dialog is kept as <prefix>-find-donor.png. `fromY`: the
  // button is the first of its colour at or below it.
  void ChooseTheDonor(std::uint32_t button, const std::string& name, const std::string& prefix, int fromY = kBelowBars) {
    auto choose = WaitForColour(shell, button, 10s, 8, fromY);
    ASSERT_TRUE(choose) << "the gift's page offers no donor to choose\n" << program->Stderr();
    Click(shell, {choose->x + 4, choose->y + 6});
    const ::Window find = WaitForWindow("Find a Donor", 15s);
    if (!find) Keep(shell, prefix + "-no-find-donor.png");
    ASSERT_NE(find, 0u) << "no Find a Donor dialog\n" << program->Stderr();
    std::this_thread::sleep_for(1500ms);
    Click(find, {245, 53});  // the name's field, under the dialog's heading
    Type(name);
    Key(XK_Return);
    std::this_thread::sleep_for(1500ms);
    Keep(find, prefix + "-find-donor.png");
    Click(find, {115, 78});  // the first donor found, under the name's field
    std::this_thread::sleep_for(300ms);
    Key(XK_Return);
    std::this_thread::sleep_for(1500ms);
  }

  // `words` typed into the chooser's Find field (clicked first: a window opened from the
  // keyboard need not have it) and Return: the report `key` shown, over the records its page
  // counts (`count`, as "2 records").
  void RunFromChooser(::Window chooser, const std::string& words, const std::string& key, const std::string& count,
                      const std::string& picture) {
    Click(chooser, {270, 79});
    Type(words);
    std::this_thread::sleep_for(800ms);
    Keep(chooser, picture + "-found.png");
    Key(XK_Return);
    const std::string shown = "Report shown: " + key + ", ";
    const bool reached = program->WaitFor(shown, 20s);
    std::this_thread::sleep_for(2s);
    Keep(shell, picture + ".png");
    ASSERT_TRUE(reached) << program->Stderr();
    EXPECT_EQ(LastTraced(program->Stderr(), shown), count);
  }

  // The first record of an area's list opened as a user opens it: the area's toolbar button at
  // `areaButton`, its overview (<area>-overview.htm) and the overview's first link of colour
  // `link` ("Find …"), the list (<area>-view.htm), whose picture is kept as `listPicture`, and
  // the list's first record (the first run of `record`'s colour), whose page
  // (details-<area>.htm) is given a moment to lay out. `visit`: the how-manieth time the
  // overview and the record's page load on this road.
  void OpenFirstRecord(Point areaButton, const std::string& area, std::uint32_t link, std::uint32_t record,
                       const std::string& listPicture, int visit = 1) {
    Click(shell, areaButton);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(area + "-overview.htm", visit));
    const auto find = WaitForColour(shell, link, 10s, 8, kBelowBars);
    ASSERT_TRUE(find) << "the " << area << " overview shows no link\n" << program->Stderr();
    Click(shell, OnLink(*find, 0));
    ASSERT_NO_FATAL_FAILURE(WaitForPage(area + "-view.htm"));
    const auto listed = WaitForColour(shell, record, 10s, 8, kBelowBars);
    Keep(shell, listPicture);
    ASSERT_TRUE(listed) << "the " << area << " list shows no records\n" << program->Stderr();
    Click(shell, OnLink(*listed));
    ASSERT_NO_FATAL_FAILURE(WaitForPage("details-" + area + ".htm", visit, 2s));
  }

  // A report's rows written as CSV the way a user exports them: the report page's Export CSV…
  // at `exportAt`, the export page's file name at `nameAt` replaced by `file`, Return, the
  // picture `picture` kept, the message box that says so closed; the file's text ("" with a
  // failure when no file was written).
  std::string ExportReportCsv(Point exportAt, Point nameAt, const std::filesystem::path& file, const std::string& picture) {
    Click(shell, exportAt);
    EXPECT_TRUE(WaitForLoads(*program, "export.htm", 1, 15s)) << program->Stderr();
    Settle(1500ms);
    Click(shell, nameAt);
    SelectAll();
    Type(file.string());
    Key(XK_Return);
    std::this_thread::sleep_for(2s);
    Keep(shell, picture);
    Key(XK_Return);
    std::this_thread::sleep_for(1s);
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in) << "no exported file\n" << program->Stderr();
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The SmartLists button (the road's module button): the saved lists (list-overview.htm), kept
  // as `listsPicture`, and "Open" on the first list, the first button of colour `open` below
  // New SmartList (of colour `create`); the list's page (list-browse-list.htm) kept as `picture`.
  void OpenSavedList(std::uint32_t create, std::uint32_t open, const std::string& listsPicture, const std::string& picture) {
    Click(shell, *button);
    ASSERT_NO_FATAL_FAILURE(WaitForPage("list-overview.htm"));
    Keep(shell, listsPicture);
    const auto made = WaitForColour(shell, create, 10s, 8, kBelowBars);
    ASSERT_TRUE(made) << "the lists page has no New SmartList\n" << program->Stderr();
    const auto list = WaitForColour(shell, open, 10s, 8, made->y + 24);
    ASSERT_TRUE(list) << "the saved list is not among the lists\n" << program->Stderr();
    Click(shell, {list->x, list->y + 6});
    ASSERT_NO_FATAL_FAILURE(WaitForPage("list-browse-list.htm", 1, 2s));
    Keep(shell, picture);
  }

  // Waits (`limit` at most) for the first load of `page`, which the last press leads to, then
  // keeps the shell's picture as `picture` either way, and the whole display's as
  // `missingScreen` when the page did not come; the test fails then, saying `what` did not reach it.
  void ReachPage(const std::string& page, std::chrono::milliseconds limit, const std::string& picture,
                 const std::string& missingScreen, const std::string& what) {
    const bool reached = WaitForLoads(*program, page, 1, limit);
    Settle(2s);
    Keep(shell, picture);
    if (!reached) Keep(DefaultRootWindow(X()), missingScreen);
    ASSERT_TRUE(reached) << what << " did not reach " << page << "\n" << program->Stderr();
  }

  // Like ReachPage, for a page reached through another: the first load of `via`, then its first
  // link of colour `rgb` pressed, which leads to `page`.
  void ReachPageThrough(const std::string& via, std::uint32_t rgb, const std::string& page,
                        std::chrono::milliseconds limit, const std::string& picture, const std::string& missingScreen,
                        const std::string& what) {
    ASSERT_NO_FATAL_FAILURE(ReachPage(via, limit, picture, missingScreen, what));
    const auto link = WaitForColour(shell, rgb, 10s, 8, kBelowBars);
    ASSERT_TRUE(link) << via << " shows no link\n" << program->Stderr();
    Click(shell, OnLink(*link));
    ASSERT_NO_FATAL_FAILURE(ReachPage(page, 15s, picture, missingScreen, what));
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
    std::string line = trace.substr(at + marker.size(), end == std::string::npos ? std::string::npos : end - at - marker.size());
    // The trace's lines may end with a carriage return, which is no part of the last title.
    if (!line.empty() && line.back() == '\r') line.pop_back();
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
