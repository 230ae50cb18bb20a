// The chart server beside the workspace alone, in the same run: a member call through the
// server (interface-table fetch, cleaning, the late-bound engine call) against the workspace
// function called directly, and a bar chart's RenderPNG against the workspace's expression
// and the interpreter alone.
#include <benchmark/benchmark.h>

#include <chrono>

#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "plotara/Dwi.h"
#include "plotara/MemDrainRaster.h"
#include "server/ServerClasses.h"
#include "server/engine.h"
#include "workspace/WSEngine.h"

namespace {

using com::Variant;

// Each repeat times a whole batch and divides by `calls`, which spreads the clock's cost and
// resolution over many calls; the best batch average is returned. `calls` must not be zero.
template <class F>
double BestMicros(int repeats, int calls, F&& f) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
    best = std::min(best, us);
  }
  return best;
}

com::ComPtr<com::IDispatch> Chart() {
  // A function's static is initialised once, so the classes are registered on the first call only,
  // while each call returns a newly created object.
  static const bool registered = [] {
    plotara::workspace::RegisterWorkspaceClasses(com::ClassRegistry::Instance());
    plotara::server::RegisterChartServerClasses(com::ClassRegistry::Instance());
    plotara::server::SetServerFolderForTesting(PLOTARA_W3_FOLDER);
    return true;
  }();
  (void)registered;
  return com::CreateObject(plotara::server::kEngineProgId);
}

void BM_MemberCallBesideTheWorkspaceFunction(benchmark::State& state) {
  auto chart = Chart();
  auto engine = com::MakeObject<plotara::workspace::WSEngine>();
  engine->SysCommand("load " + std::string(PLOTARA_W3_FOLDER) + "plotara");
  // Built before the timing starts. The server call is given plain "A" and 1, so turning them into
  // arguments counts towards the server's time.
  const Variant pair(com::SafeArray::FromVector({Variant("A"), Variant(std::int32_t{1})}));
  double server = 0, direct = 0;
  for (auto _ : state) {
    // 5 batches of 20,000 calls, enough for a call of very short duration to be measurable.
    direct = BestMicros(5, 20000, [&] { benchmark::DoNotOptimize(engine->Call1("chSetValue", pair)); });
    server = BestMicros(5, 20000, [&] { benchmark::DoNotOptimize(com::Call(chart, "SetValue", "A", 1)); });
  }
  state.counters["server_us"] = server;
  state.counters["workspace_us"] = direct;
  // The time the server adds to a call, in microseconds; the ratio alone would look large whenever
  // the direct call is very quick.
  state.counters["beyond_us"] = server - direct;
  state.counters["ratio"] = server / direct;
}

void BM_RenderPngBesideWorkspaceAndInterpreter(benchmark::State& state) {
  std::vector<double> values(2000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = double((i * 37) % 101);
  const Variant data = plotara::Numbers(values);
  auto chart = Chart();
  auto engine = com::MakeObject<plotara::workspace::WSEngine>();
  engine->SysCommand("load " + std::string(PLOTARA_W3_FOLDER) + "plotara");
  double server = 0, alone = 0;
  for (auto _ : state) {
    // A chart takes far longer than a member call, so 3 per batch are enough. The order matters:
    // "chBar" has to draw the chart before the expression fetches its page and closes it.
    alone = BestMicros(5, 3, [&] {
      engine->Exec("ShowPaper 1");
      engine->Call1("chBar", data);
      plotara::TMemDrainRaster raster;
      // 96 dpi and colour match the arguments of `RenderPNG` below, so both sides produce the same
      // kind of image.
      raster.SetResolution(96);
      raster.SetColorOutput(true);
      raster.SetFileFormat(1);
      raster.Interpret(engine->Exec("rotate dwPS GetFirstPage chClose"));
      benchmark::DoNotOptimize(raster.stream()->size());
    });
    // The server's chart object is kept between calls, as the engine is above, so creating either
    // stays out of the timing.
    server = BestMicros(5, 3, [&] {
      com::Call(chart, "Barchart", data);
      benchmark::DoNotOptimize(com::Call(chart, "RenderPNG", 96, true));
    });
  }
  // `BestMicros` returns microseconds, hence the division by 1000; the ratio needs none, because
  // the unit cancels out.
  state.counters["server_ms"] = server / 1000;
  state.counters["alone_ms"] = alone / 1000;
  state.counters["ratio"] = server / alone;
}

// A single iteration, because the batches inside already repeat the work.
BENCHMARK(BM_MemberCallBesideTheWorkspaceFunction)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPngBesideWorkspaceAndInterpreter)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
