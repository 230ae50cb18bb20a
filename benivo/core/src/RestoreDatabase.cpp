// The restore of a backup archive: checks the names it is given, unpacks the archive into a
// private folder beside the target (the zip layer refuses entries that would climb out of it),
// validates the database copy on a read-only probe, then renames it over the target (held
// exclusively meanwhile, so nobody is working in it) and puts the stored files back. The file
// work is the file-system library's (AppFiles). A failure at any step removes the private folder
// and leaves the target untouched.
#include "core/RestoreDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <optional>

#include "com/error.h"
#include "com/strings.h"
#include "datastore/DataStoreJet.h"
#include "files/library_files.h"
#include "procedures/accessors.h"
#include "zipfile/archive.h"

namespace benivo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "Benivo.RestoreDatabase";

[[noreturn]] void Fail(const std::string& message) { com::Raise(1717, kSource, message); }

bool EndsWith(const std::string& text, const char* ending) {
  const std::string lower = com::ToLower(text), end = ending;
  return lower.size() > end.size() && lower.compare(lower.size() - end.size(), end.size(), end) == 0;
}

// A file-storage id from the archive names a folder: only hexadecimal digits (a GUID's dashes
// and braces dropped) may reach the path.
std::string StorageId(std::string text) {
  std::string id;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) id += c;
    else if (c != '-' && c != '{' && c != '}') return {};
  return id.size() == 32 ? text : std::string();
}

fs::perms NewFilePermissions() {
  const ::mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<fs::perms>(0666 & ~mask);
}

// An exclusive connection to the Benivo database at `target`; none for a file that is no such
// database (nothing can have it open). Fails when anybody has it open.
com::ComPtr<DataStoreJet> HoldAlone(const fs::path& target) {
  if (!AppFiles().Exists(target.string())) return nullptr;
  auto store = com::MakeObject<DataStoreJet>();
  try {
    store->Attach(target.string());
  } catch (const com::ComError&) {
    return nullptr;
  }
  if (!store->IsValid()) return nullptr;
  try {
    store->Connect(true);
  } catch (const com::ComError&) {
    RefuseOpenElsewhere(target.string());
  }
  return store;
}

// The folder and everything in it, removed when it is there (a failure is not raised).
void RemoveFolder(const fs::path& folder) {
  try {
    const auto fileSystem = AppFiles();
    if (fileSystem.FolderExists(folder.string())) fileSystem.DeleteFolder(folder.string());
  } catch (const com::ComError&) {
  }
}

