// The grid's rows and columns collections (GridCollections.h).
#include "bvcontrols/GridCollections.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "grid/grid.h"

namespace bvcontrols {

namespace {

// Lets scripts walk the grid as collections of rows, cells and columns. Each Item call makes a
// small object that holds the shared GridObject and a position or key, and every read or write
// then goes through to the live grid. Row and cell objects remember a position, so after a sort
// they speak for whichever row now stands there. Column objects remember a key and look the column
// up again at each use. A bad position or key raises DISP_E_BADINDEX.
void NoRow() { throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no row at that position."); }

// Looked up anew on each call, so a column object whose column has been removed raises an error
// and does not touch a stale reference. Callers use the result at once and do not keep it.
grid::Column& ColumnOf(const GridObject& owner, const std::string& key) {
  grid::Column* c = owner.Target().FindColumn(key);
  if (!c) throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no column with the key '" + key + "'.");
  return *c;
}

}  // namespace

// ---- cells ----

com::Variant GridCell::Value() const { return owner_->Target().CellValue(position_, column_); }

// The grid reports a refused write by returning false; that becomes an error here so a script does
// not take the value as stored.
void GridCell::SetValue(const com::Variant& value) {
  if (!owner_->Target().SetCellValue(position_, column_, value)) NoRow();
}

// DISPID_VALUE makes Value the default member, so a script can read or assign the cell object
// itself. The table is static: it is built on first use and shared by all cells.
const com::DispatchTable& GridCell::Table() const {
  static const auto table = com::DispatchTable::Build<GridCell>("Cell")
      .Property("Value", &GridCell::Value, &GridCell::SetValue, com::DISPID_VALUE)
      .Done();
  return table;
}

std::int32_t GridCells::Count() const { return owner_->ColumnCount(); }

// Columns count from 0, so three columns accept 0 to 2. The negative test comes first because the
// index is later cast to an unsigned type. Only the column is checked here; the row position is
// passed on as it is.
com::ComPtr<GridCell> GridCells::Item(std::int32_t column) const {
  if (column < 0 || column >= Count())
    throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no column at that position.");
  return com::MakeObject<GridCell>(owner_, position_, static_cast<std::size_t>(column));
}

const com::DispatchTable& GridCells::Table() const {
  static const auto table = com::DispatchTable::Build<GridCells>("Cells")
      .Get("Count", &GridCells::Count)
      .Get("Item", &GridCells::Item, com::DISPID_VALUE)
      .Done();
  return table;
}

// ---- rows ----

com::Variant GridRow::Data() const { return owner_->Target().RowData(position_); }
void GridRow::SetData(const com::Variant& value) { owner_->Target().SetRowData(position_, value); }
double GridRow::Height() const { return owner_->Target().RowHeight(position_); }
void GridRow::SetHeight(double twips) { owner_->Target().SetRowHeight(position_, twips); }

const com::DispatchTable& GridRow::Table() const {
  static const auto table = com::DispatchTable::Build<GridRow>("Row")
      .Property("Data", &GridRow::Data, &GridRow::SetData)
      .Property("Height", &GridRow::Height, &GridRow::SetHeight)
      .Get("Key", &GridRow::Key)
      .Get("Position", &GridRow::Position)
      .Get("Cells", &GridRow::Cells)
      .Done();
  return table;
}

std::int32_t GridRows::Count() const { return owner_->Rows(); }

// Positions count from 0, up to one less than Count.
com::ComPtr<GridRow> GridRows::Item(std::int32_t position) const {
  if (position < 0 || position >= Count()) NoRow();
  return com::MakeObject<GridRow>(owner_, position);
}

const com::DispatchTable& GridRows::Table() const {
  static const auto table = com::DispatchTable::Build<GridRows>("Rows")
      .Get("Count", &GridRows::Count)
      .Get("Item", &GridRows::Item, com::DISPID_VALUE)
      .Done();
  return table;
}

// ---- columns ----

com::Variant GridColumn::Tag() const { return ColumnOf(*owner_, key_).tag; }
// Writes the tag without calling ColumnsChanged, unlike the setters for width, visibility and sort
// order.
void GridColumn::SetTag(const com::Variant& tag) { ColumnOf(*owner_, key_).tag = tag; }

std::int32_t GridColumn::Position() const {
  // Called only for its error: it raises when the key is gone, before the next line dereferences
  // an index that would then be empty.
  ColumnOf(*owner_, key_);
  return static_cast<std::int32_t>(*owner_->Target().ColumnIndex(key_));
}

bool GridColumn::Hidden() const { return owner_->ColumnHidden(key_); }
// Goes through GridObject, which also reports the change to the grid; writing the field here would
// skip that.
void GridColumn::SetHidden(bool hidden) { owner_->SetColumnHidden(key_, hidden); }
double GridColumn::Width() const { return owner_->ColumnWidth(key_); }
void GridColumn::SetWidth(double twips) { owner_->SetColumnWidth(key_, twips); }
std::int32_t GridColumn::SortOrder() const { return ColumnOf(*owner_, key_).sortIndicator; }

// Writes the column's sort indicator and reports the change. Sort is not called here, so a script
// that wants the rows ordered must ask the grid for that.
void GridColumn::SetSortOrder(std::int32_t order) {
  ColumnOf(*owner_, key_).sortIndicator = order;
  owner_->Target().ColumnsChanged();
}

std::int32_t GridColumn::SortType() const { return ColumnOf(*owner_, key_).sortType; }

const com::DispatchTable& GridColumn::Table() const {
  static const auto table = com::DispatchTable::Build<GridColumn>("Column")
      .Get("Key", &GridColumn::Key)
      .Property("Tag", &GridColumn::Tag, &GridColumn::SetTag)
      .Get("Position", &GridColumn::Position)
      .Property("Hidden", &GridColumn::Hidden, &GridColumn::SetHidden)
      .Property("Width", &GridColumn::Width, &GridColumn::SetWidth)
      .Property("SortOrder", &GridColumn::SortOrder, &GridColumn::SetSortOrder)
      .Get("SortType", &GridColumn::SortType)
      .Done();
  return table;
}

std::int32_t GridColumns::Count() const { return owner_->ColumnCount(); }

// Text is taken as a key, anything else as a position from 0. Both end in a key, so the object
// stays with its column if columns change places. ColumnOf and ColumnKey raise the error for an
// unknown key or position.
com::ComPtr<GridColumn> GridColumns::Item(const com::Variant& index) const {
  if (index.IsString()) return com::MakeObject<GridColumn>(owner_, ColumnOf(*owner_, index.ToString()).key);
  return com::MakeObject<GridColumn>(owner_, owner_->ColumnKey(index.ToInt32()));
}

const com::DispatchTable& GridColumns::Table() const {
  static const auto table = com::DispatchTable::Build<GridColumns>("Columns")
      .Get("Count", &GridColumns::Count)
      .Get("Item", &GridColumns::Item, com::DISPID_VALUE)
      .Done();
  return table;
}

}  // namespace bvcontrols
