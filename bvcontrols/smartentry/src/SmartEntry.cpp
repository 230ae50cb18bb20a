// The smart entry control: its start, the grid layout from the entry design and the field
// dictionary, and the grid's behaviour while the user works (SmartEntry.h). Defaults and
// donors are in SmartEntryDonors.cpp, status and saved entries in SmartEntryStatus.cpp.
#include "bvcontrols/SmartEntry.h"

#include <algorithm>

#include "EntryValues.h"
#include "Helpers.h"
#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "grid/export.h"
#include "grid/layout.h"
#include "xml/xpath.h"

namespace bvcontrols {
namespace {

constexpr std::int32_t kLayoutError = 1717;

bool Given(const com::Variant& v) { return !v.IsMissing() && !v.IsEmpty() && !v.IsNull(); }
bool IsSet(const com::Variant& v) { return v.IsObject() && !v.IsNothing(); }

// An attribute's text, or nothing when the node lacks it (or is no element).
std::optional<std::string> Attribute(const com::Variant& node, const char* name) {
  try {
    const com::Variant v = com::Call(node, "getAttribute", name);
    if (v.IsNull() || v.IsEmpty()) return std::nullopt;
    return v.ToString();
  } catch (const com::ComError&) {
    return std::nullopt;
  }
}

std::string Text(const com::Variant& v) {
  if (!Given(v) || v.IsObject()) return {};
  try {
    return v.ToString();
  } catch (const com::ComError&) {
    return {};
  }
}

}  // namespace

SmartEntry::SmartEntry() {
  grid_.SetDataMode(1);
  grid_.SetHeadingRows(0);  // the layout turns the heading on once the columns are there
}

// ---- start and layout ----

void SmartEntry::Initialize(const com::Variant& application) {
  app_ = application.Deref();
  LoadGridLayout();
}

void SmartEntry::LoadGridLayout() {
  const std::string path = com::Get(app_, "CacheDir").ToString() + "/UI/Themes/" +
                           com::Get(com::Get(app_, "Shell"), "Theme").ToString() + "/smartentry.sgl";
  grid::LoadLayoutFile(grid_, path);
  validationError_ = 0;
  allowDonorSelection_ = true;
}

void SmartEntry::LoadDefinition(const com::Variant& includeLastColumn) {
  const com::Variant flag = includeLastColumn.Deref();
  LoadGridDefinition(definition_, Given(flag) && flag.ToBool());
}

grid::Column& SmartEntry::AddEntryColumn(const std::string& key) {
  grid::Column& column = grid_.AddColumn(key);
  column.dataField = key;
  settings_.resize(grid_.ColumnCount());
  return column;
}

com::Variant SmartEntry::DictionaryEntry(const std::string& id) const {
  // The id goes into the path as a literal that no quote in it can end.
  return com::Call(com::Get(dictionary_, "documentElement"), "selectSingleNode",
                   "fields/field[@id=" + xml::XPathLiteral(id) + "]");
}

void SmartEntry::LoadGridDefinition(const com::Variant& definition, bool includeLastColumn) {
  grid_.SetRedraw(false);
  try {
    auto leading = [&](const char* key, const char* caption, const char* style, double width, std::int32_t button) {
      grid::Column& c = AddEntryColumn(key);
      ColumnSettings& s = settings_.back();
      c.caption = caption;
      c.width = width;
      c.showButton = button != 0;
      s.style = style;
      s.readOnly = true;
      s.buttonKind = button;
      s.picker = false;
      s.leading = true;
    };
    {
      grid::Column& c = AddEntryColumn("donorid");
      c.dataType = 3;
      c.hidden = true;
      c.width = 0;
    }
    leading("rowstatus", "Status", "Status", 1640, 0);
    leading("donorname", "Donor", "Donor", 1440, 2);

    if (!IsSet(definition)) throw com::ComError(com::E_INVALIDARG, "", "There is no entry definition.");
    const com::Variant fields = com::Call(com::Get(definition, "documentElement"), "selectSingleNode", "fields");
    if (!IsSet(fields)) throw com::ComError(com::E_INVALIDARG, "", "The entry definition has no fields element.");
    const com::Variant nodes = com::Get(fields, "childNodes");
    const std::int32_t count = com::Get(nodes, "length").ToInt32();
    for (std::int32_t i = 0; i < count; ++i) {
      const com::Variant node = com::Call(nodes, "item", i);
      // Every field starts from the defaults: nothing carries over from the previous one.
      bool visible = false;
      double width = 0;
      std::string control, data, values, maxCharacters = "0", group, valuesNode;
      const std::optional<std::string> id = Attribute(node, "id");
      if (!id) throw com::ComError(com::E_INVALIDARG, "", "A field of the entry definition has no id.");
      com::Variant entry;
      try {
        entry = DictionaryEntry(*id);
      } catch (const com::ComError&) {
        entry = com::Variant::Nothing();
      }
      if (auto v = Attribute(node, "visible")) {
        try {
          visible = com::Variant(*v).ToBool();
        } catch (const com::ComError&) {
        }
      }
      if (auto v = Attribute(node, "width")) width = smartentry::WidthTwips(com::Variant(*v));
      if (IsSet(entry)) {
        if (auto v = Attribute(entry, "control")) control = *v;
        if (auto v = Attribute(entry, "data")) data = *v;
        if (auto v = Attribute(entry, "values")) values = *v;
        if (auto v = Attribute(entry, "maxcharacters")) maxCharacters = *v;
        if (auto v = Attribute(entry, "group")) group = *v;
        if (auto v = Attribute(entry, "valuesnode")) valuesNode = *v;
      }

      grid::Column& column = AddEntryColumn(*id);
      const std::size_t index = grid_.ColumnCount() - 1;
      column.hidden = !visible;
      column.caption = com::Get(entry, "text").ToString();  // an id the dictionary lacks fails here
      column.width = width;
      column.tag = com::Variant(group);
      ColumnSettings& s = settings_[index];
      const auto maxLength = [&] { return com::Variant(maxCharacters).ToInt32(); };
      const std::string& kind = control;  // the kinds are compared as written
      if (kind == "text") {
        column.controlKind = 0;
        column.dataType = 8;
        s.maxLength = maxLength();
        s.styleAlign = 1;
      } else if (kind == "double" || kind == "number") {
        column.controlKind = 0;
        column.dataType = kind == "double" ? 5 : 3;
        s.styleAlign = 1;
        if (!maxCharacters.empty()) s.maxLength = maxLength();
      } else if (kind == "currency" || kind == "date") {
        column.controlKind = 0;
        column.dataType = kind == "currency" ? 6 : 7;
        s.styleAlign = 1;
      } else if (kind == "listdropdown" || kind == "checkbox") {
        column.controlKind = 4;
        column.dataType = kind == "checkbox" ? 11 : 3;
        s.dropdown = true;
        s.dropdownRows = kind == "checkbox" ? 2 : 7;
        s.buttonKind = 1;
        s.dropdownSetting = 0;
        s.showsTexts = true;
        if (kind == "checkbox") {
          column.values.Add(com::Variant(std::int32_t{0}), com::Variant("No"));
          column.values.Add(com::Variant(std::int32_t{-1}), com::Variant("Yes"));
        }
      } else if (kind == "textdropdown") {
        column.controlKind = 3;
        column.dataType = 8;
        s.dropdown = true;
        s.dropdownRows = 7;
        s.buttonKind = 1;
        s.dropdownSetting = 0;
        s.maxLength = maxLength();
      } else if (kind == "multiselect" || kind == "dialogselect") {
        s.buttonKind = 2;
        s.picker = false;
        s.readOnly = true;
      }
      column.showButton = s.buttonKind != 0;
      if (column.alignment != 1 && s.styleAlign) column.alignment = s.styleAlign;
      FillValueList(grid_.ColumnAt(index), settings_[index], kind, data, values);
      settings_[index].closing = 1;
      if (!valuesNode.empty()) {
        grid::Column& companion = AddEntryColumn(valuesNode);
        companion.dataType = 8;
        companion.hidden = true;
        companion.tag = com::Variant(group);
        companion.width = 0;
      }
    }
    if (includeLastColumn) {
      AddEntryColumn("end").width = 720;
      settings_.back().style = "Disabled";
      settings_.back().readOnly = true;
    }
    grid_.SetHeadingRows(1);
    grid_.SetHeadingHeight(300);
  } catch (const com::ComError& e) {
    grid_.ColumnsChanged();
    grid_.SetRedraw(true);
    SendEntryModel();
    throw com::ComError(com::HResultFromErrorNumber(kLayoutError), "", "Error in LoadGridDefinition: " + e.description());
  }
  grid_.ColumnsChanged();
  grid_.SetRedraw(true);
  SendEntryModel();
}

void SmartEntry::FillValueList(grid::Column& column, ColumnSettings&, const std::string& kind, const std::string& data,
                               const std::string& values) {
  const com::Variant modules = com::Get(app_, "Modules");
  auto codes = [&](const std::string& key) {
    const com::Variant list = com::Get(com::Get(modules, "Provider"), "Codes", key, false);
    for (const com::Variant& code : com::Items(list)) {
      if (kind == "listdropdown") column.values.Add(com::Get(code, "Id"), com::Get(code, "value"));
      else if (kind == "textdropdown") column.values.Add(com::Get(code, "value"), com::Get(code, "value"));
    }
  };
  if (data == "list") {
    for (const auto& item : smartentry::ParseListText(values)) column.values.Add(com::Variant(item.value), com::Variant(item.text));
  } else if (data == "lookup") {
    codes(values);
  } else if (data == "custom") {
    if (!values.empty()) codes(values);
  } else if (data == "special") {
    column.values.Add(com::Variant(std::int16_t{0}), com::Variant(std::string()));
    if (values == "groups") {
      for (const com::Variant& g : com::Items(com::Call(com::Get(com::Get(modules, "donor"), "GroupManage"), "GetGroups")))
        if (com::Get(g, "Visible").ToBool()) column.values.Add(com::Get(g, "Id"), com::Get(g, "Name"));
    } else if (values == "mailinglists") {
      const com::Variant lists = com::Call(com::Get(com::Get(modules, "donor"), "ListManage"), "GetMailingLists", true);
      for (const com::Variant& l : com::Items(lists)) column.values.Add(com::Get(l, "Id"), com::Get(l, "NameWithEmailService"));
    } else if (values == "funds") {
      const com::Variant funds = com::Call(com::Get(com::Get(modules, "Donation"), "Accounting"), "GetFunds");
      for (const com::Variant& f : com::Items(funds)) {
        const com::Variant id = com::Get(f, "Id");
        if (com::Get(f, "Visible").ToBool() && !(id.IsNumber() && id.ToDouble() == 1000) && Text(id) != "1000")
          column.values.Add(id, com::Get(f, "Name"));
      }
    } else if (values == "honorarium") {
      codes("honorarium");
    } else if (values == "paymenttypes") {
      ado::RowReader rows(com::Call(com::Get(app_, "Document"), "GetDataSet",
                                    "SELECT * FROM donor_list_gifts_payment_subtype ORDER BY [type] ASC, [order] ASC"));
      const std::size_t visible = rows.Column("visible"), id = rows.Column("id"), value = rows.Column("value");
      for (; !rows.AtEnd(); rows.MoveNext())
        if (rows.Value(visible).ToBool()) column.values.Add(rows.Value(id), rows.Value(value));
    }
  }
}

void SmartEntry::HideDonorSelection() {
  allowDonorSelection_ = false;
  grid::Column* column = grid_.FindColumn("donorname");
  if (!column) throw com::ComError(com::DISP_E_BADINDEX, "SmartEntry", "The grid has no column with the key 'donorname'.");
  column->hidden = true;
  grid_.ColumnsChanged();
  SendEntryModel();
}

const SmartEntry::ColumnSettings& SmartEntry::Settings(const std::string& column) const { return SettingsAt(ColumnOf(column)); }

const SmartEntry::ColumnSettings& SmartEntry::SettingsAt(std::size_t index) const {
  // A column a page added through the grid itself has the plain settings.
  static const ColumnSettings plain;
  return index < settings_.size() ? settings_[index] : plain;
}

void SmartEntry::SendEntryModel() {
  std::string j = "{\"entry\":{\"columns\":[";
  for (std::size_t i = 0; i < grid_.ColumnCount(); ++i) {
    const grid::Column& c = grid_.ColumnAt(i);
    const ColumnSettings& s = SettingsAt(i);
    if (i) j += ',';
    j += "{\"readOnly\":" + std::string(s.readOnly ? "true" : "false") + ",\"button\":" + std::to_string(s.buttonKind) +
         ",\"editor\":" + std::to_string(c.controlKind) + ",\"type\":" + std::to_string(c.dataType) +
         ",\"maxLength\":" + std::to_string(s.maxLength) + ",\"style\":" + grid::Json(s.style) + ",\"items\":[";
    const auto& items = c.values.Items();
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (k) j += ',';
      j += "[" + grid::Json(Text(items[k].value)) + "," + grid::Json(Text(items[k].display)) + "]";
    }
    j += "]}";
  }
  j += "]}}";
  SendPatch(j);
}

