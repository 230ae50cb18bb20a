// The desktop engine (browser_engine.h): GTK windows mirroring the layer's top-level windows,
// and controls placed in them.
#include "gtk/browser_engine.h"

#include <algorithm>

#include <gtk/gtk.h>

#include "com/error.h"
#include "gtk/bridge_host.h"
#include "gtk/cairo_canvas.h"
#include "gtk/web_panel.h"
#include "gtk_browser.h"
#include "spare_view.h"
#include "menu_widgets.h"
#include "web/page_control.h"
#include "win/canvas.h"
#include "win/desktop.h"
#include "win/menu.h"
#include "win/queue.h"
#include "win/window.h"

namespace gtk {
namespace {

bool IsTopLevel(win::HWND hwnd) {
  return !(static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_STYLE)) & win::WS_CHILD);
}

win::HWND RootOf(gpointer data) { return win::HWND(GPOINTER_TO_UINT(data)); }

}  // namespace
}  // namespace gtk

// The layout a window's controls sit in: a GtkFixed that asks for no room of its own. A plain
// GtkFixed asks for the extent of its children, and every control is sized to its pane, so a
// window that grew (or was maximised) could never again be made smaller than that size; the
// window's size is the program's and the user's, and the controls follow it.
struct QvLayout {
  GtkFixed parent;
};
struct QvLayoutClass {
  GtkFixedClass parent_class;
};
G_DEFINE_TYPE(QvLayout, qv_layout, GTK_TYPE_FIXED)

static void qv_layout_preferred(GtkWidget*, gint* minimum, gint* natural) { *minimum = *natural = 1; }

static void qv_layout_class_init(QvLayoutClass* c) {
  GTK_WIDGET_CLASS(c)->get_preferred_width = qv_layout_preferred;
  GTK_WIDGET_CLASS(c)->get_preferred_height = qv_layout_preferred;
}

static void qv_layout_init(QvLayout*) {}

