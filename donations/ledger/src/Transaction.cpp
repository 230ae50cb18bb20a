// Member tables of the ledger line and its collection (see Transaction.h).
#include "ledger/Transaction.h"

#include "com/error.h"
#include "com/hresult.h"

namespace donations {

// Gives the ledger line and its collection their late-bound side: conversions from variants to
// typed objects, and the tables that map member names to C++ methods. An account assigned by name
// passes through the table to its setter, which uses AccountOf to turn the variant into a counted
// pointer. Nothing becomes a null pointer there, while a plain value or an object of another class
// raises a type mismatch.
com::ComPtr<Account> AccountOf(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  if (value.IsNothing()) return {};
  if (value.IsObject())
    if (auto* account = dynamic_cast<Account*>(value.RawDispatch())) return com::ComPtr<Account>(account);
  throw com::ComError(com::DISP_E_TYPEMISMATCH);
}

// Unlike AccountOf, answers null instead of throwing when the variant holds no Transaction. The
// pointer is borrowed without a reference of its own, so it must not outlive the object's owner.
Transaction* AsTransaction(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  return value.IsObject() && !value.IsNothing() ? dynamic_cast<Transaction*>(value.RawDispatch()) : nullptr;
}

// The variant is converted first, so the inner call picks the typed overload. The table offers
// IsNew and UserId for reading only, so neither can be assigned by name.
void Transaction::SetIsNew(const com::Variant& v) { SetIsNew(v.Deref().ChangeType(com::VT_BOOL).ToBool()); }
void Transaction::SetUserId(const com::Variant& v) { SetUserId(v.Deref().ChangeType(com::VT_I4).ToInt32()); }

// A missing account reads as Nothing, so callers still get an object variant they can test.
com::Variant Transaction::CreditAccountValue() const { return credit_ ? com::Variant(credit_) : com::Variant::Nothing(); }
com::Variant Transaction::DebitAccountValue() const { return debit_ ? com::Variant(debit_) : com::Variant::Nothing(); }
// AccountOf runs before the assignment: a mismatch leaves both the old account and the dirty flag
// as they were. Assigning the same account again still marks the line dirty.
void Transaction::SetCreditAccount(const com::Variant& v) { credit_ = AccountOf(v); isDirty_ = true; }
void Transaction::SetDebitAccount(const com::Variant& v) { debit_ = AccountOf(v); isDirty_ = true; }

const com::DispatchTable& Transaction::Table() const {
  // Built on the first call and shared by all instances. The account members register Put and
  // PutRef with one setter, because automation clients assign objects either way.
  static const auto t =
      com::DispatchTable::Build<Transaction>("Transaction")
          .Get("ObjectType", &Transaction::ObjectType)
          .Property("IsDirty", &Transaction::IsDirty, &Transaction::SetIsDirty)
          .Get("IsNew", &Transaction::IsNew)
          .Property("id", &Transaction::id, &Transaction::SetId)
          .Property("PaymentId", &Transaction::PaymentId, &Transaction::SetPaymentId)
          .Property("FundId", &Transaction::FundId, &Transaction::SetFundId)
          .Property("ClassId", &Transaction::ClassId, &Transaction::SetClassId)
          .Get("CreditAccount", &Transaction::CreditAccountValue)
          .Put("CreditAccount", &Transaction::SetCreditAccount)
          .PutRef("CreditAccount", &Transaction::SetCreditAccount)
          .Get("DebitAccount", &Transaction::DebitAccountValue)
          .Put("DebitAccount", &Transaction::SetDebitAccount)
          .PutRef("DebitAccount", &Transaction::SetDebitAccount)
          .Property("Posted", &Transaction::Posted, &Transaction::SetPosted)
          .Property("PostedDate", &Transaction::PostedDate, &Transaction::SetPostedDate)
          .Property("TransactionDate", &Transaction::TransactionDate, &Transaction::SetTransactionDate)
          .Property("DonationPledgeDate", &Transaction::DonationPledgeDate, &Transaction::SetDonationPledgeDate)
          .Property("Action", &Transaction::Action, &Transaction::SetAction)
          .Property("Amount", &Transaction::Amount, &Transaction::SetAmount)
          .Property("Active", &Transaction::Active, &Transaction::SetActive)
          .Property("IsPledgePayment", &Transaction::IsPledgePayment, &Transaction::SetIsPledgePayment)
          .Property("PaymentTypeId", &Transaction::PaymentTypeId, &Transaction::SetPaymentTypeId)
          .Property("checkNumber", &Transaction::checkNumber, &Transaction::SetCheckNumber)
          .Get("UserId", &Transaction::UserId)
          .Done();
  return t;
}

com::Variant Transactions::ItemByFund(std::int32_t vntKey) const {
  // Items that are not transactions are skipped, and the first match wins: with funds 3, 1, 1, key
  // 1 gives the second item.
  for (const com::Variant& item : items())
    if (const Transaction* t = AsTransaction(item); t && t->FundId() == vntKey) return item;
  return com::Variant::Nothing();
}

const com::DispatchTable& Transactions::Table() const {
  // DISPID_VALUE makes Item the default member, and DISPID_NEWENUM is what For Each looks for.
  static const auto t = com::DispatchTable::Build<Transactions>("Transactions")
                            .Method("Add", &KeyedRecords::Add)
                            .Method("Remove", &KeyedRecords::Remove)
                            .Method("RemoveByKey", &KeyedRecords::RemoveByKey)
                            .Get("Item", &KeyedRecords::Item, com::DISPID_VALUE)
                            .Get("ItemByKey", &KeyedRecords::ItemByKey)
                            .Get("ItemByFund", &Transactions::ItemByFund)
                            .Get("Count", &KeyedRecords::Count)
                            .Get("NewEnum", &KeyedRecords::NewEnum, com::DISPID_NEWENUM)
                            .Method("RemoveAll", &KeyedRecords::RemoveAll)
                            .Get("DeletedItems", &KeyedRecords::DeletedItems)
                            .Done();
  return t;
}

}  // namespace donations
