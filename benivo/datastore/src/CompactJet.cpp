// Jet compaction: the open file rewritten in place by the Jet helper object, after the user's
// go-ahead, with no other connection (of any computer, this one included) and no database
// password. From the check to the end the store holds the file exclusively: its connection is
// reopened exclusively, the copy is taken and the file compacted through it, so nobody can
// connect and commit in between. A temporary copy of the database is always taken first (the
// online backup, or the one a permanent backup archive leaves), so a failed compaction can be
// undone: the copy is put back under a temporary name and renamed over the file while the
// exclusive hold still keeps everyone else out, the database file never goes missing, and a
// copy that could not be put back stays where it is and is named to the user.
#include <cmath>

#include "com/error.h"
#include "com/late.h"
#include "datastore/DataStoreJet.h"
#include "datastore/JetDatabaseHelper.h"
#include "file_steps.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "store_shared.h"

namespace benivo {

using com::Variant;

namespace {

// The path without the extension of its file name (from its last ".", dot included).
std::string WithoutExtension(const std::string& path) {
  std::size_t name = path.find_last_of("/\\");
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (name != std::string::npos && dot < name)) return path;
  return path.substr(0, dot);
}

double Megabytes(double bytes) { return std::nearbyint(bytes / 1024 / 1024 * 100) / 100; }

// Asks the compact dialog; false when the user cancelled. `backup` receives the user's choice.
bool AskUser(const std::string& archive, bool& backup) {
  auto dialog = com::Call(com::Get(com::Get(com::Get(RequireApplication(), "Modules"), "Provider"), "Dialogs"),
                          "NewDialog", "compactdatabase");
  com::Put(dialog, "Title", "Compact Database");
  com::Put(dialog, "Heading", "COMPACT THE DATABASE");
  com::Put(dialog, "BackupPath", archive);
  if (!com::Call(dialog, "Create").ToBool()) return false;
  backup = com::Get(dialog, "BackupDatabase").ToBool();
  return true;
}

// Puts `copy` back at `path`: copied beside it under a temporary name, then renamed over it in
// one step. "" on success, else why not; the copy is left alone either way.
std::string PutBack(const std::string& copy, const std::string& path) {
  const auto fileSystem = AppFiles();
  std::string restoring = path + ".restore";
  try {
    fileSystem.DeleteIfPresent(restoring);
    fileSystem.CopyFile(copy, restoring, false);
  } catch (const com::ComError& e) {
    return e.description();
  }
  try {
    fileSystem.ReplaceFile(restoring, path);
    return {};
  } catch (const com::ComError& e) {
    try { fileSystem.DeleteFile(restoring); } catch (const com::ComError&) {}
    return e.description();
  }
}

// A copy no longer needed: one left behind harms nothing, so failing to remove it is no failure.
void RemoveQuietly(const std::string& file) {
  try {
    datastore::DeleteIfPresent(file);
  } catch (const com::ComError&) {
  }
}

}  // namespace

bool DataStoreJet::Compact(bool createPermanentBackup, bool createTemporaryBackup, bool force, double* inSize,
                           double* outSize) {
  (void)createTemporaryBackup;  // a temporary copy is always taken: the compaction must be undoable
  std::string path = Path();
  std::string archive = WithoutExtension(path) + "~database~compact.bbf";
  if (!force && !AskUser(archive, createPermanentBackup)) return false;
  auto query = [this](const std::string& sql, std::int32_t cursor, std::int32_t lock) { return Query(sql, cursor, lock); };
  if (SecurityModel() == 4 && !datastore::ReadSetting("db_reserved", query).IsEmpty())
    datastore::Fail("You cannot compact a database that has a database password.");
  auto othersConnected = [](std::int16_t others) {
    datastore::Fail("You may not compact the database while other users are connected. There is currently " +
                    std::to_string(others) + " other users connected to this database.");
  };
  if (std::int16_t others = ConnectedUserCount(); others > 0) othersConnected(others);
  // Exclusive from here on; someone who connected since the count makes the open fail.
  Disconnect();
  try {
    Connect(true);
  } catch (const com::ComError& e) {
    Connect(false);
    if (std::int16_t others = ConnectedUserCount(); others > 0) othersConnected(others);
    datastore::Fail("Compacting failed. " + e.description());  // gone again, or another reason
  }
  // Every failure from here leaves the store connected shared again.
  auto reconnectShared = [this] {
    Disconnect();
    Connect(false);
  };

  std::string copy = path + ".bak";
  if (createPermanentBackup) {
    bool written = false;
    std::string error;
    try {
      written = Backup(archive, true, &copy, true);
    } catch (const com::ComError& e) {
      error = e.description();
    }
    if (!written) {
      reconnectShared();
      datastore::Fail("The database was not compacted since it was not able to be backed up successfully. " +
                      (error.empty() ? std::string() : "The backup error is: '" + error + "'"));
    }
  } else {
    try {
      datastore::DeleteIfPresent(copy);
      EnsureConnected();
      JetDatabaseHelper().BackupDatabase(manager_->GetConnection(), copy);
    } catch (const com::ComError& e) {
      reconnectShared();
      datastore::Fail("The database was not compacted since a temporary backup file was not able to be created. " +
                      (e.description().empty() ? std::string() : "The backup error is: '" + e.description() + "'"));
    }
  }

  std::int32_t status = 0;
  std::string errorText;
  double before = 0, after = 0;
  try {
    EnsureConnected();
    status = JetDatabaseHelper().Compact(manager_->GetConnection(), errorText, before, after);
  } catch (const com::ComError& e) {
    errorText = "Unexpected error calling compact routine: " + e.description();
    status = 1;
  }

  if (status != 0) {
    // Still exclusive: nobody else can have written to the file since the copy was taken.
    std::string restoreError = PutBack(copy, path);
    Disconnect();
    if (!restoreError.empty()) {
      try { Connect(false); } catch (const com::ComError&) {}
      datastore::Fail("The compacting failed and the database was not not able to be restored successfully. The "
                      "compact error is: '" + errorText + "' The restore error is: '" + restoreError +
                      "' The database backup is: " + copy + ".");
    }
    RemoveQuietly(copy);
    Connect(false);
    datastore::Fail("Compacting failed. " + errorText);
  }
  reconnectShared();
  RemoveQuietly(copy);
  if (inSize) *inSize = Megabytes(before);
  if (outSize) *outSize = Megabytes(after);
  datastore::WriteSetting("last-compact", Variant(clock::Now()), query);
  return true;
}

}  // namespace benivo
