// The real program on the desktop under a private Xvfb: the help's road (a search, a hit, the
// contents' branches, the donor list's help, a recurring gift looked up, the Benivo Manual), and the road a new user takes through the menus: Help > Contents opens the Help pane with the program's topics, a search there
// lists the topics holding its words and opens one, the pane's options menu hides it again; Help > Manage
// Benivo Addins opens the add-in manager; File > Print Preview shows the page; File > Sign Out
// shows the signed-out page, whose Sign In signs the user in again. Each step is kept as a
// picture for review (help-road-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/web_processes.h"
#include "testing/x_desktop.h"

namespace qvhlpmod::testdesktop {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;

void Keep(::Window window, const std::string& name) {
  EXPECT_TRUE(SaveShot(window, std::string(BENIVO_ARTEFACTS) + "/help-road-" + name + ".png")) << name;
}

// The colours the road reads: the Donors button's disc (the shell is ready), the page's
// background (where no Help pane stands), the search box, the pages' green button.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kPageBackground = 0xF4F7FB, kField = 0xFFFFFF, kGo = 0x1F7A4D,
                        kPaneCaption = 0x999999,  // the Help pane's caption bar
                        kSearchedWord = 0xFFFF66;  // the mark of a searched word in the pane
constexpr int kSearchBoxHeight = 80;  // the pane's search box; its button sits at its middle
// The Help pane, from the shell's right edge: its width, the first contents row's arrow, the first
// search hit, the tools' links (Current Task, Table of Contents).
constexpr int kPaneWidth = 205, kExpanderX = 8, kFirstRowY = 142, kHitX = 40, kFirstHitY = 140, kToolsY = 88,
              kCurrentTaskX = 32, kContentsLinkX = 115;
// The pane's page read for a change: the rows between the tools and the search box, and how many
// pixels a page shown anew changes at least.
constexpr int kPaneTop = 100, kPaneBottom = 300, kPageChange = 400;
// The menu bar's items and their pop-ups' items, in the shell's coordinates.
constexpr Point kFileMenu{15, 9}, kHelpMenu{51, 9}, kPrintPreview{81, 52}, kSignOut{66, 78}, kContents{99, 31},
    kManual{99, 52}, kManageAddins{141, 125};

class HelpRoad : public ProgramRoad {
 protected:
  int Width() {
    GdkPixbuf* shot = Capture(shell);
    const int width = shot ? gdk_pixbuf_get_width(shot) : 0;
    if (shot) g_object_unref(shot);
    return width;
  }
  std::uint32_t Pixel(Point at) {
    GdkPixbuf* shot = Capture(shell);
    if (!shot) return 0;
    const guchar* p = gdk_pixbuf_get_pixels(shot) + at.y * gdk_pixbuf_get_rowstride(shot) +
                      at.x * gdk_pixbuf_get_n_channels(shot);
    const std::uint32_t rgb = (p[0] << 16) | (p[1] << 8) | p[2];
    g_object_unref(shot);
    return rgb;
  }
  void Choose(Point menu, Point item) {
    Click(shell, menu);
    std::this_thread::sleep_for(800ms);
    Click(shell, item);
  }
  bool Traced(const std::string& text, std::chrono::milliseconds limit = 10s) { return program->WaitFor(text, limit); }
  // How many pixels of the shell between the two corners pass `test` (given a pixel's RGB).
  template <typename Test>
  int Pixels(Point from, Point to, Test test) {
    GdkPixbuf* shot = Capture(shell);
    if (!shot) return 0;
    int count = 0;
    for (int y = std::max(from.y, 0); y < std::min(to.y, gdk_pixbuf_get_height(shot)); ++y)
      for (int x = std::max(from.x, 0); x < std::min(to.x, gdk_pixbuf_get_width(shot)); ++x)
        count += test(gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) +
                      x * gdk_pixbuf_get_n_channels(shot));
    g_object_unref(shot);
    return count;
  }
  // Dark pixels (text), or of the links' blue.
  int DarkPixels(Point from, Point to, bool blue = false) {
    return Pixels(from, to, [blue](const guchar* p) {
      return blue ? p[2] > p[0] + 80 && p[2] > p[1] + 80 : p[0] + p[1] + p[2] < 400;
    });
  }
  // White pixels: the text of the tools' links on their grey bar (a greyed label is lighter
  // grey, not white).
  int WhitePixels(Point from, Point to) {
    return Pixels(from, to, [](const guchar* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; });
  }
  // The pane's page between its tools and its search box, pixel by pixel.
  std::vector<std::uint32_t> Pane() {
    std::vector<std::uint32_t> pixels;
    GdkPixbuf* shot = Capture(shell);
    if (!shot) return pixels;
    const int width = gdk_pixbuf_get_width(shot), height = gdk_pixbuf_get_height(shot);
    for (int y = kPaneTop; y < std::min(kPaneBottom, height); ++y)
      for (int x = std::max(width - kPaneWidth + 5, 0); x < width - 10; ++x) {
        const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) +
                          x * gdk_pixbuf_get_n_channels(shot);
        pixels.push_back((p[0] << 16) | (p[1] << 8) | p[2]);
      }
    g_object_unref(shot);
    return pixels;
  }
  // Whether the pane's page reads the same twice a moment apart: a page still being drawn, a
  // window not yet painted (black on the display) or a page about to be replaced does not.
  bool Settled(std::vector<std::uint32_t>& now) {
    std::this_thread::sleep_for(300ms);
    std::vector<std::uint32_t> again = Pane();
    const bool same = !again.empty() && again == now;
    now = std::move(again);
    return same;
  }
  // Waits until the pane shows another page than `before` and has finished drawing it: more of
  // it changes than a link's hover or a caret does.
  bool PaneChanged(const std::vector<std::uint32_t>& before, std::chrono::milliseconds limit = 15s) {
    auto differs = [&](const std::vector<std::uint32_t>& now) {
      if (now.size() != before.size()) return true;
      int changed = 0;
      for (std::size_t i = 0; i < now.size(); ++i) changed += now[i] != before[i];
      return changed > kPageChange;
    };
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(100ms)) {
      std::vector<std::uint32_t> now = Pane();
      if (!now.empty() && differs(now) && Settled(now) && differs(now)) return true;
    }
    return false;
  }
  // Whether the pane shows the table of contents as it opens: its rows' arrows one below the
  // other at the left, each apart from its topic's text, which is dark on the page's light
  // ground. A window not painted yet, the page behind the pane or a notice in the pane's place
  // has no such column.
  bool ContentsOnScreen() {
    GdkPixbuf* shot = Capture(shell);
    if (!shot) return false;
    const int width = gdk_pixbuf_get_width(shot), height = gdk_pixbuf_get_height(shot);
    auto dark = [&](int x, int y) {
      const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) +
                        x * gdk_pixbuf_get_n_channels(shot);
      return p[0] + p[1] + p[2] < 400;
    };
    const int arrow = width - kPaneWidth + kExpanderX;
    int arrows = 0, text = 0;
    bool inArrow = false, apart = arrow > 4;
    for (int y = kFirstRowY - 8; apart && y < std::min(kFirstRowY + 62, height); ++y) {
      bool mark = false;
      for (int x = arrow - 3; x <= arrow + 3; ++x) mark = mark || dark(x, y);
      for (int x = arrow + 4; x <= arrow + 9; ++x) apart = apart && !dark(x, y);
      for (int x = arrow + 10; x < width - 10; ++x) text += dark(x, y);
      arrows += mark && !inArrow;
      inArrow = mark;
    }
    g_object_unref(shot);
    return apart && arrows >= 3 && text > 200;
  }
  // Waits until the pane shows the table of contents, drawn to the end; what it shows instead
  // is kept as a picture.
  bool ContentsShown(std::chrono::milliseconds limit = 15s) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(100ms)) {
      std::vector<std::uint32_t> now = Pane();
      if (ContentsOnScreen() && Settled(now) && ContentsOnScreen()) return true;
    }
    Keep(shell, "no-contents");
    return false;
  }
  // The other top-level window the program opened, waited for.
  ::Window WaitForOther() {
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      for (const auto& top : TopLevels())
        if (top.window != shell) return top.window;
      std::this_thread::sleep_for(100ms);
    }
    return 0;
  }
  bool WaitUntilOnlyShell() {
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      if (TopLevels().size() == 1) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
};

