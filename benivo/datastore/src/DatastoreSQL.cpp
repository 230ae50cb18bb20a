// The SQL Server data store (see DatastoreSQL.h).
#include "datastore/DatastoreSQL.h"

#include "datastore/ServerRefusal.h"

#include "ado/constants.h"
#include "com/error.h"
#include "com/late.h"
#include "crypto/secret_protector.h"
#include "xml/document.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/win_functions.h"
#include "store_shared.h"
#include "trim.h"

namespace benivo {

using com::Variant;

namespace {

crypto::SecretProtector Protector() { return crypto::SecretProtector(crypto::SecretProtector::DefaultKeyFile()); }

}  // namespace

DatastoreSQL::DatastoreSQL() : DataStoreBase("LOWER") {}

std::string DatastoreSQL::Unprotected(const std::string& password) {
  if (!crypto::SecretProtector::IsProtected(password)) return password;
  return Protector().Unprotect(password).value_or(password);
}

void DatastoreSQL::Attach(const std::string& host, const std::string& database, const std::string& username,
                          const std::string& password) {
  host_ = host;
  path_ = database;
  username_ = username;
  password_ = Unprotected(password);
  datastore::TraceStore("Attaching to datastore: " + host_ + ":" + path_);
  if (!adminMode_) ValidateDatabase(validationMessage_);
}

bool DatastoreSQL::HasSettingsTable() const {
  try {
    std::string error;
    return datastore::ReadSettingsTableOn(*manager_->CreateOpenConnection(host_, path_, username_, password_), false,
                                          error) == datastore::SettingsTable::kSound;
  } catch (const com::ComError&) {
    return false;
  }
}

bool DatastoreSQL::ValidateDatabase(std::string& message) {
  message.clear();
  com::ComPtr<ado::Connection> probe;
  // The server's refusal is named for what it is: no server, a login it will not take, a
  // database it does not have. Asked on a connection of its own, so nothing is reported twice.
  std::string why;
  if (const auto problem = AskServer(host_, path_, username_, password_, why)) {
    datastore::TraceStore("The server would not open the database: " + why);
    message = ServerProblemText(*problem, host_, path_, "", username_);
  } else {
    try {
      probe = manager_->CreateOpenConnection(host_, path_, username_, password_);
      if (probe->State() != ado::adStateOpen) probe = nullptr;
    } catch (const com::ComError&) {
      probe = nullptr;
    }
    std::string error;
    if (!probe)
      message = "This is not a valid Benivo database. Make sure you select the correct database.";
    else if (auto found = datastore::ReadSettingsTableOn(*probe, false, error); found == datastore::SettingsTable::kMissing)
      message = "The database \"" + path_ + "\" on the server \"" + host_ +
                "\" is not a Benivo database: it has none of Benivo's tables, so another program keeps its data "
                "there. Make sure you select the correct database.";
    else if (found == datastore::SettingsTable::kFailed)
      message = "The Benivo database could not be read: " + error;  // a passing failure is named as it is
  }
  return datastore::EndValidation(probe, message, path_);
}

void DatastoreSQL::Connect(bool) {
  AssertValid();
  if (connected_) return;
  datastore::TraceStore("Connecting to datastore: " + path_);
  manager_->OpenConnection(host_, path_, username_, password_);
  connected_ = manager_->IsConnected();
}

com::ComPtr<ado::Recordset> DatastoreSQL::Query(const std::string& sql, std::int32_t cursorType,
                                                std::int32_t lockType, std::int32_t) {
  AssertValid();
  EnsureConnected();
  // The server's record sets are always client-side.
  return datastore::RunQuery(*manager_, sql, cursorType, lockType, ado::adUseClient);
}

std::string DatastoreSQL::Host() const {
  AssertValid();
  return host_;
}

std::string DatastoreSQL::Username() const {
  AssertValid();
  return username_;
}

std::string DatastoreSQL::password() const {
  AssertValid();
  return password_.empty() ? std::string() : Protector().Protect(password_);
}

com::ComPtr<com::IDispatch> DatastoreSQL::GetDatabaseList(const std::string&, const std::string& host,
                                                          const std::string& username, const std::string& password) {
  adminMode_ = true;
  manager_->SetIsAdminMode(true);
  manager_->ConnectToAdminDatabase(host, "master", username, Unprotected(password));
  Attach(host, "master", username, password);
  connected_ = manager_->IsConnected();
  auto manage = com::Get(com::Get(com::Get(RequireApplication(), "Provider"), "Utils"), "ListItemManage");
  Variant list = com::Call(manage, "GetBlankListItems");
  auto rs = Query("SELECT * FROM master..sysdatabases WHERE name NOT IN ('master', 'tempdb', 'model', "
                  "'msdb','ReportServer','ReportServerTempDB') ORDER BY name ASC");
  for (; !rs->EOF_(); rs->MoveNext()) {
    Variant item = com::Call(manage, "GetNewListItem");
    com::Put(item, "Display", rs->Value(*rs->FieldIndex("name")).ToDisplayString());
    com::Call(list, "Add", item, com::Missing(), true);
  }
  rs->Close();
  manager_->CloseConnection();
  connected_ = false;
  manager_->SetIsAdminMode(false);
  adminMode_ = false;
  return list.ToDispatch();
}

std::int16_t DatastoreSQL::ConnectedUserCount() {
  datastore::MsgBox("Not implemented");
  return 0;
}

com::ComPtr<RecordLockSQL> DatastoreSQL::GetNewRecordLock() {
  AssertValid();
  EnsureConnected();
  return com::MakeObject<RecordLockSQL>(manager_, path_);
}

const com::DispatchTable& DatastoreSQL::Table() const {
  using S = DatastoreSQL;
  static const auto table = com::DispatchTable::Build<S>("DatastoreSQL")
                                .Property("AdminMode", &S::AdminMode, &S::SetAdminMode)
                                .Method("GetDom", &S::GetDom)
                                .Method("IsValid", &S::IsValidMember)
                                .Method("Validate", &S::Validate)
                                .Method("GetDatabaseList", &S::GetDatabaseList)
                                .Method("Connect", &S::ConnectMember)
                                .Method("Disconnect", &S::Disconnect)
                                .Method("IsConnected", &S::IsConnected)
                                .Method("Query", &S::QueryMember)
                                .Method("QueryDisconnected", &S::QueryDisconnectedMember)
                                .Method("Execute", &S::ExecuteMember)
                                .Method("IsSample", &S::IsSample)
                                .Get("Host", &S::Host)
                                .Get("Path", &S::Path)
                                .Get("Username", &S::Username)
                                .Get("password", &S::password)
                                .Get("id", &S::id)
                                .Property("Name", &S::Name, &S::SetName)
                                .Get("SecurityModel", &S::SecurityModel)
                                .Get("Usernames", &S::Usernames)
                                .Method("UserHint", &S::UserHint)
                                .Method("IsNew", &S::IsNew)
                                .Method("MarkAsNotNew", &S::MarkAsNotNew)
                                .Get("Locked", &S::Locked)
                                .Get("ConnectedUserCount", &S::ConnectedUserCount)
                                .Method("AddUser", &S::AddUser)
                                .Method("DeleteUser", &S::DeleteUser)
                                .Done();
  return table;
}

}  // namespace benivo
