// The shell helpers (page errors, caption, menus, theme), the provider's host events and the
// services facade (its shared objects, the start after sign-in, the release at sign-out), on the
// fake host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "com/error.h"
#include "com/late.h"
#include "core/CoreParts.h"
#include "core/DatabaseCheckup.h"
#include "core/Provider.h"
#include "core/ProviderHandler.h"
#include "core/ProviderModule.h"
#include "core/ProviderServices.h"
#include "core/modHelper.h"
#include "core_fakes.h"
#include "procedures/accessors.h"
#include "security/User.h"
#include "testing/fake.h"
#include "security/modSecurityHelper.h"
#include "files/shell_open.h"
#include "testing/temp_dir.h"
#include "win/menu.h"
#include "xml/document.h"

namespace benivo::testcore {
namespace {

class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() { host.app->modules->Register("Loader", com::ComPtr<com::IDispatch>(addins)); }
  FakeHost host;
  // The add-in engine, which the login frame names the core to.
  com::ComPtr<testing_support::Fake> addins = com::MakeObject<testing_support::Fake>("Loader");
  void SignIn(const std::string& name = "Pat") {
    host.app->fakeSecurity->signedIn = true;
    host.app->fakeSecurity->currentUser = com::MakeObject<hostdouble::User>();
    host.app->fakeSecurity->currentUser->name = name;
    host.app->fakeSecurity->currentUser->userId = 3;
  }
};

// A service object that counts its initialisations.
class Counted : public com::Object {
 public:
  int initialized = 0, resets = 0;
  void OnInitialize() { ++initialized; }
  void ResetCache() { ++resets; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Counted>("Counted")
        .Method("OnInitialize", &Counted::OnInitialize)
        .Method("ResetCache", &Counted::ResetCache)
        .Done();
    return t;
  }
};

TEST_F(ServicesTest, APageErrorOpensTheWindowOfItsKind) {
  struct Case {
    const char* message;
    std::int32_t type;
    const char* page;
    const char* title;
    std::int32_t width, height;
  } cases[] = {
      {"Name missing", 0, "window-user-error.htm", "Benivo", 400, 200},
      {"Disk failure", 1, "window-unexpected-error.htm", "Technical Error", 500, 330},
      {"Null reference", 2, "window-unexpected-error.htm", "Technical Error", 500, 330},
  };
  auto provider = com::MakeObject<Provider>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    host.context->loads.clear();
    host.shell().lastError->message = c.message;
    host.shell().lastError->type = c.type;
    host.shell().lastError->reported = false;
    ASSERT_EQ(provider->NotifyEvent(4), com::S_OK);
    ASSERT_EQ(host.context->loads.size(), 1u);
    ExpectLoad(host.context->loads[0], "LoadErrorWindow", c.page, c.title, c.width, c.height);
    EXPECT_TRUE(host.shell().lastError->reported);
  }
  // The forced sign-out shows nothing: it signs the user out.
  SignIn();
  host.context->loads.clear();
  host.shell().lastError->message = "FORCESIGNOUT";
  host.shell().lastError->reported = false;
  ASSERT_EQ(provider->NotifyEvent(4), com::S_OK);
  EXPECT_TRUE(host.context->loads.empty());
  EXPECT_TRUE(host.shell().lastError->reported);
  EXPECT_EQ(host.app->fakeSecurity->signouts, 1);
  EXPECT_EQ(host.shell().beeps, 4);
  // The notifications window, and events nobody handles.
  ASSERT_EQ(provider->NotifyEvent(7), com::S_OK);
  EXPECT_EQ(host.context->loads.back().file, "notifications.htm");
  EXPECT_EQ(host.context->loads.back().member, "LoadWindow");
  EXPECT_EQ(host.context->loads.back().id, "notify");
  EXPECT_EQ(host.context->loads.back().title, "Notifications");
  EXPECT_EQ(host.context->loads.back().width, 450);
  EXPECT_EQ(host.context->loads.back().height, 350);
  EXPECT_EQ(host.context->loads.back().flags, 0x80000);
  for (std::int32_t ignored : {1, 2, 5, 6, 99}) EXPECT_EQ(provider->NotifyEvent(ignored), com::S_OK);
  EXPECT_EQ(host.context->loads.size(), 1u);
}

// The document provider as the pre-sign-in reads it: the path of the database chosen last.
class FakeDocumentProvider : public com::Object {
 public:
  std::string path;
  std::string GetPath() const { return path; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<FakeDocumentProvider>("DocumentProvider").Method("GetPath", &FakeDocumentProvider::GetPath).Done();
    return t;
  }
};

// Before sign-in: the welcome for an identity without a name of its own (even with a database
// chosen), the page that asks for a database when none was chosen, else the sign-in page under
// the hidden title bar and the login task menu. Nothing is opened here: the sign-in page does it.
TEST_F(ServicesTest, TheSignInRouteChoosesTheWelcomeTheDatabaseQuestionOrTheSignIn) {
  auto documents = com::MakeObject<FakeDocumentProvider>();
  modProvider::SetDocumentProvider(com::ComPtr<com::IDispatch>(documents));
  struct Case {
    const char* name;
    const char* path;
    std::vector<std::string> loads;  // member and file, after the login frame's
    const char* helpKey;
  } cases[] = {
      {"", "/home/ada/club.bds", {"LoadPanel firstuse.htm"}, "firstuse-welcome"},
      {"Main Identity", "/home/ada/club.bds", {"LoadPanel firstuse.htm"}, "firstuse-welcome"},
      {"Main Identity", "", {"LoadPanel firstuse.htm"}, "firstuse-welcome"},
      {"Ada", "", {"LoadPanel get-data.htm"}, "missing-info-database"},
      {"main identity", "/home/ada/club.bds",
       {"LoadTitlebar titlebar.htm 0", "LoadTaskmenu loginmenu.htm", "LoadPanel signin-simple.htm"}, "signin-simple"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.path);
    auto module = com::MakeObject<ProviderModule>();
    host.app->preferences->identities->current->name = c.name;
    documents->path = c.path;
    host.context->loads.clear();
    host.shell().history->task->helpKey.clear();
    bool saveTask = false;
    ASSERT_EQ(module->Navigate("/signin", saveTask), com::S_OK);
    EXPECT_TRUE(saveTask);
    std::vector<std::string> loads;
    for (std::size_t at = 3; at < host.context->loads.size(); ++at) {
      const auto& load = host.context->loads[at];
      loads.push_back(load.member + " " + load.file + (load.member == "LoadTitlebar" ? " " + std::to_string(load.height) : ""));
    }
    EXPECT_EQ(loads, c.loads);
    EXPECT_EQ(host.shell().history->task->helpKey, c.helpKey);
    // The sign-in page clears the frame's flag: the next page before sign-in loads it again.
    EXPECT_EQ(module->LoginFrameLoaded(), c.loads.size() == 1);
    if (!module->LoginFrameLoaded()) {
      host.context->loads.clear();
      ASSERT_EQ(module->Navigate("/get-identity", saveTask), com::S_OK);
      ASSERT_FALSE(host.context->loads.empty());
      EXPECT_EQ(host.context->loads.front().file, "titlebar.htm");
      EXPECT_EQ(host.context->loads.front().height, 61);
    }
  }
  // The flag is cleared before the sign-in frame loads: a hidden title bar that fails to load
  // ends the navigation with the login frame to be loaded again.
  auto module = com::MakeObject<ProviderModule>();
  host.context->page = [](const LoadCall& call) {
    if (call.member == "LoadTitlebar" && call.height == 0) com::Raise(5, "Context", "The title bar cannot be loaded.");
  };
  bool saveTask = false;
  EXPECT_TRUE(com::Failed(module->Navigate("/signin", saveTask)));
  EXPECT_FALSE(module->LoginFrameLoaded());
  host.context->page = nullptr;
  modProvider::SetDocumentProvider(nullptr);
}

