// The shell object's members: navigation with its refusals and consent, running a task and
// keeping it in the history, the navigation buttons, message boxes, status text and
// progress, and the error members pages and modules stop their scripts with.
#include "shell/ShellObject.h"

#include <cctype>
#include <cstdlib>
#include <regex>
#include <utility>

#include "base/ArgConvert.h"
#include "state/HostState.h"
#include "model/ModuleRegistry.h"
#include "shell/Panels.h"
#include "model/Preferences.h"
#include "shell/ShellFrame.h"
#include "shell/ShellRun.h"
#include "state/SplashWindow.h"
#include "tasks/Task.h"
#include "base/TraceLogger.h"
#include "shell/WebPanel.h"
#include "shell/WebpanelHandler.h"
#include "tasks/History.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane {
namespace {

constexpr std::int32_t kErrorTypeUser = 0, kErrorTypeSystem = 1, kErrorTypeUnexpected = 2;

[[noreturn]] void RaiseNotOpen() {
  throw com::ComError(com::E_UNEXPECTED, "Quorvane.Shell", std::string(Shell::kNotOpen));
}

void RequireOpen() {
  if (!IsShellOpen()) RaiseNotOpen();
}

// The text a message box shows for any script value.
std::string BoxText(const com::Variant& message) {
  if (message.IsNull()) return "[null]";
  std::string text;
  if (com::Succeeded(ConvertArg(message, text))) return text;
  return message.IsObject() ? "[object]" : "[undefined]";
}

// An unexpected or system error as the user reads it. Modules put their own source before the
// cause ("DonorManage:GetDonor:…") and often pass on the database's own words ("[DBNETLIB]
// [ConnectionOpen (Connect()).]SQL Server does not exist…", "relation \"x\" does not exist"):
// the source is left out, and a database's words become a sentence that says what went wrong.
// `detailed` tells the caller that the text said more than the user is shown.
struct PlainError {
  std::string text;
  bool detailed = false;
};

PlainError PlainErrorText(const std::string& message) {
  // Code names, each with one or two colons, directly before the cause: "DonorManage:GetDonor:",
  // and a routine's own frame "Error Source::UpdateDonorMailingListsAggregates::".
  static const std::regex kSource(
      R"(^\s*(?:[A-Za-z_][A-Za-z0-9_.]*::?|[A-Za-z_][A-Za-z0-9_. ]*::)+(?=[A-Za-z\[]))");
  // A data provider's vendor tag and the tags that follow it.
  static const std::regex kProvider(R"(\[(?:DBNETLIB|Microsoft)\](?:\[[^\]]*\])*)", std::regex::icase);
  constexpr const char* kRefused =
      "The database could not carry out this step. Try it again; if it fails again, your database administrator "
      "can find the details in the program's trace log.";
  PlainError out{message, false};
  std::smatch m;
  if (std::regex_search(out.text, m, kSource)) {
    out.text = m.suffix().str();
    out.detailed = true;
  }
  if (std::regex_search(out.text, m, kProvider)) {
    const std::string tags = m.str();
    if (tags.find("ConnectionOpen") != std::string::npos)
      out.text = "The database server could not be reached, or it refused the login. Check that the server is "
                 "running and can be reached from this computer, then try again.";
    else if (tags.find("ConnectionWrite") != std::string::npos || tags.find("ConnectionRead") != std::string::npos)
      out.text = "The connection to the database server was lost. Try again once the server can be reached.";
    else
      out.text = kRefused;
    out.detailed = true;
  } else if (out.text.starts_with("Timeout expired")) {
    out.text = "The database took too long to answer. Try again in a moment.";
    out.detailed = true;
  } else if (out.text.starts_with("The database engine ") || out.text.starts_with("Syntax error")) {
    // The file engine's own words ("…cannot find the input table or query 'x'…").
    out.text = kRefused;
    out.detailed = true;
  } else if (out.text.starts_with("Violation of ")) {
    out.text = "The database refused the change: another record already holds the same value.";
    out.detailed = true;
  } else if (!out.text.empty() && std::islower(static_cast<unsigned char>(out.text.front()))) {
    // Our own messages are sentences; the database engines write theirs in lower case.
    out.text = kRefused;
    out.detailed = true;
  }
  if (out.text.empty()) out.text = kRefused;
  return out;
}

void CallToolbar(std::string_view function) {
  if (WebPanel* toolbar = ShellPanel(Pane::Toolbar)) toolbar->CallScript(function);
}

}  // namespace

