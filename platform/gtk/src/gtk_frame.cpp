// Inner frames of the WebKit control's pages (gtk_frame.h).
#include "gtk_frame.h"

#include "com/error.h"
#include "gtk_browser.h"

namespace gtk {

// The browser's frame map owns its frames, so the way back is a weak reference; a counted one
// would form a cycle that keeps both alive.
GtkFrame::GtkFrame(GtkBrowser& top, std::uint64_t frame) : top_(&top), frame_(frame) {}

const com::DispatchTable& GtkFrame::Table() const {
  static const auto table = com::DispatchTable::Build<GtkFrame>("WebBrowser")
                                .Get("Document", &GtkFrame::DocumentProp)
                                .Get("LocationURL", &GtkFrame::LocationProp)
                                .Done();
  return table;
}

// Each load makes a new document object, so one the host kept from an earlier load still reports
// its old location.
void GtkFrame::Loaded(std::string location) {
  location_ = std::move(location);
  // Frame calls go to whatever document the frame shows now, so any generation will do.
  if (com::ComPtr<GtkBrowser> top = top_.Lock())
    document_ = com::MakeObject<GtkDocument>(*top, frame_, 0, location_);
}

namespace {

com::HRESULT NotAFramesOwn(std::string description) {
  com::SetErrorInfo({.hr = com::E_NOTIMPL, .source = "WebBrowser", .description = std::move(description)});
  return com::E_NOTIMPL;
}

}  // namespace

com::HRESULT GtkFrame::Navigate2(const com::Variant&, const com::Variant&, const com::Variant&,
                                 const com::Variant&, const com::Variant&) {
  return NotAFramesOwn("A frame navigates from its page, not through its browser");
}

com::HRESULT GtkFrame::Advise(com::IDispatch*, std::uint32_t&) {
  return NotAFramesOwn("A frame's events come through the top browser's connection point");
}

com::HRESULT GtkFrame::Unadvise(std::uint32_t) {
  return NotAFramesOwn("A frame's events come through the top browser's connection point");
}

com::HRESULT GtkFrame::SetExternalUIHandler(web::IDocHostUIHandlerDispatch*) {
  return NotAFramesOwn("A frame's pages have the top browser's UI handler");
}

// Before the first load this returns S_FALSE, which is a success code, so a caller has to test
// `out` for null as well.
com::HRESULT GtkFrame::GetDocument(com::ComPtr<com::IDispatch>& out) {
  out = document_ ? com::ComPtr<com::IDispatch>(document_) : nullptr;
  return document_ ? com::S_OK : com::S_FALSE;
}

com::HRESULT GtkFrame::GetReadyState(web::ReadyState& out) {
  // The state follows from document_ alone: Loading until the first Loaded call creates it,
  // Complete from then on.
  out = document_ ? web::ReadyState::Complete : web::ReadyState::Loading;
  return com::S_OK;
}

com::HRESULT GtkFrame::GetInPlaceWindow(win::HWND& out) {
  com::ComPtr<GtkBrowser> top = top_.Lock();
  // A frame has no window of its own and gives the top control's container, or the null window,
  // still with S_OK, once that control is gone.
  out = top ? top->Container() : win::NullWindow;
  return com::S_OK;
}

com::Variant GtkFrame::DocumentProp() {
  return document_ ? com::Variant(com::ComPtr<com::IDispatch>(document_)) : com::Variant::Nothing();
}

}  // namespace gtk
