/*
 * Draws the chart kinds that bring their own geometry: task bars, radial lines, a half-circle
 * gauge, area circles and a ruled table. OwnLayout tells a caller which kinds belong here, and
 * DrawOwnLayout passes the plot to its painter. Painters append rows to the page's shared
 * instruction list, where later rows cover earlier ones, so the order of calls matters. After the
 * shapes comes a CDATA row with eight numbers for each mark: row and column counted from 1, then
 * its position, padded with zeros.
 */
#include "ChartKinds.h"

#include <numbers>

#include "com/safearray.h"

namespace plotara::workspace::layout {
namespace {

// Text sizes and offsets are thought of in points, areas in hundredths of a millimetre; 12 * kPt
// is about 423 units.
constexpr double kPt = kUnitsPerPoint;

// With y upward, angles run anticlockwise from the right: 0 is right, 90 the top, 180 left.
double Rad(double degrees) { return degrees * std::numbers::pi / 180; }

// Tasks a row, [start, end] in the first two columns; the x axis spans every task.
void Gantt(Page& pg, const Plot& p, const Area& a) {
  // Starts and ends are separate series, so without both there is nothing to draw.
  if (p.series.size() < 2) return;
  const auto& starts = p.series[0];
  const auto& ends = p.series[1];
  double lo = *std::min_element(starts.begin(), starts.end()), hi = *std::max_element(ends.begin(), ends.end());
  auto ticks = Ticks(lo, hi);
  // Linear map that puts lo on the left edge and hi on the right. The captures are by reference,
  // so it uses the values lo and hi have when it is called.
  auto X = [&](double v) { return a.left + (v - lo) / (hi - lo) * (a.right - a.left); };
  // The minimum of 1 keeps the divisor above zero.
  double rowH = (a.top - a.bottom) / double(std::max<std::size_t>(1, starts.size()));
  for (double t : ticks) {
    pg.Line({X(t), a.bottom, X(t), a.top}, 4, Rgb(200, 200, 200));
    pg.Text(Number(t), X(t), a.bottom - 12 * kPt, 8, 1);
  }
  auto labels = pg.o_.Texts("YL");
  std::vector<Variant> boxes;
  std::vector<double> hits;
  // Stops at the shorter series, so a start without an end gets no bar.
  for (std::size_t i = 0; i < starts.size() && i < ends.size(); ++i) {
    // A bar fills the middle 60% of its row. With a.top 5000 and rowH 1000, the second task (i =
    // 1) runs from 3800 down to 3200.
    double top = a.top - double(i) * rowH - rowH * 0.2, bottom = top - rowH * 0.6;
    boxes.push_back(Numbers({X(starts[i]), bottom, X(ends[i]), top}));
    hits.insert(hits.end(), {double(i + 1), 1, X(starts[i]), bottom, X(ends[i]), top, 0, 0});
    pg.Text(i < labels.size() ? labels[i] : "Task " + std::to_string(i + 1), a.left - 6 * kPt, (top + bottom) / 2 - 3 * kPt, 8, 2);
  }
  // All bars go into one row, so they share one shape and colour.
  pg.d_.Row("POLYRECT", Page::Shape(pg.Colour(0), 1, 6), Vector(std::move(boxes)));
  pg.Line({a.left, a.bottom, a.right, a.bottom}, 12, Rgb(0, 0, 0));
  // Hits that are boxes, here and in Table, are sent with 2.0; those that are single points, in
  // the other painters, with 1.0.
  if (!hits.empty()) pg.d_.Row("CDATA", Vector({"data", "gantt", 2.0, double(hits.size() / 8)}), Numbers(hits));
}

// Radii at equal angles from the top clockwise, a series a closed line; rings at the ticks.
void Polar(Page& pg, const Plot& p, const Area& a) {
  double cx = (a.left + a.right) / 2, cy = (a.bottom + a.top) / 2;
  // The last tenth of the radius is left free for the outermost labels.
  double r = std::min(a.right - a.left, a.top - a.bottom) / 2 * 0.9;
  double hi = 0;
  for (const auto& s : p.series) for (double v : s) hi = std::max(hi, v);
  double lo = 0;
  auto ticks = Ticks(lo, hi);
  for (double t : ticks) {
    // A ring at zero would have no radius.
    if (t <= 0) continue;
    pg.d_.Row("CIRCLE", Page::Shape(Rgb(0, 0, 0), 0, 4, Rgb(190, 190, 190)), Numbers({cx, cy, r * t / hi}));
    pg.Text(Number(t), cx + 2 * kPt, cy + r * t / hi + 2 * kPt, 7, 0);
  }
  std::size_t n = 0;
  // The longest series sets the spokes, and every series uses those angles, so a shorter one still
  // lines up with them.
  for (const auto& s : p.series) n = std::max(n, s.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Subtracting from 90 starts at the top and turns clockwise: four points lie at 90, 0, -90 and
    // -180 degrees.
    double ang = Rad(90 - 360.0 * double(i) / double(n));
    pg.Line({cx, cy, cx + r * std::cos(ang), cy + r * std::sin(ang)}, 4, Rgb(190, 190, 190));
  }
  std::vector<double> hits;
  for (std::size_t s = 0; s < p.series.size(); ++s) {
    std::vector<double> pts;
    // Runs one step past the end, where the modulo returns to the first point and closes the line:
    // three points give k = 0, 1, 2, 0. The second condition stops an empty series before the
    // modulo divides by zero.
    for (std::size_t i = 0; i <= p.series[s].size() && !p.series[s].empty(); ++i) {
      std::size_t k = i % p.series[s].size();
      double ang = Rad(90 - 360.0 * double(k) / double(n)), rr = r * p.series[s][k] / hi;
      pts.insert(pts.end(), {cx + rr * std::cos(ang), cy + rr * std::sin(ang)});
      // The closing point repeats the first and must not become a second hit.
      if (i < p.series[s].size())
        hits.insert(hits.end(), {double(i + 1), double(s + 1), cx + rr * std::cos(ang), cy + rr * std::sin(ang), 0, 0, 0, 0});
    }
    pg.Line(pts, 30, pg.Colour(int(s)));
  }
  if (!hits.empty()) pg.d_.Row("CDATA", Vector({"data", "polar", 1.0, double(hits.size() / 8)}), Numbers(hits));
}

// [value, low, high]: a half circle from low to high with the needle at the value.
void Dial(Page& pg, const Plot& p, const Area& a) {
  std::vector<double> v;
  // Flattening lets the three numbers come as one series or as three.
  for (const auto& s : p.series) v.insert(v.end(), s.begin(), s.end());
  if (v.empty()) return;
  // Missing limits default to 0 and 100, so a lone 42 is shown on that scale.
  double value = v[0], lo = v.size() > 1 ? v[1] : 0, hi = v.size() > 2 ? v[2] : 100;
  // An empty or reversed range becomes one unit wide, as the angles below divide by hi - lo.
  if (hi <= lo) hi = lo + 1;
  // The centre sits a quarter of the way up, which leaves room beneath it for the printed value.
  double cx = (a.left + a.right) / 2, cy = a.bottom + (a.top - a.bottom) * 0.25;
  double r = std::min((a.right - a.left) / 2, (a.top - a.bottom) * 0.7) * 0.95;
  // Three bands, green to red, each a third of the half circle, from the left.
  const int bands[3][3] = {{60, 170, 80}, {240, 190, 40}, {210, 50, 40}};
  for (int b = 0; b < 3; ++b)
    pg.d_.Row("WEDGE", Page::Shape(Rgb(bands[b][0], bands[b][1], bands[b][2]), 1, 0),
              Numbers({cx, cy, r, 180.0 - 60.0 * b, 120.0 - 60.0 * b, 0}));
  // Painted over the wedges, the white disc leaves only their outer 30% as a coloured rim; it has
  // to come before the ticks and needle.
  pg.d_.Row("CIRCLE", Page::Shape(Rgb(255, 255, 255), 1, 0), Numbers({cx, cy, r * 0.7}));
  auto ticks = Ticks(lo, hi);
  for (double t : ticks) {
    // lo is at 180 degrees on the left and hi at 0 on the right; on a 0 to 100 scale, 25 gives
    // 135.
    double ang = Rad(180 - 180 * (t - lo) / (hi - lo));
    pg.Line({cx + r * 0.7 * std::cos(ang), cy + r * 0.7 * std::sin(ang), cx + r * 0.62 * std::cos(ang), cy + r * 0.62 * std::sin(ang)}, 10, Rgb(0, 0, 0));
    pg.Text(Number(t), cx + r * 0.52 * std::cos(ang), cy + r * 0.52 * std::sin(ang), 7, 1);
  }
  // The needle stops at the ends of the scale while the text shows the real number: 150 on 0 to
  // 100 points at 100 but prints 150.
  double ang = Rad(180 - 180 * (std::clamp(value, lo, hi) - lo) / (hi - lo));
  pg.Line({cx, cy, cx + r * 0.9 * std::cos(ang), cy + r * 0.9 * std::sin(ang)}, 40, Rgb(0, 0, 0));
  pg.d_.Row("CIRCLE", Page::Shape(Rgb(0, 0, 0), 1, 0), Numbers({cx, cy, r * 0.05}));
  pg.Text(Number(value), cx, cy - 18 * kPt, 12, 1, kFontBold);
  pg.d_.Row("CDATA", Vector({"data", "dial", 1.0, 1.0}), Numbers({1, 1, cx, cy, 0, 0, 0, 0}));
}

// Two or three areas as circles of those areas, overlapping, labelled with the values.
void Venn(Page& pg, const Plot& p, const Area& a) {
  std::vector<double> v;
  for (const auto& s : p.series) v.insert(v.end(), s.begin(), s.end());
  if (v.empty()) return;
  v.resize(std::min<std::size_t>(v.size(), 3));
  double biggest = *std::max_element(v.begin(), v.end());
  // Also keeps the divisor of the radius above zero.
  if (biggest <= 0) return;
  double cx = (a.left + a.right) / 2, cy = (a.bottom + a.top) / 2;
  double rmax = std::min(a.right - a.left, a.top - a.bottom) / 4;
  // Centres as multiples of rmax, the same for all data. The upper two are 1.1 rmax apart, less
  // than the 2 rmax that two full-size circles span, so those overlap.
  const double place[3][2] = {{-0.55, 0.25}, {0.55, 0.25}, {0, -0.6}};
  auto labels = pg.o_.Texts("XL");
  std::vector<double> hits;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The square root makes area, not radius, follow the value: 25 beside 100 gets half the
    // radius. Negative values count as zero.
    double r = rmax * std::sqrt(std::max(0.0, v[i]) / biggest);
    // Two circles sit level on the centre line; the vertical offsets serve only one or three.
    double x = cx + place[i][0] * rmax, y = cy + (v.size() == 2 ? 0 : place[i][1]) * rmax;
    pg.d_.Row("CIRCLE", Page::Shape(Rgb(0, 0, 0), 0, 40, pg.Colour(int(i))), Numbers({x, y, r}));
    std::string label = i < labels.size() ? labels[i] + " " + Number(v[i]) : Number(v[i]);
    // Moves the label outward from the middle, in proportion to its circle, away from the overlap.
    pg.Text(label, x + place[i][0] * r * 0.6, y + place[i][1] * r * 0.6, 9, 1);
    hits.insert(hits.end(), {1.0, double(i + 1), x, y, 0, 0, 0, 0});
  }
  pg.d_.Row("CDATA", Vector({"data", "venn", 1.0, double(hits.size() / 8)}), Numbers(hits));
}

// Rows and columns of values in ruled cells; the first row in bold.
void Table(Page& pg, const Plot& p, const Area& a) {
  const Variant& d = p.raw.Deref();
  std::vector<std::vector<std::string>> cells;
  // A two-dimensional array becomes a grid, any other array a single column, and a plain value one
  // cell. Empty and null leave cells empty, and nothing is drawn.
  if (d.IsArray() && d.RawArray()->dims() == 2) {
    const com::SafeArray& arr = *d.RawArray();
    std::uint32_t rows = arr.bound(0).count, cols = arr.bound(1).count;
    cells.assign(rows, std::vector<std::string>(cols));
    // Items are stored column by column: with 3 rows, the cell at r = 1, c = 1 is item 4.
    for (std::uint32_t r = 0; r < rows; ++r)
      for (std::uint32_t c = 0; c < cols; ++c) cells[r][c] = arr.items()[r + c * rows].ToDisplayString();
  } else if (d.IsArray()) {
    for (const Variant& x : d.RawArray()->items()) cells.push_back({x.ToDisplayString()});
  } else if (!d.IsEmpty() && !d.IsNull()) {
    cells.push_back({d.ToDisplayString()});
  }
  if (cells.empty()) return;
  // Rows are at most 18 points high, so a short table stays at the top of the area and a long one
  // shrinks to fit.
  double rowH = std::min(18 * kPt, (a.top - a.bottom) / double(cells.size()));
  double colW = (a.right - a.left) / double(cells[0].size());
  std::vector<Variant> boxes;
  std::vector<double> hits;
  for (std::size_t r = 0; r < cells.size(); ++r)
    for (std::size_t c = 0; c < cells[r].size(); ++c) {
      double x1 = a.left + double(c) * colW, y2 = a.top - double(r) * rowH;
      boxes.push_back(Numbers({x1, y2 - rowH, x1 + colW, y2}));
      hits.insert(hits.end(), {double(r + 1), double(c + 1), x1, y2 - rowH, x1 + colW, y2, 0, 0});
      pg.Text(cells[r][c], x1 + colW / 2, y2 - rowH * 0.7, 9, 1, r == 0 ? kFontBold : kFontRegular);
    }
  pg.d_.Row("POLYRECT", Page::Shape(Rgb(0, 0, 0), 0, 8), Vector(std::move(boxes)));
  pg.d_.Row("CDATA", Vector({"data", "table", 2.0, double(hits.size() / 8)}), Numbers(hits));
}

}  // namespace

// Must list the same kinds as the switch in DrawOwnLayout: one named only here would reach its
// default case and draw nothing.
bool OwnLayout(PlotKind kind) {
  return kind == PlotKind::Gantt || kind == PlotKind::Polar || kind == PlotKind::Dial ||
         kind == PlotKind::Venn || kind == PlotKind::Table;
}

void DrawOwnLayout(Page& page, const Plot& plot, const Area& area) {
  switch (plot.kind) {
    case PlotKind::Gantt: return Gantt(page, plot, area);
    case PlotKind::Polar: return Polar(page, plot, area);
    case PlotKind::Dial: return Dial(page, plot, area);
    case PlotKind::Venn: return Venn(page, plot, area);
    case PlotKind::Table: return Table(page, plot, area);
    default: return;
  }
}

}  // namespace plotara::workspace::layout
