// The smart list module's entry: name, toolbar button, page routes, host events and zones.
#include "sievra/Module.h"

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "modkit/HostLink.h"
#include "sievra/BatchUpdate.h"
#include "sievra/Catalogue.h"
#include "sievra/Context.h"
#include "sievra/Engine.h"
#include "sievra/Schema.h"
#include "sievra/Services.h"
#include "host.h"
#include "xml/node.h"

namespace sievra {

// Task names without the leading slash or ".htm". AddSecurityZones walks this table with its own
// literal 38, so both counts must change together: an entry missing from the initializer would be
// a null pointer there. RunNavigate does not consult the table; it recognises these pages by their
// common prefix.
const char* const kBatchUpdatePages[38] = {
    "manage-batchupdates", "manage-batchupdates-select-smartlist", "manage-batchupdates-acknowledge-donations",
    "manage-batchupdates-addto-groups", "manage-batchupdates-removefrom-groups", "manage-batchupdates-addto-mailinglists",
    "manage-batchupdates-removefrom-mailinglists", "manage-batchupdates-change-status", "manage-batchupdates-change-category",
    "manage-batchupdates-change-membersince", "manage-batchupdates-change-renewaldate", "manage-batchupdates-change-affiliate",
    "manage-batchupdates-change-profile", "manage-batchupdates-change-assignedto",
    "manage-batchupdates-change-contactpreferences", "manage-batchupdates-primaryemail",
    "manage-batchupdates-change-contacttype", "manage-batchupdates-change-country", "manage-batchupdates-change-displayname",
    "manage-batchupdates-change-salutationaddressee", "manage-batchupdates-change-organizationname",
    "manage-batchupdates-change-address", "manage-batchupdates-change-donorreceiptdefaults",
    "manage-batchupdates-change-donorcustomfield", "manage-batchupdates-add-note", "manage-batchupdates-add-task",
    "manage-batchupdates-complete-task", "manage-batchupdates-change-campaign", "manage-batchupdates-change-appeal",
    "manage-batchupdates-change-solicitor", "manage-batchupdates-change-directedpurpose", "manage-batchupdates-change-fund",
    "manage-batchupdates-change-donationcustomfield", "manage-batchupdates-change-donation-amount",
    "manage-batchupdates-change-donationreceiptsettings", "manage-batchupdates-reset-donationreceipts",
    "manage-batchupdates-change-pledgereceiptdefaults", "manage-batchupdates-change-pledgeclosedstatus"};

namespace {

constexpr std::int32_t kNavbarBack = 4;
constexpr const char* kSetupTitlebar = "../donor/titlebar-standard-setup.htm";

// One page address and the frame around it. The path is compared whole, slash included, and
// saveTask becomes RunNavigate's return value for that page.
struct Route {
  const char* path;
  const char* titlebar;
  std::int32_t height;
  const char* page;
  enum { None, Next, BackOnly, Edit } navbar;
  bool saveTask;
};
constexpr Route kRoutes[] = {
    {"/list-overview", "titlebar-overview-list.htm", 61, "list-overview.htm", Route::None, true},
    {"/list-manage", "titlebar-standard-list.htm", 30, "list-manage.htm", Route::None, true},
    {"/list-process-builder-add-criteria", "titlebar-standard-list.htm", 30, "list-process-builder-add-criteria.htm", Route::Next, true},
    {"/list-process-builder-preview", "titlebar-standard-list.htm", 30, "list-process-builder-preview.htm", Route::BackOnly, false},
    {"/list-process-builder-save", "titlebar-standard-list.htm", 30, "list-process-builder-save.htm", Route::None, false},
    {"/list-browse-list", "titlebar-standard-list.htm", 30, "list-browse-list.htm", Route::None, true},
    {"/pick-donor-list", "titlebar-standard-list.htm", 30, "pick-donor-list.htm", Route::None, true},
    {"/manage-database-export", kSetupTitlebar, 30, "manage-database-export.htm", Route::None, true},
    {"/manage-database-massdelete", kSetupTitlebar, 30, "manage-database-massdelete.htm", Route::None, true},
    {"/manage-smartlist-categories", kSetupTitlebar, 30, "manage-data-field-smartlistcategories.htm", Route::Edit, true},
};

}  // namespace

Module::Module() : modkit::UserModule("sievra", "Sievra.Module", "smart list module") {}

const com::DispatchTable& Module::Table() const {
  // Built on the first call and shared by every Module object. Reading "Svc" makes the services
  // object when there is none; setting it by reference goes through SetSvc's class check.
  static const auto table = com::DispatchTable::Build<Module>("Module")
      .Get("Svc", &Module::Svc)
      .PutRef("Svc", &Module::SetSvc)
      .Done();
  return table;
}

void Module::OnInitialize() {
  // The address ends in the "/list-overview" path, which must stay in kRoutes for the button to
  // open a page.
  button_ = AddToolbarButton("Sievra", "smartlist", "quorvane://" + ModuleName() + "/list-overview", 400);
}

// Looks for an exact match in kRoutes first, then for the batch-update prefix. An address that
// fits neither loads nothing and still returns true.
bool Module::RunNavigate(const std::string& url) {
  for (const Route& r : kRoutes) {
    if (url != r.path) continue;
    LoadTitlebar(r.titlebar, r.height);
    LoadPanel(r.page);
    // Route::None falls through all three tests, so no navbar is loaded for it here.
    if (r.navbar == Route::Next) LoadNavbar("navbar-next.htm");
    else if (r.navbar == Route::BackOnly) com::Call(Context(), "LoadStdNavbar", kNavbarBack);
    else if (r.navbar == Route::Edit) LoadNavbar("edit-navbar.htm");
    return r.saveTask;
  }
  // The prefix is 20 characters long, and the size is tested first. The page file comes from the
  // address itself: "/manage-batchupdates-add-note" loses its slash and loads
  // "manage-batchupdates-add-note.htm". A new page of this family therefore needs no row in
  // kRoutes.
  if (url.size() >= 20 && url.compare(0, 20, "/manage-batchupdates") == 0) {
    LoadTitlebar(kSetupTitlebar, 30);
    LoadPanel(url.substr(1) + ".htm");
    LoadNavbar("navbar-next.htm");
    return false;
  }
  return true;
}

void Module::RunExecute(const std::string& url, com::IDispatch* queryString) {
  // Any other address is dropped without an error.
  if (url == "/qvml-event") modkit::UserModule::RunExecute(url, queryString);
}

com::ComPtr<sievra::Services> Module::Svc() {
  if (!svc_) svc_ = com::MakeObject<sievra::Services>();
  return svc_;
}

void Module::SetSvc(com::IDispatch* services) {
  // Nothing empties it (the next Services read makes a new one); an object of another class
  // is a type mismatch and leaves the services object as it was.
  auto* s = dynamic_cast<sievra::Services*>(services);
  if (services && !s) com::RaiseTypeMismatch(std::string(ErrorSource()));
  svc_ = com::ComPtr<sievra::Services>(s);
}

// Hands out the same object as Svc, so a caller arriving first causes it to be made.
com::HRESULT Module::Services(com::ComPtr<com::IDispatch>& services) {
  services = com::ComPtr<com::IDispatch>(Svc().get());
  return com::S_OK;
}

void Module::OnEvent(const std::string& key) {
  // Runs for every event; keys it does not know return without effect, so the tests below still
  // get their turn.
  HandleWidgetEvent(key);
  if (key == "application-signout") {
    // Tests the member instead of calling Svc(), so that signing out does not create services just
    // to reset them. Reset drops the merged schema, and the next read of its Dom builds it again
    // from the registered types.
    if (svc_) svc_->GetSchema()->Reset();
  } else if (key == "security-zones-load") {
    AddSecurityZones();
  }
}

// Handles two stages: "widgets-load" registers the favorites widget, and the later events are
// passed on to the scriptlet in its content. The element id in that content and the one looked up
// below must stay the same.
void Module::HandleWidgetEvent(const std::string& key) {
  if (key == "widgets-load") {
    com::Variant widgets = com::Get(modkit::Sdk(), "Widgets");
    com::Variant widget = com::Call(widgets, "GetNewWidget", "smartlist-favorites");
    com::Put(widget, "ColumnSpan", std::int32_t{1});
    com::Put(widget, "Title", "Favorite Sievra");
    // The module's pages are installed in its folder "sievra"; file names are case-sensitive here.
    com::Put(widget, "Content",
             "<object id='SmartListFavorites' style='width: 100%; height: 100%;' type='text/x-scriptlet' "
             "data='../sievra/widget-favorites.htm' tabindex=-1></object>");
    com::Put(widget, "DeferredContent", true);
    com::Call(com::Get(widgets, "Widgets"), "Add", widget, com::Get(widget, "Key"));
    return;
  }
  if (key != "widgets-content" && key != "widgets-options" && key != "widgets-options-action") return;
  com::Variant data = modkit::EventData();
  // These events carry the widget they concern; one with another key is left alone before the page
  // is searched for the element.
  if (com::Get(com::Get(data, "Widget"), "Key").ToString() != "smartlist-favorites") return;
  com::Variant element = com::Call(com::Get(com::Get(modkit::Shell(), "Page"), "Document"), "getElementById",
                                   "SmartListFavorites");
  // The options events share one call, told apart by its first argument: true for
  // "widgets-options-action", false for "widgets-options".
  if (key == "widgets-content") com::Call(element, "Init", com::Get(com::Get(data, "Widget"), "Key"), com::Get(data, "LocationKey"));
  else com::Call(element, "HandleOptions", key == "widgets-options-action", data);
}

void Module::AddSecurityZones() {
  com::Variant zones = com::Get(com::Get(host::App(), "Security"), "Zones");
  com::Variant zone = com::Call(zones, "Add", "Settings", "settings", std::int32_t{60});
  com::Variant operations = com::Get(zone, "Operations");
  // The fourth argument of Add is passed as missing, so that the order lands in the fifth place.
  auto add = [&](const char* name, const char* key, std::int32_t role, std::int32_t order) {
    return com::Call(operations, "Add", std::string(name), std::string(key), role, com::Missing(), order);
  };
  com::Variant customize = add("Edit 'Fields, Lists and More' section", "customize", 4, 20);
  // The task is named after the route path, not after the file it loads, which is
  // "manage-data-field-smartlistcategories.htm".
  com::Call(com::Get(customize, "Tasks"), "Add", ModuleName(), "manage-smartlist-categories");
  com::Variant other = add("Edit 'Tools, Updates and Integration' section", "other", 3, 50);
  com::Variant otherTasks = com::Get(other, "Tasks");
  for (std::size_t i = 0; i < 38; ++i) {
    com::Call(otherTasks, "Add", ModuleName(), std::string(kBatchUpdatePages[i]));
    // The mailing page is not in the table, so it is added here, straight after
    // "manage-batchupdates-complete-task". The operation ends up with 39 tasks: 38 from the table
    // and this one.
    if (std::string(kBatchUpdatePages[i]) == "manage-batchupdates-complete-task")
      com::Call(otherTasks, "Add", ModuleName(), "manage-batchupdates-add-mailing");
  }
  com::Variant database = add("Edit 'Importing, Exporting and Data Management' section", "database", 3, 60);
  com::Call(com::Get(database, "Tasks"), "Add", ModuleName(), "manage-database-export");
  com::Call(com::Get(database, "Tasks"), "Add", ModuleName(), "manage-database-massdelete");
}

namespace {
// Replaces the last byte of the common identifier, so Clsid(3) ends in 03. Each class needs its
// own number, and changing one changes the identity the class is registered under.
constexpr com::CLSID Clsid(std::uint8_t n) {
  com::CLSID id = com::MakeGuid("5B2E7C14-3D9A-4F61-8A27-C41D0E6B9A00");
  id.data4[7] = n;
  return id;
}
}  // namespace

void RegisterSievraClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<Module>(registry, "Sievra.Module", Clsid(1));
  // Both dialog names create a DialogController and differ only in the Kind given to its
  // constructor, hence a factory for each in place of RegisterClass.
  registry.Register("Sievra.DialogReportOpen", Clsid(2), [] {
    auto d = com::MakeObject<DialogController>(DialogController::Kind::ReportOpen);
    return com::ComPtr<com::IUnknown>(static_cast<com::Object*>(d.get()));
  });
  registry.Register("Sievra.DialogViewSmartlistCriteria", Clsid(3), [] {
    auto d = com::MakeObject<DialogController>(DialogController::Kind::ViewCriteria);
    return com::ComPtr<com::IUnknown>(static_cast<com::Object*>(d.get()));
  });
  // The batch-update pages make theirs by name and set its Kind before anything else.
  registry.RegisterClass<BatchUpdate>("Sievra.BatchUpdate", Clsid(4));
}

}  // namespace sievra
