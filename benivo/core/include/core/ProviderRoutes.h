// The provider module's route table: for each quorvane://provider/<path> the pages it loads
// (title bar with its height, task menu, panel, navigation bar) and the help key. Paths match
// exactly, letter case included. Rows with a condition (the wizard forms, the pre-sign-in
// choice) are marked and completed by the module.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace benivo {

struct ProviderRoute {
  enum class Kind {
    Plain,
    Signin,          // the page is chosen by the pre-sign-in step
    Signout,         // title bar, then the login frame flag is cleared, then the panel
    WizardChoice,    // panel and help key from the *Wizard fields when context=wizard
    ImportSource,    // the wizard task menu only when the session's import-start-type is "new"
  };
  std::string_view path;
  std::string_view titlebar;       // "" none
  std::int32_t titlebarHeight = 0;
  bool wizardTaskmenu = false;     // "new-database-wizard-taskmenu.htm"
  std::string_view panel;
  std::string_view navbar;         // "" none
  std::string_view helpKey;        // "" none
  bool saveTask = true;
  Kind kind = Kind::Plain;
  std::string_view wizardPanel = {};
  std::string_view wizardHelpKey = {};
};

const std::vector<ProviderRoute>& ProviderRoutes();
// The row of `path`, or null when no row matches.
const ProviderRoute* FindProviderRoute(std::string_view path);

inline constexpr std::string_view kWizardTaskmenu = "new-database-wizard-taskmenu.htm";

}  // namespace benivo
