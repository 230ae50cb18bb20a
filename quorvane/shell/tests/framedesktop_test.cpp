// The host-painted frame on the desktop back end under a private Xvfb: the shell window with a
// caption style is an undecorated GTK window whose frame the shell paints (caption gradient,
// buttons, icon, title; the menu bar inside), kept as a picture; a click on the painted close
// button reaches the shell as its close command, and the caption buttons light up under it.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/CaptionButtons.h"
#include "state/HostState.h"
#include "shell/ShellFrame.h"
#include "shell/ShellFramePaint.h"
#include "state/SplashWindow.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "gtk/synthetic_input.h"
#include "gtk/web_panel.h"
#include "win/canvas.h"
#include "win/desktop.h"
#include "win/menu.h"
#include "win/queue.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

TEST(FrameDesktopTest, TheShellPaintsItsOwnFrameAndItsCloseButtonCloses) {
  ResetHost();
  win::Desktop desktop;
  ASSERT_TRUE(gtk::InstallDesktopBackEnd());
  win::WNDCLASS wc;
  wc.lpszClassName = "FrameDesktopShell";
  wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return Frame().WindowProc(h, m, w, l); };
  ASSERT_NE(win::RegisterClass(wc), 0);
  FrameColours& c = Frame().Colours();
  c.darkActiveCaption = 0x00602000;
  c.lightActiveCaption = 0x00F0C080;
  c.activeBorder = 0x00402010;
  c.activeCaptionText = 0x00FFFFFF;
  Frame().SetCaptionStyle("gradient-horz");
  win::RegisterMenuResource("framedesktop", 1, {{"&Donors", 0, win::MF_POPUP, {{"&New", 10, win::MF_STRING, {}}}},
                                                {"&Help", 0, win::MF_POPUP, {{"&About", 11, win::MF_STRING, {}}}}});
  win::HWND shell = win::CreateWindowEx(0, "FrameDesktopShell", "Benivo - Donors", win::WS_OVERLAPPEDWINDOW, 30, 30,
                                        640, 420, win::NullWindow, win::LoadMenu("framedesktop", 1));
  Frame().SetShellWindow(shell);
  win::ShowWindow(shell, win::SW_SHOWNORMAL);
  win::SetActiveWindow(shell);
  ASSERT_TRUE(win::WindowPaintsFrame(shell));
  GtkWidget* window = GTK_WIDGET(gtk::DesktopWindowOf(shell));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(window)));
  ASSERT_TRUE(gtk::RunUntil([&] { return gtk_widget_get_allocated_width(window) == 640; }, 5000));
  gtk::RunUntil([] { return false; }, 300);

  const std::string folder = QUORVANE_ARTEFACTS;
  const std::string path = folder + "/shell-frame.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(gtk::SaveWindowPng(window, path));
  GdkPixbuf* shot = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(shot), 640);
  const win::RECT caption = CaptionRect(640);
  const guchar* px = gdk_pixbuf_get_pixels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot), n = gdk_pixbuf_get_n_channels(shot);
  // The caption's left end is the dark gradient colour (RGB 00 20 60) behind the icon's left.
  const guchar* left = px + (caption.top + 2) * stride + (caption.left + 1) * n;
  EXPECT_NEAR(left[2], 0x60, 12);
  EXPECT_NEAR(left[0], 0x00, 12);
  g_object_unref(shot);

  // The close button: hot under the pointer, then a click closes.
  win::RECT w;
  win::GetWindowRect(shell, w);
  const win::RECT close = ShellCaptionButtons().ButtonRect(w, CaptionButtons::kClose, false);
  const int x = (close.left + close.right) / 2, y = (close.top + close.bottom) / 2;
  gtk::SendPointerMove(window, x, y, w.left + x, w.top + y);
  EXPECT_EQ(ShellCaptionButtons().Image(CaptionButtons::kClose).State(), CaptionButtonImage::kHot);
  gtk::SaveWindowPng(window, folder + "/shell-frame-hot.png");
  EXPECT_FALSE(Frame().CloseRequested());
  gtk::SendButton(window, true, 1, x, y, w.left + x, w.top + y);
  gtk::SendButton(window, false, 1, x, y, w.left + x, w.top + y);
  EXPECT_TRUE(Frame().CloseRequested());

  win::DestroyWindow(shell);
  gtk::UninstallDesktopBackEnd();
  ResetHost();
}

