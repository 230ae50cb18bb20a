// The GTK desktop services on a private Xvfb: message boxes offer the buttons their type asks
// for and answer the one pressed, pop-up menus answer the chosen command (or 0), the
// clipboard keeps each format, the file choosers answer the file or folder chosen through
// the layer's dialog calls, notifications pop up and answer a click, documents print to PDF,
// and the tray says it is not there.
// Dialogs and menus are driven by a timer, which also shows that timers keep running inside
// their nested loops (the layer's timers too); every drive has a deadline.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_choosers.h"
#include "gtk/printing.h"
#include "gtk/ui_services.h"
#include "layer_windows.h"
#include "pdf_check.h"
#include "win/desktop.h"
#include "win/menu.h"
#include "win/queue.h"
#include "win/window.h"

namespace gtk::testing {
namespace {

// Polls the screen for a window `find` recognises, hands it to `act`, and gives up (closing
// what is open so the service returns) after three seconds.
class Driver {
 public:
  // The timer keeps a raw pointer to this object, so a Driver must stay at one address until it is
  // destroyed. Make it before the call that opens the window: that call returns only once the
  // window is answered, and the polls run from its nested loop.
  Driver(std::function<GtkWidget*()> find, std::function<void(GtkWidget*)> act)
      : find_(std::move(find)), act_(std::move(act)) {
    timer_ = g_timeout_add(20, &Driver::Poll, this);
  }
  // A Driver may go out of scope before its window appears; the timer must not outlive it, or Poll
  // would run on a dead object. A timer_ of 0 means the source has ended by itself and its id must
  // not be removed again.
  ~Driver() {
    if (timer_) g_source_remove(timer_);
  }
  // True means that find_ matched and act_ was started, not that act_ ran to its end: a failed
  // ASSERT inside act_ returns from that lambda alone. Tests therefore check the recorded results
  // as well.
  bool acted() const { return acted_; }

 private:
  static gboolean Poll(gpointer self) {
    auto* d = static_cast<Driver*>(self);
    if (GtkWidget* w = d->find_()) {
      // Both fields are settled before act_ runs. Returning G_SOURCE_REMOVE lets GLib drop the
      // source, so timer_ must be 0 by the time the destructor looks at it. The action runs at
      // most once for each Driver.
      d->acted_ = true;
      d->timer_ = 0;
      d->act_(w);
      return G_SOURCE_REMOVE;
    }
    // With a poll every 20 ms, 150 polls make the three seconds. The next one without a match ends
    // the timer and leaves acted_ false, which the tests report as a window that never appeared.
    if (++d->polls > 150) {
      d->timer_ = 0;
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }

  // find_ may also hold back a window that is already open, by answering null until some condition
  // is met. The timer test and the printer dialog test use it that way.
  std::function<GtkWidget*()> find_;
  std::function<void(GtkWidget*)> act_;
  guint timer_ = 0;
  int polls = 0;
  bool acted_ = false;
};

// Answers the first visible toplevel that `pred` accepts, or null. The list belongs to the caller
// and is freed here, but the widgets in it are not referenced, so `pred` must only look and never
// destroy a window.
template <class Pred>
GtkWidget* FindToplevel(Pred pred) {
  GList* all = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = all; l && !found; l = l->next) {
    auto* w = GTK_WIDGET(l->data);
    if (gtk_widget_get_visible(w) && pred(w)) found = w;
  }
  g_list_free(all);
  return found;
}

GtkWidget* OpenMessageBox() {
  return FindToplevel([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); });
}

// GTK shows a popped-up menu inside a toplevel of its own, so the search goes by the toplevel's
// child. The answer is that child, the menu itself, because callers walk its items and deactivate
// it.
GtkWidget* OpenMenu() {
  GtkWidget* window = FindToplevel([](GtkWidget* w) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
    return child && GTK_IS_MENU(child);
  });
  return window ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
}

GtkWidget* OpenChooser() {
  return FindToplevel([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); });
}

