// Shared test support: a desktop on a virtual clock, a window class that records the messages
// its windows receive, and a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win/desktop.h"
#include "win/inprocess.h"
#include "win/queue.h"
#include "win/window.h"

namespace win::test {

// Builds a desktop for each test and logs what its windows receive, so that a test can act first
// and check afterwards. SetUp registers the class, Create makes windows of it, and Trace and
// Messages filter the log by message and by window. The log grows until a test clears it, so a
// test about one step empties it just before that step. The folder type makes a real directory and
// removes it, contents included, when it is destroyed.
struct Received {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class DesktopTest : public ::testing::Test {
 protected:
  Desktop desktop{DesktopOptions{.virtualClock = true}};
  std::vector<Received> log;
  // Per-message handlers; a handler's answer replaces the default handling.
  std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> handlers;

  void SetUp() override {
    WNDCLASS wc;
    wc.lpszClassName = "TestWindow";
    wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // Recorded before the handler runs, so a message is logged even when its handler swallows
      // it, and messages sent from inside a handler follow it in the log.
      log.push_back({h, m, w, l});
      if (auto it = handlers.find(m); it != handlers.end()) return it->second(h, w, l);
      return DefWindowProc(h, m, w, l);
    };
    ASSERT_NE(RegisterClass(wc), 0);
  }

  HWND Create(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = NullWindow, RECT r = {10, 20, 410, 320},
              DWORD exStyle = 0, std::string_view title = "") {
    // The rectangle gives edges, the call wants sizes: the default {10, 20, 410, 320} makes a
    // window of 400 by 300.
    return CreateWindowEx(exStyle, "TestWindow", title, style, r.left, r.top, r.Width(),
                          r.Height(), parent);
  }

  // The messages of interest, in order, as (window, message) pairs.
  std::vector<std::pair<HWND, UINT>> Trace(std::initializer_list<UINT> wanted) const {
    std::vector<std::pair<HWND, UINT>> out;
    for (const auto& r : log)
      for (UINT w : wanted)
        if (r.msg == w) out.emplace_back(r.hwnd, r.msg);
    return out;
  }

  std::vector<UINT> Messages(HWND h, std::initializer_list<UINT> wanted) const {
    std::vector<UINT> out;
    for (const auto& [hwnd, msg] : Trace(wanted))
      if (hwnd == h) out.push_back(msg);
    return out;
  }

  VirtualClock& Clock() { return *desktop.Virtual(); }
  InProcessUi& Ui() { return *desktop.InProcess(); }
};

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/win-test-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace win::test
