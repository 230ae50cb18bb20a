// Creation, backup and compaction of a Jet database, the sample database, the tables without a
// primary key, the conversion of older preference storage and the Jet helper object: what the
// core's maintenance members do to real files, failures included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "ado/access_database.h"
#include "ado/register.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetDatabaseHelper.h"
#include "datastore/JetTemplate.h"
#include "donor_lists_cases.h"
#include "host/ListItems.h"
#include "store_fixture.h"
#include "testing/contenders.h"
#include "zipfile/archive.h"

namespace benivo::testds {
namespace {

using com::Variant;
namespace fs = std::filesystem;

// Reads the first column of the first row as an integer and looks at nothing else. The query must
// therefore answer at least one row, as a COUNT does even over no rows; a plain "SELECT id" works
// too when the row is known to be there.
std::int32_t Count(DataStoreJet& store, const std::string& sql) {
  auto rs = store.Query(sql);
  std::int32_t n = rs->Value(0).ToInt32();
  rs->Close();
  return n;
}

// Replaces whatever the file held, since an output stream opened this way truncates it; the
// compaction tests damage a database with it. The binary mode keeps line ends and null bytes as
// given.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that is missing or cannot be opened reads as "", because the failed stream yields nothing
// to iterate over. Comparing against a known text therefore also checks that the file exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A second connection to the file, opened as another computer.
com::ComPtr<ado::Connection> OpenAsOtherComputer(const std::string& path) {
  ::setenv("BV_COMPUTER_NAME", "PC-OTHER", 1);
  // The computer name stands in the environment just while this connection opens. It keeps that
  // name afterwards (the helper's roster still lists PC-OTHER), while whatever this process opens
  // later goes by its own name again.
  auto c = com::MakeObject<ado::Connection>();
  c->Open(Variant(ConnectionManagerJet::ConnectionString(path, false)), Variant(""), Variant(""), com::Missing());
  ::unsetenv("BV_COMPUTER_NAME");
  // The caller owns the connection and closes it. Until then the file counts as open on another
  // computer, and compaction of it is refused.
  return c;
}

// A store on the fixture's file with some rows, connected.
class MaintenanceTest : public StoreTest {
 protected:
  // Puts rows 1 to 50 into `probe`, the number that Usable() and the row counts after a backup or
  // compaction compare with. A test that changes the rows must bring the count back to 50 before
  // it uses those checks.
  void SetUp() override {
    StoreTest::SetUp();
    app->cacheDir = (dir / "cache").string();
    app->security->currentUser->role = 4;
    app->security->allowed.insert("settings/database");
    store = com::MakeObject<DataStoreJet>();
    store->Attach(path);
    store->Connect();
    for (int i = 1; i <= 50; ++i)
      store->Execute("INSERT INTO probe (id, note) VALUES (" + std::to_string(i) + ", '" + std::string(40, 'x') + "')");
  }
  // Released here, the store is gone before the base fixture tears down; as a plain member it
  // would live on until the fixture object itself is destroyed, after that teardown.
  void TearDown() override {
    store = nullptr;
    StoreTest::TearDown();
  }
  // The text last reported to the shell, which is what a user would see, and not the exception's
  // own. The errors pile up during a test, so this must be read right after the step it belongs
  // to; "" means none was reported.
  std::string LastError() const { return app->shell->errors.empty() ? "" : app->shell->errors.back().message; }
  // Whether `file` opens as a database holding the 50 probe rows.
  static bool Usable(const std::string& file) {
    // A file that does not open, is no database or lacks the table raises a ComError, and all of
    // these answer false. The check uses a connection of its own, so it says nothing about the
    // state of the fixture's store.
    try {
      auto c = com::MakeObject<ado::Connection>();
      c->Open(Variant(ConnectionManagerJet::ConnectionString(file, false)), Variant(""), Variant(""), com::Missing());
      Variant affected;
      // The count must be exactly 50, so a copy that opens well but lost or doubled rows is not
      // usable either.
      bool ok = c->Execute("SELECT COUNT(*) FROM probe", affected, com::Missing())->Value(0).ToInt32() == 50;
      c->Close();
      return ok;
    } catch (const com::ComError&) {
      return false;
    }
  }
  com::ComPtr<DataStoreJet> store;
};

// ---- creation ----

using CreateTest = MaintenanceTest;

TEST_F(CreateTest, NewDatabasesFromTheTemplateOpenValidateAndHaveTheirOwnIdentity) {
  auto first = com::MakeObject<DataStoreJet>();
  // The file name is made from the database name: lower case, with the space and the ": " each
  // turned into one hyphen, giving my-org-2009. Name() still answers the text as it was typed.
  first->CreateDatabase("My Org: 2009", dir.string(), "Ada");
  EXPECT_TRUE(fs::exists(dir / "my-org-2009.bds"));
  EXPECT_TRUE(fs::exists(JetTemplate::PathIn(app->cacheDir)));
  EXPECT_TRUE(first->IsValid());
  EXPECT_EQ(first->Name(), "My Org: 2009");
  EXPECT_TRUE(first->IsNew());
  ASSERT_EQ(first->Usernames()->Count(), 1u);
  EXPECT_EQ(first->Usernames()->Item(1).ToString(), "Ada");
  // The creating user is also entered in the list of people a donor can be assigned to; the entry
  // counts if it names a real user id, above 0.
  EXPECT_EQ(Count(*first, "SELECT COUNT(*) FROM donor_list_assignedto WHERE FKuserid > 0"), 1);
  std::string firstId = first->id();

  auto second = com::MakeObject<DataStoreJet>();
  // Joining with "" leaves a separator at the end of the folder, so this covers a folder given
  // with a trailing slash as well as giving a second identity to compare.
  second->CreateDatabase("Second", (dir / "").string(), "Bob");
  EXPECT_FALSE(second->id().empty());
  EXPECT_NE(second->id(), firstId);  // the template carries no identity of its own
}

// A user's first entry in a list is never taken for the code every new donor already holds.
TEST_F(CreateTest, ANewDatabaseHoldsTheEntriesANewDonorsCodesName) {
  auto created = com::MakeObject<DataStoreJet>();
  created->CreateDatabase("Park Friends", dir.string(), "Ada");
  ExpectNewDonorListsHoldTheirFirstEntries(*created);
  ExpectNewDonorsReceiptTheirGifts(*created);
  // The new databases hold the status ids 1, 2 and 10, and the next entry takes one more than the
  // highest: 11. It falls neither into the gap at 3 nor onto a code in use.
  created->Execute("INSERT INTO donor_list_status ([value], [order], [default], [visible]) VALUES ('Lapsed', 4, 0, -1)");
  // Count() reads the new row's id here and not a number of rows.
  EXPECT_EQ(Count(*created, "SELECT id FROM donor_list_status WHERE [value] = 'Lapsed'"), 11);
}

// A file made before the schema kept the contact refresh's stored queries gets them at its
// mend, once; the refresh then runs on it as on a new file.
TEST_F(CreateTest, AnOlderFileGetsTheStoredQueriesAtItsMend) {
  auto store = com::MakeObject<DataStoreJet>();
  store->CreateDatabase("Older", dir.string(), "Ada");
  // Two things together make the new file look like an older one: the three procedures are gone,
  // and so is the setting that remembers the mend. With the setting left in place the mend would
  // take its work as done and create nothing.
  for (const char* set : {"", "2", "3"}) store->Execute(std::string("DROP PROCEDURE sp_donor_contactInfo_update") + set);
  store->Execute("DELETE FROM INTERNAL_settings WHERE settingName='db_mended_stored_queries'");
  // Shows that the procedures are really missing before the mend; without this the later calls
  // could succeed for the wrong reason.
  EXPECT_THROW(store->Execute("exec sp_donor_contactInfo_update 1"), com::ComError);
  // The donor has no mailing address chosen (FKMailing 0), so a working refresh must blank the
  // 'stale' text. That proves the restored queries do their work and do not merely exist.
  store->Execute("INSERT INTO donor_donors (display, FKMailing, address) VALUES ('Ann', 0, 'stale')");
  store->MendDatabase();
  EXPECT_EQ(Count(*store, "SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName='db_mended_stored_queries'"), 1);
  for (const char* set : {"", "2", "3"}) store->Execute(std::string("exec sp_donor_contactInfo_update") + set + " 1");
  EXPECT_EQ(Count(*store, "SELECT COUNT(*) FROM donor_donors WHERE address = '' AND city2 = ''"), 1);
  store->MendDatabase();  // remembered: nothing runs again
  EXPECT_EQ(Count(*store, "SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName='db_mended_stored_queries'"), 1);
}

// The donor list's first page on the store's connection: its plan's steps joined by "; ".
std::string DonorListPlan(DataStoreJet& store) {
  // SQLite answers one row per step of the plan, with the readable text in the fourth column,
  // hence Value(3). The query has to stay the one the list's first page runs, or the plan says
  // nothing about that page.
  auto rs = store.Query("EXPLAIN QUERY PLAN SELECT id, display, citystate, phone, email, entitytype FROM donor_donors "
                        "WHERE deleted = 0 ORDER BY display, id LIMIT 50");
  std::string plan;
  for (; !rs->EOF_(); rs->MoveNext()) plan += (plan.empty() ? "" : "; ") + rs->Value(3).ToDisplayString();
  rs->Close();
  return plan;
}

// Doubles the donors `times` times (the first a donor of its own when there is none).
void DoubleDonors(DataStoreJet& store, int times) {
  // With `times` 0 this just makes sure that one donor exists. Starting from one donor, n rounds
  // give 2 to the power n: 4 rounds make 16, one more makes 32, and 12 make 4096. The round's
  // number is appended to the copied names, so Ada becomes Ada and Ada0, then also Ada1 and Ada01.
  if (Count(store, "SELECT COUNT(*) FROM donor_donors") == 0)
    store.Execute("INSERT INTO donor_donors (display, deleted, entitytype) VALUES ('Ada', 0, 0)");
  for (int i = 0; i < times; ++i)
    store.Execute("INSERT INTO donor_donors (display, deleted, entitytype) SELECT display & '" + std::to_string(i) +
                  "', deleted, entitytype FROM donor_donors");
}

// A new file has no statistics, so that once it holds donors the donor list is read through the
// deleted flag's index and every donor sorted; the sign-in analyses the donors once they are
// there, and again once they are 25 times as many, and the list then walks the display index.
TEST_F(CreateTest, TheSigninAnalysesTheFirstPagesTablesOnceTheyHoldRowsAndAsTheyGrow) {
  // The growth is measured from the count at the last analysis, which is 1 donor. At 16 donors the
  // table is 16 times as large and is left alone; at 32 it has passed 25 times and is analysed
  // again. A repeated call with no new rows does nothing.
  auto store = com::MakeObject<DataStoreJet>();
  store->CreateDatabase("Growing", dir.string(), "Ada");
  EXPECT_FALSE(store->MendFileStatistics()) << "nothing to analyse";
  DoubleDonors(*store, 0);
  EXPECT_TRUE(store->MendFileStatistics()) << "one donor";
  EXPECT_FALSE(store->MendFileStatistics());
  DoubleDonors(*store, 4);
  EXPECT_FALSE(store->MendFileStatistics()) << "16 donors";
  DoubleDonors(*store, 1);
  EXPECT_TRUE(store->MendFileStatistics()) << "32 donors";

  auto fresh = com::MakeObject<DataStoreJet>();
  fresh->CreateDatabase("Imported", dir.string(), "Ada");
  // The 4096 donors arrive with no analysis in between, as an import would bring them, so the
  // planner still knows nothing of the table's size.
  DoubleDonors(*fresh, 12);
  // Both expected plans are SQLite's own wording and compared whole; a library update that words
  // its plans differently changes these texts even when the chosen index stays the same.
  EXPECT_EQ(DonorListPlan(*fresh),
            "SEARCH donor_donors USING INDEX donor_donors.idx_donor_donors_deleted (deleted=?); USE TEMP B-TREE FOR ORDER BY");
  // The analysis is reached through MendDatabase and not by calling MendFileStatistics, which
  // checks that the general mend includes it.
  fresh->MendDatabase();
  EXPECT_EQ(DonorListPlan(*fresh), "SCAN donor_donors USING INDEX donor_donors.idx_donor_donors_display");
}

TEST_F(CreateTest, RefusalsLeaveNothingBehind) {
  // An empty file is enough to occupy the name: "Taken" becomes taken.bds, and the refusal looks
  // at whether the file exists, not at what it holds.
  WriteFile(dir / "taken.bds", "");
  struct Case {
    const char* name;
    std::string folder;
    const char* message;
    const char* ending = "";
  } cases[] = {
      {"  ", dir.string(), "You must specify a name for the database."},
      {"Org", " ", "You must specify a path for the database."},
      {"Org", (dir / "missing").string(), "The database could not be created in the folder specified:\r\n\r\n",
       "The specific error is: The specified path is invalid."},
      {"Taken", dir.string(),
       "A database with that name already exists in that folder, please pick another name or choose another location."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto fresh = com::MakeObject<DataStoreJet>();
    // A refusal does two things, and both are checked: it raises to the caller and it reports a
    // text with code 1717 to the shell.
    EXPECT_THROW(fresh->CreateDatabase(c.name, c.folder, "Ada"), com::ComError);
    // rfind with position 0 tests whether the text begins with the message. A case may then give
    // just the fixed start, and the missing folder adds the fixed ending while whatever lies
    // between stays open.
    EXPECT_EQ(LastError().rfind(c.message, 0), 0u) << LastError();
    EXPECT_EQ(app->shell->errors.back().code, 1717);
    // For the cases with no ending the length is 0, the substring is empty and the comparison
    // holds by itself.
    EXPECT_EQ(LastError().substr(LastError().size() - std::strlen(c.ending)), c.ending);
  }
  EXPECT_FALSE(fs::exists(dir / "org.bds"));
}

TEST_F(CreateTest, TemplateIsWrittenWholeAndNeverOverAnExistingFile) {
  std::string file = JetTemplate::PathIn(app->cacheDir);
  JetTemplate::Write(file);
  try {
    JetTemplate::Write(file);
    // Reached only if the second write raised nothing. ADD_FAILURE records the failure without
    // throwing, so the catch below does not swallow it.
    ADD_FAILURE() << "a second template was written over the first";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 58);
    EXPECT_EQ(e.description(), "File already exists: " + file);
  }
  // The partial file's name carries the process id, so this looks for the leftover of this very
  // process. The refused second write must not leave one either.
  EXPECT_FALSE(fs::exists(file + ".partial-" + std::to_string(::getpid())));
  // A file written for one use has nothing beside it; only the cached template keeps a stamp.
  EXPECT_FALSE(fs::exists(file + ".schema"));
  EXPECT_FALSE(JetTemplate::Statements().empty());
}

TEST_F(CreateTest, AMissingTemplateOrOneOfAnotherSchemaIsWrittenWithItsStamp) {
  // A cache kept from an older program must not give new databases the older schema.
  std::string file = JetTemplate::PathIn(app->cacheDir);
  JetTemplate::Write(file);
  struct Case {
    const char* what;
    bool withTemplate;
    bool withStamp;
  } cases[] = {{"stamp of another schema", true, true},
               {"no stamp (written before stamps)", true, false},
               {"no template yet", false, false}};
  for (const auto& c : cases) {
    if (c.withTemplate) {
      // Overwrites the template with text that is no database. If Ensure kept the file, opening it
      // further down would fail, so the successful query proves that it was written anew.
      std::ofstream old(file, std::ios::trunc);
      old << "the older program's template";
    } else {
      fs::remove(file);
    }
    // The previous round's Ensure wrote a valid stamp, so it has to go first; otherwise the case
    // without a stamp would find a matching one and Ensure would have no reason to write.
    fs::remove(file + ".schema");
    if (c.withStamp) std::ofstream(file + ".schema") << "0000000000000000\n";
    ASSERT_TRUE(JetTemplate::Ensure(file)) << c.what;
    std::ifstream stamp(file + ".schema");
    std::string text;
    std::getline(stamp, text);
    // The stamp must match the schema of the running program, because the next Ensure decides by
    // it whether the cached template can be used.
    EXPECT_EQ(text, JetTemplate::SchemaStamp()) << c.what;
    auto connection = com::MakeObject<ado::Connection>();
    connection->Open(Variant(ConnectionManagerJet::ConnectionString(file, false)), Variant(""), Variant(""),
                     com::Missing());
    Variant affected;
    // A COUNT answers a row even over an empty table, so the real test is that Execute raises
    // nothing: the file is a database and has this table.
    EXPECT_FALSE(connection->Execute("SELECT COUNT(*) FROM INTERNAL_settings", affected, com::Missing())->EOF_())
        << c.what;
    connection->Close();
  }
  for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
    EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
}

TEST_F(CreateTest, ProgramsWritingTheTemplateAtOnceAllGetAWholeOne) {
  // First starts of several programs on one install race to write the missing template.
  std::string file = JetTemplate::PathIn(app->cacheDir);
  // Not even the cache folder exists yet, so the contenders race to create the folder as well as
  // the file.
  ASSERT_FALSE(fs::exists(fs::path(file).parent_path()));
  auto answers = testing_support::RunContenders(6, [&](int) -> std::string {
    return JetTemplate::Ensure(file) ? "ok" : "missing";
  });
  // Losing the race is no failure: whoever finds the template already put in place by another must
  // answer "ok" as well.
  EXPECT_EQ(answers, std::vector<std::string>(6, "ok"));
  // The template in place is complete: it has every table of the description.
  auto connection = com::MakeObject<ado::Connection>();
  connection->Open(Variant(ConnectionManagerJet::ConnectionString(file, false)), Variant(""), Variant(""),
                   com::Missing());
  Variant affected;
  auto rs = connection->Execute("SELECT COUNT(*) FROM INTERNAL_settings", affected, com::Missing());
  EXPECT_FALSE(rs->EOF_());
  connection->Close();
  for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
    EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
}

// ---- backup ----

class BackupTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // The extension is in capitals on purpose of the cases below: backups to this name succeed, so
    // the check for .bbf ignores case.
    archive = (dir / "Org.BBF").string();
  }
  std::string archive;
};

