// What the host's tests share: a fixture with a private desktop, registry, runtime and data
// folders, the neighbour doubles registered, the trace captured, and a fresh host state.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "state/ErrorReport.h"
#include "state/HostState.h"
#include "base/TraceLogger.h"
#include "com/registry.h"
#include "hostdoubles/hostdoubles.h"
#include "win/desktop.h"
#include "win/inprocess.h"
#include "win/instance.h"
#include "win/registry.h"
#include "win/system.h"

namespace quorvane::testing {

// Derived fixtures call this SetUp first and this TearDown last, because their own steps use
// root_, desktop_ and the host state prepared here.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart, and the counter separates
    // tests within one process: process 4711 gets quorvane-test-4711-0, then quorvane-test-4711-1.
    root_ = std::filesystem::temp_directory_path() /
            ("quorvane-test-" + std::to_string(win::GetCurrentProcessId()) + "-" + std::to_string(counter_++));
    // A folder left by an earlier process with the same id would bring in old settings, and
    // creating the symlink below would throw on the existing name.
    std::filesystem::remove_all(root_);
    for (const char* sub : {"app", "runtime", "data", "common", "config"})
      std::filesystem::create_directories(root_ / sub);
#ifdef QUORVANE_UI_LIBRARY
    // The program's UI library beside the program, where the start loads it.
    std::filesystem::create_symlink(QUORVANE_UI_LIBRARY, UiLibraryPath());
#endif
    desktop_ = std::make_unique<win::Desktop>();
    win::SetRegistryLocations({(root_ / "config/registry").string(), (root_ / "app/registry.machine").string()});
    win::SetRuntimeFolder((root_ / "runtime").string());
    win::SetFolderOverride(win::CSIDL_APPDATA, (root_ / "data").string());
    win::SetFolderOverride(win::CSIDL_COMMON_APPDATA, (root_ / "common").string());
    ResetHost();
    ClearErrorReport();
    hostdoubles::Reset();
    hostdoubles::RegisterHostDoubles(com::ClassRegistry::Instance());
    // The sink holds this fixture's address, so TearDown has to replace it before the fixture is
    // destroyed.
    SetTraceSink([this](std::string_view line) { trace_.emplace_back(line); });
    SetTraceMask(0xFFFFFFFFu);
  }

  void TearDown() override {
    // The cookie is kept in the host state, so it must be used before ResetHost.
    if (Host().runningObjectRegistered) win::RevokeRunningObject(Host().runningObjectCookie);
    ResetHost();
    SetTraceSink({});
    desktop_.reset();
    win::SetRuntimeFolder("");
    // With an error code, a folder that can't be removed doesn't throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::string ProgramPath() const { return (root_ / "app/quorvane").string(); }
  void WriteIni(const std::string& text) const { std::ofstream(root_ / "app/quorvane.ini") << text; }
  // The splash bitmap beside the program: a black 24-bit bitmap file of that size. Answers its path.
  std::string WriteSplashBitmap(int width, int height) const {
    // Bitmap rows are padded to a multiple of four bytes: width 5 needs 15, and (15 + 3) & ~3
    // gives 16. With height 2 the file is 54 + 32 = 86 bytes.
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    std::string bmp(54 + row * static_cast<std::uint32_t>(height), '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      // Lowest byte first, as the format requires, whatever the machine's own byte order.
      for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    // The pixels follow a 14-byte file header and a 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 24;
    const std::string file = (root_ / "app/quorvane.bmp").string();
    // The temporary stream closes at the end of this statement, so the file is complete when its
    // path is returned.
    std::ofstream(file, std::ios::binary) << bmp;
    return file;
  }
#ifdef QUORVANE_UI_LIBRARY
  std::filesystem::path UiLibraryPath() const {
    return root_ / "app" / std::filesystem::path(QUORVANE_UI_LIBRARY).filename();
  }
#endif

  static std::string StandardIni(const std::string& trace = "") {
    // The optional Trace line must come before [Provider] to belong to [Application].
    return "[Application]\nName=Benivo\nAppClass=QuorvaneTest.App" + std::to_string(win::GetCurrentProcessId()) +
           "\nAppId={6A1F3C20-8B44-4D7E-9A51-2C0E7D3B4F10}\nCLSID={6A1F3C20-8B44-4D7E-9A51-2C0E7D3B4F11}\n" +
           (trace.empty() ? "" : "Trace=" + trace + "\n") + "[Provider]\nId=QuorvaneTest.Provider\nServer=(local)\n";
  }

  // Trace lines without the "\r\n".
  std::vector<std::string> TraceLines() const {
    std::vector<std::string> out;
    // Relies on the two-character ending; any other last two characters would be cut as well.
    for (const auto& l : trace_) out.push_back(l.substr(0, l.size() - 2));
    return out;
  }
  bool Traced(const std::string& line) const {
    for (const auto& l : TraceLines())
      if (l == line) return true;
    return false;
  }

  std::filesystem::path root_;
  std::unique_ptr<win::Desktop> desktop_;
  std::vector<std::string> trace_;
  // Static because each test gets a new fixture object.
  static inline int counter_ = 0;
};

// The position of the first log line equal to `line`, or -1.
inline int LogIndex(const std::string& line) {
  const auto& log = hostdoubles::Log();
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i] == line) return static_cast<int>(i);
  return -1;
}

}  // namespace quorvane::testing
