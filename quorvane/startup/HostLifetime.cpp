// The one HostState of the process, made and cleared here: this room knows every part it holds.
#include "state/HostState.h"

#include "tasks/HostShell.h"
#include "model/Identities.h"
#include "shell/Panels.h"
#include "shell/ShellObject.h"
#include "shell/ShellFrame.h"
#include "shell/ShellRun.h"
#include "shell/TaskMenu.h"
#include "shell/Theme.h"
#include "shell/Toolbar.h"
#include "model/ModuleRegistry.h"
#include "windows/WindowParts.h"
#include "startup/Application.h"
#include "windows/Help.h"
#include "windows/HostWindow.h"
#include "windows/ModuleContext.h"
#include "com/strings.h"

namespace quorvane {
namespace {
std::unique_ptr<HostState> gHost;

HostCalls CallsIntoTheUpperRooms() {
  HostCalls calls;
  calls.makeModuleContext = [](const std::string& moduleName) {
    return com::ComPtr<com::IDispatch>(com::MakeObject<ModuleContext>(moduleName).get());
  };
  calls.resetModuleContext = [](com::IDispatch* context) {
    auto* moduleContext = dynamic_cast<ModuleContext*>(context);
    return moduleContext ? moduleContext->Reset() : com::S_OK;
  };
  calls.releaseApplicationReference = &ReleaseApplicationReference;
  calls.callScriptAll = &CallScriptAll;
  calls.preTranslate = &PreTranslate;
  calls.openWebBrowserWindow = &OpenWebBrowserWindow;
  calls.updateHelpButtons = [](com::IDispatch* help) {
    if (auto* object = dynamic_cast<Help*>(help)) object->UpdateButtons();
  };
  calls.updateToolbar = [] { return TheToolbar()->Update().hr; };
  // A status bar without the function does not stop the event.
  calls.updateOnlineStatus = [] {
    if (Host().shellObject) (void)Host().shellObject->CallStatusBar("UpdateOnlineStatus");
  };
  return calls;
}

}  // namespace

HostState::HostState() : frame(std::make_unique<ShellFrame>()), calls(CallsIntoTheUpperRooms()) {}
HostState::~HostState() = default;

void HostState::Clear() {
  initialized = false;
  releasing = true;
  windowParts.reset();
  run.reset();
  shell.reset();
  userPanel.reset();
  shellObject.reset();
  panel.reset();
  utils.reset();
  proxy.reset();
  updates.reset();
  startPage.reset();
  startPageWidgets.reset();
  messages.reset();
  notifications.reset();
  trayIcon.reset();
  tasks.reset();
  queryString.reset();
  application.reset();
  windows.reset();
  modules.reset();
  preferences.reset();
  security.reset();
  document.reset();
  session.reset();
  settingProvider.reset();
  securityDispatch.reset();
  securityProvider.reset();
  documentDispatch.reset();
  documentProvider.reset();
  provider.reset();
  identities.reset();
}

HostState& Host() {
  if (!gHost) gHost = std::make_unique<HostState>();
  return *gHost;
}

void ResetHost() {
  if (gHost) gHost->Clear();
  gHost = std::make_unique<HostState>();
  // The theme, the task menu and the toolbar are process-wide, like the host state.
  ResetTheme();
  ResetTaskMenu();
  ResetToolbar();
  ResetToolbarButtons();
}

bool IsEmbeddingCommandLine() { return com::EqualsNoCase(Host().commandLine, "-embedding"); }

}  // namespace quorvane
