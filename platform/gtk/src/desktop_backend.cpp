// Installing the desktop back end on the current desktop (desktop_backend.h).
#include "gtk/desktop_backend.h"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>

#include "documents/PdfConverter.h"
#include "drawing_choice.h"
#include "gtk/bridge_host.h"
#include "gtk/browser_engine.h"
#include "gtk/event_loop.h"
#include "gtk/printing.h"
#include "gtk/ui_services.h"
#include "win/desktop.h"
#include "win/inprocess.h"

namespace gtk {
namespace {

struct BackEnd {
  win::Desktop* desktop = nullptr;
  GlibEventLoop loop;
  std::unique_ptr<BridgeHost> host;
  std::unique_ptr<GtkBrowserEngine> engine;
};

std::unique_ptr<BackEnd>& Installed() {
  static std::unique_ptr<BackEnd> backEnd;
  return backEnd;
}

// The extension is built into "web-extensions" beside this library.
std::string DefaultExtensionFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DefaultExtensionFolder), &info) || !info.dli_fname)
    return {};
  char* folder = g_path_get_dirname(info.dli_fname);
  std::string out = std::string(folder) + "/web-extensions";
  g_free(folder);
  return out;
}

bool HaveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// The screens as GDK sees them, so that work areas, the virtual screen and the windows'
// default places are the real display's rather than the in-process default.
win::DisplayDescription RealDisplay(GdkDisplay* display) {
  win::DisplayDescription d = win::DisplayDescription::Default();
  const int count = display ? gdk_display_get_n_monitors(display) : 0;
  if (count <= 0) return d;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  if (!primary) primary = gdk_display_get_monitor(display, 0);
  d.monitors.clear();
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry, work;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work);
    const win::Monitor m{win::RECT{geometry.x, geometry.y, geometry.x + geometry.width, geometry.y + geometry.height},
                         win::RECT{work.x, work.y, work.x + work.width, work.y + work.height}, monitor == primary};
    if (m.primary) d.monitors.insert(d.monitors.begin(), m);
    else d.monitors.push_back(m);
  }
  const win::RECT& first = d.monitors.front().rect;
  d.cursor = win::POINT{first.left + first.Width() / 2, first.top + first.Height() / 2};
  return d;
}

void MirrorDisplay(win::Desktop& desktop) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  win::DisplayDescription d = RealDisplay(display);
  const win::DisplayDescription before = desktop.Display();
  d.metrics = before.metrics;
  d.colors = before.colors;
  desktop.SetDisplay(std::move(d));
}

}  // namespace

bool InstallDesktopBackEnd(const DesktopBackEndOptions& options) {
  if (Installed()) return true;
  if (!HaveDisplay()) return false;
  // Before GTK and WebKit start: each reads the choice once, and the web processes inherit it.
  ChooseDrawing();
  if (!gtk_init_check(nullptr, nullptr)) return false;
  // Scrollbars stay drawn beside what they scroll, as the program's windows have always shown
  // them: a page taller than its pane (the start page's widgets below the fold) shows that it
  // scrolls, and no bar fades in over a page when the pointer comes back to it.
  g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  auto b = std::make_unique<BackEnd>();
  b->desktop = &win::Desktop::Current();
  MirrorDisplay(*b->desktop);
  // A screen plugged in or out, or a panel that moves, changes the work areas.
  if (GdkDisplay* display = gdk_display_get_default()) {
    auto changed = +[](GdkDisplay*, GdkMonitor*, gpointer desktop) {
      MirrorDisplay(*static_cast<win::Desktop*>(desktop));
    };
    g_signal_connect(display, "monitor-added", G_CALLBACK(changed), b->desktop);
    g_signal_connect(display, "monitor-removed", G_CALLBACK(changed), b->desktop);
  }
  BridgeHost::Options bridge{options.extensionFolder.empty() ? DefaultExtensionFolder()
                                                             : options.extensionFolder,
                             options.ownFolder, options.pageCallTimeoutMs};
  b->host = std::make_unique<BridgeHost>(std::move(bridge));
  b->engine = std::make_unique<GtkBrowserEngine>(*b->host, options.spareView);
  GtkBrowserEngine* engine = b->engine.get();
  b->desktop->SetServices(std::make_shared<GtkUiServices>(
      [engine](win::HWND hwnd) { return engine->WindowOf(hwnd); }));
  b->desktop->SetEventLoop(&b->loop);
  // The PDF printer driver's object sends print jobs into a PDF file through this back end.
  documents::SetPdfPrintTarget([](const std::string& path) { SetPrintToPdf(path); });
  Installed() = std::move(b);
  return true;
}

void UninstallDesktopBackEnd() {
  std::unique_ptr<BackEnd> b = std::move(Installed());
  if (!b) return;
  documents::SetPdfPrintTarget({});
  b->desktop->SetEventLoop(nullptr);
  b->desktop->SetServices(std::make_shared<win::InProcessUi>());
  b->engine.reset();
  b->host.reset();
}

bool DesktopBackEndInstalled() { return Installed() != nullptr; }

void RemoveDesktopSockets() {
  if (Installed() && Installed()->host) Installed()->host->RemoveSocket();
}

GtkWindow* DesktopWindowOf(win::HWND topLevel) {
  return Installed() ? Installed()->engine->WindowOf(topLevel) : nullptr;
}

}  // namespace gtk
