// Installing the desktop back end as a host does: nothing changes without a display; with
// one, the layer's own message loop drives WebKit pages and GTK (a box started from GTK while
// GetMessage waits keeps the layer's timers going), the GTK services and windows are in
// place, and uninstalling puts the in-process ones back.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "com/error.h"
#include "documents/PdfConverter.h"
#include "gtk/desktop_backend.h"
#include "gtk/printing.h"
#include "layer_windows.h"
#include "web/engine.h"
#include "web/resources.h"
#include "win/desktop.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace gtk::testing {
namespace {

// Unsets an environment variable for the scope.
class Unset {
 public:
  explicit Unset(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
    unsetenv(name);
  }
  ~Unset() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(DesktopBackEndTest, WithoutADisplayNothingChanges) {
  win::Desktop desktop;
  Unset x("DISPLAY"), wayland("WAYLAND_DISPLAY");
  EXPECT_FALSE(InstallDesktopBackEnd());
  EXPECT_FALSE(DesktopBackEndInstalled());
  EXPECT_NE(desktop.InProcess(), nullptr);
  EXPECT_EQ(web::CurrentBrowserEngine(), nullptr);
}

// Work areas and screen sizes are the display's (the tests' display is larger than the
// in-process default screen), so windows are placed and centred on the real screen.
TEST(DesktopBackEndTest, TheDesktopHasTheDisplaysScreens) {
  win::Desktop desktop;
  ASSERT_TRUE(InstallDesktopBackEnd());
  GdkDisplay* display = gdk_display_get_default();
  ASSERT_NE(display, nullptr);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  if (!primary) primary = gdk_display_get_monitor(display, 0);
  GdkRectangle geometry, work;
  gdk_monitor_get_geometry(primary, &geometry);
  gdk_monitor_get_workarea(primary, &work);
  EXPECT_EQ(win::GetSystemMetrics(win::SM_CXSCREEN), geometry.width);
  EXPECT_EQ(win::GetSystemMetrics(win::SM_CYSCREEN), geometry.height);
  EXPECT_EQ(win::GetWorkArea(), (win::RECT{work.x, work.y, work.x + work.width, work.y + work.height}));
  EXPECT_EQ(desktop.Display().monitors.size(), static_cast<std::size_t>(gdk_display_get_n_monitors(display)));
  EXPECT_NE(geometry.width, win::DisplayDescription::Default().monitors.front().rect.Width());
  UninstallDesktopBackEnd();
}

TEST(DesktopBackEndTest, TheLayersLoopDrivesPagesUntilUninstalled) {
  win::Desktop desktop;
  ASSERT_TRUE(InstallDesktopBackEnd());
  EXPECT_TRUE(InstallDesktopBackEnd());  // once is enough
  EXPECT_EQ(desktop.InProcess(), nullptr);
  ASSERT_NE(web::CurrentBrowserEngine(), nullptr);

  web::ResourceRegistry::Global().Register("gtkinstall", "page.html",
                                           "<title>installed</title><body>installed</body>");
  RegisterPlainClass("GtkInstallTestFrame");
  win::HWND top = win::CreateWindowEx(0, "GtkInstallTestFrame", "Installed",
                                      win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 0, 0, 400, 300,
                                      win::NullWindow);
  win::HWND box = win::CreateWindowEx(0, "GtkInstallTestFrame", "", win::WS_CHILD | win::WS_VISIBLE,
                                      0, 0, 300, 200, top);
  EXPECT_NE(DesktopWindowOf(top), nullptr);
  com::ComPtr<web::IWebBrowser2> browser;
  ASSERT_EQ(web::CreateBrowserControl(box, "res://gtkinstall/page.html", browser), com::S_OK);

  // The program's own loop: GetMessage waits in GLib turns, so WebKit loads meanwhile.
  win::SetTimer(top, 1, 20);
  int turns = 0;
  web::ReadyState state{};
  win::MSG msg;
  while (state != web::ReadyState::Complete && ++turns < 1000 && win::GetMessage(msg) > 0) {
    win::DispatchMessage(msg);
    browser->GetReadyState(state);
  }
  EXPECT_EQ(state, web::ReadyState::Complete);

  // A box that GTK starts while GetMessage waits (as a page's call arrives) keeps the layer's
  // timers running, and GetMessage goes on afterwards.
  struct Box {
    win::HWND owner;
    int answer = 0, ticksDuring = 0;
    int* ticks;
  } pending{top, 0, 0, nullptr};
  int ticks = 0;
  pending.ticks = &ticks;
  win::SetTimer(top, 2, 20, [&](win::HWND, win::UINT, std::uintptr_t, win::DWORD) { ++ticks; });
  g_timeout_add(50, [](gpointer d) -> gboolean {
    auto* b = static_cast<Box*>(d);
    g_timeout_add(300, [](gpointer) -> gboolean {
      GList* all = gtk_window_list_toplevels();
      for (GList* l = all; l; l = l->next)
        if (GTK_IS_MESSAGE_DIALOG(l->data)) gtk_dialog_response(GTK_DIALOG(l->data), win::IDOK);
      g_list_free(all);
      return G_SOURCE_REMOVE;
    }, nullptr);
    int before = *b->ticks;
    b->answer = win::MessageBox(b->owner, "Working", "Installed", win::MB_OK);
    b->ticksDuring = *b->ticks - before;
    return G_SOURCE_REMOVE;
  }, &pending);
  turns = 0;
  while (pending.answer == 0 && ++turns < 1000 && win::GetMessage(msg) > 0) win::DispatchMessage(msg);
  EXPECT_EQ(pending.answer, win::IDOK);
  EXPECT_GT(pending.ticksDuring, 3);
  win::KillTimer(top, 1);
  win::KillTimer(top, 2);

  browser = nullptr;
  win::DestroyWindow(top);
  UninstallDesktopBackEnd();
  EXPECT_FALSE(DesktopBackEndInstalled());
  EXPECT_NE(desktop.InProcess(), nullptr);
  EXPECT_EQ(web::CurrentBrowserEngine(), nullptr);
  EXPECT_EQ(DesktopWindowOf(top), nullptr);
}

}  // namespace
}  // namespace gtk::testing

namespace gtk::testing {
namespace {

TEST(DesktopBackEndTest, ThePdfPrinterDriverPrintsToPdfThroughTheBackEnd) {
  win::Desktop desktop;
  ASSERT_TRUE(InstallDesktopBackEnd());
  {
    auto driver = com::MakeObject<documents::PdfConverter>();
    driver->SetDefaultFileName("/tmp/benivo-driver.pdf");
    driver->SetDefaultPrinter();
    EXPECT_EQ(PrintToPdf(), "/tmp/benivo-driver.pdf");
    driver->RestoreDefaultPrinter();
    EXPECT_EQ(PrintToPdf(), "");
  }
  UninstallDesktopBackEnd();
  auto after = com::MakeObject<documents::PdfConverter>();
  after->SetDefaultFileName("/tmp/benivo-driver.pdf");
  EXPECT_THROW(after->SetDefaultPrinter(), com::ComError);  // no back end, no PDF printing
}

}  // namespace
}  // namespace gtk::testing