Shell* TheShell() { return Host().shellObject.get(); }

Shell::Shell() : caption_(com::Utf16Left(Host().appName, kCaptionLimit - 1)) {}

std::string PageFailureText(const std::string& text) {
  PlainError plain = PlainErrorText(text);
  if (!plain.detailed) return text;
  TraceWrite(TRACE_SHELL, "Error raised to a page: %s", text.c_str());
  return plain.text;
}

Shell::~Shell() {
  if (historyObject_) historyObject_->Detach();
}

const com::DispatchTable& Shell::Table() const {
  static const auto table = com::DispatchTable::Build<Shell>("QuorvaneShell")
      .Method("Navigate", &Shell::NavigateMember)
      .Get("Page", &Shell::Page)
      .Get("Taskmenu", &Shell::Taskmenu)
      .Get("Dialog", &Shell::Dialog)
      .Get("Toolbar", &Shell::Toolbar)
      .Get("StartPage", &Shell::StartPage)
      .Get("QueryString", &Shell::QueryString)
      .Get("UserPanel", &Shell::UserPanelMember)
      .Get("Help", &Shell::Help)
      .Get("History", &Shell::HistoryMember)
      .Method("MsgBox", &Shell::MsgBox)
      .Method("MsgPrompt", &Shell::MsgPrompt)
      .Method("MsgBeep", &Shell::MsgBeep)
      .Method("Close", &Shell::Close)
      .Method("Open", &Shell::Open)
      .Method("SetStatusText", &Shell::SetStatusText)
      .Method("SetWaitCursor", &Shell::SetWaitCursor)
      .Property("Caption", &Shell::Caption, &Shell::SetCaption)
      .Method("Error", &Shell::Error)
      .Get("Appmenu", &Shell::Appmenu)
      .Method("Trace", &Shell::Trace)
      .Method("Execute", &Shell::Execute)
      .Property("IgnoreNavigateEvent", &Shell::IgnoreNavigateEvent, &Shell::SetIgnoreNavigateEvent)
      .Method("IsOpen", &Shell::IsOpen)
      .Get("Panel", &Shell::Page)
      .Method("ShowProgress", &Shell::ShowProgress)
      .Method("DoEvents", &Shell::DoEvents)
      .Property("Theme", &Shell::Theme, &Shell::SetTheme)
      .Get("LastError", &Shell::LastError)
      .Method("CanNavigateAway", &Shell::CanNavigateAway)
      .Method("ErrorUser", &Shell::ErrorUser)
      .Method("ErrorSystem", &Shell::ErrorSystem)
      .Method("ErrorUnexpected", &Shell::ErrorUnexpected)
      .Get("WindowHandle", &Shell::WindowHandle)
      .Method("Transfer", &Shell::Transfer)
      .Method("Print", &Shell::Print)
      .Method("PrintPreview", &Shell::PrintPreview)
      .Done();
  return table;
}

com::WithStatus<com::ComPtr<com::IDispatch>> Shell::Part(const std::function<com::ComPtr<com::IDispatch>()>& get) {
  com::ComPtr<com::IDispatch> object = get ? get() : nullptr;
  if (!object) return {com::E_NOTIMPL, {}};
  return {com::S_OK, object};
}