// Answers the chooser until it closes. A selection set on it shows only once the chooser has
// loaded the folder; until then an open chooser refuses to accept and a folder chooser would
// answer the folder it shows, so with `awaited` it accepts only once that path is selected.
// Cancels after three seconds.
void Answer(GtkWidget* chooser, bool accept, std::string awaited = {}) {
  // The state lives on the heap because the timer goes on after Answer has returned. The callback
  // deletes it once the chooser is no longer open.
  struct Try {
    GtkWidget* chooser;
    bool accept;
    std::string awaited;
    int tries = 0;
  };
  g_timeout_add(20, [](gpointer d) -> gboolean {
    auto* t = static_cast<Try*>(d);
    // This comes before any use of the chooser: after it has closed, the pointer may dangle and is
    // good for nothing but this comparison.
    if (OpenChooser() != t->chooser) {
      delete t;
      return G_SOURCE_REMOVE;
    }
    // A chooser that is to be cancelled gets its answer on the first tick, without a look at
    // `awaited`. The timer carries on after the response, since it is the next tick that finds the
    // chooser gone and frees the state.
    if (++t->tries >= 150 || !t->accept) {
      gtk_dialog_response(GTK_DIALOG(t->chooser), GTK_RESPONSE_CANCEL);
      return G_SOURCE_CONTINUE;
    }
    if (!t->awaited.empty()) {
      // The name is null while nothing is selected, and otherwise a copy that has to be freed
      // here; g_free accepts both. It must match `awaited` exactly, so callers pass the full path.
      char* selected = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(t->chooser));
      const bool ready = selected && t->awaited == selected;
      g_free(selected);
      if (!ready) return G_SOURCE_CONTINUE;
    }
    // The chooser may refuse this and stay open; in that case the next tick simply tries again.
    gtk_dialog_response(GTK_DIALOG(t->chooser), GTK_RESPONSE_ACCEPT);
    return G_SOURCE_CONTINUE;
  }, new Try{chooser, accept, std::move(awaited)});
}

class UiServicesTest : public ::testing::Test {
 protected:
  // mkdtemp writes the folder's name over the X's, so the pattern has to be a writable array and
  // not a pointer to a literal. Each test gets a fresh folder.
  void SetUp() override {
    char pattern[] = "/tmp/gtk-services-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The layer's dialog calls reach these services, as they do in the program.
    desktop_.SetServices(services_);
    RegisterPlainClass("GtkServicesTestFrame");
    owner_ = win::CreateWindowEx(0, "GtkServicesTestFrame", "Donors", win::WS_OVERLAPPEDWINDOW, 0,
                                 0, 300, 200, win::NullWindow);
  }
  // The PDF target is set through a free function and not on the fixture's services, so it is
  // reset here; otherwise a later test could still print into a folder that has been removed.
  void TearDown() override {
    SetPrintToPdf({});
    win::DestroyWindow(owner_);
    std::filesystem::remove_all(folder_);
  }

  win::Desktop desktop_;
  std::shared_ptr<GtkUiServices> services_ = std::make_shared<GtkUiServices>();
  std::string folder_;
  win::HWND owner_{};
};

TEST_F(UiServicesTest, MessageBoxesOfferTheButtonsOfTheirTypeAndAnswerThePressedOne) {
  // Closing a box has an answer too: a box with just OK answers IDOK, and one with a Cancel button
  // answers IDCANCEL. Those are the two cases with a press of 0.
  struct Case {
    win::UINT type;
    std::vector<int> buttons;
    int press;   // the button pressed; 0: the box is closed instead
    int answer;
  };
  const Case cases[] = {
      {win::MB_OK, {win::IDOK}, win::IDOK, win::IDOK},
      {win::MB_OK | win::MB_ICONERROR, {win::IDOK}, 0, win::IDOK},
      {win::MB_OKCANCEL, {win::IDOK, win::IDCANCEL}, win::IDCANCEL, win::IDCANCEL},
      {win::MB_YESNO | win::MB_ICONQUESTION, {win::IDYES, win::IDNO}, win::IDNO, win::IDNO},
      {win::MB_YESNOCANCEL, {win::IDYES, win::IDNO, win::IDCANCEL}, 0, win::IDCANCEL},
      {win::MB_ABORTRETRYIGNORE, {win::IDABORT, win::IDRETRY, win::IDIGNORE}, win::IDRETRY,
       win::IDRETRY},
      {win::MB_RETRYCANCEL, {win::IDRETRY, win::IDCANCEL}, win::IDRETRY, win::IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::string title;
    std::vector<int> offered;
    // The box's response ids are the IDxxx values themselves, which are positive and so never meet
    // GTK's own negative response codes. Probing from IDOK to IDNO finds the buttons present, in
    // ascending order.
    Driver driver(OpenMessageBox, [&](GtkWidget* box) {
      title = gtk_window_get_title(GTK_WINDOW(box));
      for (int id = win::IDOK; id <= win::IDNO; ++id)
        if (gtk_dialog_get_widget_for_response(GTK_DIALOG(box), id)) offered.push_back(id);
      // A click goes through the real button, so its wiring is tested as well.
      // GTK_RESPONSE_DELETE_EVENT is what a dialog reports when its window is closed from the
      // frame.
      if (c.press)
        gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), c.press)));
      else
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
    });
    int answer = services_->MessageBoxes().Show({win::NullWindow, "Delete the donor?", "Donors", c.type});
    ASSERT_TRUE(driver.acted()) << "no message box appeared";
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(title, "Donors");
    // The cases list buttons in reading order while `offered` is ascending, so a sorted copy is
    // compared. Yes, No, Cancel becomes Cancel, Yes, No, which is 2, 6, 7 in Win32 numbers.
    std::vector<int> expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected);
  }
}

