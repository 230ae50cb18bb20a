// The shared lock protocol (see RecordLock.h).
#include "datastore/RecordLock.h"

#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/strings.h"
#include "host_calls.h"
#include "trim.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/win_functions.h"
#include "win/system.h"

namespace benivo {

using com::Variant;

namespace {

constexpr const char* kPlaceError = "An error occurred while attempting to place a lock";

bool ProcessAlive(std::int32_t pid) {
  for (const auto& p : win::EnumProcesses(1u << 20))
    if (static_cast<std::int32_t>(p.pid) == pid) return true;
  return false;
}

std::string KeyFilter(const std::string& key, std::int32_t index) {
  return "[key]=" + modCommon::VToSQL(Variant(key), icSTRING) + " AND [record]=" + std::to_string(index);
}

// Exactly the row of one holder: its key and record, computer, user and process (a missing
// value read as "" or 0 matches a Null).
std::string HolderFilter(const std::string& key, std::int32_t index, const RecordLockInfo& holder) {
  std::string computer = modCommon::VToSQL(Variant(holder.computerName), icSTRING);
  std::string user = std::to_string(holder.userId), process = std::to_string(holder.processId);
  return KeyFilter(key, index) + " AND ([computername]=" + computer +
         (holder.computerName.empty() ? " OR [computername] IS NULL)" : ")") + " AND ([user]=" + user +
         (holder.userId == 0 ? " OR [user] IS NULL)" : ")") + " AND ([process]=" + process +
         (holder.processId == 0 ? " OR [process] IS NULL)" : ")");
}

}  // namespace

const com::DispatchTable& RecordLockInfo::Table() const {
  static const auto table = com::DispatchTable::Build<RecordLockInfo>("RecordLockInfo")
                                .Property("UserId", &RecordLockInfo::UserId, &RecordLockInfo::SetUserId)
                                .Property("Timestamp", &RecordLockInfo::Timestamp, &RecordLockInfo::SetTimestamp)
                                .Property("Locked", &RecordLockInfo::Locked, &RecordLockInfo::SetLocked)
                                .Property("ComputerName", &RecordLockInfo::ComputerName,
                                          &RecordLockInfo::SetComputerName)
                                .Done();
  return table;
}

RecordLock::RecordLock(ConnectionSource connection)
    : connection_(std::move(connection)),
      info_(com::MakeObject<RecordLockInfo>()) {}

RecordLock::~RecordLock() {
  if (!locked_ || !ownsRow_) return;
  try {
    // Only this lock's own row: had it been taken over meanwhile, the row is someone else's.
    RecordLockInfo self;
    self.computerName = OwnComputerName();
    self.userId = insertedUser_;
    self.processId = OwnProcessId();
    DeleteWhere(HolderFilter(key_, index_, self));
  } catch (...) {
    // a destructor reports nothing; the row is stale now and the next taker removes it
  }
}

std::string RecordLock::OwnComputerName() { return datastore::Trim(modWinFunctions::GetComputerName()); }

com::ComPtr<ado::Connection> RecordLock::Connection() const {
  auto c = connection_();
  if (!c) com::Raise(3704, ErrorSource().data(), "A database connection has not been initialized yet.");
  return c;
}

void RecordLock::Run(const std::string& sql) {
  Variant affected;
  Connection()->Execute(sql, affected, Variant(ado::adExecuteNoRecords));
}

std::string RecordLock::InsertStatement(std::int32_t userId) {
  insertedUser_ = userId;
  return "INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [timestamp], [process]) VALUES (" +
         modCommon::VToSQL(Variant(key_), icSTRING) + ", " + std::to_string(index_) + ", " + std::to_string(userId) +
         ", " + modCommon::VToSQL(Variant(OwnComputerName()), icSTRING) + ", " +
         modCommon::VToSQL(Variant::FromDate(clock::Now()), icDATE) + ", " + std::to_string(OwnProcessId()) + ")";
}

void RecordLock::GetLock(const std::string& lockKey, std::int32_t lockIndex) {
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

void RecordLock::GetDBLock() {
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

// The unique key over key and record decides between takers: of two inserting the same lock
// exactly one succeeds. Two that find the same stale row both remove it (by its exact holder,
// so a row placed since stays) and insert again; the one whose second insert fails gets that
// error.
void RecordLock::TakeRow(const std::string& insert) {
  try {
    Run(insert);
    locked_ = true;
    ownsRow_ = true;
    return;
  } catch (const com::ComError& e) {
    // Any other failure (no lock table, a lost connection) leaves the lock untaken, silently.
    if (!modCommon::IsDuplicateKeyError(e.number(), Variant(false))) return;
  }
  auto holder = ReadLockRow();
  info_->timestamp = holder->timestamp;
  info_->userId = holder->userId;
  info_->computerName = holder->computerName;
  info_->processId = holder->processId;
  info_->locked = false;
  // This program's own row, or one of this computer that names no program: held here.
  bool sameComputer = com::NoCaseEqual{}(datastore::Trim(holder->computerName), OwnComputerName());
  bool ownProgram = holder->processId == OwnProcessId() && holder->userId == datastore::CurrentUserIdOr(0);
  if (sameComputer && (holder->processId == 0 || ownProgram)) {
    locked_ = true;
    ownsRow_ = false;
    return;
  }
  if (HolderAlive(*holder)) return;
  DeleteWhere(HolderFilter(key_, index_, *holder));
  Run(insert);
  locked_ = true;
  ownsRow_ = true;
}

com::ComPtr<RecordLockInfo> RecordLock::ReadLockRow() const {
  auto rs = com::MakeObject<ado::Recordset>();
  rs->Open(Variant("SELECT * FROM INTERNAL_locks WHERE " + KeyFilter(key_, index_)), Variant(Connection()),
           std::nullopt, std::nullopt, ado::adCmdText);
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

std::int32_t RecordLock::OwnProcessId() { return static_cast<std::int32_t>(win::GetCurrentProcessId()); }

bool RecordLock::HolderAlive(const RecordLockInfo& holder) {
  // On this computer the database names this program too, so the holder's own process decides.
  if (com::NoCaseEqual{}(datastore::Trim(holder.computerName), OwnComputerName()) && holder.processId != 0)
    return ProcessAlive(holder.processId);
  return ComputerConnected(holder.computerName);
}

bool RecordLock::UsersConnectedByRef(Variant& userCount, Variant& /*users*/) {
  std::int32_t count = 0;
  bool connected = UsersConnected(count);
  userCount = Variant(count);
  return connected;
}

bool RecordLock::UsersConnected(std::int32_t& userCount) {
  if (OthersConnected()) {
    roster_ = ReadRoster();
    userCount = static_cast<std::int32_t>(roster_->Count());
    return true;
  }
  userCount = 0;
  return false;
}

void RecordLock::DeleteAllLocks(std::int32_t userId, const std::string& computerName) {
  DeleteLocks("", 0, userId, computerName);
}

void RecordLock::DeleteLocks(const std::string& key, std::int32_t index, std::int32_t userId,
                             const std::string& computerName) {
  std::string where = "1=1";
  try {
    if (!key.empty()) where += " AND " + KeyFilter(key, index);
    if (userId == -1) userId = datastore::CurrentUserId();
    if (userId != 0) where += " AND [user]=" + std::to_string(userId);
    if (!computerName.empty()) where += " AND [computerName]=" + modCommon::VToSQL(Variant(computerName), icSTRING);
  } catch (const com::ComError&) {
    locked_ = true;
    return;
  }
  DeleteWhere(where);
}

void RecordLock::DeleteWhere(const std::string& where) {
  try {
    if (datastore::HasSession()) Run("DELETE FROM INTERNAL_locks WHERE " + where);
    locked_ = false;
  } catch (const com::ComError&) {
    locked_ = true;
  }
}

}  // namespace benivo
