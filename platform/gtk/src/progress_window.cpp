/*
 * Builds and shows a GTK window holding a label above a bar, then updates both through the
 * interface handed back to the caller. The window lives exactly as long as the returned object.
 * Nothing here runs the main loop, so new text and values are drawn only once the caller lets GTK
 * process events.
 */
#include "progress_window.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

namespace gtk {

namespace {

class GtkProgress final : public win::ProgressWindow {
 public:
  explicit GtkProgress(const win::ProgressWindowRequest& r) : minimum_(r.minimum), maximum_(r.maximum) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), r.title.c_str());
    gtk_widget_set_name(window_, "quorvane-progress");
    gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
    gtk_window_set_accept_focus(GTK_WINDOW(window_), FALSE);
    // Must be set before the window is shown, since it governs the mapping itself.
    gtk_window_set_focus_on_map(GTK_WINDOW(window_), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(GTK_WINDOW(window_), 320, -1);
    // Closing it from the title bar would leave the import without its window: it stays.
    g_signal_connect(window_, "delete-event", G_CALLBACK(gtk_true), nullptr);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    label_ = gtk_label_new(r.text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label_), 0);
    gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label_), 48);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_family_new(r.font.c_str()));
    gtk_label_set_attributes(GTK_LABEL(label_), attributes);
    // The label holds its own reference to the list, so the font family also applies to text set
    // later.
    pango_attr_list_unref(attributes);
    bar_ = gtk_progress_bar_new();
    gtk_box_pack_start(GTK_BOX(box), label_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), bar_, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_widget_show_all(window_);
  }
  // GTK owns a toplevel, so it is destroyed, not unreferenced; the label and bar go with it.
  ~GtkProgress() override { gtk_widget_destroy(window_); }

  void SetText(const std::string& text) override { gtk_label_set_text(GTK_LABEL(label_), text.c_str()); }
  // With a range of 0 to 200, 50 gives 0.25 and 250 is clamped to 1; an empty or reversed range
  // shows an empty bar.
  void SetValue(double value) override {
    const double span = maximum_ - minimum_;
    const double fraction = span > 0 ? (value - minimum_) / span : 0;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), std::clamp(fraction, 0.0, 1.0));
  }

 private:
  GtkWidget* window_ = nullptr;
  GtkWidget* label_ = nullptr;
  GtkWidget* bar_ = nullptr;
  int minimum_, maximum_;
};

}  // namespace

std::unique_ptr<win::ProgressWindow> GtkProgressWindows::Open(const win::ProgressWindowRequest& request) {
  return std::make_unique<GtkProgress>(request);
}

}  // namespace gtk
