// The widget panel control (WidgetPanel.h).
#include "WidgetPanel.h"

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "web/engine.h"
#include "web/ui_handler_defaults.h"
#include "win/window.h"

namespace qvapui {
namespace {

// Shows inside a page element whatever the Content text names: inline HTML, a registered page
// control, or an address. PutContent on an attached panel leads to CreateBrowser, which makes a
// child window, then the browser in it, and gives the browser the panel's UI handler;
// DestroyBrowser takes all this down on detach and in the destructor. The Script members put their
// arguments into native form and ask the same handler, so script and browser get the same answers.
// The handler and the inline sink refer to the panel weakly, so a browser holding them does not
// keep the panel alive.
constexpr const char* kPanelClass = "QvapuiWidgetPanel";

// Once per desktop (tests make several).
void RegisterPanelClass() {
  win::WNDCLASS existing;
  // Registering a name twice fails, so an existing class is simply used. This lets CreateBrowser
  // call here before every window it makes.
  if (win::GetClassInfo(kPanelClass, existing)) return;
  {
    win::WNDCLASS wc;
    wc.style = 0x0003 | 0x0008;  // horizontal and vertical redraw, double clicks
    // A lambda without captures converts to the plain function pointer the class needs. The window
    // has no behaviour of its own; it only carries the browser.
    wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
      return win::DefWindowProc(h, m, w, l);
    };
    // A system colour is given as a brush by its index plus one, because index 0 would otherwise
    // look like no brush.
    wc.hbrBackground = win::COLOR_WINDOW + 1;
    wc.lpszClassName = kPanelClass;
    win::RegisterClass(wc);
  }
}

}  // namespace

// The browser's host questions, answered for an inset: no menu, no border or scroll bars,
// keys left to the browser, the panel's external handler as window.external.
class WidgetPanel::Handler final : public web::UIHandlerDefaults {
 public:
  explicit Handler(WidgetPanel* panel) : panel_(panel) {}
  com::HRESULT ShowContextMenu(std::uint32_t, std::int32_t, std::int32_t, com::IUnknown*, com::IDispatch*,
                          com::HRESULT& result) override {
    // Two codes are involved: the return value says the call was handled, and result is the answer
    // to the browser. S_OK as the answer means the host has dealt with the menu, so the browser
    // shows none.
    result = com::S_OK;
    return com::S_OK;
  }
  com::HRESULT GetHostInfo(std::uint32_t& flags, std::uint32_t&) override {
    flags = web::DOCHOSTUIFLAG_DIALOG | web::DOCHOSTUIFLAG_NO3DBORDER | web::DOCHOSTUIFLAG_SCROLL_NO |
            web::DOCHOSTUIFLAG_FLAT_SCROLLBAR;
    return com::S_OK;
  }
  com::HRESULT TranslateAccelerator(const win::MSG&, std::string_view, std::uint32_t, com::HRESULT& result) override {
    // S_FALSE says the key was not used here, so the browser goes on to process it.
    result = com::S_FALSE;
    return com::S_OK;
  }
  // Addresses are loaded as they are given.
  com::HRESULT TranslateUrl(std::uint32_t, std::string_view, std::string&) override { return com::E_NOTIMPL; }
  com::HRESULT GetExternal(com::ComPtr<com::IDispatch>& out) override {
    // Cleared first, so a panel that is already gone and one without an external object both end
    // in a null pointer and E_NOTIMPL.
    out = nullptr;
    com::ComPtr<WidgetPanel> panel = panel_.Lock();
    if (panel) out = panel->InsetExternal();
    return out ? com::S_OK : com::E_NOTIMPL;
  }

 private:
  com::WeakRef<WidgetPanel> panel_;
};

