// The start and end of one test on the donor doubles' host: the doubles registered (once a
// process) and a new application installed, a fresh folder for the test's files, and at the end
// the host let go and the folder removed. Header-only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "donormodules/DonorHost.h"
#include "procedures/accessors.h"

namespace donormodules {

inline com::ComPtr<App> StartTestHost() {
  static bool registered = (RegisterDoubles(), true);
  (void)registered;
  return InstallApp();
}

// <temp>/<prefix>-<pid>-<the running test's name>, new and empty.
inline std::filesystem::path NewTestFolder(const std::string& prefix) {
  const auto dir = std::filesystem::temp_directory_path() /
                   (prefix + "-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void EndTestHost(const std::filesystem::path& dir) {
  benivo::modQuorvane::SetApplication(nullptr);
  benivo::modQuorvane::SetModuleContext(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace donormodules
