// Test support for the headless engine: a desktop on a virtual clock, a container window, a
// recording UI handler with a host object as window.external, and an event sink that logs
// the control's events.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/late.h"
#include "web/headless_dom.h"
#include "web/ui_handler_defaults.h"
#include "win/desktop.h"
#include "win/window.h"

namespace web::test {

// window.external: Ping(name) calls `onPing`; its calls are logged.
class HostObject final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    // Built once and shared by every HostObject. Page code reaches Ping through this table by
    // name.
    static const auto table =
        com::DispatchTable::Build<HostObject>("TestHost").Method("Ping", &HostObject::Ping).Done();
    return table;
  }
  Variant Ping(const Variant& what) {
    // Logged before onPing runs, so when the callback leads to another Ping, the outer call comes
    // first in the log.
    log.push_back("host:" + what.ToString());
    // With no callback set, the page gets an empty value.
    return onPing ? onPing(what) : Variant();
  }
  std::function<Variant(const Variant&)> onPing;
  std::vector<std::string> log;
};

// Stands in for the host's side of the control. Its fields are the switches a test sets and the
// records it reads afterwards; questions not overridden here get the answers of UIHandlerDefaults.
class Handler final : public UIHandlerDefaults {
 public:
  HRESULT ShowContextMenu(std::uint32_t, std::int32_t x, std::int32_t y, IUnknown*,
                          IDispatch* element, HRESULT& result) override {
    // The ComPtr keeps the clicked element usable after the call has returned.
    menus.push_back({x, y, ComPtr<IDispatch>(element)});
    // The decision travels in result, apart from the method's own success: S_OK means the host
    // dealt with the menu, S_FALSE leaves it to the browser.
    result = handleMenus ? com::S_OK : com::S_FALSE;
    return com::S_OK;
  }
  HRESULT GetHostInfo(std::uint32_t& flags, std::uint32_t&) override {
    flags = hostFlags;
    return com::S_OK;
  }
  HRESULT TranslateAccelerator(const win::MSG& msg, std::string_view, std::uint32_t,
                               HRESULT& result) override {
    // Compares just the key value, not the kind of message. The default of 0 leaves ordinary keys
    // to the browser.
    result = msg.wParam == consumedKey ? com::S_OK : com::S_FALSE;
    return com::S_OK;
  }
  HRESULT GetExternal(ComPtr<IDispatch>& out) override {
    out = host;
    return com::S_OK;
  }
  HRESULT TranslateUrl(std::uint32_t, std::string_view url, std::string& out) override {
    translated.emplace_back(url);
    // E_NOTIMPL leaves the URL as it is. The comparison is exact, so redirectFrom must be spelled
    // as the control passes it on.
    if (url != redirectFrom) return com::E_NOTIMPL;
    out = redirectTo;
    return com::S_OK;
  }

  struct Menu {
    std::int32_t x, y;
    ComPtr<IDispatch> element;
  };
  std::vector<Menu> menus;
  bool handleMenus = true;
  // Set it before Create, which connects the handler to the control.
  std::uint32_t hostFlags = 0x8D;
  win::WPARAM consumedKey = 0;
  std::vector<std::string> translated;
  std::string redirectFrom, redirectTo;
  ComPtr<HostObject> host = com::MakeObject<HostObject>();
};

// Logs events as "Name url" (with the frame's name for frames).
class Sink final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    // The control fires events by number, so each method is bound to the DISPID of its event as
    // well as to its name.
    static const auto table = com::DispatchTable::Build<Sink>("TestSink")
                                  .Method("BeforeNavigate2", &Sink::BeforeNavigate2, DISPID_BEFORENAVIGATE2)
                                  .Method("NavigateComplete2", &Sink::NavigateComplete2, DISPID_NAVIGATECOMPLETE2)
                                  .Method("DocumentComplete", &Sink::DocumentComplete, DISPID_DOCUMENTCOMPLETE)
                                  .Method("WindowClosing", &Sink::WindowClosing, DISPID_WINDOWCLOSING)
                                  .Method("TitleChange", &Sink::TitleChange, DISPID_TITLECHANGE)
                                  .Done();
    return table;
  }
  void BeforeNavigate2(const Variant&, const std::string& url, const Variant&, const Variant&,
                       const Variant&, const Variant&, Variant& cancel) {
    log.push_back("BeforeNavigate2 " + url);
    // The flag is left alone for other URLs, so the sink cancels only an exact match with
    // cancelUrl.
    if (url == cancelUrl) cancel = true;
  }
  void NavigateComplete2(const Variant& frame, const std::string& url) {
    log.push_back("NavigateComplete2 " + Name(frame) + url);
  }
  void DocumentComplete(const Variant& frame, const std::string& url) {
    log.push_back("DocumentComplete " + Name(frame) + url);
    // Runs inside the event, after the entry is logged, so a callback can already find its own
    // event at the end of the log.
    if (onComplete) onComplete(frame, url);
  }
  void WindowClosing(bool child, Variant& cancel) {
    log.push_back(child ? "WindowClosing child" : "WindowClosing");
    // Written on every call, so a false cancelClose also overwrites whatever the flag held before.
    cancel = cancelClose;
  }
  void TitleChange(const std::string& text) { log.push_back("TitleChange " + text); }
  static std::string Name(const Variant& frame) {
    // The static cast requires that the event's frame argument is one of the library's own
    // objects. The dynamic cast then yields null for a missing frame or another type, which gives
    // an empty prefix.
    auto* b = dynamic_cast<HeadlessBrowser*>(static_cast<com::Object*>(frame.RawDispatch()));
    // A top-level browser gets no prefix even if its window has a name. A frame named left gives
    // "[left] ".
    return b && !b->FrameName().empty() && b->Top() != b ? "[" + b->FrameName() + "] " : "";
  }
  std::vector<std::string> log;
  std::string cancelUrl;
  bool cancelClose = false;
  std::function<void(const Variant&, const std::string&)> onComplete;
};

