// The panels' UI handler answers. window.external is the application object for every page
// the browser asks about; the browser layer asks only for the program's own pages, and the
// handler adds no way round that.
#include "WebpanelHandler.h"

#include <array>

#include "GlobalObjects.h"
#include "HostState.h"
#include "WebPanel.h"

namespace quorvane {
namespace {

constexpr std::int32_t kEventPageError = 4;

}  // namespace

com::HRESULT WebpanelHandler::ShowContextMenu(std::uint32_t, std::int32_t x, std::int32_t y,
                                              com::IUnknown*, com::IDispatch* element,
                                              com::HRESULT& result) {
  if (WebPanel* panel = menuPanel_ ? menuPanel_() : nullptr) {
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

com::HRESULT WebpanelHandler::SignalProviderWithError() {
  NotifyProviderEvent(kEventPageError);
  return com::S_OK;
}

com::HRESULT PageHandler::GetHostInfo(std::uint32_t& flags, std::uint32_t&) {
  flags = web::DOCHOSTUIFLAG_NO3DBORDER | web::DOCHOSTUIFLAG_FLAT_SCROLLBAR;
  if (!lastUrlWasWeb_ || dialogOpen_) flags |= web::DOCHOSTUIFLAG_SCROLL_NO;
  return com::S_OK;
}

com::HRESULT PageHandler::TranslateUrl(std::uint32_t, std::string_view url, std::string&) {
  lastUrlWasWeb_ = url.starts_with("http://");
  return com::E_NOTIMPL;
}

}  // namespace quorvane
