// AccountingManage on ledger rows: reading with the payment's and gift's values, booking,
// changing (a change of fund, account or amount voids the stored row and books the changed
// one), voiding, restoring, moving and deleting; and the posting batches.
#include <algorithm>

#include "ado/row_reader.h"
#include "com/late.h"
#include "ledger/AccountingManage.h"
#include "Manage.h"
#include "procedures/clock.h"

namespace donations {

using namespace manage;

namespace {

Transaction* RequireTransaction(const com::Variant& v) {
  if (Transaction* t = AsTransaction(v)) return t;
  com::Raise(13, "AccountingManage", "A transaction object is required.");
}

Transactions* RequireTransactions(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  if (value.IsObject() && !value.IsNothing())
    if (auto* list = dynamic_cast<Transactions*>(value.RawDispatch())) return list;
  com::Raise(13, "AccountingManage", "A transactions collection is required.");
}

bool Given(const com::Variant& v) { return !v.IsMissing() && !v.IsEmpty(); }
bool Flag(const com::Variant& v, bool fallback) { return Given(v) ? v.ToBool() : fallback; }
com::Variant NowDate() { return com::Variant(com::Date{benivo::clock::Now()}); }
// An id handed in narrows a list, 0 too (no row has payment or gift 0). An empty one counts as
// left out: a page's script cannot leave out the payment and still name the gift.
std::optional<std::int32_t> IdHandedIn(const com::Variant& v) {
  if (!Given(v)) return std::nullopt;
  return v.Deref().ToInt32();
}

}  // namespace

std::string AccountingManage::TransactionQuery(bool forList) const {
  const std::string pledgeDate = host::IsSqlServer() ? "IsNull(DGP.actualDate, DG.created)"
                                                     : "IIf(DGP.actualDate IS NULL, DG.created, DGP.actualDate)";
  const std::string join = forList ? " LEFT JOIN " : " INNER JOIN ";
  return "SELECT DGPT.*, DG.pledge, DGP.paymentType, DGP.checkNumber, " + pledgeDate + " AS DonationPledgeDate" +
         (forList ? ", DGP.id AS joinedPaymentId, DG.id AS joinedGiftId" : "") +
         " FROM (donor_gifts_payments_transactions DGPT" + join + "donor_gifts_payments DGP ON DGPT.FKPayment = DGP.id)" +
         join + "donor_gifts DG ON DGP.giftId = DG.id";
}

com::ComPtr<Transaction> AccountingManage::ReadTransaction(ado::RowReader& rows, AccountCache& cache) {
  auto t = com::MakeObject<Transaction>();
  t->SetId(rows.Value("id").ToInt32());
  if (auto v = rows.Value("FKPayment"); host::Present(v)) t->SetPaymentId(v.ToInt32());
  if (auto v = rows.Value("Action"); host::Present(v)) t->SetAction(v.ToString());
  if (auto v = rows.Value("Active"); host::Present(v)) t->SetActive(v.ToBool());
  if (auto v = rows.Value("Amount"); host::Present(v)) t->SetAmount(v.ToCurrency());
  if (auto v = rows.Value("FKCreditAccount"); host::Present(v)) t->SetCreditAccount(com::Variant(CachedAccount(cache, v)));
  if (auto v = rows.Value("FKDebitAccount"); host::Present(v)) t->SetDebitAccount(com::Variant(CachedAccount(cache, v)));
  if (auto v = rows.Value("FKFund"); host::Present(v)) t->SetFundId(v.ToInt32());
  if (auto v = rows.Value("FKClass"); host::Present(v)) t->SetClassId(v.ToInt32());
  if (auto v = rows.Value("pledge"); host::Present(v)) t->SetIsPledgePayment(v.ToBool());
  if (auto v = rows.Value("Posted"); host::Present(v)) t->SetPosted(v.ToBool());
  if (auto v = rows.Value("PostedDate"); host::Present(v)) t->SetPostedDate(v.ToDate());
  if (auto v = rows.Value("transactionDate"); host::Present(v)) t->SetTransactionDate(v.ToDate());
  if (auto v = rows.Value("DonationPledgeDate"); host::Present(v)) t->SetDonationPledgeDate(v.ToDate());
  if (auto v = rows.Value("lastActionBy"); host::Present(v)) t->SetUserId(v.ToInt32());
  if (auto v = rows.Value("paymentType"); host::Present(v)) t->SetPaymentTypeId(v.ToInt16());
  if (auto v = rows.Value("checkNumber"); host::Present(v)) t->SetCheckNumber(v.ToString());
  t->SetIsNew(false);
  t->SetIsDirty(false);
  return t;
}

com::ComPtr<Transaction> AccountingManage::LoadTransaction(std::int32_t id) {
  ado::RowReader rows(host::Query(TransactionQuery() + " WHERE DGPT.id = " + Num(id)));
  AccountCache cache;
  com::ComPtr<Transaction> t = rows.AtEnd() ? com::MakeObject<Transaction>() : ReadTransaction(rows, cache);
  rows.Close();
  return t;
}

namespace {
constexpr std::size_t kIdsPerStatement = 400;
// "a, b, c" of ids[from, from + kIdsPerStatement).
std::string IdList(const std::vector<std::int32_t>& ids, std::size_t from) {
  std::string list;
  for (std::size_t i = from; i < ids.size() && i < from + kIdsPerStatement; ++i) list += (list.empty() ? "" : ", ") + Num(ids[i]);
  return list;
}
}  // namespace

std::map<std::int32_t, com::ComPtr<Transaction>> AccountingManage::LoadTransactions(const std::vector<std::int32_t>& ids) {
  std::map<std::int32_t, com::ComPtr<Transaction>> found;
  AccountCache cache;
  for (std::size_t from = 0; from < ids.size(); from += kIdsPerStatement) {
    ado::RowReader rows(host::Query(TransactionQuery() + " WHERE DGPT.id IN (" + IdList(ids, from) + ")"));
    for (; !rows.AtEnd(); rows.MoveNext()) {
      auto t = ReadTransaction(rows, cache);
      found[t->id()] = t;
    }
    rows.Close();
  }
  return found;
}

void AccountingManage::MarkPosted(const std::map<std::string, std::vector<std::int32_t>>& rowsByEntry,
                                  std::int32_t batchId) {
  std::vector<std::int32_t> ids;
  for (const auto& [entry, rows] : rowsByEntry) ids.insert(ids.end(), rows.begin(), rows.end());
  for (std::size_t from = 0; from < ids.size(); from += kIdsPerStatement) {
    const std::size_t count = std::min(kIdsPerStatement, ids.size() - from);
    ado::RowReader rows(host::Query("SELECT COUNT(*) FROM donor_gifts_payments_transactions WHERE id IN (" +
                                    IdList(ids, from) + ") AND Posted = " + Lit(false, kBool)));
    const std::size_t open = rows.AtEnd() ? 0 : static_cast<std::size_t>(rows.Value(0).ToInt32());
    rows.Close();
    if (open != count)
      com::Raise(1717, "AccountingManage", std::to_string(count - open) + " of the ledger rows are posted already or no longer exist.");
  }
  for (std::size_t from = 0; from < ids.size(); from += kIdsPerStatement)
    host::Execute("UPDATE donor_gifts_payments_transactions SET Posted = " + Lit(true, kBool) + ", PostedDate = " +
                  Lit(NowDate(), kDate) + ", accountingid = '', postBatchId = " + Num(batchId) + " WHERE id IN (" +
                  IdList(ids, from) + ")");
  for (const auto& [entry, rows] : rowsByEntry) {
    if (entry.empty()) continue;
    for (std::size_t from = 0; from < rows.size(); from += kIdsPerStatement)
      host::Execute("UPDATE donor_gifts_payments_transactions SET accountingid = " + Lit(com::Variant(entry), kText) +
                    " WHERE id IN (" + IdList(rows, from) + ")");
  }
}

void AccountingManage::LinkUnposted(const std::vector<std::int32_t>& ids, const std::string& link) {
  for (std::size_t from = 0; from < ids.size(); from += kIdsPerStatement)
    host::Execute("UPDATE donor_gifts_payments_transactions SET accountingid = " + Lit(com::Variant(link), kText) +
                  " WHERE id IN (" + IdList(ids, from) + ") AND Posted = " + Lit(false, kBool));
}

com::Variant AccountingManage::GetTransaction(const com::Variant& TransactionId) {
  return Reported("GetTransaction", com::Variant(), [&](com::Variant& result) {
    result = com::Variant(LoadTransaction(TransactionId.ToInt32()));
  });
}

// Every ledger row the conditions select is listed, in the order the database answers them, in
// one statement: the payment and gift are joined from the row (outer joins; the gift's condition
// goes through the payment), and a row whose payment or gift is gone is the blank record under its
// id that GetTransaction reads for it.
com::ComPtr<Transactions> AccountingManage::LoadTransactions(bool onlyActive, std::optional<std::int32_t> paymentId,
                                                             std::optional<std::int32_t> donationId) {
  std::string where;
  auto add = [&](const std::string& condition) { where += (where.empty() ? " WHERE " : " AND ") + condition; };
  if (onlyActive) add("DGPT.Active <> 0");
  if (paymentId) add("DGPT.FKPayment = " + Num(*paymentId));
  if (donationId) add("DGP.GiftId = " + Num(*donationId));
  auto list = com::MakeObject<Transactions>();
  AccountCache cache;
  ado::RowReader rows(host::Query(TransactionQuery(true) + where));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    const bool joined = host::Present(rows.Value("joinedPaymentId")) && host::Present(rows.Value("joinedGiftId"));
    com::ComPtr<Transaction> t = joined ? ReadTransaction(rows, cache) : com::MakeObject<Transaction>();
    com::Variant key(rows.Value("id").ToInt32());
    list->Add(com::Variant(t), key);
  }
  rows.Close();
  return list;
}

