// The Jet data store (see DataStoreJet.h).
#include "datastore/DataStoreJet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ado/access_database.h"
#include "ado/constants.h"
#include "com/error.h"
#include "com/strings.h"
#include "datastore/JetDatabaseHelper.h"
#include "datastore/SigninChecks.h"
#include "host_calls.h"
#include "store_shared.h"
#include "trim.h"
#include "procedures/win_functions.h"

namespace benivo {

using com::Variant;

namespace {

constexpr const char* kMissingFile =
    "The database file cannot be opened for one of the following reasons:<br>"
    "1. The database file is on a network drive that requires you to enter a username and password.<br>"
    "2. You are not authorized to open the database file. Make sure you have the proper permissions to open the "
    "file.<br>"
    "3. The database file does not exist on the requested path. Check your path.";

}  // namespace

DataStoreJet::DataStoreJet() : DataStoreBase("LCase") {}

std::string DataStoreJet::PathKey(const std::string& path) {
  std::string key = path;
  std::replace(key.begin(), key.end(), '/', '\\');
  return com::ToLower(key);
}

void DataStoreJet::Attach(const std::string& path) {
  path_ = path;
  datastore::TraceStore("Attaching to datastore: " + path_);
  // The sign-in under way found the file valid a moment ago: its later attaches take that
  // finding rather than probing the file again.
  const std::string key = PathKey(path_);
  if (datastore::SigninChecks::FoundValid(key)) {
    validationMessage_.clear();
    datastore::TraceStore("Found valid earlier in this sign-in: " + path_);
    return;
  }
  if (ValidateDatabase(path_, validationMessage_)) datastore::SigninChecks::RememberValid(key);
}

bool DataStoreJet::HasSettingsTable(const std::string& path) const {
  com::ComPtr<ado::Connection> probe;
  try {
    probe = datastore::RetryWhileBusy([&] { return manager_->CreateOpenConnection(path, false, {}, true); });
  } catch (const com::ComError& e) {
    if (datastore::IsBusyFile(e)) com::Raise(1717, "Benivo.DataStoreJet", DataStoreJet::kFileInUse);
    if (e.description().starts_with("Unrecognized database format")) return false;
    throw;  // named as it is: no file, no right to read it, …
  }
  std::string error;
  switch (datastore::ReadSettingsTableOn(*probe, true, error, path)) {
    case datastore::SettingsTable::kSound: return true;
    case datastore::SettingsTable::kMissing: return false;
    case datastore::SettingsTable::kFailed: break;
  }
  com::Raise(1717, "Benivo.DataStoreJet",
             datastore::IsBusyText(error) ? std::string(DataStoreJet::kFileInUse) : "The Benivo database could not be read: " + error);
}

bool DataStoreJet::ValidateDatabase(const std::string& path, std::string& message) {
  message.clear();
  std::string ext = path.size() >= 3 ? com::ToLower(path.substr(path.size() - 3)) : com::ToLower(path);
  com::ComPtr<ado::Connection> probe;
  bool protectedFile = false;
  if (ext != "bds") {
    message = "This file is not a valid Benivo database. The file extension .bds is expected.";
  } else if (!modWinFunctions::FileExists(path_)) {
    message = kMissingFile;
  } else {
    std::string error;
    try {
      // Read-only: a file the store then refuses (empty, damaged, another program's) is left
      // exactly as it was; only a connection to a file that passed sets its journal mode. A
      // file another program has busy is opened again, not refused.
      probe = datastore::RetryWhileBusy([&] { return manager_->CreateOpenConnection(path_, false, {}, true); });
    } catch (const com::ComError& e) {
      if (datastore::IsBusyFile(e)) error = e.description();
      // A protected file whose kept password this installation cannot use says why.
      if (e.hr() == ado::DB_SEC_E_AUTH_FAILED) message = e.description(), protectedFile = true;
    }
    if (!message.empty()) {
    } else if (!probe && error.empty()) {
      message = "This file is not a valid Benivo database. Make sure you select the correct database.";
    } else if (probe) {
      switch (datastore::ReadSettingsTableOn(*probe, true, error, path_)) {
        case datastore::SettingsTable::kSound: break;
        case datastore::SettingsTable::kMissing:
          message = "This Benivo database appears to be corrupt. Make sure you select the correct database.";
          break;
        case datastore::SettingsTable::kFailed: break;
      }
    }
    // A failure that is no fault of the file is named as it is: a file another program still
    // holds after the retries is in use, never corrupt.
    if (message.empty() && !error.empty())
      message = datastore::IsBusyText(error) ? DataStoreJet::kFileInUse : "The Benivo database could not be read: " + error;
  }
  const bool valid = datastore::EndValidation(probe, message, path_);
  // The probe joined the file's roster: a file refused for what it is keeps nothing of that
  // beside it (nor of a program that ended while it held the file). A file in use or protected
  // is a database somebody works with, whose roster stays.
  if (!valid && ext == "bds" && !protectedFile && message != DataStoreJet::kFileInUse) ado::RemoveIdleRoster(path_);
  return valid;
}

namespace {

// Whether the store refuses the file at `path` for what it is, read without the file checks:
// gone, empty, not a database, or a database without the settings table.
bool RefusedForWhatItIs(const std::filesystem::path& path, const ConnectionManagerJet& manager) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return !std::filesystem::exists(path, ec);
  if (std::filesystem::file_size(path, ec) == 0) return true;
  char header[16] = {};
  std::ifstream(path, std::ios::binary).read(header, sizeof header);
  if (std::string_view(header, sizeof header) != std::string_view("SQLite format 3\0", 16)) return true;
  try {
    std::string error;
    auto probe = manager.CreateOpenConnection(path.string(), false, {}, true);
    return datastore::ReadSettingsTableOn(*probe, false, error) == datastore::SettingsTable::kMissing;
  } catch (const com::ComError&) {
    return false;  // busy, protected, unreadable: somebody's database, not ours to judge now
  }
}

}  // namespace

