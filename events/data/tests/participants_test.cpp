// An event's participants and their invitation groups, a donor's removal from the events and
// the start of an event mailing, on this build's back end (Jet on SQLite, or SQL Server on
// PostgreSQL in the pg build).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "com/error.h"
#include "com/late.h"
#include "data/Event.h"
#include "data/EventsManage.h"
#include "fixture.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/money_text.h"
#include "records/SubRecords.h"
#include "testing/faulty_document.h"

namespace events {
namespace {

using com::Variant;
using testing_support::Fake;
using Grid = std::vector<std::vector<std::string>>;

// 1 January 2008 is OLE day 39448; 31 days of January, 29 of February and 4 of March lead to
// 39512. The whole part is the date and the fraction the time of day.
constexpr double kMarch5 = 39512;

// The manager under test is real and runs its statements on the test database, while the services
// around it are fakes. Tests store rows directly with Participant, or go through the manager with
// New, Stored and Save, and then read the tables back.
class ParticipantsTest : public testing::EventsDb {
 protected:
  void SetUp() override {
    EventsDb::SetUp();
    // The lambda reads `services` at the time of the call, so a derived fixture can still change
    // what that object answers after this set-up has run.
    app->Child("Modules")->Child("Events")->On("Objects",
                                               [this](std::span<Variant>) { return Variant(services.get()); });
    // The manager is reachable by name as well as directly. EventMailingTest replaces this entry
    // with a forwarding fake.
    services->Set("EventsManage", Variant(manage.get()));
    // Half a day added to the day number makes it noon of 5 March 2008. The override stays until
    // TearDown passes std::nullopt.
    benivo::clock::SetNowForTesting(kMarch5 + 0.5);
    // The actions module: a note's Save writes a row through App.Document, so that it belongs
    // to the caller's transaction as the real module's does.
    Sql(SqlServer()
            ? "CREATE TABLE test_notes (Id int IDENTITY(1,1) PRIMARY KEY, Title nvarchar(255), Body nvarchar(max), "
              "Reference nvarchar(50), EntityId int)"
            : "CREATE TABLE test_notes (Id COUNTER PRIMARY KEY, Title TEXT(255), Body MEMO, Reference TEXT(50), "
              "EntityId LONG)");
    auto actions = app->Child("Modules")->Child("Actions");
    // Each call makes a note with its own assignees object, so notes written in one transaction do
    // not share properties.
    actions->On("NewNote", [this](std::span<Variant>) {
      auto note = com::MakeObject<Fake>("Note");
      auto assignees = com::MakeObject<Fake>("Assignees");
      note->Set("Assignees", Variant(assignees.get()));
      assignees->On("Add", [assignees](std::span<Variant> a) {
        // One entity is kept per note: a second Add would overwrite the first. Save below needs
        // it, so the assignee has to be added before the note is saved.
        assignees->Set("Entity", Variant(com::Get(a[0], "EntityId").ToInt32()));
        return Variant();
      });
      note->On("Save", [this, note, assignees](std::span<Variant>) {
        // The properties are read when Save runs and not when the note is made, so whatever the
        // manager sets in between reaches the row.
        const auto text = [&](const char* n) {
          return benivo::modCommon::ExactTextLiteral(note->Stored(n).ToDisplayString());
        };
        // The document is looked up through App each time. A FaultyDocument put there by Faulty()
        // therefore sees this insert too, and the note counts as one of the save's statements: a
        // new participant without groups takes two, its row and its note.
        com::Call(com::Get(Variant(app.get()), "Document"), "Execute",
                  "INSERT INTO test_notes (Title, Body, Reference, EntityId) VALUES (" + text("Title") + ", " +
                      text("Body") + ", " + text("Reference") + ", " +
                      std::to_string(assignees->Stored("Entity").ToInt32()) + ")");
        return Variant();
      });
      return Variant(note.get());
    });
    // The donor's id arrives as the first argument and may be a reference, hence the Deref before
    // it is stored as EntityId.
    actions->On("NewAssignee", [](std::span<Variant> a) {
      auto assignee = com::MakeObject<Fake>("Assignee");
      assignee->Set("EntityId", a[0].Deref());
      return Variant(assignee.get());
    });
    // `e` is a reference into the array, so the loop fills events[0] and events[1]. Both events
    // have the same name and date; tests have to tell them apart by id.
    for (std::int32_t& e : events) {
      Sql("INSERT INTO events_event_info (Name, StartDateTime) VALUES ('Gala', " + Day("3/5/2008") + ")");
      e = std::stoi(Text("SELECT MAX(Id) FROM events_event_info"));
    }
    // The groups are inserted in another order than their [Order] values: by id they are Friends,
    // Board, Press, by [Order] Board, Friends, Press. A listing sorted by the wrong one of the two
    // shows at once.
    for (auto [name, order] : {std::pair{"Friends", 2}, {"Board", 1}, {"Press", 3}}) {
      Sql("INSERT INTO events_list_eventinvitationgroups (Name, [Order]) VALUES ('" + std::string(name) + "', " +
          std::to_string(order) + ")");
      groups.push_back(std::stoi(Text("SELECT MAX(Id) FROM events_list_eventinvitationgroups")));
    }
  }
  void TearDown() override {
    // The real clock comes back before the next test, which would otherwise run on the fixed day.
    benivo::clock::SetNowForTesting(std::nullopt);
    EventsDb::TearDown();
  }
  // A date literal in the back end's dialect: '3/5/2008' for SQL Server and #3/5/2008# for Jet.
  std::string Day(const std::string& d) const { return SqlServer() ? "'" + d + "'" : "#" + d + "#"; }
  std::string Count(const std::string& from) { return Text("SELECT COUNT(*) FROM " + from); }
  std::string N(std::int32_t n) { return std::to_string(n); }
  // Writes the rows past the manager, so no check runs and no note is written. Tests use this to
  // store what a save would refuse or skip, such as a donor without a row or a membership of the
  // unknown group 777. The status is 1 and Notes stays null.
  std::int32_t Participant(std::int32_t event, std::int32_t donor, std::initializer_list<std::int32_t> in = {}) {
    Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, Attended) VALUES (" + N(event) + ", " +
        N(donor) + ", 1, 0)");
    for (std::int32_t g : in)
      Sql("INSERT INTO events_event_participants_groups (FKEventId, FKDonorId, FKInvitationGroupId) VALUES (" +
          N(event) + ", " + N(donor) + ", " + N(g) + ")");
    // The memberships went into another table, so the highest id here is still that of the
    // participant inserted above.
    return std::stoi(Text("SELECT MAX(Id) FROM events_event_participants"));
  }
  // Makes an unsaved record for the event and donor; the tables change when it is passed to Save.
  // The ids are not checked at this point, which lets tests build records for events and donors
  // that do not exist.
  com::ComPtr<cEventParticipant> New(std::int32_t event, std::int32_t donor) {
    Variant v = manage->GetNewEventParticipant(Variant(event), Variant(donor));
    return com::ComPtr<cEventParticipant>(dynamic_cast<cEventParticipant*>(v.RawDispatch()));
  }
  // Finds the record by the participant's id alone, with event and donor left missing. The event
  // can therefore be changed on the record afterwards like any other value.
  com::ComPtr<cEventParticipant> Stored(std::int32_t id) {
    Variant v = manage->GetEventParticipant(Variant(id), com::Missing(), com::Missing());
    return com::ComPtr<cEventParticipant>(dynamic_cast<cEventParticipant*>(v.RawDispatch()));
  }
  // Answers whether the save went through. The reasons for a refusal land in `unexpected`,
  // `userErrors` or `boxes`, depending on the kind.
  bool Save(cEventParticipant& x) { return manage->UpdateEventParticipant(Variant(&x)); }
  // What the participants' tables and the notes hold, in a fixed order.
  Grid Snapshot() {
    // A null comes back as the text "NULL" and an empty text as "", so the two kinds of empty
    // Notes stay distinct in comparisons.
    Grid all =
        Rows("SELECT FKEventId, FKDonorId, Status, Notes FROM events_event_participants ORDER BY FKEventId, FKDonorId");
    // Participant rows have four columns, memberships three and notes two. The rows can share one
    // grid without a row of one table passing for a row of another.
    for (auto& r :
         Rows("SELECT FKEventId, FKDonorId, FKInvitationGroupId FROM events_event_participants_groups ORDER BY "
              "FKEventId, FKDonorId, FKInvitationGroupId"))
      all.push_back(r);
    // Notes are ordered by their counter, which is the order they were written in.
    for (auto& r : Rows("SELECT Title, EntityId FROM test_notes ORDER BY Id")) all.push_back(r);
    return all;
  }
  // App.Document failing at its `failAt`-th statement.
  com::ComPtr<testing_support::FaultyDocument> Faulty() {
    // The wrapper takes the place of App.Document and passes on to the real one through `inner`.
    // The caller sets `failAt` and resets `executes`; the count covers what has run since the last
    // reset.
    auto f = com::MakeObject<testing_support::FaultyDocument>();
    f->inner = com::ComPtr<com::IDispatch>(doc.get());
    app->Set("Document", Variant(f.get()));
    return f;
  }
  // Ends the injection by putting the plain document back, so that later work is neither counted
  // nor failed.
  void Healthy() { app->Set("Document", Variant(doc.get())); }