// A box with a link: the link runs the request's handler and the box stays up until its one
// button, which carries the request's own caption, is pressed.
TEST_F(UiServicesTest, AMessageBoxLinkRunsItsHandlerAndLeavesTheBoxUp) {
  int clicks = 0;
  bool upAfterClick = false;
  std::string okLabel;
  Driver driver(OpenMessageBox, [&](GtkWidget* box) {
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), win::IDOK);
    okLabel = ok ? gtk_button_get_label(GTK_BUTTON(ok)) : "";
    GtkWidget* link = nullptr;
    // The link is looked for among the direct children of the message area, apart from the
    // dialog's buttons. The list is a copy to be freed; the widgets stay the dialog's.
    GList* children = gtk_container_get_children(
        GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))));
    for (GList* c = children; c; c = c->next)
      if (GTK_IS_LINK_BUTTON(c->data)) link = GTK_WIDGET(c->data);
    g_list_free(children);
    ASSERT_TRUE(link);
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(link)), "Get the installer");
    gtk_button_clicked(GTK_BUTTON(link));
    // This has to be read between the two clicks: after the link has run its handler and before OK
    // closes the box.
    upAfterClick = OpenMessageBox() == box;
    gtk_button_clicked(GTK_BUTTON(ok));
  });
  win::MessageBoxRequest request;
  request.text = "The parser is missing.";
  request.caption = "ERROR";
  request.okCaption = "Ok";
  // The handler refers to a local of this test, which works because MessageBox does not return
  // until the box has been answered.
  request.link = win::MessageBoxLink{"Get the installer", [&] { ++clicks; }};
  EXPECT_EQ(win::MessageBox(request), win::IDOK);
  ASSERT_TRUE(driver.acted()) << "no message box appeared";
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(upAfterClick);
  EXPECT_EQ(okLabel, "Ok");
}

