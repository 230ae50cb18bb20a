// Making the dialog, error and help parts and plugging them into the shell object's and the
// run's hooks; the help window made when the shell sets up its panes.
#include "windows/WindowParts.h"

#include "windows/Dialog.h"
#include "windows/DialogWindow.h"
#include "windows/Error.h"
#include "windows/ErrorWindow.h"
#include "windows/Help.h"
#include "state/HostState.h"
#include "windows/HostWindow.h"
#include "tasks/QueryString.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "model/Windows.h"
#include "win/window.h"

namespace quorvane {
namespace {

// Fills the shell object's and the run's hook tables with functions that look the parts up through
// Parts() at each call, so a caller meets whatever object is held at that moment.
// CreateDialogObject may run first; CreateWindowParts makes a dialog only when there is none, and
// it needs Host().shellObject to exist. Parts() makes the set on first use, so the lookups and
// releases that must not bring it back test Host().windowParts beforehand.
constexpr std::string_view kHelpWindowClass = "QUORVANEHELPWINDOW";
constexpr int kHelpIcon = 142;
constexpr std::uint32_t kHelpWindowStyle = 0xE0009;  // system menu, size border, min box, topmost

com::HRESULT CreateHelpWindow(win::HWND, const std::string& title) {
  auto window = com::MakeObject<HostWindow>();
  WindowRequest request;
  request.id = "quorvane-help-window";
  request.title = title;
  request.width = 400;
  request.height = 300;
  request.style = kHelpWindowStyle;
  com::HRESULT hr = window->Create(request, WindowKind::Help, kHelpWindowClass, kHelpIcon);
  if (com::Failed(hr)) return hr;
  BringForward(window->Window());
  // Stored only once Create has succeeded: after a failure helpWindow still holds what it held
  // before the call.
  Parts().helpWindow = window;
  return com::S_OK;
}

void DestroyHelpWindow() {
  if (!Host().windowParts) return;
  // The object is taken out of the parts first, and the local pointer keeps it alive until
  // DestroyForClose has returned.
  if (auto window = std::move(Parts().helpWindow)) window->DestroyForClose();  // only the shell's close asks
}

// The help window's object while the parts hold one, else null.
HostWindow* TheHelpWindow() { return Host().windowParts ? Parts().helpWindow.get() : nullptr; }

// What Windows.NewWindow hands out: a window object without a window or panel.
com::ComPtr<com::IDispatch> NewWindowObject() {
  return com::ComPtr<com::IDispatch>(com::MakeObject<HostWindow>().get());
}

}  // namespace

WindowParts::WindowParts() = default;

WindowParts::~WindowParts() {
  SetWindowFactory(nullptr);  // window objects are the host's; they end with it
  if (dialog) dialog->CloseForShutdown();
  // A plain pointer that owns nothing, so it is only cleared; closing the window is left to the
  // dialog above.
  if (currentDialogWindow) currentDialogWindow = nullptr;
  errorWindow.reset();
  if (helpWindow) helpWindow->DestroyForClose();
  for (auto& window : browserWindows) window->DestroyForClose();
}

WindowParts& Parts() {
  HostState& host = Host();
  if (!host.windowParts) host.windowParts = std::make_unique<WindowParts>();
  return *host.windowParts;
}

com::HRESULT CreateDialogObject() {
  WindowParts& parts = Parts();
  // Replaces a dialog that is already held, which is why CreateWindowParts calls this only when
  // there is none.
  parts.dialog = com::MakeObject<Dialog>();
  return parts.dialog ? com::S_OK : com::E_OUTOFMEMORY;
}

com::HRESULT CreateWindowParts() {
  WindowParts& parts = Parts();
  if (!parts.dialog && com::Failed(CreateDialogObject())) return com::E_OUTOFMEMORY;
  parts.lastError = com::MakeObject<Error>();
  parts.errorWindow = com::MakeObject<ErrorWindow>();
  if (!parts.lastError || !parts.errorWindow) return com::E_OUTOFMEMORY;
  SetWindowFactory(&NewWindowObject);

  Shell::Parts& shell = Host().shellObject->Hooks();
  shell.dialog = [] { return com::ComPtr<com::IDispatch>(Parts().dialog.get()); };
  shell.openDialogPanel = []() -> WebPanel* { return Parts().dialog ? Parts().dialog->OpenPanel() : nullptr; };
  shell.dialogPageLoaded = [] {
    if (Parts().dialog) Parts().dialog->OnPageLoaded();
  };
  shell.lastError = [] { return com::ComPtr<com::IDispatch>(Parts().lastError.get()); };
  // False as well once ReleaseErrorParts has dropped the window, so the hook may still be called
  // after that release.
  shell.errorWindowVisible = [] { return Parts().errorWindow && Parts().errorWindow->IsShown(); };
  shell.createHelp = [] {
    auto help = com::MakeObject<Help>();
    help->Initialize(TheShell());
    return com::ComPtr<com::IDispatch>(help.get());
  };

  ShellRunHooks& run = RunHooks();
  run.openDialogWindow = [] {
    DialogWindow* open = GetOpenDialog();
    // The null window stands for "no dialog open".
    return open ? open->Window() : win::NullWindow;
  };
  run.closeOpenDialog = [] {
    if (Parts().dialog) Parts().dialog->CloseForShutdown();
  };
  run.createHelpWindow = &CreateHelpWindow;
  run.destroyHelpWindow = &DestroyHelpWindow;
  run.helpWindow = [] {
    HostWindow* help = TheHelpWindow();
    return help ? help->Window() : win::NullWindow;
  };
  run.refreshHelpWindow = [] {
    if (HostWindow* help = TheHelpWindow()) help->Refresh();
  };
  run.loadHelpPage = [](const std::string& url) {
    if (HostWindow* help = TheHelpWindow()) help->Load(url);
  };
  return com::S_OK;
}

void ReleaseErrorParts() {
  // Without this test Parts() would make a new, empty set just to clear two pointers in it.
  if (!Host().windowParts) return;
  Parts().errorWindow.reset();
  Parts().lastError.reset();
}

// Runs ~WindowParts, which closes the windows; does nothing when no set was made.
void ReleaseWindowParts() { Host().windowParts.reset(); }

}  // namespace quorvane
