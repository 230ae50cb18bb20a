// The shell object on the headless engine: navigation refused by the provider, by the page
// and by a page script error, while another navigation or a page load runs, and from inside
// a running task; the history with the toolbar's Back, Forward and Home buttons; Transfer;
// the status text's life; message boxes and the error members; a closed shell's refusals;
// Execute handing its target to the desktop's opener.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "ShellObjectTestSupport.h"
#include "model/ProviderEvents.h"
#include "shell/Theme.h"
#include "tasks/Task.h"
#include "com/safearray.h"
#include "files/shell_open.h"
#include "testing/temp_dir.h"

namespace quorvane::testing {
namespace {

// Tests reach the shell object by two routes: typed calls on TheShellObject(), whose HRESULT can
// be checked, and late-bound com::Call, Get and Put on `shell`, where a failure arrives as a
// thrown com::ComError. Effects are then read from records that the doubles fill: the log, `asked`
// for the page's consent, `calls` for the bars, `requests` for message boxes, and the beeps and
// trace. These records accumulate, so a test clears them before a step whose effect it counts.
// Handlers placed in mainFunctions are set before OpenShellWithModules.
class ShellObjectTest : public ShellObjectFixture {};

// Consent runs in order: the provider is told first, and its refusal of /protected means the page
// is not asked. Navigate answers S_OK in all six rows, refusals included, so what happened has to
// be read from the log and not from the result.
TEST_F(ShellObjectTest, NavigationNeedsTheProvidersAndThePagesConsent) {
  OpenShellWithModules();
  struct Case {
    const char* what;
    const char* url;
    Consent consent;
    Variant ignoreEvent;
    bool pageAsked, runs;
  };
  // IgnoreEvent has three outcomes here. Missing asks the page, true skips it even though it would
  // refuse, and "maybe", which converts to no boolean, is treated like a missing value and does
  // not fail the call.
  const std::vector<Case> cases{
      {"both agree", "quorvane://donor/view", Consent::Allow, Variant::Missing(), true, true},
      {"the provider refuses", "quorvane://donor/protected", Consent::Allow, Variant::Missing(), false, false},
      {"the page refuses", "quorvane://donor/list", Consent::Refuse, Variant::Missing(), true, false},
      {"the page raises", "quorvane://donor/list", Consent::Raise, Variant::Missing(), true, false},
      {"the page is skipped", "quorvane://donor/list", Consent::Refuse, Variant(true), false, true},
      {"an unconvertible IgnoreEvent asks the page", "quorvane://donor/list", Consent::Refuse, Variant("maybe"), true, false},
  };
  for (const Case& c : cases) {
    // Four rows use /list, and the skipped-page row really runs it. Without this clearing, its
    // "Navigate /list" line would still be found by the last row, which expects no run.
    hostdoubles::Log().clear();
    // The first row leaves an entry here, which would make the provider's refusal look as if the
    // page had been asked.
    asked.clear();
    consent = c.consent;
    EXPECT_EQ(TheShellObject().Navigate(c.url, c.ignoreEvent), com::S_OK) << c.what;
    EXPECT_TRUE(Logged(std::string("provider: NotifyNavigate ") + c.url)) << c.what;
    EXPECT_EQ(!asked.empty(), c.pageAsked) << c.what;
    const std::string path = std::string(c.url).substr(std::string("quorvane://donor").size());
    EXPECT_EQ(Logged("module donor: Navigate " + path), c.runs) << c.what;
  }
  EXPECT_TRUE(requests.empty()) << "a refusal tells the user nothing more";
  // A refused navigation must give the gate back. If one kept it, the following Navigate would
  // answer S_FALSE and beep.
  EXPECT_FALSE(Host().busyGate.Held());
}

// The flag is used up by the first navigation that gets past the provider, not by the first
// attempt. Of three navigations, /protected leaves it set, /a consumes it and /b meets the page's
// question again.
TEST_F(ShellObjectTest, IgnoreNavigateEventSkipsThePageForOneNavigationThatPasses) {
  OpenShellWithModules();
  // The page refuses throughout, so a module line for a path proves that the page was skipped for
  // it.
  consent = Consent::Refuse;
  com::Put(shell, "IgnoreNavigateEvent", true);
  // The provider's refusal leaves the flag for the next navigation.
  ASSERT_EQ(TheShellObject().Navigate("quorvane://donor/protected", Variant::Missing()), com::S_OK);
  EXPECT_TRUE(com::Get(shell, "IgnoreNavigateEvent").ToBool());
  ASSERT_EQ(TheShellObject().Navigate("quorvane://donor/a", Variant::Missing()), com::S_OK);
  EXPECT_TRUE(Logged("module donor: Navigate /a"));
  EXPECT_TRUE(asked.empty());
  // The result is S_OK again although the page refuses. The absent module line and the single
  // entry in `asked` show that the flag was gone.
  ASSERT_EQ(TheShellObject().Navigate("quorvane://donor/b", Variant::Missing()), com::S_OK);
  EXPECT_FALSE(Logged("module donor: Navigate /b"));
  EXPECT_EQ(asked, std::vector<std::string>{"quorvane://donor/b"});
}

// The gate is tested before anyone is consulted: the provider hears nothing, and the caller gets
// S_FALSE with a beep.
TEST_F(ShellObjectTest, ANavigationWhileAnotherRunsOnlyBeeps) {
  OpenShellWithModules();
  // Taking the gate by hand puts the shell in the state of a running navigation without needing a
  // module that calls back.
  ASSERT_TRUE(Host().busyGate.BeginNavigation());
  // A late-bound caller sees S_FALSE as an empty result, not as an error, so a page script carries
  // on. The typed call below exposes the code itself.
  EXPECT_EQ(com::Call(shell, "Navigate", "quorvane://donor/view").IsEmpty(), true);
  EXPECT_EQ(TheShellObject().Navigate("quorvane://donor/view", Variant::Missing()), com::S_FALSE);
  Host().busyGate.EndNavigation();
  EXPECT_EQ(desktop_->InProcess()->beeps.size(), 2u);
  EXPECT_FALSE(Logged("provider: NotifyNavigate quorvane://donor/view"));
  // Both trace lines are written before the gate is tested, so a refused attempt leaves the same
  // two lines as an accepted one would start with: two attempts, four lines.
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{
                              "QUORVANE:SHELL:Navigate to 'quorvane://donor/view'",
                              "QUORVANE:PAGE:Entering InternalNavigate to 'quorvane://donor/view'",
                              "QUORVANE:SHELL:Navigate to 'quorvane://donor/view'",
                              "QUORVANE:PAGE:Entering InternalNavigate to 'quorvane://donor/view'"}));
}