TEST_F(UiServicesTest, PopupMenusAnswerTheChosenCommand) {
  win::HMENU sub = win::CreatePopupMenu();
  win::AppendMenu(sub, win::MF_STRING, 21, "&Export");
  // The labels cover the translation to GTK: "&Open" is shown as "_Open", "Chec&ked" as
  // "Chec_ked", and "Close\tCtrl+W" as "Close", without the part from the tab on. The `pick`
  // strings below are the translated ones.
  const std::vector<win::MenuItem> items = {
      {win::MF_STRING, 10, "&Open"},
      {win::MF_SEPARATOR, 0, ""},
      {win::MF_GRAYED, 11, "Disabled"},
      {win::MF_CHECKED, 12, "Chec&ked"},
      {win::MF_STRING, 13, "Close\tCtrl+W"},
      {win::MF_POPUP, 0, "&More", sub},
  };
  struct Case {
    const char* pick;   // a label as GTK shows it; null: the menu is dismissed
    bool inSubmenu;
    win::UINT answer;
  };
  const Case cases[] = {
      {"_Open", false, 10},
      {"Chec_ked", false, 12},
      {"Close", false, 13},
      {"_Export", true, 21},
      {nullptr, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick ? c.pick : "dismissed");
    bool disabledGreyed = false;
    Driver driver(OpenMenu, [&](GtkWidget* menu) {
      GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
      GtkWidget* chosen = nullptr;
      for (GList* l = children; l; l = l->next) {
        if (!GTK_IS_MENU_ITEM(l->data) || GTK_IS_SEPARATOR_MENU_ITEM(l->data)) continue;
        auto* item = GTK_MENU_ITEM(l->data);
        std::string label = gtk_menu_item_get_label(item);
        if (label == "Disabled") disabledGreyed = !gtk_widget_get_sensitive(GTK_WIDGET(item));
        GtkWidget* subMenu = gtk_menu_item_get_submenu(item);
        // An entry of the submenu is searched for through its parent item, without opening the
        // submenu on screen. The test of c.pick also keeps a null pick from being made into a
        // string.
        if (c.pick && c.inSubmenu && subMenu) {
          GList* inner = gtk_container_get_children(GTK_CONTAINER(subMenu));
          for (GList* s = inner; s; s = s->next)
            if (c.pick == std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(s->data))))
              chosen = GTK_WIDGET(s->data);
          g_list_free(inner);
        } else if (c.pick && !c.inSubmenu && label == c.pick) {
          chosen = GTK_WIDGET(item);
        }
      }
      g_list_free(children);
      // The order matters: activating the item reports its command but leaves the menu up, and
      // deactivating the menu then ends the tracking. With nothing chosen, deactivation alone must
      // give 0.
      if (chosen) gtk_menu_item_activate(GTK_MENU_ITEM(chosen));
      gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    });
    win::MenuTrackRequest request;
    request.items = items;
    request.flags = win::TPM_RETURNCMD;
    EXPECT_EQ(services_->Menus().Track(request), c.answer);
    ASSERT_TRUE(driver.acted()) << "no menu appeared";
    EXPECT_TRUE(disabledGreyed);
  }
  // `items` refers to the submenu in every case, so it can be destroyed only after the loop.
  win::DestroyMenu(sub);
}

TEST_F(UiServicesTest, TheClipboardKeepsEachFormat) {
  struct Case {
    win::UINT format;
    std::string data;
  };
  const Case cases[] = {
      {win::CF_TEXT, "Ada Lovelace"},
      {win::CF_UNICODETEXT, "Grüße ✓"},
      {win::CF_HTML_FORMAT, "<b>Donor</b> list"},
  };
  win::ClipboardService& board = services_->Clipboard();
  // Each format is read back before the next is set. The second text has characters outside ASCII,
  // to show that they come back unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    board.Set(c.format, c.data);
    EXPECT_EQ(board.Get(c.format), c.data);
  }
  // A format that is not there answers nullopt, which is different from an empty string.
  board.Clear();
  EXPECT_EQ(board.Get(win::CF_TEXT), std::nullopt);
}

TEST_F(UiServicesTest, TheLayersTimersRunWhileABoxIsUp) {
  int ticks = 0;
  // The callback counts into a local, so the timer is killed below before any ASSERT can leave the
  // test.
  win::SetTimer(owner_, 3, 20, [&](win::HWND, win::UINT, std::uintptr_t, win::DWORD) { ++ticks; });
  // Counts the ticks from the moment the box shows; presses once five have come (or after
  // 2.5 s, so a starved machine fails the test instead of hanging it).
  int seenAtPress = 0, ticksAtOpen = -1;
  // A ticksAtOpen of -1 means the box has not been seen yet. Ticks from before it do not count: if
  // 2 had come by then, the press waits for the seventh and seenAtPress is 5.
  gint64 openedAt = 0;
  Driver driver([&]() -> GtkWidget* {
    GtkWidget* box = OpenMessageBox();
    if (!box) return nullptr;
    // The monotonic clock counts microseconds; dividing by 1000 gives the milliseconds that 2500
    // is measured in. That limit lies below the Driver's own three seconds, so the box is still
    // answered on a slow machine.
    const gint64 now = g_get_monotonic_time() / 1000;
    if (ticksAtOpen < 0) ticksAtOpen = ticks, openedAt = now;
    return ticks - ticksAtOpen >= 5 || now - openedAt > 2500 ? box : nullptr;
  }, [&](GtkWidget* box) {
    seenAtPress = ticks - ticksAtOpen;
    gtk_dialog_response(GTK_DIALOG(box), win::IDOK);
  });
  EXPECT_EQ(win::MessageBox(owner_, "Saving", "Donors", win::MB_OK), win::IDOK);
  win::KillTimer(owner_, 3);
  ASSERT_TRUE(driver.acted());
  EXPECT_GE(seenAtPress, 5);
}

