// Password verification and secret protection (see passwords.h).
#include "passwords.h"

#include "com/error.h"
#include "crypto/password_hash.h"
#include "crypto/secret_protector.h"
#include "security/modSecurityHelper.h"

namespace benivo::security {

bool UserPasswordVerifies(const std::string& password, const std::string& stored, std::int32_t userId) {
  if (stored.empty()) return false;
  if (crypto::IsPasswordHash(stored)) return crypto::VerifyPassword(password, stored);
  try {
    return modSecurityHelper::MatchesEncryptedText(stored, password, std::to_string(userId));
  } catch (const com::ComError&) {
    return false;  // a password the older form cannot express never matched it
  }
}

bool IsOlderPasswordForm(const std::string& stored) { return !stored.empty() && !crypto::IsPasswordHash(stored); }

std::string ProtectSecret(const std::string& secret) {
  crypto::SecretProtector protector(crypto::SecretProtector::DefaultKeyFile());
  return protector.Protect(secret);
}

std::string RevealSecret(const std::string& stored, const std::string& olderKey) {
  if (crypto::SecretProtector::IsProtected(stored)) {
    crypto::SecretProtector protector(crypto::SecretProtector::DefaultKeyFile());
    return protector.Unprotect(stored).value_or(std::string());
  }
  try {
    return modSecurityHelper::DecryptText(stored, olderKey);
  } catch (const com::ComError&) {
    return {};  // not a value the older form made under this key
  }
}

}  // namespace benivo::security
