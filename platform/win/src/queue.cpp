// Thread queues, sending across threads, retrieval in the platform's priority order, timers,
// events and the waits. Everything waits on the desktop's one condition variable; a wait with
// a deadline on the virtual clock moves the clock to the deadline instead of sleeping.
#include "win/queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "state.h"
#include "win/window.h"

namespace win {
using namespace detail;

namespace {

using Lock = std::unique_lock<std::mutex>;
// Keeps a queue for each thread and makes up paint, timer and quit messages at the moment a thread
// asks for one. Posts and cross-thread sends go into the owner thread's queue under one mutex and
// wake the waiters, which look again under the lock; Take picks the next message, and Block waits
// when there is none. The mutex is not recursive, so window procedures, timer procedures and the
// back end's loop run with it released, and state read before such a call may have changed after
// it.
constexpr HWND kThreadOnly{0xFFFFFFFFu};  // a filter for messages posted without a window

std::atomic<DWORD> g_nextThread{1};
thread_local DWORD t_threadId = 0;
thread_local DWORD t_messageTime = 0;

// Creates the calling thread's queue on first use; the caller holds the lock.
ThreadQueue& Q() { return S().queues[GetCurrentThreadId()]; }

MSG MakeMessage(HWND h, UINT msg, WPARAM w, LPARAM l) {
  MSG m{h, msg, w, l, DWORD(Now()), S().display.cursor};
  return m;
}

LRESULT CallProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  WNDPROC proc;
  {
    // Held just long enough to copy the procedure, which may itself post, send or set timers and
    // so take this mutex.
    Lock lk(Mutex());
    auto d = Find(h);
    // A window destroyed since the message was queued yields 0, so a thread waiting on a send
    // still gets its answer.
    if (!d) return 0;
    proc = d->proc;
  }
  return CallWindowProc(proc, h, msg, w, l);
}

// Runs the messages other threads sent to this one; the lock is held on entry and on exit.
void ProcessSent(Lock& lk) {
  auto& q = Q();
  while (!q.sent.empty()) {
    auto m = q.sent.front();
    // Taken off before the lock is released: the procedure may re-enter ProcessSent through a
    // nested retrieval, which would otherwise run the same message again.
    q.sent.pop_front();
    lk.unlock();
    LRESULT r = CallProc(m->hwnd, m->msg, m->wParam, m->lParam);
    lk.lock();
    m->result = r;
    // Set under the lock after the result, because the sender reads the result as soon as it sees
    // done.
    m->done = true;
    NotifyAll();
  }
}

bool InRange(UINT msg, UINT min, UINT max) {
  // Two zeros mean no filter, as in GetMessage(msg, hwnd, 0, 0).
  return (min == 0 && max == 0) || (msg >= min && msg <= max);
}

bool ForWindow(HWND msgWindow, HWND filter) {
  if (IsNull(filter)) return true;
  if (filter == kThreadOnly) return IsNull(msgWindow);
  // Climbs from the message's window to its ancestors, so a filter also accepts messages for the
  // windows below it.
  for (auto w = Find(msgWindow); w; w = Find(w->parent)) {
    if (w->handle == filter) return true;
    if (IsNull(w->parent)) break;
  }
  return false;
}

enum class Got { None, Message, Quit };

// Looks in a fixed order: sent messages are run, then posted ones, quit, paint and timers are
// tried, so a steady flow of posts holds back painting and timers. Without remove the message
// stays available, though sent messages are run all the same.
Got Take(Lock& lk, MSG& out, HWND filter, UINT min, UINT max, bool remove) {
  ProcessSent(lk);
  auto& s = S();
  auto& q = Q();
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (InRange(it->message, min, max) && ForWindow(it->hwnd, filter)) {
      out = *it;
      if (remove) q.posted.erase(it);
      return Got::Message;
    }
  }
  // Quit is a flag and not a queue entry, so it comes after the posted messages that match. The
  // window and range filters do not apply to it.
  if (q.quit) {
    out = MakeMessage(NullWindow, WM_QUIT, WPARAM(std::int64_t(q.quitCode)), 0);
    if (remove) q.quit = false;
    return Got::Quit;
  }
  DWORD thread = GetCurrentThreadId();
  if (InRange(WM_PAINT, min, max)) {
    for (const auto& [value, w] : s.windows) {
      // A paint message reflects the window's invalid state. Taking it does not clear that state,
      // so the same window is reported again until it is validated or hidden.
      if (w->invalid && w->thread == thread && !w->destroying && ForWindow(w->handle, filter)) {
        bool visible = true;
        // A window counts as visible only if each of its ancestors is too.
        for (auto c = w; c; c = Find(c->parent)) {
          if (!(c->style & WS_VISIBLE)) visible = false;
          if (IsNull(c->parent)) break;
        }
        if (!visible) continue;
        out = MakeMessage(w->handle, WM_PAINT, 0, 0);
        return Got::Message;
      }
    }
  }
  if (InRange(WM_TIMER, min, max)) {
    std::uint64_t now = Now();
    TimerData* due = nullptr;
    for (auto& t : s.timers)
      if (t.thread == thread && t.due <= now && ForWindow(t.hwnd, filter) &&
          (!due || t.due < due->due))
        due = &t;
    if (due) {
      out = MakeMessage(due->hwnd, WM_TIMER, due->id, due->proc ? 1 : 0);
      // Counted from now and not from the missed due time, so a late timer fires once instead of
      // catching up: with a period of 100, due at 100 and taken at 350, it is next due at 450.
      if (remove) due->due = now + due->period;
      return Got::Message;
    }
  }
  return Got::None;
}

