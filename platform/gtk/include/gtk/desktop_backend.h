// The one call a host makes to run on the real desktop: it puts GTK and WebKitGTK under the
// window and browser layers of the calling (UI) thread's current desktop — the GLib loop as
// the layer's event loop, the GTK services (boxes, menus, clipboard, printing, choosers,
// tray), the bridge host and the WebKit browser engine. Without a display nothing changes
// and the in-process defaults stay.
#pragma once

#include <string>

#include "win/types.h"

typedef struct _GtkWindow GtkWindow;

namespace gtk {

struct DesktopBackEndOptions {
  std::string extensionFolder;  // the bridge extension's folder; empty: next to this library
  std::string ownFolder;        // file: pages under this folder are the program's own
  int pageCallTimeoutMs = 20000;
  // A panel view is kept ready ahead of need with its web process started, so a program's
  // first page (and each dialog after) starts on a process that is up (an idle process's
  // memory for a page that loads at once).
  bool spareView = false;
};

// True when installed (or already installed); false, with nothing changed, when there is no
// display or GTK cannot open it.
bool InstallDesktopBackEnd(const DesktopBackEndOptions& options = {});
// Puts the in-process services back and ends the engine; windows of the layer stay. Call it
// before the desktop it was installed on ends.
void UninstallDesktopBackEnd();
bool DesktopBackEndInstalled();
// The GTK window showing a top-level window of the layer (null when none or not installed).
GtkWindow* DesktopWindowOf(win::HWND topLevel);
// Removes the bridge's socket and its folder, for a program about to end at once without
// uninstalling (its web processes end with it): nothing stale is left in the runtime folder.
void RemoveDesktopSockets();

}  // namespace gtk
