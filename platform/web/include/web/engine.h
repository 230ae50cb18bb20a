// The browser engine in use: what creates a control in a window of the window layer. The
// headless engine (headless.h) serves tests; the desktop back end installs the real one. The
// host creates every control through CreateBrowserControl.
#pragma once

#include <string_view>

#include "web/browser.h"

namespace web {

class BrowserEngine {
 public:
  virtual ~BrowserEngine() = default;
  // A control filling `container`, attached to it (the container then sizes the control with
  // itself and hands WM_FORWARDMSG to TranslateAccelerator), loading `url` as its first page.
  virtual HRESULT CreateControl(win::HWND container, std::string_view url,
                                ComPtr<IWebBrowser2>& out) = 0;
};

// The engine CreateBrowserControl uses; null removes it. Not owned.
void SetBrowserEngine(BrowserEngine* engine);
BrowserEngine* CurrentBrowserEngine();

// E_INVALIDARG for a window that does not exist, E_FAIL when no engine is installed (and
// the thread's error information says so), else the engine's answer.
HRESULT CreateBrowserControl(win::HWND container, std::string_view url,
                             ComPtr<IWebBrowser2>& out);

}  // namespace web
