// AccountingManage: the donations module's manager of the accounting lists — the chart of
// accounts and the classes, the funds with their per-donation-type account pairs, the ledger
// rows of payments (booked, voided by reversing rows, restored, moved), the pledge-payment
// removal, and the posting batches of the accounting export. It keeps no state between calls;
// pages and other modules reach it as App.Modules.donation.Accounting by member name.
//
// Where this differs from a plain reading of its design, on purpose (README.md lists each):
// every save of several rows runs in one transaction (opened only when none is open), saved
// records come back clean with their new ids, records that are still referred to or already
// posted are not deleted for good, a fund without accounts for a donation type is refused with
// a clear message, and ledger sums stay in currency.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "ledger/Account.h"
#include "ledger/Fund.h"
#include "ledger/Transaction.h"

namespace ado {
class RowReader;
}

namespace donations {

class AccountingManage : public com::Object {
 public:
  // ---- accounts and classes ----
  com::ComPtr<Account> GetAccount(const com::Variant& AccountId);
  com::Variant GetAccounts(const com::Variant& AccountingId, const com::Variant& Mapped);
  com::ComPtr<Account> GetNewAccount();
  bool UpdateAccounts(const com::Variant& oAccounts);
  bool InsertAccount(const com::Variant& oAccount);
  bool UpdateAccount(const com::Variant& oAccount);
  bool DeleteAccount(const com::Variant& oAccount);
  com::ComPtr<Class> GetClass(const com::Variant& id);
  com::Variant GetClasses(const com::Variant& AccountingId, const com::Variant& Mapped);
  bool UpdateClasses(const com::Variant& oClasses);
  bool InsertClass(const com::Variant& oClass);
  bool UpdateClass(const com::Variant& oClass);
  bool DeleteClass(const com::Variant& oClass);
  bool ResetAccountsQBMapping();
  bool ResetClassesQBMapping(const com::Variant& ResetFundClassMapping);
  com::Variant GetUnmappedAccounts(const com::Variant& MapAccounts, const com::Variant& makeConnection);
  com::Variant GetMappedAccounts(const com::Variant& MapAccounts, const com::Variant& makeConnection);
  bool IsAccountInUse(const com::Variant& id);
  bool IsAccountPosted(const com::Variant& id);
  com::Variant GetUnmappedClasses(const com::Variant& MapClasses, const com::Variant& makeConnection);
  com::Variant GetMappedClasses(const com::Variant& MapClasses, const com::Variant& makeConnection);
  bool IsClassInUse(const com::Variant& id);
  bool IsClassPosted(const com::Variant& id);

  // ---- funds and donation-type accounts ----
  com::Variant GetFund(const com::Variant& id);
  com::Variant GetPaymentFunds(std::int32_t PaymentId);
  com::Variant GetFunds();
  void GetFundTypeAccounts(std::int32_t FundId, std::int32_t DonationType, com::Variant& CreditAccountId,
                           com::Variant& DebitAccountId);
  com::ComPtr<Fund> GetNewFund();
  bool InsertFund(com::Variant& oFund);
  bool UpdateFund(const com::Variant& oFund);
  bool DeleteFund(const com::Variant& oFund);
  bool UpdateFunds(const com::Variant& oFunds);
  com::Variant GetDonationTypeOrder(const com::Variant& DonationType);
  com::Variant GetDonationTypeTextFromType(const com::Variant& DonationType);
  com::Variant GetDonationTypeAccount(const com::Variant& id);
  com::Variant GetDonationTypeAccounts(const com::Variant& FundId);
  com::ComPtr<DonationTypeAccount> GetNewDonationTypeAccount(const com::Variant& pDonationType);
  bool InsertDonationTypeAccount(const com::Variant& oDonationTypeAccount);
  bool UpdateDonationTypeAccount(const com::Variant& oDonationTypeAccount);
  bool DeleteDonationTypeAccount(const com::Variant& oDonationTypeAccount);
  bool UpdateDonationTypeAccounts(const com::Variant& oDonationTypeAccounts, com::Variant& FundId);
  bool DeleteFundDonationTypeAccounts(const com::Variant& FundId);

