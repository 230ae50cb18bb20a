// A ledger line (one fund share of a payment, credited to one account and debited to another)
// and the collection of a payment's lines. Records hold data only: every assignment stores the
// converted value, then marks the line dirty (IsDirty itself stores only the flag). IsNew and
// UserId are set only through the module's own setters: no members of the automation interface,
// the module's other libraries reach them through InternalLedgerRow.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "ledger/Account.h"
#include "ledger/InternalRecord.h"
#include "ledger/KeyedRecords.h"

namespace donations {

class Transaction : public com::Object, public InternalLedgerRow {
 public:
  std::string ObjectType() const { return "Transaction"; }
  bool IsDirty() const { return isDirty_; }
  void SetIsDirty(bool v) { isDirty_ = v; }
  bool IsNew() const { return isNew_; }
  // Module-internal: store the value and mark the line dirty.
  void SetIsNew(bool v) { isNew_ = v; isDirty_ = true; }
  void SetIsNew(const com::Variant& v) override;
  std::int32_t UserId() const { return userId_; }
  void SetUserId(std::int32_t v) { userId_ = v; isDirty_ = true; }
  void SetUserId(const com::Variant& v) override;

  std::int32_t id() const { return id_; }
  void SetId(std::int32_t v) { id_ = v; isDirty_ = true; }
  std::int32_t PaymentId() const { return paymentId_; }
  void SetPaymentId(std::int32_t v) { paymentId_ = v; isDirty_ = true; }
  std::int32_t FundId() const { return fundId_; }
  void SetFundId(std::int32_t v) { fundId_ = v; isDirty_ = true; }
  std::int32_t ClassId() const { return classId_; }
  void SetClassId(std::int32_t v) { classId_ = v; isDirty_ = true; }
  com::Variant CreditAccountValue() const;
  void SetCreditAccount(const com::Variant& v);
  com::Variant DebitAccountValue() const;
  void SetDebitAccount(const com::Variant& v);
  Account* CreditAccount() const { return credit_.get(); }
  Account* DebitAccount() const { return debit_.get(); }
  void SetAccounts(com::ComPtr<Account> credit, com::ComPtr<Account> debit) {
    credit_ = std::move(credit);
    debit_ = std::move(debit);
    isDirty_ = true;
  }
  bool Posted() const { return posted_; }
  void SetPosted(bool v) { posted_ = v; isDirty_ = true; }
  com::Date PostedDate() const { return postedDate_; }
  void SetPostedDate(com::Date v) { postedDate_ = v; isDirty_ = true; }
  com::Date TransactionDate() const { return transactionDate_; }
  void SetTransactionDate(com::Date v) { transactionDate_ = v; isDirty_ = true; }
  com::Date DonationPledgeDate() const { return donationPledgeDate_; }
  void SetDonationPledgeDate(com::Date v) { donationPledgeDate_ = v; isDirty_ = true; }
  std::string Action() const { return action_; }
  void SetAction(const std::string& v) { action_ = v; isDirty_ = true; }
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency v) { amount_ = v; isDirty_ = true; }
  bool Active() const { return active_; }
  void SetActive(bool v) { active_ = v; isDirty_ = true; }
  bool IsPledgePayment() const { return isPledgePayment_; }
  void SetIsPledgePayment(bool v) { isPledgePayment_ = v; isDirty_ = true; }
  std::int16_t PaymentTypeId() const { return paymentTypeId_; }
  void SetPaymentTypeId(std::int16_t v) { paymentTypeId_ = v; isDirty_ = true; }
  std::string checkNumber() const { return checkNumber_; }
  void SetCheckNumber(const std::string& v) { checkNumber_ = v; isDirty_ = true; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.Transaction"; }

 private:
  std::int32_t id_ = 0, paymentId_ = 0, fundId_ = 0, classId_ = 0, userId_ = 0;
  com::ComPtr<Account> credit_, debit_;
  bool posted_ = false, active_ = false, isPledgePayment_ = false, isNew_ = false, isDirty_ = false;
  com::Date postedDate_{0}, transactionDate_{0}, donationPledgeDate_{0};
  std::string action_, checkNumber_;
  com::Currency amount_{0};
  std::int16_t paymentTypeId_ = 0;
};

// The lines of one payment or of a ledger query; only stored lines reach DeletedItems.
class Transactions : public KeyedRecords {
 public:
  Transactions() : KeyedRecords(DeletedPolicy::StoredOnly, KeyForm::Number) {}
  // The first line of the fund, or Nothing.
  com::Variant ItemByFund(std::int32_t vntKey) const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.Transactions"; }
};

// The Account behind a variant holding one, or null for an empty reference (Nothing);
// anything else, Empty among them, is a type mismatch.
com::ComPtr<Account> AccountOf(const com::Variant& v);
Transaction* AsTransaction(const com::Variant& v);

}  // namespace donations