TEST_F(HelpRoad, HelpOpensSearchesAndClosesAndSigningOutOffersTheSignInAgain) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton, {}, "150", std::string(BENIVO_ARTEFACTS) + "/help-road-no-buttons.png"));
  const int width = Width();
  const Point inPane{width - 100, 300};
  ASSERT_EQ(Pixel(inPane), kPageBackground) << "the Help pane shows before it was asked for";

  // Help > Contents: the pane opens beside the page with the table of contents.
  Choose(kHelpMenu, kContents);
  ASSERT_TRUE(Traced("Menu Item Selected = 118")) << program->Stderr();
  EXPECT_TRUE(ContentsShown()) << "the pane shows no contents\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "contents");
  EXPECT_NE(Pixel(inPane), kPageBackground) << "no Help pane beside the page";

  // A search from the pane's box lists the topics holding its words.
  auto box = WaitForColour(shell, kField, 5s, 100, 300);
  ASSERT_TRUE(box) << "the Help pane has no search box";
  Click(shell, *box);
  Type("sign in");
  const auto contentsPage = Pane();
  Click(shell, {RunEnd(shell, kField, *box) + 22, box->y + kSearchBoxHeight / 2});
  EXPECT_TRUE(PaneChanged(contentsPage)) << "the search's hits are not shown\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "search");

  // The first topic found ("Signing In and Out") opens in the pane.
  const auto hitsPage = Pane();
  Click(shell, {width - kPaneWidth + kHitX, kFirstHitY});
  EXPECT_TRUE(PaneChanged(hitsPage)) << "the topic found is not shown\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "topic");

  // The pane's options menu (the arrow at its caption's right): "Hide Help" closes it.
  Click(shell, {width - 14, 70});
  std::this_thread::sleep_for(800ms);
  Key(XK_Down);
  Key(XK_Return);
  bool hidden = false;
  for (int i = 0; i < 50 && !hidden; ++i, std::this_thread::sleep_for(100ms)) hidden = Pixel(inPane) == kPageBackground;
  Keep(shell, "hidden");
  EXPECT_TRUE(hidden) << "Hide Help left the pane";
  EXPECT_EQ(program->Stderr().find("unexpected-error"), std::string::npos) << "a page raised an error";

  // Help > Manage Benivo Addins: the add-in manager opens (saying that none are installed), and
  // its Cancel closes it.
  Choose(kHelpMenu, kManageAddins);
  ASSERT_TRUE(WaitForLoads(*program, "dialog-manage-modules.htm", 1, 15s, kPreparingToLoad)) << program->Stderr();
  const ::Window manager = WaitForOther();
  ASSERT_NE(manager, 0u) << "no add-in manager on the display";
  std::this_thread::sleep_for(1500ms);
  Keep(manager, "addins");
  Click(manager, {501, 288});
  // A click that came before the dialog's page took input under a heavy load is given again.
  if (!WaitUntilOnlyShell()) Click(manager, {501, 288});
  EXPECT_TRUE(WaitUntilOnlyShell()) << "the add-in manager stayed";

  // File > Print Preview: the page in the preview window.
  Choose(kFileMenu, kPrintPreview);
  ASSERT_TRUE(Traced("Menu Item Selected = 122")) << program->Stderr();
  const ::Window preview = WaitForWindow("Print Preview", 10s);
  ASSERT_NE(preview, 0u) << "no print preview on the display";
  std::this_thread::sleep_for(1s);
  Keep(preview, "preview");
  PressCloseBox(preview);  // its window closed, as its Close button does
  if (!WaitUntilOnlyShell()) PressCloseBox(preview);
  EXPECT_TRUE(WaitUntilOnlyShell()) << "the print preview stayed";

  // File > Sign Out, then the signed-out page's Sign In.
  Choose(kFileMenu, kSignOut);
  ASSERT_TRUE(WaitForLoads(*program, "signout.htm", 1, 15s)) << program->Stderr();
  auto signIn = WaitForColour(shell, kGo, 10s, 8, 70);
  // The modules' buttons went with the user: none of their discs is left on the toolbar.
  bool buttonsGone = false;
  for (int i = 0; i < 50 && !buttonsGone; ++i, std::this_thread::sleep_for(100ms))
    if (GdkPixbuf* shot = Capture(shell)) {
      buttonsGone = !FindColour(shot, kDonorsButton, 6);
      g_object_unref(shot);
    }
  Keep(shell, "signed-out");
  EXPECT_TRUE(buttonsGone) << "the modules' buttons stayed on the toolbar after Sign Out";
  ASSERT_TRUE(signIn) << "the signed-out page offers no Sign In";
  Click(shell, {signIn->x, signIn->y + 6});
  ASSERT_TRUE(WaitForLoads(*program, "startpage.htm", 2, 20s)) << program->Stderr();
  EXPECT_NE(WaitForWindow("Benivo (Ada)", 10s), 0u) << "the caption does not name the signed-in user";
  std::this_thread::sleep_for(1s);
  Keep(shell, "signed-in-again");
}

