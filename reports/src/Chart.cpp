// The chart views as SVG (see reports/Chart.h), drawn by the program's chart engine
// ("plotara.engine"): bars and points in the data's order on a value axis from 0, pie slices
// labelled with their values.
#include "reports/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "host.h"
#include "reports/Template.h"

namespace reports {

namespace {

constexpr const char* kColours[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f", "#edc948",
                                    "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac"};

constexpr const char* kChartEngine = "plotara.engine";

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

std::string ValueText(double v) {
  char buf[32];
  if (std::fabs(v - std::round(v)) < 1e-9) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string text = buf;
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string Text(double x, double y, const std::string& text, const char* anchor, int size = 11) {
  return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-size=\"" + std::to_string(size) +
         "\" text-anchor=\"" + anchor + "\">" + EscapeHtml(text) + "</text>";
}

std::string Shorten(const std::string& label, std::size_t max) {
  if (label.size() <= max) return label;
  std::size_t cut = max - 1;
  while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) --cut;  // a whole character
  return label.substr(0, cut) + "\xE2\x80\xA6";
}

}  // namespace

std::string ChartSvg(ChartKind kind, const std::string& title, const std::vector<ChartPoint>& points, int width,
                     int height) {
  if (points.empty()) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"report-chart\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
           std::to_string(height) + "\" font-family=\"sans-serif\">" + Text(width / 2.0, 20, title, "middle", 14) +
           Text(width / 2.0, height / 2.0, "No records to display", "middle", 13) + "</svg>";
  }
  // The program's one chart engine draws it; its text is the SVG the page shows.
  com::ComPtr<com::IDispatch> chart;
  try {
    chart = com::CreateObject(kChartEngine);
  } catch (const com::ComError& e) {
    host::Fail("ReportEngine.RenderChart", "The chart engine is not installed (" + e.description() + ").");
  }
  std::vector<com::Variant> labels, values, colours;
  for (const auto& p : points) {
    const std::string label = Shorten(p.label, kind == ChartKind::kPie ? 30 : 16);
    labels.emplace_back(kind == ChartKind::kPie ? label + " (" + ValueText(p.value) + ")" : label);
    values.emplace_back(kind == ChartKind::kPie ? std::max(0.0, p.value) : p.value);
  }
  for (const char* hex : kColours) {
    const long rgb = std::strtol(hex + 1, nullptr, 16);  // the engine takes colours as blue-green-red numbers
    colours.emplace_back(static_cast<std::int32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)));
  }
  com::Put(chart, "Heading", title);
  com::Put(chart, "Colours", com::Variant(com::SafeArray::FromVector(std::move(colours))));
  com::Put(chart, "XLabels", com::Variant(com::SafeArray::FromVector(std::move(labels))));
  if (kind != ChartKind::kPie) {
    // Counts and amounts are read from 0 up, not from the smallest value the data holds.
    double low = 0, high = 1;
    for (const auto& p : points) {
      low = std::min(low, p.value);
      high = std::max(high, p.value);
    }
    com::Put(chart, "YRange", com::Variant(com::SafeArray::FromVector(std::vector<com::Variant>{com::Variant(low), com::Variant(high)})));
  }
  com::Call(chart, "New", 0, 0, width, height);
  com::Call(chart, kind == ChartKind::kBar ? "Barchart" : kind == ChartKind::kLine ? "Linegraph" : "Pie",
            com::Variant(com::SafeArray::FromVector(std::move(values))));
  return com::Call(chart, "RenderSVG", 0).ToString();
}

}  // namespace reports
