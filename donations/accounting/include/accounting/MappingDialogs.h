// The four mapping and import dialog controllers of the accounting export, each a table for the
// module's dialog controller: the module's accounts or classes, mapped and unmapped, for linking
// them to the package's, and the package's accounts or classes that can be added to the module.
// The page of the account mapping is its instructions until the first mapping is completed.
#pragma once

#include "com/dispatch.h"
#include "ledger/DialogController.h"

namespace donations::accounting {

const DialogPlan& MapAccountsToQBPlan();
const DialogPlan& AddQBAccountsPlan();
const DialogPlan& MapClassesToQBPlan();
const DialogPlan& AddQBClassesPlan();

// A mapping or import controller: `Load` given no cookie shows its page under the restore
// point "subdialog"; a cookie passed, even an empty one, names the restore point as given.
template <const DialogPlan& (*Plan)()>
class MappingDialog : public PlannedDialog<Plan> {
 public:
  com::Variant Load(const com::Variant& Cookie) {
    return DialogController::Load(Cookie.Deref().IsMissing() ? com::Variant("subdialog") : Cookie);
  }

  const com::DispatchTable& Table() const override {
    static const com::DispatchTable table = [this] {
      const com::DispatchTable& base = DialogController::Table();
      com::DISPID load = com::kAutoDispId;
      base.IdOfName("Load", load);
      // Load keeps its number, so the fields stay numbered around Create and Load.
      return com::DispatchTable::Build<MappingDialog>(Plan().className)
          .Method("Load", &MappingDialog::Load, load)
          .Inherit(base)
          .Done();
    }();
    return table;
  }
};

using DialogMapAccountsToQB = MappingDialog<MapAccountsToQBPlan>;
using DialogAddQBAccounts = MappingDialog<AddQBAccountsPlan>;
using DialogMapClassesToQB = MappingDialog<MapClassesToQBPlan>;
using DialogAddQBClasses = MappingDialog<AddQBClassesPlan>;

}  // namespace donations::accounting
