// The grid model: columns (key, caption, data field, width in twips, value list, sort
// indicator), rows from a `RowSource` in a view order of their own (sorted, grouped), the
// heading row, selection and the current row, the first row in view, and the redraw switch.
// A grid never draws: it tells its `GridView` what changed (a model patch as JSON) and
// answers a window of rows (`WindowJson`) when the page's renderer asks for the rows it
// shows, so a list of a million rows never crosses to the page as a whole.
//
// Row positions are the grid's own: with a heading row, position 0 is the heading and the
// first data row is position 1; without one, the first data row is position 0. With group
// columns (one or more nested levels), a group row (kind 1) stands before the rows of each
// group value and, when the grid shows group footers, a footer row (kind 2) after them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "com/strings.h"
#include "com/variant.h"
#include "grid/source.h"

namespace grid {

// What lies under a point of the grid (the renderer works it out and sends it with each
// gesture).
enum Area : std::int32_t {
  kAreaNone = 0,
  kAreaHeading = 1,
  kAreaGroupRow = 2,
  kAreaCell = 3,
  kAreaGroupBox = 5,
  kAreaEmpty = 6,
};

// How a column's cells reach the page.
enum class CellMarkup { kText, kHtml, kLink };

struct ValueItem {
  com::Variant value;
  com::Variant display;  // the text shown; may be Null
};

// A column's coded values (value → display text), found by value.
class ValueList {
 public:
  void Add(const com::Variant& value, const com::Variant& display);
  const ValueItem* Find(const com::Variant& value) const;
  // Items from a list's text form: pieces split at ";", each "value=display" (the value a whole
  // number) or a display text whose value is the piece's position (from 0). Blank pieces are
  // skipped but keep their position; pieces are not trimmed. A value that is not a number
  // raises, with the items before it added.
  void AddFromText(std::string_view text);
  std::size_t Count() const { return items_.size(); }
  const std::vector<ValueItem>& Items() const { return items_; }
  void Clear();

 private:
  std::vector<ValueItem> items_;
  std::unordered_map<std::string, std::size_t> index_;  // value's text → item
};

struct Column {
  std::string key, caption, dataField;
  bool hidden = false;
  double width = 1440;          // twips
  std::int32_t dataType = 8;    // an automation variant type
  std::int32_t alignment = 1;   // 1 left, 2 centre, 3 right
  std::int32_t sortIndicator = 0;  // 0 none, 1 ascending, 2 descending
  std::int32_t sortType = 0;       // 1: by display text
  std::int32_t controlKind = 0;    // 3 and 4 carry a value list
  bool showButton = false;
  std::int32_t drawStage = 0;      // the owner draws cells of a non-zero stage itself
  com::Variant tag;
  ValueList values;
  CellMarkup markup = CellMarkup::kText;
  bool hand = false;  // the pointer shows a hand over the column's data cells (cells that report clicks)
  // While the grid's rows grow (`SetRowsGrow`), the column's cells give their rows the height
  // their wrapped content needs at the column's width.
  bool growsRow = false;
  // Turns a cell value into its text; unset: the value's display text (through the value list).
  std::function<std::string(const com::Variant&)> format;
  // The text a sort by display text (sort type 1) compares, without regard to case, for a cell
  // value and the column's value list; unset: a Null or empty value, and an item of the list
  // without a display text, read as one blank.
  std::function<std::string(const com::Variant& value, const ValueList& values)> sortText;
};

struct Group {
  std::string columnKey;
  com::Variant value;
  std::string text;
  // Into the data rows in group order (`DataRecord`): every row of the group's sub-groups too.
  std::size_t firstRow = 0, rowCount = 0;
  std::int32_t level = 1;            // 1 is the outermost grouping
  std::int64_t parent = -1;          // index into Groups(); -1 on the outermost level
  std::vector<std::size_t> children; // the sub-groups directly under this one, in order
  bool expanded = true;              // a collapsed group shows its heading row only
};

// Row kinds of a position.
enum RowKind : std::int32_t { kRowNone = -1, kRowData = 0, kRowGroupHeading = 1, kRowGroupFooter = 2 };

// What the grid tells the page (through the control that owns it).
class GridView {
 public:
  virtual ~GridView() = default;
  virtual void GridPatch(const std::string& json) = 0;
};

struct SortKey;  // grid.cpp

class Grid {
 public:
  Grid();
  ~Grid();