com::Variant AccountingManage::GetTransactions(com::Variant& OnlyActive, const com::Variant& PaymentId,
                                              const com::Variant& DonationId) {
  return Reported("GetTransactions", com::Variant(), [&](com::Variant& result) {
    result = com::Variant(LoadTransactions(Flag(OnlyActive, false), IdHandedIn(PaymentId), IdHandedIn(DonationId)));
  });
}

com::ComPtr<Transaction> AccountingManage::GetNewTransaction(const com::Variant& FundId, const com::Variant& TypeId) {
  auto t = com::MakeObject<Transaction>();
  if (Given(FundId) && Given(TypeId)) {
    com::ComPtr<Fund> fund = LoadFund(FundId.ToInt32());
    com::ComPtr<DonationTypeAccounts> pairs = fund->GetDonationTypeAccounts();
    DonationTypeAccount* pair = pairs ? pairs->PairOf(TypeId.ToInt32()) : nullptr;
    if (!pair)
      com::Raise(1717, "AccountingManage",
                 "Fund " + Num(FundId.ToInt32()) + " has no accounts for donation type " + Num(TypeId.ToInt32()) +
                     "; set its accounts before booking to it.");
    t->SetAccounts(com::ComPtr<Account>(pair->CreditAccount()), com::ComPtr<Account>(pair->DebitAccount()));
    t->SetClassId(fund->FKClass());
    t->SetFundId(FundId.ToInt32());
  }
  t->SetIsNew(true);
  t->SetActive(true);
  t->SetPosted(false);
  t->SetIsDirty(false);
  return t;
}

