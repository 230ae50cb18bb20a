// The SQL Server back end of the document (see DocumentProviderSQL.h).
#include "datastore/DocumentProviderSQL.h"

#include "ado/constants.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "store_shared.h"
#include "table_list.h"

namespace benivo {

using com::Variant;

namespace {

std::string Remembered(const char* name) { return datastore::ProviderPreference(name); }

com::Variant Identity() {
  return com::Get(com::Get(com::Get(RequireApplication(), "Preferences"), "Identities"), "Current");
}

}  // namespace

DocumentProviderSQL::DocumentProviderSQL() : StoreBackEnd<DatastoreSQL>("[key]") {}

std::string DocumentProviderSQL::Host() { return store_ ? store_->Host() : Remembered("last-database-host"); }
std::string DocumentProviderSQL::Username() {
  return store_ ? store_->Username() : Remembered("last-database-username");
}
// Protected in either case: the preference holds the protected form too.
std::string DocumentProviderSQL::password() {
  return store_ ? store_->password() : Remembered("last-database-password");
}

void DocumentProviderSQL::Load(const std::string& path, const std::string& appUserName) {
  LoadServer(path, appUserName, "", "", "");
}

void DocumentProviderSQL::LoadServer(const std::string& path, const std::string& appUserName, const std::string& host,
                                     const std::string& username, const std::string& password) {
  AssertClosed();
  auto store = com::MakeObject<DatastoreSQL>();
  store->Attach(host, path, username, password);
  store->Validate();
  // The host lets the report return when the page handles the stop; nothing is remembered then.
  if (std::string message; !store->IsValid(&message)) com::Raise(1717, "Benivo.DocumentProvider", message);
  auto identity = Identity();
  com::Put(identity, "Name", appUserName);
  datastore::SetProviderPreference("last-database-name", store->Name());
  datastore::SetProviderPreference("last-database-path", store->Path());
  datastore::SetProviderPreference("last-database-host", store->Host());
  datastore::SetProviderPreference("last-database-username", store->Username());
  datastore::SetProviderPreference("last-database-password", store->password());
  datastore::SetProviderPreference(store->Path(), com::Get(identity, "Name").ToDisplayString());
}

void DocumentProviderSQL::Document_OpenDataStore() {
  store_ = com::MakeObject<DatastoreSQL>();
  store_->Attach(Remembered("last-database-host"), Remembered("last-database-path"),
                 Remembered("last-database-username"), Remembered("last-database-password"));
  store_->Validate();
}

void DocumentProviderSQL::Document_OpenDataStoreAsNew(const std::string&, const std::string&) {
  datastore::MsgBox("Not implemented");
}

// Only a file's tables are renamed here; like the other members that only answer
// "Not implemented", it asks for no signed-in user and no open store.
void DocumentProviderSQL::RenameTable(const std::string&, const std::string&) { datastore::MsgBox("Not implemented"); }

std::int32_t DocumentProviderSQL::Size() {
  AssertOpen();
  return store_->Size();
}

void DocumentProviderSQL::LoadSample(const std::string&) { datastore::MsgBox("Not implemented"); }

bool DocumentProviderSQL::Backup(const std::string& destFile, bool, Variant&, bool) {
  Guard();
  return store_->Backup(destFile);
}

Variant DocumentProviderSQL::Compact(bool, bool, bool, Variant&, Variant&, Variant&, bool) { return Variant(); }

com::ComPtr<com::IDispatch> DocumentProviderSQL::GetTablesWithNoPrimaryKeys() {
  // The data set's own guards are the only ones.
  Variant location;
  auto rs = GetDataSet("SELECT tbl.name FROM sys.indexes idx INNER JOIN sys.tables tbl ON idx.object_id = tbl.object_id "
                       "GROUP BY tbl.name HAVING MAX(CASE WHEN idx.is_primary_key=0 THEN 0 ELSE 1 END) = 0",
                       ado::adOpenUnspecified, ado::adLockUnspecified, location);
  std::vector<std::string> names;
  for (; !rs->EOF_(); rs->MoveNext()) names.push_back(rs->Value(0).ToDisplayString());
  rs->Close();
  return datastore::TableList(names);
}

}  // namespace benivo
