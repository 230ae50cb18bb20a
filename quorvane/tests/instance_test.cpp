// The host program as processes: a run that stops by itself, and a second start that hands
// over to the first instance, which then stops cleanly on SIGTERM.
#include <gtest/gtest.h>

#include "HostProcess.h"

namespace quorvane::testing {
namespace {

class HostProgram : public ProgramTest {};

TEST_F(HostProgram, RunsWithTheTestProviderAndStopsByItself) {
  HostProcess host(home, "single", "1");
  EXPECT_EQ(host.WaitExit(), 0);
  std::string err = host.Stderr();
  for (const char* line : {"QUORVANE:SHELL:Shell started", "QUORVANE:MODULE:Initialized module: donor",
                           "QUORVANE:MODULE:Terminated module: provider", "QUORVANE:APP:Releasing resources",
                           "QUORVANE:APP:Exiting message loop"})
    EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
}

TEST_F(HostProgram, ASecondStartHandsOverToTheFirst) {
  HostProcess first(home, "first", "0");
  ASSERT_TRUE(first.WaitFor("QUORVANE:SHELL:Shell started")) << first.Stderr();

  HostProcess second(home, "second", "30");
  EXPECT_EQ(second.WaitExit(), 0);
  EXPECT_EQ(second.Stderr().find("QUORVANE:SHELL:Shell started"), std::string::npos) << second.Stderr();
  EXPECT_TRUE(first.WaitFor("QUORVANE:SHELL:Another start asked this instance to come to the front")) << first.Stderr();

  first.Signal(SIGTERM);
  EXPECT_EQ(first.WaitExit(), 0);
  EXPECT_NE(first.Stderr().find("QUORVANE:APP:Releasing resources"), std::string::npos);
}

}  // namespace
}  // namespace quorvane::testing
