// Member tables of the soft credit and its collection (see PaymentCredit.h).
#include "payments/PaymentCredit.h"

#include "com/error.h"
#include "com/hresult.h"

namespace donations {

PaymentCredit* AsCredit(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  return value.IsObject() && !value.IsNothing() ? dynamic_cast<PaymentCredit*>(value.RawDispatch()) : nullptr;
}

void PaymentCredit::SetIsNew(const com::Variant& v) {
  isNew_ = v.Deref().ChangeType(com::VT_BOOL).ToBool();
  isDirty_ = true;
}

void PaymentCredit::CopyFrom(const com::Variant& Master) {
  const PaymentCredit* m = AsCredit(Master);
  if (!m) throw com::ComError(com::DISP_E_TYPEMISMATCH);
  SetId(m->id());
  SetPaymentId(m->PaymentId());
  SetCreditDonorId(m->CreditDonorId());
  SetCreditDonorName(m->CreditDonorName());
  SetCreditAmount(m->CreditAmount());
  SetExclude(m->ExcludeFromDonationDonorOverallGiving());
  SetAcknowledged(m->Acknowledged());
  SetHowAcknowledged(m->HowAcknowledged());
  SetAcknowledgedDate(m->AcknowledgedDate());
  SetAcknowledgedMailingList(m->AcknowledgedMailingList());
}

const com::DispatchTable& PaymentCredit::Table() const {
  using C = PaymentCredit;
  static const auto t = com::DispatchTable::Build<C>("PaymentCredit")
                            .Property("IsDirty", &C::IsDirty, &C::SetIsDirty)
                            .Get("IsNew", &C::IsNew)
                            .Property("id", &C::id, &C::SetId)
                            .Property("PaymentId", &C::PaymentId, &C::SetPaymentId)
                            .Property("CreditDonorId", &C::CreditDonorId, &C::SetCreditDonorId)
                            .Property("CreditDonorName", &C::CreditDonorName, &C::SetCreditDonorName)
                            .Property("CreditAmount", &C::CreditAmount, &C::SetCreditAmount)
                            .Property("ExcludeFromDonationDonorOverallGiving", &C::ExcludeFromDonationDonorOverallGiving,
                                      &C::SetExclude)
                            .Property("Acknowledged", &C::Acknowledged, &C::SetAcknowledged)
                            .Property("HowAcknowledged", &C::HowAcknowledged, &C::SetHowAcknowledged)
                            .Property("AcknowledgedDate", &C::AcknowledgedDate, &C::SetAcknowledgedDate)
                            .Property("AcknowledgedMailingList", &C::AcknowledgedMailingList,
                                      &C::SetAcknowledgedMailingList)
                            .Property("OriginalCreditDonorId", &C::OriginalCreditDonorId, &C::SetOriginalCreditDonorId)
                            .Method("CopyFrom", &C::CopyFrom)
                            .Done();
  return t;
}

PaymentCredits::PaymentCredits() : list_(com::MakeObject<benivo::CollectionTemplate>()) { list_->Initialize(); }

PaymentCredits::~PaymentCredits() { list_->Terminate(); }

const com::DispatchTable& PaymentCredits::Table() const {
  using C = PaymentCredits;
  static const auto t = com::DispatchTable::Build<C>("PaymentCredits")
                            .Method("Add", &C::Add)
                            .Get("Item", &C::Item)  // no default member: scripts name Item
                            .Get("ItemByKey", &C::ItemByKey)
                            .Get("SortedItems", &C::SortedItems)
                            .Get("Count", &C::Count)  // pages read it as a number
                            .Method("Remove", &C::Remove)
                            .Method("RemoveByKey", &C::RemoveByKey)
                            .Method("RemoveAll", &C::RemoveAll)
                            .Get("NewEnum", &C::NewEnum, com::DISPID_NEWENUM)
                            .Get("DeletedItems", &C::DeletedItems)
                            .Get("Items", &C::Items)
                            .Method("Move", &C::Move)
                            .Method("MoveByKey", &C::MoveByKey)
                            .Method("Sort", &C::Sort)
                            .Done();
  return t;
}

}  // namespace donations
