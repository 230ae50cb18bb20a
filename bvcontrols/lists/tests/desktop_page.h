// The page fixture of the control library's desktop tests (label gui, a private Xvfb): one
// page in a real window on the desktop back end, served from res:, the library's controls
// registered, and window.external the host double with the values a test hands its page by
// name. `Call`/`Text` run the page's functions; `Save` keeps a picture of the window in the
// test's artefacts folder (BV_BVCONTROLS_ARTEFACTS).
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bvcontrols/ListControls.h"
#include "com/late.h"
#include "com/registry.h"
#include "fakes.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "gtk/web_panel.h"
#include "web/browser.h"
#include "web/engine.h"
#include "web/resources.h"
#include "web/ui_handler_defaults.h"
#include "win/desktop.h"
#include "win/window.h"

namespace bvcontrols::test {

// window.external: the host double's application object, the extra values a test hands its
// page by name, and CreateObject through the class registry.
class External final : public com::Object {
 public:
  External(Host& host, std::vector<std::pair<std::string, Variant>> extras) : host_(host), extras_(std::move(extras)) {}
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    for (std::size_t i = 0; i < extras_.size(); ++i)
      if (com::EqualsNoCase(name, extras_[i].first)) {
        id = 500 + static_cast<com::DISPID>(i);
        return com::S_OK;
      }
    if (com::EqualsNoCase(name, "App")) {
      id = 499;
      return com::S_OK;
    }
    return host_.app->GetIDsOfNames(name, id);
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<Variant> args, Variant* result,
                             com::ExcepInfo* excep) override {
    if (id == 499) {
      if (result) *result = Variant(static_cast<com::IDispatch*>(this));
      return com::S_OK;
    }
    if (id >= 500 && id < 500 + static_cast<com::DISPID>(extras_.size())) {
      if (result) *result = extras_[static_cast<std::size_t>(id - 500)].second;
      return com::S_OK;
    }
    return host_.app->Invoke(id, flags, args, result, excep);
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<External>("External")
        .Method("CreateObject", &External::CreateObject).Done();
    return table;
  }
  com::ComPtr<com::IDispatch> CreateObject(const std::string& progId) {
    return com::ClassRegistry::Instance().CreateObject(progId);
  }

 private:
  Host& host_;
  std::vector<std::pair<std::string, Variant>> extras_;
};

class Handler final : public web::UIHandlerDefaults {
 public:
  explicit Handler(com::ComPtr<External> e) : external(std::move(e)) {}
  com::HRESULT GetExternal(com::ComPtr<com::IDispatch>& out) override {
    out = external;
    return com::S_OK;
  }
  com::ComPtr<External> external;
};

// One page in a real window: the library registered, the page served from res:, and
// window.external the host double with the values the test hands the page.
class DesktopPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk::InstallDesktopBackEnd());
    static const bool registered = [] {
      RegisterSharedControls(com::ClassRegistry::Instance());
      RegisterListControls(com::ClassRegistry::Instance());
      return true;
    }();
    (void)registered;
    host.app->Set("CacheDir", Variant(std::string(BV_BVCONTROLS_APP_DIR) + "/Cache"));
    std::filesystem::create_directories(BV_BVCONTROLS_ARTEFACTS);
  }
  void TearDown() override {
    browser = nullptr;
    if (win::IsWindow(top)) win::DestroyWindow(top);
    gtk::UninstallDesktopBackEnd();
  }
  void Open(const char* name, const char* page, std::vector<std::pair<std::string, Variant>> extras) {
    web::ResourceRegistry::Global().Register("bvcontrolstest", name, page);
    win::WNDCLASS wc;
    wc.lpszClassName = "BvcontrolsDesktopTest";
    wc.lpfnWndProc = win::DefWindowProc;
    win::RegisterClass(wc);
    top = win::CreateWindowEx(0, "BvcontrolsDesktopTest", name, win::WS_OVERLAPPEDWINDOW, 40, 40, 760, 520, win::NullWindow);
    win::ShowWindow(top, win::SW_SHOWNORMAL);
    ASSERT_EQ(web::CreateBrowserControl(top, "", browser), com::S_OK);
    handler = com::MakeObject<Handler>(com::MakeObject<External>(host, std::move(extras)));
    browser->SetExternalUIHandler(handler.get());
    ASSERT_EQ(browser->Navigate2(Variant(std::string("res://bvcontrolstest/") + name), Variant::Missing(), Variant::Missing(),
                                 Variant::Missing(), Variant::Missing()),
              com::S_OK);
  }
  Variant Call(const std::string& name, Variant arg = Variant::Missing()) {
    com::ComPtr<com::IDispatch> doc;
    if (browser->GetDocument(doc) != com::S_OK || !doc) return {};
    com::ComPtr<web::IHTMLDocument> html = doc.As<web::IHTMLDocument>();
    com::ComPtr<com::IDispatch> script;
    if (!html || html->GetScript(script) != com::S_OK) return {};
    try {
      return arg.IsMissing() ? com::Call(script, name) : com::Call(script, name, arg);
    } catch (const com::ComError&) {
      return {};
    }
  }
  std::string Text(const std::string& name, Variant arg = Variant::Missing()) { return Call(name, arg).ToDisplayString(); }
  void Save(const char* name) {
    gtk::RunUntil([] { return false; }, 400);  // let the page paint
    gtk::SaveWindowPng(GTK_WIDGET(gtk::DesktopWindowOf(top)), std::string(BV_BVCONTROLS_ARTEFACTS) + "/" + name);
  }

  // The control's view: the web view among the test window's widgets.
  GtkWidget* PageView() {
    std::vector<GtkWidget*> open{GTK_WIDGET(gtk::DesktopWindowOf(top))};
    while (!open.empty()) {
      GtkWidget* w = open.back();
      open.pop_back();
      if (std::string(G_OBJECT_TYPE_NAME(w)) == "WebKitWebView") return w;
      if (!GTK_IS_CONTAINER(w)) continue;
      GList* children = gtk_container_get_children(GTK_CONTAINER(w));
      for (GList* c = children; c; c = c->next) open.push_back(GTK_WIDGET(c->data));
      g_list_free(children);
    }
    return nullptr;
  }

  win::Desktop desktop;
  Host host;
  win::HWND top{};
  com::ComPtr<web::IWebBrowser2> browser;
  com::ComPtr<Handler> handler;
};

}  // namespace bvcontrols::test
