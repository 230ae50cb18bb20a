// The browser panel: its container window, the control made through the browser layer, and
// the operations the shell, dialogs and windows use on their pages.
#include "shell/WebPanel.h"

#include <array>

#include "base/BusyGate.h"
#include "state/HostState.h"
#include "shell/KeyEvent.h"
#include "shell/ShellFrame.h"
#include "shell/ShellRun.h"
#include "shell/WebpanelEvents.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "web/browser.h"
#include "web/engine.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane {
namespace {

// Handed to the browser's print preview command by Print; plain printing does not use it.
constexpr std::string_view kPrintTemplate = "res://qvapui.dll/printpreview";

// Once per desktop (tests make several in a process).
void RegisterPanelClass() {
  // A class can be registered only once under a name, so a successful lookup means there is
  // nothing left to do.
  win::WNDCLASS wc;
  if (win::GetClassInfo(WebPanel::kWindowClass, wc)) return;
  wc.style = win::CS_HREDRAW | win::CS_VREDRAW | win::CS_DBLCLKS;
  wc.lpfnWndProc = win::DefWindowProc;
  wc.hbrBackground = win::COLOR_WINDOW + 1;
  wc.lpszClassName = std::string(WebPanel::kWindowClass);
  win::RegisterClass(wc);
}

// Keys the browser gets without Control: moving through and editing the page.
bool ForwardedWithoutControl(win::WPARAM key) {
  // This list matters only while Control is up; TranslateKey forwards any key when Control is
  // down.
  switch (key) {
    case win::VK_TAB: case win::VK_SPACE: case 0x21 /* Page Up */: case 0x22 /* Page Down */:
    case win::VK_DELETE:
      return true;
    default:
      return false;
  }
}

// The rich-text editor and the grid take their own keys.
bool OwnsItsKeys(win::HWND hwnd) {
  // Only the start of the class name is compared, so names that differ in their endings match too.
  std::string cls = win::GetClassName(hwnd);
  return cls.starts_with("Ter13Class") || cls.starts_with("SGGrid.CtlWin.");
}

// Dispatches the queued messages through the shell's pre-translation, as every wait of a
// panel does; before the shell frame exists there is nothing to pre-translate.
void PumpQueued() {
  if (Host().frame) PumpPendingMessages();
  else DispatchQueuedPlain();
}

}  // namespace

WebPanel::WebPanel() = default;

// A load still pending does not keep the panel: the sink calls back into it, and the sink and
// the browser hold each other until the sink is stopped. The panel goes at once, so no page
// that never finishes loading holds whoever drops it.
WebPanel::~WebPanel() { Release(); }

