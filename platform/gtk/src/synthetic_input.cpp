// Synthetic key and button events (synthetic_input.h).
#include "gtk/synthetic_input.h"

#include <gtk/gtk.h>

#include <initializer_list>

namespace gtk {

// Builds GDK events by hand and hands them straight to one widget, so the widget's handlers have
// run by the time a call returns. Each event owns a reference to the widget's GDK window, which
// gdk_event_free drops; that is why the window is referenced when it is stored. The widget must be
// realized, since before that it has no window to name. Press and release are separate events, and
// SendKey passes back whether a handler took the key.
bool SendKey(GtkWidget* widget, unsigned keyval, unsigned state, bool press) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkEvent* e = gdk_event_new(press ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  e->key.keyval = keyval;
  e->key.state = state;
  e->key.time = GDK_CURRENT_TIME;
  // WebKit reads the hardware key code for the page's key events.
  GdkKeymapKey* entries = nullptr;
  gint count = 0;
  // A key value may sit on several keys; the first entry is used. With no entry the code stays 0.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &entries,
                                        &count) && count > 0)
    e->key.hardware_keycode = guint16(entries[0].keycode);
  g_free(entries);
  gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  bool taken = gtk_widget_event(widget, e);
  gdk_event_free(e);
  return taken;
}

void SendButton(GtkWidget* widget, bool press, unsigned button, int x, int y, int rootX, int rootY) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkEvent* e = gdk_event_new(press ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
  e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  e->button.button = button;
  e->button.x = x;
  e->button.y = y;
  e->button.x_root = rootX;
  e->button.y_root = rootY;
  e->button.time = GDK_CURRENT_TIME;
  // A new event carries no device, so the seat's pointer is filled in for handlers that ask which
  // one acted.
  gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
  gtk_widget_event(widget, e);
  gdk_event_free(e);
}

// Both halves go to the same point, press first, as handlers pair them.
void SendRightClick(GtkWidget* widget, int x, int y) {
  SendButton(widget, true, 3, x, y);
  SendButton(widget, false, 3, x, y);
}

void SendPointerMove(GtkWidget* widget, int x, int y, int rootX, int rootY) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
  e->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  e->motion.x = x;
  e->motion.y = y;
  e->motion.x_root = rootX;
  e->motion.y_root = rootY;
  e->motion.time = GDK_CURRENT_TIME;
  gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
  gtk_widget_event(widget, e);
  gdk_event_free(e);
}

}  // namespace gtk
