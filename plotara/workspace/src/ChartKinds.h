// The chart kinds that have a layout of their own in the plot area rather than sharing the
// axes: Gantt bars, polar charts, dials, Venn circles and tables.
#pragma once

#include "PageDrawer.h"
#include "workspace/ChartState.h"

namespace plotara::workspace::layout {

// True when the kind draws on its own (one such plot a page, like a pie).
bool OwnLayout(PlotKind kind);
void DrawOwnLayout(Page& page, const Plot& plot, const Area& area);

}  // namespace plotara::workspace::layout
