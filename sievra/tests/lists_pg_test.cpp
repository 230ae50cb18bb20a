// The SQL generation on a SQL Server database (PostgreSQL): the same table of lists, golden
// statements of the SQL Server schema, the same records.
#include "list_cases.h"

namespace sievra::testing {
namespace {

class EnginePgTest : public SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
    OpenPg(std::string("Sievra ") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
};

TEST_F(EnginePgTest, EveryListOfTheTableSelectsItsRecordsWithItsGoldenStatement) { RunListCases(*this, true); }

}  // namespace
}  // namespace sievra::testing