void AccountingManage::Insert(Transaction& t) {
  if (!t.CreditAccount() || !t.DebitAccount())
    com::Raise(1717, "AccountingManage", "A ledger row needs both a credit and a debit account.");
  host::Execute(
      "INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKClass, FKCreditAccount, FKDebitAccount, "
      "Posted, PostedDate, [Active], [Action], [Amount], lastActionBy, transactionDate) VALUES (" +
      Num(t.PaymentId()) + ", " + Num(t.FundId()) + ", " + Num(t.ClassId()) + ", " + Num(t.CreditAccount()->id()) +
      ", " + Num(t.DebitAccount()->id()) + ", " + Lit(false, kBool) + ", NULL, " + Lit(t.Active(), kBool) + ", " +
      Lit(t.Action(), kText) + ", " + Lit(t.Amount(), kNumber) + ", " + Num(host::CurrentUserId()) + ", " +
      Lit(NowDate(), kDate) + ")");
  t.SetId(host::LastIdentity().ToInt32());
  t.SetUserId(host::CurrentUserId());
  t.SetPosted(false);
  t.SetPostedDate(com::Date{0});
  t.SetIsNew(false);
  t.SetIsDirty(false);
}

bool AccountingManage::InsertTransaction(const com::Variant& oTransaction) {
  Insert(*RequireTransaction(oTransaction));
  return true;
}

