// The hosted browser control as the host sees it: the control (navigation, commands, the
// current document, the in-place window, key translation), the document's typed face, the
// document-host UI handler that the host gives the control, and the control's events.
// Back ends (the headless engine here, the desktop one elsewhere) implement these; the host
// codes against them only. Documents, windows and elements are otherwise reached late-bound,
// as pages and modules reach them.
//
// What the host sees of page scripts, whatever the engine:
//   - a page function is a member of the document's script object, called by name;
//   - an unknown name answers DISP_E_UNKNOWNNAME, a function that raised an error
//     SCRIPT_E_RECORDED (0x80020101) or SCRIPT_E_REPORTED (0x80020102);
//   - by-reference arguments are VT_BYREF|VT_VARIANT values the page writes through (a
//     script engine maps them to a box object with a `value` member);
//   - a page that stops with the error text "__quorvane_stop" fails its call like any other
//     script error; the page's own error handler is what keeps it quiet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/object.h"
#include "win/types.h"

namespace web {

using com::ComPtr;
using com::DISPID;
using com::HRESULT;
using com::IDispatch;
using com::IID;
using com::IUnknown;
using com::Variant;

constexpr IID IID_IWebBrowser2 = com::MakeGuid("D30C1661-CDAF-11D0-8A3E-00C04FC9E26E");
constexpr IID IID_IOleCommandTarget = com::MakeGuid("B722BCCB-4E68-101B-A2BC-00AA00404770");
constexpr IID IID_IHTMLDocument = com::MakeGuid("626FC520-A41E-11CF-A731-00A0C9082637");
constexpr IID IID_IHTMLDocument2 = com::MakeGuid("332C4425-26CB-11D0-B483-00C04FD90119");
constexpr IID IID_IDocHostUIHandlerDispatch = com::MakeGuid("425B5AF0-65F1-11D1-9611-0000F81E0D0D");
constexpr IID DIID_DWebBrowserEvents2 = com::MakeGuid("34A715A0-6587-11D0-924A-0020AFC7AC4D");
constexpr com::GUID CGID_MSHTML = com::MakeGuid("DE4BA900-59CA-11CF-9592-444553540000");

// Events of DWebBrowserEvents2, raised to advised sinks by DISPID. Arguments in order:
//   BeforeNavigate2:   Frame, URL, Flags, TargetFrameName, PostData, Headers, Cancel (by ref)
//   NavigateComplete2: Frame, URL
//   DocumentComplete:  Frame, URL (the final location)
//   WindowClosing:     IsChildWindow, Cancel (by ref)
//   TitleChange:       Text
// Frame is the IDispatch of the browser of the frame (the top one for the top document).
constexpr DISPID DISPID_TITLECHANGE = 113;
constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;
constexpr DISPID DISPID_WINDOWCLOSING = 263;

// ExecWB and IOleCommandTarget::Exec.
constexpr std::uint32_t OLECMDID_PRINT = 6, OLECMDID_PRINTPREVIEW = 7, OLECMDID_COPY = 12,
                        OLECMDID_SELECTALL = 17;
constexpr std::uint32_t OLECMDEXECOPT_DODEFAULT = 0, OLECMDEXECOPT_PROMPTUSER = 1,
                        OLECMDEXECOPT_DONTPROMPTUSER = 2;
constexpr std::uint32_t IDM_PRINTPREVIEW = 2003;
constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = com::MakeHResult(0x80040100);
// A URL of a scheme the control does not load.
constexpr HRESULT INET_E_UNKNOWN_PROTOCOL = com::MakeHResult(0x800C000D);

// GetHostInfo flags.
constexpr std::uint32_t DOCHOSTUIFLAG_DIALOG = 0x1, DOCHOSTUIFLAG_NO3DBORDER = 0x4,
                        DOCHOSTUIFLAG_SCROLL_NO = 0x8, DOCHOSTUIFLAG_FLAT_SCROLLBAR = 0x80;
// ShowContextMenu kinds.
constexpr std::uint32_t CONTEXT_MENU_DEFAULT = 0, CONTEXT_MENU_CONTROL = 2,
                        CONTEXT_MENU_TEXTSELECT = 4, CONTEXT_MENU_ANCHOR = 5;

// Ready states of a control.
enum class ReadyState : std::int32_t { Uninitialized = 0, Loading = 1, Loaded = 2,
                                       Interactive = 3, Complete = 4 };

class IDocHostUIHandlerDispatch;

// The control of one browser (the top one of a panel, or a frame inside its page). It also
// answers IDispatch (the late-bound face: LocationURL, Document, Busy, …) and, for the top
// control, IOleCommandTarget.
class IWebBrowser2 : public IUnknown {
 public:
  static constexpr const IID& iid = IID_IWebBrowser2;
  // Starts a navigation: `url` a string; `flags` an integer or Missing; `targetFrame` a frame
  // name (empty or Missing: this browser); `postData` Missing or a string; `headers` extra
  // request header lines (CR LF between them, a trailing break optional). S_OK when the
  // navigation started (it completes later, in message-loop turns); INET_E_UNKNOWN_PROTOCOL for
  // a scheme the control never loads; E_INVALIDARG for no URL or an unknown target frame.
  virtual HRESULT Navigate2(const Variant& url, const Variant& flags, const Variant& targetFrame,
                            const Variant& postData, const Variant& headers) = 0;
  // OLECMDID_* commands on the current document; `in` and `out` may be null.
  virtual HRESULT ExecWB(std::uint32_t command, std::uint32_t option, Variant* in,
                         Variant* out) = 0;
  // The current document (it answers IHTMLDocument and IHTMLDocument2); S_FALSE and null
  // before there is one.
  virtual HRESULT GetDocument(ComPtr<IDispatch>& out) = 0;
  virtual HRESULT GetLocationURL(std::string& out) = 0;
  virtual HRESULT GetReadyState(ReadyState& out) = 0;
  // The browser's chrome; a hosted control shows none of it, but the settings are kept.
  virtual HRESULT PutToolBar(bool on) = 0;
  virtual HRESULT PutAddressBar(bool on) = 0;
  virtual HRESULT PutStatusBar(bool on) = 0;
  virtual HRESULT PutMenuBar(bool on) = 0;
  // DWebBrowserEvents2: `sink` receives the events above by DISPID.
  virtual HRESULT Advise(IDispatch* sink, std::uint32_t& cookie) = 0;
  virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
  // What the control's site offers: the host's UI handler (null: the defaults, no
  // window.external), the control's in-place window (whose first child's first child takes
  // the keys), and accelerator translation of a forwarded key message (S_OK: consumed).
  virtual HRESULT SetExternalUIHandler(IDocHostUIHandlerDispatch* handler) = 0;
  virtual HRESULT GetInPlaceWindow(win::HWND& out) = 0;
  virtual HRESULT TranslateAccelerator(const win::MSG& msg) = 0;
  // For a control that shows its page in its in-place window itself (no document window of
  // the layer below it to focus): it takes the keyboard of its top-level window when nothing
  // there has it or another control has it (the toolbar whose button loaded this page). S_OK
  // when it took it; S_FALSE when it changed nothing (it had it, or the engine has no such
  // keyboard of its own).
  virtual HRESULT TakeKeyboardFromOtherControls() { return com::S_FALSE; }
  // For a control whose page scripts run apart from the program's thread: whether a script of
  // the page has called the program and may still be running, between two of its calls. A
  // control whose scripts run on the program's thread is never in between.
  virtual bool ScriptRunning() const { return false; }

