// A benchmark's scratch folder goes however the benchmark ends, and a missed goal is one line
// with its figure and its goal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <exception>
#include <string>

#include "testing/bench_goal.h"
#include "testing/bench_scratch.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScratchFolder;

// A child process makes its scratch folder, writes into it, tells its path and ends by `end`.
fs::path FolderOfAChildThatEnds(const std::function<void()>& end, const ::testing::KilledBySignal* killedBy) {
  const fs::path told = fs::temp_directory_path() / ("bv-scratch-told-" + std::to_string(::getpid()));
  const auto child = [&] {
    static ScratchFolder* kept = nullptr;  // outlives the scope for `exit` and the signals
    kept = new ScratchFolder("bv-scratch-test");
    fs::create_directories(kept->path() / "db");
    std::ofstream(kept->path() / "db" / "rows") << "a generated database";
    std::ofstream(told) << kept->path().string();
    end();
  };
  if (killedBy) EXPECT_EXIT(child(), (*killedBy), "");
  else EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
  std::string path;
  std::ifstream(told) >> path;
  fs::remove(told);
  return path;
}

TEST(ScratchFolder, GoesHoweverTheBenchmarkEnds) {
  const ::testing::KilledBySignal term(SIGTERM), abort(SIGABRT), segv(SIGSEGV);
  struct Case {
    const char* how;
    std::function<void()> end;
    const ::testing::KilledBySignal* signal;
  };
  const Case cases[] = {
      {"exit", [] { std::exit(0); }, nullptr},
      // What an exception nothing caught comes to (the test's own runner would catch a throw).
      {"an exception nothing caught", [] { std::terminate(); }, &abort},
      {"a stopping signal", [] { std::raise(SIGTERM); }, &term},
      {"a crash", [] { std::raise(SIGSEGV); }, &segv},
  };
  for (const Case& c : cases) {
    const fs::path folder = FolderOfAChildThatEnds(c.end, c.signal);
    ASSERT_FALSE(folder.empty()) << c.how;
    EXPECT_FALSE(fs::exists(folder)) << c.how << ": " << folder;
  }
}

TEST(ScratchFolder, GoesAtTheEndOfItsScopeAndSweepsWhatAKilledRunLeft) {
  // A run killed outright leaves "<prefix>-<pid>" of a process that is gone.
  const fs::path left = fs::temp_directory_path() / "bv-scratch-sweep-999999999";
  const fs::path alive = fs::temp_directory_path() / ("bv-scratch-sweep-" + std::to_string(::getppid()));
  const fs::path other = fs::temp_directory_path() / "bv-scratch-sweep-kept";
  for (const fs::path& p : {left, alive, other}) fs::create_directories(p / "db");
  fs::path path;
  {
    ScratchFolder folder("bv-scratch-sweep");
    path = folder.path();
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(alive));  // its process runs
    EXPECT_TRUE(fs::exists(other));  // no pid
    fs::create_directories(folder / "db");
  }
  EXPECT_FALSE(fs::exists(path));
  fs::remove_all(alive);
  fs::remove_all(other);
}

TEST(Goal, OnlyAMissIsToldWithItsFigureAndItsGoal) {
  struct Case {
    bool atMost;
    double figure, goal;
    bool met;
    std::string line;
  };
  const Case cases[] = {
      {true, 1.15, 1.2, true, ""},
      {true, 1.2, 1.2, true, ""},
      {true, 1.31, 1.2, false, "GOAL MISSED: ratio: 1.31x, goal at most 1.20x\n"},
      {false, 52000, 50000, true, ""},
      {false, 41000, 50000, false, "GOAL MISSED: ratio: 41000.00x, goal at least 50000.00x\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    const bool met = c.atMost ? testing_support::GoalAtMost("ratio", c.figure, c.goal, "x")
                              : testing_support::GoalAtLeast("ratio", c.figure, c.goal, "x");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line) << c.figure;
    EXPECT_EQ(met, c.met) << c.figure;
  }
}

}  // namespace
