// What the module's page tests in a real browser share (header-only): the module's pages served
// under res://<host>/, the application double handed to the pages as window.external, the
// double's methods as the page's bridge calls them, and a script text run in the page.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "com/late.h"
#include "testing/fake.h"
#include "web/browser.h"
#include "web/engine.h"
#include "web/resources.h"
#include "web/ui_handler_defaults.h"
#include "win/window.h"

namespace donors::module::testpages {

using com::Variant;
using testing_support::Fake;

// A method of a double as the page's bridge meets it: the bridge reads a member of an object
// without a member table with no arguments first, and calls what it reads. That read answers
// this object, whose default member runs the method with the page's arguments.
class Bound final : public com::Object {
 public:
  explicit Bound(Fake::Fn fn) : fn_(std::move(fn)) {}

 protected:
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD, std::span<Variant> args, Variant* result,
                             com::ExcepInfo*) override {
    if (id != com::DISPID_VALUE) return com::DISP_E_MEMBERNOTFOUND;
    Variant v = fn_(args);
    if (result) *result = std::move(v);
    return com::S_OK;
  }

 private:
  Fake::Fn fn_;
};

// A method the page calls with arguments (the program's own calls always bring theirs).
template <class F>
Fake::Fn WithArgs(F f) {
  Fake::Fn fn = [f](std::span<Variant> a) { return Variant(f(a)); };
  return [fn](std::span<Variant> a) { return a.empty() ? Variant(com::MakeObject<Bound>(fn)) : fn(a); };
}
// A method the page calls without arguments.
template <class F>
Fake::Fn PageCall(F f) {
  Fake::Fn fn = [f](std::span<Variant> a) { return Variant(f(a)); };
  return [fn](std::span<Variant>) { return Variant(com::MakeObject<Bound>(fn)); };
}

// The pages and the files they load of `folders`, served as res://<host>/<name>.
inline void ServePages(const std::string& host, std::initializer_list<const char*> folders) {
  for (const char* folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string(), ext = entry.path().extension().string();
      if (ext != ".htm" && ext != ".js" && ext != ".css") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      web::ResourceRegistry::Global().Register(host, name, text.str(), ext == ".js" ? "js" : ext == ".css" ? "css" : "HTML");
    }
  }
}

// The browser's handler that hands the pages the application double.
class Handler final : public web::UIHandlerDefaults {
 public:
  explicit Handler(Variant app) : app_(std::move(app)) {}
  com::HRESULT GetExternal(com::ComPtr<com::IDispatch>& out) override {
    out = app_.RawDispatch();
    return com::S_OK;
  }

 private:
  Variant app_;
};

// A top window of the class `name` (820 × 560) with a browser in it whose pages get `app` as
// window.external; false when the browser could not be made.
inline bool OpenBrowserWindow(const char* name, Variant app, win::HWND& top, com::ComPtr<web::IWebBrowser2>& browser,
                              com::ComPtr<Handler>& handler) {
  win::WNDCLASS wc;
  wc.lpszClassName = name;
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  top = win::CreateWindowEx(0, name, name, win::WS_OVERLAPPEDWINDOW, 40, 40, 820, 560, win::NullWindow);
  win::ShowWindow(top, win::SW_SHOWNORMAL);
  if (web::CreateBrowserControl(top, "", browser) != com::S_OK) return false;
  handler = com::MakeObject<Handler>(std::move(app));
  browser->SetExternalUIHandler(handler.get());
  return true;
}

// Runs `code` in the page (a script text evaluated by the page's own `eval`): its value as
// text, "error: …" when it failed, empty without a page.
inline std::string RunInPage(web::IWebBrowser2* browser, const std::string& code) {
  com::ComPtr<com::IDispatch> doc;
  if (browser->GetDocument(doc) != com::S_OK || !doc) return {};
  com::ComPtr<web::IHTMLDocument> html = doc.As<web::IHTMLDocument>();
  com::ComPtr<com::IDispatch> script;
  if (!html || html->GetScript(script) != com::S_OK) return {};
  std::vector<Variant> args{Variant(code)};
  try {
    return com::InvokeByName(script.get(), "eval", com::DISPATCH_METHOD, std::span<Variant>(args)).ToDisplayString();
  } catch (const com::ComError& e) {
    return std::string("error: ") + e.what();
  }
}

}  // namespace donors::module::testpages
