// The real program on the desktop under a private Xvfb, on the smart list road: the Sievra
// button, "New SmartList", "Donors" for "What do you want to list?", "Add New Criteria" with a
// last name given in the criterion editor's text panel, "Save SmartList" with a name, the list
// among the saved lists, "Open" showing the one donor its criterion finds (and not the others);
// the criteria page's navigation bar shows its "Next >". A second road builds a list by state
// (the checked list, its box ticked with the mouse) and one by a gift's amount (the amount
// panel), previews them (also before any criterion), saves and opens the first and opens a donor
// from its rows; bad input in the amount and date panels is answered in words. A third leaves the builder through the toolbar
// (the Donors button) and starts a new list afterwards. The batch-update roads change a list's
// donors, and leave the one another program holds, named on the page, with the history of the
// others shown. Another deletes a list's donors from the data-management page. A saved list of donations,
// its payments numbered ahead of the gifts, opens the gift or pledge of a row's payment. Each step is kept as a picture for
// review (sievra-*.png among the test's artefacts). The database is the default one the program
// makes on its first start, with donors put into it between two runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "datastore/DataStoreJet.h"
#include "gui_env.h"
#include "host/Application.h"
#include "procedures/accessors.h"
#include "testing/lock_holder_process.h"
#include "testing/named_identity.h"
#include "testing/sqlite_query.h"
#include "testing/program_road.h"
#include "testing/x_desktop.h"

namespace sievra::testdesktop {
namespace {

using quorvane::testing::HostProcess;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

void Keep(::Window window, const std::string& name) {
  EXPECT_TRUE(SaveShot(window, std::string(BENIVO_ARTEFACTS) + "/" + name)) << name;
}

// The rows of pixels at or below `fromY` holding a run of the colour at least `minRun` long,
// each band of neighbouring rows counted once (the rules between a table's rows).
int Rules(::Window window, std::uint32_t rgb, int minRun, int fromY) {
  GdkPixbuf* shot = Capture(window);
  if (!shot) return -1;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int count = 0;
  bool inRule = false;
  for (int y = fromY; y < gdk_pixbuf_get_height(shot); ++y) {
    const guchar* line = gdk_pixbuf_get_pixels(shot) + y * stride;
    int run = 0, longest = 0;
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = line + x * channels;
      run = p[0] == r && p[1] == g && p[2] == b ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    const bool found = longest >= minRun;
    if (found && !inRule) ++count;
    inRule = found;
  }
  g_object_unref(shot);
  return count;
}

// The rows of pixels at or below `fromY` where the rules of `Rules` begin.
std::vector<int> RuleRows(::Window window, std::uint32_t rgb, int minRun, int fromY) {
  std::vector<int> rows;
  GdkPixbuf* shot = Capture(window);
  if (!shot) return rows;
  for (auto at = FindColour(shot, rgb, minRun, fromY); at; at = FindColour(shot, rgb, minRun, at->y + 3))
    if (rows.empty() || at->y > rows.back() + 2) rows.push_back(at->y);
  g_object_unref(shot);
  return rows;
}

// A click, and at once another at the same place.
void DoubleClick(::Window window, Point at) {
  Click(window, at);
  std::this_thread::sleep_for(50ms);
  XTestFakeButtonEvent(X(), 1, True, CurrentTime);
  XFlush(X());
  std::this_thread::sleep_for(40ms);
  XTestFakeButtonEvent(X(), 1, False, CurrentTime);
  XFlush(X());
}

// The statements that put donors into the database: each entry the values of `columns`, after
// which every donor is kept, a donor (not an affiliate) of the first profile.
std::vector<std::string> DonorRows(std::initializer_list<const char*> donors, const std::string& columns) {
  std::vector<std::string> out;
  for (const char* donor : donors)
    out.push_back("INSERT INTO donor_donors (" + columns + ", deleted, entitytype, profile) VALUES (" + donor + ", 0, 0, 0)");
  return out;
}

// The colours the road clicks and reads: the Sievra and Donors buttons' discs, the pages' green
// and blue buttons, fields, the rules between a table's rows, the pages' error text.
constexpr std::uint32_t kSievraButton = 0xC2553F, kDonorsButton = 0xD9A441, kGo = 0x1f7a4d, kAction = 0x2a4d9b,
                        kField = 0xffffff, kRule = 0xdde3ee, kError = 0xa00000, kDonorLabel = 0x5972b7;
constexpr std::uint32_t kListFrame = 0xa0a0a0;  // the criterion editor's checked list's frame
constexpr std::uint32_t kBrowseBar = 0xdde4f0;  // the donor pages' bars
constexpr std::uint32_t kHeading = 0xeef2f8;  // the batch updates' table headings, below which the choices start
constexpr int kBelowBars = 70;  // below the toolbar, in the page
constexpr std::uint32_t kPreviewTab = 0xe8ecf2;  // a preview tab other than the one shown

class SievraDesktop : public ProgramRoad {
 protected:
  // The program started on the default database with three donors in it, its shell on the
  // display and the Sievra button on the toolbar.
  void StartWithDonors() {
    const std::vector<std::string> donors = DonorRows(
        {"'Lovelace, Ada', 'Ada', 'Lovelace'", "'Hopper, Grace', 'Grace', 'Hopper'", "'Turing, Alan', 'Alan', 'Turing'"},
        "display, fname, lname");
    StartRoad(kSievraButton, donors, "150", std::string(BENIVO_ARTEFACTS) + "/sievra-start-without-buttons.png");
    ASSERT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) FROM donor_donors WHERE deleted = 0"), "3");
  }

  // How many times the page has loaded so far.
  int Seen(const std::string& page) { return Loads(program->Stderr(), page); }

  // The `n`-th preview the records page traced for the tab `tab` (15 s at most): the record's id
  // and the words the tab shows ("7: Lovelace, Ada …"), "" when it did not come.
  std::string WaitForPreview(const std::string& tab, int n) {
    const std::string marker = "SmartList preview (" + tab + ", ";
    for (auto until = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(200ms)) {
      const std::string trace = program->Stderr();
      std::size_t at = std::string::npos, from = 0;
      int seen = 0;
      while (seen < n && (at = trace.find(marker, from)) != std::string::npos) {
        ++seen;
        from = at + marker.size();
      }
      if (seen < n) continue;
      std::string line = trace.substr(from, trace.find('\n', from) - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t close = line.find("): ");
      return close == std::string::npos ? line : line.substr(0, close) + ": " + line.substr(close + 3);
    }
    return {};
  }
  // The middles of the preview pane's tabs that are not the one shown, left to right, along the
  // strip below `fromY` (a row of their top padding, where no letter splits them).
  std::vector<Point> OtherPreviewTabs(int fromY) {
    const auto top = WaitForColour(shell, kPreviewTab, 10s, 20, fromY);
    if (!top) return {};
    return ButtonsOfColour(shell, kPreviewTab, top->y, top->y + 2, 20, 3);
  }

  // In the criteria dialog: the criterion `name` chosen in the list at its top (its first
  // letters typed into it, without a blank: the space bar opens the list), the keyboard then in
  // the criterion's first input.
  void ChooseCriterion(::Window dialog, const std::string& name) {
    Click(dialog, {200, 35});
    std::this_thread::sleep_for(700ms);
    Key(XK_Escape);  // the list's pop-up closes; the list keeps the keyboard
    Type(name);
    std::this_thread::sleep_for(1s);
    Key(XK_Tab);
    std::this_thread::sleep_for(500ms);
  }

  // "Add New Criteria" (the criteria page's first blue button): the criteria dialog, waited for.
  ::Window OpenCriteriaDialog(const std::string& picture) {
    const int before = Loads(program->Stderr(), "list-dialog-filters.htm", kPreparingToLoad);
    auto add = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
    Keep(shell, picture);
    EXPECT_TRUE(add) << "the criteria page has no Add New Criteria";
    if (!add) return 0;
    Click(shell, {add->x, add->y + 6});
    if (!WaitForLoads(*program, "list-dialog-filters.htm", before + 1, 15s, kPreparingToLoad)) return 0;
    const ::Window dialog = WaitForDialog();
    std::this_thread::sleep_for(2s);
    return dialog;
  }

  // OK in the criteria dialog with input it must refuse: its answer in words (the page's error
  // text beside its red bar) is shown.
  void ExpectRefused(::Window dialog, const std::string& picture, const char* what) {
    ASSERT_NO_FATAL_FAILURE(PressOk(dialog));
    std::this_thread::sleep_for(1s);
    Keep(dialog, picture);
    EXPECT_TRUE(WaitForColour(dialog, kError, 3s, 3)) << what << " is not answered";
  }

  // The dialog's OK (its green button).
  void PressOk(::Window dialog) {
    auto ok = WaitForColour(dialog, kGo, 10s, 8);
    ASSERT_TRUE(ok) << "the dialog has no OK";
    Click(dialog, {ok->x, ok->y + 6});
  }

  // "Save SmartList" (the criteria page's green button): the save dialog, the name typed over
  // the one it offers, Save.
  void SaveListAs(const std::string& listName) {
    const int before = Loads(program->Stderr(), "list-dialog-save.htm", kPreparingToLoad);
    auto saveList = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
    ASSERT_TRUE(saveList) << program->Stderr();
    Click(shell, {saveList->x, saveList->y + 6});
    ASSERT_TRUE(WaitForLoads(*program, "list-dialog-save.htm", before + 1, 15s, kPreparingToLoad)) << program->Stderr();
    const ::Window dialog = WaitForDialog();
    ASSERT_NE(dialog, 0u);
    std::this_thread::sleep_for(2s);
    auto name = WaitForColour(dialog, kField, 10s, 150);
    ASSERT_TRUE(name);
    Click(dialog, {name->x, name->y + 6});
    Key(XK_a, true);
    Type(listName);
    ASSERT_NO_FATAL_FAILURE(PressOk(dialog));
  }

  // From the criteria page, "Next >" (the green button along its foot): the preview, waited for.
  void Preview(const std::string& picture) {
    const int before = Seen("list-process-builder-preview.htm");
    int height = 0;
    if (GdkPixbuf* shot = Capture(shell)) {
      height = gdk_pixbuf_get_height(shot);
      g_object_unref(shot);
    }
    auto next = WaitForColour(shell, kGo, 5s, 8, height - 100);
    ASSERT_TRUE(next) << "the criteria page has no Next >";
    Click(shell, {next->x, next->y + 6});
    ASSERT_TRUE(WaitForLoads(*program, "list-process-builder-preview.htm", before + 1, 15s)) << program->Stderr();
    Settle(1500ms);
    Keep(shell, picture);
  }

  // The toolbar's Back: its first button, at the toolbar's left end on the Donors button's row.
  void Back(const std::string& page) {
    const int before = Seen(page);
    auto donors = WaitForColour(shell, kDonorsButton, 5s, 6);
    ASSERT_TRUE(donors);
    Click(shell, {40, donors->y});
    ASSERT_TRUE(WaitForLoads(*program, page, before + 1, 15s)) << program->Stderr();
    Settle(1500ms);
  }

  // The program's dialog window (a top-level window other than the shell), waited for.
  ::Window WaitForDialog() {
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      for (const auto& top : TopLevels())
        if (top.window != shell) return top.window;
      std::this_thread::sleep_for(100ms);
    }
    return 0;
  }