  com::ComPtr<Fake> services = com::MakeObject<Fake>("Events");
  com::ComPtr<EventsManage> manage = com::MakeObject<EventsManage>();
  std::int32_t events[2] = {};
  // Indexes are used throughout as groups[0] for Friends, groups[1] for Board and groups[2] for
  // Press, that is by insertion and not by [Order].
  std::vector<std::int32_t> groups;  // Friends (order 2), Board (1), Press (3)
};

// ---- the statements, as text and against known rows ----

TEST_F(ParticipantsTest, ListingStatementsAgainstKnownRows) {
  // No donor is inserted with the id 9999. The rows below cover a participant with two groups, one
  // with none, one without a donor record, one with a membership of an unlisted group, and one in
  // the other event.
  const std::int32_t ann = InsertDonor("Ann"), bob = InsertDonor("Bob"), cy = InsertDonor("Cy"), gone = 9999;
  const std::int32_t friends = groups[0], board = groups[1];
  Participant(events[0], ann, {friends, board});
  Participant(events[0], bob);
  Participant(events[0], gone);              // the donor's row is gone
  Participant(events[0], cy, {board, 777});  // 777: a group removed from the list
  Participant(events[1], ann, {friends});
  const Variant e(events[0]);
  // Asked by event, the statement gives one row per membership, which the manager folds into one
  // participant: Ann's two rows become "Friends, Board". Ordering by eep.Id first keeps a
  // participant's rows together, and the group id after it puts Friends ahead of Board whatever
  // their [Order].
  EXPECT_EQ(
      EventsManage::ParticipantsSql(e, com::Missing()),
      "SELECT eep.Id, eep.FKEventId, eep.FKDonorId, eep.Status, eep.Notes, eep.Attended, dd.display, eig.Name AS "
      "InvitationGroupName FROM ((events_event_participants AS eep INNER JOIN donor_donors AS dd ON eep.FKDonorId = "
      "dd.id) LEFT JOIN events_event_participants_groups AS eepg ON (eep.FKDonorId = eepg.FKDonorId AND "
      "eep.FKEventId = eepg.FKEventId)) LEFT JOIN events_list_eventinvitationgroups AS eig ON "
      "eepg.FKInvitationGroupId = eig.Id WHERE eep.FKEventId = " +
          N(events[0]) + " ORDER BY eep.Id, eepg.FKInvitationGroupId");
  // Asked by donor, the donors' table is joined with LEFT JOIN, so a participation whose donor
  // record is gone is still found. The groups are not joined here, and the listed records have an
  // empty group text.
  EXPECT_EQ(
      EventsManage::ParticipantsSql(com::Missing(), Variant(ann)),
      "SELECT eep.Id, eep.FKEventId, eep.FKDonorId, eep.Status, eep.Notes, eep.Attended, dd.display FROM "
      "events_event_participants AS eep LEFT JOIN donor_donors AS dd ON eep.FKDonorId = dd.id WHERE eep.FKDonorId = " +
          N(ann));
  // Turns a listing into texts such as "1:Ann[Friends, Board]", with event id, name and groups, so
  // that one comparison checks rows, order and folding.
  const auto listed = [&](const Variant& event, const Variant& donor) {
    std::vector<std::string> out;
    const Variant list = manage->GetEventParticipants(event, donor);
    for (const Variant& p : dynamic_cast<cEventParticipants*>(list.RawDispatch())->View()) {
      auto* x = dynamic_cast<cEventParticipant*>(p.RawDispatch());
      // The two flags are separate: a listed record counts as stored and nevertheless as dirty.
      EXPECT_FALSE(x->IsNew());
      EXPECT_TRUE(x->IsDirty());
      out.push_back(x->Text("FKEventId") + ":" + x->Text("ParticipantName") + "[" + x->Text("InvitationGroupsString") +
                    "]");
    }
    return out;
  };
  const std::string e0 = N(events[0]), e1 = N(events[1]);
  // The participant without a donor record is dropped by the inner join. Cy's group 777 matches no
  // row of the list, so its name is null and appears as an empty second entry, "Board, ".
  EXPECT_EQ(listed(e, com::Missing()),
            (std::vector<std::string>{e0 + ":Ann[Friends, Board]", e0 + ":Bob[]", e0 + ":Cy[Board, ]"}))
      << ::testing::PrintToString(unexpected);
  // The same participation that the listing by event leaves out is found by donor, with an empty
  // name.
  EXPECT_EQ(listed(com::Missing(), Variant(gone)), std::vector<std::string>{e0 + ":[]"});
  EXPECT_EQ(listed(com::Missing(), Variant(ann)).size(), 2u);
  // An event id of 0, or no argument at all, lists nobody. A missing filter must not turn into a
  // listing of the whole table.
  EXPECT_TRUE(listed(Variant(std::int32_t{0}), com::Missing()).empty());
  EXPECT_TRUE(listed(com::Missing(), com::Missing()).empty());

  // Both joins are inner joins: a membership is listed if its participant's row and its group's
  // row both exist. The group id and the donor id after [Order] settle ties, so the sequence is
  // fixed.
  EXPECT_EQ(
      EventsManage::ParticipantGroupsSql(e, Variant(ann)),
      "SELECT eepg.FKEventId, eepg.FKDonorId, eepg.FKInvitationGroupId, eig.Name FROM "
      "(events_event_participants_groups "
      "AS eepg INNER JOIN events_event_participants AS eep ON (eepg.FKDonorId = eep.FKDonorId AND eepg.FKEventId = "
      "eep.FKEventId)) INNER JOIN events_list_eventinvitationgroups AS eig ON eepg.FKInvitationGroupId = eig.Id WHERE "
      "eepg.FKEventId = " +
          e0 + " AND eepg.FKDonorId = " + N(ann) + " ORDER BY eig.[Order], eepg.FKInvitationGroupId, eepg.FKDonorId");
  // Gives "donor:group" texts, since a listing for a whole event mixes the memberships of several
  // donors.
  const auto memberships = [&](const Variant& event, const Variant& donor) {
    std::vector<std::string> out;
    const Variant list = manage->GetEventParticipantInvitationGroups(event, donor);
    for (const Variant& g : dynamic_cast<cEventParticipantGroups*>(list.RawDispatch())->View())
      out.push_back(com::Get(g, "FKdonorId").ToDisplayString() + ":" + com::Get(g, "Name").ToDisplayString());
    return out;
  };
  // In the list's order (Board before Friends); the membership of the removed group is not listed.
  EXPECT_EQ(memberships(e, Variant(ann)), (std::vector<std::string>{N(ann) + ":Board", N(ann) + ":Friends"}));
  // Board comes first for both its members, Ann before Cy by donor id, and then Friends. Cy's
  // membership of 777 is missing because the list has no such group.
  EXPECT_EQ(memberships(e, com::Missing()),
            (std::vector<std::string>{N(ann) + ":Board", N(cy) + ":Board", N(ann) + ":Friends"}));
  EXPECT_TRUE(memberships(Variant(std::int32_t{0}), com::Missing()).empty());
  // Cy's participant row is deleted and his membership rows stay in their table. The join to the
  // participants is what takes them out of the listing below.
  Sql("DELETE FROM events_event_participants WHERE FKDonorId = " + N(cy));
  EXPECT_EQ(memberships(e, com::Missing()), (std::vector<std::string>{N(ann) + ":Board", N(ann) + ":Friends"}));
}

TEST_F(ParticipantsTest, WritingStatementsInBothDialects) {
  const std::int32_t ann = InsertDonor("Ann"), bob = InsertDonor("Bob");
  // The participant whose groups will be deleted. The next two rows share with it either the donor
  // or the event, but not both, so a join on one column alone would delete too much.
  const std::int32_t id = Participant(events[0], ann, {groups[0], groups[1]});
  Participant(events[1], ann, {groups[0]});
  Participant(events[0], bob, {groups[0]});
  // A membership holds event and donor but no participant id, so the id is matched through the
  // participant's row. The statement has to run while that row still exists; once it is deleted,
  // the condition on its id matches nothing.
  const std::string from =
      " FROM events_event_participants_groups LEFT JOIN events_event_participants ON "
      "(events_event_participants_groups.FKDonorId = events_event_participants.FKDonorId AND "
      "events_event_participants_groups.FKEventId = events_event_participants.FKEventId) WHERE "
      "events_event_participants.Id = " +
      N(id);
  // True asks for the SQL Server form and False for the Jet form, which needs DISTINCTROW to
  // delete from a join. The texts are compared for both dialects on either build, and the one that
  // fits the back end is run below.
  EXPECT_EQ(EventsManage::ParticipantGroupsDeleteSql(id, true), "DELETE events_event_participants_groups" + from);
  EXPECT_EQ(EventsManage::ParticipantGroupsDeleteSql(id, false),
            "DELETE DISTINCTROW events_event_participants_groups.*" + from);
  // Only the rows of the participant's own event and donor go.
  Sql(EventsManage::ParticipantGroupsDeleteSql(id, SqlServer()));
  // Both memberships of Ann in the first event are gone. Bob's in the same event and Ann's in the
  // other one remain.
  EXPECT_EQ(Rows("SELECT FKEventId, FKDonorId FROM events_event_participants_groups ORDER BY FKEventId, FKDonorId"),
            (Grid{{N(events[0]), N(bob)}, {N(events[1]), N(ann)}}));

  // The ids are given with a duplicate, one already held and one unknown, because the statement
  // itself has to cope with all three.
  const std::string insert =
      EventsManage::ParticipantGroupsInsertSql(events[0], bob, {groups[2], groups[0], groups[2], 777});
  // The rows are selected from the list of groups and not built from the ids. A repeated id
  // therefore still yields one row, an unknown one yields none, and the NOT EXISTS leaves out what
  // the donor already holds.
  EXPECT_EQ(insert,
            "INSERT INTO events_event_participants_groups (FKEventId, FKDonorId, FKInvitationGroupId) SELECT " +
                N(events[0]) + ", " + N(bob) +
                ", eig.Id FROM events_list_eventinvitationgroups AS eig WHERE eig.Id IN (" + N(groups[2]) + ", " +
                N(groups[0]) + ", " + N(groups[2]) +
                ", 777) AND EXISTS (SELECT eep.Id FROM events_event_participants AS eep WHERE eep.FKEventId = " +
                N(events[0]) + " AND eep.FKDonorId = " + N(bob) +
                ") AND EXISTS (SELECT dd.id FROM donor_donors AS dd WHERE dd.id = " + N(bob) +
                ") AND NOT EXISTS (SELECT eepg.FKInvitationGroupId FROM events_event_participants_groups AS eepg "
                "WHERE eepg.FKEventId = " +
                N(events[0]) + " AND eepg.FKDonorId = " + N(bob) + " AND eepg.FKInvitationGroupId = eig.Id)");
  // Four ids go in and one row comes out: Press.
  Sql(insert);  // Press added once; Friends held already; 777 is no group
  EXPECT_EQ(Rows("SELECT FKInvitationGroupId FROM events_event_participants_groups WHERE FKDonorId = " + N(bob) +
                 " ORDER BY FKInvitationGroupId"),
            (Grid{{N(groups[0])}, {N(groups[2])}}));
  // The first EXISTS finds no participant for this event and donor, so the insert adds nothing and
  // raises no error. Bob keeps the two memberships he had.
  Sql(EventsManage::ParticipantGroupsInsertSql(events[1], bob, {groups[0]}));  // bob is no participant of event 1
  EXPECT_EQ(Count("events_event_participants_groups WHERE FKDonorId = " + N(bob)), "2");
  // A participant whose donor record is gone gets no group.
  const std::int32_t cy = InsertDonor("Cy");
  Participant(events[0], cy, {});
  // The participant's row stays while the donor's goes, which leaves the second EXISTS as the
  // condition that stops the insert.
  Sql("DELETE FROM donor_donors WHERE id = " + N(cy));
  Sql(EventsManage::ParticipantGroupsInsertSql(events[0], cy, {groups[0]}));
  EXPECT_EQ(Count("events_event_participants_groups WHERE FKDonorId = " + N(cy)), "0");
}

// ---- saving ----

TEST_F(ParticipantsTest, EachSaveIsOneRowAndAFaultAtAnyStatementLeavesNothing) {
  const std::int32_t ann = InsertDonor("Ann"), bob = InsertDonor("Bob");
  // This row lives in the second event, so the cases that create a participant in the first one do
  // not collide with it.
  const std::int32_t stored = Participant(events[1], bob, {groups[0]});
  struct Case {
    const char* name;
    // A function and not a record, because each attempt needs a fresh one: a save changes the
    // record it is given.
    std::function<com::ComPtr<cEventParticipant>()> make;
    int statements;  // the save's statements
    // Rows that must be present after the save, as Snapshot shows them: four columns for the
    // participant, three for a membership, two for a note.
    Grid after;     // what the change adds to the tables (participant row, groups, note)
  } cases[] = {
      {"new",
       [&] { return New(events[0], ann); },
       2,
       {{N(events[0]), N(ann), "1", ""}, {"Added To Participant List: Gala", N(ann)}}},
      {"new with groups",
       [&] {
         // The groups are added as Board, an unknown one, Friends, yet they cost a single
         // statement, so the save takes three: the participant's row, all its groups and the note.
         auto x = New(events[0], ann);
         x->AddInvitationGroup(Variant(groups[1]), Variant("Board"));
         x->AddInvitationGroup(Variant(std::int32_t{4040}), Variant("Gone"));  // not in the list: skipped
         x->AddInvitationGroup(Variant(groups[0]), Variant("Friends"));
         return x;
       },
       3,
       {{N(events[0]), N(ann), "1", ""},
        {N(events[0]), N(ann), N(groups[0])},
        {N(events[0]), N(ann), N(groups[1])},
        {"Added To Participant List: Gala", N(ann)}}},
      {"stored, notes changed",
       [&] {
         // The groups are never loaded here, so the save writes the participant's row alone and
         // the stored Friends membership is still there afterwards. The apostrophe in the notes
         // has to survive the quoting.
         auto x = Stored(stored);
         x->Put("Notes", Variant("O'Neil's table"));
         return x;
       },
       1,
       {{N(events[1]), N(bob), "1", "O'Neil's table"}, {N(events[1]), N(bob), N(groups[0])}}},
      {"stored, moved to another event",
       [&] {
         auto x = Stored(stored);  // its row found by its key alone, the event among its values
         x->Put("FKEventId", Variant(events[0]));
         x->Put("Status", Variant(std::int32_t{2}));
         return x;
       },
       1,
       {{N(events[0]), N(bob), "2", ""}}},
      {"stored, groups rewritten",
       [&] {
         // Asking for InvitationGroups loads them, and loaded groups are rewritten as a whole with
         // one delete and one insert. The participant's row is not written, which is why its Notes
         // are still "NULL" in the rows expected below.
         auto x = Stored(stored);  // unchanged itself: only its groups are written
         com::Call(x->InvitationGroups(), "RemoveAll");
         x->AddInvitationGroup(Variant(groups[2]), Variant("Press"));
         return x;
       },
       2,
       {{N(events[1]), N(bob), "1", "NULL"}, {N(events[1]), N(bob), N(groups[2])}}},
  };
  // State that every failed attempt must leave behind and that the undo at the end of each case
  // must restore.
  const Grid before = Snapshot();
  for (const Case& c : cases) {
    auto faulty = Faulty();
    // Fails the first statement, then the second, and so on, until k lies beyond the last one. For
    // "new" with its two statements, k = 1 and k = 2 fail; with k = 3 only two statements run, the
    // save succeeds, and k - 1 gives the 2 the case states.
    for (int k = 1;; ++k) {
      unexpected.clear();
      // The record is made before the counter is reset below, so that whatever its making runs is
      // not counted as part of the save.
      auto x = c.make();
      faulty->failAt = k;
      faulty->executes = 0;
      // Read before the save, since the flag is compared with its later value and also decides how
      // many statements a second save takes.
      const bool dirty = x->IsDirty();
      const bool saved = Save(*x);
      // Fewer statements ran than the one chosen to fail, so the injection was never reached.
      if (faulty->executes < k) {  // no statement failed: the save went through
        EXPECT_TRUE(saved) << c.name << ::testing::PrintToString(unexpected);
        EXPECT_EQ(k - 1, c.statements) << c.name;
        EXPECT_FALSE(x->IsNew()) << c.name;
        EXPECT_EQ(x->IsDirty(), dirty) << c.name;  // a save leaves the flag as it was
        EXPECT_NE(x->Int("Id"), 0) << c.name;
        // Covers the group that is not in the list: it is skipped without failing the save and
        // without leaving a row.
        EXPECT_EQ(Count("events_event_participants_groups WHERE FKInvitationGroupId = 4040"), "0") << c.name;
        // Saved again: a changed record's row written again by its id, loaded groups rewritten.
        faulty->executes = 0;
        EXPECT_TRUE(Save(*x)) << c.name;
        // A dirty record costs one statement for its row, and loaded groups cost two, their delete
        // and insert. Changed notes thus take 1 and rewritten groups 0 + 2. No further note is
        // written, since the record is no longer new.
        EXPECT_EQ(faulty->executes, (dirty ? 1 : 0) + (x->InvitationGroupsLoaded() ? 2 : 0)) << c.name;
        break;
      }
      EXPECT_FALSE(saved) << c.name << " statement " << k;
      // A failure is told once, however many methods it passes through on its way out.
      EXPECT_EQ(unexpected.size(), 1u) << c.name << " statement " << k;
      // The case is recognised by its name, so renaming it in the table without changing this text
      // would silently switch the check off.
      if (std::string(c.name) == "stored, groups rewritten")  // only the groups' statements: told by the rewrite
        EXPECT_EQ(unexpected.back(), "UpdateEventParticipantInvitationGroups err=Injected failure of statement " +
                                         N(k) + ".)")
            << k;
      // Statements that ran before the failing one are undone as well. With "new" and k = 2 the
      // participant's row is already inserted when the note fails, and it must be gone again.
      EXPECT_EQ(Snapshot(), before) << c.name << " statement " << k;
    }
    // The loop ended with the wrapper still in place; the undo below needs the plain document.
    Healthy();
    const Grid got = Snapshot();
    // Looks for the expected rows among all others, because the stored participant's rows are in
    // the tables too.
    for (const auto& r : c.after)
      EXPECT_NE(std::find(got.begin(), got.end(), r), got.end()) << c.name << " " << r[0] << r[1] << ::testing::PrintToString(got);
    // Undo for the next case.
    Sql("DELETE FROM test_notes");
    // After this one participant is left, which is why the update two lines down can do without a
    // condition.
    Sql("DELETE FROM events_event_participants WHERE Id <> " + N(stored));
    Sql("DELETE FROM events_event_participants_groups");
    Sql("UPDATE events_event_participants SET Notes = NULL, Status = 1, FKEventId = " + N(events[1]));
    // The one membership the case list starts from is written again, as all of them were deleted
    // just above.
    Sql("INSERT INTO events_event_participants_groups (FKEventId, FKDonorId, FKInvitationGroupId) VALUES (" +
        N(events[1]) + ", " + N(bob) + ", " + N(groups[0]) + ")");
    // Stops the test if the undo is incomplete, since the following cases would compare against a
    // state that no longer holds. A new case that touches other columns has to be undone here too.
    ASSERT_EQ(Snapshot(), before);
  }
}

// Saving a new record for an event and donor that already have a row is not an error. The record
// takes over the stored row, its groups are merged, and the user is told nothing.
TEST_F(ParticipantsTest, AlreadyAParticipantWritesNoRowAndNoNote) {
  const std::int32_t ann = InsertDonor("Ann");
  const std::int32_t id = Participant(events[0], ann, {groups[0]});
  // The stored values differ from those of a new record, whose status is 1, so that it shows
  // whether the record was filled from the table.
  Sql("UPDATE events_event_participants SET Status = 2, Notes = 'first' WHERE Id = " + N(id));
  auto again = New(events[0], ann);
  // Friends is already held and Press is not: one membership before the save and two after it.
  again->AddInvitationGroup(Variant(groups[0]), Variant("Friends"));
  again->AddInvitationGroup(Variant(groups[2]), Variant("Press"));
  ASSERT_TRUE(Save(*again)) << ::testing::PrintToString(unexpected);
  EXPECT_TRUE(unexpected.empty() && userErrors.empty());
  EXPECT_EQ(Count("events_event_participants"), "1");
  EXPECT_EQ(Count("test_notes"), "0");
  EXPECT_EQ(Count("events_event_participants_groups"), "2");  // Press added, Friends once
  // The record is the stored participant now.
  EXPECT_EQ(again->Int("Id"), id);
  // The stored 2 has replaced the new record's 1. The existing row wins and is not overwritten.
  EXPECT_EQ(again->Int("Status"), 2);
  EXPECT_EQ(again->Text("Notes"), "first");
  EXPECT_FALSE(again->IsNew());

  // Any other failure of the insert: reported once, the statement not run again.
  auto bob = New(events[0], InsertDonor("Bob"));
  // Injecting into the first statement hits the insert itself. That failure must not be taken for
  // the duplicate handled above.
  auto faulty = Faulty();
  faulty->failAt = 1;
  EXPECT_FALSE(Save(*bob));
  EXPECT_EQ(faulty->executes, 1);
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0], "EventsManage:InsertEventParticipant:Injected failure of statement 1.");
  // Unlike the duplicate, a failed insert leaves the record new and without a stored row behind
  // it.
  EXPECT_TRUE(bob->IsNew());
}

