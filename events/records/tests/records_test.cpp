// An event's part records in memory: which writes mark a record changed (every stored field,
// and edits in place of an activity's fields and a booked activity's answers), the lists'
// totals, the look-ups the records make of the data access (each once), reservation fields and
// their choices, and participants with their invitation groups.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "com/late.h"
#include "kit/Common.h"
#include "procedures/accessors.h"
#include "records/Lookups.h"
#include "records/SubRecords.h"
#include "testing/fake.h"

namespace events {
namespace {

using com::Variant;
using testing_support::Fake;

// Makes a record or list and hands it out as a variant for late-bound calls. The local pointer
// ends with the call, so the variant's own reference keeps the object alive.
template <class T>
Variant New() {
  return Variant(com::MakeObject<T>().get());
}
// The lookup lists share one record class, and its kind goes to the constructor, so New cannot
// build it.
Variant NewLookup(LookupKind kind) { return Variant(com::MakeObject<LookupRecord>(kind).get()); }
// Gives access to members that late-bound callers do not use, such as SetId, SetIsNew and Store.
// The variant must hold a field record, because the result of the cast is dereferenced unchecked.
kit::FieldRecord& Rec(const Variant& v) { return *dynamic_cast<kit::FieldRecord*>(v.RawDispatch()); }

// Runs the records without a database. A fake application leads through Modules, Events and
// Objects to a fake EventsManage, which answers the look-ups that the records make and lets the
// tests count them.
class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kit keeps state across tests in one process, so it is cleared before the new application
    // is handed over.
    kit::ResetForTesting();
    app->Child("Modules")->Child("Events")->On("Objects", [this](std::span<Variant>) { return Variant(services.get()); });
    services->Set("EventsManage", Variant(manage.get()));
    // Counts each request, found or not, so a test can show that a record asks once per activity.
    // An id that was not registered answers Nothing, like an activity that has been deleted.
    manage->On("GetEventActivity", [this](std::span<Variant> a) {
      ++activityLookups;
      // Arguments can arrive by reference, so they are dereferenced before conversion.
      const std::int32_t id = a[0].Deref().ToInt32();
      auto it = activities.find(id);
      return it == activities.end() ? Variant::Nothing() : it->second;
    });
    app->Child("Shell")->On("ErrorUnexpected", [this](std::span<Variant> a) {
      errors.push_back(a[0].Deref().ToString());
      return Variant();
    });
    // Comes last, when the fakes the records will reach through the application are in place.
    kit::OnInitialize(Variant(app.get()), false);
  }
  void TearDown() override {
    kit::ResetForTesting();
    // The fake application dies with the fixture, so the global pointer to it must be cleared or
    // the next user would reach a dead object.
    benivo::modQuorvane::SetApplication(nullptr);
  }
  // Creates an activity and registers it for the fake look-up. The map and the caller share one
  // object, so fields put later, such as a price, are seen by the look-up too. SetId is used as
  // the data access would use it.
  Variant Activity(std::int32_t id, const char* name, bool sponsorship) {
    Variant a = New<cEventActivity>();
    Rec(a).SetId(Variant(id));
    com::Put(a, "Name", name);
    com::Put(a, "Sponsorship", sponsorship);
    activities[id] = a;
    return a;
  }
  // Builds a booked activity from, in order, its own id, the reservation, the activity, the unit
  // price and the quantity. Its Id can be put late-bound, unlike that of an expense or a task.
  Variant Line(std::int32_t id, std::int32_t reservation, std::int32_t activity, double price, std::int32_t quantity) {
    Variant l = New<cEventReservationActivity>();
    // The first pair spells out its type because the element type of the list is deduced from it;
    // the other pairs convert to it.
    for (auto [name, value] : {std::pair<const char*, Variant>{"Id", Variant(id)}, {"FKReservationId", Variant(reservation)},
                               {"FKActivityId", Variant(activity)}, {"Price", Variant(price)}, {"Quantity", Variant(quantity)}})
      com::Put(l, name, value);
    return l;
  }
  // Append is called on the C++ list, so the items need no key. L must be the actual class of the
  // list.
  template <class L>
  Variant ListOf(std::initializer_list<Variant> items) {
    Variant list = New<L>();
    for (const Variant& i : items) dynamic_cast<L*>(list.RawDispatch())->Append(i);
    return list;
  }

  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<Fake> services = com::MakeObject<Fake>("Services");
  com::ComPtr<Fake> manage = com::MakeObject<Fake>("EventsManage");
  std::map<std::int32_t, Variant> activities;
  // Raised by the fake look-up alone, so tests compare it before and after a read.
  int activityLookups = 0;
  std::vector<std::string> errors;
};

