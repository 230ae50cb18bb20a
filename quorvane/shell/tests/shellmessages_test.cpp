// The shell window's timers on a hand-driven clock (also inside a message box's nested loop),
// the deferred close that waits for an idle main page, the automatic update check held back by
// the busy gate, and Shift+F9 (the process ends where it stands).
#include "SettingsTestSupport.h"
#include "shell/ShellFrame.h"
#include "win/input.h"
#include "win/inprocess.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

class ShellMessagesTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    desktop_.reset();
    desktop_ = std::make_unique<win::Desktop>(win::DesktopOptions{.virtualClock = true});
    win::WNDCLASS wc;
    wc.lpszClassName = "QuorvaneTestShell";
    wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return Frame().WindowProc(h, m, w, l); };
    win::RegisterClass(wc);
    shell = win::CreateWindowEx(0, "QuorvaneTestShell", "Benivo", win::WS_OVERLAPPEDWINDOW, 40, 30, 800, 600, win::NullWindow);
    NewFrame();
  }

  // A frame as the process starts with it, on the test's shell window.
  void NewFrame() {
    Host().frame = std::make_unique<ShellFrame>();
    Frame().SetShellWindow(shell);
    auto& hooks = Frame().Hooks();
    hooks.checkStatusTimeout = [this] { ++seconds; return com::S_OK; };
    hooks.pageUpdates = [this] { ++ticks; return com::S_OK; };
    hooks.updateAutoCheck = [this] { ++updateChecks; return com::S_OK; };
    hooks.closeShell = [this](bool confirm, bool force) {
      closes.push_back({confirm, force});
      Frame().RequestExit();
    };
  }

  // Drops what a finished loop left queued (its quit message) and starts a fresh frame.
  void ResetLoop() {
    win::MSG msg;
    while (win::PeekMessage(msg, win::NullWindow, 0, 0, win::PM_REMOVE)) {
    }
    NewFrame();
  }

  std::uint64_t Now() const { return win::GetTickCount64(); }
  // Runs the host's dispatch until `ms` have passed on the clock.
  void RunFor(std::uint64_t ms) {
    std::uint64_t end = Now() + ms;
    win::SetTimer(win::NullWindow, 0, static_cast<win::UINT>(ms));  // something to wake for at the end
    while (Now() < end) {
      win::MSG msg;
      if (win::GetMessage(msg) <= 0) break;
      Frame().PreTranslate(msg);
    }
  }

  win::HWND shell = win::NullWindow;
  int seconds = 0, ticks = 0, updateChecks = 0;
  std::vector<std::pair<bool, bool>> closes;
};

