// Accounts and classes of the chart of accounts, and their collections. Records hold data
// only: every assignment (IsNew and Selected included) stores and marks the record dirty,
// except IsDirty and ObjectType. An account or class of the accounting package carries the
// object type "QBAccount"/"QBClass" and is known by its AccountingId.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "ledger/KeyedRecords.h"

namespace donations {

// Holds one account or class of the chart in memory and groups such records in two collections.
// Setters change only the record's own fields, so nothing here reads or writes the database. The
// dirty flag is one per record, not one per field: it tells that something was assigned, not what.
// Code that fills a record through the setters therefore has to clear the flag as its last step.
// The collections add no storage of their own; they pass SortedRecords a removal policy and an
// object type text.
class Account : public com::Object {
 public:
  // The fallback is applied on reading, so assigning "" brings back "Account": a fresh record
  // answers "Account", after SetObjectType("QBAccount") it answers "QBAccount", and after
  // SetObjectType("") "Account" again.
  std::string ObjectType() const { return objectType_.empty() ? "Account" : objectType_; }
  void SetObjectType(const std::string& v) { objectType_ = v; }
  bool IsDirty() const { return isDirty_; }
  // The one way to clear the flag; no other setter lowers it.
  void SetIsDirty(bool v) { isDirty_ = v; }
  bool IsNew() const { return isNew_; }
  // SetIsNew(false) dirties the record too, so call SetIsDirty(false) after it, not before.
  void SetIsNew(bool v) { isNew_ = v; isDirty_ = true; }
  std::int32_t id() const { return id_; }
  void SetId(std::int32_t v) { id_ = v; isDirty_ = true; }
  std::string Name() const { return name_; }
  // The old value is not compared: assigning the name it already has still marks the record dirty.
  void SetName(const std::string& v) { name_ = v; isDirty_ = true; }
  std::string AccountType() const { return accountType_; }
  void SetAccountType(const std::string& v) { accountType_ = v; isDirty_ = true; }
  std::string AccountingId() const { return accountingId_; }
  void SetAccountingId(const std::string& v) { accountingId_ = v; isDirty_ = true; }
  std::string Number() const { return number_; }
  void SetNumber(const std::string& v) { number_ = v; isDirty_ = true; }
  std::int32_t Order() const { return order_; }
  void SetOrder(std::int32_t v) { order_ = v; isDirty_ = true; }
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; isDirty_ = true; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; isDirty_ = true; }
  bool Selected() const { return selected_; }
  void SetSelected(bool v) { selected_ = v; isDirty_ = true; }

  const com::DispatchTable& Table() const override;
  // The view points at a literal, which lives as long as the program; a string built inside the
  // call would leave it dangling.
  std::string_view ErrorSource() const override { return "Donations.Account"; }

 private:
  std::int32_t id_ = 0, order_ = 0;
  std::string name_, accountType_, accountingId_, number_, objectType_;
  // A fresh record is not visible until SetVisible(true), and starts neither new nor dirty.
  bool default_ = false, visible_ = false, isNew_ = false, isDirty_ = false, selected_ = false;
};

// Shares no record base with Account, so a change to the common flag handling must be made in
// both; it has no account type or number.
class Class : public com::Object {
 public:
  std::string ObjectType() const { return objectType_.empty() ? "Class" : objectType_; }
  void SetObjectType(const std::string& v) { objectType_ = v; }
  bool IsDirty() const { return isDirty_; }
  void SetIsDirty(bool v) { isDirty_ = v; }
  bool IsNew() const { return isNew_; }
  void SetIsNew(bool v) { isNew_ = v; isDirty_ = true; }
  std::int32_t id() const { return id_; }
  void SetId(std::int32_t v) { id_ = v; isDirty_ = true; }
  std::string Name() const { return name_; }
  void SetName(const std::string& v) { name_ = v; isDirty_ = true; }
  std::string AccountingId() const { return accountingId_; }
  void SetAccountingId(const std::string& v) { accountingId_ = v; isDirty_ = true; }
  std::int32_t Order() const { return order_; }
  void SetOrder(std::int32_t v) { order_ = v; isDirty_ = true; }
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; isDirty_ = true; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; isDirty_ = true; }
  bool Selected() const { return selected_; }
  void SetSelected(bool v) { selected_ = v; isDirty_ = true; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.Class"; }

 private:
  std::int32_t id_ = 0, order_ = 0;
  std::string name_, accountingId_, objectType_;
  bool default_ = false, visible_ = false, isNew_ = false, isDirty_ = false, selected_ = false;
};

// Every removed account goes to DeletedItems.
class Accounts : public SortedRecords {
 public:
  Accounts() : SortedRecords(DeletedPolicy::Always, "QBAccount") {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.Accounts"; }
};

// Only stored classes go to DeletedItems.
class Classes : public SortedRecords {
 public:
  // The policy differs from that of Accounts, so code walking DeletedItems can't treat the two
  // collections alike.
  Classes() : SortedRecords(DeletedPolicy::StoredOnly, "QBClass") {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.Classes"; }
};

}  // namespace donations
