// The notify module's commands and the start page module: its title, its fields, its
// navigation and the retitling of a showing start page.
#include <gtest/gtest.h>

#include "com/late.h"
#include "qvbase/NotifyModule.h"
#include "qvbase/StartPage.h"
#include "testing/fake.h"

namespace qvbase {
namespace {

using testing_support::Fake;
using testing_support::V;

TEST(NotifyCommands, EachCommandOpensItsWindowExactlyAsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"/undismissed", "LoadWindow(1, notifications.htm, notify, Nothing, Notifications, 538, 370)"},
      {"/action", "LoadWindow(1, action.htm, action, Nothing, Current Action, 500, 500)"},
      {"/Undismissed", ""},
      {"/ACTION", ""},
      {"undismissed", ""},
      {"/undismissed/", ""},
      {"", ""},
  };
  for (const auto& [command, load] : cases) {
    SCOPED_TRACE(command);
    auto module = com::MakeObject<NotifyModule>();
    auto app = com::MakeObject<Fake>("App");
    auto context = testing_support::MakeFake();
    ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK);
    context->calls.clear();
    EXPECT_EQ(module->Execute(command, nullptr), com::S_OK);
    EXPECT_EQ(context->calls, *load ? std::vector<std::string>{load} : std::vector<std::string>{});
  }
  // A window the host cannot open is the command's error.
  auto module = com::MakeObject<NotifyModule>();
  auto app = com::MakeObject<Fake>("App");
  auto context = testing_support::MakeFake();
  module->Initialize(app.get(), context.get());
  context->On("LoadWindow", [](std::span<com::Variant>) -> com::Variant { throw com::ComError(com::E_FAIL, "Host", "no"); });
  EXPECT_EQ(module->Execute("/undismissed", nullptr), com::E_FAIL);
}

TEST(StartPageTitle, TheIdentitysNameMakesTheTitle) {
  struct Case {
    const char* given;
    const char* name;
    const char* title;
  };
  const Case cases[] = {
      {"", "Ann", "Ann's Start Page"},      {"", "James", "James' Start Page"},
      {"", "JAMES", "JAMES's Start Page"},  {"", "Ann Jones", "Ann Jones' Start Page"},
      {"", "", "Start Page"},               {"", "   ", "Start Page"},
      {"Board Room", "Ann", "Board Room"},
  };
  for (const Case& c : cases) EXPECT_EQ(StartPageTitle(c.given, c.name), c.title) << c.name;
}

class StartPageModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app->Child("Preferences")->Child("Identities")->Child("Current")->Set("Name", com::Variant(std::string("Ann")));
    ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK);
    com::ComPtr<com::IDispatch> s;
    module->Services(s);
    services = com::Variant(s.get());
    context->calls.clear();
  }
  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<Fake> context = testing_support::MakeFake();
  com::ComPtr<StartPageModule> module = com::MakeObject<StartPageModule>();
  com::Variant services;
};

TEST_F(StartPageModuleTest, TheRootLoadsThePageUnderItsTitle) {
  EXPECT_FALSE(com::Get(services, "ShowTitle").ToBool());
  EXPECT_EQ(com::Get(services, "TitleHeight").ToInt32(), 56);
  EXPECT_EQ(com::Get(services, "TitleUrl").ToDisplayString(), "");
  EXPECT_EQ(com::Get(services, "Message").ToDisplayString(), StartPageServices::kWelcome);
  bool save = false;
  ASSERT_EQ(module->Navigate("", save), com::S_OK);
  EXPECT_TRUE(save);
  EXPECT_EQ(context->calls, (std::vector<std::string>{"LoadTitlebar(3, , 56)", "LoadPanel(1, startpage.htm, False)"}));
  EXPECT_EQ(app->Child("Shell")->Child("Page")->Stored("Title").ToDisplayString(), "Ann's Start Page");

  // The fields take effect at the next navigation; other paths load nothing.
  com::Put(services, "ShowTitle", true);
  com::Put(services, "TitleHeight", std::int32_t{80});
  com::Put(services, "TitleUrl", "res://benivo/title.htm");
  context->calls.clear();
  for (const char* path : {"/widgets", "/"}) {
    save = false;
    ASSERT_EQ(module->Navigate(path, save), com::S_OK);
    EXPECT_TRUE(save);
  }
  EXPECT_TRUE(context->calls.empty());
  ASSERT_EQ(module->Navigate("", save), com::S_OK);
  EXPECT_EQ(context->calls, (std::vector<std::string>{"LoadTitlebar(3, res://benivo/title.htm, 80)",
                                                      "LoadPanel(1, startpage.htm, True)"}));
}

// A title bar that cannot take the page's title fails the start page's navigation with its own
// error; the page is loaded before the title is put.
TEST_F(StartPageModuleTest, ATitleBarThatRefusesTheTitleFailsTheNavigation) {
  app->Child("Shell")->Child("Page")->On("put:Title", [](std::span<com::Variant>) -> com::Variant {
    throw com::ComError(com::DISP_E_UNKNOWNNAME, "Panel", "Unknown name.");
  });
  bool save = false;
  EXPECT_TRUE(com::Failed(module->Navigate("", save)));
  EXPECT_EQ(context->calls, (std::vector<std::string>{"LoadTitlebar(3, , 56)", "LoadPanel(1, startpage.htm, False)"}));
}

TEST_F(StartPageModuleTest, ANewTitleRetitlesOnlyAShowingStartPage) {
  struct Case {
    bool open;
    std::int32_t tasks;
    const char* current;
    bool retitled;
  };
  const Case cases[] = {
      {true, 2, "quorvane://startpage", true},
      {true, 2, "quorvane://donors", false},
      {true, 2, "quorvane://startpage/", false},
      {true, 0, "quorvane://startpage", false},
      {false, 2, "quorvane://startpage", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    auto shell = app->Child("Shell");
    shell->Set("IsOpen", com::Variant(c.open));
    shell->Child("History")->Child("Tasks")->Set("Count", com::Variant(c.tasks));
    shell->Child("History")->Child("CurrentTask")->Set("Url", com::Variant(std::string(c.current)));
    shell->Child("Panel")->values.clear();
    com::Put(services, "Title", "Our Board");
    EXPECT_EQ(com::Get(services, "Title").ToDisplayString(), "Our Board");
    EXPECT_EQ(shell->Child("Panel")->Stored("Title").ToDisplayString(), c.retitled ? "Our Board" : "");
  }
}

}  // namespace
}  // namespace qvbase