// The help's own road: the contents from the menu, a branch opened, a search typed in the pane and
// a hit opened, the contents again with the branch still open, and the Current Task help of the
// donor list.
TEST_F(HelpRoad, SearchesOpensAHitExpandsTheContentsAndShowsTheDonorListsHelp) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton, {}, "150", std::string(BENIVO_ARTEFACTS) + "/help-road-no-buttons.png"));
  const int width = Width();
  Choose(kHelpMenu, kContents);
  ASSERT_TRUE(ContentsShown(20s)) << "the pane shows no contents\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "road-contents");
  const Point branch{width - kPaneWidth + kExpanderX, kFirstRowY};
  // The topics are links: the links' blue below the first row only when the branch is open.
  const auto topics = [&] { return DarkPixels({branch.x, branch.y + 8}, {width - 10, branch.y + 70}, true); };
  EXPECT_LT(topics(), 20) << "the branch shows topics before it was opened";

  // The first branch's arrow opens its topics below it.
  Click(shell, branch);
  bool shown = false;
  for (auto end = std::chrono::steady_clock::now() + 10s; !shown && std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(200ms))
    shown = topics() > 100;
  Keep(shell, "road-branch-open");
  ASSERT_TRUE(shown) << "no topics shown below the opened branch\n" << program->Stderr();

  // A search typed in the pane's box: the hits, best first; the first opens.
  auto box = WaitForColour(shell, kField, 5s, 100, 300);
  ASSERT_TRUE(box) << "the Help pane has no search box";
  Click(shell, *box);
  Type("donor list");
  const auto contentsPage = Pane();
  Click(shell, {RunEnd(shell, kField, *box) + 22, box->y + kSearchBoxHeight / 2});
  ASSERT_TRUE(PaneChanged(contentsPage)) << "the search's hits are not shown\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "road-search");
  const auto hitsPage = Pane();
  Click(shell, {width - kPaneWidth + kHitX, kFirstHitY});
  ASSERT_TRUE(PaneChanged(hitsPage)) << "the hit is not shown\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "road-hit");
  EXPECT_TRUE(WaitForColour(shell, kSearchedWord, 3s)) << "the searched words are not marked in the opened hit";

  // The contents again, as they were left: the branch is still open.
  const auto hitPage = Pane();
  Click(shell, {width - kPaneWidth + kContentsLinkX, kToolsY});
  ASSERT_TRUE(PaneChanged(hitPage)) << "the contents are not shown again\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "road-contents-again");
  EXPECT_GT(topics(), 100) << "the opened branch was closed again";

  // The donor list, then the pane's Current Task: the donor list's own help.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Donors", std::string(BENIVO_ARTEFACTS) + "/help-road-no-donors.png"));
  std::this_thread::sleep_for(2500ms);
  const auto donorsPage = Pane();
  Click(shell, {width - kPaneWidth + kCurrentTaskX, kToolsY});
  EXPECT_TRUE(PaneChanged(donorsPage)) << "the donor list's help is not shown\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "road-context");
  EXPECT_EQ(program->Stderr().find("unexpected-error"), std::string::npos) << "a page raised an error";
  program->Signal(SIGTERM);
  EXPECT_EQ(program->WaitExit(10s), 0) << program->Stderr();
}

