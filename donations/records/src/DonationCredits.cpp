// Payment credits (soft credits of a payment to other donors): loading, writing and deleting
// them. The credit objects are the payments layer's, created by ProgID and used by member
// name. A written credit is made clean (stored, not dirty, its original donor moved on) and a
// deleted one leaves the removed list, so saving the same credits twice writes nothing twice.
// The public writers check "donations/edit", take the lock of the gift's donor and a transaction
// of their own (one commit) and report their own errors; the save paths call the raising forms
// inside their transaction, under the lock they hold.
#include <algorithm>
#include <memory>
#include <vector>

#include "DocumentLock.h"
#include "Host.h"
#include "Sql.h"
#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "ledger/InternalRecord.h"
#include "procedures/common.h"
#include "records/DonationManage.h"

namespace donations {

namespace {
std::string Num(const com::Variant& v) { return sql::Lit(v, benivo::icNUMBER); }
bool Given(const com::Variant& v) { return !v.IsMissing() && !v.IsEmpty(); }

// On SQL Server: a written credit refreshes the donor it left (when it moved), then the one it
// names; a deleted credit refreshes the donor it was loaded with.
void RefreshCreditDonors(const com::Variant& credit, bool written) {
  if (!host::IsSqlServer()) return;
  const std::int32_t original = com::Get(credit, "OriginalCreditDonorId").ToInt32();
  if (!written) {
    com::Call(host::DonorManage(), "UpdateDonorAggregates", original, false);
    return;
  }
  const std::int32_t current = com::Get(credit, "CreditDonorId").ToInt32();
  if (original > 0 && original != current) com::Call(host::DonorManage(), "UpdateDonorAggregates", original, false);
  com::Call(host::DonorManage(), "UpdateDonorAggregates", current, false);
}

void RequireEditRight() {
  if (!host::IsAllowed("donations/edit"))
    com::Raise(1717, "DonationManage",
               "Based on your current security settings, you are not authorized to edit a donation.");
}
}  // namespace

namespace {
// What the loaders read of a credit: its row and the credited donor's name, by an inner join (a
// credit whose donor row is gone is not read).
constexpr const char* kCreditSelect = "SELECT dgpc.*, dd.Display AS CreditDonorName FROM ";
constexpr const char* kCreditAndDonor =
    "donor_gifts_payments_credits dgpc INNER JOIN donor_donors dd ON dgpc.CreditDonorId = dd.Id";

// A clean, stored credit from the row the reader stands on; each member only from a field that
// is not NULL.
com::Variant CreditOfRow(ado::RowReader& rows) {
  com::Variant credit(com::CreateObject(kPaymentCreditProgId));
  com::Put(credit, "id", rows.Value("Id"));
  auto set = [&](const char* member, const char* column) {
    com::Variant v = rows.Value(column);
    if (!v.IsNull()) com::Put(credit, member, v);
  };
  set("PaymentId", "FKPayment");
  for (const char* n : {"CreditDonorId", "CreditDonorName", "CreditAmount", "ExcludeFromDonationDonorOverallGiving",
                        "Acknowledged", "HowAcknowledged", "AcknowledgedDate"})
    set(n, n);
  set("OriginalCreditDonorId", "CreditDonorId");
  set("AcknowledgedMailingList", "AcknowledgedMailingList");
  SetRecordIsNew(credit, com::Variant(false));
  com::Put(credit, "IsDirty", false);
  return credit;
}
}  // namespace

com::Variant DonationManage::GetPaymentCredit(std::int32_t id) {
  try {
    ado::RowReader rows(sql::Query(std::string(kCreditSelect) + kCreditAndDonor + "  WHERE dgpc.Id = " + Num(com::Variant(id))));
    if (rows.AtEnd()) return com::Variant::Nothing();
    return CreditOfRow(rows);
  } catch (const com::ComError& e) {
    host::ReportManageError("GetPaymentCredit", e);
    return com::Variant::Nothing();
  }
}

// The credits chosen are read by one statement, with what GetPaymentCredit reads of one: the
// same credits, each filled the same way, keyed by its id.
com::Variant DonationManage::LoadPaymentCredits(std::int32_t paymentId, bool onlyToBeAcknowledged, std::int32_t giftId) {
  std::string statement = std::string(kCreditSelect) + "((" + kCreditAndDonor +
                          ") INNER JOIN donor_gifts_payments ON dgpc.FKPayment = donor_gifts_payments.id) "
                          "INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.Id WHERE donor_gifts.deleted = 0";
  if (paymentId != 0) statement += " AND dgpc.FKPayment = " + Num(com::Variant(paymentId));
  if (giftId != 0) statement += " AND donor_gifts_payments.giftId = " + Num(com::Variant(giftId));
  if (onlyToBeAcknowledged) statement += " AND dgpc.Acknowledged = 0 And NOT dgpc.AcknowledgedMailingList = 0 ";
  com::Variant credits(com::CreateObject(kPaymentCreditsProgId));
  ado::RowReader rows(sql::Query(statement));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    com::Variant credit = CreditOfRow(rows);
    com::Call(credits, "Add", credit, std::to_string(com::Get(credit, "id").ToInt32()));
  }
  return credits;
}

