// Tray icons as StatusNotifier items on the session bus (status_notifier.h).
#include "status_notifier.h"

#include <cairo.h>
#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "win/queue.h"

namespace gtk {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr int kBusTimeoutMs = 1000;

constexpr const char* kItemXml =
    "<node><interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/>"
    "<property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='WindowId' type='i' access='read'/>"
    "<property name='IconName' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/>"
    "<method name='Activate'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "<method name='SecondaryActivate'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "<method name='ContextMenu'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "<method name='Scroll'><arg type='i' direction='in'/><arg type='s' direction='in'/></method>"
    "<signal name='NewTitle'/><signal name='NewIcon'/><signal name='NewToolTip'/><signal name='NewStatus'>"
    "<arg type='s'/></signal>"
    "</interface></node>";

GDBusInterfaceInfo* ItemInterfaceInfo() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  return node ? node->interfaces[0] : nullptr;
}

// The session bus the desktop announces. With none announced the tray stays off: the library's
// fallback would start a bus of its own, which no tray host listens on.
GDBusConnection* SessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  bool announced = address && *address;
  if (!announced) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    announced = runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
  }
  if (!announced) return nullptr;
  return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
}

// The unique name of the tray host's connection, empty when none runs.
std::string WatcherOwner(GDBusConnection* bus) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
      g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr,
      nullptr);
  if (!reply) return {};
  const gchar* owner = nullptr;
  g_variant_get(reply, "(&s)", &owner);
  std::string out = owner ? owner : "";
  g_variant_unref(reply);
  return out;
}

GVariant* PixmapList(const win::IconRef& icon) {
  const std::string pixels = StatusNotifierTray::IconPixels(icon);
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixels.data(), pixels.size(), 1);
  g_variant_builder_add(&list, "(ii@ay)", StatusNotifierTray::kIconSize, StatusNotifierTray::kIconSize, bytes);
  return g_variant_builder_end(&list);
}

}  // namespace

// The connection and the watch on the tray host, shared by the icons.
struct StatusNotifierTray::Bus {
  GDBusConnection* connection = nullptr;
  guint watch = 0;
  std::string watcher;  // the tray host's unique name, empty while none runs
  StatusNotifierTray* tray = nullptr;

  bool WatcherRuns() const { return !watcher.empty(); }

  ~Bus() {
    if (watch) g_bus_unwatch_name(watch);
    if (connection) g_object_unref(connection);
  }
};

// One icon: its exported item, the bus name it owns and what the host reads of it.
struct StatusNotifierTray::Item {
  GDBusConnection* connection = nullptr;
  win::HWND window = win::NullWindow;
  win::UINT id = 0;
  win::UINT callbackMessage = 0;
  std::string tip;
  win::IconRef icon;
  std::string busName;
  guint registration = 0;
  bool nameOwned = false;
  std::string registeredWith;  // the tray host this item was offered to
  GtkStatusIcon* systemTray = nullptr;  // the icon in an XEmbed system tray, while no host of items runs

