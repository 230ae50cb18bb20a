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
#include "menu_widgets.h"
#include "pdf_print.h"
#include "modal.h"
#include "print_job.h"
#include "progress_window.h"
#include "status_notifier.h"
#include "win/menu.h"
#include "win/window.h"

namespace gtk {
namespace {

// Serves the program's requests for message boxes, menus, clipboard, notifications and printing
// with GTK widgets. Requests that wait for the user run a nested main loop under a LayerPump,
// whose callback can end the wait, and return the answer to the caller as a plain value. Services
// that need a parent window look it up through one shared function, which Parts owns and they hold
// by reference. GtkUiServices owns Parts and hands out its members, so a service must not be used
// after that object is gone.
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
    // The low four bits index the table, so its rows must stay in the numeric order of the Win32
    // button types. For example, type 0x24 gives row 4, Yes and No, and icon bits 0x20, the
    // question mark. Values from 6 up fall back to the single OK.
    const std::vector<Button>& buttons = kButtons[(r.type & 0xF) < 6 ? r.type & 0xF : 0];
    GtkMessageType icon = GTK_MESSAGE_OTHER;
    switch (r.type & 0xF0) {
      case win::MB_ICONERROR: icon = GTK_MESSAGE_ERROR; break;
      case win::MB_ICONQUESTION: icon = GTK_MESSAGE_QUESTION; break;
      case win::MB_ICONWARNING: icon = GTK_MESSAGE_WARNING; break;
      case win::MB_ICONINFORMATION: icon = GTK_MESSAGE_INFO; break;
    }
    GtkWindow* parent = windowOf_ ? windowOf_(r.owner) : nullptr;
    // A box without an owner belongs to the active window: in front of it, never behind.
    if (!parent && windowOf_) parent = windowOf_(win::GetActiveWindow());
    // The text goes in through "%s", so a percent sign in a message is shown rather than read as a
    // format.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, icon, GTK_BUTTONS_NONE,
                                               "%s", r.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), r.caption.c_str());
    if (r.type & (win::MB_TOPMOST | win::MB_SYSTEMMODAL))
      gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    for (const Button& b : buttons) {
      // The caller's caption replaces the label only in a plain OK box; the button's id stays
      // IDOK.
      const bool own = (r.type & 0xF) == win::MB_OK && !r.okCaption.empty();
      gtk_dialog_add_button(GTK_DIALOG(dialog), own ? r.okCaption.c_str() : b.label, b.id);
    }
    if (r.link) AddLink(GTK_MESSAGE_DIALOG(dialog), *r.link);
    // Index of the button that Enter presses. The size check keeps it within the row when a
    // one-button box asks for its second button.
    std::size_t def = (r.type & win::MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons[def].id);
    int answer;
    {
      // The pump's callback uses the dialog, so the pump's scope ends before the dialog is
      // destroyed.
      LayerPump pump([dialog] { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT); });
      answer = gtk_dialog_run(GTK_DIALOG(dialog));
    }
    gtk_widget_destroy(dialog);
    // Button ids are positive and GTK's own responses, such as the one for a closed window, are
    // negative, so a positive answer is a button that was pressed.
    if (answer > 0) return answer;
    // Closed without a button: Cancel where there is one, else the first (OK) or the last.
    for (const Button& b : buttons)
      if (b.id == win::IDCANCEL) return win::IDCANCEL;
    // Closing a Yes/No box therefore answers IDNO, and closing Abort/Retry/Ignore answers
    // IDIGNORE.
    return buttons.size() == 1 ? buttons[0].id : buttons.back().id;
  }

  // The requested sound is ignored; the display has just its one bell.
  void Beep(win::UINT) override { gdk_display_beep(gdk_display_get_default()); }

 private:
  // The link under the box's text: a click runs the request's handler, never the toolkit's own
  // address opener, and the box stays up.
  static void AddLink(GtkMessageDialog* dialog, const win::MessageBoxLink& link) {
    GtkWidget* button = gtk_link_button_new_with_label("", link.text.c_str());
    // A link button shows its address as a tooltip by default, which would mean nothing here.
    gtk_widget_set_has_tooltip(button, FALSE);
    // The handler is copied to the heap for the signal connection, whose destroy notifier deletes
    // it when the button goes away.
    auto* clicked = new std::function<void()>(link.clicked);
    g_signal_connect_data(
        button, "activate-link", G_CALLBACK(+[](GtkLinkButton*, gpointer data) -> gboolean {
          // An empty handler is skipped. The TRUE that follows tells GTK the click is dealt with,
          // which keeps its default opener from running.
          if (auto* run = static_cast<std::function<void()>*>(data); *run) (*run)();
          return TRUE;
        }),
        clicked, +[](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags{});
    gtk_box_pack_start(GTK_BOX(gtk_message_dialog_get_message_area(dialog)), button, FALSE, FALSE, 0);
    // Running the dialog shows the dialog itself, not widgets added to its message area, so the
    // link needs its own call.
    gtk_widget_show(button);
  }

  std::function<GtkWindow*(win::HWND)>& windowOf_;
};

