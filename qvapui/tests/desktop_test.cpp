// The flat menu on the desktop back end under a private Xvfb: a real page places a
// <bv-flatmenu> element, builds the menu and tracks it; the GTK pop-up comes up in its
// nested loop, is driven by synthetic keys, and Track answers the choice (and the page's
// Menu1_Click hears it) or 0 for a dismissed menu. The open menu is saved as a picture and its
// frame read from it; a disabled item shows in the text colour, a grayed one grey.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "com/late.h"
#include "com/registry.h"
#include "fixture.h"
#include "testing/find_widget.h"
#include "testing/page_external.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "gtk/synthetic_input.h"
#include "gtk/web_panel.h"
#include "qvapui/qvapui.h"
#include "web/browser.h"
#include "web/engine.h"
#include "web/page_control.h"
#include "web/resources.h"
#include "web/ui_handler_defaults.h"
#include "win/desktop.h"
#include "win/menu.h"
#include "win/queue.h"
#include "win/window.h"

namespace qvapui::test {
namespace {

using com::Variant;

// Build and BuildStates both begin with Reset, so a test can call them again and again and still
// get exact counts: 4 for Build, its separator included, and 3 for BuildStates. The clicks array
// is never cleared, so it gathers the answers of successive Track calls until the page is left.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Menu</title>
<script src="res://qvapui.dll/pagecontrol.js"></script>
<script src="res://qvapui.dll/controls.js"></script></head>
<body><bv-flatmenu id="Menu1"></bv-flatmenu><p>Flat menu</p>
<script>
var clicks = [];
function Menu1_Click(i) { clicks.push(i); }
function Build() {
  Menu1.Reset();
  Menu1.AppendItem(0, 'Open', 10);
  Menu1.AppendItem(2048, '', 0);
  Menu1.AppendItem(8192, 'Bold item', 11);
  Menu1.AppendItem(520, 'Radio item', 12);
  Menu1.BackColor = 0xF0F8FF; Menu1.FillColor = 0x53AD04;
  return Menu1.ItemCount;
}
function BuildStates() {
  Menu1.Reset();
  Menu1.AppendItem(2, 'Disabled', 20);
  Menu1.AppendItem(1, 'Grayed', 21);
  Menu1.AppendItem(0, 'Plain', 22);
  Menu1.ForeColor = 0x112233;
  return Menu1.ItemCount;
}
function ShowMenu() { return Menu1.Track(60, 80); }
function Clicks() { return clicks.join(','); }
</script></body></html>)";

// Looks through GTK's toplevels for a visible one whose direct child is a GtkMenu. Answers null
// while no menu is up, which is how the timers below know to poll again. The widget is borrowed:
// the caller must not unref it.
GtkWidget* OpenMenu() {
  GList* all = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = all; l && !found; l = l->next) {
    auto* w = GTK_WIDGET(l->data);
    GtkWidget* child = GTK_IS_BIN(w) ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
    // GTK keeps a menu's toplevel when the menu is hidden, so without the visibility test a closed
    // menu would count as open.
    if (gtk_widget_get_visible(w) && child && GTK_IS_MENU(child)) found = w;
  }
  // Frees the list cells alone; GTK still owns the windows they point to.
  g_list_free(all);
  return found;
}

