// The print preview's window as the desktop shows it, for the tests that open one.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace gtk::testing {

// The visible top-level window titled "Print Preview", or null.
inline GtkWidget* PreviewWindow() {
  GList* all = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = all; l; l = l->next) {
    const char* title = gtk_window_get_title(GTK_WINDOW(l->data));
    if (title && std::string(title) == "Print Preview" && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_WIDGET(l->data);
  }
  g_list_free(all);
  return found;
}

}  // namespace gtk::testing
