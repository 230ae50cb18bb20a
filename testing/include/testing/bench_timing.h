// The benchmarks' clock: the time of one run of a piece of work, and the median over several,
// in milliseconds. Header-only.
#pragma once

#include <algorithm>
#include <chrono>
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

}  // namespace testing_support
