// The icon in the desktop's notification area: NotifyIconWindow owns the hidden window that
// takes the icon's mouse messages and animation ticks and keeps the taskbar record;
// QuorvaneTrayIcon (App's global tray icon) adds the application's tip, the blinking while
// notifications wait, and the two pop-up menus. On a desktop without a tray the requests are
// refused and the icon simply does not show.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "win/types.h"

namespace quorvane {

class NotifyIconWindow {
 public:
  static constexpr win::UINT kCallbackMessage = win::WM_USER;
  static constexpr std::size_t kTipLimit = 63;
  static constexpr std::uintptr_t kAnimationTimer = 1;

  virtual ~NotifyIconWindow();
  virtual bool ProcessWindowMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
  virtual com::HRESULT Create();
  virtual void Destroy();
  virtual void SetText(const std::string& tip);
  virtual void SetIcon(std::uint16_t iconId, const std::string* module = nullptr);
  virtual void SetAnimate(bool on, std::uint32_t interval);
  virtual void SetVisible(bool show);
  // The command chosen from the first pop-up of menu resource `menuId`, 0 for none.
  virtual win::UINT ShowPopupMenu(int menuId);

  win::HWND Window() const { return window_; }
  bool IsVisible() const { return visible_; }
  bool Animating() const { return animating_; }
  std::uint16_t IconId() const { return iconId_; }
  const std::string& Tip() const { return tip_; }

 protected:
  virtual void OnTimer() {}
  virtual void OnTrayMessage(win::LPARAM) {}
  // Sends the taskbar record for `message` (add, modify, delete); its answer is not used.
  void Notify(win::DWORD message) const;

  win::HWND window_ = win::NullWindow;
  std::string module_ = "quorvane";
  std::uint16_t iconId_ = 0;
  std::string tip_;
  bool visible_ = false, animating_ = false;
  std::uintptr_t timerId_ = 0;
  std::uint16_t interval_ = 0;
};

class TrayIcon : public com::Object, public NotifyIconWindow {
 public:
  // Menu resources of the host program and their commands.
  static constexpr int kMenuMain = 140, kMenuNotifications = 141;
  enum Command : win::UINT {
    kAbout = 104, kRun = 32781, kExit = 32782, kSampleNotification = 32783, kDismissAll = 32786,
    kViewNotifications = 32787
  };

  TrayIcon();
  ~TrayIcon() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.TrayIcon"; }

  com::Status SetTextMember(const com::Variant& text);
  com::Status Animate(bool animate, std::int32_t duration);
  com::Status VisibleMember(bool visible);

  bool Blinking() const { return blinking_; }
  int Frame() const { return frame_; }
  const std::string& Text() const { return text_; }

  // Registers the two menus under the host program's name.
  static void RegisterMenus();

 protected:
  void OnTimer() override;
  void OnTrayMessage(win::LPARAM lParam) override;

 private:
  std::string text_ = "Tip text";
  std::string resourceModule_;  // the provider's resource module, when it named one
  bool blinking_ = false;
  int frame_ = 0;
};

}  // namespace quorvane
