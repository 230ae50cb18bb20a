// The shell's run on the headless engine and a hand-driven clock: start to exit through the
// close box, the close refused by the page or the provider and given, the shutdown that keeps
// a COM server, the page-update step against the busy gate, a provider that cannot start, the
// start as a COM server only, where the loop's pre-translation sends keys, the loop's own keys
// and the focus a click-activation gives.
#include <algorithm>
#include <array>
#include <map>

#include "windows/HostWindow.h"
#include "model/ModuleRegistry.h"
#include "model/Preferences.h"
#include "shell/ShellFrame.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "shell/TaskMenu.h"
#include "ShellTestSupport.h"
#include "shell/WebPanel.h"
#include "com/late.h"
#include "web/headless.h"
#include "win/input.h"
#include "win/queue.h"
#include "win/system.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

using com::Variant;

// The fixture supplies a main page and a status bar page whose handlers record what the shell asks
// of them. Tests then either run the whole application with RunApplication, acting from a During
// callback while its loop runs, or open a shell with OpenedShell and call single steps such as
// CloseShell and HandlePageUpdates. Pages that a test replaces are registered before the shell
// opens, since opening loads them. `asked` holds the close's questions, `calls` the handlers that
// ran, and the doubles' log the provider's and modules' side.
class ShellRunTest : public ShellFixture {
 protected:
  void SetUp() override {
    // The base comes first because it provides the engine on which the pages below are registered.
    ShellFixture::SetUp();
    // The main page's first page: it answers the close's question as the test says.
    engine->RegisterPage(WebPanel::kBlankPage,
                         {.functions = {{"OnPageNavigateAway",
                                         [this](web::PageCall& c) {
                                           asked.push_back(c.Arg(0).ToString());
                                           // The page's answer goes back through its second
                                           // argument, which is passed by reference; the
                                           // function's own result stays empty. The flag is read
                                           // at each call, so a test can change it after the shell
                                           // has opened.
                                           c.SetRef(1, Variant(pageAllowsLeaving));
                                           return Variant();
                                         }},
                                        {"OnPageUpdate", [this](web::PageCall&) { calls.push_back("main: OnPageUpdate"); return Variant(); }}}});
    engine->RegisterPage("res://qvapui.dll/statusbar",
                         {.functions = {{"ShowProgress", [this](web::PageCall&) { calls.push_back("status: ShowProgress"); return Variant(); }},
                                        {"HideProgress", [this](web::PageCall&) { calls.push_back("status: HideProgress"); return Variant(); }}}});
  }

  std::vector<std::string> asked, calls;
  // Pages allow leaving by default, so a close is refused by the page only where a test says so.
  bool pageAllowsLeaving = true;
};