// Every refusal in this test is checked for where it is told: wrong arguments in `unexpected`, a
// deleted event in `userErrors`, a missing right in `boxes`.
TEST_F(ParticipantsTest, ChecksAndRulesWriteNothing) {
  const std::int32_t ann = InsertDonor("Ann");
  struct Case {
    // An event of 1 is a marker that the loop replaces with events[0]; 0 and 999 are used as they
    // stand. The real ids are not known when the table is written.
    std::int32_t event, donor;
    std::string unexpectedError, userError;
  } cases[] = {
      {0, ann, "The EditEventParticipant method requires a valid event id", ""},
      {1, 0, "The EditEventParticipant method requires a valid donor id", ""},
      {1, 4242, "", ""},  // the donor is gone: refused without a message
      {999, ann, "", "The event does not exist.  It may have been deleted by another user."},
  };
  for (const Case& c : cases) {
    unexpected.clear();
    userErrors.clear();
    EXPECT_FALSE(Save(*New(c.event == 1 ? events[0] : c.event, c.donor))) << c.event << "/" << c.donor;
    // The lists were cleared for this case, so they are compared as a whole. A case with empty
    // texts, such as donor 4242, must add nothing to either list.
    EXPECT_EQ(unexpected,
              c.unexpectedError.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.unexpectedError});
    EXPECT_EQ(userErrors, c.userError.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.userError});
  }
  // Passing no object is reported as an error and answered with False, and the same holds for the
  // list version below.
  EXPECT_FALSE(manage->UpdateEventParticipant(Variant::Nothing()));
  EXPECT_EQ(unexpected.back(), "The EditEventParticipant method requires a valid event participant class");
  EXPECT_FALSE(manage->AddEventParticipants(Variant(events[0]), Variant::Nothing()));
  EXPECT_EQ(unexpected.back(), "The AddEventParticipants method requires a valid event participants class");
  // From here on the edit right is denied, so this has to stay behind the cases that should get
  // past the check.
  refused.insert("events/edit");
  EXPECT_FALSE(Save(*New(events[0], ann)));
  EXPECT_EQ(boxes,
            std::vector<std::string>{"Based on your current security settings, you are not authorized to update an "
                                     "event.  Contact your database administrator"});
  // Counts over the whole test: not one of the refused calls left a row.
  EXPECT_EQ(Count("events_event_participants"), "0");
}

