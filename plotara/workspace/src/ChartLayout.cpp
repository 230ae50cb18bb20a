/*
 * Turns a chart's state and options into a Dwi, a list of drawing rows that each hold an
 * operation, its attributes and its data. LayoutChart works page by page and hands each plot area
 * to DrawPlotArea, which scales and draws the plots sharing the axes or falls back to a pie or a
 * layout of its own. Positions are in units counted up from the page's bottom left corner, and
 * kUnitsPerPoint converts from points. The list of key names is passed along by reference and a
 * pie may add to it, so the key is drawn after the plots.
 */
#include "workspace/ChartLayout.h"

#include "com/safearray.h"
#include "gdi/bitmap_file.h"
#include "gdi/metafile.h"
#include "ChartKinds.h"
#include "PageDrawer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace plotara::workspace {
namespace {

using namespace layout;

// Series may differ in length. The longest one sets the number of categories, and a plot without
// series gives 0.
std::size_t SeriesLength(const Plot& p) {
  std::size_t n = 0;
  for (const auto& s : p.series) n = std::max(n, s.size());
  return n;
}

// Pools the values of all series and counts them into classes, leaving one series of counts. The
// other fields are copied from p, the kind included, so the caller has to set the kind to Bar
// afterwards. Without values the one series stays empty.
void Histogram(const Plot& p, const ChartOptions& o, Plot& bars) {
  std::vector<double> all;
  for (const auto& s : p.series) all.insert(all.end(), s.begin(), s.end());
  bars = p;
  bars.series.assign(1, {});
  if (all.empty()) return;
  double lo = *std::min_element(all.begin(), all.end()), hi = *std::max_element(all.begin(), all.end());
  double width = o.Real("CL", 0);
  // Without a positive CL a class is a tenth of the range wide, or 1 when all values are equal.
  // Values from 0 to 50 give width 5 and floor(50 / 5) + 1 = 11 classes, the last one holding the
  // value 50 itself.
  if (width <= 0) width = (hi - lo) / 10 > 0 ? (hi - lo) / 10 : 1;
  auto bins = static_cast<std::size_t>(std::floor((hi - lo) / width)) + 1;
  // At most 1000 classes are kept. The min in the loop below then counts values past the last
  // class into that class instead of writing beyond the vector.
  bars.series[0].assign(std::min<std::size_t>(bins, 1000), 0);
  for (double v : all) bars.series[0][std::min(bars.series[0].size() - 1, static_cast<std::size_t>((v - lo) / width))] += 1;
}

// Draws the first series only. Negative values count as zero, and a total of zero draws nothing.
// Wedges start at the top (90 degrees) and go clockwise, so the angles fall as the loop runs.
void DrawPie(Page& pg, const Plot& p, const Area& a, std::vector<std::string>& keyNames, int page) {
  const auto& values = p.series.empty() ? std::vector<double>{} : p.series[0];
  double total = 0;
  for (double v : values) total += std::max(0.0, v);
  double cx = (a.left + a.right) / 2, cy = (a.bottom + a.top) / 2;
  double r = std::min(a.right - a.left, a.top - a.bottom) / 2 * 0.85;
  auto labels = pg.o_.Texts("XL");
  std::vector<double> hit;
  double start = 90;
  for (std::size_t i = 0; i < values.size() && total > 0; ++i) {
    // Values 1 and 3 give sweeps of 90 and 270 degrees: the first wedge runs from 90 down to 0,
    // the second from 0 down to -270.
    double sweep = std::max(0.0, values[i]) / total * 360;
    if (sweep <= 0) continue;
    // From `start` clockwise by `sweep`: the wedge runs counter-clockwise from its end.
    pg.d_.Row("WEDGE", Page::Shape(pg.Colour(int(i)), 1, 8), Numbers({cx, cy, r, start, start - sweep, 0}));
    double mid = (start - sweep / 2) * std::numbers::pi / 180;
    std::string label = i < labels.size() ? labels[i] : Number(values[i]);
    // The label sits just outside the circle. On the right half it starts at its point, on the
    // left half it ends there, so it grows away from the pie.
    pg.Text(label, cx + 1.12 * r * std::cos(mid), cy + 1.12 * r * std::sin(mid), 8, std::cos(mid) >= 0 ? 0 : 2);
    // Since start never falls below -270, adding 720 keeps the argument of fmod positive and both
    // angles land in 0 to 360. A first wedge of 90 degrees gives b = 0 and e = 90.
    double b = std::fmod(start - sweep + 720, 360), e = std::fmod(start + 720, 360);
    // Keys (column, row) so that the wedge's keys read row, column.
    hit.insert(hit.end(), {1.0, double(i + 1), cx, cy, r, e, b, 0});
    if (keyNames.size() <= i) keyNames.push_back(label);
    start -= sweep;
  }
  if (!hit.empty())
    pg.d_.Row("CDATA", Vector({"data", "pie", 3.0, double(hit.size() / 8)}), Numbers(hit));
  (void)page;
}

}  // namespace