TEST_F(BackupTest, ArchiveHoldsAConsistentCopyWithoutLocksAndTheStoredFiles) {
  // The setting's value names the folder of stored files beside the database: 'G1' gives
  // benivo-file-storage-G1. Without this row the backup would hold the database alone.
  store->Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('file-storage-guid', 'G1')");
  fs::path storage = dir / "benivo-file-storage-G1";
  WriteFile(storage / "letters" / "thanks.txt", "Dear Ada");
  // Gives the live file a lock row, so that the copy has something to leave out. A lock carried
  // into a restored database would belong to a program that is not there to release it.
  auto lock = store->GetNewRecordLock();
  lock->GetLock("donor", 1);
  ASSERT_TRUE(lock->Locked());

  std::string copy;
  // The last two arguments ask for the working copy: its path comes back in `copy` and the file is
  // kept. Without them the copy is removed when the backup ends, as the next test checks.
  EXPECT_TRUE(store->Backup(archive, true, &copy, true));
  EXPECT_EQ(copy, path + ".bak");
  EXPECT_TRUE(fs::exists(copy));       // left for the caller
  EXPECT_FALSE(fs::exists(ado::PresenceFilePath(copy))) << "nothing of the copy's own connection stays beside it";
  EXPECT_TRUE(store->IsConnected());   // the document was never closed
  // The lock is cleared in the copy alone; the holder of the live lock still has it after the
  // backup.
  EXPECT_EQ(Count(*store, "SELECT COUNT(*) FROM INTERNAL_locks"), 1);

  fs::path out = dir / "restored";
  zipfile::Unpack(archive, out.string());
  // Inside the archive the stored files lie under "files" with their subfolders kept, and the
  // database copy lies at the top under the name it had beside the original.
  EXPECT_EQ(ReadFile(out / "files" / "letters" / "thanks.txt"), "Dear Ada");
  std::string restored = (out / "Org Data.bds.bak").string();
  ASSERT_TRUE(Usable(restored));
  auto back = com::MakeObject<DataStoreJet>();
  fs::rename(restored, out / "restored.bds");
  back->Attach((out / "restored.bds").string());
  EXPECT_EQ(Count(*back, "SELECT COUNT(*) FROM INTERNAL_locks"), 0);
  EXPECT_EQ(Count(*back, "SELECT COUNT(*) FROM probe"), 50);
}

