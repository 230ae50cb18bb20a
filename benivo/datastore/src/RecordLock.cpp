// The shared lock protocol (see RecordLock.h).
#include "datastore/RecordLock.h"

#include "ado/access_database.h"
#include "ado/constants.h"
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
                                .Get("UserId", &RecordLockInfo::UserId)
                                .Get("Timestamp", &RecordLockInfo::Timestamp)
                                .Get("Locked", &RecordLockInfo::Locked)
                                .Get("ComputerName", &RecordLockInfo::ComputerName)
                                .Done();
  return table;
}

RecordLock::RecordLock(ConnectionSource connection)
    : connection_(std::move(connection)),
      info_(com::MakeObject<RecordLockInfo>()) {}

RecordLock::~RecordLock() {
  if (locked_ && ownsRow_) {
    try {
      // Only this lock's own row: had it been taken over meanwhile, the row is someone else's.
      RecordLockInfo self;
      self.computerName = OwnComputerName();
      self.userId = insertedUser_;
      self.processId = OwnProcessId();
      if (datastore::HasSession()) Run("DELETE FROM INTERNAL_locks WHERE " + HolderFilter(key_, index_, self));
    } catch (...) {
      // a destructor reports nothing; the row is stale now and the next taker removes it
    }
  }
}

std::string RecordLock::OwnComputerName() { return datastore::Trim(ado::ComputerInfo().Name()); }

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

// Taking a lock races with every other taker: a holder's row can vanish or change between any
// two statements here. So a failed insert is retried a few times while the row keeps
// vanishing, a stale row is removed only by its exact holder (computer, user and process) and
// only the taker whose delete removed it inserts, in one transaction; whoever loses any of
// these races answers "locked" with the holder it saw, never a duplicate-key error.
void RecordLock::TakeRow(const std::string& insert) {
  constexpr int kAttempts = 4;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (TryInsert(insert)) return;
    auto holder = ReadLockRow();
    if (!holder->locked) continue;  // released between the insert and the read: try again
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
    // When another taker removed or replaced the stale row first, whoever holds it now is live.
    TakeStaleRow(*holder, insert);
    return;
  }
}

bool RecordLock::TryInsert(const std::string& insert) {
  try {
    Run(insert);
  } catch (const com::ComError& e) {
    if (!modCommon::IsDuplicateKeyError(e.number(), Variant(false))) throw;
    return false;
  }
  locked_ = true;
  ownsRow_ = true;
  return true;
}

bool RecordLock::TakeStaleRow(const RecordLockInfo& stale, const std::string& insert) {
  auto c = Connection();
  // Inside a caller's transaction this is a nested level of it.
  c->BeginTrans();
  try {
    Variant affected;
    c->Execute("DELETE FROM INTERNAL_locks WHERE " + HolderFilter(key_, index_, stale), affected,
               Variant(ado::adExecuteNoRecords));
    bool removed = !affected.IsEmpty() && !affected.IsNull() && affected.ToInt32() == 1;
    if (removed && TryInsert(insert)) {
      c->CommitTrans();
      return true;
    }
    c->RollbackTrans();
  } catch (...) {
    locked_ = false;  // an insert that is rolled back holds nothing
    try { c->RollbackTrans(); } catch (const com::ComError&) {}
    throw;
  }
  locked_ = false;
  return false;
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
    info->locked = true;  // a row was there (the caller resets it before answering)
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
  try {
    std::string sql = "DELETE FROM INTERNAL_locks WHERE 1=1";
    if (!key.empty()) sql += " AND " + KeyFilter(key, index);
    if (userId == -1) userId = datastore::CurrentUserId();
    if (userId != 0) sql += " AND [user]=" + std::to_string(userId);
    if (!computerName.empty()) sql += " AND [computerName]=" + modCommon::VToSQL(Variant(computerName), icSTRING);
    if (datastore::HasSession()) Run(sql);
    locked_ = false;
  } catch (const com::ComError&) {
    locked_ = true;
  }
}

}  // namespace benivo
