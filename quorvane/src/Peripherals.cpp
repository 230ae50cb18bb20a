// The peripheral global objects in their places of the creation and release orders.
#include "Peripherals.h"

#include "ErrorReport.h"
#include "HostState.h"
#include "Messages.h"
#include "Notifications.h"
#include "Proxy.h"
#include "ShellFrame.h"
#include "ShellObject.h"
#include "StartPage.h"
#include "TrayIcon.h"
#include "Updates.h"

namespace quorvane {

// Creates the peripheral objects in two steps, keeps them in the HostState, and offers the calls
// that hide the tray icon and stop the updates. The second step needs host.frame in place, because
// it hangs the update check on the frame's hooks.
com::HRESULT CreateTrayAndMessages() {
  HostState& host = Host();
  host.trayIcon = com::ComPtr<com::IDispatch>(com::MakeObject<TrayIcon>());
  host.notifications = com::ComPtr<com::IDispatch>(com::MakeObject<Notifications>());
  auto messages = com::MakeObject<Messages>();
  host.messages = com::ComPtr<com::IDispatch>(messages);
  if (com::HRESULT hr = messages->Initialize(); com::Failed(hr)) return ReportError("Failed to init messages", hr);
  return com::S_OK;
}

com::HRESULT CreateStartPageUpdatesAndProxy() {
  HostState& host = Host();
  auto widgets = com::MakeObject<StartPageWidgets>();
  host.startPageWidgets = com::ComPtr<com::IDispatch>(widgets);
  host.startPage = com::ComPtr<com::IDispatch>(com::MakeObject<StartPage>(widgets));
  // The hook looks the start page up when called, so it holds no reference of its own and follows
  // later changes in the host.
  if (host.shellObject) host.shellObject->Hooks().startPage = [] { return Host().startPage; };
  host.updates = com::ComPtr<com::IDispatch>(com::MakeObject<Updates>());
  host.frame->Hooks().updateAutoCheck = RunUpdateAutoCheck;
  host.proxy = com::ComPtr<com::IDispatch>(com::MakeObject<Proxy>());
  return com::S_OK;
}

com::HRESULT HideTrayIcon() {
  auto* tray = dynamic_cast<TrayIcon*>(Host().trayIcon.get());
  return tray ? tray->VisibleMember(com::Variant(false)).hr : com::S_OK;
}

void StopUpdates() {
  // A null or different object skips Stop. After the reset, Application::Online answers
  // E_UNEXPECTED.
  if (auto* updates = dynamic_cast<Updates*>(Host().updates.get())) updates->Stop();
  Host().updates.reset();
}

}  // namespace quorvane
