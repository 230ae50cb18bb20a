// The UI handlers the host gives its browser controls: how a page looks (borders, scroll bars,
// text selection), its context menu (the page's own), and window.external (the application
// object, which the browser layer hands only to the program's own pages). PageHandler serves
// the shell's main page, whose scrolling follows whether the last page was a web page; one
// shared WebpanelHandler serves every other panel (the chrome panes, dialogs, windows).
#pragma once

#include <functional>

#include "com/dispatch.h"
#include "web/browser.h"
#include "web/implements.h"

namespace quorvane {

class WebPanel;

class WebpanelHandler : public web::Implements<web::IDocHostUIHandlerDispatch> {
 public:
  // `menuPanel` names the panel whose page shows the context menu; it may answer null.
  explicit WebpanelHandler(std::function<WebPanel*()> menuPanel = {}) : menuPanel_(std::move(menuPanel)) {}

  com::HRESULT ShowContextMenu(std::uint32_t kind, std::int32_t x, std::int32_t y,
                               com::IUnknown* commandTarget, com::IDispatch* element,
                               com::HRESULT& result) override;
  com::HRESULT GetHostInfo(std::uint32_t& flags, std::uint32_t& doubleClick) override;
  com::HRESULT ShowUI(std::uint32_t, com::IUnknown*, com::IUnknown*, com::IUnknown*, com::IUnknown*,
                      com::HRESULT&) override { return com::E_NOTIMPL; }
  com::HRESULT HideUI() override { return com::E_NOTIMPL; }
  com::HRESULT UpdateUI() override { return com::E_NOTIMPL; }
  com::HRESULT EnableModeless(bool) override { return com::E_NOTIMPL; }
  com::HRESULT OnDocWindowActivate(bool) override { return com::E_NOTIMPL; }
  com::HRESULT OnFrameWindowActivate(bool) override { return com::E_NOTIMPL; }
  com::HRESULT ResizeBorder(win::RECT, com::IUnknown*, bool) override { return com::E_NOTIMPL; }
  // The browser handles every key itself.
  com::HRESULT TranslateAccelerator(const win::MSG&, std::string_view, std::uint32_t,
                                    com::HRESULT& result) override {
    result = com::S_FALSE;
    return com::S_OK;
  }
  com::HRESULT GetOptionKeyPath(std::string&, std::uint32_t) override { return com::E_NOTIMPL; }
  com::HRESULT GetDropTarget(com::IUnknown*, com::ComPtr<com::IUnknown>&) override { return com::E_NOTIMPL; }
  com::HRESULT GetExternal(com::ComPtr<com::IDispatch>& out) override;
  com::HRESULT TranslateUrl(std::uint32_t, std::string_view, std::string&) override { return com::E_NOTIMPL; }
  com::HRESULT FilterDataObject(com::IUnknown*, com::ComPtr<com::IUnknown>&) override { return com::E_NOTIMPL; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.WebpanelHandler"; }

  // The page script library's members. RecordError keeps a page's script error as the last
  // error (E_FAIL while the error window shows one); a page script error tells the provider;
  // AddSubPage registers an embedded page's document with the main page (not under a dialog).
  com::Status RecordError(const std::string& message, std::int32_t line, const std::string& url);
  com::Status SignalProviderWithError();
  com::Status AddSubPage(com::IDispatch* document);

 private:
  std::function<WebPanel*()> menuPanel_;
};

class PageHandler final : public WebpanelHandler {
 public:
  using WebpanelHandler::WebpanelHandler;
  com::HRESULT GetHostInfo(std::uint32_t& flags, std::uint32_t& doubleClick) override;
  // Notes whether the URL is a web page, and a web page the main page went to by itself
  // joins the shell's history; never translates it.
  com::HRESULT TranslateUrl(std::uint32_t translate, std::string_view url, std::string& out) override;
  bool LastUrlWasWeb() const { return lastUrlWasWeb_; }
  // While a dialog is open web pages do not scroll either.
  void SetDialogOpen(bool open) { dialogOpen_ = open; }

 private:
  bool lastUrlWasWeb_ = false, dialogOpen_ = false;
};

}  // namespace quorvane