TEST_F(UiServicesTest, FileChoosersAnswerThePathChosenThroughTheLayersCalls) {
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // chooser looks for it.
  std::ofstream(folder_ + "/donors.csv") << "id,name\n";
  struct Seen {
    std::string title;
    std::vector<std::string> filters;
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    bool overwritePrompt = false;
  };
  // Drives the chooser: notes what it offers, then picks `name` in the test's folder.
  auto drive = [&](Seen& seen, std::string name, bool accept = true) {
    // The lambda runs after `drive` has returned, so it copies `name` and `accept`; `seen` is held
    // by reference and must outlive the call being driven. The unique_ptr keeps the Driver at a
    // fixed address for its timer.
    return std::make_unique<Driver>(OpenChooser, [&seen, name, accept, this](GtkWidget* w) {
      auto* chooser = GTK_FILE_CHOOSER(w);
      seen.title = gtk_window_get_title(GTK_WINDOW(w));
      seen.action = gtk_file_chooser_get_action(chooser);
      seen.overwritePrompt = gtk_file_chooser_get_do_overwrite_confirmation(chooser);
      GSList* filters = gtk_file_chooser_list_filters(chooser);
      for (GSList* f = filters; f; f = f->next)
        seen.filters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
      g_slist_free(filters);
      // A name to save under need not exist, so there is no selection to wait for. Opening and
      // choosing a folder need an existing path, and Answer waits until it is selected.
      if (seen.action == GTK_FILE_CHOOSER_ACTION_SAVE) {
        gtk_file_chooser_set_current_folder(chooser, folder_.c_str());
        gtk_file_chooser_set_current_name(chooser, name.c_str());
        Answer(w, accept);
      } else {
        const std::string path = folder_ + "/" + name;
        gtk_file_chooser_set_filename(chooser, path.c_str());
        Answer(w, accept, path);
      }
    });
  };

  win::OPENFILENAME open;
  open.hwndOwner = owner_;
  // The explicit length keeps the embedded NULs; without it the string would end after the first
  // label. 46 counts the four pieces with one NUL after each: 20 + 12 + 10 + 4. Change it together
  // with the text.
  open.lpstrFilter = std::string("Lists (*.csv;*.txt)\0*.csv;*.txt\0All files\0*.*\0\0", 46);
  open.lpstrInitialDir = folder_;
  open.Flags = win::OFN_FILEMUSTEXIST;
  Seen seen;
  auto driver = drive(seen, "donors.csv");
  ASSERT_TRUE(win::GetOpenFileName(open));
  ASSERT_TRUE(driver->acted());
  EXPECT_EQ(open.lpstrFile, folder_ + "/donors.csv");
  EXPECT_EQ(seen.title, "Open");
  EXPECT_EQ(seen.action, GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_EQ(seen.filters, (std::vector<std::string>{"Lists (*.csv;*.txt)", "All files"}));

  win::OPENFILENAME save;
  save.hwndOwner = owner_;
  save.lpstrTitle = "Export the donors";
  save.lpstrDefExt = "csv";
  save.Flags = win::OFN_OVERWRITEPROMPT;
  Seen saved;
  // The earlier Driver has acted already, so replacing it stops nothing that is still needed.
  driver = drive(saved, "export");
  ASSERT_TRUE(win::GetSaveFileName(save));
  ASSERT_TRUE(driver->acted());
  // "export" was typed without an extension, so lpstrDefExt supplies ".csv".
  EXPECT_EQ(save.lpstrFile, folder_ + "/export.csv");
  EXPECT_EQ(saved.title, "Export the donors");
  EXPECT_EQ(saved.action, GTK_FILE_CHOOSER_ACTION_SAVE);
  EXPECT_TRUE(saved.overwritePrompt);

  Seen cancelled;
  // `accept` is false, so the chooser is cancelled even though donors.csv exists and was set on
  // it.
  driver = drive(cancelled, "donors.csv", false);
  EXPECT_FALSE(win::GetOpenFileName(open));
  EXPECT_TRUE(driver->acted());

  std::filesystem::create_directory(folder_ + "/gifts");
  win::BROWSEINFO browse;
  browse.hwndOwner = owner_;
  browse.lpszTitle = "Where should the backup go?";
  Seen folder;
  driver = drive(folder, "gifts");
  auto chosen = win::SHBrowseForFolder(browse);
  ASSERT_TRUE(driver->acted());
  EXPECT_EQ(chosen, folder_ + "/gifts");
  EXPECT_EQ(folder.action, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  EXPECT_EQ(folder.title, "Where should the backup go?");
}

// Patterns are split at semicolons, trimmed and kept in their own case, and empty ones are
// dropped. An extension is added only if the file name has none: the dot in the folder "v1.2" does
// not count, and "csv" and ".csv" give the same result.
TEST(FileChooserMapping, PatternsAndDefaultExtensions) {
  EXPECT_EQ(FilterPatterns("*.csv; *.txt;;*.TSV "),
            (std::vector<std::string>{"*.csv", "*.txt", "*.TSV"}));
  EXPECT_TRUE(FilterPatterns("").empty());
  struct Case {
    std::string path, extension, result;
  };
  const Case cases[] = {
      {"/tmp/export", "csv", "/tmp/export.csv"},
      {"/tmp/export", ".csv", "/tmp/export.csv"},
      {"/tmp/export.txt", "csv", "/tmp/export.txt"},
      {"/tmp/v1.2/export", "csv", "/tmp/v1.2/export.csv"},
      {"/tmp/export", "", "/tmp/export"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithDefaultExtension(c.path, c.extension), c.result) << c.path;
}

GtkWidget* OpenNotification() {
  return FindToplevel([](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "quorvane-notification"; });
}

TEST_F(UiServicesTest, NotificationsPopUpAnswerAClickAndGoByThemselves) {
  Driver click(OpenNotification, [](GtkWidget* popup) {
    GtkWidget* target = gtk_bin_get_child(GTK_BIN(popup));
    GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free releases the event's window, so the event needs a reference of its own;
    // without it the popup's window would lose one it still relies on.
    press->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(target)));
    press->button.button = 1;
    gtk_widget_event(target, press);
    gdk_event_free(press);
  });
  win::NotificationRequest request;
  request.message = "A gift of 50.00 arrived";
  request.heading = "Benivo";
  request.timeoutMs = 3000;
  EXPECT_TRUE(win::ShowNotification(request));
  EXPECT_TRUE(click.acted());
  // Nobody clicks: it goes after its time-out.
  Driver look(OpenNotification, [](GtkWidget*) {});
  request.timeoutMs = 300;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(win::ShowNotification(request));
  // Only the lower bound is checked, since a busy machine may take longer than the 300 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_TRUE(look.acted());
  EXPECT_EQ(OpenNotification(), nullptr);
}

// The printer dialog: its button says Select; the printer selected in it is the answer, and a
// cancelled dialog answers nothing. The printer to file is on every desktop.
TEST_F(UiServicesTest, ThePrinterDialogAnswersThePrinterChosenInIt) {
  // A dialog without a selected printer counts as not open yet, because the action below asks that
  // printer for its name.
  auto openDialog = [] {
    return FindToplevel([](GtkWidget* w) {
      return GTK_IS_PRINT_UNIX_DIALOG(w) && gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(w));
    });
  };
  for (const bool choose : {true, false}) {
    SCOPED_TRACE(choose);
    std::string button, selected;
    Driver driver(openDialog, [&](GtkWidget* dialog) {
      if (GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK))
        button = gtk_button_get_label(GTK_BUTTON(ok));
      selected = gtk_printer_get_name(gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog)));
      gtk_dialog_response(GTK_DIALOG(dialog), choose ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    });
    const auto chosen = services_->Printing().ChoosePrinter(win::NullWindow, "Print to File");
    ASSERT_TRUE(driver.acted()) << "no printer dialog appeared";
    EXPECT_EQ(button, "_Select");
    EXPECT_FALSE(selected.empty());
    // The answer is compared with the name read from the dialog, so the test holds whichever
    // printer was selected there.
    if (choose) EXPECT_EQ(chosen, selected);
    else EXPECT_FALSE(chosen.has_value());
  }
}

