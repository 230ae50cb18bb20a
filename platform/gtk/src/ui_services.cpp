// GTK message boxes, pop-up menus, clipboard, tray and printing (ui_services.h).
#include "gtk/ui_services.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "file_choosers.h"
#include "gtk/loop.h"
#include "gtk/printing.h"
#include "modal.h"
#include "print_job.h"
#include "win/menu.h"

namespace gtk {
namespace {

// "&File\tCtrl+F" → "_File": the mnemonic marker GTK uses, the shortcut text dropped.
std::string MnemonicLabel(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
    char c = text[i];
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}

class BoxService : public win::MessageBoxService {
 public:
  explicit BoxService(std::function<GtkWindow*(win::HWND)>& windowOf) : windowOf_(windowOf) {}

  int Show(const win::MessageBoxRequest& r) override {
    struct Button {
      const char* label;
      int id;
    };
    static const std::vector<Button> kButtons[] = {
        {{"OK", win::IDOK}},
        {{"OK", win::IDOK}, {"Cancel", win::IDCANCEL}},
        {{"_Abort", win::IDABORT}, {"_Retry", win::IDRETRY}, {"_Ignore", win::IDIGNORE}},
        {{"_Yes", win::IDYES}, {"_No", win::IDNO}, {"Cancel", win::IDCANCEL}},
        {{"_Yes", win::IDYES}, {"_No", win::IDNO}},
        {{"_Retry", win::IDRETRY}, {"Cancel", win::IDCANCEL}},
    };
    const std::vector<Button>& buttons = kButtons[(r.type & 0xF) < 6 ? r.type & 0xF : 0];
    GtkMessageType icon = GTK_MESSAGE_OTHER;
    switch (r.type & 0xF0) {
      case win::MB_ICONERROR: icon = GTK_MESSAGE_ERROR; break;
      case win::MB_ICONQUESTION: icon = GTK_MESSAGE_QUESTION; break;
      case win::MB_ICONWARNING: icon = GTK_MESSAGE_WARNING; break;
      case win::MB_ICONINFORMATION: icon = GTK_MESSAGE_INFO; break;
    }
    GtkWindow* parent = windowOf_ ? windowOf_(r.owner) : nullptr;
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, icon, GTK_BUTTONS_NONE,
                                               "%s", r.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), r.caption.c_str());
    if (r.type & (win::MB_TOPMOST | win::MB_SYSTEMMODAL))
      gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    for (const Button& b : buttons) gtk_dialog_add_button(GTK_DIALOG(dialog), b.label, b.id);
    std::size_t def = (r.type & win::MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons[def].id);
    int answer;
    {
      LayerPump pump([dialog] { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT); });
      answer = gtk_dialog_run(GTK_DIALOG(dialog));
    }
    gtk_widget_destroy(dialog);
    if (answer > 0) return answer;
    // Closed without a button: Cancel where there is one, else the first (OK) or the last.
    for (const Button& b : buttons)
      if (b.id == win::IDCANCEL) return win::IDCANCEL;
    return buttons.size() == 1 ? buttons[0].id : buttons.back().id;
  }

  void Beep(win::UINT) override { gdk_display_beep(gdk_display_get_default()); }

 private:
  std::function<GtkWindow*(win::HWND)>& windowOf_;
};

class MenuTracker : public win::MenuService {
 public:
  explicit MenuTracker(std::function<GtkWindow*(win::HWND)>& windowOf) : windowOf_(windowOf) {}

