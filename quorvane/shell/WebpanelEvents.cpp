// The panel's load cycle: busy from PrepareToLoad until the panel's own top-level page has
// completed (the main page with its chrome, or the dialog's page, hidden meanwhile), and each
// loaded page's start-up protocol. A load that ends under another name than the one awaited
// still ends the wait when it is the top-level document, so a redirect cannot leave the shell
// busy for good.
#include "shell/WebpanelEvents.h"

#include "state/HostState.h"
#include "shell/Panels.h"
#include "shell/ShellFrame.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "base/TraceLogger.h"
#include "shell/WebPanel.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "web/browser.h"
#include "win/window.h"

namespace quorvane {
namespace {

void HideWindow(win::HWND window) {
  if (win::IsNull(window)) return;
  win::ShowWindow(window, win::SW_HIDE);
  win::UpdateWindow(window);
}

void HidePane(Pane pane) {
  if (WebPanel* panel = ShellPanel(pane)) HideWindow(panel->Window());
}

// The main page and its chrome come back, and the main page's redraw counter starts over.
void ShowMainPanes() {
  for (Pane pane : {Pane::TaskMenu, Pane::MainPage, Pane::TitleBar, Pane::NavigationBar})
    if (WebPanel* panel = ShellPanel(pane)) win::ShowWindow(panel->Window(), win::SW_SHOW);
  if (Panel* panel = MainPanel()) panel->ResetRedrawSuppression();
}

std::string_view LastSegment(std::string_view s) {
  auto cut = s.find_last_of("/\\");
  return cut == std::string_view::npos ? s : s.substr(cut + 1);
}

bool IsPlaceholder(std::string_view location) {
  return com::EqualsNoCase(location, WebPanel::kBlankPage) || com::EqualsNoCase(location, "about:blank");
}

// A page function called only when the page defines it; its failures are the page's own.
void CallIfDefined(com::IDispatch* script, std::string_view name, std::span<com::Variant> args = {}) {
  com::DISPID id = 0;
  if (com::Failed(script->GetIDsOfNames(name, id))) return;
  com::Variant ignored;
  script->Invoke(id, com::DISPATCH_METHOD, args, &ignored, nullptr);
}

void Broadcast(std::string_view event) {
  if (!Host().application) return;
  try {
    com::Call(Host().application, "Execute", com::Variant(std::string(event)));
  } catch (const com::ComError&) {
  }
}

}  // namespace

bool WebpanelEvents::LocationsMatch(std::string_view location, std::string_view awaited) {
  return !location.empty() && !awaited.empty() &&
         com::EqualsNoCase(LastSegment(location), LastSegment(awaited));
}

com::HRESULT WebpanelEvents::Start(com::IUnknown* eventSource, com::IDispatch* script, WebPanel* parent) {
  if (!eventSource || !script || !parent) return com::E_POINTER;
  browser_ = eventSource;
  script_ = script;
  panel_ = parent;
  auto control = browser_.As<web::IWebBrowser2>();
  if (!control) return com::E_NOINTERFACE;
  com::HRESULT hr = control->Advise(this, cookie_);
  connected_ = com::Succeeded(hr);
  return hr;
}

com::HRESULT WebpanelEvents::Stop() {
  if (!browser_) return com::E_UNEXPECTED;
  if (connected_) {
    if (auto control = browser_.As<web::IWebBrowser2>()) control->Unadvise(cookie_);
  }
  // Only the subscription ends: the sink keeps its browser and script until it goes, so a
  // second Stop finds nothing more to end and answers S_OK.
  connected_ = false;
  cookie_ = 0;
  return com::S_OK;
}

com::HRESULT WebpanelEvents::PrepareToLoad(std::string_view url) {
  if (!loadingUrl_.empty()) return com::S_FALSE;
  loadingUrl_ = std::string(url);
  TraceWrite(TRACE_PAGE, "Preparing to load '%s'", loadingUrl_.c_str());
  if (IsMainPage()) {
    // The main page and its chrome stay hidden until the new page has started up.
    HidePane(Pane::MainPage);
    if (Panel* panel = MainPanel()) {
      panel->AddRedrawSuppression();
      panel->SubPages().Clear();
    }
    for (Pane pane : {Pane::TaskMenu, Pane::TitleBar, Pane::NavigationBar}) HidePane(pane);
    Frame().SetTaskmenuVisible(true);
    PumpPendingMessages();
  } else if (panel_ && panel_ == OpenDialogPanel()) {
    HideWindow(panel_->Window());
    PumpPendingMessages();
  }
  Frame().Arrange();
  return com::S_OK;
}

bool WebpanelEvents::IsMainPage() const { return panel_ && panel_ == ShellPanel(Pane::MainPage); }

com::HRESULT WebpanelEvents::Invoke(com::DISPID id, com::WORD, std::span<com::Variant> args,
                                    com::Variant*, com::ExcepInfo*) {
  // Events arrive with their arguments in declaration order.
  if (id == web::DISPID_DOCUMENTCOMPLETE && !args.empty()) return OnDocumentComplete(args[0]);
  if (id == web::DISPID_WINDOWCLOSING && args.size() >= 2) return OnWindowClosing(args[1]);
  return com::S_OK;
}

com::HRESULT WebpanelEvents::OnWindowClosing(com::Variant& cancel) {
  // The browser never closes its own window; a named web window closes as a host window.
  if (cancel.IsByRef()) cancel.Deref() = com::Variant(true);
  if (!panel_ || panel_->GetFrameName().empty() || !Host().windows) return com::S_OK;
  try {
    com::Call(com::Call(Host().windows, "Item", com::Variant(panel_->GetFrameName())), "Close");
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

com::HRESULT WebpanelEvents::OnDocumentComplete(const com::Variant& frame) {
  if (!script_ || !panel_) return com::E_UNEXPECTED;
  auto frameBrowser = com::ComPtr<com::IDispatch>(com::DispatchOf(frame)).As<web::IWebBrowser2>();
  if (!frameBrowser) return com::E_UNEXPECTED;
  com::ComPtr<com::IDispatch> doc;
  frameBrowser->GetDocument(doc);
  auto typed = doc ? doc.As<web::IHTMLDocument2>() : nullptr;
  if (!typed) return com::E_UNEXPECTED;
  std::string location;
  typed->GetLocationHref(location);
  if (IsPlaceholder(location)) return com::S_OK;
  TraceWrite(TRACE_PAGE, "Document complete '%s'", location.c_str());
  const bool dialogOpen = !win::IsNull(OpenDialogWindow());
  WebPanel* mainPage = ShellPanel(Pane::MainPage);
  WebPanel* taskMenu = ShellPanel(Pane::TaskMenu);
  if (dialogOpen && mainPage && taskMenu && !win::IsNull(mainPage->Window()) && !win::IsNull(taskMenu->Window())) {
    // A dialog opened over a loading main page: the shell behind it must not stay blank.
    ShowMainPanes();
    if (WebPanel* status = ShellPanel(Pane::StatusBar)) status->CallScript("HideProgress");
  }
  PumpPendingMessages();

  com::ComPtr<com::IDispatch> body;
  if (!dialogOpen && com::Succeeded(typed->GetBody(body)) && body) {
    try {
      com::Put(com::Get(body, "style"), "overflow", com::Variant(std::string("auto")));
    } catch (const com::ComError&) {
    }
  }
  PumpPendingMessages();

  com::ComPtr<com::IDispatch> script;
  com::HRESULT hr = typed->GetScript(script);
  if (com::Failed(hr)) return hr;
  if (!panel_->GetFrameName().empty()) {
    com::Variant name{panel_->GetFrameName()};
    CallIfDefined(script.get(), "OnPageSetId", std::span(&name, 1));
  }
  Broadcast("*pageload");
  CallIfDefined(script.get(), "OnPageInit");
  Broadcast("*pageinit");
  PumpPendingMessages();
  CallIfDefined(script.get(), "qvml__FinalizeControls");
  TraceWrite(TRACE_PAGE, "OnPageInit completed in '%s'", location.c_str());

  // The panel's own document ends the load whatever its name; a frame only when it is the
  // page awaited.
  const bool topLevel = frameBrowser.get() == browser_.As<web::IWebBrowser2>().get();
  if (!loadingUrl_.empty() && (topLevel || LocationsMatch(location, loadingUrl_))) CompleteLoad(location);
  return com::S_OK;
}

void WebpanelEvents::CompleteLoad(const std::string& location) {
  const bool main = IsMainPage() && !win::IsNull(panel_->Window());
  Shell* shell = TheShell();
  if (main && shell) shell->ShowContextHelpAfterLoad();
  loadingUrl_.clear();
  // The panel may go while the page takes the focus or the shell navigates on.
  WebPanel* panel = panel_;
  com::ComPtr<WebpanelEvents> keep(this);
  panel->Focus();
  TraceWrite(TRACE_PAGE, "Load complete '%s'", location.c_str());
  if (main) {
    if (shell) shell->OnMainPageLoaded();
    ShowMainPanes();
    PumpPendingMessages();
  } else if (panel == OpenDialogPanel()) {
    if (shell && shell->Hooks().dialogPageLoaded) shell->Hooks().dialogPageLoaded();
    if (panel == OpenDialogPanel()) {
      win::ShowWindow(panel->Window(), win::SW_SHOW);
      win::ShowWindow(OpenDialogWindow(), win::SW_SHOWNORMAL);
    }
  }
}

}  // namespace quorvane
