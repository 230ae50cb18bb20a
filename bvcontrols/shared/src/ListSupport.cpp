// What the list-showing controls share (ListSupport.h).
#include "bvcontrols/ListSupport.h"

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "grid/grid.h"
#include "xml/node.h"

namespace bvcontrols {

using com::Variant;

std::string ThemeFolder(const Variant& app) {
  return com::Get(app, "CacheDir").ToString() + "/UI/Themes/" + com::Get(com::Get(app, "Shell"), "Theme").ToString();
}

Variant LoadThemeSettings(const Variant& app, const std::string& folder) {
  try {
    Variant doc = com::Get(com::Get(app, "Utils"), "NewXmlDocument");
    com::Put(doc, "async", false);
    if (!com::Call(doc, "load", folder + "/listview.xml").ToBool()) return {};
    Variant node = com::Call(doc, "selectSingleNode", "//settings");
    if (!node.IsObject() || node.IsNothing()) return {};
    Variant settings = com::Call(com::Get(app, "Provider"), "GetSettings");
    com::Call(settings, "Load", com::Get(node, "xml"), "");
    return settings;
  } catch (const com::ComError&) {
    return {};  // a missing or broken theme file: the built-in height and width factor apply
  }
}

void AddQueryItems(grid::ValueList& list, const Variant& app, const std::string& sql) {
  ado::RowReader rows(com::Call(com::Get(app, "Document"), "GetDataSet", sql));
  for (; !rows.AtEnd(); rows.MoveNext()) list.Add(rows.Value(0), rows.Value(1));
  rows.Close();
}

namespace {

// A cell's value as text ("" for a Null), or the display text of its value-list item; a Null
// display text reads as "", or, with `nullKeepsValue`, leaves the value's own text.
std::string ShownText(const Variant& v, const grid::ValueList& values, bool nullKeepsValue) {
  std::string text;
  try {
    text = v.IsNull() || v.IsEmpty() || v.IsObject() ? std::string() : v.ToDisplayString();
  } catch (const com::ComError&) {
  }
  if (const grid::ValueItem* item = values.Find(Variant(text)); item && !(nullKeepsValue && item->display.IsNull()))
    text = item->display.IsNull() || item->display.IsEmpty() ? std::string() : item->display.ToDisplayString();
  return text;
}

}  // namespace

std::int16_t CompareCellTexts(const grid::Grid& grid, std::int64_t row1, std::size_t column1, std::int64_t row2,
                              std::size_t column2) {
  auto side = [&](std::int64_t row, std::size_t column) {
    if (column >= grid.ColumnCount()) return std::string();
    const grid::Column& c = grid.ColumnAt(column);
    const Variant v = grid.CellValue(row, column);
    return com::ToLower(c.sortText ? c.sortText(v, c.values) : ShownText(v, c.values, false));
  };
  const int c = side(row1, column1).compare(side(row2, column2));
  return static_cast<std::int16_t>(c < 0 ? -1 : c > 0 ? 1 : 0);
}

std::string SummaryCellText(const Variant& value, const grid::ValueList& values) {
  return ShownText(value, values, true);
}

std::string AttributeText(const xml::Node& node, const char* name) {
  try {
    return node.Attribute(name).value_or("");
  } catch (const com::ComError&) {
    return {};  // a read that fails counts as empty
  }
}

}  // namespace bvcontrols
