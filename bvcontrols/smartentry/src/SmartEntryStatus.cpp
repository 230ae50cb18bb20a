// The smart entry control's row status, the page's validation result and the saved entries
// (SmartEntry.h). Saved entries, the file and `GridData` alike, are one XML text of the grid's
// rows: per cell its column key, its value with the value's type (numbers and dates in the
// locale-neutral form, so a batch saved under one regional setting opens under another), its
// style, marker and lock, so a batch opens again as it was left. Cells of columns the design
// no longer has are passed over.
#include <fstream>
#include <sstream>

#include "bvcontrols/SmartEntry.h"
#include "com/error.h"
#include "com/late.h"
#include "com/object.h"
#include "com/strings.h"
#include "procedures/international.h"
#include "xml/document.h"

namespace bvcontrols {
namespace {

// Cell text is never typed with control characters; those that cannot stand in XML are dropped.
std::string Escape(std::string_view text) {
  return com::EscapeMarkup(text, {.apostrophe = com::MarkupEscape::Apostrophe::Kept, .whitespaceReferences = true});
}

// A value as the text and type kept in the file.
std::pair<std::string, std::int32_t> Stored(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  switch (v.vt()) {
    case com::VT_EMPTY:
    case com::VT_NULL: return {std::string(), 0};
    case com::VT_BOOL: return {v.ToBool() ? "-1" : "0", 11};
    case com::VT_DATE: return {benivo::modInternational::DoubleToString(v.RawDate().days), 7};
    case com::VT_BSTR: return {v.RawString(), 8};
    default:
      if (v.IsNumber()) return {benivo::modInternational::DoubleToString(v.ToDouble()), static_cast<std::int32_t>(v.vt())};
      return {v.ToString(), 8};
  }
}

com::Variant Restored(const std::string& text, std::int32_t type) {
  switch (type) {
    case 0: return {};
    case 8: return com::Variant(text);
    case 11: return com::Variant(text == "-1");
    case 7: return com::Variant::FromDate(benivo::modInternational::USStringToDouble(text));
    default: {
      com::Variant number(benivo::modInternational::USStringToDouble(text));
      com::Variant out;
      if (com::VariantChangeType(out, number, static_cast<com::VARTYPE>(type)) == com::S_OK) return out;
      return number;
    }
  }
}

std::string Attr(const com::Variant& node, const char* name) {
  const com::Variant v = com::Call(node, "getAttribute", name);
  return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
}

}  // namespace

void SmartEntry::UpdateStatus(std::int32_t rowKey, const com::Variant& statusText, const com::Variant& toolTip,
                              const com::Variant& errorLevel) {
  const std::int16_t level = errorLevel.Deref().ToInt16();
  const std::int64_t position = RowPosition(rowKey);
  const std::size_t column = ColumnOf("rowstatus");
  grid_.SetCellValue(position, column, statusText.Deref());
  CellState& s = State(position, column);
  s.style = level == 1 ? "StatusError" : level == 2 ? "StatusWarning" : "Status";
  s.marker = com::Variant(std::string());
  const com::Variant& tip = toolTip.Deref();
  if (!tip.IsNull() && !tip.IsEmpty() && !tip.IsMissing() && !(tip.IsString() && tip.RawString().empty())) s.marker = tip;
  CellsChanged();
}

void SmartEntry::Validate() {
  com::ComPtr<SmartEntry> keep(this);
  Fire("OnValidateGrid");
}

std::string SmartEntry::EntryText() const {
  std::string out = "<smartentry version=\"1\">\n";
  const std::int64_t first = grid_.HeadingRows(), last = static_cast<std::int64_t>(grid_.TotalRowCount());
  for (std::int64_t p = first; p < last; ++p) {
    if (!grid_.RecordAt(p)) continue;
    out += "<row>";
    for (std::size_t c = 0; c < grid_.ColumnCount(); ++c) {
      const auto [text, type] = Stored(grid_.CellValue(p, c));
      const CellState* s = FindState(p, c);
      if (type == 0 && !s) continue;
      out += "<cell key=\"" + Escape(grid_.ColumnAt(c).key) + "\" type=\"" + std::to_string(type) + "\"";
      if (s) {
        if (!s->style.empty()) out += " style=\"" + Escape(s->style) + "\"";
        if (s->marker.IsString()) out += " marker=\"" + Escape(s->marker.RawString()) + "\"";
        if (s->readOnly) out += " readonly=\"1\"";
      }
      out += ">" + Escape(text) + "</cell>";
    }
    out += "</row>\n";
  }
  return out + "</smartentry>\n";
}

void SmartEntry::LoadEntryText(const std::string& text) {
  auto doc = com::MakeObject<xml::Document>();
  doc->put_preserveWhiteSpace(true);  // a cell's blanks are its value
  if (!doc->LoadXml(text))
    throw com::ComError(com::E_FAIL, "SmartEntry", "The saved entries cannot be read: " + doc->LastError().reason);
  const com::Variant root = com::Get(com::Variant(com::ComPtr<com::IDispatch>(doc)), "documentElement");
  if (root.IsNothing() || com::Get(root, "nodeName").ToString() != "smartentry")
    throw com::ComError(com::E_FAIL, "SmartEntry", "The text holds no saved smart entries.");
  // Everything is read before the grid changes, so a bad file leaves the grid as it was.
  struct Value {
    std::size_t column;
    com::Variant value;
    CellState state;
    bool hasState;
  };
  std::vector<std::vector<Value>> rows;
  const com::Variant rowNodes = com::Call(root, "selectNodes", "row");
  const std::int32_t n = com::Get(rowNodes, "length").ToInt32();
  rows.reserve(static_cast<std::size_t>(n));
  for (std::int32_t r = 0; r < n; ++r) {
    auto& row = rows.emplace_back();
    const com::Variant cells = com::Call(com::Call(rowNodes, "item", r), "selectNodes", "cell");
    const std::int32_t m = com::Get(cells, "length").ToInt32();
    for (std::int32_t i = 0; i < m; ++i) {
      const com::Variant cell = com::Call(cells, "item", i);
      auto column = grid_.ColumnIndex(Attr(cell, "key"));
      if (!column) continue;  // a column the design no longer has
      Value v{*column, {}, {}, false};
      const std::string type = Attr(cell, "type");
      try {
        v.value = Restored(com::Get(cell, "text").ToString(), type.empty() ? 8 : com::Variant(type).ToInt32());
      } catch (const com::ComError& e) {
        throw com::ComError(com::E_FAIL, "SmartEntry", "The saved entries hold a value that cannot be read: " + e.description());
      }
      const com::Variant style = com::Call(cell, "getAttribute", "style"), marker = com::Call(cell, "getAttribute", "marker");
      const std::string lock = Attr(cell, "readonly");
      v.hasState = !style.IsNull() || !marker.IsNull() || !lock.empty();
      if (!style.IsNull()) v.state.style = style.ToString();
      if (!marker.IsNull()) v.state.marker = marker;
      v.state.readOnly = lock == "1";
      row.push_back(std::move(v));
    }
  }
  const bool redraw = grid_.Redraw();
  grid_.SetRedraw(false);
  grid_.RemoveAllRows();
  cells_.clear();
  for (const auto& row : rows) {
    const std::size_t record = grid_.AddRow();
    const std::int64_t position = RowPosition(static_cast<std::int32_t>(record + 1));
    for (const Value& v : row) {
      grid_.SetCellValue(position, v.column, v.value);
      if (v.hasState) cells_[(static_cast<std::uint64_t>(record) << 16) | v.column] = v.state;
    }
  }
  grid_.SetRedraw(redraw);
  grid_.Refresh();
}

std::string SmartEntry::GridData() const { return EntryText(); }

void SmartEntry::SetGridData(const com::Variant& text) { LoadEntryText(text.Deref().ToString()); }

void SmartEntry::SaveSmartEntry(const std::string& filename) const {
  const std::string text = EntryText();
  std::ofstream f(filename, std::ios::binary | std::ios::trunc);
  if (!f) throw com::ComError(com::E_FAIL, "SmartEntry", "The file " + filename + " cannot be written.");
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
  f.close();
  if (!f) throw com::ComError(com::E_FAIL, "SmartEntry", "The file " + filename + " could not be written completely.");
}

void SmartEntry::LoadSmartEntry(const std::string& filename) {
  std::ifstream f(filename, std::ios::binary);
  if (!f) throw com::ComError(com::E_FAIL, "SmartEntry", "The file " + filename + " cannot be read.");
  std::ostringstream s;
  s << f.rdbuf();
  LoadEntryText(s.str());
}

}  // namespace bvcontrols
