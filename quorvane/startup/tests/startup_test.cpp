// Start-up and shutdown in process: configuration from the INI file or the registry, the
// provider's application information and the host's defaults, the error report, the
// registration switches, and the release order.
#include "startup/Application.h"
#include "startup/GlobalObjects.h"
#include "state/HostConfig.h"
#include "startup/HostStartup.h"
#include "HostTestSupport.h"
#include "model/ModuleRegistry.h"
#include "shell/ShellObject.h"
#include "state/SplashWindow.h"
#include "com/late.h"
#include "com/registry.h"
#include "quorvane/interfaces.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/desktop.h"
#include "win/window.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvane::testing {
namespace {

// An object where the provider should answer a text.
class Plain : public com::Object {};

// Tests here drive InitializeApplication and stop where it returns, so no shell window is opened
// and no message loop runs. A test that needs the provider's StartApplication or the modules'
// Initialize, which RunApplication would call next, calls them itself on Host().
class StartupTest : public HostFixture {
 protected:
  // Answers what InitializeApplication answers: S_OK to go on, 1 for a run that ends early without
  // error, or a failure. The empty default matters, because only an empty command line can bring
  // up the splash.
  com::HRESULT Start(const std::string& commandLine = "") {
    return InitializeApplication({ProgramPath(), commandLine});
  }
  std::string AppFolder() const { return (root_ / "app").string(); }
  // Writes the settings the configuration falls back to when there is no INI file. An ASSERT that
  // fails in here leaves this helper only; the calling test runs on and shows the loss at its own
  // check of Start.
  void WriteFallbackKey() const {
    win::ScopedKey key, provider;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, "QUORVANE.quorvane", win::KEY_ALL_ACCESS, key.Out()), 0);
    win::RegSetString(key.Get(), "Name", "Benivo");
    // EnforceSingleInstance registers the host under this name, so the process id keeps two test
    // processes running at once from taking each other for a second instance, which would turn
    // S_OK into 1.
    win::RegSetString(key.Get(), "AppClass", "QuorvaneTest.Registry" + std::to_string(win::GetCurrentProcessId()));
    win::RegSetString(key.Get(), "AppId", "{6A1F3C20-8B44-4D7E-9A51-2C0E7D3B4F10}");
    win::RegSetString(key.Get(), "CLSID", "{6A1F3C20-8B44-4D7E-9A51-2C0E7D3B4F11}");
    ASSERT_EQ(win::RegCreateKeyEx(key.Get(), "Provider", win::KEY_ALL_ACCESS, provider.Out()), 0);
    win::RegSetString(provider.Get(), "", hostdoubles::kProviderProgId);
    win::RegSetString(provider.Get(), "Server", "(local)");
  }
};

// InitializeApplication opens the mask fully, then reading the INI replaces it with 32 before the
// first of its own trace lines. With 32 the MODULE line passes and the APP line does not, which
// shows both that the value was read and that it came into force in time.
TEST_F(StartupTest, WithTheIniFileTheTraceMaskApplies) {
  WriteIni(StandardIni("32"));
  ASSERT_EQ(Start(), com::S_OK) << ErrorReportText();
  EXPECT_TRUE(Traced("QUORVANE:MODULE:Created module: provider"));
  EXPECT_FALSE(Traced("QUORVANE:APP:Loading provider")) << "only MODULE lines after the configuration is read";
  EXPECT_TRUE(Host().config.fromIni);
  EXPECT_EQ(Host().appName, "Benivo");
  EXPECT_EQ(Host().defaultStartPage, "quorvane://provider/startpage");
  // Nobody has called Initialize on the module registry at this point, so this log line can only
  // come from the start itself. The other modules wait for that later call.
  EXPECT_NE(LogIndex("module provider: Initialize"), -1) << "the provider module is initialized at once";
}

// The check is on the whole trace, so it also covers the short stretch at the beginning when the
// mask is fully open: nothing may be written between that moment and the reading of the INI.
TEST_F(StartupTest, AnIniWithoutTraceWritesNothingAfterReadingIt) {
  WriteIni(StandardIni());
  ASSERT_EQ(Start(), com::S_OK);
  EXPECT_TRUE(trace_.empty());
}

// Finding no configuration is no failure of ReadContainerInformation: it succeeds with
// config.found unset, and InitializeApplication turns that into E_FAIL further down. The
// registration switches are looked at between the two, so the same empty machine answers 1 to
// them.
TEST_F(StartupTest, WithoutIniOrRegistryTheStartFails) {
  EXPECT_EQ(Start(), com::E_FAIL);
  EXPECT_NE(ErrorReportText().find("Container information was not found [Fatal]. \r\n"), std::string::npos);
  EXPECT_EQ(Start("-regserver"), 1) << "registration without information succeeds and does nothing";
  EXPECT_EQ(Start("/unregserver"), 1);
}

