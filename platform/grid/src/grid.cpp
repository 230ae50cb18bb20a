// The grid model (grid.h).
#include "grid/grid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "com/error.h"
#include "grid/markup.h"

namespace grid {
namespace {

// Stands for "this column has no field in the source". FieldOf returns it, and callers test it
// before they touch Source(), because it is also the answer when there is no source at all.
constexpr std::size_t kNoField = static_cast<std::size_t>(-1);
constexpr double kTwipsPerPixel = 15.0;

// The text under which a value list indexes a value. Whole numbers below 1e15 are written without
// a fraction, so a Double 3.0 and a Long 3 both give "3" and find the same item. Null and Empty
// share one key.
std::string ValueKey(const com::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return std::string("\x01" "null");
  try {
    if (v.IsNumber()) {
      const double d = v.ToDouble();
      if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    }
    return v.ToString();
  } catch (const com::ComError&) {
    // The literal is split because a hex escape takes in every hex digit that follows, and b, a
    // and d are hex digits.
    return std::string("\x01" "bad");
  }
}

// Text for display that never raises a ComError from the conversion: null, empty, missing, object
// and unconvertible values all become the empty string.
std::string SafeText(const com::Variant& v) {
  if (v.IsNull() || v.IsEmpty() || v.IsMissing() || v.IsObject()) return {};
  try {
    return v.ToString();
  } catch (const com::ComError&) {
    return {};
  }
}

// Rounds to the nearest pixel: 300 twips give 20, 310 give 20.67 and so 21.
long Pixels(double twips) { return std::lround(twips / kTwipsPerPixel); }

}  // namespace

// Quotes a text as a JSON string, byte by byte. Bytes of 0x80 and above pass through unchanged, so
// UTF-8 stays whole.
std::string Json(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  // The byte must be unsigned: as a signed char, a UTF-8 byte would be negative, pass the test for
  // control characters and index the hex table wrongly.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '<': out += "\\u003c"; break;  // never "</script>" in a page
      default:
        if (c < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// ---- value lists ----

void ValueList::Add(const com::Variant& value, const com::Variant& display) {
  // items_.size() is read before the push, so it is the index of the item about to be added.
  index_.emplace(ValueKey(value), items_.size());
  items_.push_back({value, display});
}

// The pointer leads into items_, so use it before the list is changed again. Null means that the
// value has no display text of its own.
const ValueItem* ValueList::Find(const com::Variant& value) const {
  if (items_.empty()) return nullptr;
  auto it = index_.find(ValueKey(value));
  return it == index_.end() ? nullptr : &items_[it->second];
}

// Reads "value=text" pieces parted by semicolons. A piece without "=", or with more than one, is
// text as a whole and takes its place in the list as its value. Blank pieces add nothing but still
// count: "Red;;Blue" gives 0 for Red and 2 for Blue, while "5=Open" gives 5 for Open.
void ValueList::AddFromText(std::string_view text) {
  std::size_t position = 0;
  for (std::size_t at = 0;; ++position) {
    const std::size_t end = text.find(';', at);
    const std::string_view piece = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (piece.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      const std::size_t eq = piece.find('=');
      if (eq != std::string_view::npos && piece.find('=', eq + 1) == std::string_view::npos)
        Add(com::Variant(com::Variant(std::string(piece.substr(0, eq))).ToInt32()), com::Variant(std::string(piece.substr(eq + 1))));
      else
        Add(com::Variant(static_cast<std::int32_t>(position)), com::Variant(std::string(piece)));
    }
    // The last piece has no semicolon after it, so the loop ends here, after that piece has been
    // added.
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
}

void ValueList::Clear() {
  items_.clear();
  index_.clear();
}

// ---- data ----

Grid::Grid() = default;
Grid::~Grid() = default;

void Grid::SetDataSource(const com::Variant& recordset) { SetDataSource(BindRecordset(recordset)); }

// Takes ownership of the source and switches the grid to bound mode. Unbound rows added earlier
// stay in unbound_ but are no longer shown.
void Grid::SetDataSource(std::unique_ptr<RowSource> source) {
  // virtual_ is a second, non-owning pointer to the object that bound_ holds, null for other kinds
  // of source. It has to be taken before the move empties `source`.
  virtual_ = dynamic_cast<VirtualRows*>(source.get());
  bound_ = std::move(source);
  dataMode_ = 0;
  Rebuild();
}

void Grid::ClearDataSource() {
  if (!bound_) return;
  // Cleared together with bound_, since it points into the object that is destroyed on the next
  // line.
  virtual_ = nullptr;
  bound_.reset();
  Rebuild();
}

// The fields are fixed from the columns present now, so the columns must be set up before this
// call.
void Grid::SetVirtualRows(std::size_t count) {
  std::vector<std::string> fields;
  for (const auto& c : columns_) fields.push_back(c.dataField.empty() ? c.key : c.dataField);
  // In bound mode FieldOf looks a column up by dataField only. A column without one therefore
  // takes its key, the name its field was just given.
  for (auto& c : columns_)
    if (c.dataField.empty()) c.dataField = c.key;
  SetDataSource(std::make_unique<VirtualRows>(std::move(fields), count, virtualFetch_));
}

// Passes the owner's answer for one cell to the virtual rows. False when the grid has no virtual
// rows, no such column or no field for it, or when the rows refuse the value. It only stores and
// does not call Changed.
bool Grid::GiveVirtualValue(std::size_t row, std::string_view column, const com::Variant& value) {
  if (!virtual_) return false;
  const Column* c = nullptr;
  for (const auto& col : columns_)
    if (com::EqualsNoCase(col.key, column)) c = &col;
  if (!c) return false;
  auto field = virtual_->FieldIndex(c->dataField);
  return field && virtual_->Give(row, *field, value);
}

com::Variant Grid::DataSource() const { return bound_ ? bound_->Object() : com::Variant::Nothing(); }

void Grid::SetDataMode(std::int32_t mode) {
  // Every mode other than 1 counts as 0 (bound).
  dataMode_ = mode == 1 ? 1 : 0;
  // The unbound store is made once, with a field for each column key; AddColumn gives it the
  // fields of later columns. It outlives a switch to bound mode and back.
  if (dataMode_ == 1 && !unbound_) {
    std::vector<std::string> keys;
    for (const auto& c : columns_) keys.push_back(c.key);
    unbound_ = std::make_unique<UnboundRows>(std::move(keys));
  }
  Rebuild();
}

// The one place that picks between the two stores. It can be null in bound mode, before a source
// is set or after it is cleared.
const RowSource* Grid::Source() const {
  if (dataMode_ == 1) return unbound_.get();
  return bound_.get();
}

// Adds an empty row and returns its record number, not its position. In a grouped grid each call
// regroups all rows and drops the selection, so it is cheaper to fill first and group afterwards.
std::size_t Grid::AddRow(const com::Variant& rowData) {
  if (dataMode_ != 1) SetDataMode(1);
  const std::size_t r = unbound_->AddRow();
  if (!rowData.IsEmpty()) rowData_[r] = rowData;
  // A sorted grid takes the new row at its end until the next sort. This comes before Regroup,
  // which keeps the present order only if order_ has one entry per row.
  if (!order_.empty()) order_.push_back(static_cast<std::uint32_t>(r));
  if (!levels_.empty()) {
    Regroup();
  } else {
    Changed(true);
  }
  return r;
}

// Row data, heights and tags are kept by record number, and Rebuild drops only the measured
// heights. Without clearing them here, the next rows added would inherit those of the old ones.
void Grid::RemoveAllRows() {
  if (unbound_) unbound_->RemoveAll();
  rowData_.clear();
  rowHeights_.clear();
  fitHeights_.clear();
  tags_.clear();
  Rebuild();
}

// ---- columns ----

Column& Grid::AddColumn(std::string key) {
  // The store gets its field before the key is moved into the column. A field that already exists
  // is reused, so a column removed and added again under the same key shows its old values.
  if (unbound_ && !unbound_->FieldIndex(key)) unbound_->AddField(key);
  columns_.emplace_back();
  columns_.back().key = std::move(key);
  Changed(false);
  return columns_.back();
}

void Grid::RemoveAllColumns() {
  columns_.clear();
  Changed(true);
}

Column* Grid::FindColumn(std::string_view key) {
  for (auto& c : columns_)
    if (com::EqualsNoCase(c.key, key)) return &c;
  return nullptr;
}

std::optional<std::size_t> Grid::ColumnIndex(std::string_view key) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (com::EqualsNoCase(columns_[i].key, key)) return i;
  return std::nullopt;
}

void Grid::ColumnsChanged() { Changed(true); }

// Unbound rows are matched by the column's key, a bound source by its dataField. A bound column
// with no dataField has no field, whatever its key.
std::size_t Grid::FieldOf(std::size_t column) const {
  const RowSource* src = Source();
  if (!src || column >= columns_.size()) return kNoField;
  const Column& c = columns_[column];
  std::optional<std::size_t> f = dataMode_ == 1 ? src->FieldIndex(c.key) : src->FieldIndex(c.dataField);
  if (c.dataField.empty() && dataMode_ == 0) return kNoField;
  return f ? *f : kNoField;
}

// ---- rows and positions ----

void Grid::SetHeadingRows(std::int32_t rows) {
  // The heading is either one row or none; larger counts become 1.
  const std::int32_t r = rows > 0 ? 1 : 0;
  if (r == headingRows_) return;
  // Positions move with the heading; keep the selection on the same rows.
  const std::int64_t shift = r - headingRows_;
  // Turning the heading on shifts all positions by 1, so a selected row 4 becomes 5; turning it
  // off shifts them back.
  std::set<std::int64_t> moved;
  for (auto p : selected_) moved.insert(p + shift);
  selected_ = std::move(moved);
  if (current_ >= 0) current_ += shift;
  top_ = std::max<std::int64_t>(r, top_ + shift);
  headingRows_ = r;
  Changed(true);
}

std::size_t Grid::DataRowCount() const {
  const RowSource* src = Source();
  return src ? src->RowCount() : 0;
}

// When grouped, the view consists of the layout's entries: group headings and footers count, and
// rows inside collapsed groups do not.
std::size_t Grid::ViewRowCount() const { return groupKey_.empty() ? DataRowCount() : layout_.size(); }

// Positions count the heading, view rows do not. With a heading, position 1 is view row 0, and
// position 0 gives nullopt.
std::optional<std::size_t> Grid::ViewIndex(std::int64_t position) const {
  const std::int64_t vi = position - headingRows_;
  if (vi < 0 || static_cast<std::size_t>(vi) >= ViewRowCount()) return std::nullopt;
  return static_cast<std::size_t>(vi);
}

// Position to record number, the step behind each access to a cell by position. A group row, the
// heading and a position out of range have no record.
std::optional<std::size_t> Grid::RecordAt(std::int64_t position) const {
  auto vi = ViewIndex(position);
  if (!vi) return std::nullopt;
  if (!groupKey_.empty()) {
    const std::int64_t e = layout_[*vi];
    if (e < 0) return std::nullopt;
    return static_cast<std::size_t>(e);
  }
  return Record(*vi);
}

std::optional<std::size_t> Grid::GroupIndexAt(std::int64_t position) const {
  auto vi = ViewIndex(position);
  if (!vi || groupKey_.empty()) return std::nullopt;
  const std::int64_t e = layout_[*vi];
  if (e >= 0) return std::nullopt;
  // Undoes the numbering of LayOutGroup. Group 3 has heading -7 and footer -8; -1 - e gives 6 and
  // 7, and halving both gives 3. The low bit, read by RowKind, tells the footer from the heading.
  return static_cast<std::size_t>((-1 - e) >> 1);
}

// Null for anything but a group row. The pointer leads into groups_, which Regroup refills, so do
// not keep it across a change.
const Group* Grid::GroupAt(std::int64_t position) const {
  auto g = GroupIndexAt(position);
  return g ? &groups_[*g] : nullptr;
}

std::int32_t Grid::RowKind(std::int64_t position) const {
  auto vi = ViewIndex(position);
  if (!vi) return kRowNone;
  if (groupKey_.empty()) return kRowData;
  const std::int64_t e = layout_[*vi];
  if (e >= 0) return kRowData;
  return ((-1 - e) & 1) ? kRowGroupFooter : kRowGroupHeading;
}

// The reverse of RecordAt. Without sort and groups it is plain arithmetic, otherwise a search
// through the view. A record inside a collapsed group has no position and gives -1.
std::int64_t Grid::PositionOf(std::size_t record) const {
  if (record >= DataRowCount()) return -1;
  if (groupKey_.empty() && order_.empty()) return static_cast<std::int64_t>(record) + headingRows_;
  const std::size_t n = ViewRowCount();
  for (std::size_t vi = 0; vi < n; ++vi) {
    const std::int64_t e = groupKey_.empty() ? static_cast<std::int64_t>(order_[vi]) : layout_[vi];
    if (e == static_cast<std::int64_t>(record)) return static_cast<std::int64_t>(vi) + headingRows_;
  }
  return -1;
}

com::Variant Grid::RecordValue(std::size_t record, std::size_t column) const {
  const std::size_t f = FieldOf(column);
  if (f == kNoField || record >= DataRowCount()) return {};
  com::Variant v = Source()->Value(record, f);
  // Reading a record can move the data source's cursor, so it is put back on the current row.
  KeepCursor();
  return v;
}

// ---- cells ----

com::Variant Grid::CellValue(std::int64_t position, std::size_t column) const {
  auto rec = RecordAt(position);
  const std::size_t f = FieldOf(column);
  if (!rec || f == kNoField) return {};
  com::Variant v = Source()->Value(*rec, f);
  KeepCursor();
  return v;
}

// Sets the bound source to the record of the current row again. It does nothing when the current
// row is a group row or there is none.
void Grid::KeepCursor() const {
  if (dataMode_ != 0 || !bound_) return;
  if (auto rec = RecordAt(current_)) bound_->Position(*rec);
}

// Only unbound rows can be written. The new value does not sort the rows again, but in a grouping
// column it regroups them, which clears the selection and the current row.
bool Grid::SetCellValue(std::int64_t position, std::size_t column, const com::Variant& value) {
  auto rec = RecordAt(position);
  const std::size_t f = FieldOf(column);
  if (!rec || f == kNoField || dataMode_ != 1) return false;
  unbound_->SetValue(*rec, f, value);
  // A new value of a grouping column moves the row to its group.
  for (const auto& l : levels_)
    if (com::EqualsNoCase(l.key, columns_[column].key)) {
      Regroup();
      return true;
    }
  Changed(true);
  return true;
}

// A format function goes first, then the display text of the value list, then the value itself.
// WindowJson applies the same order with its own code, so a change here belongs there too.
std::string Grid::CellText(std::int64_t position, std::size_t column) const {
  if (column >= columns_.size()) return {};
  const Column& c = columns_[column];
  const com::Variant v = CellValue(position, column);
  if (c.format) return c.format(v);
  if (const ValueItem* item = c.values.Find(v)) return SafeText(item->display);
  return SafeText(v);
}

com::Variant Grid::CellTag(std::int64_t position, std::size_t column) const {
  auto rec = RecordAt(position);
  if (!rec) return {};
  // Tags are kept by record and column index, so they follow their row through sorting and
  // grouping.
  auto it = tags_.find(CellKey(*rec, column));
  return it == tags_.end() ? com::Variant() : it->second;
}

void Grid::SetCellTag(std::int64_t position, std::size_t column, const com::Variant& tag) {
  auto rec = RecordAt(position);
  if (!rec) throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no row at that position.");
  tags_[CellKey(*rec, column)] = tag;
  Changed(true);
}

com::Variant Grid::RowData(std::int64_t position) const {
  auto rec = RecordAt(position);
  if (!rec) throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no row at that position.");
  auto it = rowData_.find(*rec);
  return it == rowData_.end() ? com::Variant() : it->second;
}

void Grid::SetRowData(std::int64_t position, const com::Variant& value) {
  auto rec = RecordAt(position);
  if (!rec) throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no row at that position.");
  rowData_[*rec] = value;
}

// A height set by hand wins over a measured one, and that over the default. Group rows have no
// record and so take the default.
double Grid::RowHeight(std::int64_t position) const {
  if (IsHeading(position)) return headingHeight_;
  auto rec = RecordAt(position);
  if (rec) {
    auto it = rowHeights_.find(*rec);
    if (it != rowHeights_.end()) return it->second;
    auto fit = fitHeights_.find(*rec);
    if (fit != fitHeights_.end()) return fit->second;
  }
  return defaultRowHeight_;
}

void Grid::SetRowHeight(std::int64_t position, double twips) {
  if (IsHeading(position)) {
    SetHeadingHeight(twips);
    return;
  }
  auto rec = RecordAt(position);
  if (!rec) throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no row at that position.");
  rowHeights_[*rec] = twips;
  Changed(true);
}

void Grid::SetDefaultRowHeight(double twips) {
  // Zero or less falls back to 300 twips, which is 20 pixels.
  defaultRowHeight_ = twips > 0 ? twips : 300;
  Changed(true);
}

void Grid::SetHeadingHeight(double twips) {
  headingHeight_ = twips;
  Changed(false);
}

void Grid::SetWordWrap(bool on) {
  wordWrap_ = on;
  Changed(false);
}

void Grid::FitRowHeights(std::int64_t from, std::int64_t to) {
  if (to < from) std::swap(from, to);
  // Clamped to the data rows and turned into view rows: with a heading, positions 0 to 3 become
  // view rows 0 to 2.
  const std::int64_t first = std::max<std::int64_t>(from, headingRows_) - headingRows_;
  const std::int64_t last = std::min<std::int64_t>(to, static_cast<std::int64_t>(TotalRowCount()) - 1) - headingRows_;
  if (last < first) return;
  // Heights set by hand give way to the content's.
  for (std::int64_t vi = first; vi <= last && !rowHeights_.empty(); ++vi)
    if (auto rec = RecordAt(vi + headingRows_)) rowHeights_.erase(*rec);
  // The page gets this range with each model until Rebuild clears it or another call replaces it.
  fitFrom_ = first;
  fitTo_ = last;
  Changed(true);  // a new version: the page measures again
}

void Grid::SetRowsGrow(bool on) {
  if (rowsGrow_ == on) return;
  rowsGrow_ = on;
  fitHeights_.clear();
  Changed(true);
}

void Grid::ReportRowHeights(std::uint64_t version, std::int64_t first, const std::vector<double>& pixels) {
  // Heights measured for an earlier version may belong to rows that have since moved, so they are
  // dropped.
  if (version != version_) return;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    auto rec = RecordAt(first + static_cast<std::int64_t>(i) + headingRows_);
    // Written as a negation so that NaN is skipped as well as zero and negative heights.
    if (!rec || !(pixels[i] > 0)) continue;
    // The measured height, lower than the default too: a one-line HTML row is as tall as its
    // line and some room (the page keeps fitted rows of plain cells at the default or above).
    fitHeights_[*rec] = std::round(pixels[i] * kTwipsPerPixel);
  }
}

// ---- sort and groups ----

std::string Grid::SortKeyText(std::size_t record, std::size_t column, std::int32_t sortType) const {
  const Column& c = columns_[column];
  const std::size_t f = FieldOf(column);
  com::Variant v = f == kNoField ? com::Variant() : Source()->Value(record, f);
  if (sortType == 1) {
    if (c.sortText) return com::ToLower(c.sortText(v, c.values));
    if (v.IsNull() || v.IsEmpty()) return " ";
    if (const ValueItem* item = c.values.Find(v))
      return item->display.IsNull() || item->display.IsEmpty() ? std::string(" ") : com::ToLower(SafeText(item->display));
  }
  return com::ToLower(SafeText(v));
}

// What one cell sorts by: `d` when `number` is set, otherwise `s`.
struct SortKey {
  bool number = false;
  double d = 0;
  std::string s;
};

namespace {
int CompareKeys(const SortKey& a, const SortKey& b) {
  if (a.number && b.number) return a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
  // In ascending order numbers come before text. A null in a column of numbers has an empty text
  // key, so it comes after them, and first in descending order.
  if (a.number != b.number) return a.number ? -1 : 1;
  const int c = a.s.compare(b.s);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

// Numbers, dates and currency compare by value, so 9 comes before 10. Sort type 1 compares as
// text, so "10" comes before "9". A value that fails to convert falls back to text.
SortKey Grid::CellSortKey(std::size_t record, std::size_t column, std::int32_t sortType) const {
  SortKey key;
  const std::size_t f = FieldOf(column);
  if (sortType == 1 || f == kNoField) {
    key.s = SortKeyText(record, column, sortType);
    return key;
  }
  const com::Variant v = Source()->Value(record, f);
  if (v.IsNumber() || v.vt() == com::VT_DATE || v.vt() == com::VT_CY) {
    try {
      key.d = v.ToDouble();
      key.number = true;
      return key;
    } catch (const com::ComError&) {
    }
  }
  key.s = com::ToLower(SafeText(v));
  return key;
}

void Grid::Sort(std::string_view key, std::int32_t order, std::int32_t sortType) {
  auto col = ColumnIndex(key);
  if (!col) throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no column with the key '" + std::string(key) + "'.");
  // A veto leaves indicators and order as they were. The key is checked first, so an unknown
  // column raises the error even then.
  if (sortVeto_ && sortVeto_()) return;
  // The listener is told twice, with false before the rows move and with true after.
  if (sortListener_) sortListener_(false, *col);
  // This call sorts by one column. To sort by several, the indicators are set on the columns and
  // SortByIndicators is called directly.
  for (auto& c : columns_) c.sortIndicator = 0;
  columns_[*col].sortIndicator = order == 2 ? 2 : 1;
  // A sort type already on the column wins over the argument; otherwise the argument is stored and
  // stays for later sorts.
  columns_[*col].sortType = columns_[*col].sortType ? columns_[*col].sortType : sortType;
  SortByIndicators();
  if (sortListener_) sortListener_(true, *col);
}

// Sorts by all columns with an indicator, the leftmost being the main key. Only order_ changes;
// the records stay where they are in the source.
void Grid::SortByIndicators() {
  const RowSource* src = Source();
  const std::size_t n = src ? src->RowCount() : 0;
  std::vector<std::pair<std::size_t, bool>> keys;  // column, descending
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].sortIndicator != 0) keys.emplace_back(i, columns_[i].sortIndicator == 2);
  if (keys.empty() || n == 0) return;
  // One key per record and sort column, read once: a million rows sort in one pass.
  std::vector<std::vector<SortKey>> table(keys.size(), std::vector<SortKey>(n));
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::size_t column = keys[k].first;
    const std::int32_t type = columns_[column].sortType;
    for (std::size_t r = 0; r < n; ++r) table[k][r] = CellSortKey(r, column, type);
  }
  std::vector<std::uint32_t> idx(n);
  // Starting from the present order, the stable sort keeps it among equals: sorting by name and
  // then by city leaves the names in order within each city. If the sizes differ, it starts from
  // the source's order.
  if (order_.size() == n) {
    idx = order_;
  } else {
    std::iota(idx.begin(), idx.end(), 0u);
  }
  std::stable_sort(idx.begin(), idx.end(), [&](std::uint32_t a, std::uint32_t b) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      int c = CompareKeys(table[k][a], table[k][b]);
      // The comparison is turned round rather than the result, so equal rows keep their order in a
      // descending sort too.
      if (keys[k].second) c = -c;
      if (c != 0) return c < 0;
    }
    return false;
  });
  order_ = std::move(idx);
  // Regroup starts from order_, so this sort survives inside the groups.
  if (!levels_.empty()) {
    Regroup();
    return;
  }
  // The selection holds positions, which now show other rows. The current position stays, and
  // KeepCursor moves the data source to the record now shown there.
  selected_.clear();
  KeepCursor();
  Changed(true);
}

