// The desktop engine behind CreateBrowserControl: a window the host creates gets a GTK window
// with the control's view at its container's place, pages are reached through the control's
// document, the load events carry the final location, and a remote page gets no
// window.external even when the host offers one.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "com/late.h"
#include "gtk/bridge_host.h"
#include "gtk/browser_engine.h"
#include "gtk/loop.h"
#include "web/engine.h"
#include "web/implements.h"
#include "web/resources.h"
#include "win/desktop.h"
#include "win/window.h"
#include "host_objects.h"
#include "tiny_server.h"

namespace gtk::testing {
namespace {

using com::ComPtr;
using com::HRESULT;
using com::Variant;

constexpr int kLoadMs = 15000;

const char kPage[] = R"HTML(<!doctype html><html><head><title>panel</title><script>
function twice(x) { return x * 2; }
function broken(x) { throw new Error('broken ' + x); }
function hasExternal(x) { return !!(window.external && window.external.Shell); }
var keys = [];
document.addEventListener('keydown', function (e) { keys.push(e.keyCode); });
function seenKeys(x) { return keys.join(','); }
</script></head><body style="margin:0">
<div id="donor" style="position:absolute;left:0;top:0;width:100px;height:50px">Ada</div>
<a id="link" href="#x" style="position:absolute;left:0;top:100px;width:100px;height:30px;display:block">next</a>
</body></html>)HTML";

const char kRemotePage[] = R"HTML(<!doctype html><html><head><script>
document.title = (window.external && window.external.Shell) ? 'bridge' : 'none';
function hello() { return 'hi'; }
</script></head><body>remote</body></html>)HTML";

struct Event {
  com::DISPID id;
  std::string url;
};

// Records the control's events; cancels navigations to URLs containing `refuse`.
class Sink final : public com::Object {
 public:
  HRESULT Invoke(com::DISPID id, com::WORD, std::span<Variant> args, Variant*,
                 com::ExcepInfo*) override {
    if (args.size() < 2) return com::S_OK;
    std::string url = args[1].Deref().ToString();
    events.push_back({id, url});
    if (id == web::DISPID_BEFORENAVIGATE2 && !refuse.empty() &&
        url.find(refuse) != std::string::npos && args.size() == 7)
      args[6].Deref() = Variant(true);
    return com::S_OK;
  }
  bool Completed() const {
    for (const Event& e : events)
      if (e.id == web::DISPID_DOCUMENTCOMPLETE) return true;
    return false;
  }
  std::vector<Event> events;
  std::string refuse;
};

// Gives pages the test shell as window.external; everything else is the control's default.
class Handler final : public web::Implements<web::IDocHostUIHandlerDispatch> {
 public:
  explicit Handler(ComPtr<com::IDispatch> external) : external_(std::move(external)) {}
  // Records each menu with the id of the element under the mouse; takes them all.
  HRESULT ShowContextMenu(std::uint32_t kind, std::int32_t x, std::int32_t y, com::IUnknown*,
                          com::IDispatch* element, HRESULT& result) override {
    menus.push_back({kind, {x, y}, element ? com::Get(element, "id").ToString() : "(none)"});
    result = com::S_OK;
    return com::S_OK;
  }
  struct Menu {
    std::uint32_t kind;
    win::POINT at;
    std::string element;
  };
  std::vector<Menu> menus;
  HRESULT GetHostInfo(std::uint32_t&, std::uint32_t&) override { return com::E_NOTIMPL; }
  HRESULT ShowUI(std::uint32_t, com::IUnknown*, com::IUnknown*, com::IUnknown*, com::IUnknown*,
                 HRESULT&) override { return com::E_NOTIMPL; }
  HRESULT HideUI() override { return com::E_NOTIMPL; }
  HRESULT UpdateUI() override { return com::E_NOTIMPL; }
  HRESULT EnableModeless(bool) override { return com::E_NOTIMPL; }
  HRESULT OnDocWindowActivate(bool) override { return com::E_NOTIMPL; }
  HRESULT OnFrameWindowActivate(bool) override { return com::E_NOTIMPL; }
  HRESULT ResizeBorder(win::RECT, com::IUnknown*, bool) override { return com::E_NOTIMPL; }
  // Takes the keys in `taken`; records every key it is shown.
  HRESULT TranslateAccelerator(const win::MSG& msg, std::string_view, std::uint32_t,
                               HRESULT& result) override {
    keys.push_back(msg);
    result = std::find(taken.begin(), taken.end(), msg.wParam) != taken.end() ? com::S_OK
                                                                                : com::S_FALSE;
    return com::S_OK;
  }
  std::vector<win::MSG> keys;
  std::vector<win::WPARAM> taken;
  HRESULT GetOptionKeyPath(std::string&, std::uint32_t) override { return com::E_NOTIMPL; }
  HRESULT GetDropTarget(com::IUnknown*, ComPtr<com::IUnknown>&) override { return com::E_NOTIMPL; }
  HRESULT GetExternal(ComPtr<com::IDispatch>& out) override { out = external_; return com::S_OK; }
  HRESULT TranslateUrl(std::uint32_t, std::string_view, std::string&) override { return com::S_FALSE; }
  HRESULT FilterDataObject(com::IUnknown*, ComPtr<com::IUnknown>&) override { return com::E_NOTIMPL; }

