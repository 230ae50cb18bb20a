// The layout of label sheets and envelopes as pure functions: from the sheet's properties and
// the number of labels to the tables a preview builds (their rows and columns, each column's
// width and each row's height) and the cell each label goes to. Nothing here changes its
// input, so laying out the same sheet twice gives the same answer.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kxlabel {

// A layout the sheet cannot have; the message is for the user.
class LayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SheetInput {
  std::int32_t across = 1, down = 1;          // labels per row and per column
  std::int32_t labelWidth = 0, labelHeight = 0;
  std::int32_t horizontalSpacing = 0, verticalSpacing = 0;  // above 0: spacer columns or rows
  std::int32_t startHorizontal = 0, startVertical = 0;      // the first position used, from 1 (0: the first)
  bool columnOrder = false;                                 // fill column by column
  std::int32_t count = 0;                                   // labels to place
};

struct LabelCell {
  std::int32_t table = 0, row = 0, column = 0;
  bool operator==(const LabelCell&) const = default;
};

struct SheetLayout {
  std::int32_t tables = 0;                    // one per sheet
  std::int32_t rowsPerTable = 0, columnsPerTable = 0;
  std::int32_t labelsPerSheet = 0;
  std::int32_t skip = 0;                      // positions left free on the first sheet
  std::vector<std::int32_t> columnWidths;     // of each column of a table
  std::vector<std::int32_t> rowHeights;       // of each row of a table (exact heights)
  std::vector<LabelCell> cells;               // where each label goes, in the labels' order
};

// The most labels one sheet may hold.
constexpr std::int32_t kMaxLabelsPerSheet = 1000;

// Throws LayoutError for fewer than 1 label across or down, more than kMaxLabelsPerSheet on a
// sheet, a negative size, spacing or count, or a start position outside the sheet.
SheetLayout LayoutLabels(const SheetInput& in);

struct EnvelopeInput {
  std::int32_t returnTop = 0, returnLeft = 0;        // the return address's position
  std::int32_t addresseeTop = 0, addresseeLeft = 0;  // the addressee's position
};

struct EnvelopeLayout {
  std::int32_t marginLeft = 0, marginTop = 0;  // the page margins: the return address's place
  std::int32_t firstColumnWidth = 0, firstRowHeight = 0, secondRowHeight = 1100;
};

// Throws LayoutError for a negative position, or an addressee above or left of the return
// address.
EnvelopeLayout LayoutEnvelope(const EnvelopeInput& in);

}  // namespace kxlabel