WebPanel* OpenDialogPanel() {
  Shell* shell = TheShell();
  return shell && shell->Hooks().openDialogPanel ? shell->Hooks().openDialogPanel() : nullptr;
}

// ---- navigation ----

com::Status Shell::NavigateMember(const com::Variant& url, const com::Variant& ignoreEvent) {
  if (url.IsNull() || url.IsMissing() || url.IsEmpty()) return Navigate(std::string(), ignoreEvent);
  std::string text;
  com::HRESULT hr = ConvertArg(url, text);
  if (com::Failed(hr)) return hr;
  return Navigate(text, ignoreEvent);
}

com::HRESULT Shell::Navigate(const std::string& url, const com::Variant& ignoreEvent) {
  TraceWrite(TRACE_SHELL, "Navigate to '%s'", url.c_str());
  TraceWrite(TRACE_PAGE, "Entering InternalNavigate to '%s'", url.c_str());
  BusyGate& gate = Host().busyGate;
  if (!gate.BeginNavigation()) {
    win::MessageBeep(win::MB_OK);
    return com::S_FALSE;
  }
  deferredToGate_ = false;
  com::HRESULT hr;
  try {
    hr = InternalNavigate(&url, ignoreEvent);
  } catch (...) {
    gate.EndNavigation();
    throw;
  }
  gate.EndNavigation();
  // A transfer asked for during the task runs now that the gate lets a navigation start.
  if (std::exchange(deferredToGate_, false) && !pendingUrl_.empty())
    return Navigate(std::exchange(pendingUrl_, std::string()), com::Variant());
  return hr;
}

void Shell::NavigateError(std::string_view text) {
  win::MessageBox(win::NullWindow, text, kNavigateErrorTitle, win::MB_OK);
}

com::HRESULT Shell::InternalNavigate(const std::string* url, const com::Variant& ignoreEvent) {
  const TaskTypeEnum type = TaskTypeOfUrl(url, nullptr);
  if (!IsShellOpen()) {
    com::SetErrorInfo({com::E_UNEXPECTED, std::string(ErrorSource()), std::string(kNotOpen)});
    return com::E_UNEXPECTED;
  }
  Frame().Arrange();
  com::HRESULT hr = EnsureHistoryObject();
  if (com::Failed(hr)) return hr;

  if (type == taskGeneral) {
    const win::HWND shell = Frame().ShellWindow();
    if (win::IsWindowVisible(shell)) {
      win::ShowWindow(shell, win::IsZoomed(shell) ? win::SW_SHOWMAXIMIZED : win::SW_SHOWNORMAL);
      win::BringWindowToTop(shell);
      win::SetForegroundWindow(shell);
      win::SetFocus(shell);
    }
    hr = NotifyNavigate(url ? *url : std::string(), ignoreEvent);
    if (com::Failed(hr)) return hr;
    if (hr == com::S_FALSE) return com::S_OK;  // the page or the provider has told the user
    if (runState_ == taskGeneral) {
      NavigateError(!win::IsNull(OpenDialogWindow())
                        ? "You may not call Shell.Navigate() from within a dialog box."
                        : "You may not call Shell.Navigate() while handling a previous call to Shell.Navigate().");
      return com::E_UNEXPECTED;
    }
  }

  TaskPtr task;
  hr = history_.CreateTask(url ? std::string_view(*url) : std::string_view(), nullptr, task);
  if (hr == com::S_FALSE) {
    NavigateError("You may not call Shell.Navigate() with an empty Url");
    return com::E_UNEXPECTED;
  }
  if (com::Failed(hr)) return hr;

  runState_ = type;
  history_.ClearForward(type == taskHelp ? 1 : 0);
  try {
    hr = RunTask(task, true);
  } catch (...) {
    runState_ = -1;
    throw;
  }
  runState_ = -1;
  task.reset();

  if (type != taskGeneral || pendingUrl_.empty()) return hr;
  if (!Host().busyGate.NavigationAllowed()) {
    // This navigation still holds the gate, which would refuse the next one.
    deferredToGate_ = true;
    return hr;
  }
  const std::string next = std::exchange(pendingUrl_, std::string());
  return Navigate(next, com::Variant());
}

