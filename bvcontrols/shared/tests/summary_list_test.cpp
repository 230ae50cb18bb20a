// The summary list's definition and views: which view opens (stored, fallen back, usable by
// right and module), what is remembered, the display name, the group view, the query with its
// macros, and the failures that name what went wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "bvcontrols/SummaryList.h"
#include "com/error.h"
#include "com/late.h"
#include "host/Modules.h"
#include "host/Security.h"
#include "host/Stores.h"

namespace bvcontrols {
namespace {

using com::Variant;

class FakeRecords : public com::Object {
 public:
  std::int32_t count = 0;
  std::int32_t RecordCount() const { return count; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeRecords>("Recordset").Get("RecordCount", &FakeRecords::RecordCount).Done();
    return t;
  }
};

class FakeDocument : public com::Object {
 public:
  std::map<std::string, Variant> preferences;  // "category|name"
  std::vector<std::string> queries;
  Variant Preferences(const std::string& category, const std::string& name) const {
    auto it = preferences.find(category + "|" + name);
    return it == preferences.end() ? Variant() : it->second;
  }
  void SetPreferences(const std::string& category, const std::string& name, const Variant& value) {
    preferences[category + "|" + name] = value;
  }
  com::ComPtr<FakeRecords> GetDataSet(const std::string& sql, std::int32_t, std::int32_t) {
    queries.push_back(sql);
    auto rs = com::MakeObject<FakeRecords>();
    rs->count = 3;
    return rs;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeDocument>("Document")
        .Method("Preferences", &FakeDocument::Preferences)
        .Method("SetPreferences", &FakeDocument::SetPreferences)
        .Method("GetDataSet", &FakeDocument::GetDataSet)
        .Done();
    return t;
  }
};

class FakeSettings : public com::Object {
 public:
  std::string blob, key;
  void Load(Variant& b, Variant& k) {
    blob = b.Deref().ToString();
    key = k.Deref().ToString();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeSettings>("Settings").Method("Load", &FakeSettings::Load).Done();
    return t;
  }
};

class FakeProvider : public com::Object {
 public:
  com::ComPtr<FakeSettings> last;
  com::ComPtr<FakeSettings> GetSettings() { return last = com::MakeObject<FakeSettings>(); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeProvider>("Provider").Method("GetSettings", &FakeProvider::GetSettings).Done();
    return t;
  }
};

class FakeGroup : public com::Object {
 public:
  std::string name;
  std::int32_t id = 0;
  std::string Name() const { return name; }
  std::int32_t Id() const { return id; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeGroup>("Group").Get("Name", &FakeGroup::Name).Get("Id", &FakeGroup::Id).Done();
    return t;
  }
};

class FakeGroupManage : public com::Object {
 public:
  Variant GetGroup(const Variant& id) {
    if (id.ToDisplayString() != "12") com::Raise(5, "GroupManage", "No such group");
    auto g = com::MakeObject<FakeGroup>();
    g->name = "Board";
    g->id = 12;
    return Variant(com::ComPtr<com::IDispatch>(g));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeGroupManage>("GroupManage").Method("GetGroup", &FakeGroupManage::GetGroup).Done();
    return t;
  }
};

class FakeDonors : public com::Object {
 public:
  com::ComPtr<FakeGroupManage> groups = com::MakeObject<FakeGroupManage>();
  com::ComPtr<FakeGroupManage> GroupManage() const { return groups; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeDonors>("Donors").Get("GroupManage", &FakeDonors::GroupManage).Done();
    return t;
  }
};

class FakeApp : public com::Object {
 public:
  com::ComPtr<FakeDocument> document = com::MakeObject<FakeDocument>();
  com::ComPtr<hostdouble::Security> security = com::MakeObject<hostdouble::Security>();
  com::ComPtr<hostdouble::Session> session = com::MakeObject<hostdouble::Session>();
  com::ComPtr<hostdouble::Modules> modules = com::MakeObject<hostdouble::Modules>();
  com::ComPtr<FakeProvider> provider = com::MakeObject<FakeProvider>();
  com::ComPtr<FakeDocument> Document() const { return document; }
  com::ComPtr<hostdouble::Security> Security() const { return security; }
  com::ComPtr<hostdouble::Session> Session() const { return session; }
  com::ComPtr<hostdouble::Modules> Modules() const { return modules; }
  com::ComPtr<FakeProvider> Provider() const { return provider; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeApp>("Application")
        .Get("Document", &FakeApp::Document)
        .Get("Security", &FakeApp::Security)
        .Get("Session", &FakeApp::Session)
        .Get("Modules", &FakeApp::Modules)
        .Get("Provider", &FakeApp::Provider)
        .Done();
    return t;
  }
};

constexpr const char* kDefinition = R"(<summary>
  <view name="recent" display="Recent Gifts" categorydisplay="Gifts" categoryname="gifts" operation="donations/view">
    <settings><dataset><sql>SELECT * FROM gifts WHERE donor = %%=7*6%%</sql></dataset></settings>
  </view>
  <view name="mailing" display="Mailings" module="mailings  ">
    <settings><dataset><sql>SELECT * FROM mailings</sql></dataset></settings>
  </view>
  <view name="all" display="All Donors" module="   ">
    <settings><dataset><sql>SELECT * FROM donors</sql></dataset></settings>
  </view>
  <view name="group" display="Group">
    <settings><dataset><sql>SELECT * FROM members WHERE groupid = %groupid%</sql></dataset></settings>
  </view>
  <view name="broken" display="Broken">
    <settings><dataset><sql>SELECT %%ReturnValue = (%%</sql></dataset></settings>
  </view>
</summary>)";

class SummaryListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir);
    std::ofstream(path) << kDefinition;
    app->security->allowed = {"donations/view"};
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  com::ComPtr<SummaryList> Open(const std::string& key = "donor-summary") {
    auto list = com::MakeObject<SummaryList>();
    Variant file(path), summaryKey(key);
    list->Initialize(Variant(com::ComPtr<com::IDispatch>(app)), file, summaryKey);
    return list;
  }
  Variant& Stored(const std::string& name) { return app->document->preferences["qxdctl-summary-list|" + name]; }

  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bvc-sum-" + std::to_string(::getpid()));
  std::string path = (dir / "summary.xml").string();
  com::ComPtr<FakeApp> app = com::MakeObject<FakeApp>();
};

