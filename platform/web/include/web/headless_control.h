// Page-hosted controls on the headless engine: the site that binds a control to an element
// of a headless page, as the page library does in a real browser. Patches are kept (and the
// last one is the element's `bvPatch` property), events call the page's `<id>_<Event>`
// function with the arguments (by-reference ones written back), and once the page has gone
// the control is detached at its next event or patch.
//
//   auto site = web::HeadlessControlSite::Bind(*browser->Page(), *control, "Menu1", {});
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "web/headless_dom.h"
#include "web/page_control.h"

namespace web {

class HeadlessControlSite final : public PageControlSite, public std::enable_shared_from_this<HeadlessControlSite> {
 public:
  static std::shared_ptr<HeadlessControlSite> Bind(HeadlessDocument& page, PageControl& control, std::string elementId,
                                                   PageControlParams params = {});

  void SendPatch(std::string_view patch) override;
  HRESULT FireEvent(std::string_view name, std::span<Variant> args) override;
  // The element's `left`, `top`, `width` and `height` properties, when the page gives them.
  win::RECT ElementRect() override;
  win::POINT PointerPosition() override;

  bool PageGone() const { return page_.Expired(); }
  std::vector<std::string> patches;

 private:
  HeadlessControlSite(HeadlessDocument& page, PageControl& control, std::string elementId)
      : page_(&page), control_(&control), elementId_(std::move(elementId)) {}
  // The page, or null (and the control detached) once it has gone.
  ComPtr<HeadlessDocument> LivePage();

  com::WeakRef<HeadlessDocument> page_;
  com::WeakRef<PageControl> control_;
  std::string elementId_;
};

}  // namespace web
