// The layout of label sheets as a pure function: from the sheet's properties and the number of
// labels to the tables a preview builds (their rows and columns, each column's width and each
// row's height) and the cell each label goes to. Beyond the arithmetic only a start past the
// sheet is checked: a negative start names cells the tables do not have, and the surface that
// is asked for them refuses. Nothing here changes its input, so laying out the same sheet twice gives
// the same answer.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kxlabel {

// The sheet count failed: 11 "Division by zero" for a sheet of no positions, 6 "Overflow" for
// a count beyond 16 bits, 5 for a start past the sheet's last row or column.
class LayoutError : public std::runtime_error {
 public:
  LayoutError(int number, const char* text) : std::runtime_error(text), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

struct SheetInput {
  std::int32_t across = 1, down = 1;          // labels per row and per column (16-bit values)
  std::int32_t labelWidth = 0, labelHeight = 0;
  std::int32_t horizontalSpacing = 0, verticalSpacing = 0;  // above 0: spacer columns or rows
  std::int32_t startHorizontal = 0, startVertical = 0;      // the first position used, counted from 0
  bool columnOrder = false;                                 // fill column by column
  std::int32_t count = 0;                                   // labels to place
  std::int32_t counted = -1;  // the labels the sheets are counted for; -1: count
};

struct LabelCell {
  std::int32_t table = 0, row = 0, column = 0;
  bool operator==(const LabelCell&) const = default;
};

struct SheetLayout {
  std::int32_t tables = 0;                    // one per sheet (none when the count is not above 0)
  std::int32_t rowsPerTable = 0, columnsPerTable = 0;
  std::int32_t labelsPerSheet = 0;
  std::int32_t skip = 0;                      // positions left free on the first sheet
  std::vector<std::int32_t> columnWidths;     // of each column of a table
  std::vector<std::int32_t> rowHeights;       // of each row of a table (exact heights)
  std::vector<LabelCell> cells;               // where each label goes, in the labels' order
};

// Throws LayoutError when labels across × down is 0 or, like a table's rows or columns, leaves
// the 16-bit range, or when the start lies past the sheet's last row or column.
SheetLayout LayoutLabels(const SheetInput& in);

}  // namespace kxlabel
