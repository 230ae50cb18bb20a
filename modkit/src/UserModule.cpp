// The user modules' common skeleton: references, the module's page folder, the guarded entry
// points, toolbar buttons that follow the theme, the overview preference, route rights and the
// page-loading calls.
#include "modkit/UserModule.h"

#include <cctype>

#include "com/error.h"
#include "com/guarded.h"
#include "com/late.h"
#include "modkit/HostLink.h"
#include "procedures/accessors.h"
#include "procedures/chooser_reports.h"
#include "procedures/module_pages.h"

namespace modkit {

// Carries a user module from the host's entry points to the hooks of the concrete module.
// Initialize stores the application and context that the other members reach through the host
// link, so it has to come first. Navigate and Execute run inside a guard; Execute then splits
// theme changes, host events and plain commands. Toolbar buttons are remembered with their image
// names so that a theme change can reload them, and widget events are matched by key against a
// table of entries whose element ids lead back to the widgets' pages.
UserModule::UserModule(std::string name, std::string progId, std::string caption)
    : quorvane::UserModuleObject(std::move(name), std::move(progId)), caption_(std::move(caption)) {}

const com::DispatchTable& UserModule::Members() {
  // Built on the first call and then shared by all instances.
  static const auto table =
      com::DispatchTable::Build<UserModule>("_Module").Method("AddReport", &UserModule::AddReport).Done();
  return table;
}

const com::DispatchTable& UserModule::Table() const { return Members(); }

com::HRESULT UserModule::Initialize(com::IDispatch* application, com::IDispatch* context) {
  return com::Guarded([&] {
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(application));
    benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context));
    // This hook runs once both references are in place but before the context's page settings are
    // written; OnInitialize comes last and can count on those as well.
    OnReferencesStored();
    // The module's pages are served as files from the host's folder for the module name.
    com::Put(context, "UIKey", std::string());
    com::Put(context, "UIDebugMode", true);
    com::Put(context, "UIDebugFolder", std::string());
    OnInitialize();
  });
}

com::HRESULT UserModule::Navigate(const std::string& url, bool& saveTask) {
  // Set before the guarded call: if RunNavigate raises, its result is never assigned and the
  // caller still reads true.
  saveTask = true;
  return com::Guarded([&] { saveTask = RunNavigate(url); });
}

com::HRESULT UserModule::Execute(const std::string& url, com::IDispatch* queryString) {
  return com::Guarded([&] { RunExecute(url, queryString); });
}

void UserModule::RunExecute(const std::string& url, com::IDispatch* queryString) {
  if (url == "theme-changed") {
    // Each pair holds the image's base name, not a resolved file, so the lookup runs again under
    // the theme now in force.
    for (const auto& [button, image] : buttons_) LoadToolbarButtonImages(button, image);
  } else if (url == "/qvml-event") {
    const std::string key = EventKey();
    // Without a reports file, even the two report keys go to OnEvent, so a module can answer them
    // itself.
    if (!reportsFile_.empty() && (key == "reports-categories" || key == "reports-categories-reports"))
      LoadReportsFromXml(reportsFile_, key == "reports-categories");
    else
      OnEvent(key);
  } else {
    OnCommand(url, queryString);
  }
}

void UserModule::AddReport(com::Variant& name, com::Variant& key, com::Variant& eventData, com::Variant& operation) {
  benivo::modModule::AddChooserReport(Sdk(), name, key, eventData, operation);
}

// The qualifier picks the free function; a plain Context would find this member, which takes no
// arguments.
com::Variant UserModule::Context() const { return modkit::Context(ErrorSource(), caption_); }