TEST_F(Records, EveryStoredFieldMarksTheRecordChanged) {
  // make builds a new record for each row, so a flag set by one case cannot leak into the next.
  // marks is the changed flag expected after a single put.
  struct Case {
    std::function<Variant()> make;
    const char* property;
    Variant value;
    bool marks;
  };
  // The rows show that the put itself counts, not a difference: Completed false is what a new task
  // already reads, and it still marks. Values that belong to another record, such as EventName or
  // DonorName, do not mark. Audit fields differ by class: an activity's CreateDate marks, a task's
  // LastUpdateDate does not.
  const Case cases[] = {
      {New<cEventExpense>, "Amount", Variant(12), true},
      {New<cEventExpense>, "CreateUser", Variant(3), false},
      {New<cEventActivity>, "CreateDate", Variant(com::Date{40000}), true},
      {New<cEventActivity>, "QuantityType", Variant(2), true},
      {New<cEventReservation>, "FKEventId", Variant(4), false},
      {New<cEventReservation>, "EventFKStatusId", Variant(2), false},
      {New<cEventReservation>, "FKdonorId", Variant(8), true},
      {New<cEventReservation>, "EventName", Variant("Gala"), false},
      {New<cEventReservation>, "AmountPaid", Variant(50), true},
      {New<cEventReservationActivity>, "Quantity", Variant(2), true},
      {New<cEventReservationActivity>, "Price", Variant(10), true},
      {New<cEventReservationActivity>, "FKActivityId", Variant(1), true},
      {New<cEventReservationActivity>, "DonorName", Variant("Ada"), false},
      {New<cEventReservationActivity>, "Notes", Variant("n"), true},
      {New<cEventParticipant>, "Notes", Variant("n"), true},
      {New<cEventParticipant>, "FKEventId", Variant(4), false},
      {New<cEventParticipant>, "Status", Variant(0), true},
      {New<cEventParticipant>, "InvitationGroupsString", Variant("A, B"), false},
      {New<cEventParticipantGroup>, "FKInvitationGroupId", Variant(5), true},
      {New<cEventParticipantGroup>, "ObjectType", Variant("x"), false},
      {New<cEventTask>, "Completed", Variant(false), true},
      {New<cEventTask>, "LastUpdateDate", Variant(com::Date{40000}), false},
      {[] { return NewLookup(LookupKind::Location); }, "Fax", Variant("1"), true},
      {[] { return NewLookup(LookupKind::Category); }, "ObjectType", Variant("eventcategory"), false},
      {[] { return NewLookup(LookupKind::InvitationGroup); }, "IsSelected", Variant(true), true},
  };
  for (const Case& c : cases) {
    Variant r = c.make();
    com::Put(r, c.property, c.value);
    EXPECT_EQ(Rec(r).IsDirty(), c.marks) << Rec(r).ErrorSource() << "." << c.property;
  }
  // An expense's amount is currency: the whole number 12 reads back as 12.0000, a text that is
  // no number changes neither the amount nor the flag, and the same amount put again on a clean
  // expense marks it changed; its audit fields never do.
  Variant expense = New<cEventExpense>();
  com::Put(expense, "Amount", std::int32_t{12});
  const Variant amount = com::Get(expense, "Amount");
  EXPECT_EQ(amount.vt(), com::VT_CY);
  // Currency counts in ten-thousandths, so 12 is held as 120000.
  EXPECT_EQ(amount.ToCurrency().scaled, 120000);
  // Cleared so that the failed put and the audit fields below are tested on a clean record.
  Rec(expense).SetIsDirty(Variant(false));
  EXPECT_THROW(com::Put(expense, "Amount", "abc"), com::ComError);
  EXPECT_EQ(com::Get(expense, "Amount").ToCurrency().scaled, 120000);
  EXPECT_FALSE(Rec(expense).IsDirty());
  for (auto [audit, value] : {std::pair{"CreateUser", Variant(3)}, {"CreateDate", Variant(com::Date{40000})},
                              {"LastUpdateUser", Variant(4)}, {"LastUpdateDate", Variant(com::Date{40001})}})
    com::Put(expense, audit, value);
  EXPECT_FALSE(Rec(expense).IsDirty());
  com::Put(expense, "Amount", std::int32_t{12});
  EXPECT_TRUE(Rec(expense).IsDirty());
  expense = New<cEventExpense>();
  EXPECT_THROW(com::Put(expense, "Id", 5), com::ComError) << "Id is set by the data access only";
  Variant coordinator = NewLookup(LookupKind::Coordinator);
  // Putting the donor also determines the Id, without a separate put.
  com::Put(coordinator, "FKdonorId", 42);
  EXPECT_EQ(com::Get(coordinator, "Id").ToInt32(), 42);
  // A coordinator list is keyed by the donors and joins their names.
  Variant other = NewLookup(LookupKind::Coordinator);
  com::Put(other, "FKdonorId", 7);
  com::Put(coordinator, "Display", "Ada Lovelace");
  com::Put(other, "Display", "Alan Turing");
  auto coordinators = com::MakeObject<LookupList>(LookupKind::Coordinator);
  for (const Variant& c : {coordinator, other}) {
    // Add takes its key by reference, so the Id is copied to a variable first.
    Variant key(com::Get(c, "Id").ToInt32());
    coordinators->Add(c, key);
  }
  const Variant list(coordinators.get());
  EXPECT_EQ(com::Get(com::Call(list, "ItemByKey", 42), "Display").ToString(), "Ada Lovelace");
  // A missing separator falls back to a comma and a blank. The text joined for a coordinator is
  // its Display.
  Variant comma = com::Missing();
  EXPECT_EQ(com::Call(list, "ToString", com::Variant::ByRef(comma)).ToString(), "Ada Lovelace, Alan Turing");
  Variant invited = NewLookup(LookupKind::InvitationGroup);
  EXPECT_FALSE(com::Get(invited, "IsSelected").ToBool());
  EXPECT_FALSE(Rec(invited).IsDirty());
  Variant group = New<cEventParticipantGroup>();
  com::Put(group, "FKInvitationGroupId", 9);
  EXPECT_EQ(com::Get(group, "Id").ToInt32(), 9);
  // An order beyond 16 bits fails and leaves the order and the changed flag as they were; a
  // half rounds to the even neighbour.
  Variant category = NewLookup(LookupKind::Category);
  // Store sets the value without marking the record, so the clean flag checked after the failed
  // put is meaningful.
  Rec(category).Store("Order", Variant(3));
  // The largest value in a signed 16-bit order is 32767, so 40000 cannot be converted.
  EXPECT_THROW(com::Put(category, "Order", 40000), com::ComError);
  EXPECT_EQ(com::Get(category, "Order").ToInt32(), 3);
  EXPECT_FALSE(Rec(category).IsDirty());
  // Rounding half up would turn 2.5 into 3. Here 2.5 gives 2 and 3.5 gives 4.
  for (auto [half, even] : {std::pair{2.5, 2}, {3.5, 4}}) {
    com::Put(category, "Id", half);
    EXPECT_EQ(com::Get(category, "Id").ToInt32(), even);
  }
  Variant status = NewLookup(LookupKind::Status);
  // SortOrder pads the order with zeros on the left to 15 characters, so that comparing texts
  // ranks 9 before 12. The sign counts as a character and stays next to its digits: -5 gets 13
  // zeros in front.
  for (auto [order, text] : {std::pair{0, "000000000000000"}, {12, "000000000000012"}, {-5, "0000000000000-5"}}) {
    com::Put(status, "Order", order);
    EXPECT_EQ(com::Get(status, "SortOrder").ToString(), text);
  }
}

