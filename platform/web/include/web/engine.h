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
  // Controls made with the same non-empty `processGroup` run their pages in one page process
  // where the engine has such processes (see CreateBrowserControl).
  virtual HRESULT CreateControl(win::HWND container, std::string_view url, ComPtr<IWebBrowser2>& out,
                                std::string_view processGroup) = 0;
};

// The engine CreateBrowserControl uses; null removes it. Not owned.
void SetBrowserEngine(BrowserEngine* engine);
BrowserEngine* CurrentBrowserEngine();

// E_INVALIDARG for a window that does not exist, E_FAIL when no engine is installed (and
// the thread's error information says so), else the engine's answer.
// `processGroup`: controls of one group share a page process, which spares the start of one
// process per control. A page whose script waits in a call of the program blocks every page
// of its process until the call returns, so only controls whose pages never wait for each
// other (for a load, a print or a picture) belong together; empty: a process of its own.
HRESULT CreateBrowserControl(win::HWND container, std::string_view url,
                             ComPtr<IWebBrowser2>& out, std::string_view processGroup = {});

}  // namespace web
