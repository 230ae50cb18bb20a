// The settings handler object: on "settings-categories" the settings area's "Volunteers"
// category (links to the projects and skills pages and the settings centre) for a user who
// holds settings/volunteer.
#pragma once

#include <string>

#include "addin/Handler.h"

namespace volunteers::addin {

// The category's description: the sentence and its block of links.
std::string SettingsCategoryDescription();

class SettingHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;
  // Public on the handler's interface too, after EventHandler.
  void AddSettings();
  const com::DispatchTable& Table() const override;
};

}  // namespace volunteers::addin
