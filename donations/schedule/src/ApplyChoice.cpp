// Carrying out the user's choice for money received against a pledge on the schedule in memory:
// the next payment's expected amount, the spread of the money over the expected payments it
// covers (with their ledger rows, one per fund when the money is split over funds, and their
// share of the receipted amount), the merge of covered payments into the next payment, and the
// second choice for the balance left unpaid. Nothing is written to the database here.
//
// Everything a page can get wrong is checked before the first change, so a refused choice
// leaves the schedule as it was: the working amounts must add up to the money received, a
// split over funds must have rows that add up to it too, and a spread needs money to spread.
// The money received is booked on the next payment's ledger rows ("Pledge Payment") whatever
// the choice, so the ledger always holds what was received.
#include <string>
#include <vector>

#include "Schedule.h"
#include "com/error.h"
#include "ledger/MoneyText.h"
#include "schedule/PledgeSchedule.h"

namespace donations::schedule {

using namespace detail;

namespace {

enum class Choice { None, Received, ReceivedAndBalance, Spread, Merge, MoveToLast };

Choice ChoiceOf(const std::string& v) {
  if (v == "less1" || v == "more1") return Choice::Received;
  if (v == "less2") return Choice::ReceivedAndBalance;
  if (v == "more2") return Choice::Spread;
  if (v == "more3") return Choice::Merge;
  if (v == "less3" || v == "more4") return Choice::MoveToLast;
  return Choice::None;
}

bool Covered(const Payment& p) { return !p.Deleted() && Money(p, Payment::kWorkingAmount).scaled > 0; }

// One fund of the split: what the next payment's rows give it, its share of the money and
// what has been given of it to the other covered payments. Rows of one fund count together,
// so no fund's remainder is lost to a second row of the same fund.
struct FundShare {
  std::int32_t fund;
  com::Currency amount;
  double share;
  com::Currency allocated;
};

std::vector<FundShare> SharesOf(Payment& next, com::Currency received) {
  std::vector<FundShare> shares;
  Transactions& rows = *next.GetTransactions();
  for (std::int32_t i = 1; i <= rows.Count(); ++i) {
    const Transaction& row = Row(rows, i);
    FundShare* held = nullptr;
    for (FundShare& s : shares)
      if (s.fund == row.FundId()) held = &s;
    if (held) held->amount.scaled += row.Amount().scaled;
    else shares.push_back({row.FundId(), row.Amount(), 0, {}});
  }
  for (FundShare& s : shares) s.share = received.scaled == 0 ? 0 : AsDouble(s.amount) / AsDouble(received);
  return shares;
}

std::int32_t FundNumber(const std::string& text) {
  try {
    return com::Variant(text).ChangeType(com::VT_I4).ToInt32();
  } catch (const com::ComError&) {
    Refuse("The fund \"" + text + "\" of the payment is not a fund.");
  }
}

// The payment details of the next payment, onto a covered expected payment.
void CopyDetails(Payment& to, const Payment& from) {
  to.SetActualDate(from.ActualDate());
  for (Payment::Field f :
       {Payment::kAcknowledged, Payment::kAcknowledgedDate, Payment::kAppraiserAddress, Payment::kAppraiserCity,
        Payment::kAppraiserName, Payment::kAppraiserState, Payment::kAppraiserZip})
    to.Set(f, from.Get(f));
  to.SetCheckDate(from.checkDate());
  to.Set(Payment::kCheckNumber, from.Get(Payment::kCheckNumber));
  to.SetCardNumber(from.CardNumber());
  for (Payment::Field f :
       {Payment::kCreditBillingAddress, Payment::kCreditBillingCity, Payment::kCreditBillingState,
        Payment::kCreditBillingZip, Payment::kCreditExpiresMonth, Payment::kCreditExpiresYear,
        Payment::kCreditNameOnCard, Payment::kCreditTypeId, Payment::kDescription, Payment::kEquipmentCondition,
        Payment::kEquipmentManufacturer, Payment::kEquipmentModel, Payment::kEquipmentSerialNumber, Payment::kTypeId,
        Payment::kFKFund, Payment::kFKreceiptGroup, Payment::kHowAcknowledged, Payment::kMailingList, Payment::kReceipt,
        Payment::kFKRecurringProfileId, Payment::kTransactionId})
    to.Set(f, from.Get(f));
}

void MarkReceived(Transaction& row) {
  row.SetTransactionDate(Now());
  row.SetIsPledgePayment(true);
  row.SetAction("Pledge Payment");
}

// One fund: the payment's first row becomes the money received on it, booked to the fund's
// accounts for the payment's donation type; any further row is voided.
void BookReceived(Payment& p, std::int32_t fund, std::int32_t type) {
  Transactions& rows = *p.GetTransactions();
  const com::Currency amount = Money(p, Payment::kActualAmount);
  if (rows.Count() > 0) {
    Transaction& first = Row(rows, 1);
    BookTo(first, fund, type);
    MarkReceived(first);
    first.SetAmount(amount);
    KeepOnlyFirstRow(rows);
  } else {
    com::ComPtr<Transaction> row = NewRow(fund, type);
    row->SetPaymentId(p.id());
    MarkReceived(*row);
    row->SetAmount(amount);
    AddRow(rows, row);
  }
}

// Split over funds: every row of the payment is money received, on its own fund's accounts.
void BookSplitRows(Payment& p, std::int32_t type) {
  Transactions& rows = *p.GetTransactions();
  for (std::int32_t i = 1; i <= rows.Count(); ++i) {
    Transaction& row = Row(rows, i);
    BookTo(row, row.FundId(), type);
    row.SetIsPledgePayment(true);
    row.SetAction("Pledge Payment");
  }
}

// The next payment keeps, per fund, what was not given to the other covered payments: on the
// fund's first row, its further rows of that fund being voided.
void KeepRemainders(Payment& next, const std::vector<FundShare>& shares) {
  Transactions& rows = *next.GetTransactions();
  for (const FundShare& s : shares) {
    bool first = true;
    for (std::int32_t i = 1; i <= rows.Count();) {
      Transaction& row = Row(rows, i);
      if (row.FundId() != s.fund) {
        ++i;
        continue;
      }
      if (first) {
        row.SetAmount(com::Currency{s.amount.scaled - s.allocated.scaled});
        first = false;
        ++i;
      } else {
        rows.Remove(static_cast<std::int16_t>(i));
      }
    }
  }
}

void Spread(const com::Variant& clipboard, Payments& all, Payment& next, bool split, std::vector<FundShare>& shares,
            const std::string& fundText) {
  const com::Currency received = Money(next, Payment::kActualAmount);
  const com::Currency receipted = Money(next, Payment::kReceiptedAmount);
  const double q = AsDouble(receipted) / AsDouble(received);
  const bool inProportion = ClipTrue(clipboard, "donation-option-receiptedamount");
  std::int64_t given = 0;  // receipted amounts given to the other covered payments
  // The spread books the payment to the fund the page chose: without one it is refused here,
  // before anything has changed.
  next.Set(Payment::kFKFund, com::Variant(FundNumber(fundText)));
  const std::int32_t type = DonationTypeOf(next);
  const std::int32_t fund = Whole(next, Payment::kFKFund);

  for (Payment* p : all.payments()) {
    if (!Covered(*p)) continue;
    const com::Currency working = Money(*p, Payment::kWorkingAmount);
    SetMoney(*p, Payment::kExpectedAmount, working);
    SetMoney(*p, Payment::kActualAmount, working);
    const bool isNext = p == &next;
    if (!isNext) {
      p->SetHistoryRecord(com::Variant(true));
      CopyDetails(*p, next);
      const com::Currency share = inProportion ? RoundToCents(Times(working, q)) : working;
      SetMoney(*p, Payment::kReceiptedAmount, share);
      given += share.scaled;
      p->Set(Payment::kSecurityCompany, next.Get(Payment::kSecurityCompany));
      p->Set(Payment::kSecurityShares, next.Get(Payment::kSecurityShares));
    }
    if (split) {
      if (isNext) continue;  // the next payment keeps its own rows, reduced below
      Transactions& rows = *p->GetTransactions();
      rows.RemoveAll();
      std::int64_t booked = 0;
      for (std::size_t i = 0; i < shares.size(); ++i) {
        com::ComPtr<Transaction> row = NewRow(shares[i].fund, type);
        row->SetPaymentId(p->id());
        MarkReceived(*row);
        // The last fund takes what is left, so the rows add up to the working amount exactly.
        const com::Currency amount = i + 1 < shares.size() ? RoundToCents(Times(working, shares[i].share))
                                                           : com::Currency{working.scaled - booked};
        booked += amount.scaled;
        row->SetAmount(amount);
        shares[i].allocated.scaled += amount.scaled;
        AddRow(rows, row);
      }
    } else {
      BookReceived(*p, fund, type);
    }
  }
  if (split) {
    KeepRemainders(next, shares);
    BookSplitRows(next, type);
  }
  SetMoney(next, Payment::kReceiptedAmount,
           inProportion ? com::Currency{receipted.scaled - given} : Money(next, Payment::kActualAmount));
}

void Merge(Payments& all, Payment& next) {
  for (Payment* p : all.payments()) {
    if (p == &next) {
      SetMoney(next, Payment::kExpectedAmount, Money(next, Payment::kActualAmount));
    } else if (Money(*p, Payment::kWorkingAmount).scaled > 0) {
      p->SetHistoryRecord(com::Variant(true));
      p->Set(Payment::kUpdatePaymentID, com::Variant(next.id()));
      p->SetDeleted(true);
    }
  }
}

}  // namespace

void ApplyPledgePaymentChoice(const com::Variant& clipboard) {
  com::ComPtr<Payments> all = AllPayments(clipboard);
  com::ComPtr<Payment> next = NextPayment(clipboard);
  const Choice choice = ChoiceOf(ClipChoice(clipboard, "adjust"));
  const std::string more = ClipChoice(clipboard, "adjustmore");
  const std::string fundText = ClipChoice(clipboard, "sFund");
  const bool split = fundText == "1000";
  const bool second = choice == Choice::Spread || choice == Choice::Merge;
  const com::Currency received = Money(*next, Payment::kActualAmount);

  // ---- checks: nothing has changed yet ----
  if (second) {
    std::int64_t covered = 0;
    for (const Payment* p : all->payments())
      if (Covered(*p)) covered += Money(*p, Payment::kWorkingAmount).scaled;
    if (covered != received.scaled)
      Refuse("The amounts applied to the expected payments (" + MoneyText(com::Currency{covered}) +
             ") do not add up to the amount received (" + MoneyText(received) + ").");
  }
  if (choice == Choice::Spread && received.scaled <= 0)
    Refuse("No amount was received, so there is nothing to spread over the expected payments.");
  if (choice == Choice::Spread && !Covered(*next))
    Refuse("The payment being received has no share of the amount received.");
  std::vector<FundShare> shares;
  if (split) {
    if (next->GetTransactions()->Count() == 0)
      Refuse("The amount received is split over funds, but the payment has no split rows.");
    shares = SharesOf(*next, received);
    std::int64_t total = 0;
    for (const FundShare& s : shares) total += s.amount.scaled;
    if (total != received.scaled)
      Refuse("The split over funds (" + MoneyText(com::Currency{total}) + ") does not add up to the amount received (" +
             MoneyText(received) + ").");
  }
  const std::int32_t bookingFund =
      split || fundText.empty() ? Whole(*next, Payment::kFKFund) : FundNumber(fundText);
  if (choice == Choice::ReceivedAndBalance || (second && more == "less2")) {
    CheckedBalance(clipboard);
    CheckedDueDate(clipboard);
  }
  const com::Currency unpaid =
      second && more == "less3" ? ClipMoney(clipboard, "unpaidbalance", "unpaid balance") : com::Currency{};

  // ---- the choice ----
  switch (choice) {
    case Choice::Received:
      SetMoney(*next, Payment::kExpectedAmount, received);
      break;
    case Choice::ReceivedAndBalance:
      SetMoney(*next, Payment::kExpectedAmount, received);
      AddBalancePayment(clipboard);
      break;
    case Choice::MoveToLast: {
      com::Currency difference = Difference(*next);
      bool moved = false;
      AdjustLastPayment(clipboard, difference, moved);
      if (moved) SetMoney(*next, Payment::kExpectedAmount, received);
      break;
    }
    case Choice::Spread:
      Spread(clipboard, *all, *next, split, shares, fundText);
      break;
    case Choice::Merge:
      Merge(*all, *next);
      break;
    case Choice::None:
      break;
  }
  if (second) {
    if (more == "less2") {
      AddBalancePayment(clipboard);
    } else if (more == "less3") {
      com::Currency amount{-unpaid.scaled};
      bool moved = false;
      AdjustLastPayment(clipboard, amount, moved);
    }
  }
  // The money received, on the next payment's rows (the spread has booked it already).
  if (choice != Choice::Spread && !next->ActualDate().IsEmpty()) {
    if (split) BookSplitRows(*next, DonationTypeOf(*next));
    else BookReceived(*next, bookingFund, DonationTypeOf(*next));
  }
}

}  // namespace donations::schedule
