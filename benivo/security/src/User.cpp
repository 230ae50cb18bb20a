// A user of the open database and the users collection.
#include "security/User.h"

#include "com/strings.h"
#include "crypto/password_hash.h"
#include "crypto/secret_protector.h"
#include "datastore/DocumentProvider.h"
#include "host.h"
#include "passwords.h"
#include "procedures/common.h"
#include "security/MailAccount.h"
#include "security/SecurityProvider.h"
#include "security/modSecurityHelper.h"

namespace benivo {

using namespace security;

namespace {

constexpr const char* kMailing = "mailing";

// Counts code points by skipping the UTF-8 continuation bytes, whose top two bits are 10. For "é",
// stored as C3 A9, C3 & C0 gives C0 and is counted, A9 & C0 gives 80 and is skipped, so the result
// is 1 and not 2. SetName measures its limit with this.
std::size_t CharacterCount(const std::string& utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// The statement runs as it is given, so callers must quote their values first, as SetName does
// with TextLiteral. A null recordset counts as no row.
bool RowExists(const std::string& sql) {
  auto rs = DataSet(sql);
  const bool found = rs && !rs->EOF_();
  if (rs) rs->Close();
  return found;
}

}  // namespace

// Script reaches the role and the active flag through SetRole and SetActive, which check rights.
// WriteRole, WriteActive, StorePassword and Init check none and are therefore not listed; keep
// them out of this table.
const com::DispatchTable& User::Table() const {
  static const auto table = com::DispatchTable::Build<User>("User")
      .Get("id", &User::id)
      .Get("AssignToId", &User::AssignToId)
      .Property("Name", &User::Name, &User::SetName)
      .Get("SigninName", &User::SigninName)
      .Get("CanActivate", &User::CanActivate)
      .Property("Active", &User::Active, &User::SetActive)
      .Property("Role", &User::Role, &User::SetRole)
      .Get("LastSignin", &User::LastSignin)
      .Get("HasPassword", &User::HasPassword)
      .Method("AllowCustomOperation", &User::AllowCustomOperation)
      .Method("ResetPassword", &User::ResetPassword)
      .Method("ChangePassword", &User::ChangePassword)
      .Method("GetEmailPreferences", &User::GetEmailPreferences)
      .Method("SetEmailPreferences", &User::SetEmailPreferences)
      .Done();
  return table;
}

// Sets the fields in memory and writes nothing to the database. The provider also calls it on
// existing objects, to refresh them in place when it reloads the users and to put back the old
// role and flag after a failed change of security model, so references held elsewhere see the new
// values.
void User::Init(const std::string& name, std::int32_t id, std::int32_t assignToId, bool active, std::int32_t role) {
  name_ = name;
  id_ = id;
  assignToId_ = assignToId;
  active_ = active;
  role_ = role;
}

// The role is read from the signed-in user's object, not from the database, and with nobody signed
// in the answer is a denial. Callers carry straight on to their writes, so they rely on
// AccessDenied not returning.
void User::RequireAdministrator() {
  auto current = Provider().GetCurrentUser();
  if (!current || current->Role() != roleAdministrator) AccessDenied();
}

// Compares ids and not pointers, since two User objects can stand for the same row.
void User::RequireCurrentUser() const {
  auto current = Provider().GetCurrentUser();
  if (!current || current->id() != id_) AccessDenied();
}

// Guards against a database left with no active administrator. It must run before the write, as it
// judges by the role_ and active_ this object still has.
void User::RequireNotLastAdministrator() const {
  // Someone who is not an active administrator now cannot be the last one, so the change takes
  // nothing away.
  if (role_ != roleAdministrator || !active_) return;
  // This user is left out of the count. With two active administrators the result is 1 and the
  // change passes; with this one alone it is 0 and the change is refused. The 4 has to stay in
  // step with roleAdministrator.
  auto rs = DataSet("SELECT COUNT(*) FROM INTERNAL_users WHERE deleted = 0 AND roleId = 4 AND active <> 0 AND userId <> " +
                    std::to_string(id_));
  // An answer without a row counts as 0 others, so the change is refused when the count cannot be
  // read.
  const std::int32_t others = rs && !rs->EOF_() ? rs->Value(0).ToInt32() : 0;
  if (rs) rs->Close();
  if (others == 0)
    Unexpected("The last active administrator of this database cannot be demoted or deactivated. Make another user an "
               "active administrator first.");
}

// HasPassword gives Empty when the user's row is gone, so that is tested before ToBool. A new user
// therefore needs a stored password before SetActive, the order AddUserWith follows.
bool User::CanActivate() {
  const com::Variant hasPassword = HasPassword();
  return !Trimmed(name_).empty() && !hasPassword.IsEmpty() && hasPassword.ToBool() && role_ != roleNone;
}

namespace {
// Being a local static, the listener exists from its first use, whatever the order in which other
// globals are set up. There is one slot: setting a listener replaces the earlier one.
std::function<void()>& ChangedListener() {
  static std::function<void()> listener;
  return listener;
}
}  // namespace

void SetSignedInUserChangedListener(std::function<void()> listener) { ChangedListener() = std::move(listener); }

void SignedInUserChanged() {
  if (ChangedListener()) ChangedListener()();
}

void User::SetName(const std::string& name) {
  auto current = Provider().GetCurrentUser();
  // Users may rename themselves; renaming somebody else takes an administrator.
  if (!current || current->id() != id_) RequireAdministrator();
  const std::string trimmed = Trimmed(name);
  // The statement has no condition on deleted, so the name of a deleted user stays taken. It does
  // not leave out the user's own row either, so setting an unchanged name is refused as a
  // duplicate.
  if (RowExists("SELECT userId FROM INTERNAL_users WHERE fullName = " + TextLiteral(trimmed)))
    UserError("Could not change user name. A user with the same name already exists.");
  if (RowExists("SELECT [value] FROM donor_list_assignedto WHERE [value] = " + TextLiteral(trimmed)))
    UserError("Could not change user name. An 'assigned to' user with the same name already exists.");
  if (trimmed.empty()) Unexpected("User name cannot be empty");
  if (CharacterCount(trimmed) > 50) Unexpected("User name must be less than 50 characters");
  // The name is stored as given (untrimmed).
  const std::string inPlace = modCommon::ExactTextLiteral(name);
  try {
    // The name is held in two tables, and the transaction keeps the user and the "assigned to"
    // entry from ending up with different names.
    InTransaction([&] {
      Run("UPDATE INTERNAL_users SET fullName=" + inPlace + " WHERE userId=" + std::to_string(id_));
      Run("UPDATE donor_list_assignedto SET [value]=" + inPlace + " WHERE FKuserId=" + std::to_string(id_));
    });
  } catch (const com::ComError& e) {
    Unexpected(e.description(), e.number() ? e.number() : 1717);
  }
  // Reached after the transaction has succeeded, so a failed rename leaves the name in memory as
  // it was. The listener below is then told whichever user was renamed, not just the signed-in
  // one.
  name_ = name;
  if (current && current->id() == id_) current->name_ = name;  // the session's own record, when another object
  SignedInUserChanged();
}

// Any value but 0 means active; AddUserWith passes -1. The password, name and role are checked
// just for switching on, the last administrator just for switching off.
void User::SetActive(std::int32_t active) {
  auto current = Provider().GetCurrentUser();
  if (!current || current->id() != id_) RequireAdministrator();
  if (active != 0 && !CanActivate())
    Unexpected("Cannot activate this user if there is an empty name, no role assigned or no password");
  if (active == 0) RequireNotLastAdministrator();
  WriteActive(active != 0);
}

// Asks no rights, so the caller must have done so. It can run inside a transaction already open,
// as from AddUserWith or SetSecurityModel. If that outer one fails later, active_ keeps the new
// value until the caller restores it with Init, as SetSecurityModel does.
void User::WriteActive(bool active) {
  InTransaction([&] {
    Run("UPDATE INTERNAL_users SET active=" + BoolLiteral(active) + " WHERE userId=" + std::to_string(id_));
    Run("UPDATE donor_list_assignedto SET [visible]=" + BoolLiteral(active) + " WHERE FKuserId=" + std::to_string(id_));
  });
  active_ = active;
}

void User::SetRole(std::int32_t role) {
  RequireAdministrator();
  if (role < roleCustom || role > roleAdministrator) Unexpected("Invalid value specified for Role");
  // Giving the administrator role cannot reduce the number of administrators, so the check is for
  // the other roles.
  if (role != roleAdministrator) RequireNotLastAdministrator();
  WriteRole(role);
}

// Checks neither rights nor range; SetRole does both. The statement comes first, so role_ stays
// unchanged if it throws.
void User::WriteRole(std::int32_t role) {
  Run("UPDATE INTERNAL_users SET roleId=" + std::to_string(role) + " WHERE userId=" + std::to_string(id_));
  role_ = role;
}

// A missing row and a null date both come back as Empty, so the caller has one case to test for
// "no sign-in known".
com::Variant User::LastSignin() {
  auto rs = DataSet("SELECT lastSignin FROM INTERNAL_users WHERE userId=" + std::to_string(id_));
  com::Variant value;
  if (rs && !rs->EOF_() && !rs->Value(0).IsNull()) value = rs->Value(0);
  if (rs) rs->Close();
  return value;
}

// Has three answers: Empty when there is no row for the user, false when the column is null or
// blank, true otherwise. The test is on the stored text, so a hash made from an empty password
// counts as a password.
com::Variant User::HasPassword() {
  auto rs = DataSet("SELECT password FROM INTERNAL_users WHERE userId=" + std::to_string(id_));
  com::Variant value;
  if (rs && !rs->EOF_()) {
    const com::Variant stored = rs->Value(0);
    value = com::Variant(!stored.IsNull() && !Trimmed(stored.ToDisplayString()).empty());
  }
  if (rs) rs->Close();
  return value;
}

// A row in INTERNAL_usermap is a refusal: permitting deletes it, refusing inserts it. Deleting
// first in both cases means that refusing twice still leaves one row. The provider's allowedTasks_
// is not touched here; RefreshAllowedTasks rebuilds it.
void User::AllowCustomOperation(const std::string& zoneKey, const std::string& operationKey, bool permit) {
  RequireAdministrator();
  // Both keys are put in lower case, so "Edit" and "edit" name the same row for the delete and the
  // insert.
  const std::string zone = TextLiteral(com::ToLower(zoneKey));
  const std::string operation = TextLiteral(com::ToLower(operationKey));
  const std::string id = std::to_string(id_);
  InTransaction([&] {
    Run("DELETE FROM INTERNAL_usermap WHERE mapUserId=" + id + " AND mapOperationKey=" + operation +
        " AND mapZoneKey=" + zone);
    if (!permit)
      Run("INSERT INTO INTERNAL_usermap (mapOperationKey, mapZoneKey, mapUserId) VALUES (" + operation + ", " + zone +
          ", " + id + ")");
  });
}

// Reports a mismatch by its return code and then writes nothing. SetSecurityModel takes 0 as
// success, so pwStored has to stay 0. Rights are the caller's to check, and the hint is
// overwritten along with the password.
std::int32_t User::StorePassword(const std::string& newPw, const std::string& confirmedPw, const std::string& hint) {
  if (newPw != confirmedPw) return pwMismatch;
  // Every password is stored as its hash, the empty one too.
  const std::string stored = crypto::HashPassword(newPw);
  Run("UPDATE INTERNAL_users SET [password]=" + TextLiteral(stored) + ", [hint]=" + TextLiteral(hint) +
      " WHERE [userId]=" + std::to_string(id_));
  return pwStored;
}

com::Variant User::ResetPassword(com::Variant& newPw, com::Variant& confirmedPw) {
  RequireAdministrator();
  // The empty hint replaces the user's old one, which belonged to the password being reset.
  return com::Variant(StorePassword(Text(newPw), Text(confirmedPw), std::string()));
}

com::Variant User::ChangePassword(com::Variant& originalPw, com::Variant& newPw, com::Variant& confirmedPw,
                                  com::Variant& hint) {
  auto current = Provider().GetCurrentUser();
  // Answers with a code where the other methods deny access, so the page can tell the cases apart.
  // The original password is checked before the new pair: if both are wrong, the answer is
  // pwWrongOriginal.
  if (!current || current->id() != id_) return com::Variant(std::int32_t{pwNotCurrentUser});
  auto rs = DataSet("SELECT password FROM INTERNAL_users WHERE userId=" + std::to_string(id_));
  std::string stored;
  if (rs && !rs->EOF_()) stored = Text(rs->Value(0));
  if (rs) rs->Close();
  if (!UserPasswordVerifies(Text(originalPw), stored, id_)) return com::Variant(std::int32_t{pwWrongOriginal});
  return com::Variant(StorePassword(Text(newPw), Text(confirmedPw), Text(hint)));
}

com::Variant User::GetEmailPreferences(com::Variant& isConfig, com::Variant& emailType, com::Variant& serverName,
                                       com::Variant& serverPort, com::Variant& reqAuth, com::Variant& username,
                                       com::Variant& password, com::Variant& useSsl) {
  // The settings live in the signed-in user's preferences: another user's are not reachable.
  RequireCurrentUser();
  auto& document = Document();
  auto read = [&](const char* name) { return document.Preferences(kMailing, name, com::Missing()); };
  isConfig = read("email-config-configured");
  emailType = read("email-config-type");
  serverName = read("email-config-servername");
  serverPort = read("email-config-serverport");
  reqAuth = read("email-config-auth");
  username = read("email-config-username");
  useSsl = read("email-config-ssl");
  // The password is never given back: only the mail layer opens it, to send.
  password = com::Variant(std::string());
  return com::Variant();
}

com::Variant User::SetEmailPreferences(com::Variant& isConfig, com::Variant& emailType, com::Variant& serverName,
                                       com::Variant& serverPort, com::Variant& reqAuth, com::Variant& username,
                                       com::Variant& password, com::Variant& useSsl) {
  RequireCurrentUser();
  // Settings that would reach the mail server unsafely (a line break in a name, a login sent
  // without TLS, a login without its password) are refused before anything is written.
  const auto refusal = StoreEmailPreferences(
      {isConfig.Deref(), emailType.Deref(), serverName.Deref(), serverPort.Deref(), reqAuth.Deref(), username.Deref(),
       password.Deref(), useSsl.Deref()},
      id_);
  // A value in refusal carries the message for the user; an empty one means there is nothing to
  // report.
  if (refusal) UserError(refusal->message);
  return com::Variant();
}

// ---- Users ----

const com::DispatchTable& Users::Table() const {
  // The host's users interface: its enumerator is named NewEnum (DISPID -4, as for-each asks).
  static const auto table = com::DispatchTable::Build<Users>("Users")
      .Get("Count", &Users::Count, 1)
      .Method("Add", &Users::Add, 2)
      .Method("Remove", &Users::Remove, 3)
      .Get("Item", &Users::Item, com::DISPID_VALUE)
      .Get("NewEnum", &Users::NewEnum, com::DISPID_NEWENUM)
      .Method("FromId", &Users::FromId, 4)
      .Done();
  return table;
}

// The id is turned into text because items are keyed that way by AddKeyed; a number would be taken
// as a position, as in RemoveId.
com::ComPtr<User> Users::FromId(std::int32_t id) const {
  const com::Variant& item = items_->Item(std::to_string(id));
  return com::ComPtr<User>(dynamic_cast<User*>(item.ToDispatch().get()));
}

// Unlike FromId, this looks the key up first and gives an empty pointer for an unknown id, so
// callers must test the result.
com::ComPtr<User> Users::Find(std::int32_t id) const {
  const com::Variant* item = items_->Find(std::to_string(id));
  if (!item) return {};
  return com::ComPtr<User>(dynamic_cast<User*>(item->ToDispatch().get()));
}

void Users::AddKeyed(const com::ComPtr<User>& user) {
  items_->Add(com::Variant(com::ComPtr<com::IDispatch>(user)), std::to_string(user->id()));
}

// Positions start at 1. The loop ends at the first match, since removing an item shifts the
// positions after it. False means that no user had the id, which DeleteUser ignores.
bool Users::RemoveId(std::int32_t id) {
  for (std::size_t i = 1; i <= items_->Count(); ++i) {
    auto* user = dynamic_cast<User*>(items_->Item(i).ToDispatch().get());
    if (user && user->id() == id) {
      items_->Remove(i);
      return true;
    }
  }
  return false;
}

}  // namespace benivo
