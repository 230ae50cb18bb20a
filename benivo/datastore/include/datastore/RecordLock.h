// The lock protocol both back ends share: a lock is one row of INTERNAL_locks, unique by key
// and record, placed by a lock object and removed when the object that placed it goes. A
// holder is known by computer, user and process, so two users or two programs of one computer
// never share a lock; a row whose holder has gone is stale and is taken over. RecordLockJet and
// RecordLockSQL differ only in how they learn which computers have the database open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ado/connection.h"
#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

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
  // Plain fields: a caller may fill a record of its own.
  void SetUserId(std::int32_t value) { userId = value; }
  void SetTimestamp(com::Date value) { timestamp = value.days; }
  void SetLocked(bool value) { locked = value; }
  void SetComputerName(const std::string& value) { computerName = value; }
  const com::DispatchTable& Table() const override;
};

class RecordLock : public com::Object {
 public:
  ~RecordLock() override;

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
  // The late-bound form: `users` is left as the caller passed it.
  bool UsersConnectedByRef(com::Variant& userCount, com::Variant& users);
  bool OwnsRow() const { return ownsRow_; }

  // The name this computer is known by to the database (the file's roster, the server's
  // sessions).
  static std::string OwnComputerName();

 protected:
  using ConnectionSource = std::function<com::ComPtr<ado::Connection>()>;
  explicit RecordLock(ConnectionSource connection);

  // Whether `computer` still has the database open (another computer than this one).
  virtual bool ComputerConnected(const std::string& computer) = 0;
  // Whether anybody else has the database open: another computer, or another program or user
  // of this one (any connection but the document's own); and the computers they are on.
  virtual bool OthersConnected() = 0;
  virtual com::ComPtr<com::Collection> ReadRoster() = 0;
  // Whether the holder of a row is still there; a back end that knows each connection's
  // process answers from that.
  virtual bool HolderAlive(const RecordLockInfo& holder);
  static std::int32_t OwnProcessId();

  // The document's connection; raises when it has none.
  com::ComPtr<ado::Connection> Connection() const;

  template <class D>
  static const com::DispatchTable& LockTable(const char* className) {
    static const auto table = com::DispatchTable::Build<D>(className)
                                  .Method("DeleteAllLocks", &D::DeleteAllLocks)
                                  .Get("LockKey", &D::LockKey)
                                  .Get("LockIndex", &D::LockIndex)
                                  .Get("Locked", &D::Locked)
                                  .Get("LockInfo", &D::LockInfo)
                                  .Get("ConnectedUserRoster", &D::ConnectedUserRoster)
                                  .Method("GetDBLock", &D::GetDBLock)
                                  .Method("GetLock", &D::GetLock)
                                  .Method("UsersConnected", &D::UsersConnectedByRef)
                                  .Done();
    return table;
  }

 private:
  std::string InsertStatement(std::int32_t userId);
  // The first attempt and, for a row that is there already, what its holder decides.
  void TakeRow(const std::string& insert);
  void Run(const std::string& sql);
  com::ComPtr<RecordLockInfo> ReadLockRow() const;
  void DeleteLocks(const std::string& key, std::int32_t index, std::int32_t userId, const std::string& computerName);
  // Deletes the rows matching `where` when a session exists; the locked flag then tells
  // whether that failed. Raises nothing.
  void DeleteWhere(const std::string& where);

  ConnectionSource connection_;
  std::string key_;
  std::int32_t index_ = 0;
  bool locked_ = false;
  bool ownsRow_ = true;
  std::int32_t insertedUser_ = 0;
  com::ComPtr<RecordLockInfo> info_;
  com::ComPtr<com::Collection> roster_;
};

}  // namespace benivo