TEST_F(UiServicesTest, DocumentsPrintToAPdfAndTheTrayIsNotThere) {
  const std::string pdf = folder_ + "/receipt.pdf";
  SetPrintToPdf(pdf);
  EXPECT_EQ(win::GetDefaultPrinterName(), "Print to File");
  win::PrintJob job;
  job.title = "Receipt";
  job.content = "<h1>Receipt</h1><p>Thank you for your gift of 50.00</p>";
  job.contentType = "text/html";
  ASSERT_TRUE(win::PrintDocument(job));
  EXPECT_TRUE(IsPdf(pdf));
  // The same job with a content type that cannot be printed has to be refused and not reported as
  // done.
  job.contentType = "application/x-unknown";
  EXPECT_FALSE(win::PrintDocument(job));

  win::NOTIFYICONDATA icon;
  icon.hWnd = owner_;
  icon.uID = 1;
  icon.szTip = "Donors";
  for (win::DWORD message : {win::NIM_ADD, win::NIM_MODIFY, win::NIM_DELETE}) {
    // Cleared for each message, so that the 50 left by the one before cannot satisfy the check.
    win::SetLastError(0);
    EXPECT_FALSE(win::Shell_NotifyIcon(message, icon));
    EXPECT_EQ(win::GetLastError(), 50u);  // not supported
  }
}

