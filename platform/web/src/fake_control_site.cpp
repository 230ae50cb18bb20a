// The recording control site for tests (fake_control_site.h).
#include "web/fake_control_site.h"

namespace web {

void FakeControlSite::Load(PageControl& control, std::string id, PageControlParams params) {
  // The site must live as long as the binding: a control holds it by shared ownership, and
  // the fake is owned by the test through a shared_ptr too.
  control.Attach(std::shared_ptr<PageControlSite>(std::shared_ptr<PageControlSite>{}, this),
                 std::move(id), std::move(params));
  bound_.emplace_back(&control);
}

void FakeControlSite::Unload() {
  for (com::WeakRef<PageControl>& ref : bound_)
    if (com::ComPtr<PageControl> c = ref.Lock()) c->Detach();
  bound_.clear();
}

HRESULT FakeControlSite::FireEvent(std::string_view name, std::span<Variant> args) {
  Event e{std::string(name), {}};
  for (const Variant& a : args) e.args.push_back(a.Deref());
  events.push_back(std::move(e));
  auto it = handlers_.find(std::string(name));
  if (it == handlers_.end()) return com::S_FALSE;
  bool handled = it->second(args);
  // What the handler wrote is what the page answered.
  for (std::size_t i = 0; i < args.size(); ++i) events.back().args[i] = args[i].Deref();
  return handled ? com::S_OK : com::S_FALSE;
}

}  // namespace web
