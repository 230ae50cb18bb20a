// The widget panel control ("QUORVANE.WidgetPanel.1"): a separate page shown inside a host
// page as a borderless inset without scroll bars or context menu. `Content` names the page
// once (the first assignment made while the panel is on its page creates the browser; later
// ones only change what `Content` reads back), `ExternalHandler` is what the widget page
// sees as window.external, and `ContentHeight` asks the widget page's GetWidgetHeight
// function (50 when it answers nothing). The browser is a control of the browser engine in
// a child window of the page's window, over the element's rectangle; the panel is its UI
// handler. The external handler is held weakly: once its owner lets it go the widget page's
// window.external is empty rather than a dangling object.
//
// The panel answers its browser's host questions (the document host's UI handler, an object
// that holds the panel weakly, so the browser it owns does not keep it alive), and those
// members are the panel's too: scripts reach the same answers by name. It offers no
// connection points (it fires no events), is safe for untrusted callers only, gives error
// information for IWidgetPanel alone, and saves the extent alone.
//
// Content that names a class (a ProgID, or a CLSID in braces) shows that control: a control
// of the program is a page-hosted control, so the panel creates it, and its browser shows
// the library's widget-control page, whose one element (the control's registered page
// element) binds to it. That page's window.external is then a small host object that hands
// out only this control. A class that is not a page-hosted control, or has no element, shows
// nothing, as content the panel cannot show.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ControlInterfaces.h"
#include "StockObjects.h"
#include "web/browser.h"
#include "web/page_control.h"

namespace qvapui {

class WidgetPanel final : public web::PageControl,
                          public UntrustedCallerSafe,
                          public NoConnectionPointsContainer,
                          public OwnInterfaceErrorInfo {
 public:
  static constexpr const char* kProgId = "QUORVANE.WidgetPanel.1";
  static constexpr com::IID kInterface = com::MakeGuid("C7F25847-3D41-41C2-A1D1-0BB1022CCB8B");    // IWidgetPanel
  static constexpr com::IID kUIInterface = com::MakeGuid("4D726438-FD21-4BB4-8EC7-3A21B578605C");  // IWidgetPanelUI
  static constexpr std::int32_t kDefaultHeight = 50;
  WidgetPanel();
  ~WidgetPanel() override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

  com::HRESULT QueryInterface(const com::IID& riid, void** out) override { return PageControl::QueryInterface(riid, out); }
  std::uint32_t AddRef() override { return PageControl::AddRef(); }
  std::uint32_t Release() override { return PageControl::Release(); }

  // The stream form: version 0x0300 and the extent; Content and ExternalHandler are not kept.
  std::string Save() const;
  // E_FAIL for a newer version or a stream cut short.
  com::HRESULT Load(std::string_view stream);
  const ControlExtent& Extent() const { return extent_; }

  // Read back in the system code page: characters it lacks come back as '?'.
  std::string GetContent() const;
  void PutContent(const com::Variant& content);
  void PutExternalHandler(const com::Variant& handler);
  std::int32_t ContentHeight();

  // The page's window the panel's own window goes into (default: the active window when the
  // element binds).
  void SetHostWindow(win::HWND window) { host_ = window; }
  const com::ComPtr<web::IWebBrowser2>& Browser() const { return browser_; }
  win::HWND PanelWindow() const { return window_; }
  com::ComPtr<com::IDispatch> ExternalHandler() const;
  // The answers the panel gives its browser's host questions; null without a browser.
  web::IDocHostUIHandlerDispatch* UIHandler() const;
  // The control the content names, once made; null for a page's content.
  const com::ComPtr<web::PageControl>& Control() const { return control_; }
  static constexpr const char* kControlPage = "res://qvapui.dll/widget-control";
  static constexpr const char* kInlinePage = "res://qvapui.dll/widget-inline";

 protected:
  void OnAttach() override;
  void OnDetach() override;
  com::HRESULT QueryExtra(const com::IID& riid, void** out) override;

 private:
  class Handler;
  class UIFace;
  class ControlHost;
  class InlineSink;
  // What the content names: an address, a control (made now), or a class the panel cannot
  // show (no page-hosted control, or no element for it).
  enum class Named { Address, Control, Unshowable };
  Named MakeControl();
  // What the inset page sees as window.external.
  com::ComPtr<com::IDispatch> InsetExternal() const;
  void CreateBrowser();
  void DestroyBrowser();
  // "mshtml:" content: the text after the prefix as the document's body.
  void FillInline();

  // The handler's answers, made on first use and kept (the browser holds them too).
  web::IDocHostUIHandlerDispatch& Answers();
  // The handler's members as scripts call them by name: each answers the handler's HRESULT,
  // with the returned code as its result where the member has one.
  com::WithStatus<std::int32_t> ScriptShowContextMenu(std::int32_t kind, std::int32_t x, std::int32_t y,
                                                      const com::Variant& commandTarget, const com::Variant& element);
  com::Status ScriptGetHostInfo(com::Variant& flags, com::Variant& doubleClick);
  com::WithStatus<std::int32_t> ScriptShowUI(std::int32_t kind, const com::Variant& activeObject,
                                             const com::Variant& commandTarget, const com::Variant& frame,
                                             const com::Variant& document);
  com::Status ScriptHideUI() { return Answers().HideUI(); }
  com::Status ScriptUpdateUI() { return Answers().UpdateUI(); }
  com::Status ScriptEnableModeless(bool enable) { return Answers().EnableModeless(enable); }
  com::Status ScriptOnDocWindowActivate(bool activate) { return Answers().OnDocWindowActivate(activate); }
  com::Status ScriptOnFrameWindowActivate(bool activate) {
    return Answers().OnFrameWindowActivate(activate);
  }
  com::Status ScriptResizeBorder(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                 const com::Variant& uiWindow, bool frameWindow);
  com::WithStatus<std::int32_t> ScriptTranslateAccelerator(std::int32_t window, std::int32_t message,
                                                           std::int32_t wParam, std::int32_t lParam,
                                                           const std::string& commandGroup, std::int32_t commandId);
  com::Status ScriptGetOptionKeyPath(com::Variant& key, std::int32_t reserved);
  com::Status ScriptGetDropTarget(const com::Variant& dropTarget, com::Variant& out);
  com::Status ScriptGetExternal(com::Variant& out);
  com::Status ScriptTranslateUrl(std::int32_t translate, const std::string& url, com::Variant& out);
  com::Status ScriptFilterDataObject(const com::Variant& dataObject, com::Variant& out);

  // The last value assigned, in the system code page; and the text the browser was made from,
  // in full.
  std::string content_, shown_;
  com::WeakRef<com::Object> external_;
  com::ComPtr<web::IWebBrowser2> browser_;
  com::ComPtr<Handler> handler_;
  com::ComPtr<web::PageControl> control_;
  com::ComPtr<ControlHost> controlHost_;
  com::ComPtr<InlineSink> inlineSink_;
  std::uint32_t inlineCookie_ = 0;
  ControlExtent extent_;
  std::unique_ptr<UIFace> uiFace_;
  win::HWND host_ = win::NullWindow, window_ = win::NullWindow;
};

}  // namespace qvapui
