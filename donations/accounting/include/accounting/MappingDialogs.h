// The four mapping and import dialog controllers of the accounting export, each a table for the
// module's dialog controller: the module's accounts or classes, mapped and unmapped, for linking
// them to the package's, and the package's accounts or classes that can be added to the module.
// The page of the account mapping is its instructions until the first mapping is completed; each
// `Load` given no cookie shows its page under the restore point "subdialog".
#pragma once

#include "ledger/DialogController.h"

namespace donations::accounting {

const DialogPlan& MapAccountsToQBPlan();
const DialogPlan& AddQBAccountsPlan();
const DialogPlan& MapClassesToQBPlan();
const DialogPlan& AddQBClassesPlan();

using DialogMapAccountsToQB = PlannedDialog<MapAccountsToQBPlan>;
using DialogAddQBAccounts = PlannedDialog<AddQBAccountsPlan>;
using DialogMapClassesToQB = PlannedDialog<MapClassesToQBPlan>;
using DialogAddQBClasses = PlannedDialog<AddQBClassesPlan>;

}  // namespace donations::accounting