// IWidgetPanelUI: the panel's second dual interface, with no members of its own. Its reference
// counting and interfaces are the panel's.
class WidgetPanel::UIFace final : public com::IDispatch {
 public:
  // Holds a plain reference, because the panel owns this object and outlives it. Counting a
  // reference here would count the panel itself and keep it alive for good. Forwarding
  // QueryInterface as well makes both interfaces answer as one object.
  explicit UIFace(WidgetPanel& panel) : panel_(panel) {}
  com::HRESULT QueryInterface(const com::IID& riid, void** out) override { return panel_.QueryInterface(riid, out); }
  std::uint32_t AddRef() override { return panel_.AddRef(); }
  std::uint32_t Release() override { return panel_.Release(); }
  com::HRESULT GetIDsOfNames(std::string_view, com::DISPID& id) override {
    id = com::DISPID_UNKNOWN;
    return com::DISP_E_UNKNOWNNAME;
  }
  com::HRESULT Invoke(com::DISPID, com::WORD, std::span<com::Variant>, com::Variant*, com::ExcepInfo*) override {
    return com::DISP_E_MEMBERNOTFOUND;
  }

 private:
  WidgetPanel& panel_;
};

// The inset control page's window.external: the control's element and the control itself,
// which CreateObject hands out for its own ProgID alone.
class WidgetPanel::ControlHost final : public com::Object {
 public:
  // Keeps the control alive with a counted reference for as long as the page's script holds this
  // host, even after the panel has dropped its own.
  ControlHost(com::ComPtr<web::PageControl> control, std::string progId, web::PageElement element)
      : control_(std::move(control)), progId_(std::move(progId)), element_(std::move(element)) {}
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ControlHost>("WidgetControlHost")
        .Get("ElementTag", &ControlHost::ElementTag)
        .Get("ElementScript", &ControlHost::ElementScript)
        .Method("CreateObject", &ControlHost::CreateObject)
        .Done();
    return table;
  }
  std::string_view ErrorSource() const override { return kProgId; }
  std::string ElementTag() const { return element_.tag; }
  std::string ElementScript() const { return element_.script; }
  com::ComPtr<com::IDispatch> CreateObject(const std::string& progId) const {
    // The comparison ignores case. A match returns the one control made by MakeControl, not a new
    // instance, so calling twice gives the same object.
    if (!com::EqualsNoCase(progId, progId_))
      throw com::ComError(com::E_ACCESSDENIED, kProgId, "The widget's page may create only its own control.");
    return com::ComPtr<com::IDispatch>(control_.get());
  }

 private:
  com::ComPtr<web::PageControl> control_;
  std::string progId_;
  web::PageElement element_;
};

// Inline content waits for the library's empty inset page: its completion fills the body. The sink holds the panel weakly (the browser holds the sink).
class WidgetPanel::InlineSink final : public com::Object {
 public:
  explicit InlineSink(WidgetPanel* panel) : panel_(panel) {}
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<InlineSink>("WidgetInlineSink")
        .Method("DocumentComplete", &InlineSink::DocumentComplete, web::DISPID_DOCUMENTCOMPLETE)
        .Done();
    return table;
  }
  void DocumentComplete(const com::Variant& frame, const com::Variant&) {
    // Locking gives a counted reference, so the panel cannot be destroyed while FillInline runs. A
    // completion that arrives after the panel or its browser has gone is ignored.
    com::ComPtr<WidgetPanel> panel = panel_.Lock();
    if (!panel || !panel->browser_) return;
    // Only the panel's own page; a frame inside the content completes with its own object.
    if (frame.IsObject() && frame.RawDispatch() != panel->browser_.As<com::IDispatch>().get()) return;
    panel->FillInline();
  }

 private:
  com::WeakRef<WidgetPanel> panel_;
};

// The interface object only stores the reference here, so it may be built while the panel itself
// is still under construction.
WidgetPanel::WidgetPanel() : OwnInterfaceErrorInfo(kInterface), uiFace_(std::make_unique<UIFace>(*this)) {}

// The panel may already have been detached. Each step of DestroyBrowser tests or clears its
// member, so a second run finds nothing left to do.
WidgetPanel::~WidgetPanel() { DestroyBrowser(); }