// A new user's questions: "recurring gift" typed in the pane finds the topic that says how to set
// one up, which opens with the searched words marked; Help > Benivo Manual shows the manual
// made from the help, in the PDF viewer of the guide window, not a note that it is missing.
TEST_F(HelpRoad, ARecurringGiftIsFoundAndOpenedAndTheManualIsShown) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton, {}, "150", std::string(BENIVO_ARTEFACTS) + "/help-road-no-buttons.png"));
  const int width = Width();
  Choose(kHelpMenu, kContents);
  ASSERT_TRUE(ContentsShown(20s)) << "the pane shows no contents\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  auto box = WaitForColour(shell, kField, 5s, 100, 300);
  ASSERT_TRUE(box) << "the Help pane has no search box";
  Click(shell, *box);
  Type("recurring gift");
  const auto contentsPage = Pane();
  Click(shell, {RunEnd(shell, kField, *box) + 22, box->y + kSearchBoxHeight / 2});
  ASSERT_TRUE(PaneChanged(contentsPage)) << "the search's hits are not shown\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "recurring-search");
  // The hits are links; the first is the topic.
  EXPECT_GT(DarkPixels({width - kPaneWidth + 5, kFirstHitY - 8}, {width - 10, kFirstHitY + 8}, true), 20)
      << "no hit for \"recurring gift\"";
  const auto hitsPage = Pane();
  Click(shell, {width - kPaneWidth + kHitX, kFirstHitY});
  EXPECT_TRUE(PaneChanged(hitsPage)) << "the topic is not shown\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "recurring-topic");
  EXPECT_TRUE(WaitForColour(shell, kSearchedWord, 3s)) << "the searched words are not marked in the topic";

  Choose(kHelpMenu, kManual);
  ASSERT_TRUE(Traced("Menu Item Selected = 115")) << program->Stderr();
  const ::Window manual = WaitForWindow("Benivo Manual", 10s);
  ASSERT_NE(manual, 0u) << "no manual window on the display";
  EXPECT_TRUE(Traced("webkit-pdfjs-viewer://", 15s)) << "the manual's PDF is not shown\n" << program->Stderr();
  std::this_thread::sleep_for(2500ms);
  Keep(manual, "manual");
  EXPECT_EQ(program->Stderr().find("unexpected-error"), std::string::npos) << "a page raised an error";
  PressCloseBox(manual);
  EXPECT_TRUE(WaitUntilOnlyShell()) << "the manual's window stayed";
  program->Signal(SIGTERM);
  EXPECT_EQ(program->WaitExit(10s), 0) << program->Stderr();
}

