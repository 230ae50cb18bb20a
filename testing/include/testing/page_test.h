// The headless page tests' fixture: a page's scripts run on the script host after the test's
// stand-in for the page's document and the host (its harness), and the check every such test
// makes of a folder of pages (every page a case; each defines the functions its caller calls,
// and its code names the clipboard values it hands over and reads back). Header-only; the
// including target links platform_script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "script/ScriptControl.h"

namespace testing_support {

struct PageCase {
  const char* page;
  std::vector<const char*> functions;
  std::vector<const char*> names;
};

class PageScriptTest : public ::testing::Test {
 protected:
  // `harness`, then `scripts` (the page's, see page_scripts.h).
  static com::ComPtr<script::ScriptControl> Run(const char* harness, const std::string& scripts) {
    auto control = com::MakeObject<script::ScriptControl>();
    control->SetLanguage("JavaScript");
    control->AddCode(harness);
    control->AddCode(scripts);
    return control;
  }
  static std::string Js(script::ScriptControl& c, const std::string& expression) {
    return c.Eval(expression).ToDisplayString();
  }
  // The pages of `folder` are `cases`; `load` runs a page, `scriptsOf` answers its code, in which
  // each name stands between `quote`s.
  static void ExpectEveryPage(const std::filesystem::path& folder, std::span<const PageCase> cases, char quote,
                              const std::function<com::ComPtr<script::ScriptControl>(const std::string&)>& load,
                              const std::function<std::string(const std::string&)>& scriptsOf) {
    std::size_t pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) pages += entry.path().extension() == ".htm";
    EXPECT_EQ(pages, std::size(cases));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.page);
      auto control = load(c.page);
      for (const char* f : c.functions) EXPECT_EQ(Js(*control, std::string("typeof ") + f), "function") << f;
      const std::string code = scriptsOf(c.page);
      for (const char* name : c.names)
        EXPECT_NE(code.find(std::string(1, quote) + name + quote), std::string::npos) << name;
    }
  }
};

}  // namespace testing_support
