// What the interpreter tests share: small lists and a page played onto pixels.
#pragma once

#include <memory>

#include "gdi/raster.h"
#include "plotara/BaseDrainDisplay.h"
#include "plotara/Dwi.h"

namespace plotara_test {

using plotara::Numbers;
using plotara::Rgb;
using plotara::Vector;
using com::Variant;

// Shape attributes: fill colour, fill value, pen width, (unused), pen colour.
inline Variant Shape(Variant fill, double fillValue, double penWidth = 0, Variant pen = Rgb(0, 0, 0)) {
  return Vector({fill, fillValue, penWidth, 0.0, pen});
}

// A list of one page of width x height around the rows `body` adds.
template <class Body>
Variant OnePage(double width, double height, Body body) {
  plotara::Dwi d;
  d.Row("DRAWBEGIN", Variant("out")).Row("INITPAGE").Row("BBX", {}, Numbers({0, 0, width, height}));
  body(d);
  d.Row("DRAWEND");
  return d.ToVariant();
}

// The page played at `dpi`, the size the raster outputs give it.
inline std::unique_ptr<gdi::Raster> Render(const plotara::TPage& page, int dpi) {
  int w = static_cast<int>(page.picture->physicalWidth() * dpi / 2540);
  int h = static_cast<int>(page.picture->physicalHeight() * dpi / 2540);
  auto r = std::make_unique<gdi::Raster>(w, h, true, dpi, dpi);
  r->Play(*page.picture, w, h);
  return r;
}

constexpr gdi::Colour kWhite{255, 255, 255};

}  // namespace plotara_test
