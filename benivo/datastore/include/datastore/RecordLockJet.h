// Record and database locks on a Jet document: a lock is one row of INTERNAL_locks, unique by
// key and record, placed by a RecordLockJet and removed when the object that placed it goes.
// A holder is known by computer, user and process, so two users or two programs of one
// computer never share a lock; a row whose holder has gone (its computer has left the file's
// presence roster, or its process on this computer has ended) is stale and is taken over.
#pragma once

#include <cstdint>
#include <string>

#include "ado/access_database.h"
#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "datastore/ConnectionManagerJet.h"

namespace benivo {

// The holder of a lock that could not be taken.
class RecordLockInfo : public com::Object {
 public:
  std::int32_t userId = 0;
  double timestamp = 0;  // the zero date when the row has none
  bool locked = false;
  std::string computerName;
  std::int32_t processId = 0;

  std::int32_t UserId() const { return userId; }
  com::Date Timestamp() const { return com::Date{timestamp}; }
  bool Locked() const { return locked; }
  std::string ComputerName() const { return computerName; }
  const com::DispatchTable& Table() const override;
};

class RecordLockJet : public com::Object {
 public:
  explicit RecordLockJet(com::ComPtr<ConnectionManagerJet> manager);
  ~RecordLockJet() override;

  // Deletes rows by user (0 any, -1 the current user) and computer ("" any).
  void DeleteAllLocks(std::int32_t userId, const std::string& computerName);
  std::string LockKey() const { return key_; }
  std::int32_t LockIndex() const { return index_; }
  bool Locked() const { return locked_; }
  com::ComPtr<RecordLockInfo> LockInfo() const { return info_; }
  com::ComPtr<com::Collection> ConnectedUserRoster() const { return roster_; }
  void GetDBLock();
  void GetLock(const std::string& lockKey, std::int32_t lockIndex);
  bool UsersConnected(std::int32_t& userCount);
  bool OwnsRow() const { return ownsRow_; }

  // The name this computer is known by in the file's presence roster.
  static std::string OwnComputerName();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.RecordLockJet"; }

 private:
  std::string InsertStatement(std::int32_t userId) const;
  void TakeRow(const std::string& insert);
  bool TryExecute(const std::string& sql, std::int32_t& errorNumber);
  com::ComPtr<RecordLockInfo> ReadLockRow() const;
  bool HolderAlive(const RecordLockInfo& holder) const;
  void DeleteLocks(const std::string& key, std::int32_t index, std::int32_t userId, const std::string& computerName);
  com::Variant Connection() const;

  com::ComPtr<ConnectionManagerJet> manager_;
  com::ComPtr<ado::AccessDatabase> helper_;
  std::string key_;
  std::int32_t index_ = 0;
  bool locked_ = false;
  bool ownsRow_ = true;
  com::ComPtr<RecordLockInfo> info_;
  com::ComPtr<com::Collection> roster_;
};

}  // namespace benivo