 protected:
  ~IWebBrowser2() = default;
};

// The document-host UI handler the host gives a control: how it looks and behaves, and what
// its pages get as window.external. The answers follow the documented contract: E_NOTIMPL
// asks the control for its default, `result` of ShowContextMenu and TranslateAccelerator is
// S_OK when the host handled it (no browser menu; key consumed), S_FALSE otherwise.
class IDocHostUIHandlerDispatch : public IUnknown {
 public:
  static constexpr const IID& iid = IID_IDocHostUIHandlerDispatch;
  virtual HRESULT ShowContextMenu(std::uint32_t kind, std::int32_t x, std::int32_t y,
                                  IUnknown* commandTarget, IDispatch* element,
                                  HRESULT& result) = 0;
  virtual HRESULT GetHostInfo(std::uint32_t& flags, std::uint32_t& doubleClick) = 0;
  virtual HRESULT ShowUI(std::uint32_t kind, IUnknown* activeObject, IUnknown* commandTarget,
                         IUnknown* frame, IUnknown* document, HRESULT& result) = 0;
  virtual HRESULT HideUI() = 0;
  virtual HRESULT UpdateUI() = 0;
  virtual HRESULT EnableModeless(bool enable) = 0;
  virtual HRESULT OnDocWindowActivate(bool activate) = 0;
  virtual HRESULT OnFrameWindowActivate(bool activate) = 0;
  virtual HRESULT ResizeBorder(win::RECT border, IUnknown* uiWindow, bool frameWindow) = 0;
  virtual HRESULT TranslateAccelerator(const win::MSG& msg, std::string_view commandGroup,
                                       std::uint32_t commandId, HRESULT& result) = 0;
  virtual HRESULT GetOptionKeyPath(std::string& key, std::uint32_t reserved) = 0;
  virtual HRESULT GetDropTarget(IUnknown* dropTarget, ComPtr<IUnknown>& out) = 0;
  // window.external of the control's pages (given only to the program's own pages).
  virtual HRESULT GetExternal(ComPtr<IDispatch>& out) = 0;
  // S_OK with `out` to load another URL instead; anything else loads `url` as it is.
  virtual HRESULT TranslateUrl(std::uint32_t translate, std::string_view url,
                               std::string& out) = 0;
  virtual HRESULT FilterDataObject(IUnknown* dataObject, ComPtr<IUnknown>& out) = 0;

