// The route table of the donors module, grouped as the pages go: donors, mailings, settings,
// the duplicate search and the gift import. Each group loads the same title bar and navigation
// bar; the rows that differ are marked.
#include "donorsmodule/DonorRoutes.h"

#include <cctype>

namespace donors::module {

namespace {

using K = DonorRoute::Kind;

// One set of frame values shared by a run of paths. The rows of BuildRoutes fill it by position,
// so reordering the fields would silently swap values of compatible types.
struct Group {
  std::string_view titlebar;
  std::int32_t height;
  std::string_view navbar;
  bool saveTask;
  // Each path starts with a slash, which DonorRoute::Panel cuts off. The views point at string
  // literals, so they stay valid after the local groups vector is gone.
  std::vector<std::string_view> paths;
};

constexpr std::string_view kTitleMailing = "titlebar-standard-mailing.htm";
constexpr std::string_view kEditNavbar = "edit-navbar.htm";

// Group rows come first and the special rows after them. FindDonorRoute takes the first match, so
// a path listed in a group and again below would get the group's row, and its special kind or
// panel would never apply.
std::vector<DonorRoute> BuildRoutes() {
  // A group's paths agree in all four values, so a difference in one of them needs a group of its
  // own: the mailing pages with kNavbarNext stand in two groups because saveTask is true for one
  // and false for the other.
  const std::vector<Group> groups = {
      {"titlebar-overview-donor.htm", 61, "", true, {"/donor-overview"}},
      {kTitleDonor, 30, "browse-navbar.htm", true, {"/details-donor"}},
      {kTitleDonor, 30, kEditNavbar, false, {"/fulledit-donor"}},
      {kTitleDonor, 30, kEditNavbar, true, {"/manage-data-field-orggroup"}},
      {kTitleDonor, 30, "", true, {"/followup-calendar", "/task-view"}},
      {"titlebar-overview-mailing.htm", 61, "", true, {"/mailing-center"}},
      {kTitleMailing, 30, kNavbarNext, true,
       {"/mailing-template-editor", "/mailing-edit-templates", "/mailing-edit-recipients", "/mailing-edit", "/mailing-history", "/manage-mailing-templates", "/mailing-produce", "/mailing-finish",
        "/manage-mailing-list"}},
      {kTitleMailing, 30, kNavbarNext, false,
       {"/mailing-list-edit", "/manage-mailing-template-edit", "/mailing-select-template"}},
      {kTitleMailing, 30, "wizard-navbar.htm", false, {"/mailing-preview"}},
      {kTitleMailing, 30, kEditNavbar, true, {"/manage-mailing-category-sort"}},
      {kTitleMailing, 30, "", true, {"/mailing-mail-submit"}},
      {"titlebar-overview-setup.htm", 61, "", true, {"/manage-overview"}},
      {kTitleSetup, 30, "", true,
       {"/fields-manage", "/manage-database", "/manage-users-and-security", "/manage-import", "/manage-deletions",
        "/manage-fields-and-attributes", "/manage-protection-settings-commit", "/manage-deleted-donors",
        "/manage-deleted-donations", "/manage-me", "/manage-lockdown", "/manage-smartentry-pages",
        "/manage-benivo-history", "/manage-setup", "/manage-other", "/manage-geocode", "/manage-data-database-checkup",
        "/manage-emailservice-options", "/manage-emailservice-sync", "/manage-emailservice-campaigns",
        "/manage-emailservice-providers", "/manage-smartentry-choose", "/manage-maintenance",
        "/varedidadid-download-main"}},
      {kTitleSetup, 30, "", false,
       {"/manage-smartentry-entry", "/manage-firstgiving", "/manage-firstgiving-agreement", "/manage-firstgiving-setup",
        "/manage-fasttransact", "/manage-fasttransact-agreement", "/manage-fasttransact-setup", "/manage-artez",
        "/manage-artez-agreement", "/manage-artez-setup"}},
      {kTitleSetup, 30, kEditNavbar, true,
       {"/manage-data-field-group", "/manage-data-field-frontstreamevent", "/manage-data-field-frontstreamteam",
        "/manage-required-fields", "/manage-newdonor-fields", "/manage-data-field-lettercategories",
        "/fields-manage-position", "/fields-manage-field-list", "/manage-data-field-basic", "/manage-data-field-role",
        "/manage-data-field-assignedto", "/manage-data-myorg-details", "/manage-data-myorg-settings",
        "/manage-default-values"}},
      {kTitleSetup, 30, "navbar-generic1.htm", true,
       {"/manage-protection-settings", "/manage-protection-settings-input", "/manage-user", "/manage-role",
        "/manage-protection-password", "/manage-protection-password-remove", "/manage-my-password",
        "/manage-lockdown-password", "/manage-lockdown-password-remove"}},
      {kTitleSetup, 30, "wizard-navbar.htm", true, {"/manage-data-find-households"}},
      {kTitleSetup, 30, kNavbarNext, false,
       {"/manage-smartentry-wizard-introduction", "/manage-smartentry-wizard-choosefields",
        "/manage-smartentry-wizard-setdefaults", "/manage-smartentry-wizard-createlayout",
        "/manage-smartentry-wizard-finish", "/manage-emailservice-wizard1", "/manage-emailservice-wizard2",
        "/manage-emailservice-wizard3", "/manage-emailservice-wizard4", "/manage-smartentry-finish",
        "/varedidadid-download-registrations-1", "/varedidadid-download-registrations-2",
        "/varedidadid-download-registrations-25", "/varedidadid-download-registrations-3",
        "/varedidadid-download-registrations-4"}},
  };
  std::vector<DonorRoute> routes;
  // Each path becomes a full row: the group with "/followup-calendar" and "/task-view" yields two
  // rows with the same title bar, height 30 and an empty navbar. The fields not given here keep
  // DonorRoute's defaults.
  for (const auto& g : groups)
    for (auto path : g.paths) routes.push_back({path, g.titlebar, g.height, g.navbar, g.saveTask});

  // The rows that differ from their group.
  routes.push_back({"/donor-view", "", 0, "", true, K::DonorView});
  // The frame values equal those of the first kNavbarNext mailing group; the kind alone keeps this
  // page out of it.
  routes.push_back({"/mailing-email", kTitleMailing, 30, kNavbarNext, true, K::MailingEmail});
  // Where a started mailing goes on: its letters, labels or envelopes.
  routes.push_back({"/mailing-edit-options", kTitleMailing, 30, kNavbarNext, true});
  routes.push_back({"/mailing-labels", kTitleMailing, 30, "mailing-navbar.htm", false});
  routes.push_back({"/mailing-envelopes", kTitleMailing, 30, "mailing-navbar.htm", false});
  // The navbar name stays empty in both rows, as in the plain setup group; what sets them apart is
  // the DoneNavbar kind.
  routes.push_back({"/manage-users", kTitleSetup, 30, "", true, K::DoneNavbar});
  routes.push_back({"/manage-roles", kTitleSetup, 30, "", true, K::DoneNavbar});
  routes.push_back({"/manage-database-import", kTitleSetup, 30, kNavbarNext, true, K::DatabaseImport});
  constexpr std::string_view kDupeTitle = "../donor/titlebar-standard-setup.htm";
  // K::Plain and the empty panel are spelled out only to reach the last flag, which these three
  // duplicate-search rows alone set. With the panel empty, Panel() still derives
  // "manage-find-dupe-donors-options.htm".
  routes.push_back({"/manage-find-dupe-donors-options", kDupeTitle, 30, kNavbarNext, false, K::Plain, {}, true});
  routes.push_back({"/manage-find-dupe-donors-results", kDupeTitle, 30, kNavbarNext, false, K::Plain, {}, true});
  routes.push_back({"/manage-merge-donors", kDupeTitle, 30, kNavbarNext, true, K::Plain, {}, true});
  // The panel is named because the path would give "import-online-donations.htm", while the page
  // to load is "import-donations.htm". The next row needs its own name for the same reason.
  routes.push_back({"/import-online-donations", "titlebar-standard-donation.htm", 30, kNavbarNext, true, K::Plain,
                    "import-donations.htm"});
  routes.push_back({"/import-online-donations-perform", "titlebar-standard-donation.htm", 30, kNavbarNext, true,
                    K::Plain, "import-donations-perform.htm"});
  routes.push_back({"/feedback", "", 0, "", true, K::Feedback});
  routes.push_back({"/email", "", 0, "", false, K::Email});
  return routes;
}

}  // namespace

// Without a panel of its own, a route's file follows from its path: "/task-view" loses the slash
// and becomes "task-view.htm". The path must not be empty, since substr(1) would then throw
// std::out_of_range.
std::string DonorRoute::Panel() const {
  // A named panel is returned as it stands, so it has to carry its ".htm" already.
  if (!panel.empty()) return std::string(panel);
  return std::string(path.substr(1)) + ".htm";
}

// The table is built on the first call and never changes afterwards, so references and pointers
// into it hold until the program's statics are destroyed.
const std::vector<DonorRoute>& DonorRoutes() {
  static const std::vector<DonorRoute> routes = BuildRoutes();
  return routes;
}

// The match is exact: case counts, the leading slash is required, and a query such as "?id=5" must
// be cut off beforehand. The result points into the shared table and is not the caller's to free.
const DonorRoute* FindDonorRoute(std::string_view path) {
  for (const auto& route : DonorRoutes())
    if (route.path == path) return &route;
  // An unlisted path is an ordinary outcome, so callers must test for null: "/fulledit-donor" has
  // a row, but "/fulledit-individual" ends here.
  return nullptr;
}


}  // namespace donors::module
