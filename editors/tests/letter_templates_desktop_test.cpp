// The real program on the desktop under a private Xvfb, on the road of a letter template: from the
// Mailings button to the letter templates, a new letter named in its dialog (an empty name refused
// first), text typed in the letter editor with a word made bold (and, after Ctrl+End, bold typed
// with nothing selected), a merge field put in, the letter's context menu shown, dismissed with
// Escape and a table put in from it, its row's height set in the editor's dialog (a height that is
// not a number refused first), the letter's header (with a merge field) and footer edited in place
// (an eleventh header line refused), the page layout set in its dialog (a margin that is not a
// number refused first), the letter saved (leaving it before asks whether to save the changes, and
// Cancel stays), opened again from the library as it was, its print preview printed to a PDF whose
// text pdftotext reads, and, typed into again, the window closed with its close box: the question
// again, Cancel keeps the window and the letter, No closes the program without saving. Each step is
// kept as a picture (letters-*.png among the test's artefacts); what was stored is read back from
// the database.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/command_output.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace editors::testdesktop {
namespace {

using quorvane::testing::HostProcess;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors button's disc, links, and the green and blue buttons.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kGo = 0x1f7a4d,
                        kPick = 0x2a4d9b;
// An empty header's or footer's box while the other is edited in place.
constexpr std::uint32_t kEmptyStory = 0xeef2f8;

class LetterTemplatesDesktop : public ProgramRoad {
 protected:
  // A pop-up menu on the display: a window of its own that the window manager does not frame
  // (override-redirect), larger than a tooltip.
  bool MenuOnScreen() {
    const IgnoredXErrors ignored;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(X(), DefaultRootWindow(X()), &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
      XWindowAttributes a;
      found = XGetWindowAttributes(X(), children[i], &a) && a.map_state == IsViewable && a.override_redirect &&
              a.width >= 80 && a.height >= 80;
    }
    if (children) XFree(children);
    return found;
  }
  // The first row below `fromY` where the column at `x` turns dark (a table's top border).
  std::optional<int> DarkRowBelow(int x, int fromY) {
    GdkPixbuf* shot = Capture(shell);
    if (!shot) return std::nullopt;
    std::optional<int> row;
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    for (int y = fromY; y < gdk_pixbuf_get_height(shot) && !row; ++y) {
      const guchar* p = gdk_pixbuf_get_pixels(shot) + y * stride + x * channels;
      if (p[0] + p[1] + p[2] < 300) row = y;
    }
    g_object_unref(shot);
    return row;
  }
  // DarkRowBelow once the display shows one, looked at every 100 ms until `limit` has passed.
  std::optional<int> WaitForDarkRowBelow(int x, int fromY, std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit;;) {
      if (auto row = DarkRowBelow(x, fromY)) return row;
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      std::this_thread::sleep_for(100ms);
    }
  }
  void SaveScreen(const std::string& name) {
    if (GdkPixbuf* screen = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), 0, 0, 1280, 800)) {
      gdk_pixbuf_save(screen, (std::string(BENIVO_ARTEFACTS) + "/" + name).c_str(), "png", nullptr, nullptr);
      g_object_unref(screen);
    }
  }
  // The pointer to (x, y) in `window` (the shell unless named).
  void MoveTo(int x, int y, ::Window window = 0) {
    int sx = 0, sy = 0;
    ::Window child = 0;
    XTranslateCoordinates(X(), window ? window : shell, DefaultRootWindow(X()), x, y, &sx, &sy, &child);
    XTestFakeMotionEvent(X(), -1, sx, sy, CurrentTime);
    XFlush(X());
  }
  // A right press at `at` in the shell; answers whether the menu came up (kept as `picture`).
  bool ShowContextMenu(Point at, const std::string& picture) {
    MoveTo(at.x, at.y);
    std::this_thread::sleep_for(200ms);
    XTestFakeButtonEvent(X(), 3, True, CurrentTime);
    XTestFakeButtonEvent(X(), 3, False, CurrentTime);
    XFlush(X());
    for (int wait = 0; wait < 40; ++wait) {
      std::this_thread::sleep_for(100ms);
      if (MenuOnScreen()) {
        std::this_thread::sleep_for(500ms);
        SaveScreen(picture);
        return true;
      }
    }
    SaveScreen(picture);
    return false;
  }
  std::string Query(const std::string& sql) { return testing_support::SqliteQuery(db, sql); }
  // How many pixels two pictures of the same window differ in (all of them when their sizes do).
  static int DifferingPixels(GdkPixbuf* a, GdkPixbuf* b) {
    const int w = gdk_pixbuf_get_width(a), h = gdk_pixbuf_get_height(a), channels = gdk_pixbuf_get_n_channels(a);
    if (w != gdk_pixbuf_get_width(b) || h != gdk_pixbuf_get_height(b) || channels != gdk_pixbuf_get_n_channels(b))
      return w * h;
    int differing = 0;
    for (int y = 0; y < h; ++y) {
      const guchar* p = gdk_pixbuf_get_pixels(a) + y * gdk_pixbuf_get_rowstride(a);
      const guchar* q = gdk_pixbuf_get_pixels(b) + y * gdk_pixbuf_get_rowstride(b);
      for (int x = 0; x < w; ++x) differing += std::memcmp(p + x * channels, q + x * channels, 3) != 0;
    }
    return differing;
  }
  // The editor page's blue buttons, left to right: Insert field, Page layout..., Print preview.
  void ClickBarButton(int index, const char* missing) {
    // On the row of the green Save button.
    const auto save = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
    std::vector<Point> buttons;
    if (save) buttons = ButtonsOfColour(shell, kPick, save->y, save->y + 3, 8);
    if (static_cast<int>(buttons.size()) <= index) Keep(shell, missing);
    ASSERT_GT(static_cast<int>(buttons.size()), index) << missing << ": " << program->Stderr();
    Click(shell, {buttons[static_cast<std::size_t>(index)].x, buttons[static_cast<std::size_t>(index)].y + 6});
  }
};

