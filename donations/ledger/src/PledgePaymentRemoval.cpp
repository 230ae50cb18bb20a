// AccountingManage.RemovePledgePayment: turns a received pledge payment back into an expected
// one. The payment objects are reached by member name through the module's donation manager
// (App.Modules.donation.Donations.Payments), so this library needs nothing of the payments
// library at build time.
//
// The removal runs in one transaction (opened only when none is open) and takes no lock of its
// own on the gift or the donor: a failure at any step leaves the payment, its ledger rows, credits and mailing lists
// as they were, the history entry included. That entry is written before the fields are reset,
// from the amount and date as received.
#include <vector>

#include "ado/row_reader.h"
#include "com/late.h"
#include "ledger/AccountingManage.h"
#include "Manage.h"
#include "ledger/MoneyText.h"

namespace donations {

using namespace manage;

namespace {

// The list's position of the payment; past the last one when it is not in the list.
std::int32_t PositionOf(const com::Variant& list, std::int32_t paymentId) {
  const std::int32_t count = com::Get(list, "Count").ToInt32();
  std::int32_t i = 1;
  for (; i <= count; ++i)
    if (com::Get(com::Call(list, "Item", i), "id").ToInt32() == paymentId) break;
  return i;
}

com::Variant LoadedPayments(std::int32_t giftId) {
  com::Variant payments = com::Get(com::Get(host::Module("donation"), "Donations"), "Payments");
  com::Call(payments, "Load", giftId, false);
  return payments;
}

com::Variant PaymentAt(const com::Variant& payments, std::int32_t paymentId) {
  com::Variant list = com::Get(payments, "List");
  // A payment that is not in the list fails here, on the list's own error, before anything is written.
  return com::Call(list, "Item", PositionOf(list, paymentId));
}

void ClearFields(const com::Variant& p) {
  for (const char* name : {"actualAmount", "receiptedAmount", "securityShares", "receiptNumber", "CreditExpiresMonth",
                           "CreditExpiresYear", "FKreceiptAction", "FKRecurringProfileId", "FundraiserId",
                           "VaredIdadidEventId", "VaredIdadidTeamId"})
    com::Put(p, name, std::int32_t{0});
  com::Put(p, "MailingList", false);
  com::Put(p, "ActualDate", com::Variant(com::Date{0}));  // the zero date
  com::Put(p, "Acknowledged", false);
  com::Put(p, "receipt", false);
  com::Put(p, "AcknowledgedDate", com::Variant());
  com::Put(p, "checkDate", com::Variant());
  com::Put(p, "receiptDate", com::Variant());
  for (const char* name :
       {"HowAcknowledged", "Description", "equipmentManufacturer", "equipmentModel", "equipmentSerialNumber",
        "equipmentCondition", "TransactionId", "CreditAccountNumber", "creditNameOnCard", "creditBillingAddress",
        "creditBillingCity", "creditBillingState", "creditBillingZip", "checkNumber", "securityCompany",
        "appraiserName", "appraiserAddress", "appraiserCity", "appraiserState", "appraiserZip", "receiptHistory",
        "VaredIdadidSource", "VaredIdadidContactId", "VaredIdadidFundraiserId"})
    com::Put(p, name, std::string());
  com::Put(p, "creditTypeId", std::int32_t{1});
  com::Put(p, "FKreceiptGroup", std::int32_t{1});
}

}  // namespace

com::Variant AccountingManage::RemovePledgePayment(std::int32_t GiftId, std::int32_t PaymentId) {
  if (!host::CheckRight("donations/delete", "Delete Pledge Payment", "delete a pledge payment")) return {};

  com::Variant payments = LoadedPayments(GiftId);
  // The gift's fund and donor (fund 1 and donor 0 when the gift has no row).
  std::int32_t fund = 1, donorId = 0;
  {
    ado::RowReader rows(host::Query("SELECT FKFund, DonorId FROM donor_gifts WHERE id = " + Num(GiftId)));
    if (!rows.AtEnd()) {
      if (auto v = rows.Value(0); host::Present(v)) fund = v.ToInt32();
      if (auto v = rows.Value(1); host::Present(v)) donorId = v.ToInt32();
    }
  }
  com::Variant payment = PaymentAt(payments, PaymentId);

  // The match question comes first: a cancelled dialog changes nothing, and so does one closed
  // by its window's box, which leaves the return value Empty. Answer 1 keeps the matching gift
  // and clears the link on both sides, 2 deletes the matching gift; any other answer leaves the
  // link as it is.
  const std::int32_t match = com::Get(payment, "FKmatch").ToInt32();
  std::int32_t matchAction = 0;
  if (match > 0) {
    com::Variant dialog = com::Call(com::Get(host::Module("donation"), "Dialogs"), "NewDialog", "deletematch");
    com::Put(dialog, "GiftId", match);
    com::Variant answer = com::Call(dialog, "Create");
    if (answer.IsEmpty() || !answer.ToBool()) return {};
    matchAction = com::Get(dialog, "DeleteAction").ToInt32();
  }

  const com::Variant received = com::Get(payment, "actualAmount");
  const com::Variant receivedOn = com::Get(payment, "ActualDate");
  const com::Variant expected = com::Get(payment, "ExpectedAmount");
  std::int32_t matchingDonor = 0;
  {
    host::OwnTransaction tx;
    if (matchAction == 1) {
      if (host::IsSqlServer()) {
        ado::RowReader rows(host::Query("SELECT donorid FROM donor_gifts WHERE id = " + Num(match)));
        if (!rows.AtEnd()) matchingDonor = rows.Value(0).ToInt32();
      }
      com::Put(payment, "FKmatch", std::int32_t{0});
      host::Execute("UPDATE donor_gifts SET FKmatch = 0 WHERE id = " + Num(match));
    } else if (matchAction == 2) {
      com::Call(com::Get(host::Module("donation"), "Donations"), "Delete", match, true, false);
      com::Put(payment, "FKmatch", std::int32_t{0});
    }
    com::Variant donor = com::Call(com::Get(host::Module("donor"), "DonorManage"), "GetSmallDonor", donorId);
    // A donor that does not load (donor 0 of a gift without its row) leaves the entry naming no
    // one rather than the removal failing on a member of nothing.
    const std::string display = donor.IsObject() && !donor.IsNothing() ? com::Get(donor, "Display").ToString() : "";
    com::Variant credits = com::Get(payment, "PaymentCredits");
    std::vector<std::int32_t> creditIds;
    for (std::int32_t i = 1, n = com::Get(credits, "Count").ToInt32(); i <= n; ++i)
      creditIds.push_back(com::Get(com::Get(credits, "Item", i), "id").ToInt32());
    for (std::int32_t id : creditIds) com::Call(credits, "RemoveByKey", id);
    com::Variant history = com::Get(host::Module("Provider"), "History");
    com::Variant entry = com::Call(history, "GetNewHistoryEntry");
    com::Put(entry, "Source", std::int32_t{2});
    com::Put(entry, "Group", std::int32_t{8});
    com::Put(entry, "Action", std::int32_t{3});
    com::Put(entry, "Target", std::int32_t{11});
    com::Put(entry, "Description", "Removed received pledge payment of " +
                                       MoneyText(received.ToCurrency()) + " received on " +
                                       receivedOn.ToString() + " given by \"" + display + "\"");
    com::Call(entry, "AddEntity", donorId, std::int32_t{1});
    com::Call(entry, "AddEntity", GiftId, std::int32_t{9});
    com::Call(entry, "AddEntity", PaymentId, std::int32_t{10});
    com::Call(history, "InsertHistoryEntry", entry);
    ClearFields(payment);
    com::Call(com::Get(host::Module("donation"), "Donations"), "RemovePaymentFromMailingLists", PaymentId);
    com::Call(payments, "Save");
    DeletePaymentTransactions(com::Variant(PaymentId), com::Variant(false), com::Variant(true));

    com::Variant again = LoadedPayments(GiftId);
    com::Variant reloaded = PaymentAt(again, PaymentId);
    com::Put(reloaded, "FKFund", fund);
    com::ComPtr<Transaction> pledge = GetNewTransaction(com::Variant(fund), com::Variant(std::int32_t{4}));
    pledge->SetAction("Pledge");
    pledge->SetAmount(expected.ToCurrency());
    pledge->SetIsPledgePayment(true);
    com::Call(com::Get(reloaded, "Transactions"), "Add", com::Variant(pledge));
    com::Call(again, "Save");
    // The server's stored figures follow in the same transaction: a refresh that fails leaves
    // the payment received, never expected again under figures that still count it.
    if (host::IsSqlServer()) {
      com::Variant donors = com::Get(host::Module("donor"), "DonorManage");
      if (matchingDonor != 0) com::Call(donors, "UpdateDonorAggregates", matchingDonor, false);
      com::Call(donors, "UpdateDonorAggregates", donorId, false);
    }
    tx.Commit();
  }
  com::Call(host::Document(), "ForceUpdate");
  return {};
}

}  // namespace donations
