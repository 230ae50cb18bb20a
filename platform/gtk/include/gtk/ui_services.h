// The window layer's desktop services on GTK: message boxes, pop-up menus whose Track returns
// the chosen command, the clipboard, and a tray that the desktop may not have. Install with
// win::Desktop::SetServices; the waits run nested GTK loops, so timers, other windows and
// pages stay alive while a box or menu is up. Printing and the file choosers are still the
// in-process defaults' job and answer "not done" here.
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

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace gtk
