// The shell's run in its order, the close with consent, the shutdown's continuation and the
// window's destruction. Each step's failure is reported with its own message.
#include "shell/ShellRun.h"

#include <array>
#include <exception>

#if QUORVANE_WITH_APPMENU
#include "shell/AppMenu.h"
#endif
#include "state/ErrorReport.h"
#include "model/ProviderEvents.h"
#include "state/HostConfig.h"
#include "state/HostState.h"
#include "model/ModuleRegistry.h"
#include "model/Preferences.h"
#include "shell/ShellObject.h"
#include "state/SplashWindow.h"
#include "shell/Toolbar.h"
#include "base/TraceLogger.h"
#include "shell/WebPanel.h"
#include "shell/WebpanelHandler.h"
#include "com/strings.h"
#include "com/late.h"
#include "win/desktop.h"
#include "win/instance.h"
#include "win/queue.h"
#include "win/system.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane {
namespace {

constexpr std::string_view kCloseUrl = "quorvane://default/close";

struct PaneSetup {
  Pane pane;
  std::string_view url;
  bool main;  // the main page's own handler and the load events
  std::string_view process;  // the page process shared with other panes; empty: its own
};

constexpr std::string_view kShared = kShellPagesProcess;

// Creation order; the destruction runs backwards with the main page last.
constexpr PaneSetup kPanes[] = {
    {Pane::Toolbar, "res://qvapui.dll/toolbar", false, kShared},
    {Pane::MainPage, "", true, {}},
    {Pane::TitleBar, "res://qvapui.dll/pageheader", false, kShared},
    {Pane::NavigationBar, "res://qvapui.dll/pagefooter", false, kShared},
    {Pane::TaskMenu, "res://qvapui.dll/taskmenu", false, kShared},
    {Pane::StatusBar, "res://qvapui.dll/statusbar", false, kShared},
    {Pane::UserPanel, "res://qvapui.dll/userpanel", false, kShared},
    {Pane::LeftBorder, "res://qvapui.dll/borderleft", false, kShared},
    {Pane::RightBorder, "res://qvapui.dll/borderright", false, kShared},
    {Pane::UserBand, "res://qvapui.dll/borderbottom", false, kShared},
    {Pane::PrintPanel, "res://qvapui.dll/customprint", false, {}},
};

ShellRunState& State() { return RunState(); }

// A page function the pane may lack; its answer does not change the step.
void CallPane(Pane pane, std::string_view function) {
  if (WebPanel* panel = ShellPanel(pane)) panel->CallScript(function);
}

// Every pane's context menu is the open dialog's page's, else the main page's.
WebPanel* MenuPanel() {
  WebPanel* dialog = OpenDialogPanel();
  return dialog ? dialog : ShellPanel(Pane::MainPage);
}

void EnsureHandlers() {
  ShellRunState& st = State();
  if (!st.mainHandler) {
    st.mainHandler = com::ComPtr<com::IDispatch>(com::MakeObject<PageHandler>(MenuPanel).get());
  }
  if (!st.sharedHandler) st.sharedHandler = com::ComPtr<com::IDispatch>(com::MakeObject<WebpanelHandler>(MenuPanel).get());
}

// The shell window's messages go to the frame; the run supplies the frame's duties.
// The pages that show the theme load again, the help page updates its buttons and the current
// task runs again, so every pane shows the new theme.
void RefreshPaneContents() {
  TheToolbar()->Update();
  for (Pane pane : {Pane::LeftBorder, Pane::RightBorder, Pane::UserBand, Pane::StatusBar, Pane::UserPanel,
                    Pane::TaskMenu})
    if (WebPanel* panel = ShellPanel(pane)) panel->Reload();
  if (State().hooks.refreshHelpWindow) State().hooks.refreshHelpWindow();
#if QUORVANE_WITH_APPMENU
  TheAppMenu()->Refresh();
#endif
  Shell* shell = TheShell();
  if (!shell) return;
  if (auto help = shell->Help(); com::Succeeded(help.hr))
    Host().calls.updateHelpButtons(help.value.get());
  // Before the first task there is nothing to run again; that is no error here.
  if (auto history = shell->HistoryMember(); com::Succeeded(history.hr) && history.value) {
    try {
      com::Call(history.value, "Refresh");
      PumpPendingMessages();
      com::Call(history.value, "Refresh");
    } catch (const com::ComError&) {
    }
  }
}

void InstallFrameDuties() {
  ShellFrame::Duties& duties = Frame().Hooks();
  duties.openShell = [](int showCommand) { OpenShell(showCommand); };
  duties.closeShell = [](bool confirm, bool force) { CloseShell(confirm, force); };
  duties.continueShutdown = [](bool confirm, bool force) { ContinueShutdown(confirm, force); };
  duties.mainPageBusy = [] {
    WebPanel* main = ShellPanel(Pane::MainPage);
    return main && main->IsBusy();
  };
  duties.stopMainPage = [] {
    if (WebPanel* main = ShellPanel(Pane::MainPage)) main->AbandonLoad();
  };
  duties.pageUpdates = HandlePageUpdates;
  duties.refreshPanes = RefreshPaneContents;
  duties.helpWindow = [] { return State().hooks.helpWindow ? State().hooks.helpWindow() : win::NullWindow; };
  duties.loadHelpPage = [](const std::string& url) {
    if (State().hooks.loadHelpPage) State().hooks.loadHelpPage(url);
  };
  duties.pumpMessages = PumpPendingMessages;
  duties.shellMessage = [](const std::string& message, win::WPARAM wParam, win::LPARAM lParam) {
    WebPanel* main = ShellPanel(Pane::MainPage);
    if (!main) return;
    std::array<com::Variant, 3> args{com::Variant(message), com::Variant(static_cast<std::int32_t>(wParam)),
                                     com::Variant(static_cast<std::int32_t>(lParam))};
    main->CallScript("OnShellMessage", args);
  };
}

com::HRESULT RegisterShellClass() {
  ShellRunState& st = State();
  if (st.classRegistered) return com::S_OK;
  win::WNDCLASS wc;
  wc.style = win::CS_HREDRAW | win::CS_VREDRAW;
  wc.hIcon = 109;
  wc.hCursor = win::IDC_ARROW;
  wc.hbrBackground = win::COLOR_WINDOW + 1;
  wc.lpszClassName = ShellWindowClass();
  wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return Frame().WindowProc(h, m, w, l); };
  if (!win::RegisterClass(wc)) return com::E_FAIL;
  st.classRegistered = true;
  return com::S_OK;
}

}  // namespace