  ~Item() {
    if (systemTray) g_object_unref(systemTray);
    if (registration) g_dbus_connection_unregister_object(connection, registration);
    if (nameOwned) {
      GVariant* r = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ReleaseName",
                                                g_variant_new("(s)", busName.c_str()), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, nullptr);
      if (r) g_variant_unref(r);
    }
  }

  void Post(win::UINT mouseMessage) const {
    if (callbackMessage && !win::IsNull(window)) win::PostMessage(window, callbackMessage, id, mouseMessage);
  }

  // Shown in a system tray of the older kind (a panel's notification area, a tray program)
  // while no StatusNotifier host runs; such a tray takes the icon when it runs or starts later.
  void ShowInSystemTray(bool show);
  bool InSystemTray() const;

  void Emit(const char* signal) const {
    if (registration)
      g_dbus_connection_emit_signal(connection, nullptr, kItemPath, kItemInterface, signal, nullptr, nullptr);
  }

  // Takes the item's own bus name and offers it to the tray host; false when the bus refuses.
  bool Export() {
    if (!connection) return false;
    static const GDBusInterfaceVTable vtable = {&Item::Call, &Item::Property, nullptr, {}};
    registration = g_dbus_connection_register_object(connection, kItemPath, ItemInterfaceInfo(), &vtable, this,
                                                     nullptr, nullptr);
    if (!registration) return false;
    GVariant* r = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "RequestName",
                                              g_variant_new("(su)", busName.c_str(), 4u /* do not queue */),
                                              G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs,
                                              nullptr, nullptr);
    if (!r) return false;
    guint answer = 0;
    g_variant_get(r, "(u)", &answer);
    g_variant_unref(r);
    nameOwned = answer == 1;  // primary owner
    return nameOwned;
  }

  // Offers the item to the tray host once; the host answers in its own time and the icon shows
  // when it has read the item.
  void Register(const std::string& watcher) {
    if (!nameOwned || watcher.empty() || registeredWith == watcher) return;
    registeredWith = watcher;
    g_dbus_connection_call(connection, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", busName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           kBusTimeoutMs, nullptr, nullptr, nullptr);
  }

  static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                   GDBusMethodInvocation* invocation, gpointer self) {
    const auto* item = static_cast<const Item*>(self);
    const std::string name(method);
    // The program's tray code opens the application on a double-click and tracks its own menu
    // when the right button goes up.
    if (name == "Activate") item->Post(win::WM_LBUTTONDBLCLK);
    else if (name == "ContextMenu") item->Post(win::WM_RBUTTONUP);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* Property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                            GError** error, gpointer self) {
    const auto* item = static_cast<const Item*>(self);
    const std::string name(property);
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(g_get_prgname() ? g_get_prgname() : "quorvane");
    if (name == "Title") return g_variant_new_string(item->tip.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconName") return g_variant_new_string("");
    if (name == "IconPixmap") return PixmapList(item->icon);
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (name == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", PixmapList(item->icon), item->tip.c_str(), "");
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return nullptr;
  }
};

StatusNotifierTray::StatusNotifierTray() = default;

StatusNotifierTray::~StatusNotifierTray() {
  items_.clear();
  bus_.reset();
}

namespace {

// The program's icon resources are numbers; each number gets a picture of its own: a disc in a
// colour of its own with a white centre.
cairo_surface_t* IconSurface(const win::IconRef& icon) {
  constexpr int kIconSize = StatusNotifierTray::kIconSize;
  const double hue = static_cast<double>((icon.id * 47) % 360) / 60.0;
  const double x = 1.0 - std::abs(std::fmod(hue, 2.0) - 1.0);
  double rgb[3] = {0, 0, 0};
  const int sector = static_cast<int>(hue) % 6;
  const double table[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
  for (int i = 0; i < 3; ++i) rgb[i] = 0.25 + 0.55 * table[sector][i];
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSize, kIconSize);
  cairo_t* cr = cairo_create(surface);
  cairo_arc(cr, kIconSize / 2.0, kIconSize / 2.0, kIconSize / 2.0 - 1, 0, 2 * G_PI);
  cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
  cairo_fill(cr);
  cairo_arc(cr, kIconSize / 2.0, kIconSize / 2.0, kIconSize / 6.0, 0, 2 * G_PI);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

bool HasX11Display() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display);
}

}  // namespace

G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // the status icon is how an XEmbed system tray is reached
void StatusNotifierTray::Item::ShowInSystemTray(bool show) {
  if (!show || !HasX11Display()) {
    if (systemTray) gtk_status_icon_set_visible(systemTray, FALSE);
    return;
  }
  if (!systemTray) {
    systemTray = gtk_status_icon_new();
    g_signal_connect(systemTray, "activate", G_CALLBACK(+[](GtkStatusIcon*, gpointer self) {
      static_cast<Item*>(self)->Post(win::WM_LBUTTONDBLCLK);
    }), this);
    g_signal_connect(systemTray, "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint, guint, gpointer self) {
      static_cast<Item*>(self)->Post(win::WM_RBUTTONUP);
    }), this);
  }
  cairo_surface_t* surface = IconSurface(icon);
  GdkPixbuf* picture = gdk_pixbuf_get_from_surface(surface, 0, 0, kIconSize, kIconSize);
  cairo_surface_destroy(surface);
  gtk_status_icon_set_from_pixbuf(systemTray, picture);
  if (picture) g_object_unref(picture);
  gtk_status_icon_set_tooltip_text(systemTray, tip.c_str());
  gtk_status_icon_set_visible(systemTray, TRUE);
}

bool StatusNotifierTray::Item::InSystemTray() const {
  return systemTray && gtk_status_icon_get_visible(systemTray) && gtk_status_icon_is_embedded(systemTray);
}
G_GNUC_END_IGNORE_DEPRECATIONS

