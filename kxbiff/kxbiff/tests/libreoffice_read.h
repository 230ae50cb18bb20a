// Reads workbook files back with LibreOffice, a second independent reader (tests only): every
// file is converted to CSV (UTF-8, comma-separated) by one headless run, with a profile of its
// own in the scratch folder so that it shares nothing with a LibreOffice the user runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

// The LibreOffice program on the PATH, if there is one.
inline std::optional<std::filesystem::path> FindLibreOffice() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(0, colon)) / "soffice";
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  return std::nullopt;
}

// The conversion to CSV (UTF-8, comma-separated), and to the flat OpenDocument spreadsheet
// (one XML file that keeps merged ranges and a sheet's protection).
inline constexpr const char* kToCsv = "csv:Text - txt - csv (StarCalc):44,34,76,1";
inline constexpr const char* kToFlatOds = "fods";

// Converts `files` (distinct names) in one run and answers each file's converted text (CSV
// unless `to` names another conversion) by its name's stem. A file LibreOffice cannot load is a
// test failure, with what LibreOffice said. The profile and the converted files are removed
// again.
inline std::map<std::string, std::string> ReadWithLibreOffice(const std::filesystem::path& program,
                                                              const std::vector<std::filesystem::path>& files,
                                                              const std::filesystem::path& scratch,
                                                              const std::string& to = kToCsv) {
  namespace fs = std::filesystem;
  const fs::path profile = scratch / "libreoffice-profile", csv = scratch / "libreoffice-csv";
  const std::string extension = "." + to.substr(0, to.find(':'));
  // A run that hangs ends after a minute; the C locale keeps the numbers' decimal point.
  std::string cmd = "LC_ALL=C.UTF-8 timeout -k 5 60 '" + program.string() + "' -env:UserInstallation=file://" +
                    profile.string() + " --headless --norestore --convert-to '" + to + "'" +
                    " --outdir '" + csv.string() + "'";
  for (const fs::path& f : files) cmd += " '" + f.string() + "'";
  cmd += " 2>&1";
  std::string said;
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
  const int status = p ? ::pclose(p) : -1;
  EXPECT_EQ(status, 0) << said;
  std::map<std::string, std::string> out;
  for (const fs::path& f : files) {
    std::ifstream in(csv / (f.stem().string() + extension), std::ios::binary);
    if (!in) {
      ADD_FAILURE() << "LibreOffice wrote no " << extension << " file for " << f.filename() << " (without Calc it loads no workbook: is "
                    << "libreoffice-calc-nogui installed?)\n" << said;
      continue;
    }
    std::stringstream text;
    text << in.rdbuf();
    out[f.stem().string()] = text.str();
  }
  std::error_code ec;
  fs::remove_all(profile, ec);
  fs::remove_all(csv, ec);
  return out;
}