// A task stores what it is given: a due time of day reads back as written, a past date and an
// empty name are kept, and its Id changes only through the data access's SetId.
TEST_F(Records, ATaskKeepsItsDueTimeAndOnlyTheDataAccessSetsItsId) {
  Variant task = New<cEventTask>();
  // A new task reads a zero date, not an empty value.
  EXPECT_EQ(com::Get(task, "DueDateTime").ToDate().days, 0.0);
  EXPECT_FALSE(com::Get(task, "Completed").ToBool());
  // Half past two is 14.5 / 24 of a day, and 15 / 1440 adds a quarter of an hour. The value is
  // compared exactly below, so no rounding to a whole day or minute may happen on the way.
  const com::Date due{45000.0 + 14.5 / 24 + 15.0 / 1440};  // 14:45 of a day in 2023
  com::Put(task, "DueDateTime", Variant(due));
  EXPECT_EQ(com::Get(task, "DueDateTime").ToDate().days, due.days);
  com::Put(task, "Name", "");
  EXPECT_EQ(com::Get(task, "Name").ToString(), "");
  // Cleaned first, so the check after the refused Id shows that the refusal itself marks nothing.
  Rec(task).SetIsDirty(Variant(false));
  EXPECT_THROW(com::Put(task, "Id", 5), com::ComError);
  EXPECT_EQ(com::Get(task, "Id").ToInt32(), 0);
  EXPECT_FALSE(Rec(task).IsDirty());
  // The C++ setter is the way open to the data access; the late-bound put just above was refused.
  Rec(task).SetId(Variant(5));
  EXPECT_EQ(com::Get(task, "Id").ToInt32(), 5);
  // Goes to true and back to false, because completing a task must be reversible.
  for (const bool done : {true, false}) {
    com::Put(task, "Completed", done);
    EXPECT_EQ(com::Get(task, "Completed").ToBool(), done);
  }
  EXPECT_EQ(com::Get(task, "DueDateTime").ToDate().days, due.days) << "completing changes no other field";
}

TEST_F(Records, EditsInPlaceOfFieldsAndAnswersMarkTheRecordChanged) {
  Variant activity = New<cEventActivity>();
  // This is the activity's own collection and not a copy: the Add below goes through this variable
  // and marks the activity.
  Variant fields = com::Get(activity, "ReservationFields");
  EXPECT_FALSE(Rec(activity).IsDirty()) << "reading the empty fields changes nothing";
  Variant meal = New<cEventActivityReservationField>();
  com::Put(meal, "Name", "Meal");
  com::Call(fields, "Add", meal, "Meal");
  EXPECT_TRUE(Rec(activity).IsDirty());
  // The flag is cleared before each further edit, so each check answers for one edit alone.
  Rec(activity).SetIsDirty(Variant(false));
  Variant dup(false);
  // The change lies two levels down, in the choices of a field that the activity merely holds, and
  // must still reach the activity's flag.
  com::Call(meal, "AddListItem", "Fish", true, com::Variant::ByRef(dup));
  EXPECT_TRUE(Rec(activity).IsDirty()) << "a choice added to a field";
  Rec(activity).SetIsDirty(Variant(false));
  com::Put(meal, "Description", "Your meal");
  EXPECT_TRUE(Rec(activity).IsDirty());

  Variant line = New<cEventReservationActivity>();
  Variant answer = New<cEventReservationActivityField>();
  com::Put(answer, "Name", "Meal");
  // Adding the answer is not what is tested here, so the flag is cleared right after it. The later
  // put goes to the answer itself and not to the line.
  com::Call(com::Get(line, "ReservationFieldValues"), "Add", answer, "Meal");
  Rec(line).SetIsDirty(Variant(false));
  com::Put(answer, "Value", "Fish");
  EXPECT_TRUE(Rec(line).IsDirty());
}

