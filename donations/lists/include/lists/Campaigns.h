// Campaigns ("Donations.Campaigns"): the campaign code table (donor_campaigns) as the campaigns
// settings page reads and writes it, and the gift sources (appeals) a new gift's default is
// chosen from. One statement a call, values through the SQL literal helper; writing needs
// "settings/customize".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations {

class Campaigns : public com::Object {
 public:
  // Rows as one flat array of six values each: id, name, goal, budgeted expenses, actual
  // expenses, visible; in the table's order, then by name.
  static constexpr int kCampaignColumns = 6;
  com::Variant List();
  // Stores a new campaign (`id` 0) or the campaign `id` and answers its id. A blank name, a name
  // another campaign has and an amount below zero are refused with their message (1717).
  std::int32_t Save(std::int32_t id, const std::string& name, const com::Variant& goal, const com::Variant& budgeted,
                    const com::Variant& actual, bool visible);
  // Removes the campaign `id`; one that gifts or recurring profiles name is refused (1717).
  void Delete(std::int32_t id);
  // The gift sources as one flat array of two values each: id, name; in order, the visible ones
  // only unless `includeHidden` (a stored gift may name one that is hidden now).
  com::Variant GiftSources(const std::optional<bool>& includeHidden);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Campaigns"; }
};

}  // namespace donations
