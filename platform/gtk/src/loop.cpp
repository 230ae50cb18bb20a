// Deadline-bounded main-loop turns (loop.h).
#include "gtk/loop.h"

#include <glib.h>

namespace gtk {

// Runs the default GLib context until the predicate holds or a one-shot timer marks expiry; that
// timer also wakes the blocking iteration.
bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  bool expired = false;
  guint timer = g_timeout_add(static_cast<guint>(timeoutMs), [](gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  // An expired timer has already removed itself.
  if (!expired) g_source_remove(timer);
  return done();
}

}  // namespace gtk
