// The peripheral global objects in their places of the creation and release orders.
#include "peripherals/Peripherals.h"

#include "state/ErrorReport.h"
#include "state/HostState.h"
#include "peripherals/Messages.h"
#include "peripherals/Notifications.h"
#include "peripherals/Proxy.h"
#include "shell/ShellFrame.h"
#include "shell/ShellObject.h"
#include "peripherals/StartPage.h"
#include "peripherals/TrayIcon.h"
#include "peripherals/Updates.h"
#include "com/registry.h"

namespace quorvane {

void RegisterPeripheralClasses(com::ClassRegistry& r) {
  r.RegisterClass<TrayIcon>("Quorvane.TrayIcon.1", com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2040"));
  r.RegisterClass<Notification>("Quorvane.Notification.1", com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2041"));
  r.RegisterClass<Notifications>("Quorvane.Notifications.1", com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2042"));
  r.RegisterClass<Message>("Quorvane.Message.1", com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2043"));
  r.RegisterClass<MessageQueue>("Quorvane.MessageQueue.1", com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2044"));
  r.RegisterClass<Messages>("Quorvane.Messages.1", com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2045"));
  r.RegisterClass<Updates>("Quorvane.Updates.1", com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2046"));
  r.RegisterClass<Proxy>("Quorvane.Proxy.1", com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2047"));
  r.RegisterClass<StartPage>("Quorvane.StartPage.1", com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2048"));
  r.RegisterClass<StartPageWidget>("Quorvane.StartPageWidget.1", com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2049"));
  r.RegisterClass<StartPageWidgets>("Quorvane.StartPageWidgets.1",
                                    com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B204A"));
}

com::HRESULT CreateTrayAndMessages() {
  HostState& host = Host();
  host.trayIcon = com::ComPtr<com::IDispatch>(com::MakeObject<TrayIcon>());
  host.notifications = com::ComPtr<com::IDispatch>(com::MakeObject<Notifications>());
  auto messages = com::MakeObject<Messages>();
  host.messages = com::ComPtr<com::IDispatch>(messages);
  if (com::HRESULT hr = messages->Initialize(); com::Failed(hr)) return ReportError("Failed to init messages", hr);
  return com::S_OK;
}

com::HRESULT CreateStartPageWidgets() {
  Host().startPageWidgets = com::ComPtr<com::IDispatch>(com::MakeObject<StartPageWidgets>());
  return com::S_OK;
}

com::HRESULT CreateStartPage() {
  HostState& host = Host();
  auto* widgets = dynamic_cast<StartPageWidgets*>(host.startPageWidgets.get());
  if (!widgets) return com::E_UNEXPECTED;  // the widgets come first
  host.startPage = com::ComPtr<com::IDispatch>(com::MakeObject<StartPage>(com::ComPtr<StartPageWidgets>(widgets)));
  return com::S_OK;
}

com::HRESULT CreateUpdates() {
  HostState& host = Host();
  host.updates = com::ComPtr<com::IDispatch>(com::MakeObject<Updates>());
  host.frame->Hooks().updateAutoCheck = RunUpdateAutoCheck;
  return com::S_OK;
}

com::HRESULT CreateProxy() {
  Host().proxy = com::ComPtr<com::IDispatch>(com::MakeObject<Proxy>());
  return com::S_OK;
}

com::HRESULT HideTrayIcon() {
  auto* tray = dynamic_cast<TrayIcon*>(Host().trayIcon.get());
  return tray ? tray->VisibleMember(false).hr : com::S_OK;
}

void StopUpdates() {
  if (auto* updates = dynamic_cast<Updates*>(Host().updates.get())) updates->Stop();
  Host().updates.reset();
}

}  // namespace quorvane
