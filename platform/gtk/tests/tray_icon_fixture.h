// What the tray tests share: the hidden window an icon belongs to, the icon's record as the
// program's tray code fills it, and the callback messages the window is posted.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "layer_windows.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace gtk::testing {

// Runs this thread's loop until `done` holds or `ms` pass.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 2000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

class TrayIconFixture : public ::testing::Test {
 protected:
  static constexpr win::UINT kCallback = win::WM_USER;

  void SetUp() override {
    RegisterPlainClass("TrayTestWindow");
    window_ = win::CreateWindowEx(0, "TrayTestWindow", "ShellIconHiddenWindow", win::WS_POPUP, 0, 0, 0, 0,
                                  win::NullWindow);
    icon_.hWnd = window_;
    icon_.uFlags = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;
    icon_.uCallbackMessage = kCallback;
    icon_.hIcon = win::IconRef{"quorvane", 109};
    icon_.szTip = "Benivo";
  }
  void TearDown() override { win::DestroyWindow(window_); }

  // The mouse message the icon's window was posted, 0 when none came.
  win::LPARAM Callback() {
    win::MSG msg;
    win::LPARAM mouse = 0;
    PumpUntil([&] {
      if (!win::PeekMessage(msg, window_, kCallback, kCallback, win::PM_REMOVE)) return false;
      mouse = msg.lParam;
      return true;
    });
    return mouse;
  }

  win::HWND window_{};
  win::NOTIFYICONDATA icon_;
};

}  // namespace gtk::testing
