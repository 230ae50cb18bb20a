// Funds, their per-donation-type account pairs, and the two collections. Records hold data
// only, except that a fund loads its pairs on the first read of DonationTypeAccounts through
// AccountingManage. Every assignment marks the record dirty (IsDirty stores only the flag).
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "ledger/Account.h"
#include "ledger/KeyedRecords.h"

namespace donations {

class DonationTypeAccounts;

class DonationTypeAccount : public com::Object {
 public:
  std::string ObjectType() const { return "DonationTypeAccount"; }
  bool IsDirty() const { return isDirty_; }
  void SetIsDirty(bool v) { isDirty_ = v; }
  bool IsNew() const { return isNew_; }
  void SetIsNewInternal(bool v) { isNew_ = v; isDirty_ = true; }
  std::int32_t id() const { return id_; }
  void SetId(std::int32_t v) { id_ = v; isDirty_ = true; }
  std::int32_t FundId() const { return fundId_; }
  void SetFundId(std::int32_t v) { fundId_ = v; isDirty_ = true; }
  std::string Name() const { return name_; }
  void SetName(const std::string& v) { name_ = v; isDirty_ = true; }
  std::int32_t DonationType() const { return donationType_; }
  void SetDonationType(std::int32_t v) { donationType_ = v; isDirty_ = true; }
  std::int32_t Order() const { return order_; }
  void SetOrder(std::int32_t v) { order_ = v; isDirty_ = true; }
  com::Variant CreditAccountValue() const;
  void SetCreditAccount(const com::Variant& v);
  com::Variant DebitAccountValue() const;
  void SetDebitAccount(const com::Variant& v);
  Account* CreditAccount() const { return credit_.get(); }
  Account* DebitAccount() const { return debit_.get(); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.DonationTypeAccount"; }

 private:
  std::int32_t id_ = 0, fundId_ = 0, donationType_ = 0, order_ = 0;
  std::string name_;
  bool isNew_ = false, isDirty_ = false;
  com::ComPtr<Account> credit_, debit_;
};

class Fund : public com::Object {
 public:
  std::string ObjectType() const { return "Fund"; }
  bool IsDirty() const { return isDirty_; }
  void SetIsDirty(bool v) { isDirty_ = v; }
  bool IsNew() const { return isNew_; }
  void SetIsNewInternal(bool v) { isNew_ = v; isDirty_ = true; }
  std::int32_t id() const { return id_; }
  void SetId(std::int32_t v) { id_ = v; isDirty_ = true; }
  std::string Name() const { return name_; }
  void SetName(const std::string& v) { name_ = v; isDirty_ = true; }
  std::int32_t FKClass() const { return fkClass_; }
  void SetFKClass(std::int32_t v) { fkClass_ = v; isDirty_ = true; }
  std::int32_t Order() const { return order_; }
  void SetOrder(std::int32_t v) { order_ = v; isDirty_ = true; }
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; isDirty_ = true; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; isDirty_ = true; }
  bool DonationTypeAccountsLoaded() const { return static_cast<bool>(accounts_); }
  // Loaded once through AccountingManage.GetDonationTypeAccounts(id); a failed load raises and
  // leaves the fund unloaded, so the next read tries again.
  com::ComPtr<DonationTypeAccounts> GetDonationTypeAccounts();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.Fund"; }

 private:
  std::int32_t id_ = 0, fkClass_ = 0, order_ = 0;
  std::string name_;
  bool default_ = false, visible_ = false, isNew_ = false, isDirty_ = false;
  com::ComPtr<DonationTypeAccounts> accounts_;
};

// Only stored funds go to DeletedItems; Funds has no default member.
class Funds : public KeyedRecords {
 public:
  Funds() : KeyedRecords(DeletedPolicy::StoredOnly, KeyForm::Number) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.Funds"; }
};

// Every removed pair goes to DeletedItems.
class DonationTypeAccounts : public KeyedRecords {
 public:
  DonationTypeAccounts() : KeyedRecords(DeletedPolicy::Always, KeyForm::Number) {}
  // The first pair of the donation type, or Empty.
  com::Variant ItemByType(std::int32_t vntKey) const;
  DonationTypeAccount* PairOf(std::int32_t donationType) const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.DonationTypeAccounts"; }
};

Fund* AsFund(const com::Variant& v);
DonationTypeAccount* AsPair(const com::Variant& v);

}  // namespace donations
