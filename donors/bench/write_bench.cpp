// The donor write benchmark: saving an edited donor with five contact items, and merging two
// donors with 1,000 gifts each, on a Jet file (SQLite), each against the very statements the
// operation ran, replayed by hand through the document in one transaction in the same run,
// printing the medians and the ratios.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "../tests/writes/write_fixture.h"
#include "com/enum.h"
#include "com/late.h"
#include "testing/bench_goal.h"

namespace donors::writetest {
namespace {

double Millis(const std::function<void()>& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Report(const char* what, double ms, double byHand, double goal) {
  std::printf("%-56s %9.3f ms   by hand %9.3f ms   ratio %5.2f   goal %6.1f ms %s\n", what, ms, byHand, ms / byHand, goal,
              ms <= goal ? "met" : "MISSED");
  std::fflush(stdout);
  testing_support::GoalAtMost(what, ms, goal, " ms");
}

class WriteBench : public WriteFixture {
 protected:
  void SetUp() override {
    WriteFixture::SetUp();
    OpenJetDatabase();
  }
  // The statements of one operation, by hand through the document, in one transaction that is
  // committed, or rolled back (so that the next run meets the database as before).
  void Replay(const std::vector<std::string>& statements, bool commit) {
    doc->BeginTrans();
    for (const auto& sql : statements) doc->Execute(sql);
    if (commit)
      doc->CommitTrans();
    else
      doc->RollbackTrans();
  }
};

TEST_F(WriteBench, SaveAnEditedDonorWithFiveContactItems) {
  auto donor = SavedDonor("Bench", "Saver");
  for (int i = 0; i < 3; ++i) AddItem(*donor, "phone", "P", "555");
  AddItem(*donor, "email", "E", "e@x");
  AddItem(*donor, "address", "A", "1 St");
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  const int runs = 200;
  std::vector<double> saves, byHand;
  const std::string id = std::to_string(donor->Id());
  for (int r = 0; r < runs; ++r) {
    com::Put(com::Variant(static_cast<com::IDispatch*>(donor.get())), "Custom1", "run " + std::to_string(r));
    for (const char* list : {"Phones", "EmailAddresses", "Addresses"})
      com::ForEach(com::Get(com::Variant(static_cast<com::IDispatch*>(donor.get())), list),
                   [](const com::Variant& item) { com::Put(item, "IsDirty", true); });
    Faults().sql.clear();
    Faults().captureSql = true;
    saves.push_back(Millis([&] { ASSERT_TRUE(Save(*donor).ToBool()); }));
    Faults().captureSql = false;
    const std::vector<std::string> statements = Faults().sql;
    byHand.push_back(Millis([&] { Replay(statements, true); }));  // the same rows written again
  }
  Report("save an edited donor with five contact items", Median(saves), Median(byHand), 5.0);
}

TEST_F(WriteBench, MergeTwoDonorsWithAThousandGiftsEach) {
  const int runs = 5;
  std::vector<double> merges, byHand;
  auto gifts = [&](std::int32_t donor) {
    const std::string d = std::to_string(donor);
    Sql("INSERT INTO donor_gifts (DonorId, FKCreditId, Amount) VALUES (" + d + ", 0, 1)");
    for (int i = 0; i < 10; ++i)  // doubling: 1,024 rows
      Sql("INSERT INTO donor_gifts (DonorId, FKCreditId, Amount) SELECT DonorId, FKCreditId, Amount FROM donor_gifts "
          "WHERE DonorId = " + d);
  };
  // The merge's own figure is committed; its ratio compares the merge and the replay of its
  // statements each in a transaction that is rolled back, so both meet the same rows.
  std::vector<double> inside;
  for (int r = 0; r < runs; ++r) {
    auto from = SavedDonor("From", std::to_string(r));
    auto to = SavedDonor("To", std::to_string(r));
    gifts(from->Id());
    gifts(to->Id());
    com::Variant text;
    auto merge = [&] {
      ASSERT_TRUE(manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool())
          << LastError();
    };
    Faults().sql.clear();
    Faults().captureSql = true;
    doc->BeginTrans();
    inside.push_back(Millis(merge));
    doc->RollbackTrans();
    Faults().captureSql = false;
    std::vector<std::string> statements;
    for (const auto& sql : Faults().sql)  // the lock rows are the document's own
      if (sql.find("INTERNAL_locks") == std::string::npos) statements.push_back(sql);
    byHand.push_back(Millis([&] { Replay(statements, false); }));
    merges.push_back(Millis(merge));
  }
  Report("merge two donors with 1,024 gifts each (rolled back)", Median(inside), Median(byHand), 200.0);
  std::printf("%-56s %9.3f ms   goal %6.1f ms %s\n", "merge two donors with 1,024 gifts each (committed)",
              Median(merges), 200.0, Median(merges) <= 200.0 ? "met" : "MISSED");
  testing_support::GoalAtMost("merge two donors with 1,024 gifts each (committed)", Median(merges), 200.0, " ms");
}

}  // namespace
}  // namespace donors::writetest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
