// The pledge schedule routines of the gift wizard: applying money received against a pledge to
// the pledge's schedule of expected payments, and saving that payment.
//
// Every routine takes the open dialog's clipboard (App.Shell.Dialog.ClipBoard, late-bound, read
// with Value(key)) and reaches the rest of the host through the module's application object
// (ledger/Host.h): App.Modules.Donation.Accounting for funds and ledger rows,
// App.Modules.Donor for the pledge's gift row and the mailing lists, App.Modules.Provider for
// history and custom fields, App.Document for the statements and the transaction.
//
// Terms: the schedule is "allPayments" (a Payments list); the next payment ("nextPayment") is
// the element of it that the money received is recorded on; an open payment is one not deleted
// and without a received date; the last open payment is allPayments.LastPayment(True, id of the
// next payment); the difference is the next payment's actualAmount minus its ExpectedAmount.
//
// The routines change the objects in memory; only SavePledgePayment writes, and it writes
// everything in one transaction.
#pragma once

#include "com/variant.h"

namespace donations::schedule {

// Whether the next payment is itself the last open payment (the wizard keeps the answer under
// "finalpayment"). Reads "allPayments", "nextPayment".
bool IsFinalPayment(const com::Variant& clipboard);

// True when the difference is at least the last open payment's expected amount (the wizard
// keeps the answer under "overpaymentexceedsfinal"). Reads "allPayments", "nextPayment".
bool OverpaymentExceedsFinal(const com::Variant& clipboard);

// Appends an expected payment for the unpaid balance: amount "unpaidbalance", date
// "createpaymentdate", the pledge's fund (its donor_gifts row; 0 when none), the next payment's
// payment type, and one "Pledge" ledger row of that amount. Reads "allPayments" (its GiftId),
// "nextPayment", "unpaidbalance", "createpaymentdate".
void AddBalancePayment(const com::Variant& clipboard);

// Takes `amount` off the last open payment (a negative amount adds to it) and re-books its
// pledge row; `succeeded` is false, and nothing changes, when the result would be below 0.
// Reads "allPayments", "nextPayment".
void AdjustLastPayment(const com::Variant& clipboard, com::Currency& amount, bool& succeeded);

// Carries out the user's choice for an over- or under-payment on the schedule in memory.
// Reads "allPayments", "nextPayment", "adjust", "adjustmore", "sFund",
// "donation-option-receiptedamount", "unpaidbalance" (and, through AddBalancePayment,
// "createpaymentdate"). Refuses (error 1717, schedule unchanged) working amounts that do not add
// up to the money received, a split over funds without split rows, and a spread of nothing.
void ApplyPledgePaymentChoice(const com::Variant& clipboard);

// Finishes a payment received against a pledge: applies the choice, then (unless "dont-save" is
// true) puts the payment on the thank-you list, sets its fund, creates the matching
// organisation's pledge, saves the schedule and tells the host the document changed — all
// writes in one transaction, rolled back on any error. Reads "allPayments", "nextPayment",
// "dont-save", "ackOption", "chkThankyou", "adjust", "sFund",
// "donation-option-matched-donorid", "donation-option-matched-amount", and what
// ApplyPledgePaymentChoice reads.
void SavePledgePayment(const com::Variant& clipboard);

}  // namespace donations::schedule
