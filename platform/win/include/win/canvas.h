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
// Asks the desktop to paint the frame again soon (a WM_NCPAINT follows).
void InvalidateFrame(HWND hwnd);

// The whole window's canvas (origin at its top-left corner) while the desktop paints it; null
// at any other time. The desktop sets it around the WM_NCPAINT it sends.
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
