// The headless browser engine: controls without a display whose pages are C++ test objects.
// A page is registered for a URL (or a res: address) with named functions (lambdas that may
// call the host back through window.external, so calls nest for real), a small DOM (elements
// by id with late-bound members, body style, title, sizes), frames, and a load that completes
// after a number of message-loop turns the test chooses, or never. Everything runs on the UI
// thread in the order the message queue gives, so tests are deterministic; with a virtual
// clock a turn costs no real time.
//
//   web::HeadlessEngine engine;                      // installed while it lives
//   engine.RegisterPage("res://qvapui.dll/toolbar", {
//       .functions = {{"EnableBack", [&](web::PageCall& c) { back = true; return Variant(); }}}});
//   engine.Turn();                                   // one loop turn: loads progress
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/connection.h"
#include "com/dispatch.h"
#include "com/strings.h"
#include "web/browser.h"
#include "web/engine.h"
#include "web/implements.h"
#include "web/url.h"

namespace web {

class HeadlessBrowser;
class HeadlessDocument;
class PageCall;

using PageFunction = std::function<Variant(PageCall&)>;
template <class V>
using NoCaseMap = std::map<std::string, V, com::NoCaseLess>;

struct ElementDefinition {
  std::string id{};
  NoCaseMap<Variant> properties{};     // read and written by name
  NoCaseMap<PageFunction> methods{};   // called by name
  std::string innerHTML{};
};

struct FrameDefinition {
  std::string name{};
  std::string url{};
};

constexpr int kLoadNever = -1;

struct PageDefinition {
  std::string title{};
  NoCaseMap<PageFunction> functions{};  // the script's functions
  NoCaseMap<Variant> globals{};         // the script's variables
  std::vector<ElementDefinition> elements{};
  std::vector<FrameDefinition> frames{};  // loaded with the page, completing before it
  std::string bodyHtml{};
  std::string bodyOverflow{};  // body.style.overflow at load
  // Turns of the message loop before the document completes: 0 completes on the first
  // dispatch after the navigation, n after n turns, kLoadNever never.
  int loadTurns = 0;
  // Where the load ends when it is not the URL asked for (a redirect).
  std::string finalLocation{};
  // The page's load script: runs as the document completes, before DocumentComplete.
  PageFunction onLoad{};
};

// A script error raised by a page function: the call answers `hr`.
struct ScriptError {
  std::string message;
  HRESULT hr = com::SCRIPT_E_RECORDED;
};

// What a page function gets: its arguments and the page around it.
class PageCall {
 public:
  PageCall(HeadlessDocument& doc, std::span<Variant> args) : doc_(doc), args_(args) {}
  std::size_t ArgCount() const { return args_.size(); }
  // The argument's value (through a by-reference argument); Missing when not passed.
  const Variant& Arg(std::size_t i) const;
  // Writes through a by-reference argument; a script error when argument i is not one.
  void SetRef(std::size_t i, Variant value);
  // window.external; a script error for a page that has none.
  ComPtr<IDispatch> External() const;
  bool HasExternal() const;
  ComPtr<IDispatch> Document() const;
  ComPtr<IDispatch> Element(std::string_view id) const;
  HeadlessDocument& Page() const { return doc_; }
  // location.href = url: the page's own navigation of its browser.
  void Navigate(std::string_view url) const;
  // window.close().
  void CloseWindow() const;
  [[noreturn]] void Raise(std::string message, HRESULT hr = com::SCRIPT_E_RECORDED) const;

 private:
  HeadlessDocument& doc_;
  std::span<Variant> args_;
};

class HeadlessEngine final : public BrowserEngine {
 public:
  // Installs itself as the engine (and restores the previous one at its end); its controls
  // must not outlive it. Pages of `installFolder` (default: the running program's folder)
  // count as the program's own.
  explicit HeadlessEngine(std::string installFolder = {});
  ~HeadlessEngine() override;
  HeadlessEngine(const HeadlessEngine&) = delete;
  HeadlessEngine& operator=(const HeadlessEngine&) = delete;

  // A page for a URL, matched without regard to case (res: addresses by library and name).
  // A URL without a page loads an empty one (a registered res: resource becomes its body).
  void RegisterPage(std::string_view url, PageDefinition page);
  const PageDefinition* FindPage(std::string_view url) const;
  const OriginPolicy& Origins() const { return origins_; }

  // Pages run in the program's own process here: the process group is only recorded.
  HRESULT CreateControl(win::HWND container, std::string_view url, ComPtr<IWebBrowser2>& out,
                        std::string_view processGroup) override;

  // One turn of the message loop, `count` times: the clock moves 10 ms on and the queue is
  // dispatched.
  void Turn(int count = 1);
  // The top-level controls still alive, in creation order (the engine does not keep them
  // alive); the one filling a container.
  std::vector<ComPtr<HeadlessBrowser>> Browsers() const;
  ComPtr<HeadlessBrowser> BrowserIn(win::HWND container) const;

