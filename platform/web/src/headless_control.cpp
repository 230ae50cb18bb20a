// Page-hosted controls on the headless engine (headless_control.h).
#include "web/headless_control.h"

#include "com/error.h"
#include "com/late.h"
#include "win/window.h"

namespace web {

std::shared_ptr<HeadlessControlSite> HeadlessControlSite::Bind(HeadlessDocument& page, PageControl& control,
                                                               std::string elementId, PageControlParams params) {
  // The site takes its copy of the id first, because Attach is then given the string itself.
  std::shared_ptr<HeadlessControlSite> site(new HeadlessControlSite(page, control, elementId));
  control.Attach(site, std::move(elementId), std::move(params));
  return site;
}

ComPtr<HeadlessDocument> HeadlessControlSite::LivePage() {
  ComPtr<HeadlessDocument> page = page_.Lock();
  // Being alive is not enough: someone may still hold an old document, so it must also be the one
  // its browser shows now. The methods that touch the page come through here, and the first call
  // after a navigation detaches the control.
  if (page && page->Browser() && page->Browser()->Page() == page.get()) return page;
  // The page was navigated away or closed: the element went with it.
  if (ComPtr<PageControl> control = control_.Lock()) control->Detach();
  return {};
}

void HeadlessControlSite::SendPatch(std::string_view patch) {
  ComPtr<HeadlessDocument> page = LivePage();
  if (!page) return;
  patches.emplace_back(patch);
  // The element holds the latest patch while patches keeps them all, including those sent when the
  // element does not exist.
  if (ComPtr<Expando> element = page->ElementById(elementId_)) element->SetValue("bvPatch", Variant(std::string(patch)));
}

HRESULT HeadlessControlSite::FireEvent(std::string_view name, std::span<Variant> args) {
  ComPtr<HeadlessDocument> page = LivePage();
  if (!page) return com::S_FALSE;
  ComPtr<IDispatch> script;
  if (com::Failed(page->GetScript(script)) || !script) return com::S_FALSE;
  com::DISPID id = 0;
  // The page's handler is found by name: element "grid" and event "Click" look for grid_Click. A
  // page without that function gives S_FALSE, as if nobody listened.
  if (com::Failed(script->GetIDsOfNames(elementId_ + "_" + std::string(name), id))) return com::S_FALSE;
  Variant result;
  com::ExcepInfo excep;
  return script->Invoke(id, com::DISPATCH_METHOD, args, &result, &excep);
}

win::RECT HeadlessControlSite::ElementRect() {
  ComPtr<HeadlessDocument> page = LivePage();
  ComPtr<Expando> element = page ? page->ElementById(elementId_) : nullptr;
  if (!element) return {};
  auto number = [&](const char* name) {
    const Variant v = element->Value(name);
    // A missing or non-numeric property counts as 0. With left 10 and width 200 the right edge is
    // 210.
    return v.IsNumber() ? v.ToInt32() : 0;
  };
  const int left = number("left"), top = number("top");
  return {left, top, left + number("width"), top + number("height")};
}

win::POINT HeadlessControlSite::PointerPosition() {
  win::POINT pt{};
  win::GetCursorPos(pt);
  return pt;
}

}  // namespace web