bool AccountingManage::Critical(Transaction& t) {
  com::ComPtr<Transaction> stored = LoadTransaction(t.id());
  auto idOf = [](const Account* a) { return a ? a->id() : 0; };
  const bool critical = stored->FundId() != t.FundId() || idOf(stored->CreditAccount()) != idOf(t.CreditAccount()) ||
                        idOf(stored->DebitAccount()) != idOf(t.DebitAccount()) || stored->Amount() != t.Amount();
  if (critical) t.SetClassId(LoadFund(t.FundId())->FKClass());
  return critical;
}

bool AccountingManage::hasCriticalUpdate(com::Variant& oTransaction) { return Critical(*RequireTransaction(oTransaction)); }

// Only the bookkeeping columns: the class stays the one the row was booked under (a booking's
// class follows its fund, and a change of fund books a new row with the fund's class).
void AccountingManage::UpdateInPlace(Transaction& t) {
  host::Execute("UPDATE donor_gifts_payments_transactions SET [Posted] = " + Lit(t.Posted(), kBool) +
                ", PostedDate = " + Lit(com::Variant(t.PostedDate()), kDate) + ", [Active] = " + Lit(t.Active(), kBool) +
                ", [Action] = " + Lit(t.Action(), kText) + ", transactionDate = " + Lit(com::Variant(t.TransactionDate()), kDate) +
                ", lastActionBy = " + Num(host::CurrentUserId()) + " WHERE id = " + Num(t.id()));
  t.SetIsDirty(false);
}

// A critical change voids the stored row and books the record as a new row, whose id the
// record takes; the record comes back clean, so a second save writes nothing.
bool AccountingManage::UpdateTransaction(const com::Variant& oTransaction) {
  Transaction& t = *RequireTransaction(oTransaction);
  host::OwnTransaction tx;
  if (Critical(t)) {
    com::ComPtr<Transaction> stored = LoadTransaction(t.id());
    Void(*stored, false);
    Insert(t);
  } else {
    UpdateInPlace(t);
  }
  tx.Commit();
  return true;
}

// The reversal of the stored row: the row goes inactive, and a "Void" row with the accounts
// swapped repeats its payment, fund, class and amount.
void AccountingManage::Void(Transaction& stored, bool makeActive) {
  stored.SetActive(false);
  UpdateInPlace(stored);
  auto reversal = com::MakeObject<Transaction>();
  reversal->SetPaymentId(stored.PaymentId());
  reversal->SetFundId(stored.FundId());
  reversal->SetClassId(stored.ClassId());
  reversal->SetAmount(stored.Amount());
  reversal->SetAccounts(com::ComPtr<Account>(stored.DebitAccount()), com::ComPtr<Account>(stored.CreditAccount()));
  reversal->SetActive(makeActive);
  reversal->SetAction("Void");
  Insert(*reversal);
}