  // ---- ledger rows ----
  com::Variant GetTransaction(const com::Variant& TransactionId);
  com::Variant GetTransactions(com::Variant& OnlyActive, const com::Variant& PaymentId,
                               const com::Variant& DonationId);
  com::ComPtr<Transaction> GetNewTransaction(const com::Variant& FundId, const com::Variant& TypeId);
  bool InsertTransaction(const com::Variant& oTransaction);
  bool hasCriticalUpdate(com::Variant& oTransaction);
  bool UpdateTransaction(const com::Variant& oTransaction);
  void UpdateTransactionsFromType(com::Variant& oTransactions, std::int32_t pDonationType);
  com::Variant GetPaymentSubTypeType(std::int32_t SubTypeId);
  double GetTransactionsSum(const com::Variant& oTransactions);
  bool DeleteTransaction(const com::Variant& oTransaction, const com::Variant& PermDelete,
                         const com::Variant& MakeActive);
  bool MovePaymentTransactions(std::int32_t OldPaymentID, std::int32_t NewPaymentID);
  bool UpdateTransactions(const com::Variant& oTransactions, const com::Variant& PaymentId);
  bool DeletePaymentTransactions(const com::Variant& PaymentId, const com::Variant& PermDelete,
                                 const com::Variant& OnlyActive);
  com::Variant RemovePledgePayment(std::int32_t GiftId, std::int32_t PaymentId);
  com::Variant RestoreTransaction(const com::Variant& oTransaction);
  bool RestoreTransactions(const com::Variant& oTransactions);
  bool DeleteDonationTransactions(const com::Variant& DonationId, const com::Variant& PermDelete);

  // ---- posting batches ----
  com::Variant CreateTransactionBatch(const com::Variant& DateFrom, const com::Variant& DateTo,
                                      const com::Variant& NumTrans, const com::Variant& TransBasis,
                                      const com::Variant& TransSummary, const com::Variant& SummaryPeriod);
  void GetTransactionBatchInfo(const com::Variant& BatchID, com::Variant& TransCash, com::Variant& TransSummary,
                               com::Variant& SummaryPeriod, com::Variant& QuickBooksPath, com::Variant& BatchDate);
  bool UpdateTransactionBatch(const com::Variant& BatchID, const com::Variant& QuickBooksPath);
  bool RemoveBatchId(std::int32_t BatchID);
  bool PostTransaction(std::int32_t TransactionId, std::int32_t BatchID, com::Variant& AccountingId);

  // ---- typed forms for the module's own code ----
  com::ComPtr<Transaction> LoadTransaction(std::int32_t id);
  // The rows of `ids` that exist, by id, read a few hundred to a statement.
  std::map<std::int32_t, com::ComPtr<Transaction>> LoadTransactions(const std::vector<std::int32_t>& ids);
  // Marks rows posted in `batchId`, each with the accounting id of its entry (`rowsByEntry`:
  // entry id → its rows). Every row is checked first and the marking refused (raises) when one
  // is posted already or does not exist; then the rows are marked a few hundred to a statement
  // and each entry's id written on its rows (one statement per entry, not per row).
  void MarkPosted(const std::map<std::string, std::vector<std::int32_t>>& rowsByEntry, std::int32_t batchId);
  // Writes `link` as the accounting id of the unposted rows of `ids` ("" clears it), a few
  // hundred to a statement: the link a post leaves on its rows before the package takes their
  // entries, so that a post stopped before the marking leaves them pending, never unsent.
  void LinkUnposted(const std::vector<std::int32_t>& ids, const std::string& link);
  // The rows of one payment and/or one gift (each only when given), or of the whole ledger.
  com::ComPtr<Transactions> LoadTransactions(bool onlyActive, std::optional<std::int32_t> paymentId,
                                             std::optional<std::int32_t> donationId = std::nullopt);
  com::ComPtr<Fund> LoadFund(std::int32_t id);
  // Inserts the line and gives it its new id; the line comes back neither new nor dirty.
  void Insert(Transaction& t);
  void Void(Transaction& stored, bool makeActive);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "AccountingManage"; }

 private:
  using AccountCache = std::map<std::int32_t, com::ComPtr<Account>>;
  com::ComPtr<Account> CachedAccount(AccountCache& cache, const com::Variant& id);
  com::ComPtr<Transaction> ReadTransaction(ado::RowReader& rows, AccountCache& cache);
  // The row with its payment's and gift's values (inner joins). For a list, outer joins that also
  // answer the joined payment's and gift's ids, so one statement tells which rows find none.
  std::string TransactionQuery(bool forList = false) const;
  com::ComPtr<Accounts> ReadAccounts(const std::string& condition);
  com::ComPtr<Classes> ReadClasses(const std::string& condition);
  com::ComPtr<DonationTypeAccounts> ReadPairs(const std::string& condition);
  void FillPair(DonationTypeAccount& pair, ado::RowReader& rows, AccountCache& cache);
  bool SaveAccount(Account& account, bool insert);
  bool SaveClass(Class& cls, bool insert);
  bool RemoveAccount(Account& account);
  bool RemoveClass(Class& cls);
  void SavePair(DonationTypeAccount& pair, bool insert);
  void SaveFund(Fund& fund, bool insert);
  bool RemoveFund(Fund& fund);
  void UpdateInPlace(Transaction& t);
  bool Critical(Transaction& t);
  com::ComPtr<Account> AccountByIdOrNull(std::int32_t id);
};

// Donation-type codes: 1 Money, 2 In-Kind, 3 Security, 4 Pledge; Empty for any other code.
com::Variant DonationTypeText(std::int32_t code);
com::Variant DonationTypeOrder(std::int32_t code);

}  // namespace donations
