// The desktop object, the clocks, the display description with the metrics and colours read
// from it, and the thread's last error. Neighbours: window.cpp and queue.cpp keep their tables
// in the state this file creates.
#include "win/desktop.h"

#include <algorithm>
#include <chrono>

#include "com/strings.h"
#include "state.h"
#include "win/inprocess.h"
#include "win/queue.h"

namespace win {
namespace {

// A new Desktop makes itself current and remembers the one before, which its destructor restores,
// so desktops nest. The current desktop's state holds display, clock, services, observer and
// windows, and one process-wide, non-recursive mutex guards the current pointer and the shared
// tables. S() and the functions ending in Unlocked expect the caller to hold that mutex; the
// public queries take it and then call them. Metrics and colours come from the display description
// first and from the default tables after that.
Desktop* g_current = nullptr;
// Per thread, so a failure on one thread doesn't overwrite the code another is about to read.
thread_local DWORD t_lastError = 0;

const std::map<int, int>& DefaultMetrics() {
  static const std::map<int, int> metrics{
      {SM_CYCAPTION, 19}, {SM_CXBORDER, 1},  {SM_CYBORDER, 1},  {SM_CXDLGFRAME, 3},
      {SM_CYDLGFRAME, 3}, {SM_CXICON, 32},   {SM_CYICON, 32},   {SM_CYMENU, 19},
      {SM_CXFRAME, 4},    {SM_CYFRAME, 4},   {SM_CXSMICON, 16}, {SM_CYSMICON, 16}};
  return metrics;
}

const std::map<int, std::uint32_t>& DefaultColors() {
  static const std::map<int, std::uint32_t> colors{
      {COLOR_ACTIVECAPTION, 0xD1B499},     {COLOR_INACTIVECAPTION, 0xDBCDBF},
      {COLOR_MENU, 0xF0F0F0},              {COLOR_WINDOW, 0xFFFFFF},
      {COLOR_CAPTIONTEXT, 0x000000},       {COLOR_ACTIVEBORDER, 0xB4B4B4},
      {COLOR_INACTIVEBORDER, 0xFCF7F4},    {COLOR_BTNFACE, 0xF0F0F0},
      {COLOR_BTNSHADOW, 0xA0A0A0},         {COLOR_GRAYTEXT, 0x6D6D6D},
      {COLOR_BTNTEXT, 0x000000},           {COLOR_INACTIVECAPTIONTEXT, 0x000000},
      {COLOR_BTNHIGHLIGHT, 0xFFFFFF},      {COLOR_3DLIGHT, 0xE3E3E3},
      {COLOR_HIGHLIGHT, 0xFF9933},         {COLOR_HIGHLIGHTTEXT, 0xFFFFFF}};
  return colors;
}

// Falls back from the flagged monitor to the first one, and to the built-in display when the list
// is empty. The reference may point into the description, so it must not outlive the lock that
// protects it.
const Monitor& Primary(const DisplayDescription& d) {
  static const Monitor fallback = DisplayDescription::Default().monitors.front();
  if (d.monitors.empty()) return fallback;
  auto it = std::find_if(d.monitors.begin(), d.monitors.end(),
                         [](const Monitor& m) { return m.primary; });
  return it != d.monitors.end() ? *it : d.monitors.front();
}

// The bounding box of the monitors, which may start below zero: one at 0 to 1024 and another at
// -800 to 0 give left -800 and right 1024.
RECT VirtualScreen(const DisplayDescription& d) {
  RECT r = Primary(d).rect;
  for (const auto& m : d.monitors) {
    r.left = std::min(r.left, m.rect.left);
    r.top = std::min(r.top, m.rect.top);
    r.right = std::max(r.right, m.rect.right);
    r.bottom = std::max(r.bottom, m.rect.bottom);
  }
  return r;
}

// The gap on an axis is 0 where the rectangles overlap or touch. Gaps of 3 and 4 give 25; the
// square is enough for comparing, so no root is taken.
long long DistanceSquared(const RECT& a, const RECT& b) {
  auto gap = [](int lo1, int hi1, int lo2, int hi2) -> long long {
    if (hi1 < lo2) return lo2 - hi1;
    if (hi2 < lo1) return lo1 - hi2;
    return 0;
  };
  long long dx = gap(a.left, a.right, b.left, b.right), dy = gap(a.top, a.bottom, b.top, b.bottom);
  return dx * dx + dy * dy;
}

}  // namespace

std::uint64_t RealClock::NowMs() const {
  return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
}

void VirtualClock::Advance(std::uint64_t ms) { AdvanceTo(now_.load() + ms); }

void VirtualClock::AdvanceTo(std::uint64_t ms) {
  std::uint64_t cur = now_.load();
  // Time moves forward only. A failed exchange reloads cur, so the loop also ends when another
  // thread has already reached or passed ms.
  while (cur < ms && !now_.compare_exchange_weak(cur, ms)) {
  }
  // Taking the mutex before notifying keeps a thread that tests the clock under it from missing
  // the wake-up between its test and its wait.
  std::lock_guard lock(detail::Mutex());
  detail::Changed().notify_all();
}

DisplayDescription DisplayDescription::Default() {
  DisplayDescription d;
  d.monitors.push_back(Monitor{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 738}, true});
  d.cursor = POINT{512, 384};
  return d;
}

