// Optimistic locking on record sets: an update finds its row by key and by the values the
// changed fields were read with, so a row another user changed since it was read is a
// conflict reported as the provider's error, never a silent overwrite (the last writer does
// not win). Shown between two record sets of one program and between several programs.
#include "fixture.h"

#include <string>

#include "testing/contenders.h"

namespace ado::testing {
namespace {

using com::Variant;

class OptimisticLockTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    Native("CREATE TABLE tally (Id INTEGER PRIMARY KEY, n INTEGER, note TEXT)");
    Native("INSERT INTO tally (Id, n, note) VALUES (1, 0, NULL)");
  }
};

TEST_F(OptimisticLockTest, AChangeSinceTheReadIsAConflictUnderOptimisticLocksOnly) {
  struct Case {
    std::int32_t lock;
    const char* column;  // the one both record sets change
    com::HRESULT second;
  };
  const Case cases[] = {
      {adLockOptimistic, "n", DB_E_CANTLOCATE},
      {adLockOptimistic, "note", DB_E_CANTLOCATE},  // read as Null
      {adLockBatchOptimistic, "n", DB_E_CANTLOCATE},
      {adLockPessimistic, "n", com::S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lock) + " " + c.column);
    Native("UPDATE tally SET n = 0, note = NULL");
    auto first = Open("SELECT Id, n, note FROM tally", adOpenKeyset, c.lock);
    auto second = Open("SELECT Id, n, note FROM tally", adOpenKeyset, c.lock);
    auto write = [&](Recordset& rs, const char* value) {
      rs.Update(Variant(c.column), Variant(value));
      if (c.lock == adLockBatchOptimistic) rs.UpdateBatch(com::Missing());
    };
    write(*first, "7");
    EXPECT_EQ(HResultOf([&] { write(*second, "8"); }), c.second);
    EXPECT_EQ(Scalar(std::string("SELECT ") + c.column + " FROM tally").ToDisplayString(),
              c.second == com::S_OK ? "8" : "7");
  }
  // A column the other writer left alone is no conflict.
  auto first = Open("SELECT Id, n, note FROM tally");
  auto second = Open("SELECT Id, n, note FROM tally");
  first->Update(Variant("n"), Variant(1));
  EXPECT_EQ(HResultOf([&] { second->Update(Variant("note"), Variant("x")); }), com::S_OK);
}

// Four programs increment one counter through record sets: every update either lands or is
// refused as a conflict, so the counter ends equal to the updates that landed.
TEST_F(OptimisticLockTest, ContendedUpdatesAreNeverLost) {
  conn_->Close();
  auto answers = testing_support::RunContenders(4, [&](int) {
    auto c = com::MakeObject<Connection>();
    c->Open(Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
    int landed = 0;
    for (int i = 0; i < 100; ++i) {
      auto rs = com::MakeObject<Recordset>();
      rs->Open(Variant("SELECT Id, n FROM tally WHERE Id = 1"), Variant(c), adOpenKeyset, adLockOptimistic, adCmdText);
      int n = rs->Value(1).ToInt32();
      try {
        rs->Update(Variant("n"), Variant(n + 1));
        ++landed;
      } catch (const com::ComError& e) {
        if (e.hr() != DB_E_CANTLOCATE) return "error: " + e.description();
        rs->CancelUpdate();
      }
      rs->Close();
    }
    return std::to_string(landed);
  });
  int landed = 0;
  for (const auto& a : answers) {
    ASSERT_EQ(a.find_first_not_of("0123456789"), std::string::npos) << a;
    landed += std::stoi(a);
  }
  conn_ = com::MakeObject<Connection>();
  conn_->Open(Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
  EXPECT_EQ(Scalar("SELECT n FROM tally").ToInt32(), landed);
  EXPECT_GT(landed, 0);
}

}  // namespace
}  // namespace ado::testing
