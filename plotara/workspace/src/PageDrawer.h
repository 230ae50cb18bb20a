// What the layout's drawing code shares: the series colours, the fonts of the list, numbers
// as labels, ticks, and a page's drawing helpers that add rows to the list.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plotara/Dwi.h"
#include "workspace/ChartLayout.h"
#include "workspace/ChartOptions.h"

namespace plotara::workspace::layout {

using com::Variant;

struct Rgb3 {
  int r, g, b;
};

// Series colours unless the Colours option gives its own (numbers r + 256 g + 65536 b).
constexpr Rgb3 kPalette[] = {{31, 78, 160}, {200, 40, 40}, {40, 150, 60}, {235, 160, 20},
                             {120, 60, 170}, {20, 160, 170}, {150, 100, 50}, {230, 100, 170}};

constexpr int kFontRegular = 1, kFontBold = 2;

inline std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", std::abs(v) < 1e-12 ? 0.0 : v);
  return buf;
}

// Tick positions from lo to hi at a step of 1, 2 or 5 times a power of ten.
inline std::vector<double> Ticks(double& lo, double& hi) {
  if (hi <= lo) hi = lo + 1;
  double raw = (hi - lo) / 5, mag = std::pow(10, std::floor(std::log10(raw)));
  double step = raw / mag < 1.5 ? mag : raw / mag < 3.5 ? 2 * mag : raw / mag < 7.5 ? 5 * mag : 10 * mag;
  lo = std::floor(lo / step + 1e-9) * step;
  hi = std::ceil(hi / step - 1e-9) * step;
  std::vector<double> t;
  for (double v = lo; v <= hi + step / 2; v += step) t.push_back(v);
  return t;
}

class Page {
 public:
  Page(Dwi& d, const ChartOptions& o, bool colour) : d_(d), o_(o), colour_(colour) {}

  Rgb3 Colour3(int series) const {
    auto custom = o_.Reals("CO");
    Rgb3 c = custom.empty() ? kPalette[series % std::size(kPalette)] : Rgb3{0, 0, 0};
    if (!custom.empty()) {
      auto v = static_cast<std::uint32_t>(custom[static_cast<std::size_t>(series) % custom.size()]);
      c = {int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)};
    }
    if (!colour_) {
      int grey = (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
      c = {grey, grey, grey};
    }
    return c;
  }
  Variant Colour(int series) const {
    Rgb3 c = Colour3(series);
    return Rgb(c.r, c.g, c.b);
  }
  // The colour darkened to `share` of itself, for the faces of towers.
  Variant Shaded(int series, double share) const {
    Rgb3 c = Colour3(series);
    return Rgb(int(c.r * share), int(c.g * share), int(c.b * share));
  }
  static Variant Shape(Variant fill, double fillValue, double pen, Variant penColour = Rgb(0, 0, 0)) {
    return Vector({fill, fillValue, pen, 0.0, penColour});
  }
  void Text(const std::string& s, double x, double y, double points, int align, int font = kFontRegular,
            double rotation = 0, bool top = false) {
    if (s.empty()) return;
    Variant attrs = Vector({Rgb(0, 0, 0), Rgb(255, 255, 255), points * kUnitsPerPoint, double(font), 0.0, 0.0,
                            top ? 1.0 : 0.0, double(align), rotation});
    d_.Row(rotation == 0 ? "TEXT" : "TEXT3D", attrs, Vector({s, x, y}));
  }
  void Line(std::vector<double> pts, double pen, Variant colour) {
    d_.Row("POLY", Shape(Rgb(0, 0, 0), 0, pen, colour), Numbers(pts));
  }
  void Box(double x1, double y1, double x2, double y2, Variant fill, double pen = 8) {
    d_.Row("RECT", Shape(fill, 1, pen), Numbers({x1, y1, x2, y2}));
  }
  Dwi& d_;
  const ChartOptions& o_;
  bool colour_;
};

struct Area {
  double left, bottom, right, top;
};

}  // namespace plotara::workspace::layout