// The Help pane open when the program ends is open at the next start with the first page's
// context help in it (the program starts in context mode): the start page's topic, not the table
// of contents and not empty, however the pane's page and the first page race at start-up
// (started three times: the start page loading first left the pane empty one start in two).
TEST_F(HelpRoad, TheHelpPaneOpenAtTheEndComesBackWithTheFirstPagesContextHelp) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton, {}, "150", std::string(BENIVO_ARTEFACTS) + "/help-road-no-buttons.png"));
  const int width = Width();
  const Point inPane{width - 100, 300};
  Choose(kHelpMenu, kContents);
  ASSERT_TRUE(ContentsShown()) << "the pane shows no contents\n" << program->Stderr();
  std::this_thread::sleep_for(1s);
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    PressCloseBox(shell);
    ASSERT_EQ(program->WaitExit(10s), 0) << program->Stderr();
    program = std::make_unique<quorvane::testing::HostProcess>(home, "help-again" + std::to_string(start), "60", true);
    ASSERT_TRUE(program->WaitFor("startpage.htm", 40s)) << program->Stderr();
    shell = WaitForShell();
    ASSERT_NE(shell, 0u) << "the program did not start again";
    // The pane's page loads beside the first page; the display is read once it has.
    ASSERT_TRUE(Traced("Load complete 'res://qvapui.dll/userpanel'", 40s)) << "the pane's page did not load\n"
                                                                          << program->Stderr();
    EXPECT_TRUE(Traced("Event Fired: Key=application-contexthelp", 15s))
        << "no context help was asked for\n" << program->Stderr();
    std::this_thread::sleep_for(2500ms);
    Keep(shell, "reopened-" + std::to_string(start));
    EXPECT_NE(Pixel(inPane), kPageBackground) << "no Help pane beside the page";
    // The pane's page is there (its caption bar) with the topic's text in it, and it stays
    // there in context mode: "Current Task" greyed, "Table of Contents" a link, no contents.
    EXPECT_TRUE(WaitForColour(shell, kPaneCaption, 5s, 20)) << "the pane shows no page";
    EXPECT_GT(DarkPixels({width - 195, 110}, {width - 10, 230}), 200) << "the pane came back empty";
    EXPECT_FALSE(ContentsOnScreen()) << "the pane shows the table of contents";
    const int pane = width - kPaneWidth;
    EXPECT_LT(WhitePixels({pane + 5, kToolsY - 6}, {pane + 62, kToolsY + 6}), 5)
        << "Current Task is a link: the pane is not in context mode";
    EXPECT_GT(WhitePixels({pane + 75, kToolsY - 6}, {pane + 155, kToolsY + 6}), 20)
        << "Table of Contents is greyed: the pane shows the contents";
  }
  program->Signal(SIGTERM);
  EXPECT_EQ(program->WaitExit(10s), 0) << program->Stderr();
}