class FlatmenuDesktopTest : public ::testing::Test {
 protected:
  // The back end goes in before any window is created, and the page is registered before the
  // browser navigates to it. A failed ASSERT here skips the test body, yet TearDown still runs, so
  // that must cope with a half-built fixture.
  void SetUp() override {
    ASSERT_TRUE(gtk::InstallDesktopBackEnd());
    RegisterLibraryOnce();
    web::ResourceRegistry::Global().Register("qvapuitest", "menu.html", kPage);
    win::WNDCLASS wc;
    wc.lpszClassName = "QvapuiDesktopTest";
    wc.lpfnWndProc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
      // Records the whole WPARAM, and DefWindowProc still sees the message afterwards.
      if (m == win::WM_COMMAND) commands_.push_back(w);
      return win::DefWindowProc(h, m, w, l);
    };
    win::RegisterClass(wc);
    top_ = win::CreateWindowEx(0, "QvapuiDesktopTest", "Flat menu", win::WS_OVERLAPPEDWINDOW, 40, 40, 480, 320,
                               win::NullWindow);
    win::ShowWindow(top_, win::SW_SHOWNORMAL);
    ASSERT_EQ(web::CreateBrowserControl(top_, "", browser_), com::S_OK);
    // The browser is handed a bare pointer, so the fixture holds the reference. TearDown releases
    // browser_ while handler_ is still alive.
    handler_ = com::MakeObject<testing_support::CreatingExternalHandler>();
    browser_->SetExternalUIHandler(handler_.get());
    ASSERT_EQ(browser_->Navigate2(Variant("res://qvapuitest/menu.html"), Variant::Missing(), Variant::Missing(),
                                  Variant::Missing(), Variant::Missing()), com::S_OK);
    // Navigate2 returning S_OK does not mean the page's scripts have run, so Build is polled until
    // it answers 4. Every test therefore starts with the four-item menu in place.
    ASSERT_TRUE(gtk::RunUntil([&] { return Call("Build").ToDisplayString() == "4"; }, 20000));
  }
  // Goes in the reverse order of SetUp: the browser before the window that hosts it, the back end
  // last.
  void TearDown() override {
    browser_ = nullptr;
    // The window may be gone already, since a control that was given a window menu takes the
    // window with it when it is released.
    if (win::IsWindow(top_)) win::DestroyWindow(top_);
    gtk::UninstallDesktopBackEnd();
  }
  Variant Call(const std::string& name) { return testing_support::CallPage(browser_, name); }


  win::Desktop desktop_;
  win::HWND top_{};
  std::vector<win::WPARAM> commands_;
  com::ComPtr<web::IWebBrowser2> browser_;
  com::ComPtr<testing_support::CreatingExternalHandler> handler_;
};

// Keys for the open menu after a pause: GTK ignores a menu's first events while it maps.
void DriveMenu(std::vector<unsigned> keys, std::string screenshot, bool* shown) {
  // Lives on the heap because DriveMenu returns before the timer first fires. The timer callback
  // deletes it on both of its ways out. `shown` still points into the caller's frame, so that
  // variable must last until the menu has closed.
  struct Drive {
    std::vector<unsigned> keys;
    std::string screenshot;
    bool* shown;
    int polls = 0;
  };
  // The timer has to be set before ShowMenu is called: Track does not return while the menu is up,
  // and the callback runs from its nested loop.
  g_timeout_add(100, [](gpointer d) -> gboolean {
    auto* drive = static_cast<Drive*>(d);
    GtkWidget* window = OpenMenu();
    if (!window) {
      // Polls every 100 ms and gives up on the hundredth miss, after about ten seconds, leaving
      // *shown false for the test to report.
      if (++drive->polls < 100) return G_SOURCE_CONTINUE;
      delete drive;
      return G_SOURCE_REMOVE;
    }
    *drive->shown = true;
    GtkWidget* menu = gtk_bin_get_child(GTK_BIN(window));
    for (unsigned key : drive->keys) {
      // The picture is taken just before Return, while the menu is still up with the item
      // selected; after the key it would be closing.
      if (key == GDK_KEY_Return && !drive->screenshot.empty()) gtk::SaveWindowPng(window, drive->screenshot);
      gtk::SendKey(menu, key);
      gtk::SendKey(menu, key, 0, false);
    }
    delete drive;
    return G_SOURCE_REMOVE;
  }, new Drive{std::move(keys), std::move(screenshot), shown});
}