  // From the Sievra button: the overview, "New SmartList", "Donors" in "What do you want to
  // list?" (the first type offered), OK; ends on the criteria page. Pictures are kept as
  // <prefix>-*.png.
  void StartADonorList(const std::string& prefix) {
    const int overviews = Seen("list-overview.htm") + 1, criteria = Seen("list-process-builder-add-criteria.htm") + 1;
    const int asks = Loads(program->Stderr(), "list-dialog-content-type.htm", kPreparingToLoad) + 1;
    Click(shell, *button);
    ASSERT_TRUE(WaitForLoads(*program, "list-overview.htm", overviews, 15s)) << program->Stderr();
    Settle(1500ms);
    auto create = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
    Keep(shell, prefix + "-overview.png");
    ASSERT_TRUE(create) << "the overview has no New SmartList\n" << program->Stderr();
    Click(shell, {create->x, create->y + 6});

    const bool asked = WaitForLoads(*program, "list-dialog-content-type.htm", asks, 15s, kPreparingToLoad);
    const ::Window dialog = asked ? WaitForDialog() : 0;
    if (!dialog) Keep(shell, prefix + "-no-content-type.png");
    ASSERT_TRUE(asked && dialog) << "\"What do you want to list?\" did not open\n" << program->Stderr();
    std::this_thread::sleep_for(2s);
    auto ok = WaitForColour(dialog, kGo, 10s, 8);
    Keep(dialog, prefix + "-content-type.png");
    ASSERT_TRUE(ok) << "the content type has no OK\n" << program->Stderr();
    Click(dialog, {ok->x, ok->y + 6});
    ASSERT_TRUE(WaitForLoads(*program, "list-process-builder-add-criteria.htm", criteria, 15s)) << program->Stderr();
    Settle(1500ms);
    // The navigation bar along the foot of the page shows its "Next >" (it was left blank when
    // the page before had no bar).
    int height = 0;
    if (GdkPixbuf* shot = Capture(shell)) {
      height = gdk_pixbuf_get_height(shot);
      g_object_unref(shot);
    }
    EXPECT_TRUE(WaitForColour(shell, kGo, 5s, 8, height - 100)) << "the criteria page's navigation bar is empty";
  }

  // "Next >" along the page's foot; then, unless `page` is null, its `seen`-th load waited for.
  void PressNext(const char* page, int seen) {
    int height = 0;
    if (GdkPixbuf* shot = Capture(shell)) {
      height = gdk_pixbuf_get_height(shot);
      g_object_unref(shot);
    }
    auto at = WaitForColour(shell, kGo, 5s, 8, height - 100);
    ASSERT_TRUE(at) << "no Next >";
    Click(shell, {at->x, at->y + 6});
    if (page) {
      ASSERT_TRUE(WaitForLoads(*program, page, seen, 15s)) << program->Stderr();
    }
    std::this_thread::sleep_for(1500ms);
  }

  // From the Sievra button: the overview's "Batch Updates" (the blue button after "Manage
  // SmartLists"), "Add to a Group" (the first choice, below the DONORS heading of the table),
  // Next: the list choice, with no list yet.
  void ChooseAddToAGroup(const std::string& prefix) {
    ASSERT_NO_FATAL_FAILURE(ChooseUpdate(prefix, 0, 1));
    ASSERT_NO_FATAL_FAILURE(PressNext("manage-batchupdates-select-smartlist.htm", 1));
    Keep(shell, prefix + "-no-list.png");
  }
  // From the Sievra button (the `visit`-th time): the overview's "Batch Updates", and the update
  // `downs` below "Add to a Group" chosen by the arrow keys; Next is the caller's.
  void ChooseUpdate(const std::string& prefix, int downs, int visit) {
    Click(shell, *button);
    ASSERT_TRUE(WaitForLoads(*program, "list-overview.htm", visit, 15s)) << program->Stderr();
    Settle(1500ms);
    auto manage = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
    ASSERT_TRUE(manage);
    Click(shell, {RunEnd(shell, kAction, *manage) + 40, manage->y + 6});
    ASSERT_TRUE(WaitForLoads(*program, "manage-batchupdates.htm", visit, 15s)) << program->Stderr();
    Settle(1500ms);
    Keep(shell, prefix + "-choice.png");
    auto group = WaitForColour(shell, kHeading, 5s, 100, kBelowBars);
    ASSERT_TRUE(group) << "no updates on the page";
    Click(shell, {group->x - 60, group->y + 34});
    for (int i = 0; i < downs; ++i) Key(XK_Down);
    std::this_thread::sleep_for(500ms);
  }

  // `text` typed into the update page's first field, then Next: the page answers in words (`what`
  // names the refusal in a failure). The field, to type into again.
  std::optional<Point> TypedAndRefused(const std::string& text, const std::string& picture, const std::string& what) {
    auto field = WaitForColour(shell, kField, 5s, 300, kBelowBars);
    EXPECT_TRUE(field) << "the update has no field";
    if (!field) return field;
    Click(shell, {field->x, field->y + 6});
    Type(text);
    PressNext(nullptr, 0);
    Keep(shell, picture);
    EXPECT_TRUE(WaitForColour(shell, kError, 3s, 3, kBelowBars)) << what << " is not answered";
    return field;
  }

  // The update's question (its window titled `title`) answered Yes: the update runs, and the page
  // then shows no error.
  void AnswerYes(const char* title, const std::string& askPicture, const std::string& donePicture) {
    const auto ask = WaitForNamedWindow(title, 5s);
    ASSERT_TRUE(ask) << "the update does not ask before it runs\n" << program->Stderr();
    std::this_thread::sleep_for(500ms);
    Keep(ask->window, askPicture);
    Click(ask->window, {ask->width / 4, ask->height - 16});
    std::this_thread::sleep_for(2s);
    Keep(shell, donePicture);
    EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the update shows an error";
  }

