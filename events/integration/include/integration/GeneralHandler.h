// The general handler object: the host events that are about no one kind of record. Sign-in
// points the toolbar's Events button at the page the user prefers, brings the add-in's schema
// in and cleans up after deleted donors and codes; interactions of the group "Event" offer
// "View Event"; the start page gets the four events widgets, whose pages (in the add-in's folder)
// fill themselves when the start page asks and handle their own options.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "integration/Handler.h"

namespace events::integration {

struct EventsWidget {
  std::string_view key, element, title, page;  // page: a file of Cache/1033/Events/ in the add-in's folder
};

// The four widgets, in the order they are registered.
std::span<const EventsWidget> EventsWidgets();
// The "file://" address of the local file `path`, each part of the path percent-encoded.
std::string FileAddress(std::string_view path);
// A widget's content: a frame of the start page showing its page from the add-in's folder
// `addinPath` (ending with a separator), the address attribute-escaped.
std::string WidgetContent(const EventsWidget& widget, const std::string& addinPath);

// Told when the database holds a newer schema of the add-in than the add-in knows.
inline constexpr const char* kNewerSchemaMessage = "This Addin cannot work with this database.  Please contact Tessaly.";

class GeneralHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;
  // Buttons titled "events" open the events list when the user skips the overview, else the
  // overview.
  void UpdateToolbarButton();
  // The schema step, then the clean-ups (deleted donors, then orphaned references); an error
  // ends it and is shown, and a failed schema step ends it too.
  void InitializeAddin();

 private:
  void AddInteractionMenuItems(const com::Variant& Ev);
  void HandleInteractionCommand(const com::Variant& Ev);
  void LoadWidgets(bool content);
  void HandleWidgetOptions(bool isAction);
};

}  // namespace events::integration