  void SetView(GridView* view) { view_ = view; }

  // ---- data ----
  // Bound mode (0): rows come from the record set. Nothing unbinds and leaves no rows.
  void SetDataSource(const com::Variant& recordset);
  void SetDataSource(std::unique_ptr<RowSource> source);
  void ClearDataSource();
  bool HasDataSource() const { return bound_ != nullptr; }
  com::Variant DataSource() const;
  std::int32_t DataMode() const { return dataMode_; }
  void SetDataMode(std::int32_t mode);
  // Virtual rows: `count` rows whose cells the fetch function set with `SetDataSource`'s owner
  // gives through `GiveVirtualValue` when the grid first reads them (see VirtualRows). The
  // fields are the columns' data fields (their keys where they have none).
  void SetVirtualFetch(VirtualRows::Fetch fetch) { virtualFetch_ = std::move(fetch); }
  void SetVirtualRows(std::size_t count);
  bool GiveVirtualValue(std::size_t row, std::string_view column, const com::Variant& value);
  bool IsVirtual() const { return virtual_ != nullptr; }
  // Unbound mode (1): rows added by the caller.
  std::size_t AddRow(const com::Variant& rowData = {});
  void RemoveAllRows();
  const RowSource* Source() const;

  // ---- columns ----
  Column& AddColumn(std::string key);
  void RemoveAllColumns();
  std::size_t ColumnCount() const { return columns_.size(); }
  Column& ColumnAt(std::size_t index) { return columns_.at(index); }
  const Column& ColumnAt(std::size_t index) const { return columns_.at(index); }
  Column* FindColumn(std::string_view key);
  std::optional<std::size_t> ColumnIndex(std::string_view key) const;
  // After the caller changed columns directly: the renderer gets the new layout.
  void ColumnsChanged();

  // ---- rows and positions ----
  std::int32_t HeadingRows() const { return headingRows_; }
  void SetHeadingRows(std::int32_t rows);
  std::size_t DataRowCount() const;              // records, without group rows
  std::size_t ViewRowCount() const;              // data rows and group rows
  std::size_t TotalRowCount() const { return ViewRowCount() + static_cast<std::size_t>(headingRows_); }
  bool IsHeading(std::int64_t position) const { return position >= 0 && position < headingRows_; }
  // The record behind a position, or nullopt for a heading, a group row or out of range.
  std::optional<std::size_t> RecordAt(std::int64_t position) const;
  // The group a group row (heading or footer) stands for, or nullptr.
  const Group* GroupAt(std::int64_t position) const;
  // Its index into Groups(), or nullopt.
  std::optional<std::size_t> GroupIndexAt(std::int64_t position) const;
  // Every group of every level, each followed by its sub-groups (depth first).
  const std::vector<Group>& Groups() const { return groups_; }
  std::int32_t RowKind(std::int64_t position) const;
  // The record of the i-th data row in the grid's order (sorted and grouped, collapsed
  // groups included), and a record's cell; for walking a group's rows.
  std::size_t DataRecord(std::size_t index) const { return Record(index); }
  // The position that shows a record, or -1 (a closed group's row, or no such record).
  std::int64_t PositionOf(std::size_t record) const;
  com::Variant RecordValue(std::size_t record, std::size_t column) const;
  // Changes whenever the rows, their order or their grouping change.
  std::uint64_t Version() const { return version_; }

  // ---- cells ----
  com::Variant CellValue(std::int64_t position, std::size_t column) const;
  // Unbound rows only; a value of a grouping column regroups the rows.
  bool SetCellValue(std::int64_t position, std::size_t column, const com::Variant& value);
  // The display text: the column's formatter, else the value list's display text, else the value.
  std::string CellText(std::int64_t position, std::size_t column) const;
  com::Variant CellTag(std::int64_t position, std::size_t column) const;
  void SetCellTag(std::int64_t position, std::size_t column, const com::Variant& tag);
  com::Variant RowData(std::int64_t position) const;
  void SetRowData(std::int64_t position, const com::Variant& value);
  double RowHeight(std::int64_t position) const;
  void SetRowHeight(std::int64_t position, double twips);
  double DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(double twips);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  // Rows that grow to their content. The page lays the content out and measures it (it is the
  // one that draws HTML); what it measured comes back through `ReportRowHeights`, and
  // `RowHeight` answers it. A row that grows takes its measured height, lower than the default
  // too; a row fitted to every shown cell is never lower than the default.
  // Positions `from` .. `to` fit the content of every shown cell (until the rows change).
  void FitRowHeights(std::int64_t from, std::int64_t to);
  // While on, every data row fits the content of the columns that grow rows (`growsRow`),
  // measured again when the rows, the column widths or the default height change.
  void SetRowsGrow(bool on);
  bool RowsGrow() const { return rowsGrow_; }
  // The page's measurements: the heights in pixels of the view rows from `first` on, laid out
  // for the rows of `version` (a report for rows that have changed since is dropped).
  void ReportRowHeights(std::uint64_t version, std::int64_t first, const std::vector<double>& pixels);

