// WebKit print operations and the preview window (print_job.h), and the process's print
// destination (printing.h).
#include "print_job.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gtk/loop.h"
#include "gtk/printing.h"
#include "modal.h"

namespace gtk {
namespace {

constexpr int kPrintMs = 60000;     // a job that takes longer is reported as failed
constexpr int kSnapshotMs = 10000;  // drawing the page for the preview

std::string& PdfPath() {
  static std::string path;
  return path;
}

// GTK's file printer takes the file and the format from the settings.
GtkPrintSettings* PdfSettings(const std::string& path) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri ? uri : "");
  g_free(uri);
  return settings;
}

}  // namespace

void SetPrintToPdf(std::string path) { PdfPath() = std::move(path); }
const std::string& PrintToPdf() { return PdfPath(); }

PrintOutcome PrintView(WebKitWebView* view, GtkWindow* parent, bool prompt, std::string& error) {
  struct Job {
    bool done = false;
    std::string error;
  } job;
  WebKitPrintOperation* op = webkit_print_operation_new(view);
  const std::string& pdf = PrintToPdf();
  if (!pdf.empty()) {
    GtkPrintSettings* settings = PdfSettings(pdf);
    webkit_print_operation_set_print_settings(op, settings);
    g_object_unref(settings);
  }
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
      if (webkit_print_operation_run_dialog(op, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
        outcome = PrintOutcome::Cancelled;
    } else {
      webkit_print_operation_print(op);
    }
    if (outcome == PrintOutcome::Printed && !RunUntil([&] { return job.done; }, kPrintMs))
      job.error = "The print job did not finish in time";
  }
  g_signal_handlers_disconnect_by_data(op, &job);
  g_object_unref(op);
  if (!job.error.empty()) {
    error = job.error;
    return PrintOutcome::Failed;
  }
  return outcome;
}

PrintOutcome PreviewView(WebKitWebView* view, GtkWindow* parent, std::string& error) {
  // The preview shows the whole page as drawn now; a page busy in a call to the program
  // cannot draw, and the preview says so instead.
  struct Shot {
    bool done = false, abandoned = false;
    cairo_surface_t* surface = nullptr;
  };
  auto* shot = new Shot;  // a late answer finds it still there
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer d) {
        auto* s = static_cast<Shot*>(d);
        s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        s->done = true;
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
    surface = shot->surface;
    delete shot;
  } else {
    shot->abandoned = true;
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
  GtkWidget* page = surface ? gtk_image_new_from_surface(surface)
                                 : gtk_label_new("The page could not be drawn for the preview.");
  gtk_container_add(GTK_CONTAINER(scroller), page);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), scroller, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);

  auto quit = +[](gpointer d) { g_main_loop_quit(static_cast<Preview*>(d)->loop); };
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
  return p.print ? PrintView(view, parent, true, error) : PrintOutcome::Cancelled;
}

}  // namespace gtk
