// The chart views drawn as SVG from a view's data: labels with one value each, as bars, a line
// or a pie. Labels are escaped; a chart without data says so.
#pragma once

#include <string>
#include <vector>

namespace reports {

struct ChartPoint {
  std::string label;
  double value = 0;
};

enum class ChartKind { kBar, kLine, kPie };

std::string ChartSvg(ChartKind kind, const std::string& title, const std::vector<ChartPoint>& points,
                     int width = 720, int height = 380);

}  // namespace reports
