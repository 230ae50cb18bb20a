// The headless document model: property bags with late-bound members, the script object that
// answers a page's functions by name with the three outcomes the host tells apart, and the
// document with its window, location, body and elements.
#include "web/headless_dom.h"

#include "com/dispatch.h"
#include "com/late.h"
#include "win/window.h"

namespace web {
namespace {
// The lambdas in Build reach the browser through this. It gives null once the document is gone, so
// an accessor kept by a caller can still be called.
ComPtr<HeadlessBrowser> BrowserOf(const com::WeakRef<HeadlessDocument>& doc) {
  ComPtr<HeadlessDocument> d = doc.Lock();
  return d ? d->Browser() : nullptr;
}
}  // namespace

// ---- Expando ----

Expando::Slot& Expando::Add(std::string name) {
  // Names are compared without case and a known name gets its old slot back. Slots are appended
  // and keep their place, which matters because ResolveName makes ids from their positions.
  for (Slot& s : slots_)
    if (com::EqualsNoCase(s.name, name)) return s;
  slots_.push_back(Slot{std::move(name), {}, {}, {}, {}});
  return slots_.back();
}

// Sets the plain value and leaves an accessor or method on the same slot as it is; a getter still
// wins when the member is read.
void Expando::SetValue(std::string name, Variant v) { Add(std::move(name)).value = std::move(v); }

void Expando::SetAccessor(std::string name, Getter get, Setter set) {
  Slot& s = Add(std::move(name));
  s.get = std::move(get);
  s.set = std::move(set);
}

void Expando::SetMethod(std::string name, PageFunction fn) { Add(std::move(name)).method = std::move(fn); }

Variant Expando::Value(std::string_view name) const {
  // A getter takes precedence over the stored value. Unknown names and slots with just a method
  // give an empty variant, with no error.
  for (const Slot& s : slots_)
    if (com::EqualsNoCase(s.name, name)) return s.get ? s.get() : s.value;
  return {};
}

HRESULT Expando::ResolveName(std::string_view name, DISPID& id) {
  // An id is the slot's position plus one, because InvokeDynamic takes ids below 1 as no member.
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (com::EqualsNoCase(slots_[i].name, name)) return id = DISPID(i + 1), com::S_OK;
  // A closed object refuses unknown names. An open one, such as an element's style, adds the slot
  // during the lookup, so even a read creates the member.
  if (!open_) return com::DISP_E_UNKNOWNNAME;
  Add(std::string(name)).value = Variant("");
  // The new slot is the last one, so the count is its id: added to three slots, it gets 4.
  id = DISPID(slots_.size());
  return com::S_OK;
}

HRESULT Expando::InvokeDynamic(DISPID id, com::WORD flags, std::span<Variant> args,
                               Variant* result, com::ExcepInfo* excep) {
  if (id < 1 || std::size_t(id) > slots_.size()) return com::DISP_E_MEMBERNOTFOUND;
  // Copies: a member may change this object while it runs.
  Slot slot = slots_[std::size_t(id - 1)];
  if (slot.method) {
    // A method can be called but not read or assigned as a property.
    if (!(flags & com::DISPATCH_METHOD)) return com::DISP_E_MEMBERNOTFOUND;
    ComPtr<HeadlessDocument> doc = doc_.Lock();
    // A method needs its document to run in. If a caller kept the object after the page went away,
    // the call is refused, while plain values stay readable.
    if (!doc) return com::E_ACCESSDENIED;
    return RunPageFunction(*doc, slot.method, args, result, excep);
  }
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    if (args.empty()) return com::DISP_E_BADPARAMCOUNT;
    // The new value is the last argument. Deref stores what a by-reference argument points to, so
    // the slot does not stay tied to the caller's variable.
    const Variant& v = args.back().Deref();
    // A setter takes the value itself. With no accessor, the value goes into slots_ and not into
    // the local copy, which is discarded on return.
    if (slot.set) slot.set(v);
    else if (slot.get) return com::DISP_E_MEMBERNOTFOUND;  // read-only
    else slots_[std::size_t(id - 1)].value = v;
    return com::S_OK;
  }
  if (!(flags & com::DISPATCH_PROPERTYGET)) return com::DISP_E_MEMBERNOTFOUND;
  if (result) *result = slot.get ? slot.get() : slot.value;
  return com::S_OK;
}

// ---- page functions ----