  // ---- sort and groups ----
  // Sorts the data rows by one column (order 1 ascending, 2 descending; sort type 1 compares
  // display texts without regard to case, null as one blank); a stable sort. Sets that
  // column's indicator and clears the others'.
  void Sort(std::string_view key, std::int32_t order, std::int32_t sortType);
  // Sorts by every column whose indicator is not 0, in column order.
  void SortByIndicators();
  // Groups the rows by one column (one level, replacing any grouping); an empty key removes
  // the grouping.
  void GroupBy(std::string_view key, bool ascending = true, std::int32_t sortType = 0);
  // Adds a grouping level inside the present ones; raises for an unknown column. A level with
  // `footer` shows a footer row after each of its groups even while GroupFooters is off.
  void AddGroup(std::string_view key, bool ascending = true, std::int32_t sortType = 0, bool footer = false);
  // The outermost grouping column's key (empty: no grouping), and every level's.
  const std::string& GroupColumn() const { return groupKey_; }
  std::vector<std::string> GroupColumns() const;
  // A footer row after each group's rows, on every level (off at first).
  bool GroupFooters() const { return footers_; }
  void SetGroupFooters(bool on);
  // Whether the group (an index into Groups()) shows a footer row: every group while
  // GroupFooters is on, else those of a level added with a footer of its own.
  bool HasFooter(std::size_t group) const;
  void SetGroupExpanded(std::size_t group, bool expanded);
  // The texts a group row shows under the columns (the report grid's totals): called for the
  // group rows of a window; `cells` has one entry per column, empty by default, each with its
  // alignment (0: the column's, else 1 left, 2 centre, 3 right).
  struct GroupCell {
    std::string text;
    std::int32_t align = 0;
  };
  using GroupCells = std::function<void(std::size_t group, bool footer, std::vector<GroupCell>& cells)>;
  void SetGroupCells(GroupCells cells) { groupCells_ = std::move(cells); }
  // What the group row at `position` shows under the columns, one entry per column; empty when
  // the position is no group row or the grid has no owner for these texts.
  std::vector<GroupCell> GroupRowCells(std::int64_t position) const;
  // Called before (false) and after (true) a sort on a column.
  void SetSortListener(std::function<void(bool after, std::size_t column)> listener) { sortListener_ = std::move(listener); }
  // Asked before every sort on a column, whoever asks for it; true cancels the sort: the rows
  // keep their order and no sort listener hears of it.
  void SetSortVeto(std::function<bool()> veto) { sortVeto_ = std::move(veto); }

  // ---- selection, current row, scrolling ----
  std::int64_t CurrentRow() const { return current_; }
  void SetCurrentRow(std::int64_t position);
  const std::set<std::int64_t>& SelectedRows() const { return selected_; }
  void ClearSelection();
  void SelectRange(std::int64_t from, std::int64_t to);
  // Called after the selected rows changed (cleared or a range added), unless quiet.
  void SetSelectionListener(std::function<void()> listener) { selectionListener_ = std::move(listener); }
  void SetSelectionQuiet(bool quiet) { selectionQuiet_ = quiet; }
  std::int64_t TopRow() const { return top_; }     // first position in view
  std::int64_t VisibleRows() const { return visible_; }
  bool RowVisible(std::int64_t position) const;
  void Scroll(std::int64_t rows);
  // The renderer reports what it shows.
  void ReportView(std::int64_t top, std::int64_t visible);

  // ---- drawing ----
  bool Redraw() const { return redraw_; }
  void SetRedraw(bool on);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  void Refresh();
  std::string GroupBoxText() const { return groupBoxText_; }
  void SetGroupBoxText(std::string text) { groupBoxText_ = std::move(text); }