// ---- cells ----

std::size_t SmartEntry::ColumnOf(const std::string& key) const {
  auto index = grid_.ColumnIndex(key);
  if (!index) throw com::ComError(com::DISP_E_BADINDEX, "SmartEntry", "The grid has no column with the key '" + key + "'.");
  return *index;
}

std::int64_t SmartEntry::RowPosition(std::int32_t rowKey) const {
  const std::int64_t first = grid_.HeadingRows(), last = static_cast<std::int64_t>(grid_.TotalRowCount());
  if (rowKey >= 1) {
    const auto record = static_cast<std::size_t>(rowKey - 1);
    // Unsorted, a row stands at its own number; after a sort it is looked for.
    if (auto at = grid_.RecordAt(first + rowKey - 1); at && *at == record) return first + rowKey - 1;
    for (std::int64_t p = first; p < last; ++p)
      if (auto r = grid_.RecordAt(p); r && *r == record) return p;
  }
  throw com::ComError(com::DISP_E_BADINDEX, "SmartEntry", "There is no row with the key " + std::to_string(rowKey) + ".");
}

std::int32_t SmartEntry::RecordKey(std::int64_t position) const {
  auto record = grid_.RecordAt(position);
  if (!record) throw com::ComError(com::DISP_E_BADINDEX, "SmartEntry", "There is no row at that position.");
  return static_cast<std::int32_t>(*record + 1);
}