  // The `index`-th button (from 0) of the row under a batch update's message: "Open the
  // SmartList", "Another Batch Update", "See the History"; its middle, to click.
  std::optional<Point> DoneButton(int index) {
    auto at = WaitForColour(shell, kAction, 5s, 8, kBelowBars);
    if (!at) return std::nullopt;
    // Along the buttons' top edge, above their captions: a button ends where the colour does.
    Point p{at->x + 4, at->y + 1};
    for (int i = 0; i < index; ++i) p.x = RunEnd(shell, kAction, p) + 12;
    if (RunEnd(shell, kAction, p) <= p.x) return std::nullopt;  // no button there
    return Point{p.x, at->y + 7};
  }

  // On the list choice with no list yet: "New SmartList" (the page's blue button), Donors, OK;
  // Last Name "Lov"; saved as "Lov names", which comes back to the choice with it chosen.
  void ListFromTheChoice(const std::string& prefix) {
    auto create = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
    ASSERT_TRUE(create);
    Click(shell, {create->x, create->y + 6});
    ASSERT_TRUE(WaitForLoads(*program, "list-dialog-content-type.htm", 1, 15s, kPreparingToLoad)) << program->Stderr();
    ::Window dialog = WaitForDialog();
    ASSERT_NE(dialog, 0u);
    std::this_thread::sleep_for(2s);
    ASSERT_NO_FATAL_FAILURE(PressOk(dialog));
    ASSERT_TRUE(WaitForLoads(*program, "list-process-builder-add-criteria.htm", 1, 15s)) << program->Stderr();
    Settle(1500ms);
    dialog = OpenCriteriaDialog(prefix + "-builder.png");
    ASSERT_NE(dialog, 0u) << program->Stderr();
    ChooseCriterion(dialog, "Last");
    Type("Lov");
    std::this_thread::sleep_for(300ms);
    ASSERT_NO_FATAL_FAILURE(PressOk(dialog));
    std::this_thread::sleep_for(2s);
    ASSERT_NO_FATAL_FAILURE(SaveListAs("Lov names"));
    ASSERT_TRUE(WaitForLoads(*program, "manage-batchupdates-select-smartlist.htm", 2, 15s)) << program->Stderr();
    Settle(1500ms);
    Keep(shell, prefix + "-list-chosen.png");
  }

};

TEST_F(SievraDesktop, AUserBuildsSavesAndOpensADonorList) {
  ASSERT_NO_FATAL_FAILURE(StartWithDonors());
  HostProcess& road = *program;
  Keep(shell, "sievra-start.png");
  ASSERT_NO_FATAL_FAILURE(StartADonorList("sievra"));

  // "Add New Criteria": "Last Name" chosen among the criteria, "Love" typed into its text
  // panel, OK.
  ::Window dialog = OpenCriteriaDialog("sievra-builder.png");
  ASSERT_NE(dialog, 0u) << "no criteria dialog on the display\n" << road.Stderr();
  ChooseCriterion(dialog, "Last");
  Type("Love");
  std::this_thread::sleep_for(300ms);
  Keep(dialog, "sievra-criterion.png");
  ASSERT_NO_FATAL_FAILURE(PressOk(dialog));
  std::this_thread::sleep_for(2s);

  // "Save SmartList" (the page's green button): the list named in the save dialog, Save; the
  // builder returns to the overview, where the list is.
  auto saveList = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  Keep(shell, "sievra-builder-criterion.png");
  // The toolbar the dialog covered is drawn again: no band of the bare window's colour is left
  // across it (below the menu bar, above the page).
  if (GdkPixbuf* shot = Capture(shell)) {
    constexpr std::uint32_t kBareWindow = 0xf6f5f4;
    const auto band = FindColour(shot, kBareWindow, 200, 25);
    g_object_unref(shot);
    EXPECT_FALSE(band && band->y < kBelowBars) << "a blank band over the toolbar at y " << band->y;
  }
  ASSERT_TRUE(saveList) << "the criteria page has no Save SmartList\n" << road.Stderr();
  Click(shell, {saveList->x, saveList->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "list-dialog-save.htm", 1, 15s, kPreparingToLoad)) << road.Stderr();
  dialog = WaitForDialog();
  ASSERT_NE(dialog, 0u) << "no save dialog on the display\n" << road.Stderr();
  std::this_thread::sleep_for(2s);
  auto name = WaitForColour(dialog, kField, 10s, 150);
  auto save = WaitForColour(dialog, kGo, 10s, 8);
  ASSERT_TRUE(name && save) << road.Stderr();
  Click(dialog, {name->x, name->y + 6});
  Key(XK_a, true);
  Type("Lovelaces");
  std::this_thread::sleep_for(300ms);
  Keep(dialog, "sievra-save.png");
  Click(dialog, {save->x, save->y + 6});
  const bool back = WaitForLoads(road, "list-overview.htm", 2, 15s);
  Settle(1500ms);
  Keep(shell, "sievra-saved.png");
  ASSERT_TRUE(back) << "the builder did not return to the overview\n" << road.Stderr();
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) || ':' || MIN([type]) FROM donor_saved_lists WHERE name = 'Lovelaces'"),
            "1:donors");

  // "Open" (the first blue button of the list's row, below New SmartList): the list's donors,
  // one row under the heading.
  auto create = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(create);
  auto open = WaitForColour(shell, kAction, 10s, 8, create->y + 24);
  ASSERT_TRUE(open) << "the saved list is not among the lists\n" << road.Stderr();
  Click(shell, {open->x, open->y + 6});
  const bool opened = WaitForLoads(road, "list-browse-list.htm", 1, 15s);
  Settle(2s);
  Keep(shell, "sievra-opened.png");
  ASSERT_TRUE(opened) << road.Stderr();
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the opened list shows an error";
  EXPECT_EQ(Rules(shell, kRule, 200, kBelowBars), 2) << "the list shows other than its one donor under the heading";

  // "Choose columns…" (the blue button above the records; the mailing links' underlines are
  // narrower): Zip, the fifth column, ticked from the keyboard, OK. The choice is the user's
  // own, kept under the user settings key the list reads its columns from.
  auto choose = WaitForColour(shell, kAction, 10s, 100, kBelowBars);
  ASSERT_TRUE(choose) << "the opened list has no Choose columns\n" << road.Stderr();
  Click(shell, {choose->x + 20, choose->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "dialog-settings-customize.htm", 1, 15s, kPreparingToLoad)) << road.Stderr();
  dialog = WaitForDialog();
  ASSERT_NE(dialog, 0u) << "no column dialog on the display\n" << road.Stderr();
  std::this_thread::sleep_for(2s);
  for (int i = 0; i < 5; ++i) Key(XK_Tab);
  Key(XK_space);
  std::this_thread::sleep_for(300ms);
  Keep(dialog, "sievra-columns.png");
  auto ok = WaitForColour(dialog, kAction, 10s, 8);
  ASSERT_TRUE(ok) << "the column dialog has no OK in sight\n" << road.Stderr();
  Click(dialog, {ok->x + 4, ok->y + 6});
  std::this_thread::sleep_for(3s);
  Keep(shell, "sievra-columns-chosen.png");
  EXPECT_EQ(testing_support::SqliteQuery(
                db, "SELECT substr(value, instr(value, '<column field=\"donor_zip\"'), 80) LIKE '%visible=\"true\"%' "
                    "FROM INTERNAL_users_data WHERE key LIKE 'pblob-benivo-settings-sievra-settings-donors-%-browse'"),
            "1") << "the chosen column is not the user's\n" << road.Stderr();
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the list shows an error after the choice";
}

