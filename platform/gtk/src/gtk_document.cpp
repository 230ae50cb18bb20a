// The WebKit control's documents (gtk_document.h) and their script objects.
#include "gtk_document.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "gtk_browser.h"

namespace gtk {
namespace {

using com::ComPtr;
using com::DISPID;
using com::HRESULT;
using com::Variant;

// The page's script object: every name is a page function, called through the bridge; a
// name the page lacks fails the call with DISP_E_UNKNOWNNAME.
class PageScript final : public com::Object {
 public:
  PageScript(GtkBrowser& browser, std::uint64_t frame, std::uint64_t generation)
      : browser_(&browser), frame_(frame), generation_(generation) {}

 protected:
  // An id is the name's place in names_ plus one: the first name asked for gets 1, the second 2,
  // and asking for the first again gives 1. Names are only ever appended, so an id a caller has
  // kept stays good for the life of this object.
  HRESULT ResolveName(std::string_view name, DISPID& id) override {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return id = DISPID(i + 1), com::S_OK;
    // The page is not asked here, so a name it lacks still resolves; the failure comes only when
    // the id is invoked.
    names_.emplace_back(name);
    id = DISPID(names_.size());
    return com::S_OK;
  }

  HRESULT InvokeDynamic(DISPID id, com::WORD flags, std::span<Variant> args, Variant* result,
                        com::ExcepInfo* excep) override {
    // The test for ids below 1 comes first because a negative id cast to size_t would turn into a
    // huge number. With two names known, 1 and 2 pass and 3 is refused.
    if (id < 1 || std::size_t(id) > names_.size()) return com::DISP_E_MEMBERNOTFOUND;
    // Page functions can be called but not read or assigned as properties, so a request without
    // the method flag ends here.
    if (!(flags & com::DISPATCH_METHOD)) return com::DISP_E_MEMBERNOTFOUND;
    ComPtr<GtkBrowser> browser = browser_.Lock();
    // A control that is gone gives the same code as a page without the function.
    if (!browser) return com::DISP_E_UNKNOWNNAME;
    return browser->CallPage(generation_, frame_, names_[std::size_t(id - 1)], args, result,
                             excep);
  }

 private:
  com::WeakRef<GtkBrowser> browser_;
  std::uint64_t frame_, generation_;
  std::vector<std::string> names_;
};

// Records the error details and hands back the same code, so a caller can report and return in one
// statement.
HRESULT Fail(HRESULT hr, std::string description) {
  com::SetErrorInfo({.hr = hr, .source = "HTMLDocument", .description = std::move(description)});
  return hr;
}

// The window of the empty document a new control shows: no page is there yet, so its one
// member, the name, is kept by the browser (hosts name a panel's window before its first page).
class BlankWindow final : public com::Object {
 public:
  explicit BlankWindow(GtkBrowser& browser) : browser_(&browser) {}
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<BlankWindow>("Window")
                                  .Property("name", &BlankWindow::Name, &BlankWindow::SetName)
                                  .Done();
    return table;
  }

 private:
  std::string Name() {
    // The window can outlive the control: the name then reads as empty, and setting it does
    // nothing.
    ComPtr<GtkBrowser> b = browser_.Lock();
    return b ? b->FrameName() : std::string();
  }
  void SetName(const std::string& name) {
    if (ComPtr<GtkBrowser> b = browser_.Lock()) b->SetFrameName(name);
  }
  com::WeakRef<GtkBrowser> browser_;
};

}  // namespace

// The script object is made once per document, so repeated requests for it share one table of
// names and their ids.
GtkDocument::GtkDocument(GtkBrowser& browser, std::uint64_t frame, std::uint64_t generation,
                         std::string location)
    : browser_(&browser), frame_(frame), generation_(generation), location_(std::move(location)),
      script_(com::MakeObject<PageScript>(browser, frame, generation)) {}

const com::DispatchTable& GtkDocument::Table() const {
  static const auto table =
      com::DispatchTable::Build<GtkDocument>("HTMLDocument")
          .Get("Script", &GtkDocument::ScriptProp)
          .Property("title", &GtkDocument::TitleProp, &GtkDocument::SetTitleProp)
          .Get("body", &GtkDocument::BodyProp)
          .Get("parentWindow", &GtkDocument::WindowProp)
          .Get("URL", &GtkDocument::LocationProp)
          .Method("getElementById", &GtkDocument::ElementById)
          .Done();
  return table;
}

HRESULT GtkDocument::QueryExtra(const com::IID& iid, void** out) {
  // The base interface is answered here and the rest is left to Implements. The caller receives a
  // counted reference, hence the AddRef.
  if (iid == web::IID_IHTMLDocument) {
    *out = static_cast<web::IHTMLDocument*>(this);
    AddRef();
    return com::S_OK;
  }
  return Implements::QueryExtra(iid, out);
}

