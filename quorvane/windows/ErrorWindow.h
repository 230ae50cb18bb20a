// QuorvaneErrorWindow, Application.ErrorWindow: the window a module shows an error page in
// (LoadErrorWindow). It owns one modal host window at a time, made when an error is shown and
// destroyed by Close, so the next error gets a new one. While it shows, script errors of
// other pages are not shown again (the page handler asks IsShown).
#pragma once

#include <string>

#include "com/dispatch.h"

namespace quorvane {

class HostWindow;

class ErrorWindow : public com::Object {
 public:
  static constexpr std::string_view kWindowId = "quorvane-error-window";
  static constexpr std::string_view kWindowClass = "QUORVANEERRORWINDOW";

  ~ErrorWindow() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.ErrorWindow"; }

  com::Status Close();
  // Shows the page in the window (made when there is none) and returns when it has gone.
  com::HRESULT Load(const std::string& url, const std::string& title, int width, int height);
  bool IsShown() const;
  HostWindow* Window() const { return window_.get(); }

 private:
  com::ComPtr<HostWindow> window_;
};

}  // namespace quorvane
