// The grid's layout files and XML import (layout.h).
#include "grid/layout.h"

#include <fstream>
#include <sstream>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "grid/grid.h"
#include "xml/document.h"

namespace grid {
namespace {

std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw com::ComError(com::E_FAIL, "Grid", "The file " + path + " cannot be read.");
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Attr(const com::Variant& node, const char* name) {
  const com::Variant v = com::Call(node, "getAttribute", name);
  return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
}

double Number(const std::string& text, double fallback) {
  try {
    std::size_t used = 0;
    const double d = std::stod(text, &used);
    return used == text.size() ? d : fallback;
  } catch (...) {
    return fallback;
  }
}

}  // namespace

void LoadLayoutText(Grid& grid, std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  const bool redraw = grid.Redraw();
  grid.SetRedraw(false);
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    const auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = com::ToLower(Trim(std::string_view(t).substr(0, eq)));
    const std::string value = Trim(std::string_view(t).substr(eq + 1));
    if (name == "headingheight") {
      grid.SetHeadingHeight(Number(value, grid.HeadingHeight()));
    } else if (name == "rowheight") {
      grid.SetDefaultRowHeight(Number(value, grid.DefaultRowHeight()));
    } else if (name == "wordwrap") {
      grid.SetWordWrap(value == "1" || com::EqualsNoCase(value, "true"));
    } else if (name == "groupboxtext") {
      grid.SetGroupBoxText(value);
    } else {
      grid.Styles()[name] = value;
    }
  }
  grid.SetRedraw(redraw);
}

void LoadLayoutFile(Grid& grid, const std::string& path) { LoadLayoutText(grid, ReadFile(path)); }

void ImportXmlText(Grid& grid, std::string_view text) {
  auto doc = com::MakeObject<xml::Document>();
  if (!doc->LoadXml(text))
    throw com::ComError(com::E_FAIL, "Grid.ImportXML", "The grid document does not parse: " + doc->LastError().reason);
  const com::Variant root = com::Get(doc, "documentElement");
  if (root.IsNothing() || com::Get(root, "nodeName").ToString() != "grid")
    throw com::ComError(com::E_FAIL, "Grid.ImportXML", "The grid document has no grid element.");
  const bool redraw = grid.Redraw();
  grid.SetRedraw(false);
  grid.RemoveAllRows();
  grid.RemoveAllColumns();
  grid.SetDataMode(1);
  const std::string heading = Attr(root, "heading");
  grid.SetHeadingRows(heading == "0" ? 0 : 1);
  if (const std::string h = Attr(root, "rowheight"); !h.empty()) grid.SetDefaultRowHeight(Number(h, 300));
  const com::Variant columns = com::Call(root, "selectNodes", "column");
  const std::int32_t nc = com::Get(columns, "length").ToInt32();
  for (std::int32_t i = 0; i < nc; ++i) {
    const com::Variant node = com::Call(columns, "item", i);
    Column& c = grid.AddColumn(Attr(node, "key"));
    c.caption = Attr(node, "caption");
    c.dataField = c.key;
    c.width = Number(Attr(node, "width"), 1440);
    c.hidden = Attr(node, "hidden") == "1";
    c.alignment = static_cast<std::int32_t>(Number(Attr(node, "align"), 1));
    c.dataType = static_cast<std::int32_t>(Number(Attr(node, "type"), 8));
  }
  const com::Variant rows = com::Call(root, "selectNodes", "row");
  const std::int32_t nr = com::Get(rows, "length").ToInt32();
  for (std::int32_t r = 0; r < nr; ++r) {
    const com::Variant node = com::Call(rows, "item", r);
    const com::Variant data = com::Call(node, "getAttribute", "data");
    grid.AddRow(data.IsNull() ? com::Variant() : data);
    const std::int64_t pos = static_cast<std::int64_t>(grid.ViewRowCount()) - 1 + grid.HeadingRows();
    const com::Variant cells = com::Call(node, "selectNodes", "cell");
    const std::int32_t n = std::min<std::int32_t>(com::Get(cells, "length").ToInt32(), static_cast<std::int32_t>(grid.ColumnCount()));
    for (std::int32_t c = 0; c < n; ++c) {
      const com::Variant cell = com::Call(cells, "item", c);
      grid.SetCellValue(pos, static_cast<std::size_t>(c), com::Get(cell, "text"));
      const com::Variant tag = com::Call(cell, "getAttribute", "tag");
      if (!tag.IsNull()) grid.SetCellTag(pos, static_cast<std::size_t>(c), tag);
    }
  }
  grid.SetRedraw(redraw);
  grid.Refresh();
}

void ImportXmlFile(Grid& grid, const std::string& path) { ImportXmlText(grid, ReadFile(path)); }

}  // namespace grid