std::optional<std::uint64_t> NextTimerDue(HWND filter) {
  std::optional<std::uint64_t> next;
  DWORD thread = GetCurrentThreadId();
  for (const auto& t : S().timers)
    if (t.thread == thread && ForWindow(t.hwnd, filter) && (!next || t.due < *next)) next = t.due;
  return next;
}

std::optional<std::uint64_t> Earliest(std::optional<std::uint64_t> a,
                                      std::optional<std::uint64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// The back end's event loop, when this thread is the one that runs it (a virtual clock's
// desktop has none: its time only moves when asked).
EventLoop* OwnEventLoop() {
  EventLoop* loop = S().eventLoop;
  if (!loop || S().eventLoopThread != GetCurrentThreadId() || dynamic_cast<VirtualClock*>(S().clock.get()))
    return nullptr;
  return loop;
}

// One turn of the back end's loop without waiting; false when this thread runs none.
bool TurnOwnLoop(Lock& lk) {
  EventLoop* loop = OwnEventLoop();
  if (!loop) return false;
  const std::uint64_t now = S().clock->NowMs();
  lk.unlock();
  // The deadline is the present moment, so the loop handles what is ready and comes back.
  loop->Wait(now);
  lk.lock();
  return true;
}

// Sleeps until something changes or the deadline passes; a virtual clock jumps to it.
void Block(Lock& lk, std::optional<std::uint64_t> deadline) {
  Clock& clock = *S().clock;
  if (EventLoop* loop = OwnEventLoop()) {
    lk.unlock();
    loop->Wait(deadline);
    lk.lock();
    return;
  }
  if (!deadline) {
    Changed().wait(lk);
    return;
  }
  std::uint64_t now = clock.NowMs();
  // A deadline already reached returns at once; the unsigned subtraction below would turn 100 -
  // 150 into an enormous wait.
  if (*deadline <= now) return;
  if (auto* v = dynamic_cast<VirtualClock*>(&clock)) {
    // Released while the clock moves, so that code run by the advance can take the lock.
    lk.unlock();
    v->AdvanceTo(*deadline);
    lk.lock();
    return;
  }
  Changed().wait_for(lk, std::chrono::milliseconds(*deadline - now));
}

bool InputWaiting(Lock& lk) {
  auto& q = Q();
  if (!q.sent.empty() || !q.posted.empty() || q.quit) return true;
  MSG probe;
  // Take without removing also finds paint and due timers; sent messages were ruled out above.
  return Take(lk, probe, NullWindow, 0, 0, false) != Got::None;
}

bool PostTo(DWORD thread, const MSG& m) {
  // The caller holds the lock. Indexing creates the queue of a thread that has not yet asked for
  // messages.
  S().queues[thread].posted.push_back(m);
  NotifyAll();
  return true;
}

std::optional<std::uint64_t> DeadlineAfter(DWORD ms) {
  if (ms == INFINITE) return std::nullopt;
  return Now() + ms;
}

}  // namespace