// Replaces all levels with this one. An empty or unknown key ends the grouping, where AddGroup
// raises an error for an unknown key.
void Grid::GroupBy(std::string_view key, bool ascending, std::int32_t sortType) {
  levels_.clear();
  if (auto col = key.empty() ? std::nullopt : ColumnIndex(key)) levels_.push_back({columns_[*col].key, ascending, sortType});
  Regroup();
}

void Grid::AddGroup(std::string_view key, bool ascending, std::int32_t sortType, bool footer) {
  auto col = ColumnIndex(key);
  if (!col) throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no column with the key '" + std::string(key) + "'.");
  // The new level goes inside those already there. The key is stored as the column spells it.
  levels_.push_back({columns_[*col].key, ascending, sortType, footer});
  Regroup();
}

std::vector<std::string> Grid::GroupColumns() const {
  std::vector<std::string> keys;
  for (const auto& l : levels_) keys.push_back(l.key);
  return keys;
}

void Grid::SetGroupFooters(bool on) {
  if (footers_ == on) return;
  footers_ = on;
  if (levels_.empty()) return;
  // Only the layout is made again, not the groups, so collapsed groups stay collapsed.
  LayOut();
  Changed(true);
}

bool Grid::HasFooter(std::size_t group) const {
  if (footers_) return true;
  if (group >= groups_.size()) return false;
  // Group levels count from 1, levels_ from 0.
  const auto level = static_cast<std::size_t>(groups_[group].level - 1);
  return level < levels_.size() && levels_[level].footer;
}

