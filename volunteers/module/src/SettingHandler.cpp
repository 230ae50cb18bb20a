// The settings category (see addin/SettingHandler.h).
#include "addin/SettingHandler.h"

#include "com/late.h"
#include "kit/AddinAnswers.h"

namespace volunteers::addin {

// The links are joined with " | " first, and the whole string then goes through SeparatedLinks.
std::string SettingsCategoryDescription() {
  // Inner and outer quotes must differ in each link. The first two put the attribute in double
  // quotes and the address in single ones, the third the other way round; the same quote for both
  // would end the attribute early.
  const std::string links =
      "<a href=\"javascript:App.Shell.Navigate('quorvane://volunteer/manage-projects');\">Add volunteer projects</a> | "
      "<a href=\"javascript:App.Shell.Navigate('quorvane://volunteer/manage-skills');\">Manage volunteer & job "
      "skills</a> | <a href='javascript:App.Shell.Navigate(\"quorvane://volunteer/manage-volunteer-center\");' "
      "style='color:#444;'>More</a>";
  return "Manage settings for the Benivo Volunteers Addin.<div class='links'>" + events::kit::SeparatedLinks(links) +
         "</div>";
}

void SettingHandler::EventHandler(com::Variant& Ev) {
  if (com::Get(Ev.Deref(), "Key").ToString() == "settings-categories") AddSettings();
}

// The event handler calls this, and the table below also publishes it by name, so it can run
// without an event.
void SettingHandler::AddSettings() {
  events::kit::AddSettingsCategory({.operation = "settings/volunteer",
                                    .key = "benivo-volunteers",
                                    .title = "Volunteers",
                                    .description = SettingsCategoryDescription(),
                                    .script = "App.Shell.Navigate(\"quorvane://volunteer/manage-volunteer-center\")"});
}

// The table is built on the first call and then shared by all instances, which works because it
// holds only names and member pointers and no state of one object.
const com::DispatchTable& SettingHandler::Table() const {
  static const auto table = com::DispatchTable::Build<SettingHandler>("SettingHandler")
                                .Method("EventHandler", &SettingHandler::EventHandler)
                                .Method("AddSettings", &SettingHandler::AddSettings)
                                .Done();
  return table;
}

}  // namespace volunteers::addin