HRESULT GtkDocument::CallBuiltIn(std::string_view name, Variant* arg, Variant& result) {
  ComPtr<GtkBrowser> browser = browser_.Lock();
  if (!browser) return Fail(com::E_FAIL, "The document is no longer shown");
  // A null `arg` means a call with no arguments, not a call with one empty argument.
  std::span<Variant> args = arg ? std::span<Variant>(arg, 1) : std::span<Variant>();
  com::ExcepInfo excep;
  HRESULT hr = browser->CallPage(generation_, frame_, name, args, &result, &excep);
  // A page without the bridge's functions reports an unknown name, which would mean little to a
  // host that only asked for a title or body, so it becomes an access error.
  if (hr == com::DISP_E_UNKNOWNNAME)
    return Fail(com::E_ACCESSDENIED, "Only the program's own pages are open to the host");
  if (com::Failed(hr)) return Fail(hr, excep.description);
  return com::S_OK;
}

// On success `out` is never null: an answer that is not an object counts as a failure. When the
// call itself fails, `out` is left as it was.
HRESULT GtkDocument::PageObject(std::string_view builtIn, ComPtr<com::IDispatch>& out) {
  Variant v;
  HRESULT hr = CallBuiltIn(builtIn, nullptr, v);
  if (com::Failed(hr)) return hr;
  out = v.IsObject() ? v.ToDispatch() : nullptr;
  return out ? com::S_OK : Fail(com::E_FAIL, "The document has no such object yet");
}

HRESULT GtkDocument::GetScript(ComPtr<com::IDispatch>& out) { out = script_; return com::S_OK; }
HRESULT GtkDocument::GetLocationHref(std::string& out) { out = location_; return com::S_OK; }

// Own pages answer through the bridge (frames too); others only with the view's title.
HRESULT GtkDocument::GetTitle(std::string& out) {
  Variant v;
  ComPtr<GtkBrowser> browser = browser_.Lock();
  com::ExcepInfo excep;
  // This calls the bridge directly instead of through CallBuiltIn, because a refusal is expected
  // here and must not leave error details behind.
  if (browser &&
      browser->CallPage(generation_, frame_, "__quorvane_title", {}, &v, &excep) == com::S_OK) {
    out = v.IsEmpty() || v.IsNull() ? std::string() : v.ToString();
    return com::S_OK;
  }
  // The view's title belongs to the top document, so a frame that cannot answer gets an empty
  // title rather than its parent's.
  out = browser && frame_ == 0 ? browser->Title() : std::string();
  return com::S_OK;
}

HRESULT GtkDocument::PutTitle(std::string_view title) {
  Variant arg{std::string(title)}, ignored;
  return CallBuiltIn("__quorvane_setTitle", &arg, ignored);
}

HRESULT GtkDocument::GetBody(ComPtr<com::IDispatch>& out) {
  return PageObject("__quorvane_body", out);
}

HRESULT GtkDocument::GetParentWindow(ComPtr<com::IDispatch>& out) {
  // Both tests are needed: GtkFrame also makes its documents with generation 0, the value of
  // kBlankGeneration, and only the frame number tells them from the empty top document.
  if (frame_ == 0 && generation_ == GtkBrowser::kBlankGeneration) {
    ComPtr<GtkBrowser> browser = browser_.Lock();
    if (!browser) return Fail(com::E_FAIL, "The document is no longer shown");
    // Each request makes a new window object, yet a name set through one is seen through the next,
    // since the browser stores it.
    out = com::MakeObject<BlankWindow>(*browser);
    return com::S_OK;
  }
  return PageObject("__quorvane_window", out);
}

// The page's element of that id (a page object), or Null when it has none.
Variant GtkDocument::ElementById(const std::string& id) {
  Variant arg{id}, result;
  com::Check(CallBuiltIn("__quorvane_elementById", &arg, result));
  // An element that is not found is an ordinary answer and gives Null; only a failed call reaches
  // Check.
  return result.IsObject() ? result : Variant::Null();
}

Variant GtkDocument::ScriptProp() { return Variant(script_); }

Variant GtkDocument::BodyProp() {
  ComPtr<com::IDispatch> body;
  // A page with no body yet fails in PageObject, so the property reports an error instead of
  // returning an empty value.
  com::Check(GetBody(body));
  return Variant(body);
}

Variant GtkDocument::WindowProp() {
  ComPtr<com::IDispatch> window;
  com::Check(GetParentWindow(window));
  return Variant(window);
}

std::string GtkDocument::TitleProp() {
  std::string title;
  // The result can be ignored because GetTitle returns S_OK on every path.
  GetTitle(title);
  return title;
}

void GtkDocument::SetTitleProp(const std::string& title) { com::Check(PutTitle(title)); }

}  // namespace gtk