HRESULT RunPageFunction(HeadlessDocument& doc, const PageFunction& fn, std::span<Variant> args,
                        Variant* result, com::ExcepInfo* excep) {
  // Runs a page's function and turns its exceptions into an HRESULT, so none derived from
  // std::exception, ScriptError or ComError reaches the COM caller.
  ComPtr<HeadlessDocument> keep(&doc);  // the page may be replaced while it runs
  HRESULT hr = com::S_OK;
  std::string message;
  try {
    PageCall call(doc, args);
    Variant v = fn(call);
    if (result) *result = std::move(v);
    return com::S_OK;
  } catch (const ScriptError& e) {
    // A ScriptError brings its own code, which lets a page choose the outcome the host sees. The
    // other two kinds are reported as SCRIPT_E_RECORDED.
    hr = e.hr;
    message = e.message;
  } catch (const com::ComError& e) {
    hr = com::SCRIPT_E_RECORDED;
    message = e.description();
  } catch (const std::exception& e) {
    hr = com::SCRIPT_E_RECORDED;
    message = e.what();
  }
  // Reached on failure only, since success returned inside the try. The message is kept on the
  // document even when the caller passes no excep.
  doc.scriptErrors.push_back(message);
  if (excep) *excep = com::ExcepInfo{hr, "page script", message};
  return hr;
}

// The script object: the page's functions, then its globals.
class PageScript final : public com::Object {
 public:
  // The document owns this object through script_, so it is held weakly here; a strong reference
  // would keep both alive for good. Once the page is gone, name lookups and calls fail.
  explicit PageScript(HeadlessDocument& doc) : doc_(&doc) {}

 protected:
  HRESULT ResolveName(std::string_view name, DISPID& id) override {
    ComPtr<HeadlessDocument> doc = doc_.Lock();
    if (!doc) return com::DISP_E_UNKNOWNNAME;
    // Functions are numbered first and globals go on from there: with 2 functions, the globals
    // start at 3. An id is a position, so it holds only while both containers keep their order.
    DISPID n = 1;
    for (const auto& [fname, fn] : doc->functions_) {
      if (com::EqualsNoCase(fname, name)) return id = n, com::S_OK;
      ++n;
    }
    // Searched after the functions, so a function hides a global of the same name.
    for (const auto& [gname, value] : doc->globals) {
      if (com::EqualsNoCase(gname, name)) return id = n, com::S_OK;
      ++n;
    }
    return com::DISP_E_UNKNOWNNAME;
  }

  HRESULT InvokeDynamic(DISPID id, com::WORD flags, std::span<Variant> args, Variant* result,
                        com::ExcepInfo* excep) override {
    ComPtr<HeadlessDocument> doc = doc_.Lock();
    if (!doc || id < 1) return com::DISP_E_MEMBERNOTFOUND;
    std::size_t index = std::size_t(id - 1);
    if (index < doc->functions_.size()) {
      // Page functions can be called but not read as values.
      if (!(flags & com::DISPATCH_METHOD)) return com::DISP_E_MEMBERNOTFOUND;
      PageFunction fn = std::next(doc->functions_.begin(), std::ptrdiff_t(index))->second;
      return RunPageFunction(*doc, fn, args, result, excep);
    }
    // What is left indexes the globals: with 2 functions, id 4 gives index 3, then 1, the second
    // global.
    index -= doc->functions_.size();
    if (index >= doc->globals.size()) return com::DISP_E_MEMBERNOTFOUND;
    Variant& slot = std::next(doc->globals.begin(), std::ptrdiff_t(index))->second;
    if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
      if (args.empty()) return com::DISP_E_BADPARAMCOUNT;
      slot = args.back().Deref();
      return com::S_OK;
    }
    // Any access that is not a put reads the global, whatever its flags; a null result is allowed.
    if (result) *result = slot;
    return com::S_OK;
  }

 private:
  com::WeakRef<HeadlessDocument> doc_;
};

// ---- PageCall ----

const Variant& PageCall::Arg(std::size_t i) const {
  // Returned by reference, so it must outlive the call. A page function can thus read an argument
  // the caller left out and test it with IsMissing.
  static const Variant missing = Variant::Missing();
  return i < args_.size() ? args_[i].Deref() : missing;
}