TEST_F(Records, TotalsOfExpensesActivitiesAndReservations) {
  Variant food = New<cEventExpense>(), hall = New<cEventExpense>();
  com::Put(food, "Amount", 10.25);
  com::Put(food, "Description", "Food");
  // The smallest amount currency can hold. 10.25 is 102500 ten-thousandths, and this adds 1, so
  // the total of 102501 shows that nothing is rounded away.
  com::Put(hall, "Amount", 0.0001);
  com::Put(hall, "Description", "Hall");
  Variant expenses = ListOf<cEventExpenses>({food, hall});
  EXPECT_EQ(com::Get(expenses, "Total").ToCurrency().scaled, 102501);
  Variant sep("; ");
  EXPECT_EQ(com::Call(expenses, "ToString", com::Variant::ByRef(sep)).ToString(), "Food; Hall");
  EXPECT_EQ(com::Get(New<cEventExpenses>(), "Total").ToCurrency().scaled, 0);
  // The join cuts one trailing separator only: empty descriptions leave theirs, a description's
  // own ending stays.
  const struct {
    std::vector<const char*> texts;
    const char* joined;
  } joins[] = {{{}, ""}, {{"", ""}, "; "}, {{"Hall; "}, "Hall; "}};
  // Each text is followed by a separator and one separator is cut at the end. Two empty texts give
  // "; ; " and leave "; ", while "Hall; " becomes "Hall; ; " and is cut back to itself.
  for (const auto& j : joins) {
    Variant semi("; ");
    Variant list = New<cEventExpenses>();
    for (const char* t : j.texts) {
      Variant expense = New<cEventExpense>();
      com::Put(expense, "Description", t);
      dynamic_cast<cEventExpenses*>(list.RawDispatch())->Append(expense);
    }
    EXPECT_EQ(com::Call(list, "ToString", com::Variant::ByRef(semi)).ToString(), j.joined) << j.texts.size();
  }

  Variant dinner = Activity(1, "Dinner", true), raffle = Activity(2, "Raffle", false);
  com::Put(dinner, "ListPrice", 25);
  com::Put(dinner, "QuantityAvailable", 40);
  com::Put(raffle, "ListPrice", 100);
  Variant all = ListOf<cEventActivities>({dinner, raffle});
  // Dinner brings 25 times 40, which is 1000. Raffle has a price but no available quantity, so it
  // adds nothing.
  EXPECT_EQ(com::Get(all, "PotentialRevenue").ToCurrency().scaled, 1000 * 10000);

  Variant lines = ListOf<cEventReservationActivities>(
      {Line(1, 7, 1, 100, 2), Line(2, 7, 2, 50, 1), Line(3, 8, 1, 10, 1), Line(4, 8, 99, 5, 1)});
  EXPECT_EQ(com::Get(lines, "TotalExpected").ToCurrency().scaled, 265 * 10000);
  EXPECT_EQ(com::Get(lines, "TotalSponsorship").ToCurrency().scaled, 210 * 10000);
  // Four lines name the activities 1, 2 and 99, and Dinner's second line reuses the first answer.
  // The expected total needs no look-up, so the count comes from the sponsorship alone.
  EXPECT_EQ(activityLookups, 3) << "each activity is looked up once per call";
  Variant comma = com::Missing();
  EXPECT_EQ(com::Call(lines, "ToString", com::Variant::ByRef(comma)).ToString(), "Dinner, Raffle, Dinner")
      << "a line whose activity is gone adds nothing";
  EXPECT_TRUE(com::Get(Line(5, 7, 1, 1, 1), "Sponsorship").ToBool()) << "from the activity until put";
  Variant own = Line(6, 7, 1, 1, 1);
  com::Put(own, "Sponsorship", false);
  // Once Sponsorship has been put, the line's own value wins and the activity must not be asked
  // again.
  const int before = activityLookups;
  EXPECT_FALSE(com::Get(own, "Sponsorship").ToBool());
  EXPECT_EQ(activityLookups, before);
}

