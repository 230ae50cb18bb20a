// The data store of a Jet database file: attaches to the file, validates it, connects through
// its own ConnectionManagerJet, runs queries and statements on the document's connection and
// reads the few settings it needs itself (dbname, sample_database, db_new). The path is kept as
// given for every file access; only comparisons use its normalised, lower-case key.
#pragma once

#include <cstdint>
#include <string>

#include "ado/recordset.h"
#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "datastore/ConnectionManagerJet.h"
#include "datastore/RecordLockJet.h"

namespace benivo {

class DataStoreJet : public com::Object {
 public:
  DataStoreJet();
  ~DataStoreJet() override;

  void Attach(const std::string& path);
  // Probes the file; `message` receives why it is not a database of this system, or "".
  bool ValidateDatabase(const std::string& path, std::string& message);
  bool IsValid(std::string* errMsg = nullptr) const;
  // Reports the validation message through the shell (code 1717) when there is one.
  void Validate() const;
  void Connect(bool exclusive = false);
  void Disconnect();
  bool IsConnected();
  com::ComPtr<ado::Recordset> Query(const std::string& sql, std::int32_t cursorType = -1, std::int32_t lockType = -1,
                                    std::int32_t cursorLocation = 2);
  com::ComPtr<ado::Recordset> QueryDisconnected(const std::string& sql, std::int32_t cursorType = -1,
                                                std::int32_t lockType = -1, std::int32_t cursorLocation = 3);
  com::ComPtr<ado::Recordset> Execute(const std::string& sql);
  bool IsSample();
  std::string Path() const;
  std::string id() const;
  std::string Name();
  void SetName(const std::string& value);
  bool IsNew();
  void MarkAsNew();
  void MarkAsNotNew();
  // Whether another user holds the database lock or has the file open.
  bool Locked();
  // A lock object on this store's connection (connected first), holding nothing.
  com::ComPtr<RecordLockJet> GetNewRecordLock();

  // Users and locks (DataStoreJetUsers.cpp).
  // The security model of the setting "security": securityNone 0, Protection 1, Users 2,
  // UsersAndRoles 4.
  std::int32_t SecurityModel();
  // The full names a user can sign in with, sorted, each keyed by itself.
  com::ComPtr<com::Collection> Usernames();
  std::string UserHint(const std::string& name);
  // Adds a user (role 2) and its "assigned to" entry in one transaction; answers the new id.
  std::int32_t AddUser(const std::string& username);
  // Deletes a user who never signed in; the "assigned to" entries stay, with no user.
  void DeleteUser(std::int32_t userId);
  // Other computers that have the file open.
  std::int16_t ConnectedUserCount();
  // The record lock of `lockKey`/`lockIndex`. When another user holds it, `lockMessage`
  // receives the built-in text (or the caller's, with its placeholders filled) and, with
  // `showMessage`, the shell reports it (code 1000, stop).
  com::ComPtr<RecordLockJet> GetLock(const std::string& lockKey, std::int32_t lockIndex,
                                     std::string* lockMessage = nullptr, bool showMessage = true);
  // The whole-database lock; a refusal is shown (code 1717) without ending the call.
  com::ComPtr<RecordLockJet> GetDatabaseLock(std::string* lockMessage = nullptr, bool showMessage = true);
  void RemoveAllLocks();

  // Per-user rows of INTERNAL_users_data (DataStoreJetUserData.cpp): Empty when there is no
  // row; writing Empty deletes the row, the empty text is stored like any other.
  com::Variant GetUserData(std::int32_t userId, const std::string& key);
  void PutUserData(std::int32_t userId, const std::string& key, const com::Variant& value);

  // The normalised, lower-case form of a path: for comparing paths, never for opening them.
  static std::string PathKey(const std::string& path);
  com::ComPtr<ConnectionManagerJet> Manager() const { return manager_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.DataStoreJet"; }

 private:
  void AssertValid() const;
  void EnsureConnected();
  com::ComPtr<ado::Recordset> RunQuery(const std::string& sql, std::int32_t cursorType, std::int32_t lockType,
                                       std::int32_t cursorLocation);
  bool HasSettingsTable(const std::string& path) const;

  com::ComPtr<ConnectionManagerJet> manager_;
  std::string path_;
  std::string name_;
  std::string validationMessage_;
  bool connected_ = false;
};

}  // namespace benivo