TEST_F(ShellRunTest, RunsFromStartToExitThroughTheCloseBox) {
  // The callback's expectations prove nothing if it is never run, so this flag is checked after
  // the run.
  bool checked = false;
  During(3'000, [&] {
    checked = true;
    const win::HWND shell = Host().shellWindow;
    EXPECT_TRUE(win::IsWindowVisible(shell));
    EXPECT_EQ(win::GetWindowText(shell), "Benivo");
    EXPECT_EQ(engine->Browsers().size(), kPaneCount + 1) << "eleven panes, each with its control, and the help window";
    EXPECT_EQ(win::GetParent(ShellPanel(Pane::StatusBar)->Window()), shell);
    EXPECT_FALSE(Host().busyGate.Held()) << "the first opening leaves the gate";
    // Posted and not sent, so the close is handled by the message loop after the callback has
    // returned, as a click on the close box would be.
    win::PostMessage(shell, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
  });
  EXPECT_EQ(RunApplication(Options()), 0) << ErrorReportText();
  EXPECT_TRUE(checked);
  // The text after << is evaluated only when the expectation fails, so front() is reached only
  // with a box in the list.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  // The positions of the log lines are collected in the expected order. If they come out sorted,
  // the calls happened in that order, from the provider's start to its release.
  std::vector<int> order;
  for (const char* line : {"provider: StartApplication", "module donor: Initialize", "provider: NotifyShellStart",
                           "provider: NotifyEvent 6", "provider: NotifyShellStop confirm", "provider: StopApplication",
                           "provider: released"}) {
    order.push_back(LogIndex(line));
    // A missing line gives -1 and is named here, since an unsorted list alone would not tell which
    // one was absent.
    EXPECT_NE(order.back(), -1) << line;
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  // The close is put to the page as a navigation to a fixed address, and it is asked once.
  EXPECT_EQ(asked, std::vector<std::string>{"quorvane://default/close"});
  for (const char* line : {"QUORVANE:SHELL:Shell started", "QUORVANE:PROVIDER:Call to NotifyShellStart succeeded",
                           "QUORVANE:APP:Confirming shutdown request", "QUORVANE:APP:Shutdown will continue",
                           "QUORVANE:APP:Exit message loop pending..."})
    EXPECT_TRUE(Traced(line)) << line;
  // After the run neither the window handle nor the panes may be left behind, or later calls would
  // use destroyed windows.
  EXPECT_TRUE(win::IsNull(Host().shellWindow));
  EXPECT_EQ(ShellPanel(Pane::MainPage), nullptr);
  EXPECT_EQ(ReadIntSetting("WindowManager", "State", -7), -7) << "the provider is gone, so is its setting provider";
}

// Closing has two steps. CloseShell asks the page and then the provider; ContinueShutdown does the
// actual closing and is called only if both agreed. A page's refusal answers S_FALSE, but a
// provider's refusal answers S_OK, so the caller must look at the gate to know whether to go on.
TEST_F(ShellRunTest, ACloseIsRefusedByThePageOrTheProviderAndOtherwiseContinues) {
  struct Case {
    const char* name;
    bool confirm, pageAllows, providerContinues;
    com::HRESULT answer;
    bool askedPage, toldProvider, continues;
  } cases[] = {
      {"page refuses", true, false, true, com::S_FALSE, true, false, false},
      {"page not asked", false, false, true, com::S_OK, false, true, true},
      {"provider refuses", true, true, false, com::S_OK, true, true, false},
      {"given", true, true, true, com::S_OK, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs its own application, because the rows that continue release it.
    Restart();
    OpenedShell();
    asked.clear();
    pageAllowsLeaving = c.pageAllows;
    hostdoubles::CurrentScript().continueShutdown = c.providerContinues;
    // The window gets a known place, so WindowX reads 70 if the placement was saved and the
    // default -1 if it was not.
    win::SetWindowPos(Host().shellWindow, win::NullWindow, 70, 60, 900, 700, win::SWP_NOZORDER);
    EXPECT_EQ(CloseShell(c.confirm, false), c.answer);
    EXPECT_EQ(asked.size(), c.askedPage ? 1u : 0u);
    EXPECT_EQ(LogIndex(std::string("provider: NotifyShellStop ") + (c.confirm ? "confirm" : "no-confirm")) != -1,
              c.toldProvider);
    // Saved with the provider's consent asked, not before the page's.
    EXPECT_EQ(ReadIntSetting("WindowManager", "WindowX", -1), c.toldProvider ? 70 : -1);
    // On consent the gate stays taken between the two steps, which keeps a navigation from
    // starting in a shell that is about to close.
    EXPECT_EQ(Host().busyGate.Held(), c.continues) << "held only until the shutdown continues";
    EXPECT_TRUE(IsShellOpen());
    if (c.continues) {
      // The same confirm and force values are given to both steps.
      EXPECT_EQ(ContinueShutdown(c.confirm, false), com::S_OK);
      EXPECT_NE(LogIndex("provider: StopApplication"), -1);
      EXPECT_FALSE(Host().initialized) << "the application was released";
      EXPECT_FALSE(IsShellOpen());
      EXPECT_FALSE(Host().busyGate.Held());
    }
  }
}

// The gate is the first test of a close, so neither the page nor the provider is asked.
TEST_F(ShellRunTest, ACloseWhileTheGateIsHeldBeepsAndDoesNothing) {
  OpenedShell();
  ASSERT_TRUE(Host().busyGate.TryEnter(false));
  EXPECT_EQ(CloseShell(true, false), com::S_FALSE);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(LogIndex("provider: NotifyShellStop confirm"), -1);
  // The refused close must leave the gate to its holder; releasing it would let others in during
  // the holder's work.
  EXPECT_TRUE(Host().busyGate.Held());
}

// For a server application an ordinary close hides the window and keeps the process, its provider
// and its modules. The second argument of both steps is the force that really ends it.
TEST_F(ShellRunTest, AServerApplicationHidesItsShellUnlessForced) {
  // Set before the shell is opened, because the start reads it into Host().asServer.
  hostdoubles::CurrentScript().info[appAsServer] = Variant(true);
  OpenedShell();
  ASSERT_TRUE(Host().asServer);
  ASSERT_EQ(CloseShell(false, false), com::S_OK);
  ASSERT_EQ(ContinueShutdown(false, false), com::S_OK);
  // The window still exists and is just out of sight, while IsShellOpen already answers false. The
  // two states have to be kept apart.
  EXPECT_FALSE(win::IsWindowVisible(Host().shellWindow));
  EXPECT_TRUE(Host().initialized) << "the process stays as a COM server";
  EXPECT_EQ(LogIndex("provider: StopApplication"), -1);
  EXPECT_FALSE(IsShellOpen());

  ASSERT_EQ(OpenShell(-1), com::S_OK) << "a client opens it again with the first-opening steps";
  EXPECT_TRUE(win::IsWindowVisible(Host().shellWindow));
  ASSERT_EQ(CloseShell(false, true), com::S_OK);
  ASSERT_EQ(ContinueShutdown(false, true), com::S_OK);
  EXPECT_FALSE(Host().initialized) << "a forced close ends it";
}

// The start completes, with the provider told, but the window waits for the next OpenShell. That
// call shows it and sends event 6 without repeating the start notice.
TEST_F(ShellRunTest, ADelayedShellIsStartedHiddenAndShownByTheNextOpening) {
  hostdoubles::CurrentScript().info[appDelayWindowDisplay] = Variant(true);
  OpenedShell();
  EXPECT_TRUE(Traced("QUORVANE:PROVIDER:Call to NotifyShellStart succeeded"));
  EXPECT_FALSE(win::IsWindowVisible(Host().shellWindow));
  // A hidden start must release the gate too, or the opening that shows the window would find the
  // shell busy.
  EXPECT_FALSE(Host().busyGate.Held());
  ASSERT_EQ(OpenShell(-1), com::S_OK);
  EXPECT_TRUE(win::IsWindowVisible(Host().shellWindow));
  EXPECT_NE(LogIndex("provider: NotifyEvent 6"), -1) << "shown at last";
  // A line here would be a second start notice; the first one is confirmed by the trace above.
  EXPECT_EQ(LogIndex("provider: NotifyShellStart"), -1) << "told only once";
}

// A window state saved while the shell was out of sight (a run that ended before its first
// page, say) must not keep the next run's shell hidden.
TEST_F(ShellRunTest, ADelayedShellShowsThoughAHiddenStateWasSaved) {
  hostdoubles::CurrentScript().info[appDelayWindowDisplay] = Variant(true);
  OpenedShell();
  ASSERT_FALSE(win::IsWindowVisible(Host().shellWindow));
  ASSERT_EQ(WriteIntSetting("WindowManager", "State", win::SW_HIDE), com::S_OK);
  // Confirms that the hidden state really is stored; otherwise the opening below would succeed
  // without testing anything.
  ASSERT_EQ(ReadIntSetting("WindowManager", "State", -7), win::SW_HIDE);
  ASSERT_EQ(OpenShell(-1), com::S_OK);
  EXPECT_TRUE(win::IsWindowVisible(Host().shellWindow));
  EXPECT_NE(LogIndex("provider: NotifyEvent 6"), -1) << "shown";
}

// Another start's hand-over (the open-shell message with the saved state): the running shell,
// minimised behind another window, is shown again in front of that window.
TEST_F(ShellRunTest, AnotherStartsHandOverBringsTheShellForward) {
  OpenedShell();
  const win::HWND shell = Host().shellWindow;
  // Minimised as well as covered, so the hand-over has to restore the window and raise it.
  win::ShowWindow(shell, win::SW_MINIMIZE);
  win::WNDCLASS wc;
  wc.lpszClassName = "AnotherProgram";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  const win::HWND other = win::CreateWindowEx(0, "AnotherProgram", "another program", win::WS_OVERLAPPEDWINDOW, 10, 10,
                                              300, 200, win::NullWindow);
  win::ShowWindow(other, win::SW_SHOWNORMAL);
  win::SetWindowPos(other, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
  win::SetForegroundWindow(other);
  // Which of the two windows comes first from the top of the desktop's stack.
  auto inFront = [&] {
    // The walk starts at the top of the stack and goes down, skipping unrelated windows, so the
    // first of the two to be met is the one in front.
    for (win::HWND h = win::GetWindow(shell, win::GW_HWNDFIRST); !win::IsNull(h); h = win::GetWindow(h, win::GW_HWNDNEXT))
      if (h == shell || h == other) return h;
    return win::NullWindow;
  };
  // These two checks fix the starting state, so that the result below can come only from the
  // message.
  ASSERT_TRUE(win::IsIconic(shell));
  ASSERT_EQ(inFront(), other);

  // 0xFFFFFFFF is the -1 that OpenShell takes, in unsigned 32-bit form. SendMessage returns after
  // handling, so the window can be examined straight away.
  EXPECT_EQ(win::SendMessage(shell, ShellFrame::kOpenShell, 0xFFFFFFFFu, 0), 0);
  EXPECT_TRUE(win::IsWindowVisible(shell));
  EXPECT_FALSE(win::IsIconic(shell));
  EXPECT_EQ(inFront(), shell) << "the shell is not in front of the other window";
  EXPECT_EQ(LogIndex("provider: NotifyShellStart"), -1) << "the running shell is not started again";
  win::DestroyWindow(other);
}

// HandlePageUpdates acts on the documentUpdated flag. Without the flag it does nothing; with the
// gate held it answers S_FALSE and discards the request; otherwise it updates the main page, the
// open windows and the modules between showing and hiding the progress.
TEST_F(ShellRunTest, ThePageUpdateStepRunsOnceAndGivesWayToTheGate) {
  engine->RegisterPage("res://donorui.dll/HTML/gift.htm",
                       {.functions = {{"OnPageUpdate", [this](web::PageCall&) { calls.push_back("window: OnPageUpdate"); return Variant(); }}}});
  OpenedShell();
  WindowRequest gift;
  gift.url = "res://donorui.dll/HTML/gift.htm";
  gift.id = "gift";
  ASSERT_EQ(OpenModuleWindow(gift), com::S_OK);
  // Lets the module window finish loading, so that its OnPageUpdate exists when the step looks for
  // it.
  engine->Turn(3);
  EXPECT_EQ(HandlePageUpdates(), com::S_OK);
  EXPECT_TRUE(calls.empty()) << "nothing asked for an update";

  MarkDocumentUpdated();
  ASSERT_TRUE(Host().busyGate.BeginNavigation());
  EXPECT_EQ(HandlePageUpdates(), com::S_FALSE);
  EXPECT_FALSE(Host().documentUpdated) << "the request is dropped, not kept";
  // The gate must be free again before the second request, or that one would be dropped as well.
  Host().busyGate.EndNavigation();

  MarkDocumentUpdated();
  EXPECT_EQ(HandlePageUpdates(), com::S_OK);
  // The order matters to the user: progress is shown before the first page works and hidden after
  // the last.
  EXPECT_EQ(calls, (std::vector<std::string>{"status: ShowProgress", "main: OnPageUpdate", "window: OnPageUpdate",
                                             "status: HideProgress"}));
  EXPECT_NE(LogIndex("module donor: Execute pageupdate (no query)"), -1);
  // The step must leave the main page visible and the shell accepting input.
  EXPECT_TRUE(win::IsWindowVisible(ShellPanel(Pane::MainPage)->Window()));
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
  EXPECT_FALSE(Host().busyGate.Held());
  EXPECT_FALSE(Host().documentUpdated);
}

// A page's script that has saved (asking for an update) and has yet to navigate: the step waits
// for the script, so the busy gate it takes never refuses that navigation.
TEST_F(ShellRunTest, ThePageUpdateStepWaitsForTheMainPagesScript) {
  OpenedShell();
  engine->Turn(3);
  // The script state can be set only on the headless browser, hence the cast; a null result would
  // mean that another kind of browser is in use.
  auto* main = dynamic_cast<web::HeadlessBrowser*>(ShellPanel(Pane::MainPage)->Browser());
  ASSERT_NE(main, nullptr);
  main->scriptRunning = true;
  MarkDocumentUpdated();
  // Waiting also answers S_OK, so the result does not tell whether the update ran; the flag does.
  // This differs from the held gate, where the request is lost.
  EXPECT_EQ(HandlePageUpdates(), com::S_OK);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(Host().documentUpdated) << "the request waits for a later tick";
  EXPECT_FALSE(Host().busyGate.Held());
  main->scriptRunning = false;
  // The second call stands for the later tick: the kept request is now served and cleared without
  // being marked again.
  EXPECT_EQ(HandlePageUpdates(), com::S_OK);
  EXPECT_FALSE(Host().documentUpdated);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "main: OnPageUpdate"), calls.end());
}

// A failed start is told to the user in one box and ends the run with kStartFailed before the
// shell's start is announced.
TEST_F(ShellRunTest, AProviderThatCannotStartEndsTheRun) {
  hostdoubles::CurrentScript().startApplication = com::E_FAIL;
  EXPECT_EQ(RunApplication(Options()), kStartFailed);
  ASSERT_EQ(boxes.size(), 1u);
  // Searched for as a part of the text, so that other details in the box do not matter.
  EXPECT_NE(boxes[0].find("Provider failed to start application. Aborting."), std::string::npos) << boxes[0];
  EXPECT_EQ(LogIndex("provider: NotifyShellStart"), -1);
  EXPECT_TRUE(Frame().CloseRequested());
}

// -Embedding is the switch with which COM starts a server for a client. The application object is
// then available, but the modules stay uninitialised and the window hidden until a client asks for
// more.
TEST_F(ShellRunTest, AComServerOnlyRunWaitsForItsClient) {
  bool checked = false;
  During(3'000, [&] {
    checked = true;
    EXPECT_FALSE(Host().modules->IsInitialized());
    EXPECT_FALSE(win::IsWindowVisible(Host().shellWindow));
    EXPECT_FALSE(Host().busyGate.Held());
    EXPECT_EQ(LogIndex("provider: NotifyShellStart"), -1);
    // The client's Stop is what ends the loop here, since there is no visible window for anyone to
    // close.
    com::Call(Variant(Host().application), "Stop");
  });
  EXPECT_EQ(RunApplication(Options("-Embedding")), 0);
  EXPECT_TRUE(checked);
  EXPECT_NE(LogIndex("provider: StopApplication"), -1);
  EXPECT_FALSE(Host().initialized);
}