TEST_F(Records, AnActivitysReservationsLoadOnceAndCountTheUnitsInUse) {
  int loads = 0;
  // The lines hold 2 and 3 units for reservation 1 and 5 units for reservation 2.
  Variant lines = ListOf<cEventReservationActivities>({Line(10, 1, 5, 0, 2), Line(11, 1, 5, 0, 3), Line(12, 2, 5, 0, 5)});
  manage->On("GetEventActivityReservations", [&](std::span<Variant>) {
    ++loads;
    return lines;
  });
  Variant activity = Activity(5, "Seat", false);
  // Asking whether the reservations are loaded must not load them.
  EXPECT_FALSE(com::Get(activity, "ReservationsLoaded").ToBool());
  struct Case {
    Variant line, reservation;
    std::int32_t inUse;
  } cases[] = {{com::Missing(), com::Missing(), 10}, {Variant(11), com::Missing(), 7}, {com::Missing(), Variant(1), 5},
               {Variant(12), Variant(1), 5}};
  for (const Case& c : cases) {
    Variant line = c.line, reservation = c.reservation;
    EXPECT_EQ(com::Get(activity, "QuantityInUse", com::Variant::ByRef(line), com::Variant::ByRef(reservation)).ToInt32(),
              c.inUse);
  }
  // Four reads with different arguments share one load, so leaving lines out must not alter the
  // list that is held.
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(com::Get(activity, "ReservationsLoaded").ToBool());
}

// A load that fails passes its error to the reader and holds nothing, so the next read asks
// again; an activity without reservations then holds its empty list and is not asked a third time.
TEST_F(Records, AFailedReservationsLoadIsAskedAgainAndAnEmptyOneIsKept) {
  int loads = 0;
  bool failing = true;
  // Holds loads and failing by reference, so the test can turn the failure off between two reads.
  manage->On("GetEventActivityReservations", [&](std::span<Variant>) -> Variant {
    ++loads;
    if (failing) com::Raise(70, "EventsManage", "Permission denied");
    return New<cEventReservationActivities>();
  });
  Variant activity = Activity(6, "Raffle", false);
  // Both arguments are passed as missing, by reference, so that no unit is left out of the count.
  const auto inUse = [&] {
    Variant line = com::Missing(), reservation = com::Missing();
    return com::Get(activity, "QuantityInUse", com::Variant::ByRef(line), com::Variant::ByRef(reservation)).ToInt32();
  };
  // Caught by hand because the description is compared too. ADD_FAILURE does not throw, so it
  // cannot end up in the catch below.
  try {
    inUse();
    ADD_FAILURE() << "the load's failure was not passed on";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Permission denied");
  }
  EXPECT_FALSE(com::Get(activity, "ReservationsLoaded").ToBool());
  failing = false;
  EXPECT_EQ(inUse(), 0);
  EXPECT_EQ(inUse(), 0);
  // One failed load and one good one. The third read is served from the empty list held since the
  // second.
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(com::Get(activity, "ReservationsLoaded").ToBool());
}

TEST_F(Records, ReservationsSumTheirGiftsAndActivities) {
  int searches = 0;
  auto donations = app->Child("Modules")->Child("Donation")->Child("Donations");
  // The fake keeps what is put to it, so the test can read back the search conditions the
  // reservation wrote.
  auto criteria = com::MakeObject<Fake>("Criteria");
  donations->On("GetNewDonationCriteria", [&](std::span<Variant>) { return Variant(criteria.get()); });
  // The first two searches return gifts of 20 and 30, one for the first read and one for the read
  // after the reset. The third belongs to the unpaid reservation and finds none.
  donations->On("GetDonationsBySearch", [&](std::span<Variant>) {
    ++searches;
    auto gifts = com::MakeObject<com::Collection>();
    if (searches > 2) return Variant(gifts.get());  // a reservation without gifts
    for (int amount : {20, 30}) {
      auto g = com::MakeObject<Fake>("Gift");
      g->Set("DonationAmount", Variant(com::Currency{amount * 10000LL}));
      gifts->Add(Variant(g.get()));
    }
    return Variant(gifts.get());
  });
  Variant r = New<cEventReservation>();
  Rec(r).SetId(Variant(7));
  com::Put(r, "AmountPaid", 50);
  // The reservation's own 50 plus the gifts of 20 and 30.
  EXPECT_EQ(com::Get(r, "TotalPaid").ToCurrency().scaled, 100 * 10000);
  EXPECT_EQ(criteria->Stored("CustomWhere").ToString(), "FKReservationId = 7");
  EXPECT_EQ(criteria->Stored("CustomOrderBy").ToString(), "ActualDate DESC");
  // The gifts were already fetched for the total, so this read must not search again.
  com::Get(r, "Payments");
  EXPECT_EQ(searches, 1);
  // Drops the gifts that are held, so the next read has to search once more.
  com::Call(r, "ResetPayments");
  com::Get(r, "Payments");
  EXPECT_EQ(searches, 2);
  Variant unpaid = New<cEventReservation>();
  com::Put(unpaid, "AmountPaid", 50);
  EXPECT_TRUE(com::Get(unpaid, "DonationPaymentsAmount").IsEmpty()) << "no gifts: nothing summed";
  EXPECT_EQ(com::Get(unpaid, "TotalPaid").ToCurrency().scaled, 50 * 10000);

  Variant other = New<cEventReservation>();
  com::Put(other, "AmountPaid", 25);
  int activityLoads = 0;
  // Answers by reservation: number 7 books the activities 1 and 2, while the unsaved one with id 0
  // books 2, 3 and 3. Activity 2 is shared on purpose, to test whether look-ups are shared between
  // reservations.
  manage->On("GetEventReservationActivities", [&](std::span<Variant> a) {
    ++activityLoads;
    return a[0].Deref().ToInt32() == 7 ? ListOf<cEventReservationActivities>({Line(1, 7, 1, 0, 1), Line(2, 7, 2, 0, 1)})
                                       : ListOf<cEventReservationActivities>({Line(3, 0, 2, 0, 1), Line(4, 0, 3, 0, 1),
                                                                              Line(5, 0, 3, 0, 1)});
  });
  Variant reservations = ListOf<cEventReservations>({r, other});
  Activity(1, "Dinner", true);
  Activity(2, "Raffle", true);
  Activity(3, "Auction", false);
  const int before = activityLookups;
  EXPECT_EQ(com::Get(reservations, "TotalSponsorship").ToCurrency().scaled, 0) << "prices 0";
  // Looking up afresh for each reservation would take 2 and 2, which is 4. Shared, the activities
  // 1, 2 and 3 take 3.
  EXPECT_EQ(activityLookups - before, 3) << "each activity once for the event, not once per reservation";
  // The amounts 50 and 25 are summed. The first reservation's own TotalPaid would add its gifts,
  // but the list's total does not.
  EXPECT_EQ(com::Get(reservations, "TotalPaid").ToCurrency().scaled, 75 * 10000) << "gifts are not in the list's total";
  // The two reservations have five lines but name three different activities, and the result is 3.
  EXPECT_EQ(com::Get(reservations, "TotalActivities").ToInt32(), 3);
  com::Get(reservations, "TotalActivities");
  EXPECT_EQ(activityLoads, 2) << "each reservation loads its activities once";
}

