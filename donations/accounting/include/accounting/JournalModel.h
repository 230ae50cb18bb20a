// The journal entries of one post as automation objects: `QBJournalAccount` (one line, the
// amount posted to one account), `QBJournalEntry` (one entry with its lines) and
// `QBJournalEntries` (the post's entries, keyed and sortable). They hold data only; every
// property is read and written through automation and stored in its own type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations::accounting {

class QBJournalAccount : public com::Object {
 public:
  std::string ObjectType() const { return "QBJournalAccount"; }
  std::string Key() const { return key_; }
  void SetKey(const std::string& v) { key_ = v; }
  std::string AccountName() const { return accountName_; }
  void SetAccountName(const std::string& v) { accountName_ = v; }
  std::int32_t FundId() const { return fundId_; }
  void SetFundId(std::int32_t v) { fundId_ = v; }
  std::string FundName() const { return fundName_; }
  void SetFundName(const std::string& v) { fundName_ = v; }
  std::int32_t ClassId() const { return classId_; }
  void SetClassId(std::int32_t v) { classId_ = v; }
  std::string ClassName() const { return className_; }
  void SetClassName(const std::string& v) { className_ = v; }
  std::string PaymentType() const { return paymentType_; }
  void SetPaymentType(const std::string& v) { paymentType_ = v; }
  std::string AccountType() const { return accountType_; }
  void SetAccountType(const std::string& v) { accountType_ = v; }
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency v) { amount_ = v; }
  bool IncomeLine() const { return incomeLine_; }
  void SetIncomeLine(bool v) { incomeLine_ = v; }
  bool Posted() const { return posted_; }
  void SetPosted(bool v) { posted_ = v; }

  const com::DispatchTable& Table() const override;

 private:
  std::string key_, accountName_, fundName_, className_, paymentType_, accountType_;
  std::int32_t fundId_ = 0, classId_ = 0;
  com::Currency amount_{};
  bool incomeLine_ = false, posted_ = false;
};

class QBJournalEntry : public com::Object {
 public:
  std::string ObjectType() const { return "QBJournalEntry"; }
  std::string Key() const { return key_; }
  void SetKey(const std::string& v) { key_ = v; }
  std::int32_t Sequence() const { return sequence_; }
  void SetSequence(std::int32_t v) { sequence_ = v; }
  std::int32_t PaymentId() const { return paymentId_; }
  void SetPaymentId(std::int32_t v) { paymentId_ = v; }
  std::int32_t TransactionId() const { return transactionId_; }
  void SetTransactionId(std::int32_t v) { transactionId_ = v; }
  com::Date TransactionDate() const { return transactionDate_; }
  void SetTransactionDate(com::Date v) { transactionDate_ = v; }
  std::string CustomerName() const { return customerName_; }
  void SetCustomerName(const std::string& v) { customerName_ = v; }
  std::string RefNumber() const { return refNumber_; }
  void SetRefNumber(const std::string& v) { refNumber_ = v; }
  bool PledgeEntry() const { return pledgeEntry_; }
  void SetPledgeEntry(bool v) { pledgeEntry_ = v; }
  // The lines, made empty at the first read of an entry that has none.
  com::ComPtr<com::Collection> JournalAccounts();
  // Replaces the lines with the collection given; anything else is a type mismatch.
  void SetJournalAccounts(const com::Variant& lines);

  const com::DispatchTable& Table() const override;

 private:
  std::string key_, customerName_, refNumber_;
  std::int32_t sequence_ = 0, paymentId_ = 0, transactionId_ = 0;
  com::Date transactionDate_{};
  bool pledgeEntry_ = false;
  com::ComPtr<com::Collection> accounts_;
};

// Each entry is held under "FK=" and the key it was added with; beside the keyed store a
// sorted array (slot 0 always empty, the entries in slots 1..Count) gives the order `Sort`
// made, new entries at its end.
class QBJournalEntries : public com::Object {
 public:
  QBJournalEntries();

  // A key in use is refused with the store's duplicate-key error, and nothing changes.
  void Add(const com::Variant& oObject, const com::Variant& sKey);
  // By position from 1 or by the whole stored key ("FK=…"); the store's error when none.
  com::Variant Item(const com::Variant& vntIndex) const;
  // The entry added under the key, or Nothing.
  com::Variant ItemByKey(const com::Variant& vntKey) const;
  // A copy of the sorted array; before the first add, slot 0 alone.
  com::Variant SortedItems() const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  // Takes the entry out of the store and every slot whose entry has its `Key` out of the
  // sorted array, which keeps the others in their order.
  void Remove(const com::Variant& vntIndex);
  void RemoveByKey(const com::Variant& vntKey);
  void RemoveAll();
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  com::ComPtr<com::Collection> Items() const { return items_; }
  // Orders the sorted array by the named property of the entries; the store keeps its order.
  void Sort(const std::string& SortColumn);

  const com::DispatchTable& Table() const override;

 private:
  static std::string StoredKey(const com::Variant& key);
  void DropFromSorted(const com::Variant& removed);

  com::ComPtr<com::Collection> items_;
  std::vector<com::Variant> sorted_;  // empty until the first add
};

}  // namespace donations::accounting
