// A document-host UI handler that asks the control for every default (E_NOTIMPL), shows no
// window.external and leaves URLs alone: a base for hosts and tests that care about only a
// few of the handler's members.
#pragma once

#include "web/browser.h"
#include "web/implements.h"

namespace web {

class UIHandlerDefaults : public Implements<IDocHostUIHandlerDispatch> {
 public:
  HRESULT ShowContextMenu(std::uint32_t, std::int32_t, std::int32_t, IUnknown*, IDispatch*,
                          HRESULT&) override { return com::E_NOTIMPL; }
  HRESULT GetHostInfo(std::uint32_t&, std::uint32_t&) override { return com::E_NOTIMPL; }
  HRESULT ShowUI(std::uint32_t, IUnknown*, IUnknown*, IUnknown*, IUnknown*, HRESULT&) override {
    return com::E_NOTIMPL;
  }
  HRESULT HideUI() override { return com::E_NOTIMPL; }
  HRESULT UpdateUI() override { return com::E_NOTIMPL; }
  HRESULT EnableModeless(bool) override { return com::E_NOTIMPL; }
  HRESULT OnDocWindowActivate(bool) override { return com::E_NOTIMPL; }
  HRESULT OnFrameWindowActivate(bool) override { return com::E_NOTIMPL; }
  HRESULT ResizeBorder(win::RECT, IUnknown*, bool) override { return com::E_NOTIMPL; }
  HRESULT TranslateAccelerator(const win::MSG&, std::string_view, std::uint32_t,
                               HRESULT&) override { return com::E_NOTIMPL; }
  HRESULT GetOptionKeyPath(std::string&, std::uint32_t) override { return com::E_NOTIMPL; }
  HRESULT GetDropTarget(IUnknown*, ComPtr<IUnknown>&) override { return com::E_NOTIMPL; }
  HRESULT GetExternal(ComPtr<IDispatch>& out) override {
    out = nullptr;
    return com::E_NOTIMPL;
  }
  HRESULT TranslateUrl(std::uint32_t, std::string_view, std::string&) override {
    return com::S_FALSE;
  }
  HRESULT FilterDataObject(IUnknown*, ComPtr<IUnknown>&) override { return com::E_NOTIMPL; }
};

}  // namespace web