  win::UINT Track(const win::MenuTrackRequest& r) override {
    struct Run {
      GMainLoop* loop;
      win::UINT chosen = 0;
    } run{g_main_loop_new(nullptr, FALSE)};
    const win::MenuLook* look = r.look ? &*r.look : nullptr;
    GtkCssProvider* css = look ? LookCss(*look) : nullptr;
    GtkWidget* menu = Build(r.items, &run.chosen, css);
    g_object_ref_sink(menu);
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer d) {
      // Activation of the chosen item comes after deactivation: let it land first.
      g_idle_add([](gpointer l) { g_main_loop_quit(static_cast<GMainLoop*>(l)); return G_SOURCE_REMOVE; }, d);
    }), run.loop);
    // The menu hangs from a 1 x 1 anchor at the requested screen point: GTK places pop-ups
    // relative to a window, and there is no triggering event to take one from.
    GtkWidget* anchor = gtk_window_new(GTK_WINDOW_POPUP);
    if (GtkWindow* parent = windowOf_ ? windowOf_(r.owner) : nullptr)
      gtk_window_set_transient_for(GTK_WINDOW(anchor), parent);
    gtk_window_move(GTK_WINDOW(anchor), r.pt.x, r.pt.y);
    gtk_window_resize(GTK_WINDOW(anchor), 1, 1);
    gtk_widget_show(anchor);
    GdkRectangle rect{0, 0, 1, 1};
    GdkEvent* trigger = gtk_get_current_event();  // null when a timer asks
    gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(anchor), &rect,
                           GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    if (trigger) gdk_event_free(trigger);
    if (gtk_widget_get_visible(menu)) {
      LayerPump pump([menu] { gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu)); });
      g_main_loop_run(run.loop);
    }
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    gtk_widget_destroy(anchor);
    g_main_loop_unref(run.loop);
    if (css) g_object_unref(css);
    return run.chosen;
  }

 private:
  static std::string CssColour(std::uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buf;
  }

  // The flat look as a style sheet for the menu, its items and submenus: the caller's
  // colours and font, a one-pixel border, a framed highlight.
  static GtkCssProvider* LookCss(const win::MenuLook& l) {
    const std::string border = CssColour(l.colors[0]), back = CssColour(l.colors[1]),
                      text = CssColour(l.colors[2]), gray = CssColour(l.colors[3]),
                      hiText = CssColour(l.colors[4]), hiFill = CssColour(l.colors[5]),
                      hiFrame = CssColour(l.colors[6]);
    std::string sheet =
        "menu, .menu { background: " + back + "; border: 1px solid " + border +
        "; padding: 1px; font-family: \"" + l.face + "\", sans-serif; font-size: " +
        std::to_string(l.points) + "pt; }\n"
        "menu menuitem { color: " + text + "; background: " + back +
        "; border: 1px solid " + back + "; padding: 3px 15px 3px 15px; min-height: 0; }\n"
        "menu menuitem:hover { color: " + hiText + "; background: " + hiFill +
        "; border: 1px solid " + hiFrame + "; }\n"
        "menu menuitem:disabled, menu menuitem:disabled label { color: " + gray + "; }\n"
        "menu menuitem check, menu menuitem radio { color: inherit; }\n"
        "menu separator { background: " + border + "; min-height: 1px; margin: 2px 5px; }\n";
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, sheet.c_str(), -1, nullptr);
    return css;
  }

  static void Style(GtkWidget* w, GtkCssProvider* css) {
    if (css) gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }

  static GtkWidget* Build(const std::vector<win::MenuItem>& items, win::UINT* chosen,
                          GtkCssProvider* css = nullptr) {
    GtkWidget* menu = gtk_menu_new();
    Style(menu, css);
    for (const win::MenuItem& item : items) {
      GtkWidget* entry;
      if (item.flags & win::MF_SEPARATOR) {
        entry = gtk_separator_menu_item_new();
      } else if (item.flags & win::MF_CHECKED) {
        entry = gtk_check_menu_item_new_with_mnemonic(MnemonicLabel(item.text).c_str());
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry), TRUE);
        if (item.flags & win::MF_RADIO_MARK)
          gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(entry), TRUE);
      } else {
        entry = gtk_menu_item_new_with_mnemonic(MnemonicLabel(item.text).c_str());
      }
      Style(entry, css);
      if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(entry)); label && GTK_IS_LABEL(label)) {
        Style(label, css);
        if (item.flags & win::MF_BOLD_TEXT) {
          PangoAttrList* attrs = pango_attr_list_new();
          pango_attr_list_insert(attrs, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
          gtk_label_set_attributes(GTK_LABEL(label), attrs);
          pango_attr_list_unref(attrs);
        }
      }
      if (item.flags & (win::MF_GRAYED | win::MF_DISABLED)) gtk_widget_set_sensitive(entry, FALSE);
      if ((item.flags & win::MF_POPUP) && item.submenu != win::NullMenu) {
        std::vector<win::MenuItem> sub;
        int n = win::GetMenuItemCount(item.submenu);
        for (int i = 0; i < n; ++i)
          if (auto child = win::GetMenuItem(item.submenu, static_cast<win::UINT>(i), true))
            sub.push_back(*child);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), Build(sub, chosen, css));
      } else if (!(item.flags & win::MF_SEPARATOR)) {
        g_object_set_data(G_OBJECT(entry), "quorvane-command", GUINT_TO_POINTER(item.id));
        g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer d) {
          *static_cast<win::UINT*>(d) =
              GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(self), "quorvane-command"));
        }), chosen);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    }
    gtk_widget_show_all(menu);
    return menu;
  }

  std::function<GtkWindow*(win::HWND)>& windowOf_;
};

// Text formats on the desktop's CLIPBOARD selection; HTML under its MIME type.
class ClipboardText : public win::ClipboardService {
 public:
  void Clear() override { gtk_clipboard_clear(Board()); }

  void Set(win::UINT format, std::string data) override {
    if (format == win::CF_HTML_FORMAT) {
      html_ = std::move(data);
      static const GtkTargetEntry targets[] = {{const_cast<char*>("text/html"), 0, 0}};
      gtk_clipboard_set_with_data(
          Board(), targets, 1,
          [](GtkClipboard*, GtkSelectionData* sel, guint, gpointer self) {
            const std::string& html = static_cast<ClipboardText*>(self)->html_;
            gtk_selection_data_set(sel, gdk_atom_intern_static_string("text/html"), 8,
                                   reinterpret_cast<const guchar*>(html.data()),
                                   static_cast<gint>(html.size()));
          },
          nullptr, this);
    } else {
      gtk_clipboard_set_text(Board(), data.data(), static_cast<gint>(data.size()));
    }
    gtk_clipboard_store(Board());
  }