com::ComPtr<com::IDispatch> UserModule::AddToolbarButton(const std::string& title, const std::string& image,
                                                         const std::string& action, std::int32_t order) {
  const com::Variant toolbar = com::Get(Shell(), "Toolbar");
  const com::Variant button = com::Call(toolbar, "NewButton", title);
  com::ComPtr<com::IDispatch> held(button.RawDispatch());
  // Images, action and order are set before the button joins the toolbar's collection, so the host
  // never receives a half-filled one.
  LoadToolbarButtonImages(held, image);
  com::Put(button, "Action", action);
  com::Put(button, "Order", order);
  com::Call(com::Get(toolbar, "Buttons"), "Add", button);
  // Recorded after Add has succeeded; a host error on the way leaves no entry for later theme
  // changes.
  buttons_.emplace_back(held, image);
  return held;
}

// A null button is ignored. For the image "save" the theme folder is asked for save-normal.gif,
// save-over.gif and save-disable.gif.
void UserModule::LoadToolbarButtonImages(const com::ComPtr<com::IDispatch>& button, const std::string& image) const {
  if (!button) return;
  const com::Variant context = Context();
  com::Put(button.get(), "ImageUp", com::Call(context, "GetUIFile", kUiTheme, image + "-normal.gif"));
  com::Put(button.get(), "ImageOver", com::Call(context, "GetUIFile", kUiTheme, image + "-over.gif"));
  com::Put(button.get(), "ImageDisabled", com::Call(context, "GetUIFile", kUiTheme, image + "-disable.gif"));
}

// Reads the application's preferences, and a value that cannot be converted counts as false
// instead of raising an error.
bool UserModule::SkipOverview(std::string_view preference) const {
  return IsTrue(com::Get(com::Get(App(), "Preferences"), "Value", ModuleName(), std::string(preference)));
}

void UserModule::PointOverviewButton(const com::ComPtr<com::IDispatch>& button, std::string_view preference,
                                     std::string_view view, std::string_view overview) const {
  // The signed-in user's own preference, kept with the document (the route's title bar reads the
  // host's); never set counts as False, a value that is no Boolean fails before the toolbar changes.
  const com::Variant value = com::Get(com::Get(App(), "Document"), "Preferences", ModuleName(), std::string(preference));
  const com::Variant& v = value.Deref();
  const bool skip = !(v.IsMissing() || v.IsEmpty() || v.IsNull()) && v.ToBool();
  const std::string action = "quorvane://" + ModuleName() + "/" + std::string(skip ? view : overview);
  if (button) com::Put(button.get(), "Action", action);
  com::Call(com::Get(Shell(), "Toolbar"), "Update");
}

