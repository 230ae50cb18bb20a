// What the statement benchmarks share: timing one run, and alternating a run through the objects
// with its raw baseline, reporting the ratio of their best times and each per unit of work, or
// (for a bound on a loaded machine) the spread of the ratios taken round by round.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/bench_goal.h"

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

// The median, the 10th and 90th percentiles and the extremes of `values` (not empty).
struct Spread {
  double median, low, high, min, max;
};

inline Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto at = [&](double q) { return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)]; };
  return {at(0.5), at(0.1), at(0.9), values.front(), values.back()};
}

// On a machine other work loads, two averages taken apart compare two loads. Here every round
// runs the measured work and each baseline back to back in one order and then in the reverse
// one, and the ratio is taken within the round between the sums: a work's time depends on what
// ran just before it (on PostgreSQL a session running straight after itself was 10-15 % slower
// than after another), and a round in one order only would give ratios of two kinds whose
// median jumps between them. The first `warmUp` rounds are run and left out. For each baseline `name` the counters `name` (the median of the
// rounds' ratios), `name`_p10, `name`_p90, `name`_min and `name`_max; `perUnit` and "raw_" +
// `perUnit` are the median times of one run in microseconds per one of `units` (the first
// baseline's). The works are called with the number of their run.
inline void AlternateRoundsAndReport(benchmark::State& state, int warmUp, const std::function<double(int)>& measured,
                                     const std::vector<std::pair<std::string, std::function<double(int)>>>& baselines,
                                     double units, const std::string& perUnit) {
  std::vector<std::vector<double>> ratios(baselines.size());
  std::vector<double> times, rawTimes;
  int round = 0;
  for (auto _ : state) {
    std::vector<double> base(baselines.size(), 0.0);
    double own = measured(2 * round);
    for (std::size_t b = 0; b < baselines.size(); ++b) base[b] += baselines[b].second(2 * round);
    for (std::size_t b = baselines.size(); b-- > 0;) base[b] += baselines[b].second(2 * round + 1);
    own += measured(2 * round + 1);
    if (round++ < warmUp) continue;
    for (std::size_t b = 0; b < baselines.size(); ++b) ratios[b].push_back(own / base[b]);
    times.push_back(own / 2);
    rawTimes.push_back(base.empty() ? 0 : base[0] / 2);
  }
  if (times.empty()) return;
  for (std::size_t b = 0; b < baselines.size(); ++b) {
    const Spread s = SpreadOf(ratios[b]);
    const std::string& name = baselines[b].first;
    state.counters[name] = s.median;
    state.counters[name + "_p10"] = s.low;
    state.counters[name + "_p90"] = s.high;
    state.counters[name + "_min"] = s.min;
    state.counters[name + "_max"] = s.max;
  }
  state.counters[perUnit] = SpreadOf(times).median * 1e6 / units;
  state.counters["raw_" + perUnit] = SpreadOf(rawTimes).median * 1e6 / units;
}

// The bound a benchmark's counter `name` must keep (a median ratio): counter "goal_met" (1 or 0)
// and, when missed or not measured (no rounds after the warm-up), the run's label says so.
inline void ReportGoal(benchmark::State& state, const std::string& name, double bound) {
  const auto it = state.counters.find(name);
  const bool measured = it != state.counters.end() && it->second.value > 0;
  const bool met = measured && it->second.value <= bound;
  state.counters["goal_met"] = met ? 1 : 0;
  if (!measured) state.SetLabel("goal not measured: no " + name + " taken");
  else if (!met) state.SetLabel("goal missed: " + name + " above " + std::to_string(bound).substr(0, 3));
  if (measured) testing_support::GoalAtMost("the median " + name + " of the benchmark run", it->second.value, bound, "x");
}

}  // namespace ado_bench