TEST_F(ShellMessagesTest, TimersRunInsideAMessageBox) {
  com::Put(prefs, "Value", "Grid", "Rows", 5);
  Frame().StartTimers();
  std::uint64_t opened = 0, closed = 0;
  desktop_->InProcess()->messageBoxAnswer = [&](const win::MessageBoxRequest&) {
    opened = Now();
    RunFor(62'500);
    closed = Now();
    return win::IDOK;
  };
  EXPECT_EQ(win::MessageBox(shell, "Still there?", "Benivo", win::MB_OK), win::IDOK);
  ASSERT_GE(closed - opened, 62'500u);
  // 997 after 2 s starts the rest: 60 one-second ticks, one minute duty, and 10 ms ticks.
  EXPECT_NEAR(seconds, 60, 1);
  EXPECT_NEAR(ticks, 6'050, 10);
  EXPECT_EQ(FileValue("Grid", "Rows"), "5");          // the minute's flush
  EXPECT_EQ(FileValue("WindowManager", "WindowX"), "40");  // and its placement
}

// 997 fires once, two seconds after the window was made; from then on 998, 999 and 996 run
// every 60 s, 1 s and 10 ms, whether or not anything waits.
TEST_F(ShellMessagesTest, TheStartTimerFiresOnceAndStartsTheOthers) {
  int minutes = 0;
  Frame().Hooks().destroyDeferredWindows = [&] { ++minutes; };
  Frame().StartTimers();
  RunFor(1'990);
  EXPECT_EQ(ticks + seconds + minutes, 0);
  RunFor(100);
  EXPECT_GE(ticks, 8);
  EXPECT_EQ(seconds, 0);
  RunFor(4'000);
  EXPECT_EQ(seconds, 4);
  EXPECT_NEAR(ticks, 409, 2) << "every 10 ms while nothing waits too";
  RunFor(57'000);
  EXPECT_EQ(minutes, 1);
  EXPECT_EQ(seconds, 61);
}

// A close asked for (the close box, SIGTERM, the run timer) is looked at when the next message
// arrives; the close's own wait timer sends one.
TEST_F(ShellMessagesTest, ARequestedCloseActsWhenTheNextMessageArrives) {
  win::SetTimer(shell, 6, 2'000, [](win::HWND, win::UINT, std::uintptr_t, win::DWORD) {});
  std::uint64_t asked = Now(), closedAt = 0;
  Frame().Hooks().closeShell = [&](bool, bool) {
    closedAt = Now();
    Frame().RequestExit();
  };
  win::PostMessage(shell, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
  EXPECT_EQ(Frame().MessageLoop(), 0);
  EXPECT_EQ(closedAt - asked, 100u) << "the close's wait timer brings the next message";
}

// The loop ends with the quit message's code when the quit comes first; a message that comes
// before it, once the exit is pending, ends the loop with 0 and says so.
TEST_F(ShellMessagesTest, TheLoopEndsAtTheQuitOrAtTheFirstMessageOfAPendingExit) {
  struct Case {
    bool messageFirst;
    int quitCode, exitCode;
    bool tracedExiting;
  };
  const Case cases[] = {{false, 3, 3, false}, {true, 3, 0, true}};
  for (const Case& c : cases) {
    ResetLoop();
    trace_.clear();
    Frame().RequestExit();  // posts the quit with 0; the quit below replaces its code
    win::PostQuitMessage(c.quitCode);
    if (c.messageFirst) win::PostMessage(shell, win::WM_NULL, 0, 0);
    EXPECT_EQ(Frame().MessageLoop(), c.exitCode) << c.messageFirst;
    EXPECT_TRUE(Traced("QUORVANE:APP:Exit message loop pending...")) << c.messageFirst;
    EXPECT_EQ(Traced("QUORVANE:APP:Exiting message loop"), c.tracedExiting) << c.messageFirst;
  }
}

TEST_F(ShellMessagesTest, ACloseWaitsForAnIdleMainPageAndAMessage) {
  bool busy = true;
  Frame().Hooks().mainPageBusy = [&] { return busy; };
  win::SendMessage(shell, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
  EXPECT_TRUE(win::IsWindow(shell));  // the close box only asks
  EXPECT_TRUE(Frame().CloseRequested());
  int posted = 0;
  win::SetTimer(shell, 5, 100, [&](win::HWND, win::UINT, std::uintptr_t, win::DWORD) {
    if (++posted == 3) busy = false;  // the page finished loading
  });
  EXPECT_EQ(Frame().MessageLoop(), 0);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0], std::make_pair(true, false));
  EXPECT_GE(posted, 3);
  EXPECT_TRUE(Traced("QUORVANE:APP:Exit message loop pending..."));
}

// A main page that never finishes loading holds neither the close nor the shutdown after it
// for longer than the close's one wait: its load is stopped and the program ends.
TEST_F(ShellMessagesTest, AMainPageThatNeverLoadsHoldsTheCloseOnlyForItsWait) {
  int stops = 0;
  std::uint64_t asked = Now(), closedAt = 0, continuedAt = 0;
  Frame().Hooks().mainPageBusy = [] { return true; };
  Frame().Hooks().stopMainPage = [&] { ++stops; };
  Frame().Hooks().closeShell = [&](bool, bool) {
    closedAt = Now();
    Frame().RequestShutdownContinuation();
  };
  Frame().Hooks().continueShutdown = [&](bool, bool) {
    continuedAt = Now();
    Frame().RequestExit();
  };
  win::PostMessage(shell, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
  EXPECT_EQ(Frame().MessageLoop(), 0);
  EXPECT_GE(closedAt - asked, ShellFrame::kCloseWaitMs);
  EXPECT_LT(continuedAt - asked, ShellFrame::kCloseWaitMs + 200);
  EXPECT_GE(stops, 1);
  // The host's trace has a fixed set of lines; the give-up after the wait is not one of them.
  EXPECT_FALSE(Traced("QUORVANE:APP:The main page has not finished loading; the close goes on without it"));
}

// The close box, the system's close command and a window's close message all ask the program
// to close; none of them destroys the shell window behind its back.
TEST_F(ShellMessagesTest, EveryWayOfClosingTheWindowAsksForTheClose) {
  struct Case {
    win::UINT message;
    win::WPARAM wParam;
  } cases[] = {{win::WM_SYSCOMMAND, win::SC_CLOSE}, {win::WM_CLOSE, 0}};
  for (const Case& c : cases) {
    closes.clear();
    win::PostMessage(shell, c.message, c.wParam, 0);
    EXPECT_EQ(Frame().MessageLoop(), 0);
    EXPECT_TRUE(win::IsWindow(shell)) << c.message;
    ASSERT_EQ(closes.size(), 1u) << c.message;
    EXPECT_EQ(closes[0], std::make_pair(true, false));
    ResetLoop();
  }
}

TEST_F(ShellMessagesTest, DeferredCloseCarriesConfirmAndForce) {
  struct Case {
    win::WPARAM confirm;
    win::LPARAM force;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    closes.clear();
    win::PostMessage(shell, ShellFrame::kDeferredClose, c.confirm, c.force);
    win::PostMessage(shell, win::WM_NULL, 0, 0);
    EXPECT_EQ(Frame().MessageLoop(), 0);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0], std::make_pair(c.confirm != 0, c.force != 0));
    ResetLoop();
  }
}

TEST_F(ShellMessagesTest, TheUpdateCheckWaitsForTheGateAndRunsOnce) {
  Host().shellStarted = true;
  Frame().StartTimers();
  RunFor(2'100);
  Host().busyGate.Leave();  // as after start-up
  ASSERT_TRUE(Host().busyGate.BeginNavigation());
  win::PostMessage(shell, ShellFrame::kUpdateCheckDone, 0, 0);
  RunFor(500);
  EXPECT_EQ(updateChecks, 0);
  EXPECT_TRUE(Frame().UpdateCheckDue());
  Host().busyGate.EndNavigation();
  RunFor(500);
  EXPECT_EQ(updateChecks, 1);
  EXPECT_FALSE(Host().busyGate.Held());
}

TEST_F(ShellMessagesTest, ShiftF9EndsTheProcessWithoutAnyShutdownStep) {
  // Shift+F9 ends the process with code 0 at once: the close posted after it never runs. F9
  // alone is a plain key.
  struct Case {
    bool shift;
    std::vector<int> exits;
    std::size_t closes;
  } cases[] = {{true, {0}, 0}, {false, {}, 1}};
  for (const Case& c : cases) {
    closes.clear();
    std::vector<int> exits;
    Frame().Hooks().exitProcess = [&](int code) {
      exits.push_back(code);
      Frame().RequestExit();  // the process would be gone here; the test's loop ends instead
    };
    if (c.shift) win::input::KeyDown(win::VK_SHIFT);
    win::PostMessage(shell, win::WM_KEYDOWN, win::VK_F9, 0);
    win::PostMessage(shell, win::WM_NULL, 0, 0);
    win::PostMessage(shell, ShellFrame::kDeferredClose, 1, 0);
    win::PostMessage(shell, win::WM_NULL, 0, 0);
    Frame().MessageLoop();
    if (c.shift) win::input::KeyUp(win::VK_SHIFT);
    ResetLoop();
    EXPECT_EQ(exits, c.exits) << c.shift;
    EXPECT_EQ(closes.size(), c.closes) << c.shift;
  }
}

TEST_F(ShellMessagesTest, EnterAndEscapeReachTheirControlOnceAndCanBeEaten) {
  int keyDowns = 0;
  bool eat = false;
  win::SetWindowProc(shell, [&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
    if (m == win::WM_KEYDOWN) {
      ++keyDowns;
      if (eat) Host().enterOrEscapeEaten = true;  // as a control calling EatEnterOrEscape
    }
    return win::DefWindowProc(h, m, w, l);
  });
  struct Case {
    unsigned key;
    bool eat;
  } cases[] = {{win::VK_RETURN, false}, {win::VK_RETURN, true}, {win::VK_ESCAPE, true}, {win::VK_TAB, false}};
  for (const Case& c : cases) {
    keyDowns = 0;
    eat = c.eat;
    win::MSG msg;
    msg.hwnd = shell;
    msg.message = win::WM_KEYDOWN;
    msg.wParam = c.key;
    Frame().PreTranslate(msg);
    EXPECT_EQ(keyDowns, 1) << c.key << (c.eat ? " eaten" : "");
    EXPECT_FALSE(Host().enterOrEscapeEaten) << c.key;
  }
}

TEST_F(ShellMessagesTest, MenuCommandsAreOfferedToTheProviderFirst) {
  Host().config.providerId = hostdoubles::kProviderProgId;
  ASSERT_EQ(LoadProvider(), com::S_OK);
  hostdoubles::CurrentScript().menuCommandsHandled = {401};
  struct Case {
    int command;
    com::HRESULT answer;
    bool traced, reported;
  } cases[] = {{401, com::S_OK, true, false}, {402, com::S_OK, true, false}, {401, com::E_FAIL, false, true}};
  for (const Case& c : cases) {
    trace_.clear();
    ClearErrorReport();
    hostdoubles::Log().clear();
    hostdoubles::CurrentScript().menuCommandResult = c.answer;
    EXPECT_EQ(win::SendMessage(shell, win::WM_COMMAND, c.command, 0), 0);
    EXPECT_NE(LogIndex("provider: NotifyMenuCommand 273 " + std::to_string(c.command)), -1) << c.command;
    EXPECT_EQ(Traced("QUORVANE:PROVIDER:Call to NotifyMenuCommand succeeded"), c.traced) << c.command;
    EXPECT_EQ(ErrorReportText().find("Provider failed handling menu command") != std::string::npos, c.reported);
  }
}

// The helper library's page context object, as the tests' stand-in.
class PageContext : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<PageContext>("PageContext").Method("ShowContext", &PageContext::ShowContext).Done();
    return t;
  }
  void ShowContext(const com::Variant& app) { shown.push_back(app.RawDispatch()); }
  static inline std::vector<com::IDispatch*> shown;
};

TEST_F(ShellMessagesTest, ShiftF6ShowsThePageContextOverTheApplication) {
  Host().application = com::ComPtr<com::IDispatch>(com::MakeObject<PageContext>());  // any object will do
  win::input::KeyDown(win::VK_SHIFT);
  Frame().ShowPageContext();  // no helper registered: nothing happens
  com::ClassRegistry::Instance().RegisterClass<PageContext>("QUORVANE_1_12.PageContext",
                                                            *com::ParseGuid("{6A1F3C20-8B44-4D7E-9A51-2C0E7D3B4F99}"));
  PageContext::shown.clear();
  win::PostMessage(shell, win::WM_KEYDOWN, win::VK_F6, 0);
  win::PostMessage(shell, ShellFrame::kDeferredClose, 0, 1);
  win::PostMessage(shell, win::WM_NULL, 0, 0);
  Frame().MessageLoop();
  win::input::KeyUp(win::VK_SHIFT);
  ASSERT_EQ(PageContext::shown.size(), 1u);
  EXPECT_EQ(PageContext::shown[0], Host().application.get());
  Host().application.reset();
}

// The application's shell as the keys reach it: Print and Help.Visible, each call counted.
class KeyedShell : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<KeyedShell>("KeyedShell")
                              .Get("Shell", &KeyedShell::Self)
                              .Get("Help", &KeyedShell::Self)
                              .Method("Print", &KeyedShell::Print)
                              .Property("Visible", &KeyedShell::Visible, &KeyedShell::SetVisible)
                              .Done();
    return t;
  }
  com::ComPtr<com::IDispatch> Self() { return com::ComPtr<com::IDispatch>(this); }
  void Print() { ++prints; }
  bool Visible() const { return visible; }
  void SetVisible(bool v) { visible = v; ++toggles; }
  int prints = 0, toggles = 0;
  bool visible = false;
};

TEST_F(ShellMessagesTest, ControlPPrintsAndF1TogglesHelpOnlyWithExactlyTheirModifiers) {
  auto keyed = com::MakeObject<KeyedShell>();
  Host().application = com::ComPtr<com::IDispatch>(keyed.get());
  struct Case {
    unsigned key;
    bool control, shift;
    int prints, toggles;
  } cases[] = {{'P', true, false, 1, 0},        {'P', true, true, 0, 0},         {'P', false, false, 0, 0},
               {win::VK_F1, false, false, 0, 1}, {win::VK_F1, false, true, 0, 0}, {win::VK_F1, true, false, 0, 0},
               {win::VK_F1, true, true, 0, 0}};
  for (const Case& c : cases) {
    keyed->prints = keyed->toggles = 0;
    if (c.control) win::input::KeyDown(win::VK_CONTROL);
    if (c.shift) win::input::KeyDown(win::VK_SHIFT);
    win::PostMessage(shell, win::WM_KEYDOWN, c.key, 0);
    win::PostMessage(shell, ShellFrame::kDeferredClose, 0, 1);
    win::PostMessage(shell, win::WM_NULL, 0, 0);
    Frame().MessageLoop();
    if (c.shift) win::input::KeyUp(win::VK_SHIFT);
    if (c.control) win::input::KeyUp(win::VK_CONTROL);
    ResetLoop();
    const std::string name = std::string(c.control ? "Control+" : "") + (c.shift ? "Shift+" : "") +
                             (c.key == 'P' ? "P" : "F1");
    EXPECT_EQ(keyed->prints, c.prints) << name;
    EXPECT_EQ(keyed->toggles, c.toggles) << name;
  }
  EXPECT_TRUE(keyed->visible) << "the one F1 showed the help pane";
  Host().application.reset();
}

}  // namespace
}  // namespace quorvane::testing