TEST_F(BackupTest, AnExistingArchiveIsReplacedOnlyByAFinishedOne) {
  WriteFile(archive, "old archive");
  struct Case {
    const char* name;
    bool force;
    int answer;         // to the overwrite question
    bool breakWriting;  // the new archive cannot be written
    bool result;
    bool replaced;
  } cases[] = {
      {"declined", false, 7, false, false, false},
      {"write fails", true, 6, true, false, false},
      {"confirmed", false, 6, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The answers are set afresh for each case, because the forced one asks no question and would
    // otherwise leave its answer to the next. Here 7 declines and 6 confirms.
    app->shell->promptAnswers = {c.answer};
    // A folder standing where the partial archive has to be written makes the writing fail. The
    // old archive must survive that, which works because the new one takes its name only when it
    // is finished.
    if (c.breakWriting) fs::create_directories(archive + ".partial/x");
    // Stays false when Backup raises, so declining (which answers false) and failing (which
    // throws) can share one expected result. Their difference lies in the error text checked in
    // the catch.
    bool result = false;
    try {
      result = store->Backup(archive, c.force);
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description().rfind("The backup failed. (", 0), 0u) << e.description();
    }
    // Removes the blocking folder, so that the confirmed case can write its partial archive under
    // the same name.
    fs::remove_all(archive + ".partial");
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ReadFile(archive) != "old archive", c.replaced);
    EXPECT_FALSE(fs::exists(path + ".bak"));
  }
  EXPECT_EQ(app->shell->prompts.back().title, "Overwrite Backup");
}

TEST_F(BackupTest, WrongExtensionMissingFolderAndMissingStorage) {
  EXPECT_THROW(store->Backup((dir / "org.zip").string(), true), com::ComError);
  EXPECT_EQ(LastError(), "The backup file extension is not correct. It should be .bbf.");
  std::string lost = (dir / "gone").string();
  EXPECT_THROW(store->Backup(lost + "/org.bbf", true), com::ComError);
  EXPECT_EQ(LastError(), "The folder '" + lost + "' no longer exists.\r\nPlease choose a valid folder and try again.");

  // No folder for 'G2' was made, so the store asks whether to go on without the stored files. The
  // overwrite permission given by `true` does not answer that question.
  store->Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('file-storage-guid', 'G2')");
  app->shell->promptAnswers = {7};
  EXPECT_FALSE(store->Backup(archive, true));
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_EQ(app->shell->prompts.back().flags, 260);
  app->shell->promptAnswers = {6};
  EXPECT_TRUE(store->Backup(archive, true));
  auto entries = zipfile::Contents(archive);
  ASSERT_EQ(entries.size(), 1u);  // the database copy alone
}

TEST_F(BackupTest, SizeInWholeMegabytesRoundsHalvesToEven) {
  // The file is resized behind the store's back and is no longer a sound database afterwards, so
  // no connection may be open. Size() needs none; it goes by the file's length.
  store->Disconnect();
  // 3665920 bytes are about 3.496 megabytes, yet 4 is expected: the value is brought to 3.5 first
  // and then rounded half to even. 2621440 bytes are exactly 2.5 and go to 2 by the same rule. A
  // single rounding to the nearest whole number would give 3 for the first.
  struct Case { std::uintmax_t bytes; std::int32_t megabytes; } cases[] = {{3665920, 4}, {2621440, 2}, {1048576, 1}};
  for (const auto& c : cases) {
    fs::resize_file(path, c.bytes);
    EXPECT_EQ(store->Size(), c.megabytes) << c.bytes;
  }
}

// ---- compaction ----

// The Jet helper object with its compaction replaced; everything else is the real one's.
class CompactingHelper : public com::Object {
 public:
  // Static, because the store creates the helper itself by its program id and the test never holds
  // that object. The values are therefore shared by all tests in the program and must be set
  // before each use.
  static inline std::function<std::int32_t(const std::string& path, Variant& error)> compact;
  static inline std::string path;  // the file the store compacts
  static inline double beforeBytes = 1.0, afterBytes = 1.0;  // the sizes the helper reports

