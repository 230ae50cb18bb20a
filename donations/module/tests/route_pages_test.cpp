// Every page the module's routes and dialog keys name, as the build installs them: the title
// bar, panel and navigation bar of each route and the page of each dialog controller exist, load
// on the script host (their scripts and the body's onload, against a program that answers every
// call with an error) without a script error, and only the steps whose work belongs to parts not
// installed yet are the "not available" page.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "com/error.h"
#include "dialogs/Dialogs.h"
#include "donationsmodule/DonationRoutes.h"
#include "ledger/DialogController.h"
#include "script/ScriptControl.h"
#include "testing/page_scripts.h"

namespace donations::module {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::path(BV_APP_DIR) / "Cache" / "1033" / "donation";
const char* kNotAvailableMark = R"(<meta name="page-kind" content="not-available">)";

// A document whose every element takes any value and answers any member, a window whose
// program fails each call as an unreachable program would, and the host functions pages use.
const char* kHarness = R"JS(
function __stub() {
  var store = {};
  var f = function () { return __stub(); };
  return new Proxy(f, {
    get: function (t, name) {
      if (name === Symbol.toPrimitive) return function () { return ''; };
      if (name === 'length') return 0;
      if (name in store) return store[name];
      return (store[name] = __stub());
    },
    set: function (t, name, v) { store[name] = v; return true; }
  });
}
var __failing = new Proxy({}, { get: function (t, name) { throw new Error('The program is not reachable (' + String(name) + ').'); } });
var document = __stub();
var window = { external: __failing, print: function () {}, location: __stub() };
function setTimeout() {}
function Ref(v) { this.value = v; }
)JS";

struct PageUse {
  std::string file;  // relative to the module's folder
  std::string what;  // the route or dialog key that names it
};

// The pages the route table and the dialog keys name.
std::vector<PageUse> NamedPages() {
  std::vector<PageUse> pages;
  for (const auto& r : DonationRoutes())
    for (std::string_view file : {r.titlebar, r.panel, r.navbar})
      if (!file.empty()) pages.push_back({std::string(file), std::string(r.path)});
  std::size_t count = 0;
  const DialogKeyRow* keys = DialogKeyTable(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!keys[i].make) continue;  // a class of a part that registers it by ProgID
    auto made = keys[i].make();
    if (auto* controller = dynamic_cast<DialogController*>(made.get()))
      pages.push_back({controller->plan().page, std::string("dialog ") + keys[i].key});
  }
  return pages;
}

std::string BodyOnload(const std::string& html) {
  std::smatch m;
  return std::regex_search(html, m, std::regex(R"re(<body[^>]*\bonload="([^"]*)")re")) ? m[1].str() : "";
}

TEST(RoutePages, EveryNamedPageExistsLoadsAndIsNotAvailableOnlyWhereItsPartIsNotInstalled) {
  // The steps of the online download.
  const std::set<std::string> notInstalled = {
      "/varedidadid-download-donations-1", "/varedidadid-download-donations-2",
      "/varedidadid-download-donations-25", "/varedidadid-download-donations-3",
      "/varedidadid-download-donations-4"};
  const std::vector<PageUse> pages = NamedPages();
  ASSERT_GT(pages.size(), 60u);
  for (const PageUse& use : pages) {
    const fs::path page = (kFolder / use.file).lexically_normal();
    SCOPED_TRACE(use.what + ": " + use.file);
    ASSERT_TRUE(fs::is_regular_file(page)) << page;
    const std::string html = testing_support::ReadText(page);
    const bool isPanel = use.what[0] == '/' && DonationRoutes().end() !=
        std::find_if(DonationRoutes().begin(), DonationRoutes().end(),
                     [&](const DonationRoute& r) { return r.path == use.what && r.panel == use.file; });
    const bool marked = html.find(kNotAvailableMark) != std::string::npos;
    EXPECT_EQ(marked, isPanel && notInstalled.count(use.what) == 1);

    auto host = com::MakeObject<script::ScriptControl>();
    host->SetLanguage("JavaScript");
    host->AddCode(kHarness);
    try {
      host->AddCode(testing_support::PageScripts(page, {}));
      if (const std::string onload = BodyOnload(html); !onload.empty()) host->ExecuteStatement(onload);
    } catch (const com::ComError& e) {
      ADD_FAILURE() << "script error: " << e.description();
    }
  }
}

}  // namespace
}  // namespace donations::module
