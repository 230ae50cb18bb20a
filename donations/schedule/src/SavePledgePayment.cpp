// Finishing a payment received against a pledge: the choice applied to the schedule, the
// thank-you mailing list, the payment's fund, the matching organisation's pledge, the schedule
// saved and the host told. Every write happens inside one document transaction (opened unless
// the caller holds one), so a failure at any step leaves the database as it was — no mailing
// row, matching pledge or half-saved schedule — and the schedule's objects are put back to
// their unsaved state (new payments new again, ledger rows as they were), ready to be saved
// again.
#include <cmath>
#include <string>
#include <vector>

#include "Schedule.h"
#include "com/error.h"
#include "com/late.h"
#include "ledger/Host.h"
#include "ledger/MoneyText.h"
#include "procedures/clock.h"
#include "schedule/PledgeSchedule.h"

namespace donations::schedule {

using namespace detail;

namespace {

constexpr std::int32_t kThankYouList = 2, kMatchingPledgeList = 5;

// App.Modules.Donor.MailingManage; a donors module without one fails the save.
com::Variant MailingManager() { return com::Get(host::Module("Donor"), "MailingManage"); }

void AddToMailingList(const com::Variant& mailing, std::int32_t id, std::int32_t list) {
  com::Call(mailing, "AddToMailingList", id, list, false);
}

// What a save changes on the schedule's objects besides their values: payment ids and new
// flags, ledger rows' ids and flags and the rows waiting to be voided. Put back when the
// transaction does not commit.
class SaveState {
 public:
  explicit SaveState(Payments& all) {
    for (Payment* p : all.payments()) {
      payments_.push_back({com::ComPtr<Payment>(p), p->Get(Payment::kId), p->IsNew()});
      if (!p->TransactionsLoaded().ToBool()) continue;
      com::ComPtr<Transactions> rows = p->GetTransactions();
      removed_.push_back({rows, std::vector<com::Variant>(rows->DeletedItems()->Items().begin(),
                                                           rows->DeletedItems()->Items().end())});
      for (const com::Variant& item : rows->items())
        if (Transaction* t = AsTransaction(item))
          rows_.push_back({com::ComPtr<Transaction>(t), t->id(), t->IsNew(), t->IsDirty()});
    }
  }
  void Restore() {
    for (auto& s : payments_) {
      s.payment->Set(Payment::kId, s.id);
      s.payment->SetIsNew(s.isNew);
    }
    for (auto& s : rows_) {
      s.row->SetId(s.id);
      s.row->SetIsNew(s.isNew);
      s.row->SetIsDirty(s.isDirty);
    }
    for (auto& s : removed_) {
      s.rows->DeletedItems()->Clear();
      for (const com::Variant& item : s.items) s.rows->DeletedItems()->Add(item);
    }
  }

