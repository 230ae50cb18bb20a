// The error window: its modal window made on demand, shown on its loop's first message, and
// closed with the shell kept above other programs while it goes.
#include "windows/ErrorWindow.h"

#include "windows/HostWindow.h"
#include "shell/ShellRun.h"
#include "state/HostState.h"
#include "shell/WebPanel.h"
#include "win/window.h"

namespace quorvane {

ErrorWindow::~ErrorWindow() {
  if (window_ && !win::IsNull(window_->Window())) Close();
}

const com::DispatchTable& ErrorWindow::Table() const {
  static const auto table = com::DispatchTable::Build<ErrorWindow>("QuorvaneErrorWindow")
      .Method("Close", &ErrorWindow::Close)
      .Done();
  return table;
}

bool ErrorWindow::IsShown() const {
  return window_ && !win::IsNull(window_->Window()) && win::IsWindow(window_->Window()) &&
         win::IsWindowVisible(window_->Window());
}

// A window left from an earlier error is reused if its system window still stands. Load on a modal
// window runs a nested loop, so this call stays here until the window has gone or the loop is
// ended.
com::HRESULT ErrorWindow::Load(const std::string& url, const std::string& title, int width, int height) {
  if (!window_ || win::IsNull(window_->Window())) {
    auto made = com::MakeObject<HostWindow>();
    WindowRequest request;
    request.id = std::string(kWindowId);
    request.title = "Error";
    request.width = 400;
    request.height = 300;
    com::HRESULT hr = made->Create(request, WindowKind::Modal, kWindowClass);
    if (com::Failed(hr)) return hr;
    BringForward(made->Window());
    window_ = made;
  }
  // Create disables the owner when it makes the window; a reused window skips Create and needs it
  // done here.
  win::EnableWindow(GetActiveHostWindow(), false);
  const com::ComPtr<HostWindow> window = window_;  // alive until its loop has seen it go
  window->SetPosition(width, height, com::Variant::Missing(), com::Variant::Missing());
  window->SetTitle(title);
  window->CenterWindow();
  // With -1 nothing is shown yet: the modal loop shows the window at its first message, after
  // navigation has begun.
  window->ShowWindow(com::Variant(std::int32_t{-1}));
  const com::HRESULT hr = window->Load(url).hr;
  // Close may have emptied window_ during the loop, or a further error put another window there,
  // so it is cleared only if it is still this one.
  if (window_ == window && win::IsNull(window->Window())) window_.reset();
  return hr;
}

com::Status ErrorWindow::Close() {
  if (!window_ || win::IsNull(window_->Window())) return com::E_UNEXPECTED;
  // Moving the reference out first makes IsShown false and a repeated Close fail while the window
  // is being destroyed.
  const com::ComPtr<HostWindow> window = std::move(window_);
  const win::HWND shell = Host().shellWindow;
  constexpr win::UINT keep = win::SWP_NOMOVE | win::SWP_NOSIZE;
  win::SetWindowPos(shell, win::HWND_TOPMOST, 0, 0, 0, 0, keep);
  win::ShowWindow(window->Window(), win::SW_HIDE);
  win::SetWindowPos(shell, win::HWND_NOTOPMOST, 0, 0, 0, 0, keep | win::SWP_NOACTIVATE);
  // This bypasses WM_CLOSE, whose handler would enable the owner, so the next two lines do that
  // work.
  window->DestroySystemWindow();
  win::EnableWindow(GetActiveHostWindow(), true);
  ReactivateMainWindow();
  return com::S_OK;
}

}  // namespace quorvane