// An INI file that is there but cannot be read is reported as such, not as missing keys. The
// start runs in a child without the superuser's rights, which read any file.
TEST_F(StartupTest, AnUnreadableIniIsReportedAsUnreadable) {
  // The file is written whole and correct first, so that its mode is the only thing that can make
  // the start fail.
  WriteIni(StandardIni());
  const std::string ini = AppFolder() + "/quorvane.ini";
  ASSERT_EQ(::chmod(ini.c_str(), 0), 0);
  // The child starts the host in its own copy of the process, so the rights it gives up, the host
  // state and the error report never reach the parent. It leaves through _exit, which runs no
  // destructors or exit handlers, and hands its verdict back as the exit status.
  pid_t child = ::fork();
  if (child == 0) {
    // The group has to go first: once setuid has given up the superuser, setgid would be refused.
    // A user who is not the superuser skips both calls, since mode 0 already stops the read.
    // Status 3 tells a failed change of rights from status 1, a wrong report.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    // A start that succeeds gives an empty text here, in which the expected message is not found,
    // so the child ends with 1 and an unexpected success counts as a failed test.
    const std::string report = com::Failed(Start()) ? ErrorReportText() : std::string();
    ::_exit(report.find("The configuration file '" + ini + "' cannot be read") != std::string::npos &&
                    report.find("is not registered") == std::string::npos
                ? 0
                : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod(ini.c_str(), 0644);
  // WIFEXITED comes first because WEXITSTATUS means something only for a child that ended by
  // itself; one killed by a signal fails here too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// No INI means nothing narrows the mask InitializeApplication set at the beginning, so APP and
// PROVIDER lines both come through. Compare the INI run with mask 32, where the same APP line is
// missing.
TEST_F(StartupTest, TheRegistryFallbackTracesEverything) {
  WriteFallbackKey();
  ASSERT_EQ(Start(), com::S_OK) << ErrorReportText();
  EXPECT_FALSE(Host().config.fromIni);
  EXPECT_TRUE(Traced("QUORVANE:APP:Loading provider"));
  EXPECT_TRUE(Traced("QUORVANE:PROVIDER:Calls to GetApplicationInfo succeeded"));
}

// The INI has a Name but no AppClass. The report then holds two messages for one failure: the
// reader's own, naming the key, and the one InitializeApplication adds for the step.
TEST_F(StartupTest, AMissingRequiredKeyIsReported) {
  WriteIni("[Application]\nName=Benivo\n");
  EXPECT_TRUE(com::Failed(Start()));
  EXPECT_NE(ErrorReportText().find("Container appclass is not registered."), std::string::npos);
  EXPECT_NE(ErrorReportText().find("Failed to retrieve container information"), std::string::npos);
}

TEST_F(StartupTest, TheHostsDefaultsFillWhatTheProviderDoesNotAnswer) {
  WriteIni(StandardIni());
  auto& script = hostdoubles::CurrentScript();
  script.noSecurityProvider = true;
  // An empty variant stands for a provider that answers the call but has nothing to say. The host
  // must then use its own value rather than fail, unlike an answer of the wrong type.
  for (auto item : {appName, appDefaultStartPage, appProviderModule}) script.info[item] = com::Variant();
  ASSERT_EQ(Start(), com::S_OK) << ErrorReportText();
  HostState& h = Host();
  EXPECT_TRUE(h.defaultSecurityProvider);
  EXPECT_EQ(h.appDirectory, AppFolder());
  EXPECT_EQ(h.debugDirectory, AppFolder() + "/Debug");
  EXPECT_EQ(h.themeDirectory, AppFolder() + "/Theme");
  EXPECT_EQ(h.defaultStartPage, "quorvane://startpage");
  EXPECT_EQ(h.iconWindow, 109);
  EXPECT_EQ(h.iconNotify1, 109);
  EXPECT_EQ(h.iconNotify2, 109);
  // Without a provider module the start still succeeds, and the registry object exists with
  // nothing in it, so callers may use host.modules without a module being there.
  EXPECT_EQ(h.modules->Count(), 0);
}

// Automation's true is -1, not 1. The boolean true and the integer -1 in 16 or 32 bits delay the
// window; the integer 1 and the text "yes" do not, and neither is an error.
TEST_F(StartupTest, OnlyTheAutomationTrueDelaysTheWindow) {
  const struct {
    com::Variant value;
    bool delayed;
  } cases[] = {{com::Variant(true), true},           {com::Variant(std::int32_t{-1}), true},
               {com::Variant(std::int16_t{-1}), true}, {com::Variant(std::int32_t{1}), false},
               {com::Variant(false), false},          {com::Variant("yes"), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.ToDisplayString());
    // Each case is a fresh start in the same process, so the host, the report and the doubles are
    // put back first. The script is changed only after hostdoubles::Reset, which would otherwise
    // undo the change.
    ResetHost();
    ClearErrorReport();
    hostdoubles::Reset();
    WriteIni(StandardIni());
    hostdoubles::CurrentScript().info[appDelayWindowDisplay] = c.value;
    ASSERT_EQ(Start(), com::S_OK) << ErrorReportText();
    EXPECT_EQ(Host().delayWindowDisplay, c.delayed);
    // The name stays registered until it is revoked. Left alone, the next case would find it
    // taken, EnforceSingleInstance would answer 1 and the check for S_OK would fail. The cookie is
    // read before the next ResetHost clears the host.
    if (Host().runningObjectRegistered) win::RevokeRunningObject(Host().runningObjectCookie);
  }
}

// The start shows the splash only for an empty command line and only when the program's
// bitmap is there: a missing file never makes a window.
TEST_F(StartupTest, TheSplashShowsForAnEmptyCommandLineWhenItsBitmapIsThere) {
  const struct {
    bool bitmap;
    const char* commandLine;
    bool shown;
  } cases[] = {{true, "", true}, {false, "", false}, {true, "letter.txt", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bitmap ? "bitmap" : "no bitmap") + ", command line '" + c.commandLine + "'");
    ResetHost();
    ClearErrorReport();
    hostdoubles::Reset();
    WriteIni(StandardIni());
    // The first case leaves its bitmap behind, and the second needs it gone. Removing a file that
    // is not there is no error, so the first case passes this line as well.
    std::filesystem::remove(root_ / "app/quorvane.bmp");
    if (c.bitmap) WriteSplashBitmap(4, 2);
    ASSERT_EQ(Start(c.commandLine), com::S_OK) << ErrorReportText();
    EXPECT_EQ(win::IsWindow(SplashWindow::Instance().window()), c.shown);
    // The splash is one object for the whole process. Unless it is closed here, the window of the
    // first case would still be there when the second expects none.
    SplashWindow::Instance().Close();
    if (Host().runningObjectRegistered) win::RevokeRunningObject(Host().runningObjectCookie);
  }
}

// Relative folders are taken from the program folder, not from the current directory. In the INI
// `.\data\` becomes the program folder plus /data, with its backslashes turned and the last
// separator dropped; the provider's ../Cache/1033/ climbs out of app and ends beside it.
TEST_F(StartupTest, RelativeFoldersBecomeAbsolute) {
  WriteIni(StandardIni() + "ApplicationDirectory=.\\data\\\n");
  hostdoubles::CurrentScript().info[appDebugDirectory] = com::Variant("../Cache/1033/");
  ASSERT_EQ(Start(), com::S_OK) << ErrorReportText();
  EXPECT_EQ(Host().appDirectory, AppFolder() + "/data");
  EXPECT_EQ(Host().debugDirectory, (root_ / "Cache/1033").string());
}

TEST_F(StartupTest, ProviderFailuresNameTheItem) {
  // Each row bends one answer of an otherwise working provider and names the text the report must
  // contain. The lambdas capture nothing, so they fit a plain function pointer. The numeric rows
  // show that a value of the right type can still fail: 70000 is too large for an icon id and
  // negative values are too small, and both are reported as an overflow under the item's name.
  struct Case {
    void (*script)(hostdoubles::Script&);
    const char* message;
  } cases[] = {
      {[](hostdoubles::Script& s) { s.noDocumentProvider = true; }, "Application info type mismatch: appDocumentProvider"},
      {[](hostdoubles::Script& s) { s.info[appName] = com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<Plain>())); },
       "Application info type mismatch: appName"},
      {[](hostdoubles::Script& s) { s.info[appProviderModule] = com::Variant("QuorvaneTest.DonorModule"); },
       "Failed to get provider module"},
      {[](hostdoubles::Script& s) { s.info[appIconWindow] = com::Variant(std::int32_t{70000}); },
       "Application info type mismatch: appIconWindow [Overflow]. "},
      {[](hostdoubles::Script& s) { s.info[appIconNotify2] = com::Variant(std::int32_t{-1}); },
       "Application info type mismatch: appIconNotify2 [Overflow]. "},
      {[](hostdoubles::Script& s) { s.info[appResourceInstance] = com::Variant(std::int32_t{-5}); },
       "Application info type mismatch: appResourceInstance [Overflow]. "},
  };
  for (const auto& c : cases) {
    ResetHost();
    ClearErrorReport();
    hostdoubles::Reset();
    WriteIni(StandardIni());
    c.script(hostdoubles::CurrentScript());
    EXPECT_TRUE(com::Failed(Start())) << c.message;
    EXPECT_NE(ErrorReportText().find(c.message), std::string::npos) << ErrorReportText();
    // The running-object name is taken before the provider is loaded, so a start that fails at the
    // provider still holds it. The flag is tested because a start that failed sooner would have no
    // cookie to give back.
    if (Host().runningObjectRegistered) win::RevokeRunningObject(Host().runningObjectCookie);
  }
}