  std::int32_t GetConnectedCount(const Variant& c, const std::string& computer) { return real_->GetConnectedCount(c, computer); }
  com::ComPtr<com::Collection> GetConnectedUserRoster(const Variant& c, const std::string& computer) {
    return real_->GetConnectedUserRoster(c, computer);
  }
  bool IsConnectionOpen(const Variant& c, const std::string& computer, std::int32_t process) {
    return real_->IsConnectionOpen(c, computer, process);
  }
  std::int32_t GetOtherConnectionCount(const Variant& c) { return real_->GetOtherConnectionCount(c); }
  void BackupDatabase(const Variant& c, const std::string& target) { real_->BackupDatabase(c, target); }
  // Stands in for the compaction: `target` is ignored and the function works on the static `path`.
  // The sizes are filled in even when it fails. The answer is 0 for success; another number is a
  // failure, with `error` as its reason.
  std::int32_t Compact(const Variant& target, Variant& error, Variant& before, Variant& after) {
    before = Variant(beforeBytes);
    after = Variant(afterBytes);
    return compact(path, error);
  }
  const com::DispatchTable& Table() const override {
    using H = CompactingHelper;
    // The store reaches the helper's members by name through this table, so a member the store
    // uses has to be listed here too, or replacing the helper would break more than the
    // compaction.
    static const auto table = com::DispatchTable::Build<H>("AccessDatabase")
                                  .Method("GetConnectedCount", &H::GetConnectedCount)
                                  .Method("GetConnectedUserRoster", &H::GetConnectedUserRoster)
                                  .Method("IsConnectionOpen", &H::IsConnectionOpen)
                                  .Method("GetOtherConnectionCount", &H::GetOtherConnectionCount)
                                  .Method("BackupDatabase", &H::BackupDatabase)
                                  .Method("Compact", &H::Compact)
                                  .Done();
    return table;
  }

 private:
  // Questions about who is connected and the temporary backup go to the real object, so the
  // store's checks before and around a replaced compaction still act on the real file.
  com::ComPtr<ado::AccessDatabase> real_ = com::MakeObject<ado::AccessDatabase>();
};

class CompactTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // The name the store itself gives its permanent backup: the database's file name without the
    // extension, then the suffix. "Org Data.bds" becomes "Org Data~database~compact.bbf".
    archive = (dir / "Org Data~database~compact.bbf").string();
  }
  void TearDown() override {
    // Registration is global to the program. Doing this in the teardown puts the real class back
    // even when a test ends early at a failed ASSERT.
    ado::RegisterAdoClasses(com::ClassRegistry::Instance());  // the real helper again
    CompactingHelper::beforeBytes = CompactingHelper::afterBytes = 1.0;
    MaintenanceTest::TearDown();
  }
  // Takes effect for helpers created after this call, so it has to come before Compact. The class
  // is registered under the program id the store asks for, which makes it win over the real one.
  void ReplaceHelper(std::function<std::int32_t(const std::string&, Variant&)> compact) {
    CompactingHelper::compact = std::move(compact);
    CompactingHelper::path = path;
    com::ClassRegistry::Instance().RegisterClass<CompactingHelper>(JetDatabaseHelper::kProgId,
                                                                  com::MakeGuid("7C1F0B52-3D4E-4A8B-9E21-5B6A0C9D1EFF"));
  }
  std::string archive;
};

TEST_F(CompactTest, ShrinksTheFileRecordsTheMomentAndKeepsNoCopy) {
  store->Execute("DELETE FROM probe WHERE id > 0");
  for (int i = 1; i <= 50; ++i)
    store->Execute("INSERT INTO probe (id, note) VALUES (" + std::to_string(i) + ", '" + std::string(40, 'x') + "')");
  store->Execute("CREATE TABLE filler (t MEMO)");
  // About 200,000 characters, written and then dropped with the table, leave free pages in the
  // file. Without them there might be nothing to give back and the size comparison could not hold.
  for (int i = 0; i < 50; ++i) store->Execute("INSERT INTO filler (t) VALUES ('" + std::string(4000, 'f') + "')");
  store->Execute("DROP TABLE filler");
  double in = 0, out = 0;
  // The first argument asks for the permanent backup and the third skips the dialog; the two
  // pointers receive the sizes before and after.
  ASSERT_TRUE(store->Compact(true, false, true, &in, &out)) << LastError();
  EXPECT_LT(out, in);
  EXPECT_TRUE(store->IsConnected());
  EXPECT_FALSE(fs::exists(path + ".bak"));
  EXPECT_TRUE(fs::exists(archive));  // the permanent backup stays
  // The moment is recorded after a finished compaction alone; the failure tests check that this
  // row is absent.
  EXPECT_EQ(Count(*store, "SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName='last-compact'"), 1);
  EXPECT_TRUE(Usable(path));
}

TEST_F(CompactTest, EveryFailureLeavesAUsableDatabase) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool permanentBackup;
    const char* message;  // how the reported text begins
    bool copyKept;
    bool whole = false;  // the message is the whole text
  };
  // Declared outside the cases because an `arrange` opens it and the end of the round closes it.
  // It must stay open during Compact, since that is what causes the refusal.
  com::ComPtr<ado::Connection> other;
  const Case cases[] = {
      {"password under users and roles",
       [&] {
         store->Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('security', 'usersandroles')");
         store->Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_reserved', '1')");
       },
       false, "You cannot compact a database that has a database password.", false},
      {"another computer connected", [&] { other = OpenAsOtherComputer(path); }, false,
       "You may not compact the database while other users are connected. There is currently 1 other users", false},
      {"backup archive not written", [&] { fs::create_directories(archive + ".partial/x"); }, true,
       "The database was not compacted since it was not able to be backed up successfully. The backup error is: "
       "'The backup failed.",
       false},
      {"temporary copy not made", [&] { fs::create_directories(path + ".bak/x"); }, false,
       "The database was not compacted since a temporary backup file was not able to be created. The backup error is: ",
       false},
      {"compaction damages the file, the copy is put back",
       [&] {
         // Damages the file for real and then reports failure. The 50 rows counted afterwards can
         // only come from the temporary copy, so this case proves the restore and not just the
         // message.
         ReplaceHelper([](const std::string& file, Variant& error) {
           WriteFile(file, "garbage");
           error = Variant("disk full");
           return 1;
         });
       },
       false, "Compacting failed. disk full", false},
      {"compaction raises", [&] { ReplaceHelper([](const std::string&, Variant&) -> std::int32_t { com::Raise(5, "x", "boom"); }); },
       false, "Compacting failed. Unexpected error calling compact routine: boom", false},
      {"compaction fails without saying why",
       [&] { ReplaceHelper([](const std::string&, Variant&) { return 2; }); }, false, "Compacting failed. ", false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_THROW(store->Compact(c.permanentBackup, false, true), com::ComError);
    EXPECT_EQ(LastError().rfind(c.message, 0), 0u) << LastError();
    // Used where no reason is known: the text must end after "Compacting failed. " with nothing
    // made up behind it. The other cases check the beginning alone.
    if (c.whole) EXPECT_EQ(LastError(), c.message);
    // In the case where the temporary copy cannot be made, a folder stands under the copy's name.
    // Testing for a regular file keeps that folder from counting as a copy left behind.
    EXPECT_EQ(fs::exists(path + ".bak") && fs::is_regular_file(path + ".bak"), c.copyKept);
    // A failed compaction must leave the store connected without the caller's help; the counts
    // below run over that connection.
    EXPECT_TRUE(store->IsConnected());
    EXPECT_EQ(Count(*store, "SELECT COUNT(*) FROM probe"), 50);
    EXPECT_EQ(Count(*store, "SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName='last-compact'"), 0);
    // undo the arrangement
    store->Execute("DELETE FROM INTERNAL_settings WHERE settingName IN ('security', 'db_reserved')");
    if (other) other->Close();
    other = nullptr;
    fs::remove_all(archive + ".partial");
    fs::remove_all(path + ".bak");
    // Puts the real helper back, so that a replaced compaction does not reach into the following
    // case.
    ado::RegisterAdoClasses(com::ClassRegistry::Instance());
  }
}