ShellRunState& RunState() {
  HostState& host = Host();
  if (!host.run) host.run = std::make_unique<ShellRunState>();
  return *host.run;
}

ShellRunState::ShellRunState() = default;
ShellRunState::~ShellRunState() = default;

ShellRunHooks& RunHooks() { return State().hooks; }

win::HWND OpenDialogWindow() {
  const ShellRunHooks& hooks = State().hooks;
  win::HWND dialog = win::NullWindow;
  if (hooks.openDialogWindow) dialog = hooks.openDialogWindow();
  else if (WebPanel* page = OpenDialogPanel()) dialog = win::GetAncestor(page->Window(), win::GA_ROOT);  // the page's window
  return !win::IsNull(dialog) && win::IsWindow(dialog) ? dialog : win::NullWindow;
}

bool IsShellOpen() { return Host().run && Host().run->shellOpen; }

WebPanel* ShellPanel(Pane pane) {
  if (!Host().run) return nullptr;
  return Host().run->panes[static_cast<std::size_t>(pane)].get();
}

com::IDispatch* MainPageHandler() {
  EnsureHandlers();
  return State().mainHandler.get();
}

com::IDispatch* SharedPageHandler() {
  EnsureHandlers();
  return State().sharedHandler.get();
}

void ReleaseForClose(std::unique_ptr<WebPanel>& panel) {
  if (panel && panel->Destroy(WebPanel::kClosingWaitMs) != com::S_OK) RunState().retired.push_back(std::move(panel));
  panel.reset();
}

