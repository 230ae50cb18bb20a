// The donor rows of smart lists: their action menu, the chosen and the default action, and the
// donor preview tabs. Every member reads the current host event's data; the module calls them
// for the smart-list events of donor lists.
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donors::module {

class SmartListView : public com::Object {
 public:
  void ShowActionMenu(const com::Variant& moduleKey);
  void HandleActionMenu(const com::Variant& moduleKey);
  void HandleDefaultAction(const com::Variant& moduleKey);
  void RunAction(const com::Variant& actionId);
  void ShowPreviewTab(const com::Variant& moduleKey);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorsModule.SmartListView"; }
};

}  // namespace donors::module