com::Variant DonationManage::GetPaymentCredits(const com::Variant& paymentId, const com::Variant& onlyToBeAcknowledged,
                                               const com::Variant& giftId) {
  try {
    return LoadPaymentCredits(Given(paymentId) ? paymentId.ToInt32() : 0,
                              Given(onlyToBeAcknowledged) && onlyToBeAcknowledged.ToBool(),
                              Given(giftId) ? giftId.ToInt32() : 0);
  } catch (const com::ComError& e) {
    host::ReportManageError("GetPaymentCredits", e);
    return {};
  }
}

com::Variant DonationManage::GetNewPaymentCredit(const com::Variant& paymentId) {
  com::Variant credit(com::CreateObject(kPaymentCreditProgId));
  com::Put(credit, "PaymentId", Given(paymentId) ? paymentId : com::Variant(0));
  SetRecordIsNew(credit, com::Variant(true));
  return credit;
}

void DonationManage::WritePaymentCredit(const com::Variant& credit) {
  auto lit = [&](const char* member, std::int32_t kind) { return sql::Lit(com::Get(credit, member), kind); };
  const std::string values[8] = {lit("PaymentId", benivo::icNUMBER),
                                 lit("CreditDonorId", benivo::icNUMBER),
                                 lit("CreditAmount", benivo::icNUMBER),
                                 lit("ExcludeFromDonationDonorOverallGiving", benivo::icBOOLEAN),
                                 lit("Acknowledged", benivo::icBOOLEAN),
                                 lit("HowAcknowledged", benivo::icSTRING),
                                 lit("AcknowledgedDate", benivo::icDATE),
                                 lit("AcknowledgedMailingList", benivo::icBOOLEAN)};
  static const char* const columns[8] = {"[FKPayment]",    "[CreditDonorId]", "[CreditAmount]",
                                         "[ExcludeFromDonationDonorOverallGiving]", "[Acknowledged]",
                                         "[HowAcknowledged]", "[AcknowledgedDate]", "[AcknowledgedMailingList]"};
  const bool isNew = com::Get(credit, "IsNew").ToBool();
  if (isNew) {
    std::string cols, vals;
    for (int i = 0; i < 8; ++i) {
      AppendSqlValue(cols, columns[i], i > 0);
      vals += (i > 0 ? "," : "") + values[i];
    }
    sql::Execute("INSERT INTO donor_gifts_payments_credits  (" + cols + ") VALUES (" + vals + ")");
    com::Put(credit, "id", sql::Identity(com::Get(credit, "id").ToInt32(), true));
  } else if (com::Get(credit, "IsDirty").ToBool()) {
    std::string set;
    for (int i = 0; i < 8; ++i) set += (i > 0 ? "," : "") + std::string(columns[i]) + " = " + values[i];
    sql::Execute("UPDATE donor_gifts_payments_credits SET " + set + " WHERE Id = " + lit("id", benivo::icNUMBER));
  }
  RefreshCreditDonors(credit, true);
  // Clean after the write, so that the next save of the same credit writes nothing again.
  SetRecordIsNew(credit, com::Variant(false));
  com::Put(credit, "IsDirty", false);
  com::Put(credit, "OriginalCreditDonorId", com::Get(credit, "CreditDonorId"));
}