  // ---- what the renderer reads ----
  // The layout: columns, counts, heights (pixels), heading, flags and a version that changes
  // whenever rows the page keeps are no longer valid.
  std::string ModelJson() const;
  // Rows `first` .. `first + count - 1` of the view (grid positions after the heading rows),
  // each with its position, its cells' texts (or markup) and its selected and current marks.
  std::string WindowJson(std::int64_t first, std::int64_t count) const;

  // Layout files and styles (our own format; see layout.h).
  std::map<std::string, std::string>& Styles() { return styles_; }
  const std::map<std::string, std::string>& Styles() const { return styles_; }
  double HeadingHeight() const { return headingHeight_; }
  void SetHeadingHeight(double twips);

 private:
  struct Extra {
    com::Variant tag;
    bool hasText = false;
  };
  std::size_t FieldOf(std::size_t column) const;  // npos when the column has no field
  std::optional<std::size_t> ViewIndex(std::int64_t position) const;
  std::size_t Record(std::size_t viewIndex) const { return order_.empty() ? viewIndex : order_[viewIndex]; }
  void Rebuild();       // after the rows or their order changed
  void Regroup();       // orders the rows by the grouping levels and lays the groups out
  void LayOut();        // the view entries from the groups (expansion, footers)
  void LayOutGroup(std::size_t group, std::size_t levels);
  // Reading cells moves a bound record set; this puts it back on the current row.
  void KeepCursor() const;
  void Changed(bool rowsChanged);
  // The heights set by hand, for the page: ",\"heights\":[[view row, pixels], …]", or nothing.
  std::string HeightsJson() const;
  std::uint64_t CellKey(std::size_t record, std::size_t column) const { return (static_cast<std::uint64_t>(record) << 16) | column; }
  std::string SortKeyText(std::size_t record, std::size_t column, std::int32_t sortType) const;
  // What a sort or a grouping compares for a cell: its display text for sort type 1, else its
  // value (numbers, dates and amounts as numbers, before texts).
  SortKey CellSortKey(std::size_t record, std::size_t column, std::int32_t sortType) const;
  int CompareRecords(std::size_t a, std::size_t b, std::size_t column, std::int32_t sortType) const;

  GridView* view_ = nullptr;
  std::vector<Column> columns_;
  std::unique_ptr<RowSource> bound_;
  std::unique_ptr<UnboundRows> unbound_;
  VirtualRows* virtual_ = nullptr;  // the bound source, when it is virtual rows
  VirtualRows::Fetch virtualFetch_;
  std::int32_t dataMode_ = 0;
  std::vector<std::uint32_t> order_;   // view index → record; empty: identity
  // With groups: view entries, a record, or (-1 - 2 × group index) for a group heading and
  // (-2 - 2 × group index) for its footer.
  std::vector<std::int64_t> layout_;
  std::vector<Group> groups_;
  struct Level {
    std::string key;
    bool ascending = true;
    std::int32_t sortType = 0;
    bool footer = false;
  };
  std::vector<Level> levels_;
  std::string groupKey_;
  bool footers_ = false;
  GroupCells groupCells_;
  std::function<void(bool, std::size_t)> sortListener_;
  std::function<bool()> sortVeto_;
  std::unordered_map<std::uint64_t, com::Variant> tags_;
  std::unordered_map<std::size_t, com::Variant> rowData_;
  std::unordered_map<std::size_t, double> rowHeights_;  // set by the caller (twips)
  std::unordered_map<std::size_t, double> fitHeights_;  // measured by the page (twips)
  bool rowsGrow_ = false;
  std::int64_t fitFrom_ = -1, fitTo_ = -1;  // view rows that fit every cell; -1: none
  std::int32_t headingRows_ = 1;
  double defaultRowHeight_ = 300, headingHeight_ = 325;
  bool wordWrap_ = false, redraw_ = true, enabled_ = true, pending_ = false, pendingRows_ = false;
  std::set<std::int64_t> selected_;
  std::int64_t current_ = -1, top_ = 0, visible_ = 20;
  std::uint64_t version_ = 1;
  std::string groupBoxText_ = "Drag a column header here to group by that column";
  std::map<std::string, std::string> styles_;
  std::function<void()> selectionListener_;
  bool selectionQuiet_ = false;
};

// A JSON string literal for the renderer.
std::string Json(std::string_view text);

}  // namespace grid