std::int32_t SmartEntry::RowKeyAt(std::int64_t position) const { return RecordKey(position); }

SmartEntry::CellState& SmartEntry::State(std::int64_t position, std::size_t column) {
  const auto record = static_cast<std::uint64_t>(RecordKey(position) - 1);
  return cells_[(record << 16) | column];
}

const SmartEntry::CellState* SmartEntry::FindState(std::int64_t position, std::size_t column) const {
  auto record = grid_.RecordAt(position);
  if (!record) return nullptr;
  auto it = cells_.find((static_cast<std::uint64_t>(*record) << 16) | column);
  return it == cells_.end() ? nullptr : &it->second;
}

void SmartEntry::Write(std::int64_t position, const std::string& column, const com::Variant& value) {
  const std::size_t c = ColumnOf(column);
  // A yes/no column lists -1 and 0: a Boolean is kept as its number, so it shows "Yes" or "No".
  const com::Variant stored = grid_.ColumnAt(c).dataType == 11 && value.Deref().IsBool()
                                  ? com::Variant(std::int32_t{value.Deref().ToBool() ? -1 : 0})
                                  : value;
  if (!grid_.SetCellValue(position, c, stored))
    throw com::ComError(com::DISP_E_BADINDEX, "SmartEntry", "There is no row at that position.");
}

