// The panels' UI handler answers. window.external is the application object for every page
// the browser asks about; the browser layer asks only for the program's own pages, and the
// handler adds no way round that.
#include "shell/WebpanelHandler.h"

#include <array>

#include "model/ProviderEvents.h"
#include "state/HostState.h"
#include "shell/Panels.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "shell/WebPanel.h"
#include "com/late.h"
#include "win/window.h"

namespace quorvane {
namespace {

constexpr std::int32_t kEventPageError = 4;

}  // namespace

com::HRESULT WebpanelHandler::ShowContextMenu(std::uint32_t, std::int32_t x, std::int32_t y,
                                              com::IUnknown*, com::IDispatch* element,
                                              com::HRESULT& result) {
  // The open dialog's page shows the menu; without a dialog, the page the handler names.
  WebPanel* panel = OpenDialogPanel();
  if (!panel && menuPanel_) panel = menuPanel_();
  if (panel) {
    std::array<com::Variant, 3> args{com::Variant(com::ComPtr<com::IDispatch>(element)),
                                     com::Variant(x), com::Variant(y)};
    panel->CallScript("OnPageMenu", args);
  }
  result = com::S_OK;  // the browser shows no menu of its own
  return com::S_OK;
}

com::HRESULT WebpanelHandler::GetHostInfo(std::uint32_t& flags, std::uint32_t&) {
  flags = web::DOCHOSTUIFLAG_DIALOG | web::DOCHOSTUIFLAG_NO3DBORDER | web::DOCHOSTUIFLAG_SCROLL_NO |
          web::DOCHOSTUIFLAG_FLAT_SCROLLBAR;
  return com::S_OK;
}

com::HRESULT WebpanelHandler::GetExternal(com::ComPtr<com::IDispatch>& out) {
  out = Host().application;
  return com::S_OK;
}

const com::DispatchTable& WebpanelHandler::Table() const {
  static const auto table = com::DispatchTable::Build<WebpanelHandler>("WebpanelHandler")
      .Method("RecordError", &WebpanelHandler::RecordError)
      .Method("SignalProviderWithError", &WebpanelHandler::SignalProviderWithError)
      .Method("AddSubPage", &WebpanelHandler::AddSubPage)
      .Done();
  return table;
}

com::Status WebpanelHandler::RecordError(const std::string& message, std::int32_t line, const std::string& url) {
  Shell* shell = TheShell();
  if (!shell) return com::E_UNEXPECTED;
  const auto& parts = shell->Hooks();
  // The error window already shows an error: the page's handler shows nothing more.
  if (parts.errorWindowVisible && parts.errorWindowVisible()) return com::E_FAIL;
  LastErrorRecord* error = LastErrorRecordOf(parts);
  if (!error) return com::S_OK;
  try {
    error->Set(message, line, url);
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

com::Status WebpanelHandler::AddSubPage(com::IDispatch* document) {
  if (!document) return com::E_POINTER;
  if (!win::IsNull(OpenDialogWindow())) return com::S_OK;
  Panel* panel = MainPanel();
  if (!panel) return com::E_UNEXPECTED;
  auto sub = com::MakeObject<SubPanel>();
  sub->SetDocument(document);
  return panel->SubPages().Add(sub.get());
}

com::Status WebpanelHandler::SignalProviderWithError() {
  NotifyProviderEvent(kEventPageError);
  return com::S_OK;
}

com::HRESULT PageHandler::GetHostInfo(std::uint32_t& flags, std::uint32_t&) {
  flags = web::DOCHOSTUIFLAG_NO3DBORDER | web::DOCHOSTUIFLAG_FLAT_SCROLLBAR;
  const bool dialogOpen = dialogOpen_ || !win::IsNull(OpenDialogWindow());
  if (!lastUrlWasWeb_ || dialogOpen) flags |= web::DOCHOSTUIFLAG_SCROLL_NO;
  return com::S_OK;
}

com::HRESULT PageHandler::TranslateUrl(std::uint32_t, std::string_view url, std::string&) {
  lastUrlWasWeb_ = url.starts_with("http://");
  Shell* shell = TheShell();
  if (lastUrlWasWeb_ && shell && shell->GetRunState() == -1) {
    com::HRESULT hr = shell->RecordBrowserNavigation(std::string(url));
    if (com::Failed(hr)) return hr;
  }
  return com::E_NOTIMPL;
}

}  // namespace quorvane
