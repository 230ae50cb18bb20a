// The route table of the provider module.
#include "core/ProviderRoutes.h"

namespace benivo {

namespace {

using K = ProviderRoute::Kind;
// Rows that name this bar get it loaded by RunRoute after their panel. A row with an empty navbar
// field loads none.
constexpr std::string_view kNext = "navbar-next.htm";

// Rows are filled by position, so a value in the wrong place can still compile: the first flag
// asks for the wizard's task menu, the second, after the help key, is saveTask. RunRoute skips an
// empty titlebar, navbar or help key, but an ordinary row's panel is loaded without a check, so it
// must name a page. For example, "/startpage" loads its titlebar with height 30 and then
// startpage.htm, and sets no help key.
std::vector<ProviderRoute> BuildRoutes() {
  // The special kinds leave RunRoute's common path. Signin returns early, which is why its row can
  // have an empty panel. WizardChoice takes the last two fields when the query's context is
  // "wizard" in any case: "/new-database" then shows wizard-new-database.htm with the key
  // new-db-wiz-new-db. ImportSource stays on the common path, but its task menu flag is replaced
  // by whether the session's import-start-type is "new".
  std::vector<ProviderRoute> r = {
      {"/firstuse", "", 0, false, "firstuse.htm", "", "firstuse-welcome"},
      {"/import-decide", "", 0, false, "import-decide.htm", "", ""},
      {"/import-source", "", 0, false, "import-source.htm", kNext, "", true, K::ImportSource},
      {"/import-source-preview", "", 0, false, "import-source-preview.htm", kNext, ""},
      {"/import-source-options", "", 0, false, "import-options.htm", kNext, ""},
      {"/import-source-options2", "", 0, false, "import-options2.htm", "", ""},
      {"/import-source-mapping", "", 0, false, "import-mapping.htm", kNext, ""},
      {"/import-help", "", 0, false, "import-help.htm", kNext, ""},
      {"/import-review", "", 0, false, "import-review.htm", kNext, ""},
      {"/import-preview", "", 0, false, "import-preview.htm", kNext, ""},
      {"/import-perform", "", 0, false, "import-perform.htm", kNext, ""},
      {"/import-smartimport1", "", 0, false, "import-smartimport1.htm", kNext, "", false},
      {"/import-smartimport2", "", 0, false, "import-smartimport2.htm", kNext, "", false},
      {"/import-smartimport3", "", 0, false, "import-smartimport3.htm", kNext, "", false},
      {"/import-smartimport4", "", 0, false, "import-smartimport4.htm", kNext, "", false},
      {"/import-smartimport25", "", 0, false, "import-smartimport25.htm", kNext, "", false},
      {"/signin", "", 0, false, "", "", "", true, K::Signin},
      {"/signout", "titlebar.htm", 0, false, "signout.htm", "", "", true, K::Signout},
      {"/updates", "", 0, false, "updates.htm", "", "firstuse-updates"},
      {"/get-identity", "", 0, false, "get-identity.htm", "", "firstuse-identity"},
      {"/get-data", "", 0, false, "get-data.htm", "", "firstuse-database"},
      {"/database-invalid", "", 0, false, "database-invalid.htm", "", "database-invalid"},
      {"/identity-manager", "", 0, false, "identity-manager.htm", "", ""},
      {"/choose-database", "", 0, false, "choose-database.htm", "", "choose-db-choose-db", true, K::WizardChoice,
       "wizard-choose-database.htm", "choose-db-wiz-choose-db"},
      {"/choose-username", "", 0, false, "choose-username.htm", "", ""},
      {"/set-identity", "", 0, false, "set-identity.htm", "", ""},
      {"/startpage", "titlebar-standard-home.htm", 30, false, "startpage.htm", "", ""},
      {"/new-database", "", 0, false, "new-database.htm", "", "new-db-new-db", true, K::WizardChoice,
       "wizard-new-database.htm", "new-db-wiz-new-db"},
      {"/new-database-wizard-contact", "", 0, true, "new-database-wizard-contact.htm", "", "new-db-wiz-contact"},
      {"/new-database-wizard-orginfo", "", 0, true, "new-database-wizard-orginfo.htm", "", "new-db-wiz-orginfo"},
      {"/new-database-wizard-start", "", 0, true, "new-database-wizard-start.htm", "", "new-db-wiz-start"},
      {"/new-database-wizard-defaults", "", 0, true, "new-database-wizard-defaults.htm", "", "new-db-wiz-defaults"},
      {"/new-database-wizard-protect", "", 0, true, "new-database-wizard-protect.htm", "", "new-db-wiz-protect"},
      {"/new-database-wizard-yourdata", "", 0, true, "new-database-wizard-yourdata.htm", "", "new-db-wiz-yourdata"},
      {"/new-database-wizard-protect-password", "", 0, true, "new-database-wizard-protect-password.htm", "",
       "new-db-wiz-protect-password"},
      {"/new-database-wizard-finish", "", 0, true, "new-database-wizard-finish.htm", "", "new-db-wiz-finish"},
      {"/new-database-instructions", "", 0, false, "new-database-instructions.htm", "", "new-db-instructions"},
      {"/manage-social", "titlebar-standard-setup.htm", 30, false, "manage-social.htm", "", ""},
      {"/manage-facebook", "titlebar-standard-setup.htm", 30, false, "manage-facebook.htm", "", ""},
      {"/manage-google", "titlebar-standard-setup.htm", 30, false, "manage-google.htm", "", ""},
      {"/manage-outlook", "titlebar-standard-setup.htm", 30, false, "manage-outlook.htm", "", ""},
      {"/manage-windowslive", "titlebar-standard-setup.htm", 30, false, "manage-windowslive.htm", "", ""},
      {"/manage-twitter", "titlebar-standard-setup.htm", 30, false, "manage-twitter.htm", "", ""},
      {"/manage-linkedin", "titlebar-standard-setup.htm", 30, false, "manage-linkedin.htm", "", ""},
      {"/upsize-database", "titlebar-standard-setup.htm", 30, false, "upsize-database.htm", "", ""},
  };
  return r;
}

}  // namespace

// The table is built on the first call and is constant from then on, so references and pointers to
// its rows stay valid while the program runs.
const std::vector<ProviderRoute>& ProviderRoutes() {
  static const std::vector<ProviderRoute> routes = BuildRoutes();
  return routes;
}

// The whole path must match, case included: "/import-source" does not catch
// "/import-source-preview", and "/Signin" finds nothing. If two rows shared a path, the first
// would win.
const ProviderRoute* FindProviderRoute(std::string_view path) {
  // The loop variable has to be a reference, since its address is returned; a copy would be gone
  // when the function ends.
  for (const auto& route : ProviderRoutes())
    if (route.path == path) return &route;
  // For an unknown path RunRoute loads no page, and RunNavigate returns its initial true.
  return nullptr;
}

}  // namespace benivo
