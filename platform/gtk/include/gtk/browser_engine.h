// The desktop browser engine: browser controls (web/browser.h) on WebKitWebViews. It mirrors
// the window layer's top-level windows as GTK windows (as the layer's window observer) and
// places each control's view at its container's rectangle inside them. While it lives it is
// the engine CreateBrowserControl uses and the observer of the current desktop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <vector>

#include "com/object.h"
#include "web/engine.h"
#include "win/desktop.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace gtk {

class BridgeHost;
class GtkBrowser;
class SpareView;

class GtkBrowserEngine final : public web::BrowserEngine, public win::WindowObserver {
 public:
  // `spareView`: a view is kept ready ahead of need, its web process started (spare_view.h).
  explicit GtkBrowserEngine(BridgeHost& host, bool spareView = false);
  ~GtkBrowserEngine() override;
  GtkBrowserEngine(const GtkBrowserEngine&) = delete;
  GtkBrowserEngine& operator=(const GtkBrowserEngine&) = delete;

  // A control of a process group shows its page in the web process of the group's other
  // live controls (a related view), so the group starts one process rather than one each.
  com::HRESULT CreateControl(win::HWND container, std::string_view url, com::ComPtr<web::IWebBrowser2>& out,
                             std::string_view processGroup) override;
  void OnWindowChange(win::HWND hwnd, win::WindowChange change) override;

  // The GTK window showing a top-level window of the layer (null when there is none).
  GtkWindow* WindowOf(win::HWND topLevel) const;
  BridgeHost& Host() const noexcept { return host_; }
  // The window manager moved, sized, maximised or restored the GTK window: the layer's window
  // takes that placement (its panes are laid out again) without being moved back.
  void AcceptDesktopGeometry(win::HWND root);

 private:
  // The layer's top-level window as a GTK window holding a fixed layout, made on first need.
  GtkWidget* EnsureLayout(win::HWND root);
  void SyncTopLevel(win::HWND root, win::WindowChange change);
  // The window's menu as a GTK menu bar above its content (none without a menu).
  void SyncMenuBar(win::HWND root);
  void PlaceControls();
  // The layer's cursor (busy, sizing, or the windows' own) over every top-level window.
  void ApplyCursor();
  std::vector<com::ComPtr<GtkBrowser>> Browsers() const;

  struct Mirror {
    GtkWidget* window = nullptr;
    GtkWidget* box = nullptr;      // the menu bar (when there is one) above the layout
    GtkWidget* layout = nullptr;
    GtkWidget* menuBar = nullptr;
    std::shared_ptr<std::function<void(std::uint32_t)>> choose;  // posts the bar's commands
    bool ownFrame = false;  // the window paints its frame: undecorated, painted on WM_NCPAINT
    bool zoomed = false;    // the layer's window was maximised when last looked at
    bool awaitMaximize = false;  // maximised by the program, not yet by the desktop
  };
  // The frame's insets around the box (caption, borders; the menu bar is inside the box).
  void FocusAView(win::HWND root);
  void PlaceBox(win::HWND root, Mirror& m);
  void SyncMaximized(win::HWND root, Mirror& m);
  BridgeHost& host_;
  std::map<std::uint32_t, Mirror> mirrors_;
  std::vector<com::WeakRef<GtkBrowser>> browsers_;
  web::BrowserEngine* previous_;
  std::unique_ptr<SpareView> spare_;
  bool accepting_ = false;  // taking the desktop's placement: not to be moved back
};

}  // namespace gtk
