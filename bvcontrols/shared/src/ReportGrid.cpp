// The report grid (ReportGrid.h): totals of group rows, group styles, open groups across a
// sort, the compare by display text, and the export.
#include "bvcontrols/ReportGrid.h"

#include <cmath>
#include <cstdio>

#include "ado/format.h"
#include "bvcontrols/DropdownControl.h"
#include "bvcontrols/ListSupport.h"
#include "bvcontrols/ReportTotals.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "grid/export.h"
#include "win/ui.h"
#include "xml/node_list.h"

namespace bvcontrols {

using com::Variant;

namespace {

std::string Attr(const xml::Node& node, const char* name) { return AttributeText(node, name); }

// A number as a spreadsheet reads it: invariant, up to 15 significant digits.
std::string Number(double d) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", d);
  return buffer;
}

}  // namespace

void RowBuffer::SetValue(std::int32_t row, const std::string& key, const Variant& value) {
  if (!grid_) throw com::ComError(com::E_FAIL, "RowBuffer", "The request this buffer answered is over.");
  if (row < first_ || row >= first_ + count_)
    throw com::ComError(com::DISP_E_BADINDEX, "RowBuffer", "Row " + std::to_string(row) + " was not asked for.");
  if (!grid_->GiveVirtualValue(static_cast<std::size_t>(row), key, value.Deref()))
    throw com::ComError(com::DISP_E_BADINDEX, "RowBuffer", "There is no column with the key '" + key + "'.");
}

const com::DispatchTable& RowBuffer::Table() const {
  static const auto table = com::DispatchTable::Build<RowBuffer>("RowBuffer")
      .Get("FirstRow", &RowBuffer::FirstRow)
      .Get("RowCount", &RowBuffer::RowCount)
      .Method("SetValue", &RowBuffer::SetValue)
      .Done();
  return table;
}

KXReportGrid::KXReportGrid() {
  grid_.SetGroupBoxText("Drag a column header here to group by that column");
  grid_.SetGroupCells([this](std::size_t group, bool footer, std::vector<grid::Grid::GroupCell>& cells) {
    GroupCells(group, footer, cells);
  });
  grid_.SetSortListener([this](bool after, std::size_t column) { OnSort(after, column); });
  // Virtual rows: the page fills each block of rows as the grid first needs it.
  grid_.SetVirtualFetch([this](std::size_t first, std::size_t count) {
    auto buffer = com::MakeObject<RowBuffer>(grid_, static_cast<std::int32_t>(first), static_cast<std::int32_t>(count));
    Variant arg{com::ComPtr<com::IDispatch>(buffer)};
    FireEvent("VirtualReadData2", std::span<Variant>(&arg, 1));
    buffer->Detach();
  });
  ApplyGroupStyles();
}

void KXReportGrid::ApplyGroupStyles() {
  auto& styles = grid_.Styles();
  // The grid's own look until the page changes it: the system's window, button and highlight
  // colours (group rows in button text on the button face), and a dark grey group box with
  // light text.
  const std::pair<const char*, std::int32_t> design[] = {
      {"style.gridbackground.back", SystemColor(5)}, {"style.heading.fore", SystemColor(18)},
      {"style.heading.back", SystemColor(15)},       {"style.grouprow.back", SystemColor(15)},
      {"style.groupfooter.fore", SystemColor(18)},   {"style.groupbybox.fore", SystemColor(15)},
      {"style.groupbybox.back", 0xA1A1A1},
      {"style.selection.fore", SystemColor(14)},     {"style.selection.back", SystemColor(13)}};
  for (const auto& [key, colour] : design) styles[key] = CssColor(colour);
  styles["style.groupbybox.padding"] = "4px";  // 65 twips
  // Group headings of every level in blue, not bold; the first level's stand out with a dark
  // rule when the report is grouped on two or more columns; first-level footers in grey.
  styles["style.groupheading.fore"] = "#0000FF";
  styles["style.groupheading.weight"] = "normal";
  styles["style.groupheading1.border"] = "#333333";
  styles["style.groupfooter.back"] = "#E0E0E0";
  styles["style.groupfooter1.fore"] = "#797979";
  styles["style.groupfooter1.weight"] = "normal";
}

void KXReportGrid::SetColumnInfo(const Variant& value) {
  const Variant& v = value.Deref();
  auto* node = v.IsObject() && !v.IsNothing() ? dynamic_cast<xml::Node*>(v.RawDispatch()) : nullptr;
  if (!node) throw com::ComError(com::DISP_E_TYPEMISMATCH, "KXReportGrid", "ColumnInfo takes an XML node.");
  auto doc = BuildTotals(*node);
  std::vector<TotalColumn> totals;
  auto items = doc->documentElement()->SelectNodes("total");
  for (std::int32_t i = 0; i < items->length(); ++i) {
    auto t = items->item(i);
    totals.push_back({Attr(*t, "column"), Attr(*t, "function"), Attr(*t, "type"), Attr(*t, "align")});
  }
  columnInfo_ = v;
  totalsDoc_ = doc;
  totals_ = std::move(totals);
  cachedVersion_ = 0;
  grid_.Refresh();
}

