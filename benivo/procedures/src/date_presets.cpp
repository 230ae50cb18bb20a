// The date presets, read once per dialect from the compiled-in table: position, caption, the Jet
// item data and the SQL Server item data, separated by tabs; "#" lines are comments.
#include "procedures/date_presets.h"

namespace benivo {

namespace {
#include "date_presets.inc"

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t s = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', s);
    cells.push_back(line.substr(s, tab == std::string::npos ? std::string::npos : tab - s));
    if (tab == std::string::npos) return cells;
    s = tab + 1;
  }
}

std::vector<DatePreset> ParsePresets(bool sqlServer) {
  std::vector<DatePreset> out;
  const std::string text = kDatePresets;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t eol = text.find('\n', start);
    if (eol == std::string::npos) eol = text.size();
    const std::string line = text.substr(start, eol - start);
    start = eol + 1;
    if (line.empty() || line[0] == '#') continue;
    const auto cells = Cells(line);
    if (cells.size() < 4) continue;
    DatePreset p{std::stoi(cells[0]), cells[1], {}, {}, cells[sqlServer ? 3 : 2]};
    if (p.itemData.rfind("5:", 0) == 0) {
      const std::size_t colon = p.itemData.find(':', 2);
      p.from = p.itemData.substr(2, colon - 2);
      p.to = p.itemData.substr(colon + 1);
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

const std::vector<DatePreset>& DatePresets(bool sqlServer) {
  static const std::vector<DatePreset> jet = ParsePresets(false), tsql = ParsePresets(true);
  return sqlServer ? tsql : jet;
}

}  // namespace benivo