// Three small helpers are checked together: which errors count as already reported by the script
// engine, the height correction by system version, and the active host window when none is open.
TEST_F(ShellRunTest, TheUtilitiesAnswerAsTheirCallersExpect) {
  for (com::HRESULT hr : {com::SCRIPT_E_RECORDED, com::SCRIPT_E_REPORTED}) EXPECT_TRUE(IsScriptReportedError(hr));
  for (com::HRESULT hr : {com::S_OK, com::E_FAIL, com::DISP_E_UNKNOWNNAME, com::DISP_E_EXCEPTION})
    EXPECT_FALSE(IsScriptReportedError(hr));
  const win::OSVERSIONINFO saved = win::GetVersionEx();
  // Only major version 6 changes the height, by 6: 375 becomes 369. Versions 10 and 5 return it
  // unchanged, so the test is for equality and not for "6 or later".
  for (auto [major, height] : {std::pair{6u, 369}, std::pair{10u, 375}, std::pair{5u, 375}}) {
    win::OSVERSIONINFO v = saved;
    v.dwMajorVersion = major;
    win::SetReportedVersion(v);
    EXPECT_EQ(AdjustWindowHeight(375), height) << major;
  }
  // The reported version outlives the loop, so the real one is put back before anything else reads
  // it.
  win::SetReportedVersion(saved);
  EXPECT_TRUE(win::IsNull(GetActiveHostWindow()));
}

