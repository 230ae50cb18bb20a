// Tray icons on the desktop's StatusNotifier host: each icon the program adds is an item on the
// session bus, registered with the tray host that owns org.kde.StatusNotifierWatcher. A click on
// the item reaches the icon's window as its callback message, the way the program's tray code
// expects it: activation as a left double-click, the context-menu request as a right-button
// release (the program tracks its menu itself). While no StatusNotifier host runs, the icon goes
// to a system tray of the older kind (XEmbed: a panel's notification area, a tray program) on
// an X display, with the same clicks. Where neither takes it, a request fails as not supported
// and the program is told once; an icon added then is shown as soon as either tray appears.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "win/ui.h"

namespace gtk {

class StatusNotifierTray : public win::TrayService {
 public:
  StatusNotifierTray();
  ~StatusNotifierTray() override;
  StatusNotifierTray(const StatusNotifierTray&) = delete;
  StatusNotifierTray& operator=(const StatusNotifierTray&) = delete;

  bool Notify(win::DWORD message, const win::NOTIFYICONDATA& data) override;

  static constexpr win::DWORD kErrorNotSupported = 50;
  // The icon's picture: a square of `kIconSize` pixels, ARGB in network byte order as the
  // protocol carries it.
  static constexpr int kIconSize = 32;
  static std::string IconPixels(const win::IconRef& icon);

  struct Item;
  struct Bus;

 private:
  bool NotSupported();

  std::unique_ptr<Bus> bus_;
  std::map<std::pair<win::HWND, win::UINT>, std::unique_ptr<Item>> items_;
  bool told_ = false;
};

}  // namespace gtk