// Two entry points are tried from inside a module's Navigate. The public one stops at the busy
// gate with a beep, while InternalNavigate gets further and explains itself in a message box,
// whose wording depends on whether a dialog is open.
TEST_F(ShellObjectTest, ANavigationInsideARunningTaskIsRefused) {
  OpenShellWithModules();
  win::HWND dialog = win::NullWindow;
  // The hook reads `dialog` by reference, so assigning the variable later changes what the shell
  // sees without installing the hook again.
  RunHooks().openDialogWindow = [&] { return dialog; };
  struct Inner {
    com::HRESULT viaMember, viaInternal;
  };
  std::vector<Inner> inner;
  ScriptedModule::onNavigate = [&](const std::string&) {
    const std::string url = "quorvane://donor/inner";
    // Braced initialisers are evaluated left to right, so Navigate is tried before
    // InternalNavigate in each inner record.
    inner.push_back({TheShellObject().Navigate(url, Variant::Missing()),
                     TheShellObject().InternalNavigate(&url, Variant::Missing())});
  };
  ASSERT_EQ(TheShellObject().Navigate("quorvane://nest/outer", Variant::Missing()), com::S_OK);
  dialog = ShellPanel(Pane::StatusBar)->Window();  // any window stands in for an open dialog
  // The outer navigation still succeeds while the hook reports a dialog. Here the dialog changes
  // the wording of the nested refusal and does not stop a navigation that is not nested.
  ASSERT_EQ(TheShellObject().Navigate("quorvane://nest/outer2", Variant::Missing()), com::S_OK);
  ASSERT_EQ(inner.size(), 2u);
  for (const Inner& i : inner) {
    EXPECT_EQ(i.viaMember, com::S_FALSE) << "the busy gate beeps";
    EXPECT_EQ(i.viaInternal, com::E_UNEXPECTED);
  }
  EXPECT_FALSE(Logged("module donor: Navigate /inner"));
  // Four nested attempts give two boxes, one for each InternalNavigate; the two stopped at the
  // gate beeped instead.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].text, "You may not call Shell.Navigate() while handling a previous call to Shell.Navigate().");
  EXPECT_EQ(requests[1].text, "You may not call Shell.Navigate() from within a dialog box.");
  for (const auto& b : requests) {
    EXPECT_EQ(b.caption, "Shell.Navigate Error");
    EXPECT_TRUE(win::IsNull(b.owner));
  }
  // Read after both outer tasks have returned, so nested refusals have left no task counted as
  // running.
  EXPECT_EQ(TheShellObject().GetRunState(), -1);
  // Nor may the shell be closed from inside a task.
  std::vector<com::HRESULT> closes;
  ScriptedModule::onNavigate = [&](const std::string&) { closes.push_back(TheShellObject().Close(true).hr); };
  // With the dialog taken away, the refusal of Close can come from the running task alone.
  dialog = win::NullWindow;
  TheShellObject().Navigate("quorvane://nest/closing", Variant::Missing());
  EXPECT_EQ(closes, std::vector<com::HRESULT>{com::S_FALSE});
  EXPECT_FALSE(Frame().CloseRequested());
}

