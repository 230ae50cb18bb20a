// An event's reservations and their booked activities through the event manager, on this
// build's back end: saved with their lines and note in one transaction, the places of an
// activity counted over every line of a save and guarded inside it (against another program
// too), deleted with their lines and gifts, and their lists and record set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "manage_fixture.h"
#include "records/SubRecords.h"
#include "testing/contenders.h"
#include "testing/faulty_document.h"
#include "testing/recordset_rows.h"

namespace events {
namespace {

using com::Variant;
using testing::Booking;
using testing::kMarch5;
using Grid = std::vector<std::vector<std::string>>;

// The fixture gives one event two activities with opposite settings: dinner has 5 places and is no
// sponsorship, table has 0, which means unlimited, and is one. The ids come from the inserts in
// SetUp, so tests use the members and not literal numbers.
class ReservationsTest : public testing::ManageTest {
 protected:
  void SetUp() override {
    ManageTest::SetUp();
    event = InsertEvent("O'Hara <Gala>");
    other = InsertEvent("Picnic");
    ann = InsertDonor("Ann");
    bob = InsertDonor("Bob");
    dinner = InsertActivity(event, "Dinner", 5, false);
    table = InsertActivity(event, "Table sponsor", 0, true);
  }

  // Puts a reservation in the store as a starting state and hands back its id, writing no note,
  // which lets tests expect Notes() to be empty afterwards. An eventId of 0 stands for the
  // fixture's event.
  std::int32_t Stored(std::int32_t donor, const std::vector<Booking>& lines, std::int32_t eventId = 0) {
    return StoreReservation(eventId ? eventId : event, donor, lines);
  }
  // The local Variant is gone on return, so the reference stays good only as long as the
  // reservation that holds the collection. Keep r alive while using it.
  static cEventReservationActivities& LinesOf(cEventReservation& r) {
    const Variant v = r.Activities();
    return *dynamic_cast<cEventReservationActivities*>(v.RawDispatch());
  }
  // Asking the manager for id 0 yields a new, unsaved line. Its Id stays 0 until a save stores it,
  // so several fresh lines share the same id.
  com::ComPtr<cEventReservationActivity> Line(std::int32_t activity, std::int32_t quantity) {
    Variant v = manage->GetNewEventReservationActivity(Variant(std::int32_t{0}));
    com::ComPtr<cEventReservationActivity> line(dynamic_cast<cEventReservationActivity*>(v.RawDispatch()));
    line->Put("FKActivityId", Variant(activity));
    line->Put("Quantity", Variant(quantity));
    line->Put("Price", Variant(com::Currency{1000000}));
    return line;
  }
  // Builds a reservation in memory that passes the rules as long as the donor and lines passed in
  // do; nothing is stored until Save. Tests then spoil one property to reach the rule they want.
  com::ComPtr<cEventReservation> New(std::int32_t donor, const std::vector<Booking>& lines) {
    Variant v = manage->GetNewEventReservation(Variant(event));
    com::ComPtr<cEventReservation> r(dynamic_cast<cEventReservation*>(v.RawDispatch()));
    r->Put("FKdonorId", Variant(donor));
    r->Put("ReservationDate", Variant(com::Date{kMarch5}));
    r->Put("Description", Variant("Table by the window"));
    for (const Booking& b : lines) LinesOf(*r).Append(Variant(Line(b.activity, b.quantity).get()));
    return r;
  }
  // Asks the manager again on each call, so the result starts from the stored rows and carries
  // none of the edits made to an object loaded earlier.
  com::ComPtr<cEventReservation> Load(std::int32_t id) {
    Variant v = manage->GetEventReservation(Variant(id));
    return com::ComPtr<cEventReservation>(dynamic_cast<cEventReservation*>(v.RawDispatch()));
  }
  // With validate false the rules for user mistakes are skipped, but the checks on the event and
  // on each line's activity still run.
  bool Save(cEventReservation& r, bool validate = true) {
    return manage->UpdateEventReservation(Variant(&r), Variant(validate));
  }
  // Counts lines, not places: one line of quantity 4 gives "1". The answer is text, as the query
  // helper returns it.
  std::string Booked(std::int32_t activity) {
    return Text("SELECT COUNT(*) FROM events_event_reservations_activities WHERE FKActivityId = " +
                std::to_string(activity));
  }
  // App.Document through a wrapper that can fail a statement or act before a member.
  com::ComPtr<testing_support::FaultyDocument> Faulty() {
    auto faulty = com::MakeObject<testing_support::FaultyDocument>();
    // The wrapper takes whatever document doc holds at this moment. After reconnecting, call
    // Faulty() again, or the manager would keep working through the old connection.
    faulty->inner = com::ComPtr<com::IDispatch>(doc.get());
    app->Set("Document", Variant(faulty.get()));
    return faulty;
  }
  // Empties the lines and reservations and the collected messages, so the next case can compare
  // whole message lists. Notes and activities stay as they are.
  void Clear() {
    Sql("DELETE FROM events_event_reservations_activities");
    Sql("DELETE FROM events_event_reservations");
    userErrors.clear();
    unexpected.clear();
  }

