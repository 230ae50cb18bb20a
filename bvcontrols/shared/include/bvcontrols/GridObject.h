// The grid as pages reach it through a control's `Grid` member (the report grid's `Control`):
// the members scripts use to read and arrange it (counts, columns by key, redraw, sort,
// export, layout) and to build a report on it (columns, rows, a bound record set, nested
// groups with footers).
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"

namespace grid {
class Grid;
}

namespace bvcontrols {

class GridObject final : public com::Object {
 public:
  explicit GridObject(grid::Grid& g) : grid_(&g) {}
  void Detach() { grid_ = nullptr; }

  std::int32_t Rows() const;       // all rows, heading included
  std::int32_t DataRowCount() const;
  std::int32_t ColumnCount() const;
  bool Redraw() const;
  void SetRedraw(bool on);
  std::int32_t HeadingRows() const;
  void SetHeadingRows(std::int32_t n);
  double DefaultRowHeight() const;
  void SetDefaultRowHeight(double twips);
  std::string ColumnKey(std::int32_t index) const;
  std::string ColumnCaption(const std::string& key) const;
  void SetColumnCaption(const std::string& key, const std::string& caption);
  double ColumnWidth(const std::string& key) const;
  void SetColumnWidth(const std::string& key, double twips);
  bool ColumnHidden(const std::string& key) const;
  void SetColumnHidden(const std::string& key, bool hidden);
  // The column's editor kind (0 general, 1 text box, 2 check box, 3 drop edit, 4 drop list).
  std::int32_t ColumnControl(const std::string& key) const;
  void SetColumnControl(const std::string& key, std::int32_t kind);
  com::Variant CellText(std::int32_t position, const com::Variant& column) const;
  void Sort(const std::string& key, std::int32_t order, std::int32_t type);
  void Export(const std::string& path, std::int32_t format);
  void LoadLayout(const std::string& path);
  void Refresh();
  // Building a report: a column bound to a field (width in twips, data type a variant type),
  // rows added one by one or a record set, and grouping levels (outermost first).
  void AddColumn(const std::string& key, const std::string& caption, const com::Variant& dataField,
                 const com::Variant& width, const com::Variant& dataType);
  void RemoveAllColumns();
  // One entry of a column's value list: the stored value and the text shown for it; the column
  // then sorts by its texts.
  void AddValueItem(const std::string& key, const com::Variant& value, const com::Variant& display);
  std::int32_t AddRow();
  void SetCellValue(std::int32_t position, const std::string& key, const com::Variant& value);
  void SetDataSource(const com::Variant& recordset);
  // A grouping level: ascending unless told otherwise, sorted by display text (sort type 1)
  // unless given another, with footer rows of its own when `footer` is true.
  void AddGroup(const std::string& key, const com::Variant& ascending, const com::Variant& sortType,
                const com::Variant& footer);
  void RemoveGroups();
  bool GroupFooters() const;
  void SetGroupFooters(bool on);
  std::int32_t RowKind(std::int32_t position) const;
  // Virtual rows: their count, the rows asked of the grid's owner as they are shown.
  std::int32_t VirtualRowCount() const;
  void SetVirtualRowCount(std::int32_t count);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Grid"; }

  // The grid itself; fails once the owning control is gone.
  grid::Grid& Target() const { return G(); }

 private:
  grid::Grid& G() const;
  grid::Grid* grid_;
};

}  // namespace bvcontrols
