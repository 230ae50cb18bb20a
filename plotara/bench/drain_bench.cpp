// The interpreter's cost. Paths: 100,000 POLY rows onto an A4 page at 300 dpi (the list
// interpreted and the page played onto the raster) beside the same paths drawn straight with
// cairo onto an image of that size. Bars: a 10,000-bar chart from its command to the PNG
// (the workspace's layout, the list, the raster output) beside the raster output alone on the
// same list. The counter "ratio" is each one's time over its baseline's, best of three.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <functional>
#include <random>

#include "gdi/raster.h"
#include "plotara/BaseDrainDisplay.h"
#include "plotara/Dwi.h"
#include "plotara/MemDrainRaster.h"
#include "workspace/WSEngine.h"

namespace {

constexpr int kPaths = 100000;
// In hundredths of a millimetre: 210 mm x 297 mm.
constexpr double kA4W = 21000, kA4H = 29700;

// Takes the fastest of three rounds, since other load on the machine can only add time. `run` is
// called three times and must therefore leave nothing behind that changes the next round.
double BestMs(const std::function<void()>& run) {
  double best = 1e18;
  for (int round = 0; round < 3; ++round) {
    auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The fixed seed gives the same paths in each run. A path is four points: the first lies on the
// page, each later one within 400 units (4 mm) of its predecessor on both axes, so a path may
// leave the page.
std::vector<std::array<double, 8>> Paths() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(0, kA4W), y(0, kA4H), d(-400, 400);
  std::vector<std::array<double, 8>> paths(kPaths);
  for (auto& p : paths) {
    p[0] = x(rng); p[1] = y(rng);
    for (int i = 2; i < 8; i += 2) { p[i] = p[i - 2] + d(rng); p[i + 1] = p[i - 1] + d(rng); }
  }
  return paths;
}

void BM_PolyRowsBesideCairo(benchmark::State& state) {
  auto paths = Paths();
  plotara::Dwi dwi;
  dwi.Row("DRAWBEGIN").Row("INITPAGE").Row("BBX", {}, plotara::Numbers({0, 0, kA4W, kA4H}));
  for (std::size_t i = 0; i < paths.size(); ++i)
    dwi.Row("POLY", plotara::Vector({plotara::Rgb(0, 0, 0), 0.0, 20.0, 0.0, plotara::Rgb(int(i % 200), 40, 90)}),
            plotara::Numbers(paths[i]));
  dwi.Row("DRAWEND");
  // The list is built once, outside the timed code, so the ratio leaves out the cost of building
  // it.
  com::Variant list = dwi.ToVariant();
  // An inch is 2540 units, so the page is 21000 * 300 / 2540 = 2480 by 3507 pixels, fractions cut
  // off.
  const int w = int(kA4W * 300 / 2540), h = int(kA4H * 300 / 2540);
  double measured = 0, baseline = 0;
  for (auto _ : state) {
    baseline = BestMs([&] {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
      cairo_t* cr = cairo_create(s);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      // Lets the paths and the pen keep the list's units; a width of 20 becomes about 2.4 pixels.
      cairo_scale(cr, w / kA4W, h / kA4H);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_width(cr, 20);
      for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto& p = paths[i];
        cairo_set_source_rgb(cr, double(i % 200) / 255, 40 / 255.0, 90 / 255.0);
        // The list's y runs upward and cairo's downward, so y = 0 must land at 29700, the bottom
        // edge.
        cairo_move_to(cr, p[0], kA4H - p[1]);
        for (int k = 2; k < 8; k += 2) cairo_line_to(cr, p[k], kA4H - p[k + 1]);
        cairo_stroke(cr);
      }
      cairo_destroy(cr);
      // cairo requires a flush before the pixels are read directly.
      cairo_surface_flush(s);
      benchmark::DoNotOptimize(cairo_image_surface_get_data(s)[0]);
      cairo_surface_destroy(s);
    });
    measured = BestMs([&] {
      plotara::TDrainBaseDisplay d;
      d.horizontalResolution = d.verticalResolution = 300;
      d.Interpret(list);
      gdi::Raster r(w, h, true, 300, 300);
      r.Play(*d.pages()[0].picture, w, h);
      benchmark::DoNotOptimize(r.Pixel(0, 0));
    });
  }
  state.counters["interpreter_ms"] = measured;
  state.counters["cairo_ms"] = baseline;
  state.counters["ratio"] = measured / baseline;
}

void BM_BarChartBesideInterpreter(benchmark::State& state) {
  std::vector<double> values(10000);
  // 101 is prime, so the heights run through all values from 0 to 100 in mixed order: 0, 37, 74,
  // 10, ...
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = double((i * 37) % 101);
  com::Variant data = plotara::Numbers(values);
  auto engine = com::MakeObject<plotara::workspace::WSEngine>();
  engine->SysCommand("load " + std::string(PLOTARA_W3));
  // Format 1 is `kPng`, the one for which the stream is filled. The stream is dereferenced
  // unchecked, so the list must yield a page.
  auto png = [](const com::Variant& list) {
    plotara::TMemDrainRaster raster;
    raster.SetResolution(96);
    raster.SetFileFormat(1);
    raster.Interpret(list);
    auto s = raster.TakeStream();
    benchmark::DoNotOptimize(s->size());
  };
  engine->Call1("chBar", data);
  // This untimed chart supplies the list for the baseline.
  com::Variant list = engine->Exec("rotate dwPS GetFirstPage chClose");
  double measured = 0, baseline = 0;
  for (auto _ : state) {
    baseline = BestMs([&] { png(list); });
    // Contains the baseline's work as well, so the chart's own cost is the difference between the
    // two times.
    measured = BestMs([&] {
      engine->Call1("chBar", data);
      png(engine->Exec("rotate dwPS GetFirstPage chClose"));
    });
  }
  state.counters["chart_ms"] = measured;
  state.counters["interpreter_ms"] = baseline;
  state.counters["ratio"] = measured / baseline;
}

// One iteration is enough, as `BestMs` does the repeating. The library's own time covers both
// sides together; the counters hold the separate figures.
BENCHMARK(BM_PolyRowsBesideCairo)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarChartBesideInterpreter)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
