// The upgrade page of the benchmarks: every gate open, the time of each question kept, and the
// gates' times reported as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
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

// Each gate's time as a counter "<prefix><gate> s". The step to 29 asks one id for each of its
// blocks: those are told apart by their turn.
inline void ReportGates(benchmark::State& state, const std::vector<std::pair<std::int32_t, Clock::time_point>>& asked,
                 Clock::time_point end, const std::string& prefix) {
  std::map<std::int32_t, int> turns;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const int turn = ++turns[asked[i].first];
    state.counters[prefix + std::to_string(asked[i].first) + (turn > 1 ? "." + std::to_string(turn) : "") + " s"] =
        Seconds(asked[i].second, i + 1 < asked.size() ? asked[i + 1].second : end);
  }
}


// The number of donors of a generated database: BV_UPGRADE_BENCH_DONORS, else a million.
inline std::int64_t BenchDonors() {
  const char* n = std::getenv("BV_UPGRADE_BENCH_DONORS");
  return n ? std::atoll(n) : 1000000;
}

}  // namespace benivo::testupgrade
