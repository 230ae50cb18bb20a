// An inner frame of a WebKit browser control's page, as the host sees it in the frame's load
// events: a browser of its own whose document is the frame's, calls going to that frame
// through the bridge. It navigates only from its page, and its events come from the top
// control.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "gtk_document.h"
#include "web/browser.h"
#include "web/implements.h"

namespace gtk {

class GtkBrowser;

class GtkFrame final : public web::Implements<web::IWebBrowser2> {
 public:
  GtkFrame(GtkBrowser& top, std::uint64_t frame);

  const com::DispatchTable& Table() const override;

  // The frame finished loading a document at `location`.
  void Loaded(std::string location);

  com::HRESULT Navigate2(const com::Variant& url, const com::Variant& flags,
                         const com::Variant& targetFrame, const com::Variant& postData,
                         const com::Variant& headers) override;
  com::HRESULT ExecWB(std::uint32_t, std::uint32_t, com::Variant*, com::Variant*) override {
    return web::OLECMDERR_E_NOTSUPPORTED;
  }
  com::HRESULT GetDocument(com::ComPtr<com::IDispatch>& out) override;
  com::HRESULT GetLocationURL(std::string& out) override { out = location_; return com::S_OK; }
  com::HRESULT GetReadyState(web::ReadyState& out) override;
  com::HRESULT PutToolBar(bool) override { return com::S_OK; }
  com::HRESULT PutAddressBar(bool) override { return com::S_OK; }
  com::HRESULT PutStatusBar(bool) override { return com::S_OK; }
  com::HRESULT PutMenuBar(bool) override { return com::S_OK; }
  // A frame's events come through the top browser's connection point, with the frame's
  // browser as their first argument; its pages have the top browser's UI handler.
  com::HRESULT Advise(com::IDispatch*, std::uint32_t&) override;
  com::HRESULT Unadvise(std::uint32_t) override;
  com::HRESULT SetExternalUIHandler(web::IDocHostUIHandlerDispatch*) override;
  com::HRESULT GetInPlaceWindow(win::HWND& out) override;
  com::HRESULT TranslateAccelerator(const win::MSG&) override { return com::S_FALSE; }

 private:
  com::Variant DocumentProp();
  std::string LocationProp() { return location_; }

  com::WeakRef<GtkBrowser> top_;
  std::uint64_t frame_;
  std::string location_;
  com::ComPtr<GtkDocument> document_;
};

}  // namespace gtk