// A permanent delete of a posted row would take it out of books it is already in: such a row
// is voided instead.
bool AccountingManage::DeleteTransaction(const com::Variant& oTransaction, const com::Variant& PermDelete,
                                         const com::Variant& MakeActive) {
  Transaction& t = *RequireTransaction(oTransaction);
  com::ComPtr<Transaction> stored = LoadTransaction(t.id());
  if (Flag(PermDelete, false) && !stored->Posted()) {
    host::Execute("DELETE FROM donor_gifts_payments_transactions WHERE id = " + Num(t.id()));
    return true;
  }
  // Every stored row is reversed, in force or not, so that voiding all of a payment's rows
  // nets them to nothing whatever went before (a posted row kept by a permanent delete
  // included). A row that is no longer there has nothing to reverse.
  if (stored->id() == 0) return true;
  host::OwnTransaction tx;
  Void(*stored, Flag(MakeActive, false));
  tx.Commit();
  return true;
}

bool AccountingManage::MovePaymentTransactions(std::int32_t OldPaymentID, std::int32_t NewPaymentID) {
  host::Execute("UPDATE donor_gifts_payments_transactions SET FKPayment = " + Num(NewPaymentID) +
                " WHERE FKPayment = " + Num(OldPaymentID));
  return true;
}

// One transaction for the whole collection; afterwards its records are clean and its removed
// records forgotten, so saving the same collection again writes nothing twice.
bool AccountingManage::UpdateTransactions(const com::Variant& oTransactions, const com::Variant& PaymentId) {
  Transactions& list = *RequireTransactions(oTransactions);
  host::OwnTransaction tx;
  StateGuard<Transaction> states;
  for (const com::Variant& item : list.items()) {
    Transaction& t = *RequireTransaction(item);
    states.Keep(t);
    if (t.IsNew()) {
      if (Given(PaymentId)) t.SetPaymentId(PaymentId.ToInt32());
      Insert(t);
    } else if (t.IsDirty()) {
      if (Given(PaymentId)) t.SetPaymentId(PaymentId.ToInt32());
      UpdateTransaction(item);
    }
  }
  for (const com::Variant& item : list.DeletedItems()->Items())
    DeleteTransaction(item, com::Variant(false), com::Variant(false));
  tx.Commit();
  states.Commit();
  list.DeletedItems()->Clear();
  return true;
}

bool AccountingManage::DeletePaymentTransactions(const com::Variant& PaymentId, const com::Variant& PermDelete,
                                                 const com::Variant& OnlyActive) {
  host::OwnTransaction tx;
  com::ComPtr<Transactions> list = LoadTransactions(Flag(OnlyActive, true), PaymentId.ToInt32());
  for (const com::Variant& item : list->items()) DeleteTransaction(item, PermDelete, com::Variant(false));
  tx.Commit();
  return true;
}

bool AccountingManage::DeleteDonationTransactions(const com::Variant& DonationId, const com::Variant& PermDelete) {
  const bool perm = Flag(PermDelete, false);
  host::OwnTransaction tx;
  com::ComPtr<Transactions> list = LoadTransactions(!perm, std::nullopt, DonationId.ToInt32());
  for (const com::Variant& item : list->items()) DeleteTransaction(item, com::Variant(perm), com::Variant(true));
  tx.Commit();
  return true;
}

