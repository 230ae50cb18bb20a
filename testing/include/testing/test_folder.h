// The temporary folder of the running test: "<prefix>-<pid>-<test name>" under the system's
// temporary folder. A parameterised test's name holds a "/" ("Walks/0"); it becomes "-", so the
// folder is one level deep and removing it leaves nothing behind.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace testing_support {

inline std::filesystem::path TestFolder(const std::string& prefix) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '-');
  return std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + name);
}

}  // namespace testing_support
