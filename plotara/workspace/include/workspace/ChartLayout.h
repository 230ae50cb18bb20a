// The chart layout: a chart's pages as one drawing-instruction list (hundredths of a
// millimetre, y upward): paper, heading, axes with ticks, labels and captions, bars, lines,
// steps, scatter markers, pies, the key, notes; hints and tips as hit objects.
#pragma once

#include "plotara/Dwi.h"
#include "workspace/ChartOptions.h"
#include "workspace/ChartState.h"

namespace plotara::workspace {

constexpr double kUnitsPerPoint = 2540.0 / 72.0;

// `showPaper` 1 draws the paper's edge; other values leave it out. With `rasterMetafiles`
// placed metafiles become BITMAP rows at 300 dpi; without, the vector forms draw them
// (`PlaceMetafiles`).
Dwi LayoutChart(const ChartState& chart, const ChartOptions& options, int showPaper, bool rasterMetafiles);

// A placed metafile's box on its page in hundredths of a millimetre, top-down: left, top,
// right, bottom; a size of 0 takes the file's own.
struct MetafileBox {
  double left, top, right, bottom;
};
MetafileBox BoxOf(const Placed& placed, double naturalWidth, double naturalHeight, double pageHeight);

}  // namespace plotara::workspace
