// The grants' speed on the donors benchmark's generated database (1,000,000 donors and 3,000,000
// gifts unless BV_GRANTS_BENCH_DONORS and BV_GRANTS_BENCH_GIFTS say otherwise) with 100,000 grants
// added over 20,000 funders and one gift in three paying a grant (with a received payment). On this build's engine (the Jet
// file; PostgreSQL in the pg build), each against a baseline measured in the same run through the
// same document's data sets:
// - the gift figures of 500 grants (one figures pass each) against the engine's own indexed
//   aggregate of the same payment rows (goal: at most 1.5 times);
// - the grant figures of 500 funders (their grants loaded, each grant's figures) against the
//   engine's aggregates of the same grants and payments (goal: at most 1.5 times);
// - a merge of 100,000 recipients with the funder fields joined as the merge preparation joins
//   them (goal: at least 50,000 recipients a second), against the same recipients read alone.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../../donors/bench/generator.h"
#include "com/late.h"
#include "datastore/ConnectionManagerSQL.h"
#include "grants_fixture.h"
#include "grantsdata/DonorGrantStats.h"
#include "grantsdata/Grant.h"
#include "grantsmodule/Module.h"
#include "testing/bench_goal.h"
#include "testing/bench_timing.h"
#include "testing/recordset_rows.h"
#ifdef BV_HAS_PG
#include "testing/pg_server.h"
#endif