// PreTranslate routes a key by the window it is aimed at: to the page of a listed panel or of a
// module's web window, or to the open dialog. Key codes are recorded with the page's name, so 'A'
// in the toolbar appears as "toolbar 65".
TEST_F(ShellRunTest, KeysGoToThePanelTheyAreInOrTheDialogOrTheWebWindowHoldingThem) {
  std::vector<std::string> keys;
  auto keyPage = [&keys](std::string name) {
    // The name is copied into the handler because the handler outlives this helper's call; the
    // list is shared by reference.
    return web::PageDefinition{.functions = {{"OnPageKeydown", [&keys, name](web::PageCall& c) {
                                                keys.push_back(name + " " + std::to_string(com::Get(c.Arg(0), "KeyCode").ToInt32()));
                                                return Variant();
                                              }}}};
  };
  engine->RegisterPage("res://qvapui.dll/toolbar", keyPage("toolbar"));
  engine->RegisterPage("res://qvapui.dll/taskmenu", keyPage("taskmenu"));
  engine->RegisterPage("res://qvapui.dll/pageheader", keyPage("titlebar"));
  engine->RegisterPage("res://donorui.dll/HTML/gift.htm", keyPage("window"));
  OpenedShell();
  WindowRequest request;
  request.url = "res://donorui.dll/HTML/gift.htm";
  request.id = "gift";
  request.style = HostWindow::kDefaultStyle;
  ASSERT_EQ(OpenModuleWindow(request), com::S_OK);
  engine->Turn(3);
  win::WNDCLASS wc;
  wc.lpszClassName = "ShellRunTestDialog";
  std::vector<win::WPARAM> forwarded;
  wc.lpfnWndProc = [&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
    // The message's lParam points to the original MSG, which is valid only during the call, so the
    // key is copied out. Returning 1 says that the dialog has handled it.
    if (m == win::WM_FORWARDMSG) {
      forwarded.push_back(reinterpret_cast<const win::MSG*>(l)->wParam);
      return 1;
    }
    return win::DefWindowProc(h, m, w, l);
  };
  win::RegisterClass(wc);
  const win::HWND dialog = win::CreateWindowEx(0, "ShellRunTestDialog", "", win::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, win::NullWindow);
  // Keys are aimed at this child and not at the dialog, so the shell has to find the dialog that
  // contains the target.
  const win::HWND dialogEdit = win::CreateWindowEx(0, "ShellRunTestDialog", "", win::WS_CHILD, 0, 0, 30, 20, dialog);
  RunHooks().openDialogWindow = [dialog] { return dialog; };

  // A real key goes to the browser's window inside the panel, so that child is used where it
  // exists and the panel's own window otherwise.
  auto inner = [](WebPanel* panel) {
    const win::HWND child = win::GetWindow(panel->Window(), win::GW_CHILD);
    return win::IsNull(child) ? panel->Window() : child;
  };
  struct Case {
    win::HWND target;
    unsigned key;
  } cases[] = {
      {inner(ShellPanel(Pane::Toolbar)), 'A'}, {inner(ShellPanel(Pane::TaskMenu)), 'B'},
      {inner(ShellPanel(Pane::TitleBar)), 'C'}, {inner(FindWindowById("gift")->Panel()), 'D'},
      {dialogEdit, win::VK_TAB},               {dialogEdit, 'E'},
  };
  for (const Case& c : cases) {
    win::MSG msg;
    msg.hwnd = c.target;
    msg.message = win::WM_KEYDOWN;
    msg.wParam = c.key;
    // The message is handed over directly, without the queue, so the result depends on the routing
    // alone.
    Frame().PreTranslate(msg);
  }
  // The title bar is no listed panel and lies in no web window: a plain dispatch.
  EXPECT_EQ(keys, (std::vector<std::string>{"toolbar 65", "taskmenu 66", "window 68"}));
  // Tab is offered to the dialog while the letter 'E' is not, so the dialog does not receive every
  // key typed into it.
  EXPECT_EQ(forwarded, std::vector<win::WPARAM>{win::VK_TAB});
  // The hook holds a handle of this test's dialog and is emptied so that nothing asks for it
  // later.
  RunHooks().openDialogWindow = {};
}