namespace gtk {
namespace {

GtkWidget* NewLayout() { return GTK_WIDGET(g_object_new(qv_layout_get_type(), nullptr)); }

// The frame a window paints itself: everything outside the box, on the layer's canvas, in
// the window's own WM_NCPAINT.
gboolean DrawOwnFrame(GtkWidget* window, cairo_t* cr, gpointer data) {
  const win::HWND root = RootOf(data);
  if (!win::IsWindow(root) || !win::WindowPaintsFrame(root)) return FALSE;
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(window));
  GtkAllocation inner{};
  if (box) gtk_widget_get_allocation(box, &inner);
  cairo_save(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(window), gtk_widget_get_allocated_height(window));
  cairo_rectangle(cr, inner.x, inner.y, inner.width, inner.height);
  cairo_clip(cr);
  {
    CairoCanvas canvas(cr);
    win::WindowCanvasScope scope(root, canvas);
    win::SendMessage(root, win::WM_NCPAINT, 1, 0);
  }
  cairo_restore(cr);
  return FALSE;
}

// The client area of a window that paints it: under the child controls (GTK draws them after
// this handler), WM_ERASEBKGND then WM_PAINT on the layer's canvas over the client area.
gboolean DrawOwnClient(GtkWidget*, cairo_t* cr, gpointer data) {
  const win::HWND root = RootOf(data);
  if (!win::IsWindow(root) || !win::WindowPaintsClient(root)) return FALSE;
  cairo_save(cr);
  {
    CairoCanvas canvas(cr);
    win::WindowCanvasScope scope(root, canvas);
    win::SendMessage(root, win::WM_ERASEBKGND, 0, 0);
    win::SendMessage(root, win::WM_PAINT, 0, 0);
  }
  cairo_restore(cr);
  return FALSE;
}

// The window edge a sizing hit-test code stands for; false for any other code.
bool EdgeOfHit(win::LRESULT hit, GdkWindowEdge& edge) {
  switch (hit) {
    case win::HTLEFT: edge = GDK_WINDOW_EDGE_WEST; return true;
    case win::HTRIGHT: edge = GDK_WINDOW_EDGE_EAST; return true;
    case win::HTTOP: edge = GDK_WINDOW_EDGE_NORTH; return true;
    case win::HTBOTTOM: edge = GDK_WINDOW_EDGE_SOUTH; return true;
    case win::HTTOPLEFT: edge = GDK_WINDOW_EDGE_NORTH_WEST; return true;
    case win::HTTOPRIGHT: edge = GDK_WINDOW_EDGE_NORTH_EAST; return true;
    case win::HTBOTTOMLEFT: edge = GDK_WINDOW_EDGE_SOUTH_WEST; return true;
    case win::HTBOTTOMRIGHT: edge = GDK_WINDOW_EDGE_SOUTH_EAST; return true;
    default: return false;
  }
}

// Pointer events over the painted frame become the layer's non-client mouse messages; a
// press on the caption moves the window, one on a sizing edge or corner resizes it.
gboolean FrameMouse(GtkWidget* window, GdkEvent* event, gpointer data) {
  const win::HWND root = RootOf(data);
  if (!win::IsWindow(root) || !win::WindowPaintsFrame(root)) return FALSE;
  if (event->any.window != gtk_widget_get_window(window)) return FALSE;  // over a child
  double x = 0, y = 0;
  gdk_event_get_root_coords(event, &x, &y);
  const win::LPARAM at = win::MAKELPARAM(static_cast<int>(x), static_cast<int>(y));
  const win::LRESULT hit = win::SendMessage(root, win::WM_NCHITTEST, 0, at);
  switch (event->type) {
    case GDK_MOTION_NOTIFY:
      win::SendMessage(root, win::WM_NCMOUSEMOVE, static_cast<win::WPARAM>(hit), at);
      return TRUE;
    case GDK_BUTTON_PRESS:
      if (event->button.button != 1) return FALSE;
      win::SendMessage(root, win::WM_NCLBUTTONDOWN, static_cast<win::WPARAM>(hit), at);
      if (GdkWindowEdge edge; hit == win::HTCAPTION) {
        gtk_window_begin_move_drag(GTK_WINDOW(window), 1, static_cast<int>(x), static_cast<int>(y),
                                   event->button.time);
      } else if (EdgeOfHit(hit, edge)) {
        gtk_window_begin_resize_drag(GTK_WINDOW(window), edge, 1, static_cast<int>(x), static_cast<int>(y),
                                     event->button.time);
      }
      return TRUE;
    case GDK_BUTTON_RELEASE:
      if (event->button.button != 1) return FALSE;
      win::SendMessage(root, win::WM_NCLBUTTONUP, static_cast<win::WPARAM>(hit), at);
      return TRUE;
    case GDK_LEAVE_NOTIFY:
      // Gone from the frame: nothing stays lit.
      win::SendMessage(root, win::WM_NCMOUSEMOVE, win::WPARAM(win::HTNOWHERE), win::MAKELPARAM(-32000, -32000));
      return FALSE;
    default:
      return FALSE;
  }
}

// The dialog (or box) in front of `window` that the window waits for: the last of the chain
// of visible dialogs transient for it, or null.
GtkWindow* ModalInFrontOf(GtkWindow* window) {
  GtkWindow* front = nullptr;
  for (GtkWindow* under = window; under;) {
    GtkWindow* next = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it && !next; it = it->next) {
      GtkWindow* candidate = GTK_WINDOW(it->data);
      if (candidate != under && gtk_widget_get_visible(GTK_WIDGET(candidate)) &&
          gtk_window_get_transient_for(candidate) == under &&
          gtk_window_get_type_hint(candidate) == GDK_WINDOW_TYPE_HINT_DIALOG)
        next = candidate;
    }
    g_list_free(all);
    if (next) front = next;
    under = next;
  }
  return front;
}

// A fixed dialog: an owned window with the dialog frame and no sizing border.
bool IsDialogFrame(win::HWND root) {
  const auto style = static_cast<win::DWORD>(win::GetWindowLong(root, win::GWL_STYLE));
  const auto ex = static_cast<win::DWORD>(win::GetWindowLong(root, win::GWL_EXSTYLE));
  return (ex & win::WS_EX_DLGMODALFRAME) && !(style & win::WS_THICKFRAME) &&
         !win::IsNull(win::GetWindow(root, win::GW_OWNER));
}

// A dialog frame's window, once realised: a fixed one only moved and closed, and any of them
// modal while its owner is disabled.
void MarkDialogFrame(GtkWidget* window, gpointer data) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  if (IsDialogFrame(RootOf(data))) gdk_window_set_functions(gdk, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  const win::HWND owner = win::GetWindow(RootOf(data), win::GW_OWNER);
  gdk_window_set_modal_hint(gdk, win::IsWindow(owner) && !win::IsWindowEnabled(owner));
}

