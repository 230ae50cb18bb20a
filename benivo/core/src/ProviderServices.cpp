// The services facade: its service objects, the start of the application after sign-in and the
// release of per-user state at sign-out. The upgrade driver is in UpgradeDriver.cpp.
#include "core/ProviderServices.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include <filesystem>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "core/DatabaseCheckup.h"
#include "core/Dialogs.h"
#include "core/ImportWizard.h"
#include "core/ProviderModule.h"
#include "core/RestoreDatabase.h"
#include "core/WizardTaskmenu.h"
#include "core/modHelper.h"
#include "datastore/DocumentProvider.h"
#include "files/path.h"
#include "host_access.h"
#include "procedures/accessors.h"
#include "utilities/ImportManage.h"
#include "utilities/modModule.h"

namespace benivo {

using com::Variant;

namespace {

constexpr std::int32_t kUiUrl = 3;

std::map<std::string, ServiceMaker, com::NoCaseLess>& Makers() {
  static std::map<std::string, ServiceMaker, com::NoCaseLess> makers;
  return makers;
}

// Whether the first `n` letters of `key` are `prefix`, without regard to case.
bool StartsNoCase(const std::string& key, std::string_view prefix) {
  return key.size() >= prefix.size() && com::EqualsNoCase(std::string_view(key).substr(0, prefix.size()), prefix);
}

}  // namespace

void SetServiceMaker(const std::string& member, ServiceMaker make) {
  if (make) Makers()[member] = std::move(make);
  else Makers().erase(member);
}

std::string TemporaryFilePrefix() { return "BVD~" + std::to_string(::getpid()) + "-"; }

bool HeldByAnotherInstance(const std::string& name) {
  // "BVD~<process>-…": the process that made it, when the name carries one.
  const std::size_t digits = name.find_first_not_of("0123456789", 4);
  if (name.compare(0, 4, "BVD~") != 0 || digits == 4 || digits == std::string::npos || name[digits] != '-') return false;
  const long owner = std::strtol(name.c_str() + 4, nullptr, 10);
  if (owner <= 0 || owner == ::getpid() || owner > std::numeric_limits<pid_t>::max()) return false;
  return ::kill(static_cast<pid_t>(owner), 0) == 0 || errno == EPERM;
}

ProviderServices::ProviderServices() = default;
ProviderServices::~ProviderServices() = default;

const com::DispatchTable& ProviderServices::Table() const {
  using S = ProviderServices;
  static const auto table = com::DispatchTable::Build<S>("ProviderServices")
      .Get("Dialogs", &S::GetDialogs)
      .Get("History", &S::GetHistory)
      .Get("Import", &S::GetImport)
      .Get("AttributeManage", &S::GetAttributeManage)
      .Get("CustomFields", &S::GetCustomFields)
      .Method("StartApplication", &S::StartApplication)
      .Method("UpdateDBSchema", &S::UpdateDBSchema)
      .Method("ReleaseServices", &S::ReleaseServices)
      .Get("DefaultValues", &S::GetDefaultValues)
      .Get("Codes", &S::GetCodes)
      .Method("ResetCodes", &S::ResetCodes)
      // What the program's own pages call besides: the import wizard, the sign-in's database
      // choice, the database check-up, the move of a database file to a server and the restore
      // dialog's work (pages cannot unpack a backup archive themselves).
      .Get("ImportWizard", &S::GetImportWizard)
      .Method("OpenForSignin", &S::OpenForSignin)
      .Method("UseDefaultDatabase", &S::ChooseDefaultDatabase)
      .Method("CheckDatabase", &S::CheckDatabase)
      .Method("UpsizeDatabase", &S::UpsizeDatabase)
      .Get("UpsizeSummary", &S::UpsizeSummary)
      .Method("CheckRestoreFiles", &S::CheckRestoreFiles)
      .Method("RestoreDatabase", &S::RestoreDatabase)
      .Done();
  return table;
}

Variant ProviderServices::Service(const char* member, com::ComPtr<com::IDispatch>& slot) {
  if (!slot) {
    auto it = Makers().find(member);
    // A service whose library is not installed fails as its creation would: 429.
    if (it == Makers().end()) com::Raise(429);
    slot = it->second();
  }
  return Variant(slot);
}

Variant ProviderServices::GetDialogs() {
  if (!dialogs_) dialogs_ = com::ComPtr<com::IDispatch>(com::MakeObject<Dialogs>());
  return Variant(dialogs_);
}

Variant ProviderServices::GetImport() {
  if (!import_) import_ = com::ComPtr<com::IDispatch>(com::MakeObject<ImportManage>());
  return Variant(import_);
}

Variant ProviderServices::GetImportWizard() {
  if (!importWizard_) importWizard_ = com::ComPtr<com::IDispatch>(com::MakeObject<ImportWizard>());
  return Variant(importWizard_);
}

Variant ProviderServices::GetCodes() {
  if (codes_) return Variant(codes_);
  Variant codes = Service("Codes", codes_);
  com::Call(codes, "OnInitialize");
  return codes;
}

Variant ProviderServices::CheckDatabase() {
  auto document = modProvider::GetDocumentProvider();
  if (!document) com::Raise(91, std::string(ErrorSource()), "Open a database to check first.");
  const bool server = com::Call(core::AppMember("Provider"), "GetDocumentType").ToInt32() == 1;
  DocumentProvider& provider = core::RequireDocumentProvider(std::string(ErrorSource()));
  const FileReadings file{[&provider] { return provider.CheckIntegrity(); }, [&provider] { return provider.FreeSpace(); }};
  return Variant(RunDatabaseCheckup(Variant(document), file, server));
}

std::string ProviderServices::UpsizeDatabase(const std::string& name, const std::string& server, const Variant& login,
                                             const Variant& password, const Variant& username, const Variant& progress) {
  return core::RequireDocumentProvider(std::string(ErrorSource()))
      .UpsizeDatabase(name, server, login, password, username, progress);
}

std::string ProviderServices::UpsizeSummary() {
  return core::RequireDocumentProvider(std::string(ErrorSource())).UpsizeSummary();
}

std::string ProviderServices::RestoreDatabase(const std::string& backupFile, const std::string& restorePath) {
  std::error_code ec;
  const std::string open = com::Get(core::AppMember("Document"), "Path").ToDisplayString();
  if (!open.empty() && std::filesystem::equivalent(open, restorePath, ec) &&
      com::Get(core::AppMember("Security"), "SignedIn").ToBool())
    com::Raise(1717, std::string(ErrorSource()), "Sign out before restoring over the database you are working in.");
  return RestoreDatabaseArchive(backupFile, restorePath);
}

void ProviderServices::CheckRestoreFiles(const std::string& backupFile, const std::string& restorePath) {
  benivo::CheckRestoreFiles(backupFile, restorePath);
  // Before the sign-out: another file is asked whether anybody has it open; the file this
  // program works in, whether anybody but this document has.
  std::error_code ec;
  const com::Variant document = core::AppMember("Document");
  const std::string open = com::Get(document, "Path").ToDisplayString();
  if (open.empty() || !std::filesystem::equivalent(open, restorePath, ec))
    benivo::CheckNobodyHasOpen(restorePath);
  else if (core::RequireDocumentProvider(std::string(ErrorSource())).OtherConnections() > 0)
    benivo::RefuseOpenElsewhere(std::filesystem::absolute(restorePath, ec).string());
}

std::string ProviderServices::OpenForSignin() { return OpenDatabaseForSignin(); }
bool ProviderServices::ChooseDefaultDatabase() { return UseDefaultDatabase(); }

void ProviderServices::StartApplication() {
  if (!com::Get(core::AppMember("Security"), "SignedIn").ToBool()) {
    com::Call(core::Shell(), "ErrorUser", std::string("You must be signed in to start the application"));
    return;
  }
  modHelper::UpdateShellCaption();
  Variant shell = core::Shell();
  Variant history = com::Get(shell, "History");
  com::Call(history, "Clear");
  com::Put(core::AppMember("Notifications"), "Enabled", true);
  const std::string frame = "<iframe id=\"FindPanel\" style=\"width: 100%; height: 60;\" type=\"text/x-scriptlet\" "
                            "src=\"file://" + core::AppText("CacheDir") + "/1033/Provider/FindPanel.htm\"></iframe>";
  com::Put(com::Get(shell, "Taskmenu"), "StaticContent", frame);
  com::Call(history, "GoHome");
  auto context = core::RequireModuleContext(std::string(ErrorSource()));
  LoadProgramTaskmenu(com::Variant(context));
  com::Call(context, "LoadToolbar", kUiUrl, std::string("res://qvapui.dll/toolbar"));
}

void ProviderServices::ReleaseServices() {
  // The signed-in user's unpublished smart lists go first; a failure here ends the release.
  const Variant id = com::Get(com::Get(core::AppMember("Security"), "CurrentUser"), "id");
  com::Call(com::Get(com::Get(core::AppMember("Modules"), "Sievra"), "ListManager"), "DeleteUnpublishedLists", id);
  ResetCodes();
  // Every "BVD~" file goes but those of another running instance, which still uses them (a file
  // in use cannot be deleted elsewhere; here it could, under the other instance's feet). Folders
  // stay. Nothing of this step fails the release: a folder that cannot be found or listed, or a
  // file that cannot go now, is left for the system's own clean-up.
  try {
    const std::string folder = com::Call(AppFileSystem(), "GetTempFolderPath").ToString();
    const auto fileSystem = AppFiles();
    for (const std::string& name : fileSystem.FileNames(folder, "BVD~*")) {
      if (HeldByAnotherInstance(name)) continue;
      try {
        fileSystem.DeleteFile(files::BuildPath(folder, name));
      } catch (const com::ComError&) {
        // left for the system's clean-up
      }
    }
  } catch (const com::ComError&) {
    // no temporary folder to list: nothing of ours to clear
  }
  Variant session = core::AppMember("Session");
  for (const Variant& key : com::Items(session)) {
    const std::string name = key.ToDisplayString();
    if (StartsNoCase(name, "DONORS") || StartsNoCase(name, "MAILING")) com::Put(session, "Value", name, Variant());
  }
  // The default values' cache is emptied; the manager itself serves the next user.
  com::Call(GetDefaultValues(), "ResetCache");
}

}  // namespace benivo
