// The GLib main loop as the window layer's event loop: while the layer's message loop waits
// (GetMessage, a modal loop, a message box), GTK, WebKit and the bridge's sockets are served,
// and a message posted from another thread wakes it. Install with win::Desktop::SetEventLoop
// on the UI thread.
#pragma once

#include <cstdint>
#include <optional>

#include "win/desktop.h"

namespace gtk {

class GlibEventLoop : public win::EventLoop {
 public:
  void Wait(std::optional<std::uint64_t> deadlineMs) override;
  void Wake() override;
};

}  // namespace gtk