// The note's body is markup, so the user's name must be encoded in it. The title is plain text and
// keeps the event's name as it is.
TEST_F(ParticipantsTest, NoteBodiesEscapeNames) {
  auto user = com::MakeObject<Fake>("User");
  user->Set("Name", Variant("Ada <b>Lovelace</b> & Co"));
  // Answers the same user for whatever id is asked, and that name goes into the "Added By" and
  // "Removed By" parts.
  app->Child("Security")->Child("Users")->On("FromId", [user](std::span<Variant>) { return Variant(user.get()); });
  Sql("UPDATE events_event_info SET Name = 'Tom & Jerry <Gala>' WHERE Id = " + N(events[0]));
  const std::int32_t ann = InsertDonor("Ann");
  auto x = New(events[0], ann);
  ASSERT_TRUE(Save(*x));
  // The note argument is left missing, which means a note is written; the test of deletes below
  // passes False to go without one.
  ASSERT_TRUE(
      manage->DeleteEventParticipant(Variant(events[0]), Variant(x->Int("Id")), com::Missing(), com::Missing()));
  // Built with the program's own date function, so the expected text follows the same date format
  // as the note.
  const std::string date = benivo::ShortDateText(com::Date{kMarch5});
  // In the body "&" becomes "&amp;" and "<b>" becomes "&lt;b&gt;", while the <br> that the note
  // itself adds stays markup. "Tom & Jerry <Gala>" in the title is unchanged.
  EXPECT_EQ(
      Rows("SELECT Title, Body, Reference, EntityId FROM test_notes ORDER BY Id"),
      (Grid{{"Added To Participant List: Tom & Jerry <Gala>",
              "Event Date: " + date + " <br>Added By: Ada &lt;b&gt;Lovelace&lt;/b&gt; &amp; Co", N(events[0]), N(ann)},
             {"Removed From Participant List: Tom & Jerry <Gala>",
              "Event Date: " + date + " <br>Removed By: Ada &lt;b&gt;Lovelace&lt;/b&gt; &amp; Co", N(events[0]),
              N(ann)}}));
}