// While the program folder's libraries load, the desktop's own loop turns once after each of
// them, whether it loaded or not (a web process started before waits on that loop).
TEST_F(StartupTest, TheDesktopsLoopTurnsAfterEachLibraryOfTheProgramFolder) {
  WriteIni(StandardIni());
  // The full start comes first because LoadResourceLibrary reads the program folder and the INI
  // path from the host's configuration.
  ASSERT_EQ(Start(), com::S_OK) << ErrorReportText();
  // Written only after the start, so the start's own pass over the folder does not meet them. They
  // cannot be loaded, which makes them the proof that a failed library turns the loop too.
  for (const char* name : {"a-broken.so", "b-broken.so"}) std::ofstream(root_ / "app" / name) << "not a library";
  int libraries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "app"))
    if (entry.path().extension() == ".so") ++libraries;
  // Stands in for the desktop's loop: Wait returns at once and counts, so the number of turns can
  // be compared with the number of files without any real waiting.
  struct CountingLoop final : win::EventLoop {
    int turns = 0;
    void Wait(std::optional<std::uint64_t>) override { ++turns; }
    void Wake() override {}
  } loop;
  desktop_->SetEventLoop(&loop);
  const com::HRESULT hr = LoadResourceLibrary();
  // The desktop keeps only a pointer to this local object, so it must let go of it before the test
  // returns.
  desktop_->SetEventLoop(nullptr);
  EXPECT_EQ(hr, com::S_OK);
  EXPECT_EQ(loop.turns, libraries);
  // Two broken files and at least one real library. Without this floor the equality above could
  // hold for a folder with hardly anything in it and prove little.
  EXPECT_GE(libraries, 3);
}

