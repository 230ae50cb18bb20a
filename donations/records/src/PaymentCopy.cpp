// Copying and reverting a payment for a dialog that may be cancelled: a detached snapshot of
// the payment's values and ledger rows, and putting a snapshot back into the live payment.
// Payments and ledger rows are the payments and accounting layers' objects, used by name; a
// row's IsNew and UserId, which are no members of its interface, are set through the module's
// internal setters.
#include <vector>

#include "Host.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "ledger/InternalRecord.h"
#include "records/DonationManage.h"

namespace donations {

namespace {

constexpr const char* kPaymentMembers[] = {
    "Acknowledged", "AcknowledgedDate", "actualAmount", "ActualDate", "checkDate", "checkNumber", "CreditAccountNumber",
    "creditBillingAddress", "creditBillingCity", "creditBillingState", "creditBillingZip", "CreditExpiresMonth",
    "CreditExpiresYear", "creditNameOnCard", "creditTypeId", "Deleted", "Description", "Parent", "equipmentCondition",
    "equipmentManufacturer", "equipmentModel", "equipmentSerialNumber", "ExpectedAmount", "ExpectedDate", "FKmatch",
    "HowAcknowledged", "receiptNumber", "receiptDate", "receipt", "FKreceiptGroup", "FKRecurringProfileId", "IsNew",
    "MailingList", "PermDeleted", "receiptedAmount", "securityCompany", "securityShares", "appraiserName",
    "appraiserAddress", "appraiserCity", "appraiserState", "appraiserZip", "TransactionId", "TypeId",
    "VaredIdadidContactId", "VaredIdadidEventId", "VaredIdadidSource", "VaredIdadidTeamId", "FundraiserId",
    "VaredIdadidFundraiserId"};

void CopyMembers(const com::Variant& from, const com::Variant& to, bool withParent) {
  for (const char* m : kPaymentMembers) {
    if (std::string_view(m) == "Parent") {
      if (withParent) com::PutRef(to, m, com::Get(from, m));
      continue;
    }
    com::Put(to, m, com::Get(from, m));
  }
}

void CopyRow(const com::Variant& row, const com::Variant& into) {
  com::Variant copy = com::Call(host::Accounting(), "GetNewTransaction");
  for (const char* m : {"FundId", "ClassId", "CreditAccount", "DebitAccount", "Amount", "Action", "Active", "id"})
    com::Put(copy, m, com::Get(row, m));
  SetRecordIsNew(copy, com::Get(row, "IsNew"));
  for (const char* m : {"IsPledgePayment", "PaymentId", "Posted", "PostedDate", "TransactionDate"})
    com::Put(copy, m, com::Get(row, m));
  SetRecordUserId(copy, com::Get(row, "UserId"));
  com::Put(copy, "IsDirty", com::Get(row, "IsDirty"));
  com::Variant key = com::Get(copy, "id");
  com::Call(into, "Add", copy, com::Ref(key));
}

std::vector<com::Variant> RowsOf(const com::Variant& transactions) {
  std::vector<com::Variant> rows;
  com::ForEach(transactions, [&](const com::Variant& r) { rows.push_back(r); });
  return rows;
}

}  // namespace

com::Variant DonationManage::CopyPayment(const com::Variant& payment) {
  com::Variant copy(com::CreateObject("Donations.Payment"));
  CopyMembers(payment, copy, true);
  const auto rows = RowsOf(com::Get(payment, "Transactions"));
  if (!rows.empty()) {
    com::Variant into = com::Get(copy, "Transactions");
    for (const auto& r : rows) CopyRow(r, into);
  }
  com::Put(copy, "id", com::Get(payment, "id"));
  return copy;
}

void DonationManage::RevertPayment(com::Variant& current, const com::Variant& snapshot) {
  CopyMembers(snapshot, current, false);
  com::Variant live = com::Get(current, "Transactions");
  for (const auto& r : RowsOf(live)) SetRecordIsNew(r, com::Variant(true));
  com::Call(live, "RemoveAll");
  // Rows the dialog removed are back from the snapshot: they leave the removed list, so a
  // later save does not void what the cancel kept.
  const auto kept = RowsOf(com::Get(snapshot, "Transactions"));
  com::Variant removed = com::Get(live, "DeletedItems");
  if (removed.IsObject() && !removed.IsNothing()) {
    const auto pending = RowsOf(removed);
    for (std::size_t i = pending.size(); i-- > 0;) {
      const std::int32_t id = com::Get(pending[i], "id").ToInt32();
      bool back = false;
      for (const auto& r : kept) back = back || (id != 0 && com::Get(r, "id").ToInt32() == id);
      if (back) com::Call(removed, "Remove", static_cast<std::int32_t>(i + 1));
    }
  }
  for (const auto& r : kept) CopyRow(r, live);
}

}  // namespace donations