TEST_F(Records, ReservationFieldsChoicesAndCopies) {
  Variant field = New<cEventActivityReservationField>();
  Variant dup(false);
  com::Call(field, "AddListItem", "Red", true, com::Variant::ByRef(dup));
  // A choice is matched without regard to case. The second add reports a duplicate through the
  // reference, adds nothing and leaves the first choice visible.
  com::Call(field, "AddListItem", "RED", false, com::Variant::ByRef(dup));
  EXPECT_TRUE(dup.ToBool());
  Variant items = com::Get(field, "ListItems");
  ASSERT_EQ(com::Get(items, "Count").ToInt32(), 1);
  EXPECT_TRUE(com::Get(com::Call(items, "Item", 1), "Visible").ToBool());
  com::Call(field, "AddListItem", "Blue", true, com::Variant::ByRef(dup));
  Variant copy = New<cEventActivityReservationField>();
  com::Call(copy, "CopyFrom", field);
  // Changed in the copy alone. If the two fields shared their items, the original's first choice
  // would turn hidden as well.
  com::Put(com::Call(com::Get(copy, "ListItems"), "Item", 1), "Visible", false);
  EXPECT_TRUE(com::Get(com::Call(items, "Item", 1), "Visible").ToBool()) << "the copy is deep";
  EXPECT_EQ(com::Get(com::Get(copy, "ListItems"), "Count").ToInt32(), 2);
  // The codes 0 and 5 have no text and read as an empty one instead of raising an error.
  for (auto [code, text] : {std::pair{1, "Textbox"}, {2, "Dropdown List"}, {3, "Dropdown Edit"}, {4, "Date"}, {5, ""},
                            {6, "Checkbox"}, {0, ""}}) {
    com::Put(field, "FieldType", code);
    EXPECT_EQ(com::Get(field, "FieldTypeString").ToString(), text);
  }
  Variant activity = New<cEventActivity>();
  for (const char* name : {"Meal", "Shirt size"}) {
    Variant f = New<cEventActivityReservationField>();
    com::Put(f, "Name", name);
    com::Call(com::Get(activity, "ReservationFields"), "Add", f, name);
  }
  // The summary joins the names of the fields in the order they were added.
  EXPECT_EQ(com::Get(activity, "ReservationFieldSummary").ToString(), "Meal, Shirt size");
}

