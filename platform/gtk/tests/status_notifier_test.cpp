// Tray icons on a private session bus with a stand-in tray host: the icon is registered with
// the host, carries its tip and picture, passes the host's clicks to its window as the callback
// message, follows changes, goes on removal, and waits for a host that starts late.
#include "status_notifier.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tray_icon_fixture.h"
#include "win/queue.h"
#include "win/window.h"

namespace gtk::testing {
namespace {

// A tray host on its own thread and connection: it owns the watcher's name, records the items
// offered to it, and reads and clicks them as a panel would.
class TrayHost {
 public:
  // Returns only when Run has finished its setup. The thread starts in the body, after all members
  // are initialised, and context_, loop_ and bus_ are written before started_ is set under the
  // mutex, so other threads may then read them without locking.
  TrayHost() {
    thread_ = std::thread([this] { Run(); });
    std::unique_lock lock(mutex_);
    // The predicate covers a notification sent before this wait begins, as well as spurious wakes.
    ready_.wait(lock, [this] { return started_; });
  }
  ~TrayHost() {
    // The quit is queued on the host's context instead of being called from here. started_ is set
    // shortly before g_main_loop_run, and a direct quit in that gap would be lost, leaving the
    // join below waiting for ever; a queued one runs once the loop does.
    g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(loop));
      return G_SOURCE_REMOVE;
    }, loop_);
    thread_.join();
  }

  // Returns a copy, because the registration handler may append from the host's thread at any
  // moment.
  std::vector<std::string> Items() {
    std::lock_guard lock(mutex_);
    return items_;
  }
  // Counts from the host's start and never resets, so a test expecting 1 means the first such
  // signal.
  int Signals(const std::string& name) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& s : signals_) n += s == name;
    return n;
  }

  // Calls on the host's thread, as a panel would after a click or a NewToolTip.
  GVariant* Read(const std::string& item, const char* property) {
    // Blocks the calling thread for up to two seconds, so the tests call it from a helper thread
    // while the main one keeps pumping. Gives null on an error or timeout; otherwise the caller
    // must unref the reply.
    return g_dbus_connection_call_sync(bus_, item.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                                       "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", property),
                                       G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  }
  // Unwraps the property's variant. A failed call gives "<no answer>" and a value that is not a
  // string gives "", so the two can be told apart. The text is copied out before the variant that
  // owns it is released.
  std::string Text(const std::string& item, const char* property) {
    GVariant* reply = Read(item, property);
    if (!reply) return "<no answer>";
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr) : "";
    g_variant_unref(value);
    g_variant_unref(reply);
    return text;
  }
  // Sends the call without waiting and drops the reply, so the main thread can use it directly;
  // the effect is seen in the message the icon's window gets.
  void Click(const std::string& item, const char* method) {
    g_dbus_connection_call(bus_, item.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
                           g_variant_new("(ii)", 10, 10), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr,
                           nullptr);
  }

 private:
  void Run() {
    context_ = g_main_context_new();
    // GDBus delivers method calls and signals to the context that was the thread's default when
    // the object or subscription was registered. Pushing this one first brings both handlers to
    // this thread, inside g_main_loop_run.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    // A connection of its own, as a panel in another process has.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // The message bus flag makes GIO introduce the connection to the bus daemon, which gives it
    // the unique name it needs to call and be called there.
    bus_ = g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    static const char* xml =
        "<node><interface name='org.kde.StatusNotifierWatcher'>"
        "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
        "</interface></node>";
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    // Only the method handler is set: the interface declares no properties to get or set.
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* args,
           GDBusMethodInvocation* invocation, gpointer self) {
          auto* host = static_cast<TrayHost*>(self);
          const gchar* name = nullptr;
          // "&s" borrows the string from args, so it is not freed here; push_back makes the copy
          // that outlives the call.
          g_variant_get(args, "(&s)", &name);
          {
            // Stored before the reply is sent, so a caller that has its answer is already in
            // Items(). The lock is dropped before replying.
            std::lock_guard lock(host->mutex_);
            host->items_.push_back(name);
          }
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this, nullptr,
                                      nullptr);
    // Sender and member are null, so signals of this interface at this path are recorded whichever
    // item sends them and whatever their name.
    g_dbus_connection_signal_subscribe(
        bus_, nullptr, "org.kde.StatusNotifierItem", nullptr, "/StatusNotifierItem", nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant*, gpointer self) {
          auto* host = static_cast<TrayHost*>(self);
          std::lock_guard lock(host->mutex_);
          host->signals_.push_back(signal);
        },
        this, nullptr);
    // The name is asked for last, when the object and the subscription are in place, so an item
    // that reacts to the name appearing finds a watcher able to answer.
    GVariant* r = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "RequestName",
                                              g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u),
                                              G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (r) g_variant_unref(r);
    {
      std::lock_guard lock(mutex_);
      started_ = true;
    }
    ready_.notify_all();
    g_main_loop_run(loop_);
    // Reached only after the destructor's quit. The context is popped on the thread that pushed
    // it, and before its last reference is dropped.
    g_dbus_node_info_unref(node);
    g_object_unref(bus_);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_;
  // Guarded by mutex_, as are items_ and signals_.
  bool started_ = false;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  std::vector<std::string> items_;
  std::vector<std::string> signals_;
};

// Asks the bus daemon whether any connection holds the name. A failed call counts as not owned.
bool NameOwned(const std::string& name) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name.c_str()),
                                            G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (r) {
    g_variant_get(r, "(b)", &owned);
    g_variant_unref(r);
  }
  g_object_unref(bus);
  return owned;
}