void Grid::SetGroupExpanded(std::size_t group, bool expanded) {
  if (group >= groups_.size() || groups_[group].expanded == expanded) return;
  groups_[group].expanded = expanded;
  LayOut();
  Changed(true);
}

// Rebuilds the groups from levels_: sort the records by all level keys, walk them once and open a
// group where a key changes, then lay out the view. The old groups go, and with them which ones
// were collapsed.
void Grid::Regroup() {
  groups_.clear();
  layout_.clear();
  groupKey_.clear();
  std::vector<std::size_t> cols;
  for (const auto& l : levels_) {
    auto col = ColumnIndex(l.key);
    if (!col) {  // a grouping column has gone: no grouping
      cols.clear();
      break;
    }
    cols.push_back(*col);
  }
  if (cols.empty()) {
    levels_.clear();
    Changed(true);
    return;
  }
  // A non-empty groupKey_ is how the other methods tell that the view runs through layout_.
  groupKey_ = levels_[0].key;
  const std::size_t depth = cols.size();
  const RowSource* src = Source();
  const std::size_t n = src ? src->RowCount() : 0;
  // One key per record and level, read once: a level of sort type 1 orders its groups by their
  // display text, any other by their values, so numbers and dates come in their own order (9
  // before 10, 1/9/2027 before 1/10/2027), as a sort of the column of that type orders them.
  std::vector<std::vector<SortKey>> keys(depth, std::vector<SortKey>(n));
  for (std::size_t l = 0; l < depth; ++l)
    for (std::size_t r = 0; r < n; ++r) keys[l][r] = CellSortKey(r, cols[l], levels_[l].sortType);
  std::vector<std::uint32_t> idx(n);
  if (order_.size() == n) {
    idx = order_;
  } else {
    std::iota(idx.begin(), idx.end(), 0u);
  }
  std::stable_sort(idx.begin(), idx.end(), [&](std::uint32_t a, std::uint32_t b) {
    for (std::size_t l = 0; l < depth; ++l) {
      const int c = CompareKeys(keys[l][a], keys[l][b]);
      if (c != 0) return levels_[l].ascending ? c < 0 : c > 0;
    }
    return false;
  });
  // The grouped order becomes the grid's order and stays when the grouping ends.
  order_ = idx;
  std::vector<std::size_t> open(depth, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t r = idx[i];
    // `from` is the outermost level whose key differs from the row before; groups open from there
    // inward. With levels city and year, (Oslo, 2020), (Oslo, 2021), (Rome, 2021) opens two
    // groups, then one, then two: the last year is the same, but its city is new.
    std::size_t from = depth;
    if (i == 0) {
      from = 0;
    } else {
      for (std::size_t l = 0; l < depth; ++l)
        if (CompareKeys(keys[l][r], keys[l][idx[i - 1]]) != 0) {
          from = l;
          break;
        }
    }
    for (std::size_t l = from; l < depth; ++l) {
      Group g;
      const Column& c = columns_[cols[l]];
      g.columnKey = c.key;
      const std::size_t f = FieldOf(cols[l]);
      g.value = f == kNoField ? com::Variant() : src->Value(r, f);
      // Value and text come from the group's first row. Text keys ignore case, so "ada" and "Ada"
      // share a group that shows whichever comes first.
      const ValueItem* item = c.values.Find(g.value);
      g.text = item ? SafeText(item->display) : SafeText(g.value);
      // An index into order_, not a record number.
      g.firstRow = i;
      g.level = static_cast<std::int32_t>(l + 1);
      // The outer level is handled first, so open[l - 1] is already the group this one belongs to.
      g.parent = l == 0 ? -1 : static_cast<std::int64_t>(open[l - 1]);
      groups_.push_back(std::move(g));
      open[l] = groups_.size() - 1;
      if (l > 0) groups_[open[l - 1]].children.push_back(open[l]);
    }
    // A row counts at each level, so an outer group's count includes its inner groups' rows.
    for (std::size_t l = 0; l < depth; ++l) groups_[open[l]].rowCount++;
  }
  LayOut();
  selected_.clear();
  current_ = -1;
  Changed(true);
}