class MenuTracker : public win::MenuService {
 public:
  explicit MenuTracker(std::function<GtkWindow*(win::HWND)>& windowOf) : windowOf_(windowOf) {}

  // Blocks until the menu closes and returns the chosen item's id, or 0 when it was dismissed
  // without a choice.
  win::UINT Track(const win::MenuTrackRequest& r) override {
    struct Run {
      GMainLoop* loop;
      win::UINT chosen = 0;
    } run{g_main_loop_new(nullptr, FALSE)};
    GtkCssProvider* css = MenuLookCss(r.look ? &*r.look : nullptr);
    // Passed on by address and writing into this frame, so both it and the run state must outlive
    // the menu's items; the menu is destroyed before this method returns.
    const std::function<void(win::UINT)> choose = [&run](win::UINT id) { run.chosen = id; };
    GtkWidget* menu = gtk_menu_new();
    FillMenuShell(menu, r.items, css, &choose);
    // An own reference keeps the menu object valid through gtk_widget_destroy below; the unref
    // after it gives it back.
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
    // The event is a copy owned by this method, hence the free once the pop-up call has used it.
    GdkEvent* trigger = gtk_get_current_event();  // null when a timer asks
    // Matching the two north-west corners puts the menu's top left at the requested point: for
    // (300, 200) the menu opens down and right from there, unless GTK shifts it to fit the screen.
    gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(anchor), &rect,
                           GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    if (trigger) gdk_event_free(trigger);
    // A pop-up can fail, for instance when the input grab is refused. No deactivation would follow
    // then, and the loop would never end, so it runs only for a menu that is up.
    if (gtk_widget_get_visible(menu)) {
      LayerPump pump([menu] { gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu)); });
      g_main_loop_run(run.loop);
    }
    // The menu goes before the anchor window it was placed against, and the style provider is
    // released after both.
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    gtk_widget_destroy(anchor);
    g_main_loop_unref(run.loop);
    if (css) g_object_unref(css);
    return run.chosen;
  }

 private:
  std::function<GtkWindow*(win::HWND)>& windowOf_;
};

// Text formats on the desktop's CLIPBOARD selection; HTML under its MIME type.
class ClipboardText : public win::ClipboardService {
 public:
  void Clear() override { gtk_clipboard_clear(Board()); }