TEST_F(FlatmenuDesktopTest, TrackAnswersTheItemChosenOnARealMenuOrZero) {
  const std::string artefacts = BV_QVAPUI_ARTEFACTS;
  std::filesystem::create_directories(artefacts);
  const std::string shot = artefacts + "/flatmenu.png";
  // Removes the picture of an earlier run, so that finding the file later proves that this run
  // saved it.
  std::filesystem::remove(shot);
  bool shown = false;
  // The first Down selects Open (10); the second passes over the separator to Bold item, so Return
  // must answer 11.
  DriveMenu({GDK_KEY_Down, GDK_KEY_Down, GDK_KEY_Return}, shot, &shown);
  EXPECT_EQ(Call("ShowMenu").ToDisplayString(), "11");
  EXPECT_TRUE(shown);
  EXPECT_EQ(Call("Clicks").ToDisplayString(), "11");
  ASSERT_TRUE(std::filesystem::exists(shot));
  // Whatever the menu's colours, its frame is a black outline with two magenta rings inside:
  // across the middle row, the first black pixel is followed by two magenta ones.
  GdkPixbuf* picture = gdk_pixbuf_new_from_file(shot.c_str(), nullptr);
  ASSERT_TRUE(picture);
  const int channels = gdk_pixbuf_get_n_channels(picture), stride = gdk_pixbuf_get_rowstride(picture);
  // Steps by the rowstride, not by width times channels, because a pixbuf may pad its rows.
  const guchar* row = gdk_pixbuf_get_pixels(picture) + stride * (gdk_pixbuf_get_height(picture) / 2);
  // Packs a pixel as 0xRRGGBB and ignores any alpha, so the same numbers fit pictures of three or
  // four channels.
  auto pixel = [&](int x) {
    const guchar* p = row + x * channels;
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  int outline = 0;
  while (outline + 2 < gdk_pixbuf_get_width(picture) && pixel(outline) != 0) ++outline;
  EXPECT_EQ(pixel(outline), 0x000000);
  EXPECT_EQ(pixel(outline + 1), 0xFF00FF);
  EXPECT_EQ(pixel(outline + 2), 0xFF00FF);
  g_object_unref(picture);

  // Cleared so that the second expectation cannot pass on the first menu's result.
  shown = false;
  DriveMenu({GDK_KEY_Escape}, {}, &shown);
  EXPECT_EQ(Call("ShowMenu").ToDisplayString(), "0");
  EXPECT_TRUE(shown);
  EXPECT_EQ(Call("Clicks").ToDisplayString(), "11,0");  // a dismissed menu clicks 0
}

}  // namespace
}  // namespace qvapui::test

namespace qvapui::test {
namespace {

// Every menu item under `shell` with its GTK label.
void Collect(GtkWidget* shell, std::vector<std::pair<std::string, GtkWidget*>>& out) {
  // Walks depth first: an item comes before the contents of its submenu, and the tests compare
  // labels in that order. The returned list is the caller's to free, its widgets are not.
  GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* l = items; l; l = l->next) {
    // A GTK separator is itself a menu item, so it has to be left out by name; otherwise it would
    // appear as an entry with an empty label.
    if (!GTK_IS_MENU_ITEM(l->data) || GTK_IS_SEPARATOR_MENU_ITEM(l->data)) continue;
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
    out.emplace_back(label ? label : "", GTK_WIDGET(l->data));
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(l->data))) Collect(sub, out);
  }
  g_list_free(items);
}

GtkWidget* FindMenuBar(GtkWidget* w) {
  return testing_support::FindWidget(w, [](GtkWidget* x) { return GTK_IS_MENU_BAR(x); });
}

