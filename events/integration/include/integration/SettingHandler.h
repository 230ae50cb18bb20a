// The settings handler object. On "settings-categories" it adds the settings area's "Events"
// category, with links to the events list pages, for a user who holds settings/events. On
// "attribute-delete" (a fund, campaign, appeal or assignee of the donor database was deleted)
// it resets the events, activities and tasks that referred to it (integration/CodeReferences.h).
#pragma once

#include <string>

#include "integration/Handler.h"

namespace events::integration {

// The category's description: the sentence and its block of links.
std::string SettingsCategoryDescription();

class SettingHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;
  void AddSettings();
  void DeleteAttribute(const com::Variant& Ev);

  // EventHandler, AddSettings, DeleteAttribute, in this order.
  const com::DispatchTable& Table() const override;
};

}  // namespace events::integration
