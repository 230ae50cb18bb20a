// The application provider's answers, the modules it registers, the provider module's route
// table, and the provider handler's working folders, host-flag tests and file-store checks on
// the host double.
#include <gtest/gtest.h>

#include <optional>

#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "com/error.h"
#include "com/late.h"
#include "core/Provider.h"
#include "core/ProviderHandler.h"
#include "core/ProviderModule.h"
#include "core/ProviderRoutes.h"
#include "core/ProviderServices.h"
#include "core/CoreParts.h"
#include "core/DefaultDatabase.h"
#include "core/SecurityProvider.h"
#include "datastore/DataStoreJet.h"
#include "host/Application.h"
#include "procedures/accessors.h"
#include "core_fakes.h"
#include "testing/fake.h"
#include "testing/temp_dir.h"
#include "win/desktop.h"
#include "win/inprocess.h"
#include "win/ui.h"

namespace benivo::testcore {
namespace {

using com::Variant;
namespace fs = std::filesystem;

// Each test gets a new fixture object, so the host double starts with no traces, errors or flags
// of a former test, and SetUp installs it in place of the application set before. The tests steer
// the code under test by changing the double (flags, command line, document) and read back what it
// recorded. The ProviderStart tests stand outside the fixture because they hand their own host to
// the call they check.
class ProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app)); }
  // Kept under its concrete type so that a test can set its fields directly; the code under test
  // reaches the same object through the IDispatch pointer that SetUp installs.
  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  testing_support::TempDir dir;
};