// The helper reports bytes; the caller gets megabytes to two decimals.
TEST_F(CompactTest, TheSizesAreReportedInMegabytes) {
  struct Case { double beforeBytes, afterBytes, in, out; };
  // One megabyte is 1048576 bytes: 5242880 gives 5, 1572864 gives 1.5, and 1.234 megabytes come
  // out as 1.23.
  const Case cases[] = {{5242880, 3145728, 5, 3}, {1572864, 1048576 * 1.234, 1.5, 1.23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beforeBytes);
    CompactingHelper::beforeBytes = c.beforeBytes;
    CompactingHelper::afterBytes = c.afterBytes;
    // Succeeds without touching the file, so the reported sizes come from the two static values
    // and not from the real file.
    ReplaceHelper([](const std::string&, Variant&) { return 0; });
    double in = 0, out = 0;
    ASSERT_TRUE(store->Compact(false, false, true, &in, &out)) << LastError();
    EXPECT_DOUBLE_EQ(in, c.in);
    EXPECT_DOUBLE_EQ(out, c.out);
  }
}

// A backup the user declines in its own question (file storage on, its folder gone) answers
// false without an error: the compaction stops with the first sentence alone.
TEST_F(CompactTest, ABackupTheUserDeclinesStopsWithTheFirstSentenceOnly) {
  store->Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('file-storage-guid', 'G9')");
  // Skipping the compact dialog does not skip this question, which belongs to the backup. The
  // answer 7 declines it.
  app->shell->promptAnswers = {7};
  EXPECT_THROW(store->Compact(true, false, true), com::ComError);
  EXPECT_EQ(app->shell->prompts.back().title, "Backup Without File Storage");
  // Where the backup raised an error, the text goes on with "The backup error is:"; here there was
  // none, so that sentence is left out.
  EXPECT_EQ(LastError(), "The database was not compacted since it was not able to be backed up successfully. ");
  EXPECT_EQ(Count(*store, "SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName='last-compact'"), 0);
  EXPECT_TRUE(store->IsConnected());
}

// Two programs of this computer keep connecting and committing while the store compacts again
// and again: each compaction either runs with the file to itself or is refused, and every
// commit a program was told had succeeded is in the file afterwards.
TEST_F(CompactTest, CompactingWhileOtherProgramsCommitLosesNothing) {
  store->Execute("CREATE TABLE commits (id LONG PRIMARY KEY)");
  int compacted = 0, refused = 0;
  auto answers = testing_support::RunContenders(
      2,
      [&](int index) {
        // Raised only after an insert has returned, so it counts the commits the program was told
        // about. An insert that raised would not be counted and would not be hidden either.
        int acknowledged = 0;
        for (int round = 0; round < 60; ++round) {
          com::ComPtr<ado::Connection> c = com::MakeObject<ado::Connection>();
          try {
            // Only the opening may fail, and such a round is skipped. Once a connection is open
            // its inserts have to succeed, because no compaction may start while another program
            // has the file.
            c->Open(Variant(ConnectionManagerJet::ConnectionString(path, false)), Variant(""), Variant(""),
                    com::Missing());
          } catch (const com::ComError&) {
            ::usleep(2000);  // held for a compaction
            continue;
          }
          Variant affected;
          for (int k = 0; k < 5; ++k) {
            // Each program has its own range of ids: the first starts at 1, the second at 100001.
            // With at most 60 rounds of 5 inserts, 300 in all, the ranges never meet and no key is
            // used twice.
            c->Execute("INSERT INTO commits (id) VALUES (" + std::to_string(index * 100000 + acknowledged + 1) + ")",
                       affected, com::Missing());
            ++acknowledged;
          }
          c->Close();
        }
        return std::to_string(acknowledged);
      },
      [&] {
        for (int i = 0; i < 20; ++i) {
          try {
            // Compact can turn a request down by answering false or by raising; both count as
            // refused, so every turn raises exactly one of the two counters.
            store->Compact(false, false, true) ? ++compacted : ++refused;
          } catch (const com::ComError&) {
            ++refused;
          }
          ::usleep(3000);
        }
      });
  ASSERT_TRUE(store->IsConnected());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // The answers come back as texts. Anything but digits is no count but a contender that failed,
    // and the check stops here before such a text is turned into a number.
    ASSERT_EQ(answers[i].find_first_not_of("0123456789"), std::string::npos) << answers[i];
    std::string range = std::to_string(i * 100000) + " AND " + std::to_string(i * 100000 + 99999);
    // Counts one program's rows by its range, 0 to 99999 or 100000 to 199999. Fewer rows than
    // acknowledged would mean that a compaction replaced the file over a commit.
    EXPECT_EQ(Count(*store, "SELECT COUNT(*) FROM commits WHERE id BETWEEN " + range), std::stoi(answers[i]));
  }
  EXPECT_EQ(Count(*store, "SELECT COUNT(*) FROM probe"), 50);
  // How many compactions run and how many are refused depends on timing, so neither number is
  // checked alone.
  EXPECT_GT(compacted + refused, 0);
}

TEST_F(CompactTest, AFailedRestoreKeepsTheCopyAndNamesIt) {
  // Puts a folder with something in it under the database's name, so that restoring the copy fails
  // too. This is the one failure after which the temporary copy must not be deleted.
  ReplaceHelper([](const std::string& file, Variant& error) {
    fs::remove(file);
    fs::create_directories(file + "/in-the-way");  // the file cannot be put back
    error = Variant("lost the file");
    return 1;
  });
  EXPECT_THROW(store->Compact(false, false, true), com::ComError);
  std::string copy = path + ".bak";
  EXPECT_EQ(LastError().rfind("The compacting failed and the database was not not able to be restored successfully. "
                              "The compact error is: 'lost the file' The restore error is: '",
                              0),
            0u)
      << LastError();
  // The message has to give the copy's full path, since the user must find the file and put it
  // back by hand.
  EXPECT_NE(LastError().find("The database backup is: " + copy + "."), std::string::npos);
  EXPECT_TRUE(Usable(copy));  // the one intact copy is still there
}

// ---- the document's maintenance members ----

class DocumentMaintenanceTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // The base fixture's store is let go so that the document is alone on the file; its connection
    // would otherwise be one more on the file that is to be compacted.
    store = nullptr;
    doc = com::MakeObject<DocumentProvider>();
    // Type 0 is a document in a Jet file; 1, used further down, is one on a server. The type is
    // set before Load and OpenDataStore, which work on the file that belongs to it.
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    doc->OpenDataStore();
  }
  // The document closed and the (unmarked) sample file in the program's Data folder, answered.
  fs::path InstallSample() {
    // Closed first, so that the file is copied while the document has no connection to it. The
    // document stays closed on return, and since copy_file refuses an existing target this can be
    // called once per test.
    doc->CloseDataStore();
    const fs::path installed = dir / "app" / "Data";
    app->appDir = (dir / "app").string();
    fs::create_directories(installed);
    fs::copy_file(path, installed / "BV-TR.bds");
    return installed;
  }
  com::ComPtr<DocumentProvider> doc;
};

// Backup and compaction ask a signed-in user and nothing more: no role, no right. The list of
// tables without a primary key asks no sign-in at all.
TEST_F(DocumentMaintenanceTest, BackupCompactionAndTheTableListAskNoRoleOrRight) {
  // The list of tables is handed out as an object from these utilities, so they must be there even
  // though this test looks at access and not at the list.
  app->providerHandler->utils = com::MakeObject<hostdouble::ProviderUtils>();
  app->security->allowed.clear();
  for (const std::int32_t role : {1, 2, 4}) {
    SCOPED_TRACE("role " + std::to_string(role));
    app->security->currentUser->role = role;
    // Removes the last round's archive. Otherwise the backup would ask about overwriting, and the
    // file's presence would not prove that this role's backup was written.
    fs::remove(dir / "org.bbf");
    Variant description;
    // Called by name as a page does it. Missing() leaves an optional argument out, and Ref() lets
    // the member write into `description`; given such a place, an error is written there and not
    // raised.
    Variant compacted = com::Call(doc, "Compact", false, false, true, com::Missing(), com::Missing(), com::Ref(description));
    EXPECT_TRUE(compacted.ToBool());
    EXPECT_EQ(description.ToString(), "");
    EXPECT_TRUE(com::Call(doc, "Backup", (dir / "org.bbf").string()).ToBool());
    EXPECT_TRUE(fs::exists(dir / "org.bbf"));
    EXPECT_NO_THROW(com::Call(doc, "GetTablesWithNoPrimaryKeys"));
  }

  app->security->hasSession = false;
  Variant description;
  Variant compacted = com::Call(doc, "Compact", false, false, true, com::Missing(), com::Missing(), com::Ref(description));
  EXPECT_TRUE(compacted.IsEmpty()) << "no value when the error went into errorDescription";
  EXPECT_EQ(description.ToString(), "Access denied. Make sure you are signed in.");
  // Backup is called without a place for the description, so the same refusal reaches the caller
  // as an exception.
  EXPECT_THROW(com::Call(doc, "Backup", (dir / "org.bbf").string()), com::ComError);
  EXPECT_EQ(LastError(), "Access denied. Make sure you are signed in.");
  EXPECT_NO_THROW(com::Call(doc, "GetTablesWithNoPrimaryKeys")) << "the table list asks no sign-in";
}