// The stop offered to the host and the pages, reached by name: it stops the main page's loading
// and does nothing else.
TEST_F(ServicesTest, TheStopStopsTheMainPagesLoadingAlone) {
  auto module = com::MakeObject<ProviderModule>();
  host.context->loads.clear();
  com::Call(com::Variant(com::ComPtr<com::IDispatch>(module)), "DoStop");
  EXPECT_EQ(host.shell().page->stops, 1);
  EXPECT_TRUE(host.context->loads.empty());
  EXPECT_TRUE(host.shell().navigations.empty());
  EXPECT_TRUE(host.shell().history->task->helpKey.empty());
}

// Signed in, the frame's toolbar carries the modules' buttons; the sign-out's page puts the
// toolbar without them back at once, and the next page (the sign-in) loads the frame again.
TEST_F(ServicesTest, TheSignOutPageTakesTheModulesButtonsOffTheToolbar) {
  auto module = com::MakeObject<ProviderModule>();
  auto toolbars = [&] {
    std::vector<std::string> files;
    for (const auto& load : host.context->loads)
      if (load.member == "LoadToolbar") files.push_back(load.file);
    return files;
  };
  host.app->fakeSecurity->signedIn = true;
  bool saveTask = false;
  host.context->loads.clear();
  ASSERT_EQ(module->Navigate("/startpage", saveTask), com::S_OK);
  EXPECT_EQ(toolbars(), std::vector<std::string>{"res://qvapui.dll/toolbar"});

  host.app->fakeSecurity->signedIn = false;
  host.context->loads.clear();
  ASSERT_EQ(module->Navigate("/signout", saveTask), com::S_OK);
  EXPECT_EQ(toolbars(), std::vector<std::string>{"res://qvapui.dll/toolbar-empty"});
  EXPECT_FALSE(module->LoginFrameLoaded());
}

// An import of new donors shows the wizard's task menu on its steps; signed in, the first address
// outside them (a page of another module here) brings back the task menu shown before, once.
TEST_F(ServicesTest, TheWizardsTaskMenuGoesWithTheLastImportStep) {
  SignIn();
  auto module = com::MakeObject<ProviderModule>();
  auto provider = com::MakeObject<Provider>();
  auto taskmenus = [&] {
    std::vector<std::string> files;
    for (const auto& load : host.context->loads)
      if (load.member == "LoadTaskmenu") files.push_back(load.file);
    host.context->loads.clear();
    return files;
  };
  bool saveTask = false, go = false;
  ASSERT_EQ(module->Navigate("/startpage", saveTask), com::S_OK);
  EXPECT_EQ(taskmenus(), std::vector<std::string>{"loginmenu.htm"});
  host.app->fakeSession->values["import-start-type"] = Variant("new");
  ASSERT_EQ(module->Navigate("/import-source", saveTask), com::S_OK);
  EXPECT_EQ(taskmenus(), std::vector<std::string>{"new-database-wizard-taskmenu.htm"});
  struct Step {
    const char* url;
    std::vector<std::string> taskmenus;
  } steps[] = {{"quorvane://provider/import-source-mapping", {}},
               {"quorvane://provider/import-perform", {}},
               {"quorvane://donor/donor-view", {"loginmenu.htm"}},
               {"quorvane://provider/startpage", {}}};
  for (const auto& step : steps) {
    ASSERT_EQ(provider->NotifyNavigate(step.url, go), com::S_OK);
    EXPECT_TRUE(go);
    EXPECT_EQ(taskmenus(), step.taskmenus) << step.url;
  }
  // An import of changes keeps the program's task menu all along.
  host.app->fakeSession->values["import-start-type"] = Variant("update");
  ASSERT_EQ(module->Navigate("/import-source", saveTask), com::S_OK);
  ASSERT_EQ(provider->NotifyNavigate("quorvane://donor/donor-view", go), com::S_OK);
  EXPECT_TRUE(taskmenus().empty());
}