// The empty address is caught ahead of consent, so neither the provider nor the page hears of it.
// Unlike a refusal, it is reported to the caller as a failure and to the user in a box.
TEST_F(ShellObjectTest, AnEmptyUrlAsksNobodyAndSaysSo) {
  OpenShellWithModules();
  // NavigateMember takes a Variant, which lets a null through to the check; both spellings of "no
  // address" must end in the same message.
  for (const Variant& url : {Variant(""), Variant::Null()}) {
    requests.clear();
    EXPECT_EQ(TheShellObject().NavigateMember(url, Variant::Missing()).hr, com::E_UNEXPECTED);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"You may not call Shell.Navigate() with an empty Url"});
  }
  // The lookup uses the bare prefix, so a notice for any address at all would fail it.
  EXPECT_TRUE(hostdoubles::LogLines("provider: NotifyNavigate").empty());
  EXPECT_TRUE(asked.empty());
}

// A main page that is still loading is a different obstacle from a held gate. The navigation is
// cancelled with a beep but answers S_OK, where the held gate answers S_FALSE.
TEST_F(ShellObjectTest, ANavigationWhileTheMainPageLoadsBeepsAndRunsNothing) {
  OpenShellWithModules();
  // kLoadNever keeps the page loading however often the engine turns, so the busy state cannot end
  // by itself during the test.
  engine->RegisterPage("res://qvapui.dll/stuck", {.loadTurns = web::kLoadNever});
  ASSERT_EQ(TheShellObject().Navigate("res://qvapui.dll/stuck", Variant::Missing()), com::S_OK);
  ASSERT_TRUE(Main().IsBusy());
  // Cleared so that the count of one below belongs to the cancelled navigation.
  desktop_->InProcess()->beeps.clear();
  EXPECT_EQ(TheShellObject().Navigate("quorvane://donor/view", Variant::Missing()), com::S_OK);
  EXPECT_EQ(desktop_->InProcess()->beeps.size(), 1u);
  EXPECT_FALSE(Logged("module donor: Navigate /view"));
  EXPECT_TRUE(Traced("QUORVANE:PAGE:Navigation cancelled while other page is still loading."));
  // The panel's own wait runs out while the page is still loading.
  EXPECT_FALSE(com::Get(com::Get(shell, "Page"), "HasNavigationCompleted").ToBool());
  // The wait answers true although the line above shows the load unfinished. Its result therefore
  // does not prove that the page is there; HasNavigationCompleted tells that.
  EXPECT_TRUE(com::Call(com::Get(shell, "Page"), "WaitUntilInitialized", 50).ToBool());
  // Neither the stuck page nor the cancelled navigation may keep the gate, or the shell would
  // refuse every later navigation.
  EXPECT_FALSE(Host().busyGate.Held());
}

// Each general navigation ends by setting Back, Front and Home, in that order. The steps follow
// the two queues: a alone enables nothing, b enables Back, going back swaps Back for Front, and c
// starts a new branch that disables Front.
TEST_F(ShellObjectTest, TheHistoryDrivesTheNavigationButtons) {
  OpenShellWithModules();
  auto lastButtons = [&] {
    // Other calls may come before the three button calls, so just the tail is taken. `calls` must
    // hold at least three entries, since end() - 3 would otherwise lie before the beginning.
    std::vector<std::string> out(calls.end() - 3, calls.end());
    // Clearing makes the next reading fail to find three fresh calls rather than accept the
    // previous ones again.
    calls.clear();
    return out;
  };
  ASSERT_EQ(TheShellObject().Navigate("quorvane://donor/a", Variant::Missing()), com::S_OK);
  EXPECT_EQ(lastButtons(), (std::vector<std::string>{"toolbar: DisableBack", "toolbar: DisableFront", "toolbar: DisableHome"}));
  ASSERT_EQ(TheShellObject().Navigate("quorvane://donor/b", Variant::Missing()), com::S_OK);
  EXPECT_EQ(lastButtons(), (std::vector<std::string>{"toolbar: EnableBack", "toolbar: DisableFront", "toolbar: DisableHome"}));
  auto history = com::Get(shell, "History");
  com::Call(history, "GoBack");
  EXPECT_TRUE(Logged("module donor: Navigate /a"));
  EXPECT_EQ(lastButtons(), (std::vector<std::string>{"toolbar: DisableBack", "toolbar: EnableFront", "toolbar: DisableHome"}));
  // A new task empties the forward queue.
  ASSERT_EQ(TheShellObject().Navigate("quorvane://donor/c", Variant::Missing()), com::S_OK);
  EXPECT_EQ(lastButtons(), (std::vector<std::string>{"toolbar: EnableBack", "toolbar: DisableFront", "toolbar: DisableHome"}));
  // A task its module asks not to keep stays out of the history.
  ScriptedModule::saveTask = false;
  ASSERT_EQ(TheShellObject().Navigate("quorvane://nest/wizard", Variant::Missing()), com::S_OK);
  // Going back left b on the forward side and starting c emptied that side, so b is not counted.
  // The wizard adds nothing because its module asked for it not to be saved.
  EXPECT_EQ(TheShellObject().Queues().BackSize(0), 2u) << "a, then c after going back";
  EXPECT_EQ(com::Get(com::Get(history, "Tasks"), "Count").ToInt32(), 5) << "every general task is in the usage list";
  // A help task leaves the buttons and the page alone.
  calls.clear();
  asked.clear();
  // The silence checked below must be that of the help navigation alone, so the log is emptied
  // along with the button calls and the page's questions.
  hostdoubles::Log().clear();
  TheShellObject().Navigate("quorvane://help/topic", Variant::Missing());  // no help module here
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(Logged("provider: NotifyNavigate quorvane://help/topic")) << "no consent check";
}

