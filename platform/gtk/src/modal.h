// Keeping the window layer alive under GTK's own modal loops (a dialog's run, a menu's wait,
// WebKit's print dialog): while a LayerPump lives, the layer's queued messages and due timers
// are dispatched every few milliseconds, so the host's timers and windows keep working. When
// the layer's loop is told to quit, `onQuit` ends the modal wait (once); the quit message
// stays queued for the outer loop.
#pragma once

#include <functional>

namespace gtk {

class LayerPump {
 public:
  explicit LayerPump(std::function<void()> onQuit = {});
  ~LayerPump();
  LayerPump(const LayerPump&) = delete;
  LayerPump& operator=(const LayerPump&) = delete;

 private:
  static int Tick(void* self);
  std::function<void()> onQuit_;
  unsigned source_ = 0;
  bool quit_ = false;
};

}  // namespace gtk
