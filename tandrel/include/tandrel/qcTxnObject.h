// `qcTxnObject`: what every transaction element holds besides its own fields — the package's
// identity (TxnID, edit sequence, number, times), the date, the caller's value, the key its
// collection holds it under, its state and the state guard, and the application fields.
// A transaction class derives from it, reads its own children in `ReadField` and writes its
// requests in the writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/variant.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/qcBase.h"
#include "xml/node.h"

namespace tandrel {

class qcTxnList;

// What a transaction collection and its elements share.
struct TxnTraits {
  const char* kind;          // the request stem and the collection's error source ("JournalEntry")
  const char* guardSource;   // the state guard's error source ("Journal Entry")
  std::int32_t objectType;   // qoEnumListObjectType
  const char* voidType;      // `TxnVoidType`; null when the kind cannot be voided
  bool keyed = true;         // added and loaded elements are held under their keys
  bool lineQueries = true;   // queries ask for lines (`IncludeLineItems`) and the custom fields
  bool cutStatusMessage = true;          // a refusal keeps only what follows the package's marker
  const char* notMemberField = "Object";  // the field of a commit's "not a member"
  bool positionsAsKeys = false;  // a whole commit stores each element's position as its key text
  const char* entityFilter = "EntityFilter";
  bool masterCheckFirst = false;  // a commit off the master leaves the errors as they were
  bool keepsPendingOnLoad = false;  // a load into the master keeps its New and Dirty elements
  bool validationNamesPositions = false;  // `Validate` reports a failing element by its position
};

class qcTxnObject : public qcBase {
 public:
  virtual const TxnTraits& Traits() const = 0;

  std::int32_t ObjectType() const override { return Traits().objectType; }
  std::int32_t ObjectState() const { return state_; }
  std::string TxnId() const { return txnId_; }
  // The id itself, for comparing without a copy.
  const std::string& TxnIdText() const noexcept { return txnId_; }
  std::string EditSequence() const { return editSequence_; }
  std::int32_t TxnNumber() const { return txnNumber_; }
  com::Date TimeCreatedValue() const { return timeCreated_; }
  com::Date TimeModifiedValue() const { return timeModified_; }
  com::Date TxnDate() const { return txnDate_; }
  void SetTxnDate(com::Date d);  // guarded by the kind's rule
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) {
    userData_ = v;
    writtenSinceRead_ = true;
  }
  // Whether a write reached the element since its last reading: the state alone does not tell
  // it, for the writes that leave the state as it is (`UserData`, an unguarded field).
  bool WrittenSinceRead() const { return writtenSinceRead_; }
  // The stored key, or the TxnID while none is stored.
  std::string CollectionKey() const override { return key_.empty() ? txnId_ : key_; }
  // The key a query's loader holds the element under (its collection key unless the kind says).
  virtual std::string LoadedKey() const { return CollectionKey(); }
  // Created on first use; every read names the owner type and, where the kind has one, the
  // registered owner.
  com::ComPtr<DataExtensions> ApplicationFields();
  virtual bool ApplicationFieldsNameTheOwner() const { return true; }
  // Commits the application fields; true when that commit recorded any error.
  virtual bool SaveDataExtensions(const std::string& ListOrTxnId);
  // Fills `Errors` with the element's findings; true when there are none. Never raises them.
  virtual bool Validate() = 0;
  // A Clean element whose held lines changed goes to the package as a modify.
  virtual bool LinesChanged() const { return false; }
  // False for a kind that has no modify request: a changed element of it fails its commit alone.
  virtual bool CanWriteModify() const { return true; }
  // Asks for the memory that validating and writing the element reads, ahead of doing so;
  // nothing by default. The parts lie behind one another (the element points to its slots and
  // line collection, they to references and line storage, that to the lines), so it is asked
  // for in `kCommitPrefetchStages` steps, one element apart: step `stage` reads only what the
  // steps before it brought in, and never waits for memory.
  static constexpr int kCommitPrefetchStages = 3;
  virtual void PrefetchForCommit(int stage) const { (void)stage; }

  // ---- library-internal ----
  void SetObjectState(std::int32_t state) { state_ = state; }
  void SetTxnNumber(std::int32_t number) { txnNumber_ = number; }
  // Stores the id, and as the key too while none is stored: a pending key given this way
  // stays the element's key after the package's TxnID replaces it.
  void SetTxnId(const std::string& id);
  // The collections holding the element, once for each place they hold it in: each is told of
  // every change of the element's TxnID (a commit's reply, a reading), so that its index of
  // TxnIDs follows the change.
  void HeldBy(qcTxnList& list) { holders_.push_back(&list); }
  void ReleasedBy(const qcTxnList& list) noexcept;
  void SetCollectionKey(const std::string& key) { key_ = key; }
  // The guard of every setter: `newOnly` refuses a change to an element that is not New
  // (0x800403EA); otherwise a saved element becomes Dirty.
  void CheckFieldChange(bool newOnly);
  // Reads the record's children in document order: the shared ones here, the class's own in
  // `ReadField`; Clean at the end.
  void FromDom(const xml::Node& obj) override;

 protected:
  std::string ClassName() const override { return Traits().kind; }
  // Called before the children are read (a class empties what the record refills).
  virtual void BeginRead() {}
  // One child of the record; false when the class does not know the name.
  virtual bool ReadField(const std::string& name, const xml::Node& field) {
    (void)name;
    (void)field;
    return false;
  }
  // Whether `TxnDate` may change only while New.
  virtual bool DateIsNewOnly() const { return true; }
  // The members every transaction element answers.
  static const com::DispatchTable& Members();

  // The key as stored, without the TxnID in its place.
  const std::string& StoredKey() const { return key_; }
  // The application's fields as held, without making them.
  const DataExtensions* HeldApplicationFields() const { return applicationFields_.get(); }

  std::int32_t state_ = qoObjectStateNew;
  // Set by every write of the element's own values, cleared by a complete reading.
  bool writtenSinceRead_ = false;

 private:
  std::string txnId_, key_, editSequence_;
  std::int32_t txnNumber_ = 0;
  com::Date timeCreated_{}, timeModified_{}, txnDate_{};
  com::Variant userData_;
  com::ComPtr<DataExtensions> applicationFields_;
  std::vector<qcTxnList*> holders_;

  // Stores `id` in place of the TxnID and tells the holders.
  void ReplaceTxnId(std::string id);
};

}  // namespace tandrel