 protected:
  ~IDocHostUIHandlerDispatch() = default;
};

// The command target of a control: command groups such as CGID_MSHTML (print preview with a
// template, IDM_PRINTPREVIEW) besides the standard OLECMDID_* commands (null group).
class IOleCommandTarget : public IUnknown {
 public:
  static constexpr const IID& iid = IID_IOleCommandTarget;
  virtual HRESULT Exec(const com::GUID* group, std::uint32_t command, std::uint32_t option,
                       Variant* in, Variant* out) = 0;

 protected:
  ~IOleCommandTarget() = default;
};

// A document's typed face. Everything else of the DOM (getElementById, elements' members,
// body.style, body.clientWidth, body.innerHTML, parentWindow.name, frames) is late-bound on
// the document's IDispatch.
class IHTMLDocument : public IUnknown {
 public:
  static constexpr const IID& iid = IID_IHTMLDocument;
  // The page's script object: its functions and globals by name.
  virtual HRESULT GetScript(ComPtr<IDispatch>& out) = 0;

 protected:
  ~IHTMLDocument() = default;
};

class IHTMLDocument2 : public IHTMLDocument {
 public:
  static constexpr const IID& iid = IID_IHTMLDocument2;
  virtual HRESULT GetLocationHref(std::string& out) = 0;
  virtual HRESULT GetTitle(std::string& out) = 0;
  virtual HRESULT PutTitle(std::string_view title) = 0;
  virtual HRESULT GetBody(ComPtr<IDispatch>& out) = 0;
  virtual HRESULT GetParentWindow(ComPtr<IDispatch>& out) = 0;

 protected:
  ~IHTMLDocument2() = default;
};

}  // namespace web
