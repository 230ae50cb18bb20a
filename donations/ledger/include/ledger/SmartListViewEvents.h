// The smart-list events the donations module hands its lists' view ("Donations.SmartListView")
// besides the row menu: the chosen action, the default action and the preview tab. They belong
// to the module, not to the view's automation interface, so no page or add-in reaches them by
// name; the module asks the view it made by its class name for this interface.
#pragma once

#include "com/guid.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations {

constexpr com::IID IID_ISmartListViewEvents = com::MakeGuid("4E2B7C91-6D3A-4F18-A5C0-9B1E3D7F2A64");

class ISmartListViewEvents : public com::IUnknown {
 public:
  static constexpr const com::IID& iid = IID_ISmartListViewEvents;
  // "smartlist-handleactionmenu": the chosen action of a donations or pledges row.
  virtual void HandleActionMenu(const com::Variant& moduleKey) = 0;
  // "smartlist-handledefaultaction": "Show details" of the row.
  virtual void HandleDefaultAction(const com::Variant& moduleKey) = 0;
  // "smartlist-previewtab-content": the summary tab of the selected row.
  virtual void ShowPreviewTab(const com::Variant& moduleKey) = 0;

 protected:
  ~ISmartListViewEvents() = default;
};

}  // namespace donations
