// The grid's automation face (GridObject.h).
#include "bvcontrols/GridObject.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "grid/export.h"
#include "grid/grid.h"
#include "grid/layout.h"

namespace bvcontrols {

grid::Grid& GridObject::G() const {
  if (!grid_) throw com::ComError(com::E_FAIL, "Grid", "The control that owned this grid has gone.");
  return *grid_;
}

namespace {
grid::Column& Col(grid::Grid& g, const std::string& key) {
  grid::Column* c = g.FindColumn(key);
  if (!c) throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no column with the key '" + key + "'.");
  return *c;
}
}  // namespace

std::int32_t GridObject::Rows() const { return static_cast<std::int32_t>(G().TotalRowCount()); }
std::int32_t GridObject::DataRowCount() const { return static_cast<std::int32_t>(G().DataRowCount()); }
std::int32_t GridObject::ColumnCount() const { return static_cast<std::int32_t>(G().ColumnCount()); }
bool GridObject::Redraw() const { return G().Redraw(); }
void GridObject::SetRedraw(bool on) { G().SetRedraw(on); }
std::int32_t GridObject::HeadingRows() const { return G().HeadingRows(); }
void GridObject::SetHeadingRows(std::int32_t n) { G().SetHeadingRows(n); }
double GridObject::DefaultRowHeight() const { return G().DefaultRowHeight(); }
void GridObject::SetDefaultRowHeight(double twips) { G().SetDefaultRowHeight(twips); }
std::string GridObject::ColumnKey(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= G().ColumnCount())
    throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no column at that position.");
  return G().ColumnAt(static_cast<std::size_t>(index)).key;
}
std::string GridObject::ColumnCaption(const std::string& key) const { return Col(G(), key).caption; }
void GridObject::SetColumnCaption(const std::string& key, const std::string& caption) {
  Col(G(), key).caption = caption;
  G().ColumnsChanged();
}
double GridObject::ColumnWidth(const std::string& key) const { return Col(G(), key).width; }
void GridObject::SetColumnWidth(const std::string& key, double twips) {
  Col(G(), key).width = twips;
  G().ColumnsChanged();
}
bool GridObject::ColumnHidden(const std::string& key) const { return Col(G(), key).hidden; }
void GridObject::SetColumnHidden(const std::string& key, bool hidden) {
  Col(G(), key).hidden = hidden;
  G().ColumnsChanged();
}
com::Variant GridObject::CellText(std::int32_t position, const com::Variant& column) const {
  grid::Grid& g = G();
  std::size_t index = 0;
  if (column.IsString()) {
    auto i = g.ColumnIndex(column.RawString());
    if (!i) throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no column with the key '" + column.RawString() + "'.");
    index = *i;
  } else {
    index = static_cast<std::size_t>(column.ToInt32());
  }
  return com::Variant(g.CellText(position, index));
}
void GridObject::Sort(const std::string& key, std::int32_t order, std::int32_t type) { G().Sort(key, order, type); }
void GridObject::Export(const std::string& path, std::int32_t format) { grid::ExportGrid(G(), path, format); }
void GridObject::LoadLayout(const std::string& path) { grid::LoadLayoutFile(G(), path); }
void GridObject::Refresh() { G().Refresh(); }

const com::DispatchTable& GridObject::Table() const {
  static const auto table = com::DispatchTable::Build<GridObject>("Grid")
      .Get("Rows", &GridObject::Rows)
      .Get("DataRowCount", &GridObject::DataRowCount)
      .Get("ColumnCount", &GridObject::ColumnCount)
      .Property("Redraw", &GridObject::Redraw, &GridObject::SetRedraw)
      .Property("HeadingRows", &GridObject::HeadingRows, &GridObject::SetHeadingRows)
      .Property("DefaultRowHeight", &GridObject::DefaultRowHeight, &GridObject::SetDefaultRowHeight)
      .Method("ColumnKey", &GridObject::ColumnKey)
      .Method("ColumnCaption", &GridObject::ColumnCaption)
      .Method("SetColumnCaption", &GridObject::SetColumnCaption)
      .Method("ColumnWidth", &GridObject::ColumnWidth)
      .Method("SetColumnWidth", &GridObject::SetColumnWidth)
      .Method("ColumnHidden", &GridObject::ColumnHidden)
      .Method("SetColumnHidden", &GridObject::SetColumnHidden)
      .Method("CellText", &GridObject::CellText)
      .Method("Sort", &GridObject::Sort)
      .Method("Export", &GridObject::Export)
      .Method("LoadLayout", &GridObject::LoadLayout)
      .Method("Refresh", &GridObject::Refresh)
      .Done();
  return table;
}

}  // namespace bvcontrols
