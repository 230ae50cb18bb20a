// The remembered Jet database passwords and the password change (see JetPasswordStore.h).
#include "datastore/JetPasswordStore.h"

#include <algorithm>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "crypto/hash.h"
#include "crypto/secret_protector.h"
#include "datastore/DataStoreJet.h"
#include "datastore/JetDatabaseHelper.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "store_shared.h"

namespace benivo {

using com::Variant;

namespace {

// Identity preferences: the protected password by database identity, and the identity by the
// file's path (the file cannot be read for its identity before it is open).
constexpr const char* kPasswords = "jet-database-password";
constexpr const char* kFiles = "jet-database-file";
// The password being set, remembered before the file's password changes and forgotten once the
// change is remembered: a program that stops between the two still opens the file.
constexpr const char* kPending = "jet-database-password-pending";

// A setting name for a path: a path may hold characters ("=", "]") a settings file cannot.
std::string FileName(const std::string& path) {
  return crypto::LowerHex(crypto::Sha1(DataStoreJet::PathKey(path)));
}

crypto::SecretProtector Protector() { return crypto::SecretProtector(crypto::SecretProtector::DefaultKeyFile()); }

std::string Remembered(const Variant& preferences, const char* category, const std::string& name) {
  Variant v = com::Get(preferences, "Value", category, name, com::Missing());
  return v.IsEmpty() || v.IsNull() ? std::string() : v.ToDisplayString();
}

bool AllowedCharacters(const std::string& pw) {
  return std::all_of(pw.begin(), pw.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// db_reserved present while the file has a password.
void KeepReserved(DataStoreJet& store, bool present) {
  if (!present) {
    store.Execute("DELETE FROM INTERNAL_settings WHERE settingName='db_reserved'");
    return;
  }
  auto query = [&store](const std::string& sql, std::int32_t cursor, std::int32_t lock) {
    return store.Query(sql, cursor, lock);
  };
  if (datastore::ReadSetting("db_reserved", query).IsEmpty()) datastore::WriteSetting("db_reserved", Variant("1"), query);
}

void ReconnectShared(DataStoreJet& store) {
  store.Disconnect();
  store.Connect(false);
}

}  // namespace

std::string JetPasswordStore::ReadDatabasePassword(const std::string& path) {
  auto app = modQuorvane::GetApplication();
  if (!app) return {};
  Variant preferences = com::Get(app, "Preferences");
  std::string id = Remembered(preferences, kFiles, FileName(path));
  return id.empty() ? std::string() : Remembered(preferences, kPasswords, id);
}

std::string JetPasswordStore::DecryptDatabasePassword(const std::string& protectedText) {
  if (!crypto::SecretProtector::IsProtected(protectedText)) return {};
  return Protector().Unprotect(protectedText).value_or(std::string());
}

std::string JetPasswordStore::DatabasePassword(const std::string& path) {
  return DecryptDatabasePassword(ReadDatabasePassword(path));
}

std::string JetPasswordStore::PendingDatabasePassword(const std::string& path) {
  auto app = modQuorvane::GetApplication();
  if (!app) return {};
  Variant preferences = com::Get(app, "Preferences");
  std::string id = Remembered(preferences, kFiles, FileName(path));
  return id.empty() ? std::string() : DecryptDatabasePassword(Remembered(preferences, kPending, id));
}

void JetPasswordStore::RememberPending(const std::string& databaseId, const std::string& path,
                                       const std::string& protectedText) {
  Variant preferences = com::Get(RequireApplication(), "Preferences");
  if (protectedText.empty()) {
    com::Put(preferences, "Value", kPending, databaseId, Variant());
    return;
  }
  com::Put(preferences, "Value", kPending, databaseId, protectedText);
  com::Put(preferences, "Value", kFiles, FileName(path), databaseId);
}

void JetPasswordStore::Remember(const std::string& databaseId, const std::string& path,
                                const std::string& protectedText) {
  Variant preferences = com::Get(RequireApplication(), "Preferences");
  std::string file = FileName(path);
  if (protectedText.empty()) {
    com::Put(preferences, "Value", kPasswords, databaseId, Variant());
    com::Put(preferences, "Value", kFiles, file, Variant());
  } else {
    com::Put(preferences, "Value", kPasswords, databaseId, protectedText);
    com::Put(preferences, "Value", kFiles, file, databaseId);
  }
}

std::int32_t JetPasswordStore::SetDatabasePassword(DataStoreJet& store, const std::string& newPw,
                                                   const std::string& confirmedPw, const std::string& originalPw) {
  if (com::Utf8ToUtf16(newPw).size() > kMaxLength) return 3;
  if (!AllowedCharacters(newPw)) return 4;
  if (confirmedPw != newPw) return 1;
  // Protected before anything changes: a key that cannot be made stops the change here.
  std::string kept = newPw.empty() ? std::string() : Protector().Protect(newPw);

  store.Disconnect();
  try {
    store.Connect(true);
  } catch (const com::ComError&) {
    store.Connect(false);
    return 6;
  }
  JetDatabaseHelper helper;
  auto connection = store.Manager()->GetConnection();
  const std::string id = store.id(), path = store.Path();
  try {
    RememberPending(id, path, kept);
    helper.ChangeDatabasePassword(connection, newPw, originalPw);
  } catch (const com::ComError&) {
    RememberPending(id, path, {});
    ReconnectShared(store);
    throw;
  }
  try {
    Remember(id, path, kept);
    RememberPending(id, path, {});
  } catch (const com::ComError&) {
    // Not remembered, the file could not be opened again: put its password back.
    helper.ChangeDatabasePassword(connection, originalPw, newPw);
    ReconnectShared(store);
    throw;
  }
  try {
    KeepReserved(store, !newPw.empty());
  } catch (const com::ComError& e) {
    ReconnectShared(store);
    datastore::Fail(e.description());
  }
  ReconnectShared(store);
  return 0;
}

}  // namespace benivo