// Reaches the event's fields directly for waits that already hold the lock; IsSet would lock the
// same mutex a second time.
struct EventAccess {
  static bool& Signalled(Event& e) { return e.signalled_; }
  static bool Manual(const Event& e) { return e.manual_; }
};

namespace {

bool TryConsume(Event& e) {
  if (!EventAccess::Signalled(e)) return false;
  // An auto-reset event is cleared by the wait it satisfies, so one Set lets one waiter through; a
  // manual one stays set for all.
  if (!EventAccess::Manual(e)) EventAccess::Signalled(e) = false;
  return true;
}

}  // namespace

DWORD GetCurrentThreadId() {
  // Zero marks a thread without a number; the first call gives it the next one, starting at 1. The
  // counter is atomic, so no lock is needed.
  if (t_threadId == 0) t_threadId = g_nextThread++;
  return t_threadId;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Handles with this bit go to the remote hook, before the lock is taken and without a lookup
  // here.
  if (HandleValue(hwnd) & kRemoteBit) {
    if (!Remote().post) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
    return Remote().post(hwnd, msg, wParam, lParam);
  }
  Lock lk(Mutex());
  if (IsNull(hwnd)) return PostTo(GetCurrentThreadId(), MakeMessage(hwnd, msg, wParam, lParam));
  auto w = Find(hwnd);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
  return PostTo(w->thread, MakeMessage(hwnd, msg, wParam, lParam));
}

bool PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  Lock lk(Mutex());
  // Fails for a thread that has no queue yet, so a new worker has to use a queue function before
  // others can post to it.
  if (!S().queues.count(threadId)) return SetLastError(ERROR_INVALID_PARAMETER), false;
  return PostTo(threadId, MakeMessage(NullWindow, msg, wParam, lParam));
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  // A window of the calling thread is called directly, ahead of anything queued.
  if (w->thread == GetCurrentThreadId()) {
    lk.unlock();
    return CallProc(hwnd, msg, wParam, lParam);
  }
  auto m = std::make_shared<SentMessage>();
  m->hwnd = hwnd;
  m->msg = msg;
  m->wParam = wParam;
  m->lParam = lParam;
  // The owner runs this when it next retrieves messages or waits in a send of its own; until then
  // the sender stays here.
  S().queues[w->thread].sent.push_back(m);
  NotifyAll();
  // While waiting, serve what other threads send here, so two threads sending to each other
  // do not deadlock.
  while (!m->done) {
    ProcessSent(lk);
    // Tested again because ProcessSent releases the lock while it runs procedures: the answer and
    // its wake-up may have come meanwhile, and waiting then could last for good.
    if (!m->done) Changed().wait(lk);
  }
  return m->result;
}

void PostQuitMessage(int exitCode) {
  Lock lk(Mutex());
  auto& q = Q();
  q.quit = true;
  q.quitCode = exitCode;
  NotifyAll();
}

int GetMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  Lock lk(Mutex());
  // Checked once at the start: -1 is an error, 0 means quit and 1 is any other message, so a loop
  // that tests only for nonzero runs on after an error.
  if (!IsNull(hwnd) && hwnd != kThreadOnly && !Find(hwnd))
    return SetLastError(ERROR_INVALID_WINDOW_HANDLE), -1;
  for (;;) {
    Got got = Take(lk, msg, hwnd, filterMin, filterMax, true);
    if (got != Got::None) {
      t_messageTime = msg.time;
      return got == Got::Quit ? 0 : 1;
    }
    // Timers wake nobody when they fall due, so the wait has to end at the next one.
    Block(lk, NextTimerDue(hwnd));
  }
}

