// What the schedule routines share: reading the dialog clipboard, the schedule's terms (the
// next payment, the last open payment, the difference), money rounded to cents, and booking a
// ledger row to a fund's accounts.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"
#include "ledger/Transaction.h"
#include "payments/Payment.h"

namespace donations::schedule::detail {

// The errors a user (or a page) can cause carry this code and reach the wizard's caller.
constexpr std::int32_t kCode = 1717;
[[noreturn]] void Refuse(const std::string& message);

com::Variant Clip(const com::Variant& clipboard, const char* key);
// The value as text in lower case (the choice values are compared so).
std::string ClipChoice(const com::Variant& clipboard, const char* key);
// True only for a value that converts to True; empty (never written) is false.
bool ClipTrue(const com::Variant& clipboard, const char* key);
// A currency value; empty is 0, anything else that is no amount is refused with `what` named.
com::Currency ClipMoney(const com::Variant& clipboard, const char* key, const char* what);

// The unpaid balance and the due date of an expected payment for it, refused unless the
// balance is above 0 and the date is a date.
com::Currency CheckedBalance(const com::Variant& clipboard);
com::Variant CheckedDueDate(const com::Variant& clipboard);

com::ComPtr<Payments> AllPayments(const com::Variant& clipboard);
com::ComPtr<Payment> NextPayment(const com::Variant& clipboard);
// allPayments.LastPayment(True, id of the next payment).
com::ComPtr<Payment> LastOpen(const Payments& all, const Payment& next);

inline com::Currency Money(const Payment& p, Payment::Field f) { return p.Get(f).RawCurrency(); }
inline void SetMoney(Payment& p, Payment::Field f, com::Currency v) { p.Set(f, com::Variant(v)); }
inline std::int32_t Whole(const Payment& p, Payment::Field f) { return p.Get(f).ToInt32(); }
// The next payment's actualAmount minus its ExpectedAmount.
com::Currency Difference(const Payment& next);

// A double rounded to two decimals, halves to the even cent, as currency.
com::Currency RoundToCents(double value);
// An amount times a share, in double.
double Times(com::Currency amount, double share);
inline double AsDouble(com::Currency c) { return static_cast<double>(c.scaled) / com::Currency::kScale; }

// Gives the row the accounts of `fund` for `donationType`, the fund's class and the fund
// (refused with a clear message when the fund has no accounts for that type).
void BookTo(Transaction& row, std::int32_t fund, std::int32_t donationType);
// A new ledger row booked so.
com::ComPtr<Transaction> NewRow(std::int32_t fund, std::int32_t donationType);
// The donation type whose accounts a payment of this payment type uses.
std::int32_t DonationTypeOf(const Payment& p);
// Removes every row after the first: stored ones are voided by the payment's save, so a
// payment re-booked as one amount keeps no second active row.
void KeepOnlyFirstRow(Transactions& rows);
Transaction& Row(Transactions& rows, std::int32_t position);  // from 1
void AddRow(Transactions& rows, const com::ComPtr<Transaction>& row);
com::Date Now();

}  // namespace donations::schedule::detail