// A module whose Navigate fails: the caller hears the failure rather than the buttons' S_OK, and
// the task is still kept and the buttons updated as for any task the module did not refuse.
TEST_F(ShellObjectTest, AModulesFailedNavigationReachesTheCaller) {
  OpenShellWithModules();
  ASSERT_EQ(TheShellObject().Navigate("quorvane://donor/a", Variant::Missing()), com::S_OK);
  // The size is read and not assumed, so the test depends only on the failed task adding one
  // entry.
  const std::size_t kept = TheShellObject().Queues().BackSize(0);
  calls.clear();
  // The scripted module gives this as the result of its Navigate, which is not the same as
  // refusing the task.
  ScriptedModule::answer = com::E_FAIL;
  EXPECT_EQ(TheShellObject().Navigate("quorvane://nest/broken", Variant::Missing()), com::E_FAIL);
  EXPECT_EQ(TheShellObject().Queues().BackSize(0), kept + 1);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "toolbar: EnableBack"), calls.end());
  // The failure path has to release the gate just as success does.
  EXPECT_FALSE(Host().busyGate.Held());
}

// Transfer does not navigate on the spot. It stores the address, stops the calling script by
// raising an error, and the stored address is run after the page's load. PendingUrl is empty again
// once it has been taken.
TEST_F(ShellObjectTest, TransferRunsAfterTheNextMainPageLoadAndStopsTheScript) {
  // The explicit return type is needed: a body without a return statement would be deduced as
  // void, which does not fit a page function's Variant result.
  mainFunctions["OnShellStop"] = [](web::PageCall& c) -> Variant { c.Raise("stopping"); };
  OpenShellWithModules();
  bool reachedAfterTransfer = false;
  std::string stopText;
  engine->RegisterPage("res://qvapui.dll/form",
                       {.functions = {{"OnPageInit",
                                       [&](web::PageCall& c) {
                                         try {
                                           com::Call(com::Get(c.External(), "Shell"), "Transfer", "quorvane://donor/next");
                                           // Set only if Transfer returns normally, which would
                                           // mean that the script ran on past it.
                                           reachedAfterTransfer = true;
                                         } catch (const com::ComError& e) {
                                           // The caught text is the shell's own "__quorvane_stop"
                                           // and not the handler's "stopping": the handler's raise
                                           // triggers the stop, and the shell words it.
                                           stopText = e.description();
                                         }
                                         return Variant();
                                       }},
                                      {"OnShellStop", [](web::PageCall& c) -> Variant { c.Raise("stopping"); }}}});
  ASSERT_EQ(TheShellObject().Navigate("res://qvapui.dll/form", Variant::Missing()), com::S_OK);
  // Navigate returns before the page is done, so the engine is turned to let OnPageInit run and
  // the pending transfer follow.
  engine->Turn(3);
  EXPECT_FALSE(reachedAfterTransfer);
  EXPECT_EQ(stopText, "__quorvane_stop");
  EXPECT_TRUE(Logged("module donor: Navigate /next"));
  EXPECT_TRUE(TheShellObject().PendingUrl().empty());
}

// Calling Transfer from a running task must not start a nested navigation, which would be refused.
// The address waits until the task returns, shown by the order of the log lines.
TEST_F(ShellObjectTest, TransferFromInsideATaskRunsWhenTheTaskEnds) {
  OpenShellWithModules();
  ScriptedModule::onNavigate = [&](const std::string&) {
    com::Call(shell, "Transfer", "quorvane://donor/after");  // the blank page has no stop handler
    // Reached because, without a stop handler in the page, Transfer returns to its caller. The
    // line marks the moment in the log that /after must follow.
    hostdoubles::Record("nest: task ends");
  };
  ASSERT_EQ(TheShellObject().Navigate("quorvane://nest/start", Variant::Missing()), com::S_OK);
  const int ended = LogIndex("nest: task ends");
  // Checked first because a missing marker gives -1, and any logged navigation would then count as
  // later.
  ASSERT_NE(ended, -1);
  EXPECT_GT(LogIndex("module donor: Navigate /after"), ended);
  EXPECT_TRUE(TheShellObject().PendingUrl().empty());
}