Variant KXReportGrid::ColumnInfo() const { return columnInfo_.IsEmpty() ? Variant::Nothing() : columnInfo_; }

void KXReportGrid::Recompute() {
  // A group's total is over its data rows; an outermost group with sub-groups combines the
  // results of the sub-groups directly under it (an average is the plain mean of theirs).
  const auto& groups = grid_.Groups();
  cache_.assign(groups.size(), std::vector<std::optional<double>>(totals_.size()));
  std::vector<TotalRow> rows;
  std::vector<std::optional<double>> parts;
  for (std::size_t t = 0; t < totals_.size(); ++t) {
    const auto column = grid_.ColumnIndex(totals_[t].column);
    if (!column) continue;  // a column the grid does not have gets no total
    for (std::size_t g = 0; g < groups.size(); ++g) {
      rows.clear();
      rows.reserve(groups[g].rowCount);
      for (std::size_t i = groups[g].firstRow; i < groups[g].firstRow + groups[g].rowCount; ++i)
        rows.push_back({kDataRow, grid_.RecordValue(grid_.DataRecord(i), *column)});
      cache_[g][t] = ComputeGroupTotal(rows, totals_[t].function);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (groups[g].level > 1 || groups[g].children.empty()) continue;
      parts.clear();
      for (std::size_t child : groups[g].children) parts.push_back(cache_[child][t]);
      cache_[g][t] = CombineSubgroupTotals(parts, totals_[t].function);
    }
  }
  cachedVersion_ = grid_.Version();
}

std::optional<double> KXReportGrid::GroupTotal(std::size_t group, const std::string& column) {
  if (cachedVersion_ != grid_.Version() || cache_.size() != grid_.Groups().size()) Recompute();
  if (group >= cache_.size()) return std::nullopt;
  for (std::size_t t = 0; t < totals_.size(); ++t)
    if (com::EqualsNoCase(totals_[t].column, column)) return cache_[group][t];
  return std::nullopt;
}

std::string KXReportGrid::GroupTotalText(std::size_t group, const std::string& column) {
  for (const auto& t : totals_)
    if (com::EqualsNoCase(t.column, column)) return FormatTotal(GroupTotal(group, column), t.type);
  return {};
}

void KXReportGrid::GroupCells(std::size_t group, bool footer, std::vector<grid::Grid::GroupCell>& cells) {
  // The totals stand in the group's footer row when it has one, else in its heading row; a
  // closed group's heading shows them too (its footer is closed with it).
  const bool closedHeading = !footer && !grid_.Groups()[group].expanded;
  if (footer != grid_.HasFooter(group) && !closedHeading) return;
  for (const auto& t : totals_) {
    const auto column = grid_.ColumnIndex(t.column);
    if (!column || grid_.ColumnAt(*column).hidden) continue;
    const std::int32_t align = com::EqualsNoCase(t.align, "left") ? 1 : com::EqualsNoCase(t.align, "center") ? 2 : 3;
    cells[*column] = {GroupTotalText(group, t.column), align};
  }
}

double KXReportGrid::GetPrintScale() const {
  double widths = 0;
  for (std::size_t c = 0; c < grid_.ColumnCount(); ++c) widths += grid_.ColumnAt(c).width;
  return widths > 0 ? paperWidth_ / widths : 1.0;
}

void KXReportGrid::PrintGroupRow(std::int64_t position, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                 const Variant& canvas) {
  auto group = grid_.GroupIndexAt(position);
  if (!group || !canvas.Deref().IsObject()) return;
  std::vector<grid::Grid::GroupCell> cells(grid_.ColumnCount());
  GroupCells(*group, grid_.RowKind(position) == grid::kRowGroupFooter, cells);
  const double scale = GetPrintScale();
  // Each column's left edge on the grid, in twips: the widths of the shown columns before it.
  std::vector<double> lefts(grid_.ColumnCount());
  double left = 0;
  for (std::size_t c = 0; c < grid_.ColumnCount(); ++c) {
    lefts[c] = left;
    if (!grid_.ColumnAt(c).hidden) left += grid_.ColumnAt(c).width;
  }
  // The totals are drawn in the order of the totals document; a failure ends the row there.
  for (const auto& t : totals_) {
    const auto c = grid_.ColumnIndex(t.column);
    if (!c || cells[*c].text.empty()) continue;
    const std::string& text = cells[*c].text;
    const double columnLeft = lefts[*c], columnRight = columnLeft + grid_.ColumnAt(*c).width;
    const double width = com::Call(canvas.Deref(), "TextWidth", text).ToDouble();
    double x = 0;
    switch (cells[*c].align) {
      case 1: x = columnLeft + printOffset_ + 50; break;
      case 2: x = (columnLeft + columnRight) / 2 + printOffset_; break;
      default: x = columnRight - width + printOffset_ - 50; break;
    }
    double x2 = std::nearbyint(x) + 110;  // to the nearest, halves to even
    if (scalingMode_ == 1) x2 = std::nearbyint(x2 * scale);
    const auto x2i = static_cast<std::int32_t>(x2);
    com::Call(canvas.Deref(), "DrawText", text, x2i, top + 1, (right - 2) - x2i, (bottom - 1) - (top + 1));
  }
}