TEST_F(LetterTemplatesDesktop, AUserWritesALetterTemplateSavesItAndPrintsItsPreview) {
  // Printing to a file goes to the documents folder of the program's user: a folder of the test.
  std::filesystem::create_directories(home / "config");
  std::filesystem::create_directories(home / "docs");
  std::ofstream(home / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << (home / "docs").string() << "\"\n";
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton, {}, "300", std::string(BENIVO_ARTEFACTS) + "/letters-start-without-buttons.png"));
  HostProcess& road = *program;
  Maximise(shell);
  std::this_thread::sleep_for(1500ms);

  // Mailings, then the letter templates (the section's third link).
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Mailings", std::string(BENIVO_ARTEFACTS) + "/letters-no-mailings.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("mailing-center.htm"));
  Keep(shell, "letters-center.png");
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 2, "manage-mailing-templates.htm"));
  Keep(shell, "letters-library.png");

  // New letter: an empty name is refused in the dialog; then the name typed.
  const auto green = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  if (!green) Keep(shell, "letters-no-new-button.png");
  ASSERT_TRUE(green) << road.Stderr();
  Click(shell, {green->x + 4, green->y + 6});
  NamedWindow dialog{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("New Letter Template", "letters-no-dialog.png", dialog));
  Key(XK_Return);
  std::this_thread::sleep_for(800ms);
  Keep(dialog.window, "letters-dialog-empty-name.png");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_mailing_templates WHERE [name] = 'Spring Appeal'"), "0");
  Type("Spring Appeal");
  Keep(dialog.window, "letters-dialog-filled.png");
  Key(XK_Return);
  ASSERT_TRUE(WaitForLoads(road, "mailing-template-editor.htm", 1, 15s)) << road.Stderr();
  Settle(2s);
  const std::string id = Query("SELECT id FROM donor_mailing_templates WHERE [name] = 'Spring Appeal'");
  ASSERT_FALSE(id.empty()) << road.Stderr();
  Keep(shell, "letters-editor-empty.png");

  // Text typed into the letter; two words made bold; a merge field put in from the list.
  Click(shell, {450, 300});
  std::this_thread::sleep_for(500ms);
  Type("Dear ");
  std::this_thread::sleep_for(300ms);
  ClickBarButton(0, "letters-no-field-button.png");  // Insert field: Salutation (formal)
  std::this_thread::sleep_for(800ms);
  Key(XK_comma);
  Key(XK_Return);
  Type("Thank you so much for your gift.");
  std::this_thread::sleep_for(300ms);
  // "Thank" made bold: selected from the line's start.
  Key(XK_Home);
  for (int i = 0; i < 5; ++i) {
    XTestFakeKeyEvent(X(), XKeysymToKeycode(X(), XK_Shift_L), True, CurrentTime);
    Key(XK_Right);
    XTestFakeKeyEvent(X(), XKeysymToKeycode(X(), XK_Shift_L), False, CurrentTime);
  }
  Key(XK_b, true);
  // Ctrl+End to the letter's end; Ctrl+B with nothing selected makes what is typed there bold.
  Key(XK_End, true);
  Key(XK_b, true);
  Type(" Warmly");
  Key(XK_b, true);
  std::this_thread::sleep_for(1s);
  Keep(shell, "letters-editor-typed.png");

  // The context menu: a right press in the letter shows the flat menu (its border's colour on
  // the display); Escape takes it away and runs nothing; chosen again, Tables > Insert Table...
  // puts a table into the letter.
  // The caret to the end of the second line by a click right of its text, and the press there:
  // the table goes in behind the line.
  const Point press{700, 296};
  Click(shell, press);
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(ShowContextMenu(press, "letters-menu-shown.png")) << "no context menu came up: " << road.Stderr();
  Key(XK_Escape);
  std::this_thread::sleep_for(800ms);
  EXPECT_FALSE(MenuOnScreen());
  ASSERT_TRUE(ShowContextMenu(press, "letters-menu-again.png"));
  MoveTo(press.x + 60, press.y + 152);  // Tables
  std::this_thread::sleep_for(1200ms);
  SaveScreen("letters-menu-tables.png");
  Key(XK_Right);  // into the submenu: its first item, Insert Table...
  std::this_thread::sleep_for(300ms);
  Key(XK_Return);
  // The table is in once the editor has laid it out: its top border shows under the line.
  const auto tableTop = WaitForDarkRowBelow(450, press.y + 8, 15s);
  Keep(shell, "letters-menu-table-inserted.png");
  EXPECT_FALSE(MenuOnScreen());

  // The table's first cell: the menu's Tables > Row Height... asks for the height in the page;
  // a height that is not a number is refused there, half an inch is taken.
  if (!tableTop) Keep(shell, "letters-no-table.png");
  ASSERT_TRUE(tableTop) << "no table under the letter's second line";
  const Point cell{450, *tableTop + 8};
  Click(shell, cell);
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(ShowContextMenu(cell, "letters-cell-menu.png")) << road.Stderr();
  MoveTo(cell.x + 60, cell.y + 152);  // Tables
  std::this_thread::sleep_for(1200ms);
  Key(XK_Right);  // Insert Table...
  for (int i = 0; i < 6; ++i) Key(XK_Down);  // ... Delete Cells..., Row Height...
  std::this_thread::sleep_for(300ms);
  SaveScreen("letters-cell-menu-row-height.png");
  Key(XK_Return);
  // The keys go where the pointer is (the display has no window manager): over the letter.
  MoveTo(cell.x, cell.y);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "letters-row-height-dialog.png");
  SelectAll();
  Type("abc");
  Key(XK_Return);
  std::this_thread::sleep_for(1s);
  Keep(shell, "letters-row-height-refused.png");
  SelectAll();
  Type("0.5");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "letters-row-height-set.png");

  // Header and Footer > Edit: the header edited in place, a merge field put into it from the
  // page's list; an eleventh line is refused (the margin holds ten). The footer's box below the
  // letter, double-clicked, is edited next; Escape goes back to the letter.
  ASSERT_TRUE(ShowContextMenu(cell, "letters-menu-for-header.png")) << road.Stderr();
  MoveTo(cell.x + 60, cell.y + 152);  // Tables
  std::this_thread::sleep_for(1200ms);
  Key(XK_Down);   // Header and Footer
  Key(XK_Right);  // Show
  Key(XK_Down);   // Edit
  std::this_thread::sleep_for(300ms);
  SaveScreen("letters-menu-header-edit.png");
  Key(XK_Return);
  MoveTo(cell.x, cell.y);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "letters-header-editing.png");
  Type("Benivo Trust for ");
  std::this_thread::sleep_for(300ms);
  ClickBarButton(0, "letters-no-field-button-in-header.png");  // Insert field: into the header
  std::this_thread::sleep_for(800ms);
  for (int i = 0; i < 10; ++i) Key(XK_Return);
  std::this_thread::sleep_for(800ms);
  Keep(shell, "letters-header-refused.png");
  for (int i = 0; i < 9; ++i) Key(XK_BackSpace);
  std::this_thread::sleep_for(800ms);
  Keep(shell, "letters-header-typed.png");
  // The footer's empty box (its light blue face) below the letter.
  const auto footer = WaitForColour(shell, kEmptyStory, 5s, 8, *tableTop);
  if (!footer) Keep(shell, "letters-no-footer-box.png");
  ASSERT_TRUE(footer) << road.Stderr();
  Click(shell, {footer->x, footer->y + 4});
  Click(shell, {footer->x, footer->y + 4});
  std::this_thread::sleep_for(1500ms);
  Type("Registered charity 1234");
  std::this_thread::sleep_for(500ms);
  Keep(shell, "letters-footer-typed.png");
  Key(XK_Escape);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "letters-header-shown.png");
  // Where the display's window is small, the page may have scrolled to the dialog: back to
  // its top, the wheel turned over the page beside the letter.
  MoveTo(724, 300);
  for (int i = 0; i < 15; ++i) {
    XTestFakeButtonEvent(X(), 4, True, CurrentTime);
    XTestFakeButtonEvent(X(), 4, False, CurrentTime);
    XFlush(X());
    std::this_thread::sleep_for(30ms);
  }
  std::this_thread::sleep_for(800ms);


  // The page layout: a top margin that is not a number is refused; then A4, 1.5 inches.
  ClickBarButton(1, "letters-no-layout-button.png");
  NamedWindow layout{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Page Layout", "letters-no-layout-dialog.png", layout));
  Key(XK_Down);
  Key(XK_Down);  // A4
  Key(XK_Tab);   // portrait
  Key(XK_Tab);   // the top margin
  SelectAll();
  Type("abc");
  Key(XK_Return);
  std::this_thread::sleep_for(800ms);
  Keep(layout.window, "letters-layout-bad-margin.png");
  SelectAll();
  Type("1.5");
  Keep(layout.window, "letters-layout-filled.png");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "letters-editor-laid-out.png");

  // Leaving with the changes not saved asks whether to save them first; Cancel (Escape) stays
  // on the letter.
  const auto leave = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_FALSE(leave.empty());
  Click(shell, OnLink(leave.front()));
  NamedWindow ask{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Save Changes", "letters-no-leave-question.png", ask, 10s, 800ms));
  Keep(ask.window, "letters-leave-question.png");
  MoveTo(ask.width / 2, 10, ask.window);  // the keys go where the pointer is
  Key(XK_Escape);
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(WaitForLoads(road, "manage-mailing-templates.htm", 2, 1s));

  // Saved over the template.
  const auto save = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(save);
  Click(shell, {save->x + 4, save->y + 6});
  NamedWindow saving{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Save Letter", "letters-no-save-dialog.png", saving));
  Keep(saving.window, "letters-save-dialog.png");
  // An empty name is refused; the name typed again.
  SelectAll();
  Key(XK_BackSpace);
  Key(XK_Return);
  std::this_thread::sleep_for(800ms);
  Keep(saving.window, "letters-save-empty-name.png");
  Type("Spring Appeal");
  Key(XK_Return);
  std::string content;
  for (int wait = 0; wait < 20 && content.rfind("{\\rtf", 0) != 0; ++wait) {
    std::this_thread::sleep_for(250ms);
    content = Query("SELECT content FROM donor_mailing_templates WHERE id = " + id);
  }
  std::this_thread::sleep_for(800ms);
  Keep(shell, "letters-saved.png");
  ASSERT_EQ(content.rfind("{\\rtf", 0), 0u) << content;
  EXPECT_NE(content.find("MERGEFIELD salutationFormal"), std::string::npos) << content;
  EXPECT_NE(content.find("\\b"), std::string::npos) << content;
  EXPECT_NE(content.find("\\trowd"), std::string::npos) << content;  // the menu's table
  EXPECT_NE(content.find("\\margt2160"), std::string::npos) << content;
  EXPECT_NE(content.find("\\paperw11906"), std::string::npos) << content;
  EXPECT_NE(content.find("\\trrh720"), std::string::npos) << content;  // the row's half inch
  EXPECT_NE(content.find("{\\header"), std::string::npos) << content;
  EXPECT_NE(content.find("Benivo Trust for "), std::string::npos) << content;
  // The header's field, kept through the typing around it, and the header of one line again.
  const std::size_t head = content.find("{\\header");
  const std::string header = head == std::string::npos ? std::string() : content.substr(head, content.find("}\n", head) - head);
  EXPECT_NE(header.find("MERGEFIELD salutationFormal"), std::string::npos) << header;
  EXPECT_EQ(header.find("\\pard"), header.rfind("\\pard")) << header;  // one paragraph
  EXPECT_NE(content.find("Registered charity 1234"), std::string::npos) << content;
  const std::string plain = Query("SELECT textcontent FROM donor_mailing_templates WHERE id = " + id);
  EXPECT_NE(plain.find("Thank you so much for your gift. Warmly"), std::string::npos) << plain;
  EXPECT_NE(content.find("\\b  Warmly"), std::string::npos) << content;  // typed bold at the end

  // Back to the library (the link above the letter, at the page's right) and the letter
  // opened again: as it was saved.
  const auto back = Runs(shell, kAction, 8, kBelowBars);
  if (back.empty()) Keep(shell, "letters-no-back-link.png");
  ASSERT_FALSE(back.empty());
  Click(shell, OnLink(back.front()));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-mailing-templates.htm", 2));
  Keep(shell, "letters-library-after.png");
  // The new letter is filed in the first category by order ("Welcome Letters"), which holds no
  // other letter: the library's first row, its name at the left of the row's blue Properties
  // button.
  ASSERT_EQ(Query("SELECT c.[Value] FROM donor_mailing_templates t INNER JOIN donor_mailing_template_categories c ON "
                  "c.Id = t.FKCategory WHERE t.id = " + id),
            "Welcome Letters");
  Click(shell, {450, kBelowBars + 60});  // on the heading of the page
  Key(XK_Home);
  std::this_thread::sleep_for(800ms);
  Keep(shell, "letters-library-top.png");
  const auto rows = Runs(shell, kPick, 30, kBelowBars + 120);
  ASSERT_FALSE(rows.empty());
  Click(shell, {230, rows.front().y + 9});
  const bool opened = WaitForLoads(road, "mailing-template-editor.htm", 2, 15s);
  ASSERT_TRUE(opened) << "the letter did not open again";
  std::this_thread::sleep_for(2s);
  Keep(shell, "letters-reopened.png");

  // The print preview, printed to a PDF.
  ClickBarButton(2, "letters-no-preview-button.png");
  NamedWindow preview{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Print Preview", "letters-no-preview.png", preview, 20s));
  Keep(preview.window, "letters-preview.png");
  XTestFakeKeyEvent(X(), XKeysymToKeycode(X(), XK_Alt_L), True, CurrentTime);
  Key(XK_p);
  XTestFakeKeyEvent(X(), XKeysymToKeycode(X(), XK_Alt_L), False, CurrentTime);
  XFlush(X());
  const auto print = WaitForNamedWindow("Print", 15s);
  if (!print) Keep(preview.window, "letters-no-print-dialog.png");
  ASSERT_TRUE(print) << road.Stderr();
  // The file printer (the only one on this desktop), then Print.
  std::this_thread::sleep_for(2s);
  Click(print->window, {80, 86});
  std::this_thread::sleep_for(1s);
  Keep(print->window, "letters-print-dialog.png");
  Click(print->window, {580, 486});
  std::filesystem::path pdf;
  for (int wait = 0; wait < 60 && pdf.empty(); ++wait) {
    std::this_thread::sleep_for(500ms);
    for (const auto& e : std::filesystem::recursive_directory_iterator(home))
      if (e.path().extension() == ".pdf" && std::filesystem::file_size(e.path()) > 0) pdf = e.path();
  }
  std::this_thread::sleep_for(1s);
  Keep(shell, "letters-printed.png");
  ASSERT_FALSE(pdf.empty()) << "no PDF was printed: " << road.Stderr();
  std::filesystem::copy_file(pdf, std::string(BENIVO_ARTEFACTS) + "/letters-preview.pdf",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string printed = testing_support::CommandOutput("pdftotext -layout '" + pdf.string() + "' -");
  EXPECT_NE(printed.find("Dear"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Thank you so much for your gift."), std::string::npos) << printed;
  EXPECT_NE(printed.find("Benivo Trust"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Registered charity 1234"), std::string::npos) << printed;

  // Typed into the letter, then the window's close box: the program asks whether to save the
  // changes; Cancel keeps the window and the letter as it was typed; the close box again, and
  // No closes the program without saving.
  Click(shell, {600, 394});  // behind the letter's last line of text
  Key(XK_End);
  Type(" PS");
  std::this_thread::sleep_for(1s);
  Keep(shell, "letters-typed-before-close.png");
  GdkPixbuf* typed = Capture(shell);
  PressCloseBox(shell);
  NamedWindow closing{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Save Changes", "letters-no-close-question.png", closing, 10s, 800ms));
  SaveScreen("letters-close-question.png");
  MoveTo(closing.width / 2, 10, closing.window);
  Key(XK_Escape);  // Cancel
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(WaitForNamedWindow("Save Changes", 500ms));
  ASSERT_EQ(road.WaitExit(1s), -1) << "the program ended on Cancel";
  Keep(shell, "letters-close-cancelled.png");
  GdkPixbuf* kept = Capture(shell);
  ASSERT_TRUE(typed && kept);
  EXPECT_LT(DifferingPixels(typed, kept), 200) << "the letter changed on Cancel";
  g_object_unref(typed);
  g_object_unref(kept);
  PressCloseBox(shell);
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Save Changes", "letters-no-second-close-question.png", closing, 10s, 800ms));
  MoveTo(closing.width / 2, 10, closing.window);
  Key(XK_Tab);  // to No
  std::this_thread::sleep_for(300ms);
  SaveScreen("letters-close-question-no.png");
  Key(XK_Return);
  EXPECT_EQ(road.WaitExit(15s), 0) << road.Stderr();
  const std::string after = Query("SELECT content FROM donor_mailing_templates WHERE id = " + id);
  EXPECT_EQ(after.find(" PS"), std::string::npos) << "saved on No";
  EXPECT_NE(after.find("you so much for your gift."), std::string::npos) << after;
}

}  // namespace
}  // namespace editors::testdesktop
