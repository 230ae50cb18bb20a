// Several programs writing one file at once: every transaction, statement, text of several
// statements and new row waits for the others' locks within the command time-out instead of
// failing with "locked".
#include "fixture.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>

namespace ado::testing {
namespace {

using com::Variant;

class ContentionTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    Native("CREATE TABLE t (Id INTEGER PRIMARY KEY, who INTEGER, n INTEGER)");
    Native("INSERT INTO t (who, n) VALUES (0, 0)");
    conn_.reset();
  }

  // One program's work for `seconds`: transactions, plain statements, new rows through a record
  // set, edits of a shared row, a text that reads before it writes, and reads, in turn. The exit status is the number of failures
  // (each written to stderr), at most 100.
  [[noreturn]] void Hammer(int who, double seconds) {
    int failures = 0;
    try {
      auto c = com::MakeObject<Connection>();
      c->Open(Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
      const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
      const std::string mine = std::to_string(who);
      for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        try {
          Variant affected;
          switch (i % 6) {
            case 0:
              c->BeginTrans();
              c->Execute("INSERT INTO t (who, n) VALUES (" + mine + ", " + std::to_string(i) + ")", affected,
                         com::Missing());
              c->Execute("UPDATE t SET n = n + 1 WHERE Id = 1", affected, com::Missing());
              c->CommitTrans();
              break;
            case 1: {
              auto rs = com::MakeObject<Recordset>();
              rs->Open(Variant("SELECT * FROM t WHERE 0 = 1"), Variant(c), adOpenKeyset, adLockOptimistic, adCmdText);
              rs->AddNew(com::Missing(), com::Missing());
              rs->SetValue(*rs->FieldIndex("who"), Variant(who));
              rs->SetValue(*rs->FieldIndex("n"), Variant(i));
              rs->Update(com::Missing(), com::Missing());
              break;
            }
            case 2: {
              auto rs = com::MakeObject<Recordset>();
              rs->Open(Variant("SELECT * FROM t WHERE Id = 1"), Variant(c), adOpenKeyset, adLockPessimistic, adCmdText);
              rs->SetValue(*rs->FieldIndex("who"), Variant(who));
              rs->Update(com::Missing(), com::Missing());
              break;
            }
            case 3:
              c->Execute("INSERT INTO t (who, n) VALUES (" + mine + ", -1)", affected, com::Missing());
              break;
            case 4:
              c->Execute("SELECT COUNT(*) FROM t WHERE who = " + mine + "; INSERT INTO t (who, n) VALUES (" + mine +
                             ", -2)",
                         affected, com::Missing());
              break;
            default:
              c->Execute("SELECT COUNT(*), MAX(n) FROM t", affected, com::Missing());
          }
        } catch (const com::ComError& e) {
          std::fprintf(stderr, "program %d, step %d: %s\n", who, i % 6, e.description().c_str());
          if (c->State() != 0) {
            try {
              c->RollbackTrans();
            } catch (const com::ComError&) {
            }
          }
          if (++failures == 100) break;
        }
      }
    } catch (const com::ComError& e) {
      std::fprintf(stderr, "program %d: %s\n", who, e.description().c_str());
      _exit(101);
    }
    _exit(failures);
  }
};

TEST_F(ContentionTest, ProgramsWritingOneFileWaitForEachOther) {
  constexpr int kPrograms = 4;
  pid_t pids[kPrograms];
  for (int who = 0; who < kPrograms; ++who) {
    pids[who] = fork();
    if (pids[who] == 0) Hammer(who + 1, 3.0);
  }
  for (int who = 0; who < kPrograms; ++who) {
    int status = 0;
    waitpid(pids[who], &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "program " << who + 1;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failures of program " << who + 1;
  }
  // Every program's work is in the file.
  auto c = com::MakeObject<Connection>();
  c->Open(Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
  Variant affected;
  auto rs = c->Execute("SELECT COUNT(DISTINCT who) FROM t WHERE who > 0", affected, com::Missing());
  EXPECT_EQ(rs->Value(0).ToInt32(), kPrograms);
}

}  // namespace
}  // namespace ado::testing