com::HRESULT Shell::NotifyNavigate(const std::string& url, const com::Variant& ignoreEvent) {
  WebPanel* page = ShellPanel(Pane::MainPage);
  if (page && page->IsBusy()) {
    TraceWrite(TRACE_PAGE, "Navigation cancelled while other page is still loading.");
    win::MessageBeep(win::MB_OK);
    return com::S_FALSE;
  }
  if (!url.empty()) {
    if (IQuorvaneProvider* provider = Host().provider.get()) {
      bool go = true;
      com::HRESULT hr = provider->NotifyNavigate(url, go);
      if (com::Failed(hr)) return hr;
      TraceWrite(TRACE_PROVIDER, "Call to NotifyNavigate succeeded");
      if (!go) return com::S_FALSE;
    }
    bool skipPage = ignoreNavigateEvent_;
    if (!skipPage && !IsAbsent(ignoreEvent)) {
      bool given = false;
      skipPage = com::Succeeded(ConvertArg(ignoreEvent, given)) && given;
    }
    if (!skipPage && page) {
      bool allowed = true;
      com::HRESULT hr = page->CanNavigateAway(url, allowed);
      if (com::Failed(hr)) return hr;
      if (!allowed) return com::S_FALSE;
    }
  }
  ignoreNavigateEvent_ = false;
  return com::S_OK;
}

com::HRESULT Shell::RunTask(const TaskPtr& task, bool save) {
  ClearDocumentUpdated();
  if (task->type() == taskGeneral) {
    if (auto* usage = dynamic_cast<Tasks*>(Host().tasks.get())) {
      TaskPtr copy = TaskRecord::Create();
      copy->CopyFrom(*task);
      usage->Add(copy->CreateWrapper(copy).get());
    }
  }
  if (auto error = parts_.lastError ? parts_.lastError() : nullptr) {
    try {
      com::Call(error, "Clear");
    } catch (const com::ComError&) {
    }
  }
  EnsureHelp();

  com::HRESULT hr;
  if (task->scheme() != "quorvane") {
    Frame().SetTitlebarVisible(false);
    Frame().SetNavbarVisible(false);
    Frame().Arrange();
    Panel* panel = MainPanel();
    hr = panel ? panel->Load(task->url()).hr : com::E_UNEXPECTED;
    if (com::Failed(hr)) win::MessageBox(win::NullWindow, "Incorrect protocol was used", "ERROR", win::MB_OK);
  } else {
    hr = Host().modules ? Host().modules->Navigate(task->host(), task->path()).hr : com::E_UNEXPECTED;
  }

  if (save && hr != com::S_FALSE) {
    com::HRESULT pushed = history_.PushBack(task, TaskQueueContainer::LevelOf(*task));
    if (com::Failed(pushed)) return pushed;
  } else {
    task->setNotKept(true);
  }
  com::HRESULT buttons = UpdateNavigationButtons(task);
  // A module that failed its navigation must not read as a success.
  return com::Failed(hr) && task->scheme() == "quorvane" ? hr : buttons;
}

com::HRESULT Shell::UpdateNavigationButtons(const TaskPtr& given) {
  TaskPtr task = given;
  if (!task) {
    com::HRESULT hr = history_.GetPending(0, task);
    if (com::Failed(hr)) return hr;
  }
  if (task->type() != taskGeneral) return com::S_OK;
  CallToolbar(history_.IsBackBlocked(0) ? "DisableBack" : "EnableBack");
  CallToolbar(history_.IsForwardEmpty(0) ? "DisableFront" : "EnableFront");
  if (IQuorvaneSecurityProvider* security = Host().securityProvider.get()) {
    bool signedIn = false;
    com::HRESULT hr = security->SignedIn(signedIn);
    if (com::Failed(hr)) return hr;
    const bool home = com::EqualsNoCase(task->url(), Host().defaultStartPage);
    CallToolbar(signedIn && !home ? "EnableHome" : "DisableHome");
  }
  return com::S_OK;
}

