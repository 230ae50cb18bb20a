// The desktop's private state: window, class, timer, menu and queue tables, all guarded by one
// process-wide mutex with one condition variable that every post, send, quit, event and clock
// move signals. Procedures and services are always called with the mutex released.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "win/desktop.h"
#include "win/menu.h"
#include "win/ui.h"
#include "win/window.h"

namespace win::detail {

std::mutex& Mutex();
std::condition_variable& Changed();

struct ClassData {
  WNDCLASS cls;
  ATOM atom = 0;
};

struct WindowData {
  HWND handle{};
  std::string className;
  std::string text;
  DWORD style = 0, exStyle = 0;
  HWND parent{}, owner{};
  RECT rect;        // screen coordinates for top-level windows, parent-client for children
  RECT normalRect;  // the restored rectangle
  int showState = SW_SHOWNORMAL;
  WNDPROC proc;
  DWORD thread = 0;
  bool destroying = false;
  bool invalid = false;
  std::vector<HWND> children;  // z-order, top first
  std::map<int, std::int64_t> longs;
  std::map<std::string, std::uintptr_t> props;
  HMENU menu{};
  std::uint32_t layeredKey = 0;
  std::uint8_t layeredAlpha = 255;
  DWORD layeredFlags = 0;
  bool layeredSet = false;
};

struct TimerData {
  HWND hwnd{};
  std::uintptr_t id = 0;
  UINT period = 0;
  std::uint64_t due = 0;
  TIMERPROC proc;
  DWORD thread = 0;
};

struct SentMessage {
  HWND hwnd{};
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
};

struct ThreadQueue {
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;
};

struct MenuData {
  bool popup = false;
  std::vector<MenuItem> items;
  std::shared_ptr<const MenuLook> look;  // a flat menu's own look, for the desktop to show
};

// Called by the single-instance layer with the mutex released.
struct RemoteHooks {
  std::function<HWND(std::string_view className)> find;
  std::function<bool(HWND, UINT, WPARAM, LPARAM)> post;
  std::function<void(std::string_view className)> publish;
  std::function<void(std::string_view className)> unpublish;
};
RemoteHooks& Remote();
// Connects the hooks to the socket layer (instance.cpp); idempotent.
void InstallRemoteHooks();

// Metrics and the primary work area; callers hold Mutex().
int MetricUnlocked(int index);
RECT PrimaryWorkUnlocked();

// Activation as a click or a call gives it (WA_ACTIVE, WA_CLICKACTIVE); mutex not held.
HWND ActivateWindow(HWND hwnd, unsigned state);

}  // namespace win::detail

namespace win {

struct Desktop::State {
  DisplayDescription display = DisplayDescription::Default();
  std::shared_ptr<Clock> clock;
  std::shared_ptr<UiServices> services;
  InProcessUi* inProcess = nullptr;
  bool publishWindows = false;
  WindowObserver* observer = nullptr;
  EventLoop* eventLoop = nullptr;
  DWORD eventLoopThread = 0;

  std::map<std::string, detail::ClassData, std::less<>> classes;  // key: lower-case name
  ATOM nextAtom = 0xC000;
  int nextAutoClass = 1;
  std::unordered_map<std::uint32_t, std::shared_ptr<detail::WindowData>> windows;
  std::uint32_t nextHandle = 0x10;
  std::vector<HWND> topLevel;  // z-order, front first; topmost windows lead
  std::vector<detail::TimerData> timers;
  std::uintptr_t nextThreadTimer = 0x7FFF0000;
  std::unordered_map<DWORD, detail::ThreadQueue> queues;
  std::unordered_map<std::uint32_t, detail::MenuData> menus;
  std::uint32_t nextMenu = 0x100;
  std::map<std::pair<std::string, int>, std::vector<MenuTemplateItem>> menuResources;

  HWND active{}, focus{}, capture{};
  int cursor = IDC_ARROW;
  std::map<int, bool> keys;
  int defaultPlacements = 0;
  HWND clipboardOwner{};
  bool clipboardOpen = false;
  DWORD clipboardThread = 0;
};

}  // namespace win

namespace win::detail {

// The current desktop's state; callers hold Mutex().
Desktop::State& S();
std::shared_ptr<WindowData> Find(HWND h);  // nullptr for unknown or remote handles
std::string Lower(std::string_view s);
std::uint64_t Now();
// Wakes waiting threads (and the back end's loop); callers hold Mutex().
void NotifyAll();
// Tells the back end's observer; mutex not held.
void Observe(HWND hwnd, WindowChange change);

}  // namespace win::detail
