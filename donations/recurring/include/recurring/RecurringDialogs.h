// The recurring profile dialog controllers: editing a profile, choosing one of a donor's
// profiles (also a step of the gift wizard), deleting a profile and customising the profile
// details page. Each is a table run by DialogController (ledger/DialogController.h).
#pragma once

#include "ledger/DialogController.h"

namespace donations {

const DialogPlan& EditRecurringPlan();
const DialogPlan& SelectRecurringPlan();
const DialogPlan& DeleteRecurringPlan();
const DialogPlan& CustRecurringDtlPlan();

using DialogEditRecurring = PlannedDialog<EditRecurringPlan>;
using DialogSelectRecurring = PlannedDialog<SelectRecurringPlan>;
using DialogDeleteRecurring = PlannedDialog<DeleteRecurringPlan>;
using DialogCustRecurringDtl = PlannedDialog<CustRecurringDtlPlan>;

}  // namespace donations
