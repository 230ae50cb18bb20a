// The Jet data store and its connection manager: validation of candidate files, open and
// close, the database identity, the settings the store reads, transactions at each nesting
// level, and a failed statement inside a transaction leaving that transaction intact.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/constants.h"
#include "com/error.h"
#include "com/late.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DataStoreJet.h"
#include "datastore/SigninChecks.h"
#include "store_fixture.h"
#include "testing/contenders.h"
#include "testing/slot_order.h"

namespace benivo::testds {
namespace {

com::ComPtr<DataStoreJet> OpenStore(const std::string& path) {
  auto store = com::MakeObject<DataStoreJet>();
  store->Attach(path);
  return store;
}

com::ComPtr<ado::Recordset> AsRecordset(const com::Variant& v) {
  return com::ComPtr<ado::Recordset>(static_cast<ado::Recordset*>(v.ToDispatch().get()));
}

std::int32_t ProbeRows(DataStoreJet& store) {
  auto rs = store.Query("SELECT COUNT(*) FROM probe");
  auto n = rs->Value(0).ToInt32();
  rs->Close();
  return n;
}

TEST_F(StoreTest, ValidationNamesWhatIsWrongWithTheFile) {
  std::string notDb = (dir / "notes.bds").string(), noSettings = (dir / "empty.bds").string();
  std::ofstream(notDb) << "just some text, not a database";
  {
    auto catalog = com::MakeObject<ado::Catalog>();
    catalog->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + noSettings + "\";")->Close();
  }
  struct Case { std::string path; std::string message; };
  const Case cases[] = {
      {path, ""},
      {(dir / "org.mdb").string(), "This file is not a valid Benivo database. The file extension .bds is expected."},
      {(dir / "gone.bds").string(), "The database file cannot be opened for one of the following reasons:<br>1."},
      {notDb, "This file is not a valid Benivo database. Make sure you select the correct database."},
      {noSettings, "This Benivo database appears to be corrupt. Make sure you select the correct database."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto store = OpenStore(c.path);
    std::string msg;
    EXPECT_EQ(store->IsValid(&msg), c.message.empty());
    EXPECT_EQ(msg.substr(0, c.message.size()), c.message);
    if (!c.message.empty()) {
      EXPECT_THROW(store->Validate(), com::ComError);
      EXPECT_EQ(app->shell->errors.back().code, 1717);
      EXPECT_THROW(store->Connect(), com::ComError);
      EXPECT_EQ(app->shell->errors.back().message, c.message.size() > 60 ? msg : c.message);
    }
  }
}

TEST_F(StoreTest, OpensReadsSettingsAndCloses) {
  auto store = OpenStore(path);
  ASSERT_TRUE(store->IsValid());
  EXPECT_FALSE(store->IsConnected());
  EXPECT_EQ(store->Name(), "Friends of the Park");  // connects on demand
  EXPECT_TRUE(store->IsConnected());
  EXPECT_EQ(store->Path(), path);  // kept as given, capitals and all
  EXPECT_FALSE(store->IsSample());
  EXPECT_FALSE(store->IsNew());
  store->MarkAsNew();
  EXPECT_TRUE(store->IsNew());
  store->MarkAsNotNew();
  EXPECT_FALSE(store->IsNew());
  store->SetName("Park Friends");
  std::string id = store->id();
  EXPECT_EQ(id.size(), 32u);
  store->Disconnect();
  EXPECT_FALSE(store->IsConnected());

  auto again = OpenStore(path);
  EXPECT_EQ(again->Name(), "Park Friends");
  EXPECT_EQ(again->id(), id);  // the identity made at the first open stays
  EXPECT_FALSE(again->Locked());
}

// Callers holding only the store's dispatch reach its whole common face, with the optional
// arguments left out and the message passed back.
TEST_F(StoreTest, TheCommonMembersAnswerByName) {
  auto store = OpenStore(path);
  for (const char* member : {"IsValid", "Validate", "Connect", "Disconnect", "IsConnected", "Query",
                             "QueryDisconnected", "Execute", "IsSample", "Path", "id", "Name", "SecurityModel",
                             "Usernames", "UserHint", "IsNew", "MarkAsNotNew", "Locked", "ConnectedUserCount",
                             "AddUser", "DeleteUser"})
    EXPECT_TRUE(com::HasMember(store.get(), member)) << member;

  // A disconnected query does not connect the store for itself.
  EXPECT_THROW(com::Call(store, "QueryDisconnected", "SELECT note FROM probe"), com::ComError);
  EXPECT_FALSE(com::Call(store, "IsConnected").ToBool());
  com::Call(store, "Connect");
  EXPECT_TRUE(com::Call(store, "IsConnected").ToBool());
  com::Call(store, "Execute", "INSERT INTO probe (id, note) VALUES (1, 'a')");
  com::Variant location;  // an empty variable stays empty on a file
  auto rs = AsRecordset(
      com::Call(store, "Query", "SELECT COUNT(*) FROM probe", com::Missing(), com::Missing(), com::Ref(location)));
  EXPECT_EQ(rs->Value(0).ToInt32(), 1);
  EXPECT_EQ(rs->CursorLocation(), 2);
  EXPECT_TRUE(location.IsEmpty());
  rs->Close();
  auto cut = AsRecordset(com::Call(store, "QueryDisconnected", "SELECT note FROM probe"));
  EXPECT_EQ(cut->Value(0).ToString(), "a");
  EXPECT_EQ(com::Call(store, "Name").ToString(), "Friends of the Park");

  auto gone = OpenStore((dir / "gone.bds").string());
  com::Variant message;
  EXPECT_FALSE(com::Call(gone, "IsValid", com::Ref(message)).ToBool());
  EXPECT_EQ(message.ToString().substr(0, 40), "The database file cannot be opened for o");
  EXPECT_FALSE(com::Call(gone, "IsValid").ToBool());
}

// The store traces its life under "DataStore": attaching and the verdict, connecting once
// (a second Connect does nothing), disconnecting.
TEST_F(StoreTest, TracesEachStepOnce) {
  auto traced = [&] { return TakeStoreTraces(); };
  app->shell->traces.clear();
  auto store = OpenStore(path);
  EXPECT_EQ(traced(), (std::vector<std::string>{"Attaching to datastore: " + path, "Validation successful: " + path}));
  store->Connect();
  store->Connect();
  EXPECT_EQ(traced(), std::vector<std::string>{"Connecting to datastore: " + path});
  store->Disconnect();
  store->Disconnect();
  EXPECT_EQ(traced(), std::vector<std::string>{"Disconnecting from datastore: " + path});

  const std::string wrong = (dir / "org.mdb").string();
  OpenStore(wrong);
  EXPECT_EQ(traced(), (std::vector<std::string>{
                          "Attaching to datastore: " + wrong,
                          "Validation failed: This file is not a valid Benivo database. The file extension .bds is "
                          "expected., " + wrong}));
}

// One sign-in checks its file once: while it is under way the later attaches of a file found
// valid take that finding (and say so), a file found wanting is probed at each attach, and a
// nested scope's end forgets nothing. Once the sign-in is over the next attach probes the file
// again and finds what it is now.
TEST_F(StoreTest, ASigninChecksItsFileOnceAndTheNextSigninAfresh) {
  auto traced = [&] { return TakeStoreTraces(); };
  const std::string wrong = (dir / "org.mdb").string();
  const std::string refused = "Validation failed: This file is not a valid Benivo database. The file extension .bds "
                              "is expected., " + wrong;
  app->shell->traces.clear();
  {
    const datastore::SigninChecks signin;
    EXPECT_TRUE(OpenStore(path)->IsValid());
    { const datastore::SigninChecks nested; }
    EXPECT_TRUE(OpenStore(path)->IsValid());
    EXPECT_FALSE(OpenStore(wrong)->IsValid());
    EXPECT_FALSE(OpenStore(wrong)->IsValid());
    EXPECT_EQ(traced(), (std::vector<std::string>{"Attaching to datastore: " + path, "Validation successful: " + path,
                                                  "Attaching to datastore: " + path,
                                                  "Found valid earlier in this sign-in: " + path,
                                                  "Attaching to datastore: " + wrong, refused,
                                                  "Attaching to datastore: " + wrong, refused}));
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a database any more";
  std::string why;
  EXPECT_FALSE(OpenStore(path)->IsValid(&why));
  EXPECT_EQ(why, "This file is not a valid Benivo database. Make sure you select the correct database.");
}

// Validation only reads: a file the store refuses is left byte for byte as it was, and no
// journal or log companion appears beside it.
TEST_F(StoreTest, ValidationLeavesARefusedFileByteIdentical) {
  auto bytes = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::string empty = (dir / "empty.bds").string(), foreign = (dir / "foreign.bds").string(),
              damaged = (dir / "damaged.bds").string(), indexDamaged = (dir / "index.bds").string(),
              midFile = (dir / "mid-file.bds").string();
  std::ofstream(empty, std::ios::binary).flush();
  {
    auto catalog = com::MakeObject<ado::Catalog>();
    auto c = catalog->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + foreign + "\";");
    com::Variant affected;
    c->Execute("CREATE TABLE inventory (sku TEXT(20), qty LONG)", affected, com::Missing());
    c->Execute("INSERT INTO inventory (sku, qty) VALUES ('A-1', 3)", affected, com::Missing());
    c->Close();
  }
  {
    auto store = OpenStore(path);
    for (int i = 0; i < 200; ++i)
      store->Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('k" + std::to_string(i) + "', '" +
                     std::string(300, 'v') + "')");
    store->Disconnect();
    // The settings' key index alone damaged: its entry for the identity no longer names it, so
    // a lookup by key finds no identity while every row still reads.
    auto rs = store->Query("SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_INTERNAL_settings_1'");
    const std::size_t root = static_cast<std::size_t>(rs->Value(0).ToInt32());
    rs->Close();
    store->Disconnect();
    std::string image = bytes(path);
    std::string index = image;
    const std::size_t from = (root - 1) * 4096, at = index.find("db_guid", from);
    ASSERT_LT(at, from + 4096);
    index[at + 6] = 'X';
    std::ofstream(indexDamaged, std::ios::binary) << index;
    for (std::size_t at = 4096; at + 64 < image.size(); at += 512) image.replace(at, 64, 64, '\x5a');
    std::ofstream(damaged, std::ios::binary) << image;
  }
  {
    // Pages of a table in the middle of the file overwritten, the settings sound: every check of
    // the settings passes, and the first read of those rows would fail as "malformed".
    std::filesystem::copy_file(path, midFile);
    auto store = OpenStore(midFile);
    for (int i = 0; i < 60; ++i)
      store->Execute("INSERT INTO probe (id, note, picture) VALUES (" + std::to_string(i) + ", 'row', randomblob(3000))");
    store->Disconnect();
    std::string image = bytes(midFile);
    const std::size_t page = image.size() / 4096 * 3 / 4;
    image.replace(page * 4096, 4096, 4096, '\x5a');
    std::ofstream(midFile, std::ios::binary | std::ios::trunc) << image;
  }
  for (const std::string& file : {empty, foreign, damaged, indexDamaged, midFile}) {
    SCOPED_TRACE(file);
    std::string before = bytes(file);
    auto store = OpenStore(file);
    std::string message;
    EXPECT_FALSE(store->IsValid(&message));
    if (file == damaged || file == indexDamaged || file == midFile)
      EXPECT_NE(message.find("appears to be corrupt"), std::string::npos) << message;
    EXPECT_THROW(store->Connect(), com::ComError);
    store = nullptr;
    EXPECT_TRUE(bytes(file) == before) << "the file was written to";
    for (const char* companion : {"-journal", "-wal", "-shm", ".presence"})
      EXPECT_FALSE(std::filesystem::exists(file + companion)) << companion;
  }
}

// The rosters that programs which ended left beside files the store refuses go at the next
// start; those of a sound database, of a file somebody has open and of other files stay.
TEST_F(StoreTest, RostersLeftBesideRefusedFilesGoAndTheOthersStay) {
  auto made = [&](const char* name) { return (dir / name).string(); };
  const std::string foreign = made("foreign.bds"), held = made("held.bds"), other = made("scratch.db"),
                    empty = made("empty.bds"), text = made("notes.bds"), gone = made("gone.bds");
  for (const std::string& file : {foreign, held, other}) {
    auto catalog = com::MakeObject<ado::Catalog>();
    auto c = catalog->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + file + "\";");
    RunSql(*c, "CREATE TABLE inventory (sku TEXT(20), qty LONG)");
    c->Close();
  }
  std::ofstream(empty, std::ios::binary).flush();
  std::ofstream(text) << "just some text, not a database";
  // A program that opened the files and ended without closing them: its records stay in the rosters.
  if (pid_t child = fork(); child == 0) {
    std::vector<com::ComPtr<ado::Connection>> open;
    for (const std::string& file : {foreign, held, other, path}) {
      open.push_back(com::MakeObject<ado::Connection>());
      open.back()->Open(com::Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + file + "\";"), com::Variant(""),
                        com::Variant(""), com::Missing());
    }
    _exit(0);
  } else {
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The files SQLite cannot open never had a roster that stayed; ones left by earlier versions.
  for (const std::string& file : {empty, text, gone}) std::ofstream(file + ".presence").flush();
  auto keeper = com::MakeObject<ado::Connection>();
  keeper->Open(com::Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + held + "\";"), com::Variant(""),
               com::Variant(""), com::Missing());

