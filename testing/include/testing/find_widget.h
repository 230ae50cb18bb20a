// For desktop tests that look into a real window's GTK widgets: the first widget at or below a
// given one (depth first, in child order) that a test's predicate accepts — a web view, a menu
// bar, a button of a given name. Header-only; the including target links GTK.
#pragma once

#include <gtk/gtk.h>

#include <cstring>

namespace testing_support {

// The first widget at or below `w` for which `match(widget)` is true, or null.
template <class Match>
GtkWidget* FindWidget(GtkWidget* w, const Match& match) {
  if (match(w)) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* found = nullptr;
  for (GList* l = children; l && !found; l = l->next) found = FindWidget(GTK_WIDGET(l->data), match);
  g_list_free(children);
  return found;
}

// The first widget at or below `w` whose name (gtk_widget_set_name) is `name`, or null.
inline GtkWidget* FindNamedWidget(GtkWidget* w, const char* name) {
  return FindWidget(w, [name](GtkWidget* x) { return std::strcmp(gtk_widget_get_name(x), name) == 0; });
}

}  // namespace testing_support
