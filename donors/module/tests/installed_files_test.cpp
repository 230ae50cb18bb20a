// The files the module's registrations name, found where the build installs them, on a file
// system that tells case apart: every widget's and preview tab's page with the scripts and style
// sheets it loads, and the donor list type's builder schema and record file.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/path.h"
#include "module_fixture.h"
#include "testing/installed_pages.h"

namespace donors::module::testing {
namespace {

TEST_F(ModuleFixture, EveryWidgetPreviewTabAndListFileItNamesIsInstalled) {
  const std::filesystem::path cache = std::filesystem::path(BV_APP_DIR) / "Cache";
  Start();
  app->Value("CacheDir", com::Variant(cache.string()));
  auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
  auto sdk = app->Child("Modules")->Child("Benivo");
  std::vector<com::ComPtr<Fake>> widgets, tabs;
  auto type = com::MakeObject<Fake>("Type");
  sdk->Child("Widgets")->On("GetNewWidget", [&](std::span<com::Variant>) {
    widgets.push_back(com::MakeObject<Fake>("Widget"));
    return V(widgets.back());
  });
  sdk->Child("Sievra")->On("GetNewSmartListType", [&](std::span<com::Variant>) { return V(type); });
  sdk->Child("Sievra")->On("GetNewTab", [&](std::span<com::Variant>) {
    tabs.push_back(com::MakeObject<Fake>("Tab"));
    return V(tabs.back());
  });
  event->Value("Key", com::Variant("widgets-load"));
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  ASSERT_FALSE(widgets.empty());
  for (auto& w : widgets)
    testing_support::ExpectFrameOpens(cache, "widget " + w->Stored("Title").ToString(), w->Stored("Content").ToString());
  event->Value("Key", com::Variant("smartlist-loadtypes"));
  for (std::int32_t dialect : {0, 1}) {
    docType = dialect;
    tabs.clear();
    ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
    ASSERT_FALSE(tabs.empty());
    for (auto& tab : tabs)
      testing_support::ExpectFrameOpens(cache, "preview tab " + tab->Stored("Key").ToString(), tab->Stored("Content").ToString());
    for (const char* member : {"RecordXMLPath", "SchemaPath"}) {
      const std::string path = type->Stored(member).ToString();
      EXPECT_TRUE(std::filesystem::is_regular_file(files::NativePath(path))) << member << ": " << path;
    }
  }
}

}  // namespace
}  // namespace donors::module::testing
