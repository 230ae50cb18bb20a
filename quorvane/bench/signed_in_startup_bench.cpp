// Start-up measured from outside: the real program with every module installed, started on a
// private display for somebody whose identity has the embedded database chosen, until the start
// page after the sign-in has loaded. The sign-in page's script signs in by itself, so a start
// walks the whole road a user's does: libraries, the host's classes, identities, provider,
// modules, the shell, the sign-in page, the database attached and checked, the start page.
// A first start makes the database; each measured start then runs on a fresh copy of that home
// (nothing a previous measured start left behind carries over). Reports the median of the
// starts (BV_BENCH_STARTS, 10 by default; goal 300 ms) and, per step, the median time at which
// the trace first names it, so a regression shows where it lands.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {
std::string g_program = BENIVO_PROGRAM;
}  // namespace
#define QUORVANE_EXE g_program
#include "HostProcess.h"
#include "testing/bench_goal.h"
#include "testing/bench_scratch.h"
#include "testing/bench_timing.h"
#include "testing/named_identity.h"
#include "testing/page_loaded.h"
#include "testing/xvfb.h"

namespace {

namespace fs = std::filesystem;
using quorvane::testing::HostProcess;

// The steps of a start, each the trace text that first shows it, in the order they come.
const std::vector<std::pair<const char*, const char*>> kSteps = {
    {"libraries", "APP:Loading resources"},
    {"host_classes", "APP:Loading COM app"},
    {"identities", "APP:Loading identities"},
    {"modules_loaded", "APP:Loading modules"},
    {"modules_initialized", "MODULE:Modules initialized"},
    {"shell", "SHELL:Shell started"},
    {"signin_page", "Document complete 'file://"},
    {"signed_in", "PROVIDER:Signed in to "},
    {"start_page", "startpage.htm"},
};

struct Start {
  double total = -1;                 // ms to the start page's load; -1 when it never came
  std::vector<double> steps;         // ms at which each of kSteps first showed (-1: never)
};

// Starts the program on `home` with the display, until its start page has loaded (40 s at most).
Start StartOnce(const fs::path& home) {
  Start result;
  result.steps.assign(kSteps.size(), -1);
  const auto start = std::chrono::steady_clock::now();
  HostProcess program(home, "start", "60", true);
  for (auto end = start + std::chrono::seconds(40); std::chrono::steady_clock::now() < end;) {
    const std::string trace = program.Stderr();
    const double now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (std::size_t i = 0; i < kSteps.size(); ++i)
      if (result.steps[i] < 0 && trace.find(kSteps[i].second) != std::string::npos) result.steps[i] = now;
    if (testing_support::PageLoaded(trace, "startpage.htm")) {
      result.total = now;
      result.steps.back() = now;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return result;
}

// The files and folders of a home the program keeps (its runtime folder and sockets stay out).
void CopyHome(const fs::path& from, const fs::path& to) {
  for (const char* sub : {"config", "data"}) {
    fs::create_directories(to / sub);
    for (auto it = fs::recursive_directory_iterator(from / sub); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path target = to / sub / fs::relative(it->path(), from / sub);
      if (it->is_directory()) fs::create_directories(target);
      else if (it->is_regular_file()) fs::copy_file(it->path(), target);
    }
  }
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void ProgramToSignedInStartPage(benchmark::State& state) {
  testing_support::XvfbEnvironment display;
  display.SetUp();
  testing_support::ScratchFolder base{"benivo-signed-in-start"};
  const fs::path prepared = base / "prepared";
  benivo::testcore::NameIdentity(prepared, "Ada");
  if (StartOnce(prepared).total < 0) {
    state.SkipWithError("the first start did not reach the start page");
    display.TearDown();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // its process is gone
  const int starts = static_cast<int>(testing_support::EnvCount("BV_BENCH_STARTS", 10));
  std::vector<double> totals;
  std::vector<std::vector<double>> steps(kSteps.size());
  for (auto _ : state) {
    for (int i = 0; i < starts; ++i) {
      const fs::path home = base / ("start-" + std::to_string(i));
      CopyHome(prepared, home);
      // The copy's database is named by its own path, as the welcome pages leave it.
      benivo::testcore::NameIdentity(home, "Ada");
      const Start s = StartOnce(home);
      if (s.total < 0) {
        state.SkipWithError("a start did not reach the start page");
        break;
      }
      totals.push_back(s.total);
      for (std::size_t k = 0; k < kSteps.size(); ++k) steps[k].push_back(s.steps[k]);
      // The killed program's web processes may still be writing there: what is left goes with
      // the scratch folder.
      std::error_code ignored;
      fs::remove_all(home, ignored);
    }
    state.SetIterationTime(MedianOf(totals) / 1000);
  }
  display.TearDown();
  if (totals.empty()) return;
  const double median = MedianOf(totals);
  state.counters["median_ms"] = median;
  for (std::size_t k = 0; k < kSteps.size(); ++k) state.counters[std::string("at_") + kSteps[k].first] = MedianOf(steps[k]);
  state.counters["goal_met"] = testing_support::GoalAtMost("signed-in start to the start page (median)", median, 300, " ms");
}

BENCHMARK(ProgramToSignedInStartPage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
