// Member tables of the fund and donation-type account records, their collections, and the
// fund's lazy load of its pairs (see Fund.h).
#include "ledger/Fund.h"

#include "ledger/AccountingManage.h"
#include "ledger/Transaction.h"

namespace donations {

// Answers null for a plain value, for Nothing and for an object of another class, so one test
// covers them all. The raw pointer holds no reference of its own: the variant, or whatever else
// owns the fund, must outlive its use.
Fund* AsFund(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  return value.IsObject() && !value.IsNothing() ? dynamic_cast<Fund*>(value.RawDispatch()) : nullptr;
}

// Works as AsFund does, for pairs. The lookups by type below skip an item that yields null, while
// the persistence code turns null into an error.
DonationTypeAccount* AsPair(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  return value.IsObject() && !value.IsNothing() ? dynamic_cast<DonationTypeAccount*>(value.RawDispatch()) : nullptr;
}

// An account that is not set is answered as Nothing, so that a script can test it with Is Nothing.
com::Variant DonationTypeAccount::CreditAccountValue() const {
  return credit_ ? com::Variant(credit_) : com::Variant::Nothing();
}
com::Variant DonationTypeAccount::DebitAccountValue() const {
  return debit_ ? com::Variant(debit_) : com::Variant::Nothing();
}
// Every assignment marks the pair dirty, even one of the same account, so code that fills a pair
// from the database has to clear the flag afterwards. If AccountOf throws, neither the account nor
// the flag has changed.
void DonationTypeAccount::SetCreditAccount(const com::Variant& v) { credit_ = AccountOf(v); isDirty_ = true; }
void DonationTypeAccount::SetDebitAccount(const com::Variant& v) { debit_ = AccountOf(v); isDirty_ = true; }

const com::DispatchTable& DonationTypeAccount::Table() const {
  // Both accounts are registered under Put and PutRef with the same setter, because a script's Set
  // statement arrives as a by-reference put and a plain assignment as an ordinary one.
  static const auto t = com::DispatchTable::Build<DonationTypeAccount>("DonationTypeAccount")
                            .Get("ObjectType", &DonationTypeAccount::ObjectType)
                            .Property("IsDirty", &DonationTypeAccount::IsDirty, &DonationTypeAccount::SetIsDirty)
                            .Get("IsNew", &DonationTypeAccount::IsNew)
                            .Property("id", &DonationTypeAccount::id, &DonationTypeAccount::SetId)
                            .Property("FundId", &DonationTypeAccount::FundId, &DonationTypeAccount::SetFundId)
                            .Property("Name", &DonationTypeAccount::Name, &DonationTypeAccount::SetName)
                            .Property("DonationType", &DonationTypeAccount::DonationType,
                                      &DonationTypeAccount::SetDonationType)
                            .Property("Order", &DonationTypeAccount::Order, &DonationTypeAccount::SetOrder)
                            .Get("CreditAccount", &DonationTypeAccount::CreditAccountValue)
                            .Put("CreditAccount", &DonationTypeAccount::SetCreditAccount)
                            .PutRef("CreditAccount", &DonationTypeAccount::SetCreditAccount)
                            .Get("DebitAccount", &DonationTypeAccount::DebitAccountValue)
                            .Put("DebitAccount", &DonationTypeAccount::SetDebitAccount)
                            .PutRef("DebitAccount", &DonationTypeAccount::SetDebitAccount)
                            .Done();
  return t;
}

com::ComPtr<DonationTypeAccounts> Fund::GetDonationTypeAccounts() {
  // The pairs are read on first use and kept, so later calls return the same collection along with
  // any edits made to it. If the answer is not a collection of pairs, accounts_ stays null: the
  // caller gets null and the next call asks again.
  if (!accounts_) {
    auto manage = com::MakeObject<AccountingManage>();
    com::Variant got = manage->GetDonationTypeAccounts(com::Variant(id_));
    if (got.IsObject() && !got.IsNothing())
      accounts_ = com::ComPtr<DonationTypeAccounts>(dynamic_cast<DonationTypeAccounts*>(got.RawDispatch()));
  }
  return accounts_;
}

const com::DispatchTable& Fund::Table() const {
  // Reading DonationTypeAccounts can run a query through the lazy load above.
  // DonationTypeAccountsLoaded lets a caller ask first.
  static const auto t = com::DispatchTable::Build<Fund>("Fund")
                            .Get("ObjectType", &Fund::ObjectType)
                            .Property("IsDirty", &Fund::IsDirty, &Fund::SetIsDirty)
                            .Get("IsNew", &Fund::IsNew)
                            .Property("id", &Fund::id, &Fund::SetId)
                            .Property("Name", &Fund::Name, &Fund::SetName)
                            .Property("FKClass", &Fund::FKClass, &Fund::SetFKClass)
                            .Property("Order", &Fund::Order, &Fund::SetOrder)
                            .Property("Default", &Fund::Default, &Fund::SetDefault)
                            .Property("Visible", &Fund::Visible, &Fund::SetVisible)
                            .Get("DonationTypeAccountsLoaded", &Fund::DonationTypeAccountsLoaded)
                            .Get("DonationTypeAccounts", &Fund::GetDonationTypeAccounts)
                            .Done();
  return t;
}

const com::DispatchTable& Funds::Table() const {
  // The members come from the KeyedRecords base. NewEnum needs its reserved id, since For Each
  // asks for the enumerator by that number and not by name.
  static const auto t = com::DispatchTable::Build<Funds>("Funds")
                            .Method("Add", &KeyedRecords::Add)
                            .Method("Remove", &KeyedRecords::Remove)
                            .Method("RemoveByKey", &KeyedRecords::RemoveByKey)
                            .Get("Item", &KeyedRecords::Item)
                            .Get("ItemByKey", &KeyedRecords::ItemByKey)
                            .Get("Count", &KeyedRecords::Count)
                            .Get("NewEnum", &KeyedRecords::NewEnum, com::DISPID_NEWENUM)
                            .Method("RemoveAll", &KeyedRecords::RemoveAll)
                            .Get("DeletedItems", &KeyedRecords::DeletedItems)
                            .Done();
  return t;
}

// The first match wins and null means there is none. Nothing in this search stops the list from
// holding two pairs of one type; that rule is enforced when a pair is saved. The pointer is
// borrowed from the item in the list.
DonationTypeAccount* DonationTypeAccounts::PairOf(std::int32_t donationType) const {
  for (const com::Variant& item : items())
    if (DonationTypeAccount* p = AsPair(item); p && p->DonationType() == donationType) return p;
  return nullptr;
}

// The same search as PairOf, but it answers the list's own variant, which a script can use as an
// object. Without a match the answer is Empty, not Nothing.
com::Variant DonationTypeAccounts::ItemByType(std::int32_t vntKey) const {
  for (const com::Variant& item : items())
    if (DonationTypeAccount* p = AsPair(item); p && p->DonationType() == vntKey) return item;
  return {};
}

const com::DispatchTable& DonationTypeAccounts::Table() const {
  // Item carries the default member's id here, so a script may write the collection followed by an
  // argument and leave out the name Item.
  static const auto t = com::DispatchTable::Build<DonationTypeAccounts>("DonationTypeAccounts")
                            .Method("Add", &KeyedRecords::Add)
                            .Method("Remove", &KeyedRecords::Remove)
                            .Method("RemoveByKey", &KeyedRecords::RemoveByKey)
                            .Get("Item", &KeyedRecords::Item, com::DISPID_VALUE)
                            .Get("ItemByKey", &KeyedRecords::ItemByKey)
                            .Get("ItemByType", &DonationTypeAccounts::ItemByType)
                            .Get("Count", &KeyedRecords::Count)
                            .Get("NewEnum", &KeyedRecords::NewEnum, com::DISPID_NEWENUM)
                            .Method("RemoveAll", &KeyedRecords::RemoveAll)
                            .Get("DeletedItems", &KeyedRecords::DeletedItems)
                            .Done();
  return t;
}

}  // namespace donations