  std::optional<std::string> Get(win::UINT format) override {
    if (format == win::CF_HTML_FORMAT) {
      GtkSelectionData* sel =
          gtk_clipboard_wait_for_contents(Board(), gdk_atom_intern_static_string("text/html"));
      if (!sel) return std::nullopt;
      gint len = 0;
      const guchar* p = gtk_selection_data_get_data_with_length(sel, &len);
      std::optional<std::string> out;
      if (p && len >= 0) out = std::string(reinterpret_cast<const char*>(p), len);
      gtk_selection_data_free(sel);
      return out;
    }
    gchar* text = gtk_clipboard_wait_for_text(Board());
    if (!text) return std::nullopt;
    std::string out = text;
    g_free(text);
    return out;
  }

 private:
  static GtkClipboard* Board() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }
  std::string html_;
};

// GTK 3 offers no tray this desktop shows (status icons are gone from it): every request
// fails as not supported, and the program is told so once.
class NoTray : public win::TrayService {
 public:
  bool Notify(win::DWORD, const win::NOTIFYICONDATA&) override {
    if (!told_) g_message("The desktop has no tray: tray icons are not shown");
    told_ = true;
    win::SetLastError(kErrorNotSupported);
    return false;
  }
  static constexpr win::DWORD kErrorNotSupported = 50;

 private:
  bool told_ = false;
};

// A document given as content is laid out by WebKit in a window of its own, off screen, and
// printed or previewed from there.
class DocumentPrinter : public win::PrintService {
 public:
  explicit DocumentPrinter(std::function<GtkWindow*(win::HWND)>& windowOf) : windowOf_(windowOf) {}

  bool Print(const win::PrintJob& job) override {
    const bool html = job.contentType.empty() || job.contentType == "text/html";
    if (!html && job.contentType != "text/plain") {
      g_message("Cannot print a document of type %s", job.contentType.c_str());
      return false;
    }
    GtkWidget* window = gtk_offscreen_window_new();
    GtkWidget* view = webkit_web_view_new();
    gtk_widget_set_size_request(view, 800, 1000);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    bool loaded = false;
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer d) {
      if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(d) = true;
    }), &loaded);
    if (html) webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), job.content.c_str(), nullptr);
    else webkit_web_view_load_plain_text(WEBKIT_WEB_VIEW(view), job.content.c_str());
    bool ok;
    {
      LayerPump pump;
      ok = RunUntil([&] { return loaded; }, kLoadMs);
    }
    g_signal_handlers_disconnect_by_data(view, &loaded);
    std::string error;
    if (ok) {
      GtkWindow* parent = windowOf_ ? windowOf_(job.owner) : nullptr;
      PrintOutcome outcome = job.preview ? PreviewView(WEBKIT_WEB_VIEW(view), parent, error)
                                         : PrintView(WEBKIT_WEB_VIEW(view), parent, true, error);
      ok = outcome == PrintOutcome::Printed;
      if (outcome == PrintOutcome::Failed) g_message("Printing failed: %s", error.c_str());
    }
    gtk_widget_destroy(window);
    return ok;
  }

  std::string DefaultPrinter() override {
    if (!PrintToPdf().empty()) return "Print to File";
    std::string name;
    gtk_enumerate_printers([](GtkPrinter* p, gpointer d) -> gboolean {
      if (!gtk_printer_is_default(p)) return FALSE;
      *static_cast<std::string*>(d) = gtk_printer_get_name(p);
      return TRUE;
    }, &name, nullptr, TRUE);
    return name;
  }

 private:
  static constexpr int kLoadMs = 10000;
  std::function<GtkWindow*(win::HWND)>& windowOf_;
};

}  // namespace

struct GtkUiServices::Parts {
  explicit Parts(std::function<GtkWindow*(win::HWND)> w)
      : windowOf(std::move(w)), boxes(windowOf), menus(windowOf), printing(windowOf),
        files(windowOf) {}
  std::function<GtkWindow*(win::HWND)> windowOf;
  BoxService boxes;
  MenuTracker menus;
  ClipboardText clipboard;
  NoTray tray;
  DocumentPrinter printing;
  GtkFileChoosers files;
};

GtkUiServices::GtkUiServices(std::function<GtkWindow*(win::HWND)> windowOf)
    : parts_(std::make_unique<Parts>(std::move(windowOf))) {}
GtkUiServices::~GtkUiServices() = default;

win::MessageBoxService& GtkUiServices::MessageBoxes() { return parts_->boxes; }
win::MenuService& GtkUiServices::Menus() { return parts_->menus; }
win::TrayService& GtkUiServices::Tray() { return parts_->tray; }
win::ClipboardService& GtkUiServices::Clipboard() { return parts_->clipboard; }
win::PrintService& GtkUiServices::Printing() { return parts_->printing; }
win::FileDialogService& GtkUiServices::FileDialogs() { return parts_->files; }

}  // namespace gtk
