// The desktop engine behind CreateBrowserControl: a window the host creates gets a GTK window
// with the control's view at its container's place, pages are reached through the control's
// document, the load events carry the final location (for each frame too), keys reach the
// host with their modifiers, pages print to PDF and preview, and a remote page gets no
// window.external even when the host offers one.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "preview_window.h"
#include "com/error.h"
#include "com/hresult.h"
#include "com/late.h"
#include "gtk/bridge_host.h"
#include "gtk/browser_engine.h"
#include "gtk/loop.h"
#include "gtk/printing.h"
#include "gtk/synthetic_input.h"
#include "testing/find_widget.h"
#include "web/engine.h"
#include "web/implements.h"
#include "web/ui_handler_defaults.h"
#include "web/resources.h"
#include "win/desktop.h"
#include "win/inprocess.h"
#include "win/queue.h"
#include "win/window.h"
#include "host_objects.h"
#include "layer_windows.h"
#include "pdf_check.h"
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
function overflow(x) { return document.body.style.overflow; }
function windowName(x) { return window.name; }
function where(x) { return 'top'; }
var answer = '';
function ask(x) { answer = ''; setTimeout(function () { answer = confirm(x) ? 'yes' : 'no'; }, 0); return x; }
function warn(x) { answer = ''; setTimeout(function () { alert(x); answer = 'shown'; }, 0); return x; }
function answered(x) { return answer; }
</script></head><body style="margin:0">
<div id="donor" style="position:absolute;left:0;top:0;width:100px;height:50px">Ada</div>
<a id="link" href="#x" style="position:absolute;left:0;top:100px;width:100px;height:30px;display:block">next</a>
</body></html>)HTML";

// A page of two colours, its top half and its bottom half, for reading what the display
// shows of it.
const char kColourPage[] = R"HTML(<!doctype html><html><head><title>colour</title></head>
<body style="margin:0;background:rgb(40,110,60)">
<div style="position:fixed;left:0;top:0;width:100%;height:50%;background:rgb(200,120,30)"></div>
</body></html>)HTML";
constexpr guint8 kTopColour[] = {200, 120, 30}, kBottomColour[] = {40, 110, 60};

const char kFramesPage[] = R"HTML(<!doctype html><html><head><title>frames</title><script>
function where(x) { return 'top'; }
</script></head><body><iframe id="a" src="sub/../inner.html"></iframe>
<iframe id="b" src="inner.html?second"></iframe></body></html>)HTML";

const char kInnerPage[] = R"HTML(<!doctype html><html><head><title>inner</title><script>
function where(x) { return 'inner ' + location.search; }
</script></head><body>inner</body></html>)HTML";

const char kRemotePage[] = R"HTML(<!doctype html><html><head><script>
document.title = (window.external && window.external.Shell) ? 'bridge' : 'none';
function hello() { return 'hi'; }
</script></head><body>remote</body></html>)HTML";

// A page of the program's own that asks for its commands every way a page can.
const char kCommandsPage[] = R"HTML(<!doctype html><html><head><title>commands</title><script>
function go(how) {
  if (how == 'location') location.href = 'quorvane://donor/details-donor?id=5';
  if (how == 'form') document.getElementById('find').submit();
  if (how == 'posted') document.getElementById('posted').submit();
  if (how == 'frame') {
    var f = document.createElement('iframe');
    f.src = 'quorvane://gift/new?amount=25';
    document.body.appendChild(f);
  }
  if (how == 'picture') new Image().src = 'quorvane://donor/photo?id=5';
  if (how == 'denied') location.href = 'quorvane://donor/denied-route';
  return how;
}
</script></head><body style="margin:0">
<a id="link" href="quorvane://donor/manage-overview"
   style="position:absolute;left:0;top:0;width:200px;height:40px;display:block">Donors</a>
<a id="popup" href="#" onclick="window.open('quorvane://help/contents'); return false;"
   style="position:absolute;left:0;top:50px;width:200px;height:40px;display:block">Help</a>
<form id="find" action="quorvane://donor/find"><input name="name" value="Ada Byron"></form>
<form id="posted" method="post" action="quorvane://donor/save"><input name="id" value="5">
<button style="position:absolute;left:0;top:100px;width:200px;height:40px">Save</button></form>
</body></html>)HTML";

// A remote page that asks for a command as soon as it has loaded, and a link to one.
const char kRemoteCommandsPage[] = R"HTML(<!doctype html><html><head><script>
setTimeout(function () { location.href = 'quorvane://donor/delete-donor?id=5'; }, 0);
</script></head><body style="margin:0">
<a href="quorvane://donor/delete-donor?id=6"
   style="position:absolute;left:0;top:0;width:200px;height:40px;display:block">delete</a>
</body></html>)HTML";

struct Event {
  com::DISPID id;
  std::string url;
  ComPtr<com::IDispatch> frame;
};

// Records the control's events; cancels navigations to URLs containing `refuse`.
class Sink final : public com::Object {
 public:
  HRESULT Invoke(com::DISPID id, com::WORD, std::span<Variant> args, Variant*,
                 com::ExcepInfo*) override {
    if (id == web::DISPID_TITLECHANGE && args.size() == 1) titles.push_back(args[0].ToString());
    if (args.size() < 2) return com::S_OK;
    std::string url = args[1].Deref().ToString();
    Variant frame = args[0].Deref();
    events.push_back({id, url, frame.IsObject() ? frame.ToDispatch() : nullptr});
    if (id == web::DISPID_BEFORENAVIGATE2 && !refuse.empty() &&
        url.find(refuse) != std::string::npos && args.size() == 7)
      args[6].Deref() = Variant(true);
    return com::S_OK;
  }
  bool Completed() const { return Count(web::DISPID_DOCUMENTCOMPLETE) > 0; }
  std::size_t Count(com::DISPID id) const {
    return std::size_t(std::count_if(events.begin(), events.end(),
                                     [id](const Event& e) { return e.id == id; }));
  }
  std::vector<Event> events;
  std::vector<std::string> titles;  // TitleChange texts
  std::string refuse;
};

