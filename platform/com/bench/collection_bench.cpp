// A keyed collection filled and released the way a search result fills one: N objects added under
// keys "FK=<id>", then the collection released with everything in it. Against the same written by
// hand: a vector of the items beside a hash map of the key texts (case-blind, as the collection
// compares them), both reserved for N. Both sides add the same objects (made once, outside the
// time) and run in interleaved rounds; the counters are the medians and their ratio, and
// "goal_missed" is 1 when the ratio is over 1.2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "testing/bench_goal.h"

namespace {

class Record : public com::Object {};

std::string KeyOf(int id) { return "FK=" + std::to_string(100000 + id * 7); }

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Each side fills and releases `repeat` lists of `n` items per timing.
void BM_KeyedFillAndRelease(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int repeat = std::max(1, 20000 / n);
  std::vector<com::Variant> items;
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) {
    items.emplace_back(com::MakeObject<Record>());
    keys.push_back(KeyOf(i));
  }
  std::vector<double> ours, hand;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeat; ++r) {
      auto list = com::MakeObject<com::Collection>(com::CollectionErrors::Language);
      for (int i = 0; i < n; ++i) list->Add(items[static_cast<std::size_t>(i)], keys[static_cast<std::size_t>(i)]);
      benchmark::DoNotOptimize(list.get());
    }
    ours.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeat; ++r) {
      std::vector<com::Variant> values;
      std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> index;
      values.reserve(static_cast<std::size_t>(n));
      index.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const std::string& key = keys[static_cast<std::size_t>(i)];
        if (!index.emplace(key, values.size()).second) state.SkipWithError("duplicate key");
        values.push_back(items[static_cast<std::size_t>(i)]);
      }
      benchmark::DoNotOptimize(values.data());
    }
    hand.push_back(Seconds(start));
  }
  const double mine = Median(ours) / (repeat * n), theirs = Median(hand) / (repeat * n);
  state.counters["ours_ns_per_item"] = mine * 1e9;
  state.counters["hand_ns_per_item"] = theirs * 1e9;
  state.counters["ratio"] = mine / theirs;
  state.counters["goal_missed"] = testing_support::GoalAtMost(
                                      "keyed fill and release of " + std::to_string(n) + " items against a map by hand",
                                      mine / theirs, 1.2, "x")
                                      ? 0
                                      : 1;
}
BENCHMARK(BM_KeyedFillAndRelease)->Arg(50)->Arg(5000)->Iterations(31)->Unit(benchmark::kMillisecond);

}  // namespace