// The keyboard given to a window by the desktop: handed on to the dialog in front that holds
// it; otherwise, while the layer has no active window (a closed dialog left the activation
// with nobody, its owner being disabled until after it had gone), the focused window becomes
// the active one, so it paints and acts as the active window again.
gboolean TakeDesktopFocus(GtkWidget* window, GdkEvent*, gpointer data) {
  const win::HWND root = RootOf(data);
  GtkWindow* front = ModalInFrontOf(GTK_WINDOW(window));
  if (front && (!win::IsWindowEnabled(root) || gtk_window_get_modal(front))) {
    gtk_window_present(front);
    return FALSE;
  }
  if (win::IsNull(win::GetActiveWindow()) && win::IsWindow(root) && win::IsWindowEnabled(root) &&
      win::IsWindowVisible(root))
    win::SetActiveWindow(root);
  return FALSE;
}

}  // namespace

GtkBrowserEngine::GtkBrowserEngine(BridgeHost& host, bool spareView)
    : host_(host), previous_(web::CurrentBrowserEngine()) {
  if (spareView) {
    spare_ = std::make_unique<SpareView>(host);
    spare_->Prepare();
  }
  web::SetBrowserEngine(this);
  win::Desktop::Current().SetWindowObserver(this);
  // A page element's rectangle is placed through the window of the view showing its page.
  web::SetPageWindowResolver([this](com::IDispatch* site) {
    std::uint64_t page = 0;
    if (!gtk::BridgeHost::PageOf(site, page)) return win::NullWindow;
    for (const ComPtr<GtkBrowser>& b : Browsers())
      if (b->PageId() == page) return b->Container();
    return win::NullWindow;
  });
}

