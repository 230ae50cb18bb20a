// The panel, sub-page and user panel members over the shell's panes.
#include "shell/Panels.h"

#include <array>

#include "model/CreateHostObject.h"
#include "base/ArgConvert.h"
#include "state/HostState.h"
#include "shell/ShellFrame.h"
#include "shell/ShellRun.h"
#include "shell/WebPanel.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "web/browser.h"
#include "web/headless.h"
#include "win/queue.h"
#include "win/window.h"

namespace quorvane {
namespace {

constexpr std::string_view kStopText = "__quorvane_stop";

WebPanel* MainPage() { return ShellPanel(Pane::MainPage); }

com::WithStatus<com::ComPtr<com::IDispatch>> ScriptOf(Pane pane) {
  WebPanel* panel = ShellPanel(pane);
  if (!panel) return {com::E_UNEXPECTED, {}};
  com::ComPtr<com::IDispatch> script;
  com::HRESULT hr = panel->GetScript(script);
  return {hr, script};
}

void CallIn(Pane pane, std::string_view function) {
  if (WebPanel* panel = ShellPanel(pane)) panel->CallScript(function);
}

// The main page's body, or E_UNEXPECTED without the page's window.
com::HRESULT MainBody(com::ComPtr<com::IDispatch>& body) {
  WebPanel* page = MainPage();
  if (!page || win::IsNull(page->Window())) return com::E_UNEXPECTED;
  com::ComPtr<com::IDispatch> doc;
  com::HRESULT hr = page->GetDocument(doc);
  if (com::Failed(hr)) return hr;
  auto typed = doc ? doc.As<web::IHTMLDocument2>() : nullptr;
  if (!typed) return com::E_UNEXPECTED;
  hr = typed->GetBody(body);
  if (com::Succeeded(hr) && !body) hr = com::E_UNEXPECTED;
  return hr;
}

com::WithStatus<std::int32_t> BodyInteger(std::string_view name) {
  com::ComPtr<com::IDispatch> body;
  com::HRESULT hr = MainBody(body);
  if (com::Failed(hr)) return {hr, 0};
  try {
    return {com::S_OK, com::Get(body, name).ToInt32()};
  } catch (const com::ComError& e) {
    return {e.hr(), 0};
  }
}

}  // namespace

Panel* MainPanel() { return Host().panel.get(); }

// ---- sub-pages ----

const com::DispatchTable& SubPanel::Table() const {
  static const auto table = com::DispatchTable::Build<SubPanel>("QuorvaneSubPanel")
      .Get("Document", &SubPanel::Document)
      .Put("Document", &SubPanel::SetDocument)
      .PutRef("Document", &SubPanel::SetDocument)
      .Done();
  return table;
}

const com::DispatchTable& SubPanels::Table() const {
  static const auto table = com::DispatchTable::Build<SubPanels>("QuorvaneSubPanels")
      .Get("Count", &SubPanels::Count)
      .Method("Add", &SubPanels::Add)
      .Method("Item", &SubPanels::Item, com::DISPID_VALUE)
      .NewEnum(&SubPanels::NewEnum)
      .Done();
  return table;
}

com::WithStatus<com::ComPtr<com::IDispatch>> SubPanels::Item(std::int32_t index) const {
  if (!items_.InRange(index)) return {com::E_INVALIDARG, {}};
  return {com::S_OK, com::ComPtr<com::IDispatch>(items_.At(index))};
}

// ---- the panel ----

const com::DispatchTable& Panel::Table() const {
  static const auto table = com::DispatchTable::Build<Panel>("QuorvanePanel")
      .Get("Script", &Panel::Script)
      .Method("Load", &Panel::Load)
      .Property("Title", &Panel::Title, &Panel::SetTitle)
      .Get("NavBar", &Panel::NavBar)
      .Method("HasNavigationCompleted", &Panel::HasNavigationCompleted)
      .Method("Focus", &Panel::Focus)
      .Method("ShowTitleBar", &Panel::ShowTitleBar)
      .Method("ShowNavBar", &Panel::ShowNavBar)
      .Method("SetModified", &Panel::SetModified)
      .Get("Modified", &Panel::Modified)
      .Get("Width", &Panel::Width)
      .Get("Height", &Panel::Height)
      .Get("TitleBar", &Panel::TitleBar)
      .Property("AllowScrolling", &Panel::AllowScrolling, &Panel::SetAllowScrolling)
      .Method("Stop", &Panel::Stop)
      .Get("Document", &Panel::Document)
      .Method("IsInitialized", &Panel::IsInitialized)
      .Method("WaitUntilInitialized", &Panel::WaitUntilInitialized)
      .Property("AllowRedrawing", &Panel::AllowRedrawing, &Panel::SetAllowRedrawing)
      .Method("CopyText", &Panel::CopyText)
      .Property("IgnoreModifiedCalls", &Panel::IgnoreModifiedCalls, &Panel::SetIgnoreModifiedCalls)
      .Property("AllowUpdates", &Panel::AllowUpdates, &Panel::SetAllowUpdates)
      .Method("Print", &Panel::Print)
      .Get("SubPages", &Panel::SubPagesMember)
      .Get("Controls", &Panel::Controls)
      .Done();
  return table;
}

com::WithStatus<com::ComPtr<com::IDispatch>> Panel::Script() const { return ScriptOf(Pane::MainPage); }

com::Status Panel::Load(const std::string& url) {
  auto controls = Controls();
  if (com::Failed(controls.hr)) return controls.hr;
  com::DISPID id = 0;
  if (controls.value && com::Succeeded(controls.value->GetIDsOfNames("RemoveAll", id))) {
    com::Variant ignored;
    controls.value->Invoke(id, com::DISPATCH_METHOD, {}, &ignored, nullptr);
  }
  modified_ = ignoreModified_ = false;
  WebPanel* page = MainPage();
  if (!page) return com::E_UNEXPECTED;
  return page->Navigate(url, {});
}

// A page of the headless engine that no definition stands behind: an empty document that runs
// no script, as every page is when the program runs without a display.
static bool IsScriptlessPage(const WebPanel& panel) {
  const auto* headless = dynamic_cast<const web::HeadlessEngine*>(web::CurrentBrowserEngine());
  return headless && !headless->FindPage(panel.Url());
}

com::Status Panel::SetTitle(const std::string& title) {
  title_ = title;
  WebPanel* bar = ShellPanel(Pane::TitleBar);
  if (!bar) return com::E_UNEXPECTED;
  // The desktop engine loads the panes' pages on its own time: a title bar page that has not
  // come yet has no script to ask, and shows its own heading when it comes.
  if (!bar->HasLoaded()) return com::S_OK;
  com::Variant arg{title};
  const com::HRESULT hr = bar->CallScript("SetTitleText", std::span(&arg, 1));
  return hr == com::DISP_E_UNKNOWNNAME && IsScriptlessPage(*bar) ? com::S_OK : hr;
}

com::WithStatus<com::ComPtr<com::IDispatch>> Panel::NavBar() const {
  PumpPendingMessages();
  return ScriptOf(Pane::NavigationBar);
}

com::WithStatus<com::ComPtr<com::IDispatch>> Panel::TitleBar() const {
  PumpPendingMessages();
  return ScriptOf(Pane::TitleBar);
}

bool Panel::HasNavigationCompleted() const {
  WebPanel* page = MainPage();
  return !page || !page->IsBusy();
}

com::Status Panel::Focus() {
  CallIn(Pane::Toolbar, "OnPageBlur");
  CallIn(Pane::TaskMenu, "OnPageBlur");
  // The activation handler focuses the main page.
  win::PostMessage(GetActiveHostWindow(), win::WM_ACTIVATE, win::WA_ACTIVE, 0);
  return com::S_OK;
}

com::Status Panel::ShowTitleBar(bool show) {
  Frame().SetTitlebarVisible(show);
  Frame().Arrange();
  return com::S_OK;
}

com::Status Panel::ShowNavBar(bool show) {
  Frame().SetNavbarVisible(show);
  Frame().Arrange();
  return com::S_OK;
}

com::Status Panel::SetModified(const com::Variant& modified) {
  if (ignoreModified_) return com::S_OK;
  modified_ = true;
  if (!IsAbsent(modified)) {
    com::HRESULT hr = ConvertArg(modified, modified_);
    if (com::Failed(hr)) return hr;
  }
  // A SetModified from inside the page's own handler changes nothing.
  ignoreModified_ = true;
  if (WebPanel* page = MainPage()) page->CallScript("OnPageModified");
  ignoreModified_ = false;
  return com::S_OK;
}

com::WithStatus<std::int32_t> Panel::Width() const { return BodyInteger("clientWidth"); }
com::WithStatus<std::int32_t> Panel::Height() const { return BodyInteger("clientHeight"); }

com::WithStatus<bool> Panel::AllowScrolling() const {
  com::ComPtr<com::IDispatch> body;
  com::HRESULT hr = MainBody(body);
  if (com::Failed(hr)) return {hr, false};
  try {
    const std::string overflow = com::Get(com::Get(body, "style"), "overflow").ToString();
    return {com::S_OK, !com::EqualsNoCase(overflow, "hidden")};
  } catch (const com::ComError& e) {
    return {e.hr(), false};
  }
}

com::Status Panel::SetAllowScrolling(bool allow) {
  com::ComPtr<com::IDispatch> body;
  com::HRESULT hr = MainBody(body);
  if (com::Failed(hr)) return hr;
  try {
    com::Put(com::Get(body, "style"), "overflow", com::Variant(std::string(allow ? "auto" : "hidden")));
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

com::Status Panel::Stop() {
  WebPanel* page = MainPage();
  if (!page) return com::S_OK;
  // The page's stop handler raises; the page's error handler ignores this text, so every
  // running script of the page ends without a word.
  if (IsScriptReportedError(page->CallScript("OnShellStop")))
    throw com::ComError(com::DISP_E_EXCEPTION, std::string(ErrorSource()), std::string(kStopText));
  return com::S_OK;
}

com::WithStatus<com::ComPtr<com::IDispatch>> Panel::Document() const {
  WebPanel* page = MainPage();
  if (!page) return {com::E_UNEXPECTED, {}};
  com::ComPtr<com::IDispatch> doc;
  com::HRESULT hr = page->GetDocument(doc);
  return {hr, doc};
}

com::WithStatus<bool> Panel::WaitUntilInitialized(const com::Variant& timeout) {
  std::int32_t limit = -1;
  if (!IsAbsent(timeout)) {
    std::uint32_t ms = 0;
    com::HRESULT hr = ConvertArg(timeout, ms);
    if (com::Failed(hr)) return {hr, false};
    if (ms >= 0x80000000u) return {com::E_INVALIDARG, false};
    limit = static_cast<std::int32_t>(ms);
  }
  WebPanel* page = MainPage();
  if (!page) return {com::E_UNEXPECTED, false};
  bool timedOut = false;
  // The messages that arrive meanwhile pass the shell's pre-translation (PumpPendingMessages).
  com::HRESULT hr = page->WaitUntilIdle(limit, timedOut, true);
  return {hr, timedOut};
}

bool Panel::AllowRedrawing() const {
  WebPanel* page = MainPage();
  return page && win::IsWindowVisible(page->Window());
}

com::Status Panel::SetAllowRedrawing(bool allow) {
  WebPanel* page = MainPage();
  if (!page) return com::E_UNEXPECTED;
  if (!allow) {
    win::ShowWindow(page->Window(), win::SW_HIDE);
    PumpPendingMessages();
    ++redrawSuppression_;
  } else if (redrawSuppression_ > 0 && --redrawSuppression_ == 0) {
    PumpPendingMessages();
    win::ShowWindow(page->Window(), win::SW_SHOW);
  }
  return com::S_OK;
}

com::Status Panel::CopyText() {
  WebPanel* page = MainPage();
  if (!page) return com::E_UNEXPECTED;
  return page->CopySelection(true);
}

com::Status Panel::Print(const com::Variant& preview, const com::Variant& header, const com::Variant& footer,
                         const com::Variant& content) {
  std::string head, foot, html;
  bool show = false;
  com::HRESULT hr;
  if (com::Failed(hr = ConvertOptional(header, head, std::string()))) return hr;
  if (com::Failed(hr = ConvertOptional(footer, foot, std::string()))) return hr;
  if (com::Failed(hr = ConvertOptional(content, html, std::string()))) return hr;
  if (com::Failed(hr = ConvertOptional(preview, show, false))) return hr;
  if (html.empty()) {
    WebPanel* page = MainPage();
    if (!page) return com::E_UNEXPECTED;
    return page->Print(head, foot, show);
  }
  // Given HTML prints through the hidden print pane, not the main page.
  WebPanel* printPane = ShellPanel(Pane::PrintPanel);
  if (!printPane) return com::E_UNEXPECTED;
  com::ComPtr<com::IDispatch> doc;
  if (com::Failed(hr = printPane->GetDocument(doc))) return hr;
  auto typed = doc ? doc.As<web::IHTMLDocument2>() : nullptr;
  com::ComPtr<com::IDispatch> body;
  if (!typed || com::Failed(typed->GetBody(body)) || !body) return com::E_UNEXPECTED;
  try {
    com::Put(body, "innerHTML", com::Variant(html));
  } catch (const com::ComError& e) {
    return e.hr();
  }
  PumpPendingMessages();
  return printPane->Print(head, foot, show);
}

SubPanels& Panel::SubPages() {
  if (!subPages_) subPages_ = com::MakeObject<SubPanels>();
  return *subPages_;
}

com::ComPtr<com::IDispatch> Panel::SubPagesMember() { return com::ComPtr<com::IDispatch>(&SubPages()); }

com::WithStatus<com::ComPtr<com::IDispatch>> Panel::Controls() {
  if (!controls_) {
    // A list without Init is taken as it is; one whose Init fails is not kept.
    auto made = CreateControlList(this, true);
    if (com::Failed(made.hr)) return {made.hr, {}};
    controls_ = made.value;
  }
  return {com::S_OK, controls_};
}

// ---- the user panel ----

const com::DispatchTable& UserPanel::Table() const {
  static const auto table = com::DispatchTable::Build<UserPanel>("QuorvaneUserPanel")
      .Property("Visible", &UserPanel::Visible, &UserPanel::SetVisible)
      .Get("Height", &UserPanel::Height)
      .Get("Width", &UserPanel::Width)
      .Done();
  return table;
}

bool UserPanel::Visible() const { return Frame().IsUserPanelVisible(); }

void UserPanel::SetVisible(bool visible) {
  // The page hears that it is shown before the panes are arranged for it.
  Frame().SetUserPanelVisible(visible, [] { CallIn(Pane::UserPanel, "OnUserPanelActivated"); });
}

std::int32_t UserPanel::Height() const { return Frame().GetUserPanelHeight(); }
std::int32_t UserPanel::Width() const { return Frame().GetUserPanelWidth(); }

}  // namespace quorvane