// Gives pages the test shell as window.external; everything else is the control's default.
class Handler final : public web::UIHandlerDefaults {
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
  // Takes the keys in `taken`; records every key it is shown.
  HRESULT TranslateAccelerator(const win::MSG& msg, std::string_view, std::uint32_t,
                               HRESULT& result) override {
    keys.push_back(msg);
    modifiers.push_back({win::GetKeyState(win::VK_SHIFT) < 0, win::GetKeyState(win::VK_CONTROL) < 0,
                         win::GetKeyState(win::VK_MENU) < 0});
    result = std::find(taken.begin(), taken.end(), msg.wParam) != taken.end() ? com::S_OK
                                                                                : com::S_FALSE;
    return com::S_OK;
  }
  struct Modifiers {
    bool shift, control, alt;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
  };
  std::vector<win::MSG> keys;
  std::vector<Modifiers> modifiers;  // as GetKeyState told them during each key
  std::vector<win::WPARAM> taken;
  HRESULT GetExternal(ComPtr<com::IDispatch>& out) override { out = external_; return com::S_OK; }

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
    std::ofstream(folder_ + "/frames.html") << kFramesPage;
    std::ofstream(folder_ + "/inner.html") << kInnerPage;
    web::ResourceRegistry::Global().Register("gtkengine", "page.html", kPage);
    web::ResourceRegistry::Global().Register("gtkengine", "colour.html", kColourPage);
    host_ = std::make_unique<BridgeHost>(BridgeHost::Options{BV_GTK_EXTENSION_DIR, folder_, 10000});
    engine_ = std::make_unique<GtkBrowserEngine>(*host_);
    RegisterPlainClass("GtkEngineTestFrame");
    top_ = win::CreateWindowEx(0, "GtkEngineTestFrame", "Donors", win::WS_OVERLAPPEDWINDOW, 50,
                               40, 640, 480, win::NullWindow);
    container_ = win::CreateWindowEx(0, "GtkEngineTestFrame", "", win::WS_CHILD | win::WS_VISIBLE,
                                     10, 20, 400, 300, top_);
    ASSERT_FALSE(win::IsNull(container_));
    win::ShowWindow(top_, win::SW_SHOWNORMAL);
    sink_ = com::MakeObject<Sink>();
  }
  void TearDown() override {
    SetPrintToPdf({});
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

  // The typed document of a browser (the control's own unless another is given).
  ComPtr<web::IHTMLDocument2> Document(web::IWebBrowser2* browser = nullptr) {
    ComPtr<com::IDispatch> doc;
    if ((browser ? browser : browser_.get())->GetDocument(doc) != com::S_OK || !doc) return {};
    ComPtr<web::IHTMLDocument2> typed;
    doc->QueryInterface(web::IID_IHTMLDocument2, reinterpret_cast<void**>(typed.put()));
    return typed;
  }

  // Calls a page function through the document's script object, as the host does.
  HRESULT CallScript(const std::string& name, Variant arg, Variant& result,
                     web::IWebBrowser2* browser = nullptr) {
    ComPtr<web::IHTMLDocument2> typed = Document(browser);
    if (!typed) return com::E_FAIL;
    ComPtr<com::IDispatch> script;
    typed->GetScript(script);
    com::DISPID id;
    HRESULT hr = script->GetIDsOfNames(name, id);
    if (com::Failed(hr)) return hr;
    com::ExcepInfo ex;
    Variant args[] = {std::move(arg)};
    return script->Invoke(id, com::DISPATCH_METHOD, args, &result, &ex);
  }

  // The GTK window's layout holding the views (below a menu bar's place).
  GtkWidget* Layout() {
    GtkWidget* box = gtk_bin_get_child(GTK_BIN(engine_->WindowOf(top_)));
    GList* rows = gtk_container_get_children(GTK_CONTAINER(box));
    GtkWidget* layout = nullptr;
    for (GList* r = rows; r; r = r->next)
      if (GTK_IS_FIXED(r->data)) layout = GTK_WIDGET(r->data);
    g_list_free(rows);
    return layout;
  }

  // The view the layout holds at `y`.
  GtkWidget* ViewAt(int y) {
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(Layout()));
    for (GList* c = children; c; c = c->next) {
      int at = -1;
      gtk_container_child_get(GTK_CONTAINER(Layout()), GTK_WIDGET(c->data), "y", &at, nullptr);
      if (at == y) found = GTK_WIDGET(c->data);
    }
    g_list_free(children);
    return found;
  }

  // The control's view: the one child of the GTK window's layout.
  GtkWidget* View() {
    GList* children = gtk_container_get_children(GTK_CONTAINER(Layout()));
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
    if (c.hr == com::S_OK) {
      EXPECT_EQ(result.ToDisplayString(), c.result);
    }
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

TEST_F(BrowserEngineTest, ANewControlShowsAnEmptyDocumentAndOnlyLoadsThatEndCompleteOne) {
  // Hosts ask for the script object right after making the control, before any page.
  ASSERT_EQ(web::CreateBrowserControl(container_, "", browser_), com::S_OK);
  ComPtr<web::IHTMLDocument2> blank = Document();
  ASSERT_TRUE(blank);
  std::string location;
  blank->GetLocationHref(location);
  EXPECT_EQ(location, "about:blank");
  Variant result;
  EXPECT_EQ(CallScript("where", Variant(), result), com::DISP_E_UNKNOWNNAME);
  // Its window's name is the browser's, so a host can name the panel before its first page.
  auto documentOf = [&] {
    ComPtr<com::IDispatch> doc;
    browser_->GetDocument(doc);
    return doc;
  };
  com::Put(com::Get(documentOf(), "parentWindow"), "name", "gift-window");
  EXPECT_EQ(com::Get(com::Get(documentOf(), "parentWindow"), "name").ToString(), "gift-window");
  std::uint32_t cookie = 0;
  ASSERT_EQ(browser_->Advise(sink_.get(), cookie), com::S_OK);

  // A load cut short by the next navigation completes nothing; one that fails completes once,
  // with WebKit's error page under its own address.
  auto navigate = [&](const char* url) {
    return browser_->Navigate2(Variant(url), Variant::Missing(), Variant::Missing(),
                               Variant::Missing(), Variant::Missing());
  };
  for (const char* last : {"res://gtkengine/page.html", "res://gtkengine/nothing-here.html"}) {
    SCOPED_TRACE(last);
    sink_->events.clear();
    ASSERT_EQ(navigate("res://gtkengine/page.html?first"), com::S_OK);
    ASSERT_EQ(navigate(last), com::S_OK);
    ASSERT_TRUE(RunUntil([&] { return sink_->Completed(); }, kLoadMs));
    RunUntil([] { return false; }, 300);
    std::vector<std::string> completed;
    for (const Event& e : sink_->events)
      if (e.id == web::DISPID_DOCUMENTCOMPLETE) completed.push_back(e.url);
    EXPECT_EQ(completed, std::vector<std::string>{last});
  }
}

// The panels' computed `contain` of a drop-down list, which the panels' own sheet sets.
const char kSheetPage[] = R"HTML(<!doctype html><html><head><script>
function listContain(x) { return getComputedStyle(document.getElementById('list')).contain; }
</script></head><body><select id="list"><option>one</option></select></body></html>)HTML";

