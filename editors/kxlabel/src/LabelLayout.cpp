// Label sheets and envelopes laid out (LabelLayout.h).
#include "kxlabel/LabelLayout.h"

#include <algorithm>

namespace kxlabel {

SheetLayout LayoutLabels(const SheetInput& in) {
  if (in.across < 1 || in.down < 1) throw LayoutError("Labels across and labels down must each be at least 1.");
  if (static_cast<std::int64_t>(in.across) * in.down > kMaxLabelsPerSheet)
    throw LayoutError("A label sheet holds at most " + std::to_string(kMaxLabelsPerSheet) + " labels.");
  if (in.labelWidth < 0 || in.labelHeight < 0 || in.horizontalSpacing < 0 || in.verticalSpacing < 0 || in.count < 0)
    throw LayoutError("Label sizes and spacing cannot be negative.");
  // The start position counted from 0 (0 and 1 both name the first position).
  const std::int32_t h = std::max(0, in.startHorizontal - 1), v = std::max(0, in.startVertical - 1);
  if (h >= in.across || v >= in.down) throw LayoutError("The first label position lies outside the label sheet.");

  const bool spacerColumns = in.horizontalSpacing > 0, spacerRows = in.verticalSpacing > 0;
  SheetLayout out;
  out.columnsPerTable = spacerColumns ? 2 * in.across - 1 : in.across;
  out.rowsPerTable = spacerRows ? 2 * in.down - 1 : in.down;
  out.labelsPerSheet = in.across * in.down;
  out.skip = in.columnOrder ? in.down * h + v : in.across * v + h;
  out.tables = in.count == 0 ? 0 : static_cast<std::int32_t>((static_cast<std::int64_t>(out.skip) + in.count + out.labelsPerSheet - 1) /
                                                             out.labelsPerSheet);
  for (std::int32_t c = 0; c < out.columnsPerTable; ++c)
    out.columnWidths.push_back(spacerColumns && c % 2 ? in.horizontalSpacing : in.labelWidth);
  for (std::int32_t r = 0; r < out.rowsPerTable; ++r)
    out.rowHeights.push_back(spacerRows && r % 2 ? in.verticalSpacing : in.labelHeight);

  // Each label's cell: from the start cell, over the spacer columns and rows, a new sheet when
  // the positions of one are used up.
  const std::int32_t cstep = spacerColumns ? 2 : 1, rstep = spacerRows ? 2 : 1;
  std::int32_t column = h * cstep, row = v * rstep, sheet = 0, j = 1;
  out.cells.reserve(static_cast<std::size_t>(in.count));
  for (std::int32_t i = 0; i < in.count; ++i, ++j) {
    if ((sheet == 0 && out.skip + j > out.labelsPerSheet) || (sheet > 0 && j > out.labelsPerSheet)) {
      ++sheet;
      row = column = 0;
      j = 1;
    }
    out.cells.push_back({sheet, row, column});
    if (in.columnOrder) {
      if (row + 1 != out.rowsPerTable) row += rstep;
      else row = 0, column += cstep;
    } else {
      if (column + 1 == out.columnsPerTable) column = 0, row += rstep;
      else column += cstep;
    }
  }
  return out;
}

EnvelopeLayout LayoutEnvelope(const EnvelopeInput& in) {
  if (in.returnTop < 0 || in.returnLeft < 0 || in.addresseeTop < 0 || in.addresseeLeft < 0)
    throw LayoutError("Envelope positions cannot be negative.");
  if (in.addresseeTop < in.returnTop || in.addresseeLeft < in.returnLeft)
    throw LayoutError("The addressee must stand below and to the right of the return address.");
  EnvelopeLayout out;
  out.marginLeft = in.returnLeft;
  out.marginTop = in.returnTop;
  out.firstColumnWidth = in.addresseeLeft - in.returnLeft;
  out.firstRowHeight = in.addresseeTop - in.returnTop;
  return out;
}

}  // namespace kxlabel