void KXReportGrid::OnSort(bool after, std::size_t column) {
  // A sort on the first grouping column keeps the open headings of every level open (and
  // closed ones closed), known by their text.
  if (grid_.Groups().empty()) return;
  const bool sameKey = com::EqualsNoCase(grid_.GroupColumn(), grid_.ColumnAt(column).key);
  if (!after) {
    expandedHeadings_.clear();
    if (!sameKey) return;
    for (const auto& g : grid_.Groups())
      if (g.expanded) expandedHeadings_.insert(g.text);
    return;
  }
  if (sameKey) {
    const auto& groups = grid_.Groups();
    for (std::size_t g = 0; g < groups.size(); ++g) grid_.SetGroupExpanded(g, expandedHeadings_.count(groups[g].text) > 0);
  }
  grid_.Refresh();
}

void KXReportGrid::OnHeadClick(std::int32_t column) {
  if (column < 0 || static_cast<std::size_t>(column) >= grid_.ColumnCount()) return;
  const grid::Column& c = grid_.ColumnAt(static_cast<std::size_t>(column));
  grid_.Sort(c.key, c.sortIndicator == 1 ? 2 : 1, 1);  // by what the cells show
}

void KXReportGrid::OnGroupBy(const std::string& key) {
  for (const auto& level : grid_.GroupColumns())
    if (com::EqualsNoCase(level, key)) return;  // already a level
  if (grid_.FindColumn(key)) grid_.AddGroup(key, true, 1);
}

std::int16_t KXReportGrid::CompareCells(std::int64_t row1, std::size_t column1, std::int64_t row2,
                                        std::size_t column2) const {
  return CompareCellTexts(grid_, row1, column1, row2, column2);
}

std::vector<KXReportGrid::ExportRow> KXReportGrid::ExportRows() {
  std::vector<std::size_t> visible;
  for (std::size_t c = 0; c < grid_.ColumnCount(); ++c)
    if (!grid_.ColumnAt(c).hidden) visible.push_back(c);
  auto typeCode = [&](std::size_t column) {
    const grid::Column& c = grid_.ColumnAt(column);
    if (columnInfo_.IsObject()) {
      auto* info = dynamic_cast<xml::Node*>(columnInfo_.RawDispatch());
      auto items = info ? info->SelectNodes("column") : nullptr;
      for (std::int32_t i = 0; items && i < items->length(); ++i)
        if (Attr(*items->item(i), "field") == c.key) return Attr(*items->item(i), "type");
    }
    return std::to_string(c.dataType);
  };
  std::vector<std::string> types;
  for (auto c : visible) types.push_back(typeCode(c));
  auto functionOf = [&](std::size_t column) {
    for (const auto& t : totals_)
      if (t.column == grid_.ColumnAt(column).key) return com::AsciiLower(t.function);
    return std::string();
  };
  std::vector<ExportRow> out;
  const auto total = static_cast<std::int64_t>(grid_.TotalRowCount());
  for (std::int64_t p = 0; p < total; ++p) {
    ExportRow row{p, std::vector<ExportCell>(visible.size())};
    auto& cells = row.cells;
    auto text = [](std::string t, bool bold = false) { return ExportCell{ExportCell::kText, std::move(t), 0, bold}; };
    auto number = [](double d, bool bold = false) { return ExportCell{ExportCell::kNumber, {}, d, bold}; };
    if (grid_.IsHeading(p)) {
      for (std::size_t i = 0; i < visible.size(); ++i) cells[i] = text(grid_.ColumnAt(visible[i]).caption, true);
      out.push_back(std::move(row));
      continue;
    }
    switch (grid_.RowKind(p)) {
      case grid::kRowData:
        row.tolerant = true;
        for (std::size_t i = 0; i < visible.size(); ++i) {
          const std::string cell = grid_.CellText(p, visible[i]);
          const std::string& type = types[i];
          double n = 0, days = 0;
          // Every visible cell is written; one that holds nothing readable gets an empty value.
          cells[i].kind = ExportCell::kBlank;
          if (type == "6" || type == "3" || type == "5") {
            cells[i].numeric = true;
            if (com::ParseNumber(cell, n)) cells[i] = ExportCell{ExportCell::kNumber, {}, n, false, true};
          } else if (type == "7") {
            if (com::ParseDate(cell, days)) cells[i] = text(ado::Format(Variant(com::Date{days}), "Short Date"));
          } else {
            cells[i] = text(cell);
          }
        }
        break;
      case grid::kRowGroupHeading: {
        const grid::Group& g = *grid_.GroupAt(p);
        if (!cells.empty()) {
          const grid::Column* c = grid_.FindColumn(g.columnKey);
          // The whole report's group (a "blank" column) shows its text alone.
          const bool wholeReport = com::EqualsNoCase(g.columnKey, "blank");
          row.tolerant = !wholeReport;
          cells[0] = text(wholeReport || !c ? g.text : c->caption + " : " + g.text, true);
        }
        break;
      }
      case grid::kRowGroupFooter: {
        row.tolerant = true;
        const std::size_t group = *grid_.GroupIndexAt(p);
        for (std::size_t i = 0; i < visible.size(); ++i) {
          const std::string f = functionOf(visible[i]);
          if (f != "sum" && f != "count") continue;
          if (const auto value = GroupTotal(group, grid_.ColumnAt(visible[i]).key)) {
            cells[i] = number(*value, true);
            cells[i].numeric = true;
          }
        }
        break;
      }
      default: continue;
    }
    out.push_back(std::move(row));
  }
  return out;
}

