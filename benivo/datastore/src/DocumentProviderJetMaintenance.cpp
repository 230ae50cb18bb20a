// The Jet back end's members over the whole database: its size, the sample database, backup,
// compaction, the move to a server and the tables without a primary key. Backup and compaction
// are for any signed-in user of the open database; the move to a server needs the right to
// manage the database's data.
#include <vector>

#include "ado/catalog.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "datastore/DatabaseUpsize.h"
#include "datastore/DocumentProviderJet.h"
#include "files/path.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "store_shared.h"
#include "table_list.h"
#include "trim.h"

namespace benivo {

using com::Variant;

std::int32_t DocumentProviderJet::Size() {
  AssertOpen();
  return store_->Size();
}

std::string DocumentProviderJet::CheckIntegrity() {
  AssertOpen();
  std::string findings;
  for (const auto& finding : store_->IntegrityFindings()) findings += (findings.empty() ? "" : "\n") + finding;
  return findings;
}

double DocumentProviderJet::FreeSpace() {
  AssertOpen();
  return store_->FreeSpace();
}

void DocumentProviderJet::LoadSample(const std::string& pathIn) {
  AssertClosed();
  auto app = RequireApplication();
  std::string sample = pathIn;
  if (sample.empty()) {
    std::string installed = files::BuildPath(com::Get(app, "AppDir").ToDisplayString(), "Data");
    std::string working =
        com::Call(com::Get(app, "Provider"), "GetWorkingDirectory", 4, installed, "\\Sample").ToDisplayString();
    sample = files::BuildPath(working, "BV-TR.bds");
    // The sample's copy is the file-system library's work (App.Utils.FileSystem).
    const auto fileSystem = AppFiles();
    if (working != installed && !fileSystem.FileExists(sample))
      fileSystem.CopyFile(files::BuildPath(installed, "BV-TR.bds"), sample, true);
  }
  {
    auto store = com::MakeObject<DataStoreJet>();
    store->Attach(sample);
    store->Validate();
    if (std::string message; !store->IsValid(&message)) com::Raise(1717, "Benivo.DocumentProvider", message);
    if (!store->IsSample() && !com::Get(com::Get(app, "Provider"), "IsRemoteInstallation").ToBool())
      datastore::FailUser("This specified database is not a sample. Make sure you've selected the correct database.",
                          Variant(1717));
  }
  Load(sample, "Sample User");
}

bool DocumentProviderJet::Backup(const std::string& destFile, bool force, Variant& tempBackupPath,
                                 bool leaveTempBackup) {
  Guard();
  std::string copy;
  bool written = store_->Backup(destFile, force, &copy, leaveTempBackup);
  if (!tempBackupPath.IsMissing()) tempBackupPath = Variant(copy);
  return written;
}

Variant DocumentProviderJet::Compact(bool createPermanentBackup, bool createTemporaryBackup, bool force,
                                     Variant& inSize, Variant& outSize, Variant& errorDescription, bool alert) {
  try {
    Guard();
    double in = 0, out = 0;
    bool done = store_->Compact(createPermanentBackup, createTemporaryBackup, force, &in, &out);
    if (!inSize.IsMissing()) inSize = Variant(in);
    if (!outSize.IsMissing()) outSize = Variant(out);
    if (done && alert)
      datastore::MsgBox("Compacting has completed.\r\n\r\nOriginal size: " + Variant(in).ToDisplayString() +
                            " MB\r\nCompacted size: " + Variant(out).ToDisplayString() + " MB",
                        Variant("Compact database"));
    if (done) com::Call(com::Get(RequireApplication(), "Document"), "ForceUpdate");
    return Variant(done);
  } catch (const com::ComError& e) {
    if (errorDescription.IsMissing()) datastore::Fail(e.description());
    errorDescription = Variant(e.description());
    return Variant();
  }
}

UpsizeResult DocumentProviderJet::UpsizeDatabase(const std::string& name, const std::string& server,
                                                const std::string& login, const std::string& password,
                                                const std::string& username, const Variant& progress) {
  Guard();
  datastore::RequireDatabaseRight();
  ConnectOnFirstUse();
  return benivo::UpsizeDatabase(*store_, {name, server, login, password, username, {}}, progress);
}

std::int16_t DocumentProviderJet::OtherConnections() {
  Guard();
  ConnectOnFirstUse();
  return store_->ConnectedUserCount();
}

com::ComPtr<com::IDispatch> DocumentProviderJet::GetTablesWithNoPrimaryKeys() {
  // No sign-in is asked for; the catalog needs the open store's connection.
  AssertOpen();
  ConnectOnFirstUse();
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(Variant(Manager().GetConnection()));
  std::vector<std::string> keyless;
  auto tables = catalog->Tables();
  for (std::int32_t i = 0; i < tables->Count(); ++i) {
    Variant table = tables->Item(Variant(i));
    if (com::ToLower(datastore::Trim(com::Get(table, "Type").ToDisplayString())) != "table") continue;
    std::string name = com::Get(table, "Name").ToDisplayString();
    if (!datastore::HasModulePrefix(name)) continue;
    Variant indexes = com::Get(table, "Indexes");
    bool hasKey = false;
    for (std::int32_t j = 0, n = com::Get(indexes, "Count").ToInt32(); j < n && !hasKey; ++j)
      hasKey = com::Get(com::Get(indexes, "Item", j), "PrimaryKey").ToBool();
    if (!hasKey) keyless.push_back(name);
  }
  return datastore::TableList(keyless);
}

}  // namespace benivo