void PageCall::SetRef(std::size_t i, Variant value) {
  // The index counts from 0 but the message from 1, so i = 0 reports "Argument 1". Raise throws,
  // so the write below is reached with a valid by-reference argument.
  if (i >= args_.size() || !args_[i].IsByRef()) Raise("Argument " + std::to_string(i + 1) + " is not by reference");
  args_[i].Deref() = std::move(value);
}

bool PageCall::HasExternal() const { return bool(doc_.External()); }

ComPtr<IDispatch> PageCall::External() const {
  // An error for the page, unlike reading window.external, which gives Nothing. HasExternal lets a
  // page function test first.
  if (!doc_.External()) Raise("'window.external' is not available to this page");
  return doc_.External();
}

ComPtr<IDispatch> PageCall::Document() const { return ComPtr<IDispatch>(&doc_); }

ComPtr<IDispatch> PageCall::Element(std::string_view id) const {
  ComPtr<Expando> e = doc_.ElementById(id);
  // An unknown id stops the page function here, whereas the document's getElementById answers
  // Null.
  if (!e) Raise("No element with id '" + std::string(id) + "'");
  return e;
}

void PageCall::Navigate(std::string_view url) const {
  // A document whose browser is gone ignores the request. Otherwise the load is queued, and the
  // page function runs on in the old document.
  if (ComPtr<HeadlessBrowser> b = doc_.Browser()) b->PageNavigate(url);
}

void PageCall::CloseWindow() const {
  if (ComPtr<HeadlessBrowser> b = doc_.Browser()) b->PageClose();
}

// Does not return: RunPageFunction catches the ScriptError and hands hr to the caller.
void PageCall::Raise(std::string message, HRESULT hr) const { throw ScriptError{std::move(message), hr}; }

// ---- HeadlessDocument ----

HeadlessDocument::HeadlessDocument(HeadlessBrowser& browser, std::string location,
                                   const PageDefinition& page, ComPtr<IDispatch> external)
    : browser_(&browser), location_(std::move(location)), title_(page.title),
      external_(std::move(external)), functions_(page.functions) {
  // The document works on its own copy, so a global changed by script is back at the definition's
  // value on the next load.
  globals = page.globals;
}

ComPtr<Expando> HeadlessDocument::MakeElement(const ElementDefinition& def) {
  // The element is closed and its style is open: a misspelt element property fails at lookup,
  // while any style name is accepted.
  auto e = com::MakeObject<Expando>(com::WeakRef<HeadlessDocument>(this), false);
  e->SetValue("id", Variant(def.id));
  e->SetValue("innerHTML", Variant(def.innerHTML));
  e->SetValue("style", Variant(com::MakeObject<Expando>(com::WeakRef<HeadlessDocument>(this), true)));
  // Set after the built-in members, so a definition's own "style" or "innerHTML" property replaces
  // the one above.
  for (const auto& [name, value] : def.properties) e->SetValue(name, value);
  for (const auto& [name, fn] : def.methods) e->SetMethod(name, fn);
  return e;
}

