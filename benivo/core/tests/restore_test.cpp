// Restoring a backup archive: a backup made by the data store comes back as a working database
// with its stored files, over an older file or into a new one; an archive that is not a backup
// of this program, or names that are not a backup and a database, are refused with the target
// left byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "com/error.h"
#include "core/ProviderServices.h"
#include "core/RestoreDatabase.h"
#include "host/Document.h"
#include "datastore/DataStoreJet.h"
#include "store_fixture.h"
#include "zipfile/archive.h"

namespace benivo::testcore {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStorageId = "0123456789ABCDEF0123456789ABCDEF";

void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RestoreTest : public testds::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    app->security->currentUser->role = 4;
    auto store = com::MakeObject<DataStoreJet>();
    store->Attach(path);
    store->Connect();
    for (int i = 1; i <= 3; ++i) store->Execute("INSERT INTO probe (id, note) VALUES (" + std::to_string(i) + ", 'kept')");
    store->Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('file-storage-guid', '" +
                   std::string(kStorageId) + "')");
    WriteFile(dir / ("benivo-file-storage-" + std::string(kStorageId)) / "letters" / "thanks.txt", "Dear Ada");
    archive = (dir / "Org.bbf").string();
    ASSERT_TRUE(store->Backup(archive, true, nullptr, false));
    store->Disconnect();
  }
  // The rows of `probe` in `file` that `where` selects (by default those the backup holds).
  static int ProbeRows(const std::string& file, const std::string& where = "note='kept'") {
    auto store = com::MakeObject<DataStoreJet>();
    store->Attach(file);
    store->Connect();
    auto rs = store->QueryDisconnected("SELECT COUNT(*) FROM probe WHERE " + where);
    const int rows = rs->Value(0).ToInt32();
    rs->Close();
    store->Disconnect();
    return rows;
  }
  std::string archive;
};

TEST_F(RestoreTest, TheBackupComesBackAsAWorkingDatabaseWithItsStoredFiles) {
  fs::create_directories(dir / "elsewhere");
  const fs::path target = dir / "elsewhere" / "Restored.bds";
  struct Case {
    const char* what;
    bool existingTarget;
  };
  for (const Case c : {Case{"a new file", false}, Case{"over an older file", true}}) {
    SCOPED_TRACE(c.what);
    fs::remove(target);
    if (c.existingTarget) WriteFile(target, "an older file");
    EXPECT_EQ(RestoreDatabaseArchive(archive, target.string()), target.string());
    EXPECT_EQ(ProbeRows(target.string()), 3);
    EXPECT_EQ(ReadFile(dir / "elsewhere" / ("benivo-file-storage-" + std::string(kStorageId)) / "letters" / "thanks.txt"),
              "Dear Ada");
    // The private unpacking folder is gone.
    for (const auto& entry : fs::directory_iterator(dir / "elsewhere"))
      EXPECT_EQ(entry.path().filename().string().rfind(".benivo-restore", 0), std::string::npos) << entry.path();
  }
}

TEST_F(RestoreTest, WhatIsNotABackupIsRefusedAndTheTargetLeftAsItWas) {
  const fs::path target = dir / "Target.bds";
  const fs::path notZip = dir / "notes.bbf", empty = dir / "empty.bbf", foreign = dir / "foreign.bbf";
  WriteFile(notZip, "not an archive");
  WriteFile(dir / "only-files" / "a.txt", "a");
  zipfile::Pack((dir / "only-files").string(), empty.string(), true, "files/");
  WriteFile(dir / "plain.bds.bak", "plain text, not a database");
  zipfile::Pack((dir / "plain.bds.bak").string(), foreign.string());
  struct Case {
    std::string backup, target, message;
    bool checked;  // refused by the checks made before the user is signed out
  };
  const std::vector<Case> cases = {
      {(dir / "Org.zip").string(), target.string(), "should be .bbf", true},
      {archive, (dir / "Target.txt").string(), "should be .bds", true},
      {(dir / "missing.bbf").string(), target.string(), "could not be found", true},
      {archive, (dir / "gone" / "Target.bds").string(), "no longer exists", true},
      {notZip.string(), target.string(), "is not a Benivo backup", true},
      {empty.string(), target.string(), "holds no database", true},
      {foreign.string(), target.string(), "does not hold a Benivo database", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.backup + " -> " + c.target);
    WriteFile(target, "the user's file");
    try {
      RestoreDatabaseArchive(c.backup, c.target);
      ADD_FAILURE() << "restored";
    } catch (const com::ComError& e) {
      EXPECT_NE(e.description().find(c.message), std::string::npos) << e.description();
    }
    EXPECT_EQ(ReadFile(target), "the user's file");
    bool refused = false;
    try {
      CheckRestoreFiles(c.backup, c.target);
    } catch (const com::ComError& e) {
      refused = true;
      EXPECT_NE(e.description().find(c.message), std::string::npos) << e.description();
    }
    EXPECT_EQ(refused, c.checked);
  }
}