TEST_F(BrowserEngineTest, ControlsOfOneProcessGroupShareAWebProcessWithThePanelsSheetAndScripts) {
  web::ResourceRegistry::Global().Register("gtkengine", "sheet.html", kSheetPage);
  struct Made {
    const char* group;
    int y;
    ComPtr<Sink> sink = com::MakeObject<Sink>();
    ComPtr<web::IWebBrowser2> browser;
  };
  Made made[] = {{"bars", 0}, {"bars", 70}, {"bars", 140}, {"", 210}, {"", 280}};
  for (Made& m : made) {
    win::HWND pane = win::CreateWindowEx(0, "GtkEngineTestFrame", "", win::WS_CHILD | win::WS_VISIBLE, 0, m.y, 300, 60, top_);
    ASSERT_EQ(web::CreateBrowserControl(pane, "", m.browser, m.group), com::S_OK);
    std::uint32_t cookie = 0;
    ASSERT_EQ(m.browser->Advise(m.sink.get(), cookie), com::S_OK);
    ASSERT_EQ(m.browser->Navigate2(Variant("res://gtkengine/sheet.html"), Variant::Missing(), Variant::Missing(),
                                   Variant::Missing(), Variant::Missing()), com::S_OK);
  }
  std::vector<int> processes;
  for (Made& m : made) {
    ASSERT_TRUE(RunUntil([&] { return m.sink->Completed(); }, kLoadMs)) << m.y;
    const std::uint64_t page = webkit_web_view_get_page_id(WEBKIT_WEB_VIEW(ViewAt(m.y)));
    ASSERT_TRUE(RunUntil([&] { return host_->PageProcess(page) != 0; }, kLoadMs)) << m.y;
    processes.push_back(host_->PageProcess(page));
    // Each page of the shared process keeps its own script and the panels' sheet.
    Variant result;
    ASSERT_EQ(CallScript("listContain", Variant(), result, m.browser.get()), com::S_OK) << m.y;
    EXPECT_EQ(result.ToString(), "paint") << m.y;
  }
  EXPECT_EQ(processes[1], processes[0]);
  EXPECT_EQ(processes[2], processes[0]);
  EXPECT_NE(processes[3], processes[0]) << "a control without a group has a process of its own";
  EXPECT_NE(processes[4], processes[3]);
}

TEST_F(BrowserEngineTest, ASpareViewGivesTheNextControlItsStartedProcessWithoutItsEmptyPage) {
  engine_.reset();
  engine_ = std::make_unique<GtkBrowserEngine>(*host_, true);
  Open("res://gtkengine/page.html");
  // The spare's empty page is nothing the control tells of: its first page completes first.
  ASSERT_FALSE(sink_->events.empty());
  for (const Event& e : sink_->events) EXPECT_NE(e.url, "about:blank");
  EXPECT_EQ(sink_->Count(web::DISPID_DOCUMENTCOMPLETE), 1u);
  Variant result;
  ASSERT_EQ(CallScript("twice", Variant(21), result), com::S_OK);
  EXPECT_EQ(result.ToInt32(), 42);
  // The panels' sheet came with the view made ahead.
  web::ResourceRegistry::Global().Register("gtkengine", "sheet.html", kSheetPage);
  sink_->events.clear();
  ASSERT_EQ(browser_->Navigate2(Variant("res://gtkengine/sheet.html"), Variant::Missing(), Variant::Missing(),
                                Variant::Missing(), Variant::Missing()), com::S_OK);
  ASSERT_TRUE(RunUntil([&] { return sink_->Completed(); }, kLoadMs));
  ASSERT_EQ(CallScript("listContain", Variant(), result), com::S_OK);
  EXPECT_EQ(result.ToString(), "paint");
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

  // The program navigates a panel's own page, with no body: a named frame and post data are
  // refused with a text saying so.
  struct Case {
    Variant url, target, post;
    HRESULT hr;
    std::string says;
  };
  const Case cases[] = {
      {Variant(""), Variant::Missing(), Variant::Missing(), com::E_INVALIDARG, "needs a URL"},
      {Variant("res://gtkengine/page.html"), Variant("gifts"), Variant::Missing(), com::E_INVALIDARG,
       "does not navigate the frame \"gifts\""},
      {Variant("res://gtkengine/page.html"), Variant::Missing(), Variant("a=1"), com::E_NOTIMPL,
       "does not post data"},
      {Variant("quorvane://donors/view"), Variant::Missing(), Variant::Missing(),
       web::INET_E_UNKNOWN_PROTOCOL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.ToDisplayString());
    com::ClearErrorInfo();
    EXPECT_EQ(browser_->Navigate2(c.url, Variant::Missing(), c.target, c.post, Variant::Missing()),
              c.hr);
    if (c.says.empty()) continue;
    std::optional<com::ErrorInfo> error = com::TakeErrorInfo();
    ASSERT_TRUE(error);
    EXPECT_NE(error->description.find(c.says), std::string::npos) << error->description;
  }
}