// On a click-activation the shell finds the pane under the mouse, blurs the other input panels and
// focuses that pane. A click over a pane that takes no focus, such as the status bar, gives the
// focus to the main page.
TEST_F(ShellRunTest, AClickThatActivatesTheShellFocusesThePanelUnderIt) {
  std::vector<std::string> blurs;
  auto blurPage = [&blurs](std::string name) {
    return web::PageDefinition{.functions = {{"OnPageBlur", [&blurs, name](web::PageCall&) {
                                                blurs.push_back(name);
                                                return Variant();
                                              }}}};
  };
  // Takes the place of the blank page registered in SetUp, which has no blur handler to record.
  engine->RegisterPage(WebPanel::kBlankPage, blurPage("main"));
  engine->RegisterPage("res://qvapui.dll/toolbar", blurPage("toolbar"));
  engine->RegisterPage("res://qvapui.dll/taskmenu", blurPage("taskmenu"));
  OpenedShell();
  const win::HWND shell = Host().shellWindow;
  win::RECT client;
  win::GetClientRect(shell, client);
  const auto paneBoxes = Frame().Layout(client);
  struct Case {
    Pane over;
    std::vector<std::string> blurred;
    Pane focused;
  } cases[] = {
      {Pane::Toolbar, {"main", "taskmenu"}, Pane::Toolbar},
      {Pane::TaskMenu, {"main", "toolbar"}, Pane::TaskMenu},
      {Pane::StatusBar, {"toolbar", "taskmenu"}, Pane::MainPage},
  };
  for (const Case& c : cases) {
    const PaneBox& b = paneBoxes[static_cast<std::size_t>(c.over)];
    // The middle of the pane avoids its edges: a pane at x 10 with width 100 is pointed at in x
    // 60.
    win::POINT at{b.x + b.width / 2, b.y + b.height / 2};
    // The layout is in the shell's client coordinates, while the mouse is placed in screen
    // coordinates.
    win::ClientToScreen(shell, at);
    win::input::MoveMouse(at);
    blurs.clear();
    // With no focus beforehand, whatever holds it afterwards got it from the activation.
    win::SetFocus(win::NullWindow);
    win::SendMessage(shell, win::WM_ACTIVATE, win::WA_CLICKACTIVE, 0);
    EXPECT_EQ(blurs, c.blurred) << static_cast<int>(c.over);
    const win::HWND focus = win::GetFocus(), pane = ShellPanel(c.focused)->Window();
    // The browser may hold the focus in a child window, so a descendant of the pane counts as
    // well.
    EXPECT_TRUE(!win::IsNull(focus) && (focus == pane || win::IsChild(pane, focus))) << static_cast<int>(c.over);
  }
}

