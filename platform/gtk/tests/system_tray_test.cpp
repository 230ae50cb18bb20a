// Tray icons on a desktop whose tray is a system tray of the older kind (XEmbed, as a panel's
// notification area or a tray program keeps one) and no StatusNotifier host: a stand-in tray
// owns the screen's tray selection and embeds what asks to dock. The icon docks there, passes
// its clicks on as the callback message, and goes when it is removed.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "status_notifier.h"
#include "tray_icon_fixture.h"

// Last: the X headers' macros (None, Bool, Status) would change the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtkx.h>

namespace gtk::testing {
namespace {

constexpr long kRequestDock = 0;

// The stand-in system tray: the manager selection of the default screen, announced on the root
// window as trays announce it; a dock request puts the icon's window into a socket of its own.
class SystemTray {
 public:
  SystemTray() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    box_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_container_add(GTK_CONTAINER(window_), box_);
    gtk_widget_show_all(window_);
    GdkWindow* own = gtk_widget_get_window(window_);
    Display* x = GDK_WINDOW_XDISPLAY(own);
    const ::Window manager = GDK_WINDOW_XID(own);
    selection_ = XInternAtom(x, ("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x))).c_str(), False);
    opcode_ = XInternAtom(x, "_NET_SYSTEM_TRAY_OPCODE", False);
    XSetSelectionOwner(x, selection_, manager, CurrentTime);
    gdk_window_add_filter(own, &SystemTray::Filter, this);
    XEvent announce{};
    announce.xclient.type = ClientMessage;
    announce.xclient.window = DefaultRootWindow(x);
    announce.xclient.message_type = XInternAtom(x, "MANAGER", False);
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = CurrentTime;
    announce.xclient.data.l[1] = static_cast<long>(selection_);
    announce.xclient.data.l[2] = static_cast<long>(manager);
    XSendEvent(x, DefaultRootWindow(x), False, StructureNotifyMask, &announce);
    XFlush(x);
  }
  ~SystemTray() {
    GdkWindow* own = gtk_widget_get_window(window_);
    gdk_window_remove_filter(own, &SystemTray::Filter, this);
    XSetSelectionOwner(GDK_WINDOW_XDISPLAY(own), selection_, None, CurrentTime);
    gtk_widget_destroy(window_);
  }
  int docked = 0, removed = 0;
  GtkWidget* socket = nullptr;

 private:
  static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    auto* tray = static_cast<SystemTray*>(self);
    const auto* e = static_cast<XEvent*>(xevent);
    if (e->type != ClientMessage || e->xclient.message_type != tray->opcode_ || e->xclient.data.l[1] != kRequestDock)
      return GDK_FILTER_CONTINUE;
    tray->socket = gtk_socket_new();
    // The socket stays when its icon goes, so the test can look at it.
    g_signal_connect(tray->socket, "plug-removed", G_CALLBACK(+[](GtkSocket*, gpointer self) -> gboolean {
      ++static_cast<SystemTray*>(self)->removed;
      return TRUE;
    }), tray);
    gtk_box_pack_start(GTK_BOX(tray->box_), tray->socket, FALSE, FALSE, 0);
    gtk_widget_show(tray->socket);
    gtk_socket_add_id(GTK_SOCKET(tray->socket), static_cast<::Window>(e->xclient.data.l[2]));
    ++tray->docked;
    return GDK_FILTER_REMOVE;
  }
  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  Atom selection_ = None, opcode_ = None;
};

class SystemTrayTest : public TrayIconFixture {
 protected:
  void SetUp() override {
    // No session bus: no StatusNotifier host can answer.
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
    g_setenv("XDG_RUNTIME_DIR", "/nonexistent", TRUE);
    TrayIconFixture::SetUp();
    icon_.szTip = "Benivo - 1 notification(s)";
  }
};

TEST_F(SystemTrayTest, TheIconDocksInASystemTrayAndPassesItsClicksOn) {
  SystemTray tray;
  StatusNotifierTray icons;
  icons.Notify(win::NIM_ADD, icon_);
  ASSERT_TRUE(PumpUntil([&] { return tray.docked == 1 && gtk_socket_get_plug_window(GTK_SOCKET(tray.socket)); }, 5000))
      << "the icon did not ask the system tray to dock it";
  // Docked, the icon is shown: a change is no longer refused.
  EXPECT_TRUE(PumpUntil([&] { return icons.Notify(win::NIM_MODIFY, icon_); }, 5000));

  // A click on the icon in the tray: the left button activates (the program's double-click),
  // the right one asks for the menu (the program's button-up).
  GdkWindow* plug = gtk_socket_get_plug_window(GTK_SOCKET(tray.socket));
  ASSERT_NE(plug, nullptr);
  PumpUntil([] { return false; }, 500);  // the tray's window laid out with the icon in it
  struct Click {
    guint button;
    win::LPARAM mouse;
  };
  for (const Click& c : {Click{1, win::WM_LBUTTONDBLCLK}, Click{3, win::WM_RBUTTONUP}}) {
    Display* x = GDK_WINDOW_XDISPLAY(plug);
    int left = 0, top = 0;
    gdk_window_get_origin(plug, &left, &top);
    XTestFakeMotionEvent(x, -1, left + gdk_window_get_width(plug) / 2, top + gdk_window_get_height(plug) / 2, 0);
    XTestFakeButtonEvent(x, c.button, True, 0);
    XTestFakeButtonEvent(x, c.button, False, 0);
    XFlush(x);
    EXPECT_EQ(Callback(), c.mouse) << "button " << c.button;
  }

  EXPECT_TRUE(icons.Notify(win::NIM_DELETE, icon_));
  EXPECT_TRUE(PumpUntil([&] { return tray.removed == 1; })) << "the removed icon stayed in the tray";
}

TEST_F(SystemTrayTest, WithoutAnyTrayTheIconWaitsForOne) {
  StatusNotifierTray icons;
  win::SetLastError(0);
  EXPECT_FALSE(icons.Notify(win::NIM_ADD, icon_));
  EXPECT_EQ(win::GetLastError(), StatusNotifierTray::kErrorNotSupported);
  SystemTray late;
  EXPECT_TRUE(PumpUntil([&] { return late.docked == 1; }, 5000)) << "the icon did not dock in the tray that came later";
  EXPECT_TRUE(PumpUntil([&] { return icons.Notify(win::NIM_MODIFY, icon_); }, 5000));
}

}  // namespace
}  // namespace gtk::testing
