// The smart-list handler object: on "smartlist-modifytypes" it appends the add-in's builder file
// (cache/lists/builder-donors[-sql].xml in its folder, the open database's dialect) to the donor
// list type — the criteria group "Volunteers" with "volunteer-skills" and the fields of the
// volunteer columns; on "smartlist-columns" it offers a donor list's 21 volunteer columns, hidden;
// on "smartlist-updates" it registers the batch update that adds volunteer profiles for a donor
// list (`kProfilesUpdateKey`, its page the add-in's own), once: the batch-update page raises the
// event each time it opens. "smartlist-loadtypes", "smartlist-schema" and other keys do nothing.
#pragma once

#include <span>
#include <string_view>

#include "addin/Handler.h"
#include "kit/Registrations.h"

namespace volunteers::addin {

// The columns of a donor list, in order.
std::span<const events::kit::ListColumn> VolunteerListColumns();

inline constexpr const char* kProfilesUpdateKey = "volunteers-add-volunteer-profile";

// The builder file for the open database's dialect, relative to the add-in's folder.
std::string_view VolunteerBuilderFile(bool sqlServer);

class SmartListHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;

 private:
  static void AddProfilesUpdate();
};

}  // namespace volunteers::addin
