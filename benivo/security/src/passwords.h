// How the security classes keep secrets: verifying a user's password against its stored form
// (the salted hash, or the older reversible form under the user's id), and protecting a secret
// that must be given back in clear (a user's e-mail password) with the program's per-user
// secret protection, the older reversible form still read.
#pragma once

#include <cstdint>
#include <string>

namespace benivo::security {

// False for an empty stored value; the hash form is checked by hashing, any other value as
// the older form (EncryptText under the user's id in decimal).
bool UserPasswordVerifies(const std::string& password, const std::string& stored, std::int32_t userId);
// Whether a stored user password is in the older form (not empty, not a hash).
bool IsOlderPasswordForm(const std::string& stored);

// The protected form ("bvsec1:…") of `secret`.
std::string ProtectSecret(const std::string& secret);
// The clear text of a protected form, or of an older form under `olderKey`; "" for a value that
// cannot be opened (another user's key, damaged text).
std::string RevealSecret(const std::string& stored, const std::string& olderKey);

}  // namespace benivo::security