void ReleasePageHandlers() {
  if (!Host().run) return;
  State().sharedHandler.reset();
  State().mainHandler.reset();
}

com::HRESULT CreateShellWindow() {
  HostState& host = Host();
  // Held through the rest of start-up; the provider may navigate meanwhile.
  host.busyGate.Enter(true);
  if (!win::IsNull(host.shellWindow)) return com::S_OK;
  // The theme loader answers E_NOTIMPL until it exists; the frame keeps its own metrics.
  if (Shell* shell = TheShell()) shell->SetTheme("default");
  InstallFrameDuties();
  if (com::Failed(RegisterShellClass())) return ReportError("Failed to load container window", com::E_FAIL);
  // Made where a first start shows it; the opening moves it to the placement saved since.
  const win::RECT first = ShellFrame::FirstPlacement(win::GetWorkArea());
  win::HWND window = win::CreateWindowEx(0, ShellWindowClass(), "", win::WS_OVERLAPPEDWINDOW, first.left, first.top,
                                         first.Width(), first.Height(), win::NullWindow);
  if (win::IsNull(window)) return ReportError("Failed to load container window", com::E_FAIL);
  if (com::Failed(InitializeShellPanes(window))) return ReportError("Failed to initialize the app shell", com::E_FAIL);
  Frame().StartTimers();
  return com::S_OK;
}

com::HRESULT InitializeShellPanes(win::HWND window) {
  ShellRunState& st = State();
  std::lock_guard guard(st.lock);
  HostState& host = Host();
  if (!win::IsNull(host.shellWindow)) return com::S_OK;
  host.shellWindow = window;
  Frame().SetShellWindow(window);
  EnsureHandlers();
  for (const PaneSetup& setup : kPanes) {
    auto& slot = st.panes[static_cast<std::size_t>(setup.pane)];
    slot = std::make_unique<WebPanel>();
    com::HRESULT hr = slot->Create(setup.url, window, setup.main ? st.mainHandler.get() : st.sharedHandler.get(),
                                   setup.main, {}, setup.process);
    Frame().SetPaneWindow(setup.pane, slot->Window());
    if (com::Failed(hr)) return hr;
  }
  if (st.hooks.createHelpWindow) return st.hooks.createHelpWindow(window, "Help - " + host.appName);
  return com::S_OK;
}

int SavedShowCommand() {
  // A saved hidden state would open the main window out of sight, with nothing to bring it back.
  const int saved = ReadIntSetting("WindowManager", "State", win::SW_SHOWNORMAL);
  return saved == win::SW_HIDE ? win::SW_SHOWNORMAL : saved;
}

