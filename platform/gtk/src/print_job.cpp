// WebKit print operations and the preview window (print_job.h), and the process's print
// destination (printing.h). The preview is the caller's template page, the library's print
// preview, which lays the document's picture out on pages; without one, the picture itself.
#include "print_job.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gtk/loop.h"
#include "gtk/printing.h"
#include "modal.h"
#include "web/page_control.h"
#include "web/resources.h"

namespace gtk {
namespace {

// Turns WebKit's asynchronous loading, printing and snapshots into calls that block until they
// finish or time out. PrintView and OffscreenPage let signal handlers write to a local or a member
// through a raw pointer, wait with a LayerPump alive, then disconnect those handlers. The path set
// by SetPrintToPdf is shared by the whole process: while it is set, PrintView prints into that
// file and shows no dialog. PreviewView takes a snapshot of the page, shows it in a modal window,
// and starts printing only after that window is gone.
constexpr int kPrintMs = 60000;     // a job that takes longer is reported as failed
constexpr int kSnapshotMs = 10000;  // drawing the page for the preview

// The one string behind SetPrintToPdf and PrintToPdf, built on first use; empty means that no
// fixed file is set.
std::string& PdfPath() {
  static std::string path;
  return path;
}

}  // namespace

// The caller owns the returned settings and must unref them.
GtkPrintSettings* PdfSettings(const std::string& path) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  // GLib makes a URI from an absolute path only; a relative one gives null here.
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri ? uri : "");
  g_free(uri);
  return settings;
}

GtkPageSetup* PageSetupFor(int widthTw, int heightTw, bool landscape, int leftTw, int rightTw, int topTw,
                           int bottomTw) {
  // Twenty twips make a point. GTK takes the paper upright and turns it by the orientation set
  // below, so the sides of a landscape sheet are swapped first: 16838 by 11906 twips becomes 595.3
  // by 841.9 points.
  const double w = (landscape ? heightTw : widthTw) / 20.0;
  const double h = (landscape ? widthTw : heightTw) / 20.0;
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* paper = gtk_paper_size_new_custom("benivo", "Document", w, h, GTK_UNIT_POINTS);
  gtk_page_setup_set_paper_size(setup, paper);
  // The setup holds its own copy of the paper size.
  gtk_paper_size_free(paper);
  gtk_page_setup_set_orientation(setup, landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
  // Margins are not swapped, because GTK counts them on the page as already turned.
  gtk_page_setup_set_left_margin(setup, leftTw / 20.0, GTK_UNIT_POINTS);
  gtk_page_setup_set_right_margin(setup, rightTw / 20.0, GTK_UNIT_POINTS);
  gtk_page_setup_set_top_margin(setup, topTw / 20.0, GTK_UNIT_POINTS);
  gtk_page_setup_set_bottom_margin(setup, bottomTw / 20.0, GTK_UNIT_POINTS);
  return setup;
}

std::string DefaultPrintFile(const std::string& title) {
  std::string name;
  // Characters that file systems reject or read as separators become dashes: "Q1/Q2: sums" gives
  // "Q1-Q2- sums".
  for (char c : title) name += std::string("/\\:*?\"<>|").find(c) == std::string::npos ? c : '-';
  if (name.find_first_not_of(" .-") == std::string::npos) name = "Benivo";
  // Null when the user has no such folder configured; the string belongs to GLib and is not freed.
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  std::string folder = documents ? documents : "";
  if (folder.empty()) {
    char* inHome = g_build_filename(g_get_home_dir(), "Documents", nullptr);
    // Documents is used only if it already exists, otherwise the home folder; nothing is created
    // here.
    folder = g_file_test(inHome, G_FILE_TEST_IS_DIR) ? inHome : g_get_home_dir();
    g_free(inHome);
  }
  char* path = g_build_filename(folder.c_str(), (name + ".pdf").c_str(), nullptr);
  std::string out = path;
  g_free(path);
  return out;
}

void OfferDefaultPrintFile(GtkPrintSettings* settings, const std::string& title) {
  char* uri = g_filename_to_uri(DefaultPrintFile(title).c_str(), nullptr, nullptr);
  // Without a URI the settings keep whatever output they had.
  if (uri) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
}

void SetPrintToPdf(std::string path) { PdfPath() = std::move(path); }
// Returns a reference to the live string, so a later SetPrintToPdf changes what a holder of it
// sees.
const std::string& PrintToPdf() { return PdfPath(); }

// Blocks until the page has loaded or ten seconds have passed; messages of the layer are
// dispatched meanwhile, so other program code can run inside this constructor.
OffscreenPage::OffscreenPage(const std::string& content, bool html, bool transparent) {
  GtkWidget* window = gtk_offscreen_window_new();
  GtkWidget* view = webkit_web_view_new();
  if (transparent) {
    // Zero alpha replaces WebKit's opaque page background, so what lies under the printed page
    // shows through.
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
  }
  gtk_widget_set_size_request(view, 800, 1000);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  window_ = window;
  view_ = view;
  // WebKit also reports a load as finished after it failed, so the flag says that loading ended,
  // not that it succeeded.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer d) {
    if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(d) = true;
  }), &loaded_);
  // Plain text is shown literally, so any markup in it is not interpreted.
  if (html) webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), content.c_str(), nullptr);
  else webkit_web_view_load_plain_text(WEBKIT_WEB_VIEW(view), content.c_str());
  constexpr int kLoadMs = 10000;
  bool done;
  {
    LayerPump pump;
    done = RunUntil([&] { return loaded_; }, kLoadMs);
  }
  // The member's address doubles as the key for finding the handler. After this, later loads in
  // the same view no longer touch the flag.
  g_signal_handlers_disconnect_by_data(view, &loaded_);
  loaded_ = done;
}

