// The Jet back end's database-password members (see DocumentProviderJet.h). The original
// password is checked against the hash the file keeps, on the document's own connection; the
// change itself is JetPasswordStore's.
#include "datastore/DocumentProviderJet.h"
#include "datastore/JetDatabaseHelper.h"
#include "datastore/JetPasswordStore.h"
#include "store_shared.h"
#include "trim.h"

namespace benivo {

using com::Variant;

namespace {
constexpr const char* kMask = "********";
}  // namespace

bool DocumentProviderJet::IsFilePassword(const std::string& password) {
  ConnectOnFirstUse();
  return JetDatabaseHelper().VerifyDatabasePassword(Manager().GetConnection(), password);
}

std::string DocumentProviderJet::ProtectedPassword() {
  Guard();
  datastore::RequireAdministrator();
  return IsFilePassword("") ? std::string() : kMask;
}

Variant DocumentProviderJet::ClearPassword(const std::string& originalPw) {
  Guard();
  datastore::RequireAdministrator();
  if (!IsFilePassword(originalPw)) return Variant(2);
  return Variant(JetPasswordStore::SetDatabasePassword(*store_, "", "", originalPw));
}

Variant DocumentProviderJet::ChangePassword(const std::string& originalPw, const std::string& newPw,
                                            const std::string& confirmedPw, const Variant&, bool changeExistingPw) {
  Guard();
  datastore::RequireAdministrator();
  if (datastore::Trim(newPw).empty()) return Variant(5);
  if (changeExistingPw && !IsFilePassword(originalPw)) return Variant(2);
  return Variant(JetPasswordStore::SetDatabasePassword(*store_, newPw, confirmedPw, originalPw));
}

}  // namespace benivo
