// The payment dialog controllers: soft credits, a payment's funds, matching gifts, payment
// types, honorariums with their notify lists, the honor-list choice and campaigns. Each is a
// table run by DialogController (ledger/DialogController.h).
#pragma once

#include "ledger/DialogController.h"

namespace donations {

const DialogPlan& EditPaymentCreditPlan();
const DialogPlan& ConfirmPayCreditPlan();
const DialogPlan& EditPaymentFundsPlan();
const DialogPlan& EditMatchPlan();
const DialogPlan& DeleteMatchPlan();
const DialogPlan& EditPaymentTypePlan();
const DialogPlan& EditHonorariumPlan();
const DialogPlan& SelectHonorListPlan();
const DialogPlan& EditCampaignPlan();

using DialogEditPaymentCredit = PlannedDialog<EditPaymentCreditPlan>;
using DialogConfirmPayCredit = PlannedDialog<ConfirmPayCreditPlan>;
using DialogEditPaymentFunds = PlannedDialog<EditPaymentFundsPlan>;
using DialogEditMatch = PlannedDialog<EditMatchPlan>;
using DialogDeleteMatch = PlannedDialog<DeleteMatchPlan>;
using DialogEditPaymentType = PlannedDialog<EditPaymentTypePlan>;
using DialogEditHonorarium = PlannedDialog<EditHonorariumPlan>;
using DialogSelectHonorList = PlannedDialog<SelectHonorListPlan>;
using DialogEditCampaign = PlannedDialog<EditCampaignPlan>;

}  // namespace donations
