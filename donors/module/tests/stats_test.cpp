// The donation statistics of a donor over a Jet file: own gifts, pledges, soft credits and
// credits excluded from overall giving, first and last by date and payment, fiscal years, and
// when the statistics are computed.
#include <gtest/gtest.h>

#include "com/convert.h"
#include "db_fixture.h"
#include "donorsmodule/DonationStats.h"
#include "procedures/clock.h"

namespace donors::module::testing {
namespace {

// What the class extender hands an extension's OnNew: an object that forwards every name to the
// donor and holds it without owning it.
class WeakForward final : public com::Object {
 public:
  explicit WeakForward(com::Object* item) : item_(item) {}
  com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID& id) override {
    // Locking gives a strong reference for the length of the call, so the donor cannot go away in
    // the middle of it; once it has gone the lock is null and the call fails with E_UNEXPECTED.
    com::ComPtr<com::Object> o = item_.Lock();
    return o ? o->GetIDsOfNames(name, id) : com::E_UNEXPECTED;
  }
  com::HRESULT Invoke(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                      com::ExcepInfo* excep) override {
    com::ComPtr<com::Object> o = item_.Lock();
    return o ? o->Invoke(id, flags, args, result, excep) : com::E_UNEXPECTED;
  }

 private:
  com::WeakRef<com::Object> item_;
};

// Runs the real DonationStats against rows in the test database, with a fake donor that shares
// only its id with Ada's row. Tests add gifts, payments and credits first and then call OnInvoke,
// since the figures are read from the database at that point.
class Stats : public DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    // Noon on 15 March 2024 makes 2024 the current year and 2023 the previous one; the dates in
    // the tests are chosen around it.
    benivo::clock::SetNowForTesting(Day(2024, 3, 15) + 0.5);
    // The handler reads the fixture's fields at each call, so a test can still change fiscalMonth
    // after SetUp as long as it does so before OnInvoke. A key other than "fiscalmonth" gets the
    // day.
    provider->Child("DefaultValues")->On("GetDefaultValueByKey", [this](std::span<com::Variant> a) {
      auto value = com::MakeObject<Fake>("Default");
      value->Value("defaultValue", a[1].Deref().ToString() == "fiscalmonth" ? fiscalMonth : fiscalDay);
      return V(value);
    });
    donorId = Donor("Ada");
    other = Donor("Grace");
    parent->Value("id", com::Variant(donorId));
    stats->OnNew(V(parent));
  }
  void TearDown() override {
    // Undoes the pinned time, which would otherwise stay in force for tests that run later in the
    // same process.
    benivo::clock::SetNowForTesting(std::nullopt);
    DbFixture::TearDown();
  }
  // Stores a gift without amount or gift date: the money in these tests comes from its payments
  // alone. The highest id is taken for the new row, which holds while ids rise and nothing else
  // inserts in between.
  std::int32_t Gift(std::int32_t donor, bool pledge = false) {
    Sql("INSERT INTO donor_gifts (DonorId, created, deleted, pledge) VALUES (" + std::to_string(donor) + ", " +
        DateSql(Day(2024, 1, 1)) + ", " + BoolSql(false) + ", " + BoolSql(pledge) + ")");
    return Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
  }
  // A payment of the gift; a negative day leaves it unreceived.
  std::int32_t Pay(std::int32_t gift, double amount, double day, double expected = 0) {
    // The expected date is 1 January 2024 whatever the day received, so a figure that used it in
    // place of actualDate would put a 2023 payment in the wrong year.
    Sql("INSERT INTO donor_gifts_payments (giftId, actualAmount, actualDate, expectedAmount, expectedDate) VALUES (" +
        std::to_string(gift) + ", " + std::to_string(amount) + ", " + (day < 0 ? std::string("NULL") : DateSql(day)) +
        ", " + std::to_string(expected) + ", " + DateSql(Day(2024, 1, 1)) + ")");
    return Scalar("SELECT MAX(Id) FROM donor_gifts_payments").ToInt32();
  }
  // Credits part of a payment to another donor; `excluded` also takes that part off the paying
  // donor's overall giving.
  void Credit(std::int32_t payment, std::int32_t donor, double amount, bool excluded) {
    Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount, "
        "ExcludeFromDonationDonorOverallGiving) VALUES (" + std::to_string(payment) + ", " + std::to_string(donor) + ", " +
        std::to_string(amount) + ", " + BoolSql(excluded) + ")");
  }
  double Money(const char* member) { return com::Get(stats.get(), member).ToDouble(); }
  std::int32_t Number(const char* member) { return com::Get(stats.get(), member).ToInt32(); }

  std::int32_t donorId = 0, other = 0;
  // Text values by default, a fiscal year starting on 1 January; the fiscal year test puts a
  // number here instead, so both kinds have to be understood.
  com::Variant fiscalMonth{std::string("1")}, fiscalDay{std::string("1")};
  com::ComPtr<Fake> parent = com::MakeObject<Fake>("Donor");
  com::ComPtr<DonationStats> stats = com::MakeObject<DonationStats>();
};