TEST_F(Records, ParticipantsCountAndKeepTheirGroups) {
  Variant none = New<cEventParticipants>();
  EXPECT_EQ(com::Get(none, "TotalInvited").ToInt32(), 0);
  std::vector<Variant> people;
  // One person for each status from 0 to 3. Attended is set independently of the status, so an
  // invited, an accepted and a declined person can be told apart in the counts.
  for (auto [status, attended] : {std::pair{1, false}, {2, true}, {3, true}, {0, false}}) {
    Variant p = New<cEventParticipant>();
    com::Put(p, "Status", status);
    com::Put(p, "Attended", attended);
    people.push_back(p);
  }
  Variant list = ListOf<cEventParticipants>({people[0], people[1], people[2], people[3]});
  // Being invited includes having answered: the statuses 1, 2 and 3 count and 0 does not.
  EXPECT_EQ(com::Get(list, "TotalInvited").ToInt32(), 3);
  EXPECT_EQ(com::Get(list, "TotalAccepted").ToInt32(), 1);
  EXPECT_EQ(com::Get(list, "TotalDeclined").ToInt32(), 1);
  EXPECT_EQ(com::Get(list, "TotalAttended").ToInt32(), 2);
  // The counts trap nothing: an item without the field fails each of them.
  Variant mixed = ListOf<cEventParticipants>({people[0], New<cEventTask>()});
  for (const char* total : {"TotalInvited", "TotalAccepted", "TotalDeclined", "TotalAttended"})
    EXPECT_THROW(com::Get(mixed, total), com::ComError) << total;
  // Just 1, 2 and 3 have a text of their own. Codes below or above that range read as not invited.
  for (auto [status, text] : {std::pair{1, "Invited"}, {2, "Accepted"}, {3, "Declined"}, {0, "Not Invited"}, {4, "Not Invited"}, {-1, "Not Invited"}}) {
    com::Put(people[0], "Status", status);
    EXPECT_EQ(com::Get(people[0], "StatusText").ToString(), text);
  }

  Variant fresh = New<cEventParticipant>();
  // A new participant has no stored groups, so reading them gives an empty list without asking the
  // data access. The call record checked below proves that.
  Rec(fresh).SetIsNew(Variant(true));
  EXPECT_FALSE(com::Get(fresh, "InvitationGroupsLoaded").ToBool());
  EXPECT_EQ(com::Get(com::Get(fresh, "InvitationGroups"), "Count").ToInt32(), 0);
  EXPECT_TRUE(com::Get(fresh, "InvitationGroupsLoaded").ToBool());
  EXPECT_TRUE(manage->CallsOf("GetEventParticipantInvitationGroups").empty());
  EXPECT_TRUE(com::Call(fresh, "AddInvitationGroup", 5, "VIP").IsEmpty());
  EXPECT_NO_THROW(com::Call(fresh, "AddInvitationGroup", 5, "VIP"));
  EXPECT_TRUE(errors.empty()) << "a second add of the same group is no error";
  EXPECT_EQ(com::Get(com::Get(fresh, "InvitationGroups"), "Count").ToInt32(), 1);
  EXPECT_TRUE(com::Call(com::Get(fresh, "InvitationGroups"), "Contains", 5).ToBool());
  EXPECT_FALSE(com::Call(com::Get(fresh, "InvitationGroups"), "Contains", 6).ToBool());
  EXPECT_THROW(com::Call(fresh, "AddInvitationGroup", "x"), com::ComError) << "an id that is no number fails first";
  // An id of 0 is added under a fresh key each time.
  com::Call(fresh, "AddInvitationGroup", 0);
  com::Call(fresh, "AddInvitationGroup", 0);
  EXPECT_EQ(com::Get(com::Get(fresh, "InvitationGroups"), "Count").ToInt32(), 3);
  // One of the keys given out for an id of 0. Being negative, it cannot meet the id of a real
  // group.
  EXPECT_FALSE(com::Get(com::Call(com::Get(fresh, "InvitationGroups"), "ItemByKey", -2), "FKInvitationGroupId").IsEmpty());

  // A group's Id is its invitation group, whatever that is put to; an empty list holds none.
  Variant group = New<cEventParticipantGroup>();
  com::Put(group, "FKInvitationGroupId", 9);
  EXPECT_EQ(com::Get(group, "Id").ToInt32(), 9);
  // The Id follows the latest value and is not fixed by the first put.
  com::Put(group, "FKInvitationGroupId", 4);
  EXPECT_EQ(com::Get(group, "Id").ToInt32(), 4);
  EXPECT_FALSE(com::Call(New<cEventParticipantGroups>(), "Contains", 4).ToBool());

  auto loaded = com::MakeObject<cEventParticipantGroups>();
  // Not marked new, so reading its groups goes to the data access with the event and the donor put
  // here.
  Variant stored = New<cEventParticipant>();
  com::Put(stored, "FKEventId", 3);
  com::Put(stored, "FKdonorId", 4);
  int loads = 0;
  manage->On("GetEventParticipantInvitationGroups", [&](std::span<Variant> a) {
    ++loads;
    EXPECT_EQ(a[0].Deref().ToInt32(), 3);
    EXPECT_EQ(a[1].Deref().ToInt32(), 4);
    // The first load answers Nothing, which must not be kept. The second returns a list, and the
    // third read is served from that one, so two loads are expected.
    return loads == 1 ? Variant::Nothing() : Variant(loaded.get());
  });
  EXPECT_TRUE(com::Get(stored, "InvitationGroups").IsNothing());
  EXPECT_FALSE(com::Get(stored, "InvitationGroupsLoaded").ToBool()) << "a failed load holds nothing";
  com::Get(stored, "InvitationGroups");
  com::Get(stored, "InvitationGroups");
  EXPECT_EQ(loads, 2);
}

