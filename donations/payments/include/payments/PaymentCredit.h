// A soft credit (part or all of one payment credited to another donor) and the keyed
// collection of a payment's credits. The donation manager stores them; these classes hold the
// values and the change tracking: every tracked assignment marks the credit dirty, the donor's
// display name and the donor as loaded do not.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "ledger/InternalRecord.h"
#include "procedures/CollectionTemplate.h"

namespace donations {

class PaymentCredit : public com::Object, public InternalRecord {
 public:
  bool IsDirty() const { return isDirty_; }
  void SetIsDirty(bool v) { isDirty_ = v; }
  bool IsNew() const { return isNew_; }
  // Module-internal (not on the automation interface): the flag, then IsDirty True.
  void SetIsNew(const com::Variant& v) override;
  std::int32_t id() const { return id_; }
  void SetId(std::int32_t v) { id_ = v; isDirty_ = true; }
  std::int32_t PaymentId() const { return paymentId_; }
  void SetPaymentId(std::int32_t v) { paymentId_ = v; isDirty_ = true; }
  std::int32_t CreditDonorId() const { return creditDonorId_; }
  void SetCreditDonorId(std::int32_t v) { creditDonorId_ = v; isDirty_ = true; }
  std::string CreditDonorName() const { return creditDonorName_; }
  void SetCreditDonorName(const std::string& v) { creditDonorName_ = v; }
  com::Currency CreditAmount() const { return creditAmount_; }
  void SetCreditAmount(com::Currency v) { creditAmount_ = v; isDirty_ = true; }
  bool ExcludeFromDonationDonorOverallGiving() const { return exclude_; }
  void SetExclude(bool v) { exclude_ = v; isDirty_ = true; }
  bool Acknowledged() const { return acknowledged_; }
  void SetAcknowledged(bool v) { acknowledged_ = v; isDirty_ = true; }
  std::string HowAcknowledged() const { return howAcknowledged_; }
  void SetHowAcknowledged(const std::string& v) { howAcknowledged_ = v; isDirty_ = true; }
  com::Date AcknowledgedDate() const { return acknowledgedDate_; }
  void SetAcknowledgedDate(com::Date v) { acknowledgedDate_ = v; isDirty_ = true; }
  bool AcknowledgedMailingList() const { return mailingList_; }
  void SetAcknowledgedMailingList(bool v) { mailingList_ = v; isDirty_ = true; }
  std::int32_t OriginalCreditDonorId() const { return originalDonorId_; }
  void SetOriginalCreditDonorId(std::int32_t v) { originalDonorId_ = v; }
  // Copies the tracked values and the name of another credit (IsNew and the original donor
  // stay); anything but a payment credit is a type mismatch before anything is copied.
  void CopyFrom(const com::Variant& Master);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.PaymentCredit"; }

 private:
  bool isDirty_ = false, isNew_ = false, exclude_ = false, acknowledged_ = false, mailingList_ = false;
  std::int32_t id_ = 0, paymentId_ = 0, creditDonorId_ = 0, originalDonorId_ = 0;
  std::string creditDonorName_, howAcknowledged_;
  com::Currency creditAmount_{0};
  com::Date acknowledgedDate_{0};
};

// Forwards every member to one CollectionTemplate, made with the collection and finished with it.
class PaymentCredits : public com::Object {
 public:
  PaymentCredits();
  ~PaymentCredits() override;

  void Add(const com::Variant& oObject, com::Variant& sKey) { list_->Add(oObject, sKey); }
  com::Variant Item(const com::Variant& i) const { return list_->Item(i); }
  com::Variant ItemByKey(const com::Variant& k) const { return list_->ItemByKey(k); }
  com::Variant SortedItems() const { return list_->SortedItems(); }
  std::int32_t Count() const { return list_->Count(); }
  void Remove(const com::Variant& i) { list_->Remove(i, com::Variant(true)); }
  void RemoveByKey(const com::Variant& k, const com::Variant& addToDeleted) {
    list_->RemoveByKey(k, addToDeleted.IsMissing() ? com::Variant(true) : addToDeleted);
  }
  void RemoveAll() { list_->RemoveAll(); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return list_->NewEnum(); }
  com::ComPtr<com::Collection> DeletedItems() const { return list_->DeletedItems(); }
  com::ComPtr<com::Collection> Items() const { return list_->Items(); }
  void Move(const com::Variant& i, const com::Variant& sort, const com::Variant& direction) {
    list_->Move(i, sort.ToInt32(), direction.ToInt32());
  }
  void MoveByKey(const com::Variant& k, const com::Variant& sort, const com::Variant& direction) {
    list_->MoveByKey(k, sort.ToInt32(), direction.ToInt32());
  }
  void Sort(const com::Variant& column) { list_->Sort(column.ToString()); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.PaymentCredits"; }

 private:
  com::ComPtr<benivo::CollectionTemplate> list_;
};

PaymentCredit* AsCredit(const com::Variant& v);

}  // namespace donations
