// The base of every user module: what the host creates, initialises, routes to and notifies,
// with the parts each module used to repeat written once. A module derives from UserModule,
// gives it its name, ProgID and caption, and writes what is its own: OnInitialize (its toolbar
// buttons), RunNavigate (its route table), OnCommand and OnEvent (its commands and the host
// events of the event bus) and Services. "Adding a module" in modkit/README.md shows the steps.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/dispatch.h"
#include "com/variant.h"
#include "quorvane/interfaces.h"

namespace modkit {

// A widget a module offers the start page: its key, title and columns, the start page's element
// that hosts it and the page that element shows.
struct WidgetEntry {
  const char* key;
  const char* title;
  std::int32_t span;
  const char* element;
  const char* page;
};

// Whether `name` can only be a page of a module's own folder: letters, digits, '-' and '_', at
// most 120 of them (no separator, no dot, so no path leaves the folder).
bool IsModulePageName(std::string_view name);
// Whether `page` is a page file of a module's own folder: such a name ending ".htm" or ".html".
bool IsModulePageFile(std::string_view page);

class UserModule : public quorvane::UserModuleObject {
 public:
  // "_Module", whose one member is AddReport; a module with members of its own builds its table
  // and takes these with Inherit(UserModule::Members()).
  const com::DispatchTable& Table() const override;
  static const com::DispatchTable& Members();

  // Stores the module-wide references (the application object and the module context), runs
  // OnReferencesStored, asks the context for the module's pages as files of its own folder
  // (UIKey "", UIDebugMode True, UIDebugFolder ""), then runs OnInitialize; a raised error is
  // the call's result.
  com::HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) override;
  // RunNavigate under the guard: the task is kept unless it answers false.
  com::HRESULT Navigate(const std::string& url, bool& saveTask) override;
  // RunExecute under the guard.
  com::HRESULT Execute(const std::string& url, com::IDispatch* queryString) override;

  // The route table's answer for quorvane://<name><url>: true to keep the task; raises on failure.
  virtual bool RunNavigate(const std::string& url) = 0;
  // "theme-changed" reloads the images of the toolbar buttons AddToolbarButton made;
  // "/qvml-event" loads the report categories ("reports-categories", "reports-categories-reports")
  // from the module's reports file when it has one, and hands any other event's key, in lower
  // case, to OnEvent; any other command goes to OnCommand.
  virtual void RunExecute(const std::string& url, com::IDispatch* queryString);

  // A report entry of the smart lists' report chooser (the member of "_Module").
  void AddReport(com::Variant& name, com::Variant& key, com::Variant& eventData, com::Variant& operation);

 protected:
  // `name`: the module's name (quorvane://<name>/..., its preferences, its pages' folder);
  // `progId`: the source of its errors; `caption`: how its messages speak of it ("donors module").
  UserModule(std::string name, std::string progId, std::string caption);

  // What a module does before its pages' folder is set (a first trace line of its start).
  virtual void OnReferencesStored() {}
  virtual void OnInitialize() {}
  virtual void OnCommand(const std::string& /*url*/, com::IDispatch* /*queryString*/) {}
  virtual void OnEvent(const std::string& /*key*/) {}

  const std::string& Caption() const { return caption_; }
  // The module's file of report categories (e.g. "donor-reports.xml"), loaded on the
  // report-category events.
  void SetReportsFile(std::string file) { reportsFile_ = std::move(file); }
  // The module context; error 91 before Initialize.
  com::Variant Context() const;

  // A button on the shell's toolbar with the theme's pictures "<image>-normal.gif", "-over.gif"
  // and "-disable.gif", its action and its order; its pictures follow the theme.
  com::ComPtr<com::IDispatch> AddToolbarButton(const std::string& title, const std::string& image,
                                               const std::string& action, std::int32_t order);
  void LoadToolbarButtonImages(const com::ComPtr<com::IDispatch>& button, const std::string& image) const;
  // Whether the user's preference `preference` of this module (e.g. "skip-donor-overview-page")
  // holds a true value.
  bool SkipOverview(std::string_view preference) const;
  // Points `button` at quorvane://<name>/<view> when the user's preference `preference` of the
  // document (App.Document.Preferences) skips the overview, else at .../<overview>, and updates
  // the toolbar.
  void PointOverviewButton(const com::ComPtr<com::IDispatch>& button, std::string_view preference,
                           std::string_view view, std::string_view overview) const;

  // Error 5: "<url>" is not a page of the <caption>.
  [[noreturn]] void RefusePath(const std::string& url) const;
  // Whether the signed-in user holds one of `operations` (none needed when empty); tells the
  // user when not.
  static bool RouteAllowed(const std::vector<std::string>& operations);

  // The page-loading calls on the module context, each a file of the module's own folder.
  void LoadTitlebar(std::string_view file, std::int32_t height) const;
  void LoadPanel(std::string_view file) const;
  void LoadTaskmenu(std::string_view file) const;
  void LoadNavbar(std::string_view file) const;
  // A route's pages on `context`: the title bar when named, the panel, the navigation bar when named.
  static void LoadRoutePages(const com::Variant& context, std::string_view titlebar, std::int32_t height,
                             std::string_view panel, std::string_view navbar);
  // The element of the start page that shows a widget, as the page it hosts.
  static com::Variant WidgetPage(const std::string& element);
  // A new widget of the SDK's `widgets` for `entry`, its content the entry's page (deferred),
  // guarded by `operation` when one is named; the caller adds it to the widgets.
  static com::Variant NewWidget(const com::Variant& widgets, const WidgetEntry& entry, std::string_view operation = {});
  // The page of the widget shown in `element` handles its options (`action`: the user applied them).
  static void WidgetHandlesOptions(const std::string& element, bool action, const com::Variant& data);
  // The four widget events for a module's `widgets`: "widgets-load" adds each (guarded by
  // `operation` when named), "widgets-content" hands the widget's key and location to its page's
  // Init, "widgets-options" and "widgets-options-action" to its HandleOptions; another module's
  // widget is left alone. Answers whether `key` was one of the four.
  static bool AnswerWidgetEvent(const std::string& key, std::span<const WidgetEntry> widgets,
                                std::string_view operation = {});
  // The report categories (`categories` true) or their reports from the module's file `file`.
  void LoadReportsFromXml(const std::string& file, bool categories) const;

 private:
  std::string caption_, reportsFile_;
  std::vector<std::pair<com::ComPtr<com::IDispatch>, std::string>> buttons_;
};

// A user module whose services object (App.Modules.<name>) is a `ServicesT`, made on first use
// and kept for the module's life.
template <class ServicesT>
class UserModuleWith : public UserModule {
 public:
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override {
    services = com::ComPtr<com::IDispatch>(GetServices().get());
    return com::S_OK;
  }
  com::ComPtr<ServicesT> GetServices() {
    if (!services_) services_ = com::MakeObject<ServicesT>();
    return services_;
  }

 protected:
  using UserModule::UserModule;

 private:
  com::ComPtr<ServicesT> services_;
};

}  // namespace modkit