// The UI library is loaded from the program folder, else from its build folder beside the
// program's; without it the start fails before the host's classes are registered.
TEST_F(StartupTest, TheStartNeedsItsUiLibrary) {
  namespace fs = std::filesystem;
  // Two steps speak here. LoadResourceLibrary sets the last error before it reports, so its line
  // carries the system's text; InitializeApplication then adds its own line for the E_FAIL it
  // received, shown as Fatal.
  const std::string notFound =
      "LoadLibrary failed [The specified module could not be found.]. \r\n"
      "Failed to load resource library: qvapui.dll [Fatal]. \r\n";
  struct Case {
    const char* name;
    void (*arrange)(const fs::path& library, const fs::path& root);
    com::HRESULT expected;
  } cases[] = {
      {"beside the program", [](const fs::path&, const fs::path&) {}, com::S_OK},
      {"in its build folder",
       [](const fs::path& library, const fs::path& root) {
         // The second path tried is the program folder followed by ../qvapui/, which for root/app
         // leads to root/qvapui.
         fs::create_directories(root / "qvapui");
         fs::rename(library, root / "qvapui" / library.filename());
       },
       com::S_OK},
      {"missing", [](const fs::path& library, const fs::path&) { fs::remove(library); }, com::E_FAIL},
      {"not a library",
       [](const fs::path& library, const fs::path&) {
         // The library is a symbolic link to the built one. It has to be removed before the file
         // is written, because opening the link for writing would empty the real library behind it
         // and spoil the later tests.
         fs::remove(library);
         std::ofstream(library) << "not a library";
       },
       com::E_FAIL},
  };
  // Each case has a program folder of its own: the loader answers a path it loaded before
  // without looking at the file again.
  const fs::path target = fs::read_symlink(UiLibraryPath());
  int number = 0;
  for (const auto& c : cases) {
    ResetHost();
    ClearErrorReport();
    hostdoubles::Reset();
    const fs::path root = root_ / ("case" + std::to_string(number++));
    fs::create_directories(root / "app");
    const fs::path library = root / "app" / target.filename();
    fs::create_symlink(target, library);
    std::ofstream(root / "app/quorvane.ini") << StandardIni();
    c.arrange(library, root);
    // Start would use the fixture's program path, so the call is made directly with the path of
    // this case's folder. The program file itself need not exist.
    EXPECT_EQ(InitializeApplication({(root / "app/quorvane").string(), ""}), c.expected) << c.name;
    if (c.expected == com::S_OK) {
      EXPECT_EQ(ErrorReportText(), "") << c.name;
      EXPECT_TRUE(com::ClassRegistry::Instance().IsRegistered("QUORVANE.Flatmenu.1")) << c.name;
    } else {
      EXPECT_EQ(ErrorReportText(), notFound) << c.name;
      EXPECT_FALSE(Host().runningObjectRegistered) << c.name << ": the start stops before the COM server";
    }
    if (Host().runningObjectRegistered) win::RevokeRunningObject(Host().runningObjectCookie);
  }
}