namespace grants {
namespace {

using com::Variant;
using testing_support::Median;

constexpr std::int64_t kGrants = 100000, kFunders = 20000, kRecipients = 100000;
constexpr std::int32_t kSample = 500;

#ifdef BV_HAS_PG
constexpr const char* kEngine = "pg";
#else
constexpr const char* kEngine = "jet";
#endif

class GrantsBench : public testing::GrantsDb {
 protected:
  // A statement's rows read as the figures read theirs (the document's data set, not its
  // statement path).
  std::vector<std::vector<std::string>> DataSet(const std::string& sql) {
    return testing_support::RecordsetRows(com::Call(Variant(doc.get()), "GetDataSet", sql));
  }
  void SetUp() override {
    databaseName = "Grants Bench " + std::to_string(::getpid());
    GrantsDb::SetUp();
  }
  void TearDown() override {
    GrantsDb::TearDown();
#ifdef BV_HAS_PG
    testing_support::PgClient("postgres")
        .Exec("DROP DATABASE IF EXISTS \"" + benivo::ConnectionManagerSQL::GetFixedName(pgName) + "\"");
#endif
  }
  // The grants and their gifts, set-based, through the document in one transaction.
  void AddGrants(std::int64_t donors, std::int64_t gifts) {
    const bool pg = SqlServer();
    const std::string n = std::to_string(kGrants);
    doc->BeginTrans();
    // 100,000 numbered rows from the gifts' ids (there are more gifts than grants).
    const auto mod = [pg](const std::string& a, const std::string& b) { return pg ? a + " % " + b : a + " Mod " + b; };
    // 100,000 numbered rows from the gifts' ids (there are more gifts than grants).
    const std::string numbers = "(SELECT Id AS i FROM donor_gifts WHERE Id <= " + n + ") n";
    const std::string name = pg ? "'Grant ' + CAST(i AS nvarchar(10))" : "'Grant ' & i";
    Sql("INSERT INTO donor_grants (FKDonorId, [name], FKGrantType, FKGrantStatus, requestedAmount, awardedAmount, "
        "submittedDate, responseDate) SELECT 1 + " + mod("i * 37", std::to_string(std::min<std::int64_t>(kFunders, donors))) +
        ", " + name + ", 1, 1 + " + mod("i", "6") + ", 1000 + " + mod("i", "500") + ", " + mod("i", "3") + " * 400, " +
        Date(testing::kMarch5) + ", " + Date(testing::kMarch5 + 30) + " FROM " + numbers);
    Sql("UPDATE donor_gifts SET FKGrantId = 1 + " + mod("Id", n) + " WHERE " + mod("Id", "3") + " = 0");
    // The generated gifts have no payments: the grants' gifts get one each, received on the gift's day.
    Sql("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, expectedAmount, actualDate, actualAmount) "
        "SELECT Id, 1, GiftDate, Amount, GiftDate, Amount FROM donor_gifts WHERE FKGrantId > 0");
    doc->CommitTrans();
    ASSERT_GE(gifts, 3 * kGrants) << "every grant needs a gift";
    // The engine's statistics again, now that the gifts name their grants; the document reads them
    // when it connects again.
    doc->CloseDataStore();
#ifdef BV_HAS_PG
    testing_support::PgClient(benivo::ConnectionManagerSQL::GetFixedName(pgName)).Exec("ANALYZE");
#else
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(jetPath.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 30000);
    EXPECT_EQ(sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
#endif
    doc = Connect();
  }
};

TEST_F(GrantsBench, FiguresAndMerge) {
  donors::bench::Size size;
  size.donors = testing_support::EnvCount("BV_GRANTS_BENCH_DONORS", size.donors);
  size.gifts = testing_support::EnvCount("BV_GRANTS_BENCH_GIFTS", size.gifts);
  ASSERT_GE(size.donors, kRecipients) << "the merge needs 100,000 donors at least";
  auto start = std::chrono::steady_clock::now();
  doc->CloseDataStore();  // the generator writes alone; the program's document comes back after
#ifdef BV_HAS_PG
  donors::bench::GeneratePg(benivo::ConnectionManagerSQL::GetFixedName(pgName), size);
#else
  donors::bench::GenerateJet(jetPath, size);
#endif
  doc = Connect();
  AddGrants(size.donors, size.gifts);
  std::printf("%-4s generated %lld donors, %lld gifts, %s grants (%s gifts paying them) in %.1f s\n", kEngine,
              static_cast<long long>(size.donors), static_cast<long long>(size.gifts), Count("donor_grants").c_str(),
              Count("donor_gifts", "FKGrantId > 0").c_str(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::fflush(stdout);

  const auto grantOf = [](std::int32_t i) { return 1 + (static_cast<std::int64_t>(i) * 7919) % kGrants; };
  const auto funderOf = [](std::int32_t i) { return 1 + (static_cast<std::int64_t>(i) * 13) % kFunders; };

  // ---- a grant's gift figures ----
  double received = 0, byHand = 0;
  // The grants are records already (as a page holds them); their figures are read for the first time.
  std::vector<com::ComPtr<cGrant>> grants;
  for (std::int32_t run = 0; run < 3; ++run)
    for (std::int32_t i = 0; i < kSample; ++i) {
      grants.push_back(com::MakeObject<cGrant>());
      grants.back()->SetId(Variant(static_cast<std::int32_t>(grantOf(i))));
    }
  std::size_t next = 0;
  const double figures = Median(3, [&] {
    received = 0;
    for (std::int32_t i = 0; i < kSample; ++i) received += grants[next++]->GiftFigure<cGrant::kReceived>().ToDouble();
  });
  const double aggregate = Median(3, [&] {
    byHand = 0;
    for (std::int32_t i = 0; i < kSample; ++i) {
      const auto rows = DataSet("SELECT COUNT(*), SUM(p.actualAmount), MAX(p.actualAmount), MIN(p.actualDate), MAX(p.actualDate), "
                             "SUM(p.expectedAmount) FROM donor_gifts g INNER JOIN donor_gifts_payments p ON p.giftId = g.Id "
                             "WHERE (g.FKGrantId = " + std::to_string(grantOf(i)) + ") AND (g.deleted = 0)");
      byHand += rows[0][1] == "NULL" ? 0 : std::stod(rows[0][1]);
    }
  });
  std::printf("%-4s gift figures of %d grants: %.1f ms; the engine's aggregate %.1f ms; ratio %.2f; goal 1.5 %s\n", kEngine,
              kSample, figures, aggregate, figures / aggregate, figures / aggregate <= 1.5 ? "met" : "MISSED");
  std::fflush(stdout);
  EXPECT_GT(received, 0);
  testing_support::GoalAtMost(std::string(kEngine) + " gift figures of grants against the engine's aggregate", figures / aggregate, 1.5, "x");

  // ---- a donor's grant figures ----
  double awarded = 0;
  const double stats = Median(3, [&] {
    awarded = 0;
    for (std::int32_t i = 0; i < kSample; ++i) {
      const Variant id(static_cast<std::int32_t>(funderOf(i)));
      auto donor = com::MakeObject<testing::Fake>("Donor");
      donor->Set("Grants", manage->GetGrants(id));
      auto s = com::MakeObject<DonorGrantStats>();
      Variant parent(donor.get());
      s->OnNew(parent);
      s->OnInvoke();
      awarded += s->Get<DonorGrantStats::kTotalAwarded>().ToDouble();
    }
  });
  const double donorAggregate = Median(3, [&] {
    for (std::int32_t i = 0; i < kSample; ++i) {
      const std::string donor = std::to_string(funderOf(i));
      DataSet("SELECT COUNT(*), SUM(requestedAmount), SUM(awardedAmount), MIN(responseDate), MAX(responseDate) FROM donor_grants "
           "WHERE FKDonorId = " + donor);
      DataSet("SELECT SUM(p.actualAmount) FROM (donor_grants r INNER JOIN donor_gifts g ON g.FKGrantId = r.Id) INNER JOIN "
           "donor_gifts_payments p ON p.giftId = g.Id WHERE (r.FKDonorId = " + donor + ") AND (g.deleted = 0)");
    }
  });
  std::printf("%-4s grant figures of %d funders: %.1f ms; the engine's aggregates %.1f ms; ratio %.2f; goal 1.5 %s\n", kEngine,
              kSample, stats, donorAggregate, stats / donorAggregate, stats / donorAggregate <= 1.5 ? "met" : "MISSED");
  std::fflush(stdout);
  EXPECT_GT(awarded, 0);
  testing_support::GoalAtMost(std::string(kEngine) + " grant figures of funders against the engine's aggregates", stats / donorAggregate, 1.5, "x");

  // ---- a merge with the funder fields ----
  const std::string base = "(SELECT d.id AS DonorId, 0 AS Giftid, d.[display] AS donorname FROM donor_donors d WHERE d.id <= " +
                           std::to_string(kRecipients) + ")";
  std::string select, from = "FROM ", join = base + " T1";
  for (const auto& e : module::GrantMailingEntries(SqlServer()))
    if (e.kind == module::GrantMailingEntry::Query && e.mailingTypes.find("-1") != std::string_view::npos) {
      from += "(";
      select += "," + e.first;
      join += e.join + ")";
    }
  std::size_t merged = 0;
  const double merge = Median(3, [&] { merged = DataSet("SELECT T1.* " + select + " " + from + join).size(); });
  const double alone = Median(3, [&] { DataSet("SELECT T1.* FROM " + base + " T1"); });
  const double rate = merged / (merge / 1000);
  std::printf("%-4s merge of %zu recipients with the funder fields: %.1f ms = %.0f recipients/s; alone %.1f ms, ratio %.2f; "
              "goal 50000/s %s\n",
              kEngine, merged, merge, rate, alone, merge / alone, rate >= 50000 ? "met" : "MISSED");
  std::fflush(stdout);
  EXPECT_EQ(merged, static_cast<std::size_t>(kRecipients));
  testing_support::GoalAtLeast(std::string(kEngine) + " merge with the funder fields", rate, 50000, " recipients/s");
}

}  // namespace
}  // namespace grants

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
