// What a window paints on: the few drawing operations the host's own painting uses (filled
// rectangles, one-pixel lines, gradients, pixel blocks, a line of text). The desktop back end
// gives a canvas over its drawing library; tests record the operations. Colours are
// 0x00BBGGRR, coordinates relative to the canvas's origin.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

struct FontSpec {
  std::string face = "Tahoma";
  int points = 8;
  int weight = 400;  // 700 bold
};

// Text formats: horizontal alignment, vertical centring on one line, an ellipsis where it is cut.
constexpr UINT DT_LEFT = 0x0000, DT_CENTER = 0x0001, DT_VCENTER = 0x0004, DT_SINGLELINE = 0x0020,
               DT_END_ELLIPSIS = 0x8000;

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void FillRect(const RECT& r, std::uint32_t colour) = 0;
  // A one-pixel line; the end point is not painted.
  virtual void Line(POINT from, POINT to, std::uint32_t colour) = 0;
  // From `from` at the left (or top) edge to `to` at the right (or bottom) edge.
  virtual void Gradient(const RECT& r, std::uint32_t from, std::uint32_t to, bool vertical) = 0;
  // A block of width x height pixels (0x00BBGGRR), rows `stride` pixels apart.
  virtual void Pixels(int x, int y, int width, int height, const std::uint32_t* pixels, int stride) = 0;
  virtual void Text(const RECT& r, std::string_view text, const FontSpec& font, std::uint32_t colour,
                    UINT format) = 0;
};

// Windows whose own procedure paints their frame (the non-client area) on WM_NCPAINT. The
// desktop then draws no frame of its own and sends WM_NCPAINT whenever it paints the window,
// with the window's canvas available through GetWindowCanvas for that message.
bool SetWindowPaintsFrame(HWND hwnd, bool on);
bool WindowPaintsFrame(HWND hwnd);
// Asks the desktop to paint the window again soon: a WM_NCPAINT follows for a window that
// paints its frame, WM_ERASEBKGND and WM_PAINT for one that paints its client area.
void InvalidateFrame(HWND hwnd);

// Top-level windows whose own procedure paints the parts of their client area that no child
// covers. While the desktop draws the client area it sends WM_ERASEBKGND and then WM_PAINT,
// with the client area's canvas (origin at the client area's top-left corner) available
// through GetWindowCanvas for those two messages.
bool SetWindowPaintsClient(HWND hwnd, bool on);
bool WindowPaintsClient(HWND hwnd);

// The canvas the desktop lends while it paints the window: around the WM_NCPAINT it sends,
// the whole window's (origin at its top-left corner); around its WM_ERASEBKGND and WM_PAINT,
// the client area's. Null at any other time.
Canvas* GetWindowCanvas(HWND hwnd);
class WindowCanvasScope {
 public:
  WindowCanvasScope(HWND hwnd, Canvas& canvas);
  ~WindowCanvasScope();
  WindowCanvasScope(const WindowCanvasScope&) = delete;
  WindowCanvasScope& operator=(const WindowCanvasScope&) = delete;

 private:
  HWND hwnd_;
  Canvas* previous_;
};

}  // namespace win