namespace {

// The plots of one plot area: those sharing the axes, or else the first pie, or else the first
// kind with a layout of its own.
// `firstSeries` numbers the series (their colours and hit keys) from there.
void DrawPlotArea(Page& pg, const ChartOptions& o, const std::vector<const Plot*>& plots, const Area& area,
                  std::vector<std::string>& keyNames, int firstSeries = 0) {
  Dwi& d = pg.d_;
  // Plots that share the axes, with a histogram turned into its bars.
  std::vector<Plot> cartesian;
  const Plot* pie = nullptr;
  const Plot* own = nullptr;
  // Small multiples: each series of the first chMultiple a line chart in a cell of its own.
  for (const Plot* plot : plots) {
    // A Multiple plot with series takes the whole area: the function returns after drawing its
    // cells, and the other plots of the list are not drawn.
    if (plot->kind != PlotKind::Multiple || plot->series.empty()) continue;
    const std::size_t count = plot->series.size();
    // The grid is as near to a square as the count allows, with the rows rounded up. Five series
    // give 3 columns and (5 + 2) / 3 = 2 rows.
    const auto cols = static_cast<std::size_t>(std::ceil(std::sqrt(double(count))));
    const std::size_t rows = (count + cols - 1) / cols;
    double cellW = (area.right - area.left) / double(cols), cellH = (area.top - area.bottom) / double(rows);
    for (std::size_t i = 0; i < count; ++i) {
      // Each cell is a plot of kind Line, so the recursive call passes this loop by and goes no
      // deeper. Passing i as firstSeries keeps the colour and hit key the series has in the whole
      // plot.
      Plot one;
      one.kind = PlotKind::Line;
      one.series = {plot->series[i]};
      // Cells fill from the top left, and y is the lower edge of the cell because y grows upwards.
      // For i = 4 in 3 columns that is column 1, two cell heights below the top.
      double x = area.left + double(i % cols) * cellW, y = area.top - double(i / cols + 1) * cellH;
      DrawPlotArea(pg, o, {&one}, Area{x + cellW * 0.15, y + cellH * 0.18, x + cellW * 0.95, y + cellH * 0.92}, keyNames,
                   int(i));
    }
    return;
  }
  for (const Plot* plot : plots) {
    const Plot& p = *plot;
    // The first pie and the first plot with its own layout are remembered as fallbacks. A
    // Frequency plot holds raw values, not heights, so its counts join the list as a Bar plot and
    // are scaled with the others.
    if (p.kind == PlotKind::Pie) pie = pie ? pie : &p;
    else if (OwnLayout(p.kind)) own = own ? own : &p;
    else if (p.kind == PlotKind::Frequency) { Plot bars; Histogram(p, o, bars); bars.kind = PlotKind::Bar; cartesian.push_back(bars); }
    else if (p.kind != PlotKind::Unsupported) cartesian.push_back(p);
  }
  if (!cartesian.empty()) {
    std::size_t n = 1, seriesCount = 0;
    // The limits start inverted so that the first value replaces both. If lo is still above hi
    // afterwards, no value was seen, and a stand-by range of 0 to 1 is used; the x limits work the
    // same way.
    double lo = std::numeric_limits<double>::max(), hi = -lo, xlo = lo, xhi = -lo;
    bool anyBar = false;
    for (const Plot& p : cartesian) {
      // A box plot needs one category per series, while other kinds need one per value.
      n = std::max(n, p.kind == PlotKind::Box ? p.series.size() : SeriesLength(p));
      seriesCount = std::max(seriesCount, p.series.size());
      anyBar = anyBar || p.kind == PlotKind::Bar || p.kind == PlotKind::Tower;
      for (const auto& s : p.series) for (double v : s) { lo = std::min(lo, v); hi = std::max(hi, v); }
      for (double x : p.x) { xlo = std::min(xlo, x); xhi = std::max(xhi, x); }
    }
    if (lo > hi) { lo = 0; hi = 1; }
    // Bars and towers are drawn from zero, so zero has to be in the range: data from 20 to 80
    // gives an axis from 0 to 80.
    if (anyBar) { lo = std::min(lo, 0.0); hi = std::max(hi, 0.0); }
    auto yr = o.Reals("YR");
    // YR is applied after the widening for bars and so has the last word. One number alone is
    // ignored.
    if (yr.size() >= 2) { lo = yr[0]; hi = yr[1]; }
    std::vector<double> yt = Ticks(lo, hi);
    auto Y = [&](double v) { return area.bottom + (v - lo) / (hi - lo) * (area.top - area.bottom); };
    // The x axis shows values only if every plot here is a Scatter, Response or Range plot. A
    // single plot of another kind turns the labels into categories.
    bool scatterOnly = std::all_of(cartesian.begin(), cartesian.end(), [](const Plot& p) {
    return p.kind == PlotKind::Scatter || p.kind == PlotKind::Response || p.kind == PlotKind::Range;
  });
    std::vector<double> xt;
    if (scatterOnly) { if (xlo > xhi) { xlo = 0; xhi = 1; } xt = Ticks(xlo, xhi); }
    // Each category has an equal share of the width and is drawn about its centre. Four categories
    // on 400 units are 100 wide, with the first centre 50 from the left edge.
    double cw = (area.right - area.left) / double(n);
    auto Xcat = [&](double i) { return area.left + (i + 0.5) * cw; };
    auto Xval = [&](double x) { return area.left + (x - xlo) / (xhi - xlo) * (area.right - area.left); };

    // Gridlines, ticks and labels of the y axis; the x axis at zero (or the bottom).
    for (double t : yt) {
      pg.Line({area.left - 60, Y(t), area.left, Y(t)}, 8, Rgb(0, 0, 0));
      pg.Line({area.left, Y(t), area.right, Y(t)}, 4, Rgb(200, 200, 200));
      pg.Text(Number(t), area.left - 100, Y(t) - 3 * kUnitsPerPoint, 8, 2);
    }
    // This height is also the base line of bars and towers. For a range of -5 to 5 it is the
    // middle of the area, for 20 to 80 the bottom edge, and for -80 to -20 the top edge.
    double xAxisY = Y(std::clamp(0.0, lo, hi));
    pg.Line({area.left, area.bottom, area.left, area.top}, 12, Rgb(0, 0, 0));
    pg.Line({area.left, xAxisY, area.right, xAxisY}, 12, Rgb(0, 0, 0));
    d.Row("COBJ", Vector({"axes", "plot area", 2.0, 1.0}), Numbers({area.left, area.bottom, area.right, area.top}));
    auto xl = o.Texts("XL");
    if (scatterOnly) {
      for (double t : xt) pg.Text(Number(t), Xval(t), area.bottom - 12 * kUnitsPerPoint, 8, 1);
    } else {
      // Labels at least 30 points apart: every k-th one when the categories crowd.
      auto every = static_cast<std::size_t>(std::ceil(double(n) * 30 * kUnitsPerPoint / (area.right - area.left)));
      // Fifty categories on an area 400 points wide give 50 * 30 / 400 = 3.75, rounded up to every
      // 4th label. The floor of 1 keeps the loop below moving.
      every = std::max<std::size_t>(1, every);
      // A category without a text in XL shows its number counted from IO, which is 1 by default,
      // so the third category then reads 3.
      for (std::size_t i = 0; i < n; i += every)
        pg.Text(i < xl.size() ? xl[i] : Number(double(i) + o.Real("IO", 1)), Xcat(double(i)),
                area.bottom - 12 * kUnitsPerPoint, 8, 1);
    }
    pg.Text(o.Text("XC"), (area.left + area.right) / 2, area.bottom - 26 * kUnitsPerPoint, 9, 1);
    pg.Text(o.Text("YC"), area.left - 40 * kUnitsPerPoint, (area.bottom + area.top) / 2, 9, 1, kFontRegular, 90);

    // The gap is the share of a category left free, and the cap of 0.9 keeps a tenth of the width
    // for the bars.
    double gap = std::clamp(o.Real("GA", 0.25), 0.0, 0.9);
    auto tags = o.Reals("VA");
    bool valueTags = !tags.empty() && tags[0] != 0;
    // Bar and tower series of all plots stand side by side in a category, so they are counted
    // across plots first, and barIndex runs on from plot to plot. With a category 100 wide, a gap
    // of 0.25 and three series, each slot is 25 wide and they start at 12.5, 37.5 and 62.5.
    std::size_t barSeries = 0;
    for (const Plot& p : cartesian)
      if (p.kind == PlotKind::Bar || p.kind == PlotKind::Tower) barSeries += p.series.size();
    std::size_t barIndex = 0;
    int colourIndex = firstSeries;
    // Hit data is gathered over all plots and written once at the end. Each entry must be exactly
    // eight numbers, row and column first, because the entry count is the size divided by 8.
    std::vector<double> rects, points;
    for (const Plot& p : cartesian) {
      if (p.kind == PlotKind::Range) continue;  // it only widens the axes
      if (p.kind == PlotKind::Box) {
        // A box from the lower to the upper quartile with the median, whiskers to the ends.
        for (std::size_t s = 0; s < p.series.size(); ++s) {
          // The values are sorted in a copy, as the plot is const.
          auto v = p.series[s];
          if (v.empty()) continue;
          std::sort(v.begin(), v.end());
          // Interpolates linearly between neighbours in the sorted values. For 1, 2, 3, 4 the
          // lower quartile is at position 0.75, which gives 1.75. The index test keeps the last or
          // a single value from reading past the end.
          auto q = [&](double f) {
            double at = f * double(v.size() - 1);
            std::size_t i = static_cast<std::size_t>(at);
            return i + 1 < v.size() ? v[i] + (at - double(i)) * (v[i + 1] - v[i]) : v[i];
          };
          double x = Xcat(double(s)), half = cw * (1 - gap) / 2;
          pg.Line({x, Y(v.front()), x, Y(v.back())}, 10, Rgb(0, 0, 0));
          pg.Box(x - half, Y(q(0.25)), x + half, Y(q(0.75)), pg.Colour(int(s)), 10);
          pg.Line({x - half, Y(q(0.5)), x + half, Y(q(0.5))}, 30, Rgb(0, 0, 0));
          rects.insert(rects.end(), {1.0, double(s + 1), x - half, Y(q(0.25)), x + half, Y(q(0.75)), 0, 0});
        }
        continue;
      }
      // With fewer than two series a MinMax plot does not enter here and is drawn further down as
      // a line with marks.
      if (p.kind == PlotKind::MinMax && p.series.size() >= 2) {
        // Highs in the first series, lows in the second: a line between them for each point.
        for (std::size_t i = 0; i < p.series[0].size() && i < p.series[1].size(); ++i) {
          double x = Xcat(double(i));
          pg.Line({x, Y(p.series[1][i]), x, Y(p.series[0][i])}, 30, pg.Colour(colourIndex));
          pg.Line({x - cw / 6, Y(p.series[0][i]), x + cw / 6, Y(p.series[0][i])}, 20, pg.Colour(colourIndex));
          pg.Line({x - cw / 6, Y(p.series[1][i]), x + cw / 6, Y(p.series[1][i])}, 20, pg.Colour(colourIndex));
          points.insert(points.end(), {double(i + 1), 1, x, Y(p.series[0][i]), 0, 0, 0, 0});
        }
        ++colourIndex;
        continue;
      }
      // The colour index advances in the loop header, so it also moves on when the tower branch
      // leaves by continue.
      for (std::size_t s = 0; s < p.series.size(); ++s, ++colourIndex) {
        const auto& v = p.series[s];
        Variant colour = pg.Colour(colourIndex);
        if (p.kind == PlotKind::Tower) {
          // A bar with its top and right side drawn back at 45 degrees, darker.
          double group = cw * (1 - gap), bw = group / double(std::max<std::size_t>(1, barSeries)), depth = bw * 0.4;
          for (std::size_t i = 0; i < v.size(); ++i) {
            // The front takes 0.8 of the slot and the sides reach back by another 0.4. In a slot
            // of 50 the front is 40 wide and the side ends at 60, behind the front of a tower in
            // the next slot, which is drawn later.
            double x1 = area.left + i * cw + cw * gap / 2 + bw * double(barIndex), x2 = x1 + bw * 0.8;
            // Taking min and max lets a negative value hang below the axis with its corners still
            // in order.
            double y1 = std::min(xAxisY, Y(v[i])), y2 = std::max(xAxisY, Y(v[i]));
            pg.d_.Row("SHADE", Page::Shape(pg.Shaded(colourIndex, 0.55), 1, 4),
                      Numbers({x2, y1, x2 + depth, y1 + depth, x2 + depth, y2 + depth, x2, y2}));
            pg.d_.Row("SHADE", Page::Shape(pg.Shaded(colourIndex, 0.8), 1, 4),
                      Numbers({x1, y2, x2, y2, x2 + depth, y2 + depth, x1 + depth, y2 + depth}));
            pg.Box(x1, y1, x2, y2, colour, 4);
            rects.insert(rects.end(), {double(i + 1), double(colourIndex + 1), x1, y1, x2, y2, 0, 0});
          }
          ++barIndex;
          continue;
        }
        if (p.kind == PlotKind::Bar) {
          double group = cw * (1 - gap), bw = group / double(std::max<std::size_t>(1, barSeries));
          // All bars of a series go out as one POLYRECT row under one shape, while each bar still
          // gets its own hit entry.
          std::vector<Variant> boxes;
          for (std::size_t i = 0; i < v.size(); ++i) {
            double x1 = area.left + i * cw + cw * gap / 2 + bw * double(barIndex);
            double y1 = std::min(xAxisY, Y(v[i])), y2 = std::max(xAxisY, Y(v[i]));
            boxes.push_back(Numbers({x1, y1, x1 + bw, y2}));
            rects.insert(rects.end(), {double(i + 1), double(colourIndex + 1), x1, y1, x1 + bw, y2, 0, 0});
            if (valueTags) pg.Text(Number(v[i]), x1 + bw / 2, y2 + 3 * kUnitsPerPoint, 7, 1);
          }
          d.Row("POLYRECT", Page::Shape(colour, 1, 6), Vector(std::move(boxes)));
          ++barIndex;
        } else {
          std::vector<double> line;
          std::vector<Variant> marks;
          for (std::size_t i = 0; i < v.size(); ++i) {
            bool xy = p.kind == PlotKind::Scatter || p.kind == PlotKind::Response;
            double x = xy && i < p.x.size() ? Xval(p.x[i]) : Xcat(double(i));
            // A step first runs level to the new x at the previous height, which is the last
            // number in the list, and then goes up or down. Points (10, 5) and (20, 8) become 10,
            // 5, 20, 5, 20, 8.
            if (p.kind == PlotKind::Step && i > 0) line.insert(line.end(), {x, line.back()});
            line.insert(line.end(), {x, Y(v[i])});
            marks.push_back(Numbers({x, Y(v[i]), 55}));
            points.insert(points.end(), {double(i + 1), double(colourIndex + 1), x, Y(v[i]), 0, 0, 0, 0});
          }
          if (p.kind != PlotKind::Scatter && p.kind != PlotKind::Response) pg.Line(line, 30, colour);
          d.Row("POLYCIRCLE", Page::Shape(colour, 1, 6), Vector(std::move(marks)));
          if (p.kind == PlotKind::Response && v.size() >= 2) {
            // The least-squares straight line through the responses, across the x range.
            double sx = 0, sy = 0, sxx = 0, sxy = 0, m = 0;
            // For x 0, 1, 2 and y 1, 3, 5 the sums are 3, 9, 5 and 13, so denom is 6, the slope is
            // 2 and the intercept 1. A point without an x value uses its index.
            for (std::size_t i = 0; i < v.size(); ++i) {
              double xv = i < p.x.size() ? p.x[i] : double(i);
              sx += xv; sy += v[i]; sxx += xv * xv; sxy += xv * v[i]; m += 1;
            }
            double denom = m * sxx - sx * sx;
            // The denominator is zero when all x are equal. No slope exists then, and the line is
            // left out.
            if (denom != 0) {
              double slope = (m * sxy - sx * sy) / denom, icept = (sy - slope * sx) / m;
              // On a category axis the positions are indexes, so the line runs from 0 to the last
              // index and X maps them to category centres.
              double x0 = scatterOnly ? xlo : 0, x1 = scatterOnly ? xhi : double(v.size() - 1);
              auto X = [&](double xv) { return scatterOnly ? Xval(xv) : Xcat(xv); };
              auto clampY = [&](double yv) { return Y(std::clamp(yv, lo, hi)); };
              pg.Line({X(x0), clampY(icept + slope * x0), X(x1), clampY(icept + slope * x1)}, 20, colour);
            }
          }
        }
      }
    }
    if (!rects.empty()) d.Row("CDATA", Vector({"data", "bars", 2.0, double(rects.size() / 8)}), Numbers(rects));
    if (!points.empty()) d.Row("CDATA", Vector({"data", "points", 1.0, double(points.size() / 8)}), Numbers(points));
  } else if (pie) {
    DrawPie(pg, *pie, area, keyNames, 0);
  } else if (own) {
    DrawOwnLayout(pg, *own, area);
  }
}

}  // namespace