 private:
  OriginPolicy origins_;
  NoCaseMap<PageDefinition> pages_;
  std::vector<com::WeakRef<HeadlessBrowser>> browsers_;
  BrowserEngine* previous_;
};

// A headless control. Besides the control's interfaces it records what the host asked of it
// and lets a test act as the user.
class HeadlessBrowser final : public Implements<IWebBrowser2, IOleCommandTarget> {
 public:
  struct Navigation {
    std::string url;
    std::int32_t flags = 0;
    std::string targetFrame;
    std::string postData;
    std::string headers;
  };
  struct Command {
    bool mshtml = false;  // CGID_MSHTML rather than the standard group
    std::uint32_t id = 0;
    std::uint32_t option = 0;
    Variant in;
  };

  HeadlessBrowser(HeadlessEngine& engine, HeadlessBrowser* parent, std::string frameName);
  ~HeadlessBrowser() override;

  const com::DispatchTable& Table() const override;

  // IWebBrowser2
  HRESULT Navigate2(const Variant& url, const Variant& flags, const Variant& targetFrame,
                    const Variant& postData, const Variant& headers) override;
  HRESULT ExecWB(std::uint32_t command, std::uint32_t option, Variant* in, Variant* out) override;
  HRESULT GetDocument(ComPtr<IDispatch>& out) override;
  HRESULT GetLocationURL(std::string& out) override;
  HRESULT GetReadyState(ReadyState& out) override;
  HRESULT PutToolBar(bool on) override { bars_[0] = on; return com::S_OK; }
  HRESULT PutAddressBar(bool on) override { bars_[1] = on; return com::S_OK; }
  HRESULT PutStatusBar(bool on) override { bars_[2] = on; return com::S_OK; }
  HRESULT PutMenuBar(bool on) override { bars_[3] = on; return com::S_OK; }
  HRESULT Advise(IDispatch* sink, std::uint32_t& cookie) override;
  HRESULT Unadvise(std::uint32_t cookie) override;
  HRESULT SetExternalUIHandler(IDocHostUIHandlerDispatch* handler) override;
  HRESULT GetInPlaceWindow(win::HWND& out) override;
  HRESULT TranslateAccelerator(const win::MSG& msg) override;
  // IOleCommandTarget
  HRESULT Exec(const com::GUID* group, std::uint32_t command, std::uint32_t option, Variant* in,
               Variant* out) override;

  // A test puts the page's script between two of its calls, as a page whose scripts run apart
  // from the program's thread can be when the program's loop turns.
  bool ScriptRunning() const override { return scriptRunning; }
  bool scriptRunning = false;

  // Set up by the engine: the window chain in `container` and the first page.
  HRESULT Attach(win::HWND container, std::string_view url);

  // What was asked, in order.
  std::vector<Navigation> navigations;
  std::vector<Command> commands;
  std::vector<win::MSG> forwardedKeys;
  int browserMenus = 0;  // context menus the browser showed itself

  // The user right-clicks element `id` (empty: the body) at x, y.
  void RightClick(std::string_view id, int x, int y);
  bool AnyBarShown() const { return bars_[0] || bars_[1] || bars_[2] || bars_[3]; }
  bool Loading() const { return pending_ != nullptr; }
  bool ClosedByPage() const { return closed_; }
  // The current page; null before the first one.
  HeadlessDocument* Page() const { return document_.get(); }
  // A frame of the current page by name; null when there is none.
  HeadlessBrowser* Frame(std::string_view name) const;
  const std::string& FrameName() const { return frameName_; }
  void SetFrameName(std::string name) { frameName_ = std::move(name); }
  // The process group the host made the control with (the engine itself runs none).
  const std::string& ProcessGroup() const { return processGroup_; }
  void SetProcessGroup(std::string group) { processGroup_ = std::move(group); }
  HeadlessBrowser* Top();
  // Host flags the UI handler gave for the current page.
  std::uint32_t HostFlags() const { return hostFlags_; }

  // Used by pages.
  void PageNavigate(std::string_view url);
  void PageClose();

 private:
  struct PendingLoad;
  Variant DocumentProp();
  com::Status Navigate2Late(const Variant& url, const Variant& flags, const Variant& targetFrame,
                            const Variant& postData, const Variant& headers);
  void TitleChanged(const std::string& title);
  std::string LocationProp();
  bool BusyProp() { return Loading(); }
  HRESULT StartLoad(std::string url, std::string targetFrame);
  void OnTurn();
  void Complete(std::unique_ptr<PendingLoad> load);
  // Makes the document for `url` and, recursively, its frames.
  void LoadDocument(const std::string& url);
  void FireNavigateComplete();
  void FireDocumentComplete();
  ComPtr<IDispatch> ExternalFor(const std::string& url);

  HeadlessEngine& engine_;
  HeadlessBrowser* parent_;
  std::string frameName_;
  std::string processGroup_;
  win::HWND container_ = win::NullWindow, view_ = win::NullWindow, viewChild_ = win::NullWindow,
            documentWindow_ = win::NullWindow;
  win::WNDPROC containerProc_;
  ComPtr<IDocHostUIHandlerDispatch> handler_;
  std::unique_ptr<com::ConnectionPoint> events_;
  ComPtr<HeadlessDocument> document_;
  std::vector<ComPtr<HeadlessBrowser>> frames_;
  std::unique_ptr<PendingLoad> pending_;
  std::uint64_t generation_ = 0;
  std::uint32_t hostFlags_ = 0;
  bool bars_[4] = {true, true, true, true};
  bool closed_ = false;
  friend class HeadlessDocument;
};

}  // namespace web
