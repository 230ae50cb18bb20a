// Windows that paint their own frame, and the canvas the desktop lends them (canvas.h).
#include "win/canvas.h"

#include <map>

#include "state.h"
#include "win/window.h"

namespace win {
namespace {

constexpr const char* kOwnFrame = "QuorvaneOwnFrame";
constexpr const char* kOwnClient = "QuorvaneOwnClient";

// Painting happens on the UI thread, one window at a time (nested paints keep the outer one).
std::map<std::uint32_t, Canvas*>& Canvases() {
  static thread_local std::map<std::uint32_t, Canvas*> canvases;
  return canvases;
}

}  // namespace

// A painting flag of the window; a change is a change of style to the desktop.
static bool SetPaintFlag(HWND hwnd, const char* flag, bool on) {
  if (!IsWindow(hwnd)) return false;
  if ((GetProp(hwnd, flag) != 0) == on) return true;
  SetProp(hwnd, flag, on ? 1 : 0);
  detail::Observe(hwnd, WindowChange::Style);
  return true;
}

bool SetWindowPaintsFrame(HWND hwnd, bool on) { return SetPaintFlag(hwnd, kOwnFrame, on); }

bool WindowPaintsFrame(HWND hwnd) { return GetProp(hwnd, kOwnFrame) != 0; }

bool SetWindowPaintsClient(HWND hwnd, bool on) { return SetPaintFlag(hwnd, kOwnClient, on); }

bool WindowPaintsClient(HWND hwnd) { return GetProp(hwnd, kOwnClient) != 0; }

void InvalidateFrame(HWND hwnd) {
  if (IsWindow(hwnd)) detail::Observe(hwnd, WindowChange::Style);
}

Canvas* GetWindowCanvas(HWND hwnd) {
  auto it = Canvases().find(HandleValue(hwnd));
  return it == Canvases().end() ? nullptr : it->second;
}

WindowCanvasScope::WindowCanvasScope(HWND hwnd, Canvas& canvas) : hwnd_(hwnd), previous_(GetWindowCanvas(hwnd)) {
  Canvases()[HandleValue(hwnd)] = &canvas;
}

WindowCanvasScope::~WindowCanvasScope() {
  if (previous_) Canvases()[HandleValue(hwnd_)] = previous_;
  else Canvases().erase(HandleValue(hwnd_));
}

}  // namespace win
