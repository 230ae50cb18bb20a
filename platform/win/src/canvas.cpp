// Windows that paint their own frame, and the canvas the desktop lends them (canvas.h).
#include "win/canvas.h"

#include <map>

#include "state.h"
#include "win/window.h"

namespace win {
namespace {

constexpr const char* kOwnFrame = "QuorvaneOwnFrame";

// Painting happens on the UI thread, one window at a time (nested paints keep the outer one).
std::map<std::uint32_t, Canvas*>& Canvases() {
  static thread_local std::map<std::uint32_t, Canvas*> canvases;
  return canvases;
}

}  // namespace

bool SetWindowPaintsFrame(HWND hwnd, bool on) {
  if (!IsWindow(hwnd)) return false;
  if (WindowPaintsFrame(hwnd) == on) return true;
  SetProp(hwnd, kOwnFrame, on ? 1 : 0);
  detail::Observe(hwnd, WindowChange::Style);
  return true;
}

bool WindowPaintsFrame(HWND hwnd) { return GetProp(hwnd, kOwnFrame) != 0; }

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