// The stored files cannot go back when a file stands where their folder goes: the database is
// restored, and the message says so with the reason, in the scripting runtime's words.
TEST_F(RestoreTest, StoredFilesThatCannotGoBackAreNamedWithTheReason) {
  fs::create_directories(dir / "blocked");
  const fs::path target = dir / "blocked" / "Restored.bds";
  const fs::path storage = dir / "blocked" / ("benivo-file-storage-" + std::string(kStorageId));
  WriteFile(storage, "a file in the way");
  try {
    RestoreDatabaseArchive(archive, target.string());
    ADD_FAILURE() << "the stored files were put back";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "The database was restored to '" + target.string() +
                                   "', but its stored files could not be put back in '" + storage.string() +
                                   "': File already exists: " + storage.string());
  }
  EXPECT_EQ(ProbeRows(target.string()), 3);
  EXPECT_EQ(ReadFile(storage), "a file in the way");
}

// A database that somebody has open is not replaced (their program would go on working in the
// file taken away, and what they did since would be lost unseen); once nobody has, the backup
// replaces it and the restored file is shared as the replaced one was.
TEST_F(RestoreTest, ADatabaseSomebodyHasOpenIsLeftAsItIs) {
  auto other = com::MakeObject<DataStoreJet>();
  other->Attach(path);
  other->Connect();
  other->Execute("INSERT INTO probe (id, note) VALUES (9, 'after the backup')");
  fs::permissions(path, fs::perms(0664));
  auto later = [&] { return ProbeRows(path, "id=9"); };
  try {
    CheckNobodyHasOpen(path);
    ADD_FAILURE() << "the check before the sign-out let a database somebody has open through";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.description().find("is open in Benivo, on this computer or another"), std::string::npos)
        << e.description();
  }
  try {
    RestoreDatabaseArchive(archive, path);
    ADD_FAILURE() << "restored over a database somebody has open";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.description().find("is open in Benivo, on this computer or another"), std::string::npos)
        << e.description();
  }
  EXPECT_EQ(later(), 1);
  other->Disconnect();
  EXPECT_NO_THROW(CheckNobodyHasOpen(path));
  EXPECT_EQ(RestoreDatabaseArchive(archive, path), fs::absolute(path).string());
  EXPECT_EQ(ProbeRows(path), 3);
  EXPECT_EQ(later(), 0) << "the row added after the backup is gone";
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0664));
}

// The restore dialog's member refuses to restore over the file somebody works in, and
// restores over it once nobody is signed in.
TEST_F(RestoreTest, TheFileInUseIsRestoredOnlyAfterTheSignOut) {
  app->document->path = path;
  auto services = com::MakeObject<ProviderServices>();
  app->security->signedIn = true;
  try {
    services->RestoreDatabase(archive, path);
    ADD_FAILURE() << "restored over the open database";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Sign out before restoring over the database you are working in.");
  }
  app->security->signedIn = false;
  EXPECT_EQ(services->RestoreDatabase(archive, path), fs::absolute(path).string());
  EXPECT_EQ(ProbeRows(path), 3);
}

}  // namespace
}  // namespace benivo::testcore
