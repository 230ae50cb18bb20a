// The grants' smart-list criteria on the smart-list engine, each against a query written by hand:
// the module's builder files of the back end's dialect merged into the donors' and donations'
// schemas as the SDK merges them, on the engine's small charity (its donors, gifts, a pledge and
// a deleted donor) with grants added to three funders, one of them deleted, and gifts paying them.
// SQLite here; PostgreSQL in grants_smartlist_pg_test (label pg).
#include <gtest/gtest.h>

#include "bvsdk/SchemaMerge.h"
#include "com/registry.h"
#include "criteria_oracle.h"
#ifdef BV_HAS_PG
#include "testing/server_document.h"
#endif

namespace grants::testing {
namespace {

using sievra::testing::OracleCase;

class GrantCriteria : public sievra::testing::SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
#ifdef BV_HAS_PG
    OpenPg(testing_support::TestDatabaseName("GrantLists"));
#else
    OpenJet();
#endif
    if (IsSkipped()) return;
    for (const char* type : {"donors", "donations"}) {
      com::Variant file(com::CreateObject("MSXML2.DOMDocument"));
      com::Call(file, "setProperty", "SelectionLanguage", "XPath");
      com::Put(file, "async", false);
      const std::string path = std::string(BV_GRANTS_LISTS) + "/builder-" + type + (SqlServer() ? "-sql.xml" : ".xml");
      ASSERT_TRUE(com::Call(file, "load", path).ToBool()) << path;
      ASSERT_TRUE(bvsdk::MergeSchema(com::Get(com::Call(types.get(), "Item", type), "Schema"), file, "grants", "Grants"));
    }
    com::Call(com::Get(ServicesVariant(), "Schema"), "Reset");
    sievra::testing::SeedAsThePagesDo(*this);
    // Two grants of the distillery, one of Eilidh Fraser and one of a deleted donor; the
    // distillery's gift of 1,250.00 and Eilidh's of 250.00 pay theirs, and the pledge (of
    // another donor) pays the distillery's second grant.
    for (const char* g : {"3, 'Still house', 5000, 4000", "3, 'Cask store', 3000, 0", "2, 'Ceilidh', 1000, 800",
                          "7, 'Gone', 900, 900"})
      Sql(std::string("INSERT INTO donor_grants (FKDonorId, [name], requestedAmount, awardedAmount) VALUES (") + g + ")");
    Sql("UPDATE donor_gifts SET FKGrantId = 1 WHERE Id = 4");
    Sql("UPDATE donor_gifts SET FKGrantId = 3 WHERE Id = 2");
    Sql("UPDATE donor_gifts SET FKGrantId = 2 WHERE Id = 8");
  }
};

TEST_F(GrantCriteria, EachCriterionFindsTheRecordsAHandWrittenQueryFinds) {
  const std::string grants = "SELECT FKDonorId FROM donor_grants GROUP BY FKDonorId HAVING ",
                    none = "d.id NOT IN (SELECT FKDonorId FROM donor_grants)";
  const OracleCase cases[] = {
      // Donors, by their grants as funders: how many, how much requested, how much awarded.
      {"donors", "grant-number", "1:1:0", "d.id IN (" + grants + "COUNT(*) > 1)", 1},
      {"donors", "grant-number", "6:1:0", "d.id IN (" + grants + "COUNT(*) = 1)", 1},
      {"donors", "grant-requested", "1:2000:0", "d.id IN (" + grants + "SUM(requestedAmount) > 2000)", 1},
      {"donors", "grant-requested", "2:500:1000", "d.id IN (" + grants + "SUM(requestedAmount) BETWEEN 500 AND 1000)", 1},
      {"donors", "grant-awarded", "2:500:5000", "d.id IN (" + grants + "SUM(awardedAmount) BETWEEN 500 AND 5000)", 2},
      {"donors", "grant-awarded", "6:800:0", "d.id IN (" + grants + "SUM(awardedAmount) = 800)", 1},
      // A donor with no grant has none, requested nothing and was awarded nothing.
      {"donors", "grant-number", "0:1:0", none, 5},
      {"donors", "grant-requested", "6:0:0", none, 5},
      {"donors", "grant-awarded", "0:1000:0", none + " OR d.id IN (" + grants + "SUM(awardedAmount) < 1000)", 6},
      // Donations (their received payments), by the grant their gift pays: one, several, none.
      {"donations", "donation-grant", "1", "g.FKGrantId = 1", 1},
      {"donations", "donation-grant", "1:3", "g.FKGrantId IN (1, 3)", 2},
      {"donations", "donation-grant", "2", "g.FKGrantId = 2", 1},
      {"donations", "donation-grant", "", "g.FKGrantId IS NULL OR g.FKGrantId = 0", 6},
  };
  for (const auto& c : cases) sievra::testing::ExpectListEqualsItsOracle(*this, c);
}

}  // namespace
}  // namespace grants::testing