GtkBrowserEngine::~GtkBrowserEngine() {
  web::SetPageWindowResolver(nullptr);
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
  m.layout = NewLayout();
  gtk_box_pack_end(GTK_BOX(m.box), m.layout, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(m.window), m.box);
  gtk_widget_show(m.box);
  gtk_widget_show(m.layout);
  // The close box is the system's close command, as on the platform the layer models: the
  // window's own procedure decides (the shell asks to end the program, a dialog cancels).
  g_signal_connect(m.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer h) {
    win::PostMessage(win::HWND(GPOINTER_TO_UINT(h)), win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    return TRUE;
  }), GUINT_TO_POINTER(win::HandleValue(root)));
  // What the window manager does to the window (move, size, maximise) reaches the layer, so
  // the window's panes follow it.
  g_object_set_data(G_OBJECT(m.window), "quorvane-engine", this);
  for (const char* signal : {"configure-event", "window-state-event"})
    g_signal_connect(m.window, signal, G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer h) {
      auto* engine = static_cast<GtkBrowserEngine*>(g_object_get_data(G_OBJECT(w), "quorvane-engine"));
      if (engine) engine->AcceptDesktopGeometry(RootOf(h));
      return FALSE;
    }), GUINT_TO_POINTER(win::HandleValue(root)));
  // A window with an owner (a dialog, a host window) stays in front of it. A dialog frame
  // is a dialog to the window manager: moved and closed, never minimised, maximised or sized,
  // and modal while its owner is disabled.
  const win::HWND owner = win::GetWindow(root, win::GW_OWNER);
  if (GtkWindow* ownerWindow = WindowOf(owner)) {
    gtk_window_set_transient_for(GTK_WINDOW(m.window), ownerWindow);
    if (static_cast<win::DWORD>(win::GetWindowLong(root, win::GWL_EXSTYLE)) & win::WS_EX_DLGMODALFRAME) {
      gtk_window_set_type_hint(GTK_WINDOW(m.window), GDK_WINDOW_TYPE_HINT_DIALOG);
      g_signal_connect_after(m.window, "realize", G_CALLBACK(MarkDialogFrame), GUINT_TO_POINTER(win::HandleValue(root)));
    }
  }
  // A pop-up window without a caption (the splash) has no frame of the desktop's; a tool window
  // no task bar entry; a top-most window stays above the others.
  const auto style = static_cast<win::DWORD>(win::GetWindowLong(root, win::GWL_STYLE));
  const auto exStyle = static_cast<win::DWORD>(win::GetWindowLong(root, win::GWL_EXSTYLE));
  if ((style & win::WS_POPUP) && (style & win::WS_CAPTION) != win::WS_CAPTION)
    gtk_window_set_decorated(GTK_WINDOW(m.window), FALSE);
  if (exStyle & win::WS_EX_TOOLWINDOW) {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(m.window), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(m.window), TRUE);
  }
  if (exStyle & win::WS_EX_TOPMOST) gtk_window_set_keep_above(GTK_WINDOW(m.window), TRUE);
  // A window that gets the keyboard while a dialog holds it (disabled under a modal dialog,
  // or under a message box) hands it to the dialog in front, as the platform the layer
  // models does; one that gets it while no window is active becomes the active one.
  g_signal_connect(m.window, "focus-in-event", G_CALLBACK(TakeDesktopFocus), GUINT_TO_POINTER(win::HandleValue(root)));
  gtk_widget_add_events(m.window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_LEAVE_NOTIFY_MASK);
  const gpointer handle = GUINT_TO_POINTER(win::HandleValue(root));
  g_signal_connect_after(m.window, "draw", G_CALLBACK(DrawOwnFrame), handle);
  g_signal_connect(m.layout, "draw", G_CALLBACK(DrawOwnClient), handle);
  for (const char* signal : {"motion-notify-event", "button-press-event", "button-release-event", "leave-notify-event"})
    g_signal_connect(m.window, signal, G_CALLBACK(FrameMouse), handle);
  mirrors_[win::HandleValue(root)] = m;
  SyncMenuBar(root);
  for (auto change : {win::WindowChange::Text, win::WindowChange::Style, win::WindowChange::Moved,
                      win::WindowChange::Shown})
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
      if (it->second.ownFrame) gtk_widget_queue_draw(window);  // the painted caption shows it
      break;
    case win::WindowChange::Style:
    case win::WindowChange::Activated: {
      Mirror& m = it->second;
      const bool own = win::WindowPaintsFrame(root);
      if (own != m.ownFrame) {
        m.ownFrame = own;
        gtk_window_set_decorated(GTK_WINDOW(window), !own);
        SyncTopLevel(root, win::WindowChange::Moved);
      }
      if (own || win::WindowPaintsClient(root)) gtk_widget_queue_draw(window);
      // An activation raises nothing: the window manager brings a new dialog in front with the
      // keyboard, and raising or focusing a window here while a page waits in a call to the
      // program (a dialog opened from a page's script) left the dialog's page unpainted, or put
      // its owner back over it.
      break;
    }
    case win::WindowChange::Moved: {
      win::RECT r, client;
      win::GetWindowRect(root, r);
      win::GetClientRect(root, client);
      if (accepting_) {
        // The desktop placed the window: only the content follows.
        it->second.zoomed = win::IsZoomed(root);
        PlaceBox(root, it->second);
        break;
      }
      const int bar = it->second.menuBar ? win::GetSystemMetrics(win::SM_CYMENU) : 0;
      if (win::IsZoomed(root) && !it->second.zoomed) {
        // The desktop gives a restored window back the size it had when it was maximised: the
        // window takes its normal size first, and the maximise below is the desktop's.
        win::WINDOWPLACEMENT wp;
        win::GetWindowPlacement(root, wp);
        r = wp.rcNormalPosition;
        win::RECT frame{0, 0, 0, 0};
        win::AdjustWindowRectEx(frame, static_cast<win::DWORD>(win::GetWindowLong(root, win::GWL_STYLE)), false,
                                static_cast<win::DWORD>(win::GetWindowLong(root, win::GWL_EXSTYLE)));
        client = {0, 0, r.Width() - frame.Width(), r.Height() - frame.Height() - bar};
      }
      gtk_window_move(GTK_WINDOW(window), r.left, r.top);
      if (it->second.ownFrame) {
        // The whole window is the GTK window; the content sits inside the painted frame.
        PlaceBox(root, it->second);
        gtk_window_resize(GTK_WINDOW(window), std::max(r.Width(), 1), std::max(r.Height(), 1));
        SyncMaximized(root, it->second);
        gtk_widget_queue_draw(window);
        break;
      }
      PlaceBox(root, it->second);
      // The GTK window's content is the layer's client area; the desktop draws the frame.
      const int width = std::max(client.Width(), 1), height = std::max(client.Height() + bar, 1);
      if (static_cast<win::DWORD>(win::GetWindowLong(root, win::GWL_EXSTYLE)) & win::WS_EX_DLGMODALFRAME) {
        // A dialog frame has the size its program gives it; the user does not size it.
        GdkGeometry fixed{};
        fixed.min_width = fixed.max_width = width;
        fixed.min_height = fixed.max_height = height;
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &fixed,
                                      GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
      }
      gtk_window_resize(GTK_WINDOW(window), width, height);
      SyncMaximized(root, it->second);
      break;
    }
    case win::WindowChange::Enabled:
      // A disabled window (the owner of a modal dialog) takes no input, as on the platform.
      gtk_widget_set_sensitive(it->second.box, win::IsWindowEnabled(root));
      break;
    case win::WindowChange::Shown:
    case win::WindowChange::Hidden:
      if (win::IsWindowVisible(root)) gtk_widget_show(window);
      else gtk_widget_hide(window);
      // Shown after it became the active window: it comes to the front with the focus.
      if (win::IsWindowVisible(root) && win::GetActiveWindow() == root) {
        gtk_window_present(GTK_WINDOW(window));
        FocusAView(root);
      }
      break;
    default:
      break;
  }
}