// The task menu object's page calls reach the page in the task menu pane: Load calls the named
// function (so Load("CLEAR_TASKMENU") is Clear), the static content is stored before the page
// is told to draw it, a function the page lacks is no failure, and Focus blurs the toolbar and
// then the main page before the task menu takes the keyboard.
TEST_F(ShellRunTest, TheTaskMenuCallsThePageInItsPane) {
  std::vector<std::string> seen;
  auto record = [&seen](std::string what) {
    return [&seen, what](web::PageCall&) {
      seen.push_back(what);
      return Variant();
    };
  };
  engine->RegisterPage("res://qvapui.dll/taskmenu",
                       {.functions = {{"CLEAR_TASKMENU", record("clear")},
                                      {"UpdateStaticContent",
                                       [&seen](web::PageCall&) {
                                         // The page asks the menu object for its content while
                                         // drawing. Had the page been told before the content was
                                         // stored, the recorded line would lack the new text.
                                         seen.push_back("draw " + TheTaskMenu()->StaticContent());
                                         return Variant();
                                       }},
                                      {"OnPageBlur", record("blur taskmenu")},
                                      {"OnPageFocus", record("focus taskmenu")}}});
  engine->RegisterPage("res://qvapui.dll/toolbar", {.functions = {{"OnPageBlur", record("blur toolbar")}}});
  engine->RegisterPage(WebPanel::kBlankPage, {.functions = {{"OnPageBlur", record("blur main")}}});
  OpenedShell();
  com::ComPtr<com::IDispatch> menu(TheTaskMenu().get());
  // Drops whatever the pages recorded while the shell was opening.
  seen.clear();
  com::Call(menu, "Load", "CLEAR_TASKMENU");
  com::Call(menu, "Clear");
  // The page has no such function; the call must not raise and leaves no entry in the list below.
  com::Call(menu, "Load", "NoSuchFunction");
  com::Put(menu, "StaticContent", "<b>Find a donor</b>");
  EXPECT_EQ(seen, (std::vector<std::string>{"clear", "clear", "draw <b>Find a donor</b>"}));

  seen.clear();
  win::SetFocus(win::NullWindow);
  com::Call(menu, "Focus");
  EXPECT_EQ(seen, (std::vector<std::string>{"blur toolbar", "blur main", "focus taskmenu"}));
  const win::HWND focus = win::GetFocus(), pane = ShellPanel(Pane::TaskMenu)->Window();
  EXPECT_TRUE(!win::IsNull(focus) && (focus == pane || win::IsChild(pane, focus)));
}

// The key state and the messages are prepared first and the loop is run afterwards, so it works
// through a queue of known order and then ends.
TEST_F(ShellRunTest, ShiftF5RunsTheCurrentTaskAgain) {
  OpenedShell();
  com::Call(com::Get(Variant(Host().application), "Shell"), "Navigate", "quorvane://donor/gifts");
  ASSERT_EQ(hostdoubles::LogLines("module donor: Navigate").size(), 1u);
  // Replaces the real close, so the deferred close posted below merely ends the loop and the shell
  // stays usable.
  Frame().Hooks().closeShell = [](bool, bool) { Frame().RequestExit(); };
  // The F5 message does not say whether Shift is down. The loop reads the key state, so Shift
  // stays pressed until the loop has returned.
  win::input::KeyDown(win::VK_SHIFT);
  win::PostMessage(Host().shellWindow, win::WM_KEYDOWN, win::VK_F5, 0);
  // Posted behind the key, so the key is handled before the exit is requested.
  win::PostMessage(Host().shellWindow, ShellFrame::kDeferredClose, 0, 1);
  // Does nothing itself, but gives the loop another message to fetch after the close.
  win::PostMessage(Host().shellWindow, win::WM_NULL, 0, 0);
  Frame().MessageLoop();
  win::input::KeyUp(win::VK_SHIFT);
  EXPECT_EQ(hostdoubles::LogLines("module donor: Navigate").size(), 2u);
}

