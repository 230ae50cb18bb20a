// The crash-report writer as it meets a real fault: a child process installs it and then
// crashes on purpose; the test reads the report it left in its folder and what the crash
// reporter was started with.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "peripherals/CrashReport.h"

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Keeps a donor's details on the crashing frame's stack, as real code would.
[[gnu::noinline]] void CrashWith(const std::function<void()>& fault) {
  // Volatile, so the bytes really are written to the stack; the 24 copied are the 23 characters
  // and their NUL.
  volatile char donor[32];
  std::memcpy(const_cast<char*>(donor), "DONOR-Jane-Doe-555-0100", 24);
  fault();
  // A use after the call keeps this frame, and the marker in it, on the stack while `fault` runs.
  donor[0] = 'x';
}

class CrashReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates parallel runs and the counter separates the tests within one
    // process.
    root = fs::temp_directory_path() / ("quorvane-crash-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    // Only named here, not created: making the folder is left to the writer.
    folder = root / "reports";
  }
  void TearDown() override { fs::remove_all(root); }

  void WriteReporter() const {
    std::ofstream(root / "app/qvdmp") << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"${0%/*}/reporter-args.txt\"\n";
    fs::permissions(root / "app/qvdmp", fs::perms::owner_all);
  }
  // Runs `body` in a child that installed the writer; its wait status.
  int RunChild(const std::function<void()>& body) const {
    // A fault ends the process it happens in, so it has to happen in a child for the test to go
    // on.
    const pid_t child = ::fork();
    if (child == 0) {
      CrashReportOptions options;
      options.reportFolder = folder.string();
      options.programPath = (root / "app/quorvane").string();
      options.iniPath = (root / "app/quorvane.ini").string();
      // 99 marks a refused installation, apart from the results the bodies return. _exit skips the
      // exit handlers and stream buffers inherited from the test process.
      if (!InstallCrashReportWriter(options)) ::_exit(99);
      body();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This is the raw wait status; callers must decode it with the WIFEXITED or WIFSIGNALED
    // family.
    return status;
  }
  std::string ReporterArgs() const {
    const fs::path args = root / "app/reporter-args.txt";
    // The reporter may still be running when the child has ended, so this polls for up to 200 × 10
    // ms, or 2 s. If no file appears, the result is an empty string.
    for (int i = 0; i < 200 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The shell creates the output file before the loop has written to it, so its existence alone
    // does not mean it is complete.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ReadText(args);
  }

  fs::path root, folder;
  static inline int counter = 0;
};

TEST_F(CrashReportTest, AFaultLeavesAReportInTheUsersFolderAndStartsTheReporter) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    bool reporter;
    const char* ini;
    std::vector<std::string> lines;
    int exitCode;  // -1: ended by the signal (the system's own crash handling)
    int signal;
    std::string arguments;
  };
  const std::string app = (root / "app/quorvane").string();
  const std::string reports = folder.string() + "/";
  // With a reporter the child is expected to exit with 128 plus the signal number; without one,
  // the signal itself must end it. The reporter's arguments are the program path, name and version
  // joined by a space, and the report folder with a closing slash. An ini without name and version
  // leaves just the space, "[ ]".
  const std::vector<Case> cases{
      {"a write to address 0", [] { *static_cast<volatile int*>(nullptr) = 1; }, true,
       "[Application]\nName=Benivo\nVersion=2.1\n",
       {"quorvane caused an Access Violation (0xc0000005) \r\nin module ",
        "Write to location 0000000000000000 caused an access violation.\r\n"},
       128 + SIGSEGV, 0, "[" + app + "]\n[Benivo 2.1]\n[" + reports + "]\n"},
      {"a read from address 0 without a reporter", [] { (void)*static_cast<volatile int*>(nullptr); }, false, "",
       {"Read from location 0000000000000000 caused an access violation.\r\n"}, -1, SIGSEGV, ""},
      {"an integer divided by zero, no name or version", [] {
         // Volatile operands keep the division from being worked out or dropped at compile time.
         volatile int zero = 0;
         volatile int n = 7 / zero;
         (void)n;
       }, true, "[Application]\n",
       {"quorvane caused an Integer Divide by Zero (0xc0000094) \r\n"}, 128 + SIGFPE, 0,
       "[" + app + "]\n[ ]\n[" + reports + "]\n"},
  };
  for (const Case& c : cases) {
    // Starting without the folder means the 0700 checked below is the mode the writer gave it.
    fs::remove_all(folder);
    // Removes the previous case's script, so that the case without a reporter really has none.
    fs::remove(root / "app/qvdmp");
    // A leftover file would end the wait in ReporterArgs at once and supply the previous case's
    // arguments.
    fs::remove(root / "app/reporter-args.txt");
    std::ofstream(root / "app/quorvane.ini") << c.ini;
    if (c.reporter) WriteReporter();
    const int status = RunChild([&] { CrashWith(c.fault); });
    if (c.exitCode >= 0) {
      ASSERT_TRUE(WIFEXITED(status)) << c.what;
      EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.what;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.what;
      EXPECT_EQ(WTERMSIG(status), c.signal) << c.what;
    }
    const std::string report = ReadText(folder / "ERRORLOG.TXT");
    for (const std::string& line : c.lines) EXPECT_NE(report.find(line), std::string::npos) << c.what << ": " << line;
    // These pieces are expected whatever the fault was; values that depend on the machine are left
    // out of the search.
    for (const char* part : {"Exception handler called in ExceptionAttacher - AfxWinMain.\r\n", "Error occurred at ",
                             "Operating system:  ", " processor(s), type ", "% memory in use.\r\n",
                             " MBytes user address space free.\r\n", "\r\nContext:\r\nRDI:    0x",
                             "\r\nBytes at CS:EIP:\r\n", "\r\n\r\nStack:\r\n", "Module 1\r\n",
                             "Version Information:\r\n   Company:    \r\n", "   FileVer:    0.0.0.0\r\n",
                             "\r\n===== [end of ERRORLOG.TXT] =====\r\n"})
      EXPECT_NE(report.find(part), std::string::npos) << c.what << ": " << part;
    EXPECT_NE(report.find(", run by "), std::string::npos) << c.what;
    // The general registers are 64 bits wide; the flags and the segments fit 32.
    static const std::regex context(
        "\r\nContext:\r\n"
        "RDI:    0x[0-9a-f]{16}  RSI: 0x[0-9a-f]{16}  RAX:   0x[0-9a-f]{16}\r\n"
        "RBX:    0x[0-9a-f]{16}  RCX: 0x[0-9a-f]{16}  RDX:   0x[0-9a-f]{16}\r\n"
        "RIP:    0x[0-9a-f]{16}  RBP: 0x[0-9a-f]{16}  SegCs: 0x[0-9a-f]{8}\r\n"
        "EFlags: 0x[0-9a-f]{8}  RSP: 0x[0-9a-f]{16}  SegSs: 0x[0-9a-f]{8}\r\n"
        "\r\nBytes at CS:EIP:\r\n");
    EXPECT_TRUE(std::regex_search(report, context)) << c.what << ": " << report.substr(0, 1400);
    // CrashWith put this marker in a live stack frame, so finding it would mean the report had
    // copied stack contents.
    EXPECT_EQ(report.find("DONOR-Jane"), std::string::npos) << c.what << ": no memory of the program's data";
    EXPECT_FALSE(fs::exists(folder / "CRASH.DMP")) << c.what << ": no memory dump";
    struct stat info{};
    ASSERT_EQ(::stat((folder / "ERRORLOG.TXT").c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << c.what;
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
    if (c.reporter) {
      EXPECT_EQ(ReporterArgs(), c.arguments) << c.what;
    }
  }
}

TEST_F(CrashReportTest, TheWriterWorksOnce) {
  WriteReporter();
  std::ofstream(root / "app/quorvane.ini") << "[Application]\nName=Benivo\n";
  const int status = RunChild([] {
    // Called directly with no signal details and no context, so the report has to cope without
    // registers.
    const int first = WriteCrashReport(SIGSEGV, nullptr, nullptr);
    const int second = WriteCrashReport(SIGSEGV, nullptr, nullptr);
    ::_exit(first * 10 + second);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10) << "the reporter starts for the first call only";
  const std::string report = ReadText(folder / "ERRORLOG.TXT");
  EXPECT_NE(report.find("in module Unknown at 0000:0000000000000000"), std::string::npos) << report.substr(0, 200);
  std::string unreadable = "\r\nBytes at CS:EIP:\r\n";
  for (int i = 0; i < 16; ++i) unreadable += "?? ";
  EXPECT_NE(report.find(unreadable + "\r\n\r\nStack:\r\nException encountered during stack dump.\r\n"), std::string::npos)
      << "without a context the code bytes at address 0 cannot be read";
}

// A report folder that cannot be made, or that is not closed to others, sends the report
// beside the program, which the reporter is told; a program folder others may write in too
// takes no report either.
TEST_F(CrashReportTest, WithoutAFolderOfTheUsersOwnTheReportGoesBesideTheProgram) {
  // A regular file used as the parent makes creating "reports" beneath it fail.
  const fs::path file = root / "a-file";
  std::ofstream(file) << "not a folder";
  const fs::path shared = root / "shared";
  fs::create_directories(shared);
  // Mode 0750: the group can read and enter the folder, which is enough for the writer to pass it
  // over.
  fs::permissions(shared, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  struct Case {
    const char* what;
    fs::path folder;
    bool programFolderOpen;  // others may write in the program's folder
    bool installed;
  };
  // The last case closes both places at once, the shared folder and the program's own, so
  // installation itself must fail.
  const Case cases[] = {
      {"a folder that cannot be made", file / "reports", false, true},
      {"a folder others can read", shared, false, true},
      {"a program folder others can write in", shared, true, false},
  };
  WriteReporter();
  std::ofstream(root / "app/quorvane.ini") << "[Application]\nName=Benivo\nVersion=2.1\n";
  const std::string app = (root / "app").string() + "/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(root / "app/ERRORLOG.TXT");
    fs::remove(root / "app/reporter-args.txt");
    // Sets 0755, or 0757 for the open case, explicitly, so the outcome does not depend on the
    // umask.
    fs::permissions(root / "app", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec |
                                      (c.programFolderOpen ? fs::perms::others_write : fs::perms::none));
    // RunChild passes this member on as the report folder.
    folder = c.folder;
    const int status = RunChild([] { ::_exit(WriteCrashReport(SIGSEGV, nullptr, nullptr)); });
    ASSERT_TRUE(WIFEXITED(status));
    // 1 is the writer's own result for a started reporter; 99 comes from RunChild, before the body
    // runs.
    EXPECT_EQ(WEXITSTATUS(status), c.installed ? 1 : 99);
    EXPECT_FALSE(fs::exists(c.folder / "ERRORLOG.TXT"));
    EXPECT_EQ(fs::exists(root / "app/ERRORLOG.TXT"), c.installed);
    if (!c.installed) continue;
    EXPECT_NE(ReadText(root / "app/ERRORLOG.TXT").find("\r\n===== [end of ERRORLOG.TXT] =====\r\n"), std::string::npos);
    struct stat info{};
    ASSERT_EQ(::stat((root / "app/ERRORLOG.TXT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The third argument names the program's folder, where the report really went, and not the
    // folder that was asked for.
    EXPECT_EQ(ReporterArgs(), "[" + app + "quorvane]\n[Benivo 2.1]\n[" + app + "]\n");
  }
}

}  // namespace
}  // namespace quorvane::testing