TEST_F(Stats, OfADonorWithoutGiftsAreEmpty) {
  stats->OnInvoke();
  for (const char* m : {"DonationCount", "NumReceivedDonations", "SoftCreditDonationCount", "OverallDonationCount"})
    EXPECT_EQ(Number(m), 0) << m;
  for (const char* m : {"TotalDonations", "AverageDonation", "OverallTotalDonations", "TotalPledged"}) EXPECT_EQ(Money(m), 0) << m;
  // Without gifts the date stays Empty rather than becoming a zero date, which would read as a
  // real day.
  EXPECT_TRUE(com::Get(stats.get(), "LastDonationDate").IsEmpty());
  EXPECT_FALSE(com::Get(stats.get(), "ExcludedDonations").ToBool());
}

TEST_F(Stats, ListTheirFieldsBeforeTheExtendersCalls) {
  std::vector<std::string_view> names;
  for (const auto& member : stats->Table().members()) names.push_back(member.name);
  // The count includes the three calls at the end, so 42 members stand before them; a new field
  // changes this number and belongs ahead of OnNew.
  ASSERT_EQ(names.size(), 45u);
  EXPECT_EQ(names.front(), "DonationCount");
  EXPECT_EQ(std::vector<std::string_view>(names.end() - 5, names.end()),
            (std::vector<std::string_view>{"ExcludedDonations", "Recordset", "OnNew", "OnInvoke", "OnChange"}));
}

// Through the wrapper the class extender hands them, which nobody else keeps, the statistics
// reach the donor after OnNew.
TEST_F(Stats, ReachTheDonorThroughTheWrapperTheExtenderHandsThem) {
  Pay(Gift(donorId), 40, Day(2024, 2, 1));
  auto fresh = com::MakeObject<DonationStats>();
  // The wrapper is a temporary: after this statement it lives only if OnNew's receiver took a
  // strong reference to it. A weak one would find nothing when OnInvoke asks for the donor.
  fresh->OnNew(com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<WeakForward>(parent.get()))));
  fresh->OnInvoke();
  EXPECT_EQ(com::Get(fresh.get(), "NumReceivedDonations").ToInt32(), 1);
  EXPECT_EQ(com::Get(fresh.get(), "TotalDonations").ToDouble(), 40);
}

