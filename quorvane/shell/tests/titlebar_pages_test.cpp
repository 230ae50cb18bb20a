// The title bar pages the program ships, headless on the script host: each shows the title the
// shell gives it ("SetTitleText") as text in its title cell, and clears it again, so that a
// module's panel load and a report's title reach every one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "script/ScriptControl.h"
#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = BV_SOURCE_ROOT;

// Elements by id made on first use, the only part of a document a title bar page touches.
const char* kHarness = R"JS(
var window = this;
var __els = {};
function El(id) { this.id = id; this.textContent = ''; this.innerHTML = ''; this.style = {}; }
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
                 addEventListener: function () {} };
)JS";

// Every title bar page below the source tree that the program installs (test pages left out).
std::vector<fs::path> ShippedTitleBars() {
  std::vector<fs::path> pages;
  for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == "tests" || name == "build" || name.starts_with("."))) {
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && name.starts_with("titlebar") && it->path().extension() == ".htm") {
      pages.push_back(it->path());
    }
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

class TitleBarPagesTest : public testing_support::PageScriptTest {};

TEST_F(TitleBarPagesTest, EveryShippedTitleBarShowsTheTitleItIsGivenAsText) {
  const auto pages = ShippedTitleBars();
  ASSERT_GE(pages.size(), 20u) << "the modules' title bars were not found below " << kSource;
  const fs::path provider = kSource / "benivo" / "core" / "pages" / "provider.js";
  for (const fs::path& page : pages) {
    SCOPED_TRACE(fs::relative(page, kSource).string());
    auto control = Run(kHarness, testing_support::PageScripts(page, {{"../provider/provider.js", provider}}));
    ASSERT_EQ(Js(*control, "typeof SetTitleText"), "function");
    control->ExecuteStatement("SetTitleText('Gifts <b>& Pledges</b>');");
    EXPECT_EQ(Js(*control, "document.getElementById('titletext').textContent"), "Gifts <b>& Pledges</b>");
    EXPECT_EQ(Js(*control, "document.getElementById('titletext').innerHTML"), "") << "a title is text, never markup";
    control->ExecuteStatement("SetTitleText('');");
    EXPECT_EQ(Js(*control, "document.getElementById('titletext').textContent"), "");
  }
}

}  // namespace
}  // namespace quorvane::testing