// Builds the list of view rows from groups_ and order_. It starts with the outermost groups only,
// as LayOutGroup reaches the others through their parents.
void Grid::LayOut() {
  layout_.clear();
  layout_.reserve(order_.size() + groups_.size() * (footers_ ? 2 : 1));
  const std::size_t depth = levels_.size();
  for (std::size_t g = 0; g < groups_.size(); ++g)
    if (groups_[g].parent < 0) LayOutGroup(g, depth);
}

void Grid::LayOutGroup(std::size_t index, std::size_t depth) {
  const Group& g = groups_[index];
  // Entries of zero or more are records, negative ones group rows: group 0 has heading -1 and
  // footer -2, group 1 has -3 and -4.
  layout_.push_back(-1 - 2 * static_cast<std::int64_t>(index));
  // A collapsed group is its heading alone, without a footer.
  if (!g.expanded) return;
  // Records are listed only by the innermost level; an outer group lists its children, or its rows
  // would appear twice.
  if (static_cast<std::size_t>(g.level) == depth) {
    for (std::size_t i = g.firstRow; i < g.firstRow + g.rowCount; ++i) layout_.push_back(order_[i]);
  } else {
    for (std::size_t child : g.children) LayOutGroup(child, depth);
  }
  if (HasFooter(index)) layout_.push_back(-2 - 2 * static_cast<std::int64_t>(index));
}