// Accepts 1 to 120 characters, each a letter, digit, hyphen or underscore. Dots, slashes and
// colons fail, so a name that passes cannot carry a path or an extension.
bool IsModulePageName(std::string_view name) {
  if (name.empty() || name.size() > 120) return false;
  // The cast to unsigned char matters: isalnum is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

// The extension is matched case-sensitively and the rest must pass IsModulePageName.
// "gift-list.html" passes; ".htm" has no name before the extension, "a.b.htm" keeps a dot in its
// name, and "-a.htm" fails because the first character must be a letter or digit.
bool IsModulePageFile(std::string_view page) {
  for (std::string_view ext : {std::string_view(".htm"), std::string_view(".html")})
    if (page.size() > ext.size() && page.substr(page.size() - ext.size()) == ext && std::isalnum(static_cast<unsigned char>(page[0])))
      return IsModulePageName(page.substr(0, page.size() - ext.size()));
  return false;
}

void UserModule::RefusePath(const std::string& url) const {
  com::Raise(5, std::string(ErrorSource()), "\"" + url + "\" is not a page of the " + caption_ + ".");
}

// One permitted operation is enough, and an empty list leaves the route open to everyone. On
// refusal the user has already seen the message when false comes back, so callers need not show
// another.
bool UserModule::RouteAllowed(const std::vector<std::string>& operations) {
  if (operations.empty()) return true;
  for (const auto& op : operations)
    if (IsAllowed(op)) return true;
  NotAuthorized("open this page");
  return false;
}

void UserModule::LoadTitlebar(std::string_view file, std::int32_t height) const {
  benivo::modModule::LoadTitlebar(Context(), file, height);
}
void UserModule::LoadPanel(std::string_view file) const {
  benivo::modModule::LoadPanel(Context(), kUiModule, std::string(file), false);
}
void UserModule::LoadTaskmenu(std::string_view file) const {
  com::Call(Context(), "LoadTaskmenu", kUiModule, std::string(file));
}
void UserModule::LoadNavbar(std::string_view file) const { benivo::modModule::LoadNavbar(Context(), file); }

// The panel is loaded in every case, while an empty title bar or navigation bar name skips that
// call and leaves the host's current one untouched.
void UserModule::LoadRoutePages(const com::Variant& context, std::string_view titlebar, std::int32_t height,
                                std::string_view panel, std::string_view navbar) {
  if (!titlebar.empty()) benivo::modModule::LoadTitlebar(context, titlebar, height);
  benivo::modModule::LoadPanel(context, kUiModule, std::string(panel), false);
  if (!navbar.empty()) benivo::modModule::LoadNavbar(context, navbar);
}

// Looks the element up in the shell's current page, so it finds a widget only while the page
// showing it is loaded.
com::Variant UserModule::WidgetPage(const std::string& element) {
  return HostedPage(com::Call(com::Get(com::Get(Shell(), "Page"), "Document"), "getElementById", element));
}

com::Variant UserModule::NewWidget(const com::Variant& widgets, const WidgetEntry& entry, std::string_view operation) {
  const com::Variant widget = com::Call(widgets, "GetNewWidget", std::string(entry.key));
  com::Put(widget, "ColumnSpan", entry.span);
  // The entry's element becomes the id of the object tag; WidgetPage later finds the widget's page
  // by that same id.
  com::Put(widget, "Content", WidgetObject(entry.element, entry.page));
  com::Put(widget, "Title", std::string(entry.title));
  com::Put(widget, "DeferredContent", true);
  if (!operation.empty()) com::Put(widget, "Operation", std::string(operation));
  return widget;
}

void UserModule::WidgetHandlesOptions(const std::string& element, bool action, const com::Variant& data) {
  // A named variant is needed because the page receives the flag by reference; whatever it writes
  // there is dropped.
  com::Variant flag(action);
  com::Call(WidgetPage(element), "HandleOptions", com::Ref(flag), data);
}

// True means the key was one of the four widget events, even when no entry matches the widget
// concerned; false leaves the event to the caller.
bool UserModule::AnswerWidgetEvent(const std::string& key, std::span<const WidgetEntry> widgets,
                                   std::string_view operation) {
  if (key == "widgets-load") {
    const com::Variant registry = com::Get(Sdk(), "Widgets");
    for (const WidgetEntry& w : widgets)
      com::Call(com::Get(registry, "Widgets"), "Add", NewWidget(registry, w, operation), std::string(w.key));
    return true;
  }
  const bool content = key == "widgets-content", action = key == "widgets-options-action";
  if (!content && !action && key != "widgets-options") return false;
  const com::Variant data = EventData();
  com::Variant widgetKey(Text(com::Get(com::Get(data, "Widget"), "Key")));
  for (const WidgetEntry& w : widgets) {
    if (widgetKey.ToString() != w.key) continue;
    if (content) {
      com::Variant location(Text(com::Get(data, "LocationKey")));
      com::Call(WidgetPage(w.element), "Init", com::Ref(widgetKey), com::Ref(location));
    } else {
      // The flag is true for "widgets-options-action" and false for "widgets-options", which is
      // how the page tells the two apart.
      WidgetHandlesOptions(w.element, action, data);
    }
  }
  return true;
}

// The file name is resolved through the context's module folder first. RunExecute passes true for
// "reports-categories" and false for "reports-categories-reports".
void UserModule::LoadReportsFromXml(const std::string& file, bool categories) const {
  com::Call(com::Get(Sdk(), "Reports"), "LoadReportsFromXml", com::Call(Context(), "GetUIFile", kUiModule, file),
            categories);
}

}  // namespace modkit
