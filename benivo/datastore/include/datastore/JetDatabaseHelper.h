// The data store's side of the framework's Jet helper object (QUORVANE_1_12.AccessDatabase):
// created by ProgID as the callers always did, and called by member name, so any component
// registered under that name serves. It answers who else has a database file open, renames a
// table, checks and changes the file's password, takes an online copy of an open file and
// compacts a closed one. The record locks hold one for a lock object's life; the other
// callers make one per call.
#pragma once

#include <cstdint>
#include <string>

#include "ado/connection.h"
#include "com/collection.h"
#include "com/object.h"

namespace benivo {

class JetDatabaseHelper {
 public:
  static constexpr const char* kProgId = "QUORVANE_1_12.AccessDatabase";

  // A failure to create the helper reaches the caller as the creation error.
  JetDatabaseHelper();

  // Computers other than `ownComputer` that have the connection's file open.
  std::int32_t GetConnectedCount(const com::ComPtr<ado::Connection>& connection, const std::string& ownComputer);
  // Their names, one entry per computer.
  com::ComPtr<com::Collection> GetConnectedUserRoster(const com::ComPtr<ado::Connection>& connection,
                                                      const std::string& ownComputer);
  // Whether `computer` has the connection's file open.
  bool IsUserConnected(const com::ComPtr<ado::Connection>& connection, const std::string& computer);
  // Whether a connection other than this one is open from `computer` by process `processId`
  // (any process of it for 0).
  bool IsConnectionOpen(const com::ComPtr<ado::Connection>& connection, const std::string& computer,
                        std::int32_t processId);
  void RenameTable(const com::ComPtr<ado::Connection>& connection, const std::string& oldName,
                   const std::string& newName);
  // Whether `password` is the database password of the connection's file, checked against the
  // hash the file keeps (a file without one matches only "").
  bool VerifyDatabasePassword(const com::ComPtr<ado::Connection>& connection, const std::string& password);
  // The file's password changed from `oldPassword` to `newPassword` ("" for none), on a
  // connection opened exclusively; a wrong old password raises the provider's 0x80040E4D.
  void ChangeDatabasePassword(const com::ComPtr<ado::Connection>& connection, const std::string& newPassword,
                              const std::string& oldPassword);
  // A consistent copy of the open file, as committed, written to the new file `target`.
  void BackupDatabase(const com::ComPtr<ado::Connection>& connection, const std::string& target);
  // Connections other than this one, this computer's included.
  std::int32_t GetOtherConnectionCount(const com::ComPtr<ado::Connection>& connection);
  // Compacts the file in place through `connection`, which the caller opened exclusively and
  // keeps: 0 on success, else `errorText` says why. The sizes come back in bytes.
  std::int32_t Compact(const com::ComPtr<ado::Connection>& connection, std::string& errorText, double& sizeBefore,
                       double& sizeAfter);

 private:
  com::ComPtr<com::IDispatch> helper_;
};

}  // namespace benivo