Desktop::Desktop(DesktopOptions options) : options_(options), state_(std::make_unique<State>()) {
  if (options.virtualClock) {
    state_->clock = std::make_shared<VirtualClock>();
  } else {
    state_->clock = std::make_shared<RealClock>();
  }
  auto ui = std::make_shared<InProcessUi>();
  // A plain pointer to the object that services owns; both must change together, as in
  // SetServices.
  state_->inProcess = ui.get();
  state_->services = ui;
  state_->publishWindows = options.publishWindows;
  detail::InstallRemoteHooks();
  std::lock_guard lock(detail::Mutex());
  // Done last, so that other threads find the state already filled in when they see this desktop
  // as current.
  previous_ = g_current;
  g_current = this;
}

Desktop::~Desktop() {
  std::vector<std::string> published;
  {
    // Names are gathered under the lock but unpublished after it is released, so the hook doesn't
    // run with the mutex held. Windows that have a parent are left out.
    std::lock_guard lock(detail::Mutex());
    if (options_.publishWindows) {
      for (const auto& [handle, w] : state_->windows)
        if (IsNull(w->parent)) published.push_back(w->className);
    }
    if (g_current == this) g_current = previous_;
  }
  if (detail::Remote().unpublish)
    for (const auto& name : published) detail::Remote().unpublish(name);
}

Desktop& Desktop::Current() {
  {
    // The lock ends with this block because the constructor below takes the same mutex. That
    // constructor also makes the fallback current, so later calls return here.
    std::lock_guard lock(detail::Mutex());
    if (g_current) return *g_current;
  }
  // Never destroyed: windows may still be torn down by static destructors elsewhere.
  static Desktop* fallback = new Desktop(DesktopOptions{.virtualClock = false, .publishWindows = true});
  return *fallback;
}

void Desktop::SetDisplay(DisplayDescription display) {
  std::lock_guard lock(detail::Mutex());
  state_->display = std::move(display);
}

DisplayDescription Desktop::Display() const {
  std::lock_guard lock(detail::Mutex());
  return state_->display;
}

Clock& Desktop::GetClock() { return *state_->clock; }

// Null when the desktop runs on the real clock.
VirtualClock* Desktop::Virtual() { return dynamic_cast<VirtualClock*>(state_->clock.get()); }

UiServices& Desktop::Services() { return *state_->services; }

void Desktop::SetServices(std::shared_ptr<UiServices> services) {
  // Read before the move empties the argument; null when the services are of another kind.
  state_->inProcess = dynamic_cast<InProcessUi*>(services.get());
  state_->services = std::move(services);
}

InProcessUi* Desktop::InProcess() { return state_->inProcess; }

void Desktop::SetWindowObserver(WindowObserver* observer) {
  std::lock_guard lock(detail::Mutex());
  state_->observer = observer;
}

void Desktop::SetEventLoop(EventLoop* loop) {
  // The calling thread is recorded as the loop's thread, so the call belongs on the thread that
  // runs the loop.
  DWORD thread = GetCurrentThreadId();
  std::lock_guard lock(detail::Mutex());
  state_->eventLoop = loop;
  state_->eventLoopThread = thread;
}

int GetSystemMetrics(int index) {
  std::lock_guard lock(detail::Mutex());
  return detail::MetricUnlocked(index);
}

