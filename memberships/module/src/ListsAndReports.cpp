// The memberships module's answers to the smart lists and the report centre (see
// mshipsmodule/MshipsModule.h): its builder schemas and list columns, its report category with
// the reports' folder, and the report chooser's reports.
#include <string>

#include "com/enum.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/AddinAnswers.h"
#include "modkit/HostLink.h"
#include "mshipsmodule/MshipsModule.h"

namespace memberships {

namespace {

constexpr const char* kModuleId = "memberships";
constexpr const char* kReportsFile = "memberships-reports.xml";

struct ChooserReport {
  const char* key;
  const char* name;
  const char* operation;
};
// The nine donor reports, in the chooser's order.
constexpr ChooserReport kDonorReports[] = {
    {"membership-summary", "Membership Summary Sheets", ""},
    {"membership-history", "Membership History", ""},
    {"membership-history-by-program", "Membership History By Program", ""},
    {"membership-history-by-level", "Membership History By Level", ""},
    {"membership-history-by-status", "Membership History By Status", ""},
    {"membership-activity-analysis", "Membership Activity Analysis", ""},
    {"membership-overdue-renewals", "Membership Renewals", ""},
    {"donation-history-by-membership", "Donation History By Membership Level", "donations/view"},
    {"membership-income-vs-expenses", "Membership Income vs Expenses", ""},
};
constexpr ChooserReport kMembershipReport[] = {{"membership-summary", "Membership Summary", ""}};

}  // namespace

std::string ModuleDataFolder() { return modkit::Text(com::Get(modkit::App(), "CacheDir")) + "/1033/memberships"; }

void AppendBuilderSchemas() { events::kit::AppendBuilderSchemas(ModuleDataFolder() + "/", kModuleId, "Memberships"); }

void AddListColumns() {
  const com::Variant data = modkit::EventData();
  const std::string listType = modkit::Text(com::Get(data, "ListType"));
  const char* file = listType == "donors"      ? "donor-record.xml"
                     : listType == "donations" ? "donation-record.xml"
                     : listType == "pledges"   ? "pledge-record.xml"
                                               : nullptr;
  if (file) events::kit::LoadColumnFile(ModuleDataFolder() + "/" + file, kModuleId, com::Get(data, "Columns"));
}

namespace {
// The module's report list through `context`: its categories, or its reports into them.
void LoadReportsFromList(const com::Variant& context, bool categories) {
  com::Call(com::Get(modkit::Sdk(), "Reports"), "LoadReportsFromXml",
            com::Call(context, "GetUIFile", modkit::kUiModule, std::string(kReportsFile)), categories);
}
}  // namespace

void LoadReportCategories(const com::Variant& context) { LoadReportsFromList(context, true); }

void LoadCategoryReports(const com::Variant& context) {
  LoadReportsFromList(context, false);
  // The list names the module's folder by a token: every report of any module that carries it
  // runs its definition from that folder.
  const std::string folder = ModuleDataFolder();
  com::ForEach(com::Get(com::Get(modkit::Sdk(), "Reports"), "Categories"), [&](const com::Variant& category) {
    com::ForEach(com::Get(category, "Reports"), [&](const com::Variant& report) {
      if (com::ToLower(modkit::Text(com::Get(report, "Path"))) == "#membershipmodulepath#") com::Put(report, "Path", folder);
    });
  });
}

void AddChooserReports() {
  const com::Variant data = modkit::EventData();
  const bool smartList = modkit::IsTrue(com::Get(data, "IsEntitySmartList"));
  const std::string type = modkit::Text(com::Get(data, "EntityType"));
  std::span<const ChooserReport> chosen;
  if (type == "donors") chosen = kDonorReports;
  else if (type == "donations" && smartList) chosen = std::span<const ChooserReport>(kDonorReports).subspan(7, 1);
  else if (type == "memberships" && !smartList) chosen = kMembershipReport;
  const com::Variant reports = com::Get(modkit::Sdk(), "Reports"), into = com::Get(data, "Reports");
  const std::string folder = ModuleDataFolder();
  for (const ChooserReport& r : chosen) {
    const com::Variant report = com::Call(reports, "GetNewReport");
    com::Put(report, "Key", std::string(r.key));
    com::Put(report, "Name", std::string(r.name));
    com::Put(report, "Path", folder);
    if (*r.operation) com::Put(report, "Operation", std::string(r.operation));
    com::Call(into, "Add", report);
  }
}

}  // namespace memberships