// Every way a page asks for a quorvane: address ends in the program's navigation, with the
// address as the page made it, and never in the engine: the page stays and nothing loads.
TEST_F(BrowserEngineTest, ThePagesCommandAddressesGoToTheProgramsNavigationNotTheEngine) {
  web::ResourceRegistry::Global().Register("gtkengine", "commands.html", kCommandsPage);
  auto external = com::MakeObject<External>();
  auto handler = com::MakeObject<Handler>(ComPtr<com::IDispatch>(external));
  const std::string page = "res://gtkengine/commands.html";
  Open(page, handler.get());
  GtkWidget* view = View();
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_realized(view); }, 5000));
  std::vector<std::string>& handed = external->shell().navigations;

  struct Case {
    std::string how;  // a page function's argument, or the height of the element clicked
    int clickAt;
    std::vector<std::string> handed;  // what the program's navigation is given
    HRESULT script = com::S_OK;
  };
  const Case cases[] = {
      {"link", 20, {"quorvane://donor/manage-overview"}},
      {"location", 0, {"quorvane://donor/details-donor?id=5"}},
      {"form", 0, {"quorvane://donor/find?name=Ada+Byron"}},
      {"window.open", 70, {"quorvane://help/contents"}},
      {"frame", 0, {"quorvane://gift/new?amount=25"}},
      // The program refuses the route: the page stays as it was, with no error page.
      {"denied", 0, {"quorvane://donor/denied-route"}},
      // The program's navigation takes an address, not a posted body: a form that would post
      // to it is stopped, sent by the page (a script error) or by the user.
      {"posted", 0, {}, com::SCRIPT_E_RECORDED},
      {"post button", 120, {}},
      // A picture is no navigation, and the engine's loader gives it nothing.
      {"picture", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    handed.clear();
    sink_->events.clear();
    if (c.clickAt) {
      SendButton(view, true, 1, 20, c.clickAt);
      SendButton(view, false, 1, 20, c.clickAt);
    } else {
      Variant result;
      ASSERT_EQ(CallScript("go", Variant(c.how), result), c.script);
    }
    RunUntil([&] { return !handed.empty(); }, c.handed.empty() ? 1000 : 5000);
    RunUntil([] { return false; }, 300);
    EXPECT_EQ(handed, c.handed);
    std::vector<std::string> announced;
    for (const Event& e : sink_->events) {
      if (e.id == web::DISPID_BEFORENAVIGATE2) announced.push_back(e.url);
      // Nothing of the page's own commits or completes.
      if (e.id == web::DISPID_NAVIGATECOMPLETE2 || e.id == web::DISPID_DOCUMENTCOMPLETE)
        EXPECT_NE(e.frame.get(), ComPtr<com::IDispatch>(browser_.As<com::IDispatch>()).get()) << e.url;
    }
    EXPECT_EQ(announced, c.handed);
    std::string location;
    browser_->GetLocationURL(location);
    EXPECT_EQ(location, page);
    Variant title;
    EXPECT_EQ(CallScript("go", Variant("nothing"), title), com::S_OK) << "the page is not there";
  }

  // The host may still cancel one when it is announced.
  handed.clear();
  sink_->refuse = "details-donor";
  Variant result;
  ASSERT_EQ(CallScript("go", Variant("location"), result), com::S_OK);
  RunUntil([] { return false; }, 1000);
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(sink_->events.back().url, "quorvane://donor/details-donor?id=5");
}

// A remote page, or a remote frame inside one of the program's pages, cannot hand the program
// a command: the page has no window.external, and the engine does not let it ask.
TEST_F(BrowserEngineTest, RemotePagesAndFramesHandTheProgramNoCommand) {
  TinyServer server(kRemoteCommandsPage);
  auto external = com::MakeObject<External>();
  auto handler = com::MakeObject<Handler>(ComPtr<com::IDispatch>(external));
  Open(server.Url(), handler.get());
  GtkWidget* view = View();
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_realized(view); }, 5000));
  SendButton(view, true, 1, 20, 20);
  SendButton(view, false, 1, 20, 20);
  RunUntil([] { return false; }, 1000);
  EXPECT_TRUE(external->shell().navigations.empty());
  std::string location;
  browser_->GetLocationURL(location);
  EXPECT_EQ(location, server.Url());

  // The same page in a frame of the program's own page.
  const std::string holder = R"HTML(<!doctype html><html><head><title>holder</title></head>
<body><iframe src=")HTML" + server.Url() + R"HTML("></iframe></body></html>)HTML";
  web::ResourceRegistry::Global().Register("gtkengine", "holder.html", holder);
  sink_->events.clear();
  ASSERT_EQ(browser_->Navigate2(Variant("res://gtkengine/holder.html"), Variant::Missing(),
                                Variant::Missing(), Variant::Missing(), Variant::Missing()),
            com::S_OK);
  ASSERT_TRUE(RunUntil([&] { return sink_->Count(web::DISPID_DOCUMENTCOMPLETE) >= 2; }, kLoadMs));
  RunUntil([] { return false; }, 1000);
  EXPECT_TRUE(external->shell().navigations.empty());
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
  ComPtr<com::IDispatch> body;
  EXPECT_EQ(typed->GetBody(body), com::E_ACCESSDENIED);
  EXPECT_EQ(typed->PutTitle("changed"), com::E_ACCESSDENIED);

  // The same handler's own page does get the shell.
  sink_->events.clear();
  browser_->Navigate2(Variant("res://gtkengine/page.html"), Variant::Missing(), Variant::Missing(),
                      Variant::Missing(), Variant::Missing());
  ASSERT_TRUE(RunUntil([&] { return sink_->Completed(); }, kLoadMs));
  ASSERT_EQ(CallScript("hasExternal", Variant(), result), com::S_OK);
  EXPECT_TRUE(result.ToBool());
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
    SendRightClick(view, c.x, c.y);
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
    bool taken = SendKey(view, c.keyval);
    if (c.taken) {
      EXPECT_TRUE(taken);
    }
    ASSERT_EQ(handler->keys.size(), 1u);
    EXPECT_EQ(handler->keys[0].message, win::WM_KEYDOWN);
    EXPECT_EQ(handler->keys[0].wParam, c.vk);
    EXPECT_EQ(handler->keys[0].hwnd, container_);
  }
  // A key with no name in the window layer (a bare modifier) goes straight to the page.
  handler->keys.clear();
  SendKey(view, GDK_KEY_Shift_L);
  EXPECT_TRUE(handler->keys.empty());
  // The page saw the keys the host left it, and never F5 (116).
  Variant seen;
  RunUntil([&] { return CallScript("seenKeys", Variant(), seen) == com::S_OK &&
                        seen.ToString().find("13") != std::string::npos; }, 3000);
  EXPECT_NE(seen.ToString().find("13"), std::string::npos) << seen.ToString();
  EXPECT_EQ(seen.ToString().find("116"), std::string::npos) << seen.ToString();
}