  DataStoreJet::RemoveRefusedRosters(dir.string());

  struct Case { std::string file; bool stays; };
  const Case cases[] = {{foreign, false}, {empty, false}, {text, false}, {gone, false},
                        {path, true},     {held, true},   {other, true}};
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(c.file + ".presence"), c.stays) << c.file;
  EXPECT_TRUE(OpenStore(path)->IsValid());
  keeper->Close();
}

// A sound file another program holds busy while validation reads it (a writer committing, a
// program stopping mid-write) is opened once it is free, not called corrupt.
TEST_F(StoreTest, AFileBusyForAMomentPassesValidation) {
  OpenStore(path)->Disconnect();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    // SQLite's pending-lock byte: while another process holds it, no reader may begin.
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000;
    lock.l_len = 1;
    const bool held = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
    (void)!::write(ready[1], held ? "1" : "0", 1);
    ::usleep(1500 * 1000);
    ::_exit(0);
  }
  char held = '0';
  (void)!::read(ready[0], &held, 1);
  ASSERT_EQ(held, '1');
  auto store = OpenStore(path);
  std::string message;
  EXPECT_TRUE(store->IsValid(&message)) << message;
  int status = 0;
  ::waitpid(holder, &status, 0);
  // A program killed in the middle of a write leaves its journal behind, for the next
  // program that writes to roll back.
  const pid_t writer = ::fork();
  if (writer == 0) {
    testing_support::CloseInheritedDescriptors(-1, -1);
    auto mine = com::MakeObject<ado::Connection>();
    mine->Open(com::Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path + "\";"), com::Variant(""),
               com::Variant(""), com::Missing());
    mine->BeginTrans();
    com::Variant affected;
    for (int i = 0; i < 300; ++i)
      mine->Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('w" + std::to_string(i) + "', '" +
                        std::string(2000, 'w') + "')",
                    affected, com::Missing());
    ::kill(::getpid(), SIGKILL);
  }
  ::waitpid(writer, &status, 0);
  ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
  auto after = OpenStore(path);
  EXPECT_TRUE(after->IsValid(&message)) << message;
  after->Connect();
  EXPECT_EQ(ProbeRows(*after) >= 0, true);
}

