// The Jet data store's members about the people using the database: the security model, the
// names and hints to sign in with, who else is connected, and record and database locks with
// the message shown when someone else holds them.
#include "ado/access_database.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "datastore/DataStoreJet.h"
#include "host_calls.h"
#include "trim.h"
#include "procedures/accessors.h"
#include "procedures/common.h"

namespace benivo {

using com::Variant;

namespace {

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the placeholder is
  // not expanded again. Replacing "x" by "xx" in "axb" finds position 1, gives "axxb" and goes on
  // from position 3.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string HolderName(std::int32_t userId) {
  // Id 0 is not looked up; other ids are resolved through the running application's user list
  // rather than by a query on this store.
  if (userId == 0) return "UNKNOWN";
  auto users = com::Get(com::Get(RequireApplication(), "Security"), "Users");
  return com::Get(com::Call(users, "FromId", userId), "Name").ToString();
}

// A placeholder that the message lacks is simply skipped. The list of connected users is not
// filled here; GetDatabaseLock does that itself.
void FillPlaceholders(std::string& message, const RecordLockInfo& info, const std::string& holder) {
  ReplaceAll(message, "<<LOCKUSER>>", holder);
  ReplaceAll(message, "<<LOCKTIME>>", Variant(info.Timestamp()).ToString());
  ReplaceAll(message, "<<LOCKCOMPUTER>>", info.computerName);
}

}  // namespace

// Answers 1, 2 or 4 for the three known setting texts, compared in lower case, so "UsersAndRoles"
// gives 4. A missing row or any other text gives 0.
std::int32_t DataStoreJet::SecurityModel() {
  AssertValid();
  EnsureConnected();
  auto rs = Query("SELECT * FROM INTERNAL_settings WHERE settingName='security'");
  std::string model = rs->EOF_() ? std::string() : com::ToLower(rs->Value(*rs->FieldIndex("settingValue")).ToDisplayString());
  rs->Close();
  if (model == "protected") return 1;
  if (model == "users") return 2;
  if (model == "usersandroles") return 4;
  return 0;
}

com::ComPtr<com::Collection> DataStoreJet::Usernames() {
  AssertValid();
  EnsureConnected();
  std::int32_t model = SecurityModel();
  // Under models 2 and 4 users must also be active. The test takes any nonzero number, so -1 and 1
  // both count as true, while 0 and Null leave the user out. The other models list everyone not
  // marked deleted.
  auto rs = Query(model == 2 || model == 4
                      ? "SELECT DISTINCT fullName FROM INTERNAL_users WHERE deleted=0 and (active < 0 or active > 0) "
                        "ORDER BY fullname"
                      : "SELECT DISTINCT fullName FROM INTERNAL_users WHERE deleted=0 ORDER BY fullname");
  auto names = com::MakeObject<com::Collection>();
  for (; !rs->EOF_(); rs->MoveNext()) {
    std::string name = rs->Value(0).ToDisplayString();
    names->Add(Variant(name), name);
  }
  rs->Close();
  return names;
}

// Gives blank text when nobody has this name. If several rows share it, the one with the lowest
// user id supplies the hint.
std::string DataStoreJet::UserHint(const std::string& name) {
  AssertValid();
  EnsureConnected();
  auto rs = Query("SELECT * FROM INTERNAL_users WHERE fullName=" + modCommon::VToSQL(Variant(name), icSTRING) +
                  " ORDER BY userid");
  std::string hint;
  if (!rs->EOF_()) hint = rs->Value(*rs->FieldIndex("hint")).ToDisplayString();
  rs->Close();
  return hint;
}

namespace {

// Runs `work` inside a transaction of the document's connection; any failure rolls it back and
// is reported as unexpected, then ends the call.
template <class F>
void InTransaction(ConnectionManagerJet& manager, F&& work) {
  // Begun outside the try block: if the transaction cannot start, there is nothing to roll back
  // and the error goes straight to the caller.
  manager.BeginTrans();
  try {
    work();
    // The commit sits inside the try block, so a commit that fails is rolled back and reported
    // like a failure in the work itself.
    manager.CommitTrans();
  } catch (const com::ComError& e) {
    // An error from the rollback is swallowed so that the first error, the one that explains the
    // failure, is what gets reported and rethrown.
    try { manager.RollbackTrans(); } catch (const com::ComError&) {}
    datastore::ErrorUnexpected(e.description());
    throw;
  }
}

// No row and a Null value both give 0. The recordset is closed here, so the caller must not read
// from it afterwards.
std::int32_t FirstInt(ado::Recordset& rs) {
  std::int32_t n = rs.EOF_() || rs.Value(0).IsNull() ? 0 : rs.Value(0).ToInt32();
  rs.Close();
  return n;
}

}  // namespace