// A page that puts the caret in its first field as it loads, as the program's pages do.
const char kFieldPage[] = R"HTML(<!doctype html><html><head><title>field</title><script>
function typed(x) { return document.getElementById('name').value; }
function focused(x) { return document.activeElement ? document.activeElement.id : ''; }
</script></head><body onload="document.getElementById('name').focus()">
<input id="name"><input id="other"></body></html>)HTML";

// The page a toolbar loaded takes the window's keyboard from the toolbar's view, and the keys
// typed into the window then reach the field the page focused; a view that has it, or a
// window where a widget of another kind has it, is left as it is.
TEST_F(BrowserEngineTest, APageTakesTheKeyboardFromAnotherViewOfItsWindow) {
  web::ResourceRegistry::Global().Register("gtkengine", "field.html", kFieldPage);
  const win::HWND bar = win::CreateWindowEx(0, "GtkEngineTestFrame", "", win::WS_CHILD | win::WS_VISIBLE,
                                            10, 330, 400, 40, top_);
  ComPtr<web::IWebBrowser2> toolbar;
  ASSERT_EQ(web::CreateBrowserControl(bar, "res://gtkengine/page.html", toolbar), com::S_OK);
  Open("res://gtkengine/field.html");
  Variant result;
  ASSERT_TRUE(RunUntil([&] { return CallScript("focused", Variant(), result) == com::S_OK &&
                                    result.ToString() == "name"; }, kLoadMs));
  GtkWindow* window = engine_->WindowOf(top_);
  gtk_window_present(window);
  GtkWidget* page = ViewAt(20);
  GtkWidget* toolbarView = ViewAt(330);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(toolbarView, nullptr);
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_realized(page) && gtk_widget_get_realized(toolbarView); }, 5000));

  // The user pressed a toolbar button: its view has the keyboard.
  gtk_widget_grab_focus(toolbarView);
  ASSERT_EQ(gtk_window_get_focus(window), toolbarView);
  EXPECT_EQ(browser_->TakeKeyboardFromOtherControls(), com::S_OK);
  EXPECT_EQ(gtk_window_get_focus(window), page);
  for (guint key : {GDK_KEY_A, GDK_KEY_d, GDK_KEY_a}) {
    SendKey(GTK_WIDGET(window), key, key == GDK_KEY_A ? GDK_SHIFT_MASK : 0);
    SendKey(GTK_WIDGET(window), key, key == GDK_KEY_A ? GDK_SHIFT_MASK : 0, false);
  }
  EXPECT_TRUE(RunUntil([&] { return CallScript("typed", Variant(), result) == com::S_OK &&
                                    result.ToString() == "Ada"; }, 3000))
      << "the field has '" << result.ToDisplayString() << "'";

  // Holding it already, or with a widget of another kind holding it, nothing changes.
  EXPECT_EQ(browser_->TakeKeyboardFromOtherControls(), com::S_FALSE);
  GtkWidget* entry = gtk_entry_new();
  gtk_fixed_put(GTK_FIXED(Layout()), entry, 420, 20);
  gtk_widget_show(entry);
  gtk_widget_grab_focus(entry);
  EXPECT_EQ(browser_->TakeKeyboardFromOtherControls(), com::S_FALSE);
  EXPECT_EQ(gtk_window_get_focus(window), entry);
  // With nothing holding it, the page takes it.
  gtk_window_set_focus(window, nullptr);
  EXPECT_EQ(browser_->TakeKeyboardFromOtherControls(), com::S_OK);
  EXPECT_EQ(gtk_window_get_focus(window), page);
  // A page hidden while it lays out (the host hides it for its load) takes it as it shows.
  win::ShowWindow(container_, win::SW_HIDE);
  ASSERT_TRUE(RunUntil([&] { return !gtk_widget_get_visible(page); }, 2000));
  gtk_widget_grab_focus(toolbarView);
  EXPECT_EQ(browser_->TakeKeyboardFromOtherControls(), com::S_OK);
  EXPECT_EQ(gtk_window_get_focus(window), toolbarView) << "taken while hidden";
  win::ShowWindow(container_, win::SW_SHOW);
  EXPECT_TRUE(RunUntil([&] { return gtk_window_get_focus(window) == page; }, 2000)) << "not taken when shown";
}