TEST_F(ProviderTest, ApplicationInformation) {
  auto provider = com::MakeObject<Provider>();
  struct Case {
    // The field numbers at the end of the table (8, 11, 12, 19 and -1) are ones the provider has
    // no value for: the call still answers S_OK and the value comes back Empty, so a host cannot
    // tell them by the result code.
    std::int32_t field;
    Variant expected;
  } cases[] = {
      {quorvane::appName, Variant("Benivo")},
      {quorvane::appDirectory, Variant("..")},
      {quorvane::appDebugDirectory, Variant("../Cache/1033")},
      {quorvane::appIcon, Variant(std::int16_t{204})},
      {quorvane::appIconWindow, Variant(std::int16_t{205})},
      {quorvane::appIconNotify1, Variant(std::int16_t{206})},
      {quorvane::appIconNotify2, Variant(std::int16_t{207})},
      {quorvane::appProviderModule, Variant("Benivo.ProviderModule")},
      {quorvane::appDelayWindowDisplay, Variant(true)},
      {quorvane::appDefaultStartPage, Variant("quorvane://provider/startpage")},
      {quorvane::appThemeDirectory, Variant("./Cache/UI/Themes")},
      {8, Variant()}, {11, Variant()}, {12, Variant()}, {19, Variant()}, {-1, Variant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Filled beforehand so that an unanswered field has to be cleared by the call: if the provider
    // merely left the argument alone, the text would remain and the type comparison below would
    // fail.
    Variant value("stale");
    ASSERT_EQ(provider->GetApplicationInfo(c.field, value), com::S_OK);
    // The type is compared apart from the text, because the display text alone would not tell a
    // 16-bit 204 from a 32-bit one or from the string "204".
    EXPECT_EQ(value.vt(), c.expected.vt());
    if (!c.expected.IsEmpty()) {
      EXPECT_EQ(value.ToDisplayString(), c.expected.ToDisplayString());
    }
  }
}

// The document provider, the security provider and the provider handler are asked for by field
// number, and identity is checked by raw pointer: asking again must give the same object, and the
// modProvider accessors must hold that very object, or parts of the program would work on separate
// states.
TEST_F(ProviderTest, TheProviderObjectsAreMadeOnceAndStoredForTheCore) {
  auto provider = com::MakeObject<Provider>();
  Variant first, second, security, handler1, handler2;
  provider->GetApplicationInfo(quorvane::appDocumentProvider, first);
  provider->GetApplicationInfo(quorvane::appDocumentProvider, second);
  EXPECT_EQ(first.RawDispatch(), second.RawDispatch());
  EXPECT_EQ(modProvider::GetDocumentProvider().get(), first.RawDispatch());
  provider->GetApplicationInfo(quorvane::appSecurityProvider, security);
  EXPECT_EQ(modProvider::GetSecurityProvider().get(), security.RawDispatch());
  provider->GetApplicationInfo(quorvane::appProviderHandler, handler1);
  provider->GetApplicationInfo(quorvane::appProviderHandler, handler2);
  EXPECT_EQ(handler1.RawDispatch(), handler2.RawDispatch());
  // The host's contracts are answered.
  com::ComPtr<com::IUnknown> unknown(static_cast<com::Object*>(provider->Document().get()));
  // The query goes through IUnknown as a host would make it, so it tests the object's own
  // interface answers and not a C++ conversion known at compile time; a contract that is not
  // answered gives a null pointer.
  EXPECT_TRUE(unknown.As<quorvane::IQuorvaneDocumentProvider>());
  com::ComPtr<com::IUnknown> secUnknown(static_cast<com::Object*>(provider->Security().get()));
  EXPECT_TRUE(secUnknown.As<quorvane::IQuorvaneSecurityProvider>());
  // Nobody is signed in before a sign-in; the stop asks nothing then.
  bool goOn = false;
  // The flag starts false, so the true expected below can only have been written by the call.
  EXPECT_EQ(provider->NotifyShellStop(true, goOn), com::S_OK);
  EXPECT_TRUE(goOn);
  EXPECT_FALSE(provider->Security()->GetSignedIn());
}

// A user who is creating a database (the document opened as new) stays signed in when the
// shell closes; the stop still lets the shell go.
TEST_F(ProviderTest, TheStopLeavesTheUserOfADatabaseOpenedAsNewSignedIn) {
  // The database file is made first and its store released before the provider signs in to it. The
  // organisation name gives the file name: "Stop Org" becomes stop-org.bds in the temporary
  // folder, the path used for the sign-in.
  auto store = com::MakeObject<DataStoreJet>();
  store->CreateDatabase("Stop Org", dir.path().string(), "Ada");
  store = nullptr;
  auto provider = com::MakeObject<Provider>();
  provider->Document()->SetDocumentType(0, true);
  provider->Security()->SigninToNewDatabase((dir.path() / "stop-org.bds").string());
  // Both conditions are asserted before the stop, since the test would prove nothing if the user
  // were not signed in or the document did not count as opened as new.
  ASSERT_TRUE(provider->Security()->GetSignedIn());
  ASSERT_TRUE(provider->Document()->IsOpenedAsNew());
  bool goOn = false;
  EXPECT_EQ(provider->NotifyShellStop(false, goOn), com::S_OK);
  EXPECT_TRUE(goOn);
  EXPECT_TRUE(provider->Security()->GetSignedIn());
  // The stop has left the user signed in, so the test signs out itself before the temporary folder
  // with the database goes away.
  provider->Security()->SignOut();
}

TEST_F(ProviderTest, UserModulesInTheirOrder) {
  const auto& ids = UserModuleProgIds();
  // Asserted rather than expected, because the lines after it index into the list and a shorter
  // one would be read past its end. Adding or removing a module means changing this count, and
  // perhaps the position checked below.
  ASSERT_EQ(ids.size(), 14u);
  EXPECT_EQ(ids.front(), "QVHELP_1_12.HelpModuleStub");
  EXPECT_EQ(ids[5], "QVML_1_12.Loader");
  EXPECT_EQ(ids.back(), "bvsdk.Module");
}

TEST(ProviderStart, EveryUserModuleLoadsInOrderAndOneTheHostLacksEndsTheStart) {
  FakeHost host;
  auto provider = com::MakeObject<Provider>();
  ASSERT_EQ(provider->StartApplication(host.app.get()), com::S_OK);
  EXPECT_EQ(host.app->modules->loaded, UserModuleProgIds());
  // Comparing the whole list checks two things at once: the document type was set to 1, and it was
  // set a single time.
  EXPECT_EQ(host.app->fakeDocument->documentTypes, std::vector<std::int32_t>{1});

  // A module that is not installed fails its Load: the modules after it are not asked for and
  // the document type is not set.
  FakeHost other;
  other.app->modules->refused = "DonorsModule.Module";
  auto stopped = com::MakeObject<Provider>();
  EXPECT_TRUE(com::Failed(stopped->StartApplication(other.app.get())));
  // The fake host notes a name before refusing it, so the refused module is itself counted: it is
  // the eighth of the fourteen, and the six after it are never requested.
  ASSERT_EQ(other.app->modules->loaded.size(), 8u);
  EXPECT_EQ(other.app->modules->loaded.back(), "DonorsModule.Module");
  EXPECT_TRUE(other.app->fakeDocument->documentTypes.empty());
}

// An empty preference and a missing one must behave alike. The expected list stays empty in both
// cases, which means that the shell is not called at all, not that it is called with an empty
// name.
TEST(ProviderStart, TheThemePreferenceIsAppliedOnlyWhenItHoldsAName) {
  struct Case {
    const char* name;
    std::optional<std::string> preference;
    std::vector<std::string> themes;
  } cases[] = {
      {"a theme", "Slate", {"Slate"}},
      {"empty", "", {}},
      {"none stored", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    // A case without a value leaves the key out of the store altogether, which differs from
    // storing an empty text under it.
    if (c.preference) host.app->preferences->values[{"theme", "theme"}] = Variant(*c.preference);
    auto provider = com::MakeObject<Provider>();
    ASSERT_EQ(provider->StartApplication(host.app.get()), com::S_OK);
    EXPECT_EQ(host.shell().themes, c.themes);
  }
}

TEST_F(ProviderTest, MenuCommandsOnlyUseTheLowByteAndAreNeverHandled) {
  auto provider = com::MakeObject<Provider>();
  // The values carry extra bits above the command: 0x7400 | 106 is 0x746A, whose low byte 0x6A is
  // 106 again, and 0x10000 | 110 comes down to 110. The middle value, 124, has no extra bits and
  // passes unchanged.
  for (std::int32_t wParam : {0x7400 | 106, 124, 0x10000 | 110}) {
    // The command travels as the address of a record of four 32-bit integers, with wParam in the
    // third place. The record must outlive the call, as only its address is passed.
    const std::int32_t record[4] = {1, 0x111, wParam, 0};
    // Starting from true shows that the provider writes false itself; the host is thus told to go
    // on with its own handling even when the provider has acted on the command.
    bool handled = true;
    EXPECT_EQ(provider->NotifyMenuCommand(reinterpret_cast<std::intptr_t>(record), handled), com::S_OK);
    EXPECT_FALSE(handled);
    ASSERT_FALSE(app->shell->traces.empty());
    EXPECT_EQ(app->shell->traces.back().filter, "APPMENU");
    EXPECT_EQ(app->shell->traces.back().message, "Menu Item Selected = " + std::to_string(wParam & 0xFF));
  }
}

TEST_F(ProviderTest, MenuCommandsOpenTheirAddresses) {
  auto provider = com::MakeObject<Provider>();
  struct Case {
    std::int32_t command;
    const char* address;
  } cases[] = {
      {114, "quorvane://provider/window/server/support?title=Support"},
      {115, "quorvane://provider/guide?key=benivo-manual-2015.pdf&title=Benivo Manual"},
      {119, "quorvane://provider/window/server/home?title=Tessaly"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The double gathers addresses over its whole life, so the list is emptied for each case; the
    // comparison below then also shows that one command opens one address and no more.
    app->executed.clear();
    const std::int32_t record[4] = {1, 0x111, 0x5500 | c.command, 0};
    bool handled = true;
    EXPECT_EQ(provider->NotifyMenuCommand(reinterpret_cast<std::intptr_t>(record), handled), com::S_OK);
    EXPECT_FALSE(handled);
    EXPECT_EQ(app->executed, std::vector<std::string>{c.address});
  }
}

// The about box comes from the core's own pages; with no module context yet the command fails
// back to the host rather than pass for done.
TEST_F(ProviderTest, TheAboutCommandOpensItsDialogThroughTheModuleContext) {
  auto provider = com::MakeObject<Provider>();
  const std::int32_t record[4] = {1, 0x111, 0x3300 | 104, 0};
  bool handled = true;
  // The module context is shared by the whole process, so it is cleared explicitly here instead of
  // relying on what an earlier test left behind.
  modQuorvane::SetModuleContext(nullptr);
  EXPECT_TRUE(com::Failed(provider->NotifyMenuCommand(reinterpret_cast<std::intptr_t>(record), handled)));
  EXPECT_FALSE(handled);

  auto context = com::MakeObject<FakeContext>();
  modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context));
  EXPECT_EQ(provider->NotifyMenuCommand(reinterpret_cast<std::intptr_t>(record), handled), com::S_OK);
  // Reset before the checks, because the assertion on the number of loads leaves the function when
  // it fails and would otherwise leave this fake context installed for the tests that follow.
  modQuorvane::SetModuleContext(nullptr);
  EXPECT_FALSE(handled);
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].member, "LoadDialog");
  EXPECT_EQ(context->loads[0].file, "about-benivo.htm");
  EXPECT_EQ(context->loads[0].title, "About Benivo");
  EXPECT_EQ(context->loads[0].width, 508);
  EXPECT_EQ(context->loads[0].height, 420);
}