TEST_F(SievraDesktop, ListsByStateAndByAGiftsAmountAreBuiltInTheEditorsPanelsAndOpenTheirDonors) {
  // Two donors in Massachusetts, one in New Hampshire who gave 300 (kept on the gift's payment,
  // as the program keeps it).
  std::vector<std::string> seed = DonorRows({"'Lovelace, Ada', 'Ada', 'Lovelace', 'MA'", "'Hopper, Grace', 'Grace', 'Hopper', 'NH'",
                                             "'Turing, Alan', 'Alan', 'Turing', 'MA'"},
                                            "display, fname, lname, state");
  seed.push_back("INSERT INTO donor_gifts (DonorId, created, deleted, pledge) SELECT id, julianday('now') - 2415018.5, 0, 0 "
                 "FROM donor_donors WHERE lname = 'Hopper'");
  seed.push_back("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) "
                 "SELECT Id, 300, 300, created, created FROM donor_gifts");
  StartRoad(kSievraButton, seed, "240", std::string(BENIVO_ARTEFACTS) + "/sievra-panels-start-without-buttons.png");
  HostProcess& road = *program;
  ASSERT_NO_FATAL_FAILURE(StartADonorList("sievra-panels"));

  // Before any criterion the preview says that the list selects nobody, and shows no rows.
  ASSERT_NO_FATAL_FAILURE(Preview("sievra-panels-preview-empty.png"));
  EXPECT_EQ(Rules(shell, kRule, 200, kBelowBars), 0) << "a list without criteria shows rows";
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the preview shows an error";
  ASSERT_NO_FATAL_FAILURE(Back("list-process-builder-add-criteria.htm"));

  // Bad input is answered in words in the dialog, and nothing is added: a word for an amount of
  // a range, a day February lacks.
  ::Window dialog = OpenCriteriaDialog("sievra-panels-builder.png");
  ASSERT_NE(dialog, 0u) << road.Stderr();
  ChooseCriterion(dialog, "Total");
  for (int i = 0; i < 3; ++i) {  // "Is equal to", the first, down to "Is between", the last
    Key(XK_Down);
    std::this_thread::sleep_for(600ms);
  }
  Key(XK_Tab);
  Type("lots");
  ASSERT_NO_FATAL_FAILURE(ExpectRefused(dialog, "sievra-panels-not-an-amount.png", "a word for an amount"));
  ChooseCriterion(dialog, "Date");
  Type("Custom");  // the date ranges' "Custom Dates"
  std::this_thread::sleep_for(800ms);
  Key(XK_Tab);
  Key(XK_Tab);
  Type("2/30/2024");
  ASSERT_NO_FATAL_FAILURE(ExpectRefused(dialog, "sievra-panels-not-a-date.png", "an impossible date"));

  // "State" with its first item (MA) ticked with the mouse: a click on its box (inside the
  // list's grey frame, at its top left), OK.
  ChooseCriterion(dialog, "State");
  std::this_thread::sleep_for(500ms);
  auto frame = WaitForColour(dialog, kListFrame, 5s, 100);
  ASSERT_TRUE(frame) << "the State panel shows no list";
  const int left = 2 * frame->x - RunEnd(dialog, kListFrame, *frame);
  Click(dialog, {left + 10, frame->y + 11});
  std::this_thread::sleep_for(800ms);
  Keep(dialog, "sievra-panels-state.png");
  ASSERT_NO_FATAL_FAILURE(PressOk(dialog));
  std::this_thread::sleep_for(2s);
  Keep(shell, "sievra-panels-state-criterion.png");
  ASSERT_NO_FATAL_FAILURE(Preview("sievra-panels-preview-state.png"));
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the preview shows an error";
  EXPECT_EQ(Rules(shell, kRule, 200, kBelowBars), 3) << "the preview shows other than the two donors in MA";
  ASSERT_NO_FATAL_FAILURE(Back("list-process-builder-add-criteria.htm"));

  // Saved as "In Massachusetts", opened from the overview; a double click on its first row opens
  // that donor.
  const int overviews = Seen("list-overview.htm");
  ASSERT_NO_FATAL_FAILURE(SaveListAs("In Massachusetts"));
  ASSERT_TRUE(WaitForLoads(road, "list-overview.htm", overviews + 1, 15s)) << road.Stderr();
  Settle(1500ms);
  auto create = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(create);
  auto open = WaitForColour(shell, kAction, 10s, 8, create->y + 24);
  ASSERT_TRUE(open) << "the saved list is not among the lists";
  Click(shell, {open->x, open->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "list-browse-list.htm", 1, 15s)) << road.Stderr();
  Settle(2s);
  Keep(shell, "sievra-panels-opened.png");
  const std::vector<int> rules = RuleRows(shell, kRule, 200, kBelowBars);
  ASSERT_EQ(rules.size(), 3u) << "the opened list shows other than its two donors";
  DoubleClick(shell, {60 + 180, rules[0] + 10});
  const bool details = WaitForLoads(road, "details-donor.htm", 1, 15s);
  Settle(2s);
  Keep(shell, "sievra-panels-donor.png");
  ASSERT_TRUE(details) << "a double click on a row opens no donor\n" << road.Stderr();
  // The donor's page shows the donor's fields (their labels in the page's blue), not "No donor
  // was chosen".
  EXPECT_TRUE(WaitForColour(shell, kDonorLabel, 3s, 1, kBelowBars)) << "the donor's page shows no donor";
  // The page's browse bar steps through the list: "Next donor", the bar's one link on the list's
  // first donor, opens the second, whose bar offers only "Previous donor", left of where "Next
  // donor" stood.
  auto bar = WaitForColour(shell, kBrowseBar, 3s, 300, 2 * kBelowBars);
  ASSERT_TRUE(bar) << "the donor's page shows no browse bar";
  auto next = WaitForColour(shell, kAction, 3s, 8, bar->y);
  ASSERT_TRUE(next) << "the browse bar offers no next donor";
  Click(shell, {next->x, next->y - 5});
  const bool stepped = WaitForLoads(road, "details-donor.htm", 2, 15s);
  Settle(2s);
  Keep(shell, "sievra-panels-next-donor.png");
  ASSERT_TRUE(stepped) << "the browse bar's next donor opens no donor\n" << road.Stderr();
  auto previous = WaitForColour(shell, kAction, 3s, 8, bar->y);
  ASSERT_TRUE(previous) << "the second donor's bar offers no way back";
  EXPECT_LT(previous->x, next->x) << "the second donor's bar still offers the next donor";

  // A list by a gift's amount: "Gift Amount", "Is greater than" 200; the preview finds the donor
  // who gave 300.
  ASSERT_NO_FATAL_FAILURE(StartADonorList("sievra-panels-gift"));
  dialog = OpenCriteriaDialog("sievra-panels-gift-builder.png");
  ASSERT_NE(dialog, 0u) << road.Stderr();
  ChooseCriterion(dialog, "Gift");
  Key(XK_Down);
  std::this_thread::sleep_for(600ms);
  Key(XK_Down);  // "Is greater than", below "Is equal to" and "Is less than"
  std::this_thread::sleep_for(600ms);
  Key(XK_Tab);
  Type("200");
  std::this_thread::sleep_for(300ms);
  Keep(dialog, "sievra-panels-gift-amount.png");
  ASSERT_NO_FATAL_FAILURE(PressOk(dialog));
  std::this_thread::sleep_for(2s);
  ASSERT_NO_FATAL_FAILURE(Preview("sievra-panels-preview-gift.png"));
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the preview shows an error";
  EXPECT_EQ(Rules(shell, kRule, 200, kBelowBars), 2) << "the preview shows other than the donor who gave 300";
}

TEST_F(SievraDesktop, LeavingTheBuilderThroughTheToolbarLetsANewListStart) {
  ASSERT_NO_FATAL_FAILURE(StartWithDonors());
  HostProcess& road = *program;
  ASSERT_NO_FATAL_FAILURE(StartADonorList("sievra-leave"));
  Keep(shell, "sievra-leave-builder.png");

  // The Donors button while the list is being built: a list with unsaved changes asks first
  // (Yes, the first of its two buttons, leaves it).
  auto donors = WaitForColour(shell, kDonorsButton, 5s, 6);
  ASSERT_TRUE(donors);
  Click(shell, *donors);
  if (const auto ask = WaitForNamedWindow("Leaving Your SmartList", 5s)) {
    std::this_thread::sleep_for(500ms);
    Keep(ask->window, "sievra-leave-question.png");
    Click(ask->window, {ask->width / 4, ask->height - 16});
  }
  const bool left = WaitForLoads(road, "donor-overview.htm", 1, 15s);
  Settle(1500ms);
  Keep(shell, "sievra-leave-donors.png");
  ASSERT_TRUE(left) << "the builder was not left for the donors\n" << road.Stderr();

  // A new list starts: "What do you want to list?" comes up again, no "A list is currently
  // being created/edited".
  ASSERT_NO_FATAL_FAILURE(StartADonorList("sievra-leave-again"));
  Keep(shell, "sievra-leave-again-builder.png");
}