// A disabled item that is not grayed cannot be chosen but shows in the text colour; a grayed
// one shows in the grayed-text colour.
TEST_F(FlatmenuDesktopTest, ADisabledItemShowsAsNormalAndAGrayedOneGrey) {
  ASSERT_EQ(Call("BuildStates").ToDisplayString(), "3");
  // The callback captures nothing and gets this struct through the timer's data pointer. The
  // colours are read while the menu is open and checked after Track has returned.
  struct Probe {
    std::vector<std::pair<std::string, GdkRGBA>> colours;
    bool shown = false;
    int polls = 0;
  } probe;
  g_timeout_add(100, [](gpointer d) -> gboolean {
    auto* p = static_cast<Probe*>(d);
    GtkWidget* window = OpenMenu();
    if (!window) return ++p->polls < 100 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    p->shown = true;
    GtkWidget* menu = gtk_bin_get_child(GTK_BIN(window));
    std::vector<std::pair<std::string, GtkWidget*>> items;
    Collect(menu, items);
    for (const auto& [label, item] : items) {
      // The colour is taken from the item's child, the widget that draws the text, not from the
      // item around it.
      GtkStyleContext* ctx = gtk_widget_get_style_context(gtk_bin_get_child(GTK_BIN(item)));
      GdkRGBA c;
      // GTK 3 styles can differ by state, so the colour is asked for in the widget's current
      // state; that is where a grayed item departs from a plain one.
      gtk_style_context_get_color(ctx, gtk_style_context_get_state(ctx), &c);
      p->colours.emplace_back(label, c);
    }
    // Escape dismisses the menu, which lets the blocked ShowMenu call return 0.
    gtk::SendKey(menu, GDK_KEY_Escape);
    gtk::SendKey(menu, GDK_KEY_Escape, 0, false);
    return G_SOURCE_REMOVE;
  }, &probe);
  EXPECT_EQ(Call("ShowMenu").ToDisplayString(), "0");
  ASSERT_TRUE(probe.shown);
  // Must stop the test on a mismatch, as the lines below index all three entries in the order
  // BuildStates appended them.
  ASSERT_EQ(probe.colours.size(), 3u);
  // GdkRGBA channels run from 0 to 1, so they are scaled and rounded before comparison: 0.2
  // becomes 51, which is 0x33.
  const auto is = [](const GdkRGBA& c, int r, int g, int b) {
    return std::lround(c.red * 255) == r && std::lround(c.green * 255) == g && std::lround(c.blue * 255) == b;
  };
  EXPECT_EQ(probe.colours[0].first, "Disabled");
  // The page's ForeColor 0x112233 holds red in its low byte, so it reads here as red 0x33, green
  // 0x22, blue 0x11.
  EXPECT_TRUE(is(probe.colours[0].second, 0x33, 0x22, 0x11)) << "a disabled item in the text colour";
  EXPECT_TRUE(is(probe.colours[2].second, 0x33, 0x22, 0x11)) << "a plain item in the text colour";
  // Checks just that the colour differs from the text colour; the exact grey is left open.
  EXPECT_FALSE(is(probe.colours[1].second, 0x33, 0x22, 0x11)) << "a grayed item in the grayed-text colour";
}

TEST_F(FlatmenuDesktopTest, AWindowMenuIsARealMenuBarWhoseItemsPostTheirCommand) {
  // Six entries in two pop-ups. Collect drops the separator, and each & mnemonic turns into GTK's
  // underscore, which gives the five labels expected below.
  win::RegisterMenuResource("qvapuitest.dll", 140,
                            {{"&File", 0, win::MF_POPUP, {{"&New donor", 101, win::MF_STRING, {}}, {"", 0, win::MF_SEPARATOR, {}},
                                                         {"E&xit", 102, win::MF_STRING, {}}}},
                             {"&Help", 0, win::MF_POPUP, {{"&About", 201, win::MF_STRING, {}}}}});
  com::ComPtr<com::IDispatch> menu = com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu.1");
  com::Call(menu, "SetWindowMenu", static_cast<std::int32_t>(win::HandleValue(top_)), "qvapuitest.dll", 140);
  GtkWidget* window = GTK_WIDGET(gtk::DesktopWindowOf(top_));
  ASSERT_NE(window, nullptr);
  GtkWidget* bar = FindMenuBar(window);
  ASSERT_NE(bar, nullptr);
  std::vector<std::pair<std::string, GtkWidget*>> items;
  Collect(bar, items);
  std::vector<std::string> labels;
  for (auto& [label, w] : items) labels.push_back(label);
  EXPECT_EQ(labels, (std::vector<std::string>{"_File", "_New donor", "E_xit", "_Help", "_About"}));
  // A widget that has not been laid out yet reports a height of 1, so the picture waits for a real
  // allocation.
  ASSERT_TRUE(gtk::RunUntil([&] { return gtk_widget_get_allocated_height(bar) > 1; }, 5000));
  const std::string artefacts = BV_QVAPUI_ARTEFACTS;
  gtk::SaveWindowPng(window, artefacts + "/window-menu.png");

  for (auto& [label, w] : items)
    if (label == "E_xit") gtk_menu_item_activate(GTK_MENU_ITEM(w));
  // The command is posted, not sent, so it reaches the window procedure once the queue is pumped,
  // hence PumpMessages inside the condition.
  ASSERT_TRUE(gtk::RunUntil([&] { win::PumpMessages(); return !commands_.empty(); }, 5000));
  // Compares the whole vector: a command that arrived twice would fail as well.
  EXPECT_EQ(commands_, std::vector<win::WPARAM>{102});
  // The control goes: the bar goes with it.
  menu = nullptr;
  EXPECT_EQ(FindMenuBar(window), nullptr);
}

}  // namespace
}  // namespace qvapui::test