// The Help pane's web process ending (as in a crash) does not leave the pane empty: the view is
// loaded again and the contents come back, and the program goes on.
TEST_F(HelpRoad, TheHelpPaneComesBackWithItsContentsWhenItsWebProcessEnds) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton, {}, "150", std::string(BENIVO_ARTEFACTS) + "/help-road-no-buttons.png"));
  const int width = Width();
  Choose(kHelpMenu, kContents);
  ASSERT_TRUE(ContentsShown()) << "the pane shows no contents\n" << program->Stderr();
  // The pane's page is loaded again (its page's load completes once more).
  const std::string loaded = "Document complete 'res://qvapui.dll/userpanel'";
  auto loads = [&] {
    const std::string text = program->Stderr();
    std::size_t n = 0;
    for (auto at = text.find(loaded); at != std::string::npos; at = text.find(loaded, at + 1)) ++n;
    return n;
  };
  std::this_thread::sleep_for(1500ms);
  const std::size_t before = loads();
  const auto processes = testing_support::WebProcessesOf(program->Pid());
  ASSERT_FALSE(processes.empty()) << "no web process below the program";
  for (pid_t pid : processes) ::kill(pid, SIGKILL);
  bool back = false;
  for (auto end = std::chrono::steady_clock::now() + 20s; !back && std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(100ms))
    back = loads() > before;
  EXPECT_TRUE(back) << "the pane's page was not loaded again\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "after-web-process-ended");
  EXPECT_TRUE(WaitForColour(shell, kPaneCaption, 5s, 20)) << "the pane shows no page";
  EXPECT_GT(DarkPixels({width - 195, 110}, {width - 10, 230}), 200) << "the pane shows no contents";
  program->Signal(SIGTERM);
  EXPECT_EQ(program->WaitExit(10s), 0) << program->Stderr();
}

}  // namespace
}  // namespace qvhlpmod::testdesktop
