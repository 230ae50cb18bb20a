// The headless engine's document model: a document per load, its script object (the page's
// functions and globals), its window, location, body and elements. Tests read page state here.
#pragma once

#include <functional>
#include <vector>

#include "web/headless.h"

namespace web {

// An object whose members are a property bag, computed properties and page functions, all
// found by name without regard to case. With `open`, an unknown name reads as an empty
// string and can be written (a style object's properties).
class Expando final : public com::Object {
 public:
  using Getter = std::function<Variant()>;
  using Setter = std::function<void(const Variant&)>;

  Expando(com::WeakRef<HeadlessDocument> doc, bool open) : doc_(std::move(doc)), open_(open) {}
  void SetValue(std::string name, Variant v);
  void SetAccessor(std::string name, Getter get, Setter set = {});
  void SetMethod(std::string name, PageFunction fn);
  Variant Value(std::string_view name) const;

 protected:
  HRESULT ResolveName(std::string_view name, DISPID& id) override;
  HRESULT InvokeDynamic(DISPID id, com::WORD flags, std::span<Variant> args, Variant* result,
                        com::ExcepInfo* excep) override;

 private:
  struct Slot {
    std::string name;
    Variant value;
    Getter get;
    Setter set;
    PageFunction method;
  };
  Slot& Add(std::string name);
  com::WeakRef<HeadlessDocument> doc_;
  bool open_;
  std::vector<Slot> slots_;  // DISPID = index + 1
};

// Runs a page function with the page's error rules: a ScriptError or any other failure
// inside it becomes the script error result, recorded on the page.
HRESULT RunPageFunction(HeadlessDocument& doc, const PageFunction& fn, std::span<Variant> args,
                        Variant* result, com::ExcepInfo* excep);

class HeadlessDocument final : public Implements<IHTMLDocument2> {
 public:
  HeadlessDocument(HeadlessBrowser& browser, std::string location, const PageDefinition& page,
                   ComPtr<IDispatch> external);
  // Fills the DOM; separate from construction because members need a reference to this.
  void Build(const PageDefinition& page);

  const com::DispatchTable& Table() const override;
  HRESULT GetScript(ComPtr<IDispatch>& out) override;
  HRESULT GetLocationHref(std::string& out) override;
  HRESULT GetTitle(std::string& out) override;
  HRESULT PutTitle(std::string_view title) override;
  HRESULT GetBody(ComPtr<IDispatch>& out) override;
  HRESULT GetParentWindow(ComPtr<IDispatch>& out) override;

  const std::string& Location() const { return location_; }
  const std::string& Title() const { return title_; }
  const ComPtr<IDispatch>& External() const { return external_; }
  ComPtr<Expando> Body() const { return body_; }
  ComPtr<Expando> ElementById(std::string_view id) const;
  // The browser showing this document; null once it has gone.
  ComPtr<HeadlessBrowser> Browser() const { return browser_.Lock(); }
  // Script errors the page raised, oldest first (what its error handler saw).
  std::vector<std::string> scriptErrors;
  // The page's script variables, readable and writable by the host and by page functions.
  NoCaseMap<Variant> globals;

 protected:
  HRESULT QueryExtra(const IID& iid, void** out) override;

 private:
  friend class PageScript;
  Variant ScriptProp();
  Variant BodyProp();
  Variant WindowProp();
  Variant LocationProp();
  std::string TitleProp() { return title_; }
  void SetTitleProp(const std::string& t) { PutTitle(t); }
  std::string UrlProp() { return location_; }
  Variant GetElementById(const std::string& id);
  ComPtr<Expando> MakeElement(const ElementDefinition& def);

  com::WeakRef<HeadlessBrowser> browser_;
  std::string location_;
  std::string title_;
  ComPtr<IDispatch> external_;
  NoCaseMap<PageFunction> functions_;
  ComPtr<com::Object> script_;
  ComPtr<Expando> window_, location_object_, body_;
  NoCaseMap<ComPtr<Expando>> elements_;
};

}  // namespace web