 private:
  ComPtr<com::IDispatch> external_;
};

class BrowserEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gtk-engine-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    std::ofstream(folder_ + "/page.html") << kPage;
    web::ResourceRegistry::Global().Register("gtkengine", "page.html", kPage);
    host_ = std::make_unique<BridgeHost>(BridgeHost::Options{BV_GTK_EXTENSION_DIR, folder_, 10000});
    engine_ = std::make_unique<GtkBrowserEngine>(*host_);
    win::WNDCLASS wc;
    wc.lpfnWndProc = win::DefWindowProc;
    wc.lpszClassName = "GtkEngineTestFrame";
    win::WNDCLASS known;
    if (!win::GetClassInfo(wc.lpszClassName, known)) win::RegisterClass(wc);
    top_ = win::CreateWindowEx(0, "GtkEngineTestFrame", "Donors", win::WS_OVERLAPPEDWINDOW, 50,
                               40, 640, 480, win::NullWindow);
    container_ = win::CreateWindowEx(0, "GtkEngineTestFrame", "", win::WS_CHILD | win::WS_VISIBLE,
                                     10, 20, 400, 300, top_);
    ASSERT_FALSE(win::IsNull(container_));
    win::ShowWindow(top_, win::SW_SHOWNORMAL);
    sink_ = com::MakeObject<Sink>();
  }
  void TearDown() override {
    browser_ = nullptr;
    if (win::IsWindow(top_)) win::DestroyWindow(top_);
    engine_.reset();
    host_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Creates the control with the test's sink and waits for its first DocumentComplete.
  void Open(const std::string& url, web::IDocHostUIHandlerDispatch* handler = nullptr) {
    ASSERT_EQ(web::CreateBrowserControl(container_, "", browser_), com::S_OK);
    std::uint32_t cookie = 0;
    ASSERT_EQ(browser_->Advise(sink_.get(), cookie), com::S_OK);
    if (handler) browser_->SetExternalUIHandler(handler);
    ASSERT_EQ(browser_->Navigate2(Variant(url), Variant::Missing(), Variant::Missing(),
                                  Variant::Missing(), Variant::Missing()), com::S_OK);
    ASSERT_TRUE(RunUntil([&] { return sink_->Completed(); }, kLoadMs)) << url;
  }

  // Calls a page function through the document's script object, as the host does.
  HRESULT CallScript(const std::string& name, Variant arg, Variant& result) {
    ComPtr<com::IDispatch> doc;
    if (browser_->GetDocument(doc) != com::S_OK) return com::E_FAIL;
    ComPtr<web::IHTMLDocument2> typed;
    if (com::Failed(doc->QueryInterface(web::IID_IHTMLDocument2, reinterpret_cast<void**>(typed.put())))) return com::E_NOINTERFACE;
    ComPtr<com::IDispatch> script;
    typed->GetScript(script);
    com::DISPID id;
    HRESULT hr = script->GetIDsOfNames(name, id);
    if (com::Failed(hr)) return hr;
    com::ExcepInfo ex;
    Variant args[] = {std::move(arg)};
    return script->Invoke(id, com::DISPATCH_METHOD, args, &result, &ex);
  }

  // The control's view: the one child of the GTK window's layout.
  GtkWidget* View() {
    GtkWidget* layout = gtk_bin_get_child(GTK_BIN(engine_->WindowOf(top_)));
    GList* children = gtk_container_get_children(GTK_CONTAINER(layout));
    EXPECT_EQ(g_list_length(children), 1u);
    GtkWidget* view = children ? GTK_WIDGET(children->data) : nullptr;
    g_list_free(children);
    return view;
  }

  // Where the view sits in the GTK window's layout.
  win::RECT ViewPlace() {
    GtkWidget* view = View();
    GtkWidget* layout = gtk_widget_get_parent(view);
    int x = 0, y = 0, w = 0, h = 0;
    gtk_container_child_get(GTK_CONTAINER(layout), view, "x", &x, "y", &y, nullptr);
    gtk_widget_get_size_request(view, &w, &h);
    return {x, y, x + w, y + h};
  }

  win::Desktop desktop_;
  std::string folder_;
  std::unique_ptr<BridgeHost> host_;
  std::unique_ptr<GtkBrowserEngine> engine_;
  win::HWND top_{}, container_{};
  ComPtr<Sink> sink_;
  ComPtr<web::IWebBrowser2> browser_;
};

