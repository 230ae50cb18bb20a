// One fund split of a gift (DonationFund) and the two keyed lists of the records layer: the
// splits of one gift (DonationFunds, keyed by fund id) and a list of gifts (Donations, keyed by
// gift id). Both lists forward every member to one CollectionTemplate; DonationFunds adds the
// lookup Fund.
#pragma once

#include <cstdint>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "procedures/CollectionTemplate.h"

namespace donations {

class DonationFund : public com::Object {
 public:
  std::int32_t Id() const { return id_; }
  std::int32_t FKFund() const { return fkFund_; }
  com::Currency FundAmount() const { return amount_; }
  void SetFundAmount(const com::Variant& v);
  void SetFundAmountValue(com::Currency c) { amount_ = c; isDirty_ = true; }
  std::int32_t TransactionId() const { return transactionId_; }
  std::int32_t FKDebitAccount() const { return debit_; }
  std::int32_t FKCreditAccount() const { return credit_; }
  std::int32_t FKClass() const { return class_; }
  bool IsDirty() const { return isDirty_; }
  void SetIsDirty(bool v) { isDirty_ = v; }
  bool IsNew() const { return isNew_; }

  // Module-internal setters: each marks the split dirty.
  void SetId(const com::Variant& v) { id_ = v.Deref().ChangeType(com::VT_I4).ToInt32(); isDirty_ = true; }
  void SetFKFund(const com::Variant& v) { fkFund_ = v.Deref().ChangeType(com::VT_I4).ToInt32(); isDirty_ = true; }
  void SetTransactionId(const com::Variant& v) { transactionId_ = Long(v); isDirty_ = true; }
  void SetFKDebitAccount(const com::Variant& v) { debit_ = Long(v); isDirty_ = true; }
  void SetFKCreditAccount(const com::Variant& v) { credit_ = Long(v); isDirty_ = true; }
  void SetFKClass(const com::Variant& v) { class_ = Long(v); isDirty_ = true; }
  void SetIsNew(const com::Variant& v) { isNew_ = v.Deref().ChangeType(com::VT_BOOL).ToBool(); isDirty_ = true; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonationFund"; }

 private:
  static std::int32_t Long(const com::Variant& v) { return v.Deref().ChangeType(com::VT_I4).ToInt32(); }
  std::int32_t id_ = 0, fkFund_ = 0, transactionId_ = 0, debit_ = 0, credit_ = 0, class_ = 0;
  com::Currency amount_{};
  bool isDirty_ = false, isNew_ = false;
};

// The forwarding list shared by DonationFunds and Donations.
class TemplateList : public com::Object {
 public:
  TemplateList();
  ~TemplateList() override;
  void Add(const com::Variant& oObject, com::Variant& sKey);
  void AddKeyed(const com::Variant& oObject, std::int32_t key);
  com::Variant Item(const com::Variant& vntIndex) const { return template_->Item(vntIndex); }
  com::Variant ItemByKey(const com::Variant& vntKey) const { return template_->ItemByKey(vntKey); }
  com::Variant SortedItems() const { return template_->SortedItems(); }
  std::int32_t Count() const { return template_->Count(); }
  void Remove(const com::Variant& vntIndex) { template_->Remove(vntIndex, com::Variant(true)); }
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& addToDeleted);
  void RemoveAll() { template_->RemoveAll(); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return template_->NewEnum(); }
  com::ComPtr<com::Collection> DeletedItems() const { return template_->DeletedItems(); }
  com::ComPtr<com::Collection> Items() const { return template_->Items(); }
  void Move(const com::Variant& i, std::int32_t sort, std::int32_t direction) { template_->Move(i, sort, direction); }
  void MoveByKey(const com::Variant& k, std::int32_t sort, std::int32_t direction) { template_->MoveByKey(k, sort, direction); }
  void Sort(const std::string& column) { template_->Sort(column); }
  com::Variant ToString(const com::Variant&) const { return {}; }

 protected:
  // The forwarded members, for the lists' own tables to inherit.
  static const com::DispatchTable& ListTable();

 private:
  com::ComPtr<benivo::CollectionTemplate> template_;
};

class DonationFunds : public TemplateList {
 public:
  // The split of that fund, or Empty; never raises.
  com::Variant Fund(const com::Variant& vntKey) const;
  // The splits in collection order, typed.
  std::vector<com::ComPtr<DonationFund>> Splits() const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonationFunds"; }
};

class Donations : public TemplateList {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations"; }
};

}  // namespace donations
