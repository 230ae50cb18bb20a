// The splash window through the Windows layer. The window paints its client area: the
// picture (the bitmap handle it carries as its "SplashBitmap" property) on the canvas the
// desktop lends it.
#include "state/SplashWindow.h"

#include <algorithm>
#include <vector>

#include "win/bitmap.h"
#include "win/canvas.h"
#include "win/desktop.h"
#include "win/queue.h"
#include "win/window.h"

namespace quorvane {
namespace {
constexpr const char* kClass = "SPLASH";
// How long the start-up waits at most for the desktop to draw the picture.
constexpr std::uint64_t kFirstPaintWaitMs = 500;
bool g_painted = false;  // the desktop drew the picture since the window was made
}

SplashWindow& SplashWindow::Instance() {
  static SplashWindow splash;
  return splash;
}

int SplashWindow::Show(std::string_view bitmapFile, std::int64_t transparentColor) {
  if (bitmap_ != win::NullBitmap) win::DeleteObject(bitmap_);
  bitmap_ = win::LoadBitmapFile(bitmapFile);
  win::BITMAP info;
  if (bitmap_ != win::NullBitmap && win::GetObject(bitmap_, info)) {
    width_ = info.bmWidth;
    height_ = info.bmHeight;
  }
  if (transparentColor != -1) transparent_ = static_cast<std::uint32_t>(transparentColor);
  Create();
  return 1;
}

void SplashWindow::Create() {
  Close();
  win::WNDCLASS wc;
  wc.style = win::CS_BYTEALIGNWINDOW | win::CS_BYTEALIGNCLIENT;
  wc.cbWndExtra = 30;
  wc.hCursor = win::IDC_WAIT;
  wc.hbrBackground = win::COLOR_BTNFACE + 1;
  wc.lpszClassName = kClass;
  wc.lpfnWndProc = [](win::HWND hwnd, win::UINT msg, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
    if (msg == win::WM_PAINT) {
      const auto bitmap = static_cast<win::HBITMAP>(static_cast<std::uint32_t>(win::GetProp(hwnd, "SplashBitmap")));
      win::BITMAP info;
      std::vector<std::uint32_t> pixels;
      win::Canvas* canvas = win::GetWindowCanvas(hwnd);
      if (canvas && win::GetObject(bitmap, info) && win::BitmapPixels(bitmap, pixels)) {
        canvas->Pixels(0, 0, info.bmWidth, info.bmHeight, pixels.data(), info.bmWidth);
        g_painted = true;
      }
      win::ValidateRect(hwnd, nullptr);
      return 0;
    }
    return win::DefWindowProc(hwnd, msg, w, l);
  };
  if (!win::RegisterClass(wc)) return;
  int x = (win::GetSystemMetrics(win::SM_CXFULLSCREEN) - width_) / 2;
  int y = (win::GetSystemMetrics(win::SM_CYFULLSCREEN) - height_) / 2;
  window_ = win::CreateWindowEx(win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST, kClass, "Banner",
                                win::WS_POPUP, x, y, width_, height_, win::NullWindow);
  if (win::IsNull(window_)) {
    win::UnregisterClass(kClass);
    return;
  }
  win::SetProp(window_, "SplashBitmap", static_cast<std::uintptr_t>(bitmap_));
  win::SetWindowPaintsClient(window_, true);
  if (transparent_ != 0) {
    win::SetWindowLong(window_, win::GWL_EXSTYLE,
                       win::GetWindowLong(window_, win::GWL_EXSTYLE) | win::WS_EX_LAYERED);
    win::SetLayeredWindowAttributes(window_, transparent_, 0, win::LWA_COLORKEY);
  }
  g_painted = false;
  win::ShowWindow(window_, win::SW_SHOW);
  win::UpdateWindow(window_);
  // The start-up goes on without taking the desktop's events, so a desktop would show the
  // window empty (black) until the shell opens and then take it away: a flash, not a picture.
  // The desktop is let draw it first; without a desktop of its own (in-process services)
  // nothing draws it.
  // The wait lets the desktop's loop run whatever it has as it comes: a pause between single
  // turns left the drawing behind the start-up's own desktop work (the first web process
  // coming up) for some 80 ms.
  if (win::Desktop::Current().InProcess()) return;
  for (const std::uint64_t end = win::GetTickCount64() + kFirstPaintWaitMs;
       win::PumpMessages() && !g_painted && win::IsWindow(window_);) {
    const std::uint64_t now = win::GetTickCount64();
    if (now >= end) break;
    win::MsgWaitForMultipleObjects({}, false, static_cast<win::DWORD>(std::min<std::uint64_t>(end - now, 5)));
  }
}

bool SplashWindow::Close() {
  if (win::IsNull(window_)) return false;
  win::DestroyWindow(window_);
  window_ = win::NullWindow;
  win::UnregisterClass(kClass);
  return true;
}

}  // namespace quorvane