TEST_F(ParticipantsTest, AddEventParticipantsCommitsPerBatch) {
  // All sizes below are derived from the manager's constant, so the test keeps its meaning if the
  // batch size changes.
  const std::size_t batch = EventsManage::kParticipantBatch;
  // Builds n unsaved records. The one at index `goneAt` gets donor 99999, who has no record, while
  // the others get a donor inserted for them; -1 matches no index, so nobody is missing.
  const auto list = [&](std::int32_t event, std::size_t n, std::int32_t goneAt) {
    auto l = com::MakeObject<cEventParticipants>();
    for (std::size_t i = 0; i < n; ++i)
      l->Append(
          Variant(New(event, static_cast<std::int32_t>(i) == goneAt ? 99999 : InsertDonor("Donor " + N(i))).get()));
    return l;
  };
  // One donor gone (skipped, as a failed validation is); the rest go in, a batch at a time.
  auto first = list(events[0], batch + 20, 3);
  ASSERT_TRUE(manage->AddEventParticipants(Variant(events[0]), Variant(first.get())))
      << ::testing::PrintToString(unexpected);
  // One of batch + 20 is skipped, which leaves batch + 19 rows and as many notes. With a batch of
  // 100, for example, that is 120 records and 119 rows.
  EXPECT_EQ(Count("events_event_participants"), N(static_cast<std::int32_t>(batch + 19)));
  EXPECT_EQ(Count("test_notes"), N(static_cast<std::int32_t>(batch + 19)));
  EXPECT_TRUE(unexpected.empty());

  // A statement of the second batch fails (two per participant: its row and its note): that
  // participant is told once and left out, everyone else goes in and the batch answers true.
  auto second = list(events[1], batch + 20, -1);
  auto faulty = Faulty();
  // The first batch uses 2 * batch statements and the first three participants of the second use 6
  // more. Number 2 * batch + 7 is thus the row of the fourth, the record at index batch + 3.
  faulty->failAt = static_cast<int>(2 * batch + 7);  // the row of the second batch's fourth
  EXPECT_TRUE(manage->AddEventParticipants(Variant(events[1]), Variant(second.get())));
  EXPECT_EQ(Count("events_event_participants WHERE FKEventId = " + N(events[1])),
            N(static_cast<std::int32_t>(batch + 19)));
  // Each of the two runs wrote batch + 19 notes, together 2 * batch + 38. The participant whose
  // row failed has no note either.
  EXPECT_EQ(Count("test_notes"), N(static_cast<std::int32_t>(2 * batch + 38)));
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0],
            "EventsManage:InsertEventParticipant:Injected failure of statement " + N(2 * batch + 7) + ".");
  // The one left out is as it was; the others are stored.
  const auto record = [&](std::size_t i) { return dynamic_cast<cEventParticipant*>(second->View()[i].RawDispatch()); };
  EXPECT_TRUE(record(batch + 3)->IsNew());
  EXPECT_EQ(record(batch + 3)->Int("Id"), 0);
  EXPECT_EQ(Count("events_event_participants WHERE FKDonorId = " + N(record(batch + 3)->Int("FKdonorId"))), "0");
  // Picks the edges: the first and last record of the first batch, the first of the second, the
  // one right after the failed one, and the very last. Rows stored before and after the failure in
  // the same batch both have to count as saved.
  for (std::size_t i : {std::size_t{0}, batch - 1, batch, batch + 4, batch + 19}) {
    EXPECT_FALSE(record(i)->IsNew()) << i;
    EXPECT_NE(record(i)->Int("Id"), 0) << i;
  }
  Healthy();
  // A missing event refuses the whole list with False, in contrast to a single failed participant
  // above, where the call answers True.
  EXPECT_FALSE(manage->AddEventParticipants(Variant(std::int32_t{999}), Variant(second.get())));
  EXPECT_EQ(userErrors.back(), "The event does not exist.  It may have been deleted by another user.");
}

// ---- deleting and action validity ----

TEST_F(ParticipantsTest, DeleteTakesTheParticipantOfTheIdGiven) {
  const std::int32_t ann = InsertDonor("Ann"), bob = InsertDonor("Bob");
  // Ann's participation in the first event is the one to go. Bob shares its event and Ann's second
  // participation its donor, so both must survive.
  const std::int32_t id = Participant(events[0], ann, {groups[0], groups[1]});
  Participant(events[0], bob, {groups[0]});
  Participant(events[1], ann, {groups[0]});
  const auto del = [&](std::int32_t event, std::int32_t participant, Variant note) {
    return manage->DeleteEventParticipant(Variant(event), Variant(participant), note, com::Missing());
  };
  // Three participants exist, with neighbouring ids, so an id 1000 higher belongs to nobody.
  const std::int32_t gone = id + 1000;
  EXPECT_FALSE(del(events[0], gone, com::Missing()));  // a participant that is gone: nothing, no note
  // The same missing participant gives True once the note is declined, and the counts below show
  // that neither call deleted a row.
  EXPECT_TRUE(del(events[0], gone, Variant(false)));
  EXPECT_EQ(Count("events_event_participants"), "3");
  EXPECT_EQ(Count("events_event_participants_groups"), "4");
  // Three participants become two, and of the four memberships Ann's two in this event go along
  // with her row.
  EXPECT_TRUE(del(events[0], id, com::Missing()));
  EXPECT_EQ(Count("events_event_participants"), "2");
  EXPECT_EQ(Rows("SELECT FKEventId, FKDonorId FROM events_event_participants_groups ORDER BY FKEventId"),
            (Grid{{N(events[0]), N(bob)}, {N(events[1]), N(ann)}}));
  // A single note in the table also shows that the two calls for the missing participant wrote
  // none.
  EXPECT_EQ(Rows("SELECT Title, EntityId FROM test_notes"), (Grid{{"Removed From Participant List: Gala", N(ann)}}));
  EXPECT_FALSE(del(events[0], 0, com::Missing()));
  EXPECT_EQ(unexpected.back(),
            "Could not delete event participant because event participant id is not valid (participantid=0)");
  // A failing statement: reported, and the groups' delete before it undone.
  auto faulty = Faulty();
  // The first statement deletes the memberships and the second the participant, so the failure
  // comes when half of the work is done. The note is declined and adds no statement.
  faulty->failAt = 2;
  const std::int32_t bobs = std::stoi(Text("SELECT Id FROM events_event_participants WHERE FKDonorId = " + N(bob)));
  EXPECT_FALSE(del(events[0], bobs, Variant(false)));
  EXPECT_EQ(unexpected.back(),
            "Participant could not be deleted (participant=" + N(bobs) + ", err=Injected failure of statement 2.)");
  // Bob's membership, already deleted by the first statement, is back: two rows as before the
  // call.
  EXPECT_EQ(Count("events_event_participants_groups"), "2");
}

