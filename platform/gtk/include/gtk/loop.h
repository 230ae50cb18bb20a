// Turns of the GLib main loop with a deadline: how the back end and its tests wait for
// something the desktop does later (a load finishing, a web process connecting) without
// ever hanging.
#pragma once

#include <functional>

namespace gtk {

// Runs main-loop turns until `done()` is true or `timeoutMs` passes; returns `done()`.
bool RunUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace gtk
