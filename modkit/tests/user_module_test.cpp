// The user-module base as the host meets it: the contract answered, the name, the references and
// the context's page folder set before the module's own start, the guarded entry points, the
// toolbar buttons following the theme, the event key handed on, and the refusals.
#include <gtest/gtest.h>

#include <stdexcept>

#include "com/error.h"
#include "modkit/HostLink.h"
#include "modkit/UserModule.h"
#include "procedures/accessors.h"
#include "testing/fake.h"

namespace modkit_test {
namespace {

using testing_support::Fake;
using testing_support::V;

// A module with one button and one route; it records what the base handed it.
class SampleModule : public modkit::UserModule {
 public:
  // The three texts are the name Load answers, the source of raised errors and the caption used in
  // messages, such as "The sample module has no context yet."
  SampleModule() : modkit::UserModule("sample", "Sample.Module", "sample module") {}
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override {
    services = nullptr;
    return com::S_OK;
  }
  // The result becomes Navigate's saveTask: false on each normal return here, while a raised error
  // leaves saveTask true and turns into a failed HRESULT.
  bool RunNavigate(const std::string& url) override {
    if (url == "/fails") com::Raise(5, "Sample.Module", "no such page");
    // RefusePath has to raise. If it returned, an unknown path would go on and load the overview
    // page.
    if (url != "/overview") RefusePath(url);
    // When the right is missing, RouteAllowed has already shown the message box, so the route just
    // ends without loading pages and without an error.
    if (!RouteAllowed({"sample/view"})) return false;
    // The empty last argument names no navigation bar, and LoadNavbar is then not called.
    LoadRoutePages(Context(), "titlebar.htm", 30, "overview.htm", "");
    return false;
  }
  void OnInitialize() override {
    // Records whether the base had already set the module context when it called this hook. A
    // module's own start may rely on that order.
    referencesSet = benivo::modQuorvane::GetModuleContext() != nullptr;
    button = AddToolbarButton("Sample", "sample", "quorvane://sample/overview", 900);
  }
  void OnCommand(const std::string& url, com::IDispatch*) override { commands.push_back(url); }
  void OnEvent(const std::string& key) override { events.push_back(key); }
  // Skips and Point open the base's helpers to the tests. Both use the same preference key, but
  // SkipOverview reads App.Preferences and PointOverviewButton reads the document's preferences.
  bool Skips() const { return SkipOverview("skip-sample-overview-page"); }
  void Point() { PointOverviewButton(button, "skip-sample-overview-page", "view", "overview"); }

  bool referencesSet = false;
  com::ComPtr<com::IDispatch> button;
  std::vector<std::string> commands, events;
};

class UserModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each button handed out is also kept in buttons, so a test can read back what the module
    // stored on it.
    app->Child("Shell")->Child("Toolbar")->On("NewButton", [this](std::span<com::Variant>) {
      buttons.push_back(com::MakeObject<Fake>("Button"));
      return V(buttons.back());
    });
    // The handlers capture the fixture and read its fields at call time, so a test can change
    // allowed, preference, userPreference or theme after Start and the next call sees the new
    // value.
    app->Child("Security")->On("IsAllowed", [this](std::span<com::Variant>) { return com::Variant(allowed); });
    app->Child("Preferences")->On("Value", [this](std::span<com::Variant>) { return preference; });
    app->Child("Document")->On("Preferences", [this](std::span<com::Variant>) { return userPreference; });
    // The second argument is the file name. Putting the theme in front makes a picture loaded
    // after a theme change differ from the one loaded before it.
    context->On("GetUIFile", [this](std::span<com::Variant> a) { return com::Variant(theme + a[1].Deref().ToString()); });
  }
  void TearDown() override {
    // The application and the context are held outside the fixture, so they are cleared here to
    // keep this test's fakes from reaching the next test.
    benivo::modQuorvane::SetApplication(nullptr);
    benivo::modQuorvane::SetModuleContext(nullptr);
  }
  void Start() { ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK); }

  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<Fake> context = com::MakeObject<Fake>("Context");
  com::ComPtr<SampleModule> module = com::MakeObject<SampleModule>();
  std::vector<com::ComPtr<Fake>> buttons;
  bool allowed = true;
  com::Variant preference;      // App.Preferences.Value: the route's title bar
  com::Variant userPreference;  // App.Document.Preferences: the toolbar button
  std::string theme = "light/";
};

