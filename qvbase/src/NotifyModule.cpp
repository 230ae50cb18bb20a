// The notify module's two commands.
#include "qvbase/NotifyModule.h"

#include "com/guarded.h"
#include "com/late.h"

namespace qvbase {

const com::DispatchTable& NotifyServices::Table() const {
  static const auto table = com::DispatchTable::Build<NotifyServices>("NotifyServices")
      .Method("OnInitialize", &NotifyServices::OnInitialize)
      .Done();
  return table;
}

com::HRESULT NotifyModule::Execute(const std::string& url, com::IDispatch* queryString) {
  struct Window {
    const char* command;
    const char* page;
    const char* id;
    const char* title;
    std::int32_t width, height;
  };
  static constexpr Window kWindows[] = {
      {"/undismissed", "notifications.htm", "notify", "Notifications", 538, 370},
      {"/action", "action.htm", "action", "Current Action", 500, 500},
  };
  for (const Window& w : kWindows) {
    if (url != w.command) continue;
    return com::Guarded([&] {
      constexpr std::int32_t kUiModule = 1;
      com::Call(Context(), "LoadWindow", kUiModule, std::string(w.page), std::string(w.id), com::Variant(queryString),
                std::string(w.title), w.width, w.height);
    });
  }
  return com::S_OK;
}

}  // namespace qvbase
