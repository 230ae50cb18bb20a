// The Jet data store's per-user rows (INTERNAL_users_data): the preference document and the
// preference blobs of each user, keyed by user id and key text.
#include "ado/constants.h"
#include "datastore/DataStoreJet.h"
#include "procedures/common.h"

namespace benivo {

using com::Variant;

namespace {
std::string RowFilter(std::int32_t userId, const std::string& key) {
  return " WHERE userId=" + std::to_string(userId) + " AND [key]=" + modCommon::VToSQL(Variant(key), icSTRING);
}
}  // namespace

// An Empty result means there is no row for this key. A row whose value is Null comes back as
// blank text, so callers can tell the two apart.
Variant DataStoreJet::GetUserData(std::int32_t userId, const std::string& key) {
  AssertValid();
  EnsureConnected();
  auto rs = Query("SELECT [value] FROM INTERNAL_users_data" + RowFilter(userId, key));
  Variant value;
  if (!rs->EOF_()) {
    value = rs->Value(0);
    if (value.IsNull()) value = Variant("");
  }
  rs->Close();
  return value;
}

void DataStoreJet::PutUserData(std::int32_t userId, const std::string& key, const Variant& value) {
  AssertValid();
  EnsureConnected();
  // Storing Empty or a missing argument removes the row, so the next GetUserData for that key
  // returns Empty again.
  if (value.IsEmpty() || value.IsMissing()) {
    Execute("DELETE FROM INTERNAL_users_data" + RowFilter(userId, key));
    return;
  }
  auto rs = Query("SELECT userid, [key], [value] FROM INTERNAL_users_data" + RowFilter(userId, key), ado::adOpenKeyset,
                  ado::adLockOptimistic);
  // The one recordset serves both insert and update: a new row first gets its user id and key, an
  // existing row has just its value replaced. Column numbers follow the SELECT list.
  if (rs->EOF_()) {
    rs->AddNew(com::Missing(), com::Missing());
    rs->SetValue(0, Variant(userId));
    rs->SetValue(1, Variant(key));
  }
  rs->SetValue(2, Variant(value.ToDisplayString()));
  rs->Update(com::Missing(), com::Missing());
  rs->Close();
}

}  // namespace benivo
