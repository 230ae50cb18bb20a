// The reports module's entry: button, routes and the favourites widget (see reports/Module.h).
#include "reports/Module.h"

#include <span>

#include "com/guid.h"
#include "com/registry.h"
#include "host.h"
#include "procedures/CollectionTemplate.h"
#include "reports/ReportRows.h"
#include "quorvane/interfaces.h"

namespace reports {

namespace {

// One navigable page and the files loaded for it. The strings are plain pointers to literals, so
// the whole table can be constexpr.
struct Route {
  const char* path;
  const char* titlebar;
  std::int32_t height;
  const char* page;
  // Must be "" and not null when there is none, because RunNavigate reads its first character to
  // decide.
  const char* navbar;
};
// The paths are also spelled out elsewhere: OnInitialize's button opens /report-overview, and
// ReportEngine::ExportToCSV navigates to /export when it gets no file name. A path renamed here
// has to change there too.
constexpr Route kRoutes[] = {
    {"/report-overview", "titlebar-overview-report.htm", 61, "report-overview.htm", ""},
    {"/report-category", "titlebar-standard-report.htm", 30, "report-category.htm", ""},
    {"/report-show", "titlebar-standard-report.htm", 30, "report-show.htm", "report-show-navbar.htm"},
    {"/export", "titlebar-standard-report.htm", 30, "export.htm", ""},
};

// The widget's page is addressed by the folder's own lower-case name: the pages are installed
// under Cache/1033/reports/ and the file system tells "Reports" from "reports".
constexpr modkit::WidgetEntry kFavourites{"reports-favorites", "Favorite Reports", 1, "ReportsFavorites",
                                          "../reports/widget-favorites.htm"};

}  // namespace

// The second argument repeats the ProgID under which RegisterReportsClasses registers this class,
// so keep the two alike.
Module::Module() : modkit::UserModuleWith<reports::Services>("reports", "BenivoReports.Module", "reports module") {}

// The table is built on the first call and shared by every instance; being a static, the returned
// reference outlives the module object.
const com::DispatchTable& Module::Table() const {
  static const auto table = com::DispatchTable::Build<Module>("_Module").Done();
  return table;
}

void Module::OnInitialize() {
  AddToolbarButton("Reports", "report", "quorvane://reports/report-overview", 600);
}

// Paths are compared whole and case-sensitively: "/export" finds its entry, "/Export" does not.
bool Module::RunNavigate(const std::string& url) {
  for (const Route& r : kRoutes) {
    if (url != r.path) continue;
    // Without the right no page is loaded, yet the navigation still counts as answered.
    if (!RouteAllowed({"reports/view"})) return true;
    LoadRoutePages(Context(), r.titlebar, r.height, r.page, "");
    if (*r.navbar) com::Call(Context(), "LoadNavbar", std::int32_t{host::kUiModule}, std::string(r.navbar), std::int32_t{60});
    return true;
  }
  return true;
}

void Module::OnEvent(const std::string& key) {
  // The span covers the single kFavourites object; a second widget needs an array and its count
  // here.
  AnswerWidgetEvent(key, std::span<const modkit::WidgetEntry>(&kFavourites, 1), "reports/view");
}

namespace {
// Derives a class id from one base GUID by replacing its last byte: Clsid(1) ends in 01, Clsid(17)
// in 11, as the text form is hexadecimal.
constexpr com::CLSID Clsid(std::uint8_t n) {
  com::CLSID id = com::MakeGuid("7A4C2E19-5B83-4D6F-A1E0-93C4B7D25F00");
  id.data4[7] = n;
  return id;
}
}  // namespace

// Each number is a class's identity to COM clients, so it must stay unique and stay with its
// class; a new class takes an unused one, such as 18.
void RegisterReportsClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<Module>(registry, "BenivoReports.Module", Clsid(1));
  registry.RegisterClass<ReportEngine>("BenivoReports.ReportEngine", Clsid(2));
  registry.RegisterClass<Services>("BenivoReports.Services", Clsid(3));
  registry.RegisterClass<Columns>("BenivoReports.Columns", Clsid(4));
  registry.RegisterClass<Column>("BenivoReports.Column", Clsid(5));
  registry.RegisterClass<ScriptHelper>("BenivoReports.ScriptHelper", Clsid(6));
  registry.RegisterClass<Dialogs>("BenivoReports.Dialogs", Clsid(7));
  registry.RegisterClass<cSavedReport>("BenivoReports.cSavedReport", Clsid(8));
  registry.RegisterClass<cSavedReports>("BenivoReports.cSavedReports", Clsid(9));
  registry.RegisterClass<ReportManage>("BenivoReports.ReportManage", Clsid(10));
  registry.RegisterClass<cSavedReportsCriteria>("BenivoReports.cSavedReportsCriteria", Clsid(11));
  registry.RegisterClass<modkit::DialogTemplate>("BenivoReports.DialogTemplate", Clsid(12));
  registry.RegisterClass<ShowProgressDialog>("BenivoReports.ShowProgressDialog", Clsid(13));
  registry.RegisterClass<DialogSaveReport>("BenivoReports.DialogSaveReport", Clsid(14));
  registry.RegisterClass<DialogEmail>("BenivoReports.DialogEmail", Clsid(15));
  // The keyed collection the saved-report collection forwards to, offered to scripts as well.
  registry.RegisterClass<benivo::CollectionTemplate>("BenivoReports.CollectionTemplate", Clsid(16));
  // The report page's rows: opened for its engine, its charts and its report sent by e-mail.
  registry.RegisterClass<ReportRows>("BenivoReports.ReportRows", Clsid(17));
}

}  // namespace reports