TEST_F(SummaryListTest, TheFirstViewOpensAndIsRemembered) {
  auto list = Open();
  EXPECT_EQ(list->ViewName(), "recent");
  EXPECT_EQ(Stored("view-donor-summary").ToString(), "recent");
  EXPECT_EQ(list->DisplayName(), "Gifts - Recent Gifts");
  ASSERT_EQ(app->document->queries.size(), 1u);
  EXPECT_EQ(app->document->queries[0], "SELECT * FROM gifts WHERE donor = 42");
  EXPECT_EQ(list->RecordCount(), 3);
  EXPECT_EQ(app->provider->last->key, "donor-summary-recent");
  EXPECT_NE(app->provider->last->blob.find("<dataset>"), std::string::npos);
}

TEST_F(SummaryListTest, AViewTheUserMayNotSeeGivesWayToTheFirstUsable) {
  struct Case {
    const char* stored;
    bool mayViewGifts;
    bool mailingsLoaded;
    const char* opens;
    const char* display;
  } cases[] = {
      {"recent", false, false, "all", "All Donors"},   // the right was withdrawn; a blank module counts as none
      {"mailing", true, false, "recent", "Gifts - Recent Gifts"},  // the module is not loaded
      {"mailing", true, true, "mailing", "Mailings"},
      {"gone", true, false, "recent", "Gifts - Recent Gifts"},  // a name the file no longer has
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    app = com::MakeObject<FakeApp>();
    if (c.mayViewGifts) app->security->allowed = {"donations/view"};
    if (c.mailingsLoaded) app->modules->Register("mailings", nullptr);
    Stored("view-donor-summary") = Variant(std::string(c.stored));
    auto list = Open();
    EXPECT_EQ(list->ViewName(), c.opens);
    EXPECT_EQ(list->DisplayName(), c.display);
    EXPECT_EQ(Stored("view-donor-summary").ToString(), c.opens);
  }
}

TEST_F(SummaryListTest, TheGroupViewShowsTheChosenGroup) {
  Stored("view-members") = Variant(std::string("group"));
  Stored("view-members-viewmode") = Variant(std::string("1"));
  app->modules->Register("donor", com::MakeObject<FakeDonors>());
  app->document->preferences["userdata|summary-list-view-members-groupid"] = Variant(std::string("12"));
  auto list = Open("members");
  EXPECT_EQ(list->ViewMode(), viewModeGroup);
  EXPECT_EQ(list->DisplayName(), "Board Group");
  EXPECT_EQ(app->document->queries.back(), "SELECT * FROM members WHERE groupid = 12");
  // A group that has gone: the unknown group, and the list still opens.
  app->document->preferences["userdata|summary-list-view-members-groupid"] = Variant(std::string("99"));
  EXPECT_EQ(Open("members")->DisplayName(), "<UNKNOWN GROUP>");
  // The group view in the ordinary mode is a view like the others.
  Stored("view-members-viewmode") = Variant(std::string("0"));
  EXPECT_EQ(Open("members")->DisplayName(), "Group");
}

TEST_F(SummaryListTest, MacrosAreReplacedByTheirValues) {
  auto list = Open();
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"A%%=1+1%%B", "A2B"},
      {"   ", ""},
      {"%%ReturnValue = 5%%", "5"},
      {"no macros here", "no macros here"},
      {"x%%=String(3)", "x3"},  // a macro without its closing marks
      {"%%var n = 2; ReturnValue = n * 4%% and %%=App.Session.Value('script-execute-returnval')%%", "8 and 8"},
  };
  for (const auto& c : cases) EXPECT_EQ(list->MacroReplace(c.text), c.result) << c.text;
}

TEST_F(SummaryListTest, FailuresNameWhatWentWrong) {
  Stored("view-donor-summary") = Variant(std::string("broken"));
  try {
    Open();
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
    EXPECT_EQ(e.source(), "SummaryList.MacroReplace");
    EXPECT_NE(e.description().find("Error executing macro.\r\n\r\nReturnValue = ("), std::string::npos);
  }
  std::ofstream(path) << "<summary><view>";
  try {
    Open();
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
    EXPECT_EQ(e.source(), "SummaryList.Initialize");
    EXPECT_NE(e.description().find("could not be loaded: "), std::string::npos);
  }
}

}  // namespace
}  // namespace bvcontrols
