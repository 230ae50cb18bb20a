// The Win32-shaped vocabulary of the window layer: handles, points, rectangles, the queued
// message record, and the numeric constants (messages, styles, show commands, metrics, keys,
// error codes) that host code passes around. Values are the platform's documented numbers, so
// code written against them reads like the original and numbers quoted in logs still match.
#pragma once

#include <cstdint>
#include <functional>

namespace win {

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WPARAM = std::uint64_t;
using LPARAM = std::int64_t;
using LRESULT = std::int64_t;

// Window handle; 0 is "no window". Handles of windows in another process have kRemoteBit set.
enum class HWND : std::uint32_t {};
// Value-initialised, so it equals handle 0 and also what a default HWND{} holds. HWND_TOP is 0 as
// well, so IsNull(HWND_TOP) is true and the meaning of 0 depends on the parameter it is passed
// for.
constexpr HWND NullWindow{};
// Bit 30 of the handle. HWND_TOPMOST and HWND_NOTOPMOST have this bit set too, so rule those two
// values out before reading it as a sign of another process.
constexpr std::uint32_t kRemoteBit = 0x40000000u;
constexpr bool IsNull(HWND h) { return h == NullWindow; }
// A scoped enum does not convert to an integer by itself, so masking with kRemoteBit or printing a
// handle needs this explicit step.
constexpr std::uint32_t HandleValue(HWND h) { return static_cast<std::uint32_t>(h); }
// Special insert-after values of SetWindowPos.
constexpr HWND HWND_TOP{0};
// Shares its number with handle 1, so it has this meaning only as an insert-after argument.
constexpr HWND HWND_BOTTOM{1};
// The platform's -1 and, on the next line, -2, written as unsigned 32-bit values because HWND's
// underlying type is unsigned.
constexpr HWND HWND_TOPMOST{0xFFFFFFFFu};
constexpr HWND HWND_NOTOPMOST{0xFFFFFFFEu};

// A type of its own, so passing a menu where a window is expected does not compile, though both
// are 32-bit numbers. The overloads of IsNull and HandleValue are chosen by that type.
enum class HMENU : std::uint32_t {};
constexpr HMENU NullMenu{};
constexpr bool IsNull(HMENU h) { return h == NullMenu; }
constexpr std::uint32_t HandleValue(HMENU h) { return static_cast<std::uint32_t>(h); }

struct POINT {
  int x = 0, y = 0;
  friend constexpr bool operator==(const POINT&, const POINT&) = default;
};

// Half-open: left and top belong to the rectangle, right and bottom lie just outside it. Nothing
// here orders the edges, so Width or Height is negative when they are swapped.
struct RECT {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  // With left 10 and right 20, x = 10 is inside and x = 20 is not, so two rectangles sharing an
  // edge never both claim a point. An empty or inverted rectangle contains no point.
  constexpr bool Contains(POINT p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

// A default record is WM_NULL for no window. The parameters are 64 bits wide, while the packing
// helpers below fill only the low 32.
struct MSG {
  HWND hwnd = NullWindow;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
using TIMERPROC = std::function<void(HWND, UINT, std::uintptr_t, DWORD)>;

// Each half is cut to 16 bits first, so an oversized low part cannot spill into the high one: (5,
// 2) gives 0x20005, and a low part of 0x12345 keeps only 0x2345.
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return (lo & 0xFFFFu) | (WPARAM(hi & 0xFFFFu) << 16); }
// Negative coordinates are kept as 16-bit two's complement: (-1, 2) packs to 0x2FFFF. Going
// through uint32_t leaves the upper 32 bits zero, so the result is never negative: (0, -1) gives
// 0xFFFF0000, not -65536.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return LPARAM(std::uint32_t((unsigned(lo) & 0xFFFFu) | ((unsigned(hi) & 0xFFFFu) << 16)));
}
// Unsigned, so a packed -1 reads back as 65535. Use the GET_X_LPARAM and GET_Y_LPARAM forms for
// coordinates, which can be negative.
constexpr unsigned LOWORD(std::uint64_t v) { return unsigned(v & 0xFFFFu); }
constexpr unsigned HIWORD(std::uint64_t v) { return unsigned((v >> 16) & 0xFFFFu); }
// The int16_t cast restores the sign: from 0x2FFFF this yields -1 and GET_Y_LPARAM yields 2.
// Coordinates outside -32768 to 32767 do not survive the packing.
constexpr int GET_X_LPARAM(LPARAM l) { return std::int16_t(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return std::int16_t((l >> 16) & 0xFFFF); }

// Messages.
constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
               WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
               WM_ENABLE = 0x000A, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
               WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
               WM_ERASEBKGND = 0x0014, WM_SYSCOLORCHANGE = 0x0015, WM_SHOWWINDOW = 0x0018,
               WM_ACTIVATEAPP = 0x001C, WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021,
               WM_WINDOWPOSCHANGED = 0x0047, WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082,
               WM_NCHITTEST = 0x0084, WM_NCPAINT = 0x0085, WM_NCACTIVATE = 0x0086,
               WM_SYNCPAINT = 0x0088, WM_NCMOUSEMOVE = 0x00A0, WM_NCLBUTTONDOWN = 0x00A1,
               WM_NCLBUTTONUP = 0x00A2, WM_NCLBUTTONDBLCLK = 0x00A3, WM_KEYDOWN = 0x0100,
               WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105,
               WM_SYSCHAR = 0x0106, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
               WM_INITMENUPOPUP = 0x0117, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
               WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
               WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206, WM_CAPTURECHANGED = 0x0215,
               WM_EXITSIZEMOVE = 0x0232, WM_FORWARDMSG = 0x037F, WM_USER = 0x0400,
               WM_APP = 0x8000;

// Window styles and extended styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000,
                WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
                WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_MINIMIZEBOX = 0x00020000,
                WS_MAXIMIZEBOX = 0x00010000,
                WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                      WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// These belong to the GWL_EXSTYLE word, and their bits overlap the ordinary styles:
// WS_EX_APPWINDOW equals WS_THICKFRAME and WS_EX_LAYERED equals WS_SYSMENU. Both sets are plain
// DWORDs, so the compiler does not notice a mix-up.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001, WS_EX_TOPMOST = 0x00000008,
                WS_EX_TOOLWINDOW = 0x00000080, WS_EX_WINDOWEDGE = 0x00000100,
                WS_EX_CLIENTEDGE = 0x00000200, WS_EX_APPWINDOW = 0x00040000,
                WS_EX_LAYERED = 0x00080000;
// Class styles form a third set of bits, separate from both window style words.
constexpr DWORD CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008,
                CS_BYTEALIGNCLIENT = 0x1000, CS_BYTEALIGNWINDOW = 0x2000;
// The smallest int, -2147483648. Compare against it before doing arithmetic on a position or size,
// since subtracting from it overflows.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// GetWindowLong indexes.
constexpr int GWL_STYLE = -16, GWL_EXSTYLE = -20;

// ShowWindow commands.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2,
              SW_SHOWMAXIMIZED = 3, SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5,
              SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7, SW_SHOWNA = 8, SW_RESTORE = 9,
              SW_SHOWDEFAULT = 10;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
               SWP_NOREDRAW = 0x0008, SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020,
               SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080;

// WM_SIZE kinds, WM_ACTIVATE states, system commands, hit-test codes.
constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// Unsigned to match LOWORD, because the state travels in the low word of WM_ACTIVATE's wParam.
constexpr unsigned WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
// The platform uses the low four bits of WM_SYSCOMMAND's wParam itself, so mask with 0xFFF0 before
// comparing: 0xF012 becomes 0xF010, SC_MOVE.
constexpr WPARAM SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
                 SC_CLOSE = 0xF060, SC_RESTORE = 0xF120;
// Signed because two codes are negative. The sizing edges and corners run without a gap from
// HTLEFT (10) to HTBOTTOMRIGHT (17), so a range test covers them.
constexpr LRESULT HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2,
                  HTSYSMENU = 3, HTMINBUTTON = 8, HTMAXBUTTON = 9, HTLEFT = 10, HTRIGHT = 11,
                  HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15,
                  HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17, HTBORDER = 18, HTCLOSE = 20;

// GetWindow relations and GetAncestor kinds.
constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4,
               GW_CHILD = 5;
// Numbered independently of the GW_ relations although both are UINT: 2 is GA_ROOT here but
// GW_HWNDNEXT there.
constexpr UINT GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3;

// PeekMessage flags.
constexpr UINT PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001;

// System metrics.
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CYCAPTION = 4, SM_CXBORDER = 5,
              SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CXICON = 11,
              SM_CYICON = 12, SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17,
              SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXSMICON = 49, SM_CYSMICON = 50,
              SM_XVIRTUALSCREEN = 76, SM_YVIRTUALSCREEN = 77, SM_CXVIRTUALSCREEN = 78,
              SM_CYVIRTUALSCREEN = 79, SM_CMONITORS = 80;

// System colours.
constexpr int COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3, COLOR_MENU = 4,
              COLOR_WINDOW = 5, COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10,
              COLOR_INACTIVEBORDER = 11, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
              COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19,
              COLOR_BTNHIGHLIGHT = 20, COLOR_3DLIGHT = 22, COLOR_HIGHLIGHT = 13,
              COLOR_HIGHLIGHTTEXT = 14;

// Virtual keys.
constexpr unsigned VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
                   VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
                   VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
                   VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F5 = 0x74, VK_F6 = 0x75, VK_F9 = 0x78,
                   VK_LBUTTON = 0x01, VK_RBUTTON = 0x02;

// Cursors (the resource numbers LoadCursor takes).
constexpr int IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_SIZEWE = 32644,
              IDC_SIZENS = 32645, IDC_HAND = 32649, IDC_APPSTARTING = 32650;

// Wait results.
constexpr DWORD WAIT_OBJECT_0 = 0, WAIT_TIMEOUT = 258, WAIT_FAILED = 0xFFFFFFFFu;
// The same number as WAIT_FAILED. This one is a timeout passed in, the other a result handed back,
// so only the position tells them apart.
constexpr DWORD INFINITE = 0xFFFFFFFFu;

// Error codes (GetLastError and the registry functions' results).
constexpr long ERROR_SUCCESS = 0, ERROR_FILE_NOT_FOUND = 2, ERROR_PATH_NOT_FOUND = 3,
               ERROR_ACCESS_DENIED = 5, ERROR_INVALID_HANDLE = 6, ERROR_INVALID_PARAMETER = 87,
               ERROR_INSUFFICIENT_BUFFER = 122, ERROR_MORE_DATA = 234,
               ERROR_NO_MORE_ITEMS = 259, ERROR_INVALID_WINDOW_HANDLE = 1400,
               ERROR_CLASS_ALREADY_EXISTS = 1410, ERROR_CLASS_DOES_NOT_EXIST = 1411,
               ERROR_CLASS_HAS_WINDOWS = 1412, ERROR_KEY_DELETED = 1018,
               ERROR_CANNOT_FIND_WND_CLASS = 1407, ERROR_NOT_ENOUGH_MEMORY = 8,
               ERROR_WRITE_FAULT = 29, ERROR_NOT_SAME_DEVICE = 17,
               ERROR_MOD_NOT_FOUND = 126, ERROR_PROC_NOT_FOUND = 127,
               ERROR_INVALID_FLAGS = 1004;

// DWORD, whereas the codes above are long. They are all small and non-negative, so converting
// either way keeps their value.
DWORD GetLastError() noexcept;
void SetLastError(DWORD code) noexcept;

}  // namespace win
