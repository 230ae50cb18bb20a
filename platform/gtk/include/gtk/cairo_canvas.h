// The window layer's canvas (win/canvas.h) over a cairo context: what the host's own painting
// (the shell's frame) draws with on the desktop, and into image files for review.
#pragma once

#include <functional>
#include <string>

#include "win/canvas.h"

typedef struct _cairo cairo_t;

namespace gtk {

class CairoCanvas final : public win::Canvas {
 public:
  explicit CairoCanvas(cairo_t* cr) : cr_(cr) {}
  void FillRect(const win::RECT& r, std::uint32_t colour) override;
  void Line(win::POINT from, win::POINT to, std::uint32_t colour) override;
  void Gradient(const win::RECT& r, std::uint32_t from, std::uint32_t to, bool vertical) override;
  void Pixels(int x, int y, int width, int height, const std::uint32_t* pixels, int stride) override;
  void Text(const win::RECT& r, std::string_view text, const win::FontSpec& font, std::uint32_t colour,
            win::UINT format) override;

 private:
  cairo_t* cr_;
};

// The size in pixels of one line of `text` in `font`, as the desktop draws it.
struct TextSize {
  int width = 0, height = 0;
};
TextSize MeasureText(const win::FontSpec& font, std::string_view text);

// Paints `paint` on a new width x height image and writes it as a PNG; false when it could not.
bool PaintToPng(int width, int height, const std::function<void(win::Canvas&)>& paint, const std::string& path);

}  // namespace gtk
