// The grid's automation face (GridObject.h).
#include "bvcontrols/GridObject.h"

#include <cstdio>

#include "ado/format.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "grid/export.h"
#include "grid/grid.h"
#include "grid/layout.h"

namespace bvcontrols {

// Offers the grid to scripts as one automation object, addressing columns mainly by key and rows
// by position. Every call passes through G(), which raises an error once the owning control has
// detached, so a script that keeps the object gets a message and not a dangling pointer. Most
// methods forward to the grid. Those that change a column write its fields directly and must then
// call ColumnsChanged. Table publishes the members under the names scripts use.
grid::Grid& GridObject::G() const {
  if (!grid_) throw com::ComError(com::E_FAIL, "Grid", "The control that owned this grid has gone.");
  return *grid_;
}

namespace {
constexpr std::int32_t kCurrencyType = 6;  // the automation variant type of money

// Turns an unknown key into an error, so the callers below can use the column without a test. The
// reference points into the grid and is meant for immediate use.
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
// Positions count from 0. The negative test must come first, since the cast to an unsigned type
// would hide the sign.
std::string GridObject::ColumnKey(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= G().ColumnCount())
    throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no column at that position.");
  return G().ColumnAt(static_cast<std::size_t>(index)).key;
}
std::string GridObject::ColumnCaption(const std::string& key) const { return Col(G(), key).caption; }
// The grid cannot notice a write to a column's field, so ColumnsChanged has to follow it. The
// other column setters keep the same order.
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
std::int32_t GridObject::ColumnControl(const std::string& key) const { return Col(G(), key).controlKind; }
void GridObject::SetColumnControl(const std::string& key, std::int32_t kind) {
  Col(G(), key).controlKind = kind;
  G().ColumnsChanged();
}
// Text names the column by key and an unknown key raises an error. Anything else is converted to a
// number and used as the position.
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

// The duplicate check runs before the column is created, so a refused call leaves the grid
// unchanged. ColumnsChanged comes once, after all fields are set, so the change is not reported
// with a half-filled column.
void GridObject::AddColumn(const std::string& key, const std::string& caption, const com::Variant& dataField,
                           const com::Variant& width, const com::Variant& dataType) {
  grid::Grid& g = G();
  // Keys name columns once; columns without a key (empty spacers) may be many.
  if (!key.empty() && g.FindColumn(key)) throw com::ComError(com::E_INVALIDARG, "Grid", "There is already a column with the key '" + key + "'.");
  grid::Column& c = g.AddColumn(key);
  c.caption = caption;
  // Without a data field the key serves as one, so a column named like its field needs only key
  // and caption.
  c.dataField = dataField.IsMissing() || dataField.IsEmpty() ? key : dataField.ToString();
  // An omitted or empty width or type keeps the value that the new column started with.
  if (!width.IsMissing() && !width.IsEmpty()) c.width = width.ToDouble();
  if (!dataType.IsMissing() && !dataType.IsEmpty()) c.dataType = dataType.ToInt32();
  const std::int32_t t = c.dataType;
  // Read after the type was settled, so a default type counts too. Types 2 to 7 and 14 get
  // alignment 3, the rest 1: type 6 gives 3 and type 8 gives 1.
  c.alignment = (t >= 2 && t <= 7) || t == 14 ? 3 : 1;
  // Money in the regional currency form with its cents, as the program's pages write amounts
  // ("$75.00") and the totals under it show; a cell that holds no number shows what it holds.
  if (t == kCurrencyType)
    c.format = [](const com::Variant& v) -> std::string {
      // Null and empty cells show nothing, so a missing amount does not look like a zero.
      if (v.IsNull() || v.IsEmpty()) return {};
      if (!v.IsNumber()) return v.ToDisplayString();
      try {
        return ado::Format(v, "Currency");
      } catch (const com::ComError&) {
        // A number that the currency format cannot take is still shown in its plain form, so one
        // cell cannot stop the display.
        return v.ToDisplayString();
      }
    };
  g.ColumnsChanged();
}
void GridObject::RemoveAllColumns() { G().RemoveAllColumns(); }
// Deref reads through variables that a script passes by reference, so the list receives the values
// and not links to the script's variables. Each call also sets the column's sort type to 1,
// replacing one set before.
void GridObject::AddValueItem(const std::string& key, const com::Variant& value, const com::Variant& display) {
  grid::Column& c = Col(G(), key);
  c.values.Add(value.Deref(), display.Deref());
  c.sortType = 1;
  G().ColumnsChanged();
}
std::int32_t GridObject::AddRow() {
  grid::Grid& g = G();
  // The new row's position (found by a walk of the rows when they are sorted or grouped).
  return static_cast<std::int32_t>(g.PositionOf(g.AddRow()));
}
// An unknown key and a refused write raise different messages. The key is resolved first, so a
// wrong key is reported even when the row is wrong as well.
void GridObject::SetCellValue(std::int32_t position, const std::string& key, const com::Variant& value) {
  grid::Grid& g = G();
  auto index = g.ColumnIndex(key);
  if (!index) throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no column with the key '" + key + "'.");
  if (!g.SetCellValue(position, *index, value))
    throw com::ComError(com::DISP_E_BADINDEX, "Grid", "The cell at row " + std::to_string(position) + " cannot take a value.");
}
void GridObject::SetDataSource(const com::Variant& recordset) { G().SetDataSource(recordset.Deref()); }
// The last three arguments are optional. A call with only a key groups ascending, with sort type 1
// and without a footer.
void GridObject::AddGroup(const std::string& key, const com::Variant& ascending, const com::Variant& sortType,
                          const com::Variant& footer) {
  // Deref comes before the tests, so a by-reference variable that is still empty also counts as
  // not given.
  auto given = [](const com::Variant& v) { return !v.Deref().IsMissing() && !v.Deref().IsEmpty(); };
  G().AddGroup(key, given(ascending) ? ascending.Deref().ToBool() : true, given(sortType) ? sortType.Deref().ToInt32() : 1,
               given(footer) && footer.Deref().ToBool());
}
void GridObject::RemoveGroups() { G().GroupBy(""); }
bool GridObject::GroupFooters() const { return G().GroupFooters(); }
void GridObject::SetGroupFooters(bool on) { G().SetGroupFooters(on); }
std::int32_t GridObject::RowKind(std::int32_t position) const { return G().RowKind(position); }
// Answers 0 for a grid that holds its own rows, so 0 alone does not tell whether the grid is
// virtual.
std::int32_t GridObject::VirtualRowCount() const {
  return G().IsVirtual() ? static_cast<std::int32_t>(G().DataRowCount()) : 0;
}
void GridObject::SetVirtualRowCount(std::int32_t count) {
  // Checked before the cast, which would turn -1 into an enormous unsigned count.
  if (count < 0) throw com::ComError(com::E_INVALIDARG, "Grid", "A row count cannot be negative.");
  G().SetVirtualRows(static_cast<std::size_t>(count));
}

const com::DispatchTable& GridObject::Table() const {
  // Built on first use and shared by all grid objects. Column settings are plain methods because
  // they need a key, and DataSource is registered for writing only. Scripts bind to these names at
  // run time, so renaming an entry breaks them without a compile error.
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
      .Method("ColumnControl", &GridObject::ColumnControl)
      .Method("SetColumnControl", &GridObject::SetColumnControl)
      .Method("CellText", &GridObject::CellText)
      .Method("Sort", &GridObject::Sort)
      .Method("Export", &GridObject::Export)
      .Method("LoadLayout", &GridObject::LoadLayout)
      .Method("Refresh", &GridObject::Refresh)
      .Method("AddColumn", &GridObject::AddColumn)
      .Method("RemoveAllColumns", &GridObject::RemoveAllColumns)
      .Method("AddValueItem", &GridObject::AddValueItem)
      .Method("AddRow", &GridObject::AddRow)
      .Method("SetCellValue", &GridObject::SetCellValue)
      .Put("DataSource", &GridObject::SetDataSource)
      .Method("AddGroup", &GridObject::AddGroup)
      .Method("RemoveGroups", &GridObject::RemoveGroups)
      .Property("GroupFooters", &GridObject::GroupFooters, &GridObject::SetGroupFooters)
      .Method("RowKind", &GridObject::RowKind)
      .Property("VirtualRowCount", &GridObject::VirtualRowCount, &GridObject::SetVirtualRowCount)
      .Done();
  return table;
}

}  // namespace bvcontrols