// Undoes a void: the reversing row goes inactive and the original booking is written again,
// active, with the action of the row that was voided.
com::Variant AccountingManage::RestoreTransaction(const com::Variant& oTransaction) {
  return Reported("RestoreTransaction", com::Variant(), [&](com::Variant& result) {
    Transaction& t = *RequireTransaction(oTransaction);
    host::OwnTransaction tx;
    t.SetActive(false);
    UpdateTransaction(oTransaction);
    std::string action;
    if (t.CreditAccount() && t.DebitAccount()) {
      ado::RowReader rows(host::Query(
          "SELECT [Action] FROM donor_gifts_payments_transactions WHERE FKPayment = " + Num(t.PaymentId()) +
          " AND FKFund = " + Num(t.FundId()) + " AND FKCreditAccount = " + Num(t.DebitAccount()->id()) +
          " AND FKDebitAccount = " + Num(t.CreditAccount()->id()) + " AND [Amount] = " + Lit(t.Amount(), kNumber) +
          " AND [Action] <> 'Void' AND id < " + Num(t.id()) + " ORDER BY id DESC"));
      if (!rows.AtEnd()) action = rows.Value(0).ToString();
      rows.Close();
    }
    if (action.empty())
      action = t.Amount() > com::Currency{0} ? (t.IsPledgePayment() ? "Pledge Payment" : "Gift") : "Pledge";
    // The record itself becomes the booking written again.
    t.SetAccounts(com::ComPtr<Account>(t.DebitAccount()), com::ComPtr<Account>(t.CreditAccount()));
    t.SetAction(action);
    t.SetActive(true);
    Insert(t);
    tx.Commit();
    result = com::Variant(true);
  });
}

bool AccountingManage::RestoreTransactions(const com::Variant& oTransactions) {
  Transactions& list = *RequireTransactions(oTransactions);
  host::OwnTransaction tx;
  for (const com::Variant& item : list.items()) {
    if (RestoreTransaction(item).IsEmpty()) return false;  // reported; the transaction rolls back
  }
  tx.Commit();
  return true;
}

void AccountingManage::UpdateTransactionsFromType(com::Variant& oTransactions, std::int32_t pDonationType) {
  Transactions& list = *RequireTransactions(oTransactions);
  for (const com::Variant& item : list.items()) {
    Transaction& t = *RequireTransaction(item);
    com::ComPtr<DonationTypeAccounts> pairs = ReadPairs(" WHERE FKFund = " + Num(t.FundId()));
    DonationTypeAccount* pair = pairs->PairOf(pDonationType);
    if (!pair || !pair->CreditAccount() || !pair->DebitAccount())
      com::Raise(1717, "AccountingManage",
                 "Fund " + Num(t.FundId()) + " has no accounts for donation type " + Num(pDonationType) +
                     "; set its accounts before booking to it.");
    t.SetAccounts(GetAccount(com::Variant(pair->CreditAccount()->id())),
                  GetAccount(com::Variant(pair->DebitAccount()->id())));
  }
}

com::Variant AccountingManage::GetPaymentSubTypeType(std::int32_t SubTypeId) {
  ado::RowReader rows(host::Query("SELECT [type] FROM donor_list_gifts_payment_subtype WHERE id = " + Num(SubTypeId)));
  com::Variant result(std::int32_t{0});
  if (!rows.AtEnd())
    if (com::Variant v = rows.Value(0); host::Present(v)) result = v;
  rows.Close();
  return result;
}

// Added up in currency, so that ten amounts of 0.10 make exactly 1, and answered as a double.
double AccountingManage::GetTransactionsSum(const com::Variant& oTransactions) {
  std::int64_t sum = 0;
  for (const com::Variant& item : RequireTransactions(oTransactions)->items())
    sum += RequireTransaction(item)->Amount().scaled;
  return static_cast<double>(sum) / 10000.0;
}

// ---- posting batches ----

