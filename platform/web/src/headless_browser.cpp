// The headless control: its window chain in the container, navigation and the load cycle
// driven by message-loop turns, the control's events, commands and key translation, and the
// user's acts a test plays (right-click, a page's own navigation and window.close()).
#include <algorithm>

#include "com/dispatch.h"
#include "web/headless_dom.h"
#include "web/resources.h"
#include "win/queue.h"
#include "win/window.h"

namespace web {
namespace {

// A load with no turns to wait finishes on this posted message; one with turns counts them on the
// timer, 10 ms apart. Both arrive at the view window's procedure, set in Attach.
constexpr win::UINT kLoadMessage = win::WM_USER + 0x1F0;
constexpr std::uintptr_t kLoadTimer = 0x5745;
constexpr win::UINT kTurnMs = 10;

// The classes of the control's windows: the in-place window, its view and the window that
// takes the keys (which activates on a click and takes the focus).
void RegisterWindowClasses() {
  static const char* const names[] = {"Shell Embedding", "Shell DocObject View",
                                      "Internet Explorer_Server"};
  for (const char* name : names) {
    win::WNDCLASS info;
    // Attach runs this for each control and frame, so a class that is already registered is
    // skipped.
    if (win::GetClassInfo(name, info)) continue;
    win::WNDCLASS wc;
    wc.lpszClassName = name;
    wc.style = win::CS_DBLCLKS;
    wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
      if (m == win::WM_MOUSEACTIVATE) return 1;  // MA_ACTIVATE
      if (m == win::WM_LBUTTONDOWN) win::SetFocus(h);
      return win::DefWindowProc(h, m, w, l);
    };
    win::RegisterClass(wc);
  }
}

// A missing or empty argument becomes an empty string. Other values go through ToString, whose
// ComError Navigate2 turns into its return code.
std::string ToText(const Variant& v) { return v.IsMissing() || v.IsEmpty() ? std::string() : v.ToString(); }

}  // namespace

// The one load a browser can be waiting for. The generation ties it to its posted message, and a
// non-null pending_ is what GetReadyState reports as Loading.
struct HeadlessBrowser::PendingLoad {
  std::string url;
  std::uint64_t generation;
  int turnsLeft;
};

// A null parent marks the top control. Every browser creates a connection point, but events are
// fired on the one that Top() holds, with the frame passed as an argument where the event has room
// for it.
HeadlessBrowser::HeadlessBrowser(HeadlessEngine& engine, HeadlessBrowser* parent,
                                 std::string frameName)
    : engine_(engine), parent_(parent), frameName_(std::move(frameName)),
      events_(std::make_unique<com::ConnectionPoint>()) {}

HeadlessBrowser::~HeadlessBrowser() {
  if (win::IsNull(view_)) return;
  // The container's replaced procedure captures this object, so it goes back before the object
  // dies. A frame has no containerProc_ and leaves its container alone.
  if (containerProc_) win::SetWindowProc(container_, containerProc_);
  // A copy, because WM_DESTROY reaches the view's procedure during DestroyWindow and sets view_ to
  // null there.
  win::HWND view = view_;
  win::DestroyWindow(view);
}

HeadlessBrowser* HeadlessBrowser::Top() { return parent_ ? parent_->Top() : this; }