// The collections' interfaces in slot order: an expense list's Total sits between the
// enumerator and DeletedItems, the other lists' own members follow ToString.
TEST(RecordInterfaces, CollectionsListTheirMembersInSlotOrder) {
  const std::string common = "Add Item ItemByKey SortedItems Count Remove RemoveByKey RemoveAll NewEnum";
  const std::string tail = "DeletedItems Items Move MoveByKey Sort ToString";
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<cEventExpenses>(), common + " Total " + tail},
      {com::MakeObject<cEventActivities>(), common + " " + tail + " PotentialRevenue"},
      {com::MakeObject<cEventTasks>(), common + " " + tail},
      {com::MakeObject<LookupList>(LookupKind::Category), common + " " + tail},
      {com::MakeObject<cEventParticipants>(),
       common + " " + tail + " TotalAttended TotalInvited TotalDeclined TotalAccepted"},
  };
  for (const auto& [object, order] : cases) {
    std::vector<std::string> names;
    for (const com::Member& m : object->Table().members()) names.push_back(m.name);
    std::string joined;
    for (const std::string& n : names) joined += (joined.empty() ? "" : " ") + n;
    EXPECT_EQ(joined, order) << object->Table().ClassName();
    // The enumerator has the fixed id that COM reserves for it, wherever it stands in the table.
    EXPECT_EQ(com::DispIdOf(object.get(), "NewEnum"), com::DISPID_NEWENUM) << object->Table().ClassName();
    for (std::size_t i = 0, next = 1; i < names.size(); ++i) {
      const com::DISPID id = object->Table().members()[i].id;
      // Ids of zero or below, such as the enumerator's, are fixed and take no number from the
      // sequence, so the member after one continues without a gap.
      if (id <= 0) continue;
      EXPECT_EQ(id, static_cast<com::DISPID>(next)) << names[i];
      // Goes on from the id actually found, so one wrong number is reported once and not again for
      // each member behind it.
      next = id + 1;
    }
  }
}

// The records' interfaces number their members in the interfaces' order: fields and the
// classes' own members interleaved as each interface lists them.
TEST(RecordInterfaces, RecordsNumberTheirMembersInTheInterfacesOrder) {
  const std::string audit = " CreateUser CreateDate LastUpdateUser LastUpdateDate";
  const std::string lookup = " Visible Order SortOrder";
  const std::vector<std::pair<Variant, std::string>> cases = {
      {NewLookup(LookupKind::Category), "ObjectType Id Name Description" + lookup},
      {NewLookup(LookupKind::Location),
       "ObjectType Id Name Description ContactName Address Phone Fax Email Notes" + lookup},
      {NewLookup(LookupKind::Coordinator), "ObjectType Id FKdonorId Display Description" + lookup},
      {NewLookup(LookupKind::InvitationGroup),
       "ObjectType Id FKEventId FKdonorId Name Description" + lookup + " IsSelected"},
      {NewLookup(LookupKind::AttributeValue), "ObjectType Id Name Description Visible Order"},
      {New<cEventExpense>(), "IsNew IsDirty Id FKEventId ExpenseDate Description Amount" + audit},
      {New<cEventActivity>(),
       "IsNew IsDirty Id FKEventId Name Description ListPrice Cost QuantityAvailable QuantityInUse Sponsorship "
       "QuantityType FKFundId FKCampaignId FKAppealId ReservationFields ReservationFieldSummary ReservationsLoaded "
       "Reservations" + audit},
      {New<cEventActivityReservationField>(),
       "FieldType Name Description DefaultValue ListItems AddListItem FieldTypeString CopyFrom"},
      {New<cEventActivityReservationItem>(), "Name Visible"},
      {New<cEventReservationActivityField>(), "FieldType Name Value"},
      {New<cEventReservation>(),
       "IsNew IsDirty Id FKEventId EventName EventFKStatusId FKdonorId ReservationDate Description AmountPaid "
       "ActivitiesLoaded Activities ResetPayments Payments DonationPaymentsAmount TotalPaid" + audit},
      {New<cEventReservationActivity>(),
       "IsNew IsDirty Id FKReservationId FKdonorId DonorName DonorExists FKActivityId ActivityName Price Quantity "
       "ReservationFieldValues Notes" + audit + " Sponsorship CopyFrom"},
      {New<cEventParticipant>(),
       "IsNew IsDirty Id FKEventId FKdonorId Status StatusText Notes Attended InvitationGroupsLoaded "
       "InvitationGroups InvitationGroupsString ParticipantName IsSelected" + audit + " AddInvitationGroup"},
      {New<cEventParticipantGroup>(), "ObjectType Id FKEventId FKdonorId FKInvitationGroupId Name"},
      {New<cEventTask>(), "IsNew IsDirty Id FKEventId Name Notes DueDateTime Completed FKAssignedToId" + audit},
  };
  for (const auto& [object, order] : cases) {
    // The expected order is one text, split at the blanks as the loop reads it.
    std::istringstream names(order);
    std::string previous;
    // Starts below zero so that a first member numbered 0 would pass.
    com::DISPID last = -1;
    // previous is set after the body has run, so a failure names the member that should have come
    // just before.
    for (std::string name; names >> name; previous = name) {
      const com::DISPID id = com::DispIdOf(object.RawDispatch(), name);
      EXPECT_GT(id, last) << Rec(object).ErrorSource() << ": " << name << " should follow " << previous;
      last = id;
    }
  }
}

}  // namespace
}  // namespace events
