// Simulated keyboard and mouse input, posted to the queue of the window that would receive it.
#include "win/input.h"

#include "state.h"
#include "win/queue.h"
#include "win/window.h"

namespace win::input {
namespace {

constexpr UINT WM_NCRBUTTONDOWN = 0x00A4, WM_NCRBUTTONUP = 0x00A5;
constexpr WPARAM MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8;
constexpr LRESULT MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4;

bool SetKey(unsigned vk, bool down) {
  std::lock_guard lock(detail::Mutex());
  bool& state = detail::S().keys[int(vk)];
  return std::exchange(state, down);
}

HWND KeyTarget() {
  HWND h = GetFocus();
  return IsNull(h) ? GetActiveWindow() : h;
}

void PostKey(unsigned vk, bool down) {
  bool wasDown = SetKey(vk, down);
  HWND target = KeyTarget();
  if (IsNull(target)) return;
  bool alt = GetKeyState(VK_MENU) < 0 && vk != VK_MENU;
  UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM l = 1;
  if (wasDown) l |= LPARAM(1) << 30;
  if (!down) l |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
  PostMessage(target, msg, vk, l);
}

WPARAM KeyFlags() {
  WPARAM w = 0;
  if (GetKeyState(VK_LBUTTON) < 0) w |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0) w |= MK_RBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) w |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) w |= MK_CONTROL;
  return w;
}

// Posts a mouse message: client form (client coordinates) while captured or over the client
// area, non-client form (hit code, screen coordinates) otherwise.
void PostMouse(POINT screen, UINT clientMsg, UINT nonClientMsg) {
  SetCursorPos(screen.x, screen.y);
  HWND capture = GetCapture();
  HWND target = IsNull(capture) ? WindowFromPoint(screen) : capture;
  if (IsNull(target)) return;
  LRESULT hit = IsNull(capture)
                    ? SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y))
                    : HTCLIENT;
  if (clientMsg == WM_MOUSEMOVE)
    SendMessage(target, WM_SETCURSOR, WPARAM(HandleValue(target)),
                MAKELPARAM(int(hit), int(WM_MOUSEMOVE)));
  if (hit == HTCLIENT) {
    POINT client = screen;
    ScreenToClient(target, client);
    PostMessage(target, clientMsg, KeyFlags(), MAKELPARAM(client.x, client.y));
  } else if (nonClientMsg != 0) {
    PostMessage(target, nonClientMsg, WPARAM(hit), MAKELPARAM(screen.x, screen.y));
  }
}

void MouseActivate(POINT screen, UINT buttonMsg) {
  HWND target = IsNull(GetCapture()) ? WindowFromPoint(screen) : GetCapture();
  if (IsNull(target)) return;
  HWND root = GetAncestor(target, GA_ROOT);
  if (root == GetActiveWindow()) return;
  LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  LRESULT answer = SendMessage(target, WM_MOUSEACTIVATE, WPARAM(HandleValue(root)),
                               MAKELPARAM(int(hit), int(buttonMsg)));
  if (answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT)
    detail::ActivateWindow(root, WA_CLICKACTIVE);
}

}  // namespace

void KeyDown(unsigned virtualKey) { PostKey(virtualKey, true); }
void KeyUp(unsigned virtualKey) { PostKey(virtualKey, false); }
void SetKeyState(unsigned virtualKey, bool down) { SetKey(virtualKey, down); }

void Press(unsigned virtualKey, std::initializer_list<unsigned> modifiers) {
  for (unsigned m : modifiers) SetKey(m, true);
  PostKey(virtualKey, true);
  PostKey(virtualKey, false);
  for (unsigned m : modifiers) SetKey(m, false);
}

void MoveMouse(POINT screen) { PostMouse(screen, WM_MOUSEMOVE, WM_NCMOUSEMOVE); }

void ButtonDown(POINT screen, bool right) {
  SetKey(right ? VK_RBUTTON : VK_LBUTTON, true);
  MouseActivate(screen, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
  PostMouse(screen, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN,
            right ? WM_NCRBUTTONDOWN : WM_NCLBUTTONDOWN);
}

void ButtonUp(POINT screen, bool right) {
  SetKey(right ? VK_RBUTTON : VK_LBUTTON, false);
  PostMouse(screen, right ? WM_RBUTTONUP : WM_LBUTTONUP, right ? WM_NCRBUTTONUP : WM_NCLBUTTONUP);
}

void Click(POINT screen, bool right) {
  ButtonDown(screen, right);
  ButtonUp(screen, right);
}

void DoubleClick(POINT screen) {
  Click(screen);
  SetKey(VK_LBUTTON, true);
  PostMouse(screen, WM_LBUTTONDBLCLK, WM_NCLBUTTONDBLCLK);
  ButtonUp(screen);
}

}  // namespace win::input
