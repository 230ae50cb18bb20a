// KXReportGrid: the page control that shows a report's rows in a grid, grouped the way the page
// asks, with a total under each total column in every group's row. The page builds the report
// on the grid itself (`Control`: columns, rows or a record set, grouping levels, footers) and
// names the total columns with its column information (`ColumnInfo`). The control answers the
// grid's group rows with their totals, styles the group rows, keeps the first level's open
// groups open across a sort on that level's column, and exports what the grid holds.
//
// Totals are computed once per change of the rows, their order or their grouping (the grid's
// version), each over the data rows of its group: a sum of numbers, a count of data rows, an
// average that divides the sum by every data row, min and max; an outermost group with
// sub-groups combines theirs. Pages reach `Control`, `RedrawEnabled`, `ColumnInfo` (set only)
// and the two exports; the print layout and the paper's totals are the print path's own.
//
// The export writes a workbook through the spreadsheet component
// (ActiveReportsExcelExport.SpreadBuilder); it reports success only once the file is saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "bvcontrols/GridControl.h"
#include "xml/document.h"

namespace bvcontrols {

// The buffer of a virtual-data request: the rows `FirstRow` .. `FirstRow + RowCount - 1`
// (from 0) that the grid is about to show; the page's VirtualReadData2 handler fills them with
// `SetValue(row, columnKey, value)`.
class RowBuffer final : public com::Object {
 public:
  RowBuffer(grid::Grid& g, std::int32_t first, std::int32_t count) : grid_(&g), first_(first), count_(count) {}
  std::int32_t FirstRow() const { return first_; }
  std::int32_t RowCount() const { return count_; }
  void SetValue(std::int32_t row, const std::string& key, const com::Variant& value);
  void Detach() { grid_ = nullptr; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "RowBuffer"; }

 private:
  grid::Grid* grid_;
  std::int32_t first_, count_;
};

class KXReportGrid : public GridControl {
 public:
  static constexpr const char* kProgId = "BVCONTROLS.KXReportGrid";

  KXReportGrid();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "KXReportGrid"; }

  com::Variant Control() { return GridDispatch(); }
  bool RedrawEnabled() const { return grid_.Redraw(); }
  void SetRedrawEnabled(const com::Variant& on) { grid_.SetRedraw(on.Deref().ToBool()); }
  // Keeps the node and rebuilds the totals document from it; anything but an XML node fails
  // with a type mismatch before anything changes.
  void SetColumnInfo(const com::Variant& node);
  com::Variant ColumnInfo() const;
  // A placeholder of the page interface: nothing is written.
  com::Variant ReportToExcelXML() { return {}; }
  // Writes what the grid holds to `filename` as a workbook (see the README); `Header` and
  // `Footer` are accepted and not used. A failure before the first data row, group footer or
  // group heading (other than the whole report's) is shown in a message box and the call
  // returns; a later one raises. Either way nothing is left at `filename`.
  void ReportToExcel(const com::Variant& filename, const com::Variant& header, const com::Variant& footer);

  const com::ComPtr<xml::Document>& TotalsDocument() const { return totalsDoc_; }
  // One total of a group (an index into the grid's groups) for a total column, and its text.
  std::optional<double> GroupTotal(std::size_t group, const std::string& column);
  std::string GroupTotalText(std::size_t group, const std::string& column);
  // What the export writes: per grid row (its position) the visible columns' cells, each a
  // text, a number or an empty value (a data cell that holds nothing readable), bold or not;
  // `numeric` cells are typed as numbers first. A date is its short-date text. `kEmpty` cells
  // are not written. `tolerant` marks the rows from which on a failure is no longer shown
  // in the export's own message box (data rows, footers, headings of a column's groups).
  struct ExportCell {
    enum Kind { kEmpty, kBlank, kText, kNumber } kind = kEmpty;
    std::string text;
    double number = 0;
    bool bold = false;
    bool numeric = false;
  };
  struct ExportRow {
    std::int64_t position;
    std::vector<ExportCell> cells;
    bool tolerant = false;
  };
  std::vector<ExportRow> ExportRows();
  // The export as comma-separated text (numbers invariant).
  std::string ExportText();
  // Printing. The print layout: the horizontal offset (twips), the scaling mode (1: column
  // positions scaled to the paper) and the paper's width (twips).
  std::int32_t PrintOffset() const { return printOffset_; }
  void SetPrintOffset(std::int32_t twips) { printOffset_ = twips; }
  std::int32_t PrintScalingMode() const { return scalingMode_; }
  void SetPrintScalingMode(std::int32_t mode) { scalingMode_ = mode; }
  double PaperWidth() const { return paperWidth_; }
  void SetPaperWidth(double twips) { paperWidth_ = twips; }
  // The paper width over the sum of every column's width (hidden ones too); 1 when they add
  // up to nothing.
  double GetPrintScale() const;
  // The totals of the group row at `position` on a print canvas, the row's rectangle in twips:
  // each total measured with the canvas's TextWidth(text) and drawn with its
  // DrawText(text, x, y, width, height), placed by its alignment and the print layout.
  void PrintGroupRow(std::int64_t position, std::int32_t top, std::int32_t right, std::int32_t bottom,
                     const com::Variant& canvas);
  // The grid's custom compare of two cells (by what they show, without regard to case).
  std::int16_t CompareCells(std::int64_t row1, std::size_t column1, std::int64_t row2, std::size_t column2) const;

 protected:
  void OnHeadClick(std::int32_t column) override;
  // The user groups the report by a heading dropped on the group box (one more level).
  void OnGroupBy(const std::string& key) override;

 private:
  struct TotalColumn {
    std::string column, function, type, align;
  };
  void Recompute();
  void GroupCells(std::size_t group, bool footer, std::vector<grid::Grid::GroupCell>& cells);
  void OnSort(bool after, std::size_t column);
  void ApplyGroupStyles();

  com::Variant columnInfo_;
  com::ComPtr<xml::Document> totalsDoc_;
  std::vector<TotalColumn> totals_;
  // Per group, per total column; valid for the grid version `cachedVersion_`.
  std::vector<std::vector<std::optional<double>>> cache_;
  std::uint64_t cachedVersion_ = 0;
  std::size_t cachedLevels_ = 0;
  std::unordered_set<std::string> expandedHeadings_;
  std::int32_t printOffset_ = 0, scalingMode_ = 0;
  double paperWidth_ = 0;
};

}  // namespace bvcontrols