// ---- selection, scrolling ----

void Grid::SetCurrentRow(std::int64_t position) {
  // Stored even for a group row or an empty position; the data source moves only when there is a
  // record.
  current_ = position;
  if (auto rec = RecordAt(position)) {
    if (dataMode_ == 0 && bound_) bound_->Position(*rec);
  }
  Changed(false);
}

void Grid::ClearSelection() {
  selected_.clear();
  Changed(false);
  if (selectionListener_ && !selectionQuiet_) selectionListener_();
}

// Adds to the selection, both ends included and in either order. The range is checked before
// anything is inserted, so a refused call changes nothing.
void Grid::SelectRange(std::int64_t from, std::int64_t to) {
  if (to < from) std::swap(from, to);
  const std::int64_t last = static_cast<std::int64_t>(TotalRowCount()) - 1;
  if (from < headingRows_ || to > last)
    throw com::ComError(com::DISP_E_BADINDEX, "Grid", "There is no row at that position.");
  for (std::int64_t p = from; p <= to; ++p) selected_.insert(p);
  Changed(false);
  if (selectionListener_ && !selectionQuiet_) selectionListener_();
}

bool Grid::RowVisible(std::int64_t position) const {
  return position >= top_ && position < top_ + visible_ && position < static_cast<std::int64_t>(TotalRowCount());
}

