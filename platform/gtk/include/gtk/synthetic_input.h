// Input as the display would deliver it to a widget, for the demonstration program and the
// desktop tests: a key press or release with modifier state, button presses and releases, a
// pointer move, and a right click. Real input
// needs none of this.
#pragma once

typedef struct _GtkWidget GtkWidget;

namespace gtk {

// `state`: GDK modifier mask held during the key. Answers whether a handler took the event.
bool SendKey(GtkWidget* widget, unsigned keyval, unsigned state = 0, bool press = true);
// A right button press and release at x, y of the widget's window.
void SendRightClick(GtkWidget* widget, int x, int y);
// One press or release of `button` at x, y of the widget's window; rootX, rootY is that point
// on the screen.
void SendButton(GtkWidget* widget, bool press, unsigned button, int x, int y, int rootX = 0, int rootY = 0);
// The pointer moving to x, y of the widget's window (rootX, rootY on the screen).
void SendPointerMove(GtkWidget* widget, int x, int y, int rootX, int rootY);

}  // namespace gtk