// A batch update over a SmartList: from the overview's "Batch Updates", "Add to a Group" chosen,
// Next; no list of donors yet, so "New SmartList" builds one (Last Name "Lov": two of the three
// donors), saved, which comes back to the list choice with it chosen; Next; the update
// refuses Next without a group, in words; "Board" chosen, Next, Yes: the page says two donors
// were changed, and the database holds them in the group, the third donor not. Then the
// member-since date and the profile of the same list's two donors.
TEST_F(SievraDesktop, ABatchUpdateAddsTheDonorsOfASmartListToAGroup) {
  std::vector<std::string> seed = DonorRows(
      {"'Lovelace, Ada', 'Ada', 'Lovelace'", "'Lovell, Jim', 'Jim', 'Lovell'", "'Turing, Alan', 'Alan', 'Turing'"},
      "display, fname, lname");
  seed.push_back("INSERT INTO donor_list_group ([value], [order], visible) VALUES ('Board', 1, -1)");
  seed.push_back("INSERT INTO donor_list_group ([value], [order], visible) VALUES ('Volunteers', 2, -1)");
  StartRoad(kSievraButton, seed, "150", std::string(BENIVO_ARTEFACTS) + "/sievra-batch-start-without-buttons.png");
  HostProcess& road = *program;
  auto next = [&](const char* page, int seen) { PressNext(page, seen); };
  ASSERT_NO_FATAL_FAILURE(ChooseAddToAGroup("sievra-batch"));
  std::optional<Point> group;
  ASSERT_NO_FATAL_FAILURE(ListFromTheChoice("sievra-batch"));
  ASSERT_NO_FATAL_FAILURE(next("manage-batchupdates-addto-groups.htm", 1));
  Keep(shell, "sievra-batch-update.png");

  // Next without a group: said in words, nothing run.
  ASSERT_NO_FATAL_FAILURE(next(nullptr, 0));
  Keep(shell, "sievra-batch-no-group.png");
  const auto refused = WaitForColour(shell, kError, 3s, 3, kBelowBars);
  EXPECT_TRUE(refused) << "Next without a group is not answered";
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) FROM donor_donorgroups"), "0");

  // "Board" (the first group, below "(choose)" in the list just above the message), Next, Yes.
  ASSERT_TRUE(refused);
  Click(shell, {refused->x + 200, refused->y - 26});
  std::this_thread::sleep_for(800ms);
  Key(XK_Down);
  Key(XK_Return);
  std::this_thread::sleep_for(500ms);
  Keep(shell, "sievra-batch-board.png");
  ASSERT_NO_FATAL_FAILURE(next(nullptr, 0));
  ASSERT_NO_FATAL_FAILURE(AnswerYes("Add to a Group", "sievra-batch-ask.png", "sievra-batch-done.png"));
  EXPECT_EQ(testing_support::SqliteQuery(
                db, "SELECT group_concat(lname, ',') FROM (SELECT d.lname FROM donor_donorgroups AS g JOIN donor_donors AS d "
                    "ON d.id = g.FKdonorId JOIN donor_list_group AS l ON l.id = g.FKGroupId WHERE l.[value] = 'Board' "
                    "ORDER BY d.lname)"),
            "Lovelace,Lovell");

  // "Another Batch Update": "Change Member Since" (six below the first choice, by the arrow
  // keys), Next: the same list. An impossible date is answered in words; 3/15/2024 is set on
  // the list's two donors only.
  // (the blue button beside "Open the SmartList").
  auto another = DoneButton(1);
  ASSERT_TRUE(another);
  Click(shell, *another);
  ASSERT_TRUE(WaitForLoads(road, "manage-batchupdates.htm", 2, 15s)) << road.Stderr();
  Settle(1500ms);
  group = WaitForColour(shell, kHeading, 5s, 100, kBelowBars);
  ASSERT_TRUE(group);
  Click(shell, {group->x - 60, group->y + 34});
  for (int i = 0; i < 6; ++i) Key(XK_Down);
  std::this_thread::sleep_for(500ms);
  Keep(shell, "sievra-batch-choice-membersince.png");
  ASSERT_NO_FATAL_FAILURE(next("manage-batchupdates-change-membersince.htm", 1));
  std::optional<Point> date;
  ASSERT_NO_FATAL_FAILURE(date = TypedAndRefused("2/30/2024", "sievra-batch-bad-date.png", "an impossible date"));
  ASSERT_TRUE(date);
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) FROM donor_donors WHERE memberSince IS NOT NULL"), "0");
  Click(shell, {date->x, date->y + 6});
  Key(XK_a, true);
  Type("3/15/2024");
  ASSERT_NO_FATAL_FAILURE(next(nullptr, 0));
  const auto askDate = WaitForNamedWindow("Change Member Since", 5s);
  ASSERT_TRUE(askDate) << road.Stderr();
  std::this_thread::sleep_for(500ms);
  Click(askDate->window, {askDate->width / 4, askDate->height - 16});
  std::this_thread::sleep_for(2s);
  Keep(shell, "sievra-batch-date-done.png");
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT group_concat(lname, ',') FROM (SELECT lname FROM donor_donors "
                                             "WHERE date(memberSince + 2415018.5) = '2024-03-15' ORDER BY lname)"),
            "Lovelace,Lovell");

  // "Another Batch Update": "Change Profile" (nine below the first choice), Next: the same list.
  // Next without a profile is answered in words; "Household Profile" is given to the two.
  another = DoneButton(1);
  ASSERT_TRUE(another);
  Click(shell, *another);
  ASSERT_TRUE(WaitForLoads(road, "manage-batchupdates.htm", 3, 15s)) << road.Stderr();
  Settle(1500ms);
  group = WaitForColour(shell, kHeading, 5s, 100, kBelowBars);
  ASSERT_TRUE(group);
  Click(shell, {group->x - 60, group->y + 34});
  for (int i = 0; i < 9; ++i) Key(XK_Down);
  std::this_thread::sleep_for(500ms);
  Keep(shell, "sievra-batch-choice-profile.png");
  ASSERT_NO_FATAL_FAILURE(next("manage-batchupdates-change-profile.htm", 1));
  Keep(shell, "sievra-batch-profile.png");
  ASSERT_NO_FATAL_FAILURE(next(nullptr, 0));
  Keep(shell, "sievra-batch-no-profile.png");
  const auto noProfile = WaitForColour(shell, kError, 3s, 3, kBelowBars);
  ASSERT_TRUE(noProfile) << "Next without a profile is not answered";
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) FROM donor_donors WHERE [profile] = 3"), "0");
  // The profile list, just above the message: "(choose)", "No Profile", "Organization
  // Profile", "Household Profile".
  Click(shell, {noProfile->x + 200, noProfile->y - 26});
  std::this_thread::sleep_for(800ms);
  for (int i = 0; i < 3; ++i) Key(XK_Down);
  Key(XK_Return);
  std::this_thread::sleep_for(500ms);
  Keep(shell, "sievra-batch-household.png");
  ASSERT_NO_FATAL_FAILURE(next(nullptr, 0));
  const auto askProfile = WaitForNamedWindow("Change Profile", 5s);
  ASSERT_TRUE(askProfile) << road.Stderr();
  std::this_thread::sleep_for(500ms);
  Click(askProfile->window, {askProfile->width / 4, askProfile->height - 16});
  std::this_thread::sleep_for(2s);
  Keep(shell, "sievra-batch-profile-done.png");
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the update shows an error";
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT group_concat(lname || ':' || [profile] || ':' || lastAction, ',') FROM "
                                             "(SELECT lname, [profile], lastAction FROM donor_donors WHERE [profile] = 3 "
                                             "ORDER BY lname)"),
            "Lovelace:3:Edited,Lovell:3:Edited");
}

// Notes and tasks for a SmartList's donors: "Lov names" made from the list choice, then "Add a
// Note" (21 below the first choice) over it: Next without a title is answered in words and
// writes nothing; "Called about the gala", Next, Yes: each of the two donors has the note, the
// third has none. Then "Add a Task" (one further down) refused without its due date, and
// "Complete Tasks" refused without a task chosen.
TEST_F(SievraDesktop, ABatchUpdateGivesEachDonorOfASmartListANote) {
  const std::vector<std::string> seed = DonorRows(
      {"'Lovelace, Ada', 'Ada', 'Lovelace'", "'Lovell, Jim', 'Jim', 'Lovell'", "'Turing, Alan', 'Alan', 'Turing'"},
      "display, fname, lname");
  StartRoad(kSievraButton, seed, "150", std::string(BENIVO_ARTEFACTS) + "/sievra-note-start-without-buttons.png");
  ASSERT_NO_FATAL_FAILURE(ChooseUpdate("sievra-note", 21, 1));
  Keep(shell, "sievra-note-choice-note.png");
  ASSERT_NO_FATAL_FAILURE(PressNext("manage-batchupdates-select-smartlist.htm", 1));
  ASSERT_NO_FATAL_FAILURE(ListFromTheChoice("sievra-note"));
  ASSERT_NO_FATAL_FAILURE(PressNext("manage-batchupdates-add-note.htm", 1));
  Keep(shell, "sievra-note-update.png");

  ASSERT_NO_FATAL_FAILURE(PressNext(nullptr, 0));
  Keep(shell, "sievra-note-no-title.png");
  EXPECT_TRUE(WaitForColour(shell, kError, 3s, 3, kBelowBars)) << "Next without a title is not answered";
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) FROM actions_actions"), "0");

  auto title = WaitForColour(shell, kField, 5s, 300, kBelowBars);
  ASSERT_TRUE(title) << "the note has no title field";
  Click(shell, {title->x, title->y + 6});
  Type("Called about the gala");
  ASSERT_NO_FATAL_FAILURE(PressNext(nullptr, 0));
  ASSERT_NO_FATAL_FAILURE(AnswerYes("Add a Note", "sievra-note-ask.png", "sievra-note-done.png"));
  EXPECT_EQ(testing_support::SqliteQuery(
                db, "SELECT group_concat(lname || ':' || actionTitle, ',') FROM (SELECT d.lname, a.actionTitle FROM "
                    "actions_actions AS a JOIN actions_assignments AS s ON s.assignFKActionId = a.actionId JOIN donor_donors "
                    "AS d ON d.id = s.assignFKEntityId WHERE a.actionType = 4 AND s.assignIsUser = 0 ORDER BY d.lname)"),
            "Lovelace:Called about the gala,Lovell:Called about the gala");

  // "Add a Task": the list is the same; a title without a due date is answered in words.
  ASSERT_NO_FATAL_FAILURE(ChooseUpdate("sievra-task", 22, 2));
  ASSERT_NO_FATAL_FAILURE(PressNext("manage-batchupdates-add-task.htm", 1));
  ASSERT_NO_FATAL_FAILURE(TypedAndRefused("Thank them", "sievra-task-no-due-date.png", "a task without a due date"));
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) FROM actions_actions WHERE actionType = 2"), "0");

  // "Complete Tasks" without a task chosen (there is none open) is answered in words.
  ASSERT_NO_FATAL_FAILURE(ChooseUpdate("sievra-complete", 23, 3));
  ASSERT_NO_FATAL_FAILURE(PressNext("manage-batchupdates-complete-task.htm", 1));
  ASSERT_NO_FATAL_FAILURE(PressNext(nullptr, 0));
  Keep(shell, "sievra-complete-no-task.png");
  EXPECT_TRUE(WaitForColour(shell, kError, 3s, 3, kBelowBars)) << "Next without a task is not answered";
}

