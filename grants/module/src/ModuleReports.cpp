// The grants module's reports: the report centre's category and reports, and the reports the
// chooser offers (see grantsmodule/Module.h).
#include <iterator>

#include "com/enum.h"
#include "com/late.h"
#include "com/strings.h"
#include "grantsmodule/Module.h"
#include "modkit/HostLink.h"
#include "procedures/chooser_reports.h"

namespace grants::module {

namespace {

// Feeds the report centre from one XML definition file and offers the chooser the reports that fit
// an entity. Categories and reports are read from the same file in two passes, told apart by the
// flag given to LoadReportsFromXml. The chooser path reads the entity type and smart-list flag
// from the event data, picks rows from the fixed tables and adds them one by one.
constexpr const char* kReportsFile = "grants-reports.xml";
// Set on the rows that list donations; the other rows name no operation.
constexpr std::string_view kView = "donations/view";

constexpr ChooserReport kDonorSet[] = {
    {"grant-summary", "Grant Summary Sheets", {}},
    {"grant-history", "Grant History", {}},
    {"grant-history-by-granttype", "Grant History By Grant Type", {}},
    {"grant-history-by-fundertype", "Grant History By Funder Type", {}},
    {"grant-history-by-status", "Grant History By Status", {}},
    {"grant-top-grants", "Top Grants", {}},
    {"grant-analysis", "Grant Analysis", {}},
    {"donation-history-by-grant", "Donation History By Grant", kView},
};
constexpr ChooserReport kDonationSet[] = {{"donation-history-by-grant", "Donation History By Grant", kView}};
constexpr ChooserReport kGrantSet[] = {
    {"grant-summary", "Grant Summary", {}},
    {"grant-tasks", "Grant Tasks", {}},
    {"grant-notes", "Grant Notes", {}},
    {"grant-donation-history", "Grant Donation History", kView},
};

}  // namespace

// The type is matched exactly, case included. "donors" gives its eight rows with either flag,
// "donations" gives one row for a smart list only, and "grants" gives four rows when it is not a
// smart list. Other combinations give an empty list, so nothing is added.
std::vector<ChooserReport> ChooserReports(std::string_view entityType, bool smartList) {
  std::vector<ChooserReport> out;
  const auto add = [&out](const auto& set) { out.insert(out.end(), std::begin(set), std::end(set)); };
  if (entityType == "donors") add(kDonorSet);
  if (smartList && entityType == "donations") add(kDonationSet);
  if (!smartList && entityType == "grants") add(kGrantSet);
  return out;
}

void Module::LoadReportCategories() { LoadReportsFromXml(kReportsFile, true); }

void Module::LoadCategoryReports() {
  LoadReportsFromXml(kReportsFile, false);
  // Every module's reports are in the list by now; any of them may carry the marker.
  const std::string folder = GrantsFolder();
  com::ForEach(com::Call(com::Get(modkit::Sdk(), "Reports"), "Categories"), [&](const com::Variant& category) {
    com::ForEach(com::Get(category, "Reports"), [&](const com::Variant& report) {
      // The whole path must equal the marker, in upper or lower case; a path that merely contains
      // it stays as it is.
      if (com::ToLower(modkit::Text(com::Get(report, "Path"))) == "#grantmodulepath#") com::Put(report, "Path", folder);
    });
  });
}

void Module::AddChooserReports() {
  const com::Variant data = modkit::EventData();
  const std::vector<ChooserReport> reports =
      ChooserReports(modkit::Text(com::Get(data, "EntityType")), modkit::IsTrue(com::Get(data, "IsEntitySmartList")));
  const std::string folder = GrantsFolder();
  for (const ChooserReport& r : reports)
    benivo::modModule::AddChooserReport(modkit::Sdk(), com::Variant(std::string(r.name)), com::Variant(std::string(r.key)),
                                        data, com::Variant(std::string(r.operation)), folder);
}

}  // namespace grants::module
