// The current period of a recurring profile: the schedules as a table of dates, inactive
// profiles, an end date inside the period; the storage of profiles; and the expected pledge
// payments of a donor.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "fixture.h"
#include "records/RecurringPeriod.h"

namespace donations::testing {
namespace {

using namespace std::chrono;

double Day(int y, unsigned m, unsigned d) {
  return static_cast<double>(sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count() + 25569);
}

TEST(RecurringPeriodTest, SchedulesFromTheStartDate) {
  struct Case {
    std::int32_t status, frequency;
    double start, end, today, from, to;
  };
  const Case cases[] = {
      {1, 1, Day(2024, 6, 3), 0, Day(2024, 6, 12), Day(2024, 6, 10), Day(2024, 6, 16)},    // weekly
      {1, 2, Day(2024, 6, 3), 0, Day(2024, 6, 12), Day(2024, 6, 3), Day(2024, 6, 16)},     // biweekly
      {1, 3, Day(2023, 1, 31), 0, Day(2023, 2, 20), Day(2023, 1, 31), Day(2023, 2, 27)},   // monthly, month end
      {1, 3, Day(2023, 1, 31), 0, Day(2023, 3, 1), Day(2023, 2, 28), Day(2023, 3, 30)},
      {1, 0, Day(2023, 1, 31), 0, Day(2023, 3, 1), Day(2023, 2, 28), Day(2023, 3, 30)},    // frequency 0: monthly
      {1, 4, Day(2024, 3, 1), 0, Day(2024, 3, 15), Day(2024, 3, 1), Day(2024, 3, 15)},     // semimonthly
      {1, 4, Day(2024, 3, 1), 0, Day(2024, 3, 16), Day(2024, 3, 16), Day(2024, 3, 31)},
      {1, 4, Day(2024, 3, 1), 0, Day(2024, 4, 20), Day(2024, 4, 16), Day(2024, 4, 30)},
      {1, 4, Day(2023, 1, 31), 0, Day(2023, 2, 20), Day(2023, 2, 15), Day(2023, 2, 27)},
      {1, 5, Day(2023, 11, 30), 0, Day(2024, 3, 1), Day(2024, 2, 29), Day(2024, 5, 29)},  // quarterly
      {1, 6, Day(2020, 2, 29), 0, Day(2023, 3, 5), Day(2023, 2, 28), Day(2024, 2, 28)},    // annually from a leap day: Feb 29 again in 2024
      {1, 3, Day(2024, 6, 12), 0, Day(2024, 6, 12), Day(2024, 6, 12), Day(2024, 7, 11)},   // starts today
      {1, 3, Day(2024, 1, 10), Day(2024, 6, 20), Day(2024, 6, 15), Day(2024, 6, 10), Day(2024, 6, 20)},  // end inside
      {1, 3, Day(2024, 1, 10), Day(2024, 6, 20) + 0.5, Day(2024, 6, 15), Day(2024, 6, 10), Day(2024, 6, 20) + 0.5},  // as it stands
      {1, 3, Day(2024, 1, 10), Day(2024, 6, 15) + 0.5, Day(2024, 6, 15), Day(2024, 6, 10), Day(2024, 6, 15) + 0.5},  // ends today
      {2, 3, Day(2024, 1, 10), 0, Day(2024, 6, 15), 0, 0},                                  // not active
      {1, 3, Day(2024, 7, 1), 0, Day(2024, 6, 15), 0, 0},                                   // not started
      {1, 3, Day(2024, 1, 1), Day(2024, 5, 1), Day(2024, 6, 15), 0, 0},                     // ended
      {1, 1, Day(1990, 1, 1), 0, Day(2024, 6, 12), Day(2024, 6, 10), Day(2024, 6, 16)},    // decades of weeks
  };
  for (const auto& c : cases) {
    Period p = CurrentPeriod(c.status, c.start, c.end, c.frequency, c.today + 0.4);
    EXPECT_EQ(p.start, c.from) << c.frequency << " " << c.today;
    EXPECT_EQ(p.end, c.to) << c.frequency << " " << c.today;
  }
}

// The schedule searched period by period from the first one, each start and end counted from
// the start date; a month step that lands past the end of a month takes its last day.
Period PeriodByWalking(std::int32_t status, std::int64_t start, std::int64_t end, std::int32_t frequency,
                       std::int64_t today) {
  if (status != 1 || start > today || (end != 0 && end < today)) return {};
  auto plusMonths = [](std::int64_t oleDay, int count) {
    const year_month_day d{sys_days{days{oleDay - 25569}}};
    year_month_day moved = (year_month{d.year(), d.month()} + months{count}) / d.day();
    if (!moved.ok()) moved = year_month_day{year_month_day_last{moved.year(), month_day_last{moved.month()}}};
    return static_cast<std::int64_t>(sys_days{moved}.time_since_epoch().count()) + 25569;
  };
  auto plusSteps = [&](std::int64_t count) -> std::int64_t {
    if (frequency == 1) return start + 7 * count;
    if (frequency == 2) return start + 14 * count;
    if (frequency == 5) return plusMonths(start, static_cast<int>(3 * count));
    if (frequency == 6) return plusMonths(start, static_cast<int>(12 * count));
    return plusMonths(start, static_cast<int>(count));
  };
  std::int64_t from = 0, to = 0;
  for (std::int64_t i = 1, n = 1; i < 100000; ++i) {
    if (i > 1 && i % 2 == 1) ++n;
    if (frequency != 4) {
      from = plusSteps(i - 1);
      to = plusSteps(i) - 1;
    } else if (i % 2 == 1) {
      from = plusMonths(start, static_cast<int>(n - 1));
      to = from + 15 - 1;
    } else {
      from = from + 15;
      to = plusMonths(start, static_cast<int>(n)) - 1;
    }
    if (from <= today && to >= today)
      return {static_cast<double>(from), static_cast<double>(end != 0 && end < to ? end : to)};
  }
  ADD_FAILURE() << "no period holds the day " << today;
  return {};
}

// Every schedule, from start dates at month ends, on leap days and mid-month, with and without
// an end date, against the walk above for every day of the three years after the start.
TEST(RecurringPeriodTest, AgreesWithAPeriodByPeriodWalkOnEveryDay) {
  const double starts[] = {Day(2023, 1, 29), Day(2023, 1, 30), Day(2023, 1, 31), Day(2024, 1, 31), Day(2024, 2, 29),
                           Day(2023, 2, 28), Day(2023, 3, 31), Day(2023, 5, 15), Day(2023, 8, 31), Day(2023, 11, 30),
                           Day(2023, 12, 16)};
  int mismatches = 0;
  for (double start : starts)
    for (std::int32_t frequency : {0, 1, 2, 3, 4, 5, 6, 9})
      for (double end : {0.0, start + 500})
        for (double today = start - 3; today <= start + 3 * 366 && mismatches < 5; ++today) {
          const Period want = PeriodByWalking(1, static_cast<std::int64_t>(start), static_cast<std::int64_t>(end),
                                              frequency, static_cast<std::int64_t>(today));
          const Period got = CurrentPeriod(1, start, end, frequency, today + 0.75);
          if (got.start == want.start && got.end == want.end) continue;
          ++mismatches;
          ADD_FAILURE() << "frequency " << frequency << ", start " << start << ", end " << end << ", today " << today
                        << ": " << got.start << "-" << got.end << " against " << want.start << "-" << want.end;
        }
}

class PledgePaymentsTest : public GiftFixture {
 protected:
  void SetUp() override {
    GiftFixture::SetUp();
    OpenJet();
  }
  std::int32_t Pledge(bool closed = false, bool deleted = false) {
    Sql("INSERT INTO donor_gifts (DonorId, pledge, closed, deleted, dateEntered) VALUES (" + std::to_string(donor) + ", -1, " +
        (closed ? "-1" : "0") + ", " + (deleted ? "-1" : "0") + ", 45000)");
    return Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
  }
  void Payment(std::int32_t gift, double expected, double amount, bool paid = false, int event = 0) {
    Sql("INSERT INTO donor_gifts_payments (GiftId, expectedDate, expectedAmount, actualDate, VaredIdadidEventId) VALUES (" +
        std::to_string(gift) + ", " + std::to_string(expected) + ", " + std::to_string(amount) + ", " +
        (paid ? "45001" : "NULL") + ", " + std::to_string(event) + ")");
  }
  std::vector<std::int32_t> Rows(double amount, int event) {
    com::Variant d(donor), a(amount), e(event);
    com::Variant rs = manage->GetExpectedPledgePaymentsForDonor(d, a, e);
    auto* r = dynamic_cast<ado::Recordset*>(rs.RawDispatch());
    std::vector<std::int32_t> out;
    for (; r && !r->EOF_(); r->MoveNext()) out.push_back(r->Value(*r->FieldIndex("PaymentId")).ToInt32());
    return out;
  }
};

TEST_F(PledgePaymentsTest, OpenUnpaidPaymentsOfOpenPledgesEarliestFirst) {
  const std::int32_t a = Pledge(), b = Pledge(), closed = Pledge(true), deleted = Pledge(false, true);
  Payment(a, 45010, 50);                  // 1
  Payment(a, 45030, 25);                  // 2
  Payment(b, 45020, 50, false, 9);        // 3, tied to another online event
  Payment(b, 45005, 50, true);            // 4, paid
  Payment(closed, 45001, 50);             // 5
  Payment(deleted, 45001, 50);            // 6
  const std::int32_t c = Pledge();
  Payment(c, 45025, 50, false, 7);        // 7, tied to online event 7
  EXPECT_EQ(Rows(0, 0), (std::vector<std::int32_t>{1, 3, 7, 2}));
  EXPECT_EQ(Rows(50, 0), (std::vector<std::int32_t>{1, 3, 7}));
  EXPECT_EQ(Rows(0, 7), (std::vector<std::int32_t>{1, 7, 2}));
  EXPECT_EQ(Rows(0, 9), (std::vector<std::int32_t>{1, 3, 2}));
}

TEST_F(PledgePaymentsTest, TiesGoByEntryDateThenGiftThenPaymentAndAGiftThatIsNoPledgeGivesNone) {
  const std::int32_t later = Pledge(), earlier = Pledge(), same = Pledge();
  Sql("UPDATE donor_gifts SET dateEntered = 44990 WHERE Id = " + std::to_string(earlier));
  Sql("INSERT INTO donor_gifts (DonorId, pledge, closed, deleted, dateEntered) VALUES (" + std::to_string(donor) +
      ", 0, 0, 0, 44980)");
  const std::int32_t gift = Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
  Payment(same, 45010, 50);     // 1
  Payment(later, 45010, 50);    // 2
  Payment(later, 45010, 50);    // 3
  Payment(earlier, 45010, 50);  // 4
  Payment(gift, 45001, 50);     // 5, of a gift that is no pledge
  EXPECT_EQ(Rows(0, 0), (std::vector<std::int32_t>{4, 2, 3, 1}));
}

class RecurringProfilesTest : public GiftFixture {
 protected:
  void SetUp() override {
    GiftFixture::SetUp();
    OpenJet();
  }
  com::Variant NewProfile(const std::string& name, std::int32_t frequency, double start) {
    com::Variant p = manage->GetNewRecurringProfile(com::Variant(donor));
    com::Put(p, "Name", name);
    com::Put(p, "Frequency", frequency);
    com::Put(p, "StartDate", com::Date{start});
    com::Put(p, "Amount", 25);
    return p;
  }
};

TEST_F(RecurringProfilesTest, SavedWithItsPeriodFoundAgainAndCleanAfterASave) {
  com::Variant p = NewProfile("Monthly gift", 3, Day(2023, 1, 31));  // today is 15 March 2023
  com::Put(p, "CreditAccountNumber", "4111111111111111");
  ASSERT_TRUE(manage->UpdateRecurringProfile(p, com::Variant(false))) << LastError();
  const std::int32_t id = com::Get(p, "id").ToInt32();
  EXPECT_GT(id, 0);
  EXPECT_FALSE(com::Get(p, "IsNew").ToBool());
  EXPECT_EQ(Scalar("SELECT CurrentPeriodStart FROM donor_recurring_donation_profiles").ToDate().days, Day(2023, 2, 28));
  EXPECT_EQ(Scalar("SELECT CurrentPeriodEnd FROM donor_recurring_donation_profiles").ToDate().days, Day(2023, 3, 30));
  EXPECT_EQ(Scalar("SELECT CreditAccountNumber FROM donor_recurring_donation_profiles").ToString(), "enc1:1111111111111114");
  EXPECT_EQ(Scalar("SELECT CreateUser FROM donor_recurring_donation_profiles").ToInt32(), 7);
  com::Variant loaded = manage->GetRecurringProfile(com::Variant(id));
  ASSERT_TRUE(loaded.IsObject());
  EXPECT_EQ(com::Get(loaded, "CreditAccountNumber").ToString(), "4111111111111111");
  EXPECT_EQ(com::Get(loaded, "Name").ToString(), "Monthly gift");
  // Saving the same object again writes nothing; an inactive profile stores no period.
  ASSERT_TRUE(manage->UpdateRecurringProfile(p, com::Variant(false)));
  EXPECT_EQ(Count("donor_recurring_donation_profiles"), 1);
  EXPECT_TRUE(Scalar("SELECT LastUpdateDate FROM donor_recurring_donation_profiles").IsNull());
  // A loaded profile reports changes: saved as it is, it is written with a new stamp.
  EXPECT_TRUE(com::Get(loaded, "IsDirty").ToBool());
  ASSERT_TRUE(manage->UpdateRecurringProfile(loaded, com::Variant(false)));
  EXPECT_FALSE(Scalar("SELECT LastUpdateDate FROM donor_recurring_donation_profiles").IsNull());
  EXPECT_EQ(Scalar("SELECT CurrentPeriodStart FROM donor_recurring_donation_profiles").ToDate().days, Day(2023, 2, 28));
  loaded = manage->GetRecurringProfile(com::Variant(id));
  com::Put(loaded, "Status", 2);
  ASSERT_TRUE(manage->UpdateRecurringProfile(loaded, com::Variant(false)));
  EXPECT_TRUE(Scalar("SELECT CurrentPeriodStart FROM donor_recurring_donation_profiles").IsNull());
  EXPECT_EQ(Scalar("SELECT LastUpdateUser FROM donor_recurring_donation_profiles").ToInt32(), 7);
}

// An object of a page or add-in that answers to a profile's names is not a profile: the manager
// cannot set its id or flags, so it refuses it before anything is written.
class LookAlikeProfile : public com::Object {
 public:
  std::int32_t Frequency() const { return 3; }
  bool IsNew() const { return true; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<LookAlikeProfile>("RecurringProfile")
                              .Get("Frequency", &LookAlikeProfile::Frequency)
                              .Get("IsNew", &LookAlikeProfile::IsNew)
                              .Get("IsDirty", &LookAlikeProfile::IsNew)
                              .Done();
    return t;
  }
};

TEST_F(RecurringProfilesTest, AnObjectThatIsNotAProfileIsRefusedBeforeAnyWrite) {
  com::Variant foreign(com::MakeObject<LookAlikeProfile>());
  EXPECT_FALSE(manage->UpdateRecurringProfile(foreign, com::Variant(false)));
  EXPECT_EQ(Count("donor_recurring_donation_profiles"), 0);
  EXPECT_EQ(LastError(), "The UpdateRecurringProfile method requires a valid recurring profile object");
}

// The same holds for the search class: one that only answers to the criteria's names is refused.
class LookAlikeCriteria : public com::Object {
 public:
  com::Variant Empty() const { return {}; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<LookAlikeCriteria>("Criteria")
                              .Get("RecurringProfileId", &LookAlikeCriteria::Empty)
                              .Get("CustomWhere", &LookAlikeCriteria::Empty)
                              .Done();
    return t;
  }
};

TEST_F(RecurringProfilesTest, OnlyTheProfilesSearchClassIsSearchedWith) {
  const std::pair<const char*, com::Variant> cases[] = {{"a look-alike", com::Variant(com::MakeObject<LookAlikeCriteria>())},
                                                        {"a profile", manage->GetNewRecurringProfile(com::Variant(0))},
                                                        {"a number", com::Variant(3)},
                                                        {"nothing", com::Variant::Nothing()}};
  for (const auto& [name, given] : cases) {
    SCOPED_TRACE(name);
    app->shell->errors.clear();
    EXPECT_TRUE(manage->GetRecurringProfilesBySearch(given).IsNothing());
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(LastError(), "The GetRecurringProfilesBySearch method requires a valid search class");
  }
  EXPECT_EQ(com::Get(manage->GetRecurringProfilesBySearch(manage->GetNewRecurringProfilesCriteria()), "Count").ToInt32(), 0);
}

TEST_F(RecurringProfilesTest, ThePeriodOfAnythingButAProfileIsRefusedWithoutAWrite) {
  com::Variant stored = NewProfile("Monthly gift", 3, Day(2023, 1, 31));
  ASSERT_TRUE(manage->UpdateRecurringProfile(stored, com::Variant(false))) << LastError();
  Sql("UPDATE donor_recurring_donation_profiles SET CurrentPeriodStart = NULL");
  const std::pair<const char*, com::Variant> cases[] = {{"a look-alike", com::Variant(com::MakeObject<LookAlikeProfile>())},
                                                        {"nothing", com::Variant::Nothing()},
                                                        {"the profile's id", com::Get(stored, "id")}};
  for (auto [name, given] : cases) {
    SCOPED_TRACE(name);
    app->shell->errors.clear();
    manage->UpdateRecurringProfileCurrentPeriod(given);
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(LastError(), "The UpdateRecurringProfileCurrentPeriod method requires a valid recurring profile object");
  }
  EXPECT_EQ(Count("donor_recurring_donation_profiles", "CurrentPeriodStart IS NULL"), 1);
  manage->UpdateRecurringProfileCurrentPeriod(stored);  // a profile is written
  EXPECT_EQ(Count("donor_recurring_donation_profiles", "CurrentPeriodStart IS NULL"), 0);
}

TEST_F(RecurringProfilesTest, SearchActionsAndDelete) {
  for (auto [name, f] : {std::pair<const char*, int>{"Weekly church gift", 1}, {"Annual gala pledge", 6}}) {
    com::Variant p = NewProfile(name, f, Day(2023, 1, 2));
    ASSERT_TRUE(manage->UpdateRecurringProfile(p, com::Variant(false)));
  }
  // The words of a search must occur in the name in their order, anything between them.
  for (auto [search, count] : {std::pair<const char*, int>{"church gift", 1}, {"gift church", 0}, {"Weekly gift", 1},
                               {"gala", 1}, {"g", 2}}) {
    com::Variant c = manage->GetNewRecurringProfilesCriteria();
    com::Put(c, "SearchString", search);
    EXPECT_EQ(com::Get(manage->GetRecurringProfilesBySearch(c), "Count").ToInt32(), count) << search;
  }
  EXPECT_EQ(com::Get(com::Call(manage->GetRecurringProfiles(com::Variant(donor)), "Item", 1), "Name").ToString(),
            "Annual gala pledge");  // ordered by name
  com::Variant message, profile;
  EXPECT_FALSE(manage->IsValidRecurringProfileAction(com::Variant(999), com::Variant(2), message, profile));
  EXPECT_EQ(message.ToString(),
            "The recurring profile no longer exists.</br></br>The request to Edit the recurring profile is no longer valid.");
  EXPECT_TRUE(manage->IsValidRecurringProfileAction(com::Variant(1), com::Variant(3), message, profile));
  EXPECT_EQ(com::Get(profile, "id").ToInt32(), 1);
  // An id that is not valid is named as it was given; one that is no number fails in the
  // member's own words.
  const std::pair<com::Variant, const char*> invalid[] = {
      {com::Variant(0), "Could not retrieve recurring profile because id is not valid (recurringprofileid=0)"},
      {com::Variant(-2), "Could not retrieve recurring profile because id is not valid (recurringprofileid=-2)"},
      {com::Variant(), "Could not retrieve recurring profile because id is not valid (recurringprofileid=)"},
      {com::Variant("abc"), "GetRecurringProfile could not be executed (recurringprofileid=abc, err="},
  };
  for (const auto& [given, text] : invalid) {
    app->shell->errors.clear();
    EXPECT_TRUE(manage->GetRecurringProfile(given).IsNothing()) << text;
    ASSERT_EQ(app->shell->errors.size(), 1u) << text;
    EXPECT_EQ(LastError().rfind(text, 0), 0u) << LastError();
  }
  // A gift made under the profile: unlinked, or deleted with it.
  auto gift = NewGift({{7, 25}});
  gift->SetInternal(FieldId("FKRecurringProfileId"), com::Variant(1));
  ASSERT_TRUE(Save(*gift)) << LastError();
  // A pledge under the profile: its received payment goes back to expected through the ledger's
  // removal (which answers nothing), its scheduled one stays.
  Sql("INSERT INTO donor_gifts (DonorId, pledge, closed, deleted) VALUES (" + std::to_string(donor) + ", -1, 0, 0)");
  const std::int32_t pledge = Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
  for (const char* actual : {"45001", "NULL"})
    Sql("INSERT INTO donor_gifts_payments (GiftId, expectedDate, expectedAmount, actualDate, FKRecurringProfileId) VALUES (" +
        std::to_string(pledge) + ", 45000, 25, " + actual + ", 1)");
  const std::int32_t paid = Scalar("SELECT MIN(Id) FROM donor_gifts_payments WHERE GiftId = " + std::to_string(pledge)).ToInt32();
  ASSERT_TRUE(manage->DeleteRecurringProfile(com::Variant(2), com::Variant(false)));
  ASSERT_TRUE(manage->DeleteRecurringProfile(com::Variant(1), com::Variant(true))) << LastError();
  EXPECT_EQ(Count("donor_recurring_donation_profiles"), 0);
  EXPECT_EQ(Count("donor_gifts", "deleted <> 0"), 1);
  EXPECT_EQ(app->donation->accounting->removedPledgePayments, (std::vector<std::pair<std::int32_t, std::int32_t>>{{pledge, paid}}));
  EXPECT_EQ(Count("donor_gifts_payments", "GiftId = " + std::to_string(pledge)), 2);
  // Deleted with its donations, the profile unlinks nothing: what stays keeps its link.
  EXPECT_EQ(Count("donor_gifts_payments", "GiftId = " + std::to_string(pledge) + " AND FKRecurringProfileId = 1"), 2);
  app->security->allowAll = false;
  // The profiles' search asks no right of its own: an empty list, not a refusal.
  com::Variant none = manage->GetRecurringProfiles(com::Variant(donor));
  ASSERT_TRUE(none.IsObject() && !none.IsNothing()) << LastError();
  EXPECT_EQ(com::Get(none, "Count").ToInt32(), 0);
  EXPECT_FALSE(manage->UpdateRecurringProfile(profile, com::Variant(false)));
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Not Authorized To Add or Update Recurring Donation Profiles");
}

// A row limit of 0 reads every profile, a positive one at most that many; Create is valid for a
// profile not stored yet and hands a new one back; a delete without a valid id changes nothing,
// and one without the associations only unlinks the payments made under the profile.
TEST_F(RecurringProfilesTest, RowLimitsCreateAndDeletesThatKeepThePayments) {
  for (int i = 1; i <= 6; ++i) {
    com::Variant p = NewProfile("Gift " + std::to_string(i), 3, Day(2023, 1, 2));
    ASSERT_TRUE(manage->UpdateRecurringProfile(p, com::Variant(false)));
  }
  for (auto [limit, count] : {std::pair{0, 6}, {5, 5}}) {
    com::Variant c = manage->GetNewRecurringProfilesCriteria();
    com::Put(c, "MaxRows", limit);
    EXPECT_EQ(com::Get(manage->GetRecurringProfilesBySearch(c), "Count").ToInt32(), count) << limit;
  }
  com::Variant message, created;
  EXPECT_TRUE(manage->IsValidRecurringProfileAction(com::Variant(0), com::Variant(1), message, created));
  ASSERT_TRUE(created.IsObject());
  EXPECT_TRUE(com::Get(created, "IsNew").ToBool());

  auto gift = NewGift({{7, 25}});
  gift->SetInternal(FieldId("FKRecurringProfileId"), com::Variant(1));
  ASSERT_TRUE(Save(*gift)) << LastError();
  app->shell->errors.clear();
  EXPECT_FALSE(manage->DeleteRecurringProfile(com::Variant(0), com::Variant(true)));
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(LastError(), "Could not delete recurring profile because id is not valid (recurringprofileid=0)");
  EXPECT_EQ(Count("donor_recurring_donation_profiles"), 6);
  ASSERT_TRUE(manage->DeleteRecurringProfile(com::Variant(1), com::Variant(false))) << LastError();
  EXPECT_EQ(Count("donor_recurring_donation_profiles"), 5);
  EXPECT_EQ(Count("donor_gifts", "deleted = 0"), 1);
  EXPECT_EQ(Count("donor_gifts_payments", "FKRecurringProfileId = 0"), 1);
}

// The gifts under a profile are removed by a member of their own: an id of 0 is refused in
// words, and a gift that cannot be deleted (here for want of the right) takes the profile's
// delete back with everything it had done.
TEST_F(RecurringProfilesTest, TheGiftsUnderAProfileGoWithItOrNothingDoes) {
  com::Variant p = NewProfile("Monthly gift", 3, Day(2023, 1, 2));
  ASSERT_TRUE(manage->UpdateRecurringProfile(p, com::Variant(false)));
  app->shell->errors.clear();
  EXPECT_FALSE(manage->DeleteRecurringProfileDonations(0));
  EXPECT_EQ(LastError(), "Could not delete recurring profile donations because recurring profile id is not valid (Recurringid=0)");

  auto gift = NewGift({{7, 25}});
  gift->SetInternal(FieldId("FKRecurringProfileId"), com::Variant(1));
  ASSERT_TRUE(Save(*gift)) << LastError();
  app->security->allowAll = false;
  app->security->allowed = {"recurring/delete"};
  app->shell->errors.clear();
  EXPECT_FALSE(manage->DeleteRecurringProfile(com::Variant(1), com::Variant(true)));
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Not Authorized To Delete Donation/Pledge");
  EXPECT_EQ(LastError(), "DonationManage:DeleteRecurringProfileDonations:A gift made under the recurring profile could not be deleted.");
  EXPECT_EQ(Count("donor_recurring_donation_profiles"), 1);
  EXPECT_EQ(Count("donor_gifts_payments", "FKRecurringProfileId = 1"), 1);
  EXPECT_EQ(Count("donor_gifts", "deleted = 0"), 1);
}

// A search, save or delete that fails is reported in its own words, and nothing is answered.
TEST_F(RecurringProfilesTest, FailuresAreReportedInTheirOwnWords) {
  com::Variant stored = NewProfile("Monthly gift", 3, Day(2023, 1, 2));
  ASSERT_TRUE(manage->UpdateRecurringProfile(stored, com::Variant(false)));
  com::Variant loaded = manage->GetRecurringProfile(com::Variant(1));  // dirty once loaded
  ASSERT_TRUE(loaded.IsObject() && !loaded.IsNothing()) << LastError();
  Sql("DROP TABLE donor_recurring_donation_profiles");
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* start;
    bool closed;  // the text ends with the closing parenthesis of its own
  };
  const Case cases[] = {
      {"search", [&] { EXPECT_TRUE(manage->GetRecurringProfilesBySearch(manage->GetNewRecurringProfilesCriteria()).IsNothing()); },
       "GetRecurringProfilesBySearch could not be executed err=", true},
      {"delete", [&] { EXPECT_FALSE(manage->DeleteRecurringProfile(com::Variant(4), com::Variant(false))); },
       "Recurring profile could not be deleted (recurring profile=4, err=", true},
      {"edit", [&] { EXPECT_FALSE(manage->UpdateRecurringProfile(loaded, com::Variant(false))); },
       "DonationManage:EditRecurringProfile:", false},
      {"insert", [&] {
         com::Variant fresh = NewProfile("Weekly gift", 1, Day(2023, 1, 2));
         EXPECT_FALSE(manage->UpdateRecurringProfile(fresh, com::Variant(false)));
       },
       "DonationManage:InsertRecurringProfile:", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->shell->errors.clear();
    c.call();
    ASSERT_FALSE(app->shell->errors.empty());
    EXPECT_EQ(LastError().rfind(c.start, 0), 0u) << LastError();
    if (c.closed) EXPECT_EQ(LastError().back(), ')');
  }
}

}  // namespace
}  // namespace donations::testing