com::Variant SmartEntry::Cell(std::int32_t rowKey, const std::string& column) const {
  return grid_.CellValue(RowPosition(rowKey), ColumnOf(column));
}

void SmartEntry::SetCell(std::int32_t rowKey, const std::string& column, const com::Variant& value) {
  Write(RowPosition(rowKey), column, value);
}

std::string SmartEntry::CellStyle(std::int32_t rowKey, const std::string& column) const {
  const CellState* s = FindState(RowPosition(rowKey), ColumnOf(column));
  return s ? s->style : std::string();
}

com::Variant SmartEntry::CellMarker(std::int32_t rowKey, const std::string& column) const {
  const CellState* s = FindState(RowPosition(rowKey), ColumnOf(column));
  return s ? s->marker : com::Variant();
}

bool SmartEntry::CellReadOnly(std::int32_t rowKey, const std::string& column) const {
  return ReadOnlyAt(RowPosition(rowKey), ColumnOf(column));
}

bool SmartEntry::ReadOnlyAt(std::int64_t position, std::size_t column) const {
  const CellState* s = FindState(position, column);
  return (s && s->readOnly) || SettingsAt(column).readOnly;
}

std::string SmartEntry::NextEntryCell(std::int64_t position, std::int32_t column, std::int32_t step) const {
  const auto columns = static_cast<std::int64_t>(grid_.ColumnCount());
  const std::int64_t first = grid_.HeadingRows(), rows = static_cast<std::int64_t>(grid_.ViewRowCount());
  if (columns == 0 || step == 0) return {};
  step = step > 0 ? 1 : -1;
  // The cells in reading order, row after row: the walk passes over hidden columns, locked
  // cells and rows without a record (group headings), and stops at either end of the grid.
  for (std::int64_t at = (position - first) * columns + column + step; at >= 0 && at < rows * columns; at += step) {
    const std::int64_t pos = first + at / columns;
    const auto c = static_cast<std::size_t>(at % columns);
    if (!grid_.RecordAt(pos) || grid_.ColumnAt(c).hidden || ReadOnlyAt(pos, c)) continue;
    return "{\"pos\":" + std::to_string(pos) + ",\"col\":" + std::to_string(c) + "}";
  }
  return {};
}

