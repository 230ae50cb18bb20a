// The scripts of one of the module's route pages as the program runs them, for the headless page
// tests: the page's own and the ones it includes, the core's provider.js and the donations'
// donation.js and the donors' mailing-start.js read from their folders, the rest beside the page. Header-only.
#pragma once

#include <filesystem>
#include <string>

#include "testing/page_scripts.h"

namespace donations::module {

inline std::string ScriptsOf(const std::string& page) {
  return testing_support::PageScripts(
      std::filesystem::path(BV_DONATION_PAGES) / page,
      {{"../provider/provider.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js"},
       {"donation.js", std::filesystem::path(BV_LEDGER_PAGES_DIR) / "donation.js"},
       {"../donor/mailing-start.js", std::filesystem::path(BV_DONOR_PAGES_DIR) / "mailing-start.js"}});
}

}  // namespace donations::module