// A sample of the routes is compared field by field, chosen so that the fields vary: with and
// without title bar, navigation bar, help key, wizard menu and saved task. A panel's file name
// cannot be derived from its path: /import-source-options2 shows import-options2.htm, so the table
// has to be looked up.
TEST_F(ProviderTest, RouteTable) {
  struct Case {
    const char* path;
    const char* titlebar;
    std::int32_t height;
    bool wizardTaskmenu;
    const char* panel;
    const char* navbar;
    const char* helpKey;
    bool saveTask;
  } cases[] = {
      {"/firstuse", "", 0, false, "firstuse.htm", "", "firstuse-welcome", true},
      {"/import-source-options2", "", 0, false, "import-options2.htm", "", "", true},
      {"/import-source-mapping", "", 0, false, "import-mapping.htm", "navbar-next.htm", "", true},
      {"/import-smartimport25", "", 0, false, "import-smartimport25.htm", "navbar-next.htm", "", false},
      {"/import-smartimport3", "", 0, false, "import-smartimport3.htm", "navbar-next.htm", "", false},
      {"/startpage", "titlebar-standard-home.htm", 30, false, "startpage.htm", "", "", true},
      {"/signout", "titlebar.htm", 0, false, "signout.htm", "", "", true},
      {"/new-database-wizard-finish", "", 0, true, "new-database-wizard-finish.htm", "", "new-db-wiz-finish", true},
      {"/manage-linkedin", "titlebar-standard-setup.htm", 30, false, "manage-linkedin.htm", "", "", true},
      {"/database-invalid", "", 0, false, "database-invalid.htm", "", "database-invalid", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ProviderRoute* r = FindProviderRoute(c.path);
    // An unknown path gives a null pointer, so this must stop the test before the route is read.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->titlebar, c.titlebar);
    EXPECT_EQ(r->titlebarHeight, c.height);
    EXPECT_EQ(r->wizardTaskmenu, c.wizardTaskmenu);
    EXPECT_EQ(r->panel, c.panel);
    EXPECT_EQ(r->navbar, c.navbar);
    EXPECT_EQ(r->helpKey, c.helpKey);
    EXPECT_EQ(r->saveTask, c.saveTask);
  }
  const ProviderRoute* choose = FindProviderRoute("/choose-database");
  ASSERT_NE(choose, nullptr);
  // This route is checked apart from the table above because it names its page and help key in the
  // wizard's own fields, which the cases there do not look at.
  EXPECT_EQ(choose->wizardPanel, "wizard-choose-database.htm");
  EXPECT_EQ(choose->wizardHelpKey, "choose-db-wiz-choose-db");
  EXPECT_EQ(FindProviderRoute("/Signin"), nullptr);  // exact, case-sensitive
  EXPECT_EQ(FindProviderRoute("/signin")->kind, ProviderRoute::Kind::Signin);
  // The total guards the routes that the cases do not name: one added or dropped by accident
  // changes it. Whoever adds a route on purpose has to raise the number.
  EXPECT_EQ(ProviderRoutes().size(), 45u);
}

// The module's start in its order: the trace line first, then the page folder, the What's New
// widget on the start page, and the context help.
TEST(ProviderStart, InitializeTracesFirstThenSetsThePagesFolderAddsTheWidgetAndShowsTheContextHelp) {
  using testing_support::Fake;
  // One log is shared by the three fakes, so the calls on the application, the context and the
  // widget stand in a single sequence and their order across objects can be compared.
  auto log = std::make_shared<std::vector<std::string>>();
  auto app = com::MakeObject<Fake>("App", log);
  auto context = com::MakeObject<Fake>("Context", log);
  auto widget = com::MakeObject<Fake>("Widget", log);
  // The start page has to hand back the logging widget, as otherwise the properties set on it
  // would not show up in the log under the name Widget.
  app->Child("Shell")->Child("StartPage")->On("NewWidget", [&](std::span<com::Variant>) {
    return testing_support::V(widget);
  });
  auto module = com::MakeObject<ProviderModule>();
  ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK);
  std::vector<std::string> seen;
  // Only the steps whose order matters are kept; other host calls that the start makes may come
  // and go without breaking the test. The fake writes member names in lower case, hence the
  // lower-case search texts.
  for (const auto& line : *log)
    if (line.find("newwidget") != std::string::npos || line.find("widgets") != std::string::npos ||
        line.rfind("Context.", 0) == 0 || line.rfind("Widget.", 0) == 0 || line.find(".trace(") != std::string::npos ||
        line.find("gocontext") != std::string::npos)
      seen.push_back(line);
  const std::vector<std::string> expected = {
      "App.shell.trace(PROVIDER, Initialized called)",
      "Context.uikey=",
      "Context.uidebugmode=True",
      "Context.uidebugfolder=",
      "App.shell.startpage.newwidget(benivo-info)",
      "Widget.columnspan=2",
      "Widget.title=What's New",
      "Widget.content=<font color=#999999>Loading online content...</font>",
      "Widget.height=120",
      "Widget.style=5",
      "App.shell.startpage.widgets()",
      "App.shell.startpage.widgets.add(<object>)",
      "App.shell.help.gocontext()",
  };
  EXPECT_EQ(seen, expected);
  // These tests have no fixture to install a new application, so the process-wide context and
  // application are cleared here and no later test meets fakes that belong to this one.
  modQuorvane::SetModuleContext(nullptr);
  modQuorvane::SetApplication(nullptr);
}