TEST_F(BrowserEngineTest, KeysCarryTheModifiersTheHostAsksTheLayerFor) {
  auto handler = com::MakeObject<Handler>(nullptr);
  handler->taken = {win::VK_F6, 'P'};
  Open("res://gtkengine/page.html", handler.get());
  GtkWidget* view = View();
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_realized(view); }, 5000));
  gtk_widget_grab_focus(view);
  using M = Handler::Modifiers;
  struct Case {
    guint keyval, state;
    win::WPARAM vk;
    win::UINT message;
    M modifiers;
  };
  const Case cases[] = {
      {GDK_KEY_F6, GDK_SHIFT_MASK, win::VK_F6, win::WM_KEYDOWN, M{true, false, false}},
      {GDK_KEY_p, GDK_CONTROL_MASK, 'P', win::WM_KEYDOWN, M{false, true, false}},
      {GDK_KEY_x, GDK_MOD1_MASK, 'X', win::WM_SYSKEYDOWN, M{false, false, true}},
      {GDK_KEY_F6, 0, win::VK_F6, win::WM_KEYDOWN, M{false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    handler->keys.clear();
    handler->modifiers.clear();
    SendKey(view, c.keyval, c.state);
    ASSERT_EQ(handler->keys.size(), 1u);
    EXPECT_EQ(handler->keys[0].message, c.message);
    EXPECT_EQ(handler->keys[0].wParam, c.vk);
    EXPECT_EQ((handler->keys[0].lParam >> 29) & 1, c.message == win::WM_SYSKEYDOWN ? 1 : 0);
    EXPECT_EQ(handler->modifiers[0], c.modifiers);
  }
  // A modifier's own press holds it for the layer; its release lets it go.
  SendKey(view, GDK_KEY_Control_L);
  EXPECT_LT(win::GetKeyState(win::VK_CONTROL), 0);
  SendKey(view, GDK_KEY_Control_L, GDK_CONTROL_MASK, false);
  EXPECT_EQ(win::GetKeyState(win::VK_CONTROL), 0);
}

TEST_F(BrowserEngineTest, EachFrameCompletesWithItsOwnBrowserDocumentAndFinalLocation) {
  Open("file://" + folder_ + "/frames.html");
  ASSERT_TRUE(RunUntil([&] { return sink_->Count(web::DISPID_DOCUMENTCOMPLETE) >= 3; }, kLoadMs));
  const std::string top = "file://" + folder_ + "/frames.html";
  const std::string first = "file://" + folder_ + "/inner.html";
  const std::string second = "file://" + folder_ + "/inner.html?second";
  // Frames complete before the page that holds them, each with its final location.
  std::vector<std::string> completed;
  std::vector<ComPtr<com::IDispatch>> frames;
  for (const Event& e : sink_->events)
    if (e.id == web::DISPID_DOCUMENTCOMPLETE) {
      completed.push_back(e.url);
      frames.push_back(e.frame);
    }
  ASSERT_EQ(completed.size(), 3u);
  EXPECT_EQ(completed.back(), top);
  std::sort(completed.begin(), completed.end() - 1);
  EXPECT_EQ(completed, (std::vector<std::string>{first, second, top}));
  EXPECT_EQ(frames.back().get(), ComPtr<com::IDispatch>(browser_.As<com::IDispatch>()).get());

  // Each frame is a browser whose document is the frame's: its location, its functions. It
  // navigates from its page and its events come from the top browser, as the program uses it.
  for (std::size_t i = 0; i < 2; ++i) {
    auto frame = frames[i].As<web::IWebBrowser2>();
    ASSERT_TRUE(frame);
    EXPECT_NE(frame.get(), browser_.get());
    std::uint32_t cookie = 0;
    com::ClearErrorInfo();
    EXPECT_EQ(frame->Advise(sink_.get(), cookie), com::E_NOTIMPL);
    std::optional<com::ErrorInfo> error = com::TakeErrorInfo();
    ASSERT_TRUE(error);
    EXPECT_NE(error->description.find("top browser's connection point"), std::string::npos);
    EXPECT_EQ(frame->Navigate2(Variant("inner.html"), Variant::Missing(), Variant::Missing(),
                               Variant::Missing(), Variant::Missing()), com::E_NOTIMPL);
    std::string location;
    Document(frame.get())->GetLocationHref(location);
    Variant where;
    ASSERT_EQ(CallScript("where", Variant(), where, frame.get()), com::S_OK);
    EXPECT_EQ(where.ToString(), location == second ? "inner ?second" : "inner ");
    EXPECT_EQ(com::Get(frames[i], "LocationURL").ToString(), location);
    std::string title;
    Document(frame.get())->GetTitle(title);
    EXPECT_EQ(title, "inner");
  }
  Variant where;
  ASSERT_EQ(CallScript("where", Variant(), where), com::S_OK);
  EXPECT_EQ(where.ToString(), "top");

  // A frame loading later completes on its own, as the same frame; a remote page in a frame
  // completes too, but offers the host nothing.
  TinyServer server(kRemotePage);
  ComPtr<com::IDispatch> window;
  ASSERT_EQ(Document()->GetParentWindow(window), com::S_OK);
  struct Later {
    std::string frame, url;
  };
  const Later later[] = {{"b", "file://" + folder_ + "/page.html"}, {"a", server.Url()}};
  for (const Later& l : later) {
    SCOPED_TRACE(l.url);
    sink_->events.clear();
    com::Call(window, "eval", "document.getElementById('" + l.frame + "').src = '" + l.url + "'");
    ASSERT_TRUE(RunUntil([&] { return sink_->Completed(); }, kLoadMs));
    ASSERT_EQ(sink_->Count(web::DISPID_DOCUMENTCOMPLETE), 1u);
    EXPECT_EQ(sink_->events.back().url, l.url);
    auto before = std::find_if(frames.begin(), frames.end() - 1, [&](const ComPtr<com::IDispatch>& f) {
      return com::Get(f, "LocationURL").ToString() == l.url;  // the frame object of before
    });
    EXPECT_EQ(sink_->events.back().frame.get(), before->get());
  }
  auto remote = sink_->events.back().frame.As<web::IWebBrowser2>();
  Variant result;
  EXPECT_EQ(CallScript("hello", Variant(), result, remote.get()), com::DISP_E_UNKNOWNNAME);
  ComPtr<com::IDispatch> body;
  EXPECT_EQ(Document(remote.get())->GetBody(body), com::E_ACCESSDENIED);
}

// A pane hidden and flat while its page loads (a navigation bar of a page that had none), then
// given its height and shown: the view takes the height, not the one pixel it had.
TEST_F(BrowserEngineTest, AControlLoadedWhileItsPaneIsHiddenAndFlatTakesItsHeightWhenShown) {
  win::SetWindowPos(container_, win::NullWindow, 10, 20, 400, 0, win::SWP_NOZORDER);
  Open("res://gtkengine/page.html");
  RunUntil([] { return false; }, 300);
  win::ShowWindow(container_, win::SW_HIDE);
  RunUntil([] { return false; }, 100);
  win::SetWindowPos(container_, win::NullWindow, 10, 20, 400, 35, win::SWP_NOZORDER);
  RunUntil([] { return false; }, 100);
  win::ShowWindow(container_, win::SW_SHOW);
  GtkAllocation given{};
  EXPECT_TRUE(RunUntil([&] {
    gtk_widget_get_allocation(View(), &given);
    return given.height == 35;
  }, 3000)) << "the view is " << given.width << "x" << given.height;
}

// A pane laid out flat but left visible (the shell's navigation bar under a page without one)
// shows no view: a view of one pixel drew a white line along the page above it. Given its
// height again, the view is back.
TEST_F(BrowserEngineTest, AFlatPaneShowsNoViewUntilItHasAHeightAgain) {
  Open("res://gtkengine/page.html");
  ASSERT_TRUE(gtk_widget_get_visible(View()));
  for (const auto& [width, height] : {std::pair{400, 0}, std::pair{0, 35}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    win::SetWindowPos(container_, win::NullWindow, 10, 20, width, height, win::SWP_NOZORDER);
    EXPECT_TRUE(RunUntil([&] { return !gtk_widget_get_visible(View()); }, 2000)) << "the flat pane shows its view";
  }
  win::SetWindowPos(container_, win::NullWindow, 10, 20, 400, 35, win::SWP_NOZORDER);
  GtkAllocation given{};
  EXPECT_TRUE(RunUntil([&] {
    gtk_widget_get_allocation(View(), &given);
    return gtk_widget_get_visible(View()) && given.height == 35;
  }, 3000)) << "the view is " << given.width << "x" << given.height;
}

// The window is as large as the program or the user makes it, never held at a size it had:
// grown (a maximise) with its view sized to the pane, it asks the desktop for no more room than
// a small window's, and the desktop's smaller size reaches the layer, which sizes the view down.
TEST_F(BrowserEngineTest, AWindowThatGrewCanBeMadeSmallerAgain) {
  Open("res://gtkengine/page.html");
  GtkWindow* window = engine_->WindowOf(top_);
  win::SetWindowPos(top_, win::NullWindow, 0, 0, 1000, 700, win::SWP_NOZORDER);
  win::SetWindowPos(container_, win::NullWindow, 0, 0, 980, 640, win::SWP_NOZORDER);
  GtkAllocation given{};
  ASSERT_TRUE(RunUntil([&] {
    gtk_widget_get_allocation(View(), &given);
    return given.width == 980 && given.height == 640;
  }, 3000)) << "the view is " << given.width << "x" << given.height;
  GtkRequisition least{};
  gtk_widget_get_preferred_size(GTK_WIDGET(window), &least, nullptr);
  EXPECT_LT(least.width, 400);
  EXPECT_LT(least.height, 300);
  gtk_window_resize(window, 500, 400);
  win::RECT client{};
  EXPECT_TRUE(RunUntil([&] {
    win::GetClientRect(top_, client);
    return client.Width() == 500 && client.Height() == 400;
  }, 3000)) << "the layer's client area is " << client.Width() << "x" << client.Height();
}

// How many of the pixels the display shows in `r` (root coordinates, every fourth in each
// direction) differ from `rgb` by more than a rounding step.
int PixelsUnlike(GdkRectangle r, const guint8 rgb[3]) {
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height);
  if (!shot) return r.width * r.height;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guint8* pixels = gdk_pixbuf_get_pixels(shot);
  int unlike = 0;
  for (int y = 0; y < r.height; y += 4)
    for (int x = 0; x < r.width; x += 4) {
      const guint8* p = pixels + y * stride + x * channels;
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(rgb[c])) > 2) {
          ++unlike;
          break;
        }
    }
  g_object_unref(shot);
  return unlike;
}