// A timeout is counted in calls of CheckStatusTimeout, which the test makes by hand. With 3, two
// ticks keep the text and the third clears it.
TEST_F(ShellObjectTest, TheStatusTextLivesItsTimeout) {
  OpenShellWithModules();
  auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.starts_with("status: SetStatusText")) out.push_back(c);
    // Clearing after reading makes each expectation cover just the steps since the previous one.
    calls.clear();
    return out;
  };
  com::Call(shell, "SetStatusText", "x", 3);
  for (int i = 0; i < 2; ++i) TheShellObject().CheckStatusTimeout();
  EXPECT_EQ(texts(), std::vector<std::string>{"status: SetStatusText x"});
  TheShellObject().CheckStatusTimeout();
  EXPECT_EQ(texts(), std::vector<std::string>{"status: SetStatusText"}) << "cleared on the third tick";

  com::Call(shell, "SetStatusText", "sticky", -2);
  // The sticky text wins: "y" is dropped, not queued, and five ticks do not clear what is shown.
  com::Call(shell, "SetStatusText", "y");
  for (int i = 0; i < 5; ++i) TheShellObject().CheckStatusTimeout();
  EXPECT_EQ(texts(), std::vector<std::string>{"status: SetStatusText sticky"});
  // An explicit empty text ends the sticky state, which is why "z" gets through on the next line.
  com::Call(shell, "SetStatusText", "");
  // Zero means no expiry and not immediate expiry: the timeout reads -1 afterwards.
  com::Call(shell, "SetStatusText", "z", 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"status: SetStatusText", "status: SetStatusText z"}));
  EXPECT_EQ(TheShellObject().StatusTimeout(), -1) << "no timeout";
  EXPECT_TRUE(Traced("QUORVANE:STATUS:'z'"));
}

// A theme is announced to the provider and to every module whether or not its folder holds a
// theme.ini; a refused name is announced to no one.
TEST_F(ShellObjectTest, AThemeIsAnnouncedToTheProviderAndTheModulesWithOrWithoutItsFile) {
  OpenShellWithModules();
  std::filesystem::create_directories(std::filesystem::path(Host().themeDirectory) / "bare");
  std::filesystem::create_directories(std::filesystem::path(Host().themeDirectory) / "filed");
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the theme is chosen.
  std::ofstream(std::filesystem::path(Host().themeDirectory) / "filed" / "theme.ini") << "[controls]\nlist-row-color=7\n";
  struct Case {
    std::string theme;
    bool announced;
  } cases[] = {{"bare", true}, {"filed", true}, {std::string(255, 't'), false}};
  for (const Case& c : cases) {
    // The name is cut to ten characters so that the 255-character one does not flood a failure
    // message.
    SCOPED_TRACE(c.theme.substr(0, 10));
    hostdoubles::Log().clear();
    ScriptedModule::events.clear();
    // Whether a refused name raises is left open; the row is judged by the announcements. An error
    // for an accepted name would show up there too.
    try {
      com::Put(shell, "Theme", c.theme);
    } catch (const com::ComError&) {
    }
    EXPECT_EQ(Logged("provider: NotifyEvent 3"), c.announced);
    EXPECT_EQ(std::count(ScriptedModule::events.begin(), ScriptedModule::events.end(), "theme-changed"),
              c.announced ? 1 : 0);
  }
  // The value from the "filed" theme survives the refused name that followed it, so a refusal
  // leaves the current theme's settings in place.
  EXPECT_EQ(GetListRowColor(), 7u);
}

// The rows show that the status bar is updated inside the notice itself, so the window message and
// a direct call behave alike. Event 5 is eventOnlineStatusChanged and 7 is eventShowNotifications.
TEST_F(ShellObjectTest, AChangedConnectionStateReachesTheStatusBarAndThenTheProvider) {
  OpenShellWithModules();
  // The shell's message and the notice called directly both update the status bar; other
  // events leave it alone.
  struct Case {
    const char* road;
    std::function<void()> send;
    std::vector<std::string> statusCalls;
    const char* logged;
  };
  const Case cases[] = {
      {"message", [] { EXPECT_EQ(win::SendMessage(Frame().ShellWindow(), ShellFrame::kOnlineStatus, 0, 0), 0); },
       {"status: UpdateOnlineStatus"}, "provider: NotifyEvent 5"},
      {"notice", [] { EXPECT_EQ(NotifyProviderEvent(eventOnlineStatusChanged), com::S_OK); },
       {"status: UpdateOnlineStatus"}, "provider: NotifyEvent 5"},
      {"other event", [] { EXPECT_EQ(NotifyProviderEvent(eventShowNotifications), com::S_OK); }, {},
       "provider: NotifyEvent 7"},
  };
  for (const Case& c : cases) {
    calls.clear();
    hostdoubles::Log().clear();
    // SendMessage returns after the window has handled the message, so the effects can be checked
    // at once without running a loop.
    c.send();
    // Comparing whole lists also catches a second update, and for the other event any update at
    // all.
    EXPECT_EQ(calls, c.statusCalls) << c.road;
    EXPECT_TRUE(Logged(c.logged)) << c.road;
  }
}