// A host call that fails ends the start there and reaches the host: nothing after it is asked.
TEST(ProviderStart, AFailingHostCallEndsTheStartAndReachesTheHost) {
  using testing_support::Fake;
  auto log = std::make_shared<std::vector<std::string>>();
  auto app = com::MakeObject<Fake>("App", log);
  auto context = com::MakeObject<Fake>("Context", log);
  app->Child("Shell")->Child("StartPage")->On("NewWidget", [](std::span<com::Variant>) -> com::Variant {
    // The host's failure is raised as a COM error inside the call. Initialize must turn it into a
    // failed result and not let the exception out, which is what the check on its return value
    // shows.
    com::Raise(5, "Shell", "The start page is not ready.");
  });
  auto module = com::MakeObject<ProviderModule>();
  EXPECT_TRUE(com::Failed(module->Initialize(app.get(), context.get())));
  // Showing the context help is the last step of a complete start, as the expected list of the
  // test before shows, so its absence from the log proves that the steps after the failing call
  // were not carried out.
  for (const auto& line : *log) EXPECT_EQ(line.find("gocontext"), std::string::npos) << line;
  modQuorvane::SetModuleContext(nullptr);
  modQuorvane::SetApplication(nullptr);
}

// The steps build on one another: the same handler and host double are used throughout, the flags
// are changed between calls, and the errors recorded by the shell add up.
TEST_F(ProviderTest, WorkingFoldersAreCreatedAndOverriddenByTheHostFlags) {
  auto handler = com::MakeObject<ProviderHandler>();
  const std::string data = (dir.path() / "Data").string();
  // Without a host flag the given folder is used as it stands: the third argument, /Sample, is not
  // added to it. The folder does not exist beforehand and is made by the call.
  Variant chosen = handler->GetWorkingDirectory(Variant(4), Variant(data), Variant("/Sample"));
  EXPECT_EQ(chosen.ToDisplayString(), data);
  EXPECT_TRUE(fs::is_directory(data));

  const std::string store = (dir.path() / "store").string();
  // A flag stands between bars, with its value after the equals sign. With it the given data
  // folder no longer counts: the result is the flag's folder with the third argument added, so
  // <store> and /Sample give <store>/Sample, created together with its parent.
  app->flags = "|userstorage=" + store + "|";
  chosen = handler->GetWorkingDirectory(Variant(4), Variant(data), Variant("/Sample"));
  EXPECT_EQ(chosen.ToDisplayString(), store + "/Sample");
  EXPECT_TRUE(fs::is_directory(store + "/Sample"));

  app->classDir = (dir.path() / "classes").string();
  app->flags.clear();
  // The token between the percent signs is replaced by the host's class folder and the third
  // argument is added at the end: <classes> for the token, then /Import, then /x.
  chosen = handler->GetWorkingDirectory(Variant(1), Variant("%{programdata}%/Import"), Variant("/x"));
  EXPECT_EQ(chosen.ToDisplayString(), app->classDir + "/Import/x");

  // A token that is no folder: reported as the rule says, and nothing is returned.
  app->shell->pageHandlesStop = true;
  chosen = handler->GetWorkingDirectory(Variant(1), Variant("%nowhere%/x"), Variant(""));
  // The failure does not reach the caller as an exception: it gets an Empty value, and the reason
  // is found in the shell's error list. Callers have to test for Empty before using the path.
  EXPECT_TRUE(chosen.IsEmpty());
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].message.rfind("Error Source::GetWorkingDirectory::", 0), 0u);
  EXPECT_EQ(app->shell->errors[0].code, 1717);

  // An override whose path cannot be reached ("path not found"): a remote installation on the
  // console works in the default folder; any other start reports it, and so is a file that
  // stands in the way (the folder "already exists") on the console too.
  const std::string blocked = (dir.path() / "a-file").string();
  // An ordinary file where a folder is needed: a sub-folder below it cannot be made, whatever the
  // rights of the user who runs the test.
  std::ofstream(blocked) << "x";
  struct Case {
    std::string override, commandLine;
    // True when the call is to give the default folder without a report, false when it is to give
    // Empty and add one error.
    bool fallsBack;
  } cases[] = {
      {"/proc/benivo-unreachable/sub", "console", true},
      {"/proc/benivo-unreachable/sub", "", false},
      {blocked + "/sub", "console", false},
  };
  // One error is already recorded by the unknown token above, so the count starts from there: it
  // stays at 1 after the first case and rises to 2 and 3 with the other two.
  std::size_t reported = app->shell->errors.size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.override + " " + c.commandLine);
    // Both flags carry their own pair of bars, which is why two bars meet in the middle.
    app->flags = "|remote||userstorage=" + c.override + "|";
    app->commandLine = c.commandLine;
    chosen = handler->GetWorkingDirectory(Variant(4), Variant(data), Variant("/Sample"));
    if (c.fallsBack) {
      EXPECT_EQ(chosen.ToDisplayString(), data);
    } else {
      EXPECT_TRUE(chosen.IsEmpty());
      ++reported;
    }
    EXPECT_EQ(app->shell->errors.size(), reported);
  }
}

