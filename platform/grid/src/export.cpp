// Exporting a grid's rows (export.h).
#include "grid/export.h"

#include <fstream>

#include "com/error.h"
#include "grid/grid.h"
#include "grid/markup.h"

namespace grid {
std::string CsvField(const std::string& text, char separator) {
  if (text.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

// A group row as the table prints it: its caption across the columns before the first one its
// owner gives a text (the report grid's totals), then those texts under their columns, aligned
// as they are shown. A caption over a first column that holds a text stands on a row of its
// own; a row without texts is its caption (a footer's: nothing) across the whole table.
std::string GroupRowHtml(const Grid& g, std::int64_t position, const Group& group, const std::vector<std::size_t>& cols) {
  const std::vector<Grid::GroupCell> cells = g.GroupRowCells(position);
  std::size_t firstText = cols.size();
  for (std::size_t i = 0; i < cols.size() && !cells.empty(); ++i)
    if (!cells[cols[i]].text.empty()) {
      firstText = i;
      break;
    }
  auto span = [](std::size_t n, const std::string& content) {
    return "<td colspan=\"" + std::to_string(n) + "\">" + content + "</td>";
  };
  // A footer has no caption of its own, as on screen.
  const bool footer = g.RowKind(position) == kRowGroupFooter;
  const std::string caption = footer ? std::string() : "<b>" + EscapeHtml(group.text) + "</b>";
  if (firstText == cols.size()) return "<tr>" + span(cols.size(), caption) + "</tr>\r\n";
  std::string out;
  if (firstText == 0 && !footer) out += "<tr>" + span(cols.size(), caption) + "</tr>\r\n";
  out += "<tr>";
  if (firstText > 0) out += span(firstText, caption);
  for (std::size_t i = firstText; i < cols.size(); ++i) {
    const Grid::GroupCell& cell = cells[cols[i]];
    const std::int32_t align = cell.align ? cell.align : g.ColumnAt(cols[i]).alignment;
    out += std::string("<td") + (align == 3 ? " align=\"right\"" : align == 2 ? " align=\"center\"" : "") + ">" +
           EscapeHtml(cell.text) + "</td>";
  }
  return out + "</tr>\r\n";
}

}  // namespace

std::string ExportText(const Grid& g, std::int32_t format) {
  if (format != kExportCsv && format != kExportHtml && format != kExportText)
    throw com::ComError(com::E_INVALIDARG, "Grid.Export", "Unknown export format " + std::to_string(format) + ".");
  std::vector<std::size_t> cols;
  for (std::size_t c = 0; c < g.ColumnCount(); ++c)
    if (!g.ColumnAt(c).hidden && !g.ColumnAt(c).key.empty()) cols.push_back(c);
  std::string out;
  const std::int64_t first = g.HeadingRows(), last = static_cast<std::int64_t>(g.TotalRowCount());
  if (format == kExportHtml) {
    out += "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"></head><body>\r\n<table border=\"1\">\r\n<tr>";
    for (auto c : cols) out += "<th>" + EscapeHtml(g.ColumnAt(c).caption) + "</th>";
    out += "</tr>\r\n";
    for (std::int64_t p = first; p < last; ++p) {
      if (const Group* grp = g.GroupAt(p)) {
        out += GroupRowHtml(g, p, *grp, cols);
        continue;
      }
      out += "<tr>";
      for (auto c : cols) out += "<td>" + EscapeHtml(g.CellText(p, c)) + "</td>";
      out += "</tr>\r\n";
    }
    out += "</table>\r\n</body></html>\r\n";
    return out;
  }
  const char sep = format == kExportCsv ? ',' : '\t';
  auto line = [&](auto&& cell) {
    for (std::size_t i = 0; i < cols.size(); ++i) {
      if (i) out += sep;
      out += CsvField(cell(cols[i]), sep);
    }
    out += "\r\n";
  };
  line([&](std::size_t c) { return g.ColumnAt(c).caption; });
  for (std::int64_t p = first; p < last; ++p) {
    if (g.GroupAt(p)) continue;
    line([&](std::size_t c) { return g.CellText(p, c); });
  }
  return out;
}

void ExportGrid(const Grid& g, const std::string& path, std::int32_t format) {
  const std::string text = ExportText(g, format);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw com::ComError(com::E_FAIL, "Grid.Export", "The file " + path + " cannot be written.");
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
  f.close();
  if (!f) throw com::ComError(com::E_FAIL, "Grid.Export", "The file " + path + " could not be written completely.");
}

}  // namespace grid
