// Inner frames of the WebKit control's pages (gtk_frame.h).
#include "gtk_frame.h"

#include "com/error.h"
#include "gtk_browser.h"

namespace gtk {

GtkFrame::GtkFrame(GtkBrowser& top, std::uint64_t frame) : top_(&top), frame_(frame) {}

const com::DispatchTable& GtkFrame::Table() const {
  static const auto table = com::DispatchTable::Build<GtkFrame>("WebBrowser")
                                .Get("Document", &GtkFrame::DocumentProp)
                                .Get("LocationURL", &GtkFrame::LocationProp)
                                .Done();
  return table;
}

void GtkFrame::Loaded(std::string location) {
  location_ = std::move(location);
  // Frame calls go to whatever document the frame shows now, so any generation will do.
  if (com::ComPtr<GtkBrowser> top = top_.Lock())
    document_ = com::MakeObject<GtkDocument>(*top, frame_, 0, location_);
}

com::HRESULT GtkFrame::Navigate2(const com::Variant&, const com::Variant&, const com::Variant&,
                                 const com::Variant&, const com::Variant&) {
  com::SetErrorInfo({.hr = com::E_NOTIMPL, .source = "WebBrowser",
                     .description = "A frame navigates from its page (or through the top "
                                    "browser's target frame)"});
  return com::E_NOTIMPL;
}

com::HRESULT GtkFrame::GetDocument(com::ComPtr<com::IDispatch>& out) {
  out = document_ ? com::ComPtr<com::IDispatch>(document_) : nullptr;
  return document_ ? com::S_OK : com::S_FALSE;
}

com::HRESULT GtkFrame::GetReadyState(web::ReadyState& out) {
  out = document_ ? web::ReadyState::Complete : web::ReadyState::Loading;
  return com::S_OK;
}

com::HRESULT GtkFrame::GetInPlaceWindow(win::HWND& out) {
  com::ComPtr<GtkBrowser> top = top_.Lock();
  out = top ? top->Container() : win::NullWindow;
  return com::S_OK;
}

com::Variant GtkFrame::DocumentProp() {
  return document_ ? com::Variant(com::ComPtr<com::IDispatch>(document_)) : com::Variant::Nothing();
}

}  // namespace gtk
