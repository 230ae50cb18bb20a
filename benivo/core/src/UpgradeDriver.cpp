// The database upgrade driver behind ProviderServices.UpdateDBSchema: it asks the user, shows
// the progress page, keeps a copy of a Jet file, runs the schema steps from the stored version
// up to the current one, records the new version and the database's identity, and on a failure
// puts the copy back (Jet) or rolls the whole upgrade back (SQL Server, whose DDL is
// transactional); the error box carries the failure's own description. A Jet copy left by an
// upgrade that was stopped part-way is put back before the next try, so no step ever runs twice;
// a copy that is not the untouched file of this database at its version is kept aside instead.
#include <filesystem>
#include <map>

#include "ado/access_database.h"
#include "ado/recordset.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "core/DialogTemplate.h"
#include "core/Dialogs.h"
#include "core/ProviderServices.h"
#include "datastore/ConnectionManagerJet.h"
#include "host_access.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/win_functions.h"

namespace benivo {

namespace fs = std::filesystem;
using com::Variant;

namespace {

constexpr const char* kLockMessage =
    "To upgrade this database, all users must exit Benivo.  The following users are still using Benivo: "
    "<<LOCKDBUSERS>>";

constexpr const char* kServerTooOld =
    "This database is too old to be upgraded on a database server. Upgrade it with a file database first.";

std::map<std::int32_t, UpgradeStep>& Steps() {
  static std::map<std::int32_t, UpgradeStep> steps;
  return steps;
}

Variant Document() {
  auto document = modProvider::GetDocumentProvider();
  if (!document) com::Raise(91, "Upgrade Database", "No document is open.");
  return Variant(document);
}

bool IsServer() { return com::Call(core::AppMember("Provider"), "GetDocumentType").ToInt32() == 1; }

std::string NowText() { return Variant::FromDate(com::Now()).ToDisplayString(); }

// The lock row that keeps other programs out; Locked is false when somebody else holds it.
Variant TakeDatabaseLock() {
  Variant message(kLockMessage);
  return com::Call(Document(), "GetDatabaseLock", com::Ref(message));
}

// Puts the upgrade's copy back over the database file: under a temporary name first, so the
// file is never missing or half written; the copy goes only once the file is back, so a stop
// on the way leaves it for the next try.
void PutTheCopyBack(const Variant& document, const std::string& databasePath, const std::string& copy) {
  const auto fileSystem = AppFiles();
  com::Call(document, "Disconnect");
  const std::string restoring = databasePath + ".restoring";
  fileSystem.CopyFile(copy, restoring, true);
  fileSystem.ReplaceFile(restoring, databasePath);
  fileSystem.DeleteFile(copy);
  com::Call(document, "Connect");
}

// A setting a database file records, as text (empty when it records none). `query` runs a
// SELECT and gives its record set.
template <typename Query>
std::string RecordedSetting(Query query, const char* name) {
  Variant rs = query("SELECT settingValue FROM INTERNAL_settings WHERE settingName=" +
                     modCommon::VToSQL(Variant(std::string(name)), icSTRING));
  std::string text;
  if (!com::Get(rs, "EOF").ToBool()) {
    const Variant value = com::Get(com::Call(rs, "Fields", std::int32_t{0}), "Value");
    if (!value.IsNull() && !value.IsEmpty()) text = value.ToDisplayString();
  }
  com::Call(rs, "Close");
  return text;
}

auto DocumentQuery(const Variant& document) {
  return [&document](const std::string& sql) { return com::Call(document, "GetDataSet", sql); };
}

// The schema version the open file records, or `fallback` when it records none.
std::int16_t StoredSchema(const Variant& document, std::int16_t fallback) {
  const std::string schema = RecordedSetting(DocumentQuery(document), "db_schema");
  return schema.empty() ? fallback : static_cast<std::int16_t>(Variant(schema).ToInt32());
}

// What a database file records of itself: its schema version and its identity.
struct Recorded {
  std::string schema, identity;
};
template <typename Query>
Recorded ReadRecorded(Query query) {
  return {RecordedSetting(query, "db_schema"), RecordedSetting(query, "db_guid")};
}

// Why the copy beside the file is not the untouched file of this database at the version it
// records now, or empty when it is. The copy is read on a connection of its own that only
// reads, so nothing of it changes; a copy that cannot be read is not one to put back.
std::string WhyTheCopyIsNotTheFile(const Variant& document, const std::string& databasePath, const std::string& copy) {
  const Recorded file = ReadRecorded(DocumentQuery(document));
  const std::string roster = ado::PresenceFilePath(copy);
  const bool rosterExisted = AppFiles().Exists(roster);
  std::string why;
  try {
    auto probe = com::MakeObject<ConnectionManagerJet>()->CreateOpenConnection(copy, false, databasePath, true);
    const Recorded copied = ReadRecorded([&](const std::string& sql) {
      Variant affected;
      return Variant(probe->Execute(sql, affected, com::Missing()));
    });
    probe->Close();
    if (copied.schema != file.schema)
      why = "it records version " + (copied.schema.empty() ? std::string("none") : copied.schema) + ", the file " +
            (file.schema.empty() ? std::string("none") : file.schema);
    else if (!file.identity.empty() && copied.identity != file.identity)
      why = "it is a copy of another database";
  } catch (const com::ComError& e) {
    why = "it could not be read: " + e.description();
  }
  if (!rosterExisted) ado::RemoveIdleRoster(copy);
  return why;
}

// The name a copy is kept aside under: the first free one of "<copy>.kept", "<copy>.kept(1)",
// "<copy>.kept(2)", ... beside it.
std::string KeptAsidePath(const std::string& copy) {
  const auto fileSystem = AppFiles();
  std::string candidate = copy + ".kept";
  for (int n = 1; fileSystem.Exists(candidate); ++n) candidate = copy + ".kept(" + std::to_string(n) + ")";
  return candidate;
}

// A failure the driver's own clean-up must not handle (the lock it could not take).
struct LockRefused {
  com::ComError error;
};

}  // namespace

void SetUpgradeStep(std::int32_t toVersion, UpgradeStep step) { Steps()[toVersion] = std::move(step); }
void ClearUpgradeSteps() { Steps().clear(); }

bool ReportUpgradeStep(const Variant& step) {
  return com::Call(com::Get(ShellDialog(), "Script"), "ExecuteStep", step.Deref()).ToBool();
}

std::string UpgradeCopyPath(const std::string& databasePath) { return databasePath + ".bak"; }

std::string UpgradeArchivePath(const std::string& databasePath, const std::string& version) {
  const fs::path path(databasePath);
  const std::string stem = (path.parent_path() / path.stem()).string();
  std::string candidate = stem + "-" + version + ".bbf";
  const auto fileSystem = AppFiles();
  for (int n = 1; fileSystem.Exists(candidate); ++n) candidate = stem + "-" + version + "(" + std::to_string(n) + ").bbf";
  return candidate;
}

std::int32_t UpgradeProgressTotal(std::int32_t version, bool server) {
  static const std::map<std::int32_t, std::int32_t> jet = {{22, 55}, {23, 41}, {24, 36}, {25, 32},
                                                           {26, 27}, {27, 18}, {28, 12}, {29, 11}};
  auto it = jet.find(version);
  const std::int32_t total = it == jet.end() ? 6 : it->second;
  return server ? total - 2 : total;
}

bool ProviderServices::UpdateDBSchema(std::int16_t& versionId, const std::string& databasePath) {
  const std::string version = std::to_string(versionId);
  auto dialogs = com::MakeObject<Dialogs>();
  try {
    Variant document = Document();
    // The steps to schemas 23 to 29 speak Jet only: a server database that would run them is
    // refused before anything changes, rather than failing half-way with nothing to put back. A
    // version no step starts from is asked about like any other (no step runs for it).
    if (versionId >= 22 && versionId < 29 && IsServer()) {
      com::Call(core::Shell(), "MsgBox", std::string(kServerTooOld), std::string("Error Upgrading Benivo Database"));
      return false;
    }
    if (com::Get(document, "Locked").ToBool()) {
      com::Call(core::Shell(), "MsgBox",
                std::string("This database must be upgraded.  Other users are connected to this database.  To upgrade "
                            "this database, all users must close Benivo."),
                std::string("Users Connected"));
      return false;
    }
    Variant lock = TakeDatabaseLock();
    if (!com::Get(lock, "Locked").ToBool()) return false;
    if (!dialogs->UpdateDBPrompt(Variant(version))) return false;
    dialogs->UpdateDBDialog(true, Variant(version));
    bool result = false;
    if (versionId >= 22 && versionId <= 30 && UpgradeDatabase(versionId, databasePath)) {
      versionId = kCurrentSchema;
      result = true;
    }
    // Every database has an identity, upgraded or not.
    Variant rs = com::Call(document, "GetDataSet",
                           std::string("SELECT * FROM INTERNAL_settings WHERE settingName='db_guid'"));
    if (com::Get(rs, "EOF").ToBool()) {
      com::Call(document, "Execute",
                "INSERT INTO INTERNAL_settings (settingName,settingValue) VALUES ('db_guid'," +
                    modCommon::VToSQL(Variant(modWinFunctions::CreateGuidString()), icSTRING) + ")");
    } else {
      Variant value = com::Get(com::Call(rs, "Fields", std::string("settingvalue")), "Value");
      if (value.IsString() && value.RawString().empty())
        com::Call(document, "Execute",
                  "UPDATE INTERNAL_settings SET settingValue=" +
                      modCommon::VToSQL(Variant(modWinFunctions::CreateGuidString()), icSTRING) +
                      " WHERE settingName = 'db_guid'");
    }
    com::Call(rs, "Close");
    dialogs->UpdateDBDialog(false, Variant(version));
    if (version == "22") dialogs->UpdateDBNews();
    return result;
  } catch (const com::ComError& e) {
    try {
      dialogs->UpdateDBDialog(false, Variant(version));
    } catch (const com::ComError&) {
      // The progress page is already gone.
    }
    com::Call(core::Shell(), "MsgBox",
              "There was an error upgrading this Benivo database.  Please contact Tessaly Support.\r\n\r\n" +
                  e.description(),
              std::string("Error Upgrading Benivo Database"));
    return false;
  }
}

bool ProviderServices::UpgradeDatabase(std::int16_t version, const std::string& databasePath) {
  const bool server = IsServer();
  const std::string copy = UpgradeCopyPath(databasePath);
  std::string archive;
  bool inTransaction = false, copied = false;
  Variant document = Document();
  Variant lock;
  try {
    Variant script = com::Get(com::Get(ShellDialog(), "Document"), "Script");
    Variant total(UpgradeProgressTotal(version, server));
    com::Call(script, "SetValue", com::Ref(total));
    com::Call(script, "AddReport", std::string("Progress"), "The database upgrade started - " + NowText());
    if (!server) {
      // A copy beside the file that records the file's version and identity is the untouched
      // file of an upgrade that never ended (the program was stopped in a step, or while
      // putting the copy back): the file may hold part of a step, so the copy goes back first
      // and the upgrade starts again from it. It is never replaced. Any other copy is stale (an
      // upgrade stopped after it recorded the new version, or a file restored over the path
      // since): putting it back would lose the file, so it is kept aside under a name of its
      // own and the upgrade goes on from the file as it is.
      if (AppFiles().FileExists(copy)) {
        const std::string why = WhyTheCopyIsNotTheFile(document, databasePath, copy);
        if (why.empty()) {
          PutTheCopyBack(document, databasePath, copy);
          version = StoredSchema(document, version);
          com::Call(script, "AddReport", std::string("Progress"),
                    "The database was put back as it was before an upgrade that did not finish - " + NowText());
        } else {
          const std::string aside = KeptAsidePath(copy);
          AppFiles().MoveFile(copy, aside);
          const std::string line = "The copy " + copy + " was not put back (" + why + "); it was kept as " + aside +
                                   " and the upgrade goes on from the file as it is";
          core::Trace("PROVIDER", line);
          com::Call(script, "AddReport", std::string("Progress"), line + " - " + NowText());
        }
      }
      com::Call(script, "Increment", std::string("Backing up database"), databasePath, std::string());
      // The copy comes from the open connection through the engine's online backup: it is
      // consistent even while other programs still have the file open. It is written under a
      // name of its own and renamed when whole, so a copy that exists is complete.
      const std::string partial = copy + ".part";
      AppFiles().DeleteIfPresent(partial);
      auto manager = modDocHelper::GetConnectionManager();
      if (!manager) com::Raise(91, "Upgrade Database", "The database is not connected.");
      ado::AccessDatabase().BackupDatabase(com::Call(manager, "GetConnection"), partial);
      AppFiles().ReplaceFile(partial, copy);
      copied = true;
      archive = UpgradeArchivePath(databasePath, std::to_string(version));
      {
        // The zip component answers through ErrorCode rather than raising: a pack that failed
        // must not pass for a backup.
        const Variant zip = com::Call(Variant(RequireApplication()), "CreateObject", std::string("XStandard.Zip"));
        com::Call(zip, "Pack", copy, archive);
        if (com::Get(zip, "ErrorCode").ToInt32() != 0)
          com::Raise(1717, "Upgrade Database", com::Get(zip, "ErrorDescription").ToDisplayString());
      }
      com::Call(script, "Increment", std::string("Database backed up"), archive, std::string());
    }
    lock = TakeDatabaseLock();
    if (!com::Get(lock, "Locked").ToBool())
      throw LockRefused{com::ComError(com::HResultFromErrorNumber(1717), "Upgrade Database", "The database is locked")};
    com::Call(core::Shell(), "DoEvents");
    if (server) {
      // PostgreSQL's DDL is transactional: the whole upgrade commits or none of it does.
      inTransaction = com::Call(document, "BeginTrans").ToBool();
    }
    for (std::int32_t to = version + 1; version >= 22 && version <= 30 && to <= kCurrentSchema; ++to) {
      auto step = Steps().find(to);
      if (step == Steps().end() || !step->second(std::to_string(version)))
        com::Raise(1717, "Upgrade", "Did not upgrade successfully");
    }
    // The new version is written while the copy still exists (and, on a server, in the
    // upgrade's transaction): a stop after this line leaves an upgraded file that says so.
    com::Call(document, "Execute",
              std::string("UPDATE INTERNAL_settings SET settingValue='31' WHERE settingName = 'db_schema'"));
    if (inTransaction) {
      com::Call(document, "CommitTrans");
      inTransaction = false;
    }
    com::Call(script, "AddReport", std::string("Progress"),
              "The database upgrade completed successfully - " + NowText());
    com::Call(script, "CloseReport");
    if (!server) AppFiles().DeleteIfPresent(copy);
    return true;
  } catch (const LockRefused& refused) {
    throw refused.error;
  } catch (const std::exception& e) {
    const auto* error = dynamic_cast<const com::ComError*>(&e);
    std::string description = error ? error->description() : std::string(e.what());
    try {
      com::Call(com::Get(com::Get(ShellDialog(), "Document"), "Script"), "CloseReport");
    } catch (const com::ComError&) {
    }
    try {
      Variant dialog = ShellDialog();
      if (com::Get(dialog, "IsOpen").ToBool()) com::Call(dialog, "Close");
      com::Call(core::Shell(), "DoEvents");
    } catch (const com::ComError&) {
    }
    if (inTransaction) {
      com::Call(document, "RollbackTrans");
    }
    lock = Variant();  // its row goes after the rollback, and before a file is put back
    const auto fileSystem = AppFiles();
    if (!server && copied && fileSystem.FileExists(copy)) PutTheCopyBack(document, databasePath, copy);
    com::Raise(1717, "UpdateDBSchemaXX", description);
  }
}

}  // namespace benivo