// Destroys the contained view as well, so a pointer obtained from View() must not be used beyond
// this object's life.
OffscreenPage::~OffscreenPage() { gtk_widget_destroy(GTK_WIDGET(window_)); }

WebKitWebView* OffscreenPage::View() const { return WEBKIT_WEB_VIEW(view_); }

// A file in toPdf wins over the process-wide path. With either one, both prompt and printer are
// ignored; without them, prompt decides between the dialog and printing straight away. The setup
// stays the caller's to unref.
PrintOutcome PrintView(WebKitWebView* view, GtkWindow* parent, bool prompt, std::string& error, GtkPageSetup* setup,
                       const std::string& printer, const std::string& toPdf) {
  struct Job {
    bool done = false;
    std::string error;
  } job;
  WebKitPrintOperation* op = webkit_print_operation_new(view);
  if (setup) webkit_print_operation_set_page_setup(op, setup);
  const std::string& pdf = toPdf.empty() ? PrintToPdf() : toPdf;
  if (!pdf.empty()) {
    GtkPrintSettings* settings = PdfSettings(pdf);
    webkit_print_operation_set_print_settings(op, settings);
    g_object_unref(settings);
  } else {
    GtkPrintSettings* settings = gtk_print_settings_new();
    if (!printer.empty()) gtk_print_settings_set_printer(settings, printer.c_str());
    // "Print to File" offers a file in the user's documents folder.
    const gchar* title = webkit_web_view_get_title(view);
    // A page may have no title, and a null must not reach the string parameter.
    OfferDefaultPrintFile(settings, title ? title : "");
    webkit_print_operation_set_print_settings(op, settings);
    g_object_unref(settings);
  }
  // Only records the message: WebKit emits "finished" after "failed" as well, and that signal ends
  // the wait.
  g_signal_connect(op, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* e, gpointer d) {
    static_cast<Job*>(d)->error = e ? e->message : "The print job failed";
  }), &job);
  g_signal_connect(op, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer d) {
    static_cast<Job*>(d)->done = true;
  }), &job);
  PrintOutcome outcome = PrintOutcome::Printed;
  {
    LayerPump pump;
    if (prompt && pdf.empty()) {
      // Accepting the dialog merely starts the job, so the wait below covers both branches. A
      // cancelled one starts nothing, and waiting for it would last the full minute.
      if (webkit_print_operation_run_dialog(op, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
        outcome = PrintOutcome::Cancelled;
    } else {
      webkit_print_operation_print(op);
    }
    if (outcome == PrintOutcome::Printed && !RunUntil([&] { return job.done; }, kPrintMs))
      job.error = "The print job did not finish in time";
  }
  // The handlers point at a local, and a timed-out operation may still be running, so they go
  // before this function returns.
  g_signal_handlers_disconnect_by_data(op, &job);
  g_object_unref(op);
  if (!job.error.empty()) {
    error = job.error;
    return PrintOutcome::Failed;
  }
  return outcome;
}

namespace {

// The picture as a data: address of a PNG.
std::string PngDataUrl(cairo_surface_t* surface) {
  std::string png;
  // Cairo delivers the PNG in chunks, which are appended in order.
  cairo_surface_write_to_png_stream(surface, +[](void* d, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(d)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  }, &png);
  gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
  std::string url = std::string("data:image/png;base64,") + base64;
  g_free(base64);
  return url;
}

// The template page in a window of its own, given the picture and the title once it has
// loaded; its Print and Close come back through the message handler.
PrintOutcome TemplatePreview(const std::string& previewTemplate, cairo_surface_t* surface, const std::string& title,
                             GtkWindow* parent) {
  // Lives on this stack frame; the handlers below hold its address until they are disconnected.
  struct Preview {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    bool print = false;
    std::string load;  // the call that hands the page its document
  } p;
  if (surface)
    p.load = "PreviewLoad({image: " + web::JsonString(PngDataUrl(surface)) +
             ", width: " + std::to_string(cairo_image_surface_get_width(surface)) +
             ", height: " + std::to_string(cairo_image_surface_get_height(surface)) + ", title: " + web::JsonString(title) + "})";
  else
    p.load = "PreviewLoad({title: " + web::JsonString(title) + "})";

  // The view created below uses the default context, so the resources are served there before the
  // template's address is loaded.
  ServeResources(webkit_web_context_get_default());
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Connected before the handler is registered, so that no early message is missed.
  g_signal_connect(content, (std::string("script-message-received::") + kPreviewHandler).c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer d) {
                     auto* pv = static_cast<Preview*>(d);
                     gchar* what = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
                     const std::string said = what ? what : "";
                     g_free(what);
                     // "print" sets the flag and ends the loop, "close" only ends it, and other
                     // messages are ignored.
                     if (said == "print") pv->print = true;
                     if (said == "print" || said == "close") g_main_loop_quit(pv->loop);
                   }),
                   &p);
  webkit_user_content_manager_register_script_message_handler(content, kPreviewHandler);
  // The content manager can be given to a view only at construction, hence g_object_new.
  GtkWidget* page = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  gtk_widget_set_name(page, kPreviewPageName);
  g_signal_connect(page, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer d) {
    if (e != WEBKIT_LOAD_FINISHED) return;
    const std::string& load = static_cast<Preview*>(d)->load;
    // The call waits for the finished load because the page's own script has to define PreviewLoad
    // first.
    webkit_web_view_evaluate_javascript(v, load.c_str(), static_cast<gssize>(load.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }), &p);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kPreviewTitle);
  gtk_window_set_default_size(GTK_WINDOW(window), 820, 640);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(window), parent);
  gtk_container_add(GTK_CONTAINER(window), page);
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) {
    g_main_loop_quit(static_cast<Preview*>(d)->loop);
    // TRUE stops GTK from destroying the window itself; that happens below, after the loop and the
    // disconnects.
    return TRUE;
  }), &p);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(page), previewTemplate.c_str());
  gtk_widget_show_all(window);
  {
    // When the layer is told to quit, the preview ends as if closed, with nothing printed.
    LayerPump pump([&] { g_main_loop_quit(p.loop); });
    g_main_loop_run(p.loop);
  }
  // Destroying the window can still emit signals, so the handlers holding &p are removed first.
  g_signal_handlers_disconnect_by_data(page, &p);
  g_signal_handlers_disconnect_by_data(content, &p);
  webkit_user_content_manager_unregister_script_message_handler(content, kPreviewHandler);
  gtk_widget_destroy(window);
  g_object_unref(content);
  g_main_loop_unref(p.loop);
  return p.print ? PrintOutcome::Printed : PrintOutcome::Cancelled;
}

}  // namespace

