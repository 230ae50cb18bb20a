// The keyed, ordered collection the ledger's record collections share (Transactions, Funds,
// DonationTypeAccounts, Accounts, Classes): items under "FK=<key>", temporary negative keys for
// key 0, and a list of removed items for the persistence to delete. Which removed items go to
// that list differs by collection (DeletedPolicy). Accounts and Classes also keep a sorted
// list with an empty slot 0 (SortedRecords).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace donations {

class KeyedRecords : public com::Object {
 public:
  enum class DeletedPolicy { Always, StoredOnly };
  enum class KeyForm { Number, Text };

  KeyedRecords(DeletedPolicy policy, KeyForm form);

  // Without `sKey` unkeyed; key 0 takes the first free of -1, -2, … (written back); any other
  // key is stored as "FK=" and the key (a whole number, or the text as given).
  void Add(const com::Variant& oObject, com::Variant& sKey);
  void Remove(std::int16_t index);
  void RemoveByKey(const std::string& vntKey);
  com::Variant Item(std::int16_t index) const;
  com::Variant ItemByKey(const std::string& vntKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  void RemoveAll();
  com::ComPtr<com::Collection> DeletedItems() const { return deleted_; }

  // Typed access for the module's own code.
  std::span<const com::Variant> items() const { return items_->Items(); }
  com::Collection& list() { return *items_; }

 protected:
  // Called after an item was appended (the sorted list follows it) and before one is removed.
  virtual void Appended(const com::Variant&) {}
  virtual void Removing(const com::Variant&) {}
  virtual void Cleared() {}

 private:
  void RemoveAt(std::size_t position);

  DeletedPolicy policy_;
  KeyForm form_;
  com::ComPtr<com::Collection> items_;
  com::ComPtr<com::Collection> deleted_;
};

// Accounts and Classes: the sorted list, an array whose slot 0 is empty (absent before the
// first Add), sorted by a property's upper-cased text with the collection's own quicksort.
class SortedRecords : public KeyedRecords {
 public:
  SortedRecords(DeletedPolicy policy, const char* packageType)
      : KeyedRecords(policy, KeyForm::Text), packageType_(packageType) {}

  com::Variant SortedItems() const;
  void Sort(const com::Variant& SortColumn);

 protected:
  void Appended(const com::Variant& item) override;
  void Removing(const com::Variant& item) override;
  void Cleared() override;

 private:
  // The identity key: AccountingId of a package object, else the id in decimal.
  std::string IdentityKey(const com::Variant& item) const;
  // Drops every record known by that identity key; the others keep their order.
  void RemoveFromSortedItems(const std::string& key);
  void QuickSort(std::size_t lo, std::size_t hi, const std::string& column);
  static std::string SortKey(const com::Variant& record, const std::string& column);

  const char* packageType_;
  std::vector<com::Variant> sorted_;  // empty: no slots; else slot 0 is Empty
};

}  // namespace donations