// Message values of any type are turned into text: a number by conversion, null and objects by a
// bracketed word, so a script's mistake still shows a box.
TEST_F(ShellObjectTest, MessageBoxesShowAnyValueAndAnswer) {
  OpenShellWithModules();
  struct Case {
    Variant message;
    const char* text;
  };
  const std::array<Case, 4> cases{{{Variant("Saved"), "Saved"},
                                   {Variant(42), "42"},
                                   {Variant::Null(), "[null]"},
                                   {Variant(com::ComPtr<com::IDispatch>(com::MakeObject<Panel>())), "[object]"}}};
  for (const Case& c : cases) com::Call(shell, "MsgBox", c.message);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Saved", "42", "[null]", "[object]"}));
  EXPECT_EQ(requests[0].caption, "Notice");
  EXPECT_EQ(requests[0].type, win::MB_ICONINFORMATION);
  // These boxes belong to the shell window, unlike the nested-navigation errors, which have no
  // owner.
  EXPECT_EQ(requests[0].owner, Host().shellWindow);

  requests.clear();
  for (int answer : {win::IDYES, win::IDNO}) {
    boxAnswer = answer;
    Variant result;
    ASSERT_EQ(TheShellObject().MsgPrompt(Variant("Delete the gift?"), 4 + 32, Variant::Missing(), result).hr, com::S_OK);
    EXPECT_EQ(result.ToInt32(), answer);
    // Callers reaching the member by name (pages, modules) read the answer as its result.
    EXPECT_EQ(com::Call(shell, "MsgPrompt", std::string("Delete the gift?"), 4 + 32).ToInt32(), answer);
  }
  EXPECT_EQ(requests[0].caption, "Question");
  // The caller's type bits reach the box unchanged: 4 + 32 arrives as 36.
  EXPECT_EQ(requests[0].type, 4u + 32u);
  EXPECT_FALSE(TheShellObject().MessageBoxOpen());
}

// A stopping error works through the page: OnShellErrorStop is called, and the caller's script is
// stopped if that handler raises. A handler that returns normally lets the script go on.
TEST_F(ShellObjectTest, ErrorsStopTheScriptOrReachThePage) {
  std::vector<std::string> pageErrors;
  bool stopRaises = true;
  mainFunctions["OnShellError"] = [&](web::PageCall& c) {
    pageErrors.push_back(c.Arg(0).ToString());
    return Variant();
  };
  mainFunctions["OnShellErrorStop"] = [&](web::PageCall& c) -> Variant {
    // The flag is captured by reference and read on each call, so it can be flipped after the
    // shell has opened.
    if (stopRaises) c.Raise("raised by the page");
    return Variant();
  };
  OpenShellWithModules();
  // A user error that does not stop goes to the page's handler.
  EXPECT_EQ(TheShellObject().ErrorUser(Variant("Check the amount"), Variant(7), Variant(false)).hr, com::S_OK);
  EXPECT_EQ(pageErrors, std::vector<std::string>{"Check the amount"});
  // A stopping error raises with its message once the page's handler has raised.
  for (const char* member : {"Error", "ErrorSystem", "ErrorUnexpected"}) {
    try {
      com::Call(shell, member, "Gift not saved");
      ADD_FAILURE() << member << " did not raise";
    } catch (const com::ComError& e) {
      // The error carries the shell's message, not the handler's "raised by the page".
      EXPECT_EQ(e.description(), "Gift not saved") << member;
    }
  }
  stopRaises = false;
  EXPECT_NO_THROW(com::Call(shell, "Error", "quiet"));
  // A null message is a caller's error with its own code, and so is a number that cannot be
  // converted. Neither is quietly replaced by a default, unlike an unconvertible IgnoreEvent.
  EXPECT_EQ(TheShellObject().ErrorUser(Variant::Null(), Variant::Missing(), Variant::Missing()).hr, com::E_POINTER);
  EXPECT_EQ(TheShellObject().ErrorUser(Variant("x"), Variant("not a number"), Variant::Missing()).hr,
            com::DISP_E_TYPEMISMATCH);
}

// The error members hand the page, the last-error object and the raised error the message as
// it was given, of every type: markup, a module's source and a database's own words included.
TEST_F(ShellObjectTest, AnErrorsMessageReachesThePageAndTheLastErrorUnchanged) {
  std::vector<std::string> pageErrors;
  mainFunctions["OnShellError"] = [&](web::PageCall& c) {
    pageErrors.push_back(c.Arg(0).ToString());
    return Variant();
  };
  mainFunctions["OnShellErrorStop"] = [](web::PageCall& c) -> Variant {
    c.Raise("raised by the page");
    return Variant();
  };
  OpenShellWithModules();
  const struct {
    const char* member;
    std::string message;
  } cases[] = {
      {"ErrorUser", "<b>Database connection is unavailable</b><br><br>The connection was lost."},
      {"ErrorUser", "Tom &amp; Jerry<BR/>&lt;none&gt;"},
      {"ErrorUnexpected", "DonorManage:GetDonor:The donor could not be found."},
      {"ErrorSystem",
       "Database connection error: [DBNETLIB][ConnectionWrite (send()).]General network error. server closed the "
       "connection unexpectedly"},
      {"ErrorUnexpected", "EventManage:GetEvent:relation \"events_list_eventcategories\" does not exist"},
      {"Error", "DonorManage:Check:the amount"},
  };
  for (const auto& c : cases) {
    pageErrors.clear();
    // The view compares characters; comparing the const char* directly would compare addresses.
    if (std::string_view(c.member) == "ErrorUser") {
      // Not stopping: the page's handler is given the text.
      EXPECT_EQ(TheShellObject().ErrorUser(Variant(c.message), Variant(1000), Variant(false)).hr, com::S_OK);
      EXPECT_EQ(pageErrors, std::vector<std::string>{c.message});
    } else {
      try {
        com::Call(shell, c.member, c.message);
        ADD_FAILURE() << c.member << " did not raise: " << c.message;
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), c.message);
      }
    }
    // Read after both branches, because the last error has to be kept whether the member returned
    // or raised.
    EXPECT_EQ(com::Get(com::Get(shell, "LastError"), "Message").ToString(), c.message) << c.member;
  }
}