// A window over part of a page (a menu, another program's window) goes away: the display
// shows the page there again, wherever the part lies in the view. The views of this WebKit
// drew only where an uncovered part and its upside-down image overlapped, so a part in the top
// or bottom half stayed the colour of the window behind the view.
TEST_F(BrowserEngineTest, ThePageShowsAgainWhereAWindowOverItWentAway) {
  Open("res://gtkengine/colour.html");
  GtkWidget* view = View();
  int left = 0, top = 0;
  ASSERT_TRUE(RunUntil([&] {
    GdkWindow* gdk = gtk_widget_get_window(view);
    if (!gdk || !gtk_widget_get_mapped(view)) return false;
    gdk_window_get_origin(gdk, &left, &top);
    return true;
  }, kLoadMs));
  const int width = gtk_widget_get_allocated_width(view), height = gtk_widget_get_allocated_height(view);
  // The pixels of the view that are not the page's, a row either side of the halves' edge left out.
  auto unlike = [&] {
    return PixelsUnlike({left, top, width, height / 2 - 1}, kTopColour) +
           PixelsUnlike({left, top + height / 2 + 1, width, height - height / 2 - 1}, kBottomColour);
  };
  ASSERT_TRUE(RunUntil([&] { return unlike() == 0; }, kLoadMs)) << "the page never showed";
  struct Cover {
    const char* where;
    GdkRectangle place;  // in the view
  };
  const Cover covers[] = {
      {"top left", {0, 0, width / 2, height / 3}},
      {"bottom right", {width / 3, height * 2 / 3, width * 2 / 3, height / 3}},
      {"across the middle, off centre", {width / 4, height / 4, width / 4, height / 3}},
  };
  const guint8 magenta[] = {255, 0, 255};
  for (const Cover& c : covers) {
    SCOPED_TRACE(c.where);
    const GdkRectangle onScreen{left + c.place.x, top + c.place.y, c.place.width, c.place.height};
    GtkWidget* over = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(over), onScreen.x, onScreen.y);
    gtk_window_set_default_size(GTK_WINDOW(over), onScreen.width, onScreen.height);
    g_signal_connect(over, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
      cairo_set_source_rgb(cr, 1, 0, 1);
      cairo_paint(cr);
      return TRUE;
    }), nullptr);
    gtk_widget_show(over);
    EXPECT_TRUE(RunUntil([&] { return PixelsUnlike(onScreen, magenta) == 0; }, 5000)) << "the window never showed";
    gtk_widget_destroy(over);
    EXPECT_TRUE(RunUntil([&] { return unlike() == 0; }, 3000)) << unlike() << " pixels of the view are not the page's";
    if (c.where == covers[0].where) {
      GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), left, top, width, height);
      ASSERT_TRUE(shot);
      EXPECT_TRUE(gdk_pixbuf_save(shot, BV_GTK_ARTEFACTS "/uncovered-page.png", "png", nullptr, nullptr));
      g_object_unref(shot);
    }
  }
}

