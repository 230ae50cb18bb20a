// The Jet data store (see DataStoreJet.h).
#include "datastore/DataStoreJet.h"

#include <algorithm>

#include "ado/constants.h"
#include "com/error.h"
#include "com/strings.h"
#include "host_calls.h"
#include "trim.h"
#include "procedures/win_functions.h"

namespace benivo {

using com::Variant;

namespace {

bool Blank(const std::string& s) { return datastore::Trim(s).empty(); }

constexpr const char* kMissingFile =
    "The database file cannot be opened for one of the following reasons:<br>"
    "1. The database file is on a network drive that requires you to enter a username and password.<br>"
    "2. You are not authorized to open the database file. Make sure you have the proper permissions to open the "
    "file.<br>"
    "3. The database file does not exist on the requested path. Check your path.";

bool HasRow(ado::Recordset& rs) { return !rs.EOF_(); }

}  // namespace

DataStoreJet::DataStoreJet() : manager_(com::MakeObject<ConnectionManagerJet>()) {
  modDocHelper::SetConnectionManager(manager_);
}

DataStoreJet::~DataStoreJet() {
  try {
    Disconnect();
  } catch (...) {
    // the connection goes with the manager in any case
  }
}

std::string DataStoreJet::PathKey(const std::string& path) {
  std::string key = path;
  std::replace(key.begin(), key.end(), '/', '\\');
  return com::ToLower(key);
}

void DataStoreJet::Attach(const std::string& path) {
  path_ = path;
  datastore::TraceStore("Attaching to datastore: " + path_);
  ValidateDatabase(path_, validationMessage_);
}

bool DataStoreJet::HasSettingsTable(const std::string& path) const {
  try {
    auto c = manager_->CreateOpenConnection(path, false);
    Variant affected;
    auto rs = c->Execute("SELECT * FROM INTERNAL_Settings", affected, Variant(-1));
    if (rs && rs->State() == ado::adStateOpen) rs->Close();
    c->Close();
    return true;
  } catch (const com::ComError&) {
    return false;
  }
}

bool DataStoreJet::ValidateDatabase(const std::string& path, std::string& message) {
  message.clear();
  std::string ext = path.size() >= 3 ? com::ToLower(path.substr(path.size() - 3)) : com::ToLower(path);
  com::ComPtr<ado::Connection> probe;
  if (ext != "bds") {
    message = "This file is not a valid Benivo database. The file extension .bds is expected.";
  } else if (!modWinFunctions::FileExists(path_)) {
    message = kMissingFile;
  } else {
    try {
      probe = manager_->CreateOpenConnection(path_, false);
    } catch (const com::ComError&) {
    }
    if (!probe)
      message = "This file is not a valid Benivo database. Make sure you select the correct database.";
    else if (!HasSettingsTable(path_))
      message = "This Benivo database appears to be corrupt. Make sure you select the correct database.";
  }
  if (probe) {
    try { probe->Close(); } catch (const com::ComError&) {}
  }
  if (!message.empty()) {
    datastore::TraceStore("Validation failed: " + message + ", " + path_);
    return false;
  }
  datastore::TraceStore("Validation successful: " + path_);
  return true;
}

bool DataStoreJet::IsValid(std::string* errMsg) const {
  if (Blank(validationMessage_)) return true;
  if (errMsg) *errMsg = validationMessage_;
  return false;
}

void DataStoreJet::Validate() const {
  if (!Blank(validationMessage_)) datastore::ErrorUser(validationMessage_, Variant(1717));
}

void DataStoreJet::AssertValid() const {
  if (Blank(validationMessage_)) return;
  datastore::ErrorUnexpected(validationMessage_);
  com::Raise(1717, "Benivo.DataStoreJet", validationMessage_);
}

void DataStoreJet::EnsureConnected() {
  if (!IsConnected()) Connect(false);
}

void DataStoreJet::Connect(bool exclusive) {
  AssertValid();
  if (connected_) return;
  datastore::TraceStore("Connecting to datastore: " + path_);
  manager_->OpenConnection(path_, exclusive);
  connected_ = manager_->IsConnected();
}

void DataStoreJet::Disconnect() {
  if (!IsConnected()) return;
  datastore::TraceStore("Disconnecting from datastore: " + path_);
  connected_ = false;
  manager_->CloseConnection();
}

bool DataStoreJet::IsConnected() {
  if (connected_ && !manager_->IsConnected()) connected_ = false;
  return connected_;
}

com::ComPtr<ado::Recordset> DataStoreJet::RunQuery(const std::string& sql, std::int32_t cursorType,
                                                   std::int32_t lockType, std::int32_t cursorLocation) {
  datastore::DoEvents();
  auto rs = com::MakeObject<ado::Recordset>();
  for (int attempt = 0;; ++attempt) {
    manager_->VerifyOpenConnection();
    rs->SetCursorLocation(cursorLocation);
    try {
      auto c = manager_->GetConnection();
      if (!c) com::Raise(3704, "Benivo.DataStoreJet", "A database connection has not been initialized yet.");
      rs->Open(Variant(sql), Variant(c), cursorType, lockType, ado::adCmdUnknown);
      return rs;
    } catch (const com::ComError& e) {
      // Only a lost connection earns a second try: closing a live one would end an open
      // transaction, and a statement that failed on its own would only fail again.
      auto c = manager_->GetConnection();
      bool lost = !c || c->State() != ado::adStateOpen;
      if (attempt > 0 || !lost || manager_->TransactionLevel() > 0) {
        datastore::ErrorUnexpected("Database connection error: " + e.description());
        throw;
      }
    }
  }
}

com::ComPtr<ado::Recordset> DataStoreJet::Query(const std::string& sql, std::int32_t cursorType, std::int32_t lockType,
                                                std::int32_t cursorLocation) {
  AssertValid();
  EnsureConnected();
  return RunQuery(sql, cursorType, lockType, cursorLocation);
}

com::ComPtr<ado::Recordset> DataStoreJet::QueryDisconnected(const std::string& sql, std::int32_t cursorType,
                                                            std::int32_t lockType, std::int32_t cursorLocation) {
  auto rs = RunQuery(sql, cursorType, lockType, cursorLocation);
  rs->SetActiveConnection(Variant::Nothing());
  return rs;
}

com::ComPtr<ado::Recordset> DataStoreJet::Execute(const std::string& sql) {
  AssertValid();
  EnsureConnected();
  datastore::DoEvents();
  auto c = manager_->GetConnection();
  if (!c) {
    datastore::ErrorUnexpected("A database connection has not been initialized yet.");
    com::Raise(3704, "Benivo.DataStoreJet", "A database connection has not been initialized yet.");
  }
  Variant affected;
  return c->Execute(sql, affected, com::Missing());
}

bool DataStoreJet::IsSample() {
  AssertValid();
  auto rs = Query("SELECT * FROM INTERNAL_settings WHERE settingName = 'sample_database'");
  bool sample = HasRow(*rs) && rs->Value(*rs->FieldIndex("settingValue")).ToDisplayString() == "1";
  rs->Close();
  return sample;
}

std::string DataStoreJet::Path() const {
  AssertValid();
  return path_;
}

std::string DataStoreJet::id() const {
  AssertValid();
  return manager_->GetDatabaseId();
}

std::string DataStoreJet::Name() {
  AssertValid();
  EnsureConnected();
  if (name_.empty()) {
    auto rs = Query("SELECT * FROM INTERNAL_settings WHERE settingName='dbname'");
    if (!HasRow(*rs)) {
      rs->Close();
      const char* msg = "The name of the database could not be retrieved, you may have selected an invalid database.";
      datastore::ErrorUnexpected(msg);
      com::Raise(1717, "Benivo.DataStoreJet", msg);
    }
    name_ = rs->Value(*rs->FieldIndex("settingValue")).ToDisplayString();
    rs->Close();
  }
  return name_;
}

void DataStoreJet::SetName(const std::string& value) {
  AssertValid();
  EnsureConnected();
  auto rs = Query("SELECT * FROM INTERNAL_settings WHERE settingName='dbname'", ado::adOpenKeyset, ado::adLockOptimistic);
  if (!HasRow(*rs)) {
    rs->Close();
    const char* msg = "The database name could not be set. No records were found.";
    datastore::ErrorUnexpected(msg);
    com::Raise(1717, "Benivo.DataStoreJet", msg);
  }
  rs->SetValue(*rs->FieldIndex("settingValue"), Variant(value));
  rs->Update(com::Missing(), com::Missing());
  rs->Close();
  name_ = value;
}

bool DataStoreJet::IsNew() {
  AssertValid();
  EnsureConnected();
  auto rs = Query("SELECT * FROM INTERNAL_Settings WHERE settingName='db_new'", ado::adOpenKeyset, ado::adLockOptimistic);
  bool isNew = HasRow(*rs);
  rs->Close();
  return isNew;
}

void DataStoreJet::MarkAsNew() {
  AssertValid();
  EnsureConnected();
  Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_new','1')");
}

void DataStoreJet::MarkAsNotNew() {
  AssertValid();
  EnsureConnected();
  Execute("DELETE FROM INTERNAL_settings WHERE settingName='db_new'");
}

com::ComPtr<RecordLockJet> DataStoreJet::GetNewRecordLock() {
  AssertValid();
  EnsureConnected();
  return com::MakeObject<RecordLockJet>(manager_);
}

bool DataStoreJet::Locked() {
  auto rs = Query("SELECT TOP 1 * FROM INTERNAL_locks WHERE [key]='database'");
  bool locked = false;
  if (HasRow(*rs)) {
    auto lock = GetNewRecordLock();
    lock->GetDBLock();
    locked = !lock->Locked();
  }
  rs->Close();
  return locked;
}

const com::DispatchTable& DataStoreJet::Table() const {
  static const auto table = com::DispatchTable::Build<DataStoreJet>("DataStoreJet")
                                .Method("Validate", &DataStoreJet::Validate)
                                .Method("Disconnect", &DataStoreJet::Disconnect)
                                .Method("IsConnected", &DataStoreJet::IsConnected)
                                .Method("IsSample", &DataStoreJet::IsSample)
                                .Get("Path", &DataStoreJet::Path)
                                .Get("id", &DataStoreJet::id)
                                .Method("IsNew", &DataStoreJet::IsNew)
                                .Method("MarkAsNotNew", &DataStoreJet::MarkAsNotNew)
                                .Get("Locked", &DataStoreJet::Locked)
                                .Done();
  return table;
}

}  // namespace benivo
