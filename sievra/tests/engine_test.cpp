// The SQL generation on a Jet database (SQLite): the table of lists with golden statements
// and their records, the date presets, hostile values, and the cases that must fail closed.
#include "list_cases.h"

namespace sievra::testing {
namespace {

class EngineTest : public SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
    OpenJet();
  }
};

TEST_F(EngineTest, EveryListOfTheTableSelectsItsRecordsWithItsGoldenStatement) { RunListCases(*this, false); }

}  // namespace
}  // namespace sievra::testing
