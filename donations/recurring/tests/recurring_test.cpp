// Recurring profiles: the display texts, what marks a profile changed, the amount expected in
// the current period across month ends, leap days and daylight-saving days, the list's
// removals, the giving history on a Jet file (one read, retried after a failure), and a
// profile stored, edited and loaded again through the gift manager.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "fixture.h"
#include "history_cases.h"
#include "records/RecurringPeriod.h"
#include "testing/slot_order.h"

namespace donations {
namespace {

using testing::Day;

class RecurringTest : public testing::HistoryTest<testing::LedgerFixture> {};

TEST(RecurringProfileTest, FrequencyAndStatusTexts) {
  const std::pair<std::int32_t, const char*> frequencies[] = {{0, "Unknown"},    {1, "Weekly"},    {2, "Biweekly"},
                                                              {3, "Monthly"},    {4, "Semimonthly"}, {5, "Quarterly"},
                                                              {6, "Annually"},   {7, "Unknown"},   {-1, "Unknown"}};
  auto p = com::MakeObject<RecurringProfile>();
  com::Variant v(p);
  for (auto [code, text] : frequencies) {
    com::Put(v, "Frequency", code);
    EXPECT_EQ(com::Get(v, "FrequencyText").ToString(), text) << code;
  }
  const std::pair<std::int32_t, const char*> statuses[] = {{0, "Inactive"}, {1, "Active"}, {2, "Inactive"}};
  for (auto [code, text] : statuses) {
    com::Put(v, "Status", code);
    EXPECT_EQ(com::Get(v, "StatusText").ToString(), text) << code;
  }
}

TEST(RecurringProfileTest, WritesMarkItChangedExceptAuditFieldsAndSetters) {
  for (const auto& field : RecurringProfile::Fields()) {
    auto p = com::MakeObject<RecurringProfile>();
    com::Variant v(p);
    const com::Variant value = field.kind == RecurringProfile::Kind::Text ? com::Variant("x") : com::Variant(3);
    com::Put(v, field.name, value);
    EXPECT_EQ(com::Get(v, "IsDirty").ToBool(), field.dirty) << field.name;
  }
  auto p = com::MakeObject<RecurringProfile>();
  com::Variant v(p);
  // The gift manager's setters are not on the dispatch interface: pages cannot call them.
  for (const char* name : {"SetIsNew", "SetIsDirty", "SetId"}) {
    EXPECT_FALSE(com::HasMember(v, name)) << name;
    EXPECT_THROW(com::Call(v, name, true), com::ComError) << name;
  }
  RecurringProfileState* state = RecurringProfileState::Of(v);
  ASSERT_EQ(state, p.get());
  state->SetIsNew(com::Variant(true));
  state->SetId(com::Variant(std::string("12")));
  EXPECT_TRUE(com::Get(v, "IsNew").ToBool());
  EXPECT_EQ(com::Get(v, "id").ToInt32(), 12);
  EXPECT_FALSE(com::Get(v, "IsDirty").ToBool());
  EXPECT_THROW(com::Put(v, "IsDirty", false), com::ComError);  // only the manager clears it
  EXPECT_THROW(com::Put(v, "id", 5), com::ComError);
  // A value of the wrong kind is refused and the field keeps its value.
  com::Put(v, "Frequency", std::string("4"));
  EXPECT_THROW(com::Put(v, "Frequency", std::string("often")), com::ComError);
  EXPECT_THROW(com::Put(v, "Amount", com::Variant::Null()), com::ComError);
  EXPECT_THROW(com::Put(v, "Name", com::Variant::Null()), com::ComError);
  EXPECT_EQ(com::Get(v, "Frequency").ToInt32(), 4);
  EXPECT_TRUE(com::Get(v, "Frequency").vt() == com::VT_I4);
  com::Put(v, "Amount", std::string("12.34"));
  EXPECT_EQ(com::Get(v, "Amount").ToCurrency().scaled, 123400);
  state->SetIsDirty(com::Variant(false));
  EXPECT_FALSE(com::Get(v, "IsDirty").ToBool());
}

// Late binders that keep member numbers: the profile's stored fields are numbered among its
// other members in interface order, and the list has exactly its own members.
TEST(RecurringProfileTest, MembersAreNumberedInInterfaceOrder) {
  auto p = com::MakeObject<RecurringProfile>();
  const std::string order =
      "IsNew IsDirty id FKDonorId Name Frequency FrequencyText Amount MonthlyAmount Status StatusText StartDate "
      "EndDate FKPaymentType FKFund FKCampaign FKAppeal CreateUser CreateDate LastUpdateUser LastUpdateDate "
      "CurrentPeriodStart CurrentPeriodEnd CurrentPeriodLastUpdate hasDonations CurrentPeriodExpected "
      "CurrentPeriodReceived CurrentPeriodOutstanding FirstPaymentDate LastPaymentDate TotalReceived "
      "donationRecordSet CreditCardToken FKHonorarium DirectedPurpose CreditAccountNumber CreditExpiresMonth "
      "CreditExpiresYear CreditCardType";
  std::istringstream names(order);
  com::DISPID place = 0;
  for (std::string name; names >> name;) EXPECT_EQ(com::DispIdOf(p.get(), name), ++place) << name;
  EXPECT_EQ(place, 39);
  // A field read and written by its number is the field of that name.
  com::Variant v(p);
  com::Put(v, "DirectedPurpose", std::string("Roof"));
  EXPECT_EQ(com::Get(v, "directedpurpose").ToString(), "Roof");

  auto list = com::MakeObject<RecurringProfiles>();
  const std::string members =
      "Add Item ItemByKey SortedItems Count NewEnum DeletedItems Items Remove RemoveByKey RemoveAll Move MoveByKey Sort";
  testing_support::ExpectSlotOrder(list->Table(), members);
  EXPECT_EQ(list->Table().size(), 14u);
  EXPECT_FALSE(com::HasMember(com::Variant(list), "ToString"));
}

// The stored period (as the gift manager computes it) and the amount expected in it, on the
// days where calendars go wrong: month ends, leap days, and the days the clocks change (the
// time of day of "now" and of a stored bound never moves the day).
TEST(RecurringProfileTest, ExpectedInTheCurrentPeriodAcrossMonthEndsLeapYearsAndClockChanges) {
  struct Case {
    const char* what;
    std::int32_t frequency;
    double start, end, now, from, to;
  };
  const Case cases[] = {
      {"monthly from the 31st, in February", 3, Day(2024, 1, 31), 0, Day(2024, 2, 28) + 0.9, Day(2024, 1, 31), Day(2024, 2, 28)},
      {"monthly from the 31st, leap day", 3, Day(2024, 1, 31), 0, Day(2024, 2, 29) + 0.1, Day(2024, 2, 29), Day(2024, 3, 30)},
      {"monthly from the 31st, not a leap year", 3, Day(2023, 1, 31), 0, Day(2023, 2, 28), Day(2023, 2, 28), Day(2023, 3, 30)},
      {"annually from a leap day", 6, Day(2020, 2, 29), 0, Day(2021, 2, 28), Day(2021, 2, 28), Day(2022, 2, 27)},
      {"semimonthly, second half of February", 4, Day(2024, 1, 1), 0, Day(2024, 2, 29), Day(2024, 2, 16), Day(2024, 2, 29)},
      {"quarterly across a year end", 5, Day(2023, 11, 30), 0, Day(2024, 1, 2), Day(2023, 11, 30), Day(2024, 2, 28)},
      {"weekly, US spring forward at 01:59", 1, Day(2024, 3, 3), 0, Day(2024, 3, 10) + 1.98 / 24, Day(2024, 3, 10),
       Day(2024, 3, 16)},
      {"weekly, US spring forward at 03:01", 1, Day(2024, 3, 3), 0, Day(2024, 3, 10) + 3.02 / 24, Day(2024, 3, 10),
       Day(2024, 3, 16)},
      {"biweekly, EU autumn back, last minute", 2, Day(2024, 10, 14), 0, Day(2024, 10, 27) + 0.9993, Day(2024, 10, 14),
       Day(2024, 10, 27)},
      {"weekly, US autumn back, midnight", 1, Day(2024, 10, 27), 0, Day(2024, 11, 3), Day(2024, 11, 3), Day(2024, 11, 9)},
      {"monthly, ends on the clock change", 3, Day(2024, 1, 10), Day(2024, 3, 31), Day(2024, 3, 31) + 0.5,
       Day(2024, 3, 10), Day(2024, 3, 31)},
      {"ended the day before", 3, Day(2024, 1, 10), Day(2024, 3, 30), Day(2024, 3, 31), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    benivo::clock::SetNowForTesting(c.now);
    auto p = com::MakeObject<RecurringProfile>();
    com::Variant v(p);
    com::Put(v, "Status", 1);
    com::Put(v, "Frequency", c.frequency);
    com::Put(v, "StartDate", com::Date{c.start});
    com::Put(v, "EndDate", com::Date{c.end});
    com::Put(v, "Amount", 40);
    const Period period = PeriodOf(v);
    EXPECT_EQ(period.start, c.from);
    EXPECT_EQ(period.end, c.to);
    com::Put(v, "CurrentPeriodStart", com::Date{period.start});
    com::Put(v, "CurrentPeriodEnd", com::Date{period.end});
    EXPECT_EQ(com::Get(v, "CurrentPeriodExpected").ToCurrency().scaled, period.end ? 400000 : 0);
  }
  benivo::clock::SetNowForTesting(std::nullopt);
}

TEST(RecurringProfileTest, ExpectedOnlyInsideTheStoredBounds) {
  benivo::clock::SetNowForTesting(Day(2024, 3, 10) + 0.99);
  struct Case {
    double from, to;
    bool expected;
  };
  const Case cases[] = {
      {Day(2024, 3, 10), Day(2024, 3, 10), true},                // both bounds today
      {Day(2024, 3, 10) + 2.5 / 24, Day(2024, 3, 10), true},     // a bound with a time of day (an hour shifted)
      {Day(2024, 3, 9) + 23.0 / 24, Day(2024, 3, 9) + 23.0 / 24, false},
      {Day(2024, 3, 11), Day(2024, 3, 20), false},
      {0, 0, false},                                             // the empty date
  };
  for (const Case& c : cases) {
    auto p = com::MakeObject<RecurringProfile>();
    p->Set("Amount", com::Variant(12.5));
    p->Set("CurrentPeriodStart", com::Variant(com::Date{c.from}));
    p->Set("CurrentPeriodEnd", com::Variant(com::Date{c.to}));
    EXPECT_EQ(p->CurrentPeriodExpected().scaled, c.expected ? 125000 : 0) << c.from << " " << c.to;
  }
  benivo::clock::SetNowForTesting(std::nullopt);
}

TEST(RecurringProfileTest, ListRemovesByPositionAndByKey) {
  auto list = com::MakeObject<RecurringProfiles>();
  com::Variant l(list);
  for (int id : {3, 5, 8}) {
    auto p = com::MakeObject<RecurringProfile>();
    p->SetId(com::Variant(id));
    com::Call(l, "Add", p, std::to_string(id));
  }
  EXPECT_EQ(com::Get(com::Call(l, "ItemByKey", 5), "id").ToInt32(), 5);
  com::Call(l, "RemoveByKey", 5, false);
  EXPECT_EQ(com::Get(com::Get(l, "DeletedItems"), "Count").ToInt32(), 0);
  com::Call(l, "RemoveByKey", 8, true);
  EXPECT_EQ(com::Get(com::Get(l, "DeletedItems"), "Count").ToInt32(), 1);
  com::Call(l, "Remove", 1);
  EXPECT_EQ(com::Get(l, "Count").ToInt32(), 0);

  auto criteria = com::MakeObject<RecurringCriteria>();
  com::Variant c(criteria);
  EXPECT_TRUE(com::Get(c, "RecurringProfileId").IsEmpty());
  com::Put(c, "CustomOrderBy", "Name DESC");
  EXPECT_EQ(com::Get(c, "customorderby").ToString(), "Name DESC");
}

TEST_F(RecurringTest, HistoryFiguresOnAJetFile) { CheckHistories(); }

// The history reads the profile's payments, each joined to its gift, newest first.
TEST_F(RecurringTest, TheStatementIsTheFileDialect) {
  const std::string s = RecurringProfile::HistoryStatement(41);
  EXPECT_EQ(s.rfind("SELECT donor_gifts.*, donor_gifts_payments.*, IIf(IsDate(donor_gifts_payments.actualDate),-1,0) "
                    "As PaymentReceived, ", 0), 0u);
  EXPECT_NE(s.find(" FROM ((((((((((donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.giftId = "
                   "donor_gifts.id) LEFT JOIN donor_funds dfp ON"),
            std::string::npos);
  EXPECT_NE(s.find("WHERE (donor_gifts_payments.FKRecurringProfileId = 41) And (donor_gifts.Deleted = 0) AND "
                   "IsDate(donor_gifts_payments.actualDate) ORDER BY donor_gifts_payments.actualDate DESC, "
                   "donor_gifts_payments.id DESC"),
            std::string::npos);
}

// A document that fails its next GetDataSet, then passes everything on.
class FailingDocument : public com::Object {
 public:
  explicit FailingDocument(com::ComPtr<com::IDispatch> inner) : inner_(std::move(inner)) {}
  int failures = 1, queries = 0;
  com::Variant GetDataSet(const std::string& statement) {
    ++queries;
    if (failures-- > 0) com::Raise(3146, "Document", "ODBC--call failed.");
    return com::Call(inner_, "GetDataSet", statement);
  }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<FailingDocument>("Document").Method("GetDataSet", &FailingDocument::GetDataSet).Done();
    return t;
  }

 private:
  com::ComPtr<com::IDispatch> inner_;
};

TEST_F(RecurringTest, AFailedHistoryLoadIsTriedAgainAndANewProfileNeverAsks) {
  Payment(Gift(), 41, Day(2024, 3, 5), com::Variant(15));
  auto failing = com::MakeObject<FailingDocument>(hostDocument);
  app->document = failing;
  auto p = Profile(41, 50, Day(2024, 3, 1), Day(2024, 3, 31));
  EXPECT_THROW(p->TotalReceived(), com::ComError);
  EXPECT_TRUE(p->HasDonations());  // tried again, and this time it answers
  EXPECT_EQ(p->TotalReceived().scaled, 150000);
  EXPECT_EQ(failing->queries, 2);

  auto fresh = com::MakeObject<RecurringProfile>();
  fresh->Set("Amount", com::Variant(9));
  EXPECT_FALSE(fresh->HasDonations());
  EXPECT_EQ(fresh->CurrentPeriodOutstanding().scaled, 0);
  EXPECT_EQ(failing->queries, 2);
}

TEST_F(RecurringTest, StoredEditedAndLoadedThroughTheGiftManager) { CheckStoredThroughTheGiftManager(); }

}  // namespace
}  // namespace donations
