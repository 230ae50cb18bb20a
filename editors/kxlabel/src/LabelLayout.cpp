// Label sheets laid out (LabelLayout.h).
#include "kxlabel/LabelLayout.h"

#include <algorithm>
#include <cmath>

namespace kxlabel {

namespace {

std::int32_t Short(std::int64_t v) {
  if (v < INT16_MIN || v > INT16_MAX) throw LayoutError(6, "Overflow");
  return static_cast<std::int32_t>(v);
}

}  // namespace

SheetLayout LayoutLabels(const SheetInput& in) {
  const bool spacerColumns = in.horizontalSpacing > 0, spacerRows = in.verticalSpacing > 0;
  SheetLayout out;
  out.labelsPerSheet = Short(static_cast<std::int64_t>(in.across) * in.down);
  // The sheet count divides by the labels per sheet before a table's size is worked out.
  if (out.labelsPerSheet == 0) throw LayoutError(11, "Division by zero");
  out.columnsPerTable = Short(spacerColumns ? 2 * static_cast<std::int64_t>(in.across) - 1 : in.across);
  out.rowsPerTable = Short(spacerRows ? 2 * static_cast<std::int64_t>(in.down) - 1 : in.down);
  const std::int64_t h = in.startHorizontal, v = in.startVertical;
  // A start past the sheet's last row or column would leave a sheet's worth of positions free
  // for each time it goes round: millions of empty sheets for a start of millions.
  if (h >= in.across || v >= in.down) throw LayoutError(5, "The first label position lies outside the label sheet.");
  // The positions left free: a negative start counts as 0 in the second term, a negative
  // total as 0.
  const std::int64_t skip = in.columnOrder ? in.down * h + std::max<std::int64_t>(0, v) : in.across * v + std::max<std::int64_t>(0, h);
  out.skip = static_cast<std::int32_t>(std::clamp<std::int64_t>(skip, 0, INT32_MAX));
  const std::int64_t counted = in.counted < 0 ? in.count : in.counted;
  const double sheets = std::ceil(static_cast<double>(out.skip + counted) / out.labelsPerSheet);
  out.tables = sheets > 0 ? static_cast<std::int32_t>(std::min<double>(sheets, INT32_MAX)) : 0;
  for (std::int32_t c = 0; c < out.columnsPerTable; ++c)
    out.columnWidths.push_back(spacerColumns && c % 2 ? in.horizontalSpacing : in.labelWidth);
  for (std::int32_t r = 0; r < out.rowsPerTable; ++r)
    out.rowHeights.push_back(spacerRows && r % 2 ? in.verticalSpacing : in.labelHeight);

  // Each label's cell: from the start cell, over the spacer columns and rows, a new sheet when
  // the positions of one are used up. The free positions here are counted without the
  // clamping above.
  const std::int64_t cstep = spacerColumns ? 2 : 1, rstep = spacerRows ? 2 : 1;
  const std::int64_t fillSkip = in.columnOrder ? h * in.down + v : h + v * in.across;
  std::int64_t column = spacerColumns && h != 0 ? 2 * h : h, row = spacerRows && v != 0 ? 2 * v : v;
  std::int64_t sheet = 0, j = 1;
  const auto narrow = [](std::int64_t x) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX)); };
  out.cells.reserve(static_cast<std::size_t>(std::max(0, in.count)));
  for (std::int32_t i = 0; i < in.count; ++i, ++j) {
    if ((sheet == 0 && fillSkip + j > out.labelsPerSheet) || (sheet > 0 && j > out.labelsPerSheet)) {
      ++sheet;
      row = column = 0;
      j = 1;
    }
    out.cells.push_back({narrow(sheet), narrow(row), narrow(column)});
    if (in.columnOrder) {
      if (row + 1 != out.rowsPerTable) row += rstep;
      else if (column + 1 == out.columnsPerTable) column = 0, row = out.rowsPerTable;  // the sheet is full
      else row = 0, column += cstep;
    } else {
      if (column + 1 == out.columnsPerTable) column = 0, row += rstep;
      else column += cstep;
    }
  }
  return out;
}

}  // namespace kxlabel