// Compacting while another user has the file open is refused before anything is written: the
// refusal comes back in the description the page shows, no backup is made and the file keeps
// its rows and stays open; the document counts that other connection.
TEST_F(DocumentMaintenanceTest, CompactWhileTheFileIsOpenElsewhereNamesTheRefusalAndLosesNothing) {
  auto other = OpenAsOtherComputer(path);
  const std::string before = com::Call(doc, "Setting", "dbname").ToDisplayString();
  Variant in, out, description;
  // The first argument asks for a permanent backup on purpose: its absence below shows that the
  // connections are checked before the backup is made.
  Variant compacted = com::Call(doc, "Compact", true, false, true, com::Ref(in), com::Ref(out), com::Ref(description), true);
  EXPECT_TRUE(compacted.IsEmpty());
  EXPECT_EQ(description.ToString(), "You may not compact the database while other users are connected. There is "
                                    "currently 1 other users connected to this database.");
  EXPECT_FALSE(fs::exists(dir / "Org Data~database~compact.bbf")) << "no backup for a compaction that did not run";
  EXPECT_FALSE(fs::exists(path + ".bak"));
  EXPECT_EQ(com::Call(doc, "Setting", "dbname").ToDisplayString(), before) << "the document is still open";
  // What a restore asks before it signs anybody out.
  EXPECT_EQ(doc->OtherConnections(), 1);
  other->Close();
  EXPECT_EQ(doc->OtherConnections(), 0);
}

TEST_F(DocumentMaintenanceTest, CompactReportsTheSizesAndRefreshesTheDocument) {
  Variant in, out;
  EXPECT_TRUE(com::Call(doc, "Compact", false, false, true, com::Ref(in), com::Ref(out), com::Missing(), true).ToBool());
  ASSERT_FALSE(app->shell->messageBoxes.empty());
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Compact database");
  // The box repeats the very values handed back through the two references, so the page and the
  // message cannot show different sizes.
  EXPECT_EQ(app->shell->messageBoxes.back().message, "Compacting has completed.\r\n\r\nOriginal size: " +
                                                         in.ToDisplayString() + " MB\r\nCompacted size: " +
                                                         out.ToDisplayString() + " MB");
  // A completed compaction makes the document refresh exactly once; a cancelled one leaves this at
  // 0, as the dialog's test checks.
  EXPECT_EQ(app->document->forceUpdates, 1);
}

// The core's compact dialog and the services object that hands it out.
class CompactDialog : public com::Object {
 public:
  // The three texts are what the store put into the dialog; the two flags are the user's choices,
  // set by the test beforehand. With both false, the default, the dialog acts as if it was
  // cancelled.
  std::string title, heading, backupPath;
  bool answer = false, backup = false;
  void SetTitle(const std::string& v) { title = v; }
  void SetHeading(const std::string& v) { heading = v; }
  void SetBackupPath(const std::string& v) { backupPath = v; }
  bool Create() const { return answer; }
  bool BackupDatabase() const { return backup; }
  const com::DispatchTable& Table() const override {
    using D = CompactDialog;
    static const auto t = com::DispatchTable::Build<D>("CompactDatabaseDialog")
                              .Put("Title", &D::SetTitle)
                              .Put("Heading", &D::SetHeading)
                              .Put("BackupPath", &D::SetBackupPath)
                              .Method("Create", &D::Create)
                              .Get("BackupDatabase", &D::BackupDatabase)
                              .Done();
    return t;
  }
};
class ProviderServices : public com::Object {
 public:
  // The same dialog is handed out on every request, so a test can set the answers before a
  // compaction and read the texts afterwards.
  com::ComPtr<CompactDialog> dialog = com::MakeObject<CompactDialog>();
  // The object acts as its own collection of dialogs, so the two lookups "Dialogs" and "NewDialog"
  // both end here. A key other than "compactdatabase" gets no dialog.
  com::ComPtr<ProviderServices> Dialogs() { return this; }
  com::ComPtr<CompactDialog> NewDialog(const std::string& key) { return key == "compactdatabase" ? dialog : nullptr; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ProviderServices>("ProviderServices")
                              .Get("Dialogs", &ProviderServices::Dialogs)
                              .Method("NewDialog", &ProviderServices::NewDialog)
                              .Done();
    return t;
  }
};

TEST_F(DocumentMaintenanceTest, TheDialogDecidesUnlessForced) {
  auto services = com::MakeObject<ProviderServices>();
  // The store finds the dialog through the module named "Provider", so this has to be registered
  // before a compaction that is not forced.
  app->modules->Register("Provider", services);
  std::string archive = (dir / "Org Data~database~compact.bbf").string();
  EXPECT_FALSE(com::Call(doc, "Compact", false, false, false).ToBool());  // cancelled
  EXPECT_EQ(services->dialog->title, "Compact Database");
  EXPECT_EQ(services->dialog->heading, "COMPACT THE DATABASE");
  EXPECT_EQ(services->dialog->backupPath, archive);
  EXPECT_EQ(app->document->forceUpdates, 0);
  // Now the user confirms and ticks the backup. The call below passes false for it, so the archive
  // can only come from the dialog's choice.
  services->dialog->answer = services->dialog->backup = true;
  EXPECT_TRUE(com::Call(doc, "Compact", false, false, false).ToBool());
  EXPECT_TRUE(fs::exists(archive));  // the user's choice replaced the caller's
}

// The archive the dialog proposes: the path without its file name's extension (from the name's
// last dot; a dot in a folder's name is no extension), then the suffix.
TEST_F(DocumentMaintenanceTest, TheProposedArchiveReplacesOnlyTheFileNamesExtension) {
  auto services = com::MakeObject<ProviderServices>();
  app->modules->Register("Provider", services);
  fs::create_directories(dir / "v1.2");
  const struct {
    fs::path file, archive;
  } cases[] = {{dir / "Copy.bds", dir / "Copy~database~compact.bbf"},
               {dir / "Copy.2026.bds", dir / "Copy.2026~database~compact.bbf"},
               {dir / "v1.2" / "Copy.bds", dir / "v1.2" / "Copy~database~compact.bbf"}};
  for (const auto& c : cases) {
    fs::copy_file(path, c.file, fs::copy_options::overwrite_existing);
    auto copy = com::MakeObject<DataStoreJet>();
    copy->Attach(c.file.string());
    // Cancelling still leaves the proposed path in the dialog, as it is filled in before the user
    // answers; no archive and no compaction are needed to check it.
    EXPECT_FALSE(copy->Compact(false, false, false)) << c.file;  // cancelled
    EXPECT_EQ(services->dialog->backupPath, c.archive.string());
  }
}

TEST_F(DocumentMaintenanceTest, TablesWithoutAPrimaryKeyOfTheModulesOnly) {
  auto utils = com::MakeObject<hostdouble::ProviderUtils>();
  app->providerHandler->utils = utils;
  // Two of these belong in the list. The others are left out for having a key, for a name outside
  // the modules' prefixes, and for being a view. "Volunteer_Loose" shows that the prefix is
  // matched without regard to case.
  for (const char* sql : {"CREATE TABLE donor_loose (a LONG)", "CREATE TABLE Volunteer_Loose (a LONG)",
                          "CREATE TABLE donor_keyed (a LONG PRIMARY KEY)", "CREATE TABLE other_loose (a LONG)",
                          "CREATE VIEW donor_view AS SELECT a FROM donor_loose"})
    com::Call(doc, "Execute", sql);
  auto list = com::Call(doc, "GetTablesWithNoPrimaryKeys");
  // The raw pointer looks into the object that `list` keeps alive, so `list` must stay in scope as
  // long as `items` is used.
  auto* items = dynamic_cast<hostdouble::ListItems*>(list.RawDispatch());
  ASSERT_TRUE(items);
  EXPECT_EQ(items->items.front()->Info("Table").ToString(), "Volunteer_Loose");
  EXPECT_EQ(items->keys, (std::vector<std::string>{"Volunteer_Loose", "donor_loose"}));  // the catalog's order
}

