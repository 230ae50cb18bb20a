// The event record, its search, saving and deletion, on this build's back end (Jet on SQLite,
// or SQL Server on PostgreSQL in the pg build).
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "data/Event.h"
#include "data/EventsManage.h"
#include "datastore/RecordLock.h"
#include "manage_fixture.h"
#include "procedures/clock.h"
#include "testing/faulty_document.h"
#include "testing/faulty_document.h"
#include "testing/slot_order.h"
#include "records/ListManage.h"
#include "records/SubRecords.h"

namespace events {
namespace {

using com::Variant;
using testing_support::Fake;

using testing::kMarch5;

class EventsTest : public testing::ManageTest {
 protected:
  com::ComPtr<cEvent> NewEvent(const std::string& name) {
    auto e = com::ComPtr<cEvent>(dynamic_cast<cEvent*>(manage->GetNewEvent().RawDispatch()));
    e->Put("Name", Variant(name));
    e->Put("StartDateTime", Variant(com::Date{kMarch5 + 0.75}));
    return e;
  }
  bool Update(cEvent& e, bool validate = true) { return manage->UpdateEvent(Variant(&e), Variant(validate), com::Missing()); }
};

// ---- the record ----

TEST(EventRecord, DateTimePartsFollowTheTwelveHourClock) {
  struct Case {
    double time;  // fraction of a day
    const char *hour, *minute, *ampm;
  } cases[] = {
      {0, nullptr, nullptr, nullptr},           // midnight: a date alone
      {13.0 / 24 + 5.0 / 1440, "01", "05", "PM"},
      {0.5 / 24, "12", "30", "AM"},
      {0.5, "12", "00", "PM"},
      {30.0 / 86400, "12", "00", "AM"},         // seconds count as a time but show nowhere
  };
  for (const Case& c : cases) {
    auto e = com::MakeObject<cEvent>();
    e->Put("StartDateTime", Variant(com::Date{kMarch5 + c.time}));
    EXPECT_EQ(e->DatePart("StartDateTime").ToDate().days, kMarch5);
    if (!c.hour) {
      EXPECT_TRUE(e->TimePart("StartDateTime").IsEmpty());
      EXPECT_TRUE(e->HourPart("StartDateTime").IsEmpty());
      EXPECT_TRUE(e->MinutePart("StartDateTime").IsEmpty());
      EXPECT_TRUE(e->AmPmPart("StartDateTime").IsEmpty());
      continue;
    }
    EXPECT_EQ(e->HourPart("StartDateTime").ToString(), c.hour) << c.time;
    EXPECT_EQ(e->MinutePart("StartDateTime").ToString(), c.minute) << c.time;
    EXPECT_EQ(e->AmPmPart("StartDateTime").ToString(), c.ampm) << c.time;
  }
  // Compared to the whole second, a time just before midnight is the next day's midnight, a date
  // alone; before 1900 too, where a day's number is negative and its time still counts forwards.
  const std::pair<double, double> roundedUp[] = {{kMarch5 + 86399.7 / 86400, kMarch5 + 1},
                                                 {-2 - 86399.7 / 86400, -1}};  // 28 Dec 1899: the 29th
  for (const auto& [when, day] : roundedUp) {
    auto e = com::MakeObject<cEvent>();
    e->Put("EndDateTime", Variant(com::Date{when}));
    EXPECT_EQ(e->DatePart("EndDateTime").ToDate().days, day) << when;
    EXPECT_TRUE(e->TimePart("EndDateTime").IsEmpty()) << when;
  }
  // A date-time never assigned holds the zero date-time: every part of it is empty.
  auto blank = com::MakeObject<cEvent>();
  const Variant b(static_cast<com::IDispatch*>(blank.get()));
  for (const char* when : {"Start", "End", "RSVP"})
    for (const char* part : {"Date", "Time", "Hour", "Minute", "AMPM"})
      EXPECT_TRUE(com::Get(b, std::string(when) + part).IsEmpty()) << when << part;
}

TEST(EventRecord, StateAndConversions) {
  auto e = com::MakeObject<cEvent>();
  EXPECT_EQ(e->State(), 0);
  EXPECT_EQ(e->StateString(), "");
  e->SetIsNew(Variant(true));
  e->SetState(Variant(std::int32_t{8}));
  EXPECT_EQ(e->State(), 1);
  EXPECT_EQ(e->StateString(), "Open");
  EXPECT_FALSE(e->IsDirty());
  e->SetIsNew(Variant(false));
  EXPECT_EQ(e->StateString(), "Closed");
  e->Put("MaxCapacity", Variant(std::int32_t{40}));
  e->Put("StartDateTime", Variant(com::Date{39512.5}));
  e->SetIsDirty(Variant(false));
  // A value that does not convert, an empty text included, changes nothing.
  const std::pair<const char*, const char*> refused[] = {
      {"MaxCapacity", "many"}, {"MaxCapacity", ""}, {"StartDateTime", "soon"}, {"StartDateTime", ""}};
  for (const auto& [field, value] : refused) EXPECT_THROW(e->Put(field, Variant(value)), com::ComError) << field;
  EXPECT_EQ(e->Int("MaxCapacity"), 40);
  EXPECT_DOUBLE_EQ(e->Field("StartDateTime").ToDate().days, 39512.5);
  EXPECT_FALSE(e->IsDirty());
}

// The event's interface numbers its members in the interface's order: the fields and the
// event's own members interleaved, the fund after the audit columns and the figures between them.
TEST(EventRecord, MembersAreNumberedInTheInterfacesOrder) {
  const std::string order =
      "IsNew IsDirty State StateString Id Name Description FKLocationId "
      "StartDateTime StartDate StartTime StartHour StartMinute StartAMPM "
      "EndDateTime EndDate EndTime EndHour EndMinute EndAMPM "
      "RSVPDateTime RSVPDate RSVPTime RSVPHour RSVPMinute RSVPAMPM "
      "MaxCapacity MinCapacity FKCategoryId FKStatusId FKCoordinatorId RevenueGoal AttendanceGoal "
      "FKCampaignId FKAppealId Notes ActivitiesLoaded Activities ParticipantsLoaded Participants "
      "ExpensesLoaded Expenses ReservationsLoaded Reservations SponsorshipsLoaded Sponsorships TasksLoaded Tasks "
      "PotentialRevenue CurrentRevenue TotalExpenses CreateUser CreateDate LastUpdateUser LastUpdateDate "
      "ExpectedRevenue OutstandingRevenue NetRevenue NumberSponsorshipsReserved SponsorshipsRevenue "
      "NumberReservations NumberActivities NumberSponsorships NumberParticipants NumberInvited NumberAccepted "
      "NumberDeclined NumberAttended ReservationActivitiesLoaded ReservationActivities "
      "ParticipantInvitationGroupsLoaded ParticipantInvitationGroups AggregatesLoaded NumberReservationActivities "
      "FKFundId hasDonations receivedAmount numberDonations averageDonation largestDonation totalPledged "
      "numberPledges averagePledge largestPledge donationRecordSet PledgesExpected PledgesReceived "
      "PledgesOutstanding TotalExpected ReservationsRevenue DonationsRevenue";
  auto e = com::MakeObject<cEvent>();
  std::istringstream names(order);
  std::string previous;
  com::DISPID last = 0;
  int count = 0;
  for (std::string name; names >> name; previous = name, ++count) {
    const com::DISPID id = com::DispIdOf(e.get(), name);
    EXPECT_GT(id, last) << name << " should follow " << previous;
    last = id;
  }
  EXPECT_EQ(count, 91);
  EXPECT_EQ(e->Table().members().size(), 91u - 22u) << "the event's own members: the 91 less its 22 fields";
  // The fields still answer through their numbers, the fund among them.
  const Variant v(static_cast<com::IDispatch*>(e.get()));
  com::Put(v, "FKFundId", std::int32_t{7});
  com::Put(v, "Notes", "Bring a coat");
  EXPECT_EQ(com::Get(v, "FKFundId").ToInt32(), 7);
  EXPECT_EQ(com::Get(v, "Notes").ToString(), "Bring a coat");
  EXPECT_TRUE(com::Get(v, "IsDirty").ToBool());
}

// The list of events: the template's members, a removal by position that takes the event out
// of the order too, and no text of its own to join.
TEST(EventList, RemovesByPositionAndHasNoText) {
  auto list = com::MakeObject<cEvents>();
  const Variant v(static_cast<com::IDispatch*>(list.get()));
  // Each under its id as text, as the search adds them.
  const std::pair<const char*, const char*> events[] = {{"Gala", "11"}, {"Fair", "12"}, {"Auction", "13"}};
  for (const auto& [name, id] : events) {
    auto e = com::MakeObject<cEvent>();
    e->Put("Name", Variant(name));
    com::Call(v, "Add", Variant(static_cast<com::IDispatch*>(e.get())), Variant(std::string(id)));
  }
  com::Call(v, "Remove", std::int32_t{1});
  EXPECT_EQ(com::Get(v, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(com::Call(v, "Item", std::int32_t{1}), "Name").ToString(), "Fair");
  EXPECT_EQ(com::Get(com::Call(v, "ItemByKey", "13"), "Name").ToString(), "Auction");
  for (const char* member : {"SortedItems", "Items", "DeletedItems"}) EXPECT_NO_THROW(com::Get(v, member)) << member;
  // The removed event left the display order too.
  const Variant sorted = com::Get(v, "SortedItems");
  std::string order;
  for (std::int32_t i = 1; i <= sorted.RawArray()->UBound(); ++i)
    order += (order.empty() ? "" : " ") + com::Get(sorted.RawArray()->Get({i}), "Name").ToString();
  EXPECT_EQ(order, "Fair Auction");
  EXPECT_THROW(com::Call(v, "ToString"), com::ComError);
  testing_support::ExpectSlotOrder(list->Table(), "Add Item ItemByKey SortedItems Count Remove RemoveByKey RemoveAll "
                                                  "NewEnum DeletedItems Items Move MoveByKey Sort");
  EXPECT_EQ(list->Table().members().size(), 14u);
  EXPECT_EQ(com::DispIdOf(list.get(), "NewEnum"), com::DISPID_NEWENUM);
  std::string walked;
  com::ForEach(v, [&](const Variant& item) { walked += com::Get(item, "Name").ToString() + " "; });
  EXPECT_EQ(walked, "Fair Auction ");
}

TEST_F(EventsTest, PartCollectionsLoadOnceAndParticipantsReload) {
  auto loads = std::make_shared<int>(0);
  auto fakeManage = com::MakeObject<Fake>("EventsManage");
  fakeManage->On("GetEventActivities", [loads](std::span<Variant>) {
    ++*loads;
    return Variant(com::MakeObject<cEventActivities>().get());
  });
  fakeManage->On("GetEventParticipants", [loads](std::span<Variant>) {
    ++*loads;
    return Variant(com::MakeObject<cEventParticipants>().get());
  });
  services->Set("EventsManage", Variant(fakeManage.get()));
  auto e = com::MakeObject<cEvent>();
  EXPECT_FALSE(e->Loaded(cEvent::kActivities));
  Variant first = e->PartCollection(cEvent::kActivities);
  EXPECT_EQ(e->PartCollection(cEvent::kActivities).RawDispatch(), first.RawDispatch());
  EXPECT_TRUE(e->Loaded(cEvent::kActivities));
  EXPECT_EQ(*loads, 1);
  Variant p = e->Participants(com::Missing());
  Variant again = e->Participants(Variant(true));
  EXPECT_NE(p.RawDispatch(), again.RawDispatch());
  EXPECT_EQ(e->Participants(com::Missing()).RawDispatch(), again.RawDispatch());
  EXPECT_EQ(*loads, 3);
}

// A loader that fails leaves nothing held: whether it raises (the error reaches the reader) or
// reports the failure and answers Nothing, the flag stays false and the next read loads again.
TEST_F(EventsTest, APartCollectionThatFailedToLoadIsLoadedAgain) {
  for (const bool raises : {true, false}) {
    auto loads = std::make_shared<int>(0);
    auto fakeManage = com::MakeObject<Fake>("EventsManage");
    fakeManage->On("GetEventTasks", [loads, raises](std::span<Variant>) {
      if (++*loads == 1) {
        if (raises) com::Raise(5);
        return Variant::Nothing();
      }
      return Variant(com::MakeObject<cEventTasks>().get());
    });
    services->Set("EventsManage", Variant(fakeManage.get()));
    auto e = com::MakeObject<cEvent>();
    const Variant v(static_cast<com::IDispatch*>(e.get()));
    if (raises)
      EXPECT_THROW(com::Get(v, "Tasks"), com::ComError);
    else
      EXPECT_TRUE(com::Get(v, "Tasks").IsNothing());
    EXPECT_FALSE(com::Get(v, "TasksLoaded").ToBool()) << raises;
    EXPECT_FALSE(com::Get(v, "Tasks").IsNothing()) << raises;
    EXPECT_TRUE(com::Get(v, "TasksLoaded").ToBool()) << raises;
    EXPECT_EQ(*loads, 2) << raises;
  }
}

// ---- retrieval and action validity ----

TEST_F(EventsTest, ActionValidity) {
  auto e = NewEvent("Gala");
  ASSERT_TRUE(Update(*e));
  const std::int32_t id = e->Int("Id");
  struct Case {
    std::int32_t id, action;
    bool valid;
    std::string message;
  } cases[] = {
      {0, EventsActions::Create, true, ""},
      {0, EventsActions::Edit, false, "The event no longer exists.</br></br>The request to Edit the event is no longer valid."},
      {id, EventsActions::Create, false, "The event already exists.</br></br>The request to Create the event is no longer valid."},
      {id, EventsActions::Delete, true, ""},
      {id + 1, EventsActions::Copy, false, "The event no longer exists.</br></br>The request to Copy the event is no longer valid."},
  };
  for (const Case& c : cases) {
    Variant message("untouched"), ev;
    Variant m = Variant::ByRef(message), o = Variant::ByRef(ev);
    EXPECT_EQ(manage->IsValidEventAction(Variant(c.id), Variant(c.action), m, o), c.valid) << c.id << "/" << c.action;
    EXPECT_EQ(message.ToString(), c.valid ? "untouched" : c.message);
    if (c.valid) {
      auto* got = dynamic_cast<cEvent*>(ev.RawDispatch());
      ASSERT_TRUE(got);
      EXPECT_EQ(got->IsNew(), c.action == EventsActions::Create);
      if (c.action != EventsActions::Create) {
        EXPECT_EQ(got->Int("Id"), id);
      }
    }
  }
  Variant none1 = com::Missing(), none2 = com::Missing();
  EXPECT_FALSE(manage->IsValidEventAction(Variant(id), Variant(std::int32_t{7}), none1, none2));
  EXPECT_EQ(unexpected.back(), "A valid event action must be provided.");
  // The action is named before the id is read: an unknown action is reported whatever the id
  // holds, while a known one with an id that is no number fails on reading it.
  unexpected.clear();
  EXPECT_FALSE(manage->IsValidEventAction(Variant("none"), Variant(std::int32_t{7}), none1, none2));
  EXPECT_EQ(unexpected, std::vector<std::string>{"A valid event action must be provided."});
  EXPECT_THROW(manage->IsValidEventAction(Variant("none"), Variant(EventsActions::Edit), none1, none2), com::ComError);
}

TEST_F(EventsTest, NewEventAndGetEvent) {
  const Variant held = manage->GetNewEvent();
  auto* e = dynamic_cast<cEvent*>(held.RawDispatch());
  EXPECT_TRUE(e->IsNew());
  EXPECT_FALSE(e->IsDirty());
  EXPECT_EQ(e->Int("FKCampaignId"), 1);
  EXPECT_EQ(e->Int("FKAppealId"), 1);
  EXPECT_EQ(e->Int("FKFundId"), 0);
  EXPECT_EQ(e->State(), stateOpenEvent);
  EXPECT_EQ(e->Int("Id"), 0);
  // New criteria: no id to filter by, an empty search text and no row limit.
  const Variant criteria = manage->GetNewEventsCriteria();
  const auto& c = dynamic_cast<const cEventsCriteria&>(*criteria.RawDispatch());
  EXPECT_TRUE(c.Field("EventId").IsEmpty());
  EXPECT_TRUE(c.Field("SearchString").IsString() && c.Field("SearchString").RawString().empty());
  EXPECT_EQ(c.Field("MaxRows").ToInt32(), 0);
  EXPECT_TRUE(manage->GetEvent(Variant(std::int32_t{0})).IsNothing());
  EXPECT_EQ(unexpected.back(), "Could not retrieve event because event id is not valid (eventid=0)");
  unexpected.clear();
  EXPECT_TRUE(manage->GetEvent(Variant(std::int32_t{99})).IsNothing());
  EXPECT_TRUE(unexpected.empty());
  EXPECT_FALSE(EventsManage::EventExists(99));
}

// ---- search ----

TEST_F(EventsTest, SearchStatementsAndRows) {
  for (auto [name, location, fund] : {std::tuple{"Spring Gala", 2, 3}, {"Autumn Gala", 0, 0}, {"Golf 100% day", 2, 0},
                                      {"O'Brien dinner", 0, 0}}) {
    Sql("INSERT INTO events_event_info (Name, FKLocationId, FKFundId, StartDateTime) VALUES ('" +
        std::string(name == std::string("O'Brien dinner") ? "O''Brien dinner" : name) + "', " + std::to_string(location) +
        ", " + (fund ? std::to_string(fund) : "NULL") + ", " + (SqlServer() ? "'3/5/2008'" : "#3/5/2008#") + ")");
  }
  struct Case {
    std::vector<std::pair<const char*, Variant>> set;
    std::string sql;
    std::vector<std::string> names;  // ordered by name
  } cases[] = {
      {{}, "SELECT  * FROM events_event_info ", {"Autumn Gala", "Golf 100% day", "O'Brien dinner", "Spring Gala"}},
      {{{"EventId", Variant(std::int32_t{0})}}, "SELECT  * FROM events_event_info  WHERE Id = NULL", {}},
      {{{"FKFundId", Variant(std::int32_t{0})}}, "SELECT  * FROM events_event_info  WHERE FKFundId = NULL", {}},
      {{{"FKLocationId", Variant(std::int32_t{0})}},
       "SELECT  * FROM events_event_info  WHERE FKLocationId = 0",
       {"Autumn Gala", "O'Brien dinner"}},
      {{{"SearchString", Variant("gala")}, {"MaxRows", Variant(std::int32_t{10})}},
       "SELECT TOP 10 * FROM events_event_info  WHERE Name LIKE '%gala%'",
       {"Autumn Gala", "Spring Gala"}},
      {{{"SearchString", Variant("100%")}},
       "SELECT  * FROM events_event_info  WHERE Name LIKE '%100[%]%'",
       {"Golf 100% day"}},
      {{{"SearchString", Variant("o'brien")}}, "SELECT  * FROM events_event_info  WHERE Name LIKE '%o''brien%'", {"O'Brien dinner"}},
      {{{"SearchString", Variant("spr gala")}, {"FKLocationId", Variant(std::int32_t{2})}, {"CustomWhere", Variant("FKFundId = 3")}},
       "SELECT  * FROM events_event_info  WHERE FKLocationId = 2 AND Name LIKE '%spr%gala%' AND FKFundId = 3",
       {"Spring Gala"}},
  };
  for (const Case& c : cases) {
    Variant cv = manage->GetNewEventsCriteria();
    auto* crit = dynamic_cast<cEventsCriteria*>(cv.RawDispatch());
    for (const auto& [field, value] : c.set) crit->Field(field) = value;
    EXPECT_EQ(EventsManage::SearchSql(*crit), c.sql);
    crit->Field("CustomOrderBy") = Variant("Name");
    const Variant result = manage->GetEventsBySearch(cv);
    auto* found = dynamic_cast<cEvents*>(result.RawDispatch());
    ASSERT_TRUE(found) << c.sql << ::testing::PrintToString(unexpected);
    std::vector<std::string> names;
    for (const Variant& e : found->View()) {
      auto* ev = dynamic_cast<cEvent*>(e.RawDispatch());
      EXPECT_FALSE(ev->IsNew());
      EXPECT_FALSE(ev->IsDirty());
      names.push_back(ev->Text("Name"));
    }
    EXPECT_EQ(names, c.names) << c.sql;
  }
  // One event by its id, kept under the text of its id.
  const std::string spring = Text("SELECT Id FROM events_event_info WHERE Name = 'Spring Gala'");
  Variant one = manage->GetNewEventsCriteria();
  dynamic_cast<cEventsCriteria*>(one.RawDispatch())->Field("EventId") = Variant(std::stoi(spring));
  const Variant byId = manage->GetEventsBySearch(one);
  ASSERT_EQ(dynamic_cast<cEvents*>(byId.RawDispatch())->View().size(), 1u);
  EXPECT_EQ(com::Get(com::Call(byId, "ItemByKey", spring), "Name").ToString(), "Spring Gala");
  // The caller's ordering: newest start first.
  Sql(std::string("UPDATE events_event_info SET StartDateTime = ") + (SqlServer() ? "'6/1/2009'" : "#6/1/2009#") +
      " WHERE Name = 'Golf 100% day'");
  Sql(std::string("UPDATE events_event_info SET StartDateTime = ") + (SqlServer() ? "'1/1/2007'" : "#1/1/2007#") +
      " WHERE Name = 'Autumn Gala'");
  Variant newest = manage->GetNewEventsCriteria();
  dynamic_cast<cEventsCriteria*>(newest.RawDispatch())->Field("CustomOrderBy") = Variant("StartDateTime DESC, Name");
  std::vector<std::string> byStart;
  const Variant sorted = manage->GetEventsBySearch(newest);
  for (const Variant& e : dynamic_cast<cEvents*>(sorted.RawDispatch())->View())
    byStart.push_back(dynamic_cast<cEvent*>(e.RawDispatch())->Text("Name"));
  EXPECT_EQ(byStart, (std::vector<std::string>{"Golf 100% day", "O'Brien dinner", "Spring Gala", "Autumn Gala"}));
  EXPECT_TRUE(manage->GetEventsBySearch(Variant::Nothing()).IsEmpty());
  EXPECT_EQ(unexpected.back(), "The GetEventsBySearch method requires a valid search class");
  Variant bad = manage->GetNewEventsCriteria();
  dynamic_cast<cEventsCriteria*>(bad.RawDispatch())->Field("CustomWhere") = Variant("NoSuchColumn = 1");
  EXPECT_TRUE(manage->GetEventsBySearch(bad).IsEmpty());
  EXPECT_EQ(unexpected.back().rfind("GetEventsBySearch could not be executed err=", 0), 0u);
}

// ---- validation and saving ----

TEST_F(EventsTest, ValidationRulesInOrder) {
  const double day = kMarch5;
  struct Case {
    std::vector<std::pair<const char*, Variant>> set;
    std::string message;  // the first rule that fails; empty: valid
  } cases[] = {
      {{{"Name", Variant("   ")}, {"FKLocationId", Variant(std::int32_t{77})}}, "The event name is required."},
      {{{"StartDateTime", Variant(com::Date{0})}}, "The event start date is required."},
      {{{"EndDateTime", Variant(com::Date{0.5})}}, "The event end date is required if an end time is entered."},
      {{{"EndDateTime", Variant(com::Date{day + 0.5})}}, "The event end date cannot be before the event start date."},
      {{{"EndDateTime", Variant(com::Date{day - 1})}}, "The event end date cannot be before the event start date."},
      {{{"EndDateTime", Variant(com::Date{day + 0.8})}}, ""},
      {{{"RSVPDateTime", Variant(com::Date{0.25})}}, "The event RSVP date is required if an RSVP time is entered."},
      {{{"FKLocationId", Variant(std::int32_t{77})}},
       "The selected event location no longer exists.\r\nIt may have been deleted by another user."},
      {{{"FKCoordinatorId", Variant(std::int32_t{77})}},
       "The selected event coordinator no longer exists.\r\nIt may have been deleted by another user."},
      {{{"FKFundId", Variant(std::int32_t{3})}}, ""},
      {{{"FKFundId", Variant(std::int32_t{4})}}, "The selected fund no longer exists.\r\nIt may have been deleted by another user."},
      {{{"FKAppealId", Variant(std::int32_t{9})}},
       "The selected appeal no longer exists.\r\nIt may have been deleted by another user."},
  };
  for (const Case& c : cases) {
    userErrors.clear();
    auto e = NewEvent("Gala");
    for (const auto& [field, value] : c.set) e->Put(field, value);
    Variant ev(e.get());
    EXPECT_EQ(manage->ValidateEvent(ev), c.message.empty()) << c.message;
    EXPECT_EQ(userErrors, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(Update(*e), c.message.empty()) << c.message;
  }
  EXPECT_EQ(Count("events_event_info"), "2");
}

// Each rule's code; the date rules stop the page (Stop left out), the list rules let it go on.
// Without the validation a nameless event is saved; a loaded event nobody changed is accepted
// with no statement; anything but an event is refused.
TEST_F(EventsTest, RulesReportTheirCodesAndTheSaveWithoutThem) {
  struct Report {
    std::int32_t code;
    bool stopOmitted;
  };
  std::vector<Report> reports;
  app->Child("Shell")->On("ErrorUser", [&](std::span<Variant> a) {
    reports.push_back({a[1].Deref().ToInt32(), a.size() < 3 || a[2].IsMissing()});
    return Variant();
  });
  struct Case {
    const char* field;
    Variant value;
    std::int32_t code;
    bool stopOmitted;
  } cases[] = {
      {"Name", Variant(" "), 1500, true},
      {"StartDateTime", Variant(com::Date{0.5}), 1501, true},
      {"EndDateTime", Variant(com::Date{0.5}), 1502, true},
      {"EndDateTime", Variant(com::Date{kMarch5 + 0.5}), 1503, true},
      {"RSVPDateTime", Variant(com::Date{0.25}), 1504, true},
      {"FKLocationId", Variant(std::int32_t{77}), 1505, false},
      {"FKCategoryId", Variant(std::int32_t{77}), 1506, false},
      {"FKStatusId", Variant(std::int32_t{77}), 1507, false},
      {"FKCoordinatorId", Variant(std::int32_t{77}), 1508, false},
      {"FKFundId", Variant(std::int32_t{4}), 1509, false},
      {"FKCampaignId", Variant(std::int32_t{4}), 1510, false},
      {"FKAppealId", Variant(std::int32_t{4}), 1511, false},
  };
  for (const Case& c : cases) {
    reports.clear();
    auto e = NewEvent("Gala");
    e->Put(c.field, c.value);
    Variant ev(e.get());
    EXPECT_FALSE(manage->ValidateEvent(ev)) << c.code;
    ASSERT_EQ(reports.size(), 1u) << c.code;
    EXPECT_EQ(reports[0].code, c.code);
    EXPECT_EQ(reports[0].stopOmitted, c.stopOmitted) << c.code;
  }
  const std::string before = Count("events_event_info");
  auto nameless = NewEvent("   ");
  EXPECT_TRUE(Update(*nameless, false));
  EXPECT_EQ(Count("events_event_info"), std::to_string(std::stoi(before) + 1));

  auto ball = NewEvent("Ball");
  ASSERT_TRUE(Update(*ball));
  const std::string stamp = "SELECT LastUpdateUser FROM events_event_info WHERE Id = " + std::to_string(ball->Int("Id"));
  const std::string unstamped = Text(stamp);
  ASSERT_NE(unstamped, "7");  // an edit would write the signed-in user's id
  EXPECT_TRUE(manage->UpdateEvent(manage->GetEvent(Variant(ball->Int("Id"))), com::Missing(), com::Missing()));
  EXPECT_EQ(Text(stamp), unstamped) << "nothing written";

  unexpected.clear();
  EXPECT_FALSE(manage->UpdateEvent(Variant(lists.get()), com::Missing(), com::Missing()));
  EXPECT_EQ(unexpected, std::vector<std::string>{"The UpdateEvent method requires a valid event object"});
}

// A database whose code registry does not know the gift lists (the program's own): the campaign
// and appeal are looked for in their tables.
TEST_F(EventsTest, GiftCodesTheRegistryLacksAreLookedForInTheirTables) {
  app->Child("Modules")->Child("Provider")->Child("Codes")->On("GetList", [](std::span<Variant> a) -> Variant {
    com::Raise(9, "GetList", "List key '" + a[0].Deref().ToString() + "' was not found.");
  });
  Sql("DELETE FROM donor_campaigns");
  Sql("INSERT INTO donor_campaigns (id, value) VALUES (5, 'Spring')");
  for (const auto& [campaign, valid] : {std::pair{5, true}, {6, false}}) {
    userErrors.clear();
    auto e = NewEvent("Gala");
    e->Put("FKCampaignId", Variant(std::int32_t{campaign}));
    e->Put("FKAppealId", Variant(std::int32_t{0}));
    Variant ev(e.get());
    EXPECT_EQ(manage->ValidateEvent(ev), valid) << campaign;
    EXPECT_EQ(userErrors.size(), valid ? 0u : 1u) << campaign;
  }
}

// A code list that cannot be read is the validation's own failure: reported under its name,
// answered false, and the save writes nothing; the user is told of no rule.
TEST_F(EventsTest, AListThatCannotBeReadEndsTheValidationReported) {
  app->Child("Modules")->Child("Provider")->Child("Codes")->On("GetList", [](std::span<Variant>) -> Variant {
    com::Raise(5, "GetList", "The list cannot be read.");
  });
  const std::string before = Count("events_event_info");
  auto e = NewEvent("Gala");
  e->Put("FKFundId", Variant(std::int32_t{3}));
  Variant ev(e.get());
  for (const bool viaSave : {false, true}) {
    userErrors.clear(), unexpected.clear();
    EXPECT_FALSE(viaSave ? Update(*e) : manage->ValidateEvent(ev)) << viaSave;
    EXPECT_EQ(unexpected, std::vector<std::string>{"EventsManage:ValidateEvent:The list cannot be read."}) << viaSave;
    EXPECT_TRUE(userErrors.empty()) << viaSave;
  }
  EXPECT_EQ(Count("events_event_info"), before);
}

TEST_F(EventsTest, SavingTwiceKeepsOneRowAndEditsIt) {
  auto e = NewEvent("O'Hara's night");
  ASSERT_TRUE(Update(*e));
  EXPECT_FALSE(e->IsNew());
  EXPECT_TRUE(e->IsDirty());  // a save leaves the flag as it was
  EXPECT_GT(e->Int("Id"), 0);
  EXPECT_EQ(e->Int("CreateUser"), 7);
  ASSERT_TRUE(Update(*e));  // saved again: the same row edited
  EXPECT_EQ(Count("events_event_info"), "1");
  const std::string id = std::to_string(e->Int("Id"));
  EXPECT_EQ(Rows("SELECT Name, FKFundId, FKCampaignId FROM events_event_info WHERE Id = " + id),
            (std::vector<std::vector<std::string>>{{"O'Hara's night", "NULL", "1"}}));
  e->Put("Notes", Variant("second"));
  ASSERT_TRUE(Update(*e));
  EXPECT_TRUE(e->IsDirty());
  EXPECT_EQ(Count("events_event_info"), "1");
  EXPECT_EQ(Text("SELECT Notes FROM events_event_info WHERE Id = " + id), "second");
  EXPECT_EQ(Text("SELECT LastUpdateUser FROM events_event_info WHERE Id = " + id), "7");
  // Deleted meanwhile by another user: told, nothing written.
  Sql("DELETE FROM events_event_info WHERE Id = " + id);
  e->Put("Notes", Variant("third"));
  EXPECT_FALSE(Update(*e));
  EXPECT_EQ(userErrors.back(), "The event does not exist.  It may have been deleted by another user.");
  EXPECT_TRUE(e->IsDirty());
}

TEST_F(EventsTest, RefusedAndFailingSavesWriteNothing) {
  refused.insert("events/edit");
  auto e = NewEvent("");  // would fail validation too: the right comes first
  EXPECT_FALSE(Update(*e));
  EXPECT_EQ(boxes, std::vector<std::string>{"Based on your current security settings, you are not authorized to update an "
                                            "event.  Contact your database administrator"});
  EXPECT_TRUE(userErrors.empty());
  refused.clear();
  EXPECT_FALSE(manage->UpdateEvent(Variant::Nothing(), com::Missing(), com::Missing()));
  EXPECT_EQ(unexpected.back(), "The UpdateEvent method requires a valid event object");
  // A statement that fails (a unique name made a rule of the table): reported, false, and the
  // record stays new and unsaved, as does the edit that fails the same way.
  Sql("CREATE UNIQUE INDEX ux_fault ON events_event_info (Name)");
  auto first = NewEvent("Gala");
  ASSERT_TRUE(Update(*first));
  e->Put("Name", Variant("Gala"));
  EXPECT_FALSE(Update(*e));
  EXPECT_EQ(unexpected.back().rfind("EventsManage:InsertEvent:", 0), 0u);
  EXPECT_TRUE(e->IsNew());
  EXPECT_EQ(e->Int("Id"), 0);
  auto second = NewEvent("Ball");
  ASSERT_TRUE(Update(*second));
  second->Put("Name", Variant("Gala"));
  EXPECT_FALSE(Update(*second));
  EXPECT_EQ(unexpected.back().rfind("EventsManage:EditEvent:", 0), 0u);
  EXPECT_TRUE(second->IsDirty());
  EXPECT_EQ(Rows("SELECT Name FROM events_event_info ORDER BY Id"), (std::vector<std::vector<std::string>>{{"Gala"}, {"Ball"}}));
}

// The pages are told after every save that reached its statement, one that failed included, and
// after an unchanged event; a save that stopped before (right, validation) or was asked not to
// tell them leaves them alone.
TEST_F(EventsTest, ThePagesAreToldAfterAStatementEvenAFailingOne) {
  auto stored = NewEvent("Stored");
  ASSERT_TRUE(Update(*stored));
  const struct Case {
    const char* what;
    std::function<Variant()> event;
    int failAt;
    bool forceUpdate, saved;
    int refreshes;
  } cases[] = {
      {"inserted", [&] { return Variant(NewEvent("Gala").get()); }, 0, true, true, 1},
      {"insert fails", [&] { return Variant(NewEvent("Gala").get()); }, 1, true, false, 1},
      {"edit fails",
       [&] {
         Variant e = manage->GetEvent(Variant(stored->Int("Id")));
         com::Put(e, "Notes", "changed");
         return e;
       },
       1, true, false, 1},
      {"unchanged", [&] { return manage->GetEvent(Variant(stored->Int("Id"))); }, 0, true, true, 1},
      {"not valid", [&] { return Variant(NewEvent(" ").get()); }, 0, true, false, 0},
      {"not asked", [&] { return Variant(NewEvent("Ball").get()); }, 0, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Variant event = c.event();
    auto faulty = com::MakeObject<testing_support::FaultyDocument>();
    faulty->inner = com::ComPtr<com::IDispatch>(doc.get());
    faulty->failAt = c.failAt;
    app->Set("Document", Variant(faulty.get()));
    const bool saved = manage->UpdateEvent(event, com::Missing(), Variant(c.forceUpdate));
    app->Set("Document", Variant(doc.get()));
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(faulty->forceUpdates, c.refreshes);
    if (c.failAt) EXPECT_EQ(unexpected.back().rfind(c.what[0] == 'i' ? "EventsManage:InsertEvent:" : "EventsManage:EditEvent:", 0), 0u);
  }
  refused.insert("events/edit");
  auto faulty = com::MakeObject<testing_support::FaultyDocument>();
  faulty->inner = com::ComPtr<com::IDispatch>(doc.get());
  app->Set("Document", Variant(faulty.get()));
  EXPECT_FALSE(manage->UpdateEvent(Variant(NewEvent("Fair").get()), com::Missing(), com::Missing()));
  app->Set("Document", Variant(doc.get()));
  EXPECT_EQ(faulty->forceUpdates, 0) << "no right";
}

TEST_F(EventsTest, LockHeldByAnotherUserStopsTheEdit) {
  auto e = NewEvent("Gala");
  ASSERT_TRUE(Update(*e));
  // Another user (99), signed in to a live program on this computer, holds the event.
  Sql("INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [timestamp], [process]) VALUES ('event', " +
      std::to_string(e->Int("Id")) + ", 99, '" + benivo::RecordLock::OwnComputerName() + "', " +
      (SqlServer() ? "'3/5/2008 12:00:00'" : "#3/5/2008 12:00:00#") + ", " + std::to_string(getpid()) + ")");
  e->Put("Notes", Variant("mine"));
  unexpected.clear();
  userErrors.clear();
  EXPECT_FALSE(Update(*e));
  EXPECT_EQ(Text("SELECT Notes FROM events_event_info WHERE Id = " + std::to_string(e->Int("Id"))), "");
  EXPECT_TRUE(e->IsDirty());
  // The document told who holds the lock; the page took that report, so the lock came back not
  // held, and the save ended through its failure path.
  ASSERT_EQ(userErrors.size(), 1u);
  EXPECT_EQ(userErrors[0].rfind("This record is currently locked by user '", 0), 0u) << userErrors[0];
  EXPECT_EQ(unexpected, std::vector<std::string>{"EventsManage:UpdateEvent:The event is locked by another user."});
}

// ---- deletion ----

class EventDeleteTest : public EventsTest {
 protected:
  // Two events with a row in every table, and gifts tied to each by event and by reservation.
  void SetUp() override {
    EventsTest::SetUp();
    donor = InsertDonor("Ann");
    for (int k = 0; k < 2; ++k) {
      auto e = NewEvent(k ? "Keep" : "Drop");
      ASSERT_TRUE(Update(*e));
      ids[k] = e->Int("Id");
      const std::string n = std::to_string(ids[k]), d = std::to_string(donor);
      Sql("INSERT INTO events_event_activities (FKEventId, Name) VALUES (" + n + ", 'Dinner')");
      Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId) VALUES (" + n + ", " + d + ")");
      Sql("INSERT INTO events_event_participants_groups (FKEventId, FKDonorId, FKInvitationGroupId) VALUES (" + n + ", " + d + ", 1)");
      Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId) VALUES (" + n + ", " + d + ")");
      const std::string r = Text("SELECT MAX(Id) FROM events_event_reservations");
      Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity) VALUES (" + r + ", 1, 2)");
      Sql("INSERT INTO events_event_expenses (FKEventId, Amount) VALUES (" + n + ", 5)");
      Sql("INSERT INTO events_event_tasks (FKEventId, Name) VALUES (" + n + ", 'Call')");
      Sql("INSERT INTO donor_gifts (DonorId, FKEventId, FKReservationId) VALUES (" + d + ", " + n + ", 0)");
      Sql("INSERT INTO donor_gifts (DonorId, FKEventId, FKReservationId) VALUES (" + d + ", 0, " + r + ")");
    }
  }
  // Rows of each table tied to event k.
  std::vector<std::string> Left(int k) {
    const std::string n = std::to_string(ids[k]);
    return {Count("events_event_info WHERE Id = " + n),
            Count("events_event_activities WHERE FKEventId = " + n),
            Count("events_event_participants WHERE FKEventId = " + n),
            Count("events_event_participants_groups WHERE FKEventId = " + n),
            Count("events_event_reservations WHERE FKEventId = " + n),
            Count("events_event_reservations_activities WHERE FKReservationId IN (SELECT Id FROM events_event_reservations "
                  "WHERE FKEventId = " + n + ")"),
            Count("events_event_expenses WHERE FKEventId = " + n),
            Count("events_event_tasks WHERE FKEventId = " + n)};
  }
  std::int32_t donor = 0, ids[2] = {};
};

TEST_F(EventDeleteTest, CascadeKeepsOtherEventsAndUnlinksGifts) {
  const std::vector<std::string> all(8, "1");
  ASSERT_EQ(Left(0), all);
  SetAssignments({{1, std::to_string(ids[0])}, {2, std::to_string(ids[1])}});
  ASSERT_TRUE(manage->DeleteEvent(Variant(ids[0]), Variant(false))) << ::testing::PrintToString(unexpected);
  EXPECT_EQ(Left(0), std::vector<std::string>(8, "0"));
  EXPECT_EQ(Left(1), all);
  EXPECT_EQ(Count("donor_gifts"), "4");
  EXPECT_EQ(Count("donor_gifts WHERE FKEventId = 0 AND FKReservationId = 0"), "2");
  EXPECT_TRUE(manage->GetEvent(Variant(ids[0])).IsNothing());
  EXPECT_TRUE(deletedGifts.empty());
  EXPECT_EQ(Assignments(), (std::map<std::int32_t, std::string>{{2, std::to_string(ids[1])}}));
}

TEST_F(EventDeleteTest, CascadeDeletesGiftsThroughTheDonationsModule) {
  ASSERT_TRUE(manage->DeleteEvent(Variant(ids[0]), Variant(true))) << ::testing::PrintToString(unexpected);
  EXPECT_EQ(deletedGifts.size(), 2u);
  EXPECT_EQ(Count("donor_gifts"), "2");
  EXPECT_EQ(Left(1), std::vector<std::string>(8, "1"));
}

TEST_F(EventDeleteTest, AFaultAtAnyStepLeavesEverything) {
  // Each step's table taken away in turn (the last statements first, so that every earlier step
  // has run when the fault comes; the reservations, which the first statement reads, last):
  // whatever ran before is rolled back.
  SetAssignments({{1, std::to_string(ids[0])}});
  for (const char* view : {"vw_events_events", "vw_events_donor_summary"}) Sql(std::string("DROP VIEW ") + view);  // on the tables
  // A step of the cascade tells its failure under its own name; the unlinking of the gifts (which
  // reads the reservations) is the delete's own.
  const std::string own = "Event could not be deleted (event=" + std::to_string(ids[0]) + ", err=";
  const std::pair<const char*, std::string> tables[] = {
      {"events_event_tasks", "EventsManage:DeleteEventTasks:"},
      {"events_event_expenses", "EventsManage:DeleteEventExpenses:"},
      {"events_event_reservations_activities", "EventsManage:DeleteEventReservations:"},
      {"events_event_participants", "EventsManage:DeleteEventParticipants:"},
      {"events_event_participants_groups", "EventsManage:DeleteEventParticipants:"},
      {"events_event_activities", "EventsManage:DeleteEventActivities:"},
      {"events_event_reservations", own}};
  for (std::size_t k = 0; k < std::size(tables); ++k) {
    Sql(std::string("DROP TABLE ") + tables[k].first);
    unexpected.clear();
    EXPECT_FALSE(manage->DeleteEvent(Variant(ids[0]), Variant(false))) << tables[k].first;
    ASSERT_EQ(unexpected.size(), 1u) << tables[k].first;
    EXPECT_EQ(unexpected[0].rfind(tables[k].second, 0), 0u) << unexpected[0];
    EXPECT_EQ(Count("events_event_info WHERE Id = " + std::to_string(ids[0])), "1") << tables[k].first;
    EXPECT_EQ(Count("donor_gifts WHERE FKEventId = " + std::to_string(ids[0])), "1") << tables[k].first;
    for (std::size_t later = k + 1; later < std::size(tables); ++later)  // still there, still full
      EXPECT_NE(Count(std::string(tables[later].first)), "0") << tables[k].first << " then " << tables[later].first;
    EXPECT_EQ(Assignments().size(), 1u);
  }
}

// The donations module keeps the second gift: by a failure, told under the step's name, or by
// answering False (a donor's lock held, a matching gift's question cancelled), having told the
// user itself. Either way the first gift's delete and the whole cascade are undone: no gift is
// left tied to an event that is gone.
TEST_F(EventDeleteTest, AGiftTheDonationsModuleKeepsUndoesTheCascade) {
  struct Case {
    bool raises;
    std::vector<std::string> told;
  } cases[] = {{true, {"EventsManage:DeleteEventDonations:The gift is posted."}}, {false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raises);
    SetAssignments({{1, std::to_string(ids[0])}});
    deletedGifts.clear();
    unexpected.clear();
    app->Child("Modules")->Child("Donation")->Child("Donations")->On("Delete", [&](std::span<Variant> a) {
      const std::int32_t gift = a[0].Deref().ToInt32();
      deletedGifts.push_back(gift);
      if (deletedGifts.size() == 2) {
        if (c.raises) com::Raise(5, "DonationManage", "The gift is posted.");
        return Variant(false);
      }
      com::Call(com::Get(Variant(app.get()), "Document"), "Execute", "DELETE FROM donor_gifts WHERE Id = " + std::to_string(gift));
      return Variant(true);
    });
    EXPECT_FALSE(manage->DeleteEvent(Variant(ids[0]), Variant(true)));
    EXPECT_EQ(unexpected, c.told);
    EXPECT_EQ(deletedGifts.size(), 2u);
    EXPECT_EQ(Count("donor_gifts"), "4");
    EXPECT_EQ(Left(0), std::vector<std::string>(8, "1"));
    EXPECT_EQ(Assignments().size(), 1u);
  }
}

TEST_F(EventDeleteTest, RefusalsAndBadIdsChangeNothing) {
  refused.insert("events/delete");
  EXPECT_FALSE(manage->DeleteEvent(Variant(ids[0]), Variant(false)));
  EXPECT_EQ(boxes.back(), "Based on your current security settings, you are not authorized to delete an event.  Contact your "
                          "database administrator");
  refused.clear();
  EXPECT_FALSE(manage->DeleteEvent(Variant(std::int32_t{0}), Variant(false)));
  EXPECT_EQ(unexpected.back(), "Could not delete event because event id is not valid (eventid=0)");
  EXPECT_EQ(Left(0), std::vector<std::string>(8, "1"));
  EXPECT_TRUE(deletedGifts.empty());
}

// The delete asks only events/delete: the gifts' right is the donations module's, whose own
// delete refuses a gift without it (and keeps it), so the cascade is undone; an event without
// gifts is deleted with them asked for all the same.
TEST_F(EventDeleteTest, TheGiftsRightIsTheDonationsModulesOwn) {
  refused = {"donations/delete"};
  app->Child("Modules")->Child("Donation")->Child("Donations")->On("Delete", [this](std::span<Variant> a) {
    deletedGifts.push_back(a[0].Deref().ToInt32());
    boxes.push_back("Not Authorized To Delete Donation/Pledge");
    return Variant(false);
  });
  boxes.clear();
  EXPECT_FALSE(manage->DeleteEvent(Variant(ids[0]), Variant(true)));
  EXPECT_EQ(boxes, std::vector<std::string>{"Not Authorized To Delete Donation/Pledge"}) << "the donations module's refusal only";
  EXPECT_EQ(deletedGifts.size(), 1u);
  EXPECT_EQ(Count("donor_gifts"), "4");
  EXPECT_EQ(Left(0), std::vector<std::string>(8, "1"));
  Sql("DELETE FROM donor_gifts");
  EXPECT_TRUE(manage->DeleteEvent(Variant(ids[0]), Variant(true)));
  EXPECT_EQ(Left(0), std::vector<std::string>(8, "0"));
  EXPECT_EQ(Left(1), std::vector<std::string>(8, "1"));
}

// Another user working on the event: the document tells of its lock, and nothing is deleted.
TEST_F(EventDeleteTest, AnEventAnotherUserHoldsIsNotDeleted) {
  Sql("INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [timestamp], [process]) VALUES ('event', " +
      std::to_string(ids[0]) + ", 99, '" + benivo::RecordLock::OwnComputerName() + "', " +
      (SqlServer() ? "'3/5/2008 12:00:00'" : "#3/5/2008 12:00:00#") + ", " + std::to_string(getpid()) + ")");
  unexpected.clear();
  EXPECT_FALSE(manage->DeleteEvent(Variant(ids[0]), Variant(true)));
  EXPECT_EQ(userErrors.size(), 1u) << "the lock's holder told";
  EXPECT_EQ(unexpected, std::vector<std::string>{"Event could not be deleted (event=" + std::to_string(ids[0]) +
                                                 ", err=The event is locked by another user.)"});
  EXPECT_EQ(Left(0), std::vector<std::string>(8, "1"));
  EXPECT_TRUE(deletedGifts.empty());
}

// Each step of the cascade takes the event's lock again for its own statements ("L" a lock asked
// of the document, "x" a statement run), and the deletion's own lock is held throughout: the
// event's lock row is there at every statement and gone once the deletion returns.
TEST_F(EventDeleteTest, EveryStepTakesTheEventsLockAgain) {
  const struct {
    int event;
    bool deleteGifts;
    std::string calls;
  } cases[] = {
      // the deletion's lock, the unlinking, the five steps and the event's row
      {0, false, std::string("L") + "xx" + "Lx" + "Lxx" + "Lxx" + "Lx" + "Lx" + "x"},
      // the gifts' step deletes its two gifts through the donations module
      {1, true, std::string("L") + "Lxx" + "Lx" + "Lxx" + "Lxx" + "Lx" + "Lx" + "x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deleteGifts);
    const std::string lockRow = "INTERNAL_locks WHERE [key] = 'event' AND [record] = " + std::to_string(ids[c.event]);
    auto faulty = com::MakeObject<testing_support::FaultyDocument>();
    faulty->inner = com::ComPtr<com::IDispatch>(doc.get());
    std::string calls;
    std::vector<std::string> held;
    faulty->intercept = [&](const std::string& member, Variant&) {
      if (com::EqualsNoCase(member, "GetLock")) calls += "L";
      if (com::EqualsNoCase(member, "Execute")) {
        calls += "x";
        held.push_back(Count(lockRow));
      }
      return false;
    };
    app->Set("Document", Variant(faulty.get()));
    const bool deleted = manage->DeleteEvent(Variant(ids[c.event]), Variant(c.deleteGifts));
    app->Set("Document", Variant(doc.get()));
    ASSERT_TRUE(deleted) << ::testing::PrintToString(unexpected);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(held, std::vector<std::string>(held.size(), "1"));
    EXPECT_EQ(Count(lockRow), "0");
    EXPECT_EQ(Left(c.event), std::vector<std::string>(8, "0"));
  }
}

TEST(EventDeleteStatements, BothDialects) {
  const auto jet = EventDeleteStatements(4, true, false), sql = EventDeleteStatements(4, true, true);
  ASSERT_EQ(jet.size(), 10u);
  EXPECT_EQ(jet[1].sql, "UPDATE donor_gifts INNER JOIN events_event_reservations ON donor_gifts.FKReservationId = "
                    "events_event_reservations.Id SET FKReservationId = 0 WHERE events_event_reservations.FKEventId = 4");
  EXPECT_EQ(sql[1].sql, "UPDATE donor_gifts SET FKReservationId = 0 FROM donor_gifts INNER JOIN events_event_reservations ON "
                    "donor_gifts.FKReservationId = events_event_reservations.Id WHERE events_event_reservations.FKEventId = 4");
  EXPECT_EQ(jet.back().sql, "DELETE FROM events_event_info WHERE Id = 4");
  EXPECT_EQ(jet[5].step, "DeleteEventReservations");
  EXPECT_EQ(jet[5].sql, "DELETE DISTINCTROW events_event_reservations_activities.* FROM events_event_reservations_activities "
                        "LEFT JOIN events_event_reservations ON events_event_reservations_activities.FKReservationId = "
                        "events_event_reservations.Id WHERE events_event_reservations.FKEventId = 4");
  EXPECT_EQ(sql[5].sql, "DELETE events_event_reservations_activities FROM events_event_reservations_activities LEFT JOIN "
                        "events_event_reservations ON events_event_reservations_activities.FKReservationId = "
                        "events_event_reservations.Id WHERE events_event_reservations.FKEventId = 4");
  EXPECT_EQ(EventDeleteStatements(4, false, true).size(), 8u);
}

}  // namespace
}  // namespace events