// Builds three nested windows, hooks the view and, for the top control, the container, then shows
// about:blank. The first real page is started last because StartLoad posts to the view and fires
// events that may ask for the document.
HRESULT HeadlessBrowser::Attach(win::HWND container, std::string_view url) {
  RegisterWindowClasses();
  container_ = container;
  win::RECT r;
  win::GetClientRect(container, r);
  view_ = win::CreateWindowEx(0, "Shell Embedding", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0,
                              r.Width(), r.Height(), container);
  viewChild_ = win::CreateWindowEx(0, "Shell DocObject View", "", win::WS_CHILD | win::WS_VISIBLE,
                                   0, 0, r.Width(), r.Height(), view_);
  documentWindow_ = win::CreateWindowEx(0, "Internet Explorer_Server", "",
                                        win::WS_CHILD | win::WS_VISIBLE, 0, 0, r.Width(),
                                        r.Height(), viewChild_);
  if (win::IsNull(view_) || win::IsNull(viewChild_) || win::IsNull(documentWindow_))
    return com::E_FAIL;
  // The view window runs the load's turns.
  win::WNDPROC viewProc = win::GetWindowProc(view_);
  win::SetWindowProc(view_, [this, viewProc](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    // The posted message carries its load's generation in w and is checked against it. Timer ticks
    // carry none, which is why StartLoad kills the old timer before it starts a new load.
    if (m == kLoadMessage || (m == win::WM_TIMER && w == kLoadTimer)) {
      // A message posted for an earlier load is not a turn of this one.
      if (m == win::WM_TIMER || (pending_ && w == pending_->generation)) OnTurn();
      return win::LRESULT(0);
    }
    if (m == win::WM_DESTROY) {
      // Destroyed with its container: nothing of the chain may be touched again.
      pending_.reset();
      view_ = viewChild_ = documentWindow_ = container_ = win::NullWindow;
    }
    return win::CallWindowProc(viewProc, h, m, w, l);
  });
  if (!parent_) {
    // As a control site does: the container sizes the control and forwards keys to it.
    containerProc_ = win::GetWindowProc(container);
    // For WM_FORWARDMSG, l holds the address of a MSG. The answer is 1 when the host's handler
    // took the key and 0 when it did not, so the sender knows whether to go on with it.
    win::SetWindowProc(container, [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
      if (m == win::WM_FORWARDMSG && l != 0)
        return win::LRESULT(TranslateAccelerator(*reinterpret_cast<const win::MSG*>(l)) == com::S_OK);
      // The container's own procedure handles the message first; the control's windows are fitted
      // afterwards.
      win::LRESULT answer = win::CallWindowProc(containerProc_, h, m, w, l);
      if (m == win::WM_SIZE) {
        // WM_SIZE packs the client width in the low word and the height in the high word:
        // 0x01E00280 gives cx = 640 and cy = 480.
        int cx = int(win::LOWORD(std::uint64_t(l))), cy = int(win::HIWORD(std::uint64_t(l)));
        for (win::HWND part : {view_, viewChild_, documentWindow_})
          win::MoveWindow(part, 0, 0, cx, cy, false);
      }
      return answer;
    });
  }
  // A new control shows an empty document at once; its first page loads like any other.
  document_ = com::MakeObject<HeadlessDocument>(*this, "about:blank", PageDefinition{}, nullptr);
  document_->Build(PageDefinition{});
  // LoadDocument attaches its frames with an empty URL and fills them itself, so no load is queued
  // for them here.
  if (url.empty()) return com::S_OK;
  return StartLoad(std::string(url), {});
}

const com::DispatchTable& HeadlessBrowser::Table() const {
  // Built on the first call and shared by all controls. Navigate2Late is listed in place of
  // Navigate2 because the table's method hands its HRESULT back as a com::Status.
  static const auto table =
      com::DispatchTable::Build<HeadlessBrowser>("WebBrowser")
          .Get("Document", &HeadlessBrowser::DocumentProp)
          .Get("LocationURL", &HeadlessBrowser::LocationProp)
          .Get("Busy", &HeadlessBrowser::BusyProp)
          .Method("Navigate2", &HeadlessBrowser::Navigate2Late)
          .Done();
  return table;
}

com::Status HeadlessBrowser::Navigate2Late(const Variant& url, const Variant& flags,
                                           const Variant& targetFrame, const Variant& postData,
                                           const Variant& headers) {
  return Navigate2(url, flags, targetFrame, postData, headers);
}

void HeadlessBrowser::TitleChanged(const std::string& title) {
  // Frames report through the top control too, and the event carries just the title, so a sink
  // cannot tell from it which document changed.
  Top()->events_->Fire(DISPID_TITLECHANGE, title);
}

Variant HeadlessBrowser::DocumentProp() { return document_ ? Variant(document_) : Variant::Nothing(); }

std::string HeadlessBrowser::LocationProp() {
  std::string url;
  GetLocationURL(url);
  return url;
}

