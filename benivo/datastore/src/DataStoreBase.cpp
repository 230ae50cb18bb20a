// The data stores' shared members (see DataStoreBase.h), instantiated for both stores.
#include "datastore/DataStoreBase.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <type_traits>
#include <vector>

#include "ado/constants.h"
#include "com/error.h"
#include "com/strings.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/JetTemplate.h"
#include "host_calls.h"
#include "procedures/win_functions.h"
#include "schema/DonorAggregates.h"
#include "store_shared.h"
#include "store_users.h"
#include "trim.h"

namespace benivo {

using com::Variant;

template <class Derived, class Manager, class Lock>
DataStoreBase<Derived, Manager, Lock>::DataStoreBase(const char* lower) : manager_(com::MakeObject<Manager>()), lower_(lower) {
  modDocHelper::SetConnectionManager(manager_);
}

template <class Derived, class Manager, class Lock>
DataStoreBase<Derived, Manager, Lock>::~DataStoreBase() {
  try {
    Disconnect();
  } catch (...) {
    // the connection goes with the manager in any case
  }
}

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::IsValid(std::string* errMsg) const {
  if (datastore::Trim(validationMessage_).empty()) return true;
  if (errMsg) *errMsg = validationMessage_;
  return false;
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::Validate() const {
  if (!IsValid()) datastore::ErrorUser(validationMessage_, Variant(1717));
}

namespace {
std::int32_t GivenOr(const Variant& v, std::int32_t fallback) {
  return v.IsMissing() || v.IsEmpty() ? fallback : v.ToInt32();
}
}  // namespace

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::IsValidMember(Variant& errMsg) const {
  std::string message;
  if (IsValid(&message)) return true;
  if (!errMsg.IsMissing()) errMsg = Variant(message);
  return false;
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::ConnectMember(const Variant& exclusive, const Variant&) {
  Self().Connect(!exclusive.IsMissing() && !exclusive.IsEmpty() && exclusive.ToBool());
}

template <class Derived, class Manager, class Lock>
com::ComPtr<ado::Recordset> DataStoreBase<Derived, Manager, Lock>::QueryMember(const std::string& sql,
                                                                               const Variant& cursorType,
                                                                               const Variant& lockType,
                                                                               Variant& cursorLocation) {
  std::int32_t location = GivenOr(cursorLocation, Derived::kCursorLocation);
  if (Derived::kClientCursorOnly) cursorLocation = Variant(location = ado::adUseClient);
  return Self().Query(sql, GivenOr(cursorType, ado::adOpenUnspecified), GivenOr(lockType, ado::adLockUnspecified),
                      location);
}

template <class Derived, class Manager, class Lock>
com::ComPtr<ado::Recordset> DataStoreBase<Derived, Manager, Lock>::QueryDisconnectedMember(
    const std::string& sql, const Variant& cursorType, const Variant& lockType, const Variant& cursorLocation) {
  return QueryDisconnected(sql, GivenOr(cursorType, ado::adOpenUnspecified), GivenOr(lockType, ado::adLockUnspecified),
                           GivenOr(cursorLocation, ado::adUseClient));
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::AssertValid() const {
  if (IsValid()) return;
  datastore::ErrorUnexpected(validationMessage_);
  com::Raise(1717, this->ErrorSource().data(), validationMessage_);
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::EnsureConnected() {
  if (!IsConnected()) Self().Connect(false);
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::Disconnect() {
  if (!IsConnected()) return;
  datastore::TraceStore("Disconnecting from datastore: " + path_);
  connected_ = false;
  manager_->CloseConnection();
}

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::IsConnected() {
  if (connected_ && !manager_->IsConnected()) connected_ = false;
  return connected_;
}

template <class Derived, class Manager, class Lock>
com::ComPtr<ado::Recordset> DataStoreBase<Derived, Manager, Lock>::QueryDisconnected(const std::string& sql, std::int32_t cursorType,
                                                        std::int32_t lockType, std::int32_t cursorLocation) {
  auto rs = datastore::RunQuery(*manager_, sql, cursorType, lockType, cursorLocation);
  rs->SetActiveConnection(Variant::Nothing());
  return rs;
}

template <class Derived, class Manager, class Lock>
com::ComPtr<ado::Recordset> DataStoreBase<Derived, Manager, Lock>::Execute(const std::string& sql) {
  AssertValid();
  EnsureConnected();
  datastore::DoEvents();
  // A lost connection is reopened as for a query; the statement itself runs once, since it may
  // have changed data before the session went, and its error reaches the caller unchanged.
  auto c = datastore::StatementConnection(*manager_, this->ErrorSource());
  Variant affected;
  return c->Execute(sql, affected, com::Missing());
}

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::IsSample() {
  AssertValid();
  return datastore::ReadIsSample(Self());
}

template <class Derived, class Manager, class Lock>
std::string DataStoreBase<Derived, Manager, Lock>::Path() const {
  AssertValid();
  return path_;
}

template <class Derived, class Manager, class Lock>
std::string DataStoreBase<Derived, Manager, Lock>::id() const {
  AssertValid();
  return manager_->GetDatabaseId();
}

template <class Derived, class Manager, class Lock>
std::string DataStoreBase<Derived, Manager, Lock>::Name() {
  AssertValid();
  EnsureConnected();
  if (name_.empty()) name_ = datastore::ReadStoreName(Self());
  return name_;
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::SetName(const std::string& value) {
  AssertValid();
  EnsureConnected();
  datastore::WriteStoreName(Self(), value);
  name_ = value;
}

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::IsNew() {
  AssertValid();
  EnsureConnected();
  return datastore::ReadIsNew(Self());
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::MarkAsNew() {
  Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_new','1')");
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::MarkAsNotNew() {
  Execute("DELETE FROM INTERNAL_settings WHERE settingName='db_new'");
}

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::Locked() {
  return datastore::ReadLocked(Self());
}

template <class Derived, class Manager, class Lock>
std::int32_t DataStoreBase<Derived, Manager, Lock>::SecurityModel() {
  AssertValid();
  EnsureConnected();
  return datastore::ReadSecurityModel(Self());
}

template <class Derived, class Manager, class Lock>
com::ComPtr<com::Collection> DataStoreBase<Derived, Manager, Lock>::Usernames() {
  AssertValid();
  EnsureConnected();
  return datastore::ReadUsernames(Self());
}

template <class Derived, class Manager, class Lock>
std::string DataStoreBase<Derived, Manager, Lock>::UserHint(const std::string& name) {
  AssertValid();
  EnsureConnected();
  return datastore::ReadUserHint(Self(), name);
}

template <class Derived, class Manager, class Lock>
std::int32_t DataStoreBase<Derived, Manager, Lock>::AddUser(const std::string& username) {
  AssertValid();
  EnsureConnected();
  return datastore::InsertUser(Self(), username, lower_);
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::DeleteUser(std::int32_t userId) {
  AssertValid();
  EnsureConnected();
  datastore::RemoveUser(Self(), userId);
}

template <class Derived, class Manager, class Lock>
com::ComPtr<Lock> DataStoreBase<Derived, Manager, Lock>::GetLock(const std::string& lockKey, std::int32_t lockIndex, std::string* lockMessage,
                                    bool showMessage) {
  auto lock = Self().GetNewRecordLock();
  lock->GetLock(lockKey, lockIndex);
  datastore::ReportRecordLock(*lock, lockMessage, showMessage);
  return lock;
}

template <class Derived, class Manager, class Lock>
com::ComPtr<Lock> DataStoreBase<Derived, Manager, Lock>::GetDatabaseLock(std::string* lockMessage, bool showMessage) {
  auto lock = Self().GetNewRecordLock();
  lock->GetDBLock();
  datastore::ReportDatabaseLock(*lock, lockMessage, showMessage);
  return lock;
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::RemoveAllLocks() {
  Self().GetNewRecordLock()->DeleteAllLocks(0, "");
}

template <class Derived, class Manager, class Lock>
Variant DataStoreBase<Derived, Manager, Lock>::GetUserData(std::int32_t userId, const std::string& key) {
  AssertValid();
  EnsureConnected();
  return datastore::ReadUserData(Self(), datastore::UserDataFilter(userId, key));
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::PutUserData(std::int32_t userId, const std::string& key, const Variant& value) {
  AssertValid();
  EnsureConnected();
  constexpr bool server = std::is_same_v<Derived, DatastoreSQL>;
  datastore::WriteUserData(Self(), userId, key, datastore::UserDataFilter(userId, key), value, server ? "[key]" : "key");
}

namespace {

// The yes/no columns of the donor table that lists and searches filter on ("deleted = 0" and
// the like): a NULL there hides the row from all of them.
constexpr const char* kDonorFlags[] = {"deleted", "anonymous", "acceptsmatch", "receiptgifts", "grantFunder"};

}  // namespace

template <class Derived, class Manager, class Lock>
std::int64_t DataStoreBase<Derived, Manager, Lock>::MendColumnDefaults() {
  AssertValid();
  EnsureConnected();
  constexpr bool server = std::is_same_v<Derived, DatastoreSQL>;
  std::string sets, where;
  for (const char* column : kDonorFlags) {
    const std::string c = std::string("[") + column + "]";
    sets += (sets.empty() ? "" : ", ") + c + " = " + (server ? "IsNull(" + c + ", 0)" : "IIf(" + c + " IS NULL, 0, " + c + ")");
    where += (where.empty() ? "" : " OR ") + c + " IS NULL";
  }
  auto c = datastore::StatementConnection(*manager_, this->ErrorSource());
  Variant affected;
  c->Execute("UPDATE donor_donors SET " + sets + " WHERE " + where, affected, com::Missing());
  const std::int64_t mended = affected.IsEmpty() || affected.IsNull() ? 0 : affected.ToInt64();
  if constexpr (server) {
    // A database made before its schema gave these columns a default takes it now, so the
    // rows added from here on hold 0 as well, and the columns become NOT NULL as a new
    // database declares them. A column that has a default keeps it (the server refuses a
    // second one; inside the mend's transaction that statement undoes only itself). The
    // provider keeps the views that read a column around its ALTER COLUMN. This runs once per
    // database (MendDatabase), in one transaction with the row that remembers it.
    for (const char* column : kDonorFlags) {
      try {
        c->Execute(std::string("ALTER TABLE donor_donors ADD DEFAULT 0 FOR [") + column + "]", affected, com::Missing());
      } catch (const com::ComError& e) {
        datastore::TraceStore(std::string("The donor column ") + column + " keeps its default: " + e.description());
      }
      c->Execute(std::string("ALTER TABLE donor_donors ALTER COLUMN [") + column + "] bit NOT NULL", affected,
                 com::Missing());
    }
  }
  if (mended > 0) datastore::TraceStore("Mended " + std::to_string(mended) + " donor rows whose flags were NULL");
  return mended;
}

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::MendUniqueUserNames() {
  AssertValid();
  EnsureConnected();
  auto twice = Self().Query("SELECT TOP 1 fullName FROM INTERNAL_users GROUP BY fullName HAVING COUNT(*) > 1");
  const bool shared = !twice->EOF_();
  twice->Close();
  if (shared) {
    datastore::TraceStore("Two users share a name: the user names are left without their unique index");
    return false;
  }
  Execute("CREATE UNIQUE INDEX uq_INTERNAL_users_fullName ON INTERNAL_users (fullName)");
  return true;
}

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::MendStoredQueries() {
  if constexpr (std::is_same_v<Derived, DataStoreJet>) {
    AssertValid();
    EnsureConnected();
    constexpr std::string_view kCreate = "CREATE PROCEDURE ";
    for (const std::string& statement : JetTemplate::Statements()) {
      if (!statement.starts_with(kCreate)) continue;
      const std::string name = statement.substr(kCreate.size(), statement.find_first_of(" (\r\n", kCreate.size()) - kCreate.size());
      try {
        Execute("DROP PROCEDURE [" + name + "]");  // an older form of it, if any
      } catch (const com::ComError&) {
      }
      Execute(statement);
    }
  }
  return true;
}

const char* const kFiguresFunctions[4] = {"sp_build_aggregate_temp_table", "sp_donor_aggregate_rows",
                                           "sp_gift_received_rows", "sp_update_donor_aggregates"};

namespace {
std::function<void()>& FiguresFunctionsInstaller() {
  static std::function<void()> install;
  return install;
}
}  // namespace

void SetFiguresFunctionsInstaller(std::function<void()> install) { FiguresFunctionsInstaller() = std::move(install); }

namespace {
struct IndexesMender {
  std::function<bool()> lacking, mend;
};
IndexesMender& NewDatabaseIndexesMender() {
  static IndexesMender mender;
  return mender;
}
}  // namespace

void SetNewDatabaseIndexesMender(std::function<bool()> lacking, std::function<bool()> mend) {
  NewDatabaseIndexesMender() = {std::move(lacking), std::move(mend)};
}

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::InMendTransaction(const std::string& failed, const std::function<bool()>& mend) {
  const bool began = manager_->BeginTrans() > 0;
  try {
    const bool done = mend();
    if (began) manager_->CommitTrans();
    return done;
  } catch (const std::exception& e) {
    if (began) try { manager_->RollbackTrans(); } catch (const com::ComError&) {}
    const auto* error = dynamic_cast<const com::ComError*>(&e);
    datastore::TraceStore(failed + (error ? error->description() : std::string(e.what())));
    return false;
  }
}

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::MendNewDatabaseIndexes() {
  const auto& mender = NewDatabaseIndexesMender();
  if (!mender.lacking || !mender.mend) return false;
  AssertValid();
  EnsureConnected();
  // The read comes first and alone: a file's transaction takes its write lock, which a database
  // that lacks nothing (every sign-in but one) should not wait for, nor a file opened to read.
  try {
    if (!mender.lacking()) return false;
  } catch (const com::ComError& e) {
    datastore::TraceStore("The indexes of a new database could not be compared: " + e.description());
    return false;
  }
  // A file this user may only read, another program making them at the same moment: the
  // database stays as it was and the next sign-in tries again.
  const bool made = InMendTransaction("The indexes of a new database were not made: ", mender.mend);
  if (made) datastore::TraceStore("The indexes of a new database that this one lacked were made");
  return made;
}

template <class Derived, class Manager, class Lock>
std::vector<std::string> DataStoreBase<Derived, Manager, Lock>::TablesDueForStatistics() {
  static const char* const kTables[3] = {"donor_donors", "donor_gifts", "donor_gifts_payments"};
  // An upper bound of the rows each table has, read from its key's index alone, and whether
  // the file keeps statistics at all; then the rows each table had when it was analysed (the
  // first figure of its indexes' statistics).
  auto held = Self().Query("SELECT (SELECT Max(id) FROM donor_donors), (SELECT Max(id) FROM donor_gifts), "
                           "(SELECT Max(id) FROM donor_gifts_payments), (SELECT COUNT(*) FROM sqlite_master WHERE "
                           "name = 'sqlite_stat1')");
  double rows[3];
  for (int i = 0; i < 3; ++i) {
    const com::Variant value = held->Value(i);
    rows[i] = value.IsNull() || value.IsEmpty() ? 0 : value.ToDouble();
  }
  const bool kept = held->Value(3).ToInt32() > 0;
  held->Close();
  std::map<std::string, double> analysed;
  if (kept) {
    auto stat = Self().Query("SELECT tbl, stat FROM sqlite_stat1 WHERE tbl IN ('donor_donors', 'donor_gifts', "
                             "'donor_gifts_payments')");
    for (; !stat->EOF_(); stat->MoveNext()) {
      double& made = analysed[com::ToLower(stat->Value(0).ToDisplayString())];
      made = std::max(made, std::atof(stat->Value(1).ToDisplayString().c_str()));
    }
    stat->Close();
  }
  std::vector<std::string> due;
  for (int i = 0; i < 3; ++i) {
    const auto at = analysed.find(kTables[i]);
    if (rows[i] > 0 && (at == analysed.end() || rows[i] >= 25 * at->second)) due.push_back(kTables[i]);
  }
  return due;
}

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::MendFileStatistics() {
  if constexpr (!std::is_same_v<Derived, DataStoreJet>) {
    return false;
  } else {
    AssertValid();
    EnsureConnected();
    std::vector<std::string> due;
    try {
      due = TablesDueForStatistics();
    } catch (const com::ComError& e) {
      // A file without those tables (not a donors' database) has nothing of theirs to analyse.
      datastore::TraceStore("The file's statistics could not be compared: " + e.description());
      return false;
    }
    if (due.empty()) return false;
    // A file this user may only read keeps planning without them; the next sign-in tries again.
    if (!InMendTransaction("The file's statistics were not made: ", [&] {
          for (const auto& table : due) Execute("ANALYZE [" + table + "]");
          return true;
        }))
      return false;
    datastore::TraceStore("The statistics of " + std::to_string(due.size()) + " of the first pages' tables were made");
    return true;
  }
}

template <class Derived, class Manager, class Lock>
bool DataStoreBase<Derived, Manager, Lock>::MendFiguresFunctions() {
  if constexpr (!std::is_same_v<Derived, DatastoreSQL>) {
    return false;
  } else {
    const auto& install = FiguresFunctionsInstaller();
    if (!install) return false;
    AssertValid();
    EnsureConnected();
    std::string names;
    for (const char* name : kFiguresFunctions) names += std::string(names.empty() ? "'" : ", '") + name + "'";
    // The statement triggers' functions of an earlier form planned a bulk statement's look-ups with
    // the plans they keep for a few rows (arrays of every id): the current ones run without jit.
    for (const auto& name : schema::FiguresStatementFunctions()) names += ", '" + name + "'";
    // One read of the functions' own settings. A database without them (not at this design)
    // is not this mend's to make whole.
    // The one-donor update of an earlier form recomputes the giving figures the triggers keep:
    // the current one names the setting in which it keeps whether they stand.
    // The row function of an earlier form plans its fiscal year's look-ups again for every use
    // of the year's bounds: the current one reads them behind an OFFSET 0. Nor does it pin its
    // plans to its bounds: called under a function that keeps one plan of each statement, its
    // plan was made for no bounds, a read of every gift.
    bool lacking = false, found = false;
    auto rs = Self().Query("SELECT proname, COALESCE(array_to_string(proconfig, ','), ''), CASE proname WHEN "
                           "'sp_update_donor_aggregates' THEN position('bv.figures_followed' IN prosrc) > 0 WHEN "
                           "'sp_donor_aggregate_rows' THEN position('d OFFSET 0) t)' IN prosrc) > 0 AND 'plan_cache_mode=auto' = "
                           "ANY(proconfig) ELSE true END "
                           "FROM pg_proc WHERE proname IN (" + names + ")");
    for (; !rs->EOF_(); rs->MoveNext()) {
      found = true;
      if (("," + com::ToLower(rs->Value(1).ToDisplayString()) + ",").find(",jit=off,") == std::string::npos) lacking = true;
      if (!rs->Value(2).ToBool()) lacking = true;
    }
    rs->Close();
    if (found && !lacking) {
      // A database that reached 31 before its giving figures followed each change in its own
      // transaction lacks the triggers that do it; one whose statement triggers rewrote their
      // donors at once (before they were noted and rewritten at the commit) lacks the deferred one.
      std::string triggers;
      for (const auto& trigger : schema::FiguresFollowTriggers())
        triggers += (triggers.empty() ? "'" : ", '") + trigger.name + "'";
      // One whose commit trigger fired for every noted donor (each firing after the first read the
      // transaction's notes again, a square of the donors at a bulk statement's commit) lacks its
      // condition, and the set-based rewrite of many donors with it.
      // The rewrite at the commit reads a few donors through the row function's copy. An earlier
      // form of the statement triggers' functions and of the rewrite planned their statements at
      // every call (the rewrite's one update over every run, once planned for the table's rows,
      // read every donor's stored row): the current ones keep one plan of each.
      const std::string commit = schema::FiguresCommitTrigger().name;
      std::string planKeeping;
      for (const auto& name : schema::FiguresGenericPlanFunctions())
        planKeeping += (planKeeping.empty() ? "'" : ", '") + name + "'";
      // One made before the gifts and the figures kept room on their pages, or whose gifts' donor
      // index holds the received money, writes every payment's received money into each gift
      // index.
      const std::string fill = "'fillfactor=" + std::to_string(schema::FiguresFillFactor()) + "'";
      auto held = Self().Query("SELECT (SELECT COUNT(*) FROM pg_trigger WHERE NOT tgisinternal AND (tgname IN (" + triggers +
                               ") OR tgname = '" + commit + "' AND tgdeferrable AND tginitdeferred AND tgqual IS NOT NULL)), (SELECT "
                               "COUNT(*) FROM pg_proc WHERE proname IN ('" + schema::FiguresFewRowsFunction() + "', '" +
                               schema::FiguresManyDonorsFunction() + "')), (SELECT COUNT(*) "
                               "FROM pg_proc WHERE proname IN (" + planKeeping + ") AND 'plan_cache_mode=force_generic_plan' "
                               "= ANY(proconfig)), (SELECT COUNT(*) FROM pg_class WHERE relname IN ('donor_gifts', "
                               "'donor_ext_aggregates') AND relkind = 'r' AND " + fill + " = ANY(reloptions)), (SELECT COUNT(*) "
                               "FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_attribute a ON a.attrelid = "
                               "i.indrelid AND a.attnum = ANY (i.indkey) WHERE c.relname = 'donor_gifts.idx_donor_gifts_donor' "
                               "AND a.attname = 'amount')");
      lacking = held->Value(0).ToInt32() < static_cast<std::int32_t>(schema::FiguresFollowTriggers().size() + 1) ||
                held->Value(1).ToInt32() < 2 ||
                held->Value(2).ToInt32() < static_cast<std::int32_t>(schema::FiguresGenericPlanFunctions().size()) ||
                held->Value(3).ToInt32() < 2 || held->Value(4).ToInt32() > 0;
      held->Close();
    }
    if (!lacking) return false;
    // Another program installing them at the same moment, a login that may not, a schema file
    // that cannot be read: the functions stay as they were and are tried again.
    if (!InMendTransaction("The donors' figures functions were not installed again: ", [&install] {
          install();
          return true;
        }))
      return false;
    datastore::TraceStore("The donors' figures functions were installed again with their own settings");
    return true;
  }
}

template <class Derived, class Manager, class Lock>
void DataStoreBase<Derived, Manager, Lock>::MendDatabase() {
  AssertValid();
  EnsureConnected();
  struct Step {
    const char* setting;
    std::function<bool()> run;
  };
  std::vector<Step> steps = {
      {"db_mended_donor_flags", [this] { return MendColumnDefaults() >= 0; }},
      {"db_mended_user_names", [this] { return MendUniqueUserNames(); }},
  };
  // A server database has its procedures from its creation.
  if constexpr (std::is_same_v<Derived, DataStoreJet>)
    steps.push_back({"db_mended_stored_queries", [this] { return MendStoredQueries(); }});
  std::set<std::string> done;
  {
    auto rs = Self().Query("SELECT settingName FROM INTERNAL_settings WHERE settingName LIKE 'db_mended_%'");
    for (; !rs->EOF_(); rs->MoveNext()) done.insert(com::ToLower(rs->Value(0).ToDisplayString()));
    rs->Close();
  }
  // Each step and the row that remembers it are one transaction: a step that fails half-way
  // leaves the database as it found it, and is tried again whole.
  for (const Step& step : steps) {
    if (done.count(step.setting)) continue;
    const bool began = manager_->BeginTrans() > 0;
    try {
      if (!step.run()) {
        if (began) manager_->RollbackTrans();
        continue;
      }
      Execute(std::string("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('") + step.setting +
              "', '1')");
      if (began) manager_->CommitTrans();
    } catch (const com::ComError& e) {
      if (began) try { manager_->RollbackTrans(); } catch (const com::ComError&) {}
      // Another program mending at the same moment, a file this user may only read, a
      // database without the table: tried again at the next sign-in.
      datastore::TraceStore(std::string("The database mend ") + step.setting + " did not complete: " + e.description());
    }
  }
  // Not remembered: a database restored from an older copy may bring the older functions back.
  MendFiguresFunctions();
  // Not remembered either: a later build's list may hold an index this database has never had.
  MendNewDatabaseIndexes();
  // Nor this: the tables grow.
  MendFileStatistics();
}

template class DataStoreBase<DataStoreJet, ConnectionManagerJet, RecordLockJet>;
template class DataStoreBase<DatastoreSQL, ConnectionManagerSQL, RecordLockSQL>;

}  // namespace benivo
