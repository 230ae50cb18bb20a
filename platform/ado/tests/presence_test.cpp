// Two processes on one file: the presence roster by computer and by connection, exclusive
// open refused, a writer and a reader at once, and a crashed process leaving no entry behind.
#include "fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "ado/access_database.h"
#include "com/collection.h"

namespace ado::testing {
namespace {

using com::Variant;

class PresenceTest : public DatabaseTest {
 protected:
  void SetUp() override {
    setenv("BV_COMPUTER_NAME", "PC-ONE", 1);
    DatabaseTest::SetUp();
    Native("CREATE TABLE t (Id INTEGER PRIMARY KEY, v TEXT)");
    Native("INSERT INTO t (v) VALUES ('committed')");
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    DatabaseTest::TearDown();
    unsetenv("BV_COMPUTER_NAME");
  }
  // A second process, on `computer`, opens the file, starts writing inside a transaction it
  // keeps open, says so on the pipe and then waits to be killed.
  void StartOtherComputer(const char* computer = "PC-TWO") {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      close(fds[0]);
      setenv("BV_COMPUTER_NAME", computer, 1);
      try {
        auto c = com::MakeObject<Connection>();
        c->Open(Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
        c->BeginTrans();
        Variant affected;
        c->Execute("INSERT INTO t (v) VALUES ('uncommitted')", affected, com::Missing());
        (void)!write(fds[1], "k", 1);
        for (;;) pause();
      } catch (...) {
        (void)!write(fds[1], "e", 1);
      }
      _exit(1);
    }
    close(fds[1]);
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1);
    close(fds[0]);
    ASSERT_EQ(ready, 'k');
  }
  void KillOtherComputer() {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  pid_t child_ = -1;
};

TEST_F(PresenceTest, RosterNamesTheOtherComputersWhileTheyHaveTheFileOpen) {
  auto helper = com::MakeObject<AccessDatabase>();
  Variant conn(conn_);
  EXPECT_EQ(helper->GetConnectedCount(conn, "PC-ONE"), 0);
  EXPECT_TRUE(helper->IsUserConnected(conn, "pc-one"));
  StartOtherComputer();
  EXPECT_EQ(helper->GetConnectedCount(conn, "PC-ONE"), 1);
  EXPECT_TRUE(helper->IsUserConnected(conn, "PC-TWO"));
  auto roster = helper->GetConnectedUserRoster(conn, "PC-ONE");
  ASSERT_EQ(roster->Count(), 1u);
  EXPECT_EQ(roster->Item(1).ToString(), "PC-TWO");
  KillOtherComputer();  // a crash: no chance to clean up
  EXPECT_EQ(helper->GetConnectedCount(conn, "PC-ONE"), 0);
  EXPECT_FALSE(helper->IsUserConnected(conn, "PC-TWO"));
}

// Another program on this computer is invisible to the computer-level answers but not to
// the per-connection ones.
// A file that is not a database is refused, and nothing is left beside it; a refused open of a
// database's file never takes away the roster its holders share.
TEST_F(PresenceTest, ARefusedFileKeepsNoRosterBesideIt) {
  const std::string notes = (dir_ / "notes.bds").string();
  std::ofstream(notes) << "just some text, not a database";
  auto c = com::MakeObject<Connection>();
  EXPECT_THROW(c->Open(Variant(JetConnectionString(notes)), com::Missing(), com::Missing(), com::Missing()),
               com::ComError);
  EXPECT_FALSE(std::filesystem::exists(notes + ".presence"));
  EXPECT_TRUE(std::filesystem::exists(path_ + ".presence"));  // the open fixture's roster stays
}

TEST_F(PresenceTest, ConnectionsAreToldApartByProcessOnOneComputer) {
  auto helper = com::MakeObject<AccessDatabase>();
  Variant conn(conn_);
  const std::int32_t self = getpid();
  EXPECT_EQ(helper->GetOtherConnectionCount(conn), 0);
  EXPECT_FALSE(helper->IsConnectionOpen(conn, "PC-ONE", self));  // the asking connection is not "other"
  EXPECT_FALSE(helper->IsConnectionOpen(conn, "PC-ONE", 0));
  StartOtherComputer("pc-one");
  const std::int32_t other = child_;
  struct Case {
    const char* computer;
    std::int32_t process;
    bool open;
  } cases[] = {{"PC-ONE", other, true}, {"pc-one", 0, true}, {"PC-ONE", self, false},
               {"PC-TWO", other, false}, {"PC-ONE", other + 1, false}};
  for (const auto& c : cases)
    EXPECT_EQ(helper->IsConnectionOpen(conn, c.computer, c.process), c.open) << c.computer << " " << c.process;
  EXPECT_EQ(helper->GetOtherConnectionCount(conn), 1);
  EXPECT_EQ(helper->GetConnectedCount(conn, "PC-ONE"), 0);  // still one computer
  EXPECT_TRUE(helper->IsUserConnected(conn, "PC-ONE"));
  EXPECT_EQ(helper->GetConnectedUserRoster(conn, "PC-ONE")->Count(), 0u);
  auto second = com::MakeObject<Connection>();  // a second connection of this process counts too
  second->Open(Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
  EXPECT_EQ(helper->GetOtherConnectionCount(conn), 2);
  EXPECT_TRUE(helper->IsConnectionOpen(conn, "PC-ONE", self));
  second->Close();
  KillOtherComputer();
  EXPECT_EQ(helper->GetOtherConnectionCount(conn), 0);
  EXPECT_FALSE(helper->IsConnectionOpen(conn, "PC-ONE", other));
}

TEST_F(PresenceTest, ReaderSeesCommittedRowsWhileAnotherProcessWrites) {
  StartOtherComputer();
  EXPECT_EQ(Scalar("SELECT group_concat(v) FROM t").ToString(), "committed");
  KillOtherComputer();
  EXPECT_EQ(Scalar("SELECT count(*) FROM t").ToInt32(), 1);  // the crashed writer's work is gone
  Variant affected;
  conn_->Execute("INSERT INTO t (v) VALUES ('after')", affected, com::Missing());
  EXPECT_EQ(affected.ToInt32(), 1);
}

TEST_F(PresenceTest, ExclusiveOpenIsRefusedWhileOthersHaveTheFileAndRefusesThem) {
  auto exclusive = com::MakeObject<Connection>();
  std::string text;
  auto openExclusive = [&] {
    exclusive->Open(Variant(JetConnectionString(path_, "Mode=12;")), com::Missing(), com::Missing(), com::Missing());
  };
  EXPECT_EQ(HResultOf(openExclusive, &text), com::E_FAIL);
  EXPECT_NE(text.find("already in use"), std::string::npos);
  conn_->Close();
  openExclusive();
  auto shared = com::MakeObject<Connection>();
  EXPECT_EQ(HResultOf([&] { shared->Open(Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing()); }),
            com::E_FAIL);
}

TEST_F(PresenceTest, CompactNeedsTheFileToItselfAndReportsSizes) {
  for (int i = 0; i < 200; ++i) Native("INSERT INTO t (v) VALUES ('" + std::string(500, 'x') + "')");
  Native("DELETE FROM t WHERE Id > 1");
  auto helper = com::MakeObject<AccessDatabase>();
  Variant error, before, after;
  EXPECT_NE(helper->Compact(path_, error, before, after), 0);  // this test still has it open
  EXPECT_NE(error.ToString().find("already in use"), std::string::npos);
  conn_->Close();
  EXPECT_EQ(helper->Compact(path_, error, before, after), 0);
  EXPECT_EQ(error.ToString(), "");
  EXPECT_LT(after.ToDouble(), before.ToDouble());
  EXPECT_EQ(helper->Compact((dir_ / "none.bds").string(), error, before, after), 1);

  // Through a connection its caller holds: only an exclusive one, which stays open and usable.
  conn_->Open(Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
  EXPECT_EQ(helper->Compact(Variant(conn_), error, before, after), 1);
  EXPECT_NE(error.ToString().find("already in use"), std::string::npos);
  conn_->Close();
  conn_->Open(Variant(JetConnectionString(path_, "Mode=12;")), com::Missing(), com::Missing(), com::Missing());
  EXPECT_EQ(helper->Compact(Variant(conn_), error, before, after), 0) << error.ToString();
  EXPECT_EQ(Scalar("SELECT v FROM t").ToString(), "committed");
}

TEST_F(PresenceTest, JetEngineCompactsIntoANewFile) {
  auto jro = com::MakeObject<JetEngine>();
  std::string target = (dir_ / "copy.bds").string();
  EXPECT_THROW(jro->CompactDatabase(JetConnectionString(path_), JetConnectionString(target)), com::ComError);  // open here
  conn_->Close();
  jro->CompactDatabase(JetConnectionString(path_), JetConnectionString(target));
  auto copy = com::MakeObject<Connection>();
  copy->Open(Variant(JetConnectionString(target)), com::Missing(), com::Missing(), com::Missing());
  Variant affected;
  EXPECT_EQ(copy->Execute("SELECT v FROM t", affected, com::Missing())->Value(0).ToString(), "committed");
  EXPECT_THROW(jro->CompactDatabase(JetConnectionString(path_), JetConnectionString(target)), com::ComError);  // exists
}

TEST_F(PresenceTest, RenameTableOnTheConnection) {
  auto helper = com::MakeObject<AccessDatabase>();
  helper->RenameTable(Variant(conn_), "t", "renamed");
  EXPECT_EQ(Scalar("SELECT count(*) FROM renamed").ToInt32(), 1);
  EXPECT_THROW(helper->RenameTable(Variant(conn_), "t", "again"), com::ComError);
}

TEST_F(PresenceTest, HelperChecksAndChangesTheFilePasswordWithoutStatementText) {
  auto helper = com::MakeObject<AccessDatabase>();
  auto verify = [&](const com::ComPtr<Connection>& c, const char* pw) {
    return helper->VerifyDatabasePassword(Variant(c), pw);
  };
  EXPECT_TRUE(verify(conn_, ""));  // no password: only the empty text matches
  EXPECT_FALSE(verify(conn_, "anything"));
  EXPECT_EQ(HResultOf([&] { helper->ChangeDatabasePassword(Variant(conn_), "s3cret", ""); }), com::E_FAIL);  // shared
  conn_->Close();
  auto open = [&](const std::string& extra) {
    auto c = com::MakeObject<Connection>();
    c->Open(Variant(JetConnectionString(path_, extra)), com::Missing(), com::Missing(), com::Missing());
    return c;
  };
  // A password no bracket or quote could hold in an ALTER DATABASE statement.
  const std::string odd = "a] b;`'\"";
  {
    auto exclusive = open("Mode=12;");
    EXPECT_EQ(HResultOf([&] { helper->ChangeDatabasePassword(Variant(exclusive), "x", "wrong"); }),
              DB_SEC_E_AUTH_FAILED);
    helper->ChangeDatabasePassword(Variant(exclusive), odd, "");
    EXPECT_TRUE(verify(exclusive, odd.c_str()));
    EXPECT_FALSE(verify(exclusive, ""));
    EXPECT_FALSE(verify(exclusive, "A] B;`'\""));
  }
  EXPECT_EQ(HResultOf([&] { open(""); }), DB_SEC_E_AUTH_FAILED);
  auto shared = open("Jet OLEDB:Database Password=\"a] b;`'\"\"\";");
  EXPECT_TRUE(verify(shared, odd.c_str()));
  shared->Close();
  Variant error, before, after;
  EXPECT_EQ(helper->Compact(path_, error, before, after), 1);  // compaction needs it too
  EXPECT_EQ(error.ToString(), "Not a valid password.");
  EXPECT_EQ(helper->Compact(path_, error, before, after, Variant(odd)), 0);
}

}  // namespace
}  // namespace ado::testing