TEST_F(DocumentMaintenanceTest, SampleDatabaseMustBeMarkedUnlessRemote) {
  InstallSample();
  app->providerHandler->workingDirectory = (dir / "work").string();
  fs::create_directories(dir / "work");
  // The copy is made before the mark is checked, so a refused sample still leaves its file in the
  // working folder.
  EXPECT_THROW(com::Call(doc, "LoadSample"), com::ComError);
  EXPECT_EQ(LastError(), "This specified database is not a sample. Make sure you've selected the correct database.");
  EXPECT_TRUE(fs::exists(dir / "work" / "BV-TR.bds"));  // copied from the installed folder first

  // A remote installation skips the check of the mark, so the same unmarked file now loads. The
  // document then points at the working copy and not at the installed file.
  app->providerHandler->remoteInstallation = true;
  com::Call(doc, "LoadSample");
  EXPECT_EQ(app->preferences->identities->current->name, "Sample User");
  EXPECT_EQ(doc->GetPath(), (dir / "work" / "BV-TR.bds").string());
}

TEST_F(DocumentMaintenanceTest, ASampleInTheInstalledFolderItselfIsUsedWhereItLies) {
  const fs::path installed = InstallSample();
  // Source and target are the same folder here, so there is nothing to copy and the file must not
  // be copied onto itself or under a second name.
  app->providerHandler->workingDirectory = installed.string();
  app->providerHandler->remoteInstallation = true;
  com::Call(doc, "LoadSample");
  EXPECT_EQ(doc->GetPath(), (installed / "BV-TR.bds").string());
  int databases = 0;  // the one installed; beside it only the file's presence roster
  // Adds 1 for each file ending in .bds and 0 for the others, so files of other kinds beside the
  // database do not count.
  for (const auto& e : fs::directory_iterator(installed)) databases += e.path().extension() == ".bds";
  EXPECT_EQ(databases, 1);
}

TEST_F(DocumentMaintenanceTest, NoSampleForAServerDocument) {
  doc->SetDocumentType(1, true);
  com::Call(doc, "LoadSample");
  ASSERT_EQ(app->shell->messageBoxes.size(), 1u);
  EXPECT_EQ(app->shell->messageBoxes.back().message, "Not Implemented");
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Sample");
}

// ---- conversion of older preference storage ----

class ConversionTest : public DocumentMaintenanceTest {
 protected:
  void SetUp() override {
    DocumentMaintenanceTest::SetUp();
    identity = dir / "identity";
    app->preferences->identities->current->path = identity.string();
    // The document's id is needed before the file is written, because the section for this
    // database is named after it. Connecting does not convert anything yet; the first access to a
    // preference does.
    com::Call(doc, "Connect");
    auto id = doc->id();
    // Each line stands for one rule: a value with a second "=", a setting that stays in the
    // identity, one without a value, a line that is no setting, a section left out, this
    // database's own section, and one of another database.
    WriteFile(identity / "identity.ini",
              "[General]\nlanguage=en=GB\nfolder=/keep\nnovalue=\njunk\n[provider]\nlast=1\n[" + id +
                  ".donor]\nview=cards\nbackup-database-path=/b\n[other-db.donor]\nview=list\n");
    // The text "<r/>" in two bytes per character, 8 bytes in all. The length has to be given,
    // since the string would otherwise end at the first null byte, right after "<".
    WriteFile(identity / "reports-settings-Monthly.dat", std::string("<\0r\0/\0>\0", 8));  // as the host writes text
    WriteFile(identity / "notes.dat", "n");
    com::Call(doc, "Execute", "INSERT INTO INTERNAL_users_data (userId, [key], [value]) VALUES (7, 'LastView', 'grid')");
    // Already in the newer form for blobs, so the conversion must pass it over; 'LastView' above
    // is an old row that has to move.
    com::Call(doc, "Execute", "INSERT INTO INTERNAL_users_data (userId, [key], [value]) VALUES (7, 'pblob-x-y', 'blob')");
  }
  // Reads through the document, and the first such call in a test runs the conversion. Anything
  // that needs the state before it has to be read earlier.
  Variant Pref(const std::string& category, const std::string& name) {
    return com::Get(doc, "Preferences", category, name, com::Missing());
  }
  // Reads the identity's own store directly and starts no conversion. It does not look into
  // identity.ini, so an empty Variant means that nothing was written for the name, while "" means
  // that it was cleared.
  Variant Host(const std::string& category, const std::string& name) {
    return app->preferences->GetValue(category, name, com::Missing());
  }
  fs::path identity;
};

TEST_F(ConversionTest, OlderStorageMovesIntoTheDatabaseOnce) {
  EXPECT_EQ(Pref("userdata", "lastview").ToString(), "grid");
  EXPECT_EQ(Pref("general", "language").ToString(), "en=GB");  // everything after the first "="
  EXPECT_EQ(Pref("donor", "view").ToString(), "cards");        // this database's section
  EXPECT_EQ(Pref("other-db.donor", "view").ToString(), "list");
  EXPECT_TRUE(Pref("general", "folder").IsEmpty());  // stays in the identity
  EXPECT_TRUE(Pref("general", "novalue").IsEmpty());
  EXPECT_TRUE(Pref("provider", "last").IsEmpty());
  EXPECT_EQ(Host("General", "language").ToString(), "");  // cleared in the identity
  EXPECT_TRUE(Host("General", "folder").IsEmpty());        // never touched
  EXPECT_TRUE(Host("General", "novalue").IsEmpty());       // not converted, so not cleared either
  EXPECT_EQ(com::Get(doc, "PreferencesBlob", "reports-settings", "monthly").ToString(), "<r/>");
  EXPECT_FALSE(fs::exists(identity / "reports-settings-Monthly.dat"));
  EXPECT_TRUE(fs::exists(identity / "notes.dat"));
  auto rows = com::Call(doc, "GetDataSet", "SELECT [key] FROM INTERNAL_users_data WHERE userId=7 ORDER BY [key]");
  std::vector<std::string> keys;
  for (; !com::Get(rows, "EOF").ToBool(); com::Call(rows, "MoveNext")) keys.push_back(com::Get(rows, "Fields", 0).ToString());
  // The old 'LastView' row is gone, its value now being part of the one 'preferences' row. The
  // .dat file has become a row whose key is its name in lower case.
  EXPECT_EQ(keys, (std::vector<std::string>{"pblob-reports-settings-monthly", "pblob-x-y", "preferences"}));
  EXPECT_FALSE(Host("identity-conversion", "datetime").IsEmpty());
  std::vector<std::string> traced;
  for (const auto& t : app->shell->traces)
    if (t.filter == "Preference Conversion") traced.push_back(t.message);
  // The traces also give the order: first the user's old rows, then the settings as they stand in
  // the file, then the blobs. What is left out, such as the backup path, does not appear.
  EXPECT_EQ(traced, (std::vector<std::string>{"Starting...", "userdata, LastView", "general, language", "donor, view",
                                              "other-db.donor, view", "blob - reports-settings, Monthly"}));
}

TEST_F(ConversionTest, AUserWithADocumentConvertsNothingButTheIdentityIsMarked) {
  // A stored document, even an empty one, says that this user was converted before. So the old row
  // and the blob file stay where they are.
  com::Call(doc, "Execute", "INSERT INTO INTERNAL_users_data (userId, [key], [value]) VALUES (7, 'preferences', '<prefs/>')");
  EXPECT_TRUE(Pref("userdata", "lastview").IsEmpty());
  EXPECT_TRUE(fs::exists(identity / "reports-settings-Monthly.dat"));
  EXPECT_FALSE(Host("identity-conversion", "datetime").IsEmpty());
}

// An identity another user already converted gives up nothing more: only this user's old rows
// move, and the identity's settings, blob files and mark stay as they were.
TEST_F(ConversionTest, AMarkedIdentityLeavesItsSettingsAndFilesAndOnlyTheRowsMove) {
  // The mark has to be there before the first access, as that access decides what is converted.
  app->preferences->PutValue("identity-conversion", "datetime", Variant("1/2/2026 10:00:00 AM"));
  EXPECT_EQ(Pref("userdata", "lastview").ToString(), "grid");
  EXPECT_TRUE(Pref("general", "language").IsEmpty());
  EXPECT_TRUE(Host("General", "language").IsEmpty()) << "not cleared";
  EXPECT_EQ(com::Get(doc, "PreferencesBlob", "reports-settings", "monthly").ToDisplayString(), "");
  EXPECT_TRUE(fs::exists(identity / "reports-settings-Monthly.dat"));
  EXPECT_EQ(Host("identity-conversion", "datetime").ToString(), "1/2/2026 10:00:00 AM");
}