void DonationManage::RemovePaymentCredit(const com::Variant& credit) {
  if (com::Get(credit, "IsNew").ToBool()) return;
  sql::Execute("DELETE FROM donor_gifts_payments_credits  WHERE Id = " + sql::Lit(com::Get(credit, "id"), benivo::icNUMBER));
  RefreshCreditDonors(credit, false);
}

void DonationManage::SavePaymentCredits(const com::Variant& credits) {
  com::Variant removed = com::Get(credits, "DeletedItems");
  com::ForEach(removed, [&](const com::Variant& c) { RemovePaymentCredit(c); });
  while (com::Get(removed, "Count").ToInt32() > 0) com::Call(removed, "Remove", std::int32_t{1});
  com::ForEach(com::Get(credits, "Items"), [&](const com::Variant& c) { WritePaymentCredit(c); });
}

namespace {

// Runs a public credit writer's work as one piece: its transaction, holding the lock of the
// donor of every payment the credits belong to (the donor lock every gift write takes), so it
// never writes under another user's open gift or donor. A refused lock writes nothing (the
// document has shown whose it is).
template <class F>
void UnderGiftDonorLocks(const std::vector<com::Variant>& credits, F&& work) {
  std::vector<std::int32_t> donors;
  for (const auto& c : credits) {
    const com::Variant payment = com::Get(c, "PaymentId");
    if (payment.IsEmpty() || payment.IsNull() || payment.ToInt32() == 0) continue;
    ado::RowReader rows(sql::Query("SELECT donor_gifts.donorId FROM donor_gifts_payments INNER JOIN donor_gifts ON "
                                   "donor_gifts_payments.giftId = donor_gifts.Id WHERE donor_gifts_payments.Id = " +
                                   Num(payment)));
    if (rows.AtEnd()) continue;
    const std::int32_t donor = rows.Value(std::size_t{0}).ToInt32();
    if (std::find(donors.begin(), donors.end(), donor) == donors.end()) donors.push_back(donor);
  }
  sql::Transaction trans;
  std::vector<std::unique_ptr<DocumentLock>> locks;
  for (std::int32_t donor : donors) {
    locks.push_back(std::make_unique<DocumentLock>(donor));
    if (!locks.back()->Locked()) {
      const auto refused = std::move(locks.back());
      locks.clear();
      trans.Rollback();
      refused->ShowRefusal();
      return;
    }
  }
  work();
  locks.clear();  // the rows go with the work's commit
  trans.Commit();
}

std::vector<com::Variant> CreditsOf(const com::Variant& credits) {
  std::vector<com::Variant> all;
  for (const char* list : {"DeletedItems", "Items"})
    com::ForEach(com::Get(credits, list), [&](const com::Variant& c) { all.push_back(c); });
  return all;
}

}  // namespace

void DonationManage::UpdatePaymentCredits(com::Variant& credits) {
  try {
    RequireEditRight();
    UnderGiftDonorLocks(CreditsOf(credits), [&] { SavePaymentCredits(credits); });
  } catch (const com::ComError& e) {
    host::ReportManageError("UpdatePaymentCredits", e);
  }
}

void DonationManage::UpdatePaymentCredit(com::Variant& credit) {
  try {
    RequireEditRight();
    UnderGiftDonorLocks({credit}, [&] { WritePaymentCredit(credit); });
  } catch (const com::ComError& e) {
    host::ReportManageError("UpdatePaymentCredit", e);
  }
}

void DonationManage::DeletePaymentCredit(com::Variant& credit) {
  try {
    RequireEditRight();
    UnderGiftDonorLocks({credit}, [&] { RemovePaymentCredit(credit); });
  } catch (const com::ComError& e) {
    host::ReportManageError("DeletePaymentCredit", e);
  }
}

}  // namespace donations