// A batch update meets the lock of another program: a second program (a child process with a
// document of its own on the database) holds Ada Lovelace, as a user who has her open in a
// save or a delete question would. "Add to a Group" over "Lov names" (Lovelace and Lovell),
// Next without a group answered in words, "Board", Next, Yes: the page says one donor was
// changed and that Lovelace was not, held by Grace Hopper; only Lovell is in the group and
// stamped edited, and "See the History" shows his entry.
TEST_F(SievraDesktop, ABatchUpdateLeavesTheDonorAnotherProgramHoldsAndShowsTheHistoryOfTheOther) {
  std::vector<std::string> seed = DonorRows(
      {"'Lovelace, Ada', 'Ada', 'Lovelace'", "'Lovell, Jim', 'Jim', 'Lovell'", "'Turing, Alan', 'Alan', 'Turing'"},
      "display, fname, lname");
  seed.push_back("INSERT INTO donor_list_group ([value], [order], visible) VALUES ('Board', 1, -1)");
  seed.push_back("INSERT INTO INTERNAL_users (fullName, roleId) VALUES ('Grace Hopper', 3)");
  StartRoad(kSievraButton, seed, "150", std::string(BENIVO_ARTEFACTS) + "/sievra-held-start-without-buttons.png");
  HostProcess& road = *program;
  const std::int32_t lovelace = std::stoi(testing_support::SqliteQuery(db, "SELECT id FROM donor_donors WHERE lname = 'Lovelace'"));
  const std::int32_t grace = std::stoi(testing_support::SqliteQuery(db, "SELECT userId FROM INTERNAL_users WHERE fullName = 'Grace Hopper'"));
  const std::string path = db.string();
  testing_support::LockHolderProcess holder([&](const std::function<void(bool)>& hold) {
    auto app = com::MakeObject<hostdouble::Application>();
    app->security->signedIn = app->security->hasSession = true;
    app->security->currentUser = com::MakeObject<hostdouble::User>();
    app->security->currentUser->userId = grace;
    app->security->currentUser->name = "Grace Hopper";
    benivo::modQuorvane::SetApplication(app);
    auto store = com::MakeObject<benivo::DataStoreJet>();
    store->Attach(path);
    store->Connect();
    auto lock = store->GetNewRecordLock();
    lock->GetLock("donor", lovelace);
    hold(lock->Locked());
  });
  ASSERT_TRUE(holder.Holding());

  ASSERT_NO_FATAL_FAILURE(ChooseAddToAGroup("sievra-held"));
  ASSERT_NO_FATAL_FAILURE(ListFromTheChoice("sievra-held"));
  ASSERT_NO_FATAL_FAILURE(PressNext("manage-batchupdates-addto-groups.htm", 1));
  Keep(shell, "sievra-held-update.png");
  ASSERT_NO_FATAL_FAILURE(PressNext(nullptr, 0));
  Keep(shell, "sievra-held-no-group.png");
  const auto refused = WaitForColour(shell, kError, 3s, 3, kBelowBars);
  ASSERT_TRUE(refused) << "Next without a group is not answered";
  Click(shell, {refused->x + 200, refused->y - 26});
  std::this_thread::sleep_for(800ms);
  Key(XK_Down);
  Key(XK_Return);
  std::this_thread::sleep_for(500ms);
  ASSERT_NO_FATAL_FAILURE(PressNext(nullptr, 0));
  const auto ask = WaitForNamedWindow("Add to a Group", 5s);
  ASSERT_TRUE(ask) << "the update does not ask before it runs\n" << road.Stderr();
  std::this_thread::sleep_for(500ms);
  Keep(ask->window, "sievra-held-ask.png");
  Click(ask->window, {ask->width / 4, ask->height - 16});
  std::this_thread::sleep_for(2s);
  Keep(shell, "sievra-held-done.png");
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the update shows an error";
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT group_concat(d.lname, ',') FROM donor_donorgroups g JOIN donor_donors d "
                                             "ON d.id = g.FKdonorId"),
            "Lovell");
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT group_concat(lname || ':' || ifnull(lastAction, ''), ',') FROM "
                                             "(SELECT lname, lastAction FROM donor_donors ORDER BY lname)"),
            "Lovelace:,Lovell:Edited,Turing:");
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT group_concat(Description, ',') FROM history WHERE Description LIKE 'Edited donor%'"),
            "Edited donor \"Lovell, Jim\"");
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) FROM INTERNAL_locks"), "1") << "only the holder's row";

  // "See the History": the third button under the message.
  auto history = DoneButton(2);
  ASSERT_TRUE(history) << "the message has no See the History";
  Click(shell, *history);
  ASSERT_TRUE(WaitForLoads(road, "manage-benivo-history.htm", 1, 15s)) << road.Stderr();
  Settle(2s);
  Keep(shell, "sievra-held-history.png");
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the history shows an error";
  holder.Kill();
}

// The data-management page's "Delete the donors of a SmartList": a list "Lov names" (last names
// Lov*) built and saved, the page reached through Settings, "Delete the Records" asks once (No
// deletes nothing; the question carries the other modules' warnings for the list), then Yes:
// Lovelace and Lovell are deleted without a question each (restorable, marked deleted), Turing
// is not.
TEST_F(SievraDesktop, TheDonorsOfASmartListAreDeletedFromTheDataManagementPageAfterOneQuestion) {
  const std::vector<std::string> seed = DonorRows(
      {"'Lovelace, Ada', 'Ada', 'Lovelace'", "'Lovell, Jim', 'Jim', 'Lovell'", "'Turing, Alan', 'Alan', 'Turing'"},
      "display, fname, lname");
  StartRoad(kSievraButton, seed, "150", std::string(BENIVO_ARTEFACTS) + "/sievra-massdelete-start-without-buttons.png");
  HostProcess& road = *program;
  ASSERT_NO_FATAL_FAILURE(StartADonorList("sievra-massdelete"));
  ::Window dialog = OpenCriteriaDialog("sievra-massdelete-builder.png");
  ASSERT_NE(dialog, 0u) << road.Stderr();
  ChooseCriterion(dialog, "Last");
  Type("Lov*");
  ASSERT_NO_FATAL_FAILURE(PressOk(dialog));
  std::this_thread::sleep_for(2s);
  const int overviews = Seen("list-overview.htm");
  ASSERT_NO_FATAL_FAILURE(SaveListAs("Lov names"));
  ASSERT_TRUE(WaitForLoads(road, "list-overview.htm", overviews + 1, 15s)) << road.Stderr();

  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Settings", std::string(BENIVO_ARTEFACTS) + "/sievra-massdelete-no-settings.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-overview.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "manage-database.htm"));
  // The page's links end with the SmartList's export and delete, then "Back to the settings":
  // the page scrolled to its end (a click on its heading gives it the keyboard).
  Click(shell, {WindowWidth(shell) / 3, kBelowBars + 50});
  Key(XK_End);
  std::this_thread::sleep_for(1s);
  Keep(shell, "sievra-massdelete-data-management.png");
  const auto links = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_GE(links.size(), 3u) << road.Stderr();
  Click(shell, OnLink(links[links.size() - 2]));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-database-massdelete.htm"));
  Keep(shell, "sievra-massdelete-page.png");
  const auto press = [&] {
    auto remove = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
    ASSERT_TRUE(remove) << "the page has no Delete the Records\n" << road.Stderr();
    Click(shell, {remove->x + 4, remove->y + 6});
  };
  const std::string deleted = "SELECT COALESCE(group_concat(lname, ','), '') FROM (SELECT lname FROM donor_donors WHERE deleted <> 0 ORDER BY lname)";

  ASSERT_NO_FATAL_FAILURE(press());
  auto ask = WaitForNamedWindow("Delete Records", 10s);
  ASSERT_TRUE(ask) << "the page does not ask before it deletes\n" << road.Stderr();
  std::this_thread::sleep_for(500ms);
  Keep(ask->window, "sievra-massdelete-ask.png");
  Click(ask->window, {ask->width * 3 / 4, ask->height - 16});  // No
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(testing_support::SqliteQuery(db, deleted), "");

  ASSERT_NO_FATAL_FAILURE(press());
  ask = WaitForNamedWindow("Delete Records", 10s);
  ASSERT_TRUE(ask) << road.Stderr();
  std::this_thread::sleep_for(500ms);
  Click(ask->window, {ask->width / 4, ask->height - 16});  // Yes: asked once for the list
  std::this_thread::sleep_for(3s);
  EXPECT_FALSE(WaitForNamedWindow("Delete this Donor", 1s)) << "a donor of the list was asked about again";
  Keep(shell, "sievra-massdelete-done.png");
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the page shows an error";
  EXPECT_EQ(testing_support::SqliteQuery(db, deleted), "Lovelace,Lovell");
}

