// Member tables of the account and class records and their collections (see Account.h).
#include "ledger/Account.h"

namespace donations {

// Ties the member names that late-bound callers use to typed getters and setters. The record
// tables are written out here, while the two collections share one template. Each table is a
// function-local static, built on the first call and shared by all instances, so it can hold
// nothing about a single record. The quoted names are the contract: renaming a C++ method leaves
// callers working, changing a string breaks them.
const com::DispatchTable& Account::Table() const {
  // Unlike a ledger line's, IsNew has a setter by name here. SaveRecords inserts when it is True
  // and looks at IsDirty only when it is False.
  static const auto t = com::DispatchTable::Build<Account>("Account")
                            .Property("ObjectType", &Account::ObjectType, &Account::SetObjectType)
                            .Property("IsDirty", &Account::IsDirty, &Account::SetIsDirty)
                            .Property("IsNew", &Account::IsNew, &Account::SetIsNew)
                            .Property("id", &Account::id, &Account::SetId)
                            .Property("Name", &Account::Name, &Account::SetName)
                            .Property("AccountType", &Account::AccountType, &Account::SetAccountType)
                            .Property("AccountingId", &Account::AccountingId, &Account::SetAccountingId)
                            .Property("Number", &Account::Number, &Account::SetNumber)
                            .Property("Order", &Account::Order, &Account::SetOrder)
                            .Property("Default", &Account::Default, &Account::SetDefault)
                            .Property("Visible", &Account::Visible, &Account::SetVisible)
                            .Property("Selected", &Account::Selected, &Account::SetSelected)
                            .Done();
  return t;
}

const com::DispatchTable& Class::Table() const {
  // A class has neither AccountType nor Number; SaveClass accordingly tests only the name for
  // blanks.
  static const auto t = com::DispatchTable::Build<Class>("Class")
                            .Property("ObjectType", &Class::ObjectType, &Class::SetObjectType)
                            .Property("IsDirty", &Class::IsDirty, &Class::SetIsDirty)
                            .Property("IsNew", &Class::IsNew, &Class::SetIsNew)
                            .Property("id", &Class::id, &Class::SetId)
                            .Property("Name", &Class::Name, &Class::SetName)
                            .Property("AccountingId", &Class::AccountingId, &Class::SetAccountingId)
                            .Property("Order", &Class::Order, &Class::SetOrder)
                            .Property("Default", &Class::Default, &Class::SetDefault)
                            .Property("Visible", &Class::Visible, &Class::SetVisible)
                            .Property("Selected", &Class::Selected, &Class::SetSelected)
                            .Done();
  return t;
}

namespace {
// The members come from KeyedRecords and SortedRecords; C only ties the table to the concrete
// class. A member added here appears on both collections.
template <class C>
com::DispatchTable SortedTable(const char* name) {
  // DISPID_VALUE makes Item the default member, and DISPID_NEWENUM is what For Each asks for. Item
  // takes a position, so a record id has to go through ItemByKey.
  return com::DispatchTable::Build<C>(name)
      .Method("Add", &KeyedRecords::Add)
      .Method("Remove", &KeyedRecords::Remove)
      .Method("RemoveByKey", &KeyedRecords::RemoveByKey)
      .Get("Item", &KeyedRecords::Item, com::DISPID_VALUE)
      .Get("ItemByKey", &KeyedRecords::ItemByKey)
      .Get("Count", &KeyedRecords::Count)
      .Get("NewEnum", &KeyedRecords::NewEnum, com::DISPID_NEWENUM)
      .Method("RemoveAll", &KeyedRecords::RemoveAll)
      .Get("DeletedItems", &KeyedRecords::DeletedItems)
      .Get("SortedItems", &SortedRecords::SortedItems)
      .Method("Sort", &SortedRecords::Sort)
      .Done();
}
}  // namespace

const com::DispatchTable& Accounts::Table() const {
  // SortedTable returns by value; this static keeps the table alive for the returned reference.
  static const auto t = SortedTable<Accounts>("Accounts");
  return t;
}

const com::DispatchTable& Classes::Table() const {
  static const auto t = SortedTable<Classes>("Classes");
  return t;
}

}  // namespace donations