std::int32_t DataStoreJet::AddUser(const std::string& username) {
  AssertValid();
  EnsureConnected();
  std::string name = modCommon::VToSQL(Variant(username), icSTRING);
  {
    // Deleted users are not filtered out, so a name still held by a row marked deleted counts as
    // taken.
    auto rs = Query("SELECT * FROM INTERNAL_users WHERE fullName=" + name);
    bool exists = !rs->EOF_();
    rs->Close();
    if (exists) datastore::FailUser("Could not add user. A user with the same name already exists.");
  }
  std::int32_t id = 0;
  InTransaction(*manager_, [&] {
    Execute("INSERT INTO INTERNAL_users ([fullName], [roleId]) VALUES (" + name + ", 2)");
    // The identity has to be read before the next INSERT, since it reports the id generated last
    // on this connection.
    id = FirstInt(*Query("SELECT @@Identity"));
    // The new entry goes to the end of the list: a highest order of 7 gives 8. On an empty table
    // MAX yields Null, which FirstInt turns into 0, so the first entry gets 1.
    std::int32_t order = FirstInt(*Query("SELECT MAX([order]) FROM donor_list_assignedto")) + 1;
    std::string yes = modCommon::VToSQL(Variant(true), icBOOLEAN);
    std::string insert = "INSERT INTO donor_list_assignedto ([value], [description], [order], [default], [visible], "
                         "[FKuserid]) VALUES (" + name + ", '', " + std::to_string(order) + ", " + yes + ", " + yes +
                         ", " + std::to_string(id) + ")";
    try {
      Execute(insert);
    } catch (const com::ComError& e) {
      // A duplicate key means the list already holds this name. That entry is then linked to the
      // new user and made a default instead of a second one being added; its order and visibility
      // stay as they were. The match ignores case, and the entry takes the new spelling.
      if (modCommon::IsDuplicateKeyError(e.number(), Variant(false)))
        Execute("UPDATE donor_list_assignedto SET FKuserId=" + std::to_string(id) + ", [default]=" + yes +
                ", [value]=" + name + " WHERE LCase([value])=LCase(" + name + ")");
      else
        Execute(insert);
    }
  });
  return id;
}

// Removes a user who has never signed in. Both checks come before the transaction, which then
// covers the user row and the list entry together.
void DataStoreJet::DeleteUser(std::int32_t userId) {
  AssertValid();
  EnsureConnected();
  std::string id = std::to_string(userId);
  {
    auto rs = Query("SELECT * FROM INTERNAL_users WHERE userId=" + id);
    bool exists = !rs->EOF_();
    rs->Close();
    if (!exists) datastore::FailUser("Could not delete user. The user does not exist.");
  }
  auto users = com::Get(com::Get(RequireApplication(), "Security"), "Users");
  Variant lastSignin = com::Get(com::Call(users, "FromId", userId), "LastSignin");
  // An Empty value and blank text both count as never having signed in.
  if (!(lastSignin.IsEmpty() || lastSignin.ToDisplayString().empty()))
    datastore::FailUser(
        "Once a user has signed in, you may not delete them. You can disable their user account to prevent them from "
        "signing in to the database.");
  InTransaction(*manager_, [&] {
    Execute("DELETE FROM INTERNAL_users WHERE userId=" + id);
    // The list entry itself is kept: it loses its link to the user, with FKuserid back at 0, and
    // is no longer a default.
    Execute("UPDATE donor_list_assignedto SET FKuserid=0, [default]=" + modCommon::VToSQL(Variant(false), icBOOLEAN) +
            " WHERE FKuserid=" + id);
  });
}

std::int16_t DataStoreJet::ConnectedUserCount() {
  auto helper = com::MakeObject<ado::AccessDatabase>();
  auto count = helper->GetConnectedCount(Variant(manager_->GetConnection()), RecordLockJet::OwnComputerName());
  return Variant(count).ToInt16();
}

// The lock object is returned whether or not the lock was obtained, so callers must test Locked().
// The text behind lockMessage works both ways: it may bring a template with placeholders, and it
// receives the finished message when someone else holds the lock. On success it is left untouched.
com::ComPtr<RecordLockJet> DataStoreJet::GetLock(const std::string& lockKey, std::int32_t lockIndex,
                                                 std::string* lockMessage, bool showMessage) {
  auto lock = GetNewRecordLock();
  lock->GetLock(lockKey, lockIndex);
  if (lock->Locked()) return lock;
  const RecordLockInfo& info = *lock->LockInfo();
  std::string holder = HolderName(info.userId);
  std::string message = lockMessage ? *lockMessage : std::string();
  // A null pointer and a blank template both lead to the standard wording.
  if (message.empty())
    message = "This record is currently locked by user '" + holder + "'.<br>It was locked " +
              Variant(info.Timestamp()).ToString() + ".<br><br>Please choose the Continue button and try again in a few minutes.";
  else
    FillPlaceholders(message, info, holder);
  if (lockMessage) *lockMessage = message;
  if (showMessage) datastore::ErrorUser(message, Variant(1000), Variant(true));
  return lock;
}

// Follows the same contract as GetLock, but for the whole database, and its template may also ask
// for the list of connected users.
com::ComPtr<RecordLockJet> DataStoreJet::GetDatabaseLock(std::string* lockMessage, bool showMessage) {
  auto lock = GetNewRecordLock();
  lock->GetDBLock();
  if (lock->Locked()) return lock;
  const RecordLockInfo& info = *lock->LockInfo();
  std::string holder = HolderName(info.userId);
  std::string message = lockMessage ? *lockMessage : std::string();
  if (!message.empty()) {
    FillPlaceholders(message, info, holder);
    // Each roster entry is trimmed and followed by a line break, so two entries "A" and "B" become
    // "A<br>B<br>". Without a roster the placeholder is replaced by nothing.
    std::string roster;
    if (auto r = lock->ConnectedUserRoster())
      for (const auto& entry : r->Items()) roster += datastore::Trim(entry.ToDisplayString()) + "<br>";
    ReplaceAll(message, "<<LOCKDBUSERS>>", roster);
  } else {
    message = "This database is currently locked by " + holder + ".<br>It was locked " +
              Variant(info.Timestamp()).ToString() + ".<br><br>Please choose the Cancel button and try again in a few minutes.";
  }
  if (lockMessage) *lockMessage = message;
  if (showMessage) datastore::ErrorUser(message, Variant(1717), Variant(false));
  return lock;
}

// Going through GetNewRecordLock means the store must be valid and is connected first if need be.
void DataStoreJet::RemoveAllLocks() { GetNewRecordLock()->DeleteAllLocks(0, ""); }

}  // namespace benivo