// A saved SmartList of Ada's donations, one row a payment, in a database whose payments are
// numbered ahead of its gifts (Grace's pledge of five payments came first): a double click on a
// row opens the gift that row's payment was given on, by the gift's id — Ada's gift, then her
// pledge for the payment received on it — never another gift or none. Pictures:
// sievra-donations-*.png.
TEST_F(SievraDesktop, ADonationListsRowOpensTheGiftOfItsPaymentWherePaymentsAndGiftsAreNumberedApart) {
  const std::string today = "julianday('now') - 2415018.5";
  const auto gift = [&](const char* donor, const char* pledge) {
    return "INSERT INTO donor_gifts (DonorId, pledge, deleted, created) SELECT id, " + std::string(pledge) + ", 0, " +
           today + " FROM donor_donors WHERE lname = '" + donor + "'";
  };
  // A payment of the last gift: its amount expected and received (none received when 0).
  const auto payment = [&](int expected, int received) {
    return "INSERT INTO donor_gifts_payments (giftId, expectedDate, expectedAmount, actualAmount, actualDate) "
           "SELECT MAX(Id), " + today + ", " + std::to_string(expected) + ", " + std::to_string(received) + ", " +
           (received ? today : std::string("NULL")) + " FROM donor_gifts";
  };
  std::vector<std::string> seed = DonorRows({"'Lovelace, Ada', 'Ada', 'Lovelace'", "'Hopper, Grace', 'Grace', 'Hopper'"},
                                            "display, fname, lname");
  seed.push_back(gift("Hopper", "-1"));
  for (int i = 0; i < 5; ++i) seed.push_back(payment(60, 0));
  seed.push_back(gift("Lovelace", "0"));
  seed.push_back(payment(250, 250));
  seed.push_back(gift("Lovelace", "-1"));
  seed.push_back(payment(100, 100));
  seed.push_back("INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory, allowEdit) "
                 "VALUES (0, 'donations', -1, -1, 0, 'Ada''s donations', 1, 0)");
  seed.push_back("INSERT INTO donor_saved_lists_filters (parent, setid, includes, filter, context) SELECT "
                 "(SELECT MAX(id) FROM donor_saved_lists), 10000, -1, 'donor-id', 'donor-id:' || id FROM donor_donors "
                 "WHERE lname = 'Lovelace'");
  StartRoad(kSievraButton, seed, "180", std::string(BENIVO_ARTEFACTS) + "/sievra-donations-start-without-buttons.png");
  HostProcess& road = *program;
  // Ada's gift is gift 2 on payment 6, her pledge gift 3 on payment 7.
  ASSERT_EQ(testing_support::SqliteQuery(db, "SELECT group_concat(p.id || '-' || g.id || '-' || g.pledge, ' ') FROM "
                                             "donor_gifts_payments p INNER JOIN donor_gifts g ON g.id = p.giftId "
                                             "INNER JOIN donor_donors d ON d.id = g.DonorId WHERE d.lname = 'Lovelace'"),
            "6-2-0 7-3--1");

  ASSERT_NO_FATAL_FAILURE(OpenSavedList(kGo, kAction, "sievra-donations-lists.png", "sievra-donations-opened.png"));
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the opened list shows an error";
  // Each row in turn, back on the list between them: the gift's payment opens the gift's page
  // (its heading the gift's amount), the payment received on the pledge the pledge's.
  const struct {
    const char* page;
    const char* address;
    const char* picture;
  } rows[] = {{"details-donation.htm", "quorvane://donation/details-donation?id=2", "sievra-donations-gift.png"},
              {"details-pledge.htm", "quorvane://donation/details-pledge?id=3", "sievra-donations-pledge.png"}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].page);
    if (i > 0) {
      ASSERT_NO_FATAL_FAILURE(Back("list-browse-list.htm"));
    }
    const std::vector<int> rules = RuleRows(shell, kRule, 200, kBelowBars);
    ASSERT_EQ(rules.size(), 3u) << "the list shows other than Ada's two payments\n" << road.Stderr();
    DoubleClick(shell, {60 + 180, rules[i] + 10});
    const bool opened = WaitForLoads(road, rows[i].page, 1, 15s);
    Settle(2s);
    Keep(shell, rows[i].picture);
    ASSERT_TRUE(opened) << "a double click on the row opens nothing\n" << road.Stderr();
    EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the page says the gift is not there";
    EXPECT_NE(road.Stderr().find(rows[i].address), std::string::npos) << road.Stderr();
  }
  // No payment's id was opened as a gift's.
  for (const char* payment : {"?id=6", "?id=7"}) EXPECT_EQ(road.Stderr().find(payment), std::string::npos) << payment;
}