TEST_F(BrowserEngineTest, AHostWindowGetsAPanelWhosePageFunctionsAnswerThroughTheDocument) {
  Open("res://gtkengine/page.html");
  GtkWindow* window = engine_->WindowOf(top_);
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(gtk_window_get_title(window), "Donors");
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
  EXPECT_EQ(ViewPlace(), (win::RECT{10, 20, 410, 320}));

  struct Case {
    std::string name;
    HRESULT hr;
    std::string result;
  };
  const Case cases[] = {
      {"twice", com::S_OK, "42"},
      {"broken", com::SCRIPT_E_RECORDED, ""},
      {"missing", com::DISP_E_UNKNOWNNAME, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variant result;
    EXPECT_EQ(CallScript(c.name, Variant(std::int32_t(21)), result), c.hr);
    if (c.hr == com::S_OK) EXPECT_EQ(result.ToDisplayString(), c.result);
  }

  // The layer moves the container: the view follows; the window's end takes the view along.
  win::MoveWindow(container_, 30, 5, 200, 100);
  EXPECT_EQ(ViewPlace(), (win::RECT{30, 5, 230, 105}));
  win::SetWindowText(top_, "Gifts");
  EXPECT_STREQ(gtk_window_get_title(window), "Gifts");
  win::DestroyWindow(top_);
  EXPECT_EQ(engine_->WindowOf(top_), nullptr);
  Variant result;
  EXPECT_EQ(CallScript("twice", Variant(std::int32_t(1)), result), com::DISP_E_UNKNOWNNAME);
}

TEST_F(BrowserEngineTest, LoadEventsCarryTheFinalLocation) {
  struct Case {
    std::string asked;
    std::string final;
  };
  const Case cases[] = {
      {"res://gtkengine/page.html", "res://gtkengine/page.html"},
      // The engine resolves the dots: the events tell where the load ended.
      {"file://" + folder_ + "/sub/../page.html", "file://" + folder_ + "/page.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    sink_->events.clear();
    browser_ = nullptr;
    Open(c.asked);
    std::vector<com::DISPID> order;
    for (const Event& e : sink_->events) order.push_back(e.id);
    EXPECT_EQ(order, (std::vector<com::DISPID>{web::DISPID_BEFORENAVIGATE2,
                                                web::DISPID_NAVIGATECOMPLETE2,
                                                web::DISPID_DOCUMENTCOMPLETE}));
    EXPECT_EQ(sink_->events.front().url, c.asked);
    EXPECT_EQ(sink_->events.back().url, c.final);
    std::string location;
    browser_->GetLocationURL(location);
    EXPECT_EQ(location, c.final);
    web::ReadyState state;
    browser_->GetReadyState(state);
    EXPECT_EQ(state, web::ReadyState::Complete);
  }
}

TEST_F(BrowserEngineTest, ACancelledNavigationLeavesThePageAndBadRequestsFail) {
  Open("res://gtkengine/page.html");
  sink_->events.clear();
  sink_->refuse = "refused";
  EXPECT_EQ(browser_->Navigate2(Variant("res://gtkengine/refused.html"), Variant::Missing(),
                                Variant::Missing(), Variant::Missing(), Variant::Missing()),
            com::S_OK);
  RunUntil([] { return false; }, 300);
  ASSERT_EQ(sink_->events.size(), 1u);
  EXPECT_EQ(sink_->events[0].id, web::DISPID_BEFORENAVIGATE2);
  std::string location;
  browser_->GetLocationURL(location);
  EXPECT_EQ(location, "res://gtkengine/page.html");

  struct Case {
    Variant url, target, post;
    HRESULT hr;
  };
  const Case cases[] = {
      {Variant(""), Variant::Missing(), Variant::Missing(), com::E_INVALIDARG},
      {Variant("res://gtkengine/page.html"), Variant("nowhere"), Variant::Missing(), com::E_INVALIDARG},
      {Variant("res://gtkengine/page.html"), Variant::Missing(), Variant("a=1"), com::E_NOTIMPL},
      {Variant("quorvane://donors/view"), Variant::Missing(), Variant::Missing(),
       web::INET_E_UNKNOWN_PROTOCOL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.ToDisplayString());
    EXPECT_EQ(browser_->Navigate2(c.url, Variant::Missing(), c.target, c.post, Variant::Missing()),
              c.hr);
  }
}

TEST_F(BrowserEngineTest, HeadersGoWithTheNavigationAndRemotePagesGetNoExternal) {
  TinyServer server(kRemotePage);
  auto external = com::MakeObject<External>();
  auto handler = com::MakeObject<Handler>(ComPtr<com::IDispatch>(external));
  ASSERT_EQ(web::CreateBrowserControl(container_, "", browser_), com::S_OK);
  std::uint32_t cookie = 0;
  browser_->Advise(sink_.get(), cookie);
  browser_->SetExternalUIHandler(handler.get());
  ASSERT_EQ(browser_->Navigate2(Variant(server.Url()), Variant::Missing(), Variant::Missing(),
                                Variant::Missing(), Variant("X-Donor: 17\r\nX-Campaign: Spring\r\n")),
            com::S_OK);
  ASSERT_TRUE(RunUntil([&] { return sink_->Completed(); }, kLoadMs));
  std::string request = server.LastRequest();
  EXPECT_NE(request.find("X-Donor: 17\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("X-Campaign: Spring\r\n"), std::string::npos) << request;

  ComPtr<com::IDispatch> doc;
  ASSERT_EQ(browser_->GetDocument(doc), com::S_OK);
  ComPtr<web::IHTMLDocument2> typed;
  ASSERT_EQ(doc->QueryInterface(web::IID_IHTMLDocument2, reinterpret_cast<void**>(typed.put())), com::S_OK);
  std::string title;
  RunUntil([&] { return typed->GetTitle(title), !title.empty(); }, 2000);
  EXPECT_EQ(title, "none");
  Variant result;
  EXPECT_EQ(CallScript("hello", Variant(), result), com::DISP_E_UNKNOWNNAME);

  // The same handler's own page does get the shell.
  sink_->events.clear();
  browser_->Navigate2(Variant("res://gtkengine/page.html"), Variant::Missing(), Variant::Missing(),
                      Variant::Missing(), Variant::Missing());
  ASSERT_TRUE(RunUntil([&] { return sink_->Completed(); }, kLoadMs));
  ASSERT_EQ(CallScript("hasExternal", Variant(), result), com::S_OK);
  EXPECT_TRUE(result.ToBool());
}

// A key press as the display delivers it to the view; answers whether someone took it.
bool PressKey(GtkWidget* view, guint keyval) {
  GdkDisplay* display = gtk_widget_get_display(view);
  GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
  e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
  e->key.keyval = keyval;
  e->key.time = GDK_CURRENT_TIME;
  GdkKeymapKey* entries = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &entries,
                                        &count) && count > 0)
    e->key.hardware_keycode = guint16(entries[0].keycode);
  g_free(entries);
  gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  bool taken = gtk_widget_event(view, e);
  gdk_event_free(e);
  return taken;
}

// A right button press at x, y of the view, as the display delivers it.
void RightClick(GtkWidget* view, int x, int y) {
  GdkDisplay* display = gtk_widget_get_display(view);
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* e = gdk_event_new(type);
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    e->button.button = 3;
    e->button.x = x;
    e->button.y = y;
    e->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
    gtk_widget_event(view, e);
    gdk_event_free(e);
  }
}

TEST_F(BrowserEngineTest, ContextMenusGoToTheHostWithTheElementUnderTheMouse) {
  auto handler = com::MakeObject<Handler>(nullptr);
  Open("res://gtkengine/page.html", handler.get());
  GtkWidget* view = View();
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_realized(view); }, 5000));
  win::POINT origin;
  win::ClientToScreen(container_, origin);
  struct Case {
    int x, y;
    std::uint32_t kind;
    std::string element;
  };
  const Case cases[] = {
      {20, 20, web::CONTEXT_MENU_DEFAULT, "donor"},
      {20, 110, web::CONTEXT_MENU_ANCHOR, "link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    handler->menus.clear();
    RightClick(view, c.x, c.y);
    ASSERT_TRUE(RunUntil([&] { return !handler->menus.empty(); }, 5000));
    EXPECT_EQ(handler->menus[0].kind, c.kind);
    EXPECT_EQ(handler->menus[0].element, c.element);
    EXPECT_EQ(handler->menus[0].at, (win::POINT{origin.x + c.x, origin.y + c.y}));
  }
}

