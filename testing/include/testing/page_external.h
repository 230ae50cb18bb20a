// For desktop tests of page-hosted controls: window.external that creates controls by ProgID
// through the class registry (what the page library binds its elements with), the UI handler
// that hands it to the page, and a page function's result through the browser's script.
#pragma once

#include <string>
#include <utility>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "web/browser.h"
#include "web/ui_handler_defaults.h"

namespace testing_support {

class CreatingExternal final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<CreatingExternal>("External")
        .Method("CreateObject", &CreatingExternal::CreateObject).Done();
    return table;
  }
  com::ComPtr<com::IDispatch> CreateObject(const std::string& progId) {
    return com::ClassRegistry::Instance().CreateObject(progId);
  }
};

class CreatingExternalHandler final : public web::UIHandlerDefaults {
 public:
  com::HRESULT GetExternal(com::ComPtr<com::IDispatch>& out) override {
    out = external;
    return com::S_OK;
  }
  com::ComPtr<CreatingExternal> external = com::MakeObject<CreatingExternal>();
};

// The page function's answer, or Empty when the page has no document or the call failed.
template <class... A>
com::Variant CallPage(const com::ComPtr<web::IWebBrowser2>& browser, const std::string& name, A&&... args) {
  com::ComPtr<com::IDispatch> doc;
  if (!browser || browser->GetDocument(doc) != com::S_OK || !doc) return {};
  com::ComPtr<web::IHTMLDocument> html = doc.As<web::IHTMLDocument>();
  com::ComPtr<com::IDispatch> script;
  if (!html || html->GetScript(script) != com::S_OK) return {};
  try {
    return com::Call(script, name, std::forward<A>(args)...);
  } catch (const com::ComError&) {
    return {};
  }
}

}  // namespace testing_support