com::HRESULT OpenShell(int showCommand) {
  HostState& host = Host();
  ShellRunState& st = State();
  const win::HWND shell = host.shellWindow;
  const bool wasVisible = win::IsWindowVisible(shell);
  if (st.shellOpen) {
    if (showCommand == -1) showCommand = SavedShowCommand();
  } else {
    if (showCommand == -1) showCommand = host.delayWindowDisplay ? win::SW_HIDE : win::SW_RESTORE;
    st.shellOpen = true;
    TraceWrite(TRACE_SHELL, "Shell started");
    Frame().RefreshPanes();
    Frame().RestorePlacement();
    if (!host.provider) return ReportError("Shell start notification failed", com::E_UNEXPECTED);
    com::HRESULT hr = host.provider->NotifyShellStart(static_cast<std::int32_t>(win::HandleValue(shell)));
    if (com::Failed(hr)) return ReportError("Shell start notification failed", hr);
    TraceWrite(TRACE_PROVIDER, "Call to NotifyShellStart succeeded");
    host.shellStarted = true;
    if (!IsEmbeddingCommandLine()) host.busyGate.Leave();
    // The provider shows the window later, through another opening.
    if (host.delayWindowDisplay) return com::S_OK;
  }
  PumpPendingMessages();
  if (showCommand == win::SW_HIDE) {
    win::ShowWindow(shell, win::SW_HIDE);
    return com::S_OK;
  }
  // The shell's caption: the application name until the provider sets its own (the open
  // database and the user), which a later opening must not take away again.
  Shell* caption = TheShell();
  win::SetWindowText(shell, caption ? caption->Caption() : host.appName);
  SplashWindow::Instance().Close();
  win::ShowWindow(shell, showCommand);
  win::UpdateWindow(shell);
  PumpPendingMessages();
  if ((showCommand == win::SW_SHOWNORMAL || showCommand == win::SW_SHOW) && win::GetForegroundWindow() != shell) {
    // Up through other programs' windows without staying above them.
    constexpr win::UINT keep = win::SWP_NOMOVE | win::SWP_NOSIZE;
    win::SetWindowPos(shell, win::HWND_TOPMOST, 0, 0, 0, 0, keep);
    win::SetWindowPos(shell, win::HWND_NOTOPMOST, 0, 0, 0, 0, keep);
  } else if (showCommand == win::SW_SHOWDEFAULT) {
    win::SetForegroundWindow(shell);
  }
  if (!wasVisible && win::IsWindowVisible(shell)) {
    NotifyProviderEvent(eventShellShown);
    ReactivateMainWindow();
  }
  return com::S_OK;
}

// Force matters only to the shutdown's continuation, which the frame runs with the same pair.
com::HRESULT CloseShell(bool confirm, bool) {
  HostState& host = Host();
  TraceWrite(TRACE_APP, "Request made to shutdown shell");
  if (!win::IsNull(OpenDialogWindow()) && State().hooks.closeOpenDialog) State().hooks.closeOpenDialog();
  if (!host.busyGate.TryEnter(true)) {
    win::MessageBeep(win::MB_OK);
    return com::S_FALSE;
  }
  if (host.shellStarted) {
    if (confirm) {
      TraceWrite(TRACE_APP, "Confirming shutdown request");
      bool allowed = true;
      if (WebPanel* main = ShellPanel(Pane::MainPage)) main->CanNavigateAway(kCloseUrl, allowed);
      if (!allowed) {
        host.busyGate.Leave();
        return com::S_FALSE;
      }
    }
    Frame().SavePlacement();
    if (host.settingProvider) host.settingProvider->FlushSettings();
    bool proceed = false;
    if (host.provider) {
      TraceWrite(TRACE_APP, "Notifying provider of shutdown");
      host.provider->NotifyShellStop(confirm, proceed);
      TraceWrite(TRACE_PROVIDER, "Call to NotifyShellStop succeeded");
    }
    if (proceed) {
      // The gate stays held until the shutdown has continued.
      Frame().RequestShutdownContinuation();
      return com::S_OK;
    }
  }
  host.busyGate.Leave();
  return com::S_OK;
}

com::HRESULT ContinueShutdown(bool, bool force) {
  HostState& host = Host();
  TraceWrite(TRACE_APP, "Shutdown will continue");
  State().shellOpen = false;
  if (!force && host.asServer) {
    // The process stays as a COM server; the window goes out of sight.
    win::ShowWindow(host.shellWindow, win::SW_MINIMIZE);
    win::ShowWindow(host.shellWindow, win::SW_HIDE);
  } else {
    // From here the program only ends, which can take seconds: a start made meanwhile must run
    // on its own rather than hand itself over to this instance and end with it.
    win::UnpublishWindowClass(ShellWindowClass());
    if (host.runningObjectRegistered) {
      win::RevokeRunningObject(host.runningObjectCookie);
      host.runningObjectRegistered = false;
    }
    host.calls.releaseApplicationReference();
  }
  host.busyGate.Leave();
  return com::S_OK;
}

