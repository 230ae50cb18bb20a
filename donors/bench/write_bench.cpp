// The donor write benchmark: saving an edited donor with five contact items, and merging two
// donors with 1,000 gifts each, on a Jet file (SQLite), each against the same kind of work run
// by hand through the document in the same run (the row and item updates in one transaction;
// the gift re-pointing and row removal), printing the medians and the ratios.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "../tests/writes/write_fixture.h"
#include "com/enum.h"
#include "com/late.h"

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
  std::printf("%-46s %9.3f ms   by hand %9.3f ms   ratio %5.2f   goal %6.1f ms %s\n", what, ms, byHand, ms / byHand, goal,
              ms <= goal ? "met" : "MISSED");
  std::fflush(stdout);
}

class WriteBench : public WriteFixture {
 protected:
  void SetUp() override {
    WriteFixture::SetUp();
    OpenJetDatabase();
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
    saves.push_back(Millis([&] { ASSERT_TRUE(Save(*donor).ToBool()); }));
    byHand.push_back(Millis([&] {
      doc->BeginTrans();
      doc->Execute("UPDATE donor_donors SET Custom1 = 'x', lastAction = 'Edited', dateEntered = #1/1/2026# WHERE id = " + id);
      for (const char* t : {"donor_contactInfo_phones", "donor_contactInfo_emails", "donor_contactInfo_addresses"})
        doc->Execute(std::string("UPDATE ") + t + " SET FKdonorId = FKdonorId WHERE FKdonorId = " + id);
      doc->Execute("INSERT INTO history ([Source], [Group], [Action], Target, Description) VALUES (2, 1, 2, 1, 'x')");
      doc->CommitTrans();
    }));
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
  for (int r = 0; r < runs; ++r) {
    auto from = SavedDonor("From", std::to_string(r));
    auto to = SavedDonor("To", std::to_string(r));
    gifts(from->Id());
    gifts(to->Id());
    com::Variant text;
    merges.push_back(Millis([&] {
      ASSERT_TRUE(manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool())
          << LastError();
    }));
    auto a = SavedDonor("HandFrom", std::to_string(r));
    auto b = SavedDonor("HandTo", std::to_string(r));
    gifts(a->Id());
    gifts(b->Id());
    const std::string f = std::to_string(a->Id()), t = std::to_string(b->Id());
    byHand.push_back(Millis([&] {
      doc->BeginTrans();
      doc->Execute("UPDATE donor_gifts SET DonorId = " + t + " WHERE DonorId = " + f);
      doc->Execute("UPDATE donor_gifts_payments_credits SET CreditDonorId = " + t + " WHERE CreditDonorId = " + f);
      doc->Execute("DELETE FROM donor_donors WHERE id = " + f);
      doc->CommitTrans();
    }));
  }
  Report("merge two donors with 1,024 gifts each", Median(merges), Median(byHand), 200.0);
}

}  // namespace
}  // namespace donors::writetest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
