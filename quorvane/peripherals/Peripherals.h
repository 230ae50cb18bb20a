// Creation and release of the host's peripheral global objects (tray icon, notifications,
// messages, start page and its widgets, updates, proxy), kept apart from the other global
// objects so that each joins the fixed creation order with one call.
#pragma once

#include "com/hresult.h"

namespace com {
class ClassRegistry;
}

namespace quorvane {

// The creatable classes of the peripheral services, under their ProgIDs.
void RegisterPeripheralClasses(com::ClassRegistry& registry);

// Tray icon, notifications, messages (initialised: "Failed to init messages").
com::HRESULT CreateTrayAndMessages();
// The start-page widgets collection; the start page, made later, shows them.
com::HRESULT CreateStartPageWidgets();
com::HRESULT CreateStartPage();
// Updates with the online worker, which starts here, and the shell frame's automatic update step.
com::HRESULT CreateUpdates();
com::HRESULT CreateProxy();
// The first release step: the tray icon leaves the taskbar.
com::HRESULT HideTrayIcon();
// Stops the online worker and drops the updates object.
void StopUpdates();

}  // namespace quorvane