  std::int32_t event = 0, other = 0, ann = 0, bob = 0, dinner = 0, table = 0;
};

TEST_F(ReservationsTest, SavedWithItsLinesAndOneNote) {
  // The user's name carries markup to show which parts of the note are escaped.
  com::Put(com::Get(com::Get(Variant(app.get()), "Security"), "CurrentUser"), "Name", Variant("Ada <b>&</b>"));
  auto r = New(ann, {{dinner, 2}, {table, 1}});
  cEventReservationActivity& meal = *dynamic_cast<cEventReservationActivity*>(LinesOf(*r).View()[0].RawDispatch());
  meal.Put("Notes", Variant("No nuts & no \"shellfish\""));
  // The answer is stored as XML inside the line's row, so a CDATA end, an entity and a line break
  // here check that document's round trip through the database too.
  auto answer = com::MakeObject<cEventReservationActivityField>();
  answer->Put("Name", Variant("Meal <choice>"));
  answer->Put("Value", Variant("Fish ]]> <chips> &amp;\r\n"));
  meal.ReservationFieldValues()->Add(Variant(answer.get()), "Meal <choice>");
  ASSERT_TRUE(Save(*r)) << ::testing::PrintToString(userErrors) << ::testing::PrintToString(unexpected);
  EXPECT_TRUE(r->IsDirty());  // a save leaves the flag as it was
  ASSERT_TRUE(Save(*r));      // stored now: its row written again by its id, no second note
  EXPECT_FALSE(r->IsNew());
  // The id is read after the save, which fills it in on the object; before that it was 0.
  const std::string id = std::to_string(r->Int("Id"));
  EXPECT_EQ(Count("events_event_reservations"), "1");
  // Still two rows after two saves: the second save updated the lines by the ids that the first
  // one gave them. Ordering by Id shows they were inserted in the collection's order.
  EXPECT_EQ(Rows("SELECT FKReservationId, Quantity FROM events_event_reservations_activities ORDER BY Id"),
            (Grid{{id, "2"}, {id, "1"}}));
  for (const Variant& line : LinesOf(*r).View()) {
    EXPECT_GT(com::Get(line, "Id").ToInt32(), 0);
    EXPECT_FALSE(com::Get(line, "IsNew").ToBool());
    EXPECT_TRUE(com::Get(line, "IsDirty").ToBool());  // a written line keeps its changed flag
  }
  // One note for two saves, since only adding a reservation writes it. The title keeps the event
  // name as typed, while the body, which has its own <br>, escapes the user's name.
  EXPECT_EQ(Notes(), (Grid{{"Reservation Added For Event: O'Hara <Gala>",
                            "Reservation Date: 3/5/2008 <br>Added By: Ada &lt;b&gt;&amp;&lt;/b&gt;",
                            std::to_string(event), std::to_string(ann)}}));

  // Read back: the lines with their notes and answers whole; saved again, every line whose row held
  // notes or answers (an empty text too) is written again, the reservation's own row is not.
  auto loaded = Load(r->Int("Id"));
  ASSERT_TRUE(loaded);
  // Loading clears both flags, in contrast to the object just saved, which is still dirty. That is
  // why a later save can leave the reservation's own row alone.
  EXPECT_FALSE(loaded->IsNew() || loaded->IsDirty());
  EXPECT_EQ(loaded->Int("CreateUser"), 7);
  auto& lines = LinesOf(*loaded);
  ASSERT_EQ(lines.View().size(), 2u);
  // The Variant refers to the same line object the collection holds, so the Quantity put through
  // it below is what Save writes.
  const Variant first = lines.View()[0];
  EXPECT_EQ(com::Get(first, "Notes").ToString(), "No nuts & no \"shellfish\"");
  const Variant values = com::Get(first, "ReservationFieldValues");
  EXPECT_EQ(com::Get(com::Call(values, "Item", std::int32_t{1}), "Value").ToString(), "Fish ]]> <chips> &amp;\r\n");
  com::Put(first, "Quantity", Variant(std::int32_t{3}));
  // Zero serves as a marker: a save stamps user 7, so a row that still says 0 afterwards was not
  // written. The second line keeps quantity 1 yet shows 7, which proves it was rewritten without
  // an edit.
  Sql("UPDATE events_event_reservations SET LastUpdateUser = 0");
  Sql("UPDATE events_event_reservations_activities SET LastUpdateUser = 0");
  ASSERT_TRUE(Save(*loaded));
  EXPECT_EQ(Rows("SELECT Quantity, LastUpdateUser FROM events_event_reservations_activities ORDER BY Id"),
            (Grid{{"3", "7"}, {"1", "7"}}));
  // Only a line was edited, so the reservation's row keeps the marker.
  EXPECT_EQ(Text("SELECT LastUpdateUser FROM events_event_reservations WHERE Id = " + id), "0");
  // A line taken out of the collection goes with the next save.
  lines.RemoveByKey(com::Get(lines.View()[1], "Id"), Variant(true));
  ASSERT_TRUE(Save(*loaded));
  EXPECT_EQ(Rows("SELECT Quantity FROM events_event_reservations_activities"), (Grid{{"3"}}));
  // Neither the edit nor the removal of a line added a note.
  EXPECT_EQ(Notes().size(), 1u);
  // An id without a row is answered with Nothing and is no failure.
  EXPECT_TRUE(manage->GetEventReservation(Variant(std::int32_t{999})).IsNothing());
}

// Runs the user rules one broken property at a time, then the checks that do not depend on the
// validate flag, then the right to edit. After each group the tables must still be empty.
TEST_F(ReservationsTest, AReservationsRulesInOrderWriteNothing) {
  const std::int32_t elsewhere = InsertActivity(other, "Hike", 0, false);
  // In these cases a donor of 1 stands for ann and an activity of 1 for dinner, because the real
  // ids are known only at run time. The loop translates them; other numbers such as 999 or 0 go
  // through unchanged.
  struct Case {
    const char* what;
    std::int32_t donor;
    double date;
    std::vector<Booking> lines;
    std::string message;
  } cases[] = {
      {"no donor", 0, kMarch5, {{1, 1}}, "The reservation donor is required."},
      {"donor gone",
       999,
       kMarch5,
       {{1, 1}},
       "The reservation donor no longer exists.\r\nIt may have been deleted by another user."},
      {"no date", 1, 0, {{1, 1}}, "The reservation date is required."},
      {"no lines", 1, kMarch5, {}, "Reservation must include at least one activity."},
      {"no quantity", 1, kMarch5, {{1, 1}, {1, 0}}, "The event reservation activity quantity is required."},
      {"activity gone",
       1,
       kMarch5,
       {{999, 1}},
       "The event activity no longer exists.\r\nIt may have been deleted by another user."},
      {"another event's activity",
       1,
       kMarch5,
       {{elsewhere, 1}},
       "The event activity no longer exists.\r\nIt may have been deleted by another user."},
  };
  for (const Case& c : cases) {
    userErrors.clear();
    std::vector<Booking> lines;
    for (Booking b : c.lines) lines.push_back({b.activity == 1 ? dinner : b.activity, b.quantity});
    auto r = New(c.donor == 1 ? ann : c.donor, lines);
    // Overrides the date that New filled in. A date value of 0 counts as no date.
    r->Put("ReservationDate", Variant(com::Date{c.date}));
    EXPECT_FALSE(Save(*r)) << c.what;
    // Comparing the whole list also shows that a refusal gives one message and stops there.
    EXPECT_EQ(userErrors, std::vector<std::string>{c.message}) << c.what;
    // A refused reservation must stay new; otherwise correcting it and saving again would try to
    // update a row that does not exist.
    EXPECT_TRUE(r->IsNew()) << c.what;
  }
  // Checked after the loop, so a row left behind by any of the cases fails here. The second line
  // of "no quantity" is the broken one, and its valid first line must not be stored either.
  EXPECT_EQ(Count("events_event_reservations"), "0");
  EXPECT_EQ(Count("events_event_reservations_activities"), "0");
  EXPECT_TRUE(Notes().empty());
  // Checked whether or not the rules run: a line must name its activity, the event must exist.
  auto unnamed = New(ann, {{0, 1}});
  // A line without an activity id goes to the unexpected errors and not to the user's messages: it
  // points to a caller's mistake, not to something typed wrong.
  EXPECT_FALSE(Save(*unnamed, false));
  EXPECT_EQ(unexpected.back(), "The UpdateEventReservationActivity method requires a valid activity id");
  auto orphan = New(ann, {{dinner, 1}});
  // An event id that is set but has no row is told to the user, as the event may have been deleted
  // meanwhile. An id of 0, tried next, is reported as a wrong call.
  orphan->Put("FKEventId", Variant(std::int32_t{999}));
  EXPECT_FALSE(Save(*orphan, false));
  EXPECT_EQ(userErrors.back(), "The event does not exist.  It may have been deleted by another user.");
  orphan->Put("FKEventId", Variant(std::int32_t{0}));
  EXPECT_FALSE(Save(*orphan));
  EXPECT_EQ(unexpected.back(), "The UpdateEventReservation method requires a valid event id");
  // Without the right the save stops with a message box, a third channel besides userErrors and
  // unexpected.
  refused.insert("events/edit");
  EXPECT_FALSE(Save(*New(ann, {{dinner, 1}})));
  EXPECT_EQ(boxes.back(),
            "Based on your current security settings, you are not authorized to update an event.  Contact your "
            "database administrator");
  EXPECT_EQ(Count("events_event_reservations"), "0");
}

TEST_F(ReservationsTest, PlacesAreCountedOverEveryLineOfTheSave) {
  // A save fits if its quantity is at most the places left. In the first case 10 - (4 + 3) leaves
  // 3, so 3 is saved and in the next case 4 is refused, with the 3 left named in the message.
  struct Case {
    std::int32_t available;
    std::vector<std::int32_t> stored, saved;  // other reservations' lines; this save's new lines
    std::string refusal;                      // empty: saved
  } cases[] = {
      {10, {4, 3}, {3}, ""},
      {10, {4, 3}, {4}, "The quantity entered exceeds the maximum remaining available for the activity (3)."},
      // Two unsaved lines of one activity pass the check before the save (neither counts the
      // other); written one after the other, the second meets the first and is refused.
      {5, {}, {4, 4}, "The quantity entered exceeds the maximum remaining available for the activity (1)."},
      {5, {}, {2, 3}, ""},
      {0, {50}, {100}, ""},  // unlimited
  };
  for (const Case& c : cases) {
    Clear();
    Sql("UPDATE events_event_activities SET QuantityAvailable = " + std::to_string(c.available) +
        " WHERE Id = " + std::to_string(dinner));
    // Each stored quantity becomes a reservation of its own with one line, so the expected line
    // count below starts from stored.size().
    for (std::int32_t q : c.stored) Stored(bob, {{dinner, q}});
    std::vector<Booking> lines;
    for (std::int32_t q : c.saved) lines.push_back({dinner, q});
    auto r = New(ann, lines);
    // Uses the first saved quantity, so a case must save at least one line.
    const std::string trace = std::to_string(c.available) + " available, saving " + std::to_string(c.saved.front());
    EXPECT_EQ(Save(*r), c.refusal.empty()) << trace;
    EXPECT_EQ(userErrors, c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal})
        << trace;
    // A refusal must undo the lines already written. With 5 places and lines of 4 and 4, the first
    // is inserted, the second finds 1 left, and the count must be back at 0. In the first case 2
    // stored and 1 saved make 3.
    EXPECT_EQ(Booked(dinner), std::to_string(c.stored.size() + (c.refusal.empty() ? c.saved.size() : 0))) << trace;
  }
  // The check with the save's lines on its own: unsaved lines (all of id 0) do not count each
  // other, and a stored line of another reservation does.
  Clear();
  Sql("UPDATE events_event_activities SET QuantityAvailable = 5 WHERE Id = " + std::to_string(dinner));
  auto pair = New(ann, {{dinner, 4}, {dinner, 4}});
  // Passing the collection tells the check which lines are being saved together, which a line on
  // its own cannot know.
  Variant both(&LinesOf(*pair));
  for (const Variant& line : LinesOf(*pair).View()) {
    Variant each(line);
    // Each line of 4 fits into 5 on its own, although together they need 8. This check therefore
    // cannot replace the one made while the lines are written.
    EXPECT_TRUE(manage->ValidateEventReservationActivity(each, both));
  }
  EXPECT_TRUE(userErrors.empty()) << ::testing::PrintToString(userErrors);
  Stored(bob, {{dinner, 3}});
  Variant first(LinesOf(*pair).View()[0]);
  // Bob's stored 3 leaves 5 - 3 = 2, less than the 4 asked for.
  EXPECT_FALSE(manage->ValidateEventReservationActivity(first, both));
  EXPECT_EQ(userErrors, std::vector<std::string>{
                            "The quantity entered exceeds the maximum remaining available for the activity (2)."});