com::HRESULT Shell::RecordBrowserNavigation(const std::string& url) {
  if (std::exchange(pageLoadedByModule_, false)) return com::S_OK;
  TaskPtr task;
  com::HRESULT hr = history_.CreateTask(url, nullptr, task);
  if (hr != com::S_OK) return com::Failed(hr) ? hr : com::S_OK;
  if (history_.PushBack(task, 0) == com::S_OK) history_.ClearForward(0);
  return UpdateNavigationButtons(task);
}

com::HRESULT Shell::OnMainPageLoaded() {
  com::HRESULT hr = com::S_OK;
  if (!pendingUrl_.empty()) {
    history_.RestorePrevious();
    const std::string next = std::exchange(pendingUrl_, std::string());
    hr = Navigate(next, com::Variant());
  }
  // The main window first shows once its first page has loaded.
  if (!win::IsWindowVisible(Frame().ShellWindow())) OpenShell(SavedShowCommand());
  return hr;
}

com::HRESULT Shell::ShowContextHelpAfterLoad() {
  if (!help_) return com::S_OK;
  constexpr std::int32_t kModeContextSensitive = 2;
  try {
    if (com::Get(help_, "Mode").ToInt32() == kModeContextSensitive && com::Get(help_, "Visible").ToBool())
      com::Call(help_, "GoContext");
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

com::HRESULT Shell::EnsureHistoryObject() {
  if (historyObject_) return com::S_OK;
  com::ComPtr<Tasks> usage(dynamic_cast<Tasks*>(Host().tasks.get()));
  if (!usage) usage = com::MakeObject<Tasks>();
  historyObject_ = com::MakeObject<History>(this, usage, Host().defaultStartPage);
  return historyObject_ ? com::S_OK : com::E_OUTOFMEMORY;
}

com::HRESULT Shell::EnsureHelp() {
  if (!help_ && parts_.createHelp) help_ = parts_.createHelp();
  return help_ ? com::S_OK : com::E_NOTIMPL;
}

com::HRESULT Shell::RequestClose(bool confirm, bool force) { return Frame().RequestClose(confirm, force); }

void Shell::DestroyShell() { ::quorvane::DestroyShell(); }

com::HRESULT Shell::OpenBrowserWindow(const std::string& url) { return Host().calls.openWebBrowserWindow(url); }

// ---- the panes' objects ----

com::WithStatus<com::ComPtr<com::IDispatch>> Shell::Page() const {
  return {Host().panel ? com::S_OK : com::E_UNEXPECTED, com::ComPtr<com::IDispatch>(Host().panel.get())};
}

com::WithStatus<com::ComPtr<com::IDispatch>> Shell::UserPanelMember() const {
  return {Host().userPanel ? com::S_OK : com::E_UNEXPECTED, com::ComPtr<com::IDispatch>(Host().userPanel.get())};
}

com::ComPtr<com::IDispatch> Shell::QueryString() const {
  TaskPtr task;
  if (com::Succeeded(history_.GetPending(0, task)) && task->queryString())
    return com::ComPtr<com::IDispatch>(task->queryString());
  return com::ComPtr<com::IDispatch>(SharedEmptyQueryString());
}

com::WithStatus<com::ComPtr<com::IDispatch>> Shell::Help() {
  com::HRESULT hr = EnsureHelp();
  return {hr, help_};
}

com::WithStatus<com::ComPtr<com::IDispatch>> Shell::HistoryMember() {
  com::HRESULT hr = EnsureHistoryObject();
  return {hr, com::ComPtr<com::IDispatch>(historyObject_.get())};
}

LastErrorRecord* LastErrorRecordOf(const Shell::Parts& parts) {
  if (!parts.lastError) return nullptr;
  // The parts keep the object alive; the pointer handed back stays good while they do.
  return dynamic_cast<LastErrorRecord*>(parts.lastError().get());
}

com::WithStatus<com::ComPtr<com::IDispatch>> Shell::LastError() const {
  RequireOpen();
  return Part(parts_.lastError);
}

// ---- message boxes ----

int Shell::ShowBox(const com::Variant& message, const std::string& title, std::uint32_t style) {
  win::HWND owner = OpenDialogWindow();
  if (win::IsNull(owner)) owner = Frame().ShellWindow();
  return ShowBoxOwnedBy(owner, message, title, style);
}

int Shell::ShowBoxOwnedBy(win::HWND owner, const com::Variant& message, const std::string& title, std::uint32_t style) {
  const std::string text = BoxText(message);
  SplashWindow::Instance().Close();
  Shell* shell = TheShell();
  if (shell) shell->messageBoxOpen_ = true;
  const int answer = win::MessageBox(owner, text, title, style);
  if ((shell = TheShell())) shell->messageBoxOpen_ = false;
  ReactivateMainWindow();
  return answer;
}

com::Status Shell::MsgBox(const com::Variant& message, const com::Variant& title) {
  RequireOpen();
  std::string caption;
  com::HRESULT hr = ConvertOptional(title, caption, std::string("Notice"));
  if (com::Failed(hr)) return hr;
  ShowBox(message, caption, win::MB_ICONINFORMATION);
  return com::S_OK;
}

com::WithStatus<com::Variant> Shell::MsgPrompt(const com::Variant& message, std::int32_t flags,
                                               const com::Variant& title, com::Variant& result) {
  RequireOpen();
  std::string caption;
  com::HRESULT hr = ConvertOptional(title, caption, std::string("Question"));
  if (com::Failed(hr)) return {hr, {}};
  const int answer = ShowBox(message, caption, static_cast<std::uint32_t>(flags));
  result = com::Variant(static_cast<std::int32_t>(answer));
  return {com::S_OK, result};
}

com::Status Shell::MsgBeep(const com::Variant& type) {
  std::uint16_t sound = 0;
  com::HRESULT hr = ConvertOptional(type, sound, std::uint16_t{win::MB_OK});
  if (com::Failed(hr)) return hr;
  win::MessageBeep(sound);
  return com::S_OK;
}

// ---- the window ----

com::Status Shell::Close(bool confirm) {
  RequireOpen();
  if (runState_ != -1) return com::S_FALSE;
  TraceWrite(TRACE_SHELL, "CloseShell");
  return Frame().RequestClose(confirm, false);
}

com::Status Shell::Open(const com::Variant& showType) {
  TraceWrite(TRACE_SHELL, "Opening shell");
  std::uint16_t show = 0;
  const bool given = !IsAbsent(showType) && com::Succeeded(ConvertArg(showType, show));
  return OpenShell(given ? static_cast<int>(show) : -1);
}

bool Shell::IsOpen() const { return IsShellOpen(); }

com::Status Shell::SetCaption(const std::string& caption) {
  if (!caption.empty()) caption_ = com::Utf16Left(caption, kCaptionLimit - 1);
  if (IsShellOpen()) win::SetWindowText(Frame().ShellWindow(), caption_);
  return com::S_OK;
}

std::int32_t Shell::WindowHandle() const {
  RequireOpen();
  return static_cast<std::int32_t>(win::HandleValue(Frame().ShellWindow()));
}

com::Status Shell::Execute(const std::string& command, const com::Variant&) {
  return parts_.openWithSystem && parts_.openWithSystem(command) ? com::S_OK : com::E_FAIL;
}

std::string Shell::Theme() const { return parts_.currentTheme ? parts_.currentTheme() : std::string(); }

com::Status Shell::SetTheme(const std::string& name) {
  return parts_.loadTheme ? parts_.loadTheme(name) : com::E_NOTIMPL;
}

void Shell::DoEvents() { PumpPendingMessages(); }

// ---- status text and progress ----

com::HRESULT Shell::CallStatusBar(std::string_view function, std::span<com::Variant> args) {
  WebPanel* bar = ShellPanel(Pane::StatusBar);
  return bar ? bar->CallScript(function, args) : com::E_UNEXPECTED;
}

com::Status Shell::SetStatusText(const std::string& text, const com::Variant& timeout) {
  if (!IsShellOpen()) return com::S_OK;
  if (statusTimeout_ == -2 && !text.empty()) return com::S_OK;  // a sticky text stays
  std::int32_t ticks = -1;
  com::HRESULT hr = ConvertOptional(timeout, ticks, -1);
  if (com::Failed(hr)) return hr;
  if (ticks <= 0 && ticks != -2) ticks = -1;
  statusTimeout_ = ticks;
  TraceWrite(TRACE_STATUS, "'%s'", text.c_str());
  com::Variant arg{text};
  hr = CallStatusBar("SetStatusText", std::span(&arg, 1));
  PumpPendingMessages();
  return hr;
}

com::HRESULT Shell::CheckStatusTimeout() {
  if (statusTimeout_ < 0) return com::S_OK;
  if (statusTimeout_-- == 1) {
    statusTimeout_ = -1;
    return SetStatusText(std::string(), com::Variant::Missing()).hr;
  }
  return com::S_OK;
}

com::Status Shell::SetWaitCursor() {
  if (!IsShellOpen()) return com::S_OK;
  savedCursor_ = win::SetCursor(win::IDC_WAIT);
  CallStatusBar("ShowProgress");
  return com::S_OK;
}

com::Status Shell::ShowProgress(const com::Variant& show, const com::Variant& text) {
  if (!IsShellOpen()) return com::S_OK;
  bool on = true;
  com::HRESULT hr = ConvertOptional(show, on, true);
  if (com::Failed(hr)) return hr;
  if (!IsAbsent(text)) {
    std::string words;
    if (com::Failed(hr = ConvertArg(text, words))) return hr;
    SetStatusText(words, com::Variant::Missing());
  }
  if (on) {
    CallStatusBar("ShowProgress");
  } else {
    SetStatusText(std::string(), com::Variant::Missing());
    CallStatusBar("HideProgress");
  }
  PumpPendingMessages();
  return com::S_OK;
}

// ---- errors ----

com::Status Shell::Error(const com::Variant& message, const com::Variant& code) {
  return RaiseError(message, code, kErrorTypeUser, true);
}

com::Status Shell::ErrorUser(const com::Variant& message, const com::Variant& code, const com::Variant& stop) {
  bool stops = true;
  com::HRESULT hr = ConvertOptional(stop, stops, true);
  if (com::Failed(hr)) return hr;
  return RaiseError(message, code, kErrorTypeUser, stops);
}

com::Status Shell::ErrorSystem(const com::Variant& message, const com::Variant& code) {
  return RaiseError(message, code, kErrorTypeSystem, true);
}

com::Status Shell::ErrorUnexpected(const com::Variant& message, const com::Variant& code) {
  return RaiseError(message, code, kErrorTypeUnexpected, true);
}

com::Status Shell::RaiseError(const com::Variant& message, const com::Variant& code, std::int32_t type, bool stop) {
  if (message.IsNull() || message.IsMissing()) return com::E_POINTER;
  std::string text;
  com::HRESULT hr = ConvertArg(message, text);
  if (com::Failed(hr)) return hr;
  std::int32_t number = -1;
  if (com::Failed(hr = ConvertOptional(code, number, -1))) return hr;
  if (auto* error = LastErrorRecordOf(parts_)) {
    try {
      error->SetCode(number, type);
      error->Set(text, -1, std::string());
    } catch (const com::ComError& e) {
      return e.hr();
    }
  }
  auto raise = [&]() -> com::Status {
    throw com::ComError(com::DISP_E_EXCEPTION, std::string(ErrorSource()), text);
  };
  if (!IsShellOpen()) return stop ? raise() : com::Status(com::S_OK);
  SplashWindow::Instance().Close();
  WebPanel* page = ShellPanel(Pane::MainPage);
  if (!stop) {
    com::Variant arg{text};
    if (page && com::Succeeded(page->CallScript("OnShellError", std::span(&arg, 1)))) return com::S_OK;
    // Without the page's handler the error is still kept and the provider hears of it.
    if (auto* handler = dynamic_cast<WebpanelHandler*>(MainPageHandler())) {
      handler->RecordError(text, -1, std::string());
      handler->SignalProviderWithError();
    }
    return com::S_OK;
  }
  // The page library raises in OnShellErrorStop so the error surfaces in the page's own
  // handler with its line; the calling script stops here.
  if (!page) return com::S_OK;
  const com::HRESULT handled = page->CallScript("OnShellErrorStop");
  if (IsScriptReportedError(handled)) return raise();
  // A page without the page library has no such handler: a user's error still stops the
  // calling script with its message, which the page's own error handling shows, rather than
  // the action going on as if it had succeeded. (Unexpected and system errors keep going on
  // there, as callers that report and carry on rely on.)
  if (com::Failed(handled) && type == kErrorTypeUser) return raise();
  return com::S_OK;
}

// ---- the rest ----

void Shell::Trace(const std::string& filter, const std::string& message, const com::Variant&) {
  const long mask = std::strtol(filter.c_str(), nullptr, 10);
  if (mask != 0) TraceWrite(static_cast<std::uint32_t>(mask), "%s", message.c_str());
  else TraceWrite(TRACE_TRACE, "%s:%s", filter.c_str(), message.c_str());
}

com::WithStatus<bool> Shell::CanNavigateAway(const com::Variant& task) {
  if (task.IsNull() || task.IsMissing()) return {com::E_POINTER, false};
  RequireOpen();
  std::string url;
  com::HRESULT hr = ConvertArg(task, url);
  if (com::Failed(hr)) return {hr, false};
  WebPanel* page = ShellPanel(Pane::MainPage);
  bool allowed = true;
  if (page) page->CanNavigateAway(url, allowed);
  return {com::S_OK, allowed};
}

com::Status Shell::Transfer(const std::string& url) {
  pendingUrl_ = url;
  Panel* panel = MainPanel();
  return panel ? panel->Stop() : com::Status(com::S_OK);
}

com::HRESULT Shell::CallActivePage(std::string_view function) {
  WebPanel* target = OpenDialogPanel();
  if (!target) target = ShellPanel(Pane::MainPage);
  return target ? target->CallScript(function) : com::E_UNEXPECTED;
}

com::Status Shell::Print() { return PrintActivePage("OnShellPrint", false); }
com::Status Shell::PrintPreview() { return PrintActivePage("OnShellPrintPreview", true); }

com::HRESULT Shell::PrintActivePage(std::string_view function, bool preview) {
  const com::HRESULT hr = CallActivePage(function);
  if (hr != com::DISP_E_UNKNOWNNAME) return hr;
  // A page without the page library's handlers prints as it stands, as the library would:
  // the caption and the page numbers above, nothing below. The program's own pages carry no
  // page library, so without this File › Print and Control+P would fail on every one of them.
  WebPanel* target = OpenDialogPanel();
  if (!target) target = ShellPanel(Pane::MainPage);
  return target ? target->Print(caption_ + "&bPage &p of &P", "", preview) : com::E_UNEXPECTED;
}

}  // namespace quorvane
