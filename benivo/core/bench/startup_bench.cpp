// Start-up of the real program with the embedded database chosen, as a user starts it: from the
// launch to the sign-in page shown, on the headless engine (where no page script runs, so the
// sign-in page's opening of the database is not part of it). The baseline is the same host started
// on its test provider (no core module, no database), measured in the same run, so the ratio
// says what the core adds; the absolute figure is printed too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

// The program a start launches: the test host's process class starts QUORVANE_EXE.
namespace {
std::string g_program;
}  // namespace
#define QUORVANE_EXE g_program
#include "HostProcess.h"
#include "testing/bench_scratch.h"
#include "testing/named_identity.h"
#include "testing/page_loaded.h"

namespace {

namespace fs = std::filesystem;
using quorvane::testing::HostProcess;

// Starts `exe` with its own home folders and no display; seconds until its trace says the page
// `name` has loaded (-1 when it never does). The program is then stopped.
double SecondsUntil(const std::string& exe, const fs::path& home, const std::string& name) {
  g_program = exe;
  const auto start = std::chrono::steady_clock::now();
  HostProcess program(home, "start", "30");
  for (auto end = start + std::chrono::seconds(30); std::chrono::steady_clock::now() < end;) {
    if (testing_support::PageLoaded(program.Stderr(), name))
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return -1;
}

struct Homes {
  testing_support::ScratchFolder base{"benivo-startup"};  // removed however the run ends
  fs::path core, baseline;
  Homes() {
    core = base / "core";
    baseline = base / "baseline";
    // The user has been through the welcome and chose the embedded database.
    benivo::testcore::NameIdentity(core, "Ada");
    SecondsUntil(BENIVO_PROGRAM, core, kSigninPage);
  }
  static constexpr const char* kSigninPage = "signin-simple.htm";
};

Homes& TheHomes() {
  static Homes homes;
  return homes;
}

void ProgramToSigninPage(benchmark::State& state) {
  for (auto _ : state) {
    const double s = SecondsUntil(BENIVO_PROGRAM, TheHomes().core, Homes::kSigninPage);
    if (s < 0) state.SkipWithError("the program did not show its sign-in page");
    state.SetIterationTime(s);
  }
}

void BaselineHostToStartPage(benchmark::State& state) {
  for (auto _ : state) {
    const double s = SecondsUntil(BASELINE_PROGRAM, TheHomes().baseline, "startpage.htm");
    if (s < 0) state.SkipWithError("the host did not show its start page");
    state.SetIterationTime(s);
  }
}

BENCHMARK(BaselineHostToStartPage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramToSigninPage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