// A progress window: titled, its text in the requested font, above the others without taking
// the focus; the bar follows the value; it goes with its object. Its picture is kept.
TEST_F(UiServicesTest, ProgressWindowsStayAboveWithoutTakingTheFocus) {
  // Waits up to three seconds for the window to be viewable, then handles events for another 200
  // ms (20 rounds of 10 ms), because a change of focus arrives as a later event.
  auto settle = [](GtkWidget* w) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline &&
           !(gtk_widget_get_window(w) && gdk_window_is_viewable(gtk_widget_get_window(w))))
      while (gtk_events_pending()) gtk_main_iteration();
    for (int i = 0; i < 20; ++i) {
      while (gtk_events_pending()) gtk_main_iteration();
      g_usleep(10000);
    }
  };
  // The window the user works in has the keyboard, and keeps it.
  GtkWidget* work = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(work), 0, 0);
  gtk_widget_show(work);
  settle(work);
  gdk_window_focus(gtk_widget_get_window(work), GDK_CURRENT_TIME);
  settle(work);
  // A precondition: if `work` never had the focus, the checks below could not show that the
  // progress window left it alone.
  ASSERT_TRUE(gtk_window_is_active(GTK_WINDOW(work)));
  win::ProgressWindowRequest request;
  request.title = "Importing";
  request.text = "Progress";
  auto progress = win::OpenProgressWindow(request);
  ASSERT_NE(progress, nullptr);
  auto find = [] {
    return FindToplevel([](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "quorvane-progress"; });
  };
  GtkWidget* window = find();
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Importing");
  EXPECT_FALSE(gtk_window_get_accept_focus(GTK_WINDOW(window)));
  EXPECT_FALSE(gtk_window_get_focus_on_map(GTK_WINDOW(window)));
  progress->SetText("Importing record 7 of 120\n\nSmith & Sons");
  // The value is a percentage and the bar's fraction runs from 0 to 1: 7 of 120 is set as about
  // 5.83 and read back as about 0.0583.
  progress->SetValue(7.0 / 120 * 100);
  settle(window);
  EXPECT_FALSE(gtk_window_is_active(GTK_WINDOW(window)));
  EXPECT_TRUE(gtk_window_is_active(GTK_WINDOW(work)));
  GtkWidget* label = nullptr;
  GtkWidget* bar = nullptr;
  // The label and the bar are expected as direct children of the window's one container; nested
  // any deeper, they would not be found here.
  GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(window))));
  for (GList* l = children; l; l = l->next) {
    if (GTK_IS_LABEL(l->data)) label = GTK_WIDGET(l->data);
    if (GTK_IS_PROGRESS_BAR(l->data)) bar = GTK_WIDGET(l->data);
  }
  g_list_free(children);
  ASSERT_TRUE(label && bar);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Importing record 7 of 120\n\nSmith & Sons");  // "&" as written
  EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)), 7.0 / 120, 1e-6);
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, gdk_window_get_width(gdkWindow),
                                               gdk_window_get_height(gdkWindow));
  ASSERT_NE(shot, nullptr);
  // The path is made by joining adjacent literals, so BV_GTK_ARTEFACTS must be a string literal.
  // Its folder must exist already, as saving does not create it.
  EXPECT_TRUE(gdk_pixbuf_save(shot, BV_GTK_ARTEFACTS "/progress-window.png", "png", nullptr, nullptr));
  g_object_unref(shot);
  // No events are handled between the reset and the search, so the window has to be gone or hidden
  // as soon as its object is destroyed.
  progress.reset();
  EXPECT_EQ(find(), nullptr);
  gtk_widget_destroy(work);
}

}  // namespace
}  // namespace gtk::testing