// The access rights: the configuration file that opens for writing, the AppId key, the
// installer's elevation policy under both roots (all three values), and the superuser.
TEST_F(StartupTest, AccessRightsFollowWhatTheUserMayChange) {
  const char* policy = "Software\\Policies\\Microsoft\\Windows\\Installer";
  // Creates the policy key under the given root and sets each named value to 1. Values not named
  // stay absent, which is what the rows with an incomplete policy rely on.
  auto setPolicy = [&](win::HKEY root, std::initializer_list<const char*> names) {
    win::ScopedKey key;
    ASSERT_EQ(win::RegCreateKeyEx(root, policy, win::KEY_ALL_ACCESS, key.Out()), 0);
    for (const char* name : names) win::RegSetDword(key.Get(), name, 1);
  };
  // The elevated right needs AlwaysInstallElevated under both roots and AllowLockdownPatch under
  // the machine's. The fifth row lacks the patch value and the sixth the user's half, so neither
  // gets it; the sixth also shows that the file and registry rights add up as bits.
  struct Case {
    bool ini, appId;
    std::initializer_list<const char*> machinePolicy, userPolicy;
    std::int32_t expected;
  } cases[] = {
      {false, false, {}, {}, accessNone},
      {true, false, {}, {}, accessFile},
      {false, true, {}, {}, accessRegistry},
      {false, false, {"AlwaysInstallElevated", "AllowLockdownPatch"}, {"AlwaysInstallElevated"}, accessElevated},
      {false, false, {"AlwaysInstallElevated"}, {"AlwaysInstallElevated"}, accessNone},
      {true, true, {"AlwaysInstallElevated", "AllowLockdownPatch"}, {}, accessFile | accessRegistry},
  };
  // The tests may run as the superuser, who has one more right in every row. It is worked out once
  // and joined to each expected value.
  const std::int32_t admin = IsAdministrator() ? accessAdmin : accessNone;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(number++);
    // Whatever the row before set up is cleared before this one is arranged. A key that is not
    // there yet makes the delete fail, which does not matter here.
    for (win::HKEY root : {win::HKEY_LOCAL_MACHINE, win::HKEY_CURRENT_USER}) win::RegDeleteTree(root, policy);
    win::RegDeleteTree(win::HKEY_CLASSES_ROOT, "AppId");
    std::filesystem::remove(root_ / "app/quorvane.ini");
    if (c.ini) WriteIni(StandardIni());
    if (c.appId) {
      win::ScopedKey key;
      ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, "AppId", win::KEY_ALL_ACCESS, key.Out()), 0);
    }
    // An empty list must not even create the policy key, so the helper is not called for it.
    if (c.machinePolicy.size()) setPolicy(win::HKEY_LOCAL_MACHINE, c.machinePolicy);
    if (c.userPolicy.size()) setPolicy(win::HKEY_CURRENT_USER, c.userPolicy);
    ResetHost();
    // Only the two steps under test run, in the order the start uses them: the access check looks
    // for the INI file through the paths set here. The configuration is never read.
    ASSERT_EQ(InitializePathVariables(ProgramPath()), com::S_OK);
    EXPECT_EQ(CheckAccessRights(), com::S_OK);
    EXPECT_EQ(Host().accessRights, c.expected | admin);
  }
}

// The INI's script debugger switch writes the two values into keys that are there already.
TEST_F(StartupTest, EnableDebuggingSwitchesTheScriptDebugger) {
  const char* settingsKey = "Software\\Microsoft\\Windows Script\\Settings";
  const char* mainKey = "Software\\Microsoft\\Internet Explorer\\Main";
  // Only the word true, in any case, turns debugging on, and it writes two opposite values:
  // JITDebug 1 with Disable Script Debugger "no". The text "1" counts as off and gives 0 and
  // "yes". The word ignore or a missing setting leaves both values unwritten, and where the keys
  // are absent even true writes nothing.
  struct Case {
    const char* setting;
    bool keysThere;
    std::optional<win::DWORD> jitDebug;
    std::optional<std::string> disable;
  } cases[] = {
      {"TRUE", true, 1u, "no"},
      {"1", true, 0u, "yes"},
      {"false", true, 0u, "yes"},
      {"IgNoRe", true, std::nullopt, std::nullopt},
      {nullptr, true, std::nullopt, std::nullopt},
      {"true", false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string name = c.setting ? c.setting : "(none)";
    for (const char* path : {settingsKey, mainKey}) {
      win::RegDeleteTree(win::HKEY_CURRENT_USER, path);
      win::ScopedKey key;
      if (c.keysThere) ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CURRENT_USER, path, win::KEY_ALL_ACCESS, key.Out()), 0);
    }
    ResetHost();
    ClearErrorReport();
    hostdoubles::Reset();
    std::string ini = StandardIni();
    // The line goes in just before the [Provider] heading, so it belongs to the section above it;
    // appended at the end it would land in the file's last section.
    if (c.setting) ini.insert(ini.find("[Provider]"), std::string("EnableDebugging=") + c.setting + "\n");
    WriteIni(ini);
    ASSERT_EQ(Start(), com::S_OK) << name << ErrorReportText();
    win::ScopedKey settings, main;
    // Opening, unlike creating, fails on a missing key, so it can tell whether the start made one.
    const bool settingsThere =
        win::RegOpenKeyEx(win::HKEY_CURRENT_USER, settingsKey, 0, win::KEY_READ, settings.Out()) == win::ERROR_SUCCESS;
    const bool mainThere =
        win::RegOpenKeyEx(win::HKEY_CURRENT_USER, mainKey, 0, win::KEY_READ, main.Out()) == win::ERROR_SUCCESS;
    EXPECT_EQ(settingsThere && mainThere, c.keysThere) << name << ": the keys are never made";
    // The value is read only through a key that did open; otherwise an absent value stands in,
    // which is what the row without keys expects.
    EXPECT_EQ(settingsThere ? win::RegGetDword(settings.Get(), "JITDebug") : std::nullopt, c.jitDebug) << name;
    EXPECT_EQ(mainThere ? win::RegGetString(main.Get(), "Disable Script Debugger") : std::nullopt, c.disable) << name;
    if (Host().runningObjectRegistered) win::RevokeRunningObject(Host().runningObjectCookie);
  }
}

// ReportError hands its code back so callers can return it directly. S_FALSE is a success code, so
// passing it on would hide the failure; it comes back as E_UNEXPECTED. The report keeps the oldest
// message first, and only the first two are compared. The report is shared by the process, so it
// is cleared on both sides.
TEST(ErrorReport, FailuresChainInTheReport) {
  ClearErrorReport();
  EXPECT_EQ(ReportError("first", com::E_FAIL), com::E_FAIL);
  EXPECT_EQ(ReportError("second", com::E_INVALIDARG), com::E_INVALIDARG);
  EXPECT_EQ(ReportError("third", com::S_FALSE), com::E_UNEXPECTED);
  std::string expected = "first [Fatal]. \r\nsecond [The parameter is incorrect.]. \r\n";
  EXPECT_EQ(ErrorReportText().substr(0, expected.size()), expected);
  ClearErrorReport();
}

