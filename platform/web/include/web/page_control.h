// Controls that live in pages. A page element (`<bv-flatmenu id="Menu1" …>`) stands for a
// control whose logic is a C++ automation object; the element asks the program for the
// object by ProgID, binds it to itself and makes it the page's global of its id, so page
// code calls the control's members by name. The control never touches the page directly:
// it speaks through a `PageControlSite` — send a model patch for the element to render,
// fire an event (the element's DOM event and the page's `<id>_<Event>` function, with
// by-reference arguments read back), ask for the element's rectangle or the pointer.
//
// A control derives from `PageControl`, adds `PageControl::Members()` to its table, and
// reads its parameters in `OnAttach`. Two sites exist: `DispatchControlSite` over the page
// element's own site object (what the page library lends the program through the bridge,
// on either engine) and `FakeControlSite` (fake_control_site.h) for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "com/connection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"
#include "win/types.h"

namespace web {

using com::HRESULT;
using com::Variant;

// The element's parameters (its attributes, the old <param>s), by name without case.
using PageControlParams = std::map<std::string, std::string, com::NoCaseLess>;

class PageControlSite {
 public:
  virtual ~PageControlSite() = default;
  // A change of the element's model, as JSON text the element's renderer applies.
  virtual void SendPatch(std::string_view patch) = 0;
  // Fires `name` at the page with `args` (by-reference arguments are written back). S_OK
  // when the page handled it, S_FALSE when nothing on the page listens, otherwise the
  // page's failure.
  virtual HRESULT FireEvent(std::string_view name, std::span<Variant> args) = 0;
  // The element's rectangle and the pointer's last position, in screen coordinates.
  virtual win::RECT ElementRect() = 0;
  virtual win::POINT PointerPosition() = 0;
};

// The base of page-hosted controls. Members for the page library (fixed DISPIDs far above
// any control's own): `AttachPageElement(Site, Id, Params)` binds the control to the
// element — Site is the element's site object, Params a flat [name, value, …] array —
// and `DetachPageElement()` ends the binding when the element goes or the page unloads.
class PageControl : public com::Object {
 public:
  static constexpr com::DISPID kAttachId = 0x60031001, kDetachId = 0x60031002;

  // Binds the control to an element (a second binding replaces the first).
  void Attach(std::shared_ptr<PageControlSite> site, std::string elementId,
              PageControlParams params);
  // Ends the binding; events fired afterwards reach nobody. Safe to call twice.
  void Detach();
  bool Attached() const { return site_ != nullptr; }
  const std::string& ElementId() const { return elementId_; }
  const PageControlParams& Params() const { return params_; }
  // A parameter's text, or `fallback` when the element has none.
  std::string Param(std::string_view name, std::string_view fallback = {}) const;

  // Callers outside a page (the program's own code) listen to the control's events here:
  // every event fired at the page is also called, by name, on each advised sink, after the
  // page has handled it, with the same by-reference arguments.
  com::ConnectionPoint& EventSinks() { return sinks_; }

  // The members every control answers; controls add them with Inherit.
  static const com::DispatchTable& Members();

 protected:
  PageControl() = default;
  ~PageControl() override;

  virtual void OnAttach() {}
  virtual void OnDetach() {}

  // Through the site, then to the advised sinks; S_FALSE when nobody listens (detached and
  // no sinks). A failing page or sink gives the first failure; the others still hear it.
  HRESULT FireEvent(std::string_view name, std::span<Variant> args);
  template <class... A>
  HRESULT Fire(std::string_view name, A&&... args) {
    Variant argv[sizeof...(A) ? sizeof...(A) : 1] = {Variant(std::forward<A>(args))...};
    return FireEvent(name, std::span<Variant>(argv, sizeof...(A)));
  }
  void SendPatch(std::string_view patch);
  // The element's rectangle and the pointer; zeros and the cursor while detached.
  win::RECT ElementRect();
  win::POINT PointerPosition();

 private:
  com::Status AttachPageElement(const Variant& site, const std::string& id, const Variant& params);
  void DetachPageElement() { Detach(); }

  std::shared_ptr<PageControlSite> site_;
  com::ConnectionPoint sinks_;
  std::string elementId_;
  PageControlParams params_;
};

// The site over the element's site object from the page library, reached late-bound: its
// members `patch(json)`, `fire(name, args…)` (answers whether a listener handled it),
// `rect()` and `pointer()` (arrays of screen coordinates). A page that has gone answers
// nothing, and the site then behaves as detached instead of raising into the control.
class DispatchControlSite final : public PageControlSite {
 public:
  explicit DispatchControlSite(com::ComPtr<com::IDispatch> site) : site_(std::move(site)) {}
  void SendPatch(std::string_view patch) override;
  HRESULT FireEvent(std::string_view name, std::span<Variant> args) override;
  win::RECT ElementRect() override;
  win::POINT PointerPosition() override;

 private:
  com::ComPtr<com::IDispatch> site_;
};

// Which page element stands for a control, by the control's ProgID (without regard to case):
// its tag and the res: address of the script that defines it. Libraries register their
// elements when they load; a host that must show a control by ProgID alone (a widget panel
// whose content names a class) builds a page with that element.
struct PageElement {
  std::string tag;     // "bv-listview"
  std::string script;  // "res://qvapui.dll/controls.js"
};
void RegisterPageElement(std::string_view progId, PageElement element);
std::optional<PageElement> FindPageElement(std::string_view progId);

// The window showing the page an element's site object belongs to, or NullWindow when not
// known. The site answers the element's rectangle in the page's own coordinates; the back end
// that shows pages says which window they are in, so the rectangle is placed on the desktop by
// the window layer's geometry. Without a resolver the page's coordinates are taken as screen
// coordinates.
using PageWindowResolver = std::function<win::HWND(com::IDispatch* siteObject)>;
void SetPageWindowResolver(PageWindowResolver resolver);

// A JSON string literal (quotes included) for patches.
std::string JsonString(std::string_view text);

// The page library's element script: `BvPageControl`, the base custom element that binds a
// control (see docs/javascript-bridge.md), served by the UI library.
std::string_view PageControlScript();

}  // namespace web