std::string KXReportGrid::ExportText() {
  std::string out;
  for (const ExportRow& row : ExportRows()) {
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const ExportCell& c = row.cells[i];
      out += (i ? "," : "") + grid::CsvField(c.kind == ExportCell::kNumber ? Number(c.number) : c.text);
    }
    out += "\r\n";
  }
  return out;
}

// The workbook is built by the spreadsheet component, created by its ProgID for each export
// and called by member name: the sheet's cells get their values (a date as its short-date
// text), numbers their type and headings and totals bold; the component stores the file
// (beside the target first, then renamed over it) and raises when it cannot. The component
// not being there reaches the page as it is; a failure up to the first data row, footer or
// heading of a column's group is shown in the export's message box and the call returns.
void KXReportGrid::ReportToExcel(const Variant& filename, const Variant&, const Variant&) {
  const com::ComPtr<com::IDispatch> builder = com::CreateObject("ActiveReportsExcelExport.SpreadBuilder");
  bool ownMessage = true;
  try {
    const Variant sheet = com::Get(builder, "Sheets", std::int16_t{0});
    for (const ExportRow& row : ExportRows()) {
      if (row.tolerant) ownMessage = false;
      const auto r = static_cast<std::int32_t>(row.position);
      for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const ExportCell& c = row.cells[i];
        if (c.kind == ExportCell::kEmpty) continue;
        const auto column = static_cast<std::int16_t>(i);
        const Variant cell = com::Get(sheet, "cell", r, column);
        if (c.numeric) com::Put(cell, "Type", std::int16_t{2});
        if (c.bold) com::Put(cell, "FontBold", true);
        if (c.kind == ExportCell::kNumber) com::Put(sheet, "cell", r, column, c.number);
        else if (c.kind == ExportCell::kText) com::Put(sheet, "cell", r, column, c.text);
        else com::Put(sheet, "cell", r, column, Variant());
      }
    }
    Variant name = filename.Deref();
    com::Call(builder, "save", com::Ref(name));
  } catch (const com::ComError& e) {
    const std::string text = "An error occurred while exporting.  The error is: " + e.description();
    if (!ownMessage) throw com::ComError(com::E_FAIL, "KXReportGrid", text);
    win::MessageBox(win::NullWindow, text, "Export", win::MB_OK);
  }
}

const com::DispatchTable& KXReportGrid::Table() const {
  using S = KXReportGrid;
  static const auto table = com::DispatchTable::Build<S>("KXReportGrid")
      .Inherit(GridControl::Members())
      .Get("Control", &S::Control)
      .Property("RedrawEnabled", &S::RedrawEnabled, &S::SetRedrawEnabled)
      .Put("ColumnInfo", &S::SetColumnInfo)
      .PutRef("ColumnInfo", &S::SetColumnInfo)
      .Method("ReportToExcelXML", &S::ReportToExcelXML)
      .Method("ReportToExcel", &S::ReportToExcel)
      .Done();
  return table;
}

}  // namespace bvcontrols
