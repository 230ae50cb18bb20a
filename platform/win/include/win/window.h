// Windows and window classes: registration, creation and destruction with the platform's
// message sequence, the window procedure (and subclassing it), text, styles, rectangles and
// placement, visibility, enabled state, z-order and the topmost band, activation, focus and
// capture, and the relations between windows (parent, owner, children, find by class). A
// window belongs to the thread that created it; its procedure runs on that thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

using ATOM = std::uint16_t;

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc;
  int cbWndExtra = 0;
  int hCursor = IDC_ARROW;
  int hbrBackground = 0;  // a COLOR_ index + 1, or 0
  int hIcon = 0;
  std::string lpszClassName;  // empty: an automatic name is chosen and written back
};

struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HMENU hMenu = NullMenu;
  HWND hwndParent = NullWindow;
  int cy = 0, cx = 0, y = 0, x = 0;
  DWORD style = 0;
  std::string lpszName;
  std::string lpszClass;
  DWORD dwExStyle = 0;
};

struct WINDOWPLACEMENT {
  UINT flags = 0;
  UINT showCmd = SW_SHOWNORMAL;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

// Registration fails (0, last error ERROR_CLASS_ALREADY_EXISTS) for a name already registered,
// compared without regard to case.
ATOM RegisterClass(WNDCLASS& wc);
bool UnregisterClass(std::string_view className);
bool GetClassInfo(std::string_view className, WNDCLASS& out);

// hWndParent is the parent for WS_CHILD windows and the owner otherwise. WM_NCCREATE answering
// 0 or WM_CREATE answering -1 fails the creation (the window is destroyed, NullWindow returned).
HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view windowName,
                    DWORD style, int x, int y, int width, int height, HWND hWndParent,
                    HMENU menu = NullMenu, void* param = nullptr);
// Destroys owned windows first, then sends WM_DESTROY parent before children and WM_NCDESTROY
// children before parent; the handle is invalid afterwards.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Replaces the procedure (subclassing); answers the previous one.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
WNDPROC GetWindowProc(HWND hwnd);

constexpr int GWLP_USERDATA = -21;
std::int64_t GetWindowLong(HWND hwnd, int index);
std::int64_t SetWindowLong(HWND hwnd, int index, std::int64_t value);

bool SetWindowText(HWND hwnd, std::string_view text);
// At most maxCount - 1 characters, as a buffer of maxCount would hold.
std::string GetWindowText(HWND hwnd, int maxCount = 0x7FFFFFFF);
int GetWindowTextLength(HWND hwnd);
std::string GetClassName(HWND hwnd);

bool ShowWindow(HWND hwnd, int cmdShow);  // answers whether it was visible before
bool IsWindowVisible(HWND hwnd);          // it and every ancestor have WS_VISIBLE
bool EnableWindow(HWND hwnd, bool enable);  // answers whether it was disabled before
bool IsWindowEnabled(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);

// Coordinates are screen coordinates for top-level windows, parent-client ones for children.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint = true);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool BringWindowToTop(HWND hwnd);
bool GetWindowRect(HWND hwnd, RECT& rect);  // screen coordinates
bool GetClientRect(HWND hwnd, RECT& rect);  // origin 0,0
bool ClientToScreen(HWND hwnd, POINT& pt);
bool ScreenToClient(HWND hwnd, POINT& pt);
bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT& wp);
bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT& wp);
// The desktop placed a top-level window itself (its window manager moved, sized, maximised or
// restored it): the layer takes the rectangle (screen coordinates) and the show state
// (SW_SHOWNORMAL or SW_SHOWMAXIMIZED), keeping the normal position of a maximised window, and
// sends WM_MOVE and WM_SIZE as for any other change. Nothing happens when both are unchanged.
bool AcceptDesktopPlacement(HWND hwnd, const RECT& rect, int showState);
// Grows a client rectangle to the window rectangle the styles need.
bool AdjustWindowRectEx(RECT& rect, DWORD style, bool menu, DWORD exStyle);

HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level window
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetAncestor(HWND hwnd, UINT kind);
bool IsChild(HWND parent, HWND hwnd);  // any depth
HWND GetDesktopWindow();
// Top-level windows of this process, by class and/or title (case-insensitive); a class not
// found here is looked up among the user's other processes. Such a remote handle works with
// PostMessage only; every other function treats it as no window.
HWND FindWindow(std::optional<std::string_view> className,
                std::optional<std::string_view> windowName);
HWND FindWindowEx(HWND parent, HWND childAfter, std::optional<std::string_view> className,
                  std::optional<std::string_view> windowName);
// Top-level windows in z-order; stops when the callback answers false.
bool EnumWindows(const std::function<bool(HWND)>& callback);
// Every descendant, depth first.
bool EnumChildWindows(HWND parent, const std::function<bool(HWND)>& callback);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId = nullptr);

HWND WindowFromPoint(POINT pt);
bool GetCursorPos(POINT& pt);
bool SetCursorPos(int x, int y);
int SetCursor(int cursor);  // answers the previous one
int GetCursor();
// High bit set while the key is down.
std::int16_t GetKeyState(int virtualKey);

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
bool ValidateRect(HWND hwnd, const RECT* rect);
bool UpdateWindow(HWND hwnd);  // sends WM_PAINT now when the window is invalid
bool GetUpdateRect(HWND hwnd, RECT* rect, bool erase);

bool SetProp(HWND hwnd, std::string_view name, std::uintptr_t value);
std::uintptr_t GetProp(HWND hwnd, std::string_view name);
std::uintptr_t RemoveProp(HWND hwnd, std::string_view name);

constexpr DWORD LWA_COLORKEY = 0x1, LWA_ALPHA = 0x2;
bool SetLayeredWindowAttributes(HWND hwnd, std::uint32_t colorKey, std::uint8_t alpha,
                                DWORD flags);
bool GetLayeredWindowAttributes(HWND hwnd, std::uint32_t* colorKey, std::uint8_t* alpha,
                                DWORD* flags);

bool SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
bool DrawMenuBar(HWND hwnd);

}  // namespace win
