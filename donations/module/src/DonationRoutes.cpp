// The route table of the donations module, grouped as the pages go: the gift pages, the online
// download wizard, the settings pages and the accounting export wizard. Each group loads the
// same title bar and navigation bar and keeps or drops the task alike.
#include "donationsmodule/DonationRoutes.h"

#include "donationsmodule/SecurityZones.h"

namespace donations::module {

namespace {

// These two navigation bars, like the panel names below, are relative paths, which is why a page
// borrowed from the donor folder is written with a leading "../donor/".
constexpr std::string_view kBrowse = "browse-navbar.htm", kEdit = "edit-navbar.htm";

// Each row gives path, title bar, title bar height, panel file, navigation bar and the save-task
// flag, in that order. An empty navigation bar name is passed on as it stands, and the flag
// becomes the answer of Module::RunNavigate. Paths carry the leading slash here, while the zones
// name the same pages without it, so a new page needs its row here and its bare name under an
// operation in SecurityZones.cpp; without the latter it asks only for "donations/view".
std::vector<DonationRoute> BuildRoutes() {
  const std::string_view T = kTitleDonation, S = kTitleSetup, N = kNavbarNext;
  return {
      // The title bar of "/donation-view" follows the preference (Module::RunNavigate).
      {"/donation-view", T, 30, "donation-view.htm", "", true},
      {"/donation-overview", kTitleOverview, 61, "donation-overview.htm", "", true},
      {"/details-donation", T, 30, "details-donation.htm", kBrowse, true},
      {"/details-pledge", T, 30, "details-pledge.htm", kBrowse, true},
      {"/ledger-view", T, 30, "ledger-view.htm", "", true},
      {"/fulledit-donation", T, 30, "fulledit-donation.htm", kEdit, false},
      {"/fulledit-payment", T, 30, "fulledit-payment.htm", kEdit, false},
      {"/fulledit-pledge", T, 30, "fulledit-pledge.htm", kEdit, false},
      {"/receipt-preview", T, 30, "receipt-preview.htm", "../donor/mailing-navbar.htm", true},
      {"/details-donation-recurring-profile", T, 30, "details-donation-recurring-profile.htm", kBrowse, true},
      {"/varedidadid-download-donations-1", S, 30, "varedidadid-download-donations-1.htm", N, false},
      {"/varedidadid-download-donations-2", S, 30, "varedidadid-download-donations-2.htm", N, false},
      {"/varedidadid-download-donations-25", S, 30, "varedidadid-download-donations-25.htm", N, false},
      {"/varedidadid-download-donations-3", S, 30, "varedidadid-download-donations-3.htm", N, false},
      {"/varedidadid-download-donations-4", S, 30, "varedidadid-download-donations-4.htm", N, false},
      {"/manage-default-values", S, 30, "manage-default-values.htm", kEdit, true},
      {"/fields-manage-donation", S, 30, "../donor/fields-manage.htm", "", true},
      {"/manage-data-field-paymenttype", S, 30, "manage-data-field-paymenttype.htm", kEdit, true},
      {"/manage-data-field-campaign", S, 30, "manage-data-field-campaign.htm", kEdit, true},
      {"/manage-data-field-honorarium", S, 30, "manage-data-field-honorarium.htm", kEdit, true},
      {"/manage-accounting", S, 30, "manage-accounting.htm", "", true},
      {"/manage-accounting-posting", S, 30, "manage-accounting-posting.htm", "", true},
      {"/manage-accounting-transactions", S, 30, "manage-accounting-transactions.htm", "", true},
      {"/manage-accounting-QB-configuration", S, 30, "manage-accounting-quickbooks-configuration.htm", "", false},
      {"/manage-accounting-reset-QB", S, 30, "manage-accounting-reset-quickbooks.htm", "", false},
      {"/manage-accounting-QB-wizard-introduction", S, 30, "manage-accounting-quickbooks-wizard-introduction.htm", N,
       false},
      {"/manage-accounting-QB-wizard1", S, 30, "manage-accounting-quickbooks-wizard1.htm", N, false},
      {"/manage-accounting-QB-wizard2", S, 30, "manage-accounting-quickbooks-wizard2.htm", N, false},
      {"/manage-accounting-QB-wizard3", S, 30, "manage-accounting-quickbooks-wizard3.htm", N, false},
      {"/manage-accounting-QB-wizard-confirmation", S, 30, "manage-accounting-quickbooks-wizard-confirmation.htm", "",
       false},
      {"/manage-data-field-fund", S, 30, "manage-data-field-fund.htm", N, true},
      {"/manage-data-field-account", S, 30, "manage-data-field-account.htm", N, true},
      {"/manage-accounting-reset-receipts", S, 30, "manage-accounting-reset-receipts.htm", kEdit, true},
      {"/manage-recurringprofiles-process", S, 30, "manage-recurringprofiles-process.htm", "", true},
  };
}

// Pages no task names whose rights the zones leave open: the ledger is the accounts' business,
// the receipt preview shows gifts.
struct ExtraRight {
  // The route is written without its leading slash, as RouteOperations receives it, and the
  // operation as "zone/key", the form in which that function builds its other results.
  std::string_view route, operation;
};
// Without the first row the ledger would fall to the default of RouteOperations and open to
// whoever may view donations. The second row names the same right as that default, so it states
// the choice outright and keeps it should the default change.
constexpr ExtraRight kExtraRights[] = {
    {"ledger-view", "settings/accounting"},
    {"receipt-preview", "donations/view"},
};

}  // namespace

// The table is built on the first call and never changed afterwards, so the pointers
// FindDonationRoute gives out stay valid while the program runs.
const std::vector<DonationRoute>& DonationRoutes() {
  static const std::vector<DonationRoute> routes = BuildRoutes();
  return routes;
}

// The match is exact: case and the leading slash count, and so does anything appended to the path.
// A null result is no error, since RunNavigate then tries its fallback pages.
const DonationRoute* FindDonationRoute(std::string_view path) {
  for (const auto& route : DonationRoutes())
    if (route.path == path) return &route;
  return nullptr;
}

// Takes the page name without its slash and gives back the operations that guard it, in the order
// of the zone table. "manage-recurringprofiles-process" yields "donations/edit" and then
// "settings/other", because both list it. A page outside the route table can be found as well:
// "fields-manage-field-list" yields "settings/customize".
std::vector<std::string> RouteOperations(std::string_view route) {
  std::vector<std::string> found;
  for (const auto& op : DonationZoneOperations())
    for (const auto& task : op.tasks)
      if (task.module == "donation" && task.route == route) {
        // Leaving the inner loop here adds an operation once at most, even if its tasks were to
        // name the route twice.
        found.push_back(op.zone + "/" + op.key);
        break;
      }
  for (const auto& extra : kExtraRights)
    if (extra.route == route) found.emplace_back(extra.operation);
  // The result is never empty: a page that no operation and no extra row names still asks for the
  // right to view donations.
  if (found.empty()) found.emplace_back("donations/view");
  return found;
}

}  // namespace donations::module