  // A stored line of 4 edited to 6, another reservation holding 3 of 10: its own 4 do not count.
  Clear();
  Sql("UPDATE events_event_activities SET QuantityAvailable = 10 WHERE Id = " + std::to_string(dinner));
  Stored(bob, {{dinner, 3}});
  auto mine = Load(Stored(ann, {{dinner, 4}}));
  // With 3 of 10 held by the other reservation 7 remain, so 6 fits. If the line's own stored 4
  // counted too, only 3 would be left and the edit would be refused.
  com::Put(LinesOf(*mine).View()[0], "Quantity", Variant(std::int32_t{6}));
  EXPECT_TRUE(Save(*mine)) << ::testing::PrintToString(userErrors);
  // The line now has 6 stored, but the remainder is still 7 because its own quantity is left out
  // again, and 8 is too many.
  com::Put(LinesOf(*mine).View()[0], "Quantity", Variant(std::int32_t{8}));
  EXPECT_FALSE(Save(*mine));
  EXPECT_EQ(userErrors.back(), "The quantity entered exceeds the maximum remaining available for the activity (7).");
  // The refused 8 left the 6 of the save before it in place.
  EXPECT_EQ(Text("SELECT MAX(Quantity) FROM events_event_reservations_activities"), "6");
}

TEST_F(ReservationsTest, AFaultAtEachStatementLeavesNothing) {
  // A new reservation: the activities held, its row, two lines, the note.
  auto faulty = Faulty();
  int failing = 0;
  // Each pass fails one statement later than the pass before. Once failAt is beyond the last
  // statement nothing fails, the save succeeds and the loop ends, so the number of failures equals
  // the number of statements.
  for (faulty->failAt = 1;; ++faulty->failAt) {
    // failAt counts from the start of a save, so the counter must go back to 0 on each pass.
    faulty->executes = 0;
    auto r = New(ann, {{dinner, 2}, {table, 1}});
    if (Save(*r)) break;
    ++failing;
    // The object must be rolled back along with the rows. A reservation or line that kept an id or
    // lost its new flag would be treated as stored on the next try.
    EXPECT_TRUE(r->IsNew());
    EXPECT_EQ(r->Int("Id"), 0);
    for (const Variant& line : LinesOf(*r).View()) EXPECT_TRUE(com::Get(line, "IsNew").ToBool());
    EXPECT_EQ(Count("events_event_reservations"), "0") << faulty->failAt;
    EXPECT_EQ(Count("events_event_reservations_activities"), "0") << faulty->failAt;
    EXPECT_TRUE(Notes().empty()) << faulty->failAt;
    // Stops the loop if the save never succeeds.
    ASSERT_LT(failing, 20);
  }
  // The hold on the activities, the reservation, two lines and the note make five, so the pass
  // with failAt 6 is the one that saves. A change in the number of statements has to be reflected
  // here.
  EXPECT_EQ(failing, 5);
  EXPECT_EQ(Notes().size(), 1u);
  // An edit: its row, a changed line, a removed line.
  auto stored = Load(std::stoi(Text("SELECT MAX(Id) FROM events_event_reservations")));
  // A snapshot of the joined rows. Comparing the whole grid after a failure catches a changed
  // description, a changed quantity and a missing line at once.
  const Grid before = Rows(
      "SELECT Description, Quantity FROM events_event_reservations eer INNER JOIN "
      "events_event_reservations_activities eera ON eer.Id = eera.FKReservationId ORDER BY eera.Id");
  failing = 0;
  for (faulty->failAt = 1;; ++faulty->failAt) {
    faulty->executes = 0;
    // Loaded afresh on each pass, since the object of a failed pass still holds its edits and its
    // removed line.
    auto r = Load(stored->Int("Id"));
    r->Put("Description", Variant("Moved to the stage"));
    auto& lines = LinesOf(*r);
    com::Put(lines.View()[0], "Quantity", Variant(std::int32_t{3}));
    lines.RemoveByKey(com::Get(lines.View()[1], "Id"), Variant(true));
    if (Save(*r)) break;
    ++failing;
    // The flag must survive the failure, or trying the same object again would skip the
    // reservation's row.
    EXPECT_TRUE(r->IsDirty());
    EXPECT_EQ(Rows("SELECT Description, Quantity FROM events_event_reservations eer INNER JOIN "
                   "events_event_reservations_activities eera ON eer.Id = eera.FKReservationId ORDER BY eera.Id"),
              before)
        << faulty->failAt;
    ASSERT_LT(failing, 20);
  }
  // The hold, the reservation's row, the changed line and the deleted one make four; an edit adds
  // no note statement.
  EXPECT_EQ(failing, 4);
  EXPECT_EQ(Rows("SELECT Description, Quantity FROM events_event_reservations eer INNER JOIN "
                 "events_event_reservations_activities eera ON eer.Id = eera.FKReservationId"),
            (Grid{{"Moved to the stage", "3"}}));
}

TEST_F(ReservationsTest, ARemovedLineIsDeletedByItsIdAndAFailureNamesIt) {
  const std::int32_t id = Stored(ann, {{dinner, 2}, {table, 1}});
  // The delete of the removed line fails (the activities' hold is statement 1): the line's own
  // report, once, and nothing changed.
  auto faulty = Faulty();
  faulty->failAt = 2;
  auto r = Load(id);
  auto& lines = LinesOf(*r);
  // The id is kept before the line is removed, because the expected report names it.
  const std::string gone = com::Get(lines.View()[1], "Id").ToDisplayString();
  lines.RemoveByKey(com::Get(lines.View()[1], "Id"), Variant(true));
  // The removal is the one change here, so neither the reservation's row nor the remaining line is
  // written, and statement 2 is the delete.
  EXPECT_FALSE(Save(*r));
  ASSERT_EQ(unexpected.size(), 1u) << ::testing::PrintToString(unexpected);
  EXPECT_EQ(unexpected[0],
            "Event reservation activity could not be deleted (reservationactivityid=" + gone +
                ", err=Injected failure of statement 2.)");
  // The table line's row is still there after the failed delete.
  EXPECT_EQ(Booked(table), "1");
  // A removed line that claims to be stored without an id has no statement and is reported;
  // the save goes on.
  faulty->failAt = 0;
  unexpected.clear();
  // Builds a contradiction: the line says it is stored, yet its Id is 0. The key 999 is just a
  // handle for taking it out of the collection again and does not become its id, as the 0 in the
  // report shows.
  auto stray = Line(dinner, 1);
  stray->SetIsNew(Variant(false));
  Variant key(std::int32_t{999});
  lines.Add(Variant(stray.get()), key);
  lines.RemoveByKey(Variant(std::int32_t{999}), Variant(true));
  // This is the same object whose save failed above, and it still remembers the removed table
  // line. One successful save therefore deletes that row and reports the stray line.
  EXPECT_TRUE(Save(*r));
  ASSERT_EQ(unexpected.size(), 1u) << ::testing::PrintToString(unexpected);
  EXPECT_EQ(unexpected[0],
            "Could not delete event reservation activity because event reservation activity id is not valid "
            "(reservationativityid=0)");
  EXPECT_EQ(Booked(table), "0");
  EXPECT_EQ(Booked(dinner), "1");
}

TEST_F(ReservationsTest, AnotherProgramsBookingBeforeTheTransactionIsSeenInsideIt) {
  // Another program books 4 of the 5 places after this save's rules passed, before it writes.
  auto elsewhere = Connect();
  auto faulty = Faulty();
  // A reservation of Bob's without lines gives the other program's booking something to belong to,
  // and takes no places itself.
  const std::string r = std::to_string(Stored(bob, {}));
  // Returning false lets the member go on to the real document after the insert. The test on
  // Booked keeps the insert from happening a second time.
  faulty->intercept = [&](const std::string& member, Variant&) {
    if (member == "BeginTrans" && Booked(dinner) == "0")
      elsewhere->Execute(
          "INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity) VALUES (" + r +
          ", " + std::to_string(dinner) + ", 4)");
    return false;
  };
  auto mine = New(ann, {{dinner, 2}});
  // The rules saw 5 places free and accepted 2. Inside the transaction 4 are taken, 5 - 4 leaves
  // 1, and the save is refused with that number.
  EXPECT_FALSE(Save(*mine));
  EXPECT_EQ(userErrors, std::vector<std::string>{"The quantity entered exceeds the maximum remaining available for the "
                                                 "activity (1)."});
  // What remains is the other program's line and Bob's reservation; the refused save left neither
  // rows nor a note.
  EXPECT_EQ(Booked(dinner), "1");
  EXPECT_EQ(Count("events_event_reservations"), "1");
  EXPECT_TRUE(Notes().empty());
  EXPECT_TRUE(mine->IsNew());
  elsewhere->CloseDataStore();
}

TEST_F(ReservationsTest, TwoProgramsBookingTheLastPlacesOneWins) {
  // The event's lock keeps two programs' saves apart; with the lock failing to (each told it
  // holds it), the guard inside the transaction still refuses the second.
  for (const bool lockHolds : {true, false}) {
    Clear();
    // Both contenders ask for 2 of 2 places, so one success leaves nothing for the other.
    Sql("UPDATE events_event_activities SET QuantityAvailable = 2 WHERE Id = " + std::to_string(dinner));
    // The fixture's connection is closed before the contenders start. Each opens its own, as
    // separate programs would, and wraps it after connecting; the test connects again afterwards
    // to look at the result.
    doc->CloseDataStore();
    const auto answers = testing_support::RunContenders(2, [&](int) {
      doc = Connect();
      auto faulty = Faulty();
      faulty->intercept = [lockHolds](const std::string& member, Variant& result) {
        // Replaces the lock with a fake that says it is held. Returning true hands back this
        // result in place of the real document's, so both contenders go ahead.
        if (member == "GetLock" && !lockHolds) {
          auto lock = com::MakeObject<testing_support::Fake>("Lock");
          lock->Set("Locked", Variant(true));
          result = Variant(lock.get());
          return true;
        }
        // Slow to commit: the other program's save overlaps this one's transaction.
        if (member == "CommitTrans") std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return false;
      };
      auto r = New(ann, {{dinner, 2}});
      const bool saved = Save(*r);
      // The answer starts with the outcome, which the counting below relies on, and carries the
      // messages so that a failed expectation shows why.
      return std::string(saved ? "saved" : "refused") + ::testing::PrintToString(userErrors) +
             ::testing::PrintToString(unexpected);
    });
    doc = Connect();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(
        std::count_if(answers.begin(), answers.end(), [](const std::string& a) { return a.rfind("saved", 0) == 0; }), 1)
        << ::testing::PrintToString(answers);
    // The stored quantities are added up as well, since two successful saves would give 4 places
    // out of 2.
    EXPECT_EQ(Text("SELECT SUM(Quantity) FROM events_event_reservations_activities"), "2");
    EXPECT_EQ(Count("events_event_reservations"), "1");
    // With the faked lock the loser must have been stopped by the guard in the transaction, which
    // finds 2 - 2 = 0 places left. With the real lock the loser's message is left unchecked.
    if (!lockHolds)
      for (const std::string& a : answers)
        if (a.rfind("refused", 0) == 0)
          EXPECT_NE(a.find("The quantity entered exceeds the maximum remaining available for the activity (0)."),
                    std::string::npos)
              << a;
  }
}

TEST_F(ReservationsTest, DeletedWithItsLinesAndItsGiftsUnlinkedOrDeleted) {
  // Adds two gifts linked to a reservation, so that a delete can get half-way through them.
  const auto gifts = [&](std::int32_t reservation) {
    for (int k = 0; k < 2; ++k)
      Sql("INSERT INTO donor_gifts (DonorId, FKEventId, FKReservationId) VALUES (" + std::to_string(ann) + ", 0, " +
          std::to_string(reservation) + ")");
  };
  const std::int32_t first = Stored(ann, {{dinner, 1}, {table, 1}}), second = Stored(ann, {{dinner, 2}});
  const std::int32_t kept = Stored(bob, {{dinner, 1}});
  gifts(first);
  gifts(second);
  // A reservation that is gone (false with its note to write, true without), a fault half-way,
  // no right: nothing changes.
  const Variant gone(std::int32_t{first + second + kept});
  EXPECT_FALSE(manage->DeleteEventReservation(Variant(event), gone, com::Missing(), com::Missing(), com::Missing()));
  EXPECT_TRUE(manage->DeleteEventReservation(Variant(event), gone, Variant(false), Variant(false), com::Missing()));
  auto faulty = Faulty();
  // Fails the first four statements of the delete in turn, resetting the count each time. The
  // report is compared by its beginning, as the error text that follows differs from pass to pass.
  for (faulty->failAt = 1; faulty->failAt <= 4; ++faulty->failAt) {
    faulty->executes = 0;
    EXPECT_FALSE(
        manage->DeleteEventReservation(Variant(event), Variant(first), com::Missing(), com::Missing(), com::Missing()));
    EXPECT_EQ(unexpected.back().rfind(
                  "Event reservation could not be deleted (reservationid=" + std::to_string(first) + ", err=", 0),
              0u);
  }
  faulty->failAt = 0;
  // First has two lines, second and kept one each: the 4 shows that no failed pass removed a line.
  // The four gifts must still be linked as well.
  EXPECT_EQ(Count("events_event_reservations_activities"), "4");
  EXPECT_EQ(Count("donor_gifts WHERE FKReservationId <> 0"), "4");
  EXPECT_TRUE(Notes().empty());

  ASSERT_TRUE(
      manage->DeleteEventReservation(Variant(event), Variant(first), com::Missing(), com::Missing(), com::Missing()));
  // Without being asked to delete gifts, the delete unlinks them: the 4 gifts remain, but none
  // points to the deleted reservation.
  EXPECT_EQ(Count("donor_gifts"), "4");
  EXPECT_EQ(Count("donor_gifts WHERE FKReservationId = " + std::to_string(first)), "0");
  EXPECT_EQ(Notes(),
            (Grid{{"Reservation Removed From Event: O'Hara <Gala>", "Reservation Date: 3/1/2008 <br>Removed By: Ada",
                   std::to_string(event), std::to_string(ann)}}));
  // The donations module keeps a gift (it answers False, having told the user why): the
  // reservation, its lines and its other gift stay, tied together as they were.
  auto donations = app->Child("Modules")->Child("Donation")->Child("Donations");
  // The original handler is kept so that the replacement can pass calls on to it and the test can
  // put it back later.
  const auto deleting = donations->methods["Delete"];
  donations->On("Delete", [&](std::span<Variant> a) {
    // The first gift goes to the original handler, which really deletes it; the second is recorded
    // and refused. The refusal thus comes when there is already something to undo.
    if (deletedGifts.size() == 1) {
      deletedGifts.push_back(a[0].Deref().ToInt32());
      return Variant(false);
    }
    return deleting(a);
  });
  unexpected.clear();
  EXPECT_FALSE(
      manage->DeleteEventReservation(Variant(event), Variant(second), Variant(false), Variant(true), Variant(true)));
  // The answer False is not an error of this delete, so nothing is reported.
  EXPECT_TRUE(unexpected.empty());
  EXPECT_EQ(deletedGifts.size(), 2u);
  // Two linked gifts, although the first had been deleted: the refusal rolled that back too.
  EXPECT_EQ(Count("donor_gifts WHERE FKReservationId = " + std::to_string(second)), "2");
  EXPECT_EQ(Count("events_event_reservations WHERE Id = " + std::to_string(second)), "1");
  EXPECT_EQ(Count("events_event_reservations_activities WHERE FKReservationId = " + std::to_string(second)), "1");
  donations->On("Delete", deleting);
  // Emptied so that the next check counts only the gifts of the successful delete.
  deletedGifts.clear();
  ASSERT_TRUE(
      manage->DeleteEventReservation(Variant(event), Variant(second), Variant(false), Variant(true), Variant(true)));
  EXPECT_EQ(deletedGifts.size(), 2u);
  // The two gifts left are those unlinked from the first reservation. The note count stays at 1
  // because this delete was told to write none.
  EXPECT_EQ(Count("donor_gifts"), "2");
  EXPECT_EQ(Notes().size(), 1u);
  EXPECT_EQ(Rows("SELECT Id FROM events_event_reservations"), (Grid{{std::to_string(kept)}}));
  EXPECT_EQ(Booked(dinner), "1");

  // Deleting gifts along with the reservation also needs the donations right. The next call leaves
  // the gifts' deletion out and is stopped by the missing right to edit events.
  refused = {"donations/delete"};
  EXPECT_FALSE(
      manage->DeleteEventReservation(Variant(event), Variant(kept), com::Missing(), com::Missing(), Variant(true)));
  refused = {"events/edit"};
  EXPECT_FALSE(
      manage->DeleteEventReservation(Variant(event), Variant(kept), com::Missing(), com::Missing(), com::Missing()));
  refused.clear();
  // An id of 0 is refused with a report before anything is deleted, and the kept reservation is
  // still there.
  EXPECT_FALSE(manage->DeleteEventReservation(Variant(event), Variant(std::int32_t{0}), com::Missing(), com::Missing(),
                                              com::Missing()));
  EXPECT_EQ(unexpected.back(),
            "Could not delete event reservation because event reservation id is not valid (reservationid=0)");
  EXPECT_EQ(Count("events_event_reservations"), "1");
}

// With its note to write, a delete reads the reservation through the manager's own loader: a read
// that fails is reported as that loader's failure and nothing is deleted; without a note nothing
// is read and the rows go.
TEST_F(ReservationsTest, ADeleteReadsItsReservationThroughTheLoaderOnlyForItsNote) {
  const std::int32_t first = Stored(ann, {{dinner, 1}}), second = Stored(bob, {{dinner, 1}});
  auto faulty = Faulty();
  int reads = 0;
  // Counts the reads and makes each one fail. The name is compared without regard to case; other
  // members pass through to the real document.
  faulty->intercept = [&](const std::string& member, Variant&) {
    if (!com::EqualsNoCase(member, "GetDataSet")) return false;
    ++reads;
    com::Raise(1717, "FaultyDocument", "Injected failure of a read.");
  };
  unexpected.clear();
  EXPECT_FALSE(manage->DeleteEventReservation(Variant(event), Variant(first), com::Missing(), com::Missing(), com::Missing()));
  EXPECT_EQ(reads, 1);
  // The full list is compared: the delete adds no report of its own to the loader's.
  EXPECT_EQ(unexpected, (std::vector<std::string>{"EventsManage:GetEventReservation:Injected failure of a read."}));
  EXPECT_EQ(Count("events_event_reservations"), "2");
  EXPECT_EQ(Count("events_event_reservations_activities"), "2");

  reads = 0;
  // The failing read is still in place, so this delete could not succeed if it read the
  // reservation.
  EXPECT_TRUE(manage->DeleteEventReservation(Variant(event), Variant(second), Variant(false), com::Missing(), com::Missing()));
  EXPECT_EQ(reads, 0);
  faulty->intercept = nullptr;
  EXPECT_EQ(Rows("SELECT Id FROM events_event_reservations"), (Grid{{std::to_string(first)}}));
  EXPECT_TRUE(Notes().empty());
}

TEST_F(ReservationsTest, ListsOfAnEventAndOfADonor) {
  Sql("UPDATE events_event_info SET FKStatusId = 4 WHERE Id = " + std::to_string(other));
  const std::int32_t older = Stored(ann, {}), newer = Stored(bob, {}), elsewhere = Stored(ann, {}, other);
  // The date literal depends on the back end: quotes for SQL Server, # signs otherwise. March 4 is
  // later than the other reservation's date, which puts this one first in the default order.
  Sql("UPDATE events_event_reservations SET ReservationDate = " +
      std::string(SqlServer() ? "'3/4/2008'" : "#3/4/2008#") + " WHERE Id = " + std::to_string(newer));
  const auto listed = [&](const Variant& eventId, const Variant& donorId, const Variant& orderBy) {
    std::vector<std::string> out;
    const Variant list = manage->GetEventReservations(eventId, donorId, orderBy);
    // A refused call gives Empty, and the helper turns it into an empty list. To tell it from a
    // list without rows, a test has to look at unexpected.
    if (list.IsEmpty()) return out;
    for (const Variant& r : dynamic_cast<cEventReservations*>(list.RawDispatch())->View()) {
      // Listed as assigned: not new, but changed, so a page saving the list writes its rows.
      EXPECT_TRUE(com::Get(r, "IsDirty").ToBool());
      EXPECT_FALSE(com::Get(r, "IsNew").ToBool());
      out.push_back(com::Get(r, "Id").ToDisplayString() + ":" + com::Get(r, "EventName").ToDisplayString() + ":" +
                    com::Get(r, "EventFKStatusId").ToDisplayString());
    }
    return out;
  };
  const std::string o = std::to_string(older), n = std::to_string(newer), e = std::to_string(elsewhere);
  // Listed by event, the statement does not join the events, so the name is empty and the status
  // 0. The newest date comes first.
  EXPECT_EQ(listed(Variant(event), com::Missing(), com::Missing()), (std::vector<std::string>{n + "::0", o + "::0"}));
  // Listed by donor, the events are joined and supply name and status, and the ordering may then
  // use the event's name: Picnic before O'Hara.
  EXPECT_EQ(listed(com::Missing(), Variant(ann), Variant("events_event_info.Name DESC")),
            (std::vector<std::string>{e + ":Picnic:4", o + ":O'Hara <Gala>:0"}));
  EXPECT_EQ(listed(Variant(event), com::Missing(), Variant("Id ASC")),
            (std::vector<std::string>{o + "::0", n + "::0"}));
  // An id of 0 lists nothing; it does not mean "any event" or "any donor", as leaving the argument
  // out does.
  EXPECT_TRUE(listed(Variant(std::int32_t{0}), com::Missing(), com::Missing()).empty());
  EXPECT_TRUE(listed(com::Missing(), Variant(std::int32_t{0}), com::Missing()).empty());
  // The ordering becomes part of the statement, so text that is more than columns and directions
  // is refused and reported. The three reservations counted below show it did not run.
  EXPECT_TRUE(listed(Variant(event), com::Missing(), Variant("Id; DELETE FROM events_event_reservations")).empty());
  EXPECT_EQ(unexpected.back(),
            "EventsManage:GetEventReservations:The ordering is not valid: Id; DELETE FROM "
            "events_event_reservations");
  EXPECT_EQ(Count("events_event_reservations"), "3");
  EXPECT_EQ(
      EventsManage::ReservationsSql(com::Missing(), 12, "ReservationDate"),
      "SELECT events_event_reservations.*, events_event_info.Name As EventName, events_event_info.FKStatusId As "
      "EventFKStatusId FROM events_event_reservations LEFT JOIN events_event_info ON "
      "events_event_reservations.FKEventId = events_event_info.Id WHERE events_event_reservations.FKDonorId = 12 ORDER "
      "BY ReservationDate");
  // An empty ordering falls back to date and then id, both descending, so reservations of the same
  // day still have a fixed order.
  EXPECT_EQ(EventsManage::ReservationsSql(Variant(std::int32_t{5}), 0, ""),
            "SELECT * FROM events_event_reservations WHERE events_event_reservations.FKEventId = 5 ORDER BY "
            "events_event_reservations.ReservationDate DESC, events_event_reservations.Id DESC");
}

TEST_F(ReservationsTest, WhichReservationActionsAreStillValid) {
  // An id 40 above the one stored reservation has no row.
  const std::int32_t stored = Stored(ann, {{dinner, 1}}), gone = stored + 40;
  struct Case {
    std::int32_t id, action;
    std::string message;  // empty: valid
    bool handsBack;       // the reservation (or a new one) given back
  } cases[] = {
      {0, EventsActions::Create, "", true},
      {stored, EventsActions::Edit, "", true},
      {stored, EventsActions::View, "", true},
      {gone, EventsActions::EditReservationActivities, "", false},  // checks nothing; Nothing handed back
      {gone, EventsActions::Edit,
       "The event reservation no longer exists.</br></br>The request to Edit the event reservation is no longer valid.",
       false},
      {gone, EventsActions::Delete,
       "The event reservation no longer exists.</br></br>The request to Delete the event reservation is no longer "
       "valid.",
       false},
      {stored, EventsActions::Create,
       "The event reservation already exists.</br></br>The request to Create the event reservation is no longer valid.",
       false},
  };
  for (const Case& c : cases) {
    Variant message, object;
    // The method writes its answers through these two references, so the expectations read message
    // and object, not m and o.
    Variant m = Variant::ByRef(message), o = Variant::ByRef(object);
    EXPECT_EQ(manage->IsValidEventReservationAction(Variant(c.id), Variant(c.action), m, o), c.message.empty())
        << c.message;
    EXPECT_EQ(message.ToDisplayString(), c.message);
    // With Nothing in the object the cast gives null, which is how the case without a reservation
    // handed back is told apart.
    if (c.message.empty())
      EXPECT_EQ(dynamic_cast<cEventReservation*>(object.RawDispatch()) != nullptr, c.handsBack) << c.id;
  }
  Variant message, object;
  Variant m = Variant::ByRef(message), o = Variant::ByRef(object);
  // Copy is no action for a reservation. That is a wrong call, reported as unexpected, and not a
  // message about an outdated request.
  EXPECT_FALSE(manage->IsValidEventReservationAction(Variant(stored), Variant(std::int32_t{EventsActions::Copy}), m, o));
  EXPECT_EQ(unexpected.back(), "A valid event reservation action must be provided.");
}

TEST_F(ReservationsTest, RecordSetStatementsAndRows) {
  // The last argument picks the dialect: IsNull(x,0) for SQL Server here, IIf(IsNull(x),0,x)
  // below. The filter appears twice, in the payments subquery and in the outer WHERE, so it may
  // use only tables that both of them join.
  EXPECT_EQ(
      EventsManage::ReservationRecordSetSql(5, "ReservationId, eera.Id", "dd.display LIKE 'A%'", true),
      "SELECT eer.Id As ReservationId, eer.FKDonorId As ReservationDonorId, eer.ReservationDate As ReservationDate, "
      "eer.Description As ReservationDescription, eer.AmountPaid As ReservationAmountPaid, "
      "IsNull(ReservationPayments.DonationPaymentsAmount,0) As ReservationPayments, eera.Id As ReservationActivityId, "
      "eera.FKActivityId As ReservationActivityActivityId, eera.Quantity As ReservationActivityQuantity, eera.Price As "
      "ReservationActivityPrice, eera.ReservationInfo As ReservationActivityReservationInfo, eera.Notes As "
      "ReservationActivityNotes, eea.Id As ActivityId, eea.Name As ActivityName, dd.Id As DonorId, dd.display As "
      "DonorName FROM ((((events_event_reservations eer LEFT JOIN (SELECT eer.Id As Id, IsNull(SUM(actualAmount),0) As "
      "DonationPaymentsAmount FROM (((events_event_reservations eer LEFT JOIN donor_donors dd ON eer.FKDonorId = "
      "dd.Id) "
      "LEFT JOIN donor_gifts dg ON eer.Id = dg.FKReservationId) LEFT JOIN donor_gifts_payments dgp ON dg.Id = "
      "dgp.giftId) WHERE eer.FKEventId=5 AND dg.deleted = 0  AND dd.display LIKE 'A%' GROUP BY eer.Id) As "
      "ReservationPayments ON eer.Id = ReservationPayments.Id) LEFT JOIN events_event_reservations_activities eera ON "
      "eer.id = eera.FKReservationId) LEFT JOIN events_event_activities eea ON eera.FKActivityID = eea.Id) LEFT JOIN "
      "donor_donors dd ON eer.FKDonorId = dd.Id) WHERE eer.FKEventId=5  AND dd.display LIKE 'A%'  ORDER BY "
      "ReservationId, eera.Id");
  // An empty ordering and filter leave their clauses out altogether; no default order is added
  // here.
  EXPECT_EQ(
      EventsManage::ReservationRecordSetSql(5, "", "", false),
      "SELECT eer.Id As ReservationId, eer.FKDonorId As ReservationDonorId, eer.ReservationDate As ReservationDate, "
      "eer.Description As ReservationDescription, eer.AmountPaid As ReservationAmountPaid, "
      "IIf(IsNull(ReservationPayments.DonationPaymentsAmount),0,ReservationPayments.DonationPaymentsAmount) As "
      "ReservationPayments, eera.Id As ReservationActivityId, eera.FKActivityId As ReservationActivityActivityId, "
      "eera.Quantity As ReservationActivityQuantity, eera.Price As ReservationActivityPrice, eera.ReservationInfo As "
      "ReservationActivityReservationInfo, eera.Notes As ReservationActivityNotes, eea.Id As ActivityId, eea.Name As "
      "ActivityName, dd.Id As DonorId, dd.display As DonorName FROM ((((events_event_reservations eer LEFT JOIN "
      "(SELECT "
      "eer.Id As Id, IIf(IsNull(SUM(actualAmount)),0,SUM(actualAmount)) As DonationPaymentsAmount FROM "
      "(((events_event_reservations eer LEFT JOIN donor_donors dd ON eer.FKDonorId = dd.Id) LEFT JOIN donor_gifts dg "
      "ON "
      "eer.Id = dg.FKReservationId) LEFT JOIN donor_gifts_payments dgp ON dg.Id = dgp.giftId) WHERE eer.FKEventId=5 "
      "AND dg.deleted = 0 GROUP BY eer.Id) As ReservationPayments ON eer.Id = ReservationPayments.Id) LEFT JOIN "
      "events_event_reservations_activities eera ON eer.id = eera.FKReservationId) LEFT JOIN events_event_activities "
      "eea "
      "ON eera.FKActivityID = eea.Id) LEFT JOIN donor_donors dd ON eer.FKDonorId = dd.Id) WHERE eer.FKEventId=5 ");

  // Run: a reservation with two lines and a gift of two payments; one whose only gift is deleted.
  const std::int32_t paid = Stored(ann, {{dinner, 2}, {table, 1}}), unpaid = Stored(bob, {});
  Sql("INSERT INTO donor_gifts (DonorId, FKReservationId, deleted) VALUES (" + std::to_string(ann) + ", " +
      std::to_string(paid) + ", 0)");
  const std::string gift = Text("SELECT MAX(Id) FROM donor_gifts");
  // 30 + 20 = 50. The subquery adds payments up per reservation before the lines are joined, so
  // both lines show 50; summing after the join would count the payments once per line.
  for (const char* amount : {"30", "20"})
    Sql("INSERT INTO donor_gifts_payments (giftId, actualAmount) VALUES (" + gift + ", " + amount + ")");
  // The gift is marked deleted, so its 99 must not show. Bob's reservation has no lines either and
  // tests the outer joins.
  Sql("INSERT INTO donor_gifts (DonorId, FKReservationId, deleted) VALUES (" + std::to_string(bob) + ", " +
      std::to_string(unpaid) + ", " + True() + ")");
  Sql("INSERT INTO donor_gifts_payments (giftId, actualAmount) VALUES (" + Text("SELECT MAX(Id) FROM donor_gifts") +
      ", 99)");
  const auto rows = [&](const char* orderBy, const char* filterBy) {
    Grid out;
    const Variant rs =
        manage->GetEventReservationAndActivitiesRecordSet(Variant(event), Variant(orderBy), Variant(filterBy));
    if (rs.IsEmpty()) return out;
    // Keeps the reservation id, payments, the line's activity id, activity name and donor name.
    // The positions follow the column order of the statement above, so a column added in between
    // shifts them.
    for (auto row : testing_support::RecordsetRows(rs)) out.push_back({row[0], row[5], row[7], row[13], row[15]});
    return out;
  };
  const std::string p = std::to_string(paid), u = std::to_string(unpaid), d = std::to_string(dinner),
                    t = std::to_string(table);
  // The reservation without lines still gets a row, with NULL for the activity and 0 payments. The
  // other one gets a row per line.
  EXPECT_EQ(
      rows("ReservationId, eera.Id", ""),
      (Grid{{p, "50", d, "Dinner", "Ann"}, {p, "50", t, "Table sponsor", "Ann"}, {u, "0", "NULL", "NULL", "Bob"}}));
  // A filter of plain comparisons, LIKE, NOT and IN is accepted.
  EXPECT_EQ(rows("eera.Id DESC", "dd.display LIKE 'A%' AND NOT eer.Id IN (0, -1)"),
            (Grid{{p, "50", t, "Table sponsor", "Ann"}, {p, "50", d, "Dinner", "Ann"}}));
  // These would close the statement's brackets, add a second query, name a table the payments
  // subquery does not join, or call a function. Each is refused and the report repeats the filter
  // as given.
  for (const char* hostile :
       {"1=1) OR (1=1", "dd.display = 'A' UNION SELECT 1", "eea.Name = 'Dinner'", "len(dd.display) > 0"}) {
    EXPECT_TRUE(rows("", hostile).empty()) << hostile;
    EXPECT_EQ(
        unexpected.back(),
        std::string("EventsManage:GetEventReservationAndActivitiesRecordSet:The filter is not valid: ") + hostile);
  }
  EXPECT_TRUE(rows("ReservationId; DROP TABLE donor_gifts", "").empty());

  // A reservation with a live gift (a payment of 30 and one without an amount) and a deleted one
  // (99), its donor's name accented: its payments are the live gift's alone, as a query of its
  // own gifts' payments counts them.
  const std::int32_t zoe = InsertDonor("Zoë Ångström");
  const std::int32_t mixed = Stored(zoe, {{dinner, 1}});
  // The first character decides between the back end's true value and 0. The live gift gets 30 and
  // a NULL amount, the deleted one 99.
  for (const char* deleted : {"0", "1"}) {
    Sql("INSERT INTO donor_gifts (DonorId, FKReservationId, deleted) VALUES (" + std::to_string(zoe) + ", " +
        std::to_string(mixed) + ", " + (deleted[0] == '1' ? True() : "0") + ")");
    const std::string g = Text("SELECT MAX(Id) FROM donor_gifts");
    // SUM skips NULL, so the live gift's payments come to 30 and the missing amount does not turn
    // the total into NULL.
    for (const char* amount : deleted[0] == '1' ? std::vector<const char*>{"99"} : std::vector<const char*>{"30", "NULL"})
      Sql("INSERT INTO donor_gifts_payments (giftId, actualAmount) VALUES (" + g + ", " + amount + ")");
  }
  // Counts the same payments by a much simpler statement. Its result is used as the expected text,
  // so the test does not depend on how the back end writes the amount.
  const Grid oracle = Rows(
      "SELECT SUM(dgp.actualAmount) FROM donor_gifts dg INNER JOIN donor_gifts_payments dgp ON dgp.giftId = dg.Id "
      "WHERE dg.deleted = 0 AND dg.FKReservationId = " + std::to_string(mixed));
  ASSERT_EQ(oracle.size(), 1u);
  const std::string onlyMixed = "eer.Id = " + std::to_string(mixed);
  EXPECT_EQ(rows("ReservationId, eera.Id", onlyMixed.c_str()),
            (Grid{{std::to_string(mixed), oracle[0][0], d, "Dinner", "Zoë Ångström"}}));
}

TEST_F(ReservationsTest, BookedLinesBySourceSponsorshipsAndTheirCount) {
  const std::int32_t first = Stored(ann, {{dinner, 2}, {table, 1}}), second = Stored(bob, {{table, 3}});
  Stored(ann, {{InsertActivity(other, "Hike", 0, false), 1}}, other);
  // The donor's row goes but his line stays; the lists below must still show it.
  Sql("DELETE FROM donor_donors WHERE Id = " + std::to_string(bob));  // a line whose donor is gone
  const auto lines = [](const Variant& list, std::initializer_list<const char*> fields) {
    Grid out;
    for (const Variant& l : dynamic_cast<cEventReservationActivities*>(list.RawDispatch())->View()) {
      std::vector<std::string> row;
      // Fields are read by name from each line, so one helper serves lists that fill different
      // fields.
      for (const char* f : fields) row.push_back(com::Get(l, f).ToDisplayString());
      out.push_back(row);
    }
    return out;
  };
  const std::string a = std::to_string(ann), b = std::to_string(bob);
  // Asked by reservation, the lines carry no donor and show 0; asked by event below, they do.
  EXPECT_EQ(lines(manage->GetEventReservationActivities(Variant(first), com::Missing()), {"Quantity", "FKdonorId"}),
            (Grid{{"2", "0"}, {"1", "0"}}));
  Grid byEvent = lines(manage->GetEventReservationActivities(com::Missing(), Variant(event)),
                       {"Quantity", "FKdonorId", "Sponsorship"});
  // Sorted here because the order of that list is not part of what is checked.
  std::sort(byEvent.begin(), byEvent.end());
  EXPECT_EQ(byEvent, (Grid{{"1", a, "True"}, {"2", a, "False"}, {"3", b, "True"}}));
  EXPECT_TRUE(lines(manage->GetEventReservationActivities(Variant(std::int32_t{0}), com::Missing()), {"Id"}).empty());
  // The dinner line is missing, as dinner is no sponsorship. Bob's line is kept with an empty name
  // and DonorExists False.
  EXPECT_EQ(
      lines(manage->GetEventSponsorships(Variant(event)), {"Quantity", "DonorName", "DonorExists", "ActivityName"}),
      (Grid{{"3", "", "False", "Table sponsor"}, {"1", "Ann", "True", "Table sponsor"}}));
  // Counts different activities, not lines: dinner once and table twice give 2. The other event's
  // hike is left out.
  EXPECT_EQ(manage->GetEventReservationActivitiesCount(Variant(event)), 2);
  EXPECT_EQ(manage->GetEventReservationActivitiesCount(Variant(InsertEvent("Empty"))), 0);
  EXPECT_EQ(lines(manage->GetEventActivityReservations(Variant(table), Variant("eera.Quantity DESC")),
                  {"Quantity", "DonorExists"}),
            (Grid{{"3", "False"}, {"1", "True"}}));
  // The ordering must be given and be made of columns: a subquery is refused, and so is an empty
  // text, for which this list has no default.
  for (const char* refused : {"Quantity DESC, (SELECT 1)", ""}) {
    unexpected.clear();
    EXPECT_TRUE(manage->GetEventActivityReservations(Variant(table), Variant(refused)).IsEmpty()) << refused;
    ASSERT_EQ(unexpected.size(), 1u) << refused;
    EXPECT_EQ(unexpected[0].rfind("EventsManage:GetEventActivityReservations:", 0), 0u) << unexpected[0];
  }
  // The second reservation has a single line, so the smallest id is that line's.
  const Variant one = manage->GetEventReservationActivity(Variant(std::stoi(Text(
      "SELECT MIN(Id) FROM events_event_reservations_activities WHERE FKReservationId = " + std::to_string(second)))));
  EXPECT_EQ(com::Get(one, "Quantity").ToInt32(), 3);
  EXPECT_FALSE(com::Get(one, "IsDirty").ToBool());
  EXPECT_TRUE(manage->GetEventReservationActivity(Variant(std::int32_t{999})).IsNothing());
  // The line's rules on their own: its stored quantity leaves itself out.
  EXPECT_TRUE(manage->ValidateEventReservationActivity(one, com::Missing()));
  // Without a line object the check answers False and reports a wrong call.
  EXPECT_FALSE(manage->ValidateEventReservationActivity(Variant::Nothing(), com::Missing()));
  EXPECT_EQ(unexpected.back(), "The Validate method requires a valid event reservation activity object");
  // Every activity a line of the event's reservations books counts, one whose row is gone too.
  Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity) VALUES (" +
      std::to_string(first) + ", 9999, 1)");
  // The two activities from before and the missing 9999 make 3.
  EXPECT_EQ(manage->GetEventReservationActivitiesCount(Variant(event)), 3);

