// The window layer's desktop services on GTK: message boxes, pop-up menus whose Track returns
// the chosen command, the clipboard, printing of a given document (WebKit lays it out; see
// printing.h for where it goes), open, save and folder choosers, notification pop-ups that
// answer whether they were clicked, progress windows kept above the others that never take the
// focus, and tray icons as items of the desktop's StatusNotifier
// host (requests fail as not supported where none runs). Install with win::Desktop::SetServices; the waits run nested GTK
// loops that keep serving the layer's messages, so its timers, other windows and pages stay
// alive while a box, menu, pop-up or dialog is up.
#pragma once

#include <functional>
#include <memory>

#include "win/ui.h"

typedef struct _GtkWindow GtkWindow;

namespace gtk {

class GtkUiServices : public win::UiServices {
 public:
  // `windowOf` maps a window of the layer to the GTK window showing it (null when unknown);
  // boxes and menus are placed over that window.
  explicit GtkUiServices(std::function<GtkWindow*(win::HWND)> windowOf = {});
  ~GtkUiServices() override;

  win::MessageBoxService& MessageBoxes() override;
  win::MenuService& Menus() override;
  win::TrayService& Tray() override;
  win::ClipboardService& Clipboard() override;
  win::PrintService& Printing() override;
  win::FileDialogService& FileDialogs() override;
  win::NotificationService* Notifications() override;
  win::ProgressWindowService* ProgressWindows() override;

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace gtk