com::HRESULT WidgetPanel::QueryExtra(const com::IID& riid, void** out) {
  // Each cast selects the base the caller asked for, since the address passed through void** must
  // be that of the exact interface. The base class's answer is returned directly, so the AddRef at
  // the end covers only the interfaces matched here.
  if (riid == IObjectSafety::iid) *out = static_cast<IObjectSafety*>(this);
  else if (riid == IConnectionPointContainer::iid) *out = static_cast<IConnectionPointContainer*>(this);
  else if (riid == com::ISupportErrorInfo::iid) *out = static_cast<com::ISupportErrorInfo*>(this);
  else if (riid == kUIInterface) *out = static_cast<com::IDispatch*>(uiFace_.get());
  else return PageControl::QueryExtra(riid, out);
  AddRef();
  return com::S_OK;
}

web::IDocHostUIHandlerDispatch& WidgetPanel::Answers() {
  // Made on first use, by the browser's setup or by a script call, whichever comes first, and then
  // reused for later browsers too.
  if (!handler_) handler_ = com::MakeObject<Handler>(this);
  return *handler_;
}

// ---- the same answers by name ----

namespace {
com::IUnknown* ArgUnknown(const com::Variant& v) {
  // Deref follows a by-reference argument to the caller's variable. A value that is no object, or
  // is Nothing, becomes a null pointer. The pointer returned is borrowed from the variant and must
  // not outlive it.
  const com::Variant& d = v.Deref();
  return d.IsObject() && !d.IsNothing() ? d.RawUnknown() : nullptr;
}
com::IDispatch* ArgDispatch(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  return d.IsObject() && !d.IsNothing() ? d.RawDispatch() : nullptr;
}
// An object a member gives back through its last argument, written only when it succeeded.
com::Status ObjectOut(com::HRESULT hr, const com::ComPtr<com::IUnknown>& object, com::Variant& out) {
  // Success with no object is written as Nothing, so that the script's variable still holds an
  // object value it can test.
  if (com::Succeeded(hr)) out.Deref() = object ? com::Variant(object.As<com::IDispatch>()) : com::Variant::Nothing();
  return hr;
}
}  // namespace

com::WithStatus<std::int32_t> WidgetPanel::ScriptShowContextMenu(std::int32_t kind, std::int32_t x, std::int32_t y,
                                                                 const com::Variant& commandTarget,
                                                                 const com::Variant& element) {
  com::HRESULT code = com::S_OK;
  const com::HRESULT hr = Answers().ShowContextMenu(static_cast<std::uint32_t>(kind), x, y,
                                                    ArgUnknown(commandTarget), ArgDispatch(element), code);
  // The pair keeps the status of the call apart from the handler's answer; for this handler both
  // are S_OK.
  return {hr, code};
}

com::Status WidgetPanel::ScriptGetHostInfo(com::Variant& flags, com::Variant& doubleClick) {
  // The arguments work in both directions. A missing or empty one counts as 0, and going through
  // 64 bits lets both -1 and 4294967295 arrive as 0xFFFFFFFF.
  auto in = [](const com::Variant& v) {
    const com::Variant& d = v.Deref();
    return d.IsMissing() || d.IsEmpty() ? std::uint32_t{0} : static_cast<std::uint32_t>(d.ToInt64());
  };
  std::uint32_t f = in(flags), dbl = in(doubleClick);
  const com::HRESULT hr = Answers().GetHostInfo(f, dbl);
  // Both are written back whatever the status. The handler sets only the flags, so the caller gets
  // its own double-click number back, or 0 if it gave none.
  flags.Deref() = com::Variant(f);
  doubleClick.Deref() = com::Variant(dbl);
  return hr;
}

com::WithStatus<std::int32_t> WidgetPanel::ScriptShowUI(std::int32_t kind, const com::Variant& activeObject,
                                                        const com::Variant& commandTarget, const com::Variant& frame,
                                                        const com::Variant& document) {
  com::HRESULT code = com::S_OK;
  const com::HRESULT hr = Answers().ShowUI(static_cast<std::uint32_t>(kind), ArgUnknown(activeObject),
                                           ArgUnknown(commandTarget), ArgUnknown(frame), ArgUnknown(document), code);
  return {hr, code};
}