namespace donations::testing {
namespace {

class DailyRefreshTest : public RecurringProfilesTest {};

TEST_F(DailyRefreshTest, OncePerDayActiveProfilesOnlyAndAManualRunRefreshesAll) {
  for (auto [name, status] : {std::pair<const char*, int>{"A", 1}, {"B", 1}, {"C", 2}}) {
    com::Variant p = NewProfile(name, 1, Day(2023, 1, 2));
    com::Put(p, "Status", status);
    ASSERT_TRUE(manage->UpdateRecurringProfile(p, com::Variant(false)));
  }
  Sql("UPDATE donor_recurring_donation_profiles SET CurrentPeriodStart = NULL, CurrentPeriodLastUpdate = NULL");
  const com::Variant none = com::Missing();
  manage->UpdateRecurringProfilesCurrentPeriod(none, none, none, none);
  EXPECT_EQ(Count("donor_recurring_donation_profiles", "NOT CurrentPeriodStart IS NULL"), 2);  // the inactive one is left
  EXPECT_EQ(doc->Setting("RecurringProfilesLastUpdate").ToString(), "3/15/2023");
  Sql("UPDATE donor_recurring_donation_profiles SET CurrentPeriodStart = NULL");
  manage->UpdateRecurringProfilesCurrentPeriod(none, none, none, none);  // already ran today
  EXPECT_EQ(Count("donor_recurring_donation_profiles", "NOT CurrentPeriodStart IS NULL"), 0);
  // A manual run refreshes everything, a profile without a frequency among them, and says so.
  Sql("UPDATE donor_recurring_donation_profiles SET frequency = NULL WHERE [name] = 'B'");
  manage->UpdateRecurringProfilesCurrentPeriod(com::Variant(false), none, none, com::Variant(true));
  EXPECT_EQ(Count("donor_recurring_donation_profiles", "NOT CurrentPeriodLastUpdate IS NULL"), 3);
  ASSERT_FALSE(app->shell->messageBoxes.empty());
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Recurring Donation Profiles Current Period Update");
  EXPECT_TRUE(app->security->signedIn);
}

// A profile that fails is reported on its own and the others go on; a failure of the refresh
// itself stops it unfinished, and during sign-in it is shown and signs the user out.
TEST_F(DailyRefreshTest, FailuresOfOneProfileAndOfTheRefresh) {
  for (const char* name : {"A", "B"}) {
    com::Variant p = NewProfile(name, 1, Day(2023, 1, 2));
    ASSERT_TRUE(manage->UpdateRecurringProfile(p, com::Variant(false)));
  }
  Sql("UPDATE donor_recurring_donation_profiles SET CurrentPeriodStart = NULL, CurrentPeriodLastUpdate = NULL");
  const com::Variant none = com::Missing();
  faulty->executes = 0;
  faulty->failAt = 1;  // the first profile's write
  manage->UpdateRecurringProfilesCurrentPeriod(none, none, none, none);
  faulty->failAt = 0;
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(LastError().rfind("DonationManage:UpdateRecurringProfileCurrentPeriod:", 0), 0u) << LastError();
  EXPECT_EQ(Count("donor_recurring_donation_profiles", "NOT CurrentPeriodStart IS NULL"), 1);
  EXPECT_EQ(doc->Setting("RecurringProfilesLastUpdate").ToString(), "3/15/2023");
  EXPECT_TRUE(app->security->signedIn);

  struct Case {
    com::Variant duringSignin;
    bool signedOut;
  };
  for (const Case& c : {Case{none, true}, Case{com::Variant(true), true}, Case{com::Variant(false), false}}) {
    app->shell->errors.clear();
    app->shell->messageBoxes.clear();
    app->security->signedIn = true;
    Sql("UPDATE donor_recurring_donation_profiles SET CurrentPeriodStart = NULL");
    // The day key cannot be written: the run is a manual one, so that write is its only setting.
    faulty->intercept = [](const std::string& member, com::Variant&) {
      if (member == "Setting") com::Raise(1717, "Document", "The settings are read-only.");
      return false;
    };
    manage->UpdateRecurringProfilesCurrentPeriod(com::Variant(false), none, none, c.duringSignin);
    faulty->intercept = nullptr;
    const std::string text = "DonationManage:UpdateRecurringProfilesCurrentPeriod:The settings are read-only.";
    EXPECT_EQ(Count("donor_recurring_donation_profiles", "NOT CurrentPeriodStart IS NULL"), 2);  // kept
    EXPECT_EQ(app->security->signedIn, !c.signedOut);
    if (c.signedOut) {
      ASSERT_EQ(app->shell->messageBoxes.size(), 1u);  // not the completion message
      EXPECT_EQ(app->shell->messageBoxes[0].message, text);
      EXPECT_EQ(app->shell->messageBoxes[0].title, "");
      EXPECT_TRUE(app->shell->errors.empty());
    } else {
      EXPECT_TRUE(app->shell->messageBoxes.empty());
      ASSERT_EQ(app->shell->errors.size(), 1u);
      EXPECT_EQ(app->shell->errors[0].message, text);
      EXPECT_EQ(app->shell->errors[0].code, 1717);
    }
  }

  // A search that fails is reported by the search; the refresh then has no list and ends there,
  // during sign-in with its own message and the sign-out.
  app->shell->errors.clear();
  app->shell->messageBoxes.clear();
  app->security->signedIn = true;
  faulty->intercept = [](const std::string& member, com::Variant&) {
    if (member == "GetDataSet") com::Raise(1717, "Document", "The profiles cannot be read.");
    return false;
  };
  manage->UpdateRecurringProfilesCurrentPeriod(com::Variant(false), none, none, none);
  faulty->intercept = nullptr;
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].message, "GetRecurringProfilesBySearch could not be executed err=The profiles cannot be read.)");
  EXPECT_EQ(app->shell->errors[0].code, 1717);
  ASSERT_EQ(app->shell->messageBoxes.size(), 1u);
  EXPECT_EQ(app->shell->messageBoxes[0].message.rfind("DonationManage:UpdateRecurringProfilesCurrentPeriod:", 0), 0u);
  EXPECT_FALSE(app->security->signedIn);
}

}  // namespace
}  // namespace donations::testing
