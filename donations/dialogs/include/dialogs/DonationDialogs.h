// The donations module's own dialog controllers: the receipt dialogs (choosing the donations
// of a receipt mailing, clearing or reissuing a receipt, changing a receipt, the date range of
// a donor's gifts mailing), moving donations to another donor, editing an online-donation
// transaction, and customising the donation or pledge details page. Each is a table run by
// DialogController (ledger/DialogController.h).
#pragma once

#include "ledger/DialogController.h"

namespace donations {

// The record lock that only one user at a time holds while managing receipts.
inline constexpr const char* kReceiptsLockKey = "mailing";
inline constexpr std::int32_t kReceiptsLockRecord = 3;
inline constexpr const char* kReceiptsLockMessage =
    "Receipts may only be managed by one user at a time.  <<LOCKUSER>> is currently managing receipts.";

const DialogPlan& ReceiptMailingPlan();
const DialogPlan& ClearReceiptPlan();
const DialogPlan& DonorGiftsMailingPlan();
const DialogPlan& ChangeReceiptPlan();
const DialogPlan& TransferDonationPlan();
const DialogPlan& FGEditTransactionPlan();
const DialogPlan& CustDonationDtlPlan();

using DialogReceiptMailing = PlannedDialog<ReceiptMailingPlan>;
using DialogClearReceipt = PlannedDialog<ClearReceiptPlan>;
using DialogDonorGiftsMailing = PlannedDialog<DonorGiftsMailingPlan>;
using DialogChangeReceipt = PlannedDialog<ChangeReceiptPlan>;
using DialogTransferDonation = PlannedDialog<TransferDonationPlan>;
using DialogFGEditTransaction = PlannedDialog<FGEditTransactionPlan>;
using DialogCustDonationDtl = PlannedDialog<CustDonationDtlPlan>;

}  // namespace donations