com::Status WidgetPanel::ScriptResizeBorder(std::int32_t left, std::int32_t top, std::int32_t right,
                                            std::int32_t bottom, const com::Variant& uiWindow, bool frameWindow) {
  return Answers().ResizeBorder(win::RECT{left, top, right, bottom}, ArgUnknown(uiWindow), frameWindow);
}

com::WithStatus<std::int32_t> WidgetPanel::ScriptTranslateAccelerator(std::int32_t window, std::int32_t message,
                                                                      std::int32_t wParam, std::int32_t lParam,
                                                                      const std::string& commandGroup,
                                                                      std::int32_t commandId) {
  win::MSG msg{};
  // Passing through an unsigned 32-bit value stops the sign from spreading into a wider handle.
  // The same is done for wParam, where -1 becomes 0xFFFFFFFF, while lParam is signed and stays -1.
  msg.hwnd = static_cast<win::HWND>(static_cast<std::uint32_t>(window));
  msg.message = static_cast<win::UINT>(message);
  msg.wParam = static_cast<win::WPARAM>(static_cast<std::uint32_t>(wParam));
  msg.lParam = static_cast<win::LPARAM>(lParam);
  com::HRESULT code = com::S_OK;
  const com::HRESULT hr =
      Answers().TranslateAccelerator(msg, commandGroup, static_cast<std::uint32_t>(commandId), code);
  return {hr, code};
}

com::Status WidgetPanel::ScriptGetOptionKeyPath(com::Variant& key, std::int32_t reserved) {
  std::string text;
  const com::HRESULT hr = Answers().GetOptionKeyPath(text, static_cast<std::uint32_t>(reserved));
  if (com::Succeeded(hr)) key.Deref() = com::Variant(text);
  return hr;
}

com::Status WidgetPanel::ScriptGetDropTarget(const com::Variant& dropTarget, com::Variant& out) {
  com::ComPtr<com::IUnknown> target;
  return ObjectOut(Answers().GetDropTarget(ArgUnknown(dropTarget), target), target, out);
}

com::Status WidgetPanel::ScriptGetExternal(com::Variant& out) {
  com::ComPtr<com::IDispatch> external;
  const com::HRESULT hr = Answers().GetExternal(external);
  if (com::Succeeded(hr)) out.Deref() = com::Variant(external);
  return hr;
}

com::Status WidgetPanel::ScriptTranslateUrl(std::int32_t translate, const std::string& url, com::Variant& out) {
  std::string translated;
  const com::HRESULT hr = Answers().TranslateUrl(static_cast<std::uint32_t>(translate), url, translated);
  // Tests for S_OK and not for any success, because S_FALSE also counts as success but means that
  // the address was not translated. The caller's variable then keeps its value.
  if (hr == com::S_OK) out.Deref() = com::Variant(translated);
  return hr;
}

com::Status WidgetPanel::ScriptFilterDataObject(const com::Variant& dataObject, com::Variant& out) {
  com::ComPtr<com::IUnknown> filtered;
  return ObjectOut(Answers().FilterDataObject(ArgUnknown(dataObject), filtered), filtered, out);
}

// ---- persistence ----

std::string WidgetPanel::Save() const {
  // Only the version and the extent are saved. The content and the external handler are not part
  // of the stream, so Load leaves them as they are.
  std::string out;
  SaveControlHead(out, extent_);
  return out;
}

com::HRESULT WidgetPanel::Load(std::string_view stream) {
  StreamReader r{stream};
  return LoadControlHead(r, extent_) ? com::S_OK : com::E_FAIL;
}

// The handler may already exist because a script called one of its members, so it is reported only
// while there is a browser using it.
web::IDocHostUIHandlerDispatch* WidgetPanel::UIHandler() const { return browser_ ? handler_.get() : nullptr; }

com::ComPtr<com::IDispatch> WidgetPanel::ExternalHandler() const {
  com::ComPtr<com::Object> o = external_.Lock();
  return com::ComPtr<com::IDispatch>(o.get());
}

