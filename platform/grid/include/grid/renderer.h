// The page side of a grid: a JavaScript class (`BvGridView`) that draws a grid model in an
// element with virtual scrolling. It keeps only the rows in view (plus a margin), asks the
// control for them through `fetch(first, count)` (the control answers `Grid::WindowJson`),
// and reports gestures as the grid's areas: heading clicks, mouse presses with the area,
// position and column key under the pointer, double clicks, keys, scrolling and column
// resizing. Served by the control library that places grids.
#pragma once

#include <string_view>

namespace grid {

std::string_view RendererScript();
std::string_view RendererStyles();

}  // namespace grid