TEST_F(ParticipantsTest, ParticipantActionValidity) {
  // The id given is valid for actions on an existing participant, id + 1 stands for one that has
  // been deleted, and 0 for one not yet created.
  const std::int32_t id = Participant(events[0], InsertDonor("Ann"));
  struct Case {
    std::int32_t id, action;
    std::string message;  // empty: valid
  } cases[] = {
      {0, EventsActions::Create, ""},
      {id, EventsActions::Create,
       "The event participant already exists.</br></br>The request to Create the event participant is no longer "
       "valid."},
      {id, EventsActions::AddReservation, ""},
      {id + 1, EventsActions::ViewDonor,
       "The event participant no longer exists.</br></br>The request to view the donor information for "
       "the event participant is no longer valid."},
      {id + 1, EventsActions::AddReservation,
       "The event participant no longer exists.</br></br>The request to add a reservation for "
       "the event participant is no longer valid."},
  };
  for (const Case& c : cases) {
    Variant message, object;
    // The manager hands back the message and the record through these two arguments, so they are
    // passed as references to the variables above.
    Variant m = Variant::ByRef(message), o = Variant::ByRef(object);
    EXPECT_EQ(manage->IsValidEventParticipantAction(Variant(c.id), Variant(c.action), m, o), c.message.empty()) << c.id;
    EXPECT_EQ(message.IsEmpty() ? "" : message.ToString(), c.message);
    // An invalid action is finished with its message; the record is examined for the valid ones.
    if (!c.message.empty()) continue;
    auto* x = dynamic_cast<cEventParticipant*>(object.RawDispatch());
    ASSERT_TRUE(x);
    // Creating answers a new, unsaved record and the other valid action the stored one. The status
    // is 1 for both, as the new record's default and as Participant wrote it.
    EXPECT_EQ(x->IsNew(), c.action == EventsActions::Create);
    EXPECT_EQ(x->Int("Status"), 1);
  }
  // The two results may also be left out. An action the method does not handle is then still
  // reported as an error and answered with False.
  Variant none = com::Missing(), none2 = com::Missing();
  EXPECT_FALSE(manage->IsValidEventParticipantAction(Variant(id), Variant(std::int32_t{3}), none, none2));
  EXPECT_EQ(unexpected.back(), "A valid event participant action must be provided.");
}

// ---- a donor's removal ----

class DonorRemovalTest : public ParticipantsTest {
 protected:
  void SetUp() override {
    // Must come first: the handlers below are added to the actions object the base has set up, and
    // Involve needs its events and groups.
    ParticipantsTest::SetUp();
    auto actions = app->Child("Modules")->Child("Actions");
    actions->On("NewActionCriteria",
                [](std::span<Variant>) { return Variant(com::MakeObject<Fake>("Criteria").get()); });
    // Filters as the module does, by the group "Event" and the entity named in the criteria the
    // manager filled in. It reads the map at the time of the call, so assignments a test adds
    // later are found.
    actions->On("GetAssignments", [this](std::span<Variant> a) {
      auto criteria = dynamic_cast<Fake*>(a[0].Deref().RawDispatch());
      auto list = com::MakeObject<com::Collection>();
      for (const auto& [id, entity] : assignments)
        if (criteria->Stored("Group").ToDisplayString() == "Event" &&
            criteria->Stored("EntityId").ToInt32() == entity) {
          auto x = com::MakeObject<Fake>("Assignment");
          x->Set("AssignmentId", Variant(id));
          x->Set("Reference", Variant("1"));
          list->Add(Variant(x.get()));
        }
      return Variant(list.get());
    });
    // The map lies outside the database, so an erased entry does not come back on a rollback and
    // the call is not counted as a statement. The fault test relies on this to show when the
    // assignments are deleted.
    actions->On("DeleteAssignment", [this](std::span<Variant> a) {
      assignments.erase(a[0].Deref().ToInt32());
      return Variant();
    });
    // The gift is deleted through App.Document. It therefore belongs to the removal's transaction
    // and counts as one of its statements.
    app->Child("Modules")->Child("Donation")->Child("Donations")->On("Delete", [this](std::span<Variant> a) {
      com::Call(com::Get(Variant(app.get()), "Document"), "Execute",
                "DELETE FROM donor_gifts WHERE Id = " + N(a[0].Deref().ToInt32()));
      return Variant(true);
    });
    // Ann coordinates event 0, takes part in both (in two groups in event 0), holds a
    // reservation of two booked activities paid by one gift; Bob has one of each too.
    ann = InsertDonor("Ann");
    bob = InsertDonor("Bob");
    // Both donors get the same rows, so Bob's serve as the control while Ann is removed. Ann alone
    // coordinates an event, which the next statement sets.
    for (std::int32_t d : {ann, bob}) Involve(d);
    Sql("UPDATE events_event_info SET FKCoordinatorId = " + N(ann) + " WHERE Id = " + N(events[0]));
    assignments = {{1, ann}, {2, ann}, {3, bob}};
  }
  // A coordinator entry, participations in both events (in two groups in event 0) and a
  // reservation of two booked activities paid by one gift.
  void Involve(std::int32_t d) {
    Sql("INSERT INTO events_list_eventcoordinators (FKDonorId) VALUES (" + N(d) + ")");
    Participant(events[0], d, {groups[0], groups[1]});
    Participant(events[1], d);
    Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId) VALUES (" + N(events[0]) + ", " + N(d) + ")");
    const std::string r = Text("SELECT MAX(Id) FROM events_event_reservations");
    // Two lines for one reservation show that the delete takes all of them and not just one.
    for (int k = 0; k < 2; ++k)
      Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity) VALUES (" + r +
          ", 1, 1)");
    // The gift is tied to the reservation and not to an event, whose id is 0 here. That link is
    // what the removal has to clear or follow.
    Sql("INSERT INTO donor_gifts (DonorId, FKEventId, FKReservationId) VALUES (" + N(d) + ", 0, " + r + ")");
  }
  // Rows held for the donor: coordinator, participations, groups, reservations, booked
  // activities, gifts linked to a reservation, events coordinated, gifts.
  std::vector<std::string> Held(std::int32_t d) {
    // Gives eight counts in a fixed order, so one comparison covers everything the removal
    // touches. The sixth counts gifts still linked to a reservation and the last all gifts of the
    // donor; a gift that is kept but unlinked shows as 0 and 1.
    const std::string n = N(d);
    return {
        Count("events_list_eventcoordinators WHERE FKDonorId = " + n),
        Count("events_event_participants WHERE FKDonorId = " + n),
        Count("events_event_participants_groups WHERE FKDonorId = " + n),
        Count("events_event_reservations WHERE FKDonorId = " + n),
        Count("events_event_reservations_activities WHERE FKReservationId IN (SELECT Id FROM events_event_reservations "
              "WHERE FKDonorId = " +
              n + ")"),
        Count("donor_gifts WHERE FKReservationId <> 0 AND DonorId = " + n),
        Count("events_event_info WHERE FKCoordinatorId = " + n),
        Count("donor_gifts WHERE DonorId = " + n)};
  }
  // Without the second argument the donor's gifts are kept; True has them deleted as well.
  void Remove(std::int32_t d, Variant deleteDonations = com::Missing()) {
    manage->DeleteDonorFromEvents(Variant(d), deleteDonations);
  }
  std::int32_t ann = 0, bob = 0;
  std::map<std::int32_t, std::int32_t> assignments;  // id → the donor assigned
};