// A failure a page's call raised reaches the page as the shell words an unexpected error; the
// program's own refusals reach it unchanged.
TEST_F(ShellObjectTest, AFailureRaisedToAPageIsWordedAsAnUnexpectedError) {
  const struct {
    std::string raised, shown;
  } cases[] = {
      {"The database engine cannot find the input table or query 'events_list_eventcategories'. Make sure it exists "
       "and that its name is spelled correctly.",
       "The database could not carry out this step. Try it again; if it fails again, your database administrator "
       "can find the details in the program's trace log."},
      {"EventsManage:Save:The event name is required.", "The event name is required."},
      {"The event name is required.", "The event name is required."},
  };
  for (const auto& c : cases) {
    // Emptied for each row so that a line traced for an earlier text cannot answer for this one.
    trace_.clear();
    EXPECT_EQ(quorvane::PageFailureText(c.raised), c.shown) << c.raised;
    // The original text is traced exactly when the page is shown something else.
    // "EventsManage:Save:" is stripped and so traced, while the plain sentence passes through
    // without a line.
    EXPECT_EQ(Traced("QUORVANE:SHELL:Error raised to a page: " + c.raised), c.raised != c.shown) << c.raised;
  }
}

// With no OnShellError in the page, the provider is told instead and the caller still gets S_OK.
TEST_F(ShellObjectTest, AnErrorThePageDoesNotHandleTellsTheProvider) {
  OpenShellWithModules();
  EXPECT_EQ(TheShellObject().ErrorUser(Variant("no handler"), Variant::Missing(), Variant(false)).hr, com::S_OK);
  EXPECT_TRUE(Logged("provider: NotifyEvent 4"));
}

// A page without the page library has no stop handler: a stopping error still stops the
// calling script with its message, for the page to show where it shows its errors (no error
// window over it).
TEST_F(ShellObjectTest, AStoppingErrorOnAPageWithoutItsHandlerStillStopsTheScript) {
  OpenShellWithModules();
  try {
    // The third argument is left out, and the call raises: stopping is the default, and false has
    // to be given to avoid it.
    com::Call(shell, "ErrorUser", "The event start date is required.", 1501);
    ADD_FAILURE() << "ErrorUser did not raise";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "The event start date is required.");
  }
  EXPECT_FALSE(Logged("provider: NotifyEvent 4"));
}

// The application is initialised but no shell is opened. Members that need the window raise
// kNotOpen, while IsOpen still answers and errors are still handled.
TEST_F(ShellObjectTest, AClosedShellRefusesWhatNeedsItsWindow) {
  ASSERT_EQ(InitializeApplication({ProgramPath(), ""}), com::S_OK) << ErrorReportText();
  com::ComPtr<com::IDispatch> closed(TheShell());
  for (const char* member : {"MsgBox", "LastError", "WindowHandle"}) {
    try {
      // MsgBox is a method and the other two are properties, so they need different kinds of
      // late-bound call.
      if (std::string_view(member) == "MsgBox") com::Call(closed, member, "hello");
      else com::Get(closed, member);
      ADD_FAILURE() << member;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), std::string(Shell::kNotOpen)) << member;
      EXPECT_EQ(e.hr(), com::E_UNEXPECTED) << member;
    }
  }
  EXPECT_FALSE(com::Call(closed, "IsOpen").ToBool());
  EXPECT_TRUE(requests.empty());
  // Without the shell window nothing may navigate yet.
  EXPECT_EQ(TheShellObject().Navigate("quorvane://donor/view", Variant::Missing()), com::S_FALSE);
  // A user error that does not stop is kept quietly; one that stops still raises.
  EXPECT_EQ(TheShellObject().ErrorUser(Variant("x"), Variant::Missing(), Variant(false)).hr, com::S_OK);
  EXPECT_THROW(com::Call(closed, "ErrorSystem", "y"), com::ComError);
}

// "2" picks the page channel and disappears from the line. "abc", which has no leading number, and
// "0" fall to the general channel, where the filter stays in front of the text.
TEST_F(ShellObjectTest, TraceFiltersByTheLeadingNumber) {
  OpenShellWithModules();
  com::Call(shell, "Trace", "2", "x");
  com::Call(shell, "Trace", "abc", "x");
  com::Call(shell, "Trace", "0", "y");
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"QUORVANE:PAGE:x", "QUORVANE:TRACE:abc:x", "QUORVANE:TRACE:0:y"}));
}

TEST_F(ShellObjectTest, TheCaptionKeepsItsTextForAnEmptyValue) {
  OpenShellWithModules();
  EXPECT_EQ(com::Get(shell, "Caption").ToString(), "Benivo");
  com::Put(shell, "Caption", "Benivo - Gifts");
  EXPECT_EQ(win::GetWindowText(Host().shellWindow), "Benivo - Gifts");
  // An empty caption is ignored without an error, so the window cannot lose its title this way.
  com::Put(shell, "Caption", "");
  EXPECT_EQ(com::Get(shell, "Caption").ToString(), "Benivo - Gifts");
}

