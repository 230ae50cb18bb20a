// Checks that a page a module registers opens where the build installs it, on a file system
// that tells case apart: the page an iframe's markup shows, resolved as the browser does from a
// page of another module's folder below the cache's language folder, and the local scripts and
// style sheets that page loads.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// The page the frame of `markup` shows (an iframe's source, or the page a scriptlet object names,
// which the start page shows as a frame), from a page in <cache>/1033/sievra/.
inline std::filesystem::path FramePage(const std::filesystem::path& cache, const std::string& markup) {
  std::smatch m;
  if (!std::regex_search(markup, m, std::regex("(?:src|data)='([^']+)'"))) return {};
  return (cache / "1033" / "sievra" / m[1].str()).lexically_normal();
}

// The local scripts and style sheets a page loads, beside it.
inline std::vector<std::filesystem::path> LoadedFiles(const std::filesystem::path& page) {
  std::ifstream in(page);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  std::vector<std::filesystem::path> out;
  const std::regex ref("(?:src|href)=\"([^\":#?]+\\.(?:js|css))\"");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), ref); it != std::sregex_iterator(); ++it)
    out.push_back((page.parent_path() / (*it)[1].str()).lexically_normal());
  return out;
}

// Expects the framed page and everything it loads to exist; `what` names it in a failure.
inline void ExpectFrameOpens(const std::filesystem::path& cache, const std::string& what, const std::string& markup) {
  const std::filesystem::path page = FramePage(cache, markup);
  ASSERT_FALSE(page.empty()) << what << " frames no page: " << markup;
  ASSERT_TRUE(std::filesystem::is_regular_file(page)) << what << ": " << page;
  for (const auto& file : LoadedFiles(page)) EXPECT_TRUE(std::filesystem::is_regular_file(file)) << what << " loads " << file;
}

}  // namespace testing_support
