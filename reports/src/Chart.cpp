// The chart views as SVG (see reports/Chart.h): value axes from 0 to a rounded maximum, bars and
// points in the data's order, pie slices from the top clockwise with a legend.
#include "reports/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "reports/Template.h"

namespace reports {

namespace {

constexpr const char* kColours[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f", "#edc948",
                                    "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac"};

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

// A round axis maximum at or above `max`: 1, 2 or 5 times a power of ten.
double NiceMax(double max) {
  if (max <= 0) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(max)));
  for (const double step : {1.0, 2.0, 5.0, 10.0})
    if (step * power >= max) return step * power;
  return 10 * power;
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
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"report-chart\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\" font-family=\"sans-serif\">";
  svg += Text(width / 2.0, 20, title, "middle", 14);
  if (points.empty()) {
    svg += Text(width / 2.0, height / 2.0, "No records to display", "middle", 13) + "</svg>";
    return svg;
  }
  if (kind == ChartKind::kPie) {
    double total = 0;
    for (const auto& p : points) total += std::max(0.0, p.value);
    const double cx = height / 2.0 + 10, cy = height / 2.0 + 10, r = height / 2.0 - 40;
    double angle = -M_PI / 2;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double share = total > 0 ? std::max(0.0, points[i].value) / total : 0;
      const char* colour = kColours[i % std::size(kColours)];
      if (share >= 0.9999) {
        svg += "<circle cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(r) + "\" fill=\"" + colour + "\"/>";
      } else if (share > 0) {
        const double end = angle + share * 2 * M_PI;
        svg += "<path d=\"M" + Num(cx) + "," + Num(cy) + " L" + Num(cx + r * std::cos(angle)) + "," +
               Num(cy + r * std::sin(angle)) + " A" + Num(r) + "," + Num(r) + " 0 " + (share > 0.5 ? "1" : "0") +
               ",1 " + Num(cx + r * std::cos(end)) + "," + Num(cy + r * std::sin(end)) + " Z\" fill=\"" + colour +
               "\" stroke=\"#fff\"/>";
        angle = end;
      }
      const double ly = 50 + 20.0 * static_cast<double>(i);
      svg += "<rect x=\"" + Num(cx + r + 30) + "\" y=\"" + Num(ly - 10) + "\" width=\"12\" height=\"12\" fill=\"" +
             colour + "\"/>";
      svg += Text(cx + r + 48, ly, Shorten(points[i].label, 30) + " (" + ValueText(points[i].value) + ")", "start");
    }
    return svg + "</svg>";
  }
  double max = 0;
  for (const auto& p : points) max = std::max(max, p.value);
  max = NiceMax(max);
  const double left = 60, right = width - 20.0, top = 40, bottom = height - 60.0;
  const double plotW = right - left, plotH = bottom - top;
  for (int t = 0; t <= 4; ++t) {
    const double y = bottom - plotH * t / 4;
    svg += "<line x1=\"" + Num(left) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(right) + "\" y2=\"" + Num(y) +
           "\" stroke=\"#ddd\"/>";
    svg += Text(left - 6, y + 4, ValueText(max * t / 4), "end", 10);
  }
  const double slot = plotW / static_cast<double>(points.size());
  std::string line;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double v = std::max(0.0, points[i].value), h = plotH * v / max;
    const double x = left + slot * static_cast<double>(i);
    if (kind == ChartKind::kBar) {
      const double bar = std::min(slot * 0.7, 64.0);
      svg += "<rect class=\"bar\" x=\"" + Num(x + (slot - bar) / 2) + "\" y=\"" + Num(bottom - h) + "\" width=\"" +
             Num(bar) + "\" height=\"" + Num(h) + "\" fill=\"" + kColours[0] + "\"/>";
    } else {
      line += (i ? " " : "") + Num(x + slot / 2) + "," + Num(bottom - h);
      svg += "<circle cx=\"" + Num(x + slot / 2) + "\" cy=\"" + Num(bottom - h) + "\" r=\"3\" fill=\"" + kColours[0] + "\"/>";
    }
    svg += Text(x + slot / 2, bottom + 14, Shorten(points[i].label, std::max<std::size_t>(4, static_cast<std::size_t>(slot / 7))),
                "middle", 10);
  }
  if (kind == ChartKind::kLine)
    svg += "<polyline points=\"" + line + "\" fill=\"none\" stroke=\"" + kColours[0] + "\" stroke-width=\"2\"/>";
  svg += "<line x1=\"" + Num(left) + "\" y1=\"" + Num(bottom) + "\" x2=\"" + Num(right) + "\" y2=\"" + Num(bottom) +
         "\" stroke=\"#333\"/>";
  return svg + "</svg>";
}

}  // namespace reports