TEST_F(ProviderTest, APageCreatesAJetDatabaseWithThreeArguments) {
  // As the new-database page calls it: name, folder and user; the server's arguments left out.
  auto handler = com::MakeObject<ProviderHandler>();
  const std::string folder = dir.path().string() + "/";
  // Called by name through IDispatch, as script does, because only that way can the trailing
  // arguments be left out; a direct C++ call would have to supply them.
  Variant store = com::Call(com::ComPtr<com::IDispatch>(handler), "CreateDataStore", std::string("Friends of Elm Park"),
                            folder, std::string("Ada"));
  const std::string path = com::Get(store, "Path").ToDisplayString();
  // The file name comes from the organisation's name in lower case with hyphens for the spaces and
  // the extension added, directly behind the folder, which therefore is passed with its final
  // separator.
  EXPECT_EQ(path, folder + "friends-of-elm-park.bds");
  EXPECT_TRUE(fs::exists(path));
  com::Call(store, "Disconnect");
  // The same name again is refused and the file is left.
  const auto size = fs::file_size(path);
  app->shell->pageHandlesStop = true;
  EXPECT_THROW(com::Call(com::ComPtr<com::IDispatch>(handler), "CreateDataStore", std::string("Friends of Elm Park"),
                         folder, std::string("Ada")),
               com::ComError);
  // The refused second creation must not have truncated or rebuilt the existing database; an
  // unchanged size is the sign of that.
  EXPECT_EQ(fs::file_size(path), size);
}

