// The Jet helper objects: AccessDatabase answers who has a database file open (from its
// presence roster), renames a table, checks and changes the file's password and compacts a
// closed file in place; ComputerInfo names the local computer, as the roster records it;
// JRO.JetEngine compacts one file into another.
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace ado {

// The file beside a database file that holds its connection roster. It stays when the last
// connection closes; only a file nobody else ever opens may have it removed with it.
std::string PresenceFilePath(const std::string& databasePath);
// Removes the roster beside `databasePath` when no connection holds it (a program that ended,
// crashed or not, holds nothing), for a file its caller refuses: nothing of the refusal stays
// beside the file. False when there is none or a connection has the file open.
bool RemoveIdleRoster(const std::string& databasePath);

class AccessDatabase : public com::Object {
 public:
  // Computers other than `computerName` that have the connection's file open.
  std::int32_t GetConnectedCount(const com::Variant& connection, const std::string& computerName);
  bool IsUserConnected(const com::Variant& connection, const std::string& computerName);
  com::ComPtr<com::Collection> GetConnectedUserRoster(const com::Variant& connection, const std::string& computerName);
  // Connections other than this one, counted one per connection: two programs on one
  // computer are two.
  std::int32_t GetOtherConnectionCount(const com::Variant& connection);
  // Whether a connection other than this one is open by `computerName` (no case) and, unless
  // `processId` is 0, by that process.
  bool IsConnectionOpen(const com::Variant& connection, const std::string& computerName, std::int32_t processId);
  void RenameTable(const com::Variant& connection, const std::string& oldName, const std::string& newName);
  // Whether `password` is the database password of the connection's file, checked against the
  // hash the file keeps, without another open; a file without one matches only the empty text.
  bool VerifyDatabasePassword(const com::Variant& connection, const std::string& password);
  // Changes the file's password from `oldPassword` to `newPassword` (empty for none) on a
  // connection opened exclusively; a wrong old password raises 0x80040E4D, a shared open E_FAIL.
  void ChangeDatabasePassword(const com::Variant& connection, const std::string& newPassword,
                              const std::string& oldPassword);
  // A consistent copy of the connection's open file, as committed, written to the new file
  // `targetPath` while everyone keeps working (SQLite's online backup). An existing target, a
  // transaction open on the connection or a failed write raise; a failure leaves no target.
  void BackupDatabase(const com::Variant& connection, const std::string& targetPath);
  // 0 on success; otherwise `errorText` says why. The sizes come back in bytes. `target` is
  // the path of a closed file (opened exclusively here; `password`: its database password,
  // when it has one) or a connection the caller opened exclusively and keeps: compacting
  // through it leaves no moment between the caller's check and the compaction at which
  // another program could open the file.
  std::int32_t Compact(const com::Variant& target, com::Variant& errorText, com::Variant& sizeBefore,
                       com::Variant& sizeAfter, const com::Variant& password = com::Missing());
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE_1_12.AccessDatabase"; }
};

class JetEngine : public com::Object {
 public:
  // Writes a compacted copy of the closed database `source` names to the new file `target`
  // names (both connection strings).
  void CompactDatabase(const std::string& source, const std::string& target);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "JRO.JetEngine"; }
};

class ComputerInfo : public com::Object {
 public:
  std::string Name() const;
  const com::DispatchTable& Table() const override;
};

}  // namespace ado
