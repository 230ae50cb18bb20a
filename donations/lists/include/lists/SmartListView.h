// SmartListView ("Donations.SmartListView"): the donations module's answers to the smart list
// engine for rows of its two list types, "donations" (one row per payment) and "pledges" (one
// row per pledge): the row's action menu, the chosen and the default action, and the preview
// tab. Every member reads the host event being dispatched (App.Modules.Loader.CurrentEvent);
// the module's event dispatch calls them for the smart-list events with the module key. Only
// ShowActionMenu is on the automation interface; the other three are the module's, through
// ISmartListViewEvents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/implements.h"
#include "com/variant.h"
#include "ledger/SmartListViewEvents.h"

namespace donations {

// One entry of a list type's action menu.
struct ActionMenuEntry {
  std::int32_t id;
  const char* text;
  std::int32_t flags;   // 0 plain, 0x2000 bold, 0x800 separator
  const char* right;    // the operation that shows it and allows its action, "" for none
};

class SmartListView : public com::Implements<ISmartListViewEvents> {
 public:
  static constexpr std::int32_t kBold = 0x2000, kSeparator = 0x800;

  // "smartlist-showactionmenu": appends the list type's entries the user has the rights for.
  void ShowActionMenu(const com::Variant& moduleKey);
  // "smartlist-handleactionmenu": the chosen action of a donations or pledges row.
  void HandleActionMenu(const com::Variant& moduleKey) override;
  // "smartlist-handledefaultaction": "Show details" of the row.
  void HandleDefaultAction(const com::Variant& moduleKey) override;
  // "smartlist-previewtab-content": the summary tab of the selected row.
  void ShowPreviewTab(const com::Variant& moduleKey) override;

  // The entries of a list type ("donations" or "pledges"), empty for any other.
  static std::vector<ActionMenuEntry> MenuOf(const std::string& listType);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.SmartListView"; }

 private:
  void RunAction(const com::Variant& actionId);
};

}  // namespace donations