bool PeekMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  Lock lk(Mutex());
  Got got = Take(lk, msg, hwnd, filterMin, filterMax, removeFlags & PM_REMOVE);
  // An empty queue lets the back end's loop handle what it has ready, without waiting, and
  // looks again: a pumping wait (a page's call showing a window and waiting for it to load,
  // DoEvents in a long run) never sleeps in GetMessage, yet the desktop's events (a browser's
  // load, a window's drawing) must still arrive meanwhile.
  if (got == Got::None && TurnOwnLoop(lk)) got = Take(lk, msg, hwnd, filterMin, filterMax, removeFlags & PM_REMOVE);
  // Kept per thread for GetMessageTime, also when the message was only looked at. Quit counts as a
  // message here, so callers test for WM_QUIT themselves.
  if (got != Got::None) t_messageTime = msg.time;
  return got != Got::None;
}

void RunDesktopEvents() {
  Lock lk(Mutex());
  TurnOwnLoop(lk);
}

bool WaitMessage() {
  Lock lk(Mutex());
  while (!InputWaiting(lk)) Block(lk, NextTimerDue(NullWindow));
  return true;
}

bool TranslateMessage(const MSG& msg) {
  // Key releases report true but produce no character.
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) {
    return msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
  }
  unsigned vk = unsigned(msg.wParam);
  bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
  int ch = -1;
  if (vk >= 'A' && vk <= 'Z') {
    // Control wins over Shift and maps letters to 1 through 26: Ctrl+C is 67 - 65 + 1 = 3.
    ch = control ? int(vk - 'A' + 1) : shift ? int(vk) : int(vk - 'A' + 'a');
  } else if (vk >= '0' && vk <= '9') {
    ch = int(vk);
  } else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB ||
             vk == VK_BACK) {
    ch = int(vk);
  }
  if (ch >= 0) {
    PostMessage(msg.hwnd, msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, WPARAM(ch),
                msg.lParam);
  }
  return true;
}

