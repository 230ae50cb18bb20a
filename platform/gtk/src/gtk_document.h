// The document a WebKit browser control (gtk_browser.h) or one of its frames (gtk_frame.h)
// shows, as the host reaches it: its location, title, body, window and elements by id, and its script
// object, whose every name is a page function. Everything but the location goes through the
// bridge, so the body, window and a title put answer only for the program's own pages. The
// empty document a new control shows has no page behind it: no functions, and a window whose
// name the browser keeps.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "web/browser.h"
#include "web/implements.h"

namespace gtk {

class GtkBrowser;

class GtkDocument final : public web::Implements<web::IHTMLDocument2> {
 public:
  // `frame` 0: the browser's top document; `generation`: which of its documents.
  GtkDocument(GtkBrowser& browser, std::uint64_t frame, std::uint64_t generation,
              std::string location);

  const com::DispatchTable& Table() const override;

  com::HRESULT GetScript(com::ComPtr<com::IDispatch>& out) override;
  com::HRESULT GetLocationHref(std::string& out) override;
  com::HRESULT GetTitle(std::string& out) override;
  com::HRESULT PutTitle(std::string_view title) override;
  com::HRESULT GetBody(com::ComPtr<com::IDispatch>& out) override;
  com::HRESULT GetParentWindow(com::ComPtr<com::IDispatch>& out) override;

  void SetLocation(std::string location) { location_ = std::move(location); }

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  // A built-in of the page's bridge glue; fails for pages that are not the program's own.
  com::HRESULT CallBuiltIn(std::string_view name, com::Variant* arg, com::Variant& result);
  com::HRESULT PageObject(std::string_view builtIn, com::ComPtr<com::IDispatch>& out);
  com::Variant ScriptProp();
  com::Variant BodyProp();
  com::Variant WindowProp();
  com::Variant ElementById(const std::string& id);
  std::string LocationProp() { return location_; }
  std::string TitleProp();
  void SetTitleProp(const std::string& title);

  com::WeakRef<GtkBrowser> browser_;
  std::uint64_t frame_, generation_;
  std::string location_;
  com::ComPtr<com::IDispatch> script_;
};

}  // namespace gtk