// The database pages sign a signed-in user out before they load, and take their wizard form
// when the address's "context" reads WIZARD in capitals.
TEST_F(ServicesTest, TheDatabasePagesSignOutFirstAndTakeTheWizardFormByTheContext) {
  struct Case {
    const char* path;
    bool signedIn;
    const char* context;  // nullptr: the address has none
    const char* panel;
    const char* helpKey;
  } cases[] = {
      {"/choose-database", true, nullptr, "choose-database.htm", "choose-db-choose-db"},
      {"/choose-database", true, "wizard", "wizard-choose-database.htm", "choose-db-wiz-choose-db"},
      {"/choose-database", false, "Wizards", "choose-database.htm", "choose-db-choose-db"},
      {"/new-database", false, "WIZARD", "wizard-new-database.htm", "new-db-wiz-new-db"},
      {"/new-database", true, "", "new-database.htm", "new-db-new-db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + (c.context ? c.context : "(none)"));
    auto query = com::MakeObject<FakeQueryString>();
    if (c.context) query->items["context"] = c.context;
    host.shell().queryString = com::ComPtr<com::IDispatch>(query);
    if (c.signedIn) SignIn();
    const int signoutsBefore = host.app->fakeSecurity->signouts;
    bool signedInAtLoad = true;
    host.context->page = [&](const LoadCall& call) {
      if (call.member == "LoadPanel") signedInAtLoad = host.app->fakeSecurity->signedIn;
    };
    host.context->loads.clear();
    auto module = com::MakeObject<ProviderModule>();
    bool saveTask = false;
    ASSERT_EQ(module->Navigate(c.path, saveTask), com::S_OK);
    EXPECT_TRUE(saveTask);
    EXPECT_EQ(host.app->fakeSecurity->signouts - signoutsBefore, c.signedIn ? 1 : 0);
    EXPECT_FALSE(signedInAtLoad);
    ASSERT_FALSE(host.context->loads.empty());
    EXPECT_EQ(host.context->loads.back().member, "LoadPanel");
    EXPECT_EQ(host.context->loads.back().file, c.panel);
    EXPECT_EQ(host.shell().history->task->helpKey, c.helpKey);
  }
  host.context->page = nullptr;
  host.shell().queryString = nullptr;
}

// The login frame loads at the first navigation only; the smart-import steps are not kept in
// the history, every other path is, one of no route included, which loads nothing more.
TEST_F(ServicesTest, TheLoginFrameLoadsOnceAndOnlyTheSmartImportStepsAreLeftOutOfTheHistory) {
  auto module = com::MakeObject<ProviderModule>();
  struct Case {
    const char* path;
    bool saveTask;
    std::size_t loads;
  } cases[] = {
      {"/Signin", true, 3},  // the frame: title bar, task menu, toolbar
      {"/import-smartimport2", false, 2},
      {"/import-smartimport25", false, 2},
      {"/nowhere", true, 0},
      {"/updates", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    host.context->loads.clear();
    bool saveTask = !c.saveTask;
    ASSERT_EQ(module->Navigate(c.path, saveTask), com::S_OK);
    EXPECT_EQ(saveTask, c.saveTask);
    EXPECT_EQ(host.context->loads.size(), c.loads);
  }
  EXPECT_TRUE(module->LoginFrameLoaded());
  EXPECT_EQ(addins->Stored("ModuleDisplayName").ToDisplayString(), "Benivo Addin");
  // Without the add-in engine the navigation stops there and the host hears of it.
  host.app->modules->Register("Loader", nullptr);
  bool saveTask = false;
  ASSERT_EQ(module->Navigate("/signout", saveTask), com::S_OK);  // the frame is loaded again next time
  EXPECT_TRUE(com::Failed(module->Navigate("/updates", saveTask)));
  EXPECT_FALSE(module->LoginFrameLoaded());
}

TEST_F(ServicesTest, TheTimerPollsTheMessageServiceEveryEleventhTick) {
  auto module = com::MakeObject<ProviderModule>();
  std::vector<int> polled;
  for (int tick = 1; tick <= 22; ++tick) {
    ASSERT_EQ(module->Execute("timer", nullptr), com::S_OK);
    polled.push_back(host.app->polls);
  }
  EXPECT_EQ(polled[9], 0);
  EXPECT_EQ(polled[10], 1);
  EXPECT_EQ(polled[21], 2);
}

// The add-in engine's current event, as the provider module reads it.
class KeyedEvent : public com::Object {
 public:
  std::string key;
  std::string Key() const { return key; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<KeyedEvent>("Event").Get("Key", &KeyedEvent::Key).Done();
    return t;
  }
};
class EventLoader : public com::Object {
 public:
  com::ComPtr<KeyedEvent> current = com::MakeObject<KeyedEvent>();
  com::ComPtr<KeyedEvent> CurrentEvent() const { return current; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<EventLoader>("Loader").Get("CurrentEvent", &EventLoader::CurrentEvent).Done();
    return t;
  }
};

TEST_F(ServicesTest, TheModulesInitialisedEventLoadsTheSecurityZonesInAnyLetterCase) {
  auto loader = com::MakeObject<EventLoader>();
  host.app->modules->Register("Loader", com::ComPtr<com::IDispatch>(loader));
  int loads = 0;
  SetSecurityZonesLoader([&] { ++loads; });
  auto module = com::MakeObject<ProviderModule>();
  struct Case {
    const char* command;
    const char* key;
    int loads;
  } cases[] = {
      {"/qvml-event", "application-modules-initialized", 1},
      {"/QVML-Event", "Application-Modules-Initialized", 1},
      {"/qvml-event", "application-modules-loaded", 0},
      {"qvml-event", "application-modules-initialized", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.key);
    loads = 0;
    loader->current->key = c.key;
    ASSERT_EQ(module->Execute(c.command, nullptr), com::S_OK);
    EXPECT_EQ(loads, c.loads);
  }
  SetSecurityZonesLoader(nullptr);
}

TEST_F(ServicesTest, ProgramWindowsTakeTheirOptionsFromTheQuery) {
  constexpr std::int32_t kMenu = 0x80000, kSize = 0x40000, kMin = 0x20000, kMax = 0x10000, kVisible = 0x10000000,
                         kTop = 0x8;
  struct Case {
    const char* name;
    std::map<std::string, std::string> query;
    std::int32_t width, height, flags;
    const char* title;
  } cases[] = {
      {"defaults", {{"url", "page.htm"}}, 800, 500, kMenu | kSize | kTop | kVisible | kMin | kMax, "Benivo"},
      {"all off",
       {{"url", "page.htm"}, {"sizable", "false"}, {"topmost", "false"}, {"visible", "false"}, {"showmin", "false"},
        {"showmax", "false"}},
       800, 500, kMenu, "Benivo"},
      {"sized", {{"url", "page.htm"}, {"width", "300"}, {"height", "200"}, {"title", "Map"}}, 300, 200,
       kMenu | kSize | kTop | kVisible | kMin | kMax, "Map"},
  };
  auto module = com::MakeObject<ProviderModule>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto query = com::MakeObject<FakeQueryString>();
    for (const auto& [k, v] : c.query) query->items[k] = v;
    host.context->loads.clear();
    ASSERT_EQ(module->Execute("/WINDOW/Donor-Map", query.get()), com::S_OK);
    ASSERT_EQ(host.context->loads.size(), 1u);
    const auto& load = host.context->loads[0];
    EXPECT_EQ(load.file, "page.htm");
    EXPECT_EQ(load.id, "donor-map");
    EXPECT_EQ(load.title, c.title);
    EXPECT_EQ(load.width, c.width);
    EXPECT_EQ(load.height, c.height);
    EXPECT_EQ(load.flags, c.flags);
  }
  // The guide and the tutorial, in capital letters too: the cache folder's guide page, 780 by
  // 486, titled by the query. The guide is named by its title and has no flags; the tutorial is
  // named by the command as it came and opens visible, with its system menu, on top.
  const struct {
    const char* command;
    const char* id;
    std::int32_t flags;
  } guides[] = {{"/GUIDE", "Benivo Manual", 0}, {"/Tutorial", "/Tutorial", kVisible | kMenu | kTop}};
  for (const auto& g : guides) {
    SCOPED_TRACE(g.command);
    auto query = com::MakeObject<FakeQueryString>();
    query->items["title"] = "Benivo Manual";
    host.context->loads.clear();
    ASSERT_EQ(module->Execute(g.command, query.get()), com::S_OK);
    ASSERT_EQ(host.context->loads.size(), 1u);
    const auto& load = host.context->loads[0];
    EXPECT_EQ(load.member, "LoadWindow");
    EXPECT_EQ(load.file, "file:///opt/benivo/Cache/Guides/guide.htm");
    EXPECT_EQ(load.id, g.id);
    EXPECT_EQ(load.title, "Benivo Manual");
    EXPECT_EQ(load.width, 780);
    EXPECT_EQ(load.height, 486);
    EXPECT_EQ(load.flags, g.flags);
  }
}

namespace {
// The desktop's opener replaced, for one test, by a script that writes each address it is given
// to a log; the opener before is put back afterwards.
struct RecordingOpener {
  RecordingOpener() {
    std::ofstream(program) << "#!/bin/sh\necho \"$1\" >> " << log << "\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    files::SetShellOpenProgram(program);
  }
  ~RecordingOpener() { files::SetShellOpenProgram(before); }
  // The first address opened since the log was last cleared, waiting a little for it.
  std::string FirstOpened() const {
    std::string opened;
    for (int wait = 0; wait < 60 && opened.empty(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::ifstream in(log);
      std::getline(in, opened);
    }
    return opened;
  }
  void Clear() const { std::filesystem::remove(log); }

  testing_support::TempDir dir;
  const std::string log = (dir / "opened").string(), program = (dir / "opener").string();
  const std::string before = files::ShellOpenProgram();
};
}  // namespace

TEST_F(ServicesTest, ServerPagesOpenTheRedirectAddressInTheBrowser) {
  RecordingOpener opener;
  host.app->preferences->identities->current->id = "ID-7";
  auto module = com::MakeObject<ProviderModule>();
  const std::string base = "https://www.benivo.example/redir?app=benivo&version=7.1.2&identity=ID-7";
  struct Case {
    const char* command;
    std::string opened;
  } cases[] = {
      {"/window/server/12345", base + "&id=12345"},
      {"/window/server/support", base + "&key=support"},
      {"/Window/Server/Support", base + "&key=support"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    opener.Clear();
    auto query = com::MakeObject<FakeQueryString>();
    ASSERT_EQ(module->Execute(c.command, query.get()), com::S_OK);
    EXPECT_EQ(opener.FirstOpened(), c.opened);
  }
  EXPECT_TRUE(host.context->loads.empty());
}

TEST_F(ServicesTest, AWebPageGoesToTheBrowserAndAnOpenerThatDoesNotStartIsNotNoticed) {
  RecordingOpener opener;
  auto module = com::MakeObject<ProviderModule>();
  struct Case {
    const char* name;
    std::string program, url;
    bool succeeds;
    std::string opened;
  } cases[] = {
      {"a web page", opener.program, "https://www.benivo.example/help?a=1&b=2", true, "https://www.benivo.example/help?a=1&b=2"},
      {"no opener", (opener.dir / "missing").string(), "https://www.benivo.example/", true, ""},
      {"a file is never opened", opener.program, "file:///etc/passwd", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opener.Clear();
    files::SetShellOpenProgram(c.program);
    auto query = com::MakeObject<FakeQueryString>();
    query->items["url"] = c.url;
    EXPECT_EQ(module->Execute("/Window/Web", query.get()) == com::S_OK, c.succeeds);
    EXPECT_EQ(c.opened.empty() ? std::string() : opener.FirstOpened(), c.opened);
  }
  EXPECT_FALSE(std::filesystem::exists(opener.log));
  EXPECT_TRUE(host.context->loads.empty());
}

TEST_F(ServicesTest, AWindowTitleGivenEmptyStaysEmptyAndAnUnreadableSizeFailsTheCommand) {
  auto module = com::MakeObject<ProviderModule>();
  auto query = com::MakeObject<FakeQueryString>();
  query->items["url"] = "page.htm";
  query->items["title"] = "";
  ASSERT_EQ(module->Execute("/window/map", query.get()), com::S_OK);
  ASSERT_EQ(host.context->loads.size(), 1u);
  EXPECT_EQ(host.context->loads[0].title, "");
  host.context->loads.clear();
  // The options are read before the window is chosen: a server page fails alike.
  for (const char* path : {"/window/map", "/window/server/support"})
    for (const char* width : {"wide", "40000"}) {
      SCOPED_TRACE(std::string(path) + " " + width);
      query->items["width"] = width;
      EXPECT_NE(module->Execute(path, query.get()), com::S_OK);
      EXPECT_TRUE(host.context->loads.empty());
    }
}

TEST_F(ServicesTest, TheAddinManagerIsRefusedInARemoteConsoleInstallation) {
  auto provider = com::MakeObject<Provider>();
  host.app->flags = "|remote|";
  const std::int32_t record[4] = {1, 0x111, 116, 0};
  bool handled = true;
  EXPECT_EQ(provider->NotifyMenuCommand(reinterpret_cast<std::intptr_t>(record), handled), com::S_OK);
  EXPECT_FALSE(handled);
  ASSERT_EQ(host.shell().messageBoxes.size(), 1u);
  EXPECT_EQ(host.shell().messageBoxes[0].message, "This feature is not available with this version of Benivo.");
  // The theme command opens the chooser.
  const std::int32_t theme[4] = {1, 0x111, 123, 0};
  EXPECT_EQ(provider->NotifyMenuCommand(reinterpret_cast<std::intptr_t>(theme), handled), com::S_OK);
  ASSERT_EQ(host.context->loads.size(), 1u);
  EXPECT_EQ(host.context->loads[0].file, "dialog-manage-theme.htm");
}

// The updates module's switch as the shell start sets it.
class UpdatesSwitch : public com::Object {
 public:
  Variant enableUI = Variant(true);
  Variant EnableUI() const { return enableUI; }
  void SetEnableUI(const Variant& v) { enableUI = v; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<UpdatesSwitch>("Updates")
        .Property("EnableUI", &UpdatesSwitch::EnableUI, &UpdatesSwitch::SetEnableUI)
        .Done();
    return t;
  }
};

TEST_F(ServicesTest, TheShellStartSwitchesOffUpdatesOnlyInARemoteInstallationThenOpensTheSignIn) {
  struct Case {
    const char* flags;
    const char* commandLine;
    bool updatesInstalled;
    bool started;    // the call succeeded and the sign-in route was opened
    bool switchedOff;
  } cases[] = {
      {"|remote|", "", true, true, true},
      {"|remote|", "-console", true, true, false},
      {"", "", true, true, false},
      {"", "", false, true, false},
      // Without the updates module the remote start fails before it navigates.
      {"|remote|", "", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + c.commandLine + (c.updatesInstalled ? " updates" : ""));
    FakeHost local;
    local.app->flags = c.flags;
    local.app->commandLine = c.commandLine;
    auto updates = com::MakeObject<UpdatesSwitch>();
    if (c.updatesInstalled) local.app->modules->Register("Updates", com::ComPtr<com::IDispatch>(updates));
    auto provider = com::MakeObject<Provider>();
    EXPECT_EQ(com::Succeeded(provider->NotifyShellStart(0)), c.started);
    EXPECT_EQ(local.shell().navigations,
              c.started ? std::vector<std::string>{"navigate:quorvane://provider/signin"} : std::vector<std::string>{});
    EXPECT_EQ(updates->enableUI.ToBool(), !c.switchedOff);
  }
}

TEST_F(ServicesTest, TheProtectedWindowsPassTheirValuesThroughTheSession) {
  auto handler = com::MakeObject<ProviderHandler>();
  auto& session = host.app->fakeSession->values;
  host.context->page = [&](const LoadCall& call) {
    // The window's page: it answers True and gives back a text.
    if (call.file != "window-protected-input.htm") return;
    session["ProtectedInputWindow-ReturnString"] = Variant("s3cret");
    session["ProtectedInputWindow-ReturnValue"] = Variant(true);
  };
  Variant value("initial");
  EXPECT_TRUE(handler->ProtectedInputWindow(Variant("Password?"), Variant("Enter Password"), value, com::Missing())
                  .ToBool());
  EXPECT_EQ(value.ToDisplayString(), "s3cret");
  EXPECT_EQ(session["ProtectedInputWindow-MaxCharacters"].ToInt32(), 50);
  EXPECT_EQ(session["ProtectedInputWindow-Message"].ToDisplayString(), "Password?");
  ASSERT_EQ(host.context->loads.size(), 1u);
  EXPECT_EQ(host.context->loads[0].id, "inputwindow");
  EXPECT_EQ(host.context->loads[0].flags, 0x80044);
  EXPECT_EQ(host.context->loads[0].width, 400);

  // Without the setup right the phone settings are refused before anything is written.
  session.clear();
  Variant country("44"), area("20"), mask(false);
  EXPECT_FALSE(handler->ProtectedPhoneSettingsWindow(com::Missing(), country, area, mask).ToBool());
  EXPECT_TRUE(session.empty());
  ASSERT_EQ(host.shell().messageBoxes.size(), 1u);
  EXPECT_EQ(host.shell().messageBoxes[0].title, "Not Authorized To Change Phone Settings");
  // With it and values kept in the database, none of the three travels through the session.
  host.app->fakeSecurity->allowed.insert("settings/setup");
  handler->ProtectedPhoneSettingsWindow(com::Missing(), country, area, mask);
  EXPECT_TRUE(session.count("ProtectedPhoneSettingsWindow-ToFromDatabase"));
  EXPECT_FALSE(session.count("ProtectedPhoneSettingsWindow-CountryCode"));
  EXPECT_EQ(host.context->loads.back().file, "window-protected-phonesettings.htm");
}

TEST_F(ServicesTest, TheEmailPasswordNeedsAnAdministratorAndIsNeverStoredInClear) {
  auto handler = com::MakeObject<ProviderHandler>();
  Variant user, password;
  EXPECT_THROW(handler->GetEmailServiceAuthentication(user, password), com::ComError);
  EXPECT_THROW(handler->SetEmailServiceAuthentication(Variant("mail"), Variant("pw")), com::ComError);
  SignIn();
  host.app->fakeSecurity->currentUser->role = 2;
  EXPECT_THROW(handler->SetEmailServiceAuthentication(Variant("mail"), Variant("pw")), com::ComError);
  host.app->fakeSecurity->currentUser->role = 4;
  // The secret key of this test's own user folder.
  testing_support::TempDir keys;
  const char* was = std::getenv("XDG_CONFIG_HOME");
  const std::string before = was ? was : "";
  ::setenv("XDG_CONFIG_HOME", keys.path().c_str(), 1);
  handler->SetEmailServiceAuthentication(Variant("mail@club.org"), Variant("Pa55 word"));
  const std::string stored = host.app->fakeDocument->settings["emailservice-password"].ToDisplayString();
  EXPECT_EQ(stored.find("Pa55"), std::string::npos) << stored;
  EXPECT_FALSE(stored.empty());
  handler->GetEmailServiceAuthentication(user, password);
  EXPECT_EQ(user.ToDisplayString(), "mail@club.org");
  EXPECT_EQ(password.ToDisplayString(), "Pa55 word");
  // An older stored form is read only through the reader the security module sets.
  host.app->fakeDocument->settings["emailservice-password"] = Variant("old-form");
  EXPECT_THROW(handler->GetEmailServiceAuthentication(user, password), com::ComError);
  ProviderHandler::SetLegacySecretReader([](const std::string& text) { return "read:" + text; });
  handler->GetEmailServiceAuthentication(user, password);
  EXPECT_EQ(password.ToDisplayString(), "read:old-form");
  ProviderHandler::SetLegacySecretReader(nullptr);
  if (was) ::setenv("XDG_CONFIG_HOME", before.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

// The older stored form is read with the installation's key, and only with it.
TEST_F(ServicesTest, TheEmailPasswordInItsOlderFormIsReadWithTheInstallationsKey) {
  SignIn();
  host.app->fakeSecurity->currentUser->role = 4;
  testing_support::TempDir program;
  host.app->appDir = program.path().string();
  ProviderHandler::SetLegacySecretReader(ReadLegacyEmailServicePassword);
  auto handler = com::MakeObject<ProviderHandler>();
  const std::string older = modSecurityHelper::EncryptText("Old pa55", "k9-install");
  struct Case {
    const char* name;
    const char* ini;  // nullptr: no benivo.ini
    std::string stored;
    const char* password;  // nullptr: asked for again
  } cases[] = {
      {"the key of the installation", "[Security]\nEmailServiceKey=k9-install\n", older, "Old pa55"},
      {"no settings file", nullptr, older, nullptr},
      {"no key in it", "[Security]\nDatabasePassPhrase=x\n", older, nullptr},
      {"another key", "[Security]\nEmailServiceKey=other\n", older, nullptr},
      {"not an encrypted text", "[Security]\nEmailServiceKey=k9-install\n", "plain words", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(program.path() / "benivo.ini");
    if (c.ini) std::ofstream(program.path() / "benivo.ini") << c.ini;
    host.app->fakeDocument->settings["emailservice-password"] = Variant(c.stored);
    Variant user, password;
    if (c.password) {
      handler->GetEmailServiceAuthentication(user, password);
      EXPECT_EQ(password.ToDisplayString(), c.password);
    } else {
      try {
        handler->GetEmailServiceAuthentication(user, password);
        ADD_FAILURE() << "read without the installation's key";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), "The stored e-mail service password is in an older form; enter it again.");
      }
      EXPECT_EQ(password.ToDisplayString(), "");
    }
    EXPECT_EQ(host.app->fakeDocument->settings["emailservice-password"].ToDisplayString(), c.stored) << "left as it was";
  }
  ProviderHandler::SetLegacySecretReader(nullptr);
}

// The caption names the database (the organisation's, as the new-database wizard names it) and
// the user, then the program; the first start's database, called after the program, too.
TEST_F(ServicesTest, TheCaptionNamesDatabaseUserAndSample) {
  struct Case {
    bool signedIn;
    const char *database, *user;
    bool sample;
    const char* caption;
  } cases[] = {
      {false, "Friends", "Pat", false, "Benivo"},
      {true, "Friends", "Pat", false, "Friends (Pat) - Benivo"},
      {true, "Friends", "Pat", true, "Friends (Pat) - Benivo - THIS IS A SAMPLE DATABASE"},
      {true, "Benivo", "Ciar\xC3\xA1n \xC3\x93 S\xC3\xBAilleabh\xC3\xA1in", false,
       "Benivo (Ciar\xC3\xA1n \xC3\x93 S\xC3\xBAilleabh\xC3\xA1in) - Benivo"},
      {true, "Benivo", "Pat", true, "Benivo (Pat) - Benivo - THIS IS A SAMPLE DATABASE"},
      {true, "", "Pat", false, " (Pat) - Benivo"},
      {true, "Friends", "", false, "Friends () - Benivo"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modHelper::ShellCaption(c.signedIn, c.database, c.user, c.sample), c.caption) << c.database << "/" << c.user;
  modHelper::UpdateShellCaption();
  EXPECT_EQ(host.shell().caption, "Benivo");
  // Signed in, the caption takes the document's name, the user's name and the sample setting.
  host.app->fakeDocument->name = "Friends";
  SignIn("Pat");
  struct Setting {
    const char* value;  // none: no such setting
    const char* caption;
  } settings[] = {{"1", "Friends (Pat) - Benivo - THIS IS A SAMPLE DATABASE"},
                  {"0", "Friends (Pat) - Benivo"},
                  {nullptr, "Friends (Pat) - Benivo"}};
  for (const auto& c : settings) {
    host.app->fakeDocument->settings.erase("sample_database");
    if (c.value) host.app->fakeDocument->settings["sample_database"] = Variant(c.value);
    modHelper::UpdateShellCaption();
    EXPECT_EQ(host.shell().caption, c.caption) << (c.value ? c.value : "missing");
  }
}

// The sign-in page signs in with a password, then goes the sign-in's way again: signed in, the
// route enters the program as the sign-in without a password does. The caption names the
// database and the user, the way in is taken out of the history and the route is not kept, so
// Back on the start page never leads to a sign-in while somebody is signed in.
TEST_F(ServicesTest, TheSignInRouteWhileSignedInEntersTheProgramWithNothingToGoBackTo) {
  SignIn("Pat");
  host.app->fakeDocument->name = "Friends";
  auto module = com::MakeObject<ProviderModule>();
  host.context->loads.clear();
  bool saveTask = true;
  ASSERT_EQ(module->Navigate("/signin", saveTask), com::S_OK);
  EXPECT_FALSE(saveTask);
  EXPECT_EQ(host.shell().caption, "Friends (Pat) - Benivo");
  EXPECT_EQ(host.shell().history->calls, std::vector<std::string>{"Clear"});
  EXPECT_EQ(host.shell().navigations, std::vector<std::string>{"transfer:quorvane://provider/startpage"});
  EXPECT_TRUE(host.app->notifications->enabled);
  for (const auto& load : host.context->loads) EXPECT_NE(load.member, "LoadPanel") << load.file;
}

TEST_F(ServicesTest, TheMenuFollowsTheSignIn) {
  modHelper::UpdateAppMenu();
  SignIn();
  modHelper::UpdateAppMenu();
  const std::string module = CoreResourceModule();
  EXPECT_EQ(host.shell().appmenu->calls,
            (std::vector<std::string>{"ShowMenu|109|" + module, "ShowMenu|111|" + module}));
  // The provider's resource instance names the same module.
  auto provider = com::MakeObject<Provider>();
  Variant instance;
  provider->GetApplicationInfo(quorvane::appResourceInstance, instance);
  EXPECT_EQ("module:" + instance.ToDisplayString(), module);
}

// While nobody is signed in every address goes ahead, whatever it is, and shows the signed-out menu.
TEST_F(ServicesTest, SignedOutEveryNavigationGoesAheadAndRefreshesTheMenu) {
  auto provider = com::MakeObject<Provider>();
  const std::string module = CoreResourceModule();
  for (const char* url : {"quorvane://donor/manage-overview", "quorvane://provider/signin", "about:blank"}) {
    SCOPED_TRACE(url);
    host.shell().appmenu->calls.clear();
    bool go = false;
    ASSERT_EQ(provider->NotifyNavigate(url, go), com::S_OK);
    EXPECT_TRUE(go);
    EXPECT_EQ(host.shell().appmenu->calls, std::vector<std::string>{"ShowMenu|109|" + module});
  }
}

// The sign-out navigates to its page (which shows the menu of the state then, signed in)
// before it has signed out; once it has, the File menu is the signed-out one, without Sign Out.
TEST_F(ServicesTest, TheMenuAfterTheSignOutIsTheSignedOutOne) {
  InstallCoreParts();
  SignIn();
  modHelper::UpdateAppMenu();
  host.app->fakeSecurity->signedIn = false;
  SignedInUserChanged();
  const std::string module = CoreResourceModule();
  EXPECT_EQ(host.shell().appmenu->calls,
            (std::vector<std::string>{"ShowMenu|111|" + module, "ShowMenu|109|" + module}));
  EXPECT_EQ(host.shell().caption, "Benivo");
  SetSignedInUserChangedListener(nullptr);
}

// Both menus carry their items in order, every one enabled (the web server's pages included);
// only the File menu differs with the sign-in. A separator is shown as an empty text with id 0.
TEST_F(ServicesTest, TheMenusCarryTheirItemsInOrderAllEnabled) {
  RegisterCoreMenus();
  using Items = std::vector<std::pair<std::string, win::UINT>>;
  const Items help = {{"&Contents", 118},
                      {"Benivo &Manual", 115},
                      {"Online Customer &Support", 114},
                      {"", 0},
                      {"Tessaly on the &Web", 119},
                      {"", 0},
                      {"Manage Benivo A&ddins...", 116},
                      {"Choose a Visual Theme", 123},
                      {"&About Benivo...", 104}};
  struct Case {
    int menu;
    Items file;
  } cases[] = {
      {kMenuSignedOut, {{"&Print...", 121}, {"P&rint Preview...", 122}, {"", 0}, {"E&xit", 105}}},
      {kMenuSignedIn,
       {{"&Print...", 121}, {"P&rint Preview...", 122}, {"", 0}, {"&Sign Out", 117}, {"Sign Out and E&xit", 105}}},
  };
  auto itemsOf = [](win::HMENU popup) {
    Items items;
    for (int i = 0; i < win::GetMenuItemCount(popup); ++i) {
      auto item = win::GetMenuItem(popup, static_cast<win::UINT>(i), true);
      EXPECT_EQ(item->flags & (win::MF_GRAYED | win::MF_DISABLED), 0u) << item->text;
      items.emplace_back(item->text, item->id);
    }
    return items;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    win::HMENU bar = win::LoadMenu(CoreResourceModule(), c.menu);
    ASSERT_EQ(win::GetMenuItemCount(bar), 3);
    EXPECT_EQ(win::GetMenuItem(bar, 0, true)->text, "&File");
    EXPECT_EQ(itemsOf(win::GetSubMenu(bar, 0)), c.file);
    EXPECT_EQ(win::GetMenuItem(bar, 1, true)->text, "&Help");
    EXPECT_EQ(itemsOf(win::GetSubMenu(bar, 1)), help);
    auto contact = win::GetMenuItem(bar, 2, true);
    EXPECT_EQ(contact->text, "Contact Us...");
    EXPECT_EQ(contact->id, 112u);
    EXPECT_NE(contact->flags & 0x4000u, 0u);  // right-justified
    EXPECT_EQ(contact->flags & win::MF_GRAYED, 0u);
    win::DestroyMenu(bar);
  }
}

TEST_F(ServicesTest, ChoosingAThemeSignsOutFirstWhenTheUserAgrees) {
  // Nobody signed in: the dialog opens at once.
  modHelper::ChooseTheme();
  ASSERT_EQ(host.context->loads.size(), 1u);
  EXPECT_EQ(host.context->loads[0].file, "dialog-manage-theme.htm");
  EXPECT_EQ(host.context->loads[0].width, 508);
  EXPECT_TRUE(host.shell().prompts.empty());
  // Signed in and cancelled: nothing opens and the user stays.
  SignIn();
  host.shell().promptAnswers = {2};
  modHelper::ChooseTheme();
  EXPECT_EQ(host.context->loads.size(), 1u);
  EXPECT_TRUE(host.app->fakeSecurity->signedIn);
  ASSERT_EQ(host.shell().prompts.size(), 1u);
  EXPECT_EQ(host.shell().prompts[0].title, "Confirm Signout");
  EXPECT_EQ(host.shell().prompts[0].flags, 1);  // OK and Cancel
  EXPECT_EQ(host.shell().prompts[0].message,
            "Benivo must sign out before your theme can be changed.\r\n\r\nClick Ok to proceed with sign out.");
  // Agreed: signed out, then the dialog.
  host.shell().promptAnswers = {1};
  modHelper::ChooseTheme();
  EXPECT_FALSE(host.app->fakeSecurity->signedIn);
  EXPECT_EQ(host.context->loads.size(), 2u);
}

TEST_F(ServicesTest, TheFacadeKeepsOneOfEachServiceAndRebuildsTheCodeLists) {
  auto services = com::MakeObject<ProviderServices>();
  EXPECT_EQ(services->GetDialogs().RawDispatch(), services->GetDialogs().RawDispatch());
  EXPECT_EQ(services->GetImport().RawDispatch(), services->GetImport().RawDispatch());
  // A service whose maker is not installed raises what a creation of it would raise.
  SetServiceMaker("History", nullptr);
  try {
    services->GetHistory();
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 429);
    EXPECT_EQ(e.description(), "ActiveX component can't create object");
  }
  std::vector<com::ComPtr<Counted>> made;
  SetServiceMaker("Codes", [&] {
    made.push_back(com::MakeObject<Counted>());
    return com::ComPtr<com::IDispatch>(made.back());
  });
  Variant first = services->GetCodes();
  EXPECT_EQ(services->GetCodes().RawDispatch(), first.RawDispatch());
  services->ResetCodes();
  Variant second = services->GetCodes();
  EXPECT_NE(second.RawDispatch(), first.RawDispatch());
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->initialized, 1);
  EXPECT_EQ(made[1]->initialized, 1);
  SetServiceMaker("Codes", nullptr);
}

TEST_F(ServicesTest, StartingTheApplicationNeedsASignedInUser) {
  auto services = com::MakeObject<ProviderServices>();
  host.shell().pageHandlesStop = true;
  services->StartApplication();
  ASSERT_EQ(host.shell().errors.size(), 1u);
  EXPECT_EQ(host.shell().errors[0].message, "You must be signed in to start the application");
  EXPECT_TRUE(host.shell().history->calls.empty());
  EXPECT_TRUE(host.context->loads.empty());
  EXPECT_EQ(host.shell().taskmenu->staticContent, "");
}

TEST_F(ServicesTest, StartingTheApplicationSetsUpTheSignedInShell) {
  SignIn();
  host.app->fakeDocument->name = "Friends";
  host.app->fakeDocument->settings["sample_database"] = Variant("1");
  host.app->cacheDir = "/opt/benivo/Cache";
  com::MakeObject<ProviderServices>()->StartApplication();
  EXPECT_EQ(host.shell().caption, "Friends (Pat) - Benivo - THIS IS A SAMPLE DATABASE");
  EXPECT_EQ(host.shell().history->calls, (std::vector<std::string>{"Clear", "GoHome"}));
  EXPECT_TRUE(host.app->notifications->enabled);
  EXPECT_EQ(host.shell().taskmenu->staticContent,
            "<iframe id=\"FindPanel\" style=\"width: 100%; height: 60;\" type=\"text/x-scriptlet\" "
            "src=\"file:///opt/benivo/Cache/1033/Provider/FindPanel.htm\"></iframe>");
  ASSERT_EQ(host.context->loads.size(), 2u);
  EXPECT_EQ(host.context->loads[0].file, "res://qvapui.dll/taskmenu");
  EXPECT_EQ(host.context->loads[1].file, "res://qvapui.dll/toolbar");
}

TEST_F(ServicesTest, ReleasingEmptiesTheDonorAndMailingSessionValues) {
  SignIn();
  auto sievra = com::MakeObject<testing_support::Fake>("Sievra");
  host.app->modules->Register("Sievra", com::ComPtr<com::IDispatch>(sievra));
  auto& values = host.app->fakeSession->values;
  for (const char* key : {"donors-list", "Mailing1", "DONORSX", "DONOR", "MAILIN", "xDONORS"}) values[key] = Variant(1);
  auto services = com::MakeObject<ProviderServices>();
  auto cache = com::MakeObject<Counted>();
  SetServiceMaker("DefaultValues", [&] { return com::ComPtr<com::IDispatch>(cache); });
  services->ReleaseServices();
  EXPECT_EQ(sievra->Child("ListManager")->CallsOf("DeleteUnpublishedLists"),
            std::vector<std::string>{"DeleteUnpublishedLists(3)"});
  for (const char* emptied : {"donors-list", "Mailing1", "DONORSX"}) EXPECT_TRUE(values[emptied].IsEmpty()) << emptied;
  for (const char* kept : {"DONOR", "MAILIN", "xDONORS"}) EXPECT_EQ(values[kept].ToInt32(), 1) << kept;
  EXPECT_EQ(cache->resets, 1);
  SetServiceMaker("DefaultValues", nullptr);
}

// A temporary folder with nothing to clear, missing or not a folder at all, holds up nothing:
// the session and the default values are still released.
TEST_F(ServicesTest, ATemporaryFolderThatCannotBeListedLeavesTheReleaseGoingOn) {
  SignIn();
  host.app->modules->Register("Sievra", com::ComPtr<com::IDispatch>(com::MakeObject<testing_support::Fake>("Sievra")));
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "plain-file") << "x";
  const char* saved = std::getenv("TMPDIR");
  const std::string before = saved ? saved : "";
  auto cache = com::MakeObject<Counted>();
  SetServiceMaker("DefaultValues", [&] { return com::ComPtr<com::IDispatch>(cache); });
  for (const std::string temp : {dir.path().string(), (dir.path() / "missing").string(), (dir.path() / "plain-file").string()}) {
    SCOPED_TRACE(temp);
    ::setenv("TMPDIR", temp.c_str(), 1);
    host.app->fakeSession->values["Mailing1"] = Variant(1);
    EXPECT_NO_THROW(com::MakeObject<ProviderServices>()->ReleaseServices());
    EXPECT_TRUE(host.app->fakeSession->values["Mailing1"].IsEmpty());
  }
  if (saved) ::setenv("TMPDIR", before.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(cache->resets, 3);
  SetServiceMaker("DefaultValues", nullptr);
}

// The unpublished lists go first: when they cannot be deleted the release ends there, with the
// session and the default values' cache as they were.
TEST_F(ServicesTest, AFailureDeletingTheUnpublishedListsEndsTheRelease) {
  SignIn();
  auto sievra = com::MakeObject<testing_support::Fake>("Sievra");
  sievra->Child("ListManager")->On("DeleteUnpublishedLists", [](std::span<Variant>) -> Variant {
    com::Raise(3021, "Sievra.ListManager", "No current record.");
  });
  host.app->modules->Register("Sievra", com::ComPtr<com::IDispatch>(sievra));
  host.app->fakeSession->values["donors-list"] = Variant(1);
  auto cache = com::MakeObject<Counted>();
  SetServiceMaker("DefaultValues", [&] { return com::ComPtr<com::IDispatch>(cache); });
  auto services = com::MakeObject<ProviderServices>();
  try {
    services->ReleaseServices();
    ADD_FAILURE() << "the release went on";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 3021);
  }
  EXPECT_EQ(host.app->fakeSession->values["donors-list"].ToInt32(), 1);
  EXPECT_EQ(cache->resets, 0);
  SetServiceMaker("DefaultValues", nullptr);
}

// A document's check-up readings, as the data store answers them.
class CheckedDocument : public com::Object {
 public:
  std::string findings, schema = "31";
  double free = 0;
  std::int32_t size = 4;
  bool damagedBeyondReading = false;
  std::string CheckIntegrity() {
    if (damagedBeyondReading) com::Raise(5, "Benivo.DocumentProvider", "database disk image is malformed");
    return findings;
  }
  double FreeSpace() const { return free; }
  std::int32_t Size() const { return size; }
  com::Variant Setting(const std::string& key) const {
    return key == "db_schema" && !schema.empty() ? com::Variant(schema) : com::Variant::Null();
  }
  const com::DispatchTable& Table() const override {
    using D = CheckedDocument;
    static const auto t = com::DispatchTable::Build<D>("DocumentProvider")
                              .Get("Size", &D::Size)
                              .Get("Setting", &D::Setting)
                              .Done();
    return t;
  }
};

// Each test tells its status and says why in its summary; the details carry the readings. A
// reading that fails is the test's failure, never the check-up's.
TEST(DatabaseCheckupTest, EachTestTellsWhatItFoundFromTheDocumentsReadings) {
  struct Case {
    const char* name;
    std::function<void(CheckedDocument&)> arrange;
    bool server;
    const char* integrity;
    const char* compaction;
    const char* schema;
    const char* says;      // a part of one of the summaries
    const char* details;   // a part of one of the details
  };
  const Case cases[] = {
      {"a sound file of this design", [](CheckedDocument&) {}, false, "passed", "passed", "passed", "file is sound",
       "Unused space: 0.0 MB"},
      {"two findings", [](CheckedDocument& d) { d.findings = "*** in database main ***\nOn tree page 13 cell 49"; },
       false, "failed", "passed", "passed", "found 2 problems", "On tree page 13"},
      {"a file beyond reading", [](CheckedDocument& d) { d.damagedBeyondReading = true; }, false, "failed", "passed",
       "passed", "could not be run: database disk image is malformed", ""},
      {"a fifth unused", [](CheckedDocument& d) { d.free = 2.5; d.size = 10; }, false, "passed", "attention", "passed",
       "give back 2.5 MB of its 10.0 MB", "Size of the file: 10.0 MB"},
      {"less than a megabyte unused", [](CheckedDocument& d) { d.free = 0.9; d.size = 1; }, false, "passed", "passed",
       "passed", "little unused space", "Unused space: 0.9 MB"},
      {"an older design", [](CheckedDocument& d) { d.schema = "29"; }, false, "passed", "passed", "failed",
       "older design", "Version the database records: 29"},
      {"a newer design on a server", [](CheckedDocument& d) { d.schema = "32"; d.findings = "never read"; }, true,
       "skipped", "skipped", "failed", "newer version of Benivo", "Version of this program's design: 31"},
      {"no version", [](CheckedDocument& d) { d.schema.clear(); }, false, "passed", "passed", "failed",
       "records no version", "Version the database records: none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = com::MakeObject<CheckedDocument>();
    c.arrange(*document);
    const FileReadings file{[&] { return document->CheckIntegrity(); }, [&] { return document->FreeSpace(); }};
    auto held = RunDatabaseCheckup(com::Variant(com::ComPtr<com::IDispatch>(document)), file, c.server);
    auto* doc = dynamic_cast<xml::Document*>(held.get());
    ASSERT_NE(doc, nullptr);
    std::string summaries, details;
    for (auto [id, status] : {std::pair{"integrity", c.integrity}, {"compaction", c.compaction}, {"schema", c.schema}}) {
      auto test = doc->SelectSingleNode(std::string("/checkup/test[@id='") + id + "']");
      ASSERT_TRUE(test) << id;
      EXPECT_FALSE(test->Attribute("name").value_or("").empty()) << id;
      EXPECT_FALSE(test->SelectSingleNode("check")->text().empty()) << id;
      auto result = test->SelectSingleNode("result");
      EXPECT_EQ(result->Attribute("status").value_or(""), status) << id;
      summaries += result->Attribute("summary").value_or("") + "|";
      details += result->text() + "|";
    }
    EXPECT_NE(summaries.find(c.says), std::string::npos) << summaries;
    EXPECT_NE(details.find(c.details), std::string::npos) << details;
    if (c.server) EXPECT_EQ(details.find("never read"), std::string::npos);
  }
}

}  // namespace
}  // namespace benivo::testcore