TEST_F(BrowserEngineTest, TheDocumentGivesItsBodyWindowAndTitleToTheHost) {
  Open("res://gtkengine/page.html");
  ComPtr<web::IHTMLDocument2> doc = Document();
  ASSERT_TRUE(doc);
  ComPtr<com::IDispatch> body, window;
  ASSERT_EQ(doc->GetBody(body), com::S_OK);
  com::Put(com::Get(body, "style"), "overflow", Variant(std::string("auto")));
  ASSERT_EQ(doc->GetParentWindow(window), com::S_OK);
  com::Put(window, "name", Variant(std::string("panel7")));
  sink_->events.clear();
  ASSERT_EQ(doc->PutTitle("Gifts by month"), com::S_OK);

  struct Case {
    std::string function, answer;
  };
  const Case cases[] = {{"overflow", "auto"}, {"windowName", "panel7"}};
  for (const Case& c : cases) {
    Variant result;
    ASSERT_EQ(CallScript(c.function, Variant(), result), com::S_OK);
    EXPECT_EQ(result.ToString(), c.answer) << c.function;
  }
  std::string title;
  doc->GetTitle(title);
  EXPECT_EQ(title, "Gifts by month");
  EXPECT_EQ(com::Get(ComPtr<com::IDispatch>(doc.As<com::IDispatch>()), "title").ToString(),
            "Gifts by month");
  ASSERT_TRUE(RunUntil([&] {
    return std::find(sink_->titles.begin(), sink_->titles.end(), "Gifts by month") !=
           sink_->titles.end();
  }, 3000));
}

// A page's alert and confirm are the program's message boxes, titled with its window's caption
// (never the page's address), and confirm answers what the user pressed.
TEST_F(BrowserEngineTest, APagesAlertAndConfirmAreTheProgramsMessageBoxes) {
  win::InProcessUi* ui = desktop_.InProcess();
  ASSERT_NE(ui, nullptr);
  Open("res://gtkengine/page.html");
  struct Case {
    std::string function, text;
    int pressed;
    std::string answer;
    win::UINT buttons;
  };
  const Case cases[] = {
      {"ask", "Delete the level \"Gold\"?", win::IDOK, "yes", win::MB_OKCANCEL},
      {"ask", "Delete the program?", win::IDCANCEL, "no", win::MB_OKCANCEL},
      {"warn", "The amount is not a number.", win::IDOK, "shown", win::MB_OK},
  };
  for (const Case& c : cases) {
    ui->messageBoxes.clear();
    ui->messageBoxAnswer = [&](const win::MessageBoxRequest&) { return c.pressed; };
    // Asked the way a page asks, from its own event (a call from the program waits on the page,
    // which waits on the box).
    Variant result;
    ASSERT_EQ(CallScript(c.function, Variant(c.text), result), com::S_OK) << c.text;
    ASSERT_TRUE(RunUntil([&] { return !ui->messageBoxes.empty(); }, 5000)) << c.text;
    ASSERT_EQ(CallScript("answered", Variant(), result), com::S_OK);
    EXPECT_EQ(result.ToString(), c.answer) << c.text;
    ASSERT_EQ(ui->messageBoxes.size(), 1u) << c.text;
    EXPECT_EQ(ui->messageBoxes[0].text, c.text);
    EXPECT_EQ(ui->messageBoxes[0].caption, "Donors");
    EXPECT_EQ(ui->messageBoxes[0].type & 0xF, c.buttons) << c.text;
  }
}

using gtk::testing::PreviewWindow;

// The preview's button of that name, found by walking its widgets.
using testing_support::FindNamedWidget;

TEST_F(BrowserEngineTest, PagesPrintToAPdfAndPreviewInAWindowOfTheirOwn) {
  Open("res://gtkengine/page.html");
  const std::string pdf = folder_ + "/printed.pdf";
  SetPrintToPdf(pdf);
  Variant parts{std::string("header")};
  ASSERT_EQ(browser_->ExecWB(web::OLECMDID_PRINT, web::OLECMDEXECOPT_DODEFAULT, &parts, nullptr),
            com::S_OK);
  EXPECT_TRUE(IsPdf(pdf));
  EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
  std::filesystem::remove(pdf);

  // The preview is modal; the layer's timers keep running while it is up. Its buttons: Close
  // prints nothing, Print prints.
  auto target = browser_.As<web::IOleCommandTarget>();
  ASSERT_TRUE(target);
  for (const char* button : {"close", "print"}) {
    SCOPED_TRACE(button);
    struct Press {
      const char* button;
      bool sawPreview = false;
    } press{button};
    guint timer = g_timeout_add(100, [](gpointer d) -> gboolean {
      auto* p = static_cast<Press*>(d);
      GtkWidget* preview = PreviewWindow();
      if (!preview) return G_SOURCE_CONTINUE;
      p->sawPreview = FindNamedWidget(preview, p->button) != nullptr;
      gtk_button_clicked(GTK_BUTTON(FindNamedWidget(preview, p->button)));
      return G_SOURCE_REMOVE;
    }, &press);
    int ticks = 0;
    win::SetTimer(top_, 7, 20, [&](win::HWND, win::UINT, std::uintptr_t, win::DWORD) { ++ticks; });
    Variant templ{std::string("res://qvapui.dll/printpreview")};
    EXPECT_EQ(target->Exec(&web::CGID_MSHTML, web::IDM_PRINTPREVIEW,
                           web::OLECMDEXECOPT_PROMPTUSER, &templ, nullptr), com::S_OK);
    win::KillTimer(top_, 7);
    if (!press.sawPreview) g_source_remove(timer);
    EXPECT_TRUE(press.sawPreview);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(PreviewWindow(), nullptr);
    EXPECT_EQ(IsPdf(pdf), std::string(button) == "print");
  }
  EXPECT_EQ(browser_->ExecWB(99, 0, nullptr, nullptr), web::OLECMDERR_E_NOTSUPPORTED);
}

}  // namespace
}  // namespace gtk::testing
