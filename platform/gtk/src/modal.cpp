// The layer's messages served from inside GTK's modal loops (modal.h).
#include "modal.h"

#include <glib.h>

#include "win/queue.h"

namespace gtk {

constexpr guint kTickMs = 10;  // the layer's shortest timer period

LayerPump::LayerPump(std::function<void()> onQuit)
    : onQuit_(std::move(onQuit)), source_(g_timeout_add(kTickMs, &LayerPump::Tick, this)) {}

LayerPump::~LayerPump() { g_source_remove(source_); }

int LayerPump::Tick(void* self) {
  auto* pump = static_cast<LayerPump*>(self);
  if (!win::PumpMessages() && !pump->quit_) {
    pump->quit_ = true;
    if (pump->onQuit_) pump->onQuit_();
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace gtk
