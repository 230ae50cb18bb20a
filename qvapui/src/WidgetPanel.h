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
// Content that names a class (a ProgID, or a CLSID in braces) shows that control: a control
// of the program is a page-hosted control, so the panel creates it, and its browser shows
// the library's widget-control page, whose one element (the control's registered page
// element) binds to it. That page's window.external is then a small host object that hands
// out only this control. A class that is not a page-hosted control, or has no element, shows
// nothing, as content the panel cannot show.
#pragma once

#include <optional>
#include <string>

#include "web/browser.h"
#include "web/page_control.h"

namespace qvapui {

class WidgetPanel final : public web::PageControl {
 public:
  static constexpr const char* kProgId = "QUORVANE.WidgetPanel.1";
  static constexpr std::int32_t kDefaultHeight = 50;
  WidgetPanel();
  ~WidgetPanel() override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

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

 private:
  class Handler;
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
  win::HWND host_ = win::NullWindow, window_ = win::NullWindow;
};

}  // namespace qvapui
