// The runtime's UI dispatcher over the window layer: tasks posted from any thread become a
// private message to a hidden window of the UI thread, so they run in posting order inside
// whatever loop the UI thread is in (the main loop, a modal dialog's, a pumping wait). The
// marshalling proxy of the runtime uses it to reach UI objects from a worker.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "com/marshal.h"
#include "win/types.h"

namespace win {

class WindowDispatcher final : public com::UiDispatcher {
 public:
  // Must be created on the UI thread, whose loop then runs the tasks.
  WindowDispatcher();
  // On the UI thread: runs the tasks still queued, then destroys the window; Post afterwards
  // throws ComError(RPC_E_DISCONNECTED).
  ~WindowDispatcher() override;
  WindowDispatcher(const WindowDispatcher&) = delete;
  WindowDispatcher& operator=(const WindowDispatcher&) = delete;

  bool OnUiThread() const override;
  void Post(std::function<void()> task) override;
  HWND Window() const { return window_; }
  // From now on Post throws ComError(RPC_E_DISCONNECTED); what is queued still runs. A
  // worker's marshalled calls then fail at once instead of waiting for a UI thread that is
  // busy stopping it.
  void Refuse();
  // On the UI thread: runs the queued tasks now (a stop that waits for a worker calls it).
  void RunQueued();

 private:

  DWORD thread_;
  HWND window_{};
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool closed_ = false;
};

}  // namespace win