// The first character is dropped whatever it is, and the next word is compared without regard to
// case. So "-REGSERVER" gives regserver, while a bare "regserver" loses its r and matches nothing.
// The answer is in lower case because InitializeApplication compares it exactly.
TEST(RegistrationSwitch, OneLeadingCharacterIsPassedOver) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"-REGSERVER", "regserver"}, {"/regserver trailing", "regserver"}, {"-unregserver", "unregserver"},
      {"regserver", ""},           {"", ""},                             {"-embedding", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RegistrationSwitch(c.line), c.expected) << c.line;
}

TEST_F(StartupTest, VersionAndServerAreKeptInTheIni) {
  WriteIni(StandardIni());
  ASSERT_EQ(Start(), com::S_OK);
  com::Variant app(Host().application);
  // Before anything is put, the INI holds no version, and asking for it is a failure rather than
  // an empty text.
  EXPECT_EQ(static_cast<Application*>(Host().application.get())->Version().hr, com::E_UNEXPECTED);
  com::Put(app, "Version", "1.12.3");
  com::Put(app, "Server", "db-host");
  EXPECT_EQ(com::Get(app, "Version").ToString(), "1.12.3");
  EXPECT_EQ(com::Get(app, "Server").ToString(), "db-host");
  // Read straight from the file, past the object, to show that the put reached the INI's
  // [Provider] section and not just memory.
  EXPECT_EQ(win::GetPrivateProfileString("Provider", "Server", "", 100, Host().config.iniPath), "db-host");
}

// Every creatable class of the host has a class object once the start has registered them;
// an object made that way stands alone and leaves the running shell as it was.
TEST_F(StartupTest, EveryCreatableHostClassCanBeMadeByItsClassObject) {
  WriteIni(StandardIni());
  ASSERT_EQ(Start(), com::S_OK) << ErrorReportText();
  const char* classes[] = {"Quorvane.WebpanelHandler.1", "Quorvane.Document.1", "Quorvane.Security.1",
                           "Quorvane.Shell.1", "Quorvane.Panel.1", "Quorvane.Session.1", "Quorvane.Dialog.1",
                           "Quorvane.Toolbar.1", "Quorvane.ToolbarButton.1", "Quorvane.ToolbarButtons.1",
                           "Quorvane.StartPage.1", "Quorvane.StartPageWidget.1", "Quorvane.StartPageWidgets.1",
                           "Quorvane.QueryString.1", "Quorvane.Stringlist.1", "Quorvane.UserPanel.1",
                           "Quorvane.Preferences.1", "Quorvane.Module.1", "Quorvane.Modules.1",
                           "Quorvane.ModuleContext.1", "Quorvane.Help.1", "Quorvane.TrayIcon.1",
                           "Quorvane.Notification.1", "Quorvane.Notifications.1", "Quorvane.Message.1",
                           "Quorvane.MessageQueue.1", "Quorvane.Messages.1", "Quorvane.Window.1",
                           "Quorvane.Windows.1", "Quorvane.SecurityProvider.1", "Quorvane.SettingProvider.1",
                           "Quorvane.User.1", "Quorvane.Users.1", "Quorvane.Task.1", "Quorvane.Tasks.1",
                           "Quorvane.Identities.1", "Quorvane.Error.1", "Quorvane.Action.1", "Quorvane.Actions.1",
                           "Quorvane.Proxy.1", "Quorvane.Utils.1", "Quorvane.MenuItem.1", "Quorvane.SubPanel.1",
                           "Quorvane.SubPanels.1", "Quorvane.KeyEvent.1"};
  // The list includes the shell's own class, so the pointer is noted before the loop: a shell made
  // by its class object must not take the place of the host's.
  const Shell* shell = Host().shellObject.get();
  for (const char* progId : classes) {
    com::ComPtr<com::IUnknown> made;
    EXPECT_EQ(com::ClassRegistry::Instance().CreateInstance(progId, made), com::S_OK) << progId;
    EXPECT_TRUE(made && made.As<com::IDispatch>()) << progId;
  }
  EXPECT_EQ(Host().shellObject.get(), shell);
}

// The double's Initialized turns true once it has been handed the application, and both ways to an
// object must do that: App.CreateObject with a class name and the Utils object's FileSystem. An
// unknown class comes back as a failed result.
TEST_F(StartupTest, CreateObjectHandsTheApplicationToOnInitialize) {
  WriteIni(StandardIni());
  ASSERT_EQ(Start(), com::S_OK);
  com::Variant app(Host().application);
  com::Variant fs = com::Call(app, "CreateObject", hostdoubles::kFileSystemProgId);
  EXPECT_TRUE(com::Get(fs, "Initialized").ToBool());
  com::Variant viaUtils = com::Get(com::Get(app, "Utils"), "FileSystem");
  EXPECT_TRUE(com::Get(viaUtils, "Initialized").ToBool());
  EXPECT_TRUE(com::Failed(static_cast<Application*>(Host().application.get())->CreateObject("No.Such.Class").hr));
}