TEST_F(ShellObjectTest, ExecuteHandsItsTargetToTheDesktopsOpener) {
  // A recorder stands in for the desktop's opener: it writes each argument it was given.
  testing_support::TempDir dir;
  const std::filesystem::path opener = dir / "opener", log = dir / "args.txt";
  // The script writes to a ".part" file and renames it, so the log appears under its final name
  // only when complete and the polling below cannot read half of it.
  std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << log.string()
                        << ".part' && mv '" << log.string() << ".part' '" << log.string() << "'\n";
  ::chmod(opener.c_str(), 0700);
  files::SetShellOpenProgram(opener.string());
  OpenShellWithModules();

  // The space, the semicolon and $(id) would be split or expanded by a command line; one bracketed
  // line with the text intact shows that it travelled as a single argument.
  const std::string target = dir.path().string() + "/Gift receipt; $(id).pdf";
  EXPECT_NO_THROW(com::Call(shell, "Execute", target));
  // The opener runs in its own process, so the log is awaited for up to 500 times 10 ms, about
  // five seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::stringstream recorded;
  recorded << std::ifstream(log).rdbuf();
  EXPECT_EQ(recorded.str(), "[" + target + "]\n");

  // What the opener would read as one of its options, or no opener at all, fails the call.
  EXPECT_EQ(TheShellObject().Execute("--help", Variant::Missing()).hr, com::E_FAIL);
  files::SetShellOpenProgram((dir / "no-such-opener").string());
  EXPECT_EQ(TheShellObject().Execute(target, Variant::Missing()).hr, com::E_FAIL);
  // Empties the setting again, so that the program named here is not left for tests that follow.
  files::SetShellOpenProgram({});
}

// Print and Print Preview go to the page's handlers; a page without them (one that does not
// include the page library) is printed by the host, under the shell's caption.
TEST_F(ShellObjectTest, PrintGoesToThePagesHandlerElseThePagePrints) {
  OpenShellWithModules();
  std::vector<std::string> ran;
  web::PageDefinition handled;
  // The name is captured by value because the loop variable is gone by the time the page calls its
  // handler.
  for (const char* name : {"OnShellPrint", "OnShellPrintPreview"})
    handled.functions[name] = [&ran, name](web::PageCall&) { ran.push_back(name); return Variant(); };
  engine->RegisterPage("res://qvapui.dll/handled", handled);
  engine->RegisterPage("res://qvapui.dll/plain", {});
  ASSERT_EQ(TheShellObject().SetCaption("Friends (Pat) - Benivo").hr, com::S_OK);
  // The caption is followed by the browser's header codes, where &p is the page number and &P the
  // page count.
  const std::string header = "Friends (Pat) - Benivo&bPage &p of &P";
  struct Case {
    const char* page;
    bool preview;
    const char* handler;  // the page's handler that ran, or none: the host printed the page
  } cases[] = {
      {"res://qvapui.dll/handled", false, "OnShellPrint"},
      {"res://qvapui.dll/handled", true, "OnShellPrintPreview"},
      {"res://qvapui.dll/plain", false, nullptr},
      {"res://qvapui.dll/plain", true, nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(TheShellObject().Navigate(c.page, Variant::Missing()), com::S_OK);
    // The load has to finish before printing, since the choice depends on which handlers the
    // loaded page has.
    engine->Turn(3);
    ran.clear();
    auto browser = engine->BrowserIn(Main().Window());
    ASSERT_TRUE(browser);
    // The commands accumulate in the browser, so the check uses the difference: none when a
    // handler ran, one when the host printed.
    const std::size_t before = browser->commands.size();
    EXPECT_EQ((c.preview ? TheShellObject().PrintPreview() : TheShellObject().Print()).hr, com::S_OK) << c.page;
    EXPECT_EQ(ran, c.handler ? std::vector<std::string>{c.handler} : std::vector<std::string>{}) << c.page;
    // A fatal check, because back() below needs at least one command.
    ASSERT_EQ(browser->commands.size() - before, c.handler ? 0u : 1u) << c.page << " " << c.preview;
    if (c.handler) continue;
    const auto& command = browser->commands.back();
    if (c.preview) {
      EXPECT_EQ(command.id, web::IDM_PRINTPREVIEW);
      com::ComPtr<com::IDispatch> doc;
      ASSERT_EQ(Main().GetDocument(doc), com::S_OK);
      std::string title;
      // Preview gets its header through the document's title, with an empty footer, whereas direct
      // printing passes the header as the first item of the command's argument array.
      doc.As<web::IHTMLDocument2>()->GetTitle(title);
      EXPECT_EQ(title, "preview_footer=; preview_header=" + header);
    } else {
      EXPECT_EQ(command.id, web::OLECMDID_PRINT);
      ASSERT_TRUE(command.in.IsArray());
      EXPECT_EQ(command.in.RawArray()->items()[0].ToString(), header);
    }
  }
}

}  // namespace
}  // namespace quorvane::testing