void DataStoreJet::RemoveRefusedRosters(const std::string& folder) {
  std::error_code ec;
  const auto manager = com::MakeObject<ConnectionManagerJet>();
  constexpr std::string_view kSuffix = ".presence";
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) continue;
    const std::filesystem::path database = it->path().parent_path() / name.substr(0, name.size() - kSuffix.size());
    if (database.extension() != ".bds" && std::filesystem::exists(database, ec)) continue;  // another file's
    if (RefusedForWhatItIs(database, *manager) && ado::RemoveIdleRoster(database.string()))
      datastore::TraceStore("Removed the roster left beside " + database.string());
  }
}

void DataStoreJet::Connect(bool exclusive) {
  AssertValid();
  if (connected_) return;
  datastore::TraceStore("Connecting to datastore: " + path_);
  manager_->OpenConnection(path_, exclusive);
  connected_ = manager_->IsConnected();
}

com::ComPtr<ado::Recordset> DataStoreJet::Query(const std::string& sql, std::int32_t cursorType, std::int32_t lockType,
                                                std::int32_t cursorLocation) {
  AssertValid();
  EnsureConnected();
  return datastore::RunQuery(*manager_, sql, cursorType, lockType, cursorLocation);
}

com::ComPtr<RecordLockJet> DataStoreJet::GetNewRecordLock() {
  AssertValid();
  EnsureConnected();
  return com::MakeObject<RecordLockJet>(manager_);
}

// Every other connection to the file counts, a second program of this computer as much as
// another computer: either would lose its work to an operation that needs the file alone.
std::int16_t DataStoreJet::ConnectedUserCount() {
  auto count = JetDatabaseHelper().GetOtherConnectionCount(manager_->GetConnection());
  return Variant(count).ToInt16();
}

const com::DispatchTable& DataStoreJet::Table() const {
  using J = DataStoreJet;
  static const auto table = com::DispatchTable::Build<J>("DataStoreJet")
                                .Method("IsValid", &J::IsValidMember)
                                .Method("Validate", &J::Validate)
                                .Method("Connect", &J::ConnectMember)
                                .Method("Disconnect", &J::Disconnect)
                                .Method("IsConnected", &J::IsConnected)
                                .Method("Query", &J::QueryMember)
                                .Method("QueryDisconnected", &J::QueryDisconnectedMember)
                                .Method("Execute", &J::ExecuteMember)
                                .Method("IsSample", &J::IsSample)
                                .Get("Path", &J::Path)
                                .Get("id", &J::id)
                                .Property("Name", &J::Name, &J::SetName)
                                .Get("SecurityModel", &J::SecurityModel)
                                .Get("Usernames", &J::Usernames)
                                .Method("UserHint", &J::UserHint)
                                .Method("IsNew", &J::IsNew)
                                .Method("MarkAsNotNew", &J::MarkAsNotNew)
                                .Get("Locked", &J::Locked)
                                .Get("ConnectedUserCount", &J::ConnectedUserCount)
                                .Method("AddUser", &J::AddUser)
                                .Method("DeleteUser", &J::DeleteUser)
                                .Done();
  return table;
}

}  // namespace benivo