void WidgetPanel::PutExternalHandler(const com::Variant& handler) {
  // Nothing, or any value that is not an object, removes the current handler.
  if (!handler.IsObject() || handler.IsNothing()) {
    external_ = {};
    return;
  }
  // Weak references work on com::Object, so a dispatch object of another kind is refused and the
  // earlier handler stays. The panel does not keep the handler alive: once its last owner lets go,
  // ExternalHandler answers null.
  auto* o = dynamic_cast<com::Object*>(handler.RawDispatch());
  if (!o) throw com::ComError(com::E_INVALIDARG, kProgId, "The external handler must be an automation object.");
  external_ = com::WeakRef<com::Object>(o);
}

std::string WidgetPanel::GetContent() const { return com::Cp1252ToUtf8(content_); }

void WidgetPanel::PutContent(const com::Variant& content) {
  std::string text = content.IsMissing() || content.IsNull() || content.IsEmpty() ? std::string() : content.ToString();
  // Content reads back from this Windows-1252 form, while shown_ below keeps the UTF-8 text as it
  // was given.
  content_ = com::Utf8ToCp1252(text);
  // An empty text is an address like any other: the browser it makes shows a blank page and,
  // being the panel's browser, stays.
  if (browser_ || !Attached()) return;
  // Reached only while there is no browser. Later assignments change content_ alone, so shown_
  // stays the text the browser was made from, and FillInline relies on that when it cuts off the
  // prefix.
  shown_ = std::move(text);
  CreateBrowser();
}

com::ComPtr<com::IDispatch> WidgetPanel::InsetExternal() const {
  // A page control's own host takes precedence, so the control's page does not see the handler set
  // through ExternalHandler.
  if (controlHost_) return com::ComPtr<com::IDispatch>(controlHost_.get());
  return ExternalHandler();
}

// Sorts the text into three cases. Address means it is to be loaded as it stands, as with
// C:\a.htm, whose colon rules out a class name. Unshowable means the class is registered but
// cannot be shown, and the panel stays empty. Control means control_ and controlHost_ have been
// set; the other two results leave them alone.
WidgetPanel::Named WidgetPanel::MakeControl() {
  // A class is named by a CLSID in braces or a ProgID, under 255 characters; anything the
  // class registry does not know is an address.
  if (shown_.size() >= 255 || shown_.find_first_of(":/\\") != std::string::npos) return Named::Address;
  com::ClassRegistry& classes = com::ClassRegistry::Instance();
  if (!classes.IsRegistered(shown_)) return Named::Address;
  std::string progId = shown_;
  // The element lookup and the check in CreateObject both go by ProgID, so a CLSID is turned into
  // its ProgID first.
  if (shown_.front() == '{') {
    com::CLSID clsid;
    if (com::Failed(classes.CLSIDFromString(shown_, clsid))) return Named::Unshowable;
    auto named = classes.ProgIDFromCLSID(clsid);
    if (!named) return Named::Unshowable;
    progId = *named;
  }
  // Looked up before the instance is made, so a class without a page element is never created.
  std::optional<web::PageElement> element = web::FindPageElement(progId);
  if (!element) return Named::Unshowable;
  com::ComPtr<com::IUnknown> made;
  if (com::Failed(classes.CreateInstance(shown_, made)) || !made) return Named::Unshowable;
  com::ComPtr<com::IDispatch> object = made.As<com::IDispatch>();
  // Only page controls can be shown this way. Any other object is released when the local pointers
  // go out of scope.
  auto* control = object ? dynamic_cast<web::PageControl*>(object.get()) : nullptr;
  if (!control) return Named::Unshowable;
  control_ = com::ComPtr<web::PageControl>(control);
  controlHost_ = com::MakeObject<ControlHost>(control_, progId, *element);
  return Named::Control;
}

