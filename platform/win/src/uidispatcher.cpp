// The UI dispatcher's hidden window and its task message.
#include "win/uidispatcher.h"

#include "com/error.h"
#include "win/queue.h"
#include "win/window.h"

namespace win {
namespace {

// Runs tasks from other threads on the thread that created the dispatcher. Post queues a task
// under the mutex and posts this message to a hidden window, whose procedure calls RunQueued on
// the window's thread. The window finds its dispatcher through the pointer in GWLP_USERDATA.
constexpr UINT kRunTasks = WM_APP + 0x3F1;
constexpr const char* kClassName = "WinUiDispatcher";

}  // namespace

WindowDispatcher::WindowDispatcher() : thread_(GetCurrentThreadId()) {
  WNDCLASS wc;
  if (!GetClassInfo(kClassName, wc)) {
    wc.lpszClassName = kClassName;
    // Creation messages arrive before the constructor has stored the pointer; they are handled
    // without reading it.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == kRunTasks) {
        reinterpret_cast<WindowDispatcher*>(GetWindowLong(h, GWLP_USERDATA))->RunQueued();
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    };
    RegisterClass(wc);
  }
  window_ = CreateWindowEx(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, NullWindow);
  SetWindowLong(window_, GWLP_USERDATA, reinterpret_cast<std::int64_t>(this));
}

// Closing comes first so that the queue cannot grow while it is drained. It must run on the
// creating thread, since DestroyWindow refuses others.
WindowDispatcher::~WindowDispatcher() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  RunQueued();
  DestroyWindow(window_);
}

bool WindowDispatcher::OnUiThread() const { return GetCurrentThreadId() == thread_; }

void WindowDispatcher::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) throw com::ComError(com::RPC_E_DISCONNECTED);
    tasks_.push_back(std::move(task));
  }
  PostMessage(window_, kRunTasks, 0, 0);
}

// Later posts throw, but tasks already queued still run.
void WindowDispatcher::Refuse() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

void WindowDispatcher::RunQueued() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Called without the mutex, so a task can itself call Post; the loop then picks the new task
    // up too.
    task();
  }
}

}  // namespace win