// A failed connection to the remembered server database, as the provider describes it: a server
// that never answered, one that refused the login, one without the database.
TEST_F(ProviderTest, AServerConnectionFailureIsNamedForWhatWentWrong) {
  // This text stands in front of each PostgreSQL failure whatever its cause and itself says "does
  // not exist or access is denied", so a classification that searched the whole description for
  // such words would mistake one problem for another.
  constexpr const char* kPrefix = "[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access is denied. (";
  struct Case {
    std::string description;
    ServerProblem problem;
  };
  // FATAL alone decides nothing: a server that is shutting down also answers with it, yet counts
  // as unreachable, while a missing role is a refused login and a missing database is its own
  // problem. The two descriptions without the prefix are SQL Server's own wording and must lead to
  // the same answers.
  const Case cases[] = {
      {std::string(kPrefix) + "connection to server on socket \"/tmp/pg/.s.PGSQL.5432\" failed: No such file or directory)",
       ServerProblem::Unreachable},
      {std::string(kPrefix) + "connection to server at \"db\" (10.0.0.9), port 5432 failed: Connection refused)",
       ServerProblem::Unreachable},
      {std::string(kPrefix) + "could not translate host name \"dbx\" to address: Name or service not known)",
       ServerProblem::Unreachable},
      {std::string(kPrefix) + "connection to server on socket \"/tmp/pg/.s.PGSQL.5432\" failed: FATAL:  the database "
                              "system is shutting down)",
       ServerProblem::Unreachable},
      {std::string(kPrefix) + "connection to server on socket \"/tmp/pg/.s.PGSQL.5432\" failed: FATAL:  role \"nobody\" "
                              "does not exist)",
       ServerProblem::LoginRefused},
      {std::string(kPrefix) + "connection to server at \"db\", port 5432 failed: FATAL:  password authentication "
                              "failed for user \"sa\")",
       ServerProblem::LoginRefused},
      {"Login failed for user 'sa'.", ServerProblem::LoginRefused},
      {std::string(kPrefix) + "connection to server on socket \"/tmp/pg/.s.PGSQL.5432\" failed: FATAL:  database "
                              "\"benivo_park\" does not exist)",
       ServerProblem::NoDatabase},
      {"Cannot open database \"benivo_park\" requested by the login.", ServerProblem::NoDatabase},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(ClassifyServerFailure(c.description), c.problem);
  }
  RememberedDatabase db;
  db.name = "Friends of the Park";
  db.path = "benivo_park";
  db.host = "db.example.org";
  db.username = "sa";
  // Filled in only so that the loop at the end can show that no message repeats it, not even in
  // its protected form.
  db.password = "bvsec1:kept";
  const std::string kept = "\r\n\r\n";
  EXPECT_EQ(ServerProblemMessage(ServerProblem::Unreachable, db),
            "The database server \"db.example.org\" could not be reached, so the Benivo database \"Friends of the Park\" "
            "could not be opened." + kept + "Check the server's name and port, that the server is running and that this "
            "computer can reach it, then open the database again. Nothing was changed: Benivo still remembers the database as it was.");
  EXPECT_EQ(ServerProblemMessage(ServerProblem::LoginRefused, db),
            "The database server \"db.example.org\" refused the login \"sa\" for the Benivo database \"Friends of the "
            "Park\"." + kept + "Give the server login and its password again to open the database. Nothing was changed: "
            "Benivo still remembers the database as it was.");
  // With the name gone the message falls back on the path, so benivo_park appears both as the
  // server's database and as the Benivo database. With no login name, the refusal speaks of this
  // computer's account instead of quoting an empty name.
  db.username.clear();
  db.name.clear();
  const std::string noDatabase = ServerProblemMessage(ServerProblem::NoDatabase, db);
  EXPECT_EQ(noDatabase.rfind("The database server \"db.example.org\" has no database \"benivo_park\", so the Benivo "
                             "database \"benivo_park\" could not be opened.", 0), 0u) << noDatabase;
  EXPECT_NE(ServerProblemMessage(ServerProblem::LoginRefused, db).find("refused this computer's account"),
            std::string::npos);
  for (auto problem : {ServerProblem::Unreachable, ServerProblem::LoginRefused, ServerProblem::NoDatabase})
    EXPECT_EQ(ServerProblemMessage(problem, db).find("bvsec1"), std::string::npos) << "no password in a message";
}

// The provider handler answers its 38 members in their order and nothing besides: the restore
// dialog's work is the services object's (App.Modules.Provider).
TEST_F(ProviderTest, TheProviderHandlerAnswersItsMembersInOrderAndNoOthers) {
  const std::vector<std::string> expected = {
      "Utils", "ForceSignout", "IsRemoteInstallation", "IsConsole", "SetDocumentType", "GetDocumentType",
      "LoadDataStore", "CalculateRowsPerPage", "CreateDataStore", "GetDatabaseList", "GetDatabaseListSQL",
      "CreateDataStoreJet", "CreateDataStoreSQL", "FixDataStoreName", "ValidateDate", "VToSQL",
      "DuplicateErrorOnInsert", "GetXMLInValue", "GetXMLOutValue", "IsUSLocale", "GetSpecialFolderPath",
      "GetComputerName", "FindDatabasePath", "FindBackupPath", "FindRestorePath", "ProtectedInputWindow",
      "ProtectedPhoneSettingsWindow", "CallByNameGet", "CallByNameLet", "CallByNameSet", "GetSettings",
      "GetWorkingDirectory", "GetEmailServiceAuthentication", "SetEmailServiceAuthentication",
      "FileStorageDeleteFile", "FileStorageGetStorageFolder", "ReplaceFiscalYearMacros", "DateFromUSStr"};
  auto handler = com::MakeObject<ProviderHandler>();
  std::vector<std::string> names;
  // The names are read from the dispatch table itself, so the comparison covers order, spelling
  // and number together. A member that is added, moved or renamed has to be changed in the list
  // above as well.
  for (const auto& m : handler->Table().members()) names.push_back(m.name);
  EXPECT_EQ(names, expected);
  auto services = com::MakeObject<ProviderServices>();
  for (const char* restore : {"RestoreDatabase", "CheckRestoreFiles"}) {
    com::DISPID id = 0;
    EXPECT_EQ(handler->GetIDsOfNames(restore, id), com::DISP_E_UNKNOWNNAME) << restore;
    EXPECT_EQ(services->GetIDsOfNames(restore, id), com::S_OK) << restore;
  }
}