// App.Provider is the provider's handler as an object: nothing answered is unexpected, a value
// of another kind fails as its conversion does.
TEST_F(StartupTest, TheProviderMemberConvertsTheHandlerAnswer) {
  WriteIni(StandardIni());
  ASSERT_EQ(Start(), com::S_OK);
  auto* app = static_cast<Application*>(Host().application.get());
  const struct {
    com::Variant answer;
    com::HRESULT expected;
  } cases[] = {{com::Variant(), com::E_UNEXPECTED},
               {com::Variant::Nothing(), com::E_UNEXPECTED},
               {com::Variant("handler"), com::DISP_E_TYPEMISMATCH},
               {com::Variant(Host().application), com::S_OK}};
  for (const auto& c : cases) {
    // The answer is changed after the start and takes effect at the next call, so the member asks
    // the provider each time instead of keeping what it got.
    hostdoubles::CurrentScript().info[appProviderHandler] = c.answer;
    const auto got = app->Provider();
    EXPECT_EQ(got.hr, c.expected) << c.answer.ToDisplayString();
    EXPECT_EQ(got.value.get() != nullptr, c.expected == com::S_OK);
  }
  // The last answer is the application itself. Taking it out keeps the script from holding a
  // reference to it beyond this test.
  hostdoubles::CurrentScript().info.erase(appProviderHandler);
}

TEST_F(StartupTest, ShutdownTerminatesModulesThenReleasesProviders) {
  // 4294967295 is all 32 bits set, so the release steps checked further down are traced; with the
  // plain INI they would leave no lines.
  WriteIni(StandardIni("4294967295"));
  ASSERT_EQ(Start(), com::S_OK);
  ASSERT_EQ(Host().provider->StartApplication(Host().application.get()), com::S_OK);
  ASSERT_EQ(Host().modules->Initialize().hr, com::S_OK);
  ASSERT_EQ(ReleaseApplication(), com::S_OK) << ErrorReportText();
  int provider = LogIndex("provider: released");
  ASSERT_NE(provider, -1);
  // Modules may still call the provider while they terminate, so each Terminate must come before
  // the provider's release in the log. The -1 check comes first, since a missing entry would
  // otherwise count as an early one.
  for (const char* m : {"module donor: Terminate", "module events: Terminate", "module provider: Terminate"}) {
    ASSERT_NE(LogIndex(m), -1) << m;
    EXPECT_LT(LogIndex(m), provider) << m;
  }
  EXPECT_LT(LogIndex("module donor: released"), provider);
  // Collects the release steps from the trace. "QUORVANE:APP:" is 13 characters long, so cutting
  // at 13 leaves the text from "Releasing" on.
  std::vector<std::string> steps;
  for (const auto& l : TraceLines())
    if (l.rfind("QUORVANE:APP:Releasing", 0) == 0) steps.push_back(l.substr(13));
  // The exact reverse of the start, which loads resources, COM app, identities, provider, objects
  // and modules, so each part goes while what it was built on is still there.
  EXPECT_EQ(steps, (std::vector<std::string>{"Releasing modules", "Releasing objects", "Releasing provider",
                                             "Releasing identities", "Releasing COM app", "Releasing resources"}));
  EXPECT_FALSE(Host().initialized);
  // The first release cleared the initialized flag, so a second one is refused instead of running
  // the steps again.
  EXPECT_EQ(ReleaseApplication(), com::E_UNEXPECTED);
}

TEST_F(StartupTest, AProviderThatRefusesToStopKeepsTheApplication) {
  WriteIni(StandardIni("4294967295"));
  ASSERT_EQ(Start(), com::S_OK);
  // S_FALSE is not a failure by com::Failed, yet it counts as a refusal here. The host keeps its
  // one reference and stays initialized, so the same Stop can be tried again once the provider
  // agrees.
  hostdoubles::CurrentScript().stopApplication = com::S_FALSE;
  com::Call(com::Variant(Host().application), "Stop");
  EXPECT_TRUE(Traced("QUORVANE:PROVIDER:Call to StopApplication failed"));
  EXPECT_TRUE(Host().initialized);
  EXPECT_EQ(Host().applicationReferences.load(), 1);

  hostdoubles::CurrentScript().stopApplication = com::S_OK;
  com::Call(com::Variant(Host().application), "Stop");
  EXPECT_FALSE(Host().initialized);
  EXPECT_TRUE(Traced("QUORVANE:LIFETIME:Application stopping"));
}

}  // namespace
}  // namespace quorvane::testing