// Provides what a test needs to host one control. Members are destroyed in reverse order, so the
// sink, handler and engine go before the desktop whose windows and clock they use.
class HeadlessTest : public ::testing::Test {
 protected:
  // Time is virtual, so a test can run many turns without waiting for them.
  win::Desktop desktop{win::DesktopOptions{.virtualClock = true}};
  HeadlessEngine engine{"/opt/benivo"};
  win::HWND container = win::NullWindow;
  ComPtr<Handler> handler = com::MakeObject<Handler>();
  ComPtr<Sink> sink = com::MakeObject<Sink>();

  void SetUp() override {
    win::WNDCLASS wc;
    wc.lpszClassName = "WebTestContainer";
    wc.lpfnWndProc = win::DefWindowProc;
    win::RegisterClass(wc);
    container = win::CreateWindowEx(0, "WebTestContainer", "", win::WS_OVERLAPPEDWINDOW, 0, 0,
                                    640, 480, win::NullWindow);
    // A fatal assertion here keeps the test body from running without a container.
    ASSERT_FALSE(win::IsNull(container));
  }

  // A control in the container with the handler and the sink, its first page loaded.
  ComPtr<IWebBrowser2> Create(std::string_view url = {}) {
    ComPtr<IWebBrowser2> b;
    EXPECT_EQ(CreateBrowserControl(container, url, b), com::S_OK);
    // The handler and sink are connected before the turn below, so they take part in finishing the
    // first load. A page set to take more turns is still loading when Create returns.
    b->SetExternalUIHandler(handler.get());
    std::uint32_t cookie = 0;
    b->Advise(sink.get(), cookie);
    engine.Turn();
    return b;
  }
  HRESULT Navigate(const ComPtr<IWebBrowser2>& b, std::string_view url, std::string_view target = {},
                   std::string_view headers = {}) {
    // Flags are 0 and post data is passed as missing. A test that needs other values there calls
    // Navigate2 itself.
    return b->Navigate2(Variant(url), Variant(std::int32_t(0)), Variant(target), Variant::Missing(),
                        Variant(headers));
  }
  static HeadlessBrowser& Headless(const ComPtr<IWebBrowser2>& b) {
    // The cast relies on the fixture's engine being current, since CreateControl makes
    // HeadlessBrowser objects.
    return *static_cast<HeadlessBrowser*>(b.get());
  }
  static ComPtr<IDispatch> Script(const ComPtr<IWebBrowser2>& b) {
    ComPtr<IDispatch> doc;
    // Asks for the current document on every call, so a navigation in between does not leave
    // callers with the former page's script.
    b->GetDocument(doc);
    ComPtr<IDispatch> script;
    doc.As<IHTMLDocument2>()->GetScript(script);
    return script;
  }
  // Calls a page function the way the host does: lookup by name, then a method call.
  static HRESULT CallPage(const ComPtr<IWebBrowser2>& b, std::string_view name,
                          std::span<Variant> args = {}, Variant* result = nullptr) {
    ComPtr<IDispatch> script = Script(b);
    DISPID id;
    HRESULT hr = script->GetIDsOfNames(name, id);
    // A function the page lacks fails here, at the lookup, and is never invoked.
    if (com::Failed(hr)) return hr;
    return script->Invoke(id, com::DISPATCH_METHOD, args, result, nullptr);
  }
};

}  // namespace web::test