// Turns the variants into a Navigation, records it, finds the browser that is to show the page and
// starts the load there. S_OK means that the request was accepted or cancelled by a sink, not that
// the page has loaded.
HRESULT HeadlessBrowser::Navigate2(const Variant& url, const Variant& flags,
                                   const Variant& targetFrame, const Variant& postData,
                                   const Variant& headers) {
  Navigation nav;
  try {
    nav = Navigation{ToText(url), flags.IsMissing() || flags.IsEmpty() ? 0 : flags.ToInt32(),
                     ToText(targetFrame), ToText(postData), ToText(headers)};
  } catch (const com::ComError& e) {
    return e.hr();  // an argument that is not text (or a number for the flags)
  }
  const std::string& target = nav.targetFrame;
  if (nav.url.empty()) return com::E_INVALIDARG;
  // Recorded before the target is looked up, so a request for an unknown frame is in the list
  // although it returns E_INVALIDARG. An empty URL is refused earlier and leaves no entry.
  navigations.push_back(nav);
  HeadlessBrowser* browser = this;
  if (!target.empty()) {
    // The search starts at the top control, so one frame can aim at a sibling or at a frame
    // elsewhere in the tree.
    browser = Top()->Frame(target);
    if (!browser) return com::E_INVALIDARG;
  }
  return browser->StartLoad(nav.url, target);
}

HeadlessBrowser* HeadlessBrowser::Frame(std::string_view name) const {
  // Depth first: a frame, then everything inside it, then its next sibling, so with duplicate
  // names the first in that order wins. The browser the search starts from is not compared itself.
  for (const auto& f : frames_) {
    if (com::EqualsNoCase(f->frameName_, name)) return f.get();
    if (HeadlessBrowser* inner = f->Frame(name)) return inner;
  }
  return nullptr;
}

HRESULT HeadlessBrowser::StartLoad(std::string url, std::string targetFrame) {
  HeadlessBrowser* top = Top();
  // Translation comes first, so the event's sinks and the page lookup both see the translated URL.
  // Any answer but S_OK with some text keeps the original; UIHandlerDefaults answers S_FALSE.
  if (top->handler_) {
    std::string translated;
    if (top->handler_->TranslateUrl(0, url, translated) == com::S_OK && !translated.empty())
      url = translated;
  }
  Variant cancel(false);
  // The order is fixed by the BeforeNavigate2 event: browser, URL, flags, target frame, post data,
  // headers, cancel. The last goes by reference so that a sink can write true into it.
  Variant args[] = {Variant(ComPtr<IDispatch>(this)), Variant(url), Variant(std::int32_t(0)),
                    Variant(targetFrame), Variant(), Variant(), Variant::ByRef(cancel)};
  top->events_->FireWith(DISPID_BEFORENAVIGATE2, args);
  // A cancelled navigation counts as success. Since pending_ and the timer are untouched so far,
  // an earlier load that is still waiting goes on.
  if (cancel.ToBool()) return com::S_OK;
  // Tested after the event, which gives the host the chance to pick up its own command and cancel.
  // A command that nobody cancels ends here with an error.
  if (ParseUrl(url).scheme == UrlScheme::Application) return INET_E_UNKNOWN_PROTOCOL;

  const PageDefinition* page = engine_.FindPage(url);
  int turns = page ? page->loadTurns : 0;
  // Replacing pending_ drops the earlier load, and the new generation makes its posted message
  // stale. A URL the engine has no page for gets 0 turns and is sorted out in LoadDocument.
  pending_ = std::make_unique<PendingLoad>(PendingLoad{url, ++generation_, turns});
  win::KillTimer(view_, kLoadTimer);
  // Even a load without turns goes through the message queue, so the document is not replaced
  // inside the caller's Navigate2 call. A negative count starts neither message nor timer: the
  // load stays pending until another takes its place.
  if (turns == 0) win::PostMessage(view_, kLoadMessage, win::WPARAM(generation_), 0);
  else if (turns > 0) win::SetTimer(view_, kLoadTimer, kTurnMs);
  return com::S_OK;
}

void HeadlessBrowser::OnTurn() {
  if (!pending_) return;
  // With loadTurns 3, the first tick leaves 2, the second leaves 1 and the third completes the
  // load.
  if (pending_->turnsLeft > 1) {
    --pending_->turnsLeft;
    return;
  }
  win::KillTimer(view_, kLoadTimer);
  // Moving the load out empties pending_ before any event fires, so sinks read the state as
  // Complete and may start a new load without it being overwritten.
  Complete(std::move(pending_));
}