void GtkBrowserEngine::FocusAView(win::HWND root) {
  // An owned window (a dialog) in front with nothing holding its keyboard gives it to its
  // first page.
  if (win::IsNull(win::GetWindow(root, win::GW_OWNER))) return;
  for (ComPtr<GtkBrowser>& b : Browsers())
    if (b->Root() == root) return b->GrabFocus();
}

void GtkBrowserEngine::PlaceBox(win::HWND root, Mirror& m) {
  int left = 0, top = 0, right = 0, bottom = 0;
  if (m.ownFrame) {
    win::RECT r, client;
    win::GetWindowRect(root, r);
    win::GetClientRect(root, client);
    win::POINT origin{0, 0};
    win::ClientToScreen(root, origin);
    const int bar = m.menuBar ? win::GetSystemMetrics(win::SM_CYMENU) : 0;
    left = origin.x - r.left;
    top = origin.y - r.top - bar;
    right = r.right - origin.x - client.Width();
    bottom = r.bottom - origin.y - client.Height();
  }
  gtk_widget_set_margin_start(m.box, std::max(left, 0));
  gtk_widget_set_margin_top(m.box, std::max(top, 0));
  gtk_widget_set_margin_end(m.box, std::max(right, 0));
  gtk_widget_set_margin_bottom(m.box, std::max(bottom, 0));
}

// The program's maximise and restore are the window manager's too: a window only sized to the
// screen is a normal window to the desktop, which then has no earlier size to restore it to
// (and the layer took that full size for the window's normal one). Until the desktop has
// maximised a window the program maximised, what it reports of the window as a normal one is
// not taken as a restore (without a window manager nothing maximises it, and the layer alone
// counts it maximised).
void GtkBrowserEngine::SyncMaximized(win::HWND root, Mirror& m) {
  const bool zoomed = win::IsZoomed(root);
  if (zoomed == m.zoomed) return;
  m.zoomed = zoomed;
  m.awaitMaximize = zoomed;
  if (zoomed) gtk_window_maximize(GTK_WINDOW(m.window));
  else gtk_window_unmaximize(GTK_WINDOW(m.window));
}

void GtkBrowserEngine::AcceptDesktopGeometry(win::HWND root) {
  auto it = mirrors_.find(win::HandleValue(root));
  if (it == mirrors_.end() || !win::IsWindow(root)) return;
  Mirror& m = it->second;
  GdkWindow* gdk = gtk_widget_get_window(m.window);
  if (!gdk || !gtk_widget_get_visible(m.window) || !win::IsWindowVisible(root)) return;
  const GdkWindowState state = gdk_window_get_state(gdk);
  if (state & GDK_WINDOW_STATE_ICONIFIED) return;
  if (state & GDK_WINDOW_STATE_MAXIMIZED) m.awaitMaximize = false;
  else if (m.awaitMaximize) return;
  // The window's corner is where the desktop's frame starts (what a move asks for); its size
  // is the content's plus the layer's frame, so the layer's client area is the GTK content.
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  const int width = gdk_window_get_width(gdk), height = gdk_window_get_height(gdk);
  win::RECT r{frame.x, frame.y, frame.x + width, frame.y + height};
  if (!m.ownFrame) {
    const int bar = m.menuBar ? win::GetSystemMetrics(win::SM_CYMENU) : 0;
    win::RECT client{0, 0, width, std::max(height - bar, 0)};
    win::AdjustWindowRectEx(client, static_cast<win::DWORD>(win::GetWindowLong(root, win::GWL_STYLE)),
                            !win::IsNull(win::GetMenu(root)),
                            static_cast<win::DWORD>(win::GetWindowLong(root, win::GWL_EXSTYLE)));
    r.right = r.left + client.Width();
    r.bottom = r.top + client.Height();
  }
  const int show = (state & GDK_WINDOW_STATE_MAXIMIZED) ? win::SW_SHOWMAXIMIZED : win::SW_SHOWNORMAL;
  accepting_ = true;
  win::AcceptDesktopPlacement(root, r, show);
  accepting_ = false;
}

