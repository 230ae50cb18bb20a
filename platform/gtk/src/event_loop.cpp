// One GLib turn per wait of the window layer (event_loop.h).
#include "gtk/event_loop.h"

#include <glib.h>

#include "win/clock.h"

namespace gtk {

void GlibEventLoop::Wait(std::optional<std::uint64_t> deadlineMs) {
  guint timer = 0;
  bool expired = false;
  if (deadlineMs) {
    std::uint64_t now = win::Desktop::Current().GetClock().NowMs();
    if (*deadlineMs <= now) {
      g_main_context_iteration(nullptr, FALSE);
      return;
    }
    // The timer only ends the turn at the deadline; the layer then sees what is due.
    timer = g_timeout_add(static_cast<guint>(*deadlineMs - now), [](gpointer flag) {
      *static_cast<bool*>(flag) = true;
      return G_SOURCE_REMOVE;
    }, &expired);
  }
  g_main_context_iteration(nullptr, TRUE);
  if (timer && !expired) g_source_remove(timer);
}

// Thread-safe, and remembered when no turn is running yet.
void GlibEventLoop::Wake() { g_main_context_wakeup(nullptr); }

}  // namespace gtk
