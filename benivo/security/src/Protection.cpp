// The session's area password protection.
#include "security/Protection.h"

#include "crypto/password_hash.h"
#include "host.h"
#include "security/SecurityProvider.h"
#include "utilities/modModule.h"

namespace benivo {

using namespace security;

namespace {

constexpr const char* kPassword = "protection_pw";
constexpr const char* kHint = "protection_hint";
constexpr const char* kProtected = "protection_protected";

std::string Setting(const char* name) {
  std::string value;
  modModule::GetDatabaseSetting(name, value);
  return value;
}

std::int32_t Model() { return Provider().GetSecurityModel(); }

}  // namespace

const com::DispatchTable& Protection::Table() const {
  static const auto table = com::DispatchTable::Build<Protection>("Protection")
      .Method("EnableProtection", &Protection::EnableProtection)
      .Method("DisableProtection", &Protection::DisableProtection)
      .Method("RemoveProtection", &Protection::RemoveProtection)
      .Get("Protected", &Protection::Protected)
      .Method("VerifyPassword", &Protection::VerifyPassword)
      .Get("InProtectedArea", &Protection::InProtectedArea)
      .Get("Hint", &Protection::Hint)
      .Done();
  return table;
}

bool Protection::Verifies(const std::string& password, const std::string& stored) {
  if (crypto::IsPasswordHash(stored)) return crypto::VerifyPassword(password, stored);
  // The older form is the password itself, letter case included (nothing stored is the empty
  // password).
  return password == stored;
}

void Protection::RequireProtectionModel() {
  if (Model() != securityProtection) AccessDenied();
}

com::Variant Protection::EnableProtection(com::Variant& originalPw, com::Variant& newPw, com::Variant& confirmedPw,
                                          com::Variant& hint) {
  RequireProtectionModel();
  const std::string stored = Setting(kPassword);
  if (Text(newPw) != Text(confirmedPw)) return com::Variant(std::int32_t{1});
  // While the protection is on, an empty original password never verifies.
  if (Protected() && (Text(originalPw).empty() || !Verifies(Text(originalPw), stored)))
    return com::Variant(std::int32_t{2});
  InTransaction([&] {
    modModule::PutDatabaseSetting(kHint, Text(hint));
    modModule::PutDatabaseSetting(kPassword, crypto::HashPassword(Text(newPw)));
    modModule::PutDatabaseSetting(kProtected, "1");
  });
  inProtectedArea_ = true;
  protected_ = true;
  return com::Variant(std::int32_t{0});
}

com::Variant Protection::DisableProtection(com::Variant& password) {
  RequireProtectionModel();
  if (!Verifies(Text(password), Setting(kPassword))) return com::Variant(std::int32_t{1});
  TurnOff();
  return com::Variant(std::int32_t{0});
}

void Protection::RemoveProtection() {
  const std::int32_t model = Model();
  if (model == securityNone || model == securityProtection) AccessDenied();
  auto user = Provider().GetCurrentUser();
  if (!user || user->Role() != roleAdministrator) AccessDenied();
  TurnOff();
}

void Protection::TurnOff() {
  // One transaction: the password rows gone while the flag still said "1" would open the area
  // to the empty password at the next sign-in.
  InTransaction([&] {
    modModule::DeleteDatabaseSetting(kHint);
    modModule::DeleteDatabaseSetting(kPassword);
    modModule::PutDatabaseSetting(kProtected, "0");
  });
  inProtectedArea_ = false;
  protected_ = false;
}

bool Protection::Protected() {
  if (Model() != securityProtection) return false;
  if (!protected_) {
    const std::string value = Setting(kProtected);
    bool on = false;
    try {
      on = com::Variant(value).ToInt32() == 1;
    } catch (const com::ComError&) {
      on = false;  // not a number: off
    }
    protected_ = on;
  }
  return *protected_;
}

bool Protection::VerifyPassword(com::Variant& password) { return Verifies(Text(password), Setting(kPassword)); }

std::string Protection::Hint() { return Setting(kHint); }

}  // namespace benivo