  // HTML is published on demand: the string is kept here and handed over when someone pastes.
  // Other formats are treated as text, which GTK copies at once.
  void Set(win::UINT format, std::string data) override {
    if (format == win::CF_HTML_FORMAT) {
      html_ = std::move(data);
      static const GtkTargetEntry targets[] = {{const_cast<char*>("text/html"), 0, 0}};
      gtk_clipboard_set_with_data(
          Board(), targets, 1,
          [](GtkClipboard*, GtkSelectionData* sel, guint, gpointer self) {
            const std::string& html = static_cast<ClipboardText*>(self)->html_;
            // The 8 is the size of one unit in bits. The length is passed explicitly, so the data
            // needs no terminator.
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

  // Waiting for the selection's owner runs the main loop, so other events and timers may be
  // handled before this returns. No data gives nullopt, which is distinct from an empty string.
  std::optional<std::string> Get(win::UINT format) override {
    if (format == win::CF_HTML_FORMAT) {
      GtkSelectionData* sel =
          gtk_clipboard_wait_for_contents(Board(), gdk_atom_intern_static_string("text/html"));
      if (!sel) return std::nullopt;
      gint len = 0;
      const guchar* p = gtk_selection_data_get_data_with_length(sel, &len);
      std::optional<std::string> out;
      // GTK reports a failed transfer as a negative length, which leaves the result empty. The
      // copy is made before the selection data is freed.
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
  // The HTML last set. The paste callback reads it through the object pointer, long after Set has
  // returned, so this object must live as long as its offer on the clipboard.
  std::string html_;
};

// A notification: an undecorated pop-up at the lower right of the primary work area, above
// other windows, that answers a click and goes by itself after the request's time-out. The
// wait is a nested loop that keeps the layer's messages running.
class PopupNotifier : public win::NotificationService {
 public:
  // Returns true only for a click; a time-out or an end through the pump gives false.
  bool Show(const win::NotificationRequest& r) override {
    struct Run {
      GMainLoop* loop;
      bool clicked = false;
      guint timer = 0;
    } run{g_main_loop_new(nullptr, FALSE)};
    GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_NOTIFICATION);
    gtk_widget_set_name(window, "quorvane-notification");
    // Labels have no input window of their own, so the event box around them receives the click
    // anywhere in the pop-up.
    GtkWidget* events = gtk_event_box_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    if (!r.heading.empty()) {
      GtkWidget* heading = gtk_label_new(nullptr);
      // Escaping keeps characters such as an ampersand in the heading from breaking the markup.
      // The message below is a plain label and needs none.
      char* markup = g_markup_printf_escaped("<b>%s</b>", r.heading.c_str());
      gtk_label_set_markup(GTK_LABEL(heading), markup);
      g_free(markup);
      gtk_label_set_xalign(GTK_LABEL(heading), 0);
      gtk_box_pack_start(GTK_BOX(box), heading, FALSE, FALSE, 0);
    }
    GtkWidget* text = gtk_label_new(r.message.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(text), 40);
    gtk_label_set_xalign(GTK_LABEL(text), 0);
    gtk_box_pack_start(GTK_BOX(box), text, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(events), box);
    gtk_container_add(GTK_CONTAINER(window), events);
    g_signal_connect(events, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
      auto* state = static_cast<Run*>(d);
      state->clicked = true;
      g_main_loop_quit(state->loop);
      return TRUE;
    }), &run);
    gtk_widget_show_all(window);
    // Placed after showing, because the position depends on the size the laid-out text gives the
    // window.
    PlaceInCorner(GTK_WINDOW(window));
    // A time-out of 0 becomes 1 ms, so the pop-up still ends by itself.
    run.timer = g_timeout_add(r.timeoutMs ? r.timeoutMs : 1, [](gpointer d) -> gboolean {
      auto* state = static_cast<Run*>(d);
      // The source removes itself by its return value; clearing the id tells the code after the
      // loop that nothing is left to remove.
      state->timer = 0;
      g_main_loop_quit(state->loop);
      return G_SOURCE_REMOVE;
    }, &run);
    {
      LayerPump pump([&run] { g_main_loop_quit(run.loop); });
      g_main_loop_run(run.loop);
    }
    // After a click the timer is still pending and points at this frame's state, so it must go
    // before the method returns.
    if (run.timer) g_source_remove(run.timer);
    gtk_widget_destroy(window);
    g_main_loop_unref(run.loop);
    return run.clicked;
  }

 private:
  static void PlaceInCorner(GtkWindow* window) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    // Some desktops name no primary monitor; the first one stands in. With none at all the window
    // stays where it was put.
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    constexpr int kMargin = 12;
    // In a work area of 1920 x 1040 at the origin, a 300 x 80 window lands at x = 1920 - 300 - 12
    // = 1608 and y = 1040 - 80 - 12 = 948.
    gtk_window_move(window, area.x + area.width - width - kMargin, area.y + area.height - height - kMargin);
  }
};

// A document given as content is laid out by WebKit in a window of its own, off screen, and
// printed or previewed from there.
class DocumentPrinter : public win::PrintService {
 public:
  explicit DocumentPrinter(std::function<GtkWindow*(win::HWND)>& windowOf) : windowOf_(windowOf) {}

  // A job with parts is printed from them and its content is not laid out. An empty content type
  // counts as HTML, and types other than HTML and plain text are refused before either path.
  bool Print(const win::PrintJob& job) override {
    const bool html = job.contentType.empty() || job.contentType == "text/html";
    if (!html && job.contentType != "text/plain") {
      g_message("Cannot print a document of type %s", job.contentType.c_str());
      return false;
    }
    GtkWindow* parent = windowOf_ ? windowOf_(job.owner) : nullptr;
    std::string error;
    // Starting from Failed with no error text means a page that does not load returns false
    // without a log line from here.
    PrintOutcome outcome = PrintOutcome::Failed;
    if (!job.parts.empty()) {
      outcome = PrintParts(job, parent, error);
    } else {
      // The page owns the view being printed, so it has to stay alive until the print or preview
      // call returns.
      OffscreenPage page(job.content, html);
      if (page.Loaded()) {
        GtkPageSetup* setup = PageSetupOf(job);
        outcome = job.preview ? PreviewView(page.View(), parent, {}, error)
                              : PrintView(page.View(), parent, true, error, setup, job.printer);
        // The setup belongs to this method; null stands for the printer's own paper.
        if (setup) g_object_unref(setup);
      }
    }
    if (outcome == PrintOutcome::Failed && !error.empty()) g_message("Printing failed: %s", error.c_str());
    return outcome == PrintOutcome::Printed;
  }

  // The job's paper and margins, or null for the printer's own.
  static GtkPageSetup* PageSetupOf(const win::PrintJob& job) {
    // Both sizes must be positive; one alone does not describe a sheet.
    if (job.paperWidthTw <= 0 || job.paperHeightTw <= 0) return nullptr;
    return PageSetupFor(job.paperWidthTw, job.paperHeightTw, job.landscape, job.marginLeftTw, job.marginRightTw,
                        job.marginTopTw, job.marginBottomTw);
  }

  // GTK's print dialog, its button "Select": the printer chosen in it.
  std::optional<std::string> ChoosePrinter(win::HWND owner, const std::string& current) override {
    GtkWindow* parent = windowOf_ ? windowOf_(owner) : nullptr;
    if (!parent && windowOf_) parent = windowOf_(win::GetActiveWindow());
    GtkWidget* dialog = gtk_print_unix_dialog_new("Printer", parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // The current printer is preselected through print settings, the way the dialog takes its
    // starting state.
    if (!current.empty()) {
      GtkPrintSettings* settings = gtk_print_settings_new();
      gtk_print_settings_set_printer(settings, current.c_str());
      gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(dialog), settings);
      g_object_unref(settings);
    }
    if (GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK); ok && GTK_IS_BUTTON(ok))
      gtk_button_set_label(GTK_BUTTON(ok), "_Select");
    int answer;
    {
      LayerPump pump([dialog] { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL); });
      answer = gtk_dialog_run(GTK_DIALOG(dialog));
    }
    std::optional<std::string> chosen;
    // Stays empty on cancel, and also when OK comes with no printer selected. The name is copied
    // while the dialog, which holds the printer, still exists.
    if (answer == GTK_RESPONSE_OK)
      if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog)))
        chosen = gtk_printer_get_name(printer);
    gtk_widget_destroy(dialog);
    return chosen;
  }

  // When printing goes into a PDF file no printer is looked up. Otherwise the result is empty if
  // the system has no default printer.
  std::string DefaultPrinter() override {
    if (!PrintToPdf().empty()) return "Print to File";
    std::string name;
    // Returning TRUE from the callback stops the listing at the default printer. The last argument
    // makes the call wait for the listing to finish, so the local string is filled on return.
    gtk_enumerate_printers([](GtkPrinter* p, gpointer d) -> gboolean {
      if (!gtk_printer_is_default(p)) return FALSE;
      *static_cast<std::string*>(d) = gtk_printer_get_name(p);
      return TRUE;
    }, &name, nullptr, TRUE);
    return name;
  }

 private:
  std::function<GtkWindow*(win::HWND)>& windowOf_;
};

}  // namespace

