// ProviderServices: the core's services facade, reached as App.Modules.Provider. It hands out
// the shared service objects (dialogs, history, import, custom-field categories and fields,
// default values, code lists), one of each per process, runs the database check-up, and carries the application's life
// steps: starting the shell after sign-in, upgrading an older database, releasing per-user state
// at sign-out and dropping the cached code lists.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

class Dialogs;

// The makers of the service objects other parts of the core build (history, code lists,
// default values, custom-field categories and fields): each registers under the facade
// member's name. A member whose maker is not registered raises a clear error.
using ServiceMaker = std::function<com::ComPtr<com::IDispatch>()>;
void SetServiceMaker(const std::string& member, ServiceMaker make);

// One schema step of the upgrade: brings the open database to `toVersion`; receives the version
// stored before the upgrade began; answers whether it succeeded. Steps register by version.
using UpgradeStep = std::function<bool(const std::string& fromVersion)>;
void SetUpgradeStep(std::int32_t toVersion, UpgradeStep step);
void ClearUpgradeSteps();
// What a schema step shows while it runs: the progress page's ExecuteStep(step) in the open
// dialog, whose Boolean it answers.
bool ReportUpgradeStep(const com::Variant& step);

// The database schema this program writes.
constexpr std::int32_t kCurrentSchema = 31;

// The two backup names the upgrade of a Jet file makes: "<path>.bak" and "<path without its
// extension>-<version>[(n)].bbf", the first such name not taken.
std::string UpgradeCopyPath(const std::string& databasePath);
std::string UpgradeArchivePath(const std::string& databasePath, const std::string& version);
// The progress page's tick count for a stored version.
std::int32_t UpgradeProgressTotal(std::int32_t version, bool server);

class ProviderServices : public com::Object {
 public:
  ProviderServices();
  ~ProviderServices() override;

  com::Variant GetDialogs();
  com::Variant GetHistory() { return Service("History", history_); }
  com::Variant GetImport();
  com::Variant GetImportWizard();
  com::Variant GetAttributeManage() { return Service("AttributeManage", attributes_); }
  com::Variant GetCustomFields() { return Service("CustomFields", customFields_); }
  void StartApplication();
  // The sign-in page's opening of the chosen database, and the choice of the default one on the
  // page that asks for a database (OpenDatabaseForSignin, UseDefaultDatabase).
  std::string OpenForSignin();
  bool ChooseDefaultDatabase();
  bool UpdateDBSchema(std::int16_t& versionId, const std::string& databasePath);
  // Deletes the temporary files ("BVD~*" in the temporary folder) but those whose names carry
  // another running instance's process ("BVD~<process>-*"), which keeps them.
  void ReleaseServices();
  com::Variant GetDefaultValues() { return Service("DefaultValues", defaultValues_); }
  com::Variant GetCodes();
  void ResetCodes() { codes_.reset(); }
  // The database check-up of the open document (DatabaseCheckup.h).
  com::Variant CheckDatabase();
  // The upsize page's move of the open file to a new database on a server: the database's name
  // there, and what the last move carried as the user is told it (the document's C++ members,
  // DocumentProvider.h).
  std::string UpsizeDatabase(const std::string& name, const std::string& server, const com::Variant& login,
                             const com::Variant& password, const com::Variant& username, const com::Variant& progress);
  std::string UpsizeSummary();
  // The restore dialog's checks before the sign-out (the two files, and that nobody else has
  // the target open), and the restore of a backup archive over a database file, refused while
  // somebody is signed in to that same file (RestoreDatabase.h).
  void CheckRestoreFiles(const std::string& backupFile, const std::string& restorePath);
  std::string RestoreDatabase(const std::string& backupFile, const std::string& restorePath);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ProviderServices"; }

 private:
  com::Variant Service(const char* member, com::ComPtr<com::IDispatch>& slot);
  bool UpgradeDatabase(std::int16_t version, const std::string& databasePath);

  com::ComPtr<com::IDispatch> dialogs_, defaultValues_, codes_, history_, import_, importWizard_, attributes_, customFields_;
};

// The temporary-file name prefix of this process.
std::string TemporaryFilePrefix();
// Whether a temporary file's name carries the process of another instance that still runs.
bool HeldByAnotherInstance(const std::string& name);

}  // namespace benivo