// A file another process holds for itself (opened exclusively, or under the engine's exclusive
// lock) is tried again while it is held: released within the retries it passes; held through
// them it is "in use", never corrupt. The file is left as it was.
TEST_F(StoreTest, AFileHeldByAnotherProcessIsRetriedThenInUseNeverCorrupt) {
  OpenStore(path)->Disconnect();
  auto bytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  struct Case {
    const char* what;
    bool exclusiveOpen;  // else SQLite's exclusive lock: the pending, reserved and shared bytes
    int holdMs;
    bool valid;
  };
  const Case cases[] = {
      {"opened exclusively for a moment", true, 1500, true},
      {"locked exclusively for a moment", false, 1500, true},
      {"opened exclusively throughout", true, 8000, false},
      {"locked exclusively throughout", false, 8000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = bytes();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
      testing_support::CloseInheritedDescriptors(ready[1], -1);
      bool held = false;
      com::ComPtr<ado::Connection> mine;
      int fd = -1;
      if (c.exclusiveOpen) {
        try {
          mine = com::MakeObject<ado::Connection>();
          mine->Open(com::Variant("Provider=Microsoft.Jet.OLEDB.4.0;Mode=12;Data Source=\"" + path + "\";"),
                     com::Variant(""), com::Variant(""), com::Missing());
          held = true;
        } catch (const com::ComError&) {
        }
      } else {
        fd = ::open(path.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000000;
        lock.l_len = 512;
        held = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
      }
      (void)!::write(ready[1], held ? "1" : "0", 1);
      ::usleep(static_cast<useconds_t>(c.holdMs) * 1000);
      ::_exit(0);
    }
    ::close(ready[1]);
    char held = '0';
    (void)!::read(ready[0], &held, 1);
    ::close(ready[0]);
    ASSERT_EQ(held, '1');
    auto store = OpenStore(path);
    std::string message;
    EXPECT_EQ(store->IsValid(&message), c.valid) << message;
    if (!c.valid) EXPECT_EQ(message, DataStoreJet::kFileInUse);
    EXPECT_EQ(message.find("corrupt"), std::string::npos) << message;
    int status = 0;
    ::waitpid(holder, &status, 0);
    store = nullptr;
    EXPECT_TRUE(bytes() == before) << "the file was written to";
  }
}

// Four programs connect at once to a file that has no identity yet, round after round: all of
// them get the same one and none sees the other's insert fail.
TEST_F(StoreTest, FirstConnectionsRacingMakeOneIdentity) {
  auto store = OpenStore(path);
  for (int round = 0; round < 40; ++round) {
    store->Execute("DELETE FROM INTERNAL_settings WHERE settingName='db_guid'");
    store->Disconnect();
    auto ids = testing_support::RunContenders(4, [&](int) {
      auto mine = OpenStore(path);
      mine->Connect();
      return mine->id();
    });
    ASSERT_EQ(ids.size(), 4u);
    for (const auto& id : ids) ASSERT_EQ(id, ids[0]) << "round " << round;
    ASSERT_EQ(ids[0].size(), 32u) << ids[0];
    store->Connect();
    EXPECT_EQ(store->id(), ids[0]);
  }
}

TEST_F(StoreTest, PathKeysCompareButNeverOpen) {
  EXPECT_EQ(DataStoreJet::PathKey("C:/Data/Org.BDS"), "c:\\data\\org.bds");
  auto store = OpenStore(path);
  store->Connect();
  EXPECT_EQ(store->Manager()->Path(), path);
}

TEST_F(StoreTest, FixedNamesDropForbiddenCharacters) {
  struct Case { const char* display; const char* file; };
  const Case cases[] = {
      {"My Org: 2009", "my-org-2009.bds"}, {"  a", "--a.bds"}, {"", ".bds"},
      {"A|b<c>d?e*f;g/h\\i\"j", "abcdefghij.bds"}, {"Café Ünïon", "café-ünïon.bds"}, {"Ωλ", ".bds"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConnectionManagerJet::GetFixedName(c.display), c.file) << c.display;
}

TEST_F(StoreTest, ConnectionStringQuotesThePath) {
  EXPECT_EQ(ConnectionManagerJet::ConnectionString("/d/a;Mode=12.bds", false),
            "provider=microsoft.jet.oledb.4.0;data source=\"/d/a;Mode=12.bds\";Jet OLEDB:Database Password=\"\";");
  EXPECT_EQ(ConnectionManagerJet::ConnectionString("/d/say \"hi\".bds", true, "p;w"),
            "provider=microsoft.jet.oledb.4.0;data source=\"/d/say \"\"hi\"\".bds\";"
            "Jet OLEDB:Database Password=\"p;w\";Mode=12;");
}

// Callers that hold only the registered manager reach either manager's members by the same
// numbers, in the managers' member order.
TEST_F(StoreTest, TheManagersMembersAreInTheirOrder) {
  testing_support::ExpectOnlyMembers(com::MakeObject<ConnectionManagerJet>()->Table(),
                                     "GetConnection OpenConnection CloseConnection IsConnected VerifyOpenConnection "
                                     "GetDatabaseId CreateOpenConnection GetFixedName");
  testing_support::ExpectOnlyMembers(com::MakeObject<ConnectionManagerSQL>()->Table(),
                                     "IsAdminMode GetConnection OpenConnection CloseConnection IsConnected "
                                     "VerifyOpenConnection GetDatabaseId ConnectToAdminDatabase CreateOpenConnection "
                                     "GetFixedName");
}

// Each row names how many levels to open and at which level to roll back; rows inserted at
// and below that level vanish, rows of the outer levels stay once those commit.
TEST_F(StoreTest, RollbackUndoesOnlyItsOwnLevel) {
  struct Case { int levels; int rollbackAt; int rowsLeft; };
  const Case cases[] = {{1, 1, 0}, {2, 2, 1}, {2, 1, 0}, {3, 2, 1}, {3, 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + " levels, rollback at " + std::to_string(c.rollbackAt));
    auto store = OpenStore(path);
    store->Connect();
    store->Execute("DELETE FROM probe");
    auto m = store->Manager();
    for (int level = 1; level <= c.levels; ++level) {
      EXPECT_EQ(m->BeginTrans(), level);
      store->Execute("INSERT INTO probe (id, note) VALUES (" + std::to_string(level) + ", 'x')");
    }
    for (int level = c.levels; level >= 1; --level) {
      if (level >= c.rollbackAt) m->RollbackTrans();
      else m->CommitTrans();
      if (level == c.rollbackAt) {
        for (int outer = level - 1; outer >= 1; --outer) m->CommitTrans();
        break;
      }
    }
    EXPECT_EQ(m->TransactionLevel(), 0);
    EXPECT_EQ(ProbeRows(*store), c.rowsLeft);
    store->Disconnect();
  }
}

TEST_F(StoreTest, FailedQueryInsideTransactionIsNotRetried) {
  auto store = OpenStore(path);
  store->Connect();
  auto m = store->Manager();
  auto connection = m->GetConnection();
  m->BeginTrans();
  store->Execute("INSERT INTO probe (id, note) VALUES (1, 'kept')");
  EXPECT_THROW(store->Query("SELECT * FROM no_such_table"), com::ComError);
  ASSERT_FALSE(app->shell->errors.empty());
  EXPECT_EQ(app->shell->errors.back().message.rfind("Database connection error: ", 0), 0u);
  EXPECT_EQ(m->GetConnection(), connection);  // the connection was not closed and reopened
  EXPECT_EQ(m->TransactionLevel(), 1);
  EXPECT_EQ(ProbeRows(*store), 1);  // the row of the open transaction is still there
  m->RollbackTrans();
  EXPECT_EQ(ProbeRows(*store), 0);
}

TEST_F(StoreTest, FailedQueryOutsideTransactionReportsOnce) {
  auto store = OpenStore(path);
  store->Connect();
  auto connection = store->Manager()->GetConnection();
  EXPECT_THROW(store->Query("SELECT * FROM no_such_table"), com::ComError);
  EXPECT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(store->Manager()->GetConnection(), connection);
}

TEST_F(StoreTest, LostConnectionIsReopenedBeforeTheStatement) {
  auto store = OpenStore(path);
  store->Connect();
  store->Manager()->GetConnection()->Close();  // lost under the store
  EXPECT_EQ(ProbeRows(*store), 0);
  EXPECT_EQ(store->Manager()->GetConnection()->State(), ado::adStateOpen);
  EXPECT_TRUE(app->shell->errors.empty());
}

// A page that handles the stop gets each report back: the reopening gives up after a few
// attempts instead of holding the UI thread, and the statement fails.
TEST_F(StoreTest, AConnectionThatCannotBeRestoredFailsAfterAFewAttempts) {
  auto store = OpenStore(path);
  store->Connect();
  store->Manager()->GetConnection()->Close();
  std::filesystem::rename(path, path + ".away");
  app->shell->pageHandlesStop = true;
  // The user is asked whether to sign out: first no, then yes (the core signs out on the
  // FORCESIGNOUT report).
  for (const std::int32_t answer : {7, 6}) {
    app->shell->errors.clear();
    app->shell->promptAnswers = {answer};
    EXPECT_THROW(ProbeRows(*store), com::ComError);
    std::size_t lostReports = 0, signOuts = 0;
    for (const auto& e : app->shell->errors) {
      if (e.message.find("Database connection is unavailable") != std::string::npos) ++lostReports;
      if (e.message == "FORCESIGNOUT") ++signOuts;
    }
    EXPECT_EQ(lostReports, static_cast<std::size_t>(ConnectionHolder::kReopenAttempts));
    EXPECT_EQ(signOuts, answer == 6 ? 1u : 0u);
  }
  // Once the file is back, the next statement reopens it.
  std::filesystem::rename(path + ".away", path);
  EXPECT_EQ(ProbeRows(*store), 0);
}

// Callers that hold only the registered manager reach it by name, with the argument forms of
// either back end.
TEST_F(StoreTest, TheManagerAnswersByNameAsCallersOfEitherBackEndCallIt) {
  auto m = com::MakeObject<ConnectionManagerJet>();
  const com::Variant manager(static_cast<com::IDispatch*>(m.get()));
  EXPECT_EQ(com::Call(manager, "GetFixedName", "My Org: 2009").ToString(), "my-org-2009.bds");
  const com::Variant copy = com::Call(manager, "CreateOpenConnection", path, false);
  EXPECT_EQ(com::Get(copy, "State").ToInt32(), ado::adStateOpen);
  com::Call(copy, "Close");
  EXPECT_FALSE(m->IsConnected());  // a created connection is not the manager's own
  com::Call(manager, "OpenConnection", path);
  EXPECT_TRUE(com::Call(manager, "IsConnected").ToBool());
  EXPECT_FALSE(com::Call(manager, "GetDatabaseId").ToString().empty());
  com::Call(manager, "CloseConnection");
  com::Variant exclusive(true);
  com::Call(manager, "OpenConnection", path, com::Ref(exclusive), com::Missing());
  EXPECT_TRUE(m->IsConnected());
}

TEST_F(StoreTest, BlankPathIsRefused) {
  auto m = com::MakeObject<ConnectionManagerJet>();
  EXPECT_THROW(m->OpenConnection("  "), com::ComError);
  EXPECT_EQ(app->shell->errors.back().message, "Database path cannot be blank");
  EXPECT_EQ(app->shell->errors.back().code, 1717);
  EXPECT_FALSE(m->IsConnected());
}

}  // namespace
}  // namespace benivo::testds