ComPtr<IDispatch> HeadlessBrowser::ExternalFor(const std::string& url) {
  HeadlessBrowser* top = Top();
  ComPtr<IDispatch> external;
  // The handler is asked only for the program's own pages. If it answers anything but S_OK,
  // whatever it put into the pointer is dropped.
  if (top->handler_ && engine_.Origins().IsOwnOrigin(url) &&
      top->handler_->GetExternal(external) != com::S_OK)
    external.reset();
  return external;
}

// Swaps in the new document and its frames at once, without events; Complete fires those
// afterwards. The content comes from the engine's page if there is one, else from a registered
// resource, else the document is empty.
void HeadlessBrowser::LoadDocument(const std::string& url) {
  const PageDefinition* found = engine_.FindPage(url);
  PageDefinition empty;
  if (!found) {
    if (auto res = ResourceRegistry::Global().FindUrl(url)) empty.bodyHtml = res->content;
  }
  const PageDefinition& page = found ? *found : empty;
  // A page with a finalLocation behaves like a redirect: the document reports that address,
  // relative frame URLs are read against it, and it decides whether window.external is given.
  std::string location = page.finalLocation.empty() ? url : page.finalLocation;
  if (HeadlessBrowser* top = Top(); top->handler_) {
    // The host is asked again on each load, and a handler that does not answer S_OK gives flags of
    // 0.
    std::uint32_t flags = 0, doubleClick = 0;
    hostFlags_ = top->handler_->GetHostInfo(flags, doubleClick) == com::S_OK ? flags : 0;
  }
  document_ = com::MakeObject<HeadlessDocument>(*this, location, page, ExternalFor(location));
  document_->Build(page);
  frames_.clear();
  for (const FrameDefinition& f : page.frames) {
    auto frame = com::MakeObject<HeadlessBrowser>(engine_, this, f.name);
    // A frame whose windows cannot be made is left out and the page loads without it. The others
    // load directly, with no BeforeNavigate2 and no turns of their own.
    if (frame->Attach(documentWindow_, {}) != com::S_OK) continue;
    frame->LoadDocument(CombineUrl(location, f.url));
    frames_.push_back(frame);
  }
}

// Frames complete before the page that holds them, each running its load script first.
void HeadlessBrowser::FireDocumentComplete() {
  // Works on a copy, because a sink or load script may navigate and so clear frames_ during the
  // loop; the copied pointers also keep the frames alive.
  for (const auto& f : std::vector<ComPtr<HeadlessBrowser>>(frames_)) f->FireDocumentComplete();
  // Held so that the load script and the event both concern this document, even if the browser
  // gets another one meanwhile.
  ComPtr<HeadlessDocument> doc = document_;
  const PageDefinition* page = engine_.FindPage(doc->Location());
  if (page && page->onLoad) RunPageFunction(*doc, page->onLoad, {}, nullptr, nullptr);
  Top()->events_->Fire(DISPID_DOCUMENTCOMPLETE, ComPtr<IDispatch>(this), doc->Location());
}

void HeadlessBrowser::Complete(std::unique_ptr<PendingLoad> load) {
  // A sink may release the last outside reference to this browser while the events fire.
  ComPtr<HeadlessBrowser> keep(this);
  LoadDocument(load->url);
  // Read before the events. If a sink navigates now, StartLoad raises generation_, say from 4 to
  // 5, and the old page gets no DocumentComplete.
  std::uint64_t generation = generation_;
  FireNavigateComplete();
  if (generation != generation_) return;  // a sink started another load
  FireDocumentComplete();
}

// The page, then the frames it holds.
void HeadlessBrowser::FireNavigateComplete() {
  Top()->events_->Fire(DISPID_NAVIGATECOMPLETE2, ComPtr<IDispatch>(this), document_->Location());
  for (const auto& f : std::vector<ComPtr<HeadlessBrowser>>(frames_)) f->FireNavigateComplete();
}

HRESULT HeadlessBrowser::ExecWB(std::uint32_t command, std::uint32_t option, Variant* in,
                                Variant* out) {
  switch (command) {
    case OLECMDID_PRINT:
    case OLECMDID_PRINTPREVIEW:
    case OLECMDID_COPY:
    case OLECMDID_SELECTALL:
      // Commands are recorded, not carried out. The flag is false for a standard command and true
      // for one from the MSHTML group, and a null input is stored as an empty variant.
      commands.push_back(Command{false, command, option, in ? *in : Variant()});
      return com::S_OK;
    default:
      return OLECMDERR_E_NOTSUPPORTED;
  }
}

