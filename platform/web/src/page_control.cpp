// Page-hosted controls: the binding of a control to its page element, and the site over the
// element's site object (page_control.h).
#include "web/page_control.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "win/window.h"

namespace web {

namespace {

// Connects native controls to the page elements that host them. A ProgID table and a window
// resolver are shared by the whole process. PageControl keeps the current site, element id and
// parameters, and sends events, patches and position queries through that site.
// DispatchControlSite turns those requests into late-bound calls on the object the page's script
// supplied, and turns its answers and errors back into results.
struct ElementTable {
  std::mutex lock;
  std::map<std::string, PageElement, com::NoCaseLess> byProgId;
};
ElementTable& Elements() {
  // Built on first use, so registrations made from static initialisers elsewhere find a ready
  // table.
  static ElementTable table;
  return table;
}

PageWindowResolver& Resolver() {
  static PageWindowResolver resolver;
  return resolver;
}

}  // namespace

// Without a resolver, DispatchControlSite::ElementRect leaves its rectangle in the page's own
// coordinates.
void SetPageWindowResolver(PageWindowResolver resolver) { Resolver() = std::move(resolver); }

void RegisterPageElement(std::string_view progId, PageElement element) {
  ElementTable& t = Elements();
  std::lock_guard guard(t.lock);
  // A ProgID registered again, even in another letter case, replaces the earlier element.
  t.byProgId[std::string(progId)] = std::move(element);
}

std::optional<PageElement> FindPageElement(std::string_view progId) {
  ElementTable& t = Elements();
  std::lock_guard guard(t.lock);
  auto it = t.byProgId.find(std::string(progId));
  if (it == t.byProgId.end()) return std::nullopt;
  // Returns a copy made under the lock, so the caller can use it while others register elements.
  return it->second;
}

PageControl::~PageControl() = default;

void PageControl::Attach(std::shared_ptr<PageControlSite> site, std::string elementId,
                         PageControlParams params) {
  // The old binding is ended before any field changes, so OnDetach still sees its own site, id and
  // parameters.
  if (site_) Detach();
  site_ = std::move(site);
  elementId_ = std::move(elementId);
  params_ = std::move(params);
  // Runs last, so OnAttach can already read parameters and send patches. A null site is stored
  // without calling the hook.
  if (site_) OnAttach();
}

void PageControl::Detach() {
  // Makes a second call harmless, such as an element disconnecting after its page has already
  // detached it.
  if (!site_) return;
  // The hook runs while the site is still set and may use it one last time.
  OnDetach();
  site_.reset();
}

std::string PageControl::Param(std::string_view name, std::string_view fallback) const {
  auto it = params_.find(std::string(name));
  // A parameter that is present but empty returns the empty string, not the fallback.
  return it == params_.end() ? std::string(fallback) : it->second;
}

// Asks the page first and then the connected sinks, and merges the two answers. S_FALSE stands for
// an event nobody handled.
HRESULT PageControl::FireEvent(std::string_view name, std::span<Variant> args) {
  // The site may be dropped by a page that unloads while it handles the event.
  std::shared_ptr<PageControlSite> site = site_;
  HRESULT hr = site ? site->FireEvent(name, args) : com::S_FALSE;
  if (sinks_.SinkCount() == 0) return hr;
  HRESULT sinks = sinks_.FireWith(name, args);
  // A page failure wins, though the sinks have been called by then. Otherwise a sink failure wins,
  // and a page's S_FALSE gives way to the sinks' answer: page S_FALSE with sinks S_OK gives S_OK,
  // and page S_OK with sinks S_FALSE also gives S_OK.
  return com::Failed(hr) ? hr : (com::Failed(sinks) || hr == com::S_FALSE ? sinks : hr);
}

void PageControl::SendPatch(std::string_view patch) {
  // The local copy keeps the site alive if the call leads to a Detach. With no site the patch is
  // dropped.
  if (std::shared_ptr<PageControlSite> site = site_) site->SendPatch(patch);
}

win::RECT PageControl::ElementRect() {
  std::shared_ptr<PageControlSite> site = site_;
  return site ? site->ElementRect() : win::RECT{};
}

win::POINT PageControl::PointerPosition() {
  if (std::shared_ptr<PageControlSite> site = site_) return site->PointerPosition();
  win::POINT pt{};
  win::GetCursorPos(pt);
  return pt;
}

// Called by the page's script when its element connects. Arguments are checked before Attach, so a
// refused call leaves an existing binding alone.
com::Status PageControl::AttachPageElement(const Variant& site, const std::string& id,
                                           const Variant& params) {
  com::ComPtr<com::IDispatch> target = site.ToDispatch();
  if (!target) return com::E_POINTER;
  PageControlParams named;
  if (params.IsArray()) {
    const std::vector<Variant>& items = params.RawArray()->items();
    // The list alternates names and values, as the script pushes them. An odd last name is
    // ignored, so ["a", "1", "b"] gives just a=1, and a repeated name keeps its last value.
    for (std::size_t i = 0; i + 1 < items.size(); i += 2)
      named[items[i].ToString()] = items[i + 1].IsNull() ? std::string() : items[i + 1].ToString();
  } else if (!params.IsMissing() && !params.IsEmpty() && !params.IsNull()) {
    throw com::ComError(com::E_INVALIDARG, {}, "The element's parameters must be a list of names and values.");
  }
  Attach(std::make_shared<DispatchControlSite>(std::move(target)), id, std::move(named));
  return com::S_OK;
}

const com::DispatchTable& PageControl::Members() {
  // The two names must match the ones the page script calls.
  static const auto table = com::DispatchTable::Build<PageControl>("PageControl")
      .Method("AttachPageElement", &PageControl::AttachPageElement, kAttachId)
      .Method("DetachPageElement", &PageControl::DetachPageElement, kDetachId)
      .Done();
  return table;
}

// --- DispatchControlSite --------------------------------------------------------------

namespace {

// An array answer of n numbers, or nothing.
bool Numbers(const Variant& v, std::span<std::int32_t> out) {
  if (!v.IsArray()) return false;
  const std::vector<Variant>& items = v.RawArray()->items();
  // Too short an array is refused before anything is written to out; extra items are ignored.
  if (items.size() < out.size()) return false;
  // Script numbers may have fractions, which the cast cuts off: 12.7 becomes 12.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int32_t>(items[i].ToDouble());
  return true;
}

}  // namespace

void DispatchControlSite::SendPatch(std::string_view patch) {
  // A page that is gone cannot show the change; there is nothing to report it to.
  try {
    com::Call(site_, "patch", std::string(patch));
  } catch (const com::ComError&) {
  }
}

HRESULT DispatchControlSite::FireEvent(std::string_view name, std::span<Variant> args) {
  std::vector<Variant> argv;
  argv.reserve(args.size() + 1);
  // The script's fire takes the event name first and the event's arguments after it.
  argv.emplace_back(std::string(name));
  // By-reference arguments stay references: the page's Ref boxes write through them.
  for (Variant& a : args) argv.push_back(a);
  Variant result;
  HRESULT hr;
  try {
    result = com::InvokeByName(site_.get(), "fire", com::DISPATCH_METHOD, argv);
    hr = com::S_OK;
  } catch (const com::ComError& e) {
    hr = e.hr();
  }
  if (hr != com::S_OK) return hr;
  // Only a Boolean false means unhandled. The script returns false when the page has no function
  // for the event and no listener cancelled it; an answer of any other type counts as handled.
  return result.IsBool() && !result.RawBool() ? com::S_FALSE : com::S_OK;
}

win::RECT DispatchControlSite::ElementRect() {
  std::int32_t n[4] = {};
  try {
    Numbers(com::Call(site_, "rect"), n);
  } catch (const com::ComError&) {
    // A page that is gone has no element: an empty rectangle.
    return win::RECT{};
  }
  win::POINT topLeft{n[0], n[1]}, bottomRight{n[2], n[3]};
  if (const PageWindowResolver& resolve = Resolver()) {
    const win::HWND page = resolve(site_.get());
    if (!win::IsNull(page)) {
      // Both corners are moved by the page window's position. With the client area at (200, 300),
      // an element at 10, 20, 110, 50 becomes 210, 320, 310, 350.
      win::ClientToScreen(page, topLeft);
      win::ClientToScreen(page, bottomRight);
    }
  }
  return win::RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

win::POINT DispatchControlSite::PointerPosition() {
  std::int32_t n[2] = {};
  try {
    // The script keeps the pointer in screen coordinates, so no conversion follows.
    if (Numbers(com::Call(site_, "pointer"), n)) return win::POINT{n[0], n[1]};
  } catch (const com::ComError&) {
    // Falls back to the cursor below.
  }
  win::POINT pt{};
  win::GetCursorPos(pt);
  return pt;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  // Unsigned bytes keep UTF-8 sequences out of the control-character test below, so they pass
  // through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace web