// The three file choosers: each filter, extension, starting folder, flags and title; the
// backup's flags ask for an existing file only for a MustExist equal to True (-1), and its
// starting folder is the open database's with ".tds" read as ".tbf" when none is given.
TEST_F(ProviderTest, TheFileChoosersOpenTheSystemDialogAsEachNeeds) {
  // The in-process desktop takes the place of the system's dialogs: each request is recorded and
  // answered by a function, so no window waits for a user.
  win::Desktop desktop;
  win::InProcessUi& ui = *desktop.InProcess();
  ui.fileAnswer = [](const win::FileDialogRequest&) { return std::optional<std::string>("/data/chosen"); };
  // Both default folders derive from this path. The backup chooser replaces the ending wherever it
  // occurs, in the folder as well as in the file, giving /data/old.tbf/Friends.tbf; the restore
  // chooser takes the path unchanged.
  app->document->path = "/data/old.tds/Friends.tds";
  auto handler = com::MakeObject<ProviderHandler>();
  Variant none(""), given("/backups/x.bbf");
  struct Case {
    const char* what;
    std::function<Variant()> choose;
    const char *filter, *extension, *folder;
    // In the backup cases 0x1406 and 0x406 differ by 0x1000, the bit that asks for an existing
    // file. Boolean true and the number -1.0 set it; the number 1, the text "True" and false do
    // not, so the argument is compared by value with -1 and not merely tested for being non-zero.
    win::DWORD flags;
    const char* title;
  } cases[] = {
      {"database", [&] { return handler->FindDatabasePath(); }, "Benivo Database Files (*.bds)", "bds", "", 0x1404,
       "Choose Database File"},
      {"backup that must exist", [&] { return handler->FindBackupPath(Variant(true), none); },
       "Benivo Backup Files (*.bbf)", "bbf", "/data/old.tbf/Friends.tbf", 0x1406, "Choose Backup File"},
      {"backup given 1", [&] { return handler->FindBackupPath(Variant(std::int32_t{1}), given); },
       "Benivo Backup Files (*.bbf)", "bbf", "/backups/x.bbf", 0x406, "Choose Backup File"},
      {"backup given -1 as a number", [&] { return handler->FindBackupPath(Variant(-1.0), given); },
       "Benivo Backup Files (*.bbf)", "bbf", "/backups/x.bbf", 0x1406, "Choose Backup File"},
      {"backup given the text True", [&] { return handler->FindBackupPath(Variant("True"), given); },
       "Benivo Backup Files (*.bbf)", "bbf", "/backups/x.bbf", 0x406, "Choose Backup File"},
      {"backup not needed", [&] { return handler->FindBackupPath(Variant(false), given); },
       "Benivo Backup Files (*.bbf)", "bbf", "/backups/x.bbf", 0x406, "Choose Backup File"},
      {"restore", [&] { return handler->FindRestorePath(none); }, "Benivo Database Files (*.bds)", "bds",
       "/data/old.tds/Friends.tds", 0x404, "Choose Restore File"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.fileDialogs.clear();
    EXPECT_EQ(c.choose().ToDisplayString(), "/data/chosen");
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    const win::FileDialogRequest& r = ui.fileDialogs[0];
    ASSERT_FALSE(r.filters.empty());
    EXPECT_EQ(r.filters[0].first, c.filter);
    EXPECT_EQ(r.defaultExtension, c.extension);
    EXPECT_EQ(r.initialDir, c.folder);
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.title, c.title);
    EXPECT_FALSE(r.save);
  }
  // An answer without a value stands for the user closing the dialog without choosing.
  ui.fileAnswer = [](const win::FileDialogRequest&) { return std::optional<std::string>(); };
  EXPECT_EQ(handler->FindDatabasePath().ToDisplayString(), "") << "a cancelled choice is an empty text";
}

// The remote flag needs its bars but may have other text around them, as in x|remote|y, while the
// console is recognised by its word within the command line. The two answers are independent: the
// last case is remote without being on the console.
TEST_F(ProviderTest, HostFlagTests) {
  auto handler = com::MakeObject<ProviderHandler>();
  struct Case {
    const char* flags;
    const char* commandLine;
    bool remote, console;
  } cases[] = {
      {"", "", false, false},
      {"|remote|", "-console", true, true},
      {"|Remote|", "-Console", false, false},  // exact, letter case included
      {"x|remote|y", "", true, false},
  };
  for (const auto& c : cases) {
    app->flags = c.flags;
    app->commandLine = c.commandLine;
    EXPECT_EQ(handler->IsRemoteInstallation(), c.remote) << c.flags;
    EXPECT_EQ(handler->IsConsole(), c.console) << c.commandLine;
  }
}

TEST_F(ProviderTest, StoredFileIdentifiersMustBeHexDigitsBeforeAnyPathIsBuilt) {
  auto handler = com::MakeObject<ProviderHandler>();
  // The three fail in different ways: a path that climbs out of the folder, hex digits but too few
  // of them, and the full 32 characters with a g at the end. The last one shows that length alone
  // is not enough.
  for (const char* bad : {"../../etc/passwd", "abc", "0123456789abcdef0123456789abcdeg"}) {
    EXPECT_THROW(handler->FileStorageGetStorageFolder(Variant(bad)), com::ComError) << bad;
    EXPECT_THROW(handler->FileStorageDeleteFile(Variant(bad)), com::ComError) << bad;
  }
  // An empty identifier is refused for deletion only: FileStorageGetStorageFolder accepts it and
  // answers with the root of the store, so a deletion that let it through would have no particular
  // file to work on.
  EXPECT_THROW(handler->FileStorageDeleteFile(Variant("")), com::ComError);
}

TEST_F(ProviderTest, StoredFilesLiveBesideTheDatabaseThroughTheFileSystemLibrary) {
  auto handler = com::MakeObject<ProviderHandler>();
  const std::string storage = "0123456789abcdef0123456789abcdef", id = "fedcba9876543210fedcba9876543210";
  auto document = com::MakeObject<FakeDocument>();
  document->settings["file-storage-guid"] = Variant(storage);
  // Only the folder part of this path matters for where the store lies; the database file itself
  // is never made here.
  document->path = (dir.path() / "db.bds").string();
  app->document = document;
  const std::string folder = handler->FileStorageGetStorageFolder(Variant(id)).ToDisplayString();
  EXPECT_EQ(folder.rfind((dir.path() / ("benivo-file-storage-" + storage)).string(), 0), 0u) << folder;
  // Asking for the folder of an identifier creates it, unlike asking for the root. The returned
  // text ends with a separator, which is why the file name can be put directly behind it below.
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  std::ofstream(folder + id + ".dat") << "stored";
  handler->FileStorageDeleteFile(Variant(id));
  EXPECT_FALSE(std::filesystem::exists(folder + id + ".dat"));
  handler->FileStorageDeleteFile(Variant(id));  // a file already gone is no error
}

