// The shell's run: creating the shell window with its eleven browser panes, letting the
// provider start the application, opening the shell, closing it with the page's and the
// provider's consent, continuing the shutdown and destroying the window, the page-update
// step of the 10 ms timer, and the small window utilities the rest of the host shares.
// ShellFrame tiles the panes and runs the loop; this file decides when things happen.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ShellFrame.h"
#include "com/object.h"

namespace quorvane {

class WebPanel;

com::HRESULT CreateShellWindow();
com::HRESULT InitializeShellPanes(win::HWND window);
// -1 opens with the saved state (or as the provider's delay asks on the first opening).
com::HRESULT OpenShell(int showCommand);
// The window state the last run saved, for opening the shell; never hidden, as a state saved
// while the shell was out of sight would otherwise keep every later run's shell hidden.
int SavedShowCommand();
// S_FALSE when another operation holds the busy gate or the page refused to be left.
com::HRESULT CloseShell(bool confirm, bool force);
com::HRESULT ContinueShutdown(bool confirm, bool force);
com::HRESULT DestroyShell();
// S_FALSE when the busy gate was taken and the request was dropped.
com::HRESULT HandlePageUpdates();
com::HRESULT MarkDocumentUpdated();
com::HRESULT ClearDocumentUpdated();
// Removes every queued message of the thread and pre-translates each.
void PumpPendingMessages();
com::HRESULT ReactivateMainWindow();
// The open dialog's window, else the shell window.
win::HWND GetActiveHostWindow();
int AdjustWindowHeight(int height);
// The script engine's codes for an error it has already reported or passed on.
bool IsScriptReportedError(com::HRESULT hr);

bool IsShellOpen();
// The open dialog's window when it is a window; NullWindow otherwise.
win::HWND OpenDialogWindow();
// The browser panel of a pane; null before the panes exist and after DestroyShell.
WebPanel* ShellPanel(Pane pane);
// The page process the shell's bars, borders and user panel share with the help window: their
// pages call the program but never wait on each other. The main page (whose calls may wait on
// a dialog or a load) and the print pane (printed and pictured while a caller waits) keep
// processes of their own.
inline constexpr std::string_view kShellPagesProcess = "shell-pages";
// The UI handlers: the main page's, and the one every other pane shares.
com::IDispatch* MainPageHandler();
com::IDispatch* SharedPageHandler();
// Lets go of both handlers (the shared one first); a panel still standing keeps its own reference.
void ReleasePageHandlers();
// A panel let go of as the program closes: a page still loading has the closing wait
// (WebPanel::kClosingWaitMs); a panel whose load still hangs is kept in the run's retired
// panels until the end. `panel` is empty afterwards.
void ReleaseForClose(std::unique_ptr<WebPanel>& panel);

// What the run needs of parts of the host that join it later; each may be empty.
struct ShellRunHooks {
  // The open dialog's window, NullWindow when no dialog is open; when not supplied, the
  // top-level window of the shell's open dialog page.
  std::function<win::HWND()> openDialogWindow;
  // Asks the open dialog to close (the shell is closing); gives its page the focus (when not
  // supplied, the dialog page's own focus).
  std::function<void()> closeOpenDialog, focusOpenDialog;
  // A message box of the shell is open.
  std::function<bool()> messageBoxOpen;
  // The panel's AllowUpdates; true when not supplied.
  std::function<bool()> allowUpdates;
  // Creates the help window under the shell ("Help - <name>"), hides and releases it.
  std::function<com::HRESULT(win::HWND shell, const std::string& title)> createHelpWindow;
  std::function<void()> destroyHelpWindow;
  // The help window while it exists (else NullWindow), refreshing it and loading a page into it.
  std::function<win::HWND()> helpWindow;
  std::function<void()> refreshHelpWindow;
  std::function<void(const std::string& url)> loadHelpPage;
};
ShellRunHooks& RunHooks();

// The run's process-wide state, kept in the host state so a fresh host starts clean.
struct ShellRunState {
  ShellRunState();
  ~ShellRunState();
  std::array<std::unique_ptr<WebPanel>, kPaneCount> panes;
  std::vector<std::unique_ptr<WebPanel>> retired;  // destroyed while a load hung
  com::ComPtr<com::IDispatch> mainHandler, sharedHandler;
  bool shellOpen = false;
  bool classRegistered = false;
  std::recursive_mutex lock;  // orders the panes' set-up against the shell's destruction
  ShellRunHooks hooks;
};
// The process's run state, made when first asked.
ShellRunState& RunState();

}  // namespace quorvane
