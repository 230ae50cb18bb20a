// A device context over a picture: pen, brush and font state in the manner of the Windows
// GDI, and the figures, text and bitmaps drawn with them, each kept in the picture as one
// operation with the state it was drawn with. Coordinates are the picture's units, y
// downward, integers as the GDI takes them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "gdi/types.h"

namespace gdi {

class Picture;

// A brush: nothing (hollow), one colour (solid), or an 8 x 8 monochrome pattern whose 0 bits
// are painted in `patternColour` and 1 bits in `colour`. The first pixel of a row is its
// most significant bit.
struct Brush {
  enum class Style { Hollow, Solid, Pattern };
  Style style = Style::Hollow;
  Colour colour = Colour::White();
  Colour patternColour{};
  std::array<std::uint8_t, 8> pattern{};
};

// A pen: `width` 0 draws nothing.
struct Pen {
  int width = 0;
  Colour colour{};
};

// A font as the GDI describes one: the em height (without internal leading) in the canvas's
// units, the weight (400 normal, 700 bold), the escapement in tenths of a degree
// counter-clockwise, and the face name; a Windows face name finds its metric twin among the
// installed fonts (Arial, Times New Roman, Courier New).
struct Font {
  std::string face = "Arial";
  double height = 100;
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  int escapement = 0;
  bool antialias = true;
};

enum class HAlign { Left, Centre, Right };
enum class VAlign { Baseline, Top };

class Canvas {
 public:
  // Draws on `picture` until the canvas is destroyed. `patternCell` is the size of one
  // pattern pixel in the picture's units (one device pixel where the picture is played).
  Canvas(Picture& picture, double patternCell = 1.0);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void SetPen(const Pen& pen) { pen_ = pen; }
  void SetBrush(const Brush& brush) { brush_ = brush; }
  const Pen& pen() const { return pen_; }
  const Brush& brush() const { return brush_; }
  Pen& pen() { return pen_; }
  Brush& brush() { return brush_; }

  void Polyline(std::span<const Point> points);
  void Polygon(std::span<const Point> points);
  // The figures below take their bounding box (left, top) to (right, bottom).
  void Rectangle(int left, int top, int right, int bottom);
  void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
  void Ellipse(int left, int top, int right, int bottom);
  // From `start` counter-clockwise to `end` on the ellipse of the box (the points give the
  // directions from the centre); the same point twice gives the whole ellipse.
  void Pie(int left, int top, int right, int bottom, Point start, Point end);
  void Arc(int left, int top, int right, int bottom, Point start, Point end);
  // Fills without an outline.
  void FillRect(int left, int top, int right, int bottom, Colour colour);

  // Text at `at` with the font's escapement; the background box is painted when given.
  void Text(std::string_view text, Point at, const Font& font, Colour colour, HAlign h, VAlign v,
            const Colour* background = nullptr);
  // The advance width of `text` in the font, unturned.
  double TextWidth(std::string_view text, const Font& font);

  // The bytes of a Windows bitmap file (or any picture file the loader reads) stretched into
  // the box; throws InvalidImage when they are not one.
  void DrawBitmap(std::span<const std::uint8_t> file, int left, int top, int right, int bottom);
  // An operation of the caller's (the layer's own drawing code, such as metafiles).
  void AddOperation(std::function<void(void*)> op);
  // Another picture played scaled into the box.
  void DrawPicture(const Picture& picture, double left, double top, double right, double bottom);

 private:
  // Keeps a figure whose path `path` makes, filled (when `fill`) and outlined with the
  // current pen and brush.
  void Figure(std::function<void(void*)> path, bool fill);
  Picture& picture_;
  void* measure_ = nullptr;  // a context for text metrics
  double patternCell_;
  Pen pen_;
  Brush brush_;
};

}  // namespace gdi
