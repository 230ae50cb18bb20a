// The desktop: the process-wide home of windows, classes, queues, timers and menus, together
// with the display description (monitors, work areas, metrics, colours, cursor position), the
// clock, and the user-interface services (message boxes, popup menus, tray, clipboard, printing,
// file dialogs) that a back end provides. Every free function of the layer works on the current
// desktop. A test creates its own Desktop (which becomes current for its lifetime) with the
// in-process services and, usually, a virtual clock; a program uses the default one or installs
// the desktop back end's services.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "win/clock.h"
#include "win/types.h"

namespace win {

class InProcessUi;
struct UiServices;

struct Monitor {
  RECT rect;
  RECT work;
  bool primary = false;
};

struct DisplayDescription {
  std::vector<Monitor> monitors;  // the first primary one (or the first) is the primary screen
  std::map<int, int> metrics;     // GetSystemMetrics overrides by SM_ index
  std::map<int, std::uint32_t> colors;  // GetSysColor overrides by COLOR_ index (0x00BBGGRR)
  POINT cursor;
  // One 1024 x 768 screen with a 30-pixel task bar at the bottom.
  static DisplayDescription Default();
};

// What a desktop back end mirrors: it hears of every change to a window (mutex released, on
// the thread that made the change) and maps it to a real window.
// Cursor: SetCursor changed the program's cursor (the handle is null: it is the program's, not a
// window's).
// Focused: SetFocus named the window (again, too: a desktop may have moved its keyboard meanwhile).
enum class WindowChange { Created, Destroyed, Shown, Hidden, Moved, Text, Enabled, ZOrder, Activated, Style, Menu, Cursor, Focused };

class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  virtual void OnWindowChange(HWND hwnd, WindowChange change) = 0;
};

// A back end's own event loop, run by the UI thread whenever it would otherwise sleep in a
// wait of this layer. Wait returns when something may have arrived (after Wake, at the
// deadline, or when its own events were handled); Wake is called from any thread, with the
// layer's mutex held, and must only wake the loop (g_main_context_wakeup, say).
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  virtual void Wait(std::optional<std::uint64_t> deadlineMs) = 0;
  virtual void Wake() = 0;
};

struct DesktopOptions {
  bool virtualClock = false;
  // Advertise top-level windows to other processes of the user (FindWindow across processes).
  bool publishWindows = false;
};

class Desktop {
 public:
  explicit Desktop(DesktopOptions options = {});
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The desktop the free functions use: the newest live Desktop, else a default one.
  static Desktop& Current();

  void SetDisplay(DisplayDescription display);
  DisplayDescription Display() const;

  Clock& GetClock();
  // The virtual clock, or nullptr when the desktop runs on real time.
  VirtualClock* Virtual();

  // The services in use; initially the in-process recording ones.
  UiServices& Services();
  void SetServices(std::shared_ptr<UiServices> services);
  // The in-process services when they are the ones in use, else nullptr.
  InProcessUi* InProcess();

  // At most one of each; nullptr removes it. The event loop belongs to the calling thread.
  void SetWindowObserver(WindowObserver* observer);
  void SetEventLoop(EventLoop* loop);

  const DesktopOptions& Options() const { return options_; }

  struct State;
  State& Internal() { return *state_; }

 private:
  DesktopOptions options_;
  std::unique_ptr<State> state_;
  Desktop* previous_ = nullptr;
};

int GetSystemMetrics(int index);
std::uint32_t GetSysColor(int index);
// The work area of the primary monitor (SystemParametersInfo SPI_GETWORKAREA).
RECT GetWorkArea();
// The monitor nearest to a window (MonitorFromWindow with MONITOR_DEFAULTTONEAREST).
Monitor MonitorFromWindow(HWND hwnd);

}  // namespace win