com::HRESULT DestroyShell() {
  HostState& host = Host();
  if (!host.run) return com::S_OK;
  ShellRunState& st = *host.run;
  std::lock_guard guard(st.lock);
  if (win::IsNull(host.shellWindow)) return com::S_OK;
  const win::HWND shell = std::exchange(host.shellWindow, win::NullWindow);
  win::ShowWindow(shell, win::SW_HIDE);
  Frame().SetShellWindow(win::NullWindow);
  if (st.hooks.destroyHelpWindow) st.hooks.destroyHelpWindow();
  auto destroy = [&](Pane pane) {
    ReleaseForClose(st.panes[static_cast<std::size_t>(pane)]);
    Frame().SetPaneWindow(pane, win::NullWindow);
  };
  for (auto setup = std::rbegin(kPanes); setup != std::rend(kPanes); ++setup)
    if (setup->pane != Pane::MainPage) destroy(setup->pane);
  destroy(Pane::MainPage);
  win::DestroyWindow(shell);
  return com::S_OK;
}

com::HRESULT HandlePageUpdates() {
  HostState& host = Host();
  const ShellRunHooks& hooks = State().hooks;
  if (hooks.allowUpdates && !hooks.allowUpdates()) return com::S_OK;
  if (!host.documentUpdated || !win::IsNull(OpenDialogWindow())) return com::S_OK;
  WebPanel* main = ShellPanel(Pane::MainPage);
  if (main && main->IsBusy()) return com::S_OK;  // the flag stays for a later tick
  // Nor between two calls of one script of the page (a save and the navigation after it): the
  // step takes the busy gate, which would refuse that navigation.
  if (main && main->ScriptRunning()) return com::S_OK;
  host.documentUpdated = false;
  TraceWrite(TRACE_PAGE, "Entering HandlePageUpdates");
  if (!host.busyGate.TryEnter(false)) return com::S_FALSE;
  const win::HWND shell = host.shellWindow;
  const win::HWND mainWindow = main ? main->Window() : win::NullWindow;
  win::EnableWindow(shell, false);
  win::ShowWindow(mainWindow, win::SW_HIDE);
  win::UpdateWindow(mainWindow);
  CallPane(Pane::StatusBar, "ShowProgress");
  PumpPendingMessages();
  CallPane(Pane::MainPage, "OnPageUpdate");
  if (host.modules) host.modules->Broadcast("pageupdate");
  Host().calls.callScriptAll("OnPageUpdate");
  win::ShowWindow(mainWindow, win::SW_SHOW);
  CallPane(Pane::StatusBar, "HideProgress");
  win::EnableWindow(shell, true);
  PumpPendingMessages();
  TraceWrite(TRACE_PAGE, "Leaving HandlePageUpdates");
  host.busyGate.Leave();
  return com::S_OK;
}

com::HRESULT MarkDocumentUpdated() {
  Host().documentUpdated = true;
  return com::S_OK;
}

com::HRESULT ClearDocumentUpdated() {
  Host().documentUpdated = false;
  return com::S_OK;
}

void PumpPendingMessages() {
  win::MSG msg;
  while (win::PeekMessage(msg, win::NullWindow, 0, 0, win::PM_REMOVE)) {
    if (msg.message == win::WM_QUIT) {
      // The loop that owns the quit message must still see it.
      win::PostQuitMessage(static_cast<int>(static_cast<std::int64_t>(msg.wParam)));
      return;
    }
    Frame().PreTranslate(msg);
  }
}

win::HWND GetActiveHostWindow() {
  if (IsShellOpen()) {
    win::HWND dialog = OpenDialogWindow();
    if (!win::IsNull(dialog)) return dialog;
  }
  return Host().shellWindow;
}

com::HRESULT ReactivateMainWindow() {
  if (IsShellOpen()) win::PostMessage(GetActiveHostWindow(), win::WM_ACTIVATE, win::WA_ACTIVE, 0);
  return com::S_OK;
}

int AdjustWindowHeight(int height) { return win::GetVersionEx().dwMajorVersion == 6 ? height - 6 : height; }

bool IsScriptReportedError(com::HRESULT hr) { return hr == com::SCRIPT_E_RECORDED || hr == com::SCRIPT_E_REPORTED; }

}  // namespace quorvane
