// The online backup of an open Jet file: the copy holds what was committed when it was taken,
// not another connection's open transaction, is one rollback-mode file that opens as a
// database, and a refused or failed copy leaves no target behind.
#include "fixture.h"

#include <fstream>

#include "ado/access_database.h"

namespace ado::testing {
namespace {

using com::Variant;
namespace fs = std::filesystem;

class OnlineBackupTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    Native("CREATE TABLE t (Id INTEGER PRIMARY KEY, v TEXT)");
    Native("INSERT INTO t (v) VALUES ('one'), ('two')");
    copy_ = (dir_ / "copy.bds").string();
  }
  com::ComPtr<Connection> OpenFile(const std::string& path) {
    auto c = com::MakeObject<Connection>();
    c->Open(Variant(JetConnectionString(path)), com::Missing(), com::Missing(), com::Missing());
    return c;
  }
  void Backup(Connection& from) { helper_->BackupDatabase(Variant(com::ComPtr<Connection>(&from)), copy_); }
  com::ComPtr<AccessDatabase> helper_ = com::MakeObject<AccessDatabase>();
  std::string copy_;
};

TEST_F(OnlineBackupTest, CopiesWhatWasCommittedWhileOthersKeepWorking) {
  auto other = OpenFile(path_);
  Variant affected;
  other->BeginTrans();
  other->Execute("INSERT INTO t (v) VALUES ('uncommitted')", affected, com::Missing());
  Backup(*conn_);
  other->RollbackTrans();
  other->Execute("INSERT INTO t (v) VALUES ('after')", affected, com::Missing());  // the source is still usable

  std::ifstream header(copy_, std::ios::binary);
  header.seekg(18);
  EXPECT_EQ(header.get(), 1);  // rollback mode: one file, no log to carry along
  EXPECT_FALSE(fs::exists(copy_ + "-wal"));
  auto reader = OpenFile(copy_);
  EXPECT_EQ(reader->Execute("SELECT count(*) FROM t", affected, com::Missing())->Value(0).ToInt32(), 2);
}

TEST_F(OnlineBackupTest, RefusedCopiesLeaveTheTargetAsItWas) {
  struct Case {
    const char* name;
    bool targetExists;
    bool inTransaction;
  } cases[] = {{"target exists", true, false}, {"transaction open", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(copy_);
    if (c.targetExists) std::ofstream(copy_) << "old archive";
    if (c.inTransaction) conn_->BeginTrans();
    std::string description;
    EXPECT_NE(HResultOf([&] { Backup(*conn_); }, &description), com::S_OK);
    EXPECT_FALSE(description.empty());
    if (c.inTransaction) conn_->RollbackTrans();
    EXPECT_EQ(fs::exists(copy_), c.targetExists);
    if (c.targetExists) {
      EXPECT_EQ(fs::file_size(copy_), 11u);
    }
  }
}

TEST_F(OnlineBackupTest, AnUnwritableTargetRaisesAndLeavesNothing) {
  copy_ = (dir_ / "missing-folder" / "copy.bds").string();
  EXPECT_NE(HResultOf([&] { Backup(*conn_); }), com::S_OK);
  EXPECT_FALSE(fs::exists(copy_));
}

}  // namespace
}  // namespace ado::testing
