// The module entry: routes, windows, widget events and the timer (see actions/Module.h).
#include "actions/Module.h"

#include "com/guid.h"
#include "com/registry.h"
#include "host.h"
#include "quorvane/interfaces.h"

namespace actions {

namespace {

struct Route {
  const char* path;
  const char* titlebar;
  std::int32_t height;
  const char* page;
};
constexpr Route kRoutes[] = {
    {"/overview", "titlebar-overview-actions.htm", 61, "overview.htm"},
    {"/calendar", "titlebar-standard-actions.htm", 30, "calendar.htm"},
    {"/tasks", "titlebar-standard-actions.htm", 30, "tasks.htm"},
    {"/history", "titlebar-standard-actions.htm", 30, "history.htm"},
};

}  // namespace

Module::Module() : modkit::UserModuleWith<Service>("actions", "Actions.Module", "actions module") {}

void Module::OnReferencesStored() {
  // The services object is made and takes the application object and the module context before
  // the context's page settings are written.
  GetServices()->OnInitialize(host::App(), Context());
}

void Module::OnInitialize() {
  com::Variant startPage = com::Get(host::Shell(), "StartPage");
  com::Variant widget = com::Call(startPage, "NewWidget", std::string(OpenTasksWidget::kKey));
  com::Put(widget, "ColumnSpan", std::int32_t{2});
  com::Put(widget, "Content", "");
  com::Put(widget, "Title", "Open Tasks");
  com::Put(widget, "Style", std::int32_t{7});
  com::Call(com::Get(startPage, "Widgets"), "Add", widget);
}

bool Module::RunNavigate(const std::string& url) {
  for (const Route& r : kRoutes) {
    if (url != r.path) continue;
    LoadTitlebar(r.titlebar, r.height);
    LoadPanel(r.page);
    return true;
  }
  if (url == "/view-action") {
    com::Variant query = com::Get(host::Shell(), "QueryString");
    com::Call(GetServices()->GetDialogs(), "EditActionDialog", modkit::QueryValue(query, "id"));
    return false;
  }
  return true;
}

void Module::OnCommand(const std::string& url, com::IDispatch* queryString) {
  const com::Variant query(queryString);
  if (url == "/action") {
    // An open window keeps the query string it was opened with: it is closed first, so that
    // the window shows the action asked for now.
    try {
      com::Call(com::Call(com::Get(host::App(), "Windows"), "Item", std::string("action")), "Close");
    } catch (const com::ComError&) {
    }
    com::Call(Context(), "LoadWindow", std::int32_t{host::kUiModule}, "action.htm", "action", query, "Current Action",
              std::int32_t{500}, std::int32_t{500});
  } else if (url == "/notifications") {
    com::Call(Context(), "LoadWindow", std::int32_t{host::kUiModule}, "notifications.htm", "notify", query,
              "Notifications", std::int32_t{538}, std::int32_t{370});
  } else if (url == "timer") {
    GetServices()->CheckReminders();
  } else if (url == "/view-action") {
    com::Call(GetServices()->GetDialogs(), "EditActionDialog", modkit::QueryValue(query, "id"));
  }
}

void Module::OnEvent(const std::string& key) {
  com::ComPtr<OpenTasksWidget> widget = GetServices()->Widget();
  if (key == "widgets-load") widget->Load(false);
  else if (key == "widgets-content") widget->Load(true);
  else if (key == "widgets-options") widget->HandleOptions(false);
  else if (key == "widgets-options-action") widget->HandleOptions(true);
}

namespace {
constexpr com::CLSID Clsid(std::uint8_t n) {
  com::CLSID id = com::MakeGuid("3C6A1E52-8B4D-4F07-9E31-A7D25C0B4E00");
  id.data4[7] = n;
  return id;
}
}  // namespace

void RegisterActionsClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<Module>(registry, "Actions.Module", Clsid(1));
  // Of the records only a file may be created by others; it takes the signed-in user as owner.
  registry.Register("Actions.File", Clsid(2), [] {
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(NewRecord(ActionRecord::Kind::File).get()));
  });
}

}  // namespace actions
