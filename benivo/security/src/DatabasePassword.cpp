// The Jet database password as the security helper sees it: kept in the file's reserved value,
// sealed under the installation's pass phrase, and found by scanning the file's bytes; the
// data store's JetPasswordStore does the work, with the process-wide cache of the last file read.

#include "com/late.h"
#include "datastore/JetPasswordStore.h"
#include "host.h"
#include "security/modSecurityHelper.h"

namespace benivo::modSecurityHelper {

using security::Text;

std::string DatabasePassPhrase() { return JetPasswordStore::PassPhrase(); }

std::string EncryptDatabasePassword(const std::string& password) {
  return JetPasswordStore::EncryptDatabasePassword(password);
}

std::string DecryptDatabasePassword(const std::string& value) { return JetPasswordStore::DecryptDatabasePassword(value); }

std::string ReadDatabasePassword(const std::string& path) { return JetPasswordStore::ReadDatabasePassword(path); }

void ClearDatabasePasswordCache() { JetPasswordStore::ClearDatabasePasswordCache(); }

std::int32_t SetDatabasePassword(DataStoreJet& store, const com::Variant& newPw, const com::Variant& confirmPw,
                                 const com::Variant& oldPw) {
  return JetPasswordStore::SetDatabasePassword(store, Text(newPw), Text(confirmPw), Text(oldPw));
}

}  // namespace benivo::modSecurityHelper
