// The Jet back end of the document (see DocumentProviderJet.h).
#include "datastore/DocumentProviderJet.h"

#include "com/error.h"
#include "com/late.h"
#include "datastore/JetDatabaseHelper.h"
#include "datastore/SigninChecks.h"
#include "host_calls.h"
#include "procedures/accessors.h"

namespace benivo {

using com::Variant;

DocumentProviderJet::DocumentProviderJet() : StoreBackEnd<DataStoreJet>("key") {}

void DocumentProviderJet::Load(const std::string& path, const std::string& appUserName) {
  AssertClosed();
  auto store = com::MakeObject<DataStoreJet>();
  store->Attach(path);
  store->Validate();
  // The host lets the report return when the page handles the stop; nothing is remembered then.
  if (std::string message; !store->IsValid(&message)) com::Raise(1717, "Benivo.DocumentProvider", message);
  auto identity = com::Get(com::Get(com::Get(RequireApplication(), "Preferences"), "Identities"), "Current");
  com::Put(identity, "Name", appUserName);
  datastore::SetProviderPreference("last-database-name", store->Name());
  datastore::SetProviderPreference("last-database-path", store->Path());
  datastore::SetProviderPreference(store->Path(), com::Get(identity, "Name").ToDisplayString());
  // The last database is this file now: a server's details remembered before (its protected
  // password among them) would only mislead the next start into looking for that server.
  for (const char* server : {"last-database-host", "last-database-username", "last-database-password"})
    datastore::SetProviderPreference(server, "");
  // A sign-in opens this file next: it takes this store, connected by the name's read.
  datastore::SigninChecks::HandOn(store);
}

void DocumentProviderJet::Document_OpenDataStore() {
  const std::string path = datastore::ProviderPreference("last-database-path");
  if (auto handed = datastore::SigninChecks::TakeHanded(DataStoreJet::PathKey(path))) {
    store_ = std::move(handed);
    return;
  }
  store_ = com::MakeObject<DataStoreJet>();
  store_->Attach(path);
  store_->Validate();
}

void DocumentProviderJet::Closed(com::ComPtr<DataStoreJet> store) { datastore::SigninChecks::HandOn(std::move(store)); }

void DocumentProviderJet::Document_OpenDataStoreAsNew(const std::string& path, const std::string& appUserName) {
  AssertClosed();
  {
    auto probe = com::MakeObject<DataStoreJet>();
    probe->Attach(path);
    probe->Validate();
    if (!probe->IsNew()) datastore::Fail("This database is not new.");
    probe->Disconnect();
  }
  openedAsNew_ = true;
  Load(path, appUserName);
  Document_OpenDataStore();
}

void DocumentProviderJet::RenameTable(const std::string& oldName, const std::string& newName) {
  Guard();
  ConnectOnFirstUse();
  JetDatabaseHelper().RenameTable(Manager().GetConnection(), oldName, newName);
}

}  // namespace benivo