// Shift decides which page function is asked: Control+C copies the result of GetSelectedText,
// Control+Shift+C that of GetSelectedHTML.
TEST_F(ShellRunTest, ControlCCopiesTheMainPagesSelectionAsTextOrSource) {
  engine->RegisterPage(WebPanel::kBlankPage,
                       {.functions = {{"GetSelectedText", [](web::PageCall&) { return Variant("Dear donor"); }},
                                      {"GetSelectedHTML", [](web::PageCall&) { return Variant("<b>Dear donor</b>"); }}}});
  OpenedShell();
  for (auto [shift, text] : {std::pair{false, "Dear donor"}, std::pair{true, "<b>Dear donor</b>"}}) {
    // Set on every pass because the frame, and its hooks with it, is replaced at the end of the
    // pass.
    Frame().Hooks().closeShell = [](bool, bool) { Frame().RequestExit(); };
    win::input::KeyDown(win::VK_CONTROL);
    if (shift) win::input::KeyDown(win::VK_SHIFT);
    win::PostMessage(Host().shellWindow, win::WM_KEYDOWN, 'C', 0);
    win::PostMessage(Host().shellWindow, ShellFrame::kDeferredClose, 0, 1);
    win::PostMessage(Host().shellWindow, win::WM_NULL, 0, 0);
    Frame().MessageLoop();
    win::input::KeyUp(win::VK_SHIFT);
    win::input::KeyUp(win::VK_CONTROL);
    ASSERT_TRUE(win::OpenClipboard(win::NullWindow));
    // An empty clipboard becomes "", which matches neither expected text and so fails cleanly.
    EXPECT_EQ(win::GetClipboardData(win::CF_TEXT).value_or(""), text);
    win::CloseClipboard();
    // A fresh loop for the next key, on the same shell.
    win::MSG left;
    // Messages left over from this pass would otherwise be the first that the next loop sees.
    while (win::PeekMessage(left, win::NullWindow, 0, 0, win::PM_REMOVE)) {
    }
    // The old frame has been asked to exit, so the next pass needs a new one, which must be given
    // the existing shell window before its loop runs.
    Host().frame = std::make_unique<ShellFrame>();
    Frame().SetShellWindow(Host().shellWindow);
  }
}

TEST_F(ShellRunTest, AThemeChangeReloadsTheThemedPanesAndTheHelpWindowAndUpdatesTheHelpButtons) {
  std::map<std::string, int> loads;
  auto counted = [&](const std::string& url) {
    // The help window and the user panel load the same page, so this handler records the button
    // update wherever it arrives.
    engine->RegisterPage(url, {.functions = {{"EnableBackButton", [this](web::PageCall& c) {
                                                calls.push_back("EnableBackButton " + c.Arg(0).ToString());
                                                return Variant();
                                              }}},
                               .onLoad = [&loads, url](web::PageCall&) {
                                 ++loads[url];
                                 return Variant();
                               }});
  };
  for (const char* page : {"borderleft", "borderright", "borderbottom", "statusbar", "userpanel", "taskmenu",
                           "toolbar", "pageheader"})
    counted(std::string("res://qvapui.dll/") + page);
  OpenedShell();
  // The first opening loaded the help window's page too (a reload of a pane whose first load
  // is still under way completes once).
  EXPECT_EQ(loads["res://qvapui.dll/userpanel"], 2) << "the user panel and the help window";
  // The opening's loads are dropped so that the counts below belong to showing help and changing
  // the theme.
  loads.clear();
  com::Put(TheShell()->Help().value, "Visible", true);  // help shows, docked
  // Loads started by showing help are completed here, before the calls are cleared, so they are
  // not mistaken for the theme's.
  engine->Turn(3);
  calls.clear();
  com::Put(com::ComPtr<com::IDispatch>(TheShell()), "Theme", std::string("slate"));
  engine->Turn(3);
  for (const char* page : {"borderleft", "borderright", "borderbottom", "statusbar", "taskmenu", "toolbar"})
    EXPECT_EQ(loads[std::string("res://qvapui.dll/") + page], 1) << page;
  EXPECT_EQ(loads["res://qvapui.dll/userpanel"], 2) << "the user panel and the help window";
  // The map supplies 0 for a page that was not loaded again, so the check needs no separate
  // lookup.
  EXPECT_EQ(loads["res://qvapui.dll/pageheader"], 0) << "the title bar shows no theme of its own";
  EXPECT_NE(std::find(calls.begin(), calls.end(), "EnableBackButton HelpContents"), calls.end());
  EXPECT_EQ(TheShell()->Theme(), "slate");
}

