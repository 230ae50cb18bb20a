// The load-cycle sink of a browser panel created with events: it marks the panel busy from
// the start of a navigation until its top-level page has loaded, and runs each loaded page's
// start-up protocol (naming the page, the *pageload and *pageinit broadcasts, OnPageInit).
// WebPanel owns it; it listens to the panel's control through DWebBrowserEvents2.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/object.h"

namespace quorvane {

class WebPanel;

class WebpanelEvents final : public com::Object {
 public:
  com::HRESULT Start(com::IUnknown* eventSource, com::IDispatch* script, WebPanel* parent);
  com::HRESULT Stop();
  // S_FALSE while a load is pending.
  com::HRESULT IsLoaded() const { return loadingUrl_.empty() ? com::S_OK : com::S_FALSE; }
  // S_FALSE (and nothing changes) while the previous load is still pending.
  com::HRESULT PrepareToLoad(std::string_view url);
  const std::string& LoadingUrl() const { return loadingUrl_; }
  // The pending load no longer counts (the program is closing without it): not busy from here,
  // and a late completion of that load is not taken as one.
  void AbandonLoad() { loadingUrl_.clear(); }

  com::HRESULT Invoke(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                      com::Variant* result, com::ExcepInfo* excep) override;

  // Both non-empty and the same text after the last slash or backslash, ignoring case.
  static bool LocationsMatch(std::string_view location, std::string_view awaited);

 private:
  com::HRESULT OnDocumentComplete(const com::Variant& frame);
  com::HRESULT OnWindowClosing(com::Variant& cancel);
  bool IsMainPage() const;
  // The awaited page is there: the panel is idle and the main page or dialog shows again.
  void CompleteLoad(const std::string& location);

  com::ComPtr<com::IUnknown> browser_;
  com::ComPtr<com::IDispatch> script_;
  WebPanel* panel_ = nullptr;
  std::string loadingUrl_;
  std::uint32_t cookie_ = 0;
  bool connected_ = false;
};

}  // namespace quorvane
