// A benchmark's goals: a figure that misses its goal is told on a line of its own,
// "GOAL MISSED: <what>: <figure>, goal <goal>", so that a run of every benchmark shows at a
// glance what fell short. A missed goal is a finding, not a failure: the benchmark goes on and
// ends with status 0 (only a benchmark that cannot measure fails). Header-only.
#pragma once

#include <cstdio>
#include <string>

namespace testing_support {

// Whether `figure` is at most `goal`; when not, says so. `unit` follows both numbers ("x", " ms").
inline bool GoalAtMost(const std::string& what, double figure, double goal, const char* unit = "") {
  if (figure <= goal) return true;
  std::printf("GOAL MISSED: %s: %.2f%s, goal at most %.2f%s\n", what.c_str(), figure, unit, goal, unit);
  std::fflush(stdout);
  return false;
}

// Whether `figure` is at least `goal`; when not, says so.
inline bool GoalAtLeast(const std::string& what, double figure, double goal, const char* unit = "") {
  if (figure >= goal) return true;
  std::printf("GOAL MISSED: %s: %.2f%s, goal at least %.2f%s\n", what.c_str(), figure, unit, goal, unit);
  std::fflush(stdout);
  return false;
}

}  // namespace testing_support
