// The seam to the shell: what the object model asks of the shell window and its navigation.
// The shell object fills it (ShellSeam); tests supply recording ones.
#pragma once

#include <string>

#include "tasks/TaskQueueContainer.h"
#include "com/variant.h"

namespace quorvane {

class HostShell {
 public:
  virtual ~HostShell() = default;
  // The consent check before a move: S_OK to go on, S_FALSE when refused, or a failure.
  virtual com::HRESULT NotifyNavigate(const std::string& url, const com::Variant& ignoreEvent) = 0;
  // Runs a task; with `save` the task is kept in the history.
  virtual com::HRESULT RunTask(const TaskPtr& task, bool save) = 0;
  virtual com::HRESULT UpdateNavigationButtons(const TaskPtr& task) = 0;
  virtual com::HRESULT Navigate(const std::string& url, const com::Variant& ignoreEvent) = 0;
  virtual TaskQueueContainer& Queues() = 0;
  // Closing the shell window: on request (Application.Stop) and when the application goes.
  virtual com::HRESULT RequestClose(bool confirm, bool force) = 0;
  virtual void DestroyShell() = 0;
  // Shows a URL that is not an application URL in the "Web Browser" window.
  virtual com::HRESULT OpenBrowserWindow(const std::string& url) = 0;
};

}  // namespace quorvane
