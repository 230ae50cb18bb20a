// What the statement benchmarks share: timing one run, and alternating a run through the objects
// with its raw baseline, reporting the ratio of their best times and each per unit of work.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace ado_bench {

inline double Seconds(const std::function<void()>& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// measured(round) and baseline(round) once per iteration; counters "ratio", `perUnit` and
// "raw_" + `perUnit` (microseconds per one of `units`).
inline void AlternateAndReport(benchmark::State& state, const std::function<double(int)>& measured,
                               const std::function<double(int)>& baseline, double units, const std::string& perUnit) {
  double best = 1e9, bestRaw = 1e9;
  int round = 0;
  for (auto _ : state) {
    best = std::min(best, measured(round));
    bestRaw = std::min(bestRaw, baseline(round));
    ++round;
  }
  state.counters["ratio"] = best / bestRaw;
  state.counters[perUnit] = best * 1e6 / units;
  state.counters["raw_" + perUnit] = bestRaw * 1e6 / units;
}

}  // namespace ado_bench
