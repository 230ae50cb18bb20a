// QuorvaneShell, App.Shell: the front door of the main window. It navigates the main page by
// task URL with the provider's and the page's consent (refusing while a navigation runs and
// inside a running one), keeps the shell's task history and the toolbar's Back, Forward and
// Home buttons, hands out the panes' objects, shows message boxes, the status text and the
// progress indicator, and raises script errors for pages and modules. One per process; the
// history object and the task queues reach it through the HostShell seam.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shell/LastErrorRecord.h"
#include "tasks/HostShell.h"
#include "com/dispatch.h"
#include "win/types.h"

namespace quorvane {

class History;
class WebPanel;

class Shell : public com::Object, public HostShell {
 public:
  // What parts of the host that join later plug in; each may be empty, and a getter of an
  // object that is not there answers E_NOTIMPL.
  struct Parts {
    std::function<com::ComPtr<com::IDispatch>()> taskmenu, dialog, toolbar, startPage, appMenu;
    // The last-error object: Clear by name, SetCode and Set through its LastErrorRecord.
    std::function<com::ComPtr<com::IDispatch>()> lastError;
    // Makes the help object (its Mode, Visible and GoContext are used after a page load).
    std::function<com::ComPtr<com::IDispatch>()> createHelp;
    // The open dialog's page panel, null when no dialog is open, and its load completion.
    std::function<WebPanel*()> openDialogPanel;
    std::function<void()> dialogPageLoaded;
    // Whether the error window exists and is visible.
    std::function<bool()> errorWindowVisible;
    std::function<std::string()> currentTheme;
    std::function<com::HRESULT(const std::string& name)> loadTheme;
    // Opens a document or program with the system's "open" verb; false when it could not.
    std::function<bool(const std::string& command)> openWithSystem;
  };

  static constexpr std::string_view kNotOpen =
      "Invalid call to Shell object. This call requires the Shell to be opened first.";
  static constexpr std::string_view kNavigateErrorTitle = "Shell.Navigate Error";
  static constexpr std::size_t kCaptionLimit = 2048;

  Shell();
  ~Shell() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Shell"; }
  Parts& Hooks() { return parts_; }

  // Automation members, in slot order.
  com::Status NavigateMember(const com::Variant& url, const com::Variant& ignoreEvent);
  com::WithStatus<com::ComPtr<com::IDispatch>> Page() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> Taskmenu() const { return Part(parts_.taskmenu); }
  com::WithStatus<com::ComPtr<com::IDispatch>> Dialog() const { return Part(parts_.dialog); }
  com::WithStatus<com::ComPtr<com::IDispatch>> Toolbar() const { return Part(parts_.toolbar); }
  com::WithStatus<com::ComPtr<com::IDispatch>> StartPage() const { return Part(parts_.startPage); }
  com::ComPtr<com::IDispatch> QueryString() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> UserPanelMember() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> Help();
  com::WithStatus<com::ComPtr<com::IDispatch>> HistoryMember();
  com::Status MsgBox(const com::Variant& message, const com::Variant& title);
  // The answer both as the result (what late-bound callers and pages read) and in `result`.
  com::WithStatus<com::Variant> MsgPrompt(const com::Variant& message, std::int32_t flags, const com::Variant& title,
                                          com::Variant& result);
  com::Status MsgBeep(const com::Variant& type);
  com::Status Close(bool confirm);
  com::Status Open(const com::Variant& showType);
  com::Status SetStatusText(const std::string& text, const com::Variant& timeout);
  com::Status SetWaitCursor();
  std::string Caption() const { return caption_; }
  com::Status SetCaption(const std::string& caption);
  com::Status Error(const com::Variant& message, const com::Variant& code);
  com::WithStatus<com::ComPtr<com::IDispatch>> Appmenu() const { return Part(parts_.appMenu); }
  void Trace(const std::string& filter, const std::string& message, const com::Variant& matchFlag);
  com::Status Execute(const std::string& command, const com::Variant& cmdShow);
  bool IgnoreNavigateEvent() const { return ignoreNavigateEvent_; }
  void SetIgnoreNavigateEvent(bool ignore) { ignoreNavigateEvent_ = ignore; }
  bool IsOpen() const;
  com::Status ShowProgress(const com::Variant& show, const com::Variant& text);
  void DoEvents();
  std::string Theme() const;
  com::Status SetTheme(const std::string& name);
  com::WithStatus<com::ComPtr<com::IDispatch>> LastError() const;
  com::WithStatus<bool> CanNavigateAway(const com::Variant& task);
  com::Status ErrorUser(const com::Variant& message, const com::Variant& code, const com::Variant& stop);
  com::Status ErrorSystem(const com::Variant& message, const com::Variant& code);
  com::Status ErrorUnexpected(const com::Variant& message, const com::Variant& code);
  std::int32_t WindowHandle() const;
  com::Status Transfer(const std::string& url);
  com::Status Print();
  com::Status PrintPreview();

