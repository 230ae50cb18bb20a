/*
 * Defines the journal records handed to automation clients: an account line, an entry that owns a
 * collection of such lines, and a keyed list of entries. Each class publishes its members by name
 * through a dispatch table. The list holds its entries twice, in a keyed collection for look-ups
 * and counting, and in a slot vector that can be sorted. Adding and removing must change both,
 * while sorting reorders the vector alone, so an entry's position in the collection and its slot
 * can differ.
 */
#include "accounting/JournalModel.h"

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "procedures/slot_sort.h"

namespace donations::accounting {

const com::DispatchTable& QBJournalAccount::Table() const {
  using T = QBJournalAccount;
  // Built on the first call and shared by all instances, so it can hold member pointers only, not
  // the state of one object. ObjectType is registered with a getter alone and so cannot be
  // assigned through this table.
  static const auto table = com::DispatchTable::Build<T>("QBJournalAccount")
                                .Get("ObjectType", &T::ObjectType)
                                .Property("Key", &T::Key, &T::SetKey)
                                .Property("AccountName", &T::AccountName, &T::SetAccountName)
                                .Property("FundId", &T::FundId, &T::SetFundId)
                                .Property("FundName", &T::FundName, &T::SetFundName)
                                .Property("ClassId", &T::ClassId, &T::SetClassId)
                                .Property("ClassName", &T::ClassName, &T::SetClassName)
                                .Property("PaymentType", &T::PaymentType, &T::SetPaymentType)
                                .Property("AccountType", &T::AccountType, &T::SetAccountType)
                                .Property("Amount", &T::Amount, &T::SetAmount)
                                .Property("IncomeLine", &T::IncomeLine, &T::SetIncomeLine)
                                .Property("Posted", &T::Posted, &T::SetPosted)
                                .Done();
  return table;
}

com::ComPtr<com::Collection> QBJournalEntry::JournalAccounts() {
  // Created on first read and then kept, so lines added through the returned collection stay with
  // this entry.
  if (!accounts_) accounts_ = com::MakeObject<com::Collection>(com::CollectionErrors::Language);
  return accounts_;
}

void QBJournalEntry::SetJournalAccounts(const com::Variant& lines) {
  auto* given = lines.IsObject() ? dynamic_cast<com::Collection*>(lines.ToDispatch().get()) : nullptr;
  // A value that is no object and an object of another class both end here, before accounts_ is
  // touched, so a refused assignment leaves the present lines in place.
  if (!given) com::RaiseTypeMismatch("QBJournalEntry");
  accounts_ = com::ComPtr<com::Collection>(given);
}

const com::DispatchTable& QBJournalEntry::Table() const {
  using T = QBJournalEntry;
  // JournalAccounts is registered as a Get and a PutRef pair because its setter takes an object
  // reference, not a plain value.
  static const auto table = com::DispatchTable::Build<T>("QBJournalEntry")
                                .Get("ObjectType", &T::ObjectType)
                                .Property("Key", &T::Key, &T::SetKey)
                                .Property("Sequence", &T::Sequence, &T::SetSequence)
                                .Property("PaymentId", &T::PaymentId, &T::SetPaymentId)
                                .Property("TransactionId", &T::TransactionId, &T::SetTransactionId)
                                .Property("TransactionDate", &T::TransactionDate, &T::SetTransactionDate)
                                .Property("CustomerName", &T::CustomerName, &T::SetCustomerName)
                                .Property("RefNumber", &T::RefNumber, &T::SetRefNumber)
                                .Property("PledgeEntry", &T::PledgeEntry, &T::SetPledgeEntry)
                                .Get("JournalAccounts", &T::JournalAccounts)
                                .PutRef("JournalAccounts", &T::SetJournalAccounts)
                                .Done();
  return table;
}

QBJournalEntries::QBJournalEntries() : items_(com::MakeObject<com::Collection>(com::CollectionErrors::Language)) {}

// Puts a prefix on the key, so 12 is stored as "FK=12" and cannot be taken for a position. Add,
// ItemByKey and RemoveByKey must all go through here to agree on the form.
std::string QBJournalEntries::StoredKey(const com::Variant& key) { return "FK=" + key.ToString(); }

void QBJournalEntries::Add(const com::Variant& oObject, const com::Variant& sKey) {
  items_->Add(oObject, StoredKey(sKey));  // a duplicate raises before anything changes
  // Slot 0 stays an empty placeholder, so the first entry lands in slot 1 and slots count from 1
  // as the collection's positions do.
  if (sorted_.empty()) sorted_.emplace_back();
  // Appended, not placed at slot Count: when a removal took out more slots than entries (two
  // entries sharing one `Key`), slot Count would leave empty slots between, and a later
  // `Remove` or `Sort`, which reads every slot's entry, would fail on them.
  sorted_.push_back(oObject);
}

// The index is passed on as it is: a text index must already carry the prefix that StoredKey adds,
// whereas ItemByKey takes the bare key.
com::Variant QBJournalEntries::Item(const com::Variant& vntIndex) const { return items_->Lookup(vntIndex); }

com::Variant QBJournalEntries::ItemByKey(const com::Variant& vntKey) const {
  const com::Variant* found = items_->Find(StoredKey(vntKey));
  // An unknown key is answered with Nothing, so a caller can test for an entry without handling an
  // error.
  return found ? *found : com::Variant::Nothing();
}

com::Variant QBJournalEntries::SortedItems() const {
  // The array is made from a copy of the slots, so a later Add, Remove or Sort does not reorder
  // one already handed out. Before the first Add it still has the one empty slot 0.
  return com::Variant(com::SafeArray::FromVector(sorted_.empty() ? std::vector<com::Variant>(1) : sorted_));
}

// Matches on the entry's own Key property, not on the key given to Add. The survivors keep their
// order: slots (empty, A, B, C) without B become (empty, A, C), so an earlier sort is preserved.
void QBJournalEntries::DropFromSorted(const com::Variant& removed) {
  const std::string key = com::Get(removed, "Key").ToString();
  std::vector<com::Variant> kept(1);
  for (std::size_t i = 1; i < sorted_.size(); ++i)
    if (com::Get(sorted_[i], "Key").ToString() != key) kept.push_back(sorted_[i]);
  sorted_.swap(kept);
}

void QBJournalEntries::Remove(const com::Variant& vntIndex) {
  // Fetched first because DropFromSorted needs the entry's Key after the collection has let go of
  // it.
  const com::Variant removed = items_->Lookup(vntIndex);
  // A number is a position in the collection, not a slot of the sorted vector; anything else is
  // used as a stored key, prefix included.
  if (vntIndex.IsNumber()) items_->Remove(static_cast<std::size_t>(vntIndex.ToInt32()));
  else items_->Remove(vntIndex.ToString());
  DropFromSorted(removed);
}

// The prefixed key goes in as text, so Remove takes its key branch even when the caller's key is a
// number.
void QBJournalEntries::RemoveByKey(const com::Variant& vntKey) { Remove(com::Variant(StoredKey(vntKey))); }

void QBJournalEntries::RemoveAll() {
  while (Count() > 0) Remove(com::Variant(1));
  // Leaves just the placeholder slot, also when nothing was ever added.
  sorted_.assign(1, com::Variant());
}

void QBJournalEntries::Sort(const std::string& SortColumn) {
  // The size is unsigned, so the check keeps size() - 1 from wrapping round on an empty vector.
  // With three entries there are four slots and 3 is passed. An entry added afterwards goes to the
  // end until the next Sort.
  if (!sorted_.empty()) benivo::SortSlotsByProperty(sorted_, sorted_.size() - 1, SortColumn);
}

const com::DispatchTable& QBJournalEntries::Table() const {
  using T = QBJournalEntries;
  // NewEnum is bound to the reserved enumerator id, which is how automation clients find it for a
  // For Each loop.
  static const auto table = com::DispatchTable::Build<T>("QBJournalEntries")
                                .Method("Add", &T::Add)
                                .Method("Item", &T::Item)
                                .Method("ItemByKey", &T::ItemByKey)
                                .Get("SortedItems", &T::SortedItems)
                                .Get("Count", &T::Count)
                                .Method("Remove", &T::Remove)
                                .Method("RemoveByKey", &T::RemoveByKey)
                                .Method("RemoveAll", &T::RemoveAll)
                                .Get("NewEnum", &T::NewEnum, com::DISPID_NEWENUM)
                                .Get("Items", &T::Items)
                                .Method("Sort", &T::Sort)
                                .Done();
  return table;
}

}  // namespace donations::accounting