struct GtkUiServices::Parts {
  explicit Parts(std::function<GtkWindow*(win::HWND)> w)
      : windowOf(std::move(w)), boxes(windowOf), menus(windowOf), printing(windowOf),
        files(windowOf) {}
  // Must stay the first member: several services below keep a reference to it, so it has to be
  // built before them and destroyed after them. Living on the heap, it also keeps its address.
  std::function<GtkWindow*(win::HWND)> windowOf;
  BoxService boxes;
  MenuTracker menus;
  ClipboardText clipboard;
  StatusNotifierTray tray;
  PopupNotifier notifications;
  GtkProgressWindows progress;
  DocumentPrinter printing;
  GtkFileChoosers files;
};

GtkUiServices::GtkUiServices(std::function<GtkWindow*(win::HWND)> windowOf)
    : parts_(std::make_unique<Parts>(std::move(windowOf))) {}
// Defined here because the unique_ptr can delete Parts only where the struct is complete.
GtkUiServices::~GtkUiServices() = default;

win::MessageBoxService& GtkUiServices::MessageBoxes() { return parts_->boxes; }
win::MenuService& GtkUiServices::Menus() { return parts_->menus; }
win::TrayService& GtkUiServices::Tray() { return parts_->tray; }
win::ClipboardService& GtkUiServices::Clipboard() { return parts_->clipboard; }
win::PrintService& GtkUiServices::Printing() { return parts_->printing; }
win::FileDialogService& GtkUiServices::FileDialogs() { return parts_->files; }
// Returned by pointer, as the interface has it, but never null here.
win::NotificationService* GtkUiServices::Notifications() { return &parts_->notifications; }
win::ProgressWindowService* GtkUiServices::ProgressWindows() { return &parts_->progress; }

}  // namespace gtk