// The bars, borders and user panel never wait on each other's pages and share one page process
// with the help window; the main page waits on dialogs and loads, and the print pane is printed
// and pictured while its caller waits: each keeps a process of its own.
TEST_F(ShellRunTest, TheShellsBarsShareAPageProcessWhileTheMainPageAndThePrintPaneHaveTheirOwn) {
  OpenedShell();
  struct Case {
    Pane pane;
    bool shared;
  };
  // All eleven panes are listed, so changing the process of any of them shows up here.
  const Case cases[] = {{Pane::Toolbar, true},      {Pane::MainPage, false},    {Pane::TitleBar, true},
                        {Pane::NavigationBar, true}, {Pane::TaskMenu, true},     {Pane::StatusBar, true},
                        {Pane::UserPanel, true},     {Pane::LeftBorder, true},   {Pane::RightBorder, true},
                        {Pane::UserBand, true},      {Pane::PrintPanel, false}};
  for (const Case& c : cases) {
    auto browser = engine->BrowserIn(ShellPanel(c.pane)->Window());
    ASSERT_TRUE(browser) << static_cast<int>(c.pane);
    // An empty group name is what a pane with its own process reports.
    EXPECT_EQ(browser->ProcessGroup(), c.shared ? std::string(kShellPagesProcess) : std::string())
        << static_cast<int>(c.pane);
  }
  // The browser sits in the help frame's child window, not in the frame itself.
  auto help = engine->BrowserIn(win::GetWindow(RunHooks().helpWindow(), win::GW_CHILD));
  ASSERT_TRUE(help);
  EXPECT_EQ(help->ProcessGroup(), kShellPagesProcess);
}

// Position and size are judged separately. A negative x discards the saved place but keeps the 300
// by 200 size, while 150 by 80 is too small and is discarded although the place 30, 40 is used.
TEST_F(ShellRunTest, TheHelpWindowIsPlacedFromItsSettingsOrBesideTheShell) {
  struct Case {
    const char* name;
    int x, y, width, height;  // saved; -99 for none
    bool moved, sized;
  };
  const Case cases[] = {
      {"nothing saved: right of the shell's middle", -99, -99, -99, -99, true, true},
      {"saved and usable", 30, 40, 300, 200, true, true},
      {"a negative position keeps the place", -5, 40, 300, 200, false, true},
      {"too small keeps the size", 30, 40, 150, 80, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // The start is made in single steps instead of through OpenedShell, because the settings and
    // the shell's position must be in place before the first opening places the help window.
    ASSERT_EQ(InitializeApplication(Options()), com::S_OK) << ErrorReportText();
    ASSERT_EQ(CreateShellWindow(), com::S_OK) << ErrorReportText();
    win::SetWindowPos(Host().shellWindow, win::NullWindow, 100, 50, 800, 600, win::SWP_NOZORDER);
    // The x value alone says whether the row has saved settings; a real row may use -5 but not
    // -99.
    if (c.x != -99) {
      WriteIntSetting("Help", "WindowX", c.x);
      WriteIntSetting("Help", "WindowY", c.y);
      WriteIntSetting("Help", "WindowWidth", c.width);
      WriteIntSetting("Help", "WindowHeight", c.height);
    }
    const win::HWND help = Frame().Hooks().helpWindow();
    ASSERT_FALSE(win::IsNull(help));
    // Taken before the opening, since a rejected place or size must leave these values as they
    // are.
    win::RECT before;
    win::GetWindowRect(help, before);
    ASSERT_EQ(Host().provider->StartApplication(Host().application.get()), com::S_OK);
    ASSERT_EQ(OpenShell(-1), com::S_OK) << ErrorReportText();
    engine->Turn(3);
    win::RECT r;
    win::GetWindowRect(help, r);
    if (c.x == -99) {
      // The shell spans x 100 to 900, so its middle is 500 and the help window starts at 540. Its
      // top is 50 + 180 = 230, and with 320 by 390 it ends at 860 and 620.
      EXPECT_EQ(r, (win::RECT{100 + 440, 50 + 180, 100 + 440 + 320, 50 + 180 + 390}));
    } else {
      EXPECT_EQ(r.left, c.moved ? c.x : before.left);
      EXPECT_EQ(r.top, c.moved ? c.y : before.top);
      EXPECT_EQ(r.Width(), c.sized ? c.width : before.Width());
      EXPECT_EQ(r.Height(), c.sized ? c.height : before.Height());
    }
    EXPECT_FALSE(win::IsWindowVisible(help)) << "placed, not shown";
    // Its page is the help panel, and its placement is saved with the shell's.
    ASSERT_EQ(Frame().SavePlacement(), com::S_OK);
    // What is saved is the window's actual placement, not the settings that were read, so rejected
    // values are replaced by usable ones.
    EXPECT_EQ(ReadIntSetting("Help", "WindowX", -7), r.left);
    EXPECT_EQ(ReadIntSetting("Help", "WindowHeight", -7), r.Height());
  }
}

}  // namespace
}  // namespace quorvane::testing