// The steps build on each other: window, control, frame name, event sink, first navigation, then
// the view's windows. A failure returns at once and keeps what was already made; Release, at the
// latest from the destructor, takes it down.
com::HRESULT WebPanel::Create(std::string_view url, win::HWND parent, com::IDispatch* handler,
                              bool withEvents, std::string_view frameName, std::string_view processGroup) {
  if (!handler) return com::E_POINTER;
  url_ = std::string(url);
  RegisterPanelClass();
  window_ = win::CreateWindowEx(0, kWindowClass, "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 0, 0, parent);
  if (win::IsNull(window_)) return com::E_FAIL;

  // A panel with events starts on the blank page, because the sink must be connected before the
  // real page loads or its completion would be missed. The sink ignores the completion of the
  // blank page itself.
  std::string first = withEvents || url.empty() ? std::string(kBlankPage) : std::string(url);
  com::ComPtr<web::IWebBrowser2> control;
  com::HRESULT hr = web::CreateBrowserControl(window_, first, control, processGroup);
  if (com::Failed(hr)) return hr;
  // The handler interface is optional: a handler without it is simply not set.
  if (auto ui = com::ComPtr<com::IDispatch>(handler).As<web::IDocHostUIHandlerDispatch>())
    control->SetExternalUIHandler(ui.get());
  // Must be set before the frame name and the sink are dealt with, since GetDocument and GetScript
  // read it.
  browser_ = control;
  browser_->PutToolBar(false);
  browser_->PutAddressBar(false);
  browser_->PutStatusBar(false);
  browser_->PutMenuBar(false);

  if (!frameName.empty()) {
    com::ComPtr<com::IDispatch> doc;
    hr = GetDocument(doc);
    if (com::Failed(hr)) return hr;
    try {
      com::Put(com::Get(doc, "parentWindow"), "name", com::Variant(std::string(frameName)));
    } catch (const com::ComError& e) {
      return e.hr();
    }
    // Stored only once the page's window has taken the name, so GetFrameName stays empty if that
    // failed.
    frameName_ = std::string(frameName);
  }

  if (withEvents) {
    com::ComPtr<com::IDispatch> script;
    hr = GetScript(script);
    if (com::Failed(hr)) return hr;
    events_ = com::MakeObject<WebpanelEvents>();
    // The sink keeps a plain pointer to this panel, so it has to be stopped before the panel goes.
    // Release does that.
    hr = events_->Start(browser_.get(), script.get(), this);
    if (com::Failed(hr)) return hr;
    if (!url.empty()) {
      PumpQueued();
      // A failure here does not return at once: the view's windows are still looked up below, and
      // this result is returned at the end.
      hr = Navigate(url, {});
    }
  }

  browser_->GetInPlaceWindow(viewWindow_);
  viewChildWindow_ = !win::IsNull(viewWindow_) ? win::GetWindow(viewWindow_, win::GW_CHILD) : win::NullWindow;
  FindDocumentWindow();
  return hr;
}

// The document window may not exist yet when Create ends, so Focus looks again each time. Once
// found, the handle is kept until Release.
void WebPanel::FindDocumentWindow() {
  if (win::IsNull(documentWindow_) && !win::IsNull(viewChildWindow_))
    documentWindow_ = win::GetWindow(viewChildWindow_, win::GW_CHILD);
}

com::HRESULT WebPanel::Navigate(std::string_view url, std::string_view targetFrame) {
  if (events_) {
    com::HRESULT hr = events_->PrepareToLoad(url);
    // Compared with S_OK rather than tested with Failed, because S_FALSE is a success code and
    // means that another load is pending. In that case url_ keeps the address of the earlier load.
    if (hr != com::S_OK) return hr;
  }
  url_ = std::string(url);
  if (!browser_) return com::E_UNEXPECTED;
  return browser_->Navigate2(com::Variant(url_), com::Variant(std::int32_t{0}),
                             com::Variant(std::string(targetFrame)), com::Variant::Missing(),
                             com::Variant(std::string(kUserAgentHeader)));
}

com::HRESULT WebPanel::Reload() {
  if (url_.empty()) return com::S_FALSE;
  // A copy, because Navigate takes a view and assigns url_ itself, and preparing the load can
  // dispatch messages before that happens.
  std::string url = url_;
  return Navigate(url, {});
}

com::HRESULT WebPanel::GetDocument(com::ComPtr<com::IDispatch>& out) const {
  if (!browser_) return com::E_UNEXPECTED;
  return browser_->GetDocument(out);
}

com::HRESULT WebPanel::GetScript(com::ComPtr<com::IDispatch>& out) const {
  com::ComPtr<com::IDispatch> doc;
  com::HRESULT hr = GetDocument(doc);
  if (com::Failed(hr)) return hr;
  auto typed = doc ? doc.As<web::IHTMLDocument>() : nullptr;
  // Covers both a browser with no document yet and a document of another kind, which has no script
  // object.
  if (!typed) return com::E_UNEXPECTED;
  return typed->GetScript(out);
}

// The name is looked up on every call because the ids belong to the page now loaded. A page
// without the function fails at the lookup, which callers treat as normal for optional functions.
com::HRESULT WebPanel::CallScript(std::string_view name, std::span<com::Variant> args,
                                  com::Variant& result) {
  com::ComPtr<com::IDispatch> script;
  com::HRESULT hr = GetScript(script);
  if (com::Failed(hr)) return hr;
  com::DISPID id = 0;
  hr = script->GetIDsOfNames(name, id);
  if (com::Failed(hr)) return hr;
  return script->Invoke(id, com::DISPATCH_METHOD, args, &result, nullptr);
}

com::HRESULT WebPanel::CallScript(std::string_view name, std::span<com::Variant> args) {
  com::Variant ignored;
  return CallScript(name, args, ignored);
}

com::HRESULT WebPanel::Focus() {
  FindDocumentWindow();
  // Without a document window the control takes the keyboard itself: otherwise the toolbar
  // whose button loaded the main page, or nobody after a dialog closed, keeps it.
  if (win::IsNull(documentWindow_)) {
    if (browser_) browser_->TakeKeyboardFromOtherControls();
    return com::S_OK;
  }
  // A panel with events gets the messages of a left click at the document's top left corner (the
  // zero position), with the focus set between activation and click. The button-up follows
  // directly so that the page is not left with the button pressed.
  if (events_) {
    win::SendMessage(documentWindow_, win::WM_MOUSEACTIVATE,
                     win::HandleValue(Frame().ShellWindow()),
                     win::MAKELPARAM(static_cast<int>(win::HTCLIENT), win::WM_LBUTTONDOWN));
    win::SetFocus(documentWindow_);
    win::SendMessage(documentWindow_, win::WM_LBUTTONDOWN, 1 /* left button */, 0);
    win::SendMessage(documentWindow_, win::WM_LBUTTONUP, 0, 0);
    return com::S_OK;
  }
  // A panel without events gets the plain focus, and the result is the one from the page's own
  // function.
  win::SetFocus(documentWindow_);
  return CallScript("OnPageFocus");
}

// Only a notice to the page: one without the function, or one that raises in it, does not stop the
// caller.
com::HRESULT WebPanel::Blur() {
  CallScript("OnPageBlur");
  return com::S_OK;
}

bool WebPanel::IsBusy() const { return events_ && events_->IsLoaded() == com::S_FALSE; }

bool WebPanel::ScriptRunning() const { return browser_ && browser_->ScriptRunning(); }

// The order of the tests matters: browser_ is checked before its state is asked for, and a failed
// query counts as not loaded.
bool WebPanel::HasLoaded() const {
  web::ReadyState state = web::ReadyState::Uninitialized;
  return !IsBusy() && browser_ && com::Succeeded(browser_->GetReadyState(state)) &&
         state == web::ReadyState::Complete;
}

com::HRESULT WebPanel::WaitUntilIdle(std::int32_t timeout, bool& timedOut, bool pump) {
  timedOut = false;
  // Each round sleeps 10 ms, so 10000 gives 1000 rounds and 25 gives 2; anything below 10, such as
  // -1, gives -1, which means no limit. Time spent dispatching messages is not counted, so the
  // wait can last longer than the timeout.
  const std::int32_t rounds = timeout < 10 ? -1 : timeout / 10;
  for (std::int32_t round = 0; IsBusy(); ++round) {
    if (rounds >= 0 && round >= rounds) {
      timedOut = true;
      break;
    }
    if (pump) PumpQueued();
    // Dispatching may just have finished the load; asking again saves one more sleep.
    if (!IsBusy()) break;
    win::Sleep(10);
  }
  return com::S_OK;
}

com::HRESULT WebPanel::CanNavigateAway(std::string_view url, bool& allowed) {
  allowed = true;
  com::Variant answer;
  // The page writes its answer into the second argument, which refers to the variable above. The
  // function's return value is not used.
  std::array<com::Variant, 2> args{com::Variant(std::string(url)), com::Variant::ByRef(answer)};
  com::HRESULT hr = CallScript("OnPageNavigateAway", args);
  // Only an error raised by the page's script refuses. Any other failure, such as a missing
  // function, leaves the initial consent in place.
  if (IsScriptReportedError(hr)) {
    allowed = false;
  } else if (com::Succeeded(hr)) {
    try {
      allowed = answer.ToBool();
    } catch (const com::ComError&) {
      allowed = false;  // an answer that is no yes or no does not consent
    }
  }
  return com::S_OK;
}

// Returns true only when the page cancelled a key press. On the other paths the caller dispatches
// the message as usual, even after a page function was called for it.
bool WebPanel::TranslateKey(const win::MSG& msg) {
  const bool down = msg.message == win::WM_KEYDOWN && !win::IsNull(window_);
  if (!down && msg.message != win::WM_KEYUP) return false;
  // The panel's own window counts: a browser whose in-place window is its container sends
  // its keys from there.
  if (IsBusy() || win::IsNull(window_) || (msg.hwnd != window_ && !win::IsChild(window_, msg.hwnd))) return false;

  if (down) {
    // The page sees the key first; one it cancels goes no further.
    auto event = com::MakeObject<KeyEvent>(msg);
    com::Variant arg{com::ComPtr<com::IDispatch>(event)};
    if (com::Succeeded(CallScript("OnPageKeydown", std::span(&arg, 1))) && event->Canceled()) return true;
  }

  // GetKeyState sets the high bit while the key is held, which makes the value negative.
  const bool control = win::GetKeyState(win::VK_CONTROL) < 0;
  // The address of the message is passed along, which works because SendMessage returns only after
  // the message has been handled.
  if (!OwnsItsKeys(msg.hwnd) && (control || ForwardedWithoutControl(msg.wParam)))
    win::SendMessage(window_, win::WM_FORWARDMSG, 0, reinterpret_cast<win::LPARAM>(&msg));

  // With the flag off, Enter is not announced to the page, but Escape still is.
  if (handleEnterKey_) {
    if (!down) return false;
    if (msg.wParam == win::VK_RETURN) {
      CallScript("OnPageEnter");
      return false;
    }
  }
  if (down && msg.wParam == win::VK_ESCAPE) CallScript("OnPageEscape");
  return false;
}

com::HRESULT WebPanel::Print(std::string_view header, std::string_view footer, bool preview) {
  if (!browser_) return com::E_UNEXPECTED;
  if (preview) {
    com::ComPtr<com::IDispatch> doc;
    com::HRESULT hr = GetDocument(doc);
    if (com::Failed(hr)) return hr;
    // The preview command below takes only the template, so the texts travel in the document's
    // title. Footer "A" and header "B" give "preview_footer=A; preview_header=B".
    if (auto typed = doc ? doc.As<web::IHTMLDocument2>() : nullptr)
      typed->PutTitle("preview_footer=" + std::string(footer) + "; preview_header=" + std::string(header));
    PumpQueued();
    auto target = browser_.As<web::IOleCommandTarget>();
    if (!target) return com::E_NOINTERFACE;
    com::Variant templ{std::string(kPrintTemplate)};
    return target->Exec(&web::CGID_MSHTML, web::IDM_PRINTPREVIEW, web::OLECMDEXECOPT_PROMPTUSER, &templ, nullptr);
  }
  // An empty header or footer is sent as a single space, so the array's first two elements are
  // never empty strings.
  auto orSpace = [](std::string_view s) { return com::Variant(s.empty() ? std::string(" ") : std::string(s)); };
  com::Variant parts{com::SafeArray::FromVector({orSpace(header), orSpace(footer), com::Variant()})};
  return browser_->ExecWB(web::OLECMDID_PRINT, web::OLECMDEXECOPT_DODEFAULT, &parts, nullptr);
}

com::HRESULT WebPanel::CopySelection(bool asText) {
  com::Variant selection;
  // The selection is fetched and converted before the clipboard is opened, so a page that fails
  // here leaves the clipboard's content alone.
  com::HRESULT hr = CallScript(asText ? "GetSelectedText" : "GetSelectedHTML", {}, selection);
  if (com::Failed(hr)) return hr;
  std::string text;
  try {
    // CF_TEXT holds text in a single-byte code page, not UTF-8.
    text = com::Utf8ToCp1252(selection.ToString());
  } catch (const com::ComError& e) {
    return e.hr();
  }
  if (!win::OpenClipboard(window_)) return com::E_UNEXPECTED;
  win::EmptyClipboard();
  hr = win::SetClipboardData(win::CF_TEXT, std::move(text)) ? com::S_OK : com::E_FAIL;
  // Reached whether or not the data was set: while the clipboard stays open, no other program can
  // use it.
  win::CloseClipboard();
  return hr;
}

void WebPanel::AbandonLoad() {
  if (events_) events_->AbandonLoad();
}

// After the wait the panel is asked again whether it is busy, so the timeout flag is not needed.
// As in WaitUntilIdle, a wait below 10 ms has no limit. After S_FALSE the panel still works and
// Destroy can be called again.
com::HRESULT WebPanel::Destroy(std::int32_t waitMs) {
  bool timedOut = false;
  WaitUntilIdle(waitMs, timedOut, true);
  if (IsBusy()) return com::S_FALSE;
  Release();
  return com::S_OK;
}

// Shared by the destructor, Destroy and Discard. Each step tests what it drops and clears it, so a
// second call finds nothing to do.
void WebPanel::Release() {
  browser_.reset();
  if (events_) {
    // The sink holds its own reference to the browser, so it can still end its subscription
    // although browser_ is already empty. Letting go of the sink without this would leave it
    // connected, with a pointer to a panel that is going.
    events_->Stop();
    events_.reset();
  }
  // The parent may have destroyed this child window already, so the handle is checked before use.
  if (!win::IsNull(window_) && win::IsWindow(window_)) win::DestroyWindow(window_);
  window_ = viewWindow_ = viewChildWindow_ = documentWindow_ = win::NullWindow;
}

}  // namespace quorvane
