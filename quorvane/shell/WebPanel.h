// The host's wrapper around one hosted browser control: every pane, dialog and window page
// lives in one. It makes the container window and the control through the browser layer,
// navigates with the framework's user agent, calls page functions by name, waits for loads,
// asks the page for consent to leave, and prints and copies. Not an automation object.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "com/object.h"
#include "win/types.h"

namespace web {
class IWebBrowser2;
}

namespace quorvane {

class WebpanelEvents;

class WebPanel {
 public:
  static constexpr std::string_view kWindowClass = "QUORVANEWebPanelClass";
  static constexpr std::string_view kBlankPage = "res://qvapui.dll/blank";
  static constexpr std::string_view kUserAgentHeader = "User-Agent: Quorvane/1.12";

  WebPanel();
  ~WebPanel();
  WebPanel(const WebPanel&) = delete;
  WebPanel& operator=(const WebPanel&) = delete;

  // `url` empty: the blank page. A panel with events loads its first page through Navigate.
  // Panels of one `processGroup` share a page process (web::CreateBrowserControl says which
  // pages may).
  com::HRESULT Create(std::string_view url, win::HWND parent, com::IDispatch* handler,
                      bool withEvents, std::string_view frameName = {}, std::string_view processGroup = {});
  // S_FALSE while a load of a panel with events is pending: nothing is navigated.
  com::HRESULT Navigate(std::string_view url, std::string_view targetFrame = {});
  com::HRESULT Reload();
  // DISP_E_UNKNOWNNAME for a page without the function, a script error code when it raised.
  com::HRESULT CallScript(std::string_view name, std::span<com::Variant> args = {});
  com::HRESULT CallScript(std::string_view name, std::span<com::Variant> args, com::Variant& result);
  com::HRESULT GetScript(com::ComPtr<com::IDispatch>& out) const;
  com::HRESULT GetDocument(com::ComPtr<com::IDispatch>& out) const;
  const std::string& GetFrameName() const { return frameName_; }
  const std::string& Url() const { return url_; }
  // A browser with no document window of the layer (it shows its page in its in-place window)
  // has nothing to focus: the control itself takes its window's keyboard when nothing there
  // has it or another control has it.
  com::HRESULT Focus();
  com::HRESULT Blur();
  bool IsBusy() const;
  // Whether a script of the page has called the program and may still be running: pages whose
  // scripts run apart from the program's thread can be between two calls of one script when
  // the program's loop turns.
  bool ScriptRunning() const;
  // Whether the page asked for has finished loading: not busy, and the browser's document
  // complete (a pane without load events is never busy, yet its first page may be on its way).
  bool HasLoaded() const;
  // `timeout` -1 (or below 10 ms): until idle. With `pump` the queued messages are dispatched
  // between the waits through the shell's pre-translation (PumpPendingMessages).
  com::HRESULT WaitUntilIdle(std::int32_t timeout, bool& timedOut, bool pump);
  // Always S_OK; a page without OnPageNavigateAway allows, one that raises refuses.
  com::HRESULT CanNavigateAway(std::string_view url, bool& allowed);
  // True when the key must not be dispatched further.
  bool TranslateKey(const win::MSG& msg);
  com::HRESULT Print(std::string_view header, std::string_view footer, bool preview);
  com::HRESULT CopySelection(bool asText);
  bool GetHandleEnterKey() const { return handleEnterKey_; }
  void SetHandleEnterKey(bool on) { handleEnterKey_ = on; }
  // S_FALSE (everything kept) while a load is still pending after the wait (ten seconds
  // unless the caller cannot wait that long).
  com::HRESULT Destroy(std::int32_t waitMs = 10000);
  // How long the shell's panes, going at the end, let their pages finish loading.
  static constexpr std::int32_t kClosingWaitMs = 200;
  // The pending load no longer holds the panel busy (see WebpanelEvents::AbandonLoad).
  void AbandonLoad();
  // Drops the browser, the sink and the window now, even while a page still loads: for a
  // window that is already going and cannot wait for the load.
  void Discard() { Release(); }

  win::HWND Window() const { return window_; }
  web::IWebBrowser2* Browser() const { return browser_.get(); }
  WebpanelEvents* Events() const { return events_.get(); }

 private:
  void FindDocumentWindow();
  // Drops the browser, the sink and the window whatever the load's state.
  void Release();

  win::HWND window_ = win::NullWindow;
  com::ComPtr<web::IWebBrowser2> browser_;
  com::ComPtr<WebpanelEvents> events_;
  std::string url_, frameName_;
  win::HWND viewWindow_ = win::NullWindow, viewChildWindow_ = win::NullWindow,
            documentWindow_ = win::NullWindow;
  bool handleEnterKey_ = true;
};

}  // namespace quorvane