void WidgetPanel::CreateBrowser() {
  // Without a live host window there is nothing to place the child in, and the panel is left
  // unchanged.
  if (win::IsNull(host_) || !win::IsWindow(host_)) return;
  RegisterPanelClass();
  // The rectangle is in screen coordinates, but a child window is placed relative to its parent's
  // client area. With the element at 300,200 and the host's client corner at 100,50, the child
  // goes to 200,150.
  win::RECT r = ElementRect();
  win::POINT topLeft{r.left, r.top};
  win::ScreenToClient(host_, topLeft);
  window_ = win::CreateWindowEx(0, kPanelClass, "",
                                win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN,
                                topLeft.x, topLeft.y, r.Width(), r.Height(), host_);
  if (win::IsNull(window_)) return;
  com::ComPtr<web::IWebBrowser2> browser;
  // "mshtml:<html>" is a document of its own whose body holds the rest of the text; anything
  // else is an address. A failure leaves the panel empty; a later assignment tries again.
  const bool inline_ = shown_.size() >= 7 && com::EqualsNoCase(std::string_view(shown_).substr(0, 7), "mshtml:");
  // Inline text is never used as an address: the fixed inset page is loaded and FillInline puts
  // the text into it. The 7 above is the length of the prefix.
  std::string address = inline_ ? std::string(kInlinePage) : shown_;
  // The control has to exist before its page is loaded, because that page obtains it through
  // window.external.
  const Named named = inline_ ? Named::Address : MakeControl();
  if (named == Named::Control) address = kControlPage;
  // The tests run from left to right, so no browser is made for an unshowable class. The cleanup
  // also drops a control made just before, leaving the members as they were on entry.
  if (named == Named::Unshowable || com::Failed(web::CreateBrowserControl(window_, address, browser)) || !browser) {
    win::DestroyWindow(window_);
    window_ = win::NullWindow;
    control_ = nullptr;
    controlHost_ = nullptr;
    return;
  }
  // Set before the calls below, since FillInline and the sink both give up while browser_ is null.
  browser_ = browser;
  browser_->SetExternalUIHandler(&Answers());
  if (inline_) {
    // The body takes the text now where the control's empty document can hold it, and again
    // once the inset page has loaded (a desktop view has no document before its first page).
    FillInline();
    inlineSink_ = com::MakeObject<InlineSink>(this);
    // The sink is kept only if the connection was made. DestroyBrowser takes a non-null sink as
    // the sign that the cookie is valid and must be given back.
    if (com::Failed(browser_->Advise(inlineSink_.get(), inlineCookie_))) inlineSink_ = nullptr;
  }
}

// May run several times for one text. Each run replaces the whole body, so repeating it does not
// double the content.
void WidgetPanel::FillInline() {
  if (!browser_) return;
  com::ComPtr<com::IDispatch> doc;
  com::ComPtr<web::IHTMLDocument2> html;
  com::ComPtr<com::IDispatch> body;
  // Each step needs the object from the one before, and the document may not exist yet. Stopping
  // quietly is enough, because the sink calls again when the page completes.
  if (com::Failed(browser_->GetDocument(doc)) || !doc || !(html = doc.As<web::IHTMLDocument2>()) ||
      com::Failed(html->GetBody(body)) || !body)
    return;
  try {
    // Drops the seven characters of the prefix: from "mshtml:<b>Hi</b>" the body receives
    // <b>Hi</b>.
    com::Put(body, "innerHTML", shown_.substr(7));
  } catch (const com::ComError&) {
    // The document refused the text: the panel stays empty, as for content it cannot show.
  }
}

void WidgetPanel::DestroyBrowser() {
  // The order matters. The event connection is ended while the browser and cookie are still there,
  // then the UI handler is withdrawn so that a browser held elsewhere stops asking it, and only
  // then is the browser released. The control is detached next, and the window that contained them
  // goes last.
  if (browser_ && inlineSink_) browser_->Unadvise(inlineCookie_);
  inlineSink_ = nullptr;
  if (browser_) browser_->SetExternalUIHandler(nullptr);
  browser_ = nullptr;
  if (control_) control_->Detach();
  control_ = nullptr;
  controlHost_ = nullptr;
  // Destroying a parent window destroys its children, so the handle may already be dead when the
  // host closed first.
  if (!win::IsNull(window_) && win::IsWindow(window_)) win::DestroyWindow(window_);
  window_ = win::NullWindow;
}

