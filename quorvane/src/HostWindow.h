// HostWindow: a top-level window with one browser panel filling it, as a module opens it
// through its context (LoadWindow) and as the host shows the error window. General windows
// live in App.Windows; a modal window disables its owner and its Load runs a nested loop
// until the window is gone. This is the part of the host windows those callers need: the
// window object's own members beyond Id, QueryString, Load, Refresh, Activate and Close join
// with the rest of the windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Windows.h"
#include "com/dispatch.h"
#include "win/types.h"

namespace quorvane {

class WebPanel;

struct WindowRequest {
  std::string url, id, title;
  int width = 440, height = 375;
  std::uint32_t style = 0;
  com::ComPtr<com::IDispatch> queryString;  // null: a new empty one
};

class HostWindow : public com::Object, public HostWindowItem {
 public:
  static constexpr std::uint32_t kDefaultStyle = 0x10CF0000;  // WS_OVERLAPPEDWINDOW | WS_VISIBLE
  static constexpr std::uint32_t kStyleModal = 0x4, kStyleNoIcon = 0x40;
  static constexpr win::UINT kEndModalLoop = win::WM_USER + 5;

  HostWindow();
  ~HostWindow() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Window"; }

  // `modal`: owned by the active host window, which it disables.
  com::HRESULT Create(const WindowRequest& request, bool modal, std::string_view windowClass);

  com::ComPtr<com::IDispatch> QueryString() const { return queryString_; }
  com::Status Close();
  std::string Id() const { return id_; }
  com::Status Refresh();
  com::Status Activate();
  // General window: the navigation's result. Modal window: returns when the window is gone
  // (or 0x405 arrives), with the navigation's failure when it had failed.
  com::Status Load(const std::string& url);
  bool Visible() const;
  std::int32_t WindowHandle() const;
  // A window that already has its id: shown again and, when its page agrees, loaded anew.
  com::HRESULT LoadAgain(const std::string& url);
  // Centres the window on its owner, else on the work area.
  void CenterWindow();

  // HostWindowItem
  std::string WindowId() const override { return id_; }
  void CloseWindow() override { Close(); }
  void DestroySystemWindow() override;

  win::HWND Window() const { return window_; }
  WebPanel* Panel() const { return panel_.get(); }
  // Shows the window when its modal loop takes its first message.
  void ShowOnFirstMessage() { showOnFirstMessage_ = true; }

 private:
  win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
  int RunModalLoop();

  win::HWND window_ = win::NullWindow, owner_ = win::NullWindow;
  std::unique_ptr<WebPanel> panel_;
  com::ComPtr<com::IDispatch> queryString_;
  std::string id_, title_;
  std::uint32_t style_ = 0;
  bool modal_ = false, showOnFirstMessage_ = false;
  friend struct HostWindowClass;
};

// Calls a page function in the page of every window of App.Windows.
void CallInEveryWindow(std::string_view function);
// Gives a key to the window of App.Windows that holds `msg.hwnd`; true when its panel took it.
bool RouteKeyToWindows(const win::MSG& msg);
// The general window of App.Windows with that id; null when there is none.
HostWindow* FindWindowById(const std::string& id);
// Creates the window a module asked for (general or, with styleModal, modal) and loads it.
com::HRESULT OpenModuleWindow(const WindowRequest& request);
// The error window: one modal window at a time, "Error" until the page names itself.
com::HRESULT ShowErrorWindow(const std::string& url, const std::string& title, int width, int height);

}  // namespace quorvane
