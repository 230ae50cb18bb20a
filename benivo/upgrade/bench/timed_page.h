// The upgrade page of the benchmarks: every gate open, the time of each question kept, and the
// gates' times reported as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "host/FakeDialog.h"

namespace benivo::testupgrade {

using Clock = std::chrono::steady_clock;
using com::Variant;

// The upgrade page with every gate open, noting when each gate is asked: a gate's time is the
// time from its question to the next one (or to the end of its step).
class TimedScript : public com::Object {
 public:
  std::vector<std::pair<std::int32_t, Clock::time_point>> asked;
  Variant ExecuteStep(Variant& step) {
    asked.emplace_back(step.Deref().ToInt32(), Clock::now());
    return Variant(true);
  }
  void Increment(const std::string&, const std::string&, const std::string&) {}
  void AddReport(const std::string&, const std::string&) {}
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<TimedScript>("Script")
                              .Method("ExecuteStep", &TimedScript::ExecuteStep)
                              .Method("Increment", &TimedScript::Increment)
                              .Method("AddReport", &TimedScript::AddReport)
                              .Done();
    return t;
  }
};

class TimedDialog : public hostdouble::FakeDialog {
 public:
  com::ComPtr<TimedScript> script = com::MakeObject<TimedScript>();
  com::ComPtr<TimedScript> Script() const { return script; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<TimedDialog>("QuorvaneDialog")
                              .Inherit(hostdouble::FakeDialog::Table())
                              .Get("Script", &TimedDialog::Script)
                              .Done();
    return t;
  }
};

inline double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Each gate's time by its name ("<gate>", or "<gate>.<turn>" from its second turn on): the step to
// 29 asks one id for each of its blocks, and those are told apart by their turn.
inline std::vector<std::pair<std::string, double>> GateSeconds(
    const std::vector<std::pair<std::int32_t, Clock::time_point>>& asked, Clock::time_point end) {
  std::map<std::int32_t, int> turns;
  std::vector<std::pair<std::string, double>> gates;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const int turn = ++turns[asked[i].first];
    gates.emplace_back(std::to_string(asked[i].first) + (turn > 1 ? "." + std::to_string(turn) : ""),
                       Seconds(asked[i].second, i + 1 < asked.size() ? asked[i + 1].second : end));
  }
  return gates;
}

// Each gate's time as a counter "<prefix><gate> s".
inline void ReportGates(benchmark::State& state, const std::vector<std::pair<std::int32_t, Clock::time_point>>& asked,
                        Clock::time_point end, const std::string& prefix) {
  for (const auto& [gate, seconds] : GateSeconds(asked, end)) state.counters[prefix + gate + " s"] = seconds;
}

// A step's time and its gates of a second or more, slowest first, written to the error stream as
// soon as the step ends: a long run shows its figures before the lists after it are timed.
inline void LogStep(const std::string& step, double seconds,
                    const std::vector<std::pair<std::int32_t, Clock::time_point>>& asked, Clock::time_point end) {
  auto gates = GateSeconds(asked, end);
  std::sort(gates.begin(), gates.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::cerr << "step " << step << ": " << seconds << " s";
  for (const auto& [gate, s] : gates)
    if (s >= 1) std::cerr << ", " << gate << " " << s;
  std::cerr << std::endl;
}

// The number of donors of a generated database: BV_UPGRADE_BENCH_DONORS, else a million.
inline std::int64_t BenchDonors() {
  const char* n = std::getenv("BV_UPGRADE_BENCH_DONORS");
  return n ? std::atoll(n) : 1000000;
}

}  // namespace benivo::testupgrade