void Grid::Scroll(std::int64_t rows) {
  // The last row is raised to the first data position for an empty grid, because std::clamp needs
  // its lower bound not to exceed the upper.
  const std::int64_t last = std::max<std::int64_t>(headingRows_, static_cast<std::int64_t>(TotalRowCount()) - 1);
  top_ = std::clamp<std::int64_t>(top_ + rows, headingRows_, last);
  Changed(false);
}

// Takes over what the page says it shows, which RowVisible then relies on. The page already has
// this state, so nothing is sent back.
void Grid::ReportView(std::int64_t top, std::int64_t visible) {
  top_ = std::max<std::int64_t>(headingRows_, top);
  visible_ = std::max<std::int64_t>(1, visible);
}

// ---- drawing ----

void Grid::SetRedraw(bool on) {
  redraw_ = on;
  // Changes made while drawing was off go out as one patch.
  if (on && pending_) Changed(pendingRows_);
}

void Grid::SetEnabled(bool on) {
  enabled_ = on;
  Changed(false);
}

void Grid::Refresh() { Changed(true); }

// Start afresh after the source or its rows change: order, groups, selection and measured heights
// refer to the old rows. The grouping levels stay and are applied to the new rows.
void Grid::Rebuild() {
  order_.clear();
  layout_.clear();
  groups_.clear();
  selected_.clear();
  current_ = -1;
  top_ = headingRows_;
  fitHeights_.clear();
  fitFrom_ = fitTo_ = -1;
  if (!levels_.empty()) {
    Regroup();
    return;
  }
  Changed(true);
}