void SmartEntry::CellsChanged() { grid_.Refresh(); }

std::string SmartEntry::GetEntryRows(std::int64_t first, std::int64_t count) const {
  const auto total = static_cast<std::int64_t>(grid_.ViewRowCount());
  first = std::clamp<std::int64_t>(first, 0, total);
  const std::int64_t last = std::min<std::int64_t>(total, first + std::clamp<std::int64_t>(count, 0, kMostRows));
  std::string j = "{\"first\":" + std::to_string(first) + ",\"rows\":[";
  for (std::int64_t vi = first; vi < last; ++vi) {
    const std::int64_t pos = vi + grid_.HeadingRows();
    if (vi != first) j += ',';
    j += "{\"key\":" + std::to_string(RecordKey(pos)) + ",\"c\":[";
    for (std::size_t c = 0; c < grid_.ColumnCount(); ++c) {
      if (c) j += ',';
      if (grid_.ColumnAt(c).hidden) {
        j += "null";
        continue;
      }
      const CellState* s = FindState(pos, c);
      const std::string style = s && !s->style.empty() ? s->style : SettingsAt(c).style;
      j += "{\"t\":" + grid::Json(grid_.CellText(pos, c)) + ",\"v\":" + grid::Json(Text(grid_.CellValue(pos, c))) +
           ",\"s\":" + grid::Json(style) + ",\"r\":" + (ReadOnlyAt(pos, c) ? "1" : "0");
      if (s && s->marker.IsString() && !s->marker.RawString().empty() && s->marker.RawString() != "manual")
        j += ",\"tip\":" + grid::Json(s->marker.RawString());
      j += "}";
    }
    j += "]}";
  }
  return j + "]}";
}

// ---- grid behaviour ----

void SmartEntry::InsertRow() {
  grid_.AddRow();
  editMode_ = true;
  const std::int64_t position = RowPosition(static_cast<std::int32_t>(grid_.DataRowCount()));
  grid_.SetCurrentRow(position);
}

