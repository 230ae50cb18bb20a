// The list grid (ListControl.h).
#include "Helpers.h"
#include "bvcontrols/ListControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ado/format.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "grid/export.h"
#include "grid/layout.h"
#include "procedures/international.h"

namespace bvcontrols {
namespace {

using com::Variant;
using detail::Given;
using detail::IsSet;
using detail::Split;
using detail::Trim;


// A column width (twips) in the state string, through the settings store's locale-neutral
// conversion of a Double: its plain text under the United States conventions, elsewhere a
// Double with a point before any decimals.
std::string WidthText(float width) {
  namespace intl = benivo::modInternational;
  return intl::GetXMLOutValue(Variant(width), Variant(std::int32_t{com::VT_R8})).ToString();
}

// A width text read back: locale-neutral when it reads back as itself, else in the user's own
// number form. A text that is no number fails.
double ReadWidth(const std::string& text) {
  namespace intl = benivo::modInternational;
  const Variant doubleType(std::int32_t{com::VT_R8});
  const Variant neutral = intl::GetXMLInValue(Variant(text), Variant(0.0), doubleType);
  if (intl::GetXMLOutValue(neutral, doubleType).ToString() == text) return neutral.ToDouble();
  return Variant(text).ToDouble();
}

}  // namespace

ListControl::ListControl() {
  grid_.SetDataMode(1);
  grid_.SetRowsGrow(htmlRowsGrow_);
  grid_.SetSelectionListener([this] { SelectionChanged(); });
  // The sort lock cancels every sort the grid is about to make: a heading click, Sort, or the
  // page's own call on the Grid object.
  grid_.SetSortVeto([this] { return disableSort_; });
}

void ListControl::OnAttach() {
  const std::string color = Param("BorderColor"), size = Param("BorderSize"), enabled = Param("Enabled"),
                    wrap = Param("WordWrap");
  try {
    if (!color.empty()) borderColor_ = static_cast<std::uint32_t>(Variant(color).ToInt64());
    if (!size.empty()) borderSize_ = Variant(size).ToInt32();
    if (!enabled.empty()) grid_.SetEnabled(Variant(enabled).ToBool());
    if (!wrap.empty()) grid_.SetWordWrap(Variant(wrap).ToBool());
  } catch (const com::ComError&) {
    // a parameter that is not a value of its kind keeps its default
  }
  SendLook();
  GridControl::OnAttach();
}

void ListControl::SendLook() {
  const std::uint32_t c = borderColor_;
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  SendPatch("{\"border\":{\"size\":" + std::to_string(borderSize_) + ",\"color\":\"" + rgb + "\"}}");
}

void ListControl::SetRedrawEnabled(const Variant& v) {
  const bool on = v.ToBool();
  if (detail::EqualsTrue(v)) SendLook();  // laid out again, as on a resize
  grid_.SetRedraw(on);
}

com::Variant ListControl::SelectedRowPosition() const {
  if (grid_.SelectedRows().empty()) return Variant(std::int32_t{0});
  return Variant(static_cast<std::int32_t>(FromGridRow(*grid_.SelectedRows().begin())));
}

void ListControl::SetRowHeight(const Variant& newHeight) {
  if (newHeight.IsMissing()) {
    grid_.FitRowHeights(0, static_cast<std::int64_t>(grid_.TotalRowCount()));
  } else {
    grid_.SetDefaultRowHeight(newHeight.ToSingle());
  }
}

com::Variant ListControl::GetRowData(const Variant& rowPosition) const {
  return grid_.RowData(ToGridRow(rowPosition.ToInt32()));
}

void ListControl::SetRowData(const Variant& rowPosition, const Variant& value) {
  grid_.SetRowData(ToGridRow(rowPosition.ToInt32()), value);
}

com::Variant ListControl::GetRowValue(const Variant& rowPosition, const Variant& columnPosition) const {
  try {
    const std::int64_t p = ToGridRow(rowPosition.ToInt32());
    const std::int32_t c = Given(columnPosition) ? columnPosition.ToInt32() : 1;
    if (!grid_.RecordAt(p) || c < 0 || static_cast<std::size_t>(c) >= grid_.ColumnCount()) return Variant();
    return grid_.CellValue(p, static_cast<std::size_t>(c));
  } catch (const com::ComError&) {
    return Variant();
  }
}

void ListControl::SetRowValue(const Variant& rowPosition, const Variant& columnPosition, const Variant& value) {
  try {
    const std::int32_t c = Given(columnPosition) ? columnPosition.ToInt32() : 1;
    if (c >= 0) grid_.SetCellValue(ToGridRow(rowPosition.ToInt32()), static_cast<std::size_t>(c), value);
  } catch (const com::ComError&) {
    // a cell that is not there takes no value
  }
}

void ListControl::SelectAlone(std::int64_t p) {
  // The grid reports the new selection once (not the moment it is empty on the way).
  grid_.SetSelectionQuiet(true);
  grid_.ClearSelection();
  grid_.SetSelectionQuiet(false);
  grid_.SelectRange(p, p);
  grid_.SetCurrentRow(p);
}

void ListControl::SelectRow(const Variant& rowPosition) {
  const std::int32_t n = rowPosition.ToInt32();
  SelectAlone(ToGridRow(n));
  currentRow_ = n;
}

void ListControl::SelectionChanged() {
  const auto& sel = grid_.SelectedRows();
  if (currentRow_ != 0 && sel.empty()) {
    currentRow_ = 0;
    Fire("OnSelectionChanged", std::int32_t{0}, std::int32_t{0});
  } else if (!sel.empty()) {
    const auto r = static_cast<std::int32_t>(FromGridRow(*sel.begin()));
    if (r != currentRow_) {
      currentRow_ = r;
      Fire("OnSelectionChanged", r, std::int32_t{0});
    }
  }
  StateChange();
}

void ListControl::StateChange() {
  if (trackStateChanges) Fire("OnStateChange");
}

// A sort by display text compares what the cells show (Null as one blank, a coded value as its
// value-list item's text), whatever the page's columns were loaded from.
void ListControl::SortGrid(const std::string& key, std::int32_t order, std::int32_t sortType) {
  if (auto column = grid_.ColumnIndex(key); column && !grid_.ColumnAt(*column).sortText)
    grid_.ColumnAt(*column).sortText = detail::DisplaySortText;
  grid_.Sort(key, order, sortType);
}

void ListControl::Sort(const Variant& columnKey, const Variant& sortOrder, const Variant& sortType) {
  SortGrid(columnKey.ToString(), sortOrder.ToInt32(), Given(sortType) ? sortType.ToInt32() : 0);
}

void ListControl::LoadLayout(const Variant& file) { grid::LoadLayoutFile(grid_, file.ToString()); }
void ListControl::ImportXML(const Variant& file) { grid::ImportXmlFile(grid_, file.ToString()); }
void ListControl::ImportXMLString(const Variant& str) { grid::ImportXmlText(grid_, str.ToString()); }

void ListControl::SetShowHeading(const Variant& value) {
  // Only True shows the heading; any other value, 1 included, hides it.
  const bool show = detail::EqualsTrue(value);
  grid_.SetHeadingRows(show ? 1 : 0);
}

com::Variant ListControl::GetHeadingHeight() const {
  if (grid_.HeadingRows() < 1) return Variant(0.0f);
  return Variant(static_cast<float>(grid_.HeadingHeight()));
}

void ListControl::SetHeadingHeight(const Variant& value) {
  if (grid_.HeadingRows() >= 1) grid_.SetHeadingHeight(value.ToSingle());
}

grid::Column& ListControl::ColumnAtPos(const Variant& colPos) {
  const std::int32_t c = colPos.ToInt32();
  if (c < 0 || static_cast<std::size_t>(c) >= grid_.ColumnCount())
    throw com::ComError(com::DISP_E_BADINDEX, "ListControl", "There is no column at position " + std::to_string(c) + ".");
  return grid_.ColumnAt(static_cast<std::size_t>(c));
}

void ListControl::SetSpecialColumnType(const Variant& colPos, const Variant& specialType) {
  grid::Column& c = ColumnAtPos(colPos);
  c.tag = specialType;
  const std::int32_t t = specialType.ToInt32();
  if (t & columnAutoWidth) c.width = static_cast<float>(kAutoWidthMarker);
  c.format = nullptr;
  c.markup = grid::CellMarkup::kText;
  // Only a link that is no HTML shows the hand and reports clicks (IsLinkColumn).
  c.hand = (t & 3) == columnLink;
  if (t & columnHTML) {
    c.drawStage = 11;
    c.markup = grid::CellMarkup::kHtml;
    htmlRowsGrow_ = true;
    grid_.SetWordWrap(true);
  }
  if (t & columnHTMLFixedHeight) {
    c.drawStage = 11;
    c.markup = grid::CellMarkup::kHtml;
    htmlRowsGrow_ = false;
    grid_.SetWordWrap(true);
  }
  // Dates, times and links are drawn by the second stage, which wins over HTML.
  if (t & (columnShortDate | columnShortTime | columnShortDateTime | columnLink)) {
    c.drawStage = 19;
    c.markup = grid::CellMarkup::kText;
    if (t & columnShortDate) {
      c.format = [](const Variant& v) { return FormatShortDate(v, std::floor(com::Now())); };
    } else if (t & columnShortTime) {
      c.format = [](const Variant& v) { return FormatShortTime(v); };
    } else if (t & columnShortDateTime) {
      c.format = [](const Variant& v) {
        const std::string d = FormatShortDate(v, std::floor(com::Now())), t2 = FormatShortTime(v);
        return d.empty() ? d : d + " " + t2;
      };
    } else {
      c.markup = grid::CellMarkup::kLink;
    }
  }
  // HTML cells (drawn by the first stage) size their rows while HTML rows grow; the last HTML
  // type set says whether they do.
  c.growsRow = c.drawStage == 11;
  grid_.SetRowsGrow(htmlRowsGrow_);
  grid_.ColumnsChanged();
}

void ListControl::OnViewShown() {
  if (!htmlRowsGrow_) return;
  const auto atMarker = [](double width) { return static_cast<float>(width) == static_cast<float>(kAutoWidthMarker); };
  const win::RECT r = ElementRect();
  const double gridWidth = (r.right - r.left) * 15.0;  // twips
  bool sized = false;
  for (std::size_t j = 0; j < grid_.ColumnCount(); ++j) {
    grid::Column& c = grid_.ColumnAt(j);
    if (c.drawStage != 11 || !atMarker(c.width)) continue;
    double taken = 0;
    for (std::size_t k = 0; k < grid_.ColumnCount(); ++k) {
      const grid::Column& other = grid_.ColumnAt(k);
      if (!other.hidden && !atMarker(other.width)) taken = std::round(taken + other.width);
    }
    c.width = std::max(0.0, gridWidth - taken - 20);
    sized = true;
  }
  if (sized) grid_.ColumnsChanged();
}

com::Variant ListControl::GetSpecialColumnType(const Variant& colPos) const {
  return const_cast<ListControl*>(this)->ColumnAtPos(colPos).tag;
}

std::string ListControl::FormatShortDate(const Variant& value, double today) {
  if (value.IsNull() || value.IsEmpty()) return {};
  double d = 0;
  try {
    d = value.ToDate().days;
  } catch (const com::ComError&) {
    return {};  // a cell that holds no date shows nothing
  }
  if (std::floor(d) == today) return "Today";
  // Outside the United States conventions the regional short date stands.
  if (!benivo::modInternational::IsUSLocale()) return ado::Format(Variant(com::Date{d}), "Short Date");
  const com::DateParts p = com::PartsFromDate(d);
  const int yy = p.year % 100;
  return std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + (yy < 10 ? "0" : "") + std::to_string(yy);
}

std::string ListControl::FormatShortTime(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return {};
  double d = 0;
  try {
    d = value.ToDate().days;
  } catch (const com::ComError&) {
    return {};
  }
  if (!benivo::modInternational::IsUSLocale()) return ado::Format(Variant(com::Date{d}), "Short Time");
  const com::DateParts p = com::PartsFromDate(d);
  const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
  std::string s = std::to_string(hour12);
  if (p.minute != 0) s += (p.minute < 10 ? ":0" : ":") + std::to_string(p.minute);
  return s + (p.hour < 12 ? "am" : "pm");
}

bool ListControl::IsLinkColumn(const std::string& key) {
  grid::Column* c = key.empty() ? nullptr : grid_.FindColumn(key);
  if (!c || c->tag.IsEmpty()) return false;
  try {
    return (c->tag.ToInt32() & 3) == 2;
  } catch (const com::ComError&) {
    return false;
  }
}

void ListControl::OnMouseDown(std::int32_t button, std::int32_t, const HitInfo& hit) {
  if (hit.area != grid::kAreaCell || !grid_.RecordAt(hit.position)) return;
  // The grid selects the row pressed; its selection notification brings CurrentRow up.
  if (button == 1 || button == 2) SelectAlone(hit.position);
  if (button == 2) Fire("OnContextMenu", currentRow_, std::int32_t{0});
}

void ListControl::OnMouseUp(std::int32_t button, std::int32_t, const HitInfo& hit) {
  if (button != 1 || hit.area != grid::kAreaCell || !IsLinkColumn(hit.key)) return;
  const auto col = grid_.ColumnIndex(hit.key);
  Fire("OnLinkClicked", currentRow_, static_cast<std::int32_t>(*col));
}

void ListControl::OnDoubleClick(const HitInfo& hit) {
  if (hit.area == grid::kAreaCell && grid_.DataRowCount() >= 1)
    Fire("OnLeftDoubleClick", SelectedRowPosition(), std::int32_t{0});
}

void ListControl::OnKeyDown(Variant& keyCode, Variant& shift) {
  if (!grid_.SelectedRows().empty()) Fire("OnKeyDown", com::Ref(keyCode), com::Ref(shift));
  StateChange();
  // Then the grid works the key as the page left it: an arrow moves its current row, selected
  // alone and scrolled into view, and its selection notification tells the page.
  if (const auto p = detail::ArrowTarget(grid_, keyCode)) {
    SelectAlone(*p);
    detail::ScrollIntoView(grid_, *p);
  }
}

void ListControl::OnHeadClick(std::int32_t column) {
  StateChange();
  Fire("ColHeadClick", column);
  if (column < 0 || static_cast<std::size_t>(column) >= grid_.ColumnCount()) return;
  grid::Column& c = grid_.ColumnAt(static_cast<std::size_t>(column));
  if (c.key.empty()) return;
  SortGrid(c.key, c.sortIndicator == 1 ? 2 : 1, c.sortType ? c.sortType : 1);
}

void ListControl::OnViewChange() { StateChange(); }

com::Variant ListControl::GetState() const {
  if (grid_.ColumnCount() == 0)
    throw com::ComError(com::DISP_E_BADINDEX, "ListControl.GetState", "The list has no columns.");
  std::int64_t top = 1;
  const auto rows = static_cast<std::int64_t>(grid_.DataRowCount());
  // Row numbers as the page counts them (1 to RowCount), whether or not the grid shows headings.
  for (std::int64_t n = 1; n <= rows; ++n)
    if (grid_.RowVisible(ToGridRow(n))) {
      top = n;
      break;
    }
  std::string s = std::to_string(SelectedRowPosition().ToInt32()) + ";" + std::to_string(top) + ";";
  const grid::Column* sorted = nullptr;
  for (std::size_t i = 0; i < grid_.ColumnCount() && !sorted; ++i)
    if (grid_.ColumnAt(i).sortIndicator != 0) sorted = &grid_.ColumnAt(i);
  if (sorted) {
    s += sorted->key + ";" + std::to_string(sorted->sortIndicator) + ";" + std::to_string(sorted->sortType) + ";";
  } else {
    s += grid_.ColumnAt(0).key + ";0;0;";
  }
  for (std::size_t i = 0; i < grid_.ColumnCount(); ++i)
    s += grid_.ColumnAt(i).key + ";" + WidthText(grid_.ColumnAt(i).width) + ";";
  return Variant(s);
}

void ListControl::SetState(const Variant& stateStr, const Variant& ignoreSelection, const Variant& ingoreSort) {
  const auto parts = Split(stateStr.ToString(), ';');
  if (parts.size() < 6) return;
  for (std::size_t i = 5; i + 1 < parts.size(); i += 2) {
    grid::Column* c = grid_.FindColumn(parts[i]);
    if (!c) continue;
    double width = 0;
    try {
      width = ReadWidth(parts[i + 1]);
    } catch (const com::ComError&) {
      continue;  // a width that is no number skips its pair
    }
    c->width = static_cast<float>(width);
    c->sortIndicator = 0;
  }
  grid_.ColumnsChanged();
  if (!detail::EqualsTrue(ingoreSort)) {
    try {
      Sort(Variant(parts[2]), Variant(parts[3]), Variant(parts[4]));
    } catch (const com::ComError&) {
      // a sort the grid rejects only skips this step
    }
  }
  const auto rows = static_cast<std::int64_t>(RowCount());
  if (rows < 1) return;
  if (detail::EqualsTrue(ignoreSelection)) {
    grid_.ClearSelection();  // the row at 0: nothing stays selected
    grid_.Scroll(-rows);
    return;
  }
  std::int64_t s = Variant(parts[0]).ToInt32();
  if (s > rows) s = rows;  // the last row stands in for one that has gone
  if (s >= 1) {
    currentRow_ = 0;  // so the restored row is reported even when it was selected already
    SelectRow(Variant(static_cast<std::int32_t>(s)));
    grid_.Scroll(-rows);
    grid_.Scroll(Variant(parts[1]).ToInt32() - 1);
  }
}

void ListControl::Export(const Variant& application, const Variant& isProtected, const Variant& style) {
  detail::ExportThroughReports(application.Deref(), "GetExportDetails", "Export was successful", isProtected, style,
                               [this](const Variant& file, const Variant& type) { ExportData(file, type); });
}

void ListControl::ExportData(const Variant& path, const Variant& exportType) {
  grid::ExportGrid(grid_, path.ToString(), exportType.ToInt32());
}

void ListControl::PrintPreview(const Variant& application, const Variant& printTitle, const Variant& printDesc) {
  com::Call(com::Get(com::Get(application, "Modules"), "Reports"), "PrintPreview", GridDispatch(), printTitle, printDesc);
}

const com::DispatchTable& ListControl::Table() const {
  static const auto table = com::DispatchTable::Build<ListControl>("ListControl")
      .Property("TrackStateChanges", &ListControl::GetTrackStateChanges, &ListControl::SetTrackStateChanges)
      .Get("Grid", &ListControl::GridMember)
      .Property("DisableSort", &ListControl::GetDisableSort, &ListControl::SetDisableSort)
      .Property("RedrawEnabled", &ListControl::GetRedrawEnabled, &ListControl::SetRedrawEnabled)
      .Get("SelectedRowPosition", &ListControl::SelectedRowPosition)
      .Method("SetRowHeight", &ListControl::SetRowHeight)
      .Property("RowData", &ListControl::GetRowData, &ListControl::SetRowData)
      .Property("RowValue", &ListControl::GetRowValue, &ListControl::SetRowValue)
      .Get("Rows", &ListControl::RowsMember)
      .Get("RowCount", &ListControl::RowCount)
      .Method("SelectRow", &ListControl::SelectRow)
      .Get("ColumnCount", &ListControl::ColumnCount)
      .Get("Columns", &ListControl::ColumnsMember)
      .Method("Sort", &ListControl::Sort)
      .Method("GetState", &ListControl::GetState)
      .Method("SetState", &ListControl::SetState)
      .Property("Enabled", &ListControl::GetEnabled, &ListControl::SetEnabled)
      .Method("LoadLayout", &ListControl::LoadLayout)
      .Property("ShowHeading", &ListControl::GetShowHeading, &ListControl::SetShowHeading)
      .Method("ImportXML", &ListControl::ImportXML)
      .Method("ImportXMLString", &ListControl::ImportXMLString)
      .Property("HeadingHeight", &ListControl::GetHeadingHeight, &ListControl::SetHeadingHeight)
      .Method("SetSpecialColumnType", &ListControl::SetSpecialColumnType)
      .Method("GetSpecialColumnType", &ListControl::GetSpecialColumnType)
      .Method("Export", &ListControl::Export)
      .Method("ExportData", &ListControl::ExportData)
      .Method("PrintPreview", &ListControl::PrintPreview)
      .Inherit(GridControl::Members())
      .Done();
  return table;
}

}  // namespace bvcontrols