// Each change to the model ends here. Changes to the rows raise the version, even while nothing is
// sent, so heights and windows of an earlier version can be told apart.
void Grid::Changed(bool rowsChanged) {
  if (rowsChanged) {
    ++version_;
    pendingRows_ = true;
  }
  if (!redraw_ || !view_) {
    pending_ = true;
    return;
  }
  // Both flags are cleared before the call, so a change made during it is not forgotten
  // afterwards.
  pending_ = false;
  pendingRows_ = false;
  view_->GridPatch(ModelJson());
}

// The whole model except the cells, which the page fetches through WindowJson. Row numbers in it
// are view rows from 0, so headingRows_ is taken off each position, and a negative current row
// means none.
std::string Grid::ModelJson() const {
  std::string j = "{\"model\":{\"columns\":[";
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    if (i) j += ',';
    j += "{\"key\":" + Json(c.key) + ",\"caption\":" + Json(c.caption) + ",\"width\":" + std::to_string(Pixels(c.width)) +
         ",\"hidden\":" + (c.hidden ? "true" : "false") + ",\"align\":" + std::to_string(c.alignment) +
         ",\"sort\":" + std::to_string(c.sortIndicator) + (c.hand ? ",\"hand\":true" : "") +
         (rowsGrow_ && c.growsRow ? ",\"grow\":true}" : "}");
  }
  j += "],\"rows\":" + std::to_string(ViewRowCount());
  if (fitFrom_ >= 0) j += ",\"fit\":[" + std::to_string(fitFrom_) + "," + std::to_string(fitTo_) + "]";
  j += HeightsJson();
  j += ",\"heading\":" + std::string(headingRows_ > 0 ? "true" : "false");
  j += ",\"headingHeight\":" + std::to_string(Pixels(headingHeight_));
  // At least one pixel, however small the height.
  j += ",\"rowHeight\":" + std::to_string(std::max(1L, Pixels(defaultRowHeight_)));
  j += ",\"version\":" + std::to_string(version_);
  j += ",\"top\":" + std::to_string(top_ - headingRows_);
  j += ",\"current\":" + std::to_string(current_ - headingRows_);
  j += ",\"selected\":[";
  bool first = true;
  std::size_t shown = 0;
  for (auto p : selected_) {
    if (++shown > 10000) break;  // the renderer marks what it shows; a huge selection stays here
    if (!first) j += ',';
    first = false;
    j += std::to_string(p - headingRows_);
  }
  j += "],\"enabled\":" + std::string(enabled_ ? "true" : "false");
  j += ",\"wrap\":" + std::string(wordWrap_ ? "true" : "false");
  j += ",\"groupBox\":" + Json(groupKey_.empty() ? groupBoxText_ : std::string());
  j += ",\"levels\":" + std::to_string(levels_.size());
  j += ",\"styles\":{";
  first = true;
  for (const auto& [k, v] : styles_) {
    if (!first) j += ',';
    first = false;
    j += Json(k) + ":" + Json(v);
  }
  j += "}}}";
  return j;
}

