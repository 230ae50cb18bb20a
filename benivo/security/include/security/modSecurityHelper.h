// The security helper's procedures: the process's zones tree and its loading, the allowed-task
// tables behind every rights check, the reversible text encryption of older stored values, and
// the Jet database password.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/collection.h"
#include "com/object.h"
#include "com/variant.h"

namespace benivo {

class DataStoreJet;
class ZoneOperation;
class Zones;

// SecurityModelEnum
enum SecurityModelEnum : std::int32_t {
  securityNone = 0,
  securityProtection = 1,
  securityUsers = 2,
  securityUsersAndRoles = 4,
};

namespace modSecurityHelper {

// ---- zones ----
// The current zones collection, created empty when there is none.
com::ComPtr<Zones> GetZones();
// Replaces the zones by an empty collection and fires security-zones-load, so that every
// module adds its own.
void FireSecurityZonesLoad();

// ---- allowed tasks ----
// The refusals of `model` for `forRole` (and, for roleCustom, the user `userId`; the current
// user when missing), each refused operation under "operation/<zone>-<operation>" and under
// the key of each of its tasks. Only when `enforceDependencies` is true is an operation also
// refused when one it depends on is.
com::ComPtr<com::Collection> BuildAllowedTasks(std::int32_t model, std::int32_t forRole,
                                               const com::Variant& userId = com::Missing(),
                                               const com::Variant& enforceDependencies = com::Missing());
// Whether `forRole` (or, for roleCustom, the user) may perform `operation` under users and
// roles; the tables per role are cached until ClearRoleCaches.
bool IsAllowedForRole(std::int32_t forRole, const ZoneOperation& operation, std::int32_t userId,
                      const com::Variant& enforceDependencies);
void ClearRoleCaches();
bool CollectionHasKey(const com::Collection& collection, const std::string& key);
// "operation/<zone>-<operation>", lower case.
std::string OperationTaskKey(const std::string& zoneKey, const std::string& operationKey);

// ---- reversible text encryption (older stored values) ----
// Key + text + key, each character shifted by a shift taken from the key (its first code-page
// byte mod 16) plus its position, RC4 under the key, hexadecimal with "-". A shifted code past
// 255 (a long text, or high characters) fails with Invalid procedure call (5).
std::string EncryptText(const std::string& text, const std::string& key);
// The inverse; fails with Invalid procedure call (5) for a text EncryptText did not make
// under that key.
std::string DecryptText(const std::string& hex, const std::string& key);
bool MatchesEncryptedText(const std::string& stored, const std::string& text, const std::string& key);

// ---- the Jet database password ----
// The installation's database pass phrase: DatabasePassPhrase of the section [Security] of
// <AppDir>/benivo.ini, else the value shipped with the program.
std::string DatabasePassPhrase();
// The password sealed under the pass phrase (AES-256-GCM under a key derived from it), in
// hexadecimal with "-": the reserved value's form.
std::string EncryptDatabasePassword(const std::string& password);
// The clear password of a reserved value: "" for a blank value; the sealed form, or the older
// RC4 form, under the pass phrase. A sealed value this pass phrase cannot open raises.
std::string DecryptDatabasePassword(const std::string& value);
// The reserved value found in the bytes of the file at `path` ("" when none), cached per path
// until ClearDatabasePasswordCache.
std::string ReadDatabasePassword(const std::string& path);
void ClearDatabasePasswordCache();
// Changes the open store's file password and its reserved value together (codes 0 done, 1
// confirmation differs, 3 too long, 4 a character not a letter or digit, 6 the file is open
// elsewhere); the cache is emptied before and after.
std::int32_t SetDatabasePassword(DataStoreJet& store, const com::Variant& newPw, const com::Variant& confirmPw,
                                 const com::Variant& oldPw);

}  // namespace modSecurityHelper
}  // namespace benivo
