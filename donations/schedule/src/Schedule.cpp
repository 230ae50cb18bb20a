// The schedule routines' shared helpers (see Schedule.h).
#include "Schedule.h"

#include <cfenv>
#include <cmath>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "ledger/AccountingManage.h"
#include "procedures/clock.h"

namespace donations::schedule::detail {

// Callers count on this not returning: AllPayments, NextPayment and Row use their pointer straight
// after the test, and the catch block of ClipMoney ends without a value.
void Refuse(const std::string& message) { com::Raise(kCode, "DonationWizard", message); }

com::Variant Clip(const com::Variant& clipboard, const char* key) {
  return com::Get(clipboard, "Value", std::string(key)).Deref();
}

// Empty and Null both read as "". Lower case makes "LESS1" the same choice as "less1", but blanks
// are kept, so " more4 " matches none.
std::string ClipChoice(const com::Variant& clipboard, const char* key) {
  const com::Variant v = Clip(clipboard, key);
  if (v.IsEmpty() || v.IsNull()) return {};
  return com::ToLower(v.ToString());
}

bool ClipTrue(const com::Variant& clipboard, const char* key) {
  const com::Variant v = Clip(clipboard, key);
  if (v.IsEmpty() || v.IsNull() || (v.IsString() && v.RawString().empty())) return false;
  return v.ToBool();
}

// Null and "" count as 0 too. Text such as "fifty" for the unpaid balance ends in the refusal,
// which quotes it back to the user.
com::Currency ClipMoney(const com::Variant& clipboard, const char* key, const char* what) {
  const com::Variant v = Clip(clipboard, key);
  if (v.IsEmpty() || v.IsNull() || (v.IsString() && v.RawString().empty())) return {};
  try {
    return v.ToCurrency();
  } catch (const com::ComError&) {
    Refuse(std::string("The ") + what + " \"" + v.ToString() + "\" is not an amount.");
  }
}

com::Currency CheckedBalance(const com::Variant& clipboard) {
  const com::Currency balance = ClipMoney(clipboard, "unpaidbalance", "unpaid balance");
  // A blank balance arrives here as 0, so this one test refuses blank, zero and negative balances
  // alike.
  if (balance.scaled <= 0) Refuse("There is no unpaid balance to schedule as a new expected payment.");
  return balance;
}

com::Variant CheckedDueDate(const com::Variant& clipboard) {
  const com::Variant due = Clip(clipboard, "createpaymentdate");
  // Day 0 stands for no usable date: a blank, a Null and text such as "soon" leave it at 0, and
  // the test below turns them into one refusal. A time without a day, such as noon at 0.5, falls
  // under it too.
  double day = 0;
  try {
    if (!due.IsEmpty() && !due.IsNull() && !(due.IsString() && due.RawString().empty())) day = due.ToDate().days;
  } catch (const com::ComError&) {
    day = 0;
  }
  if (day < 1) Refuse("The new expected payment needs a date it is expected on.");
  return com::Variant(com::Date{day});
}

com::ComPtr<Payments> AllPayments(const com::Variant& clipboard) {
  const com::Variant v = Clip(clipboard, "allPayments");
  auto* all = v.IsObject() && !v.IsNothing() ? dynamic_cast<Payments*>(v.RawDispatch()) : nullptr;
  if (!all) Refuse("The pledge's schedule of payments is missing; the payment cannot be applied.");
  return com::ComPtr<Payments>(all);
}

com::ComPtr<Payment> NextPayment(const com::Variant& clipboard) {
  Payment* next = AsPayment(Clip(clipboard, "nextPayment"));
  if (!next) Refuse("The payment being received is missing; the payment cannot be applied.");
  return com::ComPtr<Payment>(next);
}

// When the other payments are all received this gives `next` itself, which IsFinalPayment detects
// by comparing ids.
com::ComPtr<Payment> LastOpen(const Payments& all, const Payment& next) {
  return all.LastPayment(com::Variant(true), com::Variant(next.id()));
}

// Positive for an excess, negative for a shortfall: 80 received on 100 expected gives -20. With
// that sign AdjustLastPayment, which subtracts, raises a last payment of 100 to 120.
com::Currency Difference(const Payment& next) {
  return com::Currency{Money(next, Payment::kActualAmount).scaled - Money(next, Payment::kExpectedAmount).scaled};
}

// 2.125 is 212.5 cents and becomes 2.12, while 2.375 is 237.5 cents and becomes 2.38.
com::Currency RoundToCents(double value) {
  // nearbyint rounds halves to even in the default rounding mode, which is set here so a
  // caller's mode cannot change the cents.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double cents = std::nearbyint(value * 100.0);
  std::fesetround(mode);
  return com::Currency{static_cast<std::int64_t>(cents) * (com::Currency::kScale / 100)};
}

double Times(com::Currency amount, double share) { return AsDouble(amount) * share; }

com::ComPtr<Transaction> NewRow(std::int32_t fund, std::int32_t donationType) {
  return com::MakeObject<AccountingManage>()->GetNewTransaction(com::Variant(fund), com::Variant(donationType));
}

// Accounts, class and fund are copied from a throwaway row. The amount, action, date and id of
// `row` stay, so a stored row is re-booked in place rather than replaced.
void BookTo(Transaction& row, std::int32_t fund, std::int32_t donationType) {
  com::ComPtr<Transaction> booked = NewRow(fund, donationType);
  row.SetAccounts(com::ComPtr<Account>(booked->CreditAccount()), com::ComPtr<Account>(booked->DebitAccount()));
  row.SetClassId(booked->ClassId());
  row.SetFundId(fund);
}

std::int32_t DonationTypeOf(const Payment& p) {
  return com::MakeObject<AccountingManage>()->GetPaymentSubTypeType(Whole(p, Payment::kTypeId)).ToInt32();
}

// Rows go from the end, so the first keeps its position; a list of none or one is left as it is.
void KeepOnlyFirstRow(Transactions& rows) {
  while (rows.Count() > 1) rows.Remove(static_cast<std::int16_t>(rows.Count()));
}

Transaction& Row(Transactions& rows, std::int32_t position) {
  Transaction* t = AsTransaction(rows.Item(static_cast<std::int16_t>(position)));
  if (!t) Refuse("A ledger row of the payment is not a ledger row.");
  return *t;
}

void AddRow(Transactions& rows, const com::ComPtr<Transaction>& row) {
  com::Variant key = com::Variant::Missing();
  rows.Add(com::Variant(row), key);
}

com::Date Now() { return com::Date{benivo::clock::Now()}; }

}  // namespace donations::schedule::detail