namespace quorvane::testing {
namespace {

TEST_F(StartupTest, RegserverWritesTheServerKeysAndUnregserverRemovesThem) {
  WriteIni(StandardIni());
  {
    // Opened in a block of its own so that the handle is closed before the registration run
    // begins.
    win::ScopedKey appIds;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, "AppId", win::KEY_ALL_ACCESS, appIds.Out()), 0);
  }
  const std::string server = "CLSID\\{6A1F3C20-8B44-4D7E-9A51-2C0E7D3B4F11}\\LocalServer32";
  ASSERT_EQ(Start("-RegServer"), 1) << ErrorReportText();
  win::ScopedKey key;
  EXPECT_EQ(win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, server, 0, win::KEY_READ, key.Out()), 0);
  // The server path written is that of the running executable, here the test program, and not the
  // program path handed to Start.
  EXPECT_EQ(win::RegGetString(key.Get(), ""), win::GetModuleFileName());
  // Closes the handle to the server key before the next run removes that key, and frees the
  // variable for the opens below.
  key.Reset();

  ResetHost();
  ASSERT_EQ(Start("/unregserver"), 1) << ErrorReportText();
  EXPECT_NE(win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, server, 0, win::KEY_READ, key.Out()), 0);
  EXPECT_NE(win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\" + Host().config.appClass, 0,
                              win::KEY_READ, key.Out()),
            0)
      << "the class name goes from the machine's classes";
  EXPECT_FALSE(Host().initialized) << "a registration run ends before the host starts";
}

// With an AppId key but no CLSID key the removal cannot go on, and says so.
TEST_F(StartupTest, UnregserverNeedsTheClassIdKey) {
  WriteIni(StandardIni());
  {
    win::ScopedKey appIds;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, "AppId", win::KEY_ALL_ACCESS, appIds.Out()), 0);
  }
  // The AppId key stays, so the removal gets as far as the class ids and fails there. The report
  // then carries both the detail and the step's own message.
  win::RegDeleteTree(win::HKEY_CLASSES_ROOT, "CLSID");
  EXPECT_TRUE(com::Failed(Start("-unregserver")));
  const std::string report = ErrorReportText();
  EXPECT_NE(report.find("Could not open CLSID registry key"), std::string::npos) << report;
  EXPECT_NE(report.find("Failed to unregister container"), std::string::npos) << report;
}

}  // namespace
}  // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// After its keys, the registration starts the COM server and releases it again: a class id
// that does not resolve fails it, and no running-object registration outlives it.
TEST_F(StartupTest, RegserverStartsTheComServerAndReleasesIt) {
  {
    win::ScopedKey appIds;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, "AppId", win::KEY_ALL_ACCESS, appIds.Out()), 0);
  }
  struct Case {
    const char* clsid;
    com::HRESULT expected;
    const char* report;
  } cases[] = {
      {"{6A1F3C20-8B44-4D7E-9A51-2C0E7D3B4F11}", 1, ""},
      {"not-a-class-id", com::CO_E_CLASSSTRING,
       "Failed to resolve internal class id [Invalid class string]. \r\n"
       "COM app could not be initialized [Invalid class string]. \r\n"
       "Failed to register container [Invalid class string]. \r\n"},
  };
  for (const auto& c : cases) {
    ResetHost();
    ClearErrorReport();
    std::string ini = StandardIni();
    // The class id with its braces is 38 characters, 36 and the two braces, so exactly that text
    // is exchanged. The first row puts the same id back.
    ini.replace(ini.find("{6A1F3C20-8B44-4D7E-9A51-2C0E7D3B4F11}"), 38, c.clsid);
    WriteIni(ini);
    EXPECT_EQ(Start("-regserver"), c.expected) << c.clsid;
    EXPECT_EQ(ErrorReportText(), c.report) << c.clsid;
    EXPECT_FALSE(Host().runningObjectRegistered) << c.clsid;
    // Released: the name is free for the program's next start.
    auto session = com::MakeObject<Plain>();
    std::uint32_t cookie = 0;
    // Compared with S_OK on purpose: a name still held would answer MK_S_MONIKERALREADYREGISTERED,
    // which is a success code and would slip past a test for failure.
    EXPECT_EQ(win::RegisterRunningObject(Host().config.appClass, session.get(), cookie), com::S_OK) << c.clsid;
    // Gives the name back, since the next case's registration run takes it again through
    // EnforceSingleInstance.
    win::RevokeRunningObject(cookie);
  }
}

TEST_F(StartupTest, AnEmbeddedHostInitializesModulesForItsFirstClient) {
  WriteIni(StandardIni());
  ASSERT_EQ(Start("-embedding"), com::S_OK) << ErrorReportText();
  ASSERT_EQ(Host().provider->StartApplication(Host().application.get()), com::S_OK);
  // The start itself leaves the modules alone, and RunApplication does the same for an embedding
  // command line, so it is the client below that has to set them going.
  EXPECT_FALSE(Host().modules->IsInitialized());
  {
    // Creating the application object from outside initializes the modules and adds a reference: 1
    // for the host and 1 for the client make 2. The block ends the client's life, the count falls
    // back to 1, and because the host's own reference remains it does not shut down.
    com::ComPtr<com::IDispatch> client = com::CreateObject("Quorvane.Application");
    EXPECT_TRUE(Host().modules->IsInitialized());
    EXPECT_EQ(Host().applicationReferences.load(), 2);
    EXPECT_EQ(com::Get(com::Get(com::Get(com::Variant(client), "Modules"), "donor"), "ModuleName").ToString(), "donor");
  }
  EXPECT_EQ(Host().applicationReferences.load(), 1) << "the client's object gave its count back";
  EXPECT_TRUE(Host().initialized);
}

}  // namespace
}  // namespace quorvane::testing
