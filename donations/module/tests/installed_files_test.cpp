// The files the module's registrations name, found where the build installs them, on a file
// system that tells case apart: every widget's and preview tab's page (an address relative to
// the page that hosts it, one folder below the cache's language folder), the local scripts and
// style sheets those pages load, and the list types' builder schemas and record files.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/path.h"
#include "module_fixture.h"
#include "testing/installed_pages.h"

namespace donations::module::testing {
namespace {

namespace fs = std::filesystem;

class InstalledFiles : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    app->Value("CacheDir", com::Variant(cache.string()));
    Start();
  }
  void ExpectOpens(const std::string& what, const std::string& content) {
    testing_support::ExpectFrameOpens(cache, what, content);
  }
  const fs::path cache = fs::path(BV_APP_DIR) / "Cache";
};

TEST_F(InstalledFiles, EveryWidgetAndPreviewTabOpensWithWhatItLoads) {
  std::vector<com::ComPtr<Fake>> made;
  Sdk()->Child("Widgets")->On("GetNewWidget", [&](std::span<com::Variant> a) {
    made.push_back(com::MakeObject<Fake>("Widget"));
    made.back()->Value("Key", a[0].Deref());
    return V(made.back());
  });
  std::vector<com::ComPtr<Fake>> types, tabs;
  Making(Sdk()->Child("Sievra"), "GetNewSmartListType", "Type", types);
  Making(Sdk()->Child("Sievra"), "GetNewTab", "Tab", tabs);
  ASSERT_EQ(Fire("widgets-load"), com::S_OK);
  ASSERT_EQ(made.size(), 8u);
  for (auto& w : made) ExpectOpens("widget " + w->Stored("Title").ToString(), w->Stored("Content").ToString());
  for (std::int32_t dialect : {0, 1}) {
    types.clear();
    tabs.clear();
    docType = dialect;
    ASSERT_EQ(Fire("smartlist-loadtypes"), com::S_OK);
    ASSERT_EQ(tabs.size(), 2u);
    for (auto& tab : tabs) ExpectOpens("preview tab " + tab->Stored("Key").ToString(), tab->Stored("Content").ToString());
    // The list files as the smart-list types load them (either separator).
    for (auto& type : types)
      for (const char* member : {"RecordXMLPath", "SchemaPath"}) {
        const std::string path = type->Stored(member).ToString();
        if (path.empty()) continue;  // the pledges type has no schema of its own
        EXPECT_TRUE(fs::is_regular_file(files::NativePath(path))) << type->Stored("Key").ToString() << " " << member << ": " << path;
      }
  }
}

}  // namespace
}  // namespace donations::module::testing
