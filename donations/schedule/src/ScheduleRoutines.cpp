// The schedule routines the wizard's flow and the apply step call: the two decision values,
// the expected payment for an unpaid balance and the move of an amount onto or off the last
// open payment. They change the objects in memory only.
#include "Schedule.h"
#include "com/late.h"
#include "ledger/Host.h"
#include "schedule/PledgeSchedule.h"

namespace donations::schedule {

using namespace detail;

bool IsFinalPayment(const com::Variant& clipboard) {
  com::ComPtr<Payment> next = NextPayment(clipboard);
  return LastOpen(*AllPayments(clipboard), *next)->id() == next->id();
}

bool OverpaymentExceedsFinal(const com::Variant& clipboard) {
  com::ComPtr<Payment> next = NextPayment(clipboard);
  com::ComPtr<Payment> last = LastOpen(*AllPayments(clipboard), *next);
  return Difference(*next) >= Money(*last, Payment::kExpectedAmount);
}

void AddBalancePayment(const com::Variant& clipboard) {
  com::ComPtr<Payments> all = AllPayments(clipboard);
  com::ComPtr<Payment> next = NextPayment(clipboard);
  const com::Currency balance = CheckedBalance(clipboard);
  const com::Variant due = CheckedDueDate(clipboard);
  // The pledge's own fund, from its gift row through the donors module. A pledge not stored
  // yet (the new-pledge path) has no row: the payment being received names the fund then, as a
  // fund 0 has no accounts to book to and its ledger row could not be made.
  std::int32_t fund = 0;
  bool stored = false;
  {
    com::Variant rs;
    const com::Variant opened =
        com::Call(host::Module("Donor"), "GetEditableRecordset", std::string("gifts"), com::Ref(rs), all->GiftId());
    if ((opened.IsEmpty() || opened.ToBool()) && rs.IsObject() && !rs.IsNothing()) {
      if (!com::Get(rs, "EOF").ToBool()) {
        stored = true;
        const com::Variant v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::string("FKFund")), "Value");
        if (host::Present(v)) fund = v.ToInt32();
      }
      com::Call(rs, "Close");
    }
  }
  if (!stored) fund = Whole(*next, Payment::kFKFund);
  com::ComPtr<Transaction> row = NewRow(fund, 4);
  com::ComPtr<Payment> added = all->AddPayment(com::Variant::Missing());
  added->SetHistoryRecord(com::Variant(true));
  SetMoney(*added, Payment::kExpectedAmount, balance);
  added->SetExpectedDate(due);
  added->Set(Payment::kFKFund, com::Variant(fund));
  added->Set(Payment::kTypeId, next->Get(Payment::kTypeId));
  // The payment has no id before it is saved; its save gives the row one.
  row->SetIsPledgePayment(true);
  row->SetAction("Pledge");
  row->SetAmount(balance);
  AddRow(*added->GetTransactions(), row);
}

void AdjustLastPayment(const com::Variant& clipboard, com::Currency& amount, bool& succeeded) {
  com::ComPtr<Payment> next = NextPayment(clipboard);
  com::ComPtr<Payment> last = LastOpen(*AllPayments(clipboard), *next);
  const com::Currency result{Money(*last, Payment::kExpectedAmount).scaled - amount.scaled};
  if (result.scaled < 0) {
    succeeded = false;
    return;
  }
  const std::int32_t fund = Whole(*last, Payment::kFKFund);
  Transactions& rows = *last->GetTransactions();
  if (rows.Count() > 0) {
    Transaction& first = Row(rows, 1);
    BookTo(first, fund, 4);
    first.SetAmount(result);
    // A further pledge row would go on booking its own amount beside the new expected amount.
    KeepOnlyFirstRow(rows);
  } else {
    com::ComPtr<Transaction> row = NewRow(fund, 4);
    row->SetPaymentId(last->id());
    row->SetTransactionDate(Now());
    row->SetIsPledgePayment(true);
    row->SetAction("Pledge");
    row->SetAmount(result);
    AddRow(rows, row);
  }
  SetMoney(*last, Payment::kExpectedAmount, result);
  last->SetHistoryRecord(com::Variant(true));
  succeeded = true;
}

}  // namespace donations::schedule