HRESULT HeadlessBrowser::Exec(const com::GUID* group, std::uint32_t command,
                              std::uint32_t option, Variant* in, Variant* out) {
  // Without a group the number is a standard command, so both entry points share one list of
  // supported commands.
  if (!group) return ExecWB(command, option, in, out);
  if (*group != CGID_MSHTML || command != IDM_PRINTPREVIEW) return OLECMDERR_E_NOTSUPPORTED;
  commands.push_back(Command{true, command, option, in ? *in : Variant()});
  return com::S_OK;
}

HRESULT HeadlessBrowser::GetDocument(ComPtr<IDispatch>& out) {
  out = document_;
  return out ? com::S_OK : com::S_FALSE;
}

HRESULT HeadlessBrowser::GetLocationURL(std::string& out) {
  out = document_ ? document_->Location() : std::string();
  return com::S_OK;
}

HRESULT HeadlessBrowser::GetReadyState(ReadyState& out) {
  // The old document stays in place while a load is pending, so GetDocument can return a page even
  // when the state is Loading.
  out = pending_ ? ReadyState::Loading : ReadyState::Complete;
  return com::S_OK;
}

HRESULT HeadlessBrowser::Advise(IDispatch* sink, std::uint32_t& cookie) {
  return events_->Advise(sink, cookie);
}

HRESULT HeadlessBrowser::Unadvise(std::uint32_t cookie) { return events_->Unadvise(cookie); }

HRESULT HeadlessBrowser::SetExternalUIHandler(IDocHostUIHandlerDispatch* handler) {
  handler_ = handler;
  return com::S_OK;
}

HRESULT HeadlessBrowser::GetInPlaceWindow(win::HWND& out) {
  out = view_;
  return win::IsWindow(view_) ? com::S_OK : com::E_FAIL;
}

HRESULT HeadlessBrowser::TranslateAccelerator(const win::MSG& msg) {
  HeadlessBrowser* top = Top();
  HRESULT result = com::S_FALSE;
  // Two answers must agree: the return value says that the handler dealt with the call, result
  // says that it took the key. Otherwise the key is recorded as forwarded and S_FALSE lets the
  // caller process it.
  if (top->handler_ && top->handler_->TranslateAccelerator(msg, {}, 0, result) == com::S_OK &&
      result == com::S_OK)
    return com::S_OK;
  forwardedKeys.push_back(msg);
  return com::S_FALSE;
}

void HeadlessBrowser::RightClick(std::string_view id, int x, int y) {
  ComPtr<IDispatch> element;
  // An empty id means the body. An unknown id gives a null element, and the handler is still
  // asked.
  if (document_) element = id.empty() ? ComPtr<IDispatch>(document_->Body()) : ComPtr<IDispatch>(document_->ElementById(id));
  HRESULT result = com::S_FALSE;
  HeadlessBrowser* top = Top();
  // The browser's own menu is counted unless the handler both answers the call and sets result to
  // S_OK.
  if (!top->handler_ ||
      top->handler_->ShowContextMenu(CONTEXT_MENU_DEFAULT, x, y, nullptr, element.get(), result) != com::S_OK ||
      result != com::S_OK)
    ++browserMenus;
}

void HeadlessBrowser::PageNavigate(std::string_view url) {
  std::string base = document_ ? document_->Location() : std::string();
  // Goes straight to StartLoad, so a page's own navigation fires BeforeNavigate2 but is not added
  // to navigations, which holds the Navigate2 requests.
  StartLoad(CombineUrl(base, url), {});
}

void HeadlessBrowser::PageClose() {
  Variant cancel(false);
  // The first argument tells the sink whether a frame or the top window is closing. Unless a sink
  // cancels, closed_ is set; the windows themselves stay.
  Variant args[] = {Variant(parent_ != nullptr), Variant::ByRef(cancel)};
  Top()->events_->FireWith(DISPID_WINDOWCLOSING, args);
  if (!cancel.ToBool()) closed_ = true;
}

}  // namespace web