TEST_F(Stats, TakeFirstAndLastByDateThenPayment) {
  const auto gift = Gift(donorId);
  const auto p100 = Pay(gift, 100, Day(2024, 2, 1));
  // Same day as the 100, so only the payment id decides. The amounts fall while the ids rise, so a
  // tie broken by ascending amount would swap first and last.
  Pay(gift, 50, Day(2024, 2, 1));
  stats->OnInvoke();
  EXPECT_EQ(Money("FirstDonation"), 100) << "the smaller payment id is first on the same day";
  EXPECT_EQ(Money("LastDonation"), 50);
  EXPECT_EQ(Money("TotalDonations"), 150);
  EXPECT_EQ(Money("AverageDonation"), 75);
  EXPECT_EQ(Money("LargestDonation"), 100);
  EXPECT_EQ(Money("SmallestDonation"), 50);
  EXPECT_EQ(Money("CurrentYearDonations"), 150);
  (void)p100;
}

TEST_F(Stats, CountPledgesExclusionsAndSoftCredits) {
  const auto pledge = Gift(donorId, true);
  Pay(pledge, 0, -1, 200);
  const auto paid = Pay(pledge, 100, Day(2024, 3, 1), 100);
  Credit(paid, other, 30, true);
  const auto othersGift = Gift(other);
  // The credit falls in 2023 by the payment's date, although the gift row was created in 2024.
  Credit(Pay(othersGift, 80, Day(2023, 6, 1)), donorId, 25, false);
  stats->OnInvoke();
  // Pledged money is the sum of the expected amounts, 200 + 100, received or not; the expected
  // payments below keep only the 200 still to come.
  EXPECT_EQ(Money("TotalPledged"), 300);
  EXPECT_EQ(Money("ExpectedPledgePayments"), 200);
  EXPECT_EQ(Number("DonationCount"), 2);
  EXPECT_EQ(Number("NumReceivedDonations"), 1);
  EXPECT_TRUE(com::Get(stats.get(), "ExcludedDonations").ToBool());
  EXPECT_EQ(Money("TotalDonations"), 100);
  EXPECT_EQ(Money("SoftCreditTotalDonations"), 25);
  EXPECT_EQ(Money("SoftCreditPreviousYearDonations"), 25);
  // The excluded credit comes off the donor's own payment, 100 - 30 = 70, and the credit received
  // adds 25, making 95. TotalDonations above keeps the full 100.
  EXPECT_EQ(Money("OverallTotalDonations"), 70 + 25);
}

TEST_F(Stats, LeaveAPaymentFullyExcludedOutOfOverallGiving) {
  const auto paid = Pay(Gift(donorId), 100, Day(2024, 3, 1));
  // The exclusion uses up the whole payment, 100 - 100 = 0, so it leaves the overall count as well
  // as the overall total.
  Credit(paid, other, 100, true);
  stats->OnInvoke();
  EXPECT_EQ(Money("TotalDonations"), 100);
  EXPECT_EQ(Number("OverallDonationCount"), 0);
  EXPECT_EQ(Money("OverallTotalDonations"), 0);
}

// A payment whose amounts were left blank (NULL) counts as 0 instead of failing every figure.
TEST_F(Stats, CountABlankAmountAsNothing) {
  const auto pledge = Gift(donorId, true);
  Pay(pledge, 60, Day(2024, 2, 1), 60);
  // Written directly because Pay turns every amount into a number and cannot store NULL.
  Sql("INSERT INTO donor_gifts_payments (giftId, actualAmount, actualDate, expectedAmount, expectedDate) VALUES (" +
      std::to_string(pledge) + ", NULL, NULL, NULL, " + DateSql(Day(2024, 6, 1)) + ")");
  stats->OnInvoke();
  EXPECT_EQ(Number("DonationCount"), 2);
  EXPECT_EQ(Number("NumReceivedDonations"), 1);
  EXPECT_EQ(Money("TotalDonations"), 60);
  EXPECT_EQ(Money("TotalPledged"), 60);
  EXPECT_EQ(Money("ExpectedPledgePayments"), 0);
  // The blank payment still counts here, so an amount of 0 alone does not drop a payment from
  // overall giving, as a full exclusion does.
  EXPECT_EQ(Number("OverallDonationCount"), 2);
}

