// The Jet backup: a ".bbf" zip archive holding a consistent copy of the open database (taken
// with the online backup while everyone keeps working, lock rows removed from the copy) and,
// when file storage is on, the stored documents under "files/". The archive is written under a
// temporary name and renamed over the old one only once it is complete, so a failed backup
// never costs the previous archive. Also the file-storage folder and the file's size.
#include <cmath>

#include "ado/access_database.h"
#include "ado/constants.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "datastore/DataStoreJet.h"
#include "datastore/JetDatabaseHelper.h"
#include "file_steps.h"
#include "files/path.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "store_shared.h"
#include "zipfile/archive.h"

namespace benivo {

using com::Variant;

using datastore::DeleteIfPresent;

namespace {

constexpr std::int32_t kNo = 7;

// Half to the even neighbour, as the platform's rounding does.
double RoundEven(double value, int decimals) {
  double scale = std::pow(10.0, decimals);
  return std::nearbyint(value * scale) / scale;
}

}  // namespace

std::string DataStoreJet::FileStorageFolder(const std::string& guid) const {
  return datastore::FileStorageFolderBeside(Path(), guid);
}

std::int32_t DataStoreJet::Size() const {
  const auto fileSystem = AppFiles();
  if (!fileSystem.FileExists(Path())) com::Raise(53, "Benivo.DataStoreJet", "File not found");
  const auto bytes = fileSystem.FileSize(Path());
  double megabytes = RoundEven(static_cast<double>(bytes) / 1024 / 1024, 2);
  return static_cast<std::int32_t>(RoundEven(megabytes, 0));
}

bool DataStoreJet::Backup(const std::string& destFile, bool force, std::string* tempBackupPath, bool leaveTempBackup) {
  EnsureConnected();
  Variant guid = datastore::ReadSetting("file-storage-guid", [this](const std::string& sql, std::int32_t cursor,
                                                                      std::int32_t lock) { return Query(sql, cursor, lock); });
  std::string storageGuid = guid.IsNull() || guid.IsEmpty() ? std::string() : guid.ToDisplayString();
  bool fileStorage = !storageGuid.empty();
  if (destFile.size() < 4 || com::ToLower(destFile.substr(destFile.size() - 4)) != ".bbf")
    datastore::Fail("The backup file extension is not correct. It should be .bbf.");
  const auto fileSystem = AppFiles();
  std::string folder = files::ParentFolderName(destFile);
  if (!fileSystem.FolderExists(folder))
    datastore::Fail("The folder '" + folder + "' no longer exists.\r\nPlease choose a valid folder and try again.");
  std::string storage;
  if (fileStorage) {
    storage = FileStorageFolder(storageGuid);
    if (!fileSystem.FolderExists(storage)) {
      if (datastore::MsgPrompt("Benivo File Storage is currently ON but the file storage folder can no longer be "
                               "found.  If you continue, any files you added with Benivo will not be backed up."
                               "\r\n\r\nAre you sure you want to continue with the backup?",
                               260, "Backup Without File Storage") == kNo)
        return false;
      fileStorage = false;
    }
  }
  if (fileSystem.FileExists(destFile) && !force &&
      datastore::MsgPrompt("You have chosen to overwrite an existing backup file.\r\n\r\nAre you sure you want to "
                           "continue?",
                           4, "Overwrite Backup") == kNo)
    return false;

  // A consistent copy of the database as committed; the document stays connected throughout.
  std::string copy = Path() + ".bak";
  if (tempBackupPath) *tempBackupPath = copy;
  DeleteIfPresent(copy);
  JetDatabaseHelper().BackupDatabase(manager_->GetConnection(), copy);
  // Nobody but this connection ever opens the copy, so its roster goes when it closes.
  const std::string copyRoster = ado::PresenceFilePath(copy);
  try {
    auto c = manager_->CreateOpenConnection(copy, false, Path());
    Variant affected;
    c->Execute("DELETE FROM INTERNAL_locks WHERE (1=1)", affected, Variant(ado::adExecuteNoRecords));
    c->Close();
    DeleteIfPresent(copyRoster);
  } catch (const com::ComError&) {
    DeleteIfPresent(copy);
    DeleteIfPresent(copyRoster);
    throw;
  }

  std::string partial = destFile + ".partial";
  auto fail = [&](zipfile::ErrorCode code) {
    DeleteIfPresent(copy);
    DeleteIfPresent(partial);
    datastore::Fail("The backup failed. (" + std::to_string(static_cast<std::int32_t>(code)) +
                    ")\r\n\r\nPlease verify that Benivo has read/write permissions in the folder:\r\n" + folder);
  };
  DeleteIfPresent(partial);
  try {
    zipfile::Pack(copy, partial);
    if (fileStorage) zipfile::Pack(storage, partial, true, "files/");
  } catch (const zipfile::ZipError& e) {
    fail(e.code());
  }
  // The finished archive replaces the old one in one step.
  try {
    fileSystem.ReplaceFile(partial, destFile);
  } catch (const com::ComError&) {
    fail(zipfile::ErrorCode::ArchiveNotWritten);
  }
  if (!leaveTempBackup) DeleteIfPresent(copy);
  return true;
}

}  // namespace benivo
