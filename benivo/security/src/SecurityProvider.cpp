// Sign-in and sign-out, the users, the security model and user administration, and the rights
// check of the core's security provider.
#include "security/SecurityProvider.h"

#include <algorithm>
#include <map>
#include <vector>

#include "com/guarded.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "crypto/password_hash.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "datastore/RecordLock.h"
#include "host.h"
#include "passwords.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "security/Protection.h"
#include "security/Zones.h"

namespace benivo {

using namespace security;

namespace {

constexpr std::int32_t kRefusalCode = 100;
constexpr const char* kContact = "\r\n\r\nPlease contact Tessaly support for assistance.";
constexpr const char* kNoPermission =
    "Benivo is unable to sign you into the database you have selected.  You may not have proper permissions to access "
    "this database (Benivo does not have write permissions to this database).";
constexpr std::int32_t kSupportedSchema = 31;

// A refusal meant for the person signing in, as opposed to a fault.
struct Refusal {
  std::string message;
};

// Runs `fn` on the document's store, Jet or SQL Server.
template <class F>
auto OnStore(const com::ComPtr<com::IDispatch>& store, F&& fn) {
  if (auto* jet = dynamic_cast<DataStoreJet*>(store.get())) return fn(*jet);
  if (auto* sql = dynamic_cast<DatastoreSQL*>(store.get())) return fn(*sql);
  com::Raise(1717, kSource, "Operation failed. A datastore is not open.");
}

// The text between single quotes with its quotes doubled, untrimmed.
std::string QuotedInPlace(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

com::Variant Identity() {
  return com::Get(com::Get(com::Get(RequireApplication(), "Preferences"), "Identities"), "Current");
}

// The users statement with the user's "assigned to" id, in the document's dialect.
std::string UsersSelect(const char* top) {
  const std::string assigned = DocumentType() == 1 ? "IsNull(donor_list_assignedto.id,0)"
                                                   : "IIf(donor_list_assignedto.id IS NULL,0,donor_list_assignedto.id)";
  return std::string("SELECT ") + top + "INTERNAL_users.*, " + assigned +
         " as assignToId FROM INTERNAL_users LEFT JOIN donor_list_assignedto ON INTERNAL_users.userId = "
         "donor_list_assignedto.FKUserid ";
}

com::ComPtr<User> UserFromRow(const ado::Recordset& rs, const char* name, const char* id, const char* assignToId,
                              const char* active, const char* role) {
  auto user = com::MakeObject<User>();
  const com::Variant assigned = Column(rs, assignToId);
  user->Init(Text(Column(rs, name)), Column(rs, id).ToInt32(), assigned.IsNull() ? 0 : assigned.ToInt32(),
             active ? Column(rs, active).ToBool() : true, role ? Column(rs, role).ToInt32() : roleUser);
  return user;
}

bool IsRefusalCode(const com::ComError& e) { return e.number() == kRefusalCode; }

}  // namespace

const com::DispatchTable& SecurityProvider::Table() const {
  static const auto table = com::DispatchTable::Build<SecurityProvider>("SecurityProvider")
      .Get("SecurityModel", &SecurityProvider::GetSecurityModel)
      .Get("Users", &SecurityProvider::ReadUsers)
      .Get("CurrentUser", &SecurityProvider::GetCurrentUser)
      .Method("Signin", &SecurityProvider::SignIn)
      .Method("Signout", &SecurityProvider::SignOut)
      .Get("SignedIn", &SecurityProvider::GetSignedIn)
      .Method("IsAllowed", &SecurityProvider::GetIsAllowed)
      .Method("SigninToNewDatabase", &SecurityProvider::SigninToNewDatabase)
      .Method("SetSecurityModel", &SecurityProvider::SetSecurityModel)
      .Get("Protection", &SecurityProvider::GetProtection)
      .Method("AddUser", &SecurityProvider::AddUser)
      .Method("AddUserWithPassword", &SecurityProvider::AddUserWithPassword)
      .Method("DeleteUser", &SecurityProvider::DeleteUser)
      .Get("Zones", &SecurityProvider::GetZones)
      .Method("RefreshAllowedTasks", &SecurityProvider::RefreshAllowedTasks)
      .Get("HasSession", &SecurityProvider::HasSession)
      .Done();
  return table;
}

com::HRESULT SecurityProvider::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(quorvane::IQuorvaneSecurityProvider, iid, out)
  return com::E_NOINTERFACE;
}

// ---- simple readers ----

bool SecurityProvider::OpenedAsNew() const {
  try {
    return document_->IsOpenedAsNew();
  } catch (const com::ComError&) {
    return false;  // no document type yet: nothing was created
  }
}

std::int32_t SecurityProvider::GetSecurityModel() {
  if (!OpenedAsNew() && !GetSignedIn()) return 0;
  return model_;
}

com::ComPtr<Users> SecurityProvider::GetUsers() {
  if (!users_) users_ = com::MakeObject<benivo::Users>();
  return users_;
}

com::ComPtr<Users> SecurityProvider::ReadUsers() {
  // A new database, opened before its first sign-in, has the one user it was made with.
  if (GetSignedIn() && !signingIn_ && !OpenedAsNew()) LoadUsers();
  return GetUsers();
}

void SecurityProvider::AssertSession() const {
  if (!HasSession()) AccessDenied();
}

// ---- sign-in ----

void SecurityProvider::ShowSigninUserError(const std::string& message) const {
  if (!signingIn_) Unexpected("ShowSigninUserError() can only be called within InternalSignin().");
  throw Refusal{message};
}

std::int32_t SecurityProvider::DatabaseSecurityModel() {
  if (HasSession()) return model_;
  document_->OpenDataStore();
  std::int32_t model = 0;
  try {
    model = OnStore(document_->DataStore(), [](auto& s) { return s.SecurityModel(); });
  } catch (...) {
    document_->CloseDataStore();
    throw;
  }
  document_->CloseDataStore();
  return model;
}

void SecurityProvider::SignIn(const com::Variant& password) {
  const std::int32_t modelBefore = model_;
  const auto protectionBefore = protection_;
  std::string message;
  std::int32_t code = 0;
  signingIn_ = true;
  try {
    InternalSignin(password);
  } catch (const Refusal& refusal) {
    message = refusal.message;
    code = kRefusalCode;
  } catch (const com::ComError& e) {
    message = e.description();
    code = e.number() ? e.number() : 1717;
  }
  signingIn_ = false;
  if (!GetSignedIn()) {
    try {
      document_->CloseDataStore();
    } catch (const com::ComError&) {
      // A store that cannot close cleanly after a failed sign-in is dropped all the same.
    }
    // Nobody is signed in, so the session keeps what it had before: no rights from the
    // database that was refused.
    model_ = modelBefore;
    protection_ = protectionBefore;
  }
  // A refusal is told once, here, as a user error without a code (LastError's code -1); the
  // refusal itself came back as a C++ exception, not through the shell, which would have told it
  // a first time on the page (and, in the user phase, beside the "Cannot Sign In" box).
  if (code == kRefusalCode)
    com::Call(Shell(), "ErrorUser", message);
  else if (code != 0)
    com::Call(Shell(), "ErrorUnexpected", message, code);
}

void SecurityProvider::InternalSignin(const com::Variant& password) {
  if (GetSignedIn()) com::Raise(1717, kSource, "You are already signed in.");
  const std::string path = Trimmed(document_->GetPath());
  if (path.empty()) com::Raise(1717, kSource, "The Document has not been loaded yet.");

  document_->OpenDataStore();
  model_ = OnStore(document_->DataStore(), [](auto& s) { return s.SecurityModel(); });
  protection_ = com::MakeObject<Protection>();
  if (document_->Locked())
    ShowSigninUserError("The database you are attempting to sign in to is currently locked for maintenance.");

  // The schema check: a statement that fails here makes the database not compatible.
  const bool server = DocumentType() == 1;
  bool readable = false;
  std::int32_t version = 0;
  try {
    auto rs = DataSet("SELECT TOP 1 * FROM INTERNAL_settings WHERE settingName = 'db_schema'");
    if (rs && !rs->EOF_()) {
      readable = true;
      try {
        version = Column(*rs, "settingValue").ToInt16();
      } catch (const com::ComError&) {
        version = 0;  // not a number
      }
    }
    if (rs) rs->Close();
  } catch (const com::ComError&) {
    readable = false;
  }
  const std::string notCompatible =
      std::string("The Benivo database you have selected is not compatible with this version of Benivo.") + kContact;
  com::ComPtr<com::IDispatch> databaseLock;
  if (!readable) ShowSigninUserError(notCompatible);
  if (version != kSupportedSchema) {
    if ((server && version < 29) || version > kSupportedSchema)
      ShowSigninUserError(std::string("This database may not be used with this version of Benivo.") + kContact);
    if (version < 22)
      ShowSigninUserError(std::string("This is an older Benivo and cannot be upgraded to this version of Benivo.") +
                          kContact);
    com::Variant lockMessage(
        std::string("To upgrade this database, all users must exit Benivo.  The following users are still using "
                    "Benivo: <<LOCKDBUSERS>>"));
    databaseLock = document_->GetDatabaseLock(lockMessage, com::Variant(true));
    if (!databaseLock || !com::Get(databaseLock, "Locked").ToBool()) return;  // the lock call told the user
    const bool upgraded =
        com::Call(com::Get(com::Get(RequireApplication(), "Modules"), "Provider"), "UpdateDBSchema", version, path)
            .ToBool();
    if (!upgraded) ShowSigninUserError(notCompatible);
  }

  // A database of an older build is brought up to what this one relies on (the donor flags'
  // default, one user per name) once, before anybody works.
  try {
    OnStore(document_->DataStore(), [](auto& s) { s.MendDatabase(); return 0; });
  } catch (const com::ComError& e) {
    // A file this user may only read keeps its rows as they are; the sign-in says what it can.
    com::Call(Shell(), "Trace", "SECURITY", "The database could not be mended: " + e.description());
  }

  try {
    SigninUserPhase(password);
  } catch (...) {
    std::string message;
    std::int64_t number = 0;
    bool refusal = false;
    try {
      throw;
    } catch (const Refusal& r) {
      message = r.message;
      refusal = true;
    } catch (const com::ComError& e) {
      message = e.description();
      number = static_cast<std::uint32_t>(e.hr());
      refusal = IsRefusalCode(e);
    }
    databaseLock.reset();
    currentUser_.reset();
    GetUsers()->RemoveAll();
    allowedTasks_.reset();
    try {
      document_->CloseDataStore();
    } catch (const com::ComError&) {
      // A file that cannot be written cannot take what closing writes either: the store is
      // let go all the same, and the sign-in's own failure is the one to show.
    }
    if (number == 0x80040E09 || com::ToLower(message).find("cannot update") != std::string::npos) {
      message = kNoPermission;
      refusal = true;
    }
    try {
      if (refusal)
        com::Call(Shell(), "MsgBox", message, std::string("Cannot Sign In"));
      else
        com::Call(Shell(), "ErrorSystem", "Err:DoSignin Message:" + message);
    } catch (const com::ComError&) {
      // The report was made; the host's stop ends nothing more here, the sign-in is over.
    }
  }
}

void SecurityProvider::SigninUserPhase(const com::Variant& password) {
  auto recordLock = document_->GetNewRecordLock();
  const std::int32_t userId = IdentifyUser(password, recordLock);
  if (userId == 0) return;  // the person left the sign-in dialog
  LoadUsers();
  currentUser_ = users_->FromId(userId);
  RefreshAllowedTasks();
  recordLock.reset();
  FireEvent("application-signin");
}

std::int32_t SecurityProvider::IdentifyUser(const com::Variant& password, const com::ComPtr<com::IDispatch>& recordLock) {
  const bool passwords = model_ == securityUsers || model_ == securityUsersAndRoles;
  for (;;) {
    const std::string name = Text(com::Get(Identity(), "Name"));
    auto rs = DataSet(UsersSelect("TOP 1 ") + "WHERE fullName = " + QuotedInPlace(name) +
                      " And deleted = 0 ORDER BY userid");
    if (rs && !rs->EOF_()) {
      const std::int32_t id = Column(*rs, "userId").ToInt32();
      const bool active = Column(*rs, "active").ToBool();
      const std::string stored = Text(Column(*rs, "password"));
      rs->Close();
      bool rehash = false;
      if (passwords) {
        if (!active)
          ShowSigninUserError("Your user account is not active. Please contact the administrator for this database.");
        if (password.IsMissing() || password.IsEmpty())
          ShowSigninUserError("The password is required for this account. Try entering your password.");
        const std::string given = Text(password);
        if (!UserPasswordVerifies(given, stored, id))
          ShowSigninUserError("The supplied password for this account is not correct. Try re-entering your password.");
        rehash = IsOlderPasswordForm(stored);
      }
      std::string update = "UPDATE INTERNAL_users SET lastSignin = " +
                           modCommon::VToSQL(com::Variant(com::Date{clock::Now()}), icDATE);
      // A password of the older, reversible form is replaced by its hash now that it is known.
      if (rehash) update += ", [password] = " + TextLiteral(crypto::HashPassword(Text(password)));
      Run(update + " WHERE userId = " + std::to_string(id));
      com::Call(recordLock, "DeleteAllLocks", id, RecordLock::OwnComputerName());
      return id;
    }
    if (rs) rs->Close();
    if (model_ != securityProtection)
      ShowSigninUserError("You are not a user of this database. Please contact the administrator for this database.");
    com::Variant typed(name);
    const bool confirmed =
        com::Call(com::Get(com::Get(com::Get(RequireApplication(), "Modules"), "Provider"), "Dialogs"), "SigninDialog",
                  com::Ref(typed))
            .ToBool();
    if (!confirmed) return 0;
    const std::string chosen = Trimmed(Text(typed));
    if (!chosen.empty()) {
      OnStore(document_->DataStore(), [&](auto& s) { return s.AddUser(chosen); });
      com::Put(Identity(), "Name", chosen);
    }
  }
}

void SecurityProvider::LoadUsers() {
  auto users = GetUsers();
  std::map<std::int32_t, com::ComPtr<User>> known;
  for (std::int32_t i = 1; i <= users->Count(); ++i)
    if (auto user = com::ComPtr<User>(dynamic_cast<User*>(users->Item(i).ToDispatch().get()))) known[user->id()] = user;
  if (currentUser_) known[currentUser_->id()] = currentUser_;
  std::vector<com::ComPtr<User>> read;
  auto rs = DataSet(UsersSelect("") + "WHERE deleted = 0 ORDER BY fullname");
  for (; rs && !rs->EOF_(); rs->MoveNext()) {
    auto user = UserFromRow(*rs, "fullName", "userId", "assignToId", "active", "roleId");
    if (auto found = known.find(user->id()); found != known.end()) {
      found->second->Init(user->Name(), user->id(), user->AssignToId(), user->IsActive(), user->Role());
      user = found->second;
    }
    read.push_back(user);
  }
  if (rs) rs->Close();
  users->RemoveAll();
  for (const auto& user : read) users->AddKeyed(user);
}

void SecurityProvider::SigninToNewDatabase(const std::string& path) {
  if (GetSignedIn()) Unexpected("You are already signed in.");
  if (Trimmed(path).empty()) Unexpected("Datastore path missing.");
  com::ComPtr<User> user;
  {
    auto store = com::MakeObject<DataStoreJet>();
    store->Attach(path);
    store->Validate();
    store->Connect(false);
    auto rs = store->QueryDisconnected(
        "SELECT INTERNAL_users.fullName AS name, INTERNAL_users.userId AS userid, donor_list_assignedto.id AS "
        "assignedid, INTERNAL_users.roleId AS role FROM donor_list_assignedto INNER JOIN INTERNAL_users ON "
        "donor_list_assignedto.FKuserId = INTERNAL_users.userId WHERE INTERNAL_users.userid=1");
    if (rs->EOF_()) com::Raise(1717, kSource, "The new database has no first user.");
    user = UserFromRow(*rs, "name", "userid", "assignedid", nullptr, nullptr);
    rs->Close();
    store->Disconnect();
  }
  document_->OpenDataStoreAsNew(path, user->Name());
  model_ = OnStore(document_->DataStore(), [](auto& s) { return s.SecurityModel(); });
  protection_ = com::MakeObject<Protection>();
  auto users = GetUsers();
  users->RemoveAll();
  users->AddKeyed(user);
  currentUser_ = user;
}

// ---- sign-out ----

namespace {
std::function<void()>& PreSigninShellReset() {
  static std::function<void()> reset;
  return reset;
}
}  // namespace

void SetPreSigninShellReset(std::function<void()> reset) { PreSigninShellReset() = std::move(reset); }

void SecurityProvider::SignOut() {
  if (!GetSignedIn()) Unexpected("You are not signed in.");
  auto app = RequireApplication();
  if (!document_->IsOpenedAsNew()) {
    FireEvent("application-signout");
    com::Variant shell = Shell();
    bool initialized = true;
    try {
      initialized = com::Get(com::Get(shell, "Page"), "IsInitialized").ToBool();
    } catch (const com::ComError&) {
      initialized = true;  // no page to wait for
    }
    if (!initialized) {
      com::Call(shell, "MsgBeep");
      return;
    }
    // The shell's own clean-up: the sign-out below must happen even where one of these has
    // nothing to act on (a shell already closing).
    bool open = false;
    try {
      open = com::Get(shell, "IsOpen").ToBool();
      if (open) com::Call(com::Get(shell, "History"), "Clear");
    } catch (const com::ComError&) {
    }
    if (PreSigninShellReset()) PreSigninShellReset()();
    try {
      if (open) com::Call(shell, "Navigate", std::string("quorvane://provider/signout"), true);
    } catch (const com::ComError&) {
    }
    try {
      if (!Trimmed(document_->GetPath()).empty())
        com::Call(com::Get(com::Get(app, "Modules"), "Provider"), "ReleaseServices");
    } catch (const com::ComError&) {
    }
    try {
      com::Put(com::Get(app, "Notifications"), "Enabled", false);
    } catch (const com::ComError&) {
    }
  }
  try {
    auto lock = document_->GetNewRecordLock();
    com::Call(lock, "DeleteAllLocks", currentUser_->id(), RecordLock::OwnComputerName());
  } catch (const com::ComError&) {
    // Locks this program left are removed again at the next sign-in.
  }
  document_->CloseDataStore();
  GetUsers()->RemoveAll();
  currentUser_.reset();
  allowedTasks_.reset();
  protection_.reset();
  model_ = 0;
  SignedInUserChanged();  // the caption no longer names the user
}

// ---- the rights check ----

void SecurityProvider::RefreshAllowedTasks() {
  if (!GetSignedIn()) Unexpected("Cannot refresh allowed tasks if you're not signed in");
  allowedTasks_ = modSecurityHelper::BuildAllowedTasks(model_, currentUser_->Role(), com::Missing(), com::Variant(true));
  modSecurityHelper::ClearRoleCaches();
}

bool SecurityProvider::GetIsAllowed(const std::string& operationName) {
  bool openedAsNew = false;
  try {
    openedAsNew = document_->IsOpenedAsNew();
  } catch (const com::ComError&) {
    openedAsNew = false;
  }
  if (openedAsNew) return true;
  const std::string name = Trimmed(operationName);
  if (name.empty()) return true;
  if (model_ == securityNone) return false;
  // The key is made from the trimmed name: blanks around a refused name must not make it a key
  // that no table holds, which would answer allowed.
  std::string key = com::ToLower(name);
  const bool address = key.rfind("quorvane://", 0) == 0;
  if (!address) {
    if (model_ == securityProtection) return true;
    std::replace(key.begin(), key.end(), '/', '-');
    key = "operation/" + key;
  }
  // Nobody current yet (a sign-in under way): allowed.
  if (!currentUser_) return true;
  if (model_ == securityProtection && !(protection_ && protection_->Protected())) return true;
  if (auto query = key.find('?'); query != std::string::npos) key.erase(query);
  if (auto scheme = key.find("://"); scheme != std::string::npos) key.erase(0, scheme + 3);
  return !(allowedTasks_ && allowedTasks_->Exists(key));
}

// ---- the security model and user administration ----

com::Variant SecurityProvider::SetSecurityModel(std::int32_t model, const com::Variant& newPwArg,
                                                const com::Variant& confirmedPwArg, const com::Variant& hintArg) {
  AssertSession();
  if (model == model_) return com::Variant(std::int16_t{0});
  const std::string newPw = Text(newPwArg), confirmedPw = Text(confirmedPwArg), hint = Text(hintArg);
  const bool leavingPasswords = model_ == securityUsers || model_ == securityUsersAndRoles;
  // A caller refused for want of the administrator role changes nobody's role: under the
  // password models the right is asked before the users without a role are given one.
  if (leavingPasswords && (!currentUser_ || currentUser_->Role() != roleAdministrator))
    return com::Variant(std::int16_t{4});
  const char* value = model == securityProtection ? "protected"
                      : model == securityUsers    ? "users"
                      : model == securityUsersAndRoles ? "usersandroles"
                                                       : nullptr;

  auto users = ReadUsers();  // every user the database has, those another program added too
  const std::int32_t roleBefore = currentUser_->Role();
  const bool activeBefore = currentUser_->IsActive();
  std::vector<std::pair<com::ComPtr<User>, std::int32_t>> promoted;
  std::int16_t result = 0;
  // One transaction; a result code or an invalid model ends the steps but keeps what was done
  // before it (the roles given, and the password, role and active flag of the current user).
  try {
    InTransaction([&] {
      for (std::int32_t i = 1; i <= users->Count(); ++i) {
        auto user = com::ComPtr<User>(dynamic_cast<User*>(users->Item(i).ToDispatch().get()));
        if (user && user->Role() == roleNone) {
          user->WriteRole(roleUser);
          promoted.emplace_back(user, roleNone);
        }
      }
      if (!leavingPasswords) {
        if (Trimmed(newPw).empty()) {
          result = 5;
          return;
        }
        const std::int32_t stored = currentUser_->StorePassword(newPw, confirmedPw, hint);
        if (stored != 0) {
          result = static_cast<std::int16_t>(stored);
          return;
        }
        currentUser_->WriteRole(roleAdministrator);
        currentUser_->WriteActive(true);
      }
      if (!value) return;  // reported once the steps before it are kept
      document_->SetSetting("security", com::Variant(std::string(value)));
      const std::string yes = BoolLiteral(true);
      if (model == securityUsers || model == securityUsersAndRoles) {
        if (DocumentType() == 1)
          Run("UPDATE donor_list_assignedto SET donor_list_assignedto.[visible]=INTERNAL_users.Active FROM "
              "donor_list_assignedto INNER JOIN INTERNAL_Users ON donor_list_assignedto.FKuserId = INTERNAL_Users.userId "
              "WHERE donor_list_assignedto.[default]=" + yes +
              " AND donor_list_assignedto.FKuserId<>0 AND NOT donor_list_assignedto.FKuserId IS NULL");
        else
          Run("UPDATE donor_list_assignedto INNER JOIN INTERNAL_Users ON donor_list_assignedto.FKuserId = "
              "INTERNAL_Users.userId SET donor_list_assignedto.[visible]=INTERNAL_users.Active WHERE "
              "donor_list_assignedto.[default]=" + yes + " AND FKuserId<>0 AND NOT FKuserId IS NULL");
      } else {
        Run("UPDATE donor_list_assignedto SET [visible]=" + yes + " WHERE [default]=" + yes +
            " AND FKuserId<>0 AND NOT FKuserId IS NULL ");
      }
    });
  } catch (...) {
    // The database kept nothing of the change; neither does the session.
    for (auto& [user, role] : promoted) user->Init(user->Name(), user->id(), user->AssignToId(), user->IsActive(), role);
    currentUser_->Init(currentUser_->Name(), currentUser_->id(), currentUser_->AssignToId(), activeBefore, roleBefore);
    throw;
  }
  if (result != 0) return com::Variant(result);
  if (!value) Unexpected("The security model enumeration is not valid: " + std::to_string(model));
  model_ = model;
  RefreshAllowedTasks();
  return com::Variant(std::int16_t{0});
}

com::ComPtr<Protection> SecurityProvider::GetProtection() {
  AssertSession();
  return protection_;
}

com::ComPtr<User> SecurityProvider::AddUser(const com::Variant& name) {
  AssertSession();
  if (!currentUser_ || currentUser_->Role() != roleAdministrator) AccessDenied();
  const std::string userName = Text(name);
  const std::int32_t id = OnStore(document_->DataStore(), [&](auto& s) { return s.AddUser(userName); });
  auto rs = DataSet(
      "SELECT INTERNAL_users.fullName, INTERNAL_users.userId, donor_list_assignedto.id, INTERNAL_users.active, "
      "INTERNAL_users.roleId FROM donor_list_assignedto INNER JOIN INTERNAL_users ON donor_list_assignedto.FKuserId = "
      "INTERNAL_users.userId WHERE INTERNAL_users.userid=" + std::to_string(id));
  if (!rs || rs->EOF_()) com::Raise(1717, kSource, "The new user could not be read back.");
  auto user = UserFromRow(*rs, "fullName", "userId", "id", "active", "roleId");
  rs->Close();
  GetUsers()->AddKeyed(user);
  return user;
}

com::ComPtr<User> SecurityProvider::AddUserWithPassword(const com::Variant& name, const com::Variant& newPw,
                                                        const com::Variant& confirmedPw) {
  if (Text(newPw) != Text(confirmedPw)) {
    // A user error without a code of its own; a page that handles the stop gets nobody back.
    com::Call(Shell(), "ErrorUser",
              std::string("The passwords you entered did not match. Please correct them and try again."));
    return nullptr;
  }
  AssertSession();
  if (!currentUser_ || currentUser_->Role() != roleAdministrator) AccessDenied();
  return AddUserWith(name, roleUser, Text(newPw), Text(confirmedPw));
}

com::ComPtr<User> SecurityProvider::AddUserWith(const com::Variant& name, std::int32_t role, const std::string& newPw,
                                                const std::string& confirmedPw) {
  com::ComPtr<User> user;
  // The user, the role, the password and the active flag together, or nobody.
  try {
    InTransaction([&] {
      user = AddUser(name);
      if (role != roleUser) user->WriteRole(role);
      // An empty password is stored as a password too.
      user->StorePassword(newPw, confirmedPw, std::string());
      user->SetActive(-1);
    });
  } catch (...) {
    if (user) GetUsers()->RemoveId(user->id());
    throw;
  }
  return user;
}

void SecurityProvider::DeleteUser(const com::Variant& userId) {
  AssertSession();
  if (!currentUser_ || currentUser_->Role() != roleAdministrator) AccessDenied();
  const std::int32_t id = userId.ToInt32();
  OnStore(document_->DataStore(), [&](auto& s) {
    s.DeleteUser(id);
    return 0;
  });
  GetUsers()->RemoveId(id);
}

com::Variant SecurityProvider::GetZones() {
  return com::Variant(com::ComPtr<com::IDispatch>(modSecurityHelper::GetZones()));
}

// ---- the host's contract ----

namespace {
using com::Guarded;
}  // namespace

com::HRESULT SecurityProvider::SecurityModel(std::int32_t& model) {
  return Guarded([&] { model = GetSecurityModel(); });
}
com::HRESULT SecurityProvider::Users(com::ComPtr<com::IDispatch>& users) {
  return Guarded([&] { users = com::ComPtr<com::IDispatch>(ReadUsers()); });
}
com::HRESULT SecurityProvider::CurrentUser(com::ComPtr<com::IDispatch>& user) {
  user = com::ComPtr<com::IDispatch>(currentUser_);
  return com::S_OK;
}
com::HRESULT SecurityProvider::Signin(const com::Variant& password) { return Guarded([&] { SignIn(password); }); }
com::HRESULT SecurityProvider::Signout() { return Guarded([&] { SignOut(); }); }
com::HRESULT SecurityProvider::SignedIn(bool& signedIn) {
  signedIn = GetSignedIn();
  return com::S_OK;
}
com::HRESULT SecurityProvider::IsAllowed(const std::string& operationName, bool& allowed) {
  return Guarded([&] { allowed = GetIsAllowed(operationName); });
}

}  // namespace benivo
