// The grid as pages reach it through a control's `Grid` member: the few members scripts
// use to read and arrange it (counts, columns by key, redraw, sort, export, layout).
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
  com::Variant CellText(std::int32_t position, const com::Variant& column) const;
  void Sort(const std::string& key, std::int32_t order, std::int32_t type);
  void Export(const std::string& path, std::int32_t format);
  void LoadLayout(const std::string& path);
  void Refresh();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Grid"; }

 private:
  grid::Grid& G() const;
  grid::Grid* grid_;
};

}  // namespace bvcontrols
