// The installed browser engine and control creation through it.
#include "web/engine.h"

#include <atomic>

#include "com/error.h"
#include "win/window.h"

namespace web {
namespace {
std::atomic<BrowserEngine*> g_engine{nullptr};
}

void SetBrowserEngine(BrowserEngine* engine) { g_engine.store(engine); }
BrowserEngine* CurrentBrowserEngine() { return g_engine.load(); }

HRESULT CreateBrowserControl(win::HWND container, std::string_view url,
                             ComPtr<IWebBrowser2>& out, std::string_view processGroup) {
  // The result is cleared before the checks, so each failing return below leaves the caller with a
  // null control, not one from an earlier call.
  out.reset();
  if (!win::IsWindow(container)) return com::E_INVALIDARG;
  BrowserEngine* engine = CurrentBrowserEngine();
  if (!engine) {
    // Both early returns carry a code, but this one adds error info.
    com::SetErrorInfo({com::E_FAIL, "web", "No browser engine is installed."});
    return com::E_FAIL;
  }
  return engine->CreateControl(container, url, out, processGroup);
}

}  // namespace web