// Asks the page for its height by calling its script function GetWidgetHeight. Without a browser,
// a document, a script object or that function, the answer is the default height.
std::int32_t WidgetPanel::ContentHeight() {
  if (!browser_) return kDefaultHeight;
  com::ComPtr<com::IDispatch> doc;
  if (com::Failed(browser_->GetDocument(doc)) || !doc) return kDefaultHeight;
  com::ComPtr<web::IHTMLDocument> html = doc.As<web::IHTMLDocument>();
  com::ComPtr<com::IDispatch> script;
  if (!html || com::Failed(html->GetScript(script)) || !script) return kDefaultHeight;
  com::DISPID id = 0;
  if (com::Failed(script->GetIDsOfNames("GetWidgetHeight", id))) return kDefaultHeight;
  // The argument is passed by reference and starts at the default, so a function that leaves it
  // alone, or fails before writing to it, yields the default height.
  com::Variant height(static_cast<std::uint32_t>(kDefaultHeight));
  com::Variant arg = com::Ref(height);
  // The function's own answer and failure are not looked at: only what it left in the argument.
  script->Invoke(id, com::DISPATCH_METHOD, std::span<com::Variant>(&arg, 1), nullptr, nullptr);
  // The argument is an unsigned 32-bit slot: a value it cannot hold is not stored (the height
  // stays 50), and what it holds reads back as the signed height.
  try {
    // Converting to unsigned first and narrowing afterwards turns 4294967295 into -1.
    return static_cast<std::int32_t>(height.ChangeType(com::VT_UI4).ToInt64());
  } catch (const com::ComError&) {
    return kDefaultHeight;
  }
}

void WidgetPanel::OnAttach() {
  // The window active at the first attach becomes the host and is kept for later attaches. If
  // there is none, host_ stays null and CreateBrowser does nothing.
  if (win::IsNull(host_)) host_ = win::GetActiveWindow();
  SendPatch("{\"inset\":true}");
}

// Only the browser side is taken down. The content text, the external handler and the host window
// are kept.
void WidgetPanel::OnDetach() { DestroyBrowser(); }

const com::DispatchTable& WidgetPanel::Table() const {
  // The document host's UI handler's 15 members in their order, then the panel's own.
  using W = WidgetPanel;
  // The panel's own members carry fixed ids, which callers bound by number depend on.
  // ExternalHandler is registered for assignment by reference only, so a script can set it but not
  // read it through this table.
  static const auto table = com::DispatchTable::Build<WidgetPanel>("WidgetPanel")
      .Method("ShowContextMenu", &W::ScriptShowContextMenu)
      .Method("GetHostInfo", &W::ScriptGetHostInfo)
      .Method("ShowUI", &W::ScriptShowUI)
      .Method("HideUI", &W::ScriptHideUI)
      .Method("UpdateUI", &W::ScriptUpdateUI)
      .Method("EnableModeless", &W::ScriptEnableModeless)
      .Method("OnDocWindowActivate", &W::ScriptOnDocWindowActivate)
      .Method("OnFrameWindowActivate", &W::ScriptOnFrameWindowActivate)
      .Method("ResizeBorder", &W::ScriptResizeBorder)
      .Method("TranslateAccelerator", &W::ScriptTranslateAccelerator)
      .Method("GetOptionKeyPath", &W::ScriptGetOptionKeyPath)
      .Method("GetDropTarget", &W::ScriptGetDropTarget)
      .Method("GetExternal", &W::ScriptGetExternal)
      .Method("TranslateUrl", &W::ScriptTranslateUrl)
      .Method("FilterDataObject", &W::ScriptFilterDataObject)
      .Property("Content", &WidgetPanel::GetContent, &WidgetPanel::PutContent, 1)
      .PutRef("ExternalHandler", &WidgetPanel::PutExternalHandler, 2)
      .Get("ContentHeight", &WidgetPanel::ContentHeight, 3)
      .Inherit(web::PageControl::Members())
      .Done();
  return table;
}

}  // namespace qvapui
