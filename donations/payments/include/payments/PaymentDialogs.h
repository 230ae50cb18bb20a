// The payment dialog controllers: soft credits, a payment's funds, matching gifts, payment
// types, honorariums with their notify lists, the honor-list choice and campaigns. Each is a
// table run by DialogController (ledger/DialogController.h).
#pragma once

#include "ledger/DialogController.h"

namespace donations {

const DialogSpec& EditPaymentCreditSpec();
const DialogSpec& ConfirmPayCreditSpec();
const DialogSpec& EditPaymentFundsSpec();
const DialogSpec& EditMatchSpec();
const DialogSpec& DeleteMatchSpec();
const DialogSpec& EditPaymentTypeSpec();
const DialogSpec& EditHonorariumSpec();
const DialogSpec& SelectHonorListSpec();
const DialogSpec& EditCampaignSpec();

using DialogEditPaymentCredit = SpecDialog<EditPaymentCreditSpec>;
using DialogConfirmPayCredit = SpecDialog<ConfirmPayCreditSpec>;
using DialogEditPaymentFunds = SpecDialog<EditPaymentFundsSpec>;
using DialogEditMatch = SpecDialog<EditMatchSpec>;
using DialogDeleteMatch = SpecDialog<DeleteMatchSpec>;
using DialogEditPaymentType = SpecDialog<EditPaymentTypeSpec>;
using DialogEditHonorarium = SpecDialog<EditHonorariumSpec>;
using DialogSelectHonorList = SpecDialog<SelectHonorListSpec>;
using DialogEditCampaign = SpecDialog<EditCampaignSpec>;

}  // namespace donations