  // HostShell: what the history and help objects use.
  com::HRESULT NotifyNavigate(const std::string& url, const com::Variant& ignoreEvent) override;
  com::HRESULT RunTask(const TaskPtr& task, bool save) override;
  // A null task: the current general task.
  com::HRESULT UpdateNavigationButtons(const TaskPtr& task) override;
  com::HRESULT Navigate(const std::string& url, const com::Variant& ignoreEvent) override;
  TaskQueueContainer& Queues() override { return history_; }
  com::HRESULT RequestClose(bool confirm, bool force) override;
  void DestroyShell() override;
  com::HRESULT OpenBrowserWindow(const std::string& url) override;

  // The navigation steps without the busy gate (the help object's way in).
  com::HRESULT InternalNavigate(const std::string* url, const com::Variant& ignoreEvent);
  void SetPageLoaded() { pageLoadedByModule_ = true; }
  std::int32_t GetRunState() const { return runState_; }
  void SetPendingUrl(const std::string& url) { pendingUrl_ = url; }
  const std::string& PendingUrl() const { return pendingUrl_; }
  // The main page followed a web link by itself: the history keeps it.
  com::HRESULT RecordBrowserNavigation(const std::string& url);
  com::HRESULT OnMainPageLoaded();
  com::HRESULT ShowContextHelpAfterLoad();
  // One second of the status text's life.
  com::HRESULT CheckStatusTimeout();
  std::int32_t StatusTimeout() const { return statusTimeout_; }
  bool MessageBoxOpen() const { return messageBoxOpen_; }
  // A message box of the shell's kind with the given owner (none: no owner); the shell's
  // box flag is set while it shows.
  static int ShowBoxOwnedBy(win::HWND owner, const com::Variant& message, const std::string& title,
                            std::uint32_t style);

  // A function of the status bar page; E_UNEXPECTED while the shell has no status bar.
  com::HRESULT CallStatusBar(std::string_view function, std::span<com::Variant> args = {});

 private:
  static com::WithStatus<com::ComPtr<com::IDispatch>> Part(const std::function<com::ComPtr<com::IDispatch>()>& get);
  // The shared routine of Error, ErrorUser, ErrorSystem and ErrorUnexpected.
  com::Status RaiseError(const com::Variant& message, const com::Variant& code, std::int32_t type, bool stop);
  com::HRESULT EnsureHistoryObject();
  com::HRESULT EnsureHelp();
  // The message box of Shell.Navigate's refusals: no owner.
  static void NavigateError(std::string_view text);
  // MsgBox and MsgPrompt: owned by the dialog or the shell, with the shell's flag set.
  int ShowBox(const com::Variant& message, const std::string& title, std::uint32_t style);
  // The open dialog's page, else the main page.
  com::HRESULT CallActivePage(std::string_view function);
  // Print and PrintPreview: the page's handler, else the page printed by the host.
  com::HRESULT PrintActivePage(std::string_view function, bool preview);

  Parts parts_;
  TaskQueueContainer history_;
  int savedCursor_ = -1;
  std::int32_t runState_ = -1;
  std::string pendingUrl_;
  bool ignoreNavigateEvent_ = false;
  std::int32_t statusTimeout_ = -1;
  bool pageLoadedByModule_ = false;
  bool messageBoxOpen_ = false;
  bool deferredToGate_ = false;  // the pending URL waits for Navigate to leave the gate
  com::ComPtr<com::IDispatch> help_;
  com::ComPtr<History> historyObject_;
  std::string caption_;
};

// Holds the shell object in the host's seam (HostState::shell) for the history, the
// application object and the run.
class ShellSeam final : public HostShell {
 public:
  explicit ShellSeam(com::ComPtr<Shell> shell) : shell_(std::move(shell)) {}
  com::HRESULT NotifyNavigate(const std::string& url, const com::Variant& ignoreEvent) override {
    return shell_->NotifyNavigate(url, ignoreEvent);
  }
  com::HRESULT RunTask(const TaskPtr& task, bool save) override { return shell_->RunTask(task, save); }
  com::HRESULT UpdateNavigationButtons(const TaskPtr& task) override { return shell_->UpdateNavigationButtons(task); }
  com::HRESULT Navigate(const std::string& url, const com::Variant& ignoreEvent) override {
    return shell_->Navigate(url, ignoreEvent);
  }
  TaskQueueContainer& Queues() override { return shell_->Queues(); }
  com::HRESULT RequestClose(bool confirm, bool force) override { return shell_->RequestClose(confirm, force); }
  void DestroyShell() override { shell_->DestroyShell(); }
  com::HRESULT OpenBrowserWindow(const std::string& url) override { return shell_->OpenBrowserWindow(url); }

 private:
  com::ComPtr<Shell> shell_;
};

// The process's shell object; null before the global objects and after their release.
Shell* TheShell();

// The last-error object the parts hand out, as the host records on it; null when there is none.
LastErrorRecord* LastErrorRecordOf(const Shell::Parts& parts);

// The open dialog's page panel; null while no dialog is open.
WebPanel* OpenDialogPanel();

// A failure a page's call into the program raised, as the page shows it: as the shell words an
// unexpected error, a module's source and a database's own words left out (and traced).
std::string PageFailureText(const std::string& text);

}  // namespace quorvane
