// The grants module's entry ("GrantsModule.Module", module name "grants"): the Grants button,
// the route table of its pages, the services object (App.Modules.grants) and the host events it
// answers (its security zone and the shared settings operation, the donors' smart-list criteria,
// the "Recent Grants" widget).
#pragma once

#include <string>

#include "grantsmodule/Services.h"
#include "modkit/UserModule.h"

namespace grants::module {

class Module : public modkit::UserModuleWith<Services> {
 public:
  Module();
  bool RunNavigate(const std::string& url) override;  // answers SaveTask
  void LoadSecurityZones();
  // The donors' smart-list criteria on a funder's grants, merged into the donors' builder schema
  // from the module's builder file of the document's dialect.
  void ModifySmartListTypes();
  // The donor lists' grant columns from the module's column file (one that does not parse is
  // reported and gives none).
  void AddSmartListColumns();
  // The "Recent Grants" box of the start page: offered (`content` false), or its page filled.
  void LoadWidgets(bool content);
  void HandleWidgetOptions(bool action);

 protected:
  void OnInitialize() override;
  void OnEvent(const std::string& key) override;

 private:
  com::ComPtr<com::IDispatch> button_;
};

}  // namespace grants::module
