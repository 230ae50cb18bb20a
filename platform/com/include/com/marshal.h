// Marshalling: calls from a worker thread to an object that lives on the UI thread.
//
// Everything runs on the UI thread except what is put on a worker; a worker reaches a UI
// object only through the proxy MarshalToUi gives. The proxy runs each call on the UI thread
// (directly when already there, otherwise posted through a UiDispatcher while the caller
// waits) and carries values across:
//   - by-value arguments are deep-copied before posting;
//   - by-reference arguments are written back to the caller's Variants after the call;
//   - objects in results and by-reference arguments come back wrapped in proxies too, and
//     a proxy passed back to the UI thread is unwrapped to its object;
//   - exception info, and the UI thread's error information, come back to the caller.
// The object is released on the UI thread when the last proxy reference goes. Enumerators
// are marshalled too, so a worker can walk a UI collection with ForEach.
//
// A worker waiting on the UI thread must not be waited on by the UI thread (deadlock), and
// the UiDispatcher must outlive every proxy made with it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "com/object.h"

namespace com {

// The UI thread's queue, as the window layer offers it.
class UiDispatcher {
 public:
  virtual ~UiDispatcher() = default;
  // Whether the calling thread is the UI thread.
  virtual bool OnUiThread() const = 0;
  // Runs `task` on the UI thread later, in posting order. May be called from any thread.
  virtual void Post(std::function<void()> task) = 0;
};

// A proxy for `target` that marshals to `ui` (null for null; `target` itself when it is
// already a proxy for `ui`).
ComPtr<IDispatch> MarshalToUi(IDispatch* target, UiDispatcher& ui);

// Runs `fn` on the UI thread and waits for it; directly when already there. An exception
// `fn` throws reaches the caller. A dispatcher that refuses the task (its Post throws) gives
// ComError(RPC_E_DISCONNECTED).
void RunOnUi(UiDispatcher& ui, const std::function<void()>& fn);

// A UiDispatcher over a thread of its own running a task queue: a UI thread for tests and
// for layers that have no window system. Tasks must not throw. The destructor (not to be
// called from the queue's own thread) runs the tasks still queued, then joins the thread;
// Post after that throws ComError(RPC_E_DISCONNECTED).
class ThreadQueueDispatcher final : public UiDispatcher {
 public:
  ThreadQueueDispatcher();
  ~ThreadQueueDispatcher() override;
  ThreadQueueDispatcher(const ThreadQueueDispatcher&) = delete;
  ThreadQueueDispatcher& operator=(const ThreadQueueDispatcher&) = delete;

  bool OnUiThread() const override { return std::this_thread::get_id() == id_; }
  void Post(std::function<void()> task) override;
  std::thread::id ThreadId() const noexcept { return id_; }

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  bool finished_ = false;  // the thread has left its loop; Post refuses tasks
  std::thread::id id_;
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace com