TEST_F(Stats, SplitFiscalYearsAndRoundAverages) {
  // With the year starting on 1 July and the clock in March 2024, the current fiscal year began on
  // 1 July 2023 and the previous one runs from 1 July 2022 to 30 June 2023, giving 40 and 30 + 30.
  fiscalMonth = com::Variant(std::int32_t{7});
  const auto gift = Gift(donorId);
  Pay(gift, 40, Day(2023, 7, 1));   // first day of the current fiscal year
  Pay(gift, 30, Day(2023, 6, 30));  // last day of the previous one
  Pay(gift, 30, Day(2022, 7, 1));
  stats->OnInvoke();
  EXPECT_EQ(Money("CurrentFiscalYearDonations"), 40);
  EXPECT_EQ(Money("PreviousFiscalYearDonations"), 60);
  // 100 / 3 is rounded to four decimal places.
  EXPECT_DOUBLE_EQ(Money("AverageDonation"), 33.3333);
  EXPECT_EQ(Money("PreviousYearDonations"), 70);
}

TEST_F(Stats, ComputeOnFirstReadAndAfterSavesOfReadStatistics) {
  Pay(Gift(donorId), 10, Day(2024, 1, 5));
  stats->OnChange();
  EXPECT_FALSE(stats->Computed()) << "a save of a donor whose statistics were never read costs nothing";
  stats->OnInvoke();
  // Stored after the first computation: OnChange must start from zero to reach 10 + 5 = 15, as
  // adding to the old total would give 25.
  Pay(Gift(donorId), 5, Day(2024, 1, 6));
  stats->OnChange();
  EXPECT_EQ(Money("TotalDonations"), 15) << "a fresh computation, not an added one";
  com::Put(stats.get(), "TotalDonations", 1.5);
  EXPECT_EQ(Money("TotalDonations"), 1.5) << "a caller may write a field";
  stats->OnChange();
  EXPECT_EQ(Money("TotalDonations"), 15) << "the next computation overwrites it";
  EXPECT_EQ(Number("DonationCount"), 2);
  EXPECT_TRUE(com::Get(stats.get(), "Recordset").IsObject());
}

TEST_F(Stats, DoNotKeepTheirDonorAlive) {
  auto donor = com::MakeObject<Fake>("Donor");
  const auto before = donor->RefCount();
  auto own = com::MakeObject<DonationStats>();
  own->OnNew(com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<WeakForward>(donor.get()))));
  // Neither the wrapper nor the statistics may add a reference; with a donor that holds its own
  // statistics, one would close a cycle and neither would be freed.
  EXPECT_EQ(donor->RefCount(), before);
  donor = nullptr;
  // The donor has gone: the call through the wrapper fails, and the failure reaches the caller.
  EXPECT_THROW(own->OnInvoke(), com::ComError);
  // The failed run still counts as computed, and a later read answers 0 instead of raising again.
  EXPECT_EQ(com::Get(own.get(), "DonationCount").ToInt32(), 0);
  EXPECT_TRUE(own->Computed());
}

// Without a donor (none handed over yet, or Nothing) the computation fails as a read of Nothing
// would, after clearing what a caller wrote; it never answers as a donor without gifts.
TEST_F(Stats, WithoutADonorRaiseTheMissingObjectError) {
  for (const bool handed : {false, true}) {
    auto lone = com::MakeObject<DonationStats>();
    if (handed) lone->OnNew(com::Variant::Nothing());
    // Written before the failing run so that the 0 expected below proves the fields are cleared
    // before the error is raised.
    com::Put(lone.get(), "TotalDonations", 5.0);
    try {
      lone->OnInvoke();
      ADD_FAILURE() << "computed without a donor";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 91) << handed;
    }
    EXPECT_EQ(com::Get(lone.get(), "TotalDonations").ToDouble(), 0) << handed;
    EXPECT_TRUE(lone->Computed()) << handed;
  }
}

}  // namespace
}  // namespace donors::module::testing