com::Variant AccountingManage::CreateTransactionBatch(const com::Variant& DateFrom, const com::Variant& DateTo,
                                                     const com::Variant& NumTrans, const com::Variant& TransBasis,
                                                     const com::Variant& TransSummary,
                                                     const com::Variant& SummaryPeriod) {
  return Reported("CreateTransactionBatch", com::Variant(std::int32_t{0}), [&](com::Variant& result) {
    host::Execute("INSERT INTO donor_transaction_batch (dteFrom, dteTo, actionBy, numTransactions, TransBasis, "
                  "TransSummary, SummaryPeriod, dteAction) VALUES (" +
                  Lit(DateFrom, kDate) + ", " + Lit(DateTo, kDate) + ", " + Num(host::CurrentUserId()) + ", " +
                  Lit(NumTrans, kNumber) + ", " + Lit(TransBasis, kNumber) + ", " + Lit(TransSummary, kNumber) + ", " +
                  Lit(SummaryPeriod, kNumber) + ", " + Lit(NowDate(), kDate) + ")");
    com::Variant id = host::LastIdentity();
    // No id (no row, or Null) is told, not answered: a run started under it would post its rows
    // to no batch while the page believed the batch made.
    if (!host::Present(id)) com::Raise(1717, "AccountingManage", "The new batch's id could not be read.");
    result = id;
  });
}

void AccountingManage::GetTransactionBatchInfo(const com::Variant& BatchID, com::Variant& TransCash,
                                               com::Variant& TransSummary, com::Variant& SummaryPeriod,
                                               com::Variant& QuickBooksPath, com::Variant& BatchDate) {
  ado::RowReader rows(host::Query("SELECT * FROM donor_transaction_batch WHERE Id = " + Id(BatchID)));
  if (rows.AtEnd()) return;
  if (auto v = rows.Value("TransBasis"); !v.IsNull()) TransCash = v;
  if (auto v = rows.Value("TransSummary"); !v.IsNull()) TransSummary = v;
  if (auto v = rows.Value("SummaryPeriod"); !v.IsNull()) SummaryPeriod = v;
  else SummaryPeriod = com::Variant(std::int32_t{0});
  if (auto v = rows.Value("QuickBooksPath"); !v.IsNull()) QuickBooksPath = v;
  if (auto v = rows.Value("dteAction"); !v.IsNull()) BatchDate = v;
  rows.Close();
}

bool AccountingManage::UpdateTransactionBatch(const com::Variant& BatchID, const com::Variant& QuickBooksPath) {
  return Reported("UpdateTransactionBatch", false, [&](bool& result) {
    host::Execute("UPDATE donor_transaction_batch SET QuickBooksPath = " + Lit(QuickBooksPath, kText) +
                  " WHERE id = " + Id(BatchID));
    result = true;
  });
}

bool AccountingManage::RemoveBatchId(std::int32_t BatchID) {
  return Reported("RemoveBatchId", false, [&](bool& result) {
    host::Execute("DELETE FROM donor_transaction_batch WHERE id = " + Num(BatchID));
    result = true;
  });
}

// Marks a ledger row posted under its batch and entry id, active or not; a row posted again
// takes the new date, entry and batch. A row that does not exist is refused, so that the
// export is never told a posting was recorded when nothing was.
bool AccountingManage::PostTransaction(std::int32_t TransactionId, std::int32_t BatchID, com::Variant& AccountingId) {
  return Reported("PostTransaction", false, [&](bool& result) {
    ado::RowReader rows(host::Query("SELECT Posted FROM donor_gifts_payments_transactions WHERE id = " + Num(TransactionId)));
    if (rows.AtEnd()) com::Raise(1717, "AccountingManage", "There is no ledger row " + Num(TransactionId) + ".");
    rows.Close();
    com::Variant entry = AccountingId.IsMissing() || AccountingId.IsEmpty() ? com::Variant("") : AccountingId;
    host::Execute("UPDATE donor_gifts_payments_transactions SET Posted = " + Lit(true, kBool) +
                  ", PostedDate = " + Lit(NowDate(), kDate) + ", accountingid = " + Lit(entry, kText) +
                  ", postBatchId = " + Num(BatchID) + " WHERE id = " + Num(TransactionId));
    result = true;
  });
}

}  // namespace donations