int detail::MetricUnlocked(int index) {
  const auto& d = detail::S().display;
  // An entry in the description wins even over the values computed below; an index known nowhere
  // gives 0.
  if (auto it = d.metrics.find(index); it != d.metrics.end()) return it->second;
  const Monitor& p = Primary(d);
  RECT v = VirtualScreen(d);
  switch (index) {
    case SM_CXSCREEN: return p.rect.Width();
    case SM_CYSCREEN: return p.rect.Height();
    case SM_CXFULLSCREEN: return p.work.Width();
    case SM_CYFULLSCREEN: {
      // The caption height honours the override too. With the default display the result is 738 -
      // 19 = 719.
      auto cap = d.metrics.count(SM_CYCAPTION) ? d.metrics.at(SM_CYCAPTION)
                                               : DefaultMetrics().at(SM_CYCAPTION);
      return p.work.Height() - cap;
    }
    case SM_XVIRTUALSCREEN: return v.left;
    case SM_YVIRTUALSCREEN: return v.top;
    case SM_CXVIRTUALSCREEN: return v.Width();
    case SM_CYVIRTUALSCREEN: return v.Height();
    // An empty list counts as one monitor, matching the fallback in Primary.
    case SM_CMONITORS: return int(std::max<std::size_t>(1, d.monitors.size()));
    default: break;
  }
  auto it = DefaultMetrics().find(index);
  return it != DefaultMetrics().end() ? it->second : 0;
}

std::uint32_t GetSysColor(int index) {
  std::lock_guard lock(detail::Mutex());
  const auto& d = detail::S().display;
  if (auto it = d.colors.find(index); it != d.colors.end()) return it->second;
  auto it = DefaultColors().find(index);
  return it != DefaultColors().end() ? it->second : 0;
}

RECT detail::PrimaryWorkUnlocked() { return Primary(detail::S().display).work; }

RECT GetWorkArea() {
  std::lock_guard lock(detail::Mutex());
  return Primary(detail::S().display).work;
}

Monitor MonitorFromWindow(HWND hwnd) {
  RECT r;
  bool known = GetWindowRect(hwnd, r);
  std::lock_guard lock(detail::Mutex());
  const auto& d = detail::S().display;
  if (!known || d.monitors.empty()) return Primary(d);
  const Monitor* best = &d.monitors.front();
  long long bestDistance = -1;
  // Starting at -1 lets the first monitor win even with no overlap, which also sets a real
  // bestDistance.
  int bestOverlap = -1;
  for (const auto& m : d.monitors) {
    int w = std::min(r.right, m.rect.right) - std::max(r.left, m.rect.left);
    int h = std::min(r.bottom, m.rect.bottom) - std::max(r.top, m.rect.top);
    int overlap = (w > 0 && h > 0) ? w * h : 0;
    long long distance = DistanceSquared(r, m.rect);
    // The largest shared area wins: 60 x 100 on one monitor beats 40 x 100 on the next. Distance
    // decides while no monitor overlaps, and a tie keeps the earlier one.
    if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && distance < bestDistance)) {
      best = &m;
      bestOverlap = overlap;
      bestDistance = distance;
    }
  }
  return *best;
}

DWORD GetLastError() noexcept { return t_lastError; }
void SetLastError(DWORD code) noexcept { t_lastError = code; }

namespace detail {

// Never destroyed, like the default desktop: threads may still use them during exit.
std::mutex& Mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::condition_variable& Changed() {
  static std::condition_variable* cv = new std::condition_variable;
  return *cv;
}

RemoteHooks& Remote() {
  static RemoteHooks hooks;
  return hooks;
}

Desktop::State& S() {
  // Callers hold the mutex, so Current() (which takes it) cannot be used here.
  if (g_current) return g_current->Internal();
  static Desktop::State* fallback = nullptr;
  if (!fallback) {
    // The mutex is released while Current() runs and then taken again, so on this path the state
    // may have changed since the caller locked it.
    Mutex().unlock();
    Desktop& d = Desktop::Current();
    Mutex().lock();
    fallback = &d.Internal();
  }
  return g_current ? g_current->Internal() : *fallback;
}

std::string Lower(std::string_view s) { return com::ToLower(s); }

std::uint64_t Now() { return S().clock->NowMs(); }

// Wakes threads waiting on the condition variable and also the event loop, which waits by its own
// means. It reads the current desktop without locking, so it belongs in a section that holds the
// mutex.
void NotifyAll() {
  Changed().notify_all();
  if (g_current && g_current->Internal().eventLoop) g_current->Internal().eventLoop->Wake();
}

// The pointer is copied under the lock and called after its release, so the observer can call
// functions that lock. For the same reason the caller must not hold the mutex.
void Observe(HWND hwnd, WindowChange change) {
  WindowObserver* observer;
  {
    std::lock_guard lock(Mutex());
    observer = S().observer;
  }
  if (observer) observer->OnWindowChange(hwnd, change);
}

}  // namespace detail
}  // namespace win