PrintOutcome PreviewView(WebKitWebView* view, GtkWindow* parent, const std::string& previewTemplate,
                         std::string& error, const std::function<PrintOutcome()>& print) {
  // A print function from the caller replaces the default, which prints this view with the dialog.
  const auto printNow = [&] { return print ? print() : PrintView(view, parent, true, error); };
  // The preview shows the whole page as drawn now; a page busy in a call to the program
  // cannot draw, and the preview says so instead.
  struct Shot {
    bool done = false, abandoned = false;
    cairo_surface_t* surface = nullptr;
  };
  // Freed by whichever side comes last: the waiting code when the answer is in time, the callback
  // when the wait was given up.
  auto* shot = new Shot;  // a late answer finds it still there
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer d) {
        auto* s = static_cast<Shot*>(d);
        s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        s->done = true;
        // In the normal case the waiting code takes the surface and deletes the record.
        if (!s->abandoned) return;
        if (s->surface) cairo_surface_destroy(s->surface);
        delete s;
      },
      shot);
  cairo_surface_t* surface = nullptr;
  bool drawn;
  {
    LayerPump pump;
    drawn = RunUntil([&] { return shot->done; }, kSnapshotMs);
  }
  if (drawn) {
    // Ownership of the picture moves to this function, and both preview paths below release it. It
    // may be null even here, if the snapshot failed.
    surface = shot->surface;
    delete shot;
  } else {
    shot->abandoned = true;
  }

  // An address that is not among the registered resources falls through to the plain window below.
  if (!previewTemplate.empty() && web::ResourceRegistry::Global().FindUrl(previewTemplate)) {
    const gchar* title = webkit_web_view_get_title(view);
    const PrintOutcome chosen = TemplatePreview(previewTemplate, surface, title ? title : "", parent);
    if (surface) cairo_surface_destroy(surface);
    // Printing starts after the template window is destroyed and the picture released.
    return chosen == PrintOutcome::Printed ? printNow() : PrintOutcome::Cancelled;
  }

  struct Preview {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    bool print = false;
  } p;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kPreviewTitle);
  gtk_window_set_default_size(GTK_WINDOW(window), 700, 560);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(window), parent);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(bar), 6);
  GtkWidget* printButton = gtk_button_new_with_mnemonic("_Print…");
  GtkWidget* closeButton = gtk_button_new_with_mnemonic("_Close");
  gtk_widget_set_name(printButton, "print");
  gtk_widget_set_name(closeButton, "close");
  gtk_box_pack_start(GTK_BOX(bar), printButton, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar), closeButton, FALSE, FALSE, 0);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  // The image widget holds a reference of its own to the surface, so the one held here is still
  // released at the end.
  GtkWidget* page = surface ? gtk_image_new_from_surface(surface)
                                 : gtk_label_new("The page could not be drawn for the preview.");
  gtk_container_add(GTK_CONTAINER(scroller), page);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), scroller, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);

  auto quit = +[](gpointer d) { g_main_loop_quit(static_cast<Preview*>(d)->loop); };
  // The swapped form passes &p as the first argument, which is what the one-parameter quit
  // expects.
  g_signal_connect_swapped(closeButton, "clicked", G_CALLBACK(quit), &p);
  g_signal_connect(printButton, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
    static_cast<Preview*>(d)->print = true;
    g_main_loop_quit(static_cast<Preview*>(d)->loop);
  }), &p);
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) {
    g_main_loop_quit(static_cast<Preview*>(d)->loop);
    return TRUE;
  }), &p);
  gtk_widget_show_all(window);
  {
    LayerPump pump([&] { g_main_loop_quit(p.loop); });
    g_main_loop_run(p.loop);
  }
  gtk_widget_destroy(window);
  g_main_loop_unref(p.loop);
  if (surface) cairo_surface_destroy(surface);
  // The modal window is already gone here, so it cannot block the print dialog.
  return p.print ? printNow() : PrintOutcome::Cancelled;
}

}  // namespace gtk