void GtkBrowserEngine::ApplyCursor() {
  const int cursor = win::GetCursor();
  const char* name = cursor == win::IDC_WAIT          ? "wait"
                     : cursor == win::IDC_APPSTARTING ? "progress"
                     : cursor == win::IDC_SIZEWE      ? "ew-resize"
                     : cursor == win::IDC_SIZENS      ? "ns-resize"
                                                      : nullptr;
  for (auto& [handle, mirror] : mirrors_) {
    GdkWindow* gdk = gtk_widget_get_window(mirror.window);
    if (!gdk) continue;
    GdkCursor* shape = name ? gdk_cursor_new_from_name(gdk_window_get_display(gdk), name) : nullptr;
    gdk_window_set_cursor(gdk, shape);
    if (shape) g_object_unref(shape);
  }
}

void GtkBrowserEngine::PlaceControls() {
  for (ComPtr<GtkBrowser>& b : Browsers()) b->Place();
}

void GtkBrowserEngine::OnWindowChange(win::HWND hwnd, win::WindowChange change) {
  if (change == win::WindowChange::Cursor) return ApplyCursor();
  if (change == win::WindowChange::Focused) {
    if (win::IsNull(win::GetWindow(win::GetAncestor(hwnd, win::GA_ROOT), win::GW_OWNER))) return;
    // The keyboard goes to the view of the focused window (or the one it holds), within its
    // GTK window, as the layer's focus says.
    for (ComPtr<GtkBrowser>& b : Browsers())
      if (b->Container() == hwnd || win::IsChild(hwnd, b->Container())) return b->GrabFocus();
    return;
  }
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
    // Activation changes the look of every window that paints its frame.
    if (change == win::WindowChange::Activated)
      for (auto& [handle, mirror] : mirrors_)
        if (mirror.ownFrame && handle != win::HandleValue(hwnd)) gtk_widget_queue_draw(mirror.window);
  }
  // A child moving or showing can move any control below it.
  if (change == win::WindowChange::Moved || change == win::WindowChange::Shown ||
      change == win::WindowChange::Hidden)
    PlaceControls();
}

com::HRESULT GtkBrowserEngine::CreateControl(win::HWND container, std::string_view url,
                                             com::ComPtr<web::IWebBrowser2>& out, std::string_view processGroup) {
  win::HWND root = win::GetAncestor(container, win::GA_ROOT);
  if (win::IsNull(root)) root = container;
  GtkWidget* view = nullptr;
  if (!processGroup.empty()) {
    for (const ComPtr<GtkBrowser>& b : Browsers())
      if (b->ProcessGroup() == processGroup && b->View()) {
        view = NewPanelView(host_, b->View());
        break;
      }
  } else if (spare_) {
    // The ready process goes to a control of its own (a main page, a dialog), which its user
    // waits for; a group's first control starts the group's process.
    view = spare_->Take();
  }
  auto browser = com::MakeObject<GtkBrowser>(host_, container, root, std::string(processGroup));
  browser->Attach(EnsureLayout(root), view);
  std::erase_if(browsers_, [](const com::WeakRef<GtkBrowser>& w) { return w.Expired(); });
  browsers_.emplace_back(browser);
  out = browser;
  if (url.empty()) return com::S_OK;
  return browser->Navigate2(Variant(std::string(url)), Variant::Missing(), Variant::Missing(),
                            Variant::Missing(), Variant::Missing());
}

}  // namespace gtk