TEST_F(DonorRemovalTest, AllOfTheDonorsRowsGoAndNothingElse) {
  // The seventh count is 0 because Bob coordinates no event. The rest is what Involve wrote.
  const std::vector<std::string> everything{"1", "2", "2", "1", "2", "1", "0", "1"};
  EXPECT_EQ(Held(bob), everything);
  Remove(ann);
  EXPECT_EQ(Held(ann), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "1"}));  // the gift kept, unlinked
  EXPECT_EQ(Held(bob), everything);
  // The event Ann coordinated is set to coordinator 0, as the other event already was.
  EXPECT_EQ(Count("events_event_info WHERE FKCoordinatorId = 0"), "2");
  EXPECT_EQ(assignments, (std::map<std::int32_t, std::int32_t>{{3, bob}}));
  EXPECT_EQ(Count("test_notes"), "0");  // no "Removed From Participant List: " note
  EXPECT_TRUE(boxes.empty() && unexpected.empty());
  // With True the last count drops to 0 too, where Ann's removal above left a 1.
  Remove(bob, Variant(true));
  EXPECT_EQ(Held(bob), std::vector<std::string>(8, "0"));  // the gift deleted through the donations module
  Remove(InsertDonor("Cy"));                               // no events data: nothing to do, nothing told
  EXPECT_TRUE(boxes.empty() && unexpected.empty());
}

// A gift of the donor's reservation that the donations module keeps (it answers False, having
// told the user why): the removal is undone and fails to its caller, so that no gift is left
// tied to a reservation that is gone.
TEST_F(DonorRemovalTest, AGiftTheDonationsModuleKeepsUndoesTheRemoval) {
  // Replaces the handler from SetUp for this test. It deletes nothing and answers False, as for a
  // gift that has to stay.
  app->Child("Modules")->Child("Donation")->Child("Donations")->On("Delete", [](std::span<Variant>) {
    return Variant(false);
  });
  const std::vector<std::string> everything{"1", "2", "2", "1", "2", "1", "0", "1"};
  ASSERT_EQ(Held(bob), everything);
  // Read before the removal, because the expected message contains the reservation's id.
  const std::string reservation = Text("SELECT Id FROM events_event_reservations WHERE FKDonorId = " + N(bob));
  // The exception is caught by hand since its description is compared; the ADD_FAILURE makes a
  // removal that returns normally fail the test.
  try {
    Remove(bob, Variant(true));
    ADD_FAILURE() << "the removal answered as done";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Event reservation could not be deleted (reservationid=" + reservation +
                                   ", err=a linked gift was not deleted)");
  }
  // The coordinator entry and the participations are back along with the reservation, so the
  // removal is undone as a whole. The reason travels in the exception and is not reported a second
  // time.
  EXPECT_EQ(Held(bob), everything);
  EXPECT_EQ(assignments.count(3), 1u);
  EXPECT_TRUE(unexpected.empty());
}

TEST_F(DonorRemovalTest, EachDeleteChecksItsRightAndAFaultLeavesEverything) {
  const std::vector<std::string> everything{"1", "2", "2", "1", "2", "1", "1", "1"};
  const std::string notAuthorized =
      "Based on your current security settings, you are not authorized to update an event.  Contact your database "
      "administrator";
  // Without events/edit: told for each participation and the reservation, which stay; the
  // coordinator entry and the assignments still go.
  refused.insert("events/edit");
  // A missing right does not throw, so the removal carries on with its other steps and nothing is
  // undone.
  Remove(ann);
  // Two participations and one reservation make three identical messages.
  EXPECT_EQ(boxes, std::vector<std::string>(3, notAuthorized));
  EXPECT_EQ(Held(ann), (std::vector<std::string>{"0", "2", "2", "1", "2", "1", "0", "1"}));
  EXPECT_EQ(assignments, (std::map<std::int32_t, std::int32_t>{{3, bob}}));
  // Without donations/delete, the gifts to go: the reservation's delete refuses, the rest goes.
  refused = {"donations/delete"};
  boxes.clear();
  Remove(bob, Variant(true));
  EXPECT_EQ(boxes, std::vector<std::string>{"Based on your current security settings, you are not authorized to "
                                            "delete donations.  Contact your database administrator"});
  // The participations go this time, as events/edit is allowed again. The reservation stays with
  // its two lines, and its gift stays linked to it.
  EXPECT_EQ(Held(bob), (std::vector<std::string>{"0", "0", "0", "1", "2", "1", "0", "1"}));
  refused.clear();
  EXPECT_TRUE(unexpected.empty());

  // The coordinator's two statements, each participation's two, the gift's delete and the
  // reservation's two: a failure at any of them is told by its step, undoes the others and
  // reaches the caller.
  const std::int32_t cy = InsertDonor("Cy");
  Involve(cy);
  // Cy has to coordinate an event, so that an undone coordinator step shows in the seventh count
  // as well.
  Sql("UPDATE events_event_info SET FKCoordinatorId = " + N(cy) + " WHERE Id = " + N(events[1]));
  assignments[4] = cy;
  const std::vector<std::string> cys{"1", "2", "2", "1", "2", "1", "1", "1"};
  ASSERT_EQ(Held(cy), cys);
  // The step told for each failing statement, by position: 1 and 2 the coordinator, 3 to 6 the two
  // participations, 7 to 9 the reservation with its gift. A statement added to the removal shifts
  // this list and the loop's limit.
  const std::vector<std::string> reported{"Event coordinator", "Event coordinator", "Participant", "Participant",
                                          "Participant", "Participant",
                                          "Event reservation", "Event reservation", "Event reservation"};
  auto faulty = Faulty();
  for (int k = 1; k <= 9; ++k) {
    faulty->failAt = k;
    faulty->executes = 0;
    unexpected.clear();
    EXPECT_THROW(Remove(cy, Variant(true)), com::ComError) << k;
    // Nothing runs after the failing statement. With k = 7, the gift's delete, the six statements
    // before it have run and all of them are undone.
    EXPECT_EQ(faulty->executes, k);
    EXPECT_EQ(Held(cy), cys) << k;
    // The assignment map knows no rollback, yet the entry is there after a failure of even the
    // ninth statement. The assignments must therefore be deleted after all the database work.
    EXPECT_EQ(assignments.count(4), 1u) << k;
    const std::string& who = reported[static_cast<std::size_t>(k - 1)];
    // Checks the beginning of the message; the ids and the injected error after the bracket differ
    // from one k to the next.
    EXPECT_TRUE(unexpected.size() == 1 && unexpected[0].rfind(who + " could not be deleted (", 0) == 0)
        << k << ::testing::PrintToString(unexpected);
  }
  // Ten lies beyond the last statement, so nothing fails, and the count of 9 confirms that the
  // loop above has tried each of them.
  faulty->failAt = 10;
  faulty->executes = 0;
  Remove(cy, Variant(true));
  EXPECT_EQ(faulty->executes, 9);
  EXPECT_EQ(Held(cy), std::vector<std::string>(8, "0"));
  EXPECT_EQ(assignments.count(4), 0u);
}

// ---- event mailings ----