 private:
  struct PaymentState {
    com::ComPtr<Payment> payment;
    com::Variant id;
    bool isNew;
  };
  struct RowState {
    com::ComPtr<Transaction> row;
    std::int32_t id;
    bool isNew, isDirty;
  };
  struct Removed {
    com::ComPtr<Transactions> rows;
    std::vector<com::Variant> items;
  };
  std::vector<PaymentState> payments_;
  std::vector<RowState> rows_;
  std::vector<Removed> removed_;
};

// The matching organisation's pledge of the matched amount, due 30 days after the moment of
// saving, linked both ways with the payment it matches.
void CreateMatchingPledge(const com::Variant& clipboard, Payment& next, const com::Variant& mailing) {
  const std::int32_t donor = Clip(clipboard, "donation-option-matched-donorid").ToInt32();
  const com::Currency amount = ClipMoney(clipboard, "donation-option-matched-amount", "matched amount");
  const com::Variant donations = com::Get(host::Module("Donation"), "Donations");
  com::Variant pledge = com::Get(donations, "Payments");
  const com::Date today{benivo::clock::Today()};
  const std::int32_t gift =
      com::Call(donations, "InsertDefaultDonation", donor, today, std::int32_t{1}, pledge, true, donor).ToInt32();
  // No id: the insert was refused (and said why); nothing of this payment is kept.
  if (gift <= 0) Refuse("The matching organisation's pledge could not be added, so the payment was not saved.");

  com::Variant rs;
  const com::Variant opened =
      com::Call(host::Module("Donor"), "GetEditableRecordset", std::string("gifts"), com::Ref(rs), gift);
  if ((!opened.IsEmpty() && !opened.ToBool()) || !rs.IsObject() || rs.IsNothing() || com::Get(rs, "EOF").ToBool())
    Refuse("The matching organisation's new pledge could not be read back, so the payment was not saved.");
  std::int32_t fund = 0;
  {
    const com::Variant fields = com::Get(rs, "Fields");
    auto field = [&](const char* name) { return com::Call(fields, "Item", std::string(name)); };
    if (com::Variant v = com::Get(field("FKFund"), "Value"); host::Present(v)) fund = v.ToInt32();
    com::Put(field("FKMatch"), "Value", next.id());
    com::Put(field("OriginalPledgeAmount"), "Value", amount);
    com::Put(field("AcknowledgedMailingList"), "Value", true);
  }
  AddToMailingList(mailing, gift, kMatchingPledgeList);
  com::Call(com::Get(host::Module("Provider"), "CustomFields"), "SetCustomFields", std::int32_t{2}, rs);
  com::Call(rs, "Update");
  com::Call(rs, "Close");

  Payments* list = dynamic_cast<Payments*>(pledge.RawDispatch());
  if (!list) Refuse("The donation manager gave no payment list for the matching pledge.");
  list->Clear();
  list->SetGiftId(gift);
  com::ComPtr<Payment> expected = list->AddPayment(com::Variant::Missing());
  expected->SetExpectedDate(com::Variant(com::Date{benivo::clock::Now() + 30}));
  SetMoney(*expected, Payment::kExpectedAmount, amount);
  expected->Set(Payment::kFKFund, com::Variant(fund));
  expected->Set(Payment::kTypeId, next.Get(Payment::kTypeId));
  com::ComPtr<Transaction> row = NewRow(fund, 4);
  row->SetAction("Pledge");
  row->SetAmount(amount);
  row->SetIsPledgePayment(true);
  AddRow(*expected->GetTransactions(), row);
  list->SetIsNew(false);
  list->Save(com::Variant::Missing());

  // The matching donor as the donors module has it: its name goes into the history entry and
  // its id to the refresh below (a donor it does not have ends the save here).
  const com::Variant small = com::Call(com::Get(host::Module("Donor"), "DonorManage"), "GetSmallDonor", donor);
  const com::Variant history = com::Get(host::Module("Provider"), "History");
  com::Variant entry = com::Call(history, "GetNewHistoryEntry");
  com::Put(entry, "Source", std::int32_t{2});
  com::Put(entry, "Group", std::int32_t{2});
  com::Put(entry, "Action", std::int32_t{1});
  com::Put(entry, "Target", std::int32_t{9});
  com::Put(entry, "Description",
           "Added pledge of " + std::to_string(list->List()->Count()) + " payments for " + MoneyText(amount) +
               " given on " + ShortDateText(today) + " by \"" + com::Get(small, "Display").ToString() + "\"");
  com::Call(entry, "AddEntity", donor, std::int32_t{1});
  com::Call(entry, "AddEntity", gift, std::int32_t{9});
  com::Call(history, "InsertHistoryEntry", entry);

  next.Set(Payment::kFKmatch, com::Variant(gift));
  // The server's stored giving is refreshed here; a file database's follows the save of the
  // pledge's payments above.
  if (host::IsSqlServer())
    com::Call(com::Get(host::Module("Donor"), "DonorManage"), "UpdateDonorAggregates",
              com::Get(small, "id").ToInt32(), false);
}

}  // namespace

void SavePledgePayment(const com::Variant& clipboard) {
  com::ComPtr<Payments> all = AllPayments(clipboard);
  com::ComPtr<Payment> next = NextPayment(clipboard);
  all->SetIsNew(false);
  ApplyPledgePaymentChoice(clipboard);
  if (ClipTrue(clipboard, "dont-save")) return;

  const std::string fundText = ClipChoice(clipboard, "sFund");
  // No fund left by the pages keeps the payment's own: the empty value taken as fund 0 would
  // store a payment that names no fund while its ledger rows name one.
  std::int32_t fund = Whole(*next, Payment::kFKFund);
  if (!fundText.empty()) {
    try {
      fund = com::Variant(fundText).ChangeType(com::VT_I4).ToInt32();
    } catch (const com::ComError&) {
      Refuse("The fund \"" + fundText + "\" of the payment is not a fund.");
    }
  }
  const com::Variant matched = Clip(clipboard, "donation-option-matched-donorid");
  const bool match = !matched.IsEmpty() && !(matched.IsString() && matched.RawString().empty()) && matched.ToInt32() > 0;
  const com::Variant ack = Clip(clipboard, "ackOption");
  // Only an option equal to 0 (never written counts as 0) lets the check box decide; a Null
  // option equals nothing.
  const bool noAck =
      !ack.IsNull() && (ack.IsEmpty() || (ack.IsString() && ack.RawString().empty()) || ack.ToInt32() == 0);
  const bool thankYou = noAck && ClipTrue(clipboard, "chkThankyou");
  const com::Variant mailing = thankYou || match ? MailingManager() : com::Variant();

  SaveState state(*all);
  try {
    host::OwnTransaction tx;
    if (thankYou) {
      if (ClipChoice(clipboard, "adjust") == "more2") {
        for (Payment* p : all->payments())
          if (!p->Deleted() && Money(*p, Payment::kWorkingAmount).scaled > 0)
            AddToMailingList(mailing, p->id(), kThankYouList);
      } else {
        AddToMailingList(mailing, next->id(), kThankYouList);
      }
    }
    next->Set(Payment::kFKFund, com::Variant(fund));
    if (match) CreateMatchingPledge(clipboard, *next, mailing);
    all->Save(com::Variant::Missing());
    tx.Commit();
  } catch (...) {
    state.Restore();
    throw;
  }
  com::Call(host::Document(), "ForceUpdate");
}

}  // namespace donations::schedule