TEST_F(BrowserEngineTest, TheHostSeesKeysBeforeThePageAndKeepsThoseItTakes) {
  auto handler = com::MakeObject<Handler>(nullptr);
  handler->taken = {win::VK_F5};
  Open("res://gtkengine/page.html", handler.get());
  GtkWidget* view = View();
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_realized(view); }, 5000));
  gtk_widget_grab_focus(view);
  struct Case {
    guint keyval;
    win::WPARAM vk;
    bool taken;
  };
  const Case cases[] = {
      {GDK_KEY_F5, win::VK_F5, true},
      {GDK_KEY_a, 'A', false},
      {GDK_KEY_Return, win::VK_RETURN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    handler->keys.clear();
    bool taken = PressKey(view, c.keyval);
    if (c.taken) EXPECT_TRUE(taken);
    ASSERT_EQ(handler->keys.size(), 1u);
    EXPECT_EQ(handler->keys[0].message, win::WM_KEYDOWN);
    EXPECT_EQ(handler->keys[0].wParam, c.vk);
    EXPECT_EQ(handler->keys[0].hwnd, container_);
  }
  // A key with no name in the window layer (a bare modifier) goes straight to the page.
  handler->keys.clear();
  PressKey(view, GDK_KEY_Shift_L);
  EXPECT_TRUE(handler->keys.empty());
  // The page saw the keys the host left it, and never F5 (116).
  Variant seen;
  RunUntil([&] { return CallScript("seenKeys", Variant(), seen) == com::S_OK &&
                        seen.ToString().find("13") != std::string::npos; }, 3000);
  EXPECT_NE(seen.ToString().find("13"), std::string::npos) << seen.ToString();
  EXPECT_EQ(seen.ToString().find("116"), std::string::npos) << seen.ToString();
}

}  // namespace
}  // namespace gtk::testing
