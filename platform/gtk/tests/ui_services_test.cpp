// The GTK desktop services on a private Xvfb: message boxes offer the buttons their type asks
// for and answer the one pressed, pop-up menus answer the chosen command (or 0), and the
// clipboard keeps each format. Dialogs and menus are driven by a timer, which also shows that
// timers keep running inside their nested loops; every drive has a deadline.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gtk/ui_services.h"
#include "win/desktop.h"
#include "win/menu.h"

namespace gtk::testing {
namespace {

// Polls the screen for a window `find` recognises, hands it to `act`, and gives up (closing
// what is open so the service returns) after three seconds.
class Driver {
 public:
  Driver(std::function<GtkWidget*()> find, std::function<void(GtkWidget*)> act)
      : find_(std::move(find)), act_(std::move(act)) {
    timer_ = g_timeout_add(20, &Driver::Poll, this);
  }
  ~Driver() {
    if (timer_) g_source_remove(timer_);
  }
  bool acted() const { return acted_; }

 private:
  static gboolean Poll(gpointer self) {
    auto* d = static_cast<Driver*>(self);
    if (GtkWidget* w = d->find_()) {
      d->acted_ = true;
      d->timer_ = 0;
      d->act_(w);
      return G_SOURCE_REMOVE;
    }
    if (++d->polls > 150) {
      d->timer_ = 0;
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }

  std::function<GtkWidget*()> find_;
  std::function<void(GtkWidget*)> act_;
  guint timer_ = 0;
  int polls = 0;
  bool acted_ = false;
};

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

GtkWidget* OpenMenu() {
  GtkWidget* window = FindToplevel([](GtkWidget* w) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
    return child && GTK_IS_MENU(child);
  });
  return window ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
}

class UiServicesTest : public ::testing::Test {
 protected:
  win::Desktop desktop_;
  GtkUiServices services_;
};

TEST_F(UiServicesTest, MessageBoxesOfferTheButtonsOfTheirTypeAndAnswerThePressedOne) {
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
    Driver driver(OpenMessageBox, [&](GtkWidget* box) {
      title = gtk_window_get_title(GTK_WINDOW(box));
      for (int id = win::IDOK; id <= win::IDNO; ++id)
        if (gtk_dialog_get_widget_for_response(GTK_DIALOG(box), id)) offered.push_back(id);
      if (c.press)
        gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), c.press)));
      else
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
    });
    int answer = services_.MessageBoxes().Show({win::NullWindow, "Delete the donor?", "Donors", c.type});
    ASSERT_TRUE(driver.acted()) << "no message box appeared";
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(title, "Donors");
    std::vector<int> expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected);
  }
}

TEST_F(UiServicesTest, PopupMenusAnswerTheChosenCommand) {
  win::HMENU sub = win::CreatePopupMenu();
  win::AppendMenu(sub, win::MF_STRING, 21, "&Export");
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
      if (chosen) gtk_menu_item_activate(GTK_MENU_ITEM(chosen));
      gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    });
    win::MenuTrackRequest request;
    request.items = items;
    request.flags = win::TPM_RETURNCMD;
    EXPECT_EQ(services_.Menus().Track(request), c.answer);
    ASSERT_TRUE(driver.acted()) << "no menu appeared";
    EXPECT_TRUE(disabledGreyed);
  }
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
  win::ClipboardService& board = services_.Clipboard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    board.Set(c.format, c.data);
    EXPECT_EQ(board.Get(c.format), c.data);
  }
  board.Clear();
  EXPECT_EQ(board.Get(win::CF_TEXT), std::nullopt);
}

}  // namespace
}  // namespace gtk::testing