class StatusNotifierTest : public TrayIconFixture {
 protected:
  // One private bus serves the whole suite. g_test_dbus_up puts its address in the environment,
  // where both g_bus_get_sync and TrayHost look, so it must run before either is used.
  static void SetUpTestSuite() {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
  }
  static void TearDownTestSuite() {
    // Also waits for the shared g_bus_get connection to go away, which is why NameOwned has to
    // release its reference.
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  static GTestDBus* bus_;
};
GTestDBus* StatusNotifierTest::bus_ = nullptr;

// The host is declared before the tray, so the tray is destroyed first, while its host is still
// running.
TEST_F(StatusNotifierTest, AnIconIsAnItemOfTheTrayHostAndPassesItsClicksOn) {
  TrayHost host;
  StatusNotifierTray tray;
  ASSERT_TRUE(tray.Notify(win::NIM_ADD, icon_));
  ASSERT_TRUE(PumpUntil([&] { return host.Items().size() == 1; }));
  // The registered text is used as a bus name: it is the destination of each read and click below.
  const std::string item = host.Items()[0];
  EXPECT_TRUE(NameOwned(item));

  std::string title, category;
  // The read blocks, so it has its own thread while this one pumps. An unanswered read still
  // yields a non-empty text, which ends the wait and fails the comparison below.
  std::thread reader([&] {
    title = host.Text(item, "Title");
    category = host.Text(item, "Category");
  });
  PumpUntil([&] { return !title.empty() && !category.empty(); });
  reader.join();
  EXPECT_EQ(title, "Benivo");
  EXPECT_EQ(category, "ApplicationStatus");

  struct Click {
    const char* method;
    win::LPARAM mouse;
  };
  // Each host method is paired with the mouse message the window should receive; SecondaryActivate
  // is paired with 0, no mouse message.
  for (const Click& c : {Click{"Activate", win::WM_LBUTTONDBLCLK}, Click{"ContextMenu", win::WM_RBUTTONUP},
                         Click{"SecondaryActivate", 0}}) {
    host.Click(item, c.method);
    EXPECT_EQ(Callback(), c.mouse) << c.method;
  }

  icon_.szTip = "Benivo - 2 missed notifications";
  ASSERT_TRUE(tray.Notify(win::NIM_MODIFY, icon_));
  EXPECT_TRUE(PumpUntil([&] { return host.Signals("NewToolTip") == 1; }));
  // Only the picture number differs from the last call, so this change has to be announced as
  // NewIcon.
  icon_.hIcon.id = 110;
  ASSERT_TRUE(tray.Notify(win::NIM_MODIFY, icon_));
  EXPECT_TRUE(PumpUntil([&] { return host.Signals("NewIcon") == 1; }));
  // title still holds the old text, so the wait ends when the new answer replaces it. The item's
  // Title follows the tip.
  std::thread again([&] { title = host.Text(item, "Title"); });
  PumpUntil([&] { return title != "Benivo"; });
  again.join();
  EXPECT_EQ(title, "Benivo - 2 missed notifications");

  // Removal is judged by the item's bus name losing its owner.
  ASSERT_TRUE(tray.Notify(win::NIM_DELETE, icon_));
  EXPECT_TRUE(PumpUntil([&] { return !NameOwned(item); }));
}

TEST_F(StatusNotifierTest, WithoutATrayHostTheIconWaitsForOne) {
  StatusNotifierTray tray;
  // Cleared first, so the code checked below can only come from this call.
  win::SetLastError(0);
  // The add reports failure but the icon is remembered: once a host appears it is registered
  // without a second NIM_ADD, and later changes succeed.
  EXPECT_FALSE(tray.Notify(win::NIM_ADD, icon_));
  EXPECT_EQ(win::GetLastError(), StatusNotifierTray::kErrorNotSupported);
  TrayHost late;
  EXPECT_TRUE(PumpUntil([&] { return late.Items().size() == 1; }));
  EXPECT_TRUE(tray.Notify(win::NIM_MODIFY, icon_));
  EXPECT_TRUE(tray.Notify(win::NIM_DELETE, icon_));
}

// Needs no bus or fixture. The picture depends on the number and not on the library name: 109
// gives the same bytes under both names, 110 gives others.
TEST(StatusNotifierPicture, EachIconNumberHasAPictureOfItsOwn) {
  const std::string a = StatusNotifierTray::IconPixels({"quorvane", 109});
  const std::string b = StatusNotifierTray::IconPixels({"quorvane", 110});
  ASSERT_EQ(a.size(), static_cast<std::size_t>(StatusNotifierTray::kIconSize * StatusNotifierTray::kIconSize * 4));
  EXPECT_NE(a, b);
  EXPECT_EQ(a, StatusNotifierTray::IconPixels({"other", 109}));
  // Corners clear, the centre opaque white.
  EXPECT_EQ(a[0], 0);
  // Row times width plus column, at four bytes a pixel; a 24-pixel icon would give (12 * 24 + 12)
  // * 4 = 1200. The pixel's first byte is its opacity and the next a colour.
  const std::size_t centre = (StatusNotifierTray::kIconSize / 2 * StatusNotifierTray::kIconSize +
                              StatusNotifierTray::kIconSize / 2) * 4;
  // Plain char may be signed, and 255 would then read as -1, hence the cast.
  EXPECT_EQ(static_cast<unsigned char>(a[centre]), 255u);
  EXPECT_EQ(static_cast<unsigned char>(a[centre + 1]), 255u);
}

}  // namespace
}  // namespace gtk::testing
