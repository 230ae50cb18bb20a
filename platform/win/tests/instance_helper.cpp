// A second process for the single-instance tests: publishes a shell window class and a running
// object name, says "ready", then reports the first user message its window receives.
//   win_instance_helper <runtime folder> <class name> <object name>
#include <cstdio>

#include "com/object.h"
#include "win/desktop.h"
#include "win/instance.h"
#include "win/queue.h"
#include "win/window.h"

namespace {

class Session final : public com::Object {};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  win::SetRuntimeFolder(argv[1]);
  win::Desktop desktop(win::DesktopOptions{.virtualClock = false, .publishWindows = true});
  win::WNDCLASS wc;
  wc.lpszClassName = argv[2];
  wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
    if (m == win::WM_USER + 1) {
      std::printf("got %#x %llx %lld\n", m, static_cast<unsigned long long>(w), static_cast<long long>(l));
      std::fflush(stdout);
      win::PostQuitMessage(0);
      return 0;
    }
    return win::DefWindowProc(h, m, w, l);
  };
  win::RegisterClass(wc);
  win::HWND shell = win::CreateWindowEx(0, argv[2], "Shell", win::WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                        win::NullWindow);
  com::ComPtr<Session> session = com::MakeObject<Session>();
  std::uint32_t cookie = 0;
  if (win::RegisterRunningObject(argv[3], session.get(), cookie) != com::S_OK) return 3;
  std::printf("ready\n");
  std::fflush(stdout);
  win::MSG msg;
  while (win::GetMessage(msg) > 0) win::DispatchMessage(msg);
  win::RevokeRunningObject(cookie);
  win::DestroyWindow(shell);
  return 0;
}
