// The data store of a Jet database file: attaches to the file, validates it, connects through
// its own ConnectionManagerJet, runs queries and statements on the document's connection and
// reads the few settings it needs itself (dbname, sample_database, db_new). The path is kept as
// given for every file access; only comparisons use its normalised, lower-case key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "datastore/ConnectionManagerJet.h"
#include "datastore/DataStoreBase.h"
#include "datastore/RecordLockJet.h"

namespace benivo {

class DataStoreJet : public DataStoreBase<DataStoreJet, ConnectionManagerJet, RecordLockJet> {
 public:
  DataStoreJet();

  // A query without a cursor location runs server side; the caller's location is kept.
  static constexpr std::int32_t kCursorLocation = 2;
  static constexpr bool kClientCursorOnly = false;

  void Attach(const std::string& path);
  // Probes the file; `message` receives why it is not a database of this system, or "".
  bool ValidateDatabase(const std::string& path, std::string& message);
  void Connect(bool exclusive = false);
  com::ComPtr<ado::Recordset> Query(const std::string& sql, std::int32_t cursorType = -1, std::int32_t lockType = -1,
                                    std::int32_t cursorLocation = 2);
  // A lock object on this store's connection (connected first), holding nothing.
  com::ComPtr<RecordLockJet> GetNewRecordLock();
  // Other computers that have the file open.
  std::int16_t ConnectedUserCount();

  // Creation, backup and compaction (DatabaseCreatorJet.cpp, BackupJet.cpp, CompactJet.cpp).
  // A new file named after `name` in the folder `path`, copied from the template; the store is
  // attached to it, named and given its first user.
  void CreateDatabase(const std::string& name, const std::string& path, const std::string& username);
  // A ".bbf" archive of a consistent copy of the open file (and the file-storage folder).
  // False when the user declined; `tempBackupPath` receives the copy's path, which
  // `leaveTempBackup` keeps.
  bool Backup(const std::string& destFile, bool force, std::string* tempBackupPath = nullptr,
              bool leaveTempBackup = false);
  // The folder of the document's stored files: beside the database, named after `guid`.
  std::string FileStorageFolder(const std::string& guid) const;
  // The file's size in whole megabytes.
  std::int32_t Size() const;
  // Compacts the file in place; false when the user cancelled the dialog. `inSize` and
  // `outSize` receive the sizes in megabytes.
  bool Compact(bool createPermanentBackup, bool createTemporaryBackup, bool force, double* inSize = nullptr,
               double* outSize = nullptr);
  // What the engine's check of every page, row and index of the file finds wrong, at most
  // `limit` findings; none when the file is sound (DataStoreJetCheck.cpp).
  std::vector<std::string> IntegrityFindings(std::int32_t limit = 100);
  // The megabytes of the file that hold nothing any longer (pages that deletions freed), which
  // compacting gives back; two decimals.
  double FreeSpace();

  // Removes the rosters in `folder` that nobody holds beside files the store refuses for what
  // they are (gone, empty, no database, another program's database), left by programs that
  // ended before they could remove them; rosters of other files stay.
  static void RemoveRefusedRosters(const std::string& folder);

  // The normalised, lower-case form of a path: for comparing paths, never for opening them.
  static std::string PathKey(const std::string& path);
  com::ComPtr<ConnectionManagerJet> Manager() const { return manager_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.DataStoreJet"; }

  // What validation says of a file another program kept busy or held for itself through the
  // retries.
  static constexpr const char* kFileInUse =
      "This Benivo database is in use by another program, which holds it for itself, and could not be opened. "
      "Try again when that program is done with it.";

 private:
  // Whether the file at `path` holds a sound settings table: false for a file that is no
  // database or has none (damaged pages); a file busy through the retries, or one that cannot
  // be read for another reason, raises with what happened, never "false".
  bool HasSettingsTable(const std::string& path) const;
};

}  // namespace benivo
