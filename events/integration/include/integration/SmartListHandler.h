// The smart-list handler object. On "smartlist-modifytypes" it merges the add-in's builder files
// (cache/lists/ in its folder, one per dialect) into the donor and donation list types, and into
// the pledge type when that type carries a schema of its own, so that event fields and criteria
// are there to choose; on "smartlist-columns" it offers the event columns of donor, donation and
// pledge lists, all hidden until the user shows them. The add-in adds no list type of its own
// ("smartlist-loadtypes" does nothing); every other key is ignored.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "integration/Handler.h"
#include "kit/Registrations.h"

namespace events::integration {

using EventsListColumn = kit::ListColumn;

// The columns offered for the list type `listType` (exact case), in order; none for another.
std::span<const EventsListColumn> EventsListColumns(std::string_view listType);

// The builder file of `listType` ("donors" or "donations") for the open database's dialect,
// relative to the add-in's folder.
std::string_view EventsBuilderFile(std::string_view listType, bool sqlServer);

class SmartListHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;

 private:
  void AppendEventSchemas();
  void AddSmartListColumns(const com::Variant& Ev);
};

}  // namespace events::integration