std::string StatusNotifierTray::IconPixels(const win::IconRef& icon) {
  cairo_surface_t* surface = IconSurface(icon);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::string out;
  out.reserve(static_cast<std::size_t>(kIconSize) * kIconSize * 4);
  for (int row = 0; row < kIconSize; ++row) {
    const auto* pixel = reinterpret_cast<const std::uint32_t*>(data + row * stride);
    for (int col = 0; col < kIconSize; ++col) {
      const std::uint32_t argb = pixel[col];  // native-endian ARGB, alpha premultiplied
      out.push_back(static_cast<char>(argb >> 24));
      out.push_back(static_cast<char>(argb >> 16));
      out.push_back(static_cast<char>(argb >> 8));
      out.push_back(static_cast<char>(argb));
    }
  }
  cairo_surface_destroy(surface);
  return out;
}

bool StatusNotifierTray::NotSupported() {
  if (!told_) g_message("No tray has taken the tray icons yet: they are shown when one does");
  told_ = true;
  win::SetLastError(kErrorNotSupported);
  return false;
}

bool StatusNotifierTray::Notify(win::DWORD message, const win::NOTIFYICONDATA& data) {
  const auto key = std::make_pair(data.hWnd, data.uID);
  auto found = items_.find(key);
  if (message == win::NIM_DELETE) {
    if (found == items_.end()) return NotSupported();
    const bool shown = (bus_ && bus_->WatcherRuns()) || found->second->InSystemTray();
    items_.erase(found);
    return shown ? true : NotSupported();
  }
  if (message != win::NIM_ADD && message != win::NIM_MODIFY) {
    win::SetLastError(87);  // not a tray request
    return false;
  }
  if (!bus_) {
    bus_ = std::make_unique<Bus>();
    bus_->tray = this;
    bus_->connection = SessionBus();
    if (bus_->connection) {
      bus_->watcher = WatcherOwner(bus_->connection);
      // A tray host that starts later (or again) is given every icon there is.
      bus_->watch = g_bus_watch_name_on_connection(
          bus_->connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
          [](GDBusConnection*, const gchar*, const gchar* owner, gpointer self) {
            auto* bus = static_cast<Bus*>(self);
            bus->watcher = owner ? owner : "";
            for (auto& [k, item] : bus->tray->items_) {
              item->Register(bus->watcher);
              item->ShowInSystemTray(false);
            }
          },
          [](GDBusConnection*, const gchar*, gpointer self) {
            auto* bus = static_cast<Bus*>(self);
            bus->watcher.clear();
            for (auto& [k, item] : bus->tray->items_) item->ShowInSystemTray(true);
          },
          bus_.get(), nullptr);
    }
  }
  if (!bus_->connection && !HasX11Display()) return NotSupported();
  if (message == win::NIM_ADD && found != items_.end()) {
    win::SetLastError(87);  // the icon is there already
    return false;
  }
  if (message == win::NIM_MODIFY && found == items_.end()) return NotSupported();
  Item* item = found == items_.end() ? nullptr : found->second.get();
  if (!item) {
    static int counter = 0;
    auto made = std::make_unique<Item>();
    made->connection = bus_->connection;
    made->window = data.hWnd;
    made->id = data.uID;
    made->busName = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    item = made.get();
    items_.emplace(key, std::move(made));
  }
  const bool tipChanged = (data.uFlags & win::NIF_TIP) && item->tip != data.szTip;
  const bool iconChanged = (data.uFlags & win::NIF_ICON) && !(item->icon == data.hIcon);
  if (data.uFlags & win::NIF_MESSAGE) item->callbackMessage = data.uCallbackMessage;
  if (data.uFlags & win::NIF_TIP) item->tip = data.szTip;
  if (data.uFlags & win::NIF_ICON) item->icon = data.hIcon;
  if (message == win::NIM_ADD) {
    // Without a bus the icon can still go to a system tray of the older kind.
    if (!item->Export() && !HasX11Display()) {
      items_.erase(key);
      return NotSupported();
    }
    item->Register(bus_->watcher);
  } else {
    if (tipChanged) {
      item->Emit("NewTitle");
      item->Emit("NewToolTip");
    }
    if (iconChanged) item->Emit("NewIcon");
  }
  item->ShowInSystemTray(!bus_->WatcherRuns());
  return bus_->WatcherRuns() || item->InSystemTray() ? true : NotSupported();
}

}  // namespace gtk