TEST_F(UserModuleTest, AnswersTheContractWithItsNameAndSetsItsPagesFolderBeforeItsOwnStart) {
  void* contract = nullptr;
  ASSERT_EQ(static_cast<com::Object*>(module.get())->QueryInterface(quorvane::IQuorvaneUserModule::iid, &contract),
            com::S_OK);
  // QueryInterface hands out a counted reference, which must be released here through the very
  // interface that was asked for.
  static_cast<quorvane::IQuorvaneUserModule*>(contract)->Release();
  std::string name;
  EXPECT_EQ(module->Load(name), com::S_OK);
  EXPECT_EQ(name, "sample");
  EXPECT_EQ(module->ErrorSource(), "Sample.Module");
  com::DISPID id;
  // SampleModule declares no table of its own, so AddReport has to come from the base.
  EXPECT_EQ(module->Table().IdOfName("AddReport", id), com::S_OK);

  Start();
  EXPECT_TRUE(module->referencesSet);
  EXPECT_EQ(context->Stored("UIKey").ToString(), "");
  EXPECT_TRUE(context->Stored("UIDebugMode").ToBool());
  EXPECT_EQ(context->Stored("UIDebugFolder").ToString(), "");
  // An assertion rather than an expectation, because the lines below index the first button.
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->Stored("Action").ToString(), "quorvane://sample/overview");
  EXPECT_EQ(buttons[0]->Stored("Order").ToInt32(), 900);
  EXPECT_EQ(buttons[0]->Stored("ImageDisabled").ToString(), "light/sample-disable.gif");
  EXPECT_EQ(module->Terminate(), com::S_OK);
}

TEST_F(UserModuleTest, HandsCommandsAndEventKeysOnAndReloadsButtonPicturesOnThemeChange) {
  Start();
  // Changed only after Start has made the button with "light/" pictures, so "dark/" can appear on
  // it only through a reload.
  theme = "dark/";
  app->Child("Modules")->Child("Loader")->Child("CurrentEvent")->Value("Key", com::Variant("Widgets-Load"));
  // The base handles "theme-changed" and "/qvml-event" itself and passes the others to OnCommand.
  // The match heeds case, so "Theme-Changed" is an ordinary command.
  for (const char* command : {"theme-changed", "/qvml-event", "/maps", "Theme-Changed"})
    EXPECT_EQ(module->Execute(command, nullptr), com::S_OK) << command;
  EXPECT_EQ(buttons[0]->Stored("ImageUp").ToString(), "dark/sample-normal.gif");
  EXPECT_EQ(buttons[0]->Stored("ImageOver").ToString(), "dark/sample-over.gif");
  // The event key reaches OnEvent in lower case, whatever case the loader's current event gave it.
  EXPECT_EQ(module->events, std::vector<std::string>{"widgets-load"});
  EXPECT_EQ(module->commands, (std::vector<std::string>{"/maps", "Theme-Changed"}));
}

TEST_F(UserModuleTest, NavigateKeepsTheTaskUnlessTheRouteSaysNoAndTurnsRaisedErrorsIntoItsResult) {
  Start();
  struct Case {
    const char* url;
    bool allowed;
    bool failed, saveTask;
    std::size_t msgBoxes;
  };
  for (const Case& c : {Case{"/overview", true, false, false, 0}, Case{"/overview", false, false, false, 1},
                        Case{"/fails", true, true, true, 0}, Case{"/../secret", true, true, true, 0}}) {
    allowed = c.allowed;
    // The fake's call log grows over the whole test, so each case counts only the message boxes
    // added since this point.
    const std::size_t boxes = app->Calls("App.shell.msgbox").size();
    // Starts as the opposite of the expected value, so the check passes only if Navigate really
    // writes it.
    bool saveTask = !c.saveTask;
    const com::HRESULT hr = module->Navigate(c.url, saveTask);
    EXPECT_EQ(com::Failed(hr), c.failed) << c.url;
    EXPECT_EQ(saveTask, c.saveTask) << c.url;
    EXPECT_EQ(app->Calls("App.shell.msgbox").size() - boxes, c.msgBoxes) << c.url;
  }
  // One entry for four navigations: only the first case loads pages. The denied route and the two
  // that raise must stop before this call.
  EXPECT_EQ(context->CallsOf("LoadTitlebar"), std::vector<std::string>{"LoadTitlebar(1, titlebar.htm, 30)"});
  EXPECT_EQ(context->CallsOf("LoadPanel"), std::vector<std::string>{"LoadPanel(1, overview.htm)"});
  EXPECT_TRUE(context->CallsOf("LoadNavbar").empty()) << "no navigation bar named";
}