TEST_F(ProviderTest, TheStoreRootHasNoFinalSeparatorAndIsNotCreated) {
  const std::string storage = "0123456789abcdef0123456789abcdef";
  const std::string server = (dir.path() / "share").string();
  struct Case {
    // The type decides where the root comes from: with 0 it lies beside the database file, with 1
    // under the folder named by the server setting.
    std::int32_t documentType;
    // A separator is added only when the setting does not already end in one, and either kind
    // counts: "share" and "share/" give the same root, while "share\" keeps its backslash and gets
    // no slash after it.
    std::string storagePath;  // the server setting "file-storage-path"
    std::string root;
  } cases[] = {
      {0, "", (dir.path() / ("benivo-file-storage-" + storage)).string()},
      {1, server, server + "/benivo-file-storage-" + storage},
      {1, server + "/", server + "/benivo-file-storage-" + storage},
      {1, server + "\\", server + "\\benivo-file-storage-" + storage},
      {1, "", "/benivo-file-storage-" + storage},  // an empty setting still gets its separator
  };
  for (const auto& c : cases) {
    // A new handler and document for each case, so that neither the type nor the settings of the
    // case before can influence the answer.
    auto handler = com::MakeObject<ProviderHandler>();
    auto document = com::MakeObject<FakeDocument>();
    document->settings["file-storage-guid"] = Variant(storage);
    document->settings["file-storage-path"] = Variant(c.storagePath);
    document->path = (dir.path() / "db.bds").string();
    app->document = document;
    handler->SetDocumentType(Variant(c.documentType));
    EXPECT_EQ(handler->FileStorageGetStorageFolder(Variant("")).ToDisplayString(), c.root) << c.storagePath;
    EXPECT_FALSE(std::filesystem::exists(c.root)) << c.root;
  }
}

TEST_F(ProviderTest, WebAddresses) {
  for (const char* ok : {"http://example.org", "HTTPS://example.org/a?b=c"}) EXPECT_TRUE(IsWebAddress(ok)) << ok;
  for (const char* bad : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "httpx://a", ""})
    EXPECT_FALSE(IsWebAddress(bad)) << bad;
}

// Every "BVD~" file of the temporary folder goes, whoever made it, but a file another running
// instance still uses; sub-folders stay.
TEST_F(ProviderTest, ReleaseServicesDeletesTheTemporaryFilesNoRunningInstanceHolds) {
  FakeHost host;
  const fs::path temp = fs::temp_directory_path();
  // A child that ends at once supplies a process number that was real but no longer runs. It
  // leaves through _exit, so it does not run the exit handlers or flush the output buffers it
  // inherited from the test program.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  // The child must be waited for: until then it remains as a zombie whose number still counts as
  // an existing process, and its file would look as if it were in use.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  struct Case {
    fs::path path;
    // The number between the tilde and the hyphen names the instance that owns a file. Process 1
    // runs as long as the system does, so its file stays. Files of this process, of an ended one
    // or without an owner go, in either letter case; xBVD~ stays because the prefix must open the
    // name.
    bool kept;
  } cases[] = {
      {temp / (TemporaryFilePrefix() + "report.rtf"), false},
      {temp / ("BVD~" + std::to_string(ended) + "-report.rtf"), false},  // its instance has ended
      {temp / "BVD~report.rtf", false},
      {temp / "bvd~0042.tmp", false},
      {temp / "BVD~1-report.rtf", true},  // a running process's
      {temp / ("xBVD~" + std::to_string(::getpid()) + "-report.rtf"), true},
  };
  for (const auto& c : cases) std::ofstream(c.path) << "x";
  // The folder carries the prefix and this process's own number, just like a file that is deleted,
  // so being a folder is the only thing that keeps it.
  const fs::path folder = temp / ("BVD~" + std::to_string(::getpid()) + "-folder");
  fs::create_directory(folder);
  host.app->fakeSecurity->currentUser = com::MakeObject<hostdouble::User>();
  host.app->modules->Register("Sievra", com::ComPtr<com::IDispatch>(com::MakeObject<testing_support::Fake>("Sievra")));
  InstallCoreParts();
  com::MakeObject<ProviderServices>()->ReleaseServices();
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(c.path), c.kept) << c.path;
    // Clears away what was meant to stay, or stayed wrongly, since the system's temporary folder
    // is shared with other programs; removing a file that is already gone is no error.
    fs::remove(c.path);
  }
  EXPECT_TRUE(fs::is_directory(folder));
  fs::remove(folder);
}

TEST_F(ProviderTest, TheServicesAreMadeOnceAndSharedByName) {
  InstallCoreParts();  // as the provider does when it is made
  auto services = com::MakeObject<ProviderServices>();
  for (const char* name : {"History", "AttributeManage", "CustomFields", "DefaultValues"}) {
    SCOPED_TRACE(name);
    com::Variant first = com::Get(services, name);
    ASSERT_TRUE(first.IsObject());
    // Each name is looked up twice and the raw pointers compared: an equal pointer means the
    // second request found the object made by the first, so state held in a service is seen by
    // whoever asks for it by that name.
    EXPECT_EQ(com::Get(services, name).RawDispatch(), first.RawDispatch());
  }
}

}  // namespace
}  // namespace benivo::testcore