void HeadlessDocument::Build(const PageDefinition& page) {
  // The document owns the body, window and location objects, so their accessors capture it weakly.
  // A strong capture would form a cycle and the page would not be freed.
  com::WeakRef<HeadlessDocument> self(this);
  script_ = com::MakeObject<PageScript>(*this);
  // The body is kept apart from elements_, so ElementById does not find it unless the page defines
  // an element of its own.
  body_ = MakeElement(ElementDefinition{"", {}, {}, page.bodyHtml});
  com::Put(body_->Value("style"), "overflow", page.bodyOverflow);
  // The body's client size is the size of the window showing the document.
  auto clientSize = [self](bool width) {
    // Measured on each read, so a resize of the container shows up at once. With no browser or
    // window the answer is 0.
    return [self, width]() -> Variant {
      win::RECT r;
      ComPtr<HeadlessBrowser> b = BrowserOf(self);
      win::HWND w = win::NullWindow;
      if (b) b->GetInPlaceWindow(w);
      if (!win::GetClientRect(w, r)) return Variant(std::int32_t(0));
      return Variant(std::int32_t(width ? r.Width() : r.Height()));
    };
  };
  body_->SetAccessor("clientWidth", clientSize(true));
  body_->SetAccessor("clientHeight", clientSize(false));
  // If two definitions share an id, the later one replaces the earlier.
  for (const ElementDefinition& def : page.elements) elements_[def.id] = MakeElement(def);

  location_object_ = com::MakeObject<Expando>(self, false);
  location_object_->SetAccessor(
      "href", [self] { ComPtr<HeadlessDocument> d = self.Lock(); return Variant(d ? d->location_ : ""); },
      [self](const Variant& v) {
        // Assigning href starts a navigation and leaves location_ alone; the new address arrives
        // with the new document.
        if (ComPtr<HeadlessBrowser> b = BrowserOf(self)) b->PageNavigate(v.ToString());
      });

  window_ = com::MakeObject<Expando>(self, false);
  window_->SetAccessor(
      "name",
      [self] {
        ComPtr<HeadlessBrowser> b = BrowserOf(self);
        return Variant(b ? b->FrameName() : "");
      },
      [self](const Variant& v) {
        if (ComPtr<HeadlessBrowser> b = BrowserOf(self)) b->SetFrameName(v.ToString());
      });
  // There is no setter, so a page's attempt to assign window.external is refused as read-only by
  // Expando.
  window_->SetAccessor("external", [self] {
    ComPtr<HeadlessDocument> d = self.Lock();
    return d && d->external_ ? Variant(d->external_) : Variant::Nothing();
  });
  window_->SetAccessor("document", [self] { return Variant(ComPtr<IDispatch>(self.Lock().get())); });
  window_->SetAccessor("location", [self] {
    ComPtr<HeadlessDocument> d = self.Lock();
    return d ? Variant(d->location_object_) : Variant::Nothing();
  });
  window_->SetMethod("close", [](PageCall& c) { c.CloseWindow(); return Variant(); });
}

const com::DispatchTable& HeadlessDocument::Table() const {
  static const auto table = com::DispatchTable::Build<HeadlessDocument>("HTMLDocument")
                                .Get("Script", &HeadlessDocument::ScriptProp)
                                .Property("title", &HeadlessDocument::TitleProp, &HeadlessDocument::SetTitleProp)
                                .Get("body", &HeadlessDocument::BodyProp)
                                .Get("parentWindow", &HeadlessDocument::WindowProp)
                                .Get("location", &HeadlessDocument::LocationProp)
                                .Get("URL", &HeadlessDocument::UrlProp)
                                .Method("getElementById", &HeadlessDocument::GetElementById)
                                .Done();
  return table;
}

HRESULT HeadlessDocument::QueryExtra(const IID& iid, void** out) {
  if (iid == IID_IHTMLDocument) {
    *out = static_cast<IHTMLDocument*>(this);
    // The pointer handed out carries a reference of its own, which the caller must release.
    AddRef();
    return com::S_OK;
  }
  return Implements::QueryExtra(iid, out);
}

Variant HeadlessDocument::ScriptProp() { return Variant(script_); }
Variant HeadlessDocument::BodyProp() { return Variant(body_); }
Variant HeadlessDocument::WindowProp() { return Variant(window_); }
Variant HeadlessDocument::LocationProp() { return Variant(location_object_); }

Variant HeadlessDocument::GetElementById(const std::string& id) {
  ComPtr<Expando> e = ElementById(id);
  // A Null variant, not an empty one, is how script sees "no such element".
  return e ? Variant(e) : Variant::Null();
}

ComPtr<Expando> HeadlessDocument::ElementById(std::string_view id) const {
  auto it = elements_.find(std::string(id));
  return it == elements_.end() ? nullptr : it->second;
}

// Answers S_OK even while script_ is null, before Build, so callers must test the pointer as well,
// as HeadlessControlSite::FireEvent does.
HRESULT HeadlessDocument::GetScript(ComPtr<IDispatch>& out) { out = script_; return com::S_OK; }
HRESULT HeadlessDocument::GetLocationHref(std::string& out) { out = location_; return com::S_OK; }
HRESULT HeadlessDocument::GetTitle(std::string& out) { out = title_; return com::S_OK; }
HRESULT HeadlessDocument::PutTitle(std::string_view title) {
  title_ = title;
  // The title is stored first, so a sink that reads it back during the event gets the new text.
  if (ComPtr<HeadlessBrowser> b = Browser()) b->TitleChanged(title_);
  return com::S_OK;
}
HRESULT HeadlessDocument::GetBody(ComPtr<IDispatch>& out) { out = body_; return com::S_OK; }
HRESULT HeadlessDocument::GetParentWindow(ComPtr<IDispatch>& out) { out = window_; return com::S_OK; }

}  // namespace web
