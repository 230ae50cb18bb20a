// An event's activities through the event manager, on this build's back end.
#include <gtest/gtest.h>

#include "com/late.h"
#include "manage_fixture.h"
#include "records/SubRecords.h"
#include "testing/faulty_document.h"

namespace events {
namespace {

using com::Variant;
using Grid = std::vector<std::vector<std::string>>;

// Runs activities through the event manager against a real store: saving, listing, reading back,
// the rules that refuse a save, the check of page actions, and deletion. Each test starts with two
// stored events, builds unsaved activities with New, stores them with Save and uses Book to give
// them reserved places. Outcomes are read from three sides: the returned flag, the messages
// gathered in userErrors and unexpected, and the rows themselves. Those message lists grow during
// a test, so they are cleared where an exact match is wanted.
class ActivitiesTest : public testing::ManageTest {
 protected:
  void SetUp() override {
    ManageTest::SetUp();
    event = InsertEvent("Gala");
    other = InsertEvent("Picnic");
  }
  // An eventId of 0 means the fixture's event, so a test that wants a bad event passes another
  // number or overwrites FKEventId afterwards. The price counts ten-thousandths, as COM currency
  // does: 1250000 is 125.
  com::ComPtr<cEventActivity> New(const std::string& name, std::int32_t available = 0, std::int32_t eventId = 0) {
    Variant v = manage->GetNewEventActivity(Variant(eventId ? eventId : event));
    com::ComPtr<cEventActivity> a(dynamic_cast<cEventActivity*>(v.RawDispatch()));
    a->Put("Name", Variant(name));
    a->Put("QuantityAvailable", Variant(available));
    a->Put("ListPrice", Variant(com::Currency{1250000}));
    return a;
  }
  bool Save(cEventActivity& a) { return manage->UpdateEventActivity(Variant(&a), com::Missing()); }
  // A stored line of `quantity` of the activity, on a reservation of its own.
  void Book(std::int32_t activity, std::int32_t quantity) { StoreReservation(event, 1, {{activity, quantity}}); }
  std::int32_t event = 0, other = 0;
};

// Follows Dinner through insert, second save, listing, reading back and an edit in place. Auction,
// saved later, shows the sorting by name and what an activity without reservation fields stores.
TEST_F(ActivitiesTest, SavedOnceListedByNameWithTheirFields) {
  auto dinner = New("Dinner", 40), auction = New("Auction");
  EXPECT_TRUE(dinner->IsNew());
  EXPECT_EQ(dinner->Int("QuantityType"), 2);
  EXPECT_EQ(dinner->Int("FKCampaignId"), 1);
  EXPECT_EQ(dinner->Int("FKAppealId"), 1);
  // A field whose texts would break the document if they were not kept apart from its markup.
  Variant f = manage->GetNewEventActivityReservationField(), duplicate;
  // The name is written as an attribute of the field element, the description as its text, so
  // markup characters are tried in both places.
  com::Put(f, "Name", Variant("Meal <choice> & \"side\""));
  com::Put(f, "FieldType", Variant(std::int16_t{2}));
  // AppendText and AppendSections turn this into the sections "Pick one ]]" and "> then", a
  // carriage return as a text node, and the section "\nanother"; reading must join them again
  // without loss.
  com::Put(f, "Description", Variant("Pick one ]]> then\r\nanother"));
  com::Call(f, "AddListItem", Variant("Fish & chips"), Variant(true), Variant::ByRef(duplicate));
  com::Call(f, "AddListItem", Variant("Off the menu"), Variant(false), Variant::ByRef(duplicate));
  dinner->ReservationFields()->Add(f, "Meal <choice> & \"side\"");
  ASSERT_TRUE(Save(*dinner)) << ::testing::PrintToString(unexpected);
  ASSERT_TRUE(Save(*dinner));  // stored now: written again as an edit, still one row
  ASSERT_TRUE(Save(*auction));
  EXPECT_FALSE(dinner->IsNew());
  EXPECT_TRUE(dinner->IsDirty());  // a save leaves the flag as it was
  EXPECT_EQ(Count("events_event_activities"), "2");
  // BuildReservationFieldsXml gives the empty text for no fields, not an empty root element.
  EXPECT_EQ(Text("SELECT ReservationInfo FROM events_event_activities WHERE Name = 'Auction'"), "");

  const Variant list = manage->GetEventActivities(Variant(event));
  // The raw pointer borrows from `list`, which has to stay in scope while `l` is used.
  auto* l = dynamic_cast<cEventActivities*>(list.RawDispatch());
  ASSERT_EQ(l->View().size(), 2u);
  EXPECT_EQ(com::Get(l->View()[0], "Name").ToString(), "Auction");
  // A listed activity is stored, and marked changed by the members its row filled.
  for (const Variant& listed : l->View()) {
    EXPECT_FALSE(com::Get(listed, "IsNew").ToBool());
    EXPECT_TRUE(com::Get(listed, "IsDirty").ToBool());
  }
  // Dinner's 40 places at its price; Auction has none available and adds nothing.
  EXPECT_EQ(l->PotentialRevenue().scaled, 40 * 1250000);
  // Event id 0 gives an empty list object, not Nothing; the cast is dereferenced at once.
  EXPECT_TRUE(dynamic_cast<cEventActivities*>(manage->GetEventActivities(Variant(std::int32_t{0})).RawDispatch())
                  ->View()
                  .empty());

  const Variant read = manage->GetEventActivity(Variant(dinner->Int("Id")));
  auto* a = dynamic_cast<cEventActivity*>(read.RawDispatch());
  ASSERT_TRUE(a);
  // Unlike the listed activities above, one read alone comes back unchanged, which lets the edit
  // below prove that it sets the flag.
  EXPECT_FALSE(a->IsNew() || a->IsDirty());
  EXPECT_EQ(a->Int("CreateUser"), 7);
  ASSERT_EQ(a->ReservationFields()->Count(), 1);
  const Variant field = a->ReservationFields()->Items()[0];
  EXPECT_EQ(com::Get(field, "Name").ToString(), "Meal <choice> & \"side\"");
  EXPECT_EQ(com::Get(field, "Description").ToString(), "Pick one ]]> then\r\nanother");
  const Variant items = com::Get(field, "ListItems");
  ASSERT_EQ(com::Get(items, "Count").ToInt32(), 2);
  // Item counts from 1, so this is "Off the menu", whose visible attribute "False" went through
  // VisibleFlag.
  EXPECT_FALSE(com::Get(com::Call(items, "Item", std::int32_t{2}), "Visible").ToBool());
  // A field changed in place marks the activity changed, and the edit stores it.
  com::Put(field, "Description", Variant("Pick one"));
  EXPECT_TRUE(a->IsDirty());
  ASSERT_TRUE(Save(*a));
  EXPECT_EQ(Text("SELECT LastUpdateUser FROM events_event_activities WHERE Id = " + std::to_string(a->Int("Id"))), "7");
  // Loaded afresh, so the check sees what was stored and not the object just edited.
  const Variant again = manage->GetEventActivity(Variant(a->Int("Id")));
  EXPECT_EQ(com::Get(dynamic_cast<cEventActivity*>(again.RawDispatch())->ReservationFields()->Items()[0], "Description")
                .ToString(),
            "Pick one");
  EXPECT_TRUE(manage->GetEventActivity(Variant(std::int32_t{999})).IsNothing());
}

// Each row breaks a single rule and expects exactly its message. In the last one fund 3 exists and
// campaign 0 is not looked up, so the check gets as far as the appeal.
TEST_F(ActivitiesTest, AnActivitysRulesInOrderWriteNothing) {
  auto booked = New("Booked", 2000);
  ASSERT_TRUE(Save(*booked));
  // With 1200 of 2000 places taken, the "Booked" row's cut to 1000 falls below what is reserved.
  Book(booked->Int("Id"), 1200);
  struct Case {
    std::string name;
    std::int32_t available, fund, campaign, appeal;
    std::string message;
  } cases[] = {
      {"  ", 0, 0, 1, 1, "A valid activity name is required."},
      {"Booked", 1000, 0, 1, 1,
       "The # available cannot be changed to less than the quantity already reserved (1,200)."},
      {"Dinner", 0, 9, 1, 1, "The selected fund no longer exists.\r\nIt may have been deleted by another user."},
      {"Dinner", 0, 0, 9, 1, "The selected campaign no longer exists.\r\nIt may have been deleted by another user."},
      {"Dinner", 0, 3, 0, 9, "The selected appeal no longer exists.\r\nIt may have been deleted by another user."},
  };
  for (const Case& c : cases) {
    userErrors.clear();
    // Reloaded for every row, so the values put on a refused activity do not reach the next one.
    const Variant loaded = manage->GetEventActivity(Variant(booked->Int("Id")));
    // Only "Booked" edits the stored activity, since the quantity rule needs existing lines; the
    // other rows try an insert.
    auto a = c.name == "Booked" ? com::ComPtr<cEventActivity>(dynamic_cast<cEventActivity*>(loaded.RawDispatch()))
                                : New(c.name);
    a->Put("QuantityAvailable", Variant(c.available));
    a->Put("FKFundId", Variant(c.fund));
    a->Put("FKCampaignId", Variant(c.campaign));
    a->Put("FKAppealId", Variant(c.appeal));
    EXPECT_FALSE(Save(*a)) << c.message;
    EXPECT_EQ(userErrors, std::vector<std::string>{c.message});
  }
  // One row with its old quantity shows that neither the refused inserts nor the refused edit
  // wrote anything.
  EXPECT_EQ(Rows("SELECT Name, QuantityAvailable FROM events_event_activities"), (Grid{{"Booked", "2000"}}));
  unexpected.clear();
  EXPECT_FALSE(Save(*New("Dinner", 0, -1)));
  auto noEvent = New("Dinner");
  // Put after New, because New would replace an event id of 0 with the fixture's event.
  noEvent->Put("FKEventId", Variant(std::int32_t{0}));
  EXPECT_FALSE(Save(*noEvent));
  EXPECT_EQ(unexpected.back(), "The UpdateEventActivity method requires a valid event id");
  EXPECT_EQ(userErrors.back(), "The event does not exist.  It may have been deleted by another user.");
}

TEST_F(ActivitiesTest, WhichActivityActionsAreStillValid) {
  auto booked = New("Booked"), free = New("Free");
  ASSERT_TRUE(Save(*booked));
  ASSERT_TRUE(Save(*free));
  Book(booked->Int("Id"), 1);
  // Well past the last id handed out, so no activity has it.
  const std::int32_t gone = free->Int("Id") + 50;
  // Id 0 means an activity not stored yet: its reservation fields may be edited, while the same
  // action on the missing id `gone` is refused.
  struct Case {
    std::int32_t id, action;
    std::string message;  // empty: valid
  } cases[] = {
      {0, EventsActions::Create, ""},
      {0, EventsActions::EditReservationFields, ""},
      {free->Int("Id"), EventsActions::Delete, ""},
      {free->Int("Id"), EventsActions::Copy, ""},
      {0, EventsActions::Edit,
       "The event activity no longer exists.</br></br>The request to Edit the event activity is no longer valid."},
      {free->Int("Id"), EventsActions::Create,
       "The event activity already exists.</br></br>The request to Create the event activity is no longer valid."},
      {booked->Int("Id"), EventsActions::Delete,
       "The event has reservations that include the activity.</br></br>The request to Delete the event activity is no "
       "longer valid."},
      {booked->Int("Id"), EventsActions::EditReservationFields,
       "The event has reservations that include the activity.</br></br>The request to change the reservation "
       "information "
       "for the event activity is no longer valid."},
      {gone, EventsActions::EditReservationFields,
       "The event activity no longer exists.</br></br>The request to change the reservation information for the event "
       "activity is no longer valid."},
  };
  for (const Case& c : cases) {
    // Fresh for every row, so a message or object left by an earlier one cannot satisfy the
    // checks. The ByRef variants let the method write into them.
    Variant message, object;
    Variant m = Variant::ByRef(message), o = Variant::ByRef(object);
    EXPECT_EQ(manage->IsValidEventActivityAction(Variant(c.id), Variant(c.action), m, o), c.message.empty())
        << c.message;
    EXPECT_EQ(message.ToDisplayString(), c.message);
    if (c.message.empty() && c.action == EventsActions::Create)
      EXPECT_TRUE(dynamic_cast<cEventActivity*>(object.RawDispatch())->IsNew());
  }
  Variant message, object;
  Variant m = Variant::ByRef(message), o = Variant::ByRef(object);
  // View is not an action this check accepts, even for an existing activity; it is reported as
  // unexpected, not through the message.
  EXPECT_FALSE(manage->IsValidEventActivityAction(Variant(free->Int("Id")), Variant(std::int32_t{EventsActions::View}), m, o));
  EXPECT_EQ(unexpected.back(), "A valid event activity action must be provided.");
  // A line whose reservation is gone books nothing.
  Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity) VALUES (99999, " +
      std::to_string(free->Int("Id")) + ", 1)");
  EXPECT_FALSE(manage->EventActivityInUse(com::Missing(), Variant(free->Int("Id"))));
  EXPECT_TRUE(manage->EventActivityInUse(com::Missing(), Variant(booked->Int("Id"))));
  EXPECT_FALSE(manage->EventActivityInUse(com::Missing(), Variant(std::int32_t{0})));
}

// A rule that cannot be checked ends the save as the validation's failure, before anything
// is written; a rule that can is still the user's report.
TEST_F(ActivitiesTest, ARuleThatCannotBeCheckedFailsTheValidation) {
  app->Child("Modules")->Child("Provider")->Child("Codes")->On("GetList", [](std::span<Variant>) -> Variant {
    com::Raise(70, "Codes", "Permission denied");
  });
  auto a = New("Dinner");
  // Fund 3 passes with the fixture's usual lists, so only the raising list can make this save
  // fail.
  a->Put("FKFundId", Variant(std::int32_t{3}));
  unexpected.clear();
  userErrors.clear();
  EXPECT_FALSE(Save(*a));
  EXPECT_EQ(unexpected, std::vector<std::string>{"EventsManage:ValidateEventActivity:Permission denied"});
  EXPECT_TRUE(userErrors.empty());
  EXPECT_EQ(Count("events_event_activities"), "0");
  // Still new, so a later save of the same object would insert it.
  EXPECT_TRUE(a->IsNew());
}

// The fund, campaign and appeal are looked for among their lists' entries, hidden ones
// included; an id of 0 asks no list.
TEST_F(ActivitiesTest, TheCodeListsAreSearchedWithTheirHiddenEntries) {
  std::vector<std::string> asked;
  // The answer holds ids 1 and 3 whatever the second argument says, so only the recorded text
  // shows whether hidden entries were asked for.
  app->Child("Modules")->Child("Provider")->Child("Codes")->On("GetList", [&](std::span<Variant> a) {
    const std::string key = a[0].Deref().ToString();
    asked.push_back(key + (a.size() > 1 && a[1].Deref().ToBool() ? " with hidden" : " shown only"));
    auto list = com::MakeObject<com::Collection>();
    for (std::int32_t id : {1, 3}) {  // 3 stands for an entry the user has hidden
      auto item = com::MakeObject<testing_support::Fake>("Code");
      item->Set("Id", Variant(id));
      list->Add(Variant(item.get()));
    }
    return Variant(list.get());
  });
  // The expected keys are in the order of the lookups: fund, campaign, then appeal, whose list key
  // is "giftsource".
  const struct {
    std::int32_t fund, campaign, appeal;
    std::vector<std::string> asked;
  } cases[] = {
      {3, 3, 3, {"fund with hidden", "campaign with hidden", "giftsource with hidden"}},
      {0, 0, 0, {}},
      {0, 1, 0, {"campaign with hidden"}},
  };
  for (const auto& c : cases) {
    // Cleared before New, so a list asked for while the activity is being made would show up as
    // well.
    asked.clear();
    auto a = New("Dinner");
    a->Put("FKFundId", Variant(c.fund));
    a->Put("FKCampaignId", Variant(c.campaign));
    a->Put("FKAppealId", Variant(c.appeal));
    EXPECT_TRUE(Save(*a)) << ::testing::PrintToString(userErrors);
    EXPECT_EQ(asked, c.asked) << c.fund << " " << c.campaign << " " << c.appeal;
  }
}

// The two bookings sit on separate reservations, so the delete has to find its lines by activity.
TEST_F(ActivitiesTest, DeleteTakesItsLinesInOneTransaction) {
  auto a = New("Dinner");
  ASSERT_TRUE(Save(*a));
  Book(a->Int("Id"), 2);
  Book(a->Int("Id"), 3);
  const Variant id(a->Int("Id"));
  auto faulty = com::MakeObject<testing_support::FaultyDocument>();
  faulty->inner = com::ComPtr<com::IDispatch>(doc.get());
  faulty->failAt = 2;  // the activity's row, after its lines went
  app->Set("Document", Variant(faulty.get()));
  EXPECT_FALSE(manage->DeleteEventActivity(Variant(event), id));
  // rfind with position 0 tests for a prefix; the error text after "err=" is left open.
  EXPECT_EQ(unexpected.back().rfind("Activity could not be deleted (Activity=" + id.ToDisplayString() + ", err=", 0),
            0u);
  // Both lines are back although their delete had run: the failure on the activity's row undid it.
  EXPECT_EQ(Count("events_event_reservations_activities"), "2");
  // With 0 no statement fails. Repeating the call shows that the failed attempt left nothing
  // behind that blocks a second one.
  faulty->failAt = 0;
  EXPECT_TRUE(manage->DeleteEventActivity(Variant(event), id));
  EXPECT_EQ(Count("events_event_activities"), "0");
  EXPECT_EQ(Count("events_event_reservations_activities"), "0");
  EXPECT_FALSE(manage->DeleteEventActivity(Variant(event), Variant(std::int32_t{0})));
  EXPECT_EQ(unexpected.back(), "Could not delete event activity because event activity id is not valid (Activityid=0)");
}

}  // namespace
}  // namespace events