void SmartEntry::SetDefaults() {
  if (!grid_.RecordAt(grid_.CurrentRow()))
    throw com::ComError(com::DISP_E_BADINDEX, "SmartEntry", "There is no current row to give default values.");
  SetRowDefaults(grid_.CurrentRow(), std::string());
}

void SmartEntry::PrintPreview(const com::Variant& printTitle, const com::Variant& printDesc) {
  com::Call(com::Get(com::Get(app_, "Modules"), "Reports"), "PrintPreview", GridDispatch(), Text(printTitle.Deref()),
            Text(printDesc.Deref()), true);
}

void SmartEntry::Export(com::Variant& isProtected) {
  const com::Variant given = isProtected.Deref();
  com::Variant flag = Given(given) ? given : com::Variant(false);
  detail::ExportThroughReports(app_, "GetExportDetails", "Export was successful", flag, com::Variant::Missing(),
                               [this](const com::Variant& file, const com::Variant& type) {
                                 grid::ExportGrid(grid_, file.ToString(), type.ToInt32());
                               });
}

void SmartEntry::CommitCell(std::int64_t position, std::int32_t column, const com::Variant& text) {
  com::ComPtr<SmartEntry> keep(this);
  const auto c = static_cast<std::size_t>(column);
  if (c >= grid_.ColumnCount()) throw com::ComError(com::DISP_E_BADINDEX, "SmartEntry", "There is no column at that index.");
  const std::int32_t rowKey = RecordKey(position);
  com::Variant oldValue = grid_.CellValue(position, c);
  const grid::Column& col = grid_.ColumnAt(c);
  // A drop-down hands over an item's stored value as text: the item's own value is kept.
  com::Variant value = text.Deref();
  if (const grid::ValueItem* item = col.values.Find(value)) value = item->value;
  // Only the user's commits come here (values the control writes itself are never checked).
  const bool wrong = smartentry::CommitIsWrong(value, col.dataType, col.controlKind);
  State(position, c).style = wrong ? "ValidateError" : "Normal";
  com::Variant cancel(false);
  Fire("OnValidateCell", rowKey, column, oldValue, com::Ref(cancel));
  // The grid always takes the value: a wrong one stays and shows in the error style.
  grid_.SetCellValue(position, c, value);
  Fire("OnChange");
}

void SmartEntry::CellButton(std::int64_t position, std::int32_t column) {
  com::Variant cancel(false);
  Fire("OnButtonClick", RecordKey(position), column, cancel);
}

void SmartEntry::Restyle() {
  const std::int64_t row = grid_.CurrentRow();
  if (!grid_.RecordAt(row) || currentColumn_ < 0 || static_cast<std::size_t>(currentColumn_) >= grid_.ColumnCount()) return;
  const CellState* s = FindState(row, static_cast<std::size_t>(currentColumn_));
  if (s && s->marker.IsString() && s->marker.RawString() == "ValidateError") {
    State(row, static_cast<std::size_t>(currentColumn_)).style = "ValidateError";
    CellsChanged();
  }
}

void SmartEntry::EntryNotify(const std::string& name, const com::Variant& a, const com::Variant& b, const com::Variant& c) {
  com::ComPtr<SmartEntry> keep(this);  // a handler may drop the page's last reference
  auto num = [](const com::Variant& v) { return Given(v) ? v.Deref().ToInt32() : 0; };
  if (name == "commit") {
    editMode_ = true;
    CommitCell(a.ToInt64(), num(b), c);
    Restyle();
  } else if (name == "button") {
    CellButton(a.ToInt64(), num(b));
  } else if (name == "cell") {
    // The current cell moved: edit mode ends, the row with that key is current.
    const std::int64_t position = a.ToInt64();
    editMode_ = false;
    currentColumn_ = num(b);
    grid_.SetCurrentRow(position);
    Fire("OnRowColumnChange", RecordKey(position), currentColumn_);
  } else if (name == "editstart") {
    editMode_ = true;
  } else if (name == "keydownedit") {
    Fire("OnKeyDownEdit", static_cast<std::int16_t>(num(a)), static_cast<std::int16_t>(num(b)));
  } else if (name == "keypressedit") {
    Fire("OnKeyPressEdit", static_cast<std::int16_t>(num(a)));
  } else if (name == "sort") {
    OnHeadClick(num(a));
  } else if (name == "hide") {
    const auto index = static_cast<std::size_t>(num(a));
    if (disableHide_ || index >= grid_.ColumnCount()) return;
    grid_.ColumnAt(index).hidden = true;
    grid_.ColumnsChanged();
  } else if (name == "beforeinsert") {
    // The grid never inserts a row itself: rows come through InsertRow.
    Fire("OnBeforeInsert");
  } else if (name == "change") {
    Fire("OnChange");
  } else {
    throw com::ComError(com::E_INVALIDARG, "SmartEntry.EntryNotify", "Unknown smart entry notification '" + name + "'.");
  }
}

