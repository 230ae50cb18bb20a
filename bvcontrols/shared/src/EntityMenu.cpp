// The record context menu (see EntityMenu.h).
#include "bvcontrols/EntityMenu.h"

#include <string>

#include "com/late.h"

namespace bvcontrols::modDonorControl {

namespace {

// Refills a late-bound menu object with the commands that suit one kind of record. BuildEntityMenu
// clears the menu and then appends items by entity type, leaving out those the application's
// Security object does not allow.
constexpr std::int32_t kPlain = 0, kDefault = 8192, kSeparator = 2048;

// Holds references to the caller's variants, so it must not outlive the call that created it.
struct MenuBuilder {
  com::Variant& menu;
  com::Variant& app;
  void Item(std::int32_t flags, const char* caption, std::int32_t id) {
    com::Call(menu, "AppendItem", flags, std::string(caption), id);
  }
  void Separator() { Item(kSeparator, "", 0); }
  // Asked at each use: rights can change while a page stays open.
  bool Allowed(const char* right) {
    const com::Variant answer = com::Call(com::Get(app, "Security"), "IsAllowed", std::string(right));
    // Accepts a true Boolean or a non-zero number. Any other kind of answer, such as text or an
    // empty value, counts as refused.
    return answer.IsBool() ? answer.RawBool() : (answer.IsNumber() && answer.ToDouble() != 0);
  }
};

}  // namespace

void BuildEntityMenu(com::Variant& menu, std::int16_t entityType, com::Variant& app) {
  MenuBuilder m{menu, app};
  // Clearing comes before the switch, so a type without commands gets an empty menu and not the
  // previous row's items.
  com::Call(menu, "Reset");
  switch (entityType) {
    case kEntityDonor:
      m.Item(kDefault, "Show details", 10);
      if (m.Allowed("donors/edit")) m.Item(kPlain, "Edit Donor", 11);
      if (m.Allowed("donors/delete")) m.Item(kPlain, "Delete Donor", 15);
      m.Separator();
      m.Item(kPlain, "Add Note", 24);
      m.Item(kPlain, "View Tasks", 25);
      if (m.Allowed("mailings/managelists")) m.Item(kPlain, "Add to Mailing List", 26);
      if (m.Allowed("donations/edit")) {
        m.Separator();
        m.Item(kPlain, "Add Donation", 20);
        m.Item(kPlain, "Add Pledge", 30);
      }
      return;
    case kEntityDonation:
    case kEntityPledge: {
      const bool gift = entityType == kEntityDonation;
      // The ids are offsets from this base: 210, 211 and 215 for a donation, 410, 411 and 415 for
      // a pledge. "View donor" has the same id, 213, for both.
      const std::int32_t base = gift ? 210 : 410;
      if (m.Allowed("donations/view")) m.Item(kDefault, "Show details", base);
      if (m.Allowed("donations/edit")) m.Item(kPlain, gift ? "Edit Donation" : "Edit Pledge", base + 1);
      if (m.Allowed("donations/delete")) m.Item(kPlain, gift ? "Delete Donation" : "Delete Pledge", base + 5);
      m.Separator();
      m.Item(kPlain, "View donor", 213);
      return;
    }
    default:
      return;  // no commands for other rows
  }
}

}  // namespace bvcontrols::modDonorControl
