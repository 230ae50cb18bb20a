// HostWindow: a top-level window with one browser panel filling it, in three kinds. General
// windows (a module's LoadWindow) live in App.Windows; a modal window (a modal LoadWindow, the
// error window) disables its owner and its Load runs a nested loop until the window is gone;
// the help window floats, hidden until help is shown there. Pages and modules move, size,
// style and close them through QuorvaneWindow. A page from outside the program never gets the
// window's window.external: the browser layer hands it only to the program's own pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/Windows.h"
#include "com/dispatch.h"
#include "win/types.h"

namespace quorvane {

class WebPanel;

enum class WindowKind { General, Modal, Help };

struct WindowRequest {
  std::string url, id, title;
  int width = 440, height = 375;
  std::uint32_t style = 0;
  com::ComPtr<com::IDispatch> queryString;  // null: a new empty one
};

class HostWindow : public com::Object, public HostWindowItem {
 public:
  static constexpr std::uint32_t kDefaultStyle = 0x10CF0000;  // WS_OVERLAPPEDWINDOW | WS_VISIBLE
  static constexpr std::uint32_t kStyleModal = 0x4, kStyleNoIcon = 0x40, kStyleNoCaption = 0x80000000;
  static constexpr std::size_t kTextLimit = 1023;
  static constexpr win::UINT kEndModalLoop = win::WM_USER + 5;

  HostWindow();
  ~HostWindow() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Window"; }

  // A modal window is owned by the active host window, which it disables. `icon`: the class
  // icon's resource number, 0 for none.
  com::HRESULT Create(const WindowRequest& request, WindowKind kind, std::string_view windowClass, int icon = 0);

  com::ComPtr<com::IDispatch> QueryString() const { return queryString_; }
  com::Status Close();
  std::string Id() const { return id_; }
  com::Status Refresh();
  com::Status Activate();
  // General window: the navigation's result. Modal window: returns when the window is gone
  // (or 0x405 arrives), with the navigation's failure when it had failed.
  com::Status Load(const std::string& url);
  com::Status MsgBeep(const com::Variant& type);
  com::Status MsgBox(const com::Variant& message, const com::Variant& alert);
  // The answer both as the result (what late-bound callers and pages read) and in `result`.
  com::WithStatus<com::Variant> MsgPrompt(const com::Variant& message, std::int32_t flags, const com::Variant& title,
                                          com::Variant& result);
  com::WithStatus<std::int32_t> Width() const { return BodySize("clientWidth"); }
  com::WithStatus<std::int32_t> Height() const { return BodySize("clientHeight"); }
  com::WithStatus<std::string> Title() const;
  com::Status SetTitle(const std::string& title);
  com::Status SetPosition(std::int32_t width, std::int32_t height, const com::Variant& x, const com::Variant& y);
  com::Status ShowWindow(const com::Variant& cmdShow);
  com::Status SetStyle(std::int32_t style);
  com::WithStatus<bool> AllowRedrawing() const;
  com::Status SetAllowRedrawing(bool allow);
  bool Visible() const;
  std::int32_t WindowHandle() const;
  // A window that already has its id: shown again and, when its page agrees, loaded anew.
  com::HRESULT LoadAgain(const std::string& url);
  // Centres the window on its owner, else on the work area.
  com::Status CenterWindow();
  WindowKind Kind() const { return kind_; }
  // The window and extended styles a WindowStyleEnum combination stands for.
  static void SplitStyle(std::uint32_t style, bool withCaption, win::DWORD& windowStyle, win::DWORD& exStyle);

  // HostWindowItem
  std::string WindowId() const override { return id_; }
  void CloseWindow() override { Close(); }
  void DestroySystemWindow() override;
  // The window as the program closes: its panel has the shell panes' closing wait for a page
  // still loading (not the ten seconds a window closed on its own gives it), and a panel whose
  // load still hangs is kept in the run's retired panels until the end.
  void DestroyForClose();

  win::HWND Window() const { return window_; }
  WebPanel* Panel() const { return panel_.get(); }
  // Shows the window when its modal loop takes its first message.
  void ShowOnFirstMessage() { showOnFirstMessage_ = true; }

 private:
  win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
  // True when the loop was ended by kEndModalLoop rather than by the window going.
  bool RunModalLoop();
  com::WithStatus<std::int32_t> BodySize(std::string_view member) const;
  int Box(const com::Variant& message, const std::string& title, std::uint32_t style);

  win::HWND window_ = win::NullWindow, owner_ = win::NullWindow;
  std::unique_ptr<WebPanel> panel_;
  com::ComPtr<com::IDispatch> queryString_;
  std::string id_, title_;
  std::uint32_t style_ = 0;
  WindowKind kind_ = WindowKind::General;
  bool showOnFirstMessage_ = false;
  friend struct HostWindowClass;
};

// Calls a page function in the page of every window of App.Windows.
void CallScriptAll(std::string_view function);
// Gives a key to the window of App.Windows that holds `msg.hwnd`; true when its panel took it.
bool PreTranslate(const win::MSG& msg);
// The general window of App.Windows with that id; null when there is none.
HostWindow* FindWindowById(const std::string& id);
// Creates the window a module asked for (general or, with styleModal, modal) and loads it.
com::HRESULT OpenModuleWindow(const WindowRequest& request);
// Application.Execute's "Web Browser" window for a web address: the window a module opened
// with that id when there is one (loaded unless its page refuses), else a new window. Its
// page gets no window.external, as no page from outside the program does.
com::HRESULT OpenWebBrowserWindow(const std::string& url);
// Registers a host window class once per desktop, with the class icon `icon` (0: none).
void RegisterHostWindowClass(std::string_view name, int icon = 0);
// How a modal loop takes its messages: a quit message is not the loop's to act on, so it is
// held back and posted again when the loop ends, for the loop that owns it.
class ModalMessages {
 public:
  ModalMessages() = default;
  ModalMessages(const ModalMessages&) = delete;
  ModalMessages& operator=(const ModalMessages&) = delete;
  ~ModalMessages();
  // The next message other than quit; false when the queue failed.
  bool Next(win::MSG& msg);

 private:
  bool quit_ = false;
  int code_ = 0;
};

// A modal loop's Enter or Escape key-down: dispatched first, then offered to `window` as a
// forwarded message unless a control took it. False for any other message.
bool DispatchEnterOrEscape(const win::MSG& msg, win::HWND window);
// Brings a window to the top, into the foreground and gives it the focus.
void BringForward(win::HWND window);

}  // namespace quorvane
