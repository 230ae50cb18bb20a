// The Jet record lock (see RecordLockJet.h).
#include "datastore/RecordLockJet.h"

#include "ado/recordset.h"
#include "com/error.h"
#include "com/strings.h"
#include "host_calls.h"
#include "trim.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "win/system.h"

namespace benivo {

using com::Variant;

namespace {

constexpr const char* kPlaceError = "An error occurred while attempting to place a lock";

std::int32_t OwnProcessId() { return static_cast<std::int32_t>(win::GetCurrentProcessId()); }

bool ProcessAlive(std::int32_t pid) {
  for (const auto& p : win::EnumProcesses(1u << 20))
    if (static_cast<std::int32_t>(p.pid) == pid) return true;
  return false;
}

std::string KeyFilter(const std::string& key, std::int32_t index) {
  return "[key]=" + modCommon::VToSQL(Variant(key), icSTRING) + " AND [record]=" + std::to_string(index);
}

}  // namespace

const com::DispatchTable& RecordLockInfo::Table() const {
  static const auto table = com::DispatchTable::Build<RecordLockInfo>("RecordLockInfo")
                                .Get("UserId", &RecordLockInfo::UserId)
                                .Get("Timestamp", &RecordLockInfo::Timestamp)
                                .Get("Locked", &RecordLockInfo::Locked)
                                .Get("ComputerName", &RecordLockInfo::ComputerName)
                                .Done();
  return table;
}

RecordLockJet::RecordLockJet(com::ComPtr<ConnectionManagerJet> manager)
    : manager_(std::move(manager)),
      helper_(com::MakeObject<ado::AccessDatabase>()),
      info_(com::MakeObject<RecordLockInfo>()) {}

RecordLockJet::~RecordLockJet() {
  if (locked_ && ownsRow_) {
    try {
      DeleteLocks(key_, index_, 0, "");
    } catch (...) {
      // a destructor reports nothing; the row is stale now and the next taker removes it
    }
  }
}

std::string RecordLockJet::OwnComputerName() { return datastore::Trim(ado::ComputerInfo().Name()); }

Variant RecordLockJet::Connection() const {
  auto c = manager_->GetConnection();
  if (!c) com::Raise(3704, "Benivo.RecordLockJet", "A database connection has not been initialized yet.");
  return Variant(c);
}

std::string RecordLockJet::InsertStatement(std::int32_t userId) const {
  return "INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [timestamp], [process]) VALUES (" +
         modCommon::VToSQL(Variant(key_), icSTRING) + ", " + std::to_string(index_) + ", " + std::to_string(userId) +
         ", " + modCommon::VToSQL(Variant(OwnComputerName()), icSTRING) + ", " +
         modCommon::VToSQL(Variant::FromDate(clock::Now()), icDATE) + ", " + std::to_string(OwnProcessId()) + ")";
}

bool RecordLockJet::TryExecute(const std::string& sql, std::int32_t& errorNumber) {
  try {
    Variant affected;
    ado::AsConnection(Connection().RawDispatch())->Execute(sql, affected, Variant(ado::adExecuteNoRecords));
    return true;
  } catch (const com::ComError& e) {
    errorNumber = e.number();
    return false;
  }
}

void RecordLockJet::GetLock(const std::string& lockKey, std::int32_t lockIndex) {
  key_ = lockKey;
  index_ = lockIndex;
  locked_ = false;
  std::string insert;
  try {
    insert = InsertStatement(datastore::CurrentUserId());
  } catch (const com::ComError&) {
    locked_ = false;
    com::Raise(1, ErrorSource().data(), kPlaceError);
  }
  TakeRow(insert);
}

void RecordLockJet::GetDBLock() {
  key_ = "database";
  index_ = 1;
  locked_ = false;
  std::string insert;
  try {
    std::int32_t others = 0;
    if (UsersConnected(others)) return;
    insert = InsertStatement(datastore::SignedIn() ? datastore::CurrentUserId() : 0);
  } catch (const com::ComError&) {
    locked_ = false;
    com::Raise(1, ErrorSource().data(), kPlaceError);
  }
  TakeRow(insert);
}

void RecordLockJet::TakeRow(const std::string& insert) {
  std::int32_t error = 0;
  if (TryExecute(insert, error)) {
    locked_ = true;
    ownsRow_ = true;
    return;
  }
  // Any failure but a duplicate key (a missing table, a read-only file) leaves the lock untaken.
  if (!modCommon::IsDuplicateKeyError(error, Variant(false))) return;
  auto holder = ReadLockRow();
  info_->timestamp = holder->timestamp;
  info_->userId = holder->userId;
  info_->computerName = holder->computerName;
  info_->processId = holder->processId;
  info_->locked = false;
  bool sameComputer = com::NoCaseEqual{}(datastore::Trim(holder->computerName), OwnComputerName());
  if (sameComputer && holder->processId == OwnProcessId() && holder->userId == datastore::CurrentUserIdOr(0)) {
    locked_ = true;
    ownsRow_ = false;
    return;
  }
  if (HolderAlive(*holder)) return;
  DeleteLocks(key_, index_, 0, holder->computerName);
  Variant affected;
  ado::AsConnection(Connection().RawDispatch())->Execute(insert, affected, Variant(ado::adExecuteNoRecords));
  locked_ = true;
  ownsRow_ = true;
}

com::ComPtr<RecordLockInfo> RecordLockJet::ReadLockRow() const {
  auto rs = com::MakeObject<ado::Recordset>();
  rs->Open(Variant("SELECT * FROM INTERNAL_locks WHERE " + KeyFilter(key_, index_)), Connection(), std::nullopt,
           std::nullopt, ado::adCmdText);
  auto info = com::MakeObject<RecordLockInfo>();
  if (!rs->EOF_()) {
    auto field = [&](const char* name) -> Variant {
      auto i = rs->FieldIndex(name);
      return i ? rs->Value(*i) : Variant::Null();
    };
    info->userId = field("user").IsNull() ? 0 : field("user").ToInt32();
    Variant ts = field("timestamp");
    info->timestamp = ts.IsNull() ? 0.0 : ts.ToDouble();
    Variant computer = field("computername");
    info->computerName = computer.IsNull() ? std::string() : computer.ToString();
    Variant process = field("process");
    info->processId = process.IsNull() ? 0 : process.ToInt32();
  }
  rs->Close();
  return info;
}

bool RecordLockJet::HolderAlive(const RecordLockInfo& holder) const {
  // On this computer the roster names this program too, so the holder's own process decides.
  if (com::NoCaseEqual{}(datastore::Trim(holder.computerName), OwnComputerName()) && holder.processId != 0)
    return ProcessAlive(holder.processId);
  return helper_->IsUserConnected(Connection(), holder.computerName);
}

bool RecordLockJet::UsersConnected(std::int32_t& userCount) {
  Variant c = Connection();
  if (helper_->GetConnectedCount(c, OwnComputerName()) >= 1) {
    roster_ = helper_->GetConnectedUserRoster(c, OwnComputerName());
    userCount = static_cast<std::int32_t>(roster_->Count());
    return true;
  }
  userCount = 0;
  return false;
}

void RecordLockJet::DeleteAllLocks(std::int32_t userId, const std::string& computerName) {
  DeleteLocks("", 0, userId, computerName);
}

void RecordLockJet::DeleteLocks(const std::string& key, std::int32_t index, std::int32_t userId,
                                const std::string& computerName) {
  try {
    std::string sql = "DELETE FROM INTERNAL_locks WHERE 1=1";
    if (!key.empty()) sql += " AND " + KeyFilter(key, index);
    if (userId == -1) userId = datastore::CurrentUserId();
    if (userId != 0) sql += " AND [user]=" + std::to_string(userId);
    if (!computerName.empty()) sql += " AND [computerName]=" + modCommon::VToSQL(Variant(computerName), icSTRING);
    if (datastore::HasSession()) {
      Variant affected;
      ado::AsConnection(Connection().RawDispatch())->Execute(sql, affected, Variant(ado::adExecuteNoRecords));
    }
    locked_ = false;
  } catch (const com::ComError&) {
    locked_ = true;
  }
}

const com::DispatchTable& RecordLockJet::Table() const {
  static const auto table = com::DispatchTable::Build<RecordLockJet>("RecordLockJet")
                                .Method("DeleteAllLocks", &RecordLockJet::DeleteAllLocks)
                                .Get("LockKey", &RecordLockJet::LockKey)
                                .Get("LockIndex", &RecordLockJet::LockIndex)
                                .Get("Locked", &RecordLockJet::Locked)
                                .Get("LockInfo", &RecordLockJet::LockInfo)
                                .Get("ConnectedUserRoster", &RecordLockJet::ConnectedUserRoster)
                                .Method("GetDBLock", &RecordLockJet::GetDBLock)
                                .Method("GetLock", &RecordLockJet::GetLock)
                                .Done();
  return table;
}

}  // namespace benivo
