// A control site for tests: it records what the control sent its element, answers events
// with handlers a test sets (which may change by-reference arguments, as a page function
// does with a Ref box), and plays the page (a rectangle, a pointer, unloading).
//
//   auto site = std::make_shared<web::FakeControlSite>();
//   site->On("Click", [](std::span<Variant> args) { args[0].Deref() = 7; return true; });
//   control->Attach(site, "Menu1", {{"caption", "File"}});
//   ...; site->Unload();   // the page goes: the control is detached
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "web/page_control.h"

namespace web {

class FakeControlSite final : public PageControlSite {
 public:
  struct Event {
    std::string name;
    std::vector<Variant> args;  // values as fired (by-reference ones read through)
  };
  // Answers whether the page handled the event; may write through by-reference arguments.
  using Handler = std::function<bool(std::span<Variant> args)>;

  void On(std::string name, Handler handler) { handlers_[std::move(name)] = std::move(handler); }
  // Binds `control` to this site as the page element `id` with `params` would.
  void Load(PageControl& control, std::string id, PageControlParams params = {});
  // The page unloads: every control bound here is detached.
  void Unload();

  void SendPatch(std::string_view patch) override { patches.emplace_back(patch); }
  HRESULT FireEvent(std::string_view name, std::span<Variant> args) override;
  win::RECT ElementRect() override { return rect; }
  win::POINT PointerPosition() override { return pointer; }

  std::vector<std::string> patches;
  std::vector<Event> events;
  win::RECT rect{};
  win::POINT pointer{};

 private:
  std::map<std::string, Handler, com::NoCaseLess> handlers_;
  std::vector<com::WeakRef<PageControl>> bound_;
};

}  // namespace web