  // A listed line counts as changed when its row held notes or field values; one line alone is clean.
  const std::string update = "UPDATE events_event_reservations_activities SET ";
  // Both columns are set to NULL first, so that the two updates after it decide which lines count
  // as changed.
  Sql(update + "Notes = NULL, ReservationInfo = NULL");
  Sql(update + "Notes = 'by the door' WHERE FKActivityId = " + std::to_string(dinner));
  Sql(update + "ReservationInfo = '' WHERE FKReservationId = " + std::to_string(first) +
      " AND FKActivityId = " + std::to_string(table));
  // Dinner has notes, table an empty text in ReservationInfo, and the line for 9999 only NULLs: an
  // empty text counts as held, NULL does not.
  EXPECT_EQ(lines(manage->GetEventReservationActivities(Variant(first), com::Missing()), {"Quantity", "IsDirty"}),
            (Grid{{"2", "True"}, {"1", "True"}, {"1", "False"}}));
  // The two table lines differ in the same way: Bob's has NULLs, Ann's the empty text.
  EXPECT_EQ(lines(manage->GetEventActivityReservations(Variant(table), Variant("eera.Quantity DESC")),
                  {"Quantity", "IsDirty"}),
            (Grid{{"3", "False"}, {"1", "True"}}));
  Grid byEventDirty = lines(manage->GetEventSponsorships(Variant(event)), {"Quantity", "IsDirty"});
  EXPECT_EQ(byEventDirty, (Grid{{"3", "False"}, {"1", "True"}}));
  EXPECT_FALSE(com::Get(manage->GetEventReservationActivity(com::Get(one, "Id")), "IsDirty").ToBool());
}

}  // namespace
}  // namespace events