TEST_F(UserModuleTest, RefusesAPathWithItsCaptionAndPointsTheButtonByTheOverviewPreference) {
  Start();
  try {
    // Called directly and not through Navigate, which would turn the error into an HRESULT and
    // hide its number and text.
    module->RunNavigate("/x");
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 5);
    EXPECT_EQ(e.description(), "\"/x\" is not a page of the sample module.");
  }
  // Only a true Boolean skips the overview. Empty, Null, text and false all count as no, and none
  // of them raises.
  for (const auto& [value, skips] : std::vector<std::pair<com::Variant, bool>>{
           {com::Variant(), false}, {com::Variant::Null(), false}, {com::Variant(true), true},
           {com::Variant("not a Boolean"), false}, {com::Variant(false), false}}) {
    preference = value;
    EXPECT_EQ(module->Skips(), skips);
  }
  // The button follows the user's preference of the document alone; a value that is no Boolean
  // fails before the button changes.
  preference = com::Variant(true);
  // The order matters: true moves the button to "view", false has to bring it back, and the text
  // case then has to raise and leave the action as it was.
  struct Case {
    com::Variant value;
    const char* action;
  } cases[] = {{com::Variant(), "quorvane://sample/overview"},
               {com::Variant(true), "quorvane://sample/view"},
               {com::Variant(false), "quorvane://sample/overview"},
               {com::Variant("not a Boolean"), "quorvane://sample/overview"}};
  for (const auto& c : cases) {
    userPreference = c.value;
    if (c.value.IsString()) EXPECT_THROW(module->Point(), com::ComError);
    else module->Point();
    EXPECT_EQ(buttons[0]->Stored("Action").ToString(), c.action) << c.value.ToDisplayString();
  }
  // One read for each Point, the failing one included. The Skips calls above add none, since they
  // ask App.Preferences instead.
  EXPECT_EQ(app->Calls("App.document.preferences(sample, skip-sample-overview-page)").size(), 4u);
}

// Uses no fixture, so nothing has called Initialize and no context is set.
TEST(UserModuleContext, IsError91WithTheModulesCaptionBeforeInitialize) {
  benivo::modQuorvane::SetModuleContext(nullptr);
  auto module = com::MakeObject<SampleModule>();
  bool saveTask = true;
  EXPECT_TRUE(com::Failed(module->Navigate("/overview", saveTask)));
  try {
    modkit::Context("Sample.Module", "sample module");
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    // 91 is Visual Basic's error for an object variable that is not set. The source and caption
    // come from the caller, so the message names the module.
    EXPECT_EQ(e.number(), 91);
    EXPECT_EQ(e.description(), "The sample module has no context yet.");
  }
}

// A page a caller names is a page of the module's own folder, or nothing: no separator, dot,
// query or scheme gets through, and a page file must end in ".htm" or ".html".
TEST(ModulePageNames, OnlyPlainNamesOfTheModulesOwnFolderPass) {
  struct Case {
    const char* text;
    bool name, file;
  };
  // No text passes as both: a name has no extension and a file needs one. ".htm" fails because
  // nothing stands before the extension, "-x.htm" for its leading hyphen, and "page.HTM" because
  // the extension must be in lower case.
  for (const Case& c : {Case{"donor-list", true, false}, Case{"manage_donors2", true, false},
                        Case{"dialog-donorgroup.htm", false, true}, Case{"report.html", false, true},
                        Case{"-x.htm", false, false}, Case{"../secret.htm", false, false},
                        Case{"a/b.htm", false, false}, Case{"page.htm?x=1", false, false},
                        Case{"file:page.htm", false, false}, Case{".htm", false, false}, Case{"", false, false},
                        Case{"page.HTM", false, false}}) {
    EXPECT_EQ(modkit::IsModulePageName(c.text), c.name) << c.text;
    EXPECT_EQ(modkit::IsModulePageFile(c.text), c.file) << c.text;
  }
  // Every character here is allowed in a name, so it is the length alone that refuses it.
  EXPECT_FALSE(modkit::IsModulePageName(std::string(121, 'a')));
}

}  // namespace
}  // namespace modkit_test