// Placed holds points measured from the bottom left, and a width or height of zero or less means
// the natural size. The box comes back measured down from the top of the page: on a page 1000
// high, y = 100 and h = 200 give 700 and 900.
MetafileBox BoxOf(const Placed& placed, double naturalWidth, double naturalHeight, double pageHeight) {
  double w = (placed.width > 0 ? placed.width : naturalWidth) * kUnitsPerPoint;
  double h = (placed.height > 0 ? placed.height : naturalHeight) * kUnitsPerPoint;
  double x = placed.x * kUnitsPerPoint, y = placed.y * kUnitsPerPoint;
  return {x, pageHeight - (y + h), x + w, pageHeight - y};
}

// With rasterMetafiles set, placed metafiles go into the list as bitmaps. Without it they are
// absent from the list, and whoever plays it has to draw them.
Dwi LayoutChart(const ChartState& chart, const ChartOptions& o, int showPaper, bool rasterMetafiles) {
  Dwi d;
  d.Row("DRAWBEGIN", Variant(chart.name));
  // Labels in the label font, headings in the heading font, bold.
  std::string labelFace = o.Text("LF").empty() ? "Arial" : o.Text("LF");
  std::string headingFace = o.Text("HF").empty() ? "Arial" : o.Text("HF");
  d.Row("FONTS", Numbers({2}), Vector({double(kFontRegular), labelFace, 0.0, 400.0, double(kFontBold), headingFace, 0.0, 700.0}));
  for (std::size_t pi = 0; pi < chart.pages.size(); ++pi) {
    const ChartPage& cp = chart.pages[pi];
    Page pg(d, o, chart.colour);
    double W = cp.width * kUnitsPerPoint, H = cp.height * kUnitsPerPoint;
    d.Row("INITPAGE").Row("BBX", {}, Numbers({0, 0, W, H}));
    if (showPaper == 1) pg.Box(0, 0, W, H, Rgb(255, 255, 255), 10);
    // The background: a colour number (red + 256 green + 65536 blue) behind the plot area.
    std::string background = o.Text("BG");

    std::string heading = o.Text("HE"), sub = o.Text("SU"), foot = o.Text("FO");
    // Margins are fractions of the page, so an MT of 0.12 puts the top of the plot area at 88
    // percent of the height.
    double top = H * (1 - o.Real("MT", 0.12)), bottom = H * o.Real("MB", 0.12);
    double left = W * o.Real("ML", 0.12), right = W * (1 - o.Real("MR", 0.04));
    if (!heading.empty()) {
      pg.Text(heading, W / 2, H - 16 * kUnitsPerPoint, 14, 1, kFontBold);
      d.Row("COBJ", Vector({"heading", heading, 100.0, 1.0}), Numbers({0, H - 22 * kUnitsPerPoint, W, H}));
    }
    pg.Text(sub, W / 2, H - 30 * kUnitsPerPoint, 10, 1);
    pg.Text(foot, 8 * kUnitsPerPoint, 6 * kUnitsPerPoint, 8, 0);

    std::vector<std::string> keyNames = o.Texts("KE");
    // Settled before the plots' own names are added below: names in the plots alone do not bring
    // up a key.
    bool key = cp.keyWanted || !keyNames.empty();
    // Plot names fill only the positions that KE or an earlier plot has left open.
    for (const Plot& p : cp.plots)
      for (std::size_t s = 0; s < p.names.size(); ++s)
        if (keyNames.size() <= s) keyNames.push_back(p.names[s]);
    // The key's share of the width comes off before the area is built, so the background and any
    // trellis cells are narrowed too.
    if (key) right -= W * 0.18;
    Area area{left, bottom, right, top};
    if (!background.empty()) {
      // Text that is not a number parses as 0, which gives black; 255 gives pure red.
      auto ref = static_cast<std::uint32_t>(std::strtoul(background.c_str(), nullptr, 10));
      d.Row("RECT", Page::Shape(Rgb(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF)), 1, 0),
            Numbers({left, bottom, right, top}));
    }
    if (cp.trellisRows > 0) {
      // Trellis cells: the plot area in rows and columns, each cell's plots in its own part.
      int rows = cp.trellisRows, cols = std::max(1, cp.trellisCols);
      double cellW = (right - left) / cols, cellH = (top - bottom) / rows;
      // Cells are numbered from 0 at the top left, row by row: with 3 columns, cell 4 is the
      // second one in the second row. A cell without plots gets no axes, and a plot whose number
      // is outside the grid is not drawn.
      for (int c = 0; c < rows * cols; ++c) {
        std::vector<const Plot*> inCell;
        for (const Plot& p : cp.plots)
          if (p.cell == c) inCell.push_back(&p);
        double x = left + (c % cols) * cellW, y = top - (c / cols + 1) * cellH;
        Area cell{x + cellW * 0.12, y + cellH * 0.15, x + cellW * 0.96, y + cellH * 0.92};
        if (!inCell.empty()) DrawPlotArea(pg, o, inCell, cell, keyNames);
      }
    } else {
      std::vector<const Plot*> all;
      for (const Plot& p : cp.plots) all.push_back(&p);
      DrawPlotArea(pg, o, all, area, keyNames);
    }

    if (key && !keyNames.empty()) {
      // A coordinate of -32768 selects the default place beside the top of the plot area; x and y
      // are tested separately.
      double kx = cp.keyX != -32768 ? cp.keyX * kUnitsPerPoint : right + W * 0.03;
      double ky = cp.keyY != -32768 ? cp.keyY * kUnitsPerPoint : top;
      for (std::size_t i = 0; i < keyNames.size(); ++i) {
        double y = ky - double(i + 1) * 14 * kUnitsPerPoint;
        pg.Box(kx, y, kx + 8 * kUnitsPerPoint, y + 8 * kUnitsPerPoint, pg.Colour(int(i)), 6);
        pg.Text(keyNames[i], kx + 12 * kUnitsPerPoint, y + 1 * kUnitsPerPoint, 8, 0);
      }
      d.Row("COBJ", Vector({"key", "key", 3.0, 1.0}),
            Numbers({kx, ky - double(keyNames.size() + 1) * 14 * kUnitsPerPoint, W, ky}));
    }
    if (rasterMetafiles) {
      for (const Placed& m : cp.metafiles) {
        gdi::Metafile file = gdi::Metafile::Load(m.file);
        MetafileBox b = BoxOf(m, file.width(), file.height(), H);
        // There are 2540 units to an inch, so this renders at 300 pixels per inch, with at least
        // one pixel each way for very small boxes.
        int pw = std::max(1, int((b.right - b.left) * 300 / 2540)), ph = std::max(1, int((b.bottom - b.top) * 300 / 2540));
        auto bmp = file.ToBmp(pw, ph);
        // The box runs down from the top of the page and the list runs up from the bottom, so both
        // edges are flipped back here.
        d.Row("BITMAP", Numbers({b.left, H - b.bottom, b.right, H - b.top}), Variant(com::SafeArray::FromBytes(bmp)));
      }
    }
    for (const Placed& b : cp.bitmaps) {
      gdi::BitmapFile file = gdi::LoadBitmapFile(b.file);
      double x = b.x * kUnitsPerPoint, y = b.y * kUnitsPerPoint;
      // The size follows from pixels and resolution, not from the placed width and height. 300
      // pixels at 150 per inch make 5080 units, or two inches.
      double w = file.width * 2540.0 / b.resolution, h = file.height * 2540.0 / b.resolution;
      d.Row("BITMAP", Numbers({x, y, x + w, y + h}), Variant(com::SafeArray::FromBytes(file.bmp)));
    }
    for (const auto& line : cp.drawings) {
      std::vector<double> pts;
      for (double v : line) pts.push_back(v * kUnitsPerPoint);
      pg.Line(pts, 1 * kUnitsPerPoint, Rgb(0, 0, 0));
    }
    // The client's own rows, in its own units; the page's structure stays ours.
    for (const Variant& rows : cp.includes) {
      // Each include has to be an array of n rows by three columns, stored column by column: the
      // operation of row r is at r, its attributes at r + n and its data at r + 2n.
      const com::SafeArray& a = *rows.RawArray();
      const std::uint32_t n = a.bound(0).count;
      for (std::uint32_t r = 0; r < n; ++r) {
        std::string op = a.items()[r].ToDisplayString();
        std::string upper = op;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Names are compared in upper case so that no spelling of a structural row slips in, while
        // the row itself is passed on under its own spelling.
        if (upper == "DRAWBEGIN" || upper == "INITPAGE" || upper == "BBX" || upper == "DRAWEND" || upper == "FONTS")
          continue;
        d.Row(op, a.items()[r + n], a.items()[r + 2 * n]);
      }
    }
    for (const Note& n : cp.notes)
      pg.Text(n.text, n.x * kUnitsPerPoint, n.y * kUnitsPerPoint, 9, 0, kFontRegular, n.rotation);

    // Hints and tips (and links, shown as hints) find the data points by row and column.
    auto marked = [&](const char* op, const std::vector<Marked>& list) {
      if (list.empty()) return;
      std::vector<Variant> triples;
      // The triples are row, column and text in one flat vector.
      for (const Marked& m : list) {
        triples.emplace_back(double(m.row));
        triples.emplace_back(double(m.col));
        triples.emplace_back(m.text);
      }
      d.Row(op, Vector({"data"}), Vector(std::move(triples)));
    };
    marked("CHINT", chart.hints);
    marked("CHINT", chart.links);
    marked("CTIP", chart.tips);
  }
  d.Row("DRAWEND");
  return d;
}

}  // namespace plotara::workspace
