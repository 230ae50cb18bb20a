// The desktop engine (browser_engine.h): GTK windows mirroring the layer's top-level windows,
// and controls placed in them.
#include "gtk/browser_engine.h"

#include <algorithm>

#include <gtk/gtk.h>

#include "com/error.h"
#include "gtk_browser.h"
#include "menu_widgets.h"
#include "win/desktop.h"
#include "win/menu.h"
#include "win/queue.h"
#include "win/window.h"

namespace gtk {
namespace {

bool IsTopLevel(win::HWND hwnd) {
  return !(static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_STYLE)) & win::WS_CHILD);
}

}  // namespace

GtkBrowserEngine::GtkBrowserEngine(BridgeHost& host)
    : host_(host), previous_(web::CurrentBrowserEngine()) {
  web::SetBrowserEngine(this);
  win::Desktop::Current().SetWindowObserver(this);
}

GtkBrowserEngine::~GtkBrowserEngine() {
  win::Desktop::Current().SetWindowObserver(nullptr);
  web::SetBrowserEngine(previous_);
  for (ComPtr<GtkBrowser>& b : Browsers()) b->Detach();
  for (auto& [handle, mirror] : mirrors_) gtk_widget_destroy(mirror.window);
}

std::vector<com::ComPtr<GtkBrowser>> GtkBrowserEngine::Browsers() const {
  std::vector<ComPtr<GtkBrowser>> live;
  for (const auto& w : browsers_)
    if (ComPtr<GtkBrowser> b = w.Lock()) live.push_back(std::move(b));
  return live;
}

GtkWindow* GtkBrowserEngine::WindowOf(win::HWND topLevel) const {
  auto it = mirrors_.find(win::HandleValue(topLevel));
  return it == mirrors_.end() ? nullptr : GTK_WINDOW(it->second.window);
}

GtkWidget* GtkBrowserEngine::EnsureLayout(win::HWND root) {
  auto it = mirrors_.find(win::HandleValue(root));
  if (it != mirrors_.end()) return it->second.layout;
  Mirror m;
  m.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  m.box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  m.layout = gtk_fixed_new();
  gtk_box_pack_end(GTK_BOX(m.box), m.layout, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(m.window), m.box);
  gtk_widget_show(m.box);
  gtk_widget_show(m.layout);
  // Closing is the layer's business: the host decides on WM_CLOSE and destroys the window.
  g_signal_connect(m.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer h) {
    win::PostMessage(win::HWND(GPOINTER_TO_UINT(h)), win::WM_CLOSE, 0, 0);
    return TRUE;
  }), GUINT_TO_POINTER(win::HandleValue(root)));
  mirrors_[win::HandleValue(root)] = m;
  SyncMenuBar(root);
  for (auto change : {win::WindowChange::Text, win::WindowChange::Moved, win::WindowChange::Shown})
    SyncTopLevel(root, change);
  return m.layout;
}

void GtkBrowserEngine::SyncMenuBar(win::HWND root) {
  auto it = mirrors_.find(win::HandleValue(root));
  if (it == mirrors_.end()) return;
  Mirror& m = it->second;
  if (m.menuBar) gtk_widget_destroy(m.menuBar);
  m.menuBar = nullptr;
  const win::HMENU menu = win::GetMenu(root);
  if (!win::IsNull(menu)) {
    // A chosen item reaches the window as WM_COMMAND with the command in the low word.
    m.choose = std::make_shared<std::function<void(std::uint32_t)>>(
        [root](std::uint32_t id) { win::PostMessage(root, win::WM_COMMAND, id & 0xFFFF, 0); });
    win::MenuLook look;
    GtkCssProvider* css = win::GetMenuLook(menu, look) ? MenuLookCss(&look) : nullptr;
    m.menuBar = gtk_menu_bar_new();
    // The layer counts one menu line of the non-client area for the bar.
    gtk_widget_set_size_request(m.menuBar, -1, win::GetSystemMetrics(win::SM_CYMENU));
    FillMenuShell(m.menuBar, MenuItemsOf(menu), css, m.choose.get());
    if (css) g_object_unref(css);
    gtk_box_pack_start(GTK_BOX(m.box), m.menuBar, FALSE, FALSE, 0);
    gtk_widget_show_all(m.menuBar);
  }
  SyncTopLevel(root, win::WindowChange::Moved);
}

void GtkBrowserEngine::SyncTopLevel(win::HWND root, win::WindowChange change) {
  auto it = mirrors_.find(win::HandleValue(root));
  if (it == mirrors_.end()) return;
  GtkWidget* window = it->second.window;
  switch (change) {
    case win::WindowChange::Text:
      gtk_window_set_title(GTK_WINDOW(window), win::GetWindowText(root).c_str());
      break;
    case win::WindowChange::Moved: {
      win::RECT r, client;
      win::GetWindowRect(root, r);
      win::GetClientRect(root, client);
      gtk_window_move(GTK_WINDOW(window), r.left, r.top);
      // The GTK window's content is the layer's client area; the desktop draws the frame.
      const int bar = it->second.menuBar ? win::GetSystemMetrics(win::SM_CYMENU) : 0;
      gtk_window_resize(GTK_WINDOW(window), std::max(client.Width(), 1),
                        std::max(client.Height() + bar, 1));
      break;
    }
    case win::WindowChange::Shown:
    case win::WindowChange::Hidden:
      if (win::IsWindowVisible(root)) gtk_widget_show(window);
      else gtk_widget_hide(window);
      break;
    default:
      break;
  }
}

void GtkBrowserEngine::PlaceControls() {
  for (ComPtr<GtkBrowser>& b : Browsers()) b->Place();
}

void GtkBrowserEngine::OnWindowChange(win::HWND hwnd, win::WindowChange change) {
  if (change == win::WindowChange::Destroyed) {
    for (ComPtr<GtkBrowser>& b : Browsers())
      if (b->Container() == hwnd || b->Root() == hwnd) b->Detach();
    auto it = mirrors_.find(win::HandleValue(hwnd));
    if (it != mirrors_.end()) {
      gtk_widget_destroy(it->second.window);
      mirrors_.erase(it);
    }
    return;
  }
  if (!win::IsWindow(hwnd)) return;
  if (IsTopLevel(hwnd)) {
    if (change == win::WindowChange::Created) EnsureLayout(hwnd);
    else if (change == win::WindowChange::Menu) SyncMenuBar(hwnd);
    else SyncTopLevel(hwnd, change);
  }
  // A child moving or showing can move any control below it.
  if (change == win::WindowChange::Moved || change == win::WindowChange::Shown ||
      change == win::WindowChange::Hidden)
    PlaceControls();
}

com::HRESULT GtkBrowserEngine::CreateControl(win::HWND container, std::string_view url,
                                             com::ComPtr<web::IWebBrowser2>& out) {
  win::HWND root = win::GetAncestor(container, win::GA_ROOT);
  if (win::IsNull(root)) root = container;
  auto browser = com::MakeObject<GtkBrowser>(host_, container, root);
  browser->Attach(EnsureLayout(root));
  std::erase_if(browsers_, [](const com::WeakRef<GtkBrowser>& w) { return w.Expired(); });
  browsers_.emplace_back(browser);
  out = browser;
  if (url.empty()) return com::S_OK;
  return browser->Navigate2(Variant(std::string(url)), Variant::Missing(), Variant::Missing(),
                            Variant::Missing(), Variant::Missing());
}

}  // namespace gtk