LRESULT DispatchMessage(const MSG& msg) {
  // lParam is just a flag set by Take; the procedure itself is looked up in the timer list by
  // window, id and thread.
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    TIMERPROC proc;
    {
      Lock lk(Mutex());
      DWORD thread = GetCurrentThreadId();
      for (const auto& t : S().timers)
        if (t.hwnd == msg.hwnd && t.id == msg.wParam && t.thread == thread) proc = t.proc;
    }
    if (proc) proc(msg.hwnd, WM_TIMER, std::uintptr_t(msg.wParam), msg.time);
    return 0;
  }
  if (IsNull(msg.hwnd)) return 0;
  {
    Lock lk(Mutex());
    auto w = Find(msg.hwnd);
    // A thread may dispatch only to its own windows, as their procedures run on the thread that
    // owns them.
    if (!w || w->thread != GetCurrentThreadId()) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  }
  return CallProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool PumpMessages() {
  MSG msg;
  while (PeekMessage(msg, NullWindow, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Taking the quit message cleared the flag, so it is raised again for the outer message loop
      // to see. The cast through a signed 64-bit value keeps negative exit codes.
      PostQuitMessage(int(std::int64_t(msg.wParam)));
      return false;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return true;
}

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapseMs, TIMERPROC proc) {
  Lock lk(Mutex());
  auto& s = S();
  DWORD thread = GetCurrentThreadId();
  if (!IsNull(hwnd)) {
    auto w = Find(hwnd);
    if (!w || w->thread != thread) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  }
  // Raises short intervals to the minimum, so 0 does not make a timer that is due without pause.
  UINT period = std::clamp<UINT>(elapseMs, UINT(USER_TIMER_MINIMUM), 0x7FFFFFFFu);
  auto existing = std::find_if(s.timers.begin(), s.timers.end(), [&](const TimerData& t) {
    return t.hwnd == hwnd && t.id == id && t.thread == thread;
  });
  // A timer without a window gets a fresh id unless the given one names a timer this thread
  // already has, which is then replaced. Window timers keep the caller's id.
  if (IsNull(hwnd) && existing == s.timers.end()) id = s.nextThreadTimer++;
  TimerData t{hwnd, id, period, Now() + period, std::move(proc), thread};
  if (existing != s.timers.end()) {
    *existing = std::move(t);
  } else {
    s.timers.push_back(std::move(t));
  }
  NotifyAll();
  // Zero is the failure result, so a window timer with id 0 reports 1, although it is stored and
  // must be killed under 0.
  return id == 0 ? 1 : id;
}

bool KillTimer(HWND hwnd, std::uintptr_t id) {
  Lock lk(Mutex());
  DWORD thread = GetCurrentThreadId();
  auto removed = std::erase_if(S().timers, [&](const TimerData& t) {
    // A window's timer can be removed from any thread, one without a window only by the thread
    // that set it.
    return t.hwnd == hwnd && t.id == id && (t.thread == thread || !IsNull(hwnd));
  });
  return removed > 0;
}

// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return DWORD(GetTickCount64()); }

std::uint64_t GetTickCount64() {
  Lock lk(Mutex());
  return Now();
}

DWORD GetMessageTime() { return t_messageTime; }

// Holds no lock and serves no messages; on a virtual clock it moves the time forward instead of
// pausing.
void Sleep(DWORD ms) {
  Clock& clock = Desktop::Current().GetClock();
  if (auto* v = dynamic_cast<VirtualClock*>(&clock)) {
    v->Advance(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

Event::Event(bool manualReset, bool initialState) : manual_(manualReset), signalled_(initialState) {}

// Wakes all waiters, as they share one condition variable; for an auto-reset event the first to
// get the lock consumes it and the rest wait on.
void Event::Set() {
  Lock lk(Mutex());
  signalled_ = true;
  NotifyAll();
}

void Event::Reset() {
  Lock lk(Mutex());
  signalled_ = false;
}

bool Event::IsSet() const {
  Lock lk(Mutex());
  return signalled_;
}

DWORD WaitForSingleObject(Event& event, DWORD ms) {
  Lock lk(Mutex());
  auto deadline = DeadlineAfter(ms);
  for (;;) {
    // Tried before the deadline, so a timeout of 0 polls the event and a signal that arrives just
    // in time still counts.
    if (TryConsume(event)) return WAIT_OBJECT_0;
    if (deadline && Now() >= *deadline) return WAIT_TIMEOUT;
    Block(lk, deadline);
  }
}

DWORD MsgWaitForMultipleObjects(std::span<Event* const> events, bool waitAll, DWORD ms,
                                DWORD wakeMask) {
  Lock lk(Mutex());
  auto deadline = DeadlineAfter(ms);
  for (;;) {
    if (waitAll && !events.empty()) {
      bool all = std::all_of(events.begin(), events.end(),
                             [](Event* e) { return EventAccess::Signalled(*e); });
      if (all) {
        // Consumed together under the lock once all are set, so a wait for all does not use up
        // some events while others are missing.
        for (Event* e : events) TryConsume(*e);
        return WAIT_OBJECT_0;
      }
    } else {
      for (std::size_t i = 0; i < events.size(); ++i)
        if (TryConsume(*events[i])) return WAIT_OBJECT_0 + DWORD(i);
    }
    // Events come before input. The result for input is the index after the last event: with two
    // events, 0 and 1 name them and 2 means a message. Any nonzero mask stands for every kind of
    // input.
    if (wakeMask != 0 && InputWaiting(lk)) return WAIT_OBJECT_0 + DWORD(events.size());
    if (deadline && Now() >= *deadline) return WAIT_TIMEOUT;
    // When input counts, the wait also ends at the next timer: with a timer due in 50 ms and a
    // timeout of 1000, it would otherwise be noticed only at the timeout.
    Block(lk, Earliest(deadline, wakeMask ? NextTimerDue(NullWindow) : std::nullopt));
  }
}

}  // namespace win
