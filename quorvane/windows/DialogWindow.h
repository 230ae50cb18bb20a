// DialogWindow: the window of an open dialog, a captioned frame owned by the shell window
// with one browser panel filling it. Showing it disables the shell; a modal one then runs the
// nested message loop until it is gone. The window leaves deterministically: whether it
// closes normally, while its page is still loading, or because its owner went first, the
// panel's browser, sink and window are released at once and the shell is enabled again.
#pragma once

#include <memory>
#include <string>

#include "com/object.h"
#include "win/types.h"

namespace quorvane {

class WebPanel;

class DialogWindow {
 public:
  static constexpr std::size_t kTextLimit = 1023;

  DialogWindow(const std::string& url, const std::string& title, int width, int height);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  // Creates the window with its panel loading the first page. Not modal: returns once the
  // page is no longer loading. Modal: returns when the window has closed.
  com::HRESULT Show(com::IDispatch* external);
  // The close request of the window: the closing flag, then WM_CLOSE posted.
  void RequestClose();
  // Sizes (and places, unless both are -1) the window, keeping the panel on its client area.
  void SetPosition(int width, int height, int x, int y);

  win::HWND Window() const { return window_; }
  WebPanel* Panel() const { return panel_.get(); }
  bool modal = false;

 private:
  static win::LRESULT ClassProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
  win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
  void RunNestedLoop();
  // The window's place centred on `owner` (visible and not minimised) or on `area`.
  void Centre(const win::RECT& area);
  // Gone, however it went: the panel released now, the current window and closing flag cleared.
  void Gone();

  std::string url_, title_;
  int width_, height_;
  win::HWND window_ = win::NullWindow;
  com::ComPtr<com::IDispatch> external_;
  std::unique_ptr<WebPanel> panel_;
};

// The current dialog window's handle, NullWindow when there is none or it is closing.
win::HWND GetDialogWindow();
// The current dialog window while it is not closing and its handle is a window; else null.
DialogWindow* GetOpenDialog();

}  // namespace quorvane
