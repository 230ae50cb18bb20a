// The host program as processes: a run that stops by itself (also after a fraction of a
// second), a second start that hands over to the first instance, which then stops cleanly on
// SIGTERM, a start while the first is ending running on its own, signals ending the program in order within two seconds without a stale socket, two
// homes on one runtime folder running side by side, a fatal start-up error ending with a
// failure status and the folder it names, and a damaged registry file reported and kept aside.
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
                           "QUORVANE:APP:Exit message loop pending..."})
    EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
}

TEST_F(HostProgram, ASecondStartHandsOverToTheFirst) {
  HostProcess first(home, "first", "0");
  ASSERT_TRUE(first.WaitFor("QUORVANE:SHELL:Shell started")) << first.Stderr();

  // The second start ends at once with code 0, at the single-instance check of its COM start:
  // its whole trace is the steps up to there and the end of the process.
  const auto started = std::chrono::steady_clock::now();
  HostProcess second(home, "second", "30");
  EXPECT_EQ(second.WaitExit(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "the second start waited for its run time";
  EXPECT_EQ(second.Stderr(),
            "QUORVANE:APP:Application started\r\nQUORVANE:APP:Loading resources\r\n"
            "QUORVANE:APP:Loading COM app\r\nQUORVANE:APP:Process terminating\r\n");

  // The first goes on running and still ends in order.
  first.Signal(SIGTERM);
  EXPECT_EQ(first.WaitExit(), 0);
  EXPECT_NE(first.Stderr().find("QUORVANE:APP:Releasing resources"), std::string::npos);
}

// A start made while the first instance is still ending (its modules take seconds to stop)
// does not hand itself over to it: it comes up on its own and stays when the first has gone.
TEST_F(HostProgram, AStartWhileTheFirstIsEndingRunsOnItsOwn) {
  HostProcess first(home, "ending", "0", false, {"QVTEST_SLOW_TERMINATE=1500"});
  ASSERT_TRUE(first.WaitFor("QUORVANE:SHELL:Shell started")) << first.Stderr();
  first.Signal(SIGTERM);
  ASSERT_TRUE(first.WaitFor("QUORVANE:APP:Shutdown will continue")) << first.Stderr();

  HostProcess second(home, "after", "0");
  ASSERT_TRUE(second.WaitFor("QUORVANE:SHELL:Shell started")) << second.Stderr();
  EXPECT_EQ(first.WaitExit(10s), 0);
  EXPECT_NE(first.Stderr().find("QUORVANE:APP:Process terminating"), std::string::npos) << first.Stderr();
  second.Signal(SIGTERM);
  EXPECT_EQ(second.WaitExit(5s), 0) << second.Stderr();
  EXPECT_EQ(LeftInRuntime(home / "runtime"), "");
}

// A signal to end goes the ordinary way (the shell's close, the provider told, the release)
// and ends the program within two seconds, leaving none of its sockets behind.
TEST_F(HostProgram, ASignalEndsTheProgramInOrderWithinTwoSeconds) {
  for (int signal : {SIGTERM, SIGINT}) {
    HostProcess host(home, "signal" + std::to_string(signal), "0");
    ASSERT_TRUE(host.WaitFor("QUORVANE:SHELL:Shell started")) << host.Stderr();
    const auto asked = std::chrono::steady_clock::now();
    host.Signal(signal);
    EXPECT_EQ(host.WaitExit(5s), 0) << signal;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << signal;
    const std::string err = host.Stderr();
    for (const char* line : {"QUORVANE:APP:Request made to shutdown shell", "QUORVANE:MODULE:Terminated module: provider",
                             "QUORVANE:APP:Exit message loop pending..."})
      EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
    EXPECT_EQ(LeftInRuntime(home / "runtime"), "") << signal;
  }
}

// One instance per session: two homes that share a runtime folder each run their own program,
// and neither start hands over to the other.
TEST_F(HostProgram, TwoHomesStartSideBySide) {
  const fs::path shared = home / "shared-runtime";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::owner_all, fs::perm_options::replace);
  HostProcess first(home / "first", "first", "0", false, {"XDG_RUNTIME_DIR=" + shared.string()});
  ASSERT_TRUE(first.WaitFor("QUORVANE:SHELL:Shell started")) << first.Stderr();
  HostProcess second(home / "second", "second", "0", false, {"XDG_RUNTIME_DIR=" + shared.string()});
  ASSERT_TRUE(second.WaitFor("QUORVANE:SHELL:Shell started")) << second.Stderr();
  for (HostProcess* host : {&first, &second}) {
    // Each went past the single-instance check to its own provider.
    EXPECT_NE(host->Stderr().find("QUORVANE:APP:Loading provider"), std::string::npos) << host->Stderr();
    host->Signal(SIGTERM);
    EXPECT_EQ(host->WaitExit(5s), 0) << host->Stderr();
  }
  EXPECT_EQ(LeftInRuntime(shared), "");
}

TEST_F(HostProgram, AFractionOfASecondIsARunTime) {
  HostProcess host(home, "brief", "0.3");
  EXPECT_EQ(host.WaitExit(), 0) << host.Stderr();
  EXPECT_NE(host.Stderr().find("QUORVANE:APP:Exit message loop pending..."), std::string::npos) << host.Stderr();
}

TEST_F(HostProgram, ADataFolderThatCannotBeMadeFailsTheStartNamingIt) {
  std::ofstream(home / "blocker") << "a file where the data folder's parent should be";
  const std::string data = (home / "blocker" / "data").string();
  HostProcess host(home, "nofolder", "1", false, {"XDG_DATA_HOME=" + data});
  EXPECT_NE(host.WaitExit(), 0);
  EXPECT_NE(host.Stderr().find("The data folder '" + data), std::string::npos) << host.Stderr();
}

TEST_F(HostProgram, ADamagedRegistryFileIsReportedAndKeptAside) {
  fs::create_directories(home / "config" / "benivo");
  const fs::path registry = home / "config" / "benivo" / "registry";
  std::ofstream(registry) << "not a registry at all\n";
  HostProcess host(home, "damaged", "1");
  EXPECT_EQ(host.WaitExit(), 0) << host.Stderr();
  EXPECT_NE(host.Stderr().find("The registry file '" + registry.string() + "' is damaged"), std::string::npos)
      << host.Stderr();
  EXPECT_EQ(ReadText(registry.string() + ".damaged"), "not a registry at all\n");
}

}  // namespace
}  // namespace quorvane::testing
