// The opener gets the target as exactly one argument, and targets that could be read as
// options are refused before anything starts.
#include "files/shell_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/temp_dir.h"

namespace {

class ShellOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder_ = dir_.path() / "opener";
    log_ = dir_.path() / "args.txt";
    std::ofstream(recorder_) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '"
                             << log_.string() << ".part' && mv '" << log_.string() << ".part' '"
                             << log_.string() << "'\n";
    ::chmod(recorder_.c_str(), 0700);
    files::SetShellOpenProgram(recorder_.string());
  }
  void TearDown() override { files::SetShellOpenProgram({}); }

  std::string WaitForLog() {
    // Polls for at most 500 x 10 ms, about 5 seconds. If the log never appears, the result is an
    // empty string and the caller's comparison fails.
    for (int i = 0; i < 500 && !std::filesystem::exists(log_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  testing_support::TempDir dir_;
  std::filesystem::path recorder_, log_;
};

TEST_F(ShellOpenTest, PassesTheTargetAsOneArgument) {
  // The space, semicolon and $(id) would be split or expanded by a shell; one bracketed line in
  // the log proves they arrived untouched.
  ASSERT_TRUE(files::ShellOpen("/tmp/a file; rm -rf x $(id).pdf"));
  EXPECT_EQ(WaitForLog(), "[/tmp/a file; rm -rf x $(id).pdf]\n");
}

TEST_F(ShellOpenTest, RefusesTargetsThatAreNotPlainArguments) {
  // The last target needs its explicit length of 3, since a view made from the bare literal would
  // end at the NUL.
  for (std::string_view target : {std::string_view(), std::string_view("--help"),
                                  std::string_view("-x"), std::string_view("a\0b", 3)}) {
    EXPECT_FALSE(files::ShellOpen(target)) << target;
  }
  // Gives an opener started by mistake time to leave its log before the check that there is none.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(log_));
}

TEST_F(ShellOpenTest, MissingOpenerIsReported) {
  files::SetShellOpenProgram((dir_.path() / "no-such-opener").string());
  EXPECT_FALSE(files::ShellOpen("https://example.org/"));
}

}  // namespace
