// The widget panel control (WidgetPanel.h).
#include "WidgetPanel.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "web/engine.h"
#include "web/ui_handler_defaults.h"
#include "win/window.h"

namespace qvapui {
namespace {

constexpr const char* kPanelClass = "QvapuiWidgetPanel";

// Once per desktop (tests make several).
void RegisterPanelClass() {
  win::WNDCLASS existing;
  if (win::GetClassInfo(kPanelClass, existing)) return;
  {
    win::WNDCLASS wc;
    wc.style = 0x0003 | 0x0008;  // horizontal and vertical redraw, double clicks
    wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
      return win::DefWindowProc(h, m, w, l);
    };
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
    result = com::S_OK;
    return com::S_OK;
  }
  com::HRESULT GetHostInfo(std::uint32_t& flags, std::uint32_t&) override {
    flags = web::DOCHOSTUIFLAG_DIALOG | web::DOCHOSTUIFLAG_NO3DBORDER | web::DOCHOSTUIFLAG_SCROLL_NO |
            web::DOCHOSTUIFLAG_FLAT_SCROLLBAR;
    return com::S_OK;
  }
  com::HRESULT TranslateAccelerator(const win::MSG&, std::string_view, std::uint32_t, com::HRESULT& result) override {
    result = com::S_FALSE;
    return com::S_OK;
  }
  com::HRESULT GetExternal(com::ComPtr<com::IDispatch>& out) override {
    out = nullptr;
    com::ComPtr<WidgetPanel> panel = panel_.Lock();
    if (panel) out = panel->ExternalHandler();
    return out ? com::S_OK : com::E_NOTIMPL;
  }

 private:
  com::WeakRef<WidgetPanel> panel_;
};

WidgetPanel::WidgetPanel() = default;

WidgetPanel::~WidgetPanel() { DestroyBrowser(); }

com::ComPtr<com::IDispatch> WidgetPanel::ExternalHandler() const {
  com::ComPtr<com::Object> o = external_.Lock();
  return com::ComPtr<com::IDispatch>(o.get());
}

void WidgetPanel::PutExternalHandler(const com::Variant& handler) {
  if (!handler.IsObject() || handler.IsNothing()) {
    external_ = {};
    return;
  }
  auto* o = dynamic_cast<com::Object*>(handler.RawDispatch());
  if (!o) throw com::ComError(com::E_INVALIDARG, kProgId, "The external handler must be an automation object.");
  external_ = com::WeakRef<com::Object>(o);
}

void WidgetPanel::PutContent(const com::Variant& content) {
  content_ = content.IsMissing() || content.IsNull() || content.IsEmpty() ? std::string() : content.ToString();
  if (browser_ || content_.empty() || !Attached()) return;
  CreateBrowser();
}

void WidgetPanel::CreateBrowser() {
  if (win::IsNull(host_) || !win::IsWindow(host_)) return;
  RegisterPanelClass();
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
  const bool inline_ = content_.size() >= 7 && com::EqualsNoCase(std::string_view(content_).substr(0, 7), "mshtml:");
  if (com::Failed(web::CreateBrowserControl(window_, inline_ ? std::string_view() : std::string_view(content_), browser)) ||
      !browser) {
    win::DestroyWindow(window_);
    window_ = win::NullWindow;
    return;
  }
  browser_ = browser;
  handler_ = com::MakeObject<Handler>(this);
  browser_->SetExternalUIHandler(handler_.get());
  if (inline_) {
    // A new control shows an empty document at once: its body takes the text.
    com::ComPtr<com::IDispatch> doc;
    com::ComPtr<web::IHTMLDocument2> html;
    com::ComPtr<com::IDispatch> body;
    if (com::Succeeded(browser_->GetDocument(doc)) && doc && (html = doc.As<web::IHTMLDocument2>()) &&
        com::Succeeded(html->GetBody(body)) && body) {
      try {
        com::Put(body, "innerHTML", content_.substr(7));
      } catch (const com::ComError&) {
        // The document refused the text: the panel stays empty, as for content it cannot show.
      }
    }
  }
}

void WidgetPanel::DestroyBrowser() {
  if (browser_) browser_->SetExternalUIHandler(nullptr);
  browser_ = nullptr;
  handler_ = nullptr;
  if (!win::IsNull(window_) && win::IsWindow(window_)) win::DestroyWindow(window_);
  window_ = win::NullWindow;
}

std::int32_t WidgetPanel::ContentHeight() {
  if (!browser_) return kDefaultHeight;
  com::ComPtr<com::IDispatch> doc;
  if (com::Failed(browser_->GetDocument(doc)) || !doc) return kDefaultHeight;
  com::ComPtr<web::IHTMLDocument> html = doc.As<web::IHTMLDocument>();
  com::ComPtr<com::IDispatch> script;
  if (!html || com::Failed(html->GetScript(script)) || !script) return kDefaultHeight;
  com::DISPID id = 0;
  if (com::Failed(script->GetIDsOfNames("GetWidgetHeight", id))) return kDefaultHeight;
  com::Variant height(static_cast<std::uint32_t>(kDefaultHeight));
  com::Variant arg = com::Ref(height);
  // The function's own answer and failure are not looked at: only what it left in the argument.
  script->Invoke(id, com::DISPATCH_METHOD, std::span<com::Variant>(&arg, 1), nullptr, nullptr);
  try {
    return height.ToInt32();
  } catch (const com::ComError&) {
    return kDefaultHeight;
  }
}

void WidgetPanel::OnAttach() {
  if (win::IsNull(host_)) host_ = win::GetActiveWindow();
  SendPatch("{\"inset\":true}");
}

void WidgetPanel::OnDetach() { DestroyBrowser(); }

const com::DispatchTable& WidgetPanel::Table() const {
  static const auto table = com::DispatchTable::Build<WidgetPanel>("WidgetPanel")
      .Property("Content", &WidgetPanel::GetContent, &WidgetPanel::PutContent, 1)
      .PutRef("ExternalHandler", &WidgetPanel::PutExternalHandler, 2)
      .Get("ContentHeight", &WidgetPanel::ContentHeight, 3)
      .Inherit(web::PageControl::Members())
      .Done();
  return table;
}

}  // namespace qvapui