// A 40 x 30 picture, 24 bits, stored bottom up: the left half red, the right half blue.
std::string WriteSplashPicture() {
  auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string row;
  for (int x = 0; x < 40; ++x) row += x < 20 ? std::string("\x00\x00\xff", 3) : std::string("\xff\x00\x00", 3);
  std::string bits;
  for (int y = 0; y < 30; ++y) bits += row;
  const std::string bmp = std::string(QUORVANE_ARTEFACTS) + "/splash-picture.bmp";
  std::ofstream(bmp, std::ios::binary | std::ios::trunc)
      << "BM" + le(54 + std::uint32_t(bits.size()), 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(40, 4) + le(30, 4) +
             le(1, 2) + le(24, 2) + std::string(24, '\0') + bits;
  return bmp;
}

// The colour on the display at the splash's left half (red once its picture is drawn).
std::uint32_t SplashLeftOnScreen(win::HWND splash) {
  win::RECT at;
  win::GetWindowRect(splash, at);
  GdkPixbuf* screen = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.left, at.top, 40, 30);
  if (!screen) return 0;
  const guchar* p = gdk_pixbuf_get_pixels(screen) + 15 * gdk_pixbuf_get_rowstride(screen) +
                    5 * gdk_pixbuf_get_n_channels(screen);
  const std::uint32_t colour = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
  g_object_unref(screen);
  return colour;
}

// The splash on the desktop: a window of the picture's size without the desktop's frame, which
// shows the picture itself (kept as splash.png), and goes on Close.
TEST(FrameDesktopTest, TheSplashShowsItsPicture) {
  ResetHost();
  win::Desktop desktop;
  ASSERT_TRUE(gtk::InstallDesktopBackEnd());
  const std::string folder = QUORVANE_ARTEFACTS;
  const std::string bmp = WriteSplashPicture();

  SplashWindow& splash = SplashWindow::Instance();
  ASSERT_EQ(splash.Show(bmp, -1), 1);
  const win::HWND hwnd = splash.window();
  GtkWidget* window = GTK_WIDGET(gtk::DesktopWindowOf(hwnd));
  ASSERT_NE(window, nullptr);
  // Shown, the picture is on the display already, before the start-up goes on (nothing here
  // runs the loop): a splash left to be drawn later showed black until the shell took it away.
  EXPECT_EQ(SplashLeftOnScreen(hwnd), 0xFF0000u) << "the splash is shown before its picture is drawn";
  EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(window)));
  ASSERT_TRUE(gtk::RunUntil([&] { return gtk_widget_get_allocated_width(window) == 40; }, 5000));
  gtk::RunUntil([] { return false; }, 300);
  const std::string path = folder + "/splash.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(gtk::SaveWindowPng(window, path));
  GdkPixbuf* shot = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  ASSERT_NE(shot, nullptr);
  auto pixel = [&](int x, int y) {
    const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
  };
  EXPECT_EQ(pixel(5, 15), 0xFF0000u) << "the picture's left half is not red";
  EXPECT_EQ(pixel(35, 15), 0x0000FFu) << "the picture's right half is not blue";
  g_object_unref(shot);
  EXPECT_TRUE(splash.Close());
  EXPECT_EQ(gtk::DesktopWindowOf(hwnd), nullptr);
  gtk::UninstallDesktopBackEnd();
  ResetHost();
}

// The desktop busy with work of its own while the splash waits (at start-up the first web
// process comes up then): the wait runs that work as it comes and the picture is drawn all
// the same, well before the wait's limit, rather than only between the wait's pauses.
TEST(FrameDesktopTest, TheSplashIsDrawnWhileTheDesktopHasWorkOfItsOwn) {
  ResetHost();
  win::Desktop desktop;
  ASSERT_TRUE(gtk::InstallDesktopBackEnd());
  const std::string bmp = WriteSplashPicture();
  int turns = 0;
  const guint busy = g_timeout_add(1, +[](gpointer n) -> gboolean {
    ++*static_cast<int*>(n);
    return G_SOURCE_CONTINUE;
  }, &turns);
  SplashWindow& splash = SplashWindow::Instance();
  const std::uint64_t before = win::GetTickCount64();
  ASSERT_EQ(splash.Show(bmp, -1), 1);
  const std::uint64_t waited = win::GetTickCount64() - before;
  g_source_remove(busy);
  EXPECT_EQ(SplashLeftOnScreen(splash.window()), 0xFF0000u) << "the splash's picture was not drawn while it waited";
  EXPECT_LT(waited, 400u) << "the splash waited as long as its limit";
  EXPECT_GT(turns, 0) << "the desktop's own work did not run while the splash waited";
  EXPECT_TRUE(splash.Close());
  gtk::UninstallDesktopBackEnd();
  ResetHost();
}

}  // namespace
}  // namespace quorvane::testing