class PrivateFolder {
 public:
  explicit PrivateFolder(fs::path path) : path_(std::move(path)) {}
  ~PrivateFolder() { RemoveFolder(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

// The name of the database copy in the archive: the one file at its top level (the stored files
// are under "files/"). Fails for a file that is no Benivo backup.
std::string DatabaseInArchive(const std::string& backupFile) {
  std::string copyName;
  try {
    for (const auto& entry : zipfile::Contents(backupFile)) {
      if (entry.isFolder || entry.name.find('/') != std::string::npos) continue;
      if (!copyName.empty()) Fail("The file '" + backupFile + "' is not a Benivo backup: it holds more than one database.");
      copyName = entry.name;
    }
  } catch (const zipfile::ZipError& e) {
    Fail("The file '" + backupFile + "' is not a Benivo backup (" + e.what() + ").");
  }
  if (copyName.empty()) Fail("The file '" + backupFile + "' is not a Benivo backup: it holds no database.");
  return copyName;
}

void CheckRestoreFiles(const std::string& backupFile, const std::string& restorePath) {
  if (!EndsWith(backupFile, ".bbf")) Fail("The backup file extension is not correct. It should be .bbf.");
  if (!EndsWith(restorePath, ".bds")) Fail("The database file extension is not correct. It should be .bds.");
  std::error_code ec;
  const auto fileSystem = AppFiles();
  const fs::path backup = fs::absolute(backupFile, ec);
  if (ec || !fileSystem.FileExists(backup.string())) Fail("The backup file '" + backupFile + "' could not be found.");
  const fs::path target = fs::absolute(restorePath, ec);
  if (!fileSystem.FolderExists(target.parent_path().string()))
    Fail("The folder '" + target.parent_path().string() + "' no longer exists.\r\nPlease choose a valid folder and try again.");
  DatabaseInArchive(backupFile);  // a file that is no backup is refused before anybody is signed out
}

void RefuseOpenElsewhere(const std::string& restorePath) {
  Fail("The database '" + restorePath +
       "' is open in Benivo, on this computer or another. Everybody must close it before the backup can be restored "
       "over it. Nothing was changed.");
}

void CheckNobodyHasOpen(const std::string& restorePath) {
  std::error_code ec;
  if (auto held = HoldAlone(fs::absolute(restorePath, ec))) held->Disconnect();
}

std::string RestoreDatabaseArchive(const std::string& backupFile, const std::string& restorePath) {
  CheckRestoreFiles(backupFile, restorePath);
  std::error_code ec;
  const fs::path target = fs::absolute(restorePath, ec);

  const std::string copyName = DatabaseInArchive(backupFile);

  const auto fileSystem = AppFiles();
  PrivateFolder work(target.parent_path() / (".benivo-restore-" + std::to_string(::getpid())));
  RemoveFolder(work.path());
  try {
    zipfile::Unpack(backupFile, work.path().string());
  } catch (const zipfile::ZipError& e) {
    Fail("The backup '" + backupFile + "' could not be unpacked: " + e.what());
  }
  // The copy is named after the file it was taken from ("Org.bds.bak"); the store opens only
  // ".bds" files.
  const fs::path copy = work.path() / ".restored.bds";
  try {
    fileSystem.MoveFile((work.path() / copyName).string(), copy.string());
  } catch (const com::ComError& e) {
    Fail("The backup '" + backupFile + "' could not be unpacked: " + e.description());
  }

  std::string storageId;
  {
    auto probe = com::MakeObject<DataStoreJet>();
    try {
      probe->Attach(copy.string());
    } catch (const com::ComError& e) {
      Fail("The backup '" + backupFile + "' does not hold a Benivo database: " + e.description());
    }
    std::string why;
    if (!probe->IsValid(&why)) Fail("The backup '" + backupFile + "' does not hold a Benivo database: " + why);
    try {
      probe->Connect(false);
      auto rs = probe->QueryDisconnected(
          "SELECT settingValue FROM INTERNAL_settings WHERE settingName='file-storage-guid'");
      if (!rs->EOF_()) {
        const com::Variant v = rs->Value(0);
        if (!v.IsNull() && !v.IsEmpty()) storageId = StorageId(v.ToDisplayString());
      }
      rs->Close();
      probe->Disconnect();
    } catch (const com::ComError&) {
      // A copy without file storage settings restores its database alone.
      storageId.clear();
    }
  }

  // The restored file is shared as the one it replaces was (a new one as the program's files
  // are made), not kept private like the folder it was unpacked in. The library's attributes
  // carry only the read-only state, so the permission bits are copied here.
  fs::permissions(copy, fileSystem.Exists(target.string()) ? fs::status(target, ec).permissions() : NewFilePermissions(), ec);
  // Nobody may have the database open while it is replaced: a program that has it would go on
  // working in the file taken away. An exclusive connection shows that nobody has, and is held
  // until the restored file is in place, so that nobody opens the old one meanwhile.
  auto current = HoldAlone(target);
  std::optional<std::string> failure;
  try {
    fileSystem.ReplaceFile(copy.string(), target.string());
  } catch (const com::ComError& e) {
    failure = e.description();
  }
  if (current) current->Disconnect();
  if (failure) Fail("The database could not be restored to '" + target.string() + "': " + *failure);
  const fs::path files = work.path() / "files";
  if (!storageId.empty() && fileSystem.FolderExists(files.string())) {
    const fs::path storage = target.parent_path() / ("benivo-file-storage-" + storageId);
    try {
      fileSystem.CopyFolder(files.string(), storage.string(), true);
    } catch (const com::ComError& e) {
      Fail("The database was restored to '" + target.string() + "', but its stored files could not be put back in '" +
           storage.string() + "': " + e.description());
    }
  }
  return target.string();
}

}  // namespace benivo
