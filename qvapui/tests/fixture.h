// A desktop on a virtual clock with the in-process services (menus answered by a scripted
// choice), an active page window, and the library's classes registered.
#pragma once

#include <gtest/gtest.h>

#include "com/registry.h"
#include "qvapui/qvapui.h"
#include "win/desktop.h"
#include "win/inprocess.h"
#include "win/window.h"

namespace qvapui::test {

// The library's classes and pages, registered once per test program.
inline void RegisterLibraryOnce() {
  static const bool registered = [] {
    RegisterQvapuiClasses(com::ClassRegistry::Instance());
    return true;
  }();
  (void)registered;
}

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLibraryOnce();
    win::WNDCLASS wc;
    wc.lpszClassName = "QvapuiTestPage";
    wc.lpfnWndProc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
      if (m == win::WM_COMMAND) commands.push_back(static_cast<int>(w));
      return win::DefWindowProc(h, m, w, l);
    };
    ASSERT_NE(win::RegisterClass(wc), 0);
    page = win::CreateWindowEx(0, "QvapuiTestPage", "Page", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                               100, 100, 640, 480, win::NullWindow);
    win::SetActiveWindow(page);
  }
  win::InProcessUi& Ui() { return *desktop.InProcess(); }

  win::Desktop desktop{win::DesktopOptions{.virtualClock = true}};
  win::HWND page = win::NullWindow;
  std::vector<int> commands;
};

}  // namespace qvapui::test