class EventMailingTest : public ParticipantsTest {
 protected:
  void SetUp() override {
    ParticipantsTest::SetUp();
    // A fixed value in place of a fresh one, so the recorded calls can be compared as text.
    app->Child("Provider")->Child("Utils")->On("GetGuid", [](std::span<Variant>) { return Variant("{guid}"); });
    // The fake records its calls in sequence in `calls`, which lets the tests check the order as
    // well as the arguments.
    for (const char* m : {"OpenMailingDialog", "CloseMailingDialog"})
      mailing->On(m, [this, m](std::span<Variant>) {
        calls.push_back(m);
        return Variant();
      });
    mailing->On("AddToMailingList", [this](std::span<Variant> a) {
      // Raised before the call is recorded, so a failed addition leaves no "Add" entry.
      if (failAdding) com::Raise(5, "MailingManage", "The list cannot be written.");
      calls.push_back("Add " + Fake::ArgsText(a));
      return Variant(true);
    });
    mailing->On("StartMailingProcess", [this](std::span<Variant> a) {
      calls.push_back("Start " + Fake::ArgsText(a));
      return Variant();
    });
    app->Child("Modules")->Child("donor")->Set("MailingManage", Variant(mailing.get()));
    // The event's part collections through the manager; its booked activities as the test sets them.
    services->Set("EventsManage", Variant(fakeManage.get()));
    // Passes these three on to the real manager with the first argument, the event, alone.
    for (const char* m : {"GetEvent", "GetEventParticipants", "GetEventParticipantInvitationGroups"})
      fakeManage->On(m, [this, m](std::span<Variant> a) { return com::Call(Variant(manage.get()), m, a[0]); });
    fakeManage->On("GetEventReservationActivities", [this](std::span<Variant>) { return Variant(lines.get()); });
    // Status 12 contains the digits of 1 and 2, which the tests of statuses need. The second
    // number is an index into `groups`: Friends, Board, none for -1, and Friends again.
    for (auto [status, groupIndex] : {std::pair{1, 0}, {2, 1}, {3, -1}, {12, 0}}) {
      const std::int32_t d = InsertDonor("Donor " + N(status));
      donors.push_back(d);
      if (groupIndex < 0)
        Participant(events[0], d);
      else
        Participant(events[0], d, {groups[static_cast<std::size_t>(groupIndex)]});
      // The donor was made a moment ago and has one participation, so the donor's id is enough to
      // find it.
      Sql("UPDATE events_event_participants SET Status = " + N(status) + " WHERE FKDonorId = " + N(d));
    }
    // The activity ids 1, 12 and 112 are contained in one another, so a search for 12 that ignored
    // the separators would also take the wrong donors.
    for (auto [donor, activity, sponsorship] : {std::tuple{501, 1, true}, {502, 12, false}, {503, 112, false}}) {
      auto line = com::MakeObject<cEventReservationActivity>();
      line->Store("FKdonorId", Variant(donor));
      line->Store("FKActivityId", Variant(activity));
      line->SetSponsorship(Variant(sponsorship));
      lines->Append(Variant(line.get()));
    }
  }
  // The donors put on the list by a start of `type`.
  std::vector<std::string> Start(const std::string& type, const std::string& statuses = "", bool sponsorship = false,
                                 bool other = false, const std::string& activities = "") {
    // Every start is judged by its own calls; those of the set-up or of an earlier start would
    // blur the result.
    calls.clear();
    Variant groupsArg(choice.get());
    manage->StartEventMailingProcess(Variant(events[0]), Variant(type), Variant(statuses), groupsArg,
                                     Variant(sponsorship), Variant(other), Variant(activities));
    std::vector<std::string> added;
    for (const auto& c : calls)
      if (c.rfind("Add ", 0) == 0) added.push_back(c.substr(4, c.find(',') - 4));
    return added;
  }
  // Translates positions in `donors` into ids: 0, 1, 2 and 3 stand for the statuses 1, 2, 3 and
  // 12.
  std::vector<std::string> Ids(std::initializer_list<std::size_t> which) {
    std::vector<std::string> out;
    for (std::size_t i : which) out.push_back(N(donors[i]));
    return out;
  }

  com::ComPtr<Fake> mailing = com::MakeObject<Fake>("MailingManage");
  com::ComPtr<Fake> fakeManage = com::MakeObject<Fake>("EventsManage");
  com::ComPtr<cEventReservationActivities> lines = com::MakeObject<cEventReservationActivities>();
  com::ComPtr<com::Collection> choice = com::MakeObject<com::Collection>();  // the invitation groups of the page
  std::vector<std::int32_t> donors;                                          // statuses 1, 2, 3 and 12
  std::vector<std::string> calls;
  bool failAdding = false;
};

TEST_F(EventMailingTest, DonorsTakenByEachKind) {
  std::vector<com::ComPtr<Fake>> items;
  for (std::size_t g = 0; g < 3; ++g) {
    items.push_back(com::MakeObject<Fake>("Group"));
    items.back()->Set("Id", Variant(groups[g]));
    // Board is the selected group, and the donor with status 2 is its one member.
    items.back()->Set("IsSelected", Variant(g == 1));
    choice->Add(Variant(items.back().get()));
  }
  // A status counts when its text occurs anywhere in the statuses asked for.
  EXPECT_EQ(Start("1", "12"), Ids({0, 1, 3}));
  // "2" occurs in "1,12" as part of the 12, so the donor with status 2 is taken. Status 3 occurs
  // nowhere in it.
  EXPECT_EQ(Start("1", "1,12"), Ids({0, 1, 3}));
  // The donor with status 12 is left out here, since "12" does not occur in "1,3" although "1"
  // does.
  EXPECT_EQ(Start("1", "1,3"), Ids({0, 2}));
  EXPECT_EQ(Start("1", "3"), Ids({2}));
  EXPECT_EQ(Start("2"), Ids({1}));
  // The kind "3" goes by the reservations' lines: the first flag takes donor 501, whose line is a
  // sponsorship, and the second the other two. With neither flag set, nobody is taken.
  EXPECT_EQ(Start("3", "", true, true), (std::vector<std::string>{"501", "502", "503"}));
  EXPECT_EQ(Start("3", "", true, false), std::vector<std::string>{"501"});
  EXPECT_TRUE(Start("3").empty());
  // Activity ids are matched with their separators: "~12~" occurs in the text, "~1~" and "~112~"
  // do not, which leaves donor 502.
  EXPECT_EQ(Start("4", "", false, false, "~7~~12~"), std::vector<std::string>{"502"});
  // The kind "0" takes all participants, including the one who belongs to no group.
  EXPECT_EQ(Start("0"), Ids({0, 1, 2, 3}));
  // The dialog opens before the first donor and closes before the mailing starts.
  Start("2");
  // The same {guid} ends the "Add" and the "Start" call, so the mailing started is the one the
  // donors were listed under.
  EXPECT_EQ(calls, (std::vector<std::string>{"OpenMailingDialog", "Add " + N(donors[1]) + ", 1000, False, ?, {guid}",
                                             "CloseMailingDialog",
                                             "Start 1, 2, 1000, ?, ?, ?, ?, ?, ?, Event, Gala, {guid}"}));
  // The items are shared with `choice`, so the change reaches the collection that the next start
  // passes.
  items[1]->Set("IsSelected", Variant(false));
  EXPECT_TRUE(Start("2").empty());  // nobody selected: the mailing still starts
  EXPECT_EQ(calls.back().rfind("Start ", 0), 0u);
}

TEST_F(EventMailingTest, TheDialogClosesOnEveryWayOut) {
  failAdding = true;
  Variant groupsArg(choice.get());
  EXPECT_THROW(manage->StartEventMailingProcess(Variant(events[0]), Variant("0"), Variant(""), groupsArg,
                                                Variant(false), Variant(false), Variant("")),
               com::ComError);
  // The dialog is closed although the exception passes through, and no "Start" follows a list that
  // could not be filled.
  EXPECT_EQ(calls, (std::vector<std::string>{"OpenMailingDialog", "CloseMailingDialog"}));
  failAdding = false;
  calls.clear();
  Variant noGroups = Variant::Nothing();  // invitation groups that are no collection fail at the first row
  EXPECT_THROW(manage->StartEventMailingProcess(Variant(events[0]), Variant("2"), Variant(""), noGroups,
                                                Variant(false), Variant(false), Variant("")),
               com::ComError);
  // This failure comes from reading the groups and not from the mailing module, and it closes the
  // dialog just the same.
  EXPECT_EQ(calls, (std::vector<std::string>{"OpenMailingDialog", "CloseMailingDialog"}));
  calls.clear();
  manage->StartEventMailingProcess(Variant(std::int32_t{999}), Variant("0"), Variant(""), groupsArg, Variant(false),
                                   Variant(false), Variant(""));
  EXPECT_TRUE(calls.empty());  // no such event: nothing opened
  // The right is checked before anything else is called: the user gets the message, and the dialog
  // does not open.
  refused.insert("mailings/send");
  EXPECT_TRUE(Start("0").empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"Based on your current security settings, you are not authorized to send "
                                            "mailings.  Contact your database administrator"});
}

}  // namespace
}  // namespace events
