// The Jet database password as the security helper sees it. The file itself keeps only a hash
// of its password, and the password the program needs to open it is remembered, protected with
// the user's own key, by the data store (JetPasswordStore); the raw file is never scanned for
// it. The older reserved form (RC4 under the installation's pass phrase, in hexadecimal) is
// still made and read for values written that way.

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "crypto/hex_text.h"
#include "crypto/rc4.h"
#include "crypto/secret_protector.h"
#include "datastore/JetPasswordStore.h"
#include "procedures/accessors.h"
#include "procedures/win_functions.h"
#include "host.h"
#include "security/modSecurityHelper.h"

namespace benivo::modSecurityHelper {

using security::Text;
using security::Trimmed;

namespace {

// The pass phrase the program ships with; an installation sets its own in benivo.ini.
constexpr const char* kShippedPassPhrase = "coffer-shieldwall";

struct PasswordCache {
  std::optional<std::string> path;
  std::string value;
};
PasswordCache& Cache() {
  static PasswordCache cache;
  return cache;
}

}  // namespace

std::string DatabasePassPhrase() {
  std::string folder;
  try {
    if (auto app = modQuorvane::GetApplication()) folder = com::Get(app, "AppDir").ToDisplayString();
  } catch (const com::ComError&) {
    folder.clear();  // no program folder: the shipped value
  }
  if (!folder.empty()) {
    for (const auto& line : modWinFunctions::GetIniSection(folder + "/benivo.ini", "Security")) {
      const auto equals = line.find('=');
      if (equals != std::string::npos && com::EqualsNoCase(Trimmed(line.substr(0, equals)), "DatabasePassPhrase")) {
        const std::string value = Trimmed(line.substr(equals + 1));
        if (!value.empty()) return value;
      }
    }
  }
  return kShippedPassPhrase;
}

std::string EncryptDatabasePassword(const std::string& password) {
  const std::string cipher =
      crypto::CipherWithPassphrase(com::Utf8ToCp1252(DatabasePassPhrase()), com::Utf8ToCp1252(password));
  return crypto::TextToHex(com::Cp1252ToUtf8(cipher), "-");
}

std::string DecryptDatabasePassword(const std::string& value) {
  const std::string trimmed = Trimmed(value);
  if (trimmed.empty()) return {};
  if (crypto::SecretProtector::IsProtected(trimmed)) return JetPasswordStore::DecryptDatabasePassword(trimmed);
  const std::string cipher = com::Utf8ToCp1252(crypto::HexToText(trimmed, 1));
  return com::Cp1252ToUtf8(crypto::CipherWithPassphrase(com::Utf8ToCp1252(DatabasePassPhrase()), cipher));
}

std::string ReadDatabasePassword(const std::string& path) {
  auto& cache = Cache();
  if (cache.path && *cache.path == path) return cache.value;
  std::string value = JetPasswordStore::ReadDatabasePassword(path);
  cache.path = path;
  cache.value = value;
  return value;
}

void ClearDatabasePasswordCache() { Cache() = PasswordCache{}; }

std::int32_t SetDatabasePassword(DataStoreJet& store, const com::Variant& newPw, const com::Variant& confirmPw,
                                 const com::Variant& oldPw) {
  ClearDatabasePasswordCache();
  struct ClearAfter {
    ~ClearAfter() { ClearDatabasePasswordCache(); }
  } clearAfter;
  return JetPasswordStore::SetDatabasePassword(store, Text(newPw), Text(confirmPw), Text(oldPw));
}

}  // namespace benivo::modSecurityHelper
