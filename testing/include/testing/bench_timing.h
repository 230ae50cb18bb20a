// The benchmarks' clock: the time of one run of a piece of work, and the median over several,
// in milliseconds; and the sizes the environment sets. Header-only.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace testing_support {

inline double Millis(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median time of one run of `f` over `runs` runs.
inline double Median(int runs, const std::function<void()>& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(Millis(f));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A size the environment variable `name` may set (a bench's database size), else `fallback`.
inline std::int64_t EnvCount(const char* name, std::int64_t fallback) {
  const char* v = std::getenv(name);
  return v ? std::atoll(v) : fallback;
}

}  // namespace testing_support
