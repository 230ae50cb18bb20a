// The host's dialog, error and help objects, the error window and the help window, and the
// process-wide state of the dialog window: made with the global objects, wired into the
// shell's and the run's hooks, and released with them. Held by the host state, so a fresh
// host (tests) starts without any of them.
#pragma once

#include <vector>

#include "com/object.h"

namespace quorvane {

class Dialog;
class DialogWindow;
class Error;
class ErrorWindow;
class Help;
class HostWindow;

struct WindowParts {
  WindowParts();
  ~WindowParts();  // closes the windows still open
  com::ComPtr<Dialog> dialog;
  com::ComPtr<Error> lastError;
  com::ComPtr<ErrorWindow> errorWindow;
  com::ComPtr<HostWindow> helpWindow;
  std::vector<com::ComPtr<HostWindow>> browserWindows;  // the "Web Browser" windows of Execute
  // The dialog window: the current one (set while it exists), the closing flag (a close was
  // asked for and the window is not yet destroyed) and whether its nested loop runs.
  DialogWindow* currentDialogWindow = nullptr;
  bool dialogClosing = false;
  bool dialogNestedLoop = false;
};

// Made when first asked.
WindowParts& Parts();
// The dialog object; made before the shell, which offers it once CreateWindowParts has run.
com::HRESULT CreateDialogObject();
// Creates the error and error window objects and plugs them and the dialog into the shell and
// the run.
com::HRESULT CreateWindowParts();
// The error window and the error object go first at release.
void ReleaseErrorParts();
// Closes what is still open and drops the objects.
void ReleaseWindowParts();

}  // namespace quorvane
