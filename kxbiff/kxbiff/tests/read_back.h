// Reads a workbook file back with xlrd, the independent reader (tests only), and answers the
// JSON that read_back.py prints: sheets with cells [row, column, type, value, XF], merged
// ranges and widths; fonts, formats and XFs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

inline std::string ReadBackWorkbook(const std::filesystem::path& file) {
  const std::string cmd = std::string("/usr/bin/python3 ") + BV_KXBIFF_READER + " '" + file.string() + "' 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << out;
  return out;
}