// Lists the heights set by hand as pairs of view row and pixels: 450 twips on view row 2 give
// [2,30]. Measured heights are not included.
std::string Grid::HeightsJson() const {
  if (rowHeights_.empty()) return {};
  std::vector<std::pair<std::size_t, double>> rows;  // view row, twips
  // Here view row and record are the same number, so only the heights that are set need visiting,
  // not each row.
  if (groupKey_.empty() && order_.empty()) {
    for (const auto& [rec, twips] : rowHeights_)
      if (rec < DataRowCount()) rows.emplace_back(rec, twips);
    std::sort(rows.begin(), rows.end());
  } else {
    const std::size_t n = ViewRowCount();
    for (std::size_t vi = 0; vi < n; ++vi)
      if (auto rec = RecordAt(static_cast<std::int64_t>(vi) + headingRows_)) {
        auto it = rowHeights_.find(*rec);
        if (it != rowHeights_.end()) rows.emplace_back(vi, it->second);
      }
  }
  std::string j = ",\"heights\":[";
  for (std::size_t i = 0; i < rows.size(); ++i)
    j += (i ? ",[" : "[") + std::to_string(rows[i].first) + "," + std::to_string(std::max(1L, Pixels(rows[i].second))) + "]";
  return j + "]";
}

// One cell per column, hidden ones included, so the result can be indexed by column. Empty when
// the position is no group row or no function supplies the cells.
std::vector<Grid::GroupCell> Grid::GroupRowCells(std::int64_t position) const {
  const auto group = GroupIndexAt(position);
  if (!group || !groupCells_) return {};
  std::vector<GroupCell> cells(columns_.size());
  groupCells_(*group, RowKind(position) == kRowGroupFooter, cells);
  return cells;
}

// The cells of a range of view rows, as the page asks for them. A range beyond the end is cut: of
// 50 rows, 20 from row 45 on give rows 45 to 49.
std::string Grid::WindowJson(std::int64_t first, std::int64_t count) const {
  const auto total = static_cast<std::int64_t>(ViewRowCount());
  first = std::clamp<std::int64_t>(first, 0, total);
  const std::int64_t last = std::min<std::int64_t>(total, first + std::max<std::int64_t>(0, count));
  std::string j;
  j.reserve(static_cast<std::size_t>(last - first) * 32 * (columns_.size() + 1) + 64);
  j += "{\"first\":" + std::to_string(first) + ",\"version\":" + std::to_string(version_) + ",\"rows\":[";
  const RowSource* src = Source();
  std::vector<std::size_t> fields(columns_.size());
  // Each column's field is looked up once per window instead of once per cell.
  for (std::size_t c = 0; c < columns_.size(); ++c) fields[c] = FieldOf(c);
  for (std::int64_t vi = first; vi < last; ++vi) {
    const std::int64_t pos = vi + headingRows_;
    if (vi != first) j += ',';
    if (auto gi = GroupIndexAt(pos)) {
      const Group& g = groups_[*gi];
      const bool footer = RowKind(pos) == kRowGroupFooter;
      // A heading shows its text and count, as in "Oslo (3)". "f" marks a footer, and "x" is
      // written only for a collapsed group.
      j += "{\"g\":" + Json(footer ? std::string() : g.text + " (" + std::to_string(g.rowCount) + ")") +
           ",\"l\":" + std::to_string(g.level) + (footer ? ",\"f\":1" : "") + (g.expanded ? "" : ",\"x\":0");
      if (groupCells_) {
        const std::vector<GroupCell> cells = GroupRowCells(pos);
        j += ",\"c\":[";
        for (std::size_t c = 0; c < cells.size(); ++c) {
          if (c) j += ',';
          // Hidden columns keep their place as null, so the page can match cells to columns by
          // index.
          if (columns_[c].hidden) j += "null";
          else if (cells[c].align == 0) j += Json(cells[c].text);
          else j += "{\"t\":" + Json(cells[c].text) + ",\"a\":" + std::to_string(cells[c].align) + "}";
        }
        j += "]";
      }
      j += "}";
      continue;
    }
    // The position lies within the view and is no group row, so it has a record.
    const std::size_t rec = *RecordAt(pos);
    j += "{\"c\":[";
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (c) j += ',';
      const Column& col = columns_[c];
      if (col.hidden) {
        j += "null";
        continue;
      }
      const com::Variant v = fields[c] == kNoField ? com::Variant() : src->Value(rec, fields[c]);
      std::string text;
      if (col.format) {
        text = col.format(v);
      } else if (const ValueItem* item = col.values.Find(v)) {
        text = SafeText(item->display);
      } else {
        text = SafeText(v);
      }
      // Plain text goes out as a bare string; markup goes out as an object with "h", after
      // SanitizeHtml or LinkMarkup has built it.
      switch (col.markup) {
        case CellMarkup::kText: j += Json(text); break;
        case CellMarkup::kHtml: j += "{\"h\":" + Json(SanitizeHtml(text)) + "}"; break;
        case CellMarkup::kLink: {
          // A link takes its colour from the cell's tag when that is a string; otherwise the
          // colour is empty and LinkMarkup uses its default.
          auto it = tags_.find(CellKey(rec, c));
          const std::string colour = it != tags_.end() && it->second.IsString() ? it->second.RawString() : std::string();
          j += "{\"h\":" + Json(LinkMarkup(colour, text)) + "}";
          break;
        }
      }
    }
    j += "]}";
  }
  j += "]}";
  // The cursor is put back once, after all the rows have been read.
  KeepCursor();
  return j;
}

}  // namespace grid