namespace qvapui::test {
namespace {

// A control as later subsystems write them: members, a parameter, an event with a
// by-reference argument; nothing but the base class connects it to its page.
class AskControl final : public web::PageControl {
 public:
  AskControl() { last = this; }
  // Clears the pointer only if it still names this object, so the late end of an older control
  // cannot wipe out a newer one.
  ~AskControl() override { if (last == this) last = nullptr; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<AskControl>("AskControl")
        .Method("Ask", &AskControl::Ask)
        .Get("Caption", &AskControl::Caption)
        .Inherit(web::PageControl::Members())
        .Done();
    return table;
  }
  Variant Ask(const std::string& text) {
    // Stays as the answer if no handler writes to the Ref. Fire must have run the handlers by the
    // time it returns, because the local is read straight after.
    Variant answer = "nobody answered";
    Fire("Question", text, com::Ref(answer));
    return answer;
  }
  std::string Caption() { return Param("caption"); }
  static inline AskControl* last = nullptr;

 protected:
  // JsonString quotes and escapes the caption, so a quote mark in the attribute cannot break the
  // patch.
  void OnAttach() override { SendPatch("{\"text\":" + web::JsonString("Asking: " + Caption()) + "}"); }
};

// The class ties the element to the control through progId, which must match the name the test
// registers. The event is heard twice: by the DOM listener, which notes the text from e.detail[0],
// and by Ask1_Question, which writes the answer.
constexpr const char* kAskPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Ask</title>
<script src="res://qvapui.dll/pagecontrol.js"></script>
<script>
class BvAsk extends BvPageControl { static get progId() { return 'QvapuiTest.Ask'; } }
customElements.define('bv-ask', BvAsk);
</script></head>
<body><bv-ask id="Ask1" caption="Tea or coffee?"></bv-ask>
<script>
var heard = [];
document.getElementById('Ask1').addEventListener('Question', function (e) { heard.push(e.detail[0]); });
function Ask1_Question(text, answer) { answer.value = 'page says yes to ' + text; }
function AskIt() { return Ask1.Ask('tea'); }
function Caption() { return Ask1.Caption; }
function Shown() { return document.getElementById('Ask1').textContent; }
function Heard() { return heard.join(','); }
function Remove() { document.getElementById('Ask1').remove(); return 1; }
</script></body></html>)";

TEST_F(FlatmenuDesktopTest, APageElementBindsItsControlThroughTheBridge) {
  // The class registry is shared by the whole process, so the static makes the registration happen
  // once even if the test is repeated.
  static const bool registered = [] {
    com::ClassRegistry::Instance().RegisterClass<AskControl>("QvapuiTest.Ask", com::MakeGuid("3E0C2A51-7D44-4C1B-9F12-6A7B8C9D0E11"));
    return true;
  }();
  (void)registered;
  web::ResourceRegistry::Global().Register("qvapuitest", "ask.html", kAskPage);
  ASSERT_EQ(browser_->Navigate2(Variant("res://qvapuitest/ask.html"), Variant::Missing(), Variant::Missing(),
                                Variant::Missing(), Variant::Missing()), com::S_OK);
  // The caption can come back only through the control itself, so this waits for the page to load
  // and for its element to be bound.
  ASSERT_TRUE(gtk::RunUntil([&] { return Call("Caption").ToDisplayString() == "Tea or coffee?"; }, 20000));
  ASSERT_NE(AskControl::last, nullptr);
  EXPECT_TRUE(AskControl::last->Attached());
  EXPECT_EQ(AskControl::last->ElementId(), "Ask1");
  EXPECT_EQ(Call("Shown").ToDisplayString(), "Asking: Tea or coffee?");  // the patch, rendered
  // The page calls a member; the control's event reaches the DOM listener and the page's
  // Ask1_Question, whose Ref box answers back.
  EXPECT_EQ(Call("AskIt").ToDisplayString(), "page says yes to tea");
  EXPECT_EQ(Call("Heard").ToDisplayString(), "tea");
  // The element goes: the control is detached.
  Call("Remove");
  // Accepts either end: the control destroyed, which nulls `last`, or still referenced but
  // detached. The null test comes first so that Attached is not called on a control that is gone.
  ASSERT_TRUE(gtk::RunUntil([&] { return !AskControl::last || !AskControl::last->Attached(); }, 5000));
}

}  // namespace
}  // namespace qvapui::test