void SmartEntry::OnMouseDown(std::int32_t button, std::int32_t shift, const HitInfo& hit) {
  const std::int32_t row = grid_.RecordAt(hit.position) ? RecordKey(hit.position) : 0;
  Fire("OnMouseDown", static_cast<std::int16_t>(button), static_cast<std::int16_t>(shift), hit.x, hit.y, row, hit.key,
       hit.area);
}

void SmartEntry::OnKeyDown(com::Variant& keyCode, com::Variant& shift) { Fire("OnKeyDown", keyCode, shift); }

void SmartEntry::OnHeadClick(std::int32_t column) {
  // The grid's sort request: refused while the page disables sorting.
  if (disableSort_ || column < 0 || static_cast<std::size_t>(column) >= grid_.ColumnCount()) return;
  const grid::Column& c = grid_.ColumnAt(static_cast<std::size_t>(column));
  grid_.Sort(c.key, c.sortIndicator == 1 ? 2 : 1, 1);
}

// ---- the page's members ----

const com::DispatchTable& SmartEntry::Table() const {
  static const auto table = com::DispatchTable::Build<SmartEntry>("SmartEntry")
      .Method("Initialize", &SmartEntry::Initialize)
      .Property("FieldDictionary", &SmartEntry::FieldDictionary, &SmartEntry::SetFieldDictionary)
      .PutRef("FieldDictionary", &SmartEntry::SetFieldDictionary)
      .Method("SetDefinition", &SmartEntry::SetDefinition)
      .Method("LoadDefinition", &SmartEntry::LoadDefinition)
      .Method("HideDonorSelection", &SmartEntry::HideDonorSelection)
      .Property("DisableSort", &SmartEntry::DisableSort, &SmartEntry::SetDisableSort)
      .Property("DisableHide", &SmartEntry::DisableHide, &SmartEntry::SetDisableHide)
      .Method("InsertRow", &SmartEntry::InsertRow)
      .Method("SetDefaults", &SmartEntry::SetDefaults)
      .Method("PrintPreview", &SmartEntry::PrintPreview)
      .Method("Export", &SmartEntry::Export)
      .Property("GridData", &SmartEntry::GridData, &SmartEntry::SetGridData)
      .Get("Grid", &SmartEntry::Grid)
      .Method("SelectDonor", &SmartEntry::SelectDonor)
      .Method("ClearDonor", &SmartEntry::ClearDonor)
      .Method("UpdateStatus", &SmartEntry::UpdateStatus)
      .Method("Validate", &SmartEntry::Validate)
      .Property("ValidationError", &SmartEntry::ValidationError, &SmartEntry::SetValidationError)
      .Property("ValidationMessage", &SmartEntry::ValidationMessage, &SmartEntry::SetValidationMessage)
      .Method("SaveSmartEntry", &SmartEntry::SaveSmartEntry)
      .Method("LoadSmartEntry", &SmartEntry::LoadSmartEntry)
      .Method("SendKeys", &SmartEntry::SendKeys)
      .Method("GetEntryRows", &SmartEntry::GetEntryRows)
      .Method("NextEntryCell", &SmartEntry::NextEntryCell)
      .Method("EntryNotify", &SmartEntry::EntryNotify)
      .Inherit(GridControl::Members())
      .Done();
  return table;
}

}  // namespace bvcontrols