// A saved SmartList of two donors, opened: its preview pane below the records shows the row
// clicked in the tab shown — the donors module's summary of Ada (her address) and, after a click
// on the other row, of Seán Ó Súilleabháin, who has no address; the "Contact Info" tab then
// shows Seán's contact details, a click back on Ada shows hers there, and the down arrow Seán's
// again; "Giving History" and "Donations" show the giving of the row chosen, and Ada's row, once
// she is gone from the database, says so. Pictures:
// sievra-preview-*.png.
TEST_F(SievraDesktop, TheRecordsPagePreviewsTheRowClickedInTheTabChosen) {
  std::vector<std::string> seed = DonorRows({"'Lovelace, Ada', 'Ada', 'Lovelace'", "'Ó Súilleabháin, Seán', 'Seán', 'Ó Súilleabháin'"},
                                            "display, fname, lname");
  // Ada's gift of today, received.
  seed.push_back("INSERT INTO donor_gifts (DonorId, pledge, deleted, created) SELECT id, 0, 0, julianday('now') - 2415018.5 "
                 "FROM donor_donors WHERE lname = 'Lovelace'");
  seed.push_back("INSERT INTO donor_gifts_payments (giftId, expectedDate, expectedAmount, actualAmount, actualDate) SELECT "
                 "MAX(Id), julianday('now') - 2415018.5, 250, 250, julianday('now') - 2415018.5 FROM donor_gifts");
  // Ada's address as the donor's row keeps it for the lists and the previews.
  seed.push_back("UPDATE donor_donors SET address = '12 Crescent Road', citystate = 'Bath', phone = '01225 555 010' "
                 "WHERE lname = 'Lovelace'");
  seed.push_back("INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory, allowEdit) "
                 "VALUES (0, 'donors', -1, -1, 0, 'Two donors', 1, 0)");
  seed.push_back("INSERT INTO donor_saved_lists_filters (parent, setid, includes, filter, context) SELECT "
                 "(SELECT MAX(id) FROM donor_saved_lists), 10000, -1, 'donor-id', 'donor-id:' || group_concat(id, ':') "
                 "FROM donor_donors");
  StartRoad(kSievraButton, seed, "180", std::string(BENIVO_ARTEFACTS) + "/sievra-preview-start-without-buttons.png");
  HostProcess& road = *program;
  const std::string ada = testing_support::SqliteQuery(db, "SELECT id FROM donor_donors WHERE lname = 'Lovelace'");
  const std::string sean = testing_support::SqliteQuery(db, "SELECT id FROM donor_donors WHERE fname = 'Seán'");

  ASSERT_NO_FATAL_FAILURE(OpenSavedList(kGo, kAction, "sievra-preview-lists.png", "sievra-preview-opened.png"));
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the opened list shows an error\n" << road.Stderr();
  const std::vector<int> rules = RuleRows(shell, kRule, 200, kBelowBars);
  ASSERT_EQ(rules.size(), 3u) << "the list shows other than its two donors\n" << road.Stderr();
  // The rows by name: Lovelace first, then Ó Súilleabháin.
  const int adaRow = rules[0] + 10, seanRow = rules[1] + 10;

  Click(shell, {240, adaRow});
  const std::string first = WaitForPreview("donor-summary", 1);
  Settle(1500ms);
  Keep(shell, "sievra-preview-summary-ada.png");
  EXPECT_EQ(first.rfind(ada + ": ", 0), 0u) << first << "\n" << road.Stderr();
  EXPECT_NE(first.find("Lovelace, Ada"), std::string::npos) << first;
  EXPECT_NE(first.find("12 Crescent Road"), std::string::npos) << first;

  Click(shell, {240, seanRow});
  const std::string second = WaitForPreview("donor-summary", 2);
  Settle(1500ms);
  Keep(shell, "sievra-preview-summary-sean.png");
  EXPECT_EQ(second.rfind(sean + ": ", 0), 0u) << second << "\n" << road.Stderr();
  EXPECT_NE(second.find("Ó Súilleabháin, Seán"), std::string::npos) << second;
  EXPECT_EQ(second.find("Crescent"), std::string::npos) << "Ada's address is left in Seán's summary: " << second;
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "a donor without an address fails the preview";

  // "Contact Info", the first tab not shown: Seán's contact details; then Ada's, from her row.
  const std::vector<Point> tabs = OtherPreviewTabs(rules.back() + 2);
  ASSERT_EQ(tabs.size(), 3u) << "the pane shows other than the donors' four tabs\n" << road.Stderr();
  Click(shell, {tabs[0].x, tabs[0].y + 6});
  const std::string contact = WaitForPreview("donor-contact", 1);
  Settle(1500ms);
  Keep(shell, "sievra-preview-contact-sean.png");
  EXPECT_EQ(contact.rfind(sean + ": ", 0), 0u) << contact << "\n" << road.Stderr();
  EXPECT_EQ(contact.find("Crescent"), std::string::npos) << contact;
  EXPECT_EQ(contact.find("01225"), std::string::npos) << contact;
  Click(shell, {240, adaRow});
  const std::string contactAda = WaitForPreview("donor-contact", 2);
  Settle(1500ms);
  Keep(shell, "sievra-preview-contact-ada.png");
  EXPECT_EQ(contactAda.rfind(ada + ": ", 0), 0u) << contactAda << "\n" << road.Stderr();
  EXPECT_NE(contactAda.find("12 Crescent Road"), std::string::npos) << contactAda;
  EXPECT_NE(contactAda.find("Phone 01225 555 010"), std::string::npos) << contactAda;
  // The down arrow in the records: the next row, Seán's, in the same tab.
  Key(XK_Down);
  const std::string contactDown = WaitForPreview("donor-contact", 3);
  EXPECT_EQ(contactDown.rfind(sean + ": ", 0), 0u) << contactDown << "\n" << road.Stderr();
  // "Giving History": Seán has given nothing, Ada her one gift; "Donations": Ada's gift.
  Click(shell, {tabs[1].x, tabs[1].y + 6});
  const std::string history = WaitForPreview("donor-donationhistory", 1);
  EXPECT_EQ(history.rfind(sean + ": ", 0), 0u) << history << "\n" << road.Stderr();
  EXPECT_NE(history.find("No gifts yet."), std::string::npos) << history;
  Click(shell, {240, adaRow});
  const std::string historyAda = WaitForPreview("donor-donationhistory", 2);
  Settle(1500ms);
  Keep(shell, "sievra-preview-history-ada.png");
  EXPECT_EQ(historyAda.rfind(ada + ": ", 0), 0u) << historyAda;
  EXPECT_NE(historyAda.find(" 1 $250.00"), std::string::npos) << "the year's gifts and total: " << historyAda;
  Click(shell, {tabs[2].x, tabs[2].y + 6});
  const std::string gifts = WaitForPreview("donor-donations", 1);
  Settle(1500ms);
  Keep(shell, "sievra-preview-donations-ada.png");
  EXPECT_EQ(gifts.rfind(ada + ": ", 0), 0u) << gifts;
  EXPECT_NE(gifts.find("$250.00 gift"), std::string::npos) << gifts;
  // Ada gone from the database meanwhile (her row still listed): her row says so in the tab.
  testing_support::SqliteQuery(db, "DELETE FROM donor_donors WHERE id = " + ada);
  Click(shell, {240, adaRow});
  const std::string gone = WaitForPreview("donor-donations", 2);
  Settle(1500ms);
  Keep(shell, "sievra-preview-gone.png");
  EXPECT_EQ(gone.rfind(ada + ": The donor could not be found. It may have been deleted.", 0), 0u) << gone << "\n" << road.Stderr();
  EXPECT_EQ(gone.find("$250.00"), std::string::npos) << "the gone donor's gifts are still shown: " << gone;
  // The summary was asked for twice, once a row: choosing a tab asks only that tab.
  EXPECT_EQ(WaitForPreview("donor-summary", 3), "") << road.Stderr();
}

// A saved SmartList of Ada's donations: a click on the row of her gift previews that gift in the
// donations module's summary, and on the row of the payment received on her pledge, that payment.
TEST_F(SievraDesktop, ADonationListPreviewsTheGiftOrPledgePaymentOfTheRowClicked) {
  const std::string today = "julianday('now') - 2415018.5";
  const auto gift = [&](const char* pledge) {
    return "INSERT INTO donor_gifts (DonorId, pledge, deleted, created) SELECT id, " + std::string(pledge) + ", 0, " +
           today + " FROM donor_donors WHERE lname = 'Lovelace'";
  };
  const auto paid = [&](int amount) {
    return "INSERT INTO donor_gifts_payments (giftId, expectedDate, expectedAmount, actualAmount, actualDate) SELECT MAX(Id), " +
           today + ", " + std::to_string(amount) + ", " + std::to_string(amount) + ", " + today + " FROM donor_gifts";
  };
  std::vector<std::string> seed = DonorRows({"'Lovelace, Ada', 'Ada', 'Lovelace'"}, "display, fname, lname");
  seed.push_back(gift("0"));
  seed.push_back(paid(250));
  seed.push_back(gift("-1"));
  seed.push_back(paid(100));
  seed.push_back("INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory, allowEdit) "
                 "VALUES (0, 'donations', -1, -1, 0, 'Ada''s donations', 1, 0)");
  seed.push_back("INSERT INTO donor_saved_lists_filters (parent, setid, includes, filter, context) SELECT "
                 "(SELECT MAX(id) FROM donor_saved_lists), 10000, -1, 'donor-id', 'donor-id:' || id FROM donor_donors");
  StartRoad(kSievraButton, seed, "150", std::string(BENIVO_ARTEFACTS) + "/sievra-preview-gifts-start-without-buttons.png");
  HostProcess& road = *program;

  ASSERT_NO_FATAL_FAILURE(OpenSavedList(kGo, kAction, "sievra-preview-gifts-lists.png", "sievra-preview-gifts-opened.png"));
  const std::vector<int> rules = RuleRows(shell, kRule, 200, kBelowBars);
  ASSERT_EQ(rules.size(), 3u) << "the list shows other than Ada's two payments\n" << road.Stderr();
  const struct {
    const char* payment;  // the payment's amount, which picks it
    const char* amount;   // as the preview shows it
    const char* picture;
  } rows[] = {{"250", "$250.00", "sievra-preview-gift.png"}, {"100", "$100.00", "sievra-preview-pledge-payment.png"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(rows[i].amount);
    Click(shell, {240, rules[i] + 10});
    const std::string shown = WaitForPreview("donation-summary", i + 1);
    Settle(1500ms);
    Keep(shell, rows[i].picture);
    ASSERT_FALSE(shown.empty()) << "the row's gift is not previewed\n" << road.Stderr();
    const std::string id = testing_support::SqliteQuery(db, std::string("SELECT id FROM donor_gifts_payments WHERE actualAmount = ") +
                                                                rows[i].payment);
    EXPECT_EQ(shown.rfind(id + ": ", 0), 0u) << shown;
    EXPECT_NE(shown.find("Lovelace, Ada"), std::string::npos) << shown;
    EXPECT_NE(shown.find(rows[i].amount), std::string::npos) << shown;
    EXPECT_EQ(shown.find("could not be found"), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace sievra::testdesktop