// A reset leaves the blobs alone; the empty document it stores converts nothing, while a
// re-initialisation leaves the row blank so that the next access converts the older rows again.
TEST_F(ConversionTest, OnlyAReInitialisingResetConvertsAgain) {
  EXPECT_EQ(Pref("userdata", "lastview").ToString(), "grid");
  com::Call(doc, "Execute", "INSERT INTO INTERNAL_users_data (userId, [key], [value]) VALUES (7, 'LastView', 'again')");
  // Reads the raw row without going through the preferences, so it starts no conversion. It must
  // be called before Pref() in the loop, which would fill a blank row again.
  auto stored = [&] {
    auto rows = com::Call(doc, "GetDataSet", "SELECT [value] FROM INTERNAL_users_data WHERE userId=7 AND [key]='preferences'");
    return com::Get(rows, "Fields", 0).ToDisplayString();
  };
  struct Case {
    bool reInitialize;
    const char* stored;
    // The order of the cases matters: the old row 'again' has to survive the plain reset
    // unconverted, so that the second case still finds it.
    const char* lastView;
  } cases[] = {{false, "<prefs/>", ""}, {true, "", "again"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reInitialize);
    com::Call(doc, "ResetPreferences", c.reInitialize);
    EXPECT_EQ(stored(), c.stored);
    EXPECT_EQ(Pref("userdata", "lastview").ToDisplayString(), c.lastView);
    EXPECT_EQ(com::Get(doc, "PreferencesBlob", "x", "y").ToString(), "blob");
  }
}

TEST_F(ConversionTest, AnAbandonedConversionLosesNothingAndRunsAgain) {
  // The store fails once the old rows have been read, before the document holding them is
  // stored; the empty document was stored before the rows were read.
  std::string storedFirst;
  app->shell->onDoEvents = [this, &storedFirst] {
    // Waits for the trace of the old row, the moment when the row has been read but the document
    // holding it has not been stored. Failing here is what would lose the setting if the row had
    // already been deleted.
    if (!app->shell->traces.empty() && app->shell->traces.back().message == "userdata, LastView") {
      app->shell->onDoEvents = nullptr;
      auto rows = com::Call(doc, "GetDataSet", "SELECT [value] FROM INTERNAL_users_data WHERE userId=7 AND [key]='preferences'");
      storedFirst = com::Get(rows, "EOF").ToBool() ? "no row" : com::Get(rows, "Fields", 0).ToDisplayString();
      throw com::ComError(com::E_FAIL, "Test", "disk unplugged");
    }
  };
  EXPECT_THROW(Pref("userdata", "lastview"), com::ComError);
  // Together these two say that a row existed at the time of the failure and was not blank: the
  // empty document had been stored first.
  EXPECT_NE(storedFirst, "no row");
  EXPECT_NE(storedFirst, "");
  EXPECT_EQ(LastError(), "There was an error converting settings, aborted: disk unplugged");
  app->shell->onDoEvents = nullptr;
  EXPECT_TRUE(Host("identity-conversion", "datetime").IsEmpty());
  // The stored empty document would normally mean "already converted". After a failure it must not
  // count as such, or the old row would never be read again.
  EXPECT_EQ(Pref("userdata", "lastview").ToString(), "grid");  // the old row was still there
}

// ---- the Jet helper object ----

TEST_F(MaintenanceTest, HelperAnswersWhoElseHasTheFileOpen) {
  JetDatabaseHelper helper;
  auto connection = store->Manager()->GetConnection();
  std::string own = RecordLockJet::OwnComputerName();
  // The count is about others: the connection that is asked through is left out, though it is open
  // under this very name.
  EXPECT_EQ(helper.GetConnectedCount(connection, own), 0);
  EXPECT_FALSE(helper.IsConnectionOpen(connection, own, 0));  // this connection does not count
  auto other = OpenAsOtherComputer(path);
  EXPECT_EQ(helper.GetConnectedCount(connection, own), 1);
  EXPECT_EQ(helper.GetConnectedUserRoster(connection, own)->Item(1).ToString(), "PC-OTHER");
  // Computer names are compared without regard to case, and process 0 stands for any process of
  // that computer.
  EXPECT_TRUE(helper.IsConnectionOpen(connection, "pc-other", 0));
  // The other connection was opened by this same process under another computer's name, so its
  // process id is this one's. One number higher must not match.
  EXPECT_TRUE(helper.IsConnectionOpen(connection, "PC-OTHER", static_cast<std::int32_t>(::getpid())));
  EXPECT_FALSE(helper.IsConnectionOpen(connection, "PC-OTHER", static_cast<std::int32_t>(::getpid()) + 1));
  other->Close();
  EXPECT_EQ(helper.GetConnectedCount(connection, own), 0);
}

// ---- the check-up's readings ----

// A sound file has no findings and no free space; what a dropped table leaves behind is counted
// until compacting gives it back; a page of an index written over is found, with the rest of
// the file still read.
TEST_F(DocumentMaintenanceTest, TheCheckUpReadsFindingsAndFreeSpaceOfTheFile) {
  EXPECT_EQ(doc->CheckIntegrity(), "");
  EXPECT_EQ(doc->FreeSpace(), 0);
  com::Call(doc, "Execute", std::string("CREATE TABLE filler (t MEMO)"));
  for (int i = 0; i < 300; ++i)
    com::Call(doc, "Execute", "INSERT INTO filler (t) VALUES ('" + std::string(4000, 'f') + "')");
  com::Call(doc, "Execute", std::string("DROP TABLE filler"));
  // 300 rows of 4000 characters are 1,200,000 bytes, about 1.14 megabytes, plus what the pages
  // need around them. The result is in megabytes, and the bounds leave room for that extra.
  const double free = doc->FreeSpace();
  EXPECT_GT(free, 1.0);
  EXPECT_LT(free, 2.0);
  EXPECT_EQ(doc->CheckIntegrity(), "");
  // Compacting is what gives the pages back; the drop alone left them in the file, where the
  // integrity check rightly finds nothing wrong.
  ASSERT_TRUE(com::Call(doc, "Compact", false, false, true).ToBool());
  EXPECT_EQ(doc->FreeSpace(), 0);
}

TEST_F(MaintenanceTest, AnIndexWrittenOverIsFoundByTheIntegrityCheck) {
  store->Execute("CREATE INDEX probe_note ON probe (note)");
  // SQLite's catalog names the page where the index begins. The condition on its text picks the
  // index on `note` and passes over other indexes of the table.
  auto rs = store->Query("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'probe' AND sql LIKE '%note%'");
  const std::int64_t page = rs->Value(0).ToInt32();
  rs->Close();
  auto sizeRows = store->Query("PRAGMA page_size");
  const std::int64_t pageSize = sizeRows->Value(0).ToInt32();
  sizeRows->Close();
  // The file is changed underneath SQLite, so the store lets go of it first; pages it had already
  // read could otherwise hide the damage.
  store->Disconnect();
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers its pages from 1, so page p begins at (p - 1) times the page size: page 5 of
    // 4096 bytes begins at 16384. The 8 bytes skipped keep the start of the page's header, and the
    // noise falls on what follows it.
    file.seekp((page - 1) * pageSize + 8);
    const std::string noise(200, '\x5a');
    file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
  }
  store->Connect();
  const auto findings = store->IntegrityFindings();
  ASSERT_FALSE(findings.empty());
  std::string all;
  for (const auto& f : findings) all += f + "\n";
  // The space after the number keeps page 1 from being found in "page 12". The text also shows
  // which page is damaged, not merely that something is.
  EXPECT_NE(all.find("page " + std::to_string(page) + " "), std::string::npos) << all;
  // The argument limits how many findings are collected, so a badly damaged file can be checked
  // without an endless list.
  EXPECT_LE(store->IntegrityFindings(1).size(), 1u);
}

}  // namespace
}  // namespace benivo::testds
